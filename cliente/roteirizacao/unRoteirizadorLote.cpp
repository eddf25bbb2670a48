/*
 * Takes one imported batch of services from choice to saved itineraries. Criar picks the batch and
 * CarregarLote waits until the map page is ready too; then sectors, collaborators and services are
 * read, doubtful addresses are looked up or treated by the user, the load is balanced per sector,
 * excesses are resolved, and each sector is cut into routed circuits that can be adjusted and
 * saved. The flags TratandoEnderecos, Balanceado, TratandoExcesso and Distribuido say which stage
 * the screen is in, and the grids and the menu follow them. Areas and setores_ share the same
 * index, and services set aside move from Servicos to Ignorados. The map is drawn through calls to
 * the page, some of which answer later.
 */
#include "cliente/roteirizacao/unRoteirizadorLote.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <fmt/format.h>

#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/roteirizacao/uCircuitosServicos.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/roteirizacao/uRoteirizacaoColaborador.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;
using web::Json;
namespace lote = cliente::roteirizacao::lote;
namespace distribuicao = cliente::roteirizacao::distribuicao;

namespace {

// A null field reads as empty text here and as zero in the two readers below, so the callers
// cannot tell a null from a stored zero.
std::string Texto(const Tabela& t, const char* campo) {
  return t.ValorCampo(campo).Nulo() ? std::string() : t.ValorCampo(campo).ComoTexto();
}
double Numero(const Tabela& t, const char* campo) {
  return t.ValorCampo(campo).Nulo() ? 0.0 : t.ValorCampo(campo).ComoDecimal();
}
int Inteiro(const Tabela& t, const char* campo) {
  return t.ValorCampo(campo).Nulo() ? 0 : static_cast<int>(t.ValorCampo(campo).ComoInteiro());
}
// Latitude comes first in the pair; every position sent to the page goes through here.
Json Posicao(double lat, double lng) { return Json::array({lat, lng}); }

}  // namespace

// ------------------------------------------------------------------ batch choice

TfrmDistribuidorLotes::TfrmDistribuidorLotes(QWidget* dono, Tabela& lotes) : QDialog(dono), lotes_(lotes) {
  setObjectName("frmDistribuidorLotes");
  setWindowTitle(QStringLiteral("Lote de Serviços"));
  auto* raiz = new QVBoxLayout(this);
  grd1 = new QTableWidget(this);
  grd1->setObjectName("grd1");
  grd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grd1->setSelectionBehavior(QAbstractItemView::SelectRows);
  grd1->setSelectionMode(QAbstractItemView::SingleSelection);
  grd1->verticalHeader()->setVisible(false);
  grd1->setColumnCount(3);
  grd1->setHorizontalHeaderLabels(
      {QStringLiteral("Data Programação"), QStringLiteral("Data Hora Importação"), QStringLiteral("Nr. Serviços")});
  raiz->addWidget(grd1);
  // Grid rows follow the table's order, so grid row n is table record n + 1. Confirmar depends on
  // that, which means the grid must not be sorted.
  for (lotes_.Primeiro(); !lotes_.Eof(); lotes_.Proximo()) {
    const int l = grd1->rowCount();
    grd1->insertRow(l);
    const QStringList c = {
        QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy", Numero(lotes_, "DATA_PROGRAMACAO"))),
        QString::fromStdString(plataforma::FormatarDataHora("dd/mm hh:nn", Numero(lotes_, "DATAHORA_IMPORTADO"))),
        QString::number(Inteiro(lotes_, "NR_SERVICOS"))};
    for (int k = 0; k < c.size(); ++k) grd1->setItem(l, k, new QTableWidgetItem(c[k]));
  }
  // The first batch is preselected, so "Ok" works without a click on the grid.
  if (grd1->rowCount() > 0) grd1->setCurrentCell(0, 0);
  auto* botoes = new QHBoxLayout();
  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setObjectName("btnOk");
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addStretch();
  botoes->addWidget(btnOk);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);
  connect(btnOk, &QPushButton::clicked, this, [this] {
    Confirmar();
    accept();
  });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(grd1, &QTableWidget::cellDoubleClicked, this, [this] {
    Confirmar();
    accept();
  });
}

// Hands the choice back through the table's own cursor: grid row 2 becomes record 3. The caller
// reads the batch from the current record once the dialog is accepted.
void TfrmDistribuidorLotes::Confirmar() {
  const int linha = grd1->currentRow();
  if (linha >= 0) lotes_.IrParaRegistro(linha + 1);
}

// ------------------------------------------------------------------ itinerary dialog

TfrmDistribuidorItinerario::TfrmDistribuidorItinerario(QWidget* dono, lote::TEdicaoItinerario& edicao)
    : QDialog(dono), edicao_(edicao) {
  // The dialog works directly on the caller's edit object: each button changes that object and
  // Mostrar then redraws both lists from it. The grids hold no state of their own besides the
  // selected row.
  setObjectName("frmDistribuidorItinerario");
  setWindowTitle(QStringLiteral("Alterar Itinerário » "));
  resize(820, 420);
  auto* raiz = new QVBoxLayout(this);
  auto* listas = new QHBoxLayout();
  // Fills the two member pointers passed by reference, so both lists are built alike.
  const auto caixa = [&](QGroupBox*& gb, QTableWidget*& g, const char* nomeBox, const char* nome, const char* titulo) {
    gb = new QGroupBox(QString::fromUtf8(titulo), this);
    gb->setObjectName(nomeBox);
    auto* l = new QVBoxLayout(gb);
    g = new QTableWidget(gb);
    g->setObjectName(nome);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    l->addWidget(g);
  };
  caixa(gbDisponiveis, grdDisponiveis, "gbDisponiveis", "grdDisponiveis", "Serviços sem Itinerário");
  caixa(gbSelecionados, grdSelecionados, "gbSelecionados", "grdSelecionados", "Serviços no Itinerário");
  auto* meio = new QVBoxLayout();
  // The button goes into whichever layout `meio` points to when the lambda is called, because the
  // variable is captured by reference.
  const auto botao = [&](const char* nome, const char* texto, const char* dica) {
    auto* b = new QToolButton(this);
    b->setObjectName(nome);
    b->setText(QString::fromUtf8(texto));
    b->setToolTip(QString::fromUtf8(dica));
    meio->addWidget(b);
    return b;
  };
  meio->addStretch();
  btnInserir = botao("btnInserir", ">", "Inserir no Itinerário");
  btnRemover = botao("btnRemover", "<", "Remover do Itinerário");
  meio->addStretch();
  listas->addWidget(gbDisponiveis, 1);
  listas->addLayout(meio);
  listas->addWidget(gbSelecionados, 1);
  auto* ordem = new QVBoxLayout();
  ordem->addStretch();
  // With the two pointers swapped, the same lambda puts the next two buttons in the right-hand
  // column. They are swapped back below so that the closing stretch and the layout added to the
  // row are the right ones.
  std::swap(meio, ordem);
  // The names run against the action: btnMoverBaixo shows "^" and moves the service up,
  // btnMoverCima shows "v" and moves it down.
  btnMoverBaixo = botao("btnMoverBaixo", "^", "Subir Posição");
  btnMoverCima = botao("btnMoverCima", "v", "Descer Posição");
  std::swap(meio, ordem);
  ordem->addStretch();
  listas->addLayout(ordem);
  raiz->addLayout(listas, 1);
  auto* botoes = new QHBoxLayout();
  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setObjectName("btnOk");
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName("btnCancelar");
  // Kept out of sight: the edit object is changed as the buttons are pressed, and rejecting the
  // dialog does not undo that.
  btnCancelar->setVisible(false);
  botoes->addStretch();
  botoes->addWidget(btnOk);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // Copies the grid's selected row to the edit object, whose operations work on Atual. Without a
  // selection the last position is kept.
  const auto atual = [this] {
    if (grdSelecionados->currentRow() >= 0) edicao_.Atual = grdSelecionados->currentRow();
  };
  connect(btnInserir, &QToolButton::clicked, this, [this] {
    edicao_.Inserir(grdDisponiveis->currentRow());
    Mostrar();
  });
  connect(btnRemover, &QToolButton::clicked, this, [this, atual] {
    if (edicao_.Selecionados.empty()) return;
    atual();
    edicao_.Remover();
    Mostrar();
  });
  connect(btnMoverCima, &QToolButton::clicked, this, [this, atual] {
    atual();
    edicao_.Descer();
    Mostrar();
  });
  connect(btnMoverBaixo, &QToolButton::clicked, this, [this, atual] {
    atual();
    edicao_.Subir();
    Mostrar();
  });
  Mostrar();
}

// The registration goes to the edit object as well as to the title.
void TfrmDistribuidorItinerario::DefinirColaborador(const std::string& matricula) {
  edicao_.Matricula = matricula;
  setWindowTitle(QStringLiteral("Alterar Itinerário » ") + QString::fromStdString(matricula));
}

// Rebuilds both lists from the edit object. Signals are blocked while a grid is cleared and
// filled, and each cell keeps the service's Id. An order of 0 is shown as blank.
void TfrmDistribuidorItinerario::Mostrar() {
  const auto encher = [](QTableWidget* g, const std::vector<lote::TServicoLote>& lista) {
    const QSignalBlocker b(g);
    g->clear();
    g->setColumnCount(4);
    g->setHorizontalHeaderLabels(
        {QStringLiteral("Ordem"), QStringLiteral("Chamado"), QStringLiteral("Tipo"), QStringLiteral("Endereço")});
    g->setRowCount(static_cast<int>(lista.size()));
    for (int i = 0; i < static_cast<int>(lista.size()); ++i) {
      const auto& s = lista[static_cast<size_t>(i)];
      const QStringList c = {s.Ordem > 0 ? QString::number(s.Ordem) : QString(), QString::fromStdString(s.CodigoOS),
                             QString::fromStdString(s.TipoServico), QString::fromStdString(s.EnderecoCompletoTexto)};
      for (int k = 0; k < c.size(); ++k) {
        auto* item = new QTableWidgetItem(c[k]);
        item->setData(Qt::UserRole, s.Id);
        g->setItem(i, k, item);
      }
    }
  };
  encher(grdDisponiveis, edicao_.Disponiveis);
  encher(grdSelecionados, edicao_.Selecionados);
  if (!edicao_.Disponiveis.empty()) grdDisponiveis->setCurrentCell(0, 0);
  // Atual is limited to the rows that exist: if it is still 2 when only two services are left, row
  // 1 is selected.
  if (!edicao_.Selecionados.empty())
    grdSelecionados->setCurrentCell(std::clamp(edicao_.Atual, 0, static_cast<int>(edicao_.Selecionados.size()) - 1), 0);
  gbDisponiveis->setTitle(QString::fromStdString(edicao_.LegendaDisponiveis()));
  gbSelecionados->setTitle(QString::fromStdString(edicao_.LegendaSelecionados()));
}

// ------------------------------------------------------------------ screen

const char* TfrmRoteirizadorLote::CorSetor(int i) {
  static const char* const kCores[] = {"blue", "green", "yellow", "red", "aqua", "olive", "#FFA500", "lime"};
  // Colours repeat after eight sectors, and the second modulo keeps a negative index within the
  // table: 9 gives 1, green, and -1 gives 7, lime.
  return kCores[((i % 8) + 8) % 8];
}

