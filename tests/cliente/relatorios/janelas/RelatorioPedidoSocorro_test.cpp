// The panic requests window end to end against the process's one PonteCliente on the
// demonstration database (loopback, Qt offscreen): the day range and its rules, the literal
// search with the operation, the (control, vehicle) checks, the print with its groups, readings
// and sums, and the refusal of a user type without the window's code.
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/unRelatorioPedidoSocorro.h"
#include "cliente/impressao/uRelatorio.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using cliente::TfrmRelatorioPedidoSocorro;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;
using teste_janelas::TextoPdf;

class RelatoriosSocorro : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_socorro"; }
  void PrepararBanco() override {
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    // OPERADOR's type loses "Pedidos de Socorro" (entry 87, code 140); ADMINISTRADOR keeps it.
    Executar("DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 2 AND CODIGOPERFIL = 87");
    Executar(
        "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 87) "
        "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)");
    // A panic activity of the demonstration operation: its macro function's activity parameter
    // has the valid value 5, whose script sets a panic status. Control SOS-9201 is sent by vehicle
    // 12 (no calibration) at 08:00 and 08:30 on 06/03/2009, with an engine time of 90,061 s on the
    // second record, and by vehicle 13 at 09:00; vehicle 12's first record names driver 77.
    for (const char* sql :
         {"UPDATE OR INSERT INTO OPERACOESMACROS (CODIGO, CODIGO_OPERACAO, DESCRICAO, APAGADO) VALUES "
          "(9201, 1, 'SOCORRO TESTE', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO OPERACOESMACROS_FUNCOES (CODIGO, CODIGOOPERACOESMACROS, DESCRICAO, APAGADO) "
          "VALUES (9202, 9201, 'ATIVIDADE', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO OPERACOESMACROS_PARAMETROS (CODIGO, CODIGOMACRO, CODIGOMACROFUNCOES, TIPO, "
          "DESCRICAO, CAMPO_ATIVIDADE, APAGADO) VALUES (9204, 9201, 9202, 'INTEGER', 'ATIVIDADE', 'T', 'F') "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO OPERACOESMACROS_VLRVALIDO (CODIGO, CODIGOMACROSPARAMETROS, CODIGOMACRO, VALOR, "
          "DESCRICAO) VALUES (9205, 9204, 9201, '5', 'SOCORRO MECANICO') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, SOCORRO) VALUES "
          "(9206, 1, 'EM SOCORRO', 'T') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO OPERACOESMACROS_SCRIPS (CODIGO, CODIGOMACRO, CODIGOMACROS_VALORVALIDO, "
          "CODIGO_STATUS) VALUES (9207, 9201, 9205, 9206) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOMACROFUNCOES, "
          "DATAHORA, HORIMETRO, CHAVE_ESTRANGEIRA) VALUES (9210, 12, 12, 9202, TIMESTAMP '2009-03-06 08:00:00', "
          "3600, 'SOS-9201') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOMACROFUNCOES, "
          "DATAHORA, HORIMETRO, CHAVE_ESTRANGEIRA) VALUES (9211, 12, 12, 9202, TIMESTAMP '2009-03-06 08:30:00', "
          "90061, 'SOS-9201') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOMACROFUNCOES, "
          "DATAHORA, HORIMETRO, CHAVE_ESTRANGEIRA) VALUES (9212, 13, 13, 9202, TIMESTAMP '2009-03-06 09:00:00', "
          "100, 'SOS-9201') MATCHING (CODIGO)",
          "DELETE FROM MCR_ATIVIDADES WHERE CODIGOFUNCAO IN (9210, 9211, 9212)",
          "INSERT INTO MCR_ATIVIDADES (CODIGOFUNCAO, CD_ATIVIDADE) VALUES (9210, 5)",
          "INSERT INTO MCR_ATIVIDADES (CODIGOFUNCAO, CD_ATIVIDADE) VALUES (9211, 5)",
          "INSERT INTO MCR_ATIVIDADES (CODIGOFUNCAO, CD_ATIVIDADE) VALUES (9212, 5)",
          "DELETE FROM MCR_MOTORISTAS WHERE CODIGOFUNCAO = 9210",
          "INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES (9210, 77)"})
      Executar(sql);
  }
  TfrmRelatorioPedidoSocorro* Janela() {
    return qobject_cast<TfrmRelatorioPedidoSocorro*>(programa.Principal->Formulario("frmRelatorioPedidoSocorro"));
  }
  TfrmRelatorioPedidoSocorro* Abrir() {
    QAction* item = programa.Principal->Item("PedidoSocorro1");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioPedidoSocorro* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = Janela();
      return j && j->isVisible() && j->Listagem().Ativa();
    }));
    return j;
  }
  static QStringList Coluna(TfrmRelatorioPedidoSocorro& j, const QString& campo) {
    auto& m = j.ModeloListagem();
    QStringList r;
    for (int i = 0; i < m.rowCount(); ++i) r << m.data(m.index(i, m.Coluna(campo))).toString();
    return r;
  }
  // The list of 06/03/2009.
  static void Filtrar(TfrmRelatorioPedidoSocorro& j, const char* de = "06/03/2009", const char* ate = "06/03/2009") {
    j.edtData->setText(de);
    j.edtDatafim->setText(ate);
    j.btnFiltrarPeriodo->click();
  }
};
TESTE_CLI_COMPARTILHADA(RelatoriosSocorro);

