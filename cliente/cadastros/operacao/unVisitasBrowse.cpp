/*
 * Fills two list forms, visit forecasts and service windows, that differ only in query name,
 * titles and editor. The common base narrows the list to one operation and period type before it
 * opens, both on show and on a search. The caller sets CodigoOperacao and SetFiltro before showing
 * the form, since the narrowing reads them at that moment.
 */
#include "cliente/cadastros/operacao/unVisitasBrowse.h"

#include <QPushButton>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/cadastros/operacao/unVisitaEdita.h"

namespace cliente {

TfrmPeriodosConjuntosBrowse::TfrmPeriodosConjuntosBrowse(QWidget* dono, const QString& classe,
                                                         const std::string& tabela)
    : TfrmFormSkinBrowse(dono, classe, tabela) {
  // The search reopens the list with the same narrowing before the common search.
  disconnect(btProcurar, &QPushButton::clicked, this, nullptr);
  // The disconnect above drops this form's existing slots on the click, so a search runs once,
  // from here.
  connect(btProcurar, &QPushButton::clicked, this, [this] {
    Preparar();
    Pesquisar();
  });
  TitulosColunasRelatorio.insert("DESCRICAO", "Descrição");
}

// Closes the list and leaves it closed; the base's show or Pesquisar opens it with the new
// parameters. Calling it alone leaves an inactive table.
void TfrmPeriodosConjuntosBrowse::Preparar() {
  auto& t = tblLista();
  t.Fechar();
  t.DefinirParametro("CODIGOOPERACOES", tabelas::Valor(static_cast<long long>(CodigoOperacao)));
  t.DefinirParametro("TIPOPERIODO", tabelas::Valor(filtro_.toStdString()));
  // Exclusive sets stay out through this filter, which has no effect until DefinirFiltrado turns
  // it on.
  t.DefinirFiltro("EXCLUSIVO = 'F'");
  t.DefinirFiltrado(true);
}

void TfrmPeriodosConjuntosBrowse::showEvent(QShowEvent* e) {
  // The operation and type before the common first show opens the list.
  Preparar();
  TfrmFormSkinBrowse::showEvent(e);
}

TfrmVisitasBrowse::TfrmVisitasBrowse(QWidget* dono)
    : TfrmPeriodosConjuntosBrowse(dono, "TfrmVisitasBrowse", "PrevisaoVisitas.Browse") {
  setWindowTitle("Listagem de Previsões de Visitas");
  TituloRelatorio = windowTitle();
  SetFormEdicao([](QWidget* d) -> TfrmFormSkinEdit* { return new TfrmVisitaEdita(d); });
}

TfrmProgramacaoEntregaBrowse::TfrmProgramacaoEntregaBrowse(QWidget* dono)
    : TfrmPeriodosConjuntosBrowse(dono, "TfrmProgramacaoEntregaBrowse", "ProgramacaoEntrega.Browse") {
  setWindowTitle("Listagem de Programação de Janelas de Atendimento");
  TituloRelatorio = windowTitle();
  SetFormEdicao([](QWidget* d) -> TfrmFormSkinEdit* { return new TfrmProgramacaoEntregaEdita(d); });
}

void RegistrarPeriodosConjuntosBrowse() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmVisitasBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmVisitasBrowse(dono); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmProgramacaoEntregaBrowse", [](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmProgramacaoEntregaBrowse(dono);
  });
}

}  // namespace cliente
