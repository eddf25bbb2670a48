// MonitorMemoria: stops the service of a server program over its thread or memory limit.
//
//   MonitorMemoria [--config-dir <dir>] [--daemon] [--status] [--stop]
// Settings: <dir>/MonitorMemoria.dat; installed services: [Servicos] Tabela (Servicos.dat).
#include <memory>

#include "plataforma/config/pasta_programa.h"
#include "plataforma/servico/servico.h"
#include "supervisao/MonitorMemoria.h"

namespace {
std::unique_ptr<supervisao::TNorvaleMonitorMemoria> gMonitor;
}

int main(int argc, char** argv) {
  plataforma::servico::DefinicaoServico d;
  d.nome = "MonitorMemoria";
  d.nomeExibicao = "Norvale - Gerenciador de Memória";
  d.iniciar = [](plataforma::servico::Contexto& c) {
    plataforma::config::DefinirPastaPrograma(c.PastaConfig());
    gMonitor = std::make_unique<supervisao::TNorvaleMonitorMemoria>(c.PastaConfig());
    gMonitor->Iniciar();
  };
  d.parar = [](plataforma::servico::Contexto&) { gMonitor.reset(); };
  return plataforma::servico::ExecutarServico(argc, argv, d);
}
