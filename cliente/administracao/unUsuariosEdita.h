#pragma once
// The editor of one client user of the logged company: name, type (never the administrator type
// nor one more privileged than the logged user's), e-mail, the three switches of the pushed
// notices, the control groups (links applied with the user) and the sector groups (applied after
// it). A new user gets the initial password of the settings ([Seguranca] SenhaInicialUsuario);
// without that setting a new user is refused, saying so.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <memory>
#include <optional>
#include <string>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinEdit.h"

namespace cliente {

class TdmPrincipal;

// The e-mail rule of the user editor, on the trimmed upper-case text of at most 64 characters.
bool ValidarEmail(const QString& email);

// The initial password of new users and resets; nullopt when the setting is missing or empty.
std::optional<std::string> SenhaInicialUsuario(TdmPrincipal& dm);
// The text refusing to create or reset a user without the setting.
inline const char* kSemSenhaInicial =
    "A senha inicial dos usuários não está configurada ([Seguranca] SenhaInicialUsuario); "
    "não é possível criar usuários nem resetar senhas.";

class TfrmUsuariosEdita : public TfrmFormSkinEdit {
  Q_OBJECT
public:
  TfrmUsuariosEdita(QWidget* dono, TdmPrincipal& dm, int codigo, int modo);

  // Queued by the constructor; a screen already loaded by its caller is not loaded again.
  void CarregarDados() override {
    if (!carregado_) FormShow();
  }
  void FormShow();
  void actGravarExecute() override;
  void actInserirGrupoControleExecute();
  void actRemoverGruposControleExecute();
  void btnAdicionarGrupoSetorClick();
  void btnRemoverGrupoSetorClick();

  tabelas::Tabela& qryUsuarios() { return *qryUsuarios_; }
  tabelas::Tabela& qryUsuariosGruposControle() { return *qryUsuariosGruposControle_; }
  tabelas::Tabela& qryUsuariosGrupoControleDisponivel() { return *qryDisponivel_; }
  tabelas::Tabela& qryUsuariosGrupoControlePresente() { return *qryPresente_; }
  tabelas::Tabela& qryTiposUsuarios() { return *qryTiposUsuarios_; }
  tabelas::Tabela& qryGruposSetoresSelecionados() { return *qrySetoresSelecionados_; }
  tabelas::Tabela& qryGruposSetoresDisponiveis() { return *qrySetoresDisponiveis_; }

  QLineEdit* edtNome;
  QComboBox* cbxTiposUsuarios;
  QLineEdit* edtEmail;
  QCheckBox *chkAlarmesSetores, *chkAlarmesVeiculos, *chkMensagensChat;
  QTabWidget* pcGrupos;
  QTableView *grdPresentes, *grdDisponiveis, *grdSetoresSelecionados, *grdSetoresDisponiveis;
  QPushButton *btnCopiar, *btnRetirar, *btnAdicionarGrupoSetor, *btnRemoverGrupoSetor;

private:
  bool carregado_ = false;
  void MoverGrupoControle(tabelas::Tabela& origem, tabelas::Tabela& destino);
  void MoverGrupoSetor(tabelas::Tabela& origem, tabelas::Tabela& destino);
  // The duplicate-name check of a new user; false (message shown) when the name is taken.
  bool NomeLivre();
  // Shows the message, focuses the control; always false.
  bool Recusar(const QString& texto, QWidget* foco);
  void Recarregar();

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryUsuarios_, qryUsuariosGruposControle_, qryDisponivel_, qryPresente_,
      qryTiposUsuarios_, qryVerificaUsuario_, qrySetoresSelecionados_, qrySetoresDisponiveis_;
  std::unique_ptr<ModeloTabela> mPresentes_, mDisponiveis_, mSetoresSelecionados_, mSetoresDisponiveis_;
};

}  // namespace cliente
