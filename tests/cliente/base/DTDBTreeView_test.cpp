// The data-aware tree over a real in-memory table, in a real QTreeView (offscreen): nodes made
// lazily, the screen's cursor and the tree following each other, inserts, deletes, text and parent
// changes reaching the tree, in-place edits and drops reaching the table, the wrong-database box,
// composite keys and the helpers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeView>

#include "cliente/base/uDTClientTree.h"
#include "tests/cliente/base/qt_suporte.h"

using namespace tabelas;
using namespace cliente;
using namespace cliente::DTDBTreeViewUtils;

namespace {

DefCampo Campo(const char* nome, TipoCampo tipo) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  return c;
}

// A `pai` of 0 never reaches the table: Menu leaves CODIGOPAI unset for it.
struct Linha {
  int codigo;
  int pai;  // 0: top level (null)
  const char* descricao;
};

// Menu rows:       1 Cadastros          2 Relatórios
//                  ├ 10 Veículos        └ 20 Frota
//                  │  └ 100 Tipos
//                  ├ 11 Motoristas
//                  └ 12 Clientes
const Linha kMenu[] = {{1, 0, "Cadastros"}, {2, 0, "Relatórios"}, {10, 1, "Veículos"}, {11, 1, "Motoristas"},
                       {12, 1, "Clientes"}, {20, 2, "Frota"},     {100, 10, "Tipos"}};

// Builds the in-memory table the tests share. An empty list means the whole of kMenu, so this
// helper cannot give a table without rows. The caller owns the result and must keep it alive as
// long as a TDTDataSource points to it.
std::unique_ptr<Tabela> Menu(std::initializer_list<Linha> linhas = {}) {
  auto t = std::make_unique<Tabela>("Menu.Perfil.Browse");
  DefCampo codigo = Campo("CODIGO", TipoCampo::Inteiro);
  codigo.Chave = true;
  t->CriarLocal({codigo, Campo("CODIGOPAI", TipoCampo::Inteiro), Campo("DESCRICAO", TipoCampo::Texto),
                 Campo("POSICAO", TipoCampo::Inteiro)});
  auto acrescentar = [&](const Linha& l) {
    t->Acrescentar();
    t->DefinirValor("CODIGO", l.codigo);
    // Skipping the assignment keeps CODIGOPAI null, which is what marks a top-level row for the
    // "NULL" in CamposMenu.
    if (l.pai) t->DefinirValor("CODIGOPAI", l.pai);
    t->DefinirValor("DESCRICAO", l.descricao);
    t->Gravar();
  };
  // With no rows passed, this loop fills the table and the next one has nothing to do; with rows
  // passed, it is the other way round.
  if (linhas.size() == 0)
    for (const auto& l : kMenu) acrescentar(l);
  for (const auto& l : linhas) acrescentar(l);
  t->ConfirmarAlteracoes();
  // The appends leave the cursor on the last row; the tests count on starting at the first, key 1.
  t->Primeiro();
  return t;
}

// The key field, parent field and text field, then the parent value that marks a top-level row.
// ChaveComposta shows the form for several key fields.
TDTDBTreeFields CamposMenu() { return {"CODIGO", "CODIGOPAI", "DESCRICAO", "NULL", ""}; }

// Keys in sibling order, so a comparison checks the order too. It reads no children itself: a node
// not yet expanded gives an empty list.
std::vector<std::string> Chaves(const std::vector<std::unique_ptr<TDTNode>>& nos) {
  std::vector<std::string> r;
  for (const auto& n : nos) r.push_back(n->Item->Chave);
  return r;
}

// Gives an empty text when no node is focused or the node has no item, so a test fails on a
// comparison instead of on a null pointer.
std::string Focado(const TDTDBTreeView& a) {
  TDTNode* n = a.NoFocado();
  return n && n->Item ? n->Item->Chave : "";
}

