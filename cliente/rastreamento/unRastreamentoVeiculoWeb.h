#pragma once
// TfrmRastreamentoVeiculoWeb ("Rastreamento Veículo"): one vehicle on its own map page
// ("frmRastreamentoVeiculo"), one screen per vehicle, named "frmRastreamentoVeiculoWeb_" + code.
// It follows the vehicle's newest position and connection state, and holds its pending alarms:
// the dispatcher takes them into treatment (the server lets one operator at a time), reads each
// one's balloon on the map and finalises them one by one or all at once with a justification,
// while the fleet screen's counts follow.
//
// Made through the factory by class name ("TfrmRastreamentoVeiculoWeb") from the fleet screen,
// which names the vehicle in its "CodigoVeiculoAbrir" property before asking; an open screen of
// that vehicle is brought forward instead of making a second one. While open it is a vehicle
// receiver of the pump's registry, and the data module's "vehicle screen open" flag stays set
// while any vehicle screen is open.
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cliente/nucleo/uTelasRastreamento.h"
#include "cliente/rastreamento/unLocalizarPC.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/rastreio/unRastreamentoWeb.h"
#include "cliente/rastreio/unSelecaoRastreamento.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"

class QColorDialog;
class QFrame;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class QTableWidget;
class QToolButton;
namespace tabelas {
class Tabela;
}

