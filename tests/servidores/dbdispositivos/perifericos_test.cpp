// The store's peripheral workers against a seeded database: RFID, Mifare and passenger-counter
// event batches in packet sequence, firmware records, configuration-group checks, and what a
// failed vehicle reload or a failed batch leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "servidores/dbdispositivos/uListaMotoristasDispositivos.h"
#include "servidores/dbdispositivos/uProcessarAPC.h"
#include "servidores/dbdispositivos/uProcessarCAN.h"
#include "servidores/dbdispositivos/uProcessarMifare.h"
#include "servidores/dbdispositivos/uProcessarRFID.h"
#include "servidores/dbdispositivos/uProcessarSerial.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"

namespace {

using namespace teste_dbd;
using namespace dbd;
using DBDispositivos_Intf::TEnvioComandos;

std::string Texto(plataforma::bd::TBancoDados& banco, const std::string& sql) {
  plataforma::bd::TTransacao t(banco);
  plataforma::bd::TComando q(t, sql);
  q.Executar();
  std::string r = q.Proximo() ? (q.Campo(0u).IsNull() ? "<null>" : q.Campo(0u).AsString()) : "<sem linha>";
  q.Fechar();
  t.Commit();
  return r;
}

// Unit 1 (vehicle 1) carries an RFID reader, unit 2 a Mifare reader, unit 3 a passenger counter
// with calibration factor 2.5 (odometer 1000 at 500 pulses), unit 4 one without factor, unit 5 a
// serial peripheral and a CAN reader.
class PerifericosBD : public TrabalhadorComBanco {
protected:
  void SetUp() override {
    PrepararBanco("dbd_perif");
    logPrincipal.SetLogLevel(stDebug);
    auto& b = *banco;
    auto periferico = [&](int codigo, int tipo, int unidade) {
      Executar(b, fmt::format("INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES "
                              "({}, 'P{}', {}, 'F')",
                              codigo, codigo, tipo));
      Executar(b, fmt::format("INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, "
                              "CODIGOAVLS) VALUES ({}, {}, {}, 'F', {})",
                              codigo, unidade, codigo, unidade));
    };
    periferico(1001, 5, 1);
    Executar(b, "INSERT INTO DISPOSITIVOS_INFO_RFID (CODIGODISPOSITIVO, ULTIMO_PACOTE_RFID, LOTE) VALUES (1, 10, 0)");
    periferico(1002, 8, 2);
    Executar(b, "INSERT INTO DISPOSITIVOS_INFO_MIFARE (CODIGODISPOSITIVO, ULTIMO_PACOTE_MIFARE) VALUES (2, 10)");
    Executar(b,
             "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES "
             "(2, 2, '31', 77)");
    Executar(b, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'CG', 1, 'F')");
    Executar(b, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1 WHERE CODIGO IN (3, 4, 5)");
    Executar(b,
             "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO) VALUES "
             "(900, 1, 'FATOR', '$51')");
    for (int u : {3, 4}) {
      periferico(1000 + u, 7, u);
      Executar(b, fmt::format("INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) "
                              "VALUES ({}, {}, '28', 5)",
                              u, u));
      Executar(b, fmt::format(
                      "INSERT INTO DISPOSITIVOS_INFO_APC (CODIGODISPOSITIVO, ULTIMO_PACOTE_APC) VALUES ({}, 41)", u));
    }
    Executar(b,
             "INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, CODIGO_CG_DISPOSITIVO, VALOR, ATIVO) VALUES "
             "(1, 3, 900, '640', 'T')");
    Executar(b,
             "INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, HODOMETRO, "
             "PULSOS_ACUMULADOS) VALUES (1, 3, 3, TIMESTAMP '2024-01-01 00:00:00', 1000, 500)");
    periferico(1005, 6, 5);
    periferico(1006, 4, 5);
    Executar(b,
             "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES "
             "(51, 5, '14', 14)");
    Executar(b,
             "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES "
             "(52, 5, '12', 12)");
  }
  void TearDown() override {
    if (w) w->EncerrarThread();
    w.reset();
    dbd::Perifericos().Limpar();
    TrabalhadorComBanco::TearDown();
  }
  template <class T>
  void Iniciar() {
    auto p = std::make_shared<T>(ctx, 0);
    p->DefinirSaidaComandos([this](const TEnvioComandos& c) {
      std::lock_guard g(m);
      comandos.push_back({c.TipoComando, c.NumeroSerie, c.UltimoSerial, c.VersaoFW, c.IdentificadorDispositivo,
                          c.IdentificadorTecnologia, c.CRC});
    });
    w = p;
    w->Iniciar();
    ASSERT_TRUE(Aguardar([&] { return w->VeiculosEmCache() > 0; }));
  }
  struct TCmd {
    std::string Tipo, Serie;
    int32_t UltimoSerial;
    std::string VersaoFW, Dispositivo, Tecnologia;
    int32_t CRC;
  };
  std::vector<TCmd> Comandos() {
    std::lock_guard g(m);
    return comandos;
  }
  static TAlarmeV2 Alarme(int serial, std::string motorista = {}, std::vector<std::string> textos = {}) {
    TAlarmeV2 a;
    a.Serial_Sincronizacao = serial;
    a.DataHora = 46000.5 + serial / 1440.0;
    a.DataHoraGMT = a.DataHora + 3 / 24.0;
    a.Latitude = -23000000;
    a.Longitude = -46000000;
    a.Motorista = std::move(motorista);
    a.Informacoes_Dinamicas = std::move(textos);
    return a;
  }
  static TLotePeriferico Lote(const std::string& ns, std::vector<TAlarmeV2> alarmes, bool forcado = false) {
    TLotePeriferico l;
    l.NumeroSerie = ns;
    l.Tecnologia = "10";
    l.IdentificadorDispositivo = "13";
    l.TipoBaixa = forcado;
    l.Alarmes = std::move(alarmes);
    return l;
  }
  // Sends a batch and waits until the worker has taken it (its acknowledgement token is gone).
  void Enviar(TLotePeriferico l) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> vivo = token;
    l.Conclusao = std::move(token);
    w->AdicionarLote(std::move(l));
    ASSERT_TRUE(Aguardar([&] { return vivo.expired(); }));
  }
  int64_t N(const std::string& sql) { return Contar(*banco, sql); }

