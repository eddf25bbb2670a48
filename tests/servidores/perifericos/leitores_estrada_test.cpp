// The card readers' commands over the whole road, on a private ActiveMQ and a seeded database on
// the Firebird server: the device-data store (in this process) -> the application server
// (PonteCliente) -> PortaMifare / PortaRFID / PortaCAN -> EnlaceTunel -> the reader behind a simulated unit,
// and the reader's answer back the same way into the store's rows. Each program runs as its own
// broker user on a broker with the destination rights, and the broker refuses none of them
// anything.
#include <gtest/gtest.h>

#include <signal.h>

#include <mutex>

#include <nlohmann/json.hpp>

#include "ferramentas/simulador/simulador.h"
#include "servidores/dbdispositivos/uProcessarCAN.h"
#include "servidores/dbdispositivos/uProcessarEstatistico.h"
#include "servidores/dbdispositivos/uProcessarMifare.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uProcessarPerifericos.h"
#include "servidores/dbdispositivos/uProcessarRFID.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/hex.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/tls.h"

namespace {

using namespace teste_dbd;
using teste::Hex;
using teste::ParaHex;
using Json = nlohmann::ordered_json;

using teste::PortaAberta;

class LeitoresEstrada : public GravadorComBroker<LeitoresEstrada> {
public:
  static constexpr bool kDireitosBroker = true;

protected:
  struct TRecebido {
    std::string serie;
    int destino;
    std::string bytes;
  };

