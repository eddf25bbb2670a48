#pragma once
// The fleet screen's filter by operations or control groups, apart from its widgets: the stored
// selection read back from the settings, the filter text the vehicle table takes, the marker rule
// and the "TODOS" check logic of the filter's check combo.
//
// A stored selection comes from the settings file, which anyone may edit: it is read as a list of
// integers and nothing else reaches a filter (an item that does not start with a number is left
// out; what follows an item's number is ignored).
#include <string>
#include <string_view>
#include <vector>

namespace cliente::rastreamento {

enum class TModoFiltro { Operacoes, GruposControle };

// "1, 2,abc,3)" -> {1, 2, 3}.
std::vector<int> LerCodigosSelecao(std::string_view texto);
// {1, 3} -> "1,3" (empty for none).
std::string JuntarCodigos(const std::vector<int>& codigos);
// The vehicle table's filter for the selection: "CODIGOOPERACAO IN (1,3)" or
// "CODIGOGRUPOCONTROLE IN (1,3)"; empty for no selection.
std::string FiltroTabela(TModoFiltro modo, const std::vector<int>& codigos);

// Whether a vehicle's marker is shown: every marker without a filter; in operations mode when one
// of the vehicle's operations is selected, in control-group mode when its group is.
bool MarcadorPassa(bool filtrando, TModoFiltro modo, const std::vector<int>& selecionados,
                   const std::vector<int>& operacoesVeiculo, int grupoVeiculo);

// The check combo's items, item 0 being "TODOS", after a click: "TODOS" newly checked checks every
// item, newly unchecked unchecks them all; "TODOS" stays checked only while every item is.
// todosMarcados: whether the last click left "TODOS" checked (kept between clicks).
void AplicarCliqueTodos(std::vector<bool>& marcados, bool& todosMarcados);

}  // namespace cliente::rastreamento
