/*
 * Edits one macro tree: header, nodes and three detail tables are linked as master and detail, and
 * a tree widget shows the nodes by position code. CarregarDados fills the tables and MontarArvore
 * builds the items from them; the editing actions change the tables and then call MontarArvore
 * again. Deletes and moves are worked out on a copy made by ArvoreDaTabela and written back
 * through AoMudarPosicao and SincronizarRegras. actGravarExecute checks the tree and applies the
 * pending changes, or clones the edited tables into a revision. The details follow the current
 * node, so nos_ must be on the right row first.
 */
#include "cliente/macros/arvore/unMacros2Edita.h"

#include <QAction>
#include <QBrush>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/macros/arvore/unMacros2NosEdita.h"
#include "cliente/macros/arvore/unMacros2Regras.h"
#include "cliente/macros/arvore/unMacros2VisibilidadeEdita.h"
#include "cliente/macros/uRegrasMacros2.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

namespace {

using macros::TipoNoMacro2;
using tabelas::Tabela;
using tabelas::Valor;

// A null value comes out as empty text, so captions and comparisons such as Campo(...) == "T" need
// no null test of their own.
QString Q(const Valor& v) { return QString::fromStdString(v.Nulo() ? std::string() : v.ComoTexto()); }
QString Campo(const Tabela& t, const char* nome) { return Q(t.ValorCampo(nome)); }
std::string Texto(const QString& s) { return s.toStdString(); }
// Counts the item itself: the root answers 1, its children 2, a null pointer 0.
int ProfundidadeItem(const QTreeWidgetItem* it) {
  int n = 0;
  for (; it; it = it->parent()) ++n;
  return n;
}

}  // namespace

// Makes the tables, their links and the widgets, and leaves the opening of the tables to
// CarregarDados. In the code below modo 0 is a new tree, 1 an edit and 2 a pick, where the user
// chooses a node for the caller.
TfrmMacros2Edita::TfrmMacros2Edita(QWidget* dono, TdmPrincipal& dm, int codigoOperacao, int codigoMacro, int modo,
                                   const QString& descricao)
    : TfrmFormSkinEdit(dono, "TfrmMacros2Edita", codigoMacro, {}, modo),
      dm_(dm),
      codigoOperacao_(codigoOperacao),
      descricaoNova_(descricao) {
  setWindowTitle("Edição de Macros");
  auto db = dm_.RemoteAdapterDB();
  cab_ = std::make_unique<Tabela>("Macros2.Edita", db);
  nos_ = std::make_unique<Tabela>("Macros2.Conf", db);
  vis_ = std::make_unique<Tabela>("Macros2.Visibilidade", db);
  regras_ = std::make_unique<Tabela>("Macros2.RegrasConsulta", db);
  dinamicas_ = std::make_unique<Tabela>("Macros2.TabelaDinamica", db);
  flagsStatus_ = std::make_unique<Tabela>("Flags.Status", db);
  lista_ = std::make_unique<Tabela>("Macros2.Browse", db);
  // The nodes follow the header, and the three details follow the current node. Moving nos_
  // therefore changes which rows vis_, regras_ and dinamicas_ show, which the methods below both
  // use and have to guard against.
  nos_->DefinirMestre(*cab_, "CODIGO", "CODIGO_MACRO");
  for (Tabela* d : {vis_.get(), regras_.get(), dinamicas_.get()})
    d->DefinirMestre(*nos_, "CODIGO", "CODIGO_MACRO_ARVORE");
  DefinirTabela(cab_.get());

  trvMacros2 = new QTreeWidget(this);
  trvMacros2->setObjectName("trvMacros2");
  trvMacros2->setHeaderHidden(true);
  trvMacros2->setContextMenuPolicy(Qt::CustomContextMenu);
  pmMacros2Popup = new QMenu(this);
  pmMacros2Popup->setObjectName("pmMacros2Popup");
  auto item = [&](QAction*& a, const char* nome, const QString& texto) {
    a = pmMacros2Popup->addAction(texto);
    a->setObjectName(nome);
  };
  item(miInserirFuncao, "miInserirFuncao", "Inserir Função");
  item(miInserirCampo, "miInserirCampo", "Inserir Campo");
  item(miInserirValorValido, "miInserirValorValido", "Inserir Valores Válidos");
  item(miEditar, "miEditar", "Editar");
  item(miExcluir, "miExcluir", "Excluir");
  item(miVisibilidade, "miVisibilidade", "Visibilidade");
  item(miRegrasdeConsulta, "miRegrasdeConsulta", "Regras de Consulta");
  item(miRegrasdeTratamento, "miRegrasdeTratamento", "Regras de Tratamento");
  item(miTabelasDinamicas, "miTabelasDinamicas", "Tabelas Dinâmicas");
  pmMacros2Popup->addSeparator();
  item(miExpandirTodos, "miExpandirTodos", "Expandir todos");
  item(miComprimirTodos, "miComprimirTodos", "Comprimir todos");
  connect(miExcluir, &QAction::triggered, this, [this] { miExcluirClick(); });
  connect(miEditar, &QAction::triggered, this, [this] { miEditarClick(); });
  connect(miVisibilidade, &QAction::triggered, this, [this] { miVisibilidadeClick(); });
  connect(miRegrasdeConsulta, &QAction::triggered, this, [this] { miRegrasClick(false); });
  connect(miRegrasdeTratamento, &QAction::triggered, this, [this] { miRegrasClick(true); });
  connect(miTabelasDinamicas, &QAction::triggered, this, [this] { miTabelasDinamicasClick(); });
  connect(miInserirFuncao, &QAction::triggered, this, [this] { miInserirClick(TipoNoMacro2::Funcao); });
  connect(miInserirCampo, &QAction::triggered, this, [this] { miInserirClick(TipoNoMacro2::Campo); });
  connect(miInserirValorValido, &QAction::triggered, this, [this] { miInserirClick(TipoNoMacro2::ValorValido); });
  connect(miExpandirTodos, &QAction::triggered, trvMacros2, &QTreeWidget::expandAll);
  connect(miComprimirTodos, &QAction::triggered, trvMacros2, &QTreeWidget::collapseAll);
  // A right click selects the item under the pointer first, because pmMacros2Popup_Popup decides
  // the visible actions by the selected node.
  connect(trvMacros2, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (auto* it = trvMacros2->itemAt(p)) trvMacros2->setCurrentItem(it);
    pmMacros2Popup_Popup();
    pmMacros2Popup->popup(trvMacros2->viewport()->mapToGlobal(p));
  });
  // Expanding and collapsing are remembered by the screen only (never saved, never a change of
  // the tree).
  auto marcar = [this](QTreeWidgetItem* it, bool expandido) {
    // The node's code is kept rather than its item, since MontarArvore replaces the items on each
    // rebuild. The root is left out: MontarArvore opens it in any case.
    for (const auto& f : folhas_)
      if (f->No == it && f->Tipo != TipoNoMacro2::Macro) {
        if (expandido)
          expandidos_.insert(f->Codigo);
        else
          expandidos_.erase(f->Codigo);
      }
  };
  connect(trvMacros2, &QTreeWidget::itemExpanded, this, [marcar](QTreeWidgetItem* it) { marcar(it, true); });
  connect(trvMacros2, &QTreeWidget::itemCollapsed, this, [marcar](QTreeWidgetItem* it) { marcar(it, false); });
  connect(trvMacros2, &QTreeWidget::currentItemChanged, this, [this] {
    Desenhar();
    trvMacros2->setToolTip(Dica());
  });

  btnSelecionar = new QPushButton("&Selecionar", pnlBotao);
  btnSelecionar->setObjectName("btnSelecionar");
  btnSelecionar->setVisible(modo == 2);
  if (auto* l = qobject_cast<QHBoxLayout*>(pnlBotao->layout())) l->insertWidget(0, btnSelecionar);
  connect(btnSelecionar, &QPushButton::clicked, this, [this] { btnSelecionarClick(); });
  // The tree goes above the buttons in the vertical layout found on the form; when there is none,
  // one is made with the tree and the button panel.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) {
    l->insertWidget(0, trvMacros2, 1);
  } else {
    auto* v = new QVBoxLayout(this);
    v->addWidget(trvMacros2, 1);
    v->addWidget(pnlBotao);
  }
  resize(640, 520);
}

