// Runs the map-page tests: the client's scheme known before the application exists, the browser
// on the offscreen platform without its sandbox.
#include <gtest/gtest.h>

#include <QApplication>

#include <csignal>
#include <unistd.h>

#include "cliente/web/uPaginasWeb.h"

namespace {

// A test process that dies of a fault takes the processes it started along: the browser's helper
// processes, and the brokers its tests started, hold the runner's output open and would keep it
// waiting long after the test is gone. They are in the process's own group (made at start), so
// one signal to the group reaches them all; the process itself ignores it and dies of its fault.
void Acao(int sinal, void (*acao)(int)) {
  struct sigaction a = {};
  a.sa_handler = acao;
  sigemptyset(&a.sa_mask);
  ::sigaction(sinal, &a, nullptr);
}

extern "C" void AoFalhar(int sinal) {
  Acao(SIGTERM, SIG_IGN);
  ::kill(0, SIGTERM);
  Acao(sinal, SIG_DFL);
  ::raise(sinal);
}

void GrupoProprio() {
  // Run by a test runner (no terminal): a group of its own, which the runner and the tests beside
  // it are not in. From a terminal the group stays the shell's, so that Ctrl-C still reaches it.
  if (::isatty(STDOUT_FILENO) || ::isatty(STDERR_FILENO)) return;
  if (::getpgrp() != ::getpid() && ::setpgid(0, 0) != 0) return;
  for (int sinal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) Acao(sinal, AoFalhar);
}

}  // namespace

int main(int argc, char** argv) {
  GrupoProprio();
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  cliente::web::RegistrarEsquemaPaginas();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
