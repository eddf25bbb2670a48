// The vehicle visits' stops and rows: repeated stop kinds, matching a stop to a place, the history
// searches, the synthetic rows (with a history that was never downloaded), refinement, merge,
// analytic rows, alarm pairs, and intervals with the distance driven.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cliente/relatorios/operacionais/uVisitasVeiculos.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "plataforma/base/datahora.h"

namespace {

namespace vv = cliente::visitas;
using plataforma::CodificarDataHora;

// The common centre of the places and events below. Test positions move only in latitude, so an
// offset in metres is also the distance from the place.
constexpr double kLat = -23.5, kLon = -46.6;
// Metres north of the place as degrees (near enough for margins of tens of metres).
double Norte(double metros) { return kLat + metros / 110770.0; }
TDateTime H(int h, int m, int s = 0) { return CodificarDataHora(2009, 5, 10, h, m, s); }

// Every place sits at the same centre unless the caller moves its Latitude afterwards, so two
// codes do not mean two positions.
vv::TLugarVisita Lugar(int32_t codigo = 1, char tipo = 'C', int32_t raio = 100) {
  vv::TLugarVisita l;
  l.Codigo = codigo;
  l.Tipo = tipo;
  l.Latitude = kLat;
  l.Longitude = kLon;
  l.Raio = raio;
  return l;
}

vv::TPontoHistorico Ponto(TDateTime t, double metrosNorte) { return {t, Norte(metrosNorte), kLon}; }

// The event lies at the centre and names no place yet; CasarParadas or NoLugar fills that in.
// "NPI" starts a stop and "NPF" ends it.
vv::TEventoParada Evento(int32_t codigo, TDateTime t, const char* tipo) {
  vv::TEventoParada e;
  e.Codigo = codigo;
  e.DataHora = t;
  e.TipoEvento = tipo;
  e.Latitude = kLat;
  e.Longitude = kLon;
  return e;
}

// Gives an event the state of a matched stop, so the row tests need no candidates. The event is
// taken by value, and the caller's own stays as it was.
vv::TEventoParada NoLugar(vv::TEventoParada e, const std::string& nome, int32_t codigoLugar = 1) {
  e.TipoRef = vv::TTipoParada::Cliente;
  e.Descricao = nome;
  e.Lugar = Lugar(codigoLugar);
  return e;
}

std::vector<int32_t> Codigos(const std::vector<vv::TEventoParada>& ev) {
  std::vector<int32_t> r;
  for (const auto& e : ev) r.push_back(e.Codigo);
  return r;
}

// Within a run of equal kinds the last start and the first end survive, the pair closest to each
// other. In the third case the starts 3 and 4 follow one another, so 3 goes and 1, 2, 4, 5 remain.
TEST(VisitasVeiculos, TiposRepetidos) {
  struct Caso {
    std::vector<const char*> tipos;
    std::vector<bool> sincronizados;
    std::vector<int32_t> ficam;
    const char* porque;
  };
  const std::vector<Caso> casos = {
      {{"NPI", "NPI", "NPI"}, {}, {3}, "of three starts the last stays"},
      {{"NPF", "NPF", "NPF"}, {}, {1}, "of three ends the first stays"},
      {{"NPI", "NPF", "NPI", "NPI", "NPF"}, {}, {1, 2, 4, 5}, "one repeated start inside alternation"},
      {{"NPI", "NPI"}, {true, false}, {1, 2}, "a synchronized event stays"},
  };
  for (const auto& c : casos) {
    std::vector<vv::TEventoParada> ev;
    for (size_t i = 0; i < c.tipos.size(); ++i) {
      ev.push_back(Evento(static_cast<int32_t>(i + 1), H(8, static_cast<int>(i)), c.tipos[i]));
      // The size check must come first: most cases leave the list empty, and a missing entry means
      // not synchronized.
      ev.back().Sincronizado = i < c.sincronizados.size() && c.sincronizados[i];
    }
    // The list is cut in place; comparing the codes left checks both what was removed and the
    // order of the rest.
    vv::LimparTiposRepetidos(ev);
    EXPECT_EQ(Codigos(ev), c.ficam) << c.porque;
  }
}

// Candidates are tried in list order and the first that holds the stop wins. A place with an area
// is judged by that area alone, otherwise by its radius.
TEST(VisitasVeiculos, CasarParadas) {
  auto candidato = [](int32_t codigo, const char* nome, double lat, int32_t raio) {
    vv::TCandidatoVisita c;
    c.Lugar = Lugar(codigo, 'R', raio);
    c.Lugar.Latitude = lat;
    c.Descricao = nome;
    return c;
  };
  // Candidate 1 has an area far from the stop; 2 holds it by its radius; 3 would too, but comes later.
  std::vector<vv::TCandidatoVisita> cs = {candidato(1, "Com area", kLat, 500), candidato(2, "Raio", Norte(50), 100),
                                          candidato(3, "Depois", kLat, 100), candidato(4, "Exato", Norte(3000), 0)};
  // A triangle some 11 km north and 10 km east of the stop. Candidate 1 itself lies on the stop
  // with a 500 m radius, so it would match if the radius were used despite the area.
  const auto areaLonge =
      std::make_shared<vv::GPolygon>(vv::GArrayLatLng("-23.40,-46.50;-23.40,-46.49;-23.39,-46.49"), "{}");
  // A null answer means that the place has no area, which sends the match to the radius.
  const vv::TBuscaArea area = [&](int32_t codigo, char) -> std::shared_ptr<const vv::GPolygon> {
    return codigo == 1 ? areaLonge : nullptr;
  };
  std::vector<vv::TEventoParada> ev = {Evento(1, H(8, 0), "NPI"), Evento(2, H(9, 0), "NPI"),
                                       Evento(3, H(10, 0), "NPI")};
  // The distance is 0 and so is the radius; the comparison is strict, and 0 < 0 fails.
  ev[1].Latitude = Norte(3000);  // exactly at candidate 4's position, radius 0
  ev[2].Latitude = Norte(5000);  // no candidate in its square
  // Writes to both lists: the stop receives the place's name, kind and code, and the candidate
  // that matched is marked as visited, which LugaresNaoVisitados reads later.
  vv::CasarParadas(ev, cs, area);
  EXPECT_EQ(ev[0].Descricao, "Raio") << "an area that does not hold the stop passes to the next candidate";
  EXPECT_EQ(ev[0].TipoRef, vv::TTipoParada::Referencia);
  EXPECT_EQ(ev[0].Lugar.Codigo, 2) << "the row keeps the place's code for the history searches";
  EXPECT_EQ(ev[1].Descricao, "Parada Desconhecida") << "a candidate exactly at its radius does not match";
  EXPECT_EQ(ev[2].Descricao, "Parada Desconhecida");
  EXPECT_EQ(ev[2].TipoRef, vv::TTipoParada::Desconhecida);
  EXPECT_FALSE(cs[0].Visitado);
  EXPECT_TRUE(cs[1].Visitado);
  EXPECT_FALSE(cs[2].Visitado) << "the first match wins";
}

// Three searches over one history: when the vehicle really left, when it really arrived, and the
// first point outside the place after a given moment.
TEST(VisitasVeiculos, BuscasNoHistorico) {
  const auto lugar = Lugar();  // 100 m radius
  struct Caso {
    std::vector<double> metros;  // points after the departure (08:00), one a minute from 08:01
    vv::TFimHistorico::Tipo resultado;
    int minuto;  // expected time's minute for Hora
    const char* porque;
  };
  // What counts is the distance beyond the 100 m radius. When the first point is already outside,
  // a near one (250 - 100 = 150 m) gives its own time and a far one (400 m) means it left at once.
  // After any point at the place, the last such point gives the time.
  const std::vector<Caso> fim = {
      {{250}, vv::TFimHistorico::Hora, 1, "150 m beyond the radius: that point's time"},
      {{500}, vv::TFimHistorico::SaiuLogo, 0, "400 m beyond it: left at once"},
      {{0, 10, 250}, vv::TFimHistorico::Hora, 2, "the last point at the place"},
      {{0, 10, 500}, vv::TFimHistorico::Hora, 2, "far: still the last point at the place"},
      {{0, 10}, vv::TFimHistorico::NuncaSaiu, 0, "at the place to the end"},
      {{}, vv::TFimHistorico::SemHistorico, 0, "no point after the departure tells nothing"},
  };
  for (const auto& c : fim) {
    // The point at 08:00 lies 900 m away, so if the walk included the departure's own moment,
    // every case would look like leaving at once.
    std::vector<vv::TPontoHistorico> h = {Ponto(H(7, 50), 0), Ponto(H(8, 0), 900)};  // before and at: not walked
    // Point i falls at minute i + 1: {0, 10, 250} becomes 08:01, 08:02 and 08:03, and the answer
    // is 08:02.
    for (size_t i = 0; i < c.metros.size(); ++i) h.push_back(Ponto(H(8, static_cast<int>(i) + 1), c.metros[i]));
    const auto f = vv::BuscarHistoricoFim(h, H(8, 0), lugar);
    EXPECT_EQ(f.Resultado, c.resultado) << c.porque;
    // The time has a meaning only with the result Hora; the zeros in the other cases are fillers.
    if (c.resultado == vv::TFimHistorico::Hora) {
      EXPECT_DOUBLE_EQ(f.DataHora, H(8, c.minuto)) << c.porque;
    }
  }

  // Arrival at 09:00, walking back: 08:58 and 08:57 at the place, 08:56 far.
  const std::vector<vv::TPontoHistorico> h = {Ponto(H(8, 50), 0),  Ponto(H(8, 56), 900), Ponto(H(8, 57), 0),
                                              Ponto(H(8, 58), 20), Ponto(H(9, 0), 0),    Ponto(H(9, 5), 800)};
  // The walk goes back through 08:58 and 08:57 and stops at 08:56, 900 m away. The point at 08:50
  // is at the place again but belongs to an earlier passage and is not reached.
  EXPECT_EQ(vv::BuscarHistoricoInicio(h, H(9, 0), H(8, 0), lugar), H(8, 57));
  EXPECT_EQ(vv::BuscarHistoricoInicio(h, H(8, 57), H(8, 0), lugar), std::nullopt) << "the first point walked is far";
  // With the lower limit at 08:57 no point outside is met, so the history cannot tell when the
  // vehicle came in, and no new arrival is given.
  EXPECT_EQ(vv::BuscarHistoricoInicio(h, H(9, 0), H(8, 57), lugar), std::nullopt) << "every point at the place";
  EXPECT_DOUBLE_EQ(vv::BuscarSaidaParada(h, H(9, 0), lugar), H(9, 5));
  // Zero says that no later point lies outside, here because the history ends at 09:05.
  EXPECT_DOUBLE_EQ(vv::BuscarSaidaParada(h, H(9, 5), lugar), 0);
}

// Without history the end events alone give the departures; with it, the walk can end early at a
// place the vehicle never left.
TEST(VisitasVeiculos, SinteticoSemHistoricoEAteOFim) {
  // Two known stops, each start followed by its end.
  const std::vector<vv::TEventoParada> ev = {NoLugar(Evento(1, H(8, 0), "NPI"), "C1"), Evento(2, H(8, 30), "NPF"),
                                             NoLugar(Evento(3, H(9, 0), "NPI"), "C2", 2), Evento(4, H(9, 40), "NPF")};
  {
    const auto linhas = vv::MontarSintetico(ev, {});
    ASSERT_EQ(linhas.size(), 2u) << "with no history downloaded every stop still gives a row";
    EXPECT_DOUBLE_EQ(linhas[0].Saida, H(8, 30));
    EXPECT_EQ(linhas[1].Referencia, "C2");
    EXPECT_DOUBLE_EQ(linhas[1].Saida, H(9, 40));
    // Refining changes the rows in place, so it works on a copy.
    auto refinadas = linhas;
    vv::RefinarSintetico(refinadas, {});
    ASSERT_EQ(refinadas.size(), 2u) << "refining without history keeps the rows";
    EXPECT_DOUBLE_EQ(refinadas[1].Saida, H(9, 40));
  }
  {
    // The history keeps the vehicle at C1 to its end: the walk ends there.
    const auto linhas = vv::MontarSintetico(ev, {Ponto(H(8, 10), 0), Ponto(H(9, 50), 5)});
    // At 09:50 the vehicle is still 5 m from C1, so the stay is open (departure 0) and the later
    // stop gives no row.
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_DOUBLE_EQ(linhas[0].Saida, 0);
  }
  {
    // History leaves C1 at 08:35 (after its end event at 08:30): the end event is the departure.
    const auto linhas = vv::MontarSintetico(ev, {Ponto(H(8, 10), 0), Ponto(H(8, 35), 2000), Ponto(H(9, 45), 2000)});
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_DOUBLE_EQ(linhas[0].Saida, H(8, 30));
  }
}

TEST(VisitasVeiculos, RefinamentoEFusao) {
  // All rows share one place and one type; only the reference tells C1 from C2, so the merge below
  // has nothing else to separate them by.
  auto linha = [](const char* ref, TDateTime chegada, TDateTime saida) {
    vv::TLinhaVisitaVeiculo r;
    r.Referencia = ref;
    r.Tipo = 'C';
    r.Lugar = Lugar();
    r.Chegada = chegada;
    r.Saida = saida;
    return r;
  };
  {
    // Still at the place at the end of the history: departure cleared, later rows removed.
    std::vector<vv::TLinhaVisitaVeiculo> l = {linha("C1", H(8, 0), H(8, 30)), linha("C2", H(9, 0), H(9, 30))};
    vv::RefinarSintetico(l, {Ponto(H(8, 40), 0), Ponto(H(9, 50), 0)});
    ASSERT_EQ(l.size(), 1u);
    EXPECT_DOUBLE_EQ(l[0].Saida, 0);
  }
  {
    // Arrival walked back to 07:55; departure on to 08:40.
    std::vector<vv::TLinhaVisitaVeiculo> l = {linha("C1", H(8, 0), H(8, 30))};
    // The times are those of the outermost points at the place: 07:55, not 07:50, and 08:40, not
    // 08:45, when it was already 2000 m away.
    vv::RefinarSintetico(l, {Ponto(H(7, 50), 900), Ponto(H(7, 55), 0), Ponto(H(8, 40), 0), Ponto(H(8, 45), 2000)});
    EXPECT_DOUBLE_EQ(l[0].Chegada, H(7, 55));
    EXPECT_DOUBLE_EQ(l[0].Saida, H(8, 40));
  }
  {
    // 08:00-08:30 and 08:20-08:50 become 08:00-08:50. The third row overlaps only this extended
    // stay, not the first row as it was, and its earlier end at 08:47 must not shorten it. C2
    // overlaps C1 in time but is another place, and its own two stays are ten minutes apart.
    std::vector<vv::TLinhaVisitaVeiculo> l = {linha("C1", H(8, 0), H(8, 30)), linha("C1", H(8, 20), H(8, 50)),
                                              linha("C1", H(8, 45), H(8, 47)), linha("C2", H(8, 48), H(9, 0)),
                                              linha("C2", H(9, 10), H(9, 20))};
    vv::FundirSintetico(l);
    ASSERT_EQ(l.size(), 3u) << "overlapping stays at one place become one; apart ones stay";
    EXPECT_DOUBLE_EQ(l[0].Chegada, H(8, 0));
    EXPECT_DOUBLE_EQ(l[0].Saida, H(8, 50)) << "the later departure, the third row merged too";
  }
}

// Covers the rows made straight from the events, the pairing of alarms, and the figures computed
// between consecutive rows.
TEST(VisitasVeiculos, AnaliticoAlarmesEIntervalos) {
  const std::vector<vv::TEventoParada> ev = {NoLugar(Evento(1, H(8, 0), "NPI"), "C1"), Evento(2, H(8, 30), "NPF"),
                                             Evento(3, H(9, 0), "NPI")};
  // Each start gives a row that ends at the following end event. The third event was never matched
  // to a place, hence the type 'E'.
  const auto a = vv::MontarAnalitico(ev);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].Tipo, 'C');
  EXPECT_DOUBLE_EQ(a[0].Saida, H(8, 30));
  EXPECT_EQ(a[1].Tipo, 'E');
  EXPECT_DOUBLE_EQ(a[1].Saida, 0) << "the last event has no departure";

  auto alarme = [](int32_t codigo, TDateTime t, const char* ident, const char* concat) {
    vv::TAlarmeVisita g;
    g.Codigo = codigo;
    g.DataHora = t;
    g.Alarme = "Porta";
    g.TipoDispositivo = "7";
    g.Identificador = ident;
    g.EventoConcatenado = concat;
    g.TipoEvento = "ALM";
    return g;
  };
  // An opening alarm carries in EventoConcatenado the Identificador of the one that closes it: 10
  // waits for "B", which 11 brings. Alarm 12 waits for an "X" that never comes, so its row stays
  // open.
  std::vector<vv::TAlarmeVisita> gs = {alarme(10, H(8, 0), "A", "B"), alarme(11, H(8, 5), "B", ""),
                                       alarme(12, H(8, 6), "C", "X"), alarme(13, H(8, 7), "Z", "")};
  gs[2].Velocidade = 45;
  gs[2].DescricaoUsuario = "excesso";
  gs[3].TipoEvento = "NPI";
  // The lookup answers in lower case and only for "B"; the row prints the name in capitals.
  const auto rs = vv::MontarAlarmes(gs, [](const std::string& id) { return id == "B" ? "abertura de porta" : ""; });
  ASSERT_EQ(rs.size(), 3u) << "stop kinds are not alarm rows";
  EXPECT_DOUBLE_EQ(rs[0].Saida, H(8, 5)) << "the opening row ends at the closing time";
  EXPECT_EQ(rs[1].Referencia, "* * ABERTURA DE PORTA") << "named after the alarm it closes";
  // The user's description replaces the alarm's own name, "Porta". The speed is added after the
  // capitals are made, so "km/h" keeps its case.
  EXPECT_EQ(rs[2].Referencia, "* * EXCESSO (Vel=45 km/h)");
  EXPECT_DOUBLE_EQ(rs[2].Saida, 0) << "a pair left open";

  // Intervals and the distance driven along the history between a row's departure and the next arrival.
  std::vector<vv::TLinhaVisitaVeiculo> l(2);
  l[0].Latitude = kLat, l[0].Longitude = kLon, l[0].Chegada = H(8, 0), l[0].Saida = H(8, 10);
  l[1].Chegada = H(9, 0), l[1].Saida = H(9, 5);
  const std::vector<vv::TPontoHistorico> h = {Ponto(H(8, 5), 500), Ponto(H(8, 20), 1000), Ponto(H(8, 30), 2000),
                                              Ponto(H(9, 2), 9000)};
  // The distance starts at the first row's own position and runs through 08:20 and 08:30, giving
  // 2000 m. The point at 09:02 comes after the arrival; counting it would make 9 km.
  vv::CalcularIntervalos(l, h);
  // The interval belongs to the later row: 08:10 to 09:00, 50 minutes. The first row has no
  // predecessor and so no distance.
  EXPECT_NEAR(l[1].Intervalo, H(9, 0) - H(8, 10), 1e-9);
  ASSERT_TRUE(l[1].Distancia.has_value());
  EXPECT_NEAR(*l[1].Distancia, DistanciaPontosGPS(kLon, kLat, kLon, Norte(2000)), 1.0);
  EXPECT_NEAR(l[0].PermanenciaFiltro, H(8, 10) - H(8, 0), 1e-9);
  EXPECT_FALSE(l[0].Distancia.has_value());
  std::vector<vv::TLinhaVisitaVeiculo> semHistorico(2);
  vv::CalcularIntervalos(semHistorico, {});
  EXPECT_FALSE(semHistorico[1].Distancia.has_value()) << "without history the distance stays empty";
}