  std::shared_ptr<TProcessarPeriferico> w;
  std::mutex m;
  std::vector<TCmd> comandos;
};

// Cache at 10: a batch from 13 stores nothing and asks for the download from 10; a batch from 11
// is stored with its texts and moves the unit's packet; a forced batch is stored whatever its
// numbers; after 65535 comes 1.
TEST_F(PerifericosBD, RFIDEventosEmSequencia) {
  Iniciar<TProcessarRFID>();
  Enviar(Lote("N0000001", {Alarme(13)}));
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_EVENTOS"), 0);
  auto c = Comandos();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].Tipo, "BRF");
  EXPECT_EQ(c[0].UltimoSerial, 10);
  EXPECT_EQ(c[0].Dispositivo, "13");

  Enviar(Lote("N0000001", {Alarme(11, "", {"VEL=10", "", "RPM=900"}), Alarme(12, "CRACHA9")}));
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_EVENTOS WHERE ORIGEM = '13' AND CODIGO_ZORO = 1 AND CODIGO_DISPOSITIVO = 1001 "
              "AND CODIGOVEICULO = 1"),
            2);
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_EVENTOS WHERE ID_PACOTE = 11 AND MOTORISTA IS NULL"), 1);
  EXPECT_EQ(Texto(*banco, "SELECT MOTORISTA FROM RFID_EVENTOS WHERE ID_PACOTE = 12"), "CRACHA9");
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_EVENTOS_INF_DIN I JOIN RFID_EVENTOS E ON E.CODIGO = I.CODIGO_RFID_EVENTOS "
              "WHERE E.ID_PACOTE = 11"),
            2);
  EXPECT_EQ(N("SELECT ULTIMO_PACOTE_RFID FROM DISPOSITIVOS_INFO_RFID WHERE CODIGODISPOSITIVO = 1"), 12);
  EXPECT_EQ(w->Veiculo("N0000001")->IDPacote, 12);

  Enviar(Lote("N0000001", {Alarme(500), Alarme(65535)}, true));
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_EVENTOS"), 4);
  Enviar(Lote("N0000001", {Alarme(1)}));
  EXPECT_EQ(N("SELECT ULTIMO_PACOTE_RFID FROM DISPOSITIVOS_INFO_RFID WHERE CODIGODISPOSITIVO = 1"), 1);
  EXPECT_EQ(Comandos().size(), 1u);
}

