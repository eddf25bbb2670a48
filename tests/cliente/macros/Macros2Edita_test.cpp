// The macro tree editor through the process's one PonteCliente (demo seed, loopback, offscreen):
// a new tree's numbers and initial function, the first check before a save, the save of a tree
// that passes them, pick mode's refusal of the root, and the menu of a tree in force whose
// revision is pending. A grab of the editor is written for a look (NORVALE_CAPTURAS).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QCheckBox>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>

#include "cliente/base/unInformarDescricao.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/macros/arvore/unMacros2Edita.h"
#include "cliente/macros/arvore/unMacros2NosEdita.h"
#include "cliente/macros/arvore/unMacros2Regras.h"
#include "cliente/macros/arvore/unMacros2VisibilidadeEdita.h"
#include "cliente/macros/arvore/unOperacoesMacros2.h"
#include "cliente/base/unConfirmarSenhaTecnologia.h"
#include "plataforma/config/ini.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/macros/direitos_macros2.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::TfrmMacros2Edita;
using tabelas::Valor;

// Operation 9221 of the demonstration company; tree 9321 in force (version 40, revision 1) with
// its revision 9322 in edition; the highest version stored 40.
class Macros2Edita : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_macros2_edita"; }
  bool PonteCompartilhada() const override { return true; }
  // Operation 9221 goes in here and Limpar leaves it alone, so the trees that SetUp inserts have
  // their operation in place before every test.
  void PrepararBanco() override {
    Executar("INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9221, 'EDITOR', 1, 'F')");
    teste_cli::ExecutarLote(texto, teste_macros2::DireitosAbaMacros2());
  }
  // A fatal failure in the base SetUp returns from that function alone, hence the HasFatalFailure
  // check before more work is done on the database. Limpar runs ahead of the inserts because the
  // codes below are fixed and rows left under them would mix with the new ones.
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    Limpar();
    // Both trees share version 40, but the four nodes belong to 9321 and 9322 starts with none;
    // tests that edit the revision in edition first move the nodes to it. A position takes two
    // digits per level: '020101' is the first child of '0201', which is the first child of '02'.
    // Rule 9771 belongs to function 02 and aims at 01.
    teste_cli::ExecutarLote(
        texto,
        {"INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO, ALTERADO) "
         "VALUES (9321, 'VIGENTE', 9221, 40, 1, 'V', 'F', 'F')",
         "INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO, ALTERADO) "
         "VALUES (9322, 'VIGENTE', 9221, 40, 2, 'E', 'F', 'F')",
         "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, NOVA_VISIBILIDADE, APAGADO) "
         "VALUES (9761, 9321, '01', 'F', 'VISIBILIDADE INICIAL', 'T', 'F')",
         "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) "
         "VALUES (9762, 9321, '02', 'F', 'COLETA (*)', 'F')",
         "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) "
         "VALUES (9763, 9321, '0201', 'C', 'PESO', 'F')",
         "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, VALOR, APAGADO) "
         "VALUES (9764, 9321, '020101', 'V', 'CHEIO', '1', 'F')",
         "INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) "
         "VALUES (9771, 9762, '01', 'F')",
         "INSERT INTO MACROS_TABELA_DINAMICA (CODIGO, CODIGO_MACRO_ARVORE, MODELO) VALUES (9781, 9763, 1)"});
    ASSERT_TRUE(EntrarComo("ADMIN"));
  }
  // The screen works on the module the base class provides, so it goes before the rows and before
  // the base TearDown. If a test has already deleted it the pointer is null and the delete does
  // nothing.
  void TearDown() override {
    delete tela.data();
    Limpar();
    Nucleo::TearDown();
  }
  // The order runs from the details up to MACROS. The subqueries find the details through
  // MACROS_ARVORE and the nodes through MACROS, so deleting a parent table first would leave its
  // details unmatched and still stored.
  void Limpar() {
    const std::string macros = "SELECT CODIGO FROM MACROS WHERE CODIGO_OPERACAO = 9221";
    // Rule 9774 is one that several tests insert; deleting it by its own code does not depend on
    // its owner node still being found by the subqueries below.
    Executar("DELETE FROM MACROS_VISIBILIDADE WHERE CODIGO = 9774");
    const std::string nos = "SELECT CODIGO FROM MACROS_ARVORE WHERE CODIGO_MACRO IN (" + macros + ")";
    teste_cli::ExecutarLote(texto, {"DELETE FROM MACROS_VISIBILIDADE WHERE CODIGO_MACRO_ARVORE IN (" + nos + ")",
                                    "DELETE FROM MACROS_CONSULTA WHERE CODIGO_MACRO_ARVORE IN (" + nos + ")",
                                    "DELETE FROM MACROS_TABELA_DINAMICA WHERE CODIGO_MACRO_ARVORE IN (" + nos + ")",
                                    "DELETE FROM MACROS_ARVORE WHERE CODIGO_MACRO IN (" + macros + ")",
                                    "DELETE FROM MACROS WHERE CODIGO_OPERACAO = 9221"});
  }
  // The tests open a new tree with code 0, mode 0 and a name, and a stored one with its code and
  // mode 1. The wait ends once there is an item besides the root. The ASSERT leaves this helper
  // alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE. The previous screen is not deleted here:
  // a test that opens twice must do that first.
  void Abrir(int codigo, int modo, const QString& nome = {}) {
    tela = new TfrmMacros2Edita(nullptr, *dm, 9221, codigo, modo, nome);
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Folhas().size() > 1; }));
  }
  // Function 02 with a way out, and the initial visibility showing it: a new tree the checks pass.
  static void Completar(TfrmMacros2Edita& t) {
    // The rows go straight into the editor's datasets, past its dialogs, so the visible tree does
    // not show them until MontarArvore is called.
    auto& nos = t.qryMacros2Conf();
    // The node gets a temporary key, as an insert through the screen has no stored code yet. The
    // last argument is the way out of the function: 'T' on a field restores the earlier
    // visibility.
    auto no = [&](const char* posicao, const char* tipo, const char* descricao, const char* restaurar) {
      nos.Acrescentar();
      nos.DefinirValor("CODIGO", Valor(static_cast<long long>(nos.ProximaChaveTemporaria())));
      nos.DefinirValor("POSICAO", posicao);
      nos.DefinirValor("TIPO", tipo);
      nos.DefinirValor("DESCRICAO", descricao);
      nos.DefinirValor("APAGADO", "F");
      nos.DefinirValor("RESTAURAR_VISIBILIDADE_ANTERIOR", restaurar);
      nos.DefinirValor("STATUS", 0);
      nos.Gravar();
    };
    no("02", "F", "COLETA", "F");
    no("0201", "C", "PESO", "T");
    // The owner is located first because no owner code is set on the rule: the new row belongs to
    // whichever node the node dataset stands on. Without Localizar, both rules would hang from the
    // last node added.
    auto regra = [&](const char* dono, const char* alvo) {
      ASSERT_TRUE(nos.Localizar("POSICAO", {Valor(dono)}));
      auto& v = t.qryMacros2Visibilidade();
      v.Acrescentar();
      v.DefinirValor("CODIGO", Valor(static_cast<long long>(v.ProximaChaveTemporaria())));
      v.DefinirValor("POSICAO_MACRO_ARVOREVISIVEL", alvo);
      v.DefinirValor("INVISIVEL", "F");
      v.Gravar();
    };
    // Function 01 shows function 02, and 02 shows its own field 0201, whose 'T' above gives the
    // way back.
    regra("01", "02");
    regra("02", "0201");
  }
  // The captions come in the order of Folhas, with the root first, so comparing the whole list
  // checks order, numbering and markers together.
  QStringList Legendas() const {
    QStringList r;
    for (const auto& f : tela->Folhas()) r << f->No->text(0);
    return r;
  }
  // QPointer turns null when the screen is destroyed, which lets the waits test for a deleted
  // screen and lets TearDown delete it again without effect.
  QPointer<TfrmMacros2Edita> tela;
  // Textos() gathers the message boxes shown during the whole test and is not emptied between
  // steps. Acrescentar queues the caption of the button that is to answer a coming question, so it
  // has to be called before the action that asks.
  teste_cliente::TRespondedor caixas_{};
};
TESTE_CLI_COMPARTILHADA(Macros2Edita);