// The distance shown runs from the edge of the reference's radius, not from its centre.
TEST(VisitasVeiculos, ReferenciaProximaEPermanencia) {
  const std::vector<vv::TPontoPosicionamento> pontos = {{"Garagem", 100, kLat, kLon},
                                                        {"Longe", 10, Norte(20000), kLon}};
  struct Caso {
    double metros;  // north of Garagem's centre
    const char* texto;
  };
  // Inside the radius the name stands alone. Beyond it the 100 m are taken off: 1350 becomes 1,25
  // km, and 950 becomes 850,00 m because it is below a kilometre.
  for (const Caso& c :
       std::vector<Caso>{{50, "Garagem"}, {1350, "A 1,25 km de Garagem"}, {950, "A 850,00 m de Garagem"}}) {
    // Norte is only approximate, while the texts show two decimals. The offset is therefore scaled
    // by what DistanciaPontosGPS really measures for a nominal 1000 m.
    const double lat = kLat + (c.metros / DistanciaPontosGPS(kLon, kLat, kLon, Norte(1000))) * (Norte(1000) - kLat);
    EXPECT_EQ(vv::BuscarReferenciaProxima(pontos, lat, kLon), c.texto) << c.metros;
  }
  EXPECT_EQ(vv::BuscarReferenciaProxima({}, kLat, kLon), "");

  std::vector<vv::TLinhaVisitaVeiculo> l(2);
  l[0].Endereco = "Rua A";
  l[0].Latitude = kLat, l[0].Longitude = kLon;
  l[1] = l[0];
  l[1].NaListaPosicoes = true;
  vv::AnotarReferenciasProximas(l, pontos);
  // The second call is deliberate: a repeated pass must not append the reference again.
  vv::AnotarReferenciasProximas(l, pontos);
  EXPECT_EQ(l[0].Endereco, "Rua A") << "a row not in the position list keeps its address";
  EXPECT_EQ(l[1].Endereco, "Rua A [Garagem]") << "appended once, after both passes";

  // A day fraction like the stays it is compared with. longa receives this very value, so the test
  // of "at least" does not depend on rounding.
  const TDateTime dez = H(0, 10) - H(0, 0);
  vv::TLinhaVisitaVeiculo oito;
  oito.Tipo = 'C', oito.Chegada = H(8, 0), oito.Saida = H(8, 8), oito.PermanenciaFiltro = oito.Saida - oito.Chegada;
  // The copies keep the 8-minute stay, so alarme passes because of its type and semSaida because
  // it has no departure, not because of their length.
  vv::TLinhaVisitaVeiculo alarme = oito, semSaida = oito, longa = oito;
  alarme.Tipo = 'A';
  semSaida.Saida = 0;
  longa.PermanenciaFiltro = dez;
  EXPECT_FALSE(vv::PassaPermanencia(oito, dez)) << "an 8-minute stay is hidden by 00:10:00";
  EXPECT_TRUE(vv::PassaPermanencia(alarme, dez));
  EXPECT_TRUE(vv::PassaPermanencia(semSaida, dez));
  EXPECT_TRUE(vv::PassaPermanencia(longa, dez)) << "at least the minimum";
}

