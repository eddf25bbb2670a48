#include "cliente/web/uPaginaMapa.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineSettings>

#include <nlohmann/json.hpp>

#include "componentes/norvale/NorvaleLogger.h"

namespace cliente::web {

namespace {

void Registrar(TNorvaleLogger* log, const QString& texto, TLogLevel nivel = stError) {
  if (log) log->Adicionar(texto.toStdString(), false, {}, nivel);
}

std::optional<std::pair<double, double>> Ponto(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  const QJsonObject o = v.toObject();
  return std::make_pair(o.value("lat").toDouble(), o.value("lng").toDouble());
}

// A text as a double-quoted string literal of the page's script: every character that could end
// the literal or the line is escaped, so whatever the text holds it stays one string value.
QString LiteralTexto(const QString& texto) {
  QString r;
  r.reserve(texto.size() + 2);
  r += u'"';
  // Runs of plain characters go in one piece (a position batch is some 450,000 characters).
  const QChar* p = texto.constData();
  const QChar* const fim = p + texto.size();
  const QChar* inicio = p;
  for (; p != fim; ++p) {
    const char16_t u = p->unicode();
    if (u != u'"' && u != u'\\' && u >= 0x20 && u != 0x2028 && u != 0x2029) continue;
    r.append(inicio, p - inicio);
    if (u == u'"' || u == u'\\') {
      r += u'\\';
      r += *p;
    } else {
      r += QStringLiteral("\\u%1").arg(static_cast<int>(u), 4, 16, QChar(u'0'));
    }
    inicio = p + 1;
  }
  r.append(inicio, fim - inicio);
  r += u'"';
  return r;
}

}  // namespace

bool TPaginaNavegador::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  // Only pages of the pages folder hold the bridge: going anywhere else would hand it over.
  if (EhUrlDasPaginas(url)) return true;
  Registrar(log_, "Página de mapa: navegação recusada para " + url.toString());
  emit navegacaoRecusada(url);
  return false;
}

void TPaginaNavegador::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel nivel, const QString& mensagem, int linha,
                                                const QString& origem) {
  if (nivel != ErrorMessageLevel) return;
  const QString texto = QStringLiteral("JavaScript: %1 (%2:%3)").arg(mensagem, origem).arg(linha);
  Registrar(log_, texto);
  emit erroConsole(texto);
}

PaginaMapa::PaginaMapa(std::filesystem::path pasta, TFontesTiles tiles, TNorvaleLogger* log, QObject* bridge,
                       QWidget* parent)
    : QWebEngineView(parent), log_(log) {
  const bool vetorial = !tiles.Vetorial.empty(), satelite = !tiles.Satelite.empty();
  auto perfil = PerfilPaginas(pasta, tiles, log);
  logPerfil_ = std::move(perfil.Log);
  navegador_ = new TPaginaNavegador(perfil.Perfil, log, this);
  auto* ajustes = navegador_->settings();
  // Pages are the client's own; nothing of theirs reaches files, the network or other windows.
  ajustes->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  ajustes->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  ajustes->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  ajustes->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  canal_ = new QWebChannel(this);
  nucleo_ = new TCanalPagina(vetorial, satelite, this);
  canal_->registerObject("nucleo", nucleo_);
  if (bridge) canal_->registerObject("external", bridge);
  navegador_->setWebChannel(canal_);
  setPage(navegador_);
  // The screens' own menus open on a right click; the browser's (reload, inspect) never does.
  setContextMenuPolicy(Qt::NoContextMenu);
  connect(navegador_, &TPaginaNavegador::navegacaoRecusada, this, &PaginaMapa::navegacaoRecusada);
  connect(navegador_, &TPaginaNavegador::erroConsole, this, &PaginaMapa::erroConsole);
  connect(nucleo_, &TCanalPagina::pronto, this, &PaginaMapa::AoPronto);
  connect(nucleo_, &TCanalPagina::estado, this, &PaginaMapa::AoEstado);
  connect(nucleo_, &TCanalPagina::resposta, this, &PaginaMapa::AoResposta);
  connect(nucleo_, &TCanalPagina::menuContexto, this, &PaginaMapa::menuContexto);
}

PaginaMapa::~PaginaMapa() {
  std::vector<int> ids;
  for (const auto& [id, p] : pendentes_) ids.push_back(id);
  for (int id : ids) Terminar(id, false, "página fechada");
  // The page goes before the view, and its channel with it.
  setPage(nullptr);
  delete navegador_;
}

void PaginaMapa::Carregar(const std::string& pagina, char tipo) {
  static const QRegularExpression nome("^[A-Za-z0-9_][A-Za-z0-9_./-]*$");
  const QString p = QString::fromStdString(pagina);
  if (!nome.match(p).hasMatch() || p.contains("..")) {
    Registrar(log_, "Página de mapa: nome de página inválido: " + p);
    return;
  }
  // Calls from now on wait for the new document.
  pronta_ = false;
  navegador_->load(UrlPagina(pagina, tipo == 'S' ? 'S' : 'V'));
}