TEST_F(Macros2Edita, NovaArvoreNumeradaComAVisibilidadeInicialERecusadaAoGravarLogo) {
  // The highest version is taken over the whole table, not just operation 9221, and must be read
  // before the editor opens. With 40 stored, the new tree gets 41.
  const long long maior = std::stoll(Texto("SELECT MAX(VERSAO) FROM MACROS"));
  ASSERT_NO_FATAL_FAILURE(Abrir(0, 0, "NOVA ARVORE"));
  EXPECT_EQ(tela->windowTitle().toStdString(), "Edição de Macros");
  // The root shows the name given to the constructor and function 01 is there without any input.
  // It has no " (*)" because it owns no visibility rule yet.
  EXPECT_EQ(Legendas(), (QStringList{"NOVA ARVORE", "01 - FUNÇÃO: VISIBILIDADE INICIAL"}));
  auto& cab = tela->qryMacros2();
  EXPECT_EQ(cab.ValorCampo("VERSAO").ComoInteiro(), maior + 1);
  EXPECT_EQ(cab.ValorCampo("CRC").ComoInteiro(), 1);
  EXPECT_EQ(cab.ValorCampo("STATUS").ComoTexto(), "E");
  // The picture is saved only when the variable names a folder; otherwise the test does the same
  // checks without it.
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS"))
    tela->grab().save(QString(pasta) + "/macros2_edita_nova.png");

  // Nothing was added to the new tree, so function 01 aims at no other function and the first
  // check stops the save.
  tela->btnSalvar->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas_.Textos().isEmpty(); }));
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Visibilidade Inicial tem que ter visibilidade para outra Função.");
  EXPECT_TRUE(tela->isVisible());
  // No header row exists for the name, so the check comes before anything is written.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROS WHERE CODIGO_OPERACAO = 9221 AND DESCRICAO = 'NOVA ARVORE'"), "0");
}

TEST_F(Macros2Edita, NovaArvoreQuePassaAsChecagensGravaCabecalhoENos) {
  ASSERT_NO_FATAL_FAILURE(Abrir(0, 0, "GRAVADA"));
  ASSERT_NO_FATAL_FAILURE(Completar(*tela));
  // Completar changed the datasets alone; the rebuild is what brings nodes 02 and 0201, and the "
  // (*)" of the two rule owners, into the captions.
  tela->MontarArvore();
  EXPECT_EQ(Legendas(), (QStringList{"GRAVADA", "01 - FUNÇÃO: VISIBILIDADE INICIAL (*)", "02 - FUNÇÃO: COLETA (*)",
                                     "02.01 - CAMPO: PESO []"}));
  // The code is read before the click, because the wait below accepts that the screen may be gone
  // afterwards. The queries that follow find the rows under this same code.
  const std::string codigo = tela->qryMacros2().ValorCampo("CODIGO").ComoTexto();
  tela->btnSalvar->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela || !tela->isVisible(); }));
  // A save that passes its checks is silent; should a box appear, its text is printed with the
  // failure.
  EXPECT_TRUE(caixas_.Textos().isEmpty()) << caixas_.Textos().join("|").toStdString();
  EXPECT_EQ(Texto("SELECT DESCRICAO || '/' || CRC || '/' || STATUS FROM MACROS WHERE CODIGO = " + codigo),
            "GRAVADA/1/E");
  // The join goes through the stored node codes, so it also shows that rules made under temporary
  // keys ended up with the right nodes. The LEFT JOIN keeps field 0201, which has no rule, as
  // "0201:-".
  EXPECT_EQ(Texto("SELECT A.POSICAO || ':' || COALESCE(V.POSICAO_MACRO_ARVOREVISIVEL, '-') FROM MACROS_ARVORE A "
                  "LEFT JOIN MACROS_VISIBILIDADE V ON V.CODIGO_MACRO_ARVORE = A.CODIGO WHERE A.CODIGO_MACRO = " +
                  codigo + " ORDER BY A.POSICAO"),
            "01:02,02:0201,0201:-");
}

TEST_F(Macros2Edita, ArvoreVigenteLegendasMenuDaRevisaoPendenteEEscolhaDaRaiz) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9321, 1));
  // " (*)" is not doubled; a field owning a dynamic table shows " (TD)".
  EXPECT_EQ(Legendas(), (QStringList{"VIGENTE", "01 - FUNÇÃO: VISIBILIDADE INICIAL", "02 - FUNÇÃO: COLETA (*)",
                                     "02.01 - CAMPO: PESO [] (TD)", "02.01.01 - VALOR VÁLIDO: 1 - CHEIO"}));
  // 9321 is in force, and 9322 with status 'E' in the same version 40 is the revision that is
  // pending.
  EXPECT_EQ(tela->StatusMacro(), "V");
  EXPECT_TRUE(tela->RevisaoPendente());
  // The hint: the node's targets, none for a node without rules.
  ASSERT_TRUE(tela->Selecionar("02"));
  // Rule 9771 of function 02 aims at 01, so the hint gives the full caption of 01, set off by a
  // carriage return.
  EXPECT_EQ(tela->trvMacros2->toolTip().toStdString(), "Visibilidade: \r01 - FUNÇÃO: VISIBILIDADE INICIAL");
  ASSERT_TRUE(tela->Selecionar("0201"));
  EXPECT_EQ(tela->trvMacros2->toolTip().toStdString(), "");
  // An action missing from visiveis must be hidden, so a case states the whole menu for its node
  // and not just a part of it.
  struct Caso {
    const char* posicao;
    std::vector<QAction*> visiveis;
  };
  // While the revision is pending, the items that insert, edit, delete or change visibility stay
  // hidden on every node tried here. What remains depends on the node: treatment rules on the root
  // ("00") and on a function, query rules and dynamic tables on a field, nothing on a valid value.
  const std::vector<Caso> casos = {
      {"00", {tela->miRegrasdeTratamento}},
      {"02", {tela->miRegrasdeTratamento}},
      {"0201", {tela->miRegrasdeConsulta, tela->miTabelasDinamicas}},
      {"020101", {}},
  };
  const std::vector<QAction*> todos = {
      tela->miInserirFuncao,   tela->miInserirCampo, tela->miInserirValorValido, tela->miEditar,
      tela->miExcluir,         tela->miVisibilidade, tela->miRegrasdeConsulta,   tela->miRegrasdeTratamento,
      tela->miTabelasDinamicas};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.posicao);
    ASSERT_TRUE(tela->Selecionar(c.posicao));
    // The call sets the visibility of the actions and returns whether there is a menu to show, so
    // it must come before the loop that reads them. For "020101" nothing is visible and it returns
    // false.
    EXPECT_EQ(tela->pmMacros2Popup_Popup(), !c.visiveis.empty());
    for (QAction* a : todos)
      EXPECT_EQ(a->isVisible(), std::find(c.visiveis.begin(), c.visiveis.end(), a) != c.visiveis.end())
          << a->objectName().toStdString();
  }
  // Giving tela another screen does not delete the one it points to, so the first editor is
  // destroyed here.
  delete tela.data();

  // Pick mode through the screens' factory, the caller naming the tree only: the root is refused
  // and the screen stays; a function is picked.
  cliente::RegistrarTelaMacros2Edita(*dm);
  // The factory returns the base form; the cast gives null if it made something else or nothing,
  // and the ASSERT stops the test before tela is used.
  tela = qobject_cast<TfrmMacros2Edita*>(cliente::TfrmFormSkinMDI::Criar("TfrmMacros2Edita", nullptr));
  ASSERT_TRUE(tela);
  // The code is set before show, so that it is known when the tree is loaded.
  tela->SetCodigo(9321);
  tela->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Folhas().size() > 1; }));
  // Neither operation nor mode was passed, so the pending revision has to be found from the tree's
  // code.
  EXPECT_TRUE(tela->RevisaoPendente());
  EXPECT_TRUE(tela->btnSelecionar->isVisible());
  ASSERT_TRUE(tela->Selecionar("00"));
  // The root stands for the macro itself and not for a node, so it cannot be the answer of pick
  // mode.
  tela->btnSelecionar->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas_.Textos().isEmpty(); }));
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Evento selecionado não é valido. Selecione outro evento");
  EXPECT_TRUE(tela->isVisible());
  ASSERT_TRUE(tela->Selecionar("02"));
  tela->btnSelecionar->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }));
  // The choice is read after the screen has closed, so closing in pick mode must hide the screen
  // and keep its selection. 9762 is the code of function 02.
  EXPECT_EQ(tela->NoSelecionado()->Codigo, 9762);
}

