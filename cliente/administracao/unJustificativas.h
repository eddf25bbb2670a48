/*
 * Declares the list window and the editor for the justification texts. The editor owns the single
 * table behind its form, and CarregarDados only forwards to FormShow, so loading has one path.
 */
#pragma once
// Justifications: the company's fixed texts for explaining a collection or a non-conformity.
#include <memory>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QLineEdit;
class QRadioButton;

namespace cliente {

class TfrmJustificativasBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmJustificativasBrowse(QWidget* dono);
};

class TfrmJustificativasEdit : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  TfrmJustificativasEdit(QWidget* dono, int codigo, QVariantList valores, int modo);

  QLineEdit* edtDescricao;
  QRadioButton *chkColeta, *chkInconf;

  tabelas::Tabela& qryJustificativaEdit() { return *qry_; }

  void CarregarDados() override { FormShow(); }
  void FormShow();
  void actGravarExecute() override;

private:
  // Owned by the editor: the reference from qryJustificativaEdit() is valid only while the editor
  // lives.
  std::unique_ptr<tabelas::Tabela> qry_;
};

}  // namespace cliente
