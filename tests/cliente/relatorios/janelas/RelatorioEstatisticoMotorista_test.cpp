// The driver statistics window end to end against the process's one PonteCliente (Qt offscreen):
// driver 88270 identified on 12/06/2009 on a vehicle of each of two operations, both vehicles with
// green-band statistics and a speed excess; driver 88273 identified at 14:30 only. The rows per
// operation and their requests, what empties the selection, the end hours 14 and 24, the event
// list of the chosen drivers and its ticks, and both templates.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/relatorios/estatisticos/uPeriodoMotoristas.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoMotorista.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoMotorista_Forteza.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using namespace teste_cli;
using cliente::TfrmRelatorioEstatisticoMotorista;
using cliente::TfrmRelatorioEstatisticoMotorista_Forteza;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Every fixture row and expected time hangs on this day. A TDateTime counts in days, so an hour is
// added as a 24th: 23:00 is kDia + 23.0 / 24. The SQL below and the dates typed in the window
// spell the same day as text, so a change here has to be made there too.
const TDateTime kDia = plataforma::CodificarData(2009, 6, 12);

// The fixture's rows use fixed codes from 88270 to 88279, and the tests name drivers, operations
// and vehicles by those codes. The helpers work through the window's own handlers and models, so
// that a tick or a reload takes the same path as in the program.
class RelatorioEstatisticoMotorista : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_relatorio_estatistico_motorista"; }
  bool PonteCompartilhada() const override { return true; }
  // Collects the statements in a vector and runs them at the end in the order they were added, so
  // a row has to be added before the rows that refer to it. UPDATE OR INSERT with MATCHING lets
  // the set run again over a database that already holds these rows.
  void PrepararBanco() override {
    std::vector<std::string> sql = {
        "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES (88270, "
        "'ESTATISTICO MOTORISTA', 1, 'F', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (88270, 1, "
        "88270) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, POSICAO, "
        "APAGADO) VALUES (88277, 1, '42', 'EXCESSO VELOCIDADE MOTORISTA', 88277, 'F') MATCHING (CODIGO)",
        // The same identifier under another device event, for the second operation's alarm.
        "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, POSICAO, "
        "APAGADO) VALUES (88278, 1, '42', 'EXCESSO VELOCIDADE MOTORISTA B', 88278, 'F') MATCHING (CODIGO)",
    };
    // Operation o, its telemetry alarm with the excess event, and its vehicle (and device) o.
    for (int o : {88271, 88272}) {
      // One number serves as the key in each of these tables: 88271 is the operation, its alarm,
      // its vehicle, its device and its statistics row, and links between them repeat {0}. The
      // vehicle's identifier becomes EM88271, the name by which the roster trips in
      // EscalaPreparada find it.
      for (const std::string& s : {
               fmt::format("UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, FUSOHORARIO_OFICIAL, "
                           "FUSOHORARIO_VERAO, APAGADO) VALUES ({0}, 'ZZ MOTORISTA {0}', 1, 3, 2, 'F') "
                           "MATCHING (CODIGO)",
                           o),
               fmt::format("UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) "
                           "VALUES ({0}, {0}, 1) MATCHING (CODIGO)",
                           o),
               fmt::format("UPDATE OR INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, "
                           "CODIGOOPERACOES, APAGADO) VALUES ({0}, 'TELEMETRIA {0}', 1, 1, 'F', {0}, 'F') "
                           "MATCHING (CODIGO)",
                           o),
               fmt::format("UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, "
                           "ATIVAR_TELEMETRIA, PERCENTUAL_PERMITIDO, PESO, DESCRICAO_USUARIO, ABREVIATURA) VALUES "
                           "({0}, {0}, {1}, 'T', 10, 1, 'Excesso Velocidade', 'Excesso de Velocidade') "
                           "MATCHING (CODIGO)",
                           o, o == 88271 ? 88277 : 88278),
               fmt::format("UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, "
                           "IDENTIFICADOR, APAGADO) VALUES ({0}, 'MOTORISTA {0}', 'EM{0}', 1, 1, 'EM{0}', 'F') "
                           "MATCHING (CODIGO)",
                           o),
               fmt::format("UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) "
                           "VALUES ({0}, 'EM{0}', 1, 'F') MATCHING (CODIGO)",
                           o),
               fmt::format("UPDATE OR INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                           "REMOVIDO) VALUES ({0}, {0}, {0}, 'F') MATCHING (CODIGO)",
                           o),
               fmt::format("UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                           "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES ({0}, 88270, {0}, {0}, {0}) MATCHING (CODIGO)",
                           o),
               fmt::format("UPDATE OR INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, "
                           "DATAHORA) VALUES ({0}, {0}, 10, TIMESTAMP '2009-01-01 00:00:00') MATCHING (CODIGO)",
                           o),
               // 10 h analysed at 07:00, 8 h inside the band, 2 h over the speed.
               fmt::format(
                   "UPDATE OR INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                   "INTERVALO, HODOMETRO, HODOMETRO_BK, TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, "
                   "ESTATISTICO_PARCIAL) VALUES ({0}, {0}, {0}, TIMESTAMP '2009-06-12 07:00:00', 1, 10, 100, 1800, "
                   "60, 0, 'F') MATCHING (CODIGO)",
                   o),
           })
        sql.push_back(s);
      // The times are in seconds, which is how they give the hours stated above: 36000 / 3600 =
      // 10, 28800 / 3600 = 8 and 7200 / 3600 = 2. Identifier 42 is the one given to device events
      // 88277 and 88278, and the one that the event list tests look for.
      const std::pair<const char*, int> eventos[] = {{"46", 36000}, {"48", 28800}, {"42", 7200}};
      // The counter is written as a last digit after the operation's code, which keeps the keys
      // apart: operation 88271 gets 882711 to 882713 and operation 88272 gets 882721 to 882723.
      // More than nine events per operation would lengthen the keys.
      int n = 0;
      for (const auto& [id, tempo] : eventos)
        sql.push_back(
            fmt::format("UPDATE OR INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO, CODIGO_ESTATISTICOS_ZORO, "
                        "IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) VALUES ({0}{1}, {0}, '{2}', 1, {3}) "
                        "MATCHING (CODIGO)",
                        o, ++n, id, tempo));
    }
    // Driver 88270 at 06:00 and 09:30 on both vehicles; driver 88273 at 13:30 and 14:30 on the
    // first (a driver is listed for a vehicle whose macros span more than half an hour).
    struct TMacro {
      // Key of the macro in MCR_FUNCOES, repeated as CODIGOFUNCAO in the driver and start rows
      // that belong to it.
      long long funcao;
      // Used as the vehicle's code, the device's code and the tail of the EM key alike, which
      // works because the rows above give a vehicle and its device the same number.
      int veiculo;
      const char* hora;
      int motorista;
      // True gives the macro a row in MCR_INICIO; false leaves it without one.
      bool inicio;
    };
    // The pair 06:00 and 09:30 encloses the statistics row of 07:00, so driver 88270 has figures
    // to print on both vehicles. The pair 13:30 and 14:30 lies an hour apart, with its second
    // macro past 14:00, so that driver 88273 comes and goes with the end hour chosen in
    // HorasDoFim.
    for (const TMacro& m :
         {TMacro{882710, 88271, "06:00:00", 88270, true}, TMacro{882712, 88271, "09:30:00", 88270, false},
          TMacro{882720, 88272, "06:00:00", 88270, true}, TMacro{882722, 88272, "09:30:00", 88270, false},
          TMacro{882711, 88271, "13:30:00", 88273, true}, TMacro{882713, 88271, "14:30:00", 88273, false}}) {
      sql.push_back(
          fmt::format("UPDATE OR INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                      "CHAVE_ESTRANGEIRA) VALUES ({0}, {1}, {1}, TIMESTAMP '2009-06-12 {2}', 'EM{1}') "
                      "MATCHING (CODIGO)",
                      m.funcao, m.veiculo, m.hora));
      // These two tables are filled without a MATCHING key, so the old row is deleted first;
      // otherwise a second run would add to it or collide with it.
      sql.push_back(fmt::format("DELETE FROM MCR_MOTORISTAS WHERE CODIGOFUNCAO = {}", m.funcao));
      sql.push_back(fmt::format("INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES ({}, {})", m.funcao,
                                m.motorista));
      // Deleted whether or not the macro is a start, so that one changed from start to end in the
      // table above doesn't keep its old row.
      sql.push_back(fmt::format("DELETE FROM MCR_INICIO WHERE CODIGOFUNCAO = {}", m.funcao));
      if (m.inicio) sql.push_back(fmt::format("INSERT INTO MCR_INICIO (CODIGOFUNCAO) VALUES ({})", m.funcao));
    }
    // Driver 88274 alone on vehicle 88274 of the first operation, 06:00 to 09:30, its statistics
    // with 1 day 2 h 3 min 4 s in movement.
    for (const std::string& s : {
             // This vehicle belongs to operation 88271 but has a code of its own, so its long
             // duration stays out of the figures of the other drivers. The duration is 93784 s:
             // 86400 for the day, 7200 for 2 h, 180 for 3 min and 4 s.
             // DuracaoDeDiasPorMotoristaEPorLinha expects exactly this split.
             std::string("UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, "
                         "IDENTIFICADOR, APAGADO) VALUES (88274, 'MOTORISTA 88274', 'EM88274', 1, 1, 'EM88274', 'F') "
                         "MATCHING (CODIGO)"),
             std::string("UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) "
                         "VALUES (88274, 'EM88274', 1, 'F') MATCHING (CODIGO)"),
             std::string("UPDATE OR INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                         "REMOVIDO) VALUES (88274, 88274, 88274, 'F') MATCHING (CODIGO)"),
             std::string("UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                         "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (88274, 88270, 88274, 88274, 88271) "
                         "MATCHING (CODIGO)"),
             std::string("UPDATE OR INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, "
                         "DATAHORA) VALUES (88274, 88274, 10, TIMESTAMP '2009-01-01 00:00:00') MATCHING (CODIGO)"),
             std::string(
                 "UPDATE OR INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                 "INTERVALO, HODOMETRO, HODOMETRO_BK, TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, "
                 "ESTATISTICO_PARCIAL) VALUES (88274, 88274, 88274, TIMESTAMP '2009-06-12 07:00:00', 1, 10, 100, "
                 "93784, 60, 0, 'F') MATCHING (CODIGO)"),
         })
      sql.push_back(s);
    // Codes 882740 and 882744 lie outside the range 882710 to 882722 used by the other drivers'
    // macros, so neither set overwrites the other.
    for (const auto& [funcao, hora, inicio] :
         {std::tuple{882740LL, "06:00:00", true}, std::tuple{882744LL, "09:30:00", false}}) {
      sql.push_back(
          fmt::format("UPDATE OR INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                      "CHAVE_ESTRANGEIRA) VALUES ({0}, 88274, 88274, TIMESTAMP '2009-06-12 {1}', 'EM88274') "
                      "MATCHING (CODIGO)",
                      funcao, hora));
      sql.push_back(fmt::format("DELETE FROM MCR_MOTORISTAS WHERE CODIGOFUNCAO = {}", funcao));
      sql.push_back(fmt::format("INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES ({}, 88274)", funcao));
      sql.push_back(fmt::format("DELETE FROM MCR_INICIO WHERE CODIGOFUNCAO = {}", funcao));
      if (inicio) sql.push_back(fmt::format("INSERT INTO MCR_INICIO (CODIGOFUNCAO) VALUES ({})", funcao));
    }
    // A user of the administrators' type whom no control group reaches.
    sql.push_back(
        fmt::format("UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                    "VALUES (88279, 'SEMMOTORISTA', '{}', 1, 1, 'F') MATCHING (CODIGO)",
                    kHash));
    // Another company's vehicle, which a roster trip may name.
    sql.push_back(
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA) VALUES (88279, 'OUTRA MOTORISTA', "
        "'OUTRA88279', 'T') MATCHING (CODIGO)");
    // Its company row comes first, as CODIGOEMPRESA refers to it. The identifier EMOUTRA is the
    // one in the third trip of EscalaPreparada, and the integration print must leave that trip
    // out.
    sql.push_back(
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
        "VALUES (88279, 'OUTRA 88279', 'OU88279', 1, 88279, 'EMOUTRA', 'F') MATCHING (CODIGO)");
    for (const auto& s : sql) Executar(s);
  }

  // The window on 12/06/2009 from hour 0 to `fim`, under "TODAS".
  TfrmRelatorioEstatisticoMotorista* Abrir(int fim = 23) {
    // Opens the window through the menu item, so the user's access to it is tested as well. EXPECT
    // is used because ASSERT can't be used in a function that returns a value; a missing item
    // gives a null pointer, which the callers check with ASSERT_TRUE.
    QAction* item = programa.Principal->Item("EstatsticopMotorista1");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioEstatisticoMotorista* j = nullptr;
    // The form is looked up again on each try, since it may not exist yet just after the trigger.
    // A visible window isn't enough: the list has to be active before its rows can be read.
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmRelatorioEstatisticoMotorista*>(
          programa.Principal->Formulario("frmRelatorioEstatisticoMotorista"));
      return j && j->isVisible() && j->Lista().Ativa();
    }));
    if (j) {
      // The day mode is chosen first, then the period is filled in, with the date handler called
      // directly by the test. The end hour comes last, so the list the caller gets is the one
      // loaded for `fim`.
      j->crbNoDia->setChecked(true);
      j->spnDiaHoraIni->setValue(0);
      j->edtDiaDataIni->setText("12/06/2009");
      j->edtDiaDataIniChange();
      j->spnDiaHoraFim->setValue(fim);
    }
    return j;
  }

  // The grid's rows of a driver: their operations.
  static std::multiset<int> Operacoes(TfrmRelatorioEstatisticoMotorista& j, const std::string& motorista) {
    // A multiset keeps repeats, so a driver listed twice under one operation gives {88271, 88271,
    // 88272} and fails the comparison, where a plain set would hide it.
    std::multiset<int> r;
    auto& m = j.ModeloLista();
    // The grid model counts rows from 0 and the dataset from 1, hence i + 1 when the operation is
    // read from the dataset behind the row shown.
    for (int i = 0; i < m.rowCount(); ++i)
      if (m.data(m.index(i, m.Coluna("MOTORISTA"))).toString().toStdString() == motorista)
        r.insert(
            static_cast<int>(j.Lista().ValorNaLinha(i + 1, j.Lista().IndiceCampo("CODIGOOPERACAO")).ComoInteiro()));
    return r;
  }
  static int LinhaDe(TfrmRelatorioEstatisticoMotorista& j, const std::string& motorista) {
    // Gives the first matching row only: driver 88270 has one row per operation, so a click on
    // this row ticks one of the two. The result is -1 when the driver isn't listed, which
    // HorasDoFim uses as its check.
    auto& m = j.ModeloLista();
    for (int i = 0; i < m.rowCount(); ++i)
      if (m.data(m.index(i, m.Coluna("MOTORISTA"))).toString().toStdString() == motorista) return i;
    return -1;
  }
  static void MarcarMotorista(TfrmRelatorioEstatisticoMotorista& j, const std::string& motorista) {
    // Clicks the check column of each row the driver has, so driver 88270 under all operations
    // ends with two entries in Selecao. A driver who isn't listed gets no click and raises no
    // failure, so a test that depends on the tick has to look at Selecao afterwards.
    auto& m = j.ModeloLista();
    for (int i = 0; i < m.rowCount(); ++i)
      if (m.data(m.index(i, m.Coluna("MOTORISTA"))).toString().toStdString() == motorista) j.grdVeiculosCellClick(i, 0);
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioEstatisticoMotorista);

