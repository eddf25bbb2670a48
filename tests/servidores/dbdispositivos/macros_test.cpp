// Macro queries through the store, over a private ActiveMQ and a database reached through the
// Firebird server: a keypad query ("ConsultaMacros") becomes an "MCS" device command carrying the
// answer record; a mobile query ("ConsultaMacrosMobile") is answered on the asker's topic under
// its GUID. What the driver typed reaches the query script only as a bound value.
#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uProcessarMacrosConsulta.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/mensageria.h"

using namespace dbd;
using namespace teste_dbd;
using nlohmann::json;

namespace {

const std::string kInjecao = "x'); DELETE FROM VEICULOS; --";

class MacrosConsulta : public GravadorComBroker<MacrosConsulta> {
protected:
  void SetUp() override {
    PrepararBanco("dbd_macros");
    Mobile_Intf::Registrar();
    // Unit N0000004 (device 4, vehicle 4) sends macros; tree version 7, checksum 4321: function
    // 01 with the typed field 0101 ("NOME CLIENTE") and the query fields 0102 .. 0104.
    Executar(*banco, "INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR) VALUES (4, 3)");
    Executar(*banco, "UPDATE VEICULOS SET IDENTIFICADOR = 'CAM-04' WHERE CODIGO = 4");
    Executar(*banco, "INSERT INTO MACROS (CODIGO, VERSAO, CRC, ALTERADO, APAGADO) VALUES (9001, 7, 4321, 'F', 'F')");
    auto arvore = [&](int codigo, const char* posicao, const char* tipo, const char* descricao) {
      Executar(*banco, fmt::format("INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, "
                                   "APAGADO) VALUES ({}, 9001, '{}', '{}', '{}', 'F')",
                                   codigo, posicao, tipo, descricao));
    };
    arvore(9101, "01", "F", "CONSULTA");
    arvore(9102, "0101", "C", "NOME CLIENTE");
    arvore(9103, "0102", "C", "CODIGO");
    arvore(9104, "0103", "C", "DOIS COMANDOS");
    arvore(9105, "0104", "C", "LONGO");
    auto script = [&](int codigo, int campo, const std::string& sql) {
      plataforma::bd::TTransacao t(*banco);
      plataforma::bd::TComando q(t,
                                 "INSERT INTO MACROS_CONSULTA (CODIGO, CODIGO_MACRO_ARVORE, SCRIPT_SQL) VALUES "
                                 "(:C, :A, :S)");
      q.SetInteger("C", codigo);
      q.SetInteger("A", campo);
      q.SetString("S", sql);
      q.Executar();
      t.Commit();
    };
    script(9201, 9103,
           "SELECT RETORNO(P.DESCRICAO, 'Cli: ', 'NAO ACHOU', 3, P.CODIGO, P.CODIGOEMPRESA) FROM PARCEIROS P "
           "WHERE P.DESCRICAO = MACRO(NOME CLIENTE) AND P.RAZAOSOCIAL = CAMPO_FIXO(IDENTIFICADOR_VEICULO)");
    script(9202, 9104, "SELECT RETORNO(P.DESCRICAO, '', 'X', 0) FROM PARCEIROS P; DELETE FROM PARCEIROS");
    script(9203, 9105,
           "SELECT RETORNO(P.DESCRICAO, '" + std::string(300, 'L') +
               "', '', 0) FROM PARCEIROS P WHERE P.DESCRICAO = MACRO(NOMECLIENTE)");
    for (const auto& [codigo, nome] : std::vector<std::pair<int, std::string>>{
             {701, "O'Brien"}, {702, kInjecao}, {703, "O''Brien"}, {704, "OUTRO"}}) {
      plataforma::bd::TTransacao t(*banco);
      plataforma::bd::TComando q(t,
                                 "INSERT INTO PARCEIROS (CODIGO, DESCRICAO, RAZAOSOCIAL, CODIGOEMPRESA, APAGADO) "
                                 "VALUES (:C, :D, 'CAM-04', 1, 'F')");
      q.SetInteger("C", codigo);
      q.SetString("D", nome);
      q.Executar();
      t.Commit();
    }

    Habilitar("Teclado");
    IniciarGravador();
    ASSERT_TRUE(Aguardar([&] {
      auto w = Registro().MacrosConsulta();
      return w && w->Conectado() && Registro().EnvioComandos();
    }));
    Registro().EnvioComandos()->DefinirSaida([this](const TipoGeoReferenciamento_Intf::TComandoDispositivo& c) {
      std::lock_guard g(m);
      comandos.push_back(c.InformacaoAdicional);
    });
    respostas = Par("ServidorMobile");
  }
  // A query of function 01 that typed `nome` in field 0101 and asks field `campo`.
  static json Pacote(const std::string& nome, const std::string& campo, int pacote = 9) {
    return {{"NumeroSerieAVL", "N0000004"},
            {"VersaoArvore", "7"},
            {"CRC", 4321},
            {"IDFuncao", "01"},
            {"IDPacote", pacote},
            {"ListaCampos", json::array({{{"IdCampo", "0101"}, {"ValorCampo", nome}}, {{"IdCampo", campo}}})}};
  }
  void Enviar(const std::string& funcao, const json& corpo) {
    respostas->Enviar("/topic/norvale.DBDispositivos",
                      {{"Sender", "ServidorMobile01"}, {"Funcao", funcao}, {"TopicoResposta", "ServidorMobile"}},
                      corpo.dump());
  }
  // The answer of a mobile query (its ListaMacrosMobile) with this GUID.
  std::optional<json> RespostaMobile(const std::string& guid) {
    const auto fim = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < fim)
      if (auto q = respostas->Receber(200ms); q && q->Cabecalho("Funcao") == "ConsultaMacrosMobile") {
        auto corpo = json::parse(q->Corpo);
        if (corpo.value("GUID", "") == guid) {
          EXPECT_EQ(q->Cabecalho("Receiver"), "ServidorMobile01");
          return corpo.at("ListaMacrosMobile");
        }
      }
    return std::nullopt;
  }
  std::optional<std::string> ComandoMCS(size_t n) {
    if (!Aguardar([&] {
          std::lock_guard g(m);
          return comandos.size() >= n;
        }))
      return std::nullopt;
    std::lock_guard g(m);
    return comandos[n - 1];
  }
  std::string LogWorker() { return teste_msg::LerLogs(pasta / "Logs" / "DBDispositivos"); }

