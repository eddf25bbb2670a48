/*
 * Builds the session's correction screen from the data module and ties it to a shortcut action on
 * the main window. Creation registers the object as the session's correction, then makes the
 * action, whose functions fetch the screen and the stored password only when it is triggered. A
 * trigger runs the password prompt first and the modal screen after it. The action reaches the
 * screen through a plain pointer, so its life is bound to the screen's.
 */
#include "cliente/web/correcao/uCorrecaoSessao.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include "cliente/base/uSeguranca.h"
#include "cliente/web/correcao/unNomeCoordenadas.h"
#include "cliente/web/correcao/unRelacionarAreaCorrecao.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace cliente::web {

bool MostrarTelaAreasCorrecoes(QWidget* pai, TFrmRelacionarAreaCorrecao& tela, const std::string& senhaGuardada) {
  bool aberta = false;
  {
    // The inner block ends the prompt's life, and the typed text with it, before the modal screen
    // starts.
    TFrmNomeCoordenadas dlg(pai);
    dlg.ModoSenha();
    if (dlg.exec() != QDialog::Accepted) return false;
    if (!SenhaSegurancaConfere(dlg.Senha().toStdString(), senhaGuardada)) {
      Mensagem("Senha inválida!", pai);
      return false;
    }
    aberta = true;
  }
  tela.exec();
  return aberta;
}

QAction* CriarAcaoAreasCorrecoes(QWidget& principal, std::function<TFrmRelacionarAreaCorrecao*()> tela,
                                 std::function<std::string()> senhaGuardada) {
  auto* acao = new QAction("actMostrarTelaAreasCorrecoes", &principal);
  acao->setObjectName("actMostrarTelaAreasCorrecoes");
  acao->setProperty("categoria", "Rastreamento");
  acao->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F7));
  acao->setShortcutContext(Qt::ApplicationShortcut);
  // An action answers its shortcut only while a widget holds it.
  principal.addAction(acao);
  QObject::connect(acao, &QAction::triggered, &principal, [&principal, tela, senhaGuardada] {
    if (TFrmRelacionarAreaCorrecao* t = tela()) MostrarTelaAreasCorrecoes(&principal, *t, senhaGuardada());
  });
  return acao;
}

std::unique_ptr<TFrmRelacionarAreaCorrecao> CriarCorrecaoSessao(QWidget& principal, ISessaoWeb& dm) {
  // Used when the module has no list: the constructor's read of item 0 then raises the index
  // error, before anything is registered or any action exists.
  static const ServidorDataBase_Intf::ListaGoogle kVazia;
  const auto* lista = dm.ListaGoogle();
  auto tela = std::make_unique<TFrmRelacionarAreaCorrecao>(nullptr, lista ? *lista : kVazia,
                                                           TServidorAreasCorrecao::De(dm.ServidorDB()));
  DefinirCorrecaoSessao(tela.get());
  TFrmRelacionarAreaCorrecao* p = tela.get();
  QAction* acao = CriarAcaoAreasCorrecoes(
      principal, [p] { return p; },
      [&dm] { return dm.AbrirArquivoConfiguracao()->LerTexto("Seguranca", "SenhaCalibragem", ""); });
  // The action goes with the object.
  QObject::connect(p, &QObject::destroyed, acao, &QObject::deleteLater);
  return tela;
}

std::function<std::unique_ptr<QObject>(ISessaoWeb&)> FabricaCorrecao(QWidget& principal) {
  return [&principal](ISessaoWeb& dm) -> std::unique_ptr<QObject> { return CriarCorrecaoSessao(principal, dm); };
}

}  // namespace cliente::web
