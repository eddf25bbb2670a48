// The route map's route without a page or a server: legs read from the page's text, calibrated
// times, the page literals, the structure edits with their page calls, times and totals, marked
// stretches, and the planner's tables it is built from, brought in line with and written into.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cliente/roteirizacao/unRoteirizadorMapa.h"
#include "tests/cliente/roteirizacao/tabelas_rota.h"
#include "tests/cliente/roteirizacao/tela_rota_teste.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"

using namespace cliente::roteirizacao;
using json = nlohmann::json;
using tabelas::TipoCampo;
using teste_rota::TelaTeste;

namespace {

// Times are held as fractions of a day, so one second is 1/86400. Multiplying by it stores
// seconds, and dividing a stored time by it gives seconds back.
constexpr double kSegundo = 1.0 / 86400;

// Fills the speed table in the order the pairs are given, each pair being a distance in km and a
// speed in km/h, with codes counted from 1. An empty list still creates the columns, which gives
// the tests a table that exists but has no rows.
void CriarVelocidades(tabelas::Tabela& t, std::vector<std::pair<int, int>> linhas) {
  teste_rota::Criar(t, {{"CODIGO", TipoCampo::Inteiro},
                        {"DISTANCIA_PERCORRIDA", TipoCampo::Inteiro},
                        {"VELOCIDADE_MEDIA", TipoCampo::Inteiro}});
  int codigo = 1;
  for (auto [km, kmh] : linhas) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", codigo++);
    t.DefinirValor("DISTANCIA_PERCORRIDA", km);
    t.DefinirValor("VELOCIDADE_MEDIA", kmh);
    t.Gravar();
  }
}

// The stop's own position and its routing position start out equal, so a test that moves one of
// them can tell which has changed. The stop has no segment yet. A position of 0 or more places it
// in the route, and the tests pass -2 for a stop that is out of it.
std::unique_ptr<TPontoParadaRota> Parada(int32_t codigo, double lat, double lng, int32_t posicaoRota,
                                         std::string tipo = "S") {
  auto p = std::make_unique<TPontoParadaRota>();
  p->Codigo = codigo;
  p->Descricao = "PARADA " + std::to_string(codigo);
  p->Latitude = p->LatitudeRoteirizacao = lat;
  p->Longitude = p->LongitudeRoteirizacao = lng;
  p->PosicaoRota = posicaoRota;
  p->TipoPonto = std::move(tipo);
  p->Cor = "blue";
  return p;
}

// Makes a routed step, type "R", which is what sets it apart from the "N" points of a straight
// segment. The time is given in seconds and stored in days, so 60 becomes 60/86400.
TPontoRota Passo(double km, double segundos, std::string polyline = "abc", std::string levels = "PP") {
  TPontoRota p;
  p.Instrucao = "Siga";
  p.TipoPonto = "R";
  p.Distancia = km;
  p.Tempo = segundos * kSegundo;
  p.Polyline = std::move(polyline);
  p.Levels = std::move(levels);
  return p;
}

