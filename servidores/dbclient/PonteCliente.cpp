// PonteCliente: the application server ("DBClient" on the broker).
#include <memory>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/servico/servico.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"
#if NORVALE_JANELA
#include "plataforma/janela/janela.h"
#include "servidores/dbclient/janela/JanelaServidorDB.h"
#endif
#if NORVALE_JANELA_ROTEIRO
#include "plataforma/janela/roteiro.h"
#endif

int main(int argc, char** argv) {
  std::unique_ptr<dbclient::TdmPrincipal> dm;
  plataforma::servico::DefinicaoServico d;
  d.nome = "PonteCliente";
  d.nomeExibicao = "Norvale - Servidor DB Client";
  d.iniciar = [&](plataforma::servico::Contexto& c) {
    plataforma::config::DefinirPastaPrograma(c.PastaConfig());
    ServidorDataBase_Intf::Registrar();
    dbclient::TOpcoesDM o;
    o.Pasta = c.PastaConfig();
    o.Programa = c.Programa();
    dm = std::make_unique<dbclient::TdmPrincipal>(c.Io(), o);
    dm->RegistrarServicos = [](remoto::Servidor& s, dbclient::TdmPrincipal& d) {
      dbclient::RegistrarServicosCliente(s, d);
    };
    dm->Iniciar();
  };
  d.parar = [&](plataforma::servico::Contexto&) {
    if (dm) dm->Parar();  // closes the open access rows first
    dm.reset();
  };
  d.comJanela = true;
#if NORVALE_JANELA
  plataforma::janela::InstalarModoJanela();
#if NORVALE_JANELA_ROTEIRO
  plataforma::janela::DefinirAoCriarJanela(plataforma::janela::InstalarRoteiro);
#endif
  d.criarJanela = [&](plataforma::servico::Contexto& c) { return dbclient::janela::CriarJanela(c, *dm); };
#endif
  return plataforma::servico::ExecutarServico(argc, argv, d);
}
