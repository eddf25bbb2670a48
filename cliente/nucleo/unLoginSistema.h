#pragma once
// TfrmLoginSistema: the login window ("Entrada de Usuários"): company, user and password. The
// main data module fills company and user from the settings, shows it modally and logs in with
// the three texts when it closes with Ok.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace cliente {

class TfrmLoginSistema : public QDialog {
public:
  explicit TfrmLoginSistema(QWidget* parent = nullptr);

  QLineEdit* EdtEmpresa;
  QLineEdit* EdtUsuario;
  QLineEdit* EdtSenha;
  QPushButton* btnOk;
  QPushButton* btnCancel;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace cliente
