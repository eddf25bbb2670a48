#include "cliente/administracao/unFrmHierarquiaMenu.h"

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "cliente/base/unFormSkin.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::EstadoTabela;
using tabelas::Tabela;
using tabelas::Valor;

namespace {

bool EmEdicao(const Tabela& t) { return t.Estado() == EstadoTabela::Edicao || t.Estado() == EstadoTabela::Insercao; }

Valor Inteiro(int64_t v) { return Valor(static_cast<long long>(v)); }

}  // namespace

// ---- the item editor

TFrmHMenuEdit::TFrmHMenuEdit(QWidget* dono, TdmPrincipal& dm, int codigo, int modo)
    : TfrmFormSkinEdit(dono, "TFrmHMenuEdit", codigo, {}, modo), dm_(dm) {
  setWindowTitle("Item de Menu");
  qryMenu_ = std::make_unique<Tabela>("Menu.Perfil.Edit", dm_.RemoteAdapterDB());
  qryMenu_->AoNovoRegistro = [this](Tabela& t) { qryMenuAfterInsert(t); };
  DefinirTabela(qryMenu_.get());
  auto* corpo = new QWidget(this);
  auto* form = new QFormLayout(corpo);
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  chkTipoMenu = new QCheckBox("Tipo Menu/Popup", corpo);
  chkTipoMenu->setObjectName("chkTipoMenu");
  edtTag = new QSpinBox(corpo);
  edtTag->setObjectName("edtTag");
  edtTag->setRange(-2147483647, 2147483647);
  edtPosicao = new QSpinBox(corpo);
  edtPosicao->setObjectName("edtPosicao");
  edtPosicao->setRange(-2147483647, 2147483647);
  form->addRow("Descrição", edtDescricao);
  form->addRow(chkTipoMenu);
  form->addRow("TAG", edtTag);
  form->addRow("POSICAO", edtPosicao);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);
  Ligar(edtDescricao, "DESCRICAO");
  Ligar(chkTipoMenu, "TIPOMENU");
  Ligar(edtTag, "TAG");
  Ligar(edtPosicao, "POSICAO");
}

void TFrmHMenuEdit::qryMenuAfterInsert(Tabela& t) {
  // A temporary key, which the server's answer replaces with the generator's.
  t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
  if (t.ValorCampo("TIPOMENU").Nulo()) t.DefinirValor("TIPOMENU", "F");
  if (codigoPai_ > 0) t.DefinirValor("CODIGOPAI", codigoPai_);
}

void TFrmHMenuEdit::FormShow() {
  carregado_ = true;
  qryMenu_->Fechar();
  qryMenu_->DefinirParametro("CODIGO", Codigo);
  qryMenu_->Abrir();
  // A new item opens empty: its row starts when it is saved.
  if (!qryMenu_->Vazia()) ExibirCampos();
}

void TFrmHMenuEdit::actGravarExecute() {
  // A new item whose fields were never typed still starts its row here.
  if (Modo == 0 && qryMenu_->Ativa() && qryMenu_->Vazia() && !EmEdicao(*qryMenu_)) {
    qryMenu_->Acrescentar();
    qryMenu_->DefinirValor("DESCRICAO", edtDescricao->text().toStdString());
    qryMenu_->DefinirValor("TIPOMENU", chkTipoMenu->isChecked() ? "T" : "F");
    qryMenu_->DefinirValor("TAG", edtTag->value());
    qryMenu_->DefinirValor("POSICAO", edtPosicao->value());
  }
  TfrmFormSkinEdit::actGravarExecute();
}

// ---- the hierarchy

