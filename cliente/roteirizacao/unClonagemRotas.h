#pragma once
// TfrmClonagemRotas ("Clonagem de Itinerários"): copies one itinerary of a vehicle to another
// vehicle and operation under a new description and, optionally, another period. The copy is the
// application server's ("Itinerarios.ClonagemClonar", which checks that the source, the target
// operation and vehicle and the period are the session's company's and the vehicle one of the
// user's control groups); the screen chooses the source and the target and says how it went.
//
// Each selector holds one entry per text: adding an entry whose text is already there takes the
// old one out and appends the new one, so the survivor carries the code of the last row and
// stands at the end.
#include <QString>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace cliente {

class TdmPrincipal;

class TfrmClonagemRotas : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmClonagemRotas(QWidget* dono, TdmPrincipal& dm);

  // Adds the entry (text, code) to the selector, keeping one entry per text.
  static void AdicionarEntrada(QComboBox* c, const QString& texto, int codigo);
  // OPERACAO: the table's current row; VEICULO, ITINERARIO, PERIODO: every row, then the first
  // entry selected.
  void PreencherLista(const char* campo, QComboBox* c, tabelas::Tabela& t);
  void FormShow();
  bool ValidarClonagem();
  void btnClonarClick();

  QComboBox *cbxOperacoes, *cbxVeiculo, *cbxitinerario;
  QLineEdit* edtPeriodo;
  QComboBox *cbxOperacoesClone, *cbxVeiculoClone, *cbxPeriodo;
  QLineEdit* edtDescricaoItinerario;
  QPushButton *btnClonar, *btnFechar;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void cbxOperacoesChange();
  void cbxVeiculoChange();
  void cbxitinerarioChange();
  void cbxOperacoesCloneChange();

  TdmPrincipal& dm_;
  bool fMostrado = false;
  tabelas::Tabela qryItinerarios;
  tabelas::Tabela qryVeiculos;
  tabelas::Tabela qryPeriodos;
};

void RegistrarTelaClonagemRotas(TdmPrincipal& dm);

}  // namespace cliente
