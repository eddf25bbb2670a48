// The store's alarm workers: the version-2 downloads against a real embedded database seeded with
// the demonstration fleet (trackers N0000001 .. on vehicles 1 ..), the version-1 events, and the
// whole road through a private ActiveMQ and the Firebird server.
#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessarAlarmes.h"
#include "tests/componentes/Utils/mensageria_suporte.h"
#include "tests/plataforma/bd/queda_banco.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/broker_privado.h"

using namespace dbd;
using namespace teste_dbd;
using namespace plataforma::bd;

namespace {

// GMT time of the packet stored for every unit by PrepararAlarmes; alarms come after it.
const TDateTime kArmazenadoGMT = plataforma::CodificarDataHora(2026, 12, 16, 12, 0, 0);

// What the alarm worker needs of the registry: a packet counter row per device (last packet
// `ultimo`, -1: none yet), the '$51' calibration item of the tracker type and a configuration
// group on every vehicle.
void PrepararAlarmes(TBancoDados& banco, int ultimo = 41) {
  Executar(banco, "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'CG', 1, 'F')");
  Executar(banco, "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1");
  Executar(banco,
           "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO) VALUES (51, 1, "
           "'FATOR K', '$51')");
  Executar(banco, ultimo < 0 ? std::string("INSERT INTO DISPOSITIVOS_INFO_ALARMES (CODIGODISPOSITIVO) SELECT CODIGO "
                                           "FROM DISPOSITIVOS")
                             : fmt::format("INSERT INTO DISPOSITIVOS_INFO_ALARMES (CODIGODISPOSITIVO, "
                                           "ULTIMO_PACOTE_ALARME, DATAHORA_ULTIMO_PACOTE_ALARME) SELECT CODIGO, {}, "
                                           "TIMESTAMP '2026-12-16 12:00:00' FROM DISPOSITIVOS",
                                           ultimo));
}

// A download of alarms with the given packet numbers, one second apart after the stored packet.
TEventosRecebidosV2 Baixa(const std::string& serial, std::vector<int> pacotes, bool tipoBaixa = false) {
  TEventosRecebidosV2 b;
  b.NumeroSerie = serial;
  b.Tecnologia = "10";
  b.IdentificadorDispositivo = "00";
  b.TipoBaixa = tipoBaixa;
  for (size_t i = 0; i < pacotes.size(); ++i) {
    TAlarmeV2 a;
    a.DataHoraGMT = kArmazenadoGMT + (1.0 + static_cast<double>(i)) / 86400.0;
    a.DataHora = a.DataHoraGMT - 3.0 / 24;
    a.Evento = 5;
    a.Latitude = -23550000;
    a.Longitude = -46630000;
    a.Velocidade = 40;
    a.Precisao_GPS = 9;
    a.Serial_Sincronizacao = pacotes[i];
    a.Sincronizador_Evento = 7;
    b.Alarmes.push_back(std::move(a));
  }
  return b;
}

// What a download request carried (the contract's type is not copyable).
struct TPedido {
  std::string NumeroSerie, TipoComando, Descricao, IdentificadorDispositivo, IdentificadorTecnologia, TunelOrigem;
  int UltimoSerial = 0, CodigoDispositivo = 0;
};

class Alarmes : public TrabalhadorComBanco {
protected:
  void SetUp() override { PrepararBanco("dbd_alarmes"); }
  void TearDown() override {
    if (w) w->EncerrarThread();
    w.reset();
    TrabalhadorComBanco::TearDown();
  }
  // A version-2 worker whose download requests land in `comandos`.
  void Iniciar(char separador = ',') {
    w = std::make_shared<TProcessarAlarmes_V2>(ctx, 100);
    w->DefinirSeparadorDecimal(separador);
    w->DefinirSaidaComandos([this](const DBDispositivos_Intf::TEnvioComandos& c) {
      std::lock_guard g(m);
      comandos.push_back({c.NumeroSerie, c.TipoComando, c.Descricao, c.IdentificadorDispositivo,
                          c.IdentificadorTecnologia, c.TunelOrigem, c.UltimoSerial, c.CodigoDispositivo});
    });
    w->Iniciar();
    ASSERT_TRUE(Aguardar([&] { return w->VeiculosCarregados() > 0; }));
  }
  int64_t Linhas(const std::string& onde = "1 = 1") {
    return Contar(*banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL WHERE " + onde);
  }
  std::vector<TPedido> Comandos() {
    std::lock_guard g(m);
    return comandos;
  }
  std::string Texto(const std::string& sql) {
    TTransacao t(*banco);
    TComando q(t, sql);
    q.Executar();
    std::string r = q.Proximo() ? (q.Campo(0u).IsNull() ? "<null>" : q.Campo(0u).AsString()) : "<nenhuma>";
    q.Fechar();
    t.Commit();
    return r;
  }

  std::shared_ptr<TProcessarAlarmes_V2> w;
  std::mutex m;
  std::vector<TPedido> comandos;
};

// The packet rule, one unit per case: with packet 41 stored, a download starting at 41 (the same
// packet again) or 42 (the next) is stored and moves the counter to its last packet; one starting
// at 40 or 43 stores nothing and asks the unit again from 41 ("BAL", "Falta de Pacote"). 65535 is
// followed by 1. With no packet stored (-1) nothing is stored unless the download was asked for;
// an empty download asks again even when it was asked for.
TEST_F(Alarmes, RegraDePacotes) {
  PrepararAlarmes(*banco);
  Executar(*banco, "UPDATE DISPOSITIVOS_INFO_ALARMES SET ULTIMO_PACOTE_ALARME = 65535 WHERE CODIGODISPOSITIVO = 5");
  Executar(*banco,
           "UPDATE DISPOSITIVOS_INFO_ALARMES SET ULTIMO_PACOTE_ALARME = NULL WHERE CODIGODISPOSITIVO IN (6, 7)");
  Iniciar();
  struct Caso {
    const char* serial;
    std::vector<int> pacotes;
    bool tipoBaixa;
    int64_t linhas;    // rows stored
    int contador;      // counter after the download
    int serialPedido;  // UltimoSerial of the BAL asked for; 0: none asked
  };
  const std::vector<Caso> casos = {
      {"N0000001", {41, 42}, false, 2, 42, 0},  {"N0000002", {42, 43, 44}, false, 3, 44, 0},
      {"N0000003", {40, 41}, false, 0, 41, 41}, {"N0000004", {43}, false, 0, 41, 41},
      {"N0000005", {1, 2}, false, 2, 2, 0},     {"N0000006", {10}, false, 0, -1, -1},
      {"N0000007", {10, 11}, true, 2, 11, 0},   {"N0000008", {}, true, 0, 41, 41},
  };
  for (const auto& c : casos) w->AdicionarBaixaAlarmes(Baixa(c.serial, c.pacotes, c.tipoBaixa));
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 9 && Comandos().size() == 4; })) << Linhas();
  const auto pedidos = Comandos();
  for (size_t i = 0; i < casos.size(); ++i) {
    const auto& c = casos[i];
    SCOPED_TRACE(c.serial);
    EXPECT_EQ(Linhas(fmt::format("NUMERO_SERIE = '{}'", c.serial)), c.linhas);
    const std::string contador = Texto(
        fmt::format("SELECT ULTIMO_PACOTE_ALARME FROM DISPOSITIVOS_INFO_ALARMES WHERE CODIGODISPOSITIVO = {}", i + 1));
    EXPECT_EQ(contador, c.contador < 0 ? "<null>" : std::to_string(c.contador));
    auto it = std::find_if(pedidos.begin(), pedidos.end(), [&](auto& p) { return p.NumeroSerie == c.serial; });
    if (c.serialPedido == 0) {
      EXPECT_EQ(it, pedidos.end());
    } else {
      ASSERT_NE(it, pedidos.end());
      EXPECT_EQ(it->TipoComando, "BAL");
      EXPECT_EQ(it->Descricao, "Baixa Alarmes - Falta de Pacote");
      EXPECT_EQ(it->UltimoSerial, c.serialPedido);
      EXPECT_EQ(it->IdentificadorDispositivo, "00");
      EXPECT_EQ(it->CodigoDispositivo, static_cast<int>(i + 1));
      EXPECT_EQ(it->TunelOrigem, "00");
    }
  }
}

