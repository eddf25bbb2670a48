/*
 * Loads a sector group with its selected and available lists, moves rows between the two in
 * memory, and sends the outcome on save. Abrir must run first, as the moves, the filters and
 * Salvar work on the tables it opens. A move appends the row to one list and deletes it from the
 * other, while membership is tested on an unfiltered clone, so a filter cannot hide a sector
 * already in the group. Salvar sends the group before its sectors, because they are stamped with
 * the code the group has after the send. ApagarTipoSetor is independent and works on the caller's
 * list.
 */
#include "plataforma/base/texto.h"
#include "cliente/gis/uGruposSetores.h"

#include "cliente/gis/uValoresTabela.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente::gis {

namespace {

using tabelas::Tabela;
using tabelas::Valor;

// Read from one list and written to the other, so both need all these columns. CODIGO and
// CODIGOGRUPO are absent because Copiar sets them itself, and only for the selected list.
constexpr const char* kCopiados[] = {"CODIGOSETOROPERACAO",
                                     "CODIGOSETOR",
                                     "CODIGOMACROSETOR",
                                     "CODIGOTIPO",
                                     "DESCRICAO",
                                     "APELIDO",
                                     "TIPO",
                                     "CODIGOOPERACAO",
                                     "OPERACAO",
                                     "AGENDA"};

}  // namespace

TGrupoSetoresEdicao::TGrupoSetoresEdicao(std::shared_ptr<tabelas::FonteDados> db, int64_t empresa, int64_t codigo)
    : db_(std::move(db)),
      empresa_(empresa),
      codigo_(codigo),
      edita_("GruposSetores.Edita", db_),
      selecionados_("GruposSetores.SetoresSelecionados", db_),
      disponiveis_("GruposSetores.SetoresDisponiveis", db_) {}

void TGrupoSetoresEdicao::Abrir() {
  edita_.DefinirParametro("CODIGO", ValorCodigo(codigo_));
  edita_.Abrir();
  // No row for the code means a new group. A row is added under a temporary key so that Salvar has
  // something to edit; it is only posted here, and Salvar sends it.
  if (edita_.Vazia()) {
    edita_.Acrescentar();
    edita_.DefinirValor("CODIGO", ValorCodigo(edita_.ProximaChaveTemporaria()));
    edita_.DefinirValor("CODIGOEMPRESA", ValorCodigo(empresa_));
    edita_.DefinirValor("APAGADO", Valor("F"));
    edita_.Gravar();
  }
  selecionados_.DefinirParametro("CODIGOGRUPO", ValorCodigo(codigo_));
  selecionados_.Abrir();
  // The available list is the screen's own: its moves are never sent.
  disponiveis_.Abrir();
  disponiveis_.DefinirRegistrarAlteracoes(false);
  // Drops from the available list what the group already holds, comparing both operation and
  // sector codes. The loop header has no step: Excluir brings the next row under the cursor, and a
  // further Proximo would skip it.
  for (disponiveis_.Primeiro(); !disponiveis_.Eof();) {
    const int64_t so = CodigoDe(disponiveis_.ValorCampo("CODIGOSETOROPERACAO"));
    const int64_t s = CodigoDe(disponiveis_.ValorCampo("CODIGOSETOR"));
    int iguais = 0;
    for (selecionados_.Primeiro(); !selecionados_.Eof(); selecionados_.Proximo())
      iguais += CodigoDe(selecionados_.ValorCampo("CODIGOSETOROPERACAO")) == so &&
                CodigoDe(selecionados_.ValorCampo("CODIGOSETOR")) == s;
    if (iguais == 1)
      disponiveis_.Excluir();
    else
      disponiveis_.Proximo();
  }
  selecionados_.OrdenarPor("DESCRICAO");
  disponiveis_.OrdenarPor("DESCRICAO");
  selecionados_.Primeiro();
  disponiveis_.Primeiro();
}

// Compares the sector alone, so sector 7 held through one operation also blocks sector 7 of
// another. The clone has its own cursor, which leaves the current row of selecionados_ in place.
bool TGrupoSetoresEdicao::NoGrupo(int64_t codigoSetor) {
  // Whatever the filters show.
  auto todos = selecionados_.Clonar();
  todos->DefinirFiltrado(false);
  for (todos->Primeiro(); !todos->Eof(); todos->Proximo())
    if (CodigoDe(todos->ValorCampo("CODIGOSETOR")) == codigoSetor) return true;
  return false;
}

// Works on the current row of "de", which must exist; the deletion comes last because the values
// are read from that row. The group code written here may still be the temporary one, which Salvar
// replaces.
void TGrupoSetoresEdicao::Copiar(Tabela& de, Tabela& para) {
  para.Acrescentar();
  if (&para == &selecionados_) {
    para.DefinirValor("CODIGO", ValorCodigo(para.ProximaChaveTemporaria()));
    para.DefinirValor("CODIGOGRUPO", edita_.ValorCampo("CODIGO"));
  }
  for (const char* c : kCopiados) para.DefinirValor(c, de.ValorCampo(c));
  para.Gravar();
  de.Excluir();
}

