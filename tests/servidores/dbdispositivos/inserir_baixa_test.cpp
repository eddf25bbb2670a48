// First-generation macro downloads on a seeded embedded database: the packet rule of a new keypad
// firmware (a gap refuses the download with "MC1" and every later one until a forced download),
// the fields of a macro spread into a customer table (one row and one collection event for two
// parameters of one table), a configured table the schema does not have, and a macro whose
// function is not in its set; the packet and the sector news committed with their macro.
#include <gtest/gtest.h>

#include <mutex>

#include "plataforma/base/datahora.h"
#include <nlohmann/json.hpp>

#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessarMacrosInserirBaixa.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/mensageria.h"

using namespace dbd;
using namespace teste_dbd;
using nlohmann::json;

namespace {

// Unit N0000004 (vehicle 4) with a new keypad firmware, last packet 3, in macro set 50 of the
// demonstration operation: function 1 fills the customer's table, function 2 a table configured
// but not in the schema.
void Semear1aGeracao(plataforma::bd::TBancoDados& bd) {
  auto* banco = &bd;
  Executar(*banco, "UPDATE DISPOSITIVOS SET VERSAO_FW_KEY = 'FWK-34A' WHERE CODIGO = 4");
  Executar(*banco, "INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_MACRO) VALUES (4, 3)");
  Executar(*banco, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, APAGADO) VALUES (1, 'CG', 'F')");
  Executar(*banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1 WHERE CODIGO = 4");
  Executar(*banco,
           "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, IDENTIFICAO) VALUES (901, 1, '$51')");
  Executar(*banco,
           "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (901, 1, 1)");
  Executar(*banco, "INSERT INTO OPERACOESMACROS (CODIGO, CODIGO_OPERACAO, STATUS, APAGADO) VALUES (50, 1, 'V', 'F')");
  Executar(*banco,
           "INSERT INTO OPERACOESMACROS_FUNCOES (CODIGO, CODIGOOPERACOESMACROS, POSICAO, TIPOMACRO, APAGADO) "
           "VALUES (60, 50, 1, 'MC', 'F')");
  Executar(*banco,
           "INSERT INTO OPERACOESMACROS_FUNCOES (CODIGO, CODIGOOPERACOESMACROS, POSICAO, TIPOMACRO, APAGADO) "
           "VALUES (61, 50, 2, 'MC', 'F')");
  Executar(*banco,
           "INSERT INTO EMPRESAS_ALIASTABELAS (CODIGO, CODIGO_EMPRESA, TABELA) VALUES (70, 1, 'CLIENTE_COLETAS')");
  Executar(*banco,
           "INSERT INTO EMPRESAS_ALIASTABELAS (CODIGO, CODIGO_EMPRESA, TABELA) VALUES (71, 1, 'TABELA_QUE_NAO_HA')");
  auto parametro = [&](int codigo, int funcao, int posicao, int tabela, const char* campo, const char* tipo) {
    Executar(*banco, fmt::format("INSERT INTO OPERACOESMACROS_PARAMETROS (CODIGO, CODIGOMACRO, CODIGOMACROFUNCOES, "
                                 "POSICAO, TABELA, CAMPOTABELA, TIPO, APAGADO) VALUES ({}, 50, {}, {}, {}, '{}', "
                                 "'{}', 'F')",
                                 codigo, funcao, posicao, tabela, campo, tipo));
  };
  parametro(80, 60, 1, 70, "CD_CLIENTE", "INTEGER");
  parametro(81, 60, 2, 70, "OBS", "VARCHAR");
  parametro(82, 61, 1, 71, "X", "INTEGER");
  // The customer's own table, and the grant its installation gives the store's role.
  {
    auto t = dbd::CriarConexao(*banco);
    banco->ExecutarDireto(*t,
                          "CREATE TABLE CLIENTE_COLETAS (CODIGOFUNCAO BIGINT, CD_CLIENTE INTEGER, OBS "
                          "VARCHAR(50))");
    t->Commit();
    t->Iniciar();
    banco->ExecutarDireto(*t, "GRANT INSERT ON CLIENTE_COLETAS TO ROLE NMTSSJ");
    t->Commit();
  }
}

class BaixaMacros : public TrabalhadorComBanco {
protected:
  void SetUp() override {
    PrepararBanco("dbd_baixa_macros");
    Semear1aGeracao(*banco);
    construtor = std::make_shared<TProcessarEnvioComandos>(ctx, 0);
    construtor->DefinirSaida([this](const TipoGeoReferenciamento_Intf::TComandoDispositivo& c) {
      std::lock_guard g(m);
      comandos.push_back(c.IdentificadorComando + "/" + c.NumeroSerie);
    });
    construtor->Iniciar();
    Registro().Definir(construtor);
    w = std::make_unique<TProcessarMacrosInserirBaixa>(ctx, 0);
    w->DefinirReplicado([](const std::string&) { return false; });
    w->Iniciar();
    ASSERT_TRUE(Aguardar([&] { return w->Recargas() > 0; }));
    ASSERT_EQ(w->IDPacote("N0000004"), 3);
  }
  void TearDown() override {
    w.reset();
    construtor.reset();
    TrabalhadorComBanco::TearDown();
  }
  // One download of one macro of function `funcao` with the given field values.
  void Baixar(int pacote, int funcao, std::vector<std::string> valores, bool tipoBaixa = false) {
    DBDispositivos_Intf::ListaFuncoes l;
    auto& f = l.Add();
    f.Pacote_Inf = pacote;
    f.Data_Hora = plataforma::CodificarDataHora(2026, 3, 2, 8, 0, 0) + pacote / 1440.0;
    f.Horimetro = "12";
    f.Versao_Arvore = "1";
    f.PK = " 777 ";
    f.ID_Funcao = funcao;
    for (const auto& v : valores) f.GetLista_Campos().Add().Valor = v;
    const auto antes = w->BaixasProcessadas();
    w->AdicionarBaixaMacros(l, "N0000004", tipoBaixa, "10", "00");
    ASSERT_TRUE(Aguardar([&] { return w->BaixasProcessadas() > antes; }));
  }
  size_t Comandos() {
    std::lock_guard g(m);
    return comandos.size();
  }

  std::mutex m;
  std::vector<std::string> comandos;
  std::shared_ptr<TProcessarEnvioComandos> construtor;
  std::unique_ptr<TProcessarMacrosInserirBaixa> w;
};

// Firmware 34: packet 5 after 3 is refused with "MC1", and so is every later one (the count is
// held at 800) until a forced download, which is stored and leaves the count at 0.
TEST_F(BaixaMacros, PacoteForaDeSequenciaRecusadoAteBaixaForcada) {
  Baixar(5, 1, {"1", "a"});
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MCR_FUNCOES"), 0);
  ASSERT_TRUE(Aguardar([&] { return Comandos() == 1; }));
  EXPECT_EQ(w->IDPacote("N0000004"), 800);
  Baixar(6, 1, {"1", "a"});
  ASSERT_TRUE(Aguardar([&] { return Comandos() == 2; }));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MCR_FUNCOES"), 0);
  Baixar(7, 1, {"1", "a"}, true);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MCR_FUNCOES"), 1);
  EXPECT_EQ(Contar(*banco, "SELECT ULTIMO_PACOTE_MACRO FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = 4"), 0);
  std::lock_guard g(m);
  ASSERT_EQ(comandos.size(), 2u);
  EXPECT_EQ(comandos[0], "359/N0000004");
}

// Two parameters of one customer table: one row with both columns (a quote kept as text) and one
// collection event; the packet goes on.
TEST_F(BaixaMacros, DoisParametrosUmaTabelaUmaLinhaUmEvento) {
  Baixar(4, 1, {"42", "O'Brien"});
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MCR_FUNCOES WHERE CODIGOMACROFUNCOES = 60"), 1);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM CLIENTE_COLETAS WHERE CD_CLIENTE = 42 AND OBS = 'O''Brien' AND "
                   "CODIGOFUNCAO = (SELECT CODIGO FROM MCR_FUNCOES)"),
            1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGOFUNCAO = 60"), 1);
  EXPECT_EQ(Contar(*banco, "SELECT ULTIMO_PACOTE_MACRO FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = 4"), 4);
}

// A macro whose collection event cannot go into the processing server's buffer is not stored
// either: the macro, its customer row and its event are committed together or not at all.
TEST_F(BaixaMacros, EventoQueNaoEntraNoBufferDesfazAMacro) {
  Executar(*banco, "CREATE EXCEPTION E_FALHA_TESTE 'falha de teste'");
  Executar(*banco,
           "CREATE TRIGGER BI_FALHA_TESTE FOR TABELAS_BUFFER_PROCESSOS BEFORE INSERT AS BEGIN "
           "EXCEPTION E_FALHA_TESTE; END");
  Executar(*banco, "GRANT USAGE ON EXCEPTION E_FALHA_TESTE TO TRIGGER BI_FALHA_TESTE");
  Baixar(4, 1, {"42", "O'Brien"});
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MCR_FUNCOES"), 0);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM CLIENTE_COLETAS"), 0);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS"), 0);
  EXPECT_EQ(Contar(*banco, "SELECT ULTIMO_PACOTE_MACRO FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = 4"), 3);
}

