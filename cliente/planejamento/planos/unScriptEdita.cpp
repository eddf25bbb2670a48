/*
 * Edits the scripts attached to peripherals' events in a modal form with two trees: events and
 * their commands on the left, commands on offer on the right. Editar works on a copy of the
 * caller's list and assigns it back on "Confirmar", so cancelling leaves the list as it was. Tree
 * nodes hold plain pointers, the left ones into that copy and the right ones into the source list,
 * and both trees are emptied before the copy goes away. Adding or removing a command changes the
 * script and the tree together, and Desenhar then repaints the left tree. Names, Modelo and
 * Dispositivos must be set before Editar, which uses them to fill the trees.
 */
#include "cliente/planejamento/planos/unScriptEdita.h"

#include <QBrush>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "cliente/base/uTiposParametrosComandoDispositivo.h"

namespace cliente {

using ServidorDataBase_Intf::ListaPerifericos;
using ServidorDataBase_Intf::TComando;
using ServidorDataBase_Intf::TEvento;
using ServidorDataBase_Intf::TParametro;
using ServidorDataBase_Intf::TPeriferico;

namespace {

// Values start at 1 because Tipo returns 0 for a null node, which must not match a kind.
enum TTipoNo { noPeriferico = 1, noEvento, noComando, noParametro, noAssociados };
constexpr int kPapelTipo = Qt::UserRole;
constexpr int kPapelObjeto = Qt::UserRole + 1;

// The node stores the address and does not own the object, which must outlive it. const is dropped
// because QVariant carries a void*; the nodes built from the source list are just read.
QTreeWidgetItem* No(const QString& texto, int tipo, const void* objeto) {
  auto* n = new QTreeWidgetItem(QStringList{texto});
  n->setData(0, kPapelTipo, tipo);
  n->setData(0, kPapelObjeto, QVariant::fromValue(const_cast<void*>(objeto)));
  return n;
}
// Accepts null, so callers can test currentItem() or parent() without a separate check.
int Tipo(const QTreeWidgetItem* n) { return n ? n->data(0, kPapelTipo).toInt() : 0; }
// The cast is unchecked: the type asked for must be the one given to No, so test Tipo(n) first. A
// null node, or one created without an object, gives null.
template <class T>
T* Objeto(const QTreeWidgetItem* n) {
  return n ? static_cast<T*>(n->data(0, kPapelObjeto).value<void*>()) : nullptr;
}
void Negrito(QTreeWidgetItem* n, bool negrito) {
  QFont f = n->font(0);
  f.setBold(negrito);
  n->setFont(0, f);
}
bool TemComandos(const QTreeWidgetItem* evento) { return Tipo(evento) == noEvento && evento->childCount() > 0; }
// Looks at the direct children, which are the events; an event counts when it has at least one
// command.
bool PerifericoComComandos(const QTreeWidgetItem* p) {
  for (int i = 0; i < p->childCount(); ++i)
    if (TemComandos(p->child(i))) return true;
  return false;
}

}  // namespace

TfrmScriptEdita::TfrmScriptEdita(QWidget* dono) : TfrmFormSkin(dono, "TfrmScriptEdita") {
  setWindowTitle("Edição de Script");
  resize(760, 480);
  auto* raiz = new QVBoxLayout(this);
  auto* arvores = new QHBoxLayout;
  tvEventos = new QTreeWidget(this);
  tvEventos->setObjectName("tvEventos");
  tvEventos->setHeaderLabel("Eventos");
  tvComandos = new QTreeWidget(this);
  tvComandos->setObjectName("tvComandos");
  tvComandos->setHeaderLabel("Comandos");
  auto* meio = new QVBoxLayout;
  btnAdicionarComando = new QPushButton("<", this);
  btnAdicionarComando->setObjectName("btnAdicionarComando");
  btnRemoverComando = new QPushButton(">", this);
  btnRemoverComando->setObjectName("btnRemoverComando");
  meio->addStretch(1);
  meio->addWidget(btnAdicionarComando);
  meio->addWidget(btnRemoverComando);
  meio->addStretch(1);
  arvores->addWidget(tvEventos, 1);
  arvores->addLayout(meio);
  arvores->addWidget(tvComandos, 1);
  raiz->addLayout(arvores, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  btnConfirmar = new QPushButton("Confirmar", this);
  btnConfirmar->setObjectName("btnConfirmar");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnConfirmar);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);
  connect(btnConfirmar, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnAdicionarComando, &QPushButton::clicked, this, &TfrmScriptEdita::btnAdicionarComandoClick);
  connect(btnRemoverComando, &QPushButton::clicked, this, &TfrmScriptEdita::btnRemoverComandoClick);
  // A double click does not pass through the button, so its enabled state is tested here to keep a
  // read-only form unchanged.
  connect(tvComandos, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (btnAdicionarComando->isEnabled()) btnAdicionarComandoClick();
  });
  connect(tvEventos, &QTreeWidget::currentItemChanged, this, &TfrmScriptEdita::tvEventosChange);
}

