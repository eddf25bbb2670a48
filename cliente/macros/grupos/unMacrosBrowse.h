#pragma once
// TfrmMacrosBrowse: the operation editor's "Macros" tab (tbMacros), embedded by its class name. It
// lists the operation's macro groups ("Operacoes.Macros") on three status pages ("Em Edição", "Em
// Vigência", "Finalizados"), creates, edits, shows and deletes them, searches them on the server,
// opens the keypad simulator and the sector statuses, clones a group of the company into the
// operation, and sends a group to the operation's vehicles: the group's key=value text in a data
// command ("272", "EMC") and an end command ("285") per vehicle, a group in edition then going
// into force.
//
// TfrmClonagemMacros ("Clonagem de Macros"): the clone source and the new name, with its checks.
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;
class QWidget;

namespace cliente {

class ModeloTabela;
class TdmPrincipal;
class TfrmOperacoesStatusSetoresBrowse;

class TfrmClonagemMacros : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmClonagemMacros(QWidget* dono);
  QComboBox* cmbMacros;
  QLineEdit* edtNovaMacro;
  QPushButton *btnClonar, *btnCancelar;
  void btnClonarClick();
};

class TfrmMacrosBrowse : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmMacrosBrowse(QWidget* dono, TdmPrincipal& dm);
  ~TfrmMacrosBrowse() override;
  void AbrirOperacao(int codigoOperacao);

  QTabBar* tcStatus;  // "Em Edição", "Em Vigência", "Finalizados"
  QTableView* grdOperacoesMacros;
  QWidget* pnBusca;
  QLineEdit* edtProcurarMacro;
  QPushButton *btnNovo, *btnEditar, *btnDetalhes, *btnApagar, *btnFiltrar, *btProcurarMacro, *bsSkinSpeedButton2,
      *btnCadastrarStatus, *btnClonar, *btnEnviar;
  tabelas::Tabela& qryOperacoesMacros() { return *lista_; }

  void tcStatusChange();
  void actNovoMacroExecute();
  void actEditaMacroExecute();
  void actMostraMacroExecute();
  void actApagarMacroExecute();
  void actBuscaMacroExecute();
  void btProcurarMacroClick();
  void bsSkinSpeedButton2Click();
  void btnCadastrarStatusClick();
  void btnClonarClick();
  void btnEnviarClick();
  TfrmOperacoesStatusSetoresBrowse* StatusSetores() const;
  // The current group's code (0 without one).
  int CodigoAtual() const;
  bool SelecionarMacro(int codigo);

  // Dialogs and screens are shown through this (tests answer them); true for OK.
  std::function<bool(QDialog&)> MostrarDialogo;
  // Each command just before it goes to the server (tests watch them).
  std::function<void(const TipoGeoReferenciamento_Intf::TComandoDispositivo&)> AoEnviarComando;
  // The last group text built by a send.
  std::string UltimoTextoEnviado;

private:
  void Reabrir();
  bool AbrirEditor(int modo);

  TdmPrincipal& dm_;
  int codigoOperacao_ = 0;
  std::unique_ptr<tabelas::Tabela> lista_;
  ModeloTabela* modelo_ = nullptr;
  QPointer<TfrmOperacoesStatusSetoresBrowse> statusSetores_;
};

// The tab and the group editor in the screens' factory.
void RegistrarTelasGruposMacros(TdmPrincipal& dm);

}  // namespace cliente
