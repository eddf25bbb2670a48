#pragma once
// The fleet statistics' local tables: the report service's answer (one entry per vehicle, one
// detail per statistics period) copied into the nine tables the three templates print, with each
// detail's events classified, its score computed (uPontuacaoEstatistica.h), its bands, the
// analytic layout's labels and cells and the vehicles' ordering value. No window and no request:
// the fleet statistics window runs it on its answer.
#include <functional>
#include <set>
#include <string>

#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace ServidorDataBase_Intf {
class ListaEstatisticos;
}  // namespace ServidorDataBase_Intf

namespace cliente {

enum class TVarianteEstatisticoAVL { Sintetico, SinteticoPorEventos, Analitico };

// The by-events variant fills at most this many event columns per vehicle.
inline constexpr int kColunasEventosAVL = 15;

class TMontagemEstatisticoAVL {
public:
  TMontagemEstatisticoAVL();

  tabelas::Tabela cdsVeiculos, cdsEstatisticos, cdsEventos, cdsExcessos, cdsFaixaGiroMotor, cdsFaixaVelocidade,
      cdsFaixaHorarioMov, cdsDescricao, cdsMontaItens;

  // The ordering fields, in the list's order: (field, label).
  static const std::vector<std::pair<std::string, std::string>>& CamposOrdenacao();

  // Empties the nine tables.
  void Esvaziar();
  // Fills the tables from the answer; false when no entry has a detail (nothing to print).
  // `escolhidos`: the identifiers chosen as columns of the by-events variant; `ordenacao`: an
  // ordering field ("" none); `aviso` shows a message and lets the run go on.
  bool Montar(const ServidorDataBase_Intf::ListaEstatisticos& resposta, TVarianteEstatisticoAVL variante,
              const std::set<std::string>& escolhidos, const std::string& ordenacao,
              const std::function<void(const std::string&)>& aviso);

  // "1d 12:00:00" of a duration of a day or more, else "12:00:00"; `semSegundos` "1d 12:00".
  static std::string TextoDuracao(TDateTime dias, bool semSegundos = false);
};

}  // namespace cliente
