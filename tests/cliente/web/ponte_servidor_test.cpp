// The page bridge's own work on the server: a page asks for the address of a position and the
// bridge answers later through the asynchronous map service of a real PonteCliente (local
// Firebird server, loopback TCP), whose map gateway is a fake on 127.0.0.1. The main thread
// keeps serving the page meanwhile; a server that fails gives "null".
#include "tests/cliente/web/paginas_suporte.h"
#include "tests/servidores/dbclient/servicos_suporte.h"
#include "tests/cliente/web/gateway_falso.h"

#include "cliente/base/unFormSkin.h"
#include <nlohmann/json.hpp>

namespace teste_paginas {
namespace {

class PonteServidor : public teste_srv::Servicos {
protected:
  const char* Nome() const override { return "cli_web_ponte"; }
  void ConfigurarServidor(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("MapLink", "Host", "127.0.0.1");
    dat.GravarTexto("MapLink", "Port", gateway.Porta());
    dat.GravarTexto("MapLink", "TempoLimite", "1500");
    dat.GravarBooleano("GeoCode", "Zenthar", true);
  }
  GatewayFalso gateway;
};

TEST_F(PonteServidor, EnderecoPeloServicoDeMapas) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  TDonoTeste dono;
  TPaginaCarregada p(&dono, "Teste", {}, &c.canal);
  ASSERT_TRUE(p.Pronta());

  gateway.Responder("Rua A, 10 - São Paulo");
  // A decimal comma reads as a point; six decimals go to the server.
  EXPECT_EQ(p.Externo("BuscarEndereco", R"(["-23,5", "-46.6000004"])").Json().toString(), "Rua A, 10 - São Paulo");
  ASSERT_FALSE(gateway.Payloads().empty());
  EXPECT_EQ(gateway.Payloads().back(), "-23.5,-46.6");

  gateway.Responder(R"(0012{"rua":"B"})");
  EXPECT_EQ(p.Externo("BuscarEndereco", R"(["-23.5", "-46.6"])").Json().toString(), R"({"rua":"B"})");
  gateway.Responder(R"(00{"rua":"C"})");
  EXPECT_EQ(p.Externo("BuscarEnderecoMostrandoAguarde", R"(["-23.5", "-46.6"])").Json().toString(), R"({"rua":"C"})");
  // The wait dialog went with the answer.
  EXPECT_TRUE(teste_cliente::Aguardar([] {
    for (auto* w : QApplication::topLevelWidgets())
      if (qobject_cast<cliente::TfrmAguarde*>(w)) return false;
    return true;
  }));

  // While the gateway keeps the server waiting, the page is served: the answer comes later.
  gateway.Mudo = true;
  auto endereco = p.pagina.Chamar("externo", R"(["BuscarEndereco", ["1", "2"]])");
  EXPECT_EQ(p.Chamar("setZoom", "[9]").Texto, "9");
  EXPECT_FALSE(endereco.isFinished());
  const TResposta r = Aguardar(endereco);
  EXPECT_TRUE(r.Ok);
  EXPECT_FALSE(r.Json().toString().isEmpty());

  // A screen closed while its address search waits takes the wait dialog with its bridge.
  const auto aguardando = [] {
    for (auto* w : QApplication::topLevelWidgets())
      if (qobject_cast<cliente::TfrmAguarde*>(w)) return true;
    return false;
  };
  auto outro = std::make_unique<cliente::web::TExternalContainer>(&dono, nullptr, &c.canal, nullptr);
  EXPECT_TRUE(outro->External()->BuscarEnderecoMostrandoAguarde("1", "2").contains("t"));
  EXPECT_TRUE(aguardando());
  outro.reset();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return !aguardando(); }));
}

// A correction that moves satellite positions 1 degree north and marks the routes it passes.
class TCorrecaoTeste : public cliente::web::ICorrecaoPagina {
public:
  void CorrigirSateliteParaMapa(double& x, double& y) override { y += 1; }
  std::string CorrigirRota(const std::string& rota) override { return "corrigida:" + rota; }
  std::string PontoCorrigido(double x, double y) override {
    return Json({{"latS", y}, {"lngS", x}, {"latV", y}, {"lngV", x}}).dump();
  }
  using Json = nlohmann::json;
};

TEST_F(PonteServidor, RotaPeloServicoDeMapasComACorrecao) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  TCorrecaoTeste correcao;
  TDonoTeste dono;
  cliente::web::TExternalContainer container(&dono, &correcao, &c.canal, nullptr);
  cliente::web::PaginaMapa pagina(PastaDeTeste(), {}, nullptr, container.External());
  pagina.resize(640, 480);
  pagina.show();
  pagina.Carregar("Teste");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return pagina.Pronta(); }, 60s));
  auto rota = [&](const char* tipo) {
    const QString args = QString(R"(["BuscarRota", ["-23,5", "-46.5", "-24", "-47", "%1"]])").arg(tipo);
    return Aguardar(pagina.Chamar("externo", args));
  };
  gateway.Responder("[rota]");
  // On the satellite layer the positions go corrected to the map layer.
  EXPECT_EQ(rota("S").Json().toString(), "corrigida:[rota]");
  EXPECT_EQ(gateway.Payloads().back(), "-22.5,-46.5,-23,-47");
  // On the map layer they go as they are; the answer is corrected all the same.
  EXPECT_EQ(rota("V").Json().toString(), "corrigida:[rota]");
  EXPECT_EQ(gateway.Payloads().back(), "-23.5,-46.5,-24,-47");
}

TEST_F(PonteServidor, ServidorQueFalhaDaNull) {
  // No server behind the channel: the call fails and the page gets "null" (and "" for the
  // Google form).
  remoto::Canal morto({.Host = "127.0.0.1",
                       .Porta = static_cast<uint16_t>(teste::PortaLivre()),
                       .TempoLimite = std::chrono::milliseconds(500)});
  TPaginaCarregada p(nullptr, "Teste", {}, &morto);
  ASSERT_TRUE(p.Pronta());
  EXPECT_EQ(p.Externo("BuscarEndereco", R"(["-23.5", "-46.6"])").Json().toString(), "null");
  EXPECT_EQ(p.Externo("BuscarRota", R"(["1", "2", "3", "4", "V"])").Json().toString(), "null");
  EXPECT_EQ(p.Externo("BuscarEnderecoGoogle", R"([1, 2, 0])").Json().toString(), "");
  // Without a login the server refuses the map service: "null" too.
  auto& c = NovoCliente();
  TPaginaCarregada q(nullptr, "Teste", {}, &c.canal);
  ASSERT_TRUE(q.Pronta());
  EXPECT_EQ(q.Externo("BuscarEndereco", R"(["-23.5", "-46.6"])").Json().toString(), "null");
}

}  // namespace
}  // namespace teste_paginas
