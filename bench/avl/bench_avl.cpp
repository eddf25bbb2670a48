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
//                  [intervalo_ms=1000] [persistencia=sim|nao|ambos] [threads=0] [lote=50]
// PORTAAVL=<path> in the environment measures that build of PortaAVL instead of this one's.
#include <asio.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <stdexcept>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/comum/broker_privado.h"
#include "contrato/DBDispositivos_Intf.h"
#include "ferramentas/simulador/simulador.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/avl/DataModulePrincipal.h"
#include "servidores/avl/GPSUtils.h"
#include "tests/suporte/ambiente.h"

using namespace std::chrono;
using Json = nlohmann::ordered_json;
using namespace DBDispositivos_Intf;
using bancada::Vazao;

namespace {
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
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

// PortaAVL's processing threads in the runs (0: its default, one per core).
int gThreadsProcessar = 0;
// The bench's own persistent frames, the raw ones and those fed to PortaAVL, go as the tunnel
// sends them: this many to a STOMP transaction (the tunnel's [ActiveMQ] LoteTransacao, 50), so the
// raw rate is the broker's rate for a grouped sender, as PortaAVL's forwards are. 0 and 1: one
// SEND each.
int gLote = 50;

// Log levels of the programs under measure: the defaults of their settings, or every logger at
// stError. Also the processing threads asked for.
void GravarNiveis(plataforma::config::ArquivoIni& dat, bool padrao) {
  if (gThreadsProcessar > 0) dat.GravarInteiro("Configuracao", "ThreadsProcessar", gThreadsProcessar);
  if (padrao) return;
  dat.GravarTexto("ActiveMQ", "LogLevel", "stError");
  dat.GravarTexto("ActiveMQ", "NivelLog", "stError");
  dat.GravarTexto("Log", "Level", "stError");
}

// The program under measure: PORTAAVL in the environment (an older build, say), else this build's.
const char* ExecutavelPortaAVL() {
  const char* e = std::getenv("PORTAAVL");
  return e && *e ? e : PORTAAVL_EXE;
}

void CaminhoBroker(int n, int rodadas, bool niveisPadrao, bool persistente) {
  bancada::BrokerPrivado b("bench_avl_amq");
  if (!b.Iniciar()) return;
  auto pasta = b.dir / "avl";
  std::filesystem::create_directories(pasta);
  {
    plataforma::config::ArquivoIni dat(pasta / "PortaAVL.dat");
    b.GravarAcesso(dat);
    dat.GravarTexto("ActiveMQ", "AssinaturaDuravel", persistente ? "T" : "F");
    GravarNiveis(dat, niveisPadrao);
    dat.Salvar();
  }
  plataforma::stomp::ClienteStomp pub, loja;
  b.Conectar(pub);
  b.Conectar(loja);
  bancada::Assinante sub(b, "BenchLoja", "/topic/norvale.DBDispositivos", persistente);
  bancada::Assinante bruto(b, "BenchBruto", "/topic/norvale.BenchBruto", persistente);
  bancada::ProgramaMedido programa(ExecutavelPortaAVL(), pasta);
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
  const auto cabBruto = bancada::CabecalhosTunel("Bruto", persistente);
  const auto cab = bancada::CabecalhosTunel("Processar", persistente);
  Vazao(pub, bruto, "/topic/norvale.BenchBruto", cabBruto, "Bruto", n / 4, corpoAVL, gLote);
  std::vector<double> avl, raw;
  for (int r = 0; r < rodadas; ++r) {
    raw.push_back(Vazao(pub, bruto, "/topic/norvale.BenchBruto", cabBruto, "Bruto", n, corpoAVL, gLote));
    avl.push_back(Vazao(pub, sub, "/topic/norvale.AvlQuorel", cab, "InformarDadosPeriodico", n, corpoAVL, gLote));
    std::printf("  run %d: raw broker %.0f msg/s, PortaAVL %.0f positions/s\n", r + 1, raw.back(), avl.back());
  }
  std::printf(
      "broker path, %s logs, %s, frames sent %s (%d frames per run): PortaAVL median %.0f positions/s; raw broker "
      "median %.0f msg/s; ratio %.2f (%.2f of half the raw rate)\n",
      niveisPadrao ? "default" : "stError", persistente ? "persistent, durable" : "not persistent",
      gLote > 1 ? ("in transactions of " + std::to_string(gLote)).c_str() : "one SEND each", n, Mediana(avl),
      Mediana(raw), Mediana(avl) / Mediana(raw), Mediana(avl) / (Mediana(raw) / 2));
  std::error_code ec;
  uintmax_t bytes = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(pasta / "Logs", ec))
    if (e.is_regular_file()) bytes += e.file_size();
  std::printf("  PortaAVL logs: %.1f MB for %d positions\n", bytes / 1e6, n * rodadas);
}

// Simulated units -> EnlaceTunel -> broker -> PortaAVL -> broker: positions/s arriving at the
// store's topic with `unidades` units each sending one position every `intervalo`.
void PontaAPonta(int unidades, milliseconds intervalo, int segundos, bool niveisPadrao, bool persistente) {
  bancada::BrokerPrivado b("bench_avl_e2e");
  if (!b.Iniciar()) return;
  const int portaTunel = bancada::PortaLivre();
  for (const char* nome : {"tunel", "avl"}) {
    std::filesystem::create_directories(b.dir / nome);
    plataforma::config::ArquivoIni dat(b.dir / nome /
                                       (std::string(nome) == "tunel" ? "EnlaceTunel.dat" : "PortaAVL.dat"));
    b.GravarAcesso(dat);
    GravarNiveis(dat, niveisPadrao);
    dat.GravarTexto("ActiveMQ", "AssinaturaDuravel", persistente ? "T" : "F");
    dat.GravarInteiro("Configuracoes", "Port", portaTunel);
    dat.Salvar();
  }
  bancada::Assinante sub(b, "BenchLojaE2E", "/topic/norvale.DBDispositivos", persistente);
  auto avl = std::make_unique<bancada::ProgramaMedido>(ExecutavelPortaAVL(), b.dir / "avl");
  auto tunel = std::make_unique<bancada::ProgramaMedido>(ENLACETUNEL_EXE, b.dir / "tunel");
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
  tunel.reset();
  avl.reset();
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
  gLote = argc > 8 ? std::atoi(argv[8]) : 50;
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
