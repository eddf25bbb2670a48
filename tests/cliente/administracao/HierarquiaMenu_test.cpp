// The menu hierarchy and the functionality catalogue against a real PonteCliente (demo seed,
// loopback, Qt offscreen): an item dropped on another becomes its child and its new siblings are
// numbered 0, 1, 2; deleting an item marks everything below it, at every level, and nothing
// reaches the server before "Salvar"; a new item without a parent; a module added to a menu of
// three takes position 3; dragging the first of four modules onto the third reorders them, only
// with Ctrl and only among siblings; the pop-up offers each level's entries; a deleted menu takes
// its modules with it.
#include <gtest/gtest.h>

#include "cliente/administracao/unFrmHierarquiaMenu.h"
#include "cliente/administracao/unFuncionalidades.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::TfrmFuncionalidades;
using cliente::TFrmHierarquiaMenu;
using teste_cliente::TRespondedor;

// The suite's menu tree (suporte_nucleo.h): 9000 Menu > 9001 Lista > {9002 Incluir, 9003 Alterar
// > 9004 Alterar placa}; 9000 > 9005, 9006, 9007 Sem filhos.
class HierarquiaMenu : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_hierarquia_menu"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    Restaurar();
  }
  void TearDown() override {
    if (!texto.empty()) Restaurar();
    Nucleo::TearDown();
  }
  // The trees the tests change on the process's one server, as PrepararBanco left them.
  void Restaurar() {
    std::vector<std::string> lote{
        "DELETE FROM PERMISSOES WHERE CODIGOPERFIL IN (SELECT CODIGO FROM PERFIL WHERE DESCRICAO IN "
        "('Novo item', 'Filho'))",
        "DELETE FROM PERFIL WHERE DESCRICAO IN ('Novo item', 'Filho')"};
    for (auto& c : teste_cli::ComandosBancoComum()) lote.push_back(std::move(c));
    for (auto& c : Comandos()) lote.push_back(std::move(c));
    teste_cli::ExecutarLote(texto, lote);
  }
  std::vector<std::string> Comandos() const {
    std::vector<std::string> r;
    r.push_back("DELETE FROM FUNCIONALIDADES");
    r.push_back("DELETE FROM MODULOS");
    r.push_back("DELETE FROM MENU");
    r.push_back("INSERT INTO MENU (CODIGO, DESCRICAO, POSICAO) VALUES (9100, 'CADASTROS', 0)");
    r.push_back("INSERT INTO MENU (CODIGO, DESCRICAO, POSICAO) VALUES (9101, 'RELATORIOS', 1)");
    for (int i = 0; i < 4; ++i)
      r.push_back(fmt::format(
          "INSERT INTO MODULOS (CODIGO, DESCRICAO, CODIGOMENU, POSICAO) VALUES ({}, 'M{}', 9100, {})", 9110 + i, i, i));
    for (int i = 0; i < 3; ++i)
      r.push_back(fmt::format(
          "INSERT INTO MODULOS (CODIGO, DESCRICAO, CODIGOMENU, POSICAO) VALUES ({}, 'R{}', 9101, {})", 9130 + i, i, i));
    r.push_back(
        "INSERT INTO FUNCIONALIDADES (CODIGO, DESCRICAO, CODIGOMODULO, IDENTIFICADOR, POSICAO) "
        "VALUES (9140, 'INCLUIR', 9130, '1', 0)");
    return r;
  }
  void PrepararBanco() override { teste_cli::ExecutarLote(texto, Comandos()); }

  std::unique_ptr<TFrmHierarquiaMenu> AbrirHierarquia() {
    auto h = std::make_unique<TFrmHierarquiaMenu>(nullptr, *dm);
    h->show();
    return h;
  }
  void IrPara(TFrmHierarquiaMenu& h, int codigo) {
    ASSERT_TRUE(h.CDTMenu().Localizar("CODIGO", {tabelas::Valor(codigo)}));
    h.dsTree().Verificar();
    ASSERT_TRUE(h.DTClientTree1->NoFocado());
    ASSERT_EQ(h.DTClientTree1->NoFocado()->Item->Chave, std::to_string(codigo));
  }
  std::string Perfil(const std::string& campos, const std::string& codigos) {
    return Texto(fmt::format("SELECT {} FROM PERFIL WHERE CODIGO IN ({}) ORDER BY CODIGO", campos, codigos));
  }

  static QTreeWidgetItem* No(QTreeWidgetItem* pai, const QString& texto) {
    for (int i = 0; i < pai->childCount(); ++i)
      if (pai->child(i)->text(0) == texto) return pai->child(i);
    return nullptr;
  }
  static QStringList Filhos(QTreeWidgetItem* pai) {
    QStringList r;
    for (int i = 0; i < pai->childCount(); ++i) r << pai->child(i)->text(0);
    return r;
  }
};
TESTE_CLI_COMPARTILHADA(HierarquiaMenu);

