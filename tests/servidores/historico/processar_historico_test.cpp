// The history worker on an embedded database: the packet sequence, the rows of a stored packet,
// duplicates, download requests, and what a failure in the middle of a long download leaves.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "componentes/Geo/DistanciaGPS.h"
#include "servidores/historico/uProcessarHistorico.h"
#include "tests/servidores/historico/suporte_historico.h"

namespace {

using namespace teste_hist;
using namespace plataforma;
using hist::TProcessarHistorico;

// Every line of the vehicle's log files.
std::string LogDoVeiculo(const std::filesystem::path& pasta, const std::string& ns) {
  std::string r;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(pasta / "Logs" / "DBDispositivosHistorico" / ns, ec)) {
    std::ifstream f(e.path());
    for (std::string l; std::getline(f, l);) r += l + "\n";
  }
  return r;
}

TEST(PacoteEmSequencia, ConformeEsquemaDeNumeracao) {
  struct Caso {
    int versao, armazenado, recebido;
    bool aceito;
  } casos[] = {
      {0, 127, 1, true},    {0, 255, 0, true},   {0, 5, 6, true},   {0, 5, 7, false},
      {0, 99999, 1, false}, {1, 65535, 0, true}, {1, 41, 42, true}, {1, 41, 41, false},
      {1, 127, 1, false},   {2, 41, 42, false},  {0, -1, 0, false}, {1, -5, -4, false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(hist::PacoteEmSequencia(c.versao, c.armazenado, c.recebido), c.aceito)
        << c.versao << " " << c.armazenado << " " << c.recebido;
}

class ProcessarHistorico : public BancoHistorico {
protected:
  void SetUp() override {
    PrepararBanco(::testing::UnitTest::GetInstance()->current_test_info()->name());
    servicos.KMCorteHistorico = 2000;
    servicos.ModoDepuracao = [] { return false; };
    servicos.VerificarReplicado = [](const std::string&) { return false; };
    servicos.InserirComandoHistorico = [] { return true; };
    servicos.ProcessarComando = [this](const DBDispositivos_Intf::TEnvioComandos& c) {
      std::lock_guard g(m);
      comandos.push_back({c.NumeroSerie, c.Descricao, c.TipoComando, c.Ultima_DataHora});
      return true;
    };
    servicos.NotificarTerminoComandoBaixaHistorico = [this](const hist::TNotificacaoBaixaHistorico& n) {
      std::lock_guard g(m);
      avisos.push_back(n);
    };
    servicos.ServidorTramixLigado = [] { return false; };
  }
  void TearDown() override {
    w.reset();
    BancoHistorico::TearDown();
  }
  void Iniciar() {
    w = std::make_unique<TProcessarHistorico>(0, ctx, servicos, 50);
    w->Iniciar();
  }
  // Queues the packet and waits until the worker finished it.
  void Processar(std::unique_ptr<THistoricoRastreamento> p) {
    const auto antes = w->PacotesConcluidos();
    w->ProcessarHistorico({std::move(p), nullptr});
    ASSERT_TRUE(teste::Esperar([&] { return w->PacotesConcluidos() > antes; }, 30s));
  }
  size_t Comandos() {
    std::lock_guard g(m);
    return comandos.size();
  }
  struct Cmd {
    std::string ns, descricao, tipo;
    TDateTime ultima;
  };
  hist::TServicosHistorico servicos;
  std::unique_ptr<TProcessarHistorico> w;
  std::mutex m;
  std::vector<Cmd> comandos;
  std::vector<hist::TNotificacaoBaixaHistorico> avisos;
};

TEST_F(ProcessarHistorico, PacoteEmSequenciaGravaPontosComLinhasLaterais) {
  const std::string ns = "N0000001";
  const auto disp = Dispositivo(ns);
  const int32_t lat0 = -23000000, lon0 = -46000000;
  Executar(
      fmt::format("UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = 41, ULTIMA_LATITUDE = {}, "
                  "ULTIMA_LONGITUDE = {} WHERE CODIGODISPOSITIVO = {}",
                  lat0, lon0, disp));
  // The first latitude more than 2,000 m north of the last position.
  int32_t lat1 = lat0;
  while (DistanciaPontosGPS(lon0 / 1e6, lat0 / 1e6, lon0 / 1e6, lat1 / 1e6) <= 2000.0) ++lat1;
  ASSERT_LT(DistanciaPontosGPS(lon0 / 1e6, lat0 / 1e6, lon0 / 1e6, lat1 / 1e6), 2001.0);
  Iniciar();
  const TDateTime t0 = CodificarDataHora(2026, 12, 1, 12, 0, 0);
  auto p = NovoPacote(ns, 42, 1);
  auto& a = NovoPonto(*p, t0, lat1, lon0);
  a.Temperatura = -40.1;
  a.GetRFIDs().Add("TAG-1");
  a.GetRFIDs().Add("TAG-2");
  auto& s1 = a.GetSensoresTemperatura().Add();
  s1.NumeroSensor = 1;
  s1.TemperaturaSensor = -125;
  auto& s6 = a.GetSensoresTemperatura().Add();
  s6.NumeroSensor = 6;
  s6.TemperaturaSensor = 300;
  NovoPonto(*p, t0 + 1.0 / 1440, lat1 + 100, lon0).Temperatura = -40.0;
  NovoPonto(*p, t0 + 2.0 / 1440, lat1 + 200, lon0);
  Processar(std::move(p));

  const std::string rh = fmt::format(" FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {}", disp);
  EXPECT_EQ(Contar("SELECT COUNT(*)" + rh), 3);
  EXPECT_EQ(Contar("SELECT MAX(CODIGO) - MIN(CODIGO)" + rh), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*)" + rh + " AND TEMPERATURA IS NULL"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*)" + rh + " AND TEMPERATURA = -40"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INCONFORMIDADES_EQUIPAMENTOS I JOIN RASTREAMENTO_HISTORICO R ON R.CODIGO = "
                   "I.CODIGO_RASTREAMENTO_HISTORICO WHERE R.DATAHORA_GMT = (SELECT MIN(DATAHORA_GMT)" +
                   rh + ")"),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM INCONFORMIDADES_EQUIPAMENTOS"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO_RFID"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO_TEMP WHERE SENSOR1 = -12.5 AND SENSOR2 IS NULL AND "
                   "SENSOR5 IS NULL"),
            1);
  EXPECT_EQ(Contar(fmt::format("SELECT ULTIMO_PACOTE_PERIODICO FROM DISPOSITIVOS_INFO_HISTORICOS WHERE "
                               "CODIGODISPOSITIVO = {}",
                               disp)),
            42);
  EXPECT_EQ(
      Contar(fmt::format("SELECT SEQUENCIA FROM VEICULOS_CONTROLE_HISTORICO WHERE CODIGOVEICULO = {}", Veiculo(ns))),
      3);
  {
    std::lock_guard g(m);
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].CodigoDispositivo, disp);
    EXPECT_NEAR(avisos[0].DataHora, t0 + 2.0 / 1440, 1e-6);
  }

  // The same packet again (the broker delivered it twice): nothing new.
  auto q = NovoPacote(ns, 43, 1);
  NovoPonto(*q, t0, lat1, lon0);
  NovoPonto(*q, t0 + 2.0 / 1440, lat1 + 200, lon0);
  Processar(std::move(q));
  EXPECT_EQ(Contar("SELECT COUNT(*)" + rh), 3);
  EXPECT_EQ(Comandos(), 0u);
}

