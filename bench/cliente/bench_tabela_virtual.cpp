// The fleet grid's display table, in memory (Qt offscreen):
//  - AtualizarPosicao over 5,000 units (one row each, 60 columns), updates per second, beside a
//    plain std::unordered_map from serial to the row's cells writing the same five cells, in the
//    same run;
//  - StringGridPlot of 5,000 rows x 60 columns into a new QTableWidget, beside a direct fill of
//    a new QTableWidget with the same texts, titles, widths and row heights, in the same run.
//
//   bench_tabela_virtual [runs=5]
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/base/uVirtualTable.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace {

constexpr int kUnidades = 5000;
constexpr int kColunas = 60;

// The serial of unit i, 8 characters as NUMEROSERIE allows: unit 0 is N0000001 and unit 4999 is
// N0005000. The source table, the position batches and the baseline's map all build their keys
// here, so they match.
std::string Serie(int i) { return fmt::format("N{:07d}", i + 1); }

std::unique_ptr<tabelas::Tabela> Frota() {
  using tabelas::TipoCampo;
  std::vector<tabelas::DefCampo> campos;
  auto campo = [&](std::string nome, TipoCampo tipo, int tamanho) {
    tabelas::DefCampo c;
    c.Nome = std::move(nome);
    c.Tipo = tipo;
    c.Tamanho = tamanho;
    campos.push_back(c);
  };
  // The order of these first seven fields is relied on: main writes the baseline's cells by index,
  // from 2 (VELOCIDADE) to 6 (LOGRADOURO). A field added or moved here shifts those indexes.
  campo("CODIGO", TipoCampo::Inteiro, 0);
  campo("NUMEROSERIE", TipoCampo::Texto, 8);
  campo("VELOCIDADE", TipoCampo::Inteiro, 0);
  campo("DATAHORA", TipoCampo::DataHora, 0);
  campo("LATITUDE", TipoCampo::Decimal, 0);
  campo("LONGITUDE", TipoCampo::Decimal, 0);
  campo("LOGRADOURO", TipoCampo::Texto, 60);
  // Starts at 7, the fields declared so far, and fills up to COLUNA59. The loop that writes the
  // values starts from a literal 7, which must follow any change to the fields above.
  for (int k = static_cast<int>(campos.size()); k < kColunas; ++k)
    campo(fmt::format("COLUNA{}", k), TipoCampo::Texto, 12);
  auto t = std::make_unique<tabelas::Tabela>("qryFrota");
  t->CriarLocal(campos);
  for (int i = 0; i < kUnidades; ++i) {
    t->Acrescentar();
    t->DefinirValor("CODIGO", i + 1);
    t->DefinirValor("NUMEROSERIE", Serie(i));
    t->DefinirValor("VELOCIDADE", i % 90);
    // Day, hour and minute wrap separately, so each date is valid: unit 30 gets day 3, 06:30.
    t->DefinirValor("DATAHORA", plataforma::CodificarDataHora(2024, 3, 1 + i % 28, i % 24, i % 60, 0));
    t->DefinirValor("LATITUDE", -23.5 - i * 1e-4);
    t->DefinirValor("LONGITUDE", -46.6 - i * 1e-4);
    t->DefinirValor("LOGRADOURO", fmt::format("Rua {} de Exemplo, {}", i, i % 1000));
    for (int k = 7; k < kColunas; ++k) t->DefinirValor(fmt::format("COLUNA{}", k), fmt::format("v{}-{}", k, i % 97));
    t->Gravar();
  }
  t->ConfirmarAlteracoes();
  return t;
}

// One update's arguments, already as text, so that formatting them stays outside the timed loops.
struct Posicao {
  std::string serie, velocidade, dataHora, latitude, longitude, logradouro;
};

// One position for each unit. As 7919 shares no factor with 5000, the serials are a permutation:
// indexes 0, 2919, 838 and so on, each once, which keeps the lookups from following row order.
// passo changes the values but not the order; the date has a fixed leading zero, so its day stays
// within 01 to 09.
std::vector<Posicao> Posicoes(int passo) {
  std::vector<Posicao> r;
  r.reserve(kUnidades);
  for (int i = 0; i < kUnidades; ++i)
    r.push_back({Serie((i * 7919) % kUnidades), std::to_string((i + passo) % 120),
                 fmt::format("0{}/03/2024 10:{:02d}:00", 1 + passo % 9, i % 60), fmt::format("-23.{:06d}", i + passo),
                 fmt::format("-46.{:06d}", i + passo), fmt::format("Avenida {} número {}", passo, i)});
  return r;
}

double Segundos(long long ns) { return static_cast<double>(ns) / 1e9; }

}  // namespace

