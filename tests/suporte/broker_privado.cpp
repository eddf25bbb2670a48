#include "tests/suporte/broker_privado.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "plataforma/base/excecoes.h"
#include "tests/suporte/espera.h"

namespace teste {
namespace fs = std::filesystem;

BrokerPrivado::BrokerPrivado(const std::string& nome, bool autorizacao)
    : fPasta(PastaTemporaria(nome) / "amq"), fAutorizacao(autorizacao) {
  constexpr int kTentativas = 4;
  for (int i = 0; i < kTentativas && !fAtivo; ++i) {
    const auto portas = PortasLivres(2);
    fPorta = portas[0];
    fPortaOpenwire = portas[1];
    fAtivo = ExecutarBrokerSh(fPasta, fPorta, fPortaOpenwire, "start", fAutorizacao) == 0;
    if (!fAtivo) ExecutarBrokerSh(fPasta, fPorta, fPortaOpenwire, "stop");  // a half-started JVM
  }
  if (!fAtivo)
    throw Exception("private broker did not start; see " + (fPasta / "data" / "console.log").string() + " and " +
                    (fPasta / "broker.sh.log").string());
}

BrokerPrivado::~BrokerPrivado() {
  if (fAtivo) Parar();
}

fs::path BrokerPrivado::ArquivoCredenciais(const std::string& usuario) const {
  return fPasta / "credenciais" / (usuario + ".ini");
}

CredenciaisBroker BrokerPrivado::Credenciais(const std::string& usuario) const {
  CredenciaisBroker c = LerCredenciais(ArquivoCredenciais(usuario));
  c.porta = fPorta;
  return c;
}

std::vector<std::string> BrokerPrivado::Recusas(size_t desde) const {
  std::vector<std::string> r;
  std::ifstream log(fPasta / "data" / "activemq.log");
  size_t n = 0;
  for (std::string linha; std::getline(log, linha);)
    if (linha.find("is not authorized to") != std::string::npos && n++ >= desde) r.push_back(linha);
  return r;
}

void BrokerPrivado::Parar() {
  ExecutarBrokerSh(fPasta, fPorta, fPortaOpenwire, "stop");
  fAtivo = false;
}

void BrokerPrivado::Iniciar() {
  if (fAtivo) return;
  for (int i = 0; i < 3 && !fAtivo; ++i) {
    // The stopped instance's ports may linger a moment; a start on a taken port fails at once.
    Esperar([&] { return !PortaAberta(fPorta) && !PortaAberta(fPortaOpenwire); }, 20s, 100ms);
    fAtivo = ExecutarBrokerSh(fPasta, fPorta, fPortaOpenwire, "start", fAutorizacao) == 0;
  }
  if (!fAtivo) throw Exception("private broker did not start again on port " + std::to_string(fPorta));
}

}  // namespace teste
