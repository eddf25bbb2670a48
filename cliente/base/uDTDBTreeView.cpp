/*
 * Shows a table with key and parent-key fields as a tree and keeps the two in step. TDTDataSource
 * polls the table and turns differences into signals, which TDTDBTreeView answers. Nodes are made
 * by AddNode from a second cursor, copia_, one level at a time as they are opened. They hang in
 * TDTModeloArvore, while lista_ owns their items sorted by key, so a record's node can be looked
 * up. What the tree does itself runs under an Atualizacao guard, which keeps the resulting signals
 * from coming back as new work.
 */
#include "cliente/base/uDTDBTreeView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "plataforma/tabelas/filtro.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;

// ---- helpers

namespace DTDBTreeViewUtils {

void Informacao(const QString& texto) { QMessageBox::information(nullptr, "Information", texto); }

// Empty parts at the front or in the middle are kept, but a closing separator adds none: ";2"
// gives "" and "2", "7;" gives only "7", and an empty text gives no parts at all.
std::vector<std::string> Dividir(std::string_view texto, char separador) {
  std::vector<std::string> partes;
  size_t inicio = 0;
  while (inicio < texto.size()) {
    const size_t p = texto.find(separador, inicio);
    if (p == std::string_view::npos) {
      partes.emplace_back(texto.substr(inicio));
      break;
    }
    partes.emplace_back(texto.substr(inicio, p - inicio));
    inicio = p + 1;
  }
  return partes;
}

// An empty part matches any value on either side: ";5" equals "3;5", and a single empty key equals
// every other single key. Composite keys with different part counts never match.
bool ChavesIguais(std::string_view a, std::string_view b) {
  // One part each (the usual key) needs no split.
  if (a.find(';') == std::string_view::npos && b.find(';') == std::string_view::npos)
    return a == b || a.empty() || b.empty();
  const auto pa = Dividir(a, ';'), pb = Dividir(b, ';');
  if (pa.size() != pb.size()) return false;
  for (size_t i = 0; i < pa.size(); ++i)
    if (pa[i] != pb[i] && !pa[i].empty() && !pb[i].empty()) return false;
  return true;
}

bool ValoresIguais(const std::vector<Valor>& a, const std::vector<Valor>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

// Builds the values that Localizar is given for the key fields. An empty part becomes a default
// Valor(), and an empty key still gives one such value, so the list is never empty.
std::vector<Valor> ValoresDaChave(std::string_view chave) {
  std::vector<Valor> valores;
  auto partes = Dividir(chave, ';');
  if (partes.empty()) partes.emplace_back();
  for (auto& p : partes) valores.push_back(p.empty() ? Valor() : Valor(std::move(p)));
  return valores;
}

}  // namespace DTDBTreeViewUtils

using namespace DTDBTreeViewUtils;

// Whether a record's parent key is the one looked for, as the working filter would tell: an
// empty part looked for takes any value, "NULL" only an empty one. (The key comparison of the
// helpers takes a record's empty part as any value, which would list the top-level records
// under every node.)
static bool PaiCasa(std::string_view paiDoRegistro, std::string_view procurado) {
  const auto pr = Dividir(paiDoRegistro, ';'), pp = Dividir(procurado, ';');
  // Only the parts looked for are walked, and parts the record lacks count as empty. With "NULL"
  // looked for, a record with parent "" matches and one with parent "5" does not; with nothing
  // looked for, every record matches.
  for (size_t i = 0; i < pp.size(); ++i) {
    const std::string r = i < pr.size() ? pr[i] : std::string();
    if (pp[i].empty()) continue;
    if (QString::fromStdString(pp[i]).compare("NULL", Qt::CaseInsensitive) == 0) {
      if (!r.empty()) return false;
    } else if (r != pp[i]) {
      return false;
    }
  }
  return true;
}

// ---- data source

TDTDataSource::TDTDataSource(Tabela* dataSet, QObject* pai) : QObject(pai), dataSet_(dataSet) {
  // The table is polled every 50 ms. Fotografar takes the starting state, so what was already
  // there at construction raises no signal.
  vigia_.setInterval(50);
  connect(&vigia_, &QTimer::timeout, this, &TDTDataSource::Verificar);
  vigia_.start();
  Fotografar();
}

void TDTDataSource::SetDataSet(Tabela* dataSet) {
  dataSet_ = dataSet;
  // Makes an open new table count as newly opened, so AtivoAlterado is emitted even when the old
  // table was open too. Otherwise the two tables would be compared as if they were one.
  ativo_ = false;
  Verificar();
}

// Calls nest, and the count never goes below zero. Only the last one looks at the table, so
// everything done in between is reported once, as a single difference.
void TDTDataSource::LigarControles() {
  if (desligados_ > 0) --desligados_;
  if (desligados_ == 0) Verificar();
}

// Keeps the state the next Verificar compares with: version, bookmark and the field values of the
// current row. A bookmark of 0 means no current row, and then no values are kept.
void TDTDataSource::Fotografar() {
  ativo_ = dataSet_ && dataSet_->Ativa();
  versao_ = ativo_ ? dataSet_->Versao() : 0;
  marcador_ = ativo_ ? dataSet_->MarcadorAtual() : 0;
  valores_.clear();
  if (ativo_ && marcador_ != 0)
    for (size_t i = 0; i < dataSet_->Campos().size(); ++i)
      valores_.push_back(dataSet_->ValorCampo(static_cast<int>(i)));
}

// Opening or closing outranks the other differences and is reported alone. Otherwise field changes
// go out first, then either DadosAlterados or Rolou, never both.
void TDTDataSource::Verificar() {
  if (desligados_ > 0) return;
  const bool ativo = dataSet_ && dataSet_->Ativa();
  if (ativo != ativo_) {
    Fotografar();
    emit AtivoAlterado();
    return;
  }
  if (!ativo) return;
  const uint64_t versao = dataSet_->Versao();
  const tabelas::Marcador marcador = dataSet_->MarcadorAtual();
  std::vector<QString> alterados;
  // Values are compared only while the cursor is on the same row; after a move they would differ
  // simply because it is another record.
  if (marcador == marcador_ && marcador != 0 && valores_.size() == dataSet_->Campos().size())
    for (size_t i = 0; i < valores_.size(); ++i)
      if (!(dataSet_->ValorCampo(static_cast<int>(i)) == valores_[i]))
        alterados.push_back(QString::fromStdString(dataSet_->Campos()[i].Nome));
  const bool mudouVersao = versao != versao_, mudouPosicao = marcador != marcador_;
  if (alterados.empty() && !mudouVersao && !mudouPosicao) return;
  // The new state is stored before any signal goes out, so a slot that calls Verificar again does
  // not get the same differences a second time.
  Fotografar();
  for (const auto& c : alterados) emit CampoAlterado(c);
  if (mudouVersao)
    emit DadosAlterados();
  else if (mudouPosicao)
    emit Rolou();
}

// ---- node list

void TDTNodeList::Inserir(std::unique_ptr<TDTNodeItem> item) {
  // The list stays sorted by the key as text, so "10" comes before "9"; the order serves only the
  // binary search, not the display. A key already present raises an error and leaves the list as
  // it was.
  auto it = std::lower_bound(itens_.begin(), itens_.end(), item->Chave,
                             [](const std::unique_ptr<TDTNodeItem>& a, const std::string& k) { return a->Chave < k; });
  if (it != itens_.end() && (*it)->Chave == item->Chave)
    throw EDatabaseError(fmt::format("Duplicate list Key {}", item->Chave));
  itens_.insert(it, std::move(item));
}

TDTNodeItem* TDTNodeList::Procurar(std::string_view chave) const {
  auto it = std::lower_bound(itens_.begin(), itens_.end(), chave,
                             [](const std::unique_ptr<TDTNodeItem>& a, std::string_view k) { return a->Chave < k; });
  return it != itens_.end() && (*it)->Chave == chave ? it->get() : nullptr;
}

// Erasing destroys the item, so no pointer to it may be used afterwards. The address is compared
// too, so another item with the same key is left alone.
void TDTNodeList::Remover(const TDTNodeItem* item) {
  auto it = std::lower_bound(itens_.begin(), itens_.end(), item->Chave,
                             [](const std::unique_ptr<TDTNodeItem>& a, const std::string& k) { return a->Chave < k; });
  if (it != itens_.end() && it->get() == item) itens_.erase(it);
}

// ---- model

class TDTModeloArvore : public QAbstractItemModel {
public:
  // Adapts the node tree to Qt. Each index carries its TDTNode pointer, and raiz, which is never
  // shown, stands for the invalid index. Nodes are owned by their parent's Filhos, so an index is
  // good only while its node stays there.
  explicit TDTModeloArvore(TDTDBTreeView& arvore) : QAbstractItemModel(&arvore), a_(arvore) {}

