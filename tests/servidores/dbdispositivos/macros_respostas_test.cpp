// The macro workers' shared vehicle list, on an embedded seeded database.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <nlohmann/json.hpp>

#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/json/leitor.h"
#include "plataforma/config/ini.h"
#include "servidores/dbdispositivos/uProcessarMacros.h"
#include "servidores/dbdispositivos/uProcessarMacrosInformarDados.h"
#include "servidores/dbdispositivos/uScriptsMacro.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/mensageria.h"

using namespace dbd;
using namespace teste_dbd;
using nlohmann::json;

namespace {

// A macro worker whose vehicle list is whatever the test puts in `proxima`; a load can be held
// at a gate or made to fail.
class MacrosDeTeste : public TProcessarMacros {
public:
  explicit MacrosDeTeste(TContextoProcessar c) : TProcessarMacros("MacrosDeTeste", std::move(c), 0) {}
  ~MacrosDeTeste() override { EncerrarThread(); }

  std::mutex m;
  std::condition_variable cv;
  bool segurar = false, segurando = false;
  std::vector<std::string> proxima;
  std::atomic<int> falhas{0};
  std::atomic<int> leituras{0};

protected:
  std::vector<PVeiculo> CarregarVeiculos() override {
    ++leituras;
    std::unique_lock l(m);
    segurando = true;
    cv.notify_all();
    cv.wait(l, [&] { return !segurar; });
    segurando = false;
    if (falhas > 0) {
      --falhas;
      throw std::runtime_error("leitura de veículos falhou");
    }
    std::vector<PVeiculo> r;
    int codigo = 0;
    for (const auto& ns : proxima) {
      auto v = std::make_shared<DBDispositivos_Intf::TVeiculoBaixaHistorico>();
      v->NumeroSerie = ns;
      v->CodigoVeiculo = ++codigo;
      r.push_back(v);
    }
    return r;
  }
};

class MacrosBase : public TrabalhadorComBanco {
protected:
  void SetUp() override { PrepararBanco("dbd_macros_base"); }
  void TearDown() override {
    w.reset();
    TrabalhadorComBanco::TearDown();
  }
  void Liberar() {
    std::lock_guard g(w->m);
    w->segurar = false;
    w->cv.notify_all();
  }
  std::unique_ptr<MacrosDeTeste> w;
};

// A record found before a reload stays whole after it (the reload builds new records); the
// lookup is exact, letter case included, and a serial listed twice finds the first.
TEST_F(MacrosBase, RegistroEncontradoSobreviveARecarga) {
  w = std::make_unique<MacrosDeTeste>(ctx);
  w->proxima = {"K0000001", "k0000001", "N0000002", "N0000002"};
  w->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return w->Recargas() == 1; }));
  auto a = w->BuscarVeiculo("K0000001");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->CodigoVeiculo, 1);
  EXPECT_EQ(w->BuscarVeiculo("k0000001")->CodigoVeiculo, 2);
  EXPECT_EQ(w->BuscarVeiculo("N0000002")->CodigoVeiculo, 3);
  EXPECT_FALSE(w->BuscarVeiculo("K000000"));
  {
    std::lock_guard g(w->m);
    w->proxima = {"N0000009", "K0000001"};
  }
  w->AtualizarVeiculos();
  ASSERT_TRUE(Aguardar([&] { return w->Recargas() == 2; }));
  EXPECT_EQ(a->NumeroSerie, "K0000001");  // still the old record, untouched
  EXPECT_EQ(a->CodigoVeiculo, 1);
  auto b = w->BuscarVeiculo("K0000001");
  ASSERT_TRUE(b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(b->CodigoVeiculo, 2);
  EXPECT_FALSE(w->BuscarVeiculo("N0000002"));
  EXPECT_EQ(w->QuantidadeVeiculos(), 2u);
}

// Requests made while a reload is pending give one more reload, not one each; a request made
// while the list is being read is not lost; a failed reload keeps the old list and is tried
// again at the next wake-up.
TEST_F(MacrosBase, PedidosDeRecargaSeJuntamEFalhaETentadaDeNovo) {
  w = std::make_unique<MacrosDeTeste>(ctx);
  w->proxima = {"N0000001"};
  w->segurar = true;
  w->Iniciar();
  {
    std::unique_lock l(w->m);
    ASSERT_TRUE(w->cv.wait_for(l, 20s, [&] { return w->segurando; }));
  }
  // The first load is being read: two requests now make one more load.
  w->AtualizarVeiculos();
  w->AtualizarVeiculos();
  Liberar();
  ASSERT_TRUE(Aguardar([&] { return w->Recargas() == 2; }));
  const auto ciclos = w->Ciclos();
  w->Acordar();
  ASSERT_TRUE(Aguardar([&] { return w->Ciclos() > ciclos; }));
  EXPECT_EQ(w->leituras.load(), 2);

  w->falhas = 1;
  {
    std::lock_guard g(w->m);
    w->proxima = {"N0000002"};
  }
  w->AtualizarVeiculos();
  ASSERT_TRUE(Aguardar([&] { return w->leituras.load() == 3; }));
  ASSERT_TRUE(Aguardar([&] { return w->Ciclos() > ciclos + 1; }));
  EXPECT_TRUE(w->BuscarVeiculo("N0000001"));  // the old list stays after a failed read
  w->Acordar();
  ASSERT_TRUE(Aguardar([&] { return w->Recargas() == 3; }));
  EXPECT_FALSE(w->BuscarVeiculo("N0000001"));
  EXPECT_TRUE(w->BuscarVeiculo("N0000002"));
}

// Reporting a sector status while the command-status outlet does not run sends nothing and
// does not fail.
TEST_F(MacrosBase, StatusDeSetorSemSaidaNaoFalha) {
  w = std::make_unique<MacrosDeTeste>(ctx);
  EXPECT_NO_THROW(w->InformarStatusSetor(1, 1, 5, -23, -46, 46000, 46000.1, "N0000001", "7", "001", "", ""));
}

// ------------------------------------------------------------------------------------------------
// The script notation on its own.

