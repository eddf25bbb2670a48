/*
 * Keeps a dialog's controls in step with the current row of one table, from loading through
 * editing to saving or abandoning. Ligar ties a control's changes to Escrever, which puts the row
 * in edit state when it is not already there; ExibirCampos goes the other way, with exibindo_
 * raised meanwhile. A descendant sets the table and the bindings, opens the table in CarregarDados
 * and then calls ExibirCampos. Saving posts the row, applies it and closes the dialog, while
 * PodeFechar decides whether leaving needs a question first.
 */
#include "cliente/base/unFormSkinEdit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "cliente/base/uMaiusculasAoDigitar.h"
#include "plataforma/base/datahora.h"

namespace cliente {

using tabelas::EstadoTabela;
using tabelas::Valor;

namespace {

bool EmEdicao(const tabelas::Tabela& t) {
  return t.Estado() == EstadoTabela::Edicao || t.Estado() == EstadoTabela::Insercao;
}

// A row in edit state whose buffer still holds the values as read: a control that wrote its own
// value back, or a change typed and undone, leaves nothing to abandon.
bool RegistroDifere(const tabelas::Tabela& t) {
  for (const auto& campo : t.Campos())
    if (!(t.ValorCampo(campo.Nome) == t.ValorOriginal(campo.Nome))) return true;
  return false;
}

// Day 25569 is the Unix epoch and the fraction is the time of day: 25569.5 gives 0.5 * 86400000 =
// 43200000 ms, noon UTC on the epoch day. Rounding to the nearest millisecond keeps a fraction
// that binary cannot hold exactly from landing one millisecond early.
QDateTime ParaQDateTime(double dt) {
  const qint64 ms = static_cast<qint64>(std::llround((dt - 25569.0) * 86400000.0));
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Inverse of ParaQDateTime. The date and time as shown are relabelled UTC, not converted, so the
// machine's time zone does not shift the stored value: 06:00 on the day after the epoch gives
// 108000000 / 86400000 + 25569 = 25570.25.
double DeQDateTime(const QDateTime& q) {
  QDateTime utc(q.date(), q.time(), Qt::UTC);
  return utc.toMSecsSinceEpoch() / 86400000.0 + 25569.0;
}

}  // namespace

TfrmFormSkinEdit::TfrmFormSkinEdit(QWidget* dono, const QString& nomeClasse) : TfrmFormSkin(dono, nomeClasse) {
  Montar();
}

TfrmFormSkinEdit::TfrmFormSkinEdit(QWidget* dono, const QString& nomeClasse, int codigo, QVariantList valores, int modo)
    : TfrmFormSkin(dono, nomeClasse) {
  Montar();
  Modo = modo;  // the controls follow once the descendant has made them (first show)
  SetCodigo(codigo);
  Valores = std::move(valores);
  // Queued rather than called: during this constructor a virtual call would miss the descendant's
  // CarregarDados, and its controls do not exist yet. Qt's event queue owns the event and deletes
  // it.
  QCoreApplication::postEvent(this, new QEvent(kEventoCarregarDados));
}

void TfrmFormSkinEdit::Montar() {
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  // The stretch holds the button panel at the bottom; a descendant can insert its body at index 0,
  // above both.
  layout->addStretch();
  pnlBotao = new QWidget(this);
  pnlBotao->setObjectName("pnlBotao");
  pnlBotao->setFixedHeight(36);
  auto* botoes = new QHBoxLayout(pnlBotao);
  botoes->addStretch();
  actGravar = new QAction("&Salvar", this);
  actGravar->setObjectName("actGravar");
  actGravar->setToolTip("Salvar as Alterações");
  actGravar->setShortcut(QKeySequence("Ctrl+S"));
  actGravar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  actCancelar = new QAction("&Cancelar", this);
  actCancelar->setObjectName("actCancelar");
  actCancelar->setToolTip("Cancelar as Alterações");
  // A shortcut works only for an action added to a widget. actCancelar has none, and Esc is
  // handled in eventFilter.
  addAction(actGravar);
  connect(actGravar, &QAction::triggered, this, [this] { Gravar(); });
  connect(actCancelar, &QAction::triggered, this, [this] { actCancelarExecute(); });
  btnSalvar = new QPushButton("&Salvar", pnlBotao);
  btnSalvar->setObjectName("btnSalvar");
  btnSalvar->setAutoDefault(false);
  btnCancelar = new QPushButton("&Cancelar", pnlBotao);
  btnCancelar->setObjectName("btnCancelar");
  btnCancelar->setAutoDefault(false);
  connect(btnSalvar, &QPushButton::clicked, actGravar, &QAction::trigger);
  connect(btnCancelar, &QPushButton::clicked, actCancelar, &QAction::trigger);
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  layout->addWidget(pnlBotao);
}

// Marks the mode as applied so the first show does not apply it again. Only children that exist at
// this moment are reached, so call it once the controls are made.
void TfrmFormSkinEdit::SetModo(int valor) {
  Modo = valor;
  HabilitarComponentes(valor);
  modoAplicado_ = true;
}

// Modes 0 and 1 enable, other values disable. Matching children are set without regard to their
// earlier state, so a control that must stay disabled while editing has to be disabled after this
// call.
void TfrmFormSkinEdit::HabilitarComponentes(int modo) {
  const bool habilitado = modo == 0 || modo == 1;
  actGravar->setEnabled(habilitado);
  btnSalvar->setEnabled(habilitado);
  for (QWidget* w : findChildren<QWidget*>()) {
    // Cancel stays usable in view mode; the save button was set above.
    if (w == btnCancelar || w->parentWidget() == pnlBotao) continue;
    const bool edicao = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                        qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QPushButton*>(w) ||
                        qobject_cast<QToolButton*>(w) || qobject_cast<QTableView*>(w) || qobject_cast<QGroupBox*>(w) ||
                        qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
                        qobject_cast<QTabWidget*>(w) || qobject_cast<QStackedWidget*>(w);
    const auto* arvore = qobject_cast<QTreeView*>(w);
    // A tree is left as it is, so it can still be browsed in view mode, unless its context menu
    // policy was changed to one that offers a menu another way.
    const bool arvoreComMenu = arvore && arvore->contextMenuPolicy() != Qt::DefaultContextMenu &&
                               arvore->contextMenuPolicy() != Qt::NoContextMenu;
    // A combo box's own line edit follows its box.
    if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget())) continue;
    if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
    if (edicao || arvoreComMenu) w->setEnabled(habilitado);
  }
}

