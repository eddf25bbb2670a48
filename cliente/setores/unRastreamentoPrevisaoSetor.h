#pragma once
// TfrmRastreamentoPrevisaoSetor ("Rastreamento de Previsão de Setor"): one sector run of the day
// in detail, opened by the forecast screen for its selected run and owned by it, on the tracking
// base, page "frmRastreamentoPrevisaoSetor". The run's summary ("Resumo"), its four partials
// ("Estatísticos"), the sector's pending alarms ("Alarmes") and the map with the sector's areas
// and its vehicle, kept current by the pushes the forecast screen hands over. The alarms are taken
// into treatment at the alarm service (a lock per vehicle, unit and operation), finalised one by
// one or all at once with a justification and given back when the tab is left or the screen
// closes. The menu draws the active route cut into its four planned partials beside the vehicle's
// collection track, and the run's pacman points.
#include <QFuture>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cliente/rastreio/unRastreamentoWeb.h"
#include "cliente/setores/unSetoresAtividades.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace ServidorDataBase_Async {
class IServidorAlarme_Async;
}

namespace cliente {

class ModeloTabela;

class TfrmRastreamentoPrevisaoSetor : public TfrmRastreamentoWeb, public setores::IDonoAtividades {
  Q_OBJECT

public:
  // The run of a sector (dono: the forecast screen, which frees it); cor: the sector's colour as a
  // quoted HTML colour. Raises when the run cannot be read (no window is shown then).
  TfrmRastreamentoPrevisaoSetor(QWidget* dono, TdmPrincipal& dm, int32_t codigoSetor, int32_t codigoSetorCumprimento,
                                std::string cor);
  ~TfrmRastreamentoPrevisaoSetor() override;

  // ---- state
  const int32_t CodigoSetor;
  const int32_t CodigoSetorCumprimento;
  std::string Cor;  // quoted HTML colour
  web::GSetor Setor;
  web::TListaVeiculosGoogle Veiculos;
  bool TratandoAlarmes = false;
  bool HistoricoVisivel = false;
  bool HistoricoAdicionado = false;
  bool PacmanVisivel = false;
  // Every alarm code the screen has listed (loaded or pushed).
  std::vector<int64_t> AlarmesPendentes;
  std::shared_ptr<ServidorDataBase_Async::IServidorAlarme_Async> ServidorAlarme;
  // The first drawing has been sent to the page.
  bool Desenhado() const { return desenhado_; }

  // ---- components
  QTabWidget* pcGrids;
  QWidget *tsResumo, *tsEstatisticos, *tsAlarmes;
  QTableView *grdSetor, *grdParciais, *grdAlarmes;
  QPushButton* btAlarmes;
  QAction *miZoom, *miFinalizarAlarme, *miFinalizarTodos, *miRota, *miRemoverHistorico, *miMostrarPacman1,
      *miAtividades;
  QTimer *tmrMaximize, *tmrCarregarSetores, *tmrPing;

  // ---- tables
  tabelas::Tabela cdsSetor{"cdsSetor"};
  tabelas::Tabela cdsParciais{"cdsParciais"};
  tabelas::Tabela cdsAlarmes{"cdsAlarmes"};

  // The justification asked when an alarm is finalised (the dialog unless a test sets it): the
  // description and observation, or nothing when the user gave up.
  struct TJustificativa {
    QString Descricao, Observacao;
  };
  std::function<std::optional<TJustificativa>(const QString& descricao)> Justificar;

  // ---- pushed entries (from the forecast screen, main thread)
  void AtualizarParciais(const ServidorDataBase_Intf::TParciais& Parciais, const std::string& cor);
  using web::IDonoPagina::AtualizarPosicaoVeiculo;
  void AtualizarPosicaoVeiculo(const TipoGeoReferenciamento_Intf::TPontoPeriodico& Periodico);
  void AtualizarStatusVeiculo(int32_t CodigoVeiculo, const std::string& Ignicao);
  void FinalizarSetor(const std::string& cor);
  // A pushed alarm of the sector: listed once (with its description), alerted when the user
  // receives vehicle alarms.
  void AlertarAlarme(const ServidorDataBase_Intf::TAlarme& Alarme);

  // ---- page callbacks
  void AtivarBrowser(const QString& tipo) override;
  QFuture<QString> GetInfoSetor(int codigo) override;
  QFuture<QString> GetInfoVeiculo(int codigo) override;

  // ---- alarm treatment
  void btAlarmesClick();
  void pcGridsChange(int aba);
  // The treatment of the run's vehicle asked at the alarm service (waited for, bounded).
  void IniciarTratamentoAlarmes();
  // The treatment given back (the rest of the alarms pending again).
  void FinalizarTratamentoAlarmes();
  void miFinalizarAlarmeClick();
  void miFinalizarTodosClick();
  int BuscarAlarmePendente(int64_t codigo) const;

  // ---- route, track and pacman
  void miRotaClick();
  void miRemoverHistoricoClick();
  void miMostrarPacman1Click();

  // ---- menu and the rest
  void pmMenuPopup();
  void miZoomClick();
  void miAtividadesClick();
  // The activities dialog's point on the page: one marker with its balloon in place of the one
  // before, or the map centred on it.
  void PlotarAtividade(double latitude, double longitude, const std::string& balao) override;
  void CentralizarAtividade(double latitude, double longitude) override;
  // The summary grid's widths in [Colunas] RastreamentoPrevisaoSetorTamanhoColuna.
  void GravarLarguras();
  // A page call, announced first (scriptEnviado).
  void ExecJS(const QString& funcao, const nlohmann::ordered_json& argumentos = nlohmann::ordered_json::array());

signals:
  void scriptEnviado(const QString& funcao, const QString& argumentos);

protected:
  // Closing while treating gives the treatment back; the widths are kept.
  void AoFechar() override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

private:
  void tmrMaximizeTimer();
  void tmrCarregarSetoresTimer();
  void MontarVisualizacao();
  void CarregarAlarmes();
  void PreencherParciais();
  // Rules A to D and the partial in progress on the summary row from the four delays (days).
  void AplicarAtrasos();
  void LerLarguras();
  // The vehicle's track over the run's collection periods (the current row of `coletas` first).
  web::GArrayLatLng Trilha(tabelas::Tabela& coletas);
  bool Aguardar(const std::function<bool()>& pronto);
  // The alarm monitor's tables read again when it is open, without the finalised alarms named
  // (the server finishes them after the call).
  void AtualizarMonitorAlarmes(const std::vector<int64_t>& finalizados);

  std::array<double, 4> atrasos_{};
  std::unique_ptr<ModeloTabela> mSetor_, mParciais_, mAlarmes_;
  std::unique_ptr<tabelas::Tabela> qryIcones_;
  bool desenhado_ = false;
  bool largurasLidas_ = false;
  bool liberado_ = false;
};

}  // namespace cliente
