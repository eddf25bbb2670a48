#pragma once
// "Troca AVL": two serials of one batch, the one to be replaced and the new one. It only chooses
// and checks; the batch editor swaps the two after OK.
#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QPushButton;

namespace cliente {

class TfrmTrocaAVL : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmTrocaAVL(QWidget* dono, int codigoLote);
  ~TfrmTrocaAVL() override;

  QComboBox *cbxAntigo, *cbxNovo;
  QPushButton *btnSalvar, *btnCancelar;

  void btnSalvarClick();

private:
  std::unique_ptr<tabelas::Tabela> qryDispositivos_;
};

}  // namespace cliente
