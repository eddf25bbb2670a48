// The base form, its message boxes, the file-size check, digit-only edits, the refresh event and
// the nesting wait dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QTest>

#include <fstream>

#include "cliente/base/unFormSkin.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/suporte/ambiente.h"

using namespace cliente;
using namespace teste_cliente;

// Drives the base form's helpers through named buttons, key clicks and events, then reads what the
// user would see. A TRespondedor is set up before a call that may open a box: it holds the buttons
// to press and keeps the texts shown, so an empty Textos() means that no box came up. The later
// tests watch widget state instead. The wait dialog's test is one long sequence, where the steps
// build on the level and gauge left by earlier ones.
TEST(FormSkin, ConfirmarDaUmSoParaOK) {
  const struct {
    QString botao;
    int resultado;
  } casos[] = {{"OK", 1}, {"Cancelar", 2}};
  for (const auto& c : casos) {
    TRespondedor r({c.botao});
    EXPECT_EQ(Confirmar("Excluir o registro?"), c.resultado) << c.botao.toStdString();
    EXPECT_EQ(r.Textos(), QStringList{"Excluir o registro?"});
  }
  TRespondedor r({"&Não"});
  EXPECT_FALSE(PerguntarSimNao("Sair?"));
  // The same responder serves both questions, so the second answer must be added before the second
  // question is asked.
  r.Acrescentar("&Sim");
  EXPECT_TRUE(PerguntarSimNao("Sair?"));
}

TEST(FormSkin, MensagemFmtPreencheOsArgumentosEmOrdem) {
  EXPECT_EQ(Formatar("%s - %s", {"É necessário cadastrar \"Tipos de Parceiros\"", "Pessoa Física"}),
            "É necessário cadastrar \"Tipos de Parceiros\" - Pessoa Física");
  // Arguments are passed as text even for %d, so the number arrives as "5".
  EXPECT_EQ(Formatar("A senha deve ter no mínimo %d caracteres!", {"5"}), "A senha deve ter no mínimo 5 caracteres!");
  EXPECT_EQ(Formatar("100%% de %s", {"x"}), "100% de x");
}

TEST(FormSkin, TamanhoDeArquivoEmKilobytesInteiros) {
  const auto pasta = teste::PastaTemporaria("formskin_tamanho");
  std::filesystem::create_directories(pasta);
  // Sizes compare in whole kilobytes against 10240 / 1024 = 10: 11263 bytes still give 10 and
  // pass, while 11264 give 11 and are refused.
  const struct {
    size_t bytes;
    bool aceito;
  } casos[] = {{0, true}, {10240, true}, {11263, true}, {11264, false}};
  for (const auto& c : casos) {
    const auto caminho = pasta / ("icone_" + std::to_string(c.bytes) + ".bmp");
    std::ofstream(caminho, std::ios::binary) << std::string(c.bytes, 'x');
    TRespondedor r;
    EXPECT_EQ(VerificarTamanhoArquivo(caminho, 10240), c.aceito) << c.bytes;
    if (c.aceito) {
      EXPECT_TRUE(r.Textos().isEmpty());
    } else {
      EXPECT_EQ(r.Textos(), QStringList{"Tamanho do arquivo selecionado ( 11,00Kb) não pode exceder  10,00Kb."});
    }
  }
  // A missing file gives false without a box, so a false result alone does not mean that the user
  // was told why.
  TRespondedor r;
  EXPECT_FALSE(VerificarTamanhoArquivo(pasta / "nao_existe.bmp", 10240));
  EXPECT_TRUE(r.Textos().isEmpty());
}

TEST(FormSkin, EditDeInteirosSoAceitaDigitos) {
  QLineEdit edit;
  edtKeyPressValoresInteiros(&edit);
  edit.show();
  // Key clicks pass through the key handling that setText would skip. Backspace is no digit
  // either, yet it must still get through.
  QTest::keyClicks(&edit, "1a-,2 3");
  EXPECT_EQ(edit.text(), "123");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "12");
}

namespace {
class TTelaContadora : public TfrmFormSkin {
public:
  TTelaContadora() : TfrmFormSkin(nullptr, "TfrmContadora") {}
  int atualizacoes = 0;
  void AtualizarTela() override { ++atualizacoes; }
};
}  // namespace

TEST(FormSkin, EventoDeAtualizacaoChamaAtualizarTela) {
  TTelaContadora tela;
  EXPECT_EQ(tela.objectName(), "frmContadora");
  // The queue owns a posted event and delivers it only when events are processed, so the count has
  // to be awaited.
  QCoreApplication::postEvent(&tela, new QEvent(kEventoAtualizarTela));
  EXPECT_TRUE(Aguardar([&] { return tela.atualizacoes == 1; }));
  // The base has nothing to refresh.
  TfrmFormSkin base(nullptr, "TfrmBase");
  QCoreApplication::sendEvent(&base, new QEvent(kEventoAtualizarTela));
}

TEST(FormSkin, AguardeAninhaMostrarEEsconder) {
  TfrmAguarde aguarde(nullptr);
  // isHidden tells the button's own state; isVisible would be false anyway while the dialog is not
  // shown.
  EXPECT_TRUE(aguarde.btnCancelar->isHidden());
  aguarde.Mostrar(10);
  EXPECT_TRUE(aguarde.isVisible());
  EXPECT_EQ(aguarde.lblMensagem->text(), "Conectando ao banco, aguarde");
  EXPECT_EQ(aguarde.Progresso->value(), 1) << "setting the message advances the gauge";
  aguarde.Mostrar(10);
  aguarde.Esconder();
  EXPECT_TRUE(aguarde.isVisible()) << "one level remains";
  aguarde.Esconder();
  EXPECT_FALSE(aguarde.isVisible());
  EXPECT_EQ(aguarde.Contador(), 0);

  aguarde.Mostrar(2);
  aguarde.Mostrar(2);
  aguarde.Mostrar(2);
  aguarde.Incrementar();
  aguarde.Incrementar();
  EXPECT_EQ(aguarde.Progresso->value(), 2) << "never beyond the maximum";
  // Three shows are open here, yet a single Fechar hides the dialog, whereas Esconder takes back
  // one level at a time.
  aguarde.Fechar();
  EXPECT_FALSE(aguarde.isVisible());
  aguarde.Mostrar(5);
  EXPECT_EQ(aguarde.Progresso->value(), 1) << "a new show starts the gauge again";
  EXPECT_EQ(aguarde.lblMensagem->text(), "Conectando ao banco, aguarde");

  aguarde.SetPermitirFechar(false);
  aguarde.close();
  EXPECT_TRUE(aguarde.isVisible()) << "closing is refused";
  aguarde.SetPermitirFechar(true);
  aguarde.Fechar();
  aguarde.MostrarBotaoCancelar("Encerrar");
  EXPECT_EQ(aguarde.btnCancelar->text(), "Encerrar");
  EXPECT_FALSE(aguarde.btnCancelar->isHidden());
}
