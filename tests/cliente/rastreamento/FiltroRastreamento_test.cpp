// The fleet screen's filter apart from its widgets: a stored selection read back only as
// integers, the table's filter, the marker rule and the "TODOS" check logic.
#include <gtest/gtest.h>

#include "cliente/rastreamento/uFiltroRastreamento.h"

namespace {

using namespace cliente::rastreamento;

TEST(FiltroRastreamento, SelecaoGuardadaLidaSoComoInteiros) {
  // Each comma-separated piece yields the integer at its start or nothing. "1) OR (1=1" gives 1
  // and drops the rest, "abc" and the empty pieces of ",,4," vanish, and 99999999999, too large
  // for an int, is left out while -5 stays.
  const std::pair<const char*, std::vector<int>> casos[] = {
      {"2", {2}},          {"1,abc,3)", {1, 3}},          {" 1, 2 ,3", {1, 2, 3}}, {"", {}},
      {"1) OR (1=1", {1}}, {"x;DROP TABLE VEICULOS", {}}, {",,4,", {4}},           {"-5,99999999999", {-5}},
  };
  for (const auto& [texto, esperado] : casos) EXPECT_EQ(LerCodigosSelecao(texto), esperado) << texto;
}

TEST(FiltroRastreamento, FiltroDaTabelaPorModo) {
  // The codes become part of the filter's text, so only the integers read reach it. An empty
  // selection gives no filter at all, not an empty IN list.
  EXPECT_EQ(FiltroTabela(TModoFiltro::Operacoes, LerCodigosSelecao("1,abc,3)")), "CODIGOOPERACAO IN (1,3)");
  EXPECT_EQ(FiltroTabela(TModoFiltro::GruposControle, {7}), "CODIGOGRUPOCONTROLE IN (7)");
  EXPECT_EQ(FiltroTabela(TModoFiltro::Operacoes, {}), "");
}

TEST(FiltroRastreamento, MarcadorConformeModoESelecao) {
  struct Caso {
    bool filtrando;
    TModoFiltro modo;
    std::vector<int> selecionados, operacoes;
    int grupo;
    bool passa;
  };
  // With the filter off everything passes. By operation, one shared code is enough: {2} meets {1,
  // 2}. The two false cases put the selected code on the side the mode ignores: group 2 under
  // Operacoes, operation 5 under GruposControle.
  const Caso casos[] = {
      {false, TModoFiltro::Operacoes, {2}, {1}, 5, true},      {true, TModoFiltro::Operacoes, {2}, {1, 2}, 5, true},
      {true, TModoFiltro::Operacoes, {2}, {1}, 2, false},      {true, TModoFiltro::GruposControle, {5}, {1}, 5, true},
      {true, TModoFiltro::GruposControle, {5}, {5}, 6, false},
  };
  int i = 0;
  for (const Caso& c : casos)
    EXPECT_EQ(MarcadorPassa(c.filtrando, c.modo, c.selecionados, c.operacoes, c.grupo), c.passa) << "case " << i++;
}

TEST(FiltroRastreamento, CliqueEmTodos) {
  struct Caso {
    std::vector<bool> antes;
    bool todosAntes;
    std::vector<bool> depois;
    bool todosDepois;
  };
  const Caso casos[] = {
      {{true, false, true}, false, {true, true, true}, true},      // "TODOS" newly checked
      {{false, true, true}, true, {false, false, false}, false},   // "TODOS" newly unchecked
      {{true, false, true}, true, {false, false, true}, false},    // an item unchecked under "TODOS"
      {{false, true, false}, false, {false, true, false}, false},  // an item alone
  };
  int i = 0;
  for (const Caso& c : casos) {
    std::vector<bool> marcados = c.antes;
    bool todos = c.todosAntes;
    AplicarCliqueTodos(marcados, todos);
    EXPECT_EQ(marcados, c.depois) << "case " << i;
    EXPECT_EQ(todos, c.todosDepois) << "case " << i++;
  }
}

}  // namespace
