// The control groups end to end: CentralFrota's program block against the suite's PonteCliente on
// the demonstration database (loopback, Qt offscreen). The group editor's lists and filters, the
// patterns wizard for a vehicle with one unit and with two, "<<", the save that stores the group
// before it tells the server what follows for the units (and tells nothing when the store fails),
// and the list's delete.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <string>
#include <vector>

#include "cliente/cadastros/grupos/unGruposControleAlarmesEdita.h"
#include "cliente/cadastros/grupos/unGruposControleBrowse.h"
#include "cliente/cadastros/grupos/unGruposControleEdita.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;
using cliente::TfrmGruposControleAlarmesEdita;
using cliente::TfrmGruposControleBrowse;
using cliente::TfrmGruposControleEdita;
using Assistente = teste_cadastros::NoEditor<TfrmGruposControleAlarmesEdita>;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

class GruposControle : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_grupos_controle"; }
  // Beside the demonstration fleet (NVD0001.. in group 1 over operation link 1): two alarm
  // patterns and a macro in force of that operation; configuration versions of NVD0012 and
  // NVD0013; NVG9701 with two units; NVG9702 and NVG9703 (in group 1) with one; NVH9710..12 with
  // one each; another company's NVO0012, authorised to the demonstration company, and its
  // NVP0012, not authorised.
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {"INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, CODIGOOPERACOES, APAGADO) "
         "VALUES (9700, 'PADRAO NORTE', 1, 1, 'T', 1, 'F')",
         "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, CODIGOOPERACOES, APAGADO) "
         "VALUES (9701, 'PADRAO SUL', 1, 1, 'T', 1, 'F')",
         "INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, DATAHORA_ATIVACAO, APAGADO) "
         "VALUES (9700, 'MACRO NORTE', 1, 3, 77, 'V', '2026-01-01 08:00:00', 'F')",
         "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (9700, 12, '00', -1)",
         "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (9701, 13, '00', -1)",
         "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, RAZAOSOCIAL, ATIVA, APAGADO) VALUES (9701, 'OUTRA NVG', 'Outra', "
         "'T', 'F')",
         "EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN "
         "FOR SELECT CODIGO FROM RDB$DATABASE CROSS JOIN (SELECT 9701 AS CODIGO FROM RDB$DATABASE UNION ALL SELECT 9702 "
         "FROM RDB$DATABASE UNION ALL SELECT 9703 FROM RDB$DATABASE UNION ALL SELECT 9710 FROM RDB$DATABASE UNION ALL "
         "SELECT 9711 FROM RDB$DATABASE UNION ALL SELECT 9712 FROM RDB$DATABASE UNION ALL SELECT 9704 FROM RDB$DATABASE) "
         "INTO :I DO BEGIN "
         "INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, CODIGOEMPRESA, CODIGOTIPO, APAGADO) VALUES (:I, "
         "IIF(:I = 9704, 'NVO0012', IIF(:I >= 9710, 'NVH', 'NVG') || :I), 'TESTE ' || :I, IIF(:I = 9704, 9701, 1), 1, "
         "'F'); "
         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES (:I, 'S' || "
         ":I || '1', 1, 1, 'F'); "
         "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES "
         "(:I, :I, :I, 'F', 0); END END",
         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES (9799, "
         "'S97012', 1, 1, 'F')",
         "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES "
         "(9799, 9701, 9799, 'F', 0)",
         "INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, CODIGOEMPRESA, CODIGOTIPO, APAGADO) VALUES (9705, 'NVP0012', "
         "'TESTE 9705', 9701, 1, 'F')",
         "INSERT INTO VEICULOS_AUTORIZADOS (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, AUTORIZADO) VALUES (9704, 9704, 1, 'T')",
         "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
         "CODIGOOPERACOES) VALUES (9703, 1, 9703, 9703, 1)",
         "INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES (9700, 'VAZIO NVG', "
         "1, 'F', 'F')",
         // A stored multi-group and a group to join it; a group holding NVR9730 and NVR9731.
         "INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) SELECT 9720, CAST('MULTI NVG' "
         "AS VARCHAR(64)), "
         "1, 'T', 'F' FROM RDB$DATABASE UNION ALL SELECT 9721, 'MEMBRO NVG', 1, 'F', 'F' FROM RDB$DATABASE UNION ALL "
         "SELECT 9722, 'REMOVER NVG', 1, 'F', 'F' FROM RDB$DATABASE",
         "INSERT INTO GRUPOSCONTROLE_GRUPOS (CODIGO, CODIGOMULTIGRUPO, CODIGOGRUPO) SELECT 9721, 9721, 9721 FROM "
         "RDB$DATABASE UNION ALL SELECT 9722, 9722, 9722 FROM RDB$DATABASE",
         "EXECUTE BLOCK AS DECLARE I INTEGER = 9730; BEGIN WHILE (I <= 9731) DO BEGIN "
         "INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, CODIGOEMPRESA, CODIGOTIPO, APAGADO) VALUES (:I, 'NVR' || :I, "
         "'TESTE ' || :I, 1, 1, 'F'); "
         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES (:I, 'S' || "
         ":I || '1', 1, 1, 'F'); "
         "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES "
         "(:I, :I, :I, 'F', 0); "
         "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
         "CODIGOOPERACOES) VALUES (:I, 9722, :I, :I, 1); I = I + 1; END END",
         // Two vehicles with one plate, NVRDUP: 9740 in group 9723, 9741 free.
         "INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES (9723, 'PLACA NVG', "
         "1, 'F', 'F')",
         "INSERT INTO GRUPOSCONTROLE_GRUPOS (CODIGO, CODIGOMULTIGRUPO, CODIGOGRUPO) VALUES (9723, 9723, 9723)",
         "EXECUTE BLOCK AS DECLARE I INTEGER = 9740; BEGIN WHILE (I <= 9741) DO BEGIN "
         "INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, CODIGOEMPRESA, CODIGOTIPO, APAGADO) VALUES (:I, 'NVRDUP', "
         "'TESTE ' || :I, 1, 1, 'F'); "
         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES (:I, 'S' || "
         ":I || '1', 1, 1, 'F'); "
         "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES "
         "(:I, :I, :I, 'F', 0); I = I + 1; END END",
         "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
         "CODIGOOPERACOES) VALUES (9740, 9723, 9740, 9740, 1)",
         // 300 vehicles NVT5001..NVT5300 for "<<" beside the move row by row: every 7th already in
         // group 9724 with a primary operation, every 11th another company's (authorised), every
         // 13th without a unit, every 5th without an identifier; two more share the plate NVTDUP.
         "INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES (9724, 'ORIGEM NVT', "
         "1, 'F', 'F')",
         "EXECUTE BLOCK AS DECLARE I INTEGER = 96001; BEGIN WHILE (I <= 96302) DO BEGIN "
         "INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, IDENTIFICADOR, CODIGOEMPRESA, CODIGOTIPO, APAGADO) VALUES (:I, "
         "IIF(:I > 96300, 'NVTDUP', 'NVT' || (:I - 91000)), 'TESTE ' || :I, IIF(MOD(:I, 5) = 0, NULL, 'I' || :I), "
         "IIF(MOD(:I, 11) = 0, 9701, 1), 1, 'F'); "
         "IF (MOD(:I, 11) = 0) THEN INSERT INTO VEICULOS_AUTORIZADOS (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, AUTORIZADO) "
         "VALUES (:I, :I, 1, 'T'); "
         "IF (MOD(:I, 13) <> 0) THEN BEGIN "
         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES (:I, 'T' || "
         ":I, 1, 1, 'F'); "
         "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES "
         "(:I, :I, :I, 'F', 0); END "
         "IF (MOD(:I, 7) = 0) THEN INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
         "CODIGODISPOSITIVO, CODIGOOPERACOES, CODIGOOPERACAOPRIMARIA) VALUES (:I, 9724, :I, IIF(MOD(:I, 13) = 0, NULL, "
         ":I), 1, 1); "
         "I = I + 1; END END"});
  }

  // A stored group's editor, shown.
  std::unique_ptr<TfrmGruposControleEdita> Grupo(int codigo) {
    auto e = std::make_unique<TfrmGruposControleEdita>(nullptr);
    e->SetCodigo(codigo);
    e->SetModo(1);
    e->show();
    EXPECT_TRUE(Aguardar([&] { return e->qryDisponiveis().Ativa() && e->qryGrupo().Ativa(); }));
    return e;
  }
  // The row of a grid whose cell under the title reads the text (-1: none).
  static int Linha(QTableView* g, const QString& titulo, const QString& texto) {
    auto* m = g->model();
    for (int c = 0; c < m->columnCount(); ++c) {
      if (m->headerData(c, Qt::Horizontal).toString() != titulo) continue;
      for (int l = 0; l < m->rowCount(); ++l)
        if (m->data(m->index(l, c)).toString() == texto) return l;
    }
    return -1;
  }
  static QStringList Coluna(QTableView* g, int c) {
    QStringList l;
    auto* m = g->model();
    for (int k = 0; k < m->columnCount(); ++k) l << m->headerData(k, Qt::Horizontal).toString();
    for (int r = 0; r < m->rowCount(); ++r) l << m->data(m->index(r, c)).toString();
    return l;
  }
  // A new group's editor, shown, named.
  std::unique_ptr<TfrmGruposControleEdita> NovoGrupo(const char* nome) {
    auto e = std::make_unique<TfrmGruposControleEdita>(nullptr);
    e->SetModo(0);
    e->show();
    EXPECT_TRUE(Aguardar([&] { return e->qryDisponiveis().Ativa() && e->qryGrupo().Ativa(); }));
    QTest::keyClicks(e->edtDescricao, nome);
    return e;
  }
  // The available list's plates as shown.
  static QStringList Disponiveis(TfrmGruposControleEdita& e) {
    QStringList placas;
    auto& t = e.qryDisponiveis();
    for (int l = 1; l <= t.QuantidadeRegistros(); ++l)
      placas << QString::fromStdString(t.ValorNaLinha(l, t.IndiceCampo("PLACA")).ComoTexto());
    return placas;
  }
  static void Procurar(TfrmGruposControleEdita& e, const char* texto) {
    e.EdtFiltroNome->clear();
    QTest::keyClicks(e.EdtFiltroNome, texto);
  }
  static int LinhaCom(QTableWidget* g, const QString& texto) {
    for (int l = 0; l < g->rowCount(); ++l)
      for (int c = 1; c < g->columnCount(); ++c)
        if (g->item(l, c) && g->item(l, c)->text() == texto) return l;
    return -1;
  }
  // The wizard answered as a dispatcher does: operation, pattern, primary operation, macro.
  static void Responder(TfrmGruposControleAlarmesEdita& w, const char* padrao) {
    w.MarcarOperacao(w.grdOperacoes, LinhaCom(w.grdOperacoes, "OPERACAO DEMONSTRACAO"));
    w.btnAvancar->click();
    w.EscolherPadraoAlarmes(LinhaCom(w.grdAlarmes, padrao));
    w.btnAvancar->click();
    w.MarcarOperacao(w.grdOperacaoPrimaria, LinhaCom(w.grdOperacaoPrimaria, "OPERACAO DEMONSTRACAO"));
    w.btnAvancar->click();
    w.btnSalvar->click();
  }

  // What the save sent, each with whether the group was stored at that moment.
  struct TEnvio {
    std::string o_que;
    bool grupoGuardado;
    double segundos = 0;
  };
  void Registrar(TfrmGruposControleEdita& e, const std::string& grupo, std::vector<TEnvio>& envios) {
    auto real = e.Envio;
    auto guardado = [this, grupo] {
      return Texto("SELECT COUNT(*) FROM GRUPOSCONTROLE WHERE DESCRICAO = '" + grupo + "'") == "1";
    };
    e.Envio.AtualizarOperacaoPrimaria = [=, &envios](int32_t v, int32_t n, int32_t o, TDateTime in, TDateTime io,
                                                     int32_t m) {
      envios.push_back({"AtualizarOperacaoPrimaria", guardado(), std::fmod(in * 86400.0 + 0.5, 60.0)});
      real.AtualizarOperacaoPrimaria(v, n, o, in, io, m);
    };
    e.Envio.AlterarCRC = [=, &envios](int32_t v, int32_t crc, const std::string& id) {
      envios.push_back({"AlteraCRCVeiculoCG " + id, guardado()});
      real.AlterarCRC(v, crc, id);
    };
    e.Envio.AtualizarVeiculos = [=, &envios](const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& l) {
      envios.push_back({"AtualizarVeiculosCG", guardado()});
      return real.AtualizarVeiculos(l);
    };
  }
};
TESTE_CLI_COMPARTILHADA(GruposControle);

// "<" of NVD0012 (one unit) opens the wizard on the operations page; its choices reach the member
// row, and only after the group row exists does the server hear of the primary operation (its
// start with seconds 00), the new configuration version and the CG list.
TEST_F(GruposControle, SelecionarPeloAssistenteGuardaEDepoisEnvia) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = NovoGrupo("COLETA NORTE");
  Procurar(*e, "NVD0012");
  ASSERT_EQ(Disponiveis(*e), QStringList{"NVD0012"});
  int pagina = -1;
  Assistente assistente([&](TfrmGruposControleAlarmesEdita& w) {
    pagina = w.Pagina();
    Responder(w, "PADRAO NORTE");
  });
  e->btnSelecionar->click();
  EXPECT_EQ(assistente.vezes, 1);
  EXPECT_EQ(pagina, TfrmGruposControleAlarmesEdita::pgOperacoes);
  ASSERT_EQ(e->qryVeiculos().QuantidadeRegistros(), 1);
  std::vector<TEnvio> envios;
  Registrar(*e, "COLETA NORTE", envios);
  // The server sends configuration only to units of vehicles the session follows; its answer
  // for the others is told and changes nothing here.
  TRespondedor respondedor;
  e->actGravarExecute();
  EXPECT_EQ(
      Texto("SELECT GV.CODIGODISPOSITIVO || ':' || GV.CODIGOOPERACOES || ':' || GV.CODIGOALARMES || ':' || "
            "GV.CODIGOOPERACAOPRIMARIA || ':' || GV.CODIGOMACRO || ':' || "
            "CAST(EXTRACT(SECOND FROM GV.DATAHORA_INI_OPERACAOPRIMARIA) AS INTEGER) FROM GRUPOSCONTROLE_VEICULOS "
            "GV JOIN GRUPOSCONTROLE G ON G.CODIGO = GV.CODIGOGRUPOCONTROLE WHERE G.DESCRICAO = 'COLETA NORTE' AND "
            "GV.CODIGOVEICULO = 12"),
      "12:1:9700:1:9700:0");
  ASSERT_EQ(envios.size(), 3u);
  EXPECT_EQ(envios[0].o_que, "AtualizarOperacaoPrimaria");
  EXPECT_NEAR(envios[0].segundos, 0.5, 0.01);
  EXPECT_EQ(envios[1].o_que, "AlteraCRCVeiculoCG 00");
  EXPECT_EQ(envios[2].o_que, "AtualizarVeiculosCG");
  for (const auto& x : envios) EXPECT_TRUE(x.grupoGuardado) << x.o_que;
  EXPECT_NE(Texto("SELECT CRC FROM VEICULOS_CG_CRC WHERE CODIGO = 9700"), "-1");
}

// A store the server refuses (the chosen pattern went to another company meanwhile) leaves the
// group unstored and sends the units nothing.
TEST_F(GruposControle, GuardaRecusadaNaoEnviaNada) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = NovoGrupo("COLETA SUL");
  Procurar(*e, "NVD0013");
  Assistente assistente([&](TfrmGruposControleAlarmesEdita& w) { Responder(w, "PADRAO SUL"); });
  e->btnSelecionar->click();
  ASSERT_EQ(e->qryVeiculos().QuantidadeRegistros(), 1);
  ASSERT_EQ(e->qryVeiculos().ValorCampo("CODIGOALARMES").ComoInteiro(), 9701);
  Executar("UPDATE ALARMES SET CODIGOEMPRESA = 9701, CODIGOOPERACOES = 0 WHERE CODIGO = 9701");
  std::vector<TEnvio> envios;
  Registrar(*e, "COLETA SUL", envios);
  TRespondedor respondedor;
  EXPECT_ANY_THROW(e->actGravarExecute());
  EXPECT_TRUE(envios.empty());
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GRUPOSCONTROLE WHERE DESCRICAO = 'COLETA SUL'"), "0");
  EXPECT_EQ(Texto("SELECT CRC FROM VEICULOS_CG_CRC WHERE CODIGO = 9701"), "-1");
  Executar("UPDATE ALARMES SET CODIGOEMPRESA = 1, CODIGOOPERACOES = 1 WHERE CODIGO = 9701");
}

