/*
 * Edits one remote terminal image as a tree built from the rows of fNos, which hang from the
 * image's row in fCabecalho. Inserting and editing share one order: Posicoes loads the live
 * positions, a dialog collects the values, ConferirPosicao checks the place, siblings are
 * renumbered through AoMudarPosicao, and GravarNo fills the row. Inserting, editing and deleting
 * end in MontarArvore, which frees all the leaves, so a TFolhaTR pointer must not be kept across
 * it. Node changes stay pending in fNos until actGravarExecute applies them. EscolherItemImagemTR
 * uses the same form as a picker.
 */
#include "cliente/macros/imagens/unImagensTREdita.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/macros/imagens/unImagensTRFuncoesEdita.h"
#include "cliente/macros/imagens/unImagensTRParametrosEdita.h"
#include "cliente/macros/imagens/unImagensTRValorValidoEdita.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/comum/uSeletorOrigem.h"

namespace cliente {

namespace {

using macros::imagens::TipoNoImagemTR;
using tabelas::Tabela;
using tabelas::Valor;

QString Q(const Valor& v) { return QString::fromStdString(v.Nulo() ? std::string() : v.ComoTexto()); }
QString Campo(const Tabela& t, const char* nome) { return Q(t.ValorCampo(nome)); }
std::string Texto(const QString& s) { return s.toStdString(); }
// The caller chooses what a null becomes: 0 for codes, -1 for TIPO_FUNCAO, where 0 is a real entry
// of the combo box.
int64_t Inteiro(const Tabela& t, const char* nome, int64_t nulo = 0) {
  const Valor& v = t.ValorCampo(nome);
  return v.Nulo() ? nulo : v.ComoInteiro();
}
// A missing choice is stored as null, not as 0.
Valor CodigoOuNulo(const std::optional<int64_t>& c) { return c ? Valor(static_cast<long long>(*c)) : Valor(); }
constexpr const char* kPrincipal = "PRINCIPAL";

}  // namespace

TfrmImagensTREdita::TfrmImagensTREdita(QWidget* dono, TdmPrincipal& dm, int codigo, int modo)
    : TfrmFormSkinEdit(dono, "TfrmImagensTREdita", codigo, {}, modo), fDm(dm), fCodigoImagem(codigo) {
  setWindowTitle("Edição de Imagens de Terminal Remoto");
  auto db = fDm.RemoteAdapterDB();
  fCabecalho = std::make_unique<Tabela>("ImagensTR.Edita", db);
  fNos = std::make_unique<Tabela>("ImagensTR.Conf", db);
  fChave = std::make_unique<Tabela>("ImagensTR.Edita.GerarChave", db);
  // Links the nodes to the header's CODIGO, so the header has to be on the right image before fNos
  // is read.
  fNos->DefinirMestre(*fCabecalho, "CODIGO", "CODIGO_IMAGEM_TR");
  DefinirTabela(fCabecalho.get());

  auto* dados = new QWidget(this);
  auto* f = new QFormLayout(dados);
  edtDescricao = new QLineEdit(dados);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  edtVersao = new QLineEdit(dados);
  edtVersao->setObjectName("edtVersao");
  edtVersao->setMaxLength(64);
  f->addRow("Descrição", edtDescricao);
  f->addRow("Versão", edtVersao);
  Ligar(edtDescricao, "DESCRICAO");
  Ligar(edtVersao, "VERSAO");

  trvImagemTR = new QTreeWidget(this);
  trvImagemTR->setObjectName("trvImagemTR");
  trvImagemTR->setHeaderHidden(true);
  trvImagemTR->setContextMenuPolicy(Qt::CustomContextMenu);
  pmImagemTRPopup = new QMenu(this);
  pmImagemTRPopup->setObjectName("pmImagemTRPopup");
  // Takes the action pointer by reference, so each call fills the member that the connections
  // below use.
  auto item = [&](QAction*& a, const char* nome, const QString& texto) {
    a = pmImagemTRPopup->addAction(texto);
    a->setObjectName(nome);
  };
  item(miInserirFuncao, "miInserirFuncao", "Inserir Função");
  item(miInserirCampo, "miInserirCampo", "Inserir Campo");
  item(miInserirValorValido, "miInserirValorValido", "Inserir Valores Válidos");
  item(miEditar, "miEditar", "Editar");
  item(miExcluir, "miExcluir", "Excluir");
  pmImagemTRPopup->addSeparator();
  item(Expandirtudo1, "Expandirtudo1", "Expandir todos");
  item(Comprimirtudo1, "Comprimirtudo1", "Comprimir todos");
  connect(miInserirFuncao, &QAction::triggered, this, [this] { miInserirFuncaoClick(); });
  connect(miInserirCampo, &QAction::triggered, this, [this] { miInserirCampoClick(); });
  connect(miInserirValorValido, &QAction::triggered, this, [this] { miInserirValorValidoClick(); });
  connect(miEditar, &QAction::triggered, this, [this] { miEditarClick(); });
  connect(miExcluir, &QAction::triggered, this, [this] { miExcluirClick(); });
  connect(Expandirtudo1, &QAction::triggered, this, [this] { Expandirtudo1Click(); });
  connect(Comprimirtudo1, &QAction::triggered, this, [this] { Comprimirtudo1Click(); });
  // A right click does not reliably select, so the item under the pointer is made current first:
  // the menu and its actions work on the current item. A click on empty space keeps the selection.
  connect(trvImagemTR, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (auto* it = trvImagemTR->itemAt(p)) trvImagemTR->setCurrentItem(it);
    pmImagemTRPopup_Popup();
    pmImagemTRPopup->popup(trvImagemTR->viewport()->mapToGlobal(p));
  });
  connect(trvImagemTR, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* it) { trvImagemTRExpanded(it); });
  connect(trvImagemTR, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* it) { trvImagemTRCollapsing(it); });
  connect(trvImagemTR, &QTreeWidget::currentItemChanged, this, [this] { Desenhar(); });

  actSelecioar = new QAction("&Selecionar", this);
  actSelecioar->setObjectName("actSelecioar");
  connect(actSelecioar, &QAction::triggered, this, [this] { actSelecioarExecute(); });
  btnSelecionar = new QPushButton("&Selecionar", pnlBotao);
  btnSelecionar->setObjectName("btnSelecionar");
  btnSelecionar->setVisible(false);
  connect(btnSelecionar, &QPushButton::clicked, actSelecioar, &QAction::trigger);
  if (auto* l = qobject_cast<QHBoxLayout*>(pnlBotao->layout())) l->insertWidget(0, btnSelecionar);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) {
    l->insertWidget(0, dados);
    l->insertWidget(1, trvImagemTR, 1);
  } else {
    auto* v = new QVBoxLayout(this);
    v->addWidget(dados);
    v->addWidget(trvImagemTR, 1);
    v->addWidget(pnlBotao);
  }
  resize(640, 560);
}

