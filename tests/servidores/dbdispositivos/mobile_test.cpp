// The store's answers to other servers, through a private ActiveMQ and a database reached
// through the Firebird server: the keypad server's macro-tree queries ("GerarQrysEnvioMacros")
// run only as the store's own statements, with the values bound, and come back to the asker.
#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/DBDispositivos_Intf/PacoteDados.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uRespostasMobile.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/mensageria.h"

using namespace dbd;
using namespace teste_dbd;
using nlohmann::json;

namespace {

class RespostasServidores : public GravadorComBroker<RespostasServidores> {
protected:
  void SetUp() override {
    PrepararBanco("dbd_mobile");
    // Tree version 7 exists with two checksums; only the one asked for may come back.
    Executar(*banco, "INSERT INTO MACROS (CODIGO, VERSAO, CRC, ALTERADO, APAGADO) VALUES (9001, 7, 4321, 'F', 'F')");
    Executar(*banco, "INSERT INTO MACROS (CODIGO, VERSAO, CRC, ALTERADO, APAGADO) VALUES (9002, 7, 1111, 'F', 'F')");
    Executar(*banco,
             "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, TAMANHO_MINIMO, STATUS, "
             "SALVAR_VISIBILIDADE_ATUAL, NOVA_VISIBILIDADE, APAGADO) VALUES (9101, 9001, '01', 'F', 'ENTREGA', 0, "
             "NULL, 'T', 'T', 'F')");
    Executar(*banco,
             "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, TAMANHO_MINIMO, STATUS, "
             "APAGADO) VALUES (9102, 9001, '0101', 'C', 'CLIENTE', 3, 5, 'F')");
    Executar(*banco,
             "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) VALUES (9103, "
             "9002, '01', 'F', 'OUTRA ARVORE', 'F')");
    Executar(*banco,
             "INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) "
             "VALUES (9201, 9101, '0101', 'T')");
    // The mobile terminal's tree command (296) with two parameters.
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
             "RESPOSTACOMANDO, TIMEOUT_RECONEXAO, APAGADO) VALUES (9301, 3, '296', 'ARVORE MOBILE', 'EMC', '00:05', "
             "'F')");
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS_COMANDOS_PARAM (CODIGO, CODIGODISPOSITIVOCOMANDO, VALORFIXO, POSICAO, ESCALA, "
             "ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, INATIVO, APAGADO) VALUES (9401, 9301, 'B', 2, '1', 'F', 2, "
             "'N', 'F', 'F')");
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS_COMANDOS_PARAM (CODIGO, CODIGODISPOSITIVOCOMANDO, VALORFIXO, POSICAO, ESCALA, "
             "ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, INATIVO, APAGADO) VALUES (9402, 9301, 'A', 1, '10', 'T', 1, "
             "'N', 'F', 'F')");
    if (!usuariosComandos.empty()) {
      plataforma::config::ArquivoIni dat(pasta / "GravadorDispositivos.dat");
      dat.GravarTexto("ActiveMQ", "UsuariosComandos", usuariosComandos);
      dat.Salvar();
    }
    IniciarGravador();
    respostas = Par("TecladoQuorel");
  }
  static json Consulta(const std::string& nome, const std::string& sql, const json& nomes, const json& valores) {
    return {{"NomeTabela", nome}, {"SQL", sql}, {"ListaNomeParametros", nomes}, {"ListaValorParametros", valores}};
  }
  // The four queries as the keypad server sends them for tree version 7, checksum 4321.
  static json QuatroConsultas() {
    json l = json::array();
    for (const auto& c : ConsultasEnvioMacros())
      l.push_back(c.Parametros.size() == 2 ? Consulta(c.Nome, c.Sql, {"VERSAO", "CRC"}, {7, 4321})
                                           : Consulta(c.Nome, c.Sql, {"CODIGOTIPODISPOSITIVO"}, {"11"}));
    return l;
  }
  void PedirConsultas(const std::string& guid, const json& consultas) {
    // As the keypad server asks: its identifier in Sender, its topic in TopicoResposta.
    respostas->Enviar(
        "/topic/norvale.DBDispositivos",
        {{"Sender", "TecladoQuorel01"}, {"Funcao", "GerarQrysEnvioMacros"}, {"TopicoResposta", "TecladoQuorel"}},
        json{{"GUID", guid}, {"Parametros", consultas}}.dump());
  }
  // The answers on the keypad server's topic until the one with `guid` (its body and Receiver),
  // with every GUID seen on the way.
  std::optional<std::pair<json, std::string>> Resposta(const std::string& guid, std::vector<std::string>& vistas) {
    const auto fim = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < fim)
      if (auto q = respostas->Receber(200ms); q && q->Cabecalho("Funcao") == "GerarQrysEnvioMacros") {
        auto corpo = json::parse(q->Corpo);
        vistas.push_back(corpo.value("GUID", ""));
        if (vistas.back() == guid) return std::pair{corpo, q->Cabecalho("Receiver")};
      }
    return std::nullopt;
  }
  std::string LogPrincipal() { return teste_msg::LerLogs(pasta / "Logs" / "DBDispositivos"); }
  // The first answer to `funcao` on the keypad server's topic whose body's `GUID` (inside the
  // member `envelope` when given) is `guid`.
  std::optional<json> RespostaGuid(const std::string& funcao, const std::string& guid,
                                   const std::string& envelope = "") {
    const auto fim = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < fim)
      if (auto q = respostas->Receber(200ms); q && q->Cabecalho("Funcao") == funcao) {
        auto corpo = json::parse(q->Corpo);
        if (!envelope.empty()) corpo = corpo.value(envelope, json::object());
        if (corpo.value("GUID", "") == guid) return corpo;
      }
    return std::nullopt;
  }

  std::string usuariosComandos;  // the store's [ActiveMQ] UsuariosComandos; empty: its default
  std::unique_ptr<plataforma::stomp::ClienteStomp> respostas;
};