// The items the user opened stay open through a rebuild (their ancestors open with them); the
// others stay closed.
TEST_F(Macros2Edita, ItensAbertosContinuamAbertosAoReconstruir) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9321, 1));
  // Collapsing everything first gives a known start, whatever state the editor opens in.
  tela->trvMacros2->collapseAll();
  tela->Folha("0201")->No->setExpanded(true);
  tela->MontarArvore();
  // The items are looked up by position again after the rebuild instead of being kept as pointers.
  // Root and 02 were closed by collapseAll and are open now only as ancestors of 0201.
  EXPECT_TRUE(tela->Folha("00")->No->isExpanded());
  EXPECT_TRUE(tela->Folha("02")->No->isExpanded());
  EXPECT_TRUE(tela->Folha("0201")->No->isExpanded());
  // The root was left open by the rebuild and is not closed here; only 02 and 0201 must come back
  // closed.
  tela->Folha("0201")->No->setExpanded(false);
  tela->Folha("02")->No->setExpanded(false);
  tela->MontarArvore();
  EXPECT_FALSE(tela->Folha("02")->No->isExpanded());
  EXPECT_FALSE(tela->Folha("0201")->No->isExpanded());
}

// Deleting "0201" of the tree in force's revision in edition: the field with its valid value, its
// dynamic table and the rule aiming at it go; "0202" closes the gap and the rule aiming at it
// follows; the save stores it in place.
TEST_F(Macros2Edita, ExcluirLevaSubarvoreERegrasERenumeraOsIrmaos) {
  // The nodes move to 9322, since changing the tree in force would make a new revision instead of
  // storing in place. The three rules added to function 01 cover one outcome each: 9774 aims at 02
  // and stays as it is, 9772 aims at the deleted 0201 and goes, 9773 aims at 0202 and must be
  // changed to 0201.
  teste_cli::ExecutarLote(
      texto, {"UPDATE MACROS_ARVORE SET CODIGO_MACRO = 9322 WHERE CODIGO_MACRO = 9321",
              "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, "
              "RESTAURAR_VISIBILIDADE_ANTERIOR, APAGADO) VALUES (9765, 9322, '0202', 'C', 'TARA', 'T', 'F')",
              "INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) "
              "VALUES (9774, 9761, '02', 'F')",
              "INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) "
              "VALUES (9772, 9761, '0201', 'F')",
              "INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) "
              "VALUES (9773, 9761, '0202', 'F')"});
  ASSERT_NO_FATAL_FAILURE(Abrir(9322, 1));
  ASSERT_TRUE(tela->Selecionar("0201"));
  // The answer is queued first, because the question is asked and answered inside miExcluirClick.
  caixas_.Acrescentar("OK");
  tela->miExcluirClick();
  ASSERT_FALSE(caixas_.Textos().isEmpty());
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Deseja apagar o registro: Campo ?\r");
  // TARA took position 02.01. PESO, its valid value and its " (TD)" are gone, and function 01 has
  // " (*)" because two of its new rules are left.
  EXPECT_EQ(Legendas(), (QStringList{"VIGENTE", "01 - FUNÇÃO: VISIBILIDADE INICIAL (*)", "02 - FUNÇÃO: COLETA (*)",
                                     "02.01 - CAMPO: TARA []"}));
  // The selected node no longer exists, so the selection goes to its parent.
  EXPECT_EQ(tela->NoSelecionado()->Posicao, "02");
  tela->btnSalvar->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); })) << caixas_.Textos().join("|").toStdString();
  // TARA keeps its code 9765 and only its position changes, so rows that refer to it by code still
  // match. 9763 and 9764, the field and its valid value, are gone.
  EXPECT_EQ(Texto("SELECT CODIGO || ':' || POSICAO FROM MACROS_ARVORE WHERE CODIGO_MACRO = 9322 ORDER BY POSICAO"),
            "9761:01,9762:02,9765:0201");
  // Rule 9773 kept its code and now aims at 0201, while 9772, which had aimed at the old 0201, no
  // longer exists.
  EXPECT_EQ(Texto("SELECT CODIGO || ':' || POSICAO_MACRO_ARVOREVISIVEL FROM MACROS_VISIBILIDADE WHERE "
                  "CODIGO_MACRO_ARVORE IN (9761, 9762) ORDER BY CODIGO"),
            "9771:01,9773:0201,9774:02");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROS_TABELA_DINAMICA WHERE CODIGO = 9781"), "0");
  // In place: no revision was made.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROS WHERE CODIGO_OPERACAO = 9221"), "2");
}

