// The service frame with real processes: the example program servico_exemplo runs on scratch
// folders, in the foreground or as a daemon.
#include "plataforma/servico/servico.h"

#include "plataforma/base/excecoes.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
namespace fs = std::filesystem;
namespace sv = plataforma::servico;
using teste::Esperar;
using namespace std::chrono_literals;

const fs::path kExemplo = SERVICO_EXEMPLO;
const std::string kPrograma = kExemplo.stem().string();

std::string Ler(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ServicoTeste : public ::testing::Test {
protected:
  void TearDown() override {
    // A failed test must not leave daemons behind.
    for (auto& p : pastas_) sv::PararServico(kPrograma, p, 20s);
    for (pid_t pid : filhos_) ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
  }

  fs::path Pasta(const std::string& nome) {
    pastas_.push_back(teste::PastaTemporaria("servico-" + nome));
    return pastas_.back();
  }

  // Starts the example with `args`; its stdout and stderr go to `saida`.
  pid_t Lancar(const std::vector<std::string>& args, const fs::path& saida,
               const std::vector<std::string>& ambiente = {}) {
    std::vector<std::string> todos = {kExemplo.string()};
    todos.insert(todos.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : todos) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "EXEMPLO_", 8) != 0) env.emplace_back(*e);
    env.insert(env.end(), ambiente.begin(), ambiente.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&acoes, 1, 2);
    pid_t pid = 0;
    const int r = ::posix_spawn(&pid, kExemplo.c_str(), &acoes, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    EXPECT_EQ(r, 0) << std::strerror(r);
    filhos_.push_back(pid);
    return pid;
  }

  // Exit code, or -1 after the hang guard killed it.
  int Aguardar(pid_t pid) {
    int st = 0;
    const bool fim = Esperar([&] { return ::waitpid(pid, &st, WNOHANG) == pid; }, 90s);
    std::erase(filhos_, pid);
    if (!fim) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &st, 0);
      ADD_FAILURE() << "the example did not end";
      return -1;
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }

  struct Resultado {
    int codigo;
    std::string saida;
  };
  Resultado Rodar(const std::vector<std::string>& args, const std::vector<std::string>& ambiente = {}) {
    const fs::path saida = teste::PastaTemporaria("servico-saida") / "saida.txt";
    const int codigo = Aguardar(Lancar(args, saida, ambiente));
    return {codigo, Ler(saida)};
  }
  Resultado Status(const fs::path& pasta) { return Rodar({"--status", "--config-dir", pasta.string()}); }

  static fs::path Pid(const fs::path& pasta) { return pasta / (kPrograma + ".pid"); }

  std::vector<fs::path> pastas_;
  std::vector<pid_t> filhos_;
};

