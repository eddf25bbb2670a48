#pragma once
// What the report tables' suites share: the program on the process's one PonteCliente, logged in
// as ADMIN, a report table opened with the parameters given while CODIGOEMPRESA names another
// company (the server puts the session's in its place), and a column's texts in order.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace teste_janelas {

class TabelasRelatorio : public teste_cli::Nucleo {
protected:
  bool PonteCompartilhada() const override { return true; }
  // The company CODIGOEMPRESA names.
  virtual int EmpresaAlheia() const = 0;
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(EntrarComo("ADMIN"));
  }
  struct Par {
    const char* nome;
    tabelas::Valor valor;
  };
  std::unique_ptr<tabelas::Tabela> Abrir(const std::string& nome, std::vector<Par> pars = {}) {
    auto t = std::make_unique<tabelas::Tabela>(nome, dm->RemoteAdapterRelatorios());
    t->DefinirParametro("CODIGOEMPRESA", EmpresaAlheia());
    for (const auto& p : pars) t->DefinirParametro(p.nome, p.valor);
    t->Abrir();
    return t;
  }
  static std::vector<std::string> Coluna(tabelas::Tabela& t, const char* campo) {
    std::vector<std::string> r;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) r.push_back(t.ValorCampo(campo).ComoTexto());
    return r;
  }
  static std::set<std::string> Conjunto(tabelas::Tabela& t, const char* campo) {
    const auto v = Coluna(t, campo);
    return {v.begin(), v.end()};
  }
};

}  // namespace teste_janelas
