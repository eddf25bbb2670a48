// The unit-state and peripheral functions through the whole store and its broker: a unit's new
// status reaches the application server, a card-reader batch is stored, and the functions that
// only entitled programs may send are refused from any other.
#include <gtest/gtest.h>

#include <algorithm>

#include "servidores/dbdispositivos/uProcessarIgnicao.h"
#include "servidores/dbdispositivos/uProcessarPerifericos.h"
#include "servidores/dbdispositivos/uProcessarRFID.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"

namespace {

using namespace dbd;
using namespace teste_dbd;
using json = nlohmann::json;

class PerifericosBroker : public GravadorComBroker<PerifericosBroker> {
protected:
  void SetUp() override {
    PrepararBanco("dbd_perif_broker");
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (1001, "
             "'P1001', 5, 'F')");
    Executar(*banco,
             "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, "
             "CODIGOAVLS) VALUES (1001, 1, 1001, 'F', 1)");
    Executar(*banco, "INSERT INTO DISPOSITIVOS_INFO_RFID (CODIGODISPOSITIVO, ULTIMO_PACOTE_RFID) VALUES (1, 10)");
    // A second unit with a card reader (N0000002, its last packet 50).
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (1002, "
             "'P1002', 5, 'F')");
    Executar(*banco,
             "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, "
             "CODIGOAVLS) VALUES (1002, 2, 1002, 'F', 2)");
    Executar(*banco, "INSERT INTO DISPOSITIVOS_INFO_RFID (CODIGODISPOSITIVO, ULTIMO_PACOTE_RFID) VALUES (2, 50)");
    Executar(*banco, "UPDATE DISPOSITIVOS SET NUMERO_SERIE = 'A0000003', CONECTADO = 'T' WHERE CODIGO = 3");
    Executar(*banco, "UPDATE DISPOSITIVOS SET NUMERO_SERIE = 'A0000004', CONECTADO = 'F' WHERE CODIGO = 4");
    if (!usuariosComandos.empty()) {
      plataforma::config::ArquivoIni dat(pasta / "GravadorDispositivos.dat");
      dat.GravarTexto("ActiveMQ", "UsuariosComandos", usuariosComandos);
      dat.Salvar();
    }
    Habilitar("RFID");
    Habilitar("APC");
    IniciarGravador();
    ASSERT_TRUE(Aguardar([&] {
      auto i = dbd::Perifericos().Ignicao();
      auto r = dbd::Perifericos().RFID();
      return i && i->VeiculosEmCache() > 0 && r && r->VeiculosEmCache() > 0 && dbd::Perifericos().APC();
    }));
    avl = Par("AVLQuorel");
  }
  void Pedir(const std::string& funcao, const json& corpo) {
    GravadorComBroker::Pedir(*avl, "AVLQuorel", funcao, corpo.dump());
  }
  std::string Texto(const std::string& sql) {
    plataforma::bd::TTransacao t(*banco);
    plataforma::bd::TComando q(t, sql);
    q.Executar();
    std::string r = q.Proximo() ? (q.Campo(0u).IsNull() ? "<null>" : q.Campo(0u).AsString()) : "<sem linha>";
    q.Fechar();
    t.Commit();
    return r;
  }