// The items belong to trvImagemTR and the leaves to fFolhas. The raw pointers to the leaves are
// dropped before the leaves themselves.
TfrmImagensTREdita::~TfrmImagensTREdita() {
  fPintado = nullptr;
  fPorItem.clear();
  fFolhas.clear();
}

void TfrmImagensTREdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  // A viewer still browses the tree (its menu stays empty).
  trvImagemTR->setEnabled(true);
}

// Opens the image named by Codigo, or creates its row when the query finds none, and then fills
// the fields and the tree. The new row is stored in fCabecalho at once, before fNos is read, since
// the nodes are linked through its CODIGO.
void TfrmImagensTREdita::CarregarDados() {
  // A caller through the factory names the image after construction.
  fCodigoImagem = Codigo;
  fCabecalho->DefinirParametro("CODIGO", Valor(fCodigoImagem));
  fCabecalho->Abrir();
  if (fCabecalho->Vazia()) {
    // A new image: its key now, so that its nodes can name it.
    fChave->Abrir();
    fChave->Primeiro();
    fCodigoImagem = static_cast<int>(fChave->ValorCampo("CODIGO").ComoInteiro());
    fChave->Fechar();
    fCabecalho->Acrescentar();
    fCabecalho->DefinirValor("CODIGO", Valor(fCodigoImagem));
    fCabecalho->DefinirValor("APAGADO", Valor("F"));
    fCabecalho->Gravar();
    Codigo = fCodigoImagem;
  } else if (CodigoOperacao == 0) {
    // An operation set by the caller wins; the stored one is read just when the caller left 0.
    CodigoOperacao = static_cast<int>(Inteiro(*fCabecalho, "CODIGO_OPERACAO"));
  }
  fNos->OrdenarPor("POSICAO");
  ExibirCampos();
  MontarArvore();
  trvImagemTR->setEnabled(true);
  if (ExpandirTudo) {
    trvImagemTR->expandAll();
    if (trvImagemTR->topLevelItemCount() > 0) trvImagemTR->setCurrentItem(trvImagemTR->topLevelItem(0));
    trvImagemTR->setFocus();
  }
  // As a picker, the form swaps the save button for the select button.
  if (ModoSelecao) {
    btnSalvar->setVisible(false);
    btnSelecionar->setVisible(true);
    btnSelecionar->setEnabled(true);
    actSelecioar->setEnabled(true);
  }
}

