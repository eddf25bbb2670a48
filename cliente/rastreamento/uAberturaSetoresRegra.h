#pragma once
// The fleet release panel's rules apart from its widgets: the text of an opening status, the
// filter of its two combos and the pending count of its "Liberação" tab.
#include <optional>
#include <string>

#include "plataforma/tabelas/tabela.h"

namespace cliente::rastreamento {

// 1 "RD digitada errada", 2 "RD não exportada", 3 "Setor não encontrado", 4 "Setor já aberto por
// outro motorista", 5 "Setor aberto fora da garagem", anything else "Abertura com sucesso".
std::string TextoInconformidade(int status);

// The combos' filter: the period (nullopt: the first entry, "TODOS") and the operation (nullopt:
// "TODAS"), each quoted; "" when both show their first entry.
std::string FiltroLiberacao(const std::optional<std::string>& periodo, const std::optional<std::string>& operacao);

// The agenda rows whose SETOR (case ignored) is among the export rows with a sector (CODIGOSETOR
// not 0) and those that are not, summed; in export mode plus how far the export rows' count is
// from the rows found. Both tables keep their current rows.
int ContarPendencias(tabelas::Tabela& agenda, tabelas::Tabela& exportacao, bool modoExportacao);

}  // namespace cliente::rastreamento
