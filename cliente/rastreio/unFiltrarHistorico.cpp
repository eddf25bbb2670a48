#include "cliente/rastreio/unFiltrarHistorico.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "cliente/base/uSeguranca.h"
#include "cliente/base/uTiposParametrosComandoDispositivo.h"
#include "cliente/web/correcao/unNomeCoordenadas.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::setores {

namespace {

constexpr const char* kMascaraData = "!99/99/0000;1; ";
constexpr const char* kMascaraHora = "!90:00;1;_";

QLineEdit* NovoEdit(QWidget* pai, const char* nome, const char* mascara) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  e->setInputMask(MascaraEntrada(mascara));
  return e;
}

QString Limpo(QString t) { return t.remove('_').remove(' '); }

TDateTime Hoje() { return std::floor(plataforma::Agora()); }
QString TextoData(TDateTime d) { return QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy", d)); }
QString TextoHora(TDateTime d) { return QString::fromStdString(plataforma::FormatarDataHora("hh:nn", d)); }
// A period's hour to the nearest minute: its end, kept to the sixth decimal place of a day, lies
// a fraction of a second before the whole minute it stands for (22:00 and 4 h end at 02:00, not
// at 01:59).
QString TextoHoraPeriodo(TDateTime d) { return TextoHora(std::round(d * 1440.0) / 1440.0); }
std::optional<QTime> LerHora(const QString& hora) {
  const QTime t = QTime::fromString(Limpo(hora), "H:mm");
  if (!t.isValid()) return std::nullopt;
  return t;
}

}  // namespace

std::optional<TDateTime> LerDataHoraTela(const QString& data, const QString& hora) {
  const QDate d = QDate::fromString(Limpo(data), "d/M/yyyy");
  const auto h = LerHora(hora);
  if (!d.isValid() || !h) return std::nullopt;
  return plataforma::CodificarData(d.year(), d.month(), d.day()) + plataforma::CodificarHora(h->hour(), h->minute(), 0);
}

// ---------------------------------------------------------------- history filter