  TDTNode raiz;

  TDTNode* No(const QModelIndex& i) const { return i.isValid() ? static_cast<TDTNode*>(i.internalPointer()) : nullptr; }
  TDTNode* NoOuRaiz(const QModelIndex& i) const { return i.isValid() ? No(i) : const_cast<TDTNode*>(&raiz); }

  QModelIndex Indice(const TDTNode* no, int coluna = 0) const {
    if (!no || no == &raiz || !no->Pai) return {};
    // The row is not stored in the node; it is found by going through the siblings, so the cost
    // grows with their number.
    const auto& irmaos = no->Pai->Filhos;
    for (size_t i = 0; i < irmaos.size(); ++i)
      if (irmaos[i].get() == no) return createIndex(static_cast<int>(i), coluna, const_cast<TDTNode*>(no));
    return {};
  }

  QModelIndex index(int linha, int coluna, const QModelIndex& pai) const override {
    const TDTNode* p = NoOuRaiz(pai);
    if (linha < 0 || linha >= static_cast<int>(p->Filhos.size()) || coluna < 0 || coluna >= columnCount()) return {};
    return createIndex(linha, coluna, p->Filhos[linha].get());
  }
  QModelIndex parent(const QModelIndex& i) const override {
    const TDTNode* no = No(i);
    return no ? Indice(no->Pai) : QModelIndex();
  }
  int rowCount(const QModelIndex& pai) const override {
    if (pai.isValid() && pai.column() != 0) return 0;
    return static_cast<int>(NoOuRaiz(pai)->Filhos.size());
  }
  int columnCount(const QModelIndex& = {}) const override {
    return std::max<int>(1, static_cast<int>(a_.colunas_.size()));
  }
  bool hasChildren(const QModelIndex& pai) const override {
    const TDTNode* no = NoOuRaiz(pai);
    if (pai.isValid() && pai.column() != 0) return false;
    // Until the children are read, the flag set by AddNode decides whether the expand mark is
    // shown; afterwards the real list does.
    return !no->Filhos.empty() || (no != &raiz && !no->FilhosLidos && no->TemFilhos);
  }
  // Qt asks this when a node is opened, and fetchMore then reads that level. The root is never
  // fetched this way, since No gives null for it; BuildRootNodes fills it.
  bool canFetchMore(const QModelIndex& pai) const override {
    const TDTNode* no = No(pai);
    return no && !no->FilhosLidos && a_.copia_;
  }
  void fetchMore(const QModelIndex& pai) override {
    if (TDTNode* no = No(pai)) a_.LerFilhos(no);
  }
  QVariant data(const QModelIndex& i, int papel) const override {
    TDTNode* no = No(i);
    // A node being removed loses its item before it is destroyed, and then has nothing to show.
    if (!no || !no->Item) return {};
    switch (papel) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        if (a_.colunas_.empty()) return no->Item->Texto;
        return i.column() < static_cast<int>(no->Item->Valores.size()) ? no->Item->Valores[i.column()] : QVariant();
      case Qt::DecorationRole: {
        if (i.column() != 0) return {};
        const bool sel = a_.selectionModel() && a_.selectionModel()->isSelected(i);
        const int n = a_.IndiceImagem(no, sel);
        return n >= 0 && n < a_.listaImagens_.size() ? QVariant(a_.listaImagens_[n]) : QVariant();
      }
      case Qt::CheckStateRole: {
        if (i.column() != 0 || !a_.OnMarcado) return {};
        const std::optional<bool> marcado = a_.OnMarcado(a_, no);
        // No value means no check box on this node, which is different from an unchecked one.
        if (!marcado) return {};
        return *marcado ? Qt::Checked : Qt::Unchecked;
      }
      case Qt::FontRole: {
        if (!a_.OnPaintText) return {};
        QFont f = a_.font();
        a_.OnPaintText(a_, no, i.column(), f);
        return f;
      }
      default: return {};
    }
  }
  QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
    if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao < static_cast<int>(a_.colunas_.size()))
      return a_.colunas_[secao].Titulo;
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    if (!i.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // Only the column of the list field can be edited, because EditarTexto writes to that field
    // whatever the column. Without columns the single text shown is that field.
    if (a_.colunas_.empty() ||
        a_.colunas_[i.column()].FieldName.compare(a_.campos_.ListFieldName, Qt::CaseInsensitive) == 0)
      f |= Qt::ItemIsEditable;
    return f;
  }
  bool setData(const QModelIndex& i, const QVariant& valor, int papel) override {
    TDTNode* no = No(i);
    if (!no || papel != Qt::EditRole) return false;
    return a_.EditarTexto(no, valor.toString());
  }
  QStringList mimeTypes() const override { return {"application/x-norvale-no-arvore"}; }
  // The data is empty on purpose: it only gives the drag a type, while the node itself is kept in
  // arrastado_.
  QMimeData* mimeData(const QModelIndexList&) const override {
    auto* m = new QMimeData;
    m->setData("application/x-norvale-no-arvore", {});
    return m;
  }
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

  // For changes that touch all nodes or the number of columns. Every index the view held becomes
  // invalid, the current one included.
  void Redefinir(const std::function<void()>& f) {
    beginResetModel();
    f();
    endResetModel();
  }
  void Inserir(TDTNode* pai, std::unique_ptr<TDTNode> no) {
    const int linha = static_cast<int>(pai->Filhos.size());
    // Qt must hear of the new row before the list changes, and the row number is the one it will
    // have, at the end.
    beginInsertRows(Indice(pai), linha, linha);
    no->Pai = pai;
    pai->Filhos.push_back(std::move(no));
    endInsertRows();
  }
  // Takes the node out and hands it to the caller with its subtree, still alive, so its items can
  // be dropped after the view has let go of the row. Null when it is not among its parent's
  // children.
  std::unique_ptr<TDTNode> Retirar(TDTNode* no) {
    TDTNode* pai = no->Pai;
    auto& irmaos = pai->Filhos;
    for (size_t i = 0; i < irmaos.size(); ++i)
      if (irmaos[i].get() == no) {
        beginRemoveRows(Indice(pai), static_cast<int>(i), static_cast<int>(i));
        auto retirado = std::move(irmaos[i]);
        irmaos.erase(irmaos.begin() + static_cast<std::ptrdiff_t>(i));
        endRemoveRows();
        return retirado;
      }
    return nullptr;
  }
  void Mudou(TDTNode* no) {
    const QModelIndex i = Indice(no);
    if (i.isValid()) emit dataChanged(i, Indice(no, columnCount() - 1));
  }