// The CAN reader ("12") keeps its own packet counter: its download is checked against and moves
// DISPOSITIVOS_INFO_ALARMESCAN, and the AVL counter stays; without a CAN row nothing is stored
// and the reader is asked from -1.
TEST_F(Alarmes, LeitorCANUsaOProprioContador) {
  PrepararAlarmes(*banco);
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS_INFO_ALARMESCAN (CODIGODISPOSITIVO, ULTIMO_PACOTE_ALARME, "
           "DATAHORA_ULTIMO_PACOTE_ALARME) VALUES (51, 7, TIMESTAMP '2026-12-16 12:00:00')");
  Iniciar();
  auto can = Baixa("N0000051", {8, 9});
  can.IdentificadorDispositivo = "12";
  w->AdicionarBaixaAlarmes(std::move(can));
  auto semLinha = Baixa("N0000052", {8});
  semLinha.IdentificadorDispositivo = "12";
  w->AdicionarBaixaAlarmes(std::move(semLinha));
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 2 && Comandos().size() == 1; }));
  EXPECT_EQ(Linhas("NUMERO_SERIE = 'N0000051' AND IDENTIFICADOR_DISPOSITIVO = '12'"), 2);
  EXPECT_EQ(Texto("SELECT ULTIMO_PACOTE_ALARME FROM DISPOSITIVOS_INFO_ALARMESCAN WHERE CODIGODISPOSITIVO = 51"), "9");
  EXPECT_EQ(Texto("SELECT ULTIMO_PACOTE_ALARME FROM DISPOSITIVOS_INFO_ALARMES WHERE CODIGODISPOSITIVO = 51"), "41");
  const auto c = Comandos();
  EXPECT_EQ(c[0].NumeroSerie, "N0000052");
  EXPECT_EQ(c[0].IdentificadorDispositivo, "12");
  EXPECT_EQ(c[0].UltimoSerial, -1);
  EXPECT_EQ(w->Veiculo("N0000051")->IdentificadorTipoDispositivo, "12");
}

// One download: keys reserved in one step and consecutive, non-empty dynamic texts stored under
// their alarm, the counter and its date at the last alarm, the row's columns as the unit sent
// them (event as two digits, GPS precision as the signal), and an alarm older (to the second)
// than the stored packet skipped.
TEST_F(Alarmes, BaixaGravaChavesConsecutivasTextosEContador) {
  PrepararAlarmes(*banco);
  Executar(*banco, "ALTER SEQUENCE GEN_ALARMES_TEMPOREAL RESTART WITH 3000000000");  // keys past 2^31
  Iniciar();
  auto b = Baixa("N0000009", {42, 43, 44, 45});
  b.Alarmes[0].Informacoes_Dinamicas = {"um", "", "tres"};
  b.Alarmes[1].Motorista = "  CRACHA7 ";
  b.Alarmes[2].DataHoraGMT = kArmazenadoGMT - 1.0 / 86400.0;  // one second older than the stored packet
  b.Alarmes[3].Horimetro = "321";
  w->AdicionarBaixaAlarmes(std::move(b));
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 3; }));
  EXPECT_EQ(Contar(*banco, "SELECT MIN(CODIGO) FROM ALARMES_TEMPOREAL"), 3000000001);
  EXPECT_EQ(Contar(*banco, "SELECT MAX(CODIGO) FROM ALARMES_TEMPOREAL"), 3000000003);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ALARMES_TEMPOREAL_INF_DIN WHERE CODIGO_ALARMES_TEMPOREAL = "
                   "3000000001 AND INFORMACAO IN ('um', 'tres')"),
            2);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL_INF_DIN"), 2);
  EXPECT_EQ(Linhas("CODIGO = 3000000001 AND IDENTIFICADOR_EVENTO = '05' AND IDENTIFICADOR_TECNOLOGIA = '10' AND "
                   "IDENTIFICADOR_DISPOSITIVO = '00' AND SINALGPS = 9 AND SINCRONIZADOR_EVENTO = 7 AND MOTORISTA IS "
                   "NULL AND DATAHORA_GMT = TIMESTAMP '2026-12-16 12:00:01'"),
            1);
  EXPECT_EQ(Texto("SELECT MOTORISTA FROM ALARMES_TEMPOREAL WHERE CODIGO = 3000000002"), "CRACHA7");
  EXPECT_EQ(Texto("SELECT HORIMETRO FROM ALARMES_TEMPOREAL WHERE CODIGO = 3000000003"), "321");
  EXPECT_EQ(Texto("SELECT ULTIMO_PACOTE_ALARME FROM DISPOSITIVOS_INFO_ALARMES WHERE CODIGODISPOSITIVO = 9"), "45");
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM DISPOSITIVOS_INFO_ALARMES WHERE CODIGODISPOSITIVO = 9 AND "
                   "DATAHORA_ULTIMO_PACOTE_ALARME = TIMESTAMP '2026-12-16 12:00:04'"),
            1);
  EXPECT_TRUE(Comandos().empty());
  // The record follows: the next download from 46 is in sequence.
  auto seguinte = Baixa("N0000009", {46});
  seguinte.Alarmes[0].DataHoraGMT = kArmazenadoGMT + 10.0 / 86400.0;
  w->AdicionarBaixaAlarmes(std::move(seguinte));
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 4; }));
  EXPECT_EQ(w->AlarmesGravados(), 4u);
}