TfrmFiltrarHistoricoRastreamento::TfrmFiltrarHistoricoRastreamento(QWidget* dono, TSessaoRastreamento sessao)
    : TfrmFormSkin(dono, "TfrmFiltrarHistoricoRastreamento"), fSessao(std::move(sessao)) {
  setWindowTitle("Filtrar Histórico");
  auto* v = new QVBoxLayout(this);
  auto* grade = new QGridLayout;
  v->addLayout(grade);
  crbPeriodoVisita = new QRadioButton("No dia de", this);
  crbPeriodoVisita->setObjectName("crbPeriodoVisita");
  crbPeriodoDatas = new QRadioButton("No período de", this);
  crbPeriodoDatas->setObjectName("crbPeriodoDatas");
  edtDataVisita = NovoEdit(this, "edtDataVisita", kMascaraData);
  cbxPeriodoVisita = new QComboBox(this);
  cbxPeriodoVisita->setObjectName("cbxPeriodoVisita");
  edtHoraInicioVisita = NovoEdit(this, "edtHoraInicioVisita", kMascaraHora);
  edtHoraTerminoVisita = NovoEdit(this, "edtHoraTerminoVisita", kMascaraHora);
  EdtDataInicial = NovoEdit(this, "EdtDataInicial", kMascaraData);
  EdtDataFinal = NovoEdit(this, "EdtDataFinal", kMascaraData);
  EdtHoraInicial = NovoEdit(this, "EdtHoraInicial", kMascaraHora);
  EdtHoraFinal = NovoEdit(this, "EdtHoraFinal", kMascaraHora);
  EdtHoraInicial->setText("07:00");
  EdtHoraFinal->setText("23:00");
  grade->addWidget(crbPeriodoVisita, 0, 0);
  grade->addWidget(edtDataVisita, 0, 1);
  grade->addWidget(cbxPeriodoVisita, 0, 2, 1, 2);
  grade->addWidget(edtHoraInicioVisita, 1, 2);
  grade->addWidget(edtHoraTerminoVisita, 1, 3);
  grade->addWidget(crbPeriodoDatas, 2, 0);
  grade->addWidget(EdtDataInicial, 2, 1);
  grade->addWidget(EdtHoraInicial, 2, 2);
  grade->addWidget(new QLabel("até", this), 3, 0);
  grade->addWidget(EdtDataFinal, 3, 1);
  grade->addWidget(EdtHoraFinal, 3, 2);
  ckLimparHistorico = new QCheckBox("Limpar Históricos Anteriores", this);
  ckLimparHistorico->setObjectName("ckLimparHistorico");
  ckSomenteEmBanco = new QCheckBox("Somente Pontos do Banco", this);
  ckSomenteEmBanco->setObjectName("ckSomenteEmBanco");
  ckSomenteEmBanco->setChecked(true);
  ckForcarBaixa = new QCheckBox("Forçar Baixa de Histórico", this);
  ckForcarBaixa->setObjectName("ckForcarBaixa");
  ckForcarBaixa->hide();
  v->addWidget(ckLimparHistorico);
  v->addWidget(ckSomenteEmBanco);
  v->addWidget(ckForcarBaixa);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  btnSalvar = new QPushButton("Enviar", this);
  btnSalvar->setObjectName("btnSalvar");
  botoes->addWidget(btnCancelar);
  botoes->addWidget(btnSalvar);
  v->addLayout(botoes);

  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { aclEnviarExecute(); });
  for (auto* r : {crbPeriodoVisita, crbPeriodoDatas})
    connect(r, &QRadioButton::toggled, this, [this] {
      AlternarModo();
      AtualizarEnviar();
    });
  for (auto* e : {edtDataVisita, edtHoraInicioVisita, edtHoraTerminoVisita, EdtDataInicial, EdtDataFinal,
                  EdtHoraInicial, EdtHoraFinal})
    connect(e, &QLineEdit::textChanged, this, [this] { AtualizarEnviar(); });
  connect(cbxPeriodoVisita, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
    if (qryPeriodoVisita && qryPeriodoVisita->Ativa() && i >= 0 && i < qryPeriodoVisita->QuantidadeRegistros()) {
      qryPeriodoVisita->IrParaRegistro(i + 1);
      HorasDoPeriodo();
    }
    AtualizarEnviar();
  });
  ckSomenteEmBanco->installEventFilter(this);
  ckForcarBaixa->installEventFilter(this);
  auto* atalho = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F7), this);
  atalho->setObjectName("actPassword");
  connect(atalho, &QShortcut::activated, this, [this] { actPasswordExecute(); });

  PedirSenha = [this]() -> std::optional<QString> {
    web::TFrmNomeCoordenadas prompt(this);
    prompt.ModoSenha();
    if (prompt.exec() != QDialog::Accepted) return std::nullopt;
    return prompt.Senha();
  };
  AtualizarEnviar();
}

TfrmFiltrarHistoricoRastreamento::~TfrmFiltrarHistoricoRastreamento() = default;

bool TfrmFiltrarHistoricoRastreamento::ModoDia() const { return crbPeriodoVisita->isChecked(); }

void TfrmFiltrarHistoricoRastreamento::AbrirPeriodos() {
  try {
    qryPeriodoVisita = std::make_unique<tabelas::Tabela>("PeriodosEmpresa", fSessao.Relatorios);
    qryPeriodoVisita->LimparCondicoes();
    qryPeriodoVisita->DefinirParametro("CODIGOEMPRESA", fSessao.CodigoEmpresa);
    if (auto* dono = dynamic_cast<const IDonoOperacao*>(parentWidget()))
      qryPeriodoVisita->AdicionarCondicao("CODIGOOPERACOES", tabelas::OperadorWhere::Igual, dono->CodigoOperacaoDono());
    qryPeriodoVisita->Abrir();
    qryPeriodoVisita->OrdenarPor("DESCRICAO");
    qryPeriodoVisita->Primeiro();
  } catch (const std::exception& e) {
    if (fSessao.Log) fSessao.Log->AdicionarErroCritico(&e, "Erro ao Abri Qry", false);
    qryPeriodoVisita.reset();
  }
  const QSignalBlocker bloqueio(cbxPeriodoVisita);
  cbxPeriodoVisita->clear();
  if (!qryPeriodoVisita) return;
  for (int i = 1; i <= qryPeriodoVisita->QuantidadeRegistros(); ++i) {
    const int c = qryPeriodoVisita->IndiceCampo("CODIGO"), d = qryPeriodoVisita->IndiceCampo("DESCRICAO");
    cbxPeriodoVisita->addItem(QString::fromStdString(qryPeriodoVisita->ValorNaLinha(i, d).ComoTexto()),
                              static_cast<qlonglong>(qryPeriodoVisita->ValorNaLinha(i, c).ComoInteiro()));
  }
  cbxPeriodoVisita->setCurrentIndex(-1);
}

