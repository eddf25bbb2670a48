// The "Macros II" tab's remote tables through a real PonteCliente (demo seed, loopback): the
// operation's live trees and their activation written back, the sector statuses and their
// duplicate check, the node dialogs' status list by flag level, the vertical tables, and the
// simulator's reads; another company's operation, tree or table is never seen nor written.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/cliente/macros/direitos_macros2.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using tabelas::Tabela;
using tabelas::Valor;

// Operation 9211 of the demonstration company, 9212 of company 9004. Trees of 9211: 9311 "B"
// (2.1, in force), 9312 "A" (2.2, in edition), 9313 deleted, 9314 superseded; 9315 of 9212.
// Statuses of 9211: 9411 COLETA (flags of levels 1 and 2, the second an equipment flag), 9412
// PARADA (none); 9413 of 9212. Vertical tables: 9511 the company's, 9512 company 9004's.
class CatalogoMacros2 : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_catalogo_macros2"; }
  bool PonteCompartilhada() const override { return true; }
  // Adds the parents that the per-test rows hang on, company 9004 before its operation 9212.
  // Limpar leaves these rows in place, so they are kept apart from the ones SetUp writes afresh
  // for each test.
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {"INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA) VALUES (9004, 'ALHEIA4', 'ALHEIA4', 'T')",
         "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9211, 'ARVORES', 1, 'F')",
         "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9212, 'ALHEIA4', 9004, 'F')"});
    teste_cli::ExecutarLote(texto, teste_macros2::DireitosAbaMacros2());
  }
  // Gives each test the same starting rows under fixed codes. The batch lists parents before
  // children: trees, then nodes, then the visibility rule; statuses and flags, then the links
  // between them. Rule 9751 belongs to node 9741 by code but names its target by position, '02'.
  void SetUp() override {
    Nucleo::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the statements below would still run on a fixture that did not come up.
    if (HasFatalFailure()) return;
    // Clearing first as well as in TearDown keeps rows left by an interrupted run from colliding
    // with the fixed codes inserted next.
    Limpar();
    teste_cli::ExecutarLote(
        texto,
        {"INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO, ALTERADO) "
         "VALUES (9311, 'B', 9211, 2, 1, 'V', 'F', 'F')",
         "INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO, ALTERADO) "
         "VALUES (9312, 'A', 9211, 2, 2, 'E', 'F', 'F')",
         "INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO, ALTERADO) "
         "VALUES (9313, 'APAGADA', 9211, 3, 1, 'E', 'T', 'F')",
         "INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO, ALTERADO) "
         "VALUES (9314, 'ANTIGA', 9211, 3, 2, 'F', 'F', 'T')",
         "INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO, ALTERADO) "
         "VALUES (9315, 'ALHEIA', 9212, 4, 1, 'V', 'F', 'F')",
         "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) "
         "VALUES (9741, 9311, '01', 'F', 'VISIBILIDADE INICIAL', 'F')",
         "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) "
         "VALUES (9742, 9311, '02', 'F', 'COLETA', 'F')",
         "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) "
         "VALUES (9743, 9315, '01', 'F', 'ALHEIA', 'F')",
         "INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) "
         "VALUES (9751, 9741, '02', 'F')",
         "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, NIVEL_STATUS) "
         "VALUES (9411, 9211, 'COLETA', 3)",
         "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, NIVEL_STATUS) "
         "VALUES (9412, 9211, 'PARADA', 1)",
         "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO) VALUES (9413, 9212, 'COLETA')",
         "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_VETOR, NIVEL, FLAG_EQUIPAMENTO, "
         "APAGADO) VALUES (9911, 1, 'CAMPO', 4, 1, 'F', 'F')",
         "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_VETOR, NIVEL, FLAG_EQUIPAMENTO, "
         "APAGADO) VALUES (9912, 1, 'EQUIPAMENTO', 7, 2, 'T', 'F')",
         "INSERT INTO FLAGS_STATUS (CODIGO, CODIGO_STATUS, CODIGO_FLAG, APAGADO) VALUES (9921, 9411, 9911, 'F')",
         "INSERT INTO FLAGS_STATUS (CODIGO, CODIGO_STATUS, CODIGO_FLAG, APAGADO) VALUES (9922, 9411, 9912, 'F')",
         "INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, APAGADO) VALUES (9511, 1, 'PESAGEM', 'F')",
         "INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, APAGADO) VALUES (9512, 9004, 'ALHEIA', 'F')",
         "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, MASCARA, TAMANHO, APAGADO) "
         "VALUES (9611, 9511, 'PESO', 'INTEIRO', '999', 3, 'F')",
         "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, APAGADO) VALUES (9612, 9511, 'OUTRO', 'T')",
         "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, APAGADO) VALUES (9613, 9512, 'ALHEIO', 'F')"});
  }
  // The rows go while the base fixture is still up, since Limpar works through the base's own
  // database handle.
  void TearDown() override {
    Limpar();
    Nucleo::TearDown();
  }
  // Deletes children before parents. MACROS_CONSULTA is found through MACROS_ARVORE, so it must go
  // while the nodes still exist; afterwards its subquery would match nothing and the rules would
  // stay. Nodes are deleted by tree and statuses by operation because tests add some whose final
  // codes they do not fix. The MACROS range ends at 9316, one past the seeded trees, to cover the
  // tree the editor test tries to store.
  void Limpar() {
    teste_cli::ExecutarLote(
        texto,
        {"DELETE FROM MACROS_VISIBILIDADE WHERE CODIGO = 9751",
         "DELETE FROM MACROS_CONSULTA WHERE CODIGO_MACRO_ARVORE IN (SELECT CODIGO FROM MACROS_ARVORE WHERE CODIGO_MACRO BETWEEN 9311 AND 9316)",
         "DELETE FROM MACROS_ARVORE WHERE CODIGO_MACRO BETWEEN 9311 AND 9315",
         "DELETE FROM MACROS WHERE CODIGO BETWEEN 9311 AND 9316",
         "DELETE FROM FLAGS_STATUS WHERE CODIGO IN (9921, 9922)",
         "DELETE FROM FLAGS_TECNOLOGIA WHERE CODIGO IN (9911, 9912)",
         "DELETE FROM OPERACOES_STATUS_SETORES WHERE CODIGOOPERACAO IN (9211, 9212)",
         "DELETE FROM TAB_VERT_CAMPOS WHERE CODIGO BETWEEN 9611 AND 9613",
         "DELETE FROM TAB_VERT WHERE CODIGO IN (9511, 9512)"});
  }
  // Sets the parameters before opening, because they decide which rows are read. The caller owns
  // the table; in a call such as Coluna(*Abrir(...), ...) the temporary lives until the end of
  // that full expression, long enough to be walked.
  std::unique_ptr<Tabela> Abrir(const std::string& nome, const std::vector<std::pair<std::string, Valor>>& ps) {
    auto t = std::make_unique<Tabela>(nome, dm->RemoteAdapterDB());
    for (const auto& [n, v] : ps) t->DefinirParametro(n, v);
    t->Abrir();
    return t;
  }
  // Joins one field of all rows with commas in the table's own order, so a comparison checks order
  // as well as content; an empty table gives an empty string. The walk leaves the cursor at the
  // end, so a caller that goes on to edit, or to read a detail table, must position the row again.
  static std::string Coluna(Tabela& t, const std::string& campo) {
    std::string r;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      if (!r.empty()) r += ",";
      const Valor v = t.ValorCampo(campo);
      r += v.Nulo() ? "<null>" : v.ComoTexto();
    }
    return r;
  }
};
TESTE_CLI_COMPARTILHADA(CatalogoMacros2);