// The available list: own vehicles with an empty search; a search shows matching vehicles of any
// company the server let through (authorised ones), the group choices narrow it, Esc returns to
// own vehicles.
TEST_F(GruposControle, FiltrosDosDisponiveis) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = NovoGrupo("COLETA FILTROS");
  TRespondedor respondedor;
  struct TCaso {
    const char *texto, *grupos, *especifico;
    QStringList placas;
  };
  const TCaso casos[] = {
      {"0012", "TODOS", "", {"NVD0012", "NVO0012"}},
      {"NVG", "TODOS", "", {"NVG9701", "NVG9702", "NVG9703"}},
      {"NVG", "LIVRES (SEM GC RELACIONADOS)", "", {"NVG9701", "NVG9702"}},
      {"NVG", "DE 1 GC ESPECÍFICO", "FROTA DEMONSTRACAO", {"NVG9703"}},
      {"NVG", "DE 1 GC ESPECÍFICO", "VAZIO NVG", {}},
  };
  for (const auto& c : casos) {
    e->cbxGrupos->setCurrentText(c.grupos);
    if (*c.especifico) e->cbxGCEspecifico->setCurrentText(c.especifico);
    Procurar(*e, c.texto);
    if (*c.especifico) e->cbxGCEspecifico->setCurrentText(c.especifico);
    EXPECT_EQ(Disponiveis(*e), c.placas) << c.texto << " " << c.grupos << " " << c.especifico;
  }
  e->cbxGrupos->setCurrentText("TODOS");
  QTest::keyClick(e->EdtFiltroNome, Qt::Key_Escape);
  const QStringList proprios = Disponiveis(*e);
  EXPECT_TRUE(proprios.contains("NVD0012"));
  EXPECT_FALSE(proprios.contains("NVO0012"));
  EXPECT_FALSE(proprios.contains("NVP0012"));
}

