// The fleet release panel's rules: the opening status texts, the combos' filter with quoted texts
// (a period holding a quote filters its own rows) and the pending count in both modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cliente/rastreamento/uAberturaSetoresRegra.h"

namespace {

using namespace cliente::rastreamento;

// Builds a local table with one row per pair. The third column, named by outro, gets the same text
// as SETOR, so a test can filter or compare on it without a second list of values.
void Criar(tabelas::Tabela& t, const std::vector<std::pair<int, std::string>>& linhas, const char* outro) {
  tabelas::DefCampo codigo, setor, texto;
  codigo.Nome = "CODIGOSETOR";
  codigo.Tipo = tabelas::TipoCampo::Inteiro;
  setor.Nome = "SETOR";
  texto.Nome = outro;
  t.CriarLocal({codigo, setor, texto});
  for (const auto& [c, s] : linhas) {
    t.Acrescentar();
    t.DefinirValor("CODIGOSETOR", c);
    t.DefinirValor("SETOR", s);
    t.DefinirValor(outro, s);
    t.Gravar();
  }
}

TEST(AberturaSetoresRegra, TextosDaAbertura) {
  // Statuses outside 1 to 5 fall back to the success text, which 9 shows beside the regular 0.
  const std::pair<int, const char*> casos[] = {
      {1, "RD digitada errada"},           {2, "RD não exportada"},
      {3, "Setor não encontrado"},         {4, "Setor já aberto por outro motorista"},
      {5, "Setor aberto fora da garagem"}, {0, "Abertura com sucesso"},
      {9, "Abertura com sucesso"}};
  for (const auto& [s, t] : casos) EXPECT_EQ(TextoInconformidade(s), t) << s;
}

TEST(AberturaSetoresRegra, FiltroComAspasSoPegaSeuPeriodo) {
  EXPECT_EQ(FiltroLiberacao(std::nullopt, std::nullopt), "");
  EXPECT_EQ(FiltroLiberacao(std::nullopt, "COLETA"), "OPERACAO='COLETA'");
  EXPECT_EQ(FiltroLiberacao("MANHÃ", "COLETA"), "PERIODO='MANHÃ' AND OPERACAO='COLETA'");
  tabelas::Tabela t;
  // Row 3 starts with the same characters as row 1 and carries quotes of its own. A filter value
  // cut at its quote or matched by prefix would not leave exactly row 1.
  Criar(t, {{1, "D'AGUA"}, {2, "MANHÃ"}, {3, "D'AGUA' OR '1'='1"}}, "PERIODO");
  t.DefinirFiltro(FiltroLiberacao("D'AGUA", std::nullopt));
  t.DefinirFiltrado(true);
  ASSERT_EQ(t.QuantidadeRegistros(), 1);
  t.Primeiro();
  EXPECT_EQ(t.ValorCampo("CODIGOSETOR").ComoInteiro(), 1);
}

TEST(AberturaSetoresRegra, PendenciasEmEsperaEEmExportacao) {
  tabelas::Tabela agenda, exportacao;
  // Names match without regard to case, accented letters included. Export mode counts the 3 agenda
  // names plus the export names not among them: "setor ã" and "SETOR B" match, "SETOR X" is new,
  // giving 4.
  Criar(agenda, {{10, "SETOR Ã"}, {11, "setor b"}, {12, "SETOR C"}}, "X");
  // The export row of sector 0 is left out of the count.
  Criar(exportacao, {{1, "setor ã"}, {2, "SETOR B"}, {0, "SETOR Z"}, {3, "SETOR X"}}, "Y");
  // Both cursors are parked away from where a full pass would leave them, so the last two checks
  // prove that counting puts each back on its row.
  agenda.Ultimo();
  exportacao.Primeiro();
  exportacao.Proximo();
  EXPECT_EQ(ContarPendencias(agenda, exportacao, false), 3);
  EXPECT_EQ(ContarPendencias(agenda, exportacao, true), 4);
  EXPECT_EQ(agenda.ValorCampo("CODIGOSETOR").ComoInteiro(), 12);
  EXPECT_EQ(exportacao.ValorCampo("CODIGOSETOR").ComoInteiro(), 2);
}

}  // namespace
