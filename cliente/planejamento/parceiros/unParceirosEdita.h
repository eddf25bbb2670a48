#pragma once
// One partner of the session's company ("Cadastro de Parceiros"): name, corporate name or, for a
// driver type, nickname, the CNPJ or CPF with its check digits, address, RG, contact and phone.
// Key values: [0] person type ("J" or "F"), [1] partner type code. Opened with a partner type
// alone (the travel-plan editor's driver lookup), it reads the type's person type.
#include <QString>

#include <memory>

#include "cliente/base/unFormSkinEdit.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace cliente {

class TfrmParceirosEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  TfrmParceirosEdita(QWidget* dono, int codigo, QVariantList valores, int modo);
  ~TfrmParceirosEdita() override;

  // FormShow's steps, run once the dialog's loop runs.
  void CarregarDados() override;
  void actGravarExecute() override;
  // The checks before posting; false keeps the record unposted (the focus on the field at fault).
  bool tbl_ParceirosBeforePost();

  const QString& TipoPessoa() const { return tipoPessoa_; }
  int TipoParceiro() const { return tipoParceiro_; }
  tabelas::Tabela& tbl_Parceiros() { return *tbl_Parceiros_; }
  tabelas::Tabela& tbl_TipoParceiro() { return *tbl_TipoParceiro_; }
  // The control that gets the focus in modes 0 and 1.
  QWidget* PrimeiroCampo() const { return primeiro_; }

  QLabel *lblNome, *lblRazaoSocial, *lblCNPJ, *lblRG, *lblApelido;
  QLineEdit *edtNome, *edtRazaoSocial, *edtCNPJ, *edtRua, *edtNumero, *edtBairro, *edtCEP, *edtCidade, *edtComplemento,
      *edtUF, *edtRG, *edtContato, *edtFone, *edtApelido;
  QComboBox* cbxTipoParceiro;

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  std::unique_ptr<tabelas::Tabela> tbl_Parceiros_;
  std::unique_ptr<tabelas::Tabela> tbl_TipoParceiro_;
  QString tipoPessoa_;
  int tipoParceiro_ = -1;
  QWidget* primeiro_ = nullptr;
};

}  // namespace cliente
