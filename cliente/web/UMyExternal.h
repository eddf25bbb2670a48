#pragma once
// The page bridge: the one object a map page calls the client through ("external" on the page's
// channel). Its 67 methods keep the names, order and arguments the pages have always called;
// every argument is checked for its kind (text, integer, floating point) before anything runs.
//
// A method answers, as its return value, either its result at once ({ok, v} or {ok: false, e})
// or a ticket ({t}) when the answer needs the server: the answer then comes through the signal
// `resposta` (ticket, ok, text), so the client's main thread never waits. The page's mapa.js
// turns both into one promise per call that holds the text or fails with the message.
//
// What a screen answers goes through its handler (IDonoPagina): one virtual per method a screen
// serves, each answering "" (or nothing) by default, as an unserved screen does. The bridge's own
// work (addresses, routes, reference levels, focus, log lines, message box) is done here.
#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TNorvaleLogger;
namespace remoto {
class Canal;
}
namespace tabelas {
class Tabela;
}
namespace ServidorDataBase_Async {
class IServidorMapLink_Async;
}

namespace cliente::web {

// The argument kinds of the bridge's methods: texts (which may carry numbers the method converts
// itself), 32-bit integers and doubles.
enum class TTipoArgumento : char { Texto = 'S', Inteiro = 'I', Real = 'R' };

struct TMetodoExternal {
  const char* Nome;
  int DispId;
  const char* Argumentos;  // one letter per argument: S text, I integer, R double
  bool Resultado;          // answers a text
};
// The 67 methods in their interface order.
extern const std::array<TMetodoExternal, 67> kMetodosExternal;

// The owner screen's side of the bridge. A screen overrides what it serves; everything else
// answers "" or does nothing. A routine may throw: the page's promise then fails with the
// message. Routines that need the server return a future they finish later.
class IDonoPagina {
public:
  virtual ~IDonoPagina() = default;

  // The screen's window (focus test, message box owner); none: no window.
  virtual QWidget* JanelaDona() { return nullptr; }
  // Prefix of the page's log lines (the route editor has its own).
  virtual QString PrefixoLog() { return QStringLiteral("JavaScript: "); }
  // The screen's information box with a page's text (shown as plain text).
  virtual void Mensagem(const QString& texto);
  // Reference levels: none when the screen has no such setting (the page then gets "").
  virtual std::optional<int> NivelReferencia() { return std::nullopt; }
  virtual std::optional<int> NivelCirculoReferencia() { return std::nullopt; }
  // The screen's table of customers and references (fields LATITUDE, LONGITUDE, CODIGO, RAIO,
  // CORRAIO, TIPO, DESCRICAO, CONTATO, TELEFONE; with ReferenciasDoVeiculo also OBSERVACAO and
  // MOSTRAR) that BuscarReferencias filters; none: the page gets "null".
  virtual tabelas::Tabela* TabelaReferencias() { return nullptr; }
  // The single-vehicle screen's form: only rows to show, each with its observation.
  virtual bool ReferenciasDoVeiculo() { return false; }