// The badge an alarm carries is stored as the driver's registration number when the driver
// vertical table has a driver with that badge who is not deleted, else as sent (trimmed). The
// badge reaches the lookup as a bound value: quotes in it are just characters.
TEST_F(Alarmes, CrachaViraMatriculaDoMotoristaCadastrado) {
  PrepararAlarmes(*banco);
  Executar(*banco, "INSERT INTO CONFIG_APP (CODIGO, IDENTIFICADOR) VALUES (1, 'APP_SINOTICO_MOTORISTA')");
  Executar(*banco,
           "INSERT INTO CONFIG_APP_TABELAS (CODIGO, CODIGO_CONFIG_APP, IDENTIFICADOR, CODIGO_TABELAS_VERTICAIS) "
           "VALUES (1, 1, 'TB_MOTORISTAS_VERT', 40)");
  for (auto [campo, nome] : {std::pair{1, "CPO_MATRICULA"}, std::pair{2, "CPO_RFID"}, std::pair{3, "CPO_APAGADO"}})
    Executar(*banco, fmt::format("INSERT INTO CONFIG_APP_TABELAS_CAMPOS (CODIGO, CODIGO_CONFIG_APP_TABELAS, "
                                 "IDENTIFICADOR, CODIGO_CAMPO_TABELA_VERTICAL) VALUES ({}, 1, '{}', {})",
                                 campo, nome, campo));
  // Drivers (group: registration, badge, deleted): 1 active, 2 deleted; group 3 is another
  // vertical table with the same badge as driver 2.
  int codigo = 0;
  for (auto [tabela, grupo, matricula, cracha, apagado] :
       {std::tuple{40, 1, "M-77", "CRACHA7", "F"}, std::tuple{40, 2, "M-88", "CRACHA8", "T"},
        std::tuple{41, 3, "M-99", "CRACHA8", "F"}})
    for (auto [campo, valor] : {std::pair{1, matricula}, std::pair{2, cracha}, std::pair{3, apagado}})
      Executar(*banco, fmt::format("INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, "
                                   "CODIGO_CAMPO, VALOR_STRING) VALUES ({}, {}, {}, {}, '{}')",
                                   ++codigo, grupo, tabela, campo, valor));
  Iniciar();
  struct Caso {
    const char* enviado;
    const char* gravado;
  };
  const std::vector<Caso> casos = {{"  CRACHA7 ", "M-77"},
                                   {"CRACHA8", "CRACHA8"},  // deleted here, active in another table
                                   {"CRACHA9", "CRACHA9"},
                                   {"X' OR '1'='1", "X' OR '1'='1"}};
  std::vector<int> pacotes;
  for (size_t i = 0; i < casos.size(); ++i) pacotes.push_back(42 + static_cast<int>(i));
  auto b = Baixa("N0000009", pacotes);
  for (size_t i = 0; i < casos.size(); ++i) b.Alarmes[i].Motorista = casos[i].enviado;
  w->AdicionarBaixaAlarmes(std::move(b));
  ASSERT_TRUE(Aguardar([&] { return Linhas() == static_cast<int64_t>(casos.size()); }));
  for (size_t i = 0; i < casos.size(); ++i)
    EXPECT_EQ(Texto(fmt::format("SELECT MOTORISTA FROM ALARMES_TEMPOREAL WHERE CODIGO = (SELECT MIN(CODIGO) FROM "
                                "ALARMES_TEMPOREAL) + {}",
                                i)),
              casos[i].gravado)
        << casos[i].enviado;
}

// Downloads written in one transaction: one the tables refuse (a dynamic text longer than its
// column) is dropped alone, with one error line; the others of the same step are written, the
// refused unit's counter stays where it was, and the unit's next download is still in sequence.
TEST_F(Alarmes, BaixaRecusadaPelaTabelaNaoLevaAsOutras) {
  PrepararAlarmes(*banco);
  w = std::make_shared<TProcessarAlarmes_V2>(ctx, 100);
  auto ruim = Baixa("N0000032", {42});
  ruim.Alarmes[0].Informacoes_Dinamicas = {std::string(300, 'x')};
  // Queued before the worker starts: its first step takes the three together.
  w->AdicionarBaixaAlarmes(Baixa("N0000031", {42}));
  w->AdicionarBaixaAlarmes(std::move(ruim));
  w->AdicionarBaixaAlarmes(Baixa("N0000033", {42, 43}));
  w->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return w->AlarmesGravados() == 3; }));
  EXPECT_EQ(Linhas("NUMERO_SERIE = 'N0000031'"), 1);
  EXPECT_EQ(Linhas("NUMERO_SERIE = 'N0000032'"), 0);
  EXPECT_EQ(Linhas("NUMERO_SERIE = 'N0000033'"), 2);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL_INF_DIN"), 0);
  EXPECT_EQ(Texto("SELECT ULTIMO_PACOTE_ALARME FROM DISPOSITIVOS_INFO_ALARMES WHERE CODIGODISPOSITIVO = 32"), "41");
  EXPECT_EQ(Texto("SELECT ULTIMO_PACOTE_ALARME FROM DISPOSITIVOS_INFO_ALARMES WHERE CODIGODISPOSITIVO = 33"), "43");
  w->AdicionarBaixaAlarmes(Baixa("N0000032", {42}));
  ASSERT_TRUE(Aguardar([&] { return Linhas("NUMERO_SERIE = 'N0000032'") == 1; }));
}

