// The vehicle-visits report end to end: PonteCliente on a database of the local Firebird server, a
// desktop client over loopback TCP calling MontarRelatorioVeiculosPeriodo.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include <map>

#include "plataforma/tabelas/pacote.h"

namespace {

using namespace teste_srv;

// Above 2147483647, the largest signed 32-bit value, so an alarm key cut to 32 bits anywhere on
// the way would come back changed. The int64_t type also makes kAlarmes + codigo a 64-bit sum.
constexpr int64_t kAlarmes = 3'000'000'000;

// Company 1, operation 1 (its alarm configuration 1 sits on operation-technology 11), vehicle 10.
// Customers: 501 and 502 whose rectangles (9 × radius 10 = 90 millionths) overlap around
// (-23000075, -46000075); 503 of radius 0; 504 only planned (area 1). Reference point 701 is the
// garage. Customer 601 of company 2 lies on 501 with a customer type the operation uses.
class VeiculosPeriodo : public Servicos {
protected:
  const char* Nome() const override { return "dbc_rel_veiculos"; }
  void PrepararBanco() override {
    // Both companies' users open the report windows.
    for (const auto& s : PermissoesRelatorios({2, 3})) Executar(s);
    // Parents come before the rows that name them. Customer 501 reaches from -23000090 to
    // -22999910 in latitude and 502 from -23000240 to -23000060, so -23000075 lies in both;
    // longitude works the same way. Event 90 has a user description (PARADA) beside its own
    // (PAROU), while 93 has none, and the first test relies on both cases. Moving a coordinate or
    // radius here changes which places the alarms below fall on.
    for (
        const char* s : {
            "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA) VALUES (1, 'LOJAS', 1)",
            "INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) VALUES (1, 1, 1)",
            "INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA) VALUES (1, 'BASES', 1)",
            "INSERT INTO OPERACOES_TIPOSREFERNCIAS (CODIGO, CODIGOTIPOSREFENCIAS, CODIGOOPERACOES) VALUES (1, 1, 1)",
            "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, ENDERECO, NUMERO, CIDADE, UF, "
            "CHAVEESTRANGEIRA, LATITUDE, LONGITUDE, RAIO) VALUES (501, 1, 1, 'PADARIA', 'RUA A', 12, 'SAO PAULO', 'SP', "
            "'P-501', -23000000, -46000000, 10)",
            "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, LONGITUDE, RAIO) "
            "VALUES (502, 1, 1, 'MERCADO', -23000150, -46000150, 10)",
            "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, LONGITUDE, RAIO) "
            "VALUES (503, 1, 1, 'PONTO ZERO', -23100000, -46100000, 0)",
            "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, LONGITUDE, RAIO) "
            "VALUES (504, 1, 1, 'PLANEJADO', -24000000, -47000000, 10)",
            "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, LONGITUDE, RAIO) "
            "VALUES (601, 2, 1, 'ALHEIO', -23000000, -46000000, 10)",
            "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, LATITUDE, LONGITUDE, RAIO) "
            "VALUES (701, 1, 1, 'GARAGEM', -23200000, -46200000, 20)",
            // Area 1 of the operation plans 501 and 504 in visit period 1: Mondays and Wednesdays of period 1.
            "INSERT INTO AREAS (CODIGO, DESCRICAO, APELIDO, CODIGOEMPRESA, CODIGOOPERACOES) VALUES (1, 'CENTRO', 'AR1', 1, 1)",
            "INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA) VALUES (1, 'SEMANAL', 1)",
            "INSERT INTO PERIODOS_VISITA_AGENDA (CODIGO, CODIGOPERIODOVISITA, CODIGOPERIODO, DOMINGO, SEGUNDA, TERCA, "
            "QUARTA, QUINTA, SEXTA, SABADO) VALUES (1, 1, 1, 'F', 'T', 'F', 'T', 'F', 'F', 'F')",
            "INSERT INTO AREAS_CLIENTES (CODIGO, CODIGOAREAS, CODIGOCLIENTE, CODIGOPERIODOVISITA) VALUES (1, 1, 501, 1)",
            "INSERT INTO AREAS_CLIENTES (CODIGO, CODIGOAREAS, CODIGOCLIENTE, CODIGOPERIODOVISITA) VALUES (2, 1, 504, 1)",
            // Entry ("NPI", closed by "NPF"), exit, and two events with place rules.
            "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, TIPOEVENTO, "
            "EVENTO_CONCATENADO) VALUES (90, 1, 'NPI', 'PAROU', 'NPI', 'NPF')",
            "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, TIPOEVENTO) "
            "VALUES (91, 1, 'NPF', 'SAIU', 'NPF')",
            "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, TIPOEVENTO) "
            "VALUES (92, 1, 'VEL', 'VELOCIDADE', 'VEL')",
            "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, TIPOEVENTO) "
            "VALUES (93, 1, 'POR', 'PORTA', 'POR')",
            "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, DESCRICAO_USUARIO) VALUES (90, 1, 90, 'PARADA')",
            "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (91, 1, 91)",
            "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, EXCETO_CLIENTE) VALUES (92, 1, 92, 'T')",
            "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, SOMENTE_CLIENTE) VALUES (93, 1, 93, 'T')",
        })
      Executar(s);
  }

  // An alarm of vehicle 10 on day `dia` of March 2026 at hh:mm, keyed past 2^31 (alarm keys are
  // 64-bit, and an alarm's own place carries its key).
  void Alarme(int codigo, int evento, int dia, int h, int m, int lat, int lon) {
    // Vehicle 10 and company 1 are fixed; evento is a code of ALARMES_EVENTOS (90 entry, 91 exit,
    // 92 except at customers, 93 only at customers). The key is the base plus codigo, so Alarme(5,
    // ...) is stored as 3000000005. Coordinates are whole millionths of a degree, and {:02} pads
    // day, hour and minute to give a valid timestamp.
    Executar(fmt::format(
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, "
        "DATAHORA_ALARME, LATITUDE, LONGITUDE) VALUES ({}, 10, 1, {}, '2026-03-{:02} {:02}:{:02}:00', {}, {})",
        kAlarmes + codigo, evento, dia, h, m, lat, lon));
  }

