// The single-vehicle screen's real-time mode (the unit's dense stream of points, drawn by the
// pump) and its list of periodic positions ("Histórico de Periódicos") under the map.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/rastreio/uLogradouroEndereco.h"
#include "cliente/rastreio/unFiltrarHistorico.h"
#include "cliente/rastreio/unParametrosRastreamento.h"
#include "cliente/rastreio/uSessaoRastreamento.h"
#include "cliente/web/uPaginaMapa.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

using setores::TComandosDispositivos;
using tabelas::TipoCampo;
using tabelas::Valor;
using web::Json;

namespace {

// Serves as both the text shown and the mark of an address not yet looked up:
// grdPeriodicosCellClick compares the row's Logradouro with it. Loading and clicking must
// therefore keep using this one constant.
constexpr const char* kCliqueLogradouro = "Clique para ver o logradouro";

// The grid's columns: cdsPeriodicos's field, title (nullptr: hidden).
struct TColunaPeriodico {
  // Looked up by name in cdsPeriodicos, so it must match a field created in MontarPeriodicos.
  const char* Campo;
  const char* Titulo;
};
// The order here is the order of the grid's columns, and a clicked heading's position is used as
// an index into this array. Moving an entry moves its column, and the narrow width set for column
// 0 assumes the mark stays first.
constexpr TColunaPeriodico kColunasPeriodicos[] = {
    {"Selecionado", " "},
    {"Codigo", nullptr},
    {"DataHora", "Data e Hora"},
    {"Velocidade", "Velocidade"},
    {"Logradouro", "Logradouro"},
    {"Lat", nullptr},
    {"Lng", nullptr},
};

std::string DataMinuto(double d) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", d); }

}  // namespace

std::string TfrmRastreamentoVeiculoWeb::LogradouroSemMarcacao(std::string endereco) {
  return LogradouroDaLinha(std::move(endereco));
}

// ------------------------------------------------------------------ the frame

void TfrmRastreamentoVeiculoWeb::MontarPeriodicos() {
  // Builds the in-memory table, its grid and the remove button. The other periodic methods use
  // these pointers, mostly without a null test, so this has to run before them.
  cdsPeriodicos = std::make_unique<tabelas::Tabela>("cdsPeriodicos");
  cdsPeriodicos->CriarLocal({
      {.Nome = "Selecionado", .Tipo = TipoCampo::Texto, .Tamanho = 1, .Rotulo = " "},
      {.Nome = "Codigo", .Tipo = TipoCampo::Inteiro},
      {.Nome = "DataHora", .Tipo = TipoCampo::DataHora, .Rotulo = "Data e Hora", .Formato = "dd/mm/yyyy hh:nn"},
      {.Nome = "Velocidade", .Tipo = TipoCampo::Inteiro, .Rotulo = "Velocidade", .Formato = "0 Km/h"},
      {.Nome = "Logradouro", .Tipo = TipoCampo::Texto, .Tamanho = 500},
      {.Nome = "Lat", .Tipo = TipoCampo::Decimal},
      {.Nome = "Lng", .Tipo = TipoCampo::Decimal},
  });
  // The rows are a local copy for display and are never written back, so there is no use in
  // recording their changes.
  cdsPeriodicos->DefinirRegistrarAlteracoes(false);
  // Each index bears the name of its field because grdPeriodicosTitleClick passes the clicked
  // field straight to DefinirIndice. Dates run from newest to oldest; the other two ascend.
  cdsPeriodicos->AdicionarIndice("DataHora", "DataHora", {.Descendente = true});
  cdsPeriodicos->AdicionarIndice("Velocidade", "Velocidade");
  cdsPeriodicos->AdicionarIndice("Logradouro", "Logradouro");

  auto* l = new QVBoxLayout(tbPeriodicos);
  l->setContentsMargins(0, 0, 0, 0);
  grdPeriodicos = new QTableWidget(0, static_cast<int>(std::size(kColunasPeriodicos)), tbPeriodicos);
  grdPeriodicos->setObjectName("grdPeriodicos");
  QStringList titulos;
  // A hidden column has no title and takes its field name instead, so the list keeps one label per
  // column and later titles stay above their own data.
  for (const auto& c : kColunasPeriodicos) titulos << QString::fromUtf8(c.Titulo ? c.Titulo : c.Campo);
  grdPeriodicos->setHorizontalHeaderLabels(titulos);
  for (int i = 0; i < static_cast<int>(std::size(kColunasPeriodicos)); ++i)
    grdPeriodicos->setColumnHidden(i, kColunasPeriodicos[i].Titulo == nullptr);
  grdPeriodicos->setColumnWidth(0, 20);
  grdPeriodicos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdPeriodicos->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdPeriodicos->setSelectionMode(QAbstractItemView::SingleSelection);
  grdPeriodicos->verticalHeader()->hide();
  // Lets this screen see the grid's events before the grid handles them.
  grdPeriodicos->installEventFilter(this);
  l->addWidget(grdPeriodicos);
  // Grid rows count from 0 and records from 1, so a click on row 0 goes to record 1. The two
  // handlers are called by hand in this order: the first moves the selection mark, the second
  // opens the balloon for the record now current.
  connect(grdPeriodicos, &QTableWidget::cellClicked, this, [this](int linha, int) {
    if (!cdsPeriodicos->Ativa() || linha < 0 || linha >= cdsPeriodicos->QuantidadeRegistros()) return;
    cdsPeriodicos->IrParaRegistro(linha + 1);
    cdsPeriodicosAfterScroll();
    grdPeriodicosCellClick();
  });
  connect(grdPeriodicos->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int coluna) { grdPeriodicosTitleClick(coluna); });

  btnRemoverPeriodicos = new QToolButton(this);
  btnRemoverPeriodicos->setObjectName("btnRemoverPeriodicos");
  btnRemoverPeriodicos->setText(QStringLiteral("Remover Periódicos"));
  btnRemoverPeriodicos->setToolTip(QStringLiteral("Remover Periódicos"));
  connect(btnRemoverPeriodicos, &QToolButton::clicked, this, [this] { actRemoverPeriodicosExecute(); });
  BarraStatus->addPermanentWidget(btnRemoverPeriodicos);
  // Hidden until MostrarPeriodicos has something to remove.
  btnRemoverPeriodicos->setVisible(false);
}

