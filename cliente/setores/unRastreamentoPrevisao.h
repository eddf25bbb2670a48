#pragma once
// TfrmRastreamentoPrevisao ("Previsão"): the dispatcher's view of the day's sector runs with their
// forecasts, on the tracking base, page "frmRastreamentoPrevisao". This first part: the grid of
// the day's runs (planned and elapsed time and distance, percentage travelled, delay texts of the
// whole route, partial in progress, colour by the time tolerances), each sector's map object with
// its areas and the vehicle markers, sent to the page one sector per tick once the page announced
// itself, the state and situation filter, the pushed partials, positions, ignition, finished runs
// and alarms that keep the grid and the map current, the balloons, the selection between grid and
// map, the menu's map actions and the forecast sector screen of the selected run.
//
// One instance (Instancia()), registered in the screen factory as "TfrmRastreamentoPrevisao".
#include <QString>

#include <map>
#include <memory>
#include <QByteArray>
#include <set>
#include <string>
#include <vector>

#include "cliente/nucleo/uTelasRastreamento.h"
#include "cliente/rastreio/uSomAlarmeEvento.h"
#include "cliente/rastreio/unRastreamentoWeb.h"
#include "cliente/setores/unSetoresAtividades.h"
#include "cliente/setores/uPrevisaoSetores.h"
#include "cliente/setores/uSetoresMapa.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace cliente {

class ModeloTabela;
class TfrmRastreamentoPrevisaoSetor;
namespace som {
class TReprodutorSom;
}

