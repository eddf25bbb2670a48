// The telemetry report end to end: PonteCliente on a database of the local Firebird server, a
// desktop client over loopback TCP asking for the report per vehicle and per driver, computed
// from hourly statistics records with partial pulses, bands and events.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include <cmath>

#include "plataforma/base/datahora.h"

namespace {

using namespace teste_srv;

// Day d of March 2026 with hour h and minute n. The defaults give midnight, so Dia(5) is the start
// of day 5, and the seeded timestamps use the same month.
TDateTime Dia(int d, int h = 0, int n = 0) { return plataforma::CodificarDataHora(2026, 3, d, h, n, 0); }

// One hourly telemetry record: partial pulses, pulse counter, moving seconds, top speed, one brake.
std::string Registro(int codigo, int veiculo, int unidade, const std::string& quando, const std::string& motorista,
                     const std::string& grupo, int parcial, int pulsos, int movimento, int velocidade) {
  // The parameters come as parcial then pulsos, but the columns take HODOMETRO (pulsos) before
  // HODOMETRO_PARCIAL (parcial), so the arguments are swapped here. Driver and group go between
  // quotes as they are: a caller must double an apostrophe itself, as the group test does with
  // O''BRIEN.
  return fmt::format(
      "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, INTERVALO, HODOMETRO, "
      "HODOMETRO_PARCIAL, TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, ESTATISTICO_PARCIAL, "
      "NAOTELEMETRIA, MOTORISTA, AGRUPAMENTO_1) VALUES ({}, {}, {}, '{}', 1, {}, {}, {}, {}, 1, 'F', 'F', '{}', '{}')",
      codigo, veiculo, unidade, quando, pulsos, parcial, movimento, velocidade, motorista, grupo);
}

// Seeds the database with one set of hourly records, then the tests build a request with Pedido,
// send it through the report proxy and compare the rows with sums done by hand. The expected
// figures in all four tests come from the records in PrepararBanco, so changing one pulse count or
// hour there moves several of them.
class RelatorioTelemetria : public Servicos {
protected:
  const char* Nome() const override { return "dbc_telemetria"; }
  // The first test looks for the tempoTotal lines in the server log, which is why a log level is
  // written here.
  void ConfigurarServidor(plataforma::config::ArquivoIni& dat) override { dat.GravarTexto("Log", "Level", "stDebug"); }
  void PrepararBanco() override {
    // Both companies' users open the report windows.
    for (const auto& s : PermissoesRelatorios({2, 3})) Executar(s);
    // The statements run in this order, so a row stands before the rows that name its code, such
    // as event 916 before its alarm configuration. Record 6 has figures far above the others (999
    // pulses, speed 150), so any leak from company 2 would change a sum or a maximum.
    std::vector<std::string> s = {
        "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) VALUES (12, 'DOZE', "
        "'AAA0012', 1, '012', 'F')",
        // Vehicle 10: 10 pulses per km; vehicle 12 has no factor.
        "INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES (1, 10, 10, "
        "'2026-01-01 00:00:00')",
        "INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, HODOMETRO, "
        "PULSOS_ACUMULADOS) VALUES (1, 10, 100, '2026-03-05 00:00:00', 5000, 900)",
        "INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (50, 'FROTA', 1, 'F')",
        "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO) VALUES (50, 50, 10)",
        "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO) VALUES (51, 50, 12)",
        Registro(1, 10, 100, "2026-03-05 06:00:00", "JOAO", "G1", 100, 1000, 300, 50),
        Registro(2, 10, 100, "2026-03-05 07:00:00", "JOAO", "G1", 200, 1200, 600, 90),
        Registro(3, 10, 100, "2026-03-05 08:00:00", "JOAO", "G1", 300, 1500, 900, 60),
        Registro(4, 12, 120, "2026-03-05 09:00:00", "JOAO", "G2", 50, 50, 1800, 70),
        Registro(5, 12, 120, "2026-03-05 10:00:00", "JOAO", "G2", 50, 100, 1800, 40),
        // Vehicle 20 belongs to company 2, with the same driver.
        Registro(6, 20, 200, "2026-03-05 07:00:00", "JOAO", "G1", 999, 999, 3000, 150),
        "INSERT INTO ESTATISTICOS_ZORO_FAIXAGIRO (CODIGO_ESTATISTICO_ZORO, FAIXAGIRO1, FAIXAGIRO2, FAIXAGIRO3, "
        "FAIXAGIRO4, FAIXAGIRO5) VALUES (1, 100, 0, 0, 0, 0)",
        "INSERT INTO ESTATISTICOS_ZORO_FAIXAVEL (CODIGO_ESTATISTICO_ZORO, FAIXAVELOCIDADE1, FAIXAVELOCIDADE2, "
        "FAIXAVELOCIDADE3, FAIXAVELOCIDADE4, FAIXAVELOCIDADE5, FAIXAVELOCIDADE6) VALUES (2, 10, 20, 0, 0, 0, 0)",
        "INSERT INTO ESTATISTICOS_ZORO_FAIXAVEL (CODIGO_ESTATISTICO_ZORO, FAIXAVELOCIDADE1, FAIXAVELOCIDADE2, "
        "FAIXAVELOCIDADE3, FAIXAVELOCIDADE4, FAIXAVELOCIDADE5, FAIXAVELOCIDADE6) VALUES (3, 5, 0, 0, 0, 0, 0)",
        // Telemetry events of operation 1: 16 happens, 18 never does; 99 is none of the operation's.
        "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, POSICAO, APAGADO) "
        "VALUES (916, 1, '16', 'FREADA BRUSCA', 2, 'F')",
        "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, POSICAO, APAGADO) "
        "VALUES (918, 1, '18', 'ACELERACAO', 3, 'F')",
        "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, POSICAO, APAGADO) "
        "VALUES (999, 1, '99', 'OUTRO', 4, 'F')",
        "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ATIVAR_TELEMETRIA, PERCENTUAL_PERMITIDO, PESO) "
        "VALUES (916, 1, 916, 'T', 5, 2)",
        "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ATIVAR_TELEMETRIA) VALUES (918, 1, 918, 'T')",
        "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) "
        "VALUES (2, '16', 2, 9000)",
        "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, QUANTIDADE, TEMPO) "
        "VALUES (3, '99', 1, 10)",
    };
    for (const auto& x : s) Executar(x);
  }

