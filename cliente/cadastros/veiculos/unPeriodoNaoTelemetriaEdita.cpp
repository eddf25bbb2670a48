/*
 * Edits one period during which chosen telemetry events of a vehicle are disregarded. The period
 * is a row of the caller's table periodos_, while the events are listed in the local table
 * eventos_ and compared with the stored marks in ignorados_. The first show fills the fields and
 * the event list; clicks then only change eventos_. Saving validates the interval, stores the
 * period, then its events, which need the period's key, and last has the server reprocess the old
 * and the new interval. Reprocessados keeps how many records each of those runs completed.
 */
#include "cliente/cadastros/veiculos/unPeriodoNaoTelemetriaEdita.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

#include <optional>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::Valor;

namespace {

// Full date and time for messages; in these formats mm is the month and nn the minutes.
QString TextoData(TDateTime d) {
  return QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", d));
}

// Keeps the day and drops the time, which has its own box.
QDate ParaQDate(TDateTime d) {
  const auto p = plataforma::Decodificar(d);
  return QDate(p.ano, p.mes, p.dia);
}

// "hh:nn" as typed in the time box (the first hour digit may be blank); empty when no time.
std::optional<TDateTime> LerHora(const QString& texto) {
  // Blanks are removed first, so " 7:30" becomes "7:30", four characters, and is read with the one
  // digit hour format. An impossible time such as "25:00" gives no value.
  const QString t = QString(texto).remove(' ');
  const QTime h = QTime::fromString(t, t.size() == 4 ? "h:mm" : "hh:mm");
  if (!h.isValid()) return std::nullopt;
  return plataforma::CodificarHora(h.hour(), h.minute(), h.second());
}

// Day and time are added into one number, so two moments can be compared directly.
TDateTime Instante(const QDate& d, TDateTime hora) {
  return plataforma::CodificarData(d.year(), d.month(), d.day()) + hora;
}

// The check column shows its state as a check mark, not as "T" or "F".
class ModeloEventos : public ModeloTabela {
public:
  using ModeloTabela::ModeloTabela;
  // Overrides two roles of the SELECIONADO column and leaves the rest to the base model. The table
  // counts its rows from 1 and the model from 0, hence the + 1.
  QVariant data(const QModelIndex& i, int papel) const override {
    if (i.isValid() && Campo(i.column()) == "SELECIONADO") {
      if (papel == Qt::CheckStateRole)
        return Tabela().ValorNaLinha(i.row() + 1, Tabela().IndiceCampo("SELECIONADO")).ComoTexto() == "T"
                   ? Qt::Checked
                   : Qt::Unchecked;
      // An empty text keeps the letter from appearing beside the check mark.
      if (papel == Qt::DisplayRole) return {};
    }
    return ModeloTabela::data(i, papel);
  }
};

}  // namespace

// periodos_ is only referenced and must outlive the form. inicio_ and fim_ keep the bounds as they
// were on opening, which the save needs to tell whether the interval changed and to reprocess the
// old one.
TfrmPeriodoNaoTelemetriaEdita::TfrmPeriodoNaoTelemetriaEdita(QWidget* dono, tabelas::Tabela& periodos,
                                                             int codigoVeiculo, int codigoPeriodo, TDateTime inicio,
                                                             TDateTime fim, int modo)
    : TfrmFormSkinEdit(dono, "TfrmPeriodoNaoTelemetriaEdita"),
      periodos_(periodos),
      veiculo_(codigoVeiculo),
      periodo_(codigoPeriodo),
      inicio_(inicio),
      fim_(fim) {
  Codigo = codigoPeriodo;
  SetModo(modo);
  DefinirTabela(&periodos_);
  Montar();
}

// The view and its model are child objects and are destroyed after the members, eventos_ among
// them. Detaching the model here keeps the view from reading a table that is gone.
TfrmPeriodoNaoTelemetriaEdita::~TfrmPeriodoNaoTelemetriaEdita() { grdEventos->setModel(nullptr); }