// Bad input: an unknown serial and a batch without events are logged and change nothing.
TEST_F(PerifericosBD, LoteDesconhecidoOuVazioNaoMudaNada) {
  Iniciar<TProcessarRFID>();
  Enviar(Lote("X9999999", {Alarme(11)}));
  Enviar(Lote("N0000001", {}));
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_EVENTOS"), 0);
  EXPECT_EQ(N("SELECT ULTIMO_PACOTE_RFID FROM DISPOSITIVOS_INFO_RFID WHERE CODIGODISPOSITIVO = 1"), 10);
  EXPECT_TRUE(Comandos().empty());
  EXPECT_EQ(LinhasDoLog(pasta, "TProcessarRFID", "Veículo não identificado: X9999999"), 1);
  EXPECT_EQ(LinhasDoLog(pasta, "TProcessarRFID", "Lote sem eventos descartado: N0000001"), 1);
}

// Two reports of a new serial in one pass: one insert, then an update of the same row.
TEST_F(PerifericosBD, FirmwareDeSerialNovoDuasVezesNumaPassagem) {
  struct Caso {
    std::function<std::shared_ptr<TProcessarPeriferico>(TContextoProcessar)> Criar;
    std::string Tabela;
  };
  for (const Caso& caso :
       {Caso{[](TContextoProcessar c) { return std::make_shared<TProcessarRFID>(c, 0); }, "DISPOSITIVOS_RFID"},
        Caso{[](TContextoProcessar c) { return std::make_shared<TProcessarAPC>(c, 0); }, "DISPOSITIVOS_APC"},
        Caso{[](TContextoProcessar c) { return std::make_shared<TProcessarSerial>(c, 0); }, "DISPOSITIVOS_SERIAL"},
        Caso{[](TContextoProcessar c) { return std::make_shared<TProcessarCAN>(c, 0); }, "DISPOSITIVOS_CAN"}}) {
    SCOPED_TRACE(caso.Tabela);
    auto p = caso.Criar(ctx);
    // Both queued before the first cycle: one pass takes them. Each report's message token is
    // held while it waits and let go only once the pass is committed.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> vivo = token;
    p->AdicionarFirmware({"Fw1", "1.0", "S1", true, token});
    p->AdicionarFirmware({"fw1", "2.0", "S2", false, std::move(token)});
    EXPECT_FALSE(vivo.expired());
    p->Iniciar();
    ASSERT_TRUE(Aguardar([&] { return vivo.expired(); }));
    EXPECT_EQ(N("SELECT COUNT(*) FROM " + caso.Tabela + " WHERE VERSAO = '2.0'"), 1);
    p->EncerrarThread();
    EXPECT_EQ(N("SELECT COUNT(*) FROM " + caso.Tabela), 1);
  }
  EXPECT_EQ(Texto(*banco, "SELECT ORIGEM_RFID FROM DISPOSITIVOS_RFID"), "F");
}

// Mifare readers: one row per unit and reader serial, trimmed; a repeat of a pair updates it.
TEST_F(PerifericosBD, MifareFirmwarePorLeitor) {
  Iniciar<TProcessarMifare>();
  w->AdicionarFirmware({" N0000002 ", "1.0", "L1"});
  w->AdicionarFirmware({"N0000002", "1.0", " L2 "});
  w->AdicionarFirmware({"N0000002", "1.1", "L1"});
  ASSERT_TRUE(Aguardar([&] { return N("SELECT COUNT(*) FROM DISPOSITIVOS_MIFARE WHERE VERSAO = '1.1'") == 1; }));
  EXPECT_EQ(N("SELECT COUNT(*) FROM DISPOSITIVOS_MIFARE WHERE NUMERO_SERIE = 'N0000002'"), 2);
  EXPECT_EQ(N("SELECT COUNT(*) FROM DISPOSITIVOS_MIFARE WHERE SERIAL = 'L2'"), 1);
}

