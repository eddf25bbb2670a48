/*
 * Shows pages of an outside web application inside the client, with a small script bridge back to
 * the screen and an optional hand-over to an external browser. A screen's constructor builds the
 * view and its bridge object, then an address is composed, checked to be http or https and loaded.
 * Page calls and load failures come back through the bridge's callbacks, which either mark the
 * page active or queue a message and close the screen. fFechando is the shared guard between those
 * closing paths and the external browser timer. The session token is made on the first page that
 * needs it, reused while user and company stay the same, and masked in the lines Registrar logs.
 */
#include "cliente/web/unFormNavegador.h"

#include <QFile>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <cmath>

#include "cliente/base/unFormSkinMDI.h"
#include "plataforma/base/excecoes_logicas.h"
#include "plataforma/config/ini.h"

namespace cliente {

// Each row gives the class name, the window title, the [Webservice] key of the address and whether
// the page must stay in the embedded browser. The class name is the lookup key used by Pagina, so
// it must match the C++ class name letter for letter.
const std::array<TPaginaNavegador, 10> kPaginasNavegador = {{
    {"TfrmCadastroTabelasVerticais", "Tabelas Verticais", "TabelasVerticais", true},
    {"TfrmAssociacaoTabelas", "Associação Tabelas", "AssociacaoTabelas", true},
    {"TfrmCadastroEntidades", "Entidades", "CadastroEntidades", true},
    {"TfrmCadastroFormas", "Formas", "Formas", false},
    {"TfrmCadastroLinhas", "Linhas", "Linhas", false},
    {"TfrmPainelPlanejamento", "Planejamento", "PainelPlanejamento", true},
    {"TfrmQuadroSinotico", "Quadro Sinótico", "QuadroSinotico", false},
    {"TfrmCadastroJustificativas", "Cadastro de Justificativas", "CadastroJustificativas", true},
    {"TfrmConfiguracaoVinculacoes", "Configuração de Vinculações", "ConfiguracaoVinculacoes", false},
    {"TfrmCadastroVinculacoes", "Cadastro de Vinculações", "CadastroVinculacoes", false},
}};

// One flag shared by all the screens: each run of Criar that gets past the preference query
// overwrites it, and Navegar and tmrChromeTimer read it afterwards.
bool TfrmNavegador::UsarChrome = false;

namespace {

// Counted in QString characters; it bounds both the text of AtivarBrowser and a line of AddLog.
constexpr int kMaximoLinhaLog = 1000;

// Compares the text and not the pointers, through string_view. A class without a row throws, so a
// screen added to the macro list but not to the table fails when it is opened.
const TPaginaNavegador& Pagina(const char* classe) {
  for (const auto& p : kPaginasNavegador)
    if (std::string_view(p.Classe) == classe) return p;
  throw EAssertionFailed(std::string("página desconhecida: ") + classe);
}

// A finite number given as a number (a text is not one).
bool Numero(const QVariant& v, double& r) {
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: r = v.toDouble(); return std::isfinite(r);
    default: return false;
  }
}

// The page's `window.external`: only the named methods, each queued until the channel is up.
QString ScriptExterno(const QStringList& metodos) {
  // If the resource cannot be opened the text is empty, QWebChannel stays undefined in the page
  // and the script below returns at its first test, without defining window.external.
  QFile f(":/qtwebchannel/qwebchannel.js");
  QString canal = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  QString nomes;
  // Builds a JavaScript list body: AtivarBrowser and AddLog become 'AtivarBrowser','AddLog'.
  // Nothing is escaped, so the names must be plain identifiers.
  for (const auto& m : metodos) nomes += (nomes.isEmpty() ? "'" : ",'") + m + "'";
  // The arg call binds to this literal alone, so a percent sign in Qt's channel script is never
  // taken for a place marker. Calls made before the channel answers wait in fila and are replayed
  // in order once alvo is set.
  return canal + QStringLiteral(R"JS(
;(function () {
  if (typeof QWebChannel === 'undefined' || typeof qt === 'undefined') return;
  var alvo = null, fila = [];
  function chamar(nome, args) { if (alvo) alvo[nome].apply(alvo, args); else fila.push([nome, args]); }
  var externo = {};
  [%1].forEach(function (nome) {
    externo[nome] = function () { chamar(nome, Array.prototype.slice.call(arguments)); };
  });
  Object.freeze(externo);
  try { Object.defineProperty(window, 'external', {value: externo, writable: false, configurable: false}); }
  catch (e) { window.external = externo; }
  new QWebChannel(qt.webChannelTransport, function (c) {
    alvo = c.objects.externo;
    fila.forEach(function (p) { chamar(p[0], p[1]); });
    fila = [];
  });
})();
)JS")
                     .arg(nomes);
}

// Only http(s) top-level navigations; the page cannot move the view elsewhere.
class TPaginaExterna : public QWebEnginePage {
public:
  using QWebEnginePage::QWebEnginePage;

protected:
  // Subframes are let through whatever their address; the address test applies to the main frame
  // only.
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool principal) override {
    return !principal || EnderecoWebPermitido(url.toString());
  }
};

