#include "cliente/cadastros/operacao/unAreaBrowse.h"

#include <QAction>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uOperacaoDona.h"
#include "cliente/cadastros/operacao/unAreaEdita.h"

namespace cliente {

TfrmOperacaoListaBrowse::TfrmOperacaoListaBrowse(QWidget* dono, const QString& classe, const std::string& tabela,
                                                 const char* parametro)
    : TfrmFormSkinBrowse(dono, classe, tabela), parametro_(parametro) {
  disconnect(actNovo, &QAction::triggered, this, nullptr);
  connect(actNovo, &QAction::triggered, this, [this] { Novo(); });
  TitulosColunasRelatorio.insert("DESCRICAO", "Descrição");
}

void TfrmOperacaoListaBrowse::showEvent(QShowEvent* e) {
  // Embedded in the operation editor's tab, the list lists the editor's operation.
  if (CodigoOperacao == 0)
    if (auto* dona = OperacaoDona(this)) CodigoOperacao = dona->CodigoOperacao();
  // The operation for the table and, beside the search words, as the server's extra pair.
  tblLista().DefinirParametro(parametro_, tabelas::Valor(static_cast<long long>(CodigoOperacao)));
  DefinirAdicionalConsultas(std::to_string(CodigoOperacao), "CODIGOOPERACOES");
  const bool primeira = !isVisible();
  TfrmFormSkinBrowse::showEvent(e);
  if (primeira) LimparPesquisa();
}

void TfrmOperacaoListaBrowse::Novo() {
  if (!SemPeriodoVisita) {
    actNovoExecute();
    return;
  }
  // A yes/no question: "Não" leaves everything as it is.
  if (!PerguntarSimNao("É necessário ter pelo menos um período de visita. Deseja cadastrá-lo agora?", this)) return;
  if (auto* dona = OperacaoDona(this)) {
    dona->RepintarAbaAtual();
    dona->IrParaPeriodosVisitas();
  }
}

TfrmAreaBrowse::TfrmAreaBrowse(QWidget* dono)
    : TfrmOperacaoListaBrowse(dono, "TfrmAreaBrowse", "Areas.Browse", "CODIGOOPERACAO") {
  setWindowTitle("Listagem de Áreas");
  TituloRelatorio = windowTitle();
  // The editor belongs to the list, so that it finds the operation editor the list is in.
  SetFormEdicao([this](QWidget*) -> TfrmFormSkinEdit* { return new TfrmAreaEdita(this); });
}

TfrmRoteirosBrowse::TfrmRoteirosBrowse(QWidget* dono)
    : TfrmOperacaoListaBrowse(dono, "TfrmRoteirosBrowse", "Roteiros.Browse", "CODIGOOPERACAO") {
  setWindowTitle("Listagem de Clientes por Rota");
  TituloRelatorio = windowTitle();
  SetFormEdicao([this](QWidget*) -> TfrmFormSkinEdit* { return new TfrmRoteirosEdita(this); });
}

TfrmTurnosBrowse::TfrmTurnosBrowse(QWidget* dono)
    : TfrmOperacaoListaBrowse(dono, "TfrmTurnosBrowse", "Lista_Turnos", "CODIGOOPERACOES") {
  setWindowTitle("Listagem de Turnos");
  TituloRelatorio = windowTitle();
  // The shifts are kept by the operation editor's own settings: no editor here.
  actNovo->setVisible(false);
  actEdita->setVisible(false);
}

void RegistrarListasOperacao() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmAreaBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmAreaBrowse(dono); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmRoteirosBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmRoteirosBrowse(dono); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmTurnosBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmTurnosBrowse(dono); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmAreaEdita",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmAreaEdita(dono); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmRoteirosEdita",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmRoteirosEdita(dono); });
}

}  // namespace cliente
