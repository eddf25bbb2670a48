/*
 * Runs ActiveMQ brokers for tests through ExecutarBrokerSh: either one instance that can be
 * stopped and brought back, or a central broker with its road brokers. Both constructors draw
 * ports and start, and after a failed start they stop and draw again. A zero exit status sets the
 * active flag, which ends the retries and tells the destructor whether there is anything to stop.
 * What happens inside the brokers is read from their log files under fPasta.
 */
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

BrokerPrivado::BrokerPrivado(const std::string& nome, bool autorizacao, std::vector<std::string> ambiente)
    : fPasta(PastaTemporaria(nome) / "amq"), fAutorizacao(autorizacao), fAmbiente(std::move(ambiente)) {
  constexpr int kTentativas = 4;
  for (int i = 0; i < kTentativas && !fAtivo; ++i) {
    const auto portas = PortasLivres(2);
    fPorta = portas[0];
    fPortaOpenwire = portas[1];
    // The start passes fAmbiente and the rights; the stops use the short overload, which needs
    // only the folder and ports.
    fAtivo = ExecutarBrokerSh(fPasta, fPorta, fPortaOpenwire, {"start"}, fAmbiente, fAutorizacao) == 0;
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
  // LerCredenciais leaves the port at its default, 61613, so without this a client would dial that
  // port and not this instance's.
  c.porta = fPorta;
  return c;
}

std::vector<std::string> BrokerPrivado::Recusas(size_t desde) const {
  std::vector<std::string> r;
  std::ifstream log(fPasta / "data" / "activemq.log");
  size_t n = 0;
  // The short circuit makes n count refusals only, not every log line: with `desde` 2 and five
  // refusals, the third to the fifth are returned. A log that cannot be opened gives an empty
  // list.
  for (std::string linha; std::getline(log, linha);)
    if (linha.find("is not authorized to") != std::string::npos && n++ >= desde) r.push_back(linha);
  return r;
}

void BrokerPrivado::Parar() {
  ExecutarBrokerSh(fPasta, fPorta, fPortaOpenwire, "stop");
  // Cleared whatever the script returned, so Iniciar will start again and the destructor will not
  // stop a second time.
  fAtivo = false;
}

void BrokerPrivado::Iniciar() {
  if (fAtivo) return;
  // Unlike the constructor, this never draws new ports, so clients configured with the old ones
  // can reconnect. If the wait runs out, the start is tried anyway and its exit status decides.
  for (int i = 0; i < 3 && !fAtivo; ++i) {
    // The stopped instance's ports may linger a moment; a start on a taken port fails at once.
    Esperar([&] { return !PortaAberta(fPorta) && !PortaAberta(fPortaOpenwire); }, 20s, 100ms);
    fAtivo = ExecutarBrokerSh(fPasta, fPorta, fPortaOpenwire, {"start"}, fAmbiente, fAutorizacao) == 0;
  }
  if (!fAtivo) throw Exception("private broker did not start again on port " + std::to_string(fPorta));
}

namespace {
// The lines of a broker's log that say one of its network connections came up.
size_t LigacoesEstabelecidas(const fs::path& log) {
  // A log not yet created counts as 0, so the constructor's wait just polls again.
  std::ifstream f(log);
  size_t n = 0;
  for (std::string linha; std::getline(f, linha);)
    if (linha.find("Network connection between") != std::string::npos &&
        linha.find("has been established") != std::string::npos)
      ++n;
  return n;
}
}  // namespace

RedePrivada::RedePrivada(const std::string& nome, int estradas)
    : fPasta(PastaTemporaria(nome) / "amq"), fEstradas(estradas) {
  constexpr int kTentativas = 4;
  for (int i = 0; i < kTentativas && !fAtiva; ++i) {
    const auto portas = PortasLivres(2);
    fPorta = portas[0];
    fPortaOpenwire = portas[1];
    // The road brokers' ports follow one base (STOMP base + 10 (k - 1), openwire 3 above): a free
    // port whose whole run is free a moment ago, clear of the central's.
    fPortaRede = 0;
    for (int t = 0; t < 50 && !fPortaRede; ++t) {
      const int base = PortaLivre();
      // Keeps the run within the port range: with 2 roads a base of 65520 gives 65540 and is
      // passed over, though the highest port used would be 65533.
      if (base + 10 * estradas > 65535) continue;
      bool livre = true;
      for (int k = 1; k <= estradas && livre; ++k)
        for (int p : {base + 10 * (k - 1), base + 10 * (k - 1) + 3})
          livre = p != fPorta && p != fPortaOpenwire && !PortaAberta(p);
      if (livre) fPortaRede = base;
    }
    // No base in 50 draws uses up one of the attempts; the next one draws the central's ports
    // afresh too.
    if (!fPortaRede) continue;
    fAtiva = Executar("start") == 0;
    if (!fAtiva) Executar("stop");  // a half-started network
  }
  if (!fAtiva) throw Exception("private network of brokers did not start; see " + (fPasta / "broker.sh.log").string());
  // Each road broker dials the central and the central each road broker: 2 links a road broker.
  if (!Esperar([&] { return LigacoesProntas(); }, 120s, 200ms))
    throw Exception("the private network's links did not come up; see the brokers' activemq.log under " +
                    fPasta.string());
}

RedePrivada::~RedePrivada() {
  if (fAtiva) Executar("stop");
}

// Start and stop pass the same road count and base port, so fPortaRede must be set before either.
int RedePrivada::Executar(const std::string& acao) {
  return ExecutarBrokerSh(fPasta, fPorta, fPortaOpenwire, {"rede", acao, std::to_string(fEstradas)},
                          {"AMQ_REDE_STOMP=" + std::to_string(fPortaRede)}, true);
}

bool RedePrivada::LigacoesProntas() const {
  // With 2 roads, the central's log needs at least 2 established links and each road's log at
  // least 1.
  if (LigacoesEstabelecidas(fPasta / "data" / "activemq.log") < static_cast<size_t>(fEstradas)) return false;
  for (int k = 1; k <= fEstradas; ++k)
    if (LigacoesEstabelecidas(fPasta / ("rede-" + std::to_string(k)) / "data" / "activemq.log") < 1) return false;
  return true;
}

fs::path RedePrivada::ArquivoCredenciais(const std::string& usuario) const {
  return fPasta / "credenciais" / (usuario + ".ini");
}

}  // namespace teste