TEST_F(RelatorioEstatisticoMotorista, UmaLinhaERequisicaoPorOperacao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Estatístico p/ Motorista");
  EXPECT_TRUE(j->chkSintetico->isChecked());
  EXPECT_EQ(Operacoes(*j, "88270"), (std::multiset<int>{88271, 88272}));
  auto& lista = j->ModeloLista();
  // The check column has to stay first, because the helpers and tests tick a driver by clicking
  // column 0.
  EXPECT_EQ(lista.Campo(0), "SELECIONADO");
  EXPECT_EQ(lista.headerData(lista.Coluna("DESCRICAO"), Qt::Horizontal).toString(), "Operação");

  // Created before the click, so that it is already there when the message box opens; Textos()
  // then holds what the boxes said.
  TRespondedor respondedor;
  j->btnImprimir->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("É necessário informar ao menos um \"Motorista\"!"); }));
  // The refusal has to come before any request is built, so the list of requests is still empty.
  EXPECT_TRUE(j->Requisicoes().empty());

  MarcarMotorista(*j, "88270");
  ASSERT_EQ(j->Selecao().size(), 2u);
  const auto pdf = pasta / "motorista.pdf";
  const std::string texto = ImprimirPdf(*j->btnImprimir, pdf);
  // One ticked driver makes two requests here, one for each operation he is listed under. The loop
  // checks what they have in common, and the set of operations afterwards shows that they aren't
  // the same request twice.
  ASSERT_EQ(j->Requisicoes().size(), 2u);
  std::set<int> operacoes;
  for (const auto& r : j->Requisicoes()) {
    EXPECT_EQ(r.Motorista, "88270");
    EXPECT_TRUE(r.Sintetico);
    EXPECT_DOUBLE_EQ(r.Inicio, kDia);
    // The report ends at minute 00 of the end hour.
    EXPECT_DOUBLE_EQ(r.Fim, kDia + 23.0 / 24);
    operacoes.insert(r.CodigoOperacao);
  }
  EXPECT_EQ(operacoes, (std::set<int>{88271, 88272}));
  for (const char* esperado :
       {"Estatístico p/ Motorista (Sintético)", "MOTORISTA", "PERÍODO SELECIONADO", "PERÍODO DE ITINERÁRIO", "88270",
        "INFORMAÇÕES ESTATÍSTICAS", "QTDE DE EXCESSOS COMETIDOS", "Eficiência do Motorista", "12/06/2009 23:00"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n"
                                                       << texto << respondedor.Textos().join("|").toStdString();
  // Both answers number their one row alike: each page lists its own result's excess only.
  size_t excessos = 0;
  // Counts the occurrences by searching again from one character past the last hit. Two pages with
  // one excess each give 2; if the rows were joined by their number alone, each page would show
  // both excesses and the count would be 4.
  for (size_t p = texto.find("Excesso Velocidade"); p != std::string::npos; p = texto.find("Excesso Velocidade", p + 1))
    ++excessos;
  EXPECT_EQ(excessos, 2u) << texto;
  // Runs only when the variable names a folder. The folder has to exist, since copy_file throws
  // when it can't write there; overwrite_existing lets a later run replace the earlier capture.
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->grab().save(QString(capturas) + "/janela_estatistico_motorista.png");
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "estatistico_motorista.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
  j->close();
}

// Every reload of the list, and the search, empties the selection.
TEST_F(RelatorioEstatisticoMotorista, RecargasEsvaziamASelecao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  // Each case holds the name printed on failure and the change to make. The changes add up, as the
  // window isn't reset between them: once operation 88271 is chosen, the later cases run with that
  // filter still on.
  struct TCaso {
    const char* nome;
    std::function<void(TfrmRelatorioEstatisticoMotorista&)> mudar;
  } casos[] = {
      {"operação",
       [](TfrmRelatorioEstatisticoMotorista& w) {
         // The operation is found by the code stored as the item's data, so the test doesn't
         // depend on the caption or on the order of the items.
         w.cbxOperacoes->setCurrentIndex(w.cbxOperacoes->findData(88271));
         w.cbxOperacoesChange();
       }},
      {"data",
       [](TfrmRelatorioEstatisticoMotorista& w) {
         // The date typed is the one already there: the reload alone has to empty the selection,
         // even when the period stays the same.
         w.edtDiaDataIni->setText("12/06/2009");
         w.edtDiaDataIniChange();
       }},
      {"hora", [](TfrmRelatorioEstatisticoMotorista& w) { w.spnDiaHoraFim->setValue(22); }},
      {"busca",
       [](TfrmRelatorioEstatisticoMotorista& w) {
         w.edtBuscaMacros->setText("8827");
         w.btnFiltrarVeiculoClick();
       }},
  };
  // Each round ticks the driver again and confirms the tick before the change, so an empty
  // selection afterwards can only come from that change.
  for (const auto& c : casos) {
    ASSERT_GE(LinhaDe(*j, "88270"), 0) << c.nome;
    j->grdVeiculosCellClick(LinhaDe(*j, "88270"), 0);
    ASSERT_FALSE(j->Selecao().empty()) << c.nome;
    c.mudar(*j);
    EXPECT_TRUE(j->Selecao().empty()) << c.nome;
  }
  // A quote in the search matches literally: nobody.
  j->edtBuscaMacros->setText("8827%' OR MOTORISTA LIKE '%");
  j->btnFiltrarVeiculoClick();
  // Zero rows is the telling result: if the quote ended the pattern, the part after OR would match
  // the listed drivers and the grid would be full.
  EXPECT_EQ(j->ModeloLista().rowCount(), 0);
  j->close();
}

// The list reaches minute 59 of the end hour; the report ends at its minute 00, and 24 is 00:00 of
// the next day printed as the day's 24:00.
TEST_F(RelatorioEstatisticoMotorista, HorasDoFim) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  auto* j = Abrir(13);
  ASSERT_TRUE(j);
  // With end hour 13 the list reaches 13:59 and sees only the 13:30 macro of driver 88273, which
  // spans no time. With 14 it reaches 14:59, sees 14:30 as well, and the span of one hour passes
  // the half-hour limit.
  EXPECT_LT(LinhaDe(*j, "88273"), 0);
  j->spnDiaHoraFim->setValue(14);
  ASSERT_GE(LinhaDe(*j, "88273"), 0);
  // The driver is ticked after the hour is set, not before, because changing the hour reloads the
  // list and would drop the tick.
  MarcarMotorista(*j, "88270");
  ImprimirPdf(*j->btnImprimir, pasta / "fim14.pdf");
  ASSERT_FALSE(j->Requisicoes().empty());
  EXPECT_DOUBLE_EQ(j->Requisicoes().front().Fim, kDia + 14.0 / 24);
  EXPECT_FALSE(j->FimVinteQuatroHoras());

  j->spnDiaHoraFim->setValue(24);
  MarcarMotorista(*j, "88270");
  const std::string texto = ImprimirPdf(*j->btnImprimir, pasta / "fim24.pdf");
  ASSERT_FALSE(j->Requisicoes().empty());
  // 24 / 24 of a day is a whole day, so the end is the same value as 00:00 on 13/06/2009. The
  // value can't tell the two apart, which is why FimVinteQuatroHoras has to be true for the print
  // to show 12/06/2009 24:00.
  EXPECT_DOUBLE_EQ(j->Requisicoes().front().Fim, kDia + 1);
  EXPECT_TRUE(j->FimVinteQuatroHoras());
  EXPECT_NE(texto.find("12/06/2009 24:00"), std::string::npos) << texto;
  j->close();
}