// A routed route of `n` in-route stops, each segment of `passos` steps of 1 km and 60 s.
void Montar(TRota& rota, int n, int passos) {
  // Codes run from 10 and positions from 0, and each stop lies 0.01 degree south of the one
  // before: the stop at index 2 has code 12 and latitude -23.52. Later tests rely on these
  // numbers.
  for (int i = 0; i < n; ++i) rota.AdicionarParada(Parada(10 + i, -23.5 - i * 0.01, -46.6, i));
  // A segment leads to the following stop, so n stops get n - 1 segments and the last stop keeps
  // none.
  for (int i = 0; i + 1 < n; ++i) {
    rota.Parada(i).Segmento = std::make_unique<TSegmentoRota>();
    for (int j = 0; j < passos; ++j) rota.Parada(i).Segmento->Adicionar(Passo(1, 60));
    rota.Parada(i).Roteirizado = true;
  }
  // No routing has run here, so both flags are set by hand. The edit tests then look at whether an
  // edit clears them or leaves them standing.
  rota.Roteirizado = rota.Calculado = true;
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// Legs from the page

TEST(RotaTrechoPagina, LeOsPassosDoTextoDaPagina) {
  // A point's text has eight fields parted by #@$#: instruction, type, metres, seconds, latitude,
  // longitude, polyline and levels. The mark @#$@ closes the point, and what follows the last one
  // is dropped. Metres become km, so 1500 is read as 1.5.
  struct Caso {
    const char* nome;
    std::string texto;
    double fator;
    int pontos;
    double km0, segundos0;
  } casos[] = {
      {"two stops, 1500 m in 120 s", "Siga#@$#R#@$#1500#@$#120#@$#-23.5#@$#-46.6#@$#abc#@$#PP@#$@", 1, 1, 1.5, 120},
      {"text after the last end mark ignored", "A#@$#R#@$#10#@$#5#@$#1#@$#2#@$#p#@$#l@#$@B#@$#R#@$#99", 1, 1, 0.01, 5},
      {"a factor of 0.8 lengthens the time by 20 %", "A#@$#R#@$#1000#@$#100#@$#1#@$#2#@$#p#@$#l@#$@", 0.8, 1, 1, 120},
      {"two points", "A#@$#R#@$#1000#@$#60#@$#1#@$#2#@$#p#@$#l@#$@B#@$#R#@$#0#@$#0#@$#1#@$#2#@$#q#@$#m@#$@", 1, 2, 1,
       60},
      {"empty text", "", 1, 0, 0, 0},
  };
  for (const auto& c : casos) {
    TelaTeste tela;
    // The factor is not a divisor: at 0.8 the expected time for 100 s is 120 s, which is 100 * (2
    // - 0.8), where 100 / 0.8 would give 125. A factor of 1 leaves the page's seconds as they are.
    tela.Fator = c.fator;
    TRota rota(tela);
    auto s = rota.LerTrechoPagina(c.texto);
    ASSERT_EQ(s->Quantidade(), c.pontos) << c.nome;
    // Empty text yields a segment without points, not an error, so there is no point 0 to look at.
    if (c.pontos == 0) continue;
    EXPECT_DOUBLE_EQ(s->Ponto(0).Distancia, c.km0) << c.nome;
    EXPECT_NEAR(s->Ponto(0).Tempo / kSegundo, c.segundos0, 1e-6) << c.nome;
    // The segment's total has to agree with the sum of its points, after the factor has been
    // applied to each of them.
    EXPECT_NEAR(
        s->Tempo(),
        [&] {
          double t = 0;
          for (int i = 0; i < s->Quantidade(); ++i) t += s->Ponto(i).Tempo;
          return t;
        }(),
        1e-12)
        << c.nome;
  }
  TelaTeste tela;
  TRota rota(tela);
  // The polyline holds one backslash, written twice for the C++ literal. Encoded polylines can
  // contain that character, so it must come through the reading unchanged, neither dropped nor
  // taken as an escape.
  auto s = rota.LerTrechoPagina("Siga#@$#R#@$#1500#@$#120#@$#-23.5#@$#-46.6#@$#ab\\c#@$#PP@#$@");
  EXPECT_EQ(s->Ponto(0).Instrucao, "Siga");
  EXPECT_EQ(s->Ponto(0).TipoPonto, "R");
  EXPECT_DOUBLE_EQ(s->Ponto(0).Latitude, -23.5);
  EXPECT_DOUBLE_EQ(s->Ponto(0).Longitude, -46.6);
  EXPECT_EQ(s->Ponto(0).Polyline, "ab\\c");
  EXPECT_EQ(s->Ponto(0).Levels, "PP");
}

TEST(RotaTrechoPagina, NumeroIlegivelRecusaOTrechoInteiro) {
  // Each text has one unreadable or missing number. "nan" and "inf" are accepted by the C
  // library's number parsing, and "2x" by a parse that stops at the first bad character, so these
  // need refusing on their own. A comma is not a decimal mark. In the last text the first point is
  // good, yet the caller gets an exception and no half-read leg.
  const char* textos[] = {
      "A#@$#R#@$#abc#@$#5#@$#1#@$#2#@$#p#@$#l@#$@",                                           // metres
      "A#@$#R#@$#10#@$##@$#1#@$#2#@$#p#@$#l@#$@",                                             // seconds missing
      "A#@$#R#@$#10#@$#5#@$#nan#@$#2#@$#p#@$#l@#$@",                                          // latitude not finite
      "A#@$#R#@$#10#@$#inf#@$#1#@$#2#@$#p#@$#l@#$@",                                          // seconds not finite
      "A#@$#R#@$#10#@$#5#@$#1#@$#2x#@$#p#@$#l@#$@",                                           // trailing letters
      "A#@$#R#@$#10#@$#5@#$@",                                                                // fields missing
      "A#@$#R#@$#10#@$#5#@$#1#@$#2#@$#p#@$#l@#$@A#@$#R#@$#1,5#@$#5#@$#1#@$#2#@$#p#@$#l@#$@",  // second point
  };
  for (const char* t : textos) {
    TelaTeste tela;
    TRota rota(tela);
    EXPECT_THROW(rota.LerTrechoPagina(t), EConvertError) << t;
  }
}

TEST(RotaTrechoPagina, TempoCalibradoPelaTabelaDeVelocidades) {
  tabelas::Tabela velocidades("Roteirizador.TabelaVelocidades");
  // Each row gives the speed for lengths up to its distance: up to 5 km at 20 km/h, up to 10 at
  // 30, up to 20 at 50. A length of 5.5 km passes the first row and takes the second, 5.5/30 h, or
  // 11 minutes.
  CriarVelocidades(velocidades, {{5, 20}, {10, 30}, {20, 50}});
  tabelas::Tabela vazia("Roteirizador.TabelaVelocidades");
  CriarVelocidades(vazia, {});
  struct Caso {
    const char* nome;
    tabelas::Tabela* tabela;
    double km, horas;
  } casos[] = {
      {"within the first row", &velocidades, 3, 3.0 / 20},
      {"exactly a row's distance takes that row", &velocidades, 5, 5.0 / 20},
      {"the first row not below", &velocidades, 5.5, 5.5 / 30},
      {"longer than the last row takes the last row's speed", &velocidades, 100, 100.0 / 50},
      {"no length, no time", &velocidades, 0, 0},
      {"an empty table gives 0", &vazia, 7, 0},
      {"no table gives 0", nullptr, 7, 0},
  };
  for (const auto& c : casos) {
    TelaTeste tela;
    tela.Velocidades = c.tabela;
    TRota rota(tela);
    // The cases state hours, while the route answers in days, hence the division by 24.
    EXPECT_NEAR(rota.TempoCalibrado(c.km), c.horas / 24, 1e-12) << c.nome;
  }
  // The speed table's cursor stays where the planner left it.
  velocidades.IrParaRegistro(2);
  TelaTeste tela;
  tela.Velocidades = &velocidades;
  TRota rota(tela);
  // 3000 m is 3 km, which belongs to the first row: 3/20 h, or 9 minutes. The cursor was put on
  // record 2, so a lookup that walked the table without restoring its place would show in the last
  // check. The calibrated time goes into a field of its own, beside the time the page gave.
  auto s = rota.LerTrechoPagina("A#@$#R#@$#3000#@$#60#@$#1#@$#2#@$#p#@$#l@#$@");
  EXPECT_NEAR(s->Ponto(0).TempoCalibrador, 3.0 / 20 / 24, 1e-12);
  EXPECT_EQ(velocidades.NumeroRegistro(), 2);
}

// ------------------------------------------------------------------------------------------------
// Page literals

TEST(RotaLiterais, MarcadorComDatasRotuloEDescricaoLiteral) {
  const TDateTime dia = plataforma::CodificarData(2026, 3, 15);
  // The label decides how the arrival is written: without one the day and month come first, with
  // one the label stands in their place before the hour. An arrival of 0 means there is none, and
  // the marker's text is then empty.
  struct Caso {
    const char* nome;
    std::string rotulo;
    TDateTime chegada;
    std::string esperado;
  } casos[] = {
      {"one-day itinerary", "", dia + plataforma::CodificarHora(8, 30, 0), "15/03 08:30"},
      {"weekly itinerary", "TERÇA", dia + plataforma::CodificarHora(8, 30, 0), "TERÇA - 08:30"},
      {"arrival exactly 0", "", 0, ""},
  };
  for (const auto& c : casos) {
    TelaTeste tela;
    tela.Rotulo = c.rotulo;
    TRota rota(tela);
    auto p = Parada(7, -23.5505, -46.633308, 0);
    p->DataHoraChegada = c.chegada;
    p->DataHoraSaida = dia + plataforma::CodificarHora(9, 0, 0);
    p->JanelaInicio = plataforma::CodificarHora(8, 0, 0);
    p->JanelaTermino = plataforma::CodificarHora(10, 0, 0);
    p->Permanencia = plataforma::CodificarHora(0, 30, 0);
    p->DistanciaAcumulada = 12.5;
    // Accumulated time is in days too: 2.5 is shown as 2 days and 12 hours. The half-hour stay
    // above, being under an hour, is shown with minutes and seconds instead.
    p->TempoAcumulado = 2.5;
    p->Raio = 150;
    // The ampersand is replaced by "E", while the quotes and the closing tag stay in the
    // description as they are. Escaping them is left to the JSON writer.
    p->Descricao = "A & B \"C\" </script>";
    // The literal is written out as text and parsed again, so the checks see what a reader of the
    // JSON gets, with the quotes in the description surviving the trip.
    const json m = json::parse(rota.LiteralMarker(*p, true, 3).dump());
    EXPECT_EQ(m["chegada"], c.esperado) << c.nome;
    EXPECT_EQ(m["codigo"], 7);
    EXPECT_EQ(m["posicao"], 3);
    EXPECT_EQ(m["roteirizado"], -1);
    EXPECT_EQ(m["descricao"], "A E B \"C\" </script>");
    EXPECT_EQ(m["janela"], "08:00 às 10:00");
    EXPECT_EQ(m["icone"], "blue");
    EXPECT_EQ(m["raio"], 150);
    EXPECT_DOUBLE_EQ(m["latS"].get<double>(), -23.5505);
    EXPECT_DOUBLE_EQ(m["lngV"].get<double>(), -46.633308);
    EXPECT_EQ(m["permanencia"], "30m00s");
    EXPECT_EQ(m["tempo"], "2 dias 12h00m");
    EXPECT_EQ(m["distancia"], "12.50 Km");
    // The information literal formats an arrival of 0 as a date-time all the same.
    const json info = json::parse(rota.LiteralInfo(*p, true).dump());
    EXPECT_FALSE(info["chegada"].get<std::string>().empty()) << c.nome;
    EXPECT_EQ(info["instrucao"], "A E B \"C\" </script>");
  }
  TelaTeste tela;
  TRota rota(tela);
  auto p = Parada(7, -23.5, -46.6, 0);
  // With false as the second argument the marker leaves out arrival, stay, time and distance. The
  // key list below proves it for all four, since it must match in full.
  const auto m = rota.LiteralMarker(*p, false, 0);
  EXPECT_FALSE(m.contains("chegada"));
  EXPECT_FALSE(m.contains("distancia"));
  // The order of the keys is checked as well as their names. Plain nlohmann json iterates keys
  // alphabetically, so this list can match only while the literal is built with the type that
  // keeps insertion order.
  std::vector<std::string> chaves;
  for (auto it = m.begin(); it != m.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"codigo", "posicao", "roteirizado", "tipoParada", "tipoPonto",
                                              "descricao", "janela", "icone", "raio", "latS", "lngS", "latV", "lngV"}));
}