void TfrmFiltrarHistoricoRastreamento::HorasDoPeriodo() {
  if (!qryPeriodoVisita || qryPeriodoVisita->Vazia()) return;
  const auto& inicio = qryPeriodoVisita->ValorCampo("INICIO");
  if (inicio.Nulo()) return;
  const auto& duracao = qryPeriodoVisita->ValorCampo("DURACAO");
  const double i = inicio.ComoDecimal();
  // The end is kept to the sixth decimal place of a day, as the periods screen stores it.
  const double f = std::round((i + (duracao.Nulo() ? 0.0 : duracao.ComoDecimal())) * 1e6) / 1e6;
  edtHoraInicioVisita->setText(TextoHoraPeriodo(i));
  EdtHoraInicial->setText(TextoHoraPeriodo(i));
  edtHoraTerminoVisita->setText(TextoHoraPeriodo(f));
  EdtHoraFinal->setText(TextoHoraPeriodo(f));
}

void TfrmFiltrarHistoricoRastreamento::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (fMostrado) return;
  fMostrado = true;
  AbrirPeriodos();
  const bool aberta = qryPeriodoVisita && qryPeriodoVisita->Ativa();
  if (!RestringirDatas) {
    edtDataVisita->setText(TextoData(Hoje()));
    if (aberta) {
      if (cbxPeriodoVisita->count() > 0) cbxPeriodoVisita->setCurrentIndex(0);
      HorasDoPeriodo();
    } else {
      EdtHoraInicial->setText("00:00");
      edtHoraTerminoVisita->setText("23:59");
    }
    crbPeriodoVisita->setChecked(true);
    EdtDataInicial->setText(TextoData(Hoje()));
    EdtDataFinal->setText(TextoData(Hoje()));
  } else if (aberta && !qryPeriodoVisita->Vazia()) {
    const QSignalBlocker bloqueio(cbxPeriodoVisita);
    cbxPeriodoVisita->setCurrentIndex(qryPeriodoVisita->NumeroRegistro() - 1);
  }
  AlternarModo();
  AtualizarEnviar();
}

void TfrmFiltrarHistoricoRastreamento::AlternarModo() {
  const bool dia = ModoDia();
  for (QWidget* w :
       std::initializer_list<QWidget*>{edtDataVisita, cbxPeriodoVisita, edtHoraInicioVisita, edtHoraTerminoVisita})
    w->setEnabled(dia);
  for (QWidget* w : std::initializer_list<QWidget*>{EdtDataInicial, EdtHoraInicial, EdtDataFinal, EdtHoraFinal})
    w->setEnabled(!dia);
}

void TfrmFiltrarHistoricoRastreamento::AtualizarEnviar() {
  bool pode;
  if (ModoDia())
    pode = LerDataHoraTela(edtDataVisita->displayText(), edtHoraInicioVisita->displayText()) &&
           LerDataHoraTela(edtDataVisita->displayText(), edtHoraTerminoVisita->displayText()) &&
           cbxPeriodoVisita->currentIndex() >= 0;
  else
    pode = LerDataHoraTela(EdtDataInicial->displayText(), EdtHoraInicial->displayText()) &&
           LerDataHoraTela(EdtDataFinal->displayText(), EdtHoraFinal->displayText());
  btnSalvar->setEnabled(pode);
}

TDateTime TfrmFiltrarHistoricoRastreamento::DataHoraInicial() const {
  const auto v = ModoDia() ? LerDataHoraTela(edtDataVisita->displayText(), edtHoraInicioVisita->displayText())
                           : LerDataHoraTela(EdtDataInicial->displayText(), EdtHoraInicial->displayText());
  if (!v) throw EConvertError("Data e hora inválidas");
  return *v;
}

