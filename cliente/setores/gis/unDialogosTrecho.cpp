/*
 * Holds four small modal dialogs of the route editor: two that confirm a new stretch, one that
 * edits a stretch's address data and one that asks for a pacman radius. Each builds its widgets by
 * hand through the shared helpers; the caller fills it through setters, runs it and reads the
 * getters afterwards. The stretch dialogs turn their radio buttons into the type codes "DS", "DN"
 * and "DM". Much of the remaining code steers the keyboard: a short timer or an event filter
 * decides where focus goes, so that a stretch can be confirmed without the mouse.
 */
#include "cliente/setores/gis/unDialogosTrecho.h"
#include "plataforma/base/excecoes_logicas.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace cliente {

namespace {

// The parent given here owns the widget and deletes it, so the dialogs need no cleanup of their
// own. The object name makes the widget findable by name.
template <class W>
W* Novo(QWidget* pai, const char* nome) {
  auto* w = new W(pai);
  w->setObjectName(nome);
  return w;
}

QLabel* Rotulo(QWidget* pai, const char* nome, const QString& texto) {
  auto* l = Novo<QLabel>(pai, nome);
  l->setText(texto);
  return l;
}

QRadioButton* Radio(QWidget* pai, const char* nome, const QString& texto) {
  auto* r = Novo<QRadioButton>(pai, nome);
  r->setText(texto);
  return r;
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto) {
  auto* b = Novo<QPushButton>(pai, nome);
  b->setText(texto);
  // Turns off the auto-default that push buttons get inside a dialog. Enter then presses a button
  // through the dialog only where setDefault(true) is called.
  b->setAutoDefault(false);
  return b;
}

// Esc closes the dialog with Cancel.
QAction* AcaoCancelar(QDialog* d) {
  auto* a = new QAction(d);
  a->setObjectName("actCancelar");
  a->setShortcut(Qt::Key_Escape);
  d->addAction(a);
  QObject::connect(a, &QAction::triggered, d, &QDialog::reject);
  return a;
}

bool Enter(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const int k = static_cast<QKeyEvent*>(e)->key();
  // Qt reports the main key as Key_Return and the keypad's as Key_Enter, so both are tested.
  return k == Qt::Key_Return || k == Qt::Key_Enter;
}

QString Metros(int metros) { return QString::number(metros) + QStringLiteral(" m"); }

// Memory of the last non-empty value given to an address edit.
void Lembrar(QLineEdit* edit, QString& ultimo, const QString& texto) {
  // After "Centro", an empty text shows "Centro" again. What the user types is not remembered,
  // since ultimo changes only here; with nothing remembered yet, the edit becomes empty.
  if (!texto.isEmpty()) {
    edit->setText(texto);
    ultimo = texto;
  } else {
    edit->setText(ultimo);
  }
}

}  // namespace

QString TipoDosRadios(const QRadioButton* coleta, const QRadioButton* deslocamento) {
  // The manual type is the fallback, so it needs no radio of its own among the parameters.
  if (coleta->isChecked()) return QStringLiteral("DS");
  if (deslocamento->isChecked()) return QStringLiteral("DN");
  return QStringLiteral("DM");
}

void PosicionarNoRodape(QWidget* dialogo) {
  QWidget* dono = dialogo->parentWidget();
  // Without an owner there is nothing to align to, and the dialog stays where it was placed.
  if (!dono) return;
  // Centred across the owner and 35 pixels above its bottom edge. For an owner of 1000 x 700 and a
  // dialog of 252 x 118, x is 374 and y is 547.
  const int x = static_cast<int>(std::lround(dono->width() / 2.0 - dialogo->width() / 2.0));
  const int y = dono->height() - dialogo->height() - 35;
  // The dialog is a window of its own, so move expects screen coordinates, while x and y are
  // relative to the owner.
  dialogo->move(dono->mapToGlobal(QPoint(x, y)));
}

// ------------------------------------------------------------------ TfrmGISGeocode