// NVG9701 has two units: the wizard opens on the device page, one node per unit; declining it
// puts the vehicle back.
TEST_F(GruposControle, DuasUnidadesAbremNosDispositivos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = NovoGrupo("COLETA DUAS");
  TRespondedor respondedor;
  Procurar(*e, "NVG9701");
  QStringList nos;
  int pagina = -1;
  Assistente assistente([&](TfrmGruposControleAlarmesEdita& w) {
    pagina = w.Pagina();
    for (QTreeWidgetItemIterator it(w.trvDispositivos); *it; ++it)
      if ((*it)->parent()) nos << (*it)->text(0);
    w.btnCancelar->click();
  });
  e->btnSelecionar->click();
  EXPECT_EQ(pagina, TfrmGruposControleAlarmesEdita::pgDispositivos);
  EXPECT_EQ(nos, (QStringList{"S97011 >> NORVALE AVL", "S97012 >> NORVALE AVL"}));
  EXPECT_EQ(e->qryVeiculos().QuantidadeRegistros(), 0);
  EXPECT_EQ(Disponiveis(*e), QStringList{"NVG9701"});
}

// "<<" over three vehicles: the first one's wizard decides the pattern and operation of all,
// each keeping its own unit; declining the first wizard moves none.
TEST_F(GruposControle, SelecionarTodosCopiaOPadraoDoPrimeiro) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  for (bool confirmar : {false, true}) {
    auto e = NovoGrupo(confirmar ? "COLETA TODOS" : "COLETA NENHUM");
    Procurar(*e, "NVH");
    ASSERT_EQ(Disponiveis(*e), (QStringList{"NVH9710", "NVH9711", "NVH9712"}));
    TRespondedor respondedor({"&Sim"});
    Assistente assistente([&](TfrmGruposControleAlarmesEdita& w) {
      if (confirmar)
        Responder(w, "PADRAO NORTE");
      else
        w.btnCancelar->click();
    });
    e->btnSelecionarTodos->click();
    EXPECT_EQ(assistente.vezes, 1);
    auto& v = e->qryVeiculos();
    if (!confirmar) {
      EXPECT_EQ(v.QuantidadeRegistros(), 0);
      EXPECT_EQ(Disponiveis(*e).size(), 3);
      continue;
    }
    ASSERT_EQ(v.QuantidadeRegistros(), 3);
    QStringList linhas;
    for (v.Primeiro(); !v.Eof(); v.Proximo())
      linhas << QString::fromStdString(
          v.ValorCampo("PLACA").ComoTexto() + ":" + v.ValorCampo("CODIGODISPOSITIVO").ComoTexto() + ":" +
          v.ValorCampo("CODIGOOPERACOES").ComoTexto() + ":" + v.ValorCampo("CODIGOALARMES").ComoTexto());
    EXPECT_EQ(linhas, (QStringList{"NVH9710:9710:1:9700", "NVH9711:9711:1:9700", "NVH9712:9712:1:9700"}));
    if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
      e->grab().save(destino + "/grupos_controle_editor.png");
    TRespondedor avisos;
    e->actGravarExecute();
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM GRUPOSCONTROLE_VEICULOS GV JOIN GRUPOSCONTROLE G ON G.CODIGO = "
                    "GV.CODIGOGRUPOCONTROLE WHERE G.DESCRICAO = 'COLETA TODOS' AND GV.CODIGOALARMES = 9700"),
              "3");
  }
}

