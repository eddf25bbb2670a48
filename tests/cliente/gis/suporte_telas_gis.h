#pragma once
// The GIS screens' tests through the main window: a screen opened by its menu item, and the
// closing of a dialog a failed check left open (so the modal call that showed it returns).
#include <QAction>

#include <gtest/gtest.h>

#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "tests/cliente/base/qt_suporte.h"

namespace teste_gis {

template <class E>
struct Fechar {
  E& e;
  ~Fechar() {
    if (e.isVisible()) e.reject();
  }
};

// The screen of class T the menu item `item` opens, once it is registered under `nome` and
// `pronta` holds for it; null (the test failed) otherwise.
template <class T, class P>
T* AbrirPeloMenu(cliente::TProgramaCentralFrota& programa, const char* item, const char* nome, P pronta) {
  QAction* acao = programa.Principal->Item(item);
  EXPECT_TRUE(acao && acao->isEnabled()) << item;
  if (!acao) return nullptr;
  acao->trigger();
  T* tela = nullptr;
  EXPECT_TRUE(teste_cliente::Aguardar([&] {
    tela = qobject_cast<T*>(programa.Principal->Formulario(nome));
    return tela && pronta(*tela);
  }));
  return tela;
}

}  // namespace teste_gis