// Builds the screen and wires it, without reading any data: that begins in Criar, called from the
// event loop after the constructor has returned.
TfrmRoteirizadorLote::TfrmRoteirizadorLote(QWidget* dono, TdmPrincipal& dm)
    : TfrmRastreamentoWeb(dono, dm, "frmRoteirizadorLote", QStringLiteral("TfrmRoteirizadorLote")) {
  setWindowTitle(QStringLiteral("Distribuidor"));
  Aguarde->SetMensagem(QStringLiteral("Aguardando browser"));
  // The data source is set once for the three member tables; Criar only sets the parameters and
  // opens them.
  for (Tabela* t : {&qrySetores, &qryLote, &qryLoteOS}) t->DefinirFonte(dm_.RemoteAdapterDB());
  btnProcessar = new QToolButton(this);
  btnProcessar->setObjectName("btnProcessar");
  btnProcessar->setText(QStringLiteral("Processar"));
  // Hidden until BalancearServicos has finished; "Salvar" likewise stays hidden until
  // DistribuirServicos has.
  btnProcessar->setVisible(false);
  btnSalvar = new QToolButton(this);
  btnSalvar->setObjectName("btnSalvar");
  btnSalvar->setText(QStringLiteral("Salvar"));
  btnSalvar->setVisible(false);
  BarraStatus->addPermanentWidget(btnProcessar);
  BarraStatus->addPermanentWidget(btnSalvar);
  connect(btnProcessar, &QToolButton::clicked, this, [this] { btnProcessarClick(); });
  connect(btnSalvar, &QToolButton::clicked, this, [this] { btnSalvarClick(); });
  // The grids' panel on the map's right.
  pnlGrids = new QWidget(pnlRastreamento);
  pnlGrids->setObjectName("pnlGrids");
  pnlGrids->setFixedWidth(360);
  auto* lg = new QVBoxLayout(pnlGrids);
  lg->setContentsMargins(2, 2, 2, 2);
  // One menu serves the three grids. PrepararMenu shows the commands that fit the grid and the
  // stage just before it opens.
  pmTratamento = new QMenu(this);
  pmTratamento->setObjectName("pmTratamento");
  miConfirmarLocalizacao = pmTratamento->addAction(QStringLiteral("Confirmar Localização"));
  miConfirmarLocalizacao->setObjectName("miConfirmarLocalizacao");
  miConfirmarEndereco = pmTratamento->addAction(QStringLiteral("Confirmar Endereço"));
  miConfirmarEndereco->setObjectName("miConfirmarEndereco");
  miIgnorarTodos = pmTratamento->addAction(QStringLiteral("Ignorar Todos"));
  miIgnorarTodos->setObjectName("miIgnorarTodos");
  const auto acao = [this](const char* nome, const QString& texto) {
    QAction* a = pmTratamento->addAction(texto);
    a->setObjectName(nome);
    return a;
  };
  miTratarInconformidade = acao("miTratarInconformidade", QStringLiteral("Tratar Inconformidade"));
  miConfirmarTratamento = acao("miConfirmarTratamento", QStringLiteral("Confirmar Tratamento"));
  miIgnorarChamado = acao("miIgnorarChamado", QStringLiteral("Ignorar Chamado"));
  miManterChamado = acao("miManterChamado", QStringLiteral("Manter Chamado"));
  miManterTodos = acao("miManterTodos", QStringLiteral("Manter Todos"));
  miAlterarItinerario = acao("miAlterarItinerario", QStringLiteral("Alterar Itinerário"));
  miTransferirServico = pmTratamento->addMenu(QStringLiteral("Transferir Serviço"));
  miTransferirServico->setObjectName("miTransferirServico");
  const auto grade = [&](QGroupBox*& gb, QTableWidget*& g, const char* nomeBox, const char* nome) {
    gb = new QGroupBox(pnlGrids);
    gb->setObjectName(nomeBox);
    auto* l = new QVBoxLayout(gb);
    l->setContentsMargins(2, 2, 2, 2);
    g = new QTableWidget(gb);
    g->setObjectName(nome);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    // The pointer is copied for the lambda, which runs long after this helper has returned.
    QTableWidget* alvo = g;
    connect(g, &QWidget::customContextMenuRequested, this, [this, alvo](const QPoint& p) {
      PrepararMenu(alvo);
      // A scroll area reports the menu position relative to its viewport, so it is the viewport
      // that converts it to screen coordinates.
      pmTratamento->popup(alvo->viewport()->mapToGlobal(p));
    });
    l->addWidget(g);
    lg->addWidget(gb, 1);
  };
  grade(gbTop, grdTop, "gbTop", "grdTop");
  grade(gbMid, grdMid, "gbMid", "grdMid");
  grade(gbBottom, grdBottom, "gbBottom", "grdBottom");
  gbBottom->setVisible(false);
  pnlGrids->setVisible(false);
  // Takes the map page out of the vertical layout and puts it back in a row of its own, with the
  // grids' panel at its side. Only the map stretches.
  if (auto* lp = qobject_cast<QVBoxLayout*>(pnlRastreamento->layout())) {
    lp->removeWidget(Pagina());
    auto* h = new QHBoxLayout();
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(Pagina(), 1);
    h->addWidget(pnlGrids);
    lp->addLayout(h, 1);
  }
  // Each change of sector restarts the half second, so running down the list with the arrow keys
  // draws only the sector where the user stops.
  tmrGrid = new QTimer(this);
  tmrGrid->setObjectName("tmrGrid");
  tmrGrid->setSingleShot(true);
  tmrGrid->setInterval(500);
  connect(tmrGrid, &QTimer::timeout, this, [this] { MostrarSetor(); });
  // Fallback for a page that does not answer a measurement: it unlocks the grids.
  // MostrarItinerario gives it its interval when it starts it.
  tmrItinerario = new QTimer(this);
  tmrItinerario->setObjectName("tmrItinerario");
  tmrItinerario->setSingleShot(true);
  connect(tmrItinerario, &QTimer::timeout, this, [this] { HabilitarGrids(true); });
  // Moving between columns of the same row changes nothing, so only a new row counts. The same
  // test is used for the middle grid, which has no delay.
  connect(grdTop, &QTableWidget::currentCellChanged, this, [this](int l, int, int la, int) {
    if (l != la) tmrGrid->start();
  });
  connect(grdMid, &QTableWidget::currentCellChanged, this, [this](int l, int, int la, int) {
    if (l != la) MostrarServico();
  });
  // The lower grid has two uses. After the distribution its rows are the visits of an itinerary;
  // during the address treatment they are the candidates of one service, and the row number is the
  // candidate's number.
  connect(grdBottom, &QTableWidget::cellClicked, this, [this](int linha, int) {
    if (Distribuido) {
      // A service of the itinerary shown: its balloon at its visit.
      const QTableWidgetItem* item = grdBottom->item(linha, 0);
      if (const lote::TServicoLote* s = item ? Servico(item->data(Qt::UserRole).toInt()) : nullptr)
        ExecJSBrowser("openInfoItinerario", Json::array({s->Ordem}));
      return;
    }
    if (!TratandoEnderecos) return;
    ExecJSBrowser("esconderEnderecos", Json::array());
    ExecJSBrowser("destacarEndereco", Json::array({ServicoAtual(), linha}));
  });
  // The current service is looked up when the command runs, not when the menu was built.
  connect(miConfirmarLocalizacao, &QAction::triggered, this, [this] { ConfirmarLocalizacao(ServicoAtual()); });
  connect(miConfirmarEndereco, &QAction::triggered, this, [this] {
    if (grdBottom->currentRow() >= 0) ConfirmarEndereco(ServicoAtual(), grdBottom->currentRow());
  });
  connect(miIgnorarTodos, &QAction::triggered, this, [this] { IgnorarTodos(SetorAtual()); });
  connect(miTratarInconformidade, &QAction::triggered, this, [this] { TratarInconformidade(SetorAtual()); });
  connect(miConfirmarTratamento, &QAction::triggered, this, [this] { ConfirmarTratamento(); });
  connect(miIgnorarChamado, &QAction::triggered, this, [this] { IgnorarChamado(ServicoAtual()); });
  connect(miManterChamado, &QAction::triggered, this, [this] { ManterChamado(ServicoAtual()); });
  connect(miManterTodos, &QAction::triggered, this, [this] { ManterTodos(); });
  // Reads the middle grid directly, since after the distribution its rows are itineraries and
  // ServicoAtual refers to the lower grid.
  connect(miAlterarItinerario, &QAction::triggered, this, [this] {
    const QTableWidgetItem* i = grdMid->currentRow() >= 0 ? grdMid->item(grdMid->currentRow(), 0) : nullptr;
    if (i) AlterarItinerario(i->data(Qt::UserRole).toInt());
  });
  // The choice of the batch is a replaceable function. Whatever is put here must leave the table
  // on the chosen record and return true, or return false to give up.
  EscolherLote = [this](Tabela& lotes) {
    TfrmDistribuidorLotes d(this, lotes);
    return d.exec() == QDialog::Accepted;
  };
  // The checks run once the screen's owner has set it up, as its creation did.
  QTimer::singleShot(0, this, [this] { Criar(); });
}

TfrmRoteirizadorLote::~TfrmRoteirizadorLote() = default;

// Closes the screen, with a message if there is one. The close is queued, so the method that
// called this can return before the window goes.
void TfrmRoteirizadorLote::Encerrar(const QString& mensagem) {
  // Set before the message is shown: while that is open the page may become ready, and
  // CarregarLote has to find the screen already given up.
  encerrada_ = true;
  if (!mensagem.isEmpty()) cliente::Mensagem(mensagem, this);
  QTimer::singleShot(0, this, [this] { close(); });
}

