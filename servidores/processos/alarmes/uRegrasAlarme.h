#pragma once
// The in-memory model the alarm rules work on: configurations (what a device event means for an
// alarm set and which rules decide it), their schedule periods, entities and relation rows, the
// per-vehicle state the rules remember between events, and the rule verdicts that need no
// database. The engine (uControleRegrasAlarmes) loads the model and runs the checks that do.
//
// Vehicles and configurations are shared objects: a history wait, a timer or a caller that still
// holds one keeps it alive after a reload has replaced it in its operation.
#include <array>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "componentes/Geo/unAreas.h"
#include "plataforma/base/datahora.h"

namespace processos::regras {

// One ALARMES_EVENTOS_RELACAO row. Regra: "D" starts a distance rule, "TT" a time rule, "TL"
// ends a limit timer.
struct TEventoRelacao {
  int32_t CodigoMacro = 0;
  int32_t CodigoFuncao = 0;
  int32_t CodigoCampo = 0;
  int32_t CodigoValor = 0;
  int32_t CodigoTR = 0;
  std::string Regra;
};

enum class TTipoEntidade {
  Nenhuma,
  QualquerReferencia,
  ReferenciaTipo,
  ReferenciaFixa,
  ReferenciaColaborador,
  ReferenciaEncontro,
  ReferenciaItinerario,
  SetorAtivo,
  QualquerCerca,
  CercaEspecifica
};

// The kind of an entity row (first matching row of the kind table wins; anything else: none).
TTipoEntidade ClassificarEntidade(int32_t categoria, int32_t subCategoria, int32_t tipo, int32_t subTipo,
                                  int32_t valor);

struct TEntidade {
  int32_t Codigo = 0;
  int32_t Categoria = 0;
  int32_t SubCategoria = 0;
  int32_t Tipo = 0;
  int32_t SubTipo = 0;
  int32_t Valor = 0;      // the referenced code
  int32_t Distancia = 0;  // metres
  TTipoEntidade Especie = TTipoEntidade::Nenhuma;
};

// One period of a schedule: a time-of-day window on the marked weekdays (1 = Sunday).
class TPeriodo {
public:
  TPeriodo(TDateTime inicio, TDateTime fim, const std::array<bool, 7>& diasSemana);
  // A window whose end is before its start crosses midnight; the weekday is always the tested
  // date's own, also after midnight.
  bool DentroPeriodo(TDateTime hora, int diaSemana) const;
  TDateTime Inicio() const { return fInicio; }
  TDateTime Fim() const { return fFim; }

private:
  TDateTime fInicio;
  TDateTime fFim;
  std::array<bool, 7> fDiasSemana;
};

class TConfigHorario {
public:
  void AddPeriodo(TPeriodo periodo) { fPeriodos.push_back(periodo); }
  bool DentroHorario(TDateTime dataHora) const;
  const std::vector<TPeriodo>& Periodos() const { return fPeriodos; }

private:
  std::vector<TPeriodo> fPeriodos;
};

// The columns of one configuration row, as loaded (flags already decided).
struct TDadosConfigAlarme {
  int32_t Codigo = 0;
  int32_t CodigoAlarme = 0;
  int32_t NivelUsuario = 0;
  std::string IdEvento, Evento, Descricao, PadraoAlarme, IdDispositivo, Dispositivo, InstanciaExecucao, OrigemEvento,
      TextoAoValidar, TextoAoNaoValidar;
  int32_t CodigoMacro = 0, CodigoFuncao = 0, CodigoCampo = 0, CodigoValor = 0, CodigoTR = 0, CodigoStatus = 0;
  bool EnviarOperador = false, SalvarRelatorio = false, AlterarStatus = false, Persistente = false, ValidaTodas = false,
       NotificarAoValidar = false, NotificarAoNaoValidar = false;
  bool EntidadeDentro = false, EntidadeFora = false, EntidadeEntrando = false, EntidadeSaindo = false;
  bool DistanciaCalculada = false, DistanciaFixa = false, DistanciaMaior = false;
  int32_t DistanciaValor = 0;
  bool TempoSLA = false, TempoFixo = false, TempoMaior = false;
  TDateTime TempoValor = 0;
  bool LimiteSLA = false, LimiteFixo = false;
  TDateTime LimiteValor = 0;
  bool DentroHorario = false, ForaHorario = false;
  int32_t ItinerarioTipo = 0, ItinerarioValor = 0;
  int32_t Cumprimento = 0;  // delay type of a compliance rule, 0 = none
  bool TratamentoAutomatico = false;
};

class TConfigAlarme {
public:
  explicit TConfigAlarme(TDadosConfigAlarme dados);