QFuture<QString> PaginaMapa::Chamar(const QString& funcao, const QString& argumentos,
                                    std::chrono::milliseconds limite) {
  auto promessa = std::make_shared<QPromise<QString>>();
  promessa->start();
  QFuture<QString> futuro = promessa->future();
  auto falhar = [&](const QString& texto) {
    Registrar(log_, "Página de mapa: " + texto);
    promessa->setException(std::make_exception_ptr(EErroPagina(texto.toStdString())));
    promessa->finish();
    return futuro;
  };
  static const QRegularExpression identificador("^[A-Za-z_$][A-Za-z0-9_$]*$");
  if (!identificador.match(funcao).hasMatch()) return falhar("nome de função inválido: " + funcao);
  // The arguments travel as data: the text goes to the page as one string value, which the page
  // reads with JSON.parse (strict JSON, never code) and refuses unless it is one JSON list. A
  // text that is not even the start of a list is refused here.
  const QString lista = argumentos.trimmed();
  if (!lista.startsWith('[')) {
    if (!nlohmann::json::accept(lista.toStdString())) return falhar("argumentos de " + funcao + " não são JSON");
    return falhar("argumentos de " + funcao + " não são uma lista JSON");
  }
  if (pronta_ && !tabela_.count(funcao)) return falhar("função desconhecida na página: " + funcao);
  const int id = proximoId_++;
  auto* relogio = new QTimer(this);
  relogio->setSingleShot(true);
  connect(relogio, &QTimer::timeout, this,
          [this, id, funcao] { Terminar(id, false, "a página não respondeu a " + funcao + " a tempo"); });
  relogio->start(limite);
  pendentes_.emplace(id, TPendente{id, funcao, lista, promessa, relogio});
  if (pronta_)
    Enviar(pendentes_.at(id));
  else
    fila_.push_back(id);
  return futuro;
}

void PaginaMapa::Enviar(TPendente p) {
  // Function name and arguments are string literals here: the page's dispatcher looks the name
  // up in its own table and reads the list with JSON.parse (quicker than the script parser on
  // large batches, and data by construction). Checking the JSON there spares the client's thread
  // a second full parse of every batch.
  const QString argumentos = LiteralTexto(p.Argumentos);
  QString script;
  script.reserve(argumentos.size() + p.Funcao.size() + 48);
  script += QStringLiteral("NorvaleMapa.executar(") + QString::number(p.Id) + u',' + LiteralTexto(p.Funcao) + u',';
  script += argumentos;
  script += u')';
  navegador_->runJavaScript(script);
}

void PaginaMapa::AoPronto(const QStringList& funcoes) {
  // A new document: calls the old one took will never be answered. (A navigation the page was
  // refused leaves the old document, and its calls, in place.)
  std::vector<int> enviados;
  for (const auto& [id, p] : pendentes_)
    if (std::find(fila_.begin(), fila_.end(), id) == fila_.end()) enviados.push_back(id);
  for (int id : enviados) Terminar(id, false, "página recarregada antes da resposta");
  funcoes_ = funcoes;
  tabela_ = std::set<QString>(funcoes.begin(), funcoes.end());
  pronta_ = true;
  while (!fila_.empty()) {
    const int id = fila_.front();
    fila_.pop_front();
    auto it = pendentes_.find(id);
    if (it == pendentes_.end()) continue;
    if (!tabela_.count(it->second.Funcao)) {
      Registrar(log_, "Página de mapa: função desconhecida na página: " + it->second.Funcao);
      Terminar(id, false, "função desconhecida na página: " + it->second.Funcao);
      continue;
    }
    Enviar(it->second);
  }
  emit paginaPronta();
}

void PaginaMapa::AoEstado(const QString& json) {
  const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
  if (o.isEmpty()) return;
  estado_.Zoom = o.value("zoom").toInt();
  if (auto c = Ponto(o.value("centro"))) std::tie(estado_.Latitude, estado_.Longitude) = *c;
  estado_.Limites = o.value("limites").toString();
  estado_.TipoMapa = o.value("tipo").toString();
  estado_.PontoClicado = Ponto(o.value("clique"));
  estado_.PosicaoMouse = Ponto(o.value("mouse"));
  estado_.BufferEdicao = o.value("edicao").toString();
  estado_.Campos.clear();
  const QJsonObject campos = o.value("campos").toObject();
  for (auto it = campos.begin(); it != campos.end(); ++it) estado_.Campos[it.key()] = it.value().toString();
  emit estadoAlterado();
}

void PaginaMapa::AoResposta(int id, bool ok, const QString& texto) {
  if (!ok) Registrar(log_, "Página de mapa: erro na página: " + texto);
  Terminar(id, ok, texto);
}

void PaginaMapa::Terminar(int id, bool ok, const QString& texto) {
  auto it = pendentes_.find(id);
  if (it == pendentes_.end()) return;
  TPendente p = std::move(it->second);
  pendentes_.erase(it);
  fila_.erase(std::remove(fila_.begin(), fila_.end(), id), fila_.end());
  p.Relogio->stop();
  p.Relogio->deleteLater();
  if (ok)
    p.Promessa->addResult(texto);
  else
    p.Promessa->setException(std::make_exception_ptr(EErroPagina(texto.toStdString())));
  p.Promessa->finish();
}

QString AguardarChamada(const QFuture<QString>& chamada, std::chrono::milliseconds limite) {
  if (!chamada.isFinished()) {
    QEventLoop laco;
    QTimer relogio;
    relogio.setSingleShot(true);
    QObject::connect(&relogio, &QTimer::timeout, &laco, &QEventLoop::quit);
    relogio.start(limite);
    auto* vigia = new QFutureWatcher<QString>(&laco);
    QObject::connect(vigia, &QFutureWatcher<QString>::finished, &laco, &QEventLoop::quit);
    vigia->setFuture(chamada);
    if (!chamada.isFinished()) laco.exec();
  }
  return chamada.isFinished() && chamada.resultCount() > 0 ? chamada.result() : QString();
}

}  // namespace cliente::web
