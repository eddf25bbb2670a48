// The driver ranking window end to end against the process's one PonteCliente (Qt offscreen): five
// drivers identified on the fleet's vehicles on 11/06/2009 with green-band statistics scoring 90,
// 0, 70, 50 and 40; the "Top" places printed, the period question, "Top" never below 1, a search
// with a quote, and an operator without the ranking's right refused by the server.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

#include <cstdlib>
#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/relatorios/estatisticos/unRelatorioRankingMotorista.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using namespace teste_cli;
using cliente::TfrmRelatorioRankingMotorista;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Driver, vehicle (and its device) and the percentage of the 10 h analysed spent inside the band.
struct TMotoristaFixo {
  int codigo;
  int pontos;
};
constexpr TMotoristaFixo kMotoristas[] = {{88261, 90}, {88262, 0}, {88263, 70}, {88264, 50}, {88265, 40}};

class RelatorioRankingMotorista : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_relatorio_ranking_motorista"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    std::vector<std::string> sql = {
        // The operator's type loses the ranking, so the server refuses it the ranking's request.
        "DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 2 AND CODIGOPERFIL = 78",
        "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, FUSOHORARIO_OFICIAL, FUSOHORARIO_VERAO, "
        "APAGADO) VALUES (88226, 'ZZ RANKING MOTORISTA', 1, 3, 2, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (88226, 88226, 1) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES (88226, "
        "'RANKING MOTORISTA', 1, 'F', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (88226, 1, "
        "88226) MATCHING (CODIGO)",
    };
    for (const auto& [m, pontos] : kMotoristas) {
      const int v = m;
      sql.push_back(fmt::format(
          "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
          "VALUES ({0}, 'RANKING {0}', 'RK{0}', 1, 1, 'R{0}', 'F') MATCHING (CODIGO)",
          v));
      sql.push_back(
          fmt::format("UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, "
                      "CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES ({0}, 88226, {0}, {0}, "
                      "88226) MATCHING (CODIGO)",
                      v));
      // The driver identifies himself at 06:00 (the shift's start) and again at 09:30; a macro of
      // the same shift at 10:00.
      const char* horas[] = {"06:00:00", "09:30:00", "10:00:00"};
      for (int i = 0; i < 3; ++i) {
        const long long f = m * 10LL + i;
        sql.push_back(
            fmt::format("UPDATE OR INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                        "DATAHORA, CHAVE_ESTRANGEIRA) VALUES ({0}, {1}, {1}, TIMESTAMP '2009-06-11 {2}', "
                        "'RK{1}') MATCHING (CODIGO)",
                        f, v, horas[i]));
        if (i < 2) {
          sql.push_back(fmt::format("DELETE FROM MCR_MOTORISTAS WHERE CODIGOFUNCAO = {}", f));
          sql.push_back(fmt::format("INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES ({}, {})", f, m));
        }
      }
      sql.push_back(fmt::format("DELETE FROM MCR_INICIO WHERE CODIGOFUNCAO = {}", m * 10LL));
      sql.push_back(fmt::format("INSERT INTO MCR_INICIO (CODIGOFUNCAO) VALUES ({})", m * 10LL));
      // 10 h analysed at 07:00, `pontos` % of them inside the green band.
      sql.push_back(fmt::format(
          "UPDATE OR INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, INTERVALO, "
          "HODOMETRO, HODOMETRO_BK, TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, ESTATISTICO_PARCIAL) "
          "VALUES ({0}, {0}, {0}, TIMESTAMP '2009-06-11 07:00:00', 1, 10, 100, 1800, 60, 0, 'F') MATCHING (CODIGO)",
          v));
      sql.push_back(
          fmt::format("UPDATE OR INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO, CODIGO_ESTATISTICOS_ZORO, "
                      "IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) VALUES ({0}1, {0}, '46', 1, 36000) "
                      "MATCHING (CODIGO)",
                      v));
      sql.push_back(
          fmt::format("UPDATE OR INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO, CODIGO_ESTATISTICOS_ZORO, "
                      "IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) VALUES ({0}2, {0}, '48', 1, {1}) "
                      "MATCHING (CODIGO)",
                      v, pontos * 360));
    }
    // Vehicle 88261's main device; another company's vehicle 88269 in the same control group, on
    // which driver 88261 identified himself too.
    for (
        const char* s :
        {"UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA) VALUES (88227, 'OUTRA RANKING', "
         "'OUTRA RANKING', 'T') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
         "VALUES (88269, 'OUTRA 88269', 'OU88269', 1, 88227, 'ROUTRA', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
         "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (88269, 88226, 88269, 88269, 88226) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, CHAVE_ESTRANGEIRA) "
         "VALUES (882690, 88269, 88269, TIMESTAMP '2009-06-11 07:00:00', 'RKOUTRA') MATCHING (CODIGO)",
         "DELETE FROM MCR_MOTORISTAS WHERE CODIGOFUNCAO = 882690",
         "INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES (882690, 88261)"})
      sql.push_back(s);
    for (int v : {88261, 88269}) {
      sql.push_back(
          fmt::format("UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, "
                      "APAGADO) VALUES ({0}, 'RK{0}', 1, 'F') MATCHING (CODIGO)",
                      v));
      sql.push_back(
          fmt::format("UPDATE OR INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                      "REMOVIDO) VALUES ({0}, {0}, {0}, 'F') MATCHING (CODIGO)",
                      v));
    }
    for (const auto& s : sql) Executar(s);
  }

  TfrmRelatorioRankingMotorista* Abrir() {
    QAction* item = programa.Principal->Item("EstatsticoRankingMotorista");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioRankingMotorista* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmRelatorioRankingMotorista*>(programa.Principal->Formulario("frmRelatorioRankingMotorista"));
      return j && j->isVisible() && j->Lista().Ativa();
    }));
    if (j) {
      const int i = j->cbxOperacoes->findData(88226);
      EXPECT_GT(i, 0);
      j->cbxOperacoes->setCurrentIndex(i);
      j->cbxOperacoesChange();
      // "No dia de" 11/06/2009 from hour 0: a day other than today ends at 23.
      j->crbNoDia->setChecked(true);
      j->spnDiaHoraIni->setValue(0);
      j->edtDiaDataIni->setText("11/06/2009");
      j->edtDiaDataIniChange();
    }
    return j;
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioRankingMotorista);

