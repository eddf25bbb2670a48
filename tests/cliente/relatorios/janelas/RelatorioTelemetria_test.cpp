// The telemetry report window end to end against the process's one PonteCliente (Qt offscreen):
// the report types an operation offers with their groupings, the items per type with the RFID
// rule, the events page with its limit, the period checks, and a print whose request waits on
// the server while the window answers.
#include <QComboBox>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/relatorios/estatisticos/uMontagemEstatisticoAVL.h"
#include "cliente/relatorios/estatisticos/unRelatorioTelemetria.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/filtro.h"
#include "servidores/dbclient/relatorios/uRelatorioTelemetria.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using namespace teste_cli;
using cliente::TfrmRelatorioTelemetria;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Operations of the suite: 88256 offers all four types and knows its drivers by RFID ("y"),
// 88257 offers only group 1 ("SETOR"), 88258 offers drivers without RFID.
constexpr int kOpTudo = 88256, kOpGrupo = 88257, kOpSemRfid = 88258;
// 88259 knows its drivers from the integration list: RF881 is "ZZ MOTORISTA INTEGRACAO" there.
constexpr int kOpIntegracao = 88259;
// The routes of 20/06/2009, one item each for the progress tests.
constexpr int kGruposProgresso = 10;

std::string SqlTipo(int codigo, int operacao, const char* id, const char* descricao) {
  return fmt::format(
      "UPDATE OR INSERT INTO OPERACOES_TIPOS_TELEMETRIA (CODIGO, CODIGO_OPERACAO, IDENTIFICADOR, DESCRICAO, APAGADO) "
      "VALUES ({}, {}, '{}', '{}', 'F') MATCHING (CODIGO)",
      codigo, operacao, id, descricao);
}

std::string SqlOperacao(int codigo, const char* descricao, const char* rfid, int tipoMotorista = 0) {
  return fmt::format(
      "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, FUSOHORARIO_OFICIAL, FUSOHORARIO_VERAO, "
      "TIPO_TELEMETRIA_MOTORISTA, REL_TELE_MOTO_RFID, APAGADO) VALUES ({0}, '{1}', 1, 3, 2, {3}, '{2}', 'F') "
      "MATCHING (CODIGO)",
      codigo, descricao, rfid, tipoMotorista);
}

