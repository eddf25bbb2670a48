// The web-map object model: the JSON the pages draw, boxes and containment, point lists, times
// and colours, the line thinning, the corridor, the calibration transform, sectors, pacman points,
// stops, tracks and vehicle markers.
#include <gtest/gtest.h>

#include <cmath>

#include "cliente/web/modelo/unGoogle.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/tabelas/tabela.h"

using namespace cliente::web;

namespace {

GLatLng P(double lat, double lng) {
  GLatLng p;
  SetarGLatLng(p, lat, lng);
  return p;
}

// TDateTime counts in days, so the result serves both as a time of day and as a duration: Hora(0,
// 30, 0) is 30/1440 of a day, and adding it to a date gives a moment on that date.
TDateTime Hora(int h, int m, int s) { return plataforma::CodificarHora(h, m, s); }

// Builds an in-memory table from name and type pairs. The other members of each DefCampo keep
// their defaults, so a test that depends on one of them has to fill its own definitions.
void CriarLocal(tabelas::Tabela& t, std::vector<std::pair<std::string, tabelas::TipoCampo>> campos) {
  std::vector<tabelas::DefCampo> defs;
  for (auto& [nome, tipo] : campos) {
    tabelas::DefCampo d;
    d.Nome = nome;
    d.Tipo = tipo;
    defs.push_back(d);
  }
  t.CriarLocal(defs);
}

}  // namespace

