#pragma once
// The web-map object model: positions, boxes, point lists, polylines, polygons, sectors, pacman
// points, routes, tracks with their stops and the vehicle markers that the client's map screens
// put on their pages, with the geometry they need (line thinning, distances, the corridor that
// burns pacman points and the calibration transform between two map layers).
//
// Nothing here draws: every object writes itself as JSON, which a screen hands to one function
// of its page (PaginaMapa::Chamar). The page never evaluates text made here, so a description
// can hold any character. The JSON shapes (the page's mapa.js reads exactly these):
//
//   position        {"lat": -23.5, "lng": -46.625}            numbers rounded to 6 decimals, -0 as 0
//   box             {"sw": position, "ne": position}
//   point list      [position, ...]
//   polyline        {"pontos": [position, ...], "opcoes": {...}}   opcoes: the options object
//   polygon         {"pontos": [position, ...], "opcoes": {...}}   (strokeColor, fillColor, ...)
//   sector          {"codigo": 12, "areas": [polygon, ...]}
//   pacman point    {"posicao": position, "html": "...", "cor": "yellow", "raio": 25,
//                    "tipo": "DS", "sequencia": "3"}
//   stop            {"latlng": position, "html": "...", "title": "..."}
//   vehicle marker  {"latlng": position, "id": 7, "operacoes": [1, 2], "icone": "a.png",
//                    "iconeWidth": 32, "iconeHeight": 32, "grupo": 0, "title": "...",
//                    "codigoTipo": 3}   icone/iconeWidth/iconeHeight only with an icon,
//                                       codigoTipo only when not 0
//   vehicle type    {"id": 3, "icone": "t.png", "iconeWidth": 32, "iconeHeight": 32}
//
// Members named "html" carry balloon HTML whose every data value is escaped here; every other
// text member is plain text that the page shows as text.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cliente/base/uHashTable.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"

class TNorvaleLogger;
namespace tabelas {
class Tabela;
}
namespace TipoGeoReferenciamento_Intf {
class TPontoPeriodico;
}
namespace ServidorDataBase_Intf {
class TPacmanPontos;
}

