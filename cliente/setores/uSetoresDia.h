#pragma once
// The day's sectors of the sector tracking screen apart from its widgets: the grid row's fields,
// the day table's weekday condition, the conversions of a day row into a grid row, the loading
// of the rows with their filter options and statuses, the order index, the row filter built from
// the filter controls, the sector colour rule, the fulfilment day test and the activity
// durations. Everything here works on in-memory tables on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::setores {

// ---- tables of the screen
// The grid's row (cdsSetores): one per sector of the day and vehicle that runs it.
std::vector<tabelas::DefCampo> CamposSetores();
// The filter options (cdsOpcoesFiltro): Selecionado, Codigo, Tipo, Descricao.
std::vector<tabelas::DefCampo> CamposOpcoesFiltro();
// The status choices (cdsStatus): Codigo, Descricao; made with the row (0, "TODOS").
std::vector<tabelas::DefCampo> CamposStatus();
void CriarTabelaStatus(tabelas::Tabela& status);

// ---- the day
// The day table's weekday column of the date: "DOMINGO" ... "SABADO".
const char* ColunaDiaSemana(TDateTime data);
// "Setores agendados para Domingo" ... "Setores agendados para Sábado".
std::string LegendaDiaSemana(TDateTime data);
// Sets the day table's parameters for the user's day and restricts it to the sectors visited on
// that weekday: a condition on the weekday column with the bound value "T" (never SQL text).
void PrepararDia(tabelas::Tabela& dia, TDateTime data);

// ---- conversions of a day row
// "EXECUTADO", "ATIVO", anything else "AGUARDANDO".
std::string SituacaoSetor(std::string_view situacao);
// "L" "Ligada", "F" "Desconhecida", anything else "Desligada".
std::string TextoIgnicao(std::string_view statusIgnicao);
// "2 Pendentes", "1 Em Tratamento", "Normal".
std::string TextoAlarmes(int64_t pendentes, int64_t tratando);
// Burnt pacman points of all, in percent; 0 when either count is 0.
double PercentualConcluido(int64_t total, int64_t cumpridos);
// A colour given as a name ("clRed") or a number ("255", "$0000FF") as the decimal text of its RGB
// value; nothing for an empty or unreadable text.
std::optional<std::string> CorDecimalRGB(std::string_view texto);
// A colour number as the pages take it: "\"#RRGGBB\"".
std::string CorHTMLAspas(int64_t cor);

// ---- loading (the tables' part of the screen's start-up and date reload)
struct TCargaSetores {
  tabelas::Tabela& Dia;      // the open day table
  tabelas::Tabela& Setores;  // the grid's rows
  tabelas::Tabela& Opcoes;   // filter options
  tabelas::Tabela& Status;   // status choices
  TDateTime Data = 0;        // the shown day
  bool Hoje = true;          // the shown day is today
  std::function<void(const std::string&)> Log;
  // The row just posted is current in Setores: build its map object and marker.
  std::function<void()> GetSetor;
  // The row being inserted is current in Setores (in insertion): add its drivers' names.
  std::function<void()> Motoristas;
};
// Appends a grid row per day row not yet held (same sector, operation and vehicle: logged
// "<SETOR> já inserido"), the new filter options and statuses; calls GetSetor for the "ATIVO"
// rows, or for every row when the day is not today. Returns how many rows it added.
int CarregarSetores(TCargaSetores& carga);
// A vehicle's pushed start of a run on the grid, from its row of "RastreamentoSetores.SetorAtivo":
// the new filter options (no status option), then the row of this sector and vehicle, else the
// sector's waiting row, else a new row, takes the run (an edited row keeps its sector fields,
// speed, ignition and drivers; a new row has no maintenance mark), the alarm count and its text;
// the status joins the choices. The grid's filter is off while the row is found and filled; the
// filled row is current after.
struct TInicioCorrida {
  int64_t Alarmes = 0;
  bool Tratando = false;
  // The new row is in insertion and current: add its drivers' names.
  std::function<void()> Motoristas;
};
void RegistrarInicioCorrida(const tabelas::Tabela& ativo, tabelas::Tabela& setores, tabelas::Tabela& opcoes,
                            tabelas::Tabela& status, const TInicioCorrida& inicio);
// The filter option kinds, as the "Filtrar por" items read with their accents folded.
inline constexpr const char* kTiposOpcao[] = {"MACRO SETOR", "OPERACAO", "GRUPO", "AGENDA", "TURNO", "TIPO", "STATUS"};

// The order index "idx" + ordem over ordem (";CORATUAL" after a "Status" order), letter case
// ignored, made current. An index of that name made before (a reload) is replaced, so the order
// holds over the rows there now. An ordem that names no field orders by "Setor".
void DefinirOrdem(tabelas::Tabela& setores, std::string ordem, bool descendente);

