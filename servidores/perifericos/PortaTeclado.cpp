// PortaTeclado: the keypad device server. Settings in "PortaTeclado.dat" beside the program (or
// in --config-dir): the core's [ActiveMQ] IP, Porta, Identificador, Login, Senha, LogLevel,
// UsuariosComandos, AssinaturaDuravel; [Configuracao] TimeOut, TimeOutDB, FusoHorarioPadrao,
// Replicado, HostOlhoVivo, PortaOlhoVivo, TempoLimiteOlhoVivo (ms, 5000); [EnvioAutomatico]
// Status; [CalibracaoManual] Status; [HorarioVerao] TempoConsulta; [Log] Level; [EurekaLog].
#include <memory>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/Mobile_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "contrato/TunelZoro_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/servico/servico.h"
#include "servidores/perifericos/uDMPrincipalTeclado.h"
#if NORVALE_JANELA
#include "plataforma/janela/janela.h"
#include "servidores/perifericos/janela/JanelaPerifericos.h"
#endif

int main(int argc, char** argv) {
  std::unique_ptr<teclado::TDMPrincipal> dm;
  plataforma::servico::DefinicaoServico def;
  def.nome = "PortaTeclado";
  def.nomeExibicao = "Palvox - Servidor Teclado Quorel";
  def.iniciar = [&dm](plataforma::servico::Contexto& ctx) {
    DBDispositivos_Intf::Registrar();
    Mobile_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    TunelZoro_Intf::Registrar();
    plataforma::config::DefinirPastaPrograma(ctx.PastaConfig());
    TOpcoesDM o;
    o.ArquivoDat = ctx.ArquivoDat();
    o.Io = &ctx.Io();
    o.TituloAplicacao = "TecladoQuorel";
    dm = std::make_unique<teclado::TDMPrincipal>(o);
    dm->DataModuleCreate();
    dm->IniciarTimers();
  };
  def.parar = [&dm](plataforma::servico::Contexto&) { dm.reset(); };
  def.comJanela = true;
#if NORVALE_JANELA
  plataforma::janela::InstalarModoJanela();
  def.criarJanela = [&dm](plataforma::servico::Contexto& c) { return janela_servidores::CriarJanelaTeclado(c, *dm); };
#endif
  return plataforma::servico::ExecutarServico(argc, argv, def);
}
