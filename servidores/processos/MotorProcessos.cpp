// MotorProcessos: the processing server ("ServidorProcessos" on the broker).
#include <memory>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/servico/servico.h"
#include "servidores/processos/uDMPrincipal.h"
#if NORVALE_JANELA
#include "plataforma/janela/janela.h"
#include "servidores/processos/janela/JanelaProcessos.h"
#endif

int main(int argc, char** argv) {
  std::unique_ptr<processos::TdmPrincipal> dm;
  plataforma::servico::DefinicaoServico d;
  d.nome = "MotorProcessos";
  d.nomeExibicao = "Norvale - Servidor de Processos";
  d.iniciar = [&](plataforma::servico::Contexto& c) {
    plataforma::config::DefinirPastaPrograma(c.PastaConfig());
    DBDispositivos_Intf::Registrar();
    ServidorDataBase_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    processos::TOpcoesDM o;
    o.Pasta = c.PastaConfig();
    o.Programa = c.Programa();
    dm = std::make_unique<processos::TdmPrincipal>(c.Io(), o);
    dm->Iniciar();
  };
  d.parar = [&](plataforma::servico::Contexto&) {
    if (dm) dm->Parar();
    dm.reset();
  };
  d.comJanela = true;
#if NORVALE_JANELA
  plataforma::janela::InstalarModoJanela();
  d.criarJanela = [&dm](plataforma::servico::Contexto& c) { return janela_servidores::CriarJanelaProcessos(c, *dm); };
#endif
  return plataforma::servico::ExecutarServico(argc, argv, d);
}
