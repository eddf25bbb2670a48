#pragma once
// The stops report's rules, without the window: the logistic events cleaned of repeated starts and
// ends, each stop paired with its end and classified against the sectors the vehicle fulfilled
// (inside, outside, or within a sector's execution window), the minimum-stop filter, the totals of
// the synthetic layout and the stay text ("26:05:09").
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"

namespace cliente::pontosparada {

// A raw stop of one vehicle: a logistic event ("NPI" start, "NPF" end) or a history stop (no
// type, its departure in DataHoraAlarmeFim).
struct TEvento {
  int64_t Codigo = 0;
  TDateTime DataHoraAlarme = 0;
  int32_t Latitude = 0, Longitude = 0;  // millionths of a degree
  std::string TipoEvento;
  bool Sincronizado = false;  // start and end in one event
  TDateTime DataHoraFim = 0;  // the end a synchronised start carries
  TDateTime DataHoraAlarmeFim = 0;
  int32_t CodigoOperacao = 0;
  std::string Operacao, Logradouro;
};

// A sector row of the vehicle's fulfilled sectors (with its execution window under the validity
// option).
struct TSetor {
  int32_t Codigo = 0, CodigoMacroSetor = 0;
  std::string Apelido, MacroSetor, Descricao, Turno, Frequencia;
  TDateTime Inicio = 0, Fim = 0;
};

struct TOpcoes {
  bool Logistico = true;  // "Paradas Logísticas", else the history's stops
  bool Vigencia = false;  // "Considerar Vigência de Setor (Macro)"
  bool Dentro = false, Fora = false;
};

// The selected vehicle.
struct TVeiculo {
  int32_t Codigo = 0, CodigoOperacao = 0;
  std::string Identificador, Placa, GrupoControle;
};

// One analytic row; CodigoSetor -1 outside any sector.
struct TParada {
  int64_t CodigoEvento = 0;
  int32_t CodigoVeiculo = 0, CodigoOperacao = 0, CodigoSetor = -1, CodigoMacroSetor = -1;
  TDateTime Chegada = 0, Saida = 0;
  std::string Identificador, Placa, GrupoControle, Operacao, Logradouro;
  std::string ApelidoSetor, MacroSetor, Turno, Frequencia, DescricaoSetor;
  int32_t Latitude = 0, Longitude = 0;
  char Origem = 'A';  // "A" logistic, "H" history
  bool Georreferenciado() const { return !Logradouro.empty(); }
  double Permanencia() const { return Saida - Chegada; }
};

// Whether the sector's outline holds the point (degrees).
using TContemSetor = std::function<bool(int32_t setor, double latitude, double longitude)>;

// Walking in time order: of two starts in a row the earlier goes unless it is synchronised; of two
// ends (or two untyped events) in a row the later goes.
void DepurarEventos(std::vector<TEvento>& eventos);

// The stops of one vehicle's events against its sectors. A logistic start takes the next event as
// its end (consumed once, however many sectors hold the start: each gets a row with that end); a
// start without a next event gives nothing; a synchronised start gives its own end, none when
// zero. Without the validity option a stop inside a sector is never outside; with it a stop
// counts only for the sectors whose window holds it, and outside every window it is dropped.
std::vector<TParada> ClassificarEventos(const std::vector<TEvento>& eventos, const std::vector<TSetor>& setores,
                                        const TOpcoes& opcoes, const TVeiculo& veiculo, const TContemSetor& contem);

// Drops the stops shorter than the minimum (a minimum of zero keeps them all).
void FiltrarMinimo(std::vector<TParada>& paradas, double minimo);

struct TTotal {
  int32_t CodigoSetor = -1, CodigoMacroSetor = -1;
  std::string Identificador, Operacao, Placa, MacroSetor, Turno, GrupoControle, Frequencia, DescricaoSetor,
      ApelidoSetor;
  int QtdParadas = 0;
  double TotalPermanencia = 0;
  std::string TotTempo;
};

// The vehicle's stops (its operation's) added to the totals by sector, vehicle, macro-sector and
// operation (letter case aside); stops shorter than the minimum count nowhere.
void TotalizarParadas(std::vector<TTotal>& totais, const std::vector<TParada>& paradas, const TVeiculo& veiculo,
                      double minimo);

// Hours (whole days included), minutes and seconds, each of at least two digits: 26:05:09.
std::string FormatarPermanencia(double dias);

// What "Visualizar" reads of the window.
struct TPedido {
  bool NoDia = true;                                           // "No dia de", else "No período de"
  std::string Dia, HoraInicio, HoraFim;                        // "No dia de"
  std::string DataInicial, HoraInicial, DataFinal, HoraFinal;  // "No período de"
  bool VeiculoSelecionado = false;
  bool Vigencia = false, Dentro = false, Fora = false;
  std::string ParadaMinima = "00:00:00";
};

struct TVerificacao {
  std::string Mensagem;  // empty: every check passed
  std::string Campo;     // the field the window focuses
  TDateTime Inicio = 0, Fim = 0;
  double Minimo = 0;  // the minimum stop, days
};

// The checks of "Visualizar" in their order; when all pass, the run's period (the day form's end
// on the next day when its start hour is later) and minimum stop.
TVerificacao VerificarPedido(const TPedido& p);

struct THabilitacao {
  bool Vigencia = false, Dentro = false, Fora = false;
};
// The validity option is open only with inside and outside unchecked; those two only without it.
THabilitacao HabilitarParametrosBusca(bool vigencia, bool dentro, bool fora);

// The vehicle list's filter: the operation's (0 "TODAS": any) vehicles whose plate, identifier,
// description or company holds the text; empty: no filter.
std::string FiltroVeiculos(int32_t operacao, const std::string& busca);

// A shift's caption: the operation's first 15 characters, " - " and the shift's name.
std::string TextoTurno(const std::string& operacao, const std::string& periodo);

}  // namespace cliente::pontosparada