void TfrmScriptEdita::SetNomesPerifericos(const TNomesPerifericos& nomes) { nomes_ = nomes; }

// The kind of object being edited, given to Editar, decides which visibility flag applies; kinds
// without a case of their own use VisivelEventos.
bool TfrmScriptEdita::Elegivel(const TEvento& e) const {
  switch (tipo_) {
    case teCerca: return e.VisivelCercas;
    case tePostoControle: return e.VisivelPCs;
    case teRota: return e.VisivelRotas;
    default: return e.VisivelEventos;
  }
}

bool TfrmScriptEdita::Elegivel(const TComando& c) const {
  // A command marked "O" is left out for each kind, whatever its visibility flags say.
  if (c.InstanciaVisibilidade == "O") return false;
  switch (tipo_) {
    case teCerca: return c.VisivelCercas;
    case tePostoControle: return c.VisivelPCs;
    case teRota: return c.VisivelRotas;
    default: return c.VisivelEventos;
  }
}

// The mask decides how the stored value is shown: a device code becomes the device's description,
// variables are replaced with the vehicle's plate and code, and other values appear as they are. A
// device code without a match gives empty text.
QString TfrmScriptEdita::TextoParametro(const TParametro& p) const {
  const QString mascara = QString::fromStdString(p.Mascara);
  const QString valor = QString::fromStdString(p.Valor);
  switch (TipoParametro(mascara)) {
    case 5: {  // the named device's description; the last pair of that code wins
      QString nome;
      for (const auto& [descricao, codigo] : nomes_)
        if (QString::number(codigo) == valor.trimmed()) nome = QString::fromStdString(descricao);
      return nome;
    }
    case 7:
      return SubstituirVariaveisComando(mascara, valor, QString::fromStdString(Placa), QString::number(CodigoVeiculo));
    default: return valor;
  }
}

// Builds a command's node with one child per visible parameter. The label starts with the device's
// nickname: the one passed in when given, otherwise found through IndicePeriferico in the working
// list for a model, or in Dispositivos for a vehicle. The node keeps the address of c, so c must
// already be in its final place.
QTreeWidgetItem* TfrmScriptEdita::NoComando(TComando& c, const QString* apelido) {
  QString nome = "Dispositivo não encontrado";
  if (apelido) {
    nome = *apelido;
  } else if (Modelo) {
    for (int i = 0; i < trabalho_->GetCount(); ++i)
      if ((*trabalho_)[i]->Codigo == c.IndicePeriferico) nome = QString::fromStdString((*trabalho_)[i]->Apelido);
  } else {
    for (const auto& [codigo, apelidoDispositivo] : Dispositivos)
      if (codigo == c.IndicePeriferico) nome = QString::fromStdString(apelidoDispositivo);
  }
  // The two-argument arg() replaces both places in one pass, so a "%2" inside a nickname is not
  // taken for a placeholder.
  auto* n = No(QString("%1 » %2").arg(nome, QString::fromStdString(c.Descricao)), noComando, &c);
  if (c.Parametros)
    for (int k = 0; k < c.Parametros->GetCount(); ++k) {
      TParametro& p = *(*c.Parametros)[k];
      if (p.InvisivelPV) continue;
      n->addChild(No(QString::fromStdString(p.Descricao) + ": " + TextoParametro(p), noParametro, &p));
    }
  return n;
}

