// The operation editor's "Configurações Gerais", second part: the periodic and macro alarms'
// colours and time limits, the web map's zoom levels, how telemetry identifies drivers, the two
// data-bound checks ("Enviar Telemetria Completa", "Encerrar trechos ao finalizar setor") and the
// "Calibragem" button. Each control writes its field at once; the loader shows the record.
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include <memory>

#include "cliente/base/uNomesCores.h"
#include "cliente/cadastros/operacao/unOperacaoCalibradores.h"
#include "cliente/cadastros/operacao/unOperacoesEdita.h"

namespace cliente {

using tabelas::Valor;

namespace {

// Seconds as "hh:mm" (seconds dropped).
QString HorasMinutos(long long segundos) {
  // The precision of two pads with zeros, and both divisions cut downwards: 5430 seconds give 1
  // hour and 1830 left over, so "01:30", the same text as for 5400.
  return QString::asprintf("%.2lld:%.2lld", segundos / 3600, (segundos % 3600) / 60);
}

// "hh:mm" as seconds from characters 1-2 and 4-5; none when they are not numbers.
std::optional<long long> Segundos(const QString& texto) {
  // Works by position, so both parts need two characters: "01:30" gives 3600 + 1800 = 5400, while
  // "1:30" yields "1:" for the hours, which is no number, and the result is none.
  bool h = false, m = false;
  const int horas = texto.mid(0, 2).trimmed().toInt(&h);
  const int minutos = texto.mid(3, 2).trimmed().toInt(&m);
  if (!h || !m) return std::nullopt;
  return horas * 3600LL + minutos * 60LL;
}

// Besides painting the disc, it keeps the colour in the label's "cor" property, which
// SelecionarCor reads to open its dialog at the colour now shown. Any code that changes a disc's
// colour should go through here, or the two drift apart.
void Pintar(QLabel* circulo, const QString& nome) {
  const auto v = ValorDoTextoCor(nome.toStdString());
  const QColor cor = v ? CorDoValorCor(*v) : QColor(Qt::transparent);
  circulo->setProperty("cor", cor);
  circulo->setStyleSheet(QString("background-color: %1; border-radius: 9px; border: 1px solid gray;").arg(cor.name()));
}

}  // namespace

// Builds the four groups side by side, then connects their controls to the handlers below. It also
// connects the four distance radio buttons, which are not created here, so they must exist before
// this runs. No record value is read at this stage; CarregarAlarmesCores fills the controls.
QWidget* TfrmOperacoesEdit::MontarAlarmesCores(QWidget* pai) {
  auto* caixa = new QWidget(pai);
  auto* l = new QHBoxLayout(caixa);
  l->setContentsMargins(0, 0, 0, 0);
  auto circulo = [](const char* nome, QWidget* dono) {
    auto* c = new QLabel(dono);
    c->setObjectName(nome);
    // An 18 pixel square with the 9 pixel border radius that Pintar sets comes out as a round
    // disc.
    c->setFixedSize(18, 18);
    return c;
  };
  auto botao = [](const char* nome, QWidget* dono) {
    auto* b = new QPushButton("...", dono);
    b->setObjectName(nome);
    // In a dialog, Enter pressed in an edit can click an auto-default button; without this line,
    // confirming a time could open the colour dialog.
    b->setAutoDefault(false);
    b->setToolTip("Cor do Alarme");
    b->setFixedWidth(32);
    return b;
  };
  auto linha = [](QWidget* a, QWidget* b, QWidget* c) {
    auto* h = new QHBoxLayout;
    h->addWidget(a);
    h->addWidget(b);
    h->addWidget(c);
    h->addStretch();
    return h;
  };

  auto* periodicos = new QGroupBox("Periódicos", caixa);
  auto* fp = new QFormLayout(periodicos);
  edtTempAlmPerMin = new QLineEdit(periodicos);
  edtTempAlmPerMin->setObjectName("edtTempAlmPerMin");
  edtTempAlmPerMax = new QLineEdit(periodicos);
  edtTempAlmPerMax->setObjectName("edtTempAlmPerMax");
  for (auto* e : {edtTempAlmPerMin, edtTempAlmPerMax}) {
    e->setInputMask("90:00;_");
    e->setFixedWidth(64);
  }
  pnlAlarmesMin = circulo("pnlAlarmesMin", periodicos);
  pnlAlarmesMax = circulo("pnlAlarmesMax", periodicos);
  btSelecionarCorMin = botao("btSelecionarCorMin", periodicos);
  btSelecionarCorMax = botao("btSelecionarCorMax", periodicos);
  fp->addRow("Tempo mínimo do alarme de cores (hh:mm)", linha(edtTempAlmPerMin, pnlAlarmesMin, btSelecionarCorMin));
  fp->addRow("Tempo máximo do alarme de cores (hh:mm)", linha(edtTempAlmPerMax, pnlAlarmesMax, btSelecionarCorMax));
  l->addWidget(periodicos);

  auto* macros = new QGroupBox("Macros", caixa);
  auto* fm = new QFormLayout(macros);
  edtAlmMacroMin = new QSpinBox(macros);
  edtAlmMacroMin->setObjectName("edtAlmMacroMin");
  edtAlmMacroMax = new QSpinBox(macros);
  edtAlmMacroMax->setObjectName("edtAlmMacroMax");
  for (auto* s : {edtAlmMacroMin, edtAlmMacroMax}) {
    // The range also shapes what is shown: a stored 0, or a null read as 0, appears as 1.
    s->setRange(1, 24);
    s->setSuffix(" horas");
  }
  pnlMacroMin = circulo("pnlMacroMin", macros);
  pnlMacroMax = circulo("pnlMacroMax", macros);
  btSelecionarCorMinMacro = botao("btSelecionarCorMinMacro", macros);
  btSelecionarCorMaxMacro = botao("btSelecionarCorMaxMacro", macros);
  fm->addRow("Mínimo", linha(edtAlmMacroMin, pnlMacroMin, btSelecionarCorMinMacro));
  fm->addRow("Máximo", linha(edtAlmMacroMax, pnlMacroMax, btSelecionarCorMaxMacro));
  chkVisitasDistintas = new QCheckBox("Encerrar trechos ao finalizar setor", macros);
  chkVisitasDistintas->setObjectName("chkVisitasDistintas");
  fm->addRow(chkVisitasDistintas);
  l->addWidget(macros);

  auto* google = new QGroupBox("Google", caixa);
  auto* fg = new QFormLayout(google);
  seNivelRefGoogle = new QSpinBox(google);
  seNivelRefGoogle->setObjectName("seNivelRefGoogle");
  // The upper limit is only a starting value: the loader and seNivelRefGoogleChange lower it to
  // the circle's level, so that the marker cannot be set above it.
  seNivelRefGoogle->setRange(2, 21);
  seNivelCirculoGoogle = new QSpinBox(google);
  seNivelCirculoGoogle->setObjectName("seNivelCirculoGoogle");
  seNivelCirculoGoogle->setRange(1, 21);
  fg->addRow("Nível de Zoom para Visualização de Referências (Marcador)", seNivelRefGoogle);
  fg->addRow("Nível de Zoom para Visualização de Referências (Círculo)", seNivelCirculoGoogle);
  chkEnviarTelemetriaCompleta = new QCheckBox("Enviar Telemetria Completa", google);
  chkEnviarTelemetriaCompleta->setObjectName("chkEnviarTelemetriaCompleta");
  fg->addRow(chkEnviarTelemetriaCompleta);
  l->addWidget(google);

  auto* motorista = new QGroupBox("Configuração Motorista Telemetria", caixa);
  auto* fmo = new QFormLayout(motorista);
  cbxCodigoPorIntegracao = new QRadioButton("Código por Integração", motorista);
  cbxCodigoPorIntegracao->setObjectName("cbxCodigoPorIntegracao");
  cbxCodigoPorAVL = new QRadioButton("Código por AVL", motorista);
  cbxCodigoPorAVL->setObjectName("cbxCodigoPorAVL");
  // The group holds just the two radio buttons, of which one at most is checked. The two check
  // boxes below stay outside it, because both may be off; their click handlers keep them from
  // being on together.
  auto* grupo = new QButtonGroup(motorista);
  grupo->addButton(cbxCodigoPorIntegracao);
  grupo->addButton(cbxCodigoPorAVL);
  cbxCodigoPorAVLRFID = new QCheckBox("R.F.I.D.", motorista);
  cbxCodigoPorAVLRFID->setObjectName("cbxCodigoPorAVLRFID");
  cbxCodigoPorAVLChaveEstrangeira = new QCheckBox("Chave Estrangeira", motorista);
  cbxCodigoPorAVLChaveEstrangeira->setObjectName("cbxCodigoPorAVLChaveEstrangeira");
  fmo->addRow(cbxCodigoPorIntegracao);
  fmo->addRow(cbxCodigoPorAVL);
  fmo->addRow(cbxCodigoPorAVLRFID);
  fmo->addRow(cbxCodigoPorAVLChaveEstrangeira);
  btnCalibragemRoteirizador = new QPushButton("Calibragem", motorista);
  btnCalibragemRoteirizador->setObjectName("btnCalibragemRoteirizador");
  btnCalibragemRoteirizador->setAutoDefault(false);
  fmo->addRow(btnCalibragemRoteirizador);
  l->addWidget(motorista);

  Ligar(chkEnviarTelemetriaCompleta, "ENVIAR_TELEMETRIA_COMPLETA");
  Ligar(chkVisitasDistintas, "VISITAS_DISTINTAS");
  // One connection per colour button. The lambda copies the field name and the label pointer; the
  // names are string literals, so the pointers stay valid long after this loop ends.
  for (auto [b, campo, circ] : {std::tuple{btSelecionarCorMin, "COR_MIN_ALARMEPERIODICO", pnlAlarmesMin},
                                std::tuple{btSelecionarCorMax, "COR_MAX_ALARMEPERIODICO", pnlAlarmesMax},
                                std::tuple{btSelecionarCorMinMacro, "COR_MIN_ALARMEMACROS", pnlMacroMin},
                                std::tuple{btSelecionarCorMaxMacro, "COR_MAX_ALARMEMACROS", pnlMacroMax}})
    connect(b, &QPushButton::clicked, this, [this, campo, circ] { SelecionarCor(campo, circ); });
  // The signal comes when editing ends, by Enter or by leaving the edit, so a half-typed time is
  // not written to the record.
  for (auto [e, campo] : {std::pair{edtTempAlmPerMin, "TEMPO_MIN_ALARMEPERIODICO"},
                          std::pair{edtTempAlmPerMax, "TEMPO_MAX_ALARMEPERIODICO"}})
    connect(e, &QLineEdit::editingFinished, this, [this, e, campo] { TempoPeriodicoExit(e, campo); });
  // Multiplying by 1LL widens the int to long long, the integer type the other values in this code
  // are built from.
  for (auto [s, campo] :
       {std::pair{edtAlmMacroMin, "TEMPO_MIN_ALARMEMACROS"}, std::pair{edtAlmMacroMax, "TEMPO_MAX_ALARMEMACROS"}})
    connect(s, &QSpinBox::valueChanged, this, [this, campo](int v) { GravarConfiguracao(campo, Valor(v * 1LL)); });
  connect(seNivelRefGoogle, &QSpinBox::valueChanged, this, [this] { seNivelRefGoogleChange(); });
  connect(seNivelCirculoGoogle, &QSpinBox::valueChanged, this, [this] { seNivelCirculoGoogleChange(); });
  // The clicked signal comes from the user and not from setChecked, so filling the controls from a
  // record does not run these handlers. That is why the loader calls the two radio handlers
  // itself.
  connect(cbxCodigoPorAVL, &QRadioButton::clicked, this, [this] { cbxCodigoPorAVLClick(); });
  // The distance choices share the integration choice's handler.
  for (auto* r : {cbxCodigoPorIntegracao, cbxMaiorIgual, cbxMenorIgual, cbxUsarGoogle, cbxUsarMapLink})
    connect(r, &QRadioButton::clicked, this, [this] { cbxCodigoPorIntegracaoClick(); });
  connect(cbxCodigoPorAVLRFID, &QCheckBox::clicked, this, [this] { cbxCodigoPorAVLRFIDClick(); });
  connect(cbxCodigoPorAVLChaveEstrangeira, &QCheckBox::clicked, this,
          [this] { cbxCodigoPorAVLChaveEstrangeiraClick(); });
  connect(btnCalibragemRoteirizador, &QPushButton::clicked, this, [this] { btnCalibragemRoteirizadorClick(); });
  return caixa;
}

// The common way from a control to its field. It does nothing while the controls are being loaded,
// or when the table is closed or empty. Values are compared as text, and a match returns before
// EditarOperacao, so a control that repeats the stored value starts no edit: a stored 4 and a new
// 4 are both "4". A null field is written whatever the new value is.
void TfrmOperacoesEdit::GravarConfiguracao(const char* campo, const Valor& valor) {
  auto& t = *qryOperacoes_;
  if (carregandoConfiguracoes_ || !t.Ativa() || t.Vazia()) return;
  const auto& atual = t.ValorCampo(campo);
  if (!atual.Nulo() && atual.ComoTexto() == valor.ComoTexto()) return;
  EditarOperacao();
  t.DefinirValor(campo, valor);
}

// Lets the user pick a colour, starting from the one the disc shows. The field and the disc are
// given the same text, so the disc looks as it will when the record is next loaded. Cancelling
// changes neither.
void TfrmOperacoesEdit::SelecionarCor(const char* campo, QLabel* circulo) {
  QColorDialog dialogo(circulo->property("cor").value<QColor>(), this);
  dialogo.setWindowTitle("Set color");
  dialogo.setOption(QColorDialog::DontUseNativeDialog);
  if (dialogo.exec() == QDialog::Accepted) {
    const QString nome = QString::fromStdString(TextoDoValorCor(ValorCorDe(dialogo.currentColor())));
    GravarConfiguracao(campo, Valor(nome.toStdString()));
    Pintar(circulo, nome);
  }
  circulo->update();
}

// Writes the time only if the user really changed it and it can be read; text that Segundos
// rejects leaves the field as it was.
void TfrmOperacoesEdit::TempoPeriodicoExit(QLineEdit* edit, const char* campo) {
  auto& t = *qryOperacoes_;
  if (!t.Ativa() || t.Vazia()) return;
  const auto& atual = t.ValorCampo(campo);
  // The comparison is made on the shown text because the display drops the seconds. A stored 5430
  // shows as "01:30"; without this test, merely leaving the edit would overwrite it with 5400.
  if (!atual.Nulo() && edit->text() == HorasMinutos(atual.ComoInteiro())) return;
  if (const auto s = Segundos(edit->text())) GravarConfiguracao(campo, Valor(*s));
}

void TfrmOperacoesEdit::seNivelRefGoogleChange() {
  // If the marker is above the circle, lowering the maximum cuts its value and emits valueChanged,
  // so this handler runs again inside the call. With the circle at 6, a marker moved to 8 becomes
  // 6; the inner call writes 6 and the outer one finds it already stored. The value must therefore
  // be read after this line.
  seNivelRefGoogle->setMaximum(seNivelCirculoGoogle->value());
  GravarConfiguracao("NIVELREFGOOGLE", Valor(static_cast<long long>(seNivelRefGoogle->value())));
}

void TfrmOperacoesEdit::seNivelCirculoGoogleChange() {
  GravarConfiguracao("NIVELCIRCULOGOOGLE", Valor(static_cast<long long>(seNivelCirculoGoogle->value())));
}

// Frees the two ways of identifying the driver and calls EditarOperacao, but writes no field: the
// type and both choices reach the record in GravarAlarmesCores. The loader calls this too, and
// carregandoConfiguracoes_ must be set then, or merely showing a record would start an edit.
void TfrmOperacoesEdit::cbxCodigoPorAVLClick() {
  cbxCodigoPorAVLRFID->setEnabled(true);
  cbxCodigoPorAVLChaveEstrangeira->setEnabled(true);
  if (!carregandoConfiguracoes_ && qryOperacoes_->Ativa() && !qryOperacoes_->Vazia()) EditarOperacao();
}

void TfrmOperacoesEdit::cbxCodigoPorIntegracaoClick() {
  cbxCodigoPorAVLRFID->setEnabled(false);
  cbxCodigoPorAVLChaveEstrangeira->setEnabled(false);
  if (!carregandoConfiguracoes_ && qryOperacoes_->Ativa() && !qryOperacoes_->Vazia()) EditarOperacao();
}

void TfrmOperacoesEdit::cbxCodigoPorAVLRFIDClick() {
  // Ticking this box clears the other one, while unticking it leaves both off. The blocker keeps
  // the other box's change signals from reaching any listener.
  if (cbxCodigoPorAVLRFID->isChecked()) {
    const QSignalBlocker b(cbxCodigoPorAVLChaveEstrangeira);
    cbxCodigoPorAVLChaveEstrangeira->setChecked(false);
  }
  if (!carregandoConfiguracoes_ && qryOperacoes_->Ativa() && !qryOperacoes_->Vazia()) EditarOperacao();
}

void TfrmOperacoesEdit::cbxCodigoPorAVLChaveEstrangeiraClick() {
  if (cbxCodigoPorAVLChaveEstrangeira->isChecked()) {
    const QSignalBlocker b(cbxCodigoPorAVLRFID);
    cbxCodigoPorAVLRFID->setChecked(false);
  }
  if (!carregandoConfiguracoes_ && qryOperacoes_->Ativa() && !qryOperacoes_->Vazia()) EditarOperacao();
}

void TfrmOperacoesEdit::btnCalibragemRoteirizadorClick() {
  auto lista = std::make_unique<TfrmOperacaoCalibradoresBrowse>(this);
  // The code is set before exec, so it is in place when the list is shown. The list has this form
  // as its parent, but the unique_ptr destroys it as soon as it closes, and none pile up over
  // repeated clicks.
  lista->CodigoOperacao = CodigoOperacao();
  lista->exec();
}

// Shows the current record in the controls without writing to it. Spin boxes emit valueChanged
// when set by code, so they are filled with their signals blocked; the time edits need no blocker,
// since setText does not emit editingFinished.
void TfrmOperacoesEdit::CarregarAlarmesCores() {
  auto& t = *qryOperacoes_;
  auto inteiro = [&t](const char* campo) {
    const auto& v = t.ValorCampo(campo);
    return v.Nulo() ? 0LL : v.ComoInteiro();
  };
  // Driver identification.
  const auto& tipo = t.ValorCampo("TIPO_TELEMETRIA_MOTORISTA");
  // Type 1 is the integration code and 0 the AVL code. A null or any other number leaves the radio
  // buttons as they were.
  if (!tipo.Nulo() && tipo.ComoInteiro() == 1) {
    cbxCodigoPorIntegracao->setChecked(true);
    cbxCodigoPorAVLRFID->setChecked(false);
    cbxCodigoPorAVLChaveEstrangeira->setChecked(false);
    cbxCodigoPorIntegracaoClick();
  } else if (!tipo.Nulo() && tipo.ComoInteiro() == 0) {
    cbxCodigoPorAVL->setChecked(true);
    cbxCodigoPorAVLChaveEstrangeira->setChecked(t.ValorCampo("REL_TELE_MOTO_CHAVE_ESTRANGEIRA").ComoTexto() == "T");
    cbxCodigoPorAVLRFID->setChecked(t.ValorCampo("REL_TELE_MOTO_RFID").ComoTexto() == "T");
    cbxCodigoPorAVLClick();
  }
  // Zoom: the marker never deeper than the circle.
  {
    // Without the blockers, setting a level would run the change handlers in the middle of the
    // load, and the marker's maximum would be cut to the circle's level too early.
    const QSignalBlocker b1(seNivelRefGoogle), b2(seNivelCirculoGoogle);
    const long long circulo = inteiro("NIVELCIRCULOGOOGLE");
    // Null and 0 both count as not set and show level 4; the marker below uses 2 in the same way.
    seNivelCirculoGoogle->setValue(circulo == 0 ? 4 : static_cast<int>(circulo));
    // The maximum may still be low from the record shown before, and setValue cuts to it. With an
    // old maximum of 4, a stored marker of 12 would show as 4, so the limit is opened first and
    // lowered only once the value is in.
    seNivelRefGoogle->setMaximum(21);
    const long long marcador = inteiro("NIVELREFGOOGLE");
    seNivelRefGoogle->setValue(marcador == 0 ? 2 : static_cast<int>(marcador));
    // A stored marker above the circle is cut on screen only: with circle 10 and marker 12 the box
    // shows 10, but the signals are blocked and the field keeps 12.
    seNivelRefGoogle->setMaximum(seNivelCirculoGoogle->value());
  }
  edtTempAlmPerMin->setText(HorasMinutos(inteiro("TEMPO_MIN_ALARMEPERIODICO")));
  edtTempAlmPerMax->setText(HorasMinutos(inteiro("TEMPO_MAX_ALARMEPERIODICO")));
  {
    const QSignalBlocker b1(edtAlmMacroMin), b2(edtAlmMacroMax);
    edtAlmMacroMin->setValue(static_cast<int>(inteiro("TEMPO_MIN_ALARMEMACROS")));
    edtAlmMacroMax->setValue(static_cast<int>(inteiro("TEMPO_MAX_ALARMEMACROS")));
  }
  for (auto [campo, circ] :
       {std::pair{"COR_MIN_ALARMEPERIODICO", pnlAlarmesMin}, std::pair{"COR_MAX_ALARMEPERIODICO", pnlAlarmesMax},
        std::pair{"COR_MIN_ALARMEMACROS", pnlMacroMin}, std::pair{"COR_MAX_ALARMEMACROS", pnlMacroMax}})
    Pintar(circ, QString::fromStdString(t.ValorCampo(campo).ComoTexto()));
}

// Writes what the click handlers leave unwritten: the type of driver identification and its two
// choices. It calls DefinirValor directly, without EditarOperacao, so the caller must already have
// the record ready to be changed.
void TfrmOperacoesEdit::GravarAlarmesCores() {
  auto& t = *qryOperacoes_;
  // With neither radio button checked, both tests fail and the stored type stays as it is.
  if (cbxCodigoPorIntegracao->isChecked()) t.DefinirValor("TIPO_TELEMETRIA_MOTORISTA", Valor(1LL));
  if (cbxCodigoPorAVL->isChecked()) t.DefinirValor("TIPO_TELEMETRIA_MOTORISTA", Valor(0LL));
  t.DefinirValor("REL_TELE_MOTO_CHAVE_ESTRANGEIRA", Valor(cbxCodigoPorAVLChaveEstrangeira->isChecked() ? "T" : "F"));
  t.DefinirValor("REL_TELE_MOTO_RFID", Valor(cbxCodigoPorAVLRFID->isChecked() ? "T" : "F"));
  // A check box that nobody clicked may leave its field null or empty, so the value shown is
  // stored as "T" or "F". A value already there is kept.
  const auto& visitas = t.ValorCampo("VISITAS_DISTINTAS");
  if (visitas.Nulo() || visitas.ComoTexto().empty())
    t.DefinirValor("VISITAS_DISTINTAS", Valor(chkVisitasDistintas->isChecked() ? "T" : "F"));
}

}  // namespace cliente
