#pragma once
// Points, boxes, point lists and polygons in decimal degrees, with the point-in-area tests the
// servers and the client share, and the integer list keyed by equal-width text.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"

struct GLatLng {
  double Lat = 0;
  double Lng = 0;
  TDateTime DataHora = 0;     // local
  TDateTime DataHoraGMT = 0;  // GMT
  int32_t Velocidade = 0;
  std::string HTML;
  double TempoParado = 0;
  int32_t CodigoSetorCumprimento = 0;
  int32_t CodigoReferencia = 0;
};

// "lat,lng" with six decimals each.
std::string GLatLngToString(const GLatLng& p);
// DistanciaPontosGPS from A to B, metres.
long double DistanciaLatLng(const GLatLng& A, const GLatLng& B);

class GBounds {
public:
  // Grows the box to hold P. A box whose corner latitudes are both exactly 0 is empty: its next
  // point becomes both corners (so a first point on the equator leaves it empty).
  void Extend(const GLatLng& P);
  // Edges included.
  bool Contem(const GLatLng& P) const;
  double North() const { return fNorthEast.Lat; }
  double East() const { return fNorthEast.Lng; }
  double South() const { return fSouthWest.Lat; }
  double West() const { return fSouthWest.Lng; }

  GLatLng fNorthEast;
  GLatLng fSouthWest;
};

class GArrayLatLng {
public:
  GArrayLatLng() = default;
  // Points of an executed query: LATITUDE and LONGITUDE in integer micro-degrees and, when the
  // query has it, DATAHORA. A read error is logged ("Exception em GArrayLatLng.Create") and the
  // points read so far are kept.
  template <class Consulta>
  GArrayLatLng(Consulta& consulta, TNorvaleLogger* logger);

  int32_t Count() const { return static_cast<int32_t>(fLista.size()); }
  GLatLng GetItems(int32_t indice) const { return fLista.at(static_cast<size_t>(indice)); }
  GLatLng First() const { return fLista.at(0); }
  GLatLng Last() const { return fLista.at(fLista.size() - 1); }
  // Length of the path through the points in order, whole metres (halves to even).
  int64_t Distancia() const;
  // Appends a point and answers its index.
  int32_t Add(double Lat, double Lng, TDateTime DataHora, double TempoParado, std::string_view HTML);

private:
  std::vector<GLatLng> fLista;
};

class GPolygon {
public:
  GPolygon() = default;
  // Vertices from an executed query (as GArrayLatLng reads them).
  template <class Consulta>
  GPolygon(Consulta& consulta, std::wstring Options, TNorvaleLogger* logger);
  // Vertices from a list of points whose Latitude and Longitude are integer micro-degrees.
  template <class ListaPontos>
  GPolygon(const ListaPontos& pontos, std::wstring Options);

  // Even-odd rule over the ring closed from the last vertex back to the first, counting an edge
  // only when it lies strictly west of the point: a point on a north-south edge is inside when
  // that edge is the polygon's east side and outside when it is its west side.
  bool Contem(const GLatLng& P) const;

  const GArrayLatLng& Pontos() const { return fPontos; }
  const GBounds& Bounds() const { return fBounds; }

  int32_t fId = 0;
  std::wstring fOptions;
  bool fEnviado = false;
  bool fMostrando = false;
  std::string fCor;
  std::string fApelido;
  std::string fDescricao;

private:
  void CriarBounds();
  GArrayLatLng fPontos;
  GBounds fBounds;
};

// Integers kept as text keys of at least 15 characters, left-padded with "0", so that text order
// and lookups work on equal widths. Sorted or not as its owner decides; a sorted list ignores a
// repeated key (Add answers the index already holding it).
class TIntegerList {
public:
  static std::string ParseStr(int64_t valor);
  int32_t Add(int64_t valor);
  int32_t IndexOf(int64_t valor) const;
  bool Exist(int64_t valor) const { return IndexOf(valor) >= 0; }
  int32_t Count() const { return static_cast<int32_t>(fItens.size()); }
  const std::string& Strings(int32_t indice) const { return fItens.at(static_cast<size_t>(indice)); }
  void Clear() { fItens.clear(); }
  bool Sorted() const { return fSorted; }
  void SetSorted(bool sorted);

private:
  std::vector<std::string> fItens;
  bool fSorted = false;
};

// ---------------------------------------------------------------------------------------------

template <class Consulta>
GArrayLatLng::GArrayLatLng(Consulta& consulta, TNorvaleLogger* logger) {
  try {
    const int lat = consulta.IndiceCampo("LATITUDE");
    const int lng = consulta.IndiceCampo("LONGITUDE");
    const int data = consulta.IndiceCampo("DATAHORA");
    if (lat < 0 || lng < 0) throw Exception("GArrayLatLng: LATITUDE e LONGITUDE são obrigatórios");
    while (consulta.Proximo()) {
      GLatLng p;
      p.Lat = consulta.Campo(static_cast<unsigned>(lat)).AsInteger() / 1000000.0;
      p.Lng = consulta.Campo(static_cast<unsigned>(lng)).AsInteger() / 1000000.0;
      if (data >= 0) p.DataHora = consulta.Campo(static_cast<unsigned>(data)).AsDateTime();
      fLista.push_back(std::move(p));
    }
  } catch (const std::exception& e) {
    if (logger) logger->AdicionarErroCritico(&e, "Exception em GArrayLatLng.Create");
  }
}

template <class Consulta>
GPolygon::GPolygon(Consulta& consulta, std::wstring Options, TNorvaleLogger* logger)
    : fOptions(std::move(Options)), fPontos(consulta, logger) {
  CriarBounds();
}

template <class ListaPontos>
GPolygon::GPolygon(const ListaPontos& pontos, std::wstring Options) : fOptions(std::move(Options)) {
  for (const auto& p : pontos) fPontos.Add(p.Latitude / 1000000.0, p.Longitude / 1000000.0, 0, 0, "");
  CriarBounds();
}
