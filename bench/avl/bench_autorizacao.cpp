// What the broker's destination rights cost on the position road: positions per second through
// tunnel -> broker -> PortaAVL -> broker -> store, each hop under its own program's user, on a
// broker with destination rights beside one without them, in the same run (the two brokers side
// by side, their runs taken in turn so that the machine's load falls on both alike).
//
// Each run publishes `mensagens` "Processar" frames as the tunnel publishes them (persistent, the
// tunnel's user) on "AvlQuorel" and counts the "InformarDadosPeriodico" messages PortaAVL (the
// device servers' user, durable subscription, every logger at stError) delivers to a durable
// subscriber of "DBDispositivos" (the store's user): the rate from the first post to the last
// arrival.
// usage: bench_autorizacao [mensagens=20000] [rodadas=5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/comum/broker_privado.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"

using namespace std::chrono;
using Json = nlohmann::ordered_json;

namespace {
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A code-98 position of unit A1000000 + i % 1000: 23.5 S 46 W with small variations.
std::string Periodico(int i) {
  auto inteiro = [](uint32_t v) {
    std::string s;
    for (int k = 3; k >= 0; --k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    return s;
  };
  std::string p("\x5B\x62\x0C\x22\x38\x01\x05\x18", 8);
  p += inteiro(27600000 + i % 1000) + inteiro(14100000 + i % 777);
  p += std::string("\x32\x03\x07", 3);
  return p;
}

// One road on its own broker: PortaAVL started and given an empty time-zone list, the tunnel's
// publisher and the store's subscriber connected.
struct TEstrada {
  explicit TEstrada(bool autorizacao) : broker(autorizacao ? "bench_aut_com" : "bench_aut_sem", autorizacao) {}
  bool Iniciar() {
    if (!broker.Iniciar()) return false;
    const auto pasta = broker.dir / "avl";
    std::filesystem::create_directories(pasta);
    {
      plataforma::config::ArquivoIni dat(pasta / "PortaAVL.dat");
      broker.GravarAcesso(dat, "portas");
      dat.GravarTexto("ActiveMQ", "AssinaturaDuravel", "T");
      dat.GravarTexto("ActiveMQ", "LogLevel", "stError");
      dat.GravarTexto("ActiveMQ", "NivelLog", "stError");
      dat.GravarTexto("Log", "Level", "stError");
      dat.Salvar();
    }
    broker.Conectar(tunel, "tunel");
    loja =
        std::make_unique<bancada::Assinante>(broker, "BenchLojaAut", "/topic/norvale.DBDispositivos", true, "gravador");
    plataforma::stomp::ClienteStomp respostas;
    broker.Conectar(respostas, "gravador");
    programa = std::make_unique<bancada::ProgramaMedido>(PORTAAVL_EXE, pasta);
    // The store's answer to PortaAVL's time-zone request, sent a few times while it subscribes.
    const std::string tabela =
        Json{{"Mensagem", {{"ListaVeiculos", Json::array()}, {"ListaEmpresas", Json::array()}}}}.dump();
    for (int i = 0; i < 6; ++i) {
      std::this_thread::sleep_for(milliseconds(1000));
      respostas.Enviar("/topic/norvale.AvlQuorel", {{"Sender", "DBDispositivos"}, {"Funcao", "getListaHorarioGMT"}},
                       tabela);
    }
    while (loja->Receber(milliseconds(300))) {
    }
    return true;
  }
  double Rodada(int n) {
    static const auto cab = bancada::CabecalhosTunel("Processar", true);
    return bancada::Vazao(tunel, *loja, "/topic/norvale.AvlQuorel", cab, "InformarDadosPeriodico", n, [](int i) {
      return Json{{"IDThread", 1},      {"NumeroSerieAVL", "A" + std::to_string(1000000 + i % 1000)},
                  {"Periferico", 0},    {"Mensagem", plataforma::Cp1252ParaUtf8(Periodico(i))},
                  {"CodigoComando", 0}, {"TunelOrigem", "00"}}
          .dump();
    });
  }
  bancada::BrokerPrivado broker;
  plataforma::stomp::ClienteStomp tunel;
  std::unique_ptr<bancada::Assinante> loja;
  std::unique_ptr<bancada::ProgramaMedido> programa;
};
}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int rodadas = argc > 2 ? std::atoi(argv[2]) : 5;
  TEstrada com(true), sem(false);
  if (!com.Iniciar() || !sem.Iniciar()) return 1;
  // warm-up of both (not counted)
  com.Rodada(n / 4);
  sem.Rodada(n / 4);
  std::vector<double> taxasCom, taxasSem, razoes;
  for (int r = 0; r < rodadas; ++r) {
    // The order alternates, so neither side always runs on a machine the other has just loaded.
    if (r % 2 == 0) {
      taxasCom.push_back(com.Rodada(n));
      taxasSem.push_back(sem.Rodada(n));
    } else {
      taxasSem.push_back(sem.Rodada(n));
      taxasCom.push_back(com.Rodada(n));
    }
    razoes.push_back(taxasCom.back() / taxasSem.back());
    std::printf("  run %d: rights on %.0f positions/s, off %.0f positions/s, ratio %.3f\n", r + 1, taxasCom.back(),
                taxasSem.back(), razoes.back());
  }
  std::printf(
      "position road through PortaAVL (%d frames per run, %d runs): rights on median %.0f positions/s, off median "
      "%.0f positions/s; ratio of the medians %.3f, median of the runs' ratios %.3f\n",
      n, rodadas, Mediana(taxasCom), Mediana(taxasSem), Mediana(taxasCom) / Mediana(taxasSem), Mediana(razoes));
}
