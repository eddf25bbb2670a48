#pragma once
// The visiting order of one vehicle's itinerary: a bounded depth-first search from the start base
// to the end base over the stops, nearest first, dropping every order that breaks a service
// window, bounding the breadth of every level and cutting any partial route already longer than
// the best complete one. The result is the route text "15*0;22*0;31*12;16*0" (each stop row's
// CODIGO, "*", the whole minutes waited before it).
//
// The search runs on a thread of its own, owned by the caller (the calculation window): created
// idle, fed, started once. Its progress and its end go through callbacks that run on the search
// thread; the owner marshals them to its own thread. The engine never touches a window, and no
// object here deletes itself: releasing the finder detaches the callbacks, stops and joins.
//
// Units: distances km; date-times and durations day fractions; matrix times whole seconds;
// coordinates integer micro-degrees. No Qt.
#include <atomic>
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"

namespace cliente::roteirizacao::unPathFinder {

class TPathFinder;
class TPonto;
class TPontoCentral;
class TPontoCliente;

// Fixed-width sort key of a cost: the decimal text cut (not rounded) after the third decimal,
// zero-padded to 15 characters. 12.5 -> "00000000012.500", 3.14159 -> "00000000003.141".
std::string FormatarCusto(double x);
// The wait before a stop in whole minutes, one more than the whole minutes of the time of day of
// `x` (whole days are not counted): 20 minutes -> "21".
std::string MinutosEspera(TDateTime x);

// The calculation window's progress indicator: its texts and steps, called on the search thread.
// Detaching waits for a call under way, so once `Desligar` returns nothing more arrives.
class TProgresso {
public:
  using TAoTexto = std::function<void(const std::string&)>;
  using TAoPasso = std::function<void()>;
  void Ligar(TAoTexto aoTexto, TAoPasso aoPasso);
  void Desligar();
  void Texto(const std::string& texto);
  void Passo();

private:
  std::mutex fTrava;
  TAoTexto fAoTexto;
  TAoPasso fAoPasso;
};

// One neighbour of a point: its travel time is already corrected and in days.
struct TMapaDistancia {
  TPonto* Ponto = nullptr;
  double Distancia = 0;  // km
  double Tempo = 0;      // days
};

// A neighbour entry: sort key (the distance by FormatarCusto) and the distance, or nothing when
// the matrix lacked the pair (every step passes such an entry over). The distance is held by the
// finder, which outlives its points' entries.
struct TVizinho {
  std::string Chave;
  const TMapaDistancia* Mapa = nullptr;
};

// One item of a route: the point, its key and the wait text before it.
struct TItemRota {
  int Chave = 0;
  TPonto* Ponto = nullptr;
  std::string Espera;
};
using TRota = std::vector<TItemRota>;

class TPonto {
public:
  TPonto(int Chave, int32_t Latitude, int32_t Longitude, TDateTime JanelaInicio, TDateTime JanelaTermino,
         double Permanencia);
  virtual ~TPonto() = default;
  TPonto(const TPonto&) = delete;
  TPonto& operator=(const TPonto&) = delete;

  int Chave;
  int32_t Latitude, Longitude;
  TDateTime JanelaInicio, JanelaTermino;
  double Permanencia;
  TPathFinder* Buscador = nullptr;
  std::vector<TVizinho> Vizinhos;
  std::vector<int> ChavesFinais;

