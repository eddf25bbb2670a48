/*
 * Builds and edits a three-level tree whose nodes mirror rows of three linked tables. FormShow
 * walks the tables from the menus inwards and gives each node below the root an object, kept in
 * objetos_ under the node's pointer. The pop-up handlers go through InserirItem, EditarItem and
 * ApagarItem, which place the upper tables on the node's ancestors and then let the object ask for
 * its texts and write its row. Nodes and objetos_ must change together, because a handler reaches
 * the row's CODIGO through that map. actGravarExecute sends the changes of all three levels.
 */
#include "cliente/administracao/unFuncionalidades.h"

#include <QApplication>
#include <QDropEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "cliente/base/unFormSkin.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::EstadoTabela;
using tabelas::Tabela;
using tabelas::Valor;

namespace {

// AjustarMenu recognises the root by comparing the node's text with this one, so the node must be
// created from the same constant.
const char* kRaiz = "Sistema ZORO Demetrix";
const char* kInsiraMenu = "Insira Menu";

QString TextoDe(const Valor& v) { return QString::fromStdString(v.ComoTexto()); }

}  // namespace

// ---- the dialog

TfrmInformarDadosFuncionalidades::TfrmInformarDadosFuncionalidades(QWidget* dono) : TfrmInformarDescricao(dono) {
  setWindowTitle("Informar dados da funcionalidade ");
  lblIdentificador = new QLabel("Identificador", this);
  lblIdentificador->setObjectName("lblIdentificador");
  edtIdentificador = new QLineEdit("0", this);
  edtIdentificador->setObjectName("edtIdentificador");
  edtIdentificador->setMaxLength(10);
  // Below the description.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) {
    // The label goes right after the description and the edit after the label: with the
    // description at index 1, they land at 2 and 3.
    const int i = l->indexOf(edtDescricao) + 1;
    l->insertWidget(i, lblIdentificador);
    l->insertWidget(i + 1, edtIdentificador);
  }
  // Hidden by default; Dialogo shows the two widgets again for functionalities.
  MostrarIdentificador(false);
}

void TfrmInformarDadosFuncionalidades::MostrarIdentificador(bool mostrar) {
  lblIdentificador->setVisible(mostrar);
  edtIdentificador->setVisible(mostrar);
}

// ---- the item objects

bool TInterface::Dialogo(const QString& titulo, bool identificador, QString* ident) {
  TfrmInformarDadosFuncionalidades dlg(tela_);
  if (!titulo.isEmpty()) dlg.DefinirTitulo(titulo);
  dlg.MostrarIdentificador(identificador);
  dlg.edtDescricao->setText(Descricao);
  // An empty stored identifier leaves the "0" that the dialog's constructor put in the edit.
  if (ident && !ident->isEmpty()) dlg.edtIdentificador->setText(*ident);
  if (tela_->ExecutarDialogo(dlg) != QDialog::Accepted) return false;
  const QString texto = dlg.edtDescricao->text().trimmed();
  if (texto.isEmpty()) return false;
  Descricao = texto;
  if (ident) *ident = dlg.edtIdentificador->text().trimmed();
  return true;
}

// Asks the user just when there is no text yet. A node loaded with its description is named
// without a dialog, while a newly created object opens one here, on the first call from
// InserirLinha. If that dialog is cancelled, the empty result tells InserirLinha to stop.
QString TMenu::ObterDescricao() {
  if (Descricao.isEmpty()) Dialogo("Informar Dados do Menu", false, nullptr);
  return Descricao.trimmed();
}

QString TModulos::ObterDescricao() {
  if (Descricao.isEmpty()) Dialogo("Informar Dados do Módulo", false, nullptr);
  return Descricao.trimmed();
}

QString TFuncionalidades::ObterDescricao() {
  if (Descricao.isEmpty()) Dialogo({}, true, &Identificador);
  return Descricao.trimmed();
}

