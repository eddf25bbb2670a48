// Reading any row of a cursor's view without moving it, as a grid does while it draws.
#include <gtest/gtest.h>

#include "plataforma/tabelas/tabela.h"

using namespace tabelas;

TEST(TabelaLeitura, QualquerLinhaSemMoverOCursor) {
  Tabela t("Setores");
  DefCampo codigo{.Nome = "CODIGO", .Tipo = TipoCampo::Inteiro};
  DefCampo nome{.Nome = "NOME", .Tipo = TipoCampo::Texto};
  t.CriarLocal({codigo, nome});
  for (auto [c, n] : {std::pair{1, "B"}, {2, "A"}, {3, "C"}}) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", c);
    t.DefinirValor("NOME", n);
    t.Gravar();
  }
  t.OrdenarPor("NOME");
  t.DefinirFiltro("CODIGO <> 3");
  t.DefinirFiltrado(true);
  ASSERT_TRUE(t.Localizar("CODIGO", {1}));
  const uint64_t versao = t.Versao();

  // The view's order and filter, the cursor left where it was.
  EXPECT_EQ(t.ValorNaLinha(1, 1).T(), "A");
  EXPECT_EQ(t.ValorNaLinha(2, 0).I(), 1);
  EXPECT_EQ(t.NumeroRegistro(), 2);
  EXPECT_THROW(t.ValorNaLinha(3, 0), EDatabaseError);
  EXPECT_THROW(t.ValorNaLinha(0, 0), EDatabaseError);
  EXPECT_THROW(t.ValorNaLinha(1, 2), EDatabaseError);

  // The row being edited shows its edit buffer; reading another row does not post it.
  t.Editar();
  t.DefinirValor("NOME", "Z");
  EXPECT_EQ(t.ValorNaLinha(2, 1).T(), "Z");
  EXPECT_EQ(t.ValorNaLinha(1, 1).T(), "A");
  EXPECT_EQ(t.Estado(), EstadoTabela::Edicao);
  EXPECT_EQ(t.Versao(), versao);
  t.Gravar();
  EXPECT_GT(t.Versao(), versao);
  EXPECT_EQ(t.ValorNaLinha(2, 1).T(), "Z");
}
