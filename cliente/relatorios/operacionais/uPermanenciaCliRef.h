#pragma once
// The stays of vehicles inside a place's radius, found from their positions alone (no server):
// each vehicle's positions newest first; a run of positions inside the radius is a stay from its
// oldest to its newest position.
#include <cstdint>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"

namespace cliente::cliref {

struct TPosicao {
  int32_t CodigoVeiculo = 0, CodigoDispositivo = 0;
  std::string Identificador, Placa, Modelo;
  TDateTime DataHora = 0;
  int32_t Latitude = 0, Longitude = 0;  // micro-degrees
};

struct TLugar {
  int32_t Codigo = 0;
  std::string Descricao, Tipo;
  int32_t Raio = 0;                     // metres
  int32_t Latitude = 0, Longitude = 0;  // micro-degrees
};

struct TPermanencia {
  int32_t CodigoReferencia = 0, CodigoVeiculo = 0, CodigoDispositivo = 0;
  std::string Identificador, Modelo, Placa;
  TDateTime Entrada = 0;  // the stay's oldest position
  TDateTime Duracao = 0;  // newest inside position minus the oldest
};

// The radius itself counts as inside.
bool DentroDoRaio(const TPosicao& p, const TLugar& l);

// `posicoes`: every vehicle's positions together, newest first. With `somenteNoRaio` a vehicle
// counts only when its newest position is inside, and then only its latest stay; otherwise every
// run inside the radius is a stay.
std::vector<TPermanencia> Permanencias(const std::vector<TPosicao>& posicoes, const TLugar& lugar, bool somenteNoRaio);

// "49h05m00s": whole hours (days included), minutes and seconds, two digits at least.
std::string TextoDuracao(TDateTime duracao);
// "hh:mm:ss" as a duration in days; nothing when the text is not of that form.
bool LerPermanenciaMinima(const std::string& texto, TDateTime& duracao);
// The minimum keeps a stay of at least that long; a zero minimum keeps every stay longer than zero.
bool Mantida(TDateTime duracao, TDateTime minimo);

// The requests for the positions of a window: one a whole day, the last one up to the end;
// none when the end comes before the start.
struct TIntervalo {
  TDateTime Inicio = 0, Fim = 0;
};
std::vector<TIntervalo> Requisicoes(TDateTime inicio, TDateTime fim);

}  // namespace cliente::cliref