TfrmMacros2Edita::~TfrmMacros2Edita() { folhas_.clear(); }

void TfrmMacros2Edita::CarregarDados() {
  auto db = dm_.RemoteAdapterDB();
  if (Modo == 0) {
    // A new tree: its code, the next version and revision 1 now; the numbers are read again at
    // the save when another client took them meanwhile.
    numeracao_ = macros::NumeracaoNovaMacro(db);
    // Opening with code -1 only readies the table for a tree not stored yet; the header is the row
    // added next.
    cab_->DefinirParametro("CODIGO", Valor(-1));
    cab_->Abrir();
    cab_->Acrescentar();
    cab_->DefinirValor("CODIGO", Valor(static_cast<long long>(numeracao_.Codigo)));
    cab_->DefinirValor("DESCRICAO", Valor(Texto(descricaoNova_)));
    cab_->DefinirValor("VERSAO", Valor(static_cast<long long>(numeracao_.Versao)));
    cab_->DefinirValor("CRC", Valor(static_cast<long long>(numeracao_.Crc)));
    cab_->DefinirValor("STATUS", Valor(std::string(macros::kStatusEdicao)));
    cab_->DefinirValor("APAGADO", Valor("F"));
    cab_->DefinirValor("ALTERADO", Valor("F"));
    cab_->DefinirValor("CODIGO_OPERACAO", Valor(codigoOperacao_));
    cab_->Gravar();
    // A new tree starts with one node, a Funcao with NOVA_VISIBILIDADE on and the other visibility
    // flags off. Its code is a temporary key; miExcluirClick takes codes below zero for nodes that
    // were not stored yet.
    nos_->Acrescentar();
    nos_->DefinirValor("CODIGO", Valor(static_cast<long long>(nos_->ProximaChaveTemporaria())));
    nos_->DefinirValor("CODIGO_MACRO", Valor(static_cast<long long>(numeracao_.Codigo)));
    nos_->DefinirValor("POSICAO", Valor(std::string(macros::kPosicaoVisibilidadeInicial)));
    nos_->DefinirValor("DESCRICAO", Valor(std::string(macros::kDescricaoVisibilidadeInicial)));
    nos_->DefinirValor("TIPO", Valor(macros::TextoTipoNo(TipoNoMacro2::Funcao)));
    nos_->DefinirValor("APAGADO", Valor("F"));
    nos_->DefinirValor("NOVA_VISIBILIDADE", Valor("T"));
    for (const char* f : {"SALVAR_VISIBILIDADE_ATUAL", "RESTAURAR_VISIBILIDADE_ANTERIOR", "VISIBILIDADE_COMPLEMENTAR"})
      nos_->DefinirValor(f, Valor("F"));
    nos_->DefinirValor("STATUS", Valor(0));
    // Noted as expanded from the start, so the node shows open as soon as it has children.
    expandidos_.insert(nos_->ValorCampo("CODIGO").ComoInteiro());
    nos_->Gravar();
  } else {
    cab_->DefinirParametro("CODIGO", Valor(Codigo));
    cab_->Abrir();
    // A pick caller names the tree only: its operation comes with it.
    if (codigoOperacao_ == 0 && !cab_->Vazia() && !cab_->ValorCampo("CODIGO_OPERACAO").Nulo())
      codigoOperacao_ = static_cast<int>(cab_->ValorCampo("CODIGO_OPERACAO").ComoInteiro());
  }
  // The filter hides nodes marked deleted, so loops over nos_ see the live ones. The order by
  // POSICAO puts a parent before its children, as "02" sorts before "0201".
  nos_->DefinirFiltro("APAGADO = 'F'");
  nos_->DefinirFiltrado(true);
  nos_->OrdenarPor("POSICAO");
  // The flags are read by operation, so this comes after the header may have supplied
  // codigoOperacao_.
  flagsStatus_->DefinirParametro("CODIGOOPERACAO", Valor(codigoOperacao_));
  flagsStatus_->Abrir();
  LerStatusMacro();
  MontarArvore();
}

void TfrmMacros2Edita::LerStatusMacro() {
  // Pick callers hand no list of the operation's trees: the screen reads its own.
  status_ = Campo(*cab_, "STATUS");
  if (status_.isEmpty()) status_ = QString(macros::kStatusEdicao.data());
  revisaoPendente_ = false;
  // A new tree has no revision to look for, and a null version would leave the filter below
  // without its number.
  if (Modo == 0 || cab_->ValorCampo("VERSAO").Nulo()) return;
  lista_->DefinirParametro("CODIGO_OPERACAO", cab_->ValorCampo("CODIGO_OPERACAO"));
  lista_->Abrir();
  lista_->DefinirFiltro("VERSAO = " + cab_->ValorCampo("VERSAO").ComoTexto() + " AND STATUS <> 'F'");
  lista_->DefinirFiltrado(true);
  // More than one tree of the same version whose status is not 'F' means a revision is pending.
  // The tree in force and its revision, both of version 7, make 2.
  revisaoPendente_ = lista_->QuantidadeRegistros() > 1;
}

// Reads the values from the table's current row, so t has to stand on the node f describes.
QString TfrmMacros2Edita::Legenda(const TFolhaTR& f, const Tabela& t) const {
  return Legenda(f, Campo(t, "TIPO_DADO"), Campo(t, "VALOR"), Campo(t, "CHAVE_ESTRANGEIRA"));
}

// Takes the values as text, so MontarArvore can pass what it gathered from its own cursor. A Campo
// at "0201" described "Placa" with data type "X" reads "02.01 - ", the word for its type, then ":
// Placa [X]".
QString TfrmMacros2Edita::Legenda(const TFolhaTR& f, const QString& tipoDado, const QString& valor,
                                  const QString& chave) const {
  if (f.Tipo == TipoNoMacro2::Macro) return f.Descricao;
  // "0201" shows as "02.01"; the words of the node types are made once.
  static const QString palavras[] = {QString::fromStdString(macros::PalavraTipoNo(TipoNoMacro2::Funcao)),
                                     QString::fromStdString(macros::PalavraTipoNo(TipoNoMacro2::Campo)),
                                     QString::fromStdString(macros::PalavraTipoNo(TipoNoMacro2::ValorValido))};
  QString s;
  // Takes the position two characters at a time, with a dot before each pair but the first. For
  // "0201", i = 0 gives "02" and i = 2 adds ".01"; a lone last character would be left out.
  for (qsizetype i = 0; i + 1 < f.Posicao.size(); i += 2) {
    if (i > 0) s += u'.';
    s += QStringView(f.Posicao).mid(i, 2);
  }
  const auto junta = [&s](std::initializer_list<QStringView> partes) {
    for (QStringView p : partes) s += p;
  };
  switch (f.Tipo) {
    case TipoNoMacro2::Macro: break;
    case TipoNoMacro2::Funcao: junta({u" - ", palavras[0], u": ", f.Descricao}); break;
    case TipoNoMacro2::Campo: junta({u" - ", palavras[1], u": ", f.Descricao, u" [", tipoDado, u"]"}); break;
    case TipoNoMacro2::ValorValido:
      // A valid value tied to a foreign key is told apart by " = " instead of " - " and by the key
      // in brackets at its end.
      if (chave.isEmpty())
        junta({u" - ", palavras[2], u": ", valor, u" - ", f.Descricao});
      else
        junta({u" = ", palavras[2], u": ", valor, u" - ", f.Descricao, u" (", chave, u")"});
      break;
  }
  // The marks for rules and dynamic tables are not repeated when the description already carries
  // them.
  if (f.TemVisibilidade && !f.Descricao.contains(u"(*)")) s += u" (*)";
  if (f.TemTabelaDinamica && !f.Descricao.contains(u"(TD)")) s += u" (TD)";
  return s;
}

