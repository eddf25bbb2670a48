#pragma once
// "Rotas": the routes received from an integration in a day or a period, filtered by status and by
// a sector or vehicle text; the ticked ones print "Relatório de Rotas" with the kilometres, the
// customers visited with the driver's activities, those not visited and those visited out of the
// planned order (uRotasTabDinamica).
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace cliente {

class TdmPrincipal;

class TfrmRelatorioRotasTabDinamica : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioRotasTabDinamica(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioRotasTabDinamica() override;

  QRadioButton* crbNoDia;
  QLineEdit* edtDiaDataIni;
  QLineEdit* edtNoDiaHoraIni;
  QLineEdit* edtNoDiaHoraFim;
  QRadioButton* crbPeriodoDatas;
  QLineEdit* edtPeriodoDataIni;
  QLineEdit* edtPeriodoHoraIni;
  QLineEdit* edtPeriodoDataFim;
  QLineEdit* edtPeriodoHoraFim;
  QPushButton* btnAplicarFiltro;
  QComboBox* cbxTipoRota;
  QLineEdit* edtBuscaRotas;
  QPushButton* btnFiltrarRotas;
  QTableView* grdRotas;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  void crbNoDiaClick();
  void btnAplicarFiltroClick();
  void cbxTipoRotaChange();
  void btnFiltrarRotasClick();
  void grdRotasCellClick(int linha, int coluna);
  // "Visualizar".
  void btnImprimirClick();
  // The routes of the period the fields give; false (and a message) when a field does not convert.
  bool CarregarRotas();
  void AplicarFiltroStatus();

  tabelas::Tabela& cdsRotasGrid() { return cdsRotasGrid_; }
  tabelas::Tabela& cdsRotas() { return cdsRotas_; }
  tabelas::Tabela& cdsRotasVeiculos() { return cdsRotasVeiculos_; }
  tabelas::Tabela& Visitados() { return cdsVisitados_; }
  tabelas::Tabela& NaoVisitados() { return cdsNaoVisitados_; }
  tabelas::Tabela& Atividades() { return cdsAtividades_; }
  tabelas::Tabela& ForaDeOrdem() { return cdsForaOrdem_; }
  ModeloTabela* ModeloRotas() { return modelo_.get(); }
  // Runs before each ticked route is read (its code); the tests make a table fail with it.
  std::function<void(int32_t)> AntesDaRota;
  bool Marcada(int linha) const;

private:
  int32_t CodigoNaLinha(int linha) const;
  bool Selecionada(int32_t codigo) const;

  TdmPrincipal& dm_;
  tabelas::Tabela cdsRotasGrid_, cdsRotasVeiculos_, cdsRotas_;
  tabelas::Tabela cdsVisitados_, cdsNaoVisitados_, cdsAtividades_, cdsForaOrdem_;
  std::unique_ptr<ModeloTabela> modelo_;
  std::string status_ = "FIM";
  relatorios::TLogoTemplate logo_;
};

}  // namespace cliente