// "Sintético por Eventos": the event both vehicles produced is listed once, its tick survives a
// reload, and it becomes a column of the per-line print.
TEST_F(RelatorioEstatisticoMotorista, EventosDosMotoristasEscolhidos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  auto* j = Abrir();
  ASSERT_TRUE(j);
  j->chkPorEventos->setChecked(true);
  // The vehicle panel is 160 pixels lower in this mode than in the synthetic one, where it
  // measures 363; the end of the test checks that switching back restores it.
  EXPECT_EQ(j->pnlVeiculo->height(), 203);
  MarcarMotorista(*j, "88270");
  auto& eventos = j->EventosVeiculos();
  // The two vehicles' alarms point to different device events, 88277 and 88278, that share
  // identifier 42. One record shows that the list is built by identifier and not by event code.
  ASSERT_EQ(eventos.QuantidadeRegistros(), 1);
  EXPECT_EQ(eventos.ValorCampo("IDENTIFICADOR").ComoTexto(), "42");
  j->grdEventosCellClick(0, 0);
  EXPECT_TRUE(j->EventoSelecionado("42"));
  // The reload empties the selection and the list; choosing the driver again shows the tick again.
  j->edtDiaDataIni->setText("12/06/2009");
  j->edtDiaDataIniChange();
  EXPECT_TRUE(j->Selecao().empty());
  EXPECT_EQ(eventos.QuantidadeRegistros(), 0);
  MarcarMotorista(*j, "88270");
  ASSERT_EQ(eventos.QuantidadeRegistros(), 1);
  // The list was emptied in between, so the tick can't have been kept in its row: it is held
  // apart, by identifier, and applied when the event is listed again.
  EXPECT_TRUE(j->EventoSelecionado("42"));

  const std::string texto = ImprimirPdf(*j->btnImprimir, pasta / "por_eventos.pdf");
  // The event's heading is looked for as two fragments, so the check holds when the narrow column
  // breaks it over two lines.
  for (const char* esperado : {"ESTATÍSTICO P/ MOTORISTA", "88270", "excesso de", "velocidade"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  j->chkSintetico->setChecked(true);
  EXPECT_EQ(j->pnlVeiculo->height(), 363);
  j->close();
}

// A duration of a day or more: "1d 02:03:04" per driver, "1d 02:03" per line.
TEST_F(RelatorioEstatisticoMotorista, DuracaoDeDiasPorMotoristaEPorLinha) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  auto* j = Abrir();
  ASSERT_TRUE(j);
  MarcarMotorista(*j, "88274");
  ASSERT_EQ(j->Selecao().size(), 1u);
  const std::string motorista = ImprimirPdf(*j->btnImprimir, pasta / "duracao_motorista.pdf");
  EXPECT_NE(motorista.find("1d 02:03:04"), std::string::npos) << motorista;
  j->chkPorEventos->setChecked(true);
  // Ticks the driver only if the change of mode emptied the selection, since another click on a
  // ticked row could remove the tick. The assertion below then holds in both cases.
  if (j->Selecao().empty()) MarcarMotorista(*j, "88274");
  ASSERT_EQ(j->Selecao().size(), 1u);
  const std::string linha = ImprimirPdf(*j->btnImprimir, pasta / "duracao_linha.pdf");
  EXPECT_NE(linha.find("1d 02:03"), std::string::npos) << linha;
  // The short form is the beginning of the long one, so finding "1d 02:03" would also succeed on
  // "1d 02:03:04". This second check is what proves that the seconds are left out.
  EXPECT_EQ(linha.find("1d 02:03:04"), std::string::npos) << linha;
  j->close();
}

// The events' check title ticks every listed event, then none.
TEST_F(RelatorioEstatisticoMotorista, TituloDosEventosMarcaTodosENenhum) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  auto* j = Abrir();
  ASSERT_TRUE(j);
  j->chkPorEventos->setChecked(true);
  MarcarMotorista(*j, "88270");
  ASSERT_EQ(j->EventosVeiculos().QuantidadeRegistros(), 1);
  // With nothing ticked the title ticks the whole list; the second click finds everything ticked
  // and clears it. EventoSelecionado and EventosSelecionados are both checked, so that the two
  // views of the ticks agree.
  j->grdEventosTitleClick();
  EXPECT_TRUE(j->EventoSelecionado("42"));
  EXPECT_EQ(j->EventosSelecionados().QuantidadeRegistros(), 1);
  j->grdEventosTitleClick();
  EXPECT_FALSE(j->EventoSelecionado("42"));
  EXPECT_TRUE(j->EventosSelecionados().Vazia());
  j->close();
}