void TfrmPeriodoNaoTelemetriaEdita::Montar() {
  setWindowTitle("Cadastro de Período a Desconsiderar Telemetria");
  // Has no data source: the list exists in memory only, and GravarEventos carries the marks over
  // to ignorados_.
  eventos_ = std::make_unique<tabelas::Tabela>("cdsEventos", nullptr);
  auto campo = [](const char* nome, int tamanho, const char* rotulo, int largura) {
    tabelas::DefCampo c;
    c.Nome = nome;
    c.Tipo = tabelas::TipoCampo::Texto;
    c.Tamanho = tamanho;
    c.Rotulo = rotulo;
    c.Largura = largura;
    return c;
  };
  // The third column has no title and width 0; it carries the identifier that links a row to the
  // stored marks.
  eventos_->CriarLocal(
      {campo("SELECIONADO", 1, " ", 30), campo("EVENTO", 250, "Eventos", 300), campo("IDENTIFICADOR", 10, "", 0)});
  // The marks are compared with ignorados_ when saving, so this table needs no change log.
  eventos_->DefinirRegistrarAlteracoes(false);
  ignorados_ = std::make_unique<tabelas::Tabela>("Veiculos.Periodos.NaoTelemetria.EventosIgnorados", FonteCadastros());

  auto* corpo = new QWidget(this);
  auto* l = new QVBoxLayout(corpo);
  auto* periodo = new QHBoxLayout;
  periodo->addWidget(new QLabel("Período :", corpo));
  // This helper and the one for the time append to the same row, so the order of the calls below
  // is the order on screen.
  auto data = [&](const char* nome) {
    auto* d = new QDateEdit(corpo);
    d->setObjectName(nome);
    d->setDisplayFormat("dd/MM/yyyy");
    d->setCalendarPopup(true);
    periodo->addWidget(d);
    return d;
  };
  auto hora = [&](const char* nome) {
    periodo->addWidget(new QLabel(" às ", corpo));
    auto* h = new QLineEdit(corpo);
    h->setObjectName(nome);
    h->setInputMask("90:00; ");
    h->setMaxLength(5);
    periodo->addWidget(h);
    return h;
  };
  edtDataInicio = data("edtDataInicio");
  edtHoraInicio = hora("edtHoraInicio");
  periodo->addWidget(new QLabel("até", corpo));
  edtDataFim = data("edtDataFim");
  edtHoraFim = hora("edtHoraFim");
  l->addLayout(periodo);
  auto* gbEventos = new QGroupBox("Eventos", corpo);
  auto* le = new QVBoxLayout(gbEventos);
  grdEventos = new QTableView(gbEventos);
  grdEventos->setObjectName("grdEventos");
  grdEventos->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdEventos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdEventos->verticalHeader()->hide();
  modeloEventos_ = new ModeloEventos(*eventos_, grdEventos);
  grdEventos->setModel(modeloEventos_);
  le->addWidget(grdEventos);
  l->addWidget(gbEventos, 1);
  auto* gbObservacao = new QGroupBox("Observação", corpo);
  auto* lo = new QVBoxLayout(gbObservacao);
  memObservacao = new QPlainTextEdit(gbObservacao);
  memObservacao->setObjectName("memObservacao");
  lo->addWidget(memObservacao);
  l->addWidget(gbObservacao);
  if (auto* lb = qobject_cast<QVBoxLayout*>(layout())) lb->insertWidget(0, corpo, 1);

  // Editing is off in the grid, so a click on the check column does the marking, and a click on
  // its header marks or unmarks the whole list.
  connect(grdEventos, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (modeloEventos_->Campo(i.column()) == "SELECIONADO") MarcarEvento(i.row());
  });
  connect(grdEventos->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
    if (modeloEventos_->Campo(coluna) == "SELECIONADO") MarcarTodos();
  });
  // A start day after the end day takes the end day along.
  connect(edtDataInicio, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    if (d > edtDataFim->date()) edtDataFim->setDate(d);
  });
  // The remark takes no new lines.
  memObservacao->installEventFilter(this);
}

void TfrmPeriodoNaoTelemetriaEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  // Filling the form again on a later show would discard dates, remark and marks already entered.
  if (mostrado_) return;
  mostrado_ = true;
  PreencherCampos();
  CarregarEventos();
}

void TfrmPeriodoNaoTelemetriaEdita::PreencherCampos() {
  // A new period proposes the whole current day, from 00:00 to 23:59.
  if (Modo == 0) {
    edtDataInicio->setDate(QDate::currentDate());
    edtDataFim->setDate(QDate::currentDate());
    edtHoraInicio->setText("00:00");
    edtHoraFim->setText("23:59");
  } else {
    edtDataInicio->setDate(ParaQDate(inicio_));
    edtDataFim->setDate(ParaQDate(fim_));
    edtHoraInicio->setText(QString::fromStdString(plataforma::FormatarDataHora("hh:nn", inicio_)));
    edtHoraFim->setText(QString::fromStdString(plataforma::FormatarDataHora("hh:nn", fim_)));
    // The remark is not passed to the constructor, so it is read from the caller's table, whose
    // cursor moves to this period.
    if (periodos_.Ativa() && periodos_.Localizar("CODIGO", {Valor(static_cast<long long>(periodo_))})) {
      const std::string obs = periodos_.ValorCampo("OBSERVACAO").ComoTexto();
      if (!obs.empty()) memObservacao->setPlainText(QString::fromStdString(obs));
    }
  }
  if (Modo == 2)
    for (QWidget* w :
         std::initializer_list<QWidget*>{edtDataInicio, edtDataFim, edtHoraInicio, edtHoraFim, memObservacao})
      w->setEnabled(false);
  // A value set before the first show is lost here, so a deletion has to be requested after it.
  Apagando = false;
}

// Rebuilds the event list and returns true when the vehicle has no events, false when the list was
// filled. Marks not yet saved are replaced by the stored ones.
bool TfrmPeriodoNaoTelemetriaEdita::CarregarEventos() {
  ignorados_->Fechar();
  ignorados_->DefinirParametro("CODIGOIGNORATELE", Valor(static_cast<long long>(periodo_)));
  ignorados_->Abrir();
  auto ignorado = [this](const std::string& id) {
    // Scans from the first row on each call. A row flagged as deleted does not count, so an event
    // unmarked earlier shows up unticked.
    for (ignorados_->Primeiro(); !ignorados_->Eof(); ignorados_->Proximo())
      if (ignorados_->ValorCampo("APAGADO").ComoTexto() != "T" &&
          ignorados_->ValorCampo("IDENTIFICADOR").ComoTexto() == id)
        return true;
    return false;
  };
  tabelas::Tabela eventos("Veiculos.Periodos.NaoTelemetria.Eventos", FonteCadastros());
  eventos.DefinirParametro("CODIGOVEICULO", Valor(static_cast<long long>(veiculo_)));
  eventos.Abrir();
  // The column definitions are copied into a separate vector first, so that the table is not
  // rebuilt from the list it is replacing. The change log is switched off again after the rebuild.
  eventos_->CriarLocal(std::vector<tabelas::DefCampo>(eventos_->Campos()));
  eventos_->DefinirRegistrarAlteracoes(false);
  // Without events the odometer row below is left out too.
  if (eventos.Vazia()) {
    modeloEventos_->Recarregar();
    return true;
  }
  auto linha = [this](const std::string& evento, const std::string& id, bool marcado) {
    eventos_->Acrescentar();
    eventos_->DefinirValor("SELECIONADO", Valor(marcado ? "T" : "F"));
    eventos_->DefinirValor("EVENTO", Valor(evento));
    eventos_->DefinirValor("IDENTIFICADOR", Valor(id));
    eventos_->Gravar();
  };
  // Does not come from the query; it is put first under the fixed identifier "HD", which is also
  // how its mark is stored.
  linha("Hodometro", "HD", ignorado("HD"));
  for (eventos.Primeiro(); !eventos.Eof(); eventos.Proximo()) {
    const std::string id = eventos.ValorCampo("IDENTIFICADOR").ComoTexto();
    linha(eventos.ValorCampo("DESCRICAO_EVENTO").ComoTexto(), id, ignorado(id));
  }
  eventos_->Primeiro();
  modeloEventos_->Recarregar();
  modeloEventos_->ConfigurarColunas(*grdEventos);
  return false;
}

