#pragma once
// The macro tree's node dialogs: the macro's name (TfrmMacros2MacroEdita), a function
// (TfrmMacros2FuncoesEdita), a field bound to a vertical table's field (TfrmMacros2ParamentosEdita)
// and a valid value (TfrmMacros2ValorValidoEdita). They collect and check values only; the tree
// editor writes them. The node dialogs' status list holds the operation's sector statuses whose
// flags suit the node's level ("Flags.StatusElementos"), after a blank entry meaning none. The
// checks are the Qt-free unit's (uRegrasMacros2); a refusal keeps the dialog open.
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QFormLayout;

namespace cliente {

class TdmPrincipal;

// The name of a macro: not empty and no other tree of the caller's list with it.
class TfrmMacros2MacroEdita : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmMacros2MacroEdita(QWidget* dono, std::vector<std::string> nomes, const QString& nomeAtual);
  QLineEdit* edtDescricao;
  QLabel* lblOrigem;
  QPushButton *btnOK, *btnCancelar;
  void btnOKClick();

private:
  std::vector<std::string> nomes_;
  QString nomeAtual_;
};

// What the three node dialogs share: the group, description, origin, position and status boxes,
// OK and Cancel.
// The clone's source and new name: a tree chosen, a name that no tree of the caller's list has.
class TfrmClonagemMacros2 : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmClonagemMacros2(QWidget* dono, std::vector<std::string> nomes);
  QComboBox* cmbOriginal;  // "--Escolha--", then each source with its tree's code
  QLineEdit* edtNovo;
  QPushButton *btnClonar, *btnCancelar;
  void btnClonarClick();

private:
  std::vector<std::string> nomes_;
};

class TfrmMacros2NoEdita : public TfrmFormSkin {
  Q_OBJECT

public:
  // nivel: 0 function, 1 field, 2 valid value (the status list's flag level).
  TfrmMacros2NoEdita(QWidget* dono, const QString& nomeClasse, const QString& titulo, const QString& grupo, int nivel);
  QGroupBox* gbGrupo;
  QLineEdit *edtDescricao, *edtPosicao;
  QLabel* lblOrigem;
  QComboBox* cbxStatus;
  QPushButton *btnOK, *btnCancelar;
  // Set by the caller before showing: the limit (dotted), the status list of the operation.
  QString Limite;
  void CarregarStatus(TdmPrincipal& dm, int codigoOperacao, int64_t statusAtual);
  int64_t StatusEscolhido() const;
  // The typed position as the caller reads it (the dialog's own form: masked, leading zero).
  virtual QString PosicaoLida() const;
  // The checks; a message keeps the dialog open.
  virtual std::optional<std::string> Conferir() = 0;
  void btnOKClick();

protected:
  QFormLayout* formulario_;
  void showEvent(QShowEvent* e) override;

private:
  int nivel_;
};

class TfrmMacros2FuncoesEdita : public TfrmMacros2NoEdita {
  Q_OBJECT

public:
  explicit TfrmMacros2FuncoesEdita(QWidget* dono);
  QString PosicaoLida() const override;
  std::optional<std::string> Conferir() override;
};

class TfrmMacros2ParamentosEdita : public TfrmMacros2NoEdita {
  Q_OBJECT

public:
  TfrmMacros2ParamentosEdita(QWidget* dono, TdmPrincipal& dm);
  QComboBox *cbTabela, *cbCamposTabela, *cmbValorDefault;
  QLineEdit *edtChaveEstrangeira, *edtMascara;
  QLabel* lblTipoDado;
  QSpinBox* spnTamanhoMinimo;
  // The table of a field code and that field chosen (edit).
  void EscolherCampo(int64_t campoTabela);
  int64_t CampoEscolhido() const;
  void cbTabelaChange();
  void cbCamposTabelaChange();
  void edtDescricaoExit();
  QString PosicaoLida() const override;
  std::optional<std::string> Conferir() override;

protected:
  // A full mask refuses one more character with a message.
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  std::unique_ptr<tabelas::Tabela> tabelas_, campos_;
};

class TfrmMacros2ValorValidoEdita : public TfrmMacros2NoEdita {
  Q_OBJECT

public:
  explicit TfrmMacros2ValorValidoEdita(QWidget* dono);
  QLineEdit *edtValor, *edtChaveEstrangeira, *edtDescricaoAtividade;
  QString PosicaoLida() const override;
  std::optional<std::string> Conferir() override;
};

}  // namespace cliente