  std::string usuariosComandos;
  std::unique_ptr<plataforma::stomp::ClienteStomp> avl;
};

TEST_F(PerifericosBroker, StatusDeIgnicaoChegaAoDBClient) {
  auto dbclient = Par("DBClient");
  Pedir("AtualizarStatusIgnicao", {{"NumeroSerie", "N0000001"},
                                   {"IdentificadorTecnologia", "10"},
                                   {"DataHora", 46000.5},
                                   {"DataHoraGMT", 46000.625},
                                   {"StatusIgnicao", 2},
                                   {"StatusSensor1", "L"},
                                   {"StatusSensor2", "D"},
                                   {"StatusSensor3", "L"},
                                   {"StatusSensor4", "L"},
                                   {"StatusSensor5", "L"},
                                   {"StatusSensor6", "L"}});
  json status;
  const auto fim = std::chrono::steady_clock::now() + 15s;
  while (status.is_null() && std::chrono::steady_clock::now() < fim)
    if (auto q = dbclient->Receber(200ms); q && q->Cabecalho("Funcao") == "InformarNovoStatusVeiculo") {
      const json corpo = json::parse(q->Corpo);
      for (const auto& s : corpo.at("Lista"))
        if (s.at("NumeroSerie") == "N0000001") status = s;
    }
  ASSERT_FALSE(status.is_null());
  EXPECT_EQ(status.at("Ignicao"), "I");
  EXPECT_EQ(status.at("CodigoVeiculo"), 1);
  EXPECT_EQ(status.at("StatusSensor2"), "D");
  EXPECT_EQ(Texto("SELECT STATUS_IGNICAO FROM DISPOSITIVOS WHERE CODIGO = 1"), "I");
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM DISPOSITIVOS_STATUS_SENSOR_HIST WHERE CODIGOVEICULO = 1"), 1);
}

// The ignition worker keeps its statuses a moment before it stores them: a store stopped then
// leaves each status stored or unacknowledged (it comes again from the broker), never acknowledged
// and lost.
TEST_F(PerifericosBroker, StatusDeIgnicaoNaoConfirmadoAntesDeGravado) {
  constexpr int kStatus = 20;
  for (int i = 0; i < kStatus; ++i)
    Pedir("AtualizarStatusIgnicao", {{"NumeroSerie", "N0000001"},
                                     {"IdentificadorTecnologia", "10"},
                                     {"DataHora", 46000.5 + i / 86400.0},
                                     {"DataHoraGMT", 46000.625 + i / 86400.0},
                                     {"StatusIgnicao", i % 2},
                                     {"StatusSensor1", "L"},
                                     {"StatusSensor2", i % 2 ? "L" : "D"},
                                     {"StatusSensor3", "L"},
                                     {"StatusSensor4", "L"},
                                     {"StatusSensor5", "L"},
                                     {"StatusSensor6", "L"}});
  laco.Executar([&] { dm->Parar(); });
  const auto gravados = Contar(*banco, "SELECT COUNT(*) FROM DISPOSITIVOS_STATUS_SENSOR_HIST WHERE CODIGOVEICULO = 1");
  const auto pendentes = FuncoesNaoConfirmadas();
  const auto naoConfirmados = std::count(pendentes.begin(), pendentes.end(), "AtualizarStatusIgnicao");
  EXPECT_LE(gravados, kStatus);
  // A status stored whose announcement the broker had not confirmed yet is in both counts.
  EXPECT_GE(gravados + naoConfirmados, kStatus) << gravados << " gravados, " << naoConfirmados << " pendentes";
}

TEST_F(PerifericosBroker, LoteRFIDGravado) {
  json alarme = {{"DataHora", 46000.5},       {"DataHoraGMT", 46000.625}, {"Serial_Sincronizacao", 11},
                 {"Sincronizador_Evento", 3}, {"Motorista", ""},          {"Informacoes_Dinamicas", {"T1", "T2"}}};
  Pedir("InserirEventoRFID", {{"NumeroSerie", "N0000001"},
                              {"Tecnologia", "10"},
                              {"IdentificadorDispositivo", "13"},
                              {"InformacaoAdicional", ""},
                              {"TipoBaixa", false},
                              {"ListaAlarmes", {alarme}}});
  ASSERT_TRUE(Aguardar([&] { return Contar(*banco, "SELECT COUNT(*) FROM RFID_EVENTOS WHERE ORIGEM = '13'") == 1; }));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM RFID_EVENTOS_INF_DIN"), 2);
  ASSERT_TRUE(Aguardar([&] {
    return Contar(*banco, "SELECT ULTIMO_PACOTE_RFID FROM DISPOSITIVOS_INFO_RFID WHERE CODIGODISPOSITIVO = 1") == 11;
  }));
}

// A unit's backlog of card-reader batches delivered at once, the first one long (its handler
// reads it for longer than the short ones after it take), with another unit's batches among
// them: each unit's batches reach the worker in their order, so every one follows the packet
// before it, all are stored and no unit is asked for a download.
TEST_F(PerifericosBroker, RajadaDeLotesDeUmaUnidadeNaOrdemDeEntrega) {
  auto lote = [](const std::string& ns, int primeiro, int quantos) {
    json alarmes = json::array();
    for (int i = 0; i < quantos; ++i)
      alarmes.push_back({{"DataHora", 46000.5 + i / 86400.0},
                         {"DataHoraGMT", 46000.625 + i / 86400.0},
                         {"Serial_Sincronizacao", primeiro + i},
                         {"Sincronizador_Evento", 3},
                         {"Motorista", ""},
                         {"Informacoes_Dinamicas", json::array()}});
    return json{{"NumeroSerie", ns},         {"Tecnologia", "10"}, {"IdentificadorDispositivo", "13"},
                {"InformacaoAdicional", ""}, {"TipoBaixa", false}, {"ListaAlarmes", alarmes}};
  };
  constexpr int kLongo = 3000, kCurtos = 8;
  Pedir("InserirEventoRFID", lote("N0000001", 11, kLongo));
  for (int k = 0; k < kCurtos; ++k) {
    Pedir("InserirEventoRFID", lote("N0000001", 11 + kLongo + k, 1));
    Pedir("InserirEventoRFID", lote("N0000002", 51 + k, 1));
  }
  auto ultimo = [&](int dispositivo) {
    return Contar(*banco, "SELECT ULTIMO_PACOTE_RFID FROM DISPOSITIVOS_INFO_RFID WHERE CODIGODISPOSITIVO = " +
                              std::to_string(dispositivo));
  };
  ASSERT_TRUE(Aguardar([&] { return ultimo(1) == 10 + kLongo + kCurtos && ultimo(2) == 50 + kCurtos; }, 60s))
      << ultimo(1) << " " << ultimo(2);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM RFID_EVENTOS WHERE CODIGOVEICULO = 1"), kLongo + kCurtos);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM RFID_EVENTOS WHERE CODIGOVEICULO = 2"), kCurtos);
  EXPECT_EQ(LinhasDoLog("TProcessarRFID", "Adicionando Comando"), 0);
}