  // An aggregate, so tests can write {"", 10} for a vehicle or {"JOAO"} for a driver. With ini and
  // fim left at 0 the item has no period of its own, and the period of the request applies.
  struct TItem {
    std::string identificador;
    int veiculo = 0;
    TDateTime ini = 0, fim = 0;
  };
  // The period is day 5 from 00:00 to 23:00, which holds the six seeded records. The caller owns
  // the request and passes a raw pointer to the proxy; a temporary result lives until the end of
  // the full expression, long enough for the call.
  static std::unique_ptr<sdb::TTelemetria> Pedido(sdb::TipoRelatorioTelemetria tipo, bool sintetico,
                                                  const std::vector<TItem>& itens) {
    auto t = std::make_unique<sdb::TTelemetria>();
    t->TipoRelatorio = tipo;
    t->DataHoraIni = Dia(5);
    t->DataHoraFim = Dia(5, 23);
    t->CodigoOperacao = 1;
    t->GetTipoProcessamento().sintetico = sintetico;
    t->GetTipoProcessamento().analitico = !sintetico;
    for (const auto& i : itens) {
      // Add returns a reference to the new element in the list, so the assignments below fill the
      // request itself.
      auto& n = t->GetItensTelemetria().Add();
      n.identificador = i.identificador;
      n.codigoVeiculo = i.veiculo;
      n.DtIni = i.ini;
      n.DtFim = i.fim;
      // A marker to find again in the answer: the driver test expects the row to bring "P" back.
      n.Codigo_Pai = "P";
    }
    return t;
  }
  template <class Lista>
  static const auto* Banda(const Lista& l, const std::string& descricao) {
    for (int32_t i = 0; i < l.GetCount(); ++i)
      if (l.GetItems(i)->Descricao == descricao) return l.GetItems(i);
    return static_cast<decltype(l.GetItems(0))>(nullptr);
  }
  // A TDateTime span is counted in days, so half an hour is 1800 / 86400 = 0.0208333. Rounding,
  // not truncating, keeps a value a hair below 1800 from becoming 1799.
  static int Segundos(TDateTime span) { return static_cast<int>(std::lround(span * 86400)); }
};

TEST_F(RelatorioTelemetria, VeiculoCalculadoAMaoEProgressoPorEmpresa) {
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);
  // Vehicle 20 is another company's: dropped, it reads nothing.
  auto pedido = Pedido(sdb::TipoRelatorioTelemetria_Veiculo, false, {{"", 20}, {"", 10}});
  auto r = rel.MontarRelatorioTelemetria(pedido.get());
  ASSERT_EQ(r->GetCount(), 1) << Logs();
  const auto& item = *r->GetItems(0);
  EXPECT_EQ(item.CodigoVeiculo, 10);
  EXPECT_EQ(item.Motorista, "JOAO");
  EXPECT_EQ(item.Grupo_1, "G1");
  EXPECT_DOUBLE_EQ(item.DataHoraInicio, Dia(5, 6));
  EXPECT_DOUBLE_EQ(item.DataHoraTermino, Dia(5, 8));
  ASSERT_EQ(item.GetEstatisticos().GetCount(), 1);
  const auto& d = *item.GetEstatisticos().GetItems(0);
  // The code is that of the last record in the period, not of the first.
  EXPECT_EQ(d.Codigo, 3);
  EXPECT_DOUBLE_EQ(d.KmTotal, 60);           // (100 + 200 + 300) / 10
  EXPECT_DOUBLE_EQ(d.HodometroTotal, 5060);  // 5000 + (1500 - 900) / 10
  // Registro writes one brake per record, and there are three records.
  EXPECT_EQ(d.NumeroFrenagem, 3);
  EXPECT_EQ(Segundos(d.TempoTotalMovimento), 1800);
  // One hour for each of the three records. It is not the distance from start to end, which is two
  // hours here (06:00 to 08:00).
  EXPECT_EQ(Segundos(d.TempoTotalPeriodo), 3 * 3600);
  EXPECT_EQ(d.VelocidadeMaxima, 90);
  // The average comes from distance over moving time, so it can pass the top speed of 90, which is
  // read from the records on its own.
  EXPECT_NEAR(d.VelocidadeMedia, 120, 1e-9);  // 60 km over half an hour moving
  // The result is the middle of the band: (500 + 1000) / 2.
  EXPECT_NEAR(d.GiroMotorMedio, 750, 1e-9);   // all rpm seconds in 500-1000
  // The bands add up over records 2 and 3: 10 + 5 = 15 and 20 + 0 = 20. A band without time is
  // still listed, with zero.
  for (auto [nome, s] :
       std::vector<std::pair<std::string, int>>{{"0-20 km/h", 15}, {"20-40 km/h", 20}, {"40-60 km/h", 0}})
    EXPECT_EQ(Segundos(Banda(d.GetFaixaVelocidade(), nome)->TempoTotal), s) << nome;
  // 06:00:00 counts in the first band.
  for (auto [nome, s] :
       std::vector<std::pair<std::string, int>>{{"00:00-06:00", 300}, {"06:00-12:00", 1500}, {"12:00-18:00", 0}})
    EXPECT_EQ(Segundos(Banda(d.GetFaixaHorarioMov(), nome)->TempoTotal), s) << nome;
  // 9000 s of event 16; 18 listed with nothing; 99 is not the operation's.
  ASSERT_EQ(d.GetEventos().GetCount(), 2);
  const auto* e16 = d.GetEventos().GetItems(0);
  EXPECT_EQ(e16->Identificador, "16");
  EXPECT_EQ(e16->Total, 2);
  EXPECT_EQ(Segundos(e16->TempoTotal), 9000);
  EXPECT_EQ(d.GetEventos().GetItems(1)->Identificador, "18");
  EXPECT_EQ(d.GetEventos().GetItems(1)->Total, 0);
  // The sixteen timing lines.
  EXPECT_TRUE(teste::Esperar([&] { return Contar("tempoTotalAdicionarVelocidade : ") >= 1; }));
  EXPECT_GE(Contar("tempoTotalMotorLimpaLista : "), 1);

