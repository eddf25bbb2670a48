/*
 * Asks the server for each selected vehicle's positions, reduces them to one line of route
 * statistics and prints the lines through a banded template. The constructor loads each
 * operation's stop time and operator into operacoes_, and btnImprimirClick looks them up there per
 * vehicle, as does the callback that prints the criterion. The print handler validates the edits,
 * empties cdsEstatistico_, fills it vehicle by vehicle and only then binds it to the report. The
 * edit handlers keep the end of the period after its start while the user types, but the print
 * handler checks everything again.
 */
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoTrajeto.h"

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

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/estatisticos/EstatisticaHistorico.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using tabelas::TipoCampo;

namespace {

// The mask's blank character is a space. In a Qt mask a 9 demands a digit while a 0 lets it be
// missing, so a year may still be incomplete when a handler reads the text; that is why the
// handlers test what LerData returns.
QLineEdit* Edit(QWidget* dono, const char* nome, const QString& mascara, const QString& texto) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask(mascara);
  e->setText(texto);
  // Wide enough for as many digits as the mask has characters, its "; " ending included: 12 for a
  // date and 7 for a time, plus 12 pixels for the frame.
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(mascara.size(), '0')) + 12);
  return e;
}

std::string Texto(QLineEdit* e) { return e->text().toStdString(); }

// Holds a text to the width of its column in cdsEstatistico_. The limits passed in
// btnImprimirClick repeat the sizes given to CriarLocal, so a column and its limit must change
// together.
std::string Cortado(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

std::string TextoData(TDateTime d) { return plataforma::FormatDateTime("dd/mm/yyyy", d); }

// The criterion under "Número de Paradas": "T >= 00:05:00" for operator "T", else "T <= …".
std::string Criterio(const std::string& operador, const std::string& tempoParada) {
  return "T" + std::string(operador == "T" ? " >= " : " <= ") + tempoParada;
}

}  // namespace

// The digits of the truncated metres choose the unit: 999.7 truncates to 999, three digits, and
// stays in metres, while 1000 has four and is printed as kilometres. The value formatted is the
// untruncated one.
std::string TfrmRelatorioEstatisticoTrajeto::TextoDistancia(double metros) {
  if (std::to_string(static_cast<int64_t>(std::trunc(metros))).size() > 3)
    return plataforma::FormatFloat("#.00 km", metros / 1000);
  return plataforma::FormatFloat("# m", metros);
}

// The average passed in only decides whether there is a speed to show; the figure itself is worked
// out again from metres and seconds. 27000 m in 2700 s give 3.6 * 27000 / 2700 = 36 km/h.
std::string TfrmRelatorioEstatisticoTrajeto::TextoVelocidadeMedia(double metros, double semParada, double media) {
  // With the stops filling the whole route there is no time to divide by: "00 km/h".
  const double v = (media > 0 && semParada > 0) ? 3.6 * metros / semParada : 0;
  return plataforma::FormatFloat("#00 km/h", v);
}