  const TDadosConfigAlarme& Dados() const { return fDados; }
  int32_t Codigo() const { return fDados.Codigo; }
  int32_t CodigoAlarme() const { return fDados.CodigoAlarme; }
  bool Persistente() const { return fDados.Persistente; }
  // The user's description, or the event's when it is empty.
  const std::string& DescricaoOuEvento() const { return fDados.Descricao.empty() ? fDados.Evento : fDados.Descricao; }

  bool PossuiRegrasEntidade() const { return fPossuiRegrasEntidade; }
  bool PossuiRegrasDistancia() const { return fPossuiRegrasDistancia; }
  bool PossuiRegrasTempo() const { return fPossuiRegrasTempo; }
  bool PossuiRegrasLimite() const { return fPossuiRegrasLimite; }
  bool PossuiRegrasHorario() const { return fPossuiRegrasHorario; }
  bool PossuiRegrasItinerario() const { return fPossuiRegrasItinerario; }
  bool NaoPossuiRegras() const { return fNaoPossuiRegras; }
  // Instance "S", origin "PER" and no compliance value.
  bool RegraPeriodico() const;

  TConfigHorario& ConfigHorario() { return fConfigHorario; }
  const TConfigHorario& ConfigHorario() const { return fConfigHorario; }
  std::vector<TEntidade>& Entidades() { return fEntidades; }
  const std::vector<TEntidade>& Entidades() const { return fEntidades; }
  std::vector<TEventoRelacao>& EventosRelacao() { return fEventosRelacao; }
  const std::vector<TEventoRelacao>& EventosRelacao() const { return fEventosRelacao; }

  // The verdicts of each rule kind from what the engine measured.
  bool ValidarRegrasEntidade(bool dentro, bool entrando, bool saindo) const;
  // Equal is never valid.
  bool ValidarRegrasDistancia(int64_t percorrida, int64_t limite) const;
  bool ValidarRegrasTempo(TDateTime transcorrido, TDateTime aceitavel) const;
  bool ValidarRegrasHorario(bool dentroHorario) const;
  // A relation row names the configuration code (the events that end a limit timer).
  bool ValidarRegrasLimite(int32_t codigoConfiguracao) const;
  // A collector event matches a relation row: for macro origins any one of value, field or
  // function is equal (zeros included); for terminal events the terminal code. The first
  // matching row's rule comes back.
  std::optional<std::string> VerificarEventoRelacao(int32_t codigoValorValido, int32_t codigoCampo,
                                                    int32_t codigoFuncao, int32_t codigoTR) const;

private:
  TDadosConfigAlarme fDados;
  bool fPossuiRegrasEntidade, fPossuiRegrasDistancia, fPossuiRegrasTempo, fPossuiRegrasLimite, fPossuiRegrasHorario,
      fPossuiRegrasItinerario, fNaoPossuiRegras;
  TConfigHorario fConfigHorario;
  std::vector<TEntidade> fEntidades;
  std::vector<TEventoRelacao> fEventosRelacao;
};

// One vehicle of an operation for one alarm set, with what the rules remember about it. The
// per-configuration values are indexed by configuration code: absent reads as false, 0 or an
// empty point.
class TVeiculoRegra {
public:
  struct TDados {
    std::string Descricao;  // VEICULOS.IDENTIFICADOR
    std::string NumeroSerie;
    std::string Placa;
    int32_t CodigoVeiculo = 0;
    int32_t CodigoDispositivo = 0;
    int32_t CodigoVisor = 0;
    int32_t CodigoGrupo = 0;
    int32_t CodigoAlarme = 0;
    int32_t CodigoEmpresa = 0;  // VEICULOS.CODIGOEMPRESA: the vehicle's own, whatever operation lists it
    bool UsaMacro2 = false;
  };
  TVeiculoRegra(TDados dados, double latitude, double longitude, TDateTime dataHora);

