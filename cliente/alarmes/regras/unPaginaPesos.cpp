/*
 * Builds and runs a tab where an alarm event's weight and permitted percentage are typed or
 * computed, tried out in a simulator and recorded by validity date. The boxes hold the state as
 * text; Entrada gathers them with the shared occurrence and day counts, the alarmes functions do
 * the arithmetic, and Simular shows the outcome. Carregar and Gravar move the same boxes from and
 * to a table row, and carregando_ keeps handlers from reacting while a row is loaded. The dated
 * weights live in a separate table, which AbrirPesos must open before btnAdicionarClick or
 * AplicarPesos has any effect.
 */
#include "cliente/alarmes/regras/unPaginaPesos.h"

#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/comum/uCadastrosComum.h"
#include "plataforma/base/datahora.h"

namespace cliente {

using alarmes::ETextoInvalido;
using tabelas::Valor;

namespace {

// The object name matches the member's name, so a box can be found by name in the widget tree. The
// parent owns the box.
QLineEdit* Caixa(QWidget* pai, const char* nome) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  return e;
}

// The value is set before the constructor connects any handler, so starting at 1 triggers no
// recalculation. Zero is within the range.
QSpinBox* Giro(QWidget* pai, const char* nome, int maximo) {
  auto* s = new QSpinBox(pai);
  s->setObjectName(nome);
  s->setRange(0, maximo);
  s->setValue(1);
  return s;
}

// Gives no value when the text cannot be read as a time; callers use that both to refuse an entry
// and to store a null.
std::optional<double> HoraDoDia(const QString& texto) { return alarmes::HoraDoDia(texto.toStdString()); }

QString TextoHora(double dia, bool segundos) { return QString::fromStdString(alarmes::TextoHoraDoDia(dia, segundos)); }

// A masked box keeps its separators even when nothing was typed: an empty "99:99" box reads ":",
// so isEmpty alone would call it filled. The colons are dropped before the test, and "8:" still
// counts as filled.
bool Vazio(const QLineEdit* e) { return QString(e->text()).remove(':').trimmed().isEmpty(); }

// Fifteen significant digits without padding, so 12.5 gives "12.5" and 40 gives "40". The decimal
// separator is a point whatever the locale, which is what the percentage box's validator accepts.
QString Numero(double v) { return QString::number(v, 'g', 15); }

}  // namespace

