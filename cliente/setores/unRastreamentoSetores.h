#pragma once
// TfrmRastreamentoSetores ("Setores"): the dispatcher's sector tracking screen on the tracking base,
// page "frmRastreamentoSetores": the creation checks (sector statuses of the
// company, sectors permitted to the user), the type tabs, the start-up on the shown day (caption of
// the weekday, the day table with its weekday condition, the tabs of types without sectors gone),
// the grid loaded with its order and filtered by the type tab, the date reload, the page's
// announcement, and the map: one object per sector (its areas, colours and vehicle marker) sent
// to the page one per tick after the page loaded or the date changed, then the vehicles, and the
// visible area's refresh that pauses the other passes; the pushed updates, the info windows, the
// menu and its actions, the status messages and the columns by the user's rights
// (cliente/setores/README.md).
//
// One instance (Instancia()), registered in the screen factory as "TfrmRastreamentoSetores".
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cliente/nucleo/uTelasRastreamento.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "cliente/rastreio/uSomAlarmeEvento.h"
#include "cliente/rastreio/unRastreamentoWeb.h"
#include "cliente/setores/uSetoresEventos.h"
#include "cliente/setores/uListaSetores.h"
#include "cliente/setores/uSetoresMapa.h"
#include "cliente/setores/uTelaSetor.h"
#include "cliente/setores/unSetoresAtividades.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QAction;
class QToolButton;
class QProgressBar;
class QDateEdit;
class QFrame;
class QGroupBox;
class QPushButton;
class QTabBar;
class QTableView;
class QTimer;

