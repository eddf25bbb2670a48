/*
 * Runs a four-page wizard that picks an operation, an alarm pattern, services and days off. The
 * first two choices are kept as codes in operacaoEscolhida_ and alarmeEscolhido_, with 0 for none,
 * while services and days off are written straight into the tables the caller passed in. Those
 * tables must outlive the dialog, which holds them by reference. Grids and tables are kept in step
 * both ways: selecting a row moves the table, and Recarregar brings the grids to the table's row
 * after a change.
 */
#include "cliente/administracao/unGruposColaboradoresConfig.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/administracao/uListasConsulta.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"

namespace cliente {

namespace {

using tabelas::Tabela;

// One title per page, in the order the tabs are added; MostrarPagina indexes it with the page
// number, so a new page needs a title here.
const char* const kTitulos[] = {"Escolha a Operação", "Escolha o Padrão de Alarmes", "Escolha os Serviços",
                                "Escolha os Dias de Folga"};

// The chosen row of the operations and patterns grids carries a mark before its description.
class TMarcaEscolha : public QStyledItemDelegate {
public:
  // The chosen code is held by reference to the dialog's field, so a new choice shows at the next
  // repaint without telling the delegate.
  TMarcaEscolha(Tabela& tabela, const int& escolhido, QObject* pai)
      : QStyledItemDelegate(pai), tabela_(tabela), escolhido_(escolhido) {}

protected:
  void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override {
    QStyledItemDelegate::initStyleOption(opcao, indice);
    const int campo = tabela_.IndiceCampo("CODIGO");
    const bool marcado =
        campo >= 0 && escolhido_ != 0 && tabela_.ValorNaLinha(indice.row() + 1, campo).ComoInteiro() == escolhido_;
    opcao->text = (marcado ? QStringLiteral("\u25CF ") : QStringLiteral("\u25CB ")) + opcao->text;
  }

private:
  Tabela& tabela_;
  const int& escolhido_;
};

}  // namespace

TfrmGruposColaboradoresConfig::TfrmGruposColaboradoresConfig(QWidget* dono, Tabela& servicosDisponiveis,
                                                             Tabela& servicosSelecionados, Tabela& folga,
                                                             int codigoOperacao, int codigoAlarme)
    : TfrmFormSkin(dono, "TfrmGruposColaboradoresConfig"),
      servDisp_(servicosDisponiveis),
      servSel_(servicosSelecionados),
      folga_(folga) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  setWindowTitle("Escolha os Padrões de Comandos e Alarmes");
  qryOperacoes_ = std::make_unique<Tabela>("GruposColaboradores.Operacoes", FonteListas());
  qryAlarmes_ = std::make_unique<Tabela>("GruposColaboradores.AlarmesOperacoes", FonteListas());