TEST(ScriptsMacro, ValoresViramParametrosESoUmComandoPassa) {
  auto valor = [](const std::string& nome) { return nome == "NOMECLIENTE" ? std::string("x'); --") : "2"; };
  TValoresFixosScript fixos;
  fixos.CodigoCliente = "C'1";
  fixos.CodigoMacro = 77;
  fixos.Sessao = "S1";
  fixos.CodigoVeiculo = 4;
  fixos.IdentificadorVeiculo = "CAM-04";
  EXPECT_EQ(SepararPecasScript("A; B ';' C ;; D"), (std::vector<std::string>{"A", "B ';' C", "D"}));

  auto c = MontarComandoScript(
      "COMANDO(ENTREGA FEITA, UPDATE T SET A = CAMPO_FIXO(SESSAO), B = CAMPO_FIXO(CODIGO_MACRO) WHERE C = "
      "MACRO(NOME CLIENTE) AND D = CAMPO_FIXO(CODIGO_CLIENTE) AND E = CAMPO_FIXO(CODIGO_VEICULO))",
      valor, fixos);
  EXPECT_EQ(c.Opcao, "ENTREGA FEITA");
  EXPECT_EQ(c.Sql.find('\''), std::string::npos) << c.Sql;  // no value became text of the statement
  ASSERT_EQ(c.Parametros.size(), 5u);
  EXPECT_EQ(c.Parametros[0].Texto, "x'); --");
  EXPECT_EQ(c.Parametros[1].Texto, "C'1");
  EXPECT_EQ(c.Parametros[2].Numero, 77);
  EXPECT_EQ(c.Parametros[3].Texto, "S1");
  EXPECT_EQ(c.Parametros[4].Numero, 4);

  auto s =
      MontarSetorScript("SELECT INICIA_SETOR(S.CODIGO, T.CODIGO) FROM S, T WHERE S.X = MACRO(A + B)", valor, fixos);
  EXPECT_EQ(s.ColunaSetor, "CODIGO");
  EXPECT_EQ(s.ColunaTipo, "CODIGO1");
  EXPECT_EQ(s.Sql.rfind("SELECT S.CODIGO, T.CODIGO FROM S, T WHERE S.X =", 0), 0u) << s.Sql;
  EXPECT_EQ(s.Parametros.at(0).Texto, "22");

  struct Recusa {
    const char* peca;
    bool setor;
  };
  for (Recusa r :
       {Recusa{"COMANDO(X, SELECT A FROM T)", false}, Recusa{"COMANDO(X, DELETE FROM T -- y)", false},
        Recusa{"COMANDO(X, EXECUTE PROCEDURE P)", false}, Recusa{"COMANDO(X, DELETE FROM T) DELETE", false},
        Recusa{"COMANDO(X, UPDATE T SET A = ')", false}, Recusa{"DELETE FROM T WHERE INICIA_SETOR(A.B, C.D)", true},
        Recusa{"SELECT INICIA_SETOR(A.B, C.D) FROM T /* x */", true}})
    EXPECT_THROW(
        r.setor ? (void)MontarSetorScript(r.peca, valor, fixos) : (void)MontarComandoScript(r.peca, valor, fixos),
        EConvertError)
        << r.peca;
}

// ------------------------------------------------------------------------------------------------
// The macro answers worker inside the store, through a private broker and a database served by
// the Firebird server.

constexpr const char* kInjecao = "x'); DELETE FROM VEICULOS; --";

