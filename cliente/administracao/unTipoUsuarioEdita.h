#pragma once
// The user-type editors: the general one (types of every company, EXCLUSIVO 'T') and the
// company one (the logged company's types, EXCLUSIVO 'F', no level more privileged than the
// logged user's). Both embed the permission editor; saving the type then sends its pending
// permission changes.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

#include <memory>
#include <string>

#include "cliente/administracao/unFrmPermissao.h"
#include "cliente/base/unFormSkinEdit.h"

namespace cliente {

class TdmPrincipal;

class TfrmTipoUsuarioEdita : public TfrmFormSkinEdit {
  Q_OBJECT
public:
  TfrmTipoUsuarioEdita(QWidget* dono, TdmPrincipal& dm, int codigo, int modo);
  ~TfrmTipoUsuarioEdita() override;

  // Queued by the constructor; a screen already loaded by its caller is not loaded again.
  void CarregarDados() override {
    if (!carregado_) FormShow();
  }
  void FormShow();
  virtual void btnSalvarClick();
  void actGravarExecute() override { btnSalvarClick(); }

  tabelas::Tabela& qryTipoUsuario() { return *qryTipoUsuario_; }
  TFrmPermissao* FrmPermissao() const { return frmPermissao_; }

  QLineEdit* edtTipoUsuario;
  QLineEdit* edtNivelAcesso;
  QCheckBox* chkReceberEventos;
  QGroupBox* gbxFuncionalidades;

protected:
  TfrmTipoUsuarioEdita(QWidget* dono, TdmPrincipal& dm, int codigo, int modo, const QString& nomeClasse,
                       const std::string& tabela);
  // The general save: description filled and not repeated, the row saved, then the permissions.
  void SalvarGeral();
  bool Recusar(const QString& texto, QWidget* foco);
  void AoFechar() override;

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryTipoUsuario_;
  TFrmPermissao* frmPermissao_ = nullptr;
  bool exclusivoPadrao_ = true;
  bool carregado_ = false;

private:
  void Montar();
  void EscreverCampos();
};

class TfrmTipoUsuarioEmpresaEdita : public TfrmTipoUsuarioEdita {
  Q_OBJECT
public:
  TfrmTipoUsuarioEmpresaEdita(QWidget* dono, TdmPrincipal& dm, int codigo, int modo);
  void btnSalvarClick() override;
};

}  // namespace cliente