// Rebuilds the whole tree from fNos, keeping the expanded nodes and the selection. Expansion is
// remembered by code and selection by position, as neither items nor leaves survive the rebuild.
void TfrmImagensTREdita::MontarArvore() {
  fMontando = true;
  // Clearing and filling the tree would fire the selection and expansion signals while the indexes
  // are half built. The block lasts until the method returns, so Desenhar has to be called by hand
  // at the end.
  const QSignalBlocker bloqueio(trvImagemTR);
  trvImagemTR->clear();
  fPintado = nullptr;
  fPorItem.clear();
  fFolhas.clear();
  // The root has no row in the table; it is made here at position 00 and stays first in fFolhas,
  // where the code below looks for it.
  auto raiz = std::make_unique<TFolhaTR>();
  raiz->Posicao = "00";
  raiz->Descricao = kPrincipal;
  raiz->Apagado = "F";
  raiz->Expandido = true;
  raiz->No = new QTreeWidgetItem(QStringList{raiz->Descricao});
  Pintar(*raiz, false);
  std::map<QString, TFolhaTR*> porPosicao{{raiz->Posicao, raiz.get()}};
  fPorItem.emplace(raiz->No, raiz.get());
  fFolhas.push_back(std::move(raiz));
  // A cursor of its own over the nodes, so the table's current row stays where it was.
  auto linhas = fNos->Clonar();
  Tabela& t = *linhas;
  // The fields by index, found once: a rebuild reads every row of the image.
  const int iCodigo = t.IndiceCampo("CODIGO"), iPosicao = t.IndiceCampo("POSICAO"),
            iDescricao = t.IndiceCampo("DESCRICAO"), iApagado = t.IndiceCampo("APAGADO"), iTipo = t.IndiceCampo("TIPO"),
            iChave = t.IndiceCampo("CHAVE_ESTRANGEIRA"), iTipoDado = t.IndiceCampo("TIPO_DADO"),
            iTabela = t.IndiceCampo("TABELA"), iCampoTabela = t.IndiceCampo("CAMPO_TABELA"),
            iValor = t.IndiceCampo("VALOR"), iTipoFuncao = t.IndiceCampo("TIPO_FUNCAO"),
            iCampoOS = t.IndiceCampo("CAMPO_OS");
  auto texto = [&t](int i) { return Q(t.ValorCampo(i)); };
  auto inteiro = [&t](int i, int64_t nulo) {
    const Valor& v = t.ValorCampo(i);
    return v.Nulo() ? nulo : v.ComoInteiro();
  };
  std::vector<std::unique_ptr<TFolhaTR>> lidas;
  lidas.reserve(static_cast<size_t>(t.QuantidadeRegistros()));
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    const Valor& apagado = t.ValorCampo(iApagado);
    // Rows marked as deleted, and those whose mark is null, stay out of the tree.
    if (apagado.Nulo() || apagado.ComoTexto() != "F") continue;
    auto f = std::make_unique<TFolhaTR>();
    f->Codigo = inteiro(iCodigo, 0);
    f->Posicao = texto(iPosicao);
    f->Descricao = texto(iDescricao);
    f->Apagado = "F";
    const Valor& tipo = t.ValorCampo(iTipo);
    // A null or unknown TIPO reads as Raiz, so such a node is drawn in black and the menu offers
    // neither edit nor delete for it.
    f->Tipo = tipo.Nulo() ? TipoNoImagemTR::Raiz
                          : macros::imagens::TipoNoImagemDeTexto(tipo.ComoTexto()).value_or(TipoNoImagemTR::Raiz);
    f->ChaveEstrangeira = texto(iChave);
    f->TipoDado = texto(iTipoDado);
    f->Tabela = inteiro(iTabela, 0);
    f->CampoTabela = inteiro(iCampoTabela, 0);
    // fExpandidos holds codes because a renumbering changes positions but leaves codes alone.
    f->Expandido = fExpandidos.count(f->Codigo) > 0;
    f->Valor = texto(iValor);
    f->TipoFuncao = static_cast<int>(inteiro(iTipoFuncao, -1));
    f->CampoOS = texto(iCampoOS) == "T";
    lidas.push_back(std::move(f));
  }
  // Text order puts a parent before its children, as in 01, 0101, 02, so the loop below finds the
  // parent already in porPosicao. Rows that share a position keep their table order.
  std::stable_sort(lidas.begin(), lidas.end(), [](const auto& a, const auto& b) { return a->Posicao < b->Posicao; });
  std::vector<QTreeWidgetItem*> abrir;
  for (auto& f : lidas) {
    // Under the entry of its position without the last level; one whose parent is not shown
    // hangs from the root rather than vanish.
    TFolhaTR* pai = fFolhas.front().get();
    // For 010203 the parent is looked up at 0102. A position of one level, such as 01, goes
    // straight under the root.
    if (f->Posicao.size() > 2)
      if (auto it = porPosicao.find(f->Posicao.left(f->Posicao.size() - 2)); it != porPosicao.end()) pai = it->second;
    f->Pai = pai;
    const QString legenda = QString::fromStdString(
        macros::imagens::LegendaNoImagemTR(f->Tipo, Texto(f->Posicao), Texto(f->Descricao), Texto(f->TipoDado)));
    f->No = new QTreeWidgetItem(pai->No, QStringList{legenda});
    Pintar(*f, false);
    if (f->Expandido) abrir.push_back(f->No);
    // emplace keeps the first entry, so when two rows share a position the first one receives the
    // children.
    porPosicao.emplace(f->Posicao, f.get());
    fPorItem.emplace(f->No, f.get());
    // Moving the unique_ptr does not move the leaf, so the pointers stored in the two maps stay
    // valid.
    fFolhas.push_back(std::move(f));
  }
  trvImagemTR->addTopLevelItem(fFolhas.front()->No);
  // An item can be expanded only once it is in a tree widget, so the nodes to open are gathered in
  // the loop and opened after the root is added.
  for (auto* it : abrir) it->setExpanded(true);
  fFolhas.front()->No->setExpanded(true);
  // The remembered position may be empty or gone, and then the root is selected.
  if (!Selecionar(fPosicaoSelecionada)) trvImagemTR->setCurrentItem(fFolhas.front()->No);
  fMontando = false;
  Desenhar();
}

