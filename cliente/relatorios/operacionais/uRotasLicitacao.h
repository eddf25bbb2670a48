#pragma once
// The routes report's computations, without the screen: a route's distances by stretch kind and
// its efficiency, its street lines (stretches of one street joined, each counted once) and the turn
// taken at the end of each line, from the junction points of its last stretch and the next one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cliente::licitacao {

struct TTrecho {
  int32_t Codigo = 0;
  std::string Rua, TransversalInicio, TransversalFim, Tipo;
  int64_t Distancia = 0;  // metres
};

struct TPontoJuncao {
  double Latitude = 0, Longitude = 0;  // degrees
};

struct TLinha {
  int32_t Codigo = 0;     // the line's last stretch
  int32_t Sequencia = 0;  // 1, 2, 3 ... along the route
  std::string Rua, Anterior, Posterior, Distancia, Instrucao;
};

struct TRotaMontada {
  std::string Distancia, DistanciaColeta, DistanciaDeslocamento, DistanciaManual, Eficiencia;
  std::vector<TLinha> Linhas;
};

// The junction points of stretch `x` (its last two) and stretch `y` (its first two), in that order.
using Juncao = std::function<std::vector<TPontoJuncao>(int32_t x, int32_t y)>;

// "DIREITA", "ESQUERDA", "VOLTE" or "SIGA" for four junction points; the second point is not used
// (the incoming direction runs from the first to the third). Fewer than four points: no turn can be
// told, the text is empty.
std::string InstrucaoConversao(const std::vector<TPontoJuncao>& pontos);

// `distanciaTotal`: the route's own distance (the sum its statement gives). A route without
// stretches gets no line here; the screen prints its "Nenhum trecho nesta rota" row.
TRotaMontada MontarRota(int64_t distanciaTotal, const std::vector<TTrecho>& trechos, const Juncao& juncao);

// "2,35 Km": metres as kilometres with two decimals and the decimal comma.
std::string TextoKm(int64_t metros);

}  // namespace cliente::licitacao