TEST_F(ProcessarHistorico, PacoteForaDeSequenciaPedeBaixaENaoGrava) {
  const std::string ns = "N0000002";
  const auto disp = Dispositivo(ns);
  Executar(
      fmt::format("UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = 5 WHERE "
                  "CODIGODISPOSITIVO = {}",
                  disp));
  Iniciar();
  const TDateTime t0 = CodificarDataHora(2026, 12, 1, 12, 0, 0);
  auto p = NovoPacote(ns, 7, 0);
  NovoPonto(*p, t0, -23000000, -46000000);
  Processar(std::move(p));
  EXPECT_EQ(Contar(fmt::format("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {}", disp)), 0);
  {
    std::lock_guard g(m);
    ASSERT_EQ(comandos.size(), 1u);
    EXPECT_EQ(comandos[0].descricao, "Baixa Histórico - Falta de Pacote Periódico");
    EXPECT_EQ(comandos[0].tipo, "BHR");
    EXPECT_EQ(avisos.size(), 0u);
  }
  // The sequence restarts after the download: the device row says so.
  EXPECT_EQ(Contar(fmt::format("SELECT ULTIMO_PACOTE_PERIODICO FROM DISPOSITIVOS_INFO_HISTORICOS WHERE "
                               "CODIGODISPOSITIVO = {}",
                               disp)),
            hist::ConstanteBaixaHistorico);
}

TEST_F(ProcessarHistorico, SerialDesconhecidoNaoMudaNada) {
  Iniciar();
  auto p = NovoPacote("X9999999", 1, 1, true);
  NovoPonto(*p, CodificarDataHora(2026, 12, 1, 12, 0, 0), 1, 1);
  Processar(std::move(p));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO"), 0);
  EXPECT_EQ(Comandos(), 0u);
}

// A unit is loaded when the characters 2 to 8 of its serial, as many as it has, are digits.
TEST_F(ProcessarHistorico, SerialCarregadoPelosDigitosDoSegundoAoOitavo) {
  struct Caso {
    const char* antigo;
    const char* novo;
    bool carregado;
  } casos[] = {
      {"N0000011", "A1234567X", true},
      {"N0000012", "A12345", true},
      {"N0000013", "AB123456", false},
      {"N0000014", "A", false},
  };
  for (const auto& c : casos)
    Executar(fmt::format("UPDATE DISPOSITIVOS SET NUMERO_SERIE = '{}' WHERE NUMERO_SERIE = '{}'", c.novo, c.antigo));
  Iniciar();
  const TDateTime t0 = CodificarDataHora(2026, 12, 1, 12, 0, 0);
  for (const auto& c : casos) {
    auto p = NovoPacote(c.novo, 0, 1, true);
    NovoPonto(*p, t0, -23000000, -46000000);
    Processar(std::move(p));
    EXPECT_EQ(Contar(fmt::format("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {}",
                                 Dispositivo(c.novo))),
              c.carregado ? 1 : 0)
        << c.novo;
  }
}