  std::unique_ptr<plataforma::stomp::ClienteStomp> respostas;
  std::mutex m;
  std::vector<std::string> comandos;
};

// A contract Boolean as the body carries it (a JSON Boolean or its text).
bool Booleano(const json& v) { return v.is_boolean() ? v.get<bool>() : (v == "true" || v == "True"); }

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

// Typed values with quotes, and one that is a statement, find exactly their own row (the value
// is bound, never pasted into the script) and change nothing; the vehicle identifier is bound
// the same way.
TEST_F(MacrosConsulta, MobileValorDigitadoVaiComoParametro) {
  const int64_t veiculos = Contar(*banco, "SELECT COUNT(*) FROM VEICULOS");
  struct Caso {
    std::string nome, retorno, codigo;
    bool valido;
  };
  const Caso casos[] = {
      {"O'Brien", "Cli: O'Brien", "701", true},
      {kInjecao, "Cli: " + kInjecao, "702", true},
      {"ninguém", "NAO ACHOU", "", false},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string guid = fmt::format("{{G-{}}}", ++n);
    Enviar("ConsultaMacrosMobile",
           {{"Dispositivo", "11"}, {"Tecnologia", "10"}, {"GUID", guid}, {"Cabecalho", Pacote(c.nome, "0102")}});
    auto r = RespostaMobile(guid);
    ASSERT_TRUE(r) << LogWorker();
    EXPECT_EQ(r->value("Campo", ""), "0102");
    EXPECT_EQ(r->value("Retorno", ""), c.retorno);
    EXPECT_EQ(Booleano(r->at("Valido")), c.valido) << r->dump();
    if (c.valido) {
      EXPECT_EQ(r->value("ChamadaFuncaoPND", ""), "3");
      EXPECT_EQ(r->at("Parametros"), json::array({c.codigo, "1"}));
    }
  }
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM VEICULOS"), veiculos);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM PARCEIROS WHERE CODIGO BETWEEN 701 AND 704"), 4);
  // A keypad query is answered with a command, never on the broker.
  EXPECT_TRUE(comandos.empty());
}