// The key as text, to compare directly with what Focado returns.
std::string Atual(Tabela& t) { return t.ValorCampo("CODIGO").ComoTexto(); }

// The order of the members matters: `fonte` is built from the pointer in `tabela`, and destruction
// runs backwards, so the tree goes first, then the source, then the table.
struct Arvore : ::testing::Test {
  std::unique_ptr<Tabela> tabela = Menu();
  TDTDataSource fonte{tabela.get()};
  TDTClientTree arvore;

  // The source goes in last because attaching it already creates the top-level nodes, which need
  // the fields and the filter choice. Tests call this themselves, not through a SetUp, so that
  // they can set images, events or another table beforehand.
  void Ligar(bool usarFiltro = true) {
    arvore.SetUseFilter(usarFiltro);
    arvore.SetDBTreeFields(CamposMenu());
    arvore.SetDataSource(&fonte);
    arvore.show();
  }
  // Localizar only moves the table; Verificar makes the source notice at once, without waiting for
  // its timer. A failed ASSERT here leaves only this helper, and the test goes on.
  void IrPara(int codigo) {
    ASSERT_TRUE(tabela->Localizar("CODIGO", {codigo}));
    fonte.Verificar();
  }
};

}  // namespace

TEST(DTDBTreeViewUtils, DividirChavesEValores) {
  const struct {
    const char* texto;
    std::vector<std::string> partes;
  } divisoes[] = {{"", {}},         {"a", {"a"}}, {"a;b", {"a", "b"}}, {"a;;b", {"a", "", "b"}}, {"a;b;", {"a", "b"}},
                  {";a", {"", "a"}}};
  // A separator at the end adds no part, but one at the start or a doubled one gives an empty
  // part: "a;b;" has two parts, and ";a" has "" and "a".
  for (const auto& c : divisoes) EXPECT_EQ(Dividir(c.texto, ';'), c.partes) << c.texto;

  const struct {
    const char *a, *b;
    bool iguais;
  } chaves[] = {{"3;17", "3;17", true}, {"3;17", "3;18", false}, {"3;17", ";17", true}, {"3;17", "3", false},
                {"5", "5", true},       {"5", "", true},         {"5", "6", false},     {"NULL", "", true}};
  // An empty part or an empty key on the right matches anything, so "3;17" equals ";17". A missing
  // part does not: "3;17" against "3" differs. "NULL" equals the empty key.
  for (const auto& c : chaves) EXPECT_EQ(ChavesIguais(c.a, c.b), c.iguais) << c.a << " / " << c.b;

  // A single key part searches as one value, a composite one as one value per part.
  EXPECT_EQ(ValoresDaChave("17"), std::vector<Valor>{Valor("17")});
  EXPECT_EQ(ValoresDaChave("3;17"), (std::vector<Valor>{Valor("3"), Valor("17")}));
  EXPECT_TRUE(ValoresIguais({Valor(1), Valor("a")}, {Valor(1), Valor("a")}));
  EXPECT_FALSE(ValoresIguais({Valor(1)}, {Valor(1), Valor(2)}));
  EXPECT_FALSE(ValoresIguais({Valor(1)}, {Valor(2)}));
}

TEST_F(Arvore, MostraOsRegistrosDoTopoELeFilhosAoExpandir) {
  Ligar();
  EXPECT_EQ(Chaves(arvore.Raizes()), (std::vector<std::string>{"1", "2"}));
  TDTNode* cadastros = arvore.NoDaChave("1");
  ASSERT_NE(cadastros, nullptr);
  EXPECT_EQ(arvore.GetNodeItem(cadastros)->Texto, "Cadastros");
  EXPECT_TRUE(cadastros->TemFilhos);
  // The table's first row (1) is selected; nothing below was read yet.
  EXPECT_EQ(Focado(arvore), "1");
  EXPECT_FALSE(cadastros->FilhosLidos);
  // NoDaChave finds only nodes already made, so null here does not mean the table lacks the
  // record.
  EXPECT_EQ(arvore.NoDaChave("10"), nullptr);

  arvore.Expandir(cadastros);
  EXPECT_EQ(Chaves(cadastros->Filhos), (std::vector<std::string>{"10", "11", "12"}));
  EXPECT_TRUE(arvore.NoDaChave("10")->TemFilhos);
  EXPECT_FALSE(arvore.NoDaChave("11")->TemFilhos);
  // Walking the tree never moved the screen's row.
  EXPECT_EQ(Atual(*tabela), "1");

  // Expanding through the view reads the children too.
  arvore.expand(arvore.IndiceDoNo(arvore.NoDaChave("2")));
  // Polled, so the check holds whether the children arrive at once or with a later event.
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return arvore.NoDaChave("20") != nullptr; }));
}

