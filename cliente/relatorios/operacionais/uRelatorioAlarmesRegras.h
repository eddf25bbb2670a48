#pragma once
// The alarm report's rules that need no screen: the request batches, the period checks and the
// period of a link entry, the nearest customer or reference of an alarm, its readable address,
// the distances and intervals between a vehicle's alarms, the printed texts and totals, and the
// names of the alarm map images. The screen and the preview call these; the tests and the
// benchmark call them directly.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/datahora.h"

namespace cliente::relalarmes {

// The first `n` characters of a UTF-8 text (the addresses carry accents: cut on a character,
// never inside one).
std::string PrimeirosCaracteres(const std::string& s, size_t n);

// ---- request ---------------------------------------------------------------------------------

// The report service answers at most this many entries per call, which bounds each answer.
constexpr size_t kEntradasPorChamada = 3;

// Consecutive groups of the entries in list order: (first index, count); the last holds what is
// left.
std::vector<std::pair<size_t, size_t>> LotesChamadas(size_t entradas);

// ---- period ----------------------------------------------------------------------------------

// Which edit a failed range check sends the focus to.
enum class CampoPeriodo { Nenhum, DataInicial, HoraInicial, DataFinal, HoraFinal };

struct TFalhaPeriodo {
  CampoPeriodo Campo = CampoPeriodo::Nenhum;
  std::string Mensagem;
};

// The range fields as typed ("dd/mm/yyyy", "hh:nn"); the first failing check, none when valid.
std::optional<TFalhaPeriodo> ValidarDataPeriodo(std::string_view dataInicial, std::string_view horaInicial,
                                                std::string_view dataFinal, std::string_view horaFinal);

// "dd/mm/yyyy" or "dd/mm/yyyy hh:nn[:ss]" as a date-time; none when unreadable.
std::optional<TDateTime> LerDataHora(std::string_view texto);
// "hh:nn" as a fraction of a day; none when unreadable.
std::optional<double> LerHora(std::string_view texto);

// A period on one day whose start's time of day is later than its end's ends on the next day (a
// visit period from 22:00 lasting 8 hours ends at 06:00 of the next day).
TDateTime AjustarFimPeriodo(TDateTime inicio, TDateTime fim);

// The period of an entry chosen through a link: the link's dates (`vinculacao`, `desvinculacao`,
// 0 when still open) cut the report's period [inicio, fim]; `fimProvisorio` is the entry's end
// before the cut. A link outside the period gives the empty period (0, 0).
struct TPeriodo {
  TDateTime Inicio = 0, Fim = 0;
};
TPeriodo PeriodoVinculacao(TDateTime inicio, TDateTime fim, TDateTime fimProvisorio, TDateTime vinculacao,
                           TDateTime desvinculacao);

// ---- nearest customer or reference -----------------------------------------------------------

struct TLocal {
  int32_t Codigo = 0;
  std::string Descricao;
  int32_t Raio = 0;     // metres
  char Tipo = 'R';      // 'R' reference, 'C' customer
  double Latitude = 0;  // degrees
  double Longitude = 0;
};

// The operation's customers and references, ordered by latitude so that the search box is read
// by a binary search instead of a pass over every place.
class TLocaisOperacao {
public:
  void Limpar();
  void Adicionar(TLocal l);
  size_t Tamanho() const { return fLocais.size(); }
  const std::vector<TLocal>& Locais() const;

