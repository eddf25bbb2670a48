#pragma once
// The partner type editor ("ParceirosTipo.Edita"): a description, "Motorista" and the person kind,
// natural ("Pessoa Física") or legal ("Pessoa Jurídica"); a driver type is of natural persons.
#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

#include <memory>

class QCheckBox;
class QLineEdit;

namespace cliente {

class TfrmTiposParceiroEdit : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmTiposParceiroEdit(QWidget* dono);
  ~TfrmTiposParceiroEdit() override;

  QLineEdit* edtDescricao;
  QCheckBox *ckMotorista, *ckPessoaFisica, *ckPessoaJuridica;
  tabelas::Tabela& qryTipo() { return *qry_; }

  void FormShow();
  void actGravarExecute() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void ExibirPessoa();
  void PessoaClick(QCheckBox* caixa, bool marcada);

  std::unique_ptr<tabelas::Tabela> qry_;
  bool mostrado_ = false, exibindo_ = false;
};

}  // namespace cliente
