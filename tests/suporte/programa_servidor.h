#pragma once
// A server program's folder as the tests set it up (the ".con" naming the database, the ".dat"
// pointing at a broker with one of its users), a suite's private broker, and the program run as a
// child process that a test may kill (SIGKILL mid-work) and start again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "plataforma/config/ini.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/broker_privado.h"

namespace teste {

// A whole text file (a ".con", for one), replaced if it was there.
inline void GravarArquivo(const std::filesystem::path& arquivo, const std::string& texto) {
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  f << texto;
}

// A program of a suite whose programs all run as the broker's administration account ("norvale",
// on a broker without the destination rights) obeys that account: the entitled-sender lists the
// settings leave out name each kind's own users, and none of them is "norvale". A list the
// settings already hold stays.
inline void ObedecerAdministracao(plataforma::config::ArquivoIni& dat) {
  if (dat.LerTexto("ActiveMQ", "Login") != "norvale") return;
  for (const char* lista : {"UsuariosComandos", "UsuariosAplicacao", "UsuariosRespostas"})
    if (!dat.ExisteChave("ActiveMQ", lista)) dat.GravarTexto("ActiveMQ", lista, "norvale");
}

// The broker part of a program's ".dat": port `porta` on loopback and the login of a credentials
// file written by scripts/broker.sh (the administration account's: ObedecerAdministracao). The
// caller saves the file.
inline void GravarActiveMQ(plataforma::config::ArquivoIni& dat, const std::filesystem::path& credenciais, int porta) {
  plataforma::config::ArquivoIni cred(credenciais);
  dat.GravarTexto("ActiveMQ", "Porta", std::to_string(porta));
  dat.GravarTexto("ActiveMQ", "Login", cred.LerTexto("ActiveMQ", "Login"));
  dat.GravarTexto("ActiveMQ", "Senha", cred.LerTexto("ActiveMQ", "Senha"));
  ObedecerAdministracao(dat);
}

// A server program in the foreground on its own folder ("--foreground --config-dir <pasta>"), its
// output dropped. Destruction stops it with SIGTERM.
class ProgramaFilho {
public:
  ProgramaFilho() = default;
  ~ProgramaFilho() { Parar(SIGTERM); }
  ProgramaFilho(const ProgramaFilho&) = delete;
  ProgramaFilho& operator=(const ProgramaFilho&) = delete;

  void Iniciar(const std::string& exe, const std::filesystem::path& pasta) {
    ASSERT_EQ(fPid, -1) << "already running";
    if (std::filesystem::path(exe).filename() == "PonteCliente") ContarPartidaPonte();
    const std::string dir = pasta.string();
    fPid = ::fork();
    ASSERT_GE(fPid, 0);
    if (fPid == 0) {
      const int nulo = ::open("/dev/null", O_WRONLY);
      ::dup2(nulo, 1);
      ::dup2(nulo, 2);
      ::execl(exe.c_str(), exe.c_str(), "--foreground", "--config-dir", dir.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // Sends `sinal` and reaps the child; one still there after `limite` is killed (SIGKILL) so a
  // hung stop never hangs the test.
  void Parar(int sinal, std::chrono::milliseconds limite = std::chrono::seconds(30)) {
    if (fPid <= 0) return;
    ::kill(fPid, sinal);
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (::waitpid(fPid, nullptr, WNOHANG) != fPid) {
      if (std::chrono::steady_clock::now() >= fim) {
        ::kill(fPid, SIGKILL);
        ::waitpid(fPid, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fPid = -1;
  }
  bool Ativo() const { return fPid > 0; }
  pid_t Pid() const { return fPid; }

private:
  pid_t fPid = -1;
};

// A suite whose tests share one private broker, started before its first test and stopped after
// its last (`Suite` is the suite itself, so each suite has its own).
template <class Suite>
class SuiteComBroker : public ::testing::Test {
protected:
  static void SetUpTestSuite() { fBroker = std::make_unique<BrokerPrivado>(NomeDaPasta(), ComDireitos()); }
  static void TearDownTestSuite() { fBroker.reset(); }
  static BrokerPrivado& Broker() { return *fBroker; }
  // A suite whose programs run as their own broker users declares, public,
  // `static constexpr bool kDireitosBroker = true;`: its broker has the destination rights.
  static constexpr bool ComDireitos() {
    if constexpr (requires { Suite::kDireitosBroker; })
      return Suite::kDireitosBroker;
    else
      return false;
  }
  // The credentials file `programa` logs in with: its own user where the rights are on, else the
  // administration account every other suite runs its programs under.
  static std::filesystem::path CredenciaisDe(const std::string& programa) {
    return ComDireitos() ? Broker().ArquivoCredenciais(UsuarioBrokerDe(programa)) : Broker().ArquivoCredenciais();
  }

private:
  static std::string NomeDaPasta() { return ::testing::UnitTest::GetInstance()->current_test_suite()->name(); }
  static inline std::unique_ptr<BrokerPrivado> fBroker;
};

}  // namespace teste
