// PortaMifare: the Mifare card-reader server. Settings in "PortaMifare.dat" beside the program (or in
// --config-dir): [ActiveMQ] IP, Porta, Identificador, Login, Senha, LogLevel, UsuariosComandos,
// AssinaturaDuravel; [Configuracao] TimeOut, TimeOutDB, Replicado; [HorarioVerao] TempoConsulta;
// [Log] Level.
#include <memory>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "contrato/TunelZoro_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/servico/servico.h"
#include "servidores/perifericos/uCartoes.h"
#if NORVALE_JANELA
#include "plataforma/janela/janela.h"
#include "servidores/perifericos/janela/JanelaPerifericos.h"
#endif

int main(int argc, char** argv) {
  std::unique_ptr<cartoes::TDMPrincipal> dm;
  plataforma::servico::DefinicaoServico def;
  def.nome = "PortaMifare";
  def.nomeExibicao = "Palvox - Servidor Mifare Quorel";
  def.iniciar = [&dm](plataforma::servico::Contexto& ctx) {
    DBDispositivos_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    TunelZoro_Intf::Registrar();
    plataforma::config::DefinirPastaPrograma(ctx.PastaConfig());
    TOpcoesDM o;
    o.ArquivoDat = ctx.ArquivoDat();
    o.Io = &ctx.Io();
    o.TituloAplicacao = "MifareQuorel";
    dm = std::make_unique<cartoes::TDMPrincipal>(o, cartoes::TTipoLeitor::Mifare);
    dm->DataModuleCreate();
    dm->IniciarTimers();
  };
  def.parar = [&dm](plataforma::servico::Contexto&) { dm.reset(); };
  def.comJanela = true;
#if NORVALE_JANELA
  plataforma::janela::InstalarModoJanela();
  def.criarJanela = [&dm](plataforma::servico::Contexto& c) {
    return janela_servidores::CriarJanelaLeitor(c, *dm, janela_servidores::TProgramaPeriferico::Mifare);
  };
#endif
  return plataforma::servico::ExecutarServico(argc, argv, def);
}
