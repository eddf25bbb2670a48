#pragma once
// The itineraries report's rules, without the screen: the filters of the itinerary list (the
// checked vehicles under their own operation, the period's weekdays and dates), the dates a weekly
// itinerary takes in the period, the stops' counters and the summary texts of each itinerary and
// date, and the computed texts of the itinerary's stops. Numbers print with a point, dates as
// dd/mm/yyyy: the screen's own formats, never the process-wide ones.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::itinerarios {

// This screen's number and date formats.
const plataforma::ConfiguracaoFormatos& Formatos();

struct TVeiculoOperacao {
  int32_t Veiculo = 0, Operacao = 0;
  bool operator==(const TVeiculoOperacao&) const = default;
};

// The checked vehicles, one pair each, kept in operation order.
class TVeiculosSelecionados {
public:
  bool Contem(TVeiculoOperacao v) const;
  void Adicionar(TVeiculoOperacao v);
  void Remover(TVeiculoOperacao v);
  void Limpar() { itens_.clear(); }
  bool Vazio() const { return itens_.empty(); }
  const std::vector<TVeiculoOperacao>& Itens() const { return itens_; }

private:
  std::vector<TVeiculoOperacao> itens_;
};

// An itinerary passes when its vehicle is checked under its own operation; empty with none checked.
std::string MontarFiltroVeiculos(const TVeiculosSelecionados& s);

// The weekdays (0 Sunday ... 6 Saturday) of every date from the start's date to the end's date,
// the end date's own included whatever the hours, at most seven; the start's alone when the end
// date is not after it.
std::vector<int> DiasDoPeriodo(TDateTime inicio, TDateTime fim);

// A weekly itinerary passes on a weekday of the period; a once-only one when it starts inside it.
std::string MontarFiltroPeriodo(TDateTime inicio, TDateTime fim);

// The vehicles' and the period's filters together; the period's alone without vehicles.
std::string FiltroItinerarios(const TVeiculosSelecionados& s, TDateTime inicio, TDateTime fim);

// `campo` is one of the codes.
std::string MontarFiltroCodigos(const std::string& campo, const std::vector<int32_t>& codigos);

// The start date itself when both dates are one day; otherwise the first date from the start to
// the end (both included) on that weekday; none when no date matches.
std::optional<TDateTime> PrimeiraDataDiaSemana(TDateTime dataInicial, TDateTime dataFinal, int diaSemana);

// A weekly itinerary's dates: the first one and every seven days after it while not after the
// period's last moment.
std::vector<TDateTime> DatasSemanais(TDateTime dataInicial, TDateTime fim, int diaSemana);

// The instant's time of day on `data`'s date.
TDateTime NaData(TDateTime instante, TDateTime data);

// The stop copies' fields: the stops' own but the check column and the computed ones, then
// Ordem (the repetition number).
std::vector<tabelas::DefCampo> CamposCopiasParadas(const std::vector<tabelas::DefCampo>& paradas);

// Appends every stop of `paradas`, in its order, to `copias` (made with CamposCopiasParadas) with
// Ordem; with a date, the arrival and departure keep their time of day on that date.
void PopularParadas(tabelas::Tabela& paradas, tabelas::Tabela& copias, int32_t ordem,
                    std::optional<TDateTime> data = std::nullopt);

// The first "<div class="google_impnote">" of an instruction becomes " - ".
std::string TextoInstrucao(std::string instrucao);

// What the counters read of a stop.
struct TParada {
  int32_t PosicaoRota = 0;
  std::string TipoPonto, Descricao;
  int32_t CodigoCliente = 0, CodigoReferencia = 0;
  double Permanencia = 0;
};

struct TContagem {
  int Descansos = 0, Clientes = 0, Referencias = 0, Localidades = 0;
  double TempoDescanso = 0, TempoAtendimento = 0;
};

// A stop out of the route counts nowhere; a rest ("DN", "DD", "DE") counts its stay as rest; any other
// stop's stay is service time, and it counts as a client, a reference, or a place that is neither
// (a mandatory passage counts no place).
void Contar(TContagem& c, const TParada& p);

enum class TFonteTempo { Google, Calibrador, Simulador };

