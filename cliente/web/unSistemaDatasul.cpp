/*
 * Builds a browser screen that checks a configured login address, then posts the user's
 * credentials to it or opens it plain. The constructor lays out the view and connects its handlers
 * before FormCreate makes that choice. A refused address loads nothing: it is logged, shown to the
 * user and the screen closes.
 */
#include "cliente/web/unSistemaDatasul.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/web/uPaginasWeb.h"

namespace cliente {

TfrmSistemaDatasul::TfrmSistemaDatasul(QWidget* dono, ISessaoWeb& dm)
    : TfrmFormSkin(dono, "TfrmSistemaDatasul"), dm_(dm) {
  setWindowTitle("Manutenção Datasul");
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  wbDatasul = web::CriarVisaoExterna(this);
  wbDatasul->setObjectName("wbDatasul");
  v->addWidget(wbDatasul, 1);
  auto* barra = new QHBoxLayout;
  barra->addStretch(1);
  btnSalvar = new QPushButton("Fechar", this);
  btnSalvar->setObjectName("btnSalvar");
  btnSalvar->setAutoDefault(false);
  barra->addWidget(btnSalvar);
  v->addLayout(barra);
  resize(900, 640);
  connect(btnSalvar, &QPushButton::clicked, this, [this] { close(); });
  connect(wbDatasul->page(), &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError erro) {
    if (AceitarCertificado && AceitarCertificado(erro))
      erro.acceptCertificate();
    else
      erro.rejectCertificate();
  });
  // Runs last because it may start a load, which needs the view in place and the certificate
  // handler connected.
  FormCreate();
}

// Percent-encoding keeps a separator inside a value from splitting the form: user "ana" with
// password "a&b" gives un=ana&pw=a%26b.
QByteArray TfrmSistemaDatasul::CorpoLogin(const std::string& usuario, const std::string& senha) {
  return "un=" + QUrl::toPercentEncoding(QString::fromStdString(usuario)) +
         "&pw=" + QUrl::toPercentEncoding(QString::fromStdString(senha));
}

void TfrmSistemaDatasul::FormCreate() {
  const QString pagina =
      QString::fromStdString(dm_.AbrirArquivoConfiguracao()->LerTexto("Datasul", "PaginaLogin")).trimmed();
  const QUrl url(pagina);
  QString recusa;
  const QString sistema = "o Sistema de Manutenção Datasul (o ERP da empresa)";
  if (pagina.isEmpty())
    recusa = TextoAplicacaoExterna(sistema, "[Datasul] PaginaLogin");
  else if (!url.isValid() || url.scheme().toLower() != "https" || url.host().isEmpty())
    recusa = TextoAplicacaoExterna(sistema, "[Datasul] PaginaLogin",
                                   "O endereço informado não é um endereço seguro (https): " + pagina);
  if (!recusa.isEmpty()) {
    dm_.Log().Adicionar("TfrmSistemaDatasul: " + recusa.toStdString(), false, {}, stError);
    // FormCreate runs inside the constructor, so the message and the close wait for the event loop
    // instead of acting on a half-built screen. With this as the context, the call is dropped if
    // the screen is destroyed first.
    QTimer::singleShot(0, this, [this, recusa] {
      Mensagem(recusa, this);
      close();
    });
    return;
  }
  fPagina = url.toString();
  const auto* usuario = dm_.UsuarioLogado();
  const std::string nome = usuario ? usuario->UsuarioDatasul : std::string();
  const std::string senha = usuario ? usuario->SenhaDatasul : std::string();
  // Only the address is logged; the credentials travel in the body alone.
  dm_.Log().Adicionar("TfrmSistemaDatasul: " + fPagina.toStdString(), false, {}, stDebug);
  // A post needs both values; with either one empty, or no logged user, the page is fetched with a
  // plain GET and fPostado stays false.
  if (nome.empty() || senha.empty()) {
    wbDatasul->load(url);
    return;
  }
  QWebEngineHttpRequest pedido(url, QWebEngineHttpRequest::Post);
  pedido.setHeader("Content-Type", "application/x-www-form-urlencoded");
  pedido.setPostData(CorpoLogin(nome, senha));
  fPostado = true;
  wbDatasul->load(pedido);
}

void RegistrarTelaSistemaDatasul(ISessaoWeb& dm) {
  QPointer<QObject> vida(dm.ObjetoSessao());
  TfrmFormSkinMDI::RegistrarClasse("TfrmSistemaDatasul", [vida, sessao = &dm](QWidget* dono) -> TfrmFormSkin* {
    // vida turns null when the session's object is destroyed, so it is tested before the raw
    // sessao pointer is used.
    if (!vida || !sessao->Logado()) return nullptr;
    return new TfrmSistemaDatasul(dono, *sessao);
  });
}

}  // namespace cliente
