#pragma once
// TfrmSistemaDatasul ("Manutenção Datasul"): the outside maintenance system's login page in a
// plain browser view (its own profile, nothing of the client reaches the page), logged in with the
// user's own credentials for that system. The page's address is [Datasul] PaginaLogin and must be
// https; the user name and password go only in the body of an HTTPS form post ("un", "pw",
// URL-encoded), never in the address, a widget or the log. The login never brings the password to
// the client: it is posted only when the user typed it in "Trocar Senha" this session; otherwise
// the login page opens unposted and the user logs in there.
#include <QByteArray>
#include <QString>

#include <functional>

#include "cliente/base/unFormSkin.h"
#include "cliente/web/uSessaoWeb.h"

class QPushButton;
class QWebEngineCertificateError;
class QWebEngineView;

namespace cliente {

class TfrmSistemaDatasul : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmSistemaDatasul(QWidget* dono, ISessaoWeb& dm);

  // The form body of the login post: "un=<user>&pw=<password>", each URL-encoded.
  static QByteArray CorpoLogin(const std::string& usuario, const std::string& senha);

  // The login page asked for ("" when the setting is missing or refused) and whether it was posted.
  const QString& PaginaLogin() const { return fPagina; }
  bool Postado() const { return fPostado; }

  // Whether a certificate the browser does not trust is accepted; unset: never.
  std::function<bool(const QWebEngineCertificateError&)> AceitarCertificado;

  QWebEngineView* wbDatasul;
  QPushButton* btnSalvar;

private:
  void FormCreate();

  ISessaoWeb& dm_;
  QString fPagina;
  bool fPostado = false;
};

void RegistrarTelaSistemaDatasul(ISessaoWeb& dm);

}  // namespace cliente