// A user whom no operation reaches is told so and the window closes.
TEST_F(RelatorioEstatisticoMotorista, UsuarioSemOperacaoNaoAbre) {
  ASSERT_TRUE(Iniciar("SEMMOTORISTA"));
  TRespondedor respondedor;
  QAction* item = programa.Principal->Item("EstatsticopMotorista1");
  ASSERT_TRUE(item);
  item->trigger();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Estatística não disponível"); }));
  // A form that is gone and one that is only hidden both count as closed. The wait is needed
  // because the window may close some time after the message is answered.
  EXPECT_TRUE(Aguardar([&] {
    auto* j = programa.Principal->Formulario("frmRelatorioEstatisticoMotorista");
    return !j || !j->isVisible();
  }));
}

// The roster variant's window from its (hidden) menu item.
template <class Principal>
TfrmRelatorioEstatisticoMotorista_Forteza* AbrirIntegracao(Principal& principal) {
  // Only isEnabled is asked for, unlike in Abrir, because this item is hidden. The template
  // parameter spares the function from naming the main window's type, so it can stand outside the
  // fixture.
  QAction* item = principal.Item("EstatsticopMotoristaIntegracao");
  EXPECT_TRUE(item && item->isEnabled());
  if (!item) return nullptr;
  item->trigger();
  TfrmRelatorioEstatisticoMotorista_Forteza* j = nullptr;
  // Visibility is the only condition here: the server has no roster to give, so waiting for
  // drivers in the list would run out of time.
  EXPECT_TRUE(Aguardar([&] {
    j = qobject_cast<TfrmRelatorioEstatisticoMotorista_Forteza*>(
        principal.Formulario("frmRelatorioEstatisticoMotorista_Forteza"));
    return j && j->isVisible();
  }));
  return j;
}

