// Correction areas: the corrections of positions over overlapping areas, the texts built with
// corrected positions and the shared helpers; then, against a real PonteCliente on Firebird, an
// area and a calibration stored through the server correcting positions in the next session, and
// the relations kept in step with what the server answers.
#include <QApplication>

#include "cliente/web/modelo/uAreasCorrecao.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace cliente::web;
namespace sdb = ServidorDataBase_Intf;

// Only the coordinates go in, through SetarGLatLng; a test that needs time, information or speed
// sets them on the returned copy.
GLatLng P(double lat, double lng) {
  GLatLng p;
  SetarGLatLng(p, lat, lng);
  return p;
}

// The triangle A, B, C of one layer and D, E, F where the other layer shows them.
const GLatLng A = P(-25.40, -49.30), B = P(-25.45, -49.25), C = P(-25.42, -49.20);
// Each vertex moves by a different amount: A to D by (-0.0010, 0.0010), B to E by (-0.0012,
// 0.0015), C to F by (-0.0005, 0.0012). A calibration that only shifted the layer could not match
// all three pairs.
const GLatLng D = P(-25.4010, -49.2990), E = P(-25.4512, -49.2485), F = P(-25.4205, -49.1988);

// The parameters come in pairs, each vertex followed by the place it must move to, and Calcular
// receives them in that interleaved order. Swapping a pair would calibrate the opposite direction.
GCalibrador Calibrador(GLatLng a, GLatLng d, GLatLng b, GLatLng e, GLatLng c, GLatLng f) {
  GArrayLatLng seis;
  for (const auto& p : {a, d, b, e, c, f}) seis.Add(p);
  GCalibrador cal;
  cal.Calcular(seis);
  return cal;
}

// A shift of the whole layer by (dLat, dLng).
GCalibrador Deslocamento(double dLat, double dLng) {
  // Giving the three vertices the same offset makes a calibration whose expected results can be
  // worked out by simple addition.
  auto m = [&](GLatLng p) { return P(p.Latitude + dLat, p.Longitude + dLng); };
  return Calibrador(A, m(A), B, m(B), C, m(C));
}

