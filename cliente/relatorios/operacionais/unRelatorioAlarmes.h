#pragma once
// "Relatório de Alarmes": the dispatcher picks an operation, a report kind (by vehicle or by
// driver; the operation's own groupings when it has records of them), the entities (from the
// searchable list, or through a link between two dynamic tables, each child keeping its own link
// dates), the alarm kinds and a day or a range; the report service is asked three entities at a
// time and the rows are built with their addresses and distances, then printed.
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cliente/base/uDesverticalizacao.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/operacionais/uImpressaoRelatorioAlarmes.h"
#include "cliente/relatorios/operacionais/unRelatorioPreview.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace cliente {

class TdmPrincipal;

// One operation of the combo.
struct TOperacaoCombo {
  int32_t Codigo = 0;
  std::string Descricao, TempoParada, LigacaoTrajeto;
  bool Operador = false;
  bool TemPorVeiculo = false, TemPorMotorista = false, TemAgrupamento1 = false, TemAgrupamento2 = false;
  std::string DescricaoAgrupamento1, DescricaoAgrupamento2;
  int32_t TipoTelemetriaMotorista = 0;  // 0: drivers kept as references; 1: grouping records of kind "02"
  bool RFID = false, ChaveEstrangeira = false;
  // What the map preview shows of the operation's customers and references.
  std::string ClientesVisualizarBaixa, ReferenciasVisualizarBaixa, ModoVisualizacaoClientes;
};

// One report kind of the combo: 0 vehicle, 1 driver, 2 and 3 the operation's groupings.
struct TTipoRelatorio {
  uint8_t Tipo = 0;
  std::string Descricao;
};