// A checksum equal to the vehicle's sends nothing, a different one exactly one "ECG"; a unit
// without the peripheral, nothing.
TEST_F(PerifericosBD, VerificacaoCGEnviaECGQuandoDifere) {
  struct Caso {
    std::function<std::shared_ptr<TProcessarPeriferico>(TContextoProcessar)> Criar;
    std::string Serie;
    int32_t Crc;
    std::string Dispositivo, Tecnologia;
  };
  for (const Caso& caso :
       {Caso{[](TContextoProcessar c) { return std::make_shared<TProcessarMifare>(c, 0); }, "N0000002", 77, "31", ""},
        Caso{[](TContextoProcessar c) { return std::make_shared<TProcessarAPC>(c, 0); }, "N0000003", 5, "28", ""},
        Caso{[](TContextoProcessar c) { return std::make_shared<TProcessarSerial>(c, 0); }, "N0000005", 14, "14", ""},
        Caso{[](TContextoProcessar c) { return std::make_shared<TProcessarCAN>(c, 0); }, "N0000005", 12, "12", "10"}}) {
    SCOPED_TRACE(caso.Dispositivo);
    {
      std::lock_guard g(m);
      comandos.clear();
    }
    auto p = caso.Criar(ctx);
    p->DefinirSaidaComandos([this](const TEnvioComandos& c) {
      std::lock_guard g(m);
      comandos.push_back({c.TipoComando, c.NumeroSerie, c.UltimoSerial, c.VersaoFW, c.IdentificadorDispositivo,
                          c.IdentificadorTecnologia, c.CRC});
    });
    p->Iniciar();
    p->AdicionarVerificacaoCG({caso.Serie, "10", caso.Crc});
    p->AdicionarVerificacaoCG({"N0000099", "10", 1});
    p->AdicionarVerificacaoCG({caso.Serie, "10", caso.Crc + 1});
    ASSERT_TRUE(Aguardar([&] { return !Comandos().empty(); }));
    p->AdicionarVerificacaoCG({caso.Serie, "10", caso.Crc});
    p->EncerrarThread();
    auto c = Comandos();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].Tipo, "ECG");
    EXPECT_EQ(c[0].Serie, caso.Serie);
    EXPECT_EQ(c[0].CRC, caso.Crc);
    EXPECT_EQ(c[0].Dispositivo, caso.Dispositivo);
    EXPECT_EQ(c[0].Tecnologia, caso.Tecnologia);
    EXPECT_EQ(c[0].VersaoFW, caso.Dispositivo == "31" ? "0" : "1");  // the vehicle's configuration group
  }
}

TEST_F(PerifericosBD, APCConverteHodometroEPedeBaixaNaFalta) {
  Iniciar<TProcessarAPC>();
  auto lote = [](const std::string& ns, int serial, int64_t hodometro) {
    TLotePeriferico l;
    l.NumeroSerie = ns;
    l.Tecnologia = "10";
    l.IdentificadorDispositivo = "28";
    TEventoAPC e;
    e.Serial_Sincronizacao = serial;
    e.DataHora = 46000.5;
    e.DataHoraGMT = 46000.625;
    e.Hodometro = hodometro;
    e.QtdePessoas = 3;
    e.Portas = {{"1", 2, 1}, {"2", 0, 1}};
    l.Eventos.push_back(e);
    return l;
  };
  Enviar(lote("N0000003", 42, 1750));
  EXPECT_EQ(Texto(*banco,
                  "SELECT HODOMETRO || '/' || HODOMETRO_SOBRA || '/' || HODOMETRO_BK FROM APC_EVENTOS WHERE "
                  "CODIGOVEICULO = 3"),
            "1500/0/1750");
  EXPECT_EQ(N("SELECT COUNT(*) FROM APC_EVENTOS_INF_DIN"), 2);
  EXPECT_EQ(N("SELECT ULTIMO_PACOTE_APC FROM DISPOSITIVOS_INFO_APC WHERE CODIGODISPOSITIVO = 3"), 42);
  Enviar(lote("N0000004", 42, 1750));
  EXPECT_EQ(Texto(*banco, "SELECT HODOMETRO || '/' || HODOMETRO_SOBRA FROM APC_EVENTOS WHERE CODIGOVEICULO = 4"),
            "0/0");
  EXPECT_EQ(N("SELECT COUNT(*) FROM HODOMETROFALHAS WHERE CODIGOVEICULO = 4 AND APC = 'T'"), 1);
  EXPECT_EQ(N("SELECT COUNT(*) FROM HODOMETROFALHAS WHERE CODIGOVEICULO = 3"), 0);
  // A gap: nothing stored, a download from the last stored packet.
  Enviar(lote("N0000003", 44, 1800));
  EXPECT_EQ(N("SELECT COUNT(*) FROM APC_EVENTOS WHERE CODIGOVEICULO = 3"), 1);
  auto c = Comandos();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].Tipo, "BCP");
  EXPECT_EQ(c[0].UltimoSerial, 42);
}