TEST_F(ProcessarHistorico, HorimetroEHodometroRelativo) {
  const std::string ns = "N0000003";
  const auto disp = Dispositivo(ns);
  const TDateTime t0 = CodificarDataHora(2026, 12, 1, 12, 0, 0);
  Iniciar();
  auto p = NovoPacote(ns, 0, 1, true);
  // The reading the estimates start from: 100 minutes at t0 + 10 min.
  auto& a = NovoPonto(*p, t0 + 10.0 / 1440, -23000000, -46000000);
  a.Horimetro = 100;
  a.Hodometro = 5000;  // metres
  // Earlier than the reading: no estimate.
  NovoPonto(*p, t0, -23000100, -46000000);
  // Later: 100 min + 5 min.
  NovoPonto(*p, t0 + 15.0 / 1440, -23000200, -46000000);
  // Its own relative reading: "46+"; the next point has none and gets no "46+".
  NovoPonto(*p, t0 + 16.0 / 1440, -23000300, -46000000).HodometroRelativo = 250;
  NovoPonto(*p, t0 + 17.0 / 1440, -23000400, -46000000);
  Processar(std::move(p));
  const std::string rh = fmt::format(" FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {}", disp);
  ASSERT_EQ(Contar("SELECT COUNT(*)" + rh), 5);
  EXPECT_EQ(Contar("SELECT HORIMETRO" + rh + " AND DATAHORA_GMT = '2026-12-01 12:10:00'"), 100);
  EXPECT_EQ(Contar("SELECT COUNT(*)" + rh + " AND DATAHORA_GMT = '2026-12-01 12:00:00' AND HORIMETRO IS NULL"), 1);
  EXPECT_EQ(Contar("SELECT HORIMETRO" + rh + " AND DATAHORA_GMT = '2026-12-01 12:15:00'"), 105);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO_INFO WHERE IDENTIFICADOR = '46+'"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO_INFO I JOIN RASTREAMENTO_HISTORICO R ON R.CODIGO = "
                   "I.CODIGOHISTORICO WHERE I.IDENTIFICADOR = '46+' AND I.VALOR = '250' AND R.DATAHORA_GMT = "
                   "'2026-12-01 12:16:00'"),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO_INFO WHERE IDENTIFICADOR = '46' AND VALOR = '5'"), 1);
}

TEST_F(ProcessarHistorico, FalhaNoMeioDeBaixaLongaNaoDuplicaNaNovaBaixa) {
  const std::string ns = "N0000004";
  const auto disp = Dispositivo(ns);
  const TDateTime t0 = CodificarDataHora(2026, 12, 1, 0, 0, 0);
  Iniciar();
  auto montar = [&](bool falhar) {
    auto p = NovoPacote(ns, 0, 1, true);
    for (int i = 0; i < 1001; ++i) {
      auto& pt = NovoPonto(*p, t0 + i / 1440.0, -23000000 - i, -46000000);
      // A tag longer than its column fails the point, after the first intermediate commit.
      if (falhar && i == 700) pt.GetRFIDs().Add(std::string(300, 'X'));
    }
    return p;
  };
  Processar(montar(true));
  const std::string rh = fmt::format(" FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {}", disp);
  // Points 0 .. 500 were committed with the intermediate commit, and the device row knows it.
  ASSERT_EQ(Contar("SELECT COUNT(*)" + rh), 501);
  EXPECT_EQ(Contar(fmt::format("SELECT COUNT(*) FROM DISPOSITIVOS_INFO_HISTORICOS WHERE CODIGODISPOSITIVO = {} AND "
                               "DATAHORA_ULTIMO_HISTORICO = (SELECT MAX(DATAHORA_GMT){})",
                               disp, rh)),
            1);
  EXPECT_EQ(
      Contar(fmt::format("SELECT SEQUENCIA FROM VEICULOS_CONTROLE_HISTORICO WHERE CODIGOVEICULO = {}", Veiculo(ns))),
      501);
  // The download again (the vehicles are read again after the failure): only what was missing.
  Processar(montar(false));
  EXPECT_EQ(Contar("SELECT COUNT(*)" + rh), 1001);
  EXPECT_EQ(Contar("SELECT COUNT(DISTINCT DATAHORA_GMT)" + rh), 1001);
  EXPECT_EQ(Contar("SELECT COUNT(DISTINCT SEQUENCIAL_CONTROLE_VEICULO)" + rh), 1001);
}

