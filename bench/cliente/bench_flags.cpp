// The flag screen's tree (Qt offscreen, company mode) over 5,000 catalogue rows (10 niches, 20
// subgroups each, 24 flags in each subgroup) with 2,000 of the flags enabled for the company:
// MontarArvore and the tree shown; beside a QTreeView over a QStandardItemModel built from the
// same rows (the enabled ones in bold) and shown, in the same run.
//
//   bench_flags [runs=5]
#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/comum/unFlags.h"
#include "plataforma/base/excecoes.h"

namespace {

// Builds one catalogue table and one assignment table, then in each round times two trees made
// from them: the application's flag screen and a hand-filled standard item model. The tables are
// filled once, outside the timing, and reused by every round. The set of enabled codes filled with
// the assignments tells the plain tree which entries to draw in bold. At the end the screen's
// entry count is checked before the medians are printed.
constexpr int kNichos = 10, kSubgrupos = 20, kFlags = 24, kHabilitados = 2000;

tabelas::DefCampo Campo(const char* nome, tabelas::TipoCampo tipo) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  return c;
}

// Rows are appended parent first, each niche followed by its subgroups and each subgroup by its
// flags: 10 + 200 + 4,800 = 5,010 rows. MedirPadrao depends on this order to find each item's
// parent.
std::unique_ptr<tabelas::Tabela> Catalogo() {
  using tabelas::TipoCampo;
  auto t = std::make_unique<tabelas::Tabela>("Flags.Tecnologias");
  t->CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("CODIGO_TECNOLOGIA", TipoCampo::Inteiro),
                 Campo("DESCRICAO", TipoCampo::Texto), Campo("POSICAO_ARVORE", TipoCampo::Texto),
                 Campo("TAMANHO_POSICAO", TipoCampo::Inteiro), Campo("POSICAO_VETOR", TipoCampo::Inteiro),
                 Campo("TIPO", TipoCampo::Inteiro), Campo("NIVEL", TipoCampo::Inteiro),
                 Campo("APAGADO", TipoCampo::Texto), Campo("FLAG_EQUIPAMENTO", TipoCampo::Texto)});
  int codigo = 0;
  // Positions take two digits a level: 01 is a niche, 0101 its first subgroup, 010124 that
  // subgroup's last flag. The counter is captured by reference, so codes run on from 1 across the
  // levels.
  auto linha = [&](const std::string& posicao, int nivel) {
    t->Acrescentar();
    t->DefinirValor("CODIGO", ++codigo);
    t->DefinirValor("CODIGO_TECNOLOGIA", 1);
    t->DefinirValor("DESCRICAO", fmt::format("ENTRADA {}", codigo));
    t->DefinirValor("POSICAO_ARVORE", posicao);
    t->DefinirValor("TAMANHO_POSICAO", static_cast<int>(posicao.size()));
    // Niches and subgroups pass -1 and leave these three columns unset. Flags get levels 0 to 2
    // and vector positions 9 to 32: the first flag, code 3, gets position 12 and level 1.
    if (nivel >= 0) {
      t->DefinirValor("POSICAO_VETOR", 9 + codigo % 24);
      t->DefinirValor("NIVEL", nivel);
      t->DefinirValor("TIPO", 0);
    }
    t->DefinirValor("APAGADO", "F");
    t->DefinirValor("FLAG_EQUIPAMENTO", "F");
    t->Gravar();
  };
  for (int n = 1; n <= kNichos; ++n) {
    linha(fmt::format("{:02}", n), -1);
    for (int s = 1; s <= kSubgrupos; ++s) {
      linha(fmt::format("{:02}{:02}", n, s), -1);
      for (int f = 1; f <= kFlags; ++f) linha(fmt::format("{:02}{:02}{:02}", n, s, f), f % 3);
    }
  }
  t->ConfirmarAlteracoes();
  return t;
}

// The company's assignments: every other flag until 2,000 are enabled.
std::unique_ptr<tabelas::Tabela> Liberacoes(tabelas::Tabela& catalogo, std::unordered_set<int64_t>& habilitados) {
  using tabelas::TipoCampo;
  auto t = std::make_unique<tabelas::Tabela>("Flags.Empresas");
  t->CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("CODIGO_EMPRESA", TipoCampo::Inteiro),
                 Campo("CODIGO_FLAG", TipoCampo::Inteiro), Campo("APAGADO", TipoCampo::Texto)});
  const int pos = catalogo.IndiceCampo("POSICAO_ARVORE"), cod = catalogo.IndiceCampo("CODIGO");
  int n = 0;
  for (int l = 1; l <= catalogo.QuantidadeRegistros() && n < kHabilitados; ++l) {
    // Only flags have six-character positions. A subgroup's 24 flags sit on consecutive rows, so
    // 12 fall on even ones: 166 subgroups give 1,992, the ninth niche's seventh gives the last 8,
    // and later ones have none.
    if (catalogo.ValorNaLinha(l, pos).ComoTexto().size() != 6 || l % 2) continue;
    const int64_t flag = catalogo.ValorNaLinha(l, cod).ComoInteiro();
    t->Acrescentar();
    t->DefinirValor("CODIGO", ++n);
    t->DefinirValor("CODIGO_EMPRESA", 1);
    t->DefinirValor("CODIGO_FLAG", static_cast<long long>(flag));
    t->DefinirValor("APAGADO", "F");
    t->Gravar();
    // MedirPadrao takes its bold entries from this set, so it must hold the same codes as the
    // table.
    habilitados.insert(flag);
  }
  t->ConfirmarAlteracoes();
  return t;
}

