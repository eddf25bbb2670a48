#pragma once
// The list of vehicle types (menu "Cadastro de Tipos de Veículos", permission 210): the base list
// over "TipoVeiculos.Browse", its editor TfrmTipoVeiculosEdit, and a delete refused while vehicles
// of the company use the type.
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmTipoVeiculosBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmTipoVeiculosBrowse(QWidget* dono);
};

// Makes the registry screens of this folder known to the main window's factory by class name.
void RegistrarCadastros();
void RemoverCadastros();

}  // namespace cliente