class MacrosRespostas : public GravadorComBroker<MacrosRespostas> {
protected:
  void SetUp() override {
    PrepararBanco("dbd_macros_resp");
    Mobile_Intf::Registrar();
    // Units N0000004 .. N0000006 send macros: their vehicles are in a configuration group and
    // the tracker type has the odometer-factor parameter. N0000004 has its odometer calibrated
    // on the unit; N0000005 has no factor.
    Executar(*banco, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'CG', 1, 'F')");
    Executar(*banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1 WHERE CODIGO IN (4, 5, 6)");
    Executar(*banco, "UPDATE VEICULOS SET IDENTIFICADOR = 'CAM-04' WHERE CODIGO = 4");
    Executar(*banco, "UPDATE DISPOSITIVOS SET HODOMETROCALIBRADO = 1 WHERE CODIGO = 4");
    Executar(*banco,
             "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO) VALUES "
             "(9001, 1, 'FATOR K', '$51')");
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR, DATAHORA_ULTIMO_PACOTE_TR, "
             "SEQUENCIAL_MACRO) VALUES (4, 3, TIMESTAMP '2026-12-16 10:00:00', 89)");
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR, DATAHORA_ULTIMO_PACOTE_TR) "
             "VALUES (5, 255, TIMESTAMP '2026-12-16 10:00:00')");
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR, DATAHORA_ULTIMO_PACOTE_TR) "
             "VALUES (6, 999, TIMESTAMP '2026-12-16 10:00:00')");
    // Tree version 7, checksum 4321. Function 01 (status 20, notified) has the fields 0101
    // "NOME CLIENTE" (text) and 0102 "QUANTIDADE" (integer), and the valid value 010201
    // "ENTREGA FEITA"; function 02 has a script that breaks the rules; function 03 asks for
    // dynamic tables.
    Executar(
        *banco,
        "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, NOTIFICAR_STATUS) VALUES (20, 1, "
        "'ENTREGA', 'T')");
    Executar(*banco, "INSERT INTO TAB_VERT_CAMPOS_TIPOS (CODIGO, DESCRICAO) VALUES (9001, 'STRING')");
    Executar(*banco, "INSERT INTO TAB_VERT_CAMPOS_TIPOS (CODIGO, DESCRICAO) VALUES (9002, 'INTEGER')");
    Executar(*banco, "INSERT INTO TAB_VERT_CAMPOS (CODIGO, DESCRICAO, CODIGO_CAMPO_TIPO) VALUES (9001, 'T', 9001)");
    Executar(*banco, "INSERT INTO TAB_VERT_CAMPOS (CODIGO, DESCRICAO, CODIGO_CAMPO_TIPO) VALUES (9002, 'I', 9002)");
    Executar(*banco, "INSERT INTO MACROS (CODIGO, VERSAO, CRC, ALTERADO, APAGADO) VALUES (9001, 7, 4321, 'F', 'F')");
    auto arvore = [&](int codigo, const char* posicao, const char* tipo, const char* descricao, const char* extra) {
      Executar(*banco, fmt::format("INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, "
                                   "APAGADO, STATUS, CAMPO_TABELA, VALOR) VALUES ({}, 9001, '{}', '{}', '{}', 'F', {})",
                                   codigo, posicao, tipo, descricao, extra));
    };
    arvore(9101, "01", "F", "ENTREGA", "20, NULL, NULL");
    arvore(9102, "0101", "C", "NOME CLIENTE", "NULL, 9001, NULL");
    arvore(9103, "0102", "C", "QUANTIDADE", "NULL, 9002, NULL");
    arvore(9104, "010201", "V", "ENTREGA FEITA", "NULL, NULL, '5'");
    arvore(9111, "02", "F", "REGRAS", "NULL, NULL, NULL");
    arvore(9121, "03", "F", "TABELAS", "NULL, NULL, NULL");
    Script(9201, 9101,
           "SELECT INICIA_SETOR(P.RAZAOSOCIAL, P.CODIGO) FROM PARCEIROS P WHERE P.DESCRICAO = MACRO(NOME CLIENTE); "
           "COMANDO(ENTREGA FEITA, UPDATE PARCEIROS SET RAZAOSOCIAL = CAMPO_FIXO(SESSAO) WHERE DESCRICAO = "
           "MACRO(NOME CLIENTE))");
    Script(9202, 9111,
           "SELECT INICIA_SETOR(P.RAZAOSOCIAL, P.CODIGO) FROM PARCEIROS P -- x; COMANDO(ENTREGA FEITA, SELECT 1 FROM "
           "RDB$DATABASE)");
    Script(9203, 9121, "SELECT TABELAS_DINAMICAS( FROM RDB$DATABASE");
    for (const auto& [codigo, nome] : std::vector<std::pair<int, std::string>>{
             {701, "O'Brien"}, {702, kInjecao}, {703, "O''Brien"}, {704, "OUTRO"}}) {
      plataforma::bd::TTransacao t(*banco);
      plataforma::bd::TComando q(t,
                                 "INSERT INTO PARCEIROS (CODIGO, DESCRICAO, RAZAOSOCIAL, CODIGOEMPRESA, APAGADO) "
                                 "VALUES (:C, :D, :R, 1, 'F')");
      q.SetInteger("C", codigo);
      q.SetString("D", nome);
      q.SetString("R", "SETOR-" + std::to_string(codigo));
      q.Executar();
      t.Commit();
    }
    // The store runs on its own role; what a function script's statements write is the
    // installation's to grant, as for any table its scripts name.
    Executar(*banco, "GRANT UPDATE ON PARCEIROS TO ROLE NMTSSJ");
    // The keypad type's own macro download command ("MC2" takes the command '359' of the type
    // the answer names).
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
             "RESPOSTACOMANDO, TIMEOUT_RECONEXAO, AGUARDAR_RECONEXAO, EXCLUSIVO, POSICAO, INATIVO, APAGADO) VALUES "
             "(9359, 2, '359', 'BAIXAR MACROS TECLADO', 'OBM', '00:05', 'F', 'F', 1, 'F', 'F')");
    Habilitar("Teclado");
    plataforma::config::ArquivoIni dat(pasta / "GravadorDispositivos.dat");
    dat.GravarTexto("Configuracoes", "TimeOutTransacao", "3");
    dat.Salvar();
    IniciarGravador();
    ASSERT_TRUE(Aguardar([&] {
      auto w = Registro().MacrosInformarDados();
      return w && w->Conectado() && w->QuantidadeVeiculos() == 3 && Registro().EnvioComandos();
    }));
    Registro().EnvioComandos()->DefinirSaida([this](const TipoGeoReferenciamento_Intf::TComandoDispositivo& c) {
      std::lock_guard g(m);
      comandos.push_back(c.RespostaComando + ":" + c.NumeroSerie);
    });
    processos = Par("ServidorProcessos");
    dbclient = Par("DBClient");
    remetente_ = Par("TecladoQuorel");
  }
  void Script(int codigo, int arvore, const std::string& sql) {
    plataforma::bd::TTransacao t(*banco);
    plataforma::bd::TComando q(t,
                               "INSERT INTO MACROS_CONSULTA (CODIGO, CODIGO_MACRO_ARVORE, SCRIPT_SQL) VALUES (:C, :A, "
                               ":S)");
    q.SetInteger("C", codigo);
    q.SetInteger("A", arvore);
    q.SetString("S", sql);
    q.Executar();
    t.Commit();
  }
  // An answer of function `funcao` of unit `serial`, packet `pacote`, `minutos` after the stored
  // time, typing `nome` and 12 and choosing "ENTREGA FEITA".
  static json Resposta(const std::string& serial, int pacote, int minutos, const std::string& funcao = "01",
                       const std::string& nome = "OUTRO", int seqTabela = 0) {
    const double t = plataforma::CodificarDataHora(2026, 12, 16, 10, 0, 0) + minutos / 1440.0;
    return {{"NumeroSerieAVL", serial},
            {"NumeroSerieMobile", ""},
            {"VersaoArvore", "7"},
            {"CRC", 4321},
            {"IDFuncao", funcao},
            {"IDPacote", pacote},
            {"DataHora", t - 3.0 / 24},
            {"DataHoraGMT", t},
            {"Latitude", -23500000},
            {"Longitude", -46600000},
            {"Hodometro", 123456},
            {"Sessao", " 42 "},
            {"SeqTabelaDinamica", seqTabela},
            {"ListaCampos", json::array({{{"IdCampo", "0101"}, {"ValorCampo", nome}},
                                         {{"IdCampo", "0102"}, {"ValorCampo", " 12 "}, {"IdValorValido", "010201"}}})}};
  }
  // An answer as the keypad server sends it (`tunel` "01": from a mobile terminal).
  void Enviar(const json& resposta, const std::string& tunel = "00") {
    Pedir(*remetente_, "TecladoQuorel", "InformarDadosMacro",
          json{{"Dispositivo", "10"},
               {"Tecnologia", "10"},
               {"TunelOrigem", tunel},
               {"TipoBaixa", false},
               {"ListaDados", resposta}}
              .dump());
  }
  void EnviarLista(const json& lista) {
    Pedir(*remetente_, "TecladoQuorel", "InformarListaDadosMacro",
          json{{"Dispositivo", "10"},
               {"Tecnologia", "10"},
               {"TunelOrigem", "00"},
               {"TipoBaixa", false},
               {"ListaDados", lista}}
              .dump());
  }
  int64_t Repositorio(int veiculo) {
    return Contar(*banco, fmt::format("SELECT COUNT(*) FROM TABELAS_REPOSITORIO WHERE CODIGOVEICULO = {}", veiculo));
  }
  int64_t Pacote(int dispositivo) {
    return Contar(*banco, fmt::format("SELECT ULTIMO_PACOTE_TR FROM DISPOSITIVOS_INFO_MACROS WHERE "
                                      "CODIGODISPOSITIVO = {}",
                                      dispositivo));
  }
  size_t Comandos(const std::string& prefixo) {
    std::lock_guard g(m);
    return static_cast<size_t>(std::count_if(comandos.begin(), comandos.end(),
                                             [&](const std::string& c) { return c.rfind(prefixo, 0) == 0; }));
  }
  int LogMacros(const std::string& texto) { return LinhasDoLog("TProcessarMacrosInformarDados_", texto); }
  // The store's logs, for a failure's message.
  std::string TextoLog() { return teste_msg::LerLogs(pasta / "Logs" / "DBDispositivos"); }

  std::mutex m;
  std::vector<std::string> comandos;
  std::unique_ptr<plataforma::stomp::ClienteStomp> processos, dbclient, remetente_;

  // Function 03's field "CLIENTE DIN" asks for a dynamic table, which goes to the keypad as the
  // "TDI" command 298.
  void TabelaDinamicaNaFuncao03() {
    Executar(*banco,
             "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) VALUES (9105, 9001, "
             "'0301', 'C', 'CLIENTE DIN', 'F')");
    Executar(
        *banco,
        "INSERT INTO MACROS_TABELA_DINAMICA (CODIGO, CODIGO_MACRO_ARVORE, SCRIPT_SQL_TECLADO, MODELO, TIPO, NIVEL, "
        "VISUALIZACAO_CIRCULAR, EXECUCAO_IMEDIATA, EXIGE_SEQUENCIA) VALUES (9301, 9105, 'SELECT "
        "TABELA_DINAMICA(1, 2, 3, 4, 5, 0)[(NOME, 10, )] FROM (SELECT 1 AS CODIGO, 7 AS CODIGO_GRUPO, 5 AS "
        "CODIGO_CAMPO, ''CLIENTE X'' AS VALOR FROM RDB$DATABASE) I JOIN (SELECT 5 AS CAMPO, ''NOME'' AS DESCRICAO "
        "FROM RDB$DATABASE) TCC ON TCC.CAMPO = I.CODIGO_CAMPO', 1, 1, 1, 'F', 'F', 'F')");
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
             "RESPOSTACOMANDO, TIMEOUT_RECONEXAO, AGUARDAR_RECONEXAO, EXCLUSIVO, POSICAO, INATIVO, APAGADO) VALUES "
             "(9298, 2, '298', 'TABELAS DINAMICAS TECLADO', 'EMC', '00:05', 'F', 'F', 2, 'F', 'F')");
  }
};