  void SetUp() override {
    recusasAntes = Broker().Recusas().size();
    PrepararBanco("leitores_estrada", true);
    Habilitar("RFID");
    Habilitar("Mifare");
    Habilitar("CAN");
    // The statistics worker knows a vehicle whose tracker type has the '$51' calibration item and
    // that belongs to a configuration group: vehicle 1, whose CAN reader asks for its telemetry.
    Executar(*banco, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'CG', 1, 'F')");
    Executar(*banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1 WHERE CODIGO = 1");
    Executar(*banco,
             "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO) "
             "VALUES (51, 1, 'FATOR K', '$51')");
    IniciarGravador();
    ASSERT_TRUE(Aguardar(
        [&] {
          auto r = dbd::Perifericos().RFID();
          auto m = dbd::Perifericos().Mifare();
          auto c = dbd::Perifericos().CAN();
          // The CAN reader's report makes its requests only from workers that know its vehicle.
          auto e = dbd::Registro().Estatistico();
          return r && r->VeiculosEmCache() > 0 && m && m->VeiculosEmCache() > 0 && c && c->VeiculosEmCache() > 0 && e &&
                 e->VeiculosCarregados() > 0;
        },
        60s));
    portaTunel = teste::PortaLivre();
    portaPonte = teste::PortaLivre();
    for (const char* nome : {"EnlaceTunel", "PortaRFID", "PortaMifare", "PortaCAN", "PonteCliente"}) {
      const auto dir = pasta / nome;
      std::filesystem::create_directories(dir);
      plataforma::config::ArquivoIni dat(dir / (std::string(nome) + ".dat"));
      teste::GravarActiveMQ(dat, CredenciaisDe(nome), Broker().Porta());
      dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
      dat.GravarTexto("ActiveMQ", "Identificador", std::string(nome) + "Teste");
      dat.GravarTexto("Log", "Level", "stDebug");
      if (std::string(nome) == "EnlaceTunel") dat.GravarInteiro("Configuracoes", "Port", portaTunel);
      if (std::string(nome) == "PonteCliente") {
        dat.GravarTexto("Servidor", "PortaServer", std::to_string(portaPonte));
        teste::GravarTlsServidor(dat);
        dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
        dat.GravarTexto("ServidorTramix", "Porta", std::to_string(teste::PortaLivre()));
        dat.GravarTexto("AcessoRemoto", "PortaIntegrador", std::to_string(teste::PortaLivre()));
      }
      dat.Salvar();
    }
    teste::GravarArquivo(pasta / "PonteCliente" / "PonteCliente.con",
                         teste::TextoConexaoDoPrograma(teste::TextoConexaoTcp(arquivo), "PonteCliente"));
    ponte.Iniciar(PONTECLIENTE_EXE, pasta / "PonteCliente");
    rfid.Iniciar(PORTARFID_EXE, pasta / "PortaRFID");
    mifare.Iniciar(PORTAMIFARE_EXE, pasta / "PortaMifare");
    can.Iniciar(PORTACAN_EXE, pasta / "PortaCAN");
    tunel.Iniciar(ENLACETUNEL_EXE, pasta / "EnlaceTunel");
    // Each reader server takes the store's time-zone list once its broker reader is up.
    for (const char* nome : {"PortaRFID", "PortaMifare", "PortaCAN"}) {
      const std::string n = nome;
      const std::string logs = "Quorel/" + std::string(n == "PortaRFID" ? "Rfid" : n == "PortaCAN" ? "Can" : "Mifare");
      ASSERT_TRUE(Aguardar(
          [&] { return teste_dbd::LinhasDoLog(pasta / nome, "", "Lista de horário de GMT OK", logs) > 0; }, 60s))
          << nome;
    }
    ASSERT_TRUE(Aguardar([&] { return PortaAberta(portaTunel); }, 60s)) << "tunnel";
    ASSERT_TRUE(Aguardar([&] { return PortaAberta(portaPonte); }, 90s)) << "application server";
    // The store hands its commands to the application server and the reader servers hand theirs
    // to the tunnel on topics without a durable subscription: one published before that program's
    // broker reader is subscribed is lost. Both open their ports before their broker readers are
    // up, so the unit talks only once each reader has its subscription confirmed.
    for (const auto& [nome, logs] : {std::pair{"PonteCliente", "ActiveMQ/Leitor/DBClient"},
                                     std::pair{"EnlaceTunel", "ActiveMQ/Leitor/TunelQuorel"}}) {
      ASSERT_TRUE(Aguardar(
          [&] {
            return teste_dbd::LinhasDoLog(pasta / nome, "logLeitor", "Conexão estabelecida com sucesso!", logs) > 0;
          },
          90s))
          << nome << " has no subscription on the broker";
    }
  }
  void TearDown() override {
    if (sim) sim->Parar();
    sim.reset();
    tunel.Parar(SIGTERM);
    can.Parar(SIGTERM);
    mifare.Parar(SIGTERM);
    rfid.Parar(SIGTERM);
    ponte.Parar(SIGTERM);
    GravadorComBroker::TearDown();
    EXPECT_EQ(Broker().Recusas(recusasAntes), std::vector<std::string>{})
        << "the broker refused a program of the road a destination";
  }

  // Unit N0000001.. with its readers: the RFID reader's next event numbered `primeiroEvento`, the
  // readers' configuration checksum `crc`, the CAN reader asking for its telemetry or not.
  void IniciarSimulador(int inicio, uint16_t primeiroEvento = 1, uint16_t crc = 0x1234, bool telemetria = false) {
    simulador::TOpcoes o;
    o.Porta = static_cast<uint16_t>(portaTunel);
    o.Quantidade = 1;
    o.Inicio = inicio;
    o.Intervalo = std::chrono::milliseconds(0);
    o.PrimeiroEventoCartao = primeiroEvento;
    o.CrcLeitores = crc;
    o.TelemetriaCAN = telemetria;
    sim = std::make_unique<simulador::TSimulador>(o);
    sim->AoComando = [this](const std::string& serie, uint8_t destino, const std::string& bytes) {
      std::lock_guard g(trava);
      recebidos.push_back({serie, destino, bytes});
    };
    sim->Iniciar();
    ASSERT_TRUE(Aguardar([&] { return sim->Contadores().RespostasLogin.load() > 0; }, 30s));
  }
  std::vector<std::string> RecebidosPor(int destino) {
    std::lock_guard g(trava);
    std::vector<std::string> r;
    for (const auto& x : recebidos)
      if (x.destino == destino) r.push_back(x.bytes);
    return r;
  }

  size_t recusasAntes = 0;
  int portaTunel = 0, portaPonte = 0;
  teste::ProgramaFilho ponte, rfid, mifare, can, tunel;
  std::unique_ptr<simulador::TSimulador> sim;
  std::mutex trava;
  std::vector<TRecebido> recebidos;
};

// A Mifare reader reporting batch 0 gets the company's whole driver list: "257" with 8 bytes per
// badge (1A2B, 00000000000000FF), then "259" with the badges' checksum 324 and the batch.
TEST_F(LeitoresEstrada, LeitorMifareNoLoteZeroRecebeAListaEOFechamento) {
  IniciarSimulador(1);
  sim->EnviarLeitor(0, 31);
  ASSERT_TRUE(Aguardar([&] { return RecebidosPor(31).size() >= 2; }, 120s))
      << "the reader got " << RecebidosPor(31).size() << " commands";
  const auto r = RecebidosPor(31);
  // Badges in the order of their 16-digit codes.
  EXPECT_EQ(ParaHex(r[0]), ParaHex(Hex("00000000000000FF 0000000000001A2B")));
  ASSERT_EQ(r[1].size(), 4u) << ParaHex(r[1]);
  EXPECT_EQ(ParaHex(r[1].substr(0, 2)), ParaHex(Hex("0144")));
  // The closing command carries the company's batch, which the store opened for these badges.
  const auto lote = Contar(*banco, "SELECT LOTE_RFID FROM EMPRESAS WHERE CODIGO = 1");
  EXPECT_GT(lote, 0);
  EXPECT_EQ((static_cast<uint8_t>(r[1][2]) << 8) | static_cast<uint8_t>(r[1][3]), lote);
  // The reader took each command once.
  EXPECT_EQ(r.size(), 2u);
}

// The demonstration reader of vehicle 1 is at event 10 in the store; its event 13 comes next, so the
// store asks ("BRF" -> "247") for its events after 10. The reader answers 11-13 in two packets,
// which the store keeps once each (13 too, which it had not stored when it came alone).
TEST_F(LeitoresEstrada, BaixaDoLeitorRFIDPelaEstradaGuardaCadaEventoUmaVez) {
  IniciarSimulador(1, 13);
  sim->EnviarLeitor(0, 13);
  ASSERT_TRUE(Aguardar([&] { return !RecebidosPor(13).empty(); }, 120s)) << "no download asked of the reader";
  EXPECT_EQ(ParaHex(RecebidosPor(13)[0]), ParaHex(Hex("6BF7 000A")));
  ASSERT_TRUE(Aguardar(
      [&] {
        return Contar(*banco, "SELECT ULTIMO_PACOTE_RFID FROM DISPOSITIVOS_INFO_RFID WHERE CODIGODISPOSITIVO = 1") ==
               13;
      },
      60s));
  EXPECT_EQ(sim->Contadores().BaixasLeitores.load(), 1u);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM RFID_EVENTOS WHERE ORIGEM = '13'"), 3);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(DISTINCT ID_PACOTE) FROM RFID_EVENTOS WHERE ORIGEM = '13'"), 3);
}

