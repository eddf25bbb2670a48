#pragma once
// The vehicle visits' stops and rows, without the screen: the cleaning of repeated stop kinds, the
// matching of each stop to a client or reference point, the three searches in the vehicle's
// tracking history (where it left a stop, when it really arrived, when it really left), the
// synthetic rows with their refinement and merge, the analytic rows, the alarms with their pairs,
// and every row's time spent, interval and distance driven. Positions are degrees here; the screen
// converts the tables' millionths.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::visitas {

using web::GArrayLatLng;
using web::GLatLng;
using web::GPolygon;

struct TPontoHistorico {
  TDateTime DataHora = 0;
  double Latitude = 0, Longitude = 0;
};

// A place as the history searches see it. The rows keep the matched place's code and kind so the
// searches can find its area; without an area the radius decides.
struct TLugarVisita {
  int32_t Codigo = 0;
  char Tipo = 'R';  // 'C' client, 'R' reference point
  double Latitude = 0, Longitude = 0;
  int32_t Raio = 0;  // metres
  std::shared_ptr<const GPolygon> Area;
};

struct TCandidatoVisita {
  TLugarVisita Lugar;
  std::string Descricao, ChaveEstrangeira, Endereco;
  bool Visitado = false;
};

enum class TTipoParada { Cliente = 1, Referencia = 2, Desconhecida = 3 };

struct TEventoParada {
  int32_t Codigo = 0;
  TDateTime DataHora = 0;
  double Latitude = 0, Longitude = 0;
  std::string TipoEvento;  // "NPI" stop start, "NPF" stop end
  TDateTime DataHoraFim = 0;
  bool Sincronizado = false;  // the event carries its own end
  // The matched place (filled by CasarParadas).
  TTipoParada TipoRef = TTipoParada::Desconhecida;
  std::string Descricao, ChaveEstrangeira, Endereco;
  TLugarVisita Lugar;
};

struct TLinhaVisitaVeiculo {
  int32_t Codigo = 0;  // the stop event's or alarm's code
  std::string Referencia, ChaveEstrangeira, Endereco, Observacao;
  double Latitude = 0, Longitude = 0;
  TLugarVisita Lugar;
  TDateTime Chegada = 0, Saida = 0;  // 0: none
  char Tipo = 'E';                   // 'C', 'R', 'E' unknown stop, 'A' alarm, 0 none (a place not visited)
  std::string Visita;                // "C" visit, "D" unknown stop
  int32_t Raio = 0;
  bool Sincronizado = false;
  bool Cumprida = true;          // false: a place of the itineraries not visited
  bool NaListaPosicoes = false;  // gets the nearby name
  bool Anotada = false;
  TDateTime Intervalo = 0, PermanenciaFiltro = 0;
  std::optional<double> Distancia;  // empty without history
};

// Several starts in a row keep the last, several ends in a row the first; an event carrying its own
// end stays. The events are in time order.
void LimparTiposRepetidos(std::vector<TEventoParada>& eventos);

// The area polygon of a place (by code and kind), or none.
using TBuscaArea = std::function<std::shared_ptr<const GPolygon>(int32_t codigo, char tipo)>;

// The places' areas by (code, kind): the outline of each place's first area, an empty one when
// that area has no points; a place without an area is absent (its radius decides).
using TAreasLugares = std::map<std::pair<int32_t, char>, std::shared_ptr<const GPolygon>>;

// The codes as the texts one request of the places' areas binds (",12,345,"), at most `porTexto`
// codes each, none repeated; none for no code.
std::vector<std::string> TextosCodigos(const std::vector<int32_t>& codigos, size_t porTexto = 500);

// Adds the rows of the places' areas (TIPO, CODIGOLUGAR, LATITUDE, LONGITUDE in their points'
// order; a point without coordinates only says the area exists) to `areas`.
void AcrescentarAreas(tabelas::Tabela& linhas, TAreasLugares& areas);

// Each stop takes the first candidate of its ±0.01° square whose area holds it or, without an area,
// whose radius is greater than the distance; none gives "Parada Desconhecida". The matched
// candidates are marked visited.
void CasarParadas(std::vector<TEventoParada>& eventos, std::vector<TCandidatoVisita>& candidatos,
                  const TBuscaArea& buscarArea);

// The history is by time (the order the arrival search leaves for every later walk). The first point after the stop outside the place;
// 0 with none.
TDateTime BuscarSaidaParada(const std::vector<TPontoHistorico>& historico, TDateTime parada, const TLugarVisita& lugar);

// The earlier arrival: the stay's earliest point walking back from the arrival to `desde`.
std::optional<TDateTime> BuscarHistoricoInicio(const std::vector<TPontoHistorico>& historico, TDateTime chegada,
                                               TDateTime desde, const TLugarVisita& lugar);

struct TFimHistorico {
  enum Tipo { Hora, NuncaSaiu, SaiuLogo, SemHistorico } Resultado = SemHistorico;
  TDateTime DataHora = 0;
};

