// The itineraries report's stop copies: 50 weekly itineraries x 200 stops over 8 weeks (80,000
// copies) expanded into the local stop-copy table as the print does (each copy's fields by name,
// arrival and departure moved to the date), beside the table engine appending the same 80,000
// rows with their values already at hand, in the same run, the two sides alternating first. No
// server: the stop tables are local, filled as the stop table of an itinerary arrives.
//
//   bench_itinerarios_expansao [runs=5]
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/relatorios/operacionais/uItinerarios.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

using Relogio = std::chrono::steady_clock;
using tabelas::TipoCampo;

namespace {

// Builds one local stop table per itinerary with Preencher, takes the dates and the copy table's
// fields from the report's own functions, and works out each copy's values in linhas before a
// clock runs. Each run then fills two fresh copy tables, one through PopularParadas and one from
// linhas, and compares the times. Both sides must see the same fields, dates and row order, or the
// ratio stops measuring the expansion alone. Both row counts are checked against the size of
// linhas.
constexpr int kItinerarios = 50, kParadas = 200, kSemanas = 8;

// The stop table's fields as the itinerary's stops arrive (the check column and the computed
// ones included).
std::vector<tabelas::DefCampo> CamposParadas() {
  // CODIGO is the key, so Preencher has to give each stop its own number. CHEGADA is marked as
  // calculated and Preencher does not set it; the two JANELA fields are ordinary ones that stay
  // unset too.
  std::vector<tabelas::DefCampo> c = {{.Nome = "CODIGO", .Tipo = TipoCampo::Inteiro, .Chave = true},
                                      {.Nome = "POSICAO", .Tipo = TipoCampo::Inteiro},
                                      {.Nome = "POSICAO_ROTA", .Tipo = TipoCampo::Inteiro},
                                      {.Nome = "CODIGOVEICULOITINERARIO", .Tipo = TipoCampo::Inteiro},
                                      {.Nome = "DESCRICAO", .Tipo = TipoCampo::Texto, .Tamanho = 250},
                                      {.Nome = "CHAVEESTRANGEIRA", .Tipo = TipoCampo::Texto, .Tamanho = 64},
                                      {.Nome = "ENDERECO", .Tipo = TipoCampo::Texto, .Tamanho = 64},
                                      {.Nome = "CIDADE_ESTADO", .Tipo = TipoCampo::Texto, .Tamanho = 64},
                                      {.Nome = "DISTANCIA_ACUMULADA", .Tipo = TipoCampo::Decimal},
                                      {.Nome = "TEMPO_ACUMULADO", .Tipo = TipoCampo::Decimal},
                                      {.Nome = "SELECIONADO", .Tipo = TipoCampo::Texto, .Tamanho = 1},
                                      {.Nome = "JANELA_INICIO", .Tipo = TipoCampo::DataHora},
                                      {.Nome = "JANELA_TERMINO", .Tipo = TipoCampo::DataHora},
                                      {.Nome = "DATAHORA_CHEGADA", .Tipo = TipoCampo::DataHora},
                                      {.Nome = "DATAHORA_SAIDA", .Tipo = TipoCampo::DataHora},
                                      {.Nome = "PERMANENCIA", .Tipo = TipoCampo::Decimal},
                                      {.Nome = "LATITUDE", .Tipo = TipoCampo::Inteiro},
                                      {.Nome = "LONGITUDE", .Tipo = TipoCampo::Inteiro},
                                      {.Nome = "TIPO_PONTO", .Tipo = TipoCampo::Texto, .Tamanho = 2},
                                      {.Nome = "CODIGOCLIENTE", .Tipo = TipoCampo::Inteiro},
                                      {.Nome = "CODIGOREFERENCIA", .Tipo = TipoCampo::Inteiro},
                                      {.Nome = "CHEGADA", .Tipo = TipoCampo::Texto, .Tamanho = 20, .Calculado = true}};
  return c;
}

// Creates the structure first, then appends the stops in POSICAO order. The itinerary number is
// part of the key: stop 199 of itinerary 50 gets 50 * 1000 + 199 = 50199, and codes stay distinct
// while kParadas is at most 1000.
void Preencher(tabelas::Tabela& t, int itinerario) {
  t.CriarLocal(CamposParadas());
  t.DefinirRegistrarAlteracoes(false);
  // Times count in days, so minutes are added as fractions of 1440. Stop 199 arrives 995 minutes
  // after 06:00, at 22:35, and leaves at 22:38, which keeps a whole itinerary within one day.
  const TDateTime base = plataforma::CodificarDataHora(2011, 2, 6, 6);
  for (int p = 0; p < kParadas; ++p) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", itinerario * 1000 + p);
    t.DefinirValor("POSICAO", p);
    t.DefinirValor("POSICAO_ROTA", p);
    t.DefinirValor("CODIGOVEICULOITINERARIO", itinerario);
    t.DefinirValor("DESCRICAO", fmt::format("CLIENTE {} DO ITINERARIO {}", p, itinerario));
    t.DefinirValor("CHAVEESTRANGEIRA", fmt::format("C{:06}", p));
    t.DefinirValor("ENDERECO", "RUA DAS FLORES, 100");
    t.DefinirValor("CIDADE_ESTADO", "SAO PAULO/SP");
    t.DefinirValor("DISTANCIA_ACUMULADA", p * 1.25);
    t.DefinirValor("TEMPO_ACUMULADO", p * 5.0 / 1440);
    t.DefinirValor("SELECIONADO", std::string("F"));
    t.DefinirValor("DATAHORA_CHEGADA", base + p * 5.0 / 1440);
    t.DefinirValor("DATAHORA_SAIDA", base + (p * 5.0 + 3) / 1440);
    t.DefinirValor("PERMANENCIA", 3.0 / 1440);
    t.DefinirValor("LATITUDE", -23500000 + p);
    t.DefinirValor("LONGITUDE", -46600000 - p);
    t.DefinirValor("TIPO_PONTO", std::string("C"));
    t.DefinirValor("CODIGOCLIENTE", p + 1);
    t.DefinirValor("CODIGOREFERENCIA", 0);
    t.Gravar();
  }
}

}  // namespace

