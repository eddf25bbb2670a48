// The correction-area relations screen against a real PonteCliente on Firebird: including,
// removing and deleting through its buttons, the map-type filter, the rename prompt; the lock
// in front of it (the name and password prompt, the hashed setting); the session's object and the
// main window's action.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

#include "cliente/web/correcao/uCorrecaoSessao.h"
#include "cliente/web/correcao/unNomeCoordenadas.h"
#include "cliente/web/correcao/unRelacionarAreaCorrecao.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace cliente::web;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

GLatLng P(double lat, double lng) {
  GLatLng p;
  SetarGLatLng(p, lat, lng);
  return p;
}

// Builds a calibration that moves points by a fixed step. Each of three points, not on one line,
// is followed by its shifted copy: with (0.01, 0), (-25.40, -49.30) is paired with (-25.39,
// -49.30).
GCalibrador Deslocamento(double dLat, double dLng) {
  const GLatLng a = P(-25.40, -49.30), b = P(-25.45, -49.25), c = P(-25.42, -49.20);
  GArrayLatLng seis;
  for (const auto& p : {a, b, c}) {
    seis.Add(p);
    seis.Add(P(p.Latitude + dLat, p.Longitude + dLng));
  }
  GCalibrador cal;
  // Calcular takes the points in pairs, original then corrected, so the loop's order matters.
  cal.Calcular(seis);  // A, D, B, E, C, F
  return cal;
}

// Texts in the order the combo shows them, so comparing with a list checks content, count and
// order.
QStringList Itens(QComboBox* c) {
  QStringList r;
  for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
  return r;
}

// Runs a modal dialog's steps once it shows, from the event loop.
template <class D, class F>
int Executar(D& dlg, F passos) {
  // Queued before exec, which blocks until the dialog closes; the timer can fire only once exec
  // runs its event loop. The steps must end by closing the dialog, or exec does not return. With
  // dlg as context object, the call is dropped if the dialog is gone.
  QTimer::singleShot(0, &dlg, [&dlg, passos] {
    Aguardar([&] { return dlg.isVisible(); });
    passos();
  });
  return dlg.exec();
}

class TelaCorrecao : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_tela_correcao"; }
  bool PonteCompartilhada() const override { return true; }

  // The screen has no parent, so the caller owns it. Log in first, as dm's list and server are
  // used to build it.
  std::unique_ptr<TFrmRelacionarAreaCorrecao> NovaTela() {
    return std::make_unique<TFrmRelacionarAreaCorrecao>(nullptr, *dm->ListaGoogle(),
                                                        TServidorAreasCorrecao::De(dm->ServidorDB()));
  }
  // Looks through every cell for exactly this text and gives the first row holding it, or -1,
  // which Clicar then reports as a failure.
  int Linha(QTableView* g, const QString& texto) {
    for (int r = 0; r < g->model()->rowCount(); ++r)
      for (int c = 0; c < g->model()->columnCount(); ++c)
        if (g->model()->index(r, c).data().toString() == texto) return r;
    return -1;
  }
  // Setting the current index does not emit clicked, so the signal is emitted by hand for the
  // screen's handler to run. The fatal assertion leaves only this helper; the calling test goes
  // on.
  void Clicar(QTableView* g, int linha) {
    ASSERT_GE(linha, 0);
    const QModelIndex i = g->model()->index(linha, 1);
    g->setCurrentIndex(i);
    emit g->clicked(i);
  }
};
TESTE_CLI_COMPARTILHADA(TelaCorrecao);

}  // namespace