TEST(RotaLiterais, PassoComMetrosQuilometrosEPedagio) {
  // Below 1 km the length is written in whole metres, and from exactly 1 km on in km with two
  // decimals. The values 0.999 and 1 stand on either side of that limit.
  struct Caso {
    double km;
    const char* texto;
  } casos[] = {{0.75, "750 metros"}, {0.999, "999 metros"}, {1, "1.00 Km"}, {1.5, "1.50 Km"}, {0, "0 metros"}};
  TelaTeste tela;
  TRota rota(tela);
  for (const auto& c : casos) {
    TPontoRota p = Passo(c.km, 60);
    EXPECT_EQ(rota.LiteralInfo(p, true)["distanciaTrecho"], c.texto) << c.km;
  }
  TPontoRota p = Passo(1, 60);
  // The same character is treated in two ways: in the instruction "&" turns into "E", while in the
  // toll's name it becomes an HTML entity, because the toll text carries markup of its own.
  p.Instrucao = "Pegue & siga";
  p.Pedagio = true;
  p.PedagioDescricao = "Praça <1> & \"2\"";
  p.PedagioCusto = 6.25;
  const auto info = rota.LiteralInfo(p, false);
  EXPECT_EQ(info["instrucao"], "Pegue E siga");
  // The markup escapes the toll's name.
  EXPECT_EQ(info["pedagio"], "<b>Praça &lt;1&gt; &amp; &quot;2&quot;</b><br/>R$ 6.25");
  // Both literals must carry the same toll markup, so a change to its format has to reach the two
  // of them.
  EXPECT_EQ(rota.LiteralSegmento(p)["pedagio"], info["pedagio"]);
  // The step's length is written only when the second argument is true, as in the loop above.
  EXPECT_FALSE(info.contains("distanciaTrecho"));
  // In the polyline literal the toll follows the instruction directly.
  const auto seg = rota.LiteralSegmento(p);
  std::vector<std::string> chaves;
  for (auto it = seg.begin(); it != seg.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves,
            (std::vector<std::string>{"instrucao", "pedagio", "latS", "lngS", "latV", "lngV", "polyline", "levels"}));
}