// The tree in force (9321): expanding alone saves nothing that makes a revision; a description
// change makes revision 3 of version 40 in edition, the rows in force left as they were.
TEST_F(Macros2Edita, ArvoreVigenteSoRevisaComMudancaSignificativa) {
  // This picture of the rows in force is taken before any save and compared after both cases.
  const std::string vigente =
      "SELECT POSICAO || ':' || DESCRICAO FROM MACROS_ARVORE WHERE CODIGO_MACRO = 9321 ORDER BY POSICAO";
  const std::string antes = Texto(vigente);
  struct Caso {
    // The case name, whether the description is changed, and the revision numbers expected in the
    // database after the save.
    const char* nome;
    bool descricao;
    const char* revisoes;
  };
  // A way out for 02 and the initial visibility showing it: the checks pass.
  Executar("UPDATE MACROS_ARVORE SET RESTAURAR_VISIBILIDADE_ANTERIOR = 'T' WHERE CODIGO = 9763");
  Executar(
      "INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) "
      "VALUES (9774, 9761, '02', 'F')");
  // The order matters: the rows carry over from one case to the next, as SetUp does not run in
  // between. The case that must add nothing comes first, while the list is still "1,2".
  for (const Caso& c : {Caso{"só expandir", false, "1,2"}, Caso{"descrição", true, "1,2,3"}}) {
    SCOPED_TRACE(c.nome);
    ASSERT_NO_FATAL_FAILURE(Abrir(9321, 1));
    tela->trvMacros2->expandAll();
    tela->trvMacros2->collapseAll();
    if (c.descricao) {
      auto& nos = tela->qryMacros2Conf();
      // Editar works on the current row, so the field has to be located first.
      ASSERT_TRUE(nos.Localizar("POSICAO", {Valor("0201")}));
      nos.Editar();
      nos.DefinirValor("DESCRICAO", "PESO BRUTO");
      nos.Gravar();
    }
    tela->btnSalvar->click();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }));
    EXPECT_TRUE(caixas_.Textos().isEmpty()) << caixas_.Textos().join("|").toStdString();
    // AND binds tighter than OR, so this reads the trees of version 40 in edition plus 9321
    // itself. Revision 1 is 9321, 2 is the seeded 9322, and 3 appears only after the description
    // change.
    EXPECT_EQ(Texto("SELECT CRC FROM MACROS WHERE VERSAO = 40 AND STATUS = 'E' OR CODIGO = 9321 ORDER BY CRC"),
              c.revisoes);
    // Abrir would drop its hold on this screen without deleting it, so it goes before the next
    // pass.
    delete tela.data();
  }
  // The change was made on the editor of 9321, yet its rows must read exactly as before: the edit
  // went to the copy.
  EXPECT_EQ(Texto(vigente), antes);
  // The copy holds the whole tree, the valid value 020101 included, and differs in the one
  // description that was edited.
  EXPECT_EQ(Texto("SELECT A.POSICAO || ':' || A.DESCRICAO FROM MACROS_ARVORE A JOIN MACROS M ON M.CODIGO = "
                  "A.CODIGO_MACRO WHERE M.VERSAO = 40 AND M.CRC = 3 ORDER BY A.POSICAO"),
            "01:VISIBILIDADE INICIAL,02:COLETA (*),0201:PESO BRUTO,020101:CHEIO");
}

// A revision whose clone the database refuses keeps the screen open with the edits and says why.
TEST_F(Macros2Edita, RevisaoQueFalhaMantemATelaComAsAlteracoes) {
  // The trigger forces a conversion error by casting the text to an integer, and only for a node
  // with this description. Inserts of the other nodes pass, so the copy fails part way and not at
  // its first step by rule.
  Executar(
      "CREATE OR ALTER TRIGGER TESTE_MACROS2_FALHA FOR MACROS_ARVORE BEFORE INSERT AS BEGIN "
      "IF (NEW.DESCRICAO = 'FALHAR') THEN NEW.TAMANHO_MINIMO = CAST(NEW.DESCRICAO AS INTEGER); END");
  // Field 0201 gets a way out and function 01 a target, because otherwise a check would stop the
  // save before the copy is tried and the trigger would not be reached.
  Executar("UPDATE MACROS_ARVORE SET RESTAURAR_VISIBILIDADE_ANTERIOR = 'T' WHERE CODIGO = 9763");
  Executar(
      "INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) "
      "VALUES (9774, 9761, '02', 'F')");
  ASSERT_NO_FATAL_FAILURE(Abrir(9321, 1));
  auto& nos = tela->qryMacros2Conf();
  ASSERT_TRUE(nos.Localizar("POSICAO", {Valor("0201")}));
  nos.Editar();
  nos.DefinirValor("DESCRICAO", "FALHAR");
  nos.Gravar();
  tela->btnSalvar->click();
  const bool respondeu = teste_cliente::Aguardar([&] { return !caixas_.Textos().isEmpty(); });
  // The trigger is dropped before the ASSERT that may end the test; left in place it would stay in
  // the database for whatever runs next.
  Executar("DROP TRIGGER TESTE_MACROS2_FALHA");
  ASSERT_TRUE(respondeu);
  // Only the beginning is compared, as the rest of the message carries the reason for the failure.
  EXPECT_TRUE(caixas_.Textos().back().startsWith("Não foi possível criar a revisão da macro: "))
      << caixas_.Textos().back().toStdString();
  EXPECT_TRUE(tela->isVisible());
  // The edit is still in the dataset under the stored code 9763, so the user can correct it and
  // save again.
  ASSERT_TRUE(nos.Localizar("CODIGO", {Valor(9763)}));
  EXPECT_EQ(nos.ValorCampo("DESCRICAO").ComoTexto(), "FALHAR");
  // Still two trees: the header of the failed revision did not stay behind without its nodes.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROS WHERE CODIGO_OPERACAO = 9221"), "2");
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM MACROS_ARVORE WHERE CODIGO = 9763"), "PESO");
}