TPaginaPesos::TPaginaPesos(QWidget* pai) : QWidget(pai) {
  setObjectName("tsPesos");
  auto* layout = new QVBoxLayout(this);
  auto* topo = new QGridLayout;
  topo->addWidget(new QLabel("Peso :", this), 0, 0);
  EdtPeso = Caixa(this, "EdtPeso");
  EdtPeso->setMaxLength(6);
  EdtPeso->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), EdtPeso));
  topo->addWidget(EdtPeso, 0, 1);
  topo->addWidget(new QLabel("Permitido :", this), 0, 2);
  EdtPercentual = Caixa(this, "EdtPercentual");
  EdtPercentual->setMaxLength(6);
  // The pattern limits the characters, not the form: "1.2.3" can still be typed. That is why
  // EdtPercentualExit tries to read the number when the box is left.
  EdtPercentual->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), EdtPercentual));
  topo->addWidget(EdtPercentual, 0, 3);
  topo->addWidget(new QLabel("%", this), 0, 4);
  layout->addLayout(topo);

  auto* simulador = new QGroupBox("Simulador", this);
  auto* g = new QGridLayout(simulador);
  g->addWidget(new QLabel("Período médio de Trabalho  :", simulador), 0, 0);
  EdtSimuladorHorasTrabalho = Caixa(simulador, "EdtSimuladorHorasTrabalho");
  EdtSimuladorHorasTrabalho->setInputMask("99:99;_");
  g->addWidget(EdtSimuladorHorasTrabalho, 0, 1);
  g->addWidget(new QLabel("horas por dia", simulador), 0, 2);
  g->addWidget(new QLabel("Percentual de Faixa Verde :", simulador), 1, 0);
  EdtSimuladorPercentFaixaVerde = Caixa(simulador, "EdtSimuladorPercentFaixaVerde");
  EdtSimuladorPercentFaixaVerde->setMaxLength(3);
  EdtSimuladorPercentFaixaVerde->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]*"), EdtSimuladorPercentFaixaVerde));
  g->addWidget(EdtSimuladorPercentFaixaVerde, 1, 1);
  g->addWidget(new QLabel("%", simulador), 1, 2);
  lblDuracao = new QLabel("Duração Prevista para o Evento :", simulador);
  g->addWidget(lblDuracao, 2, 0);
  EdtSimuladorDuracaoSegundos = Caixa(simulador, "EdtSimuladorDuracaoSegundos");
  EdtSimuladorDuracaoSegundos->setInputMask("99:99:99;_");
  g->addWidget(EdtSimuladorDuracaoSegundos, 2, 1);
  spSimuladorDuracaoQuantidade = Giro(simulador, "spSimuladorDuracaoQuantidade", 999);
  // Hidden to match rbTempo, which starts checked; rgTipoToleranciaClick swaps this box with the
  // duration box in the same grid row.
  spSimuladorDuracaoQuantidade->setVisible(false);
  g->addWidget(spSimuladorDuracaoQuantidade, 2, 2);
  rbTempo = new QRadioButton("Tempo", simulador);
  rbTempo->setObjectName("rbTempo");
  // Both radio buttons have the group box as parent, which makes them exclude each other.
  rbTempo->setChecked(true);
  rbQuantidade = new QRadioButton("Quantidade", simulador);
  rbQuantidade->setObjectName("rbQuantidade");
  g->addWidget(rbTempo, 3, 0);
  g->addWidget(rbQuantidade, 3, 1);
  g->addWidget(new QLabel("Calcular Tolerância", simulador), 4, 0);
  edtNOcorrencia = Giro(simulador, "edtNOcorrencia", 99);
  g->addWidget(edtNOcorrencia, 4, 1);
  g->addWidget(new QLabel("ocorrência(s) a cada", simulador), 4, 2);
  edtNDias = Giro(simulador, "edtNDias", 99);
  g->addWidget(edtNDias, 4, 3);
  g->addWidget(new QLabel("dia(s)", simulador), 4, 4);
  BtnCalcularReverso = new QPushButton("Calcular % Permitido", simulador);
  BtnCalcularReverso->setObjectName("BtnCalcularReverso");
  g->addWidget(BtnCalcularReverso, 4, 5);
  g->addWidget(new QLabel("Perda desejada :", simulador), 5, 0);
  EdtPerdaDesejada = Caixa(simulador, "EdtPerdaDesejada");
  EdtPerdaDesejada->setMaxLength(6);
  EdtPerdaDesejada->setText("1");
  // Unlike the percentage box, this one also accepts a comma; EdtPerdaDesejadaExit and Gravar turn
  // it into a point before reading the number.
  EdtPerdaDesejada->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.,]*"), EdtPerdaDesejada));
  g->addWidget(EdtPerdaDesejada, 5, 1);
  BtnCalcularPeso = new QPushButton("Calcular Peso", simulador);
  BtnCalcularPeso->setObjectName("BtnCalcularPeso");
  g->addWidget(BtnCalcularPeso, 5, 5);
  g->addWidget(new QLabel("Simular Tolerância", simulador), 6, 0);
  edtSimuladorNOcorrencia = Giro(simulador, "edtSimuladorNOcorrencia", 999);
  g->addWidget(edtSimuladorNOcorrencia, 6, 1);
  edtSimuladorNDias = Giro(simulador, "edtSimuladorNDias", 999);
  g->addWidget(edtSimuladorNDias, 6, 3);
  const char* rotulos[] = {
      "Tempo de Análise de Faixa Verde :", "Perda Resultante :", "Tolerância :", "Pontos Perdidos :"};
  // Addresses of the label members, so the loop can fill them in. The three arrays run in
  // parallel: the caption, the member and the object name at one index belong to the same result,
  // shown in grid rows 7 to 10.
  QLabel** resultados[] = {&lblFaixaVerde, &lblPerda, &lblTolerancia, &lblPontos};
  const char* nomes[] = {"lblFaixaVerde", "lblPerda", "lblTolerancia", "lblPontos"};
  for (int i = 0; i < 4; ++i) {
    g->addWidget(new QLabel(rotulos[i], simulador), 7 + i, 0);
    *resultados[i] = new QLabel(simulador);
    (*resultados[i])->setObjectName(nomes[i]);
    g->addWidget(*resultados[i], 7 + i, 1);
  }
  layout->addWidget(simulador);

  auto* vigencia = new QGroupBox("Peso por Vigência", this);
  auto* v = new QVBoxLayout(vigencia);
  auto* linha = new QHBoxLayout;
  linha->addWidget(new QLabel("Data Vigência", vigencia));
  edtData = new QDateEdit(QDate::currentDate(), vigencia);
  edtData->setObjectName("edtData");
  edtData->setCalendarPopup(true);
  linha->addWidget(edtData);
  btnAdicionar = new QPushButton("Adicionar", vigencia);
  btnAdicionar->setObjectName("btnAdicionar");
  linha->addWidget(btnAdicionar);
  linha->addStretch();
  v->addLayout(linha);
  gridPesoVigencia = new QTableView(vigencia);
  gridPesoVigencia->setObjectName("gridPesoVigencia");
  gridPesoVigencia->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridPesoVigencia->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->addWidget(gridPesoVigencia);
  layout->addWidget(vigencia, 1);

  // AdicionarPeso receives these callbacks and asks its questions through them, which keeps the
  // dialogs here and the rule free of widgets. They capture this page as the dialogs' parent.
  Perguntas.SubstituirDia = [this](const std::string& t) { return PerguntarSimNao(QString::fromStdString(t), this); };
  Perguntas.SubstituirPosteriores = [this](const std::string& t) {
    QMessageBox caixa(QMessageBox::Question, "Confirmar", QString::fromStdString(t), QMessageBox::NoButton, this);
    caixa.setObjectName("bsMessage");
    QAbstractButton* sim = caixa.addButton("&Sim", QMessageBox::YesRole);
    QAbstractButton* nao = caixa.addButton("&Não", QMessageBox::NoRole);
    caixa.addButton("Cancelar", QMessageBox::RejectRole);
    caixa.exec();
    // The buttons are custom ones, so the answer is found by comparing the clicked button and not
    // from the result of exec. Whatever is neither Sim nor Não, such as dismissing the box with
    // Escape, counts as Cancelar.
    if (caixa.clickedButton() == sim) return alarmes::TRespostaPosteriores::Sim;
    if (caixa.clickedButton() == nao) return alarmes::TRespostaPosteriores::Nao;
    return alarmes::TRespostaPosteriores::Cancelar;
  };
  Perguntas.Mensagem = [this](const std::string& t) { Mensagem(QString::fromStdString(t), this); };

  // Changing the operation data clears what was computed from it.
  auto limpar = [this](bool permitido, bool peso) {
    // Needed for the spin boxes, whose valueChanged also fires when Carregar sets them. The text
    // boxes are connected through textEdited, which setText does not emit; for the same reason,
    // the zeros written below start no further handler.
    if (carregando_) return;
    if (permitido) EdtPercentual->setText("0");
    if (peso) EdtPeso->setText("0");
  };
  connect(EdtSimuladorHorasTrabalho, &QLineEdit::textEdited, this, [limpar] { limpar(true, true); });
  connect(EdtSimuladorPercentFaixaVerde, &QLineEdit::textEdited, this, [limpar] { limpar(true, true); });
  connect(EdtSimuladorDuracaoSegundos, &QLineEdit::textEdited, this, [this, limpar] {
    limpar(true, true);
    Simular();
  });
  // The desired loss enters only the weight calculation, so the permitted percentage stays.
  connect(EdtPerdaDesejada, &QLineEdit::textEdited, this, [limpar] { limpar(false, true); });
  for (QSpinBox* s : {edtNOcorrencia, edtNDias})
    connect(s, &QSpinBox::valueChanged, this, [this, s, limpar](int valor) {
      // Both pairs of spin boxes write the same two counts, so the simulation uses the pair
      // changed last. This pair describes the tolerance from which the percentage is computed, so
      // a change clears the percentage but keeps the weight.
      limpar(true, false);
      (s == edtNOcorrencia ? NumeroOcorrencias : NumeroDias) = std::max(0, valor);
    });
  for (QSpinBox* s : {edtSimuladorNOcorrencia, edtSimuladorNDias})
    connect(s, &QSpinBox::valueChanged, this, [this, s](int valor) {
      if (carregando_) return;
      (s == edtSimuladorNOcorrencia ? NumeroOcorrencias : NumeroDias) = std::max(0, valor);
      // The simulation needs the working period; when it is blank, PeriodoPreenchido tells the
      // user and moves the focus there. The new count has already been kept by then.
      if (PeriodoPreenchido()) Simular();
    });
  connect(spSimuladorDuracaoQuantidade, &QSpinBox::valueChanged, this, [this] { Simular(); });
  // One connection covers both choices: rbTempo toggles whichever of the two is picked, and
  // connecting the other as well would run the handler twice.
  connect(rbTempo, &QRadioButton::toggled, this, [this] { rgTipoToleranciaClick(); });
  connect(BtnCalcularReverso, &QPushButton::clicked, this, [this] { BtnCalcularReversoClick(); });
  connect(BtnCalcularPeso, &QPushButton::clicked, this, [this] { BtnCalcularPesoClick(); });
  connect(btnAdicionar, &QPushButton::clicked, this, [this] { btnAdicionarClick(); });
  // QLineEdit has no signal carrying a verdict on leaving, so eventFilter watches these boxes for
  // FocusOut and runs the matching check.
  for (QLineEdit* e : {EdtSimuladorHorasTrabalho, EdtSimuladorPercentFaixaVerde, EdtSimuladorDuracaoSegundos,
                       EdtPercentual, EdtPerdaDesejada})
    e->installEventFilter(this);
}

