#pragma once
// Behaviour of the application-server contract types beyond their plain fields: fence geometry,
// command and message letters, web-map correction, browse layouts, sector shifts and the texts
// exchanged with the map-vendor gateway.
#include <string>
#include <string_view>
#include <vector>

#include "contrato/ServidorDataBase_Intf.h"

namespace ServidorDataBase_Intf {

// ---- Fences of the travel-plan editor -------------------------------------------------------

// One stored fence point: X is the longitude, Y the latitude, millionths of a degree.
struct PontoCercaXY {
  int32_t X = 0;
  int32_t Y = 0;
};

// Fills the reference corner, the opposite corner, the side count and the vertices of a fence
// from its stored points. Every value comes from the negated stored coordinates; the vertices
// are offsets from the reference corner. The fence's previous vertices are replaced.
void PreencherGeometriaCerca(TCercaEletronica& cerca, const std::vector<PontoCercaXY>& pontos);

// ---- Letters of command statuses and message results ----------------------------------------

// Result letter of a command status: "S", "F", "C", "D"; any other letter is a success.
ResultadoPendencia ResultadoPendenciaDaLetra(std::string_view letra);
// Result letter of a driver message: "S", "F", "C"; any other letter means disconnected.
ResultadoPendencia ResultadoMensagemDaLetra(std::string_view letra);
// Status letter of a command: "A", "C", "E", "X"; any other letter is still awaiting.
StatusPendencia StatusPendenciaDaLetra(std::string_view letra);

// ---- Web-map correction ---------------------------------------------------------------------

struct PosicaoMapa {
  double Latitude = 0;
  double Longitude = 0;
};

// Applies one parameter set to a position (from the units' coordinates to the map's drawing).
PosicaoMapa AplicarCorrecao(const TGoogle_Correcoes_Coordenadas& c, double latitude, double longitude);
// The other direction: the corrected position mirrored around the input.
PosicaoMapa AplicarCorrecaoInversa(const TGoogle_Correcoes_Coordenadas& c, double latitude, double longitude);

// ---- Sectors ----------------------------------------------------------------------------------

// "DIURNO" from 04:00 to 17:00 inclusive (time of day, to the millisecond), else "NOTURNO".
std::string TurnoDoHorario(TDateTime horario);
// The shift of a planned run: of the foreseen time, or of the current time when none is foreseen.
std::string TurnoPrevisto(TDateTime previsto, TDateTime agora);
// What the client shows for TSetor.StatusAbertura; unknown values read as success.
std::string TextoStatusAbertura(int32_t status);

// ---- Map-vendor gateway texts -----------------------------------------------------------------

// Address from the gateway's reply: "}" and quotation marks removed, entries separated by commas,
// each a name and a value separated by a colon; the first six values are, in order, Endereco,
// Numero, Cep, Cidade, Estado, Bairro, and the Google variant takes the seventh as Pais.
void PreencherEnderecoDaResposta(TEndereco& endereco, std::string_view resposta, bool google);
// Estado, Cidade, Endereco and Numero separated by commas (the address to locate).
std::string TextoGeocode(const TEndereco& endereco);
// The seven values in field order, separated by commas and ended by ";", with the consumption
// and the fuel price written with two decimals and a point.
std::string TextoDadosVeiculo(const TDadosVeiculo& dados);
// Name without commas, latitude and longitude in degrees with a point, ended by ";".
std::string TextoCidade(const TCidades& cidade);
// Vehicle data followed by every waypoint.
std::string TextoRotaRodoviaria(const TDadosVeiculo& dados, const ListaCidades& cidades);
// Kind letter of a route-plan place in the stored distances: "C" for a customer, else "R".
std::string LetraTipoPonto(TipoPontoRoterizacao tipo);
// Degrees to millionths of a degree, rounded (halves to even, as the client always rounded).
int32_t MilionesimosDeGrau(double graus);

}  // namespace ServidorDataBase_Intf
