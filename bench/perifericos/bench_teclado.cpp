// The keypad server PortaTeclado through a private ActiveMQ, beside the raw broker in the same run:
//  1. throughput: "Processar" frames of keypad texts (0x5C) posted persistent to "TecladoQuorel",
//     their store calls ("AdicionarMensagemHistorico") counted on a durable, acknowledging
//     subscription to "DBDispositivos"; the raw rate is the same frames published and received
//     with no server in between;
//  2. identification: status frames (0x0A) whose vehicle the bench, as the store, identifies at
//     once; the time from the frame's post to its "MacrosVerificarCRCCG", its p50 and p99, beside a
//     raw round trip (a message to a topic answered by an echo on another, same clients), a
//     confirmed round trip (both legs persistent, each sender waiting for its receipt) and the two
//     legs inside the server (frame -> store request, answer -> CG check).
// Every logger at stError. usage: bench_teclado [frames=5000] [runs=3] [statuses=300]
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/comum/broker_privado.h"
#include "bench/comum/medidas.h"
#include "plataforma/base/cp1252.h"
#include "tests/suporte/ambiente.h"

using namespace std::chrono;
using Json = nlohmann::ordered_json;
using bancada::Vazao;
using bench::Mediana;
using bench::Percentil;

namespace {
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
  bancada::BrokerPrivado b("bench_teclado_amq");
  if (!b.Iniciar()) return;
  plataforma::stomp::ClienteStomp pub, loja;
  b.Conectar(pub);
  b.Conectar(loja);
  bancada::Assinante sub(b, "BenchLoja", "/topic/norvale.DBDispositivos");
  bancada::Assinante bruto(b, "BenchBruto", "/topic/norvale.BenchBruto");
  auto programa =
      bancada::IniciarLeitor(b, "PortaTeclado", PORTATECLADO_EXE, "/topic/norvale.TecladoQuorel", loja, sub);
  auto corpo = [](int i) { return Corpo("N" + std::to_string(1000000 + i % 1000), Texto(i)); };
  const auto cabBruto = bancada::CabecalhosTunel("Bruto"), cab = bancada::CabecalhosTunel("Processar");
  Vazao(pub, bruto, "/topic/norvale.BenchBruto", cabBruto, "Bruto", n / 4, corpo);  // warm-up
  std::vector<double> servidor, raw;
  for (int r = 0; r < rodadas && n > 0; ++r) {
    raw.push_back(Vazao(pub, bruto, "/topic/norvale.BenchBruto", cabBruto, "Bruto", n, corpo));
    servidor.push_back(Vazao(pub, sub, "/topic/norvale.TecladoQuorel", cab, "AdicionarMensagemHistorico", n, corpo));
    std::printf("  run %d: raw broker %.0f msg/s, PortaTeclado %.0f frames/s\n", r + 1, raw.back(), servidor.back());
  }
  if (n > 0)
    std::printf(
        "keypad texts, stError, persistent, durable (%d frames per run): PortaTeclado median %.0f frames/s; "
        "raw broker median %.0f msg/s; ratio %.2f\n",
        n, Mediana(servidor), Mediana(raw), Mediana(servidor) / Mediana(raw));

  // Identification: one status frame at a time; the bench answers "IdentificarDispositivoMacro".
  std::vector<double> ident, ida, confirmada, pedido, resposta;
  for (int i = 0; i < status; ++i) {
    const std::string serie = "N" + std::to_string(2000000 + i);
    const auto t0 = steady_clock::now();
    pub.Enviar("/topic/norvale.TecladoQuorel", {{"persistent", "true"}, {"Sender", "Tunel1"}, {"Funcao", "Processar"}},
               Corpo(serie, kStatus));
    bool fim = false;
    steady_clock::time_point tResposta{};
    for (auto limite = steady_clock::now() + seconds(30); !fim && steady_clock::now() < limite;) {
      auto q = sub.Receber(milliseconds(200));
      if (!q || q->Comando != "MESSAGE") continue;
      const std::string f = q->Cabecalho("Funcao");
      if (f == "IdentificarDispositivoMacro") {
        pedido.push_back(duration<double, std::milli>(steady_clock::now() - t0).count());
        tResposta = steady_clock::now();
        auto c = Json::parse(q->Corpo);
        loja.Enviar(
            "/topic/norvale.TecladoQuorel", {{"Sender", "DBDispositivos"}, {"Funcao", f}},
            Json{{"GUID", c["GUID"]},
                 {"Veiculo", {{"NumeroSerie", c["NumeroSerie"]}, {"CodigoVeiculo", 1}, {"CodigoDispositivo", 1}}}}
                .dump());
      } else if (f == "MacrosVerificarCRCCG") {
        if (tResposta != steady_clock::time_point{})
          resposta.push_back(duration<double, std::milli>(steady_clock::now() - tResposta).count());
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
    // The same round trip as the servers make it under the nothing-lost rule: both legs persistent,
    // each sender waiting for the broker's receipt before it goes on.
    const auto t2 = steady_clock::now();
    const std::string r1 = pub.NovoRecibo();
    pub.Enviar("/topic/norvale.BenchBruto", {{"persistent", "true"}, {"Funcao", "IdaConfirmada"}}, "{}", r1);
    (void)pub.AguardarRecibo(r1, seconds(30));
    for (auto limite = steady_clock::now() + seconds(30); steady_clock::now() < limite;) {
      auto q = bruto.Receber(milliseconds(200));
      if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == "IdaConfirmada") {
        const std::string r2 = loja.NovoRecibo();
        loja.Enviar("/topic/norvale.BenchBruto", {{"persistent", "true"}, {"Funcao", "VoltaConfirmada"}}, "{}", r2);
        (void)loja.AguardarRecibo(r2, seconds(30));
      } else if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == "VoltaConfirmada") {
        break;
      }
    }
    confirmada.push_back(duration<double, std::milli>(steady_clock::now() - t2).count());
  }
  if (status > 0)
    std::printf(
        "0x0A identification (%d frames): p50 %.2f ms, p99 %.2f ms; raw round trip p50 %.2f ms, p99 %.2f ms; "
        "p99 ratio %.2f\n",
        status, Percentil(ident, 0.5), Percentil(ident, 0.99), Percentil(ida, 0.5), Percentil(ida, 0.99),
        Percentil(ident, 0.99) / Percentil(ida, 0.99));
  if (status > 0)
    std::printf(
        "  confirmed round trip (both legs persistent, receipts awaited): p50 %.2f ms, p99 %.2f ms; "
        "identification p99 over it %.2f\n",
        Percentil(confirmada, 0.5), Percentil(confirmada, 0.99), Percentil(ident, 0.99) / Percentil(confirmada, 0.99));
  if (!pedido.empty() && !resposta.empty())
    std::printf(
        "  legs: frame -> store request p50 %.2f ms, p99 %.2f ms; answer -> CG check p50 %.2f ms, p99 %.2f ms\n",
        Percentil(pedido, 0.5), Percentil(pedido, 0.99), Percentil(resposta, 0.5), Percentil(resposta, 0.99));
}
}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int rodadas = argc > 2 ? std::atoi(argv[2]) : 3;
  const int status = argc > 3 ? std::atoi(argv[3]) : 300;
  Executar(n, rodadas, status);
  return 0;
}