namespace cliente::web {

using Json = nlohmann::ordered_json;

// The log the model writes its swallowed errors to (the main data module's; none: not logged).
void DefinirLogModelo(TNorvaleLogger* log);
TNorvaleLogger* LogModelo();

// A colour as the client stores it: 0x00BBGGRR; negative values are system colours.
using TColor = int32_t;

// ---------------------------------------------------------------- positions

struct GLatLng {
  int32_t Codigo = 0;
  double Latitude = 0;
  double Longitude = 0;
  TDateTime DataHora = 0;
  int32_t Velocidade = 0;
  std::string Informacao;
  TDateTime TempoParado = 0;
  std::string Logradouro;
  std::string Texto;
  int32_t ValorInformacao = 0;
  double Temperatura1 = 0, Temperatura2 = 0, Temperatura3 = 0, Temperatura4 = 0, Temperatura5 = 0;
  std::string DescricaoInformacao;
  std::string UnidadeInformacao;
};

// A coordinate pair: x = longitude, y = latitude (degrees).
struct TCoordenada {
  double x = 0;
  double y = 0;
};

// A number as the pages receive it: rounded to six decimals, never -0.
double SeisDecimais(double v);
// The position JSON and its text.
Json PosicaoJSON(double latitude, double longitude);
Json PosicaoJSON(const GLatLng& p);
// "-23.500000": six decimals, "." always.
std::string FormatarCoordenada(double v);
// HTML text of a data value: & < > " ' escaped.
std::string EscaparHTML(std::string_view texto);
// An address lookup's answer as the screens show it, "Estado -> Cidade -> Endereco" (the parts
// escaped when html, the arrows as they are), its blank parts left out; "" when all are blank, so
// a lookup that found nothing shows nothing rather than bare arrows.
std::string TextoLogradouro(std::string_view estado, std::string_view cidade, std::string_view endereco, bool html);

// ---------------------------------------------------------------- free routines

std::string ExtrairCampo(const std::string& texto, int indice, std::string_view separador);
std::string RemoverAcentos(std::string texto);
std::string RemoverCaracteresEspeciais(std::string texto);
std::string RemoverEspacos(std::string texto);
std::string RemoverBrancos(std::string texto);
std::string ColorToHTML(TColor cor);
std::string ColorToHTMLAspas(TColor cor);
// EConvertError "HTML Color em formato inválido: <input> -> <cleaned>" unless six hex digits.
TColor HTMLToColor(const std::string& texto);
// Position texts: the position JSON as text.
std::string LatLngToString(double latitude, double longitude);
std::string GLatLngToString(const GLatLng& p);
std::string CoordenadaToGLatLngString(const TCoordenada& c);
// Current row of a remote table (LATITUDE, LONGITUDE in micro-degrees); a missing field raises
// EDatabaseError "Campo LATITUDE não encontrado no dataset." (or LONGITUDE).
std::string DataTableToGLatLngString(const tabelas::Tabela& t);
// Current row of a client dataset (LAT/LNG, else LATITUDE/LONGITUDE, degrees); "" with neither.
std::string DataSetToGLatLngString(const tabelas::Tabela& t);
void DataTableToGLatLng(const tabelas::Tabela& t, GLatLng& p);
void DataSetToGLatLng(const tabelas::Tabela& t, GLatLng& p);
void SetarGLatLng(GLatLng& p, double latitude, double longitude);
bool GLatLngInvalido(const GLatLng& p);
GLatLng PontoMedio(const GLatLng& a, const GLatLng& b);
TCoordenada PontoMedioCoordenadas(const TCoordenada& a, const TCoordenada& b);
double DistanciaLatLng(const GLatLng& a, const GLatLng& b);
double DistanciaCoordenadas(const TCoordenada& a, const TCoordenada& b);
std::string TempoToStrHMS(TDateTime tempo);
std::string TempoToStrHM(TDateTime tempo);
std::string DuracaoToStr(double dias);
std::string DuracaoToStrDHM(double dias);
// The options object of a polyline or polygon from the text the screens write
// ({strokeColor:"#FF0000",strokeWeight:3}): names bare or quoted, values numbers, quoted texts,
// true, false or null. Anything else raises EConvertError.
Json OpcoesParaJSON(const std::string& texto);

// ---------------------------------------------------------------- box

class GBounds {
public:
  GLatLng NorthEast;
  GLatLng SouthWest;

  GBounds() = default;
  // South-west corner first.
  GBounds(const GLatLng& sudoeste, const GLatLng& nordeste);
  // "north;east;south;west", "." decimals; EConvertError for a field that is not a number.
  explicit GBounds(const std::string& texto);

  double North() const { return NorthEast.Latitude; }
  double South() const { return SouthWest.Latitude; }
  double East() const { return NorthEast.Longitude; }
  double West() const { return SouthWest.Longitude; }

  void Extend(const GLatLng& p);
  void ExtendCoordenadas(double latitude, double longitude);
  void Union(const GBounds& o);
  bool Contem(const GLatLng& p) const;
  bool Intersecta(const GBounds& o) const;
  GLatLng Centro() const;
  GLatLng CantoNoroeste() const;
  GLatLng CantoSudeste() const;
  bool Vazio() const;
  Json ToJSON() const;
  std::string ToString() const { return ToJSON().dump(); }
};

// ---------------------------------------------------------------- point list

class GArrayLatLng {
public:
  std::vector<GLatLng> Items;

