/*
 * Turns lists of points into the JSON and the texts that the map pages show, and answers a click
 * on a track. CriarHistoricoMapa attaches the stops to the points; HistoricoToString and
 * ParadasToString then correct the positions once for "V" and once for "S", and send the second
 * set only when it differs. InfoHistorico goes the other way, from the page's positions back to
 * the points. Times are day fractions, but the stop and gap limits are compared in whole seconds,
 * so that floating-point noise cannot tip them.
 */
#include "cliente/rastreio/unHistoricosMapa.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cliente/web/modelo/uAreasCorrecao.h"

namespace cliente {

namespace {

using web::GArrayLatLng;
using web::Json;

// The positions of the points in the form of one map type, or the points themselves without
// correction areas.
GArrayLatLng Corrigidos(const GArrayLatLng& pontos, const web::TAreasCorrecaoGoogle* areas, const char* tipo) {
  // Without areas both map types get the same copy, which is what makes the satellite part come
  // out null later.
  if (!areas || areas->Areas.Count() == 0) return pontos;
  return std::move(*areas->CorrigirPontos(pontos, tipo));
}

Json Linha(const GArrayLatLng& pontos, const Json& opcoes) {
  // Only the drawn line is simplified; HistoricoToString sends the full list beside it.
  return Json{{"pontos", pontos.Simplificar(3)->ToJSON()}, {"opcoes", opcoes}};
}

std::string TextoDistancia(double metros) {
  // The limit is strict: 1000 gives "1000m", 1234.5 gives "1.23Km".
  if (metros > 1000) return fmt::format("{:.2f}Km", metros / 1000);
  if (metros > 0) return fmt::format("{}m", std::llround(metros));
  return "0m";
}

std::string TextoTempo(double dias) {
  // Rounded before it is split, so the seconds never show as 60: 150 seconds give "02m30s".
  const long long segundos = std::llround(dias * 86400);
  if (segundos <= 0) return "00s";
  return fmt::format("{:02}m{:02}s", segundos / 60 % 60, segundos % 60);
}

}  // namespace

std::unique_ptr<web::GListaPontosParada> CriarPontosParada(const GArrayLatLng& pontos, double minimo) {
  // A whole second's rounding: a stop stored as 00:02:30 is one of at least 00:02:30.
  const long long minimoSegundos = std::llround(minimo * 86400);
  return CriarPontosParada(pontos, [minimoSegundos](long long parado) { return parado >= minimoSegundos; });
}

std::unique_ptr<web::GListaPontosParada> CriarPontosParada(const GArrayLatLng& pontos,
                                                           const std::function<bool(long long)>& eParada) {
  // The window takes the first and last items as they stand, so the points must come in time
  // order. An empty list gives a window of 0 to 0 and no stops.
  const double inicio = pontos.Items.empty() ? 0 : pontos.Items.front().DataHora;
  const double fim = pontos.Items.empty() ? 0 : pontos.Items.back().DataHora;
  auto lista = std::make_unique<web::GListaPontosParada>(inicio, fim);
  for (const auto& p : pontos.Items) {
    if (p.TempoParado <= 0 || !eParada(std::llround(p.TempoParado * 86400))) continue;
    auto parada = std::make_unique<web::GPontoParada>();
    parada->Latitude = p.Latitude;
    parada->Longitude = p.Longitude;
    parada->Inicio = p.DataHora;
    parada->Tempo = p.TempoParado;
    parada->Fim = p.DataHora + p.TempoParado;
    parada->Codigo = p.Codigo;
    lista->Adicionar(parada);
  }
  return lista;
}

std::unique_ptr<web::GHistorico> CriarHistoricoMapa(GArrayLatLng pontos) {
  auto h = std::make_unique<web::GHistorico>(std::move(pontos), OpcoesHistoricoMapa);
  // Reads h->Pontos and not the parameter, which was moved from in the line above.
  h->Paradas = CriarPontosParada(h->Pontos, ParadaMinimaHistorico);
  return h;
}

Json HistoricoToString(const web::GHistorico& historico, const web::TAreasCorrecaoGoogle* areas) {
  Json opcoes = web::OpcoesParaJSON(historico.Opcoes);
  // Set after the options are parsed, so the track's own colour replaces a strokeColor they may
  // carry.
  if (!historico.Cor.empty()) opcoes["strokeColor"] = historico.Cor;
  const GArrayLatLng v = Corrigidos(historico.Pontos, areas, "V");
  Json r = Json::array({Linha(v, opcoes), v.ToJSON()});
  const GArrayLatLng s = Corrigidos(historico.Pontos, areas, "S");
  // Both branches push two entries, so the page can count on four elements.
  if (v.Igual(s)) {
    r.push_back(nullptr);
    r.push_back(nullptr);
  } else {
    r.push_back(Linha(s, opcoes));
    r.push_back(s.ToJSON());
  }
  return r;
}

Json ParadasToString(const web::GListaPontosParada* paradas, const web::TAreasCorrecaoGoogle* areas) {
  // The same two-element shape as a filled list, so a null list needs no special case on the page.
  if (!paradas) return Json::array({Json::array(), nullptr});
  GArrayLatLng lugares;
  lugares.Items.reserve(paradas->Itens.size());
  // The correction works on point lists, so the stops are copied into one; only the coordinates
  // are read back from it.
  for (const auto& p : paradas->Itens) lugares.AddPonto(p->Latitude, p->Longitude, p->Inicio, 0, 0, "", "");
  // Pairs stop i with corrected point i: the correction has to keep the number and order of the
  // points. Each stop is copied, so the list passed in keeps its uncorrected positions.
  const auto forma = [&](const GArrayLatLng& c) {
    Json a = Json::array();
    for (size_t i = 0; i < paradas->Itens.size(); ++i) {
      web::GPontoParada copia = *paradas->Itens[i];
      copia.Latitude = c.Items[i].Latitude;
      copia.Longitude = c.Items[i].Longitude;
      a.push_back(copia.ToJSON());
    }
    return a;
  };
  const GArrayLatLng v = Corrigidos(lugares, areas, "V");
  const GArrayLatLng s = Corrigidos(lugares, areas, "S");
  return Json::array({forma(v), v.Igual(s) ? Json(nullptr) : forma(s)});
}

std::string LegendaHistorico(const web::GHistorico& historico) {
  return historico.DistanciaToStr() + " " + historico.TempoFormatado("DHM");
}

std::string InfoHistorico(const web::GArrayHistorico& historicos, int indexHistorico, int indexSegmento, double latIni,
                          double lngIni, double latFim, double lngFim, const GArrayLatLng* pontos) {
  if (indexHistorico < 0 || indexSegmento < 0) return {};
  if (indexHistorico > historicos.Count() - 1)
    return fmt::format("IndexHistorico > Historicos.Count-1 -> {} > {}", indexHistorico, historicos.Count() - 1);
  // The positions are matched against what the page drew, so a caller that sent corrected points
  // has to pass those same points here.
  const GArrayLatLng& p = pontos ? *pontos : historicos.GetItem(indexHistorico)->Pontos;
  if (indexSegmento > p.Count() - 1)
    return fmt::format("IndexSegmento > Historicos[IndexHistorico].Pontos.Count-1 -> {} > {}", indexSegmento,
                       p.Count() - 1);
  // The page has its positions with six decimals.
  const auto em = [&](int i, double lat, double lng) {
    const web::GLatLng& g = p.Items[static_cast<size_t>(i)];
    return web::SeisDecimais(g.Latitude) == web::SeisDecimais(lat) &&
           web::SeisDecimais(g.Longitude) == web::SeisDecimais(lng);
  };
  // The end is the first match from the front and the start the nearest match before it. A start
  // that is not found stays -1 and is handled below.
  int fim = -1, ini = -1;
  for (int i = 0; i < p.Count() && fim < 0; ++i)
    if (em(i, latFim, lngFim)) fim = i;
  if (fim < 0) return {};
  for (int i = fim - 1; i >= 0 && ini < 0; --i)
    if (em(i, latIni, lngIni)) ini = i;
  // An earlier point at the same place: the segment clicked is the next one.
  if (fim < indexSegmento && fim + 1 < p.Count()) {
    // Both ends move together to keep the segment's length: start 3 and end 4 become 4 and 5 when
    // segment 5 was clicked.
    ++fim;
    if (ini >= 0) ++ini;
  }
  const auto ponto = [&](int i) -> const web::GLatLng& { return p.Items[static_cast<size_t>(i)]; };
  double metros = 0, tempo = 0;
  int maxima = 0;
  if (ini >= 0) {
    // Sums each leg between the two ends, since several points may lie between two page positions.
    // The speed of the start point itself is left out, as the loop begins after it.
    for (int k = ini + 1; k <= fim; ++k) {
      metros += web::DistanciaLatLng(ponto(k - 1), ponto(k));
      maxima = std::max(maxima, ponto(k).Velocidade);
    }
    tempo = ponto(fim).DataHora - ponto(ini).DataHora;
  } else {
    // With no start the distance stays at zero, and speed and time come from the end point and the
    // one before it.
    maxima = ponto(fim).Velocidade;
    // The track's first point has none before it: no time.
    tempo = fim > 0 ? ponto(fim).DataHora - ponto(fim - 1).DataHora : 0;
  }
  return fmt::format(
      "<b>Informações do trajeto {}</b><br/>Data e Hora: <b>{}</b><br/>Velocidade Máxima: <b>{}Km/h</b><br/>"
      "Distância: <b>{}</b><br/>Tempo: <b>{}</b>",
      indexSegmento, plataforma::FormatarDataHora("dd/mm/yy hh:nn:ss", ponto(fim).DataHora), maxima,
      TextoDistancia(metros), TextoTempo(tempo));
}

double LerTempoLigacao(const std::optional<std::string>& texto) {
  constexpr double umaHora = 1.0 / 24;
  if (!texto || *texto == "00:60:00") return umaHora;
  // All five parts must be read: "01:30" yields three and gives the hour, while "00:20:00" gives
  // 1200 / 86400 of a day.
  int h = 0, m = 0, s = 0;
  char a = 0, b = 0;
  // A text that is no time keeps the hour.
  if (std::sscanf(texto->c_str(), "%d%c%d%c%d", &h, &a, &m, &b, &s) != 5 || a != ':' || b != ':' || h < 0 || m < 0 ||
      s < 0)
    return umaHora;
  return (h * 3600.0 + m * 60.0 + s) / 86400.0;
}

// With a limit of one hour, points at 08:00, 08:30, 10:00 and 10:10 give two tracks: the 90
// minutes before 10:00 close the first, and 10:00 opens the second.
std::vector<GArrayLatLng> CortarItinerario(const GArrayLatLng& pontos, double ligacao) {
  std::vector<GArrayLatLng> trilhas;
  if (pontos.Items.empty()) return trilhas;
  // Whole seconds, so that a point exactly the connection time after the last stays in its track.
  const long long limite = std::llround(ligacao * 86400);
  GArrayLatLng atual;
  // Starting from the first point's own time makes its gap zero, so no cut comes before it.
  double anterior = pontos.Items.front().DataHora;
  for (size_t i = 0; i < pontos.Items.size(); ++i) {
    const web::GLatLng& p = pontos.Items[i];
    const bool ultimo = i + 1 == pontos.Items.size();
    const bool lacuna = std::llround((p.DataHora - anterior) * 86400) > limite;
    anterior = p.DataHora;
    if (!lacuna && !ultimo) {
      atual.Add(p);
      continue;
    }
    if (ultimo) atual.Add(p);
    if (!atual.Items.empty()) trilhas.push_back(std::move(atual));
    // The list was moved from, so a fresh one takes its place before the next track is filled.
    atual = GArrayLatLng();
    if (!ultimo) atual.Add(p);
  }
  return trilhas;
}

}  // namespace cliente