  // The text of the nearest place (its distance beyond its radius, or its description inside the
  // radius); empty without places. The box of ±0.001 degrees around the point doubles until a
  // place is inside it; past the whole globe (places without readable coordinates) the text is
  // empty.
  std::string DescreverLocalProximo(double latitude, double longitude) const;

private:
  mutable std::vector<TLocal> fLocais;
  mutable bool fOrdenado = true;
  void Ordenar() const;
};

// The same text from a pass over every place measuring each one (the reference the benchmark and
// the tests compare the box search with).
std::string DescreverLocalProximoTodos(const std::vector<TLocal>& locais, double latitude, double longitude);

// "A 1,23 km de X" beyond 1000 m, "A 850,00 m de X" below, "X" inside the radius (distancia ≤ 0).
std::string TextoLocalProximo(double distancia, const std::string& descricao);

// ---- address ---------------------------------------------------------------------------------

struct TInfoEndereco {
  std::string UF, Cidade, Bairro, Endereco;
};

// UF->Cidade->Bairro->Endereco (the empty parts and their arrows left out) and " - [" + proximo + "]".
std::string ComporEndereco(const TInfoEndereco& e, const std::string& proximo);

inline constexpr std::string_view kEnderecoNaoLocalizado = "Endereço não localizado";
inline constexpr std::string_view kCliqueLogradouro = "Clique aqui para ver o logradouro.";

struct TEnderecoAlarme {
  std::string Endereco;  // the row's ENDERECO (cut to 125 characters)
  bool Georreferenciado = false;
  std::optional<std::string> Armazenar;  // the street text stored on the server, when geocoded
};

// The address rule of an alarm row. `geocodificar` is asked only when `georreferenciar` is set;
// it gets the bracketed nearest text and answers the geocoder's text ("Erro" or a not-found text
// when nothing was found).
TEnderecoAlarme EnderecoAlarme(
    const TInfoEndereco& e, const std::string& proximo, bool georreferenciar,
    const std::function<std::string(const std::string& proximoEntreColchetes)>& geocodificar);

// The part of a geocoded text stored back on the server: what comes before its first " - [",
// with the blank that starts it; empty when it has none.
std::string EnderecoArmazenado(const std::string& geocodificado);

// An alarm's end coordinate is kept when it is not zero (both hemispheres).
std::optional<int32_t> CoordenadaFim(int32_t valor);

// ---- distances and intervals -----------------------------------------------------------------

struct TPosicaoTrajeto {
  TDateTime DataHora = 0;
  int32_t Latitude = 0, Longitude = 0;  // micro-degrees
};

// One detail row of the report, as the distance pass reads and writes it.
struct TLinhaAlarme {
  int32_t CodigoVeiculo = 0;
  std::optional<TDateTime> Chegada, Saida;
  int32_t Latitude = 0, Longitude = 0;
  std::optional<int32_t> LatitudeFim, LongitudeFim;
  bool Sincronizado = false;  // EVENTO_SINCRONIZADO = 'T'
  double Distancia = 0;       // metres; the server's value, completed here
  TDateTime Intervalo = 0;    // the last exit − CHEGADA
};

// Fills each row's interval and distance. `linhas` are ordered by vehicle, then CHEGADA;
// `trajetos` holds each vehicle's track in time order. Each vehicle starts afresh: its first row
// never measures from another vehicle's rows. Answers whether a row has a positive interval and
// no distance (the report then notes that the track must be downloaded).
bool CalcularDistancias(std::vector<TLinhaAlarme>& linhas,
                        const std::map<int32_t, std::vector<TPosicaoTrajeto>>& trajetos);

// ---- printed texts and totals ----------------------------------------------------------------

// A duration (days) as "05m12s" under an hour, else whole hours "h" two-digit minutes "m"
// ("1h05m", "25h10m", "100h00m"): printed whole.
std::string TextoDuracao(TDateTime d);
// PERMANENCIA: the duration between arrival and exit, empty without an exit or when negative.
std::string TextoPermanencia(TDateTime chegada, TDateTime saida);
// INCONFORMIDADE: distance part, "em ", interval; empty when the interval is 0.
std::string TextoInconformidade(double distancia, TDateTime intervalo);
// CHEGADA_FMT / SAIDA_FMT: "15/12 -> 14h35m"; empty for 0.
std::string TextoMomento(TDateTime t);
// ALARME of the alarm table: "- DESC : 15/12 - 14h35m", with " (Vel=N km/h)" when moving.
std::string TextoAlarme(const std::string& descricao, TDateTime dataHora, int32_t velocidade);
// The printed address: unchanged below 86 characters, else its first 85 and " ... ".
std::string TextoEnderecoImpresso(const std::string& endereco);
// The total distance: "0 m" below 1000, else "#.00 km"; "(*)" when incomplete.
std::string TextoTotalPercorrido(double metros, bool incompleta);
// The document name: "Relatório de dd-mm-yyyy" or "Relatório de dd-mm-yyyy até dd-mm-yyyy".
std::string NomeDocumento(TDateTime inicio, std::optional<TDateTime> fim);

// What the printout keeps of a row: treated rows only when asked; with at least one row marked
// for printing, only the marked ones, else every row.
struct TFiltroImpressao {
  bool SomenteTratados = false;
  bool AlgumMarcado = false;
};
struct TLinhaImpressao {
  int32_t CodigoVeiculo = 0;
  bool Imprimir = true;  // IMPRIMIR = 'T'
  std::string Status;
  TDateTime Chegada = 0, Saida = 0;
  double Distancia = 0;
};
bool LinhaImpressa(const TLinhaImpressao& l, const TFiltroImpressao& f);

struct TTotaisEntidade {
  int32_t Alarmes = 0;
  double Percorrido = 0;
  TDateTime Duracao = 0;
  std::string DuracaoTexto;
};
// The totals of one entity over exactly the rows the printout keeps.
TTotaisEntidade TotaisEntidade(const std::vector<TLinhaImpressao>& linhas, int32_t codigoVeiculo,
                               const TFiltroImpressao& f);

// The preview's row filter of an entity ("CODIGOVEICULO=7 AND CODIGOOPERACAO=1", with
// " AND STATUS = 'F'" for treated alarms only).
std::string FiltroEntidade(int32_t codigoVeiculo, int32_t codigoOperacao, bool somenteTratados);

// ---- map preview -----------------------------------------------------------------------------

// A history track's colour by its place in the preview's track list: ten colours, then "#666666".
std::string CorTrajeto(size_t indice);

// An event of the preview's grid, as its balloon shows it.
struct TEventoPreview {
  std::string Tipo;  // "A" an alarm, else a stop
  std::string Referencia, Permanencia;
  TDateTime Chegada = 0, Saida = 0;
};
// The event's balloon (HTML): the data texts escaped, so a name never becomes markup.
std::string InfoAlarme(const TEventoPreview& e);

// The stops of a preview track: every point stopped for some time that is at least (or, with
// `noMaximo`, at most) the operation's stop time, from its time for its stopped time. Without the
// operation's rule (`tempo` null) the track has no stops.
std::unique_ptr<web::GListaPontosParada> ParadasPreview(const web::GArrayLatLng& pontos, std::optional<TDateTime> tempo,
                                                        bool noMaximo);

// The map's visible area in degrees; a point on its edge is inside.
struct TAreaVisivel {
  double Norte = 0, Leste = 0, Sul = 0, Oeste = 0;
  bool Contem(double latitude, double longitude) const {
    return latitude <= Norte && latitude >= Sul && longitude <= Leste && longitude >= Oeste;
  }
};
// An object the preview may draw: its code, position and whether it shows when inside (the
// selected vehicle's events; every customer and reference).
struct TItemMapa {
  int32_t Codigo = 0;
  double Latitude = 0, Longitude = 0;
  bool Mostrar = true;
};
// One kind's pass over the visible area, as page calls ([name, [arguments]]) appended to `lote`:
// an object drawn and outside is hidden (`funcaoGet`(code, false)), drawn and inside shown as its
// `Mostrar` says, inside and not drawn is marked drawn and added (`adicionar`(index) gives its
// call). After every `passo` objects `continuar` runs (the caller sends the batch and lets the
// window breathe); false from it ends the pass, which then answers false.
bool PercorrerAreaVisivel(const std::vector<TItemMapa>& itens, const TAreaVisivel& area,
                          std::vector<int32_t>& desenhados, const std::string& funcaoGet,
                          const std::function<web::Json(size_t)>& adicionar, web::Json& lote,
                          const std::function<bool()>& continuar, size_t passo = 256);

// ---- alarm map images ------------------------------------------------------------------------

// Pixels per degree of the map image: near an area drawn on the map, or anywhere else.
constexpr double kZoomDentroArea = 120000.6255;
constexpr double kZoomFora = 1802.6055;

// Image file of an alarm: its integer code + ".bmp", never a data text.
std::string NomeImagemAlarme(int64_t codigo);
// Whether a file name is an alarm image (digits + ".bmp").
bool EhImagemAlarme(std::string_view nome);
// Deletes the alarm images of `pasta` (not its sub-folders, nor any other file); answers how many.
int ApagarImagensAlarmes(const std::filesystem::path& pasta);

// The marker colour of an alarm as 0xRRGGBB: red when none; a colour name ("clRed", "clBlue", …)
// or "$BBGGRR" hex text (the stored form puts blue first); red when unreadable.
uint32_t CorAlarme(const std::optional<std::string>& cor);

}  // namespace cliente::relalarmes
