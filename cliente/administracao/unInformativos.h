#pragma once
// Notices: messages with a display period that the logged clients of chosen companies (or of all)
// show in their ticker. After a notice is saved or deleted the application server is told, and it
// makes the logged clients reload their notices.
#include <memory>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace ServidorDataBase_Intf {
class TInformativos;
}

namespace cliente {

class ModeloTabela;

class TfrmInformativosBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmInformativosBrowse(QWidget* dono);

  void FormShow();
  void actNovoExecute();
  void actEditaExecute();
  void actMostraExecute();
  void actApagarExecute();
  void acListaUpdate();

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Abrir(int modo, const char* semRegistro);
  bool mostrado_ = false;
};

class TfrmInformativosEdit : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  TfrmInformativosEdit(QWidget* dono, int codigo, QVariantList valores, int modo);
  ~TfrmInformativosEdit() override;

  QLineEdit* edtDescricao;
  QPlainTextEdit* edtMensagem;
  QLineEdit* edtInicioExibicao;
  QLineEdit* edtFimExibicao;
  QCheckBox* chkBroadcast;
  QGroupBox *gbOrigem, *gbDestino;
  QTableView *grdOrigem, *grdDestino;
  QPushButton *btnAdicionarEmpresa, *btnRemoverEmpresa;

  tabelas::Tabela& qryInformativos() { return *qryInformativos_; }
  tabelas::Tabela& qryEmpresas() { return *qryEmpresas_; }
  tabelas::Tabela& qryInformativosEmpresas() { return *qryInformativosEmpresas_; }

  void CarregarDados() override;
  void FormShow();
  void actGravarExecute() override;
  void btnAdicionarEmpresaClick();
  void btnRemoverEmpresaClick();
  void chkBroadcastClick();

private:
  void HabilitarEmpresas();

  std::unique_ptr<tabelas::Tabela> qryInformativos_, qryEmpresas_, qryInformativosEmpresas_, qryVerifica_;
  std::unique_ptr<ModeloTabela> mdlOrigem_, mdlDestino_;
};

// The notice the server is told about: the logged company, the period, the message, the companies.
void ProcessarInformativos(const ServidorDataBase_Intf::TInformativos& informativo);

void RegistrarAdministracaoAvisos();

}  // namespace cliente
