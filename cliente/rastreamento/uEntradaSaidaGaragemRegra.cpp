/*
 * Builds the garage list from the database and judges a vehicle's start and finish positions
 * against it, and also parses the screen's stored settings. MontarGaragens gives a garage its
 * circle and, where the server has an outline, polygons as well; TGaragem::Contem then tests the
 * polygons if there are any and the circle otherwise. SituacaoGaragem runs that test over the
 * whole list, so the list must be built first. Stored positions and centres are in millionths of a
 * degree and are divided by 1e6 just before measuring.
 */
#include "cliente/rastreamento/uEntradaSaidaGaragemRegra.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "componentes/Geo/DistanciaGPS.h"

namespace cliente::rastreamento {

namespace {

std::string_view Aparar(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Maiusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

}  // namespace

bool TGaragem::Contem(double latitude, double longitude) const {
  // Once a garage has a polygon its circle is ignored, even for a point outside the polygons but
  // within the radius.
  if (Area()) {
    web::GLatLng p;
    p.Latitude = latitude;
    p.Longitude = longitude;
    for (const auto& poligono : Poligonos.Itens)
      if (poligono->Contem(p)) return true;
    return false;
  }
  if (Latitude == 0 || Longitude == 0) return false;
  // A degree of latitude is never shorter than 110,574 m, so a latitude that far off is outside
  // without measuring (the walk meets every garage for every vehicle).
  if (std::abs(latitude - Latitude / 1e6) * 110000.0 >= Raio) return false;
  // The distance function takes longitude before latitude. Far latitudes have already returned:
  // with a radius of 200, a difference of 0.002 degrees counts as 220 m and never reaches this
  // line.
  return Raio > DistanciaPontosGPS(longitude, latitude, Longitude / 1e6, Latitude / 1e6);
}

std::optional<TSituacaoGaragem> SituacaoGaragem(const TListaGaragem& garagens, int32_t latitudeInicio,
                                                int32_t longitudeInicio, int32_t latitudeFim, int32_t longitudeFim,
                                                std::string_view descricaoSetor) {
  if ((latitudeInicio == 0 && longitudeInicio == 0 && latitudeFim == 0 && longitudeFim == 0) || descricaoSetor.empty())
    return std::nullopt;
  TSituacaoGaragem s;
  // Latitude alone decides whether a position exists. A missing start stays "not inside", so it is
  // reported below as a start outside the garage.
  const bool temInicio = latitudeInicio != 0, temFim = latitudeFim != 0;
  // The walk does not stop at a hit, so with overlapping garages the later one in the list gives
  // the name and code. Within one garage the finish is tested after the start.
  for (const auto& g : garagens.Itens) {
    if (Aparar(g->Nome) == "Todas") continue;
    // An area garage counts as a circle one does: a start or a finish inside one of its
    // polygons is inside that garage.
    if (temInicio && g->Contem(latitudeInicio / 1e6, longitudeInicio / 1e6)) {
      // EmGaragem follows the start alone; a finish inside a garage does not set it.
      s.EmGaragem = s.InicioDentro = true;
      s.NomeGaragem = g->Nome;
      s.CodigoGaragem = g->Codigo;
    }
    if (temFim && g->Contem(latitudeFim / 1e6, longitudeFim / 1e6)) {
      s.FimDentro = true;
      s.NomeGaragem = g->Nome;
      s.CodigoGaragem = g->Codigo;
    }
  }
  if (!s.InicioDentro) s.Incoformidade = kInicioForaGaragem;
  // A start outside and a finish inside give "Inicio fora da garagem / Fim dentro da garagem"; a
  // start inside and a finish outside leave the text empty.
  if (s.FimDentro) {
    if (!s.Incoformidade.empty()) s.Incoformidade += " / ";
    s.Incoformidade += kFimDentroGaragem;
  }
  return s;
}

int32_t LerInteiroConfiguracao(std::string_view texto, int32_t padrao) {
  texto = Aparar(texto);
  if (texto.empty()) return padrao;
  int32_t v = 0;
  const char* fim = texto.data() + texto.size();
  auto [p, ec] = std::from_chars(texto.data(), fim, v);
  // Requiring the parse to reach the end is what rejects "12x". A leading plus sign also gives the
  // default, since from_chars does not accept one.
  return ec == std::errc() && p == fim ? v : padrao;
}

std::vector<std::string> LerNomesColunas(std::string_view texto) {
  std::vector<std::string> r;
  size_t i = 0;
  while (i < texto.size()) {
    while (i < texto.size() && std::isspace(static_cast<unsigned char>(texto[i]))) ++i;
    size_t j = i;
    while (j < texto.size() && !std::isspace(static_cast<unsigned char>(texto[j]))) ++j;
    // Trailing blanks lead to a last round with j equal to i, which adds nothing: " placa turno "
    // gives PLACA and TURNO.
    if (j > i) r.push_back(Maiusculas(texto.substr(i, j - i)));
    i = j;
  }
  return r;
}

std::vector<std::string> ColunasEscolhidas(const std::vector<std::string>& nomes,
                                           const std::vector<std::string>& escolhiveis) {
  std::vector<std::string> r;
  for (const auto& n : nomes) {
    const std::string m = Maiusculas(n);
    // Only the stored name is upper-cased, so `escolhiveis` must already be in upper case to
    // match.
    if (std::find(escolhiveis.begin(), escolhiveis.end(), m) == escolhiveis.end()) continue;
    if (std::find(r.begin(), r.end(), m) != r.end()) continue;
    r.push_back(m);
  }
  return r;
}

void MontarGaragens(TListaGaragem& lista, tabelas::Tabela& garagens, const std::shared_ptr<tabelas::FonteDados>& fonte,
                    int32_t codigoEmpresa) {
  // Garages from the previous refresh are dropped here, so no pointer to one may be kept across a
  // refresh.
  lista.Clear();
  // Opens a separate table for each query, with its parameters set before opening. A garage whose
  // sector has 3 areas opens 5 tables: its area row, the area list and one point list per area.
  auto abrir = [&](const char* nome, std::initializer_list<std::pair<const char*, tabelas::Valor>> p) {
    auto t = std::make_unique<tabelas::Tabela>(nome, fonte);
    for (const auto& [n, v] : p) t->DefinirParametro(n, v);
    t->Abrir();
    return t;
  };
  for (garagens.Primeiro(); !garagens.Eof(); garagens.Proximo()) {
    auto g = std::make_unique<TGaragem>();
    g->Codigo = static_cast<int32_t>(garagens.ValorCampo("CODIGO").ComoInteiro());
    g->Nome = garagens.ValorCampo("DESCRICAO").Nulo() ? std::string() : garagens.ValorCampo("DESCRICAO").ComoTexto();
    g->Latitude = static_cast<double>(garagens.ValorCampo("LATITUDE").ComoInteiro());
    g->Longitude = static_cast<double>(garagens.ValorCampo("LONGITUDE").ComoInteiro());
    g->Raio = static_cast<int32_t>(garagens.ValorCampo("RAIO").ComoInteiro());
    // The all-row is local: it has no area on the server.
    if (g->Codigo > 0) {
      auto area = abrir("EntradaSaidaGaragem.AreaGaragem", {{"CODIGOREFERENCIA", g->Codigo}});
      if (!area->Vazia()) {
        const int64_t setor = area->ValorCampo("CODIGOSETOR").ComoInteiro();
        if (setor != 0) {
          auto areas =
              abrir("EntradaSaidaGaragem.AreaSetor", {{"CODIGOSETOR", setor}, {"CODIGOEMPRESA", codigoEmpresa}});
          for (areas->Primeiro(); !areas->Eof(); areas->Proximo()) {
            auto pontos = abrir("EntradaSaidaGaragem.CoordenadasSetor", {{"CODIGOAREA", areas->ValorCampo("CODIGO")}});
            // An area without points adds no polygon and leaves the code and name alone, so a
            // garage whose areas are all empty stays a circle.
            if (pontos->Vazia()) continue;
            g->Poligonos.Add(std::make_unique<web::GPolygon>(web::GArrayLatLng(*pontos), "{}"));
            // Repeated for each area with points: the polygons add up, while the code and name end
            // up as those of the last such area.
            g->Codigo = static_cast<int32_t>(areas->ValorCampo("CODIGOREFERENCIA").ComoInteiro());
            g->Nome = areas->ValorCampo("DESCRICAO").ComoTexto();
          }
        } else {
          auto contorno =
              abrir("EntradaSaidaGaragem.CoordenadasMacroSetor",
                    {{"CODIGOEMPRESA", codigoEmpresa}, {"CODIGOMACROSETOR", area->ValorCampo("CODIGOMACROSETOR")}});
          if (!contorno->Vazia()) {
            contorno->Primeiro();
            // The name is read while the first row is current, before the same table is handed
            // over to build the points.
            g->Nome = contorno->ValorCampo("DESCRICAO").ComoTexto();
            g->Poligonos.Add(std::make_unique<web::GPolygon>(web::GArrayLatLng(*contorno), "{}"));
          }
          // Set even when the outline is empty; the garage then remains a circle under its own
          // name.
          g->Codigo = static_cast<int32_t>(area->ValorCampo("CODIGOREFERENCIA").ComoInteiro());
        }
      }
    }
    lista.Add(std::move(g));
  }
}

}  // namespace cliente::rastreamento