TfrmGISGeocode::TfrmGISGeocode(QWidget* dono) : TfrmFormSkin(dono, QStringLiteral("TfrmGISGeocode")) {
  setWindowTitle(QStringLiteral("Confirmar Trecho"));
  setModal(true);
  resize(252, 118);
  auto* raiz = new QVBoxLayout(this);
  bsSkinPageControl1 = Novo<QTabWidget>(this, "bsSkinPageControl1");
  bsSkinPageControl1->setTabPosition(QTabWidget::West);
  auto* segmento = Novo<QWidget>(bsSkinPageControl1, "bsSkinTabSheet1");
  auto* transversais = Novo<QWidget>(bsSkinPageControl1, "bsSkinTabSheet2");
  bsSkinPageControl1->addTab(segmento, QStringLiteral("Segmento"));
  bsSkinPageControl1->addTab(transversais, QStringLiteral("Transversais"));
  raiz->addWidget(bsSkinPageControl1);

  auto* g1 = new QGridLayout(segmento);
  // The text is a placeholder until SetDistancia writes the real length.
  edtDistancia = Rotulo(segmento, "edtDistancia", QStringLiteral("9999 m"));
  edtDistancia->setAlignment(Qt::AlignCenter);
  edtTipo = Rotulo(segmento, "edtTipo", QStringLiteral("Coleta"));
  edtTipo->setAlignment(Qt::AlignCenter);
  rdColeta = Radio(segmento, "rdColeta", QStringLiteral("Coleta"));
  rdDeslocamento = Radio(segmento, "rdDeslocamento", QStringLiteral("Deslocamento"));
  rdManual = Radio(segmento, "rdManual", QStringLiteral("Manual"));
  rdColeta->setChecked(true);
  edtRua = Novo<QLineEdit>(segmento, "edtRua");
  g1->addWidget(edtDistancia, 0, 0);
  g1->addWidget(edtTipo, 0, 1, 1, 2);
  g1->addWidget(rdColeta, 1, 0);
  g1->addWidget(rdDeslocamento, 1, 1);
  g1->addWidget(rdManual, 1, 2);
  g1->addWidget(edtRua, 2, 0, 1, 3);
  // The clicked signal comes from the user and not from setChecked, so choosing a type in code
  // does not run rdColetaClick.
  for (QRadioButton* r : {rdColeta, rdDeslocamento, rdManual})
    connect(r, &QRadioButton::clicked, this, [this, r] { rdColetaClick(r); });

  auto* g2 = new QGridLayout(transversais);
  edtAnterior = Novo<QLineEdit>(transversais, "edtAnterior");
  edtPosterior = Novo<QLineEdit>(transversais, "edtPosterior");
  g2->addWidget(Rotulo(transversais, "bsSkinStdLabel1", QStringLiteral("Início")), 0, 0);
  g2->addWidget(edtAnterior, 0, 1);
  g2->addWidget(Rotulo(transversais, "bsSkinStdLabel2", QStringLiteral("Fim")), 1, 0);
  g2->addWidget(edtPosterior, 1, 1);

  auto* pnlBotao = Novo<QWidget>(this, "pnlBotao");
  auto* botoes = new QHBoxLayout(pnlBotao);
  botoes->setContentsMargins(0, 0, 0, 0);
  btnCancelar = Botao(pnlBotao, "btnCancelar", QStringLiteral("&Cancelar"));
  btnSalvar = Botao(pnlBotao, "btnSalvar", QStringLiteral("&Salvar"));
  // With Salvar as the default button, Enter in one of the edits accepts the dialog.
  btnSalvar->setDefault(true);
  botoes->addStretch(1);
  botoes->addWidget(btnCancelar);
  botoes->addWidget(btnSalvar);
  raiz->addWidget(pnlBotao);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSalvar, &QPushButton::clicked, this, &QDialog::accept);
  actCancelar = AcaoCancelar(this);

  tmr = new QTimer(this);
  tmr->setObjectName("tmr");
  tmr->setInterval(10);
  // Fires once per start. showEvent starts it, and the focus moves to Salvar about 10 ms later,
  // once the event loop runs again and the show handling is over.
  tmr->setSingleShot(true);
  connect(tmr, &QTimer::timeout, this, [this] { btnSalvar->setFocus(); });
}