// Rebuilds the items and folhas_ from the tables. The entries are freed and made anew, so a
// TFolhaTR pointer got earlier, such as one from NoSelecionado, must not be used after this call.
// The root is the first entry of folhas_.
void TfrmMacros2Edita::MontarArvore() {
  // The selected position is kept over the rebuild. A caller that wants another node selected sets
  // posicaoSelecionada_ and clears the current item first, or this line would overwrite its
  // choice.
  if (auto* atual = NoSelecionado()) posicaoSelecionada_ = atual->Posicao;
  // While items are being destroyed and made, the handlers for selection and expansion must not
  // run, as they search folhas_. That is why Desenhar is called by hand at the end.
  const QSignalBlocker bloqueio(trvMacros2);
  // The old items go in one reset of the view (taken out one by one, each removal made the view
  // look through its expanded items).
  trvMacros2->clear();
  folhas_.clear();
  // It pointed into the entries just freed, and Desenhar would repaint through it.
  pintadoSelecionado_ = nullptr;
  auto raiz = std::make_unique<TFolhaTR>();
  raiz->Posicao = QString(macros::kPosicaoRaiz.data());
  raiz->Descricao = Campo(*cab_, "DESCRICAO");
  // The items are put together away from the view and handed to it at once: a view told of each
  // item one by one spends most of a rebuild on its own bookkeeping.
  raiz->No = new QTreeWidgetItem(QStringList{raiz->Descricao});
  Pintar(*raiz, false);
  folhas_.push_back(std::move(raiz));
  // A cursor of its own over the nodes (moving the table's own would bring its details along at
  // every row), read once; the live ones are put in position order here rather than by the
  // cursor's filter and index.
  auto linhas = nos_->Clonar();
  Tabela& t = *linhas;
  // The columns are looked up once, before the pass over the rows. For the text columns read
  // through campo, an index below 0 gives empty text.
  const int iCodigo = t.IndiceCampo("CODIGO"), iPosicao = t.IndiceCampo("POSICAO"), iTipo = t.IndiceCampo("TIPO"),
            iDescricao = t.IndiceCampo("DESCRICAO"), iApagado = t.IndiceCampo("APAGADO"),
            iTipoDado = t.IndiceCampo("TIPO_DADO"), iValor = t.IndiceCampo("VALOR"),
            iChave = t.IndiceCampo("CHAVE_ESTRANGEIRA");
  auto campo = [&t](int i) { return i < 0 ? QString() : Q(t.ValorCampo(i)); };
  struct TLinha {
    int64_t Codigo;
    TipoNoMacro2 Tipo;
    QString Posicao, Descricao, TipoDado, Valor, Chave;
  };
  std::vector<TLinha> ordem;
  ordem.reserve(static_cast<size_t>(t.QuantidadeRegistros()));
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    const Valor& apagado = t.ValorCampo(iApagado);
    // A row counts as live when APAGADO is exactly "F"; a null leaves it out too.
    if (apagado.Nulo() || apagado.ComoTexto() != "F") continue;
    // A null or unknown type is taken as Funcao, as ArvoreDaTabela does.
    const Valor& tipo = t.ValorCampo(iTipo);
    TLinha l{
        t.ValorCampo(iCodigo).ComoInteiro(),
        tipo.Nulo() ? TipoNoMacro2::Funcao : macros::TipoNoDeTexto(tipo.ComoTexto()).value_or(TipoNoMacro2::Funcao),
        campo(iPosicao),
        campo(iDescricao),
        {},
        {},
        {}};
    // Only the values its caption shows.
    if (l.Tipo == TipoNoMacro2::Campo) l.TipoDado = campo(iTipoDado);
    if (l.Tipo == TipoNoMacro2::ValorValido) {
      l.Valor = campo(iValor);
      l.Chave = campo(iChave);
    }
    ordem.push_back(std::move(l));
  }
  // Compared as text, a prefix comes before what extends it: "02", "0201", "020101", "0202", "03".
  // The search for parents below relies on that. Nodes with equal positions keep the order they
  // were read in.
  std::stable_sort(ordem.begin(), ordem.end(), [](const TLinha& a, const TLinha& b) { return a.Posicao < b.Posicao; });
  // The nodes that own rules or a dynamic table, from one pass over each detail's rows (a cursor
  // of its own sees every node's).
  auto donos = [](Tabela& detalhe) {
    std::set<int64_t> codigos;
    auto todas = detalhe.Clonar();
    const int i = todas->IndiceCampo("CODIGO_MACRO_ARVORE");
    for (todas->Primeiro(); !todas->Eof(); todas->Proximo()) codigos.insert(todas->ValorCampo(i).ComoInteiro());
    return codigos;
  };
  const std::set<int64_t> comRegras = donos(*vis_), comTabela = donos(*dinamicas_);
  std::vector<QTreeWidgetItem*> expandir;
  TFolhaTR* anterior = folhas_.front().get();
  for (TLinha& linha : ordem) {
    auto f = std::make_unique<TFolhaTR>();
    f->Codigo = linha.Codigo;
    f->Posicao = std::move(linha.Posicao);
    f->Tipo = linha.Tipo;
    f->Descricao = std::move(linha.Descricao);
    f->TemVisibilidade = comRegras.count(f->Codigo) > 0;
    f->TemTabelaDinamica = comTabela.count(f->Codigo) > 0;
    // Against the previous entry: longer is its child, equal its sibling, shorter the sibling of
    // the nearest earlier entry of the same length.
    TFolhaTR* pai = folhas_.front().get();
    // With "0201" as the previous entry, "020101" becomes its child and "0202" goes under its
    // parent "02". A position of one pair, such as "03", hangs straight from the root.
    if (f->Posicao.size() > 2) {
      if (f->Posicao.size() > anterior->Posicao.size() && anterior != folhas_.front().get()) {
        pai = anterior;
      } else {
        // Climbs from the previous entry to one of the same length. For "0202" after "020101" it
        // passes "020101", stops at "0201" and takes that entry's parent, "02". When no length
        // matches, the node stays under the root.
        for (TFolhaTR* a = anterior; a; a = a->Pai)
          if (a->Posicao.size() == f->Posicao.size()) {
            pai = a->Pai;
            break;
          }
      }
    }
    f->Pai = pai;
    QString legenda = Legenda(*f, linha.TipoDado, linha.Valor, linha.Chave);
    f->No = new QTreeWidgetItem(pai->No, QStringList{std::move(legenda)});
    Pintar(*f, false);
    if (expandidos_.count(f->Codigo)) expandir.push_back(f->No);
    anterior = f.get();
    folhas_.push_back(std::move(f));
  }
  trvMacros2->addTopLevelItem(folhas_.front()->No);
  // Expanded from the deepest up, the root last: an item under a closed one is only noted by the
  // view, so the view lays the open items out once, when the root opens.
  std::vector<QTreeWidgetItem*> abrir;
  // The set stops a climb at the first ancestor already taken, because everything above that one
  // was taken with it. Opening a remembered node opens its ancestors as well.
  std::set<QTreeWidgetItem*> vistos;
  for (auto* it : expandir)
    for (auto* p = it; p && p != folhas_.front()->No && vistos.insert(p).second; p = p->parent()) abrir.push_back(p);
  std::sort(abrir.begin(), abrir.end(),
            [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return ProfundidadeItem(a) > ProfundidadeItem(b); });
  for (auto* it : abrir) it->setExpanded(true);
  folhas_.front()->No->setExpanded(true);
  // When the remembered position no longer exists, the root is selected instead.
  if (!Selecionar(posicaoSelecionada_)) trvMacros2->setCurrentItem(folhas_.front()->No);
  Desenhar();
}

