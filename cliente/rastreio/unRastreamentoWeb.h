#pragma once
// TfrmRastreamentoWeb ("Rastreamento"): the base of every tracking screen that shows a map page.
// It holds the one page of the screen (PaginaMapa, its bridge owned by the screen), the map type
// shown ('V' vector, 'S' satellite) and its switch, the page-failure rule, the context menu's map
// tools (measure, geocode, address search, route between two marks, removals, print, full screen),
// the reverse geocoding through the map service, and the [Rastreamento] settings helpers.
//
// A derived screen:
//   - names its page (cliente/web/html/<pagina>.html, a copy of MapaBase.html that loads mapa.js,
//     rastreamento.js and its own <pagina>.js) in the constructor; the base loads it at show;
//   - overrides AtivarBrowser, calls the base's first (which records the page as up and applies
//     the map type), then draws its content;
//   - may override FalhouBrowser (calling the base's rule) and the IDonoPagina callbacks it serves;
//   - sets CodigoOperacao when one operation's preferences apply.
// Everything runs on the main thread; the waits for the map service run the event loop and end at
// the proxy's request time-out (or TempoLimiteEndereco when set).
#include <QFuture>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <string>

#include <nlohmann/json.hpp>

#include "cliente/base/unFormSkin.h"
#include "cliente/web/UMyExternal.h"
#include "cliente/web/modelo/unGoogle.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolButton;
class QSplitter;
class QVBoxLayout;
namespace ServidorDataBase_Intf {
struct TEndereco;
}

namespace cliente {

class TdmPrincipal;

// The menu item "Rastreamento Geral" (its permission tag): the tracking screens' functionalities
// lie below it in the menu tree, the fleet screen's and, below its "Abrir Veículo", the vehicle
// screen's.
inline constexpr int kTagRastreamentoGeral = 25;

// A proxy as AguardarResposta waits on it, with a limit of the caller's instead of the request
// time-out (the screens' waits that end sooner).
struct TEsperaLimitada {
  const ServidorDataBase_Async::IROAsyncInterface& proxy;
  std::chrono::milliseconds limite;
  bool AnswerReceived() const { return proxy.AnswerReceived(); }
  std::chrono::milliseconds RequestTimeout() const { return limite; }
};
namespace web {
class PaginaMapa;
}

class TfrmRastreamentoWeb : public TfrmFormSkin, public web::IDonoPagina {
  Q_OBJECT

public:
  // pagina: the page's name without ".html" ("frmRastreamentoGeral").
  TfrmRastreamentoWeb(QWidget* dono, TdmPrincipal& dm, std::string pagina,
                      const QString& nomeClasse = QStringLiteral("TfrmRastreamentoWeb"));
  ~TfrmRastreamentoWeb() override;

  // ---- components
  QStatusBar* BarraStatus;
  QToolButton* btTrocaMapa;
  QWidget* pnlRastreamento;
  QLabel* pnlLat;
  QLabel* pnlLon;
  QMenu* pmMenu;
  QAction *actTelaCheia, *actMedirDistancia, *actLocalizarEndereco, *actRemoverEnderecos, *actRemoverDistancias,
      *actRemoverRota, *actGeocode, *actMarcarPontoPartida, *actMarcarPontoChegada, *ImprimirTela1;
  web::PaginaMapa* Pagina() const { return pagina_; }

  // ---- state
  web::GLatLng PontoClicado, PontoPartida, PontoChegada;
  QString RotaTexto;
  bool MedindoDistancia = false;
  int CidadePadrao = 0;
  // Latitude and longitude of the default city (0, 0: none known).
  std::pair<double, double> CentroCidadePadrao{0, 0};
  int PaisPadrao = 0;
  int CodigoOperacao = 0;
  // The company's GEOCODE_AUTOMATICO (read at the first show): streets of marked vehicles are
  // fetched by themselves; off ("F"): only on request.
  bool GeocodeAutomatico = true;
  // The map type failed ('S' satellite, 'V' vector); 'S' starts failed without a satellite source.
  bool FalhaGoogle = false;
  bool FalhaMaplink = false;
  TfrmAguarde* Aguarde;
  // The map service's asynchronous proxy on the module's channel.
  std::shared_ptr<ServidorDataBase_Async::IServidorMapLink_Async> ServidorMapLink;
  // How long an address is waited for; unset: the proxy's request time-out.
  std::optional<std::chrono::milliseconds> TempoLimiteEndereco;
  // The wait for the page's announcement before both maps count as failed.
  std::chrono::milliseconds TempoLimitePagina{30000};

