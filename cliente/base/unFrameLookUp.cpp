/*
 * Lets the user pick a row of a list table by typing the start of its description, and writes the
 * row's key into the host's record. The first typed character sets digitado_ and clears the key; a
 * search fills the result list and leaves ListSource open; choosing a row writes the key, closes
 * the table and resets digitado_. That flag links the steps: without it a choice changes the text
 * alone, and with it, leaving the edit for anything but the result list starts the search again.
 * Key presses arrive through an event filter and focus moves through the application's
 * focusChanged signal.
 */
#include "cliente/base/unFrameLookUp.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace cliente {

using tabelas::EstadoTabela;
using tabelas::OperadorWhere;
using tabelas::Valor;

namespace {

bool EmEdicao(const tabelas::Tabela& t) {
  return t.Estado() == EstadoTabela::Edicao || t.Estado() == EstadoTabela::Insercao;
}

// The hour-glass while the list is read; back to the arrow however the read ends.
struct TCursorEspera {
  TCursorEspera() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TCursorEspera() { QGuiApplication::restoreOverrideCursor(); }
};

// The item data role that keeps each result row's key, as text, beside the description shown.
constexpr int kPapelChave = Qt::UserRole + 1;

}  // namespace

TfrmBusca::TfrmBusca(QWidget* pai) : QFrame(pai) {
  setObjectName("frmBusca");
  auto* vertical = new QVBoxLayout(this);
  vertical->setContentsMargins(0, 0, 0, 0);
  vertical->setSpacing(0);

  pnlFiltro = new QWidget(this);
  pnlFiltro->setObjectName("pnlFiltro");
  pnlFiltro->setFixedHeight(kAlturaRecolhido);
  auto* linha = new QHBoxLayout(pnlFiltro);
  linha->setContentsMargins(0, 0, 0, 0);
  linha->setSpacing(1);
  actFiltrar = new QAction("Filtrar", this);
  actFiltrar->setObjectName("actFiltrar");
  actFiltrar->setToolTip("Filtrar Dados");
  actEditar = new QAction("Editar", this);
  actEditar->setObjectName("actEditar");
  actEditar->setToolTip("Editar Seleção Atual");
  actInserir = new QAction("Inserir", this);
  actInserir->setObjectName("actInserir");
  actInserir->setToolTip("Inserir Novo Registro");
  btnFiltrar = new QToolButton(pnlFiltro);
  btnFiltrar->setObjectName("btnFiltrar");
  btnFiltrar->setDefaultAction(actFiltrar);
  edtDescricao = new QLineEdit(pnlFiltro);
  edtDescricao->setObjectName("edtDescricao");
  btnEditar = new QToolButton(pnlFiltro);
  btnEditar->setObjectName("btnEditar");
  btnEditar->setDefaultAction(actEditar);
  btnInserir = new QToolButton(pnlFiltro);
  btnInserir->setObjectName("btnInserir");
  btnInserir->setDefaultAction(actInserir);
  linha->addWidget(btnFiltrar);
  linha->addWidget(edtDescricao, 1);
  linha->addWidget(btnEditar);
  linha->addWidget(btnInserir);
  vertical->addWidget(pnlFiltro);

  pnlResposta = new QWidget(this);
  pnlResposta->setObjectName("pnlResposta");
  auto* resposta = new QVBoxLayout(pnlResposta);
  resposta->setContentsMargins(0, 0, 0, 0);
  lbxResultado = new QListWidget(pnlResposta);
  lbxResultado->setObjectName("lbxResultado");
  // One line a name: the list need not measure each of thousands of rows.
  lbxResultado->setUniformItemSizes(true);
  resposta->addWidget(lbxResultado);
  vertical->addWidget(pnlResposta, 1);
  pnlResposta->hide();
  // Folded, the frame is as tall as the filter bar, 25. Unfolded to 165, with no margins or
  // spacing, it leaves 140 for the result list.
  setFixedHeight(kAlturaRecolhido);

  connect(actFiltrar, &QAction::triggered, this, [this] { actFiltrarExecute(); });
  // Only what the user types counts as typing; the texts the frame shows itself do not.
  connect(edtDescricao, &QLineEdit::textEdited, this, [this] { edtDescricaoChange(); });
  connect(lbxResultado, &QListWidget::itemDoubleClicked, this, [this] {
    if (lbxResultado->currentItem()) Escolher();
  });
  edtDescricao->installEventFilter(this);
  lbxResultado->installEventFilter(this);
  // The application-wide signal gives both the widget left and the one entered, which AoMudarFoco
  // needs to tell a move inside the frame from a move out of it.
  connect(qApp, &QApplication::focusChanged, this, &TfrmBusca::AoMudarFoco);
}