// Answers null when no node of the tree shown has that position; Dica relies on this to pass over
// rules whose target is gone.
TFolhaTR* TfrmMacros2Edita::Folha(const QString& posicao) const {
  for (const auto& f : folhas_)
    if (f->Posicao == posicao) return f.get();
  return nullptr;
}

// The entry belongs to folhas_ and is good until the next MontarArvore. Null when nothing is
// selected.
TFolhaTR* TfrmMacros2Edita::NoSelecionado() const {
  auto* it = trvMacros2->currentItem();
  for (const auto& f : folhas_)
    if (it && f->No == it) return f.get();
  return nullptr;
}

// On an unknown position the current selection stays as it was and the answer is false, which lets
// MontarArvore fall back to the root.
bool TfrmMacros2Edita::Selecionar(const QString& posicao) {
  TFolhaTR* f = Folha(posicao);
  if (!f) return false;
  trvMacros2->setCurrentItem(f->No);
  return true;
}

// Hides the editing actions and then shows those that the tree's status and the selected node
// allow. Expanding and collapsing are not in the list, so they stay available with no node
// selected. Answers whether an editing action is left to show.
bool TfrmMacros2Edita::pmMacros2Popup_Popup() {
  const std::vector<QAction*> todos = {miInserirFuncao,   miInserirCampo, miInserirValorValido, miEditar,
                                       miExcluir,         miVisibilidade, miRegrasdeConsulta,   miRegrasdeTratamento,
                                       miTabelasDinamicas};
  for (auto* a : todos) a->setVisible(false);
  TFolhaTR* f = NoSelecionado();
  if (f) posicaoSelecionada_ = f->Posicao;
  const bool edicao = status_ == QString(macros::kStatusEdicao.data());
  const bool vigente = status_ == QString(macros::kStatusVigente.data());
  if (!f) return false;
  const QString p = f->Posicao;
  const bool campo = f->Tipo == TipoNoMacro2::Campo, funcao = f->Tipo == TipoNoMacro2::Funcao;
  // The full menu is for a tree in edit outside the pick mode, or for the tree in force while no
  // revision of it is pending.
  if ((edicao && Modo != 2) || (vigente && !revisaoPendente_)) {
    // Positions are compared as text: "00" is the root and "01" the first node, while p > "01"
    // holds for "02" as well as "0201". A Campo at "0201" gets valid values, edit, delete,
    // visibility, query rules and dynamic tables.
    miInserirFuncao->setVisible(p == "00");
    miInserirCampo->setVisible(!campo && p > "01");
    miInserirValorValido->setVisible(campo);
    miEditar->setVisible(p != "01");
    miExcluir->setVisible(p > "01");
    miVisibilidade->setVisible(p != "00");
    miRegrasdeConsulta->setVisible(campo);
    miRegrasdeTratamento->setVisible(funcao && p > "01");
    miTabelasDinamicas->setVisible(campo);
  } else if (Modo == 1 && vigente && revisaoPendente_) {
    // Only the rules of a tree whose revision is pending may change.
    miRegrasdeTratamento->setVisible(f->Tipo == TipoNoMacro2::Macro || funcao);
    miRegrasdeConsulta->setVisible(campo);
    miTabelasDinamicas->setVisible(campo);
  }
  for (auto* a : todos)
    if (a->isVisible()) return true;
  return false;
}

// Copies the live nodes with their visibility rules into memory, where a delete or move can be
// worked out whole. The walk leaves nos_ past its last row, so a caller has to locate its node
// again before it reads or edits one.
macros::TArvoreMacros2 TfrmMacros2Edita::ArvoreDaTabela() {
  macros::TArvoreMacros2 arvore;
  for (nos_->Primeiro(); !nos_->Eof(); nos_->Proximo()) {
    macros::TNoMacro2 no;
    no.Codigo = nos_->ValorCampo("CODIGO").ComoInteiro();
    no.Posicao = Texto(Campo(*nos_, "POSICAO"));
    no.Tipo = macros::TipoNoDeTexto(Texto(Campo(*nos_, "TIPO"))).value_or(TipoNoMacro2::Funcao);
    no.Descricao = Texto(Campo(*nos_, "DESCRICAO"));
    no.Status = nos_->ValorCampo("STATUS").Nulo() ? 0 : nos_->ValorCampo("STATUS").ComoInteiro();
    no.RestaurarVisibilidadeAnterior = Campo(*nos_, "RESTAURAR_VISIBILIDADE_ANTERIOR") == "T";
    arvore.AdicionarNo(no);
    // vis_ shows the current node's rules, so each rule is filed under the node just added.
    for (vis_->Primeiro(); !vis_->Eof(); vis_->Proximo()) {
      macros::TRegraVisibilidade r;
      r.Codigo = vis_->ValorCampo("CODIGO").ComoInteiro();
      r.CodigoNo = no.Codigo;
      r.PosicaoAlvo = Texto(Campo(*vis_, "POSICAO_MACRO_ARVOREVISIVEL"));
      r.Invisivel = Campo(*vis_, "INVISIVEL") == "T";
      arvore.AdicionarRegra(r);
    }
  }
  return arvore;
}

// Looks for a flag of this type on the status among the rows not marked deleted. Status 0 means
// the node has none, and the answer is false without a search.
bool TfrmMacros2Edita::TemFlag(int64_t status, std::string_view tipo) {
  if (status == 0) return false;
  for (flagsStatus_->Primeiro(); !flagsStatus_->Eof(); flagsStatus_->Proximo())
    if (flagsStatus_->ValorCampo("CODIGO_STATUS").ComoInteiro() == status && Campo(*flagsStatus_, "APAGADO") != "T" &&
        Texto(Campo(*flagsStatus_, "TIPO")) == tipo)
      return true;
  return false;
}

// The same search as TemFlag, but on the FLAG_EQUIPAMENTO column instead of the flag's type.
// actGravarExecute hands it to the test that decides between saving in place and making a
// revision.
bool TfrmMacros2Edita::StatusComFlagEquipamento(int64_t status) {
  if (status == 0) return false;
  for (flagsStatus_->Primeiro(); !flagsStatus_->Eof(); flagsStatus_->Proximo())
    if (flagsStatus_->ValorCampo("CODIGO_STATUS").ComoInteiro() == status && Campo(*flagsStatus_, "APAGADO") != "T" &&
        Campo(*flagsStatus_, "FLAG_EQUIPAMENTO") == "T")
      return true;
  return false;
}