class TfrmRastreamentoPrevisao : public TfrmRastreamentoWeb,
                                 public IRecebedorPrevisao,
                                 public setores::IDonoAtividades {
  Q_OBJECT

public:
  TfrmRastreamentoPrevisao(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRastreamentoPrevisao() override;
  static TfrmRastreamentoPrevisao* Instancia();

  // ---- components
  QComboBox* cbEstado;    // "TODOS", "OK", "ATRASADO"
  QComboBox* cbSituacao;  // "TODOS", "ATIVO", "FECHADO"
  QPushButton* btFiltro;
  QProgressBar* progressoSetores;
  QGroupBox* grbGrid;
  QTableView* grdSetores;
  QTimer *tmrMaximize, *tmrPing, *tmrCarregarSetores, *tmrSelecionarSetor;
  // The menu's own items (after the base's tools): "Visualizar Todos", "Auto-Centralizar"
  // (hidden), "Zoom", "Abrir Setor" (F9), "Mostrar Atividades do Setor".
  QAction *miVisualizarTodos, *miAutoCentralizar, *miZoomSetor, *actAbrirSetor, *miAtividades;

  // ---- tables
  tabelas::Tabela cdsSetores{"cdsSetores"};
  std::unique_ptr<tabelas::Tabela> qryAreas, qryCoordenadas, qryIcones;
  // The areas of the day's sectors, read once at the opening; a sector missing here (one that
  // starts later) is read on its own (qryAreas).
  setores::TAreasSetores AreasSetores;

  // ---- map objects
  web::GArraySetor Setores;            // one per sector code, in the grid's order at load
  web::TListaVeiculosGoogle Veiculos;  // one marker per run with a vehicle

  // ---- state
  // From creation until the first sending of the sectors to the page ends: pushed partials wait.
  bool Carregando() const { return carregando_; }
  bool MapaPronto() const { return mapaPronto_; }
  // The user's operations were asked and the screen registered for the server's events.
  bool Registrado() const { return operacoesPedidas_; }
  // The selected run: its sector and fulfilment codes (0 before the first selection).
  int32_t SetorSelecionado = 0;
  int32_t CumprimentoSelecionado = 0;

  // ---- routines
  void IniciarSetores();
  void AtivarBrowser(const QString& tipo) override;
  // The filter of the two combos, on the grid and on the page (esconderSetor / hideVeiculo for
  // what it leaves out, mostrarSetor / showVeiculo for what it keeps).
  void Filtrar();
  // A title click: ordered by that column (the delay column by the delay's value), ascending, and
  // descending at a second click on the same column.
  void grdSetoresTitleClick(int coluna);
  // The grid's column widths kept in [Colunas] RastreamentoPrevisaoTamanhoColuna, in the grid's
  // column order; an entry that is not a whole number keeps its column's width.
  void LerLarguras();
  void GravarLarguras();
  // A page call through the base, announced first (scriptEnviado).
  void ExecJS(const QString& funcao, const nlohmann::ordered_json& argumentos = nlohmann::ordered_json::array());

  // ---- selection and menu
  // A click on a row: the page's balloon closed, the row selected; a double click also opens its
  // forecast sector screen. The current row resting 500 ms selects its sector on the page.
  void grdSetoresCellClick();
  void grdSetoresDblClick();
  void pmMenuPopup();
  void miZoomSetorClick();
  void miVisualizarTodosClick();
  void miAutoCentralizarClick();
  // The activities of the current row's run, while the activities dialog is in the factory.
  void miAtividadesClick();
  // The activities dialog's point on the page: one marker with its balloon in place of the one
  // before, or the map centred on it.
  void PlotarAtividade(double latitude, double longitude, const std::string& balao) override;
  void CentralizarAtividade(double latitude, double longitude) override;
  // The forecast sector screen of a sector: the open one brought forward, else a new one.
  TfrmRastreamentoPrevisaoSetor* AbrirFormSetor(int32_t codigoSetor, int32_t codigoCumprimento);
  // The open forecast sector screen of a sector, or null.
  TfrmRastreamentoPrevisaoSetor* GetFormSetor(int32_t codigoSetor) const;
  // The position of an alarm code among the pending alarms already announced, or -1.
  int IndiceAlarme(int64_t codigo) const;

  // ---- the pump's entries (main thread)
  using web::IDonoPagina::AtualizarPosicaoVeiculo;
  // A run's partials: its row, the delays fetched again, "alterarCorSetor" when the colour
  // changed; a run of today the grid lacks is added with its map objects, any other ignored.
  void AtualizarParciais(const sdb::TParciais& Parciais) override;
  // A vehicle's position: its marker moved on the page when either coordinate changed.
  void AtualizarPosicaoVeiculo(const TipoGeoReferenciamento_Intf::TPontoPeriodico& Periodico) override;
  void AtualizarStatusVeiculos(const sdb::ListaStatusVeiculo& Status) override;
  // A run's end: the row found by sector, vehicle and (when given) control becomes "FECHADO" in
  // the closed colour.
  void FinalizarSetor(const sdb::TSetor& Setor) override;
  // The page's balloons; "" for a code the screen does not hold.
  QFuture<QString> GetInfoSetor(int codigo) override;
  QFuture<QString> GetInfoVeiculo(int codigo) override;
  // New alarms of the runs' vehicles: each alarm of today of a run the grid holds, to alert and
  // for this screen, taken in once (its code then known), with an alert window and, when it
  // rings, its sound (the event's, else the built-in one), while the user receives vehicle events.
  void AdicionarAlarmesNovos(const sdb::ListaAlarmesNovos& Alarmes) override;
  // A pending alarm: announced once per code (alert window, and the run's open forecast sector
  // screen), then known.
  void MontarAlarmes(const sdb::TAlarme& Alarme) override;
  std::unique_ptr<som::TReprodutorSom> Reprodutor;

signals:
  // Every page call the screen makes (function and its JSON arguments), in order.
  void scriptEnviado(const QString& funcao, const QString& argumentos);

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

private:
  void tmrMaximizeTimer();
  void tmrCarregarSetoresTimer();
  // The map objects of the current row (its sector's object when missing, its vehicle's marker);
  // with `enviar` the page gets them at once (a run added by a push).
  void ConstruirObjetos(bool enviar);
  // The grid read again once the current burst of pushed items is over.
  void RecarregarGrade();
  bool recarregarPendente_ = false;
  // The run added by a push: one row of "RastreamentoPrevisao.Setor" when it is of the shown day.
  void AdicionarSetor(int32_t codigoSetor, int32_t codigoCumprimento);
  void EnviarSetor(web::GSetor& s);
  // The row's sector passes the combos' filter.
  bool PassaFiltro() const;

  ModeloTabela* modelo_ = nullptr;
  TDateTime data_ = 0;  // the shown day: the day the screen opened
  bool carregando_ = true;
  bool mapaPronto_ = false;
  bool mostrado_ = false;
  bool registrado_ = false;
  bool operacoesPedidas_ = false;
  bool descendente_ = false;
  bool largurasLidas_ = false;
  std::string indice_;  // the order's field
  int posicaoEnvio_ = 0;
  std::set<int32_t> marcadoresEnviados_;
  std::set<int32_t> setoresEnviados_;
  std::set<int64_t> alarmesAlertados_;
  std::vector<int64_t> alarmesPendentes_;  // the pending alarms announced, in their order
  // The current row as the selection: its codes, and the address search's operation.
  void Selecionar();
  // Each alarm event's sound, read once.
  std::map<int32_t, TAlarmeEventoSom> sons_;
  void TocarSom(int32_t codigoAlarmeEvento);
};

// What both forecast screens do alike. A pushed run's partial figures as the row takes them.
setores::TParciaisPush ParciaisPush(const sdb::TParciais& r);
// A grid's stored widths in [Colunas] `chave`, in the order of its visible columns: at the first use
// (`recriado` false) the defaults are written and used; an item that is not a whole number keeps
// its column's width. Written again (every width after a blank) only when one changed; raises on a
// settings file that cannot be written.
void LerLargurasColunas(TdmPrincipal& dm, QTableView* grade, const char* recriado, const char* chave,
                        const char* padrao);
void GravarLargurasColunas(TdmPrincipal& dm, QTableView* grade, const char* chave);

// The screen in the factory (needs the logged session); the forecast sector screen of the
// forecast screen's selected run as "TfrmRastreamentoPrevisaoSetor" (its owner the forecast screen).
void RegistrarTelaRastreamentoPrevisao(TdmPrincipal& dm);

}  // namespace cliente
