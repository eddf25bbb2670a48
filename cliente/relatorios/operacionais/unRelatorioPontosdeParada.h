#pragma once
// "Relatório de Pontos de Parada": where the chosen vehicles stood still in a day shift or a
// period and for how long, inside or outside the sectors they fulfilled (or within each sector's
// execution window), from the units' stop events or from the position history. The synthetic
// layout goes straight to the print; the analytic one first passes through the report's map
// preview, which prints on its OK. The vehicle list is read once and filtered here; the window
// refuses to close while a run works, and a run that fails is said to the user as well as logged.
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/operacionais/uPontosParada.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace cliente {

class TdmPrincipal;

namespace web {
class GPolygon;
}

class TFrmRelPontosDeParada : public TfrmFormSkin {
  Q_OBJECT

public:
  TFrmRelPontosDeParada(QWidget* dono, TdmPrincipal& dm);
  ~TFrmRelPontosDeParada() override;

  QGroupBox* gbGrupoControle;  // hidden: "TODOS" only
  QComboBox* CbGrupoControle;
  QComboBox* cbOperacao;           // "TODAS" (0), then the operations with their codes
  QRadioButton* chkPeriodoVisita;  // "No dia de"
  QLineEdit* edtDataVisita;
  QComboBox* cbPeriodoVisita;
  QLineEdit* EdtHoraInicioVisita;
  QLineEdit* EdtHoraTerminoVisita;
  QRadioButton* chkPeriodoDatas;  // "No período de"
  QLineEdit* edtDataInicial;
  QLineEdit* EdtHoraInicial;
  QLineEdit* edtDataFinal;
  QLineEdit* EdtHoraFinal;
  QCheckBox* chkParadasLogisticas;
  QLineEdit* EdtBuscaVeiculo;
  QPushButton* BtnFiltrarVeiculo;
  QCheckBox* chkSintetico;
  QLineEdit* EdtPermanencia;
  QCheckBox* chkForaDoSetor;
  QCheckBox* chkVigenciaSetor;
  QCheckBox* chkDentroDoSetor;
  QCheckBox* chkGeoreferenciar;  // hidden and disabled
  QTableView* grdVeiculos;
  QPushButton* BtnCancelar1;
  QPushButton* BtnImprimir1;

  void BtnImprimir1Click();
  void FiltrarVeiculos();
  void cbOperacaoChange();
  // A click on a cell (column as shown: 0 the check column) and on a title (the table's column).
  void grdVeiculosCellClick(int linha, int coluna);
  void grdVeiculosTitleClick(int coluna);

  tabelas::Tabela& Veiculos() { return qryListarVeiculos_; }
  tabelas::Tabela& Selecionados() { return cdsSelecionados_; }
  tabelas::Tabela& EventosOrdenados() { return cdsEventosOrdenados_; }
  tabelas::Tabela& Totalizador() { return cdsTotalizador_; }
  tabelas::Tabela& SetoresRealizados() { return cdsSetoresRealizados_; }
  tabelas::Tabela& Periodos() { return cdsPeriodosGC_; }
  bool Executando() const { return !podeFechar_; }
  // Called after each vehicle's step of a run (tests act on the window there).
  std::function<void()> AoProcessarVeiculo;

  // The bitmaps report windows leave in the program's Temp folder; nothing else is touched.
  static int ApagarBitmapsTemporarios(const std::filesystem::path& pasta);

protected:
  bool PodeFechar() override { return podeFechar_; }
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void CarregarPeriodos();
  void PeriodoEscolhido();
  void HabilitarPeriodo();
  void HabilitarParametrosBusca();
  void AtualizarSelecao(const std::string& texto);
  bool ValidarParametros();
  void MontarRelatorio(TDateTime inicio, TDateTime fim);
  void CriarTabelas();
  void LimparDados();
  void AdicionarSetorRealizado(int32_t setor, int32_t veiculo);
  void Saida(TDateTime inicio, TDateTime fim);
  void GeorreferenciarParadas();
  void ImprimirSintetico();
  void ImprimirAnalitico();
  void ReiniciarVeiculos();
  std::vector<pontosparada::TEvento> EventosLogisticos(const pontosparada::TVeiculo& v, TDateTime inicio,
                                                       TDateTime fim);
  std::vector<pontosparada::TEvento> EventosHistorico(const pontosparada::TVeiculo& v, TDateTime inicio, TDateTime fim,
                                                      double minimo);

  TdmPrincipal& dm_;
  tabelas::Tabela qryListarVeiculos_, cdsSelecionados_, cdsPeriodosGC_, cdsEventosOrdenados_, cdsTotalizador_,
      cdsSetoresRealizados_;
  std::unique_ptr<ModeloTabela> modelo_;
  std::map<int32_t, std::unique_ptr<web::GPolygon>> poligonos_;
  TfrmAguarde* aguarde_ = nullptr;
  bool podeFechar_ = true, selecionarTodos_ = false;
  int ultimaOperacao_ = 0;
  double minimo_ = 0;
  QString periodo_, permanencia_;
};

}  // namespace cliente
