/*
 * Shows a technology's flag catalogue as a tree, to be maintained there or, in the other three
 * modes, to switch flags on and off in the caller's TabelaLiberacao. FormShow opens the tables and
 * MontarArvore builds folhas_ and the tree items from them; the menu actions change table rows and
 * then build everything again, so a TFolha pointer must not be kept across that call. Positions
 * tie it together: two digits per level, "010203" being a flag of subgroup "0102" in niche "01",
 * so a prefix test finds a subtree. PosicaoSelecionada carries the selection from the popup
 * through the rebuild.
 */
#include "cliente/comum/unFlags.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

using tabelas::Valor;

namespace {

constexpr const char* kMensagemDescricao = "O campo \"Descrição\" deve ser preenchido.";
constexpr const char* kMensagemDuplicada =
    "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.";
constexpr const char* kMensagemNiveis = "Não é possível habilitar flags de diferentes níveis";
// The index of the general level both in Niveis() and in the flag dialog's cbxNivel; the two lists
// must keep the same order.
constexpr int kNivelGeral = 3;

// Reads a cell by 1-based row. A missing column (negative index) and a null both give an empty
// text, so tables lacking an optional column can share this code.
QString Texto(const tabelas::Tabela& t, int linha, int campo) {
  if (campo < 0) return {};
  const auto& v = t.ValorNaLinha(linha, campo);
  return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
}
// Null and missing give 0, which is also the level "Função"; where that difference matters,
// FolhaDoCatalogo records it in NivelInformado.
int Inteiro(const tabelas::Tabela& t, int linha, int campo) {
  if (campo < 0) return 0;
  const auto& v = t.ValorNaLinha(linha, campo);
  return v.Nulo() ? 0 : static_cast<int>(v.ComoInteiro());
}
QString TextoAtual(const tabelas::Tabela& t, const char* campo) {
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
}
// Two digits with a leading zero: 7 becomes "07". Longer numbers would not be cut, so callers stay
// at 99 or below.
QString Segmento(int n) { return QString("%1").arg(n, 2, 10, QChar('0')); }

// Positions the table on the row whose field holds the value (no filter involved).
bool IrPara(tabelas::Tabela& t, const char* campo, const Valor& valor) {
  const int c = t.IndiceCampo(campo);
  if (c < 0) return false;
  for (int n = 1; n <= t.QuantidadeRegistros(); ++n) {
    const auto& v = t.ValorNaLinha(n, c);
    // Compared as text, so an integer code can be sought in a field of another type. The first
    // match wins; without one the cursor stays where it was.
    if (!v.Nulo() && v.ComoTexto() == valor.ComoTexto()) {
      t.IrParaRegistro(n);
      return true;
    }
  }
  return false;
}

// Closes first and sets the parameters before opening, so that the rows are fetched again with the
// new values.
void Reabrir(tabelas::Tabela& t, std::initializer_list<std::pair<const char*, int>> parametros) {
  t.Fechar();
  for (const auto& [n, v] : parametros) t.DefinirParametro(n, Valor(v));
  t.Abrir();
}

}  // namespace

// The screen that TfrmFlagsEdit asks for the types, the catalogue and the selected entry. It is
// returned by reference because the constructor sets it and the destructor clears it.
TfrmFlags*& FlagsAtual() {
  static TfrmFlags* atual = nullptr;
  return atual;
}

// The position in the list is the stored NIVEL code, 0 to 3.
const QStringList& TfrmFlags::Niveis() {
  static const QStringList n = {"Função", "Campo", "Valor Válido", "Geral"};
  return n;
}

TfrmFlags::TfrmFlags(QWidget* dono, tabelas::Tabela* tabelaLiberacao)
    : TfrmFormSkinEdit(dono, "TfrmFlags"), TabelaLiberacao(tabelaLiberacao) {
  setWindowTitle("Liberação de Flags");
  FlagsAtual() = this;
  const QString nomeDono = dono ? dono->objectName() : QString();
  // The mode comes from the owner's object name. Renaming one of these owners changes what the
  // screen does: any other name, or no owner, means catalogue maintenance.
  modo_ = nomeDono == "frmEmpresaEdita"                   ? TModoFlags::Empresa
          : nomeDono == "frmOperacoesStatusSetoresBrowse" ? TModoFlags::Operacao
          : nomeDono == "frmOperacoesStatusSetoresEdita"  ? TModoFlags::Status
                                                          : TModoFlags::Tecnologia;
  qryFlags_ = std::make_unique<tabelas::Tabela>("Flags.Tecnologias", FonteCadastros());
  qryTipos_ = std::make_unique<tabelas::Tabela>("Flags.Tipos", FonteCadastros());
  qryEmpresas_ = std::make_unique<tabelas::Tabela>("Flags.Empresas", FonteCadastros());
  qryOperacoes_ = std::make_unique<tabelas::Tabela>("Flags.Operacoes", FonteCadastros());
  qryStatus_ = std::make_unique<tabelas::Tabela>("Flags.Status", FonteCadastros());
  qryStatusUtilizado_ = std::make_unique<tabelas::Tabela>("Flags.VerificarStatusUtilizado", FonteCadastros());
  cdsFlagEquipamento_ = std::make_unique<tabelas::Tabela>("cdsFlagEquipamento", nullptr);

  trvFlags = new QTreeWidget(this);
  trvFlags->setObjectName("trvFlags");
  trvFlags->setHeaderHidden(true);
  trvFlags->setSelectionBehavior(QAbstractItemView::SelectRows);
  trvFlags->setEditTriggers(QAbstractItemView::NoEditTriggers);
  trvFlags->setContextMenuPolicy(Qt::CustomContextMenu);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, trvFlags, 1);
  resize(640, 480);

  pmFlags = new QMenu(this);
  pmFlags->setObjectName("pmFlags");
  // The actions run when triggered, so a lambda that passes PosicaoSelecionada reads the value
  // pmFlagsPopup has just set, not the one at construction.
  auto item = [&](const char* nome, const char* legenda, auto acao) {
    QAction* a = pmFlags->addAction(legenda);
    a->setObjectName(nome);
    connect(a, &QAction::triggered, this, acao);
    return a;
  };
  miCadastrarNovoNicho = item("miCadastrarNovoNicho", "Cadastrar Novo Nicho",
                              [this] { CadastrarFolha(TTipoFolha::Nicho, PosicaoSelecionada); });
  miCadastrarSubGrupo = item("miCadastrarSubGrupo", "Cadastrar SubGrupo",
                             [this] { CadastrarFolha(TTipoFolha::SubGrupo, PosicaoSelecionada); });
  miCadastrarFlag =
      item("miCadastrarFlag", "Cadastrar Flag", [this] { CadastrarFolha(TTipoFolha::Flag, PosicaoSelecionada); });
  pmFlags->addSeparator();
  mniComprimir = item("mniComprimir", "Comprimir", [this] { trvFlags->collapseAll(); });
  mniExpandir = item("mniExpandir", "Expandir", [this] { trvFlags->expandAll(); });
  pmFlags->addSeparator();
  miEditar = item("miEditar", "Editar", [this] { miEditarClick(); });
  miApagar = item("miApagar", "Apagar", [this] { miApagarClick(); });
  pmFlags->addSeparator();
  miHabilitar = item("miHabilitar", "Habilitar", [this] { miHabilitarClick(); });
  miHabilitarTodos = item("miHabilitarTodos", "Habilitar Todos", [this] { miHabilitarTodosClick(); });
  miDesabilitar = item("miDesabilitar", "Desabilitar", [this] { miDesabilitarClick(); });
  miDesabilitarTodos = item("miDesabilitarTodos", "Desabilitar Todos", [this] { miDesabilitarTodosClick(); });
  // Only collapse and expand start visible; pmFlagsPopup shows the others as the selected entry
  // allows.
  for (QAction* a : pmFlags->actions())
    if (a != mniComprimir && a != mniExpandir && !a->isSeparator()) a->setVisible(false);
  connect(trvFlags, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // A right click first selects the entry under the pointer, so the menu acts on what was
    // clicked. On empty space the selection is cleared, pmFlagsPopup answers false and no menu
    // opens.
    trvFlags->setCurrentItem(trvFlags->itemAt(p));
    if (!trvFlags->itemAt(p)) trvFlags->clearSelection();
    if (pmFlagsPopup()) pmFlags->exec(trvFlags->viewport()->mapToGlobal(p));
  });
  // "&Cancelar" undoes what this screen changed; Esc closes and keeps it.
  disconnect(btnCancelar, &QPushButton::clicked, nullptr, nullptr);
  // The button's earlier connections were all dropped, so btnCancelarClick has to close the screen
  // itself through actCancelarExecute.
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
}