TfrmImagensTREdita::TFolhaTR* TfrmImagensTREdita::Folha(const QString& posicao) const {
  for (const auto& f : fFolhas)
    if (f->Posicao == posicao) return f.get();
  return nullptr;
}

// Gives null when the tree has no current item, a case the callers test for.
TfrmImagensTREdita::TFolhaTR* TfrmImagensTREdita::NoSelecionado() const {
  auto it = fPorItem.find(trvImagemTR->currentItem());
  return it == fPorItem.end() ? nullptr : it->second;
}

bool TfrmImagensTREdita::Selecionar(const QString& posicao) {
  TFolhaTR* f = Folha(posicao);
  if (!f) return false;
  trvImagemTR->setCurrentItem(f->No);
  return true;
}

// Sets which actions fit the current node and tells whether any of them is left visible. With
// nothing selected, or with Modo at 2, all are hidden, expand and collapse included.
bool TfrmImagensTREdita::pmImagemTRPopup_Popup() {
  TFolhaTR* f = NoSelecionado();
  const std::vector<QAction*> todos = {miInserirFuncao, miInserirCampo, miInserirValorValido, miEditar,
                                       miExcluir,       Expandirtudo1,  Comprimirtudo1};
  if (!f || Modo == 2) {
    for (auto* a : todos) a->setVisible(false);
    return false;
  }
  for (auto* a : {Expandirtudo1, Comprimirtudo1}) a->setVisible(true);
  const bool raiz = f->Tipo == TipoNoImagemTR::Raiz;
  miEditar->setVisible(!raiz);
  miExcluir->setVisible(!raiz);
  // A field is offered under a function or a valid value, and a valid value under a function or a
  // field.
  miInserirCampo->setVisible(!raiz && f->Tipo != TipoNoImagemTR::Campo);
  miInserirValorValido->setVisible(!raiz && f->Tipo != TipoNoImagemTR::ValorValido);
  if (f->Tipo == TipoNoImagemTR::Funcao) {
    // Just the first function by position offers a further function: with functions at 01 and 02,
    // 01 offers it and 02 does not.
    bool antes = false;
    for (const auto& o : fFolhas)
      if (o.get() != f && o->Tipo == TipoNoImagemTR::Funcao && o->Posicao < f->Posicao) antes = true;
    miInserirFuncao->setVisible(!antes);
  }
  fPosicaoSelecionada = f->Posicao;
  for (auto* a : todos)
    if (a->isVisible()) return true;
  return false;
}

