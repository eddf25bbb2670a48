#pragma once
// "Relatório de Cumprimento de Setores" (146): for the checked sector runs of one day, how much of
// each sector the trucks covered. The client burns the sector's collection points along every
// trip of the sector's collection periods that day and prints either one line per run, least
// fulfilled first ("Sintético"), or a page per sector with its trips (each with its own period's
// distance) and the points left unfulfilled. A sector chosen twice for one vehicle keeps only its
// closed runs; every check is cleared after the run and the list sorted by sector.
#include <QString>

#include <cstdint>
#include <memory>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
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

class TfrmRelatorioCumprimentoSetor : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioCumprimentoSetor(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioCumprimentoSetor() override;

  QComboBox* cbxOperacoes;
  QDateEdit* edtData;
  QCheckBox* chkSintetico;
  QLineEdit* edtBuscaSetores;
  QPushButton* btnFiltrarSetores;
  QTableView* grdSetores;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  tabelas::Tabela cdsRelatorioSintetico{"cdsRelatorioSintetico"};
  tabelas::Tabela cdsRelatorioSetores{"cdsRelatorioSetores"};
  tabelas::Tabela cdsRelatorioVeiculos{"cdsRelatorioVeiculos"};
  tabelas::Tabela cdsRelatorioPontos{"cdsRelatorioPontos"};
  tabelas::Tabela cdsVisitados{"cdsVisitados"};

  void FiltrarSetores();
  void grdSetoresCellClick(int linha, int coluna);
  void grdSetoresTitleClick(int coluna);
  void edtDataChange();
  void btnImprimirClick();

  ModeloTabela& ModeloSetores() { return *modelo_; }
  tabelas::Tabela& Lista() { return *qryListaSetores_; }

private:
  void Abrir();
  void CriarTabelas();

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryListaSetores_;
  std::unique_ptr<ModeloTabela> modelo_;
  std::unique_ptr<relatorios::TLogoTemplate> logo_;
  bool todosSelecionados_ = false;
};

}  // namespace cliente
