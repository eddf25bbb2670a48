#pragma once
// The driver statistics' local tables: the report service's answers (one entry per driver, or per
// roster trip set, one detail per statistics period) copied into the seven tables the per-driver
// and per-line templates print, each detail's events classified, its engine hours split, its
// excesses and score computed from its own excess rows (uPontuacaoEstatistica.h, the driver's
// variant), its efficiencies, bands and event columns, and each entry's ordering value. No window
// and no request: the driver statistics windows run it on the answers they gathered.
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

// The event columns a driver's statistics row carries; the per-line template prints the first 16.
inline constexpr int kColunasEventosMotorista = 17;

struct TOpcoesMontagemMotorista {
  // The period asked for (its end after an hour of 24 became 0 of the next day).
  TDateTime Inicio = 0, Fim = 0;
  // "Sintético por Eventos": the chosen identifiers fill the event columns in arrival order.
  bool PorEventos = false;
  std::set<std::string> Escolhidos;
  // An ordering field ("" none).
  std::string Ordenacao;
  // The roster variant: entries keyed by their position, captioned with the roster's short name
  // of the driver (`NomeMotorista`), itinerary in whole hours, "54" registered as seconds.
  bool Integracao = false;
  std::function<std::string(const std::string& motorista)> NomeMotorista;
};

class TMontagemEstatisticoMotorista {
public:
  TMontagemEstatisticoMotorista();

  tabelas::Tabela cdsVeiculos, cdsEstatisticos, cdsEventos, cdsExcessos, cdsFaixaGiroMotor, cdsFaixaVelocidade,
      cdsFaixaHorarioMov;

  // The sortable statistics fields, in the table's column order: (field, label).
  static const std::vector<std::pair<std::string, std::string>>& CamposOrdenacao();

  void Esvaziar();
  // Fills the tables; false when no entry made a row. `aviso` shows a message and lets the run go on.
  bool Montar(const ServidorDataBase_Intf::ListaEstatisticos& resposta, const TOpcoesMontagemMotorista& o,
              const std::function<void(const std::string&)>& aviso);

  // The roster variant's itinerary: the start's whole hour; the end one hour back (its trips were
  // asked an hour late), an end in hour 0 giving 23:00 of the day before.
  static TDateTime InicioItinerario(TDateTime inicio);
  static TDateTime FimItinerario(TDateTime termino);
  // The roster variant's score: rounded to one decimal, printed with two ("7.53" prints "7.50").
  static std::string TextoPontuacaoIntegracao(double pontuacao);
};

}  // namespace cliente
