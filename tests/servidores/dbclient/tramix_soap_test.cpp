// Partner bus commands end to end: PonteCliente on a database of the local Firebird server, SOAP
// requests over loopback HTTP to its listener (peers and credentials checked), the commands that
// reach the dispatch (the command road's entry replaced), and the remote-call channel refused
// unless a setting allows it to a server account.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <cmath>

#include "plataforma/http/registro_soap.h"
#include "plataforma/base/senha.h"
#include "servidores/dbclient/servicos/ServicoTramix_Impl.h"

namespace {

using namespace teste_srv;
namespace tgr = TipoGeoReferenciamento_Intf;

// "BUS:senha-do-bus" as the listener keeps it: pbkdf2_sha256, 1000 iterations.
std::string HashBus() {
  const std::string sal = "0123456789abcdef";
  const auto h = plataforma::Pbkdf2Sha256("senha-do-bus", sal, 1000, 32);
  auto b64 = [](std::string_view d) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    size_t i = 0;
    for (; i + 2 < d.size(); i += 3) {
      const uint32_t v = (uint8_t(d[i]) << 16) | (uint8_t(d[i + 1]) << 8) | uint8_t(d[i + 2]);
      r += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
    }
    if (d.size() - i == 1) {
      const uint32_t v = uint8_t(d[i]) << 16;
      r += {t[v >> 18], t[(v >> 12) & 63], '=', '='};
    } else if (d.size() - i == 2) {
      const uint32_t v = (uint8_t(d[i]) << 16) | (uint8_t(d[i + 1]) << 8);
      r += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
    }
    return r;
  };
  return fmt::format("pbkdf2_sha256$1000${}${}", b64(sal), b64(std::string(h.begin(), h.end())));
}

struct Comando {
  int codigo, dispositivo;
  std::vector<std::string> parametros;
};

std::string EnvelopeBus(const std::vector<Comando>& cs) {
  std::string itens;
  for (const auto& c : cs) {
    std::string ps;
    for (const auto& p : c.parametros) ps += "<string>" + p + "</string>";
    itens += fmt::format(
        "<TComandoDispositivoBus><Codigo>{}</Codigo><CodigoDispositivo>{}</CodigoDispositivo><CodigoVeiculo>10"
        "</CodigoVeiculo><DataHoraTimeOut>2024-01-02T00:05:00</DataHoraTimeOut><Parametros>ignorado</Parametros>"
        "<ParametrosList>{}</ParametrosList></TComandoDispositivoBus>",
        c.codigo, c.dispositivo, ps);
  }
  return R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
         R"(<soap:Body><EnviarComandoBus xmlns="urn:ServidorDataBase"><LComandos>)" +
         itens + "</LComandos></EnviarComandoBus></soap:Body></soap:Envelope>";
}

class Tramix : public Servicos {
protected:
  const char* Nome() const override { return "dbc_tramix"; }
  void ConfigurarServidor(plataforma::config::ArquivoIni& dat) override {
    portaSoap = teste::PortaLivre();
    dat.GravarTexto("ServidorTramix", "Porta", std::to_string(portaSoap));
    dat.GravarTexto("ServidorTramix", "TempoLimite", "1000");
    dat.GravarTexto("ChamadaRemota", "ContasServidor", "ADMIN1");
    Configurar(dat);
  }
  void PrepararBanco() override {
    for (
        const auto& s : {
            "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGODISPOSITIVO, CODIGOVEICULO, STATUS) VALUES (5, 100, 10, 'P')",
            "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGODISPOSITIVO, CODIGOVEICULO, STATUS) VALUES (7, 100, 10, 'P')",
            "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGODISPOSITIVO, CODIGOVEICULO, STATUS) VALUES (8, 100, 10, 'F')",
        })
      Executar(s);
  }
  void SetUp() override {
    Servicos::SetUp();
    if (HasFatalFailure()) return;
    dbclient::TEntradasComandos e;
    e.AdicionarComando = [this](const tgr::TComandoDispositivo& k, const std::string& guid) {
      std::lock_guard g(m);
      const double minutos = std::round(k.DataHoraTimeOut * 1440);
      entregues.push_back(fmt::format("{}|{}|{}min|{}", k.Codigo, k.Parametros, minutos, guid.size()));
      return true;
    };
    dm->DefinirEntradasComandos(std::move(e));
  }
  virtual void Configurar(plataforma::config::ArquivoIni&) {}