// Driver 123 ("NOME CURTO") with a trip on each of the two vehicles and one on another company's,
// driver 456 with one trip.
std::unique_ptr<ServidorDataBase_Intf::ListaMotoristasIntegracao> EscalaPreparada() {
  // The caller owns the roster. The tests pass CarregarEscala the raw pointer and keep the
  // unique_ptr until they end, so the list stays valid while the window is in use.
  auto r = std::make_unique<ServidorDataBase_Intf::ListaMotoristasIntegracao>();
  struct TViagem {
    const char *motorista, *nome, *veiculo;
    // Hours of kDia with minutes as a fraction: 6 + 10 / 60.0 is 06:10 and 14 + 40 / 60.0 is
    // 14:40. The 60.0 matters, because 10 / 60 in integers would be 0. The loop divides by 24 to
    // get the part of a day.
    double ini, fim;
  };
  for (const TViagem& v :
       {TViagem{"123", "NOME CURTO", "EM88271", 6 + 10 / 60.0, 14 + 40 / 60.0},
        TViagem{"123", "NOME CURTO", "EM88272", 6 + 10 / 60.0, 14 + 40 / 60.0},
        TViagem{"123", "NOME CURTO", "EMOUTRA", 6, 12}, TViagem{"456", "OUTRO", "EM88271", 13, 15}}) {
    auto& m = r->Add();
    m.Motorista = v.motorista;
    m.MotoristaNome = v.nome;
    m.Veiculo = v.veiculo;
    m.DataHora_Ini = kDia + v.ini / 24;
    m.DataHora_Fim = kDia + v.fim / 24;
  }
  return r;
}

