/*
 * Builds two web addresses from settings and shows each in its own browser window. Both windows
 * load on their first show: showEvent calls FormShow, which reads the settings, composes the
 * address and either loads it or puts an explanatory text in a label. The support window also
 * keeps a label stacked with its browser view, and a timer decides which of the two the user sees
 * while the portal has not finished loading.
 */
#include "cliente/administracao/unNovidadesSuporte.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/web/uPaginasWeb.h"

namespace cliente {

namespace {

QString Configuracao(const char* chave) {
  // Without a main module the result is empty, exactly as for a setting that is not filled in, so
  // callers have one case to handle.
  auto* dm = ServicosListas().Modulo;
  if (!dm) return {};
  return QString::fromStdString(dm->AbrirArquivoConfiguracao()->LerTexto("Ajuda", chave, ""));
}

}  // namespace

QString TextoVersaoCliente(const QString& versaoArquivo) {
  QStringList partes = versaoArquivo.split('.');
  while (partes.size() < 4) partes << "0";
  QString numero = partes.mid(0, 3).join('.');
  if (partes[3] != "0") numero += "." + partes[3];
  return "[Padrão] " + numero;
}

QUrl EnderecoNovidades(const QString& site, const QString& versao) {
  if (site.trimmed().isEmpty()) return {};
  QString base = site.trimmed();
  if (!base.endsWith('/')) base += '/';
  return QUrl(base + "Versoes/" + versao + ".htm");
}

QUrl EnderecoSuporte(const QString& portal, const QString& organizacao) {
  if (portal.trimmed().isEmpty()) return {};
  QString base = portal.trimmed();
  while (base.endsWith('/')) base.chop(1);
  QUrl url(base + "/sserv/login.jsp");
  QUrlQuery q;
  q.addQueryItem("orgId", organizacao);
  url.setQuery(q);
  return url;
}

TfrmNovidades::TfrmNovidades(QWidget* dono) : TfrmFormSkin(dono, "TfrmNovidades") {
  setWindowTitle("Versão");
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  wbNovidades = web::CriarVisaoExterna(this);
  v->addWidget(wbNovidades);
  lblSemPagina = new QLabel(this);
  lblSemPagina->setObjectName("lblSemPagina");
  lblSemPagina->setAlignment(Qt::AlignCenter);
  lblSemPagina->setWordWrap(true);
  lblSemPagina->hide();
  v->addWidget(lblSemPagina);
}

void TfrmNovidades::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  // Qt sends a show event each time the window reappears; the flag keeps a later show from
  // reloading the page.
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

void TfrmNovidades::FormShow() {
  const QString versao = TextoVersaoCliente(QCoreApplication::applicationVersion());
  setWindowTitle(QString("%1 %2").arg("Versão", versao));
  const QUrl url = EnderecoNovidades(Configuracao("SiteFabricante"), versao);
  if (!url.isEmpty()) {
    wbNovidades->load(url);
    return;
  }
  // A blank tab told the user nothing.
  wbNovidades->hide();
  lblSemPagina->setText(TextoAplicacaoExterna("as notas desta versão no site do fabricante", "[Ajuda] SiteFabricante")
                            .replace('\r', '\n'));
  lblSemPagina->show();
}

TfrmSuporte::TfrmSuporte(QWidget* dono) : TfrmFormSkin(dono, "TfrmSuporte") {
  setWindowTitle("Central de Atendimento");
  auto* pilha = new QStackedLayout(this);
  // StackAll keeps both widgets shown at once, so hiding the view uncovers the label instead of
  // leaving an empty page.
  pilha->setStackingMode(QStackedLayout::StackAll);
  lblCarregando = new QLabel("Carregando...", this);
  lblCarregando->setAlignment(Qt::AlignCenter);
  lblCarregando->setWordWrap(true);
  wbSuporte = web::CriarVisaoExterna(this);
  pilha->addWidget(lblCarregando);
  pilha->addWidget(wbSuporte);
  tmrEspera = new QTimer(this);
  tmrEspera->setSingleShot(true);
  tmrEspera->setInterval(30000);
  // The success flag is ignored: a failed load also ends the wait and reveals the view.
  connect(wbSuporte, &QWebEngineView::loadFinished, this, [this](bool) {
    if (!tmrEspera->isActive()) return;  // given up on already: the message stays
    tmrEspera->stop();
    wbSuporte->setVisible(true);
  });
  // A portal that never answers left "Carregando..." for ever.
  connect(tmrEspera, &QTimer::timeout, this, [this] {
    // A single-shot timer is already inactive when its timeout runs, so a loadFinished caused by
    // this stop, or arriving later, meets the isActive test above and does not cover the message.
    wbSuporte->stop();
    lblCarregando->setText(QString("O portal de atendimento não respondeu em %1 segundos (%2).\n\nVerifique a conexão "
                                   "desta estação com a internet; o endereço do portal está em [Ajuda] PortalSuporte "
                                   "no arquivo de configuração.")
                               .arg(tmrEspera->interval() / 1000)
                               .arg(wbSuporte->url().toString(QUrl::RemoveQuery)));
  });
  tmrMaximize = new QTimer(this);
  tmrMaximize->setInterval(100);
  // Checked every 100 ms for as long as the window exists, so a window that is restored goes back
  // to maximized.
  connect(tmrMaximize, &QTimer::timeout, this, [this] {
    if (!isMaximized()) showMaximized();
  });
  tmrMaximize->start();
}

void TfrmSuporte::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

void TfrmSuporte::FormShow() {
  Carregar(EnderecoSuporte(Configuracao("PortalSuporte"), Configuracao("IdOrganizacao")));
}

void TfrmSuporte::Carregar(const QUrl& url) {
  // The view is hidden before anything else so that the label can be read in both outcomes below.
  wbSuporte->setVisible(false);
  if (url.isEmpty()) {
    tmrEspera->stop();
    lblCarregando->setText(TextoAplicacaoExterna("o portal de atendimento ao cliente do fabricante",
                                                 "[Ajuda] PortalSuporte (e IdOrganizacao)")
                               .replace('\r', '\n'));
    return;
  }
  lblCarregando->setText("Carregando...");
  // Started before the load, since loadFinished reveals the page only while this timer is active.
  tmrEspera->start();
  wbSuporte->load(url);
}

void RegistrarAdministracaoAjuda() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmNovidades", [](QWidget* d) -> TfrmFormSkin* { return new TfrmNovidades(d); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmSuporte", [](QWidget* d) -> TfrmFormSkin* { return new TfrmSuporte(d); });
}

}  // namespace cliente