// The device's last packet is written in the macro's own commit: a macro whose packet cannot be
// stored is not stored either (committed apart, the download brought again by the broker after a
// stop between the two commits would pass the packet rule and store the macro twice).
TEST_F(BaixaMacros, PacoteQueNaoSeGravaDesfazAMacro) {
  Executar(*banco, "CREATE EXCEPTION E_FALHA_TESTE 'falha de teste'");
  Executar(*banco,
           "CREATE TRIGGER BU_FALHA_TESTE FOR DISPOSITIVOS_INFO_MACROS BEFORE UPDATE AS BEGIN IF "
           "(NEW.ULTIMO_PACOTE_MACRO = 4) THEN EXCEPTION E_FALHA_TESTE; END");
  Executar(*banco, "GRANT USAGE ON EXCEPTION E_FALHA_TESTE TO TRIGGER BU_FALHA_TESTE");
  Baixar(4, 1, {"42", "a"});
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MCR_FUNCOES"), 0);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM CLIENTE_COLETAS"), 0);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS"), 0);
  EXPECT_EQ(Contar(*banco, "SELECT ULTIMO_PACOTE_MACRO FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = 4"), 3);
}

// A download brought again (its message redelivered after a stop) whose macros are all stored is
// that copy: nothing stored twice, and no "MC1" that would hold the device at 800 and refuse the
// next download in sequence. A forced download after a restart (the stored time no longer in
// memory) brings the same macro again without a second row either.
TEST_F(BaixaMacros, BaixaJaGravadaEntregueDeNovoNaoGravaNemPedeAUnidade) {
  Baixar(4, 1, {"42", "a"});
  ASSERT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MCR_FUNCOES"), 1);
  Baixar(4, 1, {"42", "a"});
  EXPECT_EQ(LinhasDoLog(pasta, "", "Pacote 4 já gravado: cópia descartada"), 1);
  EXPECT_EQ(w->IDPacote("N0000004"), 4);
  Baixar(5, 1, {"43", "b"});
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MCR_FUNCOES"), 2);
  EXPECT_EQ(Comandos(), 0u);

  w.reset();
  w = std::make_unique<TProcessarMacrosInserirBaixa>(ctx, 0);
  w->DefinirReplicado([](const std::string&) { return false; });
  w->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return w->Recargas() > 0; }));
  Baixar(5, 1, {"43", "b"}, true);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MCR_FUNCOES"), 2);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM CLIENTE_COLETAS"), 2);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS"), 2);
}

