#pragma once
// The standard request of the report windows whose request is more than the vehicle frame's
// first 50 vehicles: what the user fills on each before the print (its operation, its list's
// rows, the day), on the reference installation's data.

#include <optional>
#include <string>

class QWidget;

namespace escala {

// Fills `janela` (a report window of class `classe`, as it opened) for its standard request.
// Returns what was chosen, in words, or nothing when the window has no script of its own (the
// generic request applies).
std::optional<std::string> PrepararPedido(const std::string& classe, QWidget* janela);

// A window the report opens instead of the shared preview (its own preview or its map window):
// its class name when `w` is one.
bool PreviewProprio(const QWidget* w);

}  // namespace escala