// Rebuilds the grid from cdsPeriodicos in the order of its active index. The grid is not bound to
// the table, so this must be called after any change to rows, order or selection. Going to zero
// rows first leaves the grid empty when the table is missing or closed.
void TfrmRastreamentoVeiculoWeb::PreencherGradePeriodicos() {
  grdPeriodicos->setRowCount(0);
  if (!cdsPeriodicos || !cdsPeriodicos->Ativa()) return;
  const int n = cdsPeriodicos->QuantidadeRegistros();
  grdPeriodicos->setRowCount(n);
  const int cCodigo = cdsPeriodicos->IndiceCampo("Codigo");
  for (int r = 1; r <= n; ++r) {
    for (int c = 0; c < static_cast<int>(std::size(kColunasPeriodicos)); ++c) {
      const std::string_view campo = kColunasPeriodicos[c].Campo;
      const Valor& v = cdsPeriodicos->ValorNaLinha(r, cdsPeriodicos->IndiceCampo(campo));
      QString t;
      // This test has to come before the null test: CarregarPeriodicos never fills the field, so
      // the mark is worked out here and a null check placed first would always leave it blank.
      if (campo == "Selecionado") {
        // The selection mark stands on the row of the position shown.
        const Valor& codigo = cdsPeriodicos->ValorNaLinha(r, cCodigo);
        // The mark follows the position's code and not its row number, so it stays with the same
        // position when the list is sorted another way.
        t = !codigo.Nulo() && codigo.ComoInteiro() == PeriodicoSelecionado ? QStringLiteral("►") : QString();
      } else if (v.Nulo()) {
      } else if (campo == "DataHora") {
        t = QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", v.ComoDecimal()));
      } else if (campo == "Velocidade") {
        t = QStringLiteral("%1 Km/h").arg(v.ComoInteiro());
      } else {
        t = QString::fromStdString(v.ComoTexto());
      }
      // The grid takes ownership of the item, and record r lands in grid row r - 1.
      grdPeriodicos->setItem(r - 1, c, new QTableWidgetItem(t));
    }
  }
  // Selecting from code does not emit cellClicked, so filling the grid from inside the click
  // handler cannot start that handler again.
  if (const int atual = cdsPeriodicos->NumeroRegistro(); atual > 0) grdPeriodicos->selectRow(atual - 1);
}

