// The sector entry and exit window end to end against the process's one PonteCliente on the
// demonstration database (loopback, Qt offscreen): the day's closed runs of ADMIN's sector groups
// listed unchecked, the literal search, the run refused with nothing checked, a vehicle that
// never enters, a run without history, a run of 26 h, each sector's pages counted from 1, the
// checks kept and the filter restored after the print.
#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <regex>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/unRelatorioEntradaSaida.h"
#include "cliente/impressao/uRelatorio.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using cliente::TfrmRelatorioEntradaSaida;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

class RelatorioEntradaSaida : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_entrada_saida"; }
  void PrepararBanco() override {
    // On Tuesday 10/03/2009: "ENTRADA UM" (a square about -23.5, -46.6) run by vehicle 95 for
    // 26 h with its history west of the square, and "ENTRADA DOIS" run by 96 without history.
    for (const char* s : {
             "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9101, 1, 'MACRO ES', 'F')",
             "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9101, 1, 'COLETA ES', 'F')",
             "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) VALUES (9101, "
             "9101, 9101, 'ENTRADA UM', 'EU1', 'F')",
             "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) VALUES (9102, "
             "9101, 9101, 'ENTRADA DOIS', 'ED2', 'F')",
             "INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES) VALUES (9101, 'TER-QUI', "
             "1, 1)",
             "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR, CODIGOAGENDA) VALUES (9101, 1, 9101, "
             "9101)",
             "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR, CODIGOAGENDA) VALUES (9102, 1, 9102, "
             "9101)",
             "INSERT INTO SETORES_GRUPOS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9101, 1, 'GRUPO ES', 'F')",
             "INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES (9101, 9101, 9101)",
             "INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES (9102, 9101, 9102)",
             "INSERT INTO USUARIOS_GRUPOS_SETOR (CODIGO, CODIGOGRUPO, CODIGOUSUARIO) VALUES (9101, 9101, 1)",
             "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (9101, 9101, 'AREA ES')",
             "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (9101, 9101, "
             "-23490000, -46610000)",
             "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (9102, 9101, "
             "-23490000, -46590000)",
             "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (9103, 9101, "
             "-23510000, -46590000)",
             "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (9104, 9101, "
             "-23510000, -46610000)",
             "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
             "DATAHORA_INICIO, DATAHORA_FIM) VALUES (9100000001, 9101, 95, 9201, '2009-03-10', '2009-03-10 "
             "08:00:00', '2009-03-11 10:00:00')",
             "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
             "DATAHORA_INICIO, DATAHORA_FIM) VALUES (9100000002, 9102, 96, 9202, '2009-03-10', '2009-03-10 "
             "09:00:00', '2009-03-10 12:00:00')",
             "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE) VALUES "
             "(9100000001, 95, '2009-03-10 08:10:00', -23500000, -46650000)",
             "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE) VALUES "
             "(9100000002, 95, '2009-03-10 09:10:00', -23500000, -46640000)",
         })
      Executar(s);
  }
  TfrmRelatorioEntradaSaida* Abrir() {
    QAction* item = programa.Principal->Item("EntradaeSadadeSetor1");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioEntradaSaida* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmRelatorioEntradaSaida*>(programa.Principal->Formulario("frmRelatorioEntradaSaida"));
      return j && j->isVisible();
    }));
    return j;
  }
  static int Marcados(TfrmRelatorioEntradaSaida& j) {
    auto& l = j.Lista();
    const int c = l.IndiceCampo("SELECIONADO");
    int n = 0;
    for (int i = 1; i <= l.QuantidadeRegistros(); ++i) n += l.ValorNaLinha(i, c).ComoTexto() == "T";
    return n;
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioEntradaSaida);

