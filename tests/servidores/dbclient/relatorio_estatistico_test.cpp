// Unit statistics of the report service end to end: PonteCliente on a database of the local
// Firebird server, a desktop client over loopback TCP asking for statistics per window, per day
// and per driver, computed from hourly records with bands and events.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include <cmath>
#include <tuple>

#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/pacote.h"
#include "servidores/dbclient/relatorios/uRelatorioEstatistico.h"
#include "plataforma/odbc/odbc.h"
#include "tests/suporte/odbc_privado.h"
#include "tests/suporte/ouvinte_mudo.h"

namespace {

using namespace teste_srv;

constexpr double kSeg = 1.0 / 86400;

TDateTime Dia(int d, int h = 0, int n = 0, int s = 0) { return plataforma::CodificarDataHora(2026, 3, d, h, n, s); }

// The odometer columns of a record as the device-data store writes them: the unit's pulse count
// in HODOMETRO_BK, and in HODOMETRO the whole kilometres it converted with the unit's factor and
// the vehicle's last reading (vehicle 10: 5,000 km at 900 pulses, 10 pulses a kilometre; the
// others 1 pulse a kilometre; 11 has no factor, so 0).
std::string Odometro(int veiculo, int pulsos) {
  const int km = veiculo == 10 ? (pulsos - 900) / 10 + 5000 : veiculo == 11 ? 0 : pulsos;
  return fmt::format("{}, {}", km, pulsos);
}

// One hourly record: time, pulse counter, moving seconds, top speed; one brake each.
std::string Registro(int codigo, int veiculo, int unidade, const std::string& quando, int pulsos, int movimento,
                     int velocidade) {
  return fmt::format(
      "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, INTERVALO, HODOMETRO, "
      "HODOMETRO_BK, TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, ESTATISTICO_PARCIAL) VALUES ({}, {}, "
      "{}, '{}', 1, {}, {}, {}, 1, 'F')",
      codigo, veiculo, unidade, quando, Odometro(veiculo, pulsos), movimento, velocidade);
}

class RelatorioEstatistico : public Servicos {
protected:
  const char* Nome() const override { return "dbc_estatistico"; }
  // The debug lines carry the statement count of each statistics run.
  void ConfigurarServidor(plataforma::config::ArquivoIni& dat) override { dat.GravarTexto("Log", "Level", "stDebug"); }
  void PrepararBanco() override {
    // Both companies' users open the report windows.
    for (const auto& s : PermissoesRelatorios({2, 3})) Executar(s);
    std::vector<std::string> s = {
        // Company 1 also has vehicles 11 (no calibration factor), 12 (bands of its own) and 13
        // (an rpm band whose value is not a number).
        "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) VALUES (11, 'ONZE', "
        "'AAA0011', 1, '011', 'F')",
        "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) VALUES (12, 'DOZE', "
        "'AAA0012', 1, '012', 'F')",
        "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) VALUES (13, 'TREZE', "
        "'AAA0013', 1, '013', 'F')",
        "INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES (1, 10, 10, "
        "'2026-01-01 00:00:00')",
        "INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES (2, 12, 1, "
        "'2026-01-01 00:00:00')",
        "INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES (3, 13, 1, "
        "'2026-01-01 00:00:00')",
        "INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES (4, 20, 1, "
        "'2026-01-01 00:00:00')",
        "INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, HODOMETRO, "
        "PULSOS_ACUMULADOS) VALUES (1, 10, 100, '2026-03-05 00:00:00', 5000, 900)",
        // Vehicle 10, day 5: 06:00 .. 11:00.
        Registro(1, 10, 100, "2026-03-05 06:00:00", 1000, 300, 50),
        Registro(2, 10, 100, "2026-03-05 07:00:00", 1100, 600, 90),
        Registro(3, 10, 100, "2026-03-05 08:00:00", 1300, 1200, 60),
        Registro(4, 10, 100, "2026-03-05 09:00:00", 1600, 1800, 70),
        Registro(5, 10, 100, "2026-03-05 10:00:00", 1600, 0, 0),
        Registro(6, 10, 100, "2026-03-05 11:00:00", 2000, 600, 80),
        // A record of the other unit is not the vehicle's unit 100.
        Registro(7, 10, 101, "2026-03-05 08:00:00", 9999, 3000, 150),
        "INSERT INTO ESTATISTICOS_ZORO_FAIXAGIRO (CODIGO_ESTATISTICO_ZORO, FAIXAGIRO1, FAIXAGIRO2, FAIXAGIRO3, "
        "FAIXAGIRO4, FAIXAGIRO5) VALUES (1, 100, 0, 0, 0, 0)",
        "INSERT INTO ESTATISTICOS_ZORO_FAIXAGIRO (CODIGO_ESTATISTICO_ZORO, FAIXAGIRO1, FAIXAGIRO2, FAIXAGIRO3, "
        "FAIXAGIRO4, FAIXAGIRO5) VALUES (2, 0, 100, 0, 0, 0)",
        "INSERT INTO ESTATISTICOS_ZORO_FAIXAVEL (CODIGO_ESTATISTICO_ZORO, FAIXAVELOCIDADE1, FAIXAVELOCIDADE2, "
        "FAIXAVELOCIDADE3, FAIXAVELOCIDADE4, FAIXAVELOCIDADE5, FAIXAVELOCIDADE6) VALUES (1, 10, 20, 0, 0, 0, 0)",
        "INSERT INTO ESTATISTICOS_ZORO_FAIXAVEL (CODIGO_ESTATISTICO_ZORO, FAIXAVELOCIDADE1, FAIXAVELOCIDADE2, "
        "FAIXAVELOCIDADE3, FAIXAVELOCIDADE4, FAIXAVELOCIDADE5, FAIXAVELOCIDADE6) VALUES (4, 5, 0, 0, 0, 0, 30)",
        // Telemetry events of operation 1: 40 (position 1), 16 (position 2), 18 (position 3, never
        // happens); 99 happens but is no telemetry event of the operation.
        "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, POSICAO, APAGADO) "
        "VALUES (916, 1, '16', 'FREADA BRUSCA', 2, 'F')",
        "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, POSICAO, APAGADO) "
        "VALUES (918, 1, '18', 'ACELERACAO', 3, 'F')",
        "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, POSICAO, APAGADO) "
        "VALUES (940, 1, '40', 'EXCESSO CHUVA', 1, 'F')",
        "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, POSICAO, APAGADO) "
        "VALUES (999, 1, '99', 'OUTRO', 4, 'F')",
        "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ATIVAR_TELEMETRIA, PERCENTUAL_PERMITIDO, PESO) "
        "VALUES (916, 1, 916, 'T', 5, 2)",
        "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ATIVAR_TELEMETRIA) VALUES (918, 1, 918, 'T')",
        "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ATIVAR_TELEMETRIA, DESCRICAO_USUARIO, "
        "ABREVIATURA) VALUES (940, 1, 940, 'T', 'Excesso Velocidade Com Chuva', 'EVC')",
        "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) "
        "VALUES (2, '16', 2, 120)",
        "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) "
        "VALUES (4, '16', 1, 60)",
        "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) "
        "VALUES (3, '40', 1, 30)",
        "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) "
        "VALUES (3, '99', 1, 10)",
        // Vehicle 11 has records and no calibration factor.
        Registro(11, 11, 110, "2026-03-05 07:00:00", 10, 60, 10),
        // Vehicle 12: two time-of-day bands of its own, the first one written second; all its rpm
        // seconds in the last band.
        "INSERT INTO VEICULOS_FAIXAHORARIOMOV (CODIGO, CODIGOVEICULO, DESCRICAO, VALOR) VALUES (2, 12, 'Manha', '06:00')",
        "INSERT INTO VEICULOS_FAIXAHORARIOMOV (CODIGO, CODIGOVEICULO, DESCRICAO, VALOR) VALUES (1, 12, 'Madrugada', "
        "'00:00:00')",
        Registro(21, 12, 120, "2026-03-05 06:00:00", 0, 300, 10),
        Registro(22, 12, 120, "2026-03-05 07:00:00", 10, 600, 10),
        "INSERT INTO ESTATISTICOS_ZORO_FAIXAGIRO (CODIGO_ESTATISTICO_ZORO, FAIXAGIRO1, FAIXAGIRO2, FAIXAGIRO3, "
        "FAIXAGIRO4, FAIXAGIRO5) VALUES (21, 0, 0, 0, 0, 100)",
        // Vehicle 13: an rpm band value that is no number.
        "INSERT INTO VEICULOS_FAIXAGIROMOTOR (CODIGO, CODIGOVEICULO, DESCRICAO, VALOR) VALUES (1, 13, 'X', 'abc')",
        Registro(31, 13, 130, "2026-03-05 07:00:00", 0, 60, 10),
        // Vehicle 20 belongs to company 2.
        Registro(41, 20, 200, "2026-03-05 07:00:00", 0, 60, 10),
        Registro(42, 20, 200, "2026-03-05 08:00:00", 100, 60, 10),
    };
    for (const auto& x : s) Executar(x);
  }

