// The macro group editor's tree: a node list of about 3,000 nodes (30 functions, each with two
// fields of 48 valid values) turned into its tree entries by MontarArvoreFolhas, as the editor does
// when it opens a group and after every edit, beside a QTreeView over a QStandardItemModel filled
// with the same labels under the same parents, in the same run. Offscreen, nothing painted.
//
//   QT_QPA_PLATFORM=offscreen bench_grupos_macros_arvore [runs=9]
#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/macros/grupos/uGruposMacros.h"
#include "cliente/macros/grupos/unGruposMacrosEdita.h"

namespace {

using namespace cliente::macros;

TFolhas Folhas() {
  TFolhas r;
  int32_t codigo = 1;
  auto no = [&](const char* tipo, TFolha* pai, std::string descricao) {
    auto f = std::make_unique<TFolha>();
    f->Tipo = tipo;
    f->Codigo = codigo++;
    f->Pai = pai;
    f->Descricao = std::move(descricao);
    f->TipoCampo = "INTEGER";
    f->Mascara = "999";
    f->Valor = std::to_string(codigo % 100);
    f->Atalho = "F1";
    TFolha* p = f.get();
    r.push_back(std::move(f));
    return p;
  };
  TFolha* raiz = no("MP", nullptr, "Principal");
  TFolha* pasta = no("T", raiz, "Funções");
  no("PI", pasta, "FUNÇÃO DE INICIALIZAÇÃO");
  for (int f = 0; f < 30; ++f) {
    TFolha* m = no("M", pasta, fmt::format("FUNCAO {}", f));
    for (int c = 0; c < 2; ++c) {
      TFolha* p = no("P", m, fmt::format("CAMPO {}", c));
      for (int v = 0; v < 48; ++v) no("VV", p, fmt::format("VALOR {}", v));
    }
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  TFolhas folhas = Folhas();
  std::vector<double> sArvore, sModelo, razoes;
  for (int r = 0; r < rodadas; ++r) {
    QTreeWidget arvore;
    long long t0 = bench::AgoraNs();
    cliente::MontarArvoreFolhas(arvore, folhas);
    const double a = (bench::AgoraNs() - t0) / 1e9;
    t0 = bench::AgoraNs();
    QTreeView vista;
    QStandardItemModel modelo;
    std::unordered_map<const TFolha*, QStandardItem*> itens;
    for (const auto& f : folhas) {
      auto* item = new QStandardItem(QString::fromStdString(Rotulo(*f)));
      item->setData(QVariant::fromValue(reinterpret_cast<quintptr>(f.get())), Qt::UserRole);
      (f->Pai ? itens[f->Pai] : modelo.invisibleRootItem())->appendRow(item);
      itens[f.get()] = item;
    }
    vista.setModel(&modelo);
    vista.expand(modelo.index(0, 0));
    const double b = (bench::AgoraNs() - t0) / 1e9;
    if (arvore.topLevelItemCount() != 1 || modelo.rowCount() != 1) {
      fmt::print(stderr, "the two trees differ\n");
      return 1;
    }
    sArvore.push_back(a);
    sModelo.push_back(b);
    razoes.push_back(a / b);
  }
  fmt::print(
      "Group editor tree ({} nodes): median {:.2f} ms; QTreeView over QStandardItemModel {:.2f} ms; ratio {:.2f}x "
      "(goal <= 2x), {} runs\n",
      folhas.size(), 1e3 * bench::Mediana(sArvore), 1e3 * bench::Mediana(sModelo), bench::Mediana(razoes), rodadas);
  return 0;
}
