#pragma once
// The session's correction object and the main window's way to its screen: made at login from
// the areas the server answered, kept for the whole session, and shown behind the calibration
// lock by the main window's action "actMostrarTelaAreasCorrecoes" (Ctrl+Shift+Alt+F7, in no menu).
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "cliente/web/uSessaoWeb.h"

class QAction;
class QObject;
class QWidget;

namespace cliente::web {

class TFrmRelacionarAreaCorrecao;

// The lock: the password prompt, then the typed password against `senhaGuardada` (the salted
// hash of [Seguranca] SenhaCalibragem); a wrong one shows "Senha inválida!". True when the screen
// was shown. An empty or missing setting opens nothing.
bool MostrarTelaAreasCorrecoes(QWidget* pai, TFrmRelacionarAreaCorrecao& tela, const std::string& senhaGuardada);

// The action on the main window, running the lock in front of the screen.
QAction* CriarAcaoAreasCorrecoes(QWidget& principal, std::function<TFrmRelacionarAreaCorrecao*()> tela,
                                 std::function<std::string()> senhaGuardada);

// At login: the correction object from the module's ListaGoogle (the contract's index error for
// an empty list), on the module's ServidorDB, as the session's object, with the main window's
// action. The caller keeps it for the session (it has no parent window).
std::unique_ptr<TFrmRelacionarAreaCorrecao> CriarCorrecaoSessao(QWidget& principal, ISessaoWeb& dm);

// The module's factory of its correction object (the main data module's CriarCorrecao) for that window.
std::function<std::unique_ptr<QObject>(ISessaoWeb&)> FabricaCorrecao(QWidget& principal);

}  // namespace cliente::web
