#pragma once
// "Cumprimento do Setor": the day whose sector compliance is checked. Callers create it into
// frmVerificarCumprimentoSetor, may preset the day, show it modally, read GetData on OK and free
// it through that reference (closing keeps it).
#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/base/datahora.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
namespace tabelas {
class FonteDados;
class Tabela;
}  // namespace tabelas

namespace cliente::setores {

class TfrmVerificarCumprimentoSetor : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmVerificarCumprimentoSetor(QWidget* dono, std::shared_ptr<tabelas::FonteDados> fonte);
  ~TfrmVerificarCumprimentoSetor() override;

  TDateTime GetData() const;

  QDateEdit* edtDate;
  QLabel* lblPeriodo;
  QComboBox* cbxPeriodo;
  QPushButton* btnCancelar;
  QPushButton* btnSalvar;
  std::unique_ptr<tabelas::Tabela> qryPeriodos;

protected:
  void AoFechar() override;
};

// The one instance the callers create and free.
extern TfrmVerificarCumprimentoSetor* frmVerificarCumprimentoSetor;

}  // namespace cliente::setores