// After a failed batch the unit stays out of sequence, whatever the next batch's first serial
// (8001 included), until a forced download; the download request carries 8000.
TEST_F(PerifericosBD, MifareDepoisDeLoteFalhoSoDownloadForcado) {
  Iniciar<TProcessarMifare>();
  // A badge longer than the column: the table refuses the batch.
  Enviar(Lote("N0000002", {Alarme(11), Alarme(12, std::string(100, 'X'))}));
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_EVENTOS"), 0);
  EXPECT_EQ(N("SELECT ULTIMO_PACOTE_MIFARE FROM DISPOSITIVOS_INFO_MIFARE WHERE CODIGODISPOSITIVO = 2"), 10);
  for (int primeiro : {8001, 11}) {
    Enviar(Lote("N0000002", {Alarme(primeiro)}));
    EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_EVENTOS"), 0) << primeiro;
  }
  auto c = Comandos();
  ASSERT_EQ(c.size(), 2u);
  for (const auto& x : c) {
    EXPECT_EQ(x.Tipo, "BMF");
    EXPECT_EQ(x.UltimoSerial, 8000);
  }
  Enviar(Lote("N0000002", {Alarme(11), Alarme(12)}, true));
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_EVENTOS WHERE ORIGEM = '31'"), 2);
  Enviar(Lote("N0000002", {Alarme(13)}));
  EXPECT_EQ(N("SELECT ULTIMO_PACOTE_MIFARE FROM DISPOSITIVOS_INFO_MIFARE WHERE CODIGODISPOSITIVO = 2"), 13);
}

// A reader's batch report goes to the driver-list worker (made at the first report) with a copy of
// the unit's record; the batch it decides on comes back into the RFID worker's record.
TEST_F(PerifericosBD, LoteDoLeitorVoltaDaListaDeMotoristas) {
  Executar(*banco,
           "UPDATE EMPRESAS SET CODIGO_TABVERTICAL_MOT_RFID = 501, CODIGO_TABVERTICAL_MOT_STATUS = 502, "
           "CODIGO_TABVERTICAL_MOT_APAGADO = 503, LOTE_RFID = 7 WHERE CODIGO = 1");
  Iniciar<TProcessarRFID>();
  EXPECT_EQ(w->Veiculo("N0000001")->Lote, 0);
  w->AdicionarVerificacaoCG({"N0000001", "10", 0, 3, true});
  ASSERT_TRUE(Aguardar([&] { return w->Veiculo("N0000001")->Lote == 7; }));
  ASSERT_TRUE(dbd::Perifericos().ListaMotoristas());
  EXPECT_EQ(dbd::Perifericos().ListaMotoristas()->Validacoes(), 1u);
  dbd::Perifericos().ListaMotoristas()->EncerrarThread();
}