// The three blocks share one responder, so its message count grows across them: 1 after the empty
// name, 2 after the empty password.
TEST(NomeCoordenadas, CadaModoConfereSoOSeuCampo) {
  TRespondedor r;
  {
    TFrmNomeCoordenadas dlg(nullptr);
    EXPECT_EQ(dlg.windowTitle(), "Nome das Coordenadas");
    const int resultado = Executar(dlg, [&] {
      // Text in the password field must not make up for a missing name.
      dlg.edtPassw->setText("ignored");
      dlg.btnSalvar->click();  // empty name: stays open
      Aguardar([&] { return r.Textos().size() == 1; });
      dlg.edtNome->setText("   ");  // blanks count as a name
      dlg.btnSalvar->click();
    });
    EXPECT_EQ(resultado, QDialog::Accepted);
    // The name comes back as typed, without trimming.
    EXPECT_EQ(dlg.Nome(), "   ");
  }
  {
    TFrmNomeCoordenadas dlg(nullptr);
    // The same dialog becomes a password prompt: title, button and label change, and only the
    // password field is shown and checked.
    dlg.ModoSenha();
    EXPECT_EQ(dlg.windowTitle(), "Autenticação");
    EXPECT_EQ(dlg.btnSalvar->text(), "Ok");
    EXPECT_EQ(dlg.labelNome->text(), "Senha");
    const int resultado = Executar(dlg, [&] {
      EXPECT_FALSE(dlg.edtNome->isVisible());
      EXPECT_TRUE(dlg.edtPassw->isVisible());
      dlg.btnSalvar->click();
      Aguardar([&] { return r.Textos().size() == 2; });
      dlg.edtPassw->setText("x");
      dlg.btnSalvar->click();
    });
    EXPECT_EQ(resultado, QDialog::Accepted);
    EXPECT_EQ(dlg.Senha(), "x");
  }
  {
    TFrmNomeCoordenadas dlg(nullptr);
    // Closing the window is a rejection and leaves no message behind.
    EXPECT_EQ(Executar(dlg, [&] { dlg.close(); }), QDialog::Rejected);
    EXPECT_EQ(dlg.Nome(), "");  // still alive for its caller
  }
  // Exactly two messages: neither an accepted value nor a closed window adds one.
  EXPECT_EQ(r.Textos(), (QStringList{"O campo \"Nome\" deve ser preenchido", "Insira a Senha!"}));
}