TfrmFlags::~TfrmFlags() {
  // A screen created later may have taken the place; only its own entry is cleared.
  if (FlagsAtual() == this) FlagsAtual() = nullptr;
}

void TfrmFlags::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

void TfrmFlags::FormShow() {
  try {
    // The screen's own catalogue is read again for the technology. One supplied from outside is
    // taken as it stands when already open, and only a closed one gets the parameter and is
    // opened.
    if (!catalogoExterno_) {
      Reabrir(*qryFlags_, {{"CODIGO_TECNOLOGIA", CodigoTecnologia}});
      DefinirTabela(qryFlags_.get());
    } else if (!catalogoExterno_->Ativa()) {
      catalogoExterno_->DefinirParametro("CODIGO_TECNOLOGIA", Valor(CodigoTecnologia));
      catalogoExterno_->Abrir();
    }
    Reabrir(*qryOperacoes_, {{"CODIGO_OPERACAO", CodigoOperacao}});
    // Only the status mode checks which macros use the status, in HabilitarFlag.
    if (modo_ == TModoFlags::Status) Reabrir(*qryStatusUtilizado_, {{"CODIGOOPERACAO", CodigoOperacao}});
    Reabrir(*qryTipos_, {});
    cdsFlagEquipamento_->CriarLocal({{.Nome = "CODIGOFLAG", .Tipo = tabelas::TipoCampo::Inteiro}});
    MontarArvore();
    if (!folhas_.empty() && folhas_.front()->No) folhas_.front()->No->setExpanded(true);
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("frmFlags.FormShow", &e);
    TratarErroConexao(e);
  }
}

TFolha* TfrmFlags::Folha(const QString& posicao) const {
  for (const auto& f : folhas_)
    if (f->Posicao == posicao) return f.get();
  return nullptr;
}

// The entry both current and selected. Qt keeps a current item apart from the selection, so after
// clearSelection the current one alone does not count.
TFolha* TfrmFlags::Selecionada() const {
  QTreeWidgetItem* item = trvFlags->currentItem();
  if (!item || !item->isSelected()) return nullptr;
  for (const auto& f : folhas_)
    if (f->No == item) return f.get();
  return nullptr;
}

// False when the position is not in the tree; the selection is then left alone.
bool TfrmFlags::Selecionar(const QString& posicao) {
  TFolha* f = Folha(posicao);
  if (!f || !f->No) return false;
  trvFlags->setCurrentItem(f->No);
  f->No->setSelected(true);
  return true;
}

// Makes a new entry from the catalogue row at this position, or null when there is none. It relies
// on linhaPorPosicao_, campos_ and habilitados_, which MontarArvore must have filled for the
// table's present order.
std::unique_ptr<TFolha> TfrmFlags::FolhaDoCatalogo(const QString& posicao) {
  tabelas::Tabela& c = qryFlags();
  const auto achada = linhaPorPosicao_.constFind(posicao);
  if (achada != linhaPorPosicao_.cend()) {
    const int n = *achada;
    const TCamposCatalogo& k = campos_;
    auto f = std::make_unique<TFolha>();
    f->Codigo = Inteiro(c, n, k.Codigo);
    // In a catalogue entry both codes are the flag's. In the entries of elementosModo_, Codigo is
    // the assignment row's code and only CodigoFlag is the flag's.
    f->CodigoFlag = f->Codigo;
    f->Descricao = Texto(c, n, k.Descricao);
    f->Posicao = posicao;
    f->PosicaoVetor = Inteiro(c, n, k.Vetor);
    f->Tipo = Inteiro(c, n, k.Tipo);
    f->NivelInformado = k.Nivel >= 0 && !c.ValorNaLinha(n, k.Nivel).Nulo();
    f->Nivel = Inteiro(c, n, k.Nivel);
    f->Apagado = Texto(c, n, k.Apagado) == "T";
    f->FlagEquipamento = Texto(c, n, k.Equipamento) == "T";
    f->Habilitado = habilitados_.contains(f->Codigo);
    return f;
  }
  return nullptr;
}

// Adds each flag with the ancestors the last entry does not share. After "010203", "010204" adds
// only itself, "010301" adds "0103" and itself, and "020101" adds "02", "0201" and itself. Only
// the last entry is compared, so the list must come ordered by position, or an ancestor would
// appear twice.
void TfrmFlags::AdicionarElementos(const std::vector<TFolha*>& lista) {
  for (const TFolha* e : lista) {
    const QString ultima = folhas_.empty() ? QString("00") : folhas_.back()->Posicao;
    const QString& p = e->Posicao;
    std::vector<int> tamanhos;
    if (p.size() == ultima.size() && p.left(4) == ultima.left(4))
      tamanhos = {6};
    else if (p.size() == ultima.size() && p.left(2) == ultima.left(2))
      tamanhos = {4, 6};
    else
      tamanhos = {2, 4, 6};
    for (int t : tamanhos)
      if (auto f = FolhaDoCatalogo(p.left(t))) folhas_.push_back(std::move(f));
  }
}

