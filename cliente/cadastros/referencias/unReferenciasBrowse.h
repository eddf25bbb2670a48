#pragma once
// "Visualização de Referências" (menu code 10, "Referencias.Browse"): the company's references,
// opened in the reference editor (a new one with the current row's operation as its key value);
// the delete takes the reference out of the caches of its type's operations first; the printout
// with the composed address.
#include <memory>

#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TListagem;

class TfrmReferenciasBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmReferenciasBrowse(QWidget* dono);

  void Imprimir() override;
  std::unique_ptr<TListagem> ListagemReferencias();
  // New (mode 0), edit (1) and view (2) as the list opens them.
  void AbrirEditor(int modo);
};

void RegistrarReferenciasBrowse();

}  // namespace cliente