  static std::unique_ptr<sdb::TVeiculosEstatistico> Entrada(int veiculo, int unidade, TDateTime ini, TDateTime fim) {
    auto v = std::make_unique<sdb::TVeiculosEstatistico>();
    v->CodigoVeiculo = veiculo;
    v->CodigoDispositivo = unidade;
    v->TVeiculosEstatistico::CodigoOperacao = 1;
    v->Descricao = fmt::format("V{}", veiculo);
    v->Placa = fmt::format("P{}", veiculo);
    v->Identificador = fmt::format("{:03}", veiculo);
    v->DataHoraInicio = ini;
    v->DataHoraFim = fim;
    return v;
  }

  template <class Lista>
  static const auto* Banda(const Lista& l, const std::string& descricao) {
    for (int32_t i = 0; i < l.GetCount(); ++i)
      if (l.GetItems(i)->Descricao == descricao) return l.GetItems(i);
    return static_cast<decltype(l.GetItems(0))>(nullptr);
  }
  static int Segundos(TDateTime span) { return static_cast<int>(std::lround(span * 86400)); }
};

TEST_F(RelatorioEstatistico, MotorCalculaPorVeiculoEFalhaDeUmNaoPerdeOsOutros) {
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);
  sdb::ListaVeiculosEstatistico l;
  for (auto [v, u] : std::vector<std::pair<int, int>>{{11, 110}, {13, 130}, {12, 120}, {10, 100}, {20, 200}})
    l.Add(Entrada(v, u, Dia(5, 5), Dia(5, 12)));
  auto r = rel.MontarRelatorioEstatisticoSintetico(&l, false);
  ASSERT_EQ(r->GetCount(), 5);

  // No calibration factor: an item without detail and one line with the step; the rest goes on.
  EXPECT_EQ(r->GetItems(0)->CodigoVeiculo, 11);
  EXPECT_EQ(r->GetItems(0)->GetEstatisticos().GetCount(), 0);
  EXPECT_TRUE(teste::Esperar([&] { return Contar("MontarRelatorioEstatistico.CriarQryEstatistico") >= 1; }));
  // An rpm band value "abc": its entry stops at the rpm bands, logged.
  EXPECT_TRUE(teste::Esperar([&] { return Contar("MontarRelatorioEstatistico.MontarGiroMotor") >= 1; }));
  ASSERT_EQ(r->GetItems(1)->GetEstatisticos().GetCount(), 1);
  EXPECT_EQ(r->GetItems(1)->GetEstatisticos().GetItems(0)->GetFaixaGiroMotor().GetCount(), 0);

  // Vehicle 12: its own time-of-day bands in the order of their codes; bands 3 and 4 repeat its
  // second row and fall into it. All rpm seconds in the last band: mean 0, band still counted.
  {
    const auto& d = *r->GetItems(2)->GetEstatisticos().GetItems(0);
    ASSERT_EQ(d.GetFaixaHorarioMov().GetCount(), 2);
    EXPECT_EQ(d.GetFaixaHorarioMov().GetItems(0)->Descricao, "Madrugada");
    EXPECT_EQ(Segundos(Banda(d.GetFaixaHorarioMov(), "Madrugada")->TempoTotal), 300);
    EXPECT_EQ(Segundos(Banda(d.GetFaixaHorarioMov(), "Manha")->TempoTotal), 600);
    EXPECT_DOUBLE_EQ(d.GiroMotorMedio, 0);
    EXPECT_EQ(Segundos(Banda(d.GetFaixaGiroMotor(), "2500-3000 rpm")->TempoTotal), 100);
  }

  // Vehicle 10, computed by hand.
  const auto* item = r->GetItems(3);
  EXPECT_EQ(item->CodigoVeiculo, 10);
  EXPECT_EQ(item->Veiculo, "V10");
  EXPECT_EQ(item->Placa, "P10");
  EXPECT_EQ(item->Identificador, "010");
  EXPECT_DOUBLE_EQ(item->DataHoraInicio, Dia(5, 5));
  ASSERT_EQ(item->GetEstatisticos().GetCount(), 1);
  const auto& d = *item->GetEstatisticos().GetItems(0);
  EXPECT_EQ(d.Codigo, 6);
  EXPECT_DOUBLE_EQ(d.KmTotal, 100);          // (2000 - 1000) / 10
  EXPECT_DOUBLE_EQ(d.HodometroTotal, 5110);  // 5000 + (2000 - 900) / 10
  EXPECT_EQ(d.NumeroFrenagem, 6);
  EXPECT_EQ(Segundos(d.TempoTotalMovimento), 4500);
  EXPECT_EQ(Segundos(d.TempoTotalPeriodo), 6 * 3600);
  EXPECT_EQ(d.VelocidadeMaxima, 90);
  EXPECT_NEAR(d.VelocidadeMedia, 80, 1e-9);  // 100 km over 1.25 h moving
  // Every record of the window counts in the rpm bands: 100 s at 750 and 100 s at 1250.
  EXPECT_NEAR(d.GiroMotorMedio, 1000, 1e-9);
  ASSERT_EQ(d.GetFaixaGiroMotor().GetCount(), 5);
  EXPECT_EQ(Segundos(Banda(d.GetFaixaGiroMotor(), "500-1000 rpm")->TempoTotal), 100);
  EXPECT_EQ(Segundos(Banda(d.GetFaixaGiroMotor(), "1000-1500 rpm")->TempoTotal), 100);
  EXPECT_EQ(Banda(d.GetFaixaGiroMotor(), "2500-3000 rpm")->Maximo, 3000);
  ASSERT_EQ(d.GetFaixaVelocidade().GetCount(), 6);
  for (auto [nome, s] : std::vector<std::pair<std::string, int>>{
           {"0-20 km/h", 15}, {"20-40 km/h", 20}, {"40-60 km/h", 0}, {"100-120 km/h", 30}})
    EXPECT_EQ(Segundos(Banda(d.GetFaixaVelocidade(), nome)->TempoTotal), s) << nome;
  // 06:00:00 is the end of the first band, not the start of the second.
  ASSERT_EQ(d.GetFaixaHorarioMov().GetCount(), 4);
  for (auto [nome, s] : std::vector<std::pair<std::string, int>>{
           {"00:00-06:00", 300}, {"06:00-12:00", 4200}, {"12:00-18:00", 0}, {"18:00-00:00", 0}})
    EXPECT_EQ(Segundos(Banda(d.GetFaixaHorarioMov(), nome)->TempoTotal), s) << nome;
  EXPECT_NEAR(Banda(d.GetFaixaHorarioMov(), "18:00-00:00")->Maximo, 86399 * kSeg, 1e-9);
  // Events by their position on the unit; 18 did not happen and is listed with zeros; 99 is no
  // telemetry event of the operation.
  ASSERT_EQ(d.GetEventos().GetCount(), 3);
  const auto* e40 = d.GetEventos().GetItems(0);
  EXPECT_EQ(e40->Identificador, "40");
  EXPECT_EQ(e40->Descricao, "Excesso Velocidade Com Chuva");
  EXPECT_EQ(e40->Abreviatura, "EVC");
  EXPECT_EQ(e40->Total, 1);
  EXPECT_EQ(Segundos(e40->TempoTotal), 30);
  const auto* e16 = d.GetEventos().GetItems(1);
  EXPECT_EQ(e16->Identificador, "16");
  EXPECT_EQ(e16->Descricao, "FREADA BRUSCA");
  EXPECT_EQ(e16->Total, 3);
  EXPECT_EQ(Segundos(e16->TempoTotal), 180);
  EXPECT_DOUBLE_EQ(e16->Percentual, 5);
  EXPECT_EQ(e16->Peso, 2);
  EXPECT_EQ(e16->Posicao, 2);
  EXPECT_EQ(d.GetEventos().GetItems(2)->Identificador, "18");
  EXPECT_EQ(d.GetEventos().GetItems(2)->Total, 0);

