#pragma once
// "Visualização de Clientes" (menu code 4, "Clientes.Browse"): the company's customers, opened in
// the customer editor for new, edit and view; the delete takes the customer out of the caches of
// its type's operations first; the printout with the composed address; the batch georeferencing
// on Ctrl+Alt+R behind its lock.
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TListagem;

class TfrmClientesBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmClientesBrowse(QWidget* dono);

  QAction* actGeoreferenciar;
  // The lock's password dialog (the technologies lock's); tests answer it.
  std::function<std::optional<QString>()> PedirSenha;

  void Imprimir() override;
  std::unique_ptr<TListagem> ListagemClientes();
};

void RegistrarClientesBrowse();

}  // namespace cliente
