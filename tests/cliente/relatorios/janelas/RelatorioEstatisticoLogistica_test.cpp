// The logistics statistics window end to end against the process's one PonteCliente on the
// demonstration database (Qt offscreen): the period edits, the checks before the request, the
// request made with the selected vehicle's own operation and the printed times and percentages.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <filesystem>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoLogistica.h"
#include "cliente/impressao/uRelatorio.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using namespace teste_cli;
using cliente::TfrmRelatorioEstatisticoLogistica;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

TEST(TextosLogistica, DuracoesEmHorasInteirasEPercentuais) {
  struct {
    double dias;
    const char* texto;
  } duracoes[] = {{0, "0h00m"}, {1.5 + 20.0 / 1440, "36h20m"}, {20.0 / 1440, "0h20m"}, {5 + 9.0 / 1440, "120h09m"}};
  for (const auto& c : duracoes) EXPECT_EQ(TfrmRelatorioEstatisticoLogistica::TextoDuracao(c.dias), c.texto) << c.dias;
  EXPECT_EQ(TfrmRelatorioEstatisticoLogistica::TextoPercentual(0), "(0%)");
  EXPECT_EQ(TfrmRelatorioEstatisticoLogistica::TextoPercentual(33.33), "(33,33%)");
}

class RelatorioLogistica : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_relatorio_logistica"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    for (const char* sql :
         {// ADMINISTRADOR keeps "Estatístico p/ Logística" (entry 74, code 44).
          "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 74) "
          "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
          // A second operation of the company with one vehicle of its own, in ADMIN's groups.
          "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, TEMPOPARADA, FUSOHORARIO_OFICIAL, "
          "FUSOHORARIO_VERAO, APAGADO) VALUES (9201, 'ZZ OPERACAO LOGISTICA', 1, '00:05:00', 3, 2, 'F') "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (9201, "
          "9201, 1) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES "
          "(9201, 'FROTA LOGISTICA', 1, 'F', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES "
          "(9201, 1, 9201) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
          "APAGADO) VALUES (9201, 'LOGISTICA 9201', 'LOG9201', 1, 1, 'L9201', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
          "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (9201, 9201, 9201, 99, 9201) MATCHING (CODIGO)",
          // Vehicle 15 stopped from 10:00 to 12:00 on 10/03/2009; vehicle 16 moving since 01/03/2009.
          "UPDATE OR INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) "
          "VALUES (9201, 15, 'NPI', TIMESTAMP '2009-03-10 10:00:00', -23500000, -46600000) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) "
          "VALUES (9202, 15, 'NPF', TIMESTAMP '2009-03-10 12:00:00', -23500000, -46600000) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) "
          "VALUES (9203, 16, 'NPF', TIMESTAMP '2009-03-01 12:00:00', -23500000, -46600000) MATCHING (CODIGO)"})
      Executar(sql);
  }
  TfrmRelatorioEstatisticoLogistica* Abrir() {
    QAction* item = programa.Principal->Item("Estatsticoparalogstica1");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioEstatisticoLogistica* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmRelatorioEstatisticoLogistica*>(
          programa.Principal->Formulario("frmRelatorioEstatisticoLogistica"));
      return j && j->isVisible() && j->Moldura->Veiculos().Ativa();
    }));
    return j;
  }
  static int Linha(TfrmRelatorioEstatisticoLogistica& j, int32_t veiculo) {
    auto& m = j.Moldura->ModeloVeiculos();
    for (int i = 0; i < m.rowCount(); ++i)
      if (j.Moldura->VeiculoDaLinha(i).CodigoVeiculo == veiculo) return i;
    return -1;
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioLogistica);

