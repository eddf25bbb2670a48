// Decoded positions per second of one AVL server.
//  1. decode path in-process: code-98 and code-9 payloads through the dispatcher (decoders,
//     time-zone lookup on a 100-area table, JSON bodies queued for the store);
//  2. broker path: PortaAVL on a private ActiveMQ fed with "Processar" frames, counting the
//     "InformarDadosPeriodico" messages it publishes, beside the raw broker rate (the same
//     frames published and received with no server in between) measured in the same run.
//  3. end to end: simulated units -> EnlaceTunel -> broker -> PortaAVL -> broker.
// Each with the programs' default log levels and/or every logger at stError, with the position
// road's persistence (durable subscriptions, persistent messages) or without it.
// usage: bench_avl [mensagens=20000] [rodadas=3] [unidades=10000] [niveis=ambos|padrao|stError]
//                  [intervalo_ms=1000] [persistencia=sim|nao|ambos] [threads=0]
// PORTAAVL=<path> in the environment measures that build of PortaAVL instead of this one's.
#include <asio.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "contrato/DBDispositivos_Intf.h"
#include "ferramentas/simulador/simulador.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/avl/DataModulePrincipal.h"
#include "servidores/avl/GPSUtils.h"

using namespace std::chrono;
using Json = nlohmann::ordered_json;
using namespace DBDispositivos_Intf;

