#pragma once
// TfrmOperacoesMacros2: the operation editor's "Macros II" tab (tbMacros2), embedded by its class
// name. It lists the operation's live trees ("Macros2.Browse") on two pages, "Em Edição" and "Em
// Vigência", searches them by description, makes a new tree (its name, then the tree editor in
// mode 0), edits one (warning when a tree in force has its revision in edition), shows one in view
// mode, deletes one unless an alarm event points into it, activates one behind its lock, and
// clones a tree of the company into it, sends one to chosen units, keeps the operation's sector
// statuses ("Cadastrar Status") and hands a tree to the outside keypad simulator.
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QDialog;
class QLineEdit;
class QTabBar;
class QTableWidget;

namespace cliente {

class TdmPrincipal;
class TfrmOperacoesStatusSetoresBrowse;

class TfrmOperacoesMacros2 : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmOperacoesMacros2(QWidget* dono, TdmPrincipal& dm);
  // The operation being edited; opens its list on "Em Edição".
  void AbrirOperacao(int codigoOperacao);

  QTabBar* pgcMacros2;  // 0 "Em Edição", 1 "Em Vigência"
  QTableWidget* grdOperacoesMacros2;
  QLineEdit* edtProcurarMacro2;
  tabelas::Tabela& qryMacros2() { return *lista_; }

  void pgcMacros2Change();
  // The page's filter, narrowed to descriptions holding the text (ignoring case) when there is one.
  void Buscar(const QString& texto);
  bool SelecionarMacro(int codigo);
  void actNovoMacro2Execute();
  void actEditaMacro2Execute();
  void actMostraMacro2Execute();
  void actApagaMacro2Execute();
  // Activation (Ctrl+Alt+A) behind the [Seguranca] SenhaAtivarMacro lock: the tree in edition
  // takes the place of its version's tree in force from the chosen date and time, or a tree in
  // force gets a new date; then the tree goes to every vehicle of the operation.
  void acAtivaMacroExecute();
  // "Clonar": any live tree of the company copied to this operation as a new version
  // (TfrmClonagemMacros2, then TdmPrincipal::ClonarMacro2).
  void btnClonarMacros2Click();
  // "Enviar": the tree to the units whose serial numbers are typed (";" between them), or to every
  // vehicle of the operation; a send the server refuses is shown.
  void btnEnviarMacroClick();
  // "Cadastrar Status": the operation's sector-status list, made once for this tab (with the
  // technology and description the operation editor set) and shown without blocking.
  void bsSkinSpeedButton11Click();
  TfrmOperacoesStatusSetoresBrowse* StatusSetores() const;
  int CodigoTecnologia = 0;
  QString DescricaoOperacao;
  // "Simulador de Macros": starts the outside keypad simulator ("Simulador/Simulador" in the
  // client's folder, when there) and hands it the selected tree as the test unit "K0000402"
  // would receive it, over a local connection (127.0.0.1, port [Simulador] Porta, 729 unless set).
  void btnSimuladorMacrosClick();
  // Shows a dialog modally; true for OK (the tests answer the dialogs themselves).
  std::function<bool(QDialog&)> MostrarDialogo;

private:
  void Preencher();
  int CodigoAtual() const;
  bool AbrirEditor(int codigo, int modo, const QString& descricao);
  // The tree to the operation's vehicles (all for an empty list); a refusal is shown.
  void Enviar(int codigo, const std::string& unidades);

  TdmPrincipal& dm_;
  int codigoOperacao_ = 0;
  std::unique_ptr<tabelas::Tabela> lista_, alarmes_;
  QString busca_;
  QPointer<TfrmOperacoesStatusSetoresBrowse> statusSetores_;
};

// The tab in the screens' factory, for the operation editor.
void RegistrarTelaOperacoesMacros2(TdmPrincipal& dm);

}  // namespace cliente
