#pragma once
// TfrmGruposMacrosEdita ("Grupo de Macros"): one macro group of an operation as a tree (root,
// folder "Funções", the initialization function, functions, fields, valid values and sub-fields to
// any depth), edited through the node dialogs and stored in one step: group, functions, fields,
// values, then the links of the nodes added in this session. Modes 0 new, 1 edit, 2 view; in view
// mode with ModoSelecao it is a picker of a function, field or value (NoSelecionado).
//
// The tables stay client copies until Salvar; Cancelar discards them. The links of a function or
// value that was already stored are applied at their dialog's OK.
#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

#include "cliente/base/unFormSkinEdit.h"
#include "cliente/macros/grupos/uGruposMacros.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QLineEdit;
class QMenu;

namespace cliente {

class TdmPrincipal;
class TfrmGruposMacrosEdita;

// The tree: Ctrl-drag among siblings goes to the editor, any other drop is refused.
class TArvoreGruposMacros : public QTreeWidget {
  Q_OBJECT

public:
  TArvoreGruposMacros(QWidget* pai, TfrmGruposMacrosEdita& editor);

protected:
  void dropEvent(QDropEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

private:
  TfrmGruposMacrosEdita& editor_;
};

class TfrmGruposMacrosEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  TfrmGruposMacrosEdita(QWidget* dono, TdmPrincipal& dm);
  ~TfrmGruposMacrosEdita() override;

  int CodigoMacro = 0;
  int CodigoOperacao = 0;
  bool ExpandirTudo = false;
  bool ModoSelecao = false;
  macros::TFolhas Folhas;
  int32_t CodigoFuncaoIN = 0, CodigoFuncaoFN = 0;
  bool EditandoNo = false;
  bool CtrlPressionado = false;

  QLineEdit *edtDescricao, *edtChaveEstrangeira;
  QCheckBox* chkVisivel;
  TArvoreGruposMacros* trvMacros;
  QMenu* pmMacros;
  QAction *miInserirMacro, *miInserirParametro, *miInserirValorValido, *miInserirSubGrupo, *miEditar, *Expandirtudo1,
      *Comprimirtudo1, *miEspaco, *miExcluir;
  QPushButton* btnSelecionar;

  tabelas::Tabela& qryMacros() { return *qryMacros_; }
  tabelas::Tabela& qryMacrosFuncoes() { return *qryMacrosFuncoes_; }
  tabelas::Tabela& qryMacrosParametros() { return *qryMacrosParametros_; }
  tabelas::Tabela& qryMacrosValorValido() { return *qryMacrosValorValido_; }

  // Opening in the form's mode (run once, when first shown).
  void FormShow();
  void MontarTreeView();
  // Shows the menu items of the selected node's kind; false when the menu does not open.
  bool pmMacrosPopup();
  void miInserirMacroClick();
  void miInserirParametroClick();
  void miInserirValorValidoClick();
  void miInserirSubGrupoClick();
  void miEditarClick();
  void miExcluirClick();
  void ExcluirFolha(macros::TFolha* no);
  // Ctrl-drag of s onto t (refused without Control or between different parents).
  bool MoverNo(macros::TFolha* s, macros::TFolha* t);
  void actGravarExecute() override;
  void btnSelecionarClick();
  macros::TFolha* NoSelecionado() const;
  void Selecionar(macros::TFolha* no);
  int32_t GerarChave(tabelas::Tabela& chave);

  // The node dialogs are shown through this (tests fill and confirm them); true for OK.
  std::function<bool(QDialog&)> MostrarDialogo;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void CarregarFilhos(macros::TFolha* no);
  void CarregarCampos(int32_t funcao, macros::TFolha* pai);
  macros::TFolha* NovaFolha(std::unique_ptr<macros::TFolha> f);
  void AdicionarFixa(const char* tipo);
  std::vector<struct TFuncaoDisponivel> FuncoesDisponiveis();
  bool Guardado(const char* tabela, int32_t codigo) const;
  bool LocalizarLinha(tabelas::Tabela& t, int32_t codigo);
  tabelas::Tabela& LigacoesFuncoes(int32_t funcao);
  tabelas::Tabela& LigacoesValores(int32_t valor);
  tabelas::Tabela& ScriptsValores(int32_t valor);
  void GravarCampo(tabelas::Tabela& t, const class TfrmParametrosMacros& d, bool livre);
  void AoExpandir(QTreeWidgetItem* item, bool expandido);

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryMacros_, qryMacrosFuncoes_, qryMacrosParametros_, qryMacrosValorValido_,
      qryMacrosTeclas_, qryScripts_, qryMacrosChave_, qryFuncoesChave_, qryParametrosChave_, qryValorValidoChave_;
  // The link tables: applied at the dialog's OK for stored owners, with the group for new ones.
  std::unique_ptr<tabelas::Tabela> visFuncoes_, visFuncoesNovos_, visValores_, visValoresNovos_, scripts_,
      scriptsNovos_;
  // Keys of the functions and values stored when the group was opened.
  std::set<std::pair<std::string, int32_t>> guardados_;
  // The rows of the fields and values by owner, in table order, for loading the tree in one pass.
  std::unordered_map<int32_t, std::vector<tabelas::Marcador>> camposFuncao_, camposValor_, valoresCampo_;
  bool aberto_ = false;
};

// The tree entries of a node list (each node's No set), the expanded ones and the root expanded.
void MontarArvoreFolhas(QTreeWidget& arvore, macros::TFolhas& folhas);

void RegistrarTelaGruposMacros(TdmPrincipal& dm);

}  // namespace cliente