// Checks the tree first, then takes one of three ways: a revision cloned from the edited tables, a
// new tree with its numbers, or changes applied in place. A failed check or clone leaves the
// screen open with the edits still pending.
void TfrmMacros2Edita::actGravarExecute() {
  const macros::TArvoreMacros2 arvore = ArvoreDaTabela();
  if (auto erro = macros::ConferirArvoreAntesDeGravar(
          arvore, [this](int64_t s, std::string_view t) { return TemFlag(s, t); })) {
    Mensagem(QString::fromStdString(*erro), this);
    trvMacros2->setFocus();
    return;
  }
  // Asked before an apply, while the changes are still pending. It covers the visibility rules;
  // the node changes are passed on their own just below.
  const bool regrasAlteradas = vis_->AlteracoesPendentes();
  const bool significativa =
      Modo == 1 && macros::AlteracaoSignificativa(nos_->Alteracoes(), regrasAlteradas,
                                                  [this](int64_t s) { return StatusComFlagEquipamento(s); });
  if (significativa && Campo(*cab_, "STATUS") == QString(macros::kStatusVigente.data())) {
    // The tree in force stays as it is; the edited one becomes the next revision of its version.
    const auto r = dm_.ClonarMacro2("", *cab_, *nos_, *vis_, *regras_, *dinamicas_, codigoOperacao_);
    if (!r.Sucesso) {
      Mensagem(QString::fromStdString("Não foi possível criar a revisão da macro: " + r.Erro), this);
      return;
    }
    // The edits now live in the revision, so the pending node changes and the list of deleted
    // codes are dropped instead of being sent to the tree in force.
    nos_->CancelarAlteracoes();
    apagados_.clear();
    Salvou = true;
    accept();
    return;
  }
  if (Modo == 0) {
    // The header with its nodes in one apply (the header first); a version another client took
    // meanwhile is read again once.
    bool primeira = true;
    macros::GravarComNumeracao(
        [&] {
          // The first attempt uses the numbers given when the screen opened. A later one reads a
          // fresh version and CRC but keeps the code, because the node rows already carry it in
          // CODIGO_MACRO.
          if (primeira) {
            primeira = false;
            return numeracao_;
          }
          auto n = macros::NumeracaoNovaMacro(dm_.RemoteAdapterDB());
          n.Codigo = numeracao_.Codigo;
          return n;
        },
        [&](const macros::TNumeracaoMacro2& n) {
          // This step can run again after a clash, so it sets just the two values that a new
          // numbering changes and applies the same rows once more.
          cab_->Primeiro();
          cab_->Editar();
          cab_->DefinirValor("VERSAO", Valor(static_cast<long long>(n.Versao)));
          cab_->DefinirValor("CRC", Valor(static_cast<long long>(n.Crc)));
          cab_->Gravar();
          cab_->AplicarAtualizacoes();
        });
  } else {
    cab_->AplicarAtualizacoes();
    // Runs after the apply, which sends the nodes marked deleted; their rows are then removed in a
    // second pass.
    ApagarNosRemovidos();
  }
  Salvou = true;
  accept();
}

// Writes a position the in-memory tree gave a node. An equal position is left alone, so nodes that
// did not move gain no pending change, and the save judges the tree by those changes. It moves the
// cursor of nos_.
void TfrmMacros2Edita::AoMudarPosicao(int64_t codigo, const std::string& posicao) {
  if (!nos_->Localizar("CODIGO", {Valor(static_cast<long long>(codigo))})) return;
  if (Campo(*nos_, "POSICAO").toStdString() == posicao) return;
  nos_->Editar();
  nos_->DefinirValor("POSICAO", Valor(posicao));
  nos_->Gravar();
}

// Makes the rows of vis_ match the rules of the copy, paired by code: rows without a rule go,
// differing ones are updated and new rules are added. It walks nos_ because vis_ shows one node's
// rows at a time, and so leaves nos_ past its last row.
void TfrmMacros2Edita::SincronizarRegras(const macros::TArvoreMacros2& arvore) {
  std::map<int64_t, const macros::TRegraVisibilidade*> porCodigo;
  std::map<int64_t, std::vector<const macros::TRegraVisibilidade*>> porNo;
  for (const auto& r : arvore.Regras()) {
    porCodigo[r.Codigo] = &r;
    porNo[r.CodigoNo].push_back(&r);
  }
  for (nos_->Primeiro(); !nos_->Eof(); nos_->Proximo()) {
    std::set<int64_t> vistas;
    vis_->Primeiro();
    while (!vis_->Eof()) {
      const int64_t codigo = vis_->ValorCampo("CODIGO").ComoInteiro();
      auto it = porCodigo.find(codigo);
      if (it == porCodigo.end()) {
        // Deleting brings the next row under the cursor, so the loop goes on without Proximo; a
        // step here would skip a row.
        vis_->Excluir();
        continue;
      }
      vistas.insert(codigo);
      const std::string invisivel = it->second->Invisivel ? "T" : "F";
      // Rows are edited only when they differ, so a rule that stayed the same does not make the
      // save see changed rules.
      if (Texto(Campo(*vis_, "POSICAO_MACRO_ARVOREVISIVEL")) != it->second->PosicaoAlvo ||
          Texto(Campo(*vis_, "INVISIVEL")) != invisivel) {
        vis_->Editar();
        vis_->DefinirValor("POSICAO_MACRO_ARVOREVISIVEL", Valor(it->second->PosicaoAlvo));
        vis_->DefinirValor("INVISIVEL", Valor(invisivel));
        vis_->Gravar();
      }
      vis_->Proximo();
    }
    // The rules the unit added to this node.
    for (const auto* r : porNo[nos_->ValorCampo("CODIGO").ComoInteiro()]) {
      // Codes met in the pass above already have their row; adding them again would give the rule
      // twice.
      if (vistas.count(r->Codigo)) continue;
      vis_->Acrescentar();
      vis_->DefinirValor("CODIGO", Valor(static_cast<long long>(r->Codigo)));
      vis_->DefinirValor("POSICAO_MACRO_ARVOREVISIVEL", Valor(r->PosicaoAlvo));
      vis_->DefinirValor("INVISIVEL", Valor(r->Invisivel ? "T" : "F"));
      vis_->Gravar();
    }
  }
}

// The dialog edits copies of the flags and the rules. What it leaves in them is compared with the
// tables afterwards and the differences are written. The root has no visibility of its own and is
// turned away.
void TfrmMacros2Edita::miVisibilidadeClick() {
  TFolhaTR* sel = NoSelecionado();
  if (!sel || sel->Tipo == TipoNoMacro2::Macro ||
      !nos_->Localizar("CODIGO", {Valor(static_cast<long long>(sel->Codigo))}))
    return;
  // Read before the loop below, which moves nos_ away from the selected node.
  macros::TFlagsVisibilidade flags;
  flags.NovaVisibilidade = Campo(*nos_, "NOVA_VISIBILIDADE") == "T";
  flags.SalvarVisibilidadeAtual = Campo(*nos_, "SALVAR_VISIBILIDADE_ATUAL") == "T";
  flags.RestaurarVisibilidadeAnterior = Campo(*nos_, "RESTAURAR_VISIBILIDADE_ANTERIOR") == "T";
  flags.VisibilidadeComplementar = Campo(*nos_, "VISIBILIDADE_COMPLEMENTAR") == "T";
  std::vector<TEntradaVisibilidade> entradas;
  for (nos_->Primeiro(); !nos_->Eof(); nos_->Proximo()) {
    TFolhaTR f;
    f.Posicao = Campo(*nos_, "POSICAO");
    f.Tipo = macros::TipoNoDeTexto(Texto(Campo(*nos_, "TIPO"))).value_or(TipoNoMacro2::Funcao);
    f.Descricao = Campo(*nos_, "DESCRICAO");
    entradas.push_back({f.Posicao, Legenda(f, *nos_), f.Tipo});
  }
  macros::TArvoreMacros2 arvore = ArvoreDaTabela();
  // The dialog gets the copy itself, so rules changed there are found in arvore afterwards. New
  // rules take their codes from the temporary keys of vis_, the table they end up in.
  TfrmMacros2VisibilidadeEdita d(
      this, arvore, sel->Codigo, flags, [this] { return vis_->ProximaChaveTemporaria(); }, std::move(entradas),
      Campo(*cab_, "DESCRICAO"), sel->Posicao == "01");
  d.gbVisibilidade->setTitle(QString("Visibilidade: %1 - %2: %3")
                                 .arg(QString::fromStdString(macros::FormatarPosicao(Texto(sel->Posicao))),
                                      QString::fromStdString(macros::PalavraTipoNo(sel->Tipo)), sel->Descricao));
  MostrarDialogo(d);
  // Saved or put back, the tables take what the edit left.
  const macros::TFlagsVisibilidade& fim = d.Edicao().Flags();
  // The loops above left nos_ past its end, so the node is located again. Unchanged flags are not
  // written, which keeps the node out of the pending changes.
  if (!(fim == flags) && nos_->Localizar("CODIGO", {Valor(static_cast<long long>(sel->Codigo))})) {
    nos_->Editar();
    nos_->DefinirValor("NOVA_VISIBILIDADE", Valor(fim.NovaVisibilidade ? "T" : "F"));
    nos_->DefinirValor("SALVAR_VISIBILIDADE_ATUAL", Valor(fim.SalvarVisibilidadeAtual ? "T" : "F"));
    nos_->DefinirValor("RESTAURAR_VISIBILIDADE_ANTERIOR", Valor(fim.RestaurarVisibilidadeAnterior ? "T" : "F"));
    nos_->DefinirValor("VISIBILIDADE_COMPLEMENTAR", Valor(fim.VisibilidadeComplementar ? "T" : "F"));
    nos_->Gravar();
  }
  SincronizarRegras(arvore);
  MontarArvore();
}

