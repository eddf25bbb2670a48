#pragma once
// "Visitas por Clientes/Referências ": per customer (or reference point), every passage of the
// chosen vehicles over a period with arrival, departure, stay and driver, and per customer its
// total stay and visit count. The report service answers the passages; this side pairs them
// (uVisitasClientes), formats them and totals them.
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace cliente {

class TdmPrincipal;

class TfrmRelatorioVisitasClientesReferencias : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioVisitasClientesReferencias(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioVisitasClientesReferencias() override;

  QLineEdit* edtDataInicial;
  QLineEdit* edtHoraInicial;
  QLineEdit* edtDataFinal;
  QLineEdit* edtHoraFinal;
  relatorios::TMolduraRelatorio* Moldura;
  QRadioButton* cbxArea;
  QRadioButton* cbxRoteiro;
  QRadioButton* cbxClientes;
  QRadioButton* cbxReferencias;
  QComboBox* cmbClientesPorArea;
  QComboBox* cmbClientesPorRoteiro;
  QComboBox* cmbTodosClientes;
  QComboBox* cmbTodasReferencias;
  QLineEdit* edtBuscaCliente;
  QPushButton* btnFiltrarCliente;
  QTableView* grdClientes;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  void cbxOperacoesChange();
  void cbxClientesClick(QRadioButton* origem);
  // Loads the customer and vehicle lists for the checked kind and its sub-filter.
  void CarregarListas();
  void btnFiltrarClienteClick();
  void grdClientesCellClick(int linha, int coluna);
  void grdClientesTitleClick(int coluna);
  void btnImprimirClick();

  const ServidorDataBase_Intf::ListaRelClientesCompleto& Clientes() const { return *clientes_; }
  const ServidorDataBase_Intf::ListaVeiculosPeriodo& Veiculos() const { return *veiculos_; }
  tabelas::Tabela* TabelaClientes() { return clientesAtivos_; }
  ModeloTabela* ModeloClientes() { return modeloClientes_.get(); }
  tabelas::Tabela& cdsReferencia() { return cdsReferencia_; }
  tabelas::Tabela& cdsDetalhes() { return cdsDetalhes_; }

private:
  QComboBox* ComboDe(QRadioButton* r) const;
  bool ClienteMarcado(int linha) const;
  void SincronizarVeiculos();
  void Imprimir(TDateTime inicio, TDateTime fim);

  TdmPrincipal& dm_;
  std::unique_ptr<ServidorDataBase_Intf::ListaRelClientesCompleto> clientes_;
  std::unique_ptr<ServidorDataBase_Intf::ListaVeiculosPeriodo> veiculos_;
  tabelas::Tabela qryAreas_, qryRoteiros_, qryTiposClientes_, qryTiposReferencias_;
  tabelas::Tabela qryClientesArea_, qryClientesRoteiro_, qryClientes_, qryClientesTotal_, qryReferencias_,
      qryReferenciasTotal_;
  tabelas::Tabela* clientesAtivos_ = nullptr;
  std::unique_ptr<ModeloTabela> modeloClientes_;
  bool todosClientes_ = false;
  tabelas::Tabela cdsReferencia_, cdsDetalhes_;
  relatorios::TLogoTemplate logo_;
};

}  // namespace cliente