class PerifericosBrokerPassoCurto : public PerifericosBroker {
protected:
  PerifericosBrokerPassoCurto() { intervaloPasso = 1000ms; }
};

// The RFID worker ended in the middle of a stream: the batch that came while it was being made
// again is not taken (it comes again from the broker) and is stored by the new worker, in its
// sequence; nothing is set aside and nothing stays unacknowledged.
TEST_F(PerifericosBrokerPassoCurto, LoteDuranteARecriacaoDoProcessadorEGravadoPeloNovo) {
  auto lote = [&](int serial) {
    json alarme = {{"DataHora", 46000.5 + serial / 86400.0},
                   {"DataHoraGMT", 46000.625 + serial / 86400.0},
                   {"Serial_Sincronizacao", serial},
                   {"Sincronizador_Evento", 3},
                   {"Motorista", ""},
                   {"Informacoes_Dinamicas", json::array()}};
    Pedir("InserirEventoRFID", {{"NumeroSerie", "N0000001"},
                                {"Tecnologia", "10"},
                                {"IdentificadorDispositivo", "13"},
                                {"InformacaoAdicional", ""},
                                {"TipoBaixa", false},
                                {"ListaAlarmes", {alarme}}});
  };
  auto eventos = [&] { return Contar(*banco, "SELECT COUNT(*) FROM RFID_EVENTOS WHERE ORIGEM = '13'"); };
  lote(11);
  ASSERT_TRUE(Aguardar([&] { return eventos() == 1; }));
  auto primeiro = dbd::Perifericos().RFID();
  primeiro->Finalizar();
  lote(12);
  ASSERT_TRUE(Aguardar(
      [&] {
        auto r = dbd::Perifericos().RFID();
        return r && r != primeiro;
      },
      30s));
  primeiro.reset();
  ASSERT_TRUE(Aguardar([&] { return eventos() == 2; }, 30s)) << eventos();
  lote(13);
  ASSERT_TRUE(Aguardar([&] { return eventos() == 3; }, 30s)) << eventos();
  EXPECT_EQ(Contar(*banco, "SELECT ULTIMO_PACOTE_RFID FROM DISPOSITIVOS_INFO_RFID WHERE CODIGODISPOSITIVO = 1"), 13);
  EXPECT_EQ(LinhasDoLog("", "descartada"), 0);
  EXPECT_EQ(LinhasDoLog("", "posta(s) de lado"), 0);
  laco.Executar([&] { dm->Parar(); });
  EXPECT_TRUE(FuncoesNaoConfirmadas().empty());
}