class RelatorioTelemetria : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_relatorio_telemetria"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    std::vector<std::string> sql = {
        // ADMINISTRADOR keeps "Telemetria" (entry 77, code 256).
        "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 77) "
        "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
        SqlOperacao(kOpTudo, "ZZ TELEMETRIA TUDO", "y"),
        SqlOperacao(kOpGrupo, "ZZ TELEMETRIA SETOR", "F"),
        SqlOperacao(kOpSemRfid, "ZZ TELEMETRIA SEM RFID", "F"),
        SqlOperacao(kOpIntegracao, "ZZ TELEMETRIA INTEGRACAO", "F", 1),
        SqlTipo(882592, kOpIntegracao, "02", "MOTORISTAS"),
        SqlTipo(882593, kOpIntegracao, "03", "GRUPO INT"),
        "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (88256, 88256, 1) "
        "MATCHING (CODIGO)",
        SqlTipo(882561, kOpTudo, "01", "VEICULOS"),
        SqlTipo(882562, kOpTudo, "02", "MOTORISTAS"),
        SqlTipo(882563, kOpTudo, "03", "EQUIPE"),
        SqlTipo(882564, kOpTudo, "04", "ROTA"),
        SqlTipo(882573, kOpGrupo, "03", "SETOR"),
        SqlTipo(882582, kOpSemRfid, "02", "MOTORISTAS"),
        // A deleted type is not offered.
        "UPDATE OR INSERT INTO OPERACOES_TIPOS_TELEMETRIA (CODIGO, CODIGO_OPERACAO, IDENTIFICADOR, DESCRICAO, APAGADO) "
        "VALUES (882571, 88257, '01', 'REFERENCIAS', 'T') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO AGRUPAMENTOS_TELEMETRIA (CODIGO, CODIGO_TIPO_TELEMETRIA, IDENTIFICADOR, DESCRICAO, "
        "APAGADO) VALUES (88257, 882573, 'S1', 'SETOR UM', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO AGRUPAMENTOS_TELEMETRIA (CODIGO, CODIGO_TIPO_TELEMETRIA, IDENTIFICADOR, DESCRICAO, "
        "APAGADO) VALUES (88258, 882573, 'S2', 'SETOR DOIS', 'T') MATCHING (CODIGO)",
        // Drivers of the local registry: one with foreign key and RFID, one with RFID only.
        "UPDATE OR INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, CATEGORIA, APAGADO) VALUES (88256, "
        "'MOTORISTAS TELEMETRIA', 1, 2, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, CHAVEESTRANGEIRA, "
        "RFID, APAGADO) VALUES (882561, 'ZZ MOTORISTA COM CHAVE', 1, 88256, 'MCH88', 'RF881', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, CHAVEESTRANGEIRA, "
        "RFID, APAGADO) VALUES (882562, 'ZZ MOTORISTA SO RFID', 1, 88256, NULL, 'RF882', 'F') MATCHING (CODIGO)",
        // Vehicle 88256 of the user's control group, with its hourly records of 10/06/2009.
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
        "VALUES (88256, 'TELE A', 'TLA8256', 1, 1, 'T88256', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES (88256, "
        "'FROTA TELEMETRIA', 1, 'F', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (88256, 1, "
        "88256) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
        "CODIGOOPERACOES) VALUES (88256, 88256, 88256, 88256, 88256) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES "
        "(88256, 88256, 10, TIMESTAMP '2009-01-01 00:00:00') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, CODIGOOPERACOES, "
        "APAGADO) VALUES (88256, 'TELEMETRIA TUDO', 1, 1, 'F', 88256, 'F') MATCHING (CODIGO)",
    };
    // Hourly records: RF881 drove in group S1 and route R1 from 07:00 to 09:00, RF882 at 10:00 and
    // 11:00 (in no group), each of the routes P0 to P9 an hour of 20/06/2009 from 01:00.
    const auto registro = [](int codigo, const char* quando, int hodometro, const char* motorista, const char* grupo1,
                             const char* grupo2) {
      return fmt::format(
          "UPDATE OR INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, INTERVALO, "
          "HODOMETRO, HODOMETRO_PARCIAL, TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, "
          "ESTATISTICO_PARCIAL, NAOTELEMETRIA, MOTORISTA, AGRUPAMENTO_1, AGRUPAMENTO_2) VALUES ({0}, 88256, 88256, "
          "TIMESTAMP '{1}', 1, {2}, 100, 1800, 70, 1, 'F', 'F', '{3}', {4}, {5}) MATCHING (CODIGO)",
          codigo, quando, hodometro, motorista, grupo1 ? fmt::format("'{}'", grupo1) : "NULL",
          grupo2 ? fmt::format("'{}'", grupo2) : "NULL");
    };
    for (int h = 0; h < 3; ++h)
      sql.push_back(registro(882560 + h, fmt::format("2009-06-10 0{}:00:00", 7 + h).c_str(), 1000 * (h + 1), "RF881",
                             "S1", "R1"));
    for (int h = 0; h < 2; ++h)
      sql.push_back(registro(882563 + h, fmt::format("2009-06-10 1{}:00:00", h).c_str(), 4000 + 1000 * h, "RF882",
                             nullptr, nullptr));
    for (int h = 0; h < kGruposProgresso; ++h)
      sql.push_back(registro(882650 + h, fmt::format("2009-06-20 {:02}:00:00", h + 1).c_str(), 1000 * (h + 1), "RF881",
                             nullptr, fmt::format("P{}", h).c_str()));
    // The groupings' records: S1 of group 1 ("EQUIPE"), R1 and P0 to P9 of group 2 ("ROTA").
    const auto agrupamento = [](int codigo, int tipo, const std::string& id, const std::string& descricao) {
      return fmt::format(
          "UPDATE OR INSERT INTO AGRUPAMENTOS_TELEMETRIA (CODIGO, CODIGO_TIPO_TELEMETRIA, IDENTIFICADOR, DESCRICAO, "
          "APAGADO) VALUES ({}, {}, '{}', '{}', 'F') MATCHING (CODIGO)",
          codigo, tipo, id, descricao);
    };
    sql.push_back(agrupamento(882631, 882563, "S1", "SETOR UM TUDO"));
    sql.push_back(agrupamento(882592, 882592, "RF881", "ZZ MOTORISTA INTEGRACAO"));
    sql.push_back(agrupamento(882593, 882593, "S1", "SETOR INT"));
    sql.push_back(agrupamento(882641, 882564, "R1", "ROTA UM"));
    for (int h = 0; h < kGruposProgresso; ++h)
      sql.push_back(agrupamento(882650 + h, 882564, fmt::format("P{}", h), fmt::format("ROTA P{}", h)));
    // Six telemetry events of the operation's alarm, one more than the by-events page takes, of a
    // device type of their own and with identifiers no other suite of the process uses: the
    // statistics of the other suites read an identifier's events whatever their type.
    const char* const kIds[] = {"18", "38", "44", "52", "56", "60"};
    for (int i = 0; i < 6; ++i) {
      const int codigo = 882570 + i;
      sql.push_back(
          fmt::format("UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, "
                      "IDENTIFICADOR, DESCRICAO, POSICAO, APAGADO) VALUES ({0}, 88256, '{1}', 'ZZ EVENTO {1}', "
                      "{0}, 'F') MATCHING (CODIGO)",
                      codigo, kIds[i]));
      sql.push_back(
          fmt::format("UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, "
                      "ATIVAR_TELEMETRIA, DESCRICAO_USUARIO) VALUES ({0}, 88256, {0}, 'T', 'ZZ EVENTO {1}') "
                      "MATCHING (CODIGO)",
                      codigo, kIds[i]));
    }
    // Link 88261 of the operation 88256: teams (vertical: ALFA 12, BETA 13) and the drivers linked
    // to them on 10/06/2009, known by their RFID: RF881 to team 12 from 08:00 on, RF882 to team 13
    // from the day's first instant until 12:00.
    for (const char* s : {
             "UPDATE OR INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, FISICA) VALUES (88261, 1, "
             "'EQUIPE DE COLETA', 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, FISICA) VALUES (88262, 1, "
             "'REFERENCIAS', 'T') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, TAMANHO, "
             "NOME_AMIGAVEL) VALUES (88261, 88261, 'NOME', 'STRING', 40, 'Nome') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, TAMANHO, "
             "NOME_AMIGAVEL) VALUES (88262, 88261, 'MATRICULA', 'INTEGER', 0, 'Matrícula') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, TAMANHO, "
             "NOME_AMIGAVEL) VALUES (88263, 88262, 'CODIGO', 'INTEGER', 0, 'Código') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, TAMANHO, "
             "NOME_AMIGAVEL) VALUES (88264, 88262, 'RFID', 'STRING', 150, 'RFID') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, TAMANHO, "
             "NOME_AMIGAVEL) VALUES (88265, 88262, 'DESCRICAO', 'STRING', 250, 'Descrição') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO VINCULACOES_TABELAS (CODIGO, DESCRICAO, CODIGO_TABELA_PAI, CODIGO_TABELA_FILHO, "
             "COD_CAMPO_CODIGO_PAI, COD_CAMPO_CODIGO_FILHO, CODIGO_CAMPO_RETORNO, TIPO, APAGADO) VALUES (88261, "
             "'EQUIPE X MOTORISTA', 88261, 88262, 88262, 88263, 88264, 0, 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO OPERACOES_VINCULACOES_TABELAS (CODIGO, CODIGO_OPERACOES, "
             "CODIGO_VINCULACOES_TABELAS) VALUES (88261, 88256, 88261) MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO VINCULOS_AGRUPAMENTOS (CODIGO, CODIGO_VINCULACAO) VALUES (88261, 88261) "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO, "
             "CODIGO_PAI, DATA_VINCULACAO, DATA_DESVINCULACAO) VALUES (88261, 88261, 882561, 12, "
             "TIMESTAMP '2009-06-10 08:00:00', NULL) MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO, "
             "CODIGO_PAI, DATA_VINCULACAO, DATA_DESVINCULACAO) VALUES (88262, 88261, 882562, 13, "
             "TIMESTAMP '2009-06-10 00:00:00', TIMESTAMP '2009-06-10 12:00:00') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, "
             "VALOR_STRING) VALUES (882611, 88261, 88261, 88261, 'ALFA') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, "
             "VALOR_INTEIRO) VALUES (882612, 88261, 88261, 88262, 12) MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, "
             "VALOR_STRING) VALUES (882613, 88262, 88261, 88261, 'BETA') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, "
             "VALOR_INTEIRO) VALUES (882614, 88262, 88261, 88262, 13) MATCHING (CODIGO)",
         })
      sql.push_back(s);
    for (const auto& s : sql) Executar(s);
  }

  TfrmRelatorioTelemetria* Abrir() {
    QAction* item = programa.Principal->Item("RelatoriodeTelemetria1");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioTelemetria* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmRelatorioTelemetria*>(programa.Principal->Formulario("frmRelatorioTelemetria"));
      return j && j->isVisible() && j->cbxOperacoes->count() > 0;
    }));
    return j;
  }
  static void Operacao(TfrmRelatorioTelemetria& j, int codigo) {
    const int i = j.cbxOperacoes->findData(codigo);
    ASSERT_GE(i, 0);
    j.cbxOperacoes->setCurrentIndex(i);
  }
  static void Tipo(TfrmRelatorioTelemetria& j, int codigo) {
    const int i = j.cbxTipoRelatorio->findData(codigo);
    ASSERT_GE(i, 0);
    j.cbxTipoRelatorio->setCurrentIndex(i);
    j.btnAplicarFiltroTipoRelatorioClick();
  }
  static int Linha(TfrmRelatorioTelemetria& j, const std::string& identificador) {
    auto& g = j.Grade();
    for (int i = 0; i < g.QuantidadeRegistros(); ++i) {
      const auto& v = g.ValorNaLinha(i + 1, g.IndiceCampo("IDENTIFICADOR"));
      if (!v.Nulo() && v.ComoTexto() == identificador) return i;
    }
    return -1;
  }
  static int LinhaDescricao(TfrmRelatorioTelemetria& j, const std::string& descricao) {
    auto& g = j.Grade();
    for (int i = 0; i < g.QuantidadeRegistros(); ++i)
      if (g.ValorNaLinha(i + 1, g.IndiceCampo("DESCRICAO")).ComoTexto() == descricao) return i;
    return -1;
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioTelemetria);

TEST(FlagTelemetria, SoTtYyComecamVerdade) {
  for (const char* v : {"T", "t", "Y", "y", "True"}) EXPECT_TRUE(cliente::FlagVerdadeira(v)) << v;
  for (const char* f : {"", "F", "N", "S", "1", " T"}) EXPECT_FALSE(cliente::FlagVerdadeira(f)) << f;
}