// The database taken away (shut down through the server) while downloads come: none is
// acknowledged while it is away, and once it is back every one is written once and then
// acknowledged.
TEST(AlarmesQuedaBanco, NadaConfirmadoAntesDeGravadoENadaPerdido) {
  DBDispositivos_Intf::Registrar();
  const auto pasta = teste::PastaTemporaria("dbd_alarmes_queda");
  plataforma::config::DefinirPastaPrograma(pasta);
  const auto arquivo = teste::NovoBancoServidor("dbd_alarmes_queda");
  Semear("127.0.0.1:" + arquivo.string());
  TNorvaleLogger logPrincipal;
  logPrincipal.SetDiretorio("Logs/DBDispositivos/");
  TContextoProcessar ctx;
  ctx.Banco.TextoConexao = teste::TextoConexaoTcp(arquivo);
  ctx.LogPrincipal = &logPrincipal;
  {
    auto banco = CriarDatabase(ctx.Banco, nullptr);
    PrepararAlarmes(*banco);
  }
  auto w = std::make_shared<TProcessarAlarmes_V2>(ctx, 100);
  w->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return w->VeiculosCarregados() > 0 && w->Conectado(); }));
  auto confirmados = std::make_shared<std::atomic<int>>(0);
  {
    teste_bd::TBancoFora fora(arquivo);
    for (int u = 41; u <= 45; ++u) {
      auto b = Baixa(fmt::format("N{:07}", u), {42, 43});
      b.Conclusao = std::shared_ptr<void>(nullptr, [confirmados](void*) { ++*confirmados; });
      w->AdicionarBaixaAlarmes(std::move(b));
    }
    ASSERT_TRUE(Aguardar([&] { return !w->Conectado(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // tries while away write nothing
    EXPECT_EQ(confirmados->load(), 0);
  }
  ASSERT_TRUE(Aguardar([&] { return confirmados->load() == 5; }, 60s));
  auto banco = CriarDatabase(ctx.Banco, nullptr);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL"), 10);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(DISTINCT NUMERO_SERIE) FROM ALARMES_TEMPOREAL"), 5);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM DISPOSITIVOS_INFO_ALARMES WHERE ULTIMO_PACOTE_ALARME = 43"), 5);
  w->EncerrarThread();
  w.reset();
  banco.reset();
  plataforma::config::DefinirPastaPrograma({});
}

// Odometer conversion, one unit per case: a unit that sends metres (calibrated); pulses with the
// vehicle's factor (VEICULOS_CG value / 256), last odometer and accumulated pulses; pulses
// without a factor (metres 0, a HODOMETROFALHAS row); no reading at all.
TEST_F(Alarmes, HodometroConvertidoPorCaso) {
  PrepararAlarmes(*banco);
  struct Caso {
    const char* serial;
    const char* calibrado;  // DISPOSITIVOS.HODOMETROCALIBRADO
    int fator;              // pulses per km; 0: none
    const char* leitura;
    const char* hodometro;
    const char* sobra;
    const char* bk;
    int falhas;
  };
  const std::vector<Caso> casos = {
      {"N0000011", "1", 0, "123456", "123", "456", "<null>", 0},
      {"N0000012", "0", 10, "6000", "1100", "0", "6000", 0},
      {"N0000013", "0", 0, "6000", "0", "0", "6000", 1},
      {"N0000014", "0", 10, "", "<null>", "<null>", "<null>", 0},
      {"N0000015", "0", 4, "5002", "1000", "500", "5002", 0},
  };
  for (size_t i = 0; i < casos.size(); ++i) {
    const int d = 11 + static_cast<int>(i);
    Executar(*banco,
             fmt::format("UPDATE DISPOSITIVOS SET HODOMETROCALIBRADO = {} WHERE CODIGO = {}", casos[i].calibrado, d));
    if (casos[i].fator > 0)
      Executar(*banco, fmt::format("INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, CODIGO_CG_DISPOSITIVO, VALOR, "
                                   "ATIVO) VALUES ({}, {}, 51, '{}', 'T')",
                                   d, d, casos[i].fator * 256));
    Executar(*banco, fmt::format("INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, DATAHORA, HODOMETRO, "
                                 "PULSOS_ACUMULADOS) VALUES ({}, {}, TIMESTAMP '2026-01-01 00:00:00', 1, 1)",
                                 100 + d, d));
    Executar(*banco, fmt::format("INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, DATAHORA, HODOMETRO, "
                                 "PULSOS_ACUMULADOS) VALUES ({}, {}, TIMESTAMP '2026-06-01 00:00:00', 1000, 5000)",
                                 200 + d, d));
  }
  Iniciar();
  for (const auto& c : casos) {
    auto b = Baixa(c.serial, {42});
    b.Alarmes[0].Hodometro = c.leitura;
    w->AdicionarBaixaAlarmes(std::move(b));
  }
  ASSERT_TRUE(Aguardar([&] { return Linhas() == static_cast<int64_t>(casos.size()); }));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.serial);
    const std::string onde = fmt::format(" FROM ALARMES_TEMPOREAL WHERE NUMERO_SERIE = '{}'", c.serial);
    EXPECT_EQ(Texto("SELECT HODOMETRO" + onde), c.hodometro);
    EXPECT_EQ(Texto("SELECT HODOMETRO_SOBRA" + onde), c.sobra);
    EXPECT_EQ(Texto("SELECT HODOMETRO_BK" + onde), c.bk);
    EXPECT_EQ(Contar(*banco, fmt::format("SELECT COUNT(*) FROM HODOMETROFALHAS H JOIN DISPOSITIVOS D ON D.CODIGO = "
                                         "H.CODIGODISPOSITIVO WHERE D.NUMERO_SERIE = '{}' AND H.ALARME = 'T' AND "
                                         "H.DATAHORA_GMT = TIMESTAMP '2026-12-16 12:00:01'",
                                         c.serial)),
              c.falhas);
  }
}

