#pragma once
// "Cadastro Empresas/Unidades": an entry's description and its named units. A unit being typed
// is never lost nor saved unasked; a unit devices refer to is not deleted.
#include <memory>

#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QLineEdit;
class QTableView;

namespace cliente {

class ModeloTabela;

class TfrmLotesUnidadeEdit : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmLotesUnidadeEdit(QWidget* dono);
  ~TfrmLotesUnidadeEdit() override;

  void FormShow();
  void actGravarExecute() override;
  void actInserirUnidadeExecute();
  void actApagarUnidadeExecute();
  // Esc in the unit edit: asks to cancel the unit's changes. Enter: posts the entry when it is
  // pending, then the unit.
  void edtDescricaoLotesMicroKeyDown(int tecla);

  // The units table is in edit or insert state.
  bool UnidadePendente() const;

  QLineEdit* edtDescricao;
  QTableView* grdUnidades;
  QLineEdit* edtDescricaoLotesMicro;
  QAction* actInserirUnidade;
  QAction* actApagarUnidade;

  tabelas::Tabela& qryLotesUnidadesMacro() { return *qryMacro_; }
  tabelas::Tabela& qryLotesUnidadesMicro() { return *qryMicro_; }

protected:
  bool PodeFechar() override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  // "Deseja cancelar as alterações?": Yes cancels the unit's changes.
  void PerguntarCancelarUnidade();
  void MostrarUnidade();

  std::unique_ptr<tabelas::Tabela> qryMacro_, qryMicro_;
  ModeloTabela* modelo_ = nullptr;
  bool mostrado_ = false;
};

}  // namespace cliente