  virtual void AbrirVeiculo(int codigo) {}
  virtual void AtualizaCoordenadas(const QString& latitude, const QString& longitude) {}
  virtual void SelecionarPontoParada(int codigo) {}
  virtual void PosicaoSegmento(int posicao) {}
  virtual void ReposicionarPonto(double lat, double lng) {}
  virtual void MarcarTrechos(int pontoInicio, int segmentoInicio, int pontoFinal, int segmentoFinal, bool marcar) {}
  virtual void AreaSelecionada(int codigo) {}
  virtual void AtivarBrowser(const QString& tipo) {}
  virtual void ReceberRoteirizacao(int index, int indexProximo, int posicao, const QString& instrucoes) {}
  virtual void ReceberRetornoJavaScript(const QString& resposta) {}
  virtual void ReceberResumoRoteirizacao(int codigo, int proximoCodigo, const QString& resposta) {}
  virtual void MarcarVeiculo(int codigo) {}
  virtual void RetornoBoolean(bool valor) {}
  virtual QFuture<QString> ConfirmarTransversais(const QString& anterior, const QString& posterior, bool final);
  virtual QFuture<QString> GetInfoVeiculo(int codigo);
  virtual QFuture<QString> GetInfoHistorico(int indexHistorico, int indexSegmento, double latIni, double lngIni,
                                            double latFim, double lngFim);
  virtual void AtualizarPosicaoVeiculo(int id, double lat, double lng) {}
  virtual void SelecionarPonto(double lat, double lng) {}
  virtual void AlterarStatusTela(bool status) {}
  virtual void AtualizarCliRef(double latNE, double lngNE, double latSW, double lngSW) {}
  virtual void CancelarAtualizarCliRef() {}
  virtual QFuture<QString> GetInfoCliRef(int codigo, const QString& tipo);
  virtual QFuture<QString> GetInfoSetor(int codigo);
  // Degree texts of the mouse position (FormatarLatitude / FormatarLongitude).
  virtual void CoordenadasMouse(const QString& latitude, const QString& longitude) {}
  virtual void AtualizarVeiculos() {}
  virtual void CancelarAtualizarVeiculos() {}
  virtual void FalhouBrowser(const QString& tipo) {}
  virtual void LocalizarVeiculo() {}
  virtual void AtualizarTelaSetores() {}
  virtual void CancelarAtualizarTelaSetores() {}
  virtual QFuture<QString> GetInfoAlarme(int codigo);
  virtual void JustificarPacman(int codigo) {}
  // A status code: negative is a failure, which fails the page's call with that code.
  virtual int AtualizarServico(int idCarga, int codigoSetor) { return 0; }
  virtual QFuture<QString> GetDadosInconformidade(int id);
  virtual void AtualizarItinerario(int distancia, int tempo) {}
  virtual QFuture<QString> GetInfoCliente(int codigo);
  virtual void ajustarJanelaGeocode(double x, double y) {}
  virtual void GetCompressao(int valor) {}
};

// The correction between the satellite layer and the map layer that routes go through (the
// correction-area object of the main data module). None: positions and routes pass unchanged.
class ICorrecaoPagina {
public:
  virtual ~ICorrecaoPagina() = default;
  // x = longitude, y = latitude.
  virtual void CorrigirSateliteParaMapa(double& x, double& y) = 0;
  virtual std::string CorrigirRota(const std::string& rota) = 0;
  // A position for both layers as a JSON object {"latS", "lngS", "latV", "lngV"}.
  virtual std::string PontoCorrigido(double x, double y) = 0;
};

class TMyExternal;

// Links a page to its owner screen, the correction object and the server channel; makes the
// bridge the page gets.
class TExternalContainer {
public:
  TExternalContainer(IDonoPagina* owner, ICorrecaoPagina* correcao, remoto::Canal* canal, TNorvaleLogger* log);
  ~TExternalContainer();
  TExternalContainer(const TExternalContainer&) = delete;
  TExternalContainer& operator=(const TExternalContainer&) = delete;

  IDonoPagina* Owner() const { return owner_; }
  ICorrecaoPagina* Correcao() const { return correcao_; }
  remoto::Canal* Canal() const { return canal_; }
  TNorvaleLogger* Log() const { return log_; }
  // The object to register on the page's channel as "external".
  TMyExternal* External() const { return external_; }

private:
  IDonoPagina* owner_;
  ICorrecaoPagina* correcao_;
  remoto::Canal* canal_;
  TNorvaleLogger* log_;
  TMyExternal* external_;
};

class TMyExternal : public QObject {
  Q_OBJECT
  // Each method's argument count, for the page's wrapper.
  Q_PROPERTY(QVariantMap aridades READ Aridades CONSTANT)
public:
  explicit TMyExternal(TExternalContainer* container);

  TExternalContainer* Container() const { return container_; }
  QVariantMap Aridades() const;
  // How often a server answer is looked for while it is awaited.
  void DefinirIntervaloEspera(int ms) { intervaloEspera_ = ms; }

  // The method at `indice` with the page's arguments, as the channel would call it.
  QJsonObject Despachar(int indice, const QList<QJsonValue>& argumentos);

