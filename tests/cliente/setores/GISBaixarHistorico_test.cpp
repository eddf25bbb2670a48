// The GIS editor's history download dialog against a real PonteCliente (demo seed plus two periods
// of its own while it runs): the vehicles of the user's control groups by search text, the row
// under the cursor marked, the periods of its operation only, the hours a period gives, and each
// check of OK.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <cmath>

#include "cliente/base/ModeloTabela.h"
#include "cliente/setores/gis/unBaixarHistorico.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

class BaixarHistorico : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_baixar_historico"; }
  bool PonteCompartilhada() const override { return true; }
  // The periods live only while the test runs: the process's other suites list operation 1's.
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    Executar(
        "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, CODIGOEMPRESA, CODIGOOPERACOES, "
        "TIPOPERIODO, APAGADO) VALUES (9811, 'NOITE GIS', TIMESTAMP '1899-12-30 22:00:00', TIME '06:00:00', 1, 1, "
        "'A', 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, CODIGOEMPRESA, CODIGOOPERACOES, "
        "TIPOPERIODO, APAGADO) VALUES (9812, 'VARRICAO GIS', TIMESTAMP '1899-12-30 07:00:00', TIME '11:00:00', 1, "
        "2, 'A', 'F') MATCHING (CODIGO)");
    ASSERT_TRUE(EntrarComo("ADMIN"));
  }
  void TearDown() override {
    Executar("DELETE FROM PERIODOS WHERE CODIGO IN (9811, 9812)");
    Nucleo::TearDown();
  }
  static QStringList Periodos(const cliente::TfrmBaixarHistorico& d) {
    QStringList r;
    for (int i = 0; i < d.cbxPeriodo->count(); ++i) r << d.cbxPeriodo->itemText(i);
    return r;
  }
  // The grid row of the first vehicle of that operation.
  static int LinhaDaOperacao(cliente::TfrmBaixarHistorico& d, int operacao) {
    for (int i = 0; i < d.qryVeiculos.QuantidadeRegistros(); ++i)
      if (Valor(d, i, "CODIGOOPERACOES").ComoInteiro() == operacao) return i;
    return -1;
  }
  // Grid row `linha` (0-based) of the vehicles.
  static tabelas::Valor Valor(cliente::TfrmBaixarHistorico& d, int linha, const char* campo) {
    return d.qryVeiculos.ValorNaLinha(linha + 1, d.qryVeiculos.IndiceCampo(campo));
  }
  static void IrPara(cliente::TfrmBaixarHistorico& d, int linha) {
    d.grdVeiculos->selectionModel()->setCurrentIndex(d.grdVeiculos->model()->index(linha, 1),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  static QString Ok(cliente::TfrmBaixarHistorico& d) {
    teste_cliente::TRespondedor caixas;
    d.btnSalvar->click();
    return caixas.Textos().value(0);
  }
};
TESTE_CLI_COMPARTILHADA(BaixarHistorico);

TEST_F(BaixarHistorico, VeiculoMarcadoPeriodosDaOperacaoEHoras) {
  cliente::TfrmBaixarHistorico d(nullptr, *dm);
  d.show();
  EXPECT_EQ(d.cbxPeriodo->count(), 0) << "no periods before a search found vehicles";
  d.edtBusca->setText("");
  d.ProcurarVeiculos();
  ASSERT_GT(d.qryVeiculos.QuantidadeRegistros(), 0);
  const int op1 = LinhaDaOperacao(d, 1), op2 = LinhaDaOperacao(d, 2);
  ASSERT_GE(op1, 0);
  ASSERT_GE(op2, 0);
  IrPara(d, op1);
  EXPECT_EQ(Valor(d, op1, "SELECIONADO").ComoTexto(), "T");
  EXPECT_TRUE(Periodos(d).contains("NOITE GIS"));
  EXPECT_FALSE(Periodos(d).contains("VARRICAO GIS"));
  d.cbxPeriodo->setCurrentIndex(Periodos(d).indexOf("NOITE GIS"));
  EXPECT_EQ(d.edtHoraInicio->text(), "22:00");
  EXPECT_EQ(d.edtHoraFinal->text(), "06:00");
  // A span from ten at night to six in the morning passes; the caller ends it on the next day.
  EXPECT_EQ(Ok(d), "");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_LT(d.DataHoraFinal(), d.DataHoraInicial());
  EXPECT_NEAR(d.DataHoraInicial() - std::floor(d.DataHoraInicial()), 22.0 / 24, 1e-6);
  EXPECT_EQ(d.CodigoVeiculo(), Valor(d, op1, "CODIGO").ComoInteiro());

  // Another operation's vehicle: the period is cleared and only its periods are offered; the
  // row left is unmarked.
  IrPara(d, op2);
  EXPECT_EQ(Valor(d, op1, "SELECIONADO").ComoTexto(), "F");
  EXPECT_EQ(Valor(d, op2, "SELECIONADO").ComoTexto(), "T");
  EXPECT_EQ(d.cbxPeriodo->currentIndex(), -1);
  EXPECT_TRUE(Periodos(d).contains("VARRICAO GIS"));
  EXPECT_FALSE(Periodos(d).contains("NOITE GIS"));
}

TEST_F(BaixarHistorico, CadaVerificacaoDoOkComSuaMensagem) {
  cliente::TfrmBaixarHistorico d(nullptr, *dm);
  d.show();
  // No vehicle found: the vehicle message even with hours typed.
  d.edtBusca->setText("NENHUM VEICULO ASSIM");
  d.ProcurarVeiculos();
  d.edtHoraInicio->setText("08:00");
  d.edtHoraFinal->setText("09:00");
  EXPECT_EQ(Ok(d), "É obrigatório selecionar pelo menos um veículo!");
  d.edtBusca->setText("");
  d.ProcurarVeiculos();
  IrPara(d, LinhaDaOperacao(d, 1));
  EXPECT_EQ(Ok(d), "Período deve ser informado.");
  d.cbxPeriodo->setCurrentIndex(Periodos(d).indexOf("NOITE GIS"));
  struct Caso {
    const char *inicio, *fim, *mensagem;
  } casos[] = {
      {"25:00", "06:00", "Horário de Início é inválido"},
      {"22:00", "06:7_", "Horário Fim é inválido"},
      {"07:30", "07:30", "Hora inicial não pode ser igual à hora final."},
  };
  for (const auto& c : casos) {
    d.edtHoraInicio->setText(c.inicio);
    d.edtHoraFinal->setText(c.fim);
    EXPECT_EQ(Ok(d), QString::fromUtf8(c.mensagem)) << c.inicio << " " << c.fim;
    EXPECT_TRUE(d.isVisible());
  }
}

}  // namespace