TEST(DuracaoTelemetria, HorasInteirasDepoisDeUmDia) {
  const std::pair<double, const char*> casos[] = {{0, "00:00:00"},
                                                  {12.0 / 1440, "00:12:00"},
                                                  {(23 * 3600 + 59 * 60 + 59) / 86400.0, "23:59:59"},
                                                  {1 + (2 * 3600 + 5 * 60 + 9) / 86400.0, "26:05:09"}};
  for (const auto& [dias, texto] : casos) EXPECT_EQ(cliente::TextoDuracaoTelemetria(dias), texto) << dias;
}

TEST(RotuloVinculo, PrimeiraMaiusculaAcentosInteiros) {
  const std::pair<const char*, const char*> casos[] = {
      {"EQUIPE DE COLETA", "Equipe de coleta"}, {"CAPTAÇÃO", "Captação"}, {"ÁREA", "Área"}, {"rota", "Rota"}, {"", ""}};
  for (const auto& [nome, rotulo] : casos) EXPECT_EQ(cliente::RotuloTabelaVinculo(nome), rotulo) << nome;
  // In capitals, as the descriptions put a label: accented letters change too, whole.
  const std::pair<const char*, const char*> maiusculas[] = {
      {"Equipe de coleta", "EQUIPE DE COLETA"}, {"Captação", "CAPTAÇÃO"}, {"Saída", "SAÍDA"}};
  for (const auto& [texto, esperado] : maiusculas) EXPECT_EQ(cliente::MaiusculasSimples(texto), esperado) << texto;
}

TEST_F(RelatorioTelemetria, TiposItensEventosEPeriodo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  EXPECT_EQ(j->windowTitle(), "Relatório de Telemetria");
  ASSERT_EQ(j->cbxOrdenacaoCombo->count(), 14);
  EXPECT_EQ(j->cbxOrdenacaoCombo->itemText(1), "Hodômetro");
  EXPECT_EQ(j->cbxOrdenacaoAscDesc->currentText(), "Decrescente");

  // Only group 1: one type, named after the grouping; its records, the deleted one left out.
  Operacao(*j, kOpGrupo);
  ASSERT_EQ(j->cbxTipoRelatorio->count(), 1);
  EXPECT_EQ(j->cbxTipoRelatorio->itemText(0), "Por SETOR");
  ASSERT_EQ(j->CbxTipoAnalitico->count(), 3);
  EXPECT_EQ(j->CbxTipoAnalitico->itemText(2), "Por Motorista e Veículo");
  j->btnAplicarFiltroTipoRelatorioClick();
  ASSERT_EQ(j->Grade().QuantidadeRegistros(), 1);
  EXPECT_EQ(Linha(*j, "S1"), 0);

  // All four types; vehicles disable the analytic variant, drivers only the analytic list; the
  // group-2 list's third type is the type above it.
  Operacao(*j, kOpTudo);
  ASSERT_EQ(j->cbxTipoRelatorio->count(), 4);
  EXPECT_EQ(j->cbxTipoRelatorio->itemText(0), "Por Veículos");
  EXPECT_EQ(j->cbxTipoRelatorio->itemText(1), "Por Motoristas");
  EXPECT_EQ(j->cbxTipoRelatorio->itemText(2), "Por EQUIPE");
  EXPECT_EQ(j->cbxTipoRelatorio->itemText(3), "Por ROTA");
  Tipo(*j, 0);
  EXPECT_FALSE(j->chkAnalitico->isEnabled());
  EXPECT_FALSE(j->CbxTipoAnalitico->isEnabled());
  ASSERT_EQ(j->Grade().QuantidadeRegistros(), 1);
  EXPECT_EQ(Linha(*j, "T88256"), 0);
  Tipo(*j, 3);
  EXPECT_TRUE(j->chkAnalitico->isEnabled());
  ASSERT_EQ(j->CbxTipoAnalitico->count(), 3);
  EXPECT_EQ(j->CbxTipoAnalitico->itemText(2), "Por EQUIPE");
  Tipo(*j, 1);
  EXPECT_TRUE(j->chkAnalitico->isEnabled());
  EXPECT_FALSE(j->CbxTipoAnalitico->isEnabled());

  // By RFID: the driver without foreign key is listed, and the rows are chosen by their RFID.
  const int soRfid = LinhaDescricao(*j, "ZZ MOTORISTA SO RFID");
  ASSERT_GE(soRfid, 0);
  j->grdItensTelemetriaCellClick(soRfid, 0);
  ASSERT_EQ(j->Selecao().size(), 1u);
  EXPECT_EQ(j->Selecao()[0].first, "RF882");
  j->grdItensTelemetriaCellClick(soRfid, 0);
  EXPECT_TRUE(j->Selecao().empty());
  // Without RFID only drivers with a foreign key, chosen by it.
  Operacao(*j, kOpSemRfid);
  Tipo(*j, 1);
  EXPECT_LT(LinhaDescricao(*j, "ZZ MOTORISTA SO RFID"), 0);
  const int comChave = Linha(*j, "MCH88");
  ASSERT_GE(comChave, 0);
  j->grdItensTelemetriaCellClick(comChave, 0);
  ASSERT_EQ(j->Selecao().size(), 1u);
  EXPECT_EQ(j->Selecao()[0].first, "MCH88");

  // The search takes its text literally, a quote included; the check title then chooses only the
  // rows shown.
  j->grdItensTelemetriaTitleClick(0);
  EXPECT_TRUE(j->Selecao().empty());
  const int todos = j->Grade().QuantidadeRegistros();
  j->edtBuscaMacros->setText("O'B");
  j->btnFiltrarGradeClick();
  EXPECT_EQ(j->Grade().QuantidadeRegistros(), 0);
  j->edtBuscaMacros->setText("com chave");
  j->btnFiltrarGradeClick();
  ASSERT_EQ(j->Grade().QuantidadeRegistros(), 1);
  j->grdItensTelemetriaTitleClick(0);
  ASSERT_EQ(j->Selecao().size(), 1u);
  EXPECT_EQ(j->Selecao()[0].first, "MCH88");
  j->edtBuscaMacros->clear();
  j->btnFiltrarGradeClick();
  EXPECT_EQ(j->Grade().QuantidadeRegistros(), todos);

  // The events page: at most five events; a sixth is refused, one less lets another in.
  Operacao(*j, kOpTudo);
  j->chkPorEventos->setChecked(true);
  EXPECT_TRUE(j->pcVeiculosSeleciona->isVisible());
  ASSERT_EQ(j->EventosVeiculos().QuantidadeRegistros(), 6);
  for (int i = 0; i < 5; ++i) j->grdEventosCellClick(i, 0);
  EXPECT_EQ(j->EventosSelecionados().QuantidadeRegistros(), 5);
  j->grdEventosCellClick(5, 0);
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("Número Máximo de Eventos selecionados atingido! (5)"); }));
  EXPECT_EQ(j->EventosSelecionados().QuantidadeRegistros(), 5);
  j->grdEventosCellClick(0, 0);
  j->grdEventosCellClick(5, 0);
  EXPECT_EQ(j->EventosSelecionados().QuantidadeRegistros(), 5);
  j->chkSintetico->setChecked(true);
  EXPECT_FALSE(j->pcVeiculosSeleciona->isVisible());

  // "Km para Ranking" takes digits only.
  j->EdtKmAcima->clear();
  QTest::keyClicks(j->EdtKmAcima, "1a2");
  EXPECT_EQ(j->EdtKmAcima->text(), "12");

  // The print's checks: nothing chosen, then a start after the end of the day.
  Tipo(*j, 0);
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("É necessário escolher um item da Grade!"); }));
  j->grdItensTelemetriaCellClick(0, 0);
  j->edtNoDiaHoraIni->setText("11:00");
  j->edtNoDiaHoraFim->setText("10:00");
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] {
    return respondedor.Textos().contains("O horário de início não pode ser maior que o horário de fim da pesquisa");
  }));
  EXPECT_EQ(j->UltimaRequisicao(), nullptr);
  // The same hours over two days are a period.
  j->crbPeriodoDatas->setChecked(true);
  j->edtPeriodoDataIni->setText("01/01/2000");
  j->edtPeriodoHoraIni->setText("11:00");
  j->edtPeriodoDataFim->setText("02/01/2000");
  j->edtPeriodoHoraFim->setText("10:00");
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));
  ASSERT_NE(j->UltimaRequisicao(), nullptr);
  EXPECT_DOUBLE_EQ(j->UltimaRequisicao()->DataHoraIni, plataforma::CodificarDataHora(2000, 1, 1, 11, 0, 0));
  EXPECT_DOUBLE_EQ(j->UltimaRequisicao()->DataHoraFim, plataforma::CodificarDataHora(2000, 1, 2, 10, 0, 0));

  // "Analítico" of a group sends the chosen analytic type; of drivers, 0.
  Operacao(*j, kOpGrupo);
  Tipo(*j, 2);
  j->grdItensTelemetriaCellClick(Linha(*j, "S1"), 0);
  j->chkAnalitico->setChecked(true);
  j->CbxTipoAnalitico->setCurrentIndex(2);
  j->btnImprimir->click();
  ASSERT_NE(j->UltimaRequisicao(), nullptr);
  EXPECT_EQ(j->UltimaRequisicao()->TipoRelatorio, ServidorDataBase_Intf::TipoRelatorioTelemetria_Grupo_1);
  EXPECT_TRUE(j->UltimaRequisicao()->GetTipoProcessamento().analitico);
  EXPECT_EQ(j->UltimaRequisicao()->GetTipoProcessamento().tipoAnalitico,
            ServidorDataBase_Intf::TipoRelatorioAnalitico_Motorista_Veiculo);
  EXPECT_EQ(j->UltimaRequisicao()->GetItensTelemetria()[0]->identificador, "S1");
  Operacao(*j, kOpSemRfid);
  Tipo(*j, 1);
  j->grdItensTelemetriaCellClick(Linha(*j, "MCH88"), 0);
  j->chkAnalitico->setChecked(true);
  j->btnImprimir->click();
  EXPECT_EQ(j->UltimaRequisicao()->TipoRelatorio, ServidorDataBase_Intf::TipoRelatorioTelemetria_Motorista);
  EXPECT_EQ(j->UltimaRequisicao()->GetTipoProcessamento().tipoAnalitico,
            ServidorDataBase_Intf::TipoRelatorioAnalitico_Veiculo);
  EXPECT_EQ(j->UltimaRequisicao()->GetItensTelemetria()[0]->identificador, "MCH88");
  j->close();
}

