#pragma once
// When a vehicle parked at a place arrived there, walked back from its last stop through its
// stopped positions two days at a time: the oldest stopped position of the run inside the place
// (its area, or its radius), skipping up to 90 days without a position.
#include <cstdint>
#include <functional>
#include <vector>

#include "plataforma/base/datahora.h"

namespace cliente::cliref {

struct TParada {
  TDateTime DataHora = 0;
  int32_t Latitude = 0, Longitude = 0;  // micro-degrees
};

// The vehicle's stopped positions from `t` − 2 days to `t`, newest first.
using JanelaParadas = std::function<std::vector<TParada>(TDateTime t)>;

// The arrival, or 0 when no stopped position was inside. `parada`: the vehicle's last stop,
// where the walk starts (also when its first window holds no stopped position).
TDateTime BuscarChegada(const JanelaParadas& janela, TDateTime parada,
                        const std::function<bool(const TParada&)>& dentro);

// The windows a walk back over empty windows asks for before it gives up: 30, a day skipped, 60.
constexpr int kJanelasVazias = 90;

}  // namespace cliente::cliref