  // Pairs a logged-in client with a report proxy on its channel, so a test can unpack both with a
  // structured binding. The client is held by reference, so it must outlive this pair.
  struct ClienteRelatorio {
    Cliente& c;
    sdb::TServidorRelatorio_Proxy rel;
  };
  ClienteRelatorio Entrar() {
    Cliente& c = NovoCliente();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so works only
    // in functions that return void. After a failed login the test goes on and its later checks
    // fail too.
    EXPECT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
    return {c, sdb::TServidorRelatorio_Proxy(c.canal)};
  }

  static TDateTime Dia(int d, int h = 0, int n = 0) { return plataforma::CodificarDataHora(2026, 3, d, h, n); }

  // A report-schema table fetched by the client.
  static tabelas::Pacote Abrir(Cliente& c, tabelas::PedidoAbertura p) {
    remoto::EscritorValores w;
    w.Binario(tabelas::CodificarPedido(p));
    auto r = c.canal.Chamar(sdb::kBiblioteca, "ServidorRelatorio", "GetData", w);
    // A reply without a binary value is decoded as an empty string, and at(0) throws when there is
    // no packet, so a failed opening ends the test with an exception instead of passing as an
    // empty table.
    return tabelas::DecodificarPacotes(r.Leitor().Binario().value_or("")).at(0);
  }

  // Adds one vehicle to the request and returns the element inside the list, so it is valid as
  // long as the list is. The meaning of regioes follows tipo: with "A" the codes are areas, with
  // "I" they are itineraries. Operation 1 and visit period 1 are fixed.
  static sdb::TVeiculosPeriodo& Item(sdb::ListaVeiculosPeriodo& l, int32_t veiculo, const std::string& tipo,
                                     std::vector<int32_t> regioes, TDateTime ini, TDateTime fim) {
    auto& v = l.Add();
    v.CodigoVeiculo = veiculo;
    // Plate and description are made up from the code and differ from the database (vehicle 10 has
    // plate AAA0010 there). Finding P10 and V10 in the answer shows that the server returns what
    // the client sent.
    v.Placa = "P" + std::to_string(veiculo);
    v.Descricao = "V" + std::to_string(veiculo);
    v.TVeiculosPeriodo::CodigoOperacao = 1;
    v.TipoCliente = tipo;
    for (int32_t r : regioes) v.GetRegioes().Add(r);
    v.CodigoPeriodoVisita = 1;
    v.DataHoraInicial = ini;
    v.DataHoraFinal = fim;
    v.PorPeriodo = true;
    return v;
  }

