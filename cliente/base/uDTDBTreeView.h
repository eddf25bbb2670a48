#pragma once
// A tree over a flat table of records that name their parent (menus, functionalities, a user
// type's permissions), kept in step with the table both ways:
//
//   cliente::TDTDataSource fonte(&tabela);            // the screen's table
//   cliente::TDTClientTree arvore;                    // reads through a clone of that table
//   arvore.DBTreeFields() = {"CODIGO", "CODIGOPAI", "DESCRICAO", "NULL", ""};
//   arvore.SetDataSource(&fonte);                     // built when the table is open
//
// Moving the table selects the node; focusing a node moves the table; editing a node's text or
// dropping it on another node writes the record; records inserted, changed or deleted in the
// table show in the tree. Nodes are made lazily: a node's children are read when it is first
// expanded. The tree reads through a working copy of the table (the subclass makes it), so its
// filtering and searching never move the screen's cursor.
//
// The table engine has no change events, so the data source notices changes itself: it compares
// the table's position, version and current values with what it saw last, on `Verificar()` (a
// screen calls it right after changing the table) and on a short timer.
#include <QIcon>
#include <QList>
#include <QString>
#include <QTimer>
#include <QTreeView>
#include <QVariant>

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plataforma/tabelas/tabela.h"

namespace cliente {

// What the tree's helpers share.
namespace DTDBTreeViewUtils {
// An information box titled "Information".
void Informacao(const QString& texto);
// Parts of a text split by a separator: consecutive separators give empty parts, a trailing
// separator no extra part ("" gives no part).
std::vector<std::string> Dividir(std::string_view texto, char separador);
// Two ";"-separated key texts are the same key when they have as many parts and each pair of
// parts is equal or one of them is empty.
bool ChavesIguais(std::string_view a, std::string_view b);
// Two search values are equal when both are single and equal, or both are lists of the same
// length with equal elements.
bool ValoresIguais(const std::vector<tabelas::Valor>& a, const std::vector<tabelas::Valor>& b);
// A key text as search values, one per part (an empty part searches for null).
std::vector<tabelas::Valor> ValoresDaChave(std::string_view chave);
}  // namespace DTDBTreeViewUtils

// Watches one table for the tree(s) linked to it.
class TDTDataSource : public QObject {
  Q_OBJECT
public:
  explicit TDTDataSource(tabelas::Tabela* dataSet = nullptr, QObject* pai = nullptr);

  tabelas::Tabela* DataSet() const { return dataSet_; }
  void SetDataSet(tabelas::Tabela* dataSet);
  // Off while the screen moves the table through many rows (the tree stops looking it up).
  bool ControlesDesligados() const { return desligados_ > 0; }
  void DesligarControles() { ++desligados_; }
  void LigarControles();

  // Compares the table with what was seen last and tells the links what changed.
  void Verificar();

signals:
  void AtivoAlterado();
  void CampoAlterado(const QString& campo);
  void DadosAlterados();
  void Rolou();

private:
  void Fotografar();

  tabelas::Tabela* dataSet_ = nullptr;
  int desligados_ = 0;
  bool ativo_ = false;
  uint64_t versao_ = 0;
  tabelas::Marcador marcador_ = 0;
  std::vector<tabelas::Valor> valores_;
  QTimer vigia_;
};

struct TDTDBTreeFields {
  QString KeyFieldName;          // "A;B" for a composite key
  QString ParentFieldName;       // in the key fields' order
  QString ListFieldName;         // the text a node shows and edits
  QString ParentOfRootValue;     // parent key text of the top-level records
  QString HasChildrenFieldName;  // optional Boolean field
};

struct TDTDBTreeImages {
  int HasChildrenImageIndex = -1;
  int NoChildrenImageIndex = -1;
  int HasChildrenSelectedIndex = -1;
  int NoChildrenSelectedIndex = -1;
};

struct TDTDBVirtualTreeColumn {
  QString Titulo;
  QString FieldName;  // "" for a column without a field
};

struct TDTNode;

struct TDTNodeItem {
  std::string Chave;
  TDTNode* Node = nullptr;
  QString Texto;
  std::vector<QVariant> Valores;  // one per column
  QVariant Dado;                  // free for the screen (e.g. a held mark)
};

// A tree node: its item, its parent and, once read, its children.
struct TDTNode {
  TDTNodeItem* Item = nullptr;
  TDTNode* Pai = nullptr;
  std::vector<std::unique_ptr<TDTNode>> Filhos;
  bool FilhosLidos = false;
  bool TemFilhos = false;
};

// The items of all nodes, in byte order of their keys.
class TDTNodeList {
public:
  // EDatabaseError "Duplicate list Key %s" for a key already listed.
  void Inserir(std::unique_ptr<TDTNodeItem> item);
  TDTNodeItem* Procurar(std::string_view chave) const;
  void Remover(const TDTNodeItem* item);
  void Limpar() { itens_.clear(); }
  int Quantidade() const { return static_cast<int>(itens_.size()); }

private:
  std::vector<std::unique_ptr<TDTNodeItem>> itens_;
};

class TDTModeloArvore;

class TDTDBTreeView : public QTreeView {
  Q_OBJECT
public:
  explicit TDTDBTreeView(QWidget* pai = nullptr);
  ~TDTDBTreeView() override;

  TDTDataSource* DataSource() const { return fonte_; }
  virtual void SetDataSource(TDTDataSource* fonte);
  const TDTDBTreeFields& DBTreeFields() const { return campos_; }
  // A change of key, parent, list field or root value rebuilds the tree.
  void SetDBTreeFields(const TDTDBTreeFields& campos);
  TDTDBTreeImages& DBTreeImages() { return imagens_; }
  void SetImagens(QList<QIcon> imagens) { listaImagens_ = std::move(imagens); }
  bool UseFilter() const { return useFilter_; }
  void SetUseFilter(bool usar) { useFilter_ = usar; }
  // Header columns; none: one column with the list field's text.
  void SetColunas(std::vector<TDTDBVirtualTreeColumn> colunas);

