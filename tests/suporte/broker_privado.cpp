#include "tests/suporte/broker_privado.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "plataforma/base/excecoes.h"
#include "tests/suporte/espera.h"

namespace teste {
namespace fs = std::filesystem;

namespace {
bool PortaAberta(int porta) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(porta));
  const bool aberta = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return aberta;
}
}  // namespace

BrokerPrivado::BrokerPrivado(const std::string& nome) : pasta_(PastaTemporaria(nome) / "amq") {
  constexpr int kTentativas = 4;
  for (int i = 0; i < kTentativas && !ativo_; ++i) {
    const auto portas = PortasLivres(2);
    porta_ = portas[0];
    portaOpenwire_ = portas[1];
    ativo_ = ExecutarBrokerSh(pasta_, porta_, portaOpenwire_, "start") == 0;
    if (!ativo_) ExecutarBrokerSh(pasta_, porta_, portaOpenwire_, "stop");  // a half-started JVM
  }
  if (!ativo_)
    throw Exception("private broker did not start; see " + (pasta_ / "data" / "console.log").string() + " and " +
                    (pasta_ / "broker.sh.log").string());
}

BrokerPrivado::~BrokerPrivado() {
  if (ativo_) Parar();
}

fs::path BrokerPrivado::ArquivoCredenciais(const std::string& usuario) const {
  return pasta_ / "credenciais" / (usuario + ".ini");
}

CredenciaisBroker BrokerPrivado::Credenciais(const std::string& usuario) const {
  CredenciaisBroker c = LerCredenciais(ArquivoCredenciais(usuario));
  c.porta = porta_;
  return c;
}

void BrokerPrivado::Parar() {
  ExecutarBrokerSh(pasta_, porta_, portaOpenwire_, "stop");
  ativo_ = false;
}

void BrokerPrivado::Iniciar() {
  if (ativo_) return;
  for (int i = 0; i < 3 && !ativo_; ++i) {
    // The stopped instance's ports may linger a moment; a start on a taken port fails at once.
    Esperar([&] { return !PortaAberta(porta_) && !PortaAberta(portaOpenwire_); }, 20s, 100ms);
    ativo_ = ExecutarBrokerSh(pasta_, porta_, portaOpenwire_, "start") == 0;
  }
  if (!ativo_) throw Exception("private broker did not start again on port " + std::to_string(porta_));
}

}  // namespace teste