// Deletes the selected node as the in-memory tree works it out, then carries the result to the
// tables. The root "00" and the first node "01" are refused by the text comparison.
void TfrmMacros2Edita::miExcluirClick() {
  TFolhaTR* f = NoSelecionado();
  if (!f || f->Tipo == TipoNoMacro2::Macro || f->Posicao <= "01") return;
  const char* palavra = f->Tipo == TipoNoMacro2::Funcao  ? "Função"
                        : f->Tipo == TipoNoMacro2::Campo ? "Campo"
                                                         : "Valor Válido";
  if (Confirmar(QString("Deseja apagar o registro: %1 ?\r").arg(palavra), this) != 1) return;
  macros::TArvoreMacros2 arvore = ArvoreDaTabela();
  const macros::TExclusaoMacro2 exclusao = arvore.Apagar(Texto(f->Posicao));
  // The removed nodes' own rows first, while the later siblings still sit where they were.
  for (const auto& no : exclusao.NosApagados) {
    if (!nos_->Localizar("CODIGO", {Valor(static_cast<long long>(no.Codigo))})) continue;
    // With nos_ on the removed node the details hold its rows alone, so emptying them takes
    // nothing from other nodes.
    for (Tabela* d : {vis_.get(), regras_.get(), dinamicas_.get()})
      while (!d->Vazia()) {
        d->Primeiro();
        d->Excluir();
      }
    // A code below zero was given on this screen and is not stored, so its row simply goes. A
    // stored node is marked deleted, which hides it through the filter, and its code is kept for
    // ApagarNosRemovidos.
    if (no.Codigo < 0) {
      nos_->Excluir();
    } else {
      nos_->Editar();
      nos_->DefinirValor("APAGADO", Valor("T"));
      nos_->Gravar();
      apagados_.push_back(no.Codigo);
    }
  }
  // The siblings that closed the gap, each with its subtree.
  for (const auto& no : arvore.Nos()) AoMudarPosicao(no.Codigo, no.Posicao);
  // Brings the rules to the state the deletion left them in within the copy, matched by code and
  // so independent of the new positions.
  SincronizarRegras(arvore);
  posicaoSelecionada_ = QString::fromStdString(exclusao.PosicaoSelecionar);
  // Without this MontarArvore would take the position of the item still selected, the deleted one,
  // over the one set just above.
  trvMacros2->setCurrentItem(nullptr);
  MontarArvore();
}

std::vector<std::string> TfrmMacros2Edita::NomesMacros() {
  lista_->DefinirParametro("CODIGO_OPERACAO", Valor(codigoOperacao_));
  if (!lista_->Ativa()) lista_->Abrir();
  // LerStatusMacro may have left a filter on one version; the names have to come from the
  // operation's whole list.
  lista_->DefinirFiltrado(false);
  std::vector<std::string> nomes;
  for (lista_->Primeiro(); !lista_->Eof(); lista_->Proximo()) nomes.push_back(Texto(Campo(*lista_, "DESCRICAO")));
  return nomes;
}

// Moves a node with its subtree on a copy, while the callback writes each changed position to
// nos_. A refused move shows its message and answers false, and the callers then keep the old
// position. Equal positions succeed without work.
bool TfrmMacros2Edita::MoverNo(const std::string& de, const std::string& para) {
  if (de == para) return true;
  macros::TArvoreMacros2 arvore = ArvoreDaTabela();
  arvore.DefinirAoMudarPosicao([this](int64_t c, const std::string& p) { AoMudarPosicao(c, p); });
  try {
    arvore.Mover(de, para);
  } catch (const macros::EPosicaoMacro& e) {
    Mensagem(QString::fromStdString(e.what()), this);
    return false;
  }
  SincronizarRegras(arvore);
  return true;
}

// Fills the current row from the dialog. The caller puts the row in insert or edit before and
// saves it after; the position is not set here, since MoverNo handles it.
void TfrmMacros2Edita::GravarNo(TipoNoMacro2 tipo, TfrmMacros2NoEdita& d) {
  nos_->DefinirValor("DESCRICAO", Valor(Texto(d.edtDescricao->text())));
  nos_->DefinirValor("TIPO", Valor(macros::TextoTipoNo(tipo)));
  nos_->DefinirValor("APAGADO", Valor("F"));
  nos_->DefinirValor("STATUS", Valor(static_cast<long long>(d.StatusEscolhido())));
  if (auto* c = dynamic_cast<TfrmMacros2ParamentosEdita*>(&d)) {
    // The label shows the type in brackets, "[X]", and the column stores "X". An empty label
    // leaves the stored type as it is.
    QString tipoDado = c->lblTipoDado->text();
    tipoDado.remove('[').remove(']');
    if (!tipoDado.isEmpty()) nos_->DefinirValor("TIPO_DADO", Valor(Texto(tipoDado)));
    nos_->DefinirValor("MASCARA", Valor(Texto(c->edtMascara->text())));
    nos_->DefinirValor("CHAVE_ESTRANGEIRA", Valor(Texto(c->edtChaveEstrangeira->text())));
    nos_->DefinirValor("CAMPO_TABELA", Valor(static_cast<long long>(c->CampoEscolhido())));
    nos_->DefinirValor("VALOR", Valor(Texto(c->cmbValorDefault->currentText())));
    nos_->DefinirValor("VALOR_DEFAULT", Valor(Texto(c->cmbValorDefault->currentText())));
    nos_->DefinirValor("TAMANHO_MINIMO", Valor(c->spnTamanhoMinimo->value()));
  } else if (auto* v = dynamic_cast<TfrmMacros2ValorValidoEdita*>(&d)) {
    nos_->DefinirValor("VALOR", Valor(Texto(v->edtValor->text())));
    nos_->DefinirValor("CHAVE_ESTRANGEIRA", Valor(Texto(v->edtChaveEstrangeira->text())));
    nos_->DefinirValor("DESCRICAO_ATIVIDADE", Valor(Texto(v->edtDescricaoAtividade->text())));
  }
}

namespace {

// Picks the dialog class by node type. GravarNo and the callers cast back to that class, so the
// pairing here and the casts there have to change together.
std::unique_ptr<TfrmMacros2NoEdita> DialogoDoTipo(QWidget* dono, TdmPrincipal& dm, TipoNoMacro2 tipo) {
  switch (tipo) {
    case TipoNoMacro2::Campo: return std::make_unique<TfrmMacros2ParamentosEdita>(dono, dm);
    case TipoNoMacro2::ValorValido: return std::make_unique<TfrmMacros2ValorValidoEdita>(dono);
    default: return std::make_unique<TfrmMacros2FuncoesEdita>(dono);
  }
}

}  // namespace

