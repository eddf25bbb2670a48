#pragma once
// A new customer or reference at a point of a map screen: the editor opened in new-record mode
// with the point and the screen's operation, its address asked of the map service first, and
// the saved record read back so the screen can draw it. The map screens (the single vehicle, the
// alarm monitor, the report preview) share it; each keeps how it asks the address and how it
// draws.
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "contrato/ServidorDataBase_Intf.h"

namespace tabelas {
class FonteDados;
}

namespace cliente {

class TfrmFormSkinEdit;

struct TCadastroCliRefPonto {
  bool Cliente = true;
  double Latitude = 0, Longitude = 0;
  int CodigoOperacao = 0;
  int CodigoEmpresa = 0;
  // The address of the point, null when the map service gave none (the editor then opens with
  // the address fields empty).
  std::function<std::unique_ptr<ServidorDataBase_Intf::TEndereco>(double latitude, double longitude)> BuscarEndereco;
  // Shows the editor and tells whether it was saved; unset: modal, OK saves (tests answer it).
  std::function<bool(TfrmFormSkinEdit& editor)> MostrarEditor;
};

// The record as saved (code, type, position, radius, description, foreign key), or null when the
// editor was not saved.
std::unique_ptr<ServidorDataBase_Intf::TCliRef> CadastrarCliRefPonto(QWidget* dono, const TCadastroCliRefPonto& p);

// The area of a customer or reference as (latitude, longitude) vertices: its sector's outline,
// else its macro-sector's; none when it has no area or the outline has no points.
std::optional<std::vector<std::pair<double, double>>> AreaCliRefPonto(std::shared_ptr<tabelas::FonteDados> fonte,
                                                                      bool cliente, int codigo);

}  // namespace cliente