// The order matters at the end: the operation map is filled after the frame has started, and the
// dates come last because setting the start date also derives the end.
TfrmRelatorioEstatisticoTrajeto::TfrmRelatorioEstatisticoTrajeto(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioEstatisticoTrajeto"), dm_(dm) {
  setWindowTitle("Estatístico p/ Trajeto");
  relatorios::TVarianteMoldura v;
  v.Esquema = "EstatisticoTrajeto";
  v.Selecao = relatorios::TModoSelecao::Multipla;
  v.Chave = relatorios::TChaveSelecao::Veiculo;
  v.TituloSelecao = relatorios::TSelecionarTodos::EsvaziaSeCheio;
  Moldura = new relatorios::TMolduraRelatorio(this, dm_.RemoteAdapterRelatorios(), v, dm_.CodigoEmpresa(),
                                              dm_.CodigoUsuario());
  auto* raiz = new QVBoxLayout(this);
  auto* periodo = new QHBoxLayout;
  edtDataInicial = Edit(this, "edtDataInicial", "99/99/0000; ", "");
  edtHoraInicio = Edit(this, "edtHoraInicio", "99:99; ", "00:00");
  edtDataFim = Edit(this, "edtDataFim", "99/99/0000; ", "");
  edtHoraFim = Edit(this, "edtHoraFim", "99:99; ", "00:00");
  periodo->addWidget(new QLabel("Período a ser analisado  De", this));
  periodo->addWidget(edtDataInicial);
  periodo->addWidget(new QLabel(" às ", this));
  periodo->addWidget(edtHoraInicio);
  periodo->addWidget(new QLabel("até", this));
  periodo->addWidget(edtDataFim);
  periodo->addWidget(new QLabel(" às ", this));
  periodo->addWidget(edtHoraFim);
  periodo->addStretch();
  raiz->addLayout(periodo);
  raiz->addWidget(Moldura, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
  // textEdited fires for the user's typing and not for setText, so the handlers can write into
  // each other's edits without calling one another in a loop.
  connect(edtDataInicial, &QLineEdit::textEdited, this, [this] { edtDataInicialDateChange(); });
  connect(edtDataFim, &QLineEdit::textEdited, this, [this] { edtDataFimDateChange(); });
  // Times are checked when the edit loses focus rather than at each key, since a half-typed time
  // is not yet valid.
  for (QLineEdit* e : {edtHoraInicio, edtHoraFim}) e->installEventFilter(this);
  Moldura->AoTrocarOperacao = [this] {
    // Every operation change starts a new selection; with no operation both times start the day.
    Moldura->Selecao().Limpar();
    if (Moldura->cbxOperacoes->currentIndex() < 0) {
      edtHoraInicio->setText("00:00");
      edtHoraFim->setText("00:00");
    } else if (Moldura->OperacaoEscolhida() != 0) {
      // With one operation chosen the end time takes the start time. Under "TODAS", whose code is
      // 0, both times stay as typed.
      edtHoraFim->setText(edtHoraInicio->text());
    }
    // The operation can change while the vehicle table is closed, and then there is nothing to
    // sort.
    if (Moldura->Veiculos().Ativa()) Moldura->Veiculos().OrdenarPor("VEICULO");
    Moldura->Repintar();
  };

  // Distances, speeds and durations are text because they are stored already formatted and the
  // template prints them as they are. OPERADOR and TEMPO_PARADA travel with each row so that the
  // criterion can be printed per vehicle under "TODAS".
  cdsEstatistico_.CriarLocal({{"DISTANCIA", TipoCampo::Texto, 20},
                              {"VELOCIDADEMAXIMA", TipoCampo::Texto, 20},
                              {"VELOCIDADEMEDIA", TipoCampo::Texto, 20},
                              {"TEMPOMOVIMENTO", TipoCampo::Texto, 20},
                              {"TEMPOPARADA", TipoCampo::Texto, 20},
                              {"TEMPONAOCONSIDERADO", TipoCampo::Texto, 20},
                              {"TEMPOTRAJETO", TipoCampo::Texto, 20},
                              {"PARADAS", TipoCampo::Inteiro},
                              {"VEICULO", TipoCampo::Texto, 100},
                              {"PLACA", TipoCampo::Texto, 10},
                              {"CODIGOVEICULO", TipoCampo::Inteiro},
                              {"DATAHORA_INI_MOV", TipoCampo::DataHora},
                              {"DATAHORA_FIM_MOV", TipoCampo::DataHora},
                              {"TEMPO_PARADA", TipoCampo::Texto, 50},
                              {"OPERADOR", TipoCampo::Texto, 10},
                              {"IDENTIFICADOR", TipoCampo::Texto, 20}});
  // Created once and reopened for each vehicle during a print, with new parameters. It goes
  // through the database adapter, unlike the operations list below.
  qryTempoLigacao_ = std::make_unique<tabelas::Tabela>("Historico.TempoDeLigacao", dm_.RemoteAdapterDB());
  Moldura->Iniciar();
  // Each operation item keeps its stop time and operator; under "TODAS" each vehicle's own
  // operation gives them.
  {
    tabelas::Tabela ops("EstatisticoTrajeto.ListarOperacoesControle", dm_.RemoteAdapterRelatorios());
    ops.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    ops.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    ops.Abrir();
    // Keyed by the operation's code; if a code came twice, the later row would replace the
    // earlier.
    for (ops.Primeiro(); !ops.Eof(); ops.Proximo())
      operacoes_[static_cast<int32_t>(ops.ValorCampo("CODIGO").ComoInteiro())] = {
          ops.ValorCampo("TEMPOPARADA").ComoTexto(), ops.ValorCampo("OPERADOR").ComoTexto()};
    ops.Fechar();
  }
  // Yesterday to today.
  edtDataInicial->setText(QDate::currentDate().addDays(-1).toString("dd/MM/yyyy"));
  // Called by hand because setText does not emit textEdited. It puts the end at today, one day
  // after the start just set.
  edtDataInicialDateChange();
}

TfrmRelatorioEstatisticoTrajeto::~TfrmRelatorioEstatisticoTrajeto() = default;

// Only watches the two time edits. The event always goes on to the base class, so an invalid time
// does not stop the focus change itself; HoraValida moves the focus back instead.
bool TfrmRelatorioEstatisticoTrajeto::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusOut && (o == edtHoraInicio || o == edtHoraFim)) HoraValida(static_cast<QLineEdit*>(o));
  return TfrmFormSkin::eventFilter(o, e);
}

