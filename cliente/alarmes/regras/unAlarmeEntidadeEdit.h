#pragma once
// "Cadastro de Controle Geográfico": one geographic entity of an alarm event's geographic-control
// rule (a reference of the operation within a distance, every reference of a type, a dynamic
// reference, the active sector or a fence). Each box's code is its item index (-1 none) and its
// text goes beside it; "Salvar" checks what is shown and refuses an entity the event already has.
#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cliente {

class TfrmAlarmeEntidadeEdit : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  // Mode 0, no key values: the opener sets the tables and the boxes.
  explicit TfrmAlarmeEntidadeEdit(QWidget* dono);

  int CodigoReferencia = 0, CodigoEntidade = 0;
  // The alarm event's entity rows, and the operation's reference types and fences (each with its
  // "all" entry).
  tabelas::Tabela *FonteEntidades = nullptr, *dsTiposReferencias = nullptr, *dsCercas = nullptr;

  QComboBox *cbxEntidadeCategoria, *cbxEntidadeSubcategoriaReferencia, *cbxEntidadeSubcategoriaPoligono;
  QComboBox *cbxTipoReferencia, *cbxEntidadeTipo, *cbxEntidadeSubtipo, *cbxCerca;
  QLabel *lblSubCategoria, *lblTipo, *lblDistancia, *lblMetros;
  QLineEdit *edtReferenciaFixa, *edtDistanciaMaxima;
  QPushButton* btnReferenciaFixa;

  // The look-up boxes from the tables (after they are set).
  void PreencherListas();
  // The boxes from an entity row ("Editar"), each running its change handler.
  void CarregarDe(const tabelas::Tabela& linha);
  // The row (in edit or insert state) from the boxes, `APAGADO` 'F'.
  void GravarEm(tabelas::Tabela& linha) const;

  void cbxEntidadeCategoriaChange();
  void cbxEntidadeSubcategoriaReferenciaChange();
  void cbxEntidadeTipoChange();
  void cbxEntidadeSubcategoriaPoligonoChange();
  void btnReferenciaFixaClick();
  void FormShow();
  void actGravarExecute() override;
  bool ValidarRegraEntidadeDuplicada();

protected:
  void showEvent(QShowEvent* e) override;
  bool PodeFechar() override { return true; }

private:
  bool Falhar(QWidget* foco, const QString& mensagem);
};

}  // namespace cliente
