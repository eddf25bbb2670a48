#pragma once
// The itinerary list's rules without its widgets: the calculated columns, the vehicle label, the
// dispatch of "Editar" on the itinerary's kind, the vehicle data the planner needs, and the texts
// of the two printouts (times, stays, the stop's address line). No Qt.
#include <optional>
#include <string>

#include "plataforma/base/datahora.h"

namespace cliente::roteirizacao::uItinerarioBrowse {

// "Agendado Para": the weekday text of DIA_SEMANA (0 "Todo Domingo" ... 6 "Todo Sábado", any other
// value empty), or DATAHORA_INICIO as "dd/mm/yyyy" for an itinerary bound to a date.
std::string DataPrevista(std::optional<int> diaSemana, TDateTime dataHoraInicio);
// "Roteirizado": ROTEIRIZADO "T".
inline bool Roteirizado(const std::string& roteirizado) { return roteirizado == "T"; }
// The list printout's column: "Sim" for "T", else "Não".
inline std::string SimNao(const std::string& roteirizado) { return Roteirizado(roteirizado) ? "Sim" : "Não"; }
// "[IDENTIFICADOR] PLACA - DESCRICAO".
std::string RotuloVeiculo(const std::string& identificador, const std::string& placa, const std::string& descricao);

// What "Editar" opens for an itinerary of kind TIPO_ITINERARIO.
enum class TAbertura { Nada, Roteirizador, RoteirizadorUrbano };
TAbertura AberturaPorTipo(const std::string& tipoItinerario);

// The route costs and the summary divide by the vehicle's consumption and speed: a vehicle whose
// CONSUMOMEDIO or VELOCIDADEMEDIA is missing or 0 cannot be planned until they are filled in.
bool FaltamDadosVeiculo(std::optional<double> consumoMedio, std::optional<double> velocidadeMedia);
extern const char* const kPerguntaDadosVeiculo;
// A vehicle another company authorised to this one is listed (MASTER "F") but is not this
// company's to change: its registry is refused with this text, and nothing opens.
inline bool VeiculoDeOutraEmpresa(const std::string& master) { return master == "F"; }
extern const char* const kSemPermissaoVeiculo;

// A time of day on the itinerary printout: "08h30m".
std::string HoraRelatorio(TDateTime t);
// A stay: "08h30m" when at least one hour, else "45m00s".
std::string PermanenciaRelatorio(double permanencia);
// The stop's address line: "street, number " (the number only above 0), "district ",
// " city - state"; cut to its first 85 characters followed by " ... " when longer; in parentheses.
std::string LinhaEndereco(const std::string& rua, int numero, const std::string& bairro, const std::string& cidade,
                          const std::string& estado);

// The planner's "Localidades" list: a text with its accented letters folded as the cities'
// unaccented names are ("São" → "Sao"), and the list's filter for a state (-1: all) and a typed
// text ("" when neither), the text quoted so it never changes the expression.
std::string DobrarAcentos(const std::string& texto);
std::string FiltroLocalidades(int estado, const std::string& texto);

}  // namespace cliente::roteirizacao::uItinerarioBrowse
