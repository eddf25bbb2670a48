#pragma once
// The rule dialog "Configuração do Alarme" of one alarm event, opened by the operation alarms
// editor ("Configurar Regras de Negócio"): the page "Regras de Negócio" (so far the event's
// identification: its own description, abbreviation and outside key) and the page
// "Configurações de Excessos Cometidos" (the weights and the loss simulator). Every page plugs in
// through IRegraAlarme; "Salvar" runs their checks, applies the weights with their validity and
// closes with OK, and the editor then writes the pages back into the event's row.
#include <vector>

#include "cliente/alarmes/regras/uRegraAlarme.h"
#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace cliente {

class TPaginaPesos;

// The identification of the event: its own description (the editor's node caption), the
// abbreviation and the outside key (`CHAVE_ESTRANGEIRA`, 10 characters).
class TIdentificacaoAlarme : public IRegraAlarme {
public:
  QLineEdit *edtDescricaoOperador = nullptr, *edtAbreviatura = nullptr, *edtChaveEstrangeira = nullptr;
  void Carregar(const tabelas::Tabela& linha) override;
  void Gravar(tabelas::Tabela& linha) override;
  bool EmUso() const override { return true; }
  bool Validar() override { return true; }
};

class TfrmAlarmeConfig : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmAlarmeConfig(QWidget* dono);
  ~TfrmAlarmeConfig() override;

  int CodigoAlarmeEvento = 0;
  QTabWidget* pgGeral;
  TIdentificacaoAlarme Identificacao;
  TPaginaPesos* tsPesos;
  QPushButton *btnSalvar, *btnCancelar;
  // "Notificar" and the company's e-mail users: an item per user ("<name, 8 characters> - <e-mail>"),
  // the user's code in its data.
  QCheckBox* chkAoGerarAlarmeUsuario;
  QListWidget* CkCmbEmailUsuarioGeraAlrm;

  // The event's weights come with its code.
  void SetCodigoAlarmeEvento(int codigo);
  // The row's values into every page; Peso and Permitido only for a telemetry event.
  void Carregar(const tabelas::Tabela& linha);
  // Every page back into the row (in edit state).
  void Gravar(tabelas::Tabela& linha);
  void btnSalvarClick();
  // Ticked: usable only with the company's mail settings (their password only as a filled mark);
  // unticked: no user is ticked.
  void chkAoGerarAlarmeUsuarioClick();
  void CkCmbEmailUsuarioGeraAlrmChange();
  // A user of the list (its item's text as the list shows it).
  void AdicionarUsuarioEmail(int codigo, const QString& nome, const QString& email);

private:
  std::vector<IRegraAlarme*> paginas_;
  bool preenchendo_ = false;
};

}  // namespace cliente
