#pragma once
// "Seleção de Area": the one area (a sector, or a macro-sector as a whole) a customer (kind "C")
// or a reference (any other kind) belongs to. The dialog edits the owner's area table in memory
// ("Clientes.BuscarArea" or "Referencias.BuscarArea" rows); the editor sends it after saving the
// customer or reference, so a new owner's row carries its code. After OK the caller reads
// CODIGOSETOR and CODIGOMACROSETOR of the area table's current row.
#include <QString>

#include <cstdint>
#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class ModeloTabela;

struct TSelecaoArea {
  int64_t Setor = 0, MacroSetor = 0;  // 0 and 0: no area
  bool operator==(const TSelecaoArea&) const = default;
};

class TfrmClienteAreas : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmClienteAreas(QWidget* dono);
  ~TfrmClienteAreas() override;

  QComboBox* cbxFiltrarPor;  // "MACRO SETOR", "SETOR"
  QLineEdit* edtBusca;
  QPushButton* btnFiltrar;
  QTableView* grdAreas;
  QPushButton* btnSalvar;
  QPushButton* btnCancelar;

  // Before showing: the owner's code, its area table (open or not) and the kind.
  void Configurar(int64_t codigo, tabelas::Tabela* areas, const QString& tipo);
  // The list from the sectors' or the macro-sectors' table.
  void QryParaCdsInterface(tabelas::Tabela& origem);
  // A click on the SELECIONADO column of the row (0-based).
  void AlternarSelecao(int linha);
  // A click on a column's title: DESCRICAO or MACROSETOR switch between their two orders.
  void OrdenarPor(const QString& campo);
  void Filtrar();
  // "&Salvar".
  void btnSalvarClick();

  const TSelecaoArea& Selecao() const { return selecao_; }
  QString Indice() const { return QString::fromStdString(cdsInterface_->Indice()); }
  tabelas::Tabela& cdsInterface() { return *cdsInterface_; }
  tabelas::Tabela& qrySetores() { return *qrySetores_; }
  tabelas::Tabela& qryMacroSetores() { return *qryMacroSetores_; }

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Preparar();
  bool VisaoSetores() const;
  void Refazer();
  void TornarSelecaoAtual();
  void NovoModelo();
  const char* CampoDono() const;

  std::unique_ptr<tabelas::Tabela> qrySetores_, qryMacroSetores_, cdsInterface_;
  std::unique_ptr<ModeloTabela> modelo_;
  tabelas::Tabela* areas_ = nullptr;
  int64_t codigo_ = 0;
  QString tipo_ = "C";
  TSelecaoArea selecao_, selecaoInicial_;
  bool mostrado_ = false;
};

}  // namespace cliente