// One long sequence in which each step builds on the rows left by the one before, so steps can't
// be reordered or taken out alone.
TEST_F(TelaCorrecao, IncluirExcluirEFiltroPorTipo) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  // Collects the texts of the message boxes. Later checks use fixed positions in this list, so a
  // new message in the middle shifts all that follow.
  TRespondedor r;
  auto tela = NovaTela();
  // The text holds a colour, then the corners as latitude,longitude. Both areas cover -25.30 to
  // -25.60 and -49.40 to -49.10, which contains the point corrected below.
  tela->SalvarAreaCorrecao("Área Vetor", "V", "#00FF00;-25.30,-49.40;-25.30,-49.10;-25.60,-49.10;-25.60,-49.40");
  tela->SalvarAreaCorrecao("Área Satélite", "S", "#0000FF;-25.30,-49.40;-25.30,-49.10;-25.60,-49.10;-25.60,-49.40");
  // The vector calibration moves latitude and the satellite one longitude, so a corrected point
  // tells which of them was applied.
  tela->SalvarCalibracao("Correção Vetor", "V", Deslocamento(0.01, 0));
  tela->SalvarCalibracao("Correção Satélite", "S", Deslocamento(0, 0.01));
  ASSERT_TRUE(Aguardar([&] { return r.Textos().size() == 2; }));
  EXPECT_EQ(r.Textos().at(0), "Calibragem salva com sucesso!");

  tela->show();
  ASSERT_TRUE(Aguardar([&] { return tela->isVisible(); }));
  EXPECT_TRUE(tela->rd_Satelite->isChecked());
  EXPECT_EQ(Itens(tela->ComboArea), QStringList{"Área Satélite"});
  // Nothing is chosen beforehand; the user has to pick both sides of a relation.
  EXPECT_EQ(tela->ComboArea->currentIndex(), -1);
  tela->rd_Mapa->click();
  EXPECT_EQ(Itens(tela->ComboArea), QStringList{"Área Vetor"});
  EXPECT_EQ(Itens(tela->ComboCorrecao), QStringList{"Correção Vetor"});
  EXPECT_EQ(tela->grdAreas->model()->rowCount(), 1);

  // "Incluir" needs both.
  tela->ComboArea->setCurrentIndex(0);
  tela->btnIncluirAreaCorrecao->click();
  ASSERT_TRUE(Aguardar([&] { return r.Textos().size() == 3; }));
  EXPECT_EQ(r.Textos().at(2), "É necessário selecionar a Área e a Correção!");
  EXPECT_EQ(tela->grdAreasCorrecoes->model()->rowCount(), 0);

  tela->ComboCorrecao->setCurrentIndex(0);
  tela->btnIncluirAreaCorrecao->click();
  // An accepted inclusion shows in the grid, is stored on the server and takes both items out of
  // the combos, so they are not offered again.
  EXPECT_EQ(tela->grdAreasCorrecoes->model()->rowCount(), 1);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GOOGLE_CORRECAO_AREA WHERE TIPO_MAPA = 'V'"), "1");
  EXPECT_TRUE(Itens(tela->ComboArea).isEmpty());
  EXPECT_TRUE(Itens(tela->ComboCorrecao).isEmpty());
  const GLatLng corrigido = tela->CorrigirPonto(P(-25.40, -49.30), "V");
  // -25.40 plus the shift of 0.01 gives -25.39; the tolerance leaves room for rounding at the
  // sixth decimal.
  EXPECT_NEAR(corrigido.Latitude, -25.39, 1.5e-6);

  // The other type's rows only, then back.
  tela->rd_Satelite->click();
  EXPECT_EQ(tela->grdAreasCorrecoes->model()->rowCount(), 0);
  EXPECT_EQ(Itens(tela->ComboArea), QStringList{"Área Satélite"});
  tela->rd_Mapa->click();
  EXPECT_EQ(tela->grdAreasCorrecoes->model()->rowCount(), 1);

  // A related area is not deleted and keeps correcting.
  tela->pgcPrincipal->setCurrentWidget(tela->tsArea);
  // The button is off until a row is clicked, which is why the test goes through Clicar.
  EXPECT_FALSE(tela->btnExcluirArea->isEnabled());
  Clicar(tela->grdAreas, Linha(tela->grdAreas, "Área Vetor"));
  ASSERT_TRUE(tela->btnExcluirArea->isEnabled());
  tela->btnExcluirArea->click();
  ASSERT_TRUE(Aguardar([&] { return r.Textos().size() == 4; }));
  EXPECT_EQ(r.Textos().at(3), "Não é possível efetuar a exclusão!\rA área selecionada está relacionada! Verifique!");
  EXPECT_NEAR(tela->CorrigirPonto(P(-25.40, -49.30), "V").Latitude, -25.39, 1.5e-6);
  // Deleting an area would only set its APAGADO mark, so 'F' shows that the refusal reached the
  // database as well.
  EXPECT_EQ(Texto("SELECT APAGADO FROM GOOGLE_AREAS WHERE DESCRICAO = 'Área Vetor'"), "F");

  // A server that keeps the relation: the screen says so and keeps it.
  tela->pgcPrincipal->setCurrentWidget(tela->tsCorrecaoArea);
  // The real function is kept so that it can be put back after the stub has answered false.
  auto remover = tela->Servidor().RemoverAreaCorrecao;
  tela->Servidor().RemoverAreaCorrecao = [](int32_t, const std::string&) { return false; };
  Clicar(tela->grdAreasCorrecoes, 0);
  tela->btnExcluirAreaCorrecao->click();
  ASSERT_TRUE(Aguardar([&] { return r.Textos().size() == 5; }));
  // Only the beginning is compared, as more text follows the line break.
  EXPECT_TRUE(r.Textos().at(4).startsWith("Problemas ao Excluir Relacionamento. Verifique!\r"));
  EXPECT_EQ(tela->grdAreasCorrecoes->model()->rowCount(), 1);
  // The relation must stay in use, not just in the grid: the point is still moved to -25.39.
  EXPECT_NEAR(tela->CorrigirPonto(P(-25.40, -49.30), "V").Latitude, -25.39, 1.5e-6);

  // Removed: the area stops correcting, both come back to the combos once each.
  tela->Servidor().RemoverAreaCorrecao = remover;
  Clicar(tela->grdAreasCorrecoes, 0);
  tela->btnExcluirAreaCorrecao->click();
  EXPECT_EQ(tela->grdAreasCorrecoes->model()->rowCount(), 0);
  // A relation's row is really removed, unlike areas and corrections, which stay in their tables
  // with a mark.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GOOGLE_CORRECAO_AREA"), "0");
  EXPECT_EQ(Itens(tela->ComboArea), QStringList{"Área Vetor"});
  EXPECT_EQ(Itens(tela->ComboCorrecao), QStringList{"Correção Vetor"});
  // With no relation left, the point comes back as it went in.
  EXPECT_NEAR(tela->CorrigirPonto(P(-25.40, -49.30), "V").Latitude, -25.40, 1.5e-6);
  tela->btnExcluirAreaCorrecao->click();
  ASSERT_TRUE(Aguardar([&] { return r.Textos().size() == 6; }));
  EXPECT_EQ(r.Textos().at(5), "Não há relacionamento a ser excluído!");

  // Free now: the correction is deleted.
  tela->pgcPrincipal->setCurrentWidget(tela->tsCorrecoes);
  Clicar(tela->grdCorrecoes, Linha(tela->grdCorrecoes, "Correção Vetor"));
  tela->btnExcluirCorrecao->click();
  ASSERT_TRUE(Aguardar([&] { return r.Textos().size() == 7; }));
  EXPECT_EQ(r.Textos().at(6), "Correção Excluída Com Sucesso!");
  EXPECT_EQ(tela->grdCorrecoes->model()->rowCount(), 0);
  // The correction has left the grid, but its row remains with APAGADO at 'T'.
  EXPECT_EQ(Texto("SELECT APAGADO FROM GOOGLE_CORRECOES WHERE DESCRICAO = 'Correção Vetor'"), "T");

  // Renamed for the session only.
  tela->pgcPrincipal->setCurrentWidget(tela->tsArea);
  tela->grdAreas->setCurrentIndex(tela->grdAreas->model()->index(0, 1));
  // Queued before Renomear, which doesn't return until its modal prompt is closed.
  QTimer::singleShot(0, [&] {
    Aguardar([] { return qobject_cast<TFrmNomeCoordenadas*>(QApplication::activeModalWidget()) != nullptr; });
    auto* dlg = qobject_cast<TFrmNomeCoordenadas*>(QApplication::activeModalWidget());
    EXPECT_EQ(dlg->edtNome->text(), "Área Vetor");
    dlg->edtNome->setText("Novo nome");
    dlg->btnSalvar->click();
  });
  tela->Renomear(tela->grdAreas);
  // The new name shows in the grid, while the database has no area by that name.
  EXPECT_GE(Linha(tela->grdAreas, "Novo nome"), 0);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GOOGLE_AREAS WHERE DESCRICAO = 'Novo nome'"), "0");

  // Closing hides it; the next showing is filtered to "S" again.
  tela->btnCancelar->click();
  ASSERT_TRUE(Aguardar([&] { return !tela->isVisible(); }));
  tela->show();
  ASSERT_TRUE(Aguardar([&] { return tela->isVisible(); }));
  // The screen was left on the vector map, so the satellite choice here comes from showing it
  // again and not from its last state.
  EXPECT_TRUE(tela->rd_Satelite->isChecked());
  EXPECT_EQ(Itens(tela->ComboArea), QStringList{"Área Satélite"});
  tela->hide();
}

