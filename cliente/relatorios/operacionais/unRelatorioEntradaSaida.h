#pragma once
// "Relatório de Entrada e Saída de Setor" (147): for the checked sector runs of one day, when each
// vehicle entered and left its sector, walked over its history with the sector's polygons, the
// excursions shorter than the minimum distance folded away, with the totals inside and outside;
// a page group per sector whose pages count from 1. The checks live in the list's rows and stay
// after a print.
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
class QSpinBox;
class QTableView;

namespace cliente {

class TdmPrincipal;

namespace web {
class GArraySetor;
class GSetor;
}  // namespace web

namespace relatorios {
class TLogoTemplate;
}

class TfrmRelatorioEntradaSaida : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioEntradaSaida(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioEntradaSaida() override;

  QComboBox* cbxOperacoes;
  QDateEdit* edtData;
  QLineEdit* edtBuscaSetores;
  QPushButton* btnFiltrarSetores;
  QSpinBox* edtDistanciaMinima;
  QTableView* grdSetores;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  void FiltrarSetores();
  void grdSetoresCellClick(int linha, int coluna);
  void grdSetoresTitleClick(int coluna);
  void edtDataChange();
  void btnImprimirClick();

  ModeloTabela& ModeloSetores() { return *modelo_; }
  tabelas::Tabela& Lista() { return *qryListaSetores_; }

private:
  void Abrir();
  // The sector's outline, read once per window.
  const web::GSetor& Setor(int32_t codigo);

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryListaSetores_;
  std::unique_ptr<ModeloTabela> modelo_;
  std::unique_ptr<web::GArraySetor> setores_;
  tabelas::Tabela cdsEntradaSaida_;
  std::unique_ptr<relatorios::TLogoTemplate> logo_;
  bool todosSelecionados_ = false;
};

}  // namespace cliente
