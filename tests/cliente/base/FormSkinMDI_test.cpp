// The open-or-focus registry of the main frame: toggling, focusing a covered screen, the last
// remaining screen brought forward, screens that refuse to open, and screens registered from
// elsewhere.
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include "cliente/base/unFormSkinMDI.h"
#include "plataforma/remoto/quadro.h"
#include "tests/cliente/base/qt_suporte.h"

using namespace cliente;
using namespace teste_cliente;

namespace {

// A screen that remembers the permission code it found on the frame while it was created.
class TTela : public TfrmFormSkin {
public:
  TTela(QWidget* dono, const QString& classe, bool recusar = false) : TfrmFormSkin(dono, classe) {
    if (auto* f = qobject_cast<TfrmFormSkinMDI*>(dono)) tag = f->Tag;
    if (recusar) setResult(QDialog::Rejected + 2);
    setWindowTitle(classe);
  }
  int tag = 0;
};

class FormSkinMDITest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* c : {"TfrmA", "TfrmB", "TfrmC"})
      TfrmFormSkinMDI::RegistrarClasse(c, [c](QWidget* dono) { return new TTela(dono, c); });
    TfrmFormSkinMDI::RegistrarClasse("TfrmRecusa", [](QWidget* dono) { return new TTela(dono, "TfrmRecusa", true); });
    frame = std::make_unique<TfrmFormSkinMDI>();
    frame->show();
  }
  void TearDown() override {
    frame.reset();
    for (const char* c : {"TfrmA", "TfrmB", "TfrmC", "TfrmRecusa"}) TfrmFormSkinMDI::RemoverClasse(c);
  }
  QString Ativa() const {
    auto* sub = frame->AreaMDI()->currentSubWindow();
    return sub && sub->widget() ? sub->widget()->objectName() : QString();
  }
  int Abertas() const { return static_cast<int>(frame->AreaMDI()->subWindowList().size()); }

  std::unique_ptr<TfrmFormSkinMDI> frame;
};

TEST_F(FormSkinMDITest, AlternarAbreFechaEAbreDeNovo) {
  QPointer<TfrmFormSkin> frm;
  EXPECT_TRUE(frame->AbrirFormulario(2, "TfrmA", frm, nullptr, false, true));
  ASSERT_TRUE(frm);
  EXPECT_EQ(static_cast<TTela*>(frm.data())->tag, 2) << "the screen reads its code from the frame";
  EXPECT_EQ(frame->Registrados(), QStringList{"frmA"});

  EXPECT_FALSE(frame->AbrirFormulario(2, "TfrmA", frm, nullptr, false, true));
  EXPECT_TRUE(Aguardar([&] { return !frm && Abertas() == 0; })) << "the active screen closes";
  EXPECT_TRUE(frame->Registrados().isEmpty());

  EXPECT_TRUE(frame->AbrirFormulario(2, "TfrmA", frm, nullptr, false, true));
  EXPECT_TRUE(frm);
  EXPECT_EQ(Abertas(), 1);
}

// Each screen is a tab of the area and fills it: the first one, the next, and the first again
// when its tab is chosen.
TEST_F(FormSkinMDITest, TelaAbertaOcupaTodaAArea) {
  frame->resize(1200, 800);
  const auto ocupa = [&](TfrmFormSkin* f) {
    return f && f->SubJanela() && f->SubJanela()->isMaximized() &&
           f->SubJanela()->size() == frame->AreaMDI()->viewport()->size();
  };
  QPointer<TfrmFormSkin> a, b;
  ASSERT_TRUE(frame->AbrirFormulario(2, "TfrmA", a));
  EXPECT_TRUE(Aguardar([&] { return ocupa(a); })) << a->SubJanela()->width() << "x" << a->SubJanela()->height();
  ASSERT_TRUE(frame->AbrirFormulario(3, "TfrmB", b));
  EXPECT_TRUE(Aguardar([&] { return ocupa(b); })) << b->SubJanela()->width() << "x" << b->SubJanela()->height();
  frame->AreaMDI()->setActiveSubWindow(a->SubJanela());
  EXPECT_TRUE(Aguardar([&] { return ocupa(a); }));
}