TEST(RotaLiterais, IniciarMapaComandosPorParadaEPosicoesComSeisCasas) {
  TelaTeste tela;
  TRota rota(tela);
  // A route without stops gives empty text, not an empty JSON array, and sends nothing to the
  // page.
  EXPECT_EQ(rota.IniciarMapa(), "");
  EXPECT_TRUE(tela.Chamadas.empty());
  Montar(rota, 3, 2);
  rota.AdicionarParada(Parada(99, -22.1234567, -45.7654321, -2));
  const json iniciar = json::parse(rota.IniciarMapa());
  ASSERT_TRUE(iniciar.is_array());
  // The list of positions covers the out-of-route stop too, so all four are there. Its coordinates
  // are rounded to six decimals: -22.1234567 becomes -22.123457.
  ASSERT_EQ(iniciar[0]["pts"].size(), 4u);
  EXPECT_DOUBLE_EQ(iniciar[0]["pts"][3]["lat"].get<double>(), -22.123457);
  EXPECT_DOUBLE_EQ(iniciar[0]["pts"][3]["lng"].get<double>(), -45.765432);
  // Marker of each stop; segment and information of the in-route ones only.
  EXPECT_EQ(tela.Quantas("alterarmarker"), 4);
  // Three in-route stops give three calls, although the last of them has no segment of its own.
  // The out-of-route stop accounts for the difference from the four markers.
  EXPECT_EQ(tela.Quantas("inserirsegmento"), 3);
  EXPECT_EQ(tela.Quantas("alterarinfo"), 3);
  // Calls are recorded in the order they were made: index 0 is the first stop's marker and index 1
  // its segment. This check therefore also fixes that the marker goes out before the segment.
  const auto& seg = tela.Chamadas[1];
  ASSERT_EQ(seg.Funcao, "inserirsegmento");
  EXPECT_EQ(seg.Argumento["codigo"], 10);
  EXPECT_EQ(seg.Argumento["pts"].size(), 3u);  // the stop and its two steps
  // The first point stands for the stop itself, and its instruction begins with a colon. The steps
  // come after it.
  EXPECT_EQ(seg.Argumento["pts"][0]["instrucao"].get<std::string>().substr(0, 1), ":");
}

// ------------------------------------------------------------------------------------------------
// Structure

TEST(RotaEstrutura, SegmentoSomaSeusPontos) {
  TSegmentoRota s;
  // The reference is kept and used again after two more points are added, so the segment has to
  // store its points in a way that does not move them when it grows.
  auto& a = s.Adicionar(Passo(1.5, 60));
  TPontoRota comPedagio = Passo(2, 120);
  comPedagio.Pedagio = true;
  comPedagio.PedagioCusto = 4.5;
  s.Adicionar(comPedagio);
  s.Adicionar(Passo(0.5, 30));
  EXPECT_DOUBLE_EQ(s.Distancia(), 4);
  EXPECT_NEAR(s.Tempo(), 210 * kSegundo, 1e-12);
  EXPECT_EQ(s.NumeroPedagios(), 1);
  EXPECT_DOUBLE_EQ(s.CustoPedagio(), 4.5);
  // The change is made on the point, behind the segment's back, and the total must still follow: 4
  // km becomes 5.
  a.Distancia += 1;
  EXPECT_DOUBLE_EQ(s.Distancia(), 5);
  // This takes away the 2 km step with the toll, so distance falls from 5 to 3 and both the count
  // and the cost of tolls return to 0.
  s.Remover(1);
  EXPECT_DOUBLE_EQ(s.Distancia(), 3);
  EXPECT_EQ(s.NumeroPedagios(), 0);
  EXPECT_DOUBLE_EQ(s.CustoPedagio(), 0);
}

TEST(RotaEstrutura, DiasDeDescanso) {
  struct Caso {
    const char* nome;
    std::vector<double> antes;
    double remover;
    std::vector<double> depois;
  } casos[] = {
      {"the second of three", {10, 11, 12}, 11, {10, 12}},
      {"not in the list", {10, 11, 12}, 13, {10, 11, 12}},
      {"only the first of two equal", {10, 11, 10}, 10, {11, 10}},
      {"empty list", {}, 10, {}},
  };
  for (const auto& c : casos) {
    TelaTeste tela;
    TRota rota(tela);
    for (double d : c.antes) rota.AdicionarDiaDescanso(d);
    // Removal goes by value, takes the first match and keeps the order of the rest. A day that is
    // not listed is no error.
    rota.RemoverDiaDescanso(c.remover);
    EXPECT_EQ(rota.DiasDescanso(), c.depois) << c.nome;
  }
}

TEST(RotaEstrutura, NomesDasParadas) {
  TelaTeste tela;
  TRota rota(tela);
  rota.AdicionarParada(Parada(1, 0, 0, 0));
  rota.AdicionarParada(Parada(2, 0, 0, 1));
  rota.AdicionarParada(Parada(3, 0, 0, -2));
  rota.AdicionarParada(Parada(4, 0, 0, 2));
  rota.AdicionarParada(Parada(5, 0, 0, 3));
  rota.NomearParadas();
  // The first and last in-route stops get the start and end names, and the numbers in between skip
  // the out-of-route stop, so the fourth stop listed is "Parada 2". The accented letters stay in
  // lower case inside the capitals, and the comparison is exact, so these texts must be kept byte
  // for byte.
  const std::vector<std::string> esperado = {"INíCIO DA ROTA", "Parada 1", "PARADA NãO DEFINIDA", "Parada 2",
                                             "Fim da Rota"};
  for (int i = 0; i < rota.Quantidade(); ++i) EXPECT_EQ(rota.Parada(i).TipoParada, esperado[i]) << i;
  // -1 and -2 are treated differently: renumbering gives a stop at -1 the next free position, here
  // 3, but leaves -2 alone. A stop marked -2 therefore stays out of the route while the others
  // count on without a gap.
  rota.Parada(4).PosicaoRota = -1;
  rota.RenumerarPosicoes();
  const std::vector<int> posicoes = {0, 1, -2, 2, 3};
  for (int i = 0; i < rota.Quantidade(); ++i) EXPECT_EQ(rota.Parada(i).PosicaoRota, posicoes[i]) << i;
}