// Adds a peripheral with its eligible events under pai, or at the top level when pai is null. A
// peripheral without eligible events adds nothing.
void TfrmScriptEdita::AdicionarEventos(QTreeWidgetItem* pai, TPeriferico& p) {
  auto& eventos = p.GetEventos();
  if (eventos.GetCount() == 0) return;
  auto* raiz = No(QString::fromStdString(p.Descricao), noPeriferico, &p);
  for (int k = 0; k < eventos.GetCount(); ++k) {
    TEvento& e = *eventos[k];
    if (!Elegivel(e)) continue;
    auto* ne = No(QString::fromStdString(e.Descricao), noEvento, &e);
    raiz->addChild(ne);
    auto& cs = e.GetScript().GetComandos();
    // Each command gets a node, in list order and with none skipped. btnRemoverComandoClick relies
    // on this when it uses a node's position as the index in the script.
    for (int j = 0; j < cs.GetCount(); ++j) ne->addChild(NoComando(*cs[j], nullptr));
  }
  if (raiz->childCount() == 0) {
    delete raiz;
    return;
  }
  if (pai)
    pai->addChild(raiz);
  else
    tvEventos->addTopLevelItem(raiz);
}

void TfrmScriptEdita::AdicionarComandos(const TPeriferico& p, bool todos) {
  auto& cs = p.GetComandos();
  if (cs.GetCount() == 0) return;
  auto* raiz = No(QString::fromStdString(p.Descricao), noPeriferico, &p);
  for (int k = 0; k < cs.GetCount(); ++k) {
    TComando& c = *cs[k];
    if (!Elegivel(c) || (!todos && !c.Intercambiavel)) continue;
    raiz->addChild(No(QString::fromStdString(c.Descricao), noComando, &c));
  }
  if (raiz->childCount() == 0) {
    delete raiz;
    return;
  }
  tvComandos->addTopLevelItem(raiz);
}

bool TfrmScriptEdita::Editar(int tipo, ListaPerifericos& lista, const ListaPerifericos& fonte, bool editavel) {
  tipo_ = tipo;
  // The user's changes go to this copy; it lives until Editar returns, which covers the whole time
  // the dialog is open.
  auto trabalho = std::make_unique<ListaPerifericos>();
  trabalho->Assign(lista);
  trabalho_ = trabalho.get();
  fonte_ = &fonte;
  // These pairs follow the ones from SetNomesPerifericos, and TextoParametro keeps the last match,
  // so for a code present in both the source's description is shown. Code 0 is left out.
  for (int i = 0; i < fonte.GetCount(); ++i)
    if (fonte[i]->Codigo != 0) nomes_.emplace_back(fonte[i]->Descricao, fonte[i]->Codigo);

  {
    // Keeps tvEventosChange from running while the trees are being filled, as it would rebuild the
    // right tree halfway through.
    const QSignalBlocker b(tvEventos);
    tvEventos->clear();
    tvComandos->clear();
    temOferecido_ = false;
    // The first peripheral is treated apart in both lists: its events stand at the top level and
    // its commands are offered without looking at Dispositivos.
    if (trabalho_->GetCount() > 0) AdicionarEventos(nullptr, *(*trabalho_)[0]);
    if (fonte.GetCount() > 0) {
      AdicionarComandos(*fonte[0], true);
      codigoOferecido_ = fonte[0]->Codigo;
      temOferecido_ = true;
    }
    // When peripherals themselves are edited this stays null, and AdicionarEventos then puts the
    // others at the top level too.
    QTreeWidgetItem* associados = nullptr;
    if (tipo != tePerifericos) {
      associados = No("Eventos Associados", noAssociados, nullptr);
      tvEventos->addTopLevelItem(associados);
    }
    if (Modelo) {
      for (int i = 1; i < trabalho_->GetCount(); ++i) AdicionarEventos(associados, *(*trabalho_)[i]);
      for (int i = 1; i < fonte.GetCount(); ++i) AdicionarComandos(*fonte[i], true);
    } else {
      // Only the peripherals installed on the vehicle, in the order of its devices.
      for (const auto& d : Dispositivos) {
        for (int i = 1; i < trabalho_->GetCount(); ++i)
          if ((*trabalho_)[i]->Codigo == d.first) {
            AdicionarEventos(associados, *(*trabalho_)[i]);
            codigoOferecido_ = d.first;
            break;
          }
        for (int i = 1; i < fonte.GetCount(); ++i)
          if (fonte[i]->Codigo == d.first) {
            AdicionarComandos(*fonte[i], true);
            break;
          }
      }
    }
    tvEventos->expandAll();
    for (int i = 0; i < tvComandos->topLevelItemCount(); ++i) tvComandos->topLevelItem(i)->setExpanded(true);
  }
  btnAdicionarComando->setEnabled(editavel);
  btnRemoverComando->setEnabled(editavel);
  btnConfirmar->setEnabled(editavel);
  Desenhar();

  const bool ok = exec() == QDialog::Accepted;
  // Assigned while the copy still exists and before the trees are emptied; any other way out of
  // the dialog leaves lista as it was.
  if (ok) lista.Assign(*trabalho_);
  // Both trees must be emptied before returning, since the left one points into the copy destroyed
  // at the end of this method and the right one into a list owned by the caller.
  tvEventos->clear();
  tvComandos->clear();
  trabalho_ = nullptr;
  fonte_ = nullptr;
  return ok;
}