TFrmHierarquiaMenu::TFrmHierarquiaMenu(QWidget* dono, TdmPrincipal& dm) : TFrmMenu(dono, dm, "TFrmHierarquiaMenu") {
  setWindowTitle("Hierarquia de Menu");
  // The whole menu's tree to read: not the layout's smallest size.
  resize(720, 680);
  DefinirTabela(qryMenu_.get());
  // Siblings in their positions, so that a renumbering shows in the tree's order.
  qryMenu_->OrdenarPor({{"CODIGOPAI", false, false}, {"POSICAO", false, false}, {"CODIGO", false, false}});
  actIncluir = new QAction("Incluir", this);
  actEditar = new QAction("Editar", this);
  actExcluir = new QAction("Excluir", this);
  connect(actIncluir, &QAction::triggered, this, [this] { actIncluirExecute(); });
  connect(actEditar, &QAction::triggered, this, [this] { actEditarExecute(); });
  connect(actExcluir, &QAction::triggered, this, [this] { actExcluirExecute(); });
  pmTree = new QMenu(this);
  pmTree->addAction(actIncluir);
  pmTree->addAction(actEditar);
  pmTree->addAction(actExcluir);
  DTClientTree1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DTClientTree1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { pmTree->popup(DTClientTree1->viewport()->mapToGlobal(p)); });
  DTClientTree1->setDragEnabled(true);
  DTClientTree1->setAcceptDrops(true);
  DTClientTree1->setDropIndicatorShown(true);
  DTClientTree1->setDragDropMode(QAbstractItemView::DragDrop);
  DTClientTree1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  DTClientTree1->OnDragOver = [](QObject*) { return true; };
  DTClientTree1->OnDragDrop = [this](TDTDBTreeView&, TDTNode* arrastado, TDTNode* alvo) {
    DTClientTree1DragDrop(arrastado->Item->Chave, alvo->Item->Chave);
  };
  DTClientTree1->OnNewText = [this](TDTDBTreeView&, TDTNode* no, const QString& texto) {
    if (no && no->Item) DTClientTree1Edited(no->Item->Chave, texto);
  };
}

void TFrmHierarquiaMenu::FormShow() {
  TFrmMenu::FormShow();
  qryMenu_->Primeiro();
  DTClientTree1->collapseAll();
  DTClientTree1->RefreshTree();
}

bool TFrmHierarquiaMenu::eventFilter(QObject* alvo, QEvent* e) {
  // The Delete key anywhere on the screen deletes, but not inside a text being typed.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete &&
      !qobject_cast<QLineEdit*>(alvo)) {
    actExcluirExecute();
    return true;
  }
  return TFrmMenu::eventFilter(alvo, e);
}

int TFrmHierarquiaMenu::CodigoSelecionado() {
  TDTNode* no = DTClientTree1->NoFocado();
  return no && no->Item ? std::atoi(no->Item->Chave.c_str()) : 0;
}

void TFrmHierarquiaMenu::actIncluirExecute() { criarcadastro(CodigoSelecionado(), 0); }

void TFrmHierarquiaMenu::actEditarExecute() {
  if (const int codigo = CodigoSelecionado()) criarcadastro(codigo, 1);
}

void TFrmHierarquiaMenu::criarcadastro(int codigo, int modo) {
  try {
    Tabela& t = *qryMenu_;
    if (EmEdicao(t)) t.Gravar();
    // Changes made in the tree are sent before the item editor writes on its own; the item
    // used is the selected one, not the row touched last.
    if (t.TemAlteracoesPendentes()) t.AplicarAtualizacoes();
    const auto marcador = t.MarcadorAtual();
    auto frm = std::make_unique<TFrmHMenuEdit>(this, dm_, modo == 1 ? codigo : 0, modo);
    if (modo == 0 && DTClientTree1->NoFocado()) frm->DefinirCodigoPai(codigo);
    frm->FormShow();
    MostrarEditor(*frm);
    const bool salvou = frm->Salvou;
    frm.reset();
    if (modo != 0 || !salvou) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restaurar {
      ~Restaurar() { QApplication::restoreOverrideCursor(); }
    } restaurar;
    const auto ordem = t.Ordenacao();
    t.Atualizar();
    if (!ordem.empty()) t.OrdenarPor(ordem);
    if (!t.IrParaMarcador(marcador)) t.Primeiro();
    dsTree_->Verificar();
    DTClientTree1->RefreshTree();
  } catch (const std::exception& e) {
    MensagemFmt("%s -> %s", {"Erro ao criar cadastro", QString::fromUtf8(e.what())}, this);
  }
}