TEST_F(CatalogoMacros2, ArvoresVivasDaOperacaoEAtivacaoGravada) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  auto lista = Abrir("Macros2.Browse", {{"CODIGO_OPERACAO", 9211}});
  // Of the four trees of 9211, 9313 is out as deleted and 9314 as superseded; "A" (9312) is
  // expected ahead of "B" (9311).
  EXPECT_EQ(Coluna(*lista, "CODIGO"), "9312,9311");
  // Tree 9315 is live in operation 9212, so zero rows here comes from the company's scope and not
  // from a lack of data.
  EXPECT_EQ(Abrir("Macros2.Browse", {{"CODIGO_OPERACAO", 9212}})->QuantidadeRegistros(), 0);

  // Activating A: the tree in force of its version is replaced, A in force from a date.
  ASSERT_TRUE(lista->Localizar("CODIGO", {Valor(9311)}));
  // Gravar only posts the row to the local table. Both trees change there first, and the single
  // AplicarAtualizacoes below sends them together.
  lista->Editar();
  lista->DefinirValor("STATUS", "F");
  lista->DefinirValor("ALTERADO", "T");
  lista->Gravar();
  ASSERT_TRUE(lista->Localizar("CODIGO", {Valor(9312)}));
  lista->Editar();
  lista->DefinirValor("STATUS", "V");
  lista->DefinirValor("DATAHORA_ATIVACAO", Valor("20/12/2026 06:00:00"));
  lista->Gravar();
  lista->AplicarAtualizacoes();
  // Each row reads code, STATUS, ALTERADO, activation hour. "9311FT-" is 9311, F, T and no
  // activation date; "9312VF6" is 9312, V, F and hour 6 from 06:00:00.
  EXPECT_EQ(Texto("SELECT CODIGO || STATUS || ALTERADO || COALESCE(EXTRACT(HOUR FROM DATAHORA_ATIVACAO), '-') "
                  "FROM MACROS WHERE CODIGO IN (9311, 9312) ORDER BY CODIGO"),
            "9311FT-,9312VF6");
}