// An address lookup's answer as the screens show it: blank parts left out, nothing at all when
// the lookup found no state, city or street (never bare arrows).
TEST(ModeloTextos, LogradouroSemPartesEmBranco) {
  struct Caso {
    const char *estado, *cidade, *endereco;
    bool html;
    const char* esperado;
  };
  // Each part is trimmed before it is judged blank, so "  " counts as missing and " Rua B " loses
  // its outer spaces. With html set, the parts are escaped but the joining arrows are not: the ">"
  // of "->" stays as it is while "<b>&" becomes entities.
  const Caso casos[] = {
      {"SP", "SAO PAULO", "RUA A", false, "SP -> SAO PAULO -> RUA A"},
      {"", "", "", false, ""},
      {"  ", " ", "", true, ""},
      {"SP", "", "", false, "SP"},
      {"", "Curitiba", " Rua B ", false, "Curitiba -> Rua B"},
      {"PR", "Curitiba", "Rua <b>&", true, "PR -> Curitiba -> Rua &lt;b&gt;&amp;"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(TextoLogradouro(c.estado, c.cidade, c.endereco, c.html), c.esperado)
        << c.estado << "|" << c.cidade << "|" << c.endereco;
}

TEST(ModeloPosicoes, PosicoesSaoNumerosComSeisDecimais) {
  // Coordinates are rounded to six decimals and stay floating-point numbers in the JSON, so a
  // whole degree is written -180.0. A tiny negative such as -0.0000001 rounds to negative zero,
  // which must come out as plain 0.0.
  struct Caso {
    double lat, lng;
    const char* json;
  } casos[] = {
      {0.0000004, -180, R"({"lat":0.0,"lng":-180.0})"},
      {-23.5, -46.625, R"({"lat":-23.5,"lng":-46.625})"},
      {-0.0000001, 0.0000001, R"({"lat":0.0,"lng":0.0})"},
      {-25.4312345678, -49.2712344, R"({"lat":-25.431235,"lng":-49.271234})"},
  };
  for (const auto& c : casos) EXPECT_EQ(LatLngToString(c.lat, c.lng), c.json) << c.lat << "," << c.lng;
  // Negative zero compares equal to zero, so an ordinary comparison would pass either way; only
  // the sign bit shows that the sign was dropped.
  EXPECT_FALSE(std::signbit(PosicaoJSON(-0.0, -0.0)["lat"].get<double>()));
  // Unlike the JSON form, this text keeps all six decimals, trailing zeros included.
  EXPECT_EQ(FormatarCoordenada(-0.0000001), "0.000000");
  EXPECT_EQ(FormatarCoordenada(-23.5), "-23.500000");
}

TEST(ModeloPosicoes, CaixaCresceUneEEscreveSwNe) {
  // The first Extend must set all four sides. Were the new box's zeros taken as a real point,
  // North would stay at 0 instead of -23.4 and East at 0 instead of -46.6.
  GBounds b;
  b.Extend(P(-23.5, -46.6));
  b.Extend(P(-23.4, -46.7));
  EXPECT_DOUBLE_EQ(b.North(), -23.4);
  EXPECT_DOUBLE_EQ(b.South(), -23.5);
  EXPECT_DOUBLE_EQ(b.East(), -46.6);
  EXPECT_DOUBLE_EQ(b.West(), -46.7);
  EXPECT_EQ(b.ToString(), R"({"sw":{"lat":-23.5,"lng":-46.7},"ne":{"lat":-23.4,"lng":-46.6}})");

  // North and South both 0 count as unset, whatever East and West hold.
  GBounds z;
  // These leftovers must be thrown away by the first Extend. If they were kept, the box would
  // still reach from -5 to 5 in longitude instead of shrinking to the single point 1,2.
  z.NorthEast.Longitude = 5;
  z.SouthWest.Longitude = -5;
  z.Extend(P(1, 2));
  EXPECT_EQ(z.North(), 1);
  EXPECT_EQ(z.South(), 1);
  EXPECT_EQ(z.East(), 2);
  EXPECT_EQ(z.West(), 2);

  // The text form lists north, east, south, west, in that order. A field that is not a number
  // raises an error instead of being read as zero.
  GBounds t("10;20;-10;-20");
  EXPECT_EQ(t.North(), 10);
  EXPECT_EQ(t.East(), 20);
  EXPECT_EQ(t.South(), -10);
  EXPECT_EQ(t.West(), -20);
  EXPECT_THROW(GBounds("10;x;-10;-20"), EConvertError);

  GBounds vazia;
  EXPECT_TRUE(vazia.Vazio());
  // Union on an unset box takes over the other box. The zeros of the unset one are not merged in
  // as a position.
  vazia.Union(t);
  EXPECT_EQ(vazia.North(), 10);
  // Edges belong to the box: 10,-20 is exactly its north-west corner and counts as inside, while
  // latitude 10.1 is already out.
  EXPECT_TRUE(t.Contem(P(10, -20)));
  EXPECT_FALSE(t.Contem(P(10.1, 0)));
  EXPECT_TRUE(t.Intersecta(GBounds("30;5;-30;-5")));  // a cross: no corner inside either
  EXPECT_FALSE(t.Intersecta(GBounds("30;50;20;40")));
  EXPECT_EQ(t.Centro().Latitude, 0);
}

TEST(ModeloPosicoes, PoligonoQuadradoSegueAsRegrasDeMeiaAbertura) {
  // Starting from the north side: a box still at latitude 0 counts as unset.
  GArrayLatLng q("1,0;1,1;0,1;0,0");
  // The ring is moved into the polygon, so q must not be used afterwards. The options arrive with
  // a bare key and single quotes and are written out as strict JSON.
  GPolygon poligono(std::move(q), "{color:'red'}");
  struct Caso {
    double lat, lng;
    bool dentro;
  } casos[] = {{0.5, 0.5, true}, {0.5, 1.5, false}, {1, 0.5, true}, {0.5, 1, true}, {0, 0.5, false}, {0.5, 0, false}};
  // The north and east edges count as inside, the south and west edges as outside. A point on the
  // edge shared by two squares set side by side therefore belongs to one of them and is not
  // counted twice.
  for (const auto& c : casos) EXPECT_EQ(poligono.Contem(P(c.lat, c.lng)), c.dentro) << c.lat << "," << c.lng;
  EXPECT_EQ(poligono.ToString(0),
            R"({"pontos":[{"lat":1.0,"lng":0.0},{"lat":1.0,"lng":1.0},{"lat":0.0,"lng":1.0},{"lat":0.0,"lng":0.0}],)"
            R"("opcoes":{"color":"red"}})");
  EXPECT_TRUE(poligono.Exibido);
}

TEST(ModeloPosicoes, ListaDeTextoValidadeEDistancia) {
  // Empty text gives an empty list, but a trailing semicolon is an error because it announces a
  // further point that has no numbers.
  EXPECT_EQ(GArrayLatLng("").Count(), 0);
  EXPECT_EQ(GArrayLatLng("-23.5,-46.6").Count(), 1);
  GArrayLatLng dois("-23.5,-46.6;-23.6,-46.7");
  ASSERT_EQ(dois.Count(), 2);
  EXPECT_DOUBLE_EQ(dois.Last().Longitude, -46.7);
  EXPECT_THROW(GArrayLatLng("-23.5,-46.6;"), EConvertError);
  // Distancia is rounded to a whole number, so the unrounded distance between the two points has
  // to be rounded before comparing. This comes before RemoverPrimeiro, which takes a point out of
  // the list.
  EXPECT_EQ(dois.Distancia(), std::nearbyint(DistanciaLatLng(dois.First(), dois.Last())));
  EXPECT_TRUE(dois.Igual(*dois.Clone()));
  EXPECT_EQ(dois.RemoverPrimeiro().Latitude, -23.5);
  EXPECT_EQ(dois.Count(), 1);

  struct Caso {
    double lat, lng;
    // Position 0,0 stands for "no position" and is invalid although it lies within range. The
    // limits themselves are valid: 90,180 passes and 90.0001 does not.
    bool invalido;
  } casos[] = {{0, 0, true}, {90, 180, false}, {90.0001, 0, true}, {-23, -181, true}};
  for (const auto& c : casos) EXPECT_EQ(GLatLngInvalido(P(c.lat, c.lng)), c.invalido) << c.lat;
}

TEST(ModeloPosicoes, ListaDeTabelaLeTempoParadoEInformacao) {
  using tabelas::TipoCampo;
  tabelas::Tabela t;
  CriarLocal(t, {{"CODIGO", TipoCampo::Inteiro},
                 {"LATITUDE", TipoCampo::Inteiro},
                 {"LONGITUDE", TipoCampo::Inteiro},
                 {"DATAHORA", TipoCampo::DataHora},
                 {"VELOCIDADE", TipoCampo::Inteiro},
                 {"PARADO", TipoCampo::Texto},
                 {"TEMPOMOVIMENTO", TipoCampo::Inteiro}});
  const TDateTime dia = plataforma::CodificarData(2026, 3, 1);
  struct Linha {
    int lat;
    TDateTime hora;
    // Latitudes are stored as whole millionths of a degree, so -23500000 reads as -23.5. The first
    // row is stopped at 10:00 and the next comes at 10:05, which gives it five minutes stopped.
    // The step of 0.0135 degree is about 1.5 km, and the third row repeats the second's position
    // to give a distance of 0m.
    const char* parado;
  } linhas[] = {{-23500000, Hora(10, 0, 0), "T"}, {-23513500, Hora(10, 5, 0), "F"}, {-23513500, Hora(10, 6, 0), "T"}};
  int codigo = 1;
  for (const auto& l : linhas) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", codigo++);
    t.DefinirValor("LATITUDE", l.lat);
    t.DefinirValor("LONGITUDE", -46600000);
    t.DefinirValor("DATAHORA", dia + l.hora);
    t.DefinirValor("VELOCIDADE", 40);
    t.DefinirValor("PARADO", l.parado);
    t.DefinirValor("TEMPOMOVIMENTO", 0);
    t.Gravar();
  }
  GArrayLatLng pontos(t);
  ASSERT_EQ(pontos.Count(), 3);
  EXPECT_DOUBLE_EQ(pontos.Items[0].Latitude, -23.5);
  EXPECT_EQ(pontos.Items[2].Codigo, 3);
  // The stopped time comes from subtracting two date-times, which leaves rounding in the last
  // digits; 1e-9 of a day is under a tenth of a millisecond.
  EXPECT_NEAR(pontos.Items[0].TempoParado, Hora(0, 5, 0), 1e-9);
  EXPECT_EQ(pontos.Items[1].TempoParado, 0);
  EXPECT_EQ(pontos.Items[2].TempoParado, 0);  // the last row has no next one
  EXPECT_NE(pontos.Items[1].Informacao.find("Distância: <b>1.50Km</b>"), std::string::npos)
      << pontos.Items[1].Informacao;
  EXPECT_NE(pontos.Items[1].Informacao.find("05m00s"), std::string::npos);
  EXPECT_NE(pontos.Items[2].Informacao.find("<b>0m</b>"), std::string::npos);

  // Without LONGITUDE nothing is read and nothing is raised.
  tabelas::Tabela sem;
  CriarLocal(sem, {{"LATITUDE", TipoCampo::Inteiro}});
  sem.Acrescentar();
  sem.DefinirValor("LATITUDE", 1);
  sem.Gravar();
  // The three readers treat the missing column differently: the list comes back empty,
  // DataTableToGLatLngString raises EDatabaseError, and DataSetToGLatLngString returns empty text.
  // A caller that swaps one for another must change its error handling too.
  EXPECT_EQ(GArrayLatLng(sem).Count(), 0);
  EXPECT_THROW(DataTableToGLatLngString(sem), EDatabaseError);
  EXPECT_EQ(DataSetToGLatLngString(sem), "");
}

TEST(ModeloTextos, TemposCoresENomes) {
  // The formats differ in which zero parts they drop. TempoToStrHMS leaves out every zero part, so
  // 1:00:05 is "01h05s"; TempoToStrHM ignores seconds but keeps "00m" after an hour, and gives
  // empty text below one minute. With days present, DuracaoToStr writes all its parts, so 2.5 days
  // is "02d12h00m00s".
  EXPECT_EQ(TempoToStrHMS(Hora(0, 0, 7)), "07s");
  EXPECT_EQ(TempoToStrHMS(Hora(1, 0, 5)), "01h05s");
  EXPECT_EQ(TempoToStrHMS(Hora(2, 5, 9)), "02h05m09s");
  EXPECT_EQ(TempoToStrHM(Hora(1, 0, 5)), "01h00m");
  EXPECT_EQ(TempoToStrHM(Hora(0, 0, 5)), "");
  EXPECT_EQ(DuracaoToStr(2.5), "02d12h00m00s");
  EXPECT_EQ(DuracaoToStr(12.25), "12d06h00m00s");
  EXPECT_EQ(DuracaoToStrDHM(Hora(0, 30, 0)), "30m");

  // The number holds its bytes in the opposite order to the HTML text: red is the lowest byte and
  // blue the highest, so "#FF8000" is 0x0080FF. Quotes around the text are accepted on reading.
  EXPECT_EQ(HTMLToColor("\"#FF8000\""), 0x0080FF);
  EXPECT_EQ(ColorToHTML(0x0080FF), "#FF8000");
  EXPECT_EQ(ColorToHTMLAspas(0xFF0000), "\"#0000FF\"");
  // The message is checked as well as the type, because it shows both the text as given and what
  // was left after stripping the "#".
  try {
    HTMLToColor("#FFF");
    FAIL() << "#FFF accepted";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "HTML Color em formato inválido: #FFF -> FFF");
  }
  EXPECT_THROW(HTMLToColor("#GG0000"), EConvertError);

  // Accents are removed, spaces stay, and the other punctuation turns into underscores.
  EXPECT_EQ(RemoverCaracteresEspeciais("Av. São-João/1"), "Av_ Sao_Joao_1");
  EXPECT_EQ(RemoverAcentos("ÀÇÜ àçü"), "ACU acu");
  EXPECT_EQ(RemoverEspacos(" a b "), "ab");
  // Fields are counted from 0 and an empty field keeps its place, so "d" is field 3. Asking past
  // the last field gives empty text, which looks the same as a field that is really empty.
  EXPECT_EQ(ExtrairCampo("a;b;;d", 1, ";"), "b");
  EXPECT_EQ(ExtrairCampo("a;b;;d", 3, ";"), "d");
  EXPECT_EQ(ExtrairCampo("a;b;;d", 4, ";"), "");
  EXPECT_EQ(EscaparHTML("<img src=x onerror=\"a('b')\">&"),
            "&lt;img src=x onerror=&quot;a(&#39;b&#39;)&quot;&gt;&amp;");

  TIntegerList l;
  l.Add(42);
  l.Add(7);
  // FormatarItem pads with zeros while GetItemStr gives the plain number, so the two texts must
  // not be compared with each other. Items stay in the order they were added: 7 is at index 1
  // behind 42.
  EXPECT_EQ(TIntegerList::FormatarItem(42), "000000000000042");
  EXPECT_EQ(l.IndexOf(7), 1);
  EXPECT_EQ(l.GetItemStr(0), "42");
  l.Remover(42);
  EXPECT_FALSE(l.Exist(42));
  EXPECT_EQ(l.GetItem(0), 7);
}

