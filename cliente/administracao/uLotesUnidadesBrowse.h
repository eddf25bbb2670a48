#pragma once
// "Relação Empresas - Unidades": the companies or sites devices are assigned to, each with named
// units. An entry is not deleted while devices refer to it.
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmLotesUnidadesBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmLotesUnidadesBrowse(QWidget* dono);

  void actApagarExecute();
};

}  // namespace cliente