  // Another company's vehicle reads nothing.
  EXPECT_EQ(r->GetItems(4)->CodigoVeiculo, 20);
  EXPECT_EQ(r->GetItems(4)->GetEstatisticos().GetCount(), 0);
  EXPECT_TRUE(teste::Esperar([&] {
    return Contar(
               "TServidorRelatorio.MontarRelatorioEstatisticoSintetico ListaVeiculos(5) EstatisticoParcial(F) Tempo Total") ==
           1;
  }));
  // The band definitions are read once per vehicle, not per record: 1 (11, no factor) + 9 (13,
  // stopped at its rpm bands) + 11 (12) + 11 (10) + 1 (20, nothing in the company).
  EXPECT_TRUE(teste::Esperar([&] { return Contar("MontarRelatorioEstatisticoSintetico Consultas(33)") == 1; }));
}

// The unit counts in 32 bits without sign and the store keeps the count in a signed column, so a
// count past 2^31 is stored negative: the report reads it as the unit counted, and a truck whose
// count crosses 2^31 in the window drove what it drove.
TEST_F(RelatorioEstatistico, ContagemDaUnidadeAlemDe2Elevado31) {
  for (auto [codigo, hora, pulsos] :
       std::vector<std::tuple<int, int, int64_t>>{{51, 6, 2147483000LL}, {52, 7, 2147484000LL}, {53, 8, 2147485500LL}})
    Executar(fmt::format(
        "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, INTERVALO, HODOMETRO, "
        "HODOMETRO_BK, TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, ESTATISTICO_PARCIAL) VALUES ({}, "
        "10, 100, '2026-03-06 {:02}:00:00', 1, {}, {}, 600, 50, 0, 'F')",
        codigo, hora, (pulsos - 900) / 10 + 5000, static_cast<int32_t>(static_cast<uint32_t>(pulsos))));
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);
  sdb::ListaVeiculosEstatistico l;
  l.Add(Entrada(10, 100, Dia(6, 5), Dia(6, 9)));
  auto r = rel.MontarRelatorioEstatisticoSintetico(&l, false);
  ASSERT_EQ(r->GetCount(), 1);
  ASSERT_EQ(r->GetItems(0)->GetEstatisticos().GetCount(), 1);
  const auto& d = *r->GetItems(0)->GetEstatisticos().GetItems(0);
  EXPECT_DOUBLE_EQ(d.KmTotal, 250);                                      // (2147485500 - 2147483000) / 10
  EXPECT_DOUBLE_EQ(d.HodometroTotal, 5000 + (2147485500.0 - 900) / 10);  // the reading of day 5 on
}

TEST_F(RelatorioEstatistico, JanelaDeUmaHoraEDiasDoAnalitico) {
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);
  // 10:00-11:00 takes its first pulses from the record before the window: (2000 - 1600) / 10.
  // Two hours take them from their own first record.
  struct Caso {
    TDateTime ini, fim;
    double km;
  };
  for (const Caso& k :
       {Caso{Dia(5, 10), Dia(5, 11), 40}, Caso{Dia(5, 9), Dia(5, 11), 40}, Caso{Dia(5, 7), Dia(5, 9), 30}}) {
    sdb::ListaVeiculosEstatistico l;
    l.Add(Entrada(10, 100, k.ini, k.fim));
    auto r = rel.MontarRelatorioEstatisticoSintetico(&l, true);
    ASSERT_EQ(r->GetCount(), 1);
    ASSERT_EQ(r->GetItems(0)->GetEstatisticos().GetCount(), 1);
    EXPECT_DOUBLE_EQ(r->GetItems(0)->GetEstatisticos().GetItems(0)->KmTotal, k.km);
  }

  // Day 4 08:00 to day 6 17:00: three days of 08:00-17:00.
  sdb::ListaVeiculosEstatistico l;
  l.Add(Entrada(10, 100, Dia(4, 8), Dia(6, 17)));
  auto r = rel.MontarRelatorioEstatisticoAnalitico(&l);
  ASSERT_EQ(r->GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(r->GetItems(i)->DataHoraInicio, Dia(4 + i, 8));
    EXPECT_DOUBLE_EQ(r->GetItems(i)->DataHoraTermino, Dia(4 + i, 17));
  }
  EXPECT_EQ(r->GetItems(0)->GetEstatisticos().GetCount(), 0);
  ASSERT_EQ(r->GetItems(1)->GetEstatisticos().GetCount(), 1);
  EXPECT_DOUBLE_EQ(r->GetItems(1)->GetEstatisticos().GetItems(0)->KmTotal, 40);  // records after 08:00: 1600 .. 2000
  // Midnight to midnight: the last day starts at the end.
  sdb::ListaVeiculosEstatistico m;
  m.Add(Entrada(10, 100, Dia(4), Dia(6)));
  auto r2 = rel.MontarRelatorioEstatisticoAnalitico(&m);
  ASSERT_EQ(r2->GetCount(), 3);
  EXPECT_DOUBLE_EQ(r2->GetItems(2)->DataHoraInicio, Dia(6));
  EXPECT_DOUBLE_EQ(r2->GetItems(2)->DataHoraTermino, Dia(7));
  EXPECT_TRUE(teste::Esperar([&] {
    return Contar("TServidorRelatorio.MontarRelatorioEstatisticoAnalitico ListaVeiculos(1) Tempo Total") == 2;
  }));
}

TEST_F(RelatorioEstatistico, MotoristaPorPeriodosSinteticoEAnalitico) {
  for (
      const char* s :
      {"INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, CHAVE_ESTRANGEIRA) VALUES (1, 10, "
       "100, '2026-03-05 06:10:00', 'K1')",
       "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, CHAVE_ESTRANGEIRA) VALUES (2, 10, "
       "100, '2026-03-05 08:20:00', 'K1')",
       "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, CHAVE_ESTRANGEIRA) VALUES (3, 10, "
       "100, '2026-03-05 08:40:00', 'K2')",
       "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, CHAVE_ESTRANGEIRA) VALUES (4, 10, "
       "100, '2026-03-05 09:50:00', 'K2')",
       "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, CHAVE_ESTRANGEIRA) VALUES (5, 10, "
       "100, '2026-03-05 10:00:00', 'K3')",
       "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, CHAVE_ESTRANGEIRA) VALUES (6, 10, "
       "100, '2026-03-05 11:00:00', 'K3')",
       "INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES (1, 77)",
       "INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES (3, 77)",
       "INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES (5, 77)",
       "INSERT INTO MCR_INICIO (CODIGOFUNCAO) VALUES (1)", "INSERT INTO MCR_INICIO (CODIGOFUNCAO) VALUES (3)",
       "INSERT INTO MCR_INICIO (CODIGOFUNCAO) VALUES (5)"})
    Executar(s);
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);
  auto pedido = [&](const std::string& motorista, bool sintetico) {
    sdb::ListaVeiculosEstatistico l;
    auto e = Entrada(0, 0, Dia(5), Dia(6));
    e->Motorista = motorista;
    e->Sintetico = sintetico;
    l.Add(std::move(e));
    return rel.MontarRelatorioEstatisticoMotorista(&l);
  };
  // Periods 06:00-08:00 (20 km), 09:00-10:00 (0 km) and 10:00-11:00 (40 km) merged.
  auto s = pedido("77", true);
  ASSERT_EQ(s->GetCount(), 1);
  EXPECT_EQ(s->GetItems(0)->Veiculo, "3 Veiculos");
  EXPECT_EQ(s->GetItems(0)->Placa, "77");
  EXPECT_DOUBLE_EQ(s->GetItems(0)->DataHoraInicio, Dia(5, 6));
  EXPECT_DOUBLE_EQ(s->GetItems(0)->DataHoraTermino, Dia(5, 11));
  ASSERT_EQ(s->GetItems(0)->GetEstatisticos().GetCount(), 1);
  const auto& d = *s->GetItems(0)->GetEstatisticos().GetItems(0);
  EXPECT_DOUBLE_EQ(d.KmTotal, 60);
  EXPECT_EQ(d.NumeroFrenagem, 4);
  EXPECT_EQ(d.Codigo, 1);

  auto a = pedido("77", false);
  ASSERT_EQ(a->GetCount(), 3);
  EXPECT_EQ(a->GetItems(0)->Veiculo, "010");
  EXPECT_EQ(a->GetItems(0)->Placa, "77");
  EXPECT_DOUBLE_EQ(a->GetItems(1)->DataHoraInicio, Dia(5, 9));    // 08:40 rounds up
  EXPECT_DOUBLE_EQ(a->GetItems(1)->DataHoraTermino, Dia(5, 10));  // 09:50 rounds up

  auto nenhum = pedido("78", true);
  EXPECT_EQ(nenhum->GetCount(), 0);

  // Ranking: the driver's event totals over his rounded stretches, every event of the stretch.
  {
    sdb::ListaVeiculosEstatistico l;
    auto e = Entrada(0, 0, Dia(5), Dia(6));
    e->Motorista = "77";
    l.Add(std::move(e));
    auto rk = rel.MontarRelatorioRankingMotorista(&l);
    ASSERT_EQ(rk->GetCount(), 1);
    EXPECT_EQ(rk->GetItems(0)->Motorista, "77");
    EXPECT_EQ(rk->GetItems(0)->CodigoVeiculo, 10);
    EXPECT_DOUBLE_EQ(rk->GetItems(0)->DataHoraInicio, Dia(5, 6));
    EXPECT_DOUBLE_EQ(rk->GetItems(0)->DataHoraTermino, Dia(5, 8));
    ASSERT_EQ(rk->GetItems(0)->GetEstatisticos().GetCount(), 1);
    const auto& ev = rk->GetItems(0)->GetEstatisticos().GetItems(0)->GetEventos();
    ASSERT_EQ(ev.GetCount(), 4);
    EXPECT_EQ(ev.GetItems(0)->Identificador, "40");
    EXPECT_EQ(ev.GetItems(1)->Identificador, "16");
    EXPECT_EQ(ev.GetItems(1)->Total, 2);
    EXPECT_EQ(Segundos(ev.GetItems(1)->TempoTotal), 120);
    EXPECT_DOUBLE_EQ(ev.GetItems(1)->Percentual, 5);
    EXPECT_EQ(ev.GetItems(1)->Peso, 2);
    EXPECT_EQ(ev.GetItems(2)->Identificador, "18");
    EXPECT_EQ(ev.GetItems(2)->Total, 0);
    EXPECT_TRUE(teste::Esperar([&] {
      return Contar("TServidorRelatorio.MontarRelatorioRankingMotorista ListaMotorista(1) Tempo Total") == 1;
    }));
  }
  // Another company's session finds none of company 1's driver periods.
  Cliente& outro = NovoCliente();
  ASSERT_TRUE(outro.Entrar("OUTRO%PC1", "EMPRESA2"));
  sdb::TServidorRelatorio_Proxy rel2(outro.canal);
  sdb::ListaVeiculosEstatistico l2;
  auto e2 = Entrada(0, 0, Dia(5), Dia(6));
  e2->Motorista = "77";
  e2->Sintetico = false;
  l2.Add(std::move(e2));
  EXPECT_EQ(rel2.MontarRelatorioEstatisticoMotorista(&l2)->GetCount(), 0);
}