// "<<" beside the same rows moved one by one ("<" of the first with its wizard, then each next row
// moved and given the first one's unit rule and patterns): the same selected rows with every
// field, the same rows left available, the same patterns chosen and the same sends the save would
// make. The vehicles mix own and authorised ones, vehicles with and without a unit, identifier or
// earlier primary operation; a plate met twice stops both at the same row.
TEST_F(GruposControle, SelecionarTodosIgualAoMovimentoUmAUm) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // Every field of every row of the table as the cursor shows it.
  const auto linhas = [](tabelas::Tabela& t) {
    std::vector<std::string> r;
    auto c = t.Clonar();
    c->DefinirFiltrado(false);
    for (c->Primeiro(); !c->Eof(); c->Proximo()) {
      std::string l;
      for (int k = 0; k < static_cast<int>(c->Campos().size()); ++k)
        l += c->Campos()[static_cast<size_t>(k)].Nome + "=" +
             (c->ValorCampo(k).Nulo() ? std::string("<nulo>") : c->ValorCampo(k).ComoTexto()) + ";";
      r.push_back(l);
    }
    return r;
  };
  // What the save would tell the server (the new versions' numbers left out: they are drawn).
  const auto envios = [](TfrmGruposControleEdita& e) {
    std::vector<std::string> r;
    e.Envio.AtualizarOperacaoPrimaria = [&r](int32_t v, int32_t n, int32_t o, TDateTime, TDateTime, int32_t m) {
      r.push_back("primaria " + std::to_string(v) + " " + std::to_string(n) + " " + std::to_string(o) + " " +
                  std::to_string(m));
    };
    e.Envio.AtualizarMacro = [&r](int32_t v, int32_t m) {
      r.push_back("macro " + std::to_string(v) + " " + std::to_string(m));
    };
    e.Envio.AlterarCRC = [&r](int32_t v, int32_t, const std::string& id) {
      r.push_back("crc " + std::to_string(v) + " " + id);
    };
    e.Envio.AtualizarVeiculos = [&r](const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& l) {
      for (int k = 0; k < l.GetCount(); ++k)
        r.push_back("cg " + std::to_string(l[k]->CodigoVeiculo) + " " + std::to_string(l[k]->CodigoDispositivo) + " " +
                    l[k]->NumeroSerie + " " + l[k]->IdentificadorDispositivo);
      return true;
    };
    e.AlteraCRCVeiculoGrupoControle(cliente::ColetarAlteracoesGrupo(e.qryVeiculos()));
    return r;
  };
  const auto terceiros = [](TfrmGruposControleEdita& e) {
    QStringList r;
    for (const auto& t : e.VeiculosTerceiros) r << t.Placa + ":" + QString::number(t.CodigoEmpresa);
    return r;
  };
  struct TCaso {
    const char* procura;
    int movidos;
    QStringList mensagens;
    std::string atual;
  };
  const TCaso casos[] = {
      {"NVT5", 300, {}, "-"},
      {"NVT51", 100, {}, "-"},
      {"NVTDUP", 1, {"Veículos já selecionados neste grupo de controle!"}, "96302"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.procura);
    Assistente assistente([&](TfrmGruposControleAlarmesEdita& w) { Responder(w, "PADRAO NORTE"); });
    auto todos = NovoGrupo("COLETA LOTE");
    Procurar(*todos, c.procura);
    {
      TRespondedor respondedor({"&Sim"});
      todos->btnSelecionarTodos->click();
      EXPECT_EQ(respondedor.Textos(), QStringList{"Deseja realmente transferir todos os veículos"} + c.mensagens);
    }
    ASSERT_EQ(todos->qryVeiculos().QuantidadeRegistros(), c.movidos);
    // The available list's current row as the removal after each move left it.
    auto& restantes = todos->qryDisponiveis();
    EXPECT_EQ(restantes.MarcadorAtual() ? restantes.ValorCampo("CODIGO").ComoTexto() : std::string("-"), c.atual);

    auto umAUm = NovoGrupo("COLETA LOTE");
    Procurar(*umAUm, c.procura);
    auto& disp = umAUm->qryDisponiveis();
    auto& sel = umAUm->qryVeiculos();
    umAUm->TodosSelecionados = true;
    disp.Primeiro();
    umAUm->btnSelecionarClick();
    ASSERT_EQ(sel.QuantidadeRegistros(), 1);
    {
      TRespondedor respondedor;
      while (!disp.Vazia()) {
        disp.Primeiro();
        const tabelas::Valor dispositivo = disp.ValorCampo("CODIGO_DISPOSITIVO");
        if (!umAUm->MoverRegistro(disp, sel)) break;
        sel.Editar();
        sel.DefinirValor("CODIGODISPOSITIVO", dispositivo);
        sel.DefinirValor("CODIGOALARMES", tabelas::Valor(umAUm->CodigoAlarmesPadrao));
        sel.DefinirValor("CODIGOOPERACOES", tabelas::Valor(umAUm->CodigoOperacoesPadrao));
        sel.Gravar();
      }
      EXPECT_EQ(respondedor.Textos(), c.mensagens);
    }
    EXPECT_EQ(assistente.vezes, 2);
    ASSERT_EQ(sel.QuantidadeRegistros(), c.movidos);
    EXPECT_EQ(linhas(todos->qryVeiculos()), linhas(sel));
    EXPECT_EQ(linhas(todos->qryDisponiveis()), linhas(disp));
    EXPECT_EQ(todos->PadraoEscolhido, umAUm->PadraoEscolhido);
    EXPECT_EQ(todos->CodigoAlarmesPadrao, 9700);
    EXPECT_EQ(todos->CodigoAlarmesPadrao, umAUm->CodigoAlarmesPadrao);
    EXPECT_EQ(todos->CodigoOperacoesPadrao, umAUm->CodigoOperacoesPadrao);
    EXPECT_EQ(terceiros(*todos), terceiros(*umAUm));
    EXPECT_EQ(envios(*todos), envios(*umAUm));
    for (auto* e : {todos.get(), umAUm.get()}) {
      e->qryGrupo().CancelarAlteracoes();
      e->reject();
    }
  }
}

