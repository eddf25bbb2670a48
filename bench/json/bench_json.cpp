// JSON encode and decode of a 500-position history packet through the contract translation,
// beside nlohmann's own dump and parse of the same document.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "componentes/Utils/uTradutorMQ.h"
#include "contrato/Historico_Bench.h"

using namespace Historico_Bench;
using plataforma::json::Json;
using Relogio = std::chrono::steady_clock;

namespace {

void Preencher(TPacoteHistoricoBench& p, int n) {
  p.Serial = "NRV-000123456";
  p.CodigoCliente = 4711;
  p.DataHoraEnvio = 45292.512345;
  auto& lista = p.GetPosicoes();
  for (int i = 0; i < n; ++i) {
    auto& e = lista.Add();
    e.CodigoDispositivo = 100000 + i;
    e.Latitude = -23550520 + i * 37;
    e.Longitude = -46633308 - i * 41;
    e.Velocidade = (i * 7) % 120;
    e.Direcao = (i * 13) % 360;
    e.Hodometro = 123456789LL + i * 15;
    e.Temperatura = 21.5 + (i % 10) * 0.1;
    e.Tensao = 12.8 - (i % 5) * 0.05;
    e.DataHora = 45292.5 + i / 86400.0;
    e.DataHoraGMT = e.DataHora + 3.0 / 24;
    e.Endereco = "Av. Paulista, " + std::to_string(1000 + i) + " - São Paulo/SP";
    e.Ignicao = i % 3 != 0;
  }
}

std::string Codificar(const TPacoteHistoricoBench& p, std::string& s) {
  s.clear();
  plataforma::json::Escritor e(s);
  e.AbrirObjeto();
  ObjetoToJSon("Mensagem", p, e, false);
  e.FecharObjeto();
  return {};
}

struct Resultado {
  double msgs, mb;
};

// Median over runs of messages per second; each run lasts about 0.3 s.
Resultado Medir(const std::function<void()>& f, size_t bytes, int rodadas) {
  std::vector<double> taxas;
  for (int r = 0; r < rodadas; ++r) {
    int n = 0;
    auto t0 = Relogio::now();
    double seg = 0;
    do {
      for (int k = 0; k < 10; ++k) f();
      n += 10;
      seg = std::chrono::duration<double>(Relogio::now() - t0).count();
    } while (seg < 0.3);
    taxas.push_back(n / seg);
  }
  std::sort(taxas.begin(), taxas.end());
  double m = taxas[taxas.size() / 2];
  return {m, m * static_cast<double>(bytes) / 1e6};
}

void Linha(const char* nome, Resultado r) { std::printf("  %-28s %10.0f msg/s %9.1f MB/s\n", nome, r.msgs, r.mb); }

}  // namespace

int main(int argc, char** argv) {
  int rodadas = argc > 1 ? std::atoi(argv[1]) : 7;
  Registrar();
  TPacoteHistoricoBench pacote;
  Preencher(pacote, 500);

  std::string corpo;
  Codificar(pacote, corpo);
  Json doc = plataforma::json::Analisar(corpo);
  std::printf("body: %zu bytes, 500 positions x 12 fields, %d runs (median)\n", corpo.size(), rodadas);

  std::string s;
  s.reserve(corpo.size());
  volatile size_t guarda = 0;
  Resultado encContrato = Medir(
      [&] {
        Codificar(pacote, s);
        guarda = guarda + s.size();
      },
      corpo.size(), rodadas);
  Resultado encNlohmann = Medir(
      [&] {
        std::string d = doc.dump();
        guarda = guarda + d.size();
      },
      corpo.size(), rodadas);
  Resultado decContrato = Medir(
      [&] {
        Json j = plataforma::json::Analisar(corpo);
        auto p = JsonToObjetoRO<TPacoteHistoricoBench>(plataforma::json::Membro(j, "Mensagem"));
        guarda = guarda + static_cast<size_t>(p->GetPosicoes().GetCount());
      },
      corpo.size(), rodadas);
  Resultado decNlohmann = Medir(
      [&] {
        Json j = Json::parse(corpo);
        guarda = guarda + j.size();
      },
      corpo.size(), rodadas);

  std::printf("encode\n");
  Linha("contract (ObjetoToJSon)", encContrato);
  Linha("nlohmann dump", encNlohmann);
  std::printf("  cost ratio contract/nlohmann: %.2f\n", encNlohmann.msgs / encContrato.msgs);
  std::printf("decode\n");
  Linha("contract (parse+JsonToObjetoRO)", decContrato);
  Linha("nlohmann parse", decNlohmann);
  std::printf("  cost ratio contract/nlohmann: %.2f\n", decNlohmann.msgs / decContrato.msgs);
  return 0;
}