TEST(RelatorioEstatisticoRegras, ConversoesEDefinicoesDeFaixas) {
  using namespace dbclient::estatistico;
  EXPECT_DOUBLE_EQ(ArredondarHora(Dia(5, 10, 29, 59)), Dia(5, 10));
  EXPECT_DOUBLE_EQ(ArredondarHora(Dia(5, 10, 30)), Dia(5, 11));
  EXPECT_DOUBLE_EQ(ArredondarHora(Dia(5, 23, 45)), Dia(6));
  EXPECT_EQ(SegundosDoDia("06:00"), 21600);
  EXPECT_EQ(SegundosDoDia("23:59:59"), 86399);
  for (const char* ruim : {"abc", "", "25:00", "6h"}) EXPECT_THROW(SegundosDoDia(ruim), std::exception) << ruim;
  EXPECT_THROW(InteiroFaixa("abc"), std::exception);
  EXPECT_EQ(InteiroFaixa("1500"), 1500);
  // A whole day moving adds its seconds; a negative count adds nothing.
  TDateTime t = 0;
  AdicionarSegundos(t, 90000);
  AdicionarSegundos(t, -5);
  EXPECT_NEAR(t * 86400, 90000, 1e-6);
  // Vehicle first, then group, then default; "0" is no value; a short list repeats its last row.
  auto defs = MontarDefinicoes({{"A", "0"}, {"", "07:00"}}, {{"G1", "01:00"}}, PadraoHorarios());
  ASSERT_EQ(defs.size(), 4u);
  EXPECT_EQ(defs[0].Descricao, "A");
  EXPECT_EQ(defs[0].Valor, "01:00");
  EXPECT_EQ(defs[1].Descricao, "G1");
  EXPECT_EQ(defs[1].Valor, "07:00");
  EXPECT_EQ(defs[3].Valor, "07:00");
  auto padrao = MontarDefinicoes({}, {}, PadraoVelocidade());
  EXPECT_EQ(padrao[5].Descricao, "100-120 km/h");
}

}  // namespace

namespace {

TEST_F(RelatorioEstatistico, TrajetoProducaoELogistica) {
  for (
      const char* s :
      {// Positions of vehicle 10: both bounds in; a zero or out-of-range coordinate out.
       "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, VELOCIDADE, "
       "SINALCELULAR, SINALGPS, PARADO) VALUES (3000000001, 10, '2026-03-05 08:00:00', -23500000, -46600000, 40, 3, 9, 'F')",
       "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, VELOCIDADE, "
       "SINALCELULAR, SINALGPS, PARADO) VALUES (3000000002, 10, '2026-03-05 08:30:00', 0, -46600000, 40, 3, 9, 'F')",
       "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, VELOCIDADE, "
       "SINALCELULAR, SINALGPS, PARADO) VALUES (3000000003, 10, '2026-03-05 08:40:00', -23500000, -95000000, 40, 3, 9, 'F')",
       "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, VELOCIDADE, "
       "SINALCELULAR, SINALGPS, PARADO) VALUES (3000000004, 10, '2026-03-05 09:00:00', -23500100, -46600100, 0, 2, 8, 'T')",
       "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, VELOCIDADE, "
       "SINALCELULAR, SINALGPS, PARADO) VALUES (3000000005, 10, '2026-03-05 09:00:01', -23500100, -46600100, 0, 2, 8, 'T')",
       // Hour-meter events of vehicle 10: ignition, engine (16, already there), equipment, and a kind no list takes.
       "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) "
       "VALUES (2, '1', 1, 3000)",
       "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) "
       "VALUES (3, '28', 5, 100)",
       "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) "
       "VALUES (3, '29', 7, 700)",
       // A client of operation 1 where the first stop is; the second stop is nowhere known.
       "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA) VALUES (1, 'TIPO', 1)",
       "INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) VALUES (1, 1, 1)",
       "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, LONGITUDE, RAIO, APAGADO) "
       "VALUES (1, 1, 1, 'CLIENTE', -23500000, -46600000, 100, 'F')",
       "INSERT INTO VEICULOS_EVENTOS (CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES (10, 'NPI', "
       "'2026-03-05 08:00:00', -23500000, -46600000)",
       "INSERT INTO VEICULOS_EVENTOS (CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES (10, 'NPF', "
       "'2026-03-05 08:30:00', -23500000, -46600000)",
       "INSERT INTO VEICULOS_EVENTOS (CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES (10, 'NPI', "
       "'2026-03-05 12:00:00', -22000000, -45000000)",
       "INSERT INTO VEICULOS_EVENTOS (CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES (10, 'NPF', "
       "'2026-03-05 12:10:00', -22000000, -45000000)",
       // After the stops, only an ignition event at the client.
       "INSERT INTO VEICULOS_EVENTOS (CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES (10, 'IGN', "
       "'2026-03-06 23:00:00', -23500000, -46600000)"})
    Executar(s);
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);

  auto t = rel.MontarRelatorioEstatisticoTrajeto(10, Dia(5, 8), Dia(5, 9));
  ASSERT_EQ(t->GetCount(), 2);
  EXPECT_EQ(t->GetItems(0)->Codigo, 3000000001);  // history keys are 64-bit
  EXPECT_EQ(t->GetItems(0)->Latitude, -23500000);
  EXPECT_DOUBLE_EQ(t->GetItems(0)->Velocidade, 40);
  EXPECT_EQ(t->GetItems(1)->Codigo, 3000000004);
  EXPECT_EQ(t->GetItems(1)->Parado, "T");
  EXPECT_EQ(t->GetItems(1)->SinalGPS, 8);
  EXPECT_EQ(rel.MontarRelatorioEstatisticoTrajeto(10, Dia(5, 9, 30), Dia(5, 8))->GetCount(), 0);
  EXPECT_TRUE(teste::Esperar([&] {
    return Contar(
               "TServidorRelatorio.MontarRelatorioEstatisticoTrajeto CodigoVeiculo(10) DataInicio(05/03/2026 08:00:00) "
               "DataFim(05/03/2026 09:00:00) Tempo Total") == 1;
  }));

