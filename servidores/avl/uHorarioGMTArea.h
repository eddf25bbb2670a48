#pragma once
// Time zone of a unit by where and when it reports: the store's answer to "getListaHorarioGMT"
// (vehicles with their operation's official and summer offsets, companies with their areas)
// turned into a lookup table. A table is immutable once built: the device-server core keeps
// the current one as a shared snapshot that every decoder thread reads without copying, and a
// new answer replaces the snapshot as a whole.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "componentes/Geo/unAreas.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/DBDispositivos_Intf.h"
#include "plataforma/base/datahora.h"

// An area's polygon is the one every program shares (componentes/Geo): a point on an area's
// border gets the same answer here as on the map screens and in the alarm fences.
struct TFusosArea {
  TDateTime DataHoraInicio = 0;
  TDateTime DataHoraFim = 0;
  int32_t Fuso = 0;
  GPolygon Poligono;
  bool Contem(int32_t latitude, int32_t longitude) const {
    GLatLng p;
    p.Lat = latitude / 1000000.0;
    p.Lng = longitude / 1000000.0;
    return Poligono.Contem(p);
  }
};

struct TVeiculoFuso {
  std::string NumeroSerie;
  int32_t CodigoEmpresa = 0;
  int32_t FusoHorarioOficial = 0;
  int32_t FusoHorarioVerao = 0;
  TDateTime HorarioVeraoInicioAVL = 0;
  TDateTime HorarioVeraoFimAVL = 0;
  bool UsarGMTOperacao = false;
};

struct TEmpresaFuso {
  int32_t Codigo = 0;
  int32_t FusoDefault = 0;
  std::vector<TFusosArea> Fusos;
};

class THorarioGMTArea {
public:
  THorarioGMTArea(const DBDispositivos_Intf::TGMT& origem, TNorvaleLogger* logger, int16_t fusoHorarioPadrao);

  // Offset in whole hours of the unit's local time at that place and GMT time.
  int GMTAplicado(const std::string& numeroSerie, int32_t latitude, int32_t longitude, int tipoInformacao,
                  TDateTime dataHora) const;
  std::string Resumo() const;
  int16_t FusoHorarioPadrao() const { return fFusoHorarioPadrao; }
  size_t QuantidadeEmpresas() const { return fEmpresas.size(); }
  size_t QuantidadeVeiculos() const { return fVeiculos.size(); }

private:
  std::vector<TVeiculoFuso> fVeiculos;
  std::unordered_map<std::string, size_t> fIndiceVeiculos;  // first vehicle of each serial
  std::vector<TEmpresaFuso> fEmpresas;
  std::unordered_map<int32_t, size_t> fIndiceEmpresas;  // first company of each code
  TNorvaleLogger* fLogger;
  int16_t fFusoHorarioPadrao;
};

using TTabelaFusos = std::shared_ptr<const THorarioGMTArea>;
