// Switching the partner-type tabs of the partners' list over 20,000 partners: the list's local
// filter on the partner type through the grid's model (what a tab change does), timed from the
// tab's filter to its row count, beside a plain C++ predicate over the same rows (as the table
// keeps them, one value per field) in the same run.
//
//   bench_abas_parceiros [runs=5]
#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/base/ModeloTabela.h"

namespace {

constexpr int kLinhas = 20000;
constexpr int kTipos = 5;

tabelas::DefCampo Campo(const char* nome, tabelas::TipoCampo tipo) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  using tabelas::TipoCampo;
  tabelas::Tabela t("Parceiros.Browse");
  t.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("DESCRICAO", TipoCampo::Texto),
                Campo("CODIGO_TIPO_PARCEIRO", TipoCampo::Inteiro), Campo("CNPJ", TipoCampo::Texto)});
  for (int i = 0; i < kLinhas; ++i) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", i + 1);
    t.DefinirValor("DESCRICAO", fmt::format("PARCEIRO {:05d}", i));
    t.DefinirValor("CODIGO_TIPO_PARCEIRO", 20001 + i % kTipos);
    t.DefinirValor("CNPJ", "11.222.333/0001-81");
    t.Gravar();
  }
  // The same rows as the table keeps them: one value per field.
  const auto linhas = t.ParaPacote().Linhas;
  const int campoTipo = t.IndiceCampo("CODIGO_TIPO_PARCEIRO");
  cliente::ModeloTabela modelo(t);
  std::vector<double> tFiltro, tPlano, razoes;
  for (int r = 0; r < rodadas; ++r) {
    long long filtro = 0, plano = 0;
    int contados = 0, esperados = 0;
    for (int tipo = 20001; tipo < 20001 + kTipos; ++tipo) {
      const long long f0 = bench::AgoraNs();
      modelo.DefinirFiltro(QString("CODIGO_TIPO_PARCEIRO = %1").arg(tipo));
      contados += modelo.rowCount();
      const long long f1 = bench::AgoraNs();
      int n = 0;
      for (const auto& l : linhas) n += l[campoTipo].PI() && *l[campoTipo].PI() == tipo;
      esperados += n;
      const long long f2 = bench::AgoraNs();
      filtro += f1 - f0;
      plano += f2 - f1;
    }
    if (contados != esperados || contados != kLinhas) {
      fmt::print(stderr, "bench_abas_parceiros: {} rows filtered, {} expected\n", contados, esperados);
      return 1;
    }
    const double msFiltro = filtro / 1e6 / kTipos, msPlano = plano / 1e6 / kTipos;
    tFiltro.push_back(msFiltro);
    tPlano.push_back(msPlano);
    razoes.push_back(msPlano / msFiltro);
    fmt::print("run {}: tab switch over {} partners {:.3f} ms, plain predicate {:.3f} ms ({:.1f}%)\n", r + 1, kLinhas,
               msFiltro, msPlano, 100 * msPlano / msFiltro);
  }
  fmt::print(
      "Tab switch over {} partners: median {:.3f} ms, plain predicate {:.3f} ms; median ratio {:.1f}% "
      "(goal >= 25%)\n",
      kLinhas, bench::Mediana(tFiltro), bench::Mediana(tPlano), 100 * bench::Mediana(razoes));
  return 0;
}
