#pragma once
// The catalogue of the system's menus, modules and functionalities: a three-level tree under one
// fixed root, each level a remote table linked to the level above (menus > modules >
// functionalities); items are added, renamed and deleted from the tree's pop-up menu, siblings
// reordered by dragging with Ctrl held, and "Salvar" applies the three tables.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <memory>

#include "cliente/base/unInformarDescricao.h"
#include "cliente/base/unFormSkinEdit.h"

namespace cliente {

class TdmPrincipal;
class TfrmFuncionalidades;

// The description dialog with the functionality's identifier.
class TfrmInformarDadosFuncionalidades : public TfrmInformarDescricao {
  Q_OBJECT
public:
  explicit TfrmInformarDadosFuncionalidades(QWidget* dono);
  void DefinirTitulo(const QString& titulo) { setWindowTitle(titulo); }
  void MostrarIdentificador(bool mostrar);

  QLabel* lblIdentificador;
  QLineEdit* edtIdentificador;
};

// The object attached to a tree node.
class TInterface {
public:
  TInterface(TfrmFuncionalidades* tela, tabelas::Tabela* tabela) : tela_(tela), tabela_(tabela) {}
  virtual ~TInterface() = default;

  int Codigo = 0;
  QString Descricao;

  virtual QString ObterDescricao() = 0;
  virtual bool Editar() = 0;
  virtual bool Inserir() = 0;
  virtual bool Alterar() = 0;
  virtual bool Apagar();
  bool Localizar();

protected:
  // The dialog, filled with the stored texts (an empty description: empty); on OK with a
  // description, the trimmed texts are stored. identificador: also the functionality's identifier.
  bool Dialogo(const QString& titulo, bool identificador, QString* ident);
  bool InserirLinha(const QString* ident);
  bool AlterarLinha(const QString* ident);

  TfrmFuncionalidades* tela_;
  tabelas::Tabela* tabela_;
};

class TSistema : public TInterface {
public:
  using TInterface::TInterface;
};

class TMenu : public TInterface {
public:
  using TInterface::TInterface;
  QString ObterDescricao() override;
  bool Editar() override { return Dialogo("Informar Dados do Menu", false, nullptr); }
  bool Inserir() override { return InserirLinha(nullptr); }
  bool Alterar() override { return AlterarLinha(nullptr); }
};

class TModulos : public TInterface {
public:
  using TInterface::TInterface;
  QString ObterDescricao() override;
  bool Editar() override { return Dialogo("Informar Dados do Módulo", false, nullptr); }
  bool Inserir() override { return InserirLinha(nullptr); }
  bool Alterar() override { return AlterarLinha(nullptr); }
};

class TFuncionalidades : public TInterface {
public:
  using TInterface::TInterface;
  QString Identificador;
  QString ObterDescricao() override;
  bool Editar() override { return Dialogo({}, true, &Identificador); }
  bool Inserir() override { return InserirLinha(&Identificador); }
  bool Alterar() override { return AlterarLinha(&Identificador); }
};

class TfrmFuncionalidades : public TfrmFormSkinEdit {
  Q_OBJECT
public:
  TfrmFuncionalidades(QWidget* dono, TdmPrincipal& dm);
  ~TfrmFuncionalidades() override;

  void FormShow();
  void actGravarExecute() override;

  // The pop-up's entries for a node (what shows when it opens on it); false: it does not open.
  bool AjustarMenu(QTreeWidgetItem* no);
  void actInserirMenuExecute();
  void actEditarMenuExecute();
  void actApagarMenuExecute();
  void actInserirModuloExecute();
  void actEditarModuloExecute();
  void actApagarModuloExecute();
  void actInserirFuncionalidadeExecute();
  void actEditarFuncionalidadeExecute();
  void actApagarFuncionalidadeExecute();

  // Reordering siblings: accepted only with Ctrl held, for nodes of the same level and parent.
  bool PodeSoltar(QTreeWidgetItem* arrastado, QTreeWidgetItem* alvo) const;
  void Soltar(QTreeWidgetItem* arrastado, QTreeWidgetItem* alvo);
  bool CtrlPressionado = false;

  TInterface* Objeto(QTreeWidgetItem* no) const;
  QTreeWidgetItem* Selecionado() const { return tvFuncionalidades->currentItem(); }
  // Positions the menu (and module) table on the node's ancestors, so that the details show its rows.
  void Posicionar(QTreeWidgetItem* no);

  // How the dialog is shown (tests answer it); by default modally.
  std::function<int(TfrmInformarDadosFuncionalidades&)> ExecutarDialogo = [](TfrmInformarDadosFuncionalidades& d) {
    return d.exec();
  };

  tabelas::Tabela& qryMenu() { return *qryMenu_; }
  tabelas::Tabela& qryModulos() { return *qryModulos_; }
  tabelas::Tabela& qryFuncionalidades() { return *qryFuncionalidades_; }

  QTreeWidget* tvFuncionalidades;
  QMenu* pmFuncionalidades;
  QAction *actInserirMenu, *actEditarMenu, *actApagarMenu, *actInserirModulo, *actEditarModulo, *actApagarModulo,
      *actInserirFuncionalidade, *actEditarFuncionalidade, *actApagarFuncionalidade;
  QAction *mniBarraMenu, *mniBarraModulo;

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  QTreeWidgetItem* AdicionarNo(QTreeWidgetItem* pai, std::unique_ptr<TInterface> objeto);
  template <class T>
  void InserirItem(tabelas::Tabela& tabela);
  template <class T>
  void EditarItem();
  template <class T>
  void ApagarItem();
  void Esquecer(QTreeWidgetItem* no);

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryMenu_, qryModulos_, qryFuncionalidades_;
  std::map<QTreeWidgetItem*, std::unique_ptr<TInterface>> objetos_;
  QTreeWidgetItem* raiz_ = nullptr;
  bool carregado_ = false;
};

}  // namespace cliente