TEST(RotaEstrutura, JanelaLivreDoClienteOuReferenciaRepetido) {
  TelaTeste tela;
  TRota rota(tela);
  const double h = 1.0 / 24;
  // Customer 7 at 08:00-10:00 (stop 1), reference point 9 at 22:00-02:00 (stop 2, its window
  // stored with a date), customer 8 at 08:00-10:00 (stop 3).
  const struct {
    int32_t Codigo, Cliente, Referencia;
    double Inicio, Termino;
  } paradas[] = {{1, 7, 0, 8 * h, 10 * h}, {2, 0, 9, 45000 + 22 * h, 45001 + 2 * h}, {3, 8, 0, 8 * h, 10 * h}};
  for (const auto& p : paradas) {
    auto s = Parada(p.Codigo, 0, 0, p.Codigo);
    s->CodigoCliente = p.Cliente;
    s->CodigoReferencia = p.Referencia;
    s->JanelaInicio = p.Inicio;
    s->JanelaTermino = p.Termino;
    rota.AdicionarParada(std::move(s));
  }
  const struct {
    const char* Nome;
    char Tipo;
    int32_t Chave;
    double Inicio, Termino;
    // The code of the stop whose window is being edited, or 0 when the window is for a new one.
    int32_t Editada;
    bool Livre;
  } casos[] = {
      {"the same customer, windows crossing", 'C', 7, 9 * h, 11 * h, 0, false},
      {"the same customer, one window after the other", 'C', 7, 10 * h, 11 * h, 0, true},
      {"the stop being edited is not compared with itself", 'C', 7, 9 * h, 11 * h, 1, true},
      {"another customer", 'C', 5, 9 * h, 11 * h, 0, true},
      {"a reference point of the customer's key", 'R', 7, 9 * h, 11 * h, 0, true},
      {"inside a window ending the next day", 'R', 9, 23 * h, 23.5 * h, 0, false},
      {"after a window ending the next day", 'R', 9, 2 * h, 3 * h, 0, true},
      {"a new window ending the next day over one of the evening", 'R', 9, 21 * h, 1 * h, 0, false},
  };
  // Windows that merely touch do not cross: 10:00-11:00 is free beside 08:00-10:00. A window whose
  // end comes before its start runs into the next day, so 21:00-01:00 is 21 to 25 and meets the
  // stored 22 to 26. The stored dates must not count, since the new windows carry a time of day
  // alone.
  for (const auto& c : casos)
    EXPECT_EQ(rota.JanelaLivre(c.Tipo, c.Chave, c.Inicio, c.Termino, c.Editada), c.Livre) << c.Nome;
}

TEST(RotaEstrutura, SegmentoRetoAteAProximaNaRota) {
  TelaTeste tela;
  TRota rota(tela);
  rota.AdicionarParada(Parada(1, -23, -46, 0));
  rota.AdicionarParada(Parada(2, -24, -47, -2));
  rota.AdicionarParada(Parada(3, -25, -48, 1));
  // Two points make up the segment: the stop's own place and that of the next in-route stop. Index
  // 1 is at position -2, so the line goes from -23 straight to -25.
  auto s = rota.CriarSegmentoReto(0);
  ASSERT_EQ(s->Quantidade(), 2);
  EXPECT_EQ(s->Ponto(0).Instrucao, "Segmento não roteirizado");
  EXPECT_EQ(s->Ponto(0).TipoPonto, "N");
  EXPECT_EQ(s->Ponto(1).TipoPonto, "N");
  EXPECT_DOUBLE_EQ(s->Ponto(0).Latitude, -23);
  EXPECT_DOUBLE_EQ(s->Ponto(1).Latitude, -25);  // the out-of-route stop is passed by
  // A straight segment has no length or time of its own. It is a placeholder for drawing, and a
  // route that contains one has no usable totals until it is routed again.
  EXPECT_DOUBLE_EQ(s->Distancia(), 0);
  EXPECT_DOUBLE_EQ(s->Tempo(), 0);
}

TEST(RotaEstrutura, EdicoesDasParadas) {
  // Each edit on a routed route of five stops (codes 10..14, four steps per segment): which
  // stops are left, which segments become straight, and whether the routing is kept.
  struct Caso {
    const char* nome;
    // The edit under test, run once on a freshly built route. Its arguments are indexes into the
    // list of stops, not codes: index 2 is the stop with code 12.
    std::function<void(TRota&)> editar;
    std::vector<int32_t> codigos;
    std::vector<int32_t> retos;  // stops whose segment is straight afterwards
    bool roteirizado;
  } casos[] = {
      {"delete an in-route stop", [](TRota& r) { r.ExcluirParada(2); }, {10, 11, 13, 14}, {11}, false},
      {"delete the first stop", [](TRota& r) { r.ExcluirParada(0); }, {11, 12, 13, 14}, {}, false},
      {"take a stop out of the route", [](TRota& r) { r.RetirarDaRota(2); }, {10, 11, 12, 13, 14}, {11}, false},
      {"move the fourth after the first",
       [](TRota& r) { r.ReordenarParada(3, 1); },
       {10, 13, 11, 12, 14},
       {10, 13, 12},
       false},
      {"move the second after the fourth",
       [](TRota& r) { r.ReordenarParada(1, 4); },
       {10, 12, 13, 11, 14},
       {10, 13, 11},
       false},
      {"move onto its own place", [](TRota& r) { r.ReordenarParada(2, 2); }, {10, 11, 12, 13, 14}, {11, 12}, false},
      {"insert a stop in the middle",
       [](TRota& r) { r.InserirParada(Parada(50, -23.9, -46.9, -1), 2, false); },
       {10, 11, 50, 12, 13, 14},
       {11, 50},
       false},
      {"insert an out-of-route stop keeping the routing",
       [](TRota& r) { r.InserirParada(Parada(50, -23.9, -46.9, -2), 2, true); },
       {10, 11, 50, 12, 13, 14},
       {},
       true},
      {"move a stop on the map",
       [](TRota& r) { r.ReposicionarParada(2, -23.9, -46.9); },
       {10, 11, 12, 13, 14},
       {11, 12},
       false},
  };
  // The target index of a move counts places before the stop is taken out. Moving index 1 to 4
  // puts code 11 in front of the stop that was at 4, giving 10, 12, 13, 11, 14. Segments whose end
  // has changed turn straight (10 to 12, 13 to 11, 11 to 14), while 12 to 13 keeps its steps.
  // Dropping a stop on its own place still straightens the legs on both sides and loses the
  // routing.
  for (const auto& c : casos) {
    TelaTeste tela;
    TRota rota(tela);
    // Four steps per segment keep routed legs apart from straight ones, which have two points.
    Montar(rota, 5, 4);
    c.editar(rota);
    std::vector<int32_t> codigos, retos;
    for (int i = 0; i < rota.Quantidade(); ++i) {
      const auto& p = rota.Parada(i);
      codigos.push_back(p.Codigo);
      if (p.Segmento && p.Segmento->Quantidade() == 2 && p.Segmento->Ponto(0).TipoPonto == "N") {
        retos.push_back(p.Codigo);
        // A straight segment runs to the next in-route stop.
        const int k = rota.ProximaNaRota(i);
        // ProximaNaRota gives a negative index when no in-route stop follows, and there is then no
        // end to compare.
        if (k >= 0) {
          EXPECT_DOUBLE_EQ(p.Segmento->Ponto(1).Latitude, rota.Parada(k).Latitude) << c.nome;
        }
      } else if (p.NaRota() && i + 1 < rota.Quantidade() && p.Segmento) {
        // Segments the edit did not touch must keep all their steps. The last stop is left out by
        // the index test, as it has no segment.
        EXPECT_EQ(p.Segmento->Quantidade(), 4) << c.nome << " " << p.Codigo;
      }
    }
    EXPECT_EQ(codigos, c.codigos) << c.nome;
    EXPECT_EQ(retos, c.retos) << c.nome;
    EXPECT_EQ(rota.Roteirizado, c.roteirizado) << c.nome;
    EXPECT_EQ(rota.Calculado, c.roteirizado) << c.nome;
  }
}