// The packets of a cycle share its transaction: one that fails leaves nothing of its own, and the
// others of the same cycle are stored and acknowledged all the same.
TEST_F(ProcessarHistorico, PacoteQueFalhaNoCicloNaoLevaOsOutros) {
  const std::vector<std::string> series = {"N0000010", "N0000011", "N0000012"};
  const TDateTime t0 = CodificarDataHora(2026, 12, 1, 8, 0, 0);
  // Queued before the worker starts: its first cycle takes the three together.
  w = std::make_unique<TProcessarHistorico>(0, ctx, servicos, 50);
  for (size_t i = 0; i < series.size(); ++i) {
    auto p = NovoPacote(series[i], 0, 1, true);
    auto& pt = NovoPonto(*p, t0, -23000000, -46000000);
    NovoPonto(*p, t0 + 1.0 / 1440, -23000100, -46000000);
    // A tag longer than its column fails the packet after its first history row was written.
    pt.GetRFIDs().Add(i == 1 ? std::string(300, 'X') : "TAG-" + std::to_string(i));
    w->ProcessarHistorico({std::move(p), nullptr});
  }
  w->Iniciar();
  ASSERT_TRUE(teste::Esperar([&] { return w->PacotesConcluidos() >= 3; }, 30s));
  for (size_t i = 0; i < series.size(); ++i) {
    const auto disp = Dispositivo(series[i]);
    const int64_t esperado = i == 1 ? 0 : 2;
    EXPECT_EQ(Contar(fmt::format("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {}", disp)),
              esperado)
        << series[i];
    EXPECT_EQ(Contar(fmt::format("SELECT COUNT(*) FROM VEICULOS_CONTROLE_HISTORICO WHERE CODIGOVEICULO = {}",
                                 Veiculo(series[i]))),
              i == 1 ? 0 : 1)
        << series[i];
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO_RFID"), 2);
  // The failure is told as the failing statement's own, at its step.
  const auto log = LogDoVeiculo(pasta, series[1]);
  EXPECT_NE(log.find("Erro em (InserirPontos)"), std::string::npos) << log;
  EXPECT_EQ(log.find("EXECUTE BLOCK"), std::string::npos) << log;
  std::lock_guard g(m);
  EXPECT_EQ(avisos.size(), 2u);
}

// A small packet's writes go as one statement, a larger one's one by one: the rows, the device row,
// the running number, the tape measure's notice and the packet's log line are the same either way.
TEST_F(ProcessarHistorico, PacotePequenoNumComandoSoComAsMesmasLinhas) {
  std::vector<std::pair<int32_t, int32_t>> trenas;
  servicos.NotificarTrena = [&](int32_t veiculo, int32_t, TDateTime, TDateTime, int32_t valor) {
    std::lock_guard g(m);
    trenas.emplace_back(veiculo, valor);
  };
  Iniciar();
  // Events make a point's writes large: eight of them are more than one statement carries.
  const struct Caso {
    int pontos;
    bool eventos, umComando;
  } casos[] = {{1, true, true}, {8, false, true}, {8, true, false}, {9, false, false}};
  const TDateTime t0 = CodificarDataHora(2026, 12, 3, 8, 0, 0);
  for (size_t c = 0; c < std::size(casos); ++c) {
    const std::string ns = fmt::format("N{:07d}", 30 + c);
    const auto disp = Dispositivo(ns);
    auto p = NovoPacote(ns, 0, 1, true);
    for (int i = 0; i < casos[c].pontos; ++i) {
      auto& pt = NovoPonto(*p, t0 + i / 1440.0, -23000000 - i * 10, -46000000);
      pt.GetRFIDs().Add("TAG-" + std::to_string(i));
      pt.EmColeta = DBDispositivos_Intf::TInfoStatusColeta_EmColeta;
      if (casos[c].eventos) pt.GetEventos().Add(17);
      auto& sensor = pt.GetSensoresTemperatura().Add();
      sensor.NumeroSensor = 2;
      sensor.TemperaturaSensor = 55;
      if (i == casos[c].pontos - 1) pt.Trena = 7;
    }
    const auto antes = w->PacotesEmUmComando();
    Processar(std::move(p));
    EXPECT_EQ(w->PacotesEmUmComando() - antes, casos[c].umComando ? 1u : 0u) << ns;
    const std::string rh = fmt::format(" FROM RASTREAMENTO_HISTORICO R WHERE R.CODIGODISPOSITIVO = {}", disp);
    const int64_t n = casos[c].pontos;
    EXPECT_EQ(Contar("SELECT COUNT(*)" + rh), n) << ns;
    EXPECT_EQ(Contar("SELECT MAX(CODIGO) - MIN(CODIGO)" + rh), n - 1) << ns;
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO_RFID X WHERE EXISTS (SELECT 1" + rh +
                     " AND R.CODIGO = X.CODIGO_RASTREAMENTO_HISTORICO)"),
              n)
        << ns;
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO_INFO X WHERE X.IDENTIFICADOR = '48' AND X.VALOR = "
                     "'1' AND EXISTS (SELECT 1" +
                     rh + " AND R.CODIGO = X.CODIGOHISTORICO)"),
              n)
        << ns;
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO_TEMP X WHERE X.SENSOR2 = 5.5 AND EXISTS (SELECT 1" +
                     rh + " AND R.CODIGO = X.CODIGOHISTORICO)"),
              n)
        << ns;
    EXPECT_EQ(Contar(fmt::format("SELECT COUNT(*) FROM ALARMES_TEMPOREAL WHERE NUMERO_SERIE = '{}' AND "
                                 "IDENTIFICADOR_EVENTO = '17' AND ORIGEM = 'H'",
                                 ns)),
              casos[c].eventos ? n : 0)
        << ns;
    EXPECT_EQ(
        Contar(fmt::format("SELECT SEQUENCIA FROM VEICULOS_CONTROLE_HISTORICO WHERE CODIGOVEICULO = {}", Veiculo(ns))),
        n)
        << ns;
    EXPECT_EQ(Contar(fmt::format("SELECT COUNT(*) FROM DISPOSITIVOS_INFO_HISTORICOS WHERE CODIGODISPOSITIVO = {} AND "
                                 "ULTIMO_PACOTE_PERIODICO = 0 AND SINCRONIZACAO_EXPORTACAO = 'F' AND EM_COLETA = 'T'",
                                 disp) +
                     " AND ULTIMA_TRENA_CONHECIDA = (SELECT MAX(CODIGO)" + rh +
                     ") AND DATAHORA_ULTIMO_HISTORICO = (SELECT MAX(DATAHORA_GMT)" + rh + ")"),
              1)
        << ns;
    EXPECT_NE(LogDoVeiculo(pasta, ns).find("TevePontos[T]).1 Registros Atualizados"), std::string::npos) << ns;
    std::lock_guard g(m);
    ASSERT_EQ(trenas.size(), c + 1) << ns;
    EXPECT_EQ(trenas.back(), std::make_pair(static_cast<int32_t>(Veiculo(ns)), 7)) << ns;
  }
}

