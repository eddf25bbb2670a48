// The ignition worker against a seeded database: ignition and sensors with their history, the
// connection state, keypad and UBT logins, the first calibration and the sensor purge.
#include <gtest/gtest.h>

#include <mutex>

#include "servidores/dbdispositivos/uProcessarIgnicao.h"
#include "servidores/dbdispositivos/uProcessarPerifericos.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"

namespace {

using namespace teste_dbd;
using namespace dbd;

std::string TextoBD(plataforma::bd::TBancoDados& banco, const std::string& sql) {
  plataforma::bd::TTransacao t(banco);
  plataforma::bd::TComando q(t, sql);
  q.Executar();
  std::string r = q.Proximo() ? (q.Campo(0u).IsNull() ? "<null>" : q.Campo(0u).AsString()) : "<sem linha>";
  q.Fechar();
  t.Commit();
  return r;
}

class Ignicao : public TrabalhadorComBanco {
protected:
  void SetUp() override {
    PrepararBanco("dbd_ignicao");
    logPrincipal.SetLogLevel(stDebug);
    // A tracker without a vehicle.
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO, CONECTADO) "
             "VALUES (2001, 'N0002001', 1, 'F', 'F')");
    Executar(*banco,
             "UPDATE OR INSERT INTO DISPOSITIVOS_STATUS_SENSORES (CODIGODISPOSITIVO, STATUS_SENSOR1, "
             "STATUS_SENSOR2, STATUS_SENSOR3, STATUS_SENSOR4, STATUS_SENSOR5, STATUS_SENSOR6) VALUES (1, 'L', 'D', "
             "'L', 'D', 'L', 'D') MATCHING (CODIGODISPOSITIVO)");
  }
  void TearDown() override {
    if (w) w->EncerrarThread();
    w.reset();
    TrabalhadorComBanco::TearDown();
  }
  // `antes` queues work before the first cycle (one cycle then takes it all).
  void Iniciar(const std::function<void()>& antes = {}) {
    w = std::make_shared<TProcessarIgnicao>(ctx, 50);
    w->DefinirSaidaStatus([this](const ServidorDataBase_Intf::TStatusVeiculo& s) {
      std::lock_guard g(m);
      status.push_back(
          {s.NumeroSerie, s.Ignicao, s.Conectado,
           s.StatusSensor1 + s.StatusSensor2 + s.StatusSensor3 + s.StatusSensor4 + s.StatusSensor5 + s.StatusSensor6});
    });
    if (antes) antes();
    const auto n = Pendentes();
    w->Iniciar();
    ASSERT_TRUE(Aguardar([&] { return w->VeiculosEmCache() > 0 && w->Tratados() >= n; }));
  }
  size_t pendentes = 0;
  size_t Pendentes() const { return pendentes; }
  // Queues and waits until the worker has handled everything queued so far.
  template <class F>
  void Pedir(F f) {
    const auto antes = w->Tratados();
    f();
    ASSERT_TRUE(Aguardar([&] { return w->Tratados() > antes; }));
  }
  // A status `segundo` seconds after a fixed time.
  static TVeiculoIgnicao Ignicao_(const std::string& ns, uint8_t st, std::array<const char*, 6> sensores,
                                  int segundo = 0) {
    TVeiculoIgnicao v;
    v.NumeroSerie = ns;
    v.Tecnologia = "10";
    v.DataHora = 46000.5 + segundo / 86400.0;
    v.DataHoraGMT = 46000.625 + segundo / 86400.0;
    v.StatusIgnicao = st;
    for (int i = 0; i < 6; ++i) v.StatusSensor[i] = sensores[static_cast<size_t>(i)];
    return v;
  }
  struct TStatus {
    std::string Serie, Ignicao, Conectado, Sensores;
  };
  std::vector<TStatus> Status() {
    std::lock_guard g(m);
    return status;
  }
  int64_t N(const std::string& sql) { return Contar(*banco, sql); }

  std::shared_ptr<TProcessarIgnicao> w;
  std::mutex m;
  std::vector<TStatus> status;
};