TEST_F(ServicoTeste, DaemonUmaInstanciaPorPasta) {
  const fs::path a = Pasta("a"), b = Pasta("b");
  ASSERT_EQ(sv::IniciarServico(kExemplo, a), sv::SaidaOk);

  // Started means: pid file of a live process, settings named after the executable, the loop's timers run.
  const std::string pid = Ler(Pid(a));
  ASSERT_FALSE(pid.empty());
  EXPECT_EQ(::kill(std::stoi(pid), 0), 0);
  std::istringstream iniciado(Ler(a / "iniciado"));
  std::string dat, con, modo;
  std::getline(iniciado, dat), std::getline(iniciado, con), std::getline(iniciado, modo);
  EXPECT_EQ(dat, (a / (kPrograma + ".dat")).string());
  EXPECT_EQ(con, (a / (kPrograma + ".con")).string());
  EXPECT_EQ(modo, "daemon");
  EXPECT_TRUE(Esperar([&] { return fs::exists(a / "timer"); }));

  EXPECT_EQ(sv::ServiceGetStatus(kPrograma, a), sv::EstadoEmExecucao);
  const auto st = Status(a);
  EXPECT_EQ(st.codigo, 0) << st.saida;
  EXPECT_NE(st.saida.find(pid.substr(0, pid.size() - 1)), std::string::npos) << st.saida;

  // Second copies on the same folder, daemon or foreground, leave the first alone.
  EXPECT_EQ(sv::IniciarServico(kExemplo, a), sv::SaidaJaEmExecucao);
  const auto segunda = Rodar({"--config-dir", a.string()});
  EXPECT_EQ(segunda.codigo, sv::SaidaJaEmExecucao);
  EXPECT_NE(segunda.saida.find("já em execução"), std::string::npos) << segunda.saida;
  EXPECT_EQ(Ler(Pid(a)), pid);
  EXPECT_EQ(sv::ServiceGetStatus(kPrograma, a), sv::EstadoEmExecucao);
  EXPECT_FALSE(fs::exists(a / "parando"));

  // Another folder is another instance.
  ASSERT_EQ(sv::IniciarServico(kExemplo, b), sv::SaidaOk);
  EXPECT_EQ(sv::ServiceGetStatus(kPrograma, b), sv::EstadoEmExecucao);
  EXPECT_NE(Ler(Pid(b)), pid);

  // Stopped through the command line and through the routine.
  const auto parada = Rodar({"--stop", "--config-dir", a.string()});
  EXPECT_EQ(parada.codigo, 0) << parada.saida;
  EXPECT_TRUE(fs::exists(a / "parado"));
  EXPECT_FALSE(fs::exists(Pid(a)));
  EXPECT_EQ(Status(a).codigo, sv::SaidaParado);
  EXPECT_EQ(sv::ServiceGetStatus(kPrograma, a), sv::EstadoParado);

  std::string mensagem;
  EXPECT_EQ(sv::PararServico(kPrograma, b, 60s, &mensagem), sv::SaidaOk) << mensagem;
  EXPECT_TRUE(fs::exists(b / "parado"));
  EXPECT_EQ(sv::ServiceGetStatus(kPrograma, b), sv::EstadoParado);
  // Stopping what is stopped is no error.
  EXPECT_EQ(sv::PararServico(kPrograma, b, 5s), sv::SaidaOk);
}

TEST_F(ServicoTeste, ParadaPorSinalOuPeloProprioPrograma) {
  struct Caso {
    const char* nome;
    int sinal;  // 0: the program asks for its own stop
  };
  for (const Caso& c : {Caso{"sigterm", SIGTERM}, Caso{"sigint", SIGINT}, Caso{"botao", 0}}) {
    SCOPED_TRACE(c.nome);
    const fs::path pasta = Pasta(c.nome);
    std::vector<std::string> ambiente;
    if (c.sinal == 0) ambiente.push_back("EXEMPLO_AUTOPARADA=1");
    const pid_t pid = Lancar({"--foreground", "--config-dir", pasta.string()}, pasta / "saida.txt", ambiente);
    if (c.sinal != 0) {
      ASSERT_TRUE(Esperar([&] { return fs::exists(pasta / "iniciado"); }));
      EXPECT_EQ(Ler(Pid(pasta)), std::to_string(pid) + "\n");
      ::kill(pid, c.sinal);
    }
    EXPECT_EQ(Aguardar(pid), 0) << Ler(pasta / "saida.txt");
    EXPECT_TRUE(fs::exists(pasta / "parado"));
    EXPECT_FALSE(fs::exists(Pid(pasta)));
    EXPECT_EQ(Status(pasta).codigo, sv::SaidaParado);
  }
}

// Threads of the process `pid` whose mask lets SIGTERM or SIGINT through, as "tid SigBlk".
std::vector<std::string> ThreadsQueRecebemParada(pid_t pid) {
  const unsigned long long parada = (1ULL << (SIGTERM - 1)) | (1ULL << (SIGINT - 1));
  std::vector<std::string> r;
  std::error_code ec;
  for (const auto& t : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
    std::istringstream status(Ler(t.path() / "status"));
    for (std::string linha; std::getline(status, linha);)
      if (linha.rfind("SigBlk:", 0) == 0 && (std::stoull(linha.substr(7), nullptr, 16) & parada) != parada)
        r.push_back(t.path().filename().string() + " " + linha);
  }
  return r;
}

