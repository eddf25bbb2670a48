#pragma once
// Where the client's map pages come from and how they reach the embedded browser.
//
// The pages live in one local folder (GetUrlPaginasWeb of the main data module: "html" beside the
// executable, or the folder [WebGoogle] Host names). The browser never reads that folder through
// file:// nor the network: every page, script, image and map tile comes through the client's own
// URL scheme, served here:
//   norvale://paginas/<file>        a file of the pages folder (nothing outside it)
//   norvale://paginas/qwebchannel.js  Qt's channel script
//   norvale://tiles/<V|S>/<z>/<x>/<y>  a base-map tile from [Mapa] TilesVetorial / TilesSatelite
//                                   (an http(s) URL template, fetched here with a disk cache, an
//                                   MBTiles file or a local folder); a tile that cannot be had is
//                                   served blank (and logged), so the map below it shows through
// Only pages of the pages folder are given the page bridge (PaginaMapa refuses to go anywhere
// else); pages from elsewhere (news, support) open in a plain view without it (CriarVisaoExterna).
#include <QImage>
#include <QObject>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QBuffer;
class QNetworkAccessManager;
class QWebEngineProfile;
class QWebEngineUrlRequestJob;
class QWebEngineView;
class QWidget;
class TNorvaleLogger;
namespace plataforma::config {
class ArquivoIni;
}

namespace cliente::web {

inline constexpr char kEsquema[] = "norvale";
inline constexpr char kHostPaginas[] = "paginas";
inline constexpr char kHostTiles[] = "tiles";

// The scheme must be known to the browser engine before the application object exists: call
// once at program start, before QApplication.
void RegistrarEsquemaPaginas();

// The base-map tile sources of [Mapa]: an http(s) URL template with {z}, {x} and {y}, an MBTiles
// file (a path ending in ".mbtiles", SQLite; its rows are TMS, counted from the south), or a local
// folder (to which "/{z}/{x}/{y}.png" is added when it names none). Empty: no tiles. Cache: the
// folder where tiles fetched over the network are kept (empty: none kept).
struct TFontesTiles {
  std::string Vetorial;
  std::string Satelite;
  std::filesystem::path Cache;
};

// The user agent of the client's tile requests (tile servers ask every client to name itself).
QByteArray AgenteTiles();
TFontesTiles LerFontesTiles(plataforma::config::ArquivoIni& ini);

// The pages folder from the base GetUrlPaginasWeb gives: a local folder (a "file://" prefix
// taken off). Empty base: the client has no map pages. An http(s) (or any other network) base is
// refused and logged: pages from elsewhere would hold the bridge into the client.
std::optional<std::filesystem::path> PastaPaginas(const std::string& base, TNorvaleLogger* log);

// The address of a page of the pages folder: "norvale://paginas/<pagina>.html?type=<tipo>".
QUrl UrlPagina(const std::string& pagina, char tipo);
// True for an address of the pages folder.
bool EhUrlDasPaginas(const QUrl& url);

// Where the lines of a profile's scheme handler and request blocker go (a request refused, a
// path outside the folder, a blank tile). The profile lives for the program; the loggers it is
// given belong to the data modules of the pages' screens, and may go first: a request of a page
// already closed can still be served after its module is gone. So each page holds its logger in
// while it lives, and a line goes to the newest logger still held; with none held, nowhere.
class TLogPaginas : public std::enable_shared_from_this<TLogPaginas> {
public:
  // Holds `log` in until the returned object goes (none: nothing held).
  std::shared_ptr<void> Reter(TNorvaleLogger* log);
  void Registrar(const std::string& texto);

private:
  std::mutex m_;
  std::vector<TNorvaleLogger*> logs_;  // one entry per holder, the newest last
};

// Serves the scheme for one browser profile.
class TServidorPaginas : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
public:
  // log: where its lines go (none: nowhere).
  TServidorPaginas(std::filesystem::path pasta, TFontesTiles tiles, std::shared_ptr<TLogPaginas> log,
                   QObject* parent = nullptr);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

  const std::filesystem::path& Pasta() const { return pasta_; }
  const TFontesTiles& Tiles() const { return tiles_; }

  // What a tile request's path (<V|S>/<z>/<x>/<y>) gets from the layer's source, all a request of
  // a local source costs in here: the image and its type from the MBTiles file or the folder, the
  // reason of a blank one; a network source is fetched afterwards (Modelo, Endereco).
  struct TTile {
    enum { Invalido, SemFonte, Vazio, Imagem, Rede } Resultado = Invalido;
    char Camada = 'V';
    int Zxy[3] = {};
    QByteArray Tipo, Dados;
    std::string Motivo, Modelo;
    QString Endereco;
  };
  TTile ResolverTile(const QStringList& partes);
  // The reply device a request is answered with.
  static QBuffer* RespostaTile(QByteArray dados, QObject* dono);

  ~TServidorPaginas() override;

private:
  struct TMBTiles;
  void ServirPagina(QWebEngineUrlRequestJob* job, const QString& caminho);
  void ServirTile(QWebEngineUrlRequestJob* job, const QStringList& partes);
  void ServirTileVazio(QWebEngineUrlRequestJob* job, char camada, const int zxy[3], const std::string& motivo);
  // The MBTiles file of a layer, opened on its first tile (null when it cannot be).
  TMBTiles* MBTiles(char camada, const std::string& arquivo);

  std::filesystem::path pasta_;
  TFontesTiles tiles_;
  std::shared_ptr<TLogPaginas> log_;
  QNetworkAccessManager* rede_ = nullptr;
  QByteArray tileVazio_;
  std::unique_ptr<TMBTiles> mbtiles_[2];
  // Blank tiles are logged, the first of a layer at once and then at most a line a minute with
  // how many came since (a map panned beyond its source asks for hundreds).
  struct TFalhas {
    long long ultimoLog = 0;
    int desdeLog = 0;
  } falhas_[2];
};

// The browser profile of the map pages of one pages folder and tile sources: off the record, the
// scheme installed, and every request that is not of the scheme (or data:/blob:) blocked, so a
// page can reach neither the network nor the disk by itself. Made once per folder and kept for
// the program's life (the browser engine needs its profiles to outlive their pages). The page
// keeps Log while it lives: the profile's lines go to `log` meanwhile (see TLogPaginas).
struct TUsoPerfil {
  QWebEngineProfile* Perfil = nullptr;
  std::shared_ptr<void> Log;
};
TUsoPerfil PerfilPaginas(const std::filesystem::path& pasta, const TFontesTiles& tiles, TNorvaleLogger* log);

// A plain browser for pages from outside the pages folder: its own profile, no bridge, no
// channel, no access to the scheme.
QWebEngineView* CriarVisaoExterna(QWidget* parent);

}  // namespace cliente::web