// Returns "" both after a move and when there is no current row.
std::string TGrupoSetoresEdicao::MoverParaGrupo() {
  if (disponiveis_.Vazia() || disponiveis_.Eof()) return {};
  if (NoGrupo(CodigoDe(disponiveis_.ValorCampo("CODIGOSETOR")))) return "Este setor já faz parte deste grupo!";
  Copiar(disponiveis_, selecionados_);
  return {};
}

void TGrupoSetoresEdicao::MoverParaDisponiveis() {
  if (selecionados_.Vazia() || selecionados_.Eof()) return;
  Copiar(selecionados_, disponiveis_);
}

void TGrupoSetoresEdicao::MoverTodosParaGrupo() {
  for (disponiveis_.Primeiro(); !disponiveis_.Eof();) {
    // Asked again for each row because every copy changes the group: with a sector listed under
    // two operations, the first row moves and the second stays. Only the row that stays needs
    // Proximo.
    if (NoGrupo(CodigoDe(disponiveis_.ValorCampo("CODIGOSETOR"))))
      disponiveis_.Proximo();
    else
      Copiar(disponiveis_, selecionados_);
  }
  selecionados_.Primeiro();
  disponiveis_.Primeiro();
}

void TGrupoSetoresEdicao::MoverTodosParaDisponiveis() {
  // Ends because each Copiar deletes the current row, until no visible row is left.
  for (selecionados_.Primeiro(); !selecionados_.Eof();) Copiar(selecionados_, disponiveis_);
  selecionados_.Primeiro();
  disponiveis_.Primeiro();
}

// Conditions are joined with AND: macro sector 3 and type 5 give "CODIGOMACROSETOR = 3 AND
// CODIGOTIPO = 5". With no condition, filtering is switched off on both lists.
void TGrupoSetoresEdicao::AplicarFiltros(int64_t macroSetor, int64_t tipo, const std::string& agenda) {
  std::string filtro;
  const auto acrescentar = [&](const std::string& condicao) { filtro += (filtro.empty() ? "" : " AND ") + condicao; };
  if (macroSetor != 0) acrescentar("CODIGOMACROSETOR = " + std::to_string(macroSetor));
  if (tipo != 0) acrescentar("CODIGOTIPO = " + std::to_string(tipo));
  if (!agenda.empty() && agenda != "--- TODOS ---") acrescentar("AGENDA = " + tabelas::Citar(agenda));
  for (Tabela* t : {&selecionados_, &disponiveis_}) {
    t->DefinirFiltroSemCaixa(true);
    t->DefinirFiltro(filtro);
    t->DefinirFiltrado(!filtro.empty());
  }
}

std::string TGrupoSetoresEdicao::Descricao() const {
  if (!edita_.Ativa() || edita_.Vazia()) return {};
  const auto& v = edita_.ValorCampo("DESCRICAO");
  return v.Nulo() ? std::string() : v.ComoTexto();
}

std::string TGrupoSetoresEdicao::Salvar(const std::string& descricao) {
  if (plataforma::Aparar(descricao).empty()) return "O campo \"Descrição\" deve ser preenchido.";
  // The unfiltered clone decides whether the group has sectors, so a filter that hides every row
  // does not block the save.
  auto todos = selecionados_.Clonar();
  todos->DefinirFiltrado(false);
  todos->Primeiro();
  if (todos->Eof()) return "É necessário associar ao menos um setor para este grupo de setor!";
  edita_.Primeiro();
  edita_.Editar();
  edita_.DefinirValor("DESCRICAO", Valor(descricao));
  edita_.Gravar();
  edita_.AplicarAtualizacoes();
  // Read again after the send, since a new group's temporary key may have been replaced by then.
  codigo_ = CodigoDe(edita_.ValorCampo("CODIGO"));
  // Every selected row, hidden ones too.
  for (todos->Primeiro(); !todos->Eof(); todos->Proximo()) {
    // Rows that already carry the code are not edited, which avoids needless updates.
    if (CodigoDe(todos->ValorCampo("CODIGOGRUPO")) == codigo_) continue;
    todos->Editar();
    todos->DefinirValor("CODIGOGRUPO", ValorCodigo(codigo_));
    todos->Gravar();
  }
  selecionados_.AplicarAtualizacoes();
  return {};
}

// Acts on the current row of "lista", which must be on the type to delete. The deletion is sent at
// once, unlike the moves above.
std::string ApagarTipoSetor(const std::shared_ptr<tabelas::FonteDados>& db, Tabela& lista) {
  Tabela setores("TipoSetor.Apagar", db);
  setores.DefinirParametro("CODIGO", lista.ValorCampo("CODIGO"));
  setores.Abrir();
  if (!setores.Vazia()) return "Existem setores associados a esse \"Tipo de Setor\", não é possível excluir!";
  lista.Excluir();
  lista.AplicarAtualizacoes();
  return {};
}

}  // namespace cliente::gis
