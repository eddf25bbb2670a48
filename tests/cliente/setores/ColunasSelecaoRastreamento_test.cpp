// The tracking grids' column chooser over a real grid and table model: which fields each kind of
// grid offers, their captions, and what OK does to the columns.
#include <gtest/gtest.h>

#include <map>

#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "cliente/base/ModeloTabela.h"
#include "cliente/rastreio/unColunasSelecaoRastreamento.h"

namespace {

using cliente::TfrmColunasSelecaoRastreamento;
using tabelas::DefCampo;

DefCampo Campo(const char* nome, const char* rotulo, int largura) {
  DefCampo c;
  c.Nome = nome;
  c.Rotulo = rotulo;
  c.Largura = largura;
  return c;
}

// A sector grid: CODIGO hidden by design (one unit wide), SETOR and M shown, VEICULO hidden by the
// user, "Placa" (not in upper case) shown, PREVISAO with no width given and hidden.
struct Grade {
  Grade() {
    tabela.CriarLocal({Campo("CODIGO", "Código", 1), Campo("SETOR", "Setor", 120), Campo("MANUT", "M", 20),
                       Campo("VEICULO", "Veículo", 90), Campo("Placa", "Placa", 70),
                       Campo("PREVISAO", "Previsão", -1)});
    grade.setModel(&modelo);
    modelo.ConfigurarColunas(grade);
    grade.setColumnHidden(3, true);
    grade.setColumnHidden(5, true);
  }
  QStringList Visiveis() const {
    QStringList r;
    for (int c = 0; c < modelo.columnCount(); ++c)
      if (!grade.isColumnHidden(c)) r << modelo.Campo(c);
    return r;
  }
  QStringList Itens(TfrmColunasSelecaoRastreamento& d) const {
    QStringList r;
    for (int i = 0; i < d.clbColunas->count(); ++i) r << d.clbColunas->item(i)->text();
    return r;
  }
  tabelas::Tabela tabela{"Setores"};
  cliente::ModeloTabela modelo{tabela};
  QTableView grade;
};

TEST(ColunasSelecaoRastreamento, OfereceConformeOTipoDeGradeELegendas) {
  struct Caso {
    const char* nome;
    bool remota;
    QStringList ocultos;
    QStringList itens;
  };
  const Caso casos[] = {
      // One unit wide: offered over a remote table only; "M" reads as maintenance, accents kept.
      {"tabela remota", true, {}, {"CÓDIGO", "SETOR", "MANUTENÇÃO", "VEÍCULO", "PLACA", "PREVISÃO"}},
      {"tabela em memoria", false, {}, {"SETOR", "MANUTENÇÃO", "VEÍCULO", "PLACA", "PREVISÃO"}},
      // Hidden names are compared exactly: "placa" hides nothing, "Placa" hides it.
      {"oculto em outra caixa", false, {"placa"}, {"SETOR", "MANUTENÇÃO", "VEÍCULO", "PLACA", "PREVISÃO"}},
      {"oculto exato", false, {"Placa", "SETOR"}, {"MANUTENÇÃO", "VEÍCULO", "PREVISÃO"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Grade g;
    TfrmColunasSelecaoRastreamento dlg(nullptr, g.modelo, &g.grade, c.ocultos, "Setores", c.remota);
    EXPECT_EQ(dlg.objectName(), "frmColunasSelecaoRastreamento");
    EXPECT_EQ(dlg.windowTitle(), "Colunas");
    EXPECT_EQ(dlg.Chave(), "Setores");
    EXPECT_EQ(g.Itens(dlg), c.itens);
  }
}

TEST(ColunasSelecaoRastreamento, OkMantemEscondeEMostra) {
  Grade g;
  g.grade.setColumnWidth(3, 90);
  TfrmColunasSelecaoRastreamento dlg(nullptr, g.modelo, &g.grade, {}, "Setores", false);
  const std::map<QString, bool> marcar{{"SETOR", true}, {"MANUTENÇÃO", false}, {"VEÍCULO", true}};
  QTimer::singleShot(0, &dlg, [&] {
    // Opened with the visible fields checked.
    EXPECT_EQ(dlg.clbColunas->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg.clbColunas->item(2)->checkState(), Qt::Unchecked);
    for (int i = 0; i < dlg.clbColunas->count(); ++i)
      if (auto m = marcar.find(dlg.clbColunas->item(i)->text()); m != marcar.end())
        dlg.clbColunas->item(i)->setCheckState(m->second ? Qt::Checked : Qt::Unchecked);
    dlg.btnOk->click();
  });
  dlg.exec();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // SETOR stays, M goes, VEICULO comes back with its own width, Placa (still checked) stays.
  EXPECT_EQ(g.Visiveis(), (QStringList{"CODIGO", "SETOR", "VEICULO", "Placa"}));
  EXPECT_EQ(dlg.ListaMostrar(), "VEICULO");
  EXPECT_EQ(dlg.ListaOcultar(), "MANUT");
  EXPECT_EQ(g.grade.columnWidth(3), 90);
}

}  // namespace
