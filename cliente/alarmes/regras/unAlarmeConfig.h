#pragma once
// The rule dialog "Configuração do Alarme" of one alarm event, opened by the operation alarms
// editor ("Configurar Regras de Negócio"): the page "Regras de Negócio" (the event's
// identification, the origin of a server event with its generating event, the rule tabs, the
// status, the creation rules and the vehicle notices) and the page "Configurações de Excessos
// Cometidos" (the weights and the loss simulator). Every page plugs in through IRegraAlarme;
// "Salvar" runs their checks, applies the weights with their validity and closes with OK, and
// the editor then writes the pages back into the event's row.
#include <functional>
#include <vector>

#include "cliente/alarmes/regras/uRegraAlarme.h"
#include "cliente/alarmes/regras/unAbasRegras.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/comum/uSeletorOrigem.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace cliente {

class TPaginaPesos;

// The pickers of the generating and comparison events (RegistrarSeletorOrigem) are in
// comum/uSeletorOrigem.h, where the screens that offer them register them.

// The identification of the event: its own description (the editor's node caption), the
// abbreviation and the outside key (`CHAVE_ESTRANGEIRA`, 10 characters).
class TIdentificacaoAlarme : public IRegraAlarme {
public:
  QLineEdit *edtDescricaoOperador = nullptr, *edtAbreviaturaRelatorio = nullptr, *edtChaveEstrangeira = nullptr;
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

  int CodigoAlarmeEvento = 0, CodigoOperacao = 0;
  // The generating event being edited (origin "PER" leaves the stored ones).
  int CodigoMacro = 0, CodigoFuncao = 0, CodigoCampo = 0, CodigoValor = 0, CodigoTR = 0;
  QTabWidget* pgGeral;
  TIdentificacaoAlarme Identificacao;
  // "Origem do Evento", shown only for an event the server raises.
  QGroupBox* pnlOrigem;
  QComboBox *cbxOrigemEvento, *cbxColetor;
  QLabel* lblColetor;
  QLineEdit* edtEvento;
  QPushButton* btnEventoColetor;
  TAbasRegras* pgcRegras;
  QGroupBox *grpStatus, *grpCriacao;
  QComboBox *cbxStatus, *cbxAgrupamento;
  QCheckBox *chkPersistente, *chkAoGerarAlarme, *chkAoNaoGerarAlarme;
  QLineEdit *edtAoGerarAlarme, *edtAoNaoGerarAlarme;
  TPaginaPesos* tsPesos;
  // The editor's alarm-event table, kept on the configured event while relation rows are added.
  tabelas::Tabela* AlarmesEventos = nullptr;
  QPushButton *btnSalvar, *btnCancelar;
  // "Notificar" and the company's e-mail users: an item per user ("<name, 8 characters> - <e-mail>"),
  // the user's code in its data.
  QCheckBox* chkAoGerarAlarmeUsuario;
  QListWidget* CkCmbEmailUsuarioGeraAlrm;

  // The event's weights come with its code.
  void SetCodigoAlarmeEvento(int codigo);
  // In this order: the operation's periods, the event's period rows, its entity rows, the
  // operation's macros, terminal images, reference types and fences, the relation rows and the
  // operation's Macro 2 trees; any may be null.
  void SetTabelas(tabelas::Tabela* periodosOperacao, tabelas::Tabela* periodos, tabelas::Tabela* entidades,
                  tabelas::Tabela* macros, tabelas::Tabela* imagens, tabelas::Tabela* tiposReferencias,
                  tabelas::Tabela* cercas, tabelas::Tabela* relacao, tabelas::Tabela* macros2);
  // The row's values into every page; Peso and Permitido only for a telemetry event.
  void Carregar(const tabelas::Tabela& linha);
  // Every page back into the row (in edit state).
  void Gravar(tabelas::Tabela& linha);
  void FormShow();
  void cbxOrigemEventoChange();
  void cbxColetorChange();
  void btnEventoColetorClick();
  void pgcRegrasChange();
  // "Regras de Criação" shows with two rules in use or more.
  void AtualizarAbasRegras();
  void btnSalvarClick();
  // Ticked: usable only with the company's mail settings (their password only as a filled mark);
  // unticked: no user is ticked.
  void chkAoGerarAlarmeUsuarioClick();
  void CkCmbEmailUsuarioGeraAlrmChange();
  // A user of the list (its item's text as the list shows it).
  void AdicionarUsuarioEmail(int codigo, const QString& nome, const QString& email);

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  // The origin's code ("PER" ... "EVT"), by the box's index.
  QString CodigoOrigem() const;
  // cbxColetor with the sources of the chosen origin, none chosen.
  void PreencherColetor();
  // The chosen source of cbxColetor (0 when none).
  int Fonte() const;
  // A comparison or finishing event of the origin (the tabs' "Adicionar").
  bool EscolherComparacao(TEventoEscolhido& e);
  // The picker of an origin's source, with its message when no source is chosen.
  bool EscolherNaFonte(TEventoEscolhido& e);
  // Origin "Eventos": an event of the same alarm through a second editor in selection mode; the
  // chosen event's paired identifier comes back in `concatenado`.
  bool EscolherEventoAlarme(TEventoEscolhido& e, QString* concatenado, int* codigoEvento);
  void OferecerConcatenado(const QString& concatenado, int codigoEvento);
  QString TextoEventoGerador();
  std::vector<IRegraAlarme*> paginas_;
  tabelas::Tabela *macros_ = nullptr, *imagens_ = nullptr, *macros2_ = nullptr;
  bool preenchendo_ = false, mostrado_ = false;
};

}  // namespace cliente