// Runs the whole chain on raw events: matching, rows, alarms, nearest references and the final
// order.
TEST(VisitasVeiculos, MontagemCompleta) {
  // Two clients 5 km apart, a stop at each and one far from both; no history downloaded.
  vv::TEntradaVisitas e;
  for (int i = 0; i < 2; ++i) {
    vv::TCandidatoVisita c;
    c.Lugar = Lugar(i + 1, 'C', 100);
    c.Lugar.Latitude = Norte(5000.0 * i);
    c.Descricao = "C" + std::to_string(i + 1);
    e.Candidatos.push_back(c);
  }
  auto parada = [](int32_t codigo, TDateTime t, const char* tipo, double metros) {
    auto ev = Evento(codigo, t, tipo);
    ev.Latitude = Norte(metros);
    return ev;
  };
  e.Eventos = {parada(1, H(8, 0), "NPI", 0),     parada(2, H(8, 30), "NPF", 0),    parada(3, H(9, 0), "NPI", 5000),
               parada(4, H(9, 40), "NPF", 5000), parada(5, H(10, 0), "NPI", 9000), parada(6, H(10, 5), "NPF", 9000)};
  // Lies exactly where the unknown stop and the alarm are, so their addresses show the bare name
  // without a distance.
  e.Posicionamento = {{"Garagem", 10, Norte(9000), kLon}};
  vv::TAlarmeVisita g;
  g.Codigo = 50, g.DataHora = H(9, 50), g.Alarme = "Porta", g.TipoEvento = "ALM", g.Latitude = Norte(9000);
  g.Longitude = kLon;
  e.Alarmes = {g};
  // Both lookups may be null: the places are then matched by radius, and the alarm keeps its own
  // name.
  const auto r = vv::MontarVisitasVeiculo(e, nullptr, nullptr);
  // The rows are ordered by time whatever their source: the alarm of 09:50 falls between C2's
  // stop, which ends at 09:40, and the one of 10:00.
  ASSERT_EQ(r.Linhas.size(), 4u);
  EXPECT_EQ(r.Paradas, 3) << "with no history every stop event still gives a row; alarms are not stops";
  EXPECT_EQ(r.Linhas[0].Referencia, "C1");
  EXPECT_EQ(r.Linhas[1].Referencia, "C2");
  EXPECT_DOUBLE_EQ(r.Linhas[1].Saida, H(9, 40));
  EXPECT_EQ(r.Linhas[2].Referencia, "* * PORTA");
  // The address was empty, so only the appended note remains, with its leading space.
  EXPECT_EQ(r.Linhas[2].Endereco, " [Garagem]");
  EXPECT_EQ(r.Linhas[3].Referencia, "Parada Desconhecida");
  EXPECT_EQ(r.Linhas[3].Endereco, " [Garagem]");
  EXPECT_FALSE(r.Linhas[1].Distancia.has_value()) << "no history: no distance";
  EXPECT_TRUE(r.Candidatos[0].Visitado && r.Candidatos[1].Visitado);

  // The result's candidates carry the marks left by the matching; clearing one on a copy makes C2
  // the only place to list.
  auto candidatos = r.Candidatos;
  candidatos[1].Visitado = false;
  candidatos[1].Endereco = "SP->Santos->Rua B,7";
  const auto nv = vv::LugaresNaoVisitados(candidatos);
  ASSERT_EQ(nv.size(), 1u) << "only the places not visited";
  EXPECT_EQ(nv[0].Referencia, "C2");
  EXPECT_EQ(nv[0].Codigo, 2) << "the place's own code";
  EXPECT_FALSE(nv[0].Cumprida);
  EXPECT_EQ(nv[0].Endereco, "SP->Santos->Rua B,7");
}

}  // namespace