TEST_F(HierarquiaMenu, SoltarTornaFilhoENumeraOsIrmaos) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  auto h = AbrirHierarquia();
  ASSERT_NO_FATAL_FAILURE(IrPara(*h, 9007));
  h->DTClientTree1->SoltarNo(h->DTClientTree1->NoDaChave("9007"), h->DTClientTree1->NoDaChave("9001"));
  h->DTClientTree1DragDrop("9007", "9001");
  // The tree shows it under its new parent; nothing is sent yet.
  EXPECT_EQ(h->DTClientTree1->NoDaChave("9007")->Pai, h->DTClientTree1->NoDaChave("9001"));
  EXPECT_EQ(Perfil("CODIGOPAI", "9007"), "9000");
  h->actGravarExecute();
  EXPECT_EQ(Perfil("CODIGO || ':' || CODIGOPAI || ':' || POSICAO", "9002, 9003, 9007"),
            "9002:9001:0,9003:9001:1,9007:9001:2");
}

// An item dropped on one of its own items, however deep, keeps its parent: the branch would
// otherwise hang from its own leaf and leave the menu.
TEST_F(HierarquiaMenu, SoltarNoProprioRamoNadaMuda) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  auto h = AbrirHierarquia();
  ASSERT_NO_FATAL_FAILURE(IrPara(*h, 9004));
  h->DTClientTree1->SoltarNo(h->DTClientTree1->NoDaChave("9001"), h->DTClientTree1->NoDaChave("9004"));
  h->DTClientTree1DragDrop("9001", "9004");
  h->DTClientTree1DragDrop("9001", "9001");
  EXPECT_EQ(h->DTClientTree1->NoDaChave("9004")->Pai, h->DTClientTree1->NoDaChave("9003"));
  h->actGravarExecute();
  EXPECT_EQ(Perfil("CODIGO || ':' || CODIGOPAI", "9001, 9003, 9004"), "9001:9000,9003:9001,9004:9003");
}

TEST_F(HierarquiaMenu, ExcluirMarcaTodaASubarvore) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  auto h = AbrirHierarquia();
  // 9001 has two children, and 9003 one more level below it.
  ASSERT_NO_FATAL_FAILURE(IrPara(*h, 9001));
  {
    TRespondedor r({"&Sim"});
    h->actExcluirExecute();
    EXPECT_EQ(r.Textos(), QStringList{"Deseja realmente excluir?"});
  }
  EXPECT_EQ(h->DTClientTree1->NoDaChave("9001"), nullptr);
  EXPECT_EQ(Perfil("APAGADO", "9001, 9002, 9003, 9004"), "F,F,F,F");
  h->actGravarExecute();
  EXPECT_EQ(Perfil("APAGADO", "9000, 9001, 9002, 9003, 9004, 9005"), "F,T,T,T,T,F");
  // The rows stay: permissions still name them.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 2 AND CODIGOPERFIL = 9004"), "1");

  // "No" deletes nothing.
  auto h2 = AbrirHierarquia();
  ASSERT_NO_FATAL_FAILURE(IrPara(*h2, 9007));
  {
    TRespondedor r({"&Não"});
    h2->actExcluirExecute();
  }
  EXPECT_NE(h2->DTClientTree1->NoDaChave("9007"), nullptr);
  EXPECT_FALSE(h2->CDTMenu().TemAlteracoesPendentes());
}

TEST_F(HierarquiaMenu, ItemNovoSemPaiEhFuncionalidade) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  auto h = AbrirHierarquia();
  h->DTClientTree1->setCurrentIndex({});
  h->MostrarEditor = [](cliente::TFrmHMenuEdit& f) {
    f.edtDescricao->setText("Novo item");
    f.edtTag->setValue(950);
    f.actGravarExecute();
  };
  TRespondedor r;
  h->actIncluirExecute();
  EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  EXPECT_EQ(
      Texto(
          "SELECT COALESCE(CODIGOPAI, -1) || ':' || TIPOMENU || ':' || TAG FROM PERFIL WHERE DESCRICAO = 'Novo item'"),
      "-1:F:950");
  // Under a selected item, the new item is its child.
  ASSERT_NO_FATAL_FAILURE(IrPara(*h, 9007));
  h->MostrarEditor = [](cliente::TFrmHMenuEdit& f) {
    f.edtDescricao->setText("Filho");
    f.chkTipoMenu->setChecked(true);
    f.actGravarExecute();
  };
  h->actIncluirExecute();
  EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  EXPECT_EQ(Texto("SELECT CODIGOPAI || ':' || TIPOMENU FROM PERFIL WHERE DESCRICAO = 'Filho'"), "9007:T");
}