TEST_F(Ignicao, StatusIgnicaoGravaLetraEHistoricoDeSensores) {
  Iniciar();
  struct Caso {
    uint8_t Byte;
    const char* Letra;
  };
  for (const Caso& c : {Caso{0, "L"}, Caso{1, "D"}, Caso{2, "I"}}) {
    Pedir([&] { w->AdicionarStatusIgnicao(Ignicao_("N0000001", c.Byte, {"L", "L", "D", "D", "L", "L"}, c.Byte)); });
    EXPECT_EQ(TextoBD(*banco, "SELECT STATUS_IGNICAO || CONECTADO FROM DISPOSITIVOS WHERE CODIGO = 1"),
              std::string(c.Letra) + "T");
    EXPECT_EQ(Status().back().Ignicao, c.Letra);
  }
  EXPECT_EQ(N("SELECT COUNT(*) FROM DISPOSITIVOS_STATUS_SENSOR_HIST WHERE CODIGODISPOSITIVO = 1 AND CODIGOVEICULO = 1 "
              "AND STATUS_SENSOR3 = 'D'"),
            3);
  EXPECT_EQ(Status().back().Sensores, "LLDDLL");
  // The unit without a vehicle: its status, no history.
  Pedir([&] { w->AdicionarStatusIgnicao(Ignicao_("N0002001", 2, {"L", "L", "L", "L", "L", "L"})); });
  EXPECT_EQ(TextoBD(*banco, "SELECT STATUS_IGNICAO FROM DISPOSITIVOS WHERE CODIGO = 2001"), "I");
  EXPECT_EQ(N("SELECT COUNT(*) FROM DISPOSITIVOS_STATUS_SENSOR_HIST WHERE CODIGODISPOSITIVO = 2001"), 0);
  // An unknown serial: one line, nothing written, nothing announced.
  const auto anunciados = Status().size();
  Pedir([&] { w->AdicionarStatusIgnicao(Ignicao_("X0000000", 0, {"L", "L", "L", "L", "L", "L"})); });
  EXPECT_EQ(Status().size(), anunciados);
  EXPECT_EQ(LinhasDoLog(pasta, "TProcessarIgnicao", "Veiculo não encontrado: X0000000"), 1);
}

// First sensor "A": no history, and the status keeps the states known before.
TEST_F(Ignicao, SensorANaoGravaHistoricoEMantemEstados) {
  Iniciar();
  Pedir([&] { w->AdicionarStatusIgnicao(Ignicao_("N0000001", 0, {"A", "X", "X", "X", "X", "X"})); });
  EXPECT_EQ(N("SELECT COUNT(*) FROM DISPOSITIVOS_STATUS_SENSOR_HIST"), 0);
  ASSERT_EQ(Status().size(), 1u);
  EXPECT_EQ(Status()[0].Sensores, "LDLDLD");
}

// "SetarVeiculoLogado" twice: the database is written once, the status announced twice.
TEST_F(Ignicao, ConexaoRepetidaEscreveUmaVez) {
  Iniciar();
  TVeiculoIgnicao v;
  v.NumeroSerie = "N0000002";
  v.VersaoFW = "3.1";
  v.Imei = "3519";
  v.Logado = true;
  Pedir([&] { w->AdicionarVeiculoLogado(v); });
  EXPECT_EQ(TextoBD(*banco, "SELECT CONECTADO || VERSAO_FW || IMEI FROM DISPOSITIVOS WHERE CODIGO = 2"), "T3.13519");
  // What a second write would put back.
  Executar(*banco, "UPDATE DISPOSITIVOS SET VERSAO_FW = 'OUTRA' WHERE CODIGO = 2");
  Pedir([&] { w->AdicionarVeiculoLogado(v); });
  EXPECT_EQ(TextoBD(*banco, "SELECT VERSAO_FW FROM DISPOSITIVOS WHERE CODIGO = 2"), "OUTRA");
  auto s = Status();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].Conectado, "T");
  // Disconnected, without an IMEI: the stored one stays.
  v.Logado = false;
  v.Imei.clear();
  Pedir([&] { w->AdicionarVeiculoLogado(v); });
  EXPECT_EQ(TextoBD(*banco, "SELECT CONECTADO || IMEI FROM DISPOSITIVOS WHERE CODIGO = 2"), "F3519");
}