  auto p = rel.GetProgressoRelatorioTelemetria();
  // The request named two vehicles but the total is 1, so the dropped vehicle 20 is not counted.
  EXPECT_EQ(p->TotalProgresso, 1);
  EXPECT_EQ(p->Progresso, 0);
  // The second session stays open beside the first. Its progress is read before it asks for a
  // report of its own, so the zero shows that company 1's progress is not visible to company 2.
  Cliente& outro = NovoCliente();
  ASSERT_TRUE(outro.Entrar("OUTRO%PC1", "EMPRESA2"));
  sdb::TServidorRelatorio_Proxy relOutro(outro.canal);
  EXPECT_EQ(relOutro.GetProgressoRelatorioTelemetria()->TotalProgresso, 0);
  // A company-2 session asking for vehicle 10 reads nothing.
  EXPECT_EQ(relOutro.MontarRelatorioTelemetria(Pedido(sdb::TipoRelatorioTelemetria_Veiculo, false, {{"", 10}}).get())
                ->GetCount(),
            0);
}

TEST_F(RelatorioTelemetria, PeriodoDoItemENenhumRegistro) {
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);
  // An expected km is compared just when linhas is not zero, because an empty report has no row to
  // read.
  struct Caso {
    TItem item;
    int linhas;
    double km;
  };
  // In the first case the record of 06:00 falls out and the one at exactly 08:00 stays: (200 +
  // 300) / 10 = 50. Vehicle 12 sums 50 + 50 = 100 pulses and, without a factor, reports them
  // undivided.
  for (const auto& k : std::vector<Caso>{
           {{"", 10, Dia(5, 6, 30), Dia(5, 8)}, 1, 50},  // its own period: after 06:30, up to 08:00
           {{"", 12}, 1, 100},                           // no factor: the raw pulse sum
           {{"", 10, Dia(6), Dia(7)}, 0, 0},             // kept, but nothing in its own period
       }) {
    auto r = rel.MontarRelatorioTelemetria(Pedido(sdb::TipoRelatorioTelemetria_Veiculo, false, {k.item}).get());
    ASSERT_EQ(r->GetCount(), k.linhas) << k.item.veiculo;
    if (k.linhas) EXPECT_DOUBLE_EQ(r->GetItems(0)->GetEstatisticos().GetItems(0)->KmTotal, k.km);
  }
}