  GArrayLatLng() = default;
  // "lat,lng;lat,lng" ("." decimals); EConvertError for a part that is not a number.
  explicit GArrayLatLng(const std::string& texto);
  // Rows of a remote table (LATITUDE and LONGITUDE required; CODIGO, DATAHORA, VELOCIDADE,
  // PARADO, TEMPOMOVIMENTO when present). A read error is logged; the points read so far stay.
  explicit GArrayLatLng(tabelas::Tabela& t);

  int Count() const { return static_cast<int>(Items.size()); }
  void CarregarHistorico(tabelas::Tabela& t);
  GLatLng GetItems(int i) const;
  void SetItems(int i, const GLatLng& p);
  GLatLng First() const;
  GLatLng Last() const;
  int Add(const GLatLng& p);
  int AddPonto(double latitude, double longitude, TDateTime dataHora, int32_t velocidade, TDateTime tempoParado,
               const std::string& informacao, const std::string& texto);
  int AddDataTable(const tabelas::Tabela& t);
  GLatLng RemoverPrimeiro();
  Json ToJSON() const;
  std::string ToString() const { return ToJSON().dump(); }
  std::string ItemToString(int i) const;
  // Metres along the points, whole (ties to even).
  double Distancia() const;
  std::unique_ptr<GArrayLatLng> Clone() const;
  bool Igual(const GArrayLatLng& o) const;
  // Douglas-Peucker with a tolerance in whole metres; a new list.
  std::unique_ptr<GArrayLatLng> Simplificar(int tolerancia) const;
  // Smallest metres from the point to the polyline of the list (at least two points).
  double DistanciaPonto(const GLatLng& p) const;
  void SetarTemperatura(int i, int sensor, double valor);
  void SetarInformacao(int i, int32_t valor);
  void SetarDescricao(int i, const std::string& texto);
  void SetarUnidade(int i, const std::string& texto);
  std::string GetTemperaturaHML(int i) const;
  std::string GetInformacaoHML(int i) const;

private:
  void Carregar(tabelas::Tabela& t, bool historico);
};

// ---------------------------------------------------------------- polylines and polygons

class GPolyline {
public:
  int32_t Codigo = 0;
  GArrayLatLng Pontos;
  std::unique_ptr<GArrayLatLng> PontosExibidos;
  std::string Opcoes = "{}";
  bool Exibido = false;
  GBounds Bounds;
  std::string Cor;
  std::string Apelido;
  std::string Descricao;

  GPolyline() = default;
  GPolyline(tabelas::Tabela& t, const std::string& opcoes);
  GPolyline(GArrayLatLng pontos, const std::string& opcoes);
  virtual ~GPolyline() = default;

  // Fills PontosExibidos (simplified with a positive tolerance) and sets Exibido.
  Json ToJSON(int tolerancia);
  std::string ToString(int tolerancia) { return ToJSON(tolerancia).dump(); }

  static std::string NormalizarOpcoes(const std::string& opcoes);
};

class GPolygon {
public:
  int32_t Codigo = 0;
  GArrayLatLng Pontos;
  GBounds Bounds;
  std::string Opcoes = "{}";
  bool Exibido = false;

  GPolygon() = default;
  GPolygon(tabelas::Tabela& t, const std::string& opcoes);
  GPolygon(GArrayLatLng pontos, const std::string& opcoes);