TEST_F(CatalogoMacros2, StatusDaOperacaoEDescricaoRepetidaSemCaixa) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  EXPECT_EQ(Coluna(*Abrir("Operacoes.StatusSetores.Browse", {{"CODIGOOPERACAO", 9211}}), "DESCRICAO"), "COLETA,PARADA");
  EXPECT_EQ(Abrir("Operacoes.StatusSetores.Browse", {{"CODIGOOPERACAO", 9212}})->QuantidadeRegistros(), 0);
  struct Caso {
    const char* descricao;
    int codigo;
    const char* conta;
  };
  // "coleta" for a new status (code 0) meets COLETA whatever the case and counts 1. "Coleta" with
  // code 9411 is that status itself, which is left out of the count, so 0. "COLETAS" shows that a
  // description merely beginning with an existing one is no duplicate.
  for (const Caso& c : std::vector<Caso>{{"coleta", 0, "1"}, {"Coleta", 9411, "0"}, {"COLETAS", 0, "0"}}) {
    auto t = Abrir("Operacoes.StatusSetores.ValidaDescricaoDuplicado",
                   {{"CODIGOOPERACAO", 9211}, {"CODIGO", c.codigo}, {"DESCRICAO", c.descricao}});
    EXPECT_EQ(Coluna(*t, "COUNT"), c.conta) << c.descricao << " " << c.codigo;
  }
  // Another company's status is not read, and a status written into its operation is refused.
  EXPECT_EQ(Abrir("Operacoes.StatusSetores.Edita", {{"CODIGO", 9413}})->QuantidadeRegistros(), 0);
  // No status has code -1, so the table opens empty and serves only to add a row.
  auto novo = Abrir("Operacoes.StatusSetores.Edita", {{"CODIGO", -1}});
  novo->Acrescentar();
  // A temporary key stands in until the row is applied, so the checks below look the status up by
  // description instead of by code.
  novo->DefinirValor("CODIGO", Valor(static_cast<long long>(novo->ProximaChaveTemporaria())));
  novo->DefinirValor("CODIGOOPERACAO", 9212);
  novo->DefinirValor("DESCRICAO", "INTRUSA");
  novo->Gravar();
  // The local Gravar goes through; the refusal comes when the row is applied. The count that
  // follows confirms that nothing was stored despite the exception.
  EXPECT_ANY_THROW(novo->AplicarAtualizacoes());
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM OPERACOES_STATUS_SETORES WHERE DESCRICAO = 'INTRUSA'"), "0");
  // One of the operation's own is stored with its reactions.
  auto proprio = Abrir("Operacoes.StatusSetores.Edita", {{"CODIGO", -1}});
  // Follows the same steps as the refused row but under operation 9211, which shows that the
  // operation made the difference and not the way the row was built.
  proprio->Acrescentar();
  proprio->DefinirValor("CODIGO", Valor(static_cast<long long>(proprio->ProximaChaveTemporaria())));
  proprio->DefinirValor("CODIGOOPERACAO", 9211);
  proprio->DefinirValor("DESCRICAO", "SOCORRO");
  proprio->DefinirValor("SOCORRO", "T");
  proprio->DefinirValor("INOPERANTE", "T");
  proprio->DefinirValor("TEMPO_SOM", 30);
  proprio->DefinirValor("COR_PERIODICO_FORA", "0");
  proprio->Gravar();
  proprio->AplicarAtualizacoes();
  // The expected text is four values run together: T, T, 30 and the colour 0.
  EXPECT_EQ(Texto("SELECT SOCORRO || INOPERANTE || TEMPO_SOM || COR_PERIODICO_FORA FROM OPERACOES_STATUS_SETORES "
                  "WHERE CODIGOOPERACAO = 9211 AND DESCRICAO = 'SOCORRO'"),
            "TT300");
}