// Creates the row for a new object. The text is asked for before Acrescentar, so a cancelled
// dialog leaves no half-made row in the table. The link to the parent level is not written here:
// it depends on the master tables, which InserirItem has to position first.
bool TInterface::InserirLinha(const QString* ident) {
  if (ObterDescricao().isEmpty()) return false;
  QTreeWidgetItem* pai = tela_->Selecionado();
  tabela_->Acrescentar();
  tabela_->DefinirValor("DESCRICAO", Descricao.toStdString());
  if (ident) tabela_->DefinirValor("IDENTIFICADOR", ident->toStdString());
  // The new node is not in the tree yet, so the parent's child count is the next free position:
  // with three children at 0, 1 and 2, the new row gets 3.
  tabela_->DefinirValor("POSICAO", pai ? pai->childCount() : 0);
  tabela_->Gravar();
  // CODIGO was filled by the AoNovoRegistro handler set in the screen's constructor. Later
  // searches for this row go by the number kept here.
  Codigo = static_cast<int>(tabela_->ValorCampo("CODIGO").ComoInteiro());
  return true;
}

// Searches by the CODIGO of the selected node's object, not by this object's own. AlterarLinha and
// Apagar therefore act on the right row as long as they are called on the selected node's object,
// as EditarItem and ApagarItem do.
bool TInterface::Localizar() {
  TInterface* objeto = tela_->Objeto(tela_->Selecionado());
  if (!tabela_ || !objeto) return false;
  return tabela_->Localizar("CODIGO", {Valor(objeto->Codigo)});
}

bool TInterface::AlterarLinha(const QString* ident) {
  // The order matters: the row is found first, then Editar() shows the dialog, and the table
  // enters edit mode after the user has confirmed. A missing row opens no dialog, and a cancelled
  // dialog leaves the row unedited.
  if (!tabela_ || !Localizar() || !Editar()) return false;
  tabela_->Editar();
  tabela_->DefinirValor("DESCRICAO", Descricao.toStdString());
  if (ident) tabela_->DefinirValor("IDENTIFICADOR", ident->toStdString());
  tabela_->Gravar();
  return true;
}

bool TInterface::Apagar() {
  if (!tabela_ || !Localizar()) return false;
  tabela_->Excluir();
  return true;
}

// ---- the screen

