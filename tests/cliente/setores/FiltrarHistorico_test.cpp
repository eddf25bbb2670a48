// The history filter against a real PonteCliente (demo seed and two visiting periods of its own):
// the period's hours, the owner's operation as a condition of the periods, the date limits of a
// restricted dialog and the service option behind the calibration lock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cmath>

#include "cliente/rastreio/unFiltrarHistorico.h"
#include "cliente/web/correcao/unNomeCoordenadas.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::setores::IDonoOperacao;
using cliente::setores::TfrmFiltrarHistoricoRastreamento;

// Drives the history filter dialog against a test database seeded with one period for operation 1
// and one for operation 2. PrepararBanco and ConfigurarCliente supply the rows and the password
// hash, SetUp logs in, and Dialogo builds a fresh dialog on that session. The tests then fill the
// dialog's public fields, run its action or send keys, and read back its result, its computed
// start and end, or the message texts a responder gathered.
constexpr const char* kSenhaCalibragem = "Calibra 42";

// A screen of one operation, as the single-vehicle screen will be.
class TDonoOperacao : public QWidget, public IDonoOperacao {
public:
  explicit TDonoOperacao(int operacao) : fOperacao(operacao) {}
  int CodigoOperacaoDono() const override { return fOperacao; }

private:
  int fOperacao;
};

class FiltrarHistorico : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_filtrar_historico"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    // DURACAO is a fraction of a day: 0.166666666666667 is 4 hours, so 22:00 ends at 02:00, and
    // 0.333333333333333 is 8 hours, so 06:00 ends at 14:00. MATCHING (CODIGO) updates a row that
    // already exists, so a second run adds no duplicates.
    teste_cli::ExecutarLote(
        texto,
        {"UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, "
         "TIPOPERIODO, APAGADO) VALUES (9801, 'NOITE A', TIMESTAMP '1899-12-30 22:00:00', 0.166666666666667, 1, 1, "
         "'A', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, "
         "TIPOPERIODO, APAGADO) VALUES (9802, 'MANHA A', TIMESTAMP '1899-12-30 06:00:00', 0.333333333333333, 1, 2, "
         "'A', 'F') MATCHING (CODIGO)"});
  }
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("Seguranca", "SenhaCalibragem", teste_cli::Hash(kSenhaCalibragem));
  }
  void SetUp() override {
    Nucleo::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the login would run on a half-built fixture.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(EntrarComo("ADMIN"));
  }
  // The caller owns the dialog. Declare the owner widget before it, as the tests do, so that the
  // dialog is destroyed first and a Qt parent never deletes what the unique_ptr still holds.
  std::unique_ptr<TfrmFiltrarHistoricoRastreamento> Dialogo(QWidget* dono) {
    return std::make_unique<TfrmFiltrarHistoricoRastreamento>(dono, cliente::setores::SessaoDoModulo(*dm));
  }
  static QStringList Periodos(const TfrmFiltrarHistoricoRastreamento& d) {
    QStringList r;
    for (int i = 0; i < d.cbxPeriodoVisita->count(); ++i) r << d.cbxPeriodoVisita->itemText(i);
    return r;
  }
};
TESTE_CLI_COMPARTILHADA(FiltrarHistorico);

TEST_F(FiltrarHistorico, PeriodoQueCruzaAMeiaNoiteTerminaNoDiaSeguinte) {
  TDonoOperacao dono(1);
  auto d = Dialogo(&dono);
  d->show();
  EXPECT_TRUE(d->crbPeriodoVisita->isChecked());
  EXPECT_EQ(Periodos(*d), QStringList{"NOITE A"});
  EXPECT_EQ(d->edtHoraInicioVisita->text(), "22:00");
  EXPECT_EQ(d->edtHoraTerminoVisita->text(), "02:00");
  EXPECT_EQ(d->EdtHoraFinal->text(), "02:00");
  EXPECT_TRUE(d->btnSalvar->isEnabled());
  EXPECT_FALSE(d->EdtDataInicial->isEnabled());
  const double hoje = std::floor(plataforma::Agora());
  EXPECT_NEAR(d->DataHoraInicial(), hoje + 22.0 / 24, 1e-9);
  // 02:00 is earlier than 22:00, so the end falls on the next day, four hours after the start.
  EXPECT_NEAR(d->DataHoraFinal(), hoje + 1 + 2.0 / 24, 1e-9);
  // Equal hours add no day.
  d->edtHoraTerminoVisita->setText("22:00");
  EXPECT_NEAR(d->DataHoraFinal(), d->DataHoraInicial(), 1e-9);
  // The other operation's periods, and none without an owner of one operation.
  TDonoOperacao outro(2);
  auto d2 = Dialogo(&outro);
  d2->show();
  EXPECT_EQ(Periodos(*d2), QStringList{"MANHA A"});
  EXPECT_EQ(d2->edtHoraTerminoVisita->text(), "14:00");
  auto d3 = Dialogo(nullptr);
  d3->show();
  EXPECT_TRUE(Periodos(*d3).contains("MANHA A") && Periodos(*d3).contains("NOITE A"));
}