// Rebuilds entries and tree from the tables as they are now. All earlier TFolha pointers die here,
// those in elementosModo_ included, so callers finish with theirs first.
void TfrmFlags::MontarArvore() {
  tabelas::Tabela& c = qryFlags();
  // A filter left on by a dialog would hide rows from the numbering below.
  c.DefinirFiltrado(false);
  // The expanded positions are kept as texts, since the items and entries that know them are about
  // to be deleted.
  QSet<QString> expandidos;
  for (const auto& f : folhas_)
    if (f->No && f->No->isExpanded()) expandidos.insert(f->Posicao);
  trvFlags->clear();
  folhas_.clear();
  elementosModo_.clear();
  // The root is not a catalogue row. Its position "00" is two digits long like a niche's, so code
  // that tells levels by length must test for the root separately.
  auto raiz = std::make_unique<TFolha>();
  raiz->Descricao = DescricaoTecnologia;
  raiz->Posicao = "00";
  folhas_.push_back(std::move(raiz));

  elementos_.clear();
  if (modo_ != TModoFlags::Tecnologia && TabelaLiberacao && TabelaLiberacao->Ativa()) {
    auto& t = *TabelaLiberacao;
    for (int n = 1; n <= t.QuantidadeRegistros(); ++n) {
      // Only live assignments count as enabled; a row marked deleted leaves its flag in normal
      // type.
      if (Texto(t, n, t.IndiceCampo("APAGADO")) != "F") continue;
      TElementos e;
      e.Codigo = Inteiro(t, n, t.IndiceCampo("CODIGO"));
      e.CodigoFlagLiberada = Inteiro(t, n, t.IndiceCampo("CODIGO_FLAG"));
      elementos_.push_back(e);
    }
  }
  // The order must be set before linhaPorPosicao_ is filled, because that map stores row numbers,
  // which a later sort would make wrong.
  c.OrdenarPor("POSICAO_ARVORE");
  habilitados_.clear();
  for (const auto& e : elementos_) habilitados_.insert(e.CodigoFlagLiberada);
  campos_ = {
      c.IndiceCampo("CODIGO"), c.IndiceCampo("DESCRICAO"), c.IndiceCampo("POSICAO_VETOR"),   c.IndiceCampo("TIPO"),
      c.IndiceCampo("NIVEL"),  c.IndiceCampo("APAGADO"),   c.IndiceCampo("FLAG_EQUIPAMENTO")};
  linhaPorPosicao_.clear();
  {
    const int pos = c.IndiceCampo("POSICAO_ARVORE");
    for (int n = c.QuantidadeRegistros(); n >= 1; --n)
      linhaPorPosicao_.insert(Texto(c, n, pos), n);  // the first row of a position wins
  }
  // The technology and the company see every catalogue entry not deleted. An operation is offered
  // just the flags live for the company, and a status just those live for the operation.
  if (modo_ == TModoFlags::Tecnologia || modo_ == TModoFlags::Empresa) {
    const int pos = c.IndiceCampo("POSICAO_ARVORE"), apagado = c.IndiceCampo("APAGADO");
    for (int n = 1; n <= c.QuantidadeRegistros(); ++n)
      if (Texto(c, n, apagado) != "T")
        if (auto f = FolhaDoCatalogo(Texto(c, n, pos))) folhas_.push_back(std::move(f));
  } else {
    std::vector<TFolha*> lista;
    if (modo_ == TModoFlags::Operacao) {
      Reabrir(*qryEmpresas_, {{"CODIGO_EMPRESA", EmpresaAtual()}});
      auto& t = *qryEmpresas_;
      for (int n = 1; n <= t.QuantidadeRegistros(); ++n) {
        if (Inteiro(t, n, t.IndiceCampo("CODIGO_TECNOLOGIA")) != CodigoTecnologia ||
            Texto(t, n, t.IndiceCampo("APAGADO")) != "F")
          continue;
        auto e = std::make_unique<TElementosOperacao>();
        e->Codigo = Inteiro(t, n, t.IndiceCampo("CODIGO"));
        e->CodigoFlag = Inteiro(t, n, t.IndiceCampo("CODIGO_FLAG"));
        e->Posicao = Texto(t, n, t.IndiceCampo("POSICAO_ARVORE"));
        // lista borrows the pointer and elementosModo_ takes ownership; moving the unique_ptr does
        // not move the object, so the pointer stays good.
        lista.push_back(e.get());
        elementosModo_.push_back(std::move(e));
      }
    } else {
      auto& t = *qryOperacoes_;
      // AdicionarElementos compares neighbours, so the rows must come in position order.
      t.OrdenarPor("POSICAO_ARVORE");
      for (int n = 1; n <= t.QuantidadeRegistros(); ++n) {
        if (Inteiro(t, n, t.IndiceCampo("CODIGO_OPERACAO")) != CodigoOperacao ||
            Texto(t, n, t.IndiceCampo("APAGADO")) != "F")
          continue;
        auto e = std::make_unique<TElementosStatus>();
        e->Codigo = Inteiro(t, n, t.IndiceCampo("CODIGO"));
        e->CodigoFlag = Inteiro(t, n, t.IndiceCampo("CODIGO_FLAG"));
        e->Posicao = Texto(t, n, t.IndiceCampo("POSICAO_ARVORE"));
        // The level is taken from the catalogue, because HabilitarFlags compares the levels of
        // these elements in status mode.
        if (auto f = FolhaDoCatalogo(e->Posicao)) e->Nivel = f->Nivel;
        lista.push_back(e.get());
        elementosModo_.push_back(std::move(e));
      }
    }
    AdicionarElementos(lista);
  }

  // Each entry under the one before it, beside it, or back up to the level of its length.
  for (size_t i = 0; i < folhas_.size(); ++i) {
    // The parent follows from position lengths alone, so folhas_ must already be in tree order.
    TFolha& f = *folhas_[i];
    TFolha* pai = nullptr;
    if (i == 0) {
      f.No = new QTreeWidgetItem(trvFlags);
      continue;
    }
    if (f.Posicao.size() == 2) {
      pai = folhas_.front().get();
    } else {
      TFolha& anterior = *folhas_[i - 1];
      // Longer than the entry before: it goes under that one, even if a level between them is
      // absent.
      if (f.Posicao.size() > anterior.Posicao.size()) {
        pai = &anterior;
      } else if (f.Posicao.size() == anterior.Posicao.size()) {
        pai = anterior.Pai;
      } else {
        // Shorter: walk back to the nearest entry of the same length and share its parent. In
        // "01", "0101", "010101", "0102", the last one finds "0101" and goes under "01".
        for (size_t j = i; j-- > 0;)
          if (folhas_[j]->Posicao.size() == f.Posicao.size()) {
            pai = folhas_[j]->Pai;
            break;
          }
      }
    }
    // An entry with no parent gets no tree item; that is why the other methods test No before
    // using it.
    if (!pai || !pai->No) continue;
    f.Pai = pai;
    f.No = new QTreeWidgetItem(pai->No);
  }
  Desenhar();
  for (const auto& f : folhas_)
    if (f->No && expandidos.contains(f->Posicao)) f->No->setExpanded(true);
  // Puts the user back on the entry worked on, if the rebuild still has it.
  if (TFolha* s = Folha(PosicaoSelecionada); s && s->No) {
    trvFlags->setCurrentItem(s->No);
    s->No->setSelected(true);
    s->No->setExpanded(true);
  }
}

