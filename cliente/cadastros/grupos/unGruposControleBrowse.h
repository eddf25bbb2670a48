#pragma once
// The company's control groups ("Listagem de Grupos de Controle", menu "Cadastro de Grupos de
// Controle", code 16) over "GruposControle.Browse": name and foreign key. A group that still has
// vehicles cannot be deleted; a deleted group is marked APAGADO 'T'. The server is told of the
// vehicles' operations after each change the list applies.
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmGruposControleBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmGruposControleBrowse(QWidget* dono);
};

void RegistrarGruposControle();
void RemoverGruposControle();

}  // namespace cliente
