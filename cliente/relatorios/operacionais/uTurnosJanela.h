#pragma once
// The day shifts the stops and idleness windows offer in their "No dia de" form: the shifts table
// (cdsPeriodosGC, ordered by its caption), its load from the service's shifts, the combo that
// lists the shifts the table's filter leaves, the chosen shift's hours in the two hour fields, and
// which form's fields are open.
#include <functional>
#include <initializer_list>
#include <string>

#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace cliente::relatorios {

// CODIGOSEQ (1, 2, ... in load order), PERIODO (the caption), INICIO, FIM, DURACAO (days),
// CODIGOOPERACAO, OPERACAO.
void CriarTurnos(tabelas::Tabela& turnos);

// Every row of the service's shifts appended with its running number and its caption.
using TLegendaTurno = std::function<std::string(const std::string& operacao, const std::string& periodo)>;
void CarregarTurnos(tabelas::Tabela& origem, tabelas::Tabela& turnos, const TLegendaTurno& legenda);

// The shifts the table shows into the combo (caption, running number) without its signals, the
// first one chosen; then its hours.
void ListarTurnos(tabelas::Tabela& turnos, QComboBox* combo, QLineEdit* inicio, QLineEdit* fim);

// The chosen shift's start and start plus duration as hour texts.
void HorasDoTurno(tabelas::Tabela& turnos, const QComboBox* combo, QLineEdit* inicio, QLineEdit* fim);

// The day form's fields open with "No dia de", the range form's otherwise.
void HabilitarFormas(bool dia, std::initializer_list<QWidget*> doDia, std::initializer_list<QWidget*> daFaixa);

}  // namespace cliente::relatorios