// The later departure. `SemHistorico` when the history holds no point after the departure (not
// downloaded): that tells nothing, unlike a history that keeps the vehicle at the place to its end.
TFimHistorico BuscarHistoricoFim(const std::vector<TPontoHistorico>& historico, TDateTime saida,
                                 const TLugarVisita& lugar);

// One row per stay: consumes the events. A known stop whose history shows the vehicle never left
// gets no departure and ends the walk; when the history holds no point after the stop at all, the
// next event gives the departure, as for an unknown stop, and the later stops still give rows.
std::vector<TLinhaVisitaVeiculo> MontarSintetico(std::vector<TEventoParada> eventos,
                                                 const std::vector<TPontoHistorico>& historico);

// Arrivals and departures from the history, then stays at one place overlapping merged. The rows
// end in arrival order.
void RefinarSintetico(std::vector<TLinhaVisitaVeiculo>& linhas, const std::vector<TPontoHistorico>& historico);
void FundirSintetico(std::vector<TLinhaVisitaVeiculo>& linhas);

// One row per event, the next event giving its departure.
std::vector<TLinhaVisitaVeiculo> MontarAnalitico(const std::vector<TEventoParada>& eventos);

struct TAlarmeVisita {
  int32_t Codigo = 0;
  TDateTime DataHora = 0, DataHoraFim = 0;
  std::string Justificativa, DescricaoUsuario, Alarme, Observacao, TipoEvento, TipoDispositivo, EventoConcatenado,
      Identificador;
  double Latitude = 0, Longitude = 0;
  int32_t Velocidade = 0;
  bool Sincronizado = false;
};

// The description of the alarm a closing alarm closes (by its key), empty when unknown.
using TBuscaPai = std::function<std::string(const std::string& identificador)>;

// The alarm rows ("* * " and the text in upper case, the speed when above 0), pairs closed by their
// closing alarm's time; stop kinds are skipped. The alarms come in time then code order.
std::vector<TLinhaVisitaVeiculo> MontarAlarmes(const std::vector<TAlarmeVisita>& alarmes, const TBuscaPai& buscarPai);

struct TPontoPosicionamento {
  std::string Descricao;
  int32_t Raio = 0;
  double Latitude = 0, Longitude = 0;
};

// The nearest positioning point of a position, the distance counted from its radius: its name
// inside the radius, else "A 1,25 km de <name>" from a thousand metres up, "A 850,00 m de <name>"
// below; empty without points. The search square grows from 0.001° until it holds a point.
std::string BuscarReferenciaProxima(const std::vector<TPontoPosicionamento>& pontos, double latitude, double longitude);

// The nearby name appended once, as " [<text>]", to the rows recorded in the position list (unknown
// stops and alarms) and not yet named; the other rows keep their address.
void AnotarReferenciasProximas(std::vector<TLinhaVisitaVeiculo>& linhas,
                               const std::vector<TPontoPosicionamento>& pontos);

// After the preview's OK, with itineraries chosen: one row per candidate place not visited (its own
// code, name, position, radius and address).
std::vector<TLinhaVisitaVeiculo> LugaresNaoVisitados(const std::vector<TCandidatoVisita>& candidatos);

// The time-spent filter of the print: a row stays when its stay is at least the minimum, when it has
// no departure, or when it is an alarm.
bool PassaPermanencia(const TLinhaVisitaVeiculo& linha, TDateTime minimo);

// Time spent of every row, and interval and distance driven from each row to the next, in arrival
// order (the rows end sorted by arrival).
void CalcularIntervalos(std::vector<TLinhaVisitaVeiculo>& linhas, const std::vector<TPontoHistorico>& historico);

// One vehicle's report rows, the stages in their order: the stop events cleaned and matched, the
// synthetic rows (refined and merged) or the analytic ones, the count of stop rows, the nearby
// names, the alarm rows (unless hidden) named too, and every row's time spent, interval and
// distance. `alarmes` is empty when "Não Mostrar Alarmes" is checked.
struct TEntradaVisitas {
  std::vector<TEventoParada> Eventos;  // in time order
  std::vector<TCandidatoVisita> Candidatos;
  std::vector<TPontoHistorico> Historico;  // by time
  std::vector<TPontoPosicionamento> Posicionamento;
  std::vector<TAlarmeVisita> Alarmes;
  bool Sintetico = true;
};
struct TVisitasVeiculo {
  std::vector<TLinhaVisitaVeiculo> Linhas;   // by arrival
  int Paradas = 0;                           // stop rows, alarms left out
  std::vector<TCandidatoVisita> Candidatos;  // marked visited
};
TVisitasVeiculo MontarVisitasVeiculo(TEntradaVisitas entrada, const TBuscaArea& buscarArea, const TBuscaPai& buscarPai);

}  // namespace cliente::visitas