// The end time copies the start time, so a new start date gives a period of exactly 24 hours. A
// date still being typed leaves the end untouched.
void TfrmRelatorioEstatisticoTrajeto::edtDataInicialDateChange() {
  const auto dia = relatorios::LerData(Texto(edtDataInicial));
  if (!dia) return;
  edtDataFim->setText(QString::fromStdString(TextoData(*dia + 1)));
  edtHoraFim->setText(edtHoraInicio->text());
}

// Acts only when all four edits can be read. Only the date moves when the end falls before the
// start: from the 10th 22:00 to the 10th 08:00 becomes the 11th 08:00. The equality test allows
// 1e-9 of a day, under a tenth of a millisecond, because dates and times are added as
// floating-point day fractions.
void TfrmRelatorioEstatisticoTrajeto::edtDataFimDateChange() {
  const auto di = relatorios::LerData(Texto(edtDataInicial)), df = relatorios::LerData(Texto(edtDataFim));
  const auto hi = relatorios::LerHora(Texto(edtHoraInicio)), hf = relatorios::LerHora(Texto(edtHoraFim));
  if (!di || !df || !hi || !hf) return;
  const double ini = *di + *hi, fim = *df + *hf;
  if (fim < ini)
    edtDataFim->setText(QString::fromStdString(TextoData(*di + 1)));
  else if (std::abs(fim - ini) < 1e-9)
    edtHoraFim->setText(QString::fromStdString(relatorios::MaisUmaHora(Texto(edtHoraFim))));
}

// The event filter ignores the result; what matters there is the message, the returned focus and
// the corrected end time.
bool TfrmRelatorioEstatisticoTrajeto::HoraValida(QLineEdit* edit) {
  if (!relatorios::LerHora(Texto(edit))) {
    Mensagem("A hora informada é uma hora inválida", this);
    edit->setFocus();
    return false;
  }
  const auto di = relatorios::LerData(Texto(edtDataInicial)), df = relatorios::LerData(Texto(edtDataFim));
  // The times are compared as text, which follows the clock for two-digit hours and minutes:
  // "09:30" sorts before "10:00". Only a period within one day needs this, as on different dates
  // the end time may be the earlier one.
  if (di && df && *di == *df && relatorios::LerHora(Texto(edtHoraFim)) && !(Texto(edtHoraInicio) < Texto(edtHoraFim)))
    edtHoraFim->setText(QString::fromStdString(relatorios::MaisUmaHora(Texto(edtHoraInicio))));
  return true;
}