// ------------------------------------------------------------------ real time

TComandosDispositivos* TfrmRastreamentoVeiculoWeb::ComandoDaAcao(const QAction* a) const {
  // The action carries its place in ComandosAcoes as the property "Indice". A null action, a
  // missing property or an index out of range gives null, which callers take as no such command
  // for this operation: with three commands, 0 to 2 are found and 3 is not. The command stays
  // owned by the list.
  const QVariant v = a ? a->property("Indice") : QVariant();
  const int indice = v.isValid() ? v.toInt() : -1;
  if (indice < 0 || indice >= static_cast<int>(ComandosAcoes.size())) return nullptr;
  return ComandosAcoes[static_cast<size_t>(indice)].get();
}

void TfrmRastreamentoVeiculoWeb::actTempoRealExecute() {
  TempoRealAtivo ? actPararTempoRealExecute() : actIniciarTempoRealExecute();
}

bool TfrmRastreamentoVeiculoWeb::ConfirmarComando(const TComandosDispositivos& c, const QString& legenda, bool mostrar,
                                                  QString& parametros) {
  // When PrepararComando is set it replaces both the form and the confirmation, and it must fill
  // parametros itself.
  if (PrepararComando) return PrepararComando(c, legenda, parametros);
  setores::TfrmParametrosRastreamento dlg(this);
  dlg.setWindowTitle(legenda);
  dlg.SetDescricaoComando(legenda);
  // True means the command asks for nothing. The form opens only if the caller wants it and there
  // is something to ask; otherwise a plain question is put, where 1 is consent. With mostrar
  // false, a command that does have questions takes the values the form starts with.
  const bool semPerguntas = dlg.MontarParametros(c);
  if (mostrar && !semPerguntas) {
    if (dlg.exec() != QDialog::Accepted) return false;
  } else if (Confirmar(QStringLiteral("Realmente deseja executar o comando:\r'%1'").arg(legenda), this) != 1) {
    return false;
  }
  parametros = dlg.GerarParametros(c);
  return true;
}

void TfrmRastreamentoVeiculoWeb::actIniciarTempoRealExecute() {
  try {
    if (!ConectadoParaComando(QStringLiteral("%1!\r %2"))) return;
    TComandosDispositivos* c = ComandoDaAcao(actIniciarTempoReal);
    if (!c) {
      cliente::Mensagem(QStringLiteral("As configurações da operação %1 não permitem o envio do comando de \"%2\"!")
                            .arg(DescricaoOperacao, QStringLiteral("Tempo Real")),
                        this);
      return;
    }
    const QString legenda = actIniciarTempoReal->text();
    QString parametros;
    // A failure while preparing is shown to the user and ends the action before anything is sent;
    // errors outside this block go to the log instead.
    try {
      if (!ConfirmarComando(*c, legenda, true, parametros)) return;
    } catch (const std::exception& e) {
      cliente::Mensagem(QString::fromUtf8(e.what()), this);
      return;
    }
    TempoRealAtivo = true;
    EnviarComandoServidor(c->CodigoDispositivo, c->CodigoComando, QString(), c->RespostaComando, c->TimeOutReconexao,
                          c->AguardarReconexao, parametros, c->IdentificadorTecnologia, c->IdentificadorDispositivo,
                          c->IdentificadorComando, legenda);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actIniciarTempoRealExecute", false);
  }
  // The caption is derived from the flag after the try, so it matches the state after a logged
  // error too. The early returns skip it, but they leave the flag as it was.
  actTempoReal->setText(TempoRealAtivo ? QStringLiteral("Parar Tempo Real") : QStringLiteral("Iniciar Tempo Real"));
}

