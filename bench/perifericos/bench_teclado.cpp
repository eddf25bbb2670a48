// The keypad server PortaTeclado through a private ActiveMQ, beside the raw broker in the same run:
//  1. throughput: "Processar" frames of keypad texts (0x5C) posted persistent to "TecladoQuorel",
//     their store calls ("AdicionarMensagemHistorico") counted on a durable, acknowledging
//     subscription to "DBDispositivos"; the raw rate is the same frames published and received
//     with no server in between;
//  2. identification: status frames (0x0A) whose vehicle the bench, as the store, identifies at
//     once; the time from the frame's post to its "MacrosVerificarCRCCG", its p50 and p99, beside a
//     raw round trip (a message to a topic answered by an echo on another, same clients).
// Every logger at stError. usage: bench_teclado [frames=5000] [runs=3] [statuses=300]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/comum/medidas.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"

using namespace std::chrono;
using Json = nlohmann::ordered_json;
using bench::Mediana;
using bench::Percentil;

namespace {
int PortaLivre() {
  asio::io_context io;
  asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return a.local_endpoint().port();
}

std::string Grande(uint32_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

struct Broker {
  std::filesystem::path dir;
  int porta = PortaLivre(), portaOw = PortaLivre();
  int Executar(const std::string& acao) {
    std::string cmd = "AMQ_DIR='" + dir.string() + "' AMQ_STOMP_PORT=" + std::to_string(porta) +
                      " AMQ_OPENWIRE_PORT=" + std::to_string(portaOw) + " '" SCRIPTS_DIR "/broker.sh' " + acao +
                      " >/dev/null 2>&1";
    return std::system(cmd.c_str());
  }
};

// A subscriber as the store subscribes: durable, acknowledging each message in batches.
struct Assinante {
  plataforma::stomp::ClienteStomp c;
  std::vector<std::string> aConfirmar;
  Assinante(int porta, const std::string& login, const std::string& senha, const std::string& nome,
            const std::string& destino) {
    c.Conectar("127.0.0.1", porta, login, senha, seconds(10), nome);
    c.InscreverDuravel(destino, nome, 65536, seconds(5));
  }
  std::optional<plataforma::stomp::Quadro> Receber(milliseconds espera) {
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
    if (aConfirmar.empty()) return;
    c.Confirmar(aConfirmar);
    aConfirmar.clear();
  }
};

// Publishes n persistent frames to `destino` while counting the messages of `funcao` on `sub`.
double Vazao(plataforma::stomp::ClienteStomp& pub, Assinante& sub, const std::string& destino,
             const std::string& funcaoEnviada, const std::string& funcao, int n,
             const std::function<std::string(int)>& corpo) {
  plataforma::stomp::Cabecalhos cab{{"persistent", "true"}, {"Sender", "Tunel1"}, {"Funcao", funcaoEnviada}};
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
  auto t0 = steady_clock::now();
  for (int i = 0; i < n; ++i) pub.Enviar(destino, cab, corpo(i));
  auto limite = steady_clock::now() + seconds(180);
  while (recebidos < n && steady_clock::now() < limite) std::this_thread::sleep_for(milliseconds(20));
  fim = true;
  leitor.join();
  if (recebidos < n) std::printf("  (only %d of %d arrived)\n", recebidos.load(), n);
  return recebidos / duration<double>(ultimo - t0).count();
}

std::string Texto(int i) { return std::string("[\x5C\x01", 3) + "Mensagem do motorista " + std::to_string(i); }
const std::string kStatus = std::string("[\x0A\x01\x07\x00\x00\x00\x00\x12\x34\x8A\x05\x13\x0E\x1E\x00", 16);

std::string Corpo(const std::string& serie, const std::string& quadro) {
  return Json{{"IDThread", 1},
              {"NumeroSerieAVL", serie},
              {"NumeroSerieMobile", ""},
              {"Mensagem", plataforma::Cp1252ParaUtf8(quadro)},
              {"TunelOrigem", "00"}}
      .dump();
}

void Executar(int n, int rodadas, int status) {
  Broker b;
  b.dir = std::filesystem::temp_directory_path() / ("bench_teclado_amq_" + std::to_string(getpid()));
  if (b.Executar("start") != 0) {
    std::printf("private broker did not start\n");
    return;
  }
  plataforma::config::ArquivoIni cred(b.dir / "credenciais" / "norvale.ini");
  auto login = cred.LerTexto("ActiveMQ", "Login"), senha = cred.LerTexto("ActiveMQ", "Senha");
  auto pasta = b.dir / "PortaTeclado";
  std::filesystem::create_directories(pasta);
  {
    plataforma::config::ArquivoIni dat(pasta / "PortaTeclado.dat");
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("ActiveMQ", "Porta", b.porta);
    dat.GravarTexto("ActiveMQ", "Login", login);
    dat.GravarTexto("ActiveMQ", "Senha", senha);
    dat.GravarTexto("ActiveMQ", "LogLevel", "stError");
    dat.GravarTexto("Log", "Level", "stError");
    dat.Salvar();
  }
  plataforma::stomp::ClienteStomp pub, loja;
  pub.Conectar("127.0.0.1", b.porta, login, senha);
  loja.Conectar("127.0.0.1", b.porta, login, senha);
  Assinante sub(b.porta, login, senha, "BenchLoja", "/topic/norvale.DBDispositivos");
  Assinante bruto(b.porta, login, senha, "BenchBruto", "/topic/norvale.BenchBruto");
  pid_t pid = fork();
  if (pid == 0) {
    execl(PORTATECLADO_EXE, PORTATECLADO_EXE, "--config-dir", pasta.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (auto limite = steady_clock::now() + seconds(60); steady_clock::now() < limite;) {
    auto q = sub.Receber(milliseconds(200));
    if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == "getListaHorarioGMT") break;
  }
  for (int i = 0; i < 3; ++i) {
    loja.Enviar("/topic/norvale.TecladoQuorel", {{"Sender", "DBDispositivos"}, {"Funcao", "getListaHorarioGMT"}},
                Json{{"Mensagem", {{"ListaVeiculos", Json::array()}, {"ListaEmpresas", Json::array()}}}}.dump());
    std::this_thread::sleep_for(milliseconds(500));
  }
  while (sub.Receber(milliseconds(300))) {
  }
  auto corpo = [](int i) { return Corpo("N" + std::to_string(1000000 + i % 1000), Texto(i)); };
  Vazao(pub, bruto, "/topic/norvale.BenchBruto", "Bruto", "Bruto", n / 4, corpo);  // warm-up
  std::vector<double> servidor, raw;
  for (int r = 0; r < rodadas && n > 0; ++r) {
    raw.push_back(Vazao(pub, bruto, "/topic/norvale.BenchBruto", "Bruto", "Bruto", n, corpo));
    servidor.push_back(
        Vazao(pub, sub, "/topic/norvale.TecladoQuorel", "Processar", "AdicionarMensagemHistorico", n, corpo));
    std::printf("  run %d: raw broker %.0f msg/s, PortaTeclado %.0f frames/s\n", r + 1, raw.back(), servidor.back());
  }
  if (n > 0)
    std::printf(
        "keypad texts, stError, persistent, durable (%d frames per run): PortaTeclado median %.0f frames/s; "
        "raw broker median %.0f msg/s; ratio %.2f\n",
        n, Mediana(servidor), Mediana(raw), Mediana(servidor) / Mediana(raw));

  // Identification: one status frame at a time; the bench answers "IdentificarDispositivoMacro".
  std::vector<double> ident, ida;
  for (int i = 0; i < status; ++i) {
    const std::string serie = "N" + std::to_string(2000000 + i);
    const auto t0 = steady_clock::now();
    pub.Enviar("/topic/norvale.TecladoQuorel", {{"persistent", "true"}, {"Sender", "Tunel1"}, {"Funcao", "Processar"}},
               Corpo(serie, kStatus));
    bool fim = false;
    for (auto limite = steady_clock::now() + seconds(30); !fim && steady_clock::now() < limite;) {
      auto q = sub.Receber(milliseconds(200));
      if (!q || q->Comando != "MESSAGE") continue;
      const std::string f = q->Cabecalho("Funcao");
      if (f == "IdentificarDispositivoMacro") {
        auto c = Json::parse(q->Corpo);
        loja.Enviar(
            "/topic/norvale.TecladoQuorel", {{"Sender", "DBDispositivos"}, {"Funcao", f}},
            Json{{"GUID", c["GUID"]},
                 {"Veiculo", {{"NumeroSerie", c["NumeroSerie"]}, {"CodigoVeiculo", 1}, {"CodigoDispositivo", 1}}}}
                .dump());
      } else if (f == "MacrosVerificarCRCCG") {
        fim = true;
      }
    }
    ident.push_back(duration<double, std::milli>(steady_clock::now() - t0).count());
    // The raw round trip: a message out and its echo back through the same broker.
    const auto t1 = steady_clock::now();
    pub.Enviar("/topic/norvale.BenchBruto", {{"persistent", "true"}, {"Funcao", "Ida"}}, "{}");
    for (auto limite = steady_clock::now() + seconds(30); steady_clock::now() < limite;) {
      auto q = bruto.Receber(milliseconds(200));
      if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == "Ida") {
        loja.Enviar("/topic/norvale.BenchBruto", {{"Funcao", "Volta"}}, "{}");
      } else if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == "Volta") {
        break;
      }
    }
    ida.push_back(duration<double, std::milli>(steady_clock::now() - t1).count());
  }
  if (status > 0)
    std::printf(
        "0x0A identification (%d frames): p50 %.2f ms, p99 %.2f ms; raw round trip p50 %.2f ms, p99 %.2f ms; "
        "p99 ratio %.2f\n",
        status, Percentil(ident, 0.5), Percentil(ident, 0.99), Percentil(ida, 0.5), Percentil(ida, 0.99),
        Percentil(ident, 0.99) / Percentil(ida, 0.99));
  kill(pid, SIGTERM);
  int st;
  waitpid(pid, &st, 0);
  b.Executar("stop");
  std::filesystem::remove_all(b.dir);
}
}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int rodadas = argc > 2 ? std::atoi(argv[2]) : 3;
  const int status = argc > 3 ? std::atoi(argv[3]) : 300;
  Executar(n, rodadas, status);
  return 0;
}