TEST_F(RelatorioRankingMotorista, TopTresDosCincoMotoristas) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Ranking p/ Motorista");
  TRespondedor respondedor;
  EXPECT_EQ(j->spnDiaHoraFim->value(), 23);
  ASSERT_EQ(j->ModeloLista().rowCount(), 5);
  // The check column first, the driver codes beside it.
  auto& lista = j->ModeloLista();
  EXPECT_EQ(lista.Campo(0), "SELECIONADO");
  EXPECT_EQ(lista.data(lista.index(0, lista.Coluna("MOTORISTA"))).toString(), "88261");
  EXPECT_EQ(lista.headerData(lista.Coluna("MOTORISTA"), Qt::Horizontal).toString(), "Motorista");

  // Nothing chosen: the message, no request.
  j->btnImprimir->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("É necessário informar ao menos um \"Motorista\"!"); }));
  EXPECT_EQ(j->RequisicoesUltimaImpressao(), 0);

  // The check title chooses every listed driver: five requests, places 1 to 3 print 90, 70, 50.
  j->grdVeiculosTitleClick();
  ASSERT_EQ(j->Selecao().size(), 5u);
  j->spnTop->setValue(3);
  const auto pdf = pasta / "ranking.pdf";
  const std::string texto = ImprimirPdf(*j->btnImprimir, pdf);
  EXPECT_EQ(j->RequisicoesUltimaImpressao(), 5);
  for (const char* esperado : {"RANKING POR MOTORISTA", "PERÍODO SELECIONADO", "11/06/2009 0:00", "Posição", "88261",
                               "90,00", "88263", "70,00", "88264", "50,00"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  for (const char* ausente : {"88265", "40,00", "88262"})
    EXPECT_EQ(texto.find(ausente), std::string::npos) << ausente << "\n" << texto;
  auto& e = j->Montagem().cdsEstatisticos;
  ASSERT_EQ(e.QuantidadeRegistros(), 5);
  e.Primeiro();
  EXPECT_EQ(e.ValorCampo("MOTORISTA").ComoTexto(), "88261");
  EXPECT_NEAR(e.ValorCampo("PONTUACAO").ComoDecimal(), 90, 1e-9);
  // The request ended at the end hour's minute 00.
  EXPECT_DOUBLE_EQ(e.ValorCampo("DATAHORA_TERMINO").ComoDecimal(), plataforma::CodificarData(2009, 6, 11) + 23.0 / 24);
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->grab().save(QString(capturas) + "/janela_ranking_motorista.png");
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "ranking_motorista.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
  j->close();
}

TEST_F(RelatorioRankingMotorista, PeriodoLongoTopEBusca) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  ASSERT_EQ(j->ModeloLista().rowCount(), 5);
  // "Top" typed as 0 becomes 1.
  j->spnTop->setValue(0);
  EXPECT_EQ(j->spnTop->value(), 1);

  // Eight days in the period group: the question; "Não" leaves the list as it was and the
  // selection empty.
  j->grdVeiculosCellClick(0, 0);
  ASSERT_EQ(j->Selecao().size(), 1u);
  TRespondedor respondedor({"&Não"});
  j->crbPeriodoDatas->setChecked(true);
  j->edtPeriodoDataIni->setText("03/06/2009");
  j->edtPeriodoDataIniChange();
  EXPECT_EQ(j->edtPeriodoDataFim->text(), "03/06/2009");
  j->spnPeriodoHoraFim->setValue(23);
  j->edtPeriodoDataFim->setText("11/06/2009");
  j->edtPeriodoDataFimChange();
  EXPECT_TRUE(Aguardar(
      [&] { return respondedor.Textos().join("|").contains("Ao selecionar um período superior a uma semana"); }));
  EXPECT_TRUE(j->Selecao().empty());
  EXPECT_EQ(j->ModeloLista().rowCount(), 0);  // the list of 03/06 (no driver), not reloaded
  j->edtPeriodoDataFim->setText("03/06/2009");
  j->edtPeriodoDataFimChange();

  // Back on the day: a search with a quote matches literally, so it lists nobody; a code lists one.
  j->crbNoDia->setChecked(true);
  j->edtDiaDataIni->setText("11/06/2009");
  j->edtDiaDataIniChange();
  ASSERT_EQ(j->ModeloLista().rowCount(), 5);
  j->grdVeiculosCellClick(0, 0);
  j->edtBuscaMotoristas->setText("8826%' OR MOTORISTA LIKE '%");
  j->btnFiltrarVeiculoClick();
  EXPECT_TRUE(j->Selecao().empty());
  EXPECT_EQ(j->ModeloLista().rowCount(), 0);
  j->edtBuscaMotoristas->setText("88263");
  j->btnFiltrarVeiculoClick();
  EXPECT_EQ(j->ModeloLista().rowCount(), 1);
  j->close();
}

