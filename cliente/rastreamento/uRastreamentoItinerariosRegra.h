#pragma once
// The itinerary screen's periodic refresh apart from its widgets: the screen's copy of the day's
// itineraries takes the server's fresh copy row by row, the rows paired by their key.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "plataforma/tabelas/tabela.h"

namespace cliente::rastreamento {

struct TResultadoAtualizacao {
  int Alteradas = 0;  // rows of the screen whose values changed
  int Novas = 0;      // rows appended
};

// For each row of `servidor`: the screen's row of the same `chave` takes every field whose value
// differs (the key never changes); a row the screen lacks is appended with every field the two
// tables share and handed to `aoNovo` (positioned on it), where the screen adds its marker. A row
// no longer on the server stays. The screen's filter and current row (by key) are kept; the
// changes stay in the client.
TResultadoAtualizacao AtualizarPorChave(tabelas::Tabela& tela, tabelas::Tabela& servidor, std::string_view chave,
                                        const std::function<void(tabelas::Tabela&)>& aoNovo = {});

struct TPosicaoMicroGraus {
  int32_t Latitude = 0, Longitude = 0;
};

// The position an order without one takes from the geocoder's answer: exactly one result with
// both numbers, in millionths of a degree (truncated). Anything else (nothing, "null", several
// results, the server's failure "E:...") is not found, and the screen asks the dispatcher.
std::optional<TPosicaoMicroGraus> PosicaoDoGeocode(std::string_view resposta);

}  // namespace cliente::rastreamento