  void SetPontos(GArrayLatLng pontos);
  Json ToJSON(int tolerancia);
  std::string ToString(int tolerancia) { return ToJSON(tolerancia).dump(); }
  bool Contem(const GLatLng& p) const;
};

template <class T>
class TListaDona {
public:
  std::vector<std::unique_ptr<T>> Itens;
  int Count() const { return static_cast<int>(Itens.size()); }
  T* GetItem(int i) const { return Itens.at(static_cast<size_t>(i)).get(); }
  T* Last() const { return Itens.empty() ? nullptr : Itens.back().get(); }
  T* Add(std::unique_ptr<T> item) {
    Itens.push_back(std::move(item));
    return Itens.back().get();
  }
  T* BuscarCodigo(int32_t codigo) const {
    for (const auto& i : Itens)
      if (i->Codigo == codigo) return i.get();
    return nullptr;
  }
};

class GArrayPolyline : public TListaDona<GPolyline> {
public:
  Json ToJSON();
  std::string ToString() { return ToJSON().dump(); }
};
class GArrayPolygon : public TListaDona<GPolygon> {};

// ---------------------------------------------------------------- integer list

class TIntegerList {
public:
  static std::string FormatarItem(int64_t valor);
  void Add(int64_t valor);
  int IndexOf(int64_t valor) const;
  bool Exist(int64_t valor) const { return IndexOf(valor) >= 0; }
  void Remover(int64_t valor);
  int64_t GetItem(int i) const;
  std::string GetItemStr(int i) const;
  int Count() const { return static_cast<int>(fItens.size()); }
  void Clear() { fItens.clear(); }

private:
  std::vector<std::string> fItens;
};

// ---------------------------------------------------------------- geometry

int Azimute(const GLatLng& de, const GLatLng& para);
GLatLng ProjecaoPerpendicular(const GLatLng& p, const GLatLng& a, const GLatLng& b);
double DistanciaPontoSegmento(const GLatLng& p, const GLatLng& a, const GLatLng& b);

// The corridor around one step of a track that burns the pacman points it passes.
class TAreaPontos {
public:
  static constexpr long double kGrausPorMetro = 0.00001L;
  struct TCandidato {
    int32_t Codigo = 0;
    double Latitude = 0;
    double Longitude = 0;
    int32_t Raio = 0;
  };

  GLatLng Inicio;
  GLatLng Fim;
  double LatitudeMaxima = 0, LongitudeMaxima = 0, LatitudeMinima = 0, LongitudeMinima = 0;
  std::vector<TCandidato> Pontos;

  TAreaPontos(const GLatLng& inicio, const GLatLng& fim, int largura);
  int Count() const { return static_cast<int>(Pontos.size()); }
  std::string toFilter() const;
  void Add(const ServidorDataBase_Intf::TPacmanPontos& p);
  void Add(const TCandidato& p) { Pontos.push_back(p); }
  // Burns the candidates the step passed (QUEIMADO = "T" in the pacman table, the code appended
  // to the burnt dataset); the pacman table keeps the filter of the last burnt code.
  void Queimar(tabelas::Tabela& pacman, tabelas::Tabela& queimados);
  // The codes the candidates that Queimar would burn, in order (no table touched).
  std::vector<int32_t> Queimados();
};

// The calibration transform from three pairs of points (source A, B, C onto target D, E, F).
struct GCalibrador {
  long double B_LONGITUDE = 0, B_LATITUDE = 0, COS_BA = 0, SEN_BA = 0, ESCALA_LONGITUDE = 0, ESCALA_LATITUDE = 0,
              COS_MENOSRELATIVO = 0, SEN_MENOSRELATIVO = 0, M_LATITUDE = 0, COS_M = 0;

  // Points 0, 2, 4 are A, B, C; 1, 3, 5 are D, E, F.
  void Calcular(const GArrayLatLng& pontos);
  GLatLng Corrigir(const GLatLng& p, bool inversa) const;
};

// ---------------------------------------------------------------- sectors, pacman, routes

class GSetor {
public:
  int32_t Codigo = 0;
  int32_t CodigoOperacao = 0;
  TIntegerList Codigos1, Codigos2, Codigos3;
  int32_t CodigoMacroSetor = 0;
  int32_t CodigoTipo = 0;
  std::string Apelido;
  std::string Descricao;
  std::string Cor;
  std::string CorAtual;
  std::string Info;
  GArrayPolygon Areas;
  GArrayPolyline Rotas;
  bool Exibido = false;
  bool Visivel = false;
  GBounds Bounds;
  int32_t LatitudeReferencia = 0;
  int32_t LongitudeReferencia = 0;

