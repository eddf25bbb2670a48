#pragma once
// What the report windows' tests share: the program block with the real main window against the
// process's one PonteCliente, logged in as the user given, and a printed PDF's text.
#include <cstdio>
#include <filesystem>
#include <string>

#include "cliente/nucleo/uProgramaCentralFrota.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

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

class JanelaRelatorio : public teste_cli::Nucleo {
protected:
  bool PonteCompartilhada() const override { return true; }
  bool Iniciar(const std::string& usuario) {
    respostas.push_back({"DEMO", usuario, teste_cli::kSenha});
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = ArquivoCliente();
    o.PastaPrograma = pasta / "cliente";
    return programa.Iniciar(o, [this](cliente::TdmPrincipal& d) {
      d.PedirLogin = [this](const cliente::TDadosLogin&) -> std::optional<cliente::TDadosLogin> {
        if (respostas.empty()) return std::nullopt;
        auto r = respostas.front();
        respostas.pop_front();
        return r;
      };
      d.Caixa = [this](cliente::TTipoCaixa, const QString& t) {
        caixas.push_back(t.toStdString());
        return 1;
      };
    });
  }
  void TearDown() override {
    programa.DataTables.reset();
    programa.Principal.reset();
    programa.DM.reset();
    Nucleo::TearDown();
  }

  cliente::TProgramaCentralFrota programa;
};

}  // namespace teste_janelas