QString TfrmGISGeocode::GetAnterior() const { return edtAnterior->text(); }
void TfrmGISGeocode::SetAnterior(const QString& texto) { edtAnterior->setText(texto); }
QString TfrmGISGeocode::GetPosterior() const { return edtPosterior->text(); }
void TfrmGISGeocode::SetPosterior(const QString& texto) { edtPosterior->setText(texto); }
QString TfrmGISGeocode::GetRua() const { return edtRua->text(); }
void TfrmGISGeocode::SetRua(const QString& texto) { edtRua->setText(texto); }
void TfrmGISGeocode::SetDistancia(int metros) { edtDistancia->setText(Metros(metros)); }

QString TfrmGISGeocode::GetTipo() const {
  // The radios share a parent and so exclude each other; when neither of the first two is checked,
  // the answer is "DM".
  if (rdColeta->isChecked()) return QStringLiteral("DS");
  if (rdDeslocamento->isChecked()) return QStringLiteral("DN");
  return QStringLiteral("DM");
}

void TfrmGISGeocode::SetTipo(const QString& tipo) {
  // A code other than "DS", "DN" or "DM" gives a null pointer, and the dialog then keeps its
  // present type.
  QRadioButton* r = tipo == "DS" ? rdColeta : tipo == "DN" ? rdDeslocamento : tipo == "DM" ? rdManual : nullptr;
  if (!r) return;
  // Checking from code must not move the focus the way a click does.
  const QSignalBlocker bloqueio(r);
  r->setChecked(true);
  // The label has to be set here as well, because rdColetaClick does not run for a change made in
  // code.
  edtTipo->setText(r->text());
}

// Serves all three radios. Once the type is chosen, the focus goes to Salvar, so that Enter
// confirms the stretch.
void TfrmGISGeocode::rdColetaClick(QRadioButton* radio) {
  edtTipo->setText(radio->text());
  btnSalvar->setFocus();
}

void TfrmGISGeocode::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  // The place is worked out at each showing, since the owner may have been moved or resized in
  // between.
  PosicionarNoRodape(this);
  tmr->start();
}

// ------------------------------------------------------------------ TfrmGISTransversais

