#pragma once
// The node dialogs of the terminal image editor (TfrmImagensTREdita): a function
// (TfrmImagensTRFuncoesEdita), a field (TfrmImagensTRParametrosEdita) and a valid value
// (TfrmImagensTRValorValidoEdita). They collect and check the input only; the editor fills them
// before showing and writes the node after an OK. Each keeps its position from growing past the
// text the editor put in it, and refuses a position past the editor's limit.
#include <QString>

#include "cliente/base/unFormSkin.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cliente {

// What the three share: the origin label, the position and its limit (dotted, empty: none).
class TfrmImagensTRNoEdita : public TfrmFormSkin {
  Q_OBJECT

public:
  using TfrmFormSkin::TfrmFormSkin;
  QLabel* lblOrigem = nullptr;
  QLineEdit* edtDescricao = nullptr;
  QLineEdit* edtPosicao = nullptr;
  QString Limite;
  void FormShow();

protected:
  // The limit's message with focus on the position; true when the position is within it.
  bool ConferirLimite();
  void showEvent(QShowEvent* e) override;
};

class TfrmImagensTRFuncoesEdita : public TfrmImagensTRNoEdita {
  Q_OBJECT

public:
  explicit TfrmImagensTRFuncoesEdita(QWidget* dono);
  QGroupBox* gbFuncao;
  // "Dinâmico", "Login", "Logout", "IniciarAtividade", "FinalizarAtividade" (index 0..4, -1 none).
  QComboBox* cbxTipoEvento;
  QPushButton *btnSalvar, *btnCancelar;
  void btnSalvarClick();
};

}  // namespace cliente
