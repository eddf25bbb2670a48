#pragma once
// "Pedido de Socorro": the panic requests the drivers sent over a range of days; the checked ones
// print with their macro records, the readings between records and the values the driver entered.
// A request is its (control, vehicle) pair; the checked pairs stay checked across searches and
// prints, and a new day range unchecks them all.
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace ServidorDataBase_Intf {
class ListaPedidoSocorro;
}  // namespace ServidorDataBase_Intf

namespace cliente {

class TdmPrincipal;

namespace relatorios {
class TLogoTemplate;
}

class TfrmRelatorioPedidoSocorro : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioPedidoSocorro(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioPedidoSocorro() override;

  QComboBox* cbxOperacoes;
  QLineEdit* edtData;
  QLineEdit* edtDatafim;
  QPushButton* btnFiltrarPeriodo;
  QLineEdit* edtBuscaMacros;
  QPushButton* btnFiltrarMacros;
  QTableView* grdMacros;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  // "Filtrar Período": the list of the two days' requests, the store emptied.
  void FiltrarPeriodo();
  // The search, the combo's change and Enter in the box.
  void btnFiltrarMacrosClick();
  void grdMacrosCellClick(int linha, int coluna);
  void grdMacrosTitleClick(int coluna);
  // "Visualizar".
  void btnImprimirClick();

  tabelas::Tabela& Listagem() { return *qryLista_; }
  ModeloTabela& ModeloListagem() { return *modelo_; }
  int PedidosMarcados() const;
  bool Marcado(int linha) const;

  // The search's filter expression: the text matched literally in the control, the vehicle's
  // identifier or the driver, and the chosen operation (0: every one).
  static std::string FiltroBusca(const std::string& texto, int32_t operacao);

private:
  void Alternar(int linha);

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryLista_;
  std::unique_ptr<ModeloTabela> modelo_;
  std::unique_ptr<ServidorDataBase_Intf::ListaPedidoSocorro> pedidos_;
  tabelas::Tabela cdsRelatorioSocorro_, cdsSubGrupos_;
  std::unique_ptr<relatorios::TLogoTemplate> logo_;
};

}  // namespace cliente