  // One POST to the listener from `origem` (a loopback address); answers "<status> <body>".
  std::string Postar(const std::string& corpo, const std::string& origem = "127.0.0.1", const std::string& extra = "",
                     const std::string& caminho = "/WSServidorTramix", std::optional<size_t> declarado = {}) {
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    s.open(asio::ip::tcp::v4());
    s.bind(asio::ip::tcp::endpoint(asio::ip::make_address(origem), 0));
    s.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), portaSoap));
    const std::string req = fmt::format(
        "POST {} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: "
        "\"urn:ServidorDataBase-ServicoTramix#EnviarComandoBus\"\r\n{}Content-Length: {}\r\n\r\n{}",
        caminho, extra, declarado.value_or(corpo.size()), corpo);
    asio::write(s, asio::buffer(req));
    std::string r;
    asio::error_code ec;
    asio::read(s, asio::dynamic_buffer(r), ec);
    const size_t sp = r.find(' ');
    const size_t corpoIni = r.find("\r\n\r\n");
    if (sp == std::string::npos || corpoIni == std::string::npos) return r;
    return r.substr(sp + 1, 3) + " " + r.substr(corpoIni + 4);
  }
  std::vector<std::string> Entregues() {
    std::lock_guard g(m);
    return entregues;
  }

  uint16_t portaSoap = 0;
  std::mutex m;
  std::vector<std::string> entregues;
};

TEST_F(Tramix, ComandosDoBarramentoChegamAoDespacho) {
  const std::string r = Postar(EnvelopeBus({{5, 100, {"A", "B"}}, {0, 100, {"X"}}, {7, 100, {}}}));
  EXPECT_EQ(r.substr(0, 3), "200") << r;
  EXPECT_NE(r.find("EnviarComandoBusResponse"), std::string::npos);
  // Code 0 dropped; the parameters each followed by CR; only the time of day of the time-out; the
  // request's identifier (22 characters) in place of a session.
  EXPECT_EQ(Entregues(), (std::vector<std::string>{"5|A\rB\r|5min|22", "7||5min|22"}));
}

TEST_F(Tramix, CodigoDeOutroDispositivoOuNaoPendenteRecusado) {
  const std::string r = Postar(EnvelopeBus({{5, 101, {"A"}}, {8, 100, {"A"}}, {7, 100, {"C"}}, {9, 100, {}}}));
  EXPECT_EQ(r.substr(0, 3), "200") << r;
  // 5 belongs to unit 100, 8 is finished; 9 names no row and goes on.
  EXPECT_EQ(Entregues(), (std::vector<std::string>{"7|C\r|5min|22", "9||5min|22"}));
  EXPECT_TRUE(teste::Esperar([&] { return Contar("comando 5 do dispositivo 101 recusado") == 1; }, 10s));
  EXPECT_TRUE(teste::Esperar([&] { return Contar("comando 8 do dispositivo 100 recusado") == 1; }, 10s));
}

TEST_F(Tramix, PedidoMalFormadoRecebeFalhaEOuvinteContinua) {
  struct Caso {
    std::string corpo, trecho;
  };
  const std::vector<Caso> casos = {
      {"<nao-fecha", "faultstring"},
      {R"(<!DOCTYPE x [<!ENTITY a "aaaa">]><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><EnviarComandoBus/></soap:Body></soap:Envelope>)",
       "DTD"},
      {R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><Outra/></soap:Body></soap:Envelope>)",
       "EnviarComandoBus"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.corpo);
    const std::string r = Postar(c.corpo);
    EXPECT_EQ(r.substr(0, 3), "500") << r;
    EXPECT_NE(r.find("SOAP-ENV:Fault"), std::string::npos) << r;
    EXPECT_NE(r.find(c.trecho), std::string::npos) << r;
  }
  // Beyond 2 MB: refused before it is read.
  EXPECT_EQ(Postar("", "127.0.0.1", "", "/WSServidorTramix", (2u << 20) + 1).substr(0, 3), "413");
  EXPECT_TRUE(Entregues().empty());
  EXPECT_EQ(Postar(EnvelopeBus({{7, 100, {}}})).substr(0, 3), "200");
  EXPECT_EQ(Entregues().size(), 1u);
}

TEST_F(Tramix, PedidoLentoDemaisDerrubado) {
  // Half a head, then nothing: the listener drops the connection after its time limit (1 s here).
  asio::io_context io;
  asio::ip::tcp::socket s(io);
  s.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), portaSoap));
  asio::write(s, asio::buffer(std::string("POST /WSServidorTramix HTTP/1.1\r\nContent-Le")));
  std::string r;
  asio::error_code ec;
  asio::read(s, asio::dynamic_buffer(r), ec);
  EXPECT_TRUE(ec == asio::error::eof || ec == asio::error::connection_reset) << ec.message();
  EXPECT_EQ(r, "");
  // And it still serves.
  EXPECT_EQ(Postar(EnvelopeBus({{7, 100, {}}})).substr(0, 3), "200");
}

TEST_F(Tramix, OrigemNaoListadaRecebe403) {
  const std::string r = Postar(EnvelopeBus({{7, 100, {}}}), "127.0.0.2");
  EXPECT_EQ(r.substr(0, 3), "403") << r;
  EXPECT_EQ(Postar(EnvelopeBus({{7, 100, {}}}), "127.0.0.1", "", "/outro").substr(0, 3), "404");
  EXPECT_TRUE(Entregues().empty());
  EXPECT_TRUE(teste::Esperar([&] { return Contar("pedido de 127.0.0.2 recusado") == 1; }, 10s));
}