// A stored multi-group's lists hold groups, itself left out: "<" of a group asks no patterns and
// makes a member link naming the group by CODIGOGRUPO, stored with the group; unticking the box
// while it has members is refused.
TEST_F(GruposControle, MultiGrupoGuardaOGrupoMembro) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Grupo(9720);
  EXPECT_TRUE(e->chkMultiGrupo->isChecked());
  EXPECT_EQ(Linha(e->grdDisponiveis, "Grupo", "MULTI NVG"), -1);
  const int linha = Linha(e->grdDisponiveis, "Grupo", "MEMBRO NVG");
  ASSERT_GE(linha, 0) << Coluna(e->grdDisponiveis, 1).join(",").toStdString();
  e->grdDisponiveis->setCurrentIndex(e->grdDisponiveis->model()->index(linha, 0));
  Assistente assistente([](TfrmGruposControleAlarmesEdita& w) { w.btnCancelar->click(); });
  e->btnSelecionarClick();
  EXPECT_EQ(assistente.vezes, 0);
  EXPECT_GE(Linha(e->grdSelecionados, "Grupo", "MEMBRO NVG"), 0);
  EXPECT_EQ(Linha(e->grdDisponiveis, "Grupo", "MEMBRO NVG"), -1);
  {
    TRespondedor respondedor;
    e->chkMultiGrupo->setChecked(false);
    e->chkMultiGrupoClick();
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(), "Existem grupos já relacionados!");
    EXPECT_TRUE(e->chkMultiGrupo->isChecked());
  }
  TRespondedor respondedor;
  e->actGravarExecute();
  EXPECT_EQ(Texto("SELECT LIST(CODIGOGRUPO) FROM GRUPOSCONTROLE_GRUPOS WHERE CODIGOMULTIGRUPO = 9720 AND CODIGOGRUPO "
                  "<> 9720"),
            "9721");
}