// Inserts under the selected node in two steps: the row is first created at the proposed position,
// then moved to the one the user typed. The move thus shifts the siblings by the same path as an
// edit.
void TfrmMacros2Edita::miInserirClick(TipoNoMacro2 tipo) {
  TFolhaTR* sel = NoSelecionado();
  if (!sel) {
    Mensagem("Selecione uma posição da árvore!", this);
    return;
  }
  const std::string pai = Texto(sel->Posicao);
  std::string proposta;
  try {
    proposta = ArvoreDaTabela().PosicaoProposta(pai);
  } catch (const macros::EPosicaoMacro& e) {
    Mensagem(QString::fromStdString(e.what()), this);
    return;
  }
  auto d = DialogoDoTipo(this, dm_, tipo);
  const QString pontuada = QString::fromStdString(macros::FormatarPosicao(proposta));
  // The dialog opens on the proposed position and gets it as its limit too; miEditarClick uses the
  // last child of the node's parent instead.
  d->Limite = pontuada;
  d->edtPosicao->setText(pontuada);
  d->CarregarStatus(dm_, codigoOperacao_, 0);
  if (tipo == TipoNoMacro2::ValorValido)
    d->lblOrigem->setText(sel->Descricao);
  else if (sel->Pai)
    d->lblOrigem->setText(sel->Pai->Descricao);
  if (!MostrarDialogo(*d)) return;
  // The row is added after the dialog was accepted, so a cancelled insert leaves no trace in the
  // table.
  nos_->Acrescentar();
  nos_->DefinirValor("CODIGO", Valor(static_cast<long long>(nos_->ProximaChaveTemporaria())));
  nos_->DefinirValor("CODIGO_MACRO", cab_->ValorCampo("CODIGO"));
  nos_->DefinirValor("POSICAO", Valor(proposta));
  expandidos_.insert(nos_->ValorCampo("CODIGO").ComoInteiro());
  for (const char* f : {"SALVAR_VISIBILIDADE_ATUAL", "RESTAURAR_VISIBILIDADE_ANTERIOR", "VISIBILIDADE_COMPLEMENTAR",
                        "NOVA_VISIBILIDADE"})
    nos_->DefinirValor(f, Valor("F"));
  GravarNo(tipo, *d);
  nos_->Gravar();
  // A new valid value clears the field's default unless it equals it. With default "A", inserting
  // "B" leaves the default empty, while inserting "A" keeps it.
  if (tipo == TipoNoMacro2::ValorValido && nos_->Localizar("POSICAO", {Valor(pai)}) &&
      Campo(*nos_, "VALOR_DEFAULT") != static_cast<TfrmMacros2ValorValidoEdita&>(*d).edtValor->text()) {
    nos_->Editar();
    nos_->DefinirValor("VALOR_DEFAULT", Valor(""));
    nos_->Gravar();
  }
  const std::string digitada = macros::LerPosicaoDigitada(Texto(d->PosicaoLida()));
  // When the move is refused the node stays at the proposed position, and that is the one
  // selected.
  posicaoSelecionada_ = QString::fromStdString(MoverNo(proposta, digitada) ? digitada : proposta);
  trvMacros2->setCurrentItem(nullptr);
  MontarArvore();
}

// Edits by kind: the root renames the tree in its header, "01" is refused, and the other nodes
// open the dialog of their type.
void TfrmMacros2Edita::miEditarClick() {
  TFolhaTR* sel = NoSelecionado();
  if (!sel) {
    Mensagem("Selecione uma posição da árvore!", this);
    return;
  }
  if (sel->Tipo == TipoNoMacro2::Macro) {
    TfrmMacros2MacroEdita d(this, NomesMacros(), Campo(*cab_, "DESCRICAO"));
    // A cancelled dialog or an unchanged name returns before the header is put in edit, so no
    // change is left pending.
    if (!MostrarDialogo(d) || d.edtDescricao->text() == Campo(*cab_, "DESCRICAO")) return;
    cab_->Editar();
    cab_->DefinirValor("DESCRICAO", Valor(Texto(d.edtDescricao->text())));
    cab_->Gravar();
    MontarArvore();
    return;
  }
  if (sel->Posicao == "01") return;
  const std::string antiga = Texto(sel->Posicao);
  // Comes before the node is located, because ArvoreDaTabela walks nos_ to its end.
  const std::string limite = ArvoreDaTabela().UltimaPosicaoFilha(macros::PosicaoPai(antiga));
  if (!nos_->Localizar("POSICAO", {Valor(antiga)})) return;
  auto d = DialogoDoTipo(this, dm_, sel->Tipo);
  d->Limite = QString::fromStdString(macros::FormatarPosicao(limite));
  d->edtPosicao->setText(QString::fromStdString(macros::FormatarPosicao(antiga)));
  d->edtDescricao->setText(Campo(*nos_, "DESCRICAO"));
  d->CarregarStatus(dm_, codigoOperacao_,
                    nos_->ValorCampo("STATUS").Nulo() ? 0 : nos_->ValorCampo("STATUS").ComoInteiro());
  d->lblOrigem->setText(sel->Pai ? sel->Pai->Descricao : QString());
  if (auto* c = dynamic_cast<TfrmMacros2ParamentosEdita*>(d.get())) {
    c->lblOrigem->setText(sel->Descricao);
    c->edtMascara->setText(Campo(*nos_, "MASCARA"));
    c->edtChaveEstrangeira->setText(Campo(*nos_, "CHAVE_ESTRANGEIRA"));
    c->spnTamanhoMinimo->setValue(nos_->ValorCampo("TAMANHO_MINIMO").Nulo()
                                      ? 0
                                      : static_cast<int>(nos_->ValorCampo("TAMANHO_MINIMO").ComoInteiro()));
    c->EscolherCampo(nos_->ValorCampo("CAMPO_TABELA").Nulo() ? 0 : nos_->ValorCampo("CAMPO_TABELA").ComoInteiro());
    // Read before the loop, which moves nos_ to each valid value under the field to fill the list.
    const QString padrao = Campo(*nos_, "VALOR_DEFAULT");
    for (const auto& f : folhas_)
      if (f->Pai == sel && f->Tipo == TipoNoMacro2::ValorValido &&
          nos_->Localizar("CODIGO", {Valor(static_cast<long long>(f->Codigo))}))
        c->cmbValorDefault->addItem(Campo(*nos_, "VALOR"));
    // The list entry is looked for in upper case, then the stored text is put in the box as it is.
    // A default that is not among the valid values therefore still shows.
    c->cmbValorDefault->setCurrentIndex(c->cmbValorDefault->findText(padrao.toUpper()));
    c->cmbValorDefault->setEditText(padrao);
  } else if (auto* v = dynamic_cast<TfrmMacros2ValorValidoEdita*>(d.get())) {
    v->edtValor->setText(Campo(*nos_, "VALOR"));
    v->edtChaveEstrangeira->setText(Campo(*nos_, "CHAVE_ESTRANGEIRA"));
    v->edtDescricaoAtividade->setText(Campo(*nos_, "DESCRICAO_ATIVIDADE"));
  }
  if (!MostrarDialogo(*d)) return;
  const std::string nova = macros::LerPosicaoDigitada(Texto(d->PosicaoLida()));
  // The move goes first, because it walks nos_; the row is then found again at its final position.
  // If the move is refused, the other values are still saved at the old one.
  const std::string fim = MoverNo(antiga, nova) ? nova : antiga;
  if (!nos_->Localizar("POSICAO", {Valor(fim)})) return;
  nos_->Editar();
  GravarNo(sel->Tipo, *d);
  nos_->Gravar();
  posicaoSelecionada_ = QString::fromStdString(fim);
  trvMacros2->setCurrentItem(nullptr);
  MontarArvore();
}