TEST_F(RelatorioTelemetria, MotoristaEmDoisVeiculosAnaliticoESintetico) {
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);
  // Analytic: one row per vehicle of the company, vehicle 20's records left out.
  auto a = rel.MontarRelatorioTelemetria(Pedido(sdb::TipoRelatorioTelemetria_Motorista, false, {{"JOAO"}}).get());
  ASSERT_EQ(a->GetCount(), 2);
  EXPECT_EQ(a->GetItems(0)->CodigoVeiculo, 10);
  EXPECT_EQ(a->GetItems(1)->CodigoVeiculo, 12);
  EXPECT_EQ(a->GetItems(0)->Codigo_Pai, "P");
  // Synthetic, the same driver twice in a row: one row, earlier start, later end, sums.
  auto s =
      rel.MontarRelatorioTelemetria(Pedido(sdb::TipoRelatorioTelemetria_Motorista, true, {{"JOAO"}, {"JOAO"}}).get());
  ASSERT_EQ(s->GetCount(), 1);
  const auto& row = *s->GetItems(0);
  EXPECT_DOUBLE_EQ(row.DataHoraInicio, Dia(5, 6));
  // The end comes from the last record of vehicle 12, the start from the first record of vehicle
  // 10.
  EXPECT_DOUBLE_EQ(row.DataHoraTermino, Dia(5, 10));
  // Vehicles 10 and 12 count once each, although the driver was asked for twice.
  EXPECT_EQ(row.QtdeVeiculosMotoristas, 2);
  const auto& d = *row.GetEstatisticos().GetItems(0);
  EXPECT_DOUBLE_EQ(d.KmTotal, 2 * (60 + 100));  // both items of the driver merged
  // Merging keeps the highest speed instead of adding; 150 here would mean that vehicle 20's
  // record got in.
  EXPECT_EQ(d.VelocidadeMaxima, 90);
  // A driver without records is dropped.
  EXPECT_EQ(rel.MontarRelatorioTelemetria(Pedido(sdb::TipoRelatorioTelemetria_Motorista, true, {{"NINGUEM"}}).get())
                ->GetCount(),
            0);
}

TEST_F(RelatorioTelemetria, GrupoPorMotoristaComAspas) {
  // SQL stores the doubled apostrophe as O'BRIEN. The request below carries the plain name, so the
  // server has to cope with the quote when it looks for the group.
  Executar(Registro(7, 10, 100, "2026-03-05 12:00:00", "ANA", "O''BRIEN", 40, 1540, 600, 30));
  Cliente& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy rel(c.canal);
  auto p = Pedido(sdb::TipoRelatorioTelemetria_Grupo_1, false, {{"O'BRIEN"}});
  // The group selects the records, while this setting makes the rows come out per driver, which is
  // why the row below names ANA.
  p->GetTipoProcessamento().tipoAnalitico = sdb::TipoRelatorioAnalitico_Motorista;
  auto r = rel.MontarRelatorioTelemetria(p.get());
  ASSERT_EQ(r->GetCount(), 1);
  EXPECT_EQ(r->GetItems(0)->Motorista, "ANA");
  // The engine sees the group's records only.
  EXPECT_DOUBLE_EQ(r->GetItems(0)->GetEstatisticos().GetItems(0)->KmTotal, 4);
}

}  // namespace