TEST_F(Arvore, SemFiltroMostraOsMesmosNos) {
  Ligar(false);
  EXPECT_EQ(Chaves(arvore.Raizes()), (std::vector<std::string>{"1", "2"}));
  arvore.Expandir(arvore.NoDaChave("1"));
  EXPECT_EQ(Chaves(arvore.NoDaChave("1")->Filhos), (std::vector<std::string>{"10", "11", "12"}));
  // Node 10 was never expanded here, so the jump has to read its children on the way to 100
  // without the filter as well.
  IrPara(100);
  EXPECT_EQ(Focado(arvore), "100");
}

TEST_F(Arvore, TabelaETreeSeSeguem) {
  Ligar();
  // A row deep down: its ancestors are expanded and it is selected.
  IrPara(100);
  EXPECT_EQ(Focado(arvore), "100");
  EXPECT_TRUE(arvore.isExpanded(arvore.IndiceDoNo(arvore.NoDaChave("10"))));
  // The selection moved from the first row to 100; it did not grow.
  EXPECT_EQ(arvore.selectionModel()->selectedRows().size(), 1);

  // Focusing a node moves the screen's table.
  arvore.setCurrentIndex(arvore.IndiceDoNo(arvore.NoDaChave("2")));
  // No Verificar is needed in this direction: changing the current node moves the table at once.
  EXPECT_EQ(Atual(*tabela), "2");
  // And the timer of the data source notices a move made without telling it.
  ASSERT_TRUE(tabela->Localizar("CODIGO", {12}));
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Focado(arvore) == "12"; }));
}

TEST_F(Arvore, ImagensDosNos) {
  // The order is with children, without children, then the same two for a selected node. So
  // Cadastros shows 0 or 1, and the leaf Motoristas 2 or 3.
  arvore.DBTreeImages() = {0, 2, 1, 3};
  Ligar();
  TDTNode* cadastros = arvore.NoDaChave("1");
  // Without this, key 11 has no node yet and the lookup below would give null.
  arvore.Expandir(cadastros);
  TDTNode* motoristas = arvore.NoDaChave("11");
  EXPECT_EQ(arvore.IndiceImagem(cadastros, false), 0);
  EXPECT_EQ(arvore.IndiceImagem(cadastros, true), 1);
  EXPECT_EQ(arvore.IndiceImagem(motoristas, false), 2);
  EXPECT_EQ(arvore.IndiceImagem(motoristas, true), 3);
  TDTClientTree nova;
  // An index nobody set is -1, not 0, which is a usable image index as the values above show.
  EXPECT_EQ(nova.DBTreeImages().HasChildrenImageIndex, -1);
  EXPECT_EQ(nova.DBTreeImages().NoChildrenSelectedIndex, -1);
}

