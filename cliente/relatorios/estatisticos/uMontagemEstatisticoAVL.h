#pragma once
// The fleet statistics' local tables: the report service's answer (one entry per vehicle, one
// detail per statistics period) copied into the nine tables the three templates print, with each
// detail's events classified, its score computed (uPontuacaoEstatistica.h), its bands, the
// analytic layout's labels and cells and the vehicles' ordering value. No window and no request:
// the fleet statistics window runs it on its answer.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

  // The templates' texts: speeds "##0.0 Km/h" (by events "##0.0"), counts followed by " x", the
  // allowed share "##0.0 %", the efficiencies "##0.00 %", a time share in brackets, discounts and
  // scores "#0.00".
  static std::string TextoVelocidade(double v, bool porEventos = false);
  static std::string TextoVezes(const std::string& total);
  static std::string TextoPercentual(double p);
  static std::string TextoPercentualEficiencia(double p);
  static std::string TextoPercentualTempo(double p);
  static std::string TextoDecimal(double v);
  // The two slices of an efficiency pie: the efficiency and the rest to 100, each rounded to two
  // decimals with a half going to the even neighbour.
  static std::pair<double, double> FatiasEficiencia(double eficiencia);
  // The bars' labels: movement hours "06h - 07h", speeds "40 - 60", engine speed in hundreds "15-20".
  static std::string RotuloFaixaHorario(TDateTime minimo, TDateTime maximo);
  static std::string RotuloFaixaVelocidade(int minimo, int maximo);
  static std::string RotuloFaixaGiro(int minimo, int maximo);
  // An event column's title in two vertical lines: the text in small letters (A to Z only), its
  // first ten characters and the rest.
  static std::pair<std::string, std::string> SplitarLabels(const std::string& texto);
};

}  // namespace cliente
