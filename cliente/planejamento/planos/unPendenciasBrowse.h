#pragma once
// "Listagem de Pendencias": the commands still waiting for the units of the vehicles the session
// holds, a vehicle's commands together, each numbered by its place in the vehicle's queue
// (priority, then request order). The list only shows, sorts, prints, reloads ("Atualizar") and
// deletes: a command still waiting is taken back, the list read again and renumbered.
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmPendenciasBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmPendenciasBrowse(QWidget* dono);

  QAction* actAtualizar;
  TbsSkinSpeedButton* btnAtualizar;

  void actAtualizarExecute();

protected:
  void showEvent(QShowEvent* e) override;

private:
  void EsconderEdicao();
};

}  // namespace cliente