// Serves the two rule menus with one dialog and the node's first row in regras_. That row is
// edited when it exists and added otherwise; a blank query rule deletes it.
void TfrmMacros2Edita::miRegrasClick(bool tratamento) {
  TFolhaTR* sel = NoSelecionado();
  if (!sel || !nos_->Localizar("POSICAO", {Valor(Texto(sel->Posicao))}, {.SemCaixa = true})) return;
  TfrmRegrasConsulta d(this);
  d.setWindowTitle(tratamento ? "Regras de Tratamento" : "Regras de Consulta");
  if (!regras_->Vazia()) {
    regras_->Primeiro();
    d.mmoScript->setPlainText(Campo(*regras_, "SCRIPT_SQL"));
  }
  if (!MostrarDialogo(d)) return;
  const QString script = d.Script();
  if (!script.trimmed().isEmpty()) {
    if (regras_->Vazia()) {
      regras_->Acrescentar();
      regras_->DefinirValor("CODIGO", Valor(static_cast<long long>(regras_->ProximaChaveTemporaria())));
    } else {
      regras_->Primeiro();
      regras_->Editar();
    }
    regras_->DefinirValor("SCRIPT_SQL", Valor(Texto(script)));
    regras_->Gravar();
  } else if (!tratamento && !regras_->Vazia()) {
    regras_->Primeiro();
    regras_->Excluir();
  }
  MontarArvore();
}

// The dialog works straight on dinamicas_, which the located node has already narrowed to its own
// rows. The rebuild afterwards brings the " (TD)" mark up to date.
void TfrmMacros2Edita::miTabelasDinamicasClick() {
  TFolhaTR* sel = NoSelecionado();
  if (!sel || sel->Tipo != TipoNoMacro2::Campo ||
      !nos_->Localizar("CODIGO", {Valor(static_cast<long long>(sel->Codigo))}))
    return;
  TfrmMacros2TabelasDinamicasEdita d(this, *dinamicas_);
  d.gbTabela->setTitle(QString::fromStdString(macros::FormatarPosicao(Texto(sel->Posicao))) + " - " +
                       Campo(*nos_, "DESCRICAO"));
  MostrarDialogo(d);
  MontarArvore();
}

// Opens the nodes in a table of its own, since nos_ filters out the ones marked deleted. A code no
// longer found is passed over, and the list is emptied after the apply so a later call does
// nothing.
void TfrmMacros2Edita::ApagarNosRemovidos() {
  if (apagados_.empty()) return;
  Tabela removidos("Macros2.Conf", dm_.RemoteAdapterDB());
  removidos.DefinirParametro("CODIGO_MACRO", cab_->ValorCampo("CODIGO"));
  removidos.Abrir();
  for (int64_t codigo : apagados_)
    if (removidos.Localizar("CODIGO", {Valor(static_cast<long long>(codigo))})) removidos.Excluir();
  removidos.AplicarAtualizacoes();
  apagados_.clear();
}

// In the pick mode a real node has to be selected; the root or no selection keeps the screen open.
// Salvou tells the caller that a choice was made.
void TfrmMacros2Edita::btnSelecionarClick() {
  TFolhaTR* f = NoSelecionado();
  if (Modo == 2 && (!f || f->Tipo == TipoNoMacro2::Macro)) {
    Mensagem("Evento selecionado não é valido. Selecione outro evento", this);
    return;
  }
  Salvou = true;
  accept();
}

// Builds the tooltip of the selected node from its flags and rules. Locating the node in nos_ is
// what makes vis_ show its rules.
QString TfrmMacros2Edita::Dica() {
  TFolhaTR* f = NoSelecionado();
  if (!f || f->Tipo == TipoNoMacro2::Macro || !nos_->Localizar("CODIGO", {Valor(static_cast<long long>(f->Codigo))}))
    return {};
  const bool salvar = Campo(*nos_, "SALVAR_VISIBILIDADE_ATUAL") == "T";
  const bool restaurar = Campo(*nos_, "RESTAURAR_VISIBILIDADE_ANTERIOR") == "T";
  const bool complementar = Campo(*nos_, "VISIBILIDADE_COMPLEMENTAR") == "T";
  QString linhas;
  for (vis_->Primeiro(); !vis_->Eof(); vis_->Proximo()) {
    const bool invisivel = Campo(*vis_, "INVISIVEL") == "T";
    // Rules that hide a node are listed only when the node's visibility is complementary.
    if (invisivel && !complementar) continue;
    const QString alvo = Campo(*vis_, "POSICAO_MACRO_ARVOREVISIVEL");
    TFolhaTR* a = Folha(alvo);
    if (!a) continue;
    const QString palavra = QString::fromStdString(macros::PalavraTipoNo(a->Tipo));
    QString rotulo = invisivel ? QString("%1: %2 *%3").arg(palavra, a->Descricao, "Invisível")
                               : QString("%1: %2").arg(palavra, a->Descricao);
    // A rule for "0201" adds a line starting "02.01 - ", then the type's word and the target's
    // description, with "*Invisível" at the end for a hiding rule.
    linhas += "\r" + QString::fromStdString(macros::FormatarPosicao(Texto(alvo))) + " - " + rotulo;
  }
  // Without rules the flag's text stands alone, and saving comes before restoring when both are
  // set. With rules the same text heads the list, or "Visibilidade" when neither flag is set.
  if (linhas.isEmpty())
    return salvar ? "Salvar Visibilidade Atual" : restaurar ? "Restaurar Visibilidade Anterior" : "";
  return QString(salvar      ? "Salvar Visibilidade Atual"
                 : restaurar ? "Restaurar Visibilidade Anterior"
                             : "Visibilidade") +
         ": " + linhas;
}

// Colours an item by its type: blue for Funcao, red for Campo, dark green for ValorValido, the
// disabled text colour for "01" and black for the root. Selection overrides these with white.
void TfrmMacros2Edita::Pintar(TFolhaTR& f, bool selecionado) {
  // Items take the view's font; only the bold ones carry their own.
  if (f.Tipo == TipoNoMacro2::Macro || f.Posicao == "01") {
    QFont fonte = trvMacros2->font();
    fonte.setBold(true);
    f.No->setFont(0, fonte);
  }
  QColor cor = Qt::black;
  if (f.Posicao == "01")
    cor = palette().color(QPalette::Disabled, QPalette::WindowText);
  else if (f.Tipo == TipoNoMacro2::Funcao)
    cor = Qt::blue;
  else if (f.Tipo == TipoNoMacro2::Campo)
    cor = Qt::red;
  else if (f.Tipo == TipoNoMacro2::ValorValido)
    cor = Qt::darkGreen;
  if (selecionado) cor = Qt::white;
  // One brush per colour, shared by the items (a brush made per item costs an allocation each).
  static std::map<QRgb, QBrush> pinceis;
  auto p = pinceis.find(cor.rgba());
  if (p == pinceis.end()) p = pinceis.emplace(cor.rgba(), QBrush(cor)).first;
  f.No->setForeground(0, p->second);
}

void TfrmMacros2Edita::Desenhar() {
  // Only the item that was selected and the one that is now change.
  TFolhaTR* atual = NoSelecionado();
  if (pintadoSelecionado_ && pintadoSelecionado_ != atual) Pintar(*pintadoSelecionado_, false);
  pintadoSelecionado_ = nullptr;
  // The selected item turns white while the tree has the focus; without it the item keeps the
  // colour of its type. pintadoSelecionado_ remembers the entry so the next call can restore it.
  if (atual && trvMacros2->hasFocus()) {
    Pintar(*atual, true);
    pintadoSelecionado_ = atual;
  }
}

// Registers the screen by class name in the pick mode, with no operation or tree named. The
// registered function keeps a reference to dm, which has to outlive it.
void RegistrarTelaMacros2Edita(TdmPrincipal& dm) {
  TfrmFormSkinMDI::RegistrarClasse(
      "TfrmMacros2Edita", [&dm](QWidget* dono) -> TfrmFormSkin* { return new TfrmMacros2Edita(dono, dm, 0, 0, 2); });
}

}  // namespace cliente
