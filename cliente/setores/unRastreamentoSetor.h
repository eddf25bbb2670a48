#pragma once
// TfrmRastreamentoSetor: the dispatcher's screen of one sector on the day followed, opened by the
// sector tracking screen (AbrirFormSetor, through the factory) and owned by it, on the tracking
// base, page "frmRastreamentoSetor". The sector's polygons and its active vehicles on the map, a
// grid of those vehicles under it, kept current by the entries the sector screen forwards
// (ITelaSetor); the sector's planned routes shown and hidden; the day's tracks of the sector's
// vehicles (complete with activities, or only while collecting) with stops and segment balloons;
// the compliance check that burns the sector's pacman points along the day's collection; and the
// treatment of the current vehicle's pending alarms (cliente/setores/README.md).
#include <QPointer>
#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/rastreio/unRastreamentoWeb.h"
#include "cliente/setores/uListaSetores.h"
#include "cliente/setores/uTelaSetor.h"
#include "cliente/setores/unSetoresAtividades.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;

namespace ServidorDataBase_Async {
class IServidorAlarme_Async;
}
namespace ServidorDataBase_Intf {
class RastreamentoPontosObjeto;
}

namespace cliente {

class ModeloTabela;

class TfrmRastreamentoSetor : public TfrmRastreamentoWeb, public setores::ITelaSetor, public setores::IDonoAtividades {
  Q_OBJECT

public:
  // The opener sets the properties CodigoSetor, CodigoOperacao, Cor (quoted HTML colour),
  // Situacao, NiveisCompressao and Veiculos before showing it; the screen is built at its first
  // show from them.
  TfrmRastreamentoSetor(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRastreamentoSetor() override;

  // ---- state
  int32_t CodigoSetor = 0;
  int32_t CodigoOperacaoSetor = 0;  // CODIGOOPERACAO of the sector's info
  std::string Situacao;
  web::GSetor Setor;
  web::TListaVeiculosGoogle Veiculos;
  web::TIntegerList CodigosVeiculos;
  web::GArrayRota Rotas;
  std::vector<int32_t> RotasExibidas;
  web::GArrayHistorico Historicos;
  bool ModoHistorico = false;
  bool ParadasAtividades = false;  // stops and activities drawn
  bool RotasVisiveis = false;
  int NiveisCompressao[4] = {0, 0, 0, 0};
  bool MapaPronto() const { return mapaPronto_; }
  bool Inicializando() const { return inicializando_; }
  // Alarm treatment.
  bool TratandoAlarmes = false;
  int NrAlarmesTratamento = 0;
  std::string StatusTratamento;
  std::shared_ptr<ServidorDataBase_Async::IServidorAlarme_Async> ServidorAlarme;
  // How long a finalisation is waited for.
  std::chrono::milliseconds TempoLimiteAlarme{30000};

  // ---- components
  QGroupBox* grbGrid;
  QTableView* grdSetores;
  QSplitter* Divisor = nullptr;
  QWidget* pnlSituacao;
  QLabel* lblSituacao;
  QPushButton *btnTratarAlarmes, *btnAdicionarChat;
  QAction *actChat, *miMostrarRota, *Completo1, *SomenteemColeta1, *miVerificarCumprimento, *actAtividades;
  QMenu *miFerramentas, *miRemover, *miHistorico;
  QMenu *PopupMenuAtalho, *pmModoHistorico, *pmModoPacman, *pmAlarmes;
  QAction *miVisualizarPontosParada, *miSairModoHistorico, *miSairModoPacman;
  QAction *miValidarAlarme, *miValidarTodosAlarmes, *miInvalidarAlarme, *miInvalidarTodosAlarmes, *miPararTratamento;
  QTimer* tmrMaximize;

  // ---- tables
  tabelas::Tabela cdsVeiculos{"cdsVeiculos"};
  tabelas::Tabela cdsVisitados{"cdsVisitados"};
  std::unique_ptr<tabelas::Tabela> qryInfoSetor, qryAlarmes, qryPacmanSetor;

  // ---- dialogs a test answers (the real dialog unless set)
  // The day of a history or check; nullopt: cancelled.
  std::function<std::optional<TDateTime>(TDateTime sugerido)> EscolherDia;
  // The routes to show or check (the route chooser when the sector has more than one).
  std::function<bool(QWidget& dialogo)> MostrarEscolhaRotas;
  struct TJustificativa {
    QString Descricao, Observacao;
  };
  std::function<std::optional<TJustificativa>(const QString& descricao)> Justificar;
  // Stop filter: time and operator, nullopt when cancelled.
  struct TFiltroParada {
    TDateTime Tempo = 0;
    QString Operador;
  };
  std::function<std::optional<TFiltroParada>(const TFiltroParada& atual)> FiltrarParadas;

  // ---- entries forwarded by the sector tracking screen
  int32_t CodigoSetorTela() const override { return CodigoSetor; }
  void AdicionarVeiculo(const tabelas::Tabela& linha, std::unique_ptr<web::TVeiculoGoogle> marcador) override;
  void RemoverVeiculo(int32_t codigo) override;
  void AtualizarPosicaoVeiculo(int32_t codigo, const web::GLatLng& posicao, TDateTime dataHora,
                               web::TColor cor) override;
  using web::IDonoPagina::AtualizarPosicaoVeiculo;
  void AtualizarStatusVeiculo(int32_t codigo, web::TColor cor, const std::string& status) override;
  void AtualizarIgnicaoVeiculo(int32_t codigo, const std::string& texto) override;
  void AtualizarAlarmesVeiculo(int32_t codigo, int64_t numero, const std::string& texto) override;
  void SetSituacao(const std::string& texto);

  // ---- page callbacks
  void AtivarBrowser(const QString& tipo) override;
  void FalhouBrowser(const QString& tipo) override;
  QFuture<QString> GetInfoSetor(int codigo) override;
  QFuture<QString> GetInfoVeiculo(int codigo) override;
  QFuture<QString> GetInfoHistorico(int indexHistorico, int indexSegmento, double latIni, double lngIni, double latFim,
                                    double lngFim) override;
  std::string InfoHistorico(int indexHistorico, int indexSegmento, double latIni, double lngIni, double latFim,
                            double lngFim) const;
  // A call of the page's function table, announced first (scriptEnviado).
  void ExecJS(const QString& funcao, const nlohmann::ordered_json& argumentos = nlohmann::ordered_json::array());

  // ---- routes
  void actMostrarEsconderRotaExecute();
  void MostrarRota(int32_t rota, tabelas::Tabela& rotas);
  // The stretch balloon (labels upper-cased a-z only).
  static std::string InfoTrecho(const std::string& rota, const std::string& rua, const std::string& inicio,
                                const std::string& fim, int64_t sequencia, const std::string& tipo, int64_t distancia);

  // ---- history and compliance
  void actRastreamentoCompletoExecute();
  void actRastreamentoColetaExecute();
  void actVerificarCumprimentoExecute();
  void actSairModoHistoricoExecute();
  void actSairModoPacmanExecute();
  void actVisualizarPontosParadaExecute();
  static std::string CorHistorico(int indice);
  static std::unique_ptr<web::GListaPontosParada> CalcularPontosParada(const web::GArrayLatLng& pontos, bool maior,
                                                                       TDateTime minimo);
  // Kept for every single-sector screen of the run.
  static TFiltroParada FiltroParadas;

  // ---- alarms
  void actTratarAlarmesExecute();
  void actTratarAlarmeExecute();
  void actTratarTodosAlarmesExecute();
  void AtualizarResumoAlarmes();
  void grdSetoresCellClick(int linha);
  static QString TextoNivel(int64_t nivel);

  // ---- grid and the rest
  void grdSetoresDblClick();
  void actAtividadesExecute();
  void PlotarAtividade(double latitude, double longitude, const std::string& balao) override;
  void CentralizarAtividade(double latitude, double longitude) override;
  // The grid's box: rows × 22 + 43 pixels, "1 Veículo Ativo" / "%d Veículos Ativos".
  void AjustarGrade();
  QString TituloGrade() const;
  bool GradeDeAlarmes() const { return gradeAlarmes_; }

signals:
  void scriptEnviado(const QString& funcao, const QString& argumentos);

protected:
  void showEvent(QShowEvent* e) override;
  void AoFechar() override;

private:
  void Montar();
  void AplicarPermissoesMenu(QMenu* menu);
  void tmrMaximizeTimer();
  setores::IListaSetores* Setores() const;
  // The sector tracking screen that opened this one: no longer its parent once the screen stands
  // among the main window's screens.
  QPointer<QWidget> abridor_;
  bool ColunaPermitida(const char* rotulo) const;
  void DefinirMenus(QMenu* menu, bool grade);
  void MostrarVeiculos();
  std::optional<TDateTime> Dia();
  // The day's tracks added as the history commands make them (name "HistCompleto", "Coleta" or
  // "Cumprimento"); false: none of the vehicles had positions.
  template <class Lista>
  void AdicionarTrilhas(const Lista& lista, const std::string& nome);
  void EnviarHistoricos(bool paradas);
  void LiberarAlarmes();
  void EncerrarTratamento();
  void MostrarAlarmes(bool alarmes);
  void LerLogradouroAlarme();

  std::unique_ptr<ModeloTabela> mVeiculos_, mAlarmes_;
  bool montado_ = false;
  bool mapaPronto_ = false;
  bool inicializando_ = false;
  bool gradeAlarmes_ = false;
  bool direitoCores_ = true;
  bool situacaoPermitida_ = false;
  QString paginaCarregada_;
};

// The screen in the factory as "TfrmRastreamentoSetor" (needs the logged session).
void RegistrarTelaRastreamentoSetor(TdmPrincipal& dm);

}  // namespace cliente
