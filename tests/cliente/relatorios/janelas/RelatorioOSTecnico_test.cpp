// The service orders per technician window end to end against the process's one PonteCliente on
// the demonstration database (loopback, Qt offscreen): the day's orders of the session company's
// technicians, the literal search, a group per technician with its count, execution orders in
// number order and codes cut to 20 characters.
#include <regex>
#include <string>
#include <vector>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/estatisticos/unRelatorioOSTecnico.h"
#include "cliente/impressao/uRelatorio.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using cliente::TfrmRelatorioOSTecnico;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;
using teste_janelas::ImprimirPdf;

class RelatoriosOSTecnico : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_os_tecnico"; }
  void PrepararBanco() override {
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    // ADMINISTRADOR holds "Ordem de Serviço por Técnico" (entry 100, code 223); OPERADOR does not.
    Executar("DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 2 AND CODIGOPERFIL = 100");
    Executar(
        "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 100) "
        "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)");
    // One batch of 20/03/2009: technician T1 (DEMO's reference "JOAO TECNICO") with orders of
    // execution 10, 2 and 1 (one code of 25 characters), T2 ("MARIA TECNICA") with one, and T9,
    // a technician of another company only, with one.
    for (const char* sql :
         {"UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES (CODIGO, RETRANCA, DATA_PROGRAMACAO, APAGADO) VALUES (9300, "
          "'LOTE TESTE', TIMESTAMP '2009-03-20 00:00:00', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO TAB_REP_RESUMO (CODIGO, MATRICULA, DATA_EXECUCAO, CODIGO_LOTE, APAGADO) VALUES "
          "(9301, 'T1', TIMESTAMP '2009-03-20 00:00:00', 9300, 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO TAB_REP_RESUMO (CODIGO, MATRICULA, DATA_EXECUCAO, CODIGO_LOTE, APAGADO) VALUES "
          "(9302, 'T2', TIMESTAMP '2009-03-20 00:00:00', 9300, 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO TAB_REP_RESUMO (CODIGO, MATRICULA, DATA_EXECUCAO, CODIGO_LOTE, APAGADO) VALUES "
          "(9303, 'T9', TIMESTAMP '2009-03-20 00:00:00', 9300, 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOOPERACAO, DESCRICAO, CHAVEESTRANGEIRA, "
          "APAGADO) VALUES (9304, 1, 1, 'JOAO TECNICO', 'T1', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOOPERACAO, DESCRICAO, CHAVEESTRANGEIRA, "
          "APAGADO) VALUES (9305, 1, 1, 'MARIA TECNICA', 'T2', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOOPERACAO, DESCRICAO, CHAVEESTRANGEIRA, "
          "APAGADO) VALUES (9306, 2, NULL, 'TECNICO DE FORA', 'T9', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_TAB_REP_RESUMO, CODIGO_OS, "
          "ORDEMEXEC, DESCRICAO_CLIENTE, APAGADO) VALUES (9310, 9300, 9301, 'OS-DEZ', 10, 'CLIENTE DEZ', 'F') "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_TAB_REP_RESUMO, CODIGO_OS, "
          "ORDEMEXEC, DESCRICAO_CLIENTE, APAGADO) VALUES (9311, 9300, 9301, 'OS-DOIS', 2, 'CLIENTE DOIS', 'F') "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_TAB_REP_RESUMO, CODIGO_OS, "
          "ORDEMEXEC, DESCRICAO_CLIENTE, APAGADO) VALUES (9312, 9300, 9301, 'OS-UM-COM-VINTE-E-CINCO', 1, "
          "'CLIENTE UM', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_TAB_REP_RESUMO, CODIGO_OS, "
          "ORDEMEXEC, DESCRICAO_CLIENTE, APAGADO) VALUES (9313, 9300, 9302, 'OS-MARIA', 1, 'CLIENTE DA MARIA', "
          "'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_TAB_REP_RESUMO, CODIGO_OS, "
          "ORDEMEXEC, DESCRICAO_CLIENTE, APAGADO) VALUES (9314, 9300, 9303, 'OS-DE-FORA', 1, 'CLIENTE DE FORA', "
          "'F') MATCHING (CODIGO)"})
      Executar(sql);
  }
  TfrmRelatorioOSTecnico* Abrir() {
    QAction* item = programa.Principal->Item("OSporTcnico1");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioOSTecnico* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmRelatorioOSTecnico*>(programa.Principal->Formulario("frmRelatorioOSTecnico"));
      return j && j->isVisible();
    }));
    return j;
  }
};
TESTE_CLI_COMPARTILHADA(RelatoriosOSTecnico);