  auto p = rel.MontarRelatorioEstatisticoProducaoEncharutador(10, 1, 100, Dia(5, 6), Dia(5, 12), "010");
  EXPECT_EQ(p->identificador, "010");
  EXPECT_EQ(p->Getperiodomovimentacao().GetCount(), 5);  // 06:00 is left out
  EXPECT_EQ(p->totalperiodomovimentacao, 4200);
  EXPECT_EQ(p->Gethorimetromotor().GetCount(), 2);
  EXPECT_EQ(p->totaltempomotor, 180);
  EXPECT_EQ(p->totaltempoignicao, 3000);
  EXPECT_DOUBLE_EQ(p->percentualignicao, 100);
  EXPECT_DOUBLE_EQ(p->percentualmotor, 6);
  EXPECT_EQ(p->totalpacotes, 5);
  EXPECT_EQ(p->totaltempoencharutador, 100);
  EXPECT_EQ(p->Gethorimetroaltarotacao().GetCount(), 0);
  EXPECT_DOUBLE_EQ(p->percentualaltarotacao, 0);
  // The counters on lists the client sends; no ignition time gives no share.
  sdb::TListaContador a, b;
  auto& x = a.Add();
  x.quantidade = 2;
  x.tempo = 50;
  auto& y = a.Add();
  y.quantidade = 3;
  y.tempo = 70;
  EXPECT_EQ(rel.GetTotalPacotes(&a), 5);
  EXPECT_EQ(rel.GetTotalTempo(&a), 120);
  EXPECT_DOUBLE_EQ(rel.GetPercentualHorimetro(&a, &b), 0);
  EXPECT_DOUBLE_EQ(rel.GetPercentualHorimetro(&a, &a), 100);

  // Stops 08:00-08:30 at the client and 12:00-12:10 elsewhere in a whole day.
  auto l = rel.MontarRelatorioEstatisticoLogistica(1, 10, Dia(5), Dia(6));
  EXPECT_NEAR(l->TempoParadoTotal * 1440, 40, 1e-6);
  EXPECT_NEAR(l->TempoParadoCliente * 1440, 30, 1e-6);
  EXPECT_NEAR(l->TempoParadoDesconhecido * 1440, 10, 1e-6);
  EXPECT_DOUBLE_EQ(l->TempoParadoClientePerc, 75);
  EXPECT_DOUBLE_EQ(l->TempoParadoDesconhecidoPerc, 25);
  EXPECT_DOUBLE_EQ(l->TempoParadoReferenciaPerc, 0);
  EXPECT_NEAR(l->TempoMovimento * 1440, 23 * 60 + 20, 1e-6);
  EXPECT_DOUBLE_EQ(l->TempoParadoTotalPerc, 2.78);
  EXPECT_DOUBLE_EQ(l->TempoMovimentoPerc, 97.22);
  // A period that starts inside the first stop counts it from its start.
  auto dentro = rel.MontarRelatorioEstatisticoLogistica(1, 10, Dia(5, 8, 10), Dia(5, 9));
  EXPECT_NEAR(dentro->TempoParadoCliente * 1440, 20, 1e-6);
  // No stop event: after a stop's end the vehicle moved; after only an ignition at the client it
  // stood there all along, 100% at the client and nothing elsewhere.
  auto andando = rel.MontarRelatorioEstatisticoLogistica(1, 10, Dia(6), Dia(6, 6));
  EXPECT_DOUBLE_EQ(andando->TempoMovimentoPerc, 100);
  EXPECT_NEAR(andando->TempoMovimento, 0.25, 1e-9);
  EXPECT_DOUBLE_EQ(andando->TempoParadoTotal, 0);
  auto parado = rel.MontarRelatorioEstatisticoLogistica(1, 10, Dia(7), Dia(7, 6));
  EXPECT_DOUBLE_EQ(parado->TempoParadoTotalPerc, 100);
  EXPECT_DOUBLE_EQ(parado->TempoParadoClientePerc, 100);
  EXPECT_DOUBLE_EQ(parado->TempoParadoReferenciaPerc, 0);
  EXPECT_DOUBLE_EQ(parado->TempoParadoDesconhecidoPerc, 0);
  EXPECT_NEAR(parado->TempoParadoCliente, 0.25, 1e-9);
  EXPECT_DOUBLE_EQ(parado->TempoParadoDesconhecido, 0);
  // A reversed period: zeros.
  auto invertido = rel.MontarRelatorioEstatisticoLogistica(1, 10, Dia(6), Dia(5));
  EXPECT_DOUBLE_EQ(invertido->TempoPeriodo, 0);
  EXPECT_DOUBLE_EQ(invertido->TempoParadoTotalPerc, 0);

  // Company 2 reads none of vehicle 10's positions, production or stops.
  Cliente& outro = NovoCliente();
  ASSERT_TRUE(outro.Entrar("OUTRO%PC1", "EMPRESA2"));
  sdb::TServidorRelatorio_Proxy rel2(outro.canal);
  EXPECT_EQ(rel2.MontarRelatorioEstatisticoTrajeto(10, Dia(5, 8), Dia(5, 9))->GetCount(), 0);
  EXPECT_EQ(
      rel2.MontarRelatorioEstatisticoProducaoEncharutador(10, 1, 100, Dia(5, 6), Dia(5, 12), "010")->totaltempomotor,
      0);
  auto l2 = rel2.MontarRelatorioEstatisticoLogistica(1, 10, Dia(5), Dia(6));
  EXPECT_DOUBLE_EQ(l2->TempoParadoTotal, 0);
  EXPECT_DOUBLE_EQ(l2->TempoMovimento, 0);
}

}  // namespace

namespace {

TEST_F(RelatorioEstatistico, DisponibilidadeContaCadaVeiculoUmaVezEProgressoPorEmpresa) {
  // Engine time of vehicle 10 on day 5: unit 100 180 s, unit 101 100 s.
  Executar(
      "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) "
      "VALUES (7, '16', 1, 100)");
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);
  auto itens = [](std::vector<std::pair<int, std::string>> v) {
    auto l = std::make_unique<sdb::ListadeOperacoesSel>();
    for (auto& [codigo, descricao] : v) {
      auto& i = l->Add();
      i.Codigo = codigo;
      i.Descricao = descricao;
    }
    return l;
  };
  struct Caso {
    const char* tipo;
    int codigo, limite, total, trabalharam;
    double percentual;
  };
  for (const Caso& k : {Caso{"O", 1, 180, 1, 0, 0},    // equal to the threshold: not worked
                        Caso{"O", 1, 179, 1, 1, 100},  // a second more
                        Caso{"O", 1, 50, 1, 1, 100},   // both units passed: the vehicle counts once
                        Caso{"G", 1, 50, 1, 1, 100},   // the control group, by its distinct vehicles
                        Caso{"G", 2, 50, 0, 0, 0},     // another company's group
                        Caso{"O", 2, 50, 0, 0, 0}}) {  // another company's operation
    auto l = itens({{k.codigo, "ITEM"}});
    auto r = rel.MontarRelatorioDisponibilidade(l.get(), Dia(5), Dia(6), k.limite, k.tipo, 99);
    ASSERT_EQ(r->GetCount(), 1);
    const auto* d = r->GetItems(0);
    EXPECT_EQ(d->CodigoOperacao, k.codigo);
    EXPECT_EQ(d->QtdeTotVeiculos, k.total) << k.tipo << k.codigo << " " << k.limite;
    EXPECT_EQ(d->QtdeVeiculosTrabalharam, k.trabalharam) << k.tipo << k.codigo << " " << k.limite;
    EXPECT_DOUBLE_EQ(d->Percentual, k.percentual) << k.tipo << k.codigo << " " << k.limite;
  }
  auto l = itens({{1, "B OPERACAO UM"}, {3, "C APAGADA"}});
  EXPECT_EQ(rel.MontarRelatorioDisponibilidade(l.get(), Dia(5), Dia(6), 50, "O", 0)->GetCount(), 2);
  auto p = rel.GetProgressoRelDisponibilidade();
  EXPECT_EQ(p->TotalProgresso, 2);
  EXPECT_EQ(p->Progresso, 2);
  EXPECT_EQ(p->Operacao, "C APAGADA");
  // Another company's session sees none of it.
  Cliente& outro = NovoCliente();
  ASSERT_TRUE(outro.Entrar("OUTRO%PC1", "EMPRESA2"));
  sdb::TServidorRelatorio_Proxy rel2(outro.canal);
  auto p2 = rel2.GetProgressoRelDisponibilidade();
  EXPECT_EQ(p2->TotalProgresso, 0);
  EXPECT_EQ(p2->Progresso, 0);
  EXPECT_EQ(p2->Operacao, "");
}

}  // namespace

