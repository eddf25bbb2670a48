// The fleet panel's counting: the combos' filter (texts quoted), the four totals over the rows
// not finished, the date rule of the pushed sectors and the row a started sector takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cliente/rastreamento/uPainelFrotasRegra.h"

namespace {

using namespace cliente::rastreamento;
using tabelas::TipoCampo;
using tabelas::Valor;

// One row of the panel's table, with its fields in the order of the columns that Preencher
// defines, so the tests can write rows as plain brace lists.
struct Linha {
  int Setor, Veiculo, Operacao;
  const char *NomeOperacao, *Agenda, *Turno;
  int Macro, Status;
  const char* NomeStatus;
  int Prefeitura;
  const char* SubPrefeitura;
  int Grupo;
  const char *NomeGrupo, *Situacao;
};

void Preencher(tabelas::Tabela& t, const std::vector<Linha>& linhas) {
  // The order here is a contract: Preencher pairs these columns with a row's values by index, so a
  // new column needs the same place in `v` too.
  const std::vector<std::pair<const char*, TipoCampo>> defs{{"CODIGOSETOR", TipoCampo::Inteiro},
                                                            {"CODIGOVEICULO", TipoCampo::Inteiro},
                                                            {"CODIGOOPERACAO", TipoCampo::Inteiro},
                                                            {"OPERACAO", TipoCampo::Texto},
                                                            {"AGENDA", TipoCampo::Texto},
                                                            {"TURNO", TipoCampo::Texto},
                                                            {"CODIGOMACROSETOR", TipoCampo::Inteiro},
                                                            {"CODIGOSTATUS", TipoCampo::Inteiro},
                                                            {"STATUS", TipoCampo::Texto},
                                                            {"CODIGOPREFEITURA", TipoCampo::Inteiro},
                                                            {"SUB_PREFEITURA", TipoCampo::Texto},
                                                            {"CODIGOGRUPOCONTROLE", TipoCampo::Inteiro},
                                                            {"GRUPOCONTROLE", TipoCampo::Texto},
                                                            {"SITUACAO", TipoCampo::Texto}};
  std::vector<tabelas::DefCampo> campos;
  for (auto [n, tp] : defs) {
    tabelas::DefCampo c;
    c.Nome = n;
    c.Tipo = tp;
    campos.push_back(c);
  }
  // The table is created locally from these definitions, so the counting rules run without a
  // server or a database.
  t.CriarLocal(campos);
  for (const auto& l : linhas) {
    t.Acrescentar();
    const std::vector<Valor> v{l.Setor,         l.Veiculo, l.Operacao,  l.NomeOperacao, l.Agenda,
                               l.Turno,         l.Macro,   l.Status,    l.NomeStatus,   l.Prefeitura,
                               l.SubPrefeitura, l.Grupo,   l.NomeGrupo, l.Situacao};
    for (size_t i = 0; i < v.size(); ++i) t.DefinirValor(defs[i].first, v[i]);
    t.Gravar();
  }
}

// Renders each total as "code/operation description = count", for example "2/1 EM COLETA - COLETA
// = 2". Comparing the whole vectors therefore checks the order of the totals as well as their
// contents.
std::vector<std::string> Texto(const std::vector<TTotalPainel>& totais) {
  std::vector<std::string> r;
  for (const auto& t : totais)
    r.push_back(std::to_string(t.Codigo) + "/" + std::to_string(t.CodigoOperacao) + " " + t.Descricao + " = " +
                std::to_string(t.Total));
  return r;
}

TEST(PainelFrotasRegra, FiltroDosCombosComTextosCitados) {
  // A combo without a choice adds no condition, and with none chosen the filter is empty.
  EXPECT_EQ(FiltroPainelFrotas(std::nullopt, std::nullopt, std::nullopt, std::nullopt), "");
  EXPECT_EQ(FiltroPainelFrotas(std::nullopt, "SEG-QUA", std::nullopt, std::nullopt), "AGENDA='SEG-QUA'");
  EXPECT_EQ(FiltroPainelFrotas(1, std::nullopt, "MANHÃ", 10),
            "CODIGOOPERACAO=1 and TURNO='MANHÃ' and CODIGOMACROSETOR=10");
  // The quote inside the text is doubled, so it stays part of the value instead of ending it.
  EXPECT_EQ(FiltroPainelFrotas(std::nullopt, std::nullopt, "D'AGUA", std::nullopt), "TURNO='D''AGUA'");
}

TEST(PainelFrotasRegra, QuatroTotaisDasLinhasNaoExecutadas) {
  tabelas::Tabela t;
  // The fourth row repeats the first one's operation, group and sub-prefecture but is finished. If
  // it were counted, COLETA would total 3 instead of 2.
  Preencher(t, {{1, 7, 1, "COLETA", "SEG-QUA", "MANHÃ", 10, 2, "EM COLETA", 5, "SUL", 3, "G1", "ATIVO"},
                {2, 8, 1, "COLETA", "SEG-QUA", "NOITE", 10, 2, "EM COLETA", 6, "NORTE", 3, "G1", "ATIVO"},
                {3, 9, 2, "VARRICAO", "D'AGUA", "MANHÃ", 11, 2, "EM COLETA", 5, "SUL", 4, "G2", "AGUARDANDO"},
                {4, 10, 1, "COLETA", "SEG-QUA", "MANHÃ", 10, 3, "FIM", 5, "SUL", 3, "G1", kSituacaoExecutado}});
  EXPECT_EQ(Texto(CalcularTotaisPainel(t, 'O', "")), (std::vector<std::string>{"1/1 COLETA = 2", "2/2 VARRICAO = 1"}));
  // Status 2 covers all three open rows, yet it gives two totals: the key is the status together
  // with the operation, so 2/1 counts two rows and 2/2 one.
  EXPECT_EQ(Texto(CalcularTotaisPainel(t, 'S', "")),
            (std::vector<std::string>{"2/1 EM COLETA - COLETA = 2", "2/2 EM COLETA - VARRICAO = 1"}));
  // The same pairing splits code 5: the first row falls under 5/1 and the third under 5/2.
  EXPECT_EQ(Texto(CalcularTotaisPainel(t, 'P', "")),
            (std::vector<std::string>{"5/1 SUL - COLETA = 1", "6/1 NORTE - COLETA = 1", "5/2 SUL - VARRICAO = 1"}));
  EXPECT_EQ(Texto(CalcularTotaisPainel(t, 'G', "")),
            (std::vector<std::string>{"3/1 G1 - COLETA = 2", "4/2 G2 - VARRICAO = 1"}));
  // Computing the totals must leave no filter on the caller's table, or the counts below would
  // start from fewer rows.
  EXPECT_FALSE(t.Filtrado());
  const auto quatro = CalcularQuatroTotais(t, "");
  // A row waiting ("AGUARDANDO") counts as in operation too; only the finished one is left out,
  // hence 3 of 4.
  EXPECT_EQ(quatro.EmOperacao, 3);
  EXPECT_EQ(Texto(quatro.GrupoControle), Texto(CalcularTotaisPainel(t, 'G', "")));
  // The filters built from the combos are applied to real rows here. "D'AGUA" finds the third row
  // through its doubled quote; operation 1 with "MANHÃ" matches the first and fourth, and macro
  // sector 10 the first, second and fourth, each less the finished one.
  const struct {
    std::string Filtro;
    int EmOperacao;
  } casos[] = {{"", 3},
               {FiltroPainelFrotas(std::nullopt, "D'AGUA", std::nullopt, std::nullopt), 1},
               {FiltroPainelFrotas(1, std::nullopt, "MANHÃ", std::nullopt), 1},
               {FiltroPainelFrotas(std::nullopt, std::nullopt, std::nullopt, 10), 2}};
  for (const auto& c : casos) EXPECT_EQ(ContarEmOperacao(t, c.Filtro), c.EmOperacao) << c.Filtro;
}

TEST(PainelFrotasRegra, DataDoSetorEmpurradoELinhaDoSetorIniciado) {
  // Dates are day numbers whose fraction is the time of day, so 46000.4 is still the panel's day
  // 46000.
  const double painel = 46000.0, hoje = 46000.4;
  // Only the whole day counts: 46000.75 is 18:00 of the panel's day, while 45999.99 is minutes
  // before it begins.
  EXPECT_TRUE(SetorNaDataDoPainel(46000.75, painel, hoje));
  EXPECT_FALSE(SetorNaDataDoPainel(45999.99, painel, hoje));
  // A sector with date 0 is judged by today instead: it belongs to the panel while today is the
  // panel's day, and no longer at 46001.1.
  EXPECT_TRUE(SetorNaDataDoPainel(0, painel, hoje));
  EXPECT_FALSE(SetorNaDataDoPainel(0, painel, 46001.1));

  // The reopened schedule's first row is another vehicle's: the started one's row is taken.
  tabelas::Tabela p;
  // Two rows share sector 5 and differ in vehicle, so the sector alone cannot tell them apart.
  Preencher(p, {{5, 1, 1, "COLETA", "A", "MANHÃ", 10, 2, "S", 5, "SUL", 3, "G1", "ATIVO"},
                {5, 8, 2, "VARRICAO", "B", "NOITE", 11, 2, "S", 6, "NORTE", 4, "G2", "AGUARDANDO"}});
  // The search leaves the table on the row it found, which the reads below depend on.
  ASSERT_TRUE(LocalizarSetorIniciado(p, 5, 8));
  EXPECT_EQ(p.ValorCampo("CODIGOVEICULO").ComoInteiro(), 8);
  EXPECT_EQ(p.ValorCampo("TURNO").ComoTexto(), "NOITE");
  // No row has vehicle 99, so the search falls back on the sector's first row, that of vehicle 1.
  ASSERT_TRUE(LocalizarSetorIniciado(p, 5, 99));
  EXPECT_EQ(p.ValorCampo("CODIGOVEICULO").ComoInteiro(), 1);
  // The sector must exist: vehicle 8 alone, present under sector 5, is not enough for a match.
  EXPECT_FALSE(LocalizarSetorIniciado(p, 6, 8));
}

}  // namespace