// Answers in sequence are stored with their fields and advance the device's macro row; 255 is
// followed by 1; a device at 999 stores nothing; the collection events reach the processing
// server; with no odometer factor the odometer is 0 and a failure row is written. Repository keys
// past 2^31 are kept whole, and a keypad answer's events name no terminal screen (CODIGOTR 0).
TEST_F(MacrosRespostas, SequenciaGravaEAvancaPacote) {
  Executar(*banco, "ALTER SEQUENCE GEN_TABELAS_REPOSITORIO RESTART WITH 3000000000");
  Enviar(Resposta("N0000004", 4, 1));
  Enviar(Resposta("N0000005", 1, 1));
  Enviar(Resposta("N0000006", 1000, 1));
  Enviar(Resposta("N0000006", 1, 1));
  ASSERT_TRUE(Aguardar([&] { return Repositorio(4) == 1 && Repositorio(5) == 1; }))
      << teste_msg::LerLogs(pasta / "Logs" / "DBDispositivos");
  EXPECT_EQ(Pacote(4), 4);
  EXPECT_EQ(Pacote(5), 1);
  EXPECT_EQ(
      Contar(*banco,
             "SELECT COUNT(*) FROM TABELAS_REPOSITORIO R JOIN TABELAS_REPOSITORIO_CAMPOS C ON "
             "C.CODIGO_TABELAS_REPOSITORIO = R.CODIGO WHERE R.CODIGOVEICULO = 4 AND R.CODIGO_MACROS_ARVORE = 9101 "
             "AND R.SESSAO = '42' AND R.ID_PACOTE = 4 AND R.HODOMETRO = 123 AND R.HODOMETRO_SOBRA = 456 AND "
             "((C.CODIGO_MACROS_ARVORE = 9102 AND C.VALOR_STRING = 'OUTRO') OR (C.CODIGO_MACROS_ARVORE = 9103 "
             "AND C.VALOR_INTEIRO = 12 AND C.CODIGO_MACROS_VALORVALIDO IS NULL))"),
      2);
  // A new session advances the vehicle's sequence: 89 -> 90.
  EXPECT_EQ(Contar(*banco, "SELECT SEQUENCIAL FROM TABELAS_REPOSITORIO WHERE CODIGOVEICULO = 4"), 90);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM TABELAS_REPOSITORIO WHERE CODIGOVEICULO = 5 AND HODOMETRO = 0 AND "
                   "HODOMETRO_BK = 123456"),
            1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM HODOMETROFALHAS WHERE CODIGOVEICULO = 5 AND MACRO = 'T'"), 1);
  EXPECT_EQ(Pacote(6), 999);
  EXPECT_EQ(Repositorio(6), 0);
  EXPECT_GE(Recebidas(*processos, "NotificarEventosColetor"), 1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGOVEICULO IN (4, 5)"), 4);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM TABELAS_REPOSITORIO WHERE CODIGOVEICULO IN (4, 5) AND CODIGO >= "
                   "3000000000"),
            2);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGOVEICULO IN (4, 5) AND "
                   "CODIGOTR = 0"),
            4);
}

// Answers the broker brings again after a restart (a packet already stored, behind the last one
// and no newer) are copies: they ask no download and the next answer in sequence is still stored.
// An answer behind the stored one but newer than it is no copy, so it still asks.
TEST_F(MacrosRespostas, CopiaDeRespostaJaGravadaNaoPedeBaixa) {
  Enviar(Resposta("N0000004", 4, 1));
  Enviar(Resposta("N0000004", 5, 2));
  Enviar(Resposta("N0000004", 4, 1));
  Enviar(Resposta("N0000004", 5, 2));
  Enviar(Resposta("N0000004", 6, 3));
  ASSERT_TRUE(Aguardar([&] { return Pacote(4) == 6 && Repositorio(4) == 3; })) << TextoLog();
  EXPECT_EQ(Comandos("OBM:"), 0u) << TextoLog();
  Enviar(Resposta("N0000004", 5, 9));
  ASSERT_TRUE(Aguardar([&] { return Comandos("OBM:N0000004") == 1; })) << TextoLog();
  EXPECT_EQ(Repositorio(4), 3);
}

// A gap in the packet numbers asks the unit for its macros again ("MC2"), once per device in the
// least time between two requests, and stores nothing; when that time has passed, once more.
TEST_F(MacrosRespostas, LacunaPedeUmMC2PorIntervalo) {
  Enviar(Resposta("N0000004", 7, 1));
  ASSERT_TRUE(Aguardar([&] { return Comandos("OBM:N0000004") == 1; })) << TextoLog();
  Enviar(Resposta("N0000004", 8, 2));
  Enviar(Resposta("N0000004", 9, 3));
  ASSERT_TRUE(Aguardar([&] { return LogMacros("Comando Baixa Macro KBD NÃO GERADO - NumeroSerie [N0000004]") == 2; }));
  EXPECT_EQ(Comandos("OBM:"), 1u);
  EXPECT_EQ(Repositorio(4), 0);
  EXPECT_EQ(Pacote(4), 3);
  Registro().MacrosInformarDados()->DefinirIntervaloComandoBaixa(std::chrono::milliseconds(0));
  Enviar(Resposta("N0000004", 10, 4));
  ASSERT_TRUE(Aguardar([&] { return Comandos("OBM:N0000004") == 2; }));
}

