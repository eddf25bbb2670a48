#pragma once
// A private ActiveMQ instance for one test process: its own scratch folder, free loopback ports
// and its own users, so end-to-end tests on the system's fixed topic names never meet each other
// or the shared broker. Started by scripts/broker.sh as the system's own broker is.
//
//   teste::BrokerPrivado broker("gravador");
//   auto cred = broker.Credenciais();           // "norvale", on broker.Porta()
//   broker.Parar(); ... broker.Iniciar();       // an outage, same ports
//
// Its destination rights (each program user only on its program's destinations, as the system's
// broker has them) are off unless asked for: a suite that runs programs as their own users (a
// road) asks for them; the others run everything under "norvale", which may use any destination.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/suporte/ambiente.h"

namespace teste {

class BrokerPrivado {
public:
  // Starts the instance; a start that fails (a port taken meanwhile by another process) is tried
  // again on other free ports. Throws Exception when it cannot start at all.
  // `ambiente`: extra variables for scripts/broker.sh ("AMQ_LIMITE_TOPICO=1 mb").
  explicit BrokerPrivado(const std::string& nome = "broker", bool autorizacao = false,
                         std::vector<std::string> ambiente = {});
  // Stops the instance (its folder goes with the test process's scratch folders).
  ~BrokerPrivado();
  BrokerPrivado(const BrokerPrivado&) = delete;
  BrokerPrivado& operator=(const BrokerPrivado&) = delete;

  int Porta() const { return fPorta; }  // STOMP
  int PortaOpenwire() const { return fPortaOpenwire; }
  const std::filesystem::path& Pasta() const { return fPasta; }
  // Credentials of one of its users ("norvale", "supervisao", "tunel", ...) on 127.0.0.1:Porta().
  CredenciaisBroker Credenciais(const std::string& usuario = "norvale") const;
  std::filesystem::path ArquivoCredenciais(const std::string& usuario = "norvale") const;

  // An outage: Parar returns once the process is gone; Iniciar brings it back on the same ports
  // (waiting for them to be released first) and throws Exception when it cannot.
  void Parar();
  void Iniciar();
  bool Ativo() const { return fAtivo; }
  // Whether the next Iniciar starts it with the destination rights (a broker whose rights changed).
  void DefinirAutorizacao(bool autorizacao) { fAutorizacao = autorizacao; }
  // The lines of its log where it refused a user a destination ("User tunel is not authorized to
  // write to: topic://..."), oldest first, after the first `desde` of them: a road run under each
  // program's user expects none (a suite sharing the broker counts them at each test's start).
  std::vector<std::string> Recusas(size_t desde = 0) const;

private:
  std::filesystem::path fPasta;
  int fPorta = 0;
  int fPortaOpenwire = 0;
  bool fAtivo = false;
  bool fAutorizacao = false;
  std::vector<std::string> fAmbiente;
};

// A private network of brokers as scripts/broker.sh "rede" starts it: the central broker and
// `estradas` road brokers on free loopback ports, with the destination rights, their links on TLS
// with the network's own certificates (under Pasta()/rede-tls). The constructor returns once every
// link of the network is up (each road broker's two network connections established).
//
//   teste::RedePrivada rede("estrada_rede", 2);
//   rede.Porta();          // the central's STOMP port
//   rede.PortaEstrada(1);  // road broker 1's STOMP port
class RedePrivada {
public:
  explicit RedePrivada(const std::string& nome, int estradas);
  ~RedePrivada();
  RedePrivada(const RedePrivada&) = delete;
  RedePrivada& operator=(const RedePrivada&) = delete;

  int Porta() const { return fPorta; }
  int PortaOpenwire() const { return fPortaOpenwire; }
  int PortaEstrada(int k) const { return fPortaRede + 10 * (k - 1); }
  int PortaOpenwireEstrada(int k) const { return PortaEstrada(k) + 3; }
  int Estradas() const { return fEstradas; }
  const std::filesystem::path& Pasta() const { return fPasta; }
  // Credentials files are the central's: every broker of the network has the same users.
  std::filesystem::path ArquivoCredenciais(const std::string& usuario = "norvale") const;
  // The network's key stores (the authority's, one per broker, the trusted one) and their password.
  std::filesystem::path PastaTls() const { return fPasta / "rede-tls"; }
  // Its broker names: "norvale" (the central), "norvale-estrada-<k>".
  std::string NomeEstrada(int k) const { return "norvale-estrada-" + std::to_string(k); }

private:
  int Executar(const std::string& acao);
  bool LigacoesProntas() const;
  std::filesystem::path fPasta;
  int fEstradas = 0;
  int fPorta = 0, fPortaOpenwire = 0, fPortaRede = 0;
  bool fAtiva = false;
};

}  // namespace teste
