#pragma once
// What the sector tracking screen's pushed updates change on its grid, apart from the page and the
// widgets: the day a pushed run belongs to, the test that sets aside an event of another day's
// run, the fulfilment percentages, the ignition text of a vehicle status, the alarm text of a row
// and the alert windows' once-per-alarm rule. Main thread only, like the grid.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::setores {

namespace sdb = ServidorDataBase_Intf;

// The date of the run's DataHoraPrevisto, or today when it has none.
TDateTime DiaDaCorrida(const sdb::TSetor& setor, TDateTime hoje);
// An update or end of a run of another day than the shown one is set aside when the grid's first
// row of the run's vehicle holds another control code. The grid's position is kept.
bool EventoDeOutroDia(tabelas::Tabela& grade, const sdb::TSetor& setor, TDateTime dataTela, TDateTime hoje);

// Puts the record's percentage in "Concluído" of every row of its sector when the record is of the
// shown day (its date, whatever its time); the grid's filter, order and position are kept.
// Returns how many rows took it.
int AtualizarCumprimentoGrade(tabelas::Tabela& grade, const sdb::TSetorCumprimentoPacman& cumprimento,
                              TDateTime dataTela, const std::function<void(const std::string&)>& log = {});

// A vehicle status's ignition: "Desconhecida" when not connected ("F"), else "Ligada" for "L",
// else "Desligada".
std::string TextoIgnicaoVeiculo(const std::string& conectado, const std::string& ignicao);
// A row's alarm text for its count: "Normal" below 1, else "%d Pendentes" or, while the alarms
// are being treated, "%d Em Tratamento".
std::string TextoAlarmesLinha(int64_t nrAlarmes, bool tratando);

// The alarms that have raised their alert window: each code once, while the screen is open.
class TAlertasAlarmes {
public:
  // Notes the code the first time (when the user follows vehicle events); true when its alert
  // window opens now: the first time and the alarm is of today.
  bool Alertar(int64_t codigo, TDateTime dataHora, TDateTime hoje, bool eventosVeiculos);

private:
  std::set<int64_t> fAlertados;
};

}  // namespace cliente::setores