// The driver's vehicles and the roster's vehicle look-up reach only the session's company's vehicles.
TEST_F(RelatorioRankingMotorista, VeiculosSoDaEmpresaDaSessao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  tabelas::Tabela veiculos("EstatisticoMotorista.Veiculos", programa.DM->RemoteAdapterRelatorios());
  veiculos.DefinirParametro("CD_MOTORISTA", "88261");
  veiculos.DefinirParametro("DATAHORA_INI", plataforma::CodificarData(2009, 6, 11));
  veiculos.DefinirParametro("DATAHORA_FIM", plataforma::CodificarData(2009, 6, 12));
  veiculos.Abrir();
  std::set<int64_t> codigos;
  for (veiculos.Primeiro(); !veiculos.Eof(); veiculos.Proximo())
    codigos.insert(veiculos.ValorCampo("CODIGOVEICULO").ComoInteiro());
  EXPECT_EQ(codigos, (std::set<int64_t>{88261}));
  struct TCaso {
    const char* identificador;
    int linhas;
  } casos[] = {{"R88261", 1}, {"ROUTRA", 0}, {"R88261' OR '1'='1", 0}};
  for (const auto& c : casos) {
    tabelas::Tabela busca("Forteza.Estatistico.BuscaVeiculo", programa.DM->RemoteAdapterRelatorios());
    busca.DefinirParametro("IDENTIFICADOR", c.identificador);
    busca.Abrir();
    EXPECT_EQ(busca.QuantidadeRegistros(), c.linhas) << c.identificador;
    if (c.linhas) EXPECT_EQ(busca.ValorCampo("CODIGO_VEICULO").ComoInteiro(), 88261);
  }
}

