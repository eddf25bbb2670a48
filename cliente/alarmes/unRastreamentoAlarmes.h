#pragma once
// TfrmRastreamentoAlarmes ("Alarmes"): the dispatcher's alarm monitor on the tracking base's page
// "frmRastreamentoAlarmes". Below the map, the day's pending and in-treatment alarms of the user's
// vehicles, grouped by alarm kind and vehicle ("RastreamentoAlarmes.PendentesAgrupado") with the
// single alarms ("RastreamentoAlarmes.Pendentes") and the vehicle totals
// ("RastreamentoAlarmes.PendentesVeiculos") kept beside them. While open it is the pump's alarm
// receiver: new alarms of the filter day are read one by one ("RastreamentoAlarmes.DadosAlarme")
// and merged into the three tables, finished ones leave them; an alarm already listed is not
// merged twice.
//
// A dispatcher takes one vehicle's alarms into treatment (from the grouped row, or in the
// mass-treatment mode by vehicle and period), validates one alarm, all of its kind or all of the
// vehicle, and gives the rest back. The finishing calls are awaited (the common bounded wait): the
// rows, groups and counters change only after a good answer; a refusal, an error or the time-out
// shows its message and keeps them. The fleet and sector screens' counters follow through their
// receiver interfaces.
//
// One instance (Instancia()), registered in the screen factory as "TfrmRastreamentoAlarmes".
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <future>
#include <vector>
#include <memory>
#include <optional>
#include <string>

#include "cliente/nucleo/uTelasRastreamento.h"
#include "cliente/rastreio/unRastreamentoWeb.h"
#include "cliente/rastreio/unLocalizarVeiculos.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QStyledItemDelegate;
class QTableView;
class QTimeEdit;
class QTimer;

namespace cliente::setores {
class TfrmJustificativaPacman;
}