// ---- filter
// The checked entries other than "TODOS", quoted and joined by ",": "'A','B'"; none: ")".
std::string ListaMarcados(const std::vector<std::string>& marcados);
struct TFiltroSetores {
  std::string Tipo;                    // the type tab's text
  std::string Agrupamento;             // "Filtrar por" caption ("MACRO SETOR"); empty: no grouping
  bool TodasOpcoes = true;             // the option list reads "TODOS"
  std::vector<std::string> Opcoes;     // checked options
  bool TodasSituacoes = true;          // the situation list reads "TODOS"
  std::vector<std::string> Situacoes;  // checked situations
  std::string Status = "TODOS";        // the status box
};
// The grid's row filter, e.g. TIPO='COLETA' AND  (MACROSETOR in ( 'A','B')) AND SITUACAO in (
// 'ATIVO') AND STATUS = 'EM ROTA'. Every text is quoted; a list with nothing checked is a
// condition no row passes.
std::string ExpressaoFiltro(const TFiltroSetores& filtro);

// ---- map colours
struct TCoresSetor {
  std::string Cor;  // status colour (quoted HTML colour)
  std::string CorPeriodicoFora, CorPeriodicoDentro;
  bool VerificaPeriodicoFora = false, VerificaPeriodicoDentro = false;
};
// The sector's colour with its vehicle inside or outside: the outside check first, then the
// inside check, else the status colour.
const std::string& CorAtualSetor(const TCoresSetor& cores, bool dentro);

// ---- vehicle markers
// The vehicle's marker in the list: one per vehicle, so a second start replaces the first.
cliente::web::TVeiculoGoogle* TrocarMarcador(cliente::web::TListaVeiculosGoogle& lista,
                                             std::unique_ptr<cliente::web::TVeiculoGoogle> marcador);
// A position moves the marker when either coordinate differs from the marker's.
bool PosicaoMudou(const cliente::web::TVeiculoGoogle& marcador, double latitude, double longitude);

// ---- columns
// The permission number of a grid field (0: always shown; -1: never offered), its key in the
// settings (the name with its ASCII letters upper-cased: "CONCLUíDO") and the key's default width.
int PermissaoColuna(std::string_view campo);
std::string ChaveColuna(std::string_view campo);
int LarguraPadraoColuna(std::string_view chave);
// The grid's columns for the user's column permissions and the stored [Colunas] lists: the keys
// in display order with their widths, the fields to hide ("Setor" is always shown and never in the
// list), and whether the lists go back to the settings (the first set-up, or a refused key taken
// out). recriado false: the first set-up, the defaults taken.
struct TColunasSetores {
  std::vector<std::string> Ordem, Larguras;
  std::vector<std::string> Ocultos;    // field names
  std::vector<std::string> Recusados;  // field names the user may not see
  bool Gravar = false;
};
TColunasSetores ConfigurarColunas(const std::vector<std::string>& permissoes, bool recriado, const std::string& ordem,
                                  const std::string& larguras);
// A list of the settings: split on blanks and commas.
std::vector<std::string> ListaTexto(const std::string& texto);
std::string JuntarLista(const std::vector<std::string>& lista);

// ---- grid cells
// How the grid paints a field's cell of row `linha` (1-based, of the table's view): as the grid drew it,
// filled plain (background, no text), or filled with a colour value ($00BBGGRR) and its text in
// black: ignition green, red or grey; the last activity's age by the operation's hours (minimum
// colour from the minimum on, maximum colour from the maximum on); the status in CorAtual (grey
// when 0); the shift in CorTurno; any other empty cell plain ("Situacao" as the grid drew it).
struct TPinturaCelula {
  enum class TModo { Grade, Plana, Cor } Modo = TModo::Grade;
  uint32_t Cor = 0;
  bool operator==(const TPinturaCelula&) const = default;
};
TPinturaCelula PinturaCelula(const tabelas::Tabela& setores, int linha, std::string_view campo, TDateTime agora);
// A title click orders by that field: the same index clicked again turns its direction.
// Returns whether the new order is descending, given the current index and the stored flag.
bool OrdemDescendenteAoClicar(const std::string& indiceAtual, const std::string& campo, bool descendente);

// ---- fulfilment and activities
// A fulfilment record of that time belongs to the shown day (its date, whatever its time).
bool CumprimentoDoDia(TDateTime dataTela, TDateTime dataHoraRegistro);
// A duration in days as "00h40m"; a day or more keeps all its hours ("25h10m").
std::string HorasMinutos(double dias);

// A run's activities (VALOR, DATAHORA, DURACAO, DISTANCIA, ODOMETRO, INOPERANTE), sorted by
// DATAHORA with the "Abertura" row among them: from that row on, each activity's DURACAO is the
// time to the next row and DISTANCIA the odometer difference to it over the vehicle's factor (100
// when 0), rounded; the last row has neither. The totals are in days.
struct TTotaisAtividades {
  double EmOperacao = 0, ForaOperacao = 0;
};
TTotaisAtividades CalcularAtividades(tabelas::Tabela& atividades, double fatorCalibragem);
// The activities of the vehicle's run through the source: the vehicle's macro generation
// ("RastreamentoSetores.UsaMacro2") chooses the table, the run's opening comes in as "Abertura",
// the vehicle's odometer factor ("RastreamentoSetores.CalibragemVeiculo") divides the distances.
std::unique_ptr<tabelas::Tabela> AbrirAtividades(const std::shared_ptr<tabelas::FonteDados>& fonte, int32_t veiculo,
                                                 const std::string& controle, TTotaisAtividades& totais);

}  // namespace cliente::setores