// The event parameters read from the registry: the event registered as "05" meets the units'
// event 5; a scale 1:10 rewrites the number in the first text with two decimals and the
// configured separator, "01:01" leaves the second alone, and the third (validation time) gives
// TEMPO_VALIDACAO. A text that is not a number under the separator stays as it came.
TEST_F(Alarmes, ParametrosDoEventoEscalaSeparadorETempoDeValidacao) {
  PrepararAlarmes(*banco);
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
           "APAGADO) VALUES (1, 1, '05', 'EVENTO CINCO', 'F')");
  const char* parametros[][3] = {{"1", "1:10", "0"}, {"2", "01:01", "0"}, {"3", "01:01", "1"}};
  for (int i = 0; i < 3; ++i)
    Executar(*banco, fmt::format("INSERT INTO DISPOSITIVOS_EVENTOS_PARAM (CODIGO, CODIGODISPOSITIVOEVENTOS, POSICAO, "
                                 "ESCALA, TEMPO_VALIDACAO, APAGADO) VALUES ({}, 1, {}, '{}', {}, 'F')",
                                 i + 1, parametros[i][0], parametros[i][1], parametros[i][2]));
  for (char separador : {',', '.'}) {
    SCOPED_TRACE(separador);
    Executar(*banco, "DELETE FROM ALARMES_TEMPOREAL_INF_DIN");
    Executar(*banco, "DELETE FROM ALARMES_TEMPOREAL");
    Executar(*banco,
             "UPDATE DISPOSITIVOS_INFO_ALARMES SET ULTIMO_PACOTE_ALARME = 41, DATAHORA_ULTIMO_PACOTE_ALARME = "
             "TIMESTAMP '2026-12-16 12:00:00'");
    Iniciar(separador);
    auto b = Baixa("N0000021", {42, 43});
    b.Alarmes[0].Informacoes_Dinamicas = {"250", "250", "30"};
    b.Alarmes[1].Informacoes_Dinamicas = {"2.5", "x", "abc"};
    w->AdicionarBaixaAlarmes(std::move(b));
    ASSERT_TRUE(Aguardar([&] { return Linhas() == 2; }));
    const std::string decimal(1, separador);
    auto textos = [&](int pacote) {
      std::vector<std::string> r;
      TTransacao t(*banco);
      TComando q(t, fmt::format("SELECT I.INFORMACAO FROM ALARMES_TEMPOREAL_INF_DIN I JOIN ALARMES_TEMPOREAL A ON "
                                "A.CODIGO = I.CODIGO_ALARMES_TEMPOREAL WHERE A.SINCRONIZADOR_EVENTO = 7 AND "
                                "A.DATAHORA_GMT = TIMESTAMP '2026-12-16 12:00:0{}' ORDER BY I.INFORMACAO",
                                pacote - 41));
      q.Executar();
      while (q.Proximo()) r.push_back(q.Campo(0u).AsString());
      t.Commit();
      std::sort(r.begin(), r.end());
      return r;
    };
    std::vector<std::string> primeiro = {"25" + decimal + "00", "250", "30"};
    std::sort(primeiro.begin(), primeiro.end());
    EXPECT_EQ(textos(42), primeiro);
    std::vector<std::string> segundo = {separador == '.' ? "0.25" : "2.5", "abc", "x"};
    std::sort(segundo.begin(), segundo.end());
    EXPECT_EQ(textos(43), segundo);
    EXPECT_EQ(Linhas("TEMPO_VALIDACAO = 30 AND DATAHORA_GMT = TIMESTAMP '2026-12-16 12:00:01'"), 1);
    EXPECT_EQ(Linhas("TEMPO_VALIDACAO = 0 AND DATAHORA_GMT = TIMESTAMP '2026-12-16 12:00:02'"), 1);
    w->EncerrarThread();
    w.reset();
  }
}

// The tree of event parameters, whatever order the rows come in: one node per technology (letters
// compared without regard to case), events matched as numbers ("05" and "5" meet 5).
TEST(ArvoreEventos, UmNoPorTecnologiaEEventosComparadosComoNumeros) {
  TArvoreEventos a;
  auto p = [](int posicao, double escala) {
    TParametroEvento r;
    r.Posicao = posicao;
    r.Escala = escala;
    return r;
  };
  EXPECT_TRUE(a.Adicionar("10", "00", "05", p(2, 2)));
  EXPECT_TRUE(a.Adicionar("20", "00", "5", p(1, 3)));
  EXPECT_TRUE(a.Adicionar("10", "00", "7", p(1, 4)));
  EXPECT_TRUE(a.Adicionar("AB", "12", " 9 ", p(1, 5)));
  EXPECT_TRUE(a.Adicionar("ab", "12", "9", p(2, 6)));
  EXPECT_TRUE(a.Adicionar("10", "00", "5", p(1, 1)));
  EXPECT_FALSE(a.Adicionar("10", "00", "X1", p(1, 1)));
  EXPECT_EQ(a.QuantidadeTecnologias(), 3u);
  struct Caso {
    const char *tecnologia, *dispositivo;
    int evento;
    std::vector<double> escalas;  // in position order; empty: not found
  };
  for (const Caso& c : std::vector<Caso>{{"10", "00", 5, {1, 2}},
                                         {"10", "00", 7, {4}},
                                         {"20", "00", 5, {3}},
                                         {"Ab", "12", 9, {5, 6}},
                                         {"10", "12", 5, {}},
                                         {"10", "00", 55, {}},
                                         {"30", "00", 5, {}}}) {
    SCOPED_TRACE(fmt::format("{}/{}/{}", c.tecnologia, c.dispositivo, c.evento));
    const auto* r = a.Buscar(c.tecnologia, c.dispositivo, c.evento);
    if (c.escalas.empty()) {
      EXPECT_EQ(r, nullptr);
      continue;
    }
    ASSERT_NE(r, nullptr);
    std::vector<double> escalas;
    for (auto& x : *r) escalas.push_back(x.Escala);
    EXPECT_EQ(escalas, c.escalas);
  }
}

// Scaled texts follow the separator given, never the process's locale.
TEST(ArvoreEventos, EscalaSegueOSeparadorDadoENaoOLocaleDoProcesso) {
  TArvoreEventos a;
  TParametroEvento p;
  p.Posicao = 1;
  p.Escala = 0.1;
  a.Adicionar("10", "00", "54", p);
  const char* antes = std::setlocale(LC_ALL, nullptr);
  const std::string salvo = antes ? antes : "C";
  const bool alemao = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "pt_BR.UTF-8");
  for (auto [separador, entrada, saida] : std::vector<std::tuple<char, const char*, const char*>>{
           {',', "250", "25,00"}, {'.', "250", "25.00"}, {',', "2,5", "0,25"}, {'.', "2,5", "2,5"}}) {
    TAlarmeV2 alarme;
    alarme.Evento = 54;
    alarme.Informacoes_Dinamicas = {entrada};
    std::string log;
    AplicarParametrosEvento(a, "10", "00", alarme, separador, &log);
    EXPECT_EQ(alarme.Informacoes_Dinamicas[0], saida) << separador << " " << entrada << " locale " << alemao;
    EXPECT_NE(log.find("[54]: Aplicar escala"), std::string::npos);
  }
  std::setlocale(LC_ALL, salvo.c_str());
}

