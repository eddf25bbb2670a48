#pragma once
// The list of technologies ("Tecnologias", menu "Tecnologias/Dispositivos" behind the
// technologies lock): its editor TfrmTecnologiaEdit; no search, no print; the server is told of
// a technology deleted here.
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmTecnologiaBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmTecnologiaBrowse(QWidget* dono);
  void actApagarTecnologia();
};

void RegistrarTecnologias();
void RemoverTecnologias();

}  // namespace cliente