TPaginaPesos::~TPaginaPesos() = default;

bool TPaginaPesos::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::FocusOut && !carregando_) {
    bool ok = true;
    if (alvo == EdtSimuladorHorasTrabalho) ok = edtSimuladorHorasTrabalhoExit();
    if (alvo == EdtSimuladorPercentFaixaVerde) ok = edtSimuladorPercentFaixaVerdeExit();
    if (alvo == EdtSimuladorDuracaoSegundos) ok = edtSimuladorDuracaoSegundosExit();
    if (alvo == EdtPercentual) ok = EdtPercentualExit();
    if (alvo == EdtPerdaDesejada) ok = EdtPerdaDesejadaExit();
    // The focus is still moving to another widget while this event is handled, so the return to
    // the refused box is queued to run afterwards. The event itself is not swallowed, and the box
    // still does its own FocusOut work.
    if (!ok) QMetaObject::invokeMethod(static_cast<QWidget*>(alvo), "setFocus", Qt::QueuedConnection);
  }
  return QWidget::eventFilter(alvo, e);
}

// Can be called again for another event: the table and its model are then replaced. The parameter
// has to be set before Abrir so that the query runs for this event.
void TPaginaPesos::AbrirPesos(std::shared_ptr<tabelas::FonteDados> fonte, int codigoAlarmeEvento) {
  codigoAlarmeEvento_ = codigoAlarmeEvento;
  pesos_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.AlarmePesoVigente", std::move(fonte));
  // Gives each new row a temporary key as its CODIGO, so that rows added before being stored can
  // be told apart.
  pesos_->AoNovoRegistro = [](tabelas::Tabela& t) {
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
  };
  pesos_->DefinirParametro("CODIGOEVENTO", codigoAlarmeEvento);
  pesos_->Abrir();
  pesos_->OrdenarPor("DATA_VIGENCIA", true);
  // A row not stored yet has no code the weights could name.
  btnAdicionar->setEnabled(codigoAlarmeEvento > 0);
  delete modelo_;
  // The model is built on the table opened above and belongs to the grid, so a new table needs a
  // new model.
  modelo_ = new ModeloTabela(*pesos_, gridPesoVigencia);
  gridPesoVigencia->setModel(modelo_);
  modelo_->ConfigurarColunas(*gridPesoVigencia);
}