TEST_F(FormSkinMDITest, TelaCobertaVemParaFrenteSemCriarOutra) {
  QPointer<TfrmFormSkin> a, b;
  QAction acao("A");
  acao.setCheckable(true);
  ASSERT_TRUE(frame->AbrirFormulario(2, "TfrmA", a, &acao, false, true));
  EXPECT_TRUE(acao.isChecked());
  ASSERT_TRUE(frame->AbrirFormulario(3, "TfrmB", b, nullptr, false, true));
  EXPECT_EQ(Ativa(), "frmB");
  QPointer<TfrmFormSkin> de_novo;
  EXPECT_FALSE(frame->AbrirFormulario(2, "TfrmA", de_novo, &acao, false, true));
  EXPECT_EQ(de_novo, a) << "the open instance is handed back";
  EXPECT_EQ(Ativa(), "frmA");
  EXPECT_EQ(Abertas(), 2);
  EXPECT_TRUE(acao.isChecked());

  // Without toggling a second choice of the active screen only keeps it in front.
  EXPECT_FALSE(frame->AbrirFormulario(2, "TfrmA", de_novo, &acao, false, false));
  EXPECT_EQ(Abertas(), 2);
  EXPECT_TRUE(frame->FormularioAberto("FRMA")) << "names are compared without regard to case";
}

TEST_F(FormSkinMDITest, FecharTrazAUltimaAbertaQueRestou) {
  QPointer<TfrmFormSkin> a, b, c;
  QAction acaoC("C");
  acaoC.setCheckable(true);
  frame->AbrirFormulario(0, "TfrmA", a);
  frame->AbrirFormulario(0, "TfrmB", b);
  frame->AbrirFormulario(0, "TfrmC", c, &acaoC);
  EXPECT_EQ(frame->Registrados(), (QStringList{"frmA", "frmB", "frmC"}));
  c->close();
  EXPECT_TRUE(Aguardar([&] { return !c; }));
  EXPECT_FALSE(acaoC.isChecked()) << "the screen's action is unchecked";
  EXPECT_EQ(Ativa(), "frmB");
  // Bring A forward by hand, then close B: the last opened that remains is A.
  frame->AreaMDI()->setActiveSubWindow(a->SubJanela());
  b->close();
  EXPECT_TRUE(Aguardar([&] { return !b; }));
  EXPECT_EQ(Ativa(), "frmA");
  EXPECT_EQ(frame->Registrados(), QStringList{"frmA"});
}

TEST_F(FormSkinMDITest, TelaQueRecusaAbrirNaoEntraNoRegistro) {
  QPointer<TfrmFormSkin> frm;
  QAction acao("R");
  acao.setCheckable(true);
  EXPECT_FALSE(frame->AbrirFormulario(5, "TfrmRecusa", frm, &acao));
  EXPECT_FALSE(acao.isChecked());
  EXPECT_TRUE(frame->Registrados().isEmpty());
  EXPECT_EQ(Abertas(), 0);
  // A class no factory knows opens nothing.
  EXPECT_FALSE(frame->AbrirFormulario(5, "TfrmDesconhecida", frm));
}

TEST_F(FormSkinMDITest, RegistrarRecriarELimpar) {
  auto* tela = new TTela(frame.get(), "TfrmRastreamentoVeiculoWeb");
  frame->MostrarNaArea(tela);
  frame->RegistrarFormulario(tela);
  frame->RegistrarFormulario(tela);
  EXPECT_EQ(frame->Registrados(), QStringList{"frmRastreamentoVeiculoWeb"}) << "a name registers once";

  QPointer<TfrmFormSkin> a;
  frame->AbrirFormulario(0, "TfrmA", a);
  QPointer<TfrmFormSkin> antiga = a;
  frame->RecriarFormulario("TfrmA", a);
  EXPECT_TRUE(Aguardar([&] { return !antiga; }));
  ASSERT_TRUE(a);
  EXPECT_EQ(frame->Registrados(), (QStringList{"frmRastreamentoVeiculoWeb", "frmA"}));
  frame->LimparFormularios();
  EXPECT_TRUE(frame->Registrados().isEmpty());
}