// The events grid's check title, clicked as the user does: with none chosen it chooses the first
// five rows, clicked again it drops them all; "Sem Ordenação" hides "de forma" and its list.
TEST_F(RelatorioTelemetria, TituloDaMarcaDosEventosEOrdenacaoSemForma) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  Operacao(*j, kOpTudo);
  j->chkPorEventos->setChecked(true);
  ASSERT_EQ(j->EventosVeiculos().QuantidadeRegistros(), 6);
  auto* titulos = j->grdEventos->horizontalHeader();
  const int marca = titulos->logicalIndex(0);
  const auto clicarMarca = [&] {
    QTest::mouseClick(
        titulos->viewport(), Qt::LeftButton, {},
        QPoint(titulos->sectionViewportPosition(marca) + titulos->sectionSize(marca) / 2, titulos->height() / 2));
  };
  clicarMarca();
  EXPECT_EQ(j->EventosSelecionados().QuantidadeRegistros(), 5);
  clicarMarca();
  EXPECT_EQ(j->EventosSelecionados().QuantidadeRegistros(), 0);

  j->cbxOrdenacaoCombo->setCurrentIndex(0);
  EXPECT_TRUE(j->lblDeForma->isHidden());
  EXPECT_TRUE(j->cbxOrdenacaoAscDesc->isHidden());
  j->cbxOrdenacaoCombo->setCurrentIndex(1);
  EXPECT_FALSE(j->lblDeForma->isHidden());
  EXPECT_FALSE(j->cbxOrdenacaoAscDesc->isHidden());
}

TEST_F(RelatorioTelemetria, ImprimeEnquantoAJanelaRespondeERecusaSegundaImpressao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  Operacao(*j, kOpTudo);
  Tipo(*j, 0);
  j->grdItensTelemetriaCellClick(Linha(*j, "T88256"), 0);
  j->crbNoDia->setChecked(true);
  j->edtDiaDataIni->setText("10/06/2009");
  j->edtNoDiaHoraIni->setText("00:00");
  j->edtNoDiaHoraFim->setText("23:59");

  // While the run waits: a second "Imprimir" sends nothing, closing is refused, and the variant
  // changed meanwhile does not reach this run.
  bool durante = false;
  const ServidorDataBase_Intf::TTelemetria* primeira = nullptr;
  QTimer::singleShot(0, j, [&] {
    durante = j->Aguardando();
    primeira = j->UltimaRequisicao();
    j->btnImprimir->click();
    j->close();
    j->chkporRanking->setChecked(true);
  });
  const auto pdf = pasta / "telemetria.pdf";
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pdf);
  EXPECT_TRUE(durante);
  EXPECT_EQ(primeira, j->UltimaRequisicao());
  EXPECT_TRUE(j->isVisible());
  EXPECT_FALSE(j->Aguardando());
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  for (const char* esperado :
       {"Estatístico Telemetria (Sintético)", "Veículo: T88256 - TELE A", "OPERAÇÃO", "ZZ TELEMETRIA TUDO",
        "10/06/2009 00:00", "10/06/2009 23:59", "Pontuação Final", "Eficiência do Motorista"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;

  // An average above the top speed prints unknown with its footnote; an excess counted none with
  // time registered prints as a partial event, "1 x", with its footnote; the placeholder row of
  // a detail without excesses prints blank.
  auto& m = j->Montagem();
  EXPECT_EQ(texto.find("** "), std::string::npos) << texto;
  EXPECT_EQ(texto.find("Tempo parcial"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("*Desconhecida"), std::string::npos) << texto;
  ASSERT_FALSE(m.cdsEstatisticos.Vazia());
  m.cdsEstatisticos.Primeiro();
  const auto pk = m.cdsEstatisticos.ValorCampo("PK");
  const auto codigo = m.cdsEstatisticos.ValorCampo("CODIGO");
  m.cdsEstatisticos.Editar();
  m.cdsEstatisticos.DefinirValor("VELOCIDADEMAXIMA", 80);
  m.cdsEstatisticos.DefinirValor("VELOCIDADEMEDIA", 85.0);
  m.cdsEstatisticos.Gravar();
  m.cdsExcessos.Acrescentar();
  m.cdsExcessos.DefinirValor("PK", pk);
  m.cdsExcessos.DefinirValor("CODIGOESTATISTICO", codigo);
  m.cdsExcessos.DefinirValor("IDENTIFICADOR", "ZZ EXCESSO PARCIAL");
  m.cdsExcessos.DefinirValor("TOTAL", 0);
  m.cdsExcessos.DefinirValor("REGISTRADO", 12.0 / 1440);
  m.cdsExcessos.Gravar();
  const auto pdf2 = pasta / "telemetria_parcial.pdf";
  std::string parcial;
  {
    auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
    cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& rel, QWidget*) {
      cliente::GerarPDF(rel, pdf2);
    };
    j->Imprimir(cliente::TVarianteTelemetria::Sintetico);
    cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
    parcial = teste_janelas::TextoPdf(pdf2);
  }
  for (const char* esperado : {"*Desconhecida", "(*) Velocidade Média desconhecida", "** ZZ EXCESSO PARCIAL",
                               "** Tempo parcial do evento no período selecionado."})
    EXPECT_NE(parcial.find(esperado), std::string::npos) << esperado << "\n" << parcial;
  // The partial line counts once (the text tool may close up "1 x").
  const size_t inicio = parcial.find("** ZZ EXCESSO PARCIAL");
  ASSERT_NE(inicio, std::string::npos);
  const std::string linha = parcial.substr(inicio, parcial.find('\n', inicio) - inicio);
  EXPECT_TRUE(linha.find("1 x") != std::string::npos || linha.find("1x") != std::string::npos) << linha;
  EXPECT_EQ(linha.find("0x"), std::string::npos) << linha;

  const auto* r = j->UltimaRequisicao();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->TipoRelatorio, ServidorDataBase_Intf::TipoRelatorioTelemetria_Veiculo);
  EXPECT_EQ(r->CodigoOperacao, kOpTudo);
  ASSERT_EQ(r->GetItensTelemetria().GetCount(), 1);
  EXPECT_EQ(r->GetItensTelemetria()[0]->identificador, "T88256");
  EXPECT_EQ(r->GetItensTelemetria()[0]->codigoVeiculo, 88256);
  EXPECT_TRUE(r->GetTipoProcessamento().sintetico);
  EXPECT_FALSE(r->GetTipoProcessamento().analitico);
  EXPECT_EQ(r->GetTipoProcessamento().tipoAnalitico, ServidorDataBase_Intf::TipoRelatorioAnalitico_Veiculo);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->grab().save(QString(capturas) + "/janela_telemetria.png");
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "telemetria_sintetico.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
  j->close();
}

