#pragma once
// What the route calculation window does between "Iniciar" and the search, without its widgets:
// the itinerary's stops it offers (derived wait and rest points left out), the search built from
// them with the stops fixed after the start and before the destination, and the distance phase
// over the server's matrix: the pairs the planner's earlier matrix already knows, the pairs still
// missing, the page's and the map service's answers (each learnt pair becomes a cache row to
// store), and the travel times the speed table fills. No Qt: the window drives it and talks to
// the page and the server.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/roteirizacao/unPathFinder.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"

namespace cliente::roteirizacao::uRoteirizadorCalculo {

namespace sdb = ServidorDataBase_Intf;

// One row of the planner's stop table, as the calculation reads it.
struct TLinhaParada {
  int Codigo = 0;
  int Posicao = 0;
  std::string TipoPonto;
  std::string Descricao;
  std::optional<int> CodigoCliente, CodigoReferencia;
  TDateTime JanelaInicio = 0, JanelaTermino = 0;
  int PrioridadeEntrega = 0;
  int32_t Latitude = 0, Longitude = 0;
  double Permanencia = 0;
};

// "DD", "DN", "DE": points an earlier calculation derived; every calculation deletes them first.
bool TipoDerivado(const std::string& tipoPonto);

// The stops the window lists: every row of the stop table but the derived ones; the first row is
// the start base, the last the end base.
struct TSelecao {
  std::vector<TLinhaParada> Linhas;
  int ChaveInicio = 0, ChaveFim = 0;
  int LinhasTabela = 0;  // rows of the stop table, derived ones included
  // The stops the two lists may still fix: neither base nor at the first or last position, and
  // not fixed already.
  std::vector<const TLinhaParada*> Disponiveis(const std::vector<int>& fixados) const;
};
TSelecao SelecionarParadas(const std::vector<TLinhaParada>& tabela);

// A stop fixed in one of the two lists.
struct TFixo {
  int Codigo = 0;
  int Posicao = 0;
};

struct TConfiguracao {
  TDateTime Partida = 0;
  TDateTime RetornoMaximo = 0;  // not after the departure: one day after it
  double TempoMaximoEspera = 0, TempoTolerancia = 0;
  int MaxFilhosPesquisados = 3, MaxNosPesquisados = 2;
  bool IgnorarJanelas = false;
  double FatorCorrecao = 1;
};

// The search, fed and idle, and the points asked of the server's matrix (end base first).
struct TBuscaMontada {
  std::unique_ptr<unPathFinder::TPathFinder> Busca;
  std::unique_ptr<sdb::ListaPontos> Consulta = std::make_unique<sdb::ListaPontos>();
};
TBuscaMontada MontarBusca(const TSelecao& selecao, const std::vector<TFixo>& aposInicio,
                          const std::vector<TFixo>& antesDestino, const TConfiguracao& cfg,
                          std::shared_ptr<unPathFinder::TProgresso> progresso);

// The matrix pairs of the planner's earlier calculations are taken where the server had none.
void AproveitarDistancias(sdb::ListaPontosRoterizado& matriz, const sdb::ListaPontosRoterizado& anterior);
// The planner keeps the completed matrix for its next calculation.
void CopiarMatriz(const sdb::ListaPontosRoterizado& origem, sdb::ListaPontosRoterizado& destino);

// A pair of the distance cache: "C" a customer, "R" a reference point.
struct TParCache {
  int CodigoOrigem = 0;
  std::string TipoOrigem;
  int CodigoDestino = 0;
  std::string TipoDestino;
  double Distancia = 0;  // km
  int Tempo = 0;         // s
};

// One pair of the matrix: its row and its neighbour entry.
struct TPar {
  const sdb::TmplPontoRoterizado* Linha = nullptr;
  sdb::TmplPontosDistancia* Vizinho = nullptr;
};

// The answer to one pair, from the page or the map service.
struct TResposta {
  enum TTipo { Aceita, Falha } Tipo = Aceita;
  std::string Mensagem;             // for a failure, the message the user sees
  std::optional<TParCache> Gravar;  // the pair learnt, when it is to be stored
};

// The distance phase over the server's matrix. Pairs are taken in matrix order; a pair is complete
// once it has a distance and a time above 0, or once an answer settled it (two places at the very
// same coordinates are 0 km apart). The phase ends when every pair is complete, however many
// answers came.
class TFaseDistancias {
public:
  // Page path: every pair not complete is to be asked; `Apagar` lists the cache rows of pairs
  // whose time the cache lacks (they are stored again with their time).
  TFaseDistancias(sdb::ListaPontosRoterizado& matriz, bool pagina);

  std::vector<TParCache> Apagar;
  size_t Total() const { return fPendentes.size(); }
  size_t Respondidos() const { return fRespondidos; }
  bool Completa() const;
  // The next pair to ask: the first not complete.
  std::optional<TPar> Proximo() const;

  // The page's answer for (Codigo, ProximoCodigo): "metres;seconds" or "erro:<text>".
  TResposta ResponderPagina(int codigo, int proximoCodigo, const std::string& resposta);
  // Map service path: pairs at the very same coordinates are 0 km without a request.
  void ResolverMesmoLugar();
  // The service's answer (a distance text, or a text holding "E:") for the pair `Proximo` gave.
  TResposta ResponderServico(const TPar& par, const std::string& resposta);

private:
  struct TPendente {
    TPar Par;
    bool Completo = false;
  };
  TPendente* Localizar(int codigo, int proximoCodigo);
  std::optional<TParCache> ParaGravar(const TPar& par) const;
  std::vector<TPendente> fPendentes;
  size_t fRespondidos = 0;
};

// The page call for one pair; its arguments are JSON (keys, then [lat, lng] in degrees).
std::string ChamadaRoteirizarResumo(const TPar& par);

// A row of the speed table.
struct TFaixaVelocidade {
  double DistanciaPercorrida = 0;  // km
  double VelocidadeMedia = 0;      // km/h
};
// Travel times below 1 s taken from the speed table: the first row whose distance is not below the
// pair's (rounded), the last row for a longer pair; rows of speed 0 are passed over. Empty when
// done; else the message (no usable row while some pair needs a time).
std::string AtualizarTempos(sdb::ListaPontosRoterizado& matriz, const std::vector<TFaixaVelocidade>& faixas);

// "Tempo de cálculo: " and the elapsed time as minutes, seconds and milliseconds ("nn.ss.zzz").
std::string TextoTempoCalculo(double decorridoMs);

}  // namespace cliente::roteirizacao::uRoteirizadorCalculo