// The contract object of a login: areas (code, type, square lat0..lat1 x lng0..lng1), corrections
// and relations.
struct TAreaTeste {
  int codigo;
  const char* tipo;
  // lat0 is the southern edge and lng0 the western one, so the tests write the smaller value
  // first: -25.60 before -25.30.
  double lat0, lat1, lng0, lng1;
};
// Fills one record of the list with every area, correction and relation, and hands ownership to
// the caller. Codes are not checked against each other, which lets a test relate an area to a
// correction that is not in the list.
std::unique_ptr<sdb::ListaGoogle> Lista(const std::vector<TAreaTeste>& areas,
                                        const std::vector<std::pair<int, GCalibrador>>& correcoes,
                                        const std::vector<std::tuple<int, int, int, const char*>>& relacoes) {
  auto lista = std::make_unique<sdb::ListaGoogle>();
  auto& g = lista->Add();
  // The vertex code runs on across areas instead of restarting, so the second area gets 5 to 8 and
  // no two vertices share a code.
  int vertice = 1;
  for (const auto& a : areas) {
    auto& ga = g.GetAREAS().Add();
    ga.CODIGO = a.codigo;
    ga.DESCRICAO = "Área " + std::to_string(a.codigo);
    ga.TIPO_MAPA = a.tipo;
    ga.COR = "#FF0000";
    // The corners follow the outline: north-west, north-east, south-east, south-west. Listing them
    // out of that order would make the sides cross and change what the area holds.
    for (auto [lat, lng] : {std::pair{a.lat1, a.lng0}, {a.lat1, a.lng1}, {a.lat0, a.lng1}, {a.lat0, a.lng0}}) {
      auto& v = g.GetAREAS_COORDENADAS().Add();
      v.CODIGO = vertice++;
      v.CODIGOAREA = a.codigo;
      // The contract carries vertices in millionths of a degree: -25.60 becomes -25600000. The
      // correction parameters further down are passed without this scaling.
      v.LAT = lat * 1e6;
      v.LON = lng * 1e6;
    }
  }
  for (const auto& [codigo, cal] : correcoes) {
    auto& c = g.GetCORRECOES().Add();
    c.CODIGO = codigo;
    c.DESCRICAO = "Correção " + std::to_string(codigo);
    c.TIPO_MAPA = "V";
    auto& p = g.GetCORRECOES_COORDENADAS().Add();
    p.CODIGO = codigo;
    p.CODIGO_CORRECAO = codigo;
    // Only these ten numbers travel, not the six points they were calculated from, so a session
    // has to correct positions from the parameters alone.
    p.B_LONGITUDE = static_cast<double>(cal.B_LONGITUDE);
    p.B_LATITUDE = static_cast<double>(cal.B_LATITUDE);
    p.COS_BA = static_cast<double>(cal.COS_BA);
    p.SEN_BA = static_cast<double>(cal.SEN_BA);
    p.ESCALA_LONGITUDE = static_cast<double>(cal.ESCALA_LONGITUDE);
    p.ESCALA_LATITUDE = static_cast<double>(cal.ESCALA_LATITUDE);
    p.COS_MENOSRELATIVO = static_cast<double>(cal.COS_MENOSRELATIVO);
    p.SEN_MENOSRELATIVO = static_cast<double>(cal.SEN_MENOSRELATIVO);
    p.M_LATITUDE = static_cast<double>(cal.M_LATITUDE);
    p.COS_M = static_cast<double>(cal.COS_M);
  }
  for (const auto& [codigo, area, correcao, tipo] : relacoes) {
    auto& r = g.GetCORRECAOAREA().Add();
    r.CODIGO = codigo;
    r.CODIGO_AREA = area;
    r.CODIGO_CORRECAO = correcao;
    r.TIPO_MAPA = tipo;
  }
  return lista;
}

void EsperarPerto(const GLatLng& r, const GLatLng& esperado, const char* nome) {
  // The tolerance is a little over one unit of the sixth decimal, about 17 cm of latitude, which
  // leaves room for values rounded to six decimals.
  EXPECT_NEAR(r.Latitude, esperado.Latitude, 1.5e-6) << nome;
  EXPECT_NEAR(r.Longitude, esperado.Longitude, 1.5e-6) << nome;
}

}  // namespace