// The ranking: a line per item in the ordering's order, its position, key, name and final score
// under the heading of what is ranked; the shading goes on across prints.
TEST_F(RelatorioTelemetria, RankingComPosicaoEPontuacao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  Operacao(*j, kOpTudo);
  Tipo(*j, 0);
  j->grdItensTelemetriaCellClick(Linha(*j, "T88256"), 0);
  j->edtDiaDataIni->setText("10/06/2009");
  j->chkporRanking->setChecked(true);
  EXPECT_EQ(j->cbxOrdenacaoCombo->currentText(), "Pontuação Final");
  const int antes = j->ContadorLinhas();
  const auto pdf = pasta / "telemetria_ranking.pdf";
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pdf);
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  for (const char* esperado : {"SINTÉTICO POR RANKING", "ZZ TELEMETRIA TUDO", "10/06/2009 0:00", "10/06/2009 23:59",
                               "Posição", "Identificador", "Veículo", "Pontuação", "T88256", "TELE A"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  auto& est = j->Montagem().cdsEstatisticos;
  ASSERT_FALSE(est.Vazia());
  est.Primeiro();
  const std::string pontos = cliente::TMontagemEstatisticoAVL::TextoDecimal(est.ValorCampo("PONTUACAO").ComoDecimal());
  EXPECT_NE(texto.find("1 "), std::string::npos) << texto;
  EXPECT_NE(texto.find(pontos), std::string::npos) << pontos << "\n" << texto;
  // Two passes, one line each.
  EXPECT_GT(j->ContadorLinhas(), antes);
  j->close();
}

// By events: one landscape line per item under the design title, the description heading naming
// what is listed.
TEST_F(RelatorioTelemetria, PorEventosUmaLinhaPorItemEmPaisagem) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  Operacao(*j, kOpTudo);
  Tipo(*j, 0);
  j->grdItensTelemetriaCellClick(Linha(*j, "T88256"), 0);
  j->edtDiaDataIni->setText("10/06/2009");
  j->chkPorEventos->setChecked(true);
  const auto pdf = pasta / "telemetria_eventos.pdf";
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pdf);
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  for (const char* esperado :
       {"Estatístico Telemetria Eventos", "OPERAÇÃO", "ZZ TELEMETRIA TUDO", "10/06/2009 0:00", "10/06/2009 07:00",
        "Identificador", "Veículo", "T88256", "TELE A", "Horímetro", "EfMot"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  EXPECT_EQ(texto.find("(Sintético)"), std::string::npos) << texto;
  const std::string info = teste_janelas::SaidaComando("pdfinfo '" + pdf.string() + "'");
  EXPECT_NE(info.find("842 x 595"), std::string::npos) << info;
  j->close();
}

using RelatorioTelemetriaRele = teste_janelas::ComRele<RelatorioTelemetria>;

// The server gone while the run waits: the progress failures are logged, the request's error
// reaches the program's handler, and the window is left as before the print: its grid enabled,
// no dialog, the normal cursor, no run waiting; it prints again once the client is back in.
TEST_F(RelatorioTelemetriaRele, ServidorPerdidoNaEsperaDeixaAJanelaComoAntes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  auto* j = Abrir();
  ASSERT_TRUE(j);
  // The availability check done before the server goes.
  ASSERT_TRUE(Aguardar([&] { return !j->tmrAtivar->isActive(); }));
  const auto preparar = [&] {
    Operacao(*j, kOpTudo);
    Tipo(*j, 0);
    j->grdItensTelemetriaCellClick(Linha(*j, "T88256"), 0);
    j->edtDiaDataIni->setText("10/06/2009");
    ASSERT_EQ(j->Selecao().size(), 1u);
  };
  ASSERT_NO_FATAL_FAILURE(preparar());
  const auto pdf = pasta / "telemetria_sem_servidor.pdf";
  ImprimirSemServidor(*j, *j->btnImprimir, pdf);
  EXPECT_TRUE(j->grdItensTelemetria->isEnabled());
  EXPECT_FALSE(j->Aguardando());
  EXPECT_EQ(j->Aguarde(), nullptr);
  EXPECT_EQ(j->Selecao().size(), 1u);
  ASSERT_NO_FATAL_FAILURE(Reconectar());
  j = Abrir();
  ASSERT_TRUE(j);
  ASSERT_NO_FATAL_FAILURE(preparar());
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pdf);
  EXPECT_NE(texto.find("TELE A"), std::string::npos) << texto;
}

}  // namespace

namespace {

int LinhaPai(TfrmRelatorioTelemetria& j, int64_t cod) {
  auto& t = j.cdsPai();
  for (int i = 1; i <= t.QuantidadeRegistros(); ++i)
    if (t.ValorNaLinha(i, t.IndiceCampo("COD")).ComoInteiro() == cod) return i - 1;
  return -1;
}

std::string Marca(tabelas::Tabela& t, int linha) {
  return t.ValorNaLinha(linha + 1, t.IndiceCampo("SELECIONADO")).ComoTexto();
}

// The items' descriptions of a print run, in the item table's order.
std::vector<std::string> Descricoes(TfrmRelatorioTelemetria& j) {
  std::vector<std::string> r;
  auto& v = j.Montagem().cdsVeiculos;
  for (int i = 1; i <= v.QuantidadeRegistros(); ++i)
    r.push_back(v.ValorNaLinha(i, v.IndiceCampo("DESCRICAO")).ComoTexto());
  return r;
}

std::string Juntas(const std::vector<std::string>& textos) {
  std::string r;
  for (const auto& t : textos) r += "[" + t + "] ";
  return r;
}

bool Contem(const std::vector<std::string>& textos, const std::string& texto) {
  return std::find(textos.begin(), textos.end(), texto) != textos.end();
}

}  // namespace