// The grid's row is made the table's current row first, since Editar and DefinirValor work on the
// current row. The flag eventosAlterados_ makes the save reprocess even when the dates stay the
// same.
void TfrmPeriodoNaoTelemetriaEdita::MarcarEvento(int linha) {
  modeloEventos_->IrParaLinha(linha);
  eventos_->Editar();
  eventos_->DefinirValor("SELECIONADO", Valor(eventos_->ValorCampo("SELECIONADO").ComoTexto() == "T" ? "F" : "T"));
  eventos_->Gravar();
  eventosAlterados_ = true;
  modeloEventos_->Recarregar();
}

void TfrmPeriodoNaoTelemetriaEdita::MarcarTodos() {
  todos_ = !todos_;
  for (eventos_->Primeiro(); !eventos_->Eof(); eventos_->Proximo()) {
    eventos_->Editar();
    eventos_->DefinirValor("SELECIONADO", Valor(todos_ ? "T" : "F"));
    eventos_->Gravar();
  }
  eventosAlterados_ = true;
  eventos_->Primeiro();
  modeloEventos_->Recarregar();
}

// Shows a message and returns true when the interval from s to e meets another period of the list.
// It walks a clone, so the current row of periodos_ stays where it is.
bool TfrmPeriodoNaoTelemetriaEdita::Interseccao(TDateTime s, TDateTime e) {
  // Bounds included: a period ending when another begins overlaps it.
  auto outro = periodos_.Clonar();
  using Teste = bool (*)(TDateTime, TDateTime, TDateTime, TDateTime);
  // i and f are the bounds of the existing period. For a new period from 10:00 to 12:00, one from
  // 12:00 to 14:00 is caught by the second test and one from 09:00 to 13:00 by the third.
  const Teste testes[] = {
      [](TDateTime s, TDateTime e, TDateTime, TDateTime f) { return f >= s && f <= e; },
      [](TDateTime s, TDateTime e, TDateTime i, TDateTime) { return i >= s && i <= e; },
      [](TDateTime s, TDateTime e, TDateTime i, TDateTime f) { return i <= s && f >= e; },
      [](TDateTime s, TDateTime e, TDateTime i, TDateTime f) { return i >= s && f <= e; },
  };
  // Each test runs over all rows before the next begins, so with several overlaps the test order
  // decides which period the message names.
  for (const Teste t : testes)
    for (outro->Primeiro(); !outro->Eof(); outro->Proximo()) {
      // The period being edited would overlap itself, and deleted periods no longer block an
      // interval.
      if (outro->ValorCampo("CODIGO").ComoInteiro() == periodo_ || outro->ValorCampo("APAGADO").ComoTexto() == "T")
        continue;
      const TDateTime i = outro->ValorCampo("DATAHORAINICIO").ComoDecimal();
      const TDateTime f = outro->ValorCampo("DATAHORAFIM").ComoDecimal();
      if (!t(s, e, i, f)) continue;
      Mensagem("O período possui interseção com o período já cadastrado de intervalo " + TextoData(i) + " até " +
                   TextoData(f) + ".Por favor altere o intervalo e tente novamente.",
               this);
      return true;
    }
  return false;
}