  // The 67 methods, in interface order.
  Q_INVOKABLE QJsonObject BuscarEndereco(const QJsonValue& Lat, const QJsonValue& Lon);
  Q_INVOKABLE QJsonObject BuscarRota(const QJsonValue& LatO, const QJsonValue& LonO, const QJsonValue& LatD,
                                     const QJsonValue& LonD, const QJsonValue& TipoMapa);
  Q_INVOKABLE QJsonObject BuscarReferencias(const QJsonValue& LatC, const QJsonValue& LonC, const QJsonValue& LatB,
                                            const QJsonValue& LonB);
  Q_INVOKABLE QJsonObject BuscarNivelRef();
  Q_INVOKABLE QJsonObject BuscarFocus();
  Q_INVOKABLE QJsonObject AbrirVeiculo(const QJsonValue& Codigo);
  Q_INVOKABLE QJsonObject SelecionarClienteReferencia(const QJsonValue& Lat, const QJsonValue& Lng);
  Q_INVOKABLE QJsonObject AtualizaCoordenadas(const QJsonValue& Str);
  Q_INVOKABLE QJsonObject SelecionarPontoParada(const QJsonValue& Codigo);
  Q_INVOKABLE QJsonObject PosicaoSegmento(const QJsonValue& Pos);
  Q_INVOKABLE QJsonObject ReposicionarPonto(const QJsonValue& Lat, const QJsonValue& Lng);
  Q_INVOKABLE QJsonObject MarcarTrechos(const QJsonValue& PontoInicio, const QJsonValue& SegmentoInicio,
                                        const QJsonValue& PontoFinal, const QJsonValue& SegmentoFinal,
                                        const QJsonValue& Marcar);
  Q_INVOKABLE QJsonObject CoordenadasArea(const QJsonValue& Coords);
  Q_INVOKABLE QJsonObject AreaSelecionada(const QJsonValue& Codigo);
  Q_INVOKABLE QJsonObject AdicionarPonto(const QJsonValue& Lat, const QJsonValue& Lng);
  Q_INVOKABLE QJsonObject PontoSelecionado(const QJsonValue& Codigo);
  Q_INVOKABLE QJsonObject AlterarGeocodePonto(const QJsonValue& Lat, const QJsonValue& Lng);
  Q_INVOKABLE QJsonObject AlterarPadroesEdicao();
  Q_INVOKABLE QJsonObject AtualizarAguarde(const QJsonValue& Msg);
  Q_INVOKABLE QJsonObject FinalizarAguarde();
  Q_INVOKABLE QJsonObject AddLog(const QJsonValue& Msg);
  Q_INVOKABLE QJsonObject AtivarBrowser(const QJsonValue& Tipo);
  Q_INVOKABLE QJsonObject ReceberRoteirizacao(const QJsonValue& Index, const QJsonValue& IndexProximo,
                                              const QJsonValue& Posicao, const QJsonValue& Instrucoes);
  Q_INVOKABLE QJsonObject ReceberRetornoJavaScript(const QJsonValue& Resposta);
  Q_INVOKABLE QJsonObject ReceberResumoRoteirizacao(const QJsonValue& Codigo, const QJsonValue& ProximoCodigo,
                                                    const QJsonValue& Resposta);
  Q_INVOKABLE QJsonObject MostrarMsg(const QJsonValue& Msg);
  Q_INVOKABLE QJsonObject MarcarVeiculo(const QJsonValue& Codigo);
  Q_INVOKABLE QJsonObject BuscarNivelCirculoRef();
  Q_INVOKABLE QJsonObject ConfirmarTrecho(const QJsonValue& Lat, const QJsonValue& Lng, const QJsonValue& Distancia,
                                          const QJsonValue& Pontos);
  Q_INVOKABLE QJsonObject RotaSelecionada(const QJsonValue& Codigo);
  Q_INVOKABLE QJsonObject SelecionaTrecho(const QJsonValue& Value);
  Q_INVOKABLE QJsonObject FinalizarEdicaoRota(const QJsonValue& Distancia, const QJsonValue& Lat, const QJsonValue& Lng,
                                              const QJsonValue& Pontos);
  Q_INVOKABLE QJsonObject DeleteTrecho(const QJsonValue& Codigo);
  Q_INVOKABLE QJsonObject DeleteTrechoSequencia(const QJsonValue& CodigoInicio, const QJsonValue& CodigoFim);
  Q_INVOKABLE QJsonObject SalvarEdicaoRota();
  Q_INVOKABLE QJsonObject AplicarEliminacao();
  Q_INVOKABLE QJsonObject ScriptFinalizado();
  Q_INVOKABLE QJsonObject RetornoBoolean(const QJsonValue& Value);
  Q_INVOKABLE QJsonObject RetornarPontos(const QJsonValue& Pontos, const QJsonValue& Codigo);
  Q_INVOKABLE QJsonObject ConfirmarTransversais(const QJsonValue& Anterior, const QJsonValue& Posterior,
                                                const QJsonValue& Final);
  Q_INVOKABLE QJsonObject BuscarEnderecoMostrandoAguarde(const QJsonValue& Lat, const QJsonValue& Lng);
  Q_INVOKABLE QJsonObject GetInfoVeiculo(const QJsonValue& Codigo);
  Q_INVOKABLE QJsonObject GetInfoHistorico(const QJsonValue& IndexHistorico, const QJsonValue& IndexSegmento,
                                           const QJsonValue& LatIni, const QJsonValue& LngIni, const QJsonValue& LatFim,
                                           const QJsonValue& LngFim);
  Q_INVOKABLE QJsonObject AtualizarPosicaoVeiculo(const QJsonValue& Id, const QJsonValue& Lat, const QJsonValue& Lng);
  Q_INVOKABLE QJsonObject SelecionarPonto(const QJsonValue& Lat, const QJsonValue& Lng);
  Q_INVOKABLE QJsonObject AlterarStatusTela(const QJsonValue& Status);
  Q_INVOKABLE QJsonObject AtualizarCliRef(const QJsonValue& latNE, const QJsonValue& lngNE, const QJsonValue& latSW,
                                          const QJsonValue& lngSW);
  Q_INVOKABLE QJsonObject CancelarAtualizarCliRef();
  Q_INVOKABLE QJsonObject GetInfoCliRef(const QJsonValue& Codigo, const QJsonValue& Tipo);
  Q_INVOKABLE QJsonObject GetInfoSetor(const QJsonValue& Codigo);
  Q_INVOKABLE QJsonObject GetGeocode(const QJsonValue& Lat, const QJsonValue& Lng);
  Q_INVOKABLE QJsonObject CoordenadasMouse(const QJsonValue& Lat, const QJsonValue& Lng);
  Q_INVOKABLE QJsonObject AtualizarVeiculos();
  Q_INVOKABLE QJsonObject CancelarAtualizarVeiculos();
  Q_INVOKABLE QJsonObject FalhouBrowser(const QJsonValue& Tipo);
  Q_INVOKABLE QJsonObject LocalizarVeiculo();
  Q_INVOKABLE QJsonObject AtualizarTelaSetores();
  Q_INVOKABLE QJsonObject CancelarAtualizarTelaSetores();
  Q_INVOKABLE QJsonObject GetInfoAlarme(const QJsonValue& Codigo);
  Q_INVOKABLE QJsonObject JustificarPacman(const QJsonValue& Codigo);
  Q_INVOKABLE QJsonObject AtualizarServico(const QJsonValue& IdCarga, const QJsonValue& CodigoSetor);
  Q_INVOKABLE QJsonObject GetDadosInconformidade(const QJsonValue& Id);
  Q_INVOKABLE QJsonObject AtualizarItinerario(const QJsonValue& Distancia, const QJsonValue& Tempo);
  Q_INVOKABLE QJsonObject GetInfoCliente(const QJsonValue& Codigo);
  Q_INVOKABLE QJsonObject ajustarJanelaGeocode(const QJsonValue& x, const QJsonValue& y);
  Q_INVOKABLE QJsonObject BuscarEnderecoGoogle(const QJsonValue& Lat, const QJsonValue& Lng, const QJsonValue& Rua);
  Q_INVOKABLE QJsonObject GetCompressao(const QJsonValue& Value);

signals:
  void resposta(int ticket, bool ok, QString valor);

private:
  QJsonObject Trabalhar(int indice, const QList<QJsonValue>& a);
  QJsonObject Adiar(QFuture<QString> futuro);
  QString Referencias(IDonoPagina& d, QString latC, QString lonC, QString latB, QString lonB);
  using TMapLink = ServidorDataBase_Async::IServidorMapLink_Async;
  // Asks the map service on the server and answers the ticket later: the answer is looked for
  // from the event loop every intervaloEspera_ ms until the request time-out; `ler` reads it
  // (a server error or the time-out becomes `seErro`). With `aguarde`, the wait dialog shows
  // meanwhile.
  QJsonObject PerguntarServidor(const std::function<void(TMapLink&)>& invocar, std::function<QString(TMapLink&)> ler,
                                std::function<QString()> seErro, bool aguarde);

  TExternalContainer* container_;
  int proximoTicket_ = 1;
  int intervaloEspera_ = 10;
};

// The cleaning of an address answer: line breaks as CR LF, every "0" before the first "{"
// dropped, "null" for an empty text.
std::string LimparEndereco(const std::string& resposta);

}  // namespace cliente::web