private:
  TDTDBTreeView& a_;
};

// ---- tree

struct TDTDBTreeView::Atualizacao {
  // Guards may nest, so the reactions come back only when the outermost one ends. Where later
  // calls must react again, the guard is put in a block of its own.
  explicit Atualizacao(TDTDBTreeView& a) : a_(a) { ++a_.atualizando_; }
  ~Atualizacao() {
    // What the tree itself did to the source is seen here, while its reactions are still off.
    if (a_.fonte_) a_.fonte_->Verificar();
    --a_.atualizando_;
  }
  TDTDBTreeView& a_;
};

TDTDBTreeView::TDTDBTreeView(QWidget* pai) : QTreeView(pai) {
  modelo_ = new TDTModeloArvore(*this);
  setModel(modelo_);
  setHeaderHidden(true);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  // Connected after setModel, which gives the view a new selection model; a connection to an
  // earlier one would never fire.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& atual, const QModelIndex&) { FocoMudou(atual); });
}

TDTDBTreeView::~TDTDBTreeView() {
  // The links are cut first so that no signal reaches a tree half taken apart. The model can still
  // be used here because Qt deletes child objects only in the base destructor.
  for (auto& l : ligacoes_) disconnect(l);
  ligacoes_.clear();
  fonte_ = nullptr;
  CloseWorkDataSet();
  modelo_->raiz.Filhos.clear();
  lista_.Limpar();
}

void TDTDBTreeView::SetDataSource(TDTDataSource* fonte) {
  for (auto& l : ligacoes_) disconnect(l);
  ligacoes_.clear();
  fonte_ = fonte;
  if (fonte_) {
    ligacoes_.push_back(connect(fonte_, &TDTDataSource::AtivoAlterado, this, [this] {
      try {
        LinkAtivo();
      } catch (const std::exception& e) {
        // Raised to whoever linked the tree; a table opened later leaves the tree empty instead.
        qWarning("%s", e.what());
        Clear();
        CloseWorkDataSet();
      }
    }));
    ligacoes_.push_back(connect(fonte_, &TDTDataSource::Rolou, this, [this] {
      if (!Atualizando()) SelectCurrentRecord();
    }));
    ligacoes_.push_back(connect(fonte_, &TDTDataSource::DadosAlterados, this, [this] {
      if (!Atualizando()) SourceChanged();
    }));
    ligacoes_.push_back(
        connect(fonte_, &TDTDataSource::CampoAlterado, this, [this](const QString& c) { CampoMudou(c); }));
    // The source may die before the tree. Forgetting it first makes LinkAtivo take the branch that
    // empties the tree.
    ligacoes_.push_back(connect(fonte_, &QObject::destroyed, this, [this] {
      fonte_ = nullptr;
      ligacoes_.clear();
      LinkAtivo();
    }));
  }
  LinkAtivo();
}

void TDTDBTreeView::SetDBTreeFields(const TDTDBTreeFields& c) {
  // Rebuilding reads the table again and closes all open nodes, so it is done only when one of
  // these four values differs.
  const bool reconstruir = c.KeyFieldName != campos_.KeyFieldName || c.ParentFieldName != campos_.ParentFieldName ||
                           c.ListFieldName != campos_.ListFieldName || c.ParentOfRootValue != campos_.ParentOfRootValue;
  campos_ = c;
  if (reconstruir) LinkAtivo();
}

void TDTDBTreeView::SetColunas(std::vector<TDTDBVirtualTreeColumn> colunas) {
  // The number of columns changes, so the model has to be reset around it. ResolverCampos then
  // looks up the field of each new column.
  modelo_->Redefinir([&] { colunas_ = std::move(colunas); });
  setHeaderHidden(colunas_.empty());
  ResolverCampos();
}