namespace cliente {

class TfrmRastreamentoGeralWeb;
class TfrmFormSkinEdit;
namespace setores {
class TComandosDispositivos;
class TfrmPendenciasStatus;
class TfrmVisualizarRotasAreas;
}  // namespace setores

class TfrmRastreamentoVeiculoWeb : public TfrmRastreamentoWeb,
                                   public IRecebedorVeiculo,
                                   public IDonoLocalizarCliRef,
                                   public setores::IDonoVisualizarAreas {
  Q_OBJECT

public:
  // UltimoPeriodico may be null (the vehicle never told a position).
  TfrmRastreamentoVeiculoWeb(QWidget* dono, TdmPrincipal& dm, const QString& Titulo, int CodigoVeiculo, int CodigoAVL,
                             int CodigoTeclado, int CodigoEmpresa, int CodigoOperacao, int MaxRegistrosDistancias,
                             const QString& Placa, const QString& NumeroSerie,
                             const TipoGeoReferenciamento_Intf::TPontoPeriodico* UltimoPeriodico);
  ~TfrmRastreamentoVeiculoWeb() override;

  // The open screen of the vehicle (nullptr: none).
  static TfrmRastreamentoVeiculoWeb* Tela(int CodigoVeiculo);
  // Opens the vehicle of the fleet screen's row, or brings its open screen forward.
  // The operation is the caller's when not 0, otherwise the fleet row's.
  static TfrmRastreamentoVeiculoWeb* Abrir(TdmPrincipal& dm, TfrmRastreamentoGeralWeb& frota, int CodigoVeiculo,
                                           int CodigoOperacao = 0);

  // The fleet screen's pushed positions, to the open screens of their vehicles.
  static void EntregarPeriodicos(TdmPrincipal& dm, const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& Periodicos);
  // A pushed vehicle status (connection, ignition), to the open screen of its vehicle and unit.
  static void EntregarStatus(TdmPrincipal& dm, const ServidorDataBase_Intf::TStatusVeiculo& Status);

  // ---- identity
  QString Titulo, Placa, NumeroSerie;
  int CodigoVeiculo_ = 0, CodigoAVL_ = 0, CodigoTeclado_ = 0, CodigoEmpresa = 0, MaxRegistrosDistancias = 0;
  int CodigoUsuario = 0;
  std::optional<TipoGeoReferenciamento_Intf::TPontoPeriodico> UltimoPeriodico;
  // The stop criterion of the operation's stop views: a time of day and ">" or "<".
  double TempoPadraoParada = 0;
  QString OperadorPadraoParada = QStringLiteral(">");
  int NivelRefGoogle = 0, NivelCirculoGoogle = 0;
  QString DescricaoOperacao;

  // ---- state
  QString Conectado, StatusIgnicao;
  // "F" after a validation, "I" after an invalidation, "" otherwise.
  QString StatusTratamentoAlarme;
  bool Liberado = false;
  bool TempoRealAtivo = false, HistoricoVisivel = false, ModoTratamentoAlarmes = false;
  bool CentralizarProximoPeriodico = false, MostrarTemperatura = false;
  int64_t CodigoAlarmeSelecionado = 0;
  int TotalAlarmes = 0;
  // The alarm codes the screen holds (the grid's while treating, and those pushed meanwhile).
  std::vector<int64_t> AlarmesPendentes;
  const QStringList CoresViagens;

  // ---- components
  QLabel *lblIgnicao, *lblConectado, *lblAlarmes;
  QToolButton *btnTratarAlarmes, *btnAdicionarChat;
  QTabWidget* pgAlarmes;
  QWidget *tbAlarmes, *tbPeriodicos, *tbDistancias;
  QTableWidget* grdAlarmesPendentes;
  QMenu *pmAlarmes, *pmEliminarHistorico, *pmPacman;
  QAction *actTratarAlarmes, *actTratarAlarme, *actTratarTodosAlarmes, *actChat, *actSairModoPacman;
  QAction *miValidarAlarme, *miValidarTodosAlarmes, *miInvalidarAlarme, *miInvalidarTodosAlarmes, *miPararTratamento;
  // The grid's table ("RastreamentoVeiculo.AlarmesPendentes" of the alarm service).
  std::unique_ptr<tabelas::Tabela> qryAlarmes;
  // How long a call of the server is waited for; unset: the request time-out.
  std::optional<std::chrono::milliseconds> TempoLimiteServidor;

  // ---- the map menu (captions and permission tags; the command submenus come last)
  QAction *actIniciarTempoReal, *actPararTempoReal, *actHistoricoPeriodo, *actHistoricoUltimosPontos,
      *actLocalizacaoAtual, *actUltimoPeriodico, *miHistoricoPeriodo, *actOpcoesHistorico;
  // The menu entry of a tag (nullptr: none).
  QAction* ItemMenu(int tag) const;

  // ---- device commands
  // Bound to the fixed actions (an action's "Tag" property is its index) and to the generated
  // items ("DIN"; an item's "Tag" is its index).
  std::vector<std::unique_ptr<setores::TComandosDispositivos>> ComandosAcoes, ComandosMenu;
  // The pendencies sent from here and not executed yet.
  std::vector<std::unique_ptr<ServidorDataBase_Intf::TNovaPendencia>> NovasPendencias;
  void CarregarComandos();
  void ExecutarComandoMenu(QAction* item);
  // Sends the command through the server and shows its status window; the pendency's code, 0
  // when it could not be sent (refused, failed or unanswered within the request time-out).
  int64_t EnviarComandoServidor(int CodigoDispositivo, int CodigoComando, const QString& InformacaoAdicional,
                                const QString& RespostaComando, const QString& TimeOutReconexao,
                                const QString& AguardarReconexao, const QString& Parametros,
                                const QString& IdentificadorTecnologia, const QString& IdentificadorDispositivo,
                                const QString& IdentificadorComando, const QString& Descricao);
  void actLocalizacaoAtualExecute();
  void EmbutirStatusPendencia(setores::TfrmPendenciasStatus* janela);
  // The status windows embedded, which the pendency events update, by their pendency (an event
  // reaches its windows without a walk over every open one), in the order they were embedded.
  std::unordered_map<int64_t, std::vector<QPointer<setores::TfrmPendenciasStatus>>> JanelasPendencias;
  // The parameter dialog of a command: true with its parameter text when the dispatcher (or the
  // confirmation, when there is nothing to ask) said OK. A test answers it instead.
  std::function<bool(const setores::TComandosDispositivos& comando, const QString& legenda, QString& parametros)>
      PrepararComando;

  // ---- history
  // The tracks drawn, one per trip (owning).
  web::GArrayHistorico Historicos;
  bool HistoricoPlotado = false;
  // "Últimos 100 Pontos": the unit's last points cut into trips and drawn.
  void actHistoricoUltimosPontosExecute();
  void LimparHistorico();
  void DesenharHistoricos();
  // The points as one map layer ("V" or "S") shows them: the session's correction areas of that
  // layer move those inside them.
  web::GArrayLatLng Corrigidos(const web::GArrayLatLng& pontos, const char* tipoMapa) const;
  bool TemAreasCorrecao() const;
  // A track's page object: its points on the vector map ("pontos", "linha" simplified by 3 m) and
  // on the satellite one ("pontosS", "linhaS"; both null when the layers show the same points).
  // Marks the track as drawn.
  nlohmann::ordered_json MontarTrajetoJS(web::GHistorico& h) const;
  // The stops as [vector map's, satellite's or null when equal].
  nlohmann::ordered_json MontarParadasJS(const web::GListaPontosParada* paradas) const;
  // The direction arrows' positions as [vector map's, satellite's or null when equal].
  nlohmann::ordered_json MontarSentidosJS(const web::GArrayLatLng& setas) const;
  // The arrows' texts as one list: ["0","60"].
  static std::string SentidosToString(const web::GArrayLatLng& setas);
  // The per-trip items of "Por Viagem", "para Shape File" and "para XML".
  void MontarMenusViagens();
  void EliminarViagem(int indice);
  void ExportarViagemShape(int indice);
  // Writes the trip to the file the dispatcher chose (EscolherArquivoXML answers it in tests).
  void ExportarViagemXML(int indice);
  std::function<QString()> EscolherArquivoXML;
  QString InfoHistorico(int indexHistorico, int indexSegmento, double latIni, double lngIni, double latFim,
                        double lngFim);
  QFuture<QString> GetInfoHistorico(int indexHistorico, int indexSegmento, double latIni, double lngIni, double latFim,
                                    double lngFim) override;
  // The period of the last period request and the first and last point of the last plot.
  double DataInicialHistorico = 0, DataFinalHistorico = 0, InicioHistorico = 0, FimHistorico = 0;
  bool HistoricoRecortado = false;
  // The tracks the last period request drew: [first, end) of Historicos.
  int PrimeiraViagemPeriodo = 0, FimViagensPeriodo = 0;
  // The pendency of the last history download asked (-1: refused, 0: none).
  int64_t PendenciaBaixa = 0;
  // What the history filter dialog answered.
  struct TPedidoHistorico {
    double Inicio = 0, Fim = 0;
    bool Limpar = false, SomenteBanco = true, ForcarBaixa = false;
  };
  // The filter dialog (nullopt: cancelled); a test answers it instead.
  std::function<std::optional<TPedidoHistorico>()> EscolherPeriodo;
  void actHistoricoPeriodoExecute();
  // Cuts an open history table into trips and draws them after those already shown.
  void PlotarHistorico(tabelas::Tabela& t);
  // The polygon cut: the dispatcher draws a polygon (the page's edit buffer, "lat,lng;lat,lng")
  // and keeps the points inside it ("Fora do Polígono" drops those outside) or outside it.
  bool EliminarFora = false;
  void actEliminarHistoricoForaExecute();
  void actEliminarHistoricoDentroExecute();
  void actCancelarEliminacaoExecute();
  void actAplicarEliminacaoExecute();
  // The readings of sensors 1 to 5 on the tracks' points (with MostrarTemperatura): a point
  // without a valid reading (strictly between -99 and 99) keeps the one before it, the first the
  // last reading before the start (-999 when none).
  void SetarTemperaturaNoHistorico(double inicio, double fim);
  // Direction arrows every `passo` metres along the points: at the middle of the step that
  // reaches it, the step's azimuth rounded to 3 degrees and reduced below 120 as its text ("60"
  // for 180 degrees). "Visualizar Sentido" draws them per track (computed once, kept by track).
  static web::GArrayLatLng CalcularSentidos(const web::GArrayLatLng& pontos, double passo);
  std::map<const web::GHistorico*, web::GArrayLatLng> Sentidos;
  void actOpcoesHistoricoSentidoExecute(bool visivel);
  // The weights (or other information values) of the points: a point without a reading keeps the
  // value before it, the first the last reading before the start (-99999 when none).
  void SetarInformacaoHistorico(double inicio, double fim);

  // ---- history options
  // The page's simplification tolerance in metres (asked with "getCompress", told through
  // GetCompressao).
  int Compressao = 0;
  void GetCompressao(int valor) override { Compressao = valor; }
  void AtualizarCompressao();
  bool TemposParadaVisiveis = false;
  // "Localizar Início", "Localizar Fim".
  void actOpcoesHistoricoInicioExecute();
  void actOpcoesHistoricoFimExecute();
  // "Localizar Data Hora": the track and the point index of the first simplified point at or
  // after the instant (nullopt: no track holds it).
  static std::optional<std::pair<int, int>> LocalizarDataHora(const web::GArrayHistorico& historicos, double instante,
                                                              int compressao);
  void actOpcoesHistoricoDatahoraExecute();
  // The point dialog (nullopt: cancelled); a test answers it instead.
  std::function<std::optional<double>(double primeiro)> EscolherDataHora;
  // "Visualizar Excessos de Velocidade": the runs of points at or above the limit (maior) or at
  // or below it, each opened with the point before it.
  static web::GArrayPolyline ExcessosVelocidade(const web::GArrayHistorico& historicos, int limite, bool maior);
  void actOpcoesHistoricoExcessosVelocidadeExecute();
  // The speed dialog: the limit and 0 (above) or 1 (below); nullopt: cancelled. A test answers it.
  std::function<std::optional<std::pair<int, int>>(int limite, int operador)> EscolherExcesso;
  // "Visualizar Pontos de Parada": the stops again with the chosen criterion.
  static std::unique_ptr<web::GListaPontosParada> CalcularPontosParada(const web::GArrayLatLng& pontos, bool maior,
                                                                       double tempo);
  void actVisualizarPontosParadaExecute();
  // The stop-point dialog: time of day and ">" or "<" (nullopt: cancelled). A test answers it.
  std::function<std::optional<std::pair<double, QString>>(double tempo, const QString& operador)> EscolherParada;
  void actLabelTempoParadaExecute();
  void actMostrarEsconderHistoricoExecute();
  void actRemoverPontosParadaExecute() { JS("removerParadas", nlohmann::ordered_json::array()); }
  void actRemoverExcessosVelocidadeExecute() { JS("removerExcessos", nlohmann::ordered_json::array()); }
  void actUltimoPeriodicoExecute();
  // A page call awaited up to the page's time limit with the event loop running ("" without an
  // answer).
  QString ChamarEsperando(const char* funcao, const nlohmann::ordered_json& argumentos);
  // The statistics window's lines (caption, value), in order.
  std::vector<std::pair<QString, QString>> LinhasEstatisticas() const;
  void actOpcoesHistoricoEstatisticasExecute();
  // "0m" up to 0, whole metres up to 1000, then kilometres with two decimals ("1.00Km").
  static QString FormatarDistancia(double metros);
  // The span between two instants as "01d01h30m" (each part only when not zero; days only past
  // 24 hours, so a whole day reads "24h"; no span reads "").
  static QString FormatarIntervalo(double a, double b);

  // ---- real time and periodic positions
  // Starts or stops the unit's real-time mode by the command bound to each action (its "Indice"
  // property is its entry of ComandosAcoes; none: the operation does not allow it).
  QAction *actTempoReal, *actPeriodicosUltimosPontos, *actPeriodicosPeriodo, *actRemoverPeriodicos,
      *actRemoverTempoReal;
  void actTempoRealExecute();
  void actIniciarTempoRealExecute();
  void actPararTempoRealExecute();
  // The close of a screen in real time: the stop command bound to actPararTempoReal goes out
  // without a question (nothing when none is bound) and the pending start is forgotten.
  void PararTempoRealAoFechar();
  // The entry of ComandosAcoes an action is bound to (nullptr: none).
  setores::TComandosDispositivos* ComandoDaAcao(const QAction* a) const;
  // The vehicle's periodic positions, newest first: Selecionado, Codigo, DataHora, Velocidade,
  // Logradouro, Lat, Lng (degrees); indexes "DataHora" (descending), "Velocidade", "Logradouro".
  std::unique_ptr<tabelas::Tabela> cdsPeriodicos;
  QTableWidget* grdPeriodicos;
  QToolButton* btnRemoverPeriodicos;
  int64_t PeriodicoSelecionado = 0;
  void actPeriodicosUltimosPontosExecute();
  void actPeriodicosPeriodoExecute();
  // The period dialog of "Do Período" (nullopt: cancelled); a test answers it instead.
  std::function<std::optional<std::pair<double, double>>()> EscolherPeriodoPeriodicos;
  void actRemoverPeriodicosExecute();
  void actRemoverTempoRealExecute() { JS("removerTempoReal", nlohmann::ordered_json::array()); }
  // The current row drawn on the page with its balloon (its street asked once and kept).
  void grdPeriodicosCellClick();
  void cdsPeriodicosAfterScroll();
  void grdPeriodicosTitleClick(int coluna);
  void grdPeriodicosMouseEnter();
  void PreencherGradePeriodicos();

  // ---- customers and references of the operation
  // The entries the map may show (all of the operation's, or those along the history) and the
  // codes the page holds of each.
  std::unique_ptr<ServidorDataBase_Intf::ListaCliRef> Clientes, Referencias, ClientesTrajeto, ReferenciasTrajeto;
  std::vector<int> ClientesPlotados, ReferenciasPlotadas;
  bool TodosClientesVisiveis = false, TodasReferenciasVisiveis = false, CliRefVisiveis = false;
  // The sector under the last right click (the page's "setor"; 0: none).
  int CodigoSetorMenu = 0;
  // The visible area the last page reported, shared by every vehicle screen.
  struct TLimitesCliRef {
    double LatNE = 0, LngNE = 0, LatSW = 0, LngSW = 0;
  };
  static TLimitesCliRef LimitesCliRef;
  // "Mostrar Clientes e Referências": the top "Todos", the two type submenus with their own
  // "Todos" first and one checkable item per type ("mniSubMenuRef_" / "mniSubMenuCli_" + code).
  QMenu *miSubMenuTiposRef = nullptr, *miSubMenuTiposCli = nullptr;
  QAction *miSubMenuTodos = nullptr, *miSubRefTodas = nullptr, *miSubCliTodas = nullptr;
  QAction *actVisualizarTodosClientes = nullptr, *actVisualizarTodasReferencias = nullptr, *actEditarCliente = nullptr,
          *actEditarReferencia = nullptr, *actReposicionarCliente = nullptr, *actReposicionarReferencia = nullptr;
  void AtualizarCliRef(double latNE, double lngNE, double latSW, double lngSW) override;
  QFuture<QString> GetInfoCliRef(int codigo, const QString& tipo) override;
  QFuture<QString> GetInfoSetor(int codigo) override;
  bool VisualizarTodosClientes() const;
  bool VisualizarTodasReferencias() const;
  void actVisualizarTodosClientesExecute();
  void actVisualizarTodasReferenciasExecute();
  void PlotarCliente(const ServidorDataBase_Intf::TCliRef& c);
  void PlotarReferencia(const ServidorDataBase_Intf::TCliRef& r);
  // Customers or references not drawn yet, with their areas read in one query and drawn in one
  // page call; the list is emptied.
  void PlotarLote(bool referencias, std::vector<const ServidorDataBase_Intf::TCliRef*>& novos);
  void LocalizarCliente(const ServidorDataBase_Intf::TCliRef& c) override;
  void LocalizarReferencia(const ServidorDataBase_Intf::TCliRef& r) override;
  // "Localizar Clientes ou Referências": the search dialog over the operation's entries, made
  // anew each time (the screen owns it).
  QAction* actLocalizarCliRef = nullptr;
  QPointer<TfrmLocalizarPostoControle> FormLocalizarCliRef;
  void actLocalizarCliRefExecute();
  // The entry of that code in Clientes ("Clientes") or Referencias (anything else).
  ServidorDataBase_Intf::TCliRef* BuscarCliRef(const QString& Tipo, int Codigo) const;
  void PopulaMenuItensTiposCliRef();
  void SelCliRefClic(QMenu* submenu, QAction* item);
  bool TipoCliRefMarcado(int CodigoTipo, const QString& Tipo) const;
  void CliClick(QAction* item);
  void RefClick(QAction* item);
  void miSubMenuTodosClick();
  void miSubRefTodasClick();
  void miSubCliTodasClick();
  // The code in the page's edit buffer ("code;cli" or "code;ref"; 0 without one).
  int CodigoEdicao() const;
  // The area of a customer or reference (the current row of its area table) as a list of
  // positions, or null.
  nlohmann::ordered_json CoordenadasAreaCliRef(tabelas::Tabela& t);
  void actReposicionarClienteExecute();
  void actReposicionarReferenciaExecute();
  void pmMenuPopupVeiculo();
  // "Novo Cliente", "Nova Referência" at the clicked point (the address asked of the map service,
  // the fields empty when it gives none within the request time-out); "Editar Cliente",
  // "Editar Referência" of the one under the right click.
  QAction *actCadastrarCliente = nullptr, *actCadastrarReferencia = nullptr;
  void actCadastrarClienteExecute();
  void actCadastrarReferenciaExecute();
  void actEditarClienteExecute();
  void actEditarReferenciaExecute();
  // The editor shown modally, true on OK; a test answers it instead.
  std::function<bool(TfrmFormSkinEdit& editor)> MostrarEditorCliRef;
  // The icon's size on the page for a type icon name (0, 0: the page's plain marker).
  std::pair<int, int> TamanhoIconeCliRef(const std::string& nome);

  // ---- sectors on the map
  // The sectors loaded (drawn once; shown and hidden by code afterwards).
  web::GArraySetor Setores;
  void MostrarSetor(int codigo) override;
  void EsconderSetor(int codigo) override;
  // The sector chooser, made on first use for the vehicle's operation and kept with its selection.
  QPointer<setores::TfrmVisualizarAreas> FormVisualizarAreas;
  setores::TfrmVisualizarAreas& EscolhaSetores();
  // The chooser shown modally; a test answers it instead.
  std::function<void(setores::TfrmVisualizarAreas&)> MostrarEscolhaSetores;
  // "Selecionar Setores": the chooser over every sector of the operation.
  void actSelecionarSetoresExecute();
  // "Selecionar Setor Neste Ponto": the operation's sectors that hold the clicked point; one is
  // drawn at once, several are offered in the chooser.
  void actSelecionarSetorPontoExecute();
  // "Esconder Setor": the one under the right click, out of the chooser's selection.
  void actEsconderSetorExecute();
  // "Remover" > "Setores": every sector off the map and out of the selection.
  void actRemoverSetoresExecute();
  // "Verificar Cumprimento": the pacman points of the chosen routes of the sector under the right
  // click that the vehicle's tracks of a day in it passed within 25 m, drawn burnt or not.
  void actVerificarCumprimentoExecute();
  // The codes the last check burnt.
  std::unique_ptr<tabelas::Tabela> cdsVisitados;
  // The route chooser shown modally (true on OK) and the day asked (nullopt: cancelled); tests
  // answer them instead.
  std::function<bool(setores::TfrmVisualizarRotasAreas&)> MostrarEscolhaRotasCumprimento;
  std::function<std::optional<TDateTime>()> EscolherDiaCumprimento;

  // ---- distances from the clicked point
  double LatitudeDistancia = 0, LongitudeDistancia = 0;
  // "Veiculos", "Clientes" or "Referencias".
  QString TipoDistancias;
  // The fleet's vehicles of the operation as at the first vehicle list (their last positions).
  std::vector<TfrmRastreamentoGeralWeb::TLinhaVeiculo> VeiculosOperacao;
  int DistanciaSelecionada = 0;
  bool RecalculandoDistancias = false;
  std::unique_ptr<tabelas::Tabela> cdsDistancias;
  QTableWidget* grdDistancias = nullptr;
  QToolButton *btnRemoverDistancias = nullptr, *btnAtualizarPosicoes = nullptr;
  QTimer* trmRecalcularDistanciaVeiculos = nullptr;
  // The nearest vehicles, customers or references ("Veiculos", "Clientes", "Referencias"), at
  // most MaxRegistrosDistancias (10 when 0).
  void ObterDistancia(const QString& Nome);
  int MaximoDistancias() const;
  void btnRemoverDistanciasClick();
  // "Atualizar posições": the rows from the fleet's newest positions, nearest first again.
  void btnAtualizarPosicoesClick();
  // A column's ascending index, or its descending one when the ascending is in use.
  void grdDistanciasTitleClick(int coluna);
  void grdDistanciasCellClick();
  void grdDistanciasDblClick();
  // The base's address answer as a list keeps it: without its markup, its values unescaped.
  static std::string LogradouroSemMarcacao(std::string endereco);
  void trmRecalcularDistanciaVeiculosTimer();
  void PreencherGradeDistancias();
  // Whole metres below 1000 ("999 m"), else kilometres with two decimals and a comma ("1,00 km").
  static QString DistanciaFmt(double metros);
  // "1 dia 02h05m", "3 dias 00h00m", "02h05m", "45m10s", "09s" (a day fraction).
  static QString FormatarTempoDecorrido(double tempo);

  // ---- calibration (behind the calibration password)
  QAction* actModoCalibragem = nullptr;
  QMenu* pmCalibragem = nullptr;
  QAction *miSalvarCalibragem = nullptr, *miCancelarCalibragem = nullptr, *miIniciarCalibragem = nullptr,
          *miCalcularCalibragem = nullptr, *miAgrupar = nullptr, *miConfiguracaoCalibragem = nullptr;
  bool EmCalibragem = false, CalibragemCalculada = false;
  std::unique_ptr<web::GCalibrador> Calibrador;  // made at the first computation
  // The map menu the screen set last (the calibration one after the password).
  QMenu* MenuMapaAtual = nullptr;
  // The password prompt ("Autenticação"; nullopt: cancelled); a test answers it instead.
  std::function<std::optional<QString>()> PedirSenhaCalibragem;
  // The calibration's name ("Salvar"); unset, the name dialog asks.
  std::function<std::optional<QString>()> PedirNomeCalibragem;
  void actModoCalibragemExecute();
  void pmCalibragemPopup();
  void miIniciarCalibragemClick();
  void miAgruparClick();
  // Needs the six points the page holds in "Calibragem".
  void miCalcularCalibragemClick();
  void miSalvarCalibragemClick();
  void miConfiguracaoCalibragemClick();
  void miCancelarCalibragemClick();

  // ---- correction areas ("Modo Áreas" of the calibration menu)
  QMenu* pmAreasCalibragem = nullptr;
  QAction *miAreasCalibragem = nullptr, *miSalvarAreaCalibragem = nullptr, *miCancelarAreaCalibragem = nullptr,
          *miNovaAreaCalibragem = nullptr, *miMostrarAreaCalibragem = nullptr, *miSelecionarAreaCalibragem = nullptr,
          *miSairAreasCalibragem = nullptr;
  QColorDialog* cdCores = nullptr;
  bool CriandoAreaCalibragem = false;
  // The areas shown on the page, by area code; made when the mode is first entered.
  std::unique_ptr<web::GArrayPolygon> AreasCalibragem;
  // The page's map type as the corrections keep it ("V" or "S").
  QString TipoMapaCorrecao() const;
  void miAreasCalibragemClick();
  void pmAreasCalibragemPopup();
  void miNovaAreaCalibragemClick();
  void miCancelarAreaCalibragemClick();
  // Needs at least three vertices in the page's edit buffer; then the colour and the name.
  void miSalvarAreaCalibragemClick();
  // The first stored area of the page's map type under the clicked point not shown yet.
  void miMostrarAreaCalibragemClick();
  void miSairAreasCalibragemClick();

  // ---- the frame
  void Inicializar();
  // Stores both texts and updates the labels; answers whether the unit was connected before.
  bool AtualizarStatusConexao(const QString& conexao, const QString& ignicao);
  // A pushed position: older than (or as old as) the newest known one, or any while a history is
  // shown, moves nothing.
  void AtualizarPeriodico(const TipoGeoReferenciamento_Intf::TPontoPeriodico& p);
  void AtivarBrowser(const QString& tipo) override;
  void FalhouBrowser(const QString& tipo) override;

  // ---- alarms
  void actTratarAlarmesExecute();
  void actTratarAlarmeExecute();
  void actTratarTodosAlarmesExecute();
  void AtualizarTotalAlarmes(int total);
  void grdAlarmesPendentesCellClick();
  // The balloon of the grid's current alarm, every value escaped; "" without the table.
  QString GetInfoAlarmeTexto();
  QFuture<QString> GetInfoAlarme(int codigo) override;
  void pmAlarmesPopup();
  // The justification dialog before a finalisation: true with the two texts on OK. A test
  // answers it instead of the dialog.
  std::function<bool(const QString& descricao, const QString& observacao, QString& novaDescricao,
                     QString& novaObservacao)>
      Justificar;
  // Each batch of the finalisation of all alarms as it goes (its size and the wait's text).
  std::function<void(int tamanho, const QString& mensagem)> OnLoteAlarmes;

  // ---- the pump's vehicle receiver
  int32_t CodigoVeiculo() const override { return CodigoVeiculo_; }
  int32_t CodigoAVL() const override { return CodigoAVL_; }
  int32_t CodigoTeclado() const override { return CodigoTeclado_; }
  void MontarAlarmes(const ServidorDataBase_Intf::TAlarme& Alarme) override;
  void AtualizarPendenciasInternas(const ServidorDataBase_Intf::TNovaPendencia& Pendencia) override;
  // A finished download: the last period request drawn again, its earlier tracks removed first.
  void RecarregarHistoricoBaixado() override;
  void ExecJSBrowser(const std::string& Funcao, const nlohmann::ordered_json& Argumentos) override;
  using TfrmRastreamentoWeb::ExecJSBrowser;
  // A call of the page (the base's, named by a literal).
  void JS(const char* funcao, const nlohmann::ordered_json& argumentos);

protected:
  // In real time the dispatcher is asked first; on yes the unit is told to stop.
  bool PodeFechar() override;
  void AoFechar() override;

private:
  void MontarTela();
  void MontarMenu();
  bool DialogoComando(const setores::TComandosDispositivos& comando, const QString& legenda, QString& parametros);
  // The parameter dialog, then the send: nullopt when the dialog was cancelled or a value refused
  // (nothing sent), else what EnviarComandoServidor answered.
  std::optional<int64_t> PrepararEEnviar(const setores::TComandosDispositivos& comando, const QString& legenda,
                                         const QString& informacao);
  QAction* NovaAcao(const char* nome, const QString& legenda);
  void AbrirHistoricoPeriodo(tabelas::Tabela& t, double inicio, double fim);
  void MontarPeriodicos();
  void MontarMenuCliRef();
  void MontarCalibragem();
  QAction* NovaAcaoCalibragem();
  QPointer<QAction> acaoPrincipalDesligada_;
  void MontarDistancias();
  void AdicionarLinhaVeiculo(const TfrmRastreamentoGeralWeb::TLinhaVeiculo& v);
  void AddVeiculoDistancia(const TfrmRastreamentoGeralWeb::TLinhaVeiculo& v);
  void CadastrarCliRef(bool ehCliente);
  void EditarCliRef(bool ehCliente);
  bool MostrarEditor(TfrmFormSkinEdit& editor);
  // Fills cdsPeriodicos from an open table of positions; false when it holds none.
  bool CarregarPeriodicos(tabelas::Tabela& t);
  void MostrarPeriodicos();
  bool ConfirmarComando(const setores::TComandosDispositivos& comando, const QString& legenda, bool mostrar,
                        QString& parametros);
  // A side table of the points (readings of the period, or without an end the last one before
  // the start) opened for the vehicle's unit.
  void AbrirLeituras(tabelas::Tabela& t, double inicio, std::optional<double> fim);
  bool ConectadoParaComando(const QString& formato);
  bool eventFilter(QObject* objeto, QEvent* e) override;
  QPoint arrasto_;
  QFrame* arrastando_ = nullptr;
  void AplicarPermissoes();
  void AbrirAlarmes();
  void PreencherGradeAlarmes();
  // The grid's row from the table's current row.
  void EscreverLinhaAlarme(int linha);
  // Leaves the treatment mode's screen state (no server call).
  void SairModoAlarmes();
  void EsconderAbaAlarmes();
  bool PedirJustificativa(const QString& descricao, const QString& observacao, QString& d, QString& o);
  TfrmRastreamentoGeralWeb* Frota() const;
  // Entering or leaving treatment, and a finalisation, told to the sector screen and the monitor.
  void AvisarTratamentoOutrasTelas(bool emTratamento);
  void AvisarFinalizacaoOutrasTelas(int64_t restantes, const std::vector<int64_t>& finalizados);

  bool ativado_ = false;
  bool registrado_ = false;
};

// The screen in the factory, made on the session's module (the program calls it at start).
void RegistrarTelaRastreamentoVeiculo(TdmPrincipal& dm);

}  // namespace cliente
