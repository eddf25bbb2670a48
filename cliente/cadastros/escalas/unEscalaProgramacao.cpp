/*
 * Shows a month as a grid of day cells and closes with Ok only for a selection and two times that
 * pass ConferirProgramacao. DiasSelecionados is the one source of the marks: clicks, arrow keys
 * and the check boxes change the set, then Atualizar copies it into the cells and decides whether
 * Ok is enabled. The cell delegate paints from the item data that Atualizar writes, not from the
 * set itself.
 */
#include "cliente/cadastros/escalas/unEscalaProgramacao.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cliente/cadastros/escalas/uRegrasEscalas.h"

namespace cliente {

namespace {

// Item role telling whether the cell's day is selected: Atualizar writes it and the delegate reads
// it.
constexpr int kPapelSelecionado = Qt::UserRole + 1;

// A selected day: a silver ellipse behind its number.
class TDesenhoDia : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
    if (indice.data(kPapelSelecionado).toBool()) {
      p->save();
      p->setRenderHint(QPainter::Antialiasing);
      p->setPen(Qt::NoPen);
      p->setBrush(QColor(0xC0, 0xC0, 0xC0));
      p->drawEllipse(opcao.rect.adjusted(1, 1, -1, -1));
      p->restore();
    }
    QStyleOptionViewItem o(opcao);
    // The grid's own current cell is not a chosen day. Without this the style's selection fill
    // would cover the ellipse and look like a mark.
    o.state &= ~QStyle::State_Selected;
    o.displayAlignment = Qt::AlignCenter;
    QStyledItemDelegate::paint(p, o, indice);
  }
};

}  // namespace

TfrmEscalaProgramacao::TfrmEscalaProgramacao(QWidget* dono, const QString& ano, const QString& mes)
    : TfrmFormSkin(dono, "TfrmEscalaProgramacao"), ano_(ano.toInt()), mes_(mes.toInt()) {
  setWindowTitle("Programação de Escalas");
  setModal(true);
  auto* v = new QVBoxLayout(this);
  grbMes = new QGroupBox(QString::fromStdString(escalas::NomeMes(mes_)) + " de " + ano, this);
  auto* g = new QVBoxLayout(grbMes);
  grdCalendario = new QTableWidget(escalas::LinhasCalendario(ano_, mes_), 7, grbMes);
  grdCalendario->setObjectName("grdCalendario");
  grdCalendario->setHorizontalHeaderLabels({"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"});
  grdCalendario->verticalHeader()->hide();
  grdCalendario->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdCalendario->setSelectionMode(QAbstractItemView::SingleSelection);
  grdCalendario->setItemDelegate(new TDesenhoDia(grdCalendario));
  for (int c = 0; c < 7; ++c) grdCalendario->setColumnWidth(c, 25);
  // Cells before day 1 and after the last day get no item, so code that walks the grid must expect
  // a null one.
  for (int l = 0; l < grdCalendario->rowCount(); ++l)
    for (int c = 0; c < 7; ++c)
      if (const int dia = escalas::DiaNaCelula(ano_, mes_, l, c))
        grdCalendario->setItem(l, c, new QTableWidgetItem(QString::number(dia)));
  grdCalendario->setMinimumWidth(7 * 25 + 4);
  g->addWidget(grdCalendario);
  v->addWidget(grbMes);

  auto hora = [this](const char* nome) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setInputMask("99:99;_");
    // Connected after the mask is set, because Atualizar uses both time edits and btnOk, which do
    // not all exist yet at this point.
    connect(e, &QLineEdit::textChanged, this, [this] { Atualizar(); });
    return e;
  };
  auto* campos = new QHBoxLayout();
  campos->addWidget(new QLabel("Início Turno", this));
  campos->addWidget(edtInicioTurno = hora("edtInicioTurno"));
  campos->addWidget(new QLabel("Duração", this));
  campos->addWidget(edtDuracao = hora("edtDuracao"));
  v->addLayout(campos);
  ckPares = new QCheckBox("Selecionar Dias Pares", this);
  ckImpares = new QCheckBox("Selecionar Dias Impares", this);
  ckDesmarcar = new QCheckBox("Desmarcar Todos", this);
  for (auto* c : {ckPares, ckImpares, ckDesmarcar}) {
    v->addWidget(c);
    // Unticking does nothing; ticking adds even or odd days, or empties the selection.
    connect(c, &QCheckBox::toggled, this, [this, c](bool ticado) {
      // The boxes act as commands and do not follow the set. One that stays ticked must be
      // unticked and ticked again to act a second time.
      if (!ticado) return;
      if (c == ckDesmarcar)
        DiasSelecionados.clear();
      else
        escalas::SelecionarPares(DiasSelecionados, ano_, mes_, c == ckPares);
      Atualizar();
    });
  }
  auto* botoes = new QHBoxLayout();
  botoes->addStretch();
  btnCancelar = new QPushButton("Cancelar", this);
  btnOk = new QPushButton("Ok", this);
  botoes->addWidget(btnCancelar);
  botoes->addWidget(btnOk);
  v->addLayout(botoes);
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(grdCalendario, &QTableWidget::cellClicked, this, [this](int l, int c) { SelecionarCelula(l, c); });
  // The keys choose too: the cell the arrows move to. A move made by the mouse or by the grid
  // itself (its first focus) is no choice; the click above is.
  connect(grdCalendario, &QTableWidget::currentCellChanged, this, [this](int l, int c) {
    if (teclado_ && l >= 0 && c >= 0) SelecionarCelula(l, c);
  });
  grdCalendario->installEventFilter(this);
  // Comes last because it needs the grid, both edits and btnOk. With no day selected yet, Ok
  // starts disabled.
  Atualizar();
}