// repaint draws at once instead of queueing, and processEvents then handles what showing the
// widget posted, so the drawing falls inside the caller's timing.
void Pintar(QWidget& w) {
  w.show();
  w.repaint();
  QCoreApplication::processEvents();
}

// Times the span from the screen's construction to its painted tree. The entry count is read after
// the clock stops and the screen is destroyed later still, so neither is measured.
double MedirFlags(QWidget& dono, tabelas::Tabela& catalogo, tabelas::Tabela& liberacoes, size_t& nos) {
  const long long inicio = bench::AgoraNs();
  cliente::TfrmFlags tela(&dono, &liberacoes);
  tela.DefinirCatalogo(&catalogo);
  tela.DescricaoTecnologia = "TECNOLOGIA";
  // Matches the CODIGO_TECNOLOGIA that Catalogo gives its rows.
  tela.CodigoTecnologia = 1;
  tela.MontarArvore();
  tela.trvFlags->expandAll();
  tela.trvFlags->resize(400, 600);
  Pintar(*tela.trvFlags);
  const long long fim = bench::AgoraNs();
  nos = tela.Folhas().size();
  return (fim - inicio) / 1e6;
}

// Builds the tree in one pass, keeping the latest niche and subgroup as parents for the rows that
// follow. The elapsed time is computed before the view and model are destroyed, as in MedirFlags.
double MedirPadrao(tabelas::Tabela& catalogo, const std::unordered_set<int64_t>& habilitados) {
  const long long inicio = bench::AgoraNs();
  QStandardItemModel modelo;
  auto* raiz = new QStandardItem("TECNOLOGIA");
  // The model owns the root from here on, and through it the items appended below.
  modelo.appendRow(raiz);
  QStandardItem* nicho = nullptr;
  QStandardItem* subgrupo = nullptr;
  const int pos = catalogo.IndiceCampo("POSICAO_ARVORE"), desc = catalogo.IndiceCampo("DESCRICAO"),
            cod = catalogo.IndiceCampo("CODIGO");
  for (int l = 1; l <= catalogo.QuantidadeRegistros(); ++l) {
    const std::string p = catalogo.ValorNaLinha(l, pos).ComoTexto();
    auto* item = new QStandardItem(QString::fromStdString(catalogo.ValorNaLinha(l, desc).ComoTexto()));
    if (habilitados.count(catalogo.ValorNaLinha(l, cod).ComoInteiro())) {
      QFont f = item->font();
      f.setBold(true);
      item->setFont(f);
    }
    if (p.size() == 2) {
      raiz->appendRow(item);
      nicho = item;
    } else if (p.size() == 4) {
      nicho->appendRow(item);
      subgrupo = item;
    } else {
      subgrupo->appendRow(item);
    }
  }
  // Declared after the model so that it is destroyed first; setModel does not take ownership.
  QTreeView vista;
  vista.resize(400, 600);
  vista.setHeaderHidden(true);
  vista.setModel(&modelo);
  vista.expandAll();
  Pintar(vista);
  return (bench::AgoraNs() - inicio) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks the platform plugin as it is constructed. A value
  // already in the environment is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  auto catalogo = Catalogo();
  std::unordered_set<int64_t> habilitados;
  auto liberacoes = Liberacoes(*catalogo, habilitados);
  // Lives until main ends, so it outlasts each screen MedirFlags builds on it.
  QWidget dono;
  dono.setObjectName("frmEmpresaEdita");
  std::vector<double> msFlags, msPadrao, razoes;
  size_t nos = 0;
  for (int r = 0; r < rodadas; ++r) {
    const double a = MedirFlags(dono, *catalogo, *liberacoes, nos);
    const double p = MedirPadrao(*catalogo, habilitados);
    msFlags.push_back(a);
    msPadrao.push_back(p);
    razoes.push_back(a / p);
  }
  // Holds the last round's count, which must be one more than the catalogue's rows: 5,011 for
  // 5,010.
  if (nos != static_cast<size_t>(catalogo->QuantidadeRegistros()) + 1) throw Exception("the flag tree lost entries");
  fmt::print(
      "Flag tree, company mode ({} catalogue rows, {} enabled, built and shown expanded): median {:.1f} ms, "
      "QTreeView over QStandardItemModel {:.1f} ms; median ratio {:.2f}x (goal <= 2x)\n",
      catalogo->QuantidadeRegistros(), liberacoes->QuantidadeRegistros(), bench::Mediana(msFlags),
      bench::Mediana(msPadrao), bench::Mediana(razoes));
  return 0;
}