// A failed vehicle reload keeps the previous list (batches of known units go on being stored) and
// is tried again at the next cycle.
TEST_F(PerifericosBD, RecargaFalhaMantemListaETentaDeNovo) {
  Iniciar<TProcessarRFID>();
  w->DefinirSqlVeiculos("SELECT NADA FROM TABELA_QUE_NAO_EXISTE");
  w->AtualizarVeiculos();
  Enviar(Lote("N0000001", {Alarme(11)}));
  EXPECT_GE(w->CargasFalhas(), 1u);
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_EVENTOS"), 1);
  // A unit added meanwhile is found once a reload works, without another registry change.
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES "
           "(1007, 'P1007', 5, 'F')");
  Executar(*banco,
           "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
           "VALUES (1007, 7, 1007, 'F', 7)");
  Executar(*banco, "INSERT INTO DISPOSITIVOS_INFO_RFID (CODIGODISPOSITIVO, ULTIMO_PACOTE_RFID) VALUES (7, 0)");
  w->DefinirSqlVeiculos("");
  ASSERT_TRUE(Aguardar([&] { return w->Veiculo("N0000007").has_value(); }));
  Enviar(Lote("N0000007", {Alarme(1)}));
  EXPECT_EQ(N("SELECT COUNT(*) FROM RFID_EVENTOS WHERE CODIGOVEICULO = 7"), 1);
}

}  // namespace

// A download delivered twice (the tunnel sends again what the broker had not confirmed when it
// died; a download is stored whatever its packets): its events, their texts or doors and the
// odometer notes are written once, none left without its event; an event of another packet at the
// same time is another row.
TEST_F(PerifericosBD, BaixaEntregueDuasVezesGravaUmaVez) {
  struct Caso {
    const char* nome;
    std::function<void()> iniciar;
    std::function<TLotePeriferico(int pacote)> baixa;
    std::vector<std::string> contagens;  // each 1 after the first delivery and after the second
    std::string eventos;                 // events of packets 42 and 43
  };
  const std::vector<Caso> casos = {
      {"RFID",
       [&] { Iniciar<TProcessarRFID>(); },
       [](int pacote) {
         auto a = Alarme(20, "", {"VEL=10"});
         a.Serial_Sincronizacao = pacote;
         return Lote("N0000001", {a}, true);
       },
       {"SELECT COUNT(*) FROM RFID_EVENTOS", "SELECT COUNT(*) FROM RFID_EVENTOS_INF_DIN",
        "SELECT COUNT(*) FROM RFID_EVENTOS_INF_DIN I JOIN RFID_EVENTOS E ON E.CODIGO = I.CODIGO_RFID_EVENTOS"},
       "SELECT COUNT(*) FROM RFID_EVENTOS WHERE ID_PACOTE IN (42, 43)"},
      {"APC",
       [&] { Iniciar<TProcessarAPC>(); },
       [](int pacote) {
         TLotePeriferico l;
         l.NumeroSerie = "N0000004";  // without calibration factor: an odometer note per event
         l.Tecnologia = "10";
         l.IdentificadorDispositivo = "28";
         l.TipoBaixa = true;
         TEventoAPC e;
         e.Serial_Sincronizacao = pacote;
         e.DataHora = 46000.5;
         e.DataHoraGMT = 46000.625;
         e.Hodometro = 1750;
         e.Portas = {{"1", 2, 1}};
         l.Eventos.push_back(e);
         return l;
       },
       {"SELECT COUNT(*) FROM APC_EVENTOS", "SELECT COUNT(*) FROM APC_EVENTOS_INF_DIN",
        "SELECT COUNT(*) FROM APC_EVENTOS_INF_DIN I JOIN APC_EVENTOS E ON E.CODIGO = I.CODIGO_APC_EVENTOS",
        "SELECT COUNT(*) FROM HODOMETROFALHAS WHERE CODIGOVEICULO = 4 AND APC = 'T'"},
       "SELECT COUNT(*) FROM APC_EVENTOS WHERE ID_PACOTE IN (42, 43)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    c.iniciar();
    for (int vez = 1; vez <= 2; ++vez) {
      Enviar(c.baixa(42));
      for (const auto& sql : c.contagens) EXPECT_EQ(N(sql), 1) << sql << " after delivery " << vez;
    }
    Enviar(c.baixa(43));
    EXPECT_EQ(N(c.eventos), 2);
    w->EncerrarThread();
    w.reset();
  }
}