std::vector<int64_t> TFrmHierarquiaMenu::Subarvore(int64_t codigo) {
  std::multimap<int64_t, int64_t> filhos;
  auto copia = qryMenu_->Clonar();
  for (copia->Primeiro(); !copia->Eof(); copia->Proximo())
    filhos.emplace(copia->ValorCampo("CODIGOPAI").ComoInteiro(), copia->ValorCampo("CODIGO").ComoInteiro());
  std::vector<int64_t> chaves{codigo};
  for (size_t i = 0; i < chaves.size(); ++i) {
    auto [de, ate] = filhos.equal_range(chaves[i]);
    for (auto it = de; it != ate; ++it)
      if (it->second != chaves[i]) chaves.push_back(it->second);
  }
  return chaves;
}

void TFrmHierarquiaMenu::actExcluirExecute() {
  const int codigo = CodigoSelecionado();
  if (!codigo || !qryMenu_->Ativa()) return;
  if (!PerguntarSimNao("Deseja realmente excluir?", this)) return;
  Tabela& t = *qryMenu_;
  if (EmEdicao(t)) t.Gravar();
  // Deepest first: a node's children leave the tree before it does.
  const std::vector<int64_t> chaves = Subarvore(codigo);
  for (auto it = chaves.rbegin(); it != chaves.rend(); ++it) {
    if (!t.Localizar("CODIGO", {Inteiro(*it)})) continue;
    t.Editar();
    t.DefinirValor("APAGADO", "T");
    t.Gravar();
    t.Excluir();
    dsTree_->Verificar();
  }
  // The tree follows a deletion only through its focused node; with the cursor moved among other
  // rows meanwhile (functionalities listed between the menu items) a deleted node could stay
  // shown. It is built again from the rows.
  if (DTClientTree1->NoDaChave(std::to_string(codigo))) dsTree_->SetDataSet(&t);
}

void TFrmHierarquiaMenu::DTClientTree1Edited(const std::string& chave, const QString& texto) {
  Tabela& t = *qryMenu_;
  if (!t.Localizar("CODIGO", {Inteiro(std::atoll(chave.c_str()))})) return;
  t.Editar();
  t.DefinirValor("DESCRICAO", texto.toStdString());
  t.Gravar();
  dsTree_->Verificar();
}

void TFrmHierarquiaMenu::DTClientTree1DragDrop(const std::string& arrastado, const std::string& alvo) {
  Tabela& t = *qryMenu_;
  const int64_t codigo = std::atoll(arrastado.c_str()), pai = std::atoll(alvo.c_str());
  // Under itself or one of its own items the branch would hang from nothing the menu reaches.
  const std::vector<int64_t> ramo = Subarvore(codigo);
  if (std::find(ramo.begin(), ramo.end(), pai) != ramo.end() || !t.Localizar("CODIGO", {Inteiro(codigo)})) {
    if (EmEdicao(t)) t.Cancelar();
    return;
  }
  // The tree put the new parent in the record; it is written here whatever the tree did.
  t.Editar();
  t.DefinirValor("CODIGOPAI", Inteiro(pai));
  t.Gravar();
  dsTree_->Verificar();
  // The item's new siblings, in the tree's order (the moved item last), numbered from 0.
  std::vector<int64_t> irmaos;
  if (TDTNode* noPai = DTClientTree1->NoDaChave(alvo)) {
    DTClientTree1->Expandir(noPai);
    for (const auto& f : noPai->Filhos)
      if (f->Item && std::atoll(f->Item->Chave.c_str()) != codigo) irmaos.push_back(std::atoll(f->Item->Chave.c_str()));
  }
  irmaos.push_back(codigo);
  const auto marcador = t.MarcadorAtual();
  for (size_t i = 0; i < irmaos.size(); ++i) {
    if (!t.Localizar("CODIGO", {Inteiro(irmaos[i])})) continue;
    t.Editar();
    t.DefinirValor("POSICAO", static_cast<int>(i));
    t.Gravar();
  }
  t.IrParaMarcador(marcador);
  dsTree_->Verificar();
  DTClientTree1->RefreshTree();
}

}  // namespace cliente
