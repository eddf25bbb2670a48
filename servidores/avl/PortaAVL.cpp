// PortaAVL: the AVL device server. Settings in "PortaAVL.dat" beside the program (or in
// --config-dir): [ActiveMQ] IP, Porta, Identificador, Login, Senha, LogLevel, AssinaturaDuravel
// (default T: the units' messages wait on the broker while the server is down); [Configuracao]
// TimeOut, TimeOutDB, FusoHorarioPadrao, Replicado, HostOlhoVivo, PortaOlhoVivo,
// ThreadsProcessar (processing threads; 0, the default, is one per core); [OlhoVivo] Habilitado;
// [HorarioVerao] TempoConsulta; [Log] Level.
#include <memory>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "contrato/TunelZoro_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/servico/servico.h"
#include "servidores/avl/DataModulePrincipal.h"
#if NORVALE_JANELA
#include "plataforma/janela/janela.h"
#include "servidores/avl/janela/JanelaAVL.h"
#endif
#if NORVALE_JANELA_ROTEIRO
#include "plataforma/janela/roteiro.h"
#endif

int main(int argc, char** argv) {
  std::unique_ptr<TDMPrincipal> dm;
  plataforma::servico::DefinicaoServico def;
  def.nome = "PortaAVL";
  def.nomeExibicao = "Palvox - Servidor AVL Quorel";
  def.iniciar = [&dm](plataforma::servico::Contexto& ctx) {
    DBDispositivos_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    TunelZoro_Intf::Registrar();
    plataforma::config::DefinirPastaPrograma(ctx.PastaConfig());  // logs below the settings folder
    TOpcoesDM o;
    o.ArquivoDat = ctx.ArquivoDat();
    o.Io = &ctx.Io();
    o.TituloAplicacao = "AvlQuorel";
    dm = std::make_unique<TDMPrincipal>(o);
    dm->DataModuleCreate();
    dm->IniciarTimers();
    dm->VerificarThreadProcessar();
  };
  def.parar = [&dm](plataforma::servico::Contexto&) { dm.reset(); };
  def.comJanela = true;
#if NORVALE_JANELA
  plataforma::janela::InstalarModoJanela();
#if NORVALE_JANELA_ROTEIRO
  plataforma::janela::DefinirAoCriarJanela(plataforma::janela::InstalarRoteiro);
#endif
  def.criarJanela = [&dm](plataforma::servico::Contexto& ctx) { return avl::janela::CriarJanela(ctx, *dm); };
#endif
  return plataforma::servico::ExecutarServico(argc, argv, def);
}