// A library that installs its own handler for the stop signals (the database client does, and
// then shuts its engine down on a thread of its own, racing the program's stop and exit) never
// sees them: the frame keeps them blocked in every thread and reads them itself.
TEST_F(ServicoTeste, SinalDeParadaNaoChegaAoTratadorDeUmaBiblioteca) {
  for (const int sinal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(::strsignal(sinal));
    const fs::path pasta = Pasta(std::string("alheio-") + std::to_string(sinal));
    const pid_t pid =
        Lancar({"--foreground", "--config-dir", pasta.string()}, pasta / "saida.txt", {"EXEMPLO_TRATADOR_ALHEIO=1"});
    ASSERT_TRUE(Esperar([&] { return fs::exists(pasta / "iniciado"); }));
    EXPECT_EQ(ThreadsQueRecebemParada(pid), std::vector<std::string>{});
    ::kill(pid, sinal);
    EXPECT_EQ(Aguardar(pid), 0) << Ler(pasta / "saida.txt");
    EXPECT_TRUE(fs::exists(pasta / "parado"));
    EXPECT_FALSE(fs::exists(pasta / "tratador_alheio"));
  }
}

TEST_F(ServicoTeste, ParadaQueTravaECortadaAposATolerancia) {
  const fs::path pasta = Pasta("trava");
  const pid_t pid =
      Lancar({"--config-dir", pasta.string()}, pasta / "saida.txt", {"EXEMPLO_PARADA=trava", "EXEMPLO_TOLERANCIA=1"});
  ASSERT_TRUE(Esperar([&] { return fs::exists(pasta / "iniciado"); }));
  ::kill(pid, SIGTERM);
  EXPECT_EQ(Aguardar(pid), sv::SaidaFalha);
  EXPECT_TRUE(fs::exists(pasta / "parando"));
  EXPECT_FALSE(fs::exists(pasta / "parado"));
  EXPECT_FALSE(fs::exists(Pid(pasta)));
  EXPECT_NE(Ler(pasta / "saida.txt").find("tolerância"), std::string::npos);
  // The lock died with the process: a new instance may start.
  EXPECT_EQ(sv::ServiceGetStatus(kPrograma, pasta), sv::EstadoParado);
}

TEST_F(ServicoTeste, InicioComFalhaNaoDeixaInstancia) {
  for (const char* modo : {"--foreground", "--daemon"}) {
    SCOPED_TRACE(modo);
    const fs::path pasta = Pasta("falha");
    const auto r = Rodar({modo, "--config-dir", pasta.string()}, {"EXEMPLO_INICIO=falha"});
    EXPECT_EQ(r.codigo, sv::SaidaFalha);
    // The daemon's launcher reports the daemon's error.
    EXPECT_NE(r.saida.find("falha simulada no início"), std::string::npos) << r.saida;
    EXPECT_FALSE(fs::exists(Pid(pasta)));
    EXPECT_EQ(Status(pasta).codigo, sv::SaidaParado);
  }
}