TEST(AreasCorrecao, AreasSobrepostasCorrigemUmaAposAOutra) {
  // Areas 1 and 2 ("V") overlap around (-25.45, -49.25); area 3 ("S") holds the same place; area
  // 4 ("V") has a relation whose correction has no parameters.
  auto lista = Lista({{1, "V", -25.60, -25.30, -49.40, -49.10},
                      {2, "V", -25.60, -25.44, -49.40, -49.10},
                      {3, "S", -25.60, -25.30, -49.40, -49.10},
                      {4, "V", 10, 11, 10, 11}},
                     {{10, Deslocamento(0.01, 0)}, {20, Deslocamento(0.02, 0.02)}, {30, Deslocamento(0, -0.005)}},
                     {{100, 1, 10, "V"}, {200, 2, 20, "V"}, {300, 3, 30, "S"}, {400, 4, 99, "V"}});
  // The empty second argument gives the session no server functions; everything checked in this
  // test comes from the list.
  TAreasCorrecaoGoogle obj(*lista, {});
  ASSERT_EQ(obj.Areas.Count(), 4);
  // An area or correction counts as available only while no relation names it. All four areas are
  // related here, area 4 included although its correction 99 does not exist.
  EXPECT_EQ(obj.qryAreasDisponiveis.QuantidadeRegistros(), 0);
  EXPECT_EQ(obj.qryCorrecoesDisponiveis.QuantidadeRegistros(), 0);
  EXPECT_EQ(obj.Areas.Buscar(4)->Correcao, nullptr);
  obj.qryRelacionarCorrecao_Area.Primeiro();
  // The relation records hold only codes, so both descriptions have to be looked up in the areas
  // and corrections.
  EXPECT_EQ(obj.qryRelacionarCorrecao_Area.ValorCampo("DESCRICAO_AREA").ComoTexto(), "Área 1");
  EXPECT_EQ(obj.qryRelacionarCorrecao_Area.ValorCampo("DESCRICAO_CORRECAO").ComoTexto(), "Correção 10");

  GLatLng p = P(-25.50, -49.25);
  p.DataHora = 46000.5;
  p.Informacao = "info";
  p.Velocidade = 30;
  // Area 1 moves it 0.01 north (-25.49, still inside area 2), area 2 then 0.02 more each way.
  const GLatLng r = obj.CorrigirPonto(p, "V");
  EsperarPerto(r, P(-25.47, -49.23), "two areas");
  EXPECT_EQ(r.DataHora, p.DataHora);
  EXPECT_EQ(r.Informacao, "info");
  // A corrected position keeps its time and information but comes back with speed 0; the position
  // that no area touches, further down, keeps its 30.
  EXPECT_EQ(r.Velocidade, 0);
  // Moved by area 1 out of area 2 (-25.445 + 0.01 = -25.435 > -25.44): area 2 no longer applies.
  EsperarPerto(obj.CorrigirPonto(P(-25.445, -49.25), "V"), P(-25.435, -49.25), "left the second area");
  // The first-match conversions use area 1 only.
  const TCoordenada m = obj.CorrigirMapa(-49.25, -25.50);
  // The shift is taken away here instead of added: -25.50 - 0.01 = -25.51.
  EXPECT_NEAR(m.y, -25.51, 1e-6);
  const TCoordenada s = obj.CorrigirSatelite(-49.25, -25.50);
  // Area 3 shifts longitude by -0.005, and removing that shift gives -49.25 + 0.005 = -49.245.
  EXPECT_NEAR(s.x, -49.245, 1e-6);
  const TCoordenada sm = obj.CorrigirSateliteParaMapa(-49.25, -25.50);
  EXPECT_NEAR(sm.x, -49.245, 1e-6);
  // Both steps show in the result: the "S" shift is removed from the longitude, then the "V" shift
  // of area 1 is added to the latitude, -25.50 + 0.01 = -25.49.
  EXPECT_NEAR(sm.y, -25.49, 1e-6);
  // Outside every area, and an area without parameters: nothing changes.
  const GLatLng fora = obj.CorrigirPonto(p, "X");
  EXPECT_EQ(fora.Velocidade, 30);
  EsperarPerto(obj.CorrigirPonto(P(10.5, 10.5), "V"), P(10.5, 10.5), "no parameters");
  auto lista2 = obj.CorrigirPontos(GArrayLatLng("-25.5,-49.25;0,0"), "V");
  EsperarPerto(lista2->Items[0], P(-25.47, -49.23), "list");
  EsperarPerto(lista2->Items[1], P(0, 0), "list outside");

  // Outside the areas both layers repeat the input with the digits it had; corrected values, as in
  // the next case, are written with six decimals.
  EXPECT_EQ(obj.PontoCorrigido(-46.123, -23.456)->ToJS(),
            R"({"latS":-23.456,"lngS":-46.123,"latV":-23.456,"lngV":-46.123})");
  const auto pc = obj.PontoCorrigido(-49.25, -25.50);
  EXPECT_EQ(pc->LatS, "-25.500000");
  // Area 3 applied forwards: -49.25 - 0.005 = -49.255.
  EXPECT_EQ(pc->LngS, "-49.255000");
  EXPECT_EQ(pc->LatV, "-25.490000");  // the first "V" area only, on the input itself
  EXPECT_EQ(pc->LngV, "-49.250000");

  // Without its correction the area corrects nothing, though it holds the position.
  obj.Areas.Buscar(1)->LiberarCorrecao();
  // The point lies north of area 2, whose top is -25.44, so no other "V" area can move it and hide
  // a correction still applied by area 1.
  EsperarPerto(obj.CorrigirPonto(P(-25.35, -49.25), "V"), P(-25.35, -49.25), "released");
}

