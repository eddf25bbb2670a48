#pragma once
// A server program in window mode driven from a test: the program's test build (its own main
// with the window's test driver, plataforma/janela/roteiro.h) runs as a child on the offscreen
// platform; commands go to its standard input and each answer comes back as one line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/suporte/espera.h"

extern char** environ;

namespace teste {

class JanelaRemota {
public:
  JanelaRemota() = default;
  ~JanelaRemota() { Terminar(SIGTERM); }
  JanelaRemota(const JanelaRemota&) = delete;
  JanelaRemota& operator=(const JanelaRemota&) = delete;

  // exe --janela --config-dir <pasta> [extra...]; its standard error goes to <pasta>/janela.err.
  void Iniciar(const std::string& exe, const std::filesystem::path& pasta, std::vector<std::string> extra = {},
               std::vector<std::string> ambiente = {}) {
    int entrada[2], saida[2];
    ASSERT_EQ(::pipe2(entrada, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(saida, O_CLOEXEC), 0);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, entrada[0], 0);
    posix_spawn_file_actions_adddup2(&acoes, saida[1], 1);
    const std::string err = (pasta / "janela.err").string();
    posix_spawn_file_actions_addopen(&acoes, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<std::string> args{exe, "--janela", "--config-dir", pasta.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen"};
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.emplace_back(*e);
    env.insert(env.end(), ambiente.begin(), ambiente.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int r = posix_spawn(&fPid, exe.c_str(), &acoes, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    ::close(entrada[0]);
    ::close(saida[1]);
    fEntrada = entrada[1];
    fSaida = saida[0];
    ASSERT_EQ(r, 0);
  }

  // Sends one command; true with its result, false with the program's reason (or "sem resposta").
  bool Pedir(const std::string& comando, std::string& resultado,
             std::chrono::milliseconds limite = std::chrono::seconds(60)) {
    const std::string linha = comando + "\n";
    if (fEntrada < 0 || ::write(fEntrada, linha.data(), linha.size()) != static_cast<ssize_t>(linha.size())) {
      resultado = "sem programa";
      return false;
    }
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
      const auto p = fBuffer.find('\n');
      if (p != std::string::npos) {
        std::string l = fBuffer.substr(0, p);
        fBuffer.erase(0, p + 1);
        if (l.rfind("@@ ", 0) != 0) continue;
        const bool ok = l.rfind("@@ OK", 0) == 0;
        resultado = Desescapar(l.size() > 6 ? l.substr(6) : std::string());
        if (!ok) resultado = l.size() > 8 ? l.substr(8) : std::string();
        return ok;
      }
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
      if (resta.count() <= 0) {
        resultado = "sem resposta";
        return false;
      }
      pollfd pf{fSaida, POLLIN, 0};
      if (::poll(&pf, 1, static_cast<int>(std::min<long long>(resta.count(), 200))) > 0) {
        char buf[4096];
        const ssize_t n = ::read(fSaida, buf, sizeof buf);
        if (n <= 0) {
          resultado = "programa terminou";
          return false;
        }
        fBuffer.append(buf, static_cast<size_t>(n));
      }
    }
  }
  // The result of a command that must succeed (the test fails otherwise).
  std::string R(const std::string& comando) {
    std::string r;
    EXPECT_TRUE(Pedir(comando, r)) << comando << ": " << r;
    return r;
  }
  // Repeats `comando` until its result satisfies `condicao`.
  bool Esperar(const std::string& comando, const std::function<bool(const std::string&)>& condicao,
               std::chrono::milliseconds limite = std::chrono::seconds(60)) {
    std::string r;
    return teste::Esperar([&] { return Pedir(comando, r) && condicao(r); }, limite, std::chrono::milliseconds(100));
  }
  bool EsperarTexto(const std::string& nome, const std::string& esperado,
                    std::chrono::milliseconds limite = std::chrono::seconds(60)) {
    return Esperar(
        "texto " + nome, [&](const std::string& r) { return r == esperado; }, limite);
  }

  // Sends `sinal` and waits for the end; the exit status (-1 when a signal ended it).
  int Terminar(int sinal, std::chrono::milliseconds limite = std::chrono::seconds(60)) {
    if (fPid <= 0) return -1;
    if (sinal) ::kill(fPid, sinal);
    int st = 0;
    const auto fim = std::chrono::steady_clock::now() + limite;
    fComoTerminou.clear();
    while (::waitpid(fPid, &st, WNOHANG) != fPid) {
      if (std::chrono::steady_clock::now() >= fim) {
        ::kill(fPid, SIGKILL);
        ::waitpid(fPid, &st, 0);
        fComoTerminou = "não terminou no prazo; SIGKILL";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (fComoTerminou.empty())
      fComoTerminou = WIFEXITED(st) ? "saída " + std::to_string(WEXITSTATUS(st))
                                    : "sinal " + std::to_string(WTERMSIG(st)) + " (" + ::strsignal(WTERMSIG(st)) + ")" +
                                          (WCOREDUMP(st) ? ", core" : "");
    fPid = -1;
    if (fEntrada >= 0) ::close(fEntrada);
    if (fSaida >= 0) ::close(fSaida);
    fEntrada = fSaida = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  pid_t Pid() const { return fPid; }
  // How the last Terminar saw the program end: "saída N", "sinal N (...)" or the time limit.
  const std::string& ComoTerminou() const { return fComoTerminou; }

private:
  static std::string Desescapar(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\\' && i + 1 < s.size()) {
        r += s[i + 1] == 'n' ? '\n' : s[i + 1];
        ++i;
      } else {
        r += s[i];
      }
    }
    return r;
  }
  pid_t fPid = -1;
  int fEntrada = -1, fSaida = -1;
  std::string fBuffer;
  std::string fComoTerminou;
};

// Runs `exe` with `args` to its end; its exit status and standard error.
inline int ExecutarAteOFim(const std::string& exe, std::vector<std::string> args, std::string* erro = nullptr) {
  int saida[2];
  if (::pipe2(saida, O_CLOEXEC) != 0) return -2;
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_adddup2(&acoes, saida[1], 2);
  posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
  args.insert(args.begin(), exe);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int r = posix_spawn(&pid, exe.c_str(), &acoes, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acoes);
  ::close(saida[1]);
  std::string texto;
  char buf[1024];
  ssize_t n;
  while (r == 0 && (n = ::read(saida[0], buf, sizeof buf)) > 0) texto.append(buf, static_cast<size_t>(n));
  ::close(saida[0]);
  if (r != 0) return -2;
  int st = 0;
  ::waitpid(pid, &st, 0);
  if (erro) *erro = texto;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace teste
