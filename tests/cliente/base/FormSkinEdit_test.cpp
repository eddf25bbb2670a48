// The record editor base over a small in-memory data source: the three modes, the queued data
// loading, the save (what reaches the source, Salvou, the record's code), the abandon question,
// and the Enter and Esc keys.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "cliente/base/uMaiusculasAoDigitar.h"
#include "cliente/base/unFormSkinEdit.h"
#include "cliente/base/unFormSkinMDI.h"
#include "tests/cliente/base/qt_suporte.h"

using namespace cliente;
using namespace teste_cliente;
using namespace tabelas;

namespace {

// Companies held in memory; applies record what was sent.
class TFonteMemoria : public FonteDados {
public:
  // The request's parameters are not looked at: whatever code is asked for, the record is company
  // 7. The master's packet comes first, followed by one packet for each name in Detalhes, in the
  // order asked.
  std::vector<Pacote> Abrir(const PedidoAbertura& pedido) override {
    Pacote p;
    p.Nome = pedido.Tabela;
    DefCampo codigo;
    codigo.Nome = "CODIGO";
    codigo.Tipo = TipoCampo::Inteiro;
    codigo.Chave = true;
    DefCampo nome;
    nome.Nome = "NOME";
    DefCampo obs;
    obs.Nome = "OBSERVACAO";
    DefCampo frota;
    frota.Nome = "FROTA";
    frota.Tipo = TipoCampo::Inteiro;
    DefCampo ativo;
    ativo.Nome = "ATIVO";
    p.Campos = {codigo, nome, obs, frota, ativo};
    // The values follow the order of p.Campos. The tests rely on these positions when they read
    // Novos: 1 is NOME, 2 is OBSERVACAO and 4 is ATIVO, so a field inserted in the middle shifts
    // their indexes.
    p.Linhas.push_back({Valor(7), Valor("NORVALE"), Valor("linha 1"), Valor(12), Valor("T")});
    std::vector<Pacote> pacotes{p};
    // Inside the loop nome is the detail's name and hides the field definition above, which
    // p.Campos has already copied.
    for (const auto& nome : pedido.Detalhes) {
      // The company's contacts, linked by CODIGOEMPRESA.
      Pacote d;
      d.Nome = nome;
      DefCampo chave;
      chave.Nome = "CODIGO";
      chave.Tipo = TipoCampo::Inteiro;
      chave.Chave = true;
      DefCampo empresa;
      empresa.Nome = "CODIGOEMPRESA";
      empresa.Tipo = TipoCampo::Inteiro;
      DefCampo contato;
      contato.Nome = "CONTATO";
      d.Campos = {chave, empresa, contato};
      // The 7 in CODIGOEMPRESA matches the CODIGO of the company row; the link between the two
      // tables depends on both staying equal.
      d.Linhas.push_back({Valor(1), Valor(7), Valor("ANA")});
      pacotes.push_back(d);
    }
    return pacotes;
  }
  // A refused call throws before anything is stored, so enviados holds only accepted deltas. The
  // empty answer hands no values back to the tables.
  std::vector<RespostaTabela> Aplicar(const std::vector<Delta>& deltas) override {
    if (falhar) throw EDatabaseError("gravação recusada");
    enviados.insert(enviados.end(), deltas.begin(), deltas.end());
    return {};
  }
  std::vector<Delta> enviados;
  bool falhar = false;
};

// A small editor with one control of each kind bound to the company table. The table is a member,
// so it does not exist yet while the base constructor runs; that is why the binding is done by
// Montar in the constructor bodies.
class TfrmEmpresaTesteEdit : public TfrmFormSkinEdit {
public:
  // The single value 3 is what a test later expects to find in Valores. In the tests, modo 1 edits
  // the record and modo 2 only shows it.
  TfrmEmpresaTesteEdit(QWidget* dono, std::shared_ptr<TFonteMemoria> fonte, int codigo, int modo)
      : TfrmFormSkinEdit(dono, "TfrmEmpresaTesteEdit", codigo, {QVariant(3)}, modo), tabela("Empresas", fonte) {
    Montar();
  }
  // Takes neither code nor mode; whoever creates the editor this way has to supply them
  // afterwards, as EditarRegistro does.
  TfrmEmpresaTesteEdit(QWidget* dono, std::shared_ptr<TFonteMemoria> fonte)
      : TfrmFormSkinEdit(dono, "TfrmEmpresaTesteEdit"), tabela("Empresas", fonte) {
    Montar();
  }
  // The code is set as a parameter before the table opens, and the controls are filled only once
  // there is a row to show. The counter tells a loaded editor from one that never loaded, and
  // Executar waits on it.
  void CarregarDados() override {
    ++carregamentos;
    tabela.DefinirParametro("CODIGO", Codigo);
    tabela.Abrir();
    ExibirCampos();
  }

