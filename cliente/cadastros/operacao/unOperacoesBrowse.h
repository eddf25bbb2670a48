#pragma once
// The session company's operations (TfrmOperacoesBrowse, "Operações", menu item 27): a list whose
// delete refuses an operation still used by a vehicle control group or holding sectors and, after
// a delete, tells the server the operation changed and asks it to reload its alarm settings; and
// "Clonar", which copies an operation with the chosen items into a new one through the clone
// dialog (TfrmClonagemOperacao, "Clonagem de Operações") and the server's ClonarOperacao.
#include <QString>
#include <QStringList>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/cadastros/operacao/uRegrasOperacoes.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace cliente {

class TfrmClonagemOperacao : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmClonagemOperacao(QWidget* dono);

  // The source operations: "--Escolha--" first, then one per visible operation (text, code).
  void AdicionarOperacao(const QString& descricao, int codigo);
  int CodigoOrigem() const;
  operacao::ItensClonagem Itens() const;
  // "Clonar": a source chosen, a new name, not the description of a live operation of the company.
  void btnClonarClick();
  void chkTecnologiaClick();
  void chkAlarmesClick();

  QComboBox* cmbOperacoes;
  QLineEdit* edtNovaOperacao;
  QCheckBox *chkAlarmes, *chkCalibragem, *chkPeriodos, *chkTecnologia, *chkClientes, *chkReferencias, *chkRotas,
      *chkSetores, *chkTelemetria;
  QPushButton *btnClonar, *btnCancelar;
};

class TfrmOperacoesBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmOperacoesBrowse(QWidget* dono);

  void actApagarOperacao();
  void btnClonarClick();
  QPushButton* btnClonar;
  // The operation whose delete was asked last; -1 once its notifications went out.
  int ApagarPendente = -1;

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool TemLinhas(const char* tabela, const char* parametro, int codigo);
  int CodigoEmpresa() const;
};

void RegistrarOperacoes();

}  // namespace cliente
