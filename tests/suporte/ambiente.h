#pragma once
// What the tests need of the machine: the real broker and database the project's scripts start,
// and private scratch folders.
#include <filesystem>
#include <string>
#include <vector>

namespace teste {

// The project's var/ folder (NORVALE_VAR_DIR overrides).
std::filesystem::path DiretorioVar();
// The source tree (bd/ and scripts/ live there).
std::filesystem::path DiretorioFontes();

// The path of <relativo> in the build folder or in the source tree, as text that lasts as long as
// the process. The compile definitions naming the programs and files tests start or read
// (PORTAAVL_EXE, ...: norvale_definir_caminhos in cmake/Norvale.cmake) expand to these calls over a
// path relative to the folder, so that only ambiente.cpp carries the checkout's absolute paths
// and the compiler cache serves every other file to any checkout.
const char* NoBuild(const char* relativo);
const char* NasFontes(const char* relativo);
// var/ as configured, without the NORVALE_VAR_DIR override of the environment.
const char* DiretorioVarPadrao();

struct CredenciaisBroker {
  std::string host = "127.0.0.1";
  int porta = 61613;
  std::string login;
  std::string senha;
};
// Credentials of a broker user made by scripts/broker.sh ("norvale", the administration account
// with every right, or a program kind's user: "tunel", "portas", "aplicacao", ...).
CredenciaisBroker Broker(const std::string& usuario = "norvale");
// The broker user a program logs in as (scripts/broker.sh usuario <programa>: "EnlaceTunel" ->
// "tunel"). Throws Exception for a program the script has no user for.
std::string UsuarioBrokerDe(const std::string& programa);
// Login and password from a credentials file of scripts/broker.sh (host and port left as default).
CredenciaisBroker LerCredenciais(const std::filesystem::path& arquivo);
// SYSDBA password of the local Firebird server made by scripts/database.sh.
std::string SenhaFirebird();

// A TCP port on 127.0.0.1 that was free a moment ago (bound to port 0 and released).
int PortaLivre();
// `n` distinct such ports (all held at once while they are chosen).
std::vector<int> PortasLivres(int n);
// A port of 127.0.0.1 kept for a program that starts a while later: drawn as PortaLivre draws,
// then held bound with address reuse on (never listening) while the object lives. No PortaLivre
// of any test on the machine can draw it meanwhile, and the program, which binds its listener
// with address reuse on, still takes it. A port only drawn, free again until the program
// started tens of seconds later, could be another suite's by then, and the program ended at its
// start for want of it.
class ReservaPorta {
public:
  ReservaPorta();
  ~ReservaPorta();
  ReservaPorta(const ReservaPorta&) = delete;
  ReservaPorta& operator=(const ReservaPorta&) = delete;
  int Porta() const { return fPorta; }

private:
  int fSocket = -1;
  int fPorta = 0;
};
// Something listens on 127.0.0.1:`porta`.
bool PortaAberta(int porta);
// Runs scripts/broker.sh <acao> once for a private instance in <pasta> on the given ports, without
// a shell; its output goes to <pasta>/broker.sh.log. A start with `autorizacao` false leaves the
// destination rights out (AMQ_AUTORIZACAO=0). Returns the script's exit status.
int ExecutarBrokerSh(const std::filesystem::path& pasta, int portaStomp, int portaOpenwire, const std::string& acao,
                     bool autorizacao = false);
// The same with the script's arguments as words ("rede", "start", "2") and more AMQ_ variables
// ("AMQ_REDE_STOMP=...") after the ones above.
int ExecutarBrokerSh(const std::filesystem::path& pasta, int portaStomp, int portaOpenwire,
                     const std::vector<std::string>& acao, const std::vector<std::string>& ambiente, bool autorizacao);
// Older form of BrokerPrivado (broker_privado.h), kept until every suite uses that fixture.
// Runs scripts/broker.sh <acao> ("start", "stop") for a private ActiveMQ instance kept in
// <pasta> on the given ports, so end-to-end tests on the system's fixed topic names do not
// meet each other on the shared broker. Its users' credentials land in
// <pasta>/credenciais/<user>.ini. A start is retried a few times: a port the previous instance
// held can take a moment to be released. Returns the script's exit status.
int ComandoBrokerPrivado(const std::filesystem::path& pasta, int portaStomp, int portaOpenwire,
                         const std::string& acao);

// Notes one start of an application server (in this process or as the PonteCliente program) in
// the file NORVALE_PARTIDAS_PONTE names, when it names one: scripts/test.sh counts them.
void ContarPartidaPonte();

// A new empty folder for this test process, removed at exit unless NORVALE_KEEP_TMP is set.
std::filesystem::path PastaTemporaria(const std::string& nome);

}  // namespace teste