// The roster this build reaches none of: an empty list and the reason, with no connection text.
TEST_F(RelatorioRankingMotorista, EscalaDaIntegracaoDizPorQueNaoVeio) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  std::string erro;
  auto roster = programa.DM->ServidorRelatorio().GetMotoristasIntegracao(plataforma::CodificarData(2009, 6, 11),
                                                                         plataforma::CodificarData(2009, 6, 12), erro);
  EXPECT_TRUE(!roster || roster->GetCount() == 0);
  EXPECT_FALSE(erro.empty());
  for (const char* segredo : {"PWD", "Password", "UID="}) EXPECT_EQ(erro.find(segredo), std::string::npos) << erro;
}

TEST_F(RelatorioRankingMotorista, OperadorSemODireitoRecusado) {
  ASSERT_TRUE(Iniciar("OPERADOR"));
  ServidorDataBase_Intf::ListaVeiculosEstatistico l;
  auto& v = l.Add();
  v.Motorista = "88261";
  v.DataHoraInicio = plataforma::CodificarData(2009, 6, 11);
  v.DataHoraFim = plataforma::CodificarData(2009, 6, 12);
  try {
    programa.DM->ServidorRelatorio().MontarRelatorioRankingMotorista(&l);
    ADD_FAILURE() << "an operator without the ranking's right got it";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Usuário sem permissão para esta operação.");
  }
}

}  // namespace

namespace {

// The same drivers, the client reaching the process's server through a relay the test closes.
class RelatorioRankingMotoristaRele : public RelatorioRankingMotorista {
protected:
  const char* Nome() const override { return "cli_relatorio_ranking_motorista_rele"; }
  bool ClientePorRele() const override { return true; }
};
TESTE_CLI_COMPARTILHADA(RelatorioRankingMotoristaRele);

TEST_F(RelatorioRankingMotoristaRele, ServidorForaDoArNasRequisicoes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  ASSERT_EQ(j->ModeloLista().rowCount(), 5);
  j->grdVeiculosTitleClick();
  TRespondedor respondedor;
  rele->Fechar();
  j->btnImprimir->click();
  // The lost server's box; the print's wait dialog is gone and nothing was printed.
  EXPECT_TRUE(Aguardar([&] {
    return respondedor.Textos().contains("Não foi possível estabelecer uma conexão com o servidor! Tente novamente!");
  }));
  EXPECT_EQ(j->RequisicoesUltimaImpressao(), 0);
  for (auto* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->objectName() == "frmAguarde" && w->isVisible()) << "the wait dialog stayed";
  // The client carries on: once the server is back the session answers again.
  rele->Abrir();
  EXPECT_TRUE(Aguardar(
      [&] {
        try {
          programa.DM->ServiceLogin().Ping();
          return true;
        } catch (const std::exception&) {
          return false;
        }
      },
      std::chrono::seconds(60)));
}

}  // namespace