  // "E hh:mm" / "S hh:mm" of every passage, an entry time 0 as "E 0".
  static std::string Passagens(const sdb::TRelReferencias& r) {
    // Joins the passages in list order into one string, so a single comparison checks their
    // number, order, kind and time. An entry at 08:00 and an exit at 08:20 give "E 08:00,S 08:20";
    // a place without passages gives an empty string.
    std::string t;
    const auto& l = r.GetListaHorariosCumpridos();
    for (int32_t i = 0; i < l.GetCount(); ++i) {
      const auto* h = l.GetItems(i);
      if (!t.empty()) t += ",";
      // Any kind other than an entry is written as an exit.
      t += h->Tipo == sdb::TipoHorario_EntradaPC ? "E " : "S ";
      // Without this case a missing time would be formatted as 00:00 and look like a real
      // midnight.
      t += h->DataHora == 0 ? "0" : plataforma::FormatarDataHora("hh:nn", h->DataHora);
    }
    return t;
  }
};

// Fifteen alarms go in, and the report splits them: entries and exits become passages of places,
// and the remaining alarms are filtered by the place rules. The same request also covers the
// driver's shift, the positions and a vehicle of another company. The alarms are numbered in time
// order, and their numbers show up again in the expected keys.
TEST_F(VeiculosPeriodo, EntradasESaidasViramVisitasERegrasDeLugarFiltramAlarmes) {
  // An entry at the garage before the period, then inside the period (day 5, 06:00 to 18:00):
  Alarme(1, 90, 5, 5, 0, -23200000, -46200000);   // the latest entry before the first exit
  // Ten millionths off the garage point, still counted as the garage. The entry of 05:00 lies
  // before the period, so it is not listed and the place shows just "S 06:30".
  Alarme(2, 91, 5, 6, 30, -23200010, -46200010);  // first exit, its entry before the period
  // The point lies in two customers at once, so the same entry and exit are expected under both
  // 501 and 502.
  Alarme(3, 90, 5, 8, 0, -23000075, -46000075);   // entry inside 501 and 502 …
  Alarme(4, 91, 5, 8, 20, -23000075, -46000075);  // … closed here
  // With no place around, the alarm becomes a place of its own: type "A", the alarm's key as its
  // code and the alarm's coordinates.
  Alarme(5, 90, 5, 9, 0, -25000000, -48000000);   // entry where no place lies
  Alarme(6, 91, 5, 9, 10, -25000000, -48000000);
  // A radius of 0 leaves no margin, so the point matches by equality alone. The next pair, one
  // millionth away, gets a place of its own like alarm 5.
  Alarme(7, 90, 5, 10, 0, -23100000, -46100000);  // exactly on 503 (radius 0)
  Alarme(8, 91, 5, 10, 5, -23100000, -46100000);
  Alarme(9, 90, 5, 10, 30, -23100001, -46100000);  // one millionth beside it: nowhere
  Alarme(10, 91, 5, 10, 40, -23100001, -46100000);
  // Although it lies on 501, it adds nothing there: the passages expected for 501 end with the
  // exit of 08:20.
  Alarme(11, 91, 5, 11, 0, -23000000, -46000000);  // an exit with no entry open: dropped
  Alarme(12, 92, 5, 12, 0, -23000000, -46000000);  // "except at customers" at 501: dropped
  Alarme(13, 92, 5, 13, 0, -25000000, -48000000);  // same, nowhere: stays
  Alarme(14, 93, 5, 14, 0, -25000000, -48000000);  // "only at customers", nowhere: dropped
  Alarme(15, 93, 5, 15, 0, -23000150, -46000150);  // "only at customers" at 502: stays
  // Five position rows lead to three positions. The history row of 19:00 lies after the end of the
  // period at 18:00, and the CPC event is not among the positions expected; the NPI event of 08:00
  // is. The first history row has values in its optional columns and the second leaves them null.
  // The shift needs its whole chain, from the driver through vehicle scale, scale and scale driver
  // to the programmed hours.
  for (
      const char* s : {
          "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, VELOCIDADE, PARADO, "
          "FRENAGEM, GIROMOTOR, TEMPERATURA) VALUES (1, 10, '2026-03-05 07:00:00', -23000000, -46000000, 40, 'F', 3, "
          "1500, 21.6)",
          "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, VELOCIDADE, PARADO) "
          "VALUES (2, 10, '2026-03-05 09:30:00', -23000001, -46000001, 0, 'T')",
          "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, VELOCIDADE, PARADO) "
          "VALUES (3, 10, '2026-03-05 19:00:00', -23000002, -46000002, 0, 'T')",
          "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE, VELOCIDADE) "
          "VALUES (1, 10, 'NPI', '2026-03-05 08:00:00', -23000075, -46000075, 0)",
          "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE, VELOCIDADE) "
          "VALUES (2, 10, 'CPC', '2026-03-05 08:05:00', -23000075, -46000075, 0)",
          // The driver's shift that began the night before covers the period.
          "INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGOEMPRESA) VALUES (1, 'JOAO DA SILVA', 1)",
          "INSERT INTO ESCALAS_VEICULOS (CODIGO, CODIGOVEICULO, CODIGOEMPRESA) VALUES (1, 10, 1)",
          "INSERT INTO ESCALAS (CODIGO, CODIGOESCALAVEICULO) VALUES (1, 1)",
          "INSERT INTO ESCALAS_MOTORISTAS (CODIGO, CODIGOESCALA, CODIGOMOTORISTA) VALUES (1, 1, 1)",
          "INSERT INTO ESCALAS_PROGRAMACAO (CODIGO, CODIGOESCALAMOTORISTA, DATAHORA_INICIO, DATAHORA_FIM) VALUES (1, 1, "
          "'2026-03-04 22:00:00', '2026-03-05 07:00:00')",
      })
    Executar(s);

  auto [c, r] = Entrar();
  sdb::ListaVeiculosPeriodo vs;
  Item(vs, 10, "A", {1}, Dia(5, 6), Dia(5, 18));
  // Unlike in the telemetry report, this vehicle is not removed from the answer. It keeps its row,
  // so the rows still match the request one to one.
  Item(vs, 20, "A", {1}, Dia(5, 6), Dia(5, 18));  // a vehicle of company 2
  auto l = r.MontarRelatorioVeiculosPeriodo(&vs, 2);
  ASSERT_EQ(l->GetCount(), 2);
  const auto* v = l->GetItems(0);
  EXPECT_EQ(v->CodigoVeiculo, 10);
  EXPECT_EQ(v->Placa, "P10");
  EXPECT_EQ(v->Veiculo, "V10");
  EXPECT_TRUE(v->PorPeriodo);
  ASSERT_EQ(v->GetListaEscalas().GetCount(), 1);
  EXPECT_EQ(v->GetListaEscalas().GetItems(0)->Motorista, "JOAO DA SILVA");
  // The shift keeps its own end of 07:00; it is not stretched or cut to the period of 06:00 to
  // 18:00.
  EXPECT_DOUBLE_EQ(v->GetListaEscalas().GetItems(0)->DataHoraFim, Dia(5, 7));

  // Places visited in the order their alarms came, then the planned point not visited.
  struct Esperado {
    int64_t codigo;
    const char* tipo;
    const char* nome;
    const char* regiao;
    const char* passagens;
  };
  // The order is part of the check: places stand by their first alarm, so 501 comes before 502 for
  // the shared entry. The region is filled where the requested area plans the customer: 501 has
  // AR1, while 502 was visited without being in the area and stays empty. The places made from
  // alarms show PARADA, the user description, and not PAROU.
  const Esperado esperados[] = {
      {701, "R", "GARAGEM", "", "S 06:30"},
      {501, "C", "PADARIA", "AR1", "E 08:00,S 08:20"},
      {502, "C", "MERCADO", "", "E 08:00,S 08:20"},
      {kAlarmes + 5, "A", "PARADA", "", "E 09:00,S 09:10"},
      {503, "C", "PONTO ZERO", "", "E 10:00,S 10:05"},
      {kAlarmes + 9, "A", "PARADA", "", "E 10:30,S 10:40"},
      {504, "C", "PLANEJADO", "AR1", ""},
  };
  const auto& refs = v->GetListaReferencias();
  // Fatal on purpose: with another number of places the loop below would index past the list.
  ASSERT_EQ(refs.GetCount(), static_cast<int32_t>(std::size(esperados)));
  for (size_t i = 0; i < std::size(esperados); ++i) {
    const auto& e = esperados[i];
    const auto* ref = refs.GetItems(static_cast<int32_t>(i));
    // Adds the place name to any failure inside the loop, which would otherwise not tell the rows
    // apart.
    SCOPED_TRACE(e.nome);
    EXPECT_EQ(ref->CodigoReferencia, e.codigo);
    EXPECT_EQ(ref->Tipo, e.tipo);
    EXPECT_EQ(ref->Referencia, e.nome);
    EXPECT_EQ(ref->Regiao, e.regiao);
    EXPECT_EQ(Passagens(*ref), e.passagens);
  }
  // A visited customer carries its own data; a planned one the weekdays of its visit period.
  EXPECT_EQ(refs.GetItems(1)->ChaveEstrangeira, "P-501");
  EXPECT_EQ(refs.GetItems(1)->GetInfoReferencia().Endereco, "RUA A");
  EXPECT_EQ(refs.GetItems(1)->GetInfoReferencia().Numero, 12);
  EXPECT_EQ(refs.GetItems(1)->Raio, 10);
  // The weekdays come from the agenda row of visit period 1. Day 5 of March 2026 is a Thursday, so
  // a planned point is listed even when the requested day is not one of its visit days.
  const auto& dias = refs.GetItems(6)->GetDiasVisitas();
  EXPECT_TRUE(dias.Segunda && dias.Quarta);
  EXPECT_FALSE(dias.Domingo || dias.Terca || dias.Quinta || dias.Sexta || dias.Sabado);
  // Item 3 is the place made from alarm 5, so its latitude is the alarm's own.
  EXPECT_EQ(refs.GetItems(3)->Latitude, -25000000);

  // The alarms left: the speed alarm nowhere and the door alarm at 502.
  const auto& al = v->GetListaAlarmes();
  // Of the fifteen alarms, eleven are entries or exits and do not appear here, and the place rules
  // drop 12 and 14.
  ASSERT_EQ(al.GetCount(), 2);
  EXPECT_EQ(al.GetItems(0)->CodigoPlanoAlarmeEvento, kAlarmes + 13);
  EXPECT_EQ(al.GetItems(1)->CodigoPlanoAlarmeEvento, kAlarmes + 15);
  // Event 93 has no user description, so the device event's own text is shown.
  EXPECT_EQ(al.GetItems(1)->Descricao, "PORTA");

  // Positions of the period: history ('H') and stop events ('E'), by time.
  const auto& pos = v->GetListaPosicoes();
  // Fatal, since the checks below read positions 0 to 2. By time they are the history row of
  // 07:00, the stop event of 08:00 and the history row of 09:30.
  ASSERT_EQ(pos.GetCount(), 3);
  EXPECT_EQ(pos.GetItems(0)->OrigemPonto, "H");
  EXPECT_EQ(pos.GetItems(0)->Frenagem, 3);
  EXPECT_EQ(pos.GetItems(0)->GiroMotor, 1500);
  // The stored 21.6 is rounded, not truncated, which would give 21.
  EXPECT_EQ(pos.GetItems(0)->Temperatura, 22);
  EXPECT_EQ(pos.GetItems(0)->Velocidade, 40);
  EXPECT_FALSE(pos.GetItems(0)->Parado);
  EXPECT_EQ(pos.GetItems(1)->OrigemPonto, "E");
  EXPECT_TRUE(pos.GetItems(1)->Parado);
  // An event row has no brake or temperature reading, and -1 stands for "no value", so it differs
  // from a measured 0.
  EXPECT_EQ(pos.GetItems(1)->Frenagem, -1);
  EXPECT_EQ(pos.GetItems(1)->Temperatura, -1);
  // The history row left FRENAGEM null, and null is reported as -1 too.
  EXPECT_EQ(pos.GetItems(2)->Frenagem, -1);
  EXPECT_TRUE(pos.GetItems(2)->Parado);

  // Company 2's vehicle: its own row back, nothing read, a line in the log.
  const auto* alheio = l->GetItems(1);
  EXPECT_EQ(alheio->CodigoVeiculo, 20);
  EXPECT_EQ(alheio->GetListaReferencias().GetCount(), 0);
  EXPECT_EQ(alheio->GetListaAlarmes().GetCount(), 0);
  EXPECT_EQ(alheio->GetListaPosicoes().GetCount(), 0);
  // The line may reach the log after the reply has arrived, so the check polls. Comparing with
  // exactly 1 also fails if the refusal were logged once per list instead of once per vehicle.
  EXPECT_TRUE(teste::Esperar([&] {
    return Contar("TServidorRelatorio.MontarRelatorioVeiculosPeriodo CodigoVeiculo(20) fora da empresa 1") == 1;
  }));
}

// Itinerary 1 holds the same customer twice and the same garage twice, and the report must decide
// to which stop each pair of alarms belongs. Customers are told apart by the window that holds the
// alarm; the garage has no window, so both its visits end up in one entry.
TEST_F(VeiculosPeriodo, ItinerarioEscolheAParadaPelaJanelaEmQualquerVeiculo) {
  // Itinerary 1 of day 5: garage as origin and destination, 501 twice (windows 08-09 and 13-14),
  // 502 (10-11) and 503 whose window crosses midnight.
  for (
      const char* s : {
          "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, APELIDO, CODIGOOPERACAO, CODIGOVEICULO, DATAHORA_INICIO, "
          "USAR_DIASSEMANA) VALUES (1, 'ROTA MANHA', 'IT1', 1, 10, '2026-03-05 05:00:00', 'F')",
          "INSERT INTO VEICULOS_ITINERARIOS_CONFIG (CODIGO, CODIGOVEICULOITINERARIO, TEMPO_TOLERANCIA) VALUES (1, 1, 0.25)",
          "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, TIPO_PONTO, "
          "CODIGOREFERENCIA) VALUES (1, 1, 0, 'O', 701)",
          "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, TIPO_PONTO, CODIGOCLIENTE, "
          "JANELA_INICIO, JANELA_TERMINO, DATAHORA_CHEGADA, DATAHORA_SAIDA) VALUES (2, 1, 1, 'C', 501, "
          "'2026-03-05 08:00:00', '2026-03-05 09:00:00', '2026-03-05 08:30:00', '2026-03-05 08:40:00')",
          "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, TIPO_PONTO, CODIGOCLIENTE, "
          "JANELA_INICIO, JANELA_TERMINO) VALUES (3, 1, 2, 'C', 502, '2026-03-05 10:00:00', '2026-03-05 11:00:00')",
          "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, TIPO_PONTO, CODIGOCLIENTE, "
          "JANELA_INICIO, JANELA_TERMINO) VALUES (4, 1, 3, 'C', 501, '2026-03-05 13:00:00', '2026-03-05 14:00:00')",
          "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, TIPO_PONTO, "
          "CODIGOREFERENCIA) VALUES (5, 1, 4, 'D', 701)",
          "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, TIPO_PONTO, CODIGOCLIENTE, "
          "JANELA_INICIO, JANELA_TERMINO, DATAHORA_CHEGADA, DATAHORA_SAIDA) VALUES (6, 1, 5, 'C', 503, "
          "'2026-03-05 23:00:00', '2026-03-05 01:00:00', '2026-03-05 23:30:00', '2026-03-05 00:10:00')",
      })
    Executar(s);
  Alarme(1, 90, 5, 5, 30, -23200000, -46200000);  // garage (origin)
  Alarme(2, 91, 5, 5, 40, -23200000, -46200000);
  // 08:10 lies in the window of 08:00 to 09:00, so the visit goes to the stop at position 1.
  Alarme(3, 90, 5, 8, 10, -23000000, -46000000);  // 501, first stop
  Alarme(4, 91, 5, 8, 20, -23000000, -46000000);
  // 13:30 is outside the first window and inside 13:00 to 14:00, so it goes to position 3 and not
  // to the first 501 found.
  Alarme(5, 90, 5, 13, 30, -23000000, -46000000);  // 501 again: its second stop
  Alarme(6, 91, 5, 13, 40, -23000000, -46000000);
  // Neither window of 501 holds 16:00. The visit is not lost: it gets a row with position 0, no
  // region and no window.
  Alarme(7, 90, 5, 16, 0, -23000000, -46000000);  // 501 out of any window: an entry of its own
  Alarme(8, 91, 5, 16, 10, -23000000, -46000000);
  // Joined to the origin at position 0; no separate row is expected for the destination at
  // position 4.
  Alarme(9, 90, 5, 17, 0, -23200000, -46200000);  // garage (destination): the same entry
  Alarme(10, 91, 5, 17, 10, -23200000, -46200000);

  auto [c, r] = Entrar();
  sdb::ListaVeiculosPeriodo vs;
  // First an area vehicle on another day whose last planned point was not visited: the itinerary
  // vehicle after it still looks for the stop whose window holds each alarm.
  Item(vs, 10, "A", {1}, Dia(6, 6), Dia(6, 18));
  // The same code 1 as in the item above, but with "I" it names itinerary 1, so the region shown
  // is IT1 and not AR1. The period starts at 05:00 to take in the garage passage of 05:30.
  Item(vs, 10, "I", {1}, Dia(5, 5), Dia(5, 18));
  auto l = r.MontarRelatorioVeiculosPeriodo(&vs, 1);
  ASSERT_EQ(l->GetCount(), 2);
  // There are no alarms on day 6, so the list holds just the planned points of area 1, and the one
  // at index 1 is the last of them.
  ASSERT_EQ(l->GetItems(0)->GetListaReferencias().GetCount(), 2);  // 501 and 504 planned
  EXPECT_EQ(l->GetItems(0)->GetListaReferencias().GetItems(1)->CodigoReferencia, 504);

  // Besides the place, a row is identified by its position in the itinerary and its window,
  // because 501 appears three times.
  struct Esperado {
    int32_t codigo;
    int32_t posicao;
    const char* regiao;
    const char* passagens;
    const char* janela;  // "hh:nn-hh:nn" or ""
  };
  // Visited places come first in alarm order, followed by the stops not visited in itinerary
  // order. Stop 503 is listed although its window opens at 23:00, after the end of the requested
  // period at 18:00.
  const Esperado esperados[] = {
      {701, 0, "IT1", "E 05:30,S 05:40,E 17:00,S 17:10", ""},
      {501, 1, "IT1", "E 08:10,S 08:20", "08:00-09:00"},
      {501, 3, "IT1", "E 13:30,S 13:40", "13:00-14:00"},
      {501, 0, "", "E 16:00,S 16:10", ""},
      {502, 2, "IT1", "", "10:00-11:00"},
      {503, 5, "IT1", "", "23:00-01:00"},
  };
  const auto& refs = l->GetItems(1)->GetListaReferencias();
  ASSERT_EQ(refs.GetCount(), static_cast<int32_t>(std::size(esperados)));
  for (size_t i = 0; i < std::size(esperados); ++i) {
    const auto& e = esperados[i];
    const auto* ref = refs.GetItems(static_cast<int32_t>(i));
    SCOPED_TRACE(i);
    EXPECT_EQ(ref->CodigoReferencia, e.codigo);
    EXPECT_EQ(ref->Posicao, e.posicao);
    EXPECT_EQ(ref->Regiao, e.regiao);
    EXPECT_EQ(Passagens(*ref), e.passagens);
    // A start of 0 means that the place has no window; formatting it would give 00:00-00:00
    // instead of the expected empty text.
    const std::string janela = ref->JanelaInicio == 0 ? ""
                                                      : plataforma::FormatarDataHora("hh:nn", ref->JanelaInicio) + "-" +
                                                            plataforma::FormatarDataHora("hh:nn", ref->JanelaTermino);
    EXPECT_EQ(janela, e.janela);
  }
  // The visited stop keeps its planned times and the itinerary's tolerance; a planned window that
  // ends before it starts ends on the next day, and so does a departure before its arrival.
  EXPECT_DOUBLE_EQ(refs.GetItems(1)->ChegadaPrevista, Dia(5, 8, 30));
  EXPECT_DOUBLE_EQ(refs.GetItems(1)->Tolerancia, 0.25);
  // The database has 23:00 to 01:00 with both times on day 5. As the end is before the start, one
  // day is added and the window ends on day 6 at 01:00.
  EXPECT_DOUBLE_EQ(refs.GetItems(5)->JanelaTermino, Dia(6, 1));
  // The same step for the planned times: arrival at 23:30 and departure at 00:10 of day 5 become a
  // departure on day 6.
  EXPECT_DOUBLE_EQ(refs.GetItems(5)->SaidaPrevista, Dia(6, 0, 10));
  // Item 4 is 502, which was not visited, so the tolerance of the itinerary reaches the unvisited
  // stops as well.
  EXPECT_DOUBLE_EQ(refs.GetItems(4)->Tolerancia, 0.25);
  // The itinerary has USAR_DIASSEMANA 'F', and its stop comes back with both weekend days set,
  // unlike the area's customer, which follows its agenda.
  EXPECT_TRUE(refs.GetItems(4)->GetDiasVisitas().Domingo && refs.GetItems(4)->GetDiasVisitas().Sabado);
}

// Opens the tables behind the report screens one after another as a user of company 1. The seed
// sets rows of company 2 beside those of company 1, and several requests name company 2 or another
// user in their parameters, so a table that trusted the parameter would return other rows or
// another count.
TEST_F(VeiculosPeriodo, ListasDasTelasSoDaEmpresaEDosGruposDoUsuario) {
  // Each link of the sector chain is needed for the user to see operation 1 in the sector screens:
  // sector 5 is tied to the operation, that tie to a sector group, and the group to user 1. Sector
  // 6 has a type of company 2 and no such ties. Area 2 has no customers, and AreasOperacao is
  // expected to leave it out.
  for (
      const char* s : {
          "INSERT INTO PERIODOS (CODIGO, DESCRICAO, CODIGOEMPRESA, TIPOPERIODO) VALUES (1, 'MANHA', 1, 'A')",
          "INSERT INTO PERIODOS (CODIGO, DESCRICAO, CODIGOEMPRESA, TIPOPERIODO) VALUES (2, 'ENTREGA', 1, 'E')",
          "INSERT INTO PERIODOS (CODIGO, DESCRICAO, CODIGOEMPRESA, TIPOPERIODO) VALUES (3, 'ALHEIO', 2, 'A')",
          "INSERT INTO AREAS (CODIGO, DESCRICAO, APELIDO, CODIGOEMPRESA, CODIGOOPERACOES) VALUES (2, 'SEM CLIENTES', 'AR2', 1, 1)",
          "INSERT INTO AREAS (CODIGO, DESCRICAO, APELIDO, CODIGOEMPRESA, CODIGOOPERACOES) VALUES (3, 'ALHEIA', 'AR3', 2, 2)",
          "INSERT INTO AREAS_CLIENTES (CODIGO, CODIGOAREAS, CODIGOCLIENTE) VALUES (3, 3, 601)",
          "INSERT INTO VEICULOS_ITINERARIOS_IMPORT (CODIGO, DESCRICAO) VALUES (1, 'LOTE 1')",
          "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOOPERACAO, CODIGOVEICULO, DATAHORA_INICIO, CODIGOIMPORT, "
          "ROTEIRIZADO) VALUES (1, 'ROTA', 1, 10, '2026-03-05 05:00:00', 1, 'T')",
          "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, CODIGOOPERACAO, CODIGOVEICULO, DATAHORA_INICIO, ROTEIRIZADO) "
          "VALUES (2, 'ROTA ALHEIA', 2, 20, '2026-03-05 05:00:00', 'T')",
          "UPDATE PERIODOS SET CODIGOOPERACOES = 1 WHERE CODIGO = 1",
          // Sector 5 of company 1 in the user's sector group, sector 6 of company 2.
          "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'COLETA')",
          "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (2, 2, 'COLETA')",
          "INSERT INTO SETORES (CODIGO, CODIGOTIPO, DESCRICAO) VALUES (5, 1, 'SETOR 5')",
          "INSERT INTO SETORES (CODIGO, CODIGOTIPO, DESCRICAO) VALUES (6, 2, 'SETOR 6')",
          "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (1, 5, 'A1')",
          "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (2, 6, 'ALHEIA')",
          "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (1, 1, -23000000, -46000000)",
          "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (2, 1, -23001000, -46000000)",
          "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (3, 2, -23001000, -46001000)",
          "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APAGADO) VALUES (50, 5, 'ROTA', 'F')",
          "INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, ATIVO, LATITUDE, LONGITUDE, RAIO) "
          "VALUES (1, 50, 1, 'DS', 'T', -23000000, -46000000, 20)",
          "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (1, 1, 5)",
          "INSERT INTO SETORES_GRUPOS (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'GRUPO')",
          "INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES (1, 1, 1)",
          "INSERT INTO USUARIOS_GRUPOS_SETOR (CODIGO, CODIGOGRUPO, CODIGOUSUARIO) VALUES (1, 1, 1)",
          "INSERT INTO TIPOS_VEICULOS (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'CAMINHAO')",
          "UPDATE VEICULOS SET CODIGOTIPO = 1 WHERE CODIGO = 10",
          // Executions of day 5 with an opening status: 1 and 3 listed, 4 not, company 2's not.
          "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, STATUS_ABERTURA) "
          "VALUES (1, 5, 10, 777, '2026-03-05 00:00:00', '3')",
          "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, STATUS_ABERTURA) "
          "VALUES (2, 5, 10, 778, '2026-03-05 00:00:00', '1')",
          "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, STATUS_ABERTURA) "
          "VALUES (3, 5, 10, 779, '2026-03-05 00:00:00', '4')",
          "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, STATUS_ABERTURA) "
          "VALUES (4, 6, 20, 780, '2026-03-05 00:00:00', '2')",
      })
    Executar(s);
  // Run without a condition, so the flag is set on every customer type tied to an operation; the
  // next statement does the same for the reference types.
  Executar("UPDATE OPERACOES_TIPOSCLIENTES SET REFERENCIAVEL = 'T'");
  Executar("UPDATE OPERACOES_TIPOSREFERNCIAS SET REFERENCIAVEL = 'T'");
  // These three alarms serve both Eventos and InicioParada. Eventos over day 5 finds the two stops
  // and skips the speed alarm. InicioParada looks back from a moment: at 09:30 it finds the stop
  // of 08:00 at PADARIA, not the later speed alarm, and at 12:00 the garage.
  Alarme(1, 90, 5, 8, 0, -23000000, -46000000);   // a stop at 501
  Alarme(2, 92, 5, 9, 0, -23000000, -46000000);   // not a stop event
  Alarme(3, 90, 5, 10, 0, -23200000, -46200000);  // a stop at the garage, after the moment asked
  // Five stops on itinerary 1, four blue and one orange. The TOTAL expected from
  // ItinerariosOperacao is 2, which matches the number of colours and not the number of stops.
  for (int i = 1; i <= 5; ++i)
    Executar(
        fmt::format("INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, COR) "
                    "VALUES ({}, 1, {}, '{}')",
                    i, i, i == 5 ? "orange" : "blue"));
  auto [c, r] = Entrar();
  // One table opening: its name, its parameters, the expected number of rows and one field of the
  // first row. With linhas at 0 the field and its text are not looked at.
  struct Caso {
    const char* tabela;
    std::vector<std::pair<std::string, tabelas::Valor>> parametros;
    size_t linhas;
    const char* campo;
    const char* primeiro;  // the field's text in the first row
  };
  using tabelas::Valor;
  // First rows depend on the sort order: of the four customers of company 1, MERCADO comes first
  // by name. InicioParada asked at exactly 08:00 finds nothing, so a stop must begin before the
  // moment given. InconformidadesAbertura is asked with 10:00 and still finds executions stored at
  // midnight, so it goes by the day; of the four, statuses 3 and 4 of sector 5 are listed. A table
  // may appear twice, once with a code the user may see and once with one he may not, which must
  // give 0 rows and no error.
  const Caso casos[] = {
      {"VisitasVeiculos.ListarOperacoesControle", {{"CODIGOEMPRESA", Valor(2)}}, 1, "DESCRICAO", "B OPERACAO UM"},
      {"RelatorioChat.ListarOperacoesControle", {}, 1, "CODIGO", "1"},
      {"PedidoSocorro.ListarOperacoesControle", {{"CODIGOUSUARIO", Valor(3)}}, 1, "CODIGO", "1"},
      // Vehicle 10 holds two units in the user's group: one row each.
      {"VisitasVeiculos.Veiculos", {}, 2, "OPERACAO", "B OPERACAO UM"},
      {"RelatorioMacros.Veiculos", {}, 2, "EMPRESA", "EMPRESA1"},
      {"VisitasVeiculos.VeiculosOperacao", {{"CODIGOOPERACOES", Valor(1)}}, 2, "PLACA", "AAA0010"},
      {"Itinerarios.MostrarVeiculosOperacao", {{"CODIGOOPERACOES", Valor(2)}}, 0, "PLACA", ""},
      {"VisitasVeiculos.AreasOperacao", {{"CODIGOEMPRESA", Valor(2)}}, 1, "DESCRICAO", "CENTRO"},
      {"VisitasVeiculos.RotasOperacao", {}, 0, "DESCRICAO", ""},
      {"VisitasVeiculos.ItinerariosOperacao", {{"CODIGOVEICULO", Valor(10)}}, 1, "TOTAL", "2"},
      {"VisitasVeiculos.ItinerariosOperacao", {{"CODIGOVEICULO", Valor(20)}}, 0, "TOTAL", ""},
      {"PeriodosEmpresa", {{"CODIGOEMPRESA", Valor(2)}}, 1, "DESCRICAO", "MANHA"},
      {"VisitasVeiculos.Periodos", {}, 1, "DESCRICAO", "MANHA"},
      // Places of the operation's types, of the caller's company only (601 lies in company 2).
      {"VisitasVeiculos.ClientesRelatorio", {{"CODIGOOPERACOES", Valor(1)}}, 4, "DESCRICAO", "MERCADO"},
      {"VisitasVeiculos.ReferenciasRelatorio", {{"CODIGOOPERACOES", Valor(1)}}, 1, "TIPO", "R"},
      {"VisitasVeiculos.ClientesOperacao", {{"CODIGOOPERACOES", Valor(1)}}, 4, "CODIGOEMPRESA", "1"},
      {"VisitasVeiculos.ClientesOperacao", {{"CODIGOOPERACOES", Valor(2)}}, 0, "CODIGO", ""},
      {"VisitasVeiculos.ReferenciasOperacao", {{"CODIGOOPERACOES", Valor(1)}}, 1, "DESCRICAO", "GARAGEM"},
      {"VisitasVeiculos.Eventos",
       {{"CODIGOVEICULO", Valor(10)}, {"DATAHORA_INI", Valor(Dia(5))}, {"DATAHORA_FIM", Valor(Dia(6))}},
       2,
       "TIPOEVENTO",
       "NPI"},
      {"VisitasVeiculos.Eventos",
       {{"CODIGOVEICULO", Valor(20)}, {"DATAHORA_INI", Valor(Dia(5))}, {"DATAHORA_FIM", Valor(Dia(6))}},
       0,
       "TIPOEVENTO",
       ""},
      {"VisitasVeiculos.InicioParada",
       {{"CODIGOVEICULO", Valor(10)}, {"DATAHORA", Valor(Dia(5, 9, 30))}},
       1,
       "DESCRICAO",
       "PADARIA"},
      {"VisitasVeiculos.InicioParada",
       {{"CODIGOVEICULO", Valor(10)}, {"DATAHORA", Valor(Dia(5, 12))}},
       1,
       "TIPO_REF",
       "2"},
      {"VisitasVeiculos.InicioParada", {{"CODIGOVEICULO", Valor(10)}, {"DATAHORA", Valor(Dia(5, 8))}}, 0, "CODIGO", ""},
      // The client and reference-point visits screen.
      {"VisitasClientesReferencias.Veiculos", {}, 2, "PLACA", "AAA0010"},
      {"VisitasClientesReferencias.ListarAreas", {}, 1, "APELIDO", "AR1"},
      {"VisitasClientesReferencias.ListarRotas", {}, 0, "APELIDO", ""},
      {"VisitasClientesReferencias.TiposClientes", {}, 1, "DESCRICAO", "LOJAS"},
      {"VisitasClientesReferencias.TiposReferencias", {}, 1, "DESCRICAO", "BASES"},
      {"VisitasClientesReferencias.ClientesPorArea", {{"CODIGOOPERACAO", Valor(1)}}, 2, "DESCRICAO", "PADARIA"},
      {"VisitasClientesReferencias.ClientesPorArea", {{"CODIGOOPERACAO", Valor(2)}}, 0, "DESCRICAO", ""},
      {"VisitasClientesReferencias.ClientesPorOperacao", {{"CODIGOOPERACAO", Valor(1)}}, 4, "DESCRICAO", "MERCADO"},
      {"VisitasClientesReferencias.ClientesTotal", {{"CODIGOEMPRESA", Valor(2)}}, 4, "DESCRICAO", "MERCADO"},
      {"VisitasClientesReferencias.ReferenciasPorOperacao", {{"CODIGOOPERACAO", Valor(1)}}, 1, "DESCRICAO", "GARAGEM"},
      {"VisitasClientesReferencias.ReferenciasTotal", {}, 1, "RAIO", "20"},
      // Sector screens: only sectors of the caller's company, operations of his sector groups.
      {"Relatorios.Pacman", {{"CODIGOSETOR", Valor(5)}}, 1, "ROTA", "ROTA"},
      {"Relatorios.Pacman", {{"CODIGOSETOR", Valor(6)}}, 0, "ROTA", ""},
      {"Pacman.Setores.Areas", {{"CODIGOSETOR", Valor(5)}}, 1, "DESCRICAO", "A1"},
      {"Pacman.Setores.Areas", {{"CODIGOSETOR", Valor(6)}}, 0, "DESCRICAO", ""},
      {"Pacman.Setores.Areas.Coordenadas", {{"CODIGOAREA", Valor(1)}}, 2, "LATITUDE", "-23000000"},
      {"Pacman.Setores.Areas.Coordenadas", {{"CODIGOAREA", Valor(2)}}, 0, "LATITUDE", ""},
      {"Pacman.ListarOperacoesSetores", {{"CODIGOUSUARIO", Valor(3)}}, 1, "DESCRICAO", "B OPERACAO UM"},
      {"VerificacaoSetores.ListarOperacoesSetores", {}, 1, "CODIGO", "1"},
      {"Pacman.Periodos", {}, 1, "OPERACAO", "B OPERACAO UM"},
      {"Pacman.Veiculos", {}, 2, "EMPRESA", "EMPRESA1"},
      {"InconformidadesAbertura.Lista", {{"DATA", Valor(Dia(5, 10))}}, 2, "INCONFORMIDADE", "RD digitada errada"},
      {"InconformidadesAbertura.Lista", {{"DATA", Valor(Dia(6))}}, 0, "CONTROLE", ""},
      {"Macros.Clientes", {}, 4, "CHAVEESTRANGEIRA", ""},
      {"Itinerarios.ListarItinerariosPorOperacao", {{"CODIGOOPERACAO", Valor(1)}}, 1, "OPERACAO", "B OPERACAO UM"},
      {"Itinerarios.ListarItinerariosPorOperacao", {{"CODIGOOPERACAO", Valor(2)}}, 0, "OPERACAO", ""},
  };
  for (const auto& k : casos) {
    // The cases share one loop, so the table name is what identifies a failure.
    SCOPED_TRACE(k.tabela);
    tabelas::PedidoAbertura p{.Tabela = k.tabela};
    for (const auto& [nome, valor] : k.parametros) p.Parametros.push_back({nome, valor});
    const tabelas::Pacote t = Abrir(c, p);
    // Fatal for the whole test: the first table with a wrong count ends the loop, and the tables
    // after it are not opened.
    ASSERT_EQ(t.Linhas.size(), k.linhas);
    if (k.linhas) {
      // The column is looked up by name, so the check does not depend on the order of the fields
      // in the packet.
      const auto i = tabelas::IndiceCampo(t.Campos, k.campo);
      // Values are compared as text, so one table of cases covers strings and numbers alike, such
      // as "1" for a code or "-23000000" for a latitude.
      EXPECT_EQ(t.Linhas[0][i].ComoTexto(), k.primeiro);
    }
  }
}

// The client connects but never logs in. The request is the one that works for vehicle 10 in the
// first test, so the missing session is what makes it fail, and the caller sees this as an
// exception from the proxy instead of an empty report.
TEST_F(VeiculosPeriodo, SemSessaoNadaRoda) {
  Cliente& anonimo = NovoCliente();
  sdb::TServidorRelatorio_Proxy rel(anonimo.canal);
  sdb::ListaVeiculosPeriodo vs;
  Item(vs, 10, "A", {1}, Dia(5, 6), Dia(5, 18));
  EXPECT_THROW(rel.MontarRelatorioVeiculosPeriodo(&vs, 1), std::exception);
}

}  // namespace
