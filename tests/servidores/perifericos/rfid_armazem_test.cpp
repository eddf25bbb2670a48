// PortaRFID and PortaCAN in front of the real device-data store, on a private ActiveMQ and a
// seeded database served by the Firebird server (the demonstration fleet: vehicles 1-10 carry a
// CAN, an RFID and a Mifare reader behind their tracker): the readers' frames become rows.
#include <gtest/gtest.h>

#include <signal.h>

#include <nlohmann/json.hpp>

#include "servidores/dbdispositivos/uProcessarCAN.h"
#include "servidores/dbdispositivos/uProcessarPerifericos.h"
#include "servidores/dbdispositivos/uProcessarRFID.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/hex.h"
#include "tests/suporte/ambiente.h"

namespace {

using namespace teste_dbd;
using teste::Hex;
using Json = nlohmann::ordered_json;

// One card event (103 layout): sync serial, event synchroniser, 10/05/2019 14:30:00, a place, the
// event, a badge.
std::string Evento(int serial, int evento) {
  std::string c;
  c += static_cast<char>(serial >> 8);
  c += static_cast<char>(serial & 0xFF);
  c += Hex("0001 0E1E000A0513 0107AC00 00D6D800");
  c += static_cast<char>(evento);
  c += Hex("09 2B1A00000000000001 01 03") + "abc";
  return std::string(1, '\0') + static_cast<char>(c.size()) + c;
}
std::string Pacote(const std::string& dados) {
  std::string r = Hex("5B67 0001 0001");
  r += static_cast<char>(dados.size() >> 8);
  r += static_cast<char>(dados.size() & 0xFF);
  return r + Hex("0000") + dados;
}

class LeitoresArmazem : public GravadorComBroker<LeitoresArmazem> {
protected:
  void SetUp() override {
    PrepararBanco("leitores_armazem", true);
    Habilitar("RFID");
    Habilitar("CAN");
    // The statistics worker knows a vehicle whose tracker type has the '$51' calibration item and
    // that belongs to a configuration group: vehicle 1, whose CAN reader asks for its telemetry.
    Executar(*banco, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'CG', 1, 'F')");
    Executar(*banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1 WHERE CODIGO = 1");
    Executar(
        *banco,
        "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO) VALUES (51, 1, "
        "'FATOR K', '$51')");
    IniciarGravador();
    ASSERT_TRUE(Aguardar([&] {
      auto r = dbd::Perifericos().RFID();
      auto c = dbd::Perifericos().CAN();
      return r && r->VeiculosEmCache() > 0 && c && c->VeiculosEmCache() > 0;
    }));
    dbclient = Par("DBClient");
    tunel = Par("TunelQuorel");
    for (const char* nome : {"PortaRFID", "PortaCAN"}) {
      const auto dir = pasta / nome;
      std::filesystem::create_directories(dir);
      plataforma::config::ArquivoIni dat(dir / (std::string(nome) + ".dat"));
      teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais(), Broker().Porta());
      dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
      dat.GravarTexto("ActiveMQ", "Identificador", std::string(nome) + "Teste");
      dat.Salvar();
    }
    rfid.Iniciar(PORTARFID_EXE, pasta / "PortaRFID");
    can.Iniciar(PORTACAN_EXE, pasta / "PortaCAN");
    // each takes the store's time-zone list once its reader is up
    for (const char* nome : {"PortaRFID", "PortaCAN"}) {
      const std::string logs = std::string("Quorel/") + (std::string(nome) == "PortaRFID" ? "Rfid" : "Can");
      ASSERT_TRUE(Aguardar(
          [&] { return teste_dbd::LinhasDoLog(pasta / nome, "", "Lista de horário de GMT OK", logs) > 0; }, 60s))
          << nome;
    }
  }
  void TearDown() override {
    rfid.Parar(SIGTERM);
    can.Parar(SIGTERM);
    GravadorComBroker::TearDown();
  }
  void Processar(const std::string& topico, const std::string& serie, int periferico, const std::string& payload) {
    tunel->Enviar("/topic/norvale." + topico, {{"Sender", "Tunel1"}, {"Funcao", "Processar"}, {"persistent", "true"}},
                  Json{{"IDThread", 7},
                       {"NumeroSerieAVL", serie},
                       {"NumeroSerieMobile", ""},
                       {"Periferico", periferico},
                       {"Mensagem", plataforma::Cp1252ParaUtf8(payload)},
                       {"CodigoComando", 0},
                       {"TunelOrigem", "00"}}
                      .dump());
  }
  // The commands the store hands the application server, as one text per message.
  std::vector<std::string> ComandosAoDBClient(std::chrono::milliseconds espera, const std::string& procurado) {
    const auto fim = std::chrono::steady_clock::now() + espera;
    while (std::chrono::steady_clock::now() < fim) {
      auto q = dbclient->Receber(std::chrono::milliseconds(200));
      if (q && q->Comando == "MESSAGE") {
        comandos.push_back(q->Cabecalho("Funcao") + " " + q->Corpo);
        if (q->Corpo.find(procurado) != std::string::npos) break;
      }
    }
    return comandos;
  }
  bool Contem(const std::string& parte) {
    for (const auto& c : comandos)
      if (c.find(parte) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<plataforma::stomp::ClienteStomp> dbclient, tunel;
  teste::ProgramaFilho rfid, can;
  std::vector<std::string> comandos;
};

TEST_F(LeitoresArmazem, EventosDoLeitorRFIDViramLinhasEUmaFaltaPedeBaixa) {
  // The reader of vehicle 10 is at packet 10: events 11 and 12 are stored, in sequence.
  Processar("RfidQuorel", "N0000010", 13, Pacote(Evento(11, 11) + Evento(12, 12)));
  ASSERT_TRUE(Aguardar(
      [&] {
        return Contar(*banco, "SELECT ULTIMO_PACOTE_RFID FROM DISPOSITIVOS_INFO_RFID WHERE CODIGODISPOSITIVO = 10") ==
               12;
      },
      30s));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM RFID_EVENTOS WHERE ORIGEM = '13'"), 2);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM RFID_EVENTOS_INF_DIN"), 2);
  // Event 15 after 12: 13 and 14 are missing, so nothing is stored and the reader is asked for
  // its events from 12 on.
  Processar("RfidQuorel", "N0000010", 13, Pacote(Evento(15, 15)));
  ComandosAoDBClient(30s, "BRF");
  EXPECT_TRUE(Contem("BRF")) << "no download asked for the missing events";
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM RFID_EVENTOS WHERE ORIGEM = '13'"), 2);
  EXPECT_EQ(Contar(*banco, "SELECT ULTIMO_PACOTE_RFID FROM DISPOSITIVOS_INFO_RFID WHERE CODIGODISPOSITIVO = 10"), 12);
}

TEST_F(LeitoresArmazem, StatusDoCanGravaFirmwareEComparaOGrupo) {
  // CRC 0x9999 is not the vehicle's (4660); flag 1 asks for the telemetry download.
  Processar("CanQuorel", "N0000001", 12, Hex("5B0A") + "CAN1.0.0" + Hex("9999 01"));
  ASSERT_TRUE(Aguardar(
      [&] {
        return Contar(*banco,
                      "SELECT COUNT(*) FROM DISPOSITIVOS_CAN WHERE NUMERO_SERIE = 'N0000001' AND "
                      "VERSAO = 'CAN1.0.0'") == 1;
      },
      30s));
  // The store compared the reader's CRC with the vehicle's and makes it a configuration-group command.
  EXPECT_TRUE(Aguardar([&] { return LinhasDoLog("", "CRC_Can (39321) <> NovoCRC(4660)") > 0; }, 30s));
  // Both reach the application server as commands of the CAN reader ('12'): its configuration group
  // ("256", with the vehicle's checksum 4660 at $C6) and its telemetry download ("244").
  const auto fim = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < fim &&
         !(Contem("\"IdentificadorComando\":\"256\"") && Contem("\"IdentificadorComando\":\"244\"")))
    ComandosAoDBClient(1s, "\"IdentificadorComando\"");
  std::string cg, estatistico;
  for (const auto& c : comandos) {
    if (c.find("\"IdentificadorComando\":\"256\"") != std::string::npos) cg = c;
    if (c.find("\"IdentificadorComando\":\"244\"") != std::string::npos) estatistico = c;
  }
  ASSERT_FALSE(cg.empty()) << "no configuration group for the CAN reader";
  EXPECT_NE(cg.find("\"IdentificadorDispositivo\":\"12\""), std::string::npos) << cg;
  EXPECT_NE(cg.find("IDENTIFICACAO=$C6"), std::string::npos) << cg;
  EXPECT_NE(cg.find("VALORFIXO=4660"), std::string::npos) << cg;
  ASSERT_FALSE(estatistico.empty()) << "no telemetry download for the CAN reader";
  EXPECT_NE(estatistico.find("\"IdentificadorDispositivo\":\"12\""), std::string::npos) << estatistico;
  EXPECT_NE(estatistico.find("DataInicial="), std::string::npos) << estatistico;
}

}  // namespace
