#pragma once
// The route of the itinerary being planned on the route map: its stops in visiting order, for each
// stop in the route the segment to the next one (the driving steps with their polylines), the
// planned times, the accumulations and the totals. The model owns this state; the map page only
// shows it. No Qt: the model reaches its page and the screen's settings through ITelaRota (the map
// screen), and reads and writes the planner's tables in memory (the planner applies them).
//
// Units: times and durations are day fractions, distances kilometres, positions degrees (the
// tables keep micro-degrees), money reais.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"

namespace tabelas {
class Tabela;
}

namespace cliente::roteirizacao {

// What the route needs of its map screen.
class ITelaRota {
public:
  virtual ~ITelaRota() = default;
  // Runs the page's function with the arguments of the JSON list `argumentos`; the function's
  // result as JSON text, or nothing when the page is not there or gave no answer in time.
  virtual std::optional<std::string> Chamar(const std::string& funcao, const std::string& argumentos) = 0;
  // A drawing call whose answer nobody waits for (a screen sends it and goes on).
  virtual void Enviar(const std::string& funcao, const std::string& argumentos) { Chamar(funcao, argumentos); }
  // The weekday label of a weekly itinerary ("TERÇA"), empty otherwise.
  virtual std::string RotuloDia() const { return {}; }
  virtual double FatorCorrecao() const { return 1; }
  virtual bool Rodoviario() const { return false; }
  // The itinerary's speed rows (DISTANCIA_PERCORRIDA km, VELOCIDADE_MEDIA km/h, ascending
  // distance); none: no calibrated times.
  virtual tabelas::Tabela* TabelaVelocidades() { return nullptr; }
  // A rest stop the user moved needs its legs routed again at once (the waiting run for a road
  // itinerary).
  virtual void RoteirizarNovamente() {}

  // The address of a position through the map service: its answer text, "E:" and the reason when
  // it failed or did not come within the request time-out.
  virtual std::string BuscarEndereco(double latitude, double longitude, const std::string& origem) { return "E:"; }
  // The stop editor's city look-ups: by the city text ("CIDADE - UF") when there is one, else by
  // the position; the editor's city-and-state text and keys.
  struct TCidadeParada {
    std::string CidadeEstado;
    int32_t CodigoCidade = 0, CodigoEstado = 0;
  };
  virtual TCidadeParada CidadeDaParada(const std::string& cidadeEstado, double latitude, double longitude) {
    return {cidadeEstado, 0, 0};
  }
  // The wait dialog's text, a plain message box, and an error line of the client's log.
  virtual void Aguarde(const std::string& texto) {}
  virtual void Mensagem(const std::string& texto) {}
  virtual void LogErro(const std::string& texto) {}
};

// What a routing or rest run says when the page gave no answer in time.
inline constexpr const char* kMensagemTempoEsgotado =
    "Time out do tempo de retorno da roteirização. Por favor tente novamente.";

struct TPontoRota {
  TDateTime DataHora = 0;
  bool Selecionado = false;
  std::string Instrucao;
  std::string TipoPonto;
  double Tempo = 0;
  double TempoCalibrador = 0;
  double TempoAcumulado = 0;
  double Distancia = 0;
  double DistanciaAcumulada = 0;
  bool Pedagio = false;
  std::string PedagioDescricao;
  double PedagioCusto = 0;
  std::string CidadeEstado;
  double Latitude = 0, Longitude = 0;
  std::string Polyline, Levels;
};

// A stop's way to the next stop in the route. Its totals are always the sums over its points (read
// from them, so an edit of a point's time or length cannot leave them behind).
class TSegmentoRota {
public:
  int Quantidade() const { return static_cast<int>(pontos_.size()); }
  TPontoRota& Ponto(int i) { return *pontos_.at(static_cast<size_t>(i)); }
  const TPontoRota& Ponto(int i) const { return *pontos_.at(static_cast<size_t>(i)); }
  TPontoRota* UltimoPonto() { return pontos_.empty() ? nullptr : pontos_.back().get(); }
  void Adicionar(std::unique_ptr<TPontoRota> p) { pontos_.push_back(std::move(p)); }
  TPontoRota& Adicionar(const TPontoRota& p);
  void Remover(int i);
  void Inserir(int i, std::unique_ptr<TPontoRota> p);