namespace {

TEST_F(RelatorioEstatistico, MotoristasIntegracaoSemOBancoDoClienteDizPorQue) {
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);
  std::string erro;
  // Off by default: an empty list and the reason, never a remote error.
  auto r = rel.GetMotoristasIntegracao(Dia(5, 8, 15), Dia(5, 18, 40), erro);
  EXPECT_EQ(r->GetCount(), 0);
  EXPECT_NE(erro.find("desativada"), std::string::npos) << erro;
  // In the dispatcher's words first (what the screen shows and that it is not here), the setting after.
  const auto palavras = erro.find("uma aplicação externa que esta instalação não tem");
  ASSERT_NE(palavras, std::string::npos) << erro;
  EXPECT_GT(erro.find("[SQLSERVER_FORTEZA] Ativo"), palavras) << erro;
  // A procedure or table name that is not a plain identifier never reaches a statement.
  for (const auto& [chave, nome] : {std::pair{"Procedimento", "sp_x;DROP TABLE T"}, {"Tabela", "T WHERE 1=1 --"}}) {
    plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
    dat.GravarTexto("SQLSERVER_FORTEZA", "Ativo", "1");
    dat.GravarTexto("SQLSERVER_FORTEZA", "Procedimento", "");
    dat.GravarTexto("SQLSERVER_FORTEZA", chave, nome);
    dat.Salvar();
    rel.GetMotoristasIntegracao(Dia(5, 8, 15), Dia(5, 18, 40), erro);
    EXPECT_NE(erro.find(chave), std::string::npos) << erro;
  }
}

// The customer's crews over ODBC, with SQLite's ODBC driver standing in for SQL Server. SQLite has
// no stored procedures, so a table plays the procedure: it holds the rows the procedure answers
// beside the four arguments (start date, end date, return hour, departure hour) that produce
// them, and the server reads it through `[SQLSERVER_FORTEZA] Tabela` with those arguments bound.
TEST_F(RelatorioEstatistico, MotoristasIntegracaoPeloOdbc) {
  teste::OdbcPrivado(pasta / "odbc");
  const auto banco = pasta / "forteza.db";
  {
    plataforma::odbc::FonteOdbc f;
    f.FonteDados = teste::FonteSqlite(banco);
    plataforma::odbc::TConexaoOdbc con(f);
    plataforma::odbc::TComandoOdbc(
        con,
        "CREATE TABLE TRIPULACOES (ARG_DATOPERACAO_INI DATE, ARG_DATOPERACAO_FIM DATE, ARG_HORARETORNO VARCHAR(5), "
        "ARG_HORASAIDA VARCHAR(5), codcarroforte INTEGER, codrota INTEGER, codmotorista INTEGER, RE_Func INTEGER, "
        "Nom_Abvd_Func VARCHAR(15), horaretorno VARCHAR(5), horasaida VARCHAR(5), dataoperacao TIMESTAMP)")
        .Executar();
    for (const char* linha : {
             "'2026-03-02', '2026-03-05', '18:00', '08:00', 701, 11, 5, 40123, 'JOAO S', '18:10', '06:30', "
             "'2026-03-02 00:00:00'",
             "'2026-03-02', '2026-03-05', '18:00', '08:00', 702, 12, 6, 40124, 'MARIA P', '19:00', '07:45', "
             "'2026-03-05 00:00:00'",
             // Another return hour: another call's answer.
             "'2026-03-02', '2026-03-05', '17:00', '08:00', 799, 19, 9, 40999, 'OUTRA HORA', '17:00', '06:00', "
             "'2026-03-02 00:00:00'",
             // A good row, then one whose departure time does not convert.
             "'2026-03-06', '2026-03-06', '18:00', '08:00', 703, 13, 7, 40125, 'ANA R', '18:00', '06:00', "
             "'2026-03-06 00:00:00'",
             "'2026-03-06', '2026-03-06', '18:00', '08:00', 704, 14, 8, 40126, 'RUI T', '18:00', '6h30', "
             "'2026-03-06 00:00:00'",
         })
      plataforma::odbc::TComandoOdbc(con, std::string("INSERT INTO TRIPULACOES VALUES (") + linha + ")").Executar();
  }
  teste::OuvinteMudo mudo;
  auto configurar = [&](const std::string& fonte) {
    plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
    dat.GravarTexto("SQLSERVER_FORTEZA", "Ativo", "1");
    dat.GravarTexto("SQLSERVER_FORTEZA", "Tabela", "TRIPULACOES");
    dat.GravarTexto("SQLSERVER_FORTEZA", "FonteDados", fonte);
    dat.GravarTexto("SQLSERVER_FORTEZA", "Usuario", "norvale");
    dat.GravarTexto("SQLSERVER_FORTEZA", "Senha", "SegredoDoCliente");
    dat.GravarTexto("SQLSERVER_FORTEZA", "TempoLimite", "2");
    dat.Salvar();
  };
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);
  std::string erro;

  // 08:15 to 18:40 asks for departure 08:00 and return 18:00: the two rows of that call.
  configurar(teste::FonteSqlite(banco));
  auto r = rel.GetMotoristasIntegracao(Dia(2, 8, 15), Dia(5, 18, 40), erro);
  EXPECT_EQ(erro, "");
  ASSERT_EQ(r->GetCount(), 2);
  const struct {
    const char *motorista, *nome, *veiculo;
    TDateTime ini, fim;
  } esperados[] = {{"40123", "JOAO S", "701", Dia(2, 6, 30), Dia(2, 18, 10)},
                   {"40124", "MARIA P", "702", Dia(5, 7, 45), Dia(5, 19, 0)}};
  for (int i = 0; i < 2; ++i) {
    const auto* m = (*r)[i];
    const auto& k = esperados[i];
    EXPECT_EQ(m->Motorista, k.motorista);
    EXPECT_EQ(m->MotoristaNome, k.nome);
    EXPECT_EQ(m->Veiculo, k.veiculo);
    EXPECT_NEAR(m->DataHora_Ini, k.ini, kSeg / 10) << k.nome;
    EXPECT_NEAR(m->DataHora_Fim, k.fim, kSeg / 10) << k.nome;
  }

  // A row that does not convert: the rows before it and the reason.
  r = rel.GetMotoristasIntegracao(Dia(6, 8, 0), Dia(6, 18, 59), erro);
  ASSERT_EQ(r->GetCount(), 2);
  EXPECT_EQ((*r)[0]->MotoristaNome, "ANA R");
  EXPECT_NE(erro.find("6h30"), std::string::npos) << erro;
  EXPECT_TRUE(teste::Esperar([&] { return Contar("GetMotoristasIntegracao.MotoristasIntegracao.DataHora_Ini") == 1; }));

  // A data source that never answers: the call fails within its time-out naming it, and the
  // server goes on serving the next call of another service.
  configurar(fmt::format("DRIVER=FreeTDS;SERVER=127.0.0.1;PORT={};TDS_Version=7.4", mudo.Porta()));
  const auto inicio = std::chrono::steady_clock::now();
  r = rel.GetMotoristasIntegracao(Dia(2, 8, 15), Dia(5, 18, 40), erro);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2s + 10s);
  EXPECT_EQ(r->GetCount(), 0);
  EXPECT_NE(erro.find("não pôde ser alcançada"), std::string::npos) << erro;
  EXPECT_NE(erro.find(fmt::format("PORT={}", mudo.Porta())), std::string::npos) << erro;
  auto operacoes = c.db.GetOperacoes(0);
  ASSERT_TRUE(operacoes);
  EXPECT_GT(operacoes->GetCount(), 0);

  EXPECT_TRUE(teste::Esperar([&] {
    return Contar(
               "TServidorRelatorio.GetMotoristasIntegracao Data_Ini(02/03/2026 08:15:00) Data_Fim(05/03/2026 18:40:00)") ==
           2;
  }));
  EXPECT_EQ(Contar("SegredoDoCliente"), 0u);
}

}  // namespace