// Owns its profile and page, both made without a parent so that the destructor can decide the
// order in which they go. The bridge object belongs to the caller.
class TVisaoNavegador : public QWebEngineView {
public:
  TVisaoNavegador(QWidget* parent, TExternoNavegador* externo)
      : QWebEngineView(parent), perfil_(new QWebEngineProfile()) {
    // Cache and cookies are kept in memory only, so they do not carry over to another run of the
    // program.
    perfil_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    perfil_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    auto* pagina = new TPaginaExterna(perfil_, nullptr);
    QWebEngineScript script;
    script.setName("externo");
    script.setSourceCode(ScriptExterno(externo->Metodos()));
    // Injected at document creation so that window.external exists before the page's own scripts
    // run, and in the main world because those scripts could not see it from an isolated one. The
    // script has to be inserted before the first load.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    pagina->scripts().insert(script);
    canal_ = new QWebChannel(this);
    // This name must stay equal to the one the injected script reads, c.objects.externo.
    canal_->registerObject(QStringLiteral("externo"), externo);
    pagina->setWebChannel(canal_);
    setPage(pagina);
    // The browser's own error page (in English, about the browser) is not for this screen's user.
    pagina->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // The view does not own the bridge, which may be destroyed first; the QPointer then reads null
    // and a late loadFinished is ignored.
    QPointer<TExternoNavegador> alvo(externo);
    connect(this, &QWebEngineView::loadFinished, this, [alvo](bool ok) {
      if (ok || !alvo) return;
      // Without a handler for failed loads, the failure is reported as if the page itself had sent
      // "Erro".
      if (alvo->AoFalharCarga)
        alvo->AoFalharCarga();
      else
        alvo->AtivarBrowser(QStringLiteral("Erro"));
    });
  }
  ~TVisaoNavegador() override {
    // The page must go before its profile, which Qt requires to outlive the pages using it.
    // Leaving the page to the base class destructor would reverse that order.
    delete page();
    delete perfil_;
  }

private:
  QWebEngineProfile* perfil_;
  QWebChannel* canal_;
};

}  // namespace

TExternoNavegador::TExternoNavegador(bool editorRotas, QObject* parent) : QObject(parent), editorRotas_(editorRotas) {
  // The limits span the whole virtual desktop: two 1920x1080 screens side by side give 3840 and
  // 1080. With no primary screen the fields keep their initial values.
  if (const QScreen* tela = QGuiApplication::primaryScreen()) {
    LimiteX = tela->virtualGeometry().width();
    LimiteY = tela->virtualGeometry().height();
  }
}

// Decides which names window.external offers. The two extra methods test editorRotas_ again
// themselves, because the channel publishes the object and not this list.
QStringList TExternoNavegador::Metodos() const {
  if (editorRotas_) return {"AtivarBrowser", "ajustarJanelaGeocode", "AddLog"};
  return {"AtivarBrowser"};
}

void TExternoNavegador::AtivarBrowser(const QVariant& texto) {
  // Anything but a text is dropped silently. The text "Erro" sent by a page has the same effect as
  // a failed load: the screen closes.
  if (texto.typeId() != QMetaType::QString) return;
  if (AoAtivar) AoAtivar(texto.toString().left(kMaximoLinhaLog));
}

