// The roster programming dialog offscreen (no server: it only builds its calendar and checks its
// fields): the month's week rows, day selection by cell and by the even, odd and clear boxes, and
// the "Ok" checks with their messages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "cliente/cadastros/escalas/unEscalaProgramacao.h"
#include "tests/cliente/base/qt_suporte.h"

namespace {

using cliente::TfrmEscalaProgramacao;
using teste_cliente::TRespondedor;

TEST(EscalaProgramacao, CalendarioDoMesESelecaoDeDias) {
  // January 2027 starts on a Friday: 31 days on six week rows, the 31st a Sunday.
  TfrmEscalaProgramacao d(nullptr, "2027", "1");
  EXPECT_EQ(d.windowTitle(), "Programação de Escalas");
  EXPECT_EQ(d.grbMes->title(), "Janeiro de 2027");
  ASSERT_EQ(d.grdCalendario->rowCount(), 6);
  EXPECT_EQ(d.grdCalendario->horizontalHeaderItem(0)->text(), "Dom");
  EXPECT_EQ(d.grdCalendario->item(0, 5)->text(), "1");
  EXPECT_EQ(d.grdCalendario->item(5, 0)->text(), "31");
  EXPECT_EQ(d.grdCalendario->item(0, 0), nullptr);
  d.SelecionarCelula(5, 0);
  d.SelecionarCelula(0, 0);  // an empty cell does nothing
  EXPECT_EQ(d.DiasSelecionados, (std::set<int>{31}));
  d.SelecionarCelula(5, 0);
  EXPECT_TRUE(d.DiasSelecionados.empty());

  // Day 2 by hand, then the even days twice: each even day once.
  d.SelecionarCelula(0, 6);
  d.ckPares->setChecked(true);
  d.ckPares->setChecked(false);
  d.ckPares->setChecked(true);
  EXPECT_EQ(d.DiasSelecionados.size(), 15u);
  d.ckImpares->setChecked(true);
  EXPECT_EQ(d.DiasSelecionados.size(), 31u);
  d.ckDesmarcar->setChecked(true);
  EXPECT_TRUE(d.DiasSelecionados.empty());
}

// The user's own means: a click on a day chooses it once; the arrow keys choose the day they move
// to, and an empty cell they pass does nothing; the grid's first focus chooses nothing.
TEST(EscalaProgramacao, DiasPeloMouseEPeloTeclado) {
  TfrmEscalaProgramacao d(nullptr, "2027", "1");  // the 1st a Friday (row 0, column 5)
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QTableWidget* g = d.grdCalendario;
  g->setFocus();
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(0, 5)).center());
  EXPECT_EQ(d.DiasSelecionados, (std::set<int>{1}));
  QTest::keyClick(g, Qt::Key_Right);  // the 2nd
  EXPECT_EQ(d.DiasSelecionados, (std::set<int>{1, 2}));
  QTest::keyClick(g, Qt::Key_Down);  // the 9th
  QTest::keyClick(g, Qt::Key_Left);  // the 8th
  EXPECT_EQ(d.DiasSelecionados, (std::set<int>{1, 2, 8, 9}));
  QTest::keyClick(g, Qt::Key_Up);  // the 1st again: it leaves
  EXPECT_EQ(d.DiasSelecionados, (std::set<int>{2, 8, 9}));
  QTest::keyClick(g, Qt::Key_Left);  // an empty cell before the 1st
  EXPECT_EQ(d.DiasSelecionados, (std::set<int>{2, 8, 9}));
  // The marks the grid paints follow.
  EXPECT_TRUE(g->item(1, 5)->data(Qt::UserRole + 1).toBool());
  EXPECT_FALSE(g->item(0, 5)->data(Qt::UserRole + 1).toBool());
}

TEST(EscalaProgramacao, OkSoComDiasEHorariosValidos) {
  struct Caso {
    bool dia;
    const char* inicio;
    const char* duracao;
    const char* mensagem;  // "" : the dialog closes with OK
  } casos[] = {
      {false, "2200", "0800", "Ao menos um dia deve ser selecionado"},
      {true, "", "0800", "O campo \"Início Turno\" deve ser preenchido com um horário válido"},
      {true, "2200", "2500", "O campo \"Duração\" deve ser preenchido com um horário válido"},
      {true, "2200", "0800", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.inicio) + " " + c.duracao);
    TfrmEscalaProgramacao d(nullptr, "2026", "3");
    d.show();
    if (c.dia) d.SelecionarCelula(0, 0);  // March 2026 starts on a Sunday
    QTest::keyClicks(d.edtInicioTurno, c.inicio);
    QTest::keyClicks(d.edtDuracao, c.duracao);
    EXPECT_EQ(d.btnOk->isEnabled(), !*c.mensagem);
    TRespondedor respondedor;
    d.btnOkClick();
    if (*c.mensagem) {
      ASSERT_EQ(respondedor.Textos().size(), 1);
      EXPECT_EQ(respondedor.Textos()[0].toStdString(), c.mensagem);
      EXPECT_TRUE(d.isVisible());
    } else {
      EXPECT_TRUE(respondedor.Textos().isEmpty());
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_EQ(d.edtInicioTurno->text(), "22:00");
    }
  }
}

}  // namespace