// A version the table refuses: one error line, nothing written, the unit still disconnected in the
// list (the next report writes again).
TEST_F(Ignicao, VersaoRecusadaNaoMudaNada) {
  Iniciar();
  TVeiculoIgnicao v;
  v.NumeroSerie = "N0000008";
  v.VersaoFW = "VERSAO-NAO-NUMERICA";
  v.Logado = true;
  Pedir([&] { w->AdicionarVeiculoLogado(v); });
  EXPECT_EQ(TextoBD(*banco, "SELECT CONECTADO || COALESCE(VERSAO_FW, '-') FROM DISPOSITIVOS WHERE CODIGO = 8"), "F-");
  EXPECT_FALSE(w->Veiculo("N0000008")->Conectado);
  EXPECT_EQ(LinhasDoLog(pasta, "TProcessarIgnicao", "SetarVeiculoLogado[N0000008, T]"), 1);
  v.VersaoFW = "4.0";
  Pedir([&] { w->AdicionarVeiculoLogado(v); });
  EXPECT_EQ(TextoBD(*banco, "SELECT CONECTADO || VERSAO_FW FROM DISPOSITIVOS WHERE CODIGO = 8"), "T4.0");
}

// The first calibration of a unit marks it calibrated and writes a zero reading; a calibrated
// unit or an unknown serial changes nothing and asks no reload.
TEST_F(Ignicao, CalibracaoSoNaPrimeiraVez) {
  Executar(*banco, "UPDATE DISPOSITIVOS SET HODOMETROCALIBRADO = 1 WHERE CODIGO = 4");
  Iniciar();
  for (const char* ns : {"N0000004", "X0000000"}) Pedir([&] { w->AdicionarFatorCalibragem(ns); });
  EXPECT_EQ(N("SELECT COUNT(*) FROM VEICULOS_HODOMETRO"), 0);
  EXPECT_EQ(w->RecargasPedidas(), 0u);
  Pedir([&] { w->AdicionarFatorCalibragem("N0000005"); });
  EXPECT_EQ(N("SELECT HODOMETROCALIBRADO FROM DISPOSITIVOS WHERE CODIGO = 5"), 1);
  EXPECT_EQ(N("SELECT COUNT(*) FROM VEICULOS_HODOMETRO WHERE CODIGOVEICULO = 5 AND CODIGODISPOSITIVO = 5 AND "
              "HODOMETRO = 0"),
            1);
  EXPECT_EQ(w->RecargasPedidas(), 1u);
}

// A calibration request holds its message's token while it waits in the queue (the store stopping
// then leaves the message to come again) and lets it go once the calibration is committed.
TEST_F(Ignicao, CalibracaoSoConfirmaAposGravar) {
  auto token = std::make_shared<int>(1);
  std::weak_ptr<void> vigia = token;
  Iniciar([&] { w->AdicionarFatorCalibragem("N0000005", std::move(token)); });
  ASSERT_TRUE(Aguardar([&] { return vigia.expired(); }));
  EXPECT_EQ(N("SELECT HODOMETROCALIBRADO FROM DISPOSITIVOS WHERE CODIGO = 5"), 1);
  // Queued on a worker that is not running: kept.
  w->EncerrarThread();
  auto outro = std::make_shared<int>(2);
  std::weak_ptr<void> vigia2 = outro;
  w->AdicionarFatorCalibragem("N0000006", std::move(outro));
  EXPECT_FALSE(vigia2.expired());
}

// Two UBT logins of a new serial in one cycle: one row, with the second's version; a serial that
// is not a known tracker is ignored.
TEST_F(Ignicao, LoginUBT) {
  auto login = [](const char* ns, const char* versao) {
    TInfoLoginTeclado l;
    l.NumeroSerie = ns;
    l.Tecnologia = "10";
    l.Versao_FW = versao;
    l.Serial_Equipamento = "U1";
    return l;
  };
  Iniciar([&] {
    w->AdicionarLoginUBT(login("N0000006", "1.0"));
    w->AdicionarLoginUBT(login("N0000006", "2.0"));
    w->AdicionarLoginUBT(login("X0000000", "1.0"));
    pendentes = 3;
  });
  EXPECT_EQ(N("SELECT COUNT(*) FROM DISPOSITIVOS_UBT"), 1);
  EXPECT_EQ(TextoBD(*banco, "SELECT VERSAO FROM DISPOSITIVOS_UBT WHERE NUMERO_SERIE = 'N0000006'"), "2.0");
}

