#pragma once
// "Abertura Setor": a dispatcher opens a collection sector for a vehicle by hand (the unit did not
// open it) with a control number, a start, an end and a sector status; the application server
// does the opening (AbrirSetorManual). A modal dialog on the edit base, made by the main
// window's action and freed when it closes.
#include <QDate>

#include <functional>
#include <memory>

#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;

namespace cliente {

class TdmPrincipal;

// The proposed control number: year, month and day as decimal text without leading zeros,
// followed by "01" (12 November 2026: "2026111201"; 1 February 2026: "20262101").
QString ControlePadrao(const QDate& dia);

// The typed date ("dd/mm/aaaa") plus the typed time ("hh:nn"); an incomplete or impossible
// text raises EConvertError.
TDateTime DataHoraDigitada(const QString& data, const QString& hora);

class TfrmAberturaSetor : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  TfrmAberturaSetor(QWidget* dono, TdmPrincipal& dm);
  ~TfrmAberturaSetor() override;

  // Today's date for the defaults (the tests fix it).
  static std::function<QDate()>& Hoje();

  void FormCreate();
  void actGravarExecute() override;
  void btnCancelarClick() { done(QDialog::Rejected); }

  QComboBox* cbSetor;
  QComboBox* cbVeiculo;
  QComboBox* cbStatus;
  QLineEdit* edtControle;
  QLineEdit* edtDataInicial;
  QLineEdit* edtHoraInicial;
  QLineEdit* edtDataFinal;
  QLineEdit* edtHoraFinal;

  tabelas::Tabela& qrySetor() { return *qrySetor_; }
  tabelas::Tabela& qryVeiculo() { return *qryVeiculo_; }
  tabelas::Tabela& qryStatus() { return *qryStatus_; }

private:
  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qrySetor_, qryVeiculo_, qryStatus_;
};

}  // namespace cliente
