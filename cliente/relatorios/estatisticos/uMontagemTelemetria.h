#pragma once
// The telemetry report's local tables: the report service's answer (one entry per vehicle,
// driver, group or linked record, each with one or more details) copied into the seven tables
// the templates print, with each detail's events classified, its score computed from its own
// excess rows (uPontuacaoEstatistica.h), the by-events variant's five event columns, the bands
// from the itinerary's start hour and the entries' sort key and order. The descriptions, which
// need the window's item grid and look-ups, come from the caller. No window and no request.
#include <functional>
#include <set>
#include <string>

#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace ServidorDataBase_Intf {
class ListaEstatisticos;
class TEstatistico;
}  // namespace ServidorDataBase_Intf

namespace cliente {

enum class TVarianteTelemetria {
  Sintetico,
  SinteticoPorRanking,
  SinteticoPorEventos,
  RankingDadosVinculados,
  Analitico
};

// The by-events variant fills at most this many event columns per entry.
inline constexpr int kColunasEventosTelemetria = 5;

struct TDescricaoTelemetria {
  std::string Descricao, Identificador;
};

struct TOpcoesTelemetria {
  TVarianteTelemetria Variante = TVarianteTelemetria::Sintetico;
  // "Km para Ranking": the synthetic variants leave out a detail below it.
  int KmRanking = 0;
  std::set<std::string> Escolhidos;  // the events chosen as columns
  std::string Ordenacao;             // an ordering field; "" for "Sem Ordenação"
  bool Decrescente = false;
  std::string OrdemGrade;  // the item grid's sort as an index name ("idxDescricaoAsc"); "" none
  TDateTime Inicio = 0, Fim = 0;
  std::string Operacao;
  std::function<TDescricaoTelemetria(const ServidorDataBase_Intf::TEstatistico&)> Descrever;
  // A duration's text for the event columns (the client's shared duration formatter).
  std::function<std::string(double)> FormatarDuracao;
};

class TMontagemTelemetria {
public:
  TMontagemTelemetria();

  tabelas::Tabela cdsVeiculos, cdsEstatisticos, cdsEventos, cdsExcessos, cdsFaixaGiroMotor, cdsFaixaVelocidade,
      cdsFaixaHorarioMov;

  // The ordering fields, in the list's order: (field, label).
  static const std::vector<std::pair<std::string, std::string>>& CamposOrdenacao();

  void Esvaziar();
  // Fills the tables; false when there is no entry or no detail kept (nothing to print).
  // `aviso` shows a message and lets the run go on.
  bool Montar(const ServidorDataBase_Intf::ListaEstatisticos& resposta, const TOpcoesTelemetria& opcoes,
              const std::function<void(const std::string&)>& aviso);
};

}  // namespace cliente