// Small packets of different vehicles go to the database together: each packet's rows, device row,
// running number, notice and log line are those it gets alone, each vehicle's packets are judged
// and stored in their order (the second one continues the sequence the first left), and a message
// is acknowledged only once its rows are committed.
TEST_F(ProcessarHistorico, PacotesDeVeiculosDiferentesNumComandoComAsMesmasLinhas) {
  constexpr int kVeiculos = 40, kPacotes = 2;
  const TDateTime t0 = CodificarDataHora(2026, 12, 5, 8, 0, 0);
  std::vector<std::string> series;
  for (int i = 0; i < kVeiculos; ++i) series.push_back(fmt::format("N{:07d}", 50 + i));
  for (const auto& ns : series)
    Executar(
        fmt::format("UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = 0 WHERE "
                    "CODIGODISPOSITIVO = {}",
                    Dispositivo(ns)));
  std::atomic<int> confirmados{0}, antesDasLinhas{0};
  // Queued before the worker starts: its first cycle takes them all, every vehicle's first packet
  // before its second; every fourth vehicle's points carry an event (another shape of writes).
  w = std::make_unique<TProcessarHistorico>(0, ctx, servicos, 50);
  for (int k = 0; k < kPacotes; ++k)
    for (int i = 0; i < kVeiculos; ++i) {
      auto p = NovoPacote(series[i], k + 1, 1);
      auto& pt = NovoPonto(*p, t0 + (k * 60 + i) / 86400.0, -23000000 - i * 10, -46000000);
      pt.GetRFIDs().Add(fmt::format("TAG-{}-{}", i, k));
      pt.EmColeta = DBDispositivos_Intf::TInfoStatusColeta_EmColeta;
      if (i % 4 == 3) pt.GetEventos().Add(17);
      const std::string sql = fmt::format("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {}",
                                          Dispositivo(series[i]));
      // The message's acknowledgement: its row, after its vehicle's earlier ones, must be committed
      // (seen from another attachment).
      std::shared_ptr<void> conclusao(nullptr, [this, sql, k, &confirmados, &antesDasLinhas](void*) {
        if (Contar(sql) < k + 1) ++antesDasLinhas;
        ++confirmados;
      });
      w->ProcessarHistorico({std::move(p), std::move(conclusao)});
    }
  w->Iniciar();
  ASSERT_TRUE(teste::Esperar([&] { return w->PacotesConcluidos() >= kVeiculos * kPacotes; }, 30s));
  EXPECT_EQ(confirmados.load(), kVeiculos * kPacotes);
  EXPECT_EQ(antesDasLinhas.load(), 0);
  EXPECT_GE(w->PacotesAgrupados(), static_cast<uint64_t>(kVeiculos * kPacotes / 2));
  for (int i = 0; i < kVeiculos; ++i) {
    const auto& ns = series[i];
    const auto disp = Dispositivo(ns);
    const std::string rh = fmt::format(" FROM RASTREAMENTO_HISTORICO R WHERE R.CODIGODISPOSITIVO = {}", disp);
    EXPECT_EQ(Contar("SELECT COUNT(*)" + rh), kPacotes) << ns;
    // Running numbers in the points' order.
    EXPECT_EQ(Contar("SELECT SEQUENCIAL_CONTROLE_VEICULO" + rh +
                     " AND R.DATAHORA_GMT = (SELECT MAX(DATAHORA_GMT) FROM RASTREAMENTO_HISTORICO "
                     "WHERE CODIGODISPOSITIVO = R.CODIGODISPOSITIVO)"),
              kPacotes)
        << ns;
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO_RFID X WHERE EXISTS (SELECT 1" + rh +
                     " AND R.CODIGO = X.CODIGO_RASTREAMENTO_HISTORICO)"),
              kPacotes)
        << ns;
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO_INFO X WHERE X.IDENTIFICADOR = '48' AND EXISTS "
                     "(SELECT 1" +
                     rh + " AND R.CODIGO = X.CODIGOHISTORICO)"),
              kPacotes)
        << ns;
    EXPECT_EQ(Contar(fmt::format("SELECT COUNT(*) FROM ALARMES_TEMPOREAL WHERE NUMERO_SERIE = '{}'", ns)),
              i % 4 == 3 ? kPacotes : 0)
        << ns;
    EXPECT_EQ(
        Contar(fmt::format("SELECT SEQUENCIA FROM VEICULOS_CONTROLE_HISTORICO WHERE CODIGOVEICULO = {}", Veiculo(ns))),
        kPacotes)
        << ns;
    EXPECT_EQ(Contar(fmt::format("SELECT COUNT(*) FROM DISPOSITIVOS_INFO_HISTORICOS WHERE CODIGODISPOSITIVO = {} AND "
                                 "ULTIMO_PACOTE_PERIODICO = {} AND EM_COLETA = 'T'",
                                 disp, kPacotes) +
                     " AND DATAHORA_ULTIMO_HISTORICO = (SELECT MAX(DATAHORA_GMT)" + rh + ")"),
              1)
        << ns;
    const auto log = LogDoVeiculo(pasta, ns);
    size_t linhas = 0;
    for (auto at = log.find("TevePontos[T]).1 Registros Atualizados"); at != std::string::npos;
         at = log.find("TevePontos[T]).1 Registros Atualizados", at + 1))
      ++linhas;
    EXPECT_EQ(linhas, static_cast<size_t>(kPacotes)) << ns << "\n" << log;
  }
  EXPECT_TRUE(Comandos() == 0);
  std::lock_guard g(m);
  EXPECT_EQ(avisos.size(), static_cast<size_t>(kVeiculos * kPacotes));
}