  std::unique_ptr<GBounds> GetBounds() const;
  bool Contem(const GLatLng& p) const;
  bool ContemPonto(double latitude, double longitude) const;
  // EOutOfRange for a sector without areas.
  double MenorDistancia(const GLatLng& p) const;
  Json ToJSON(int tolerancia);
  std::string ToString(int tolerancia) { return ToJSON(tolerancia).dump(); }
};

class GArraySetor : public TListaDona<GSetor> {
public:
  std::unique_ptr<GBounds> GetBounds() const;
};

class GPacman {
public:
  int32_t Codigo = 0, CodigoRota = 0, Sequencia = 0;
  std::string Tipo, Rua, TransversalInicio, TransversalFim;
  GLatLng Posicao;
  int32_t Raio = 0;
  bool Queimado = false;

  GPacman() = default;
  // The current row (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, RUA, TRANSVERSAL_INICIO,
  // TRANSVERSAL_FIM, LATITUDE, LONGITUDE, RAIO, QUEIMADO all required).
  explicit GPacman(const tabelas::Tabela& t);
  std::string InfoHTML() const;
  std::string CorTexto(bool porQueimado) const;
  Json ToJSON(bool porQueimado) const;
  std::string ToString(bool porQueimado) const { return ToJSON(porQueimado).dump(); }
};

class GArrayPacman : public TListaDona<GPacman> {
public:
  bool ColorirQueimados = false;
  Json ToJSON() const;
  std::string ToString() const { return ToJSON().dump(); }
};

class GRota : public GPolyline {
public:
  GArrayPolyline Trechos;
  int32_t Valor = 0;
};
class GArrayRota : public TListaDona<GRota> {};

// ---------------------------------------------------------------- stops and tracks

class GPontoParada {
public:
  double Latitude = 0, Longitude = 0;
  TDateTime Inicio = 0, Fim = 0;
  double Tempo = 0;
  // The history point the stop was found at (the stop-points report lists them).
  int32_t Codigo = 0;
  std::string Logradouro;

  std::unique_ptr<GPontoParada> Clone() const { return std::make_unique<GPontoParada>(*this); }
  Json ToJSON() const;
  std::string ToString() const { return ToJSON().dump(); }
};
void CopiarCoordenadas(const GPontoParada& de, GPontoParada& para);
void SetarCoordenadas(GPontoParada& parada, const GLatLng& p);

class GListaPontosParada {
public:
  TDateTime JanelaInicio = 0, JanelaFim = 0;
  std::vector<std::unique_ptr<GPontoParada>> Itens;

  GListaPontosParada(TDateTime inicio, TDateTime fim) : JanelaInicio(inicio), JanelaFim(fim) {}
  int Count() const { return static_cast<int>(Itens.size()); }
  // Takes the stop when it is inside the window and not a repeat; otherwise gives it back
  // untouched (the caller keeps it) and answers false.
  bool Adicionar(std::unique_ptr<GPontoParada>& parada);
  GPontoParada* GetItem(int i) const { return Itens.at(static_cast<size_t>(i)).get(); }
  Json ToJSON() const;
  std::string ToString() const { return ToJSON().dump(); }
  std::unique_ptr<GListaPontosParada> Clone() const;
  bool Igual(const GListaPontosParada& o) const;
  double TempoTotal() const;
};

class GHistorico : public GPolyline {
public:
  std::unique_ptr<GListaPontosParada> Paradas;
  const GCalibrador* Calibrador = nullptr;

  GHistorico() = default;
  GHistorico(GArrayLatLng pontos, const std::string& opcoes) : GPolyline(std::move(pontos), opcoes) {}

