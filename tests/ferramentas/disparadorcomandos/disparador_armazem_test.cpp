// The command sender beside the real device-data store (private broker, database served by the
// Firebird server): "CAN" with 1B2C for a unit becomes a pending command whose parameters are
// "p" 1B 2C, "ZORO" with ABC one of "k" AB.
#include <gtest/gtest.h>

#include "ferramentas/disparadorcomandos/nucleo.h"
#include "plataforma/base/cp1252.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/mensageria.h"

using namespace teste_dbd;

namespace {

// The broker has the destination rights: the store runs as its own user, the sender with the AVL
// server's settings as the device servers', and the broker refuses them nothing.
class DisparadorArmazem : public GravadorComBroker<DisparadorArmazem> {
public:
  static constexpr bool kDireitosBroker = true;

protected:
  void SetUp() override {
    recusasAntes = Broker().Recusas().size();
    PrepararBanco("disparador_armazem");
    IniciarGravador();
    ASSERT_TRUE(Aguardar([&] { return dbd::Registro().EnvioComandos() != nullptr; }));
    dbd::Registro().EnvioComandos()->DefinirSaida([this](const TipoGeoReferenciamento_Intf::TComandoDispositivo& c) {
      std::lock_guard g(m);
      comandos.push_back({c.NumeroSerie, plataforma::Utf8ParaCp1252(c.Parametros)});
    });
    // The sender reads the AVL server's settings from its own folder: the store's, here.
    plataforma::config::ArquivoIni avl(pasta / "PortaAVL.dat");
    teste::GravarActiveMQ(avl, CredenciaisDe("DisparadorComandos"), Broker().Porta());
    avl.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    avl.Salvar();
  }
  void TearDown() override {
    GravadorComBroker::TearDown();
    EXPECT_EQ(Broker().Recusas(recusasAntes), std::vector<std::string>{});
  }
  size_t recusasAntes = 0;
  std::mutex m;
  std::vector<std::pair<std::string, std::string>> comandos;
};

TEST_F(DisparadorArmazem, PendenciaChegaAoConstrutorDeComandos) {
  disparador::TDMPrincipal dm;
  ASSERT_EQ(dm.VerificarConexao(), std::chrono::milliseconds(10000));
  dm.EnviarComando("N0000001", 2, "1B2C");
  dm.EnviarComando("N0000002", 0, "ABC");
  ASSERT_TRUE(Aguardar([&] {
    std::lock_guard g(m);
    return comandos.size() == 2;
  })) << teste_msg::LerLogs(pasta / "Logs" / "DBDispositivos");
  std::lock_guard g(m);
  std::sort(comandos.begin(), comandos.end());
  EXPECT_EQ(comandos[0], std::make_pair(std::string("N0000001"), std::string("p\x1B\x2C")));
  EXPECT_EQ(comandos[1], std::make_pair(std::string("N0000002"), std::string("k\xAB")));
}

}  // namespace
