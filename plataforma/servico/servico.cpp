// The frame's run: command line, single instance, daemon, start, loop and stop.
#include "plataforma/servico/servico.h"

#include "plataforma/servico/arquivos.h"

#include "plataforma/base/excecoes.h"
#include "plataforma/base/fuso.h"
#include "plataforma/config/ini.h"

#include <asio/post.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plataforma::servico {
namespace fs = std::filesystem;
using namespace detalhe;

Contexto::Contexto(asio::io_context& io, std::string programa, fs::path pastaConfig, bool daemon,
                   std::function<void()> solicitarParada)
    : io_(io),
      programa_(std::move(programa)),
      pastaConfig_(std::move(pastaConfig)),
      daemon_(daemon),
      solicitarParada_(std::move(solicitarParada)) {}

namespace {

// The toolkit registered by the window library, when the program was built with it.
std::optional<ModoJanela>& ModoRegistrado() {
  static std::optional<ModoJanela> modo;
  return modo;
}

struct Opcoes {
  bool janela = false;
  bool daemon = false;
  bool foreground = false;
  bool status = false;
  bool parar = false;
  bool ajuda = false;
  fs::path pastaConfig;
  fs::path arquivoPid;
};

// A command line the frame cannot take: reported with the usage hint, never as a failure.
NORVALE_EXCECAO(ErroUso, Exception);

void Imprimir(std::FILE* f, const std::string& texto) {
  std::fputs(texto.c_str(), f);
  std::fputc('\n', f);
  std::fflush(f);
}

std::string Uso(const std::string& programa, const DefinicaoServico& d) {
  return fmt::format(
      "{} - {}\n"
      "Uso: {} [opções]\n"
      "  --foreground         executa em primeiro plano (padrão)\n"
      "  --daemon             executa em segundo plano\n"
      "  --janela             executa em primeiro plano com a janela do programa\n"
      "  --config-dir <pasta> pasta dos arquivos de configuração e de Logs/ (padrão: a do executável)\n"
      "  --pid-file <arquivo> arquivo de pid (padrão: <pasta>/{}.pid)\n"
      "  --status             informa se está em execução (0 em execução, 1 parado com pid obsoleto, 3 parado,\n"
      "                       4 desconhecido)\n"
      "  --stop               pede a parada da instância em execução e aguarda o fim\n"
      "  --help               mostra esta ajuda\n"
      "Saídas: 0 normal, 1 falha, 2 uso incorreto, {} já em execução na mesma pasta",
      d.nome.empty() ? programa : d.nome, d.nomeExibicao, programa, programa, static_cast<int>(SaidaJaEmExecucao));
}

Opcoes LerOpcoes(int argc, char** argv) {
  Opcoes o;
  auto valor = [&](int& i, const std::string& opcao, const std::string& arg) -> std::string {
    std::string v;
    if (arg.size() > opcao.size() && arg[opcao.size()] == '=') {
      v = arg.substr(opcao.size() + 1);
    } else {
      if (i + 1 >= argc) throw ErroUso(fmt::format("a opção {} exige um valor", opcao));
      v = argv[++i];
    }
    if (v.empty()) throw ErroUso(fmt::format("a opção {} exige um valor", opcao));
    return v;
  };
  auto eh = [](const std::string& arg, const char* opcao) {
    const std::string op = opcao;
    return arg == op || (arg.size() > op.size() && arg.compare(0, op.size(), op) == 0 && arg[op.size()] == '=');
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--foreground")
      o.foreground = true;
    else if (arg == "--daemon")
      o.daemon = true;
    else if (arg == "--janela")
      o.janela = true;
    else if (arg == "--status")
      o.status = true;
    else if (arg == "--stop")
      o.parar = true;
    else if (arg == "--help" || arg == "-h")
      o.ajuda = true;
    else if (eh(arg, "--config-dir"))
      o.pastaConfig = valor(i, "--config-dir", arg);
    else if (eh(arg, "--pid-file"))
      o.arquivoPid = valor(i, "--pid-file", arg);
    else if (!arg.empty() && arg[0] == '-')
      throw ErroUso(fmt::format("opção desconhecida: {}", arg));
    else
      throw ErroUso(fmt::format("argumento inesperado: {}", arg));
  }
  if (o.daemon && o.foreground) throw ErroUso("--daemon e --foreground não se combinam");
  if (o.janela && o.daemon) throw ErroUso("--janela e --daemon não se combinam: um daemon não tem área de trabalho");
  if (o.janela && (o.status || o.parar)) throw ErroUso("--status e --stop não se combinam com --janela");
  if (o.status && o.parar) throw ErroUso("--status e --stop não se combinam");
  if ((o.status || o.parar) && (o.daemon || o.foreground || o.janela))
    throw ErroUso("--status e --stop não se combinam com --daemon ou --foreground");
  return o;
}

// Stops the process when the program's stop outlives its tolerance.
class GuardaParada {
public:
  void Armar(std::chrono::seconds tolerancia, fs::path arquivoPid, std::string programa) {
    thread_ = std::thread([this, tolerancia, arquivoPid = std::move(arquivoPid), programa = std::move(programa)] {
      std::unique_lock l(m_);
      if (cv_.wait_for(l, tolerancia, [this] { return concluida_; })) return;
      Imprimir(stderr,
               fmt::format("{}: a parada excedeu a tolerância de {} s; encerrando", programa, tolerancia.count()));
      RemoverPid(arquivoPid, ::getpid());
      std::fflush(stdout);
      ::_exit(SaidaFalha);
    });
  }
  void Concluir() {
    {
      std::lock_guard l(m_);
      concluida_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  ~GuardaParada() { Concluir(); }

private:
  std::mutex m_;
  std::condition_variable cv_;
  bool concluida_ = false;
  std::thread thread_;
};

// The stop signals (SIGTERM, SIGINT), read from a signalfd on the main loop. They stay blocked in
// every thread for the program's whole life (threads inherit the main thread's mask), so they
// never reach a signal handler: a library that installs its own handler for them cannot act on
// the program's stop behind its back. The Firebird client does so on its first call: its handler
// shuts the engine down and unloads it from a thread of its own, beside the program's stop that
// still uses its attachments and then beside the process's exit, which the unloading engine can
// crash. Nor can a second signal kill the process while it ends.
class SinaisDeParada {
public:
  SinaisDeParada(asio::io_context& io, const sigset_t& sinais) : fd_(io) {
    const int fd = ::signalfd(-1, &sinais, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) throw Exception(fmt::format("signalfd: {}", std::strerror(errno)));
    fd_.assign(fd);
  }
  // `aoChegar` runs on the main loop once a stop signal has arrived.
  void Aguardar(std::function<void()> aoChegar) {
    fd_.async_wait(asio::posix::stream_descriptor::wait_read,
                   [this, f = std::move(aoChegar)](const asio::error_code& ec) mutable {
                     if (ec) return;
                     signalfd_siginfo info;
                     bool chegou = false;
                     while (::read(fd_.native_handle(), &info, sizeof info) == static_cast<ssize_t>(sizeof info))
                       chegou = true;
                     if (chegou)
                       f();
                     else
                       Aguardar(std::move(f));
                   });
  }
  void Cancelar() {
    asio::error_code ec;
    fd_.cancel(ec);
  }

private:
  asio::posix::stream_descriptor fd_;
};

// Detaches from the terminal. Returns the launcher's exit code in the launching process, and
// std::nullopt in the daemon, whose `aviso` then receives "OK" or the start error.
std::optional<int> Desligar(const fs::path& pasta, const sigset_t& mascaraOriginal, int& aviso) {
  int canal[2];
  if (::pipe2(canal, O_CLOEXEC) != 0) {
    Imprimir(stderr, fmt::format("pipe: {}", std::strerror(errno)));
    return SaidaFalha;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t filho = ::fork();
  if (filho < 0) {
    Imprimir(stderr, fmt::format("fork: {}", std::strerror(errno)));
    return SaidaFalha;
  }
  if (filho > 0) {
    // The launcher stays interruptible while it waits for the daemon's start.
    ::pthread_sigmask(SIG_SETMASK, &mascaraOriginal, nullptr);
    ::close(canal[1]);
    int st = 0;
    while (::waitpid(filho, &st, 0) < 0 && errno == EINTR) {
    }
    std::string texto;
    char buf[512];
    for (;;) {
      const ssize_t n = ::read(canal[0], buf, sizeof buf);
      if (n > 0)
        texto.append(buf, static_cast<size_t>(n));
      else if (n == 0 || errno != EINTR)
        break;
    }
    ::close(canal[0]);
    if (texto == "OK") return SaidaOk;
    Imprimir(stderr, texto.empty() ? std::string("o serviço terminou durante o início") : texto);
    return SaidaFalha;
  }
  ::close(canal[0]);
  ::setsid();
  const pid_t neto = ::fork();
  if (neto != 0) ::_exit(neto < 0 ? SaidaFalha : SaidaOk);
  if (::chdir(pasta.c_str()) != 0) {
    const std::string e = fmt::format("chdir {}: {}", pasta.string(), std::strerror(errno));
    (void)!::write(canal[1], e.data(), e.size());
    ::_exit(SaidaFalha);
  }
  const int nulo = ::open("/dev/null", O_RDWR);
  if (nulo >= 0) {
    ::dup2(nulo, STDIN_FILENO);
    ::dup2(nulo, STDOUT_FILENO);
    ::dup2(nulo, STDERR_FILENO);
    if (nulo > STDERR_FILENO) ::close(nulo);
  }
  aviso = canal[1];
  return std::nullopt;
}

void Avisar(int& aviso, const std::string& texto) {
  if (aviso < 0) return;
  (void)!::write(aviso, texto.data(), texto.size());
  ::close(aviso);
  aviso = -1;
}

// The program's local zone, from its settings, before anything reads the clock. The default is
// written back only after the program's own start: a program may treat a settings file without
// its section as a first start.
void AplicarFusoHorario(const fs::path& arquivoDat) {
  config::ArquivoIni ini(arquivoDat);
  DefinirFusoHorario(ini.LerTexto("Configuracoes", "FusoHorario", std::string(kFusoHorarioPadrao)));
}

void GravarFusoHorarioPadrao(const std::string& programa, const fs::path& arquivoDat) {
  try {
    config::ArquivoIni ini(arquivoDat);
    ini.LerTexto("Configuracoes", "FusoHorario", std::string(kFusoHorarioPadrao), true);
    ini.SalvarSeModificado();
  } catch (const std::exception& e) {
    // A settings file that cannot be written keeps the default in force all the same: the
    // program goes on, and says why the setting did not appear in its file.
    Imprimir(stderr, fmt::format("{}: aviso: {} ({})", programa, e.what(), NomeClasseExcecao(e)));
  }
}

// A program with a window keeps [Interface] Utilizar in its settings. Only window mode shows the
// window; the key stays for the settings files shared with the original's installations.
void GravarInterfacePadrao(const std::string& programa, const fs::path& arquivoDat) {
  try {
    config::ArquivoIni ini(arquivoDat);
    ini.LerTexto("Interface", "Utilizar", "True", true);
    ini.SalvarSeModificado();
  } catch (const std::exception& e) {
    Imprimir(stderr, fmt::format("{}: aviso: {} ({})", programa, e.what(), NomeClasseExcecao(e)));
  }
}

// Runs the toolkit's pending events from the main loop, every `intervalo`.
void AgendarEventosJanela(asio::steady_timer& t, const ModoJanela& modo) {
  t.expires_after(modo.intervalo);
  t.async_wait([&t, &modo](const asio::error_code& ec) {
    if (ec) return;
    modo.processarEventos();
    AgendarEventosJanela(t, modo);
  });
}

int Rodar(int argc, char** argv, const Opcoes& op, const Arquivos& arq, const DefinicaoServico& def) {
  // SIGTERM/SIGINT are blocked from here to the end (SinaisDeParada): a stop signal sent during
  // the start waits, and is handled as a stop once the loop runs, instead of killing the process
  // with its pid file left. Their default action comes back where the starter ignored them (a
  // shell's background job ignores SIGINT): whether an ignored signal stays pending while blocked
  // is left open by POSIX.
  sigset_t parada, anterior;
  sigemptyset(&parada);
  sigaddset(&parada, SIGTERM);
  sigaddset(&parada, SIGINT);
  ::pthread_sigmask(SIG_BLOCK, &parada, &anterior);
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGHUP, SIG_IGN);

  struct Trava {
    int fd;
    ~Trava() {
      if (fd >= 0) ::close(fd);
    }
  } trava{TomarTrava(arq.trava)};
  if (trava.fd < 0) {
    if (errno == EWOULDBLOCK) {
      const Consulta c = Consultar(arq);
      Imprimir(stderr, fmt::format("{}: já em execução com a pasta {}{}", arq.programa, arq.pasta.string(),
                                   c.pid ? fmt::format(" (pid {})", c.pid) : std::string()));
      return SaidaJaEmExecucao;
    }
    Imprimir(stderr,
             fmt::format("{}: não foi possível criar {}: {}", arq.programa, arq.trava.string(), std::strerror(errno)));
    return SaidaFalha;
  }

  int aviso = -1;
  if (op.daemon) {
    if (auto r = Desligar(arq.pasta, anterior, aviso)) return *r;
  }
  auto falhar = [&](const std::string& texto) {
    Imprimir(stderr, texto);
    Avisar(aviso, texto);
    return SaidaFalha;
  };

  const pid_t eu = ::getpid();
  std::string erro;
  if (!GravarPid(arq.pid, eu, erro)) return falhar(fmt::format("{}: {}", arq.programa, erro));

  int codigo = SaidaOk;
  {
    asio::io_context io;
    std::optional<SinaisDeParada> sinais;
    try {
      sinais.emplace(io, parada);
    } catch (const std::exception& e) {
      RemoverPid(arq.pid, eu);
      return falhar(fmt::format("{}: {}", arq.programa, e.what()));
    }

    GuardaParada guarda;
    std::atomic<bool> parando{false};
    std::optional<Contexto> ctx;
    const ModoJanela* modo = op.janela ? &*ModoRegistrado() : nullptr;
    struct FimToolkit {
      const ModoJanela* m;
      ~FimToolkit() {
        if (m && m->encerrar) m->encerrar();
      }
    } fimToolkit{nullptr};  // declared first: the toolkit ends after the window
    std::unique_ptr<IJanela> janela;
    asio::steady_timer eventosJanela(io);
    auto parar = [&] {
      if (parando.exchange(true)) return;
      guarda.Armar(def.tolerancia_parada, arq.pid, arq.programa);
      sinais->Cancelar();
      try {
        // The window goes first: it shows the core that the program's stop takes down.
        janela.reset();
        eventosJanela.cancel();
        if (def.parar) def.parar(*ctx);
      } catch (const std::exception& e) {
        Imprimir(stderr, fmt::format("{}: erro na parada: {}", arq.programa, e.what()));
        codigo = SaidaFalha;
      }
      io.stop();
    };
    ctx.emplace(io, arq.programa, arq.pasta, op.daemon, [&io, &parar] { asio::post(io, parar); });
    ctx->DefinirEmJanela(op.janela);

    try {
      if (modo) {
        modo->iniciar(argc, argv);
        fimToolkit.m = modo;
      }
      AplicarFusoHorario(ctx->ArquivoDat());
      if (def.iniciar) def.iniciar(*ctx);
      GravarFusoHorarioPadrao(arq.programa, ctx->ArquivoDat());
      if (def.comJanela) GravarInterfacePadrao(arq.programa, ctx->ArquivoDat());
    } catch (const std::exception& e) {
      RemoverPid(arq.pid, eu);
      return falhar(fmt::format("{}: erro no início: {}", arq.programa, e.what()));
    }
    if (modo) {
      try {
        janela = def.criarJanela(*ctx);
      } catch (const std::exception& e) {
        // The core is running: it stops as on SIGTERM before the failure is reported.
        const std::string texto = fmt::format("{}: erro ao criar a janela: {}", arq.programa, e.what());
        parar();
        guarda.Concluir();
        RemoverPid(arq.pid, eu);
        return falhar(texto);
      }
      AgendarEventosJanela(eventosJanela, *modo);
    }
    Avisar(aviso, "OK");

    sinais->Aguardar([&] { parar(); });
    while (!io.stopped()) {
      try {
        io.run();
      } catch (const std::exception& e) {
        // A handler of the program failed: the program is in an unknown state, so it stops.
        Imprimir(stderr, fmt::format("{}: erro no laço principal: {}", arq.programa, e.what()));
        codigo = SaidaFalha;
        if (!parando) parar();
      }
    }
    janela.reset();
    guarda.Concluir();
  }
  // The pid file goes before the lock, so that a new instance never loses its own pid file.
  RemoverPid(arq.pid, eu);
  return codigo;
}

int Executar(int argc, char** argv, const DefinicaoServico& def) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  const std::string programa = !ec && !exe.empty() ? exe.stem().string() : fs::path(argv[0]).stem().string();

  Opcoes op;
  try {
    op = LerOpcoes(argc, argv);
  } catch (const ErroUso& e) {
    Imprimir(stderr, fmt::format("{}: {}\nUse --help para ver as opções.", programa, e.what()));
    return SaidaUso;
  }
  if (op.ajuda) {
    Imprimir(stdout, Uso(programa, def));
    return SaidaOk;
  }

  fs::path pasta = op.pastaConfig.empty() ? exe.parent_path() : op.pastaConfig;
  pasta = fs::absolute(pasta, ec).lexically_normal();
  if (!pasta.empty() && pasta.native().size() > 1 && pasta.native().back() == '/') pasta = pasta.parent_path();
  const fs::path arquivoPid = op.arquivoPid.empty() ? fs::path() : fs::absolute(op.arquivoPid, ec);
  const Arquivos arq = ArquivosDe(programa, pasta, arquivoPid);

  if (op.status) {
    const Consulta c = Consultar(arq);
    switch (c.situacao) {
      case Situacao::EmExecucao:
        Imprimir(stdout, c.pid ? fmt::format("{}: em execução (pid {})", programa, c.pid)
                               : fmt::format("{}: em execução", programa));
        return SaidaOk;
      case Situacao::ParadoPidObsoleto:
        Imprimir(stdout, fmt::format("{}: parado, com arquivo de pid obsoleto {}", programa, arq.pid.string()));
        return SaidaFalha;
      case Situacao::Parado: Imprimir(stdout, fmt::format("{}: parado", programa)); return SaidaParado;
      case Situacao::Indeterminada: break;
    }
    Imprimir(stdout, fmt::format("{}: estado desconhecido: {}", programa, c.erro));
    return SaidaEstadoDesconhecido;
  }
  if (op.parar) {
    std::string mensagem;
    const int r = Parar(arq, def.tolerancia_parada + std::chrono::seconds(15), mensagem);
    Imprimir(r == SaidaOk ? stdout : stderr, mensagem);
    return r;
  }
  if (op.janela && (!ModoRegistrado() || !def.criarJanela)) {
    Imprimir(stderr, fmt::format("{}: --janela indisponível: este programa foi construído sem a janela (Qt 6 "
                                 "Widgets); use --foreground ou --daemon",
                                 programa));
    return SaidaUso;
  }
  if (!fs::is_directory(pasta, ec)) {
    Imprimir(stderr, fmt::format("{}: pasta de configuração inexistente: {}", programa, pasta.string()));
    return SaidaFalha;
  }
  return Rodar(argc, argv, op, arq, def);
}

}  // namespace

void RegistrarModoJanela(ModoJanela modo) { ModoRegistrado() = std::move(modo); }

int ExecutarServico(int argc, char** argv, const DefinicaoServico& definicao) {
  try {
    return Executar(argc, argv, definicao);
  } catch (const std::exception& e) {
    Imprimir(stderr, fmt::format("erro: {}", e.what()));
    return SaidaFalha;
  }
}

}  // namespace plataforma::servico