int main(int argc, char** argv) {
  namespace it = cliente::itinerarios;
  // An argument that is not a number gives 0 from atoi and is raised to one run, so the medians
  // have at least one value.
  const int execucoes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<tabelas::Tabela> paradas(kItinerarios);
  for (int i = 0; i < kItinerarios; ++i) Preencher(paradas[i], i + 1);
  // Eight Sundays from 06/02/2011.
  const auto datas =
      it::DatasSemanais(plataforma::CodificarData(2011, 2, 6), plataforma::CodificarData(2011, 3, 27) + 23.0 / 24, 0);
  // The loops below index datas by week up to kSemanas, so fewer dates would be read past the end
  // and more would be left out. The dates expected are 6, 13, 20 and 27 February and the same days
  // of March.
  if (static_cast<int>(datas.size()) != kSemanas) {
    fmt::print(stderr, "bench_itinerarios_expansao: {} dates of {}\n", datas.size(), kSemanas);
    return 1;
  }
  // One stop table is enough to derive the fields, since Preencher gives all of them the same
  // structure.
  const auto campos = it::CamposCopiasParadas(paradas[0].Campos());
  // The direct side's rows: every copy's values in the copy table's field order, computed before
  // the clock starts.
  std::vector<std::vector<tabelas::Valor>> linhas;
  // The nesting (itinerary, week, stop) matches the timed expansion, so both sides append in the
  // same order. The third week of the second itinerary starts at index 1600 + 400 = 2000.
  for (int i = 0; i < kItinerarios; ++i)
    for (int k = 0; k < kSemanas; ++k)
      for (paradas[i].Primeiro(); !paradas[i].Eof(); paradas[i].Proximo()) {
        std::vector<tabelas::Valor> l;
        for (const auto& c : campos) {
          // Ordem is not a field of the stop table; it takes the same week number, from 1, that
          // PopularParadas is given.
          if (c.Nome == "Ordem") {
            l.emplace_back(k + 1);
          } else if (c.Nome == "DATAHORA_CHEGADA" || c.Nome == "DATAHORA_SAIDA") {
            // The move to the date is done here, ahead of time, so the direct side's clock does
            // not include it.
            l.emplace_back(it::NaData(paradas[i].ValorCampo(c.Nome).ComoDecimal(), datas[k]));
          } else {
            l.push_back(paradas[i].ValorCampo(c.Nome));
          }
        }
        linhas.push_back(std::move(l));
      }
  const int total = static_cast<int>(linhas.size());
  std::vector<double> taxaCopia, taxaDireta, razoes;
  for (int r = 0; r < execucoes; ++r) {
    double msCopia = 0, msDireta = 0;
    for (int lado = 0; lado < 2; ++lado) {
      // A new table for each side keeps one side's rows out of the other's count, and its creation
      // stays outside the clock.
      tabelas::Tabela copias;
      copias.CriarLocal(campos);
      copias.DefinirRegistrarAlteracoes(false);
      const auto a = Relogio::now();
      // Even runs time the expansion first and odd runs the direct appends, so neither side always
      // gains from running second.
      if ((lado == 0) == (r % 2 == 0)) {
        for (int i = 0; i < kItinerarios; ++i)
          for (int k = 0; k < kSemanas; ++k) it::PopularParadas(paradas[i], copias, k + 1, datas[k]);
        msCopia = std::chrono::duration<double, std::milli>(Relogio::now() - a).count();
      } else {
        for (const auto& l : linhas) {
          copias.Acrescentar();
          // Values are set by field name here too, so the name look-up is part of the direct
          // side's cost.
          for (size_t c = 0; c < campos.size(); ++c) copias.DefinirValor(campos[c].Nome, l[c]);
          copias.Gravar();
        }
        msDireta = std::chrono::duration<double, std::milli>(Relogio::now() - a).count();
      }
      // Checked after the clock has stopped; a side that lost rows would otherwise just look
      // faster.
      if (copias.QuantidadeRegistros() != total) {
        fmt::print(stderr, "bench_itinerarios_expansao: {} rows of {}\n", copias.QuantidadeRegistros(), total);
        return 1;
      }
    }
    // Rows per millisecond times 1000: 80,000 rows in 400 ms give 200,000 rows/s.
    taxaCopia.push_back(total / msCopia * 1000);
    taxaDireta.push_back(total / msDireta * 1000);
    // Direct time over expansion time, so higher is better: 300 ms direct against 400 ms expanded
    // is 0.75, printed as 75 %.
    razoes.push_back(msDireta / msCopia);
    fmt::print("run {}: expansion {:.0f} rows/s ({:.1f} ms), direct appends {:.0f} rows/s ({:.1f} ms), {:.0f} %\n",
               r + 1, taxaCopia.back(), msCopia, taxaDireta.back(), msDireta, razoes.back() * 100);
  }
  fmt::print(
      "{} itineraries x {} stops x {} weeks ({} copies): expansion median {:.0f} rows/s, the engine's direct appends "
      "{:.0f} rows/s; median {:.0f} % of the direct rate (goal >= 50 %)\n",
      kItinerarios, kParadas, kSemanas, total, bench::Mediana(taxaCopia), bench::Mediana(taxaDireta),
      bench::Mediana(razoes) * 100);
  return 0;
}