TEST_F(RelatorioLogistica, PeriodoChecagensEOperacaoDoVeiculoSelecionado) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Estatístico p/ Logística");
  EXPECT_EQ(j->edtHoraInicio->text(), "00:00");
  EXPECT_EQ(j->edtHoraFim->text(), "23:59");
  TRespondedor respondedor;

  // Leaving the start time 07:30 on 01/02 makes the period the 24 hours from it.
  j->edtDataInicial->setText("01/02/2015");
  j->edtHoraInicio->setText("07:30");
  j->edtHoraInicioExit(j->edtHoraInicio);
  EXPECT_EQ(j->edtDataFim->text(), "02/02/2015");
  EXPECT_EQ(j->edtHoraFim->text(), "07:30");

  // Equal ends are refused, then an empty selection.
  j->edtDataFim->setText("01/02/2015");
  j->btnImprimir->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("Data inicial não pode ser maior do que a data final!"); }));
  j->edtDataInicial->setText("10/03/2009");
  j->edtHoraInicio->setText("08:00");
  j->edtDataFim->setText("10/03/2009");
  j->edtHoraFim->setText("16:00");
  j->btnImprimir->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar pelo menos um veículo!"); }));

  // One vehicle at a time: a click on another replaces it, on the selected one leaves none.
  const int l15 = Linha(*j, 15), l16 = Linha(*j, 16), lOutra = Linha(*j, 9201);
  ASSERT_GE(l15, 0);
  ASSERT_GE(l16, 0);
  ASSERT_GE(lOutra, 0);
  j->Moldura->grdVeiculosCellClick(l16, 0);
  j->Moldura->grdVeiculosCellClick(l15, 0);
  ASSERT_EQ(j->Moldura->Selecao().Itens().size(), 1u);
  EXPECT_EQ(j->Moldura->Selecao().Itens()[0].CodigoVeiculo, 15);
  j->Moldura->grdVeiculosCellClick(l15, 0);
  EXPECT_TRUE(j->Moldura->Selecao().Vazia());

  // Under "TODAS", vehicle 15 selected and the cursor on the other operation's vehicle: the
  // request still reads vehicle 15 in its own operation, so its two-hour stop is found (in the
  // other operation it would read no event and count the whole period stopped).
  j->Moldura->grdVeiculosCellClick(l15, 0);
  j->Moldura->grdVeiculos->setCurrentIndex(j->Moldura->ModeloVeiculos().index(lOutra, 1));
  const std::string texto = ImprimirPdf(*j->btnImprimir, pasta / "logistica.pdf");
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  for (const char* esperado :
       {"ESTATÍSTICO P/ LOGÍSTICA", "VEÍCULO: (015 - NVD0015)", "PERÍODO: DE: 10/03/2009 08:00 ATÉ: 10/03/2009 16:00",
        "TEMPO DO PERÍODO:", "8h00m", "TEMPO EM MOVIMENTO:", "6h00m", "(75%)", "TEMPO TOTAL PARADO:", "2h00m", "(25%)",
        "PARADAS DESCONHECIDAS:", "(100%)", "Pág. :"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  EXPECT_TRUE(j->btnImprimir->isEnabled());

  // A vehicle moving the whole period: zeros print as 0h00m and (0%).
  j->Moldura->grdVeiculosCellClick(l16, 0);
  const std::string zeros = ImprimirPdf(*j->btnImprimir, pasta / "logistica_zeros.pdf");
  for (const char* esperado : {"VEÍCULO: (016 - NVD0016)", "0h00m", "(0%)", "(100%)"})
    EXPECT_NE(zeros.find(esperado), std::string::npos) << esperado << "\n" << zeros;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->grab().save(QString(capturas) + "/janela_logistica.png");
    std::filesystem::copy_file(pasta / "logistica.pdf", std::filesystem::path(capturas) / "logistica.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// The same suite's rows through a relay of the test's own.
using RelatorioLogisticaRele = teste_janelas::ComRele<RelatorioLogistica>;

// The server gone when the statistics are asked for: the error reaches the program's handler,
// nothing prints, "Imprimir" is enabled again and the cursor is the normal one; once the client is
// in again the same choice prints.
TEST_F(RelatorioLogisticaRele, ServidorPerdidoDevolveImprimir) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  const auto preparar = [&] {
    j->edtDataInicial->setText("10/03/2009");
    j->edtHoraInicio->setText("08:00");
    j->edtDataFim->setText("10/03/2009");
    j->edtHoraFim->setText("16:00");
    const int l15 = Linha(*j, 15);
    ASSERT_GE(l15, 0);
    j->Moldura->grdVeiculosCellClick(l15, 0);
    ASSERT_EQ(j->Moldura->Selecao().Itens().size(), 1u);
  };
  ASSERT_NO_FATAL_FAILURE(preparar());
  const auto pdf = pasta / "logistica_sem_servidor.pdf";
  ImprimirSemServidor(*j, *j->btnImprimir, pdf);
  EXPECT_TRUE(j->btnImprimir->isEnabled());
  ASSERT_NO_FATAL_FAILURE(Reconectar());
  j = Abrir();
  ASSERT_TRUE(j);
  ASSERT_NO_FATAL_FAILURE(preparar());
  const std::string texto = ImprimirPdf(*j->btnImprimir, pdf);
  EXPECT_NE(texto.find("VEÍCULO: (015 - NVD0015)"), std::string::npos) << texto;
}

}  // namespace
