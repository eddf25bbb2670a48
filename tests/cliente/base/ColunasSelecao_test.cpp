// The grid column chooser over a real grid and table model: what it offers, and what OK and a
// close without OK do to the grid's columns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unColunasSelecao.h"

namespace {

using cliente::TfrmColunasSelecao;
using tabelas::DefCampo;
using tabelas::TipoCampo;

DefCampo Campo(const char* nome, const char* rotulo, int largura) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = TipoCampo::Texto;
  c.Rotulo = rotulo;
  c.Largura = largura;
  return c;
}

// A grid of five fields: CODIGO (display width 0), DESCRICAO and PLACA shown, OBS hidden by the
// user, "Apelido" (a name not in upper case) hidden as well.
struct Grade {
  Grade() {
    tabela.CriarLocal({Campo("CODIGO", "Código", 0), Campo("DESCRICAO", "Descrição", 200), Campo("PLACA", "", 90),
                       Campo("OBS", "Observação", 100), Campo("Apelido", "Apelido", 70)});
    grade.setModel(&modelo);
    modelo.ConfigurarColunas(grade);
    grade.setColumnHidden(3, true);
    grade.setColumnHidden(4, true);
  }
  QStringList Visiveis() const {
    QStringList r;
    for (int c = 0; c < modelo.columnCount(); ++c)
      if (!grade.isColumnHidden(c)) r << modelo.Campo(c);
    return r;
  }
  tabelas::Tabela tabela{"Teste"};
  cliente::ModeloTabela modelo{tabela};
  QTableView grade;
};

// Shows the dialog, applies `marcar` (item text -> checked) and then OK or a plain close.
void Executar(TfrmColunasSelecao& dlg, const std::map<QString, bool>& marcar, bool ok) {
  QTimer::singleShot(0, &dlg, [&] {
    for (int i = 0; i < dlg.clbColunas->count(); ++i) {
      auto* item = dlg.clbColunas->item(i);
      if (auto m = marcar.find(item->text()); m != marcar.end())
        item->setCheckState(m->second ? Qt::Checked : Qt::Unchecked);
    }
    if (ok)
      dlg.btnOk->click();
    else
      dlg.close();
  });
  dlg.exec();
}

TEST(ColunasSelecao, OfereceOsCamposComLarguraEMarcaOsVisiveis) {
  Grade g;
  TfrmColunasSelecao dlg(nullptr, g.modelo, &g.grade, "Veículos", {"placa"});
  EXPECT_EQ(dlg.windowTitle(), "Colunas");
  EXPECT_EQ(dlg.Titulo(), "Veículos");
  // No CODIGO (width 0), no PLACA (excluded, whatever the case); labels in upper case.
  QStringList textos;
  for (int i = 0; i < dlg.clbColunas->count(); ++i) textos << dlg.clbColunas->item(i)->text();
  EXPECT_EQ(textos, (QStringList{"DESCRIÇÃO", "OBSERVAÇÃO", "APELIDO"}));
  EXPECT_EQ(dlg.Campos, (QStringList{"DESCRICAO", "OBS", "APELIDO"}));
  EXPECT_EQ(dlg.Estados, (QStringList{"T", "F", "F"}));
  QTimer::singleShot(0, &dlg, [&] {
    EXPECT_EQ(dlg.clbColunas->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg.clbColunas->item(1)->checkState(), Qt::Unchecked);
    dlg.close();
  });
  dlg.exec();
}

TEST(ColunasSelecao, OkMostraEscondeECloseNaoMuda) {
  struct Caso {
    const char* nome;
    std::map<QString, bool> marcar;
    bool ok;
    QStringList visiveis;
    int larguraObs, larguraDescricao, larguraApelido;
    QString mostrar, ocultar;
  };
  const Caso casos[] = {
      {"nada mudado", {}, true, {"DESCRICAO", "PLACA"}, 0, 200, 0, "", ""},
      {"desmarcar esconde", {{"DESCRIÇÃO", false}}, true, {"PLACA"}, 0, 0, 0, "", "DESCRICAO"},
      {"marcar mostra com 150", {{"OBSERVAÇÃO", true}}, true, {"DESCRICAO", "PLACA", "OBS"}, 150, 200, 0, "OBS", ""},
      // The field shows; the column bound to "Apelido" is not named "APELIDO": it keeps its width.
      {"nome em outra caixa", {{"APELIDO", true}}, true, {"DESCRICAO", "PLACA", "Apelido"}, 0, 200, 70, "APELIDO", ""},
      {"fechar sem OK", {{"DESCRIÇÃO", false}, {"OBSERVAÇÃO", true}}, false, {"DESCRICAO", "PLACA"}, 0, 200, 0, "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Grade g;
    TfrmColunasSelecao dlg(nullptr, g.modelo, &g.grade, "Veículos", {QString()});
    Executar(dlg, c.marcar, c.ok);
    EXPECT_EQ(dlg.result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(g.Visiveis(), c.visiveis);
    EXPECT_EQ(g.grade.columnWidth(3), c.larguraObs);
    EXPECT_EQ(g.grade.columnWidth(1), c.larguraDescricao);
    EXPECT_EQ(g.grade.columnWidth(4), c.larguraApelido);
    EXPECT_EQ(dlg.ListaMostrar(), c.mostrar);
    EXPECT_EQ(dlg.ListaOcultar(), c.ocultar);
  }
}

TEST(ColunasSelecao, TextoVirgulasCitaOQuePrecisa) {
  EXPECT_EQ(cliente::TextoVirgulas({"A", "B C", "D,E", "F\"G"}), "A,\"B C\",\"D,E\",\"F\"\"G\"");
  EXPECT_EQ(cliente::TextoVirgulas({}), "");
}

}  // namespace