TEST_F(TelaCorrecao, TravaEAcaoDaJanelaPrincipal) {
  // The module makes the object at login through the program's factory.
  QWidget principal;
  // The login prompt takes its answer from this list, so it has to be filled before
  // VerificarUsuario.
  respostas.push_back({"DEMO", "OPERADOR", teste_cli::kSenha});
  NovoCliente();
  // Must be set before the login, since that is when the module calls it. The factory puts the
  // action on principal, where the test finds it.
  dm->CriarCorrecao = FabricaCorrecao(principal);
  ASSERT_TRUE(dm->VerificarUsuario(1));
  auto* tela = qobject_cast<TFrmRelacionarAreaCorrecao*>(dm->Correcao());
  ASSERT_NE(tela, nullptr);
  EXPECT_EQ(CorrecaoSessao(), tela);
  auto* acao = principal.findChild<QAction*>("actMostrarTelaAreasCorrecoes");
  ASSERT_NE(acao, nullptr);
  EXPECT_EQ(acao->shortcut(), QKeySequence("Ctrl+Shift+Alt+F7"));

  // Types a password into the prompt; a shown screen is closed at once.
  auto digitar = [&](const QString& senha) {
    // Queued before each trigger, which blocks while the prompt is open. senha is captured by
    // value because digitar has already returned when the timer fires.
    QTimer::singleShot(0, [&, senha] {
      Aguardar([] { return qobject_cast<TFrmNomeCoordenadas*>(QApplication::activeModalWidget()) != nullptr; });
      auto* dlg = qobject_cast<TFrmNomeCoordenadas*>(QApplication::activeModalWidget());
      EXPECT_EQ(dlg->windowTitle(), "Autenticação");
      dlg->edtPassw->setText(senha);
      dlg->btnSalvar->click();
    });
  };
  QTimer fechar;
  // An accepted password opens the screen modally and trigger waits for it, so this timer closes
  // it within about 10 ms.
  QObject::connect(&fechar, &QTimer::timeout, [&] {
    if (tela && tela->isVisible()) tela->btnCancelar->click();
  });
  fechar.start(10);
  TRespondedor r;
  // No setting: nothing opens.
  digitar("calib");
  acao->trigger();
  ASSERT_TRUE(Aguardar([&] { return r.Textos().size() == 1; }));
  EXPECT_EQ(r.Textos().at(0), "Senha inválida!");

  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    // The setting holds the password's hash. Written after the login, it still takes effect on the
    // next attempt, with no new client needed.
    dat.GravarTexto("Seguranca", "SenhaCalibragem", teste_cli::Hash("calib"));
    dat.Salvar();
  }
  bool mostrada = false;
  // The screen is closed almost at once, so its visibility can't be checked afterwards; the
  // finished signal leaves the proof that it was open.
  QObject::connect(tela, &QDialog::finished, [&] { mostrada = true; });
  digitar("errada");
  acao->trigger();
  ASSERT_TRUE(Aguardar([&] { return r.Textos().size() == 2; }));
  EXPECT_EQ(r.Textos().at(1), "Senha inválida!");
  EXPECT_FALSE(mostrada);
  digitar("calib");
  acao->trigger();
  // No waiting is needed: trigger returns only after the screen was shown and closed.
  EXPECT_TRUE(mostrada);
  // The right password adds no message, so the count stays at 2.
  EXPECT_EQ(r.Textos().size(), 2);

  // A setting in clear opens nothing either.
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    // The stored text now equals what is typed, yet it is refused, because only a hash is accepted
    // as the setting.
    dat.GravarTexto("Seguranca", "SenhaCalibragem", "calib");
    dat.Salvar();
  }
  // Still true from the accepted attempt, so it is cleared before the next one.
  mostrada = false;
  digitar("calib");
  acao->trigger();
  ASSERT_TRUE(Aguardar([&] { return r.Textos().size() == 3; }));
  EXPECT_FALSE(mostrada);

  // The timer's lambda uses tela, which dies with the module below; tela is a plain pointer and
  // would not become null, so the timer stops first.
  fechar.stop();
  // The correction object lives as long as the module: destroying it clears the session's pointer
  // and takes the action off the main window.
  dm.reset();
  EXPECT_EQ(CorrecaoSessao(), nullptr);
  // Waits, as the action may leave the window only after the event loop has run.
  EXPECT_TRUE(Aguardar([&] { return principal.findChild<QAction*>("actMostrarTelaAreasCorrecoes") == nullptr; }));
}

int main(int argc, char** argv) {
  // Has to come before QApplication, which picks its platform when built. A value already set in
  // the environment is kept, so the tests can also run on a real display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Widgets and timers need the application object, so it lives in main around all the tests.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
