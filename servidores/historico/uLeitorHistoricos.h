#pragma once
// The feeder's reader of "ReceberHistoricos" bodies ({"Mensagem": [vehicles with their points]}).
// A body of a thousand points is read about four times faster than through the generic JSON tree
// and field tables, which made the reading the feeder's largest cost. It takes only the member
// kinds the history store writes (numbers for numbers and times, texts for texts, the
// enumeration as its ordinal text); on anything else it gives up and the caller reads the body
// the generic way, so every body reads as the generic reader would read it.
#include <memory>
#include <string>
#include <string_view>

#include "contrato/ServidorTramix_Intf.h"

namespace alim {

// The vehicles of the body, or none when the body is not of the plain form above.
std::unique_ptr<ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp> LerReceberHistoricos(std::string_view corpo);

// The "recebeHistoricos" body for the coverage consumer, {"Mensagem": [vehicles]}, with the
// date-times as "yyyy-mm-dd hh:nn:ss" texts: the same text the generic writer makes for a
// destination on the bridge, written without its field tables.
std::string EscreverRecebeHistoricos(const ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp& mensagem);

}  // namespace alim