// A plate the group already holds is not selected twice: the message, no wizard, nothing moved.
TEST_F(GruposControle, PlacaJaSelecionadaNaoEntraDeNovo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Grupo(9723);
  ASSERT_EQ(e->qryVeiculos().QuantidadeRegistros(), 1);
  Procurar(*e, "NVRDUP");
  ASSERT_EQ(Disponiveis(*e), QStringList{"NVRDUP"});
  Assistente assistente([](TfrmGruposControleAlarmesEdita& w) { w.btnCancelar->click(); });
  TRespondedor respondedor;
  e->btnSelecionarClick();
  EXPECT_EQ(respondedor.Textos().join("|").toStdString(), "Veículos já selecionados neste grupo de controle!");
  EXPECT_EQ(assistente.vezes, 0);
  EXPECT_EQ(e->qryVeiculos().QuantidadeRegistros(), 1);
  EXPECT_EQ(Disponiveis(*e), QStringList{"NVRDUP"});
  e->actGravarExecute();
  EXPECT_EQ(Texto("SELECT LIST(CODIGOVEICULO) FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGOGRUPOCONTROLE = 9723"), "9740");
}

// ">>" after its question moves every vehicle back to the available list; the save leaves the
// group without members.
TEST_F(GruposControle, RemoverTodosEsvaziaOGrupo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Grupo(9722);
  ASSERT_EQ(e->qryVeiculos().QuantidadeRegistros(), 2);
  {
    TRespondedor nao({"&Não"});
    e->btnRemoverTodos->click();
    EXPECT_EQ(nao.Textos().join("|").toStdString(), "Deseja realmente transferir todos os veículos");
    EXPECT_EQ(e->qryVeiculos().QuantidadeRegistros(), 2);
  }
  TRespondedor sim({"&Sim"});
  e->btnRemoverTodos->click();
  EXPECT_EQ(e->qryVeiculos().QuantidadeRegistros(), 0);
  for (const char* placa : {"NVR9730", "NVR9731"}) EXPECT_TRUE(Disponiveis(*e).contains(placa)) << placa;
  EXPECT_FALSE(e->btnPadroes->isEnabled());
  e->actGravarExecute();
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGOGRUPOCONTROLE = 9722"), "0");
}