// A flag in the catalogue shows its details: "PORTA" at vector position 9, level 1, reads "PORTA »
// Posição: 9 - Tipo: ... - Nível: Campo - Flag Equipamento: Não". The type part is left out when
// its code is not among the types. In status mode only an informed level is added, so a null one
// does not pass for "Função".
QString TfrmFlags::Legenda(const TFolha& f) const {
  const QString nivel = f.Nivel >= 0 && f.Nivel < Niveis().size() ? Niveis()[f.Nivel] : QString();
  if (modo_ == TModoFlags::Tecnologia && f.Posicao.size() == 6) {
    QString t = QString("%1 » %2: %3").arg(f.Descricao, "Posição").arg(f.PosicaoVetor);
    const auto& tipos = *qryTipos_;
    if (tipos.Ativa())
      for (int n = 1; n <= tipos.QuantidadeRegistros(); ++n)
        if (Inteiro(tipos, n, tipos.IndiceCampo("CODIGO")) == f.Tipo) {
          t = QString("%1 - %2: %3").arg(t, "Tipo", Texto(tipos, n, tipos.IndiceCampo("DESCRICAO")));
          break;
        }
    return QString("%1 - %2: %3 - Flag Equipamento: %4").arg(t, "Nível", nivel, f.FlagEquipamento ? "Sim" : "Não");
  }
  if (modo_ == TModoFlags::Status && f.NivelInformado && !nivel.isEmpty()) return f.Descricao + " » " + nivel;
  return f.Descricao;
}

void TfrmFlags::Desenhar() {
  // The enabled flags in bold.
  QFont negrito = trvFlags->font();
  negrito.setBold(true);
  for (const auto& f : folhas_) {
    if (!f->No) continue;
    f->No->setText(0, Legenda(*f));
    // Bold is only ever set, not taken back; this works because MontarArvore hands over newly made
    // items.
    if (f->Habilitado) f->No->setFont(0, negrito);
  }
}

// Prepares the menu for the selected entry and answers whether to open it. All entry actions are
// hidden first, so nothing remains from the previous popup.
bool TfrmFlags::pmFlagsPopup() {
  TFolha* s = Selecionada();
  if (!s) return false;
  for (QAction* a : {miCadastrarNovoNicho, miCadastrarSubGrupo, miCadastrarFlag, miEditar, miApagar, miHabilitar,
                     miHabilitarTodos, miDesabilitar, miDesabilitarTodos})
    a->setVisible(false);
  const int n = s->Posicao.size();
  // The root also has two digits; without this test it would be offered a subgroup.
  const bool raiz = s == folhas_.front().get();
  if (modo_ == TModoFlags::Tecnologia) {
    miCadastrarNovoNicho->setVisible(raiz);
    miCadastrarSubGrupo->setVisible(!raiz && n == 2);
    miCadastrarFlag->setVisible(n == 4);
    miEditar->setVisible(!raiz);
    miApagar->setVisible(!raiz);
  } else {
    // In the assignment modes one flag (six digits) can be switched singly, and a subgroup (four
    // digits) as a whole.
    miHabilitar->setVisible(n == 6 && !s->Habilitado);
    miDesabilitar->setVisible(n == 6 && s->Habilitado);
    miHabilitarTodos->setVisible(n == 4);
    miDesabilitarTodos->setVisible(n == 4);
  }
  // The actions, VerificarUtilizacao and the next MontarArvore work from this position.
  PosicaoSelecionada = s->Posicao;
  return true;
}

// The next two-digit number under a parent, or 0 when it is full. With "0101" and "0102" under
// "01", a length of 4 gives 3, hence "0103". Counting rows works as numbering because
// miApagarClick only marks rows deleted: a row physically removed would make a number in use come
// up again.
int TfrmFlags::ProximoSegmento(const QString& pai, int tamanho) {
  tabelas::Tabela& c = qryFlags();
  const int pos = c.IndiceCampo("POSICAO_ARVORE");
  int quantos = 0;
  for (int n = 1; n <= c.QuantidadeRegistros(); ++n) {
    const QString p = Texto(c, n, pos);
    // The length test keeps deeper descendants out of the count: "010101" starts with "01" too,
    // but is no subgroup.
    if (p.size() == tamanho && p.startsWith(pai)) ++quantos;
  }
  return quantos >= 99 ? 0 : quantos + 1;
}

void TfrmFlags::CadastrarFolha(TTipoFolha tipo, const QString& posicao) {
  tabelas::Tabela& c = qryFlags();
  // A niche starts at the first digit, so it has no prefix. For the other kinds posicao must be
  // the parent's own position: two digits for a subgroup, four for a flag.
  const QString pai = tipo == TTipoFolha::Nicho ? QString() : posicao.trimmed();
  const int tamanho = tipo == TTipoFolha::Nicho ? 2 : tipo == TTipoFolha::SubGrupo ? 4 : 6;
  const int segmento = ProximoSegmento(pai, tamanho);
  if (segmento == 0) {
    // Positions hold two digits: a parent takes 99 entries, deleted ones counted.
    Mensagem("Não é possível cadastrar mais de 99 itens neste nível.", this);
    return;
  }
  try {
    // Leaves the new row unsaved, so that the flag branch can add its own fields before Gravar.
    auto inserir = [&](const QString& descricao) {
      c.Acrescentar();
      c.DefinirValor("CODIGO_TECNOLOGIA", Valor(CodigoTecnologia));
      c.DefinirValor("DESCRICAO", Valor(descricao.toStdString()));
      c.DefinirValor("POSICAO_ARVORE", Valor((pai + Segmento(segmento)).toStdString()));
      c.DefinirValor("TAMANHO_POSICAO", Valor(tamanho));
      c.DefinirValor("APAGADO", Valor("F"));
    };
    if (tipo != TTipoFolha::Flag) {
      TfrmFlagsDescricao d(this);
      d.gbDescricao->setTitle(tipo == TTipoFolha::Nicho ? "Cadastro de Nicho" : "Cadastro de SubGrupo");
      if (tipo == TTipoFolha::Nicho) {
        // The technology's niches, deleted ones included, may not repeat a name.
        c.DefinirFiltro("TAMANHO_POSICAO = 2");
        c.DefinirFiltrado(true);
        d.FonteDados = &c;
      }
      const bool ok = d.exec() == QDialog::Accepted;
      // The filter goes before the insertion, so the new row enters the unfiltered catalogue.
      c.DefinirFiltrado(false);
      if (ok && !d.edtDescricao->text().isEmpty()) {
        inserir(d.edtDescricao->text());
        c.Gravar();
      }
    } else {
      TfrmFlagsEdit d(this);
      // Subgroup "0101" proposes "EQUIPAMENTO" and the others "SERVIDOR"; the user may change it.
      d.cbxClassificacao->setCurrentIndex(pai == "0101" ? 0 : 1);
      d.cbxNivel->setCurrentIndex(0);
      if (d.exec() == QDialog::Accepted && !d.edtDescricao->text().isEmpty()) {
        inserir(d.edtDescricao->text());
        c.DefinirValor("POSICAO_VETOR", Valor(d.cbxPosicao->currentText().toInt()));
        c.DefinirValor("TIPO", Valor(d.cbxTipo->currentData().toInt()));
        c.DefinirValor("NIVEL", Valor(d.cbxNivel->currentIndex()));
        c.DefinirValor("FLAG_EQUIPAMENTO", Valor(d.cbxClassificacao->currentText() == "EQUIPAMENTO" ? "T" : "F"));
        c.Gravar();
      }
    }
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("frmFlags.CadastrarFolha", &e);
    // A failure in the middle of an insertion would leave the row open for editing; it is dropped
    // before the tree is rebuilt.
    if (EmEdicao(c)) c.Cancelar();
  }
  MontarArvore();
}

