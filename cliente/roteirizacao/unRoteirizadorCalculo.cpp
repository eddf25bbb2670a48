/*
 * Runs one route calculation as a chain of steps on the window's thread, each handing over to the
 * next: btnIniciarClick cleans the stop table, Processar builds the search and its matrix, one of
 * two distance stages fills the gaps, ConcluirDistancias sets the times and IniciarBusca starts
 * the search thread. Both distance stages work on one pair at a time, driven by timers and answers
 * instead of blocking loops, so the user can abort between pairs. The stages share busca_, fase_
 * and the flags abortado_ and encerrado_, which callbacks test because a timer or answer can still
 * arrive after the end. Falhar ends the chain with the window left open, while TerminarBusca and
 * btnAbortarClick close it.
 */
#include "cliente/roteirizacao/unRoteirizadorCalculo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "cliente/comum/uSessaoParceiros.h"
#include "componentes/norvale/NorvaleLogger.h"

namespace cliente {

namespace calc = roteirizacao::uRoteirizadorCalculo;
namespace sdb = ServidorDataBase_Intf;
using tabelas::Valor;

namespace {

// Between one page answer and the next request, as the page's gateway expects.
constexpr int kIntervaloPaginaMs = 700;
constexpr int kIntervaloServicoMs = 500;

// A column the table does not have and a null value both give nullopt. The column is looked up
// first, so ValorCampo is asked only for one that exists.
std::optional<int> Opcional(const tabelas::Tabela& t, const char* campo) {
  if (t.IndiceCampo(campo) < 0) return std::nullopt;
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::nullopt : std::optional<int>(static_cast<int>(v.ComoInteiro()));
}
double Decimal(const tabelas::Tabela& t, const char* campo) {
  if (t.IndiceCampo(campo) < 0) return 0;
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoDecimal();
}
std::string TextoCampo(const tabelas::Tabela& t, const char* campo) {
  if (t.IndiceCampo(campo) < 0) return {};
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}

// The two optional codes keep "absent" apart from 0; the other numbers fall back to 0, so for them
// a null and a stored 0 look the same afterwards. Latitude and longitude are whole millionths of a
// degree, which PedirServico divides by 1e6 before it asks the service.
calc::TLinhaParada LerParada(const tabelas::Tabela& t) {
  calc::TLinhaParada l;
  l.Codigo = Opcional(t, "CODIGO").value_or(0);
  l.Posicao = Opcional(t, "POSICAO").value_or(0);
  l.TipoPonto = TextoCampo(t, "TIPO_PONTO");
  l.Descricao = TextoCampo(t, "DESCRICAO");
  l.CodigoCliente = Opcional(t, "CODIGOCLIENTE");
  l.CodigoReferencia = Opcional(t, "CODIGOREFERENCIA");
  l.JanelaInicio = Decimal(t, "JANELA_INICIO");
  l.JanelaTermino = Decimal(t, "JANELA_TERMINO");
  l.PrioridadeEntrega = Opcional(t, "PRIORIDADE_ENTREGA").value_or(0);
  l.Latitude = Opcional(t, "LATITUDE").value_or(0);
  l.Longitude = Opcional(t, "LONGITUDE").value_or(0);
  l.Permanencia = Decimal(t, "PERMANENCIA");
  return l;
}

}  // namespace

// dm, paradas and matriz are kept as references, so they must outlive the window. The public
// settings are not read here, since the planner sets them after construction; Processar picks them
// up.
TfrmRoteirizadorCalculo::TfrmRoteirizadorCalculo(QWidget* dono, TdmPrincipal& dm, tabelas::Tabela& paradas,
                                                 TDateTime partida, TDateTime retornoMaximo, TDateTime diaItinerario,
                                                 bool usarPagina, double fatorCorrecao,
                                                 sdb::ListaPontosRoterizado& matriz)
    : TfrmFormSkin(dono, "TfrmRoteirizadorCalculo"),
      dm_(dm),
      paradas_(paradas),
      matriz_(matriz),
      diaItinerario_(diaItinerario),
      usarPagina_(usarPagina) {
  setWindowTitle("Roteirizador");
  cfg_.Partida = partida;
  // A return not after the departure gets one day more where the search is built.
  cfg_.RetornoMaximo = retornoMaximo;
  cfg_.FatorCorrecao = fatorCorrecao;

  // The stops as the table holds them now; its position is kept.
  {
    std::vector<calc::TLinhaParada> linhas;
    const tabelas::Marcador m = paradas_.MarcadorAtual();
    for (paradas_.Primeiro(); !paradas_.Eof(); paradas_.Proximo()) linhas.push_back(LerParada(paradas_));
    paradas_.IrParaMarcador(m);
    // Combos, grids and the search work from this snapshot. Rows that btnIniciarClick later
    // deletes from the table do not change it.
    selecao_ = calc::SelecionarParadas(linhas);
  }

  auto* raiz = new QVBoxLayout(this);
  // Builds one group of combo, two buttons and grid, and writes the new widgets into the member
  // pointers passed by reference. Both calls must come before the connect lines and
  // PreencherCombos, which use those pointers.
  auto lista = [this, raiz](const QString& titulo, const char* nomeCombo, const char* nomeGrade, QComboBox*& combo,
                            QTableWidget*& grade, QPushButton*& mais, QPushButton*& menos, const char* nomeMais,
                            const char* nomeMenos) {
    auto* g = new QGroupBox(titulo, this);
    auto* l = new QGridLayout(g);
    combo = new QComboBox(g);
    combo->setObjectName(nomeCombo);
    combo->setMaxVisibleItems(15);
    mais = new QPushButton("+", g);
    mais->setObjectName(nomeMais);
    menos = new QPushButton("-", g);
    menos->setObjectName(nomeMenos);
    // In a dialog an auto-default button can be pressed by Enter; switched off, Enter cannot add
    // or remove a stop by accident.
    for (auto* b : {mais, menos}) b->setAutoDefault(false);
    grade = new QTableWidget(0, 2, g);
    grade->setObjectName(nomeGrade);
    grade->setHorizontalHeaderLabels({"Posição", "Cliente"});
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    l->addWidget(combo, 0, 0);
    l->addWidget(mais, 0, 1);
    l->addWidget(menos, 0, 2);
    l->addWidget(grade, 1, 0, 1, 3);
    l->setColumnStretch(0, 1);
    raiz->addWidget(g, 1);
  };
  lista("Ajustar Posição do Cliente a partir da Origem", "cbxOrdernado", "grdOrdenados", cbxOrdernado, grdOrdenados,
        btnInserir, btnApagar, "btnInserir", "btnApagar");
  lista("Ajustar Posição do Cliente antes do Destino", "CbxOrdernadoFim", "grdOrdenadoFim", CbxOrdernadoFim,
        grdOrdenadoFim, BtnInserirFim, BtnApagarFim, "BtnInserirFim", "BtnApagarFim");
  lblProgresso = new QLabel(this);
  lblProgresso->setObjectName("lblProgresso");
  raiz->addWidget(lblProgresso);
  pbProgresso = new QProgressBar(this);
  pbProgresso->setObjectName("pbProgresso");
  pbProgresso->setValue(0);
  raiz->addWidget(pbProgresso);
  lblTempoCalculado = new QLabel(this);
  lblTempoCalculado->setObjectName("lblTempoCalculado");
  raiz->addWidget(lblTempoCalculado);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  btnIniciar = new QPushButton("Iniciar", this);
  btnIniciar->setObjectName("btnIniciar");
  btnAbortar = new QPushButton("Abortar", this);
  btnAbortar->setObjectName("btnAbortar");
  for (auto* b : {btnIniciar, btnAbortar}) {
    b->setAutoDefault(false);
    botoes->addWidget(b);
  }
  raiz->addLayout(botoes);
  setFixedSize(520, 560);

  tmrSupervisor = new QTimer(this);
  tmrSupervisor->setObjectName("tmrSupervisor");
  tmrSupervisor->setInterval(10000);
  tmrServico_ = new QTimer(this);
  tmrServico_->setInterval(kIntervaloServicoMs);
  // Neither timer is started here. PedirPagina starts the supervisor with each request, and
  // PedirServico starts the other once a service call is out.
  connect(tmrSupervisor, &QTimer::timeout, this, [this] { tmrSupervisorTimer(); });
  connect(tmrServico_, &QTimer::timeout, this, [this] { PedirServico(); });
  connect(btnIniciar, &QPushButton::clicked, this, [this] { btnIniciarClick(); });
  connect(btnAbortar, &QPushButton::clicked, this, [this] { btnAbortarClick(); });
  connect(btnInserir, &QPushButton::clicked, this, [this] { btnInserirClick(); });
  connect(btnApagar, &QPushButton::clicked, this, [this] { btnApagarClick(); });
  connect(BtnInserirFim, &QPushButton::clicked, this, [this] { BtnInserirFimClick(); });
  connect(BtnApagarFim, &QPushButton::clicked, this, [this] { BtnApagarFimClick(); });

  // The progress the search reports, on this window's thread; a window gone gets nothing.
  progresso_ = std::make_shared<roteirizacao::unPathFinder::TProgresso>();
  // The search holds progresso_ and may report from its own thread, so both callbacks carry a
  // guarded pointer and queue their work to the window instead of touching widgets directly.
  QPointer<TfrmRoteirizadorCalculo> eu(this);
  progresso_->Ligar(
      [eu](const std::string& t) {
        QMetaObject::invokeMethod(
            eu.data(),
            [eu, t] {
              if (eu) eu->Texto(QString::fromStdString(t));
            },
            Qt::QueuedConnection);
      },
      [eu] {
        QMetaObject::invokeMethod(
            eu.data(),
            [eu] {
              if (eu) eu->Passo();
            },
            Qt::QueuedConnection);
      });

  // The hidden route page, when the operation asks for it and the pages are installed; "Iniciar"
  // waits for it to report ready.
  if (usarPagina_) {
    // Without a page folder wbGoogle stays null and "Iniciar" stays enabled, and Processar then
    // takes the map service although usarPagina_ is true.
    if (const auto pasta = web::PastaPaginas(dm_.GetUrlPaginasWeb(), &dm_.Log())) {
      container_ = std::make_unique<web::TExternalContainer>(this, nullptr, &dm_.CanalTCP_DB(), &dm_.Log());
      auto ini = dm_.AbrirArquivoConfiguracao();
      wbGoogle = new web::PaginaMapa(*pasta, web::LerFontesTiles(*ini), &dm_.Log(), container_->External(), this);
      wbGoogle->setObjectName("wbGoogle");
      wbGoogle->hide();
      btnIniciar->setEnabled(false);
      // Connected before Carregar, so the ready signal cannot be missed.
      connect(wbGoogle, &web::PaginaMapa::paginaPronta, this, [this] { AtivarBrowser("V"); });
      wbGoogle->Carregar("frmRoteirizadorMapa");
    }
  }
  PreencherCombos();
}

TfrmRoteirizadorCalculo::~TfrmRoteirizadorCalculo() {
  // Progress is cut off first, then the search is released, so nothing is reported to a window
  // that is being taken apart.
  progresso_->Desligar();
  LiberarBusca();
  // Deleted by hand because of the order of destruction: as a child widget it would go only with
  // the base class, after container_, whose External() it was given, had already been destroyed.
  delete wbGoogle;
  wbGoogle = nullptr;
}

void TfrmRoteirizadorCalculo::LiberarBusca() {
  // Releasing the finder detaches its callbacks and joins its thread.
  busca_.Busca.reset();
}

// The search object exists from Processar on, through the whole distance stage, so its presence
// alone does not mean it runs; buscaIniciada_ marks the actual start.
bool TfrmRoteirizadorCalculo::BuscaEmAndamento() const {
  return buscaIniciada_ && busca_.Busca && !busca_.Busca->Concluida() && !busca_.Busca->ParadaPedida() && !encerrado_;
}

void TfrmRoteirizadorCalculo::AtivarBrowser(const QString&) {
  // A ready report that comes once the distance stage exists must not enable the button again.
  // Both the page's signal and the bridge can call this, and repeating it changes nothing.
  if (!encerrado_ && !fase_) btnIniciar->setEnabled(true);
}

void TfrmRoteirizadorCalculo::Texto(const QString& texto) { lblProgresso->setText(texto); }
void TfrmRoteirizadorCalculo::Passo() {
  // Held at the maximum because QProgressBar ignores a value outside its range; surplus steps
  // simply leave the bar full.
  pbProgresso->setValue(std::min(pbProgresso->value() + 1, pbProgresso->maximum()));
}

// Stops fixed in either list leave both combos, which keeps a stop from being fixed twice. It has
// to run after each change to ordenados_ or ordenadosFim_.
void TfrmRoteirizadorCalculo::PreencherCombos() {
  std::vector<int> fixados;
  for (const auto* l : {&ordenados_, &ordenadosFim_})
    for (const TFixo& f : *l) fixados.push_back(f.Codigo);
  const auto disponiveis = selecao_.Disponiveis(fixados);
  for (auto* c : {cbxOrdernado, CbxOrdernadoFim}) {
    c->clear();
    for (const auto* l : disponiveis) c->addItem(QString::fromStdString(l->Descricao), l->Codigo);
    // Qt selects the first item added to an empty combo; clearing that makes the user choose, and
    // Inserir does nothing while the index is -1.
    c->setCurrentIndex(-1);
  }
}

void TfrmRoteirizadorCalculo::MostrarLista(QTableWidget* grade, const std::vector<TFixo>& lista) {
  // Ascending position; equal positions keep the order they were added in.
  std::vector<TFixo> ordem(lista);
  // Only the copy is sorted, so a grid row is not an index into the list itself. That is why each
  // row carries its stop code, which Apagar reads back.
  std::stable_sort(ordem.begin(), ordem.end(), [](const TFixo& a, const TFixo& b) { return a.Posicao < b.Posicao; });
  grade->setRowCount(static_cast<int>(ordem.size()));
  for (int i = 0; i < static_cast<int>(ordem.size()); ++i) {
    QString descricao;
    for (const auto& l : selecao_.Linhas)
      if (l.Codigo == ordem[i].Codigo) descricao = QString::fromStdString(l.Descricao);
    // Padded to three digits: position 7 shows as "007".
    auto* p = new QTableWidgetItem(QString("%1").arg(ordem[i].Posicao, 3, 10, QChar('0')));
    p->setData(Qt::UserRole, ordem[i].Codigo);
    grade->setItem(i, 0, p);
    grade->setItem(i, 1, new QTableWidgetItem(descricao));
  }
}

void TfrmRoteirizadorCalculo::Inserir(QComboBox* combo, std::vector<TFixo>& lista, QTableWidget* grade) {
  if (combo->currentIndex() < 0) return;
  // The position is the list's size before the insertion plus one. With 1, 2 and 3 fixed and 1
  // removed, 2 and 3 remain and the next stop also gets 3; MostrarLista shows it after the older
  // 3.
  lista.push_back({combo->currentData().toInt(), static_cast<int>(lista.size()) + 1});
  MostrarLista(grade, lista);
  PreencherCombos();
}

void TfrmRoteirizadorCalculo::Apagar(std::vector<TFixo>& lista, QTableWidget* grade) {
  if (lista.empty()) return;
  if (!PerguntarSimNao("Deseja retirar o cliente da posição atual?", this)) return;
  // With no row selected currentRow is -1, and the first row is taken. That row exists, since the
  // grid shows one row per entry and the list is not empty here.
  const int linha = std::max(0, grade->currentRow());
  const int codigo = grade->item(linha, 0)->data(Qt::UserRole).toInt();
  // The remaining positions keep their numbers.
  lista.erase(std::find_if(lista.begin(), lista.end(), [codigo](const TFixo& f) { return f.Codigo == codigo; }));
  MostrarLista(grade, lista);
  PreencherCombos();
}

void TfrmRoteirizadorCalculo::btnInserirClick() { Inserir(cbxOrdernado, ordenados_, grdOrdenados); }
void TfrmRoteirizadorCalculo::btnApagarClick() { Apagar(ordenados_, grdOrdenados); }
void TfrmRoteirizadorCalculo::BtnInserirFimClick() { Inserir(CbxOrdernadoFim, ordenadosFim_, grdOrdenadoFim); }
void TfrmRoteirizadorCalculo::BtnApagarFimClick() { Apagar(ordenadosFim_, grdOrdenadoFim); }

void TfrmRoteirizadorCalculo::btnIniciarClick() {
  // A calculation that has reached the search object or the distance stage cannot be started a
  // second time in the same window.
  if (fase_ || busca_.Busca || encerrado_) return;
  btnIniciar->setEnabled(false);
  Texto("Iniciando Roteirizador");
  // The wait and rest points of an earlier calculation go, from the planner's table and its map.
  try {
    paradas_.Primeiro();
    while (!paradas_.Eof()) {
      if (calc::TipoDerivado(TextoCampo(paradas_, "TIPO_PONTO"))) {
        // Read before the deletion, while the row is still the current one; the map needs the code
        // afterwards.
        const int codigo = Opcional(paradas_, "CODIGO").value_or(0);
        // Deleting brings the following row into place, so the loop advances only in the other
        // branch; moving on here as well would skip a row.
        paradas_.Excluir();
        if (RemoverParadaCodigo) RemoverParadaCodigo(codigo);
      } else {
        paradas_.Proximo();
      }
    }
  } catch (const std::exception& e) {
    Falhar(QString::fromUtf8(e.what()));
    return;
  }
  Processar();
}

void TfrmRoteirizadorCalculo::Processar() {
  // The bar's length grows in two steps: 12 stops give 17 here, and a distance stage with 30 pairs
  // raises it to 47.
  pbProgresso->setMaximum(static_cast<int>(selecao_.Linhas.size()) + 5);
  pbProgresso->setValue(0);
  Texto("Criando Central");
  Passo();
  // A copy takes the planner's settings, so cfg_ keeps what the constructor was given.
  calc::TConfiguracao cfg = cfg_;
  cfg.TempoMaximoEspera = TempoMaximoEspera;
  cfg.TempoTolerancia = TempoTolerancia;
  cfg.MaxFilhosPesquisados = MaxFilhosPesquisados;
  cfg.MaxNosPesquisados = MaxNosPesquisados;
  cfg.IgnorarJanelas = IgnorarJanelas;
  Texto("Criando pontos a serem visitados");
  Passo();
  // Stop windows are times of day, placed on the departure's day (the itinerary's) by the search's
  // construction.
  const calc::TSelecao& selecao = selecao_;
  try {
    busca_ = calc::MontarBusca(selecao, ordenados_, ordenadosFim_, cfg, progresso_);
  } catch (const std::exception& e) {
    Falhar(QString::fromUtf8(e.what()));
    return;
  }
  Texto("Calculando Distâncias Reais");
  try {
    auto resultado = dm_.ServidorMapLink().Roterizar(busca_.Consulta.get(), "TfrmRoteirizadorCalculo.Processar");
    // Without a result the matrix stays as MontarBusca built it, and the distance stage works from
    // that.
    if (resultado) calc::CopiarMatriz(*resultado, busca_.Busca->Matriz);
  } catch (const std::exception& e) {
    Falhar(QString::fromUtf8(e.what()));
    return;
  }
  if (abortado_) return;
  // Comes after the server's answer is in place and before the distance stage is built, so that
  // stage sees what both sources supplied.
  calc::AproveitarDistancias(busca_.Busca->Matriz, matriz_);
  ticks_ = 0;
  // The page is used only if it is ready at this moment; in the other cases the map service does
  // the same work.
  if (usarPagina_ && wbGoogle && wbGoogle->Pronta())
    RoteirizarPagina();
  else
    RoteirizarMapLink();
}

void TfrmRoteirizadorCalculo::RoteirizarPagina() {
  fase_ = std::make_unique<calc::TFaseDistancias>(busca_.Busca->Matriz, true);
  // Pairs whose time the cache lacks are stored again, with their time, once the page gives it.
  try {
    for (const calc::TParCache& p : fase_->Apagar) {
      tabelas::Tabela t("RoteirizadorCalculo.DistanciaRoteirizacao", parceiros::Fonte());
      t.DefinirParametro("CODIGO_ORIGEM", p.CodigoOrigem);
      t.DefinirParametro("TIPO_ORIGEM", p.TipoOrigem);
      t.DefinirParametro("CODIGO_DESTINO", p.CodigoDestino);
      t.DefinirParametro("TIPO_DESTINO", p.TipoDestino);
      t.Abrir();
      while (!t.Vazia()) {
        // Each pass removes the first row until the table is empty; AplicarAtualizacoes then sends
        // the deletions for this pair together.
        t.Primeiro();
        t.Excluir();
      }
      t.AplicarAtualizacoes();
    }
  } catch (const std::exception& e) {
    Falhar(QString::fromUtf8(e.what()));
    return;
  }
  if (abortado_) return;
  // With no pair open no request goes out, and so no answer would ever come to carry the chain on;
  // it has to continue from here.
  if (fase_->Completa()) {
    ConcluirDistancias();
    return;
  }
  pbProgresso->setMaximum(pbProgresso->maximum() + static_cast<int>(fase_->Total()));
  relogio_.start();
  PedirPagina();
}

void TfrmRoteirizadorCalculo::PedirPagina() {
  // Reached mostly through single-shot timers, which can fire after an abort or the end of the
  // window's work.
  if (abortado_ || encerrado_ || !fase_) return;
  const auto par = fase_->Proximo();
  if (!par) return;
  const std::string chamada = calc::ChamadaRoteirizarResumo(*par);
  pedidosPagina_.push_back(chamada);
  // The page runs its function on one JSON list: the call's arguments in brackets.
  static constexpr std::string_view kFuncao = "roteirizarResumo(";
  // Cuts off the function name with its opening bracket, 17 characters, and the closing bracket. A
  // call of the form roteirizarResumo(1,2) has 21 characters, which leaves the 3 of "1,2" and
  // gives "[1,2]". The call text must therefore start with exactly this name and end with the
  // bracket.
  const std::string argumentos = "[" + chamada.substr(kFuncao.size(), chamada.size() - kFuncao.size() - 1) + "]";
  dm_.Log().Adicionar("ExecJavaScript -> " + chamada, false);
  if (wbGoogle) {
    // The answer comes through the bridge (ReceberResumoRoteirizacao); a call that fails is logged.
    auto f = wbGoogle->Chamar("roteirizarResumo", QString::fromStdString(argumentos));
    QPointer<TfrmRoteirizadorCalculo> eu(this);
    f.then(this, [](const QString&) {}).onFailed(this, [eu](const std::exception& e) {
      if (eu) eu->dm_.Log().Adicionar(std::string("Erro ExecJavaScript -> ") + e.what(), false);
    });
  }
  // Starting a running timer restarts it, so each request gets its full 10 seconds;
  // ReceberResumoRoteirizacao stops it when the answer comes.
  tmrSupervisor->start();
}

void TfrmRoteirizadorCalculo::tmrSupervisorTimer() {
  // A request the page did not answer is asked again; every third tick rests.
  if (ticks_ == 2) {
    // The timer keeps running here, so the next tick follows 10 seconds later and asks again. With
    // a silent page, ticks one and two repeat the request, the third only resets the count and the
    // fourth repeats it.
    ticks_ = 0;
    return;
  }
  ++ticks_;
  tmrSupervisor->stop();
  if (!fase_ || fase_->Completa()) return;
  QTimer::singleShot(kIntervaloPaginaMs, this, [this] { PedirPagina(); });
}

void TfrmRoteirizadorCalculo::ReceberResumoRoteirizacao(int codigo, int proximoCodigo, const QString& resposta) {
  tmrSupervisor->stop();
  if (!fase_ || abortado_ || encerrado_) return;
  // The two codes tell the phase which pair the answer belongs to, so it need not rely on the last
  // request made.
  const calc::TResposta r = fase_->ResponderPagina(codigo, proximoCodigo, resposta.toStdString());
  if (r.Tipo == calc::TResposta::Falha) {
    // Nothing more is asked; the user may abort.
    cliente::Mensagem(QString::fromStdString(r.Mensagem), this);
    return;
  }
  Passo();
  if (r.Gravar) GravarCache(*r.Gravar);
  if (!fase_->Completa()) {
    QTimer::singleShot(kIntervaloPaginaMs, this, [this] { PedirPagina(); });
    return;
  }
  // The time shown runs from just before the first page request to the last answer, pauses between
  // requests included.
  lblTempoCalculado->setText(QString::fromStdString(calc::TextoTempoCalculo(static_cast<double>(relogio_.elapsed()))));
  ConcluirDistancias();
}

void TfrmRoteirizadorCalculo::GravarCache(const calc::TParCache& par) {
  try {
    // The table is opened at the first pair worth storing and reused for the later ones.
    if (!cache_) {
      cache_ = std::make_unique<tabelas::Tabela>("RoteirizadorCalculo.DistanciaRoteirizacao", parceiros::Fonte());
      for (const char* p : {"CODIGO_ORIGEM", "CODIGO_DESTINO"}) cache_->DefinirParametro(p, 0);
      for (const char* p : {"TIPO_ORIGEM", "TIPO_DESTINO"}) cache_->DefinirParametro(p, "");
      cache_->Abrir();
    }
    auto& t = *cache_;
    t.Acrescentar();
    t.DefinirValor("CODIGO_ORIGEM", par.CodigoOrigem);
    t.DefinirValor("TIPO_ORIGEM", par.TipoOrigem);
    t.DefinirValor("CODIGO_DESTINO", par.CodigoDestino);
    t.DefinirValor("TIPO_DESTINO", par.TipoDestino);
    t.DefinirValor("DISTANCIA", par.Distancia);
    t.DefinirValor("TEMPO", par.Tempo);
    t.Gravar();
    // Sent pair by pair, so what was learnt before an abort is already stored.
    t.AplicarAtualizacoes();
  } catch (const std::exception& e) {
    // A pair the server refuses is only not remembered; the calculation goes on with it.
    if (cache_) cache_->CancelarAlteracoes();
    dm_.Log().Adicionar(std::string("RoteirizadorCalculo.DistanciaRoteirizacao -> ") + e.what(), false);
  }
}

void TfrmRoteirizadorCalculo::RoteirizarMapLink() {
  fase_ = std::make_unique<calc::TFaseDistancias>(busca_.Busca->Matriz, false);
  // Pairs the phase can settle by itself are taken out first; if that completes it, the service is
  // not even created.
  fase_->ResolverMesmoLugar();
  if (fase_->Completa()) {
    ConcluirDistancias();
    return;
  }
  pbProgresso->setMaximum(pbProgresso->maximum() + static_cast<int>(fase_->Total()));
  try {
    servico_ = ServidorDataBase_Async::CoServidorMapLink_Async::Create(dm_.CanalTCP_DB());
  } catch (const std::exception& e) {
    Falhar(QString::fromUtf8(e.what()));
    return;
  }
  PedirServico();
}

// One step of a loop driven by tmrServico_. A filled parServico_ means a call is out: the step
// then only polls, or takes the answer and goes straight on to the next pair. At most one call is
// outstanding at a time.
void TfrmRoteirizadorCalculo::PedirServico() {
  if (abortado_ || encerrado_ || !fase_ || !servico_) {
    tmrServico_->stop();
    return;
  }
  if (parServico_) {
    // An answer pending: it is checked every 500 ms, the window answering meanwhile.
    if (!servico_->AnswerReceived()) return;
    tmrServico_->stop();
    std::string texto;
    try {
      texto = servico_->Retrieve_BuscarDistanciaReal();
    } catch (const std::exception& e) {
      // A failed retrieval is turned into text and takes the same way as an answer, so
      // ResponderServico decides in one place what becomes of the pair.
      texto = std::string("E:") + e.what();
    }
    // Copied before the reset, which destroys the value but is needed to mark that no call is
    // pending.
    const calc::TPar par = *parServico_;
    parServico_.reset();
    const calc::TResposta r = fase_->ResponderServico(par, texto);
    if (r.Tipo == calc::TResposta::Falha) {
      // The search is not started.
      Falhar(QString::fromStdString(r.Mensagem));
      return;
    }
    Passo();
    if (r.Gravar) GravarCache(*r.Gravar);
  }
  const auto par = fase_->Proximo();
  if (!par) {
    ConcluirDistancias();
    return;
  }
  const auto& o = *par->Linha;
  const sdb::TmplPontoRoterizado* d = nullptr;
  const auto& matriz = busca_.Busca->Matriz;
  // The pair names its neighbour only by key; the coordinates come from the matrix point with the
  // same key. The origin's are in the pair's own line.
  for (int32_t i = 0; i < matriz.GetCount(); ++i)
    if (matriz.GetItems(i)->Chave == par->Vizinho->Chave) d = matriz.GetItems(i);
  if (!d) {
    Falhar("Houve uma falha na roteirização. Por favor tente novamente.");
    return;
  }
  parServico_ = par;
  ++pedidosServico_;
  try {
    // The service is given decimal degrees: a stored -23550000 becomes -23.55.
    servico_->Invoke_BuscarDistanciaReal(o.Latitude / 1e6, o.Longitude / 1e6, d->Latitude / 1e6, d->Longitude / 1e6,
                                         "TfrmRoteirizadorCalculo.RoteirizarMapLink");
  } catch (const std::exception& e) {
    // No answer will come for a call that failed to go out, so the pair must not stay marked as
    // pending.
    parServico_.reset();
    Falhar(QString::fromUtf8(e.what()));
    return;
  }
  tmrServico_->start();
}

// Both distance stages end here. The timers are stopped first, so no further request is made while
// the search is prepared.
void TfrmRoteirizadorCalculo::ConcluirDistancias() {
  tmrSupervisor->stop();
  tmrServico_->stop();
  // Done before AtualizarTempos, so the planner gets the completed matrix even if the speed table
  // then causes an error and the search never starts.
  calc::CopiarMatriz(busca_.Busca->Matriz, matriz_);
  std::vector<calc::TFaixaVelocidade> faixas;
  if (TabelaVelocidades && TabelaVelocidades->Ativa()) {
    auto& t = *TabelaVelocidades;
    // Rows are numbered from 1, hence the inclusive upper bound. A null distance or speed enters
    // the list as 0, and without an active table the list stays empty.
    for (int n = 1; n <= t.QuantidadeRegistros(); ++n) {
      const Valor& d = t.ValorNaLinha(n, t.IndiceCampo("DISTANCIA_PERCORRIDA"));
      const Valor& v = t.ValorNaLinha(n, t.IndiceCampo("VELOCIDADE_MEDIA"));
      faixas.push_back({d.Nulo() ? 0.0 : d.ComoDecimal(), v.Nulo() ? 0.0 : v.ComoDecimal()});
    }
  }
  const std::string erro = calc::AtualizarTempos(busca_.Busca->Matriz, faixas);
  if (!erro.empty()) {
    Falhar(QString::fromStdString(erro));
    return;
  }
  IniciarBusca();
}

void TfrmRoteirizadorCalculo::IniciarBusca() {
  if (abortado_ || encerrado_) return;
  // The end notification reaches this window on its own thread, and only while it exists; the
  // window's release joins the thread first.
  QPointer<TfrmRoteirizadorCalculo> eu(this);
  // Registered before Iniciar, because a short search could end before a later registration took
  // effect.
  busca_.Busca->AoTerminar([eu](const std::string& rota) {
    QMetaObject::invokeMethod(
        eu.data(),
        [eu, rota] {
          if (eu) eu->TerminarBusca(rota);
        },
        Qt::QueuedConnection);
  });
  buscaIniciada_ = true;
  busca_.Busca->Iniciar();
}

void TfrmRoteirizadorCalculo::TerminarBusca(const std::string& textoRota) {
  // The notification is queued, so an abort can slip in between the search's end and this call;
  // its route is then dropped.
  if (abortado_ || encerrado_ || !busca_.Busca || busca_.Busca->ParadaPedida()) return;
  RotaCalculada = textoRota;
  // Set before done, so that a closeEvent that follows does not treat the finished calculation as
  // an abort. An empty route text is accepted in the same way.
  encerrado_ = true;
  done(QDialog::Accepted);
}

// The timers stop before the message is shown, so no new request goes out behind it. encerrado_
// stays false: the window remains open until the user aborts or closes it.
void TfrmRoteirizadorCalculo::Falhar(const QString& mensagem) {
  tmrSupervisor->stop();
  tmrServico_->stop();
  cliente::Mensagem(mensagem, this);
  Texto(QString());
}

void TfrmRoteirizadorCalculo::btnAbortarClick() {
  abortado_ = true;
  tmrSupervisor->stop();
  tmrServico_->stop();
  // This only asks the search to stop; the wait for its thread comes when the window is destroyed.
  if (busca_.Busca) busca_.Busca->Terminar();
  encerrado_ = true;
  done(QDialog::Rejected);
}

// QDialog calls this for the Esc key, which therefore takes the same path as the "Abortar" button.
void TfrmRoteirizadorCalculo::reject() { btnAbortarClick(); }

void TfrmRoteirizadorCalculo::closeEvent(QCloseEvent* e) {
  // Closing is aborting: no search goes on behind a closed window.
  if (!encerrado_) {
    abortado_ = true;
    if (busca_.Busca) busca_.Busca->Terminar();
    encerrado_ = true;
  }
  // GravarCache applies each row at once, so this catches only changes still left over. An error
  // is swallowed, because a cache entry that cannot be stored must not keep the window from
  // closing.
  if (cache_ && cache_->Ativa() && cache_->AlteracoesPendentes()) {
    try {
      cache_->AplicarAtualizacoes();
    } catch (const std::exception&) {
    }
  }
  TfrmFormSkin::closeEvent(e);
}

}  // namespace cliente