// A unit that sent nothing for 150 minutes (here: at once, the development switch makes every
// record due) is asked for a download when its last packet is at most 5 days old, from that
// packet, with "Baixa Alarmes - Timeout"; a unit whose last packet is older is not asked.
TEST_F(Alarmes, BaixaAtrasadaPedidaSoParaUnidadeRecente) {
  PrepararAlarmes(*banco);
  Executar(*banco, "UPDATE DISPOSITIVOS_INFO_ALARMES SET DATAHORA_ULTIMO_PACOTE_ALARME = CURRENT_TIMESTAMP - 10");
  Executar(*banco,
           "UPDATE DISPOSITIVOS_INFO_ALARMES SET DATAHORA_ULTIMO_PACOTE_ALARME = CURRENT_TIMESTAMP - 1, "
           "ULTIMO_PACOTE_ALARME = 77 WHERE CODIGODISPOSITIVO = 3");
  setenv("NORVALE_DESENVOLVIMENTO", "1", 1);
  Iniciar();
  unsetenv("NORVALE_DESENVOLVIMENTO");
  ASSERT_TRUE(Aguardar([&] { return !Comandos().empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the check runs once: nothing else comes
  const auto c = Comandos();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].NumeroSerie, "N0000003");
  EXPECT_EQ(c[0].Descricao, "Baixa Alarmes - Timeout");
  EXPECT_EQ(c[0].UltimoSerial, 77);
  EXPECT_EQ(c[0].IdentificadorTecnologia, "10");
  EXPECT_EQ(c[0].IdentificadorDispositivo, "00");
}

// Version 1: each event one row, its additional information null when empty; the first event
// ends the unlimited wait.
TEST_F(Alarmes, Versao1GravaUmaLinhaPorEvento) {
  auto v1 = std::make_shared<TProcessarAlarmes>(ctx, 0);
  v1->Iniciar();
  DBDispositivos_Intf::TLocalizacaoZORO p;
  p.DataHora = plataforma::CodificarDataHora(2026, 12, 16, 9, 0, 0);
  p.Latitude = -1;
  p.Longitude = -2;
  p.Velocidade = 3;
  p.SinalGPS = 4;
  p.Direcao = 5;
  v1->AdicionarEvento("N0000001", "10", "", p, "12", "00");
  v1->AdicionarEvento("N0000002", "10", "porta aberta", p, "13", "00");
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 2; }));
  EXPECT_EQ(Linhas("NUMERO_SERIE = 'N0000001' AND INFORMACAO_ADICIONAL IS NULL AND IDENTIFICADOR_EVENTO = '12' AND "
                   "DIRECAO = 5 AND SINALGPS = 4 AND CODIGO IS NOT NULL"),
            1);
  EXPECT_EQ(Linhas("NUMERO_SERIE = 'N0000002' AND INFORMACAO_ADICIONAL = 'porta aberta'"), 1);
  EXPECT_EQ(v1->TempoEspera(), 1000u);
  v1->EncerrarThread();
}

// ------------------------------------------------------------------------------------------------
// The whole road: "InserirBaixaAlarmes" on the store's topic of a private ActiveMQ, rows in a
// database reached through the Firebird server.

class AlarmesPeloBroker : public GravadorComBroker<AlarmesPeloBroker> {
protected:
  void SetUp() override {
    PrepararBanco("dbd_alarmes_broker");
    PrepararAlarmes(*banco);
    Habilitar("ALARME_V1");  // single events too
    // A worker ended is made again at the next pass; the set-aside report comes soon.
    intervaloPasso = 1000ms;
    intervaloDescartes = 3000ms;
    IniciarGravador();
    ASSERT_TRUE(Aguardar([&] {
      auto p = Registro().AlarmesV2();
      return p && p->VeiculosCarregados() == 100;
    }));
    IniciarRemetente("AvlQuorel");
  }
  void Enviar(const std::string& funcao, const std::string& corpo) {
    gerenteRemetente.EnviarMensagemServidores("", kAplicacao, funcao, corpo);
  }
  // A download body as the AVL server sends it.
  static std::string Corpo(const std::string& serial, const std::vector<std::string>& alarmes) {
    std::string lista;
    for (const auto& a : alarmes) lista += (lista.empty() ? "" : ",") + a;
    return fmt::format(R"({{"NumeroSerie":"{}","Tecnologia":"10","IdentificadorDispositivo":"00",)"
                       R"("TipoBaixa":false,"InformacaoAdicional":"","ListaAlarmes":[{}]}})",
                       serial, lista);
  }
  static std::string Alarme(const std::string& pacote, int segundo, const std::string& textos = "") {
    const TDateTime gmt = kArmazenadoGMT + segundo / 86400.0;
    return fmt::format(R"({{"DataHora":{},"DataHoraGMT":{},"Evento":5,"Hodometro":"","Horimetro":"",)"
                       R"("Informacoes_Dinamicas":[{}],"Latitude":-23550000,"Longitude":-46630000,"Motorista":"",)"
                       R"("Nivel_Celular":0,"Precisao_GPS":8,"Serial_Sincronizacao":{},"Sincronizador_Evento":1,)"
                       R"("Velocidade":50}})",
                       gmt - 3.0 / 24, gmt, textos, pacote);
  }
  int64_t Linhas(const std::string& onde = "1 = 1") {
    return Contar(*banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL WHERE " + onde);
  }
};

// Stored packet 41 and a download from 42 with three alarms (one with three dynamic texts, one of
// them empty): three rows with consecutive keys, two text rows, the counter at the last packet,
// and "NovosAlarmes" on the processing server's topic about a second later. A download from 43
// stores nothing and asks the unit again from 41: a pending "BAL" with "Serial=41" reaches the
// application server in "EnviarComandosDispositivo".
TEST_F(AlarmesPeloBroker, BaixaEmSequenciaGravaEAvisaForaDeSequenciaPedeBAL) {
  auto processos = Par("ServidorProcessos");
  auto dbclient = Par("DBClient");
  // The start's own notice (the flag starts raised) is out of the way first.
  ASSERT_TRUE(Aguardar([&] { return !dm->AlarmesNovos.load(); }));
  while (processos->Receber(1500ms)) {
  }
  Enviar("InserirBaixaAlarmes",
         Corpo("N0000001", {Alarme("42", 1, R"("a","","c")"), Alarme("43", 2), Alarme("44", 3)}));
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 3; }, 15s));
  const auto gravado = std::chrono::steady_clock::now();
  bool aviso = false;
  while (!aviso && std::chrono::steady_clock::now() - gravado < 5s)
    if (auto q = processos->Receber(200ms); q && q->Cabecalho("Funcao") == "NovosAlarmes") aviso = true;
  ASSERT_TRUE(aviso);
  EXPECT_LT(std::chrono::steady_clock::now() - gravado, 2500ms);  // the store's 1 s timer, with room
  EXPECT_EQ(Contar(*banco, "SELECT MAX(CODIGO) - MIN(CODIGO) FROM ALARMES_TEMPOREAL"), 2);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ALARMES_TEMPOREAL_INF_DIN I JOIN ALARMES_TEMPOREAL A ON A.CODIGO = "
                   "I.CODIGO_ALARMES_TEMPOREAL AND A.CODIGO = (SELECT MIN(CODIGO) FROM ALARMES_TEMPOREAL)"),
            2);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL_INF_DIN"), 2);
  EXPECT_EQ(Contar(*banco, "SELECT ULTIMO_PACOTE_ALARME FROM DISPOSITIVOS_INFO_ALARMES WHERE CODIGODISPOSITIVO = 1"),
            44);

  Enviar("InserirBaixaAlarmes", Corpo("N0000002", {Alarme("43", 1)}));
  std::optional<nlohmann::json> bal;
  const auto fim = std::chrono::steady_clock::now() + 15s;
  while (!bal && std::chrono::steady_clock::now() < fim)
    if (auto q = dbclient->Receber(200ms); q && q->Cabecalho("Funcao") == "EnviarComandosDispositivo") {
      const auto corpo = nlohmann::json::parse(q->Corpo);
      for (const auto& c : corpo.at("Lista"))
        if (c.value("NumeroSerie", "") == "N0000002") bal = c;
    }
  ASSERT_TRUE(bal.has_value());
  EXPECT_EQ(bal->value("RespostaComando", ""), "BAL");
  EXPECT_EQ(bal->value("InformacaoAdicional", ""), "Serial=41");
  EXPECT_EQ(bal->value("Status", ""), "P");
  EXPECT_EQ(Linhas("NUMERO_SERIE = 'N0000002'"), 0);
  EXPECT_EQ(Contar(*banco, "SELECT ULTIMO_PACOTE_ALARME FROM DISPOSITIVOS_INFO_ALARMES WHERE CODIGODISPOSITIVO = 2"),
            41);
  // The decimal separator of scaled texts is a setting of its own, written back with its default.
  EXPECT_EQ(dm->SeparadorDecimal(), ',');
  plataforma::config::ArquivoIni dat(pasta / "GravadorDispositivos.dat");
  EXPECT_EQ(dat.LerTexto("Configuracoes", "SeparadorDecimal", "?"), ",");
}

