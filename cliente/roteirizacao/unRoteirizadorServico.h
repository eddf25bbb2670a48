#pragma once
// The visiting order of one collaborator's working day: a bounded depth-first search over the
// stops (start first, end last, the visits between), keeping every arrival inside the visited
// stop's service window and the driving hours, smallest total distance first. Synchronous, on the
// caller's thread; the distribution screen runs it once per collaborator. No Qt: traces go through
// a log sink the client connects to its log.
//
// Units: date-times are day counts (integer part the date, fraction the time of day), times on
// site, windows and tolerances day fractions, distances km.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"

namespace cliente::roteirizacao::unRoteirizadorServico {

class TDestino;
class TArrayDestinos;

// Where the trace lines go (the client's log); none: nowhere.
using TLogSink = std::function<void(const std::string&)>;
void DefinirLog(TLogSink sink);
void GravarLog(const std::string& texto);
// "Exception em " + onde + " -> " + the message.
void GravarExcecao(const std::string& onde, const std::exception& e);

// The diagnostics of the search under way, written only into its failure trace. Emptied at the
// start of every search, so one failure's trace does not carry every earlier search's lines.
std::string& MensagemRoteirizacao();

// Nodes the searches have entered since the program started (the benchmark's rate).
long long NosVisitados();

// One edge from the owning stop.
struct TDistanciaDestino {
  double Tempo = 0;             // travel time, days
  TDestino* Destino = nullptr;  // the target stop, not owned
  double Distancia = 0;         // km
  double Velocidade = 0;        // km/h the time was derived with
  std::string Texto;            // kept for the caller; the search never reads it
};

// Copies share the records until one of them changes (the search copies every stop of every
// partial route, and never changes a copy's distances).
class TArrayDistanciasDestino {
public:
  int Count() const { return static_cast<int>(Todos().size()); }
  TDistanciaDestino Items(int i) const { return Todos().at(i); }
  int Add(const TDistanciaDestino& d);
  // Shifts the records from `indice` one place up.
  void Insert(const TDistanciaDestino& d, int indice);
  // Room for `n` records, so that a list filled record by record is allocated once.
  void Reservar(int n);
  const std::vector<TDistanciaDestino>& Todos() const;

private:
  std::vector<TDistanciaDestino>& Proprios();
  std::shared_ptr<std::vector<TDistanciaDestino>> itens_;
};

class TDestino {
public:
  TDestino(int Codigo, TDateTime ChegadaPrevista, double Permanencia, TDateTime JanelaInicio, TDateTime JanelaFim,
           TDateTime ExclusaoInicio, TDateTime ExclusaoFim, double Latitude, double Longitude, std::string Tipo,
           std::string Descricao, std::string Nome);

  int Codigo;
  double Latitude, Longitude;
  std::string Tipo;  // "C" customer, anything else a reference point (message wording only)
  std::string Descricao;
  TDateTime ChegadaPrevista;
  std::string Nome;
  double Permanencia;
  TDateTime JanelaInicio, JanelaFim;      // a window only when both are non-zero
  TDateTime ExclusaoInicio, ExclusaoFim;  // in force only when both are non-zero
  int NrVisitas = 0;
  int NosPercorrer = 0;
  int CodigoInicio = 0, CodigoFim = 0;
  double HoraInicioDeslocamento = 0, HoraFimDeslocamento = 0;
  double ToleranciaDepois = 0, ToleranciaAntes = 0;
  TArrayDistanciasDestino Distancias;  // ascending by distance

  // Every field but the driving hours, the distance records copied in order.
  std::unique_ptr<TDestino> Clonar() const;
  // Before the first record farther away; ties go after the equal ones.
  void AdicionarDistancia(const TDistanciaDestino& d);
  void CopiarDistancias(const TArrayDistanciasDestino& lista);
  // Of the first record whose target has that code; 0 when none.
  double DistanciaAte(int codigo) const;
  double TempoAte(int codigo) const;

