#pragma once
// What the device-road benchmarks (AVL, RFID, CAN, keypad servers) repeat before measuring: a
// private ActiveMQ on free loopback ports in a temporary folder (scripts/broker.sh), its broker
// user, subscribers as the store subscribes, the program under measure started with its own
// folder, and the rate of frames published on one topic and counted on another.
//
// The including target defines SCRIPTS_DIR (the repository's scripts folder).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/ambiente.h"

#ifndef SCRIPTS_DIR
#error "SCRIPTS_DIR must name the repository's scripts folder"
#endif

namespace bancada {

// A free TCP port on 127.0.0.1.
inline int PortaLivre() {
  asio::io_context io;
  asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return a.local_endpoint().port();
}

// v in n bytes, most significant first, as the units' frames carry numbers.
inline std::string Grande(uint32_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// A broker of its own in <temp>/<nome>_<pid>: started by Iniciar, stopped and its folder removed
// when it goes. Its destination rights are on (each program user only on its destinations) unless
// `autorizacao` is false; "norvale", the administration account, may use every destination.
class BrokerPrivado {
public:
  explicit BrokerPrivado(const std::string& nome, bool autorizacao = true)
      : dir(std::filesystem::temp_directory_path() / (nome + "_" + std::to_string(getpid()))),
        autorizacao_(autorizacao) {}
  ~BrokerPrivado() {
    if (!iniciado_) return;
    Executar("stop");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  BrokerPrivado(const BrokerPrivado&) = delete;
  BrokerPrivado& operator=(const BrokerPrivado&) = delete;

  // False (and a line) when it did not start.
  bool Iniciar() {
    iniciado_ = true;
    if (Executar("start") == 0) {
      plataforma::config::ArquivoIni cred(dir / "credenciais" / "norvale.ini");
      login = cred.LerTexto("ActiveMQ", "Login");
      senha = cred.LerTexto("ActiveMQ", "Senha");
      return true;
    }
    std::printf("private broker did not start\n");
    return false;
  }
  // The password of one of its users ("norvale" is in `senha`).
  std::string SenhaDe(const std::string& usuario) const {
    if (usuario == login) return senha;
    plataforma::config::ArquivoIni cred(dir / "credenciais" / (usuario + ".ini"));
    return cred.LerTexto("ActiveMQ", "Senha");
  }
  // The settings a program needs to reach this broker (as `usuario`, by default the
  // administration account).
  void GravarAcesso(plataforma::config::ArquivoIni& dat, const std::string& usuario = {}) const {
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("ActiveMQ", "Porta", porta);
    dat.GravarTexto("ActiveMQ", "Login", usuario.empty() ? login : usuario);
    dat.GravarTexto("ActiveMQ", "Senha", usuario.empty() ? senha : SenhaDe(usuario));
  }
  // A client of this broker as one of its users (by default the administration account).
  void Conectar(plataforma::stomp::ClienteStomp& c, const std::string& usuario = {}) const {
    c.Conectar("127.0.0.1", porta, usuario.empty() ? login : usuario, usuario.empty() ? senha : SenhaDe(usuario));
  }

  std::filesystem::path dir;
  int porta = PortaLivre(), portaOw = PortaLivre();
  std::string login, senha;

private:
  int Executar(const std::string& acao) {
    std::string cmd = std::string(autorizacao_ ? "" : "AMQ_AUTORIZACAO=0 ") + "AMQ_DIR='" + dir.string() +
                      "' AMQ_STOMP_PORT=" + std::to_string(porta) + " AMQ_OPENWIRE_PORT=" + std::to_string(portaOw) +
                      " '" + std::string(SCRIPTS_DIR) + "/broker.sh' " + acao + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
  }
  bool iniciado_ = false;
  bool autorizacao_;
};

// A subscriber as the store subscribes: durable, acknowledging each message, written in batches;
// or, for a road without persistence, a plain subscription.
struct Assinante {
  plataforma::stomp::ClienteStomp c;
  bool duravel;
  std::vector<std::string> aConfirmar;
  Assinante(const BrokerPrivado& b, const std::string& nome, const std::string& destino, bool duravel_ = true,
            const std::string& usuario = {})
      : duravel(duravel_) {
    using namespace std::chrono;
    const std::string login = usuario.empty() ? b.login : usuario, senha = b.SenhaDe(login);
    if (duravel) {
      c.Conectar("127.0.0.1", b.porta, login, senha, seconds(10), nome);
      c.InscreverDuravel(destino, nome, 65536, seconds(5));
    } else {
      c.Conectar("127.0.0.1", b.porta, login, senha);
      c.Inscrever(destino, seconds(5));
    }
  }
  std::optional<plataforma::stomp::Quadro> Receber(std::chrono::milliseconds espera) {
    auto q = c.Receber(espera);
    if (q && q->Comando == "MESSAGE") {
      aConfirmar.push_back(q->Cabecalho("message-id"));
      if (aConfirmar.size() >= 500) Confirmar();
    } else if (!q) {
      Confirmar();
    }
    return q;
  }
  void Confirmar() {
    if (!duravel || aConfirmar.empty()) return;
    c.Confirmar(aConfirmar);
    aConfirmar.clear();
  }
};

// The headers the tunnel puts on a unit's frame for a reader server.
inline plataforma::stomp::Cabecalhos CabecalhosTunel(const std::string& funcao, bool persistente = true) {
  plataforma::stomp::Cabecalhos cab;
  if (persistente) cab.emplace_back("persistent", "true");
  cab.emplace_back("Sender", "Tunel1");
  cab.emplace_back("Funcao", funcao);
  return cab;
}

// Publishes n frames to `destino` with `cab` while counting the messages of `funcao` on `sub`:
// messages per second from the first post to the last arrival. With `lote` above 1 the frames go
// `lote` to a transaction with one receipt on each COMMIT and at most 8 COMMITs unconfirmed, as
// the programs' writer sends them grouped.
inline double Vazao(plataforma::stomp::ClienteStomp& pub, Assinante& sub, const std::string& destino,
                    const plataforma::stomp::Cabecalhos& cab, const std::string& funcao, int n,
                    const std::function<std::string(int)>& corpo, int lote = 0) {
  using namespace std::chrono;
  std::atomic<int> recebidos{0};
  std::atomic<bool> fim{false};
  steady_clock::time_point ultimo;
  std::thread leitor([&] {
    while (!fim && recebidos < n) {
      auto q = sub.Receber(milliseconds(200));
      if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == funcao) {
        ++recebidos;
        ultimo = steady_clock::now();
      }
    }
    sub.Confirmar();
  });
  std::deque<std::string> emVoo;
  auto t0 = steady_clock::now();
  for (int i = 0; i < n; ++i) {
    if (lote <= 1) {
      pub.Enviar(destino, cab, corpo(i));
      continue;
    }
    if (i % lote == 0) pub.IniciarTransacao("t" + std::to_string(i));
    pub.Enviar(destino, cab, corpo(i));
    if ((i + 1) % lote != 0 && i + 1 != n) continue;
    emVoo.push_back(pub.NovoRecibo());
    pub.ConfirmarTransacao(emVoo.back());
    while (emVoo.size() >= 8 || (i + 1 == n && !emVoo.empty())) {
      if (!pub.AguardarRecibo(emVoo.front(), seconds(30))) throw Exception("receipt did not come");
      emVoo.pop_front();
    }
  }
  auto limite = steady_clock::now() + seconds(180);
  while (recebidos < n && steady_clock::now() < limite) std::this_thread::sleep_for(milliseconds(20));
  fim = true;
  leitor.join();
  if (recebidos < n) std::printf("  (only %d of %d arrived)\n", recebidos.load(), n);
  return recebidos / duration<double>(ultimo - t0).count();
}

// A program under measure, started with its own settings folder and ended (SIGTERM, waited for)
// when it goes.
class ProgramaMedido {
public:
  ProgramaMedido(const char* exe, const std::filesystem::path& pasta) : pid_(fork()) {
    if (pid_ == 0) {
      execl(exe, exe, "--config-dir", pasta.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ProgramaMedido() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int st;
    waitpid(pid_, &st, 0);
  }
  ProgramaMedido(const ProgramaMedido&) = delete;
  ProgramaMedido& operator=(const ProgramaMedido&) = delete;

private:
  pid_t pid_;
};

// A reader server of the device road (PortaRFID, PortaCAN, PortaTeclado) in <broker>/<nome>, every
// logger at stError, started and ready: it asked the store (`loja` reads the store's topic) for
// its time-zone list on `topico` and got an empty one, and what it sent meanwhile is drained.
inline std::unique_ptr<ProgramaMedido> IniciarLeitor(const BrokerPrivado& b, const std::string& nome, const char* exe,
                                                     const std::string& topico, plataforma::stomp::ClienteStomp& pub,
                                                     Assinante& loja) {
  using namespace std::chrono;
  const auto pasta = b.dir / nome;
  std::filesystem::create_directories(pasta);
  {
    plataforma::config::ArquivoIni dat(pasta / (nome + ".dat"));
    b.GravarAcesso(dat);
    dat.GravarTexto("ActiveMQ", "LogLevel", "stError");
    dat.GravarTexto("Log", "Level", "stError");
    dat.Salvar();
  }
  auto programa = std::make_unique<ProgramaMedido>(exe, pasta);
  for (auto limite = steady_clock::now() + seconds(60); steady_clock::now() < limite;) {
    auto q = loja.Receber(milliseconds(200));
    if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == "getListaHorarioGMT") break;
  }
  for (int i = 0; i < 3; ++i) {
    pub.Enviar(topico, {{"Sender", "DBDispositivos"}, {"Funcao", "getListaHorarioGMT"}},
               R"({"Mensagem":{"ListaVeiculos":[],"ListaEmpresas":[]}})");
    std::this_thread::sleep_for(milliseconds(500));
  }
  while (loja.Receber(milliseconds(300))) {
  }
  return programa;
}

}  // namespace bancada