TEST_F(RelatoriosSocorro, PeriodoBuscaLiteralEOperacao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Pedido de Socorro");
  ASSERT_GE(j->cbxOperacoes->count(), 2);
  EXPECT_EQ(j->cbxOperacoes->itemText(0), "TODAS");

  // One request per (control, vehicle): the same control of two vehicles lists twice.
  Filtrar(*j);
  EXPECT_EQ(Coluna(*j, "CONTROLE"), QStringList({"SOS-9201", "SOS-9201"}));
  EXPECT_TRUE(Coluna(*j, "MOTORISTA").contains("77"));

  // A first day after the last becomes the day before the last, and the list covers both days.
  Filtrar(*j, "08/03/2009", "07/03/2009");
  EXPECT_EQ(j->edtData->text(), "06/03/2009");
  EXPECT_EQ(j->ModeloListagem().rowCount(), 2);

  // The search matches literally, within the chosen operation.
  struct Caso {
    const char* texto;
    int operacao;  // combo index
    int linhas;
  };
  for (const Caso& k : {Caso{"SOS'9%", 0, 0}, Caso{"%", 0, 0}, Caso{"OS-92", 0, 2}, Caso{"OS-92", 1, 2}, Caso{"", 1, 2},
                        Caso{"77", 0, 1}}) {
    SCOPED_TRACE(std::string(k.texto) + " / " + std::to_string(k.operacao));
    j->cbxOperacoes->setCurrentIndex(k.operacao);
    j->edtBuscaMacros->setText(k.texto);
    QTest::keyClick(j->edtBuscaMacros, Qt::Key_Return);
    EXPECT_EQ(j->ModeloListagem().rowCount(), k.linhas);
  }
  // An operation without panic requests lists none of them.
  if (j->cbxOperacoes->count() > 2) {
    j->edtBuscaMacros->clear();
    j->cbxOperacoes->setCurrentIndex(2);
    j->btnFiltrarMacros->click();
    EXPECT_EQ(j->ModeloListagem().rowCount(), 0);
  }

  // A day text that is not a date: the message, and neither the wait dialog nor the busy cursor stays.
  TRespondedor respondedor;
  j->edtData->setText("31/02/2009");
  j->btnFiltrarPeriodo->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Data Inválida!"); }));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(j->findChild<cliente::TfrmAguarde*>());
}

TEST_F(RelatoriosSocorro, ImprimeOsPedidosMarcadosComSeusGrupos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  Filtrar(*j);
  ASSERT_EQ(j->ModeloListagem().rowCount(), 2);

  // Nothing checked: the service is asked with an empty store and nothing prints.
  TRespondedor respondedor;
  bool mostrado = false;
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio&, QWidget*) { mostrado = true; };
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));
  EXPECT_FALSE(mostrado);

  // A click checks and unchecks a row; the title checks every listed row.
  j->grdMacrosCellClick(0, 0);
  EXPECT_TRUE(j->Marcado(0));
  j->grdMacrosCellClick(0, 0);
  EXPECT_EQ(j->PedidosMarcados(), 0);
  j->grdMacrosTitleClick(0);
  ASSERT_EQ(j->PedidosMarcados(), 2);

  const auto pdf = pasta / "socorro.pdf";
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) { cliente::GerarPDF(r, pdf); };
  j->btnImprimir->click();
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
  ASSERT_TRUE(std::filesystem::exists(pdf)) << respondedor.Textos().join(" | ").toStdString();
  const std::string texto = TextoPdf(pdf);
  // Engine time past 65,536 h would wrap; 90,061 s is 25:01:01. Vehicle 12 has no calibration
  // and no odometer run; its two records are 30 min apart.
  for (const char* esperado : {"Relatório de Pedido de Socorro", "SOS-9201", "SOCORRO MECANICO", "06/03/2009 08:30:00",
                               "25:01:01", "01:00:00", "Sem Calib.", "(0)", "(00:30:00)", "00:30:00", "77"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // Two vehicles with one control: two groups, each with its own "Tempo SOS:".
  size_t grupos = 0;
  for (size_t p = texto.find("Tempo SOS:"); p != std::string::npos; p = texto.find("Tempo SOS:", p + 1)) ++grupos;
  EXPECT_EQ(grupos, 2u) << texto;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "socorro.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  // The store keeps its entries after the print; a new day range empties it.
  EXPECT_EQ(j->PedidosMarcados(), 2);
  Filtrar(*j);
  EXPECT_EQ(j->PedidosMarcados(), 0);
}

TEST_F(RelatoriosSocorro, SemOCodigoNaoHaItemEOServidorRecusa) {
  ASSERT_TRUE(Iniciar("OPERADOR"));
  QAction* item = programa.Principal->Item("PedidoSocorro1");
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->isVisible());
  auto& dm = *programa.DM;
  tabelas::Tabela listagem("PedidoSocorro.Listagem", dm.RemoteAdapterRelatorios());
  listagem.DefinirParametro("DATAHORA_INI", 0.0);
  listagem.DefinirParametro("DATAHORA_FIM", 100000.0);
  EXPECT_ANY_THROW(listagem.Abrir());
  ServidorDataBase_Intf::ListaPedidoSocorro pedidos;
  auto& p = pedidos.Add();
  p.Nr_RD = "SOS-9201";
  p.CodigoVeiculo = 12;
  EXPECT_ANY_THROW(dm.ServidorRelatorio().MontarRelatorioPedidoSocorro(&pedidos));
}

}  // namespace
