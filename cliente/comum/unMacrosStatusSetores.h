#pragma once
// The sector-status picker (TfrmStatusSetores, "Status"): the opener sets the operation, shows it
// modally and, on OK, reads the chosen status's code (StatusSelecionado). Only the statuses of
// that operation are offered.
#include <memory>

#include "cliente/base/unFormSkinEdit.h"

class QComboBox;

namespace cliente {

class TfrmStatusSetores : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmStatusSetores(QWidget* dono);
  ~TfrmStatusSetores() override;

  int CodigoOperacao = 0;
  // The chosen status's CODIGO; -1 without one.
  int StatusSelecionado() const;

  QComboBox* cbStatus;
  tabelas::Tabela& qryStatus() { return *qryStatus_; }

protected:
  void showEvent(QShowEvent* e) override;

private:
  std::unique_ptr<tabelas::Tabela> qryStatus_;
  bool carregado_ = false;
};

void RegistrarStatusSetores();

}  // namespace cliente
