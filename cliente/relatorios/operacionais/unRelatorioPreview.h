#pragma once
// "Visualização do Relatório": the modal window a report opens before printing. It lists the
// report's rows one vehicle at a time with their total duration, marks the rows to print, and
// fills missing addresses by reverse geocoding. It adapts to its caller by the caller's name: the
// alarm report ("frmRelatorioAlarmes") gets "Imprimir Todos" and "Imprimir Selecionado", its rows
// filtered by operation and treated status, and hands the print marks back through a small
// interface; the stops report ("FrmRelPontosDeParada") geocodes its stops; any other caller only
// browses.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;

namespace ServidorDataBase_Async {
class IServidorDB_Async;
}
namespace ServidorDataBase_Intf {
class ListaOperacoesCliente;
}

namespace cliente {

class TdmPrincipal;

// What the preview reaches of the alarm report (never a process-wide form reference).
class IRelatorioAlarmesPreview {
public:
  virtual ~IRelatorioAlarmesPreview() = default;
  // The printout's row filter ("IMPRIMIR = 'T'" or empty), the shown entity's filter, and
  // whether only the shown entity's rows print.
  virtual std::string& FFiltroImpressao() = 0;
  virtual std::string& FFiltroPreview() = 0;
  virtual bool& FImprimirSelecionados() = 0;
  virtual tabelas::Tabela& cdsReferencia() = 0;
  // "Alarmes Tratados": only treated alarms.
  virtual bool AlarmesTratados() const = 0;
};

// An event of the shown rows as the map draws it (degrees; the row's key as its code).
struct TEventoMapa {
  int32_t Codigo = 0;
  double Latitude = 0, Longitude = 0;
  int32_t Raio = 0;
  std::string Descricao, Identificador, Permanencia;
  int32_t CodVeiculo = 0;
};

struct TInfoVeiculo;

// The preview's map page (built where the client has its map pages; none otherwise): what the
// window tells it.
class IMapaPreview {
public:
  virtual ~IMapaPreview() = default;
  // The page loaded when the window is shown.
  virtual void CarregarPagina() = 0;
  // Another vehicle chosen: its tracks hidden, its operation's zoom levels, its sectors.
  virtual void VeiculoSelecionado(const TInfoVeiculo& v) = 0;
  // The grid's locate column: the event on the map; the first locate of a vehicle also loads
  // its operation's customers and references.
  virtual void LocalizarEvento(int32_t codigo, const TInfoVeiculo& v, bool primeiro) = 0;
  // Ends a running visible-area update (the window's buttons).
  virtual void Parar() = 0;
  // The map tab shown.
  virtual void MapaExibido() {}
};

struct TInfoVeiculo {
  int32_t CodigoVeiculo = 0, CodigoOperacao = 0;
  bool OperadorPadraoParada = false, UtilizarEscala = false;
  TDateTime TempoParada = 0, TempoLigarTrajeto = 0;
  std::string Descricao, TipoCliente, ClientesVisualizarBaixa, ReferenciasVisualizarBaixa, ModoVisualizacaoClientes;
};

class TfrmRelatorioPreview : public TfrmFormSkin {
  Q_OBJECT

public:
  // `nomeDono`: the caller's name, which chooses the mode; `alarmes`: the alarm report's side.
  TfrmRelatorioPreview(QWidget* dono, TdmPrincipal& dm, std::string nomeDono,
                       IRelatorioAlarmesPreview* alarmes = nullptr);
  ~TfrmRelatorioPreview() override;

  QPushButton* btnOk;
  QPushButton* btnCancelar;
  QPushButton* btnImprimirSelecionado;
  QTabWidget* pgcControl;
  QWidget* tsSelecao;
  QWidget* tsMapas;
  QTableView* grdReferencias;
  QWidget* pnlVeiculos;
  QLabel* lblSelecionarVeiculo;
  QComboBox* cbxVeiculo;
  QLabel* lblTotalDuracaoValor;
  QMenu* pmGrid;
  QAction* miVeiculo;
  QAction* mniGeorefTodosAlarmesVeiculo;

  TDateTime DataHoraInicio = 0, DataHoraFim = 0;
  bool UsarMapLink = true;
  bool FiltrarPermanencia = false;
  TDateTime PermanenciaMinima = 0;

