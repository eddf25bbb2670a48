#pragma once
// "Estatístico p/ Motorista Integração": the driver statistics of the customer's crew roster. The
// application server reads the roster (`GetMotoristasIntegracao`) for the chosen period; the user
// ticks drivers, each ticked driver's trips become vehicle periods (the session's company's
// vehicles only) and one `MontarRelatorioEstatisticoMotoristaIntegracao` asks for all of them. The
// results are shaped by uMontagemEstatisticoMotorista.h (its roster variant) and printed a page per
// result or a line per result.
#include <memory>
#include <string>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/estatisticos/uEscalaIntegracao.h"
#include "cliente/relatorios/estatisticos/uMontagemEstatisticoMotorista.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace cliente {

class TdmPrincipal;
class TPeriodoMotoristas;

class TfrmRelatorioEstatisticoMotorista_Forteza : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioEstatisticoMotorista_Forteza(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioEstatisticoMotorista_Forteza() override;

  TPeriodoMotoristas* Periodos;
  QRadioButton* chkAnalitico;
  QRadioButton* chkSintetico;
  QRadioButton* chkPorMotorista;
  QComboBox* cbxOrdenacaoCombo;
  QLineEdit* edtBuscaMacros;
  QPushButton* btnFiltrarVeiculo;
  QTableView* grdVeiculos;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  // Asks the roster for the period (uEscalaIntegracao.h's hours) and loads it; its reason is shown
  // in a box when it could not be read, the drivers listed before staying, unticked.
  void CarregarMotoristas();
  // The roster's answer as the load routine takes it (the server's, or a prepared one).
  void CarregarEscala(const ServidorDataBase_Intf::ListaMotoristasIntegracao* roster, const std::string& erro);
  // The search: the selection emptied, the driver codes holding the text listed (matched literally).
  void btnFiltrarVeiculoClick();
  void grdVeiculosCellClick(int linha, int coluna);
  void grdVeiculosTitleClick();
  void btnImprimirClick();

  TEscalaIntegracao& Escala() { return escala_; }
  ModeloTabela& ModeloLista() { return *modelo_; }
  TMontagemEstatisticoMotorista& Montagem() { return montagem_; }
  const relatorios::THoras& Periodo() const { return periodo_; }
  bool FimVinteQuatroHoras() const { return fim24_; }
  // The elements the last print sent in its one request.
  const ServidorDataBase_Intf::ListaVeiculosEstatistico* UltimaRequisicao() const { return requisicao_.get(); }

private:
  bool eventFilter(QObject* o, QEvent* e) override;
  std::string Linha(int linha) const;
  void Imprimir();

  TdmPrincipal& dm_;
  TEscalaIntegracao escala_;
  std::unique_ptr<ModeloTabela> modelo_;
  std::unique_ptr<ServidorDataBase_Intf::ListaVeiculosEstatistico> requisicao_;
  TMontagemEstatisticoMotorista montagem_;
  relatorios::THoras periodo_;
  bool fim24_ = false;
  relatorios::TLogoTemplate logoReferencia_;
  relatorios::TLogoTemplate logoPorLinha_;
  // The page whose headings the per-line print has drawn.
  int paginaTitulos_ = 0;
};

}  // namespace cliente
