// PonteCliente's own database operations (embedded database): the primary operation of a
// vehicle's control-group rows is changed in one transaction with its history row, the macro
// alone, the control-group CRC; the command counts against the maximum; and a malformed
// remote-call frame costs one log line while the server goes on answering.
#include <gtest/gtest.h>

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ssl.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include <fstream>
#include <sstream>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/canal.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"
#include "tests/servidores/dbclient/suporte_dbclient.h"

using namespace dbclient;
using namespace plataforma::bd;
using namespace std::chrono_literals;

namespace {

class Facade : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorDataBase_Intf::Registrar();
    pasta = teste::PastaTemporaria("dbc_facade");
    plataforma::config::DefinirPastaPrograma(pasta);
    texto = teste::TextoConexaoEmbarcado(teste::NovoBancoEmbarcado("dbc_facade"));
    std::ofstream(pasta / "PonteCliente.con") << teste::TextoConexaoComo(texto, "NORVALE_CLIENTE");
    std::ofstream(pasta / "PonteCliente.dat")
        << "[Servidor]\nPortaServer=" << teste::PortaLivre() << "\nEndereco=127.0.0.1\n"
        << teste::LinhasTlsServidor() << "[Comandos]\nNumeroComandos=" << 15 << "\n";
    // Vehicle 10: two control-group rows on unit 20 (linked), one on unit 21 (link removed).
    Executar(
        "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
        "VALUES (1, 10, 20, 'F', 0)");
    Executar(
        "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
        "VALUES (2, 10, 21, 'T', 0)");
    Executar(
        "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
        "CODIGOOPERACAOPRIMARIA, CODIGOMACRO) VALUES (1, 1, 10, 20, 5, 3)");
    Executar(
        "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
        "CODIGOOPERACAOPRIMARIA, CODIGOMACRO) VALUES (2, 2, 10, 20, 5, NULL)");
    // Vehicle 11: only a removed link.
    Executar(
        "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
        "VALUES (3, 11, 22, 'T', 0)");
    Executar(
        "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
        "CODIGOOPERACAOPRIMARIA, CODIGOMACRO) VALUES (3, 1, 11, 22, 5, 3)");
    Executar(
        "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (1, 10, '00', 1)");

    TOpcoesDM o;
    o.Pasta = pasta;
    o.IniciarBroker = false;
    o.PrimeiraPassagem = 10ms;
    o.IntervaloVigia = 1h;
    o.IntervaloEventosClient = 1h;
    o.TrabalhadoresRemoto = 2;
    dm = std::make_unique<TdmPrincipal>(laco.Io(), o);
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
    ASSERT_TRUE(teste::Esperar([&] { return dm->ServidorAtivo(); }));
  }
  void TearDown() override {
    laco.Executar([this] { dm->Parar(); });
    dm.reset();
  }
  void Executar(const std::string& sql) { teste_dbc::Executar(texto, sql); }
  // The rows of a query as text, one line each, fields separated by '|', NULL as "-".
  std::string Linhas(const std::string& sql) {
    TBancoDados b(ParametrosDeTextoConexao(LerTextoConexao(texto)));
    TTransacao t(b);
    TComando q(t, sql);
    q.Executar();
    std::string r;
    while (q.Proximo()) {
      for (unsigned i = 0; i < q.QuantidadeCampos(); ++i)
        r += (i ? "|" : "") + (q.Campo(i).IsNull() ? std::string("-") : q.Campo(i).AsString());
      r += "\n";
    }
    t.Commit();
    return r;
  }
  std::string LerLog(const std::string& prefixo) { return teste_dbc::LerLog(pasta, prefixo); }

  teste::LacoPrincipal laco;
  std::filesystem::path pasta;
  std::string texto;
  std::unique_ptr<TdmPrincipal> dm;
};

const TDateTime kIniAntiga = 46000.25, kIniNova = 46001.5;