TEST_F(Arvore, InclusaoNaTabelaApareceSobOPai) {
  Ligar();
  IrPara(11);
  tabela->Acrescentar();
  tabela->DefinirValor("CODIGO", 13);
  tabela->DefinirValor("CODIGOPAI", 1);
  tabela->DefinirValor("DESCRICAO", "Rotas");
  tabela->Gravar();
  fonte.Verificar();
  ASSERT_NE(arvore.NoDaChave("13"), nullptr);
  EXPECT_EQ(arvore.NoDaChave("13")->Pai, arvore.NoDaChave("1"));
  EXPECT_EQ(Focado(arvore), "13");
  // Under a leaf: the leaf gets children.
  tabela->Acrescentar();
  tabela->DefinirValor("CODIGO", 110);
  tabela->DefinirValor("CODIGOPAI", 11);
  tabela->DefinirValor("DESCRICAO", "CNH");
  tabela->Gravar();
  fonte.Verificar();
  ASSERT_NE(arvore.NoDaChave("110"), nullptr);
  EXPECT_EQ(arvore.NoDaChave("110")->Pai, arvore.NoDaChave("11"));
  EXPECT_EQ(Focado(arvore), "110");
}

TEST_F(Arvore, ExclusaoSelecionaOProximoIrmaoOuOAnteriorOuOPai) {
  const struct {
    int excluido;
    // Deleting 10 selects the next sibling 11; 12 is the last child, so the previous one, 11, is
    // taken; 100 is an only child, so its parent 10 is.
    const char* selecionado;
  } casos[] = {{10, "11"}, {12, "11"}, {100, "10"}};
  for (const auto& c : casos) {
    // Each case gets its own table, source and tree, because a deletion would change the siblings
    // the next case relies on.
    auto t = Menu();
    TDTDataSource f(t.get());
    TDTClientTree a;
    a.SetDBTreeFields(CamposMenu());
    a.SetDataSource(&f);
    ASSERT_TRUE(t->Localizar("CODIGO", {c.excluido}));
    f.Verificar();
    ASSERT_EQ(Focado(a), std::to_string(c.excluido));
    t->Excluir();
    f.Verificar();
    EXPECT_EQ(a.NoDaChave(std::to_string(c.excluido)), nullptr) << c.excluido;
    EXPECT_EQ(Focado(a), c.selecionado) << c.excluido;
    // The table must follow the tree's choice: the row after 12 in the table is 20, which belongs
    // to another parent, yet 11 is expected.
    EXPECT_EQ(Atual(*t), c.selecionado) << c.excluido;
  }
}

TEST_F(Arvore, TextoEPaiAlteradosNaTabela) {
  Ligar();
  IrPara(11);
  tabela->Editar();
  tabela->DefinirValor("DESCRICAO", "Condutores");
  // The record is still in edit here: the new text reaches the node before Gravar.
  fonte.Verificar();
  EXPECT_EQ(arvore.NoDaChave("11")->Item->Texto, "Condutores");
  tabela->Gravar();

  // The parent changed to another record's key: the node moves under it.
  tabela->Editar();
  tabela->DefinirValor("CODIGOPAI", 2);
  tabela->Gravar();
  fonte.Verificar();
  // Looked up again after the move, so the test does not depend on the same node object surviving
  // it.
  TDTNode* no = arvore.NoDaChave("11");
  ASSERT_NE(no, nullptr);
  EXPECT_EQ(no->Pai, arvore.NoDaChave("2"));
  EXPECT_EQ(Chaves(arvore.NoDaChave("1")->Filhos), (std::vector<std::string>{"10", "12"}));
  EXPECT_EQ(Focado(arvore), "11");
}