using DBDispositivos_Intf::TPacoteDados;
using DBDispositivos_Intf::ValorPacote;

std::string Texto(const ValorPacote& v) {
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "?";
}

// The four named queries answer four data packets, in order, under the request's GUID and to
// the asker alone; the tree rows are those of the version and checksum bound, the command rows
// those of the mobile terminal in parameter order.
TEST_F(RespostasServidores, QuatroConsultasNomeadasRespondemQuatroPacotes) {
  PedirConsultas("{G-QUATRO}", QuatroConsultas());
  std::vector<std::string> vistas;
  auto r = Resposta("{G-QUATRO}", vistas);
  ASSERT_TRUE(r) << teste_msg::LerLogs(pasta / "Logs");
  EXPECT_EQ(r->second, "TecladoQuorel01");  // to the asker alone, not to every reader of the topic
  const json& res = r->first.at("Result");
  ASSERT_EQ(res.size(), 4u) << r->first.dump();
  std::map<std::string, TPacoteDados> p;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(res[i].at("NomeQuery"), ConsultasEnvioMacros()[i].Nome);
    p[res[i].at("NomeQuery")] = TPacoteDados::DeXML(res[i].at("XML").get<std::string>());
  }
  const auto& arvore = p["ConQryMacros2_EnviarArvore"];
  ASSERT_EQ(arvore.Linhas().size(), 2u);
  EXPECT_EQ(Texto(arvore.Linhas()[0][0]), "01");
  EXPECT_EQ(Texto(arvore.Linhas()[0][2]), "ENTREGA");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(arvore.Linhas()[0][12]));  // STATUS null
  EXPECT_EQ(Texto(arvore.Linhas()[1][2]), "CLIENTE");
  EXPECT_EQ(arvore.Linhas()[1][7], ValorPacote(int64_t{3}));
  EXPECT_EQ(arvore.Linhas()[1][12], ValorPacote(int64_t{5}));
  const auto& visib = p["ConQryMacros2_EnviarVisibilidade"];
  ASSERT_EQ(visib.Linhas().size(), 1u);
  EXPECT_EQ(Texto(visib.Linhas()[0][0]), "01");
  const auto& regras = p["ConQryMacros2_EnviarVisibilidadeRegras"];
  ASSERT_EQ(regras.Linhas().size(), 1u);
  EXPECT_EQ(Texto(regras.Linhas()[0][1]), "0101");
  EXPECT_EQ(Texto(regras.Linhas()[0][2]), "T");
  const auto& comando = p["ConQryMacros2_EnviarComando"];
  ASSERT_EQ(comando.Linhas().size(), 2u);
  EXPECT_EQ(Texto(comando.Linhas()[0][9]), "A");
  EXPECT_EQ(Texto(comando.Linhas()[1][9]), "B");
  EXPECT_EQ(comando.Linhas()[1][7], ValorPacote(int64_t{2}));
}

