#pragma once
// TfrmRastreamentoGeralWeb ("Geral"): the dispatcher's fleet screen. Every vehicle of the user's
// control groups ("RastreamentoGeral.Veiculos", one row per vehicle and tracking unit) as a row of
// the vehicle grid and, when it has a position, as a marker of the page "frmRastreamentoGeral".
// While it is open it is the pump's fleet receiver: pushed positions are merged per vehicle and
// unit (the newest wins; an older one moves nothing) and drawn when the screen is active (else at
// its next activation); alarm changes renew the vehicles' alarm counts from "TotalAlarmes.Resumo".
//
// One instance (Instancia()), registered in the screen factory as "TfrmRastreamentoGeralWeb".
#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QString>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/nucleo/uTelasRastreamento.h"
#include "cliente/rastreamento/uFiltroRastreamento.h"
#include "cliente/rastreio/uSomAlarmeEvento.h"
#include "cliente/rastreio/unRastreamentoWeb.h"
#include "cliente/rastreio/unLocalizarVeiculos.h"
#include "cliente/web/modelo/unGoogle.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QToolButton;
class QTableWidget;
class QTimer;

namespace tabelas {
class Tabela;
}

namespace cliente {
namespace som {
class TReprodutorSom;
}

class TVirtualTable;

class TfrmRastreamentoGeralWeb : public TfrmRastreamentoWeb,
                                 public IRecebedorFrota,
                                 public setores::IDonoLocalizarFrota {
  Q_OBJECT

public:
  TfrmRastreamentoGeralWeb(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRastreamentoGeralWeb() override;
  static TfrmRastreamentoGeralWeb* Instancia();

  // One row of the grid: a vehicle and its tracking unit.
  struct TLinhaVeiculo {
    int Codigo = 0, CodigoAVL = 0, CodigoTeclado = 0, CodigoGrupo = 0, CodigoOperacao = 0, CodigoTipo = 0;
    int MaxRegistrosDistancias = 0;  // the operation's, for the vehicle screen's distance list
    std::string Identificador, Placa, Descricao, Observacao, NumeroSerie, StatusIgnicao, Conectado, Grupo, Operacao,
        Logradouro, Manutencao;
    double DataHora = 0;  // TDateTime; 0: none
    int Velocidade = 0;
    int32_t Latitude = 0, Longitude = 0;  // micro-degrees
    int64_t AlarmesPendentes = 0, AlarmesTratamento = 0;
    int PrioridadeAlarme = 0;
    std::array<std::string, 3> TextoSensor;
  };

  // ---- components
  QGroupBox* grbVeiculos;
  QTableWidget* grdVeiculos;
  QAction *actAbrirVeiculo, *actLocalizarVeiculos, *actRefreshGrid, *actRecreateGrid;
  QTimer* tmrFiltrar;
  // The filter: by operations or by control groups, the check combo (item 0 "TODOS"), the button.
  QComboBox* cmbFiltrarPor;
  QComboBox* cmbOperacoes;
  QPushButton* btnFiltrar;
  // The codes of the filter in force (none: every vehicle) and "TODOS" as the last click left it.
  std::vector<int> CodigosSelecionados;
  bool TodosMarcados = false;
  rastreamento::TModoFiltro ModoFiltro() const;
  // The checked codes other than "TODOS", in item order.
  std::vector<int> CodigosMarcados() const;
  void CarregarOperacao();
  void cmbFiltrarPorChange();
  void cmbOperacoesClick();
  void btnFiltrarClick();
  void tmrFiltrarTimer();
  // The answers of the creation: the user's operations and the company's control groups.
  std::unique_ptr<sdb::ListaOperacoesCliente> Operacoes;
  std::unique_ptr<sdb::ListaGruposControle> GruposControle;
  // The sounds of new alarms (a recording output in tests).
  std::unique_ptr<som::TReprodutorSom> Reprodutor;
  // The sound of an alarm event: its WAV stored in the database, else its file when that is a
  // regular ".wav" file, else the operation's sound of the alarm's priority (10 low, 20 medium, 30
  // high; its file, else its WAV stored), else the built-in sound; the first that plays wins.
  void TocarSomAlarme(int CodigoAlarmeEvento, int CodigoOperacao = 0, int Prioridade = 0);
  // The operations' sounds and each event's sound read the first time it rang (the shared rule).
  TSonsAlarmes Sons{dm_};
  void CarregarOperacoesSom();
  // "C H A T": the current row's vehicle's conversation in the chat window.
  void btnAdicionarChatClick();
  // How long the creation waits for them; unset: the request time-out.
  static inline std::optional<std::chrono::milliseconds> TempoLimiteServidor;

  // ---- what the screen holds
  const std::vector<TLinhaVeiculo>& Linhas() const { return linhas_; }
  // The row of the vehicle's unit (nullptr: none).
  const TLinhaVeiculo* Linha(int codigoVeiculo, int codigoAVL = 0) const;
  // The vehicle's alarms in that operation, pending and in treatment together, and the colour
  // of their priority (the user's level colours; none for another priority): false when the
  // vehicle has no row of that operation or no alarm.
  bool SituacaoAlarmesVeiculo(int codigoVeiculo, int codigoOperacao, QColor& cor, int64_t& total) const;
  // The grid's row of that vehicle (-1: none).
  int LinhaGrade(int codigoVeiculo) const;
  // The grid row showing this very table row, or -1 (also for a vehicle's second row).
  int LinhaGrade(const TLinhaVeiculo& l) const;
  // The page file of the vehicle's type icon ("imagens/tipo_veiculo_<type>.png"), written by this
  // screen under the pages folder; empty when its type has none.
  std::string IconeTipoVeiculo(int codigoVeiculo) const;
  int Marcadores() const { return marcadores_; }
  // The grid's sort: field names separated by ";", descending or not.
  QString OrdemTexto = QStringLiteral("DATAHORA;CONECTADO");
  bool OrdemDescendente = true;

  // The alarm text of a row: "Normal", "1 Pendente", "%d Pendentes", "%d Em Tratamento".
  static QString TextoAlarmes(int64_t pendentes, int64_t tratamento);
  // What the grid's rows are written with besides the row: the user's alarm colours, the
  // session's sensor texts, the maintenance mark (the screen's from its session).
  struct TContextoGrade {
    QColor CorBaixo{0, 255, 255}, CorMedio{255, 255, 0}, CorAlto{255, 0, 0};
    std::array<std::string, 3> SensorAtivo, SensorInativo;
    QIcon Manutencao;
    // The position's age colours of each operation: from Min seconds on CorMin, from Max on CorMax
    // (white before); the age counted to Agora.
    struct TIdade {
      int Min = 0, Max = 0;
      QColor CorMin, CorMax;
    };
    std::map<int, TIdade> IdadeOperacao;
    double Agora = 0;
    // The colour of an alarm priority: 10, 20, 30 the low, medium and high level colours; 0 white;
    // any other none (the cell keeps its colour).
    QColor CorPrioridade(int prioridade) const;
  };
  TContextoGrade Contexto() const;
  // The grid's rows apart from a screen (the benchmark writes its own): the indexes in ordem
  // sorted on the fields ("A;B"), and those rows written into a grid of QuantidadeColunas().
  static void Ordenar(const std::vector<TLinhaVeiculo>& linhas, std::vector<int>& ordem, const QString& campos,
                      bool descendente);
  static void EscreverLinhas(QTableWidget& grade, const std::vector<TLinhaVeiculo>& linhas,
                             const std::vector<int>& ordem, const TContextoGrade& contexto);
  static void EscreverLinha(QTableWidget& grade, int linha, const TLinhaVeiculo& l, const TContextoGrade& contexto);
  static int QuantidadeColunas();

  // ---- the grid's box under the map: the divider between them; its height kept in [Veiculos]
  // Height (120 when none is stored or it is no number; never lower than 20).
  QSplitter* divisorVeiculos;
  void pgVeiculosResize();
  int AlturaVeiculos() const;

  // ---- the status bar: "C H A T" (functionality 1 under the screen's tag) and the vehicle's
  // details (functionality 2, "Abrir Veículo"); each works only once its screen is in the factory.
  QToolButton *btnAdicionarChat, *btnDetalhes;
  QAction* actChat;

  // ---- the sector view ("Visualizar Setores" of the map menu)
  QAction *miVisualizarSetores, *miLocalizarVeiculos;
  // The agenda patterns the user may see ("RastreamentoGeral.PadroesPeriodos"); the chooser ticks
  // their SELECIONADO.
  std::unique_ptr<tabelas::Tabela> qryPadroesPeriodos;
  // The sectors drawn.
  web::GArraySetor Setores;
  void miVisualizarSetoresClick();
  // Removes the sectors drawn (page and list).
  void RemoverSetores();

  // ---- street names
  // A vehicle's balloon street line, kept while the marker's date-time is the same.
  struct TLogradouroDataHora {
    std::string Logradouro;
    double DataHora = 0;
  };
  std::map<int, TLogradouroDataHora> LogradourosVeiculos;
  // The balloon of a vehicle: its marker's data and the street line (cached, or "Aguarde..." while
  // it is fetched); "" without a marker.
  std::string BalaoVeiculo(int codigo);
  // Asks the map service for the street of the vehicle's position; the answer completes the balloon.
  void GetEnderecoVeiculo(int codigo, const std::string& balao, double latitude, double longitude);
  void tmrAtualizarLogradouroTimer();
  // The balloon's waiting line becomes `motivo` (no street found, or no answer).
  void LogradouroNaoObtido(const char* motivo);
  void mniLocalizarLogradouroClick();
  QAction* mniLocalizarLogradouro;

  // ---- marking and timers
  // A marking asked from the grid runs 0.6 s after the last request (tmrVeiculoAMarcar ticks every
  // 100 ms); a quick run over the rows marks only the row it stops on.
  void PedirMarcacao(int codigo, bool zoom);
  void tmrVeiculoAMarcarTimer();
  // How many markings reached the page (the debounce's tests read it).
  int MarcacoesFeitas() const { return marcacoes_; }
  // A failed page activation reloads the page every 60 s until it answers.
  void tmrRetryTimer();
  QTimer *tmrVeiculoAMarcar, *tmrRetry, *tmrRefresh, *tmrAtualizarLogradouro;
  // The screen brought to the front: 100 ms later (tmrActivate) the positions and statuses that
  // waited are drawn and AtualizarTelaVeiculos shows the markers inside the page's visible bounds
  // (with their latest position) and hides those outside.
  QTimer* tmrActivate;
  void FormActivate();
  void tmrActivateTimer();
  void AtualizarTelaVeiculos();

  // ---- the pump's fleet receiver
  void AdicionarPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& Periodicos) override;
  void AtualizacaoAlarmes(const sdb::ListaAlarmesNovos& Alarmes) override;
  void AdicionarStatus(const sdb::ListaStatusVeiculo& Status) override;
  // The server changed operations: their sounds are read again.
  void RecarregarOperacoes() override;
  // The screen's refresh: the operations and groups with their sounds, the filter's list as the
  // user stored it, and the session's tracking events taken again once the markers are drawn (else
  // the vehicles are read again in 3 s).
  void AtualizarTela() override;
  void AtualizarPlanosViagem() override;
  void CriarTelaRastreamentoVeiculo(int32_t CodigoVeiculo, int32_t CodigoOperacao) override;
  // The counts of one vehicle (the sector, forecast, alarm and vehicle screens call it too).
  void AtualizarAlarmesVeiculo(int CodigoVeiculo, int CodigoOperacao, int64_t Pendentes, int64_t Tratamento);

  // ---- the page's callbacks
  void AtivarBrowser(const QString& tipo) override;
  void MarcarVeiculo(int codigo) override;
  void AbrirVeiculo(int codigo) override;
  QFuture<QString> GetInfoVeiculo(int codigo) override;

  // ---- the vehicle finder (Ctrl+F, "Localizar Veículos"): it searches the grid's rows as they
  // show when it opens, and selects the row it finds.
  void actLocalizarVeiculosExecute();
  TVirtualTable& TabelaVeiculos() override;
  QTableWidget& GradeVeiculos() override { return *grdVeiculos; }

  // ---- grid
  // The layout of [Colunas] (RastreamentoGeralVeiculos, RastreamentoGeralVeiculosTamanhoColuna):
  // the columns listed show in that order with their widths (a width that is no number: the
  // field's default), the others hidden; the street only when the company does not fetch it.
  void AplicarColunas();
  // Keeps the layout: "LinhaAtual ALARMES" first, then the other visible columns in order.
  void SalvarColunas();
  // "Selecionar Colunas": the tracking column chooser over the grid's columns; OK keeps the layout.
  void Selecionarcolunas1Click();
  QAction* Selecionarcolunas1;
  void PlotarVtbVeiculos();
  void OrdenarPor(const QString& campo);
  void grdVeiculosClickTitulo(int coluna);
  // Closing the fleet screen closes the single-vehicle screens with it: the user is asked first
  // unless this is set (newest first; a vehicle screen not ready yet refuses the close).
  bool FecharSemPerguntar = false;
  bool PodeFechar() override;

protected:
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void AoFechar() override;

private:
  bool CarregarOperacoesEGrupos();
  void CarregarVeiculos();
  void IniciarVeiculosGoogle();
  // Draws the positions waiting while the screen was behind another (or just arrived).
  void AtualizarPeriodicos();
  // The marker's move as the page's atualizarVeiculo takes it (null: no marker could be made).
  web::Json PlotarPeriodicoVeiculo(const TLinhaVeiculo& l);
  bool Ativa() const;
  void EscreverLinha(int linhaGrade, const TLinhaVeiculo& l);
  void CarregarIconesTipos();

  bool PassaFiltro(const TLinhaVeiculo& l) const;
  bool MarcadorPassaFiltro(const web::TVeiculoGoogle& v) const;
  void AplicarFiltroMarcadores();
  QString SecaoSelecao() const;

  // Marks the vehicle on the page with its balloon and, with automatic streets, asks its street.
  void MarcarNaPagina(int codigo, bool zoom);
  void AtivarBrowserPassos();

  QStandardItemModel* itensOperacoes_;
  // The grid's rows as the finder searches them (made when it opens, dropped when it closes).
  std::unique_ptr<TVirtualTable> vtbBusca_;
  // The pending street lookup: its own proxy, the vehicle, the balloon it completes, when asked.
  std::shared_ptr<ServidorDataBase_Async::IServidorMapLink_Async> mapLinkVeiculos_;
  int logradouroVeiculo_ = 0;
  std::string logradouroBalao_;
  std::chrono::steady_clock::time_point logradouroPedido_;
  // The marking asked: vehicle, zoom, when.
  int marcarCodigo_ = 0;
  bool marcarZoom_ = false;
  std::chrono::steady_clock::time_point marcarPedido_;
  int marcacoes_ = 0;
  // The grid is being written: its selection moves are no user's choice.
  bool plotando_ = false;
  // The visibility walk is running (the page's bounds against every marker).
  bool plotandoVeiculos_ = false;
  bool ativaAntes_ = false;
  bool aplicandoColunas_ = false;
  bool mostrada_ = false;
  int linhaMarcada_ = -1;  // the grid row that shows the current row's mark
  std::vector<TLinhaVeiculo> linhas_;
  std::vector<int> ordem_;  // grid row -> index into linhas_
  // The positions that arrived and are not drawn yet, by "vehicle_unit", the newest only.
  std::map<std::string, TipoGeoReferenciamento_Intf::TPontoPeriodico> novos_;
  web::TListaVeiculosGoogle veiculos_;
  std::vector<int> tiposComIcone_;
  int marcadores_ = 0;
  bool ativado_ = false;
  bool registrado_ = false;
  bool eventosRegistrados_ = false;
};

// The screen in the factory, made on the session's module (the program calls it at start).
void RegistrarTelaRastreamentoGeral(TdmPrincipal& dm);

}  // namespace cliente
