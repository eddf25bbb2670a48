#pragma once
// Sector groups ("Grupos de Setores", tag 185): the list over "GruposSetores.Browse" and the modal
// editor of a group's description and sectors-in-operations over the group engine
// (uGruposSetores.h): "Setores Presentes" and "Setores Disponiveis", the three filters ("--- TODOS
// ---" first) applied to both lists, "<", ">", "<<", ">>", the counts, and the save that stamps
// every selected row, hidden ones too.
#include <memory>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinEdit.h"
#include "cliente/gis/uGruposSetores.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class ModeloTabela;

class TfrmGruposSetorBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmGruposSetorBrowse(QWidget* dono);
};

class TfrmGruposSetorEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmGruposSetorEdita(QWidget* dono);
  ~TfrmGruposSetorEdita() override;

  QLineEdit* edtDescricao;
  QComboBox *cbxMacroSetor, *cbxTipo, *cbxAgenda;
  QGroupBox *gbPresentes, *gbDisponiveis;
  QTableView *grdPresentes, *grdDisponiveis;
  QPushButton *btnAdicionar, *btnRemover, *btnAdicionarTodos, *btnRemoverTodos;

  gis::TGrupoSetoresEdicao& Grupo() { return *grupo_; }
  void FormShow();
  // "<" (paraGrupo) or ">".
  void MoverSetor(bool paraGrupo);
  void MoverTodos(bool paraGrupo);
  void AplicarFiltros();
  void AtualizarContagens();
  void actGravarExecute() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Recarregar();
  std::unique_ptr<gis::TGrupoSetoresEdicao> grupo_;
  std::unique_ptr<ModeloTabela> modeloPresentes_, modeloDisponiveis_;
  bool mostrado_ = false;
};

void RegistrarTelasGruposSetor();

}  // namespace cliente
