// Frames per second of the RFID and CAN reader servers.
//  1. decode in-process: a 10-event card-event packet through the RFID card-event decoder;
//  2. broker path: PortaRFID (single-packet frames of 10 card events, counted as "InserirEventoRFID")
//     and PortaCAN (status frames, counted as "CanVerificarCRCCG") on a private ActiveMQ, each fed
//     with "Processar" frames, beside the raw broker rate (the same frames published and received
//     with no server in between) measured in the same run. Persistent messages and durable
//     subscriptions, as the device road is built; every logger at stError.
// usage: bench_rfid_can [frames=5000] [runs=3]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/comum/medidas.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/perifericos/uCodecPerifericos.h"

using namespace std::chrono;
using Json = nlohmann::ordered_json;
using bench::Mediana;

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

// One card event (103 layout) with a badge and one dynamic value.
std::string Evento(int i) {
  std::string c = Grande(i & 0xFFFF, 2) + Grande(i & 0xFFFF, 2);
  c += std::string("\x0E\x1E\x00\x0A\x05\x13", 6);
  c += Grande(17280000, 4) + Grande(14100000, 4);
  c.push_back(static_cast<char>(11 + i % 5));
  c += std::string("\x09\x2B\x1A\x00\x00\x00\x00\x00\x00\x01", 10);
  c += std::string("\x01\x03" "abc", 5);
  return std::string(1, '\0') + static_cast<char>(c.size()) + c;
}
// A single-packet frame of 10 events.
std::string QuadroEventos(int i) {
  std::string d;
  for (int k = 0; k < 10; ++k) d += Evento(i * 10 + k);
  return std::string("[\x67", 2) + Grande(1, 2) + Grande(1, 2) + Grande(static_cast<uint32_t>(d.size()), 2) +
         Grande(0, 2) + d;
}
std::string StatusCan(int i) { return std::string("[\x0A", 2) + "CAN1.0.0" + Grande(i & 0xFFFF, 2) + '\0'; }

void DecodificacaoEmProcesso(int n, int rodadas) {
  TContextoDecodificacao ctx;
  ctx.RetornaFusoServidor = [](const std::string&, int32_t, int32_t, TDateTime, int) { return -3; };
  const std::string pacote = perifericos::PacoteEventos(perifericos::LerPacoteDownload(QuadroEventos(1)).Dados);
  std::vector<double> taxas;
  size_t total = 0;
  for (int r = 0; r < rodadas; ++r) {
    auto t0 = steady_clock::now();
    for (int i = 0; i < n; ++i) total += perifericos::ProcessarEventoRFID(ctx, "R0000001", pacote)->GetCount();
    taxas.push_back(n * 10 / duration<double>(steady_clock::now() - t0).count());
  }
  std::printf("decode in-process: card events median %.0f events/s (%zu decoded)\n", Mediana(taxas), total);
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

struct Servidor {
  const char* nome;
  const char* exe;
  const char* topico;
  const char* funcao;  // the store call counted
  std::function<std::string(int)> quadro;
};

void CaminhoBroker(const Servidor& s, int n, int rodadas) {
  Broker b;
  b.dir = std::filesystem::temp_directory_path() / ("bench_leitores_amq_" + std::to_string(getpid()));
  if (b.Executar("start") != 0) {
    std::printf("private broker did not start\n");
    return;
  }
  plataforma::config::ArquivoIni cred(b.dir / "credenciais" / "norvale.ini");
  auto login = cred.LerTexto("ActiveMQ", "Login"), senha = cred.LerTexto("ActiveMQ", "Senha");
  auto pasta = b.dir / s.nome;
  std::filesystem::create_directories(pasta);
  {
    plataforma::config::ArquivoIni dat(pasta / (std::string(s.nome) + ".dat"));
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
    execl(s.exe, s.exe, "--config-dir", pasta.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // ready once it asks the store for its time-zone list; answered empty
  for (auto limite = steady_clock::now() + seconds(60); steady_clock::now() < limite;) {
    auto q = sub.Receber(milliseconds(200));
    if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == "getListaHorarioGMT") break;
  }
  for (int i = 0; i < 3; ++i) {
    loja.Enviar(std::string("/topic/norvale.") + s.topico, {{"Sender", "DBDispositivos"}, {"Funcao", "getListaHorarioGMT"}},
                Json{{"Mensagem", {{"ListaVeiculos", Json::array()}, {"ListaEmpresas", Json::array()}}}}.dump());
    std::this_thread::sleep_for(milliseconds(500));
  }
  while (sub.Receber(milliseconds(300))) {
  }
  auto corpo = [&](int i) {
    return Json{{"IDThread", 1},
                {"NumeroSerieAVL", "N" + std::to_string(1000000 + i % 1000)},
                {"Periferico", 13},
                {"Mensagem", plataforma::Cp1252ParaUtf8(s.quadro(i))},
                {"CodigoComando", 0},
                {"TunelOrigem", "00"}}
        .dump();
  };
  Vazao(pub, bruto, "/topic/norvale.BenchBruto", "Bruto", "Bruto", n / 4, corpo);  // warm-up
  std::vector<double> servidor, raw;
  for (int r = 0; r < rodadas; ++r) {
    raw.push_back(Vazao(pub, bruto, "/topic/norvale.BenchBruto", "Bruto", "Bruto", n, corpo));
    servidor.push_back(Vazao(pub, sub, std::string("/topic/norvale.") + s.topico, "Processar", s.funcao, n, corpo));
    std::printf("  run %d: raw broker %.0f msg/s, %s %.0f frames/s\n", r + 1, raw.back(), s.nome, servidor.back());
  }
  std::printf("broker path, stError, persistent, durable (%d frames per run): %s median %.0f frames/s; raw broker "
              "median %.0f msg/s; ratio %.2f (%.2f of half the raw rate)\n",
              n, s.nome, Mediana(servidor), Mediana(raw), Mediana(servidor) / Mediana(raw),
              Mediana(servidor) / (Mediana(raw) / 2));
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
  DecodificacaoEmProcesso(20000, rodadas);
  if (n <= 0) return 0;
  CaminhoBroker({"PortaRFID", PORTARFID_EXE, "RfidQuorel", "InserirEventoRFID", QuadroEventos}, n, rodadas);
  CaminhoBroker({"PortaCAN", PORTACAN_EXE, "CanQuorel", "CanVerificarCRCCG", StatusCan}, n, rodadas);
  return 0;
}