// The node dialogs through the editor's insert: a function typed at "1" is refused and stays open,
// then placed at 02; a field's description folded and its minimum size cut to its mask, then
// inserted under 02 with its vertical table's field type.
TEST_F(Macros2Edita, DialogosDosNosConferemEInserem) {
  // MATCHING makes this an update when the row already exists, so a leftover from an interrupted
  // run does no harm.
  Executar(
      "UPDATE OR INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, APAGADO) VALUES (9521, 1, 'PESAGEM', "
      "'F') MATCHING (CODIGO)");
  Executar(
      "UPDATE OR INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, MASCARA, TAMANHO, "
      "APAGADO) VALUES (9621, 9521, 'PESO', 'INTEIRO', '999', 3, 'F') MATCHING (CODIGO)");
  ASSERT_NO_FATAL_FAILURE(Abrir(0, 0, "DIALOGOS"));
  QStringList avisos;
  // The editor hands its dialog to this function instead of showing it and takes the result as
  // accepted or not. One function serves both inserts and tells them apart by the dialog's type.
  tela->MostrarDialogo = [&](QDialog& d) {
    if (auto* f = qobject_cast<cliente::TfrmMacros2FuncoesEdita*>(&d)) {
      // Function 01 always exists in a new tree, so the dialog proposes the next free place, 02.
      EXPECT_EQ(f->edtPosicao->text(), "02");
      f->edtDescricao->setText("COLETA");
      f->edtPosicao->setText("1");
      // The typed "1" is padded to "01", which belongs to the initial visibility, so this OK is
      // refused and the result stays Rejected. The second OK, with "02", is the one that accepts.
      f->btnOKClick();
      EXPECT_EQ(d.result(), QDialog::Rejected);
      EXPECT_EQ(f->edtPosicao->text(), "01");
      f->edtPosicao->setText("02");
      f->btnOKClick();
    } else if (auto* c = qobject_cast<cliente::TfrmMacros2ParamentosEdita*>(&d)) {
      EXPECT_EQ(c->lblOrigem->text(), "DIALOGOS");
      // The table comes before the field, since the second list is searched after a table is
      // chosen. If either text were missing, findText would give -1 and the type label would not
      // read "[INTEIRO]".
      c->cbTabela->setCurrentIndex(c->cbTabela->findText("PESAGEM"));
      c->cbCamposTabela->setCurrentIndex(c->cbCamposTabela->findText("PESO"));
      EXPECT_EQ(c->lblTipoDado->text(), "[INTEIRO]");
      c->edtDescricao->setText("Peso/Tara Ç");
      // A full mask takes no further character (with the message); Backspace still works.
      c->edtMascara->setText(QString(20, '9'));
      c->edtMascara->setCursorPosition(20);
      // The key event goes straight to the mask field, so no keyboard focus is needed on the
      // offscreen platform.
      const auto tecla = [&](int k, const QString& t) {
        QKeyEvent ev(QEvent::KeyPress, k, Qt::NoModifier, t);
        QCoreApplication::sendEvent(c->edtMascara, &ev);
      };
      tecla(Qt::Key_9, "9");
      EXPECT_EQ(c->edtMascara->text().size(), 20);
      // value() gives an empty string for an index out of range, so with no box shown this fails
      // as a comparison instead of reading past the list.
      EXPECT_EQ(caixas_.Textos().value(caixas_.Textos().size() - 1).toStdString(),
                "O campo \"Máscara\" não pode exceder 20 caracteres!");
      tecla(Qt::Key_Backspace, "\b");
      EXPECT_EQ(c->edtMascara->text().size(), 19);
      // The mask holds 3 characters and the minimum size is 5. The first OK therefore warns,
      // lowers the size to 3 and stays open; the second finds 3 against 3 and accepts.
      c->edtMascara->setText("999");
      c->spnTamanhoMinimo->setValue(5);
      c->btnOKClick();
      EXPECT_EQ(d.result(), QDialog::Rejected);
      // After the refused OK the slash has become an underscore and the cedilla is gone, while
      // upper and lower case are kept.
      EXPECT_EQ(c->edtDescricao->text(), "Peso_Tara C");
      EXPECT_EQ(c->spnTamanhoMinimo->value(), 3);
      c->btnOKClick();
    }
    // The copy is taken at the end of each dialog, so after the first insert it holds the boxes of
    // the function dialog alone.
    avisos = caixas_.Textos();
    return d.result() == QDialog::Accepted;
  };
  // The selected node is the parent of the new one: the root for a function, then 02 for the
  // field.
  ASSERT_TRUE(tela->Selecionar("00"));
  tela->miInserirClick(cliente::macros::TipoNoMacro2::Funcao);
  // The whole list is compared, so the function dialog showed this one message and no other.
  EXPECT_EQ(avisos, QStringList{"Posição inferior a Função de Visibilidade Inicial!"});
  ASSERT_TRUE(tela->Selecionar("02"));
  tela->miInserirClick(cliente::macros::TipoNoMacro2::Campo);
  EXPECT_EQ(avisos.back().toStdString(), "O tamanho mínimo do campo não pode ser maior que o tamanho da máscara.");
  // The brackets hold the type of the chosen table field, which is why the fields seeded without
  // one show "[]".
  EXPECT_EQ(Legendas(), (QStringList{"DIALOGOS", "01 - FUNÇÃO: VISIBILIDADE INICIAL", "02 - FUNÇÃO: COLETA",
                                     "02.01 - CAMPO: Peso_Tara C [INTEIRO]"}));
  auto& nos = tela->qryMacros2Conf();
  ASSERT_TRUE(nos.Localizar("POSICAO", {Valor("0201")}));
  EXPECT_EQ(nos.ValorCampo("CAMPO_TABELA").ComoInteiro(), 9621);
  EXPECT_EQ(nos.ValorCampo("TAMANHO_MINIMO").ComoInteiro(), 3);
  // Limpar does not cover these two tables, so the test removes its own rows, the field before its
  // table.
  Executar("DELETE FROM TAB_VERT_CAMPOS WHERE CODIGO = 9621");
  Executar("DELETE FROM TAB_VERT WHERE CODIGO = 9521");
}

// "0204" edited to position 02.02 among 0201-0205: old 0202 and 0203 move one place down with
// their subtrees, and the rule that aimed at 0204 follows it to 0202; stored in place on the
// revision in edition.
TEST_F(Macros2Edita, EditarComNovaPosicaoRenumeraIrmaosERegras) {
  // PESO, its valid value and its dynamic table are removed so that positions 0201 to 0205 are
  // free for the five fields below.
  std::vector<std::string> lote = {"UPDATE MACROS_ARVORE SET CODIGO_MACRO = 9322 WHERE CODIGO_MACRO = 9321",
                                   "DELETE FROM MACROS_TABELA_DINAMICA WHERE CODIGO = 9781",
                                   "DELETE FROM MACROS_ARVORE WHERE CODIGO IN (9763, 9764)"};
  // For i = 1 this gives node 9791, 'C1' at '0201'; for i = 5, node 9795, 'C5' at '0205'. The
  // descriptions keep the old numbers, which shows where each node came from after the move.
  for (int i = 1; i <= 5; ++i)
    lote.push_back(
        fmt::format("INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) "
                    "VALUES ({}, 9322, '020{}', 'C', 'C{}', 'F')",
                    9790 + i, i, i));
  // A valid value under 0203 shows that a moved sibling takes its children along.
  lote.push_back(
      "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, VALOR, APAGADO) "
      "VALUES (9796, 9322, '020301', 'V', 'V31', '1', 'F')");
  lote.push_back(
      "INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) "
      "VALUES (9774, 9761, '0204', 'F')");
  teste_cli::ExecutarLote(texto, lote);
  ASSERT_NO_FATAL_FAILURE(Abrir(9322, 1));
  // Returning true accepts the dialog without going through btnOKClick, so this test is about the
  // renumbering done by the editor.
  tela->MostrarDialogo = [&](QDialog& d) {
    auto* c = qobject_cast<cliente::TfrmMacros2ParamentosEdita*>(&d);
    if (!c) return false;
    // An edit moves a node among the five existing places, so the limit is the last of them,
    // 02.05, and not a sixth.
    EXPECT_EQ(c->Limite, "02.05");
    c->edtPosicao->setText("02.02");
    c->cbTabela->setCurrentIndex(c->cbTabela->count() - 1);
    c->cbCamposTabela->setCurrentIndex(c->cbCamposTabela->count() - 1);
    c->edtMascara->setText("99");
    return true;
  };
  ASSERT_TRUE(tela->Selecionar("0204"));
  tela->miEditarClick();
  tela->MostrarDialogo = nullptr;
  auto& nos = tela->qryMacros2Conf();
  std::string posicoes;
  // C4 goes from 0204 to 0202, C2 from 0202 to 0203 and C3 from 0203 to 0204 with V31 now at
  // 020401. C1 and C5 lie outside the range between old and new place and do not move. The walk
  // follows the new positions.
  for (nos.Primeiro(); !nos.Eof(); nos.Proximo())
    posicoes += nos.ValorCampo("DESCRICAO").ComoTexto() + ":" + nos.ValorCampo("POSICAO").ComoTexto() + " ";
  EXPECT_EQ(posicoes, "VISIBILIDADE INICIAL:01 COLETA (*):02 C1:0201 C4:0202 C2:0203 C3:0204 V31:020401 C5:0205 ");
  // Applying the header dataset also stores its nodes and rules, as the two queries below show.
  // The save button is not used, so its checks play no part.
  tela->qryMacros2().AplicarAtualizacoes();
  EXPECT_EQ(Texto("SELECT POSICAO_MACRO_ARVOREVISIVEL FROM MACROS_VISIBILIDADE WHERE CODIGO = 9774"), "0202");
  EXPECT_EQ(Texto("SELECT POSICAO FROM MACROS_ARVORE WHERE CODIGO = 9796"), "020401");
}