namespace {

TEST_F(RelatorioEstatistico, ClassicoSomaEMediaDosRegistros) {
  auto reg = [](int codigo, int veiculo, int unidade, int hora, double media, double periodo) {
    return fmt::format(
        "INSERT INTO ESTATISTICOS (CODIGO, CODIGOVEICULO, CODIGOOPERACAO, CODIGODISPOSITIVO, DATAPERIODO, DATAFECHAMENTO, "
        "GIROMOTORMEDIO, KMTOTAL, NUMEROFRENAGEM, VELOCIDADEMAXIMA, VELOCIDADEMEDIA, VELOCIDADEMEDIAPONDERADA, "
        "TEMPOTOTAL_MOVIMENTO, TEMPOTOTAL_PERIODO, PROCESSADO, APAGADO) VALUES ({0}, {1}, 1, {2}, '2026-03-05 {3:02}:00:00', "
        "'2026-03-05 {3:02}:30:00', 900, 10, 2, {4}, {4}, 0, 0.01, {5}, 'T', 'F')",
        codigo, veiculo, unidade, hora, media, periodo);
  };
  for (
      const std::string& s :
      {reg(1, 10, 100, 1, 30, 0.5), reg(2, 10, 100, 2, 40, 0), reg(3, 10, 100, 3, 50, 0.25),
       reg(4, 11, 110, 1, 10, 0.1), reg(5, 20, 200, 1, 10, 0.1),
       std::string(
           "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, POSICAO, "
           "APAGADO) VALUES (938, 1, '38', 'SEM CHUVA', 5, 'F')"),
       std::string(
           "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ATIVAR_TELEMETRIA) VALUES (938, 1, 938, 'T')"),
       std::string(
           "INSERT INTO ESTATISTICOS_EVENTOS (CODIGOESTATISTICO, IDENTIFICADOR_EVENTO, TEMPO_TOTAL, TOTAL) VALUES (1, '38', 0.5, 2)"),
       std::string(
           "INSERT INTO ESTATISTICOS_EVENTOS (CODIGOESTATISTICO, IDENTIFICADOR_EVENTO, TEMPO_TOTAL, TOTAL) VALUES (3, '38', 0.25, 1)"),
       std::string(
           "INSERT INTO ESTATISTICOS_EVENTOS (CODIGOESTATISTICO, IDENTIFICADOR_EVENTO, TEMPO_TOTAL, TOTAL) VALUES (2, '40', 0.1, 1)"),
       // Vehicle 11's event has no total: its entry fails, the next one runs.
       std::string(
           "INSERT INTO ESTATISTICOS_EVENTOS (CODIGOESTATISTICO, IDENTIFICADOR_EVENTO, TEMPO_TOTAL) VALUES (4, '38', 0.5)"),
       std::string(
           "INSERT INTO ESTATISTICOS_FAIXAHORARIOMOV (CODIGOESTATISTICO, DESCRICAO, MINIMO, MAXIMO, TEMPO) VALUES "
           "(1, 'MANHA', '06:00:00', '12:00:00', 0.01)"),
       std::string(
           "INSERT INTO ESTATISTICOS_FAIXAHORARIOMOV (CODIGOESTATISTICO, DESCRICAO, MINIMO, MAXIMO, TEMPO) VALUES "
           "(3, 'MANHA', '06:00:00', '12:00:00', 0.02)")})
    Executar(s);
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);
  sdb::ListaVeiculosEstatistico l;
  l.Add(RelatorioEstatistico::Entrada(11, 110, Dia(5), Dia(6)));
  l.Add(RelatorioEstatistico::Entrada(10, 100, Dia(5), Dia(6)));
  l.Add(RelatorioEstatistico::Entrada(20, 200, Dia(5), Dia(6)));
  auto r = rel.MontarRelatorioEstatistico(&l);
  ASSERT_EQ(r->GetCount(), 3);
  EXPECT_TRUE(teste::Esperar([&] { return Contar("MontarRelatorioEstatistico.MontarEventos") >= 1; }));
  ASSERT_EQ(r->GetItems(1)->GetEstatisticos().GetCount(), 1);
  const auto& d = *r->GetItems(1)->GetEstatisticos().GetItems(0);
  EXPECT_EQ(d.Codigo, 1);
  EXPECT_DOUBLE_EQ(d.VelocidadeMedia, 40);
  EXPECT_DOUBLE_EQ(d.GiroMotorMedio, 900);
  EXPECT_DOUBLE_EQ(d.KmTotal, 30);
  EXPECT_EQ(d.NumeroFrenagem, 6);
  EXPECT_EQ(d.VelocidadeMaxima, 50);
  EXPECT_TRUE(d.Processado);
  EXPECT_NEAR(d.TempoTotalPeriodo, 1.75, 1e-9);  // a record without its period length counts a whole day
  ASSERT_EQ(d.GetEventos().GetCount(), 2);
  EXPECT_EQ(d.GetEventos().GetItems(0)->Descricao, "Excesso Velocidade Sem Chuva");
  EXPECT_EQ(d.GetEventos().GetItems(0)->Total, 3);
  EXPECT_NEAR(d.GetEventos().GetItems(0)->TempoTotal, 0.75, 1e-9);
  EXPECT_EQ(d.GetEventos().GetItems(1)->Descricao, "Excesso Velocidade Com Chuva");
  ASSERT_EQ(d.GetFaixaHorarioMov().GetCount(), 1);
  EXPECT_NEAR(d.GetFaixaHorarioMov().GetItems(0)->TempoTotal, 0.03, 1e-9);
  EXPECT_EQ(r->GetItems(2)->GetEstatisticos().GetCount(), 0);  // another company's vehicle
  EXPECT_EQ(dbclient::estatistico::DescricaoEventoEstatistico("41"), "Excesso Velocidade Com Chuva");
  EXPECT_EQ(dbclient::estatistico::DescricaoEventoEstatistico("99"), "----------");
}

}  // namespace

namespace {

TEST_F(RelatorioEstatistico, MotoristasIntegradosAgrupadosPeloMotorista) {
  // Vehicle 12 has 10 km on day 5 (factor 1, pulses 0 -> 10); vehicle 10 has 100 km.
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);
  auto pedido = [&](bool sintetico) {
    auto l = std::make_unique<sdb::ListaVeiculosEstatistico>();
    for (auto [motorista, veiculo, unidade] : std::vector<std::tuple<const char*, int, int>>{
             {"A", 10, 100}, {"B", 12, 120}, {"A", 12, 120}, {"a", 11, 110}}) {
      auto e = Entrada(veiculo, unidade, Dia(5, 5), Dia(5, 12));
      e->Motorista = motorista;
      e->Sintetico = sintetico;
      l->Add(std::move(e));
    }
    return l;
  };
  auto l = pedido(true);
  auto s = rel.MontarRelatorioEstatisticoMotoristaIntegracao(l.get());
  // A (vehicles 10 and 12), B (12); "a" is another driver, without data (vehicle 11 has no factor).
  ASSERT_EQ(s->GetCount(), 2);
  EXPECT_EQ(s->GetItems(0)->Placa, "A");
  EXPECT_EQ(s->GetItems(0)->Veiculo, "2 Veiculos");
  EXPECT_DOUBLE_EQ(s->GetItems(0)->GetEstatisticos().GetItems(0)->KmTotal, 110);
  EXPECT_EQ(s->GetItems(0)->GetEstatisticos().GetItems(0)->Codigo, 1);
  EXPECT_EQ(s->GetItems(1)->Placa, "B");
  EXPECT_DOUBLE_EQ(s->GetItems(1)->GetEstatisticos().GetItems(0)->KmTotal, 10);
  EXPECT_EQ(s->GetItems(1)->GetEstatisticos().GetItems(0)->Codigo, 2);
  // A merged item keeps the events' abbreviations.
  const auto& ev = s->GetItems(0)->GetEstatisticos().GetItems(0)->GetEventos();
  ASSERT_GE(ev.GetCount(), 1);
  EXPECT_EQ(ev.GetItems(0)->Abreviatura, "EVC");

