/*
 * Builds a window that asks for a period and one vehicle, sends a single request to the server and
 * prints the answer through a band report template. Focus leaving an edit passes through the event
 * filter to the exit handlers, which check that field and may fill in the end of the period.
 * Printing checks all four fields again, because the exit handlers only warn and return the focus.
 * The answer stays in a member, and its figures become finished strings that are registered under
 * the handler names the template calls.
 */
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoLogistica.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>
#include <cmath>
#include <cstdint>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;

namespace {

// In the masks passed here a 9 demands a digit, a 0 allows one, and the part after the semicolon
// makes blanks show as spaces. An unfinished entry can therefore still sit in the edit, so the
// text has to be parsed before use.
QLineEdit* Edit(QWidget* dono, const char* nome, const QString& mascara, const QString& texto) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask(mascara);
  e->setText(texto);
  // The whole mask in view.
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(mascara.size(), '0')) + 12);
  return e;
}

std::string AgoraTexto() { return plataforma::FormatDateTime("dd/mm/yyyy hh:nn:ss", plataforma::Agora()); }

}  // namespace

std::string TfrmRelatorioEstatisticoLogistica::TextoDuracao(double dias) {
  // In whole milliseconds, so that 20 minutes held as a fraction of a day is not read as 19.
  const int64_t ms = std::llround(dias * 86400000.0);
  // Seconds are cut off, not rounded. For 36h20m the value is 130800000 ms: 130800000 / 3600000
  // gives 36 hours, and 2180 whole minutes modulo 60 leaves 20. Hours do not wrap at 24, so long
  // periods stay in hours.
  const int64_t horas = ms / 3600000;
  const int64_t minutos = (ms / 60000) % 60;
  return std::to_string(horas) + "h" + (minutos < 10 ? "0" : "") + std::to_string(minutos) + "m";
}

std::string TfrmRelatorioEstatisticoLogistica::TextoPercentual(double p) {
  return "(" + plataforma::FormatFloat("", p) + "%)";
}

// The period opens as yesterday 00:00 to today 23:59. That span of almost 48 hours holds only
// until the user leaves the start time, which shortens it to 24 hours.
TfrmRelatorioEstatisticoLogistica::TfrmRelatorioEstatisticoLogistica(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioEstatisticoLogistica"), dm_(dm) {
  setWindowTitle("Estatístico p/ Logística");
  relatorios::TVarianteMoldura v;
  v.Esquema = "EstatisticoLogistica";
  v.Selecao = relatorios::TModoSelecao::Unica;
  v.Chave = relatorios::TChaveSelecao::Veiculo;
  v.TituloSelecao = relatorios::TSelecionarTodos::Nada;
  v.ManterSelecaoAoTrocar = true;
  Moldura = new relatorios::TMolduraRelatorio(this, dm_.RemoteAdapterRelatorios(), v, dm_.CodigoEmpresa(),
                                              dm_.CodigoUsuario());
  auto* raiz = new QVBoxLayout(this);
  auto* periodo = new QHBoxLayout;
  const QDate hoje = QDate::currentDate();
  edtDataInicial = Edit(this, "edtDataInicial", "99/99/0000; ", hoje.addDays(-1).toString("dd/MM/yyyy"));
  edtHoraInicio = Edit(this, "edtHoraInicio", "99:99; ", "00:00");
  edtDataFim = Edit(this, "edtDataFim", "99/99/0000; ", hoje.toString("dd/MM/yyyy"));
  edtHoraFim = Edit(this, "edtHoraFim", "99:99; ", "23:59");
  periodo->addWidget(new QLabel("Período a ser analisado  De", this));
  periodo->addWidget(edtDataInicial);
  periodo->addWidget(new QLabel(" às ", this));
  periodo->addWidget(edtHoraInicio);
  periodo->addWidget(new QLabel("até", this));
  periodo->addWidget(edtDataFim);
  periodo->addWidget(new QLabel(" às ", this));
  periodo->addWidget(edtHoraFim);
  raiz->addLayout(periodo);
  raiz->addWidget(Moldura, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
  // The edits exist by now and share one filter; an edit left out of this list would lose its
  // check on leaving.
  for (QLineEdit* e : {edtDataInicial, edtHoraInicio, edtDataFim, edtHoraFim}) e->installEventFilter(this);
  // With no operation chosen both times start the day.
  Moldura->AoTrocarOperacao = [this] {
    if (Moldura->cbxOperacoes->currentIndex() < 0) {
      edtHoraInicio->setText("00:00");
      edtHoraFim->setText("00:00");
    }
  };
  // Started only after the handler above is assigned, so a change of operation raised during the
  // start already finds it.
  Moldura->Iniciar();
}

// Defined here because the header only forward-declares the answer's class, and destroying the
// unique_ptr needs the complete type.
TfrmRelatorioEstatisticoLogistica::~TfrmRelatorioEstatisticoLogistica() = default;

// The event always goes on to the base class, so the edits still do their own focus handling.
bool TfrmRelatorioEstatisticoLogistica::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusOut) {
    if (o == edtHoraInicio || o == edtHoraFim) edtHoraInicioExit(static_cast<QLineEdit*>(o));
    if (o == edtDataInicial || o == edtDataFim) edtDataInicialExit(static_cast<QLineEdit*>(o));
  }
  return TfrmFormSkin::eventFilter(o, e);
}