// A table configured but missing from the schema refuses its row (logged) while the macro stays in
// MCR_FUNCOES; a macro whose function is not in the set is logged and not stored at all.
TEST_F(BaixaMacros, TabelaForaDoEsquemaEFuncaoForaDoConjunto) {
  Baixar(4, 2, {"9"});
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MCR_FUNCOES WHERE CODIGOMACROFUNCOES = 61"), 1);
  EXPECT_EQ(LinhasDoLog(pasta, "", "[TABELA_QUE_NAO_HA] não existe no banco"), 1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS"), 0);
  Baixar(5, 9, {"9"});
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MCR_FUNCOES"), 1);
  EXPECT_EQ(LinhasDoLog(pasta, "", "Função 9 não pertence ao conjunto de macros 50"), 1);
}

// The download worker inside the store, reached through the broker: it runs only with both the
// keypad and first-generation switches on; a download sent as "InserirBaixaMacros" is stored
// with its customer row, and its collection event reaches the processing server.
class BaixaMacrosPeloBroker : public GravadorComBroker<BaixaMacrosPeloBroker> {
protected:
  void SetUp() override {
    PrepararBanco("dbd_baixa_macros_broker");
    Semear1aGeracao(*banco);
    Habilitar("Teclado");
    Habilitar("MACRO_V1");
    IniciarGravador();
    ASSERT_TRUE(Aguardar([&] {
      auto w = Registro().MacrosInserirBaixa();
      return w && w->Conectado() && w->QuantidadeVeiculos() >= 1;
    }));
    processos = Par("ServidorProcessos");
    dbclient = Par("DBClient");
    remetente_ = Par("ServidorAVL");
  }
  static double Hora(int pacote) { return plataforma::CodificarDataHora(2026, 3, 2, 8, 0, 0) + pacote / 1440.0; }
  std::string TextoLog() { return teste_msg::LerLogs(pasta / "Logs" / "DBDispositivos"); }
  void Baixar(int pacote, int funcao, const std::string& obs) {
    const double t = Hora(pacote);
    Pedir(*remetente_, "ServidorAVL", "InserirBaixaMacros",
          json{{"NumeroSerie", "N0000004"},
               {"IdentificadorDispositivo", "00"},
               {"Tecnologia", "10"},
               {"TipoBaixa", false},
               {"Macros", json::array({{{"Pacote_Inf", pacote},
                                        {"Data_Hora", t},
                                        {"Horimetro", "12"},
                                        {"Versao_Arvore", "1"},
                                        {"PK", "777"},
                                        {"ID_Funcao", funcao},
                                        {"Lista_Campos", json::array({{{"Valor", "42"}}, {{"Valor", obs}}})}}})}}
              .dump());
  }

  std::unique_ptr<plataforma::stomp::ClienteStomp> processos, dbclient, remetente_;
};

TEST_F(BaixaMacrosPeloBroker, BaixaGravadaEEventoChegaAoServidorDeProcessos) {
  Baixar(4, 1, "O'Brien");
  ASSERT_TRUE(Aguardar([&] { return Contar(*banco, "SELECT COUNT(*) FROM CLIENTE_COLETAS") == 1; }))
      << teste_msg::LerLogs(pasta / "Logs" / "DBDispositivos");
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MCR_FUNCOES WHERE CODIGOVEICULO = 4 AND CODIGOMACROFUNCOES = 60"), 1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM CLIENTE_COLETAS WHERE OBS = 'O''Brien' AND CD_CLIENTE = 42"), 1);
  bool recebido = false;
  const auto fim = std::chrono::steady_clock::now() + 15s;
  while (!recebido && std::chrono::steady_clock::now() < fim)
    if (auto q = processos->Receber(200ms)) recebido = q->Cabecalho("Funcao") == "NotificarEventosColetor";
  EXPECT_TRUE(recebido);
  ASSERT_TRUE(Aguardar([&] {
    return Contar(*banco, "SELECT ULTIMO_PACOTE_MACRO FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = 4") == 4;
  }));
}

