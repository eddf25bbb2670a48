// The tracks the alarm pages draw: the segment balloon by the positions the page sends (the out of
// range texts, the end found alone at a track's first point), the stops of a point list, the cut of
// a driver's shift at gaps longer than the connection time, that time's text, and the satellite
// form sent only when the session's correction areas move the points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cliente/rastreio/unHistoricosMapa.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"

namespace {

using cliente::web::GArrayHistorico;
using cliente::web::GArrayLatLng;
using cliente::web::GLatLng;

constexpr double kSegundo = 1.0 / 86400;
const double kDia = plataforma::CodificarData(2024, 5, 10);

// A point at the second `s` of the day, `v` km/h, stopped for `parado` seconds.
GLatLng Ponto(double lat, double lng, int s, int v = 0, int parado = 0) {
  GLatLng p;
  p.Latitude = lat;
  p.Longitude = lng;
  p.DataHora = kDia + s * kSegundo;
  p.Velocidade = v;
  p.TempoParado = parado * kSegundo;
  return p;
}

GArrayLatLng Pontos(const std::vector<GLatLng>& v) {
  GArrayLatLng a;
  for (const auto& p : v) a.Add(p);
  return a;
}

// Two tracks: the first of four points, the second of one.
GArrayHistorico Historicos() {
  GArrayHistorico h;
  h.Itens.push_back(
      cliente::CriarHistoricoMapa(Pontos({Ponto(-23.5, -46.6, 0, 10), Ponto(-23.501, -46.6, 30, 50),
                                          Ponto(-23.502, -46.6, 75, 30), Ponto(-23.52, -46.6, 200, 80)})));
  h.Itens.push_back(cliente::CriarHistoricoMapa(Pontos({Ponto(-23.6, -46.7, 500, 5)})));
  return h;
}

TEST(HistoricosMapa, BalaoDoSegmentoPelasPosicoesDaPagina) {
  const GArrayHistorico h = Historicos();
  struct Caso {
    const char* nome;
    int historico, segmento;
    double latIni, lngIni, latFim, lngFim;
    std::string esperado;
  };
  const auto balao = [](int s, const char* quando, int vmax, const char* dist, const char* tempo) {
    return "<b>Informações do trajeto " + std::to_string(s) + "</b><br/>Data e Hora: <b>" + quando +
           "</b><br/>Velocidade Máxima: <b>" + std::to_string(vmax) + "Km/h</b><br/>Distância: <b>" + dist +
           "</b><br/>Tempo: <b>" + tempo + "</b>";
  };
  const Caso casos[] = {
      {"o primeiro segmento", 0, 0, -23.5, -46.6, -23.501, -46.6, balao(0, "10/05/24 00:00:30", 50, "111m", "00m30s")},
      {"um segmento do meio", 0, 1, -23.501, -46.6, -23.502, -46.6,
       balao(1, "10/05/24 00:01:15", 30, "111m", "00m45s")},
      {"acima de um quilômetro", 0, 2, -23.502, -46.6, -23.52, -46.6,
       balao(2, "10/05/24 00:03:20", 80, "1.99Km", "02m05s")},
      // The page's six decimals of a position that has more.
      {"posições com seis casas", 0, 1, -23.5010004, -46.6, -23.5019996, -46.6,
       balao(1, "10/05/24 00:01:15", 30, "111m", "00m45s")},
      // Only the end found, at the track's first point: nothing before it to take a time from.
      {"só o fim, no primeiro ponto", 0, 0, -10, -10, -23.5, -46.6, balao(0, "10/05/24 00:00:00", 10, "0m", "00s")},
      {"só o fim, mais adiante", 0, 1, -10, -10, -23.502, -46.6, balao(1, "10/05/24 00:01:15", 30, "0m", "00m45s")},
      {"nenhum ponto achado", 0, 1, -10, -10, -11, -11, ""},
      {"trilha além da última", 4, 0, -23.5, -46.6, -23.501, -46.6, "IndexHistorico > Historicos.Count-1 -> 4 > 1"},
      {"segmento além do último ponto", 1, 3, -23.6, -46.7, -23.6, -46.7,
       "IndexSegmento > Historicos[IndexHistorico].Pontos.Count-1 -> 3 > 0"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(cliente::InfoHistorico(h, c.historico, c.segmento, c.latIni, c.lngIni, c.latFim, c.lngFim), c.esperado)
        << c.nome;
}

// A point repeated before the segment clicked: the end found first is before the segment, so the
// balloon moves one point on.
TEST(HistoricosMapa, BalaoComPosicaoRepetidaAntesDoSegmento) {
  GArrayHistorico h;
  h.Itens.push_back(cliente::CriarHistoricoMapa(Pontos({Ponto(-23.5, -46.6, 0, 10), Ponto(-23.501, -46.6, 30, 20),
                                                        Ponto(-23.5, -46.6, 90, 40), Ponto(-23.501, -46.6, 150, 60)})));
  EXPECT_EQ(cliente::InfoHistorico(h, 0, 2, -23.5, -46.6, -23.501, -46.6),
            "<b>Informações do trajeto 2</b><br/>Data e Hora: <b>10/05/24 00:01:30</b><br/>Velocidade Máxima: "
            "<b>40Km/h</b><br/>Distância: <b>111m</b><br/>Tempo: <b>01m00s</b>");
}

TEST(HistoricosMapa, ParadasDeAoMenosOMinimo) {
  const GArrayLatLng p =
      Pontos({Ponto(-23.5, -46.6, 0), Ponto(-23.501, -46.6, 100, 0, 149), Ponto(-23.502, -46.6, 400, 0, 150),
              Ponto(-23.503, -46.6, 900, 0, 600), Ponto(-23.504, -46.6, 1000)});
  const auto paradas = cliente::CriarPontosParada(p, cliente::ParadaMinimaHistorico);
  ASSERT_EQ(paradas->Count(), 2);
  EXPECT_DOUBLE_EQ(paradas->GetItem(0)->Latitude, -23.502);
  EXPECT_NEAR(paradas->GetItem(0)->Fim, kDia + 550 * kSegundo, 1e-9);
  EXPECT_DOUBLE_EQ(paradas->GetItem(1)->Latitude, -23.503);
}

TEST(HistoricosMapa, TempoDeLigacao) {
  struct Caso {
    std::optional<std::string> texto;
    int segundos;
  } const casos[] = {{std::nullopt, 3600}, {"00:60:00", 3600}, {"00:30:00", 1800}, {"02:00:10", 7210}, {"abc", 3600}};
  for (const auto& c : casos)
    EXPECT_EQ(std::llround(cliente::LerTempoLigacao(c.texto) * 86400), c.segundos) << c.texto.value_or("<none>");
}

// The shift's cut: by the seconds of the points, with a connection time of 600 s.
TEST(HistoricosMapa, ItinerarioCortadoNasLacunas) {
  struct Caso {
    const char* nome;
    std::vector<int> segundos;
    std::vector<int> trilhas;  // points of each track
  } const casos[] = {
      {"sem lacuna", {0, 60, 120}, {3}},
      {"uma lacuna acima da ligação", {0, 60, 661, 700}, {2, 2}},
      {"um ponto exatamente na ligação fica", {0, 60, 660, 700}, {4}},
      {"a lacuna antes do último ponto", {0, 60, 900}, {3}},
      {"duas lacunas", {0, 1000, 1060, 3000, 3010}, {1, 2, 2}},
      {"um ponto só", {0}, {1}},
  };
  for (const Caso& c : casos) {
    std::vector<GLatLng> v;
    for (int s : c.segundos) v.push_back(Ponto(-23.5 - s * 1e-6, -46.6, s));
    const auto trilhas = cliente::CortarItinerario(Pontos(v), 600 * kSegundo);
    std::vector<int> n;
    for (const auto& t : trilhas) n.push_back(t.Count());
    EXPECT_EQ(n, c.trilhas) << c.nome;
  }
}

// Both forms of a track and its stops: without areas the satellite form is null; an area of one
// map type moves only that type's form, and then both go.
TEST(HistoricosMapa, FormaDoSateliteSoQuandoDifere) {
  ServidorDataBase_Intf::ListaGoogle lista;
  lista.Add();
  const auto historico = cliente::CriarHistoricoMapa(
      Pontos({Ponto(-23.5, -46.6, 0, 10), Ponto(-23.501, -46.6, 30, 50, 300), Ponto(-23.502, -46.6, 400, 30)}));
  const auto comArea = [&](const char* tipo) {
    auto areas = std::make_unique<cliente::web::TAreasCorrecaoGoogle>(lista, cliente::web::TServidorAreasCorrecao{});
    auto a = std::make_unique<cliente::web::TAreaGoogle>(1, "#ff0000", "área", tipo);
    for (auto [x, y] : {std::pair{-46.7, -23.4}, {-46.5, -23.4}, {-46.5, -23.6}, {-46.7, -23.6}})
      a->AdicionarPonto(x, y);
    // A calibration that moves every point about 100 m north: A, D, B, E, C, F.
    GArrayLatLng pares = Pontos({Ponto(-23.5, -46.6, 0), Ponto(-23.499, -46.6, 0), Ponto(-23.5, -46.5, 0),
                                 Ponto(-23.499, -46.5, 0), Ponto(-23.6, -46.6, 0), Ponto(-23.599, -46.6, 0)});
    cliente::web::GCalibrador c;
    c.Calcular(pares);
    a->Correcao = std::make_unique<cliente::web::TCorrecaoGoogle>(c, "norte");
    areas->Areas.Add(std::move(a));
    return areas;
  };
  struct Caso {
    const char* nome;
    std::unique_ptr<cliente::web::TAreasCorrecaoGoogle> areas;
    bool vetorialMovido, sateliteNulo;
  };
  Caso casos[] = {{"sem áreas", nullptr, false, true},
                  {"área do mapa vetorial", comArea("V"), true, false},
                  {"área do satélite", comArea("S"), false, false}};
  for (const Caso& c : casos) {
    const auto t = cliente::HistoricoToString(*historico, c.areas.get());
    const auto p = cliente::ParadasToString(historico->Paradas.get(), c.areas.get());
    ASSERT_EQ(t.size(), 4u) << c.nome;
    ASSERT_EQ(t[1].size(), 3u) << c.nome;
    EXPECT_EQ(t[1][0]["lat"].get<double>() != -23.5, c.vetorialMovido) << c.nome;
    EXPECT_EQ(t[0]["pontos"].size(), 2u) << c.nome;  // simplified: the middle point is on the line
    EXPECT_EQ(t[2].is_null(), c.sateliteNulo) << c.nome;
    EXPECT_EQ(t[3].is_null(), c.sateliteNulo) << c.nome;
    ASSERT_EQ(p[0].size(), 1u) << c.nome;
    EXPECT_EQ(p[1].is_null(), c.sateliteNulo) << c.nome;
    if (!c.sateliteNulo) {
      EXPECT_NE(t[3][0]["lat"].get<double>(), t[1][0]["lat"].get<double>()) << c.nome;
      EXPECT_NE(p[1][0]["latlng"]["lat"].get<double>(), p[0][0]["latlng"]["lat"].get<double>()) << c.nome;
    }
  }
}

}  // namespace