// A keypad query becomes an "MCS" command whose record carries the field's levels, the answer and
// the parameter columns; a script of two statements is refused (logged, answered as a field
// without answer, nothing changed); an answer text over 255 bytes is cut to 255 with a log line.
TEST_F(MacrosConsulta, TecladoRecebeComandoMCS) {
  Enviar("ConsultaMacros", {{"Dispositivo", "10"}, {"Tecnologia", "10"}, {"ListaDados", Pacote("O'Brien", "0102")}});
  auto a = ComandoMCS(1);
  ASSERT_TRUE(a) << LogWorker();
  const std::string retorno = "Cli: O'Brien";
  EXPECT_EQ(*a, Bytes({0xA3, 0, 30, 0, 9, 0, 1, 0, 1, 2, 1, 2, 1, static_cast<int>(retorno.size())}) + retorno +
                    Bytes({3, 5}) + "701|1");

  Enviar("ConsultaMacros",
         {{"Dispositivo", "10"}, {"Tecnologia", "10"}, {"ListaDados", Pacote("O'Brien", "0103", 10)}});
  auto b = ComandoMCS(2);
  ASSERT_TRUE(b) << LogWorker();
  EXPECT_EQ(*b, Bytes({0xA3, 0, 2, 0, 10}));
  EXPECT_NE(LogWorker().find("Campo [0103]: Script de consulta recusado"), std::string::npos);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM PARCEIROS WHERE CODIGO BETWEEN 701 AND 704"), 4);

  Enviar("ConsultaMacros", {{"Dispositivo", "10"}, {"Tecnologia", "10"}, {"ListaDados", Pacote("OUTRO", "0104", 11)}});
  auto c = ComandoMCS(3);
  ASSERT_TRUE(c) << LogWorker();
  ASSERT_GT(c->size(), 14u + 255u);
  EXPECT_EQ(static_cast<unsigned char>((*c)[13]), 255u);
  EXPECT_EQ(c->substr(14, 255), std::string(255, 'L'));
  EXPECT_NE(LogWorker().find("Retorno com mais de 255 bytes cortado em 255"), std::string::npos);
}

// A query from a unit the store does not know sends nothing.
TEST_F(MacrosConsulta, UnidadeDesconhecidaNadaEnvia) {
  json p = Pacote("O'Brien", "0102");
  p["NumeroSerieAVL"] = "ZZ000000";
  Enviar("ConsultaMacros", {{"Dispositivo", "10"}, {"Tecnologia", "10"}, {"ListaDados", p}});
  ASSERT_TRUE(teste_msg::AguardarLog(pasta / "Logs" / "DBDispositivos", "[ZZ000000].Veiculo não identificado"));
  Enviar("ConsultaMacros", {{"Dispositivo", "10"}, {"Tecnologia", "10"}, {"ListaDados", Pacote("O'Brien", "0102")}});
  ASSERT_TRUE(ComandoMCS(1));
  std::lock_guard g(m);
  EXPECT_EQ(comandos.size(), 1u);
}

// The script rewriting on its own: every MACRO( and CAMPO_FIXO( becomes a parameter, RETORNO(
// selects its columns, and only one SELECT passes.
TEST(ScriptConsulta, ValoresViramParametrosESoUmSelectPassa) {
  auto valor = [](const std::string& nome) { return nome == "A" ? std::string("1'") : std::string("2"); };
  auto s = MontarScriptConsulta(
      "SELECT RETORNO(T.X, 'p', 'd', 4, T.Y, U.Y) FROM T, U WHERE T.A = MACRO(A) AND "
      "T.B = MACRO(A + B) AND T.V = CAMPO_FIXO(IDENTIFICADOR_VEICULO)",
      valor, "V1");
  EXPECT_EQ(s.Sql,
            "SELECT T.X, T.Y, U.Y FROM T, U WHERE T.A =  :MACRO_1  AND T.B =  :MACRO_2  AND T.V =  "
            ":CAMPO_FIXO_3 ");
  ASSERT_EQ(s.Parametros.size(), 3u);
  EXPECT_EQ(s.Parametros[0].second, "1'");
  EXPECT_EQ(s.Parametros[1].second, "1'2");
  EXPECT_EQ(s.Parametros[2].second, "V1");
  EXPECT_EQ(s.ColunaRetorno, "X");
  EXPECT_EQ(s.ColunasParametros, (std::vector<std::string>{"Y", "Y1"}));
  EXPECT_EQ(s.ChamadaFuncao, "4");
  for (const char* ruim : {"DELETE FROM T", "SELECT A FROM T; DELETE FROM T", "SELECT A FROM T -- x",
                           "SELECT A FROM T /* x */", "EXECUTE BLOCK AS BEGIN END", "SELECTA FROM T"})
    EXPECT_THROW(MontarScriptConsulta(ruim, valor, ""), EConvertError) << ruim;
  // A ";" inside a literal of the script is text, not a second statement.
  EXPECT_NO_THROW(MontarScriptConsulta("SELECT A FROM T WHERE B = ';'", valor, ""));
}

}  // namespace