// Does nothing if AbrirPesos was never called. The filter is switched off first, so the check for
// pending changes and the update both run on the unfiltered table.
void TPaginaPesos::AplicarPesos() {
  if (!pesos_) return;
  pesos_->DefinirFiltrado(false);
  if (pesos_->TemAlteracoesPendentes()) pesos_->AplicarAtualizacoes();
}

// Hands over the texts as typed, without checking them. The alarmes functions parse them and throw
// ETextoInvalido, which the callers in this class catch. The counts come from the shared fields,
// not from a particular pair of spin boxes.
alarmes::TEntradaSimulacao TPaginaPesos::Entrada() const {
  alarmes::TEntradaSimulacao e;
  e.Peso = EdtPeso->text().toStdString();
  e.Periodo = EdtSimuladorHorasTrabalho->text().toStdString();
  e.FaixaVerde = EdtSimuladorPercentFaixaVerde->text().toStdString();
  e.Duracao = EdtSimuladorDuracaoSegundos->text().toStdString();
  e.Permitido = EdtPercentual->text().toStdString();
  e.Ocorrencias = NumeroOcorrencias;
  e.Dias = NumeroDias;
  return e;
}

bool TPaginaPesos::PeriodoVazio() const { return Vazio(EdtSimuladorHorasTrabalho); }