// Rebuilds the offered commands for the peripheral above the current node. On the "Eventos
// Associados" root the climb ends in null and the offer stays as it is.
void TfrmScriptEdita::tvEventosChange() {
  QTreeWidgetItem* n = tvEventos->currentItem();
  while (n && Tipo(n) != noPeriferico) n = n->parent();
  if (n && fonte_) {
    const int codigo = Objeto<TPeriferico>(n)->Codigo;
    // Moving between nodes of the peripheral already offered keeps the right tree and just expands
    // it, which avoids rebuilding it at each step.
    if (temOferecido_ && codigo == codigoOferecido_) {
      for (int i = 0; i < tvComandos->topLevelItemCount(); ++i) tvComandos->topLevelItem(i)->setExpanded(true);
    } else {
      codigoOferecido_ = codigo;
      temOferecido_ = true;
      tvComandos->clear();
      // The selected peripheral's own commands; the others' only when interchangeable.
      for (int i = 0; i < fonte_->GetCount(); ++i) AdicionarComandos(*(*fonte_)[i], (*fonte_)[i]->Codigo == codigo);
      for (int i = 0; i < tvComandos->topLevelItemCount(); ++i) tvComandos->topLevelItem(i)->setExpanded(true);
    }
  }
  // This first root is a peripheral and not a command, so after a change on the left the user has
  // to pick a command again before adding.
  if (tvComandos->topLevelItemCount() > 0) tvComandos->setCurrentItem(tvComandos->topLevelItem(0));
}

