/*
 * Makes screens through factories looked up by class name and shows them as tabs of one main
 * window. An open command first looks for the name in the registry; if it is absent, the factory
 * makes the screen, which is then registered and placed in the area. The factory map and the
 * current-frame pointer are static and shared by all frames, while the registry belongs to one
 * frame. It holds names and actions, not screens, so a screen is found again by searching the
 * frame's children, and its entry has to be removed when it closes.
 */
#include "cliente/base/unFormSkinMDI.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>

#include "cliente/base/unFormSkinEdit.h"

namespace cliente {

namespace {
// The QPointer turns null by itself when the frame is destroyed, so Principal() cannot hand out a
// dangling pointer.
QPointer<TfrmFormSkinMDI>& Atual() {
  static QPointer<TfrmFormSkinMDI> atual;
  return atual;
}
}  // namespace

// Built on first use, so a class can be registered from a static initialiser in another source
// file whatever order those run in.
std::map<QString, TFabricaFormulario>& TfrmFormSkinMDI::Fabricas() {
  static std::map<QString, TFabricaFormulario> fabricas;
  return fabricas;
}

TfrmFormSkinMDI::TfrmFormSkinMDI(QWidget* pai) : QMainWindow(pai) {
  area_ = new QMdiArea(this);
  area_->setObjectName("bsSkinMDITabsBar1");
  area_->setViewMode(QMdiArea::TabbedView);
  area_->setTabsMovable(true);
  area_->setTabsClosable(true);
  setCentralWidget(area_);
  statusBar()->setObjectName("bsSkinStatusBar1");
  statusBar()->hide();
  menuBar()->setObjectName("bsSkinMainMenuBar1");

  actSair = new QAction("&Sair", this);
  actSair->setObjectName("actSair");
  connect(actSair, &QAction::triggered, this, &QWidget::close);
  actAjuda = new QAction("Help", this);
  actAjuda->setObjectName("actAjuda");
  actAjuda->setShortcut(QKeySequence(Qt::Key_F1));
  // No help file is part of the system: F1 has nothing to show.
  addAction(actAjuda);

  setWindowTitle(QApplication::applicationDisplayName());
  AplicarSkin(this);
  Atual() = this;
}

TfrmFormSkinMDI::~TfrmFormSkinMDI() {
  // The screens go with the frame; their closes must not reach a registry being destroyed.
  registro_.clear();
  // A newer frame may have taken this place, and destroying an older one must not clear it.
  if (Atual() == this) Atual() = nullptr;
}

TfrmFormSkinMDI* TfrmFormSkinMDI::Principal() { return Atual(); }

// Registering a name a second time replaces its earlier factory.
void TfrmFormSkinMDI::RegistrarClasse(const QString& nomeClasse, TFabricaFormulario fabrica) {
  Fabricas()[nomeClasse] = std::move(fabrica);
}

void TfrmFormSkinMDI::RemoverClasse(const QString& nomeClasse) { Fabricas().erase(nomeClasse); }

bool TfrmFormSkinMDI::ClasseRegistrada(const QString& nomeClasse) { return Fabricas().count(nomeClasse) > 0; }

QStringList TfrmFormSkinMDI::ClassesRegistradas() {
  QStringList nomes;
  for (const auto& [nome, fabrica] : Fabricas()) nomes << nome;
  return nomes;
}

TfrmFormSkin* TfrmFormSkinMDI::Criar(const QString& nomeClasse, QWidget* dono) {
  auto fabrica = Fabricas().find(nomeClasse);
  return fabrica == Fabricas().end() ? nullptr : fabrica->second(dono);
}

int TfrmFormSkinMDI::Indice(const QString& nome) const {
  for (int i = 0; i < registro_.size(); ++i)
    if (registro_[i].Nome.compare(nome, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool TfrmFormSkinMDI::FormularioAberto(const QString& nome) const { return Indice(nome) >= 0; }

QStringList TfrmFormSkinMDI::Registrados() const {
  QStringList nomes;
  for (const auto& e : registro_) nomes << e.Nome;
  return nomes;
}

// A closed screen can remain a child until Qt deletes it, so those that answer Encerrado() are
// passed over.
TfrmFormSkin* TfrmFormSkinMDI::Formulario(const QString& nome) const {
  for (auto* f : findChildren<TfrmFormSkin*>())
    if (!f->Encerrado() && f->objectName().compare(nome, Qt::CaseInsensitive) == 0) return f;
  return nullptr;
}

void TfrmFormSkinMDI::MostrarNaArea(TfrmFormSkin* formulario) {
  QMdiSubWindow* sub = formulario->SubJanela();
  // Wrapped only once; later calls reuse the sub-window. With WA_DeleteOnClose, closing the tab
  // deletes the sub-window and the screen inside it.
  if (!sub) {
    sub = area_->addSubWindow(formulario);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(formulario->windowTitle());
  }
  formulario->show();
  // A tab fills the area: shown plainly, a new sub-window kept its own small size inside its tab.
  if (area_->viewMode() == QMdiArea::TabbedView)
    sub->showMaximized();
  else
    sub->show();
  area_->setActiveSubWindow(sub);
}

void TfrmFormSkinMDI::Mostrar(TfrmFormSkin* formulario) { MostrarNaArea(formulario); }

bool TfrmFormSkinMDI::AbrirFormulario(int tag, const QString& classeFormulario, QPointer<TfrmFormSkin>& formulario,
                                      QAction* acao, bool modal, bool alternar) {
  // Dropping the first letter gives the registry key: "TfrmEmpresaBrowse" becomes
  // "frmEmpresaBrowse". Entries are added under the screen's object name, so the two must agree,
  // apart from case, for a second command to find the open screen.
  const QString chave = classeFormulario.mid(1);
  if (FormularioAberto(chave)) {
    formulario = Formulario(chave);
    if (!formulario) return false;
    auto* sub = formulario->SubJanela();
    if (alternar && sub && area_->currentSubWindow() == sub) {
      // The screen is already in front, so the command works as a toggle. Removing the entry
      // unchecks the action and brings another registered screen forward before this one closes.
      RemoverFormulario(formulario);
      formulario->close();
    } else {
      if (!modal) Mostrar(formulario);
      if (acao) {
        // setChecked(true) on an action already checked emits nothing; passing through false makes
        // toggled fire again.
        acao->setChecked(false);
        acao->setChecked(true);
      }
    }
    return false;
  }
  auto fabrica = Fabricas().find(classeFormulario);
  if (fabrica == Fabricas().end()) return false;
  Tag = tag;
  formulario = fabrica->second(this);
  if (!formulario) return false;
  // A screen that answered a result while it was made refused to open.
  if (formulario->result() != 0) {
    formulario->deleteLater();
    formulario = nullptr;
    return false;
  }
  if (acao) acao->setChecked(true);
  if (modal) {
    // exec() returns once the dialog has closed, so a modal screen is not registered and the
    // caller gets true only afterwards.
    formulario->exec();
  } else {
    registro_.append({formulario->objectName(), acao});
    Mostrar(formulario);
  }
  return true;
}

// The entry is looked up by name, so a repeated call for a screen already removed changes nothing.
void TfrmFormSkinMDI::RemoverFormulario(TfrmFormSkin* formulario) {
  if (!formulario) return;
  const int i = Indice(formulario->objectName());
  if (i < 0) return;
  if (auto acao = registro_[i].Acao) acao->setChecked(false);
  registro_.removeAt(i);
  if (registro_.isEmpty()) return;
  // The most recently opened screen that remains comes forward.
  if (auto* ultimo = Formulario(registro_.back().Nome); ultimo && ultimo->SubJanela())
    area_->setActiveSubWindow(ultimo->SubJanela());
}

void TfrmFormSkinMDI::RegistrarFormulario(TfrmFormSkin* formulario, QAction* acao) {
  if (!formulario || FormularioAberto(formulario->objectName())) return;
  if (acao) acao->setChecked(true);
  registro_.append({formulario->objectName(), acao});
}

// The old entry has to go before the new screen is added, because the append below does not check
// for a duplicate name.
void TfrmFormSkinMDI::RecriarFormulario(const QString& classeFormulario, QPointer<TfrmFormSkin>& formulario,
                                        QAction* acao, bool modal) {
  if (formulario) {
    RemoverFormulario(formulario);
    formulario->close();
  }
  auto fabrica = Fabricas().find(classeFormulario);
  if (fabrica == Fabricas().end()) return;
  formulario = fabrica->second(this);
  if (!formulario) return;
  if (acao) acao->setChecked(true);
  if (modal) {
    formulario->exec();
  } else {
    registro_.append({formulario->objectName(), acao});
    Mostrar(formulario);
  }
}

// Forgets the entries only: the screens stay open and their actions keep their checked state.
void TfrmFormSkinMDI::LimparFormularios() { registro_.clear(); }

int TfrmFormSkinMDI::EditarRegistro(QWidget* dono, const TFabricaEdicao& classeEdicao, int codigo, int modo) {
  // Frees the editor on return and on an exception alike; deleting it also detaches it from its
  // owner, so it is not deleted twice. The factory must return an editor, since the pointer is
  // used at once.
  std::unique_ptr<TfrmFormSkinEdit> frm(classeEdicao(dono));
  frm->SetCodigo(codigo);
  frm->SetModo(modo);
  return frm->exec();
}

int TfrmFormSkinMDI::EditarRegistroParametros(QWidget* dono, const TFabricaEdicaoParametros& classeEdicao,
                                              const QVariantList& valores, int codigo, int modo) {
  std::unique_ptr<TfrmFormSkinEdit> frm(classeEdicao(dono, codigo, valores, modo));
  return frm->exec();
}

}  // namespace cliente