TEST(AreasCorrecao, TextosDeRotaParadasETrajeto) {
  auto lista = Lista({{1, "S", -25.60, -25.30, -49.40, -49.10}}, {{10, Deslocamento(0.01, 0)}}, {{100, 1, 10, "S"}});
  TAreasCorrecaoGoogle obj(*lista, {});

  // The fields a to d are kept, x is dropped, and lat and lng give way to one pair per layer. The
  // only area is of type "S", so the V pair repeats the input. The new keys are unquoted, so the
  // text is a JavaScript literal and not strict JSON.
  EXPECT_EQ(obj.CorrigirRota(R"([{"a": 1, "b": 2, "c": 3, "d": 4, "lng": -49.25, "lat": -25.5, "x": 9},)"
                             R"({"a": 5, "b": 6, "c": 7, "d": 8, "lng": 0, "lat": 0}])"),
            R"([{"a": 1, "b": 2, "c": 3, "d": 4, latS: -25.490000, lonS: -49.250000, latV: -25.5, lonV: -49.25},)"
            R"({"a": 5, "b": 6, "c": 7, "d": 8, latS: 0, lonS: 0, latV: 0, lonV: 0}])");
  // A point lacking the expected fields turns the whole answer into "null", the same as an empty
  // text.
  EXPECT_EQ(obj.CorrigirRota("[{\"a\": 1}]"), "null");
  EXPECT_EQ(obj.CorrigirRota(""), "null");

  const TDateTime dia = plataforma::CodificarData(2026, 3, 1);
  GListaPontosParada paradas(dia, dia + 1);
  auto parada = std::make_unique<GPontoParada>();
  parada->Latitude = -25.5;
  parada->Longitude = -49.25;
  // A TDateTime counts days, with the time of day as the fraction, so date and time are simply
  // added.
  parada->Inicio = dia + plataforma::CodificarHora(8, 0, 0);
  parada->Fim = dia + plataforma::CodificarHora(8, 12, 30);
  parada->Tempo = plataforma::CodificarHora(0, 12, 30);
  paradas.Adicionar(parada);
  EXPECT_EQ(obj.ParadasToJS(paradas),
            R"({"pp":[{"latS":-25.49,"lngS":-49.25,"latV":-25.5,"lngV":-49.25,"dataInicio":"01/03/2026",)"
            R"("horaInicio":"08:00:00","dataFim":"01/03/2026","horaFim":"08:12:30","tempo":"12m30s"}]})");

  EXPECT_EQ(obj.HistoricoToJS({}), "");
  TTrajeto t;
  t.TempoTotal = 0.5;
  t.Pontos = {{-25.5, -49.25, dia + 0.5, 40, 1500, plataforma::CodificarHora(0, 1, 5)},
              {0, 0, dia + 0.6, 0, 0, 0},
              {1, 1, 0, 0, 0, 0}};
  for (int angulo : {150, 359, 2}) t.Marcadores.push_back({0, 0, angulo});
  const Json h = Json::parse(obj.HistoricoToJS(t));
  // TempoTotal is in days and the page receives minutes: 0.5 * 1440 = 720.
  EXPECT_EQ(h["h"]["tempo"], 720.0);
  EXPECT_EQ(h["h"]["pontos"][0]["distancia"], "1.50 Km");
  EXPECT_EQ(h["h"]["pontos"][0]["velocidade"], "40 Km/h");
  EXPECT_EQ(h["h"]["pontos"][0]["tempo"], "01m05s");
  EXPECT_EQ(h["h"]["pontos"][0]["hora"], "12:00:00");
  EXPECT_EQ(h["h"]["pontos"][0]["latS"], -25.49);
  EXPECT_EQ(h["h"]["pontos"][1]["distancia"], "0 m");
  // The third point has date 0, which stands for no date, and its key is left out instead of
  // showing a meaningless day.
  EXPECT_FALSE(h["h"]["pontos"][2].contains("data"));
  // The three results fit rounding to a multiple of 3 and wrapping at 120: 150 gives 30, 359 goes
  // to 360 and then 0, and 2 gives 3.
  EXPECT_EQ(h["f"][0]["angulo"], 30);
  EXPECT_EQ(h["f"][1]["angulo"], 0);
  EXPECT_EQ(h["f"][2]["angulo"], 3);
  t.Marcadores.clear();
  EXPECT_FALSE(Json::parse(obj.HistoricoToJS(t)).contains("f"));
}