TEST_F(RelatorioEntradaSaida, EntradasESaidasPorSetor) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Relatório de Entrada e Saída de Setor");
  j->edtData->setDate(QDate(2009, 3, 10));
  ASSERT_TRUE(Aguardar([&] { return j->ModeloSetores().rowCount() == 2; }));
  EXPECT_EQ(Marcados(*j), 0);  // delivered checked, listed unchecked

  TRespondedor respondedor;
  const auto pdf = pasta / "entrada_saida.pdf";
  EXPECT_EQ(teste_janelas::ImprimirPdf(*j->btnImprimir, pdf), "");
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar um setor."); }));

  for (const char* busca : {"ENTRADA'%", "%"}) {
    j->edtBuscaSetores->setText(busca);
    j->btnFiltrarSetores->click();
    EXPECT_EQ(j->ModeloSetores().rowCount(), 0) << busca;
  }
  j->edtBuscaSetores->setText("ENTRADA");
  j->btnFiltrarSetores->click();
  ASSERT_EQ(j->ModeloSetores().rowCount(), 2);
  j->grdSetoresTitleClick(0);
  EXPECT_EQ(Marcados(*j), 2);

  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pdf);
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  for (const char* esperado :
       {"Relatório de Entrada e Saída de Setor", "10/03/2009 - Terça - Distância Mínima: 200 metros", "ENTRADA UM",
        "ENTRADA DOIS", "ABERTURA", "FINALIZAçãO", "Não há histórico", "0,00 Km (0,00%)", "26h00m", "TER-QUI"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // The vehicle that stayed west of the square never enters nor leaves.
  EXPECT_EQ(texto.find("SAíDA"), std::string::npos) << texto;
  // A page per sector, each counted from 1.
  EXPECT_GE(std::count(texto.begin(), texto.end(), '\f'), 1);
  const std::regex pagina("Pág\\. (\\d+)");
  std::vector<std::string> paginas;
  for (std::sregex_iterator i(texto.begin(), texto.end(), pagina), f; i != f; ++i) paginas.push_back((*i)[1]);
  EXPECT_EQ(paginas, (std::vector<std::string>{"01", "01"})) << texto;
  // The checks stay, the search's filter comes back.
  EXPECT_EQ(Marcados(*j), 2);
  EXPECT_EQ(j->ModeloSetores().rowCount(), 2);
  j->edtBuscaSetores->setText("DOIS");
  j->btnFiltrarSetores->click();
  EXPECT_EQ(j->ModeloSetores().rowCount(), 1);
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "entrada_saida.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

// The same suite's rows through a relay of the test's own.
using RelatorioEntradaSaidaRele = teste_janelas::ComRele<RelatorioEntradaSaida>;

// The server gone when the checked runs' history is asked for: nothing is printed, the list is
// enabled again with the search's filter and its checks, sorted by sector; the window stays, and
// prints once the client is back in.
TEST_F(RelatorioEntradaSaidaRele, ServidorPerdidoNaImpressaoDevolveALista) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  const auto marcar = [&] {
    j->edtData->setDate(QDate(2009, 3, 10));
    ASSERT_TRUE(Aguardar([&] { return j->ModeloSetores().rowCount() == 2; }));
    j->edtBuscaSetores->setText("ENTRADA");
    j->btnFiltrarSetores->click();
    ASSERT_EQ(j->ModeloSetores().rowCount(), 2);
    j->grdSetoresTitleClick(0);
    ASSERT_EQ(Marcados(*j), 2);
  };
  ASSERT_NO_FATAL_FAILURE(marcar());
  const auto pdf = pasta / "entrada_saida_sem_servidor.pdf";
  ImprimirSemServidor(*j, pdf);
  EXPECT_EQ(Marcados(*j), 2);
  ASSERT_NO_FATAL_FAILURE(Reconectar());
  j = Abrir();
  ASSERT_TRUE(j);
  ASSERT_NO_FATAL_FAILURE(marcar());
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pdf);
  EXPECT_NE(texto.find("ENTRADA UM"), std::string::npos) << texto;
}

}  // namespace