// What a summary reads of the itinerary record and its names.
struct TItinerario {
  int32_t Codigo = 0;
  std::string NomeItinerario, NomeVeiculo, NomeOperacao, Identificador, TipoItinerario;
  int32_t Categoria = 0;
  double PrecoCombustivel = 0, ConsumoMedio = 0, DistanciaTotal = 0, CustoTotal = 0, CustoPedagio = 0,
         ConsumoCombustivel = 0, CustoCombustivel = 0;
  int32_t NumeroPedagios = 0, VelocidadeMedia = 0;
  double TempoTotal = 0, TempoTotalSimulado = 0, TempoTotalCalibrador = 0;
};

// One summary row, as printed.
struct TResumo {
  int32_t Itinerario = 0, Ordem = 0;
  std::string DataItinerario, NomeItinerario, NomeVeiculo, NomeOperacao, Categoria, VelocidadeMedia, PrecoComustivel,
      ConsumoMedio, DistanciaTotal, CustoTotal, TempoTotal, TempoMovimento, ParadaEntregaColeta, ParadaClientes,
      ParadasReferencias, NrLocalidades, ParadasDescanso, TempoParado, TempoEntregaColeta, tempoDescanso, PedagioNumero,
      PedagioValor, CombustivelConsumo, CombustivelValor;
};

// The toll category's text; empty for any other number.
std::string TextoCategoria(int32_t categoria);

// The name printed after the itinerary's: the chosen source, but a road itinerary ("R") under
// "Google" takes the calibrator.
std::string NomeFonte(TFonteTempo fonte, const std::string& tipoItinerario);

// The total time of the source the summary prints; a road itinerary under "Google" prints the
// calibrator's, and its moving time follows that total.
double TempoTotalDaFonte(TFonteTempo fonte, const TItinerario& it);

TResumo GerarResumo(const TItinerario& it, const TContagem& c, TFonteTempo fonte, int32_t ordem, TDateTime data);

// The summary table's fields (cdsTodosResumo) and one summary appended to it.
std::vector<tabelas::DefCampo> CamposResumo();
void AcrescentarResumo(tabelas::Tabela& resumos, const TResumo& r);

// Hour text of a time (below an hour 05m30s, else 02h15m) and duration text ("1 dia 02h30m").
std::string TextoHora(TDateTime t);
std::string TextoDuracao(double dias);

// What the itinerary layout reads of a stop.
struct TParadaImpressa {
  int32_t Posicao = 0;
  std::string Descricao, ChaveEstrangeira, Endereco, CidadeEstado;
  TDateTime JanelaInicio = 0, JanelaTermino = 0, Chegada = 0, Saida = 0;
  double Permanencia = 0, DistanciaAcumulada = 0, TempoAcumulado = 0;
};

std::string TextoDescricao(const TParadaImpressa& p);
std::string TextoJanela(const TParadaImpressa& p);
// Arrival and departure as "05/03 - 14h30m"; empty for none.
std::string TextoInstante(TDateTime t);
std::string TextoPermanencia(const TParadaImpressa& p);
// The leg from the previous stop; empty for the first (position 0).
std::string TextoIntervalo(const TParadaImpressa& p, const TParadaImpressa& anterior);
std::string TextoDistanciaAcumulada(const TParadaImpressa& p);
std::string TextoTempoAcumulado(const TParadaImpressa& p);

// The three report boxes as saved; all three off reads "Itinerário" and "Resumo".
struct TOpcoesRelatorio {
  bool Itinerario = true, Resumo = true, Instrucoes = false;
};
TOpcoesRelatorio OpcoesLidas(TOpcoesRelatorio salvas);

// "Hora está em formato inválido" for an hour that does not read; empty otherwise.
std::string VerificarHora(const std::string& hora);

struct TPeriodo {
  bool Valido = false;
  std::string Mensagem;  // shown when the start is after the end
  TDateTime Inicio = 0, Fim = 0;
};
// The period of the four fields; a field that does not read makes it invalid without a message.
TPeriodo ValidarPeriodos(const std::string& dataInicial, const std::string& horaInicial, const std::string& dataFinal,
                         const std::string& horaFinal);

// What "Visualizar" checks before it prints.
struct TPedidoImpressao {
  bool VeiculoMarcado = false;
  TPeriodo Periodo;
  int ItinerariosListados = 0, ItinerariosMarcados = 0;
  TOpcoesRelatorio Opcoes;
};
// The first check that fails, as its message ("" with an invalid period, which says nothing, or
// when everything passes); `imprime` tells whether the print goes on.
std::string VerificarImpressao(const TPedidoImpressao& p, bool& imprime);

}  // namespace cliente::itinerarios
