// PonteCliente's broker link on a private ActiveMQ: down at start ("Falhou"), then "Ok" once the
// broker is up, without a restart of the program; up at start, "Ok" alone.
#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <fstream>
#include <sstream>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"
#include "tests/suporte/programa_servidor.h"

using namespace dbclient;
using namespace std::chrono_literals;

namespace {

std::string LerLogs(const std::filesystem::path& pasta) {
  std::string tudo;
  if (!std::filesystem::exists(pasta)) return tudo;
  for (auto& e : std::filesystem::directory_iterator(pasta))
    if (e.path().filename().string().rfind("log_", 0) == 0) {
      std::ifstream f(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << f.rdbuf();
      tudo += ss.str();
    }
  return tudo;
}

// The program's folder with its settings pointing at `broker`.
std::filesystem::path PastaComBroker(teste::BrokerPrivado& broker, const std::string& nome) {
  const auto pasta = teste::PastaTemporaria(nome);
  plataforma::config::DefinirPastaPrograma(pasta);
  plataforma::config::ArquivoIni cred(broker.ArquivoCredenciais());
  plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
  dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
  teste::GravarTlsServidor(dat);
  dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
  dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
  dat.GravarTexto("ActiveMQ", "Porta", std::to_string(broker.Porta()));
  dat.GravarTexto("ActiveMQ", "Login", cred.LerTexto("ActiveMQ", "Login"));
  teste::ObedecerAdministracao(dat);
  dat.GravarTexto("ActiveMQ", "Senha", cred.LerTexto("ActiveMQ", "Senha"));
  dat.Salvar();
  return pasta;
}

TOpcoesDM Opcoes(const std::filesystem::path& pasta) {
  TOpcoesDM o;
  o.Pasta = pasta;
  o.PrimeiraPassagem = 10ms;
  o.IntervaloVigia = 200ms;
  o.TrabalhadoresRemoto = 2;
  return o;
}

TEST(Broker, FalhouComOBrokerForaEOkQuandoEleVolta) {
  ServidorDataBase_Intf::Registrar();
  teste::BrokerPrivado broker("dbc_broker");
  broker.Parar();
  const auto pasta = PastaComBroker(broker, "dbc_broker_host");
  teste::LacoPrincipal laco;
  auto dm = std::make_unique<TdmPrincipal>(laco.Io(), Opcoes(pasta));
  asio::post(laco.Io(), [&] { dm->Iniciar(); });
  const auto logs = pasta / "Logs" / "DBClient";
  ASSERT_TRUE(teste::Esperar([&] { return LerLogs(logs).find("Gerenciamento ActiveMQ Falhou") != std::string::npos; }));
  EXPECT_TRUE(dm->ServidorAtivo());  // the remote-call server does not wait for the broker
  broker.Iniciar();
  EXPECT_TRUE(
      teste::Esperar([&] { return LerLogs(logs).find("Gerenciamento ActiveMQ Ok") != std::string::npos; }, 60s));
  // The broker password never reaches a log.
  plataforma::config::ArquivoIni cred(broker.ArquivoCredenciais());
  const std::string senha = cred.LerTexto("ActiveMQ", "Senha");
  ASSERT_FALSE(senha.empty());
  EXPECT_EQ(LerLogs(logs).find(senha), std::string::npos);
  laco.Executar([&] { dm->Parar(); });
  EXPECT_EQ(dmPrincipal(), nullptr);
  dm.reset();
}

// With the broker up from the start, the start logs "Ok" and never a failure: the pass that
// starts the link does not report it before its first attempt has run.
TEST(Broker, ComOBrokerNoArOInicioSoRegistraOk) {
  ServidorDataBase_Intf::Registrar();
  teste::BrokerPrivado broker("dbc_broker_ok");
  const auto pasta = PastaComBroker(broker, "dbc_broker_ok_host");
  teste::LacoPrincipal laco;
  auto dm = std::make_unique<TdmPrincipal>(laco.Io(), Opcoes(pasta));
  asio::post(laco.Io(), [&] { dm->Iniciar(); });
  const auto logs = pasta / "Logs" / "DBClient";
  ASSERT_TRUE(
      teste::Esperar([&] { return LerLogs(logs).find("Gerenciamento ActiveMQ Ok") != std::string::npos; }, 60s));
  EXPECT_EQ(LerLogs(logs).find("Gerenciamento ActiveMQ Falhou"), std::string::npos);
  laco.Executar([&] { dm->Parar(); });
  dm.reset();
}

}  // namespace