bool TDTDBTreeView::Pronta() const {
  if (!fonte_ || !fonte_->DataSet() || !fonte_->DataSet()->Ativa()) return false;
  const Tabela& t = *fonte_->DataSet();
  for (const QString* s : {&campos_.KeyFieldName, &campos_.ParentFieldName, &campos_.ListFieldName}) {
    const auto partes = Dividir(s->toStdString(), ';');
    // An unset name gives no parts and the tree is not ready; in a composite name every part has
    // to exist in the table.
    if (partes.empty()) return false;
    for (const auto& p : partes)
      if (t.IndiceCampo(p) < 0) return false;
  }
  return true;
}

// Turns field names into positions once, so reading a key needs no search by name. The same
// positions serve the source and its copy. It must run again whenever the fields or the columns
// change.
void TDTDBTreeView::ResolverCampos() {
  idxChave_.clear();
  idxPai_.clear();
  idxColunas_.clear();
  idxLista_ = idxTemFilhos_ = -1;
  if (!fonte_ || !fonte_->DataSet() || !fonte_->DataSet()->Ativa()) return;
  const Tabela& t = *fonte_->DataSet();
  for (const auto& p : Dividir(campos_.KeyFieldName.toStdString(), ';')) idxChave_.push_back(t.IndiceCampo(p));
  for (const auto& p : Dividir(campos_.ParentFieldName.toStdString(), ';')) idxPai_.push_back(t.IndiceCampo(p));
  idxLista_ = t.IndiceCampo(campos_.ListFieldName.toStdString());
  if (!campos_.HasChildrenFieldName.isEmpty())
    idxTemFilhos_ = t.IndiceCampo(campos_.HasChildrenFieldName.toStdString());
  // A column without a field still gets an entry, -1, so that entries and columns stay at the same
  // positions.
  for (const auto& c : colunas_)
    idxColunas_.push_back(c.FieldName.isEmpty() ? -1 : t.IndiceCampo(c.FieldName.toStdString()));
}

void TDTDBTreeView::LinkAtivo() {
  // A change the tree itself causes must not make it rebuild while it is working.
  if (Atualizando()) return;
  if (Pronta()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      // The order matters: the nodes need the field positions and the copy, and selecting needs
      // the nodes. Wait cursors stack up in Qt, so the one set above is taken off on the failing
      // path as well.
      ResolverCampos();
      OpenWorkDataSet();
      BuildRootNodes();
      SelectCurrentRecord();
    } catch (...) {
      QApplication::restoreOverrideCursor();
      throw;
    }
    QApplication::restoreOverrideCursor();
  } else {
    Clear();
    CloseWorkDataSet();
  }
}

void TDTDBTreeView::CloseWorkDataSet() {
  copia_.reset();
  // The index goes with the copy. A later copy could have the same version number, and the old row
  // numbers would then be taken as current.
  indice_ = {};
}

void TDTDBTreeView::Clear() {
  modelo_->Redefinir([&] {
    // Nodes point into the items, so both go inside one model reset and the view never sees one
    // without the other.
    modelo_->raiz.Filhos.clear();
    lista_.Limpar();
  });
}

// Joins the key fields' texts with semicolons, such as "12;3" for two fields. This text identifies
// the record everywhere in the tree. ResolverCampos must have run, or the key comes out empty.
std::string TDTDBTreeView::ChaveDoRegistro(const Tabela& t) const {
  std::string chave;
  for (size_t i = 0; i < idxChave_.size(); ++i) {
    if (i) chave += ';';
    chave += t.ValorCampo(idxChave_[i]).ComoTexto();
  }
  return chave;
}

std::string TDTDBTreeView::ChavePaiDoRegistro(const Tabela& t) const {
  std::string chave;
  for (size_t i = 0; i < idxPai_.size(); ++i) {
    if (i) chave += ';';
    chave += t.ValorCampo(idxPai_[i]).ComoTexto();
  }
  return chave;
}

// Sets the expression but does not switch it on; FiltrarCopia does that. If NomeCampoFiltro leaves
// PAI as it is, key "5" gives "(PAI=5)", and with a source filter "ATIVO=1" the result is
// "(ATIVO=1) AND (PAI=5)". Empty parts add no condition.
void TDTDBTreeView::SetWorkFilter(std::string_view chavePai) {
  // Keys are numbers; anything else is quoted, so a key never changes the expression's shape.
  const auto partes = Dividir(chavePai, ';');
  const auto nomesPai = Dividir(campos_.ParentFieldName.toStdString(), ';');
  std::string condicoes;
  for (size_t i = 0; i < nomesPai.size() && i < partes.size(); ++i) {
    const std::string& parte = partes[i];
    if (parte.empty()) continue;
    std::string termo;
    const std::string& campo = tabelas::NomeCampoFiltro(nomesPai[i]);
    int64_t n = 0;
    const auto [fim, erro] = std::from_chars(parte.data(), parte.data() + parte.size(), n);
    // A part counts as a number only when it was read to its end: "12" goes in as it is, while
    // "12a" or a number too large for 64 bits is quoted.
    if (QString::fromStdString(parte).compare("NULL", Qt::CaseInsensitive) == 0)
      termo = "(" + campo + " IS NULL)";
    else if (erro == std::errc() && fim == parte.data() + parte.size())
      termo = "(" + campo + "=" + parte + ")";
    else
      termo = "(" + campo + "=" + tabelas::Citar(parte) + ")";
    condicoes += condicoes.empty() ? termo : " AND " + termo;
  }
  const Tabela* origem = fonte_ ? fonte_->DataSet() : nullptr;
  if (origem && origem->Filtrado() && !origem->Filtro().empty())
    condicoes = condicoes.empty() ? "(" + origem->Filtro() + ")" : "(" + origem->Filtro() + ") AND " + condicoes;
  copia_->DefinirFiltro(condicoes);
}

void TDTDBTreeView::FiltrarCopia(bool ligado) {
  // Switching the filter rebuilds the copy's view even when it stays as it was.
  if (copia_->Filtrado() != ligado) copia_->DefinirFiltrado(ligado);
}

