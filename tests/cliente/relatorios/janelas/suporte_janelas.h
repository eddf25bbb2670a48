#pragma once
// What the report windows' tests share: the program block with the real main window against the
// process's one PonteCliente, logged in as the user given, and a printed PDF's text.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/cliente/nucleo/suporte_programa.h"

namespace teste_janelas {

// A PDF's text as poppler's pdftotext lays it out.
inline std::string TextoPdf(const std::filesystem::path& pdf) {
  std::string saida;
  if (FILE* p = ::popen(("pdftotext -layout '" + pdf.string() + "' -").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
    ::pclose(p);
  }
  return saida;
}

// The program fixture on the process's one PonteCliente.
class JanelaRelatorio : public teste_cli::NucleoPrograma {
protected:
  bool PonteCompartilhada() const override { return true; }
};

}  // namespace teste_janelas
