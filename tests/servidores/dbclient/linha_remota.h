#pragma once
// One new row of a remote table with the given values, applied on its own: false when the
// server refused it (the company checks of the tables' processors).
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace teste_srv {

inline bool InserirLinhaRemota(const std::shared_ptr<tabelas::AdaptadorRemoto>& fonte, const char* tabela,
                               const std::vector<std::pair<std::string, tabelas::Valor>>& parametros,
                               const std::vector<std::pair<std::string, tabelas::Valor>>& valores) {
  tabelas::Tabela t(tabela, fonte);
  for (const auto& [n, v] : parametros) t.DefinirParametro(n, v);
  t.Abrir();
  t.Acrescentar();
  for (const auto& [n, v] : valores) t.DefinirValor(n, v);
  t.Gravar();
  try {
    t.AplicarAtualizacoes();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace teste_srv
