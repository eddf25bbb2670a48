#pragma once
// TfrmOperacoesStatusSetoresBrowse ("Status Setores"): the sector statuses of one operation, made
// once per operation editor and shown without blocking. New opens the status editor with the
// operation as its key value; "Liberar Flags" releases flags of the company for the operation
// (the flag editor in operation mode) and stores them on OK.
#include <QString>

#include <functional>

#include "cliente/base/unFormSkinBrowse.h"

class QDialog;
class QPushButton;

namespace cliente {

class TdmPrincipal;

class TfrmOperacoesStatusSetoresBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  TfrmOperacoesStatusSetoresBrowse(QWidget* dono, TdmPrincipal& dm);

  int CodigoOperacao = 0;
  int CodigoTecnologia = 0;
  QString DescricaoOperacao;

  // Stores the operation and opens its list ordered by description.
  void AbrirOperacao(int codigoOperacao);
  void btnLiberarFlagsClick();
  QPushButton* btnLiberarFlags;
  // Shows a dialog modally; true for OK (the tests answer the dialogs themselves).
  std::function<bool(QDialog&)> MostrarDialogo;

private:
  TdmPrincipal& dm_;
};

}  // namespace cliente