TEST(AreasCorrecao, AjudantesDeTextoHoraECor) {
  using T = TAreasCorrecaoGoogle;
  EXPECT_EQ(T::FormatarDuracao(1.5), "1 dia 12h00m");
  // With nothing left after the whole days, the remainder takes the minutes and seconds form used
  // below one hour; from one hour on, the seconds are dropped.
  EXPECT_EQ(T::FormatarDuracao(2.0), "2 dias 00m00s");
  EXPECT_EQ(T::FormatarHora(plataforma::CodificarHora(0, 59, 59)), "59m59s");
  // One hour is the boundary between the two forms, and 1.0 / 24 has no exact binary value, so
  // this catches a result that slips to just under the hour.
  EXPECT_EQ(T::FormatarHora(1.0 / 24), "01h00m");
  EXPECT_EQ(T::ColorToWeb(0x0000FF), "red");
  // A TColor holds blue, green, red from the high byte down, while the web wants red first: C0 80
  // 80 becomes 80 80 c0.
  EXPECT_EQ(T::ColorToWeb(0xC08080), "#8080c0");
  EXPECT_EQ(T::ColorToWeb(0xC0DCC0), "moneygreen");
  // A high byte of FF marks a system colour, an index and not a mixture of red, green and blue, so
  // it is given by name.
  EXPECT_EQ(T::ColorToWeb(static_cast<TColor>(0xFF00000F)), "btnface");
  EXPECT_EQ(T::ExtrairCampo("-25.1%-49.2", 1, "%"), "-49.2");
  // A list without a record has no login data to read, and the constructor throws instead of
  // making an empty session.
  EXPECT_THROW(TAreasCorrecaoGoogle(sdb::ListaGoogle(), {}), EROException);
}

// ---------------------------------------------------------------- with the application server

namespace {

class AreasServidor : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_areas_correcao"; }
  // The tests share one PonteCliente, so rows stored by one are still there for the next. Tests
  // therefore count from what they find and remove their relations before ending.
  bool PonteCompartilhada() const override { return true; }
  // A test takes the server away from its client alone by closing the relay.
  bool ClientePorRele() const override { return true; }

  // Needs a login first. The list and the server functions both come from the current dm, so a new
  // session is made after dm is replaced.
  std::unique_ptr<TAreasCorrecaoGoogle> Sessao() {
    return std::make_unique<TAreasCorrecaoGoogle>(*dm->ListaGoogle(), TServidorAreasCorrecao::De(dm->ServidorDB()));
  }
  int32_t Codigo(tabelas::Tabela& t, const std::string& descricao) {
    int32_t c = 0;
    // The search runs on a clone so the cursor of the session's own table stays where it was. A
    // description that is not found gives 0, which the tests read as absent.
    auto clone = t.Clonar();
    if (clone->Localizar("DESCRICAO", {descricao})) c = static_cast<int32_t>(clone->ValorCampo("CODIGO").ComoInteiro());
    return c;
  }
};
TESTE_CLI_COMPARTILHADA(AreasServidor);

}  // namespace