void TfrmFlags::miEditarClick() {
  TFolha* s = Selecionada();
  if (!s) {
    Mensagem("Selecione uma posição da árvore!", this);
    return;
  }
  if (s == folhas_.front().get()) return;
  tabelas::Tabela& c = qryFlags();
  // Copied before the dialog opens; the table row is looked up by it only after OK.
  const QString posicao = s->Posicao;
  if (posicao.size() < 6) {
    TfrmFlagsDescricao d(this);
    d.edtDescricao->setText(s->Descricao);
    if (d.exec() == QDialog::Accepted && IrPara(c, "POSICAO_ARVORE", Valor(posicao.toStdString()))) {
      GarantirEdicao(c);
      c.DefinirValor("DESCRICAO", Valor(d.edtDescricao->text().toStdString()));
      c.Gravar();
    }
  } else {
    TfrmFlagsEdit d(this);
    d.edtDescricao->setText(s->Descricao);
    // The fields are set while the dialog is hidden, so they do not load the positions; its
    // showEvent does so once, with the level already right.
    d.cbxNivel->setCurrentIndex(s->Nivel);
    d.cbxClassificacao->setCurrentIndex(s->FlagEquipamento ? 0 : 1);
    if (s->Tipo > 0) {
      int indice = -1;
      const auto& tipos = *qryTipos_;
      for (int n = 1; n <= tipos.QuantidadeRegistros(); ++n)
        if (Inteiro(tipos, n, tipos.IndiceCampo("CODIGO")) == s->Tipo)
          indice = d.cbxTipo->findText(Texto(tipos, n, tipos.IndiceCampo("DESCRICAO")));
      // The combo is ordered by name, so the type's code gives no index and the description is
      // searched for. A code no longer among the types leaves the combo without a choice, and
      // btnOKClick then asks for one.
      d.cbxTipo->setCurrentIndex(indice);
    }
    if (d.exec() == QDialog::Accepted && IrPara(c, "POSICAO_ARVORE", Valor(posicao.toStdString()))) {
      GarantirEdicao(c);
      c.DefinirValor("DESCRICAO", Valor(d.edtDescricao->text().toStdString()));
      c.DefinirValor("POSICAO_VETOR", Valor(d.cbxPosicao->currentText().toInt()));
      c.DefinirValor("TIPO", Valor(d.cbxTipo->currentData().toInt()));
      if (d.cbxNivel->currentIndex() >= 0) c.DefinirValor("NIVEL", Valor(d.cbxNivel->currentIndex()));
      c.DefinirValor("FLAG_EQUIPAMENTO", Valor(d.cbxClassificacao->currentText() == "EQUIPAMENTO" ? "T" : "F"));
      c.Gravar();
    }
  }
  MontarArvore();
}

// Deletion only marks rows with APAGADO "T". The user confirms first, then the use of the whole
// subtree is checked before the first row is touched.
void TfrmFlags::miApagarClick() {
  TFolha* s = Selecionada();
  if (!s || s == folhas_.front().get()) return;
  const QString posicao = s->Posicao.trimmed();
  const QString tipo = posicao.size() == 2 ? "Nicho" : posicao.size() == 4 ? "SubGrupo" : "Flag";
  if (Confirmar(QString("Deseja apagar o registro: %1 ?").arg(tipo) + "\r", this) != 1) return;
  try {
    // Reads PosicaoSelecionada, which the popup set to this entry's position. A refusal changes
    // nothing, so the tree is not rebuilt.
    if (!VerificarUtilizacao(true)) return;
    // The entry and its whole subtree, rows deleted before included.
    tabelas::Tabela& c = qryFlags();
    const int pos = c.IndiceCampo("POSICAO_ARVORE");
    for (int n = 1; n <= c.QuantidadeRegistros(); ++n) {
      // "0102" takes "010201" and "010202" with it. Looping by row number holds because the order
      // is by position, which marking a row does not alter.
      if (!Texto(c, n, pos).startsWith(posicao)) continue;
      c.IrParaRegistro(n);
      GarantirEdicao(c);
      c.DefinirValor("APAGADO", Valor("T"));
      c.Gravar();
    }
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("frmFlags.miApagarClick", &e);
    TratarErroConexao(e);
  }
  MontarArvore();
}

// Appends to usos one line such as "Status : A; B; " with the live rows that use the flag, and
// nothing when there are none. soDaEmpresa narrows the rows to the screen's company.
bool TfrmFlags::ListarUtilizacao(tabelas::Tabela& t, int codigo, const QString& rotulo, QString& usos,
                                 bool soDaEmpresa) {
  QString lista;
  for (int n = 1; n <= t.QuantidadeRegistros(); ++n) {
    if (Texto(t, n, t.IndiceCampo("APAGADO")) != "F" || Inteiro(t, n, t.IndiceCampo("CODIGO_FLAG")) != codigo) continue;
    if (soDaEmpresa && Inteiro(t, n, t.IndiceCampo("CODIGOEMPRESA")) != CodigoEmpresa) continue;
    lista += Texto(t, n, t.IndiceCampo("DESCRICAO")) + "; ";
  }
  if (lista.isEmpty()) return false;
  usos += rotulo + lista + "\r";
  return true;
}