void TfrmScriptEdita::btnAdicionarComandoClick() {
  if (!btnAdicionarComando->isEnabled()) return;
  QTreeWidgetItem* alvo = tvEventos->currentItem();
  // From a parameter it takes two steps up to reach the event, through the command, and from a
  // command one. Starting at a peripheral finds no event and leads to the message below.
  for (int nivel = 0; alvo && Tipo(alvo) != noEvento && nivel < 2; ++nivel) alvo = alvo->parent();
  if (Tipo(alvo) != noEvento) {
    Mensagem("É preciso informar o evento a que este comando será associado.", this);
    return;
  }
  QTreeWidgetItem* nc = tvComandos->currentItem();
  if (Tipo(nc) != noComando) {
    Mensagem("Nenhum comando selecionado.", this);
    return;
  }
  // The parameters are asked for on a copy, so the command in the source list keeps its own values
  // and can be added again. If the questions are cancelled, the copy is freed and the script is
  // untouched.
  auto copia = std::make_unique<TComando>();
  copia->Assign(*Objeto<TComando>(nc));
  if (!PerguntarParametros(*copia, nomes_, this)) return;
  TEvento& e = *Objeto<TEvento>(alvo);
  // The script is labelled with the identifier of the peripheral that owns the event, which may
  // differ from the one that offered the command.
  if (const auto* dono = Objeto<TPeriferico>(alvo->parent()))
    e.GetScript().IdentificadorPeriferico = dono->Identificador;
  const QString apelido = QString::fromStdString(Objeto<TPeriferico>(nc->parent())->Apelido);
  // The reference is taken before copia is moved from; the move hands over ownership while the
  // object stays in place, so c can still be used to build the node.
  TComando& c = *copia;
  e.GetScript().GetComandos().Add(std::move(copia));
  auto* no = NoComando(c, &apelido);
  // Appended at the end, as Add does in the script, so node positions and command indexes still
  // agree.
  alvo->addChild(no);
  alvo->setExpanded(true);
  no->setExpanded(true);
  // This fires tvEventosChange, which can clear the right tree and destroy nc; nothing may use nc
  // after this line.
  tvEventos->setCurrentItem(no);
  Desenhar();
}

void TfrmScriptEdita::btnRemoverComandoClick() {
  if (!btnRemoverComando->isEnabled()) return;
  QTreeWidgetItem* n = tvEventos->currentItem();
  if (Tipo(n) != noComando) {
    Mensagem("É preciso selecionar o comando a ser removido.", this);
    return;
  }
  // The node's position among its siblings is the command's index in the script: removing the
  // third node deletes index 2. The range test covers a node that is not found, where indexOfChild
  // gives -1.
  if (QTreeWidgetItem* pai = n->parent(); Tipo(pai) == noEvento) {
    auto& cs = Objeto<TEvento>(pai)->GetScript().GetComandos();
    const int i = pai->indexOfChild(n);
    if (i >= 0 && i < cs.GetCount()) cs.Delete(i);
  }
  // Deleting the node removes it from the tree along with its parameter nodes, whose pointers went
  // stale when the command was deleted.
  delete n;
  Desenhar();
}

// Parameters green, commands navy and bold, events bold when they have commands, and a peripheral
// (or the associated events' root) bold when an event under it has commands.
void TfrmScriptEdita::Desenhar() {
  const QBrush texto = palette().brush(QPalette::WindowText);
  // A std::function, because the lambda has to call itself by name. The styles depend on kinds and
  // child counts and not on fonts already set, so parents can be painted before their children.
  std::function<void(QTreeWidgetItem*)> pintar = [&](QTreeWidgetItem* n) {
    switch (Tipo(n)) {
      case noParametro:
        Negrito(n, false);
        n->setForeground(0, QBrush(QColor(0, 128, 0)));
        break;
      case noComando:
        Negrito(n, true);
        n->setForeground(0, QBrush(QColor(0, 0, 128)));
        break;
      case noEvento:
        Negrito(n, n->childCount() > 0);
        n->setForeground(0, texto);
        break;
      case noPeriferico: Negrito(n, PerifericoComComandos(n)); break;
      // Reached by the "Eventos Associados" root, whose children are peripherals; one of them
      // having an event with commands is enough to make it bold.
      default: {
        bool algum = false;
        for (int i = 0; i < n->childCount(); ++i)
          if (Tipo(n->child(i)) == noPeriferico && PerifericoComComandos(n->child(i))) algum = true;
        Negrito(n, algum);
      }
    }
    for (int i = 0; i < n->childCount(); ++i) pintar(n->child(i));
  };
  for (int i = 0; i < tvEventos->topLevelItemCount(); ++i) pintar(tvEventos->topLevelItem(i));
}

}  // namespace cliente