TEST_F(AreasServidor, AreaECalibragemGuardadasCorrigemNaProximaSessao) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  auto s1 = Sessao();
  const int areasAntes = s1->Areas.Count();
  // The text starts with the colour, followed by the corners as latitude,longitude, all separated
  // by semicolons.
  s1->SalvarAreaCorrecao("Centro V", "V", "#00FF00;-25.30,-49.40;-25.30,-49.10;-25.60,-49.10;-25.60,-49.40");
  ASSERT_EQ(s1->Areas.Count(), areasAntes + 1);
  // The new area is appended, so the count taken before saving is its index.
  const int32_t area = s1->Areas.GetItem(areasAntes)->Codigo;
  ASSERT_GT(area, 0);
  EXPECT_EQ(s1->Areas.GetItem(areasAntes)->Count(), 4);
  s1->SalvarCalibracao("Calibragem V", "V", Calibrador(A, D, B, E, C, F));
  // A second calibration with a large shift: if the parameters of the two were mixed up, the
  // positions checked later would be off by half a degree.
  s1->SalvarCalibracao("Outra", "V", Deslocamento(0.5, 0.5));
  const int32_t correcao = Codigo(s1->qryCorrecoes, "Calibragem V");
  const int32_t outra = Codigo(s1->qryCorrecoes, "Outra");
  ASSERT_GT(correcao, 0);
  EXPECT_NE(outra, correcao);  // every calibration is a correction of its own
  EXPECT_EQ(
      Texto(fmt::format("SELECT COUNT(*) FROM GOOGLE_CORRECOES_COORDENADAS WHERE CODIGO_CORRECAO = {}", correcao)),
      "1");
  // Not related yet: nothing corrected.
  EsperarPerto(s1->CorrigirPonto(A, "V"), A, "before the relation");
  const int32_t relacao = s1->IncluirRelacao(area, correcao, "V");
  EXPECT_EQ(Texto(fmt::format("SELECT CODIGO_AREA || ':' || CODIGO_CORRECAO || ':' || TIPO_MAPA FROM "
                              "GOOGLE_CORRECAO_AREA WHERE CODIGO = {}",
                              relacao)),
            fmt::format("{}:{}:V", area, correcao));
  // The relation takes effect in the open session, without reading the list again.
  EsperarPerto(s1->CorrigirPonto(A, "V"), D, "at once");

  // The next session reads everything back from the server.
  dm.reset();
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  auto s2 = Sessao();
  ASSERT_NE(s2->Areas.Buscar(area), nullptr);
  ASSERT_NE(s2->Areas.Buscar(area)->Correcao, nullptr);
  EXPECT_EQ(s2->Areas.Buscar(area)->Correcao->Descricao, "Calibragem V");
  EsperarPerto(s2->CorrigirPonto(A, "V"), D, "A");
  EsperarPerto(s2->CorrigirPonto(B, "V"), E, "B");
  EsperarPerto(s2->CorrigirPonto(C, "V"), F, "C");
  const TCoordenada inv = s2->CorrigirMapa(B.Longitude, B.Latitude);
  // CorrigirMapa takes away the shift the correction gives at the point itself: B - (E - B) = 2B -
  // E. For the latitude that is -25.45 + 0.0012 = -25.4488.
  EXPECT_NEAR(inv.y, 2 * B.Latitude - E.Latitude, 1.5e-6);
  EXPECT_NEAR(inv.x, 2 * B.Longitude - E.Longitude, 1.5e-6);
  EsperarPerto(s2->CorrigirPonto(A, "S"), A, "other layer");
  const TCoordenada ajuste = s2->AjustarParaMapa(C.Longitude, C.Latitude);
  EXPECT_NEAR(ajuste.y, F.Latitude, 1.5e-6);

  // A related area is not deleted and keeps correcting; its relation removed, it stops.
  EXPECT_EQ(s2->ExcluirArea(area), TAreasCorrecaoGoogle::TExclusao::Relacionada);
  EXPECT_EQ(s2->ExcluirCorrecao(correcao), TAreasCorrecaoGoogle::TExclusao::Relacionada);
  EsperarPerto(s2->CorrigirPonto(A, "V"), D, "kept");
  ASSERT_TRUE(s2->RemoverRelacao(relacao));
  // The relation's row is really gone, whereas the area deleted below stays in its table with
  // APAGADO set to T.
  EXPECT_EQ(Texto(fmt::format("SELECT COUNT(*) FROM GOOGLE_CORRECAO_AREA WHERE CODIGO = {}", relacao)), "0");
  EsperarPerto(s2->CorrigirPonto(A, "V"), A, "relation removed");
  // Without the relation both sides are listed as available again, and the deletion refused above
  // now goes through.
  EXPECT_NE(Codigo(s2->qryAreasDisponiveis, "Centro V"), 0);
  EXPECT_NE(Codigo(s2->qryCorrecoesDisponiveis, "Calibragem V"), 0);
  EXPECT_EQ(s2->ExcluirArea(area), TAreasCorrecaoGoogle::TExclusao::Excluida);
  EXPECT_EQ(s2->Areas.Buscar(area), nullptr);
  EXPECT_EQ(Texto(fmt::format("SELECT APAGADO FROM GOOGLE_AREAS WHERE CODIGO = {}", area)), "T");
}

