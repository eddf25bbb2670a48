#pragma once
// "Ordem de Serviço por Técnico": the service orders programmed for one day, each with its
// technician and its place in the technician's order of execution, printed grouped by technician
// with each technician's count of orders.
#include <cstdint>
#include <memory>
#include <string>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class TdmPrincipal;

namespace relatorios {
class TLogoTemplate;
}

class TfrmRelatorioOSTecnico : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioOSTecnico(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioOSTecnico() override;

  QLineEdit* edtData;
  QTableView* grdOS;
  QLineEdit* edtBuscaOS;
  QPushButton* btnFiltrarOS;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  void edtDataDateChange();
  void btnFiltrarOSClick();
  void grdOSTitleClick(int coluna);
  void btnImprimirClick();

  tabelas::Tabela& Ordens() { return *qryOrdemServico_; }
  ModeloTabela& ModeloOrdens() { return *modelo_; }

protected:
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryOrdemServico_;
  std::unique_ptr<ModeloTabela> modelo_;
  tabelas::Tabela cdsRelatorio_;
  std::unique_ptr<relatorios::TLogoTemplate> logo_;
};

}  // namespace cliente
