#pragma once
// "Cadastro de Configurações": the configuration groups of the user's company. Editing asks for a
// configuration profile and its password first (TfrmAutenticarCG); a group is deleted only after
// the application server has unlinked its vehicles; a group is cloned through
// TfrmClonagemGrupoCG, the server doing the copying.
#include <QString>

#include "cliente/base/unAutenticarCG.h"
#include "cliente/base/unFormSkinBrowse.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace cliente {

class TdmPrincipal;

// "Clonagem de Grupo de CG": the original group and the new group's name.
class TfrmClonagemGrupoCG : public TfrmFormSkin {
  Q_OBJECT

public:
  // lista: the browse's table (the names already taken).
  TfrmClonagemGrupoCG(QWidget* dono, tabelas::Tabela& lista);
  QComboBox* cmbGrupo;
  QLineEdit* edtNovoGrupo;
  QPushButton* btnClonar;
  QPushButton* btnCancelar;
  void btnClonarClick();

private:
  tabelas::Tabela& lista_;
};

class TfrmConfiguracoesBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmConfiguracoesBrowse(QWidget* dono);

  // The profile lock: true when the chosen profile's password matched (the session's CG
  // profile is then that profile's code).
  bool AutenticarPerfil();
  // Runs the lock's dialog; the tests answer it.
  std::function<int(TfrmAutenticarCG&)> ExecutarAutenticacao = [](TfrmAutenticarCG& d) { return d.exec(); };
  std::function<int(TfrmClonagemGrupoCG&)> ExecutarClonagem = [](TfrmClonagemGrupoCG& d) { return d.exec(); };

  void actApagarExecute();
  void btnClonarClick();
  QPushButton* btnClonarLista() const { return btnClonar_; }

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  QPushButton* btnClonar_ = nullptr;
};

// The session's CG profile ("" before any lock).
std::string PerfilCGSessao();

}  // namespace cliente