TEST_F(AreasServidor, RelacoesSeguemARespostaDoServidor) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  auto s = Sessao();
  s->SalvarAreaCorrecao("Área", "V", "#00FF00;-25.30,-49.40;-25.30,-49.10;-25.60,-49.10;-25.60,-49.40");
  s->SalvarCalibracao("Cal", "V", Calibrador(A, D, B, E, C, F));
  const int32_t area = Codigo(s->qryAreas, "Área"), correcao = Codigo(s->qryCorrecoes, "Cal");

  // The server out of reach fails the relation: nothing is attached, nothing listed.
  rele->Fechar();
  EXPECT_ANY_THROW(s->IncluirRelacao(area, correcao, "V"));
  EsperarPerto(s->CorrigirPonto(A, "V"), A, "failed relation");
  EXPECT_EQ(s->qryRelacionarCorrecao_Area.QuantidadeRegistros(), 0);
  EXPECT_NE(Codigo(s->qryAreasDisponiveis, "Área"), 0);
  rele->Abrir();
  // The connection may need a while after the relay reopens, so the call is repeated until it
  // stops throwing. The checks above show that a failed attempt leaves no relation in the session,
  // so trying again does not list it twice.
  ASSERT_TRUE(teste_cli::EsperarQt([&] {
    try {
      s->IncluirRelacao(area, correcao, "V");
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }));
  EsperarPerto(s->CorrigirPonto(A, "V"), D, "related");
  EXPECT_EQ(Codigo(s->qryAreasDisponiveis, "Área"), 0);

  // A server that keeps the relation: the session keeps it too, and it still corrects.
  s->qryRelacionarCorrecao_Area.Primeiro();
  const auto relacao = static_cast<int32_t>(s->qryRelacionarCorrecao_Area.ValorCampo("CODIGO").ComoInteiro());
  // A copy of the real function, kept so it can be put back; without it the final removal would
  // still meet the refusing one.
  const auto remover = s->Servidor().RemoverAreaCorrecao;
  // This server answers false without throwing, a different failure from the closed relay: the
  // call gets through and the removal is refused.
  s->Servidor().RemoverAreaCorrecao = [](int32_t, const std::string&) { return false; };
  EXPECT_FALSE(s->RemoverRelacao(relacao));
  // The session drops its own row only after the server confirms; dropping it earlier would leave
  // the screen and the database in disagreement.
  EXPECT_EQ(s->qryRelacionarCorrecao_Area.QuantidadeRegistros(), 1);
  EsperarPerto(s->CorrigirPonto(A, "V"), D, "kept by the server");
  EXPECT_EQ(s->ExcluirCorrecao(correcao), TAreasCorrecaoGoogle::TExclusao::Relacionada);
  // The relation away again on the process's one server: its area covers the other tests' points.
  s->Servidor().RemoverAreaCorrecao = remover;
  EXPECT_TRUE(s->RemoverRelacao(relacao));
}

int main(int argc, char** argv) {
  // Qt reads this variable while QApplication is being constructed, so it is set before that. A
  // platform chosen by the caller is respected; otherwise the tests run without a display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
