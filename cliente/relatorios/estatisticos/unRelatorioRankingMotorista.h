#pragma once
// "Ranking p/ Motorista": the drivers who identified themselves on a vehicle of the user's control
// groups over a day's hours or a period, ranked by their green-band score (uRankingMotorista.h),
// the "Top" places printed in three columns across the page. One request per chosen driver.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/estatisticos/uRankingMotorista.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace cliente {

class TdmPrincipal;
class TPeriodoMotoristas;
class TRelatorioBandas;

class TfrmRelatorioRankingMotorista : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioRankingMotorista(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioRankingMotorista() override;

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
  QSpinBox* spnTop;
  QCheckBox* crbDesconsiderarZerados;
  QLineEdit* edtBuscaMotoristas;
  QPushButton* btnFiltrarVeiculo;
  QTableView* grdVeiculos;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  // A chosen driver: the row's code and operation.
  struct TMotorista {
    std::string Motorista;
    int32_t CodigoOperacao = 0;
  };

  void cbxOperacoesChange();
  // The driver list of the period and operation; the selection is emptied. A period group
  // longer than six days asks first, and "Não" leaves the list as it was.
  void RecarregarMotoristas();
  // The search: the selection emptied, the driver codes holding the text listed (matched literally).
  void btnFiltrarVeiculoClick();
  void grdVeiculosCellClick(int linha, int coluna);
  // The check column's title: every listed driver, or none when every one is chosen.
  void grdVeiculosTitleClick();
  void edtDiaDataIniChange();
  void edtPeriodoDataIniChange();
  void edtPeriodoDataFimChange();
  void btnImprimirClick();

  // The template over the ranking's table, with its handlers: `top` and `desconsiderarZerados` as
  // the window's controls give them, the period's texts, and `aoIniciar` at the start of every
  // lay-out (the logo).
  static std::unique_ptr<TRelatorioBandas> ModeloRanking(TMontagemRanking& m, int top, bool desconsiderarZerados,
                                                         const std::string& inicio, const std::string& termino,
                                                         std::function<void(TRelatorioBandas&)> aoIniciar = {});

  const std::vector<TMotorista>& Selecao() const { return selecao_; }
  bool MotoristaSelecionado(const std::string& motorista) const;
  tabelas::Tabela& Lista() { return *ativa_; }
  ModeloTabela& ModeloLista() { return *modelo_; }
  TMontagemRanking& Montagem() { return montagem_; }
  const relatorios::THoras& Periodo() const { return periodo_; }
  // How many requests the last print sent.
  int RequisicoesUltimaImpressao() const { return requisicoes_; }

private:
  bool eventFilter(QObject* o, QEvent* e) override;
  void LerPeriodo();
  void PeriodoMudou();
  std::pair<std::string, int32_t> Linha(int linha) const;

  TdmPrincipal& dm_;
  TPeriodoMotoristas* periodos_ = nullptr;
  std::unique_ptr<tabelas::Tabela> qryVeiculo_, qryVeiculoTodos_;
  tabelas::Tabela* ativa_ = nullptr;
  std::unique_ptr<ModeloTabela> modelo_;
  std::unique_ptr<TfrmAguarde> aguarde_;
  std::vector<TMotorista> selecao_;
  TMontagemRanking montagem_;
  relatorios::THoras periodo_;
  bool exibindo_ = true;
  int requisicoes_ = 0;
  relatorios::TLogoTemplate logo_;
};

}  // namespace cliente
