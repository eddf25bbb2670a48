#pragma once
// The driver ranking's local tables: one statistics row per driver of the report service's
// answer, scored by the shared green-band score (uPontuacaoEstatistica.h, the ranking's variant)
// from its excess rows, and ranked by score, highest first. No window and no request: the ranking
// window runs it on the answers it gathered, and its template prints `cdsEstatisticos` in order.
#include <string>

#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace ServidorDataBase_Intf {
class ListaEstatisticos;
}  // namespace ServidorDataBase_Intf

namespace cliente {

class TMontagemRanking {
public:
  TMontagemRanking();

  // `cdsEstatisticos`: a row per driver statistic in ranking order, its place in `POSICAO` (from
  // 1); `cdsExcessos`: the excess rows of each, by `PK` (the answer's position, from 0).
  tabelas::Tabela cdsEstatisticos, cdsExcessos;

  void Esvaziar();
  // Fills both tables from the answer; `inicio` and `fim` are the period asked for. Equal scores
  // keep the answer's order. False when no row was made.
  bool MontarRanking(const ServidorDataBase_Intf::ListaEstatisticos& resposta, TDateTime inicio, TDateTime fim);

  // Whether a place prints: within "Top", and, leaving out zeros, only with a score above 0. A
  // row left out keeps its place, so no later driver moves up into it.
  static bool Impressa(int posicao, double pontuacao, int top, bool desconsiderarZerados);
  // The score as printed, "#0.00".
  static std::string TextoPontuacao(double pontuacao);
};

}  // namespace cliente