TEST(RotaEstrutura, ExcluirParadaForaDaRotaNaoMexeNosSegmentos) {
  TelaTeste tela;
  TRota rota(tela);
  Montar(rota, 4, 3);
  // The stop is put out of the route by hand. RetirarDaRota would straighten the leg before it,
  // and the test needs both neighbouring legs still routed.
  rota.Parada(2).PosicaoRota = -2;
  rota.Parada(2).Segmento.reset();
  rota.ExcluirParada(2);
  ASSERT_EQ(rota.Quantidade(), 3);
  for (int i = 0; i + 1 < rota.Quantidade(); ++i) EXPECT_EQ(rota.Parada(i).Segmento->Quantidade(), 3) << i;
  // One call removes the stop from the page, and nothing is drawn again.
  EXPECT_EQ(tela.Funcoes(), (std::vector<std::string>{"excluir"}));
}

TEST(RotaEstrutura, DescansoRemovidoSemPerderARoteirizacao) {
  struct Caso {
    const char* nome;
    int passosDescanso;
    std::optional<std::string> resposta;  // the page's answer to unirPolylines (none: it gave none)
    int chamadasUnir;
    int passosAnterior;
    std::string polyline;
    double kmUltimo;
    bool unidas;
  } casos[] = {
      {"a rest stop of one step: appended, no page script", 1, std::nullopt, 0, 4, "abc", 1, true},
      {"joined by the page", 3, R"("JUNTA;LV")", 1, 5, "JUNTA", 2, true},
      {"the page gives no answer: the steps stay apart", 3, std::nullopt, 1, 6, "abc", 1, false},
      {"an answer that does not read: apart", 3, "{", 1, 6, "abc", 1, false},
  };
  // Deleting the rest stop hands its steps to the stop before. One step is simply appended: 3 + 1
  // = 4. With three, the page is asked to join the two polylines at the seam, which makes one 2 km
  // step out of two: 3 + 3 - 1 = 5. Without a readable answer all 6 remain, and the return value
  // is false.
  for (const auto& c : casos) {
    TelaTeste tela;
    // Plays the page: the case's answer goes back for unirPolylines, and any other function gets
    // none.
    tela.Responder = [&](const std::string& f, const json&) -> std::optional<std::string> {
      if (f == "unirPolylines") return c.resposta;
      return std::nullopt;
    };
    TRota rota(tela);
    Montar(rota, 3, 3);
    auto descanso = Parada(77, -23.55, -46.6, 1, "DN");
    descanso->DataHoraChegada = 46000.75;
    // The list holds the bare day, 46000, while the stop arrives at 46000.75, that is 18:00 on
    // that day. Deleting the stop has to drop the fraction to find its entry and leave the list
    // empty.
    rota.AdicionarDiaDescanso(46000);
    rota.InserirParada(std::move(descanso), 1, true);
    // InserirParada made both straight: the rest stop cut the first leg into these steps.
    rota.Parada(0).Segmento = std::make_unique<TSegmentoRota>();
    for (int j = 0; j < 3; ++j) rota.Parada(0).Segmento->Adicionar(Passo(1, 60));
    rota.Parada(1).Segmento = std::make_unique<TSegmentoRota>();
    for (int j = 0; j < c.passosDescanso; ++j) rota.Parada(1).Segmento->Adicionar(Passo(1, 60, "x\\y", "LL"));
    rota.Roteirizado = rota.Calculado = true;
    // Forgets the calls made while setting up, so that the first one recorded below belongs to the
    // deletion.
    tela.Chamadas.clear();

    EXPECT_EQ(rota.ExcluirParada(1), c.unidas) << c.nome;
    EXPECT_EQ(tela.Quantas("unirPolylines"), c.chamadasUnir) << c.nome;
    ASSERT_EQ(rota.Quantidade(), 3) << c.nome;
    const auto& s = *rota.Parada(0).Segmento;
    EXPECT_EQ(s.Quantidade(), c.passosAnterior) << c.nome;
    // Index 2 is the last step of the first leg, the one a join changes. If the steps stay apart
    // it keeps its own polyline and its 1 km.
    EXPECT_EQ(s.Ponto(2).Polyline, c.polyline) << c.nome;
    EXPECT_DOUBLE_EQ(s.Ponto(2).Distancia, c.kmUltimo) << c.nome;
    // No distance may be lost whether the steps were joined or not: three km of the first leg plus
    // one for each step of the rest stop.
    EXPECT_DOUBLE_EQ(s.Distancia(), 3 + c.passosDescanso) << c.nome;
    EXPECT_TRUE(rota.DiasDescanso().empty()) << c.nome;
    EXPECT_TRUE(rota.Roteirizado) << c.nome;
    EXPECT_TRUE(rota.Calculado) << c.nome;
    EXPECT_EQ(tela.Chamadas.front().Funcao, "excluir") << c.nome;
    if (c.chamadasUnir) {
      for (const auto& ch : tela.Chamadas)
        if (ch.Funcao == "unirPolylines") {
          // The pieces go to the page in travel order: the last step of the first leg, then the
          // first step of the rest stop.
          EXPECT_EQ(ch.Lista[0]["points"], "abc") << c.nome;
          EXPECT_EQ(ch.Lista[1]["points"], "x\\y") << c.nome;
          EXPECT_EQ(ch.Lista[1]["levels"], "LL") << c.nome;
        }
    }
    // The times run on through the joined steps to the next stop.
    EXPECT_NEAR(rota.Parada(1).DistanciaAcumulada, 3 + c.passosDescanso, 1e-9) << c.nome;
  }
}