namespace {
// The newest pending start of real time goes: the unit was told to stop.
void EsquecerInicioTempoReal(std::vector<std::unique_ptr<ServidorDataBase_Intf::TNovaPendencia>>& pendencias) {
  // Searches from the newest entry back and removes at most one, so older starts stay in the list.
  // Null entries are skipped.
  for (auto it = pendencias.rbegin(); it != pendencias.rend(); ++it)
    if (*it && (*it)->RespostaComando == "ITR") {
      // A reverse iterator's base() points one past its element, hence the step before converting:
      // for a match on the last of three entries, it.base() is end() while next(it).base() is
      // entry 2, the one to erase. Returning at once avoids using the invalidated iterator.
      pendencias.erase(std::next(it).base());
      return;
    }
}
}  // namespace

void TfrmRastreamentoVeiculoWeb::actPararTempoRealExecute() {
  try {
    // A disconnected unit does not rule the stop out: the user is told it cannot run right away
    // and may send it all the same.
    if (!AtualizarStatusConexao(Conectado, StatusIgnicao) &&
        !PerguntarSimNao(QStringLiteral("O comando não poderá ser executado imediatamente, dispositivo está "
                                        "desconectado!\r Deseja enviá-lo ?"),
                         this))
      return;
    TComandosDispositivos* c = ComandoDaAcao(actPararTempoReal);
    if (!c) {
      cliente::Mensagem(QStringLiteral("As configurações da operação %1 não permitem o envio do comando de \"%2\"!")
                            .arg(DescricaoOperacao, QStringLiteral("Tempo Real")),
                        this);
      return;
    }
    const QString legenda = actPararTempoReal->text();
    QString parametros;
    try {
      // Passing false keeps the parameter form closed, so stopping needs just a yes or no.
      if (!ConfirmarComando(*c, legenda, false, parametros)) return;
    } catch (const std::exception& e) {
      cliente::Mensagem(QString::fromUtf8(e.what()), this);
      return;
    }
    TempoRealAtivo = false;
    // The send has its own try so that a failure is logged and the steps after it still run: the
    // pending start is forgotten and the caption goes back to starting, in line with the flag
    // already lowered above.
    try {
      EnviarComandoServidor(c->CodigoDispositivo, c->CodigoComando, QString(), c->RespostaComando, c->TimeOutReconexao,
                            c->AguardarReconexao, parametros, c->IdentificadorTecnologia, c->IdentificadorDispositivo,
                            c->IdentificadorComando, legenda);
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "actPararTempoRealExecute", false);
    }
    EsquecerInicioTempoReal(NovasPendencias);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actPararTempoRealExecute", false);
  }
  actTempoReal->setText(TempoRealAtivo ? QStringLiteral("Parar Tempo Real") : QStringLiteral("Iniciar Tempo Real"));
}

// The silent form of the stop, used once the user has agreed to close. The parameter form is built
// but never shown, so its starting values are what gets sent, and an exception is swallowed
// because it must not keep the window open.
void TfrmRastreamentoVeiculoWeb::PararTempoRealAoFechar() {
  // The command bound to the stop action, whatever position it holds among the operation's
  // commands; an operation without one gets nothing.
  TComandosDispositivos* c = ComandoDaAcao(actPararTempoReal);
  if (!c) return;
  try {
    const QString legenda = QStringLiteral("Parar Tempo Real");
    actPararTempoReal->setText(legenda);
    setores::TfrmParametrosRastreamento dlg(this);
    dlg.SetDescricaoComando(legenda);
    dlg.MontarParametros(*c);
    const QString parametros = dlg.GerarParametros(*c);
    EnviarComandoServidor(c->CodigoDispositivo, c->CodigoComando, QString(), c->RespostaComando, c->TimeOutReconexao,
                          c->AguardarReconexao, parametros, c->IdentificadorTecnologia, c->IdentificadorDispositivo,
                          c->IdentificadorComando, legenda);
  } catch (...) {
  }
  EsquecerInicioTempoReal(NovasPendencias);
}

// The cheap refusals come first: the question about real time is put only when the screen is free
// and the base class agrees to close. Answering no keeps the screen open with real time running.
bool TfrmRastreamentoVeiculoWeb::PodeFechar() {
  if (!Liberado || !TfrmRastreamentoWeb::PodeFechar()) return false;
  if (!TempoRealAtivo) return true;
  if (!PerguntarSimNao(QStringLiteral("O veículo está com o tempo real ativo, deseja fechar a tela assim mesmo?"),
                       this))
    return false;
  PararTempoRealAoFechar();
  // Lowered so that a second call neither asks again nor sends another stop.
  TempoRealAtivo = false;
  return true;
}