TEST_F(FormSkinMDITest, ServidorPerdidoFechaATelaEReconecta) {
  QPointer<TfrmFormSkin> a;
  ASSERT_TRUE(frame->AbrirFormulario(0, "TfrmA", a));
  int reconexoes = 0;
  bool emAndamento = false;
  GanchosSessao().IniciarReconexao = [&] { ++reconexoes; };
  GanchosSessao().ReconexaoEmAndamento = [&] { return emAndamento; };
  TRespondedor respostas;
  a->TratarErroConexao(std::runtime_error("outro erro"));
  EXPECT_TRUE(a && respostas.Textos().isEmpty()) << "any other error is the caller's";
  a->TratarErroConexao(ERONetworkError("Connection Closed Gracefully."));
  EXPECT_TRUE(Aguardar([&] { return !a; }));
  EXPECT_EQ(respostas.Textos(),
            QStringList{"Não foi possível estabelecer uma conexão com o servidor! Tente novamente!"});
  EXPECT_EQ(reconexoes, 1);
  // A second failure while the reconnection runs only closes that screen.
  emAndamento = true;
  ASSERT_TRUE(frame->AbrirFormulario(0, "TfrmB", a));
  a->TratarErroConexao(ERONetworkError("x"));
  EXPECT_TRUE(Aguardar([&] { return !a; }));
  EXPECT_EQ(reconexoes, 1);
  GanchosSessao() = {};
}

// The server's refusal of a screen's call is told to the user once per screen, whoever tells it
// first: the common handling of the screen's errors or the screen itself (as the query console
// does); the screen stays, with what it may show. Other messages are not held back.
TEST_F(FormSkinMDITest, RecusaDoServidorDitaUmaVezPorTela) {
  QPointer<TfrmFormSkin> a;
  ASSERT_TRUE(frame->AbrirFormulario(0, "TfrmA", a));
  TRespondedor respostas;
  const std::runtime_error recusa("Usuário sem permissão para esta operação.");
  a->TratarErroConexao(recusa);
  ASSERT_TRUE(Aguardar([&] { return respostas.Textos().size() == 1; }));
  EXPECT_EQ(respostas.Textos().front(), "Usuário sem permissão para esta operação.");
  a->TratarErroConexao(recusa);
  Mensagem(QString::fromUtf8(recusa.what()), a);
  EXPECT_EQ(respostas.Textos().size(), 1);
  EXPECT_TRUE(a && !a->Encerrado());
  // The screen shows it first, then its errors' handling gets it.
  QPointer<TfrmFormSkin> b;
  ASSERT_TRUE(frame->AbrirFormulario(0, "TfrmB", b));
  Mensagem(QString::fromUtf8(recusa.what()), b);
  b->TratarErroConexao(recusa);
  ASSERT_TRUE(Aguardar([&] { return respostas.Textos().size() == 2; }));
  Mensagem(QStringLiteral("Registro gravado."), b);
  Mensagem(QStringLiteral("Registro gravado."), b);
  ASSERT_TRUE(Aguardar([&] { return respostas.Textos().size() == 4; }));
  EXPECT_EQ(respostas.Textos(),
            (QStringList{"Usuário sem permissão para esta operação.", "Usuário sem permissão para esta operação.",
                         "Registro gravado.", "Registro gravado."}));
}

TEST_F(FormSkinMDITest, TelaModalNuncaEntraNoRegistro) {
  QPointer<TfrmFormSkin> frm;
  bool registradaDuranteExibicao = true;
  QTimer::singleShot(0, [&] {
    Aguardar([] { return QApplication::activeModalWidget() != nullptr; });
    registradaDuranteExibicao = frame->FormularioAberto("frmA");
    QApplication::activeModalWidget()->close();
  });
  EXPECT_TRUE(frame->AbrirFormulario(9, "TfrmA", frm, nullptr, true, false));
  EXPECT_FALSE(registradaDuranteExibicao);
  EXPECT_TRUE(frame->Registrados().isEmpty());
  EXPECT_EQ(Abertas(), 0);
  delete frm.data();
}

}  // namespace