namespace {
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int PortaLivre() {
  asio::io_context io;
  asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return a.local_endpoint().port();
}

// 100 companies' areas (squares over Brazil), 1000 vehicles spread over them.
Json TabelaFusos() {
  Json veiculos = Json::array(), empresas = Json::array();
  for (int e = 0; e < 100; ++e) {
    int lat0 = -30000000 + (e / 10) * 2000000, lon0 = -60000000 + (e % 10) * 2000000;
    Json pontos = Json::array();
    for (auto [la, lo] :
         {std::pair{lat0, lon0}, {lat0 + 2000000, lon0}, {lat0 + 2000000, lon0 + 2000000}, {lat0, lon0 + 2000000}})
      pontos.push_back({{"Latitude", la}, {"Longitude", lo}});
    empresas.push_back(
        {{"Codigo", e},
         {"FusoDefault", -3},
         {"Fusos",
          Json::array({{{"DataHoraInicio", 0}, {"DataHoraFim", 0}, {"Fuso", -2 - e % 3}, {"ListaPontos", pontos}}})}});
  }
  for (int v = 0; v < 1000; ++v)
    veiculos.push_back({{"NumeroSerie", "A" + std::to_string(1000000 + v)}, {"CodigoEmpresa", v % 100}});
  return Json{{"ListaVeiculos", veiculos}, {"ListaEmpresas", empresas}};
}

std::string Periodico(int i) {
  // 23.5 S 46 W with small variations, 12:34:56 01/05/2024
  std::string p = HexParaBytes("5B620C22380105");
  p += static_cast<char>(24);
  p += IntParaBytes(27600000 + i % 1000, 4) + IntParaBytes(14100000 + i % 777, 4);
  p += HexParaBytes("320307");
  return p;
}

void DecodificacaoEmProcesso(int n, int rodadas) {
  auto pasta = std::filesystem::temp_directory_path() / "bench_avl";
  std::filesystem::create_directories(pasta);
  plataforma::config::DefinirPastaPrograma(pasta);
  TOpcoesDM o;
  o.ArquivoDat = pasta / "PortaAVL.dat";
  TDMPrincipal dm(o);
  dm.DataModuleCreate();
  dm.Logger->SetLogLevel(stError);
  dm.LogProcessar->SetLogLevel(stError);
  const Json tabela = TabelaFusos();
  auto gmt = JsonToObjetoRO<TGMT>(&tabela);
  dm.InstalarTabelaFusos(*gmt);
  dm.Canal().Fila()->DefinirEscritor(1);
  TProcessar proc(dm);
  std::vector<TItemProcessar> itens;
  for (int i = 0; i < n; ++i) {
    TItemProcessar it;
    it.Sender = "Tunel1";
    it.NumeroSerie = "A" + std::to_string(1000000 + i % 1000);
    it.Mensagem = Periodico(i);
    itens.push_back(std::move(it));
  }
  std::vector<double> taxas, taxasTR;
  for (int r = 0; r < rodadas; ++r) {
    auto t0 = steady_clock::now();
    for (auto& it : itens) {
      proc.ProcessarItem(it);
      auto& f = *dm.Canal().Fila();
      if (f.TemNaoEnviados()) f.Confirmar(f.ProximoLote(1000, 1u << 30).size());
    }
    taxas.push_back(n / duration<double>(steady_clock::now() - t0).count());
    // code 9: 10 real-time records per message
    TItemProcessar tr;
    tr.NumeroSerie = "A1000001";
    tr.Mensagem = "[\x09";
    for (int k = 0; k < 10; ++k)
      tr.Mensagem +=
          HexParaBytes("0A0B0C") + IntParaBytes(27600000 + k, 4) + IntParaBytes(14100000, 4) + HexParaBytes("281009");
    t0 = steady_clock::now();
    for (int i = 0; i < n / 10; ++i) {
      proc.ProcessarItem(tr);
      auto& f = *dm.Canal().Fila();
      f.Confirmar(f.ProximoLote(1000, 1u << 30).size());
    }
    taxasTR.push_back(n / duration<double>(steady_clock::now() - t0).count());
  }
  std::printf(
      "decode path in-process (100-area table): code 98 median %.0f positions/s; code 9 median %.0f "
      "positions/s\n",
      Mediana(taxas), Mediana(taxasTR));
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

// PortaAVL's processing threads in the runs (0: its default, one per core).
int gThreadsProcessar = 0;

// Log levels of the programs under measure: the defaults of their settings, or every logger at
// stError. Also the processing threads asked for.
void GravarNiveis(plataforma::config::ArquivoIni& dat, bool padrao) {
  if (gThreadsProcessar > 0) dat.GravarInteiro("Configuracao", "ThreadsProcessar", gThreadsProcessar);
  if (padrao) return;
  dat.GravarTexto("ActiveMQ", "LogLevel", "stError");
  dat.GravarTexto("ActiveMQ", "NivelLog", "stError");
  dat.GravarTexto("Log", "Level", "stError");
}

// A subscriber as the store subscribes: durable, acknowledging each message, written in batches;
// or, for the road without persistence, a plain subscription.
struct Assinante {
  plataforma::stomp::ClienteStomp c;
  bool duravel;
  std::vector<std::string> aConfirmar;
  Assinante(int porta, const std::string& login, const std::string& senha, const std::string& nome,
            const std::string& destino, bool duravel_)
      : duravel(duravel_) {
    if (duravel) {
      c.Conectar("127.0.0.1", porta, login, senha, seconds(10), nome);
      c.InscreverDuravel(destino, nome, 65536, seconds(5));
    } else {
      c.Conectar("127.0.0.1", porta, login, senha);
      c.Inscrever(destino, seconds(5));
    }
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
    if (!duravel || aConfirmar.empty()) return;
    c.Confirmar(aConfirmar);
    aConfirmar.clear();
  }
};

// Publishes n frames (persistent, as the position road sends them, unless told otherwise) to
// `destino` while counting the frames of `funcao` on `escuta`.
double Vazao(plataforma::stomp::ClienteStomp& pub, Assinante& sub, const std::string& destino,
             const std::string& funcao, int n, const std::function<std::string(int)>& corpo, bool persistente) {
  plataforma::stomp::Cabecalhos cab;
  if (persistente) cab.emplace_back("persistent", "true");
  cab.emplace_back("Sender", "Tunel1");
  cab.emplace_back("Funcao", funcao == "InformarDadosPeriodico" ? "Processar" : funcao);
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

// The program under measure: PORTAAVL in the environment (an older build, say), else this build's.
const char* ExecutavelPortaAVL() {
  const char* e = std::getenv("PORTAAVL");
  return e && *e ? e : PORTAAVL_EXE;
}

void CaminhoBroker(int n, int rodadas, bool niveisPadrao, bool persistente) {
  Broker b;
  b.dir = std::filesystem::temp_directory_path() / ("bench_avl_amq_" + std::to_string(getpid()));
  if (b.Executar("start") != 0) {
    std::printf("private broker did not start\n");
    return;
  }
  plataforma::config::ArquivoIni cred(b.dir / "credenciais" / "norvale.ini");
  auto login = cred.LerTexto("ActiveMQ", "Login"), senha = cred.LerTexto("ActiveMQ", "Senha");
  auto pasta = b.dir / "avl";
  std::filesystem::create_directories(pasta);
  {
    plataforma::config::ArquivoIni dat(pasta / "PortaAVL.dat");
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("ActiveMQ", "Porta", b.porta);
    dat.GravarTexto("ActiveMQ", "Login", login);
    dat.GravarTexto("ActiveMQ", "Senha", senha);
    dat.GravarTexto("ActiveMQ", "AssinaturaDuravel", persistente ? "T" : "F");
    GravarNiveis(dat, niveisPadrao);
    dat.Salvar();
  }
  plataforma::stomp::ClienteStomp pub, loja;
  pub.Conectar("127.0.0.1", b.porta, login, senha);
  loja.Conectar("127.0.0.1", b.porta, login, senha);
  Assinante sub(b.porta, login, senha, "BenchLoja", "/topic/norvale.DBDispositivos", persistente);
  Assinante bruto(b.porta, login, senha, "BenchBruto", "/topic/norvale.BenchBruto", persistente);
  pid_t pid = fork();
  if (pid == 0) {
    execl(ExecutavelPortaAVL(), ExecutavelPortaAVL(), "--config-dir", pasta.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // the store's answer: the 100-area table (sent a few times while PortaAVL registers)
  const std::string tabela = Json{{"Mensagem", TabelaFusos()}}.dump();
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(milliseconds(1000));
    loja.Enviar("/topic/norvale.AvlQuorel", {{"Sender", "DBDispositivos"}, {"Funcao", "getListaHorarioGMT"}}, tabela);
  }
  while (sub.Receber(milliseconds(300))) {
  }
  auto corpoAVL = [](int i) {
    return Json{{"IDThread", 1},      {"NumeroSerieAVL", "A" + std::to_string(1000000 + i % 1000)},
                {"Periferico", 0},    {"Mensagem", plataforma::Cp1252ParaUtf8(Periodico(i))},
                {"CodigoComando", 0}, {"TunelOrigem", "00"}}
        .dump();
  };
  // warm-up of the broker (not counted)
  Vazao(pub, bruto, "/topic/norvale.BenchBruto", "Bruto", n / 4, corpoAVL, persistente);
  std::vector<double> avl, raw;
  for (int r = 0; r < rodadas; ++r) {
    raw.push_back(Vazao(pub, bruto, "/topic/norvale.BenchBruto", "Bruto", n, corpoAVL, persistente));
    avl.push_back(Vazao(pub, sub, "/topic/norvale.AvlQuorel", "InformarDadosPeriodico", n, corpoAVL, persistente));
    std::printf("  run %d: raw broker %.0f msg/s, PortaAVL %.0f positions/s\n", r + 1, raw.back(), avl.back());
  }
  std::printf(
      "broker path, %s logs, %s (%d frames per run): PortaAVL median %.0f positions/s; raw broker "
      "median %.0f msg/s; ratio %.2f (%.2f of half the raw rate)\n",
      niveisPadrao ? "default" : "stError", persistente ? "persistent, durable" : "not persistent", n, Mediana(avl),
      Mediana(raw), Mediana(avl) / Mediana(raw), Mediana(avl) / (Mediana(raw) / 2));
  std::error_code ec;
  uintmax_t bytes = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(pasta / "Logs", ec))
    if (e.is_regular_file()) bytes += e.file_size();
  std::printf("  PortaAVL logs: %.1f MB for %d positions\n", bytes / 1e6, n * rodadas);
  kill(pid, SIGTERM);
  int st;
  waitpid(pid, &st, 0);
  b.Executar("stop");
  std::filesystem::remove_all(b.dir);
}

// Simulated units -> EnlaceTunel -> broker -> PortaAVL -> broker: positions/s arriving at the
// store's topic with `unidades` units each sending one position every `intervalo`.
void PontaAPonta(int unidades, milliseconds intervalo, int segundos, bool niveisPadrao, bool persistente) {
  Broker b;
  b.dir = std::filesystem::temp_directory_path() / ("bench_avl_e2e_" + std::to_string(getpid()));
  if (b.Executar("start") != 0) {
    std::printf("private broker did not start\n");
    return;
  }
  plataforma::config::ArquivoIni cred(b.dir / "credenciais" / "norvale.ini");
  auto login = cred.LerTexto("ActiveMQ", "Login"), senha = cred.LerTexto("ActiveMQ", "Senha");
  const int portaTunel = PortaLivre();
  for (const char* nome : {"tunel", "avl"}) {
    std::filesystem::create_directories(b.dir / nome);
    plataforma::config::ArquivoIni dat(b.dir / nome /
                                       (std::string(nome) == "tunel" ? "EnlaceTunel.dat" : "PortaAVL.dat"));
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("ActiveMQ", "Porta", b.porta);
    dat.GravarTexto("ActiveMQ", "Login", login);
    dat.GravarTexto("ActiveMQ", "Senha", senha);
    GravarNiveis(dat, niveisPadrao);
    dat.GravarTexto("ActiveMQ", "AssinaturaDuravel", persistente ? "T" : "F");
    dat.GravarInteiro("Configuracoes", "Port", portaTunel);
    dat.Salvar();
  }
  Assinante sub(b.porta, login, senha, "BenchLojaE2E", "/topic/norvale.DBDispositivos", persistente);
  auto executar = [](const char* exe, const std::filesystem::path& pasta) {
    pid_t pid = fork();
    if (pid == 0) {
      execl(exe, exe, "--config-dir", pasta.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  };
  pid_t avl = executar(ExecutavelPortaAVL(), b.dir / "avl");
  pid_t tunel = executar(ENLACETUNEL_EXE, b.dir / "tunel");
  std::this_thread::sleep_for(seconds(3));
  simulador::TOpcoes o;
  o.Porta = static_cast<uint16_t>(portaTunel);
  o.Quantidade = unidades;
  o.Intervalo = intervalo;
  o.Threads = 4;
  simulador::TSimulador sim(o);
  sim.Iniciar();
  auto contar = [&](seconds janela) {
    long n = 0;
    auto fim = steady_clock::now() + janela;
    while (steady_clock::now() < fim) {
      auto q = sub.Receber(milliseconds(100));
      if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == "InformarDadosPeriodico") ++n;
    }
    return n;
  };
  contar(seconds(15));  // logins and warm-up
  const uint64_t env0 = sim.Contadores().Posicoes.load();
  auto t0 = steady_clock::now();
  long n = contar(seconds(segundos));
  const double dt = duration<double>(steady_clock::now() - t0).count();
  const uint64_t enviadas = sim.Contadores().Posicoes.load() - env0;
  std::printf(
      "end to end, %s logs, %s, %d units every %lld ms (%lld connected): units sent %.0f positions/s, "
      "PortaAVL delivered %.0f positions/s\n",
      niveisPadrao ? "default" : "stError", persistente ? "durable" : "not durable", unidades,
      static_cast<long long>(intervalo.count()), static_cast<long long>(sim.Contadores().Conectadas.load()),
      enviadas / dt, n / dt);
  sim.Parar();
  for (pid_t p : {tunel, avl}) {
    kill(p, SIGTERM);
    int st;
    waitpid(p, &st, 0);
  }
  b.Executar("stop");
  std::filesystem::remove_all(b.dir);
}
}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int rodadas = argc > 2 ? std::atoi(argv[2]) : 3;
  const int unidades = argc > 3 ? std::atoi(argv[3]) : 10000;
  const std::string niveis = argc > 4 ? argv[4] : "ambos";
  const int intervalo = argc > 5 ? std::atoi(argv[5]) : 1000;
  const std::string persistencia = argc > 6 ? argv[6] : "sim";
  gThreadsProcessar = argc > 7 ? std::atoi(argv[7]) : 0;
  DBDispositivos_Intf::Registrar();
  DecodificacaoEmProcesso(n > 0 ? n : 20000, rodadas);
  std::vector<bool> modos, persistencias;
  if (niveis != "stError") modos.push_back(true);
  if (niveis != "padrao") modos.push_back(false);
  if (persistencia != "nao") persistencias.push_back(true);
  if (persistencia != "sim") persistencias.push_back(false);
  for (bool persistente : persistencias)
    for (bool padrao : modos) {
      if (n > 0) CaminhoBroker(n, rodadas, padrao, persistente);
      if (unidades > 0) PontaAPonta(unidades, milliseconds(intervalo), 20, padrao, persistente);
    }
}