// The rule and dynamic-table dialogs on the revision in edition: an emptied query rule goes, an
// emptied treatment rule stays, a script longer than its column is cut to it, a dynamic table
// emptied goes with its " (TD)"; stored in place, nothing run.
TEST_F(Macros2Edita, RegrasETabelasDinamicas) {
  // Field 0201 starts with a query rule and function 02 with a treatment rule; valid value 020101
  // has none, so its case creates one.
  teste_cli::ExecutarLote(texto, {"UPDATE MACROS_ARVORE SET CODIGO_MACRO = 9322 WHERE CODIGO_MACRO = 9321",
                                  "INSERT INTO MACROS_CONSULTA (CODIGO, CODIGO_MACRO_ARVORE, SCRIPT_SQL) "
                                  "VALUES (9782, 9763, 'CONSULTA')",
                                  "INSERT INTO MACROS_CONSULTA (CODIGO, CODIGO_MACRO_ARVORE, SCRIPT_SQL) "
                                  "VALUES (9783, 9762, 'TRATAMENTO')"});
  ASSERT_NO_FATAL_FAILURE(Abrir(9322, 1));
  struct Caso {
    const char* posicao;
    bool tratamento;
    QString texto;
    const char* esperado;  // the node's stored script, "-" none
  };
  const QString longo(4000, QChar('x'));
  // Text of blanks counts as empty, so the first case removes the query rule. The same emptying on
  // a treatment rule leaves the old script in place. The 4000 characters of the last case are
  // stored as 3072.
  const std::vector<Caso> casos = {
      {"0201", false, "  ", "-"},
      {"02", true, "", "TRATAMENTO"},
      {"020101", false, longo, "3072"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.posicao);
    // The function refers to the current case and is replaced on each pass, and again after the
    // loop, so it is not called with a case that is gone.
    tela->MostrarDialogo = [&](QDialog& d) {
      // The cast to a reference throws if another dialog is opened, which fails the test at this
      // point.
      auto& r = dynamic_cast<cliente::TfrmRegrasConsulta&>(d);
      EXPECT_EQ(r.windowTitle(), c.tratamento ? "Regras de Tratamento" : "Regras de Consulta");
      r.mmoScript->setPlainText(c.texto);
      return true;
    };
    ASSERT_TRUE(tela->Selecionar(c.posicao));
    tela->miRegrasClick(c.tratamento);
  }
  // Both texts must count as empty for the table to go: one is cleared, the other holds only
  // blanks.
  tela->MostrarDialogo = [&](QDialog& d) {
    auto& t = dynamic_cast<cliente::TfrmMacros2TabelasDinamicasEdita&>(d);
    EXPECT_EQ(t.gbTabela->title(), "02.01 - PESO");
    t.mmoTeclado->clear();
    t.mmoPND->setPlainText("   ");
    t.actGravarExecute();
    return true;
  };
  ASSERT_TRUE(tela->Selecionar("0201"));
  EXPECT_TRUE(tela->Folha("0201")->No->text(0).endsWith(" (TD)"));
  tela->miTabelasDinamicasClick();
  // The marker is gone from the item at once, before anything is stored.
  EXPECT_EQ(tela->Folha("0201")->No->text(0), "02.01 - CAMPO: PESO []");
  tela->qryMacros2().AplicarAtualizacoes();
  // A script over 100 characters is shown as its length, so the cut one reads 3072 instead of
  // filling the result.
  EXPECT_EQ(Texto("SELECT A.POSICAO || ':' || COALESCE(CASE WHEN CHAR_LENGTH(C.SCRIPT_SQL) > 100 THEN "
                  "CAST(CHAR_LENGTH(C.SCRIPT_SQL) AS VARCHAR(10)) ELSE C.SCRIPT_SQL END, '-') FROM MACROS_ARVORE A "
                  "LEFT JOIN MACROS_CONSULTA C ON C.CODIGO_MACRO_ARVORE = A.CODIGO WHERE A.CODIGO_MACRO = 9322 "
                  "ORDER BY A.POSICAO"),
            "01:-,02:TRATAMENTO,0201:-,020101:3072");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROS_TABELA_DINAMICA WHERE CODIGO = 9781"), "0");
}

// The initial visibility's targets on the revision in edition: a valid value made visible brings
// its field and function; the function cannot go while the field is visible; cancelling (after the
// question) leaves the rules exactly as they were, saving keeps the three targets.
TEST_F(Macros2Edita, VisibilidadeComAncestraisRecusaEReversao) {
  // The added rule makes function 02 invisible from 01, so the dialog has an existing flag to turn
  // round, and a cancel has something to restore.
  teste_cli::ExecutarLote(texto, {"UPDATE MACROS_ARVORE SET CODIGO_MACRO = 9322 WHERE CODIGO_MACRO = 9321",
                                  "INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, "
                                  "POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) VALUES (9774, 9761, '02', 'T')"});
  // The rules of function 01 as one string, position plus the invisible flag. Node 01 must be
  // located first, because the rule dataset holds the rules of the current node. Sorting makes the
  // result independent of the order in which rules were added.
  const auto regras = [&] {
    std::vector<std::string> r;
    auto& nos = tela->qryMacros2Conf();
    auto& vis = tela->qryMacros2Visibilidade();
    if (!nos.Localizar("POSICAO", {Valor("01")})) return std::string();
    for (vis.Primeiro(); !vis.Eof(); vis.Proximo())
      r.push_back(vis.ValorCampo("POSICAO_MACRO_ARVOREVISIVEL").ComoTexto() + vis.ValorCampo("INVISIVEL").ComoTexto());
    std::sort(r.begin(), r.end());
    std::string t;
    for (const auto& x : r) t += x + " ";
    return t;
  };
  // Esc closes the dialog as "&Cancelar" does: after the question the rules go back.
  for (const int modo : {0, 2, 1}) {
    // Saving comes last in the list of modes, because it changes the stored rules and each pass
    // expects to start from "02T ".
    const bool salvar = modo == 1;
    SCOPED_TRACE(modo == 0 ? "cancelar" : modo == 1 ? "salvar" : "esc");
    ASSERT_NO_FATAL_FAILURE(Abrir(9322, 1));
    const std::string antes = regras();
    EXPECT_EQ(antes, "02T ");
    QString titulo, caixa;
    // The boxes of earlier passes are still in the list, so this count marks where those of this
    // pass begin.
    const int n0 = static_cast<int>(caixas_.Textos().size());
    tela->MostrarDialogo = [&](QDialog& d) {
      auto& v = dynamic_cast<cliente::TfrmMacros2VisibilidadeEdita&>(d);
      titulo = v.gbVisibilidade->title();
      EXPECT_TRUE(v.cbNovaVisibilidade->isEnabled());
      EXPECT_FALSE(v.cbVisibilidadeComplementar->isEnabled());
      // Showing the valid value alone would be of no use inside hidden parents, so its field 0201
      // and function 02 become visible too, and the invisible flag that 02 had is cleared.
      EXPECT_TRUE(v.Selecionar("020101"));
      v.miVisivelClick();
      for (const char* p : {"02", "0201", "020101"}) EXPECT_TRUE(v.Edicao().Visivel(p)) << p;
      EXPECT_FALSE(v.Edicao().Invisivel("02"));
      // A second click on a visible node asks to remove its visibility. With 0201 and 020101 still
      // visible this is refused, and 02 stays visible.
      EXPECT_TRUE(v.Selecionar("02"));
      v.miVisivelClick();
      caixa = caixas_.Textos().value(n0);
      EXPECT_TRUE(v.Edicao().Visivel("02"));
      if (salvar) {
        v.actGravarExecute();
      } else {
        // The answer is queued only for the two cancelling modes, since saving asks nothing.
        caixas_.Acrescentar("&Sim");
        if (modo == 2) {
          QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
          QCoreApplication::sendEvent(&v, &esc);
        } else {
          v.btnCancelarClick();
        }
        EXPECT_EQ(caixas_.Textos().value(n0 + 1).toStdString(), "Tem certeza de que deseja abandonar as alterações?");
      }
      return salvar;
    };
    ASSERT_TRUE(tela->Selecionar("01"));
    tela->miVisibilidadeClick();
    EXPECT_EQ(titulo.toStdString(), "Visibilidade: 01 - FUNÇÃO: VISIBILIDADE INICIAL");
    EXPECT_EQ(caixa.toStdString(),
              "Não é possível remover a visibilidade da Função enquanto algum elemento da mesma estiver visível!");
    // Plain text order puts digits before letters, so "020101F" comes ahead of "0201F" and "02F".
    // After a cancel the string must equal the one read before the dialog.
    EXPECT_EQ(regras(), salvar ? "020101F 0201F 02F " : antes);
    // Changes are also applied after a cancel, which shows that no reverted rule was left waiting
    // to be stored. The query orders by position, hence the other order of the same three rules.
    tela->qryMacros2().AplicarAtualizacoes();
    EXPECT_EQ(
        Texto("SELECT LIST(POSICAO_MACRO_ARVOREVISIVEL || INVISIVEL, ' ') FROM (SELECT POSICAO_MACRO_ARVOREVISIVEL, "
              "INVISIVEL FROM MACROS_VISIBILIDADE WHERE CODIGO_MACRO_ARVORE = 9761 ORDER BY 1)"),
        salvar ? "02F 0201F 020101F" : "02T");
    delete tela.data();
  }
}

