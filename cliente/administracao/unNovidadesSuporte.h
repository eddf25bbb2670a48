#pragma once
// The version news and the support portal, each in a plain browser view (no bridge to the
// client). The maker's site, the portal's address and the organisation identifier are settings
// of section [Ajuda] (SiteFabricante, PortalSuporte, IdOrganizacao), empty by default: without
// them nothing is loaded and the window says so in the user's words, the setting second.
#include <QString>
#include <QUrl>

#include "cliente/base/unFormSkin.h"

class QLabel;
class QTimer;
class QWebEngineView;

namespace cliente {

// The version text: "[edition] major.minor.release", with ".build" only when it is not 0.
QString TextoVersaoCliente(const QString& versaoArquivo);
// The release notes' page: <site>Versoes/<version text>.htm (empty without a site).
QUrl EnderecoNovidades(const QString& site, const QString& versao);
// The portal's self-service login page: <portal>/sserv/login.jsp?orgId=<id> (empty without a portal).
QUrl EnderecoSuporte(const QString& portal, const QString& organizacao);

class TfrmNovidades : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmNovidades(QWidget* dono);
  QWebEngineView* wbNovidades;
  // Stands in for the page when this installation names no site.
  QLabel* lblSemPagina;
  void FormShow();

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool mostrado_ = false;
};

class TfrmSuporte : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmSuporte(QWidget* dono);
  QLabel* lblCarregando;
  QWebEngineView* wbSuporte;
  QTimer* tmrMaximize;
  // How long "Carregando..." may stand before the window says the portal did not answer.
  QTimer* tmrEspera;
  void FormShow();
  // Loads the portal's page; an empty address says this installation has none.
  void Carregar(const QUrl& url);

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool mostrado_ = false;
};

void RegistrarAdministracaoAjuda();

}  // namespace cliente
