// VigiaServicos: the watchdog of the installed server programs.
//
//   VigiaServicos [--config-dir <dir>] [--daemon] [--status] [--stop]
// Settings: <dir>/VigiaServicos.dat; installed services: the table named there (Servicos.dat).
#include <memory>

#include "plataforma/config/pasta_programa.h"
#include "plataforma/servico/servico.h"
#include "supervisao/VigiaServicos.h"

namespace {
std::unique_ptr<supervisao::TGrupoTerviaGerenciadorServicos> gVigia;
}

int main(int argc, char** argv) {
  plataforma::servico::DefinicaoServico d;
  d.nome = "VigiaServicos";
  d.nomeExibicao = "Grupo Tervia - Gerenciador de Serviços";
  d.iniciar = [](plataforma::servico::Contexto& c) {
    plataforma::config::DefinirPastaPrograma(c.PastaConfig());
    gVigia = std::make_unique<supervisao::TGrupoTerviaGerenciadorServicos>(c.PastaConfig(), c.Io());
    gVigia->Iniciar();
  };
  d.parar = [](plataforma::servico::Contexto&) {
    if (!gVigia) return;
    gVigia->Parar();
    gVigia.reset();
  };
  return plataforma::servico::ExecutarServico(argc, argv, d);
}
