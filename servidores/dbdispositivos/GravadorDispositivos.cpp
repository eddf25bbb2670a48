// GravadorDispositivos: the device-data store service ("DBDispositivos" on the broker).
#include <memory>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/servico/servico.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#if NORVALE_JANELA
#include "plataforma/janela/janela.h"
#include "servidores/dbdispositivos/janela/JanelaGravador.h"
#endif

int main(int argc, char** argv) {
  std::unique_ptr<dbd::TdmPrincipal> dm;
  plataforma::servico::DefinicaoServico d;
  d.nome = "GravadorDispositivos";
  d.nomeExibicao = "Norvale - DBDispositivos";
  d.iniciar = [&](plataforma::servico::Contexto& c) {
    // Logs/ under the settings folder (--config-dir), as every program keeps them, not beside
    // the executable: every logger takes its folder from here when it is made.
    plataforma::config::DefinirPastaPrograma(c.PastaConfig());
    DBDispositivos_Intf::Registrar();
    ServidorDataBase_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    dbd::TOpcoesDM o;
    o.Pasta = c.PastaConfig();
    o.Programa = c.Programa();
    dm = std::make_unique<dbd::TdmPrincipal>(c.Io(), o);
    dm->Iniciar();
  };
  d.parar = [&](plataforma::servico::Contexto&) {
    if (dm) dm->Parar();
    dm.reset();
  };
  d.comJanela = true;
#if NORVALE_JANELA
  plataforma::janela::InstalarModoJanela();
  d.criarJanela = [&dm](plataforma::servico::Contexto& c) { return janela_servidores::CriarJanelaServidorDB(c, *dm); };
#endif
  return plataforma::servico::ExecutarServico(argc, argv, d);
}
