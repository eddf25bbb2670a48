#pragma once
// The model travel plans of an operation and its technology, as the operation editor's
// "Plano de Viagem" tab embeds them. The plan list belongs to the planning family, which fills the
// factory at start; until then (or in a program without the plans) the tab stays empty.
#include <QWidget>

#include <functional>

#include "cliente/base/unFormSkin.h"

namespace cliente {

using TFabricaPlanosModelo = std::function<TfrmFormSkin*(QWidget* dono, int operacao, int tecnologia)>;
TFabricaPlanosModelo& FabricaPlanosModelo();

}  // namespace cliente