TEST_F(Tramix, ChamadaRemotaDesligadaRecusada) {
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));
  sdb::TServicoTramix_Proxy tramix(c.canal);
  sdb::ListaComandoBus l;
  l.Add().Codigo = 7;
  EXPECT_THROW(tramix.EnviarComandoBus(&l), std::exception);
  EXPECT_TRUE(Entregues().empty());
}

class TramixProtegido : public Tramix {
protected:
  void Configurar(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("ServidorTramix", "Usuario", "BUS");
    dat.GravarTexto("ServidorTramix", "SenhaHash", HashBus());
    dat.GravarBooleano("ServidorTramix", "ChamadaRemota", true);
  }
};

TEST_F(TramixProtegido, CredenciaisExigidas) {
  // "BUS:senha-do-bus", "BUS:errada" in Base64.
  EXPECT_EQ(Postar(EnvelopeBus({{7, 100, {}}})).substr(0, 3), "401");
  EXPECT_EQ(Postar(EnvelopeBus({{7, 100, {}}}), "127.0.0.1", "Authorization: Basic QlVTOmVycmFkYQ==\r\n").substr(0, 3),
            "401");
  EXPECT_TRUE(Entregues().empty());
  EXPECT_EQ(Postar(EnvelopeBus({{7, 100, {}}}), "127.0.0.1", "Authorization: Basic QlVTOnNlbmhhLWRvLWJ1cw==\r\n")
                .substr(0, 3),
            "200");
  EXPECT_EQ(Entregues().size(), 1u);
}

TEST_F(TramixProtegido, ChamadaRemotaSoDeContaDeServidor) {
  sdb::ListaComandoBus l;
  auto& b = l.Add();
  b.Codigo = 7;
  b.CodigoDispositivo = 100;
  b.GetParametrosList().Add("P");
  {
    Cliente& op = NovoCliente();
    ASSERT_TRUE(op.Entrar("OPERADOR1%PC1", "EMPRESA1"));
    sdb::TServicoTramix_Proxy tramix(op.canal);
    EXPECT_THROW(tramix.EnviarComandoBus(&l), std::exception);
    EXPECT_TRUE(Entregues().empty());
  }
  Cliente& srv = NovoCliente();
  ASSERT_TRUE(srv.Entrar("ADMIN1%PC2", "EMPRESA1"));
  sdb::TServicoTramix_Proxy tramix(srv.canal);
  tramix.EnviarComandoBus(&l);
  EXPECT_EQ(Entregues(), (std::vector<std::string>{"7|P\r|0min|22"}));
}

TEST(TramixConversao, CamposCopiadosEParametrosDaLista) {
  sdb::TComandoDispositivoBus b;
  b.Codigo = 3;
  b.CodigoAVL = 4;
  b.NumeroSerie = "N1";
  b.Parametros = "nao usado";
  b.DataHoraTimeOut = 45301 + 0.25;  // 6 h
  b.GetParametrosList().Add("A");
  auto c = dbclient::TServicoTramix::Converter(b);
  EXPECT_EQ(c->Codigo, 3);
  EXPECT_EQ(c->CodigoAVL, 4);
  EXPECT_EQ(c->NumeroSerie, "N1");
  EXPECT_EQ(c->Parametros, "A\r");
  EXPECT_DOUBLE_EQ(c->DataHoraTimeOut, 0.25);
}

}  // namespace

namespace {

TEST_F(Tramix, WsTamukRegistradoDasConfiguracoesSemEnderecoEmbutido) {
  auto& r = plataforma::http::RegistroServicosSoap::Global();
  // No endpoint in the settings: none registered.
  EXPECT_EQ(r.Valor("NewLibrary", "WsTamuk", "Location"), "");
  EXPECT_EQ(r.Valor("NewLibrary", "WsTamuk", "Type"), "SOAP");
  dbclient::RegistrarWsTamuk("http://127.0.0.1:10230/WsTamuk.asmx?WSDL", "http://127.0.0.1:10230/WsTamuk.asmx",
                             "http://tamuk.test/");
  EXPECT_EQ(r.Valor("NewLibrary", "", "Wsdl"), "http://127.0.0.1:10230/WsTamuk.asmx?WSDL");
  EXPECT_EQ(r.Valor("NewLibrary", "", "TargetNamespace"), "http://tamuk.test/");
  EXPECT_EQ(r.Valor("NewLibrary", "WsTamuk", "Location"), "http://127.0.0.1:10230/WsTamuk.asmx");
  EXPECT_EQ(r.Valor("NewLibrary", "WsTamuk", "remap_ConfimacaoCombustivel"), "http://tamuk.test/ConfimacaoCombustivel");
  size_t remaps = 0;
  for (const auto& [n, v] : r.Entradas("NewLibrary", "WsTamuk")) remaps += n.rfind("remap_", 0) == 0;
  EXPECT_EQ(remaps, 19u);
}

}  // namespace