  // After a node is made, with the working copy on its record.
  std::function<void(TDTDBTreeView&, TDTNode*, tabelas::Tabela&)> OnDBTreeCreateNode;
  // Whether a record has children, when no has-children field is set.
  std::function<void(tabelas::Tabela&, bool&)> OnGetHasChildren;
  // The font of a node's text (the screen's painting).
  std::function<void(TDTDBTreeView&, TDTNode*, int coluna, QFont&)> OnPaintText;
  // A mark beside a node's text (first column), for display only: set means shown checked or
  // unchecked, unset means no mark.
  std::function<std::optional<bool>(TDTDBTreeView&, TDTNode*)> OnMarcado;
  // A node's image, when the screen chooses it (-1: none).
  std::function<int(TDTDBTreeView&, TDTNode*, bool selecionado)> OnGetImageIndex;
  // The text typed into a node; when set, the screen writes it.
  std::function<void(TDTDBTreeView&, TDTNode*, const QString&)> OnNewText;
  // Whether a drag from elsewhere may drop here (only the tree's own drags without it).
  std::function<bool(QObject* origem)> OnDragOver;
  // After a drop of the tree's own node has been written to the dragged record (still in edit).
  std::function<void(TDTDBTreeView&, TDTNode* arrastado, TDTNode* alvo)> OnDragDrop;

  TDTNodeItem* GetNodeItem(const TDTNode* no) const;
  void RefreshTree();
  void Clear();

  // The node of a key (nullptr when not made yet), the focused node, the top-level nodes.
  TDTNode* NoDaChave(std::string_view chave) const;
  TDTNode* NoFocado() const;
  const std::vector<std::unique_ptr<TDTNode>>& Raizes() const;
  QModelIndex IndiceDoNo(const TDTNode* no, int coluna = 0) const;
  TDTNode* NoDoIndice(const QModelIndex& indice) const;
  // Reads the node's children when not read yet and opens it.
  void Expandir(TDTNode* no);
  // Makes a node the focused and only selected one.
  void SelecionarNo(TDTNode* no);
  // Dropping the dragged node on another: the source on the dragged record, in edit, its parent
  // field(s) set to the target's key (the screen posts). Nothing onto nothing, itself or a node
  // below it: a record made the child of its own descendant would leave the tree with its branch.
  void SoltarNo(TDTNode* arrastado, TDTNode* alvo);
  bool PodeSoltar(const TDTNode* arrastado, const TDTNode* alvo) const;
  int IndiceImagem(const TDTNode* no, bool selecionado) const;
  tabelas::Tabela* WorkDataSet() const { return copia_.get(); }
  bool Atualizando() const { return atualizando_ > 0; }

  // The key text of the current record of a table, and of its parent.
  std::string ChaveDoRegistro(const tabelas::Tabela& t) const;
  std::string ChavePaiDoRegistro(const tabelas::Tabela& t) const;

protected:
  // The steps a subclass may change.
  virtual void AddCurrentRecordNode();
  virtual bool HasChildRecords(const TDTNode* no);
  virtual TDTNode* AddNode(TDTNode* pai);
  virtual void OpenWorkDataSet() = 0;  // sets the working copy (SetWorkDataSet)
  virtual void BuildRootNodes();
  virtual void SourceChanged();
  virtual void SelectCurrentRecord();
  virtual void CloseWorkDataSet();
  virtual bool LocateKey(std::string_view chave);
  virtual void SetWorkFilter(std::string_view chavePai);
  virtual void SyncWorkCursor();
  virtual bool CurrentRecordHasChildren();

  void SetWorkDataSet(std::unique_ptr<tabelas::Tabela> copia) { copia_ = std::move(copia); }
  bool Pronta() const;
  void LinkAtivo();

  void startDrag(Qt::DropActions acoes) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

private:
  friend class TDTModeloArvore;
  struct Atualizacao;

  void LerFilhos(TDTNode* no);
  void AdicionarFilhosDe(TDTNode* pai, std::string_view chavePai);
  void ExcluirNo(TDTNode* no);
  void EsquecerItens(TDTNode* no);
  TDTNode* NoParaSelecionar(std::string_view chave, int profundidade = 0);
  bool EditarTexto(TDTNode* no, const QString& texto);
  void FocoMudou(const QModelIndex& atual);
  void CampoMudou(const QString& campo);
  void ResolverCampos();
  struct IndiceCopia {
    uint64_t Versao = ~0ull;
    std::unordered_map<std::string, int> Linhas;               // key -> row
    std::unordered_map<std::string, std::vector<int>> Filhos;  // parent key -> rows
  };
  const IndiceCopia& Indice();
  void FiltrarCopia(bool ligado);

  TDTDataSource* fonte_ = nullptr;
  TDTDBTreeFields campos_;
  TDTDBTreeImages imagens_;
  QList<QIcon> listaImagens_;
  std::vector<TDTDBVirtualTreeColumn> colunas_;
  bool useFilter_ = true;
  std::unique_ptr<tabelas::Tabela> copia_;
  TDTNodeList lista_;
  int atualizando_ = 0;
  TDTNode* arrastado_ = nullptr;
  TDTModeloArvore* modelo_ = nullptr;
  std::vector<int> idxChave_, idxPai_;
  int idxLista_ = -1, idxTemFilhos_ = -1;
  std::vector<int> idxColunas_;
  IndiceCopia indice_;
  std::vector<QMetaObject::Connection> ligacoes_;
};

}  // namespace cliente