// "The server's local time" is the configured zone's, whatever zone the host has.
TEST_F(ServicoTeste, FusoHorarioDasConfiguracoesEnaoDoHost) {
  struct Caso {
    const char* fuso;  // nullptr: not in the settings (the default is written back)
    const char* tzHost;
    int horas;  // the program's local offset from UTC
  };
  // Sao Paulo keeps -3 all year (no summer time since 2019); Tokyo +9.
  for (const Caso c : {Caso{nullptr, "UTC", -3}, Caso{nullptr, "Asia/Tokyo", -3}, Caso{"Asia/Tokyo", "UTC", 9}}) {
    SCOPED_TRACE(std::string(c.fuso ? c.fuso : "(padrão)") + " host " + c.tzHost);
    const fs::path pasta = Pasta("fuso");
    if (c.fuso) std::ofstream(pasta / (kPrograma + ".dat")) << "[Configuracoes]\nFusoHorario=" << c.fuso << "\n";
    std::vector<std::string> ambiente = {std::string("TZ=") + c.tzHost, "EXEMPLO_AUTOPARADA=1"};
    const auto r = Rodar({"--foreground", "--config-dir", pasta.string()}, ambiente);
    EXPECT_EQ(r.codigo, sv::SaidaOk) << r.saida;
    EXPECT_EQ(Ler(pasta / "fuso"), std::to_string(c.horas));
    EXPECT_NE(
        Ler(pasta / (kPrograma + ".dat")).find("FusoHorario=" + std::string(c.fuso ? c.fuso : "America/Sao_Paulo")),
        std::string::npos);
  }
  for (const char* ruim : {"Nada/Existe", "../../../etc/passwd", "America/Sao_Paulo;rm"}) {
    SCOPED_TRACE(ruim);
    const fs::path pasta = Pasta("fuso-ruim");
    std::ofstream(pasta / (kPrograma + ".dat")) << "[Configuracoes]\nFusoHorario=" << ruim << "\n";
    const auto r = Rodar({"--foreground", "--config-dir", pasta.string()});
    EXPECT_EQ(r.codigo, sv::SaidaFalha);
    EXPECT_NE(r.saida.find("Fuso horário desconhecido"), std::string::npos) << r.saida;
    EXPECT_FALSE(fs::exists(pasta / "iniciado"));
  }
}

// A settings file that cannot take the zone's default does not stop the program, and the
// program says why the setting is missing from it.
TEST_F(ServicoTeste, PadraoDoFusoQueNaoPodeSerGravadoEAvisado) {
  const fs::path pasta = Pasta("dat-pasta");
  const auto r =
      Rodar({"--foreground", "--config-dir", pasta.string()}, {"EXEMPLO_DAT_PASTA=1", "EXEMPLO_AUTOPARADA=1"});
  EXPECT_EQ(r.codigo, sv::SaidaOk) << r.saida;
  EXPECT_NE(r.saida.find(kPrograma + ": aviso: "), std::string::npos) << r.saida;
  EXPECT_TRUE(fs::exists(pasta / "parado"));
}

TEST_F(ServicoTeste, StatusSemInstancia) {
  struct Caso {
    const char* nome;
    std::function<fs::path(const fs::path&)> preparar;  // gives the folder to ask
    int saidaStatus;
    int estado;
  };
  const Caso casos[] = {
      {"nunca iniciado", [](const fs::path& p) { return p; }, sv::SaidaParado, sv::EstadoParado},
      {"pid obsoleto",
       [](const fs::path& p) {
         std::ofstream(Pid(p)) << "999999\n";
         std::ofstream(p / (kPrograma + ".lock"));
         return p;
       },
       sv::SaidaFalha, sv::EstadoParado},
      {"pasta inexistente", [](const fs::path& p) { return p / "nao-existe"; }, sv::SaidaEstadoDesconhecido,
       sv::EstadoIndeterminado},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const fs::path pasta = c.preparar(Pasta("status"));
    const auto r = Status(pasta);
    EXPECT_EQ(r.codigo, c.saidaStatus) << r.saida;
    EXPECT_EQ(sv::ServiceGetStatus(kPrograma, pasta), c.estado);
  }
  for (const char* nome : {"", "..", "../x", "a/b"})
    EXPECT_EQ(sv::ServiceGetStatus(nome, Pasta("nome")), sv::EstadoIndeterminado);
}

TEST_F(ServicoTeste, LinhaDeComando) {
  struct Caso {
    std::vector<std::string> args;
    int codigo;
    const char* texto;
  };
  const Caso casos[] = {
      {{"--bogus"}, sv::SaidaUso, "--bogus"},
      {{"extra"}, sv::SaidaUso, "extra"},
      {{"--config-dir"}, sv::SaidaUso, "--config-dir"},
      {{"--config-dir="}, sv::SaidaUso, "--config-dir"},
      {{"--daemon", "--foreground"}, sv::SaidaUso, "--daemon"},
      {{"--status", "--stop"}, sv::SaidaUso, "--status"},
      {{"--stop", "--daemon"}, sv::SaidaUso, "--stop"},
      {{"--help"}, sv::SaidaOk, "--pid-file"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.args.front());
    const auto r = Rodar(c.args);
    EXPECT_EQ(r.codigo, c.codigo) << r.saida;
    EXPECT_NE(r.saida.find(c.texto), std::string::npos) << r.saida;
  }
}

