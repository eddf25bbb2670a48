#pragma once
// The company's vehicles ("Veículos", menu "Cadastro de Veículos", code 15) over "Veiculos.Browse":
// those in one of the user's control groups and those in none. Deleting names what the vehicle is
// tied to (its control groups, its mounted units) and asks again; the server then takes it out of
// its groups and its units off it, and is told of the vehicle.
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmVeiculoBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmVeiculoBrowse(QWidget* dono);
  void actApagarVeiculo();
  // The lines of what the vehicle is tied to, each ending in CR LF (empty: nothing).
  QString VerificarDependencias(int codigoVeiculo);
};

void RegistrarVeiculos();
void RemoverVeiculos();

}  // namespace cliente