  double Tempo() const;
  double TempoCalibrador() const;
  double Distancia() const;
  int NumeroPedagios() const;
  double CustoPedagio() const;

private:
  std::vector<std::unique_ptr<TPontoRota>> pontos_;
};

struct TPontoParadaRota {
  int32_t Codigo = 0;
  int32_t CodigoCidade = 0, CodigoEstado = 0;
  int32_t CodigoCliente = 0, CodigoReferencia = 0;
  std::string Cor;
  std::string Descricao, Endereco, CidadeEstado;
  std::string TipoParada;
  std::string TipoPonto;
  TDateTime DataHoraChegada = 0, DataHoraSaida = 0;
  TDateTime JanelaInicio = 0, JanelaTermino = 0;
  double Permanencia = 0;
  // -2 out of the route, -1 in the route waiting for routing, else the ordinal in the route.
  int32_t PosicaoRota = 0;
  bool Selecionado = false;
  double Latitude = 0, Longitude = 0;
  double LatitudeRoteirizacao = 0, LongitudeRoteirizacao = 0;
  int32_t Raio = 0;
  std::unique_ptr<TSegmentoRota> Segmento;
  bool Roteirizado = false;
  double TempoAcumulado = 0;
  double DistanciaAcumulada = 0;

  bool NaRota() const { return PosicaoRota != -2; }
  bool Descanso() const { return TipoPonto == "DN" || TipoPonto == "DE"; }
  std::unique_ptr<ServidorDataBase_Intf::TCidades> ComoCidade() const;
};

// A marked stretch: start stop and point, end stop and point.
struct TTrechoRota {
  std::string iArr, iSeg, fArr, fSeg;
};
using TListaTrechos = std::vector<std::unique_ptr<TTrechoRota>>;

struct TResumoItinerario;

class TRota {
public:
  // An empty route (the tests' and the benchmarks' start).
  explicit TRota(ITelaRota& tela);
  // A saved itinerary: its stop rows, their instruction rows (the stop table's detail) and the
  // itinerary row.
  TRota(ITelaRota& tela, tabelas::Tabela& paradas, tabelas::Tabela& instrucoes, tabelas::Tabela& itinerario);
  // A new route of the stop rows, in row order.
  TRota(ITelaRota& tela, tabelas::Tabela& paradas, TDateTime inicioDeslocamento, TDateTime fimDeslocamento,
        TDateTime horaPartida);

  // --- stops
  int Quantidade() const { return static_cast<int>(paradas_.size()); }
  TPontoParadaRota& Parada(int i) { return *paradas_.at(static_cast<size_t>(i)); }
  const TPontoParadaRota& Parada(int i) const { return *paradas_.at(static_cast<size_t>(i)); }
  TPontoParadaRota& PrimeiraParada() { return *paradas_.front(); }
  TPontoParadaRota& UltimaParada() { return *paradas_.back(); }
  int IndiceParada(int32_t codigo) const;
  void AdicionarParada(std::unique_ptr<TPontoParadaRota> p) { paradas_.push_back(std::move(p)); }
  // The nearest in-route stop before / after the index, -1 when none.
  int AnteriorNaRota(int indice) const;
  int ProximaNaRota(int indice) const;

  const std::vector<TDateTime>& DiasDescanso() const { return diasDescanso_; }
  void AdicionarDiaDescanso(TDateTime dia) { diasDescanso_.push_back(dia); }
  void RemoverDiaDescanso(TDateTime dia);