// Two clients open a new tree at once (both read the same next version); the second save meets
// the first's pair in the database, reads the numbers again and stores the next version.
TEST_F(Macros2Edita, DoisClientesCriandoAoMesmoTempoTemVersoesDiferentes) {
  ASSERT_NO_FATAL_FAILURE(Abrir(0, 0, "PRIMEIRA"));
  // The second editor opens before the first is saved, so both read the same highest version and
  // hold the same number.
  QPointer<TfrmMacros2Edita> outra = new TfrmMacros2Edita(nullptr, *dm, 9221, 0, 0, "SEGUNDA");
  outra->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return outra->Folhas().size() > 1; }));
  EXPECT_EQ(outra->qryMacros2().ValorCampo("VERSAO").ComoInteiro(),
            tela->qryMacros2().ValorCampo("VERSAO").ComoInteiro());
  ASSERT_NO_FATAL_FAILURE(Completar(*tela));
  ASSERT_NO_FATAL_FAILURE(Completar(*outra));
  tela->btnSalvar->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }));
  // The version held here was taken by the first save. The editor must renumber and store without
  // a box, which the empty list of texts below confirms.
  outra->btnSalvar->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !outra->isVisible(); }));
  delete outra.data();
  EXPECT_TRUE(caixas_.Textos().isEmpty()) << caixas_.Textos().join("|").toStdString();
  // Versions are shown relative to the lowest new one, so the test does not depend on what is
  // stored: 41 and 42 read 0 and 1. The conditions on CRC and STATUS keep 9321 and 9322 out of
  // that minimum.
  const std::string v = Texto(
      "SELECT LIST(DESCRICAO || ':' || (VERSAO - (SELECT MIN(VERSAO) FROM MACROS WHERE "
      "CODIGO_OPERACAO = 9221 AND CRC = 1 AND STATUS = 'E')) || ':' || CRC, ' ') FROM "
      "(SELECT DESCRICAO, VERSAO, CRC FROM MACROS WHERE CODIGO_OPERACAO = 9221 AND STATUS = 'E' "
      "AND DESCRICAO <> 'VIGENTE' ORDER BY VERSAO)");
  EXPECT_EQ(v, "PRIMEIRA:0:1 SEGUNDA:1:1");
}

}  // namespace

namespace {

// The operation editor's "Macros II" tab: its pages, the search with a quote in the text, the
// warning when editing a tree in force whose revision is in edition, and delete refused while an
// alarm event points into the tree, done after the question otherwise.
TEST_F(Macros2Edita, AbaMacros2PaginasBuscaEdicaoEExclusao) {
  QPointer<cliente::TfrmOperacoesMacros2> aba = new cliente::TfrmOperacoesMacros2(nullptr, *dm);
  int abertos = 0;
  // The editor is counted and not shown; returning false stands for a dialog closed without
  // saving.
  aba->MostrarDialogo = [&](QDialog& d) {
    ++abertos;
    EXPECT_TRUE(qobject_cast<TfrmMacros2Edita*>(&d));
    return false;
  };
  aba->AbrirOperacao(9221);
  // The first page lists the trees in edition, here 9322 with revision 2 in the third column; the
  // second page lists those in force, 9321 with revision 1.
  ASSERT_EQ(aba->grdOperacoesMacros2->rowCount(), 1);
  EXPECT_EQ(aba->grdOperacoesMacros2->item(0, 2)->text(), "2");
  aba->pgcMacros2->setCurrentIndex(1);
  ASSERT_EQ(aba->grdOperacoesMacros2->rowCount(), 1);
  EXPECT_EQ(aba->grdOperacoesMacros2->item(0, 2)->text(), "1");
  // The quote is taken as part of the text: no tree matches and the search does not fail. The next
  // search finds VIGENTE from "gen", so it ignores case and matches inside the name.
  aba->Buscar("VIG'");
  EXPECT_EQ(aba->grdOperacoesMacros2->rowCount(), 0);
  aba->Buscar("gen");
  ASSERT_EQ(aba->grdOperacoesMacros2->rowCount(), 1);
  aba->actEditaMacro2Execute();
  ASSERT_FALSE(caixas_.Textos().isEmpty());
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "As alterações efetuadas não serão replicadas na macro em Edição.");
  // The message is a warning and not a refusal; the editor opened after it.
  EXPECT_EQ(abertos, 1);

  // The event points at function 02 of tree 9321, which is enough to block the deletion of the
  // whole tree.
  Executar(
      "INSERT INTO ALARMES_EVENTOS (CODIGO, ORIGEM_EVENTO, CODIGOMACRO, CODIGOFUNCAO) VALUES (9802, 'MC2', 9321, "
      "9762)");
  aba->actApagaMacro2Execute();
  // The event is removed at once, since Limpar does not cover this table and the second attempt
  // needs it gone.
  Executar("DELETE FROM ALARMES_EVENTOS WHERE CODIGO = 9802");
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Macro com alarme associado, não é possível excluir.");
  EXPECT_EQ(Texto("SELECT APAGADO FROM MACROS WHERE CODIGO = 9321"), "F");
  caixas_.Acrescentar("&Sim");
  aba->actApagaMacro2Execute();
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Deseja excluir o registro?");
  // The deletion is a mark: the row stays with APAGADO 'T' and drops out of the grid.
  EXPECT_EQ(Texto("SELECT APAGADO FROM MACROS WHERE CODIGO = 9321"), "T");
  EXPECT_EQ(aba->grdOperacoesMacros2->rowCount(), 0);
  delete aba.data();
}

}  // namespace