namespace cliente {

class ModeloTabela;
namespace som {
class TReprodutorSom;
class TTocadorSom;
class IRelogioSom;
}  // namespace som
class TListaSetorStatus;
struct TSetorStatus;

// A message of a run's status in the screen's message bar: the run's key (its GUID, also the
// button's hint), the sector (the button's tag) and vehicle, the button and, when the status rings,
// its sound player (repeating each minute until the message is handled or its time is over).
struct TMensagemSetor {
  std::string Chave;
  int32_t CodigoSetor = 0, CodigoVeiculo = 0;
  QPushButton* Botao = nullptr;
  std::unique_ptr<som::TTocadorSom> Tocador;
  ~TMensagemSetor();
};
class TListaMensagensSetor {
public:
  int Count() const { return static_cast<int>(itens_.size()); }
  TMensagemSetor* Items(int i) const { return itens_.at(static_cast<size_t>(i)).get(); }
  // The first message with that key, or nullptr.
  TMensagemSetor* Localizar(const std::string& chave) const;
  TMensagemSetor* Add(std::unique_ptr<TMensagemSetor> m);
  // The message's sound stops, its button goes and the message is freed.
  void Remover(TMensagemSetor* m);

private:
  std::vector<std::unique_ptr<TMensagemSetor>> itens_;
};

class TfrmRastreamentoSetores : public TfrmRastreamentoWeb,
                                public IRecebedorSetores,
                                public setores::IDonoAtividades,
                                public setores::IListaSetores {
  Q_OBJECT

public:
  TfrmRastreamentoSetores(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRastreamentoSetores() override;
  static TfrmRastreamentoSetores* Instancia();

  // ---- components
  QComboBox* cbxFiltrarPor;
  // Check lists ("TODOS" first; their text the checked entries joined by ",", or "TODOS") and the
  // status box over the status choices.
  QComboBox *cbxOpcoesFiltro, *cbxSituacao, *cbxStatus;
  // The filter's paced pass over the map: one sector shown or hidden per tick.
  QTimer* tmrAplicarFiltro;
  QDateEdit* edtData;
  QPushButton* btnFiltrar;
  QTabBar* tabTipos;
  QGroupBox* grbGrid;
  QTableView* grdSetores;
  QTimer* tmrMaximize;
  // The grid's sector highlighted on the map once the grid rests on it for half a second.
  QTimer* tmrSelecionarSetor;
  // The paced passes, one sector per tick: after a reload, after the page loaded, and over the
  // visible area after the page moved.
  QTimer *tmrAddSetor, *tmrAtivarBrowser, *tmrAtualizarTela;
  // The menu of the grid and the map (its items' tags are their rights).
  QAction *miVisualizarTodos, *miAutoCentralizar, *miZoomSetor, *miIdentificarVeiculo, *miAtividades, *actAbrirSetor,
      *miPesquisarSetor;
  QMenu* miLocalizarSetor;       // "Abrir Setor Neste Ponto": one item per sector type
  QAction* miSelecionarColunas;  // the grid titles' menu (right 193): the column dialog
  // "C H A T" on the status bar (the screen's child right 1): the current row's vehicle's
  // conversation in the session's chat window.
  QAction* actChat;
  QToolButton* btnAdicionarChat;
  // The paced drawing's progress: shown while sectors go to the page one per tick (the first
  // drawing, a date's reload and a refresh of the visible area), the index of the pass its value.
  QProgressBar* progressoSetores;
  void ProgressoDesenho(int indice);
  void FimProgressoDesenho();
  void actChatExecute();

  // ---- tables
  tabelas::Tabela cdsSetores{"cdsSetores"}, cdsOpcoesFiltro{"cdsOpcoesFiltro"}, cdsStatus{"cdsStatus"};
  std::unique_ptr<tabelas::Tabela> qrySetores;  // the day table
  int NiveisCompressao[4] = {0, 0, 0, 0};
  // The user's operations as the server gave them when the page loaded.
  std::unique_ptr<ServidorDataBase_Intf::ListaOperacoesCliente> Operacoes;
  std::unique_ptr<tabelas::Tabela> qryAreas, qryCoordenadas, qryIcones;
  // The areas of every sector of the user's groups, read once for the day's loading; GetSetor
  // reads a sector missing here on its own (qryAreas).
  setores::TAreasSetores AreasSetores;
  void CarregarAreasSetores();

  // The sounds of new alarms and status messages (a recording output in tests) and their sources;
  // the clock of the status messages' repetitions (a clock the test moves).
  std::unique_ptr<som::TReprodutorSom> Reprodutor;
  std::shared_ptr<som::IRelogioSom> RelogioSom;
  TSonsAlarmes Sons{dm_};

  // ---- map objects
  setores::TMapaSetores Setores;       // one per sector code, in loading order
  web::TListaVeiculosGoogle Veiculos;  // one marker per vehicle

  // ---- state
  // The grid's current sector (0 none).
  int32_t SetorSelecionado = 0;
  bool MarcadoParaFechar() const { return marcadoFechar_; }
  // The page announced itself and the screen drew what it holds.
  bool MapaPronto() const override { return mapaPronto_; }
  // The vehicles went to the page ("inicializarVeiculos") since the last reload.
  bool VeiculosInicializados() const { return veiculosInicializados_; }
  // A paced pass is running (reload, first drawing or visible-area refresh).
  bool Desenhando() const;

  // ---- routines
  void InicializarSetores();
  // The grid's filter from the tab and the controls; once the map is drawn, the sectors it keeps
  // are shown and the others hidden on the page one per tick (tmrAplicarFiltro).
  void AplicarFiltro();
  // The status box only while "ATIVO" is among the situations and the grid has rows.
  void VerificarPanels();
  // A check list's text: "TODOS" or its checked entries joined by ",".
  static QString TextoMarcavel(const QComboBox* lista);
  static std::vector<std::string> Marcados(const QComboBox* lista);
  void AtivarBrowser(const QString& tipo) override;
  void Log(const QString& texto);
  // A call of the page's function table, with the script-running mark set around it.
  void ExecJS(const QString& funcao, const nlohmann::ordered_json& argumentos = nlohmann::ordered_json::array());

  // The map object of the grid's current row, made when missing; nullptr after an error (logged).
  setores::TSetorMapa* GetSetor();
  void EnviarSetorMapa(setores::TSetorMapa& setor, bool passa);
  void MarcarVeiculosSetor(const setores::TSetorMapa& setor);
  void DesmarcarVeiculosSetor(const setores::TSetorMapa& setor);
  void MostrarVeiculosMarcados();
  // Another date: page, rows and objects emptied, the day loaded and drawn again.
  void LimparHistoricoSetores();
  void IniciarHistoricoSetores();
  void MontarHistoricoSetores();
  // ---- the pump's entries (main thread, once the map is drawn)
  using web::IDonoPagina::AtualizarPosicaoVeiculo;
  using web::IDonoPagina::LocalizarVeiculo;
  // A vehicle's position: its marker on the page when either coordinate changed, its row, and its
  // sector's colour by the colour rule.
  void AtualizarPosicaoVeiculo(const TipoGeoReferenciamento_Intf::TPontoPeriodico& Periodico) override;
  // Ignition changes: the row's text and, for a vehicle without its own icon, the marker's colour.
  void AtualizarStatusVeiculos(const sdb::ListaStatusVeiculo& Status) override;
  // A fulfilment record of the shown day on every row of its sector.
  void AtualizarCumprimento(const sdb::TSetorCumprimentoPacman& Cumprimento) override;
  // A vehicle started a permitted sector of the shown day: its row from the server's active run
  // (the vehicle's row, else the waiting one, else a new row), the sector's object sent when new,
  // and the vehicle's one marker ("addVeiculo"), shown when the filter shows the sector.
  void AdicionarSetor(const sdb::TSetor& Setor) override;
  // A run's status changed: the row takes the company's status (colours, checks, text), the
  // vehicle's place; the sector's colour by the colour rule; the status choices follow.
  void AtualizarStatusSetor(const sdb::TSetor& Setor) override;
  // A run ended: the marker goes; with no vehicle left the sector is "EXECUTADO" in the dark
  // colour, and hidden when the filter no longer shows it.
  void RemoverSetor(const sdb::TSetor& Setor) override;
  // New alarms: every row of the vehicle's unit takes its sum of the alarms to follow on this screen
  // ("TotalAlarmes.Resumo") and its text; an alarm to alert opens its alert window once per alarm
  // code and only when it is of today, and rings by the shared sound chain when it asks to.
  void AdicionarAlarmesNovos(const sdb::ListaAlarmesNovos& Alarmes) override;
  // Another screen took the vehicle's alarms into treatment (true) or gave them back: every row of
  // the vehicle and operation, hidden by the filter or not, takes the mark and its count's text.
  void AtualizarAlarmesVeiculo(int32_t CodigoVeiculo, int32_t CodigoOperacao, bool EmTratamento) override;
  void AtualizarTotalAlarmesVeiculo(int32_t CodigoVeiculo, int32_t CodigoOperacao, int64_t Restantes) override;
  // The alert window's request: the single-sector screen of the sector the vehicle runs (its first
  // row, hidden by the filter or not); nothing without a row. The grid keeps its row and filter.
  void LocalizarVeiculo(int32_t CodigoVeiculo) override;

  // ---- grid
  // A title click orders the rows by its field ([RastreamentoSetores] Ordem): the same title again
  // turns the direction (Descending), another one starts ascending; the first row is selected.
  void grdSetoresTitleClick(int coluna);
  // The column dialog over the grid (the refused fields never offered); the shown columns in
  // their order and widths go to the settings.
  void miSelecionarColunasClick();

  // ---- messages
  // The bar of status messages over the map: its caption counts them and rolls it up or down.
  QFrame* pnlMsg;
  QPushButton* btnTituloMsg;
  TListaMensagensSetor Mensagens;
  // Which of a status's messages: its own, the vehicle outside the sector, inside it.
  enum class TCasoMensagem { Status, Fora, Dentro };
  // A button for the run's status (" FORA DO SETOR" / " DENTRO DO SETOR" after its description)
  // when the user follows sector events, with the status's sound (read once per status and case)
  // repeating while the case rings.
  void MostrarMsg(const std::string& chave, int32_t CodigoSetor, TSetorStatus& status, int32_t CodigoVeiculo,
                  TCasoMensagem caso);
  // The dispatcher handled the message: asked whether to add the sector to the filter ("Sim" tells
  // the server), its sector and vehicle shown and selected either way, the message gone.
  void TratarMsg(QPushButton* botao);
  // Another client handled the message: it goes.
  void RemoverMensagemSetor(const std::string& Chave) override;

  // The sector's info window: the lines its object holds (values escaped); "" for a sector the
  // screen does not hold.
  QFuture<QString> GetInfoSetor(int codigo) override;
  // A sector polygon clicked on the page: the grid moves to the sector's first row.
  void AreaSelecionada(int codigo) override;
  // The grid double-clicked: the page zooms to the selected sector.
  void grdSetoresDblClick();
  // The vehicle's info window (values escaped; "" without its marker or row): its street is asked
  // once per position time and kept; the answer waits for it at most the request time-out, and
  // the street also goes to the page ("atualizarLogradouro"). One request at a time: while one is
  // under way the window goes without its street.
  QFuture<QString> GetInfoVeiculo(int codigo) override;
  // The street line of each vehicle with the position time it was asked for.
  struct TLogradouroDataHora {
    std::string Logradouro;
    TDateTime DataHora = 0;
  };
  std::map<int32_t, TLogradouroDataHora> Logradouros;
  // The street of the current row's vehicle into its grid row: the one kept for its marker's
  // position time, else "Aguarde..." while the map gateway is asked (then kept).
  void BuscarLogradouro();
  // A street text, without its markup, as the Logradouro of the vehicle's first row.
  void ExibirLogradouroGrid(const std::string& texto, int32_t codigoVeiculo);
  // The page's visible area changed / the page gave the refresh up.
  void AtualizarTelaSetores() override;
  void CancelarAtualizarTelaSetores() override;

  // ---- menu
  void pmMenuPopup();
  // F3: with the grid grouped by operation, the search starts from the current row's operation's
  // default city.
  void actLocalizarEnderecoExecute() override;
  // The map shows the sectors the filter keeps / every sector / the selected one.
  void actVisualizarTodosExecute();
  void miAutoCentralizarClick();
  void actZoomExecute();
  // The line from the current row's vehicle to the nearest point of its sector's areas, framed.
  void actIdentificarVeiculoExecute();
  // The search dialog; the chosen sector opens with the chosen operation.
  void actPesquisarSetorExecute();
  // The sector of that type under the point the menu popped up on: a loaded one first, else the
  // user's sectors the server finds there, each opened with its operation.
  void actAbrirSetorNestePontoExecute(int32_t codigoTipo, const QString& legenda);
  // The single-sector screen of the sector (through the factory, "TfrmRastreamentoSetor"): the one
  // open brought forward, else a new one owned by this screen with the sector, its operation (the
  // one chosen for it, else the current row's), colour, situation, compression levels and
  // vehicles; null while the factory lacks it (logged).
  TfrmFormSkin* AbrirFormSetor(int32_t codigoSetor);
  // A column with that caption is shown to the user (the single-sector screen's columns follow).
  bool ColunaVisivel(std::string_view rotulo) const override { return ColunaPermitida(rotulo); }
  // Child right 3: sectors in their status colours.
  bool DireitoCores() const override { return direitoCores_; }
  void ReabrirSetores() override {
    if (qrySetores) qrySetores->Reabrir();
  }
  const setores::TSetorMapa* SetorNoMapa(int32_t codigo) const override { return Setores.Buscar(codigo); }
  tabelas::Tabela& LinhasSetores() override { return cdsSetores; }
  const web::TVeiculoGoogle* VeiculoNoMapa(int32_t codigo) const override { return Veiculos.Buscar(codigo); }
  QDate DiaSeguido() const override;
  // The open single-sector screen of the sector, or null.
  setores::ITelaSetor* TelaSetor(int32_t codigoSetor) const;
  // The page's mark of a screen update (AlterarStatusTela), cleared before each sector opened at
  // a point.
  void AlterarStatusTela(bool status) override { statusTela_ = status; }
  // The current row's run in the activities dialog (its vehicle, plate and control); the page's
  // activity goes after.
  void actAtividadesExecute();
  // The activities dialog's point on the page: a marker with its balloon, or the map centred on it.
  void PlotarAtividade(double latitude, double longitude, const std::string& balao) override;
  void CentralizarAtividade(double latitude, double longitude) override;

signals:
  // Every page call the screen makes (function and its JSON arguments), in order.
  void scriptEnviado(const QString& funcao, const QString& argumentos);

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;
  // A close while a tick, a page call or the wait for the operations runs is refused and marked;
  // it is carried out when that ends (FecharSePendente).
  bool PodeFechar() override;
  void FecharSePendente();

private:
  void FormCreate();
  void tmrMaximizeTimer();
  void edtDataChange();
  // The tabs of types without a row in the day table go; the first is selected.
  void PodarAbas();
  void tmrAddSetorTimer();
  // EnviarSetorMapa with the object's passing flag for a paced pass, a failure logged under the
  // pass's name.
  void EnviarSetorPassando(setores::TSetorMapa& s, const char* passo);
  void tmrAtivarBrowserTimer();
  void tmrAtualizarTelaTimer();
  void tmrAplicarFiltroTimer();
  void cbxFiltrarPorChange();
  // The options of the grouping chosen, "TODOS" first.
  void PreencherOpcoes();
  void PreencherStatus();
  int indiceFiltro_ = 0;  // the filter pass's next object
  // Whether a grid row under the current filter has the sector's code.
  bool PassaFiltro(int32_t codigoSetor);
  // The sector is not among the user's permitted ones (read at creation).
  bool SetorNaoPermitido(int32_t codigoSetor) const { return !permitidos_.count(codigoSetor); }
  // An update or end of a run of another day whose vehicle's row holds another run.
  bool OutroDia(const sdb::TSetor& setor);
  // The drivers of the row's vehicle and run appended to its NomeMotorista (row in edition).
  void GravaMotoristaVeiculoSetor();
  // The status is no longer on any row: it leaves the status choices.
  void RemoverStatusSemLinhas(const std::string& status);
  // Makes the vehicle's first grid row current, shown by the filter or not; false without one.
  // The filter is switched off while searching a row it hides and on again after (Restaurar).
  bool LocalizarLinhaVeiculo(int32_t codigo, bool& filtroDesligado);
  void RestaurarFiltro(bool filtroDesligado);
  // A column with that caption is shown (the info window's lines follow the grid's columns).
  bool ColunaPermitida(std::string_view rotulo) const;
  // The vehicle's own icon written under the pages folder: its name, width and height.
  bool IconeVeiculo(int32_t codigo, std::string& nome, int& largura, int& altura);
  // The single-sector screens opened here (gone ones read as null).
  std::vector<QPointer<TfrmFormSkin>> telasSetor_;
  // The checks' refusal: the message, and the screen closes.
  void Recusar(const QString& mensagem);

  ModeloTabela* modelo_ = nullptr;
  std::set<int32_t> permitidos_;  // the user's permitted sectors
  std::unique_ptr<TListaSetorStatus> statusEmpresa_;
  setores::TAlertasAlarmes alertas_;  // the alarm codes that raised their window
  bool marcadoFechar_ = false;
  bool mapaPronto_ = false;
  bool mostrado_ = false;
  bool registrado_ = false;      // the pump's sector receiver
  bool fecharPendente_ = false;  // a close refused while busy, carried out after
  bool direitoCores_ = true;     // child right 3: sectors in their status colours
  bool veiculosInicializados_ = false;
  bool recarregando_ = false;     // the reload pass (tmrAddSetor) is under way
  bool desenhoPendente_ = false;  // the first drawing (tmrAtivarBrowser) is under way
  bool telaPedida_ = false;       // a visible-area refresh was asked since the reload
  bool cancelarTela_ = false;
  bool executandoJS_ = false;
  int indice_ = 0;            // the reload's and the first drawing's next object
  int indiceTela_ = 0;        // the refresh's next object
  web::GBounds limitesTela_;  // the visible area the refresh draws
  std::shared_ptr<ServidorDataBase_Async::IServidorMapLink_Async> mapLink_;  // the streets
  bool logradouroPendente_ = false;
  bool menuDaGrade_ = false;  // the menu pops up over the grid, not the map
  // The columns by the user's column permissions and the stored order and widths ([Colunas]
  // RastreamentoSetores, RastreamentoSetoresTamanhoColuna; the defaults the first time, Recriado);
  // a column moved or resized goes back to the settings.
  void ConfigurarPermissoesColunas();
  void OrdemColunasGrid();
  void GravarColunas();
  setores::TColunasSetores colunas_;
  bool gravandoColunas_ = false;
  // The message bar's size and place for its buttons; hidden without any.
  void AjustarPainelMensagens();
  bool msgRecolhido_ = false;
  int32_t operacaoAbrir_ = 0;  // the operation of the next sector opened, over the row's
  bool statusTela_ = false;
  std::vector<std::pair<int32_t, QString>> tipos_;  // the company's sector types: code, description
};

// The screen in the factory (needs the logged session).
void RegistrarTelaRastreamentoSetores(TdmPrincipal& dm);

}  // namespace cliente