// The types are tested in turn; QDateEdit and QTimeEdit derive from QDateTimeEdit and are taken by
// its branch. A control of another type is remembered and tagged but writes nothing. Only the
// pointer is kept, so the control must outlive later calls to ExibirCampos.
void TfrmFormSkinEdit::Ligar(QWidget* controle, const std::string& campo) {
  ligacoes_.push_back({controle, campo});
  controle->setProperty("campo", QString::fromStdString(campo));
  if (auto* e = qobject_cast<QLineEdit*>(controle)) {
    // An upper-case edit replaces the typed text after this signal (or before it, by the order
    // the two were set up): the field takes the text as the edit shows it.
    connect(e, &QLineEdit::textEdited, this, [this, campo, e](const QString& digitado) {
      const QString t = EditEmMaiusculas(e) ? MaiusculasAZ(digitado) : digitado;
      // An emptied line edit writes null, whereas an emptied memo writes an empty text.
      Escrever(campo, t.isEmpty() ? Valor() : Valor(t.toStdString()));
    });
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(controle)) {
    connect(m, &QPlainTextEdit::textChanged, this,
            [this, campo, m] { Escrever(campo, m->toPlainText().toStdString()); });
  } else if (auto* m = qobject_cast<QTextEdit*>(controle)) {
    connect(m, &QTextEdit::textChanged, this, [this, campo, m] { Escrever(campo, m->toPlainText().toStdString()); });
  } else if (auto* s = qobject_cast<QSpinBox*>(controle)) {
    connect(s, &QSpinBox::valueChanged, this, [this, campo](int v) { Escrever(campo, v); });
  } else if (auto* d = qobject_cast<QDateTimeEdit*>(controle)) {
    connect(d, &QDateTimeEdit::dateTimeChanged, this,
            [this, campo](const QDateTime& q) { Escrever(campo, DeQDateTime(q)); });
  } else if (auto* c = qobject_cast<QComboBox*>(controle)) {
    connect(c, &QComboBox::currentTextChanged, this,
            [this, campo](const QString& t) { Escrever(campo, t.toStdString()); });
  } else if (auto* c = qobject_cast<QCheckBox*>(controle)) {
    connect(c, &QCheckBox::toggled, this, [this, campo](bool v) { Escrever(campo, v ? "T" : "F"); });
  }
}