// After a restart the store gets again the last answer it had stored: the time in the message and
// the one read back from the database (kept to a tenth of a millisecond) are the same second, so
// the repeat is recognised, nothing is stored and no download is asked; the next answer is stored.
TEST_F(MacrosRespostas, RespostaRepetidaAposReinicioNaoEhLacuna) {
  struct Caso {
    const char* serial;
    int dispositivo;
    const char* banco;  // DATAHORA_ULTIMO_PACOTE_TR as the column holds it
    double ruido;       // seconds added to the message's 10:01:00
  } casos[] = {
      {"N0000004", 4, "2026-12-16 10:00:59.9999", 0},
      {"N0000005", 5, "2026-12-16 10:01:00.0000", -0.0000004},
      {"N0000006", 6, "2026-12-16 10:01:00.0001", 0},
  };
  for (const auto& c : casos)
    Executar(*banco, fmt::format("UPDATE OR INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR, "
                                 "DATAHORA_ULTIMO_PACOTE_TR) VALUES ({}, 5, '{}') MATCHING (CODIGODISPOSITIVO)",
                                 c.dispositivo, c.banco));
  auto w = Registro().MacrosInformarDados();
  const auto recargas = w->Recargas();
  w->AtualizarVeiculos();
  ASSERT_TRUE(Aguardar([&] { return w->Recargas() > recargas; }));
  for (const auto& c : casos) {
    auto r = Resposta(c.serial, 5, 1);
    r["DataHoraGMT"] = std::stod(fmt::format("{:.15g}", r["DataHoraGMT"].get<double>() + c.ruido / 86400.0));
    Enviar(r);
    ASSERT_TRUE(Aguardar([&] {
      return LogMacros(
                 fmt::format("Comando Baixa Macro já inserido [Dispositivo = {} - {}]", c.serial, c.dispositivo)) == 1;
    })) << c.banco
        << TextoLog();
    Enviar(Resposta(c.serial, 6, 2));
    ASSERT_TRUE(Aguardar([&] { return Pacote(c.dispositivo) == 6; })) << c.banco << TextoLog();
    EXPECT_EQ(Repositorio(c.dispositivo), 1) << c.banco;
  }
  EXPECT_EQ(Comandos("OBM:"), 0u);
}

// The function script: the sector query finds the typed client's row (the value is bound, so
// quotes and statements in it are only text) and the sector goes to SETORES_BUFFER and to the
// application server; the option statement changes that row only. A script that breaks the
// rules is refused and logged, and its answer is still stored.
TEST_F(MacrosRespostas, ScriptAbreSetorERodaComandoComValoresVinculados) {
  const int64_t veiculos = Contar(*banco, "SELECT COUNT(*) FROM VEICULOS");
  // Each message gets its own handler thread, so the second answer waits for the first to be
  // stored: sent together they may arrive out of order and read as a gap.
  Enviar(Resposta("N0000004", 4, 1, "01", "O'Brien"));
  ASSERT_TRUE(Aguardar([&] { return Repositorio(4) == 1; })) << TextoLog();
  Enviar(Resposta("N0000004", 5, 2, "01", kInjecao));
  ASSERT_TRUE(Aguardar([&] { return Repositorio(4) == 2; })) << TextoLog();
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM SETORES_BUFFER WHERE CODIGO_VEICULO = 4 AND CODIGO_STATUS = 20 AND CONTROLE = "
                   "42 AND SETOR IN ('SETOR-701', 'SETOR-702') AND TIPO IN ('701', '702') AND NUMERO_SERIE = "
                   "'N0000004'"),
            2);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM PARCEIROS WHERE CODIGO IN (701, 702) AND RAZAOSOCIAL = '42'"), 2);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM PARCEIROS WHERE CODIGO IN (703, 704) AND RAZAOSOCIAL LIKE 'SETOR-%'"),
            2);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM VEICULOS"), veiculos);
  EXPECT_GE(Recebidas(*dbclient, "ProcessarSetores"), 1) << TextoLog();

  Enviar(Resposta("N0000004", 6, 3, "02"));
  ASSERT_TRUE(Aguardar([&] { return Repositorio(4) == 3; })) << TextoLog();
  EXPECT_EQ(LogMacros("Script da função [02] recusado ou falhou (INICIA_SETOR)"), 1);
  EXPECT_EQ(LogMacros("Script da função [02] recusado ou falhou (COMANDO)"), 1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM SETORES_BUFFER"), 2);
}

// A stored answer's sector notices wait in MACROS_SETORES_PENDENTES until the broker has them,
// and go once confirmed. When the store stopped between the answer's commit and that
// confirmation (its row still there), the answer the broker brings again is recognised as stored
// and its notices are sent then, to the application server and the processing server; a further
// copy, with nothing left waiting, sends nothing. No answer is stored twice, no download asked.
TEST_F(MacrosRespostas, AvisosDeSetorNaoConfirmadosSaemNaRespostaReentregue) {
  const std::string pendentes = "SELECT COUNT(*) FROM MACROS_SETORES_PENDENTES";
  Enviar(Resposta("N0000004", 4, 1));
  ASSERT_TRUE(Aguardar([&] { return Repositorio(4) == 1; })) << TextoLog();
  EXPECT_GE(Recebidas(*dbclient, "ProcessarSetores"), 1) << TextoLog();
  EXPECT_GE(Recebidas(*processos, "NotificarMacros"), 1) << TextoLog();
  // The answer's notice was kept (one row drawn) and dropped once the broker confirmed it.
  EXPECT_EQ(Contar(*banco, "SELECT GEN_ID(GEN_MACROS_SETORES_PENDENTES, 0) FROM RDB$DATABASE"), 1);
  ASSERT_TRUE(Aguardar([&] { return Contar(*banco, pendentes) == 0; })) << TextoLog();

  // What a store stopped before the confirmation leaves behind: the stored answer and its notice.
  Executar(*banco,
           "INSERT INTO MACROS_SETORES_PENDENTES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, ID_PACOTE, DATAHORA_GMT, "
           "CODIGO_REPOSITORIO, CODIGO_STATUS, CONTROLE, SETOR, TIPO) SELECT 100, CODIGOVEICULO, CODIGODISPOSITIVO, "
           "ID_PACOTE, DATAHORA_GMT, CODIGO, 20, ' 42 ', 'SETOR-704', '704' FROM TABELAS_REPOSITORIO WHERE "
           "CODIGOVEICULO = 4");
  Enviar(Resposta("N0000004", 4, 1));
  EXPECT_GE(Recebidas(*dbclient, "ProcessarSetores"), 1) << TextoLog();
  EXPECT_GE(Recebidas(*processos, "NotificarMacros"), 1) << TextoLog();
  ASSERT_TRUE(Aguardar([&] { return Contar(*banco, pendentes) == 0; })) << TextoLog();
  EXPECT_EQ(LogMacros("Pacote[4] já gravado: reenviando 1 aviso(s) de setor não confirmados"), 1);

  Enviar(Resposta("N0000004", 4, 1));
  ASSERT_TRUE(Aguardar([&] {
    return LogMacros("Comando Baixa Macro já inserido [Dispositivo = N0000004 - 4]") >= 1 ||
           LogMacros("cópia descartada") >= 1;
  })) << TextoLog();
  EXPECT_EQ(Recebidas(*dbclient, "ProcessarSetores"), 0);
  EXPECT_EQ(Repositorio(4), 1);
  EXPECT_EQ(Comandos("OBM:"), 0u);
}