TEST(ModeloTextos, OpcoesViramObjeto) {
  GArrayLatLng pts("-23.5,-46.6;-23.51,-46.61");
  // The doubled outer braces are reduced to one pair in Opcoes. Bare, single-quoted and
  // double-quoted keys are all accepted, and the keys keep their order in the JSON.
  GPolyline linha(std::move(pts), "{{strokeColor:\"#FF0000\", 'strokeOpacity': 0.5, strokeWeight:3, geodesic:true}}");
  EXPECT_EQ(linha.Opcoes, "{strokeColor:\"#FF0000\", 'strokeOpacity': 0.5, strokeWeight:3, geodesic:true}");
  EXPECT_EQ(linha.ToString(0),
            R"({"pontos":[{"lat":-23.5,"lng":-46.6},{"lat":-23.51,"lng":-46.61}],)"
            R"("opcoes":{"strokeColor":"#FF0000","strokeOpacity":0.5,"strokeWeight":3,"geodesic":true}})");
  ASSERT_TRUE(linha.PontosExibidos);
  EXPECT_EQ(linha.PontosExibidos->Count(), 2);
  EXPECT_DOUBLE_EQ(linha.Bounds.North(), -23.5);
  // Options are read as data and are not run as script, so a function call is refused, and so is
  // text that ends before its closing brace. Empty text is valid and means no options.
  EXPECT_THROW(OpcoesParaJSON("{a:alert(1)}"), EConvertError);
  EXPECT_THROW(OpcoesParaJSON("{a:1"), EConvertError);
  EXPECT_EQ(OpcoesParaJSON("").dump(), "{}");
  // The page's constants in the tracks', areas' and routes' options; other bare names still fail.
  EXPECT_EQ(OpcoesParaJSON("{clickable:1,zIndex: POLYLINE_ZINDEX, geodesic: POLYLINE_GEODESIC,add:0,"
                           "strokeColor:\"#666666\"}")
                .dump(),
            R"({"clickable":1,"zIndex":2,"geodesic":true,"add":0,"strokeColor":"#666666"})");
  EXPECT_EQ(OpcoesParaJSON("{fillColor:\"#00FF00\",clickable:1, zIndex: POLYGON_ZINDEX}")["zIndex"], 1);
  EXPECT_THROW(OpcoesParaJSON("{zIndex: MARKER_ZINDEX}"), EConvertError);
  EXPECT_THROW(OpcoesParaJSON("{a:window_x}"), EConvertError);
}

TEST(ModeloGeometria, SimplificacaoMantemPontasEOQueSeAfasta) {
  GArrayLatLng dois("0,0;0,1");
  // The argument is the distance in metres a point may stand off the line before it has to be
  // kept. Two points cannot be thinned, whatever the tolerance, and a tolerance of 0 removes
  // nothing, even a point lying exactly on the line.
  EXPECT_TRUE(dois.Simplificar(100)->Igual(dois));
  GArrayLatLng colineares("0,0;0,0.001;0,0.002");
  EXPECT_TRUE(colineares.Simplificar(0)->Igual(colineares));
  EXPECT_TRUE(colineares.Simplificar(1)->Igual(GArrayLatLng("0,0;0,0.002")));
  // The middle point 50 m off the chord.
  GArrayLatLng zigue;
  zigue.Add(P(0, 0));
  // 50 * 360 / 40075016.69 is about 0.000449 degree of latitude, which puts this point 50 m from
  // the line between the ends. A tolerance of 10 therefore keeps it and one of 100 drops it.
  zigue.Add(P(50 * 360.0 / 40075016.685578486, 0.005));
  zigue.Add(P(0, 0.01));
  EXPECT_EQ(zigue.Simplificar(10)->Count(), 3);
  EXPECT_EQ(zigue.Simplificar(100)->Count(), 2);
  // 200 degrees apart in longitude weigh as 160.
  GArrayLatLng longe;
  longe.Add(P(0, -100));
  longe.Add(P(0.0000001, 0));
  longe.Add(P(0, 100));
  EXPECT_EQ(longe.Simplificar(1)->Count(), 2);

  // A zigzag of 10,500 points, every one far from its neighbours' chord: every point is kept,
  // past a kept list of 10,001 entries.
  GArrayLatLng grande;
  for (int i = 0; i < 10500; ++i) grande.Add(P(i % 2 ? 0.001 : -0.001, i * 0.0001));
  auto r = grande.Simplificar(1);
  EXPECT_TRUE(r->Igual(grande));
}

TEST(ModeloGeometria, AzimuteProjecaoEDistancias) {
  // Bearings run clockwise from north in the range 0 to 360, so west is 270 and not -90. Arguments
  // are latitude first: P(0, 1) lies east of the origin.
  EXPECT_EQ(Azimute(P(0, 0), P(0, 1)), 90);
  EXPECT_EQ(Azimute(P(0, 0), P(1, 0)), 0);
  EXPECT_EQ(Azimute(P(0, 0), P(0, -1)), 270);
  EXPECT_EQ(Azimute(P(0, 0), P(-1, 0)), 180);

  // The first argument is the point, the other two are the line. Degrees are treated as flat
  // coordinates: the foot of 1,0 on the diagonal from 0,0 to 1,1 is 0.5,0.5.
  const GLatLng f = ProjecaoPerpendicular(P(-23.4, -46.55), P(-23.5, -46.6), P(-23.5, -46.5));
  EXPECT_DOUBLE_EQ(f.Latitude, -23.5);
  EXPECT_DOUBLE_EQ(f.Longitude, -46.55);
  const GLatLng g = ProjecaoPerpendicular(P(1, 0), P(0, 0), P(1, 1));
  EXPECT_NEAR(g.Latitude, 0.5, 1e-12);
  EXPECT_NEAR(g.Longitude, 0.5, 1e-12);

  const GLatLng a = P(-23.5, -46.6), b = P(-23.5, -46.59), alem = P(-23.5, -46.58);
  // The nearest place is limited to the segment. alem lies on the line's extension past b, so its
  // distance is measured to b and is not zero; acima has its foot between the ends and is measured
  // to that foot.
  EXPECT_DOUBLE_EQ(DistanciaPontoSegmento(alem, a, b), DistanciaLatLng(alem, b));
  const GLatLng acima = P(-23.499, -46.595);
  EXPECT_DOUBLE_EQ(DistanciaPontoSegmento(acima, a, b), DistanciaLatLng(acima, P(-23.5, -46.595)));
  GArrayLatLng linha;
  linha.Add(a);
  linha.Add(b);
  linha.Add(P(-23.49, -46.59));
  EXPECT_DOUBLE_EQ(linha.DistanciaPonto(alem), DistanciaLatLng(alem, b));
}

TEST(ModeloGeometria, CorredorFiltraEQueima) {
  // The radius of 25 becomes a margin of 250 millionths of a degree around both ends, since the
  // table stores positions in millionths: the north limit is -23500000 + 250 = -23499750. The
  // comparisons are strict, and rows already marked are left out.
  TAreaPontos area(P(-23.5, -46.6), P(-23.5, -46.59), 25);
  EXPECT_EQ(area.toFilter(),
            "LATITUDE < -23499750 AND LATITUDE > -23500250 AND LONGITUDE < -46589750 AND LONGITUDE > -46600250 "
            "AND QUEIMADO = 'F'");

  using tabelas::TipoCampo;
  tabelas::Tabela pacman, queimados;
  CriarLocal(pacman, {{"CODIGO", TipoCampo::Inteiro},
                      {"LATITUDE", TipoCampo::Inteiro},
                      {"LONGITUDE", TipoCampo::Inteiro},
                      {"RAIO", TipoCampo::Inteiro},
                      {"QUEIMADO", TipoCampo::Texto}});
  CriarLocal(queimados, {{"CODIGOPACMAN", TipoCampo::Inteiro}});
  // The last member is the expected outcome. In metres, candidate 3 is about 20 past the end and
  // candidate 5 about 15 from the start, both within 25, while candidate 4 is about 100 past the
  // end.
  struct Candidato {
    int codigo;
    double lat, lng;
    int raio;
    bool queima;
  } candidatos[] = {
      {1, -23.4998, -46.595, 25, true},   // 0.0002 north of the middle: the band
      {2, -23.4997, -46.595, 25, false},  // 0.0003 north: outside the band (and the filter box)
      {3, -23.5, -46.5898, 25, true},     // on the line beyond the end, within its radius
      {4, -23.5, -46.5890, 25, false},    // on the line beyond the end, too far
      {5, -23.5001, -46.6001, 25, true},  // beside the start
  };
  for (const auto& c : candidatos) {
    pacman.Acrescentar();
    pacman.DefinirValor("CODIGO", c.codigo);
    // Rounding matters here: a product such as -23.4998 * 1e6 may fall just short of the whole
    // number, and truncating it would shift the stored position by one millionth.
    pacman.DefinirValor("LATITUDE", static_cast<int64_t>(std::llround(c.lat * 1e6)));
    pacman.DefinirValor("LONGITUDE", static_cast<int64_t>(std::llround(c.lng * 1e6)));
    pacman.DefinirValor("RAIO", c.raio);
    pacman.DefinirValor("QUEIMADO", "F");
    pacman.Gravar();
    area.Add(TAreaPontos::TCandidato{c.codigo, c.lat, c.lng, c.raio});
  }
  // Besides marking rows and recording their codes, Queimar rewrites the area's own ends: the
  // segment is turned to lie along the longitude axis, with both latitudes at 0. Inicio and Fim no
  // longer hold map positions afterwards, so toFilter needs a fresh area, as built further down.
  area.Queimar(pacman, queimados);
  EXPECT_DOUBLE_EQ(area.Inicio.Latitude, 0);
  EXPECT_GT(area.Fim.Longitude, 0);
  EXPECT_NEAR(area.Fim.Latitude, 0, 1e-12);
  // The rows are looked up one by one, and a filter still in force could hide those outside the
  // box or already marked "T".
  pacman.DefinirFiltrado(false);
  for (const auto& c : candidatos) {
    ASSERT_TRUE(pacman.Localizar("CODIGO", {c.codigo}));
    EXPECT_EQ(pacman.ValorCampo("QUEIMADO").ComoTexto(), c.queima ? "T" : "F") << c.codigo;
  }
  EXPECT_EQ(queimados.QuantidadeRegistros(), 3);
  queimados.Primeiro();
  EXPECT_EQ(queimados.ValorCampo("CODIGOPACMAN").ComoInteiro(), 1);

  // The filter box of the step lets the 0.0003 candidate through? It must not.
  tabelas::Tabela filtro;
  CriarLocal(filtro,
             {{"LATITUDE", TipoCampo::Inteiro}, {"LONGITUDE", TipoCampo::Inteiro}, {"QUEIMADO", TipoCampo::Texto}});
  // At latitude limit -23499750 the first row, -23499800, is inside and the second, -23499700, is
  // out.
  for (int lat : {-23499800, -23499700}) {
    filtro.Acrescentar();
    filtro.DefinirValor("LATITUDE", lat);
    filtro.DefinirValor("LONGITUDE", -46595000);
    filtro.DefinirValor("QUEIMADO", "F");
    filtro.Gravar();
  }
  filtro.DefinirFiltro(TAreaPontos(P(-23.5, -46.6), P(-23.5, -46.59), 25).toFilter());
  filtro.DefinirFiltrado(true);
  EXPECT_EQ(filtro.QuantidadeRegistros(), 1);
}

TEST(ModeloGeometria, CalibradorLevaOTrianguloAoOutro) {
  const GLatLng A = P(-25.40, -49.30), B = P(-25.45, -49.25), C = P(-25.42, -49.20);
  const GLatLng D = P(-25.4010, -49.2990), E = P(-25.4512, -49.2485), F = P(-25.4205, -49.1988);
  GArrayLatLng seis;
  // Calcular expects six points as alternating pairs, each source followed by its target. Passing
  // the three sources first and then the three targets would pair the wrong points.
  for (const auto& p : {A, D, B, E, C, F}) seis.Add(p);
  GCalibrador cal;
  cal.Calcular(seis);
  const std::pair<GLatLng, GLatLng> pares[] = {{A, D}, {B, E}, {C, F}};
  for (const auto& [de, para] : pares) {
    const GLatLng r = cal.Corrigir(de, false);
    EXPECT_NEAR(r.Latitude, para.Latitude, 1e-9);
    EXPECT_NEAR(r.Longitude, para.Longitude, 1e-9);
  }
  // With true, the correction found at the point is subtracted instead of added, which is not the
  // exact inverse of the transform. B moves from -25.45 to -25.4512, so the reversed result is
  // -25.45 + 0.0012 = -25.4488.
  const GLatLng inv = cal.Corrigir(B, true);
  EXPECT_NEAR(inv.Latitude, 2 * B.Latitude - E.Latitude, 1e-9);
  EXPECT_NEAR(inv.Longitude, 2 * B.Longitude - E.Longitude, 1e-9);
  // The middle of A and C lands between D and F (affine in between).
  const GLatLng m = cal.Corrigir(PontoMedio(A, C), false);
  EXPECT_NEAR(m.Latitude, (D.Latitude + F.Latitude) / 2, 1e-3);

  GHistorico h(GArrayLatLng("-25.40,-49.30;-25.45,-49.25"), "");
  // The track keeps a pointer to the calibrator, which must outlive it; cal is declared first and
  // is therefore destroyed last.
  h.Calibrador = &cal;
  auto corrigida = h.CorrigirPolyline();
  EXPECT_EQ(corrigida->Opcoes, "{}");
  EXPECT_NEAR(corrigida->Pontos.Items[1].Latitude, E.Latitude, 1e-9);
}

TEST(ModeloObjetos, SetorEPacman) {
  // A sector without areas still returns a bounds object, an unset one, so its callers need no
  // null check. MenorDistancia has nothing to measure and throws instead of returning a made-up
  // distance.
  GSetor vazio;
  vazio.Codigo = 5;
  EXPECT_EQ(vazio.ToString(0), R"({"codigo":5,"areas":[]})");
  EXPECT_TRUE(vazio.GetBounds()->Vazio());
  EXPECT_THROW(vazio.MenorDistancia(P(0, 0)), std::out_of_range);

  GSetor setor;
  setor.Codigo = 12;
  setor.Areas.Add(std::make_unique<GPolygon>(GArrayLatLng("1,0;1,1;0,1;0,0"), "{}"));
  setor.Areas.Add(std::make_unique<GPolygon>(GArrayLatLng("2,2;2,3;3,3;3,2"), "{}"));
  EXPECT_TRUE(setor.ContemPonto(2.5, 2.5));
  // This point is within the joint box, which spans 0 to 3, but lies in the gap between the two
  // squares. Containment has to be decided by the areas, not by the box.
  EXPECT_FALSE(setor.ContemPonto(1.5, 1.5));
  EXPECT_DOUBLE_EQ(setor.GetBounds()->North(), 3);
  EXPECT_DOUBLE_EQ(setor.GetBounds()->West(), 0);
  EXPECT_EQ(setor.ToJSON(0)["areas"].size(), 2u);
  EXPECT_TRUE(setor.Exibido);
  EXPECT_GT(setor.MenorDistancia(P(1.5, 0.5)), 0);

  GPacman p;
  p.Tipo = "DS";
  p.Queimado = true;
  p.Sequencia = 3;
  p.Raio = 25;
  // Quotes and tags in a street name must reach the balloon as text, so the checks below look for
  // the escaped form and for the absence of a real tag.
  p.Rua = "Rua \"A\" </script><img src=x onerror=alert(1)>";
  SetarGLatLng(p.Posicao, -23.5, -46.6);
  // The flag asks for burned points to be shown in yellow; it changes nothing for a point that is
  // not burned. Otherwise the type decides: "DS" is blue, "DN" red, and an unknown type such as
  // "XX" is green and described as Manual.
  EXPECT_EQ(p.ToJSON(true)["cor"], "yellow");
  EXPECT_EQ(p.ToJSON(false)["cor"], "blue");
  const Json j = p.ToJSON(true);
  EXPECT_EQ(j["sequencia"], "3");
  EXPECT_EQ(j["raio"], 25);
  EXPECT_EQ(j["tipo"], "DS");
  EXPECT_EQ(j["html"].get<std::string>().find("<img"), std::string::npos);
  EXPECT_NE(j["html"].get<std::string>().find("&lt;/script&gt;&lt;img src=x"), std::string::npos);
  p.Tipo = "XX";
  EXPECT_NE(p.InfoHTML().find("Tipo: Manual"), std::string::npos);
  EXPECT_EQ(p.CorTexto(false), "green");
  p.Tipo = "DN";
  p.Queimado = false;
  EXPECT_EQ(p.CorTexto(false), "red");
  EXPECT_EQ(p.CorTexto(true), "red");

  GArrayPacman lista;
  // The list passes this setting to its items, so one switch recolours the burned points and
  // leaves the others in the colour of their type.
  lista.ColorirQueimados = true;
  auto q = std::make_unique<GPacman>();
  q->Queimado = true;
  lista.Add(std::move(q));
  lista.Add(std::make_unique<GPacman>());
  EXPECT_EQ(lista.ToJSON()[0]["cor"], "yellow");
  EXPECT_EQ(lista.ToJSON()[1]["cor"], "red");
}

TEST(ModeloObjetos, ParadasEHistoricos) {
  const TDateTime dia = plataforma::CodificarData(2026, 3, 1);
  GListaPontosParada paradas(dia + Hora(8, 0, 0), dia + Hora(18, 0, 0));
  auto nova = [&](TDateTime inicio, double lat) {
    auto p = std::make_unique<GPontoParada>();
    p->Inicio = inicio;
    p->Fim = inicio + Hora(0, 10, 0);
    p->Tempo = Hora(0, 10, 0);
    p->Latitude = lat;
    return p;
  };
  auto noFim = nova(dia + Hora(18, 0, 0), 1);
  // Adicionar takes the pointer by reference and empties it only on success; a refused stop stays
  // with the caller. The end of the period is included. A second stop with the same start is a
  // duplicate even at another latitude, and one starting a second before the period is refused.
  EXPECT_TRUE(paradas.Adicionar(noFim));
  EXPECT_FALSE(noFim);
  auto repetida = nova(dia + Hora(18, 0, 0), 2);
  EXPECT_FALSE(paradas.Adicionar(repetida));
  ASSERT_TRUE(repetida);
  auto antes = nova(dia + Hora(7, 59, 59), 1);
  EXPECT_FALSE(paradas.Adicionar(antes));
  EXPECT_EQ(paradas.Count(), 1);
  EXPECT_NEAR(paradas.TempoTotal(), Hora(0, 10, 0), 1e-12);
  const Json j = paradas.GetItem(0)->ToJSON();
  EXPECT_EQ(j["title"], "10m00s");
  EXPECT_EQ(j["html"],
            "<b>Ponto de Parada</b><br />Início: <b>01/03/26 18:00:00</b><br/>Fim: <b>01/03/26 "
            "18:10:00</b><br/>Tempo: <b>10m00s</b>");
  EXPECT_TRUE(paradas.Clone()->Igual(paradas));

  auto trilha = [&](int hora) {
    GArrayLatLng pts;
    pts.AddPonto(0, 0, dia + Hora(hora, 0, 0), 0, 0, "", "");
    pts.AddPonto(0, 0.01, dia + Hora(hora, 30, 0), 0, 0, "", "");
    return std::make_unique<GHistorico>(std::move(pts), "");
  };
  GArrayHistorico lista;
  // With true, a track is placed by its start time and goes after those with the same start: 11h
  // lands at index 1 and the second 12h at index 3. With false it is appended, so the 9h track
  // ends up last at index 4 and the first track is still the 10h one.
  lista.AdicionarOrdenado(trilha(10), true);
  lista.AdicionarOrdenado(trilha(12), true);
  EXPECT_EQ(lista.AdicionarOrdenado(trilha(11), true), 1);
  EXPECT_EQ(lista.AdicionarOrdenado(trilha(12), true), 3);
  EXPECT_EQ(lista.AdicionarOrdenado(trilha(9), false), 4);
  GHistorico& h = *lista.Primeiro();
  // "HM" in either case selects the duration format with unit letters; other text is used as a
  // time pattern, in which "nn" stands for minutes.
  EXPECT_EQ(h.TempoFormatado("hm"), h.TempoFormatado("HM"));
  EXPECT_EQ(h.TempoFormatado("HM"), "30m");
  EXPECT_EQ(h.TempoFormatado("hh:nn"), "00:30");
  EXPECT_EQ(h.DistanciaToStr(), "1.11Km");
}

TEST(ModeloObjetos, MarcadoresDeVeiculos) {
  TVeiculoGoogle v(7, 2);
  v.Identificacao = "N0000007 \"</script>";
  v.Operacoes.Add(3);
  v.Operacoes.Add(4);
  TipoGeoReferenciamento_Intf::TPontoPeriodico pp;
  // Tracking points carry whole millionths of a degree, which AtualizarDados converts to degrees:
  // -25430000 becomes -25.43.
  pp.Latitude = -25430000;
  pp.Longitude = -49270000;
  pp.Velocidade = 42;
  pp.Logradouro = "Rua X";
  v.AtualizarDados(pp);
  EXPECT_TRUE(v.Alterado);
  EXPECT_EQ(v.ToString(), R"({"latlng":{"lat":-25.43,"lng":-49.27},"id":7,"operacoes":[3,4],"grupo":2,)"
                          R"("title":"N0000007 \"</script>"})");
  EXPECT_TRUE(v.Exibido);
  v.Icone = "caminhao.png";
  v.IconeLargura = 32;
  v.IconeAltura = 24;
  v.CodigoTipo = 9;
  const Json j = v.ToJSON();
  EXPECT_EQ(j["icone"], "caminhao.png");
  EXPECT_EQ(j["iconeHeight"], 24);
  EXPECT_EQ(j["codigoTipo"], 9);
  v.SetarTexto("");
  EXPECT_FALSE(v.Alterado);

  // The line break has to turn into a space and the tag into text, which is why the later check
  // expects "linha 1 &lt;img" on one line. A note made of blanks leaves out its label as well.
  v.Observacao = "linha 1\r\n<img src=x onerror=alert(1)>";
  v.Descricao = "Caminhão & cia";
  const std::string balao = InfoVeiculoHTML(v);
  EXPECT_EQ(balao.find("<img"), std::string::npos);
  EXPECT_EQ(balao.find("\r\n"), std::string::npos);
  EXPECT_NE(balao.find("Caminhão &amp; cia"), std::string::npos);
  EXPECT_NE(balao.find("linha 1 &lt;img"), std::string::npos);
  v.Observacao = "   ";
  EXPECT_EQ(InfoVeiculoHTML(v).find("Observação"), std::string::npos);

  // The copy is partial: the operations come along, but the type code and the note do not. Code
  // that needs those on the clone must set them itself.
  auto clone = v.Clone();
  EXPECT_EQ(clone->CodigoTipo, 0);
  EXPECT_EQ(clone->Observacao, "");
  EXPECT_TRUE(clone->Operacoes.Exist(4));

  TTipoVeiculoGoogle tipo(9);
  tipo.Icone = "t.png";
  EXPECT_EQ(tipo.ToString(), R"({"id":9,"icone":"t.png","iconeWidth":0,"iconeHeight":0})");
}

TEST(ModeloObjetos, ListaDeVeiculosApagaECresceSemPassarDoFim) {
  TListaVeiculosGoogle lista;
  EXPECT_EQ(lista.ToString(), "[]");
  EXPECT_FALSE(lista.Escrita());
  lista.Add(std::make_unique<TVeiculoGoogle>(1, 0));
  // Delete and Buscar work with the vehicle's code, GetItem with its index. Here code 1 sits at
  // index 0. Buscar returns null for a code that is not in the list.
  lista.Delete(1);
  EXPECT_EQ(lista.Count(), 0);
  EXPECT_EQ(lista.Buscar(1), nullptr);

  // Grow to a capacity, delete from the middle, then add past the old end: every add lands.
  for (int c = 10; c < 16; ++c) ASSERT_GE(lista.Add(std::make_unique<TVeiculoGoogle>(c, c % 2)), 0);
  const int capacidade = lista.Capacidade();
  lista.Delete(12);
  lista.Delete(13);
  // Deleting shrinks the capacity to the count, here 4, so the next Add has to grow the storage
  // again. Adding as many vehicles as the old capacity held forces that growth and runs past the
  // old end.
  EXPECT_EQ(lista.Capacidade(), lista.Count());
  for (int c = 20; c < 20 + capacidade; ++c) {
    const int i = lista.Add(std::make_unique<TVeiculoGoogle>(c, 1));
    ASSERT_GE(i, 0) << c;
    EXPECT_EQ(lista.GetItem(i)->Codigo, c);
    ASSERT_NE(lista.Buscar(c), nullptr);
  }
  EXPECT_EQ(lista.Count(), 4 + capacidade);
  EXPECT_EQ(lista.Buscar(12), nullptr);
  EXPECT_EQ(lista.GetItem(2)->Codigo, 14);

  lista.Buscar(11)->Latitude = -23;
  lista.Buscar(11)->Longitude = -46;
  lista.Buscar(11)->Operacoes.Add(5);
  lista.Buscar(15)->Latitude = -24;
  lista.Buscar(15)->Longitude = -47;
  // Vehicle 11 alone has operation 5, so the box is its single position. Had vehicle 15 been
  // counted, South would be -24.
  auto b = lista.GetBounds(5, 0);
  EXPECT_EQ(b->North(), -23);
  EXPECT_EQ(b->South(), -23);
  EXPECT_EQ(lista.FiltrarOperacao(5)->Count(), 1);
  EXPECT_EQ(lista.ToJSON().size(), static_cast<size_t>(lista.Count()));
  EXPECT_TRUE(lista.Escrita());

  TListaTipoVeiculosGoogle tipos;
  for (int c = 1; c <= 6; ++c) tipos.Add(std::make_unique<TTipoVeiculoGoogle>(c));
  EXPECT_EQ(tipos.Buscar(6)->Codigo, 6);
  EXPECT_EQ(tipos.GetItem(5)->Codigo, 6);
}