// A group the database refuses is written again packet by packet: the packet at fault is refused
// alone (its failure told as its own statement's), the other vehicles' packets of its group are
// stored, and that vehicle's next packet of the cycle meets the undetermined packet number and asks
// for a download, as after any failed packet.
TEST_F(ProcessarHistorico, GrupoRecusadoSoPerdeOPacoteComDefeito) {
  constexpr int kVeiculos = 6, kRuim = 1;
  const TDateTime t0 = CodificarDataHora(2026, 12, 6, 8, 0, 0);
  std::vector<std::string> series;
  for (int i = 0; i < kVeiculos; ++i) series.push_back(fmt::format("N{:07d}", 60 + i));
  for (const auto& ns : series)
    Executar(
        fmt::format("UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = 0 WHERE "
                    "CODIGODISPOSITIVO = {}",
                    Dispositivo(ns)));
  w = std::make_unique<TProcessarHistorico>(0, ctx, servicos, 50);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < kVeiculos; ++i) {
      auto p = NovoPacote(series[i], k + 1, 1);
      auto& pt = NovoPonto(*p, t0 + (k * 60 + i) / 86400.0, -23000000, -46000000);
      // A tag longer than its column: the database refuses the statement that carries it.
      pt.GetRFIDs().Add(i == kRuim && k == 0 ? std::string(300, 'X') : fmt::format("TAG-{}", i));
      w->ProcessarHistorico({std::move(p), nullptr});
    }
  w->Iniciar();
  ASSERT_TRUE(teste::Esperar([&] { return w->PacotesConcluidos() >= 2 * kVeiculos; }, 30s));
  for (int i = 0; i < kVeiculos; ++i) {
    const auto disp = Dispositivo(series[i]);
    EXPECT_EQ(Contar(fmt::format("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {}", disp)),
              i == kRuim ? 0 : 2)
        << series[i];
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO_RFID"), 2 * (kVeiculos - 1));
  const auto log = LogDoVeiculo(pasta, series[kRuim]);
  EXPECT_NE(log.find("Erro em (InserirPontos)"), std::string::npos) << log;
  EXPECT_EQ(log.find("EXECUTE BLOCK"), std::string::npos) << log;
  {
    std::lock_guard g(m);
    ASSERT_EQ(comandos.size(), 1u);
    EXPECT_EQ(comandos[0].ns, series[kRuim]);
    EXPECT_EQ(comandos[0].descricao, "Baixa Histórico - Falta de Pacote Periódico");
    EXPECT_EQ(avisos.size(), static_cast<size_t>(2 * (kVeiculos - 1)));
  }
}

// A backlog is taken cycle after cycle, and a whole cycle's worth queued is taken at once: neither
// waits for the worker's next look at its queue (here far beyond the test's patience).
TEST_F(ProcessarHistorico, FilaCheiaNaoEsperaAProximaVolta) {
  const TDateTime t0 = CodificarDataHora(2026, 12, 4, 8, 0, 0);
  auto pacote = [&](int i, int k) {
    auto p = NovoPacote(fmt::format("N{:07d}", 40 + i % 50), 0, 1, true);
    NovoPonto(*p, t0 + (k * 1000 + i) / 86400.0, -23000000, -46000000);
    return p;
  };
  w = std::make_unique<TProcessarHistorico>(0, ctx, servicos, 600000);
  // Queued before the start: three cycles' worth, of which the first look takes one.
  for (int i = 0; i < 450; ++i) w->ProcessarHistorico({pacote(i, 0), nullptr});
  w->Iniciar();
  ASSERT_TRUE(teste::Esperar([&] { return w->PacotesConcluidos() >= 450; }, 60s));
  for (int i = 0; i < 150; ++i) w->ProcessarHistorico({pacote(i, 1), nullptr});
  ASSERT_TRUE(teste::Esperar([&] { return w->PacotesConcluidos() >= 600; }, 60s));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO"), 600);
}

// Files of this process open under the vehicles' log folders.
int LogsDeVeiculoAbertos() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto alvo = std::filesystem::read_symlink(e.path(), ec).string();
    if (!ec && alvo.find("/DBDispositivosHistorico/N") != std::string::npos) ++n;
  }
  return n;
}

