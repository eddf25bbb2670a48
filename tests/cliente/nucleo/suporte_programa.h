#pragma once
// A fixture that runs CentralFrota's program block (the real main window, the registered screens)
// logged in to its PonteCliente: Iniciar(user) answers the login with company DEMO and the known
// password, and keeps the module's message boxes in `caixas`. ProgramaSobre<B> puts the program
// block over another fixture of the client's core (the whole road's, for one).
#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace teste_cli {

template <class Base>
class ProgramaSobre : public Base {
protected:
  bool Iniciar(const std::string& usuario = "ADMIN") {
    this->respostas.push_back({"DEMO", usuario, kSenha});
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = this->ArquivoCliente();
    o.PastaPrograma = this->pasta / "cliente";
    AjustarOpcoes(o);
    return programa.Iniciar(o, [this](cliente::TdmPrincipal& d) {
      AoCriarModulo(d);
      d.PedirLogin = [this](const cliente::TDadosLogin&) -> std::optional<cliente::TDadosLogin> {
        if (this->respostas.empty()) return std::nullopt;
        auto r = this->respostas.front();
        this->respostas.pop_front();
        return r;
      };
      d.Caixa = [this](cliente::TTipoCaixa, const QString& t) {
        this->caixas.push_back(t.toStdString());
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
    Base::TearDown();
  }

  cliente::TProgramaCentralFrota programa;
};

// A class of its own, so that suites may name it as their base (NucleoPrograma::SetUp()).
class NucleoPrograma : public ProgramaSobre<Nucleo> {};

}  // namespace teste_cli