TDateTime TfrmFiltrarHistoricoRastreamento::DataHoraFinal() const {
  if (!ModoDia()) {
    const auto v = LerDataHoraTela(EdtDataFinal->displayText(), EdtHoraFinal->displayText());
    if (!v) throw EConvertError("Data e hora inválidas");
    return *v;
  }
  const auto v = LerDataHoraTela(edtDataVisita->displayText(), edtHoraTerminoVisita->displayText());
  const auto inicio = LerHora(edtHoraInicioVisita->displayText());
  const auto fim = LerHora(edtHoraTerminoVisita->displayText());
  if (!v || !inicio || !fim) throw EConvertError("Data e hora inválidas");
  // A visiting period that crosses midnight ends on the next day.
  return *fim < *inicio ? *v + 1 : *v;
}

bool TfrmFiltrarHistoricoRastreamento::LimparHistoricos() const { return ckLimparHistorico->isChecked(); }
bool TfrmFiltrarHistoricoRastreamento::ForcarBaixa() const { return ckForcarBaixa->isChecked(); }

void TfrmFiltrarHistoricoRastreamento::aclEnviarExecute() {
  AtualizarEnviar();
  if (!btnSalvar->isEnabled()) return;
  if (!RestringirDatas) {
    done(QDialog::Accepted);
    return;
  }
  const double minimo = std::floor(DataMinima), maximo = std::floor(DataMaxima);
  bool dentro;
  if (ModoDia()) {
    const double dia = std::floor(DataHoraInicial());
    dentro = dia >= minimo && dia <= maximo;
  } else {
    dentro = std::floor(DataHoraFinal()) <= maximo && std::floor(DataHoraInicial()) >= minimo;
  }
  if (dentro) {
    done(QDialog::Accepted);
    return;
  }
  Mensagem("Data informada é maior do que o valor permitido", this);
  done(QDialog::Rejected);
}

void TfrmFiltrarHistoricoRastreamento::actPasswordExecute() {
  const auto senha = PedirSenha ? PedirSenha() : std::nullopt;
  if (!senha) return;
  const std::string armazenada = fSessao.SenhaCalibragem ? fSessao.SenhaCalibragem() : std::string();
  if (SenhaSegurancaConfere(senha->toStdString(), armazenada))
    ckForcarBaixa->setVisible(true);
  else
    Mensagem("Senha inválida!", this);
}

bool TfrmFiltrarHistoricoRastreamento::eventFilter(QObject* alvo, QEvent* e) {
  // The two options exclude each other: entering one clears the other.
  if (e->type() == QEvent::FocusIn) {
    if (alvo == ckSomenteEmBanco && ckForcarBaixa->isChecked()) ckForcarBaixa->setChecked(false);
    if (alvo == ckForcarBaixa && ckSomenteEmBanco->isChecked()) ckSomenteEmBanco->setChecked(false);
  }
  return TfrmFormSkin::eventFilter(alvo, e);
}

// ---------------------------------------------------------------- speed filter

namespace {
QButtonGroup* GrupoOperador(QDialog* d, QVBoxLayout* v) {
  auto* caixa = new QGroupBox("Operação", d);
  caixa->setObjectName("RgOperador");
  auto* l = new QVBoxLayout(caixa);
  auto* grupo = new QButtonGroup(d);
  int i = 0;
  for (const char* t : {"Maior Igual", "Menor Igual"}) {
    auto* r = new QRadioButton(t, caixa);
    l->addWidget(r);
    grupo->addButton(r, i++);
  }
  v->addWidget(caixa);
  return grupo;
}
// "Aplicar" and "Cancelar" at the bottom right.
void BotoesAplicar(QDialog* d, QVBoxLayout* v, QPushButton*& aplicar, QPushButton*& cancelar) {
  auto* botoes = new QHBoxLayout;
  aplicar = new QPushButton("Aplicar", d);
  cancelar = new QPushButton("Cancelar", d);
  botoes->addStretch();
  botoes->addWidget(aplicar);
  botoes->addWidget(cancelar);
  v->addLayout(botoes);
}
}  // namespace