bool TfrmEscalaProgramacao::eventFilter(QObject* alvo, QEvent* e) {
  // From a key's press to its release the calendar's moves are the key's; the grid handles the
  // press right after this filter.
  if (alvo == grdCalendario) {
    // Losing the focus ends the key too, since its release may then go to another widget. A flag
    // left true would make one mouse click toggle the day twice, once for the cell change and once
    // for the click, leaving it as it was.
    if (e->type() == QEvent::KeyPress)
      teclado_ = true;
    else if (e->type() == QEvent::KeyRelease || e->type() == QEvent::FocusOut)
      teclado_ = false;
  }
  return TfrmFormSkin::eventFilter(alvo, e);
}

void TfrmEscalaProgramacao::SelecionarCelula(int linha, int coluna) {
  const int dia = escalas::DiaNaCelula(ano_, mes_, linha, coluna);
  if (!dia) return;
  // erase returns how many days it removed, so 0 means the day was not in the set and has to join
  // it.
  if (!DiasSelecionados.erase(dia)) DiasSelecionados.insert(dia);
  Atualizar();
}

void TfrmEscalaProgramacao::Atualizar() {
  for (int l = 0; l < grdCalendario->rowCount(); ++l)
    for (int c = 0; c < 7; ++c)
      if (auto* item = grdCalendario->item(l, c))
        item->setData(kPapelSelecionado, DiasSelecionados.count(item->text().toInt()) > 0);
  // Ok is enabled by the same check that btnOkClick makes, so the button and the message cannot
  // disagree.
  btnOk->setEnabled(!escalas::ConferirProgramacao(DiasSelecionados, edtInicioTurno->text().toStdString(),
                                                  edtDuracao->text().toStdString()));
}

void TfrmEscalaProgramacao::btnOkClick() {
  // Checked again because this method is public and can be called without going through the
  // button.
  const auto erro = escalas::ConferirProgramacao(DiasSelecionados, edtInicioTurno->text().toStdString(),
                                                 edtDuracao->text().toStdString());
  if (!erro) {
    done(QDialog::Accepted);
    return;
  }
  Mensagem(QString::fromStdString(*erro), this);
  // The field is recognised by its name inside the message, so these words must match the texts of
  // ConferirProgramacao. The message about missing days contains neither and leaves the focus
  // where it is.
  if (erro->find("Início") != std::string::npos) edtInicioTurno->setFocus();
  if (erro->find("Duração") != std::string::npos) edtDuracao->setFocus();
}

}  // namespace cliente