// The linked-data page: the link's labels, the load of the day's records, the child filter of
// the current parent and its search, the ticks kept in step, the request's linked items with
// their own bounds inside the period, and a period change that empties what was loaded.
TEST_F(RelatorioTelemetria, VinculacoesMarcacaoBuscaEItensDoPedido) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  Operacao(*j, kOpTudo);
  ASSERT_EQ(j->cbxVinculacao->count(), 1);
  EXPECT_EQ(j->cbxVinculacao->itemText(0), "EQUIPE X MOTORISTA");
  EXPECT_EQ(j->lblPai->text(), "Equipe de coleta");
  EXPECT_EQ(j->lblFilho->text(), "Referencias");

  j->pcRelatorio->setCurrentIndex(1);
  EXPECT_TRUE(j->chkporRankingVinc->isVisible());
  j->crbNoDia->setChecked(true);
  j->edtDiaDataIni->setText("10/06/2009");
  j->edtNoDiaHoraIni->setText("00:00");
  j->edtNoDiaHoraFim->setText("23:59");
  j->btnVinculacao->click();
  ASSERT_EQ(j->cdsPai().QuantidadeRegistros(), 2);
  // Until a parent row becomes current every child shows.
  EXPECT_EQ(j->cdsFilho().QuantidadeRegistros(), 2);
  const int alfa = LinhaPai(*j, 12), beta = LinhaPai(*j, 13);
  ASSERT_GE(alfa, 0);
  ASSERT_GE(beta, 0);

  j->cdsPai().IrParaRegistro(alfa + 1);
  j->cdsPaiAfterScroll();
  EXPECT_EQ(j->cdsFilho().Filtro(), "CODIGO_PAI ='12'");
  EXPECT_EQ(j->cdsFilho().QuantidadeRegistros(), 1);
  QTest::keyClicks(j->edtFiltroFilho, "ab");
  EXPECT_EQ(j->cdsFilho().Filtro(), "CODIGO_PAI ='12' AND DESCRICAO LIKE " + tabelas::CitarContem("ab"));
  EXPECT_EQ(j->cdsFilho().QuantidadeRegistros(), 0);
  // A quote typed is a quote searched for.
  QTest::keyClicks(j->edtFiltroFilho, "'");
  EXPECT_EQ(j->cdsFilho().QuantidadeRegistros(), 0);
  j->edtFiltroFilho->clear();
  j->FiltrarPaiFilho(false);
  EXPECT_EQ(j->cdsFilho().Filtro(), "CODIGO_PAI ='12'");
  ASSERT_EQ(j->cdsFilho().QuantidadeRegistros(), 1);

  // Ticking a parent ticks its children; unticking the child keeps the parent ticked.
  j->grdPaiCellClick(alfa, 0);
  EXPECT_EQ(Marca(j->cdsPai(), alfa), "T");
  EXPECT_EQ(Marca(j->cdsFilho(), 0), "T");
  j->grdFilhoCellClick(0, 0);
  EXPECT_EQ(Marca(j->cdsFilho(), 0), "F");
  EXPECT_EQ(Marca(j->cdsPai(), alfa), "T");
  j->grdFilhoCellClick(0, 0);
  // Ticking a child of an unticked parent ticks the parent.
  j->cdsPai().IrParaRegistro(beta + 1);
  j->cdsPaiAfterScroll();
  ASSERT_EQ(j->cdsFilho().QuantidadeRegistros(), 1);
  EXPECT_EQ(Marca(j->cdsPai(), beta), "F");
  j->grdFilhoCellClick(0, 0);
  EXPECT_EQ(Marca(j->cdsPai(), beta), "T");

  // Linked records go as such, each with its own bounds when they lie strictly inside the period.
  j->chkSintetico->setChecked(true);
  const std::string sintetico = teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "vinculado.pdf");
  ASSERT_TRUE(j->UltimaRequisicao());
  EXPECT_FALSE(j->Aguardando());
  const auto* req = j->UltimaRequisicao();
  EXPECT_EQ(req->TipoRelatorio, ServidorDataBase_Intf::TipoRelatorioTelemetria_Vinculacao_Motorista);
  ASSERT_EQ(req->GetItensTelemetria().GetCount(), 2);
  std::map<std::string, const ServidorDataBase_Intf::TItemTelemetria*> itens;
  for (int i = 0; i < 2; ++i)
    itens[req->GetItensTelemetria().GetItems(i)->Codigo_Pai] = req->GetItensTelemetria().GetItems(i);
  ASSERT_TRUE(itens.count("12") && itens.count("13"));
  EXPECT_EQ(itens["12"]->identificador, "RF881");
  EXPECT_EQ(itens["13"]->identificador, "RF882");
  EXPECT_EQ(itens["12"]->codigoVeiculo, 0);
  EXPECT_NEAR(itens["12"]->DtIni, plataforma::CodificarDataHora(2009, 6, 10, 8, 0), 1e-6);
  EXPECT_EQ(itens["12"]->DtFim, 0);
  // Linked on the period's first instant: no own start; unlinked inside it: its own end.
  EXPECT_EQ(itens["13"]->DtIni, 0);
  EXPECT_NEAR(itens["13"]->DtFim, plataforma::CodificarDataHora(2009, 6, 10, 12, 0), 1e-6);
  // Each row is a parent's: its table's label in capitals and the parent (its code, the table
  // having no description column).
  {
    const auto descricoes = Descricoes(*j);
    EXPECT_TRUE(Contem(descricoes, "EQUIPE DE COLETA : 12")) << Juntas(descricoes);
    EXPECT_TRUE(Contem(descricoes, "EQUIPE DE COLETA : 13")) << Juntas(descricoes);
    EXPECT_NE(sintetico.find("EQUIPE DE COLETA : 13"), std::string::npos) << sintetico;
  }
  // The ranking of linked records names what it ranks by the parent table's label.
  j->chkporRanking->setChecked(true);
  const std::string rankingPais = teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "vinculado_ranking.pdf");
  EXPECT_EQ(j->UltimaRequisicao()->TipoRelatorio, ServidorDataBase_Intf::TipoRelatorioTelemetria_Vinculacao_Motorista);
  EXPECT_NE(rankingPais.find("Equipe de coleta"), std::string::npos) << rankingPais;
  EXPECT_TRUE(Contem(Descricoes(*j), "13")) << Juntas(Descricoes(*j));
  // By events: a line per parent under the label in capitals.
  j->chkPorEventos->setChecked(true);
  const std::string eventosPais = teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "vinculado_eventos.pdf");
  EXPECT_NE(eventosPais.find("EQUIPE DE COLETA"), std::string::npos) << eventosPais;
  EXPECT_TRUE(Contem(Descricoes(*j), "12")) << Juntas(Descricoes(*j));

  // The analytic variant asks for drivers.
  j->chkAnalitico->setChecked(true);
  teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "vinculado_analitico.pdf");
  ASSERT_TRUE(j->UltimaRequisicao());
  EXPECT_EQ(j->UltimaRequisicao()->TipoRelatorio, ServidorDataBase_Intf::TipoRelatorioTelemetria_Motorista);
  EXPECT_EQ(j->UltimaRequisicao()->GetItensTelemetria().GetCount(), 2);
  // Each driver under his parent, as his linked record names him, with the vehicle he drove.
  {
    const auto descricoes = Descricoes(*j);
    for (const char* esperado : {"EQUIPE DE COLETA : 12 - MOTORISTA: ZZ MOTORISTA COM CHAVE  Veículo: T88256 - TELE A",
                                 "EQUIPE DE COLETA : 13 - MOTORISTA: ZZ MOTORISTA SO RFID  Veículo: T88256 - TELE A"})
      EXPECT_TRUE(Contem(descricoes, esperado)) << esperado << "\n" << Juntas(descricoes);
  }

  // The linked ranking: drivers, synthetic, a heading per parent and positions restarting under it.
  j->chkporRankingVinc->setChecked(true);
  const std::string ranking = teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "ranking_vinculado.pdf");
  EXPECT_EQ(j->UltimaRequisicao()->TipoRelatorio, ServidorDataBase_Intf::TipoRelatorioTelemetria_Motorista);
  EXPECT_TRUE(j->UltimaRequisicao()->GetTipoProcessamento().sintetico);
  for (const char* esperado :
       {"SINTÉTICO POR RANKING", "OPERAÇÃO :", "PERÍODO SELECIONADO:", "ZZ TELEMETRIA TUDO", "Equipe de coleta : 12",
        "Posição", "Pontuação", "Pág. :01",
        // The driver as its linked record names it.
        "882561", "ZZ MOTORISTA COM CHAVE", "Equipe de coleta : 13", "882562", "ZZ MOTORISTA SO RFID"})
    EXPECT_NE(ranking.find(esperado), std::string::npos) << esperado << "\n" << ranking;
  // Each parent's drivers are ranked from 1: the second parent's one is first again.
  for (const char* motorista : {"ZZ MOTORISTA COM CHAVE", "ZZ MOTORISTA SO RFID"}) {
    const size_t em = ranking.find(motorista);
    ASSERT_NE(em, std::string::npos) << motorista;
    const size_t linha = ranking.rfind('\n', em) + 1;
    const std::string inicio = ranking.substr(linha, em - linha);
    EXPECT_EQ(inicio.substr(inicio.find_first_not_of(' '), 2), "1 ") << motorista << ": [" << inicio << "]\n"
                                                                     << ranking;
  }

  // Leaving the page and coming back clears every tick.
  j->pcRelatorio->setCurrentIndex(0);
  EXPECT_FALSE(j->chkporRankingVinc->isVisible());
  j->pcRelatorio->setCurrentIndex(1);
  for (int i = 0; i < j->cdsPai().QuantidadeRegistros(); ++i) EXPECT_EQ(Marca(j->cdsPai(), i), "F");

  // A new end hour empties both lists; printing then asks for an item.
  j->cdsPai().IrParaRegistro(alfa + 1);
  j->cdsPaiAfterScroll();
  j->grdPaiCellClick(alfa, 0);
  j->edtNoDiaHoraFim->setText("22:00");
  EXPECT_EQ(j->cdsPai().QuantidadeRegistros(), 0);
  EXPECT_EQ(j->cdsFilho().QuantidadeRegistros(), 0);
  const auto anterior = j->UltimaRequisicao();
  const QString pedeItem = "É necessário escolher um item da Grade!";
  const auto antes = respondedor.Textos().count(pedeItem);
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().count(pedeItem) > antes; }));
  EXPECT_EQ(j->UltimaRequisicao(), anterior);
}