// A vehicle's log holds its file open only while it is among the last used: a fleet of thousands
// would otherwise hold one open file each. A closed file is opened again and appended to.
TEST_F(ProcessarHistorico, LogsDeVeiculoAbertosSaoLimitados) {
  w = std::make_unique<TProcessarHistorico>(0, ctx, servicos, 50);
  w->MaximoLogsAbertos = 3;
  w->Iniciar();
  const TDateTime t0 = CodificarDataHora(2026, 12, 2, 8, 0, 0);
  auto enviar = [&](int i, TDateTime t) {
    auto p = NovoPacote(fmt::format("N{:07d}", 20 + i), 0, 1, true);
    NovoPonto(*p, t, -23000000, -46000000);
    Processar(std::move(p));
  };
  for (int i = 0; i < 8; ++i) enviar(i, t0);
  EXPECT_LE(LogsDeVeiculoAbertos(), 3);
  enviar(0, t0 + 1.0 / 1440);
  EXPECT_LE(LogsDeVeiculoAbertos(), 3);
  // Every packet's line is in its vehicle's file, the first vehicle's two after its reopening.
  for (int i = 0; i < 8; ++i) {
    int linhas = 0;
    for (const auto& e : std::filesystem::directory_iterator(pasta / "Logs" / "DBDispositivosHistorico" /
                                                             fmt::format("N{:07d}", 20 + i))) {
      std::ifstream f(e.path());
      for (std::string l; std::getline(f, l);) linhas += l.find("Registros Atualizados") != std::string::npos;
    }
    EXPECT_EQ(linhas, i == 0 ? 2 : 1) << i;
  }
}

TEST_F(ProcessarHistorico, PedidoExplicitoGravaPacoteIndeterminado) {
  const std::string ns = "N0000005";
  const auto disp = Dispositivo(ns);
  Executar(
      fmt::format("UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = 12 WHERE "
                  "CODIGODISPOSITIVO = {}",
                  disp));
  Iniciar();
  // Loaded first, so that the request finds the vehicle.
  Processar(NovoPacote("N0000099", 1, 1, true));
  hist::TSolicitacaoBaixaHist s;
  s.NumeroSerie = ns;
  s.IdentificadorDispositivo = "00";
  s.IdentificadorTecnologia = "10";
  s.Descricao = "Baixa Histórico - Firmware";
  w->AdicionarComandoPendente(std::move(s));
  ASSERT_TRUE(teste::Esperar([&] { return Comandos() == 1; }, 30s));
  // Committed by the worker: read through another connection.
  ASSERT_TRUE(teste::Esperar(
      [&] {
        return Contar(fmt::format("SELECT ULTIMO_PACOTE_PERIODICO FROM DISPOSITIVOS_INFO_HISTORICOS WHERE "
                                  "CODIGODISPOSITIVO = {}",
                                  disp)) == hist::ConstanteBaixaHistorico;
      },
      30s));
  std::lock_guard g(m);
  EXPECT_EQ(comandos[0].descricao, "Baixa Histórico - Firmware");
}

}  // namespace

namespace {

// Debugging mode: loaded vehicles count as silent since a day, and the silence limit is one
// minute, so a vehicle under watch gets its timeout download at the next check (checks a second
// apart here, a minute in the program).
TEST_F(ProcessarHistorico, VeiculoSilenciosoEmDepuracaoPedeBaixaPorTimeout) {
  servicos.ModoDepuracao = [] { return true; };
  w = std::make_unique<TProcessarHistorico>(0, ctx, servicos, 50);
  w->DefinirIntervaloVerificacao(1.0 / 86400.0);
  w->Iniciar();
  // No points: the second one finds the vehicles loaded and puts this one under watch.
  Processar(NovoPacote("N0000006", 3, 1, true));
  Processar(NovoPacote("N0000006", 4, 1, true));
  ASSERT_TRUE(teste::Esperar([&] { return Comandos() >= 1; }, 100s));
  std::lock_guard g(m);
  EXPECT_EQ(comandos[0].ns, "N0000006");
  EXPECT_EQ(comandos[0].descricao, "Baixa Histórico - Timeout");
}

// While no command-building worker exists (it ended and the data module has not made a new one
// yet) a silent vehicle's download is not taken: the watch keeps the vehicle's time and asks again
// at its next look, until a worker takes the request.
TEST_F(ProcessarHistorico, VeiculoSilenciosoSemConstrutorDeComandosPedeDeNovo) {
  std::atomic<int> recusados{0}, aceitos{0};
  servicos.ProcessarComando = [&](const DBDispositivos_Intf::TEnvioComandos& c) {
    if (c.Descricao != "Baixa Histórico - Timeout") return true;
    if (recusados < 2) {
      ++recusados;
      return false;
    }
    ++aceitos;
    return true;
  };
  w = std::make_unique<TProcessarHistorico>(0, ctx, servicos, 50);
  w->DefinirIntervaloVerificacao(1.0 / 86400.0);
  w->Iniciar();
  Processar(NovoPacote("N0000099", 1, 1, true));  // the vehicles are loaded
  // Silent for a day: past the 150 minutes at the first look.
  w->AdicionarListaControle("N0000007", Agora() - 1.0);
  ASSERT_TRUE(teste::Esperar([&] { return aceitos >= 1; }, 60s)) << "recusados: " << recusados;
  EXPECT_EQ(recusados, 2);
}

}  // namespace

