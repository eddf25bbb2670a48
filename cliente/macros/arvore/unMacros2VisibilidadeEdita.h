#pragma once
// TfrmMacros2VisibilidadeEdita ("Edição de Visibilidade"): what one node of a macro tree does to
// the others' visibility when it is chosen on the terminal: its four flags and its targets, over
// the tree editor's copy of the tree (TEdicaoVisibilidade, Qt-free). "&Salvar" keeps the changes
// (the tree editor's save decides what reaches the database); any other close puts every touched
// target's rules and the flags back, asking first when something changed.
#include <QString>

#include <memory>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "cliente/macros/uVisibilidadeMacros2.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

// One entry of the tree the editor hands over: its position, caption and type.
struct TEntradaVisibilidade {
  QString Posicao;
  QString Legenda;
  macros::TipoNoMacro2 Tipo = macros::TipoNoMacro2::Funcao;
};

class TfrmMacros2VisibilidadeEdita : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmMacros2VisibilidadeEdita(QWidget* dono, macros::TArvoreMacros2& arvore, int64_t codigoNo,
                               macros::TFlagsVisibilidade flags, std::function<int64_t()> novaChave,
                               std::vector<TEntradaVisibilidade> entradas, const QString& descricaoMacro,
                               bool visibilidadeInicial);
  QGroupBox* gbVisibilidade;
  QTreeWidget* trvMacros2;
  QMenu* pmMacros2Popup;
  QAction *miVisivel, *miInvisivel;
  QCheckBox *cbNovaVisibilidade, *cbSalvarAtual, *cbRestaurarAnterior, *cbVisibilidadeComplementar;
  QPushButton *btnSalvar, *btnCancelar;

  macros::TEdicaoVisibilidade& Edicao() { return edicao_; }
  bool Selecionar(const QString& posicao);
  QString Legenda(const QString& posicao) const;
  // The menu's items for the selected entry.
  void pmMacros2Popup_Popup();
  void miVisivelClick();
  void miInvisivelClick();
  void actGravarExecute();
  void btnCancelarClick();
  void Montar();

protected:
  void closeEvent(QCloseEvent* e) override;
  // Esc is a cancel too: the rules and boxes go back as with "&Cancelar".
  void reject() override { btnCancelarClick(); }

private:
  // Whether the screen may go; puts everything back on the way (after the question).
  bool Reverter();
  void Marcar();

  macros::TEdicaoVisibilidade edicao_;
  std::vector<TEntradaVisibilidade> entradas_;
  QString descricaoMacro_;
  std::vector<QTreeWidgetItem*> itens_;  // one per entry, the root first
  bool reverter_ = true;
};

}  // namespace cliente