TEST_F(HierarquiaMenu, FuncionalidadesPosicoesArrastoEMenu) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  TfrmFuncionalidades f(nullptr, *dm);
  f.show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.tvFuncionalidades->topLevelItemCount() > 0; }));
  QTreeWidgetItem* raiz = f.tvFuncionalidades->topLevelItem(0);
  ASSERT_EQ(raiz->text(0), "Sistema ZORO Demetrix");
  QTreeWidgetItem* cadastros = No(raiz, "CADASTROS");
  QTreeWidgetItem* relatorios = No(raiz, "RELATORIOS");
  ASSERT_TRUE(cadastros && relatorios);
  EXPECT_EQ(Filhos(cadastros), (QStringList{"M0", "M1", "M2", "M3"}));
  EXPECT_EQ(Filhos(No(relatorios, "R0")), QStringList{"INCLUIR"});

  // The pop-up's entries per level.
  auto visiveis = [&] {
    QStringList r;
    for (QAction* a : f.pmFuncionalidades->actions())
      if (!a->isSeparator() && a->isVisible()) r << a->text();
    return r;
  };
  ASSERT_TRUE(f.AjustarMenu(raiz));
  EXPECT_EQ(visiveis(), QStringList{"Inserir Menu"});
  ASSERT_TRUE(f.AjustarMenu(cadastros->child(0)));
  EXPECT_EQ(visiveis(), (QStringList{"Editar Módulo", "Apagar Módulo", "Inserir Funcionalidade"}));
  EXPECT_FALSE(f.AjustarMenu(nullptr));

  // A module added to a menu of three gets position 3.
  f.ExecutarDialogo = [](cliente::TfrmInformarDadosFuncionalidades& d) {
    d.edtDescricao->setText("  NOVO MODULO ");
    return static_cast<int>(QDialog::Accepted);
  };
  f.tvFuncionalidades->setCurrentItem(relatorios);
  f.actInserirModuloExecute();
  EXPECT_EQ(Filhos(relatorios).last(), "NOVO MODULO");

  // Dragging the first of four modules onto the third: only with Ctrl, only among siblings.
  f.CtrlPressionado = false;
  EXPECT_FALSE(f.PodeSoltar(cadastros->child(0), cadastros->child(2)));
  f.CtrlPressionado = true;
  EXPECT_FALSE(f.PodeSoltar(cadastros->child(0), relatorios->child(0)));
  EXPECT_FALSE(f.PodeSoltar(cadastros->child(0), cadastros));
  f.Soltar(cadastros->child(0), cadastros->child(2));
  EXPECT_EQ(Filhos(cadastros), (QStringList{"M1", "M2", "M0", "M3"}));

  f.actGravarExecute();
  EXPECT_EQ(Texto("SELECT DESCRICAO || ':' || POSICAO FROM MODULOS WHERE CODIGOMENU = 9100 ORDER BY POSICAO"),
            "M1:0,M2:1,M0:2,M3:3");
  EXPECT_EQ(Texto("SELECT DESCRICAO || ':' || POSICAO FROM MODULOS WHERE CODIGOMENU = 9101 ORDER BY POSICAO"),
            "R0:0,R1:1,R2:2,NOVO MODULO:3");
}

TEST_F(HierarquiaMenu, MenuApagadoLevaSeusModulos) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  TfrmFuncionalidades f(nullptr, *dm);
  f.show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.tvFuncionalidades->topLevelItemCount() > 0; }));
  QTreeWidgetItem* raiz = f.tvFuncionalidades->topLevelItem(0);
  f.tvFuncionalidades->setCurrentItem(No(raiz, "RELATORIOS"));
  f.actApagarMenuExecute();
  EXPECT_EQ(Filhos(raiz), QStringList{"CADASTROS"});
  f.actGravarExecute();
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MENU WHERE CODIGO = 9101"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MODULOS WHERE CODIGOMENU = 9101"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM FUNCIONALIDADES WHERE CODIGOMODULO = 9130"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MODULOS WHERE CODIGOMENU = 9100"), "4");
}

}  // namespace