// The real server reaches no roster: its reason in a box with OK; the drivers listed before stay,
// unticked.
TEST_F(RelatorioEstatisticoMotorista, IntegracaoSemEscalaMostraAMotivo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  auto* j = AbrirIntegracao(*programa.Principal);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Estatístico p/ Motorista Integração");
  ASSERT_TRUE(Aguardar([&] { return !respondedor.Textos().isEmpty(); }));
  const std::string motivo = respondedor.Textos().front().toStdString();
  EXPECT_FALSE(motivo.empty());
  // These are keywords of a database connection string. The reason is shown to the user, so it
  // must not carry any of them.
  for (const char* segredo : {"PWD", "Password", "UID="}) EXPECT_EQ(motivo.find(segredo), std::string::npos) << motivo;

  const auto escala = EscalaPreparada();
  j->CarregarEscala(escala.get(), "");
  // The four trips give two rows, one per driver: three trips for 123 and one for 456.
  ASSERT_EQ(j->ModeloLista().rowCount(), 2);
  j->grdVeiculosCellClick(0, 0);
  ASSERT_EQ(j->Escala().Selecao().size(), 1u);
  j->CarregarMotoristas();
  // The first box came from opening the window, so a second text is what shows that this new
  // attempt has failed too.
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().size() >= 2; }));
  EXPECT_EQ(j->ModeloLista().rowCount(), 2);
  EXPECT_TRUE(j->Escala().Selecao().empty());
  auto& grupos = j->Escala().cdsVeiculosGrupos;
  // Dataset rows run from 1 up to and including the count. The SELECIONADO flag in the rows and
  // the Selecao list are two records of the same tick, so both have to be cleared.
  for (int i = 1; i <= grupos.QuantidadeRegistros(); ++i)
    EXPECT_EQ(grupos.ValorNaLinha(i, grupos.IndiceCampo("SELECIONADO")).ComoTexto(), "F");
  j->close();
}

