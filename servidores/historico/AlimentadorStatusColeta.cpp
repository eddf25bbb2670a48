// AlimentadorStatusColeta: the collection-status feeder ("HistoricoStatusColeta" on the broker).
#include <memory>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorTramix_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/servico/servico.h"
#include "servidores/historico/uAlimentadorStatusColeta.h"
#if NORVALE_JANELA
#include "plataforma/janela/janela.h"
#include "servidores/historico/janela/JanelaHistorico.h"
#endif

// The data module exists just between iniciar and parar: iniciar registers the two contracts
// before building it, and the lambdas share it through the local dm. criarJanela dereferences dm,
// so it must be called after iniciar has run.
int main(int argc, char** argv) {
  std::unique_ptr<alim::TDMPrincipal> dm;
  plataforma::servico::DefinicaoServico d;
  d.nome = "AlimentadorStatusColeta";
  d.nomeExibicao = "Grupo Tervia - Integração Histórico e Status de Setores";
  d.iniciar = [&](plataforma::servico::Contexto& c) {
    plataforma::config::DefinirPastaPrograma(c.PastaConfig());
    ServidorDataBase_Intf::Registrar();
    ServidorTramix_Intf::Registrar();
    alim::TOpcoesAlimentador o;
    o.Pasta = c.PastaConfig();
    o.Programa = c.Programa();
    dm = std::make_unique<alim::TDMPrincipal>(c.Io(), o);
    dm->Iniciar();
  };
  d.parar = [&](plataforma::servico::Contexto&) {
    if (dm) dm->Parar();
    // Parar has stopped the threads by now. The module holds a timer bound to c.Io(), so it is
    // released here, while the service context is still in place, and not at the end of main.
    dm.reset();
  };
  d.comJanela = true;
#if NORVALE_JANELA
  plataforma::janela::InstalarModoJanela();
  d.criarJanela = [&dm](plataforma::servico::Contexto& c) { return janela_servidores::CriarJanelaAlimentador(c, *dm); };
#endif
  return plataforma::servico::ExecutarServico(argc, argv, d);
}