void TfrmFormSkinEdit::Escrever(const std::string& campo, Valor valor) {
  if (exibindo_ || !dsEdicao_ || !dsEdicao_->Ativa()) return;
  if (!EmEdicao(*dsEdicao_)) {
    if (dsEdicao_->Vazia()) return;
    dsEdicao_->Editar();
    // Runs before the new value is written, so the descendant still finds the field's old value
    // here.
    AposEditar(campo);
  }
  try {
    dsEdicao_->DefinirValor(campo, std::move(valor));
  } catch (const std::exception&) {
    // A text that is not yet a number or a date: the field keeps its value until it is.
  }
}

void TfrmFormSkinEdit::ExibirCampos() {
  if (!dsEdicao_ || !dsEdicao_->Ativa()) return;
  // setValue, setChecked and similar calls emit the signals connected in Ligar; without the flag,
  // merely showing a row would put it in edit state.
  exibindo_ = true;
  for (const auto& l : ligacoes_) {
    // A binding whose field the open table does not have is passed over, leaving its control
    // untouched.
    if (dsEdicao_->IndiceCampo(l.Campo) < 0) continue;
    const Valor& v = dsEdicao_->ValorCampo(l.Campo);
    const QString texto = QString::fromStdString(v.Nulo() ? std::string() : v.ComoTexto());
    if (auto* e = qobject_cast<QLineEdit*>(l.Controle)) {
      e->setText(texto);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(l.Controle)) {
      m->setPlainText(texto);
    } else if (auto* m = qobject_cast<QTextEdit*>(l.Controle)) {
      m->setPlainText(texto);
    } else if (auto* s = qobject_cast<QSpinBox*>(l.Controle)) {
      s->setValue(v.Nulo() ? 0 : static_cast<int>(v.ComoInteiro()));
    } else if (auto* d = qobject_cast<QDateTimeEdit*>(l.Controle)) {
      // A date control has no empty state, so a null leaves its display alone.
      if (!v.Nulo()) d->setDateTime(ParaQDateTime(v.ComoDecimal()));
    } else if (auto* c = qobject_cast<QComboBox*>(l.Controle)) {
      c->setCurrentText(texto);
    } else if (auto* c = qobject_cast<QCheckBox*>(l.Controle)) {
      c->setChecked(texto == "T");
    }
  }
  exibindo_ = false;
}

// The result is Accepted even when there was nothing to save, so a caller learns from Salvou
// whether a row was posted. An exception while posting or applying skips done(), which is what
// keeps the dialog open.
void TfrmFormSkinEdit::actGravarExecute() {
  if (dsEdicao_ && dsEdicao_->Ativa()) {
    // Pending changes with the row out of edit state would fail the test below and not be applied;
    // editing the row again lets them through.
    if (dsEdicao_->TemAlteracoesPendentes() && !EmEdicao(*dsEdicao_) && !dsEdicao_->Vazia()) dsEdicao_->Editar();
    Salvou = EmEdicao(*dsEdicao_);
    if (Salvou) {
      dsEdicao_->Gravar();
      dsEdicao_->AplicarAtualizacoes();
      // Read back after the apply, so Codigo follows the saved record; a table without a CODIGO
      // field leaves it unchanged.
      if (dsEdicao_->IndiceCampo("CODIGO") >= 0)
        Codigo = static_cast<int>(dsEdicao_->ValorCampo("CODIGO").ComoInteiro());
    }
  } else {
    Salvou = false;
  }
  done(QDialog::Accepted);
}