namespace {

// Activation behind the hashed lock: a wrong password and an impossible date change nothing; the
// right one puts the revision in edition in force from the chosen moment and finishes the tree in
// force of its version.
TEST_F(Macros2Edita, AtivacaoAtrasDaSenha) {
  {
    // The setting holds a hash while the dialog receives the plain text. The block ends the use of
    // the file before the tab is created.
    auto ini = dm->AbrirArquivoConfiguracao();
    ini->GravarTexto("Seguranca", "SenhaAtivarMacro", teste_cli::Hash("ativar 74"));
    ini->Salvar();
  }
  QPointer<cliente::TfrmOperacoesMacros2> aba = new cliente::TfrmOperacoesMacros2(nullptr, *dm);
  aba->AbrirOperacao(9221);
  // The state of both trees as one string. COALESCE is needed because joining a null with || gives
  // null, and an empty activation moment would otherwise lose the whole entry.
  const std::string estado =
      "SELECT LIST(CODIGO || STATUS || COALESCE(ALTERADO, '-') || COALESCE(CAST("
      "DATAHORA_ATIVACAO AS VARCHAR(24)), '-'), ' ') FROM (SELECT * FROM MACROS WHERE "
      "CODIGO IN (9321, 9322) ORDER BY CODIGO)";
  const std::string antes = Texto(estado);
  struct Caso {
    const char* senha;
    const char* data;
    const char* mensagem;
  };
  // Each case fails for one reason: the first has a valid date with the wrong password, the second
  // the right password with 31 February.
  for (const Caso& c :
       {Caso{"outra", "20/12/2026", "Acesso Negado!"}, Caso{"ativar 74", "31/02/2026", "Verificar data de Ativação"}}) {
    SCOPED_TRACE(c.mensagem);
    aba->MostrarDialogo = [&](QDialog& d) {
      auto& s = dynamic_cast<cliente::TfrmConfirmarSenhaTecnologia&>(d);
      s.EdtSenha->setText(c.senha);
      s.EdtDataAtivacao->setText(c.data);
      s.EdtHoraAtivacao->setText("06:30");
      return true;
    };
    aba->acAtivaMacroExecute();
    ASSERT_FALSE(caixas_.Textos().isEmpty());
    EXPECT_EQ(caixas_.Textos().back().toStdString(), c.mensagem);
    EXPECT_EQ(Texto(estado), antes);
  }
  // The refusals above are still in the list, so the count before the third attempt shows whether
  // it added a box.
  const int n = static_cast<int>(caixas_.Textos().size());
  aba->MostrarDialogo = [&](QDialog& d) {
    auto& s = dynamic_cast<cliente::TfrmConfirmarSenhaTecnologia&>(d);
    s.EdtSenha->setText("ativar 74");
    s.EdtDataAtivacao->setText("21/12/2026");
    s.EdtHoraAtivacao->setText("06:30");
    return true;
  };
  aba->acAtivaMacroExecute();
  EXPECT_EQ(caixas_.Textos().size(), n) << caixas_.Textos().join("|").toStdString();
  // 9321 is finished ('F') with ALTERADO 'T' and no activation moment; 9322 is in force ('V') with
  // ALTERADO 'F' and the typed date and time.
  EXPECT_EQ(Texto(estado), "9321FT- 9322VF2026-12-21 06:30:00.0000");
  // The tab moves to the page of trees in force, where the activated one now belongs.
  EXPECT_EQ(aba->pgcMacros2->currentIndex(), 1);
  delete aba.data();
}

}  // namespace

namespace {

// "Clonar": a name the list already has is refused; a tree of the company copied with a new name
// lands in this operation with the next version, revision 1, in edition, with its nodes.
TEST_F(Macros2Edita, ClonarComProximaVersao) {
  QPointer<cliente::TfrmOperacoesMacros2> aba = new cliente::TfrmOperacoesMacros2(nullptr, *dm);
  aba->AbrirOperacao(9221);
  // Read before the copy is made, so that the new version can be checked as a difference of 1.
  const long long maior = std::stoll(Texto("SELECT MAX(VERSAO) FROM MACROS"));
  QStringList recusas;
  // One dialog takes three attempts: no source chosen, a name already used, then a valid pair. It
  // stays open after the two refusals.
  aba->MostrarDialogo = [&](QDialog& d) {
    auto& c = dynamic_cast<cliente::TfrmClonagemMacros2&>(d);
    EXPECT_EQ(c.cmbOriginal->itemText(0), "--Escolha--");
    // findData gives -1 when the tree is missing and 0 is the placeholder, so a real entry is
    // above 0.
    const int i = c.cmbOriginal->findData(9321);
    EXPECT_GT(i, 0);
    EXPECT_EQ(c.cmbOriginal->itemText(i).toStdString(), "VIGENTE - OPERAÇÃO: EDITOR");
    c.edtNovo->setText("copia");
    c.btnClonarClick();
    // The last box is noted right after each click, before the next attempt adds another.
    recusas << caixas_.Textos().value(caixas_.Textos().size() - 1);
    c.cmbOriginal->setCurrentIndex(i);
    // The lower case name is refused against VIGENTE, so the comparison ignores case.
    c.edtNovo->setText("vigente");
    c.btnClonarClick();
    recusas << caixas_.Textos().value(caixas_.Textos().size() - 1);
    c.edtNovo->setText("COPIA");
    c.btnClonarClick();
    return c.result() == QDialog::Accepted;
  };
  aba->btnClonarMacros2Click();
  EXPECT_EQ(recusas, (QStringList{"Escolha a macro de origem.", "Já existe uma macro com este nome."}));
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Clonagem da macro concluída com sucesso.");
  const std::string nova = Texto("SELECT CODIGO FROM MACROS WHERE CODIGO_OPERACAO = 9221 AND DESCRICAO = 'COPIA'");
  ASSERT_FALSE(nova.empty());
  // The source was in force, but the copy starts as revision 1 in edition, one version above the
  // highest stored.
  EXPECT_EQ(Texto("SELECT (VERSAO - " + std::to_string(maior) +
                  ") || '/' || CRC || '/' || STATUS FROM MACROS WHERE "
                  "CODIGO = " +
                  nova),
            "1/1/E");
  EXPECT_EQ(Texto("SELECT LIST(POSICAO, ',') FROM (SELECT POSICAO FROM MACROS_ARVORE WHERE CODIGO_MACRO = " + nova +
                  " ORDER BY POSICAO)"),
            "01,02,0201,020101");
  // The page of trees in edition now lists 9322 and the copy.
  EXPECT_EQ(aba->grdOperacoesMacros2->rowCount(), 2);
  delete aba.data();
}

}  // namespace

namespace {

// "Enviar": the typed units reach the server's send as typed; a send it takes shows nothing.
TEST_F(Macros2Edita, EnviarAsUnidadesDigitadas) {
  QPointer<cliente::TfrmOperacoesMacros2> aba = new cliente::TfrmOperacoesMacros2(nullptr, *dm);
  aba->AbrirOperacao(9221);
  // The second page selects the tree in force, 9321, as the one to send.
  aba->pgcMacros2->setCurrentIndex(1);
  ASSERT_EQ(aba->grdOperacoesMacros2->rowCount(), 1);
  aba->MostrarDialogo = [&](QDialog& d) {
    auto& i = dynamic_cast<cliente::TfrmInformarDescricao&>(d);
    EXPECT_EQ(i.windowTitle(), "Informe");
    i.edtDescricao->setText("N0000012");
    return true;
  };
  aba->btnEnviarMacroClick();
  EXPECT_TRUE(caixas_.Textos().isEmpty()) << caixas_.Textos().join("|").toStdString();
  delete aba.data();
}

}  // namespace