  virtual bool Base() const { return false; }
  // The neighbour entry for `p` (none when not linked or the matrix lacked the pair).
  const TMapaDistancia* MapaPara(const TPonto* p) const;
  double DistanciaAte(const TPonto* p) const;
  double TempoAte(const TPonto* p) const;
  void AdicionarChavesFinais(const std::vector<int>& chaves);
  virtual int LimiteFilhos() const = 0;

private:
  friend class TPathFinder;
  friend class TPontoCliente;
  int fIndice = -1;                   // place in the finder's Pontos
  bool fFinal = false;                // fixed before the destination
  bool fFora = false;                 // never a child: the end base or fixed before it
  TPontoCliente* fCliente = nullptr;  // this point as a stop, if it is one
  // The finder's children entries of this point: [fProximosDe, fProximosAte).
  size_t fProximosDe = 0, fProximosAte = 0;
};

// A route kept by the start base under its cost key.
struct TRotaGuardada {
  std::string Chave;
  double Valor = 0;  // the key read as a number
  TRota Rota;
};

class TPontoCentral : public TPonto {
public:
  // `DistanciaMaxima` comes in whole units and is kept multiplied by 1000 (0: no limit).
  TPontoCentral(int Chave, int32_t Latitude, int32_t Longitude, TDateTime JanelaInicio, TDateTime JanelaTermino,
                double Tolerancia, double EsperaMaxima, std::shared_ptr<TProgresso> Progresso, double DistanciaMaxima,
                int MaxRotas, int MaxFilhos);

  std::shared_ptr<TProgresso> Progresso;
  std::vector<TRotaGuardada> Rotas;  // ascending key, at most MaxRotas
  double DistanciaMaxima;
  int MaxRotas;
  int MaxFilhos;
  std::vector<TPonto*> PontosPorPrazo;
  double Tolerancia;
  double EsperaMaxima;
  std::string TextoRota;

  bool Base() const override { return true; }
  int LimiteFilhos() const override { return MaxFilhos; }
  bool RotaAdmissivel(double custo) const;
  void AdicionarRota(TRota rota, double custo);
  void OrdenarPorPrazo(const std::vector<std::unique_ptr<TPonto>>& pontos);
};

class TPontoCliente : public TPonto {
public:
  TPontoCliente(int Chave, int32_t Latitude, int32_t Longitude, TDateTime JanelaInicio, TDateTime JanelaTermino,
                double Permanencia, TPontoCentral* Central, TPontoCentral* Destino, std::vector<int> ChavesFinais,
                int MaxFilhos);

  TPontoCentral* Central;
  TPontoCentral* Destino;
  double DistanciaDestino = 0;
  int MaxFilhos;

  int LimiteFilhos() const override { return MaxFilhos; }
  // The last stop of the fixed start sequence chooses among as many children as the root.
  void AplicarLimiteRaiz() { MaxFilhos = Central->MaxFilhos; }
};

class TPathFinder {
public:
  // The end notification: the route text, run on the search thread once a search that was not
  // stopped has ended.
  using TAoTerminar = std::function<void(const std::string& textoRota)>;

  TPathFinder(std::unique_ptr<TPontoCentral> inicio, std::unique_ptr<TPontoCentral> fim);
  // Detaches the callbacks, stops the search and joins it.
  ~TPathFinder();
  TPathFinder(const TPathFinder&) = delete;
  TPathFinder& operator=(const TPathFinder&) = delete;

  // Start base, end base, then the stops in the order they were added.
  std::vector<std::unique_ptr<TPonto>> Pontos;
  ServidorDataBase_Intf::ListaPontosRoterizado Matriz;
  TPontoCentral* Inicio;
  TPontoCentral* Fim;
  std::vector<int> PosicoesIniciais;
  bool IgnorarJanelas = false;
  double FatorCorrecao = 1;

  void AdicionarPonto(std::unique_ptr<TPontoCliente> ponto);
  void DefinirPosicoesIniciais(std::vector<int> chaves) { PosicoesIniciais = std::move(chaves); }
  void AoTerminar(TAoTerminar aoTerminar);

  // Starts the search thread; only the first call of an idle finder does anything, and none after
  // a stop request.
  void Iniciar();
  // Asks the search to stop; it ends within one node's work and delivers nothing.
  void Terminar();
  bool ParadaPedida() const;
  // The search thread's body has ended (stopped or not).
  bool Concluida() const { return fConcluida; }
  // Runs the search on the caller's thread (tests, benchmarks), stopped through `parada`; not
  // with Iniciar.
  void Executar(std::stop_token parada = {});
  // The result, once the search has ended (empty: no route).
  std::string TextoRota() const;
  long long NosVisitados() const { return fNos; }