  Tabela tabela;
  // The controls are created in Montar as children of the dialog, which deletes them; these
  // pointers own nothing.
  QLineEdit* edtNome;
  QPlainTextEdit* mmoObservacao;
  QSpinBox* speFrota;
  QCheckBox* chkAtivo;
  int carregamentos = 0;

private:
  void Montar() {
    // Ligar receives just a control and a field name, so the table is made known to the base
    // first.
    DefinirTabela(&tabela);
    edtNome = new QLineEdit(this);
    mmoObservacao = new QPlainTextEdit(this);
    speFrota = new QSpinBox(this);
    chkAtivo = new QCheckBox("Ativo", this);
    // The element type is spelled out because the four pointers have different classes and a bare
    // braced list could not be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{edtNome, mmoObservacao, speFrota, chkAtivo})
      layout()->addWidget(w);
    Ligar(edtNome, "NOME");
    Ligar(mmoObservacao, "OBSERVACAO");
    Ligar(speFrota, "FROTA");
    Ligar(chkAtivo, "ATIVO");
  }
};

// Runs `passos` once the dialog is shown and loaded, then answers whatever it left open.
int Executar(TfrmEmpresaTesteEdit& frm, std::function<void()> passos) {
  // Queued before exec, which blocks, so the steps run inside the dialog's own event loop. With
  // frm as context the timer is dropped if the dialog is destroyed first.
  QTimer::singleShot(0, &frm, [&frm, passos] {
    // Being visible is not enough: the loading is queued too, and this timer may fire before it.
    Aguardar([&] { return frm.isVisible() && frm.carregamentos > 0; });
    passos();
  });
  // Returns only when the dialog closes, so passos has to end it by saving or cancelling;
  // otherwise the test hangs here.
  return frm.exec();
}

class FormSkinEditTest : public ::testing::Test {
protected:
  // Google Test builds a new fixture for each test, so enviados starts empty and falhar starts
  // false every time.
  std::shared_ptr<TFonteMemoria> fonte = std::make_shared<TFonteMemoria>();
};

TEST_F(FormSkinEditTest, DigitarESalvarEnviaORegistro) {
  TfrmEmpresaTesteEdit frm(nullptr, fonte, 7, 1);
  EXPECT_EQ(frm.carregamentos, 0) << "the loading is queued, not run by the constructor";
  EXPECT_EQ(frm.Valores, QVariantList{QVariant(3)});
  const int resultado = Executar(frm, [&] {
    EXPECT_EQ(frm.edtNome->text(), "NORVALE");
    EXPECT_TRUE(frm.chkAtivo->isChecked());
    frm.edtNome->setFocus();
    QTest::keyClicks(frm.edtNome, " LTDA");
    frm.chkAtivo->click();
    // click() on the check box does not move the focus, so the name edit still has it when Ctrl+S
    // arrives. The save must therefore pick up text that no focus change has confirmed: "NORVALE"
    // plus " LTDA".
    QTest::keyClick(frm.edtNome, Qt::Key_S, Qt::ControlModifier);
  });
  EXPECT_EQ(resultado, QDialog::Accepted);
  EXPECT_TRUE(frm.Salvou);
  EXPECT_EQ(frm.Codigo, 7);
  EXPECT_EQ(frm.carregamentos, 1);
  // The sizes are asserted, not just expected, because the lines below index into these vectors.
  ASSERT_EQ(fonte->enviados.size(), 1u);
  ASSERT_EQ(fonte->enviados[0].Linhas.size(), 1u);
  const auto& novos = fonte->enviados[0].Linhas[0].Novos;
  EXPECT_EQ(novos[1], Valor("NORVALE LTDA"));
  EXPECT_EQ(novos[4], Valor("F"));
}

// Accepted alone does not mean something was written: with nothing changed the dialog still closes
// as accepted, and Salvou tells the difference.
TEST_F(FormSkinEditTest, SalvarSemAlteracaoNaoEnviaNada) {
  TfrmEmpresaTesteEdit frm(nullptr, fonte, 7, 1);
  EXPECT_EQ(Executar(frm, [&] { frm.btnSalvar->click(); }), QDialog::Accepted);
  EXPECT_FALSE(frm.Salvou);
  EXPECT_TRUE(fonte->enviados.empty());
}

TEST_F(FormSkinEditTest, ErroAoGravarDeixaODialogoAberto) {
  fonte->falhar = true;
  TfrmEmpresaTesteEdit frm(nullptr, fonte, 7, 1);
  std::string logado;
  // The hook outlives this test and captures a local by reference, so it is cleared below before
  // logado goes out of scope.
  GanchosSessao().LogCritico = [&](const std::string& t) { logado = t; };
  // The typed X is still pending after the failed save, so Cancelar asks before closing and this
  // is the answer.
  TRespondedor respostas({"&Sim"});
  const int resultado = Executar(frm, [&] {
    QTest::keyClicks(frm.edtNome, "X");
    frm.btnSalvar->click();
    EXPECT_TRUE(frm.isVisible()) << "a failed save keeps the dialog";
    EXPECT_EQ(frm.edtNome->text(), "NORVALEX");
    frm.btnCancelar->click();
  });
  GanchosSessao().LogCritico = nullptr;
  EXPECT_EQ(resultado, QDialog::Rejected);
  EXPECT_NE(logado.find("gravação recusada"), std::string::npos);
}

TEST_F(FormSkinEditTest, ModoVisualizacaoSoDeixaSair) {
  TfrmEmpresaTesteEdit frm(nullptr, fonte, 7, 2);
  TRespondedor respostas;
  const int resultado = Executar(frm, [&] {
    EXPECT_FALSE(frm.actGravar->isEnabled());
    for (QWidget* w :
         std::initializer_list<QWidget*>{frm.edtNome, frm.mmoObservacao, frm.speFrota, frm.chkAtivo, frm.btnSalvar})
      EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(frm.btnCancelar->isEnabled());
    QTest::keyClick(&frm, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(frm.isVisible()) << "Ctrl+S does nothing";
    // Esc is sent to the button because the edits are disabled in this mode.
    QTest::keyClick(frm.btnCancelar, Qt::Key_Escape);
  });
  EXPECT_EQ(resultado, QDialog::Rejected);
  EXPECT_TRUE(respostas.Textos().isEmpty()) << "nothing pending, no question";
  EXPECT_TRUE(fonte->enviados.empty());
}

// Cancelar on a record opened for editing and left as read asks nothing, whether no control was
// touched or a change was typed and undone (the row is in edit state with its values as read).
TEST_F(FormSkinEditTest, CancelarSemAlteracaoNaoPergunta) {
  for (const bool digitar : {false, true}) {
    TfrmEmpresaTesteEdit frm(nullptr, fonte, 7, 1);
    TRespondedor respostas;
    const int resultado = Executar(frm, [&] {
      if (digitar) {
        frm.edtNome->setFocus();
        QTest::keyClicks(frm.edtNome, "Z");
        // Takes the Z back out, leaving "NORVALE" again after a real edit, so the comparison has
        // to be by value and not by whether a key was pressed.
        QTest::keyClick(frm.edtNome, Qt::Key_Backspace);
        EXPECT_EQ(frm.edtNome->text(), "NORVALE");
      }
      frm.btnCancelar->click();
    });
    EXPECT_EQ(resultado, QDialog::Rejected) << digitar;
    EXPECT_EQ(respostas.Textos(), QStringList{}) << digitar;
    EXPECT_EQ(frm.tabela.ValorCampo("NOME"), Valor("NORVALE")) << digitar;
    EXPECT_FALSE(frm.tabela.TemAlteracoesPendentes()) << digitar;
  }
  EXPECT_TRUE(fonte->enviados.empty());
}

TEST_F(FormSkinEditTest, AbandonarPerguntaAntes) {
  TfrmEmpresaTesteEdit frm(nullptr, fonte, 7, 1);
  // The answers are used in order: the first Esc is refused and the editor stays with "NORVALEZ",
  // the second is confirmed and closes it.
  TRespondedor respostas({"&Não", "&Sim"});
  const int resultado = Executar(frm, [&] {
    frm.edtNome->setFocus();
    QTest::keyClicks(frm.edtNome, "Z");
    QTest::keyClick(frm.edtNome, Qt::Key_Escape);
    EXPECT_TRUE(Aguardar([&] { return respostas.Textos().size() == 1; }));
    EXPECT_TRUE(frm.isVisible()) << "\"&Não\" keeps the dialog";
    EXPECT_EQ(frm.edtNome->text(), "NORVALEZ");
    QTest::keyClick(frm.edtNome, Qt::Key_Escape);
  });
  EXPECT_EQ(resultado, QDialog::Rejected);
  EXPECT_EQ(respostas.Textos(), (QStringList{"Tem certeza de que deseja abandonar as alterações?",
                                             "Tem certeza de que deseja abandonar as alterações?"}));
  // The edit had shown "NORVALEZ"; the table is back to the value read from the source.
  EXPECT_EQ(frm.tabela.ValorCampo("NOME"), Valor("NORVALE")) << "the changes are discarded";
  EXPECT_FALSE(frm.tabela.TemAlteracoesPendentes());
  EXPECT_TRUE(fonte->enviados.empty());
}

TEST_F(FormSkinEditTest, EnterPassaAoProximoMenosNoMemo) {
  TfrmEmpresaTesteEdit frm(nullptr, fonte, 7, 1);
  TRespondedor respostas({"&Sim"});
  Executar(frm, [&] {
    // A widget reports hasFocus only while its window is the active one, which the focus checks
    // below depend on.
    frm.activateWindow();
    frm.mmoObservacao->setFocus();
    QTest::keyClick(frm.mmoObservacao, Qt::Key_Return);
    EXPECT_EQ(frm.mmoObservacao->toPlainText(), "linha 1") << "no line inserted";
    EXPECT_TRUE(frm.mmoObservacao->hasFocus());
    frm.edtNome->setFocus();
    QTest::keyClick(frm.edtNome, Qt::Key_Return);
    EXPECT_FALSE(frm.edtNome->hasFocus()) << "Enter moves on";
    EXPECT_TRUE(frm.isVisible()) << "Enter never closes the editor";
    frm.actCancelarExecute();
  });
}

TEST_F(FormSkinEditTest, ConstrutorSimplesNuncaCarrega) {
  TfrmFormSkinMDI frame;
  // Starts at -1 so that the final check for 0 also proves that the steps inside the timer ran.
  int carregamentos = -1;
  TRespondedor respostas;
  const int resultado = frame.EditarRegistro(
      nullptr,
      [&](QWidget* dono) {
        auto* frm = new TfrmEmpresaTesteEdit(dono, fonte);
        // Executar cannot serve here, since it waits for a load that this test expects never to
        // happen.
        QTimer::singleShot(0, frm, [frm, &carregamentos] {
          Aguardar([&] { return frm->isVisible(); });
          // Gives a queued load, if there were one, its chance to run before the count is taken.
          QCoreApplication::processEvents();
          carregamentos = frm->carregamentos;
          EXPECT_EQ(frm->Codigo, 9);
          EXPECT_FALSE(frm->actGravar->isEnabled()) << "mode 2 set before showing";
          frm->btnCancelar->click();
        });
        return frm;
      },
      9, 2);
  EXPECT_EQ(resultado, QDialog::Rejected);
  EXPECT_EQ(carregamentos, 0);
}

TEST_F(FormSkinEditTest, SoODetalheAlteradoAindaSalva) {
  TfrmEmpresaTesteEdit frm(nullptr, fonte, 7, 1);
  Tabela contatos("Empresas.Contatos", fonte);
  // Linked before the dialog runs, so the contacts are already a detail when the company is opened
  // by the queued load.
  contatos.DefinirMestre(frm.tabela, "CODIGO", "CODIGOEMPRESA");
  const int resultado = Executar(frm, [&] {
    ASSERT_EQ(contatos.QuantidadeRegistros(), 1);
    contatos.Editar();
    contatos.DefinirValor("CONTATO", "BIA");
    contatos.Gravar();
    frm.btnSalvar->click();
  });
  EXPECT_EQ(resultado, QDialog::Accepted);
  EXPECT_TRUE(frm.Salvou);
  // No field of the company changed, yet its delta goes first and the contacts' follows at index
  // 1.
  ASSERT_EQ(fonte->enviados.size(), 2u) << "the master with its detail, in one call";
  EXPECT_EQ(fonte->enviados[1].Nome, "Empresas.Contatos");
  EXPECT_FALSE(contatos.TemAlteracoesPendentes());
}

// Upper-case edits bound to the table: one marked after its binding (the name), one before it
// (the observation, on its own line edit). Each field stores the text as the edit shows it,
// a to z upper-cased and accented letters kept.
TEST_F(FormSkinEditTest, EditEmMaiusculasGravaOTextoComoMostrado) {
  TfrmEmpresaTesteEdit frm(nullptr, fonte, 7, 1);
  MaiusculasAoDigitar(frm.edtNome);
  auto* edtObservacao = new QLineEdit(&frm);
  frm.layout()->addWidget(edtObservacao);
  MaiusculasAoDigitar(edtObservacao);
  // OBSERVACAO now has two controls, the memo bound in Montar and this edit; the value saved must
  // be the one typed here.
  frm.Ligar(edtObservacao, "OBSERVACAO");
  const int resultado = Executar(frm, [&] {
    frm.edtNome->setFocus();
    // Puts the cursor after "NORVALE" without selecting it, so the typing appends instead of
    // replacing.
    frm.edtNome->end(false);
    QTest::keyClicks(frm.edtNome, " rural");
    EXPECT_EQ(frm.edtNome->text(), "NORVALE RURAL");
    edtObservacao->setFocus();
    edtObservacao->clear();
    // The accented letter as a key with its text (QTest knows Latin-1 keys only).
    QKeyEvent a(QEvent::KeyPress, Qt::Key_Aacute, Qt::NoModifier, QString::fromUtf8("á"));
    // sendEvent delivers at once and does not take ownership, so an event on the stack is fine.
    QCoreApplication::sendEvent(edtObservacao, &a);
    QTest::keyClicks(edtObservacao, "rea b");
    // The accented letter stays lower case while "rea b" becomes "REA B"; the same mixed text must
    // reach the source.
    EXPECT_EQ(edtObservacao->text(), QString::fromUtf8("áREA B"));
    frm.btnSalvar->click();
  });
  EXPECT_EQ(resultado, QDialog::Accepted);
  ASSERT_EQ(fonte->enviados.size(), 1u);
  const auto& novos = fonte->enviados[0].Linhas[0].Novos;
  EXPECT_EQ(novos[1], Valor("NORVALE RURAL"));
  EXPECT_EQ(novos[2], Valor("áREA B"));
}

}  // namespace