// "Analítico" of drivers and groups: each row names its item from the grid and the vehicle, the
// driver or the other grouping from the look-ups, as the chosen analytic type asks.
TEST_F(RelatorioTelemetria, DescricoesAnaliticasPelasBuscas) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  Operacao(*j, kOpTudo);
  j->crbNoDia->setChecked(true);
  j->edtDiaDataIni->setText("10/06/2009");
  j->edtNoDiaHoraIni->setText("00:00");
  j->edtNoDiaHoraFim->setText("23:59");
  namespace sdb = ServidorDataBase_Intf;
  struct Caso {
    int operacao;
    int tipo;
    const char* item;  // the grid row's identifier
    int analitico;     // the analytic type; -1 none (drivers)
    const char* descricao;
  };
  const Caso casos[] = {
      // The driver by RFID is the grid's row of that RFID; the vehicle from the user's vehicles.
      {kOpTudo, 1, "MCH88", -1, "Motorista: MCH88 - ZZ MOTORISTA COM CHAVE - Veículo: T88256 - TELE A"},
      {kOpTudo, 2, "S1", sdb::TipoRelatorioAnalitico_Veiculo, "EQUIPE : S1 - SETOR UM TUDO - Veículo: T88256 - TELE A"},
      // An operation that knows its drivers by RFID finds the driver of a group by it.
      {kOpTudo, 2, "S1", sdb::TipoRelatorioAnalitico_Motorista,
       "EQUIPE : S1 - SETOR UM TUDO - Motorista : MCH88 - ZZ MOTORISTA COM CHAVE"},
      {kOpTudo, 2, "S1", sdb::TipoRelatorioAnalitico_Motorista_Veiculo,
       "EQUIPE : S1 - SETOR UM TUDO - Motorista : MCH88 - ZZ MOTORISTA COM CHAVE - Veículo: T88256 - TELE A"},
      {kOpTudo, 3, "R1", sdb::TipoRelatorioAnalitico_Veiculo, "ROTA : R1 - ROTA UM - Veículo: T88256 - TELE A"},
      // Group 2 looks its drivers up by foreign key only: an RFID finds nobody.
      {kOpTudo, 3, "R1", sdb::TipoRelatorioAnalitico_Motorista, "ROTA : R1 - ROTA UM - Motorista :  - "},
      {kOpTudo, 3, "R1", sdb::TipoRelatorioAnalitico_Grupo_1, "ROTA : R1 - ROTA UM - EQUIPE : S1 - SETOR UM TUDO"},
      // The integration list names the drivers of an operation that reads its drivers there.
      {kOpIntegracao, 2, "S1", sdb::TipoRelatorioAnalitico_Motorista,
       "GRUPO INT : S1 - SETOR INT - Motorista : RF881 - ZZ MOTORISTA INTEGRACAO"},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.descricao);
    Operacao(*j, c.operacao);
    Tipo(*j, c.tipo);
    const int linha = Linha(*j, c.item);
    ASSERT_GE(linha, 0);
    j->grdItensTelemetriaCellClick(linha, 0);
    j->chkAnalitico->setChecked(true);
    if (c.analitico >= 0) {
      const int i = j->CbxTipoAnalitico->findData(c.analitico);
      ASSERT_GE(i, 0);
      j->CbxTipoAnalitico->setCurrentIndex(i);
    }
    const std::string texto =
        teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / fmt::format("telemetria_analitico_{}.pdf", n++));
    ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
    const auto descricoes = Descricoes(*j);
    EXPECT_TRUE(Contem(descricoes, c.descricao)) << Juntas(descricoes);
    EXPECT_NE(texto.find("Estatístico Telemetria (Analítico)"), std::string::npos);
  }
  j->close();
}

// The analytic descriptions on the demonstration's own data, as the printout shows them: its
// operation knows its drivers from the integration list and its route grouping "ROTA" (vehicles
// 1-4 ride R1), and yesterday's statistics carry both. The operator, who holds the report too,
// reads the same.
class RelatorioTelemetriaDemonstracao : public RelatorioTelemetria, public testing::WithParamInterface<const char*> {};

