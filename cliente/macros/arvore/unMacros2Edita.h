#pragma once
// TfrmMacros2Edita ("Edição de Macros"): the editor of one macro tree of an operation, over its header
// ("Macros2.Edita"), its nodes ("Macros2.Conf") and their visibility rules, query rules and
// dynamic tables, details of the nodes applied with them. Modes: 0 a new tree (its code, version
// and revision 1 read from the server, the initial visibility function made), 1 edit, 2 view and
// pick. The tree is rebuilt from the node table after each change; the checks of a tree before a
// save and the renumbering are the Qt-free unit's (cliente/macros). A tree in force saved with
// significant changes becomes a revision of its version through TdmPrincipal::ClonarMacro2, its
// own rows left as they were; a revision that fails keeps the screen open with the edits.
#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cliente/base/unFormSkinEdit.h"
#include "cliente/macros/uArvoreMacros2.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

class TdmPrincipal;

// One entry of the tree: a node of the table, or the root (the macro itself).
struct TFolhaTR {
  int64_t Codigo = 0;
  QString Posicao;
  macros::TipoNoMacro2 Tipo = macros::TipoNoMacro2::Macro;
  QString Descricao;
  bool TemVisibilidade = false, TemTabelaDinamica = false;
  TFolhaTR* Pai = nullptr;
  QTreeWidgetItem* No = nullptr;
};

class TfrmMacros2Edita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  // modo 0: a new tree of the operation named `descricao`; 1 and 2: the tree `codigoMacro`.
  TfrmMacros2Edita(QWidget* dono, TdmPrincipal& dm, int codigoOperacao, int codigoMacro, int modo,
                   const QString& descricao = {});
  ~TfrmMacros2Edita() override;

  QTreeWidget* trvMacros2;
  QMenu* pmMacros2Popup;
  QAction *miInserirFuncao, *miInserirCampo, *miInserirValorValido, *miEditar, *miExcluir, *miVisibilidade,
      *miRegrasdeConsulta, *miRegrasdeTratamento, *miTabelasDinamicas, *miExpandirTodos, *miComprimirTodos;
  QPushButton* btnSelecionar;

  tabelas::Tabela& qryMacros2() { return *cab_; }
  tabelas::Tabela& qryMacros2Conf() { return *nos_; }
  tabelas::Tabela& qryMacros2Visibilidade() { return *vis_; }
  tabelas::Tabela& qryMacros2RegrasConsulta() { return *regras_; }
  tabelas::Tabela& qryMacros2TabelaDinamica() { return *dinamicas_; }
  const std::vector<std::unique_ptr<TFolhaTR>>& Folhas() const { return folhas_; }
  // The macro's status ("E" when empty) and whether another live tree of its version exists.
  QString StatusMacro() const { return status_; }
  bool RevisaoPendente() const { return revisaoPendente_; }

  void CarregarDados() override;
  void MontarArvore();
  // The entry of a position (nullptr when none shows); the selected one.
  TFolhaTR* Folha(const QString& posicao) const;
  TFolhaTR* NoSelecionado() const;
  bool Selecionar(const QString& posicao);
  // The menu's items for the selected entry; false when none of the nine shows.
  bool pmMacros2Popup_Popup();
  // The tree's hint for the selected node: its flag and one line per target it shows (and hides,
  // when complementary); empty for the root.
  QString Dica();
  // The tree of the table, for the checks and the renumbering.
  macros::TArvoreMacros2 ArvoreDaTabela();
  void actGravarExecute() override;
  void btnSelecionarClick();
  // "Excluir": the selected node with its subtree, its rules and the rules aiming into it, after
  // the question; the later siblings close the gap and the rules follow their targets.
  void miExcluirClick();
  // "Inserir Função", "Inserir Campo", "Inserir Valores Válidos": the new node is written as the
  // selected node's last child, then moved to the position typed in its dialog.
  void miInserirClick(macros::TipoNoMacro2 tipo);
  // "Editar": the root's name, or the node's dialog with its values (a new position moves it).
  void miEditarClick();
  // "Regras de Consulta" (a field) and "Regras de Tratamento" (a function): the node's script; an
  // emptied query rule is deleted, an emptied treatment rule kept.
  void miRegrasClick(bool tratamento);
  // "Tabelas Dinâmicas" (a field): its dynamic table, deleted when both texts are emptied.
  void miTabelasDinamicasClick();
  // "Visibilidade": the selected node's flags and targets (TfrmMacros2VisibilidadeEdita).
  void miVisibilidadeClick();
  // Shows a dialog modally; true for OK (the tests answer the dialogs themselves).
  std::function<bool(QDialog&)> MostrarDialogo = [](QDialog& d) { return d.exec() == QDialog::Accepted; };

private:
  QString Legenda(const TFolhaTR& f, const tabelas::Tabela& t) const;
  // The caption from the node's own values (field type, valid value, foreign key).
  QString Legenda(const TFolhaTR& f, const QString& tipoDado, const QString& valor, const QString& chave) const;
  bool TemFlag(int64_t status, std::string_view tipo);
  bool StatusComFlagEquipamento(int64_t status);
  void LerStatusMacro();
  void Desenhar();
  void Pintar(TFolhaTR& f, bool selecionado);
  // The table's rows follow the unit after a change: a node's new position, a rule's new target,
  // the rules the unit dropped deleted.
  void AoMudarPosicao(int64_t codigo, const std::string& posicao);
  void SincronizarRegras(const macros::TArvoreMacros2& arvore);
  // The stored nodes removed in this edit, deleted once their rules are gone (a rule's company is
  // found through its node, so the node cannot go in the same apply).
  void ApagarNosRemovidos();
  // The dialog's values on the node table's current row.
  void GravarNo(macros::TipoNoMacro2 tipo, class TfrmMacros2NoEdita& d);
  // The node of the current row to `posicao` with its subtree, the rules following.
  bool MoverNo(const std::string& de, const std::string& para);
  std::vector<std::string> NomesMacros();

  TdmPrincipal& dm_;
  int codigoOperacao_ = 0;
  QString descricaoNova_;
  std::unique_ptr<tabelas::Tabela> cab_, nos_, vis_, regras_, dinamicas_, flagsStatus_, lista_;
  std::vector<std::unique_ptr<TFolhaTR>> folhas_;
  QString status_ = "E", posicaoSelecionada_ = "00";
  bool revisaoPendente_ = false;
  macros::TNumeracaoMacro2 numeracao_;
  std::vector<int64_t> apagados_;
  std::set<int64_t> expandidos_;  // codes of the expanded nodes
  TFolhaTR* pintadoSelecionado_ = nullptr;
};

// The editor in the screens' factory (view and pick mode, for the callers that open it by name).
void RegistrarTelaMacros2Edita(TdmPrincipal& dm);

}  // namespace cliente
