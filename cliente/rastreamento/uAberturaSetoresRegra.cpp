/*
 * Holds three independent rules of the release panel, none of which keeps state between calls. Two
 * turn a status or the combo choices into text. The third walks the agenda and export tables,
 * matching them by sector name through a hash set, and puts both cursors back afterwards.
 */
#include "cliente/rastreamento/uAberturaSetoresRegra.h"

#include <cstdlib>
#include <unordered_set>

#include "plataforma/base/texto.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente::rastreamento {

namespace {

// A null becomes "", so an agenda row with a null SETOR matches an export row whose SETOR is null
// or empty.
std::string Texto(const tabelas::Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }

}  // namespace

std::string TextoInconformidade(int status) {
  switch (status) {
    case 1: return "RD digitada errada";
    case 2: return "RD não exportada";
    case 3: return "Setor não encontrado";
    case 4: return "Setor já aberto por outro motorista";
    case 5: return "Setor aberto fora da garagem";
    default: return "Abertura com sucesso";
  }
}

std::string FiltroLiberacao(const std::optional<std::string>& periodo, const std::optional<std::string>& operacao) {
  std::string f;
  if (periodo) f = "PERIODO=" + tabelas::Citar(*periodo);
  // The joining " AND " appears only when the period has already put text in `f`, so an operation
  // alone gives a filter with no leading connective.
  if (operacao) f += (f.empty() ? "" : " AND ") + std::string("OPERACAO=") + tabelas::Citar(*operacao);
  return f;
}

int ContarPendencias(tabelas::Tabela& agenda, tabelas::Tabela& exportacao, bool modoExportacao) {
  const auto marcaAgenda = agenda.MarcadorAtual(), marcaExportacao = exportacao.MarcadorAtual();
  // The export rows with a sector, by name as the agenda names it.
  std::unordered_set<std::string> exportados;
  int linhasExportacao = 0;
  const int iSetorExp = exportacao.IndiceCampo("SETOR"), iCodigoExp = exportacao.IndiceCampo("CODIGOSETOR");
  for (exportacao.Primeiro(); !exportacao.Eof(); exportacao.Proximo()) {
    // Without a CODIGOSETOR field the index is negative and the test is skipped, so all export
    // rows count.
    if (iCodigoExp >= 0 && exportacao.ValorCampo(iCodigoExp).ComoInteiro() == 0) continue;
    ++linhasExportacao;
    // The set merges repeated names while linhasExportacao still counts each row.
    exportados.insert(plataforma::MinusculasPt(Texto(exportacao.ValorCampo(iSetorExp))));
  }
  int achados = 0, faltantes = 0;
  const int iSetor = agenda.IndiceCampo("SETOR");
  for (agenda.Primeiro(); !agenda.Eof(); agenda.Proximo())
    (exportados.count(plataforma::MinusculasPt(Texto(agenda.ValorCampo(iSetor)))) ? achados : faltantes) += 1;
  if (marcaAgenda) agenda.IrParaMarcador(marcaAgenda);
  if (marcaExportacao) exportacao.IrParaMarcador(marcaExportacao);
  // The first two terms add up to the agenda's row count. With 5 agenda rows, 3 of them found, and
  // 4 export rows, the result is 5, or 5 + |4 - 3| = 6 in export mode.
  return faltantes + achados + (modoExportacao ? std::abs(linhasExportacao - achados) : 0);
}

}  // namespace cliente::rastreamento