void TExternoNavegador::ajustarJanelaGeocode(const QVariant& x, const QVariant& y) {
  double dx = 0, dy = 0;
  if (!editorRotas_ || !Numero(x, dx) || !Numero(y, dy)) return;
  // Checked before rounding, so the conversion to int stays within range. With a limit of 1920,
  // -1920.4 is refused while 1919.6 passes and becomes 1920.
  if (std::fabs(dx) > LimiteX || std::fabs(dy) > LimiteY) return;
  if (AoAjustarJanela) AoAjustarJanela(static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
}

void TExternoNavegador::AddLog(const QVariant& texto) {
  if (!editorRotas_ || texto.typeId() != QMetaType::QString) return;
  QString t;
  for (const QChar c : texto.toString()) {
    // Control characters are skipped so that a line feed from the page cannot break the log line:
    // "a", line feed, "b" gives "ab". Skipped characters do not count towards the limit.
    if (c.category() == QChar::Other_Control) continue;
    t += c;
    if (t.size() >= kMaximoLinhaLog) break;
  }
  if (AoRegistrar) AoRegistrar(t);
}

QWebEngineView* CriarVisaoNavegador(QWidget* parent, TExternoNavegador* externo) {
  return new TVisaoNavegador(parent, externo);
}

std::string MascararToken(std::string texto, const std::string& token) {
  // An empty token would be found at every position and the loop would never end.
  if (token.empty()) return texto;
  static const std::string mascara = "{****}";
  // The search resumes after the inserted mask, so the mask itself is never searched again. With
  // token "{AB}", "u={AB}&c" becomes "u={****}&c" and the search goes on at "&".
  for (size_t p = texto.find(token); p != std::string::npos; p = texto.find(token, p + mascara.size()))
    texto.replace(p, token.size(), mascara);
  return texto;
}

// Shared by the page's own navigations, by Navegar and by the external browser launch. A text
// without a scheme, a file: address and an http address with an empty host are all refused.
bool EnderecoWebPermitido(const QString& endereco) {
  const QUrl url(endereco);
  const QString esquema = url.scheme().toLower();
  return url.isValid() && (esquema == "http" || esquema == "https") && !url.host().isEmpty();
}

// The configured command wins and is returned without checking that it exists. Callers pass it
// whole as the program name, so it cannot carry arguments. An empty result means no browser was
// found, and the callers then leave the page in the embedded view.
QString ComandoNavegadorExterno(plataforma::config::ArquivoIni& ini) {
  const QString comando = QString::fromStdString(ini.LerTexto("Navegador", "Comando", "")).trimmed();
  if (!comando.isEmpty()) return comando;
  for (const char* nome : {"google-chrome", "chromium"})
    if (QString r = QStandardPaths::findExecutable(nome); !r.isEmpty()) return r;
  return {};
}

// Only builds the screen; loading is left to the derived constructors, which may still replace the
// callbacks set here.
TfrmNavegador::TfrmNavegador(QWidget* dono, ISessaoWeb& dm, const TPaginaNavegador& pagina, bool editorRotas)
    : TfrmFormSkin(dono, pagina.Classe),
      dm_(dm),
      fChave(pagina.Chave),
      fSomenteNavegadorInterno(pagina.SomenteNavegadorInterno),
      qryPreferencias("Empresa.Preferencias", dm.RemoteAdapterDB()),
      qryUsuarioGUID("Usuarios.URL", dm.RemoteAdapterDB()) {
  setWindowTitle(QString::fromUtf8(pagina.Legenda));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  // Must exist before the view, whose constructor asks it for the method names and registers it in
  // the channel.
  Externo = new TExternoNavegador(editorRotas, this);
  Externo->AoAtivar = [this](const QString& t) { AtivarBrowser(t); };
  Externo->AoFalharCarga = [this] { SemResposta(); };
  wbNavegador = CriarVisaoNavegador(this, Externo);
  wbNavegador->setObjectName("wbNavegador");
  v->addWidget(wbNavegador);
  tmrMaximize = new QTimer(this);
  // The short delay lets the constructor return first, since the MDI subwindow is looked up only
  // when the timer fires. Outside an MDI area the window is maximized only if it is already
  // visible.
  tmrMaximize->setInterval(10);
  tmrMaximize->setSingleShot(true);
  connect(tmrMaximize, &QTimer::timeout, this, [this] {
    if (QMdiSubWindow* s = SubJanela())
      s->showMaximized();
    else if (isVisible())
      showMaximized();
  });
  tmrChrome = new QTimer(this);
  tmrChrome->setInterval(500);
  tmrChrome->setSingleShot(true);
  connect(tmrChrome, &QTimer::timeout, this, [this] { tmrChromeTimer(); });
  resize(900, 600);
}

// Lines that contain an address should pass through here, because the start page's address carries
// the session token. Before a token exists the text is logged unchanged.
void TfrmNavegador::Registrar(const std::string& texto, bool erro) {
  dm_.Log().Adicionar(MascararToken(texto, dm_.TokenSessaoWeb().Texto), false, {}, erro ? stError : stDebug);
}

// Called from the derived constructors. Database and address errors derived from std::exception do
// not leave it: they are logged, and the screen closes itself later unless Encerrado already
// reports the end.
void TfrmNavegador::Criar(const QString& endereco) {
  fPaginaAtiva = false;
  try {
    if (fSomenteNavegadorInterno) {
      UsarChrome = false;
    } else {
      qryPreferencias.Fechar();
      qryPreferencias.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      qryPreferencias.DefinirParametro("CODIGO_OPERACAO", 0);
      qryPreferencias.Abrir();
      // No preference row, or any value other than "T", means the embedded browser.
      UsarChrome = !qryPreferencias.Vazia() && qryPreferencias.ValorCampo("USAR_CHROME").ComoTexto() == "T";
      qryPreferencias.Fechar();
    }
    tmrMaximize->start();
    Navegar(MontarUrl(endereco));
  } catch (const std::exception& e) {
    Registrar(std::string("Navegador: ") + e.what(), true);
    TratarErroConexao(e);
    if (!Encerrado()) AtivarBrowser(QStringLiteral("Erro"));
  }
}

QString TfrmNavegador::MontarUrl(const QString& endereco) {
  auto& token = dm_.TokenSessaoWeb();
  const int usuario = dm_.CodigoUsuario(), empresa = dm_.CodigoEmpresa();
  if (token.Texto.empty() || token.Usuario != usuario || token.Empresa != empresa) {
    const std::string guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString();
    qryUsuarioGUID.Fechar();
    qryUsuarioGUID.DefinirParametro("CODIGOEMPRESA", empresa);
    qryUsuarioGUID.DefinirParametro("CODIGOUSUARIO", usuario);
    qryUsuarioGUID.Abrir();
    // An existing row of this user is updated and a new one appended only when none is found, so a
    // new token replaces the stored one instead of adding a second row.
    if (qryUsuarioGUID.Localizar("CODIGOUSUARIO", {tabelas::Valor(usuario)}))
      qryUsuarioGUID.Editar();
    else
      qryUsuarioGUID.Acrescentar();
    qryUsuarioGUID.DefinirValor("CODIGOUSUARIO", usuario);
    qryUsuarioGUID.DefinirValor("CODIGOEMPRESA", empresa);
    qryUsuarioGUID.DefinirValor("GUID", guid);
    qryUsuarioGUID.Gravar();
    qryUsuarioGUID.AplicarAtualizacoes();
    qryUsuarioGUID.Fechar();
    // Stored only after the updates were applied: if a step above throws, the session keeps its
    // old state and the next page tries again.
    token = {usuario, empresa, guid};
  }
  // Joined as they are: the outside application reads its parameters unencoded.
  return QString::fromStdString(dm_.UrlPagina("StartUp") + "?u=" + token.Texto + "&wb=" + dm_.UrlPagina("IP") + "&c=") +
         endereco;
}

void TfrmNavegador::Navegar(const QString& url) {
  // Kept even when the address is refused; the timer handlers therefore test it again before
  // launching anything.
  fUrlPagina = url;
  if (!EnderecoWebPermitido(url)) {
    Registrar("Navegador: endereço recusado (só http ou https): " + url.toStdString(), true);
    AtivarBrowser(QStringLiteral("Erro"));
    return;
  }
  Registrar("Navegador: " + url.toStdString());
  if (UsarChrome)
    tmrChrome->start();
  else
    tmrChrome->stop();
  wbNavegador->setVisible(true);
  // The embedded view loads even when the external browser is preferred, so the page is already
  // here if no browser is found or the launch fails.
  wbNavegador->setUrl(QUrl(url));
}

// "Erro" is a reserved word that closes the screen; any other text is kept in fTipoPlugin and
// marks the page as active, which lets FormActivate give it the focus.
void TfrmNavegador::AtivarBrowser(const QString& texto) {
  if (texto == "Erro") {
    if (fFechando) return;
    fFechando = true;
    // After the call that reported it (the creation, a page's callback) has returned.
    QTimer::singleShot(0, this, [this] {
      MensagemFmt("%s\r%s", {"Erro ao carregar a página.", "Esta tela será fechada."}, this);
      close();
    });
    return;
  }
  fTipoPlugin = texto;
  fPaginaAtiva = true;
}

void TfrmNavegador::SemResposta() {
  if (fFechando) return;
  // Set before the message is queued, so a further failure or an "Erro" from the page does not
  // produce a second message.
  fFechando = true;
  wbNavegador->setVisible(false);
  // The page's own address (the start page's carries the session's token, never shown).
  const std::string endereco = dm_.UrlPagina(fChave);
  Registrar("Navegador: a aplicação externa não respondeu: " + fUrlPagina.toStdString(), true);
  // The route editor is loaded directly and not through the StartUp page, so only the other
  // screens mention that setting.
  const bool entrada = fChave != "EditorRota";
  // The user's words first (what the screen shows, and that it is not here), the setting second.
  const QString texto = TextoAplicacaoExterna(
      QString("a aplicação web do sistema (página \"%1\")").arg(windowTitle()),
      QString("[Webservice] %1%2")
          .arg(QString::fromStdString(fChave),
               entrada ? QStringLiteral(" (e a página de entrada em [Webservice] StartUp)") : QString()),
      QString("Ela não respondeu em %1. Esta tela será fechada.").arg(QString::fromStdString(endereco)));
  QTimer::singleShot(0, this, [this, texto] {
    Mensagem(texto, this);
    close();
  });
}

void TfrmNavegador::FormActivate() {
  // Qt hands keys and clicks to the page itself; the page only needs the focus back.
  if (fPaginaAtiva) wbNavegador->setFocus();
}

bool TfrmNavegador::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return TfrmFormSkin::event(e);
}

