#pragma once
// TfrmPesquisarSetor ("Selecionar Setor"): finds one of the sectors the logged user may follow by a
// piece of its description, nickname, agenda, macro-sector, type or operation, and picks it (one
// row per sector and operation). The caller reads CodigoSetor and CodigoOperacao after an OK.
#include <QPointer>

#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class TdmPrincipal;
class ModeloTabela;

class TfrmPesquisarSetor : public TfrmFormSkin {
  Q_OBJECT
  Q_PROPERTY(int CodigoSetor READ CodigoSetor)
  Q_PROPERTY(int CodigoOperacao READ CodigoOperacao)

public:
  TfrmPesquisarSetor(QWidget* dono, TdmPrincipal& dm);
  ~TfrmPesquisarSetor() override;

  tabelas::Tabela qryPesquisa{"RastreamentoSetores.PesquisarSetorPorUsuario"};
  QTableView* grdDisponiveis;
  QLineEdit* edtFiltro;
  QPushButton* btnFiltrar;
  QLabel* lblResultado;
  QPushButton* btnSalvar;
  QPushButton* btnCancelar;

  // The current row's sector and operation (0 without a row).
  int CodigoSetor() const;
  int CodigoOperacao() const;

  // The search by the trimmed text of the search line; the result count in the label.
  void btnFiltrarClick();
  // OK with a row chosen; without one the message and the dialog stays.
  void btnSalvarClick();

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

private:
  ModeloTabela* modelo_ = nullptr;
};

// The dialog in the screen factory ("TfrmPesquisarSetor"; needs the logged session).
void RegistrarPesquisarSetor(TdmPrincipal& dm);

}  // namespace cliente