TEST_F(CatalogoMacros2, ListasDosDialogosDosNos) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  // The list has a row per status and flag level: COLETA comes twice, for its flags of levels 1
  // and 2, while PARADA has no flag and still appears once, with a null level shown as "-".
  auto status = Abrir("Flags.StatusElementos", {{"CODIGOOPERACAO", 9211}});
  std::vector<std::string> linhas;
  for (status->Primeiro(); !status->Eof(); status->Proximo())
    linhas.push_back(status->ValorCampo("DESCRICAO").ComoTexto() + ":" +
                     (status->ValorCampo("NIVEL").Nulo() ? "-" : status->ValorCampo("NIVEL").ComoTexto()));
  // Sorted here so that the check does not depend on the order in which the list delivers its
  // rows.
  std::sort(linhas.begin(), linhas.end());
  EXPECT_EQ(linhas, (std::vector<std::string>{"COLETA:1", "COLETA:2", "PARADA:-"}));
  EXPECT_EQ(Abrir("Flags.StatusElementos", {{"CODIGOOPERACAO", 9212}})->QuantidadeRegistros(), 0);

  auto tabelas = Abrir("macros2.TabelasVerticais", {});
  EXPECT_TRUE(tabelas->Localizar("CODIGO", {Valor(9511)}));
  EXPECT_FALSE(tabelas->Localizar("CODIGO", {Valor(9512)}));
  auto campos = Abrir("macros2.TabelasVerticaisCampos", {});
  // The filter admits table 9512 on purpose: its field ALHEIO must be absent because the read
  // leaves it out, not because the filter does. Field 9612 of table 9511 is marked deleted, which
  // leaves only PESO.
  campos->DefinirFiltro("CODIGO_TABELA = 9511 OR CODIGO_TABELA = 9512");
  campos->DefinirFiltrado(true);
  EXPECT_EQ(Coluna(*campos, "DESCRICAO"), "PESO");
  EXPECT_EQ(Coluna(*campos, "TIPO_CAMPO"), "INTEIRO");
}

TEST_F(CatalogoMacros2, LeiturasDoSimulador) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  // Version 2 with CRC 1 identifies tree 9311, whose nodes are 9741 at "01" and 9742 at "02".
  EXPECT_EQ(Coluna(*Abrir("Macros2.Enviar_Arvore", {{"VERSAO", 2}, {"CRC", 1}}), "POSICAO"), "01,02");
  // This read and the next return the two ends of rule 9751: here the position it aims at, "02",
  // and below the position of the node that owns it, "01".
  EXPECT_EQ(
      Coluna(*Abrir("Macros2.Enviar_VisibilidadeRegras", {{"VERSAO", 2}, {"CRC", 1}}), "POSICAO_MACRO_ARVOREVISIVEL"),
      "02");
  EXPECT_EQ(Coluna(*Abrir("Macros2.Enviar_Visibilidade", {{"VERSAO", 2}, {"CRC", 1}}), "POSICAO"), "01");
  // Another company's tree is not read by its version.
  EXPECT_EQ(Abrir("Macros2.Enviar_Arvore", {{"VERSAO", 4}, {"CRC", 1}})->QuantidadeRegistros(), 0);
  // Only the equipment flag of the status.
  EXPECT_EQ(Coluna(*Abrir("Macros2.Enviar_Arvore_Status", {{"CODIGO_STATUS", 9411}}), "POSICAO_VETOR"), "7");
  EXPECT_EQ(Abrir("Macros2.Enviar_IdentificaVeiculo", {{"NUMERO_SERIE", "K0000402"}})->QuantidadeRegistros(), 0);
  // Checks only that the query opens with this parameter; its rows are not examined.
  EXPECT_NO_THROW(Abrir("Macros2.Enviar_Comando", {{"CODIGOTIPODISPOSITIVO", "11"}}));
}

}  // namespace

