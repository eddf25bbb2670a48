#pragma once
// "Estatístico p/ Motorista": the driving statistics of the drivers who identified themselves on
// the user's vehicles over a day's hours or a period, one request per chosen driver (and
// operation), printed a page per driver with five charts ("Analítico", "Sintético") or a line per
// driver with the chosen events as columns ("Sintético por Eventos"). The tables the templates
// print are shaped by uMontagemEstatisticoMotorista.h.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/estatisticos/uMontagemEstatisticoMotorista.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableView;
class QTimer;
class QWidget;

namespace cliente {

class TdmPrincipal;
class TPeriodoMotoristas;
class TRelatorioBandas;

class TfrmRelatorioEstatisticoMotorista : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioEstatisticoMotorista(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioEstatisticoMotorista() override;

  // The per-driver page (this window's and the roster's) prints the three engine-hour shares of a
  // row without engine hours as 0.0 % in brackets, not blank.
  static void PercentuaisHorimetroVazios(TRelatorioBandas& r, tabelas::Tabela& estatisticos);

  QComboBox* cbxOperacoes;
  QRadioButton* crbNoDia;
  QLineEdit* edtDiaDataIni;
  QSpinBox* spnDiaHoraIni;
  QSpinBox* spnDiaHoraFim;
  QRadioButton* crbPeriodoDatas;
  QLineEdit* edtPeriodoDataIni;
  QLineEdit* edtPeriodoDataFim;
  QSpinBox* spnPeriodoHoraIni;
  QSpinBox* spnPeriodoHoraFim;
  QRadioButton* chkAnalitico;
  QRadioButton* chkSintetico;
  QRadioButton* chkPorEventos;
  QComboBox* cbxOrdenacaoCombo;
  QLineEdit* edtBuscaMacros;
  QPushButton* btnFiltrarVeiculo;
  QWidget* pnlVeiculo;
  QTableView* grdVeiculos;
  QStackedWidget* pcVeiculosSeleciona;
  QTableView* grdEventos;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;
  QTimer* tmrAtivar;

  // A chosen driver: the row's code and operation (with "TODAS" a driver has a row per operation).
  struct TMotorista {
    std::string Motorista;
    int32_t CodigoOperacao = 0;
  };

  void tmrAtivarTimer();
  void cbxOperacoesChange();
  // The drivers identified in the period (up to minute 59 of the end hour); the selection is emptied.
  void CarregarMotoristas();
  // The search: the selection emptied, the driver codes holding the text listed (matched literally).
  void btnFiltrarVeiculoClick();
  void grdVeiculosCellClick(int linha, int coluna);
  void grdVeiculosTitleClick();
  void edtDiaDataIniChange();
  void edtPeriodoDataIniChange();
  void edtPeriodoDataFimChange();
  // The report type: the drivers' panel height and the events page.
  void TipoMudou();
  void btnImprimirClick();

  // The events page of "Sintético por Eventos": the events the chosen drivers' vehicles produced in
  // the period, one row per identifier; ticks survive reloads.
  void CarregarEventosMotoristas();
  void grdEventosCellClick(int linha, int coluna);
  void grdEventosTitleClick();
  bool EventoSelecionado(const std::string& identificador) const;

  bool MotoristaSelecionado(const std::string& motorista, int32_t operacao) const;
  const std::vector<TMotorista>& Selecao() const { return selecao_; }
  tabelas::Tabela& Lista() { return *ativa_; }
  ModeloTabela& ModeloLista() { return *modelo_; }
  TMontagemEstatisticoMotorista& Montagem() { return montagem_; }
  tabelas::Tabela& EventosVeiculos() { return cdsEventosVeiculos_; }
  tabelas::Tabela& EventosSelecionados() { return cdsEventosSelecionados_; }
  const relatorios::THoras& Periodo() const { return periodo_; }
  bool FimVinteQuatroHoras() const { return fim24_; }
  // The requests the last print sent, each with its driver, operation, start and end.
  struct TRequisicao {
    std::string Motorista;
    int32_t CodigoOperacao;
    TDateTime Inicio, Fim;
    bool Sintetico;
  };
  const std::vector<TRequisicao>& Requisicoes() const { return requisicoes_; }

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool eventFilter(QObject* o, QEvent* e) override;
  void LerPeriodo();
  void PeriodoMudou(bool motoristas);
  bool PorEventos() const;
  std::pair<std::string, int32_t> Linha(int linha) const;
  // The vehicle and device pairs a driver used in the period.
  std::vector<std::pair<int32_t, int32_t>> VeiculosMotorista(const std::string& motorista);
  void CarregarEventosVeiculo(int32_t operacao, int32_t veiculo, int32_t dispositivo);
  void RemoverEventosVeiculo(int32_t veiculo);
  void MontarListaEventos();
  void Imprimir();

  TdmPrincipal& dm_;
  TPeriodoMotoristas* periodos_ = nullptr;
  std::unique_ptr<tabelas::Tabela> qryVeiculo_, qryVeiculoTodos_, qryVeiculosMotorista_, qryEventos_;
  tabelas::Tabela* ativa_ = nullptr;
  std::unique_ptr<ModeloTabela> modelo_, modeloEventos_;
  tabelas::Tabela cdsEventosVeiculosTemp_, cdsEventosVeiculos_, cdsEventosSelecionados_;
  std::vector<TMotorista> selecao_;
  std::vector<TRequisicao> requisicoes_;
  TMontagemEstatisticoMotorista montagem_;
  relatorios::THoras periodo_;
  bool exibindo_ = true;
  bool fim24_ = false;
  bool ativado_ = false;
  int linhasImpressas_ = 0;
  int paginaTitulos_ = 0;
  relatorios::TLogoTemplate logoReferencia_, logoPorLinha_;
};

}  // namespace cliente
