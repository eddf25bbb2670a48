#pragma once
// The configuration profile lock's dialog and the profiles it offers: the configuration group
// list and the vehicle editor ask through it before the configuration screens open.
#include "cliente/base/unFormSkin.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace cliente {

// "Autenticação CG": the profile ("Suporte Produto", "Suporte Sistema", "Consultoria",
// "Instalação") and its password.
class TfrmAutenticarCG : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmAutenticarCG(QWidget* dono);
  QComboBox* cbxTipo;
  QLineEdit* edtSenha;
  QPushButton* btnOK;
  QPushButton* btnCancelar;
};

// The profiles in the lock's order: their codes and the settings keys of their password hashes
// (section Seguranca).
struct TPerfilCG {
  const char* Nome;
  const char* Codigo;
  const char* Chave;
};
const TPerfilCG (&PerfisCG())[4];

}  // namespace cliente