// The dynamic tables an answer builds go to the unit as a command after the answer's commit: the
// answer's message is held until that command is handed on (its token rides with it), not
// acknowledged at the commit with the command still to be made.
TEST_F(MacrosRespostas, TabelaDinamicaSeguraARespostaAteOComando) {
  TabelaDinamicaNaFuncao03();
  // The command's way on is held shut until the test opens it.
  std::mutex mx;
  std::condition_variable cv;
  bool aberto = false, chegou = false;
  Registro().EnvioComandos()->DefinirSaida([&](const TipoGeoReferenciamento_Intf::TComandoDispositivo& c) {
    if (c.RespostaComando != "DIN") return;
    std::unique_lock l(mx);
    chegou = true;
    cv.notify_all();
    cv.wait(l, [&] { return aberto; });
  });
  const auto corpo = plataforma::json::Analisar(json{{"ListaDados", Resposta("N0000004", 4, 1, "03")}}.dump());
  auto dados = JsonToObjetoRO<Mobile_Intf::TMobile>(plataforma::json::Membro(corpo, "ListaDados"));
  ASSERT_TRUE(dados);
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> vivo = token;
  Registro().MacrosInformarDados()->AdicionarDadosMacro(*dados, "10", "10", false, "00", std::move(token));
  {
    std::unique_lock l(mx);
    ASSERT_TRUE(cv.wait_for(l, 30s, [&] { return chegou; })) << TextoLog();
  }
  EXPECT_EQ(Repositorio(4), 1);
  EXPECT_FALSE(vivo.expired()) << "acknowledged before its tables' command was made";
  {
    std::lock_guard l(mx);
    aberto = true;
  }
  cv.notify_all();
  EXPECT_TRUE(Aguardar([&] { return vivo.expired(); }));
  Registro().EnvioComandos()->DefinirSaida({});
}

// An answer whose function is not in the tree version stores nothing and leaves no transaction
// open; the next answer of the unit is stored.
TEST_F(MacrosRespostas, FuncaoForaDaArvoreNadaGrava) {
  Enviar(Resposta("N0000004", 4, 1, "77"));
  ASSERT_TRUE(Aguardar([&] { return dm && LinhasDoLog("", "Não existe macro/função") >= 1; }));
  auto w = Registro().MacrosInformarDados();
  ASSERT_TRUE(Aguardar([&] { return w->NaFila() == 0 && !w->TransacaoAbertaAposResposta(); }));
  EXPECT_EQ(Repositorio(4), 0);
  Enviar(Resposta("N0000004", 4, 2));
  ASSERT_TRUE(Aguardar([&] { return Repositorio(4) == 1; }));
}

// A request to send a unit's dynamic tables again stores nothing; the answers after it in the
// same batch are stored in the next cycle, not lost.
TEST_F(MacrosRespostas, RecomposicaoDeixaRestoParaOProximoCiclo) {
  EnviarLista(json::array(
      {Resposta("N0000004", 4, 1, "03", "OUTRO", 1), Resposta("N0000004", 4, 2), Resposta("N0000005", 1, 2)}));
  ASSERT_TRUE(Aguardar([&] { return Repositorio(4) == 1 && Repositorio(5) == 1; })) << TextoLog();
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_REPOSITORIO WHERE CODIGO_MACROS_ARVORE = 9121"), 0);
  EXPECT_EQ(LogMacros("Revertendo transação do apontamento - Recomposição Tabela Dinâmica"), 1);
}

// The keypad linked to a unit answers with another keypad serial: only keypad devices are
// renamed (the stray keypad that held the new serial gets 99999999, a tracker holding the same
// text keeps it), the unit's macro row keeps the new serial and the answer is stored; a serial
// outside the keypad pattern only logs.
TEST_F(MacrosRespostas, TrocaDeTecladoSoRenomeiaTeclados) {
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (9401, 'C1234567', "
           "2, 'F')");
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (9402, 'C7654321', "
           "2, 'F')");
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (9403, 'C7654321', "
           "1, 'F')");
  Executar(*banco,
           "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES "
           "(9401, 4, 9401, 'F', 4)");
  auto w = Registro().MacrosInformarDados();
  const auto recargas = w->Recargas();
  w->AtualizarVeiculos();
  ASSERT_TRUE(Aguardar([&] { return w->Recargas() > recargas; }));

  auto r = Resposta("N0000004", 4, 1);
  r["NumeroSerieMobile"] = "C7654321";
  Enviar(r);
  ASSERT_TRUE(Aguardar([&] { return Repositorio(4) == 1; })) << TextoLog();
  auto serie = [&](int codigo) {
    auto t = dbd::CriarConexao(*banco);
    plataforma::bd::TComando q(*t, fmt::format("SELECT NUMERO_SERIE FROM DISPOSITIVOS WHERE CODIGO = {}", codigo));
    q.Executar();
    return q.Proximo() ? q.Campo(0u).AsString() : std::string();
  };
  EXPECT_EQ(serie(9401), "C7654321");
  EXPECT_EQ(serie(9402), "99999999");
  EXPECT_EQ(serie(9403), "C7654321");
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = 4 AND NUMEROSERIE_KEYB = "
                   "'C7654321'"),
            1);
  EXPECT_EQ(LogMacros("Ocorreu troca de teclado: Veículo[4] Antigo NumeroSerieKEYB[C1234567] Novo "
                      "NumeroSerieKEYB[C7654321]"),
            1);

  r = Resposta("N0000004", 5, 2);
  r["NumeroSerieMobile"] = "X7654321";
  Enviar(r);
  ASSERT_TRUE(Aguardar([&] { return Repositorio(4) == 2; })) << TextoLog();
  EXPECT_EQ(LogMacros("Apontamento com o NS [X7654321] de teclado fora do padrão!"), 1);
  EXPECT_EQ(serie(9401), "C7654321");
}