// ------------------------------------------------------------------ periodic positions

bool TfrmRastreamentoVeiculoWeb::CarregarPeriodicos(tabelas::Tabela& t) {
  // Needs an open query and leaves closing it to the caller. An empty one returns false before the
  // old rows are touched, which is why callers run actRemoverPeriodicosExecute first.
  if (!t.Ativa() || t.Vazia()) return false;
  // The index is off while rows are deleted and appended, so they go in as the query delivers them
  // and are sorted once at the end.
  cdsPeriodicos->DefinirIndice("");
  while (!cdsPeriodicos->Vazia()) {
    cdsPeriodicos->Primeiro();
    cdsPeriodicos->Excluir();
  }
  const auto inteiro = [&t](const char* campo) -> int64_t {
    const Valor& v = t.ValorCampo(campo);
    return v.Nulo() ? 0 : v.ComoInteiro();
  };
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    cdsPeriodicos->Acrescentar();
    cdsPeriodicos->DefinirValor("Codigo", Valor(inteiro("CODIGO")));
    cdsPeriodicos->DefinirValor("DataHora", t.ValorCampo("DATAHORA"));
    cdsPeriodicos->DefinirValor("Velocidade", Valor(inteiro("VELOCIDADE")));
    // The address is not looked up while loading, since that would cost one request per position;
    // the click on a row fetches it.
    cdsPeriodicos->DefinirValor("Logradouro", Valor(std::string(kCliqueLogradouro)));
    // Coordinates come as whole millionths of a degree, so -23550520 becomes -23.55052. The
    // divisor is a floating-point number, which keeps the decimals.
    cdsPeriodicos->DefinirValor("Lat", Valor(inteiro("LATITUDE") / 1000000.0));
    cdsPeriodicos->DefinirValor("Lng", Valor(inteiro("LONGITUDE") / 1000000.0));
    cdsPeriodicos->Gravar();
  }
  // This index is descending, so the first record is the newest position. The selected code is set
  // to 0 because no row has been clicked yet.
  cdsPeriodicos->DefinirIndice("DataHora");
  cdsPeriodicos->Primeiro();
  PeriodicoSelecionado = 0;
  return true;
}

// Undoes what actRemoverPeriodicosExecute hides. The pane itself has to be shown too, as removal
// hides it when no other tab is left in it.
void TfrmRastreamentoVeiculoWeb::MostrarPeriodicos() {
  PreencherGradePeriodicos();
  pgAlarmes->setVisible(true);
  pgAlarmes->setTabVisible(pgAlarmes->indexOf(tbPeriodicos), true);
  pgAlarmes->setCurrentWidget(tbPeriodicos);
  btnRemoverPeriodicos->setVisible(true);
}

void TfrmRastreamentoVeiculoWeb::actPeriodicosUltimosPontosExecute() {
  TfrmAguarde espera(this);
  try {
    espera.SetMensagem(QStringLiteral("Carregando Periódicos"));
    espera.Mostrar(0);
    // The old list goes before the query runs, so neither an empty result nor an error leaves
    // earlier positions on the screen.
    actRemoverPeriodicosExecute();
    tabelas::Tabela q("RastreamentoVeiculo.HistoricoPeriodicoUltimosPontos", dm_.RemoteAdapterDB());
    q.DefinirParametro("CODIGOVEICULO", CodigoVeiculo_);
    q.DefinirParametro("CODIGODISPOSITIVO", CodigoAVL_);
    q.Abrir();
    // The result is kept because the query is closed and the wait window hidden before the user is
    // told anything.
    const bool carregou = CarregarPeriodicos(q);
    q.Fechar();
    espera.Esconder();
    if (!carregou)
      cliente::Mensagem(QStringLiteral("Nenhum periódico encontrado para esse veículo!"), this);
    else
      MostrarPeriodicos();
  } catch (const std::exception& e) {
    espera.Esconder();
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actPeriodicosUltimosPontosExecute", false);
  }
  QCoreApplication::processEvents();
}