// A single event ("InserirEvento", the version-1 worker, on when ALARME_V1 is "T") becomes one
// row with its position; one without a position is only logged.
TEST_F(AlarmesPeloBroker, EventoUnicoViraUmaLinha) {
  ASSERT_TRUE(Aguardar([&] { return Registro().Alarmes() != nullptr; }));
  Enviar("InserirEvento",
         R"({"NumeroSerie":"N0000007","Tecnologia":"10","InformacaoAdicional":"porta",)"
         R"("IdentificadorEvento":"21","IdentificadorDispositivo":"00",)"
         R"("Posicao":{"DataHora":46372.5,"Latitude":-3,"Longitude":-4,"Velocidade":12,"SinalGPS":6}})");
  Enviar("InserirEvento", R"({"NumeroSerie":"N0000008","Tecnologia":"10","IdentificadorEvento":"22"})");
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 1; }));
  EXPECT_EQ(Linhas("NUMERO_SERIE = 'N0000007' AND IDENTIFICADOR_EVENTO = '21' AND INFORMACAO_ADICIONAL = 'porta' AND "
                   "LATITUDE = -3 AND VELOCIDADE = 12 AND SINALGPS = 6"),
            1);
  ASSERT_TRUE(Aguardar([&] { return LinhasDoLog("LogServidorDB_", "InserirEvento [N0000008] sem Posicao") == 1; }));
  EXPECT_EQ(Linhas(), 1);
}

// Bad input: a serial the store does not know, and a packet number that is not a number, each
// give one line in a log and write nothing; the store goes on with the next download.
TEST_F(AlarmesPeloBroker, EntradaRuimUmaLinhaNadaGravadoEOGravadorContinua) {
  Enviar("InserirBaixaAlarmes", Corpo("ZZ999999", {Alarme("42", 1)}));
  Enviar("InserirBaixaAlarmes", Corpo("N0000003", {Alarme(R"("quarenta")", 1)}));
  ASSERT_TRUE(Aguardar([&] { return LinhasDoLog("TProcessarAlarmes_V2_", "Veículo não identificado") == 1; }));
  const std::string falha = "Processando Função[InserirBaixaAlarmes]";
  const std::filesystem::path leitor = std::filesystem::path("ActiveMQ") / "Leitor" / "DBDispositivos";
  ASSERT_TRUE(Aguardar([&] { return LinhasDoLog("logLeitor", falha, leitor) >= 1; }));
  Enviar("InserirBaixaAlarmes", Corpo("N0000004", {Alarme("42", 1)}));
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 1; }));
  // Downloads reach the worker in their order of arrival: once a later one is stored, nothing of
  // the bad ones can still come.
  Enviar("InserirBaixaAlarmes", Corpo("N0000005", {Alarme("42", 1)}));
  ASSERT_TRUE(Aguardar([&] { return Linhas("NUMERO_SERIE = 'N0000005'") == 1; }));
  EXPECT_EQ(Linhas(), 2);
  EXPECT_EQ(Linhas("NUMERO_SERIE = 'N0000004'"), 1);
  EXPECT_EQ(LinhasDoLog("TProcessarAlarmes_V2_", "Veículo não identificado"), 1);
  EXPECT_EQ(LinhasDoLog("logLeitor", falha, leitor), 1);
}

// A unit's backlog of downloads delivered at once, the first one long (its handler reads it for
// longer than the short ones after it take), with another unit's downloads among them: each unit's
// downloads reach the worker in their order, so each starts at the packet after the one before,
// all are stored and no unit is asked for a download again.
TEST_F(AlarmesPeloBroker, RajadaDeBaixasDeUmaUnidadeNaOrdemDeEntrega) {
  constexpr int kLongo = 3000, kCurtas = 8;
  std::vector<std::string> longa;
  for (int i = 0; i < kLongo; ++i) longa.push_back(Alarme(std::to_string(42 + i), i));
  Enviar("InserirBaixaAlarmes", Corpo("N0000001", longa));
  for (int k = 0; k < kCurtas; ++k) {
    Enviar("InserirBaixaAlarmes", Corpo("N0000001", {Alarme(std::to_string(42 + kLongo + k), kLongo + k)}));
    Enviar("InserirBaixaAlarmes", Corpo("N0000002", {Alarme(std::to_string(42 + k), k)}));
  }
  auto ultimo = [&](int dispositivo) {
    return Contar(*banco, "SELECT ULTIMO_PACOTE_ALARME FROM DISPOSITIVOS_INFO_ALARMES WHERE CODIGODISPOSITIVO = " +
                              std::to_string(dispositivo));
  };
  ASSERT_TRUE(Aguardar([&] { return ultimo(1) == 41 + kLongo + kCurtas && ultimo(2) == 41 + kCurtas; }, 60s))
      << ultimo(1) << " " << ultimo(2);
  EXPECT_EQ(Linhas("NUMERO_SERIE = 'N0000001'"), kLongo + kCurtas);
  EXPECT_EQ(Linhas("NUMERO_SERIE = 'N0000002'"), kCurtas);
}