// Where each key and each parent key is in the copy's unfiltered view, read once per change of
// the rows: looking a key up or reading a node's children is then a hash look-up instead of a
// pass over the table (a filter or a search each time).
const TDTDBTreeView::IndiceCopia& TDTDBTreeView::Indice() {
  // Row numbers in the index belong to the unfiltered view, so the filter goes off first and stays
  // off. A caller that needs it has to switch it on again.
  FiltrarCopia(false);
  if (indice_.Versao == copia_->Versao()) return indice_;
  indice_.Filhos.clear();
  indice_.Linhas.clear();
  const int n = copia_->QuantidadeRegistros();
  indice_.Linhas.reserve(n);
  std::string chave, pai;
  for (int linha = 1; linha <= n; ++linha) {
    chave.clear();
    pai.clear();
    for (size_t i = 0; i < idxChave_.size(); ++i) {
      if (i) chave += ';';
      chave += copia_->ValorNaLinha(linha, idxChave_[i]).ComoTexto();
    }
    for (size_t i = 0; i < idxPai_.size(); ++i) {
      if (i) pai += ';';
      pai += copia_->ValorNaLinha(linha, idxPai_[i]).ComoTexto();
    }
    // emplace keeps the first row of a repeated key. Rows are counted from 1, and each list in
    // Filhos follows the table's order.
    indice_.Linhas.emplace(chave, linha);
    indice_.Filhos[pai].push_back(linha);
  }
  indice_.Versao = copia_->Versao();
  return indice_;
}

bool TDTDBTreeView::HasChildRecords(const TDTNode* no) {
  if (!copia_ || !no || !no->Item) return false;
  // Indice switches the filter off, so filter and position are noted here and put back below;
  // AddNode goes on reading the copy's current record afterwards.
  const tabelas::Marcador m = copia_->MarcadorAtual();
  const bool filtrada = copia_->Filtrado();
  const auto& ix = Indice();
  bool tem = ix.Filhos.count(no->Item->Chave) > 0;
  // A composite key may be named with an empty part, which matches any value there.
  if (!tem && no->Item->Chave.find(';') != std::string::npos)
    for (const auto& [p, linhas] : ix.Filhos)
      if (ChavesIguais(p, no->Item->Chave)) tem = true;
  if (filtrada) {
    FiltrarCopia(true);
    if (m) copia_->IrParaMarcador(m);
  }
  return tem;
}

bool TDTDBTreeView::CurrentRecordHasChildren() {
  if (idxTemFilhos_ >= 0) return copia_->ValorCampo(idxTemFilhos_).ComoBooleano();
  if (OnGetHasChildren) {
    bool tem = false;
    OnGetHasChildren(*copia_, tem);
    return tem;
  }
  return false;  // decided by HasChildRecords in AddNode
}

// Makes a node from the record the copy stands on, so the caller must have moved it there. A null
// pai puts it at the top. The pointer returned stays good after the node is handed to the model,
// since only its ownership moves.
TDTNode* TDTDBTreeView::AddNode(TDTNode* pai) {
  TDTNode* destino = pai ? pai : &modelo_->raiz;
  auto item = std::make_unique<TDTNodeItem>();
  item->Chave = ChaveDoRegistro(*copia_);
  item->Texto = QString::fromStdString(copia_->ValorCampo(idxLista_).ComoTexto());
  for (int idx : idxColunas_)
    item->Valores.push_back(idx >= 0 ? QVariant(QString::fromStdString(copia_->ValorCampo(idx).ComoTexto()))
                                     : QVariant());
  TDTNodeItem* bruto = item.get();
  lista_.Inserir(std::move(item));  // a duplicate key fails before the node exists
  auto no = std::make_unique<TDTNode>();
  no->Item = bruto;
  bruto->Node = no.get();
  if (idxTemFilhos_ >= 0 || OnGetHasChildren)
    no->TemFilhos = CurrentRecordHasChildren();
  else
    no->TemFilhos = HasChildRecords(no.get());
  TDTNode* feito = no.get();
  modelo_->Inserir(destino, std::move(no));
  if (OnDBTreeCreateNode) OnDBTreeCreateNode(*this, feito, *copia_);
  return feito;
}

void TDTDBTreeView::AdicionarFilhosDe(TDTNode* pai, std::string_view chavePai) {
  const Tabela* origem = fonte_ ? fonte_->DataSet() : nullptr;
  const bool origemFiltrada = origem && origem->Filtrado() && !origem->Filtro().empty();
  const auto partes = Dividir(chavePai, ';');
  // A parent key without parts, or with an empty one, takes any value and has no single entry in
  // the index, so it needs a filter or a full pass.
  const bool curinga =
      partes.empty() || std::any_of(partes.begin(), partes.end(), [](const std::string& p) { return p.empty(); });
  if (useFilter_ && (origemFiltrada || curinga)) {
    // The screen's own filter, or a key part that takes any value: the copy filtered as asked.
    SetWorkFilter(chavePai);
    FiltrarCopia(true);
    // Bookmarks are collected before any node is made: AddNode can touch the filter and the
    // cursor, which would upset a walk in progress.
    std::vector<tabelas::Marcador> marcas;
    for (copia_->Primeiro(); !copia_->Eof(); copia_->Proximo()) marcas.push_back(copia_->MarcadorAtual());
    for (auto m : marcas) {
      FiltrarCopia(true);
      if (copia_->IrParaMarcador(m)) AddNode(pai);
    }
    FiltrarCopia(false);
    return;
  }
  if (curinga) {
    FiltrarCopia(false);
    std::vector<tabelas::Marcador> marcas;
    for (copia_->Primeiro(); !copia_->Eof(); copia_->Proximo())
      if (PaiCasa(ChavePaiDoRegistro(*copia_), chavePai)) marcas.push_back(copia_->MarcadorAtual());
    for (auto m : marcas)
      if (copia_->IrParaMarcador(m)) AddNode(pai);
    return;
  }
  // The records whose parent key is this one, in the table's order: what the filter
  // "(parent = key)" would show ("NULL" parts being empty ones).
  std::string procurada;
  for (size_t i = 0; i < partes.size(); ++i) {
    if (i) procurada += ';';
    // A "NULL" part becomes empty, as the index holds it: "NULL" looks for "" and "NULL;3" for
    // ";3".
    if (QString::fromStdString(partes[i]).compare("NULL", Qt::CaseInsensitive) != 0) procurada += partes[i];
  }
  for (size_t k = 0;; ++k) {
    // Asked for again on each turn because a callback run by AddNode may change the copy; a
    // rebuilt index would leave an older iterator dangling.
    const auto& ix = Indice();
    auto it = ix.Filhos.find(procurada);
    if (it == ix.Filhos.end() || k >= it->second.size()) break;
    copia_->IrParaRegistro(it->second[k]);
    AddNode(pai);
  }
}