// True means nothing stands in the way. The levels below the present one are examined: the
// technology against operations and statuses, and companies too when deleting; a company against
// its operations; an operation against statuses. A status has nothing below it. Any use found is
// shown to the user in one message, and the answer is false.
bool TfrmFlags::VerificarUtilizacao(bool apagar) {
  if (modo_ == TModoFlags::Status) return true;
  QString mensagem;
  const bool empresas = apagar && modo_ == TModoFlags::Tecnologia;
  const bool operacoes = modo_ == TModoFlags::Tecnologia || modo_ == TModoFlags::Empresa;
  const bool status = modo_ == TModoFlags::Tecnologia || modo_ == TModoFlags::Operacao;
  if (empresas) Reabrir(*qryEmpresas_, {{"CODIGO_EMPRESA", apagar ? 0 : CodigoEmpresa}});
  if (operacoes) Reabrir(*qryOperacoes_, {{"CODIGO_OPERACAO", 0}});
  if (status) Reabrir(*qryStatus_, {{"CODIGO_STATUS", 0}, {"CODIGOOPERACAO", apagar ? 0 : CodigoOperacao}});
  const QString posicao = PosicaoSelecionada.trimmed();
  tabelas::Tabela& c = qryFlags();
  const int pos = c.IndiceCampo("POSICAO_ARVORE");
  for (int n = 1; n <= c.QuantidadeRegistros(); ++n) {
    // The selected entry and all below it are checked, so one used flag blocks a whole subgroup.
    if (!Texto(c, n, pos).startsWith(posicao)) continue;
    const int codigo = Inteiro(c, n, c.IndiceCampo("CODIGO"));
    QString usos;
    if (empresas) ListarUtilizacao(*qryEmpresas_, codigo, "Empresa(s) : ", usos, false);
    if (operacoes) ListarUtilizacao(*qryOperacoes_, codigo, "Operação(ões) : ", usos, modo_ == TModoFlags::Empresa);
    if (status) ListarUtilizacao(*qryStatus_, codigo, "Status : ", usos, false);
    if (!usos.isEmpty())
      mensagem += "O Flag " + Texto(c, n, c.IndiceCampo("DESCRICAO")) + " está sendo utilizada: \r" + usos;
  }
  if (mensagem.isEmpty()) return true;
  Mensagem(mensagem + "\r" + "Não é possível " + (apagar ? "apagar!" : "desabilitar!"), this);
  return false;
}

// Records a flag's assignment as it was before this screen's first change, for btnCancelarClick.
// Later calls for the same flag do nothing, or the undo would return to a half-way state. It may
// move the table's cursor.
void TfrmFlags::GuardarEstadoInicial(int codigoFlag) {
  if (iniciais_.count(codigoFlag) || !TabelaLiberacao) return;
  auto& t = *TabelaLiberacao;
  if (!IrPara(t, "CODIGO_FLAG", Valor(codigoFlag))) {
    // No value means there was no row, so cancelling must remove the one added since.
    iniciais_[codigoFlag] = std::nullopt;
    return;
  }
  TEstadoLiberacao e{TextoAtual(t, "APAGADO").toStdString(),
                     t.IndiceCampo("FLAG_EQUIPAMENTO") >= 0 ? TextoAtual(t, "FLAG_EQUIPAMENTO").toStdString() : "",
                     t.IndiceCampo("NIVEL") >= 0 ? t.ValorCampo("NIVEL") : Valor()};
  iniciais_[codigoFlag] = e;
}

// Works as a switch: the first call for a flag adds its code and the next takes it out, so a flag
// enabled and then disabled again ends with no row here.
void TfrmFlags::MarcarFlagEquipamento(int codigoFlag) {
  auto& t = *cdsFlagEquipamento_;
  if (IrPara(t, "CODIGOFLAG", Valor(codigoFlag))) {
    t.Excluir();
    return;
  }
  t.Acrescentar();
  t.DefinirValor("CODIGOFLAG", Valor(codigoFlag));
  t.Gravar();
}

// Writes one assignment row. codigoFlag is the catalogue's code, and the flag must be in the
// present tree, since its level and equipment mark are read from there; otherwise nothing happens.
void TfrmFlags::HabilitarFlag(int codigoFlag, bool habilitar, bool todos) {
  if (!TabelaLiberacao || !TabelaLiberacao->Ativa()) return;
  auto& t = *TabelaLiberacao;
  TFolha* flag = nullptr;
  for (const auto& f : folhas_)
    if (f->Posicao.size() == 6 && f->Codigo == codigoFlag) flag = f.get();
  if (!flag) return;
  const bool status = modo_ == TModoFlags::Status;
  if (status && habilitar && !todos && flag->Nivel != kNivelGeral) {
    // One level per status, the general flags aside.
    for (int n = 1; n <= t.QuantidadeRegistros(); ++n) {
      if (Texto(t, n, t.IndiceCampo("APAGADO")) != "F" || Inteiro(t, n, t.IndiceCampo("NIVEL")) == kNivelGeral)
        continue;
      if (Inteiro(t, n, t.IndiceCampo("NIVEL")) != flag->Nivel) {
        Mensagem(kMensagemNiveis, this);
        return;
      }
      // One live row with a specific level decides: the rule just tested keeps the others at that
      // same level.
      break;
    }
    // The macros that send this status must be of the flag's level.
    auto& u = *qryStatusUtilizado_;
    QString lista;
    bool outroNivel = false;
    QString macroAnterior;
    const int codigoStatus = u.IndiceCampo("CODIGOSTATUS");
    std::vector<int> linhas;
    for (int n = 1; u.Ativa() && n <= u.QuantidadeRegistros(); ++n)
      if (Inteiro(u, n, codigoStatus) == CodigoStatus) linhas.push_back(n);
    // Builds the list for the message while comparing levels. The macro's name is written only
    // when it differs from the line before, so its uses stand together under it.
    for (size_t i = 0; i < linhas.size(); ++i) {
      const int n = linhas[i];
      const QString macro = Texto(u, n, u.IndiceCampo("MACRO"));
      if (i == 0 || macro != macroAnterior) lista += QString("%1: ").arg("Macro") + macro + "\r";
      macroAnterior = macro;
      const int nivel = Inteiro(u, n, u.IndiceCampo("NIVEL"));
      const QString nome = nivel == 0 ? "Função" : nivel == 1 ? "Campo" : "Valor Válido";
      lista += QString(" - %1: ").arg(nome) + Texto(u, n, u.IndiceCampo("MACROARVORE")) +
               QString(" - %1: ").arg("Posição") + Texto(u, n, u.IndiceCampo("POSICAO")) +
               (i + 1 == linhas.size() ? "." : "\r");
      // A single use at another level is enough: a flag of level 1 is refused if one of the lines
      // has level 0.
      outroNivel = outroNivel || nivel != flag->Nivel;
    }
    if (outroNivel) {
      MensagemFmt("%s:\r%s\r%s",
                  {"Flag não pode ser Habilitada, Status está sendo utilizado", lista,
                   "Será necessário remover para habilitar a Flag a este Status."},
                  this);
      return;
    }
  }
  // After the last refusal and before the first write, so only flags about to be changed are
  // recorded.
  GuardarEstadoInicial(codigoFlag);
  bool existe = IrPara(t, "CODIGO_FLAG", Valor(codigoFlag));
  // Disabling a flag that has no row needs no write.
  if (!habilitar && !existe) return;
  if (AntesDeLiberar) {
    AntesDeLiberar();
    // The callback may change the table or move its cursor, so the row is sought again.
    existe = IrPara(t, "CODIGO_FLAG", Valor(codigoFlag));
  }
  if (existe) {
    // A row marked deleted earlier is taken up again instead of adding a second one for the same
    // flag.
    GarantirEdicao(t);
  } else {
    t.Acrescentar();
    if (modo_ == TModoFlags::Empresa) t.DefinirValor("CODIGO_EMPRESA", Valor(CodigoVinculo));
    if (modo_ == TModoFlags::Operacao) t.DefinirValor("CODIGO_OPERACAO", Valor(CodigoVinculo));
    if (status) {
      t.DefinirValor("NIVEL", Valor(flag->Nivel));
      // A status code of 0 is left unset in the row.
      if (CodigoStatus) t.DefinirValor("CODIGO_STATUS", Valor(CodigoStatus));
    }
    t.DefinirValor("CODIGO_FLAG", Valor(codigoFlag));
  }
  t.DefinirValor("APAGADO", Valor(habilitar ? "F" : "T"));
  if (status) {
    t.DefinirValor("FLAG_EQUIPAMENTO", Valor(flag->FlagEquipamento ? "T" : "F"));
    if (flag->FlagEquipamento) MarcarFlagEquipamento(codigoFlag);
  }
  t.Gravar();
}

