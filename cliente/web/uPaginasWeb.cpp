/*
 * Serves the map pages and their background tiles to the embedded browser through a custom URL
 * scheme. The scheme must be registered first; PerfilPaginas then finds or makes the profile for a
 * folder and its tile sources, with the request handler and the interceptor attached. The handler
 * splits requests by host: page files come from the pages folder, while a tile is resolved to an
 * MBTiles row, a local file or a network address with a disk cache. Handler and interceptor share
 * one TLogPaginas, which writes to the logger held last.
 */
#include "cliente/web/uPaginasWeb.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"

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
  explicit TBloqueioExterno(std::shared_ptr<TLogPaginas> log, QObject* parent)
      : QWebEngineUrlRequestInterceptor(parent), log_(std::move(log)) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString esquema = info.requestUrl().scheme();
    // Data and blob addresses name content the page already holds, so they pass. http and https
    // are blocked, so a page gets network tiles only by asking the scheme's tile host.
    if (esquema == kEsquema || esquema == "data" || esquema == "blob") return;
    log_->Registrar("Página de mapa: pedido recusado a " + info.requestUrl().toString().toStdString());
    info.block(true);
  }

private:
  std::shared_ptr<TLogPaginas> log_;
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
  // The job reads the buffer after this method returns, so the buffer is a child of the job and is
  // freed with it.
  auto* buffer = new QBuffer(job);
  buffer->setData(std::move(dados));
  buffer->open(QIODevice::ReadOnly);
  job->reply(tipo, buffer);
}

}  // namespace

// Call it before the application object is created, because Qt WebEngine takes custom schemes only
// that early; repeated calls do nothing.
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
  return {Aparado(ini.LerTexto("Mapa", "TilesVetorial", "")), Aparado(ini.LerTexto("Mapa", "TilesSatelite", "")),
          plataforma::config::PastaPrograma() / "Cache" / "Tiles"};
}

// Gives the folder in resolved form, or nullopt when the text is blank, a network address or not
// an existing directory; the blank case is not logged.
std::optional<std::filesystem::path> PastaPaginas(const std::string& base, TNorvaleLogger* log) {
  std::string t = Aparado(base);
  if (t.empty()) return std::nullopt;
  if (EhEnderecoDeRede(t)) {
    Registrar(log, "Páginas de mapa: endereço de rede recusado (só uma pasta local serve): " + t);
    return std::nullopt;
  }
  if (ComecaCom(t, "file://")) t = QUrl(QString::fromStdString(t)).toLocalFile().toStdString();
  std::error_code erro;
  // Links and ".." are resolved here because ServirPagina compares resolved paths with this
  // folder, component by component.
  auto pasta = std::filesystem::weakly_canonical(std::filesystem::path(t), erro);
  if (erro || !std::filesystem::is_directory(pasta)) {
    Registrar(log, "Páginas de mapa: pasta inexistente: " + t);
    return std::nullopt;
  }
  return pasta;
}

// Page "mapa" with type 'V' gives the path "/mapa.html" and the query "type=V".
// PaginaMapa::Carregar checks the name before calling.
QUrl UrlPagina(const std::string& pagina, char tipo) {
  QUrl url;
  url.setScheme(kEsquema);
  url.setHost(kHostPaginas);
  url.setPath("/" + QString::fromStdString(pagina) + ".html");
  url.setQuery(QStringLiteral("type=") + QChar(tipo));
  return url;
}

bool EhUrlDasPaginas(const QUrl& url) { return url.scheme() == kEsquema && url.host() == kHostPaginas; }

// The returned pointer does not own the logger: its deleter only takes the entry off the list.
// This object must itself be held by a shared_ptr, or shared_from_this throws.
std::shared_ptr<void> TLogPaginas::Reter(TNorvaleLogger* log) {
  if (!log) return nullptr;
  {
    std::lock_guard g(m_);
    logs_.push_back(log);
  }
  // Released under the lock: once the holder is gone no line of this profile reaches `log`.
  return std::shared_ptr<void>(log, [dono = shared_from_this()](TNorvaleLogger* l) {
    std::lock_guard g(dono->m_);
    // A logger held twice has two entries, and a release removes the later one: from A, B, A,
    // releasing an A leaves A, B, and lines then go to B.
    const auto it = std::find(dono->logs_.rbegin(), dono->logs_.rend(), l);
    if (it != dono->logs_.rend()) dono->logs_.erase(std::next(it).base());
  });
}

