#pragma once
// The rules of an operation's registry screens that need no window: the day grid of a period
// set, the customer line of the area and route editors and their available-list filter.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace cliente::operacao {

// One agenda row of a period set: Monday to Sunday, whether the row is active and its APAGADO.
struct DiasAgenda {
  std::array<bool, 7> Dias{};
  bool Selecionado = false;
  bool Apagado = true;
  bool Algum() const;
};

// The editor kinds: each remembers the column of its previous day-grid click for the whole run.
enum class TipoEditorPeriodo { Visita, Entrega };

// A click on column `coluna` of the day grid (0 the row's check, 1..7 Monday..Sunday) given the
// column of the previous click in an editor of the same kind. Column 0 sets all seven days to the
// opposite of Monday; a day column toggles its day only when it was also the previous click's
// column (a first click there only selects the cell). Then a row without days is inactive and
// deleted, a row with days active. Answers the column to remember.
int CliqueDia(DiasAgenda& linha, int coluna, int colunaAnterior);

// The column of the previous click of each editor kind, shared by every editor of the kind.
int& ColunaAnterior(TipoEditorPeriodo tipo);

// The line a customer shows in the area and route editors: the name alone in display mode "R",
// otherwise the external key, " - " and the name (the key and separator left out without a key).
std::string TextoVisualizacao(std::string_view modo, std::string_view chave, std::string_view descricao);

// The available customers' local filter: the name contains the text or the external key equals
// it (the text trimmed; nothing when empty), and with a type chosen the customer's type; values
// quoted. No condition at all gives "".
std::string FiltroDisponiveis(std::string_view texto, std::optional<long long> tipoCliente);

// A description that holds only blanks counts as empty.
bool DescricaoVazia(std::string_view texto);

}  // namespace cliente::operacao