// The button and Ctrl+S both arrive here through actGravar. The exception is caught because it
// must not travel through Qt's signal dispatch; code calling actGravarExecute directly handles
// errors itself.
void TfrmFormSkinEdit::Gravar() {
  if (!actGravar->isEnabled()) return;
  try {
    actGravarExecute();
  } catch (const std::exception& e) {
    RegistrarErroCritico(std::string(NomeClasseExcecao(e)) + ": " + e.what());
  }
}

bool TfrmFormSkinEdit::PodeFechar() {
  if (!dsEdicao_ || !dsEdicao_->Ativa()) return true;
  // A row being inserted asks even if untouched, pending changes ask in any state, and an edited
  // row asks only when a field differs. With nothing pending, "A" typed into "AB" and back to "A"
  // closes without a question.
  const bool alterado = dsEdicao_->Estado() == EstadoTabela::Insercao || dsEdicao_->TemAlteracoesPendentes() ||
                        (dsEdicao_->Estado() == EstadoTabela::Edicao && RegistroDifere(*dsEdicao_));
  if (alterado) {
    if (!PerguntarSimNao("Tem certeza de que deseja abandonar as alterações?", this)) return false;
    // The open row is dropped first, then whatever was posted but not yet applied.
    dsEdicao_->Cancelar();
    if (dsEdicao_->TemAlteracoesPendentes()) dsEdicao_->CancelarAlteracoes();
    return true;
  }
  try {
    if (EmEdicao(*dsEdicao_)) dsEdicao_->Cancelar();
    if (dsEdicao_->TemAlteracoesPendentes()) dsEdicao_->CancelarAlteracoes();
  } catch (const std::exception&) {
    // A failure to undo is logged and the dialog may still close, so the user is not held in it.
    RegistrarErroCritico("Erro ao fechar a tela " + objectName().toStdString());
  }
  return true;
}

bool TfrmFormSkinEdit::event(QEvent* e) {
  if (e->type() == kEventoCarregarDados) {
    // The constructors have finished by now, so the virtual call reaches the descendant's
    // override.
    CarregarDados();
    return true;
  }
  return TfrmFormSkin::event(e);
}

// The filter is installed at every show, which covers children made since the last one. Qt does
// not keep the same filter twice on an object, so a key is still handled once.
void TfrmFormSkinEdit::showEvent(QShowEvent* e) {
  if (!modoAplicado_) SetModo(Modo);
  // The form sees the keys before its controls.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  TfrmFormSkin::showEvent(e);
}

bool TfrmFormSkinEdit::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return TfrmFormSkin::eventFilter(alvo, e);
  auto* k = static_cast<QKeyEvent*>(e);
  if (k->key() == Qt::Key_Escape) {
    actCancelarExecute();
    // Stopping the key here keeps QDialog's own Esc handling from running as well.
    return true;
  }
  if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
    // The meta-object tests match the exact class: in a QTableView subclass with its own Q_OBJECT,
    // Enter moves the focus on unless a parent test matches.
    QWidget* foco = focusWidget();
    // Inside a grid or a memo the key is only swallowed.
    const bool grade = foco && (foco->metaObject() == &QTableView::staticMetaObject ||
                                foco->metaObject() == &QPlainTextEdit::staticMetaObject ||
                                foco->metaObject() == &QTextEdit::staticMetaObject ||
                                qobject_cast<QAbstractItemView*>(foco->parentWidget()) ||
                                qobject_cast<QPlainTextEdit*>(foco->parentWidget()));
    if (!grade) focusNextChild();
    return true;
  }
  return TfrmFormSkin::eventFilter(alvo, e);
}

}  // namespace cliente