void TfrmNavegador::tmrChromeTimer() {
  tmrChrome->stop();
  // The load may have failed during the half second of waiting; the screen is then already closing
  // and no browser is started.
  if (!UsarChrome || fFechando) return;
  const QString comando = ComandoNavegadorExterno(*dm_.AbrirArquivoConfiguracao());
  if (comando.isEmpty() || !EnderecoWebPermitido(fUrlPagina)) return;
  Registrar("ExecuteFile: " + comando.toStdString() + " " + fUrlPagina.toStdString());
  // The address is the program's one argument; no shell reads it.
  const bool iniciado = QProcess::startDetached(comando, {fUrlPagina});
  Registrar(std::string("nResult: ") + (iniciado ? "iniciado" : "falhou"), !iniciado);
  if (iniciado) {
    // Set before close so that a load ending badly during the closing shows no error message.
    fFechando = true;
    close();
  }
}

// Criar runs in the derived constructor, after the base has built the view and timers. The page's
// own address is handed over as the c parameter of the start page.
#define NORVALE_PAGINA_NAVEGADOR(classe)                                                     \
  classe::classe(QWidget* dono, ISessaoWeb& dm) : TfrmNavegador(dono, dm, Pagina(#classe)) { \
    Criar(QString::fromStdString(dm.UrlPagina(Pagina(#classe).Chave)));                      \
  }
NORVALE_PAGINAS_NAVEGADOR(NORVALE_PAGINA_NAVEGADOR)
#undef NORVALE_PAGINA_NAVEGADOR

TfrmEditorRotas::TfrmEditorRotas(QWidget* dono, ISessaoWeb& dm)
    : TfrmNavegador(dono, dm, {"TfrmEditorRotas", "Rotas", "EditorRota", true}, true) {
  // Replaces the base handler: the page's text is not kept here, only the fact that it answered.
  // Failed loads still reach SemResposta through AoFalharCarga, which is left as it was.
  Externo->AoAtivar = [this](const QString& t) {
    if (t == "Erro")
      AtivarBrowser(t);  // a failed load
    else
      fPaginaAtiva = true;
  };
  // Both offsets are saved at each report and read back by this constructor the next time the
  // screen opens.
  Externo->AoAjustarJanela = [this](int x, int y) {
    auto ini = dm_.AbrirArquivoConfiguracao();
    ini->GravarReal("Webservice", "editorRotaOffX", x);
    ini->GravarReal("Webservice", "editorRotaOffY", y);
    ini->Salvar();
  };
  Externo->AoRegistrar = [this](const QString& t) {
    dm_.Log().Adicionar("SilverLight+JS -> EditorRotas: " + t.toStdString(), false, {}, stError);
  };
  try {
    qryPreferencias.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryPreferencias.DefinirParametro("CODIGO_OPERACAO", 0);
    qryPreferencias.Abrir();
    // Without a preference row the text is empty, which differs from "GOOGLE", so Maplink=V is
    // added to the address below.
    const std::string mapa = qryPreferencias.Vazia() ? "" : qryPreferencias.ValorCampo("MAPA_INICIAL").ComoTexto();
    qryPreferencias.Fechar();
    if (dm_.GetUrlPaginasWeb().empty()) {
      // Stops the other closing paths while the message waits; it is shown only after the
      // constructor has returned.
      fFechando = true;
      QTimer::singleShot(0, this, [this] {
        Mensagem("É necessário estar com o Google habilitado para utilizar este cadastro.", this);
        close();
      });
      return;
    }
    auto ini = dm_.AbrirArquivoConfiguracao();
    // The default -1 stands for no stored position: both parameters are then left out. Stored
    // values 12 and 30 add "&offX=12&offY=30".
    const double offX = ini->LerReal("Webservice", "editorRotaOffX", -1);
    const double offY = ini->LerReal("Webservice", "editorRotaOffY", -1);
    QString url = QString::fromStdString(dm_.UrlPagina("EditorRota")) +
                  "?Empresa=" + QString::number(dm_.CodigoEmpresa()) +
                  "&Usuario=" + QString::number(dm_.CodigoUsuario());
    if (mapa != "GOOGLE") url += "&Maplink=V";
    url += "&Webservice=" + QString::fromStdString(dm_.UrlPagina("IP"));
    if (offX > -1) url += "&offX=" + QString::number(offX, 'g', 15) + "&offY=" + QString::number(offY, 'g', 15);
    tmrMaximize->start();
    // Must come before the timer start below, because Navegar stops tmrChrome when UsarChrome is
    // false. If it refuses the address, fFechando is already true on return and no offer is made.
    Navegar(url);
    // The offer is made whenever there is a browser, whatever the company prefers.
    if (!fFechando) tmrChrome->start();
  } catch (const std::exception& e) {
    Registrar(std::string("EditorRotas: ") + e.what(), true);
    TratarErroConexao(e);
    if (!Encerrado()) AtivarBrowser(QStringLiteral("Erro"));
  }
}

void TfrmEditorRotas::tmrChromeTimer() {
  tmrChrome->stop();
  if (fFechando) return;
  const QString comando = ComandoNavegadorExterno(*dm_.AbrirArquivoConfiguracao());
  if (comando.isEmpty() || !EnderecoWebPermitido(fUrlPagina)) return;
  // Any answer other than 1 keeps the page in the embedded view, and the question is not repeated
  // since the timer is single shot.
  if (Confirmar("O sistema detectou o navegador Google Chrome instalado. Deseja abrir esta página neste navegador?",
                this) != 1)
    return;
  Registrar("ExecuteFile: " + comando.toStdString() + " " + fUrlPagina.toStdString());
  if (QProcess::startDetached(comando, {fUrlPagina})) {
    fFechando = true;
    close();
  }
}

void TfrmEditorRotas::AoFechar() {
  // topLevelWidgets returns its own list, so closing windows inside the loop does not disturb the
  // iteration. The windows are recognized by object name alone.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->objectName() == QLatin1String("frmSelecionarSetores") && w->isVisible()) w->close();
  TfrmNavegador::AoFechar();
}

namespace {
template <class T>
void RegistrarPagina(ISessaoWeb& dm, const char* classe) {
  // The registered factory can outlive the session. vida becomes null when the session object is
  // destroyed, and it is tested first so that the raw sessao pointer is not touched after that.
  QPointer<QObject> vida(dm.ObjetoSessao());
  TfrmFormSkinMDI::RegistrarClasse(classe, [vida, sessao = &dm](QWidget* dono) -> TfrmFormSkin* {
    if (!vida || !sessao->Logado()) return nullptr;
    return new T(dono, *sessao);
  });
}
}  // namespace

// The registered name is the class name, the same text the page table uses. The route editor is
// registered apart because it is outside the macro list and has its own constructor.
void RegistrarTelasNavegador(ISessaoWeb& dm) {
#define NORVALE_REGISTRAR_PAGINA(classe) RegistrarPagina<classe>(dm, #classe);
  NORVALE_PAGINAS_NAVEGADOR(NORVALE_REGISTRAR_PAGINA)
#undef NORVALE_REGISTRAR_PAGINA
  RegistrarPagina<TfrmEditorRotas>(dm, "TfrmEditorRotas");
}

}  // namespace cliente
