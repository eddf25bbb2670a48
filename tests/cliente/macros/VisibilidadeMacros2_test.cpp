// The edit of one node's visibility: a visible target brings its ancestors, a function cannot
// lose its visibility while something below it is visible, invisible targets of a complementary
// node, and abandoning the edit puts back exactly the rules and flags there were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "cliente/macros/uVisibilidadeMacros2.h"
#include "tests/cliente/macros/suporte_macros2.h"

namespace {

using namespace cliente::macros;

// Node 1 ("01") edits its targets over 02 > 0201 > 020101 and 03; it already shows 03
// (rule 50) and hides nothing.
struct Arvore {
  TArvoreMacros2 a;
  int64_t chave = -1;
  Arvore() {
    int64_t c = 0;
    for (const std::string p : {"01", "02", "0201", "020101", "03"})
      a.AdicionarNo(teste_macros2::No(++c, p,
                                      p.size() == 2   ? TipoNoMacro2::Funcao
                                      : p.size() == 4 ? TipoNoMacro2::Campo
                                                      : TipoNoMacro2::ValorValido));
    a.AdicionarRegra({50, 1, "03", false});
    a.AdicionarRegra({51, 2, "03", false});  // another node's rule: never touched
  }
  TEdicaoVisibilidade Editar(bool complementar) {
    TFlagsVisibilidade f;
    f.NovaVisibilidade = true;
    f.VisibilidadeComplementar = complementar;
    return TEdicaoVisibilidade(a, 1, f, [this] { return chave--; });
  }
  // (owner, target, invisible, code) of every rule, sorted.
  std::vector<std::tuple<int64_t, std::string, bool, int64_t>> Regras() const {
    std::vector<std::tuple<int64_t, std::string, bool, int64_t>> r;
    for (const auto& x : a.Regras()) r.emplace_back(x.CodigoNo, x.PosicaoAlvo, x.Invisivel, x.Codigo);
    std::sort(r.begin(), r.end());
    return r;
  }
};

TEST(VisibilidadeMacros2, ValorVisivelTrazCampoEFuncao) {
  Arvore t;
  auto e = t.Editar(false);
  EXPECT_EQ(e.AlternarVisivel("020101"), std::nullopt);
  for (const char* p : {"02", "0201", "020101", "03"}) EXPECT_TRUE(e.Visivel(p)) << p;
  EXPECT_EQ(e.AlternarVisivel("02"),
            "Não é possível remover a visibilidade da Função enquanto algum elemento da mesma estiver visível!");
  EXPECT_TRUE(e.Visivel("02"));
  // From the bottom up it goes.
  EXPECT_EQ(e.AlternarVisivel("020101"), std::nullopt);
  EXPECT_EQ(e.AlternarVisivel("0201"), std::nullopt);
  EXPECT_EQ(e.AlternarVisivel("02"), std::nullopt);
  EXPECT_FALSE(e.Visivel("02"));
  // A complementary node adds only what is asked.
  Arvore c;
  auto ec = c.Editar(true);
  ec.AlternarVisivel("020101");
  EXPECT_TRUE(ec.Visivel("020101"));
  EXPECT_FALSE(ec.Visivel("0201"));
}

TEST(VisibilidadeMacros2, InvisivelNuncaJuntoComVisivel) {
  Arvore t;
  auto e = t.Editar(true);
  e.AlternarInvisivel("03");  // the visible target becomes invisible: one rule, "T"
  EXPECT_TRUE(e.Invisivel("03"));
  EXPECT_FALSE(e.Visivel("03"));
  EXPECT_EQ(std::count_if(t.a.Regras().begin(), t.a.Regras().end(),
                          [](const TRegraVisibilidade& r) { return r.CodigoNo == 1 && r.PosicaoAlvo == "03"; }),
            1);
  e.AlternarVisivel("03");
  EXPECT_TRUE(e.Visivel("03"));
  EXPECT_FALSE(e.Invisivel("03"));
  e.AlternarInvisivel("0201");
  // Switching the complementary visibility off takes every invisible target away.
  e.DefinirVisibilidadeComplementar(false);
  EXPECT_FALSE(e.Invisivel("0201"));
  EXPECT_TRUE(e.Visivel("03"));
  // Saving and restoring exclude each other.
  e.DefinirSalvarVisibilidadeAtual(true);
  e.DefinirRestaurarVisibilidadeAnterior(true);
  EXPECT_FALSE(e.Flags().SalvarVisibilidadeAtual);
  EXPECT_TRUE(e.Flags().RestaurarVisibilidadeAnterior);
}

TEST(VisibilidadeMacros2, AbandonarDevolveTudoComoEra) {
  struct Caso {
    const char* nome;
    bool complementar;
    std::function<void(TEdicaoVisibilidade&)> editar;
  };
  const std::vector<Caso> casos = {
      {"desligar e religar", false,
       [](TEdicaoVisibilidade& e) {
         e.AlternarVisivel("03");
         e.AlternarVisivel("03");
       }},
      {"valor com ancestrais", false, [](TEdicaoVisibilidade& e) { e.AlternarVisivel("020101"); }},
      {"invisíveis e complementar desligado", true,
       [](TEdicaoVisibilidade& e) {
         e.AlternarInvisivel("0201");
         e.AlternarInvisivel("03");
         e.DefinirVisibilidadeComplementar(false);
         e.DefinirSalvarVisibilidadeAtual(true);
       }},
  };
  for (const Caso& c : casos) {
    Arvore t;
    if (c.complementar) t.a.AdicionarRegra({52, 1, "020101", true});
    const auto antes = t.Regras();
    auto e = t.Editar(c.complementar);
    const auto flags = e.Flags();
    c.editar(e);
    EXPECT_TRUE(e.AlvoAlterado()) << c.nome;
    e.Reverter();
    EXPECT_EQ(t.Regras(), antes) << c.nome;
    EXPECT_EQ(e.Flags(), flags) << c.nome;
    EXPECT_FALSE(e.AlvoAlterado()) << c.nome;
  }
}

}  // namespace
