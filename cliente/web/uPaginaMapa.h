#pragma once
// A map page of the client: the embedded browser showing one page of the pages folder, its
// channel (the page's bridge "external" and the page's own link "nucleo"), the calls the screen
// makes into the page and the state the page reports back.
//
// The screen never writes script. It names a function of the page's function table and gives its
// arguments as one JSON list (the web-map model's JSON), which reaches the page as data:
//   pagina.Chamar("adicionarMarcadores", R"(["veiculos", [...]])").then(...)
// Calls made before the page is ready wait in order and go once it is. The page pushes its
// zoom, centre, bounds, map type, clicked point, mouse position and edit buffer into Estado().
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "cliente/web/uPaginasWeb.h"

class QTimer;
class QWebChannel;
class TNorvaleLogger;

namespace cliente::web {

// What the page last reported.
struct TEstadoMapa {
  int Zoom = 0;
  double Latitude = 0;                                    // centre
  double Longitude = 0;                                   // centre
  QString Limites;                                        // "N;E;S;W"
  QString TipoMapa;                                       // "V" or "S"
  std::optional<std::pair<double, double>> PontoClicado;  // latitude, longitude
  std::optional<std::pair<double, double>> PosicaoMouse;  // latitude, longitude
  QString BufferEdicao;
  // The page's named fields a screen's script fills (NorvaleMapa.definirCampo), by name.
  std::map<QString, QString> Campos;
  QString Campo(const QString& nome) const {
    auto it = Campos.find(nome);
    return it == Campos.end() ? QString() : it->second;
  }
};

// The page's own link on the channel ("nucleo"): readiness with the page's function table, the
// state pushes and the answers to Chamar. Only the page's mapa.js talks to it.
class TCanalPagina : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool tilesVetorial MEMBER tilesVetorial_ CONSTANT)
  Q_PROPERTY(bool tilesSatelite MEMBER tilesSatelite_ CONSTANT)
public:
  TCanalPagina(bool tilesVetorial, bool tilesSatelite, QObject* parent)
      : QObject(parent), tilesVetorial_(tilesVetorial), tilesSatelite_(tilesSatelite) {}
  Q_INVOKABLE void Pronto(const QStringList& funcoes) { emit pronto(funcoes); }
  Q_INVOKABLE void Estado(const QString& json) { emit estado(json); }
  Q_INVOKABLE void Resposta(int id, bool ok, const QString& texto) { emit resposta(id, ok, texto); }
  Q_INVOKABLE void MenuContexto(double latitude, double longitude) { emit menuContexto(latitude, longitude); }

signals:
  void pronto(QStringList funcoes);
  void menuContexto(double latitude, double longitude);
  void estado(QString json);
  void resposta(int id, bool ok, QString texto);

private:
  bool tilesVetorial_;
  bool tilesSatelite_;
};

// The browser page: goes nowhere but the pages folder, opens no windows, logs the page's errors.
class TPaginaNavegador : public QWebEnginePage {
  Q_OBJECT
public:
  TPaginaNavegador(QWebEngineProfile* perfil, TNorvaleLogger* log, QObject* parent)
      : QWebEnginePage(perfil, parent), log_(log) {}

signals:
  void navegacaoRecusada(QUrl url);
  void erroConsole(QString texto);

protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType tipo, bool principal) override;
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel nivel, const QString& mensagem, int linha,
                                const QString& origem) override;

private:
  TNorvaleLogger* log_;
};

// A page call's answer, waited for up to `limite` with the event loop running ("" when it did not
// come in time or the call failed without an answer).
QString AguardarChamada(const QFuture<QString>& chamada, std::chrono::milliseconds limite);

// The error a Chamar future finishes with.
class EErroPagina : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class PaginaMapa : public QWebEngineView {
  Q_OBJECT
public:
  // pasta: the pages folder (PastaPaginas); tiles: [Mapa]'s sources; bridge: the object the page
  // sees as "external" (the screen's TMyExternal; may be null), not owned.
  PaginaMapa(std::filesystem::path pasta, TFontesTiles tiles, TNorvaleLogger* log, QObject* bridge,
             QWidget* parent = nullptr);
  ~PaginaMapa() override;

  // Loads "<pagina>.html?type=<tipo>" from the pages folder.
  void Carregar(const std::string& pagina, char tipo = 'V');
  bool Pronta() const { return pronta_; }
  const QStringList& Funcoes() const { return funcoes_; }

  // Runs the page's function `funcao` with the arguments of the JSON list `argumentos`; the
  // future gives the function's result as JSON text, or fails with EErroPagina: not a function
  // of the page's table, arguments that are not one JSON list, the function's own error, or no
  // answer within `limite`.
  QFuture<QString> Chamar(const QString& funcao, const QString& argumentos,
                          std::chrono::milliseconds limite = std::chrono::seconds(30));

  const TEstadoMapa& Estado() const { return estado_; }
  TPaginaNavegador* Navegador() const { return navegador_; }
  QWebChannel* Canal() const { return canal_; }

signals:
  void paginaPronta();
  void estadoAlterado();
  // A right click on the map at that point (the browser's own menu is off): the screen opens
  // its current menu at the cursor.
  void menuContexto(double latitude, double longitude);
  void navegacaoRecusada(QUrl url);
  void erroConsole(QString texto);

private:
  struct TPendente {
    int Id;
    QString Funcao;
    QString Argumentos;  // the list as the caller wrote it (the page parses it)
    std::shared_ptr<QPromise<QString>> Promessa;
    QTimer* Relogio;
  };

  void AoPronto(const QStringList& funcoes);
  void AoEstado(const QString& json);
  void AoResposta(int id, bool ok, const QString& texto);
  void Enviar(TPendente p);  // a copy: an error finishes (and erases) the call
  void Terminar(int id, bool ok, const QString& texto);

  TNorvaleLogger* log_;
  std::shared_ptr<void> logPerfil_;  // `log_` held in for the profile's lines while this page lives
  TPaginaNavegador* navegador_;
  QWebChannel* canal_;
  TCanalPagina* nucleo_;
  bool pronta_ = false;
  QStringList funcoes_;
  std::set<QString> tabela_;
  int proximoId_ = 1;
  std::deque<int> fila_;  // ids waiting for the page to be ready
  std::map<int, TPendente> pendentes_;
  TEstadoMapa estado_;
};

}  // namespace cliente::web