  // --- structure
  std::unique_ptr<TSegmentoRota> CriarSegmentoReto(int indice) const;
  void InserirParada(std::unique_ptr<TPontoParadaRota> parada, int indice, bool manterRoteirizacao);
  // false only when a rest stop's polylines could not be joined (the page gave no answer): the
  // two steps stay apart, the rest stop is removed all the same.
  bool ExcluirParada(int indice);
  void RetirarDaRota(int indice);
  void ReordenarParada(int origem, int destino);
  void ReposicionarParada(int indice, double latitude, double longitude);
  void ReposicionarRoteirizacao(int indice, double latitude, double longitude);
  // Whether a customer ('C') or reference point (any other kind) of key `chave` may take the
  // service window: false when another stop of that customer (reference point) has a window that
  // overlaps it. The stop `editada` (its code; 0 for a stop being added) is not compared with
  // itself. Windows are times of day; one that ends before it starts ends the next day.
  bool JanelaLivre(char tipo, int32_t chave, TDateTime inicio, TDateTime termino, int32_t editada = 0) const;

  // --- derived values
  void NomearParadas();
  void RenumerarPosicoes();
  void RecalcularHorarios();
  void CalcularTotais();
  // The summary's stop figures over the in-route stops: rest stops ("DN", "DD" and "DE", the one
  // whose stay was changed) count apart with their stays; every other stay is service time, its
  // stop a customer's, a reference point's or a locality's (a mandatory passage is none of them).
  void ContarParadas(TResumoItinerario& resumo) const;
  void DefinirVelocidadeMedia(int kmh) { veiculo_.VelocidadeMedia = kmh; }

  // --- page traffic
  void AlterarMarker(const TPontoParadaRota& p, bool roteirizado, int posicao);
  void AlterarInfo(const TPontoParadaRota& p, bool roteirizado);
  void InserirSegmento(const TPontoParadaRota& p);
  void ApagarSegmento(TPontoParadaRota& p);
  void DesenharParadas();
  // The arguments of the page's "iniciar" (sent by the screen after what this sends), empty when
  // there are no stops.
  std::string IniciarMapa();
  void MapearPixel();
  // The marked stretches as JSON objects joined by ",". An open run at the end is sent too.
  std::string TrechosMarcados() const;
  TListaTrechos ListaTrechosMarcados() const;
  // The answer of a page function the model waited for (empty when none), and what Chamar gave.
  std::string LerRespostaJavaScript();

  // The page literals (JSON objects with the members of the page's drawing).
  nlohmann::ordered_json LiteralMarker(const TPontoParadaRota& p, bool roteirizado, int posicao) const;
  nlohmann::ordered_json LiteralInfo(const TPontoParadaRota& p, bool completo) const;
  nlohmann::ordered_json LiteralInfo(const TPontoRota& p, bool completo) const;
  nlohmann::ordered_json LiteralSegmento(const TPontoParadaRota& p) const;
  nlohmann::ordered_json LiteralSegmento(const TPontoRota& p) const;
  std::string TextoDataHora(TDateTime dt) const;

  // A leg from the page: points ended by "@#$@", fields by "#@$#". Throws EConvertError when a
  // number field does not read.
  std::unique_ptr<TSegmentoRota> LerTrechoPagina(std::string_view texto) const;
  // The calibrated time of a step by the speed table (0 without rows).
  double TempoCalibrado(double distancia) const;

  std::unique_ptr<ServidorDataBase_Intf::ListaCidades> ListarCidades() const;

  // --- rest stops of a road itinerary
  // Places a rest stop ("DN") wherever the vehicle would still drive after the day's driving
  // period, the earlier "DN" stops removed first; each gets a new stop row. false: a page answer
  // did not come (the time-out message shown, the rest stops placed so far kept).
  bool CalcularPontosDescanso(tabelas::Tabela& paradas, int primeiro, bool = false);
  bool DiaSemDescanso(TDateTime dia) const;