  double Distancia() const { return Pontos.Distancia(); }
  std::string DistanciaToStr() const;
  double Duracao() const;
  double TempoParado() const;
  std::string TempoFormatado(const std::string& formato) const;
  std::unique_ptr<GPolyline> CorrigirPolyline() const;
};

class GArrayHistorico : public TListaDona<GHistorico> {
public:
  GHistorico* Primeiro() const { return Itens.empty() ? nullptr : Itens.front().get(); }
  GHistorico* Ultimo() const { return Last(); }
  int AdicionarOrdenado(std::unique_ptr<GHistorico> historico, bool ordenado);
};

// ---------------------------------------------------------------- vehicle markers

class TVeiculoGoogle {
public:
  int32_t Codigo = 0;
  TIntegerList Operacoes;
  std::string Icone;
  int32_t IconeLargura = 0, IconeAltura = 0;
  int32_t Grupo = 0;
  TDateTime DataHora = 0;
  std::string Texto;
  bool Alterado = false;
  bool Exibido = false;
  bool Marcado = false;
  double Latitude = 0, Longitude = 0;
  std::string Identificacao;
  std::string Placa;
  std::string Descricao;
  int32_t Velocidade = 0;
  std::string Logradouro;
  std::string Observacao;
  int32_t CodigoTipo = 0;

  TVeiculoGoogle(int32_t codigo, int32_t grupo) : Codigo(codigo), Grupo(grupo) {}
  void AtualizarDados(const TipoGeoReferenciamento_Intf::TPontoPeriodico& p);
  void SetarTexto(const std::string& texto);
  void Marcar() { Marcado = true; }
  void Desmarcar() { Marcado = false; }
  GLatLng GetPosicao() const;
  std::unique_ptr<TVeiculoGoogle> Clone() const;
  Json ToJSON();
  std::string ToString() { return ToJSON().dump(); }
};
std::string InfoVeiculoHTML(const TVeiculoGoogle& v);

class TListaVeiculosGoogle {
public:
  TListaVeiculosGoogle() : fHash(256) {}
  int Count() const { return fCount; }
  int Capacidade() const { return fCapacidade; }
  // The list takes the marker; -1 when it could not (the error is swallowed).
  int Add(std::unique_ptr<TVeiculoGoogle> v);
  void Delete(int32_t codigo);
  TVeiculoGoogle* GetItem(int i) const;
  TVeiculoGoogle* Buscar(int32_t codigo) const;
  std::unique_ptr<GBounds> GetBounds(int32_t operacao, int32_t grupo) const;
  Json ToJSON();
  std::string ToString() { return ToJSON().dump(); }
  bool Escrita() const { return fEscrita; }
  std::unique_ptr<TListaVeiculosGoogle> FiltrarOperacao(int32_t operacao) const;

private:
  std::vector<std::unique_ptr<TVeiculoGoogle>> fItens;
  int fCount = 0;
  int fCapacidade = 0;
  bool fEscrita = false;
  THashTable<TVeiculoGoogle*> fHash;
};

class TTipoVeiculoGoogle {
public:
  int32_t Codigo = 0;
  std::string Icone;
  int32_t IconeLargura = 0, IconeAltura = 0;

  explicit TTipoVeiculoGoogle(int32_t codigo) : Codigo(codigo) {}
  Json ToJSON() const;
  std::string ToString() const { return ToJSON().dump(); }
};

class TListaTipoVeiculosGoogle {
public:
  TListaTipoVeiculosGoogle() : fHash(256) {}
  int Count() const { return fCount; }
  int Capacidade() const { return fCapacidade; }
  int Add(std::unique_ptr<TTipoVeiculoGoogle> t);
  TTipoVeiculoGoogle* GetItem(int i) const;
  TTipoVeiculoGoogle* Buscar(int32_t codigo) const { return fHash.Get(std::to_string(codigo)); }

private:
  std::vector<std::unique_ptr<TTipoVeiculoGoogle>> fItens;
  int fCount = 0;
  int fCapacidade = 0;
  THashTable<TTipoVeiculoGoogle*> fHash;
};

}  // namespace cliente::web