TfrmFiltroVelocidade::TfrmFiltroVelocidade(QWidget* dono) : TfrmFormSkin(dono, "TfrmFiltroVelocidade") {
  setWindowTitle("Filtrar Velocidade");
  auto* v = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  linha->addWidget(new QLabel("Velocidade", this));
  edtVelocidade = new QSpinBox(this);
  edtVelocidade->setObjectName("edtVelocidade");
  edtVelocidade->setRange(0, 9999);
  edtVelocidade->setSingleStep(1);
  linha->addWidget(edtVelocidade);
  v->addLayout(linha);
  RgOperador = GrupoOperador(this, v);
  BotoesAplicar(this, v, btnAplicar, btnCancelar);
  connect(btnAplicar, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

QString TfrmFiltroVelocidade::Operador() const { return RgOperador->checkedId() == 0 ? ">" : "<"; }

// ---------------------------------------------------------------- stop points filter

TfrmFiltrarHistoricoPontosParada::TfrmFiltrarHistoricoPontosParada(QWidget* dono)
    : TfrmFormSkin(dono, "TfrmFiltrarHistoricoPontosParada") {
  setWindowTitle("Pontos de Parada");
  auto* v = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  linha->addWidget(new QLabel("Tempo Parado (HH:MM:SS)", this));
  EdtTempoDeParada = NovoEdit(this, "EdtTempoDeParada", "00:00:00;1;_");
  linha->addWidget(EdtTempoDeParada);
  v->addLayout(linha);
  RgOperador = GrupoOperador(this, v);
  BotoesAplicar(this, v, btnAplicar, btnCancelar);
  connect(btnAplicar, &QPushButton::clicked, this, [this] { btnAplicarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TfrmFiltrarHistoricoPontosParada::SetTempoParada(TDateTime Tempo) {
  EdtTempoDeParada->setText(QString::fromStdString(plataforma::FormatarDataHora("hh:nn:ss", Tempo)));
}

TDateTime TfrmFiltrarHistoricoPontosParada::GetTempoParada() const {
  const auto t = plataforma::LerDataHora("hh:nn:ss", EdtTempoDeParada->displayText().toStdString());
  if (!t) throw EConvertError("'" + EdtTempoDeParada->displayText().toStdString() + "' is not a valid time");
  return *t;
}

QString TfrmFiltrarHistoricoPontosParada::GetOperador() const { return RgOperador->checkedId() == 0 ? ">" : "<"; }

void TfrmFiltrarHistoricoPontosParada::btnAplicarClick() {
  if (!plataforma::LerDataHora("hh:nn:ss", EdtTempoDeParada->displayText().toStdString())) {
    Mensagem("Tempo de parada está em formato inválido.", this);
    EdtTempoDeParada->setFocus();
    return;
  }
  if (RgOperador->checkedId() < 0) {
    Mensagem("Escolha o operador (maior igual ou menor igual)", this);
    if (auto* b = RgOperador->button(0)) b->setFocus();
    return;
  }
  done(QDialog::Accepted);
}

// ---------------------------------------------------------------- trip statistics

TfrmRastreamentoEstatisticas::TfrmRastreamentoEstatisticas(QWidget* dono)
    : TfrmFormSkin(dono, "TfrmRastreamentoEstatisticas") {
  setWindowTitle("Estatísticas do Trecho");
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  grdInformacoes = new QTreeWidget(this);
  grdInformacoes->setObjectName("grdInformacoes");
  grdInformacoes->setColumnCount(2);
  grdInformacoes->setHeaderLabels({"Propriedade", "Valor"});
  grdInformacoes->setHeaderHidden(true);
  grdInformacoes->setRootIsDecorated(false);
  grdInformacoes->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  grdInformacoes->setColumnWidth(1, 150);
  grdInformacoes->setUniformRowHeights(true);
  v->addWidget(grdInformacoes);
  v->addStretch();
}

void TfrmRastreamentoEstatisticas::AdicionarInformacao(const QString& Propriedade, const QString& Valor) {
  new QTreeWidgetItem(grdInformacoes, {Propriedade, Valor});
}

void TfrmRastreamentoEstatisticas::showEvent(QShowEvent* e) {
  // 20 pixels a line and 20 more: the window fits the list.
  grdInformacoes->setFixedHeight(20 * grdInformacoes->topLevelItemCount() + 20);
  adjustSize();
  TfrmFormSkin::showEvent(e);
}

}  // namespace cliente::setores
