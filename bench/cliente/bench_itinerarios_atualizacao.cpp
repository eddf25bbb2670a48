// The itinerary screen's periodic refresh over 2,000 itineraries (the 25 fields of
// "RastreamentoItinerarios.Itinerarios"): the fresh copy read (its packet
// loaded into a table), paired with the screen's copy by key and the changes copied (a twentieth
// of the rows changed, the rows in another order, ten new ones), beside the raw load of the same
// packet in the same run. No server: both sides load the same packet, so the ratio is the
// pairing's own cost over the reading (on the wire the fetch weighs more and the ratio less).
// Medians of the runs with each run's ratio (goal: at most 1.5x).
//
//   bench_itinerarios_atualizacao [runs=9]
#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/rastreamento/uRastreamentoItinerariosRegra.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using tabelas::DefCampo;
using tabelas::Tabela;
using tabelas::TipoCampo;
constexpr int kItinerarios = 2000;

DefCampo Campo(const char* nome, TipoCampo tipo, bool chave = false) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Chave = chave;
  return c;
}

std::vector<DefCampo> Campos() {
  return {Campo("CODIGO", TipoCampo::Inteiro, true),
          Campo("STATUS", TipoCampo::Texto),
          Campo("MATRICULA", TipoCampo::Texto),
          Campo("SETOR", TipoCampo::Texto),
          Campo("IDENTIFICADOR", TipoCampo::Texto),
          Campo("PLACA", TipoCampo::Texto),
          Campo("DATAHORA_PERIODICO", TipoCampo::DataHora),
          Campo("VELOCIDADE", TipoCampo::Inteiro),
          Campo("DATAHORA_LOGIN", TipoCampo::DataHora),
          Campo("DATAHORA_INICIO", TipoCampo::DataHora),
          Campo("DATAHORA_FIM", TipoCampo::DataHora),
          Campo("DATAHORA_LOGOUT", TipoCampo::DataHora),
          Campo("OS_TOTAL", TipoCampo::Inteiro),
          Campo("OS_RESTANTE", TipoCampo::Inteiro),
          Campo("CODIGO_VEICULO", TipoCampo::Inteiro),
          Campo("LATITUDE", TipoCampo::Inteiro),
          Campo("LONGITUDE", TipoCampo::Inteiro),
          Campo("DESCRICAO", TipoCampo::Texto),
          Campo("CODIGOTIPO", TipoCampo::Inteiro),
          Campo("LOGRADOURO", TipoCampo::Texto),
          Campo("CODIGO_DISPOSITIVO", TipoCampo::Inteiro),
          Campo("DATA_EXECUCAO", TipoCampo::DataHora),
          Campo("CODIGO_OPERACAO", TipoCampo::Inteiro),
          Campo("DESCRICAO_OPERACAO", TipoCampo::Texto),
          Campo("IDENTIFICADOR_SETOR", TipoCampo::Texto)};
}

// The server's copy: `mudadas` of every twenty rows changed, `novas` more, in a shuffled order.
tabelas::Pacote Copia(int mudadas, int novas, unsigned semente) {
  Tabela t;
  t.CriarLocal(Campos());
  std::vector<int> ordem(kItinerarios + novas);
  for (int i = 0; i < static_cast<int>(ordem.size()); ++i) ordem[i] = i + 1;
  std::shuffle(ordem.begin(), ordem.end(), std::mt19937(semente));
  for (int c : ordem) {
    const bool mudou = mudadas > 0 && c % 20 < mudadas;
    t.Acrescentar();
    t.DefinirValor("CODIGO", c);
    t.DefinirValor("STATUS", std::string(mudou ? "EXECUTADO" : "ATIVO"));
    t.DefinirValor("MATRICULA", fmt::format("{:06}", c));
    t.DefinirValor("SETOR", fmt::format("MICRO {}", c % 40));
    t.DefinirValor("IDENTIFICADOR", fmt::format("V{:04}", c));
    t.DefinirValor("PLACA", fmt::format("AAA{:04}", c));
    t.DefinirValor("DATAHORA_PERIODICO", 46000.5 + (mudou ? 0.01 : 0));
    t.DefinirValor("VELOCIDADE", mudou ? 40 : 0);
    t.DefinirValor("DATAHORA_LOGIN", 46000.3);
    t.DefinirValor("DATAHORA_INICIO", 46000.35);
    if (mudou) t.DefinirValor("DATAHORA_FIM", 46000.6);
    t.DefinirValor("OS_TOTAL", 12);
    t.DefinirValor("OS_RESTANTE", mudou ? 0 : 5);
    t.DefinirValor("CODIGO_VEICULO", c);
    t.DefinirValor("LATITUDE", -23500000 - c);
    t.DefinirValor("LONGITUDE", -46600000 - c);
    t.DefinirValor("DESCRICAO", fmt::format("VEICULO {:04}", c));
    t.DefinirValor("CODIGOTIPO", c % 5);
    t.DefinirValor("CODIGO_DISPOSITIVO", 100000 + c);
    t.DefinirValor("DATA_EXECUCAO", 46000.0);
    t.DefinirValor("CODIGO_OPERACAO", 1 + c % 3);
    t.DefinirValor("DESCRICAO_OPERACAO", fmt::format("OPERACAO {}", 1 + c % 3));
    t.DefinirValor("IDENTIFICADOR_SETOR", fmt::format("MICRO {}", c % 40));
    t.Gravar();
  }
  return t.ParaPacote();
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const auto inicial = Copia(0, 0, 1);
  const auto fresca = Copia(1, 10, 2);
  std::vector<double> msAtualizar, msBruto, razao;
  for (int r = 0; r < rodadas; ++r) {
    Tabela tela;
    tela.CarregarPacote(inicial);
    const long long a = bench::AgoraNs();
    Tabela bruta;
    bruta.CarregarPacote(fresca);
    const long long b = bench::AgoraNs();
    Tabela servidor;
    servidor.CarregarPacote(fresca);
    const auto res = cliente::rastreamento::AtualizarPorChave(tela, servidor, "CODIGO");
    const long long c = bench::AgoraNs();
    if (res.Novas != 10 || tela.QuantidadeRegistros() != kItinerarios + 10) {
      std::fprintf(stderr, "refresh gave %d new rows, %d rows\n", res.Novas, tela.QuantidadeRegistros());
      return 1;
    }
    msBruto.push_back((b - a) / 1e6);
    msAtualizar.push_back((c - b) / 1e6);
    razao.push_back(msAtualizar.back() / msBruto.back());
  }
  std::printf(
      "itinerary refresh over %d itineraries (%d changed, 10 new): %.2f ms; raw load of the same packet %.2f ms; "
      "ratio %.2fx (medians of %d runs; goal <= 1.5x)\n",
      kItinerarios, kItinerarios / 20, bench::Mediana(msAtualizar), bench::Mediana(msBruto), bench::Mediana(razao),
      rodadas);
  return 0;
}
