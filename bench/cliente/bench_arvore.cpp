// The data-aware tree (Qt offscreen) over 10,000 profile rows (100 top-level items, 9 below each,
// 10 below each of those): the tree linked and shown, then following 1,000 moves of the screen's
// table to rows spread over the whole hierarchy; beside a QTreeView over a QStandardItemModel
// built from the same rows, shown, then made current on the same 1,000 rows (scrolled into view,
// which opens their parents), in the same run.
//
//   bench_arvore [runs=5]
#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/base/uDTClientTree.h"
#include "plataforma/base/excecoes.h"

namespace {

// 100 roots, 900 children and 9,000 grandchildren add up to the 10,000 rows.
constexpr int kRaizes = 100, kFilhos = 9, kNetos = 10, kMovimentos = 1000;

// Appends the rows depth first, so a parent is in the table before its children. MedirPadrao links
// its items in one pass and needs that order: its lookup of a parent's code throws if the parent
// has not come yet.
std::unique_ptr<tabelas::Tabela> Perfis() {
  using tabelas::TipoCampo;
  auto campo = [](const char* nome, TipoCampo tipo) {
    tabelas::DefCampo c;
    c.Nome = nome;
    c.Tipo = tipo;
    return c;
  };
  auto t = std::make_unique<tabelas::Tabela>("Menu.Perfil.Browse");
  t->CriarLocal({campo("CODIGO", TipoCampo::Inteiro), campo("CODIGOPAI", TipoCampo::Inteiro),
                 campo("DESCRICAO", TipoCampo::Texto), campo("TAG", TipoCampo::Inteiro),
                 campo("POSICAO", TipoCampo::Inteiro), campo("TIPOMENU", TipoCampo::Texto)});
  int codigo = 0;
  // Codes count up from 1, which leaves 0 free to mean no parent. A code is also the row's 1-based
  // position: root 1, child 2, grandchildren 3 to 12, child 13, and the next root at 101.
  auto linha = [&](int pai, int posicao) {
    t->Acrescentar();
    t->DefinirValor("CODIGO", ++codigo);
    // A root's CODIGOPAI stays unset; MedirPadrao takes the null as the sign of a top-level item.
    if (pai) t->DefinirValor("CODIGOPAI", pai);
    t->DefinirValor("DESCRICAO", fmt::format("Item de menu {}", codigo));
    t->DefinirValor("TAG", codigo);
    t->DefinirValor("POSICAO", posicao);
    t->DefinirValor("TIPOMENU", pai ? "F" : "M");
    t->Gravar();
    return codigo;
  };
  for (int r = 0; r < kRaizes; ++r) {
    const int raiz = linha(0, r);
    for (int f = 0; f < kFilhos; ++f) {
      const int filho = linha(raiz, f);
      for (int n = 0; n < kNetos; ++n) linha(filho, n);
    }
  }
  t->ConfirmarAlteracoes();
  t->Primeiro();
  return t;
}

// The seed is fixed, so both sides follow the same moves in all runs. Results are row numbers from
// 1 to linhas, which must be above zero; a row may come up more than once.
std::vector<int> Destinos(int linhas) {
  std::vector<int> r;
  uint32_t x = 12345;
  for (int i = 0; i < kMovimentos; ++i) {
    // Unsigned arithmetic wraps at 2^32, as the generator needs. The low bits of such a sequence
    // repeat quickly, so 8 are dropped before the modulo: the first x is 87628868, shifted 342300,
    // and over 10,000 rows the first destination is 2301.
    x = x * 1664525u + 1013904223u;
    r.push_back(1 + static_cast<int>((x >> 8) % static_cast<uint32_t>(linhas)));
  }
  return r;
}

void Pintar(QWidget& w) {
  w.show();
  w.repaint();
  QCoreApplication::processEvents();
}

double MedirArvore(tabelas::Tabela& t, const std::vector<int>& destinos) {
  t.Primeiro();
  const long long inicio = bench::AgoraNs();
  // Declared before the tree, so the source is destroyed after the tree that points to it.
  cliente::TDTDataSource fonte(&t);
  cliente::TDTClientTree arvore;
  arvore.resize(400, 600);
  arvore.SetDBTreeFields({"CODIGO", "CODIGOPAI", "DESCRICAO", "NULL", ""});
  arvore.SetDataSource(&fonte);
  Pintar(arvore);
  // The loop moves the table and polls the source, never the tree itself; the check after the
  // clock stops shows whether the tree followed.
  for (int n : destinos) {
    t.IrParaRegistro(n);
    fonte.Verificar();
  }
  arvore.repaint();
  QCoreApplication::processEvents();
  const long long fim = bench::AgoraNs();
  const auto* no = arvore.NoFocado();
  t.IrParaRegistro(destinos.back());
  if (!no || no->Item->Chave != t.ValorCampo("CODIGO").ComoTexto()) throw Exception("the tree lost the table's row");
  return (fim - inicio) / 1e6;
}

double MedirPadrao(tabelas::Tabela& t, const std::vector<int>& destinos) {
  const long long inicio = bench::AgoraNs();
  QStandardItemModel modelo;
  std::unordered_map<int64_t, QStandardItem*> porCodigo;
  std::vector<QStandardItem*> porLinha;
  const int n = t.QuantidadeRegistros();
  porLinha.reserve(n);
  const int iCodigo = t.IndiceCampo("CODIGO"), iPai = t.IndiceCampo("CODIGOPAI"),
            iDescricao = t.IndiceCampo("DESCRICAO");
  for (int linha = 1; linha <= n; ++linha) {
    // Once appended, an item belongs to the model; the map and the vector only borrow the
    // pointers, which hold while modelo lives.
    auto* item = new QStandardItem(QString::fromStdString(t.ValorNaLinha(linha, iDescricao).ComoTexto()));
    const tabelas::Valor& pai = t.ValorNaLinha(linha, iPai);
    if (pai.Nulo())
      modelo.appendRow(item);
    else
      porCodigo.at(pai.ComoInteiro())->appendRow(item);
    porCodigo[t.ValorNaLinha(linha, iCodigo).ComoInteiro()] = item;
    porLinha.push_back(item);
  }
  QTreeView vista;
  vista.resize(400, 600);
  vista.setHeaderHidden(true);
  vista.setModel(&modelo);
  Pintar(vista);
  for (int d : destinos) {
    // Destinations are 1-based and the vector 0-based: row 2301 is porLinha[2300].
    const QModelIndex i = porLinha[d - 1]->index();
    vista.selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    vista.scrollTo(i);
  }
  vista.repaint();
  QCoreApplication::processEvents();
  return (bench::AgoraNs() - inicio) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
  // before that. A value already set is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  auto tabela = Perfis();
  const auto destinos = Destinos(tabela->QuantidadeRegistros());
  std::vector<double> msArvore, msPadrao, razoes;
  for (int r = 0; r < rodadas; ++r) {
    const double a = MedirArvore(*tabela, destinos);
    const double p = MedirPadrao(*tabela, destinos);
    msArvore.push_back(a);
    msPadrao.push_back(p);
    razoes.push_back(a / p);
  }
  fmt::print(
      "Data-aware tree ({} profile rows, shown, then {} cursor moves): median {:.1f} ms, QTreeView over "
      "QStandardItemModel {:.1f} ms; median ratio {:.2f}x (goal <= 2x)\n",
      tabela->QuantidadeRegistros(), kMovimentos, bench::Mediana(msArvore), bench::Mediana(msPadrao),
      bench::Mediana(razoes));
  return 0;
}