class TfrmRelatorioAlarmes : public TfrmFormSkin, public IRelatorioAlarmesPreview {
  Q_OBJECT

public:
  TfrmRelatorioAlarmes(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioAlarmes() override;

  QComboBox* cbxOperacoes;
  QTabWidget* pgcRelatorios;
  QComboBox* cbxTipoRelatorio;
  QPushButton* btnAplicarFiltroTipoRelatorio;
  QLineEdit* edtBusca;
  QPushButton* btnFiltrar;
  QTableView* grdListaGrade;
  QTableView* grdAlarmesSelecao;
  QRadioButton* crbPeriodoVisita;
  QLineEdit* edtDataVisita;
  QComboBox* cbxPeriodoVisita;
  QLineEdit* edtHoraInicioVisita;
  QLineEdit* edtHoraTerminoVisita;
  QRadioButton* crbPeriodoDatas;
  QLineEdit* edtDataInicial;
  QLineEdit* edtHoraInicial;
  QLineEdit* edtDataFinal;
  QLineEdit* edtHoraFinal;
  QCheckBox* chkAlarmesTratados;
  QCheckBox* chkGeorefenciarAlarmes;
  QPushButton* btnImprimir;  // "Visualizar"
  QPushButton* btnCancelar;
  // Kept hidden: the interval and distance texts are always produced.
  QCheckBox* crbOrdemCronologica;
  QCheckBox* crbHistoricoSintetico;
  QCheckBox* crbMostrarImagensAlarmes;
  QCheckBox* crbNaoMostrarAlarmes;
  // The links page.
  QComboBox* cbxVinculacao;
  QPushButton* btnVinculacao;
  QLabel* lblPai;
  QLabel* lblFilho;
  QTableView* grdPai;
  QTableView* grdFilho;
  QLineEdit* edtFiltroPai;
  QLineEdit* edtFiltroFilho;

  void cbxOperacoesChange();
  void cbxTipoRelatorioChange();
  void btnAplicarFiltroTipoRelatorioClick();
  // The chosen kind's entities into the grid; `avisar`: a kind without any says so.
  void CarregarGrade(bool avisar);
  void btnFiltrarClick();
  void grdListaGradeCellClick(int linha, int coluna);
  void grdListaGradeTitleClick(int coluna);
  void grdAlarmesSelecaoCellClick(int linha, int coluna);
  void grdAlarmesSelecaoTitleClick(int coluna);
  void crbPeriodoVisitaClick();
  void edtDataVisitaChange();
  void edtHoraInicialExit(QLineEdit* campo);
  void btnImprimirClick();

  void CarregarVinculacoes();
  void cbxVinculacaoChange();
  void btnVinculacaoClick();
  void cdsPaiAfterScroll();
  void FiltrarPaiFilho(bool pai);
  void grdPaiCellClick(int linha, int coluna);
  void grdFilhoCellClick(int linha, int coluna);
  void grdPaiTitleClick(int coluna);
  void grdFilhoTitleClick(int coluna);
  void pgcRelatoriosChange();
  void LimparVinculacoes();

  // What the tests read.
  const ServidorDataBase_Intf::ListaVeiculosPeriodo& Entradas() const { return *FListaVeiculos; }
  ModeloTabela& ModeloGrade() { return *modeloGrade_; }
  ModeloTabela& ModeloAlarmes() { return *modeloAlarmes_; }
  ModeloTabela& ModeloPai() { return *modeloPai_; }
  ModeloTabela& ModeloFilho() { return *modeloFilho_; }
  tabelas::Tabela& cdsPai() { return cdsPai_; }
  tabelas::Tabela& cdsFilho() { return cdsFilho_; }
  const std::vector<TOperacaoCombo>& Operacoes() const { return operacoes_; }
  // How many alarm kinds are marked.
  int AlarmesMarcados() const { return cdsAlarmesSelecionados.QuantidadeRegistros(); }
  // What the preview hands back.
  std::string& FFiltroImpressao() override { return filtroImpressao_; }
  std::string& FFiltroPreview() override { return filtroPreview_; }
  bool& FImprimirSelecionados() override { return imprimirSelecionados_; }
  tabelas::Tabela& cdsReferencia() override { return cdsReferencia_; }
  bool AlarmesTratados() const override;
  // The rows of the last report built (before printing).
  const relalarmes::TRelatorioAlarmesMontado& Montado() const { return montado_; }

private:
  bool ValidarDataPeriodo();
  bool ValidarSelecao();
  void CarregarPeriodosVisita();
  void CarregarPeriodosOperacao(int32_t operacao);
  void PreencherPeriodos();
  void AplicarPeriodoDatas();
  void AplicarPeriodoDia();
  void VerificarPadraoHorario();
  void AdicionarEntrada(int linha);
  void AdicionarEntradaVinculacao();
  int EntradaPorIdentificador(const std::string& identificador) const;
  int EntradaPorCodigo(int32_t codigo) const;
  void RemoverEntrada(int i);
  void MontarRelatorio();
  void MontarDadosEstatisticos();
  // The preview of the built rows; answers whether it ended with a print and the entity shown.
  bool Preview(std::optional<int32_t>& entidade);
  std::vector<relalarmes::TLocal> LocaisOperacao(int32_t operacao);
  void MarcarFilho(const std::string& valor);
  void TerminarTituloVinculo();
  void EsvaziarVinculos();
  const TOperacaoCombo* Operacao() const;
  const TTipoRelatorio* Tipo() const;
  std::string DescricaoAgrupamento(int tipo) const;
  const TVinculacaoCombo* Vinculacao() const;
  int32_t PeriodoVisitaEscolhido() const;
  void Travar(bool travar);

  TdmPrincipal& dm_;
  std::vector<TOperacaoCombo> operacoes_;
  std::vector<TTipoRelatorio> tipos_;
  std::vector<TVinculacaoCombo> vinculacoes_;
  std::unique_ptr<ServidorDataBase_Intf::ListaVeiculosPeriodo> FListaVeiculos;
  // Each link entry's own link dates (by the child record, its entry's code): its period is cut by them.
  std::map<int32_t, std::pair<TDateTime, TDateTime>> datasVinculo_;
  bool FTodosAlarmesMarcados = false;
  bool FTodosPaisMarcados = false, FTodosFilhosMarcados = false;
  bool FColunaMovida = false, FCarregandoVinculacao = false;
  tabelas::Valor FCodigoPai;
  std::string FFiltroFilhos;
  bool criado_ = false;

  tabelas::Tabela qryOperacao, qryPeriodoVisita, qryAlarmesSelecao, qryTipoRelatorioVeiculo, qryMotoristasLocal,
      qryVinculacoes, qryTiposRelatorios, qryDadosIntegracao;
  tabelas::Tabela cdsGrade, cdsAlarmesSelecionados;
  tabelas::Tabela cdsPai_, cdsFilho_;
  std::unique_ptr<ModeloTabela> modeloGrade_, modeloAlarmes_, modeloPai_, modeloFilho_;
  relalarmes::TRelatorioAlarmesMontado montado_;
  // The detail rows as the preview lists and marks them.
  tabelas::Tabela cdsReferencia_;
  std::string filtroImpressao_, filtroPreview_;
  bool imprimirSelecionados_ = false;
  std::unique_ptr<TfrmAguarde> FAguarde;
};

// "TfrmRelatorioAlarmes" made by class name on the session's module (menu item 145).
void RegistrarRelatorioAlarmes();

}  // namespace cliente
