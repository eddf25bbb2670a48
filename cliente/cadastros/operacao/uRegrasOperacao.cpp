/*
 * Decides what a click on a period's day grid changes and builds the customer texts and filter
 * that the area and route editors use. The functions work on what they are given; the one state
 * kept here is the remembered column per editor kind, which a caller passes to CliqueDia and
 * replaces with its answer.
 */
#include "cliente/cadastros/operacao/uRegrasOperacao.h"

#include "plataforma/base/texto.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente::operacao {

bool DiasAgenda::Algum() const {
  for (bool d : Dias)
    if (d) return true;
  return false;
}

int CliqueDia(DiasAgenda& linha, int coluna, int colunaAnterior) {
  if (coluna == 0) {
    // Monday alone decides: with only Tuesday set all seven days become set, with only Monday set
    // all are cleared.
    const bool novo = !linha.Dias[0];
    linha.Dias.fill(novo);
  } else if (coluna >= 1 && coluna <= 7 && coluna == colunaAnterior) {
    // Columns count from 1 and days from 0: a second click running on column 3 toggles Dias[2],
    // Wednesday.
    linha.Dias[static_cast<size_t>(coluna - 1)] = !linha.Dias[static_cast<size_t>(coluna - 1)];
  }
  if (!linha.Algum()) {
    linha.Selecionado = false;
    linha.Apagado = true;
  } else if (!linha.Selecionado) {
    linha.Selecionado = true;
    linha.Apagado = false;
  }
  return coluna;
}

int& ColunaAnterior(TipoEditorPeriodo tipo) {
  // Both start at 0, the check's column, so the first click of a run on a day toggles nothing.
  static int visita = 0, entrega = 0;
  return tipo == TipoEditorPeriodo::Visita ? visita : entrega;
}

std::string TextoVisualizacao(std::string_view modo, std::string_view chave, std::string_view descricao) {
  if (modo == "R" || chave.empty()) return std::string(descricao);
  return std::string(chave) + " - " + std::string(descricao);
}

std::string FiltroDisponiveis(std::string_view texto, std::optional<long long> tipoCliente) {
  const std::string t = plataforma::Aparar(texto);
  std::string nome;
  if (!t.empty())
    nome = "(DESCRICAO LIKE " + tabelas::CitarContem(t) + " OR CHAVEESTRANGEIRA = " + tabelas::Citar(t) + ")";
  if (!tipoCliente) return nome;
  const std::string tipo = "CODIGOCLIENTETIPOS = " + std::to_string(*tipoCliente);
  // The name part carries its own parentheses because AND binds tighter than OR; with type 4 the
  // result is "(... OR ...) AND CODIGOCLIENTETIPOS = 4".
  return nome.empty() ? tipo : nome + " AND " + tipo;
}

bool DescricaoVazia(std::string_view texto) { return plataforma::Aparar(texto).empty(); }

}  // namespace cliente::operacao