// The lock is kept while the line is written, so a release on another thread waits until the
// logger is no longer in use. With no holder the line is dropped.
void TLogPaginas::Registrar(const std::string& texto) {
  std::lock_guard g(m_);
  if (!logs_.empty()) web::Registrar(logs_.back(), texto);
}

// A null log becomes a TLogPaginas without holders, so log_ can be used unchecked; the blank tile
// is encoded once for later replies.
TServidorPaginas::TServidorPaginas(std::filesystem::path pasta, TFontesTiles tiles, std::shared_ptr<TLogPaginas> log,
                                   QObject* parent)
    : QWebEngineUrlSchemeHandler(parent),
      pasta_(std::move(pasta)),
      tiles_(std::move(tiles)),
      log_(log ? std::move(log) : std::make_shared<TLogPaginas>()),
      tileVazio_(PngVazio()) {}

// A request must end in a reply or a fail, or the page keeps waiting; only a tile from the network
// is answered after this method returns.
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
  // The leading slash was dropped above because joining an absolute path would replace pasta_
  // altogether.
  const auto alvo = std::filesystem::weakly_canonical(pasta_ / relativo, erro);
  // Comparing by component keeps siblings out: for folder /app/pag, the path /app/pag2/x.js shares
  // the text prefix but stops matching at pag2. The target is inside only if all of pasta_ was
  // matched.
  const auto [fimPasta, fimAlvo] = std::mismatch(pasta_.begin(), pasta_.end(), alvo.begin(), alvo.end());
  if (erro || fimPasta != pasta_.end() || !std::filesystem::is_regular_file(alvo)) {
    if (erro || fimPasta != pasta_.end())
      log_->Registrar("Página de mapa: caminho fora da pasta de páginas recusado: " + caminho.toStdString());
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

namespace {

// The layer's index and letter.
int Indice(char camada) { return camada == 'S' ? 1 : 0; }

bool EhMBTiles(const std::string& modelo) {
  if (modelo.size() < 8) return false;
  std::string fim = modelo.substr(modelo.size() - 8);
  for (auto& c : fim) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return fim == ".mbtiles";
}

// MBTiles rows and cached files carry no type, so it is read from the first bytes. In WebP a size
// follows RIFF, hence the check at offset 8; unknown data is called PNG.
QByteArray TipoImagem(const QByteArray& dados) {
  if (dados.startsWith("\x89PNG")) return "image/png";
  if (dados.startsWith("\xFF\xD8")) return "image/jpeg";
  if (dados.startsWith("RIFF") && dados.mid(8, 4) == "WEBP") return "image/webp";
  return "image/png";
}

// How long a tile fetched over the network is served from the disk before it is asked again.
constexpr auto kValidadeCache = std::chrono::hours(24 * 7);

// Tile 5/10/12 goes under 16 hex digits of the template's hash as 5/10/12, without extension. An
// empty cache folder gives an empty path, which LerCache takes as a miss and GravarCache ignores.
std::filesystem::path ArquivoCache(const TFontesTiles& fontes, const std::string& modelo, const int zxy[3]) {
  if (fontes.Cache.empty()) return {};
  // One folder per address template: two sources never share a tile.
  const QByteArray chave =
      QCryptographicHash::hash(QByteArray::fromStdString(modelo), QCryptographicHash::Sha1).toHex().left(16);
  return fontes.Cache / chave.toStdString() / std::to_string(zxy[0]) / std::to_string(zxy[1]) / std::to_string(zxy[2]);
}

std::optional<QByteArray> LerCache(const std::filesystem::path& arquivo) {
  if (arquivo.empty()) return std::nullopt;
  std::error_code erro;
  const auto quando = std::filesystem::last_write_time(arquivo, erro);
  // Age counts from the file's last write, so saving a tile again starts a new week; a missing
  // file sets erro and is a miss too.
  if (erro || std::filesystem::file_time_type::clock::now() - quando > kValidadeCache) return std::nullopt;
  QFile f(QString::fromStdString(arquivo.string()));
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray dados = f.readAll();
  if (dados.isEmpty()) return std::nullopt;
  return dados;
}

void GravarCache(const std::filesystem::path& arquivo, const QByteArray& dados) {
  if (arquivo.empty()) return;
  std::error_code erro;
  std::filesystem::create_directories(arquivo.parent_path(), erro);
  // Written aside and renamed: a reader never sees half a tile.
  QSaveFile f(QString::fromStdString(arquivo.string()));
  // Returning before commit makes QSaveFile discard its temporary file, so a short write leaves an
  // older cached tile untouched.
  if (erro || !f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size()) return;
  f.commit();
}

}  // namespace

QByteArray AgenteTiles() {
  return "NorvaleFrota-CentralFrota/" + QCoreApplication::applicationVersion().toUtf8() + " (+tiles; Qt " +
         QByteArray(qVersion()) + ")";
}

// One open MBTiles file with its prepared query. A copy would finalize and close the same handles
// twice, so copying is deleted.
struct TServidorPaginas::TMBTiles {
  sqlite3* bd = nullptr;
  sqlite3_stmt* consulta = nullptr;
  TMBTiles() = default;
  TMBTiles(const TMBTiles&) = delete;
  TMBTiles& operator=(const TMBTiles&) = delete;
  ~TMBTiles() {
    // The statement goes first, since sqlite3_close refuses a connection that still has one; both
    // calls accept null.
    sqlite3_finalize(consulta);
    sqlite3_close(bd);
  }
};

// Defined here, where TMBTiles is complete, because the unique_ptrs in mbtiles_ must be able to
// delete it.
TServidorPaginas::~TServidorPaginas() = default;

// Each layer has one slot, opened on first use and kept. A failed open stays there without a
// query, so later calls return null without trying or logging again. The connection has no SQLite
// mutex, so two threads must not use it at once.
TServidorPaginas::TMBTiles* TServidorPaginas::MBTiles(char camada, const std::string& arquivo) {
  auto& m = mbtiles_[Indice(camada)];
  if (m) return m->consulta ? m.get() : nullptr;
  m = std::make_unique<TMBTiles>();
  std::string caminho = arquivo;
  if (ComecaCom(caminho, "file://")) caminho = QUrl(QString::fromStdString(caminho)).toLocalFile().toStdString();
  // Read only, never made: a wrong path must not leave an empty database behind.
  if (sqlite3_open_v2(caminho.c_str(), &m->bd, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(m->bd,
                         "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3", -1,
                         &m->consulta, nullptr) != SQLITE_OK) {
    log_->Registrar("Mapa de fundo: arquivo MBTiles não abre (" + caminho +
                    "): " + (m->bd ? sqlite3_errmsg(m->bd) : "sem memória"));
    sqlite3_finalize(m->consulta);
    m->consulta = nullptr;
    return nullptr;
  }
  return m.get();
}

// Answers with the transparent tile instead of an error, and logs at most one line a minute for
// each layer.
void TServidorPaginas::ServirTileVazio(QWebEngineUrlRequestJob* job, char camada, const int zxy[3],
                                       const std::string& motivo) {
  auto& f = falhas_[Indice(camada)];
  const long long agora = QDateTime::currentMSecsSinceEpoch();
  // The first blank tile is logged at once. If 40 more follow within the minute, the next one
  // after it logs a count of 41, itself included.
  ++f.desdeLog;
  if (f.ultimoLog == 0 || agora - f.ultimoLog >= 60000) {
    log_->Registrar(fmt::format(
        "Mapa de fundo: tile {} {}/{}/{} em branco ({}){}", camada, zxy[0], zxy[1], zxy[2], motivo,
        f.desdeLog > 1 ? fmt::format("; {} tiles em branco desde a última linha", f.desdeLog) : std::string()));
    f.ultimoLog = agora;
    f.desdeLog = 0;
  }
  Responder(job, "image/png", tileVazio_);
}

// Decides where a tile comes from without touching the job. Local sources are read here; for a
// network one only the template and address are filled in, and the caller fetches it.
TServidorPaginas::TTile TServidorPaginas::ResolverTile(const QStringList& partes) {
  TTile r;
  // tiles/<V|S>/<z>/<x>/<y>: only numbers reach the template, so no path or address can be made.
  bool ok = partes.size() == 4 && (partes[0] == "V" || partes[0] == "S");
  // ok is tested before partes is indexed, so a wrong part count is harmless. "V/5/10/12.png"
  // gives 5, 10 and 12; a negative or non-numeric part ends the loop.
  for (int i = 0; ok && i < 3; ++i) {
    QString p = partes[i + 1];
    if (i == 2 && p.endsWith(".png")) p.chop(4);
    r.Zxy[i] = p.toInt(&ok);
    ok = ok && r.Zxy[i] >= 0;
  }
  if (!ok) {
    r.Resultado = TTile::Invalido;
    return r;
  }
  r.Camada = partes[0] == "V" ? 'V' : 'S';
  const int* zxy = r.Zxy;
  std::string modelo = r.Camada == 'V' ? tiles_.Vetorial : tiles_.Satelite;
  if (modelo.empty()) {
    // No source: the page says so itself ("sem mapa de fundo"); nothing to log per tile.
    r.Resultado = TTile::SemFonte;
    return r;
  }
  // Tested before the .mbtiles ending, so a network address that ends that way is still fetched.
  const bool rede = ComecaCom(modelo, "http://") || ComecaCom(modelo, "https://");
  const auto vazio = [&r](const char* motivo) {
    r.Resultado = TTile::Vazio;
    r.Motivo = motivo;
    return r;
  };
  if (!rede && EhMBTiles(modelo)) {
    // Rows count from the south: a tile outside the zoom's grid has none.
    if (zxy[0] > 30 || zxy[2] >= (1 << zxy[0])) return vazio("fora da grade do zoom");
    TMBTiles* m = MBTiles(r.Camada, modelo);
    if (!m) return vazio("arquivo MBTiles indisponível");
    sqlite3_reset(m->consulta);
    sqlite3_bind_int(m->consulta, 1, zxy[0]);
    sqlite3_bind_int(m->consulta, 2, zxy[1]);
    // The request's y counts from the north: at zoom 3, y 2 becomes row 8 - 1 - 2 = 5. The zoom
    // limit of 30 above keeps the shift within an int.
    sqlite3_bind_int(m->consulta, 3, (1 << zxy[0]) - 1 - zxy[2]);
    if (sqlite3_step(m->consulta) == SQLITE_ROW)
      r.Dados = QByteArray(static_cast<const char*>(sqlite3_column_blob(m->consulta, 0)),
                           sqlite3_column_bytes(m->consulta, 0));
    // The bytes were copied into r.Dados first, because this reset makes the column's pointer
    // invalid.
    sqlite3_reset(m->consulta);
    if (r.Dados.isEmpty()) return vazio("fora do arquivo MBTiles");
    r.Resultado = TTile::Imagem;
    r.Tipo = TipoImagem(r.Dados);
    return r;
  }
  // A plain folder gets the usual layout: "/tiles" leads to "/tiles/5/10/12.png" for tile 5/10/12.
  // A network template is used as written.
  if (!rede && modelo.find("{z}") == std::string::npos) modelo += "/{z}/{x}/{y}.png";
  QString endereco = QString::fromStdString(modelo);
  endereco.replace("{z}", QString::number(zxy[0]))
      .replace("{x}", QString::number(zxy[1]))
      .replace("{y}", QString::number(zxy[2]));
  if (!rede) {
    if (ComecaCom(modelo, "file://")) endereco = QUrl(endereco).toLocalFile();
    QFile f(endereco);
    if (!f.open(QIODevice::ReadOnly)) return vazio("sem arquivo na pasta de tiles");
    r.Resultado = TTile::Imagem;
    r.Tipo = "image/png";
    r.Dados = f.readAll();
    return r;
  }
  r.Resultado = TTile::Rede;
  r.Modelo = std::move(modelo);
  r.Endereco = std::move(endereco);
  return r;
}

QBuffer* TServidorPaginas::RespostaTile(QByteArray dados, QObject* dono) {
  auto* buffer = new QBuffer(dono);
  buffer->setData(std::move(dados));
  buffer->open(QIODevice::ReadOnly);
  return buffer;
}

void TServidorPaginas::ServirTile(QWebEngineUrlRequestJob* job, const QStringList& partes) {
  TTile t = ResolverTile(partes);
  switch (t.Resultado) {
    case TTile::Invalido: job->fail(QWebEngineUrlRequestJob::UrlInvalid); return;
    case TTile::SemFonte: job->reply("image/png", RespostaTile(tileVazio_, job)); return;
    case TTile::Vazio: ServirTileVazio(job, t.Camada, t.Zxy, t.Motivo); return;
    case TTile::Imagem: job->reply(t.Tipo, RespostaTile(std::move(t.Dados), job)); return;
    case TTile::Rede: break;
  }
  const char camada = t.Camada;
  const int* zxy = t.Zxy;
  const std::string& modelo = t.Modelo;
  const QString& endereco = t.Endereco;
  const auto cache = ArquivoCache(tiles_, modelo, zxy);
  if (auto guardado = LerCache(cache)) {
    Responder(job, TipoImagem(*guardado), std::move(*guardado));
    return;
  }
  if (!rede_) rede_ = new QNetworkAccessManager(this);
  QNetworkRequest pedido{QUrl(endereco)};
  // A transfer stalled for ten seconds is aborted, which still emits finished, so the job gets a
  // blank tile instead of waiting on.
  pedido.setTransferTimeout(10000);
  pedido.setHeader(QNetworkRequest::UserAgentHeader, AgenteTiles());
  QNetworkReply* resposta = rede_->get(pedido);
  // The job may be destroyed before the reply ends; the QPointer is null then, where a plain
  // pointer would dangle.
  QPointer<QWebEngineUrlRequestJob> trabalho(job);
  // A page that went away destroys its jobs: the reply then has nobody to answer.
  connect(job, &QObject::destroyed, resposta, &QNetworkReply::abort);
  // zxy points into t, which is gone when finished fires, so the numbers are copied for the
  // lambda.
  const std::array<int, 3> z{zxy[0], zxy[1], zxy[2]};
  connect(resposta, &QNetworkReply::finished, this, [this, trabalho, resposta, cache, camada, z] {
    resposta->deleteLater();
    const bool certo = resposta->error() == QNetworkReply::NoError;
    const QByteArray dados = certo ? resposta->readAll() : QByteArray();
    QByteArray tipo = resposta->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // Only images are kept: an error page served with 200 must not stick for a week.
    if (!dados.isEmpty() && (tipo.isEmpty() || tipo.startsWith("image/"))) GravarCache(cache, dados);
    // Checked after the cache write, so a complete download is kept even with nobody left to
    // answer.
    if (!trabalho) return;
    if (dados.isEmpty()) {
      ServirTileVazio(trabalho, camada, z.data(),
                      certo ? std::string("resposta vazia") : resposta->errorString().toStdString());
      return;
    }
    Responder(trabalho, tipo.isEmpty() ? TipoImagem(dados) : tipo, dados);
  });
}

// Callers with the same folder and sources share one profile, kept for the life of the process.
// Each gets its own hold on the log and must keep it while lines should reach its logger.
TUsoPerfil PerfilPaginas(const std::filesystem::path& pasta, const TFontesTiles& tiles, TNorvaleLogger* log) {
  struct TPerfil {
    QWebEngineProfile* Perfil;
    std::shared_ptr<TLogPaginas> Log;
  };
  static std::mutex trava;
  static std::map<std::string, TPerfil> perfis;
  std::lock_guard<std::mutex> g(trava);
  // The line breaks keep neighbouring fields apart, so "a" with "bc" and "ab" with "c" give
  // different keys.
  const std::string chave =
      pasta.string() + '\n' + tiles.Vetorial + '\n' + tiles.Satelite + '\n' + tiles.Cache.string();
  auto it = perfis.find(chave);
  if (it == perfis.end()) {
    // No parent: the engine wants its profiles alive until every page of theirs is gone.
    auto* perfil = new QWebEngineProfile();
    auto destino = std::make_shared<TLogPaginas>();
    // Handler and interceptor are children of the profile and share destino, so a caller that
    // joins later also receives their lines.
    perfil->installUrlSchemeHandler(kEsquema, new TServidorPaginas(pasta, tiles, destino, perfil));
    perfil->setUrlRequestInterceptor(new TBloqueioExterno(destino, perfil));
    perfil->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    perfil->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    it = perfis.emplace(chave, TPerfil{perfil, std::move(destino)}).first;
  }
  return {it->second.Perfil, it->second.Log->Reter(log)};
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

// The view belongs to parent; with a null parent the caller must delete it.
QWebEngineView* CriarVisaoExterna(QWidget* parent) { return new TVisaoExterna(parent); }

}  // namespace cliente::web