TfrmGISTransversais::TfrmGISTransversais(QWidget* dono) : TfrmFormSkin(dono, QStringLiteral("TfrmGISTransversais")) {
  setWindowTitle(QStringLiteral("Confirmar Trecho"));
  setModal(true);
  resize(231, 156);
  auto* g = new QGridLayout(this);
  edtTipo = Rotulo(this, "edtTipo", QStringLiteral("Deslocamento"));
  edtDistancia = Rotulo(this, "edtDistancia", QStringLiteral("9999 m"));
  edtAnterior = Novo<QLineEdit>(this, "edtAnterior");
  edtPosterior = Novo<QLineEdit>(this, "edtPosterior");
  edtRua = Novo<QLineEdit>(this, "edtRua");
  rdDeslocamento = Radio(this, "rdDeslocamento", QStringLiteral("Deslocamento"));
  rdManual = Radio(this, "rdManual", QStringLiteral("Manual"));
  rdColeta = Radio(this, "rdColeta", QStringLiteral("Coleta"));
  rdColeta->setChecked(true);
  g->addWidget(edtTipo, 0, 0, 1, 2);
  g->addWidget(edtDistancia, 0, 2);
  g->addWidget(Rotulo(this, "lblRua", QStringLiteral("Rua")), 1, 0);
  g->addWidget(edtRua, 1, 1, 1, 2);
  g->addWidget(Rotulo(this, "lblT1", QStringLiteral("T1")), 2, 0);
  g->addWidget(edtAnterior, 2, 1, 1, 2);
  g->addWidget(Rotulo(this, "lblT2", QStringLiteral("T2")), 3, 0);
  g->addWidget(edtPosterior, 3, 1, 1, 2);
  g->addWidget(rdColeta, 4, 0);
  g->addWidget(rdDeslocamento, 4, 1);
  g->addWidget(rdManual, 4, 2);
  // Neither button is made the default here, unlike in TfrmGISGeocode: in this dialog Enter moves
  // through the fields, as eventFilter arranges.
  btnCancelar = Botao(this, "btnCancelar", QStringLiteral("&Cancelar"));
  btnSalvar = Botao(this, "btnSalvar", QStringLiteral("&Salvar"));
  g->addWidget(btnCancelar, 5, 1);
  g->addWidget(btnSalvar, 5, 2);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSalvar, &QPushButton::clicked, this, &QDialog::accept);
  actCancelar = AcaoCancelar(this);
  // The order Enter walks: street, then the two cross streets, then the types.
  setTabOrder(edtRua, edtAnterior);
  setTabOrder(edtAnterior, edtPosterior);
  setTabOrder(edtPosterior, rdColeta);
  // The filter sits on the edits and radios, not on the buttons, so Enter on a button is not
  // intercepted.
  for (QWidget* w :
       std::initializer_list<QWidget*>{edtAnterior, edtPosterior, edtRua, rdDeslocamento, rdManual, rdColeta})
    w->installEventFilter(this);
  for (QRadioButton* r : {rdColeta, rdDeslocamento, rdManual})
    connect(r, &QRadioButton::clicked, this, [this, r] { rdColetaClick(r); });
}

QString TfrmGISTransversais::GetAnterior() const { return edtAnterior->text(); }
QString TfrmGISTransversais::GetPosterior() const { return edtPosterior->text(); }
QString TfrmGISTransversais::GetRua() const { return edtRua->text(); }
void TfrmGISTransversais::SetDistancia(int metros) { edtDistancia->setText(Metros(metros)); }

void TfrmGISTransversais::rdColetaClick(QRadioButton* radio) {
  edtTipo->setText(radio->text());
  btnSalvar->setFocus();
}

void TfrmGISTransversais::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  // Each showing starts again with the collection type, whatever was chosen last time. The three
  // street edits are not touched here.
  rdColeta->setChecked(true);
  PosicionarNoRodape(this);
  // Typing starts at the street, the first stop of the tab order set in the constructor.
  edtRua->setFocus();
}

bool TfrmGISTransversais::eventFilter(QObject* objeto, QEvent* e) {
  if (Enter(e)) {
    // Enter on a radio selects it and jumps to Salvar, skipping the remaining radios. Returning
    // true consumes the key, so the radio does not see it.
    if (auto* r = qobject_cast<QRadioButton*>(objeto)) {
      r->setChecked(true);
      btnSalvar->setFocus();
      return true;
    }
    if (qobject_cast<QLineEdit*>(objeto)) {
      // Follows the tab order: from the street to the two cross streets, and from the last of them
      // to rdColeta.
      focusNextChild();
      return true;
    }
  }
  return TfrmFormSkin::eventFilter(objeto, e);
}

// ------------------------------------------------------------------ TfrmAreaRotaTrechoEdita