void TDTDBTreeView::BuildRootNodes() {
  Clear();
  if (!copia_) return;
  Atualizacao a(*this);
  AdicionarFilhosDe(nullptr, campos_.ParentOfRootValue.toStdString());
}

void TDTDBTreeView::LerFilhos(TDTNode* no) {
  if (!no || no->FilhosLidos || !copia_) return;
  // Marked before reading, because each row inserted may make the view ask again whether there is
  // more to fetch.
  no->FilhosLidos = true;
  Atualizacao a(*this);
  AdicionarFilhosDe(no, no->Item->Chave);
  // The flag was a forecast; now it tells what was really found, so the expand mark goes away when
  // no child came.
  no->TemFilhos = !no->Filhos.empty();
}

void TDTDBTreeView::Expandir(TDTNode* no) {
  if (!no || no == &modelo_->raiz) return;
  // The children must be there before expand, and the loop then opens each ancestor, since a node
  // shows only when all those above it are open.
  LerFilhos(no);
  for (TDTNode* p = no; p && p != &modelo_->raiz; p = p->Pai) expand(IndiceDoNo(p));
}

// Moves the copy's cursor, with its filter off. A key that is not in the index as written, for
// instance one with an empty part, is left to the table's own search.
bool TDTDBTreeView::LocateKey(std::string_view chave) {
  if (!copia_) return false;
  const auto& ix = Indice();
  if (auto it = ix.Linhas.find(std::string(chave)); it != ix.Linhas.end()) {
    copia_->IrParaRegistro(it->second);
    return true;
  }
  return copia_->Localizar(campos_.KeyFieldName.toStdString(), ValoresDaChave(chave));
}

void TDTDBTreeView::SyncWorkCursor() {
  if (!copia_ || !fonte_ || !fonte_->DataSet()) return;
  // While the controls are off the source may be in the middle of a longer walk, so it is not
  // followed.
  if (fonte_->ControlesDesligados()) return;
  FiltrarCopia(false);
  LocateKey(ChaveDoRegistro(*fonte_->DataSet()));
}

TDTNode* TDTDBTreeView::NoDaChave(std::string_view chave) const {
  TDTNodeItem* item = lista_.Procurar(chave);
  return item ? item->Node : nullptr;
}

// The node of a key, making the nodes on the way down from the top when they are not made yet.
// A key that is not in the table stops the walk with the wrong-database box.
TDTNode* TDTDBTreeView::NoParaSelecionar(std::string_view chave, int profundidade) {
  if (ChavesIguais(chave, campos_.ParentOfRootValue.toStdString())) return &modelo_->raiz;
  if (TDTNode* no = NoDaChave(chave)) return no;
  FiltrarCopia(false);
  if (!LocateKey(chave)) {
    Informacao(QString::fromStdString(fmt::format("Can not find parent ({}={}). Wrong database.",
                                                  campos_.KeyFieldName.toStdString(), std::string(chave))));
    return nullptr;
  }
  // Records that name each other as parents never reach the top.
  if (profundidade > 10000) return nullptr;
  // Read before the recursion, which moves the copy to other records.
  const std::string chavePai = ChavePaiDoRegistro(*copia_);
  TDTNode* pai = NoParaSelecionar(chavePai, profundidade + 1);
  if (!pai) return nullptr;
  if (pai != &modelo_->raiz) Expandir(pai);
  return NoDaChave(chave);
}

// Opens the ancestors first, as a row inside a closed node cannot be scrolled to. Setting the
// current index also runs FocoMudou, which moves the table unless a guard is active.
void TDTDBTreeView::SelecionarNo(TDTNode* no) {
  if (!no || no == &modelo_->raiz) return;
  if (no->Pai && no->Pai != &modelo_->raiz) Expandir(no->Pai);
  const QModelIndex i = IndiceDoNo(no);
  selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(i);
}

void TDTDBTreeView::SelectCurrentRecord() {
  if (!copia_ || !fonte_ || !fonte_->DataSet()) return;
  // Without the guard the selection would call FocoMudou and move the very table being followed.
  Atualizacao a(*this);
  try {
    if (copia_->QuantidadeRegistros() == 0 && !copia_->Filtrado()) return;
    SyncWorkCursor();
    if (!fonte_->DataSet()->MarcadorAtual()) return;
    const std::string chave = ChaveDoRegistro(*fonte_->DataSet());
    TDTNode* no = NoParaSelecionar(chave);
    if (no && no != &modelo_->raiz) SelecionarNo(no);
  } catch (const std::exception&) {
    // The tree only follows the table; a record it cannot show leaves the selection as it was.
  }
}

// The way back from SelectCurrentRecord: a node focused by the user moves the source table. Under
// the guard, that move is not answered with another selection.
void TDTDBTreeView::FocoMudou(const QModelIndex& atual) {
  if (Atualizando() || !fonte_ || !fonte_->DataSet()) return;
  TDTNode* no = NoDoIndice(atual);
  if (!no || !no->Item) return;
  Atualizacao a(*this);
  try {
    Tabela& t = *fonte_->DataSet();
    // A record being edited or inserted is left where it is; only a table that is merely browsing
    // is moved.
    if (t.Estado() != tabelas::EstadoTabela::Navegacao) return;
    if (ChaveDoRegistro(t) != no->Item->Chave)
      t.Localizar(campos_.KeyFieldName.toStdString(), ValoresDaChave(no->Item->Chave));
  } catch (const std::exception&) {
  }
}

// Goes through the whole subtree, because the list owns the items of the children as well. A key
// left behind would make a later AddNode fail as a duplicate.
void TDTDBTreeView::EsquecerItens(TDTNode* no) {
  for (auto& f : no->Filhos) EsquecerItens(f.get());
  if (no->Item) lista_.Remover(no->Item);
  no->Item = nullptr;
}

void TDTDBTreeView::ExcluirNo(TDTNode* no) {
  if (arrastado_ == no) arrastado_ = nullptr;
  // The row leaves the model first and the items go after, so the view never asks for a row whose
  // item is gone. The node and its subtree are freed when retirado goes out of scope.
  auto retirado = modelo_->Retirar(no);
  if (retirado) EsquecerItens(retirado.get());
}