// Serves both time edits, but only the start time moves the end. Leaving it with 08:30 on 10/03
// sets the end to 11/03 at 08:30, replacing any end typed earlier, even if the start was not
// changed.
void TfrmRelatorioEstatisticoLogistica::edtHoraInicioExit(QLineEdit* edit) {
  if (!relatorios::LerHora(edit->text().toStdString())) {
    Mensagem("A hora informada é uma hora inválida", this);
    edit->setFocus();
    return;
  }
  if (edit != edtHoraInicio) return;
  // With an unreadable start date the end stays as it is; the date's own check reports the
  // problem.
  if (const auto dia = relatorios::LerData(edtDataInicial->text().toStdString())) {
    // Dates count in days, so adding 1 gives the next day across month and year ends. In this
    // format mm is the month and nn the minutes, whereas Qt's own formats write the month as MM.
    edtDataFim->setText(QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", *dia + 1)));
    edtHoraFim->setText(edtHoraInicio->text());
  }
}

void TfrmRelatorioEstatisticoLogistica::edtDataInicialExit(QLineEdit* edit) {
  if (relatorios::LerData(edit->text().toStdString())) return;
  Mensagem("Data inicial inválida!", this);
  edit->setFocus();
}

void TfrmRelatorioEstatisticoLogistica::btnImprimirClick() {
  struct Campo {
    QLineEdit* edit;
    bool data;
    const char* mensagem;
  } campos[] = {{edtDataInicial, true, "Data inicial inválida!"},
                {edtHoraInicio, false, "Horário de Início é inválido"},
                {edtDataFim, true, "O período final é inválido!"},
                {edtHoraFim, false, "Horário Fim é inválido"}};
  // Stops at the first field that fails, in screen order, so the user gets one message and the
  // focus lands on the field it concerns.
  for (const auto& c : campos) {
    const std::string t = c.edit->text().toStdString();
    if (!(c.data ? relatorios::LerData(t).has_value() : relatorios::LerHora(t).has_value())) {
      Mensagem(c.mensagem, this);
      c.edit->setFocus();
      return;
    }
  }
  // The dates can be dereferenced without a test only because the loop above has already parsed
  // them; keep this after it.
  const auto p = relatorios::PeriodoDatas(
      *relatorios::LerData(edtDataInicial->text().toStdString()), edtHoraInicio->text().toStdString(),
      *relatorios::LerData(edtDataFim->text().toStdString()), edtHoraFim->text().toStdString());
  // Equal ends are refused as well, since the period would have no length.
  if (p.Fim <= p.Inicio) {
    Mensagem("Data inicial não pode ser maior do que a data final!", this);
    edtDataFim->setFocus();
    return;
  }
  if (Moldura->Selecao().Vazia()) {
    Mensagem("É obrigatório selecionar pelo menos um veículo!", this);
    return;
  }
  // The selected vehicle's own operation: under "TODAS" the grid's current row may be another
  // operation's vehicle.
  const relatorios::TVeiculoSelecionado veiculo = Moldura->Selecao().Itens().front();
  {
    // "Imprimir" comes back however the request ends.
    struct Reabilitar {
      QPushButton* b;
      // Runs on an exception too, so a failed request does not leave the button disabled.
      ~Reabilitar() { b->setEnabled(true); }
    } reabilitar{btnImprimir};
    btnImprimir->setEnabled(false);
    dm_.Log().Adicionar("Relatório Estatistico Logistica: Inicio processamento (" + AgoraTexto() + ")");
    // Replaces the answer of the previous print. If the call throws, the closing log line is not
    // written and the member keeps its earlier value.
    resposta_ = dm_.ServidorRelatorio().MontarRelatorioEstatisticoLogistica(veiculo.CodigoOperacao,
                                                                            veiculo.CodigoVeiculo, p.Inicio, p.Fim);
    dm_.Log().Adicionar("Relatório Estatistico Logistica: Fim processamento (" + AgoraTexto() + ")");
  }
  if (!resposta_) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }

  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioEstatisticoLogistica", "pprRelatorioReferencia");
  const sdb::TRelatorioEstatisticoLogistica& r = *resposta_;
  // Each handler owns its string, so the printed texts do not depend on the answer once they are
  // registered.
  auto texto = [](std::string s) { return [s = std::move(s)](TEvento& e) { e.Texto = QString::fromStdString(s); }; };
  rel->Registrar("lblTempoPeriodoGetText", texto(TextoDuracao(r.TempoPeriodo)));
  rel->Registrar("lblTempoMovimentoGetText", texto(TextoDuracao(r.TempoMovimento)));
  rel->Registrar("lblTempoTotalParadoGetText", texto(TextoDuracao(r.TempoParadoTotal)));
  rel->Registrar("lblTempoParadaClienteGetText", texto(TextoDuracao(r.TempoParadoCliente)));
  rel->Registrar("lblTempoParadaReferenciaGetText", texto(TextoDuracao(r.TempoParadoReferencia)));
  rel->Registrar("lblTempoParadaDesconhecidaGetText", texto(TextoDuracao(r.TempoParadoDesconhecido)));
  rel->Registrar("lblTempoMovimentoPercGetText", texto(TextoPercentual(r.TempoMovimentoPerc)));
  rel->Registrar("lblTempoTotalParadoPercGetText", texto(TextoPercentual(r.TempoParadoTotalPerc)));
  rel->Registrar("lblTempoParadaClientePercGetText", texto(TextoPercentual(r.TempoParadoClientePerc)));
  rel->Registrar("lblTempoParadaReferenciaPercGetText", texto(TextoPercentual(r.TempoParadoReferenciaPerc)));
  rel->Registrar("lblTempoParadaDesconhecidaPercGetText", texto(TextoPercentual(r.TempoParadoDesconhecidoPerc)));
  // The vehicle is captured by copy because the handler runs later, when the report is produced.
  // The three-argument arg fills all places in one pass, so a percent sign in an identifier or
  // plate is not taken as a placeholder. The result reads like "VEÍCULO: (V12 - ABC1234)".
  rel->Registrar("ppDBText2GetText", [veiculo](TEvento& e) {
    e.Texto = QString("%1: (%2 - %3)")
                  .arg(QString("Veículo").toUpper(), QString::fromStdString(veiculo.Identificador),
                       QString::fromStdString(veiculo.Placa));
  });
  const std::string periodo = "Período: De: " + plataforma::FormatDateTime("dd/mm/yyyy hh:nn", p.Inicio) +
                              " Até: " + plataforma::FormatDateTime("dd/mm/yyyy hh:nn", p.Fim);
  rel->Registrar("ppDBText27GetText", [periodo](TEvento& e) { e.Texto = QString::fromStdString(periodo).toUpper(); });
  // The report is captured as a plain pointer because it holds this handler itself. The logo is
  // fetched through the window, which must therefore still exist while the report prints.
  rel->Registrar("pprRelatorioReferenciaBeforePrint", [this, rr = rel.get()](TEvento&) {
    logo_.Aplicar(*rr, [this] { return dm_.CarregarLogoEmpresa(); });
  });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
