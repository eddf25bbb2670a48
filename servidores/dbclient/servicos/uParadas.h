#pragma once
// The stop verification's sorting, apart from the database: stops of a vehicle (as the stop
// procedure gives them) against the points of the plans the client names.
#include <cstdint>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"

namespace dbclient {

struct TParada {
  int32_t Codigo = 0;
  std::string Tipo;  // 'C' customer, 'R' reference, 'D' unknown
  std::string Descricao;
  int32_t Raio = 0, Latitude = 0, Longitude = 0;
  TDateTime DataHora = 0;   // start
  TDateTime Intervalo = 0;  // duration
};

struct TPontoPlanejado {
  int32_t Codigo = 0;
  std::string Tipo;  // 'C' or 'R'
  std::string Descricao;
  int32_t Raio = 0, Latitude = 0, Longitude = 0;
  std::string NomePai;  // the plan's name in brackets
};

struct TPontoMapa {
  int32_t Codigo = 0;
  std::string Tipo, Descricao, Observacao, PontoParada;
  int32_t Raio = 0, Latitude = 0, Longitude = 0, CorPonto = 0, CorFonte = 0;
};

struct TResultadoParadas {
  std::vector<TPontoMapa> VisitadosOk, VisitadosNaoOk, NaoVisitados, Desconhecidas;
};

inline constexpr int32_t kCorVisitadoOk = 32768, kCorVisitadoNaoOk = 8421504, kCorNaoVisitado = 255,
                         kCorDesconhecida = 16711680;

// A stop's duration as the map shows it: up to an hour (not exactly one) as minutes and seconds
// ("07m05s"), else as hours and minutes ("01h20m", "26h00m": hours are not folded into days).
std::string TextoDuracao(TDateTime duracao);

// Sorts the stops (in the procedure's order, which is time order) against the planned points;
// `semPlanos`: the client named no plan (every recognised stop is visited but not planned).
TResultadoParadas ClassificarParadas(const std::vector<TParada>& paradas, const std::vector<TPontoPlanejado>& plano,
                                     bool semPlanos);

}  // namespace dbclient