// A request that holds anything but the store's own statements runs nothing and is not
// answered: one line in the main log names the query. A good request sent after it is answered,
// and no answer for the refused one comes before that.
// As PortaTeclado asks: the names upper-cased and no SQL text, only the bound values.
TEST_F(RespostasServidores, ConsultasSemTextoPeloNome) {
  json l = json::array();
  for (const auto& c : ConsultasEnvioMacros()) {
    std::string nome = c.Nome;
    for (char& ch : nome) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    l.push_back(c.Parametros.size() == 2 ? Consulta(nome, "", {"VERSAO", "CRC"}, {7, 4321})
                                         : Consulta(nome, "", {"CODIGOTIPODISPOSITIVO"}, {"11"}));
  }
  PedirConsultas("{G-SEM-TEXTO}", l);
  std::vector<std::string> vistas;
  auto r = Resposta("{G-SEM-TEXTO}", vistas);
  ASSERT_TRUE(r) << teste_msg::LerLogs(pasta / "Logs");
  const json& res = r->first.at("Result");
  ASSERT_EQ(res.size(), 4u) << r->first.dump();
  EXPECT_EQ(TPacoteDados::DeXML(res[0].at("XML").get<std::string>()).Linhas().size(), 2u);
}

TEST_F(RespostasServidores, OutroNomeOuTextoNadaExecuta) {
  const int64_t veiculos = Contar(*banco, "SELECT COUNT(*) FROM VEICULOS");
  const std::string arvore = ConsultasEnvioMacros()[0].Sql;
  struct Caso {
    const char* nome;
    json consulta;
    const char* motivo;
  };
  const Caso casos[] = {
      {"nome desconhecido", Consulta("APAGAR", "DELETE FROM VEICULOS", json::array(), json::array()),
       "[APAGAR]: nome desconhecido"},
      {"nome certo, texto de outro comando",
       Consulta("ConQryMacros2_EnviarArvore", "DELETE FROM VEICULOS", json::array(), json::array()),
       "[ConQryMacros2_EnviarArvore]: texto SQL diferente"},
      {"nome certo, texto com mais um comando",
       Consulta("ConQryMacros2_EnviarArvore", arvore + "; DELETE FROM VEICULOS", {"VERSAO", "CRC"}, {7, 4321}),
       "[ConQryMacros2_EnviarArvore]: texto SQL diferente"},
      {"parâmetro que o comando não tem",
       Consulta("ConQryMacros2_EnviarArvore", arvore, {"VERSAO", "CRC", "X"}, {7, 4321, 1}),
       "parâmetro [X] desconhecido"},
      {"valor que não é inteiro", Consulta("ConQryMacros2_EnviarArvore", arvore, {"VERSAO", "CRC"}, {"7 OR 1=1", 4321}),
       "parâmetro [VERSAO] não é um inteiro"},
      {"parâmetro ausente", Consulta("ConQryMacros2_EnviarArvore", arvore, {"VERSAO"}, {7}), "parâmetro [CRC] ausente"},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    json lote = QuatroConsultas();
    lote.insert(lote.begin() + 1, c.consulta);  // a bad one among good ones refuses them all
    const std::string ruim = fmt::format("{{G-RUIM-{}}}", ++n), boa = fmt::format("{{G-BOA-{}}}", n);
    PedirConsultas(ruim, lote);
    ASSERT_TRUE(teste_msg::AguardarLog(pasta / "Logs" / "DBDispositivos", c.motivo)) << LogPrincipal();
    PedirConsultas(boa, QuatroConsultas());
    std::vector<std::string> vistas;
    ASSERT_TRUE(Resposta(boa, vistas));
    EXPECT_EQ(std::count(vistas.begin(), vistas.end(), ruim), 0);
  }
  EXPECT_EQ(teste_msg::ContarOcorrencias(LogPrincipal(), "pedido recusado, nada executado"), std::size(casos));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM VEICULOS"), veiculos);
}

