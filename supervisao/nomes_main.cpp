// ServidorNomes: where the servers listen, and the desktop client's update files.
//
//   ServidorNomes [--config-dir <dir>] [--daemon] [--status] [--stop]
// Settings: <dir>/ServidorNomes.dat.
#include <memory>

#include <fmt/format.h>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/servidor.h"
#include "plataforma/servico/servico.h"
#include "contrato/ServidorNomes_Invk.h"
#include "supervisao/ServidorNomes.h"

namespace {
struct Programa {
  supervisao::TConfigServidorNomes config;
  std::unique_ptr<TNorvaleLogger> log;
  std::unique_ptr<remoto::Servidor> servidor;
};
std::unique_ptr<Programa> gP;
}  // namespace

int main(int argc, char** argv) {
  plataforma::servico::DefinicaoServico d;
  d.nome = "ServidorNomes";
  d.nomeExibicao = "Norvale - Servidor de Nomes";
  d.iniciar = [](plataforma::servico::Contexto& c) {
    plataforma::config::DefinirPastaPrograma(c.PastaConfig());
    gP = std::make_unique<Programa>();
    gP->config = supervisao::LerConfigServidorNomes(c.ArquivoDat(), c.PastaConfig());
    std::string passo;
    gP->log = CriarLogger("Logs\\ServidorNomes\\", "log_", passo);
    remoto::ConfigServidor cfg;
    cfg.Endereco = gP->config.Endereco;
    cfg.Porta = gP->config.Porta;
    cfg.PermitirSemSessao = true;
    cfg.Trabalhadores = 4;
    cfg.Tls = gP->config.Tls;
    if (!cfg.Tls) gP->log->Adicionar("AVISO: servidor de nomes sem TLS ([Servidor] SemTLS=T)", false, {}, stError);
    cfg.Log = [](std::string_view linha) {
      if (gP && gP->log) gP->log->Adicionar(linha, false, {}, stError);
    };
    gP->servidor = std::make_unique<remoto::Servidor>(cfg);
    const supervisao::TConfigServidorNomes* config = &gP->config;
    ServidorNomes_Intf::TServidorNomes_Invoker::Registrar(
        *gP->servidor, ServidorNomes_Intf::TServidorNomes_Invoker::FabricaSimples(
                           [config] { return std::make_shared<supervisao::TServidorNomes>(*config); }));
    gP->servidor->Iniciar();
    gP->log->Adicionar(fmt::format("Servidor de nomes em {}:{}", cfg.Endereco, gP->servidor->Porta()), false, {},
                       stError);
  };
  d.parar = [](plataforma::servico::Contexto&) {
    if (!gP) return;
    gP->servidor.reset();
    gP.reset();
  };
  return plataforma::servico::ExecutarServico(argc, argv, d);
}
