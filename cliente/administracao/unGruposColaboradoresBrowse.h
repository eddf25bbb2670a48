#pragma once
// "Grupos de Colaboradores": the company's collaborator groups, edited in
// TfrmGruposColaboradoresEdita.
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmGruposColaboradoresBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmGruposColaboradoresBrowse(QWidget* dono);
};

// The list in the main window's factory.
void RegistrarGruposColaboradores();
void RemoverGruposColaboradores();

}  // namespace cliente