void TfrmRelatorioEstatisticoTrajeto::btnImprimirClick() {
  // Checked in the order of the table, so the first invalid edit alone gets its message and the
  // focus.
  struct Campo {
    QLineEdit* edit;
    bool data;
    const char* mensagem;
  } campos[] = {{edtDataInicial, true, "Data inicial inválida!"},
                {edtHoraInicio, false, "Horário de Início é inválido"},
                {edtDataFim, true, "Data final inválida!"},
                {edtHoraFim, false, "Horário Fim é inválido"}};
  for (const auto& c : campos) {
    const std::string t = Texto(c.edit);
    if (!(c.data ? relatorios::LerData(t).has_value() : relatorios::LerHora(t).has_value())) {
      Mensagem(c.mensagem, this);
      c.edit->setFocus();
      return;
    }
  }
  // The loop above has returned on any date or time that cannot be read, so both dates hold a
  // value when they are dereferenced.
  const auto p = relatorios::PeriodoDatas(*relatorios::LerData(Texto(edtDataInicial)), Texto(edtHoraInicio),
                                          *relatorios::LerData(Texto(edtDataFim)), Texto(edtHoraFim));
  if (!(p.Inicio < p.Fim)) {
    Mensagem("Data inicial não pode ser maior do que a data final!", this);
    edtDataInicial->setFocus();
    return;
  }
  // Whole days, the milliseconds rounded first so that 32 days held as fractions count 32.
  if (std::llround((p.Fim - p.Inicio) * 86400000.0) / 86400000 >= 32) {
    // Thirty-one days and 23 hours still divide down to 31 and pass; 32 full days stop here.
    Mensagem("O período não pode ultrapassar mais de um mês", this);
    edtDataFim->setFocus();
    return;
  }
  // Kept in members because the report's heading is written later, by a callback that should show
  // the period queried and not what the edits hold by then.
  inicio_ = plataforma::FormatDateTime("c", p.Inicio);
  fim_ = plataforma::FormatDateTime("c", p.Fim);
  // A copy, so clearing the selection, as an operation change does, cannot disturb the rows of
  // this run.
  const auto itens = Moldura->Selecao().Itens();
  if (itens.empty()) {
    Mensagem("É obrigatório selecionar pelo menos um veículo!", this);
    return;
  }
  { relatorios::TLimpezaLocais esvaziar{&cdsEstatistico_}; }
  // Read once, so that the rows and the printed criterion use the same operation.
  const int32_t escolhida = Moldura->OperacaoEscolhida();
  {
    // This inner scope ends the wait state before the "no data" message or the report is shown.
    relatorios::TExecucaoImpressao execucao(this, static_cast<int>(itens.size()) + 1);
    const int n = static_cast<int>(itens.size());
    for (int i = 0; i < n; ++i) {
      const relatorios::TVeiculoSelecionado& v = itens[i];
      execucao.Veiculo(i + 1, n);
      const auto posicoes = dm_.ServidorRelatorio().MontarRelatorioEstatisticoTrajeto(v.CodigoVeiculo, p.Inicio, p.Fim);
      if (!posicoes || posicoes->GetCount() == 0) continue;
      // The chosen operation's stop time and operator, or under "TODAS" the vehicle's own.
      const auto op = operacoes_.find(escolhida != 0 ? escolhida : v.CodigoOperacao);
      // An operation missing from the map leaves both texts empty; the stop time then counts as 0
      // and the operator as the "T <=" one.
      const std::string tempoParada = op != operacoes_.end() ? op->second.TempoParada : "";
      const std::string operador = op != operacoes_.end() ? op->second.Operador : "";
      const TDateTime parada = relatorios::LerHora(tempoParada).value_or(0);
      // The operation's link time; "00:60:00" (the operations' old default) or none means one hour.
      TDateTime ligacao = 1.0 / 24;
      auto& q = *qryTempoLigacao_;
      // Closed before the parameters change, so that opening runs the query for this vehicle and
      // not the one before.
      q.Fechar();
      q.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
      q.DefinirParametro("CODIGOVEICULO", v.CodigoVeiculo);
      q.Abrir();
      if (!q.Vazia()) {
        // A text that LerHora cannot read also leaves the link time at one hour, held as 1/24 of a
        // day.
        const std::string l = q.ValorCampo("LIGACAOTRAJETO").ComoTexto();
        if (l != "00:60:00")
          if (const auto t = relatorios::LerHora(l)) ligacao = *t;
      }
      q.Fechar();
      const auto historico = MontarHistorico(*posicoes);
      // Only "T" selects mode 0; anything else, an empty operator included, selects 1. Criterio
      // makes the same split, so the printed sign matches the calculation. Both times are passed
      // as fractions of a day.
      const auto e = CalcularEstatistica(historico, operador == "T" ? 0 : 1, ligacao, parada);
      if (!e) continue;
      // The first and last items serve as the two ends of the route, so this relies on the server
      // sending positions in time order. The count was checked above, so both exist.
      const TDateTime primeira = posicoes->GetItems(0)->DataHora;
      const TDateTime ultima = posicoes->GetItems(posicoes->GetCount() - 1)->DataHora;
      // Rounded to whole milliseconds first, then cut to whole seconds by integer division:
      // 3,599,999.7 ms rounds to 3,600,000 and gives 3600 s, while 1,500 ms gives 1 s.
      const double t = static_cast<double>(std::llround((ultima - primeira) * 86400000.0) / 1000);
      // Both kinds of stop are taken off the duration: 3600 s with 600 s stopped and 300 s not
      // considered leave 2700 s in motion. This feeds both the time in motion and the average
      // speed.
      const double semParada = t - (e->TempoParado + e->TempoNaoConsiderado);
      auto& c = cdsEstatistico_;
      c.Acrescentar();
      c.DefinirValor("VEICULO", Cortado(v.Descricao, 100));
      c.DefinirValor("PLACA", Cortado(v.Placa, 10));
      c.DefinirValor("IDENTIFICADOR", Cortado(v.Identificador, 20));
      c.DefinirValor("CODIGOVEICULO", v.CodigoVeiculo);
      c.DefinirValor("DATAHORA_INI_MOV", primeira);
      c.DefinirValor("DATAHORA_FIM_MOV", ultima);
      c.DefinirValor("TEMPO_PARADA", Cortado(tempoParada, 50));
      c.DefinirValor("OPERADOR", Cortado(operador, 10));
      c.DefinirValor("DISTANCIA", TextoDistancia(e->Distancia));
      c.DefinirValor("VELOCIDADEMAXIMA", plataforma::FormatFloat("", e->VelocidadeMaxima) + " km/h");
      c.DefinirValor("TEMPOMOVIMENTO", FormatarSegundos(semParada));
      c.DefinirValor("VELOCIDADEMEDIA", TextoVelocidadeMedia(e->Distancia, semParada, e->VelocidadeMedia));
      c.DefinirValor("PARADAS", e->Paradas);
      c.DefinirValor("TEMPOPARADA", FormatarSegundos(e->TempoParado));
      c.DefinirValor("TEMPONAOCONSIDERADO", FormatarSegundos(e->TempoNaoConsiderado));
      c.DefinirValor("TEMPOTRAJETO", Cortado(e->TempoTrajeto, 20));
      c.Gravar();
    }
  }
  // Vehicles without positions or without a statistic added no row, so the table can be empty even
  // with a valid selection.
  if (cdsEstatistico_.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  cdsEstatistico_.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioEstatisticoTrajeto", "ppEstatisticoTrajeto");
  rel->VincularPipeline("pplEstatistico", cdsEstatistico_);
  rel->Registrar("ppHistoricoGetText",
                 [this](TEvento& e) { e.Texto = QString::fromStdString("Histórico de " + inicio_ + " a " + fim_); });
  // Runs while the report is being produced. A single chosen operation gives one criterion for all
  // rows; under "TODAS" it comes from the row being printed, through the fields stored with it.
  rel->Registrar("ppLabel6GetText", [this, escolhida, r = rel.get()](TEvento& e) {
    std::string operador, tempo;
    if (const auto op = operacoes_.find(escolhida); escolhida != 0 && op != operacoes_.end()) {
      operador = op->second.Operador;
      tempo = op->second.TempoParada;
    } else {
      operador = r->Campo("pplEstatistico", "OPERADOR").toStdString();
      tempo = r->Campo("pplEstatistico", "TEMPO_PARADA").toStdString();
    }
    e.Texto = QString::fromStdString(Criterio(operador, tempo));
  });
  rel->Registrar("ppEstatisticoTrajetoBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