  // Builds a read-only grid over a table and records the grid and its model in grades_, the list
  // that Recarregar, the column setup and the destructor go through. A grid made any other way
  // would miss all three.
  auto grade = [this](QWidget* pai, Tabela& t, const char* nome) {
    auto* g = new QTableView(pai);
    g->setObjectName(nome);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* m = new ModeloTabela(t, this);
    g->setModel(m);
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [m](const QModelIndex& atual) {
      // The table moves just when the selected row differs from its own, which avoids a needless
      // move when both already agree.
      if (atual.isValid() && atual.row() != m->LinhaAtual()) m->IrParaLinha(atual.row());
    });
    grades_.emplace_back(g, m);
    return g;
  };

  auto* raiz = new QVBoxLayout(this);
  pgEscolha = new QTabWidget(this);
  pgEscolha->setObjectName("pgEscolha");
  pgEscolha->tabBar()->hide();  // only the current page shows
  raiz->addWidget(pgEscolha);

  auto* tsOperacoes = new QWidget(pgEscolha);
  grdOperacoes = grade(tsOperacoes, *qryOperacoes_, "GrdOperacoes");
  grdOperacoes->setItemDelegate(new TMarcaEscolha(*qryOperacoes_, operacaoEscolhida_, grdOperacoes));
  (new QVBoxLayout(tsOperacoes))->addWidget(grdOperacoes);
  pgEscolha->addTab(tsOperacoes, "Operações");

  auto* tsAlarmes = new QWidget(pgEscolha);
  grdAlarmes = grade(tsAlarmes, *qryAlarmes_, "GrdAlarmes");
  grdAlarmes->setItemDelegate(new TMarcaEscolha(*qryAlarmes_, alarmeEscolhido_, grdAlarmes));
  (new QVBoxLayout(tsAlarmes))->addWidget(grdAlarmes);
  pgEscolha->addTab(tsAlarmes, "Alarmes");

  auto* tsServicos = new QWidget(pgEscolha);
  auto* gs = new QHBoxLayout(tsServicos);
  // These two grids show the caller's own tables, so a service moved here is changed there at
  // once, before "Salvar" or "Cancelar" is clicked.
  grdServicosDisponiveis = grade(tsServicos, servDisp_, "grdServicosDisponiveis");
  grdServicosSelecionados = grade(tsServicos, servSel_, "grdServicosSelecionados");
  auto* btnAdicionarServico = new QPushButton("<", tsServicos);
  // ">" does nothing; "<<" and ">>" are not offered.
  auto* btnRemoverServico = new QPushButton(">", tsServicos);
  auto* botoes = new QVBoxLayout;
  botoes->addWidget(btnAdicionarServico);
  botoes->addWidget(btnRemoverServico);
  gs->addWidget(grdServicosSelecionados);
  gs->addLayout(botoes);
  gs->addWidget(grdServicosDisponiveis);
  pgEscolha->addTab(tsServicos, "Serviços");

  auto* tsFolga = new QWidget(pgEscolha);
  auto* gf = new QGridLayout(tsFolga);
  edtData = new QDateEdit(QDate::currentDate(), tsFolga);
  edtData->setObjectName("edtData");
  edtData->setDisplayFormat("dd/MM/yyyy");
  auto* btnAdicionarFolga = new QPushButton("Adicionar", tsFolga);
  auto* btnRemoverFolga = new QPushButton("Remover", tsFolga);
  grdFolga = grade(tsFolga, folga_, "grdFolga");
  gf->addWidget(edtData, 0, 0);
  gf->addWidget(btnAdicionarFolga, 0, 1);
  gf->addWidget(btnRemoverFolga, 0, 2);
  gf->addWidget(grdFolga, 1, 0, 1, 3);
  pgEscolha->addTab(tsFolga, "Folga");

  auto* rodape = new QHBoxLayout;
  btnVoltar = new QPushButton("Voltar", this);
  btnAvancar = new QPushButton("Avançar", this);
  btnSalvar = new QPushButton("Salvar", this);
  btnCancelar = new QPushButton("Cancelar", this);
  rodape->addStretch();
  for (auto* b : {btnVoltar, btnAvancar, btnSalvar, btnCancelar}) rodape->addWidget(b);
  raiz->addLayout(rodape);

  connect(btnVoltar, &QPushButton::clicked, this, [this] { actVoltarExecute(); });
  connect(btnAvancar, &QPushButton::clicked, this, [this] { actAvancarExecute(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnAdicionarServico, &QPushButton::clicked, this, [this] { btnAdicionarServicoClick(); });
  connect(btnAdicionarFolga, &QPushButton::clicked, this, [this] { btnAdicionarFolgaClick(); });
  connect(btnRemoverFolga, &QPushButton::clicked, this, [this] { btnRemoverFolgaClick(); });
  connect(grdOperacoes, &QTableView::clicked, this, [this] { EscolherOperacao(); });
  connect(grdAlarmes, &QTableView::clicked, this, [this] { EscolherAlarme(); });

  // Kept as a replaceable function so that the question can be answered without a window. A null
  // string means cancelled, which btnAdicionarServicoClick tells apart from a text that is merely
  // empty.
  PerguntarAtendimentos = [this] {
    bool ok = false;
    const QString texto = QInputDialog::getText(
        this, "Seleção de Serviço", "Informe o número máximo de antedimentos para este serviço (0 para sem limites)",
        QLineEdit::Normal, "0", &ok);
    return ok ? texto : QString();
  };

  try {
    auto* dm = ServicosListas().Modulo;
    qryOperacoes_->DefinirParametro("CODIGOEMPRESA", dm ? dm->CodigoEmpresa() : 0);
    qryOperacoes_->Abrir();
    // A code that is no longer in the list is dropped, leaving 0. Finding it also places the table
    // on its row, which CarregarAlarmes needs next to load the patterns of that operation.
    if (codigoOperacao != 0 && qryOperacoes_->Localizar("CODIGO", {codigoOperacao}))
      operacaoEscolhida_ = codigoOperacao;
    CarregarAlarmes();
    if (codigoAlarme != 0 && qryAlarmes_->Localizar("CODIGO", {codigoAlarme})) alarmeEscolhido_ = codigoAlarme;
  } catch (...) {
    // The override cursor belongs to the whole application, so it has to be restored before the
    // error leaves the constructor.
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  MostrarPagina(0);
  Recarregar();
  for (auto& [g, m] : grades_) m->ConfigurarColunas(*g);
}

TfrmGruposColaboradoresConfig::~TfrmGruposColaboradoresConfig() {
  // The grids go before the tables they show (the dialog's own end still draws its children).
  for (auto& [grade, modelo] : grades_) {
    grade->setModel(nullptr);
    delete modelo;
  }
}

void TfrmGruposColaboradoresConfig::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  FormShow();
}

void TfrmGruposColaboradoresConfig::FormShow() {
  // The operations again, on the chosen one.
  qryOperacoes_->Fechar();
  qryOperacoes_->Abrir();
  // Reopening the table loses its place, so the chosen operation is located again; otherwise the
  // alarm patterns could be loaded for another row.
  if (operacaoEscolhida_ != 0) qryOperacoes_->Localizar("CODIGO", {operacaoEscolhida_});
  Recarregar();
}

void TfrmGruposColaboradoresConfig::Recarregar() {
  for (auto& [g, m] : grades_) {
    m->Recarregar();
    const int linha = m->LinhaAtual();
    if (linha >= 0 && g->currentIndex().row() != linha) {
      // The table already stands on this row, so the selection signal must not send it a move
      // again. The view does not hear the blocked signal either, which is why its viewport is
      // repainted explicitly below.
      QSignalBlocker b(g->selectionModel());
      g->setCurrentIndex(m->index(linha, 0));
    }
    g->viewport()->update();
  }
}

// Gives 0, the same value as "nothing chosen", when the table is closed or empty, so no field is
// read without a row.
int TfrmGruposColaboradoresConfig::CodigoOperacaoAtual() const {
  return qryOperacoes_->Ativa() && !qryOperacoes_->Vazia()
             ? static_cast<int>(qryOperacoes_->ValorCampo("CODIGO").ComoInteiro())
             : 0;
}

int TfrmGruposColaboradoresConfig::CodigoAlarmeAtual() const {
  return qryAlarmes_->Ativa() && !qryAlarmes_->Vazia()
             ? static_cast<int>(qryAlarmes_->ValorCampo("CODIGO").ComoInteiro())
             : 0;
}

// Loads the patterns for the row on which the operations table stands, and does nothing when that
// operation's list is already open. The chosen pattern is kept when the operation changes: if 7
// was chosen and the new list has no 7, alarmeEscolhido_ stays 7 but the table stands elsewhere,
// which btnSalvarClick detects.
void TfrmGruposColaboradoresConfig::CarregarAlarmes() {
  const int operacao = CodigoOperacaoAtual();
  if (operacao == operacaoDosAlarmes_ && qryAlarmes_->Ativa()) return;
  operacaoDosAlarmes_ = operacao;
  auto* dm = ServicosListas().Modulo;
  qryAlarmes_->Fechar();
  qryAlarmes_->DefinirParametro("CODIGOOPERACOES", operacao);
  qryAlarmes_->DefinirParametro("CODIGOEMPRESA", dm ? dm->CodigoEmpresa() : 0);
  qryAlarmes_->Abrir();
  if (alarmeEscolhido_ != 0) qryAlarmes_->Localizar("CODIGO", {alarmeEscolhido_});
}

// Runs on the click, after the selection change has already moved the table, so the current row is
// the clicked one.
void TfrmGruposColaboradoresConfig::EscolherOperacao() {
  operacaoEscolhida_ = CodigoOperacaoAtual();
  Recarregar();
}

void TfrmGruposColaboradoresConfig::EscolherAlarme() {
  alarmeEscolhido_ = CodigoAlarmeAtual();
  Recarregar();
}

// Takes 0 to 3. The first page hides "Voltar", and the last one swaps "Avançar" for "Salvar", so
// saving is possible just after passing through all the pages.
void TfrmGruposColaboradoresConfig::MostrarPagina(int pagina) {
  pgEscolha->setCurrentIndex(pagina);
  setWindowTitle(kTitulos[pagina]);
  btnVoltar->setVisible(pagina >= 1);
  btnAvancar->setVisible(pagina < pgEscolha->count() - 1);
  btnSalvar->setVisible(pagina == pgEscolha->count() - 1);
}

void TfrmGruposColaboradoresConfig::actAvancarExecute() {
  const int pagina = pgEscolha->currentIndex();
  if (pagina >= pgEscolha->count() - 1) return;
  // The alarm page depends on the operation picked on page 0, so its list is brought up to date
  // before the page shows.
  if (pagina + 1 == 1) CarregarAlarmes();
  MostrarPagina(pagina + 1);
  Recarregar();
}

void TfrmGruposColaboradoresConfig::actVoltarExecute() {
  const int pagina = pgEscolha->currentIndex();
  if (pagina == 0) return;
  if (pagina - 1 == 1) CarregarAlarmes();
  MostrarPagina(pagina - 1);
  Recarregar();
}

// Moves the current service from the available table to the selected one, with its limit of
// attendances. Input such as "abc", "-1" or an empty text is refused with a message, " 5 " is read
// as 5, and 0 stands for no limit.
void TfrmGruposColaboradoresConfig::btnAdicionarServicoClick() {
  if (!servDisp_.Ativa() || servDisp_.Vazia()) return;
  const QString texto = PerguntarAtendimentos();
  if (texto.isNull()) return;
  bool ok = false;
  const int numero = texto.trimmed().toInt(&ok);
  if (!ok || numero < 0) {
    Alerta("Informe um número inteiro, maior ou igual a zero!", this);
    return;
  }
  servSel_.Acrescentar();
  servSel_.DefinirValor("DESCRICAO", servDisp_.ValorCampo("DESCRICAO"));
  servSel_.DefinirValor("CODIGOSERVICO", servDisp_.ValorCampo("CODIGO"));
  servSel_.DefinirValor("NR_ATENDIMENTOS", numero);
  servSel_.Gravar();
  // Removed after its fields have been copied, since the lines above read them from this same row.
  // Once gone from the available list, the service cannot be picked twice.
  servDisp_.Excluir();
  Recarregar();
}

void TfrmGruposColaboradoresConfig::btnAdicionarFolgaClick() {
  const QDate d = edtData->date();
  folga_.Acrescentar();
  // The day is stored with the time at midnight.
  folga_.DefinirValor("DATA", plataforma::CodificarDataHora(d.year(), d.month(), d.day(), 0, 0));
  folga_.Gravar();
  Recarregar();
}

void TfrmGruposColaboradoresConfig::btnRemoverFolgaClick() {
  // An empty table has no current row to delete, so the user is told and nothing is changed.
  if (folga_.Vazia()) {
    Alerta("Nenhum registro para Apagar.", this);
    return;
  }
  folga_.Excluir();
  Recarregar();
}

void TfrmGruposColaboradoresConfig::btnSalvarClick() {
  // Having a chosen pattern is not enough: the table must also stand on it. This refuses a pattern
  // chosen for an earlier operation that the present list does not contain, and also a row that
  // was selected without being clicked.
  if (alarmeEscolhido_ == 0 || CodigoAlarmeAtual() != alarmeEscolhido_) {
    Alerta("Você deve escolher um padrão de alarmes", this);
    return;
  }
  accept();
}

}  // namespace cliente
