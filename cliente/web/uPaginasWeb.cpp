#include "cliente/web/uPaginasWeb.h"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include <map>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/config/ini.h"

namespace cliente::web {

namespace {

void Registrar(TNorvaleLogger* log, const std::string& texto) {
  if (log) log->Adicionar(texto, false, {}, stError);
}

bool ComecaCom(const std::string& texto, std::string_view prefixo) {
  if (texto.size() < prefixo.size()) return false;
  for (size_t i = 0; i < prefixo.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(texto[i])) != prefixo[i]) return false;
  return true;
}

bool EhEnderecoDeRede(const std::string& texto) {
  // Anything with a scheme other than file: is not a local folder (http, https, ftp, ...).
  static const QRegularExpression esquema("^[A-Za-z][A-Za-z0-9+.-]*://");
  return !ComecaCom(texto, "file://") && esquema.match(QString::fromStdString(texto)).hasMatch();
}

std::string Aparado(std::string t) {
  t.erase(0, t.find_first_not_of(" \t"));
  const auto fim = t.find_last_not_of(" \t");
  t.erase(fim == std::string::npos ? 0 : fim + 1);
  return t;
}

// The interceptor of the pages' profile: only the scheme itself and inline data leave a page.
class TBloqueioExterno : public QWebEngineUrlRequestInterceptor {
public:
  explicit TBloqueioExterno(TNorvaleLogger* log, QObject* parent)
      : QWebEngineUrlRequestInterceptor(parent), log_(log) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString esquema = info.requestUrl().scheme();
    if (esquema == kEsquema || esquema == "data" || esquema == "blob") return;
    Registrar(log_, "Página de mapa: pedido recusado a " + info.requestUrl().toString().toStdString());
    info.block(true);
  }

private:
  TNorvaleLogger* log_;
};

QByteArray PngVazio() {
  QImage vazio(256, 256, QImage::Format_ARGB32);
  vazio.fill(Qt::transparent);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  vazio.save(&b, "PNG");
  return bytes;
}

void Responder(QWebEngineUrlRequestJob* job, const QByteArray& tipo, QByteArray dados) {
  auto* buffer = new QBuffer(job);
  buffer->setData(std::move(dados));
  buffer->open(QIODevice::ReadOnly);
  job->reply(tipo, buffer);
}

}  // namespace

void RegistrarEsquemaPaginas() {
  static bool feito = false;
  if (feito) return;
  feito = true;
  QWebEngineUrlScheme esquema(kEsquema);
  esquema.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Secure (pages get a secure context) and CORS-enabled (the pages' own scripts may fetch from
  // it); deliberately not local: it never grants file access.
  esquema.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(esquema);
}

TFontesTiles LerFontesTiles(plataforma::config::ArquivoIni& ini) {
  return {Aparado(ini.LerTexto("Mapa", "TilesVetorial", "")), Aparado(ini.LerTexto("Mapa", "TilesSatelite", ""))};
}

std::optional<std::filesystem::path> PastaPaginas(const std::string& base, TNorvaleLogger* log) {
  std::string t = Aparado(base);
  if (t.empty()) return std::nullopt;
  if (EhEnderecoDeRede(t)) {
    Registrar(log, "Páginas de mapa: endereço de rede recusado (só uma pasta local serve): " + t);
    return std::nullopt;
  }
  if (ComecaCom(t, "file://")) t = QUrl(QString::fromStdString(t)).toLocalFile().toStdString();
  std::error_code erro;
  auto pasta = std::filesystem::weakly_canonical(std::filesystem::path(t), erro);
  if (erro || !std::filesystem::is_directory(pasta)) {
    Registrar(log, "Páginas de mapa: pasta inexistente: " + t);
    return std::nullopt;
  }
  return pasta;
}

QUrl UrlPagina(const std::string& pagina, char tipo) {
  QUrl url;
  url.setScheme(kEsquema);
  url.setHost(kHostPaginas);
  url.setPath("/" + QString::fromStdString(pagina) + ".html");
  url.setQuery(QStringLiteral("type=") + QChar(tipo));
  return url;
}

bool EhUrlDasPaginas(const QUrl& url) { return url.scheme() == kEsquema && url.host() == kHostPaginas; }

TServidorPaginas::TServidorPaginas(std::filesystem::path pasta, TFontesTiles tiles, TNorvaleLogger* log,
                                   QObject* parent)
    : QWebEngineUrlSchemeHandler(parent),
      pasta_(std::move(pasta)),
      tiles_(std::move(tiles)),
      log_(log),
      tileVazio_(PngVazio()) {}

void TServidorPaginas::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  if (url.host() == kHostPaginas) {
    ServirPagina(job, url.path(QUrl::FullyDecoded));
  } else if (url.host() == kHostTiles) {
    ServirTile(job, url.path().split('/', Qt::SkipEmptyParts));
  } else {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
  }
}