namespace {

// A packet without points ("AtualizarIDPacote") moves the device's packet number when it follows
// the sequence, and asks for a download when it does not.
TEST_F(ProcessarHistorico, PacoteSemPontosValidaSequencia) {
  struct Caso {
    const char* ns;
    int armazenado, recebido, gravado;
    const char* comando;
  } casos[] = {
      {"N0000031", 5, 6, 6, nullptr},
      {"N0000032", 127, 1, 1, nullptr},
      {"N0000033", 5, -1, 5, nullptr},
      {"N0000034", 5, hist::ConstanteBaixaHistorico, hist::ConstanteBaixaHistorico, nullptr},
      {"N0000035", 5, 9, hist::ConstanteBaixaHistorico, "Baixa Histórico - ValidarPacoteDispositivo"},
      {"N0000036", 5, 5, 5, nullptr},  // the last packet delivered again
  };
  for (const auto& c : casos)
    Executar(
        fmt::format("UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = {} WHERE "
                    "CODIGODISPOSITIVO = {}",
                    c.armazenado, Dispositivo(c.ns)));
  Iniciar();
  Processar(NovoPacote("N0000099", 1, 1, true));  // the vehicles are loaded
  for (const auto& c : casos) {
    const size_t antes = Comandos();
    Processar(NovoPacote(c.ns, c.recebido, 1));
    EXPECT_EQ(Contar(fmt::format("SELECT ULTIMO_PACOTE_PERIODICO FROM DISPOSITIVOS_INFO_HISTORICOS WHERE "
                                 "CODIGODISPOSITIVO = {}",
                                 Dispositivo(c.ns))),
              c.gravado)
        << c.ns;
    std::lock_guard g(m);
    ASSERT_EQ(comandos.size(), antes + (c.comando ? 1 : 0)) << c.ns;
    if (c.comando) {
      EXPECT_EQ(comandos.back().descricao, c.comando);
    }
  }
}

}  // namespace

namespace {

// A point's time as it arrives in JSON: 15 significant digits of the days since 1899-12-30.
TDateTime ComoNoJson(TDateTime dt) { return std::stod(fmt::format("{:.15g}", dt)); }

// Points are compared with the last stored one to the second. A time that came through JSON lands
// a few microseconds either side of its second; it must count as that second, not the one before.
TEST_F(ProcessarHistorico, SegundoDoPontoResisteAoRuidoDoJson) {
  const std::string ns = "N0000041";
  const auto disp = Dispositivo(ns);
  Executar(fmt::format(
      "UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = 0 WHERE CODIGODISPOSITIVO = {}", disp));
  Iniciar();
  const TDateTime t0 = CodificarDataHora(2026, 12, 1, 14, 5, 4);
  struct Caso {
    double segundos;  // after 14:05:04
    bool gravado;
  } casos[] = {
      {0.0, true},         // 14:05:04, the first point
      {0.999998, true},    // 14:05:05 a little short
      {1.0, false},        // 14:05:05 again
      {1.9999994, true},   // 14:05:06 a little short
      {2.0000004, false},  // 14:05:06 a little over, again
      {2.6, false},        // within the second already stored
      {3.0, true},         // 14:05:07 exact
  };
  const std::string rh = fmt::format("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {}", disp);
  int64_t esperado = 0;
  int32_t pacote = 0;
  for (const auto& c : casos) {
    auto p = NovoPacote(ns, ++pacote, 1);
    NovoPonto(*p, ComoNoJson(t0 + c.segundos / 86400.0), -23000000, -46000000);
    Processar(std::move(p));
    if (c.gravado) ++esperado;
    EXPECT_EQ(Contar(rh), esperado) << c.segundos;
  }
  EXPECT_EQ(Comandos(), 0u);
}

// The tunnel delivers a packet again after a restart: the repeat stores nothing, asks for no
// download and leaves the sequence where it was, so the next packets are stored; a real gap
// still asks for a download.
TEST_F(ProcessarHistorico, PacoteEntregueDeNovoNaoEhLacuna) {
  const std::string ns = "N0000042";
  const auto disp = Dispositivo(ns);
  Executar(fmt::format(
      "UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = 42 WHERE CODIGODISPOSITIVO = {}", disp));
  Iniciar();
  const TDateTime t0 = CodificarDataHora(2026, 12, 1, 12, 0, 0);
  const auto pacote = [&](int32_t id, const std::vector<int>& minutos) {
    auto p = NovoPacote(ns, id, 1);
    for (int m : minutos) NovoPonto(*p, ComoNoJson(t0 + m / 1440.0), -23000000 + m * 100, -46000000);
    return p;
  };
  const std::string rh = fmt::format("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {}", disp);
  const std::string numero = fmt::format(
      "SELECT ULTIMO_PACOTE_PERIODICO FROM DISPOSITIVOS_INFO_HISTORICOS WHERE CODIGODISPOSITIVO = {}", disp);
  struct Passo {
    int32_t id;
    std::vector<int> minutos;
    int64_t linhas, numero;
    size_t comandos;
  } passos[] = {
      {43, {0, 1}, 2, 43, 0},
      {43, {0, 1}, 2, 43, 0},  // delivered three times
      {43, {0, 1}, 2, 43, 0},
      {44, {2}, 3, 44, 0},  // the next one
      {43, {0, 1}, 3, 44, 0},
      {45, {3, 4}, 5, 45, 0},                          // an earlier one again, then the next
      {47, {6}, 5, hist::ConstanteBaixaHistorico, 1},  // packet 46 is missing
  };
  for (const auto& s : passos) {
    Processar(pacote(s.id, s.minutos));
    EXPECT_EQ(Contar(rh), s.linhas) << s.id;
    EXPECT_EQ(Contar(numero), s.numero) << s.id;
    EXPECT_EQ(Comandos(), s.comandos) << s.id;
  }
  EXPECT_EQ(Contar(fmt::format(
                "SELECT COUNT(DISTINCT DATAHORA_GMT) FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {}", disp)),
            5);
  std::lock_guard g(m);
  EXPECT_EQ(avisos.size(), 3u);
}

}  // namespace