// The tree editor's tables: a tree opened with its nodes and their rules, a node and a rule added,
// changed and removed in one apply; another company's tree neither read nor written, a node moved
// into it refused.
TEST_F(CatalogoMacros2, TabelasDoEditorDaArvore) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  auto db = dm->RemoteAdapterDB();
  Tabela cab("Macros2.Edita", db), nos("Macros2.Conf", db), vis("Macros2.Visibilidade", db),
      regras("Macros2.RegrasConsulta", db), dinamicas("Macros2.TabelaDinamica", db);
  // The links make the nodes follow the open tree, and the three rule tables follow the current
  // node. Moving the cursor of nos therefore changes what vis and regras show and where a row
  // added to them belongs.
  nos.DefinirMestre(cab, "CODIGO", "CODIGO_MACRO");
  for (Tabela* d : {&vis, &regras, &dinamicas}) d->DefinirMestre(nos, "CODIGO", "CODIGO_MACRO_ARVORE");
  cab.DefinirParametro("CODIGO", 9311);
  // Only the header is opened by hand; the linked tables are read below without an Abrir of their
  // own.
  cab.Abrir();
  ASSERT_EQ(cab.QuantidadeRegistros(), 1);
  EXPECT_EQ(cab.ValorCampo("OPERACAO").ComoTexto(), "ARVORES");
  EXPECT_EQ(Coluna(nos, "POSICAO"), "01,02");
  // The tree's status is repeated on every node, hence one V for each of the two.
  EXPECT_EQ(Coluna(nos, "STATUS_MACRO"), "V,V");
  // Coluna left nos at its end. Rule 9751 shows in vis only while node 01 is the current one.
  ASSERT_TRUE(nos.Localizar("POSICAO", {Valor("01")}));
  EXPECT_EQ(Coluna(vis, "POSICAO_MACRO_ARVOREVISIVEL"), "02");

  // A new field under 02 with a query rule; the rule of 01 now aims at the field; 02 renamed.
  ASSERT_TRUE(nos.Localizar("POSICAO", {Valor("02")}));
  nos.Editar();
  nos.DefinirValor("DESCRICAO", "COLETA NOVA");
  nos.Gravar();
  nos.Acrescentar();
  // The new node has just a temporary key when its query rule is added below; the join after the
  // apply checks that the two are still linked under the stored code.
  nos.DefinirValor("CODIGO", Valor(static_cast<long long>(nos.ProximaChaveTemporaria())));
  // Two digits per level: "0201" is the first child of "02".
  nos.DefinirValor("POSICAO", "0201");
  nos.DefinirValor("TIPO", "C");
  nos.DefinirValor("DESCRICAO", "PESO");
  nos.DefinirValor("APAGADO", "F");
  nos.Gravar();
  // Must come while nos stands on the new node, since the rule's owner is taken from the current
  // master row and is not set here.
  regras.Acrescentar();
  regras.DefinirValor("CODIGO", Valor(static_cast<long long>(regras.ProximaChaveTemporaria())));
  regras.DefinirValor("SCRIPT_SQL", "SELECT 1 FROM RDB$DATABASE");
  regras.Gravar();
  // Goes back to node 01 to bring its rule into vis; on the new node vis would have no row to
  // edit.
  ASSERT_TRUE(nos.Localizar("POSICAO", {Valor("01")}));
  vis.Primeiro();
  vis.Editar();
  vis.DefinirValor("POSICAO_MACRO_ARVOREVISIVEL", "0201");
  vis.Gravar();
  // One apply on the header carries the pending changes of all linked tables: the renamed node,
  // the new node, its query rule and the redirected visibility rule.
  cab.AplicarAtualizacoes();
  // The outer join keeps nodes without a query, shown as "-"; only 0201 carries the script.
  EXPECT_EQ(Texto("SELECT A.POSICAO || ':' || A.DESCRICAO || ':' || COALESCE(C.SCRIPT_SQL, '-') FROM MACROS_ARVORE A "
                  "LEFT JOIN MACROS_CONSULTA C ON C.CODIGO_MACRO_ARVORE = A.CODIGO WHERE A.CODIGO_MACRO = 9311 "
                  "ORDER BY A.POSICAO"),
            "01:VISIBILIDADE INICIAL:-,02:COLETA NOVA:-,0201:PESO:SELECT 1 FROM RDB$DATABASE");
  EXPECT_EQ(Texto("SELECT POSICAO_MACRO_ARVOREVISIVEL FROM MACROS_VISIBILIDADE WHERE CODIGO = 9751"), "0201");

  // Removing the field takes its rule with it (the rule first, then the node).
  ASSERT_TRUE(nos.Localizar("POSICAO", {Valor("0201")}));
  regras.Primeiro();
  regras.Excluir();
  // Applied on its own so that the rule is gone from the database before its node is deleted. The
  // next Excluir relies on nos still standing on 0201.
  cab.AplicarAtualizacoes();
  nos.Excluir();
  cab.AplicarAtualizacoes();
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROS_ARVORE WHERE CODIGO_MACRO = 9311 AND POSICAO = '0201'"), "0");
  // Counts query rules without a node over the whole table, not just this tree.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROS_CONSULTA C WHERE NOT EXISTS (SELECT 1 FROM MACROS_ARVORE A "
                  "WHERE A.CODIGO = C.CODIGO_MACRO_ARVORE)"),
            "0");

  // Another company's tree: not read, and a node of ours moved into it is refused.
  Tabela alheia("Macros2.Edita", db), alheios("Macros2.Conf", db);
  alheia.DefinirParametro("CODIGO", 9315);
  alheia.Abrir();
  EXPECT_EQ(alheia.QuantidadeRegistros(), 0);
  // Opened by its own parameter and without a master, so the node query has to apply the company's
  // scope itself instead of being empty because the header is.
  alheios.DefinirParametro("CODIGO_MACRO", 9315);
  alheios.Abrir();
  EXPECT_EQ(alheios.QuantidadeRegistros(), 0);
  ASSERT_TRUE(nos.Localizar("POSICAO", {Valor("02")}));
  nos.Editar();
  nos.DefinirValor("CODIGO_MACRO", 9315);
  nos.Gravar();
  EXPECT_ANY_THROW(cab.AplicarAtualizacoes());
  // Node 9742 is the one at "02"; it must still belong to tree 9311 after the refused apply.
  EXPECT_EQ(Texto("SELECT CODIGO_MACRO FROM MACROS_ARVORE WHERE CODIGO = 9742"), "9311");
  // Nor is a new tree stored under another company's operation.
  Tabela nova("Macros2.Edita", db);
  // A separate table, so the node change refused above takes no part in this apply.
  nova.DefinirParametro("CODIGO", -1);
  nova.Abrir();
  nova.Acrescentar();
  // A fixed code instead of a temporary key lets the count below find the tree, and Limpar remove
  // it should it ever be stored.
  nova.DefinirValor("CODIGO", 9316);
  nova.DefinirValor("CODIGO_OPERACAO", 9212);
  nova.DefinirValor("DESCRICAO", "INTRUSA");
  // Version 99 with CRC 1 is not used by any tree of SetUp, so the refusal is not owed to a clash
  // with one of them.
  nova.DefinirValor("VERSAO", 99);
  nova.DefinirValor("CRC", 1);
  nova.Gravar();
  EXPECT_ANY_THROW(nova.AplicarAtualizacoes());
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROS WHERE CODIGO = 9316"), "0");
}