// The child widgets are destroyed later, in the base destructor, and may move the focus then; by
// that time the slot would run on an object whose own members are gone.
TfrmBusca::~TfrmBusca() { disconnect(qApp, &QApplication::focusChanged, this, &TfrmBusca::AoMudarFoco); }

void TfrmBusca::SetSkinData(const QString& folhaEstilo) {
  for (QWidget* w : findChildren<QWidget*>()) w->setStyleSheet(folhaEstilo);
}

// Reads the single row whose key equals chave, shows its description and closes the table again.
// The host's record is written only if typing was pending, so an ordinary load does not put it in
// edit state. When no row matches, the text stays as it was and actEditar is disabled. On an
// exception the list is folded, the table closed and digitado_ reset before the error goes on to
// the caller.
void TfrmBusca::Carregar(int64_t chave, bool habilitado) {
  if (!ListSource) return;
  habilitado_ = habilitado;
  try {
    if (ListSource->Ativa()) ListSource->Fechar();
    ListSource->LimparCondicoes();
    ListSource->AdicionarCondicao(keyField_, OperadorWhere::Igual, Valor(static_cast<long long>(chave)));
    ListSource->Abrir();
    const bool achou = !ListSource->Vazia();
    if (achou) {
      edtDescricao->setText(QString::fromStdString(ListSource->ValorCampo(listField_).ComoTexto()));
      if (digitado_) {
        chave_ = Valor(static_cast<long long>(chave));
        EscreverChave(chave_);
      }
    }
    edtDescricao->setEnabled(habilitado);
    actEditar->setEnabled(habilitado && achou);
    actFiltrar->setEnabled(habilitado);
    actInserir->setEnabled(habilitado);
  } catch (...) {
    Recolher();
    if (ListSource->Ativa()) ListSource->Fechar();
    digitado_ = false;
    throw;
  }
  Recolher();
  ListSource->Fechar();
  digitado_ = false;
}

void TfrmBusca::EscreverChave(const Valor& chave) {
  if (!DataSource || dataField_.empty()) return;
  // Only a browsing record needs Editar(); one being inserted or edited already takes the value.
  if (DataSource->Estado() == EstadoTabela::Navegacao) DataSource->Editar();
  DataSource->DefinirValor(dataField_, chave);
}

// Acts on the first edit after a choice. Typing "ABC" clears the host's key at "A"; "B" and "C"
// stop at the digitado_ test. Nothing happens either while the host's record is not being edited
// or inserted.
void TfrmBusca::edtDescricaoChange() {
  if (!DataSource || !EmEdicao(*DataSource) || digitado_) return;
  digitado_ = true;
  chave_ = Valor();
  EscreverChave(chave_);
  if (btnEditar->isVisible()) actEditar->setEnabled(true);
}