// The request's text is compared with the store's own with blanks collapsed, so a keypad server
// that lays its text out otherwise is still served (the store runs its own text in any case);
// anything else is another text.
TEST(ConsultasEnvioMacros, TextoComparadoSemDiferencaDeBrancos) {
  EXPECT_EQ(NormalizarSql("  SELECT  A,\r\n\tB FROM   T  "), "SELECT A, B FROM T");
  EXPECT_NE(NormalizarSql("SELECT A FROM T"), NormalizarSql("SELECT A FROM T;"));
  EXPECT_NE(NormalizarSql("SELECT A FROM T"), NormalizarSql("SELECT B FROM T"));
}

// A mobile terminal's forms: stored when the packet continues the terminal's sequence, with their
// fields, the terminal's packet number and the notices to the processing server; a packet out of
// sequence, or one whose number field does not read as a number, stores nothing and sends no
// notice; two copies of one packet sent together are stored once. The password never reaches a
// log.
class FormulariosMobile : public RespostasServidores {
protected:
  void SetUp() override {
    RespostasServidores::SetUp();
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (9501, "
             "'M0000001', 3, 'F')");
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR, SESSAO_MACRO, CRC) VALUES "
             "(9501, 5, 77, 1234)");
    Executar(*banco, "INSERT INTO IMAGENS_TR (CODIGO, CODIGO_OPERACAO, VERSAO, APAGADO) VALUES (9601, 1, '7', 'F')");
    Executar(*banco, "INSERT INTO TABELAS_CAD (CODIGO, DESCRICAO, APAGADO) VALUES (9701, 'ENTREGAS', 'F')");
    Executar(*banco,
             "INSERT INTO TABELAS_CAD_CAMPOS (CODIGO, CODIGO_TABELAS_CAD, DESCRICAO, TIPO_DADO, CAMPO_OS, APAGADO) "
             "VALUES (9702, 9701, 'VOLUMES', 'INTEGER', 'T', 'F')");
    Executar(*banco,
             "INSERT INTO IMAGENS_TR_CONF (CODIGO, CODIGO_IMAGEM_TR, POSICAO, TIPO, TIPO_FUNCAO, APAGADO) VALUES "
             "(9801, 9601, '01', 'FN', 2, 'F')");
    Executar(*banco,
             "INSERT INTO IMAGENS_TR_CONF (CODIGO, CODIGO_IMAGEM_TR, POSICAO, TIPO, TABELA, CAMPO_TABELA, APAGADO) "
             "VALUES (9802, 9601, '0101', 'CP', 9701, 9702, 'F')");
    processos = Par("ServidorProcessos");
  }
  void Formulario(int pacote, const std::string& volumes) {
    const json dados = {
        {"NumeroSerieAVL", "N0000004"}, {"NumeroSerieMobile", "M0000001"},
        {"VersaoArvore", "7"},          {"IDFuncao", "01"},
        {"IDPacote", pacote},           {"DataHora", 46372.5},
        {"Senha", "segredo-9431"},      {"ListaCampos", json::array({{{"IdCampo", "0101"}, {"ValorCampo", volumes}}})}};
    respostas->Enviar(
        "/topic/norvale.DBDispositivos",
        {{"Sender", "ServidorMobile01"}, {"Funcao", "InformarDadosMobile"}, {"TopicoResposta", "ServidorMobile"}},
        json{{"Dispositivo", "11"},
             {"Tecnologia", "10"},
             {"TunelOrigem", "01"},
             {"TipoBaixa", false},
             {"ListaDados", dados}}
            .dump());
  }
  int64_t Ultimo() {
    return Contar(*banco, "SELECT ULTIMO_PACOTE_TR FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = 9501");
  }
  int64_t Formularios(int pacote) {
    return Contar(*banco, fmt::format("SELECT COUNT(*) FROM TABELAS_REPOSITORIO WHERE ID_PACOTE = {}", pacote));
  }
  // Notices received by the processing server so far.
  size_t Avisos() {
    while (auto q = processos->Receber(100ms))
      if (q->Cabecalho("Funcao") == "NotificarEventosColetor") avisos += json::parse(q->Corpo).dump().size() > 0;
    return avisos;
  }
  std::unique_ptr<plataforma::stomp::ClienteStomp> processos;
  size_t avisos = 0;
};

