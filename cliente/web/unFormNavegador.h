#pragma once
// The web registry pages: screens that show a page of the outside web application, logged in by
// the session's web token, or hand it to an outside browser when the company prefers it.
//
// The page is shown in a plain browser view of its own profile (never the map pages' one) whose
// channel holds only TExternoNavegador, installed as the page's `window.external` by a small
// script: `AtivarBrowser` for every page and, for the route editor, `ajustarJanelaGeocode` and
// `AddLog`. Nothing else of the client is reachable from the page. Only http(s) addresses are
// loaded or handed to the outside browser, and the token never reaches the log in the clear.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <array>
#include <functional>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "cliente/web/uSessaoWeb.h"
#include "plataforma/tabelas/tabela.h"

class QWebEngineView;
namespace plataforma::config {
class ArquivoIni;
}

namespace cliente {

// The object an outside page reaches as `window.external`.
class TExternoNavegador : public QObject {
  Q_OBJECT

public:
  // editorRotas: the route editor's page, which also has ajustarJanelaGeocode and AddLog.
  explicit TExternoNavegador(bool editorRotas, QObject* parent = nullptr);

  bool EditorRotas() const { return editorRotas_; }
  // The names the page's `window.external` holds.
  QStringList Metodos() const;

  // The page reports it has loaded, with its plug-in's kind, or "Erro".
  Q_INVOKABLE void AtivarBrowser(const QVariant& texto);
  // The route editor's geocoding window offsets: two finite numbers within the screen's range.
  Q_INVOKABLE void ajustarJanelaGeocode(const QVariant& x, const QVariant& y);
  // A line of the route editor's page for the client log: control characters dropped, cut at
  // 1,000 characters.
  Q_INVOKABLE void AddLog(const QVariant& texto);

  std::function<void(const QString&)> AoAtivar;
  // A load that failed (nobody answered at the address); without it the failure is "Erro".
  std::function<void()> AoFalharCarga;
  std::function<void(int, int)> AoAjustarJanela;
  std::function<void(const QString&)> AoRegistrar;
  // The offsets' range, each in [-Limite, Limite] (the screen's size by default).
  int LimiteX = 0, LimiteY = 0;

private:
  bool editorRotas_;
};

// A plain browser view for the outside pages: its own off-the-record profile, the narrow object
// as `window.external`, only http(s) navigations. A load that fails reports to AoFalharCarga
// (or "Erro"), and the browser's own error page is never shown.
QWebEngineView* CriarVisaoNavegador(QWidget* parent, TExternoNavegador* externo);

// The address with every occurrence of the token masked, for the log.
std::string MascararToken(std::string texto, const std::string& token);
// True for an http or https address with a host.
bool EnderecoWebPermitido(const QString& endereco);
// The outside browser: [Navegador] Comando, or the first of google-chrome and chromium found on
// the PATH; empty when there is none.
QString ComandoNavegadorExterno(plataforma::config::ArquivoIni& ini);

// A page screen: its class, caption, [Webservice] key and whether it never goes to the outside
// browser.
struct TPaginaNavegador {
  const char* Classe;
  const char* Legenda;
  const char* Chave;
  bool SomenteNavegadorInterno;
};
extern const std::array<TPaginaNavegador, 10> kPaginasNavegador;

class TfrmNavegador : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmNavegador(QWidget* dono, ISessaoWeb& dm, const TPaginaNavegador& pagina, bool editorRotas = false);

  // The start page's address for a page address, the session's web token made and stored first
  // when it has none.
  QString MontarUrl(const QString& endereco);
  void Navegar(const QString& url);
  void AtivarBrowser(const QString& texto);
  // The outside application did not answer: the user is told its address and the setting that
  // names it, and the screen closes.
  void SemResposta();
  void FormActivate();

  const QString& UrlPagina() const { return fUrlPagina; }
  const QString& TipoPlugin() const { return fTipoPlugin; }
  bool PaginaAtiva() const { return fPaginaAtiva; }
  bool SomenteNavegadorInterno() const { return fSomenteNavegadorInterno; }

  // The company preference as read by the page screen created last.
  static bool UsarChrome;

  QWebEngineView* wbNavegador;
  TExternoNavegador* Externo;
  QTimer* tmrMaximize;
  QTimer* tmrChrome;

protected:
  // Runs the creation: the preference, the address, the navigation.
  void Criar(const QString& endereco);
  bool event(QEvent* e) override;
  virtual void tmrChromeTimer();
  void Registrar(const std::string& texto, bool erro = false);

  ISessaoWeb& dm_;
  QString fUrlPagina, fTipoPlugin;
  // The page's [Webservice] key.
  std::string fChave;
  bool fPaginaAtiva = false;
  bool fSomenteNavegadorInterno;
  bool fFechando = false;
  tabelas::Tabela qryPreferencias;
  tabelas::Tabela qryUsuarioGUID;
};

// The ten page screens, each naming its page in kPaginasNavegador.
#define NORVALE_PAGINAS_NAVEGADOR(X) \
  X(TfrmCadastroTabelasVerticais)    \
  X(TfrmAssociacaoTabelas)           \
  X(TfrmCadastroEntidades)           \
  X(TfrmCadastroFormas)              \
  X(TfrmCadastroLinhas)              \
  X(TfrmPainelPlanejamento)          \
  X(TfrmQuadroSinotico)              \
  X(TfrmCadastroJustificativas)      \
  X(TfrmConfiguracaoVinculacoes)     \
  X(TfrmCadastroVinculacoes)
#define NORVALE_PAGINA_NAVEGADOR(classe)   \
  class classe : public TfrmNavegador {    \
  public:                                  \
    classe(QWidget* dono, ISessaoWeb& dm); \
  };
NORVALE_PAGINAS_NAVEGADOR(NORVALE_PAGINA_NAVEGADOR)
#undef NORVALE_PAGINA_NAVEGADOR

// TfrmEditorRotas ("Rotas"): the outside route editor page, told the user, the company, the map
// kind and the web services; the page's geocoding window offsets kept in [Webservice]
// editorRotaOffX/editorRotaOffY for the next opening, its log lines in the client log, and the
// outside browser offered when there is one. Closing it closes the sector chooser when one is open
// (found by its name, so this page needs nothing of the sector screens).
class TfrmEditorRotas : public TfrmNavegador {
public:
  TfrmEditorRotas(QWidget* dono, ISessaoWeb& dm);

protected:
  void tmrChromeTimer() override;
  void AoFechar() override;
};

void RegistrarTelasNavegador(ISessaoWeb& dm);

}  // namespace cliente