void TDTDBTreeView::SourceChanged() {
  if (!copia_ || !fonte_ || !fonte_->DataSet()) return;
  Tabela& t = *fonte_->DataSet();
  // While a record is being edited the tree stays as it is; the signal after posting or cancelling
  // brings it up to date.
  if (t.Estado() != tabelas::EstadoTabela::Navegacao) return;
  {
    Atualizacao a(*this);
    TDTNode* foco = NoFocado();
    if (foco && foco->Item) {
      const std::string chaveFoco = foco->Item->Chave;
      const tabelas::Marcador posicao = t.MarcadorAtual();
      const std::string chaveAtual = posicao ? ChaveDoRegistro(t) : std::string();
      bool existe = true;
      // The search moves the source's cursor, so it is skipped when the focused record is the
      // current one, and the position is put back below. A search that fails with an error counts
      // as found, so no node is removed on doubt.
      if (chaveAtual != chaveFoco) {
        try {
          existe = t.Localizar(campos_.KeyFieldName.toStdString(), ValoresDaChave(chaveFoco));
        } catch (const std::exception&) {
          existe = true;
        }
      }
      if (!existe) {
        // The focused record went away: the next sibling, else the previous, else the parent.
        TDTNode* pai = foco->Pai;
        TDTNode* proximo = nullptr;
        auto& irmaos = pai->Filhos;
        // The neighbour is picked before the node is removed, as positions shift then. Of A, B and
        // C, losing B gives C and losing C gives B; an only child gives its parent, and the last
        // node at the top gives none.
        for (size_t i = 0; i < irmaos.size(); ++i)
          if (irmaos[i].get() == foco) {
            if (i + 1 < irmaos.size())
              proximo = irmaos[i + 1].get();
            else if (i > 0)
              proximo = irmaos[i - 1].get();
            else if (pai != &modelo_->raiz)
              proximo = pai;
          }
        ExcluirNo(foco);
        if (pai != &modelo_->raiz && pai->Filhos.empty()) {
          pai->TemFilhos = false;
          modelo_->Mudou(pai);
        }
        if (proximo) {
          SelecionarNo(proximo);
          try {
            // The guard keeps FocoMudou from doing this, so the table is moved to the newly
            // selected node by hand.
            t.Localizar(campos_.KeyFieldName.toStdString(), ValoresDaChave(proximo->Item->Chave));
          } catch (const std::exception&) {
          }
        } else if (posicao) {
          t.IrParaMarcador(posicao);
        }
      } else if (posicao && t.MarcadorAtual() != posicao) {
        t.IrParaMarcador(posicao);
      }
    }
  }
  // Outside the block on purpose: the guard has ended and has already seen the cursor moves made
  // above.
  SelectCurrentRecord();
  AddCurrentRecordNode();
}

void TDTDBTreeView::AddCurrentRecordNode() {
  if (!copia_ || !fonte_ || !fonte_->DataSet()) return;
  Tabela& t = *fonte_->DataSet();
  if (!t.MarcadorAtual()) return;
  const std::string chave = ChaveDoRegistro(t);
  if (NoDaChave(chave)) return;
  const std::string chavePai = ChavePaiDoRegistro(t);
  TDTNode* pai = ChavesIguais(chavePai, campos_.ParentOfRootValue.toStdString()) ? &modelo_->raiz : NoDaChave(chavePai);
  // When the parent has no node yet nothing is made; the record will come when that level is read.
  if (!pai) return;
  {
    Atualizacao a(*this);
    if (pai != &modelo_->raiz) {
      pai->TemFilhos = true;
      Expandir(pai);
    }
    SyncWorkCursor();
    // Asked again because opening the parent may just have read this record. It is added by hand
    // only when the level had been read before, and only if the copy really stands on it.
    TDTNode* no = NoDaChave(chave);
    if (!no && ChaveDoRegistro(*copia_) == chave) no = AddNode(pai == &modelo_->raiz ? nullptr : pai);
    SelecionarNo(no);
  }
  SelectCurrentRecord();
}

void TDTDBTreeView::CampoMudou(const QString& campo) {
  if (Atualizando() || !copia_ || !fonte_ || !fonte_->DataSet()) return;
  Tabela& t = *fonte_->DataSet();
  if (!t.MarcadorAtual() && t.Estado() != tabelas::EstadoTabela::Insercao) return;
  const std::string chave = ChaveDoRegistro(t);
  // A new list text only changes the focused node's label; a new parent value moves the node.
  if (campo.compare(campos_.ListFieldName, Qt::CaseInsensitive) == 0) {
    TDTNode* foco = NoFocado();
    if (foco && foco->Item && foco->Item->Chave == chave) {
      foco->Item->Texto = QString::fromStdString(t.ValorCampo(idxLista_).ComoTexto());
      modelo_->Mudou(foco);
    }
    return;
  }
  bool campoPai = false;
  for (const auto& p : Dividir(campos_.ParentFieldName.toStdString(), ';'))
    if (campo.compare(QString::fromStdString(p), Qt::CaseInsensitive) == 0) campoPai = true;
  if (!campoPai) return;
  TDTNode* no = NoDaChave(chave);
  if (!no) return;
  const std::string chavePai = ChavePaiDoRegistro(t);
  const bool raiz = ChavesIguais(chavePai, campos_.ParentOfRootValue.toStdString());
  TDTNode* novoPai = raiz ? &modelo_->raiz : NoDaChave(chavePai);
  if (!novoPai || novoPai == no->Pai) return;
  // A node cannot go under its own subtree.
  for (TDTNode* p = novoPai; p && p != &modelo_->raiz; p = p->Pai)
    if (p == no) return;
  Atualizacao a(*this);
  // Noted before the node is destroyed. The move is a removal and a new node, so an open branch
  // comes back closed and is read again when opened.
  const bool temFilhos = no->TemFilhos || !no->Filhos.empty();
  TDTNode* paiAntigo = no->Pai;
  // Has to come before the new parent is opened: reading that level could bring the same record,
  // and its key would then be in the list twice.
  ExcluirNo(no);
  if (paiAntigo != &modelo_->raiz && paiAntigo->Filhos.empty()) {
    paiAntigo->TemFilhos = false;
    modelo_->Mudou(paiAntigo);
  }
  if (novoPai != &modelo_->raiz) {
    novoPai->TemFilhos = true;
    Expandir(novoPai);
  }
  TDTNode* movido = NoDaChave(chave);
  if (!movido) {
    FiltrarCopia(false);
    if (!LocateKey(chave)) return;
    movido = AddNode(novoPai == &modelo_->raiz ? nullptr : novoPai);
    movido->TemFilhos = temFilhos;
  }
  SelecionarNo(movido);
}

