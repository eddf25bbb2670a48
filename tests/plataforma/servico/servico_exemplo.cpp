// A small server program on the service frame, driven by environment variables, that leaves
// marks in its configuration folder so that the tests can see what the frame did.
//   EXEMPLO_INICIO=falha      the start fails
//   EXEMPLO_PARADA=trava      the stop never returns
//   EXEMPLO_TOLERANCIA=<s>    stop tolerance in seconds
//   EXEMPLO_AUTOPARADA=1      another thread presses the program's own stop button
//   EXEMPLO_TRATADOR_ALHEIO=1 a thread of its own installs SIGTERM/SIGINT handlers the way a
//                             library does (the database client does it on its first call),
//                             chained to the handler it found, and stays until the stop; the stop
//                             marks "tratador_alheio" when such a handler ran
#include "plataforma/servico/servico.h"

#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"

#include <asio/steady_timer.hpp>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <future>
#include <mutex>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <signal.h>
#include <unistd.h>

namespace sv = plataforma::servico;

namespace {
std::string Env(const char* nome) {
  const char* v = std::getenv(nome);
  return v ? v : "";
}
void Marcar(const sv::Contexto& ctx, const std::string& nome, const std::string& texto = {}) {
  std::ofstream(ctx.PastaConfig() / nome) << texto;
}

// A library's own stop-signal handler: it notes the signal, then calls the handler it replaced.
volatile std::sig_atomic_t gTratadorAlheio = 0;
struct sigaction gAnterior[NSIG];
void TratadorAlheio(int sinal) {
  gTratadorAlheio = 1;
  const auto& a = gAnterior[sinal];
  if (!(a.sa_flags & SA_SIGINFO) && a.sa_handler != SIG_DFL && a.sa_handler != SIG_IGN) a.sa_handler(sinal);
}

// The library's thread: installs the handlers and waits for the program's stop.
class Biblioteca {
public:
  Biblioteca() {
    std::promise<void> pronta;
    auto instalada = pronta.get_future();
    thread_ = std::thread([this, &pronta] {
      for (int s : {SIGTERM, SIGINT}) {
        struct sigaction sa {};
        sa.sa_handler = TratadorAlheio;
        sigemptyset(&sa.sa_mask);
        sigaction(s, &sa, &gAnterior[s]);
      }
      pronta.set_value();
      std::unique_lock l(m_);
      cv_.wait(l, [this] { return fim_; });
    });
    instalada.wait();
  }
  ~Biblioteca() {
    {
      std::lock_guard l(m_);
      fim_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

private:
  std::mutex m_;
  std::condition_variable cv_;
  bool fim_ = false;
  std::thread thread_;
};
}  // namespace

int main(int argc, char** argv) {
  std::chrono::seconds tolerancia{45};
  if (const std::string t = Env("EXEMPLO_TOLERANCIA"); !t.empty()) tolerancia = std::chrono::seconds(std::stoi(t));

  std::unique_ptr<asio::steady_timer> timer;
  std::thread botao;
  std::unique_ptr<Biblioteca> biblioteca;

  sv::DefinicaoServico def;
  def.nome = "ServicoExemplo";
  def.nomeExibicao = "Norvale - Serviço de exemplo";
  def.tolerancia_parada = tolerancia;
  def.iniciar = [&](sv::Contexto& ctx) {
    if (Env("EXEMPLO_INICIO") == "falha") throw Exception("falha simulada no início");
    // A settings file that can no longer be written (a folder now stands in its place).
    if (Env("EXEMPLO_DAT_PASTA") == "1") {
      std::filesystem::remove(ctx.ArquivoDat());
      std::filesystem::create_directory(ctx.ArquivoDat());
    }
    if (Env("EXEMPLO_TRATADOR_ALHEIO") == "1") biblioteca = std::make_unique<Biblioteca>();
    Marcar(ctx, "iniciado",
           ctx.ArquivoDat().string() + "\n" + ctx.ArquivoCon().string() + "\n" +
               (ctx.EmDaemon() ? "daemon" : "primeiro plano") + "\n" + std::to_string(::getpid()) + "\n");
    // The local clock's offset from UTC in hours, as the program's settings made it.
    Marcar(ctx, "fuso", std::to_string(std::lround(plataforma::DeslocamentoLocal(plataforma::Agora()) * 24)));
    timer = std::make_unique<asio::steady_timer>(ctx.Io(), std::chrono::milliseconds(10));
    timer->async_wait([&ctx](const asio::error_code& ec) {
      if (!ec) Marcar(ctx, "timer");
    });
    if (Env("EXEMPLO_AUTOPARADA") == "1") botao = std::thread([&ctx] { ctx.SolicitarParada(); });
  };
  def.parar = [&](sv::Contexto& ctx) {
    Marcar(ctx, "parando");
    if (gTratadorAlheio) Marcar(ctx, "tratador_alheio");
    biblioteca.reset();
    // What lives on the loop goes before the loop does.
    timer.reset();
    if (botao.joinable()) botao.join();
    if (Env("EXEMPLO_PARADA") == "trava")
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    Marcar(ctx, "parado");
  };
  return sv::ExecutarServico(argc, argv, def);
}
