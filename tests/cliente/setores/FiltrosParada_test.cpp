// The stop-point and speed filters and the trip statistics window offscreen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

#include "cliente/rastreio/unFiltrarHistorico.h"
#include "tests/cliente/base/qt_suporte.h"

using namespace cliente::setores;

// Checks the small history dialogs without a database, by setting their fields and reading back
// text, operator, result or size. Stop times go in and out as fractions of a day, so 90.0 / 86400
// shows as 00:01:30. A refused entry gives one message and leaves the dialog open, while a valid
// one closes it as accepted.
TEST(FiltrosHistorico, PontosDeParadaTempoOperadorERecusas) {
  TfrmFiltrarHistoricoPontosParada d(nullptr);
  d.SetTempoParada(90.0 / 86400);
  EXPECT_EQ(d.EdtTempoDeParada->text(), "00:01:30");
  EXPECT_NEAR(d.GetTempoParada() * 86400, 90, 1e-6);
  d.show();
  struct Caso {
    QString tempo;
    int operador;
    QString mensagem;
  };
  // No comparison chosen yet, then bad times with one chosen.
  for (const auto& c : std::vector<Caso>{{"000200", -1, "Escolha o operador (maior igual ou menor igual)"},
                                         {"", 0, "Tempo de parada está em formato inválido."},
                                         {"002575", 0, "Tempo de parada está em formato inválido."}}) {
    // 000200 is a valid two minutes, so only the missing operator can stop it; 002575 fails on its
    // 75 seconds.
    d.EdtTempoDeParada->setText(c.tempo);
    // The cases share one dialog and a checked button stays checked, so the case without an
    // operator has to run first.
    if (c.operador >= 0) d.RgOperador->button(c.operador)->setChecked(true);
    teste_cliente::TRespondedor r;
    d.btnAplicarClick();
    EXPECT_EQ(r.Textos(), QStringList{c.mensagem}) << c.tempo.toStdString();
    EXPECT_TRUE(d.isVisible());
  }
  for (const auto& [indice, operador] : std::vector<std::pair<int, QString>>{{0, ">"}, {1, "<"}}) {
    TfrmFiltrarHistoricoPontosParada ok(nullptr);
    ok.SetTempoParada(120.0 / 86400);
    ok.RgOperador->button(indice)->setChecked(true);
    ok.show();
    ok.btnAplicarClick();
    EXPECT_EQ(ok.result(), QDialog::Accepted);
    EXPECT_EQ(ok.GetOperador(), operador);
  }
  TfrmFiltroVelocidade v(nullptr);
  v.edtVelocidade->setValue(80);
  v.RgOperador->button(1)->setChecked(true);
  EXPECT_EQ(v.Operador(), "<");
  v.RgOperador->button(0)->setChecked(true);
  EXPECT_EQ(v.Operador(), ">");
}

TEST(FiltrosHistorico, EstatisticasVintePixelsPorLinhaMaisVinte) {
  for (int linhas : {12, 0}) {
    TfrmRastreamentoEstatisticas d(nullptr);
    for (int i = 0; i < linhas; ++i) d.AdicionarInformacao(i % 3 ? "Distância Total" : "", i % 3 ? "1.00 Km" : "");
    d.show();
    // Blank rows count too: 12 rows, four of them blank (0, 3, 6 and 9), give 260 pixels, and an
    // empty grid still keeps 20.
    EXPECT_EQ(d.grdInformacoes->height(), 20 * linhas + 20);
    EXPECT_EQ(d.grdInformacoes->topLevelItemCount(), linhas);
  }
}