// Housekeeping sent by the keypad server: a counter reset makes packet 1 the next in sequence; a
// pending-command check whose packet equals the stored one asks nothing, another one asks the
// unit for its macros ("MC2"); a configuration check writes the keypad's status time and, its
// checksum differing from the vehicle's, asks for the configuration.
TEST_F(MacrosRespostas, ContadorZeradoComandoPendenteEVerificacaoDeCG) {
  Pedir(*remetente_, "TecladoQuorel", "InformarBaixaZerada", json{{"NumeroSerie", "N0000004"}}.dump());
  ASSERT_TRUE(Aguardar([&] { return Pacote(4) == 0; }));
  Enviar(Resposta("N0000004", 1, 1));
  ASSERT_TRUE(Aguardar([&] { return Repositorio(4) == 1 && Pacote(4) == 1; })) << TextoLog();

  auto pendente = [&](int pacote) {
    Pedir(*remetente_, "TecladoQuorel", "InserirComandoMacros2",
          json{{"NumeroSerie", "N0000004"},
               {"NumeroSerieMobile", ""},
               {"IDPacote", pacote},
               {"TunelOrigem", "00"},
               {"Descricao", "Status"},
               {"IdentificadorTecnologia", "10"},
               {"IdentificadorDispositivo", "10"}}
              .dump());
  };
  pendente(1);
  pendente(7);
  ASSERT_TRUE(Aguardar([&] { return Comandos("OBM:N0000004") == 1; })) << TextoLog();
  EXPECT_EQ(LogMacros("IDPacote - Banco[1] <> Pacote[7]"), 1);
  EXPECT_EQ(LogMacros("IDPacote - Banco["), 1);

  const double t = plataforma::CodificarDataHora(2026, 12, 16, 11, 0, 0);
  Pedir(*remetente_, "TecladoQuorel", "MacrosVerificarCRCCG",
        json{{"NumeroSerie", "N0000004"},
             {"IdentificadorDispositivo", "10"},
             {"DataHoraGMT", t},
             {"CodigoCRC", 5},
             {"Tecnologia", "10"}}
            .dump());
  ASSERT_TRUE(Aguardar([&] {
    return Contar(*banco,
                  "SELECT COUNT(*) FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = 4 AND "
                  "DATAHORA_STATUSTECLADO = TIMESTAMP '2026-12-16 11:00:00' AND DATAHORA_STATUSMOBILE IS NULL") == 1;
  })) << TextoLog();
  ASSERT_TRUE(Aguardar([&] { return LogMacros("CRC Enviado (5) <> CRC Novo (-1) = true") == 1; }));
}

// A function whose script asks for dynamic tables: the answer is stored and the table built from
// the tree version's definition goes to the keypad as one "TDI" command; a request to send it
// again (SeqTabelaDinamica 1) sends it again and stores nothing.
TEST_F(MacrosRespostas, TabelaDinamicaMontadaEEnviadaComAResposta) {
  TabelaDinamicaNaFuncao03();
  Enviar(Resposta("N0000004", 4, 1, "03"));
  ASSERT_TRUE(Aguardar([&] { return Repositorio(4) == 1 && Comandos("DIN:N0000004") == 1; }))
      << Repositorio(4) << " " << teste_msg::LerLogs(pasta / "Logs" / "DBDispositivos");
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM TABELAS_DINAMICAS_REGISTROS WHERE VALOR_RETORNO = 'CLIENTE X' AND "
                   "TEXTO_EXIBICAO = 'CLIENTE X'"),
            1);
  Enviar(Resposta("N0000004", 5, 2, "03", "OUTRO", 1));
  ASSERT_TRUE(Aguardar([&] { return Comandos("DIN:N0000004") == 2; })) << TextoLog();
  EXPECT_EQ(Repositorio(4), 1);
}

// Answers of one batch are committed together, yet an answer that fails while being stored is
// undone alone: the answers before and after it in the batch are stored with their fields.
TEST_F(MacrosRespostas, RespostaQueFalhaNoLoteDesfeitaSozinha) {
  auto falha = Resposta("N0000005", 1, 1);
  falha["CodigoCliente"] = "99999999999";  // does not fit the column: the insert fails
  EnviarLista(json::array({Resposta("N0000004", 4, 1), falha, Resposta("N0000004", 5, 2)}));
  ASSERT_TRUE(Aguardar([&] { return Repositorio(4) == 2 && Pacote(4) == 5; })) << TextoLog();
  EXPECT_EQ(Repositorio(5), 0);
  EXPECT_EQ(Pacote(5), 255);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM TABELAS_REPOSITORIO_CAMPOS C JOIN TABELAS_REPOSITORIO R ON R.CODIGO = "
                   "C.CODIGO_TABELAS_REPOSITORIO WHERE R.CODIGOVEICULO = 4"),
            4);
  EXPECT_EQ(LinhasDoLog("TProcessarMacrosInformarDados_", "Processar[N0000005].Revertendo transação do apontamento"),
            1);
}

// An answer's collection events are stored with it or not at all: one whose events cannot go
// into the processing server's buffer is undone whole (the unit is asked again), and the answers
// beside it in the batch keep theirs, which the processing server is then told of.
TEST_F(MacrosRespostas, EventosDoColetorGravadosComAResposta) {
  Executar(*banco, "CREATE EXCEPTION E_FALHA_TESTE 'falha de teste'");
  Executar(*banco,
           "CREATE TRIGGER BI_FALHA_TESTE FOR TABELAS_BUFFER_PROCESSOS BEFORE INSERT AS BEGIN "
           "IF (NEW.CODIGOVEICULO = 5) THEN EXCEPTION E_FALHA_TESTE; END");
  Executar(*banco, "GRANT USAGE ON EXCEPTION E_FALHA_TESTE TO TRIGGER BI_FALHA_TESTE");
  EnviarLista(json::array({Resposta("N0000004", 4, 1), Resposta("N0000005", 1, 1), Resposta("N0000004", 5, 2)}));
  ASSERT_TRUE(Aguardar([&] { return Repositorio(4) == 2 && Pacote(4) == 5; })) << TextoLog();
  ASSERT_TRUE(Aguardar([&] {
    return LinhasDoLog("TProcessarMacrosInformarDados_", "Processar[N0000005].Revertendo transação do apontamento") ==
           1;
  })) << TextoLog();
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGOVEICULO = 4"), 4) << TextoLog();
  EXPECT_EQ(Repositorio(5), 0);
  EXPECT_EQ(Pacote(5), 255);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGOVEICULO = 5"), 0);
  EXPECT_GE(Recebidas(*processos, "NotificarEventosColetor"), 1);
}

