#pragma once
// TFrmEntradaSaidaGaragem ("Entrada e Saída de Garagem"): for every vehicle the user may see, the
// day's sector, its last activity and whether it started and finished inside a garage (circle or
// area), the nonconformity painted red and a clean sector green. Filtered by shift, operation,
// sector, garage, last activity, location and free text; columns chosen and kept in the settings;
// printed in landscape; a vehicle opened through the fleet screen. Refreshed on request: a small
// worker queues its two steps (the garage list, then the grid) to the main thread and a newer
// refresh tells it to stop.
//
// One instance, registered in the screen factory as "TFrmEntradaSaidaGaragem".
#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "cliente/rastreamento/uEntradaSaidaGaragemRegra.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;

namespace cliente {

class TdmPrincipal;
class ModeloTabela;
class IRelatorio;

// The chooser of the grid's columns: one check per choosable field (display width above 1).
class TfrmColunasSelecaoEntradaSaidaGaragem : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmColunasSelecaoEntradaSaidaGaragem(QWidget* dono, tabelas::Tabela& grade, std::vector<std::string>& visiveis);
  QListWidget* lstColunas;
  QPushButton* btnOK;
  void btnOKClick();

private:
  std::vector<std::string>& visiveis_;
  std::vector<std::string> nomes_;
};

class TFrmEntradaSaidaGaragem : public TfrmFormSkin {
  Q_OBJECT

public:
  TFrmEntradaSaidaGaragem(QWidget* dono, TdmPrincipal& dm);
  ~TFrmEntradaSaidaGaragem() override;
  static TFrmEntradaSaidaGaragem* Instancia();

  // ---- components
  QComboBox *lkbTurnos, *lkbOperacao, *lkbGaragens, *lkbStatus, *lkbSetores;
  QButtonGroup* rggLocalizacao;  // 0 "Todos", 1 "Dentro da garagem", 2 "Fora da garagem"
  QLineEdit* edtFiltro;
  QPushButton* btnFiltrarGrade;
  QTableView* grdVeiculos;
  QAction *actAtualizar, *actAbrirVeiculo, *actImprimir, *miSelecionarColunas;
  QMenu* pmGrid;
  QTimer* tmrMaximize;

  // ---- tables
  tabelas::Tabela qryTurnos, qryOperacoes, qryStatus, qrySetores, qryGaragens, qryVeiculos;
  tabelas::Tabela cdsVeiculos{"cdsVeiculos"};
  rastreamento::TListaGaragem Garagens;
  // The grid's fields shown, in column order.
  std::vector<std::string> Colunas;

  // ---- routines
  void ThreadStart();
  void PopulaCdsVeiculos(int64_t codigoAtual);
  void MontarListaGaragens();
  void FiltraVeiculos(QObject* origem);
  void CarregarColunas();
  void GravaColunas();
  void SelecionarColunas();
  void AbrirVeiculo();
  void Imprimir();
  // The report goes here instead of the preview (tests).
  std::function<void(IRelatorio&)> ImprimirRelatorio;
  // Whether the latest refresh has filled the grid.
  bool Carregado() const { return carregado_; }

signals:
  void gradeCarregada();

protected:
  void showEvent(QShowEvent* e) override;
  bool PodeFechar() override;
  void AoFechar() override;

private:
  void Finalizar();
  void AbrirConsulta(tabelas::Tabela& t, int tipo, bool ordenar = true);
  void PreencherCombo(QComboBox* c, tabelas::Tabela& t, const char* campo);
  void LerFiltros();
  void GravarFiltros();
  void AplicarColunas();
  void Log(const std::string& texto);

  TdmPrincipal& dm_;
  ModeloTabela* modelo_ = nullptr;
  std::shared_ptr<std::atomic<bool>> parar_;  // the latest worker's stop flag
  bool mostrado_ = false, finalizado_ = false, carregado_ = false;
};

void RegistrarTelaEntradaSaidaGaragem(TdmPrincipal& dm);

}  // namespace cliente