// Chooses the batch and opens its services. Every empty result on the way ends the screen with its
// own message; an exception is shown and ends it too.
void TfrmRoteirizadorLote::Criar() {
  try {
    qrySetores.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qrySetores.Abrir();
    if (qrySetores.Vazia()) return Encerrar(QStringLiteral("Não há nenhum grupo de colaboradores habilitado."));
    Log(QStringLiteral("qrySetores : %1").arg(qrySetores.QuantidadeRegistros()));
    qryLote.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryLote.Abrir();
    if (qryLote.Vazia()) return Encerrar(QStringLiteral("Não há nenhum lote a ser importado."));
    // A single batch is only announced; with several the user chooses. Either way the table's
    // current record is the batch, and the date and code are read from it below.
    if (qryLote.QuantidadeRegistros() == 1) {
      qryLote.Primeiro();
      cliente::Mensagem(QString::fromStdString(fmt::format(
                            "Encontrado lote de {} serviços para o dia {}.", Inteiro(qryLote, "NR_SERVICOS"),
                            plataforma::FormatarDataHora("dd/mm/yyyy", Numero(qryLote, "DATA_PROGRAMACAO")))),
                        this);
    } else {
      cliente::Mensagem(
          QStringLiteral("Há mais de um lote a ser importado. Por favor escolha qual você deseja distribuir agora."),
          this);
      qryLote.Primeiro();
      // Giving up the choice closes the screen without a further message.
      if (!EscolherLote || !EscolherLote(qryLote)) return Encerrar({});
    }
    DataProgramacao = Numero(qryLote, "DATA_PROGRAMACAO");
    // A code other than 0 is also the sign for CarregarLote that a batch has been chosen.
    CodigoLote = Inteiro(qryLote, "CODIGO");
    Log(QStringLiteral("DataProgramacao : %1")
            .arg(QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy", DataProgramacao))));
    Log(QStringLiteral("CodigoLote : %1").arg(CodigoLote));
    qryLoteOS.DefinirParametro("CODIGOLOTE", CodigoLote);
    qryLoteOS.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryLoteOS.Abrir();
    Log(QStringLiteral("qryLoteOS.RecordCount : %1").arg(qryLoteOS.QuantidadeRegistros()));
    if (qryLoteOS.Vazia())
      return Encerrar(QString::fromStdString(fmt::format("Não há nenhum serviço no lote do dia {}.",
                                                         plataforma::FormatarDataHora("dd/mm/yyyy", DataProgramacao))));
    // The server refreshes the day's collaborators meanwhile; the loading waits for its answer
    // before it reads them.
    proxyDB_ = ServidorDataBase_Async::CoServidorDB_Async::Create(dm_.CanalTCP_DB());
    proxyDB_->Invoke_GetColaboradoresVastor(DataProgramacao);
  } catch (const std::exception& e) {
    cliente::Mensagem(QStringLiteral("Erro em TfrmRoteirizadorLote.FormCreate -> %1").arg(QString::fromUtf8(e.what())),
                      this);
    Encerrar({});
    return;
  }
  // The window is shown (and its page loads) while the user reads the batch's message: a page
  // that became ready meanwhile found no batch yet, so the loading starts here.
  CarregarLote();
}

// The page has become ready. If Criar has not chosen a batch yet, CarregarLote returns at once and
// Criar calls it again at its end.
void TfrmRoteirizadorLote::AtivarBrowser(const QString& tipo) {
  TfrmRastreamentoWeb::AtivarBrowser(tipo);
  CarregarLote();
}

void TfrmRoteirizadorLote::CarregarLote() {
  // Both the page and the batch are needed, whichever came last.
  if (!PaginaAtiva() || encerrada_ || carregado_ || CodigoLote == 0) return;
  // Marked before the wait below, which processes events: a second call arriving from there must
  // not load the batch twice.
  carregado_ = true;
  if (proxyDB_) {
    // Its answer says nothing the screen uses: the collaborators are read once it came (or once
    // the request's time-out passed). The gauge turns meanwhile, wrapping at its end.
    const auto proxy = proxyDB_;
    // The window may be closed and destroyed while events are processed. The pointer turns null
    // then, and the local copy of the proxy keeps the loop from reading a member.
    QPointer<TfrmRoteirizadorLote> viva(this);
    Aguarde->Mostrar(100);
    Aguarde->SetMensagem(QStringLiteral("Carregando Configuração dos Colaboradores"));
    // The limit is the request's own time-out, measured on a clock that a change of the system
    // time does not affect.
    const auto limite = std::chrono::steady_clock::now() + proxy->RequestTimeout();
    while (!proxy->AnswerReceived() && std::chrono::steady_clock::now() < limite) {
      QProgressBar* g = Aguarde->Progresso;
      g->setValue(g->value() >= g->maximum() ? 0 : g->value() + 1);
      // Processing events can return early when there are none. Sleeping until this moment makes
      // each turn last about 100 ms, so the gauge moves evenly and the loop does not keep the
      // processor busy.
      const auto ate = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
      // The window is gone: no member may be touched any more.
      if (!viva) return;
      if (!proxy->AnswerReceived()) std::this_thread::sleep_until(ate);
    }
    Aguarde->Fechar();
    // Remembers whether the answer came or the time ran out; the loading goes on in both cases.
    colaboradoresRespondidos_ = proxy->AnswerReceived();
  }
  // Sectors first: the services are matched against Areas and the polygons in setores_.
  CarregarAreas();
  CarregarServicos();
}

// Reads each sector with its polygons, collaborators and their service types, and draws them on
// the page. One entry per sector goes to Areas and one to setores_.
void TfrmRoteirizadorLote::CarregarAreas() {
  Aguarde->Mostrar(qrySetores.QuantidadeRegistros());
  Aguarde->SetMensagem(QStringLiteral("Carregando Áreas"));
  try {
    Tabela areas("RoteirizadorLote.Setores.Areas", dm_.RemoteAdapterDB());
    Tabela vertices("RoteirizadorLote.Setores.Areas.Coordenadas", dm_.RemoteAdapterDB());
    Tabela colaboradores("RoteirizadorLote.Setores.Colaboradores", dm_.RemoteAdapterDB());
    Tabela tipos("RoteirizadorLote.Setores.Colaboradores.Servicos", dm_.RemoteAdapterDB());
    // The four detail tables are reopened for each parent record, with the parent's keys and the
    // company, which is common to all.
    const auto abrir = [this](Tabela& t, std::initializer_list<std::pair<const char*, Valor>> ps) {
      t.Fechar();
      for (const auto& [n, v] : ps) t.DefinirParametro(n, v);
      t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      t.Abrir();
    };
    int cor = 0;
    for (qrySetores.Primeiro(); !qrySetores.Eof(); qrySetores.Proximo()) {
      auto s = std::make_unique<web::GSetor>();
      s->Codigo = Inteiro(qrySetores, "CODIGOSETOR");
      s->Descricao = Texto(qrySetores, "SETOR");
      // The colour goes between quotes because it becomes part of a script text. The counter
      // advances once per sector, so the ninth sector gets the first colour again.
      const std::string corSetor = std::string("\"") + CorSetor(cor++) + "\"";
      abrir(areas, {{"CODIGOSETOR", s->Codigo}});
      for (areas.Primeiro(); !areas.Eof(); areas.Proximo()) {
        abrir(vertices, {{"CODIGOAREA", Inteiro(areas, "CODIGO")}});
        auto p = std::make_unique<web::GPolygon>(vertices, "{fillcolor:" + corSetor + "}");
        p->Codigo = Inteiro(areas, "CODIGO");
        s->Areas.Add(std::move(p));
      }
      lote::TSetorLote a;
      a.Codigo = s->Codigo;
      a.Descricao = s->Descricao;
      a.Identificador = Texto(qrySetores, "IDENTIFICADOR");
      a.Municipio = Texto(qrySetores, "MUNICIPIO");
      // Coordinates are stored as whole millionths of a degree: -23550520 becomes -23.55052. The
      // same conversion is used for the centre and the collaborators.
      a.Lat = Numero(qrySetores, "LATITUDE") / 1e6;
      a.Lng = Numero(qrySetores, "LONGITUDE") / 1e6;
      a.CentroLat = Numero(qrySetores, "CENTRO_LATITUDE") / 1e6;
      a.CentroLng = Numero(qrySetores, "CENTRO_LONGITUDE") / 1e6;
      ExecJSBrowser("addEncontro", Json::array({Posicao(a.Lat, a.Lng)}));
      // The day is passed without its time: 45000.75 becomes 45000.
      abrir(colaboradores,
            {{"CODIGOGRUPO", Inteiro(qrySetores, "CODIGOGRUPO")}, {"DATA", std::floor(DataProgramacao)}});
      Log(QStringLiteral("qryColaboradores.RecordCount : %1").arg(colaboradores.QuantidadeRegistros()));
      for (colaboradores.Primeiro(); !colaboradores.Eof(); colaboradores.Proximo()) {
        const std::string matricula = Texto(colaboradores, "MATRICULA");
        abrir(tipos, {{"CODIGOMOTORISTA", Inteiro(colaboradores, "CODIGOMOTORISTA")}});
        // A collaborator without service types can take no service. "Yes" goes on without them;
        // "No" ends the screen, and since encerrada_ is then set, CarregarServicos does nothing.
        if (tipos.Vazia()) {
          const bool continuar = PerguntarSimNao(
              QString::fromStdString(fmt::format("Colaborador {} não tem nenhum tipo de serviço habilitado\nDeseja "
                                                 "continuar assim mesmo?",
                                                 matricula)),
              this);
          if (!continuar) {
            Encerrar({});
            return;
          }
          continue;
        }
        const double inicio = Numero(colaboradores, "JORNADA_INICIO"), fim = Numero(colaboradores, "JORNADA_FIM");
        // Times are fractions of a day and the twelfth taken off is two hours: a shift from 08:00
        // to 18:00 (0.3333 to 0.75) leaves 0.3333, which is eight hours.
        const double periodo = fim - inicio - 1.0 / 12;
        Colaboradores.push_back({a.Codigo, matricula});
        ColaboradoresSetor.push_back({.CodigoArea = a.Codigo,
                                      .Matricula = matricula,
                                      .Lat = Numero(colaboradores, "LATITUDE") / 1e6,
                                      .Lng = Numero(colaboradores, "LONGITUDE") / 1e6,
                                      .JornadaInicio = inicio,
                                      .JornadaTermino = fim,
                                      .JornadaPeriodo = periodo});
        ExecJSBrowser(
            "addColaborador",
            Json::array({Posicao(Numero(colaboradores, "LATITUDE") / 1e6, Numero(colaboradores, "LONGITUDE") / 1e6),
                         matricula}));
        // One entry per service type the collaborator handles. The balancing and the circuits find
        // them again by sector and registration together.
        for (tipos.Primeiro(); !tipos.Eof(); tipos.Proximo()) {
          distribuicao::TTipoColaborador t;
          t.CodigoArea = a.Codigo;
          t.Matricula = matricula;
          t.Servico = Texto(tipos, "DESCRICAO");
          t.Max = distribuicao::MaximoAtendimentos(Inteiro(tipos, "NR_ATENDIMENTOS"));
          t.TempoDisponivel = periodo;
          TiposColaboradores.push_back(t);
        }
      }
      // This counts every record read, including collaborators passed over for having no service
      // type.
      a.TotalColaboradores = colaboradores.QuantidadeRegistros();
      // Both lists receive their entry here, one after the other, so that the index IndiceArea
      // finds in Areas is also the sector's index in setores_.
      Areas.push_back(a);
      setores_.Add(std::move(s));
      Aguarde->Incrementar();
    }
    // A batch whose sectors have no vertices has an empty box, and the map then keeps its view.
    if (auto caixa = setores_.GetBounds(); !caixa->Vazio())
      ExecJSBrowser(
          "zoomBounds",
          Json::array({Json{{"sw", web::PosicaoJSON(caixa->SouthWest)}, {"ne", web::PosicaoJSON(caixa->NorthEast)}}}));
    for (int i = 0; i < setores_.Count(); ++i)
      ExecJSBrowser("addSetor", Json::array({setores_.GetItem(i)->ToJSON(10)}));
  } catch (const std::exception& e) {
    Log(QStringLiteral("TfrmRoteirizadorLote.CarregarAreas %1").arg(QString::fromUtf8(e.what())));
  }
  Aguarde->Fechar();
}

// Reads the batch's services, draws them and decides the next stage: address lookup if a position
// is still open, balancing otherwise. It does nothing once the screen is closing.
void TfrmRoteirizadorLote::CarregarServicos() {
  if (encerrada_) return;
  Aguarde->Mostrar(qryLoteOS.QuantidadeRegistros());
  Aguarde->SetMensagem(QStringLiteral("Carregando Lote"));
  try {
    // Missing deadlines are filled in the table itself first, because the services are built from
    // its rows.
    lote::AplicarPrazosPadrao(qryLoteOS, DataProgramacao);
    Servicos = lote::CarregarServicos(qryLoteOS, Areas, setores_,
                                      [this](const std::string& t) { Log(QString::fromStdString(t)); });
    for (const auto& s : Servicos) ExecJSBrowser("addCliente", Json::array({s.AreaCodigo, Posicao(s.Lat, s.Lng), 0}));
  } catch (const std::exception& e) {
    Log(QStringLiteral("TfrmRoteirizadorLote.CarregarServicos %1").arg(QString::fromUtf8(e.what())));
  }
  Aguarde->Fechar();
  // One transfer target per sector; with fewer than two there is nowhere to transfer to.
  miTransferirServico->clear();
  // The menu entry stays but is disabled when there is no other sector.
  miTransferirServico->setEnabled(Areas.size() >= 2);
  if (Areas.size() >= 2)
    for (const auto& a : Areas) {
      QAction* item = miTransferirServico->addAction(QString::fromStdString(a.Descricao));
      item->setObjectName(QStringLiteral("miTransferirServico") +
                          QString::fromStdString(web::RemoverAcentos(a.Descricao)).remove(' '));
      item->setData(a.Codigo);
      const int codigo = a.Codigo;
      // The target sector is fixed for each entry, whereas the service is the one selected when
      // the entry is clicked.
      connect(item, &QAction::triggered, this, [this, codigo] { TransferirServico(ServicoAtual(), codigo); });
    }
  if (Servicos.empty()) return Encerrar(QStringLiteral("Não há serviço para as áreas habilitadas."));
  // Positions still to treat are looked up first; the balancing comes after the treatment.
  const bool tratar = std::any_of(Servicos.begin(), Servicos.end(), [](const auto& s) { return !s.Ok; });
  if (tratar)
    VerificarEnderecos();
  else
    BalancearServicos();
}

// ------------------------------------------------------------------ address verification

lote::TServicoLote* TfrmRoteirizadorLote::Servico(int id) {
  // The result points into Servicos, so it stops being valid when a service is added or removed.
  // Look it up again after such a change.
  for (auto& s : Servicos)
    if (s.Id == id) return &s;
  return nullptr;
}

// The result points into Areas, which grows only in CarregarAreas, so it stays valid during the
// later stages.
lote::TSetorLote* TfrmRoteirizadorLote::Area(int codigo) {
  for (auto& a : Areas)
    if (a.Codigo == codigo) return &a;
  return nullptr;
}

// Position of the sector, usable in setores_ as well; -1 for an unknown code, which callers must
// test before indexing.
int TfrmRoteirizadorLote::IndiceArea(int codigo) const {
  for (size_t i = 0; i < Areas.size(); ++i)
    if (Areas[i].Codigo == codigo) return static_cast<int>(i);
  return -1;
}

// Writes the service's position and irregularity code to its row of the batch. A service whose row
// is not found is left out without an error.
void TfrmRoteirizadorLote::GravarPosicaoOrdem(const lote::TServicoLote& s, bool enviar) {
  if (!qryLoteOS.Localizar("CODIGO", {Valor(s.Codigo)})) return;
  qryLoteOS.Editar();
  // Back to millionths of a degree. Rounding matters: a product such as 23550519.9999 would lose
  // one unit if it were simply cut.
  qryLoteOS.DefinirValor("LATITUDE", Valor(static_cast<long long>(std::llround(s.Lat * 1e6))));
  qryLoteOS.DefinirValor("LONGITUDE", Valor(static_cast<long long>(std::llround(s.Lng * 1e6))));
  qryLoteOS.DefinirValor("INCONFORMIDADE", Valor(s.Inconformidade));
  qryLoteOS.Gravar();
  // With `enviar` the change goes to the server now; otherwise it waits in the table for the save.
  if (enviar) qryLoteOS.AplicarAtualizacoes();
}

// Asks the page for an address and waits for it here. Events are processed meanwhile because the
// page's answer arrives through them. The result is empty when no usable answer came.
QString TfrmRoteirizadorLote::BuscarEnderecoPagina(const QString& texto) {
  QFuture<QString> f = ExecJSBrowser("getEndereco", Json::array({texto.toStdString()}));
  const auto limite = std::chrono::steady_clock::now() + EsperaEndereco;
  while (!f.isFinished() && std::chrono::steady_clock::now() < limite)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Counts the lookups in a row that got no answer in time; VerificarEnderecos uses the count to
  // stop asking the page.
  if (!f.isFinished()) {
    ++FalhasPagina;
    Log(QStringLiteral("BuscarEnderecoPagina: a página não respondeu (%1)").arg(FalhasPagina));
    return {};
  }
  // Any answer, even one without an address, starts the count again.
  FalhasPagina = 0;
  // The page answers {ok, endereco}; the candidates are "endereco".
  const Json r = Json::parse(f.result().toStdString(), nullptr, false);
  // The text is parsed without exceptions, so a malformed answer turns into a value that is not an
  // object and ends here like one without the field.
  if (!r.is_object() || !r.contains("endereco") || !r["endereco"].is_string()) return {};
  return QString::fromStdString(r["endereco"].get<std::string>());
}

// Second source for an address, asked through the MapLink proxy. With no proxy, no answer in time
// or an error the text is empty, which the caller takes as no candidates.
std::string TfrmRoteirizadorLote::GetEnderecosMaplink(const std::string& endereco, const std::string& estado,
                                                      const std::string& cidade, const std::string& numero) {
  if (!ServidorMapLink) return {};
  try {
    ServidorDataBase_Intf::TEndereco e;
    e.Estado = estado;
    e.Cidade = cidade;
    e.Endereco = endereco;
    e.Numero = numero;
    ServidorMapLink->Invoke_BuscarGeocode(&e, false, "TfrmRoteirizadorLote.GetEnderecosMaplink");
    // The wait is limited to the same time a lookup in the page may take.
    if (!AguardarResposta(TEsperaLimitada{*ServidorMapLink, EsperaEndereco}, std::chrono::milliseconds(50),
                          EsperaMensagens::Com))
      return {};
    return ServidorMapLink->Retrieve_BuscarGeocode();
  } catch (const std::exception& ex) {
    Log(QStringLiteral("TfrmRoteirizadorLote.GetEnderecosMaplink %1").arg(QString::fromUtf8(ex.what())));
    return {};
  }
}

// Looks up each service that has no accepted position, in the page first and then in MapLink. One
// candidate is taken, several are left for the user, and none sends the service to the centre of
// its sector. If everything ends accepted the balancing follows at once; otherwise the treatment
// begins.
void TfrmRoteirizadorLote::VerificarEnderecos() {
  Aguarde->Mostrar(static_cast<int>(Servicos.size()));
  Aguarde->SetMensagem(QStringLiteral("Verificando Endereços"));
  try {
    for (auto& s : Servicos) {
      Aguarde->Incrementar();
      if (s.Ok) continue;
      lote::TSetorLote* a = Area(s.AreaCodigo);
      const int indice = IndiceArea(s.AreaCodigo);
      // Without its sector there are no polygons or counters to work with, so the service stays
      // open.
      if (!a || indice < 0) continue;
      std::vector<lote::TCandidato> candidatos;
      // After six lookups in a row without an answer the page is no longer asked, so that the
      // remaining services do not each wait for the full time.
      if (FalhasPagina <= 5)
        candidatos =
            lote::CandidatosPagina(BuscarEnderecoPagina(QString::fromStdString(fmt::format("{},{} {}-{}", s.Endereco,
                                                                                           s.Numero, s.Cidade, s.UF)))
                                       .toStdString());
      if (candidatos.empty())
        candidatos = lote::CandidatosMapLink(GetEnderecosMaplink(s.Endereco, s.UF, s.Cidade, std::to_string(s.Numero)));
      // A single candidate replaces the position even when it is refused below. The user then
      // treats the service from the position that was found.
      if (candidatos.size() == 1) {
        s.Lat = candidatos[0].Lat;
        s.Lng = candidatos[0].Lng;
        s.SemCoordenadas = false;
        s.Inconformidade = lote::kInconformidadeGeocode;
        ExecJSBrowser("atualizarCliente", Json::array({s.Id, Posicao(s.Lat, s.Lng)}));
        web::GLatLng p;
        web::SetarGLatLng(p, s.Lat, s.Lng);
        const web::GSetor* poligonos = setores_.GetItem(indice);
        s.Dentro = poligonos->Contem(p);
        // Inside a polygon the distance is 0. A sector without polygons has nothing to measure
        // against, so the limit itself stands in for the distance and PosicaoAceita decides on
        // that.
        const double metros = s.Dentro                         ? 0
                              : poligonos->Areas.Itens.empty() ? lote::kLimiteForaDaArea
                                                               : poligonos->MenorDistancia(p);
        // An accepted service passes from "to treat" to "corrected" and "ok" in its sector's
        // counters, and also counts as outside when it lies near the sector but not in it.
        if (lote::PosicaoAceita(s.Dentro, metros)) {
          s.Ok = true;
          a->TotalTratar--;
          a->TotalCorrigido++;
          a->TotalOk++;
          if (!s.Dentro) a->TotalFora++;
        }
        // Sent at once, whether the position was accepted or not.
        GravarPosicaoOrdem(s, true);
      } else if (candidatos.size() > 1) {
        // The candidates are kept in the order found. The lower grid lists them in that order and
        // ConfirmarEndereco finds the choice by its number.
        for (const auto& c : candidatos) {
          Geocodes.push_back({s.Id, c.Texto, c.Lat, c.Lng});
          ExecJSBrowser("setarEndereco", Json::array({s.Id, Posicao(c.Lat, c.Lng), c.Texto}));
        }
      } else {
        // No address anywhere: the service waits at its sector's centre.
        double lat = a->CentroLat, lng = a->CentroLng;
        // A latitude of 0 means the sector has no stored centre. The centre of its polygons' box
        // is used instead, if there is one.
        if (lat == 0) {
          if (auto caixa = setores_.GetItem(indice)->GetBounds(); caixa && !caixa->Vazio()) {
            const web::GLatLng c = caixa->Centro();
            lat = c.Latitude;
            lng = c.Longitude;
          }
        }
        s.Lat = lat;
        s.Lng = lng;
        s.SemCoordenadas = false;
        ExecJSBrowser("atualizarCliente", Json::array({s.Id, Posicao(lat, lng)}));
        // A service placed at the centre counts as inside and accepted, so the user is not asked
        // about it; the irregularity code records how it got its position.
        s.Dentro = s.Ok = true;
        s.Inconformidade = lote::kInconformidadeCentro;
        a->TotalTratar--;
        a->TotalCorrigido++;
        a->TotalOk++;
        // Travels with the save.
        GravarPosicaoOrdem(s, false);
      }
    }
  } catch (const std::exception& e) {
    Log(QStringLiteral("TfrmRoteirizadorLote.VerificarEnderecos %1").arg(QString::fromUtf8(e.what())));
  }
  Aguarde->Fechar();
  ExecJSBrowser("esconderPontos", Json::array());
  const bool resta = std::any_of(Servicos.begin(), Servicos.end(), [](const auto& s) { return !s.Ok; });
  // The screen goes into the treatment only if a service is still open, and FimTratamento takes it
  // out again.
  if (!resta) {
    BalancearServicos();
    return;
  }
  TratandoEnderecos = true;
  AtualizarGrids();
}

// Accepts the service where it stands, without looking at the distance to its sector.
void TfrmRoteirizadorLote::ConfirmarLocalizacao(int id) {
  lote::TServicoLote* s = Servico(id);
  if (!TratandoEnderecos || !s || s->Ok) return;
  lote::TSetorLote* a = Area(s->AreaCodigo);
  if (!a) return;
  // The position 0,0, values that are not numbers and values beyond 90 or 180 degrees cannot be
  // confirmed. The address goes to LocalizarEndereco and the service stays open.
  const bool invalida = (s->Lat == 0 && s->Lng == 0) || !std::isfinite(s->Lat) || !std::isfinite(s->Lng) ||
                        std::abs(s->Lat) > 90 || std::abs(s->Lng) > 180;
  if (invalida) {
    LocalizarEndereco(QString::fromStdString(s->Cidade), QString::fromStdString(s->UF),
                      QString::fromStdString(s->Endereco), QString::number(s->Numero), s->Lat, s->Lng);
    return;
  }
  s->Ok = true;
  a->TotalOk++;
  a->TotalCorrigido++;
  a->TotalTratar--;
  FimTratamento();
}

// Gives the service the position of the candidate chosen in the lower grid. Unlike the automatic
// lookup, the user's choice is accepted however far it lies from the sector.
void TfrmRoteirizadorLote::ConfirmarEndereco(int id, int candidato) {
  lote::TServicoLote* s = Servico(id);
  if (!TratandoEnderecos || !s || s->Ok) return;
  lote::TSetorLote* a = Area(s->AreaCodigo);
  const int indice = IndiceArea(s->AreaCodigo);
  if (!a || indice < 0) return;
  const TGeocode* g = nullptr;
  // Counts only this service's candidates, since the increment runs only when the Id matches. With
  // entries for services 4, 7, 7, candidate 1 of service 7 is the third entry.
  int n = 0;
  for (const auto& c : Geocodes)
    if (c.Id == id && n++ == candidato) g = &c;
  if (!g) return;
  s->Lat = g->Lat;
  s->Lng = g->Lng;
  s->SemCoordenadas = false;
  s->Inconformidade = lote::kInconformidadeGeocode;
  GravarPosicaoOrdem(*s, true);
  web::GLatLng p;
  web::SetarGLatLng(p, s->Lat, s->Lng);
  s->Dentro = setores_.GetItem(indice)->Contem(p);
  s->AreaGeo.clear();
  s->AreaGeoCodigo = 0;
  // A position outside its own sector may lie in another one. The first that contains it is
  // remembered, and MostrarSetor labels it on the map.
  if (!s->Dentro)
    for (int i = 0; i < setores_.Count(); ++i)
      if (i != indice && setores_.GetItem(i)->Contem(p)) {
        s->AreaGeo = setores_.GetItem(i)->Descricao;
        s->AreaGeoCodigo = setores_.GetItem(i)->Codigo;
        break;
      }
  ExecJSBrowser("atualizarCliente", Json::array({s->Id, Posicao(s->Lat, s->Lng)}));
  s->Ok = true;
  a->TotalOk++;
  a->TotalCorrigido++;
  a->TotalTratar--;
  if (!s->Dentro) a->TotalFora++;
  FimTratamento();
}

// Sets aside every open service of the sector. They leave Servicos for Ignorados, so the later
// stages do not see them, but the save still includes them.
void TfrmRoteirizadorLote::IgnorarTodos(int codigoArea) {
  lote::TSetorLote* a = Area(codigoArea);
  if (!TratandoEnderecos || !a) return;
  for (auto it = Servicos.begin(); it != Servicos.end();) {
    if (it->AreaCodigo == codigoArea && !it->Ok) {
      it->Inconformidade = lote::kInconformidadeEndereco;
      it->Alocado = false;
      // Posted in the table only; the change travels with the save.
      if (qryLoteOS.Localizar("CODIGO", {Valor(it->Codigo)})) {
        qryLoteOS.Editar();
        qryLoteOS.DefinirValor("INCONFORMIDADE", Valor(lote::kInconformidadeEndereco));
        qryLoteOS.Gravar();
      }
      ExecJSBrowser("ocultarCliente", Json::array({it->Id}));
      Ignorados.push_back(*it);
      it = Servicos.erase(it);
    } else {
      ++it;
    }
  }
  // Exactly the open services were removed, so their counter is what the total loses: 40 services
  // with 3 open become 37. It has to be subtracted before it is cleared.
  a->Total -= a->TotalTratar;
  a->TotalTratar = 0;
  FimTratamento();
}

// Called after every treated service or sector. While one is open anywhere only the grids are
// refreshed; the last one leads to the balancing.
void TfrmRoteirizadorLote::FimTratamento() {
  const bool resta = std::any_of(Servicos.begin(), Servicos.end(), [](const auto& s) { return !s.Ok; });
  if (resta) {
    AtualizarGrids();
    return;
  }
  ExecJSBrowser("esconderClientes", Json::array());
  BalancearServicos();
}

// Copies sectors, collaborators, types and accepted services into the balancing's own structures,
// runs it and copies the results back. It ends the address treatment and offers "Processar".
void TfrmRoteirizadorLote::BalancearServicos() {
  Aguarde->Mostrar(
      static_cast<int>(std::count_if(Servicos.begin(), Servicos.end(), [](const auto& s) { return s.Ok; })));
  Aguarde->SetMensagem(QStringLiteral("Verificando Serviços"));
  distribuicao::TBalanceamento b;
  for (auto& a : Areas) {
    // A sector's working time is the sum of its collaborators' periods. Without an accepted
    // service it is left at 0.
    distribuicao::TSetorBalanco s{.Codigo = a.Codigo, .Descricao = a.Descricao, .TotalOk = a.TotalOk};
    if (a.TotalOk > 0)
      for (const auto& c : ColaboradoresSetor)
        if (c.CodigoArea == a.Codigo) s.JornadaTotal += c.JornadaPeriodo;
    b.Setores.push_back(s);
  }
  for (const auto& c : ColaboradoresSetor)
    b.Colaboradores.push_back(
        {.CodigoArea = c.CodigoArea, .Matricula = c.Matricula, .JornadaPeriodo = c.JornadaPeriodo});
  b.Tipos = TiposColaboradores;
  for (const auto& s : Servicos)
    if (s.Ok)
      b.Servicos.push_back({.Id = s.Id,
                            .AreaCodigo = s.AreaCodigo,
                            .TipoServico = s.TipoServico,
                            .TempoMaxAtend = s.TempoMaxAtend,
                            .Ok = true});
  distribuicao::BalancearServicos(b);
  // Sectors and collaborators come back by position, so the balancing must neither reorder nor
  // remove them.
  for (size_t i = 0; i < Areas.size(); ++i) {
    Areas[i].JornadaTotal = b.Setores[i].JornadaTotal;
    Areas[i].JornadaUtilizada = b.Setores[i].JornadaUtilizada;
    Areas[i].Capacidade = b.Setores[i].Capacidade;
    ExecJSBrowser("atualizarSetor", Json::array({Areas[i].Codigo, fmt::format("{:.0f}%", Areas[i].Capacidade),
                                                 distribuicao::CorCapacidade(Areas[i].Capacidade)}));
  }
  for (size_t i = 0; i < ColaboradoresSetor.size(); ++i) {
    ColaboradoresSetor[i].QtdeServicos = b.Colaboradores[i].QtdeServicos;
    ColaboradoresSetor[i].JornadaPeriodo = b.Colaboradores[i].JornadaPeriodo;
  }
  TiposColaboradores = b.Tipos;
  // Only accepted services were handed over, so positions do not match here and the Id is used
  // instead.
  for (const auto& r : b.Servicos)
    for (auto& s : Servicos)
      if (s.Id == r.Id) {
        s.Alocado = r.Alocado;
        s.Matricula = r.Matricula;
      }
  // The first excess becomes the current one; code 0 with an empty type means there is none. The
  // middle grid and ManterTodos work on this pair.
  Excessos = b.Excessos;
  excessoArea_ = Excessos.empty() ? 0 : Excessos.front().CodigoArea;
  excessoTipo_ = Excessos.empty() ? std::string() : Excessos.front().Servico;
  Aguarde->Fechar();
  // From here on the service commands of the balanced stage apply, and the grids show capacity
  // where they showed address problems.
  Balanceado = true;
  TratandoEnderecos = false;
  btnProcessar->setVisible(true);
  AtualizarGrids();
}

void TfrmRoteirizadorLote::btnProcessarClick() {
  btnProcessar->setVisible(false);
  DistribuirServicos();
}

// Cuts each sector with accepted services into circuits, one for each collaborator used, routes
// every circuit and draws it. Results go to Servicos (collaborator, order, expected time) and to
// Itinerarios, which keeps only the services' Ids.
void TfrmRoteirizadorLote::DistribuirServicos() {
  Balanceado = false;
  ExecJSBrowser("esconderClientes", Json::array());
  auto servico = [this](int id) -> lote::TServicoLote* {
    for (auto& s : Servicos)
      if (s.Id == id) return &s;
    return nullptr;
  };
  for (auto& a : Areas) {
    if (a.TotalOk <= 0) continue;
    Log(QString::fromStdString("Area : " + a.Descricao));
    Log(QStringLiteral("CodigoArea : %1").arg(a.Codigo));
    // The sector being cut is outlined and shown in its own colour, its itineraries drawn over it.
    ExecJSBrowser("destacarSetor", Json::array({a.Codigo}));
    ExecJSBrowser("atualizarSetor", Json::array({a.Codigo}));
    // Each position is passed both in degrees and as whole millionths; the Id is what links a
    // circuit's service back to Servicos.
    std::vector<distribuicao::TServicoCircuito> sc;
    for (const auto& s : Servicos)
      if (s.AreaCodigo == a.Codigo && s.Ok)
        sc.push_back({.Id = s.Id,
                      .Lat = s.Lat,
                      .Lng = s.Lng,
                      .LatInt = static_cast<int>(std::lround(s.Lat * 1e6)),
                      .LngInt = static_cast<int>(std::lround(s.Lng * 1e6)),
                      .Servico = s.TipoServico,
                      .DataHoraIndicador = s.DataHoraObjetivo});
    std::vector<distribuicao::TColaboradorCircuito> cc;
    // Remembers which collaborators took part, so that their base and shift can be found again
    // when a circuit comes back with only the registration.
    std::vector<const TColaboradorSetor*> origem;
    for (const auto& c : ColaboradoresSetor) {
      if (c.CodigoArea != a.Codigo) continue;
      distribuicao::TColaboradorCircuito x{
          .Matricula = c.Matricula, .Lat = c.Lat, .Lng = c.Lng, .QtdeServicos = c.QtdeServicos};
      // The quantities per type come from the balancing, including services the user chose to
      // keep.
      for (const auto& t : TiposColaboradores)
        if (t.CodigoArea == a.Codigo && t.Matricula == c.Matricula) x.Tipos.push_back({t.Servico, t.Qtde});
      cc.push_back(std::move(x));
      origem.push_back(&c);
    }
    if (sc.empty()) {
      cliente::Mensagem(QString::fromStdString(fmt::format("Não há chamados para a área {}", a.Descricao)), this);
      continue;
    }
    if (cc.empty()) {
      const bool continuar =
          PerguntarSimNao(QString::fromStdString(fmt::format(
                              "Não há colaboradores na área: {}\nDeseja continuar assim mesmo?", a.Descricao)),
                          this);
      // No stops the distribution here: nothing is saved of a distribution left half-way.
      if (!continuar) {
        Aguarde->Fechar();
        return;
      }
      // Without collaborators the sector's services are set aside, so they are still saved, and
      // its totals drop to 0.
      for (auto it = Servicos.begin(); it != Servicos.end();)
        if (it->AreaCodigo == a.Codigo) {
          Ignorados.push_back(*it);
          it = Servicos.erase(it);
        } else {
          ++it;
        }
      a.Total = a.TotalOk = 0;
      continue;
    }
    Aguarde->Mostrar(static_cast<int>(cc.size()));
    Aguarde->Progresso->setMaximum(static_cast<int>(cc.size()));
    // The average is services divided by collaborators: 45 services for 6 collaborators show as
    // 7.50.
    Aguarde->SetMensagem(QString::fromStdString(fmt::format(
        "Distribuindo Serviços da Área \"{}\" » {} clientes para {} colaboradores : ~{:.2f} serviços por técnico",
        a.Descricao, sc.size(), cc.size(), static_cast<double>(sc.size()) / static_cast<double>(cc.size()))));
    // Each sector has its own try: an error is shown with the sector's name and the next sector is
    // still distributed.
    try {
      const auto r = distribuicao::MontarCircuitos(sc, a.Codigo, a.Descricao, cc,
                                                   [this](const std::string& t) { Log(QString::fromStdString(t)); });
      for (const auto& circuito : r.Circuitos) {
        const TColaboradorSetor* col = nullptr;
        for (const auto* c : origem)
          if (c->Matricula == circuito.Matricula) col = c;
        // The route begins at the sector's meeting point and ends at the collaborator's base. If
        // the circuit's registration matches nobody, the meeting point serves as base too.
        distribuicao::TCircuitoColaborador rc{.Matricula = circuito.Matricula,
                                              .EncontroLat = a.Lat,
                                              .EncontroLng = a.Lng,
                                              .BaseLat = col ? col->Lat : a.Lat,
                                              .BaseLng = col ? col->Lng : a.Lng,
                                              .DataProgramacao = std::floor(DataProgramacao),
                                              .HoraInicio = col ? col->JornadaInicio : 0};
        for (const auto& v : circuito.Servicos) {
          // The circuit does not carry the time on site, so it is taken from the batch's service;
          // an unknown one counts as 0.
          const lote::TServicoLote* s = servico(v.Servico.Id);
          rc.Visitas.push_back({.Id = v.Servico.Id,
                                .Lat = v.Servico.Lat,
                                .Lng = v.Servico.Lng,
                                .TempoMaxAtend = s ? s->TempoMaxAtend : 0,
                                .DataHoraIndicador = v.Servico.DataHoraIndicador});
        }
        const auto it = distribuicao::RoteirizarColaborador(rc);
        // The Id is the itinerary's position in the list. The list only grows, so no two
        // itineraries share an Id.
        TItinerario itinerario{.Id = static_cast<int>(Itinerarios.size()),
                               .CodigoArea = a.Codigo,
                               .Matricula = circuito.Matricula,
                               .Roteirizado = it.Roteirizado};
        itinerario.Caminho.assign(it.Caminho.begin(), it.Caminho.end());
        for (const auto& p : it.Visitas) {
          // The visit's order, arrival time and collaborator are written to the service itself,
          // and all later displays read them from there.
          if (lote::TServicoLote* s = servico(p.Id)) {
            s->Matricula = circuito.Matricula;
            s->Ordem = p.Ordem;
            s->DataHoraPrevista = p.DataHoraPrevista;
            s->Alocado = true;
          }
          itinerario.Servicos.push_back(p.Id);
        }
        // Drawing also asks the page for the distance and time, which arrive later in
        // AtualizarItinerario.
        MostrarItinerario(itinerario);
        Itinerarios.push_back(std::move(itinerario));
      }
      // Services no circuit took stay out of the itineraries (code 7 at the save).
      for (const auto& f : r.ForaDosCircuitos)
        if (lote::TServicoLote* s = servico(f.Id)) {
          s->Alocado = false;
          s->Matricula.clear();
        }
    } catch (const std::exception& e) {
      cliente::Mensagem(QString::fromStdString(fmt::format(
                            "Ocorreu o seguinte erro ao Distribuir Serviços da Área {}:\n{}", a.Descricao, e.what())),
                        this);
    }
  }
  Aguarde->Fechar();
  Distribuido = true;
  btnSalvar->setVisible(true);
  btnSalvar->setEnabled(true);
  AtualizarGrids();
}

// Gathers the whole distribution and saves it. The button is disabled first, so it cannot be
// pressed again while the save runs.
void TfrmRoteirizadorLote::btnSalvarClick() {
  btnSalvar->setEnabled(false);
  lote::TDadosSalvar d;
  d.DataProgramacao = DataProgramacao;
  d.CodigoLote = CodigoLote;
  d.CodigoUsuario = dm_.CodigoUsuario();
  d.Setores = Areas;
  d.Colaboradores = Colaboradores;
  // Registrations that received an itinerary go in a list of their own, next to the full list of
  // collaborators.
  for (const auto& i : Itinerarios) d.MatriculasComItinerario.push_back(i.Matricula);
  d.Servicos = Servicos;
  // Services set aside are saved together with the others, each with its own irregularity code.
  for (const auto& s : Ignorados) d.Servicos.push_back(s);
  d.Excessos = Excessos;
  try {
    Tabela resumo("RoteirizadorLote.Resumo", dm_.RemoteAdapterDB());
    Aguarde->Mostrar(static_cast<int>(Itinerarios.size()));
    // The save reports its steps through the two functions; the gauge is held at its maximum even
    // if the number reported goes beyond it.
    lote::SalvarDistribuicao(
        d, qryLoteOS, qryLote, resumo,
        [this](int atual, int total) {
          Aguarde->SetMensagem(QStringLiteral("Salvando Itinerário (%1/%2)").arg(atual).arg(total));
          Aguarde->Progresso->setValue(std::min(atual, Aguarde->Progresso->maximum()));
        },
        [this](const std::string& t) { Log(QString::fromStdString(t)); });
    Aguarde->Fechar();
    // Sent on without waiting for its answer.
    if (proxyDB_) proxyDB_->Invoke_EnviarOSRoterizadaVastor();
    cliente::Mensagem(QStringLiteral("Lote salvo com sucesso."), this);
    btnSalvar->setVisible(false);
  } catch (const std::exception& e) {
    Aguarde->Fechar();
    cliente::Mensagem(QStringLiteral("Ocorreu o seguinte erro: %1").arg(QString::fromUtf8(e.what())), this);
    // Every step of the save can run again: a second "Salvar" completes the work.
    btnSalvar->setEnabled(true);
  }
}

// ------------------------------------------------------------------ excess and changes

namespace {
// A service's cost: its time on site and eight minutes to reach it.
double Custo(const lote::TServicoLote& s) { return s.TempoMaxAtend + 8.0 / 1440; }
}  // namespace

// Recalculates a sector's capacity and shows it on the map with its colour. It must be called
// after the sector's used time has changed.
void TfrmRoteirizadorLote::EnviarCapacidade(lote::TSetorLote& a, const std::string& texto) {
  // A sector without working time keeps its last capacity.
  if (a.JornadaTotal > 0) a.Capacidade = a.JornadaUtilizada / a.JornadaTotal * 100;
  // An empty text stands for the percentage. Callers may pass another label; a single blank is not
  // empty, so it leaves the sector without a visible text.
  ExecJSBrowser("atualizarSetor", Json::array({a.Codigo, texto.empty() ? fmt::format("{:.0f}%", a.Capacidade) : texto,
                                               distribuicao::CorCapacidade(a.Capacidade)}));
}

// Starts the treatment of a sector's excess on the map. It is accepted only between the balancing
// and the distribution.
void TfrmRoteirizadorLote::TratarInconformidade(int codigoArea) {
  const int indice = IndiceArea(codigoArea);
  if (!Balanceado || Distribuido || indice < 0) return;
  ExecJSBrowser("tratarInconformidade", Json::array({codigoArea}));
  const auto caixa = setores_.GetItem(indice)->GetBounds();
  for (int i = 0; i < setores_.Count(); ++i) {
    if (i == indice) continue;
    const auto outra = setores_.GetItem(i)->GetBounds();
    // Neighbours are shown with their capacity, since they could take services over. The test
    // compares the surrounding boxes, so a sector may qualify although its polygons do not touch.
    if (caixa && outra && !caixa->Vazio() && !outra->Vazio() && caixa->Intersecta(*outra))
      EnviarCapacidade(Areas[static_cast<size_t>(i)]);
  }
  // While the treatment lasts the upper grid lists only this sector.
  excessoTratado_ = codigoArea;
  TratandoExcesso = true;
  // The keep commands are offered while a sector's excess is being treated.
  ExibirManter = true;
  ExecJSBrowser("zoomSetores", Json::array());
  AtualizarGrids();
}

// Ends the treatment on the map and in the grids. The excess itself stays open, and the
// distribution is not started.
void TfrmRoteirizadorLote::ConfirmarTratamento() {
  if (!TratandoExcesso) return;
  ExecJSBrowser("finalizarTratamento", Json::array());
  TratandoExcesso = ExibirManter = false;
  AtualizarGrids();
}

// Moves a service to another sector and brings both sectors' counts and capacities up to date.
// Returns 0 when done or when there was nothing to move, and 1 on an error.
int TfrmRoteirizadorLote::AtualizarServico(int idCarga, int codigoSetor) {
  try {
    lote::TServicoLote* s = Servico(idCarga);
    if (!s) return 0;
    lote::TSetorLote* antigo = Area(s->AreaCodigo);
    lote::TSetorLote* novo = Area(codigoSetor);
    // Thrown before any counter is touched, and caught below, where it becomes the result 1.
    if (!novo) throw Exception(fmt::format("Setor {} não encontrado", codigoSetor));
    if (antigo == novo) return 0;
    // As a fraction of a day: 30 minutes on site and 8 on the way make 38/1440, about 0.026. The
    // same amount leaves one sector and enters the other.
    const double custo = Custo(*s);
    if (antigo) {
      antigo->TotalOk--;
      if (!s->Dentro) antigo->TotalFora--;
      antigo->JornadaUtilizada -= custo;
      EnviarCapacidade(*antigo);
    }
    novo->TotalOk++;
    novo->JornadaUtilizada += custo;
    EnviarCapacidade(*novo);
    s->AreaCodigo = novo->Codigo;
    s->Area = novo->Identificador;
    // The sectors' counters and the current sector's services as they now stand.
    AtualizarGrids();
    return 0;
  } catch (const std::exception& e) {
    Log(QStringLiteral("TfrmRoteirizadorLote.AtualizarServico %1").arg(QString::fromUtf8(e.what())));
    return 1;
  }
}

// Moves a balanced service to the sector chosen in the menu, in the counters, on the map and in
// the service itself. The same sector, or an unknown one, changes nothing.
void TfrmRoteirizadorLote::TransferirServico(int id, int codigoDestino) {
  lote::TServicoLote* s = Servico(id);
  if (!s || !Balanceado || Distribuido) return;
  lote::TSetorLote* origem = Area(s->AreaCodigo);
  lote::TSetorLote* destino = Area(codigoDestino);
  const int indiceDestino = IndiceArea(codigoDestino);
  if (!origem || !destino || origem == destino) return;
  const double custo = Custo(*s);
  origem->Total--;
  origem->TotalOk--;
  // Uses the service's place relative to the old sector, so it has to come before Dentro is
  // recalculated for the new one.
  if (!s->Dentro) origem->TotalFora--;
  if (origem->JornadaTotal > 0) origem->JornadaUtilizada -= custo;
  EnviarCapacidade(*origem, origem->Descricao);
  ExecJSBrowser("ocultarCliente", Json::array({s->Id}));
  ExecJSBrowser("setorCliente", Json::array({s->Id, codigoDestino}));
  destino->Total++;
  destino->TotalOk++;
  // The order's sector identifier, so that the save and the grids see it where it went.
  s->Area = destino->Identificador;
  s->AreaCodigo = destino->Codigo;
  web::GLatLng p;
  web::SetarGLatLng(p, s->Lat, s->Lng);
  // Inside or outside is judged again against the target's polygons, and the target's own count
  // follows from it.
  s->Dentro = setores_.GetItem(indiceDestino)->Contem(p);
  if (!s->Dentro) destino->TotalFora++;
  destino->JornadaUtilizada += custo;
  EnviarCapacidade(*destino, destino->Descricao);
  // The first collaborator of each sector carries the count, when the target has one.
  auto primeiro = [this](int area) -> TColaboradorSetor* {
    for (auto& c : ColaboradoresSetor)
      if (c.CodigoArea == area) return &c;
    return nullptr;
  };
  if (TColaboradorSetor* alvo = primeiro(destino->Codigo)) {
    alvo->QtdeServicos++;
    if (TColaboradorSetor* de = primeiro(origem->Codigo)) de->QtdeServicos--;
  }
  AtualizarGrids();
}

// Sets a service aside as excess: it leaves the sector's counts and used time, is hidden on the
// map and goes to Ignorados with the excess code. FimExcesso then decides what comes next.
void TfrmRoteirizadorLote::IgnorarChamado(int id) {
  if (!Balanceado || Distribuido) return;
  const auto it = std::find_if(Servicos.begin(), Servicos.end(), [id](const auto& s) { return s.Id == id; });
  if (it == Servicos.end()) return;
  lote::TSetorLote* a = Area(it->AreaCodigo);
  if (qryLoteOS.Localizar("CODIGO", {Valor(it->Codigo)})) {
    qryLoteOS.Editar();
    qryLoteOS.DefinirValor("INCONFORMIDADE", Valor(lote::kInconformidadeExcesso));
    qryLoteOS.Gravar();
  }
  if (a) {
    a->Total--;
    a->TotalOk--;
    if (!it->Dentro) a->TotalFora--;
    a->JornadaUtilizada -= Custo(*it);
    EnviarCapacidade(*a, " ");
  }
  // Copied before the erase, which makes the iterator useless. The sector and type are taken
  // separately because the copy itself is moved away.
  lote::TServicoLote ignorado = *it;
  ignorado.Inconformidade = lote::kInconformidadeExcesso;
  ignorado.Alocado = false;
  ignorado.Matricula.clear();
  const int area = ignorado.AreaCodigo;
  const std::string tipo = ignorado.TipoServico;
  Ignorados.push_back(std::move(ignorado));
  Servicos.erase(it);
  ExecJSBrowser("ocultarCliente", Json::array({id}));
  // One service less in excess for this sector and type.
  for (auto& e : Excessos)
    if (e.CodigoArea == area && e.Servico == tipo) e.Qtde--;
  FimExcesso(area, tipo);
}

// Keeps an excess service by giving it to the first collaborator of the sector who handles its
// type. The collaborator's maximum is not consulted.
void TfrmRoteirizadorLote::ManterChamado(int id) {
  lote::TServicoLote* s = Servico(id);
  if (!s || s->Alocado || !Balanceado || Distribuido) return;
  for (auto& t : TiposColaboradores) {
    if (t.CodigoArea != s->AreaCodigo || t.Servico != s->TipoServico) continue;
    for (auto& c : ColaboradoresSetor)
      if (c.CodigoArea == t.CodigoArea && c.Matricula == t.Matricula) {
        c.QtdeServicos++;
        t.Qtde++;
        // The type's total follows the collaborator's number of services, counted over all types.
        t.Total = c.QtdeServicos;
        break;
      }
    s->Alocado = true;
    s->Matricula = t.Matricula;
    break;
  }
  // Nobody in the sector handles this type: the service stays in excess and nothing is counted.
  if (!s->Alocado) return;
  const int area = s->AreaCodigo;
  const std::string tipo = s->TipoServico;
  for (auto& e : Excessos)
    if (e.CodigoArea == area && e.Servico == tipo) e.Qtde--;
  FimExcesso(area, tipo);
}

// Keeps every remaining service of the current excess. The sector and type are copied first,
// because ManterChamado can move the screen on to the next excess.
void TfrmRoteirizadorLote::ManterTodos() {
  if (excessoArea_ == 0) return;
  const int area = excessoArea_;
  const std::string tipo = excessoTipo_;
  // The Ids are collected beforehand: keeping a service changes Alocado, and keeping the last one
  // can start the distribution, which may remove services.
  std::vector<int> ids;
  for (const auto& s : Servicos)
    if (s.AreaCodigo == area && s.TipoServico == tipo && !s.Alocado) ids.push_back(s.Id);
  for (int id : ids) {
    // Once the current excess has changed, or the distribution has run, the remaining Ids no
    // longer belong to what the user asked for.
    if (excessoArea_ != area || excessoTipo_ != tipo || Distribuido) break;
    ManterChamado(id);
  }
  // The excess row goes whatever was left of it.
  const auto fim = std::remove_if(Excessos.begin(), Excessos.end(),
                                  [&](const auto& e) { return e.CodigoArea == area && e.Servico == tipo; });
  // If the row is already gone, ManterChamado closed the excess and went on by itself. Otherwise
  // it is removed and FimExcesso called here.
  if (fim != Excessos.end()) {
    Excessos.erase(fim, Excessos.end());
    FimExcesso(area, tipo);
  }
}

// Decides after each kept or ignored service whether the excess of this sector and type is
// finished. When it is, the next one becomes current, and after the last the distribution starts
// without waiting for "Processar".
void TfrmRoteirizadorLote::FimExcesso(int codigoArea, const std::string& tipo) {
  const bool listados = std::any_of(Servicos.begin(), Servicos.end(), [&](const auto& s) {
    return s.AreaCodigo == codigoArea && s.TipoServico == tipo && !s.Alocado;
  });
  const auto e = std::find_if(Excessos.begin(), Excessos.end(),
                              [&](const auto& x) { return x.CodigoArea == codigoArea && x.Servico == tipo; });
  // The excess stays open only while its count is above 0 and an unassigned service of that type
  // is still listed. With a count of 2 but nothing left to list, it is closed.
  if (e != Excessos.end() && e->Qtde > 0 && listados) {
    AtualizarGrids();
    return;
  }
  if (e != Excessos.end()) Excessos.erase(e);
  // The treatment on the map belonged to the finished excess, so it ends and the upper grid lists
  // all sectors again.
  if (TratandoExcesso) {
    ExecJSBrowser("finalizarTratamento", Json::array());
    TratandoExcesso = ExibirManter = false;
  }
  if (Excessos.empty()) {
    excessoArea_ = 0;
    excessoTipo_.clear();
    DistribuirServicos();
    return;
  }
  // The next excess: its sector selected, its services listed.
  excessoArea_ = Excessos.front().CodigoArea;
  excessoTipo_ = Excessos.front().Servico;
  for (int i = 0; i < grdTop->rowCount(); ++i)
    if (grdTop->item(i, 0)->data(Qt::UserRole).toInt() == excessoArea_) {
      // Selected without signals, so the delayed display does not start; AtualizarGrids keeps this
      // row and shows its services at once.
      const QSignalBlocker b(grdTop);
      grdTop->setCurrentCell(i, 0);
    }
  AtualizarGrids();
}

// ------------------------------------------------------------------ grids

namespace {

// Replaces a grid's whole content. Signals are blocked, so callers have to select a row and
// refresh what depends on it themselves.
void Linhas(QTableWidget* g, const QStringList& titulos, const std::vector<std::pair<int, QStringList>>& linhas) {
  const QSignalBlocker b(g);
  g->clear();
  g->setColumnCount(static_cast<int>(titulos.size()));
  g->setHorizontalHeaderLabels(titulos);
  g->setRowCount(static_cast<int>(linhas.size()));
  for (int i = 0; i < static_cast<int>(linhas.size()); ++i)
    for (int c = 0; c < titulos.size(); ++c) {
      // A row with fewer texts than titles gets blank cells, and each cell carries the row's key,
      // so the key can be read from any column.
      auto* item = new QTableWidgetItem(c < linhas[i].second.size() ? linhas[i].second[c] : QString());
      item->setData(Qt::UserRole, linhas[i].first);
      g->setItem(i, c, item);
    }
}

// Key of the selected row, or -1 without one. Itinerary Ids start at 0, so 0 is a valid key.
int Chave(const QTableWidget* g) {
  const int l = g->currentRow();
  const QTableWidgetItem* i = l >= 0 ? g->item(l, 0) : nullptr;
  return i ? i->data(Qt::UserRole).toInt() : -1;
}

QString Q(const std::string& t) { return QString::fromStdString(t); }

}  // namespace

int TfrmRoteirizadorLote::SetorAtual() const { return Chave(grdTop); }
// After the distribution the middle grid lists itineraries, and the services are in the lower one.
int TfrmRoteirizadorLote::ServicoAtual() const { return Distribuido ? Chave(grdBottom) : Chave(grdMid); }

// Rebuilds the upper grid for the current stage and then, through MostrarSetor, the two below it.
// The selected sector is kept by its code, since rows may come and go.
void TfrmRoteirizadorLote::AtualizarGrids() {
  const int atual = SetorAtual();
  std::vector<std::pair<int, QStringList>> linhas;
  int servicos = 0;
  for (const auto& a : Areas) {
    // Summed before the filters, so the title counts the services of every sector.
    servicos += a.Total;
    // During the address treatment sectors with nothing left to treat disappear; during an excess
    // only the treated sector stays.
    if (TratandoEnderecos && a.TotalTratar <= 0) continue;
    if (TratandoExcesso && a.Codigo != excessoTratado_) continue;
    if (TratandoEnderecos)
      linhas.push_back({a.Codigo, {Q(a.Descricao), QString::number(a.TotalTratar), QString::number(a.TotalCorrigido)}});
    else
      linhas.push_back({a.Codigo,
                        {Q(a.Descricao), QString::number(a.TotalColaboradores), QString::number(a.TotalOk),
                         QString::number(a.TotalFora), Q(fmt::format("{:.0f}%", a.Capacidade))}});
  }
  if (TratandoEnderecos) {
    gbTop->setTitle(QStringLiteral("Inconformidades de Endereço"));
    Linhas(grdTop, {QStringLiteral("Área"), QStringLiteral("Inconformidades"), QStringLiteral("Corrigidos")}, linhas);
  } else {
    gbTop->setTitle(Distribuido ? Q(fmt::format("{} Áreas » {} Serviços", linhas.size(), servicos))
                                : QStringLiteral("Balanceamento de Serviços"));
    Linhas(grdTop,
           {QStringLiteral("Área"), QStringLiteral("Colaboradores"), QStringLiteral("Serviços"),
            QStringLiteral("Fora da Área"), QStringLiteral("Capacidade")},
           linhas);
  }
  // The lower grid has something to show in two stages only: candidates while addresses are
  // treated, visits after the distribution.
  gbBottom->setVisible(TratandoEnderecos || Distribuido);
  pnlGrids->setVisible(!linhas.empty());
  // Falls back to the first row when the sector selected before is no longer listed.
  int linha = 0;
  for (int i = 0; i < grdTop->rowCount(); ++i)
    if (grdTop->item(i, 0)->data(Qt::UserRole).toInt() == atual) linha = i;
  {
    const QSignalBlocker b(grdTop);
    if (grdTop->rowCount() > 0) grdTop->setCurrentCell(linha, 0);
  }
  // Called directly because the selection above was made with signals blocked, so the timer did
  // not start.
  MostrarSetor();
}

// Fills the middle grid for the selected sector: its itineraries after the distribution, its
// services before. The first row is then selected and its detail shown.
void TfrmRoteirizadorLote::MostrarSetor() {
  const int codigo = SetorAtual();
  const lote::TSetorLote* a = Area(codigo);
  std::vector<std::pair<int, QStringList>> linhas;
  if (a) ExecJSBrowser("destacarSetor", Json::array({codigo, Balanceado ? 0 : 1}));
  if (Distribuido) {
    for (const auto& i : Itinerarios)
      if (i.CodigoArea == codigo)
        linhas.push_back(
            {i.Id, {Q(i.Matricula), QString::number(i.Servicos.size()), Q(i.DistanciaPrevista), Q(i.TempoPrevisto)}});
    gbMid->setTitle(a ? Q(fmt::format("{} » {} Colaboradores", a->Descricao, linhas.size())) : QString());
    Linhas(
        grdMid,
        {QStringLiteral("Matrícula"), QStringLiteral("Serviços"), QStringLiteral("Distância"), QStringLiteral("Tempo")},
        linhas);
  } else {
    // Markers of the sector shown before are hidden first, then only those listed below are shown.
    ExecJSBrowser("esconderClientes", Json::array());
    // Only the sector of the current excess is reduced to its excess; all others list their
    // services in full.
    const bool excesso = excessoArea_ != 0 && excessoArea_ == codigo && Balanceado;
    for (const auto& s : Servicos) {
      // While addresses are being treated, services already accepted are left out. For an excess
      // only unassigned services of its type remain.
      if (s.AreaCodigo != codigo || (TratandoEnderecos && s.Ok)) continue;
      if (excesso && (s.Alocado || s.TipoServico != excessoTipo_)) continue;
      linhas.push_back({s.Id, {Q(s.CodigoOS), Q(s.TipoServico), Q(s.EnderecoCompletoTexto), Q(s.DataHoraIndicador)}});
      if (Balanceado) {
        ExecJSBrowser("mostrarCliente", Json::array({s.Id, s.Dentro ? "green" : "red"}));
        // The service lies in another sector's polygons, so that sector is labelled on the map
        // with its name.
        if (!s.Dentro && s.AreaGeoCodigo != 0)
          ExecJSBrowser("atualizarSetor", Json::array({s.AreaGeoCodigo, s.AreaGeo, nullptr}));
      }
    }
    if (Balanceado) ExecJSBrowser("zoomSetores", Json::array());
    const int n = static_cast<int>(linhas.size());
    gbMid->setTitle(
        excesso ? Q(lote::TextoContagem(n, "Serviços Excedentes", "1 Serviço Excedente", "Nenhum Serviço Excedente"))
        : TratandoEnderecos ? Q(lote::TextoContagem(n, "Inconformidades de Endereço", "1 Inconformidade de Endereço",
                                                    "Nenhuma Inconformidade de Endereço"))
                            : Q(lote::TextoContagem(n, "Serviços", "1 Serviço", "Nenhum Serviço") +
                                fmt::format(" » {:.0f}%", a ? a->Capacidade : 0.0)));
    Linhas(grdMid,
           {QStringLiteral("Chamado"), QStringLiteral("Tipo"), QStringLiteral("Endereço"), QStringLiteral("Indicador")},
           linhas);
  }
  {
    const QSignalBlocker b(grdMid);
    // A rebuilt grid begins at its first row; the service selected before is not looked for.
    if (grdMid->rowCount() > 0) grdMid->setCurrentCell(0, 0);
  }
  MostrarServico();
}

// Shows the detail of the middle grid's row: the visits of an itinerary, or a service's balloon
// and its address candidates.
void TfrmRoteirizadorLote::MostrarServico() {
  if (Distribuido) {
    // The itinerary's services, in visiting order.
    const int id = Chave(grdMid);
    std::vector<std::pair<int, QStringList>> linhas;
    std::string matricula;
    for (const auto& i : Itinerarios)
      if (i.Id == id) {
        matricula = i.Matricula;
        // Draws the line again, which may lock the two upper grids until the page has measured it.
        MostrarItinerario(i);
        for (int sid : i.Servicos)
          if (const lote::TServicoLote* s = Servico(sid))
            linhas.push_back(
                {s->Id,
                 {QString::number(s->Ordem), Q(s->CodigoOS), Q(s->EnderecoCompletoTexto),
                  s->DataHoraPrevista ? Q(plataforma::FormatarDataHora("hh:nn", *s->DataHoraPrevista)) : QString()}});
      }
    const std::string contagem =
        lote::TextoContagem(static_cast<int>(linhas.size()), "Serviços", "1 Serviço", "Nenhum Serviço");
    gbBottom->setTitle(id >= 0 ? Q("Colaborador " + matricula + " » " + contagem) : Q(contagem));
    Linhas(grdBottom,
           {QStringLiteral("Ordem"), QStringLiteral("Chamado"), QStringLiteral("Endereço"), QStringLiteral("Previsão")},
           linhas);
    return;
  }
  const int id = Chave(grdMid);
  const lote::TServicoLote* s = id >= 0 ? Servico(id) : nullptr;
  // Nothing selected clears the highlight. Otherwise the balloon is opened by Id after the
  // balancing and by visiting order before it.
  if (!s) {
    ExecJSBrowser("destacarCliente", Json::array());
  } else if (Balanceado) {
    ExecJSBrowser("openInfo", Json::array({s->Id}));
  } else {
    ExecJSBrowser("openInfoItinerario", Json::array({s->Ordem}));
  }
  // isVisible is also false while the window itself is hidden, so the stage is tested too and the
  // candidates are filled in that case as well.
  if (!gbBottom->isVisible() && !TratandoEnderecos) return;
  ExecJSBrowser("esconderEnderecos", Json::array());
  std::vector<std::pair<int, QStringList>> linhas;
  // The grid keeps the order of Geocodes, which is what makes the row number the candidate's
  // number. The key of every row is the service's Id.
  for (const auto& g : Geocodes)
    if (s && g.Id == s->Id) linhas.push_back({g.Id, {Q(g.Endereco)}});
  gbBottom->setTitle(
      Q(lote::TextoContagem(static_cast<int>(linhas.size()), "Resultados", "1 Resultado", "Nenhum Resultado")));
  Linhas(grdBottom, {QStringLiteral("Endereço")}, linhas);
}

// Sends the line and the visits to the page, which measures the route and answers later through
// AtualizarItinerario.
void TfrmRoteirizadorLote::MostrarItinerario(const TItinerario& itinerario) {
  Json caminho = Json::array();
  for (const auto& [lat, lng] : itinerario.Caminho) caminho.push_back(Posicao(lat, lng));
  Json ids = Json::array();
  for (int id : itinerario.Servicos) ids.push_back(id);
  ExecJSBrowser("mostrarItinerario", Json::array({itinerario.Id, caminho, ids}));
  // The answer does not say which itinerary it is for, so each request is queued here, even when
  // the distance is already known. Skipping one would give later answers to the wrong itinerary.
  itinerariosMedindo_.push_back(itinerario.Id);
  // Without a distance the user waits for the answer with the grids locked; the timer unlocks them
  // if it does not come.
  if (itinerario.DistanciaPrevista.empty()) {
    HabilitarGrids(false);
    tmrItinerario->start(EsperaItinerario);
  }
}

// Lets the user change an itinerary's services and order. The dialog works on copies, and the
// differences are applied to Servicos, Ignorados and the itinerary once it closes.
void TfrmRoteirizadorLote::AlterarItinerario(int id) {
  auto it = std::find_if(Itinerarios.begin(), Itinerarios.end(), [id](const TItinerario& i) { return i.Id == id; });
  if (!Distribuido || it == Itinerarios.end()) return;
  lote::TEdicaoItinerario edicao;
  edicao.Matricula = it->Matricula;
  // All services set aside are offered, whichever sector they came from.
  edicao.Disponiveis = Ignorados;
  for (int sid : it->Servicos)
    if (const lote::TServicoLote* s = Servico(sid)) edicao.Selecionados.push_back(*s);
  // The dialog needs them in visiting order; services with equal order keep their place.
  std::stable_sort(edicao.Selecionados.begin(), edicao.Selecionados.end(),
                   [](const lote::TServicoLote& a, const lote::TServicoLote& b) { return a.Ordem < b.Ordem; });
  pnlGrids->setVisible(false);
  {
    TfrmDistribuidorItinerario d(this, edicao);
    d.DefinirColaborador(it->Matricula);
    // A function set here takes the place of the dialog's own loop and works on the same edit
    // object.
    if (EditarItinerario)
      EditarItinerario(d);
    else
      d.exec();
  }
  pnlGrids->setVisible(true);
  // Services taken out of the itinerary are set aside: no collaborator, no visit, no arrival
  // (code 7 at the save unless they carry another).
  Ignorados = edicao.Disponiveis;
  // A service in the left-hand list that is still in Servicos was taken out by the user just now;
  // the others had been set aside before and need nothing.
  for (auto& s : Ignorados)
    if (Servico(s.Id)) {
      s.Alocado = false;
      s.DataHoraPrevista.reset();
      Servicos.erase(
          std::find_if(Servicos.begin(), Servicos.end(), [&](const lote::TServicoLote& x) { return x.Id == s.Id; }));
      ExecJSBrowser("ocultarCliente", Json::array({s.Id}));
    }
  // Set-aside services brought in are visited again: the dropping they carried is undone.
  for (auto& s : edicao.Selecionados) {
    // Services that were already visited only take their new order and collaborator from the copy.
    if (lote::TServicoLote* atual = Servico(s.Id)) {
      atual->Ordem = s.Ordem;
      atual->Matricula = s.Matricula;
      continue;
    }
    // Not in Servicos, so it comes from the services set aside: it is assigned again and joins the
    // list below.
    s.Alocado = true;
    if (s.Inconformidade == lote::kInconformidadeEndereco && qryLoteOS.Localizar("CODIGO", {Valor(s.Codigo)})) {
      qryLoteOS.Editar();
      qryLoteOS.DefinirValor("INCONFORMIDADE", Valor(0));
      qryLoteOS.Gravar();
    }
    if (s.Inconformidade == lote::kInconformidadeEndereco || s.Inconformidade == lote::kInconformidadeExcesso)
      s.Inconformidade = 0;
    Servicos.push_back(s);
    ExecJSBrowser("mostrarCliente", Json::array({s.Id, s.Dentro ? "green" : "red"}));
  }
  // The line: meeting point, the services in their new order, the base.
  std::vector<std::pair<double, double>> caminho;
  const lote::TSetorLote* a = Area(it->CodigoArea);
  // The ends of the old line are kept and only the middle is rebuilt: meeting point, A, B, base
  // becomes meeting point, B, A, base. Without an old line the sector's meeting point serves as
  // both ends.
  caminho.push_back(!it->Caminho.empty() ? it->Caminho.front() : std::pair{a ? a->Lat : 0.0, a ? a->Lng : 0.0});
  it->Servicos.clear();
  for (const auto& s : edicao.Selecionados) {
    it->Servicos.push_back(s.Id);
    caminho.emplace_back(s.Lat, s.Lng);
  }
  caminho.push_back(!it->Caminho.empty() ? it->Caminho.back() : caminho.front());
  // Only a line that changed loses its distance and time. Empty texts make MostrarItinerario wait
  // for new ones, while an unchanged line keeps its figures.
  if (caminho != it->Caminho) {
    it->Caminho = std::move(caminho);
    it->DistanciaPrevista.clear();
    it->TempoPrevisto.clear();
  }
  // Its row again, then its services and its line.
  for (int l = 0; l < grdMid->rowCount(); ++l)
    if (grdMid->item(l, 0) && grdMid->item(l, 0)->data(Qt::UserRole).toInt() == id) {
      // The row is selected without signals, since MostrarServico is called once below after all
      // cells are up to date.
      const QSignalBlocker b(grdMid);
      grdMid->setCurrentCell(l, 0);
      if (grdMid->item(l, 1)) grdMid->item(l, 1)->setText(QString::number(it->Servicos.size()));
      for (int c = 2; c < 4 && grdMid->item(l, c); ++c)
        grdMid->item(l, c)->setText(Q(c == 2 ? it->DistanciaPrevista : it->TempoPrevisto));
    }
  MostrarServico();
}

// Locks or unlocks the two upper grids. Unlocking also stops the fallback timer; whoever locks
// them has to start it.
void TfrmRoteirizadorLote::HabilitarGrids(bool sim) {
  if (sim) tmrItinerario->stop();
  grdTop->setEnabled(sim);
  grdMid->setEnabled(sim);
}

// Receives the page's measurement, in metres and seconds, for the oldest itinerary still waiting.
void TfrmRoteirizadorLote::AtualizarItinerario(int distancia, int tempo) {
  // The page answers in the order it was asked; an answer nothing waits for is dropped.
  if (itinerariosMedindo_.empty()) return;
  const int id = itinerariosMedindo_.front();
  itinerariosMedindo_.pop_front();
  // A negative value means there is no measurement: the texts stay as they are, but the request
  // has left the queue and the grids are unlocked all the same.
  if (distancia >= 0 && tempo >= 0)
    for (auto& i : Itinerarios)
      if (i.Id == id) {
        i.DistanciaPrevista = fmt::format("{:.2f} Km", distancia / 1000.0);
        // 5025 seconds give "01h23m", the remaining seconds being dropped; in the line above 12340
        // metres give "12.34 Km".
        i.TempoPrevisto = fmt::format("{:02}h{:02}m", tempo / 3600, tempo % 3600 / 60);
        for (int l = 0; l < grdMid->rowCount(); ++l)
          if (grdMid->item(l, 0) && grdMid->item(l, 0)->data(Qt::UserRole).toInt() == id &&
              grdMid->columnCount() == 4) {
            grdMid->item(l, 2)->setText(Q(i.DistanciaPrevista));
            grdMid->item(l, 3)->setText(Q(i.TempoPrevisto));
          }
      }
  HabilitarGrids(true);
}

// Chooses the commands for the grid clicked and the current stage. The methods behind most
// commands test their stage again, so this only governs what is offered.
void TfrmRoteirizadorLote::PrepararMenu(QTableWidget* grade) {
  miConfirmarLocalizacao->setVisible(grade == grdMid && TratandoEnderecos);
  miConfirmarEndereco->setVisible(grade == grdBottom && TratandoEnderecos);
  miIgnorarTodos->setVisible(grade == grdMid && !Balanceado && !Distribuido);
  miTratarInconformidade->setVisible(grade == grdTop && Balanceado);
  miConfirmarTratamento->setVisible(grade == grdTop && TratandoExcesso);
  miIgnorarChamado->setVisible(grade == grdMid && Balanceado && !Distribuido);
  // The keep commands appear only while a sector's excess is under treatment, which is when
  // ExibirManter is set.
  miManterChamado->setVisible(grade == grdMid && ExibirManter);
  miManterTodos->setVisible(grade == grdMid && ExibirManter);
  miAlterarItinerario->setVisible(grade == grdMid && Distribuido);
  // A submenu is shown or hidden in its parent menu through its action, not through the menu
  // widget itself.
  miTransferirServico->menuAction()->setVisible(grade == grdMid && Balanceado && !Distribuido);
}

// Answers the page's question about a service. The data is at hand, so the future is already
// finished; an unknown Id gives an empty text.
QFuture<QString> TfrmRoteirizadorLote::GetDadosInconformidade(int id) {
  for (const auto& s : Servicos)
    if (s.Id == id) return QtFuture::makeReadyFuture(QString::fromStdString(lote::DadosInconformidade(s)));
  return QtFuture::makeReadyFuture(QString());
}

// ------------------------------------------------------------------ factory

void RegistrarTelaRoteirizadorLote(TdmPrincipal& dm) {
  // The registered function may outlive the data module, so it holds a guarded pointer and not a
  // plain reference.
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmRoteirizadorLote", [modulo](QWidget* dono) -> TfrmFormSkin* {
    // Without the module or a logged-in user no screen is created, and the caller receives null.
    if (!modulo || !modulo->Logado()) return nullptr;
    return new TfrmRoteirizadorLote(dono, *modulo);
  });
}

}  // namespace cliente