void TfrmRastreamentoVeiculoWeb::actPeriodicosPeriodoExecute() {
  // Stays empty when the user cancels, and the method then returns before the current list is
  // removed.
  std::optional<std::pair<double, double>> periodo;
  if (EscolherPeriodoPeriodicos) {
    periodo = EscolherPeriodoPeriodicos();
  } else {
    setores::TfrmFiltrarHistoricoRastreamento dlg(this, setores::SessaoDoModulo(dm_));
    dlg.setWindowTitle(QStringLiteral("Filtrar Periódicos"));
    // The history filter dialog is borrowed for its two date-times; these two options are hidden
    // because nothing here reads them.
    dlg.ckLimparHistorico->setVisible(false);
    dlg.ckSomenteEmBanco->setVisible(false);
    if (dlg.exec() == QDialog::Accepted) periodo.emplace(dlg.DataHoraInicial(), dlg.DataHoraFinal());
  }
  if (!periodo) return;
  const auto [inicio, fim] = *periodo;
  TfrmAguarde espera(this);
  try {
    espera.SetMensagem(QStringLiteral("Carregando Periódicos"));
    espera.Mostrar(0);
    actRemoverPeriodicosExecute();
    // The period travels as two bound date-times, never as text in the statement.
    tabelas::Tabela q("RastreamentoVeiculo.HistoricoPeriodico", dm_.RemoteAdapterDB());
    q.DefinirParametro("CODIGOVEICULO", CodigoVeiculo_);
    q.DefinirParametro("CODIGODISPOSITIVO", CodigoAVL_);
    q.DefinirParametro("DATAHORAINICIAL", Valor(inicio));
    q.DefinirParametro("DATAHORAFINAL", Valor(fim));
    q.Abrir();
    const bool carregou = CarregarPeriodicos(q);
    q.Fechar();
    espera.Esconder();
    if (!carregou)
      cliente::Mensagem(QStringLiteral("Nenhum periódico encontrado para esse veículo no período de %1 até %2!")
                            .arg(QString::fromStdString(DataMinuto(inicio)), QString::fromStdString(DataMinuto(fim))),
                        this);
    else
      MostrarPeriodicos();
  } catch (const std::exception& e) {
    espera.Esconder();
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actPeriodicosPeriodoExecute", false);
  }
  QCoreApplication::processEvents();
}

// Takes the current record's code as the selected one and redraws the grid so the mark moves to
// it. It must run after the record is positioned; an empty table leaves the selection alone.
void TfrmRastreamentoVeiculoWeb::cdsPeriodicosAfterScroll() {
  if (!cdsPeriodicos->Ativa() || cdsPeriodicos->Vazia()) return;
  const Valor& v = cdsPeriodicos->ValorCampo("Codigo");
  PeriodicoSelecionado = v.Nulo() ? 0 : v.ComoInteiro();
  PreencherGradePeriodicos();
}