// Builds a fresh set of live positions for one operation, read through a clone so that the current
// row of fNos does not move. The constructor throws EPosicaoMacro on positions that clash, so
// callers keep this call inside their try block.
macros::imagens::TPosicoesImagemTR TfrmImagensTREdita::Posicoes() {
  std::vector<macros::imagens::TNoImagemTR> nos;
  auto linhas = fNos->Clonar();
  for (linhas->Primeiro(); !linhas->Eof(); linhas->Proximo())
    if (Campo(*linhas, "APAGADO") == "F") nos.push_back({Inteiro(*linhas, "CODIGO"), Texto(Campo(*linhas, "POSICAO"))});
  macros::imagens::TPosicoesImagemTR p(nos);
  // Set after the nodes are loaded, so loading writes nothing. The callback holds the form and not
  // p, which lets p be returned by value.
  p.DefinirAoMudarPosicao([this](int64_t c, const std::string& pos) { AoMudarPosicao(c, pos); });
  return p;
}

// Copies one renumbering into its row and leaves fNos on that row, so a caller has to locate its
// own row again afterwards.
void TfrmImagensTREdita::AoMudarPosicao(int64_t codigo, const std::string& posicao) {
  // A code without a row is passed over. That covers the node being inserted, whose row is added
  // later with its final position.
  if (!fNos->Localizar("CODIGO", {Valor(static_cast<long long>(codigo))})) return;
  // Writing an equal position would only mark the row as changed.
  if (Texto(Campo(*fNos, "POSICAO")) == posicao) return;
  fNos->Editar();
  fNos->DefinirValor("POSICAO", Valor(posicao));
  fNos->Gravar();
}

std::unique_ptr<TfrmImagensTRNoEdita> TfrmImagensTREdita::Dialogo(TipoNoImagemTR tipo) {
  switch (tipo) {
    case TipoNoImagemTR::Campo: return std::make_unique<TfrmImagensTRParametrosEdita>(this, fDm.RemoteAdapterDB());
    case TipoNoImagemTR::ValorValido: return std::make_unique<TfrmImagensTRValorValidoEdita>(this);
    default: return std::make_unique<TfrmImagensTRFuncoesEdita>(this);
  }
}

// Fills the columns of the current row from the dialog; the caller must have put fNos in insert or
// edit state and calls Gravar itself. CODIGO, POSICAO and TIPO_DADO are left to the callers, as
// inserting and editing treat an empty data type differently.
void TfrmImagensTREdita::GravarNo(TipoNoImagemTR tipo, TfrmImagensTRNoEdita& d) {
  fNos->DefinirValor("DESCRICAO", Valor(Texto(d.edtDescricao->text())));
  fNos->DefinirValor("TIPO", Valor(macros::imagens::TextoTipoNoImagem(tipo)));
  fNos->DefinirValor("APAGADO", Valor("F"));
  if (auto* c = dynamic_cast<TfrmImagensTRParametrosEdita*>(&d)) {
    fNos->DefinirValor("CHAVE_ESTRANGEIRA", Valor(Texto(c->edtChaveEstrangeira->text())));
    fNos->DefinirValor("CAMPO_OS", Valor(c->cbxCampoOS->isChecked() ? "T" : "F"));
    fNos->DefinirValor("TABELA", CodigoOuNulo(c->TabelaEscolhida()));
    fNos->DefinirValor("CAMPO_TABELA", CodigoOuNulo(c->CampoEscolhido()));
  } else if (auto* v = dynamic_cast<TfrmImagensTRValorValidoEdita*>(&d)) {
    fNos->DefinirValor("VALOR", Valor(Texto(v->edtValor->text())));
    fNos->DefinirValor("CHAVE_ESTRANGEIRA", Valor(Texto(v->edtChaveEstrangeira->text())));
    fNos->DefinirValor("CAMPO_OS", Valor("F"));
  } else if (auto* fn = dynamic_cast<TfrmImagensTRFuncoesEdita*>(&d)) {
    // With no event type chosen the index is -1, the same value that miEditarClick uses for a
    // null, so the combo box opens again without a choice.
    fNos->DefinirValor("TIPO_FUNCAO", Valor(fn->cbxTipoEvento->currentIndex()));
    fNos->DefinirValor("CAMPO_OS", Valor("F"));
  }
}

void TfrmImagensTREdita::miInserirFuncaoClick() { Inserir(TipoNoImagemTR::Funcao); }
void TfrmImagensTREdita::miInserirCampoClick() { Inserir(TipoNoImagemTR::Campo); }
void TfrmImagensTREdita::miInserirValorValidoClick() { Inserir(TipoNoImagemTR::ValorValido); }