// Applies to the flags of lista that lie under PosicaoSelecionada. lista may hold the whole tree,
// so the length test leaves out niches and subgroups.
void TfrmFlags::HabilitarFlags(bool habilitar, const std::vector<TFolha*>& lista) {
  // The flags of the selected subgroup.
  const QString subgrupo = PosicaoSelecionada.trimmed();
  std::vector<TFolha*> flags;
  for (TFolha* f : lista)
    if (f->Posicao.size() == 6 && f->Posicao.startsWith(subgrupo)) flags.push_back(f);
  // The levels are compared before any write, so a mixed subgroup is refused as a whole rather
  // than enabled in part.
  if (modo_ == TModoFlags::Status && habilitar && !flags.empty()) {
    const int nivel = flags.front()->Nivel;
    for (TFolha* f : flags)
      if (f->Nivel != nivel) {
        Mensagem(kMensagemNiveis, this);
        return;
      }
  }
  // CodigoFlag, not Codigo, because the elements of elementosModo_ carry the assignment row's code
  // in the latter. The last argument makes HabilitarFlag leave out its single-flag level check.
  for (TFolha* f : flags) HabilitarFlag(f->CodigoFlag, habilitar, true);
}

void TfrmFlags::miHabilitarClick() {
  if (TFolha* s = Selecionada()) HabilitarFlag(s->Codigo, true, false);
  MontarArvore();
}

void TfrmFlags::miDesabilitarClick() {
  TFolha* s = Selecionada();
  if (!s) return;
  // VerificarUtilizacao looks at PosicaoSelecionada, so it must be the entry about to be disabled.
  PosicaoSelecionada = s->Posicao;
  if (!VerificarUtilizacao(false)) return;
  HabilitarFlag(s->Codigo, false, false);
  MontarArvore();
}

void TfrmFlags::miHabilitarTodosClick() {
  std::vector<TFolha*> lista;
  // The company's tree holds the catalogue itself, so its entries serve as the list. The other
  // modes use the elements of the level above. Either way the pointers are good only until
  // MontarArvore below.
  if (modo_ == TModoFlags::Empresa)
    for (const auto& f : folhas_) lista.push_back(f.get());
  else
    for (const auto& f : elementosModo_) lista.push_back(f.get());
  HabilitarFlags(true, lista);
  MontarArvore();
}

void TfrmFlags::miDesabilitarTodosClick() {
  // Checked for the whole subgroup first: one flag in use keeps all of them enabled.
  if (!VerificarUtilizacao(false)) return;
  std::vector<TFolha*> lista;
  if (modo_ == TModoFlags::Empresa)
    for (const auto& f : folhas_) lista.push_back(f.get());
  else
    for (const auto& f : elementosModo_) lista.push_back(f.get());
  HabilitarFlags(false, lista);
  MontarArvore();
}

void TfrmFlags::btnCancelarClick() {
  // Back to what the assignment rows were when the screen showed; earlier changes of the
  // caller's table (other technologies', say) stay.
  if (TabelaLiberacao && TabelaLiberacao->Ativa()) {
    auto& t = *TabelaLiberacao;
    for (const auto& [codigo, estado] : iniciais_) {
      if (!IrPara(t, "CODIGO_FLAG", Valor(codigo))) continue;
      if (!estado) {
        // The row did not exist when the flag was first changed, so it is removed, not marked
        // deleted.
        t.Excluir();
        continue;
      }
      GarantirEdicao(t);
      t.DefinirValor("APAGADO", Valor(estado->Apagado));
      if (t.IndiceCampo("FLAG_EQUIPAMENTO") >= 0) t.DefinirValor("FLAG_EQUIPAMENTO", Valor(estado->FlagEquipamento));
      // The level was kept as a Valor, so a null goes back as null and not as 0.
      if (t.IndiceCampo("NIVEL") >= 0) t.DefinirValor("NIVEL", estado->Nivel);
      t.Gravar();
    }
    // Emptied so that a later change records its starting state afresh.
    iniciais_.clear();
  }
  actCancelarExecute();
}

// ---- TfrmFlagsDescricao