TEST(RotaEstrutura, DescansoMovidoPassaADDEPedeNovaRoteirizacao) {
  TelaTeste tela;
  TRota rota(tela);
  Montar(rota, 4, 2);
  rota.Parada(2).TipoPonto = "DN";
  // Moving the routing position of a rest stop changes its type from "DN" to "DD" and asks the
  // screen for one new routing.
  rota.ReposicionarRoteirizacao(2, -23.7, -46.7);
  EXPECT_EQ(rota.Parada(2).TipoPonto, "DD");
  EXPECT_EQ(tela.Reroteirizacoes, 1);
  EXPECT_DOUBLE_EQ(rota.Parada(2).LatitudeRoteirizacao, -23.7);
  EXPECT_DOUBLE_EQ(rota.Parada(2).Latitude, -23.52);            // only the routing position moved
  EXPECT_EQ(tela.Quantas("alterarmarker"), rota.Quantidade());  // DesenharParadas, no marker of its own
  // A stop out of the route only moves.
  tela.Chamadas.clear();
  rota.Parada(1).PosicaoRota = -2;
  // The move above may have cleared the flag, so it is set again. Otherwise the check that follows
  // could not show that moving an out-of-route stop leaves the routing standing.
  rota.Roteirizado = true;
  rota.ReposicionarParada(1, -1, -2);
  EXPECT_TRUE(rota.Roteirizado);
  EXPECT_EQ(tela.Funcoes(), (std::vector<std::string>{"alterarmarker"}));
}

// ------------------------------------------------------------------------------------------------
// Times, totals and marked stretches

TEST(RotaHorarios, HorariosEAcumuladosPelosSegmentos) {
  TelaTeste tela;
  TRota rota(tela);
  Montar(rota, 3, 2);  // 2 km and 120 s per segment
  rota.AdicionarParada(Parada(90, 0, 0, -2));
  const TDateTime partida = 46000 + 8.0 / 24;
  rota.Parada(0).DataHoraSaida = partida;
  rota.Parada(1).Permanencia = 600 * kSegundo;
  // Traced from the start: 120 s of travel bring the arrival at stop 1 to +120 s, its stay of 600
  // s puts the departure at +720, and another 120 s give +840 at stop 2. The departure of stop 0
  // is the one time taken as given.
  rota.RecalcularHorarios();
  const auto& b = rota.Parada(1);
  EXPECT_NEAR(b.DataHoraChegada, partida + 120 * kSegundo, 1e-9);
  EXPECT_NEAR(b.DataHoraSaida, partida + 720 * kSegundo, 1e-9);
  EXPECT_DOUBLE_EQ(b.DistanciaAcumulada, 2);
  const auto& c = rota.Parada(2);
  EXPECT_NEAR(c.DataHoraChegada, partida + 840 * kSegundo, 1e-9);
  // Accumulated time includes the stays, so it is 840 s and not the 240 s of travel.
  EXPECT_NEAR(c.TempoAcumulado, 840 * kSegundo, 1e-9);
  EXPECT_DOUBLE_EQ(c.DistanciaAcumulada, 4);
  const auto& s = *rota.Parada(1).Segmento;
  // A step carries the time and distance at its beginning: step 0 starts at the stop's departure,
  // step 1 a minute later with 2 + 1 = 3 km behind it.
  EXPECT_NEAR(s.Ponto(0).DataHora, b.DataHoraSaida, 1e-9);
  EXPECT_NEAR(s.Ponto(1).DataHora, b.DataHoraSaida + 60 * kSegundo, 1e-9);
  EXPECT_DOUBLE_EQ(s.Ponto(1).DistanciaAcumulada, 3);
  EXPECT_NEAR(s.Ponto(0).TempoAcumulado, 720 * kSegundo, 1e-9);
}

