// PonteCliente's host: the remote-call server opens on its setting's port and answers over
// loopback TCP, a port taken at start is retried by the watchdog, and the stop closes the access
// rows of the live sessions.
#include <gtest/gtest.h>

#include <asio/ip/tcp.hpp>
#include <fstream>
#include <sstream>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"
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
using namespace std::chrono_literals;

namespace {

// Each test runs a real TdmPrincipal against a temporary program folder whose settings file names
// a free loopback port. The fixture writes the settings first, the test adjusts them or seeds a
// database, and Iniciar then builds the module and posts its start to the main loop. Because that
// start is asynchronous, tests poll ServidorAtivo or Passagens before checking results. Stopping
// also goes through the loop, and what remains is read back from the port, the settings file, the
// database or the logs.
class Host : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorDataBase_Intf::Registrar();
    pasta = teste::PastaTemporaria("dbc_host");
    plataforma::config::DefinirPastaPrograma(pasta);
    porta = teste::PortaLivre();
    std::ofstream dat(pasta / "PonteCliente.dat");
    dat << "[Servidor]\nPortaServer=" << porta << "\nEndereco=127.0.0.1\n" << teste::LinhasTlsServidor();
  }
  void TearDown() override {
    // dm is null when a test ended before calling Iniciar. Tests that stop the module themselves
    // reach this with dm still set, so Parar must accept a second call.
    if (dm) laco.Executar([this] { dm->Parar(); });
    // Checked before the reset: the stop itself has to clear the global pointer, not the
    // destructor.
    EXPECT_EQ(dmPrincipal(), nullptr);
    dm.reset();
  }
  void Iniciar() {
    TOpcoesDM o;
    o.Pasta = pasta;
    o.IniciarBroker = false;
    o.PrimeiraPassagem = 10ms;
    // Short intervals let several watchdog passes fit inside a test's wait.
    o.IntervaloVigia = 100ms;
    o.IntervaloFalha = 50ms;
    o.TrabalhadoresRemoto = 4;
    dm = std::make_unique<TdmPrincipal>(laco.Io(), o);
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
  }
  std::string LerLog(const std::string& prefixo) { return teste_dbc::LerLog(pasta, prefixo); }

  // Declared before dm and so destroyed after it: the module is built on this loop's io context.
  teste::LacoPrincipal laco;
  std::filesystem::path pasta;
  int porta = 0;
  std::unique_ptr<TdmPrincipal> dm;
};

TEST_F(Host, ServidorRemotoAbreNaPortaDoSettingERespondeUmaChamada) {
  Iniciar();
  ASSERT_TRUE(teste::Esperar([&] { return dm->ServidorAtivo(); }));
  EXPECT_EQ(dm->PortaServidor(), porta);

  remoto::Canal canal(
      {.Host = "127.0.0.1", .Porta = static_cast<uint16_t>(porta), .TempoLimite = 10s, .Tls = teste::TlsTeste()});
  ServidorDataBase_Intf::TServiceLogin_Proxy login(canal);
  try {
    login.TimeOutSessao();
    FAIL() << "the login service is not built yet: its operations answer not implemented";
  } catch (const std::exception& e) {
    // This text can only come from an answered call; a refused connection or a timeout would throw
    // another message and fail here.
    EXPECT_NE(std::string(e.what()).find("not implemented"), std::string::npos) << e.what();
  }
  EXPECT_NE(LerLog("log_").find(fmt::format("Ativo [{}]", porta)), std::string::npos);
}

TEST_F(Host, PortaOcupadaNaPartidaEhTentadaDeNovo) {
  asio::io_context io;
  // The acceptor listens from construction, so io need not run to keep the port taken. Holding it
  // by pointer lets the test free the port halfway.
  auto ocupante = std::make_unique<asio::ip::tcp::acceptor>(
      io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(porta)));
  Iniciar();
  // Waiting for two passes makes the inactive check below mean a failed opening, not one that has
  // yet to be tried.
  ASSERT_TRUE(teste::Esperar([&] { return dm->Passagens() >= 2; }));
  EXPECT_FALSE(dm->ServidorAtivo());
  ocupante.reset();
  EXPECT_TRUE(teste::Esperar([&] { return dm->ServidorAtivo(); }));
}

TEST_F(Host, SemPortaNoArquivoGravaOPadrao) {
  {
    // Truncating drops the port and TLS lines written by SetUp. The block closes the file before
    // the module reads it.
    std::ofstream dat(pasta / "PonteCliente.dat", std::ios::trunc);
    dat << "[Servidor]\nEndereco=127.0.0.1\n";
  }
  Iniciar();
  ASSERT_TRUE(teste::Esperar([&] { return dm->Passagens() >= 1; }));
  plataforma::config::ArquivoIni ini(pasta / "PonteCliente.dat");
  EXPECT_EQ(ini.Valor("Servidor", "PortaServer"), "10103");
}