  // Depth-first below this stop, reached at `DataHora` after `Rota`.
  void MenorCaminho(double& MelhorDistancia, const TArrayDestinos& Rota, std::unique_ptr<TArrayDestinos>& MelhorRota,
                    TDateTime DataHora);
  // May `Destino` not be visited at `Chegada` after `Rota`? (this stop's codes and tolerances)
  bool VisitaProibida(const TArrayDestinos& Rota, const TDestino& Destino, TDateTime Chegada) const;
  // Moves the part of a trip outside this stop's driving hours to the next driving period.
  void AjustarHorario(TDateTime& Chegada, TDateTime Saida) const;
  // The non-empty items joined by ",", then every ",;," made ";".
  static void ToString(const std::vector<std::string>& lista, std::string& texto);
};

// Owns its stops.
class TArrayDestinos {
public:
  int Count() const { return static_cast<int>(itens_.size()); }
  TDestino* Items(int i) const { return itens_.at(i).get(); }
  int Add(std::unique_ptr<TDestino> d);
  TDestino* AddNovo(int Codigo, TDateTime ChegadaPrevista, double Permanencia, TDateTime JanelaInicio,
                    TDateTime JanelaFim, TDateTime ExclusaoInicio, TDateTime ExclusaoFim, double Latitude,
                    double Longitude, const std::string& Tipo, const std::string& Descricao, const std::string& Nome);
  TDestino* Primeiro() const { return itens_.empty() ? nullptr : itens_.front().get(); }
  TDestino* Ultimo() const { return itens_.empty() ? nullptr : itens_.back().get(); }
  std::unique_ptr<TArrayDestinos> Clonar() const;
  TDestino* Localizar(int codigo) const;
  // Sum of each stop's DistanciaAte the next one's code.
  double DistanciaTotal() const;

private:
  std::vector<std::unique_ptr<TDestino>> itens_;
};

// Speed by distance: the first pair whose limit is above the distance, else the last pair's speed
// (a last pair with limit 0 stands for any longer distance).
class TArrayDistanciasVelocidade {
public:
  struct Par {
    double Velocidade;       // km/h
    double DistanciaLimite;  // km
  };
  int Count() const { return static_cast<int>(itens_.size()); }
  int Add(double velocidade, double limite);
  double BuscarVelocidade(double distancia) const;

private:
  std::vector<Par> itens_;
};

// Integers kept as text (the finder's fixed positions).
class TIntegerList {
public:
  int Count() const { return static_cast<int>(itens_.size()); }
  int Add(int valor);
  int Add(const std::string& texto);
  int GetInteger(int i) const;
  void Clear() { itens_.clear(); }

private:
  std::vector<std::string> itens_;
};

class TPathFinder {
public:
  // Takes `Destinos`; `Inicio` is a copy of its first stop arriving at `DataHoraInicio`, `Fim` of
  // its last.
  static std::unique_ptr<TPathFinder> Create(std::unique_ptr<TArrayDestinos> Destinos, TDateTime DataHoraInicio,
                                             double ToleranciaAntes, double ToleranciaDepois,
                                             double HoraInicioDeslocamento, double HoraFimDeslocamento,
                                             int FilhosPercorrer, int NosPercorrer);
  TPathFinder(std::unique_ptr<TArrayDestinos> Destinos, TDateTime DataHoraInicio, double ToleranciaAntes,
              double ToleranciaDepois, double HoraInicioDeslocamento, double HoraFimDeslocamento, int FilhosPercorrer,
              int NosPercorrer);

  // The best route, start first and end last, each stop with its predicted arrival; none when no
  // route exists or the search failed.
  std::unique_ptr<TArrayDestinos> Roteirizar();

  void PrepararDestinos();
  TDestino* BuscarDestino(int codigo) const;
  // The first level's tests: this finder's tolerances and driving hours, the window bounds
  // compared as they are.
  bool VisitaProibida(const TArrayDestinos& Rota, const TDestino& Destino, TDateTime Chegada) const;
  void AjustarHorario(TDateTime& Chegada, TDateTime Saida) const;
  static void ToString(const std::vector<std::string>& lista, std::string& texto);

  std::unique_ptr<TArrayDestinos> Destinos;
  std::unique_ptr<TArrayDestinos> MelhorRota;
  std::unique_ptr<TDestino> Inicio, Fim;
  TIntegerList PosicoesFixas;  // codes visited first, in list order
  double ToleranciaAntes, ToleranciaDepois;
  TDateTime DataHoraInicio;
  double HoraInicioDeslocamento, HoraFimDeslocamento;
  int FilhosPercorrer, NosPercorrer;
  int NrVisitas = 0;
  double MelhorDistancia = 0;
};

}  // namespace cliente::roteirizacao::unRoteirizadorServico