TfrmFuncionalidades::TfrmFuncionalidades(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkinEdit(dono, "TfrmFuncionalidades"), dm_(dm) {
  setWindowTitle("Inclusão de Funcionalidades");
  // A tree of three levels to read: not the layout's smallest size.
  resize(720, 640);
  auto fonte = dm_.RemoteAdapterDB();
  qryMenu_ = std::make_unique<Tabela>("Funcionalidades.Edita", fonte);
  qryModulos_ = std::make_unique<Tabela>("Funcionalidades.Modulos", fonte);
  qryFuncionalidades_ = std::make_unique<Tabela>("Funcionalidades.ListaFuncionalidades", fonte);
  // The tables form a chain: modules follow the current menu, and functionalities follow the
  // current module. Moving qryMenu_ therefore changes which rows both lower tables show.
  qryModulos_->DefinirMestre(*qryMenu_, "CODIGO", "CODIGOMENU", true);
  qryFuncionalidades_->DefinirMestre(*qryModulos_, "CODIGO", "CODIGOMODULO", true);
  // New rows take temporary keys, so that the levels below can name them until the server gives
  // the real ones.
  for (Tabela* t : {qryMenu_.get(), qryModulos_.get(), qryFuncionalidades_.get()})
    t->AoNovoRegistro = [](Tabela& x) {
      x.DefinirValor("CODIGO", Valor(static_cast<long long>(x.ProximaChaveTemporaria())));
    };
  // The base class is handed the menu table alone; the other two are applied in this class's
  // actGravarExecute.
  DefinirTabela(qryMenu_.get());

  tvFuncionalidades = new QTreeWidget(this);
  tvFuncionalidades->setObjectName("tvFuncionalidades");
  tvFuncionalidades->setHeaderHidden(true);
  tvFuncionalidades->setDragEnabled(true);
  tvFuncionalidades->setAcceptDrops(true);
  tvFuncionalidades->setDragDropMode(QAbstractItemView::InternalMove);
  // An item view receives its drag and drop events on the viewport, so the filter has to sit there
  // and not on the tree itself.
  tvFuncionalidades->viewport()->installEventFilter(this);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, tvFuncionalidades, 1);

  pmFuncionalidades = new QMenu(this);
  // The tag is the level of the node on which the entry appears, not the level of what it creates:
  // "Inserir Módulo" has tag 2 because it is offered on a menu, and the module comes into being
  // below it. AjustarMenu compares the tag with the clicked node's level.
  auto acao = [&](const QString& texto, const char* nome, int tag, void (TfrmFuncionalidades::*f)()) {
    auto* a = new QAction(texto, this);
    a->setObjectName(nome);
    a->setData(tag);
    connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
    pmFuncionalidades->addAction(a);
    return a;
  };
  actInserirMenu = acao("Inserir Menu", "actInserirMenu", 1, &TfrmFuncionalidades::actInserirMenuExecute);
  actEditarMenu = acao("Editar Menu", "actEditarMenu", 2, &TfrmFuncionalidades::actEditarMenuExecute);
  actApagarMenu = acao("Apagar Menu", "actApagarMenu", 2, &TfrmFuncionalidades::actApagarMenuExecute);
  actInserirModulo = acao("Inserir Módulo", "actInserirModulo", 2, &TfrmFuncionalidades::actInserirModuloExecute);
  mniBarraMenu = pmFuncionalidades->addSeparator();
  actEditarModulo = acao("Editar Módulo", "actEditarModulo", 3, &TfrmFuncionalidades::actEditarModuloExecute);
  actApagarModulo = acao("Apagar Módulo", "actApagarModulo", 3, &TfrmFuncionalidades::actApagarModuloExecute);
  actInserirFuncionalidade = acao("Inserir Funcionalidade", "actInserirFuncionalidade", 3,
                                  &TfrmFuncionalidades::actInserirFuncionalidadeExecute);
  mniBarraModulo = pmFuncionalidades->addSeparator();
  actEditarFuncionalidade =
      acao("Editar Funcionalidade", "actEditarFuncionalidade", 4, &TfrmFuncionalidades::actEditarFuncionalidadeExecute);
  actApagarFuncionalidade =
      acao("Apagar Funcionalidade", "actApagarFuncionalidade", 4, &TfrmFuncionalidades::actApagarFuncionalidadeExecute);
  tvFuncionalidades->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tvFuncionalidades, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    QTreeWidgetItem* no = tvFuncionalidades->itemAt(p);
    // The handlers work on the selected node, so the node under the pointer must become the
    // current one before the menu opens.
    if (no) tvFuncionalidades->setCurrentItem(no);
    if (AjustarMenu(no)) pmFuncionalidades->popup(tvFuncionalidades->viewport()->mapToGlobal(p));
  });
}

TfrmFuncionalidades::~TfrmFuncionalidades() {
  objetos_.clear();
  tvFuncionalidades->clear();
}

void TfrmFuncionalidades::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  // FormShow adds nodes without clearing the tree, so showing the window a second time must not
  // run it again.
  if (!carregado_) FormShow();
}

// Gives nullptr for the root, which has no entry in the map, and for a null node, so callers can
// pass the current item without checking it first.
TInterface* TfrmFuncionalidades::Objeto(QTreeWidgetItem* no) const {
  auto it = objetos_.find(no);
  return it == objetos_.end() ? nullptr : it->second.get();
}

QTreeWidgetItem* TfrmFuncionalidades::AdicionarNo(QTreeWidgetItem* pai, std::unique_ptr<TInterface> objeto) {
  auto* no = new QTreeWidgetItem;
  // The text is read before the object is moved into the map; after the move the pointer is empty.
  no->setText(0, objeto->ObterDescricao());
  if (pai)
    pai->addChild(no);
  else
    tvFuncionalidades->addTopLevelItem(no);
  objetos_[no] = std::move(objeto);
  return no;
}