// Adds a node under the selected one. Cancelling, an empty description or a refused position
// leaves before fNos is touched.
void TfrmImagensTREdita::Inserir(TipoNoImagemTR tipo) {
  TFolhaTR* sel = NoSelecionado();
  if (!sel) {
    Mensagem("Selecione uma posição da árvore!", this);
    return;
  }
  const std::string pai = Texto(sel->Posicao);
  // After the rebuild the selection returns to the parent, whose position an insert among its
  // children does not change.
  fPosicaoSelecionada = sel->Posicao;
  try {
    auto posicoes = Posicoes();
    const std::string proposta = posicoes.PosicaoProposta(pai);
    auto d = Dialogo(tipo);
    const QString pontuada = QString::fromStdString(macros::FormatarPosicao(proposta));
    if (sel->Pai) d->lblOrigem->setText(sel->Pai->Descricao);
    d->edtDescricao->clear();
    d->edtPosicao->setText(pontuada);
    // For a field the proposed place is also the highest one allowed: with 0101 and 0102 taken,
    // the limit is 01.03.
    if (tipo == TipoNoImagemTR::Campo) d->Limite = pontuada;
    if (!MostrarDialogo(*d) || d->edtDescricao->text().isEmpty()) return;
    const std::string n = macros::LerPosicaoDigitada(Texto(d->edtPosicao->text().trimmed()));
    if (auto erro = macros::imagens::TPosicoesImagemTR::ConferirPosicao(n, pai)) {
      Mensagem(QString::fromStdString(*erro), this);
      return;
    }
    // The row gets a temporary key, since it is needed both for the position tree and for the row
    // before anything is applied to the database.
    const auto codigo = fNos->ProximaChaveTemporaria();
    // The siblings from a taken place on move first; the new row then takes its place.
    posicoes.Inserir(codigo, pai, n);
    fNos->Acrescentar();
    fNos->DefinirValor("CODIGO", Valor(static_cast<long long>(codigo)));
    fNos->DefinirValor("CODIGO_IMAGEM_TR", Valor(fCodigoImagem));
    fNos->DefinirValor("POSICAO", Valor(n));
    GravarNo(tipo, *d);
    if (auto* c = dynamic_cast<TfrmImagensTRParametrosEdita*>(d.get()))
      fNos->DefinirValor("TIPO_DADO", Valor(Texto(c->TipoDado())));
    fNos->Gravar();
    // Marks the new node as open, so that children added to it later show at once.
    fExpandidos.insert(codigo);
  } catch (const macros::EPosicaoMacro& e) {
    Mensagem(QString::fromStdString(e.what()), this);
    return;
  }
  // Dropping the selection first makes Desenhar repaint the old item while it still exists.
  trvImagemTR->setCurrentItem(nullptr);
  MontarArvore();
}

// Edits the selected node, and moves it among its siblings when the position was changed. The tree
// is rebuilt only at the end, so sel stays valid while the rows change.
void TfrmImagensTREdita::miEditarClick() {
  TFolhaTR* sel = NoSelecionado();
  if (!sel) {
    Mensagem("Selecione uma posição da árvore!", this);
    return;
  }
  if (sel->Tipo == TipoNoImagemTR::Raiz) return;
  const std::string antiga = Texto(sel->Posicao);
  // Read from the position and not from sel->Pai, because MontarArvore hangs a node whose parent
  // is not shown from the root.
  const std::string pai = macros::PosicaoPai(antiga);
  const int64_t codigo = sel->Codigo;
  try {
    auto posicoes = Posicoes();
    if (!fNos->Localizar("CODIGO", {Valor(static_cast<long long>(codigo))})) return;
    auto d = Dialogo(sel->Tipo);
    // A node can go as far as the last place in use among its siblings: with 0101 to 0103 the
    // limit is 01.03.
    d->Limite = QString::fromStdString(macros::FormatarPosicao(posicoes.UltimaPosicaoFilha(pai)));
    d->edtPosicao->setText(QString::fromStdString(macros::FormatarPosicao(antiga)));
    d->edtDescricao->setText(Campo(*fNos, "DESCRICAO"));
    if (sel->Pai) d->lblOrigem->setText(sel->Pai->Descricao);
    if (auto* c = dynamic_cast<TfrmImagensTRParametrosEdita*>(d.get())) {
      c->edtChaveEstrangeira->setText(Campo(*fNos, "CHAVE_ESTRANGEIRA"));
      c->cbxCampoOS->setChecked(Campo(*fNos, "CAMPO_OS") == "T");
      const QString tipoDado = Campo(*fNos, "TIPO_DADO");
      if (!tipoDado.isEmpty()) c->lblTipoDado->setText("[" + tipoDado + "]");
      c->Escolher(Inteiro(*fNos, "TABELA"), Inteiro(*fNos, "CAMPO_TABELA"));
    } else if (auto* v = dynamic_cast<TfrmImagensTRValorValidoEdita*>(d.get())) {
      v->edtValor->setText(Campo(*fNos, "VALOR"));
      v->edtChaveEstrangeira->setText(Campo(*fNos, "CHAVE_ESTRANGEIRA"));
    } else if (auto* fn = dynamic_cast<TfrmImagensTRFuncoesEdita*>(d.get())) {
      fn->cbxTipoEvento->setCurrentIndex(static_cast<int>(Inteiro(*fNos, "TIPO_FUNCAO", -1)));
    }
    if (!MostrarDialogo(*d)) return;
    const std::string nova = macros::LerPosicaoDigitada(Texto(d->edtPosicao->text().trimmed()));
    if (auto erro = macros::imagens::TPosicoesImagemTR::ConferirPosicao(nova, pai)) {
      Mensagem(QString::fromStdString(*erro), this);
      return;
    }
    // Writes the new positions through AoMudarPosicao, this node's own included. Moving 0103 to
    // 0101 also turns 0101 into 0102 and 0102 into 0103.
    posicoes.Mover(antiga, nova);
    // The renumbering has moved the current row of fNos, so the node is located again before it is
    // edited.
    if (!fNos->Localizar("CODIGO", {Valor(static_cast<long long>(codigo))})) return;
    fNos->Editar();
    GravarNo(sel->Tipo, *d);
    // An empty type in the dialog keeps the stored one, whereas an insert writes whatever the
    // dialog gives.
    if (auto* c = dynamic_cast<TfrmImagensTRParametrosEdita*>(d.get()); c && !c->TipoDado().isEmpty())
      fNos->DefinirValor("TIPO_DADO", Valor(Texto(c->TipoDado())));
    fNos->Gravar();
    fPosicaoSelecionada = QString::fromStdString(nova);
  } catch (const macros::EPosicaoMacro& e) {
    Mensagem(QString::fromStdString(e.what()), this);
    return;
  }
  trvImagemTR->setCurrentItem(nullptr);
  MontarArvore();
}