class PerifericosBrokerSemDireito : public PerifericosBroker {
protected:
  PerifericosBrokerSemDireito() { usuariosComandos = "outro_programa"; }
};

// Disconnecting a device type, a calibration and the passenger-counter functions come only from
// the entitled programs: from another, one line each and nothing changes.
TEST_F(PerifericosBrokerSemDireito, FuncoesRestritasRecusadas) {
  Pedir("DesconectarTodosVeiculos", {{"Mensagem", "00"}, {"Tecnologia", "10"}});
  Pedir("AtualizarFatorCalibragem", {{"Mensagem", "N0000005"}});
  Pedir("APCAtualizarVersaoFirmware", {{"NumeroSerie", "N0000003"}, {"Versao", "1"}, {"Serial", "S"}});
  for (const char* f : {"DesconectarTodosVeiculos", "AtualizarFatorCalibragem", "APCAtualizarVersaoFirmware"})
    ASSERT_TRUE(Aguardar([&] {
      return LinhasDoLog("", std::string("Função [") + f + "] vinda de [AVLQuorel] recusada") == 1;
    })) << f;
  // What an accepted request would have done is not there (the ignition worker runs every second).
  const auto tratados = dbd::Perifericos().Ignicao()->Tratados();
  Pedir("LoginUBT", {{"NumeroSerie", "N0000001"},
                     {"Tecnologia", "10"},
                     {"Info_Login", {{"Versao_FW", "9"}, {"Serial_Equipamento", "U"}}}});
  ASSERT_TRUE(Aguardar([&] { return dbd::Perifericos().Ignicao()->Tratados() > tratados; }));
  EXPECT_EQ(Texto("SELECT CONECTADO FROM DISPOSITIVOS WHERE CODIGO = 3"), "T");
  EXPECT_EQ(Texto("SELECT COALESCE(HODOMETROCALIBRADO, 0) FROM DISPOSITIVOS WHERE CODIGO = 5"), "0");
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM DISPOSITIVOS_APC"), 0);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM DISPOSITIVOS_UBT"), 1);
}

// From an entitled program the disconnection reaches every device of the type whose serial starts
// with "A00"; a device already disconnected is not written.
TEST_F(PerifericosBroker, DesconectarTodosVeiculosDoTipo) {
  Pedir("DesconectarTodosVeiculos", {{"Mensagem", "00"}, {"Tecnologia", "10"}});
  ASSERT_TRUE(Aguardar([&] { return Texto("SELECT CONECTADO FROM DISPOSITIVOS WHERE CODIGO = 3") == "F"; }));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM DISPOSITIVOS WHERE DATAHORA_ULTIMACONEXAO IS NOT NULL"), 1);
}

}  // namespace
