#pragma once
// The sector types ("Tipos de Setor", tag 142): the list over "TipoSetor.Browse" with its own
// delete (refused while sectors use the type: "Existem setores associados a esse "Tipo de
// Setor", não é possível excluir!"), and the editor of a type's description and foreign key over
// "TipoSetor.Edita" refusing a description another type of the company already has.
#include <memory>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QLineEdit;

namespace cliente {

class TFrmTipoSetorBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TFrmTipoSetorBrowse(QWidget* dono);
  // "Apagar Registro": the check, the question, the type marked deleted and the search cleared.
  void ApagarRegistro();
};

class TFrmTipoSetorEdit : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TFrmTipoSetorEdit(QWidget* dono);
  ~TFrmTipoSetorEdit() override;

  QLineEdit *edtDescricao, *edtChaveEstrangeira;
  tabelas::Tabela& qryTipoSetor() { return *qry_; }

  void FormShow();
  // True when another type of the company has the trimmed description (letter case ignored).
  bool ValidarDescricaoDuplicado();
  void actGravarExecute() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  std::unique_ptr<tabelas::Tabela> qry_;
  bool mostrado_ = false;
};

void RegistrarTelasTipoSetor();

}  // namespace cliente