int main(int argc, char** argv) {
  // Has to come before QApplication, which picks its platform when constructed. A platform already
  // set in the environment is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  auto origem = Frota();
  cliente::TVirtualTable tabela(*origem);

  // The baseline's rows: the same cells, reached by serial through a standard hash map.
  std::vector<std::vector<std::string>> linhas(kUnidades, std::vector<std::string>(kColunas));
  // Points into linhas, which must not be resized from here on or the pointers would dangle.
  std::unordered_map<std::string, std::vector<std::string>*> porSerie;
  for (int i = 0; i < kUnidades; ++i) {
    for (int k = 0; k < kColunas; ++k) linhas[i][k] = tabela.Row(i).fFields[k].fValue;
    porSerie.emplace(Serie(i), &linhas[i]);
  }
  // Two batches used in turn, so each pass writes values that differ from those of the pass
  // before: the day goes from 02 to 03 and back. With one batch, later passes would rewrite what
  // is already there.
  const std::array<std::vector<Posicao>, 2> lotes{Posicoes(1), Posicoes(2)};
  constexpr int kPassadas = 20;

  std::vector<double> taxasTabela, taxasMapa, razoesPosicao, msPlot, msDireto, razoesPlot;
  size_t alteradas = 0;
  for (int run = 0; run < runs; ++run) {
    long long t0 = bench::AgoraNs();
    for (int p = 0; p < kPassadas; ++p)
      for (const auto& x : lotes[p % 2])
        alteradas += tabela.AtualizarPosicao(x.serie, x.velocidade, x.dataHora, x.latitude, x.longitude, x.logradouro);
    const double tTabela = Segundos(bench::AgoraNs() - t0);
    t0 = bench::AgoraNs();
    for (int p = 0; p < kPassadas; ++p)
      for (const auto& x : lotes[p % 2]) {
        auto it = porSerie.find(x.serie);
        if (it == porSerie.end()) continue;
        auto& c = *it->second;
        c[2] = x.velocidade;
        c[3] = x.dataHora;
        c[4] = x.latitude;
        c[5] = x.longitude;
        c[6] = x.logradouro;
        ++alteradas;
      }
    const double tMapa = Segundos(bench::AgoraNs() - t0);
    const double n = static_cast<double>(kPassadas) * kUnidades;
    taxasTabela.push_back(n / tTabela);
    taxasMapa.push_back(n / tMapa);
    // Time of the map over time of the table, which equals the table's rate over the map's: 20 ms
    // against 40 ms gives 50%, just at the goal.
    razoesPosicao.push_back(tMapa / tTabela);

    {
      // Each side gets its own new grid in its own block, so no run starts from a filled one, and
      // destroying the items falls outside the time.
      QTableWidget grade;
      grade.resize(1024, 600);
      t0 = bench::AgoraNs();
      tabela.StringGridPlot(&grade, 0);
      msPlot.push_back(static_cast<double>(bench::AgoraNs() - t0) / 1e6);
    }
    {
      QTableWidget grade;
      grade.resize(1024, 600);
      t0 = bench::AgoraNs();
      grade.setUpdatesEnabled(false);
      grade.setColumnCount(kColunas);
      const auto& primeira = tabela.Row(0).fFields;
      for (int k = 0; k < kColunas; ++k) {
        // The grid takes ownership of the header and cell items, so none is deleted here.
        grade.setHorizontalHeaderItem(k, new QTableWidgetItem(QString::fromStdString(primeira[k].fDisplayName)));
        grade.setColumnWidth(k, primeira[k].fSize);
      }
      grade.setRowCount(kUnidades);
      grade.verticalHeader()->setMinimumSectionSize(16);
      for (int r = 0; r < kUnidades; ++r) {
        for (int k = 0; k < kColunas; ++k)
          grade.setItem(r, k,
                        new QTableWidgetItem(QString::fromStdString(cliente::TextoExibicao(tabela.Row(r).fFields[k]))));
        grade.setRowHeight(r, 16);
      }
      grade.setUpdatesEnabled(true);
      // The grid is never shown, so the layout is forced here to count it in the direct fill's
      // time.
      grade.doItemsLayout();
      msDireto.push_back(static_cast<double>(bench::AgoraNs() - t0) / 1e6);
    }
    // Direct time over plot time: 100% means equal speed, and 20 ms against 25 ms gives 80%.
    razoesPlot.push_back(msDireto.back() / msPlot.back());
  }
  fmt::print(
      "AtualizarPosicao ({} units, {} columns): median {:.0f} updates/s through the table, {:.0f} plain hash map; "
      "median ratio {:.0f}% (goal >= 50%)\n",
      kUnidades, kColunas, bench::Mediana(taxasTabela), bench::Mediana(taxasMapa), 100 * bench::Mediana(razoesPosicao));
  fmt::print(
      "StringGridPlot ({} x {}): median {:.1f} ms, direct QTableWidget fill {:.1f} ms; median ratio {:.0f}% "
      "(goal >= 70%)\n",
      kUnidades, kColunas, bench::Mediana(msPlot), bench::Mediana(msDireto), 100 * bench::Mediana(razoesPlot));
  return alteradas > 0 ? 0 : 1;
}