TfrmAreaRotaTrechoEdita::TfrmAreaRotaTrechoEdita(QWidget* dono)
    : TfrmFormSkin(dono, QStringLiteral("TfrmAreaRotaTrechoEdita")) {
  setWindowTitle(QStringLiteral("Edição de Pontos"));
  setModal(true);
  resize(234, 284);
  auto* g = new QGridLayout(this);
  edtRua = Novo<QLineEdit>(this, "edtRua");
  edtBairro = Novo<QLineEdit>(this, "edtBairro");
  edtCidade = Novo<QLineEdit>(this, "edtCidade");
  edtDistancia = Novo<QLineEdit>(this, "edtDistancia");
  // The distance is shown but cannot be typed. A disabled widget takes no focus, so Enter in the
  // city edit goes on to the postal code.
  edtDistancia->setEnabled(false);
  edtCEP = Novo<QLineEdit>(this, "edtCEP");
  // Counts the grid rows while the form is built. The five captions and edits take rows 0 to 9 in
  // turn, the radios row 10 and the buttons row 11, so a field added to the list pushes the rest
  // down.
  int linha = 0;
  for (const auto& [texto, edit] :
       std::initializer_list<std::pair<QString, QLineEdit*>>{{QStringLiteral("Rua"), edtRua},
                                                             {QStringLiteral("Bairro"), edtBairro},
                                                             {QStringLiteral("Cidade"), edtCidade},
                                                             {QStringLiteral("Distância (em metros)"), edtDistancia},
                                                             {QStringLiteral("CEP"), edtCEP}}) {
    g->addWidget(new QLabel(texto, this), linha++, 0, 1, 2);
    g->addWidget(edit, linha++, 0, 1, 2);
    // The filter consumes Enter inside the edits before the dialog sees it; otherwise the default
    // button would accept the dialog from the first field.
    edit->installEventFilter(this);
  }
  rdColeta = Radio(this, "rdColeta", QStringLiteral("Coleta"));
  rdDeslocamento = Radio(this, "rdDeslocamento", QStringLiteral("Deslocamento"));
  rdColeta->setChecked(true);
  g->addWidget(rdColeta, linha, 0);
  g->addWidget(rdDeslocamento, linha++, 1);
  btnCancelar = Botao(this, "btnCancelar", QStringLiteral("&Cancelar"));
  btnSalvar = Botao(this, "btnSalvar", QStringLiteral("&Salvar"));
  // As the default button, Salvar answers Enter when it has the focus, which the timer gives it
  // after the dialog appears.
  btnSalvar->setDefault(true);
  g->addWidget(btnCancelar, linha, 0);
  g->addWidget(btnSalvar, linha, 1);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSalvar, &QPushButton::clicked, this, &QDialog::accept);
  actCancelar = AcaoCancelar(this);
  tmr = new QTimer(this);
  tmr->setObjectName("tmr");
  tmr->setInterval(10);
  tmr->setSingleShot(true);
  connect(tmr, &QTimer::timeout, this, [this] { btnSalvar->setFocus(); });
}

// City, postal code and district go through Lembrar, so an empty value brings back the last one
// set. The street is written as given, and an empty one clears the edit.
void TfrmAreaRotaTrechoEdita::SetCidade(const QString& texto) { Lembrar(edtCidade, UltimaCidade, texto); }
void TfrmAreaRotaTrechoEdita::SetCEP(const QString& texto) { Lembrar(edtCEP, UltimoCEP, texto); }
void TfrmAreaRotaTrechoEdita::SetBairro(const QString& texto) { Lembrar(edtBairro, UltimoBairro, texto); }
void TfrmAreaRotaTrechoEdita::SetRua(const QString& texto) { edtRua->setText(texto); }
QString TfrmAreaRotaTrechoEdita::GetRua() const { return edtRua->text(); }
// Writes the bare number, without the " m" the other dialogs show, because GetDistancia parses
// this same text back.
void TfrmAreaRotaTrechoEdita::SetDistancia(int metros) { edtDistancia->setText(QString::number(metros)); }

int TfrmAreaRotaTrechoEdita::GetDistancia() const {
  bool ok = false;
  const int v = edtDistancia->text().trimmed().toInt(&ok);
  // Reached when the edit is empty or holds something other than an integer, for example when
  // SetDistancia was not called before. Callers must be ready for the exception.
  if (!ok) throw EArgumentException("'" + edtDistancia->text().toStdString() + "' is not a valid integer value");
  return v;
}