bool TPaginaPesos::PeriodoPreenchido() {
  if (!PeriodoVazio()) return true;
  Mensagem("É necessário preencher o Período médio de Trabalho.", this);
  EdtSimuladorHorasTrabalho->setFocus();
  return false;
}

void TPaginaPesos::Simular() {
  if (carregando_) return;
  try {
    // The labels are written only after this call succeeds, so they always come from a single
    // complete result.
    Resultado = alarmes::Simular(Entrada());
  } catch (const ETextoInvalido&) {
    // An unreadable box stops the simulation; what was shown stays.
    return;
  }
  lblFaixaVerde->setText(QString::fromStdString(Resultado.TextoFaixaVerde));
  lblPerda->setText(QString::fromStdString(Resultado.TextoPerda));
  lblTolerancia->setText(QString::fromStdString(Resultado.TextoTolerancia));
  lblPontos->setText(QString::fromStdString(Resultado.TextoPontos));
}

void TPaginaPesos::BtnCalcularReversoClick() {
  if (!PeriodoPreenchido()) return;
  // The simulator's own spin boxes may have overwritten the shared counts, so they are taken again
  // from the tolerance pair before Entrada reads them.
  NumeroOcorrencias = edtNOcorrencia->value();
  NumeroDias = edtNDias->value();
  try {
    EdtPercentual->setText(QString::fromStdString(alarmes::CalcularPercentualPermitido(Entrada())));
  } catch (const ETextoInvalido&) {
    return;
  }
  // The weight is computed for the first occurrence beyond the tolerated ones: with 2 tolerated,
  // BtnCalcularPesoClick works with 3.
  OcorrenciasPeso = NumeroOcorrencias + 1;
  Simular();
}