TEST_F(Host, ParadaFechaOsAcessosAbertosDasSessoes) {
  const auto arquivo = teste::NovoBancoEmbarcado("dbc_host_parada");
  {
    std::ofstream con(pasta / "PonteCliente.con");
    con << teste::TextoConexaoComo(teste::TextoConexaoEmbarcado(arquivo), "NORVALE_CLIENTE");
  }
  // Days with the time as a fraction: .25 is 06:00, .5 is noon and .75 is 18:00.
  const TDateTime login7 = 46000.25, login8 = 46000.5, fechado8 = 46000.75;
  auto params =
      plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(teste::TextoConexaoEmbarcado(arquivo)));
  {
    plataforma::bd::TBancoDados banco(params);
    plataforma::bd::TTransacao t(banco);
    plataforma::bd::TComando ins(
        t, "INSERT INTO USUARIOS_ACESSO (CODIGO_USUARIO, DATAHORA_LOGIN, DATAHORA_LOGOUT) VALUES (:U, :L, :S)");
    ins.SetInteger("U", 7);
    ins.SetDateTime("L", login7);
    ins.SetNull("S");
    ins.Executar();
    ins.LimparParametros();
    ins.SetInteger("U", 8);
    ins.SetDateTime("L", login8);
    ins.SetDateTime("S", fechado8);  // closed already: kept as it is
    ins.Executar();
    // The rows must be committed before the stop, which works on them from another connection.
    t.Commit();
  }
  Iniciar();
  ASSERT_TRUE(teste::Esperar([&] { return dm->ServidorAtivo(); }));
  auto& sessoes = dm->ServidorRemoto()->Sessoes();
  // Sessions are put straight into the server's store, with the same user and login time as the
  // seeded rows, because the login service cannot create them yet.
  auto s7 = sessoes.ProcurarOuCriar("sessao-7");
  s7->DefinirValor("CODIGOUSUARIO", contrato::Variant(int32_t{7}));
  s7->DefinirValor("DATAHORA_LOGIN", contrato::Variant::DeDataHora(login7));
  auto s8 = sessoes.ProcurarOuCriar("sessao-8");
  s8->DefinirValor("CODIGOUSUARIO", contrato::Variant(int32_t{8}));
  s8->DefinirValor("DATAHORA_LOGIN", contrato::Variant::DeDataHora(login8));
  sessoes.ProcurarOuCriar("sessao-anonima");  // never logged in

  const TDateTime antes = plataforma::Agora();
  laco.Executar([this] { dm->Parar(); });
  ASSERT_EQ(dmPrincipal(), nullptr);

  plataforma::bd::TBancoDados banco(params);
  plataforma::bd::TTransacao t(banco);
  plataforma::bd::TComando q(t, "SELECT CODIGO_USUARIO, DATAHORA_LOGOUT FROM USUARIOS_ACESSO ORDER BY 1");
  q.Executar();
  ASSERT_TRUE(q.Proximo());
  ASSERT_FALSE(q.Campo("DATAHORA_LOGOUT").IsNull());
  // One second of slack (1/86400 of a day) absorbs rounding of the stored time.
  EXPECT_GE(q.Campo("DATAHORA_LOGOUT").AsDateTime(), antes - 1.0 / 86400);
  ASSERT_TRUE(q.Proximo());
  EXPECT_DOUBLE_EQ(q.Campo("DATAHORA_LOGOUT").AsDateTime(), fechado8);
  // The session without a user must not have added a row.
  EXPECT_FALSE(q.Proximo());
  t.Commit();

  EXPECT_NE(LerLog("logComandos_").find("ServiceStop.Desconectar [<CODIGO USU"), std::string::npos);
}

TEST_F(Host, SenhaDoBancoNuncaVaiParaOLog) {
  const auto arquivo = teste::NovoBancoEmbarcado("dbc_host_senha");
  std::string texto = teste::TextoConexaoEmbarcado(arquivo);
  const auto p = texto.find("PASSWORD=");
  ASSERT_NE(p, std::string::npos);
  // Skips the nine characters of "PASSWORD=", so the marker lands at the start of the value.
  texto.insert(p + 9, "Segr3doDoBanco");
  std::ofstream(pasta / "PonteCliente.con") << texto;
  Iniciar();
  ASSERT_TRUE(teste::Esperar([&] { return dm->ServidorAtivo(); }));
  ASSERT_NE(dm->Pool(), nullptr);
  { auto c = dm->Pool()->Obter(); }
  laco.Executar([this] { dm->Parar(); });
  ASSERT_EQ(dmPrincipal(), nullptr);
  // The short prefix takes in both the log_ and logComandos_ names.
  const std::string logs = LerLog("log");
  // Also proves the logs were read: on empty text the password check below would pass without
  // testing anything.
  EXPECT_NE(logs.find(arquivo.string()), std::string::npos);  // where it connected is logged
  EXPECT_EQ(logs.find("Segr3doDoBanco"), std::string::npos);
}

}  // namespace