// A keypad login: its configuration replaces the keypad's non-conformities, its version goes to
// keypad and unit, and a placeholder Bluetooth address keeps the stored one.
TEST_F(Ignicao, LoginTecladoGuardaConfiguracao) {
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (3001, "
           "'K3001', 2, 'F')");
  Executar(*banco,
           "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
           "VALUES (3001, 7, 3001, 'F', 7)");
  Executar(*banco, "UPDATE DISPOSITIVOS SET MACADDRESS_BT = 'AABBCCDDEEFF' WHERE CODIGO = 7");
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS_INCONFORMIDADES (CODIGODISPOSITIVO, SERIAL_EQUIPAMENTO) VALUES (3001, "
           "'VELHO')");
  Iniciar();
  TInfoLoginTeclado l;
  l.NumeroSerie = "N0000007";
  l.Tecnologia = "10";
  l.Versao_FW = " 5.2 ";
  l.Serial_Equipamento = "TEC9";
  l.BT_MacAddress = "777777777777";
  l.Pulsos = 12;
  Pedir([&] { w->AdicionarLoginTeclado(l); });
  EXPECT_EQ(N("SELECT COUNT(*) FROM DISPOSITIVOS_INCONFORMIDADES WHERE CODIGODISPOSITIVO = 3001"), 1);
  EXPECT_EQ(TextoBD(*banco, "SELECT SERIAL_EQUIPAMENTO || PULSOS FROM DISPOSITIVOS_INCONFORMIDADES"), "TEC912");
  EXPECT_EQ(N("SELECT COUNT(*) FROM DISPOSITIVOS WHERE CODIGO IN (7, 3001) AND VERSAO_FW_KEY = '5.2' AND "
              "MACADDRESS_BT = 'AABBCCDDEEFF'"),
            2);
}

// Once after start, sensor history older than the setting's days goes.
TEST_F(Ignicao, LimpezaDoHistoricoDeSensores) {
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS_STATUS_SENSOR_HIST (CODIGODISPOSITIVO, CODIGOVEICULO, DATAHORA_GMT) "
           "VALUES (1, 1, DATEADD(-100 DAY TO CURRENT_TIMESTAMP))");
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS_STATUS_SENSOR_HIST (CODIGODISPOSITIVO, CODIGOVEICULO, DATAHORA_GMT) "
           "VALUES (1, 1, DATEADD(-10 DAY TO CURRENT_TIMESTAMP))");
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return w->SensoresLimpos(); }));
  EXPECT_EQ(N("SELECT COUNT(*) FROM DISPOSITIVOS_STATUS_SENSOR_HIST"), 1);
}

// A failed vehicle reload keeps the previous list: known units go on being updated.
TEST_F(Ignicao, RecargaFalhaMantemLista) {
  Iniciar();
  w->DefinirSqlVeiculos("SELECT NADA FROM TABELA_QUE_NAO_EXISTE");
  w->AtualizarVeiculos();
  // The worker may be past its reload check when the flag is set: wait for the failed reload itself.
  ASSERT_TRUE(Aguardar([&] { return w->CargasFalhas() >= 1; }));
  Pedir([&] { w->AdicionarStatusIgnicao(Ignicao_("N0000003", 2, {"L", "L", "L", "L", "L", "L"})); });
  EXPECT_EQ(TextoBD(*banco, "SELECT STATUS_IGNICAO FROM DISPOSITIVOS WHERE CODIGO = 3"), "I");
}

}  // namespace

// A status delivered twice (the tunnel sends again what the broker had not confirmed when it
// died) leaves one history row; other sensor states at the same time, or the same states at
// another time, are rows of their own.
TEST_F(Ignicao, StatusEntregueDuasVezesUmaLinhaDeHistorico) {
  Iniciar();
  const std::array<const char*, 6> sensores{"L", "D", "L", "D", "L", "D"}, outros{"D", "D", "L", "D", "L", "D"};
  for (int vez = 1; vez <= 2; ++vez) {
    Pedir([&] { w->AdicionarStatusIgnicao(Ignicao_("N0000001", 0, sensores)); });
    EXPECT_EQ(N("SELECT COUNT(*) FROM DISPOSITIVOS_STATUS_SENSOR_HIST WHERE CODIGODISPOSITIVO = 1"), 1) << vez;
  }
  Pedir([&] { w->AdicionarStatusIgnicao(Ignicao_("N0000001", 0, outros)); });
  Pedir([&] { w->AdicionarStatusIgnicao(Ignicao_("N0000001", 0, sensores, 1)); });
  EXPECT_EQ(N("SELECT COUNT(*) FROM DISPOSITIVOS_STATUS_SENSOR_HIST WHERE CODIGODISPOSITIVO = 1"), 3);
}
