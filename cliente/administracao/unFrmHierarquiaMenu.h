#pragma once
// The menu hierarchy editor: the profile tree's renames, moves (a dropped item becomes the
// target's child and its new siblings are renumbered) and deletions are kept in the screen's
// table and sent by "Salvar"; new items and field edits go through the item editor, which saves
// its row on its own. Deleting an item deletes the whole subtree below it: every item under it,
// at every level, is marked deleted with it (rows are never removed; permissions still name them).
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

#include <functional>
#include <vector>

#include "cliente/administracao/unFrmMenu.h"

namespace cliente {

class TFrmHMenuEdit : public TfrmFormSkinEdit {
  Q_OBJECT
public:
  TFrmHMenuEdit(QWidget* dono, TdmPrincipal& dm, int codigo, int modo);

  // Queued by the constructor; a screen already loaded by its caller is not loaded again.
  void CarregarDados() override {
    if (!carregado_) FormShow();
  }
  void FormShow();
  void actGravarExecute() override;
  // The parent of a new item (kept only when greater than 0).
  void DefinirCodigoPai(int codigo) {
    if (codigo > 0) codigoPai_ = codigo;
  }

  tabelas::Tabela& qryMenu() { return *qryMenu_; }
  QLineEdit* edtDescricao;
  QCheckBox* chkTipoMenu;
  QSpinBox* edtTag;
  QSpinBox* edtPosicao;

private:
  bool carregado_ = false;
  void qryMenuAfterInsert(tabelas::Tabela& t);

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryMenu_;
  int codigoPai_ = 0;
};

class TFrmHierarquiaMenu : public TFrmMenu {
  Q_OBJECT
public:
  TFrmHierarquiaMenu(QWidget* dono, TdmPrincipal& dm);

  void FormShow() override;
  void actIncluirExecute();
  void actEditarExecute();
  void actExcluirExecute();
  // The drop of one item on another (the tree has set the dragged record's parent).
  void DTClientTree1DragDrop(const std::string& arrastado, const std::string& alvo);
  void DTClientTree1Edited(const std::string& chave, const QString& texto);
  void criarcadastro(int codigo, int modo);

  // How the item editor is shown (tests answer it); by default modally.
  std::function<void(TFrmHMenuEdit&)> MostrarEditor = [](TFrmHMenuEdit& f) { f.exec(); };

  QMenu* pmTree;
  QAction *actIncluir, *actEditar, *actExcluir;

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  // The keys of the item and of everything below it, each level read from the rows themselves
  // (nodes not expanded yet included), parents before their children.
  std::vector<int64_t> Subarvore(int64_t codigo);
  int CodigoSelecionado();
};

}  // namespace cliente