TEST_F(ServicoTeste, PidFileExplicito) {
  const fs::path pasta = Pasta("pidfile"), outra = Pasta("pidfile-outra");
  const fs::path pid = outra / "meu.pid";
  const pid_t filho = Lancar({"--config-dir", pasta.string(), "--pid-file", pid.string()}, outra / "saida.txt");
  ASSERT_TRUE(Esperar([&] { return fs::exists(pid); }));
  EXPECT_FALSE(fs::exists(Pid(pasta)));
  const auto st = Rodar({"--status", "--config-dir", pasta.string(), "--pid-file", pid.string()});
  EXPECT_EQ(st.codigo, 0);
  EXPECT_NE(st.saida.find(std::to_string(filho)), std::string::npos) << st.saida;
  EXPECT_EQ(Rodar({"--stop", "--config-dir", pasta.string(), "--pid-file", pid.string()}).codigo, 0);
  EXPECT_EQ(Aguardar(filho), 0);
  EXPECT_FALSE(fs::exists(pid));
}

TEST_F(ServicoTeste, StopNaoSinalizaPidQueNaoEDaInstancia) {
  const fs::path pasta = Pasta("pid-alheio");
  ASSERT_EQ(sv::IniciarServico(kExemplo, pasta), sv::SaidaOk);
  const std::string original = Ler(Pid(pasta));
  // A live process that is not the instance (this test), nonsense that kill() would widen to a
  // process group or to everything, and garbage.
  for (const std::string& conteudo : {std::to_string(::getpid()) + "\n", std::string("0\n"), std::string("-1\n"),
                                      std::string("12abc\n"), std::string("")}) {
    SCOPED_TRACE(conteudo);
    std::ofstream(Pid(pasta), std::ios::trunc) << conteudo;
    std::string mensagem;
    EXPECT_EQ(sv::PararServico(kPrograma, pasta, 5s, &mensagem), sv::SaidaFalha);
    EXPECT_FALSE(mensagem.empty());
    EXPECT_EQ(sv::ServiceGetStatus(kPrograma, pasta), sv::EstadoEmExecucao);
  }
  std::ofstream(Pid(pasta), std::ios::trunc) << original;
  EXPECT_EQ(sv::PararServico(kPrograma, pasta), sv::SaidaOk);
}

TEST_F(ServicoTeste, IniciarServicoSemShell) {
  // Characters that a shell would act on are only part of a folder name.
  const fs::path base = Pasta("shell");
  const fs::path pasta = base / "a b;touch injetado;'\"$(touch injetado2)`touch injetado3`";
  fs::create_directories(pasta);
  // Where a shell would have run the injected commands.
  const fs::path antes = fs::current_path();
  fs::current_path(base);
  const int r = sv::IniciarServico(kExemplo, pasta);
  fs::current_path(antes);
  ASSERT_EQ(r, sv::SaidaOk);
  EXPECT_TRUE(fs::exists(pasta / "iniciado"));
  EXPECT_EQ(sv::PararServico(kPrograma, pasta), sv::SaidaOk);
  for (const char* f : {"injetado", "injetado2", "injetado3"}) EXPECT_FALSE(fs::exists(base / f)) << f;

  EXPECT_THROW(sv::IniciarServico(kExemplo.filename(), pasta), Exception);
  EXPECT_THROW(sv::IniciarServico(base / "nao-existe", pasta), Exception);
  EXPECT_THROW(sv::IniciarServico(kExemplo, base / "nao-existe"), Exception);
}

}  // namespace
