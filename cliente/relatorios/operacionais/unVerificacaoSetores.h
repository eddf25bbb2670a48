#pragma once
// "Verificação de Setores" (139): the day's sector runs of the user's sector groups with their
// vehicle, driver, start and end and the odometer and engine-hour readings at both ends, printed
// for the runs the user checks. The checks survive a change of day and end with every print.
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class TdmPrincipal;

namespace relatorios {
class TLogoTemplate;
}

class TfrmVerificacaoSetores : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmVerificacaoSetores(QWidget* dono, TdmPrincipal& dm);
  ~TfrmVerificacaoSetores() override;

  QComboBox* cbxOperacoes;
  QDateEdit* edtData;
  QLineEdit* edtBuscaSetores;
  QPushButton* btnFiltrarSetores;
  QTableView* grdSetores;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  void btnFiltrarSetoresClick();
  void grdSetoresCellClick(int linha, int coluna);
  void grdSetoresTitleClick(int coluna);
  void edtDataChange();
  void btnImprimirClick();

  ModeloTabela& ModeloSetores() { return *modelo_; }
  tabelas::Tabela& Lista() { return *qryListaSetores_; }
  // The checked runs (the layout's rows).
  int Marcados() const { return cdsRelatorio_.QuantidadeRegistros(); }
  bool Marcado(int linha) const;

private:
  int64_t CodigoDaLinha(int linha) const;
  bool Contem(int64_t codigo);
  // Adds the list's current row to the checked runs.
  void Acrescentar();
  void Abrir();

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryListaSetores_;
  std::unique_ptr<ModeloTabela> modelo_;
  tabelas::Tabela cdsRelatorio_;
  std::unique_ptr<relatorios::TLogoTemplate> logo_;
};

}  // namespace cliente