TEST_F(FormulariosMobile, SequenciaCampoNumericoEPacotesSimultaneos) {
  const auto pasta_logs = pasta / "Logs" / "DBDispositivos";
  Formulario(6, " 42 ");
  ASSERT_TRUE(Aguardar([&] { return Ultimo() == 6; })) << LogPrincipal();
  EXPECT_EQ(Formularios(6), 1);
  EXPECT_EQ(Contar(*banco, "SELECT VALOR_INTEIRO FROM TABELAS_REPOSITORIO_CAMPOS WHERE CODIGO_IMAGENS_TR_CONF = 9802"),
            42);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_TAMUK"), 1);
  // The other columns of the terminal's row are left as they were.
  EXPECT_EQ(Contar(*banco, "SELECT SESSAO_MACRO + CRC FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = 9501"),
            77 + 1234);
  ASSERT_TRUE(Aguardar([&] { return Avisos() == 1; }));

  Formulario(8, "1");  // 7 is missing
  ASSERT_TRUE(teste_msg::AguardarLog(pasta_logs, "InformarDadosMobile[N0000004].Result = F"));
  Formulario(7, "4x2");  // in sequence, but not a number
  ASSERT_TRUE(teste_msg::AguardarLog(pasta_logs, "'4x2' is not a valid integer value"));
  EXPECT_EQ(Formularios(8) + Formularios(7), 0);
  EXPECT_EQ(Ultimo(), 6);

  // Two copies of packet 7 together: one passes the sequence test, the other then fails it.
  Formulario(7, "3");
  Formulario(7, "3");
  ASSERT_TRUE(teste_msg::AguardarLog(pasta_logs, "InformarDadosMobile[N0000004].Result = ", 5));
  EXPECT_EQ(Formularios(7), 1);
  EXPECT_EQ(Ultimo(), 7);
  ASSERT_TRUE(Aguardar([&] { return Avisos() >= 2; }));
  EXPECT_EQ(Avisos(), 2u);  // none for the refused packets nor for the form that failed

  EXPECT_EQ(LogPrincipal().find("segredo-9431"), std::string::npos);
  EXPECT_EQ(teste_msg::LerLogs(pasta / "Logs").find("segredo-9431"), std::string::npos);
}

