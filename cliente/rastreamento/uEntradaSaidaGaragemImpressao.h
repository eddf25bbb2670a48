#pragma once
// The garage entry and exit screen's print: its grid's rows as the filter and the order leave
// them, on A4 landscape, in the seven columns of the list (blank without rows).
#include <QImage>

#include "cliente/impressao/uListagem.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::rastreamento {

inline constexpr const char* kTituloEntradaSaidaGaragem = "Entrada e Saída de Garagem";

// Walks the grid's table from its first row (what its filter shows, in its order).
TDadosListagem DadosImpressaoGaragem(tabelas::Tabela& grade, const QImage& logo);

}  // namespace cliente::rastreamento