void TServidorPaginas::ServirPagina(QWebEngineUrlRequestJob* job, const QString& caminho) {
  if (caminho == "/qwebchannel.js") {
    QFile f(":/qtwebchannel/qwebchannel.js");
    if (!f.open(QIODevice::ReadOnly)) {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    Responder(job, "application/javascript", f.readAll());
    return;
  }
  // The file must stay inside the pages folder, whatever the path says ("..", links).
  const std::filesystem::path relativo = std::filesystem::path(caminho.toStdString()).relative_path();
  std::error_code erro;
  const auto alvo = std::filesystem::weakly_canonical(pasta_ / relativo, erro);
  const auto [fimPasta, fimAlvo] = std::mismatch(pasta_.begin(), pasta_.end(), alvo.begin(), alvo.end());
  if (erro || fimPasta != pasta_.end() || !std::filesystem::is_regular_file(alvo)) {
    if (erro || fimPasta != pasta_.end())
      Registrar(log_, "Página de mapa: caminho fora da pasta de páginas recusado: " + caminho.toStdString());
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  QFile f(QString::fromStdString(alvo.string()));
  if (!f.open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  static const std::map<std::string, QByteArray> tipos = {
      {".html", "text/html"},    {".js", "application/javascript"}, {".css", "text/css"},  {".png", "image/png"},
      {".svg", "image/svg+xml"}, {".json", "application/json"},     {".gif", "image/gif"}, {".jpg", "image/jpeg"}};
  const auto it = tipos.find(alvo.extension().string());
  const QByteArray tipo =
      it != tipos.end() ? it->second : QMimeDatabase().mimeTypeForFile(f.fileName()).name().toUtf8();
  Responder(job, tipo, f.readAll());
}

void TServidorPaginas::ServirTileVazio(QWebEngineUrlRequestJob* job) { Responder(job, "image/png", tileVazio_); }

void TServidorPaginas::ServirTile(QWebEngineUrlRequestJob* job, const QStringList& partes) {
  // tiles/<V|S>/<z>/<x>/<y>: only numbers reach the template, so no path or address can be made.
  bool ok = partes.size() == 4 && (partes[0] == "V" || partes[0] == "S");
  int zxy[3] = {};
  for (int i = 0; ok && i < 3; ++i) {
    QString p = partes[i + 1];
    if (i == 2 && p.endsWith(".png")) p.chop(4);
    zxy[i] = p.toInt(&ok);
    ok = ok && zxy[i] >= 0;
  }
  if (!ok) {
    job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    return;
  }
  std::string modelo = partes[0] == "V" ? tiles_.Vetorial : tiles_.Satelite;
  if (modelo.empty()) {
    ServirTileVazio(job);
    return;
  }
  const bool rede = ComecaCom(modelo, "http://") || ComecaCom(modelo, "https://");
  if (!rede && modelo.find("{z}") == std::string::npos) modelo += "/{z}/{x}/{y}.png";
  QString endereco = QString::fromStdString(modelo);
  endereco.replace("{z}", QString::number(zxy[0]))
      .replace("{x}", QString::number(zxy[1]))
      .replace("{y}", QString::number(zxy[2]));
  if (!rede) {
    if (ComecaCom(modelo, "file://")) endereco = QUrl(endereco).toLocalFile();
    QFile f(endereco);
    if (!f.open(QIODevice::ReadOnly)) {
      ServirTileVazio(job);
      return;
    }
    Responder(job, "image/png", f.readAll());
    return;
  }
  if (!rede_) rede_ = new QNetworkAccessManager(this);
  QNetworkRequest pedido{QUrl(endereco)};
  pedido.setTransferTimeout(10000);
  QNetworkReply* resposta = rede_->get(pedido);
  QPointer<QWebEngineUrlRequestJob> trabalho(job);
  // A page that went away destroys its jobs: the reply then has nobody to answer.
  connect(job, &QObject::destroyed, resposta, &QNetworkReply::abort);
  connect(resposta, &QNetworkReply::finished, this, [this, trabalho, resposta] {
    resposta->deleteLater();
    if (!trabalho) return;
    const QByteArray dados = resposta->error() == QNetworkReply::NoError ? resposta->readAll() : QByteArray();
    if (dados.isEmpty()) {
      ServirTileVazio(trabalho);
      return;
    }
    QByteArray tipo = resposta->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    Responder(trabalho, tipo.isEmpty() ? QByteArray("image/png") : tipo, dados);
  });
}

QWebEngineProfile* PerfilPaginas(const std::filesystem::path& pasta, const TFontesTiles& tiles, TNorvaleLogger* log) {
  static std::mutex trava;
  static std::map<std::string, QWebEngineProfile*> perfis;
  std::lock_guard<std::mutex> g(trava);
  const std::string chave = pasta.string() + '\n' + tiles.Vetorial + '\n' + tiles.Satelite;
  if (auto it = perfis.find(chave); it != perfis.end()) return it->second;
  // No parent: the engine wants its profiles alive until every page of theirs is gone.
  auto* perfil = new QWebEngineProfile();
  perfil->installUrlSchemeHandler(kEsquema, new TServidorPaginas(pasta, tiles, log, perfil));
  perfil->setUrlRequestInterceptor(new TBloqueioExterno(log, perfil));
  perfil->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  perfil->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  perfis.emplace(chave, perfil);
  return perfil;
}

namespace {
// Its own off-the-record profile: no scheme handler, so the pages folder is out of its reach, and
// no channel is ever set on its page. The page goes before its profile, as the engine asks.
class TVisaoExterna : public QWebEngineView {
public:
  explicit TVisaoExterna(QWidget* parent) : QWebEngineView(parent), perfil_(new QWebEngineProfile()) {
    setPage(new QWebEnginePage(perfil_, nullptr));
  }
  ~TVisaoExterna() override {
    delete page();
    delete perfil_;
  }

private:
  QWebEngineProfile* perfil_;
};
}  // namespace

QWebEngineView* CriarVisaoExterna(QWidget* parent) { return new TVisaoExterna(parent); }

}  // namespace cliente::web
