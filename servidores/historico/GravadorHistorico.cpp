// GravadorHistorico: the history store service ("DBDispositivosHistorico" on the broker).
#include <memory>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/ServidorTramix_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/servico/servico.h"
#include "servidores/historico/uDMPrincipal.h"
#if NORVALE_JANELA
#include "plataforma/janela/janela.h"
#include "servidores/historico/janela/JanelaHistorico.h"
#endif
#if NORVALE_JANELA_ROTEIRO
#include "plataforma/janela/roteiro.h"
#endif

// Hands the service runner the start, stop and window steps as lambdas that share the local dm.
// The three contracts are registered before the data module is built and started, so they are
// known by the time it begins to work.
int main(int argc, char** argv) {
  std::unique_ptr<hist::TdmPrincipal> dm;
  plataforma::servico::DefinicaoServico d;
  d.nome = "GravadorHistorico";
  d.nomeExibicao = "Norvale - DBDispositivosHistorico";
  d.iniciar = [&](plataforma::servico::Contexto& c) {
    plataforma::config::DefinirPastaPrograma(c.PastaConfig());
    DBDispositivos_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    ServidorTramix_Intf::Registrar();
    hist::TOpcoesDM o;
    o.Pasta = c.PastaConfig();
    o.Programa = c.Programa();
    dm = std::make_unique<hist::TdmPrincipal>(c.Io(), o);
    dm->Iniciar();
  };
  d.parar = [&](plataforma::servico::Contexto&) {
    // dm is still null when iniciar threw before building it, so a stop after a failed start does
    // nothing here.
    if (dm) dm->Parar();
    dm.reset();
  };
  d.comJanela = true;
#if NORVALE_JANELA
  plataforma::janela::InstalarModoJanela();
#if NORVALE_JANELA_ROTEIRO
  plataforma::janela::DefinirAoCriarJanela(plataforma::janela::InstalarRoteiro);
#endif
  // Dereferences dm, so it must run after iniciar and the window must be gone before parar resets
  // the pointer.
  d.criarJanela = [&dm](plataforma::servico::Contexto& c) {
    return janela_servidores::CriarJanelaServidorDBHistorico(c, *dm);
  };
#endif
  return plataforma::servico::ExecutarServico(argc, argv, d);
}
