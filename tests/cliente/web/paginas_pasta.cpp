// The tests' own pages folder: a copy of the built one plus the tests' page, under the tests'
// temporary folder, removed at the end of the run.
#include <unistd.h>

#include "tests/cliente/web/paginas_suporte.h"
#include "tests/suporte/ambiente.h"

namespace teste_paginas {

fs::path PastaDeTeste() {
  struct TPasta {
    fs::path raiz;
    TPasta() {
      raiz = fs::path("/tmp/norvale-testes/h34a") / ("paginas-" + std::to_string(getpid()));
      fs::remove_all(raiz);
      fs::create_directories(raiz);
      fs::copy(NORVALE_PASTA_PAGINAS, raiz / "html", fs::copy_options::recursive);
      for (const char* f : {"Teste.html", "teste.js"})
        fs::copy_file(fs::path(NORVALE_TESTE_FONTES) / f, raiz / "html" / f, fs::copy_options::overwrite_existing);
    }
    ~TPasta() {
      std::error_code e;
      fs::remove_all(raiz, e);
    }
  };
  static TPasta pasta;
  return pasta.raiz / "html";
}

}  // namespace teste_paginas