// Deletes the node with its subtree after a confirmation; any answer but 1 leaves everything as it
// was.
void TfrmImagensTREdita::miExcluirClick() {
  TFolhaTR* sel = NoSelecionado();
  if (!sel || sel->Tipo == TipoNoImagemTR::Raiz) return;
  const QString palavra = QString::fromStdString(macros::imagens::PalavraTipoNoImagem(sel->Tipo));
  if (Confirmar(QString("Deseja apagar o registro: %1 ?\r").arg(palavra), this) != 1) return;
  const QString prefixo = sel->Posicao;
  // The node is about to go, so the selection falls back to its parent.
  fPosicaoSelecionada = sel->Pai ? sel->Pai->Posicao : QString("00");
  // The node and every node under its position; the later siblings keep theirs.
  std::vector<int64_t> codigos;
  // The codes are gathered before the first delete. Deleting 0102 takes 010201 as well, but 0103
  // stays where it is.
  for (const auto& f : fFolhas)
    if (f->Tipo != TipoNoImagemTR::Raiz && f->Posicao.startsWith(prefixo)) codigos.push_back(f->Codigo);
  for (int64_t c : codigos)
    if (fNos->Localizar("CODIGO", {Valor(static_cast<long long>(c))})) fNos->Excluir();
  trvImagemTR->setCurrentItem(nullptr);
  MontarArvore();
}

void TfrmImagensTREdita::Expandirtudo1Click() { trvImagemTR->expandAll(); }
void TfrmImagensTREdita::Comprimirtudo1Click() { trvImagemTR->collapseAll(); }

// Remembers an opened node by its code for the next rebuild. The root is not recorded, as
// MontarArvore opens it in any case.
void TfrmImagensTREdita::trvImagemTRExpanded(QTreeWidgetItem* it) {
  auto f = fPorItem.find(it);
  if (fMontando || f == fPorItem.end()) return;
  f->second->Expandido = true;
  if (f->second->Tipo != TipoNoImagemTR::Raiz) fExpandidos.insert(f->second->Codigo);
}

void TfrmImagensTREdita::trvImagemTRCollapsing(QTreeWidgetItem* it) {
  auto f = fPorItem.find(it);
  if (fMontando || f == fPorItem.end()) return;
  f->second->Expandido = false;
  fExpandidos.erase(f->second->Codigo);
}

