/*
 * Edits which nodes a macro node shows or hides, on a tree widget whose entries are marked from
 * the editing object edicao_. Each tick or menu choice reaches edicao_ at once, so saving has
 * nothing left to write: it only clears reverter_. Cancel, Esc and the window's close all pass
 * through Reverter(), which asks and undoes while reverter_ is still set. entradas_ and itens_ run
 * in parallel, shifted by one because the root item has no entry: entradas_[0] belongs to
 * itens_[1].
 */
#include "cliente/macros/arvore/unMacros2VisibilidadeEdita.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace cliente {

using macros::TipoNoMacro2;

TfrmMacros2VisibilidadeEdita::TfrmMacros2VisibilidadeEdita(QWidget* dono, macros::TArvoreMacros2& arvore,
                                                           int64_t codigoNo, macros::TFlagsVisibilidade flags,
                                                           std::function<int64_t()> novaChave,
                                                           std::vector<TEntradaVisibilidade> entradas,
                                                           const QString& descricaoMacro, bool visibilidadeInicial)
    : TfrmFormSkin(dono, "TfrmMacros2VisibilidadeEdita"),
      edicao_(arvore, codigoNo, flags, std::move(novaChave)),
      entradas_(std::move(entradas)),
      descricaoMacro_(descricaoMacro) {
  setWindowTitle("Edição de Visibilidade");
  auto* v = new QVBoxLayout(this);
  gbVisibilidade = new QGroupBox(this);
  auto* g = new QVBoxLayout(gbVisibilidade);
  // The state is set before any toggled signal is connected, so loading the flags does not count
  // as an edit.
  auto caixa = [&](const char* nome, const QString& texto, bool marcada) {
    auto* c = new QCheckBox(texto, gbVisibilidade);
    c->setObjectName(nome);
    c->setChecked(marcada);
    g->addWidget(c);
    return c;
  };
  cbNovaVisibilidade = caixa("cbNovaVisibilidade", "Nova Visibilidade", flags.NovaVisibilidade);
  cbSalvarAtual = caixa("cbSalvarAtual", "Salvar Visibilidade Atual", flags.SalvarVisibilidadeAtual);
  cbRestaurarAnterior =
      caixa("cbRestaurarAnterior", "Restaurar Visibilidade Anterior", flags.RestaurarVisibilidadeAnterior);
  cbVisibilidadeComplementar =
      caixa("cbVisibilidadeComplementar", "Visibilidade Complementar", flags.VisibilidadeComplementar);
  // The initial visibility function changes its "Nova Visibilidade" only.
  for (auto* c : {cbSalvarAtual, cbRestaurarAnterior, cbVisibilidadeComplementar}) c->setEnabled(!visibilidadeInicial);
  trvMacros2 = new QTreeWidget(gbVisibilidade);
  trvMacros2->setObjectName("trvMacros2");
  trvMacros2->setHeaderHidden(true);
  // Without this policy the widget would not emit customContextMenuRequested, which opens the menu
  // below.
  trvMacros2->setContextMenuPolicy(Qt::CustomContextMenu);
  g->addWidget(trvMacros2, 1);
  v->addWidget(gbVisibilidade, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnSalvar = new QPushButton("&Salvar", this);
  btnSalvar->setObjectName("btnSalvar");
  btnCancelar = new QPushButton("&Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  v->addLayout(botoes);

  pmMacros2Popup = new QMenu(this);
  miVisivel = pmMacros2Popup->addAction("Visível");
  miVisivel->setObjectName("miVisivel");
  miVisivel->setCheckable(true);
  miInvisivel = pmMacros2Popup->addAction("Invisível");
  miInvisivel->setObjectName("miInvisivel");
  miInvisivel->setCheckable(true);
  auto* expandir = pmMacros2Popup->addAction("Expandir todos");
  auto* comprimir = pmMacros2Popup->addAction("Comprimir todos");
  connect(expandir, &QAction::triggered, trvMacros2, &QTreeWidget::expandAll);
  connect(comprimir, &QAction::triggered, trvMacros2, &QTreeWidget::collapseAll);
  connect(miVisivel, &QAction::triggered, this, [this] { miVisivelClick(); });
  connect(miInvisivel, &QAction::triggered, this, [this] { miInvisivelClick(); });
  connect(trvMacros2, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // The menu acts on the current item, so the one under the mouse becomes current first. A click
    // on empty space keeps the earlier selection.
    if (auto* it = trvMacros2->itemAt(p)) trvMacros2->setCurrentItem(it);
    pmMacros2Popup_Popup();
    pmMacros2Popup->popup(trvMacros2->viewport()->mapToGlobal(p));
  });
  connect(cbNovaVisibilidade, &QCheckBox::toggled, this, [this](bool b) { edicao_.DefinirNovaVisibilidade(b); });
  // Saving the current visibility and restoring the previous one exclude each other.
  connect(cbSalvarAtual, &QCheckBox::toggled, this, [this](bool b) {
    edicao_.DefinirSalvarVisibilidadeAtual(b);
    // Clearing the other box fires its own toggled(false), which brings edicao_ up to date too.
    // That nested call has b false, so it does not come back here.
    if (b) cbRestaurarAnterior->setChecked(false);
  });
  connect(cbRestaurarAnterior, &QCheckBox::toggled, this, [this](bool b) {
    edicao_.DefinirRestaurarVisibilidadeAnterior(b);
    if (b) cbSalvarAtual->setChecked(false);
  });
  connect(cbVisibilidadeComplementar, &QCheckBox::toggled, this, [this](bool b) {
    edicao_.DefinirVisibilidadeComplementar(b);
    // Entries are drawn as invisible only while this flag is on, so the tree has to be marked
    // again.
    Marcar();
  });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { actGravarExecute(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  Montar();
  resize(620, 560);
}

// Rebuilds the items from entradas_ in one pass. A parent has to come before its children in the
// list; an entry whose parent is not yet in the map is hung under the root.
void TfrmMacros2VisibilidadeEdita::Montar() {
  trvMacros2->clear();
  // clear() has just deleted the items, so the old pointers must go with them.
  itens_.clear();
  std::map<QString, QTreeWidgetItem*> porPosicao;
  auto* raiz = new QTreeWidgetItem(trvMacros2, {descricaoMacro_});
  porPosicao["00"] = raiz;
  itens_.push_back(raiz);
  for (const auto& e : entradas_) {
    auto pai = porPosicao.find(QString::fromStdString(macros::PosicaoPai(e.Posicao.toStdString())));
    auto* it = new QTreeWidgetItem(pai != porPosicao.end() ? pai->second : raiz, {e.Legenda});
    porPosicao[e.Posicao] = it;
    itens_.push_back(it);
  }
  raiz->setExpanded(true);
  trvMacros2->setCurrentItem(raiz);
  Marcar();
}

// Redraws every entry from the state in edicao_. It starts from the entry's own caption, not from
// the item's text, so repeated calls do not pile up the mark.
void TfrmMacros2VisibilidadeEdita::Marcar() {
  const bool complementar = edicao_.Flags().VisibilidadeComplementar;
  for (size_t i = 0; i < entradas_.size(); ++i) {
    const auto& e = entradas_[i];
    QTreeWidgetItem* it = itens_[i + 1];
    const std::string p = e.Posicao.toStdString();
    // Bold means either state; italic and underline are added for invisible alone.
    const bool visivel = edicao_.Visivel(p), invisivel = complementar && edicao_.Invisivel(p);
    // Both arguments are replaced in one step, so a caption that itself contains "%2" stays
    // intact. "Chegada" becomes "Chegada *Invisível".
    it->setText(0, invisivel ? QString("%1 *%2").arg(e.Legenda, "Invisível") : e.Legenda);
    QFont f = it->font(0);
    f.setBold(visivel || invisivel);
    f.setItalic(invisivel);
    f.setUnderline(invisivel);
    it->setFont(0, f);
    QColor cor = Qt::black;
    // Tested before the type, so this position is greyed whatever its type; the menu handlers
    // refuse it as a target as well.
    if (e.Posicao == "01")
      cor = palette().color(QPalette::Disabled, QPalette::WindowText);
    else if (e.Tipo == TipoNoMacro2::Funcao)
      cor = Qt::blue;
    else if (e.Tipo == TipoNoMacro2::Campo)
      cor = Qt::red;
    else if (e.Tipo == TipoNoMacro2::ValorValido)
      cor = Qt::darkGreen;
    it->setForeground(0, cor);
  }
}

// An unknown position returns false and leaves the selection as it was. The root is handled apart,
// since it has no entry.
bool TfrmMacros2VisibilidadeEdita::Selecionar(const QString& posicao) {
  for (size_t i = 0; i < entradas_.size(); ++i)
    if (entradas_[i].Posicao == posicao) {
      trvMacros2->setCurrentItem(itens_[i + 1]);
      return true;
    }
  if (posicao == "00") trvMacros2->setCurrentItem(itens_.front());
  return posicao == "00";
}

// Returns the text as displayed, with the invisible mark if there is one; a position without an
// entry gives an empty string.
QString TfrmMacros2VisibilidadeEdita::Legenda(const QString& posicao) const {
  for (size_t i = 0; i < entradas_.size(); ++i)
    if (entradas_[i].Posicao == posicao) return itens_[i + 1]->text(0);
  return {};
}

namespace {

// The search starts at 1 to pass over the root. A null or unknown item also falls through to "00",
// which the handlers below reject.
QString PosicaoDoItem(const std::vector<QTreeWidgetItem*>& itens, const std::vector<TEntradaVisibilidade>& entradas,
                      const QTreeWidgetItem* atual) {
  for (size_t i = 1; i < itens.size(); ++i)
    if (itens[i] == atual) return entradas[i - 1].Posicao;
  return "00";
}

}  // namespace

// Recomputed at each opening, because a checkable action flips its own tick when clicked and may
// no longer agree with edicao_. On the root and on "01" both items are hidden, leaving just expand
// and collapse.
void TfrmMacros2VisibilidadeEdita::pmMacros2Popup_Popup() {
  const QString p = PosicaoDoItem(itens_, entradas_, trvMacros2->currentItem());
  const bool alvo = p != "00" && p != "01";
  miVisivel->setVisible(alvo);
  miInvisivel->setVisible(alvo && edicao_.Flags().VisibilidadeComplementar);
  miVisivel->setChecked(alvo && edicao_.Visivel(p.toStdString()));
  miInvisivel->setChecked(alvo && edicao_.Invisivel(p.toStdString()));
}

void TfrmMacros2VisibilidadeEdita::miVisivelClick() {
  const QString p = PosicaoDoItem(itens_, entradas_, trvMacros2->currentItem());
  if (p == "00" || p == "01") return;
  // A refused change comes back as an error text to show; the marks are redrawn in either case.
  if (auto erro = edicao_.AlternarVisivel(p.toStdString())) Mensagem(QString::fromStdString(*erro), this);
  Marcar();
}

void TfrmMacros2VisibilidadeEdita::miInvisivelClick() {
  const QString p = PosicaoDoItem(itens_, entradas_, trvMacros2->currentItem());
  // Repeats the menu's conditions, since this public method can be called without the menu.
  if (p == "00" || p == "01" || !edicao_.Flags().VisibilidadeComplementar) return;
  edicao_.AlternarInvisivel(p.toStdString());
  Marcar();
}

void TfrmMacros2VisibilidadeEdita::actGravarExecute() {
  // Must come before done(): if closing raises a close event, Reverter() then lets it pass without
  // asking or undoing.
  reverter_ = false;
  done(QDialog::Accepted);
}

// The question appears only when a target or flag has changed, and answering no leaves everything
// untouched. Clearing reverter_ after the undo keeps a second pass, such as a reject() during the
// close, from asking again.
bool TfrmMacros2VisibilidadeEdita::Reverter() {
  if (!reverter_) return true;
  if ((edicao_.AlvoAlterado() || edicao_.FlagsAlteradas()) &&
      !PerguntarSimNao("Tem certeza de que deseja abandonar as alterações?", this))
    return false;
  edicao_.Reverter();
  reverter_ = false;
  return true;
}

void TfrmMacros2VisibilidadeEdita::btnCancelarClick() {
  if (Reverter()) done(QDialog::Rejected);
}

void TfrmMacros2VisibilidadeEdita::closeEvent(QCloseEvent* e) {
  if (!Reverter()) {
    // Ignoring the event keeps the window open, with the edits still in place.
    e->ignore();
    return;
  }
  TfrmFormSkin::closeEvent(e);
}

}  // namespace cliente