void TfrmFuncionalidades::FormShow() {
  // Set before the load starts, so a load that fails is not repeated at the next show.
  carregado_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TfrmAguarde aguarde(this, dm_.Debug());
  try {
    qryMenu_->Abrir();
    qryMenu_->OrdenarPor({{"CODIGO", false, false}, {"POSICAO", false, false}});
    // The rows of one menu share the same CODIGOMENU, so among them POSICAO decides the order. The
    // functionalities of one module work the same way.
    qryModulos_->OrdenarPor({{"CODIGOMENU", false, false}, {"POSICAO", false, false}});
    qryFuncionalidades_->OrdenarPor({{"CODIGOMODULO", false, false}, {"POSICAO", false, false}});
    aguarde.SetMensagem("Carregando Funcionalidades");
    aguarde.Mostrar(qryMenu_->QuantidadeRegistros());
    raiz_ = new QTreeWidgetItem(QStringList{kRaiz});
    tvFuncionalidades->addTopLevelItem(raiz_);
    for (qryMenu_->Primeiro(); !qryMenu_->Eof(); qryMenu_->Proximo()) {
      aguarde.Incrementar();
      aguarde.SetMensagem(Formatar("Carregando Menus: %s", {TextoDe(qryMenu_->ValorCampo("DESCRICAO"))}));
      auto menu = std::make_unique<TMenu>(this, qryMenu_.get());
      menu->Codigo = static_cast<int>(qryMenu_->ValorCampo("CODIGO").ComoInteiro());
      menu->Descricao = TextoDe(qryMenu_->ValorCampo("DESCRICAO"));
      QTreeWidgetItem* noMenu = AdicionarNo(raiz_, std::move(menu));
      // This loop runs over the modules of the menu on which qryMenu_ stands, and the inner one
      // over the functionalities of the current module. Moving an outer table inside an inner loop
      // would change the rows being walked.
      for (qryModulos_->Primeiro(); !qryModulos_->Eof(); qryModulos_->Proximo()) {
        auto modulo = std::make_unique<TModulos>(this, qryModulos_.get());
        modulo->Codigo = static_cast<int>(qryModulos_->ValorCampo("CODIGO").ComoInteiro());
        modulo->Descricao = TextoDe(qryModulos_->ValorCampo("DESCRICAO"));
        QTreeWidgetItem* noModulo = AdicionarNo(noMenu, std::move(modulo));
        for (qryFuncionalidades_->Primeiro(); !qryFuncionalidades_->Eof(); qryFuncionalidades_->Proximo()) {
          auto f = std::make_unique<TFuncionalidades>(this, qryFuncionalidades_.get());
          f->Codigo = static_cast<int>(qryFuncionalidades_->ValorCampo("CODIGO").ComoInteiro());
          f->Descricao = TextoDe(qryFuncionalidades_->ValorCampo("DESCRICAO"));
          f->Identificador = TextoDe(qryFuncionalidades_->ValorCampo("IDENTIFICADOR"));
          AdicionarNo(noModulo, std::move(f));
        }
      }
    }
  } catch (const std::exception& e) {
    // The error is recorded and not passed on, so the waiting window is still closed and the
    // cursor restored below. Nodes added before the failure stay in the tree.
    RegistrarErroCritico(std::string("TfrmFuncionalidades.FormShow: ") + e.what());
  }
  // The root is added even for an empty menu table, so this branch needs a load that stopped after
  // qryMenu_ was opened and before the root was in place.
  if (tvFuncionalidades->topLevelItemCount() == 0 && qryMenu_->Ativa()) {
    qryMenu_->Acrescentar();
    qryMenu_->DefinirValor("DESCRICAO", kInsiraMenu);
    qryMenu_->Gravar();
    auto menu = std::make_unique<TMenu>(this, qryMenu_.get());
    menu->Codigo = static_cast<int>(qryMenu_->ValorCampo("CODIGO").ComoInteiro());
    menu->Descricao = kInsiraMenu;
    AdicionarNo(nullptr, std::move(menu));
  } else if (raiz_) {
    raiz_->setExpanded(true);
  }
  aguarde.Fechar();
  QApplication::restoreOverrideCursor();
}