TfrmFlagsDescricao::TfrmFlagsDescricao(QWidget* dono) : TfrmFormSkin(dono, "TfrmFlagsDescricao") {
  setWindowTitle("Descrição");
  setModal(true);
  auto* v = new QVBoxLayout(this);
  gbDescricao = new QGroupBox(this);
  gbDescricao->setObjectName("gbDescricao");
  auto* g = new QVBoxLayout(gbDescricao);
  g->addWidget(new QLabel("Descrição", gbDescricao));
  edtDescricao = new QLineEdit(gbDescricao);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  Maiusculas(edtDescricao);
  g->addWidget(edtDescricao);
  v->addWidget(gbDescricao);
  auto* b = new QHBoxLayout;
  b->addStretch();
  btnOK = new QPushButton("&OK", this);
  btnOK->setObjectName("btnOK");
  btnCancelar = new QPushButton("&Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  b->addWidget(btnOK);
  b->addWidget(btnCancelar);
  v->addLayout(b);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// Looks only through the rows the caller leaves in view; CadastrarFolha filters them to the
// niches. The comparison is exact, and without an open table there is no duplicate.
bool TfrmFlagsDescricao::ExisteDescricao(const QString& texto) const {
  if (!FonteDados || !FonteDados->Ativa()) return false;
  const int c = FonteDados->IndiceCampo("DESCRICAO");
  for (int n = 1; n <= FonteDados->QuantidadeRegistros(); ++n)
    if (Texto(*FonteDados, n, c) == texto) return true;
  return false;
}

// Blank text is reported before a duplicate. On either the dialog stays open with the focus back
// on the field.
void TfrmFlagsDescricao::btnOKClick() {
  const QString texto = edtDescricao->text();
  const char* mensagem = texto.trimmed().isEmpty() ? kMensagemDescricao
                         : ExisteDescricao(texto)  ? kMensagemDuplicada
                                                   : nullptr;
  if (mensagem) {
    Mensagem(mensagem, this);
    edtDescricao->setFocus();
    return;
  }
  done(QDialog::Accepted);
}

// ---- TfrmFlagsEdit

TfrmFlagsEdit::TfrmFlagsEdit(QWidget* dono) : TfrmFormSkin(dono, "TfrmFlagsEdit") {
  setWindowTitle("Cadastro de Flags");
  setModal(true);
  auto* v = new QVBoxLayout(this);
  auto* grupo = new QGroupBox("Flag", this);
  auto* g = new QGridLayout(grupo);
  auto linha = [&](int l, const char* rotulo, QWidget* w) {
    g->addWidget(new QLabel(rotulo, grupo), l, 0);
    g->addWidget(w, l, 1);
  };
  edtDescricao = new QLineEdit(grupo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  Maiusculas(edtDescricao);
  cbxPosicao = new QComboBox(grupo);
  cbxPosicao->setObjectName("cbxPosicao");
  cbxTipo = new QComboBox(grupo);
  cbxTipo->setObjectName("cbxTipo");
  cbxNivel = new QComboBox(grupo);
  cbxNivel->setObjectName("cbxNivel");
  // The index is stored as NIVEL, so this order must match Niveis().
  cbxNivel->addItems({"FUNÇÃO", "CAMPO", "VALOR VÁLIDO", "GERAL"});
  cbxClassificacao = new QComboBox(grupo);
  cbxClassificacao->setObjectName("cbxClassificacao");
  // Callers compare the text "EQUIPAMENTO", while the initial choice is made by index, 0 or 1.
  cbxClassificacao->addItems({"EQUIPAMENTO", "SERVIDOR", ""});
  linha(0, "Descrição", edtDescricao);
  linha(1, "Posição", cbxPosicao);
  linha(2, "Tipo", cbxTipo);
  linha(3, "Nível", cbxNivel);
  linha(4, "Classificação", cbxClassificacao);
  v->addWidget(grupo);
  // A blank first type stands for the code 0, then the types by name.
  cbxTipo->addItem(" ", 0);
  // The types come from the open flags screen. Without it, or with its table closed, only the
  // blank type is offered.
  if (TfrmFlags* f = FlagsAtual(); f && f->qryTipos().Ativa()) {
    auto& t = f->qryTipos();
    std::vector<std::pair<QString, int>> tipos;
    for (int n = 1; n <= t.QuantidadeRegistros(); ++n)
      tipos.emplace_back(Texto(t, n, t.IndiceCampo("DESCRICAO")), Inteiro(t, n, t.IndiceCampo("CODIGO")));
    std::sort(tipos.begin(), tipos.end());
    // The code travels as item data, which is what the callers store, so sorting by name does no
    // harm.
    for (const auto& [d, c] : tipos) cbxTipo->addItem(d, c);
  }
  cbxTipo->setCurrentIndex(0);
  auto* b = new QHBoxLayout;
  b->addStretch();
  btnOK = new QPushButton("&OK", this);
  btnOK->setObjectName("btnOK");
  btnCancelar = new QPushButton("&Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  b->addWidget(btnOK);
  b->addWidget(btnCancelar);
  v->addLayout(b);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  // Before the dialog shows, the caller is still setting its fields; showEvent loads the positions
  // once they are all in place.
  connect(cbxNivel, &QComboBox::currentIndexChanged, this, [this] {
    if (isVisible()) CarregarPosicoes();
  });
  connect(cbxTipo, &QComboBox::currentIndexChanged, this, [this] {
    if (isVisible()) CarregarPosicoes();
  });
}

void TfrmFlagsEdit::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  CarregarPosicoes();
}

// Offers the free vector positions for the chosen level within the selected entry's niche. The
// selection is a subgroup when adding a flag and the flag itself when editing; without one the
// combo stays empty.
void TfrmFlagsEdit::CarregarPosicoes() {
  cbxPosicao->clear();
  TfrmFlags* f = FlagsAtual();
  TFolha* s = f ? f->Selecionada() : nullptr;
  if (!s) return;
  const QString nicho = s->Posicao.left(2);
  const int nivel = cbxNivel->currentIndex();
  auto& c = f->qryFlags();
  c.DefinirFiltrado(false);
  QSet<int> usadas;
  const int pos = c.IndiceCampo("POSICAO_ARVORE"), niv = c.IndiceCampo("NIVEL"), vet = c.IndiceCampo("POSICAO_VETOR");
  for (int n = 1; n <= c.QuantidadeRegistros(); ++n) {
    const QString p = Texto(c, n, pos);
    // Positions are unique per niche and level, so the same number may serve another level.
    // Deleted flags still hold theirs, since APAGADO is not looked at.
    if (p.size() == 6 && p.startsWith(nicho) && !c.ValorNaLinha(n, niv).Nulo() && Inteiro(c, n, niv) == nivel)
      usadas.insert(Inteiro(c, n, vet));
  }
  // The edited flag's own position counts as used, so it is added by hand, and first, to stay
  // selected while the level is unchanged.
  if (s->Posicao.size() == 6 && s->PosicaoVetor != 0 && s->Nivel == nivel)
    cbxPosicao->addItem(QString::number(s->PosicaoVetor));
  // General flags take positions 1 to 8, the other levels 9 to 32. With 9 and 10 used at level 1,
  // the first one offered is 11.
  const int inicio = nivel == kNivelGeral ? 1 : 9, fim = nivel == kNivelGeral ? 8 : 32;
  for (int v = inicio; v <= fim; ++v)
    if (!usadas.contains(v)) cbxPosicao->addItem(QString::number(v));
  // With nothing free there is no choice, and btnOKClick refuses to accept.
  cbxPosicao->setCurrentIndex(cbxPosicao->count() > 0 ? 0 : -1);
}

void TfrmFlagsEdit::btnOKClick() {
  struct TCheca {
    bool Falhou;
    const char* Mensagem;
    QWidget* Foco;
  };
  // All conditions are worked out at once, and the first that failed, in this order, gives the
  // message and takes the focus.
  const TCheca checas[] = {
      {edtDescricao->text().trimmed().isEmpty(), kMensagemDescricao, edtDescricao},
      {cbxTipo->currentIndex() < 0, "O campo Tipo deve ser informado.", cbxTipo},
      {cbxNivel->currentIndex() < 0, "O campo Nível deve ser informado.", cbxNivel},
      // Every vector position of the niche's level is taken.
      {cbxPosicao->currentIndex() < 0, "Não há posição livre no vetor para este nível do nicho.", cbxPosicao},
  };
  for (const auto& c : checas)
    if (c.Falhou) {
      Mensagem(c.Mensagem, this);
      c.Foco->setFocus();
      return;
    }
  done(QDialog::Accepted);
}

}  // namespace cliente
