#pragma once
// "Pacman" (46): for the chosen collection sectors of one day, which of each sector's collection
// points the trucks that executed it passed. The client burns the points itself along each
// trip's track pieces (the corridor rule of the fulfilment reports) and shows the result in the
// map view, from which the layout is printed (a page per sector: its trips by start, then its
// unfulfilled points). The chosen sectors live in a store kept with the checks; a day change
// empties both.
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

namespace ServidorDataBase_Intf {
class ListaPacmanSetores;
}

namespace cliente {

class TdmPrincipal;
class TfrmRelatorioPacmanVisualiza;

namespace relatorios {
class TLogoTemplate;
}

class TfrmRelatorioPacman : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioPacman(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioPacman() override;

  QComboBox* cbxOperacoes;
  QDateEdit* edtData;
  QLineEdit* edtBuscaSetores;
  QPushButton* btnFiltrarSetores;
  QTableView* grdSetores;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  // The run's local tables, which the map view's grid and the layout read.
  tabelas::Tabela cdsRelatorioSetores{"cdsRelatorioSetores"};
  tabelas::Tabela cdsRelatorioVeiculos{"cdsRelatorioVeiculos"};
  tabelas::Tabela cdsRelatorioPontos{"cdsRelatorioPontos"};
  tabelas::Tabela cdsVisitados{"cdsVisitados"};

  void cbxOperacoesChange();
  void btnFiltrarSetoresClick();
  void grdSetoresCellClick(int linha, int coluna);
  void grdSetoresTitleClick(int coluna);
  void edtDataChange();
  void btnImprimirClick();
  // The layout over the run's tables: one sector's page, or every sector's with 0.
  void ImprimirRelatorio(int32_t setor);

  ServidorDataBase_Intf::ListaPacmanSetores& ListaPacmanSetores() { return *store_; }
  // The current run's view (none before the first run).
  TfrmRelatorioPacmanVisualiza* Visualizacao() const { return visualiza_; }
  ModeloTabela& ModeloSetores() { return *modelo_; }
  tabelas::Tabela& Lista() { return *qryListaSetores_; }

private:
  void Abrir();
  void Filtrar(bool comTipo);
  void Calcular(TfrmRelatorioPacmanVisualiza& visualiza);

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryListaSetores_;
  std::unique_ptr<ModeloTabela> modelo_;
  std::unique_ptr<ServidorDataBase_Intf::ListaPacmanSetores> store_;
  std::unique_ptr<relatorios::TLogoTemplate> logo_;
  TfrmRelatorioPacmanVisualiza* visualiza_ = nullptr;
  bool todosSelecionados_ = false;
};

// The fulfilment windows in the factory ("TfrmRelatorioPacman", "TfrmRelatorioCumprimentoSetor", on the
// session's module).
void RegistrarRelatorioPacman();

}  // namespace cliente
