#pragma once
// "Selecione uma Referência": one reference point of an operation, found by a text contained in
// its description or key (a bound value, read literally) and narrowed to a reference type. The
// entity editor's fixed reference comes from here.
#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace cliente {

class TfrmSelecionarReferenciaOperacao : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmSelecionarReferenciaOperacao(QWidget* dono);
  ~TfrmSelecionarReferenciaOperacao() override;

  int CodigoOperacao = 0;
  QLineEdit* edtFiltro;
  QPushButton *btnFiltrar, *btnOK, *btnCancelar;
  QComboBox* cbxTiposReferencias;
  QGroupBox* grbReferencias;
  QTableWidget* grdReferencias;

  int GetCodigoReferencia() const;
  // "[key] description", without the brackets when the key is blank.
  QString GetDescricaoReferencia() const;

  void FormShow();
  void qryTiposReferenciasAfterOpen();
  void btnFiltrarClick();
  void cbxTiposReferenciasChange();
  void btnOKClick();

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  std::unique_ptr<tabelas::Tabela> qryReferencias_, qryTiposReferencias_;
  bool mostrado_ = false;
};

}  // namespace cliente