void TPaginaPesos::BtnCalcularPesoClick() {
  if (!PeriodoPreenchido()) return;
  Simular();
  // Zero means no percentage has been computed yet, so the count is derived from the tolerance box
  // by the same plus-one rule.
  if (OcorrenciasPeso == 0) OcorrenciasPeso = edtNOcorrencia->value() + 1;
  try {
    EdtPeso->setText(
        QString::number(alarmes::CalcularPeso(Entrada(), EdtPerdaDesejada->text().toStdString(), OcorrenciasPeso)));
  } catch (const ETextoInvalido&) {
    return;
  }
  // Setting the box's text from code does not start a simulation, so it is run again to show the
  // loss and points for the new weight. The earlier run used the previous one.
  Simular();
}

void TPaginaPesos::btnAdicionarClick() {
  if (!pesos_) return;
  const QDate d = edtData->date();
  alarmes::AdicionarPeso(*pesos_, codigoAlarmeEvento_, plataforma::CodificarData(d.year(), d.month(), d.day()),
                         plataforma::Agora(), EdtPeso->text().toStdString(), EdtPercentual->text().toStdString(),
                         Perguntas);
  // AdicionarPeso works directly on the table, so the grid's model has to be told to read it
  // again. AplicarPesos later sends whatever is still pending.
  if (modelo_) modelo_->Recarregar();
}

// Runs both when the choice changes and at the end of Carregar. During loading only the caption
// and visibility change, since Simular returns at once.
void TPaginaPesos::rgTipoToleranciaClick() {
  const bool quantidade = rbQuantidade->isChecked();
  lblDuracao->setText(quantidade ? "Quantidade Prevista para o Evento :" : "Duração Prevista para o Evento :");
  spSimuladorDuracaoQuantidade->setVisible(quantidade);
  EdtSimuladorDuracaoSegundos->setVisible(!quantidade);
  Simular();
}

// Like the other exit checks, returns false to make eventFilter bring the focus back. An empty
// period may be left, so the user is not trapped in the box; the calculations and Validar ask for
// it later.
bool TPaginaPesos::edtSimuladorHorasTrabalhoExit() {
  if (PeriodoVazio()) return true;
  if (!HoraDoDia(EdtSimuladorHorasTrabalho->text())) {
    MensagemFmt("%s %s",
                {"Formato do campo digitado está incorreto.", "O intervalo de preenchimento vai de 00:00 até 23:59."},
                this);
    return false;
  }
  Simular();
  return true;
}

bool TPaginaPesos::edtSimuladorPercentFaixaVerdeExit() {
  if (!PeriodoPreenchido()) return false;
  if (EdtSimuladorPercentFaixaVerde->text().isEmpty()) return true;
  // Only the upper bound needs a test: the validator admits digits alone, so no negative can be
  // typed. 100 passes and 101 is refused.
  if (EdtSimuladorPercentFaixaVerde->text().toInt() > 100) {
    MensagemFmt("O Valor do campo digitado vai além do intervalo permitido que é de %d até %d.", {"0", "100"}, this);
    return false;
  }
  Simular();
  return true;
}

bool TPaginaPesos::edtSimuladorDuracaoSegundosExit() {
  const auto duracao = HoraDoDia(EdtSimuladorDuracaoSegundos->text());
  if (!duracao) {
    MensagemFmt("%s %s",
                {"Formato do campo digitado está incorreto.", "O intervalo de preenchimento vai de 00:00 até 23:59."},
                this);
    return false;
  }
  const auto periodo = HoraDoDia(EdtSimuladorHorasTrabalho->text());
  // The small margin keeps rounding in the two parsed values from making equal times look
  // different: with a period of 08:00, a duration of 08:00:00 passes and 08:00:01 is refused.
  // Without a readable period there is nothing to compare, and the duration is accepted.
  if (periodo && *duracao > *periodo + 1e-9) {
    Mensagem("A Duração Prevista para o Evento não pode ultrapassar o Período médio de Trabalho.", this);
    return false;
  }
  Simular();
  return true;
}