TEST_F(RelatoriosOSTecnico, OrdensDoDiaPorTecnicoEmOrdemDeExecucao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Ordem de Serviço por Técnico");
  // The demonstration's day has its collaborator's orders (COL0801, home reference "CARLOS
  // TECNICO DE CAMPO"), each named by its customer; the fixture's day has the four of DEMO's
  // technicians only.
  j->edtData->setText(teste_cliente::DiaDemonstracao().toString("dd/MM/yyyy"));
  {
    auto& m = j->ModeloOrdens();
    ASSERT_GT(m.rowCount(), 0);
    const int tecnico = m.Coluna("TECNICO"), cliente = m.Coluna("DESCRICAO_OS");
    ASSERT_GE(tecnico, 0);
    ASSERT_GE(cliente, 0);
    for (int r = 0; r < m.rowCount(); ++r) {
      EXPECT_EQ(m.data(m.index(r, tecnico)).toString(), "CARLOS TECNICO DE CAMPO");
      EXPECT_FALSE(m.data(m.index(r, cliente)).toString().isEmpty());
    }
  }
  j->edtData->setText("20/03/2009");
  ASSERT_EQ(j->ModeloOrdens().rowCount(), 4);
  const std::string texto = ImprimirPdf(*j->btnImprimir, pasta / "os_tecnico.pdf");
  ASSERT_FALSE(texto.empty());
  EXPECT_NE(texto.find("RELATÓRIO DE ORDEM DE SERVIÇO POR TÉCNICO"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("OS-DE-FORA"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("TECNICO DE FORA"), std::string::npos) << texto;
  // JOAO's orders 1, 2 and 10 in that order, the long code cut to its first 20 characters.
  const auto um = texto.find("OS-UM-COM-VINTE-E-CI"), dois = texto.find("OS-DOIS"), dez = texto.find("OS-DEZ");
  ASSERT_NE(um, std::string::npos) << texto;
  EXPECT_EQ(texto.find("OS-UM-COM-VINTE-E-CIN"), std::string::npos) << texto;
  EXPECT_LT(um, dois);
  EXPECT_LT(dois, dez);
  for (const char* esperado :
       {"JOAO TECNICO", "MARIA TECNICA", "20/03/2009", "CLIENTE DEZ", "01 ª", "10 ª", "Código da OS", "Ordem Execução"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // A count per technician: 03 for JOAO, then 01 for MARIA.
  std::vector<std::string> totais;
  const std::regex total("Total de OS +([0-9]+)");
  for (auto i = std::sregex_iterator(texto.begin(), texto.end(), total); i != std::sregex_iterator(); ++i)
    totais.push_back((*i)[1]);
  EXPECT_EQ(totais, (std::vector<std::string>{"03", "01"})) << texto;

  // The search is literal and covers code, technician and description; nothing found prints
  // nothing.
  j->edtBuscaOS->setText("MARIA");
  j->btnFiltrarOS->click();
  EXPECT_EQ(j->ModeloOrdens().rowCount(), 1);
  j->edtBuscaOS->setText("O'S%");
  j->btnFiltrarOS->click();
  EXPECT_EQ(j->ModeloOrdens().rowCount(), 0);
  TRespondedor respondedor;
  EXPECT_TRUE(ImprimirPdf(*j->btnImprimir, pasta / "os_vazio.pdf").empty());
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));
  j->edtBuscaOS->clear();
  j->btnFiltrarOS->click();
  EXPECT_EQ(j->ModeloOrdens().rowCount(), 4);
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pasta / "os_tecnico.pdf", std::filesystem::path(capturas) / "os_tecnico.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(RelatoriosOSTecnico, SemOCodigoNaoHaItemEOServidorRecusa) {
  ASSERT_TRUE(Iniciar("OPERADOR"));
  QAction* item = programa.Principal->Item("OSporTcnico1");
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->isVisible());
  tabelas::Tabela ordens("Relatorios.OSTecnico", programa.DM->RemoteAdapterRelatorios());
  ordens.DefinirParametro("DATA", 39892.0);  // 20/03/2009
  EXPECT_ANY_THROW(ordens.Abrir());
}

}  // namespace
