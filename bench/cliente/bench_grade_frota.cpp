// The fleet screen's vehicle grid, in memory (Qt offscreen): 10,000 rows (vehicle and unit) sorted
// "DATAHORA;CONECTADO" descending and written into a new grid of the screen's columns, as the
// screen's replot does (TfrmRastreamentoGeralWeb::Ordenar and EscreverLinhas), beside the display
// table's StringGridPlot alone writing the same rows and columns (already in that order) into a new
// grid, in the same run. Goal: at most 1.5x.
//
//   bench_grade_frota [runs=7]
#include <QApplication>
#include <QTableWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/base/uVirtualTable.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using cliente::TfrmRastreamentoGeralWeb;
using Linha = TfrmRastreamentoGeralWeb::TLinhaVeiculo;

constexpr int kLinhas = 10000;

std::vector<Linha> Frota() {
  std::vector<Linha> r(kLinhas);
  for (int i = 0; i < kLinhas; ++i) {
    Linha& l = r[static_cast<size_t>(i)];
    l.Codigo = i + 1;
    l.CodigoAVL = 100000 + i;
    l.CodigoOperacao = 1 + i % 3;
    l.CodigoGrupo = 1 + i % 7;
    l.Identificador = fmt::format("V{:05d}", i);
    l.Placa = fmt::format("NVD{:04d}", i % 10000);
    l.Descricao = fmt::format("Veículo de demonstração {}", i);
    l.Observacao = fmt::format("obs {}", i % 13);
    l.NumeroSerie = fmt::format("N{:07d}", i + 1);
    l.StatusIgnicao = i % 2 ? "L" : "D";
    l.Conectado = i % 5 ? "T" : "F";
    l.Grupo = fmt::format("Grupo {}", l.CodigoGrupo);
    l.Operacao = fmt::format("Operação {}", l.CodigoOperacao);
    l.Logradouro = fmt::format("Rua {} de Exemplo", i % 500);
    l.Manutencao = i % 50 ? "F" : "T";
    // Scattered times, some equal, so the second field decides too.
    l.DataHora = plataforma::CodificarDataHora(2024, 3, 1 + (i * 7919) % 28, (i * 31) % 24, (i * 17) % 60, 0);
    l.Velocidade = i % 90;
    l.Latitude = -23500000 - i * 10;
    l.Longitude = -46600000 - i * 10;
    l.AlarmesPendentes = i % 11 == 0 ? 1 : 0;
    l.PrioridadeAlarme = l.AlarmesPendentes ? 30 : 0;
    l.TextoSensor = {"Ligado", "Desligado", "Desconhecido"};
  }
  return r;
}

// The same rows as the display table holds them: one text field per grid column, in the sorted order.
std::unique_ptr<tabelas::Tabela> ComoTabela(QTableWidget& grade) {
  std::vector<tabelas::DefCampo> campos;
  for (int c = 0; c < grade.columnCount(); ++c) {
    tabelas::DefCampo d;
    d.Nome = fmt::format("C{}", c);
    d.Tamanho = 40;
    campos.push_back(std::move(d));
  }
  auto t = std::make_unique<tabelas::Tabela>("qryVeiculos");
  t->CriarLocal(campos);
  for (int r = 0; r < grade.rowCount(); ++r) {
    t->Acrescentar();
    for (int c = 0; c < grade.columnCount(); ++c)
      if (const QTableWidgetItem* i = grade.item(r, c)) t->DefinirValor(campos[c].Nome, i->text().toStdString());
    t->Gravar();
  }
  t->ConfirmarAlteracoes();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int execucoes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::vector<Linha> linhas = Frota();
  const TfrmRastreamentoGeralWeb::TContextoGrade contexto;
  const int colunas = TfrmRastreamentoGeralWeb::QuantidadeColunas();

  // The display table of the sorted rows, built once (its build is no part of either side).
  std::unique_ptr<cliente::TVirtualTable> tabela;
  {
    std::vector<int> ordem(linhas.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    TfrmRastreamentoGeralWeb::Ordenar(linhas, ordem, "DATAHORA;CONECTADO", true);
    QTableWidget grade(0, colunas);
    TfrmRastreamentoGeralWeb::EscreverLinhas(grade, linhas, ordem, contexto);
    auto t = ComoTabela(grade);
    tabela = std::make_unique<cliente::TVirtualTable>(*t);
  }

  std::vector<double> tela, plot, razoes;
  for (int e = 0; e < execucoes; ++e) {
    {
      QTableWidget grade(0, colunas);
      const long long t0 = bench::AgoraNs();
      std::vector<int> ordem(linhas.size());
      std::iota(ordem.begin(), ordem.end(), 0);
      TfrmRastreamentoGeralWeb::Ordenar(linhas, ordem, "DATAHORA;CONECTADO", true);
      TfrmRastreamentoGeralWeb::EscreverLinhas(grade, linhas, ordem, contexto);
      tela.push_back((bench::AgoraNs() - t0) / 1e6);
    }
    {
      QTableWidget grade;
      const long long t0 = bench::AgoraNs();
      tabela->StringGridPlot(&grade, 0);
      plot.push_back((bench::AgoraNs() - t0) / 1e6);
    }
    razoes.push_back(tela.back() / plot.back());
    fmt::print("run {}: sorted and written {:.1f} ms, StringGridPlot {:.1f} ms, ratio {:.2f}x\n", e + 1, tela.back(),
               plot.back(), razoes.back());
  }
  fmt::print(
      "{} rows x {} columns, medians of {} runs: sorted and written {:.1f} ms, StringGridPlot {:.1f} ms, "
      "ratio {:.2f}x (goal at most 1.5x)\n",
      kLinhas, colunas, execucoes, bench::Mediana(tela), bench::Mediana(plot), bench::Mediana(razoes));
  return 0;
}