// Checks the two required texts, writes the header, lets the base class do its save and then
// applies the pending node changes. Text made of spaces alone counts as empty.
void TfrmImagensTREdita::actGravarExecute() {
  if (edtDescricao->text().trimmed().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  if (edtVersao->text().trimmed().isEmpty()) {
    Mensagem("O campo \"Versão\" deve ser preenchido.", this);
    edtVersao->setFocus();
    return;
  }
  fCabecalho->Primeiro();
  fCabecalho->Editar();
  fCabecalho->DefinirValor("DESCRICAO", Valor(Texto(edtDescricao->text())));
  fCabecalho->DefinirValor("VERSAO", Valor(Texto(edtVersao->text())));
  // The operation is written just in Modo 0; in other modes the stored one stays.
  if (Modo == 0) fCabecalho->DefinirValor("CODIGO_OPERACAO", Valor(CodigoOperacao));
  fCabecalho->DefinirValor("APAGADO", Valor("F"));
  fCabecalho->Gravar();
  TfrmFormSkinEdit::actGravarExecute();
  if (fNos->AlteracoesPendentes()) fNos->AplicarAtualizacoes();
}

// Closes with Accepted and writes nothing; EscolherItemImagemTR then reads the chosen node.
void TfrmImagensTREdita::actSelecioarExecute() {
  Salvou = true;
  done(QDialog::Accepted);
}

// Colours an item by its kind, or white while it is selected. f.No must already exist.
void TfrmImagensTREdita::Pintar(TFolhaTR& f, bool selecionado) {
  QColor cor = Qt::black;
  switch (f.Tipo) {
    case TipoNoImagemTR::Funcao: cor = Qt::blue; break;
    case TipoNoImagemTR::Campo: cor = Qt::red; break;
    case TipoNoImagemTR::ValorValido: cor = Qt::darkGreen; break;
    case TipoNoImagemTR::Raiz: break;
  }
  if (selecionado) cor = Qt::white;
  // One brush per colour, shared by the items.
  static std::map<QRgb, QBrush> pinceis;
  auto p = pinceis.find(cor.rgba());
  if (p == pinceis.end()) p = pinceis.emplace(cor.rgba(), QBrush(cor)).first;
  f.No->setForeground(0, p->second);
}

// Moves the selection colour from the previously painted leaf to the current one. fPintado must
// not outlive its leaf, which is why MontarArvore clears it before freeing the leaves.
void TfrmImagensTREdita::Desenhar() {
  if (fMontando) return;
  TFolhaTR* atual = NoSelecionado();
  if (fPintado && fPintado != atual) Pintar(*fPintado, false);
  fPintado = nullptr;
  if (atual) {
    Pintar(*atual, true);
    fPintado = atual;
  }
}

// Shows the image as a picker and copies the chosen node into escolhido. A cancelled dialog or a
// choice of the root gives false and leaves escolhido untouched.
bool EscolherItemImagemTR(QWidget* dono, TdmPrincipal& dm, int imagem, int codigoOperacao,
                          TfrmImagensTREdita::TFolhaTR& escolhido) {
  TfrmImagensTREdita t(dono, dm, imagem, 2);
  t.CodigoOperacao = codigoOperacao;
  t.ExpandirTudo = true;
  t.ModoSelecao = true;
  if (t.exec() != QDialog::Accepted) return false;
  const auto* f = t.ItemSelecionado();
  if (!f || f->Tipo == macros::imagens::TipoNoImagemTR::Raiz) return false;
  escolhido = *f;
  // The copy outlives the form, while the tree item and the parent leaf die with it, so both
  // pointers are cleared.
  escolhido.No = nullptr;
  escolhido.Pai = nullptr;
  return true;
}

// Registers the form by name, opened as a picker on image 0 until the caller sets Codigo. The
// callbacks keep a reference to dm, which has to live as long as they can be called.
void RegistrarTelaImagensTREdita(TdmPrincipal& dm) {
  TfrmFormSkinMDI::RegistrarClasse("TfrmImagensTREdita", [&dm](QWidget* dono) -> TfrmFormSkin* {
    auto* t = new TfrmImagensTREdita(dono, dm, 0, 2);
    t->ModoSelecao = true;
    return t;
  });
#ifdef NORVALE_IMAGENSTR_ALARMES
  // Picks a node as the origin of an event: e is filled only after a choice, and the kind goes in
  // as its stored text, such as "CP" for a field.
  RegistrarSeletorOrigem("TER", [&dm](QWidget* dono, int fonte, int codigoOperacao, TEventoEscolhido& e) {
    TfrmImagensTREdita::TFolhaTR f;
    if (!EscolherItemImagemTR(dono, dm, fonte, codigoOperacao, f)) return false;
    e.Codigo = static_cast<int>(f.Codigo);
    e.Tipo = QString::fromStdString(macros::imagens::TextoTipoNoImagem(f.Tipo));
    e.Marca = f.Valor;
    e.Descricao = f.Descricao;
    return true;
  });
#endif
}

}  // namespace cliente
