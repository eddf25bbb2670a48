#pragma once
// A fixture that runs CentralFrota's program block (the real main window, the registered screens)
// logged in to its PonteCliente: Iniciar(user) answers the login with company DEMO and the known
// password, and keeps the module's message boxes in `caixas`.
#include "cliente/nucleo/uProgramaCentralFrota.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace teste_cli {

class NucleoPrograma : public Nucleo {
protected:
  bool Iniciar(const std::string& usuario = "ADMIN") {
    respostas.push_back({"DEMO", usuario, kSenha});
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = ArquivoCliente();
    o.PastaPrograma = pasta / "cliente";
    AjustarOpcoes(o);
    return programa.Iniciar(o, [this](cliente::TdmPrincipal& d) {
      AoCriarModulo(d);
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
  // A suite's own module options (shorter reconnection waits) and signal hooks.
  virtual void AjustarOpcoes(cliente::TOpcoesDM&) {}
  virtual void AoCriarModulo(cliente::TdmPrincipal&) {}
  void TearDown() override {
    programa.DataTables.reset();
    programa.Principal.reset();
    programa.DM.reset();
    Nucleo::TearDown();
  }

  cliente::TProgramaCentralFrota programa;
};

}  // namespace teste_cli
