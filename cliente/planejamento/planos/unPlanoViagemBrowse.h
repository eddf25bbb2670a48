#pragma once
// "Planos de Viagem": the travel plans of one operation, one tab per plan status. From the menu
// the operation comes from the operation chooser (TfrmFiltroOperacoesPLV) and the list shows the
// operation's vehicle plans; in model mode the operation editor makes it for one operation and
// technology, and it shows only the operation's model plans (status 0). New plans go through the
// wizard, edited and viewed ones through the plan editor; "Finalizar" finishes a plan in force.
#include <QString>

#include <functional>
#include <memory>

#include "cliente/base/unFormSkinBrowse.h"

class QTabBar;

namespace cliente {

// The plan editor's factory, once the editor is part of the program (unset: nothing opens).
TFabricaEdicaoParametros& FabricaPlanoViagemEdita();

class TfrmPlanoViagemBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  // The menu's list: the operation chooser runs at once.
  explicit TfrmPlanoViagemBrowse(QWidget* dono);
  TfrmPlanoViagemBrowse(QWidget* dono, int Operacao, int Tecnologia, bool Modelo);
  ~TfrmPlanoViagemBrowse() override;

  int Operacao() const { return operacao_; }
  int Tecnologia() const { return tecnologia_; }
  bool EmModelo() const { return modelo_; }

  QTabBar* tcStatus;
  QAction* actFinalizar;
  TbsSkinSpeedButton* btnFinalizarPlano;
  tabelas::Tabela& qryPlanosStatus() { return *qryPlanosStatus_; }

  void tcStatusChange();
  void btnRealizaBuscaClick();
  void actFinalizarUpdate();
  void actFinalizarExecute();
  // The wizard, then the editor on the plan it made (0: a blank one).
  void actNovoExecute();
  // The status of the current tab (-1 without a tab).
  int StatusAtual() const;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void FormCreate();
  void FormShow();
  void AplicarFiltroStatus();
  void AjustarColunasStatus();
  void AbrirEditor(int modo);
  void qryPlanosAfterApplyUpdates(const tabelas::Valor& veiculo);

  std::unique_ptr<tabelas::Tabela> qryPlanosStatus_;
  int operacao_ = 0, tecnologia_ = 0;
  bool modelo_ = false;
  bool mostrado_ = false;
};

}  // namespace cliente