  auto la = pedido(false);
  auto a = rel.MontarRelatorioEstatisticoMotoristaIntegracao(la.get());
  ASSERT_EQ(a->GetCount(), 3);
  EXPECT_EQ(a->GetItems(0)->Veiculo, "010");
  EXPECT_EQ(a->GetItems(0)->Placa, "A");
  EXPECT_EQ(a->GetItems(1)->Veiculo, "012");
  EXPECT_EQ(a->GetItems(1)->Placa, "A");
  EXPECT_EQ(a->GetItems(2)->Placa, "B");

  // Everything in one item: the first entry's driver as its plate.
  auto lp = pedido(true);
  auto p = rel.MontarRelatorioEstatisticoMotoristaPelarno(lp.get());
  ASSERT_EQ(p->GetCount(), 1);
  EXPECT_EQ(p->GetItems(0)->Placa, "A");
  EXPECT_DOUBLE_EQ(p->GetItems(0)->GetEstatisticos().GetItems(0)->KmTotal, 120);
  EXPECT_EQ(p->GetItems(0)->GetEstatisticos().GetItems(0)->Codigo, 0);
  sdb::ListaVeiculosEstatistico vazio;
  EXPECT_EQ(rel.MontarRelatorioEstatisticoMotoristaPelarno(&vazio)->GetCount(), 0);
}

}  // namespace

namespace {

TEST_F(RelatorioEstatistico, EstatisticoParcialDoMotoristaTiraABaseDosParciais) {
  // Stint 500 of vehicle 12: P1, P2, F3, P4, F5, P6 (braking, moving seconds, pulses).
  struct R {
    int codigo, hora, freio, movimento, pulsos;
    const char* parcial;
  };
  for (const R& r : {R{601, 1, 1, 100, 0, "T"}, R{602, 2, 2, 200, 10, "T"}, R{603, 3, 5, 600, 20, "F"},
                     R{604, 4, 1, 50, 30, "T"}, R{605, 5, 3, 300, 40, "F"}, R{606, 6, 2, 120, 50, "T"}})
    Executar(fmt::format(
        "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, INTERVALO, HODOMETRO, "
        "HODOMETRO_BK, TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, ESTATISTICO_PARCIAL, "
        "CODIGOESTATISTICO_MOTORISTA) VALUES ({}, 12, 120, '2026-03-08 {:02}:00:00', 1, {}, {}, 10, {}, '{}', 500)",
        r.codigo, r.hora, Odometro(12, r.pulsos), r.movimento, r.freio, r.parcial));
  for (
      const char* s :
      {"INSERT INTO ESTATISTICOS_ZORO_FAIXAGIRO (CODIGO_ESTATISTICO_ZORO, FAIXAGIRO1) VALUES (601, 10)",
       "INSERT INTO ESTATISTICOS_ZORO_FAIXAGIRO (CODIGO_ESTATISTICO_ZORO, FAIXAGIRO1) VALUES (603, 30)",
       "INSERT INTO ESTATISTICOS_ZORO_FAIXAGIRO (CODIGO_ESTATISTICO_ZORO, FAIXAGIRO1) VALUES (605, 5)",
       "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) VALUES (601, '16', 1, 10)",
       "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) VALUES (603, '16', 4, 40)",
       "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) VALUES (606, '16', 6, 60)"})
    Executar(s);
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);
  auto pedido = [&](bool sintetico) {
    auto l = std::make_unique<sdb::ListaEstatisticoMotorista>();
    auto& m = l->Add();
    m.Motorista = "77";
    m.Sintetico = sintetico;
    for (int estint : {501, 500}) {
      auto& v = m.GetVeiculosEstatistico().Add();
      v.CodigoVeiculo = 12;
      v.Identificador = "012";
      v.TVeiculosEstatistico::CodigoOperacao = 1;
      v.DataHoraInicio = Dia(8);
      v.DataHoraFim = Dia(9);
      v.CodigoEstatisticoMotorista = estint;
    }
    return l;
  };
  auto ls = pedido(true);
  auto s = rel.MontarRelatorioEstatisticoMotoristaParcial(ls.get());
  ASSERT_EQ(s->GetCount(), 1);
  EXPECT_EQ(s->GetItems(0)->Veiculo, "2 Veiculos");
  EXPECT_EQ(s->GetItems(0)->Placa, "77");
  ASSERT_EQ(s->GetItems(0)->GetEstatisticos().GetCount(), 1);
  const auto& d = *s->GetItems(0)->GetEstatisticos().GetItems(0);
  EXPECT_EQ(d.Codigo, 1);                  // the second stint's index
  EXPECT_EQ(d.NumeroFrenagem, 4 + 3 + 2);  // F3 - P1, F5, P6
  EXPECT_EQ(Segundos(d.TempoTotalMovimento), 500 + 300 + 120);
  EXPECT_EQ(Segundos(d.TempoTotalPeriodo), 3 * 3600);
  EXPECT_DOUBLE_EQ(d.KmTotal, 50);
  EXPECT_EQ(Segundos(Banda(d.GetFaixaGiroMotor(), "500-1000 rpm")->TempoTotal), 25);  // (30 - 10) + 5
  ASSERT_GE(d.GetEventos().GetCount(), 1);
  const sdb::TEstatisticoEventos* e16 = nullptr;
  for (int32_t i = 0; i < d.GetEventos().GetCount(); ++i)
    if (d.GetEventos().GetItems(i)->Identificador == "16") e16 = d.GetEventos().GetItems(i);
  ASSERT_NE(e16, nullptr);
  EXPECT_EQ(e16->Total, 3 + 6);
  EXPECT_EQ(Segundos(e16->TempoTotal), 30 + 60);
  EXPECT_TRUE(teste::Esperar([&] {
    return Contar("TServidorRelatorio.MontarRelatorioEstatisticoMotoristaParcial ListaMotorista(1)) Tempo Total") == 1;
  }));

  auto la = pedido(false);
  auto a = rel.MontarRelatorioEstatisticoMotoristaParcial(la.get());
  ASSERT_EQ(a->GetCount(), 2);
  EXPECT_EQ(a->GetItems(0)->GetEstatisticos().GetCount(), 0);
  EXPECT_EQ(a->GetItems(1)->Veiculo, "012");
  EXPECT_EQ(a->GetItems(1)->GetEstatisticos().GetCount(), 1);
}

// The unit statistics' event tables list the operation's telemetry events that did not happen
// in the period beside those that did: for another company's vehicle the list is the one of a
// vehicle with no records, so it tells nothing of which events that vehicle had.
TEST_F(RelatorioEstatistico, EventosSemRegistroNadaDizemDoVeiculoDeOutraEmpresa) {
  // Company 2's operation 2 watches the same three telemetry events.
  Executar(
      "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (2, 'DOIS', 2, 12, "
      "'F')");
  for (int e : {916, 918, 940})
    Executar(fmt::format(
        "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ATIVAR_TELEMETRIA) VALUES ({}, 2, {}, 'T')",
        e + 1000, e));
  Cliente& outro = NovoCliente();
  ASSERT_TRUE(outro.Entrar("OUTRO%PC1", "EMPRESA2"));
  const auto eventos = [&](const std::string& tabela, int veiculo) {
    tabelas::PedidoAbertura p{.Tabela = tabela};
    p.Parametros = {{"CODIGOVEICULO", tabelas::Valor(veiculo)},
                    {"CODIGODISPOSITIVO", tabelas::Valor(veiculo * 10)},
                    {"DATAINICIO", tabelas::Valor(Dia(5))},
                    {"DATAFIM", tabelas::Valor(Dia(6))},
                    {"CODIGO_OPERACAO", tabelas::Valor(2)}};
    remoto::EscritorValores w;
    w.Binario(tabelas::CodificarPedido(p));
    auto r = outro.canal.Chamar(sdb::kBiblioteca, "ServidorRelatorio", "GetData", w);
    const auto t = tabelas::DecodificarPacotes(r.Leitor().Binario().value_or("")).at(0);
    std::string ids;
    for (const auto& l : t.Linhas) ids += l[tabelas::IndiceCampo(t.Campos, "IDENTIFICADOR_EVENTO")].ComoTexto() + ";";
    return ids;
  };
  for (const char* tabela :
       {"Estatisticos_ZORO.Eventos", "Estatisticos_ZORO.Eventos.Janela", "RankingMotorista.Eventos"}) {
    SCOPED_TRACE(tabela);
    // Company 1's vehicle 10 (unit 100) had events 16 and 40 on day 5; vehicle 99 has no record.
    EXPECT_EQ(eventos(tabela, 10), eventos(tabela, 99));
    EXPECT_EQ(eventos(tabela, 99), "40;16;18;");  // by position
  }
}

}  // namespace
