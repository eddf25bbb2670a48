// The alarm rule verdicts that need no database: distance, time, schedule, entity kinds and
// states, relation rows, the per-vehicle arrays and the road-distance fall-back.
#include <gtest/gtest.h>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/http/stub_http.h"
#include "servidores/processos/alarmes/uDistanciaRodoviaria.h"
#include "tests/suporte/ambiente.h"
#include "servidores/processos/alarmes/uRegrasAlarme.h"

using namespace processos::regras;

namespace {

// The settings are taken by value, so a test can go on changing its own `d` between expectations.
// Each call builds a new config from the flags as they stand at that moment.
TConfigAlarme Config(TDadosConfigAlarme d) { return TConfigAlarme(std::move(d)); }

TEST(RegrasAlarme, DistanciaFixaIgualNuncaValida) {
  struct Caso {
    bool maior;
    int64_t percorrida;
    bool esperado;
  } casos[] = {{true, 5000, false}, {true, 5001, true}, {false, 4999, true}, {false, 5000, false}};
  for (const auto& c : casos) {
    TDadosConfigAlarme d;
    d.DistanciaFixa = true;
    d.DistanciaMaior = c.maior;
    d.DistanciaValor = 5000;
    EXPECT_EQ(Config(d).ValidarRegrasDistancia(c.percorrida, 5000), c.esperado)
        << "maior=" << c.maior << " percorrida=" << c.percorrida;
  }
}

TEST(RegrasAlarme, TempoComSlaZeradoSoValeMaior) {
  TDadosConfigAlarme d;
  d.TempoSLA = true;
  d.TempoMaior = true;
  // Times are fractions of a day, so 1.0 / 86400 is one second. Against a limit of 0 one second
  // already counts as greater, while no elapsed time can be below zero, which is why the "less"
  // form fails.
  EXPECT_TRUE(Config(d).ValidarRegrasTempo(1.0 / 86400, 0));
  d.TempoMaior = false;
  EXPECT_FALSE(Config(d).ValidarRegrasTempo(1.0 / 86400, 0));
}

TEST(RegrasAlarme, PeriodoQueCruzaMeiaNoiteUsaODiaDaData) {
  std::array<bool, 7> soSegunda{};
  // Weekdays are numbered from 1 but the array is indexed from 0, so Monday, day 2, sits at index
  // 1.
  soSegunda[1] = true;  // Monday (1 = Sunday)
  TConfigHorario h;
  h.AddPeriodo(TPeriodo(plataforma::CodificarHora(22, 0, 0), plataforma::CodificarHora(6, 0, 0), soSegunda));
  // 2026-12-14 is a Monday.
  struct Caso {
    int dia, hora, minuto;
    bool dentro;
  } casos[] = {{14, 23, 0, true}, {14, 5, 0, true}, {15, 5, 0, false}, {14, 12, 0, false}, {14, 22, 0, true}};
  for (const auto& c : casos)
    EXPECT_EQ(h.DentroHorario(plataforma::CodificarDataHora(2026, 12, c.dia, c.hora, c.minuto)), c.dentro)
        << c.dia << " " << c.hora << ":" << c.minuto;
}

TEST(RegrasAlarme, PeriodoDeUmInstante) {
  std::array<bool, 7> todos;
  todos.fill(true);
  // Start and end are the same, which means one single instant and not a whole day: 08:00:00 is
  // inside and 08:00:01 is already out. Every weekday is enabled, so only the hour can decide. The
  // 2 passed below is the weekday of the 14th, a Monday.
  const TPeriodo p(plataforma::CodificarHora(8, 0, 0), plataforma::CodificarHora(8, 0, 0), todos);
  EXPECT_TRUE(p.DentroPeriodo(plataforma::CodificarDataHora(2026, 12, 14, 8, 0, 0), 2));
  EXPECT_FALSE(p.DentroPeriodo(plataforma::CodificarDataHora(2026, 12, 14, 8, 0, 1), 2));
}

TEST(RegrasAlarme, VereditoDeHorario) {
  TDadosConfigAlarme d;
  d.DentroHorario = true;
  EXPECT_TRUE(Config(d).ValidarRegrasHorario(true));
  EXPECT_FALSE(Config(d).ValidarRegrasHorario(false));
  // The first flag is cleared before the second is set, so the verdict for a moment outside the
  // schedule comes from ForaHorario alone.
  d.DentroHorario = false;
  d.ForaHorario = true;
  EXPECT_TRUE(Config(d).ValidarRegrasHorario(false));
}

TEST(RegrasAlarme, EspeciesDeEntidade) {
  // The columns are read from left to right, and some rows fill columns that must not matter. The
  // 5, 5 in the first row and the 4, 4, 4 in the SetorAtivo row change nothing, nor does subtype 9
  // when the type is 0. The value separates "any" from "one": 0 gives QualquerCerca and 12 gives
  // CercaEspecifica. Combinations outside the table's known codes, including -1, end as Nenhuma
  // instead of failing.
  struct Caso {
    int cat, sub, tipo, subtipo, valor;
    TTipoEntidade esperado;
  } casos[] = {
      {0, 0, 5, 5, 0, TTipoEntidade::QualquerReferencia},
      {0, 0, 0, 0, 7, TTipoEntidade::ReferenciaTipo},
      {0, 1, 0, 9, 3, TTipoEntidade::ReferenciaFixa},
      {0, 1, 1, 0, 0, TTipoEntidade::ReferenciaColaborador},
      {0, 1, 1, 1, 0, TTipoEntidade::ReferenciaEncontro},
      {0, 1, 1, 2, 0, TTipoEntidade::ReferenciaItinerario},
      {0, 1, 1, 3, 0, TTipoEntidade::Nenhuma},
      {1, 0, 4, 4, 4, TTipoEntidade::SetorAtivo},
      {1, 1, 0, 0, 0, TTipoEntidade::QualquerCerca},
      {1, 1, 0, 0, 12, TTipoEntidade::CercaEspecifica},
      {2, 0, 0, 0, 0, TTipoEntidade::Nenhuma},
      {-1, -1, -1, -1, 0, TTipoEntidade::Nenhuma},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ClassificarEntidade(c.cat, c.sub, c.tipo, c.subtipo, c.valor), c.esperado)
        << c.cat << c.sub << c.tipo << c.subtipo << " " << c.valor;
}

TEST(RegrasAlarme, VereditoDeEntidade) {
  TDadosConfigAlarme d;
  d.EntidadeEntrando = true;
  const auto c = Config(d);
  EXPECT_TRUE(c.PossuiRegrasEntidade());
  // The rule for entering needs the transition, not the state. Being inside with the second flag
  // set passes; the same position without it fails, so a vehicle that stays inside does not repeat
  // the verdict.
  EXPECT_TRUE(c.ValidarRegrasEntidade(true, true, false));
  EXPECT_FALSE(c.ValidarRegrasEntidade(true, false, false));  // inside and staying inside
  EXPECT_FALSE(c.ValidarRegrasEntidade(false, false, true));
}

TEST(RegrasAlarme, PresencaDeRegras) {
  TDadosConfigAlarme d;
  EXPECT_TRUE(Config(d).NaoPossuiRegras());
  // One field other than its default is enough to count as a rule.
  d.Cumprimento = 2;
  EXPECT_FALSE(Config(d).NaoPossuiRegras());
  // Starting again from default values keeps Cumprimento from satisfying the checks that follow.
  d = {};
  d.ItinerarioTipo = 1;
  EXPECT_TRUE(Config(d).NaoPossuiRegras());  // an itinerary rule needs type and value
  d.ItinerarioValor = 1;
  EXPECT_TRUE(Config(d).PossuiRegrasItinerario());
  d = {};
  d.InstanciaExecucao = "S";
  d.OrigemEvento = "PER";
  // The execution and origin codes alone make a periodic rule. Adding any Cumprimento, as done
  // next, takes the config out of that group, so the two states exclude each other here.
  EXPECT_TRUE(Config(d).RegraPeriodico());
  d.Cumprimento = 1;
  EXPECT_FALSE(Config(d).RegraPeriodico());
}

TEST(RegrasAlarme, EventoRelacao) {
  TDadosConfigAlarme d;
  d.OrigemEvento = "MAC";
  TConfigAlarme c(d);
  // Rows are added through the returned reference, so they change `c` itself and later calls see
  // them.
  c.EventosRelacao().push_back({0, 10, 0, 30, 0, "D"});
  c.EventosRelacao().push_back({0, 11, 21, 31, 0, "TT"});
  EXPECT_EQ(c.VerificarEventoRelacao(99, 0, 99, 0).value_or("-"), "D");  // a zero field matches a zero field
  EXPECT_EQ(c.VerificarEventoRelacao(31, 5, 5, 0).value_or("-"), "TT");
  // The last argument is 0 and so is the fifth field of both rows, yet nothing matches: with
  // origin "MAC" that pair is not compared. It was the 0 in the second argument that found "D"
  // above.
  EXPECT_FALSE(c.VerificarEventoRelacao(99, 5, 99, 0).has_value());
  // 31 appears in the second row and 32 in neither, so the limit rule accepts only codes listed in
  // the relation rows.
  EXPECT_TRUE(c.ValidarRegrasLimite(31));
  EXPECT_FALSE(c.ValidarRegrasLimite(32));
  TDadosConfigAlarme t;
  t.OrigemEvento = "TER";
  TConfigAlarme ct(t);
  ct.EventosRelacao().push_back({0, 0, 0, 0, 7, "TL"});
  EXPECT_EQ(ct.VerificarEventoRelacao(0, 0, 0, 7).value_or("-"), "TL");
  // With origin "TER" the fourth argument decides against the row's fifth field. The three zeros
  // equal the row's other zero fields but do not make a match, so 8 against 7 finds nothing.
  EXPECT_FALSE(ct.VerificarEventoRelacao(0, 0, 0, 8).has_value());
}

TEST(RegrasAlarme, VetoresDoVeiculoPorCodigo) {
  TVeiculoRegra v({}, -23.5, -46.6, 100);
  // A code that was never stored reads as zero or false, so callers need not register a code
  // before asking for it.
  EXPECT_EQ(v.GetOcorrenciaEvento(5000), 0);
  EXPECT_EQ(v.GetEventoDistancia(5000).DataHora, 0);
  EXPECT_FALSE(v.GetStatus(5000));
  v.IniciarStatus(5000, false);
  // Asking also stores the new state. The first true differs from the initial false, the second
  // true equals what was just stored, and false then differs again; calling it twice for one event
  // would lose the change.
  EXPECT_TRUE(v.AlterouStatus(5000, true));
  EXPECT_FALSE(v.AlterouStatus(5000, true));
  EXPECT_TRUE(v.AlterouStatus(5000, false));
  v.SetOcorrenciaEvento(3, 200);
  v.SetOcorrenciaEvento(4, 50);
  // The given date is a ceiling: 200 is later than 120 and is brought down to it, while 50 is
  // earlier and stays.
  v.AtualizarDataHoraOcorrencias(120);
  EXPECT_EQ(v.GetOcorrenciaEvento(3), 120);
  EXPECT_EQ(v.GetOcorrenciaEvento(4), 50);
  EXPECT_EQ(v.PosicaoPeriodico().DataHora, 100);
}

TEST(RegrasAlarme, DistanciaDaRespostaEFallback) {
  // The comma is the decimal separator and kilometres become metres: 1,2 km gives 1200. A value in
  // "m" is taken as it is, and a unit without a number gives no distance at all.
  EXPECT_DOUBLE_EQ(DistanciaDaResposta("x distance:\"1,2 km\" y").value_or(-1), 1200);
  EXPECT_DOUBLE_EQ(DistanciaDaResposta("distance:\"850 m\"").value_or(-1), 850);
  EXPECT_FALSE(DistanciaDaResposta("sem marcador").has_value());
  EXPECT_FALSE(DistanciaDaResposta("distance:\"km\"").has_value());
  // A straight 1500 m becomes 2700 m.
  GLatLng a;
  a.Lat = -23.5;
  a.Lng = -46.6;
  GLatLng b = a;
  // One degree of latitude is about 110574 m, so this adds some 0.01357 degrees.
  b.Lat += 1500.0 / 110574.0;  // about 1500 m north
  const double reta = static_cast<double>(DistanciaLatLng(a, b));
  ASSERT_NEAR(reta, 1500, 15);
  // The estimate is compared with the measured straight line, not with 1500, so the small error of
  // the degree conversion does not enter the check of the 1.8 factor.
  EXPECT_NEAR(CalcularDistanciaEspacial(a, b), reta * 1.8, 1e-6);
}

TEST(RegrasAlarme, EventoFinalDentroDoLimite) {
  const TDateTime inicio = plataforma::CodificarDataHora(2026, 12, 14, 10, 0, 0);
  const TDateTime meiaHora = 30.0 / 1440;
  struct Caso {
    int segundos;
    bool encerra;
  } casos[] = {{0, true}, {1800, true}, {1801, false}, {-1800, true}, {-1801, false}};
  for (const auto& c : casos)
    EXPECT_EQ(DentroDoLimite(inicio, inicio + c.segundos / 86400.0, meiaHora), c.encerra) << c.segundos;
}

TEST(RegrasAlarme, TempoSegundosEDelta) {
  EXPECT_EQ(TempoSegundos(30.0 / 1440), 1800u);
  // 0.0208333 of a day is 1799.997 s. The result must be rounded, since cutting the fraction off
  // would give 1799.
  EXPECT_EQ(TempoSegundos(0.0208333), 1800u);
  // The delta is given in hours: 24 × 3600 × 1000 is 86400000 ms. The result is unsigned, so a
  // negative input has to become 0 and not wrap to a huge wait.
  EXPECT_EQ(DeltaReinicializacaoMs(-5), 0u);
  EXPECT_EQ(DeltaReinicializacaoMs(24), 86400000u);
}

TEST(RegrasAlarme, MenorDataDeReprocessamento) {
  TListaMenorData l;
  const TDateTime dez = plataforma::CodificarDataHora(2026, 12, 14, 10, 0, 0);
  const TDateTime nove30 = plataforma::CodificarDataHora(2026, 12, 14, 9, 30, 0);
  l.AdicionarValor(7, dez);
  l.AdicionarValor(7, nove30);
  l.AdicionarValor(7, dez);                   // a later date does not move it
  l.AdicionarValor(7, nove30 - 0.5 / 86400);  // between MenorData and one second after it: no move
  ASSERT_EQ(l.Count(), 1u);
  // The stored date is one second before the earliest one added, 09:29:59 for 09:30:00. Four
  // additions under the same key still leave one entry.
  EXPECT_NEAR(l.Itens()[0].second, plataforma::CodificarDataHora(2026, 12, 14, 9, 29, 59), 1e-9);
  // Keys are padded with zeros to five digits; longer codes are kept whole and not cut.
  EXPECT_EQ(TListaMenorData::GetChave(42), "00042");
  EXPECT_EQ(TListaMenorData::GetChave(123456), "123456");
}

// The road-directions service on a loopback stub: the query as the service expects it, the
// distance of its answer, and no distance (the spatial estimate then) when it fails, says nothing
// usable or stays silent past the time-out.
TEST(RegrasAlarme, DistanciaRodoviariaDoServicoDeRotas) {
  const auto pasta = teste::PastaTemporaria("distancia_rodoviaria");
  plataforma::config::DefinirPastaPrograma(pasta);
  std::string passo;
  auto log = CriarLogger("Logs/Teste/", "LogAlarmes_", passo);
  plataforma::http::StubHttp stub;
  TOpcoesDistanciaRodoviaria o;
  o.Url = stub.Url("/rotas");
  // A short limit keeps the silent-server step below from holding up the test.
  o.TempoLimite = std::chrono::milliseconds(300);
  TDistanciaRodoviaria servico(*log, o);
  GLatLng a, b;
  a.Lat = -23.55;
  a.Lng = -46.63;
  b.Lat = -23.5;
  b.Lng = -46.6;
  stub.Responder(200, "{routes:[{distance:\"12,3 km\",time:\"20 min\"}]}", "text/javascript");
  EXPECT_DOUBLE_EQ(servico.Calcular(a, b).value_or(-1), 12300);
  ASSERT_EQ(stub.Contagem(), 1u);
  const auto r = stub.Requisicoes().front();
  EXPECT_EQ(r.Metodo, "GET");
  // Coordinates go out with a point and six decimals whatever their own length, and the comma
  // between them is encoded as %2C.
  EXPECT_EQ(r.Caminho, "/rotas?f=d&hl=pt-BR&saddr=-23.550000%2C-46.630000&daddr=-23.500000%2C-46.600000&output=js");
  struct Caso {
    int status;
    const char* corpo;
  } falhas[] = {{500, "distance:\"1 km\""}, {200, "no route"}, {200, "distance:\"--\""}};
  for (const auto& c : falhas) {
    stub.Responder(c.status, c.corpo, "text/javascript");
    EXPECT_FALSE(servico.Calcular(a, b).has_value()) << c.status << " " << c.corpo;
  }
  stub.Silenciar();
  EXPECT_FALSE(servico.Calcular(a, b).has_value());
  // Without an address nothing is asked.
  const size_t antes = stub.Contagem();
  TDistanciaRodoviaria desligado(*log, TOpcoesDistanciaRodoviaria{});
  EXPECT_FALSE(desligado.Calcular(a, b).has_value());
  EXPECT_EQ(stub.Contagem(), antes);
  // The program folder is shared by the whole process, so it is cleared for the tests that run
  // after this one.
  plataforma::config::DefinirPastaPrograma({});
}

}  // namespace