// A macro's sector news (here the start its key field opens) are written beside it in its
// commit, sent after it and dropped once the broker has confirmed them. When the store stopped
// between the commit and that confirmation (its row still there), the download the broker brings
// again finds the row and sends the news then, to the application server and the processing
// server, without storing the macro a second time; a further copy, nothing left waiting, sends
// nothing.
TEST_F(BaixaMacrosPeloBroker, AvisosDeSetorNaoConfirmadosSaemNaBaixaReentregue) {
  const std::string pendentes = "SELECT COUNT(*) FROM MACROS_SETORES_PENDENTES";
  Executar(*banco, "UPDATE OPERACOESMACROS_PARAMETROS SET CAMPO_CHAVE = 'T' WHERE CODIGO = 80");
  Baixar(4, 1, "a");
  ASSERT_TRUE(Aguardar([&] { return Contar(*banco, "SELECT COUNT(*) FROM CLIENTE_COLETAS") == 1; })) << TextoLog();
  EXPECT_GE(Recebidas(*dbclient, "ProcessarSetores"), 1) << TextoLog();
  EXPECT_GE(Recebidas(*processos, "NotificarMacros"), 1) << TextoLog();
  // The start's notice was kept (one row drawn) and dropped once the broker confirmed it.
  EXPECT_EQ(Contar(*banco, "SELECT GEN_ID(GEN_MACROS_SETORES_PENDENTES, 0) FROM RDB$DATABASE"), 1);
  ASSERT_TRUE(Aguardar([&] { return Contar(*banco, pendentes) == 0; })) << TextoLog();
  EXPECT_EQ(Contar(*banco, "SELECT ULTIMO_PACOTE_MACRO FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = 4"), 4);

  // What a store stopped before the confirmation leaves behind: the stored macro and its notice.
  Executar(*banco,
           "INSERT INTO MACROS_SETORES_PENDENTES (CODIGO, ORIGEM, CODIGOVEICULO, CODIGODISPOSITIVO, ID_PACOTE, "
           "DATAHORA_GMT, CODIGO_REPOSITORIO, CODIGO_STATUS, CONTROLE, SETOR, TIPO, IDENTIFICADOR_VEICULO) SELECT 100, "
           "'M', CODIGOVEICULO, CODIGODISPOSITIVO, 4, DATAHORA, CODIGO, 2, '42', '', '', 'CAM-04' FROM MCR_FUNCOES "
           "WHERE CODIGOVEICULO = 4");
  ASSERT_EQ(Contar(*banco, pendentes), 1);
  Baixar(4, 1, "a");
  ASSERT_GE(Recebidas(*dbclient, "ProcessarSetores"), 1) << TextoLog();
  EXPECT_GE(Recebidas(*processos, "NotificarMacros"), 1) << TextoLog();
  ASSERT_TRUE(Aguardar([&] { return Contar(*banco, pendentes) == 0; })) << TextoLog();
  EXPECT_EQ(LinhasDoLog("", "Macro do pacote 4 já gravada: reenviando 1 aviso(s)"), 1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MCR_FUNCOES"), 1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM CLIENTE_COLETAS"), 1);

  Baixar(4, 1, "a");
  ASSERT_TRUE(Aguardar([&] { return LinhasDoLog("", "Pacote 4 já gravado: cópia descartada") >= 2; })) << TextoLog();
  EXPECT_EQ(Recebidas(*dbclient, "ProcessarSetores"), 0);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MCR_FUNCOES"), 1);
}

}  // namespace