// Order matters here: the checks come before the table is touched, the period is saved before its
// events, and reprocessing comes last. Both lists are cleared first, so a second save does not add
// to the results of the first.
void TfrmPeriodoNaoTelemetriaEdita::actGravarExecute() {
  listaIgnorados_.clear();
  Reprocessados.clear();
  if (Modo == 2) {
    TfrmFormSkinEdit::actGravarExecute();
    return;
  }
  // Both times are read before Apagando is looked at, so even a deletion needs valid times in the
  // boxes.
  const auto horaInicio = LerHora(edtHoraInicio->text());
  if (!horaInicio) {
    Mensagem("O horário inicial está com formato incorreto, por favor corrija e tente novamente.", this);
    edtHoraInicio->setFocus();
    return;
  }
  const auto horaFim = LerHora(edtHoraFim->text());
  if (!horaFim) {
    Mensagem("O horário final está com formato incorreto, por favor corrija e tente novamente.", this);
    edtHoraFim->setFocus();
    return;
  }
  const TDateTime s = Instante(edtDataInicio->date(), *horaInicio);
  const TDateTime e = Instante(edtDataFim->date(), *horaFim);
  if (!Apagando) {
    // Equal bounds are refused as well. The focus goes to the day when the days differ, otherwise
    // to the hour, which must then be the cause.
    if (s >= e) {
      Mensagem("Período Inicial não pode ser maior ou igual ao Período Final.", this);
      if (edtDataInicio->date() != edtDataFim->date())
        edtDataInicio->setFocus();
      else
        edtHoraInicio->setFocus();
      return;
    }
    if (Interseccao(s, e)) return;
  }
  // An edited row is looked up by its key; if that fails, as for a new period, a row is appended
  // under a temporary key.
  if (Modo == 1 && periodos_.Localizar("CODIGO", {Valor(static_cast<long long>(periodo_))})) {
    periodos_.Editar();
  } else {
    periodos_.Acrescentar();
    periodos_.DefinirValor("CODIGO", Valor(static_cast<long long>(periodos_.ProximaChaveTemporaria())));
  }
  if (Apagando) {
    // Deleting only flags the row and leaves its other fields as they were.
    periodos_.DefinirValor("APAGADO", Valor("T"));
  } else {
    periodos_.DefinirValor("DATAHORAINICIO", Valor(s));
    periodos_.DefinirValor("DATAHORAFIM", Valor(e));
    periodos_.DefinirValor("CODIGO_VEICULO", Valor(static_cast<long long>(veiculo_)));
    periodos_.DefinirValor("OBSERVACAO", Valor(memObservacao->toPlainText().trimmed().toStdString()));
    periodos_.DefinirValor("APAGADO", Valor("F"));
  }
  TfrmFormSkinEdit::actGravarExecute();
  // Taken over after the save, because GravarEventos links its rows through periodo_ and the
  // server calls pass it on.
  periodo_ = Codigo;
  if (!Apagando) GravarEventos();
  if (Apagando) {
    // Uses the bounds from opening and ignores what the boxes show. listaIgnorados_ is empty here,
    // since GravarEventos does not run for a deletion.
    ReprocessarPeriodo("F", inicio_, fim_);
    return;
  }
  // With the same bounds and no mark clicked there is nothing to recalculate, as when only the
  // remark changed.
  if (s == inicio_ && e == fim_ && !eventosAlterados_) return;
  // The old interval is reconsidered before the new one is disregarded. When 08:00 to 10:00
  // becomes 09:00 to 11:00, the shared hour is handled by both calls and must end up disregarded.
  // A new period has no old interval, and without marked events the second call is skipped.
  if (Modo == 1) ReprocessarPeriodo("F", inicio_, fim_);
  if (!listaIgnorados_.empty()) ReprocessarPeriodo("T", s, e);
}