// A form whose notices cannot go into the processing server's buffer is not stored either: the
// form, its fields and its notices are committed together or not at all, and nothing is sent.
TEST_F(FormulariosMobile, AvisoQueNaoEntraNoBufferDesfazOFormulario) {
  Executar(*banco, "CREATE EXCEPTION E_FALHA_TESTE 'falha de teste'");
  Executar(*banco,
           "CREATE TRIGGER BI_FALHA_TESTE FOR TABELAS_BUFFER_PROCESSOS BEFORE INSERT AS BEGIN "
           "EXCEPTION E_FALHA_TESTE; END");
  Executar(*banco, "GRANT USAGE ON EXCEPTION E_FALHA_TESTE TO TRIGGER BI_FALHA_TESTE");
  Formulario(6, "42");
  ASSERT_TRUE(teste_msg::AguardarLog(pasta / "Logs" / "DBDispositivos", "falha de teste")) << LogPrincipal();
  EXPECT_EQ(Formularios(6), 0);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_TAMUK"), 0);
  EXPECT_EQ(Ultimo(), 5);
  EXPECT_EQ(Avisos(), 0u);
}

// "ZerarPacoteMobile": the terminal's count starts again, so its packet 1 is stored next; the
// other columns of its row stay as they were.
TEST_F(FormulariosMobile, ZerarPacoteMobileRecomecaAContagem) {
  Pedir(*respostas, "ServidorMobile", "ZerarPacoteMobile",
        json{{"NumeroSerie", "M0000001"}, {"Tecnologia", "10"}}.dump());
  ASSERT_TRUE(Aguardar([&] { return Ultimo() == 0; })) << LogPrincipal();
  EXPECT_EQ(Contar(*banco, "SELECT SESSAO_MACRO + CRC FROM DISPOSITIVOS_INFO_MACROS WHERE CODIGODISPOSITIVO = 9501"),
            77 + 1234);
  Formulario(1, "9");
  ASSERT_TRUE(Aguardar([&] { return Ultimo() == 1; })) << LogPrincipal();
  EXPECT_EQ(Formularios(1), 1);
  // A terminal the store does not have changes nothing and says so.
  Pedir(*respostas, "ServidorMobile", "ZerarPacoteMobile",
        json{{"NumeroSerie", "M9999999"}, {"Tecnologia", "10"}}.dump());
  ASSERT_TRUE(teste_msg::AguardarLog(pasta / "Logs" / "DBDispositivos", "ZerarPacoteMobile [M9999999]: terminal sem"));
  EXPECT_EQ(Ultimo(), 1);
}

// The same form from a broker user the store does not list as entitled is refused with a line in
// the main log, and nothing is stored.
class FormulariosMobileSemDireito : public FormulariosMobile {
protected:
  FormulariosMobileSemDireito() { usuariosComandos = "outro_programa"; }
};

TEST_F(FormulariosMobileSemDireito, RemetenteSemDireitoRecusado) {
  Formulario(6, "42");
  ASSERT_TRUE(teste_msg::AguardarLog(pasta / "Logs" / "DBDispositivos",
                                     "Função [InformarDadosMobile] vinda de [ServidorMobile01] recusada"));
  EXPECT_EQ(Formularios(6), 0);
  EXPECT_EQ(Ultimo(), 5);
  // The gateway's other functions too: the count is not reset, the vehicle not told.
  Pedir(*respostas, "ServidorMobile", "ZerarPacoteMobile",
        json{{"NumeroSerie", "M0000001"}, {"Tecnologia", "10"}}.dump());
  Pedir(*respostas, "ServidorMobile", "IdentificaVeiculoMobile",
        json{{"GUID", "{SEM-DIREITO}"},
             {"NumeroSerie", "N0000004"},
             {"IdentificadorDispositivo", "00"},
             {"IdentificadorTecnologia", "10"}}
            .dump());
  for (const char* f : {"ZerarPacoteMobile", "IdentificaVeiculoMobile"})
    ASSERT_TRUE(teste_msg::AguardarLog(pasta / "Logs" / "DBDispositivos",
                                       std::string("Função [") + f + "] vinda de [ServidorMobile] recusada"));
  EXPECT_FALSE(RespostaGuid("IdentificaVeiculoMobile", "{SEM-DIREITO}"));
  EXPECT_EQ(Ultimo(), 5);
}

