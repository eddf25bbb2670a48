#pragma once
// A table of settings cases for a program's ".dat": each case is the file as found, the settings
// read from it, and the file as the program saved it back (clamps, defaults written, keys left
// alone).
//
//   using Caso = teste::CasoConfiguracao<TConfiguracoes>;
//   TEST_P(Configuracao, X) { teste::VerificarCaso(GetParam(), "cfg", [](auto& ini) { return Ler(ini); }); }
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "plataforma/config/ini.h"
#include "tests/suporte/ambiente.h"

namespace teste {

template <class Config>
struct CasoConfiguracao {
  const char* nome;
  const char* arquivo;                                                            // the ".dat" as found
  std::function<void(const Config&, plataforma::config::ArquivoIni&)> verificar;  // ini: the file as saved
};

// Writes the case's file, reads the settings with `ler` and saves the file if reading changed it
// (as the programs do), then hands the settings and the saved file, read again, to the case.
template <class Config, class Ler>
void VerificarCaso(const CasoConfiguracao<Config>& caso, const std::string& pasta, Ler&& ler) {
  const auto arq = PastaTemporaria(pasta) / (std::string(caso.nome) + ".dat");
  {
    std::ofstream f(arq, std::ios::binary);
    f << caso.arquivo;
  }
  Config c;
  {
    plataforma::config::ArquivoIni ini(arq);
    c = ler(ini);
    ini.SalvarSeModificado();
  }
  plataforma::config::ArquivoIni salvo(arq);
  caso.verificar(c, salvo);
}

// The case's name as the test's name.
struct NomeDoCaso {
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.nome;
  }
};

inline std::optional<std::string> V(plataforma::config::ArquivoIni& i, const char* secao, const char* chave) {
  return i.Valor(secao, chave);
}

}  // namespace teste