bool TPaginaPesos::EdtPercentualExit() {
  try {
    // The number itself is discarded; the call is made only to learn whether the text can be read.
    alarmes::LerNumero(EdtPercentual->text().toStdString());
  } catch (const ETextoInvalido&) {
    Mensagem("Formato do campo digitado está incorreto.", this);
    return false;
  }
  return true;
}

bool TPaginaPesos::EdtPerdaDesejadaExit() {
  // An emptied box goes back to 1, the same default the constructor and Carregar use.
  if (EdtPerdaDesejada->text().isEmpty()) EdtPerdaDesejada->setText("1");
  double v = 0;
  try {
    // The comma is replaced in a copy, so "2,5" is read as 2.5 while the box keeps what the user
    // typed.
    v = alarmes::LerNumero(QString(EdtPerdaDesejada->text()).replace(',', '.').toStdString());
  } catch (const ETextoInvalido&) {
    Mensagem("Formato do campo digitado está incorreto.", this);
    return false;
  }
  if (v > 100) {
    MensagemFmt("O Valor do campo digitado vai além do intervalo permitido que é de %d até %d.", {"0", "100"}, this);
    return false;
  }
  return true;
}

void TPaginaPesos::Carregar(const tabelas::Tabela& t) {
  // Set for the whole load, so that spin box and radio button signals neither clear values nor
  // simulate with half of the row in place.
  carregando_ = true;
  const auto valor = [&](const char* campo) -> const Valor& { return t.ValorCampo(campo); };
  // The simulator first: its boxes clear "Permitido" and "Peso" when they change.
  EdtSimuladorHorasTrabalho->setText(valor("PERIODO_MEDIO_TRABALHO").Nulo()
                                         ? QString()
                                         : TextoHora(valor("PERIODO_MEDIO_TRABALHO").ComoDecimal(), false));
  EdtSimuladorPercentFaixaVerde->setText(
      valor("PERCENT_FAIXA_VERDE").Nulo() ? QString() : Numero(valor("PERCENT_FAIXA_VERDE").ComoDecimal()));
  EdtSimuladorDuracaoSegundos->setText(
      valor("DURACAO_PREV_EVENTO").Nulo() ? QString() : TextoHora(valor("DURACAO_PREV_EVENTO").ComoDecimal(), true));
  // A null count becomes 1, the same value the spin boxes start with.
  edtNOcorrencia->setValue(valor("CALC_TOLERANCIA").Nulo() ? 1
                                                           : static_cast<int>(valor("CALC_TOLERANCIA").ComoInteiro()));
  edtNDias->setValue(valor("OCORRENCIA_DIA").Nulo() ? 1 : static_cast<int>(valor("OCORRENCIA_DIA").ComoInteiro()));
  // Copied explicitly because setValue emits nothing when the value does not change, and the
  // shared counts could then still hold those of the row shown before.
  NumeroOcorrencias = edtNOcorrencia->value();
  NumeroDias = edtNDias->value();
  // Two decimals fit the box's limit of six characters up to "100.00", the highest loss accepted.
  EdtPerdaDesejada->setText(
      valor("PERDA_DESEJADA").Nulo() ? QString("1") : QString::number(valor("PERDA_DESEJADA").ComoDecimal(), 'f', 2));
  const Valor& quantidade = valor("TOLERANCIA_QUANTIDADE");
  // Null, "F" and zero all mean time; anything else, such as 1, means quantity. The text is
  // compared before the numeric conversion, so "F" never reaches ComoDecimal.
  const bool tempo = quantidade.Nulo() || quantidade.ComoTexto() == "F" || quantidade.ComoDecimal() == 0;
  (tempo ? rbTempo : rbQuantidade)->setChecked(true);
  EdtPercentual->setText(valor("PERCENTUAL_PERMITIDO").Nulo() ? QString("0")
                                                              : Numero(valor("PERCENTUAL_PERMITIDO").ComoDecimal()));
  EdtPeso->setText(QString::number(valor("PESO").Nulo() ? 0 : valor("PESO").ComoInteiro()));
  carregando_ = false;
  // Called after the flag is cleared, because the simulation is skipped while it is set. It is
  // also needed when the radio button was already in the right state and so emitted no signal.
  rgTipoToleranciaClick();
}