// A prepared roster: each trip of the ticked driver sent an hour past its return in one request,
// another company's vehicle left out, the caption with the roster's short name, the itinerary end
// the return's hour and the score with one decimal printed with two.
TEST_F(RelatorioEstatisticoMotorista, IntegracaoImprimeAsViagensDaEscala) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  auto* j = AbrirIntegracao(*programa.Principal);
  ASSERT_TRUE(j);
  const auto escala = EscalaPreparada();
  j->CarregarEscala(escala.get(), "");
  j->btnImprimir->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("É necessário informar ao menos um \"Motorista\"!"); }));

  // A click on a title other than the check column's ticks nobody.
  j->grdVeiculos->horizontalHeader()->sectionClicked(j->ModeloLista().Coluna("MOTORISTA_NOME"));
  EXPECT_TRUE(j->Escala().Selecao().empty());
  // The row order is confirmed first, because the next click picks its driver by row 0 alone.
  ASSERT_EQ(j->ModeloLista().data(j->ModeloLista().index(0, j->ModeloLista().Coluna("MOTORISTA"))).toString(), "123");
  j->grdVeiculosCellClick(0, 0);
  ASSERT_TRUE(j->Escala().Selecionado("123"));
  const std::string texto = ImprimirPdf(*j->btnImprimir, pasta / "integracao.pdf");
  const auto* req = j->UltimaRequisicao();
  ASSERT_TRUE(req);
  // Driver 123 has three trips, but the one on EMOUTRA belongs to another company's vehicle, which
  // leaves 2 items in the one request.
  ASSERT_EQ(req->GetCount(), 2);
  std::set<std::string> veiculos;
  for (int32_t i = 0; i < req->GetCount(); ++i) {
    const auto* v = req->GetItems(i);
    veiculos.insert(v->Identificador);
    EXPECT_EQ(v->Motorista, "123");
    EXPECT_TRUE(v->Sintetico);
    EXPECT_NEAR(v->DataHoraInicio, kDia + (6 + 10 / 60.0) / 24, 1e-6);
    // The return at 14:40 is sent as 15:40, while the start stays at 06:10. The tolerance of 1e-6
    // day is about 0.09 s, enough for rounding in the fractions and far below a minute.
    EXPECT_NEAR(v->DataHoraFim, kDia + (15 + 40 / 60.0) / 24, 1e-6);
  }
  EXPECT_EQ(veiculos, (std::set<std::string>{"EM88271", "EM88272"}));
  // The ticks are the selection's again after the print.
  EXPECT_TRUE(j->Escala().Selecionado("123"));
  auto& v = j->Montagem().cdsVeiculos;
  ASSERT_FALSE(v.Vazia());
  // Moves the dataset to its first record before any field is read, as its position after printing
  // isn't known to the test.
  v.Primeiro();
  const std::string descricao = v.ValorCampo("DESCRICAO").ComoTexto();
  // rfind with position 0 can only match at the start, so this is a prefix test; what follows the
  // last dash is left open.
  EXPECT_EQ(descricao.rfind("123 - NOME CURTO - ", 0), 0u) << descricao;
  // The printed itinerary end is the whole hour of the real return: 14:40 becomes 14:00. It
  // follows neither the minutes nor the 15:40 sent in the request.
  EXPECT_NEAR(v.ValorCampo("ITINERARIO_FIM").ComoDecimal(), kDia + 14.0 / 24, 1e-6);
  for (const char* esperado : {"Estatístico p/ Motorista (Sintético)", "123 - NOME CURTO", "12/06/2009 14:00"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n"
                                                       << texto << respondedor.Textos().join("|").toStdString();
  auto& e = j->Montagem().cdsEstatisticos;
  ASSERT_FALSE(e.Vazia());
  e.Primeiro();
  // The expected text is made from the dataset's score with the program's own formatter. The test
  // therefore proves that the print shows this score in this format, not that the score itself is
  // right.
  const std::string pontuacao =
      cliente::TMontagemEstatisticoMotorista::TextoPontuacaoIntegracao(e.ValorCampo("PONTUACAO").ComoDecimal());
  EXPECT_NE(texto.find(pontuacao), std::string::npos) << pontuacao << "\n" << texto;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->grab().save(QString(capturas) + "/janela_estatistico_motorista_integracao.png");
    std::filesystem::copy_file(pasta / "integracao.pdf",
                               std::filesystem::path(capturas) / "estatistico_motorista_integracao.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
  j->close();
}

// "Sintético por Motorista": one line per result on A4 landscape under level headings, the
// roster's caption and itinerary, the speeds, counts and durations in their formats.
TEST_F(RelatorioEstatisticoMotorista, IntegracaoSinteticoPorMotoristaUmaLinhaPorResultado) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  auto* j = AbrirIntegracao(*programa.Principal);
  ASSERT_TRUE(j);
  const auto escala = EscalaPreparada();
  j->CarregarEscala(escala.get(), "");
  // Chosen before printing, because this box decides which template is used; the missing block
  // title checked further down shows that the per-driver one wasn't.
  j->chkPorMotorista->setChecked(true);
  j->grdVeiculosCellClick(0, 0);
  ASSERT_TRUE(j->Escala().Selecionado("123"));
  const auto pdf = pasta / "integracao_por_motorista.pdf";
  const std::string texto = ImprimirPdf(*j->btnImprimir, pdf);
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join("|").toStdString();
  // Headings that spread over several levels are looked for in pieces such as "Km do" and "/
  // Total", since the text taken from the PDF gives each level separately.
  for (const char* esperado : {"ESTATÍSTICO P/ MOTORISTA",
                               "PERÍODO SELECIONADO",
                               "PERÍODO DE ITINERÁRIO",
                               "12/06/2009 14:00",
                               "Veículo",
                               "Km do",
                               "/ Total",
                               "Vel. Máxima",
                               "do Período",
                               "Movimento",
                               "Ponderada",
                               "do Motor",
                               "Estacionamento",
                               "Freio de Pé",
                               "Faixa Verde",
                               "EfMot",
                               "EfOp",
                               "Pontuação",
                               "123 - NOME CURTO",
                               "60,0 Km/h",
                               "0 Km",
                               "01:00:00",
                               "0,0 %"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // The per-driver blocks are not printed.
  EXPECT_EQ(texto.find("INFORMAÇÕES ESTATÍSTICAS"), std::string::npos) << texto;
  auto& e = j->Montagem().cdsEstatisticos;
  ASSERT_FALSE(e.Vazia());
  e.Primeiro();
  const std::string pontuacao =
      cliente::TMontagemEstatisticoMotorista::TextoPontuacaoIntegracao(e.ValorCampo("PONTUACAO").ComoDecimal());
  EXPECT_NE(texto.find(pontuacao), std::string::npos) << pontuacao << "\n" << texto;
  // A4 landscape: 297 x 210 mm.
  const std::string info = teste_janelas::SaidaComando("pdfinfo '" + pdf.string() + "'");
  // The page size is read in points, 72 to the inch: 297 / 25.4 * 72 is about 842 and 210 / 25.4 *
  // 72 about 595. The larger number first is what shows the landscape layout. The pdfinfo command
  // has to be installed for this check.
  EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "estatistico_motorista_integracao_linha.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  j->close();
}

// The search matches literally and empties the selection.
TEST_F(RelatorioEstatisticoMotorista, IntegracaoBuscaLiteral) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  auto* j = AbrirIntegracao(*programa.Principal);
  ASSERT_TRUE(j);
  const auto escala = EscalaPreparada();
  j->CarregarEscala(escala.get(), "");
  j->grdVeiculosCellClick(0, 0);
  // Part of a code is enough: 45 is found in 456 and not in 123, which leaves one row. The driver
  // ticked before was in row 0, and his tick goes with the search.
  j->edtBuscaMacros->setText("45");
  j->btnFiltrarVeiculoClick();
  EXPECT_TRUE(j->Escala().Selecao().empty());
  EXPECT_EQ(j->ModeloLista().rowCount(), 1);
  j->edtBuscaMacros->setText("4' OR MOTORISTA LIKE '%");
  j->btnFiltrarVeiculoClick();
  EXPECT_EQ(j->ModeloLista().rowCount(), 0);
  j->close();
}

}  // namespace

namespace {

// The same drivers, the client reaching the process's server through a relay the test closes.
class RelatorioEstatisticoMotoristaRele : public teste_janelas::ComRele<RelatorioEstatisticoMotorista> {
protected:
  // Gives this suite a name of its own; without the override it would run under the base class's
  // name. The rows and helpers are inherited as they are.
  const char* Nome() const override { return "cli_relatorio_estatistico_motorista_rele"; }
};
TESTE_CLI_COMPARTILHADA(RelatorioEstatisticoMotoristaRele);

// The server gone during the driver requests: the error goes to the application's handler, nothing
// is printed, no wait dialog stays and the client carries on once the server is back.
TEST_F(RelatorioEstatisticoMotoristaRele, ServidorForaDoArNasRequisicoes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  // The driver is ticked while the server can still be reached, so that the loss strikes the
  // requests of the print and not the loading of the list.
  MarcarMotorista(*j, "88270");
  ASSERT_FALSE(j->Selecao().empty());
  TRespondedor respondedor;
  const auto pdf = pasta / "sem_servidor.pdf";
  // The action runs while the server is cut off, and the error that reached the handler comes back
  // as text. An empty result from ImprimirPdf means that nothing was printed.
  const std::string erro = SemServidor([&] { EXPECT_EQ(ImprimirPdf(*j->btnImprimir, pdf), ""); });
  EXPECT_FALSE(erro.empty()) << "the print failed without an error";
  EXPECT_FALSE(std::filesystem::exists(pdf));
  // The wait dialog is looked for by object name among the top-level windows. It may still exist,
  // as long as it is hidden.
  for (auto* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->objectName() == "frmAguarde" && w->isVisible()) << "the wait dialog stayed";
  // A null override cursor means that each busy cursor set during the print was also taken back,
  // even though the error cut the print short.
  EXPECT_TRUE(QGuiApplication::overrideCursor() == nullptr) << "the busy cursor stayed";
  // Connecting again is itself the last check, that the client can go on after the failure.
  Reconectar();
}

}  // namespace
