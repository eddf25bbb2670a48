// The history points window end to end against the process's one PonteCliente on the
// demonstration database (loopback, Qt offscreen): yesterday from hour 0 reads up to today 00:00
// and prints yesterday's date with " 24:00", a vehicle chosen under two operations prints two
// blocks, the day's hour rule, and the positions of another company's vehicle never come back.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/unRelatorioHistorico.h"
#include "cliente/impressao/uRelatorio.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using cliente::TfrmRelatorioHistorico;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;
using teste_janelas::TextoPdf;

class RelatoriosHistorico : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_historico"; }
  void PrepararBanco() override {
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    Executar(
        "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 106) "
        "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)");
    // Vehicle 12's positions: yesterday 08:00 (40 km/h) and today 00:00 (55 km/h, the end of
    // yesterday's 24:00), and today 00:00:01, past it.
    for (const char* sql :
         {"DELETE FROM RASTREAMENTO_HISTORICO WHERE CODIGO IN (9301, 9302, 9303)",
          "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, VELOCIDADE) VALUES "
          "(9301, 12, 12, CURRENT_DATE - 1 + TIME '08:00:00', 40)",
          "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, VELOCIDADE) VALUES "
          "(9302, 12, 12, CAST(CURRENT_DATE AS TIMESTAMP), 55)",
          "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, VELOCIDADE) VALUES "
          "(9303, 12, 12, CURRENT_DATE + TIME '00:00:01', 77)",
          // A vehicle of another company with a position.
          "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, APAGADO) VALUES (9301, 'OUTRA', "
          "'OUT9301', 9301, 'F') MATCHING (CODIGO)",
          "DELETE FROM RASTREAMENTO_HISTORICO WHERE CODIGO = 9304",
          "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, VELOCIDADE) VALUES "
          "(9304, 9301, 9301, CURRENT_DATE - 1 + TIME '09:00:00', 30)"})
      Executar(sql);
  }
  TfrmRelatorioHistorico* Abrir() {
    QAction* item = programa.Principal->Item("RelatriodeHistrico1");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioHistorico* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmRelatorioHistorico*>(programa.Principal->Formulario("frmRelatorioHistorico"));
      return j && j->isVisible() && j->Moldura->Veiculos().Ativa();
    }));
    return j;
  }
};
TESTE_CLI_COMPARTILHADA(RelatoriosHistorico);

TEST_F(RelatoriosHistorico, OntemAte24HorasEUmBlocoPorOperacao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Relatório de Histórico");
  TRespondedor respondedor;
  j->btnImprimir->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar pelo menos um veículo!"); }));

  // A start hour not below the end hour becomes the end hour - 1.
  j->spnDiaHoraFim->setValue(10);
  j->spnDiaHoraIni->setValue(10);
  j->spnDiaHoraIniChange();
  EXPECT_EQ(j->spnDiaHoraIni->value(), 9);

  // Yesterday: the end hour becomes 24.
  const QDate ontem = QDate::currentDate().addDays(-1);
  j->edtDiaDataIni->setText(ontem.toString("dd/MM/yyyy"));
  j->edtDiaDataIniChange();
  EXPECT_EQ(j->spnDiaHoraFim->value(), 24);
  j->spnDiaHoraIni->setValue(0);

  // Vehicle 12 under every operation it is listed in ("TODAS" lists it once per operation).
  auto& m = j->Moldura->ModeloVeiculos();
  for (int i = 0; i < m.rowCount(); ++i)
    if (j->Moldura->VeiculoDaLinha(i).CodigoVeiculo == 12) j->Moldura->grdVeiculosCellClick(i, 0);
  ASSERT_FALSE(j->Moldura->Selecao().Vazia());
  const auto pdf = pasta / "historico.pdf";
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) { cliente::GerarPDF(r, pdf); };
  j->btnImprimir->click();
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
  const double hoje =
      plataforma::CodificarData(QDate::currentDate().year(), QDate::currentDate().month(), QDate::currentDate().day());
  EXPECT_DOUBLE_EQ(j->UltimoPeriodo().Inicio, hoje - 1);
  EXPECT_DOUBLE_EQ(j->UltimoPeriodo().Fim, hoje);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << respondedor.Textos().join(" | ").toStdString();
  const std::string texto = TextoPdf(pdf);
  const std::string d = ontem.toString("dd/MM/yyyy").toStdString();
  for (const std::string& esperado :
       {std::string("PONTOS DE HISTÓRICO"), "PERÍODO de " + d + " 00:00 até " + d + " 24:00", std::string("40"),
        std::string("55"), std::string("OPERAÇÃO")})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  EXPECT_EQ(texto.find(" 77 "), std::string::npos) << texto;
  size_t blocos = 0;
  for (size_t p = texto.find("OPERAÇÃO"); p != std::string::npos; p = texto.find("OPERAÇÃO", p + 1)) ++blocos;
  EXPECT_EQ(blocos, j->Moldura->Selecao().Itens().size()) << texto;
}

TEST_F(RelatoriosHistorico, VeiculoDeOutraEmpresaNaoDevolvePosicoes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  tabelas::Tabela historico("PeriodicosHistorico.VeiculosHistorico", programa.DM->RemoteAdapterRelatorios());
  struct Caso {
    int veiculo;
    bool linhas;
  };
  for (const Caso& k : {Caso{12, true}, Caso{9301, false}}) {
    historico.Fechar();
    historico.DefinirParametro("CODIGO_VEICULO", k.veiculo);
    historico.DefinirParametro("DATA_INI", 0.0);
    historico.DefinirParametro("DATA_FIM", 1e6);
    historico.DefinirParametro("CODIGOEMPRESA", 9301);  // the session's company answers, whatever is sent
    historico.Abrir();
    EXPECT_EQ(!historico.Vazia(), k.linhas) << k.veiculo;
  }
}

}  // namespace