// Brings the stored marks in line with the list and collects the marked identifiers in
// listaIgnorados_ for the reprocessing that follows.
void TfrmPeriodoNaoTelemetriaEdita::GravarEventos() {
  try {
    if (!ignorados_->Ativa()) ignorados_->Abrir();
    for (eventos_->Primeiro(); !eventos_->Eof(); eventos_->Proximo()) {
      const std::string id = eventos_->ValorCampo("IDENTIFICADOR").ComoTexto();
      const bool marcado = eventos_->ValorCampo("SELECIONADO").ComoTexto() == "T";
      // Deleted rows are found too, on purpose: marking an event again clears the flag on its old
      // row instead of adding a second row for the same identifier.
      const bool existe = ignorados_->Localizar("IDENTIFICADOR", {Valor(id)});
      if (marcado) {
        listaIgnorados_.push_back(id);
        if (existe) {
          ignorados_->Editar();
        } else {
          ignorados_->Acrescentar();
          ignorados_->DefinirValor("CODIGO", Valor(static_cast<long long>(ignorados_->ProximaChaveTemporaria())));
          ignorados_->DefinirValor("CODIGOIGNORATELE", Valor(static_cast<long long>(periodo_)));
          ignorados_->DefinirValor("IDENTIFICADOR", Valor(id));
        }
        ignorados_->DefinirValor("APAGADO", Valor("F"));
        ignorados_->Gravar();
      } else if (existe) {
        ignorados_->Editar();
        ignorados_->DefinirValor("APAGADO", Valor("T"));
        ignorados_->Gravar();
      }
    }
    // The rows are posted one by one above and sent together here.
    ignorados_->AplicarAtualizacoes();
  } catch (const std::exception& e) {
    // The period stands; its events are logged as not stored.
    if (ServicosListas().Log) ServicosListas().Log("Erro ao salvar Período Sem Tele", &e);
  }
}

// Has the server recalculate the interval: one call for each record of the interval, then a single
// call for the alarms of the whole interval. The flag "F" reconsiders the telemetry and "T"
// disregards it, as the wait dialog says.
void TfrmPeriodoNaoTelemetriaEdita::ReprocessarPeriodo(const std::string& flag, TDateTime inicio, TDateTime fim) {
  tabelas::Tabela intervalo("Veiculos.Periodos.NaoTelemetria.IntervaloDesconsiderar", FonteCadastros());
  intervalo.DefinirParametro("CODIGO_VEICULO", Valor(static_cast<long long>(veiculo_)));
  intervalo.DefinirParametro("DATA_INICIAL", Valor(inicio));
  intervalo.DefinirParametro("DATA_FINAL", Valor(fim));
  intervalo.Abrir();
  ServidorDataBase_Intf::ListaEventosIgnoradosTelemetria lista;
  for (const auto& id : listaIgnorados_) lista.Add(id);
  TfrmAguarde espera(this);
  // Shown first: showing puts the dialog's own text.
  espera.Mostrar(intervalo.QuantidadeRegistros());
  espera.SetMensagem(flag == "F" ? "Reconsiderando período Anterior" : "Desconsiderando período.");
  int feitos = 0;
  try {
    auto* dm = ServicosListas().Modulo;
    // Without a module or without records no server call is made, not even the one for the alarms,
    // and 0 is recorded.
    if (dm && !intervalo.Vazia()) {
      for (intervalo.Primeiro(); !intervalo.Eof(); intervalo.Proximo()) {
        dm->ServidorDB().AtualizaNaoTelemetriaEstatistico_ZORO(
            static_cast<int32_t>(intervalo.ValorCampo("CODIGO").ComoInteiro()), &lista, periodo_, flag);
        // Counted after the call has returned, so a failure on the third record leaves 2.
        ++feitos;
        espera.Incrementar();
        // The loop runs in the window's own thread; handling pending events lets the wait dialog
        // repaint.
        QCoreApplication::processEvents();
      }
      dm->ServidorDB().AtualizaNaoTelemetriaAlarmes(flag, &lista, inicio, fim, veiculo_);
    }
  } catch (...) {
    // The count is kept and the dialog closed on failure too, before the exception goes on to the
    // caller.
    Reprocessados.push_back(feitos);
    espera.Fechar();
    throw;
  }
  Reprocessados.push_back(feitos);
  espera.Fechar();
}

}  // namespace cliente
