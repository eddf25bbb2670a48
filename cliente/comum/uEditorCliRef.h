#pragma once
// The customer and reference editors as the screens of other families open them: a new record at
// a map point, the record under a map marker, the customer list's editor, the placement map that
// reads its owner's record. The editors live with the customer screens, whose registration
// (RegistrarClientesEdita, RegistrarReferenciasEdit) fills the makers here at start; until then
// (or in a program without them) none is made.
#include <QVariantList>

#include <memory>

#include "cliente/base/unFormSkinEdit.h"
#include "cliente/base/unFormSkinMDI.h"

namespace tabelas {
class Tabela;
}

namespace cliente {

class IEditorCliRef {
public:
  virtual ~IEditorCliRef() = default;
  virtual bool EhCliente() const = 0;
  // The record being edited.
  virtual tabelas::Tabela& RegistroCliRef() = 0;
  // After creation with key values (longitude, latitude, operation): the operation's types and the
  // record at the position.
  virtual void PrepararNoPonto() = 0;
  // Offers "Pesquisar" (a customer: an existing one without a position takes the point).
  virtual void OferecerPesquisa() {}
};

// The maker of the customer editor (`cliente`) or of the reference editor, with the list's
// arguments (code, key values, mode); empty until its family registers it.
inline TFabricaEdicaoParametros& FabricaEditorCliRef(bool cliente) {
  static TFabricaEdicaoParametros fabricas[2];
  return fabricas[cliente ? 1 : 0];
}

// A new editor and its interface, or null (and `editor` null) when no maker is registered.
inline std::unique_ptr<TfrmFormSkinEdit> CriarEditorCliRef(bool cliente, QWidget* dono, int codigo,
                                                           const QVariantList& valores, int modo,
                                                           IEditorCliRef*& editor) {
  editor = nullptr;
  const auto& fabrica = FabricaEditorCliRef(cliente);
  if (!fabrica) return nullptr;
  std::unique_ptr<TfrmFormSkinEdit> tela(fabrica(dono, codigo, valores, modo));
  editor = dynamic_cast<IEditorCliRef*>(tela.get());
  if (!editor) tela.reset();
  return tela;
}

}  // namespace cliente
