#pragma once
// "Estatístico p/ Gestão de Frota": the fleet statistics of the chosen vehicles over a day's hours
// or a period, in three variants: "Sintético" (a page per vehicle with its trip, engine and
// green-band figures, sensors, excesses, final score and five charts), "Sintético por Eventos" (a
// line per vehicle with the events chosen on the events page as columns) and "Analítico" (a grid
// of values per day). The server computes the statistics; the tables the templates print are
// shaped by uMontagemEstatisticoAVL.h.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/estatisticos/uMontagemEstatisticoAVL.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableView;
class QTimer;

namespace cliente {

class TdmPrincipal;
class TRelatorioBandas;

// The statistics windows' event list: the tick, the description shown `larguraDescricao` wide, and
// the identifier, vehicle and event codes hidden.
std::vector<tabelas::DefCampo> CamposEventosVeiculos(int larguraDescricao);

class TfrmRelatorioEstatisticoAVL : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioEstatisticoAVL(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioEstatisticoAVL() override;

  relatorios::TMolduraRelatorio* Moldura;
  QRadioButton* crbNoDia;
  QLineEdit* edtDiaDataIni;
  QSpinBox* spnDiaHoraIni;
  QSpinBox* spnDiaHoraFim;
  QComboBox* cmbDiaHoraIni;
  QComboBox* cmbDiaHoraFim;
  QRadioButton* crbPeriodoDatas;
  QLineEdit* edtPeriodoDataIni;
  QLineEdit* edtPeriodoDataFim;
  QSpinBox* spnPeriodoHoraIni;
  QSpinBox* spnPeriodoHoraFim;
  QComboBox* cmbPeriodoHoraIni;
  QComboBox* cmbPeriodoHoraFim;
  QRadioButton* chk_Sintetico;
  QRadioButton* chk_SinteticoPorEventos;
  QRadioButton* chk_Analitico;
  QComboBox* cbxOrdenacaoCombo;
  QStackedWidget* pcVeiculosSeleciona;
  QTableView* grdEventos;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;
  QTimer* tmrAtivar;

  // Once, shortly after the window shows: a user without any operation with statistics is told
  // "Estatística não disponível" and the window closes.
  void tmrAtivarTimer();
  // The check column's title: empties a selection, or selects every row with a calibration
  // factor and names the others in one message.
  void grdVeiculosTitleClick();
  // The events page: a click on the check column chooses or drops the row's event; the title
  // chooses every listed event, or none when some are chosen.
  void grdEventosCellClick(int linha, int coluna);
  void grdEventosTitleClick(int coluna);

  // The events the selected vehicles offer over the stored period, one row per identifier.
  void RecarregarEventos();
  void CarregarEventosVeiculo(int32_t operacao, int32_t veiculo, int32_t dispositivo);
  void MontarGradeEventos();
  void RemoverEventosVeiculo(int32_t veiculo);

  // The day's date: any day but today ends at 24. The period's dates: a start past the end takes
  // the end along and an end before the start the start, then the hours are kept in order.
  void edtDiaDataIniChange();
  void edtPeriodoDataIniChange();
  void edtPeriodoDataFimChange();
  // What the request asks for over the stored period.
  relatorios::TPeriodo PeriodoRequisicao() const;

  // The period of the active group into the window's state.
  void GuardarPeriodo();
  // Same start and end date: an end hour not above the start becomes start + 1, a start hour
  // not below the end becomes end - 1.
  void AjustarHoraFim();
  void AjustarHoraInicio();

  void btnImprimirClick();

  // A synthetic template ("Sintético" or "Sintético por Eventos") over the tables, with the
  // handlers of its texts and charts; the window adds the logo, the end at 24 and the by-events
  // titles and shading.
  static std::unique_ptr<TRelatorioBandas> ModeloSintetico(TMontagemEstatisticoAVL& m, bool porEventos);
  // The same texts and charts over another window's tables of the same shape (the driver
  // statistics print their per-driver page with them).
  struct TTabelasSintetico {
    tabelas::Tabela &cdsVeiculos, &cdsEstatisticos, &cdsEventos, &cdsExcessos, &cdsFaixaGiroMotor, &cdsFaixaVelocidade,
        &cdsFaixaHorarioMov;
  };
  static std::unique_ptr<TRelatorioBandas> ModeloSintetico(const char* janela, const char* modelo, TTabelasSintetico m,
                                                           bool porEventos);

  TVarianteEstatisticoAVL Variante() const;
  const relatorios::THoras& Periodo() const { return periodo_; }
  // The last run's tables, the events page's three tables.
  TMontagemEstatisticoAVL& Montagem() { return montagem_; }
  tabelas::Tabela& EventosVeiculos() { return cdsEventosVeiculos_; }
  tabelas::Tabela& EventosVeiculosTemp() { return cdsEventosVeiculosTemp_; }
  tabelas::Tabela& EventosSelecionados() { return cdsEventosSelecionados_; }
  // The analytic layout as printed: a row per label of a vehicle, a column per day (up to 14).
  tabelas::Tabela& Analitico() { return cdsAnalitico_; }
  // The by-events lines printed so far in the window's life (their shading goes on from it).
  int ContadorLinhas() const { return contadorLinhas_; }

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool eventFilter(QObject* o, QEvent* e) override;
  bool SemFator(int linha) const;
  bool EventoEscolhido(const std::string& identificador) const;
  void TrocarVariante();
  void PeriodoMudou();
  void ImprimirSintetico(bool porEventos);
  void ImprimirAnalitico();
  void MontarAnalitico();
  void RepintarEventos();

  TdmPrincipal& dm_;
  TMontagemEstatisticoAVL montagem_;
  tabelas::Tabela cdsEventosVeiculosTemp_, cdsEventosVeiculos_, cdsEventosSelecionados_, cdsAnalitico_;
  std::unique_ptr<tabelas::Tabela> qryEventos_;
  std::unique_ptr<ModeloTabela> modeloEventos_;
  relatorios::THoras periodo_;
  bool fim24_ = false;
  TDateTime dataFimEscolhida_ = 0;
  bool ativado_ = false;
  bool ajustando_ = false;
  int contadorLinhas_ = 0;
  int paginaTitulos_ = 0;
  // The by-events titles of each vehicle: its first statistics row's event abbreviations.
  std::map<int64_t, std::vector<std::string>> titulosEventos_;
  relatorios::TLogoTemplate logoSintetico_, logoAnalitico_, logoPorEventos_;
};

}  // namespace cliente