QString TfrmAreaRotaTrechoEdita::Tipo() const {
  // This dialog offers two types, so "DM" is not a possible answer.
  return rdColeta->isChecked() ? QStringLiteral("DS") : QStringLiteral("DN");
}

void TfrmAreaRotaTrechoEdita::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  // The type starts as collection at each showing, and the timer then moves the focus to Salvar.
  rdColeta->setChecked(true);
  tmr->start();
}

bool TfrmAreaRotaTrechoEdita::eventFilter(QObject* objeto, QEvent* e) {
  // Only the edits react: on them Enter goes to the next field, while on other widgets the event
  // takes its normal way.
  if (Enter(e) && qobject_cast<QLineEdit*>(objeto)) {
    focusNextChild();
    return true;
  }
  return TfrmFormSkin::eventFilter(objeto, e);
}

// ------------------------------------------------------------------ TfrmAlterarRaioPacman

TfrmAlterarRaioPacman::TfrmAlterarRaioPacman(QWidget* dono)
    : TfrmFormSkin(dono, QStringLiteral("TfrmAlterarRaioPacman")) {
  setWindowTitle(QStringLiteral("Alterar raio Pacman"));
  setModal(true);
  auto* g = new QGridLayout(this);
  lblRaio = Rotulo(this, "lblRaio", QStringLiteral("Raio"));
  edtRaio = Novo<QLineEdit>(this, "edtRaio");
  edtRaio->installEventFilter(this);
  btnSalvar = Botao(this, "btnSalvar", QStringLiteral("Aplicar"));
  btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"));
  g->addWidget(lblRaio, 0, 0);
  g->addWidget(edtRaio, 0, 1, 1, 2);
  g->addWidget(btnSalvar, 1, 1);
  g->addWidget(btnCancelar, 1, 2);
  // Goes through btnSalvarClick and not straight to accept, so an invalid radius keeps the dialog
  // open.
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<int> TfrmAlterarRaioPacman::LerRaio(const QString& texto) {
  bool ok = false;
  const int v = texto.trimmed().toInt(&ok);
  // " 25 " gives 25, while "25 m", "0", "-3" and an empty text give no value. A number too large
  // for int also fails, as toInt then reports an error.
  if (!ok || v < 1 || v > kRaioMaximo) return std::nullopt;
  return v;
}

// After the dialog was accepted with its text unchanged, this has a value, since LerRaio applies
// the same limits as btnSalvarClick.
std::optional<int> TfrmAlterarRaioPacman::Raio() const { return LerRaio(edtRaio->text()); }

void TfrmAlterarRaioPacman::btnSalvarClick() {
  bool ok = false;
  // The text is parsed here and not through LerRaio because the message depends on the reason:
  // with LerRaio a radius above the limit and a plain word would look the same. Both tests must
  // keep the same range.
  const int v = edtRaio->text().trimmed().toInt(&ok);
  if (ok && v >= 1 && v <= kRaioMaximo) {
    accept();
    return;
  }
  // A radius above the limit keeps the message users know; text, zero and negatives get their own
  // (they would otherwise reach the point as a radius no track can burn).
  if (ok && v > kRaioMaximo)
    Mensagem(QStringLiteral("Raio informado é maior que o raio permitido."), this);
  else
    Mensagem(QStringLiteral("Informe o raio em metros, um número inteiro de 1 a %1.").arg(kRaioMaximo), this);
  // Puts the user back in the edit after the message, provided it can take the focus.
  if (edtRaio->isEnabled() && edtRaio->isVisible()) edtRaio->setFocus();
}

bool TfrmAlterarRaioPacman::eventFilter(QObject* objeto, QEvent* e) {
  if (objeto == edtRaio && Enter(e)) {
    // Enter in the edit acts like the Aplicar button, checks included. The key is consumed, so it
    // does not travel on to the dialog.
    btnSalvarClick();
    return true;
  }
  return TfrmFormSkin::eventFilter(objeto, e);
}

}  // namespace cliente
