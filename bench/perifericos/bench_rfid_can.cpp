// Frames per second of the RFID and CAN reader servers.
//  1. decode in-process: a 10-event card-event packet through the RFID card-event decoder;
//  2. broker path: PortaRFID (single-packet frames of 10 card events, counted as "InserirEventoRFID")
//     and PortaCAN (status frames, counted as "CanVerificarCRCCG") on a private ActiveMQ, each fed
//     with "Processar" frames, beside the raw broker rate (the same frames published and received
//     with no server in between) measured in the same run. Persistent messages and durable
//     subscriptions, as the device road is built; every logger at stError.
// usage: bench_rfid_can [frames=5000] [runs=3]
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/comum/broker_privado.h"
#include "bench/comum/medidas.h"
#include "plataforma/base/cp1252.h"
#include "servidores/perifericos/uCodecPerifericos.h"
#include "tests/suporte/ambiente.h"

using namespace std::chrono;
using Json = nlohmann::ordered_json;
using bancada::Grande;
using bancada::Vazao;
using bench::Mediana;

namespace {
// One card event (103 layout) with a badge and one dynamic value.
std::string Evento(int i) {
  std::string c = Grande(i & 0xFFFF, 2) + Grande(i & 0xFFFF, 2);
  c += std::string("\x0E\x1E\x00\x0A\x05\x13", 6);
  c += Grande(17280000, 4) + Grande(14100000, 4);
  c.push_back(static_cast<char>(11 + i % 5));
  c += std::string("\x09\x2B\x1A\x00\x00\x00\x00\x00\x00\x01", 10);
  c += std::string(
      "\x01\x03"
      "abc",
      5);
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

struct Servidor {
  const char* nome;
  const char* exe;
  const char* topico;
  const char* funcao;  // the store call counted
  std::function<std::string(int)> quadro;
};

void CaminhoBroker(const Servidor& s, int n, int rodadas) {
  bancada::BrokerPrivado b("bench_leitores_amq");
  if (!b.Iniciar()) return;
  plataforma::stomp::ClienteStomp pub;
  b.Conectar(pub);
  bancada::Assinante sub(b, "BenchLoja", "/topic/norvale.DBDispositivos");
  bancada::Assinante bruto(b, "BenchBruto", "/topic/norvale.BenchBruto");
  const std::string topico = std::string("/topic/norvale.") + s.topico;
  auto programa = bancada::IniciarLeitor(b, s.nome, s.exe, topico, pub, sub);
  auto corpo = [&](int i) {
    return Json{{"IDThread", 1},      {"NumeroSerieAVL", "N" + std::to_string(1000000 + i % 1000)},
                {"Periferico", 13},   {"Mensagem", plataforma::Cp1252ParaUtf8(s.quadro(i))},
                {"CodigoComando", 0}, {"TunelOrigem", "00"}}
        .dump();
  };
  const auto cabBruto = bancada::CabecalhosTunel("Bruto"), cab = bancada::CabecalhosTunel("Processar");
  Vazao(pub, bruto, "/topic/norvale.BenchBruto", cabBruto, "Bruto", n / 4, corpo);  // warm-up
  std::vector<double> servidor, raw;
  for (int r = 0; r < rodadas; ++r) {
    raw.push_back(Vazao(pub, bruto, "/topic/norvale.BenchBruto", cabBruto, "Bruto", n, corpo));
    servidor.push_back(Vazao(pub, sub, topico, cab, s.funcao, n, corpo));
    std::printf("  run %d: raw broker %.0f msg/s, %s %.0f frames/s\n", r + 1, raw.back(), s.nome, servidor.back());
  }
  std::printf(
      "broker path, stError, persistent, durable (%d frames per run): %s median %.0f frames/s; raw broker "
      "median %.0f msg/s; ratio %.2f (%.2f of half the raw rate)\n",
      n, s.nome, Mediana(servidor), Mediana(raw), Mediana(servidor) / Mediana(raw),
      Mediana(servidor) / (Mediana(raw) / 2));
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