// LerNumero can throw ETextoInvalido for an unreadable weight, percentage or loss, and it is not
// caught here, so the caller has to deal with it.
void TPaginaPesos::Gravar(tabelas::Tabela& t) {
  t.DefinirValor("PESO",
                 Valor(static_cast<long long>(alarmes::Arredondar(alarmes::LerNumero(EdtPeso->text().toStdString())))));
  t.DefinirValor("PERCENTUAL_PERMITIDO", Valor(alarmes::LerNumero(EdtPercentual->text().toStdString())));
  const auto periodo = HoraDoDia(EdtSimuladorHorasTrabalho->text());
  // A blank or unreadable time is stored as null, which Carregar shows as an empty box. The
  // duration below follows the same rule.
  t.DefinirValor("PERIODO_MEDIO_TRABALHO", periodo ? Valor(*periodo) : Valor());
  // An empty box converts to 0, so it is stored as zero and not as null.
  t.DefinirValor("PERCENT_FAIXA_VERDE", Valor(static_cast<double>(EdtSimuladorPercentFaixaVerde->text().toInt())));
  const auto duracao = HoraDoDia(EdtSimuladorDuracaoSegundos->text());
  t.DefinirValor("DURACAO_PREV_EVENTO", duracao ? Valor(*duracao) : Valor());
  t.DefinirValor("CALC_TOLERANCIA", Valor(edtNOcorrencia->value()));
  t.DefinirValor("OCORRENCIA_DIA", Valor(edtNDias->value()));
  t.DefinirValor("PERDA_DESEJADA",
                 Valor(alarmes::LerNumero(QString(EdtPerdaDesejada->text()).replace(',', '.').toStdString())));
  // Kept as a number by the database: 1 for "Quantidade".
  t.DefinirValor("TOLERANCIA_QUANTIDADE", Valor(rbQuantidade->isChecked() ? 1.0 : 0.0));
}

// Stops at the first failure, with one message and the focus on the box concerned. It covers the
// required boxes and the duration against the period; the format and range of single boxes are
// checked when they are left.
bool TPaginaPesos::Validar() {
  if (EdtPercentual->text().isEmpty()) {
    Mensagem("Campo \"Percentual Permitido\" é obrigatório. Por favor preencha e tente novamente", this);
    EdtPercentual->setFocus();
    return false;
  }
  if (EdtPeso->text().isEmpty()) {
    Mensagem("Campo \"Peso\" é obrigatório. Por favor preencha e tente novamente", this);
    EdtPeso->setFocus();
    return false;
  }
  if (PeriodoVazio()) {
    Mensagem("É necessário preencher o Período médio de Trabalho.", this);
    EdtSimuladorHorasTrabalho->setFocus();
    return false;
  }
  const auto duracao = HoraDoDia(EdtSimuladorDuracaoSegundos->text());
  const auto periodo = HoraDoDia(EdtSimuladorHorasTrabalho->text());
  // The same comparison as in edtSimuladorDuracaoSegundosExit, repeated because the period may
  // have been shortened after the duration was accepted: 02:00:00 entered under 08:00 no longer
  // fits once the period becomes 01:00. The duration is optional here, so a blank one passes.
  if (duracao && periodo && *duracao > *periodo + 1e-9) {
    Mensagem("A Duração Prevista para o Evento não pode ultrapassar o Período médio de Trabalho.", this);
    EdtSimuladorDuracaoSegundos->setFocus();
    return false;
  }
  return true;
}

}  // namespace cliente