  // --- the routing run: one leg at a time through the page's "roteirizar", whose answer the
  // screen hands to ReceberRoteirizacao; the screen times each request out (TempoEsgotado).
  // Each run has its number, sent with its requests and given back with their answers: an
  // answer of a run that has ended (concluded, failed or timed out) changes nothing.
  enum class TAndamento { Ignorado, Pedido, Concluido, Falhou };
  // Pedido: a leg was asked (the screen starts its time-out); Concluido: nothing was left to
  // route. `paradas`: the planner's stop table, for a road itinerary's rest stops.
  TAndamento Roteirizar(tabelas::Tabela* paradas);
  TAndamento ReceberRoteirizacao(int indice, int numero, int posicao, const std::string& instrucoes);
  // true when it ended the run (the time-out message shown).
  bool TempoEsgotado(int numero);
  int NumeroRoteirizacao() const { return numeroRoteirizacao_; }
  bool RoteirizacaoEncerrada() const { return encerrada_; }

  // Marks (or unmarks) the steps from step si of stop pi to step sf of stop pf for the
  // instructions report; the stops strictly after pi are marked with their steps.
  void MarcarTrechos(int pi, int si, int pf, int sf, bool marcar);

  // --- tables
  // "Calcular Melhor Rota": the stops written back into the planner's stop rows (in route order),
  // the rows of stops no longer in the route deleted but those of moved rest stops ("DD").
  void GravarNaTabelaParadas(tabelas::Tabela& paradas);
  void Sincronizar(tabelas::Tabela& paradas, TDateTime inicioDeslocamento, TDateTime fimDeslocamento,
                   TDateTime horaPartida);
  void Salvar(tabelas::Tabela& itinerario, tabelas::Tabela& instrucoes, tabelas::Tabela& paradas);

  // --- page answers of the run in progress
  bool RespostaRecebida = false;
  std::string RespostaJavaScript;
  int TrechosPendentes = 0;
  int TrechoAtual = 0;

  ServidorDataBase_Intf::TDadosVeiculo& Veiculo() { return veiculo_; }
  const ServidorDataBase_Intf::TDadosVeiculo& Veiculo() const { return veiculo_; }

  double TempoTotal = 0, TempoTotalSimulado = 0, TempoTotalCalibrador = 0;
  double DistanciaTotal = 0;
  double ConsumoCombustivel = 0;
  int32_t NumeroPedagios = 0;
  double CustoPedagio = 0, CustoCombustivel = 0, CustoTotal = 0;
  bool Roteirizado = false;
  bool Calculado = false;
  TDateTime InicioDeslocamento = 0, FimDeslocamento = 0;
  TDateTime HoraPartida = 0;

private:
  void Enviar(const std::string& funcao, const nlohmann::ordered_json& argumento);
  void Endireitar(int indice);  // ApagarSegmento, a fresh straight segment and InserirSegmento
  std::unique_ptr<TPontoParadaRota> ParadaDaLinha(tabelas::Tabela& t) const;
  // The stop's values into its row (current), the row edited and posted.
  static void EscreverLinha(tabelas::Tabela& paradas, const TPontoParadaRota& p, int posicao);
  bool UnirPolylines(TPontoRota& ultimo, const TPontoRota& primeiro);
  // false: the page gave no readable answer.
  bool AdicionarPontoDescanso(tabelas::Tabela& paradas, int i, int j, TDateTime& limite);
  std::optional<std::vector<std::string>> PedirCorte(const std::string& funcao, const std::string& argumentos);

  void PedirTrecho(int i);
  void ConcluirRoteirizacao();

  ITelaRota& tela_;
  int numeroRoteirizacao_ = 0;
  bool encerrada_ = true;
  tabelas::Tabela* paradasRoteirizacao_ = nullptr;
  std::vector<std::unique_ptr<TPontoParadaRota>> paradas_;
  std::vector<TDateTime> diasDescanso_;
  ServidorDataBase_Intf::TDadosVeiculo veiculo_;
};

// Upper case of the letters a to z only (accented letters keep their case).
std::string MaiusculasAZ(std::string texto);

}  // namespace cliente::roteirizacao