  TPonto* LocalizarPonto(int chave) const;
  // The first distance linked from `de` to `para` (none when not linked or the matrix lacked it).
  const TMapaDistancia* MapaEntre(const TPonto* de, const TPonto* para) const;
  double DistanciaEntre(int chaveA, int chaveB) const;

  // The steps of the search, exposed for the tests of their rules.
  void Ligar(TPonto* self, TPonto* outro);
  void LigarTodos(TPonto* self);
  void ProcurarRota();

private:
  void Corpo(std::stop_token parada);
  void Explorar(TPonto* c, double d, TDateTime chegada);
  // Candidate `x` reached at `t` from `c`: outside its window, or leaves the open point of
  // earliest deadline out of reach.
  bool JanelaInviavel(const TPonto* c, const TPonto* x, TDateTime t) const;
  void AvancarLivre();
  void IndexarMatriz();
  // The matrix entry for the pair, the first row of `de`'s key and in it the first neighbour of
  // `para`'s key, as a walk from the top would find it.
  const ServidorDataBase_Intf::TmplPontosDistancia* Entrada(const TPonto* de, const TPonto* para);
  const TMapaDistancia*& Lugar(const TPonto* de, const TPonto* para);
  void IndexarPares();
  bool Parar() const { return fParada.stop_requested(); }
  void Texto(const std::string& texto);
  void Passo();

  // Matriz rows by key.
  std::vector<std::pair<int, const ServidorDataBase_Intf::TmplPontoRoterizado*>> fLinhas;
  // Built once per search over the points then present, so that linking every pair costs one
  // look-up: the matrix entry of each pair (row point's place × neighbour's place), and the first
  // distance linked for each pair, which the look-ups of DistanciaAte and TempoAte answer.
  size_t fLado = 0;
  std::vector<const ServidorDataBase_Intf::TmplPontosDistancia*> fEntradas;
  std::vector<const TMapaDistancia*> fMapas;
  // Every distance linked; a deque, so that an entry never moves once a neighbour points at it.
  std::deque<TMapaDistancia> fDistancias;
  // Spare lists of the neighbours' sort, kept from one point to the next.
  std::vector<std::pair<int64_t, uint32_t>> fOrdem;
  std::vector<TVizinho> fOrdenados;
  // The route under construction, grown and undone as the search goes down and up: each point
  // with its wait in minutes (0: none); the text is written only for a route that is kept.
  struct TPasso {
    TPonto* Ponto;
    int Espera;
  };
  std::vector<TPasso> fRota;
  // The neighbours each point may take as a child, every point's side by side in Vizinhos order:
  // those with a distance, less the end base, the points fixed before it and any at the point's
  // own position, which no step would take. What the search walks, with no look at the points
  // themselves until a child is weighed.
  // The places apart from the rest: deep in a long route most neighbours are already in it, and
  // the walk past them reads only these.
  struct TProximo {
    TPonto* Ponto;
    double Distancia;
    double Tempo;
  };
  std::vector<TProximo> fProximos;
  std::vector<uint32_t> fProximosIndice;
  std::vector<uint8_t> fNaRota;  // by place in Pontos: in the route under construction
  void Fechar(double custo);
  size_t fLivre = 0;  // place in PontosPorPrazo of the first point not in the route
  std::stop_token fParada;
  long long fNos = 0;
  std::string fTextoRota;

  mutable std::mutex fTrava;  // the result
  // The end notification, the start and the stop request. Recursive: the notification may ask
  // the finder about itself.
  mutable std::recursive_mutex fTravaAviso;
  TAoTerminar fAoTerminar;
  std::atomic<bool> fConcluida{false};
  bool fIniciado = false;
  bool fParadaPedida = false;
  std::jthread fBusca;
};

}  // namespace cliente::roteirizacao::unPathFinder