// A CAN reader reporting another configuration checksum (0x9999) and asking for its telemetry gets
// its configuration group ("256": 200 bytes, the format version at $00, the vehicle's checksum 4660
// at $C6) and the telemetry request ("244").
TEST_F(LeitoresEstrada, LeitorCANRecebeOGrupoEOPedidoDeTelemetria) {
  IniciarSimulador(1, 1, 0x9999, true);
  sim->EnviarLeitor(0, 12);
  ASSERT_TRUE(Aguardar([&] { return RecebidosPor(12).size() >= 2; }, 120s))
      << "the reader got " << RecebidosPor(12).size() << " commands";
  std::string cg, estatistico;
  for (const auto& b : RecebidosPor(12)) (b.size() == 204 ? cg : estatistico) = b;
  ASSERT_EQ(cg.size(), 204u);
  EXPECT_EQ(ParaHex(cg.substr(0, 4)), ParaHex(Hex("6B00 00C8")));
  EXPECT_EQ(static_cast<uint8_t>(cg[4]), 1);
  EXPECT_EQ(ParaHex(cg.substr(4 + 0xC6, 2)), ParaHex(Hex("1234")));
  EXPECT_EQ(static_cast<uint8_t>(cg[4 + 1]), 0xFF);  // positions the group does not set
  ASSERT_GE(estatistico.size(), 2u);
  EXPECT_EQ(ParaHex(estatistico.substr(0, 2)), ParaHex(Hex("6BF4")));
  EXPECT_TRUE(estatistico.size() == 6 || estatistico.size() == 8) << ParaHex(estatistico);
}

}  // namespace
