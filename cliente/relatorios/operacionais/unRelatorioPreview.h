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
};

}  // namespace cliente