// Turns the node into a level, 1 for the root, 2 for a menu, 3 for a module and 4 for a
// functionality, and shows the entries with that tag. On a module these are "Editar Módulo",
// "Apagar Módulo" and "Inserir Funcionalidade". A click on empty space gives no node and no menu.
bool TfrmFuncionalidades::AjustarMenu(QTreeWidgetItem* no) {
  if (!no) return false;
  int nivel = 0;
  if (no->text(0) == kRaiz && !no->parent())
    nivel = 1;
  else if (TInterface* o = Objeto(no))
    nivel = dynamic_cast<TMenu*>(o) ? 2 : dynamic_cast<TModulos*>(o) ? 3 : dynamic_cast<TFuncionalidades*>(o) ? 4 : 0;
  if (nivel == 0) return false;
  for (QAction* a : pmFuncionalidades->actions()) {
    if (a->isSeparator()) continue;
    const int tag = a->data().toInt();
    if (tag != 0) a->setVisible(tag == nivel);
  }
  mniBarraMenu->setVisible(nivel == 2);
  mniBarraModulo->setVisible(nivel == 3);
  return true;
}

// Works from the outside in: the menu is located before the module, because the module table shows
// just the rows of the current menu. A menu node needs nothing, having no table above it.
void TfrmFuncionalidades::Posicionar(QTreeWidgetItem* no) {
  if (!no) return;
  auto localizar = [this](QTreeWidgetItem* n, Tabela& t) {
    if (TInterface* o = Objeto(n)) t.Localizar("CODIGO", {Valor(o->Codigo)});
  };
  TInterface* o = Objeto(no);
  if (dynamic_cast<TModulos*>(o)) {
    localizar(no->parent(), *qryMenu_);
  } else if (dynamic_cast<TFuncionalidades*>(o)) {
    localizar(no->parent()->parent(), *qryMenu_);
    localizar(no->parent(), *qryModulos_);
  }
}

template <class T>
void TfrmFuncionalidades::InserirItem(Tabela& tabela) {
  QTreeWidgetItem* pai = Selecionado();
  if (!pai) return;
  // The new item's parent is the selected node: the tables above it stand on it and its ancestors.
  if (TInterface* o = Objeto(pai)) {
    // Posicionar places the ancestors of the node but not the node's own table, so the selected
    // row itself is located afterwards. A new functionality under module 7 of menu 2 needs
    // qryMenu_ on 2 and then qryModulos_ on 7. The root has no object and needs neither.
    Posicionar(pai);
    if (dynamic_cast<TMenu*>(o))
      qryMenu_->Localizar("CODIGO", {Valor(o->Codigo)});
    else if (dynamic_cast<TModulos*>(o))
      qryModulos_->Localizar("CODIGO", {Valor(o->Codigo)});
  }
  auto objeto = std::make_unique<T>(this, &tabela);
  // The row is written before the node exists. If the dialog is cancelled, the object is simply
  // destroyed and the tree stays as it was.
  if (!objeto->Inserir()) return;
  QTreeWidgetItem* no = AdicionarNo(pai, std::move(objeto));
  pai->setExpanded(true);
  tvFuncionalidades->setCurrentItem(no);
}

template <class T>
void TfrmFuncionalidades::EditarItem() {
  QTreeWidgetItem* no = Selecionado();
  auto* o = dynamic_cast<T*>(Objeto(no));
  if (!o) return;
  Posicionar(no);
  if (o->Alterar()) no->setText(0, o->ObterDescricao());
}

// Drops the objects of a whole branch, children first. It must run while the nodes still exist,
// since it walks them to find the keys to remove.
void TfrmFuncionalidades::Esquecer(QTreeWidgetItem* no) {
  for (int i = 0; i < no->childCount(); ++i) Esquecer(no->child(i));
  objetos_.erase(no);
}

template <class T>
void TfrmFuncionalidades::ApagarItem() {
  QTreeWidgetItem* no = Selecionado();
  auto* o = dynamic_cast<T*>(Objeto(no));
  if (!o) return;
  Posicionar(no);
  if (!o->Apagar()) return;
  // From here on o points to a destroyed object. The map is emptied of this branch before the
  // nodes are deleted, so that no key is left pointing to a freed node. Deleting the node also
  // takes it and its children out of the tree.
  Esquecer(no);
  delete no;
}