namespace cliente {

class ModeloTabela;
class TfrmFormSkinEdit;

// A fence drawn on the monitor's map: its polygons, one per macro-sector of the fence (each
// polygon's code the macro-sector's), read with the session's company.
struct TCercaEletronica {
  int Codigo = 0;
  std::string Descricao;
  web::GArrayPolygon Poligonos;
  static std::unique_ptr<TCercaEletronica> Create(TdmPrincipal& dm, int codigo);
  // The polygons as the page's addCercaEletronica takes them (simplified with tolerance 5).
  web::Json ToJSON();
  web::GBounds GetBounds() const;
};

class TfrmRastreamentoAlarmes : public TfrmRastreamentoWeb,
                                public IRecebedorMonitorAlarmes,
                                public setores::IDonoLocalizarAlarmes {
  Q_OBJECT

public:
  TfrmRastreamentoAlarmes(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRastreamentoAlarmes() override;
  static TfrmRastreamentoAlarmes* Instancia();

  // ---- components
  QGroupBox* gbTratamentoEmMassa;
  QGroupBox* grbGrid;
  QTableView* grdAlarmes;
  QCheckBox* cbTratamentoEmMassa;
  QWidget* pnlFiltroData;
  QDateEdit* edtFiltroData;
  QTimer *tmrMaximize, *tmrPlotarAlarme, *tmrPing;
  // The mass-treatment panel.
  QLineEdit* edtBuscaVeiculo;
  QPushButton *btnFiltrarVeiculo, *btnAplicarFiltro;
  QRadioButton *crbPeriodoVisita, *crbPeriodoDatas;
  QDateEdit *edtData, *edtDataInicial, *edtDataFinal;
  QTimeEdit *edtHoraInicioVisita, *edtHoraTerminoVisita, *edtHoraInicial, *edtHoraFinal;
  QTableView* grdVeiculos;
  // The screen's own items of the context menu (tag: the permission they need).
  QAction *miTratarAlarmesVeiculo, *miPararTratamentoVeiculo, *miValidarAlarme, *miValidarAlarmeTipo,
      *miValidarAlarmeTodos, *miInvalidarAlarme, *miInvalidarAlarmeTipo, *miInvalidarAlarmeTodos, *miMostrarHistorico,
      *miMostrarHistoricoItinerario, *miMostrarClientes, *miInserirCliente, *miInserirReferencia, *miLocalizarVeiculos;
  // "Remover" of the map's menu: the customers and the references inserted on the page.
  QAction *miRemoverClientes, *miReferencias;

  // ---- tables
  tabelas::Tabela qryRastreamentoAlarmes, qryRastreamentoAlarmesAgrupado, qryAlarmesVeiculos, qryDadosAlarme,
      qryConfigAlarmes, qryAlarmesPendentesVeiculo, qryMostrarVeiculos;
  // The table behind the list now (grouped, the day's alarms of the treated vehicle, or the
  // mass-treatment period's).
  tabelas::Tabela& TabelaLista();
  // The vehicle search dialog walks the list shown.
  tabelas::Tabela& TabelaAlarmes() override { return TabelaLista(); }

  // ---- state
  bool FTratando = false;
  int FVeiculoTratado = 0, FOperacaoTratada = 0, FDispositivoTratado = 0;
  std::string FStatusTratamento;
  QString FPeriodoDataInicial, FPeriodoHoraInicial, FPeriodoDataFinal, FPeriodoHoraFinal;
  int FVeiculoEscolhido = 0;
  bool FPodeValidar = false, FPodeValidarTipo = false, FPodeValidarTodos = false, FPodeMostrarHistorico = false;
  int64_t FUltimoAlarmePlotado = 0;
  bool FOrdemDataDescendente = true, FOrdemColunaDescendente = false;
  // The period's ends as TDateTime.
  double InicioPeriodo() const;
  double FimPeriodo() const;

  // The justification the finishing asks for: the description and observation given, or nullopt
  // when the dispatcher gave up. Starts as a small dialog of the screen's.
  struct TJustificativa {
    QString Descricao, Observacao;
  };
  std::function<std::optional<TJustificativa>(const QString& descricao, const QString& observacao)> Justificar;
  // How long a finishing call is waited for; unset: the proxy's request time-out.
  std::optional<std::chrono::milliseconds> TempoLimiteFinalizacao;
  // The pause before the other screens' counters are read again.
  std::chrono::milliseconds PausaContadores{500};

  // ---- the pump's alarm receiver
  void AdicionarAlarmesNovos(const sdb::ListaAlarmesNovos& Alarmes) override;
  // The vehicles', the single and the grouped lists read again, in that order, each with its
  // parameters, order and filter (alarms finalised on another screen); the finalised alarms
  // named are then taken off them, as a pushed round's finalised alarms are.
  void ReabrirAlarmes(const std::vector<int64_t>& Finalizados = {}) override;

  // ---- the list
  void AtualizarTitulo();
  void edtFiltroDataChange();
  void grdAlarmesTitleClick(int coluna);
  void tmrMaximizeTimer();
  void tmrPingTimer();

  // ---- treatment
  void AtualizarPeriodoTratamento();
  void miTratarAlarmesVeiculoClick();
  void miPararTratamentoVeiculoClick();
  void FinalizarAlarmeSelecionado();
  void FinalizarAlarmesTipo();
  void FinalizarAlarmesVeiculo();
  void AtualizarTelasAlarmes(bool zerar);
  // The fleet and sector screens' counters of the treated vehicle, now.
  void EnviarContadores();
  void cbTratamentoEmMassaClick();
  void grdVeiculosCellClick(int linha, int coluna);
  void btnFiltrarVeiculoClick();
  void btnAplicarFiltroClick();
  void AbrirAlarmesVeiculoPeriodo();
  void grdAlarmesDblClick();
  void pmMenuPopupAlarmes(bool naGrade);

  // ---- the page
  void AtivarBrowser(const QString& tipo) override;
  void FalhouBrowser(const QString& tipo) override;
  void LocalizarVeiculo() override;
  void actLocalizarEnderecoAlarme();
  // The map switch under its wait dialog; the page shows each track in the form of the type, so
  // nothing is sent again.
  void btTrocaMapaClick();
  // The selected alarm on the map (its marker in its level's colour, its balloon) with the fences
  // its rule names, framed.
  void PlotarAlarme();
  void PlotarEntidades(int evento, int operacao);
  void CarregarMotoristaLogado(int veiculo, int dispositivo, double quando);
  // A route alarm: the history from the related event to the alarm, and the route between them.
  void PlotarRota();
  void AdicionarCercaEletronica(int codigo);
  void EnquadrarAlarme(int64_t codigo, double lat, double lng);
  // Outside treatment the map looks at the day's pending alarms.
  void EnquadrarPendentes();
  // The kind of an entity rule row (0 to 8): references of the operation (0), of a type (1), one
  // reference (2), the collaborator (3), his meeting points (4), the work order (5), the active
  // sector (6), every fence of the operation (7), one fence (8).
  static int TipoEntidadeAlarme(int64_t categoria, int64_t subcategoria, int64_t tipo, int64_t subtipo, int64_t valor);
  // The references of a remote table ("RastreamentoAlarmes.Referencia.*") as markers.
  void AdicionarReferencias(const char* tabela, const char* parametro, int64_t valor);
  web::Json AdicionarMarcadorReferencia(const tabelas::Tabela& t) const;
  // The driver's sector (by its identifier), else the vehicle's active sector at the alarm's time;
  // soMotorista: only the driver's. False when no sector was drawn.
  bool MostrarSetorMotorista(int veiculo, double quando, bool soMotorista = false);
  web::GSetor* CarregarSetor(int codigo);
  // Every sector added to the page, and those of the alarm last drawn.
  web::GArraySetor FSetores;
  std::vector<web::GSetor*> FSetoresAlarme;
  // Every fence added to the page, and those of the alarm last drawn.
  std::vector<std::unique_ptr<TCercaEletronica>> FCercas;
  std::vector<TCercaEletronica*> FCercasAlarme;
  // ---- tracks
  // The tracks on the page, by the index the page knows them by.
  web::GArrayHistorico FHistoricos;
  bool FMostrandoHistorico = false;
  // The logged driver of the alarm last drawn (0: none): the vehicle's itinerary whose login is at
  // or before the alarm's time and whose logout is not yet or after it, the newest login first
  // ("RastreamentoAlarmes.MotoristaLogado").
  int FMotoristaLogin = 0;
  std::string FMatricula, FSetorMotorista;
  double FDataHoraLogin = 0, FDataHoraLogout = 0, FInicioAtividade = 0, FFimAtividade = 0;
  // ---- the driver's work orders, his home and meeting point
  bool FMostrandoClientes = false;
  // The logged driver's work order of that number (case-insensitive) with the driver's sector.
  void MostrarOS(const std::string& codigoOS);
  // Every work order of the logged driver, his sector, his home and his meeting point.
  void MostrarClientesItinerario();
  void miMostrarClientesClick();
  void miRemoverClientesClick();
  void miReferenciasClick();
  // The collaborator of the logged driver's registration (comMarcador: his home's marker) and his
  // meeting point; false when no collaborator has that registration.
  bool MostrarColaborador(bool comMarcador, bool pontosEncontro);
  // The page's objects of a work order, a collaborator's home and a meeting point.
  web::Json AdicionarClienteOS(const tabelas::Tabela& os) const;
  web::Json AdicionarColaborador(const tabelas::Tabela& c) const;
  web::Json AdicionarPontoEncontro(const tabelas::Tabela& p) const;
  void miMostrarHistoricoClick();
  void miMostrarHistoricoItinerarioClick();
  // Sends the track at that index and its stops (an executed sector's tracks ask no balloon).
  void DesenharHistorico(int indice, bool setorExecutado = false);
  void LimparHistoricos();
  // The vehicle's history of the period as tracks with stops, drawn; false when it has none.
  bool MostrarHistoricoPeriodo(int veiculo, int dispositivo, double inicio, double fim);
  // An open history table cut into trips with stops and drawn; false when none came out.
  bool DesenharViagens(tabelas::Tabela& historico, int veiculo);
  void InformarSemHistorico();
  QFuture<QString> GetInfoHistorico(int indexHistorico, int indexSegmento, double latIni, double lngIni, double latFim,
                                    double lngFim) override;
  QFuture<QString> GetInfoAlarme(int codigo) override;
  QFuture<QString> GetInfoCliRef(int codigo, const QString& tipo) override;
  // ---- pacman
  // The pacman table last drawn (a non-conformity's points); JustificarPacman edits its rows.
  std::unique_ptr<tabelas::Tabela> FPacman;
  // A non-conformity (origin 6): the vehicle's history of its period and its points by sequence.
  void PlotarPacmanInconformidade();
  // Origin 7: the tracks of every vehicle period of the sector the vehicle ran at the alarm's time
  // and that day's pacman points of the sector.
  void PlotarSetorExecutado();
  // The point of the pacman table's current row as the page's addPacman takes it.
  web::Json AdicionarPacman(const tabelas::Tabela& t) const;
  void JustificarPacman(int codigo) override;
  // Runs the pacman justification dialog (a test answers it); unset: the dialog's exec().
  std::function<int(setores::TfrmJustificativaPacman&)> ExecutarJustificativaPacman;

  // The information the screen gives (no history in a period).
  std::function<void(const QString&)> Informar;

  // "Inserir Cliente" / "Inserir Referencia": the registry's editor in new-record mode at the point
  // last right-clicked on the page, with the treated alarm's operation; after OK the record is
  // drawn there with its type's icon, radius, description and area.
  void miInserirClienteClick() { InserirCliRef(true); }
  void miInserirReferenciaClick() { InserirCliRef(false); }
  // Shows the editor and tells whether it was saved; unset: modal, OK saves (tests answer it).
  std::function<bool(TfrmFormSkinEdit& editor)> MostrarEditorCliRef;
  // Whether the program holds the customer and reference editors.
  static bool EditoresCliRef();

  // Each call the screen makes of its page, before it goes (a recording in tests).
  std::function<void(const QString& funcao, const nlohmann::ordered_json& argumentos)> AoChamarPagina;
  void Chamar(const QString& funcao, const nlohmann::ordered_json& argumentos);

protected:
  void AoFechar() override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

private:
  void FormShow();
  void AbrirTabelasDia(double dia);
  void ApontarLista(tabelas::Tabela& t);
  void AjustarColunas();
  // The row selected in the list (its table's current row follows the grid).
  void SeguirSelecao();
  // The grouping columns of the list by the selected alarm's grouping names.
  void AjustarAgrupamentos();
  // Rows, groups and counters after a finish the server confirmed.
  // A finalised alarm off the single list, its group's and its vehicle's counts and the
  // mass-treatment list; the single list unfiltered. False when it is not listed.
  bool RetirarAlarme(int64_t codigo);
  void RetirarDaListaDoVeiculo(int64_t codigo);
  void BaixarGrupo(int evento, int veiculo, int quantidade);
  void BaixarVeiculo(int veiculo, int quantidade);
  // Sends a finishing call and waits for it; false (its message shown) when refused or silent.
  bool Finalizar(std::function<void(ServidorDataBase_Intf::TServidorAlarme_Proxy&)> chamar);
  bool VeiculoEmOutraTela(int veiculo);
  void VoltarSemTratamento();
  int64_t SomaResumo(int veiculo, int dispositivo, int operacao);
  std::optional<TJustificativa> DialogoJustificativa(const QString& descricao, const QString& observacao);
  void InserirCliRef(bool cliente);

  std::unique_ptr<ModeloTabela> mAgrupado_, mAlarmes_, mPendentesVeiculo_, mVeiculos_;
  tabelas::Tabela* lista_ = nullptr;
  QTimer* tmrContadores_;
  QStyledItemDelegate* manutencao_ = nullptr;
  std::map<std::string, QStyledItemDelegate*> unidades_;  // by the format they show
  bool contadoresZerar_ = false;
  bool registrado_ = false;
  bool mostrado_ = false;
  // Finishing calls the screen gave up waiting for.
  std::vector<std::future<void>> pendentes_;
};

// The screen in the factory, made on the session's module (the program calls it at start).
void RegistrarTelaRastreamentoAlarmes(TdmPrincipal& dm);

}  // namespace cliente