TEST_F(Arvore, EdicaoNoNoEArrastarGravamNaTabela) {
  Ligar();
  IrPara(12);
  TDTNode* clientes = arvore.NoDaChave("12");
  // An edit in the node is posted at once, hence the Navegacao state below. A drop, further down,
  // leaves the record in edit.
  ASSERT_TRUE(arvore.model()->setData(arvore.IndiceDoNo(clientes), "Clientes e Fornecedores"));
  EXPECT_EQ(tabela->ValorCampo("DESCRICAO").ComoTexto(), "Clientes e Fornecedores");
  EXPECT_EQ(tabela->Estado(), EstadoTabela::Navegacao);
  EXPECT_EQ(arvore.model()->data(arvore.IndiceDoNo(clientes)).toString(), "Clientes e Fornecedores");

  // Dropping onto nothing or onto itself changes nothing.
  arvore.SoltarNo(clientes, nullptr);
  arvore.SoltarNo(clientes, clientes);
  EXPECT_EQ(tabela->Estado(), EstadoTabela::Navegacao);
  // Onto a node below it: nothing either (the branch would hang from its own leaf).
  IrPara(100);
  TDTNode* cadastros = arvore.NoDaChave("1");
  ASSERT_NE(arvore.NoDaChave("100"), nullptr);
  EXPECT_FALSE(arvore.PodeSoltar(cadastros, arvore.NoDaChave("100")));
  // SoltarNo refuses the drop on its own, even when the caller ignores PodeSoltar.
  arvore.SoltarNo(cadastros, arvore.NoDaChave("100"));
  EXPECT_EQ(tabela->Estado(), EstadoTabela::Navegacao);
  // Goes to the dragged record itself to see that its parent is still null.
  ASSERT_TRUE(tabela->Localizar("CODIGO", {1}));
  EXPECT_TRUE(tabela->ValorCampo("CODIGOPAI").Nulo());
  IrPara(12);
  // Onto another node: the record is in edit with the new parent; the screen posts.
  EXPECT_TRUE(arvore.PodeSoltar(clientes, arvore.NoDaChave("2")));
  arvore.SoltarNo(clientes, arvore.NoDaChave("2"));
  EXPECT_EQ(tabela->Estado(), EstadoTabela::Edicao);
  EXPECT_EQ(Atual(*tabela), "12");
  EXPECT_EQ(tabela->ValorCampo("CODIGOPAI").ComoInteiro(), 2);
  tabela->Gravar();
  fonte.Verificar();
  // The node's new place is checked after the post and Verificar, the same path a parent changed
  // in the table takes.
  EXPECT_EQ(arvore.NoDaChave("12")->Pai, arvore.NoDaChave("2"));
}

TEST_F(Arvore, PaiAusenteMostraACaixaUmaVezEAArvoreContinua) {
  // Row 50 names a parent 40 that no row has. The assignment also destroys the fixture's first
  // table, so `fonte` must get the new pointer before anything uses it again.
  tabela = Menu({{1, 0, "Cadastros"}, {10, 1, "Veículos"}, {50, 40, "Órfão"}});
  fonte.SetDataSet(tabela.get());
  Ligar();
  // Has to exist before the jump, because the box comes up during it.
  teste_cliente::TRespondedor caixas;
  IrPara(50);
  EXPECT_EQ(caixas.Textos(), QStringList{"Can not find parent (CODIGO=40). Wrong database."});
  EXPECT_EQ(arvore.NoDaChave("50"), nullptr);
  IrPara(10);
  EXPECT_EQ(Focado(arvore), "10");
  // Moving on to a good row brings no second box.
  EXPECT_EQ(caixas.Textos().size(), 1);
}