// The alarm worker ended in the middle of a stream: the downloads that reached it after it was
// asked to end, and those that came while there was none, wait unacknowledged and are all stored,
// in their order (each unit sends packets 42, 43, 44 one after the other), by the worker made
// again.
TEST_F(AlarmesPeloBroker, ProcessadorEncerradoNoMeioDoFluxoGravaTudoAoSerRefeito) {
  constexpr int kUnidades = 20;
  auto enviar = [&](int de, int ate) {
    for (int m = de; m < ate; ++m)
      Enviar("InserirBaixaAlarmes", Corpo(fmt::format("N{:07}", m % kUnidades + 1),
                                          {Alarme(std::to_string(42 + m / kUnidades), 1 + m / kUnidades)}));
  };
  enviar(0, kUnidades);
  ASSERT_TRUE(Aguardar([&] { return Linhas() == kUnidades; }, 20s)) << Linhas();
  auto primeiro = Registro().AlarmesV2();
  primeiro->Finalizar();
  enviar(kUnidades, 2 * kUnidades);
  ASSERT_TRUE(Aguardar([&] { return Registro().AlarmesV2() != primeiro; }, 20s));
  enviar(2 * kUnidades, 3 * kUnidades);
  primeiro.reset();
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 3 * kUnidades; }, 40s)) << Linhas();
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM DISPOSITIVOS_INFO_ALARMES WHERE ULTIMO_PACOTE_ALARME = 44"),
            kUnidades);
  EXPECT_EQ(LinhasDoLog("LogServidorDB_", "posta(s) de lado"), 0);
  laco.Executar([&] { dm->Parar(); });
  EXPECT_TRUE(FuncoesNaoConfirmadas().empty());
}

// A worker the settings switch off (driver messages: [HABILITADO] Teclado is not "T") is a
// decision: its data is acknowledged, never delivered again, and counted in one line per function
// and interval with the reason.
TEST_F(AlarmesPeloBroker, ProcessadorDesligadoConfirmaEContaNumaLinha) {
  for (int i = 0; i < 5; ++i)
    Enviar("AdicionarMensagemHistorico",
           fmt::format(R"({{"CodigoUsuario":1,"NumeroSerie":"N0000001","Tecnologia":"10","Origem":"M",)"
                       R"("Mensagem":"texto {}","ResultadoComando":""}})",
                       i));
  ASSERT_TRUE(Aguardar([&] { return LinhasDoLog("LogServidorDB_", "posta(s) de lado") > 0; }, 20s));
  EXPECT_EQ(LinhasDoLog("LogServidorDB_",
                        "Função [AdicionarMensagemHistorico]: 5 mensagem(ns) recebida(s) e posta(s) "
                        "de lado em "),
            1);
  EXPECT_EQ(LinhasDoLog("LogServidorDB_", "s: processador thrProcessarMensagens desligado ([HABILITADO] Teclado = F)"),
            1);
  EXPECT_EQ(LinhasDoLog("LogServidorDB_", "posta(s) de lado"), 1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM MENSAGENS"), 0);
  laco.Executar([&] { dm->Parar(); });
  EXPECT_TRUE(FuncoesNaoConfirmadas().empty());
  EXPECT_EQ(LinhasDoLog("LogServidorDB_", "posta(s) de lado"), 1);
}

// Nothing twice: a download the broker delivers again after the store stopped between its commit
// and the acknowledgement starts at the stored packet, which the packet rule accepts; its alarms
// are already rows and are not stored again, nor is the counter moved back. The unit sending the
// stored packet again with one alarm more stores just that alarm; another event at a stored
// alarm's second is another alarm.
TEST_F(Alarmes, BaixaEntregueDuasVezesGravaUmaVez) {
  PrepararAlarmes(*banco);
  Iniciar();
  w->AdicionarBaixaAlarmes(Baixa("N0000001", {42, 42}));
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 2; }));
  // The store starts again and reads the counters back; the message comes again.
  w->EncerrarThread();
  w.reset();
  Iniciar();
  w->AdicionarBaixaAlarmes(Baixa("N0000001", {42, 42}));
  w->AdicionarBaixaAlarmes(Baixa("N0000002", {42}));  // processed after the repeat
  ASSERT_TRUE(Aguardar([&] { return Linhas("NUMERO_SERIE = 'N0000002'") == 1; }));
  EXPECT_EQ(Linhas("NUMERO_SERIE = 'N0000001'"), 2);
  auto mais = Baixa("N0000001", {42, 42, 42});
  auto outroEvento = mais.Alarmes[1];
  outroEvento.Evento = 6;
  mais.Alarmes.push_back(outroEvento);
  w->AdicionarBaixaAlarmes(std::move(mais));
  ASSERT_TRUE(Aguardar([&] { return Linhas("NUMERO_SERIE = 'N0000001'") >= 4; }));
  w->AdicionarBaixaAlarmes(Baixa("N0000003", {42}));
  ASSERT_TRUE(Aguardar([&] { return Linhas("NUMERO_SERIE = 'N0000003'") == 1; }));
  EXPECT_EQ(Linhas("NUMERO_SERIE = 'N0000001'"), 4);
  EXPECT_EQ(Linhas("NUMERO_SERIE = 'N0000001' AND IDENTIFICADOR_EVENTO = '06'"), 1);
  EXPECT_EQ(Texto("SELECT ULTIMO_PACOTE_ALARME FROM DISPOSITIVOS_INFO_ALARMES WHERE CODIGODISPOSITIVO = 1"), "42");
  EXPECT_TRUE(Comandos().empty());
}

// A single event delivered twice (the tunnel sends again what the broker had not confirmed when it
// died) is one row; another event, device or time of the unit is a row of its own.
TEST_F(Alarmes, EventoUnicoEntregueDuasVezesGravaUmaVez) {
  auto v1 = std::make_shared<TProcessarAlarmes>(ctx, 0);
  v1->Iniciar();
  DBDispositivos_Intf::TLocalizacaoZORO p;
  p.DataHora = plataforma::CodificarDataHora(2026, 12, 16, 9, 0, 0);
  p.Latitude = -1;
  p.Longitude = -2;
  for (int vez = 1; vez <= 2; ++vez) {
    v1->AdicionarEvento("N0000001", "10", "porta aberta", p, "12", "00");
    ASSERT_TRUE(Aguardar([&] { return v1->AlarmesGravados() >= static_cast<uint64_t>(vez); })) << vez;
    EXPECT_EQ(Linhas(), 1) << vez;
  }
  v1->AdicionarEvento("N0000001", "10", "", p, "13", "00");
  v1->AdicionarEvento("N0000001", "10", "", p, "12", "12");
  DBDispositivos_Intf::TLocalizacaoZORO depois;
  depois.DataHora = p.DataHora + 1.0 / 86400;
  v1->AdicionarEvento("N0000001", "10", "", depois, "12", "00");
  ASSERT_TRUE(Aguardar([&] { return v1->AlarmesGravados() >= 5; }));
  EXPECT_EQ(Linhas(), 4);
  v1->EncerrarThread();
}

}  // namespace