  const TDados& Dados() const { return fDados; }
  int32_t CodigoVeiculo() const { return fDados.CodigoVeiculo; }
  int32_t CodigoDispositivo() const { return fDados.CodigoDispositivo; }
  int32_t CodigoAlarme() const { return fDados.CodigoAlarme; }

  const GLatLng& Posicao() const { return fPosicao; }
  const GLatLng& PosicaoPeriodico() const { return fPosicaoPeriodico; }
  void AtualizarPosicao(double lat, double lng, TDateTime dataHora);
  void AtualizarPosicaoPeriodico(double lat, double lng, TDateTime dataHora);
  void AtualizarDataHora(TDateTime dataHora) { fPosicao.DataHora = dataHora; }
  void AtualizarDataHoraPeriodico(TDateTime dataHora) { fPosicaoPeriodico.DataHora = dataHora; }

  void IniciarStatus(int32_t codigo, bool valor);
  // Stores the value; true only when it differs from the stored one.
  bool AlterouStatus(int32_t codigo, bool valor);
  bool GetStatus(int32_t codigo) const;
  void IniciarStatusEntidade(int32_t codigo, bool valor);
  bool AlterouStatusEntidade(int32_t codigo, bool valor);
  bool GetStatusEntidade(int32_t codigo) const;
  TDateTime GetOcorrenciaEvento(int32_t codigo) const;
  void SetOcorrenciaEvento(int32_t codigo, TDateTime dataHora);
  // Every occurrence later than the date becomes the date (reprocessing of a past period).
  void AtualizarDataHoraOcorrencias(TDateTime data);
  void AdicionarEventoDistancia(int32_t codigo, const GLatLng& evento);
  void AdicionarEventoTempo(int32_t codigo, const GLatLng& evento);
  GLatLng GetEventoDistancia(int32_t codigo) const;
  GLatLng GetEventoTempo(int32_t codigo) const;

  // From collector events.
  std::string Matricula, MicroArea, OS, NumeroSerieMobile;
  int32_t CodigoDispositivoMobile = 0;
  TDateTime TempoSLA = 0;

private:
  TDados fDados;
  GLatLng fPosicao, fPosicaoPeriodico;
  std::vector<bool> fStatusAlarme, fStatusEntidade;
  std::vector<TDateTime> fOcorrenciaEvento;
  std::vector<GLatLng> fEventosDistancia, fEventosTempo;
};

// Earliest date per vehicle of the reprocessing requests: one second before the earliest date given.
class TListaMenorData {
public:
  void AdicionarValor(int32_t codigoVeiculo, TDateTime dataHora);
  // "%.5d" of the code: the list's key, in whose order the entries are kept.
  static std::string GetChave(int32_t codigoVeiculo);
  size_t Count() const { return fLista.size(); }
  // (vehicle, earliest date) in key order.
  std::vector<std::pair<int32_t, TDateTime>> Itens() const;

private:
  std::map<std::string, std::pair<int32_t, TDateTime>> fLista;
};

// The road distance's stand-in: the straight distance times a band factor (× 2 under 1 km,
// × 1.8 under 2 km, × 1.6 under 3 km, × 1.4 beyond), metres.
double CalcularDistanciaEspacial(const GLatLng& origem, const GLatLng& destino);
// The distance a directions answer gives after its marker `distance:"`, metres ("1,2 km" is
// 1200, "850 m" is 850); empty when the answer has no marker or no number after it.
std::optional<double> DistanciaDaResposta(std::string_view resposta);
// A day-based span in whole seconds, rounded.
uint32_t TempoSegundos(TDateTime tempo);
// An ending event at `evento` still ends a limit timer started at `inicio`: the whole seconds
// between them (either order) are at most the limit's.
bool DentroDoLimite(TDateTime inicio, TDateTime evento, TDateTime limite);
// The reinitialisation period in ms from hours (negative counts as 0).
uint32_t DeltaReinicializacaoMs(int horas);

}  // namespace processos::regras