// "ChecarCRCMacro": the CRC of the tree in force for the version (active, activated, of an
// operation not deleted); 0 when there is none; the first one's with a minus sign when two
// operations have one in force.
TEST_F(RespostasServidores, ChecarCRCMacroDaArvoreEmVigor) {
  Executar(*banco, "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9901, 'OP B', 1, 'F')");
  auto macro = [&](int codigo, int versao, int crc, int operacao, const char* status, const char* ativacao) {
    Executar(*banco, fmt::format("INSERT INTO MACROS (CODIGO, VERSAO, CRC, CODIGO_OPERACAO, STATUS, DATAHORA_ATIVACAO, "
                                 "ALTERADO, APAGADO) VALUES ({}, {}, {}, {}, '{}', {}, 'F', 'F')",
                                 codigo, versao, crc, operacao, status, ativacao));
  };
  macro(9011, 20, 555, 1, "V", "CURRENT_TIMESTAMP - 1");
  macro(9012, 20, 666, 1, "I", "CURRENT_TIMESTAMP - 1");  // not in force
  macro(9013, 20, 777, 1, "V", "CURRENT_TIMESTAMP + 1");  // not yet active
  macro(9021, 21, 888, 1, "V", "CURRENT_TIMESTAMP - 1");
  macro(9022, 21, 999, 9901, "V", "CURRENT_TIMESTAMP - 1");
  const std::pair<const char*, int> casos[] = {{"20", 555}, {"21", -888}, {"22", 0}};
  for (const auto& [versao, crc] : casos) {
    SCOPED_TRACE(versao);
    const std::string guid = std::string("{CRC-") + versao + "}";
    respostas->Enviar(
        "/topic/norvale.DBDispositivos",
        {{"Sender", "TecladoQuorel01"}, {"Funcao", "ChecarCRCMacro"}, {"TopicoResposta", "TecladoQuorel"}},
        json{{"GUID", guid}, {"Versao", versao}}.dump());
    std::optional<json> r;
    const auto fim = std::chrono::steady_clock::now() + 15s;
    while (!r && std::chrono::steady_clock::now() < fim)
      if (auto q = respostas->Receber(200ms); q && q->Cabecalho("Funcao") == "ChecarCRCMacro") {
        auto corpo = json::parse(q->Corpo).at("Mensagem");
        if (corpo.value("GUID", "") == guid) r = corpo;
      }
    ASSERT_TRUE(r) << LogPrincipal();
    EXPECT_EQ(r->value("Nome", ""), "ChecarCRCMacro");
    const json& valor = r->at("Valor");  // a Variant travels as its text
    EXPECT_EQ(valor.is_string() ? valor.get<std::string>() : valor.dump(), std::to_string(crc)) << r->dump();
  }
  EXPECT_NE(LogPrincipal().find("OPERAÇÃO[1 - OPERACAO DEMONSTRACAO] POSSUI MAIS DE UMA MACRO EM VIGENCIA VERSAO 21"),
            std::string::npos);
}

