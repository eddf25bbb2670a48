// The fleet statistics' shaping of an analytic answer (100 vehicles × 9 days, each day with
// twelve events and 4 + 5 + 24 bands) into the nine local tables, rows per second, beside copying
// the same answer into plain structs in the same run. No server, no database.
//
//   bench_estatistico_avl [runs=5]
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/relatorios/estatisticos/uMontagemEstatisticoAVL.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace {

namespace sdb = ServidorDataBase_Intf;
// Times are fractions of a day. The 1.0 matters: 1 / 24 in integers would be 0.
constexpr double kHora = 1.0 / 24;

// Adds one entry per vehicle and day, 900 for 100 vehicles and 9 days, each with a single
// statistics item. The values depend only on v and d, so the answer is the same each time.
std::unique_ptr<sdb::ListaEstatisticos> Resposta(int veiculos, int dias) {
  auto r = std::make_unique<sdb::ListaEstatisticos>();
  const char* ids[] = {"46", "48", "16", "36", "28", "30", "14", "20", "50", "52", "38", "40"};
  for (int v = 0; v < veiculos; ++v) {
    for (int d = 0; d < dias; ++d) {
      auto& e = r->Add();
      e.CodigoVeiculo = 1000 + v;
      e.Placa = fmt::format("BEN{:04d}", v);
      e.Veiculo = fmt::format("CAMINHAO {}", v);
      e.Identificador = fmt::format("{:03d}", v);
      // Each entry runs from 06:00 of its day to the following midnight.
      e.DataHoraInicio = 46000 + d + 6 * kHora;
      e.DataHoraTermino = 46000 + d + 1;
      auto& det = e.GetEstatisticos().Add();
      // Unique as long as dias does not exceed 100: vehicle 3 on day 4 gives 304. The cast makes
      // the multiplication 64-bit.
      det.Codigo = static_cast<int64_t>(v) * 100 + d;
      det.KmTotal = 100 + v;
      det.TempoTotalMovimento = 5 * kHora;
      det.TempoTotalPeriodo = 1;
      for (const char* id : ids) {
        auto& ev = det.GetEventos().Add();
        ev.Identificador = id;
        ev.Descricao = std::string("Evento ") + id;
        ev.Abreviatura = id;
        // Grows by 20 minutes a day, from 20 minutes on the first to 3 hours on the ninth.
        ev.TempoTotal = (d + 1) * kHora / 3;
        ev.Total = d + 2;
        ev.Percentual = 10;
        ev.Peso = 1;
      }
      // The bands touch without gaps, from 0 to 500 up to 1500 to 2000; the speed bands do the
      // same in steps of 20 up to 100.
      for (int b = 0; b < 4; ++b) {
        auto& f = det.GetFaixaGiroMotor().Add();
        f.Minimo = b * 500;
        f.Maximo = (b + 1) * 500;
        f.TempoTotal = kHora;
      }
      for (int b = 0; b < 5; ++b) {
        auto& f = det.GetFaixaVelocidade().Add();
        f.Minimo = b * 20;
        f.Maximo = (b + 1) * 20;
        f.TempoTotal = kHora;
      }
      // One band for each hour of the day, with 15 minutes in each.
      for (int b = 0; b < 24; ++b) {
        auto& f = det.GetFaixaHorarioMov().Add();
        f.Minimo = b * kHora;
        f.Maximo = (b + 1) * kHora;
        f.TempoTotal = kHora / 4;
      }
    }
  }
  return r;
}

// The same answer as plain rows: what the shaping costs beyond reading the answer.
struct TLinhaSimples {
  int64_t codigo;
  int32_t veiculo;
  double valor;
  std::string texto;
};

// Walks the whole answer and writes a row per entry, statistics item, event and band: 1 + 1 + 12 +
// 33 = 47 for each entry, 42,300 for the 900. clear() keeps the vector's capacity, so later runs
// hardly allocate for it.
size_t CopiaSimples(const sdb::ListaEstatisticos& r, std::vector<TLinhaSimples>& saida) {
  saida.clear();
  for (int32_t p = 0; p < r.GetCount(); ++p) {
    const auto* e = r.GetItems(p);
    saida.push_back({p, e->CodigoVeiculo, e->DataHoraInicio, e->Identificador + " - " + e->Placa});
    for (int32_t k = 0; k < e->Estatisticos->GetCount(); ++k) {
      const auto* d = e->Estatisticos->GetItems(k);
      saida.push_back({d->Codigo, e->CodigoVeiculo, d->KmTotal, ""});
      for (int32_t i = 0; i < d->Eventos->GetCount(); ++i) {
        const auto* ev = d->Eventos->GetItems(i);
        saida.push_back({d->Codigo, ev->Total, ev->TempoTotal, ev->Descricao});
      }
      // The three band lists have different types, so they are seen through their common base to
      // share one loop. Only their count is read; the rows take the index and a 0.
      for (auto* l : {static_cast<const contrato::TROArray*>(d->FaixaGiroMotor.get()),
                      static_cast<const contrato::TROArray*>(d->FaixaVelocidade.get()),
                      static_cast<const contrato::TROArray*>(d->FaixaHorarioMov.get())})
        for (int32_t i = 0; i < l->GetCount(); ++i) saida.push_back({d->Codigo, i, 0, ""});
    }
  }
  return saida.size();
}

}  // namespace

int main(int argc, char** argv) {
  const int execucoes = argc > 1 ? std::atoi(argv[1]) : 5;
  const auto resposta = Resposta(100, 9);
  cliente::TMontagemEstatisticoAVL m;
  std::vector<TLinhaSimples> simples;
  std::vector<double> montagem, copia, razoes;
  size_t linhas = 0, linhasSimples = 0;
  for (int e = 0; e < execucoes; ++e) {
    const long long t0 = bench::AgoraNs();
    // The callback passed in does nothing, so no work of the caller's enters the time.
    m.Montar(*resposta, cliente::TVarianteEstatisticoAVL::Analitico, {}, "KMTOTAL", [](const std::string&) {});
    const long long t1 = bench::AgoraNs();
    linhasSimples = CopiaSimples(*resposta, simples);
    const long long t2 = bench::AgoraNs();
    // Counted after both clocks have stopped, and from zero in each run, so the figure is that of
    // the last shaping alone.
    linhas = 0;
    for (tabelas::Tabela* t : {&m.cdsVeiculos, &m.cdsEstatisticos, &m.cdsEventos, &m.cdsExcessos, &m.cdsFaixaGiroMotor,
                               &m.cdsFaixaVelocidade, &m.cdsFaixaHorarioMov, &m.cdsDescricao, &m.cdsMontaItens})
      linhas += t->QuantidadeRegistros();
    // Each side is divided by its own number of rows, since the two do not produce the same
    // amount: 42,300 rows in 10 ms are 4.23 million rows per second.
    montagem.push_back(linhas / ((t1 - t0) / 1e9));
    copia.push_back(linhasSimples / ((t2 - t1) / 1e9));
    // A ratio of speeds and not of times, so higher is better: 25 means that a shaped row costs
    // four times a copied one when shown as a percentage.
    razoes.push_back(montagem.back() / copia.back());
  }
  fmt::print(
      "analytic shaping (100 vehicles x 9 days): median {:.0f} rows/s into the nine tables ({} rows), {:.0f} rows/s "
      "copied into plain structs ({} rows); median ratio {:.1f}% (goal >= 20%)\n",
      bench::Mediana(montagem), linhas, bench::Mediana(copia), linhasSimples, bench::Mediana(razoes) * 100);
  return 0;
}