void TfrmBusca::actFiltrarExecute() {
  if (!habilitado_ || !ListSource) return;
  bool achou = false;
  {
    TCursorEspera espera;
    // Disabled while it is refilled; both the normal and the exception path have to enable it
    // again, or it could not take the focus below.
    lbxResultado->setEnabled(false);
    lbxResultado->clear();
    try {
      if (ListSource->Ativa()) ListSource->Fechar();
      ListSource->LimparCondicoes();
      // Blank text adds no condition, so every row is read. Other text is passed with its spaces,
      // as only the test trims it.
      const QString texto = edtDescricao->text();
      // A prefix match on the description: the text travels as the condition's value.
      if (!texto.trimmed().isEmpty())
        ListSource->AdicionarCondicao(listField_, OperadorWhere::ComecaCom, Valor(texto.toStdString()));
      ListSource->Abrir();
      ListSource->OrdenarPor(listField_);
      const int campoChave = ListSource->IndiceCampo(keyField_);
      const int campoLista = ListSource->IndiceCampo(listField_);
      const int linhas = ListSource->QuantidadeRegistros();
      // The names in one insertion, then each row's key: the list lays its rows out once.
      QStringList nomes;
      nomes.reserve(linhas);
      for (int n = 1; n <= linhas; ++n)
        nomes << QString::fromStdString(ListSource->ValorNaLinha(n, campoLista).ComoTexto());
      lbxResultado->addItems(nomes);
      // Table rows count from 1 and list items from 0, so row 1 gives its key to item 0. Nothing
      // may reorder the table between the two loops, or names and keys would no longer match.
      for (int n = 1; n <= linhas; ++n)
        lbxResultado->item(n - 1)->setData(kPapelChave,
                                           QString::fromStdString(ListSource->ValorNaLinha(n, campoChave).ComoTexto()));
      achou = linhas > 0;
      if (achou) {
        ListSource->Primeiro();
        // With the first row current, a second Enter chooses it without any arrow key.
        lbxResultado->setCurrentRow(0);
      }
    } catch (...) {
      lbxResultado->setEnabled(true);
      throw;
    }
    lbxResultado->setEnabled(true);
  }
  if (btnEditar->isVisible()) actEditar->setEnabled(achou);
  Expandir();
  // Comes after Expandir() because a hidden widget cannot take the focus. AoMudarFoco sees the
  // list as the new widget and does not start another search.
  lbxResultado->setFocus();
}

// The key goes to the host only if something was typed. digitado_ is reset before the focus
// returns to the edit, so leaving the edit afterwards does not search again.
void TfrmBusca::Escolher() {
  auto* item = lbxResultado->currentItem();
  if (!item) return;
  edtDescricao->setText(item->text());
  if (digitado_) {
    chave_ = Valor(item->data(kPapelChave).toString().toStdString());
    EscreverChave(chave_);
  }
  if (ListSource && ListSource->Ativa()) ListSource->Fechar();
  digitado_ = false;
  Recolher();
  edtDescricao->setFocus();
}

// Text left without a choice gives no key: the host's field is set to null and the search takes
// the focus to the result list.
void TfrmBusca::edtDescricaoExit() {
  if (!digitado_) return;
  chave_ = Valor();
  EscreverChave(chave_);
  // The user must choose one of the rows the text gives.
  actFiltrarExecute();
}

void TfrmBusca::FrameExit() {
  Recolher();
  if (chave_.Nulo()) edtDescricao->clear();
}

// Pending text is handled first and returns early, so FrameExit does not clear it while the user
// still has to choose. Otherwise only a move from inside the frame to outside counts as leaving;
// novo is null when no widget of the application has the focus.
void TfrmBusca::AoMudarFoco(QWidget* antigo, QWidget* novo) {
  const bool dentroAntes = antigo && isAncestorOf(antigo);
  const bool dentroAgora = novo && isAncestorOf(novo);
  if (antigo == edtDescricao && novo != lbxResultado && digitado_) {
    edtDescricaoExit();
    return;
  }
  if (dentroAntes && !dentroAgora) FrameExit();
}

void TfrmBusca::Recolher() {
  pnlResposta->hide();
  setFixedHeight(kAlturaRecolhido);
}

void TfrmBusca::Expandir() {
  pnlResposta->show();
  setFixedHeight(kAlturaExpandido);
}

// Returning true consumes the key, so Enter does not also press the default button of a
// surrounding dialog and Escape folds the list without closing that dialog. Return and the
// keypad's Enter are separate key codes, hence the double test. Without a ListSource or list
// field, the edit's keys pass through untouched.
bool TfrmBusca::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    if (alvo == edtDescricao && ListSource && !listField_.empty()) {
      if (enter) {
        actFiltrarExecute();
        return true;
      }
      if (tecla == Qt::Key_Escape) {
        Recolher();
        return true;
      }
    } else if (alvo == lbxResultado) {
      if (enter) {
        if (lbxResultado->count() > 0) Escolher();
        return true;
      }
      if (tecla == Qt::Key_Escape) {
        Recolher();
        return true;
      }
    }
  }
  return QFrame::eventFilter(alvo, e);
}

}  // namespace cliente