// "EnviarListaCGTeclado": one check per vehicle with a linked keypad (and none for the others),
// against the keypad checksum the vehicle's configuration expects; no status time is written.
TEST_F(MacrosRespostas, ListaCGTecladoSoVeiculosComTeclado) {
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (9401, 'C1234567', "
           "2, 'F')");
  Executar(*banco,
           "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES "
           "(9401, 4, 9401, 'F', 4)");
  Executar(*banco,
           "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (1, 4, "
           "'10', 77)");
  auto w = Registro().MacrosInformarDados();
  const auto recargas = w->Recargas();
  w->AtualizarVeiculos();
  ASSERT_TRUE(Aguardar([&] { return w->Recargas() > recargas; }));
  Pedir(*remetente_, "TecladoQuorel", "EnviarListaCGTeclado", "{}");
  ASSERT_TRUE(Aguardar([&] { return LogMacros("CRC Enviado (-1) <> CRC Novo (77) = true") == 1; })) << TextoLog();
  EXPECT_EQ(LogMacros("Processando [N0000004] lista [1/1]"), 1);
  EXPECT_EQ(LogMacros("CRC Enviado (-1) <> CRC Novo"), 1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM DISPOSITIVOS_INFO_MACROS WHERE DATAHORA_STATUSTECLADO IS NOT NULL"),
            0);
}

// A mobile terminal's status message: with the terminal's packet number it writes the terminal's
// status time and tells the collection-status history; with another number it asks the unit for
// the terminal's macros and writes nothing.
TEST_F(MacrosRespostas, StatusMobileAtualizaHorarioOuPedeBaixa) {
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (9501, 'M0000001', "
           "3, 'F')");
  Executar(*banco, "INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR) VALUES (9501, 7)");
  auto w = Registro().MacrosInformarDados();
  const auto recargas = w->Recargas();
  w->AtualizarVeiculos();
  ASSERT_TRUE(Aguardar([&] { return w->Recargas() > recargas; }));
  auto historico = Par("HistoricoStatusColeta");
  auto status = [&](int pacote) {
    Pedir(*remetente_, "TecladoQuorel", "StatusMobile",
          json{{"NumeroSerieAVL", "N0000004"},
               {"NumeroSerieMobile", "M0000001"},
               {"DataHoraGMT", plataforma::CodificarDataHora(2026, 12, 16, 12, 0, 0)},
               {"StatusColeta", "EmColeta"},
               {"IDPacote", pacote}}
              .dump());
  };
  status(9);
  ASSERT_TRUE(Aguardar([&] {
    return LogMacros("Adicionando Comando Baixa Macro Mobile - AVL[N0000004] - Mobile [M0000001]") == 1;
  })) << TextoLog();
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM DISPOSITIVOS_INFO_MACROS WHERE DATAHORA_STATUSMOBILE IS NOT NULL"), 0);
  status(7);
  ASSERT_TRUE(Aguardar([&] {
    return Contar(*banco,
                  "SELECT COUNT(*) FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = 9501 AND "
                  "DATAHORA_STATUSMOBILE = TIMESTAMP '2026-12-16 12:00:00'") == 1;
  })) << TextoLog();
  EXPECT_GE(Recebidas(*historico, "NotificarStatusMacro"), 1);
  EXPECT_EQ(Repositorio(4), 0);
}

// An answer from a mobile terminal follows the terminal's own packet count: an unregistered
// terminal is not accepted (the unit is asked for its macros); a registered one in sequence is
// stored under the terminal, and both the unit's and the terminal's macro rows advance.
TEST_F(MacrosRespostas, RespostaDeTerminalMovelSegueOContadorDoTerminal) {
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (9501, 'M0000001', "
           "3, 'F')");
  Executar(*banco, "INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR) VALUES (9501, 7)");
  auto w = Registro().MacrosInformarDados();
  const auto recargas = w->Recargas();
  w->AtualizarVeiculos();
  ASSERT_TRUE(Aguardar([&] { return w->Recargas() > recargas; }));

  auto r = Resposta("N0000004", 4, 1);
  r["NumeroSerieMobile"] = "M9999999";
  Enviar(r, "01");
  ASSERT_TRUE(Aguardar([&] { return LogMacros("Adicionando Comando Baixa Macro KBD - NumeroSerie = N0000004") == 1; }))
      << TextoLog();
  EXPECT_EQ(Repositorio(4), 0);

  r = Resposta("N0000004", 8, 2);
  r["NumeroSerieMobile"] = "M0000001";
  Enviar(r, "01");
  ASSERT_TRUE(Aguardar([&] { return Repositorio(4) == 1; })) << TextoLog();
  EXPECT_EQ(Contar(*banco, "SELECT CODIGODISPOSITIVO_MOBILE FROM TABELAS_REPOSITORIO WHERE CODIGOVEICULO = 4"), 9501);
  EXPECT_EQ(Pacote(9501), 8);
  EXPECT_EQ(Pacote(4), 8);
}

}  // namespace

namespace {

// The main run's trucks driving their routes: with scripts/run.sh's keypad setup for them, the
// store lists the demonstration fleet's keypad vehicles and stores the status a driving truck's
// keypad reports, the time the processing server reads the truck's history up to.
class MacrosCaminhoesDaDemonstracao : public GravadorComBroker<MacrosCaminhoesDaDemonstracao> {
protected:
  void SetUp() override {
    PrepararBanco("dbd_macros_caminhoes", true);
    const auto fontes = teste::DiretorioFontes();
    const std::string cmd = "ISC_USER=SYSDBA ISC_PASSWORD=\"$(head -1 '" +
                            (fontes / "var" / "firebird" / "sysdba.password").string() +
                            "')\" isql-fb -q -bail '127.0.0.1:" + arquivo.string() + "' -i '" +
                            (fontes / "scripts" / "rotas_teclados.sql").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // The macro row the demonstration's day gives a run's tracker.
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR, DATAHORA_ULTIMO_PACOTE_TR) "
             "VALUES (3, 0, TIMESTAMP '2026-12-16 10:00:00')");
    Habilitar("Teclado");
    IniciarGravador();
    ASSERT_TRUE(Aguardar([&] {
      auto w = Registro().MacrosInformarDados();
      return w && w->Conectado() && w->QuantidadeVeiculos() == 1;
    })) << "the truck with its macro row is listed";
    remetente_ = Par("TecladoQuorel");
  }
  std::unique_ptr<plataforma::stomp::ClienteStomp> remetente_;
};

TEST_F(MacrosCaminhoesDaDemonstracao, StatusDoTecladoDoCaminhaoGuardado) {
  const double t = plataforma::CodificarDataHora(2026, 12, 16, 11, 0, 0);
  Pedir(*remetente_, "TecladoQuorel", "MacrosVerificarCRCCG",
        json{{"NumeroSerie", "N0000003"},
             {"IdentificadorDispositivo", "10"},
             {"DataHoraGMT", t},
             {"CodigoCRC", 4660},
             {"Tecnologia", "10"}}
            .dump());
  ASSERT_TRUE(Aguardar([&] {
    return Contar(*banco,
                  "SELECT COUNT(*) FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = 3 AND "
                  "DATAHORA_STATUSTECLADO = TIMESTAMP '2026-12-16 11:00:00'") == 1;
  }));
}

}  // namespace