// "IdentificaVeiculoMobile": the vehicle of the unit's not removed link, when the unit's device
// type and technology are the ones named; empty texts otherwise, always under the request's GUID.
TEST_F(RespostasServidores, IdentificaVeiculoMobilePelaUnidade) {
  Executar(*banco, "UPDATE VEICULOS SET COR = 'AZUL', ANO_FABRICACAO = '2020' WHERE CODIGO = 4");
  Executar(*banco, "UPDATE VEICULOS_DISPOSITIVOS SET REMOVIDO = 'T' WHERE CODIGO = 5");
  struct Caso {
    const char* serie;
    const char* tipo;
    const char* tecnologia;
    const char* placa;
  };
  const Caso casos[] = {{"N0000004", "00", "10", "NVD0004"},
                        {"N0000004", "10", "10", ""},  // another device type
                        {"N0000004", "00", "99", ""},  // another technology
                        {"N0000005", "00", "10", ""},  // its link removed
                        {"X' OR '1'='1", "00", "10", ""}};
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.serie + std::string(" ") + c.tipo + " " + c.tecnologia);
    const std::string guid = fmt::format("{{VEIC-{}}}", ++n);
    Pedir(*respostas, "TecladoQuorel", "IdentificaVeiculoMobile",
          json{{"NumeroSerieMobile", "M0000001"},
               {"NumeroSerie", c.serie},
               {"GUID", guid},
               {"IdentificadorDispositivo", c.tipo},
               {"IdentificadorTecnologia", c.tecnologia}}
              .dump());
    auto r = RespostaGuid("IdentificaVeiculoMobile", guid);
    ASSERT_TRUE(r) << LogPrincipal();
    const json v = r->value("DadosVeiculoQuorel", json::object());
    EXPECT_EQ(v.value("Placa", ""), c.placa) << r->dump();
    if (*c.placa) {
      EXPECT_EQ(v.value("Marca", ""), "NORVALE");
      EXPECT_EQ(v.value("Modelo", ""), "DEMO");
      EXPECT_EQ(v.value("Cor", ""), "AZUL");
      EXPECT_EQ(v.value("Ano", ""), "2020");
    } else {
      EXPECT_EQ(v.value("Marca", ""), "");
    }
  }
}

// "getDadosMensagem": the travel-plan text of the command and the characters (not bytes) of the
// answers stored for it; a command without answers gives 0, one without a plan an empty text.
TEST_F(RespostasServidores, DadosMensagemDoPlanoDeViagem) {
  Executar(*banco,
           "INSERT INTO COMANDOS_PLANOVIAGEM (CODIGOCOMANDODISPOSITIVO, PARAMETROS) VALUES (5000000001, "
           "'DataInicial=02/03/2026 08:00')");
  Executar(*banco,
           "INSERT INTO COMANDOS_RESPOSTAS (CODIGOCOMANDODISPOSITIVO, RETORNO, PACOTEATUAL) VALUES (5000000001, "
           "'ação', 1)");
  Executar(*banco,
           "INSERT INTO COMANDOS_RESPOSTAS (CODIGOCOMANDODISPOSITIVO, RETORNO, PACOTEATUAL) VALUES (5000000001, 'abc', "
           "2)");
  Executar(*banco,
           "INSERT INTO COMANDOS_RESPOSTAS (CODIGOCOMANDODISPOSITIVO, RETORNO, PACOTEATUAL) VALUES (77, 'zz', 1)");
  struct Caso {
    int64_t codigo;
    const char* dados;
    int offset;
  };
  const Caso casos[] = {{5000000001, "DataInicial=02/03/2026 08:00", 7}, {5000000002, "", 0}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    Pedir(*respostas, "TecladoQuorel", "getDadosMensagem", json{{"CodigoComandoDispositivo", c.codigo}}.dump());
    std::optional<json> r;
    const auto fim = std::chrono::steady_clock::now() + 15s;
    while (!r && std::chrono::steady_clock::now() < fim)
      if (auto q = respostas->Receber(200ms); q && q->Cabecalho("Funcao") == "getDadosMensagem") {
        auto m = json::parse(q->Corpo).value("Mensagem", json::object());
        if (m.value("CodigoComandoDispositivo", int64_t{0}) == c.codigo) r = m;
      }
    ASSERT_TRUE(r) << LogPrincipal();
    EXPECT_EQ(r->value("Dados", ""), c.dados);
    EXPECT_EQ(r->value("OffSet", -1), c.offset);
  }
}

}  // namespace