TEST_F(Arvore, ChaveComposta) {
  auto t = std::make_unique<Tabela>("Perfis");
  t->CriarLocal({Campo("EMPRESA", TipoCampo::Inteiro), Campo("CODIGO", TipoCampo::Inteiro),
                 Campo("EMPRESAPAI", TipoCampo::Inteiro), Campo("CODIGOPAI", TipoCampo::Inteiro),
                 Campo("NOME", TipoCampo::Texto)});
  // CODIGO 17 occurs under EMPRESA 3 and 4, so neither field alone identifies a record. Zeros in
  // the last two columns stay null, as in Menu.
  const int linhas[][4] = {{3, 1, 0, 0}, {3, 17, 3, 1}, {4, 17, 0, 0}};
  for (const auto& l : linhas) {
    t->Acrescentar();
    t->DefinirValor("EMPRESA", l[0]);
    t->DefinirValor("CODIGO", l[1]);
    if (l[2]) t->DefinirValor("EMPRESAPAI", l[2]);
    if (l[3]) t->DefinirValor("CODIGOPAI", l[3]);
    t->DefinirValor("NOME", "n");
    t->Gravar();
  }
  t->ConfirmarAlteracoes();
  TDTDataSource f(t.get());
  TDTClientTree a;
  // Key and parent fields pair up by position, and the top-level value has one "NULL" for each
  // part.
  a.SetDBTreeFields({"EMPRESA;CODIGO", "EMPRESAPAI;CODIGOPAI", "NOME", "NULL;NULL", ""});
  a.SetDataSource(&f);
  EXPECT_EQ(Chaves(a.Raizes()), (std::vector<std::string>{"3;1", "4;17"}));
  ASSERT_TRUE(t->Localizar("EMPRESA;CODIGO", {3, 17}));
  f.Verificar();
  EXPECT_EQ(Focado(a), "3;17");
  EXPECT_EQ(a.NoDaChave("3;17")->Pai, a.NoDaChave("3;1"));
  EXPECT_FALSE(a.NoDaChave("4;17")->TemFilhos);
}

TEST_F(Arvore, EventosChaveRepetidaETabelaQueNaoSeClona) {
  std::vector<std::string> criados;
  // Both handlers are set before Ligar, since the top-level nodes are created while the source is
  // being attached.
  arvore.OnDBTreeCreateNode = [&](TDTDBTreeView&, TDTNode* no, Tabela& copia) {
    // The working copy is on the node's record.
    EXPECT_EQ(copia.ValorCampo("CODIGO").ComoTexto(), no->Item->Chave);
    criados.push_back(no->Item->Chave);
  };
  // The handler's answer replaces the tree's own: record 1 has children in the table but is
  // reported without any.
  arvore.OnGetHasChildren = [](Tabela& copia, bool& tem) { tem = copia.ValorCampo("CODIGO").ComoInteiro() == 2; };
  Ligar();
  EXPECT_EQ(criados, (std::vector<std::string>{"1", "2"}));
  EXPECT_FALSE(arvore.NoDaChave("1")->TemFilhos);
  EXPECT_TRUE(arvore.NoDaChave("2")->TemFilhos);

  // RefreshTree puts the screen on the first top-level record.
  IrPara(20);
  arvore.RefreshTree();
  EXPECT_EQ(Atual(*tabela), "1");

  // Two records with one key.
  auto repetida = Menu({{1, 0, "A"}, {1, 0, "B"}});
  TDTDataSource f(repetida.get());
  TDTClientTree a;
  a.SetDBTreeFields(CamposMenu());
  // A try block instead of EXPECT_THROW, so that the message can be checked too. Both rows are top
  // level, so the repeated key is met as soon as the source is attached.
  try {
    a.SetDataSource(&f);
    ADD_FAILURE() << "a repeated key went through";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Duplicate list Key 1");
  }

  // A detail cursor shows its master row's rows; a clone would show them all.
  auto mestre = Menu();
  auto detalhe = Menu();
  detalhe->DefinirMestre(*mestre, "CODIGO", "CODIGOPAI", false);
  TDTDataSource fd(detalhe.get());
  TDTClientTree ad;
  ad.SetDBTreeFields(CamposMenu());
  try {
    ad.SetDataSource(&fd);
    ADD_FAILURE() << "a detail cursor was cloned";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "DataSource Dataset is not TCustomClientDataSet");
  }
}

TEST_F(Arvore, TabelaFechadaLimpaAArvore) {
  Ligar();
  EXPECT_FALSE(arvore.Raizes().empty());
  tabela->Fechar();
  fonte.Verificar();
  EXPECT_TRUE(arvore.Raizes().empty());
  // The working copy goes away with the nodes, so code that uses WorkDataSet has to expect null
  // after the table closes.
  EXPECT_EQ(arvore.WorkDataSet(), nullptr);
}