TEST_F(FiltrarHistorico, ModoPeriodoEDatasRestritas) {
  TDonoOperacao dono(1);
  auto d = Dialogo(&dono);
  d->RestringirDatas = true;
  // Both limits fall at noon. The accepted case below ends on 20 March at 23:59, later than 20
  // March 12:00, so the limits have to hold by day and not by hour.
  d->DataMinima = plataforma::CodificarData(2025, 3, 10) + 0.5;
  d->DataMaxima = plataforma::CodificarData(2025, 3, 20) + 0.5;
  d->EdtDataInicial->setText("09032025");
  d->EdtDataFinal->setText("15032025");
  d->crbPeriodoDatas->setChecked(true);
  d->show();
  EXPECT_FALSE(d->edtDataVisita->isEnabled());
  EXPECT_TRUE(d->btnSalvar->isEnabled());
  teste_cliente::TRespondedor r;
  d->aclEnviarExecute();
  EXPECT_EQ(r.Textos(), QStringList{"Data informada é maior do que o valor permitido"});
  // Rejected is also the result of a dialog that has not been closed, so this shows that nothing
  // accepted it.
  EXPECT_EQ(d->result(), QDialog::Rejected);
  // Inside the limits the dialog answers OK with the period typed.
  auto ok = Dialogo(&dono);
  ok->RestringirDatas = true;
  ok->DataMinima = d->DataMinima;
  ok->DataMaxima = d->DataMaxima;
  ok->EdtDataInicial->setText("10032025");
  ok->EdtDataFinal->setText("20032025");
  ok->EdtHoraFinal->setText("2359");
  ok->crbPeriodoDatas->setChecked(true);
  ok->show();
  ok->aclEnviarExecute();
  EXPECT_EQ(ok->result(), QDialog::Accepted);
  // 2359, typed without a colon, reads as 23:59, which is 1439 of the day's 1440 minutes.
  EXPECT_NEAR(ok->DataHoraFinal(), plataforma::CodificarData(2025, 3, 20) + (23 * 60 + 59) / 1440.0, 1e-9);
  // An hour that is none holds "Enviar".
  ok->EdtHoraInicial->setText("");
  EXPECT_FALSE(ok->btnSalvar->isEnabled());
  EXPECT_THROW(ok->DataHoraInicial(), EConvertError);
}

TEST_F(FiltrarHistorico, OpcaoDeServicoSoComASenhaDeCalibragem) {
  auto d = Dialogo(nullptr);
  d->show();
  QApplication::setActiveWindow(d.get());
  // Answers the real prompt with `senha` when it opens.
  const auto responder = [](const QString& senha) {
    auto* vigia = new QTimer;
    QObject::connect(vigia, &QTimer::timeout, [vigia, senha] {
      auto* p = qobject_cast<cliente::web::TFrmNomeCoordenadas*>(QApplication::activeModalWidget());
      if (!p || !p->isVisible()) return;
      p->edtPassw->setText(senha);
      p->btnSalvar->click();
      vigia->deleteLater();
    });
    vigia->start(5);
  };
  {
    teste_cliente::TRespondedor r;
    responder("errada");
    QTest::keyClick(d.get(), Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return !r.Textos().isEmpty(); }));
    EXPECT_EQ(r.Textos(), QStringList{"Senha inválida!"});
    EXPECT_TRUE(d->ckForcarBaixa->isHidden());
  }
  responder(kSenhaCalibragem);
  QApplication::setActiveWindow(d.get());
  QTest::keyClick(d.get(), Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !d->ckForcarBaixa->isHidden(); }));
  // The two options exclude each other.
  QApplication::setActiveWindow(d.get());
  // Focus alone clears the other option, before this one is checked. The window is made active
  // first because a widget gets keyboard focus only in the active window, and the wait lets the
  // event loop deliver the change.
  d->ckForcarBaixa->setFocus();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !d->ckSomenteEmBanco->isChecked(); }));
  d->ckForcarBaixa->setChecked(true);
  d->ckSomenteEmBanco->setFocus();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !d->ckForcarBaixa->isChecked(); }));
  EXPECT_FALSE(d->ForcarBaixa());
}

}  // namespace
