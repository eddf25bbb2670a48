#pragma once
// The change-password dialog: the user's own password and, when his company uses the ERP
// (USAR_DATASUL 'T'), his ERP user and password. The login opens it in must-change mode (it
// cannot be closed before a valid new password is saved); the main menu opens it freely.
//
// No stored password reaches the client: the typed current password travels with the change
// (field SENHA_ATUAL of "TrocarSenha.Usuarios", never written to a column) and the server
// refuses a wrong one with "Senha inválida!" and a new one shorter than 5 characters.
#include <functional>
#include <memory>
#include <string>

#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/fonte.h"

class QLineEdit;
class QTabWidget;

namespace cliente {

struct TContextoTrocarSenha {
  std::shared_ptr<tabelas::FonteDados> Fonte;  // the main data module's RemoteAdapterDB
  // The session's ERP login after it changed.
  std::function<void(const std::string& usuario, const std::string& senha)> AoAlterarDatasul;
};

class TfrmTrocarSenha : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  static constexpr int kTamanhoMinimoSenha = 5;

  // obrigarTroca: 1 must-change mode (from the login), 0 from the menu.
  TfrmTrocarSenha(QWidget* dono, int obrigarTroca, TContextoTrocarSenha contexto);

  QTabWidget* pgcTipos;
  QWidget* tsNorvale;
  QWidget* tsDatasul;
  QLineEdit* edtSenhaAtual;
  QLineEdit* edtNovaSenha;
  QLineEdit* edtConfirmaSenha;
  QLineEdit* edtUsuarioDatasul;
  QLineEdit* edtNovaSenhaDatasul;
  QLineEdit* edtConfirmarSenhaDatasul;
  QLineEdit* edtConfirmaSenhaNorvale;

  bool ObrigarTroca = false;
  bool DatasulVisivel() const { return datasul_; }

  tabelas::Tabela qryUsuarios;
  tabelas::Tabela qryUsuarioDatasul;

  bool ValidarSenha();
  bool ValidarDatasul();
  void actGravarExecute() override;

protected:
  bool PodeFechar() override;
  void showEvent(QShowEvent* e) override;

private:
  bool Falha(const QString& mensagem, QWidget* foco);
  void Enviar(tabelas::Tabela& tabela);
  bool ErroDoServidor(const std::exception& e, QWidget* focoSenha);

  TContextoTrocarSenha contexto_;
  bool datasul_ = false;
};

}  // namespace cliente