TEST_F(Facade, OperacaoPrimariaComHistoricoEMacro) {
  struct Caso {
    int32_t veiculo, nova, macro, antiga;
    const char* grupos;     // CODIGO|OPERACAO|MACRO of every row, by CODIGO
    const char* historico;  // CODIGOVEICULO|CODIGOOPERACAO
  };
  const Caso casos[] = {
      // The old operation goes to the history; every row of the vehicle gets the new one.
      {10, 7, 4, 5, "1|7|4\n2|7|4\n3|5|3\n", "10|5\n"},
      // No old operation: no history; macro 0 is no macro.
      {10, 8, 0, 0, "1|8|-\n2|8|-\n3|5|3\n", "10|5\n"},
      // A vehicle whose unit is no longer linked changes nothing.
      {11, 9, 4, 5, "1|8|-\n2|8|-\n3|5|3\n", "10|5\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nova);
    dm->AtualizarOperacaoPrimaria(c.veiculo, c.nova, " Teste ", c.macro, kIniAntiga, kIniNova, c.antiga);
    EXPECT_EQ(Linhas("SELECT CODIGO, CODIGOOPERACAOPRIMARIA, CODIGOMACRO FROM GRUPOSCONTROLE_VEICULOS ORDER BY 1"),
              c.grupos);
    EXPECT_EQ(Linhas("SELECT CODIGOVEICULO, CODIGOOPERACAO FROM GRUPOSCONTROLE_VEICULOS_HIST_OP ORDER BY CODIGO"),
              c.historico);
  }
  TBancoDados b(ParametrosDeTextoConexao(LerTextoConexao(texto)));
  TTransacao t(b);
  TComando q(t, "SELECT DATAHORA_INI, DATAHORA_FIM FROM GRUPOSCONTROLE_VEICULOS_HIST_OP");
  q.Executar();
  ASSERT_TRUE(q.Proximo());
  EXPECT_NEAR(q.Campo("DATAHORA_INI").AsDateTime(), kIniAntiga, 1e-6);
  EXPECT_NEAR(q.Campo("DATAHORA_FIM").AsDateTime(), kIniNova, 1e-6);
}

TEST_F(Facade, OperacaoPrimariaQueFalhaNaoDeixaOHistorico) {
  Executar("CREATE EXCEPTION E_TESTE_GRUPOS 'grupos bloqueados'");
  Executar(
      "CREATE TRIGGER T_TESTE_GRUPOS FOR GRUPOSCONTROLE_VEICULOS BEFORE UPDATE AS BEGIN "
      "EXCEPTION E_TESTE_GRUPOS; END");
  // The trigger holds the exception it raises: the application server's role does not.
  Executar("GRANT USAGE ON EXCEPTION E_TESTE_GRUPOS TO TRIGGER T_TESTE_GRUPOS");
  EXPECT_ANY_THROW(dm->AtualizarOperacaoPrimaria(10, 7, "Teste", 4, kIniAntiga, kIniNova, 5));
  // The history row written before the failing step went back with it.
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM GRUPOSCONTROLE_VEICULOS_HIST_OP"), "0\n");
  EXPECT_EQ(Linhas("SELECT CODIGO, CODIGOOPERACAOPRIMARIA FROM GRUPOSCONTROLE_VEICULOS ORDER BY 1"), "1|5\n2|5\n3|5\n");
  // (Logs are Windows-1252: the searches keep to ASCII.)
  EXPECT_TRUE(teste::Esperar([&] {
    const std::string log = LerLog("log_");
    const auto p = log.find("TdmPrincipal.AtualizarOperacaoPrimaria ");
    return p != std::string::npos && log.find("OperacaoPrimaria.Update", p) != std::string::npos;
  }));
  // The pool's connection is usable for the next call.
  Executar("DROP TRIGGER T_TESTE_GRUPOS");
  dm->AtualizarOperacaoPrimaria(10, 7, "Teste", 4, kIniAntiga, kIniNova, 5);
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM GRUPOSCONTROLE_VEICULOS_HIST_OP"), "1\n");
}

TEST_F(Facade, MacroDaOperacaoPrimariaEOCRCDoGrupo) {
  dm->AtualizarMacroOperacaoPrimaria(10, 9, "Teste");
  EXPECT_EQ(Linhas("SELECT CODIGO, CODIGOMACRO FROM GRUPOSCONTROLE_VEICULOS ORDER BY 1"), "1|9\n2|9\n3|3\n");
  dm->AlteraCRCVeiculoCG(10, 4242, "00");
  EXPECT_EQ(Linhas("SELECT CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC FROM VEICULOS_CG_CRC"), "10|00|4242\n");
}

TEST_F(Facade, ComandosEmCursoContraOMaximo) {
  std::atomic<int> emCurso{0};
  TEntradasComandos e;
  e.QuantidadeComandos = [&]() -> std::optional<int> { return emCurso.load(); };
  dm->DefinirEntradasComandos(e);
  struct Caso {
    int maximo, emCurso;
    bool ok, excedeu75;
  };
  const Caso casos[] = {
      {15, 11, true, false}, {15, 14, true, true}, {15, 15, false, true}, {16, 11, true, false}, {16, 12, true, true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.emCurso);
    dm->DefinirNumeroComandos(c.maximo);
    emCurso = c.emCurso;
    EXPECT_EQ(dm->TamanhoListaComandosOk(), c.ok);
    EXPECT_EQ(dm->ListaComandosExcedeu75(), c.excedeu75);
    EXPECT_EQ(dm->QuantidadeComandos(), c.emCurso);
  }
  // Without the dispatch worker: not ok, and the worker is reported missing.
  e.QuantidadeComandos = []() -> std::optional<int> { return std::nullopt; };
  dm->DefinirEntradasComandos(e);
  EXPECT_FALSE(dm->TamanhoListaComandosOk());
  EXPECT_FALSE(dm->ListaComandosExcedeu75());
  EXPECT_EQ(dm->QuantidadeComandos(), -1);
  EXPECT_TRUE(
      teste::Esperar([&] { return LerLog("log_").find("ERRO ::: Thread ProcessarComandos n") != std::string::npos; }));
}

TEST_F(Facade, QuadroRemotoMalFormadoCustaUmaLinhaEOServidorContinua) {
  {
    asio::io_context io;
    asio::ssl::context tls(asio::ssl::context::tls_client);
    asio::ssl::stream<asio::ip::tcp::socket> s(io, tls);
    s.next_layer().connect({asio::ip::make_address("127.0.0.1"), dm->PortaServidor()});
    s.handshake(asio::ssl::stream_base::client);
    // A length, then a version the server does not speak.
    const unsigned char lixo[] = {10, 0, 0, 0, 9, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    asio::write(s, asio::buffer(lixo));
    char c;
    std::error_code ec;
    s.read_some(asio::buffer(&c, 1), ec);  // the server closes this connection
    EXPECT_TRUE(ec);
  }
  remoto::Canal canal(
      {.Host = "127.0.0.1", .Porta = dm->PortaServidor(), .TempoLimite = 10s, .Tls = teste::TlsTeste()});
  ServidorDataBase_Intf::TServiceLogin_Proxy login(canal);
  try {
    login.TimeOutSessao();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("not implemented"), std::string::npos) << e.what();
  }
  ASSERT_TRUE(teste::Esperar([&] { return LerLog("log_").find("Malformed frame") != std::string::npos; }));
  const std::string log = LerLog("log_");
  const auto p = log.find("Malformed frame");
  EXPECT_EQ(log.find("Malformed frame", p + 1), std::string::npos);
}

}  // namespace