bool TDTDBTreeView::EditarTexto(TDTNode* no, const QString& texto) {
  // A handler takes over entirely: nothing is written here and the label is not changed by this
  // method.
  if (OnNewText) {
    OnNewText(*this, no, texto);
    return true;
  }
  if (!fonte_ || !fonte_->DataSet() || !no->Item) return false;
  Tabela& t = *fonte_->DataSet();
  Atualizacao a(*this);
  try {
    // The table has to stand on the node's record before it is edited, and it stays there
    // afterwards.
    if (ChaveDoRegistro(t) != no->Item->Chave &&
        !t.Localizar(campos_.KeyFieldName.toStdString(), ValoresDaChave(no->Item->Chave)))
      return false;
    t.Editar();
    t.DefinirValor(campos_.ListFieldName.toStdString(), texto.toStdString());
    t.Gravar();
  } catch (const std::exception&) {
    // Leaves the table browsing again after a failed edit or post, so the next move is not
    // blocked; false makes the view keep the old text.
    if (t.Estado() != tabelas::EstadoTabela::Navegacao) t.Cancelar();
    return false;
  }
  // CampoMudou is off under the guard, so the label is set here.
  no->Item->Texto = texto;
  modelo_->Mudou(no);
  return true;
}

// Makes no node: it filters the copy to the top level and moves the source to the first record
// found there. Verificar reports that at once instead of at the next tick, and the selection
// follows from the signal.
void TDTDBTreeView::RefreshTree() {
  if (!copia_ || !fonte_ || !fonte_->DataSet()) return;
  SetWorkFilter(campos_.ParentOfRootValue.toStdString());
  FiltrarCopia(true);
  copia_->Primeiro();
  if (copia_->Eof()) return;
  Tabela& t = *fonte_->DataSet();
  const std::string chave = ChaveDoRegistro(*copia_);
  if (!t.MarcadorAtual() || ChaveDoRegistro(t) != chave) {
    t.Localizar(campos_.KeyFieldName.toStdString(), ValoresDaChave(chave));
    fonte_->Verificar();
  }
}

bool TDTDBTreeView::PodeSoltar(const TDTNode* arrastado, const TDTNode* alvo) const {
  if (!arrastado || !alvo || !arrastado->Item || !alvo->Item) return false;
  // Starts at the target itself, so dropping a node on itself is refused as well as on any of its
  // descendants.
  for (const TDTNode* n = alvo; n; n = n->Pai)
    if (n == arrastado) return false;
  return true;
}

void TDTDBTreeView::SoltarNo(TDTNode* arrastado, TDTNode* alvo) {
  if (!PodeSoltar(arrastado, alvo)) return;
  if (!fonte_ || !fonte_->DataSet()) return;
  Tabela& t = *fonte_->DataSet();
  {
    Atualizacao a(*this);
    // The move to the dragged record is hidden by the guard, but the edit after it is not: the
    // changed parent field has to reach CampoMudou, which moves the node.
    if (!t.Localizar(campos_.KeyFieldName.toStdString(), ValoresDaChave(arrastado->Item->Chave))) return;
  }
  t.Editar();
  const auto nomes = Dividir(campos_.ParentFieldName.toStdString(), ';');
  const auto partes = ValoresDaChave(alvo->Item->Chave);
  // Parent fields and key parts are paired by position: for fields "A;B" and target key "4;2", A
  // gets 4 and B gets 2. The record is left in editing, not posted.
  for (size_t i = 0; i < nomes.size() && i < partes.size(); ++i) t.DefinirValor(nomes[i], partes[i]);
}

int TDTDBTreeView::IndiceImagem(const TDTNode* no, bool selecionado) const {
  if (OnGetImageIndex) return OnGetImageIndex(const_cast<TDTDBTreeView&>(*this), const_cast<TDTNode*>(no), selecionado);
  // A level already read is judged by its real children, otherwise by the forecast.
  const bool temFilhos = no->FilhosLidos ? !no->Filhos.empty() : no->TemFilhos;
  if (temFilhos) return selecionado ? imagens_.HasChildrenSelectedIndex : imagens_.HasChildrenImageIndex;
  return selecionado ? imagens_.NoChildrenSelectedIndex : imagens_.NoChildrenImageIndex;
}

TDTNodeItem* TDTDBTreeView::GetNodeItem(const TDTNode* no) const {
  if (lista_.Quantidade() == 0 || !no) return nullptr;
  return no->Item;
}

TDTNode* TDTDBTreeView::NoFocado() const { return NoDoIndice(currentIndex()); }

const std::vector<std::unique_ptr<TDTNode>>& TDTDBTreeView::Raizes() const { return modelo_->raiz.Filhos; }

QModelIndex TDTDBTreeView::IndiceDoNo(const TDTNode* no, int coluna) const { return modelo_->Indice(no, coluna); }

TDTNode* TDTDBTreeView::NoDoIndice(const QModelIndex& indice) const { return modelo_->No(indice); }

void TDTDBTreeView::startDrag(Qt::DropActions acoes) {
  // Kept before the base call, because that call runs the whole drag and the drop arrives before
  // it returns.
  arrastado_ = NoFocado();
  QTreeView::startDrag(acoes);
}

void TDTDBTreeView::dragEnterEvent(QDragEnterEvent* e) {
  // Without a handler only drags that began in this same tree are accepted; dragMoveEvent uses the
  // same rule.
  const bool aceita = OnDragOver ? OnDragOver(e->source()) : e->source() == this;
  if (aceita)
    e->acceptProposedAction();
  else
    e->ignore();
}

void TDTDBTreeView::dragMoveEvent(QDragMoveEvent* e) {
  const bool aceita = OnDragOver ? OnDragOver(e->source()) : e->source() == this;
  if (aceita)
    e->acceptProposedAction();
  else
    e->ignore();
}

void TDTDBTreeView::dropEvent(QDropEvent* e) {
  TDTNode* alvo = NoDoIndice(indexAt(e->position().toPoint()));
  TDTNode* arrastado = arrastado_;
  SoltarNo(arrastado, alvo);
  // Runs after the parent fields were set, and only for a drop that PodeSoltar allows.
  if (OnDragDrop && PodeSoltar(arrastado, alvo)) OnDragDrop(*this, arrastado, alvo);
  // The record changes; the tree moves the node when the table tells it, not as a view move.
  e->setDropAction(Qt::IgnoreAction);
  e->accept();
  arrastado_ = nullptr;
}

}  // namespace cliente
