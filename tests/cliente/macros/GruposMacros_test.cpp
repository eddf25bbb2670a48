// The macro groups' rules without a server: folding, the keypad display, the decimal mask checks,
// the walks over the editor's node list, deletion and Ctrl-drag moves, the shortcut check and the
// key=value text a group is sent as.
#include <gtest/gtest.h>

#include "cliente/macros/grupos/uGruposMacros.h"

namespace {

using namespace cliente::macros;

TEST(GruposMacrosTextos, DobraDoisConjuntosEVisorDeDezesseis) {
  // DobrarTexto strips accents and also turns slash, dot, plus, minus, asterisk and backslash into
  // underscores, while spaces and commas survive. RemoverAcentos below only strips accents, so "/"
  // and "." stay.
  EXPECT_EQ(DobrarTexto("Ação/Rápida 1.5"), "Acao_Rapida 1_5");
  EXPECT_EQ(DobrarTexto("a+b-c*d\\e,f"), "a_b_c_d_e,f");
  EXPECT_EQ(RemoverAcentos("ÇÃO/1.5"), "CAO/1.5");
  // The display holds 16 characters: longer text keeps its first 15 and ends in an ellipsis, while
  // text of exactly 16 is left whole.
  EXPECT_EQ(LinhaVisor("12345678901234567890"), "123456789012345…");
  EXPECT_EQ(LinhaVisor("1234567890123456"), "1234567890123456");
  // 17 accented letters, two bytes each in UTF-8. The cut must count characters, since counting
  // bytes would keep far fewer letters and could split one in half.
  EXPECT_EQ(LinhaVisor("ÁÉÍÓÚÁÉÍÓÚÁÉÍÓÚÁÉ"), "ÁÉÍÓÚÁÉÍÓÚÁÉÍÓÚ…");
}

TEST(GruposMacrosTextos, MascarasDecimais) {
  struct Caso {
    const char* mascara;
    const char* mensagem;  // nullptr: accepted
  };
  // Spaces around the mask are tolerated. The comma count is checked as well as both sides of it:
  // at least one digit before and two after, so "99,9" fails with the same message as "99,".
  const Caso casos[] = {
      {"99,99", nullptr},
      {" 999,99 ", nullptr},
      {"9999", "O campo \"Máscara\" deve ser decimal"},
      {"99,9,9", "O campo \"Máscara\" deve conter apenas uma vírgula"},
      {",99", "O campo Máscara deve conter pelo menos um número antes da vírgula"},
      {"99,", "O campo Máscara deve conter pelo menos dois números depois da vírgula"},
      {"99,9", "O campo Máscara deve conter pelo menos dois números depois da vírgula"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mascara);
    const auto r = ConferirMascaraDecimal(c.mascara);
    // value_or makes a mask that was wrongly accepted show up as "aceita" in the failure, instead
    // of reading an empty optional.
    if (c.mensagem)
      EXPECT_EQ(r.value_or("aceita"), c.mensagem);
    else
      EXPECT_FALSE(r.has_value()) << *r;
  }
}

// MP > T > {PI > P1 > VV1 > P2 > VV2 > P3, M1 > P4, M2}
class GruposMacrosFolhas : public ::testing::Test {
protected:
  // The list takes ownership and the raw pointer returned is what the tests use to name the node.
  // Descricao becomes type plus code, such as "VV401", which is what Ordem reports.
  TFolha* No(const char* tipo, int32_t codigo, TFolha* pai, const char* atalho = "") {
    auto f = std::make_unique<TFolha>();
    f->Tipo = tipo;
    f->Codigo = codigo;
    f->Pai = pai;
    f->Atalho = atalho;
    f->Descricao = std::string(tipo) + std::to_string(codigo);
    return AcrescentarFolha(folhas, std::move(f));
  }
  // A parent must be created before its children. Creation order differs from list order on
  // purpose: M1 and M2 exist before P1, yet P1 has to land between PI and M1.
  void SetUp() override {
    mp = No("MP", 100, nullptr, "F1");
    t = No("T", 5, mp);
    pi = No("PI", 100, t);
    m1 = No("M", 201, t, "F2");
    m2 = No("M", 202, t, "F3");
    p1 = No("P", 301, pi);
    vv1 = No("VV", 401, p1);
    p2 = No("P", 302, vv1);
    vv2 = No("VV", 402, p2);
    p3 = No("P", 303, vv2);
    p4 = No("P", 304, m1);
  }
  std::vector<std::string> Ordem() const {
    std::vector<std::string> r;
    for (const auto& f : folhas) r.push_back(f->Descricao);
    return r;
  }
  TFolhas folhas;
  TFolha *mp, *t, *pi, *m1, *m2, *p1, *vv1, *p2, *vv2, *p3, *p4;
};

TEST_F(GruposMacrosFolhas, CadaNoDepoisDoPaiEAsCaminhadas) {
  EXPECT_EQ(Ordem(), (std::vector<std::string>{"MP100", "T5", "PI100", "P301", "VV401", "P302", "VV402", "P303", "M201",
                                               "P304", "M202"}));
  // A sub-field of a sub-field belongs to the function at the top of its branch.
  EXPECT_EQ(CodigoFuncaoDoNo(p3), 100);
  // The climb stops at the nearest PI or M, here M1. T has no function above it and gives 0.
  EXPECT_EQ(CodigoFuncaoDoNo(p4), 201);
  EXPECT_EQ(CodigoFuncaoDoNo(t), 0);
  EXPECT_TRUE(PertenceAInicializacao(vv2));
  EXPECT_FALSE(PertenceAInicializacao(p4));
  // From VV2 the walk goes P2, VV1, P1 and stops there, because P1 hangs directly from the
  // function. P4 already does, so it is its own answer.
  EXPECT_EQ(CampoDaFuncao(vv2), p1);
  EXPECT_EQ(CampoDaFuncao(p4), p4);
  EXPECT_EQ(IndiceEntreIrmaos(folhas, pi), 0);
  // Only siblings count: five descendants of PI sit between PI and M1 in the list, yet M1 has
  // index 1.
  EXPECT_EQ(IndiceEntreIrmaos(folhas, m1), 1);
  // MP and PI share code 100, so a lookup needs the type as well as the code.
  EXPECT_EQ(Localizar(folhas, "PI", 100), pi);
  EXPECT_EQ(Localizar(folhas, "M", 100), nullptr);
}

TEST_F(GruposMacrosFolhas, ExcluirLevaASubarvoreMaisFundaPrimeiro) {
  std::vector<std::string> removidos;
  for (auto& f : ExcluirFolha(folhas, p1)) removidos.push_back(f->Descricao);
  // Children come out before their parents, and the removed nodes are still readable by the
  // caller.
  EXPECT_EQ(removidos, (std::vector<std::string>{"P303", "VV402", "P302", "VV401", "P301"}));
  EXPECT_EQ(Ordem(), (std::vector<std::string>{"MP100", "T5", "PI100", "M201", "P304", "M202"}));
}

TEST_F(GruposMacrosFolhas, MoverSoEntreIrmaosComASubarvore) {
  // Refused: different parents, or the same node.
  EXPECT_TRUE(MoverFolha(folhas, m1, p4).empty());
  EXPECT_TRUE(MoverFolha(folhas, m1, m1).empty());
  // M2 onto PI (above it): M2 takes index 0, the others shift down.
  const auto r = MoverFolha(folhas, m2, pi);
  // The result pairs each node whose index changed with its new index, in the new order.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], std::make_pair(m2, 0));
  EXPECT_EQ(r[1], std::make_pair(pi, 1));
  EXPECT_EQ(r[2], std::make_pair(m1, 2));
  EXPECT_EQ(Ordem(), (std::vector<std::string>{"MP100", "T5", "M202", "PI100", "P301", "VV401", "P302", "VV402", "P303",
                                               "M201", "P304"}));
  // PI below M1: after M1's block.
  const auto r2 = MoverFolha(folhas, pi, m1);
  // The order was M2, PI, M1. M2 keeps index 0 and is not reported. PI lands after P304, since
  // stopping right after M1 would separate P304 from its parent.
  ASSERT_EQ(r2.size(), 2u);
  EXPECT_EQ(r2[0], std::make_pair(m1, 1));
  EXPECT_EQ(r2[1], std::make_pair(pi, 2));
  EXPECT_EQ(Ordem(), (std::vector<std::string>{"MP100", "T5", "M202", "M201", "P304", "PI100", "P301", "VV401", "P302",
                                               "VV402", "P303"}));
}

TEST_F(GruposMacrosFolhas, AtalhoRepetidoApontaOPosterior) {
  // Most nodes have an empty shortcut, and empty ones never clash with each other.
  EXPECT_EQ(AtalhoRepetido(folhas), nullptr);
  m2->Atalho = "F1";
  // The root's own F1 takes part in the check, not just those of the functions.
  EXPECT_EQ(AtalhoRepetido(folhas), m2);
  m2->Atalho = "F2";
  EXPECT_EQ(AtalhoRepetido(folhas), m2);
  m2->Atalho = "";
  EXPECT_EQ(AtalhoRepetido(folhas), nullptr);
}

TEST(GruposMacrosRotulos, PorTipo) {
  TFolha f;
  f.Tipo = "P";
  f.Descricao = "PESO";
  f.TipoCampo = "DECIMAL";
  f.Mascara = "99,99";
  EXPECT_EQ(Rotulo(f), "CAMPO: PESO [DECIMAL - 99,99]");
  f.ValorDefault = "10,00";
  EXPECT_EQ(Rotulo(f), "CAMPO: PESO [DECIMAL - 99,99 - 10,00]");
  // The free-field label replaces type, mask and default, although all three are still set.
  f.CampoLivre = true;
  EXPECT_EQ(Rotulo(f), "CAMPO: PESO [Campo Livre]");
  f = {};
  f.Tipo = "VV";
  f.Valor = "1";
  f.Descricao = "CHEIO";
  EXPECT_EQ(Rotulo(f), "VALOR VÁLIDO: [1] CHEIO");
  f.Tipo = "M";
  f.Descricao = "COLETA";
  f.Atalho = "F2";
  EXPECT_EQ(Rotulo(f), "Função: COLETA [F2]");
  f.Tipo = "MP";
  EXPECT_EQ(Rotulo(f), "COLETA [F2]");
}

TEST(GruposMacrosTexto, FuncoesCamposValoresESubcamposAninhados) {
  TDadosGrupo g;
  g.Codigo = "77";
  g.Funcoes = {{10, "Principal", "IN", std::nullopt}, {11, "COLETA", "FG", 1}, {12, "SEM POS", "FG", std::nullopt}};
  TCampoGrupo peso;
  peso.Codigo = 20;
  peso.CodigoFuncao = 11;
  peso.Tipo = "INTEGER";
  peso.Mascara = "999";
  peso.Descricao = "PESO";
  peso.TamanhoMinimo = "1";
  peso.CampoChave = "F";
  TCampoGrupo sub = peso;
  sub.Codigo = 21;
  // This ties the sub-field to valid value 30, so it is written inside that value and not counted
  // in the function's own NUM_CAMPOS, even though CodigoFuncao is still 11.
  sub.CodigoValorValido = 30;
  sub.Tipo = "BLOB";
  sub.Descricao = "OBS";
  sub.Mascara = "";
  g.Campos = {peso, sub};
  g.Valores = {{30, 20, "1", "CHEIO", "F", "T"}};
  // Function 11 blocks 12 (no position: "0") and an outside function (counted, no line); value 30
  // blocks 11.
  g.Bloqueios = {{11, 0, 12}, {11, 0, 999}, {0, 30, 11}};
  // Counts precede the blocks they announce, and nested fields follow their value at once. COLETA
  // shows TOTAL_CV=2 with a single CV line. MAXIMO_CARACTERES is 3 for mask "999" and 0 for the
  // empty one, and the nested field has no IDENTIFICADOR line.
  const std::string esperado =
      "ID_ARVORE=77\rTOTAL_FUNCOES=3\r"
      "DESCRICAO=Principal\rTOTAL_CV=0\rNUM_CAMPOS=0\r"
      "DESCRICAO=COLETA\rTOTAL_CV=2\rCV=0\rNUM_CAMPOS=1\r"
      "IDENTIFICADOR=N\rDESCRICAO=PESO\rCAMPO_CHAVE=F\rAUTO_INCREMENTO=\rDIGITO_VERIFICADOR=\rLEITURA_AD=\r"
      "APONTAMENTO_PARADA=\rMAXIMO_CARACTERES=3\rMINIMO_CARACTERES=1\rVALOR_DEFAULT=\rCAMPO_ATIVIDADE=\rNUM_VV=1\r"
      "VALOR=1\rDESCRICAO=CHEIO\rESTATISTICO_PARCIAL=F\rAPAGAR_ATIVIDADE_ATUAL=T\rTOTAL_CV=1\rCV=1\rNUM_CAMPOS=1\r"
      "DESCRICAO=OBS\rCAMPO_CHAVE=F\rAUTO_INCREMENTO=\rDIGITO_VERIFICADOR=\rLEITURA_AD=\r"
      "APONTAMENTO_PARADA=\rMAXIMO_CARACTERES=0\rMINIMO_CARACTERES=1\rVALOR_DEFAULT=\rCAMPO_ATIVIDADE=\rNUM_VV=0\r"
      "DESCRICAO=SEM POS\rTOTAL_CV=0\rNUM_CAMPOS=0\r";
  EXPECT_EQ(MontarTextoGrupo(g), esperado);
  // Lines end in a carriage return alone.
  EXPECT_EQ(MontarTextoGrupo(g).find('\n'), std::string::npos);
}

TEST(GruposMacrosTexto, ParametrosDoComando) {
  EXPECT_EQ(TextoParametrosComando({{"1", "F", "N", "5", 2}}),
            "TempoTimeout=00:00\rTotalParametros=1\rESCALA=1\rARREDONDAMENTO=F\rTAMANHOBYTES=2\rTIPO_CAMPO=N\r"
            "VALOR=5\r");
  // With no parameters the timeout and a zero total are still written.
  EXPECT_EQ(TextoParametrosComando({}), "TempoTimeout=00:00\rTotalParametros=0\r");
}

}  // namespace