// Works on the current record, so the caller has to position the table first. It settles the
// address, builds the balloon and its label, centres the map if needed and then has the page show
// the position.
void TfrmRastreamentoVeiculoWeb::grdPeriodicosCellClick() {
  try {
    if (!cdsPeriodicos->Ativa() || cdsPeriodicos->Vazia()) return;
    const double lat = cdsPeriodicos->ValorCampo("Lat").ComoDecimal();
    const double lng = cdsPeriodicos->ValorCampo("Lng").ComoDecimal();
    const std::string logradouro = cdsPeriodicos->ValorCampo("Logradouro").ComoTexto();
    std::string endereco;
    // An address already in the row is plain text, so it is escaped again before it goes into the
    // balloon's HTML.
    if (logradouro != kCliqueLogradouro) {
      endereco = "Logradouro: <b>" + web::EscaparHTML(logradouro) + "</b>";
    } else {
      // The base's answer has its values escaped; the row keeps it without its markup and is
      // not asked again.
      endereco = GetEndereco(lat, lng).toStdString();
      std::string guardado = endereco;
      // Each piece of markup is removed until no more is found. This comes before the unescaping
      // below, so a '<' that belongs to the address itself cannot be mistaken for a tag.
      for (const std::string tira : {std::string("Logradouro: <b>"), std::string("</b>")})
        for (auto p = guardado.find(tira); p != std::string::npos; p = guardado.find(tira))
          guardado.erase(p, tira.size());
      // An empty answer is not stored, so the row keeps its placeholder and the next click asks
      // again.
      if (!endereco.empty()) {
        cdsPeriodicos->Editar();
        cdsPeriodicos->DefinirValor("Logradouro", Valor(DesescaparHTML(guardado)));
        cdsPeriodicos->Gravar();
        PreencherGradePeriodicos();
      }
    }
    const double dataHora = cdsPeriodicos->ValorCampo("DataHora").ComoDecimal();
    const int64_t velocidade = cdsPeriodicos->ValorCampo("Velocidade").ComoInteiro();
    const std::string balao = "<div style=\"padding:5px\"><b>Periódico</b><br/>Data e Hora: <b>" +
                              plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", dataHora) +
                              "</b><br/>Velocidade: <b>" + std::to_string(velocidade) + " Km/h</b><br/>" + endereco +
                              " </div>";
    const std::string rotulo =
        plataforma::FormatarDataHora("dd/mm hh:nn", dataHora) + " " + std::to_string(velocidade) + " Km/h";
    // Centred only when the position lies outside the visible area.
    try {
      // Without bounds from the page the centring is skipped. The try covers this step alone,
      // because bounds that cannot be parsed should not stop the balloon from being shown.
      const QString limites = Pagina()->Estado().Limites;
      web::GLatLng p;
      web::SetarGLatLng(p, lat, lng);
      if (!limites.isEmpty() && !web::GBounds(limites.toStdString()).Contem(p))
        JS("setCenter", Json::array({lat, lng}));
    } catch (const std::exception&) {
    }
    JS("mostrarPeriodico", Json::array({web::PosicaoJSON(lat, lng), balao, rotulo}));
    if (pgAlarmes->isVisible() && pgAlarmes->isTabVisible(pgAlarmes->indexOf(tbPeriodicos)))
      JS("clickPeriodico", Json::array());
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.grdPeriodicosCellClick", false);
  }
}

void TfrmRastreamentoVeiculoWeb::grdPeriodicosTitleClick(int coluna) {
  if (coluna < 0 || coluna >= static_cast<int>(std::size(kColunasPeriodicos))) return;
  const std::string_view campo = kColunasPeriodicos[coluna].Campo;
  // Only these three fields have an index to sort by, so clicks on the mark's heading do nothing.
  // A repeated click sorts the same way again and does not reverse the order.
  if (campo != "DataHora" && campo != "Velocidade" && campo != "Logradouro") return;
  cdsPeriodicos->DefinirIndice(campo);
  // Moves to the first record of the new order, so the highlighted row is the top one, while the
  // mark stays on the position last clicked.
  cdsPeriodicos->Primeiro();
  PreencherGradePeriodicos();
}

// The tab takes the focus first and the grid last, so the grid ends up with it.
void TfrmRastreamentoVeiculoWeb::grdPeriodicosMouseEnter() {
  tbPeriodicos->setFocus();
  grdPeriodicos->setFocus();
}

// Runs from the button and before each load, so it has to cope with nothing being shown: the page
// is told to remove its markers regardless, and the rest is done only while the tab is visible.
void TfrmRastreamentoVeiculoWeb::actRemoverPeriodicosExecute() {
  JS("removerPeriodicos", Json::array());
  if (pgAlarmes->isTabVisible(pgAlarmes->indexOf(tbPeriodicos))) {
    pgAlarmes->setTabVisible(pgAlarmes->indexOf(tbPeriodicos), false);
    while (cdsPeriodicos->Ativa() && !cdsPeriodicos->Vazia()) {
      cdsPeriodicos->Primeiro();
      cdsPeriodicos->Excluir();
    }
    PeriodicoSelecionado = 0;
    grdPeriodicos->setRowCount(0);
    // The pane is shared with the alarms and distances tabs, so it is hidden only when neither of
    // them is visible.
    if (!pgAlarmes->isTabVisible(pgAlarmes->indexOf(tbAlarmes)) &&
        !pgAlarmes->isTabVisible(pgAlarmes->indexOf(tbDistancias)))
      pgAlarmes->setVisible(false);
    btnRemoverPeriodicos->setVisible(false);
  }
  // Called even when there was no list to remove, so it also runs at the start of each load.
  actUltimoPeriodicoExecute();
}

}  // namespace cliente