void TfrmFuncionalidades::actInserirMenuExecute() { InserirItem<TMenu>(*qryMenu_); }
void TfrmFuncionalidades::actEditarMenuExecute() { EditarItem<TMenu>(); }
void TfrmFuncionalidades::actApagarMenuExecute() { ApagarItem<TMenu>(); }
void TfrmFuncionalidades::actInserirModuloExecute() { InserirItem<TModulos>(*qryModulos_); }
void TfrmFuncionalidades::actEditarModuloExecute() { EditarItem<TModulos>(); }
void TfrmFuncionalidades::actApagarModuloExecute() { ApagarItem<TModulos>(); }
void TfrmFuncionalidades::actInserirFuncionalidadeExecute() { InserirItem<TFuncionalidades>(*qryFuncionalidades_); }
void TfrmFuncionalidades::actEditarFuncionalidadeExecute() { EditarItem<TFuncionalidades>(); }
void TfrmFuncionalidades::actApagarFuncionalidadeExecute() { ApagarItem<TFuncionalidades>(); }

bool TfrmFuncionalidades::PodeSoltar(QTreeWidgetItem* arrastado, QTreeWidgetItem* alvo) const {
  if (!CtrlPressionado || !arrastado || !alvo || arrastado == alvo) return false;
  TInterface *a = Objeto(arrastado), *b = Objeto(alvo);
  return a && b && typeid(*a) == typeid(*b) && arrastado->parent() == alvo->parent() && arrastado->parent();
}

void TfrmFuncionalidades::Soltar(QTreeWidgetItem* arrastado, QTreeWidgetItem* alvo) {
  if (!PodeSoltar(arrastado, alvo)) return;
  QTreeWidgetItem* pai = arrastado->parent();
  // Both indexes are taken before the node is removed, so the node ends up exactly at the target's
  // old index: after the target when dragged down, before it when dragged up.
  const int i = pai->indexOfChild(arrastado), j = pai->indexOfChild(alvo);
  pai->takeChild(i);
  pai->insertChild(j, arrastado);
  // Just the span between the two places has changed, so the rest keeps its numbers. With A, B, C,
  // D and B dropped on D, i is 1 and j is 3; the order becomes A, C, D, B, and C, D, B are saved
  // as 1, 2, 3.
  for (int k = std::min(i, j); k <= std::max(i, j); ++k) {
    QTreeWidgetItem* irmao = pai->child(k);
    TInterface* o = Objeto(irmao);
    Posicionar(irmao);
    Tabela& t = dynamic_cast<TMenu*>(o) ? *qryMenu_ : dynamic_cast<TModulos*>(o) ? *qryModulos_ : *qryFuncionalidades_;
    if (!t.Localizar("CODIGO", {Valor(o->Codigo)})) continue;
    t.Editar();
    t.DefinirValor("POSICAO", k);
    t.Gravar();
  }
  // Taking the node out of the tree can move the current item, so the dragged node is selected
  // again.
  tvFuncionalidades->setCurrentItem(arrastado);
}

bool TfrmFuncionalidades::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Control) CtrlPressionado = true;
  if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Control) CtrlPressionado = false;
  if (alvo == tvFuncionalidades->viewport() && (e->type() == QEvent::DragMove || e->type() == QEvent::Drop)) {
    auto* d = static_cast<QDropEvent*>(e);
    QTreeWidgetItem* destino = tvFuncionalidades->itemAt(d->position().toPoint());
    QTreeWidgetItem* origem = tvFuncionalidades->currentItem();
    if (e->type() == QEvent::DragMove) {
      if (PodeSoltar(origem, destino))
        d->acceptProposedAction();
      else
        d->ignore();
    } else {
      Soltar(origem, destino);
      // Soltar has already moved the node. Reporting the drop as ignored keeps Qt's own internal
      // move from removing the dragged row afterwards, and returning true below keeps the tree
      // from handling the event too.
      d->setDropAction(Qt::IgnoreAction);
      d->accept();
    }
    return true;
  }
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

void TfrmFuncionalidades::actGravarExecute() {
  TfrmFormSkinEdit::actGravarExecute();
  qryFuncionalidades_->AplicarAtualizacoes();
  qryModulos_->AplicarAtualizacoes();
}

}  // namespace cliente
