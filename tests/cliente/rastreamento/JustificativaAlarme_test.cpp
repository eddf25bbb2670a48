// The alarm justification dialog: two texts back on OK (empty ones too), Esc cancelling from
// either field, a pre-filled multi-line observation kept, and Enter moving on in the memo too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "cliente/rastreio/unJustificativaAlarme.h"
#include "tests/cliente/base/qt_suporte.h"

namespace {

using cliente::alarmes::TFrmJustificativaAlarme;

void Tecla(QWidget* alvo, int tecla) {
  QKeyEvent p(QEvent::KeyPress, tecla, Qt::NoModifier);
  QApplication::sendEvent(alvo, &p);
}

TEST(JustificativaAlarme, TextosDeVoltaEscCancelaEnterAvanca) {
  struct Caso {
    const char* nome;
    QString descricao, observacao;
    // What the dispatcher does once the dialog is up: the field Esc goes to (nullptr: save).
    bool esc;
    bool noMemo;
    int resultado;
  };
  const Caso casos[] = {
      {"vazios", "", "", false, false, QDialog::Accepted},
      {"linhas", "Desvio", "primeira\nsegunda", false, false, QDialog::Accepted},
      {"esc na descricao", "x", "", true, false, QDialog::Rejected},
      {"esc no memo", "x", "y", true, true, QDialog::Rejected},
  };
  for (const Caso& c : casos) {
    TFrmJustificativaAlarme dlg(nullptr);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Justificativa Alarme"));
    dlg.edtDescricao->setText(c.descricao);
    dlg.edtObs->setPlainText(c.observacao);
    QTimer::singleShot(0, &dlg, [&] {
      if (c.esc) {
        QWidget* alvo = c.noMemo ? static_cast<QWidget*>(dlg.edtObs) : dlg.edtDescricao;
        alvo->setFocus();
        Tecla(alvo, Qt::Key_Escape);
      } else {
        dlg.actGravar->trigger();
      }
    });
    EXPECT_EQ(dlg.exec(), c.resultado) << c.nome;
    EXPECT_EQ(dlg.GetDescricao(), c.descricao) << c.nome;
    EXPECT_EQ(dlg.GetObservacao(), c.observacao) << c.nome;
  }
}

TEST(JustificativaAlarme, EnterNoMemoAvancaSemNovaLinha) {
  TFrmJustificativaAlarme dlg(nullptr);
  dlg.show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return dlg.isVisible(); }));
  dlg.activateWindow();
  dlg.edtObs->setPlainText("obs");
  dlg.edtObs->setFocus();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return dlg.edtObs->hasFocus(); }));
  Tecla(dlg.edtObs, Qt::Key_Return);
  EXPECT_EQ(dlg.GetObservacao(), "obs");
  EXPECT_FALSE(dlg.edtObs->hasFocus());
  dlg.close();
}

}  // namespace