TEST_P(RelatorioTelemetriaDemonstracao, DescricoesAnaliticasImpressas) {
  ASSERT_TRUE(Iniciar(GetParam()));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  const QString ontem = teste_cliente::DiaDemonstracao().addDays(-1).toString("dd/MM/yyyy");
  namespace sdb = ServidorDataBase_Intf;
  struct Caso {
    int tipo;
    const char* item;
    int analitico;  // -1: drivers, no analytic type
    std::vector<const char*> descricoes;
  };
  const Caso casos[] = {
      {1, "MOT0001", -1, {"Motorista: MOT0001 - JOAO SILVA - Veículo: 001 - DEMONSTRACAO 1"}},
      {2,
       "R1",
       sdb::TipoRelatorioAnalitico_Veiculo,
       {"ROTA : R1 - ROTA CENTRO - Veículo: 001 - DEMONSTRACAO 1",
        "ROTA : R1 - ROTA CENTRO - Veículo: 004 - DEMONSTRACAO 4"}},
      {2,
       "R1",
       sdb::TipoRelatorioAnalitico_Motorista,
       {"ROTA : R1 - ROTA CENTRO - Motorista : MOT0001 - JOAO SILVA",
        "ROTA : R1 - ROTA CENTRO - Motorista : MOT0007 - CARLOS SANTOS"}},
      {2,
       "R1",
       sdb::TipoRelatorioAnalitico_Motorista_Veiculo,
       {"ROTA : R1 - ROTA CENTRO - Motorista : MOT0003 - JOSE SOUZA - Veículo: 002 - DEMONSTRACAO 2"}},
  };
  // The text tool breaks a long heading where it likes: compare with the blanks closed up.
  const auto semBrancos = [](std::string t) {
    t.erase(std::remove_if(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c); }), t.end());
    return t;
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.descricoes.front());
    Operacao(*j, 1);
    j->crbNoDia->setChecked(true);
    j->edtDiaDataIni->setText(ontem);
    j->edtNoDiaHoraIni->setText("00:00");
    j->edtNoDiaHoraFim->setText("23:59");
    Tipo(*j, c.tipo);
    const int linha = Linha(*j, c.item);
    ASSERT_GE(linha, 0);
    j->grdItensTelemetriaCellClick(linha, 0);
    j->chkAnalitico->setChecked(true);
    if (c.analitico >= 0) {
      const int i = j->CbxTipoAnalitico->findData(c.analitico);
      ASSERT_GE(i, 0);
      j->CbxTipoAnalitico->setCurrentIndex(i);
    }
    const auto pdf = pasta / fmt::format("telemetria_demonstracao_{}_{}.pdf", GetParam(), n++);
    const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pdf);
    if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
      std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / pdf.filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
    const std::string junto = semBrancos(texto);
    EXPECT_NE(junto.find(semBrancos("Estatístico Telemetria (Analítico)")), std::string::npos) << texto;
    EXPECT_NE(texto.find("OPERACAO DEMONSTRACAO"), std::string::npos) << texto;
    for (const char* d : c.descricoes) EXPECT_NE(junto.find(semBrancos(d)), std::string::npos) << d << "\n" << texto;
  }
  j->close();
}
INSTANTIATE_TEST_SUITE_P(Usuarios, RelatorioTelemetriaDemonstracao, testing::Values("ADMIN", "OPERADOR"));

namespace {

// Holds the server's telemetry runs at their steps (the counters reset: item -1; each item done,
// its progress published) until the test lets each one go; every run is let go when it ends.
class RetencaoTelemetria {
public:
  RetencaoTelemetria() {
    dbclient::DefinirEtapaTelemetria([this](int32_t item, int32_t total) {
      std::unique_lock g(fMutex);
      fRetido = item;
      fTotal = total;
      fCond.notify_all();
      // Never longer than a test could wait: a lost test leaves the server running.
      fCond.wait_for(g, std::chrono::seconds(30), [&] { return fSoltos > item || fFim; });
      fRetido = kNenhum;
    });
  }
  ~RetencaoTelemetria() {
    dbclient::DefinirEtapaTelemetria({});
    std::lock_guard g(fMutex);
    fFim = true;
    fCond.notify_all();
  }
  static constexpr int kNenhum = -2;
  // The step the run waits at; kNenhum when none.
  int Retido() {
    std::lock_guard g(fMutex);
    return fRetido;
  }
  void Soltar(int item) {
    std::lock_guard g(fMutex);
    fSoltos = std::max(fSoltos, item + 1);
    fCond.notify_all();
  }

private:
  std::mutex fMutex;
  std::condition_variable fCond;
  int fRetido = kNenhum, fTotal = 0, fSoltos = -1;
  bool fFim = false;
};

}  // namespace

// The wait dialog follows the server: shown once it reports 10 items, with "Processando
// Relatório", its gauge on the item the server is at, each item in turn.
TEST_F(RelatorioTelemetria, ODialogoSegueOItemEmProcesso) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  Operacao(*j, kOpTudo);
  Tipo(*j, 3);
  // Every route: those without records on the day are left out by the server.
  j->grdItensTelemetriaTitleClick(0);
  ASSERT_EQ(j->Selecao().size(), static_cast<size_t>(kGruposProgresso + 1));
  j->crbNoDia->setChecked(true);
  j->edtDiaDataIni->setText("20/06/2009");
  j->edtNoDiaHoraIni->setText("00:00");
  j->edtNoDiaHoraFim->setText("23:59");
  RetencaoTelemetria retencao;
  struct Visto {
    int item, maximo, valor;
    bool visivel;
    std::string mensagem;
  };
  std::vector<Visto> vistos;
  bool antesDoTotal = false;
  int ultimo = -1, polls = 0;
  j->AposProgresso = [&] {
    const int item = retencao.Retido();
    cliente::TfrmAguarde* a = j->Aguarde();
    // Held after the reset, before any item: no total yet, no dialog.
    if (item == -1) {
      antesDoTotal = !j->ProgressoMostrado() && !(a && a->isVisible());
      retencao.Soltar(-1);
      return;
    }
    if (item < 0) return;
    // The gauge may lag a poll behind the server; three polls on one item are enough to follow.
    if (item != ultimo) {
      ultimo = item;
      polls = 0;
    }
    if ((!a || a->Progresso->value() != item) && ++polls < 3) return;
    if (!a) return;
    vistos.push_back(
        {item, a->Progresso->maximum(), a->Progresso->value(), a->isVisible(), a->lblMensagem->text().toStdString()});
    retencao.Soltar(item);
  };
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pasta / "telemetria_progresso.pdf");
  j->AposProgresso = nullptr;
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  EXPECT_TRUE(antesDoTotal);
  ASSERT_EQ(vistos.size(), static_cast<size_t>(kGruposProgresso));
  for (int i = 0; i < kGruposProgresso; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(vistos[i].item, i);
    EXPECT_EQ(vistos[i].maximo, kGruposProgresso);
    EXPECT_EQ(vistos[i].valor, i);
    EXPECT_TRUE(vistos[i].visivel);
    EXPECT_EQ(vistos[i].mensagem, "Processando Relatório");
  }
  EXPECT_TRUE(j->ProgressoMostrado());
  EXPECT_EQ(j->Aguarde(), nullptr);
  EXPECT_EQ(Descricoes(*j).size(), static_cast<size_t>(kGruposProgresso)) << Juntas(Descricoes(*j));
  j->close();
}

// A server that answers before it reports any progress: the window asked for it while the run was
// held, and the dialog never showed.
TEST_F(RelatorioTelemetria, RespostaAntesDeProgressoNuncaMostraODialogo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  Operacao(*j, kOpTudo);
  Tipo(*j, 0);
  j->grdItensTelemetriaCellClick(Linha(*j, "T88256"), 0);
  // A day without records: the server counts no item.
  j->crbNoDia->setChecked(true);
  j->edtDiaDataIni->setText("01/01/2001");
  RetencaoTelemetria retencao;
  int consultas = 0;
  bool dialogo = false;
  j->AposProgresso = [&] {
    ++consultas;
    dialogo = dialogo || j->ProgressoMostrado() || (j->Aguarde() && j->Aguarde()->isVisible());
    // Asked twice while held; then the run answers.
    if (consultas >= 2) retencao.Soltar(-1);
  };
  j->btnImprimir->click();
  j->AposProgresso = nullptr;
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));
  EXPECT_GE(consultas, 2);
  EXPECT_FALSE(dialogo);
  EXPECT_FALSE(j->ProgressoMostrado());
  EXPECT_FALSE(j->Aguardando());
  EXPECT_EQ(j->Aguarde(), nullptr);
  j->close();
}
