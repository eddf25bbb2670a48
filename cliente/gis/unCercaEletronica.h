#pragma once
// Electronic fences ("Cercas Eletrônicas", tag 197): the list over "CercasEletronicas.Browse"
// (the browse base's new, edit, details, search, print and delete) and the modal editor of a
// fence's description and areas over the fence engine (uCercaEletronica.h): "Selecionadas" and
// "Disponíveis" side by side, the macro-sector / sector switch with the filter list, the four move
// buttons, the area view of one row or of the whole fence, and the save with the fence's reload.
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinEdit.h"
#include "cliente/gis/uCercaEletronica.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace cliente {

class TfrmCercaEletronicaBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmCercaEletronicaBrowse(QWidget* dono);
};

// What the area view is given: its title's text and the areas (macro-sector, sector; sector 0
// for a whole macro-sector). The program wires it to TfrmVisualizacaoArea.
using TVisualizarAreas =
    std::function<void(QWidget* dono, const QString& titulo, const std::vector<std::pair<int, int>>& areas)>;
TVisualizarAreas& VisualizarAreasCerca();

class TfrmCercaEletronicaEdit : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmCercaEletronicaEdit(QWidget* dono);
  ~TfrmCercaEletronicaEdit() override;

  QLineEdit* edtDescricao;
  QPushButton *btnAlternarSetorMacroSetor, *btnAreaSelecionarTodos, *btnAreaSelecionar, *btnAreaRemover,
      *btnAreaRemoverTodos, *btnVisualizarAreasSelecionadas;
  QLabel* lblFiltrar;
  QComboBox* cbxFiltro;
  QTableWidget *grdSelecionadas, *grdDisponiveis;

  gis::TCercaEdicao& Cerca() { return *cerca_; }
  void FormShow();
  void btnAlternarSetorMacroSetorClick();
  void btnAreaSelecionarClick();
  void btnAreaSelecionarTodosClick();
  void btnAreaRemoverClick();
  void btnAreaRemoverTodosClick();
  void btnVisualizarAreasSelecionadasClick();
  // "Visualizar" of the context menu on a row of either grid.
  void VisualizarLinha(QTableWidget* grade, int linha);
  bool DescricaoPreenchida();
  void actGravarExecute() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Mostrar();
  std::unique_ptr<gis::TCercaEdicao> cerca_;
  bool mostrado_ = false;
};

void RegistrarTelasCercaEletronica();

}  // namespace cliente