  void Preparar(tabelas::Tabela& dados);
  // The visits report's visit period, weekday and date (kept, not read) and its itinerary mode:
  // with it on, the map's customers and references are those of the itineraries.
  void SetParametros(int32_t periodoVisita, int32_t diaSemana, TDateTime dataVisita, bool modoItinerario,
                     std::vector<int32_t> itinerarios);
  // The stops report's realised sectors (fields CODIGO, CODIGOVEICULO): a private copy.
  void CopiarDados(tabelas::Tabela& setores);
  // The visits report's tracking rows; a vehicle selection points back at the window's history.
  void SetDataTableRastreamento(tabelas::Tabela& tabela);
  // The vehicle's history of [inicio, fim] that the opening window already read from
  // "RastreamentoVeiculo.Historico" with the tracking unit `dispositivo`: shown as it is when the
  // preview picks the same unit for the same period, instead of being read again.
  void DefinirHistoricoLido(int32_t veiculo, int32_t dispositivo, TDateTime inicio, TDateTime fim,
                            std::unique_ptr<tabelas::Tabela> historico);
  void AdicionarVeiculo(const std::string& descricao, int32_t codigoVeiculo, int32_t codigoOperacao,
                        bool operadorPadraoParada, const std::string& tempoLigarTrajeto, const std::string& tempoParada,
                        bool utilizarEscala, const std::string& tipoCliente, const std::string& clientesVisualizarBaixa,
                        const std::string& referenciasVisualizarBaixa, const std::string& modoVisualizacaoClientes);
  // Shows the window modally (the vehicles sorted, the first selected); answers whether it
  // ended with OK.
  bool Exibir();
  void SelecionarVeiculo();
  void grdReferenciasCellClick(int linha, int coluna);
  void grdReferenciasTitleClick(int coluna);
  void miGeorefTodosAlarmesVeiculoClick();
  void btnOkClick();
  void btnImprimirSelecionadoClick();
  void btnCancelarClick();

  const TInfoVeiculo* VeiculoAtual() const;
  // The user's operations (their stop rules for the history), asked when the window is made and
  // waited for when it is shown, up to the request time-out; null when none came.
  const ServidorDataBase_Intf::ListaOperacoesCliente* Operacoes() const { return operacoes_.get(); }
  ModeloTabela& Modelo() { return *modelo_; }
  // The map side (null without map pages).
  IMapaPreview* Mapa() const { return mapa_.get(); }
  // The events of the vehicles shown so far, once each.
  const std::vector<TEventoMapa>& Eventos() const { return eventos_; }
  // The selected vehicle's history of the report's period ("RastreamentoVeiculo.Historico") and
  // the vehicles' tracking units ("Veiculos.Dispositivos").
  tabelas::Tabela qryHistoricoVeiculo;
  tabelas::Tabela qryVeiculosDispositivos;
  tabelas::Tabela* Rastreamento() const { return rastreamento_; }
  tabelas::Tabela* SetoresRealizados() const { return setores_.get(); }
  bool ModoItinerario() const { return modoItinerario_; }
  const std::vector<int32_t>& Itinerarios() const { return itinerarios_; }
  bool ModoParadas() const { return modo_ == Modo::Paradas; }
  TdmPrincipal& DM() const { return dm_; }
  tabelas::Tabela* Dados() const { return dados_; }
  // The user's operations, waited for (up to the request time-out) when not collected yet.
  const ServidorDataBase_Intf::ListaOperacoesCliente* AguardarOperacoes();
  // The preview's own marks for printing (row codes).
  tabelas::Tabela& cdsAlarmesSelecionados() { return cdsAlarmesSelecionados_; }

  // How the window is shown; tests replace it to act on the window instead of waiting for a user.
  static std::function<int(TfrmRelatorioPreview&)>& Modal();

private:
  enum class Modo { Alarmes, Paradas, Outro };
  bool Alarmes() const { return modo_ == Modo::Alarmes; }
  void GeoReferenciarLatLng();
  void GeoReferenciarParadasLatLng();
  void AtualizarMiVeiculo();
  void DefinirImpressao();
  void FormClose();
  void CarregarHistorico(const TInfoVeiculo& v);
  void AdicionarEventos(int32_t codigoVeiculo);

  TdmPrincipal& dm_;
  Modo modo_;
  IRelatorioAlarmesPreview* alarmes_;
  tabelas::Tabela* dados_ = nullptr;
  std::unique_ptr<ModeloTabela> modelo_;
  std::vector<TInfoVeiculo> veiculos_;
  tabelas::Tabela cdsAlarmesSelecionados_;
  bool todosMarcados_ = true;
  bool fechado_ = false;
  bool exibindo_ = false;
  std::shared_ptr<ServidorDataBase_Async::IServidorDB_Async> servidorDB_;
  std::unique_ptr<ServidorDataBase_Intf::ListaOperacoesCliente> operacoes_;
  bool operacoesLidas_ = false;
  std::vector<TEventoMapa> eventos_;
  std::vector<int32_t> localizados_;  // vehicles located on the map at least once
  tabelas::Tabela* rastreamento_ = nullptr;
  struct THistoricoLido {
    int32_t Veiculo = 0, Dispositivo = 0;
    TDateTime Inicio = 0, Fim = 0;
    std::unique_ptr<tabelas::Tabela> Tabela;
  } historicoLido_;
  std::unique_ptr<tabelas::Tabela> setores_;
  bool modoItinerario_ = false;
  std::vector<int32_t> itinerarios_;
  int32_t periodoVisita_ = 0, diaSemana_ = 0;
  TDateTime dataVisita_ = 0;
  std::unique_ptr<IMapaPreview> mapa_;
};

// The map side for the preview (the map pages' build makes it; null where there are none).
std::unique_ptr<IMapaPreview> CriarMapaPreview(TfrmRelatorioPreview& preview, QWidget* tsMapas);

}  // namespace cliente