TEST(RotaHorarios, TotaisComCombustivelEPedagio) {
  struct Caso {
    const char* nome;
    double consumo, preco, pedagio;
    bool roteirizado;
    double litros, custo;
  } casos[] = {
      {"8 km/l at 5.00", 8, 5, 12.5, true, 0.5, 15},
      {"no consumption burns nothing", 0, 5, 12.5, true, 0, 12.5},
      {"not routed: totals kept", 8, 5, 12.5, false, -1, -1},
  };
  // Two segments of 2 km make 4 km. At 8 km/l that burns 0.5 l, which costs 2.50 at 5.00, and with
  // the toll of 12.50 the total is 15. A consumption of 0 must not be divided by: it counts as no
  // fuel, and the toll alone remains.
  for (const auto& c : casos) {
    TelaTeste tela;
    TRota rota(tela);
    Montar(rota, 3, 2);
    rota.Roteirizado = c.roteirizado;
    rota.Veiculo().ConsumoMedio = c.consumo;
    rota.Veiculo().PrecoCombustivel = c.preco;
    rota.CustoPedagio = c.pedagio;
    // The stay counts towards the total time, on top of the 240 s of travel.
    rota.Parada(1).Permanencia = 0.01;
    // -1 is a value the calculation would not give here, so finding it afterwards proves that an
    // unrouted route was left alone.
    rota.ConsumoCombustivel = rota.CustoTotal = -1;
    rota.CalcularTotais();
    EXPECT_DOUBLE_EQ(rota.ConsumoCombustivel, c.litros) << c.nome;
    EXPECT_DOUBLE_EQ(rota.CustoTotal, c.custo) << c.nome;
    if (c.roteirizado) {
      EXPECT_DOUBLE_EQ(rota.DistanciaTotal, 4) << c.nome;
      EXPECT_NEAR(rota.TempoTotal, 240 * kSegundo + 0.01, 1e-12) << c.nome;
    }
  }
}

TEST(RotaHorarios, TrechosMarcados) {
  struct Caso {
    const char* nome;
    std::vector<std::vector<bool>> marcados;  // per segment, its points
    std::string esperado;
  } casos[] = {
      {"none", {{false, false, false}, {false, false, false}}, ""},
      {"within one segment", {{false, true, false}, {false, false, false}}, R"({"iArr":0,"iSeg":1,"fArr":1,"fSeg":0})"},
      {"across two segments", {{false, true, true}, {true, false, false}}, R"({"iArr":0,"iSeg":1,"fArr":1,"fSeg":1})"},
      {"the last point of a segment is not walked", {{false, false, true}, {false, false, false}}, ""},
      {"two stretches",
       {{true, false, false}, {true, false, false}},
       R"({"iArr":0,"iSeg":0,"fArr":0,"fSeg":1},{"iArr":1,"iSeg":0,"fArr":1,"fSeg":1})"},
      {"a run still open at the end is sent",
       {{false, false, false}, {false, true, false}},
       R"({"iArr":1,"iSeg":1,"fArr":1,"fSeg":2})"},
  };
  // iArr and iSeg name the stop and step of the first marked point, fArr and fSeg the walked point
  // where the run ends. The last point of a segment is skipped, so a mark on point 1 of three ends
  // at the next stop's point 0: from 0,1 to 1,0. With no stop to go on to, the run closes at that
  // skipped point, as in 1,2.
  for (const auto& c : casos) {
    TelaTeste tela;
    TRota rota(tela);
    Montar(rota, 3, 3);
    for (size_t s = 0; s < c.marcados.size(); ++s)
      for (size_t j = 0; j < c.marcados[s].size(); ++j)
        rota.Parada(static_cast<int>(s)).Segmento->Ponto(static_cast<int>(j)).Selecionado = c.marcados[s][j];
    // Several stretches are joined by commas without brackets around them, so the caller has to
    // add these to get a valid array.
    EXPECT_EQ(rota.TrechosMarcados(), c.esperado) << c.nome;
  }
}

TEST(RotaHorarios, CidadesDasParadasNaRota) {
  TelaTeste tela;
  TRota rota(tela);
  rota.AdicionarParada(Parada(1, -23.5505199, -46.6333089, 0));
  rota.AdicionarParada(Parada(2, -1, -1, -2));
  rota.AdicionarParada(Parada(3, 0.5, 0.25, 1));
  rota.Parada(0).Descricao = "SÃO PAULO, SP, BR";
  // Out-of-route stops are left out and commas are taken from the names. Coordinates become whole
  // millionths of a degree, cut and not rounded: -23.5505199 gives -23550519, where rounding would
  // give -23550520.
  auto l = rota.ListarCidades();
  ASSERT_EQ(l->GetCount(), 2);
  EXPECT_EQ(l->GetItems(0)->Descricao, "SÃO PAULO SP BR");
  EXPECT_EQ(l->GetItems(0)->Lat, -23550519);
  EXPECT_EQ(l->GetItems(0)->Lon, -46633308);
  EXPECT_EQ(l->GetItems(1)->Lat, 500000);
}

TEST(RotaHorarios, MarcarTrechosDeUmPassoAOutro) {
  struct Caso {
    const char* nome;
    // Stop and step of the start, then stop and step of the end. Both ends belong to the run.
    int pi, si, pf, sf;
    std::vector<std::vector<bool>> passos;  // per segment of the three stops with steps
    std::vector<bool> paradas;              // the four stops' own marks
  } casos[] = {
      {"within one stop", 1, 1, 1, 2, {{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}}, {0, 0, 0, 0}},
      {"end before start: nothing", 2, 0, 1, 3, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, {0, 0, 0, 0}},
      {"across three stops", 0, 2, 2, 1, {{0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 0}}, {0, 1, 1, 0}},
      {"to the last stop, which has no steps", 1, 3, 3, 0, {{0, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}}, {0, 0, 1, 0}},
  };
  for (const auto& c : casos) {
    TelaTeste tela;
    TRota rota(tela);
    Montar(rota, 4, 4);
    // From step 2 of stop 0 to step 1 of stop 2, the first stop gets steps 2 and 3, the middle one
    // all four and the last one steps 0 and 1. The stops reached on the way, 1 and 2, are marked
    // themselves, but not the one where the run starts. An end without steps, like stop 3, stays
    // unmarked.
    rota.MarcarTrechos(c.pi, c.si, c.pf, c.sf, true);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j)
        EXPECT_EQ(rota.Parada(i).Segmento->Ponto(j).Selecionado, c.passos[i][j]) << c.nome << " " << i << "," << j;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rota.Parada(i).Selecionado, c.paradas[i]) << c.nome << " " << i;
    // Unmarking the same run leaves nothing marked.
    rota.MarcarTrechos(c.pi, c.si, c.pf, c.sf, false);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_FALSE(rota.Parada(i).Segmento->Ponto(j).Selecionado) << c.nome;
  }
}