// The list's delete: a group with vehicles is refused with the two lines; an empty one is marked.
TEST_F(GruposControle, ApagarGrupo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  QAction* item = programa.Principal->Item("GruposdeControle1");
  ASSERT_TRUE(item && item->isEnabled());
  item->trigger();
  TfrmGruposControleBrowse* lista = nullptr;
  ASSERT_TRUE(Aguardar([&] {
    lista = qobject_cast<TfrmGruposControleBrowse*>(programa.Principal->Formulario("frmGruposControleBrowse"));
    return lista && lista->tblLista().Ativa();
  }));
  EXPECT_EQ(lista->windowTitle(), "Listagem de Grupos de Controle");
  struct TCaso {
    const char* grupo;
    QStringList mensagens;
    const char* apagado;
  };
  const TCaso casos[] = {
      {"FROTA DEMONSTRACAO",
       {"Não é possível efetuar a exclusão!\rExistem veículos associados a este \"Grupo de Controle\"!"},
       "F"},
      {"VAZIO NVG", {"Deseja apagar o registro selecionado?"}, "T"},
  };
  for (const auto& c : casos) {
    TRespondedor respondedor({"OK"});
    ASSERT_TRUE(lista->tblLista().Localizar("DESCRICAO", {tabelas::Valor(c.grupo)})) << c.grupo;
    lista->actApagar->trigger();
    EXPECT_EQ(respondedor.Textos(), c.mensagens) << c.grupo;
    EXPECT_EQ(Texto(std::string("SELECT APAGADO FROM GRUPOSCONTROLE WHERE DESCRICAO = '") + c.grupo + "'"), c.apagado);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
