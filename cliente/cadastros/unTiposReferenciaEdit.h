#pragma once
// The reference type editor ("ReferenciasTipos.Edita"): the customer type editor's name, colours,
// icon and released companies, and a category (at most one box ticked; none stores null).
#include <QStringList>

#include "cliente/cadastros/uTipoIconeEdit.h"

class QCheckBox;

namespace cliente {

class TfrmTiposReferenciaEdit : public TfrmTipoIconeEdit {
  Q_OBJECT

public:
  explicit TfrmTiposReferenciaEdit(QWidget* dono);

  // The category names in code order from 0 (the editor writes 2 to 7 only).
  static const QStringList& Categorias();
  QCheckBox *ckColaborador, *ckPontoEncontro, *ckGaragem, *ckAterro, *ckAbastecimento, *ckTransbordo;

protected:
  void ExibirExtras() override;
  void GravarExtras() override;

private:
  std::vector<QCheckBox*> Caixas() const;
};

}  // namespace cliente