  // ---- the page
  // Calls the page's function with its arguments (a JSON list). An error is logged ("Erro em
  // ExecJSBrowser: Funcao = <f> Erro = <message>"), never raised; the future then holds "".
  QFuture<QString> ExecJSBrowser(const QString& funcao, const nlohmann::ordered_json& argumentos);
  // The type shown: 'S' (satellite) or 'V' (vector map).
  bool GoogleAtivo() const { return tipo_ == 'S'; }
  bool MaplinkAtivo() const { return tipo_ == 'V'; }
  char TipoMapa() const { return tipo_; }
  // A satellite source is configured ([Mapa] TilesSatelite).
  bool SateliteDisponivel() const { return sateliteDisponivel_; }
  bool PaginaAtiva() const { return ativa_; }
  // The point last clicked on the page, else its centre.
  web::GLatLng LerPosicaoMapa() const;
  void SetPopupMenuMapas(QMenu* menu);

  // ---- the page's callbacks the base serves
  QWidget* JanelaDona() override { return this; }
  void AtivarBrowser(const QString& tipo) override;
  void FalhouBrowser(const QString& tipo) override;
  void CoordenadasMouse(const QString& latitude, const QString& longitude) override;

  // ---- geography
  // "Logradouro: <b>Estado -> Cidade -> Endereco</b>" (values escaped, blank parts left out); ""
  // when the service failed, did not answer in time or found no state, city or street.
  QString GetEndereco(double Lat, double Lng);
  void LocalizarEndereco(const QString& Cidade, const QString& UF, const QString& Logradouro, const QString& Numero,
                         double Lat, double Lng);
  void Roteirizar();
  // The balloon of an address answer under its heading ("Endereço", "Ponto de Partida", ...).
  static std::string BalaoEndereco(const std::string& titulo, const ServidorDataBase_Intf::TEndereco& e);

  // ---- settings ([Rastreamento] of the client's file) and log
  void GravarIniRastreamento(const QString& Chave, double Valor);
  QString LerIniRastreamento(const QString& Chave, const QString& Padrao);
  int LerIniRastreamentoInteiro(const QString& Chave, int Padrao);
  void Log(const QString& Texto);

  // ---- handlers
  void pmMenuPopup();
  void btTrocaMapaClick();
  void pnlRastreamentoMouseEnter();
  void actTelaCheiaExecute();
  void actMedirDistanciaExecute();
  // Virtual: a screen whose search takes one operation's default city sets CodigoOperacao in its
  // override and then calls this one; F3 and the menu reach the override.
  virtual void actLocalizarEnderecoExecute();
  void actRemoverEnderecosExecute();
  void actRemoverDistanciasExecute();
  void actRemoverRotaExecute();
  void actGeocodeExecute();
  void actMarcarPontoPartidaExecute();
  void actMarcarPontoChegadaExecute();
  void ImprimirTela1Click();
  void miLocalizarEnderecoClick();

  // The caption of a map type ("Satélite", "Mapa").
  static QString LegendaTipo(char tipo) { return tipo == 'S' ? QStringLiteral("Satélite") : QStringLiteral("Mapa"); }

signals:
  // The page announced itself and the base applied the map type.
  void paginaAtivada();

protected:
  TdmPrincipal& dm_;
  // Where a derived screen puts its own widgets above the map (its grid, filters).
  QVBoxLayout* Layout() const { return layout_; }
  // A widget of the screen's between the map and the status bar (the fleet grid).
  void AdicionarAbaixoDoMapa(QWidget* w);
  // The same with a divider the user drags between the map and the widget (the fleet grid's box).
  QSplitter* DividirAbaixoDoMapa(QWidget* w);
  // The first show: preferences, map type, page load.
  void FormShow();
  void showEvent(QShowEvent* e) override;
  bool PodeFechar() override { return podeFechar_; }
  bool eventFilter(QObject* objeto, QEvent* e) override;
  // The page takes the focus when the mouse enters it (off while the address finder is open).
  bool seguirMouse_ = true;
  bool podeFechar_ = true;
  // Both maps failed: the message and the screen closes.
  void FalharMapas();

  // The address of the point through the map service, waiting at most the limit; null when it
  // failed or gave up (one log line).
  std::unique_ptr<ServidorDataBase_Intf::TEndereco> BuscarEndereco(double Lat, double Lng, const char* origem,
                                                                   std::optional<std::chrono::milliseconds> limite);

private:
  // The finder for an address (or none) near (Lat, Lng), with a default city and country (0: none).
  void AbrirLocalizador(const QString& Cidade, const QString& UF, const QString& Logradouro, const QString& Numero,
                        double Lat, double Lng, int cidadePadrao, int paisPadrao);

  void MarcarPonto(web::GLatLng& ponto, const char* titulo, const char* funcao, const char* origem);
  void AtualizarBotaoTroca();
  void LerPreferencias(bool operacao);

  std::string paginaNome_;
  std::unique_ptr<web::ICorrecaoPagina> correcao_;  // before the container that holds it
  web::TExternalContainer container_;
  web::PaginaMapa* pagina_;
  QVBoxLayout* layout_;
  QVBoxLayout* raiz_;
  QTimer* tmrPagina_;
  char tipo_ = 'V';
  bool sateliteDisponivel_ = false;
  bool ativa_ = false;
  bool mostrado_ = false;
  bool falhou_ = false;
  QString mapaInicial_;
};

}  // namespace cliente
