// The parameter items of the technology editor (an event's or a command's parameters and the
// device types' CG parameters) and their dialogs.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

#include "cliente/base/uTiposParametrosComandoDispositivo.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/cadastros/tecnologias/unTecnologiaEdit.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

using tabelas::Valor;

namespace {

constexpr const char* kNaoInteiro = "%s não é um inteiro válido. O número não pode ser superior a %s";

// Empty once the blanks of an edit mask are taken out.
bool Vazio(const QLineEdit* e) { return QString(e->text()).remove('_').trimmed().isEmpty(); }

bool DataValida(const QString& v) { return QDate::fromString(v.trimmed(), "dd/MM/yyyy").isValid(); }
bool HoraValida(const QString& v) {
  const QString t = v.trimmed();
  return QTime::fromString(t, "hh:mm").isValid() || QTime::fromString(t, "hh:mm:ss").isValid();
}
bool DataHoraValida(const QString& v) {
  const QString t = v.trimmed();
  return QDateTime::fromString(t, "dd/MM/yyyy hh:mm").isValid() ||
         QDateTime::fromString(t, "dd/MM/yyyy hh:mm:ss").isValid();
}

bool Inteiro32(const QString& t) {
  bool ok = false;
  t.trimmed().toInt(&ok);
  return ok;
}
bool Inteiro64(const QString& t) {
  bool ok = false;
  t.trimmed().toLongLong(&ok);
  return ok;
}

QString Legenda(const QString& texto, const QString& valor, bool invisivel) {
  QString c = texto;
  if (!valor.trimmed().isEmpty()) c = QString("%1 = %2").arg(c, valor);
  return QString("%1 » %2 para o usuário").arg(c, invisivel ? "Invisível" : "Visível");
}

}  // namespace

QString AjustarValorFixo(const QString& mascara, const QString& valor) {
  if (mascara == "$DATA") return DataValida(valor) ? valor : QString();
  if (mascara == "$HORA") return HoraValida(valor) ? valor : QString();
  if (mascara == "$DATAHORA") return DataHoraValida(valor) ? valor : QString();
  QString v = valor;
  if (mascara == "$TELEFONE")
    while (v.contains('(')) {
      // The area code's digits, then what follows its ")".
      const int abre = v.indexOf('('), fecha = v.indexOf(')', abre);
      v = fecha < 0 ? v.left(abre) + v.mid(abre + 1) : v.mid(abre + 1, fecha - abre - 1) + v.mid(fecha + 1);
    }
  return v;
}

namespace itens_tecnologia {

namespace {

// What both parameter kinds show in their dialogs (the mask first: its change proposes the rest).
template <class P>
void Preencher(const P& p, TfrmInformarComandoParametro& d) {
  d.edtDescricao->setText(p.Descricao);
  d.edtMascara->setText(p.Mascara);
  d.edtValorFixo->setText(p.ValorFixo);
  d.cbxInvisivelPV->setChecked(p.Invisivel);
  d.ClicouInvisivel();
  d.EdtEscala->setText(p.Escala);
  d.EdtTamanho->setText(QString::number(p.TamanhoBytes));
  d.EdtMim->setText(QString::number(p.IntervaloMinimo));
  d.EdtMax->setMaxLength(std::max<int>(d.EdtMax->maxLength(), QString::number(p.IntervaloMaximo).size()));
  d.EdtMax->setText(QString::number(p.IntervaloMaximo));
  d.EdtTipoCampo->setText(p.TipoCampo);
  if (p.Arredondamento == "T") d.ckTeto->setChecked(true);
  if (p.Arredondamento == "P") d.CkPiso->setChecked(true);
}

// What both kinds take back from a dialog ended with a description.
template <class P>
void Ler(P& p, const TfrmInformarComandoParametro& d) {
  p.Descricao = d.edtDescricao->text().trimmed();
  p.Mascara = d.edtMascara->text().trimmed();
  p.ValorFixo = d.edtValorFixo->text().trimmed();
  p.Escala = d.EdtEscala->text().trimmed();
  p.TipoCampo = d.EdtTipoCampo->text().trimmed();
  p.Invisivel = d.cbxInvisivelPV->isChecked();
  if (d.ckTeto->isChecked())
    p.Arredondamento = "T";
  else if (d.CkPiso->isChecked())
    p.Arredondamento = "P";
  if (!Vazio(d.EdtTamanho)) p.TamanhoBytes = d.EdtTamanho->text().trimmed().toInt();
  if (!Vazio(d.EdtMim)) p.IntervaloMinimo = d.EdtMim->text().trimmed().toInt();
  if (!Vazio(d.EdtMax)) p.IntervaloMaximo = d.EdtMax->text().trimmed().toLongLong();
}

// The columns both kinds write.
template <class P>
void GravarComuns(const P& p, tabelas::Tabela& t) {
  t.DefinirValor("DESCRICAO", Valor(p.Descricao.toStdString()));
  t.DefinirValor("MASCARA", Valor(p.Mascara.toStdString()));
  t.DefinirValor("INVISIVEL_PLANOVIAGEM", Valor(p.Invisivel ? "T" : "F"));
  t.DefinirValor("VALORFIXO", Valor(p.ValorFixo.toStdString()));
  t.DefinirValor("ESCALA", Valor(p.Escala.toStdString()));
  if (!p.Arredondamento.trimmed().isEmpty()) t.DefinirValor("ARREDONDAMENTO", Valor(p.Arredondamento.toStdString()));
  t.DefinirValor("TAMANHOBYTES", Valor(p.TamanhoBytes));
  t.DefinirValor("INTERVALOMINIMO", Valor(p.IntervaloMinimo));
  t.DefinirValor("INTERVALOMAXIMO", Valor(p.IntervaloMaximo));
  t.DefinirValor("TIPO_CAMPO", Valor(p.TipoCampo.toStdString()));
}

}  // namespace

QString TParametro::ObterTexto() {
  const QString d = TInterface::ObterTexto();
  if (d.isEmpty()) return d;
  return Legenda(QString("%1 : %2").arg(Descricao, Mascara), ValorFixo, Invisivel);
}

bool TParametro::Dialogo() {
  // The event's layout for a new parameter of an event, or one that stands below an event.
  QTreeWidgetItem* no = Formulario->NoSelecionado();
  const bool evento = Modo == 3 ? dynamic_cast<TEvento*>(TfrmTecnologiaEdit::Item(no)) != nullptr
                                : no && no->parent() && no->parent()->parent() &&
                                      TfrmTecnologiaEdit::Pasta(no->parent()->parent()) == "Eventos";
  TfrmInformarComandoParametro d(Formulario, evento);
  d.DefinirLista(Tabela, Modo);
  if (Modo == 3) {
    d.edtMascara->setText("99");
    d.EdtEscala->setText("01:01");
    d.EdtTipoCampo->setText("B");
    d.EdtTamanho->setText("1");
  } else {
    Preencher(*this, d);
    d.cbTempo->setChecked(TempoValidacao);
  }
  if (d.exec() != QDialog::Accepted || d.edtDescricao->text().trimmed().isEmpty()) return false;
  Ler(*this, d);
  TempoValidacao = d.cbTempo->isChecked();
  ValorFixo = AjustarValorFixo(Mascara, ValorFixo);
  return true;
}

bool TParametro::Novo() { return Dialogo(); }
bool TParametro::Editar() { return Dialogo(); }

void TParametro::GravarCampos() {
  GravarComuns(*this, *Tabela);
  // Kept as a number: the stores read any value but 0 as "debit the validation time".
  Tabela->DefinirValor("TEMPO_VALIDACAO", Valor(TempoValidacao ? 1 : 0));
  if (Tabela->Estado() == tabelas::EstadoTabela::Insercao) {
    Tabela->DefinirValor("APAGADO", Valor("F"));
    Tabela->DefinirValor("INATIVO", Valor("F"));
  }
}

QString TParametroDispositivo::ObterTexto() {
  const QString d = TInterface::ObterTexto();
  if (d.isEmpty()) return d;
  return Legenda(QString(recemInformado_ ? "%1  [%2] : %3" : "%1 [%2] : %3").arg(Descricao, Identificador, Mascara),
                 ValorFixo, Invisivel);
}

bool TParametroDispositivo::Dialogo() {
  TfrmInformarDispositivoParametro d(Formulario);
  d.DefinirLista(Tabela, Modo);
  d.Parametros = &Formulario->qryParametrosDispositivos();
  if (Modo != 3) {
    Preencher(*this, d);
    d.edtIdentificador->setText(Identificador);
    d.CkTelemetria->setChecked(Telemetria == "T");
  }
  if (d.exec() != QDialog::Accepted || d.edtDescricao->text().trimmed().isEmpty()) return false;
  Ler(*this, d);
  Identificador = d.edtIdentificador->text().trimmed();
  Telemetria = d.CkTelemetria->isChecked() ? "T" : "F";
  ValorFixo = AjustarValorFixo(Mascara, ValorFixo);
  return true;
}

bool TParametroDispositivo::Novo() {
  recemInformado_ = Dialogo();
  return recemInformado_;
}

bool TParametroDispositivo::Editar() {
  if (!Dialogo()) return false;
  recemInformado_ = false;
  return true;
}

bool TParametroDispositivo::Apagar() {
  if (!Tabela || !Localizar()) return false;
  try {
    Tabela->Excluir();
    return true;
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("frmTecnologiaEdit.TParametroDispositivo.Apagar", &e);
    return false;
  }
}

void TParametroDispositivo::GravarCampos() {
  GravarComuns(*this, *Tabela);
  Tabela->DefinirValor("IDENTIFICAO", Valor(Identificador.toStdString()));
  Tabela->DefinirValor("TELEMETRIA", Valor(Telemetria.toStdString()));
}

}  // namespace itens_tecnologia

// ---- the parameter dialogs

TfrmInformarComandoParametro::TfrmInformarComandoParametro(QWidget* dono, bool evento)
    : TfrmInformarDescricao(dono), Evento(evento) {
  setWindowTitle("Informar dados do Parametro");
  disconnect(edtDescricao, &QLineEdit::textEdited, this, nullptr);
  grade_ = new QGridLayout;
  auto rotulo = [&](const char* texto, int linha) {
    auto* l = new QLabel(texto, this);
    grade_->addWidget(l, linha, 0);
    return l;
  };
  auto edit = [&](const char* nome, int linha, int coluna, int tamanho, const char* permitidos) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setMaxLength(tamanho);
    if (permitidos) e->setValidator(new QRegularExpressionValidator(QRegularExpression(permitidos), e));
    grade_->addWidget(e, linha, coluna);
    return e;
  };
  QList<QWidget*> comando;
  comando << rotulo("Máscara do Campo", 0);
  edtMascara = edit("edtMascara", 0, 1, 64, "[ #$%0-9A-Za-z\\[\\]]*");
  lblValor = rotulo("ValorFixo", 1);
  edtValorFixo = edit("edtValorFixo", 1, 1, 20, nullptr);
  cbxInvisivelPV = new QCheckBox("Invisível para o usuário", this);
  cbxInvisivelPV->setObjectName("cbxInvisivelPV");
  grade_->addWidget(cbxInvisivelPV, 2, 1);
  comando << edtMascara << lblValor << edtValorFixo << cbxInvisivelPV << rotulo("Arredondamento", 3);
  ckTeto = new QRadioButton("Teto", this);
  ckTeto->setObjectName("ckTeto");
  CkPiso = new QRadioButton("Piso", this);
  CkPiso->setObjectName("CkPiso");
  auto* grupo = new QButtonGroup(this);
  grupo->addButton(ckTeto);
  grupo->addButton(CkPiso);
  auto* arredondamento = new QHBoxLayout;
  arredondamento->addWidget(ckTeto);
  arredondamento->addWidget(CkPiso);
  grade_->addLayout(arredondamento, 3, 1);
  comando << ckTeto << CkPiso;
  QLabel* lblEscala = rotulo("Escala", 4);
  EdtEscala = edit("EdtEscala", 4, 1, 7, "[0-9 ]{0,3}:?[0-9 ]{0,3}");
  comando << rotulo("Tamanhos em Bytes", 5);
  EdtTamanho = edit("EdtTamanho", 5, 1, 4, "[0-9]*");
  comando << EdtTamanho << rotulo("Intervalo", 6) << rotulo("Mínimo", 7);
  EdtMim = edit("EdtMim", 7, 1, 9, "[0-9]*");
  comando << EdtMim << rotulo("Máximo", 8);
  EdtMax = edit("EdtMax", 8, 1, 9, "[0-9]*");
  comando << EdtMax << rotulo("Tipo do Campo", 9);
  EdtTipoCampo = edit("EdtTipoCampo", 9, 1, 2, "[0-9A-Za-z]*");
  comando << EdtTipoCampo;
  cbTempo = new QCheckBox("Debitar Tempo de Validação", this);
  cbTempo->setObjectName("cbTempo");
  grade_->addWidget(cbTempo, 10, 1);
  if (auto* v = qobject_cast<QVBoxLayout*>(layout())) v->insertLayout(v->count() - 1, grade_);
  if (Evento) {
    // The scale where the size stands; the rest of a command's fields hidden (they keep their values).
    for (QWidget* w : comando) w->hide();
    grade_->addWidget(lblEscala, 5, 0);
    grade_->addWidget(EdtEscala, 5, 1);
    resize(301, 231);
  } else {
    cbTempo->hide();
    resize(301, 412);
  }
  auto maiusculas = [](QLineEdit* e, std::function<bool()> quando) {
    connect(e, &QLineEdit::textEdited, e, [e, quando](const QString& t) {
      if (!quando() || t == t.toUpper()) return;
      const int pos = e->cursorPosition();
      e->setText(t.toUpper());
      e->setCursorPosition(pos);
    });
  };
  maiusculas(edtMascara, [] { return true; });
  maiusculas(edtValorFixo, [this] { return Tipo() != 7; });
  connect(edtMascara, &QLineEdit::textChanged, this, [this] {
    MudouMascara();
    AtualizarSalvar();
  });
  for (QLineEdit* e : {edtValorFixo, EdtMim, EdtMax})
    connect(e, &QLineEdit::textChanged, this, [this] { AtualizarSalvar(); });
  connect(cbxInvisivelPV, &QCheckBox::clicked, this, [this] {
    ClicouInvisivel();
    AtualizarSalvar();
  });
  disconnect(btnSalvar, &QPushButton::clicked, this, nullptr);
  connect(btnSalvar, &QPushButton::clicked, this, [this] { Salvar(); });
}

int TfrmInformarComandoParametro::Tipo() const { return TipoParametro(edtMascara->text()); }

void TfrmInformarComandoParametro::showEvent(QShowEvent* e) {
  TfrmInformarDescricao::showEvent(e);
  edtDescricao->setFocus();
  EdtMax->setMaxLength(std::max<int>(edtMascara->text().size(), EdtMax->text().size()));
  FormatarEscala();
}

void TfrmInformarComandoParametro::MudouMascara() {
  const int k = Tipo();
  const bool valor = k != 0 && k != 5;
  edtValorFixo->setEnabled(valor);
  btnSalvar->setEnabled(k != 0);
  if (!valor) {
    edtValorFixo->setInputMask({});
    edtValorFixo->clear();
    return;
  }
  edtValorFixo->setInputMask(
      k == 3 || edtMascara->text().isEmpty() ? QString() : MascaraEntrada(MascaraParametro(edtMascara->text())));
  EdtEscala->setEnabled(k == 6 || k == 4);
  ckTeto->setEnabled(k == 6);
  CkPiso->setEnabled(k == 6);
  const bool intervalo = k == 6 || (k == 4 && !cbxInvisivelPV->isChecked());
  EdtMim->setEnabled(intervalo);
  EdtMax->setEnabled(intervalo);
  if (intervalo) {
    EdtMim->setText("1");
    // The limit is the mask's length for typing; the proposed value stands whole.
    EdtMax->setMaxLength(std::max<int>(edtMascara->text().size(), 3));
    EdtMax->setText("255");
  } else {
    EdtMim->clear();
    EdtMax->clear();
  }
  EdtEscala->setText("01:01");
  if (!ckTeto->isEnabled()) ckTeto->setChecked(true);
}

void TfrmInformarComandoParametro::ClicouInvisivel() {
  const bool marcado = cbxInvisivelPV->isChecked();
  if (marcado) {
    EdtMim->setText("0");
    EdtMax->setText("0");
  }
  EdtMim->setEnabled(!marcado);
  EdtMax->setEnabled(!marcado);
}

void TfrmInformarComandoParametro::AtualizarSalvar() {
  const int k = Tipo();
  const QString valor = edtValorFixo->text().trimmed();
  if (k == 6) {
    if (cbxInvisivelPV->isChecked())
      btnSalvar->setEnabled(true);
    else if (!valor.isEmpty())
      btnSalvar->setEnabled(ValoresIguais(EdtMim->text(), EdtMax->text(), edtValorFixo->text()));
  } else if (k == 4) {
    btnSalvar->setEnabled(cbxInvisivelPV->isChecked() || valor == ":" || EhDataHoraValida({}, {}, valor, {}));
  }
}

bool TfrmInformarComandoParametro::ValidarCampos() {
  auto falha = [this](const QString& campo, QWidget* foco) {
    MensagemFmt("O campo \"%s\" deve ser informado.", {campo}, this);
    foco->setFocus();
    return false;
  };
  bool ok = true;
  if (edtMascara->isVisible()) {
    if (Vazio(edtMascara))
      ok = falha("Máscara do Campo", edtMascara);
    else if (Vazio(edtValorFixo))
      ok = falha("ValorFixo", edtValorFixo);
    else if (Vazio(EdtTamanho) || EdtTamanho->text().trimmed().toInt() == 0)
      ok = falha("Tamanhos em Bytes", EdtTamanho);
    else if (Vazio(EdtTipoCampo))
      ok = falha("Tipo do Campo", EdtTipoCampo);
    else if (EdtEscala->isEnabled() && Vazio(EdtEscala))
      ok = falha("Escala", EdtEscala);
    else if (EdtEscala->isEnabled() && !ckTeto->isChecked() && !CkPiso->isChecked())
      ok = falha("Escala", ckTeto);
    else if (cbxInvisivelPV->isChecked() && Vazio(EdtMim))
      ok = falha("Intervalo: Mínimo", EdtMim);
    else if (cbxInvisivelPV->isChecked() && Vazio(EdtMax))
      ok = falha("Intervalo: Máximo", EdtMax);
  }
  if (edtDescricao->text().trimmed().isEmpty()) ok = falha("Descrição", edtDescricao);
  return ok;
}

bool TfrmInformarComandoParametro::ValidarInteiros() {
  // The fixed value is a number only for a numeric mask; a date, time, list or telephone value
  // is not checked as one.
  const QList<QLineEdit*> campos =
      Tipo() == 6 ? QList<QLineEdit*>{edtValorFixo, EdtMim, EdtMax} : QList<QLineEdit*>{EdtMim, EdtMax};
  for (QLineEdit* e : campos) {
    if (!e->isVisible() || !e->isEnabled() || Inteiro32(e->text())) continue;
    MensagemFmt(kNaoInteiro, {e->text(), "2147483647"}, this);
    e->setFocus();
    return false;
  }
  return true;
}

void TfrmInformarComandoParametro::FormatarEscala() {
  const QStringList lados = EdtEscala->text().split(':');
  QStringList r;
  for (const QString& l : lados) r << l.trimmed().rightJustified(3, '0');
  EdtEscala->setText(r.join(':'));
}

void TfrmInformarComandoParametro::Salvar() {
  if (!Evento && !ValidarCampos()) return;
  if (!ValidarInteiros()) return;
  btnSalvarClick();
  FormatarEscala();
}

TfrmInformarDispositivoParametro::TfrmInformarDispositivoParametro(QWidget* dono)
    : TfrmInformarComandoParametro(dono, false) {
  lblValor->setText("Valor");
  EdtTipoCampo->setMaxLength(1);
  connect(EdtTipoCampo, &QLineEdit::textEdited, EdtTipoCampo, [this](const QString& t) {
    if (t != t.toUpper()) EdtTipoCampo->setText(t.toUpper());
  });
  auto* l = new QLabel("Identificador", this);
  grade_->addWidget(l, 11, 0);
  edtIdentificador = new QLineEdit(this);
  edtIdentificador->setObjectName("edtIdentificador");
  edtIdentificador->setMaxLength(10);
  connect(edtIdentificador, &QLineEdit::textEdited, edtIdentificador, [this](const QString& t) {
    if (t == t.toUpper()) return;
    const int pos = edtIdentificador->cursorPosition();
    edtIdentificador->setText(t.toUpper());
    edtIdentificador->setCursorPosition(pos);
  });
  grade_->addWidget(edtIdentificador, 11, 1);
  CkTelemetria = new QCheckBox("Telemetria", this);
  CkTelemetria->setObjectName("CkTelemetria");
  grade_->addWidget(CkTelemetria, 12, 1);
  // Leaving a numeric mask gives the value its own text again, under the new edit mask.
  connect(edtMascara, &QLineEdit::editingFinished, this, [this] {
    if (Tipo() == 6) edtValorFixo->setText(edtValorFixo->text());
  });
  // A value makes "Salvar" available; a disabled value box (device addresses) asks none.
  connect(edtValorFixo, &QLineEdit::textChanged, this, [this] {
    btnSalvar->setEnabled(!edtValorFixo->text().trimmed().isEmpty() || (!edtValorFixo->isEnabled() && Tipo() == 5));
    AtualizarSalvar();
  });
  connect(edtMascara, &QLineEdit::textChanged, this, [this] {
    if (Tipo() == 5) btnSalvar->setEnabled(true);
  });
  MudouMascara();
  btnSalvar->setEnabled(false);  // no value yet
}

void TfrmInformarDispositivoParametro::showEvent(QShowEvent* e) {
  TfrmInformarDescricao::showEvent(e);
  IdentificadorInicial = edtIdentificador->text().isEmpty() ? QString("0") : edtIdentificador->text();
  edtIdentificador->setFocus();
  EdtMax->setMaxLength(std::max<int>(edtMascara->text().size(), EdtMax->text().size()));
}

void TfrmInformarDispositivoParametro::AtualizarSalvar() {
  // As the other dialog's, but a time must always be one.
  if (Tipo() == 4 && !cbxInvisivelPV->isChecked()) {
    btnSalvar->setEnabled(EhDataHoraValida({}, {}, edtValorFixo->text().trimmed(), {}));
    return;
  }
  TfrmInformarComandoParametro::AtualizarSalvar();
}

bool TfrmInformarDispositivoParametro::ValidarCampos() {
  auto falha = [this](const QString& campo, QWidget* foco) {
    MensagemFmt("O campo \"%s\" deve ser informado.", {campo}, this);
    foco->setFocus();
    return false;
  };
  if (Vazio(edtIdentificador)) return falha("Identificador", edtIdentificador);
  if (edtDescricao->text().trimmed().isEmpty()) return falha("Descrição", edtDescricao);
  if (Vazio(edtMascara)) return falha("Máscara do Campo", edtMascara);
  // A value box the mask disables (device addresses) has nothing to give.
  if (edtValorFixo->isEnabled() && Vazio(edtValorFixo)) return falha("Valor", edtValorFixo);
  if (Vazio(EdtTamanho) || EdtTamanho->text().trimmed().toInt() == 0) return falha("Tamanhos em Bytes", EdtTamanho);
  if (Vazio(EdtTipoCampo)) return falha("Tipo do Campo", EdtTipoCampo);
  if (Vazio(EdtEscala)) return falha("Escala", EdtEscala);
  if (!ckTeto->isChecked() && !CkPiso->isChecked()) return falha("Arredondamento", ckTeto);
  if (cbxInvisivelPV->isChecked() && Vazio(EdtMim)) return falha("Intervalo: Mínimo", EdtMim);
  if (cbxInvisivelPV->isChecked() && Vazio(EdtMax)) return falha("Intervalo: Máximo", EdtMax);
  return true;
}

bool TfrmInformarDispositivoParametro::ValidarInteiros() {
  const bool largo = EdtTamanho->text().trimmed().toInt() > 2 && EdtTipoCampo->text().trimmed().toUpper() == "W";
  for (QLineEdit* e : {edtValorFixo, EdtMim, EdtMax}) {
    if (largo ? Inteiro64(e->text()) : Inteiro32(e->text())) continue;
    MensagemFmt(kNaoInteiro, {e->text().trimmed(), largo ? "4294967296" : "2147483647"}, this);
    e->setFocus();
    return false;
  }
  return true;
}

void TfrmInformarDispositivoParametro::Salvar() {
  if (!ValidarCampos()) return;
  // A value box the mask disables holds nothing to check.
  if (edtValorFixo->isEnabled() &&
      !ValidarValorParametro(
          edtMascara->text(), EdtMim->text(), EdtMax->text(), [this](QObject*) { return ValidarInteiros(); }, this,
          edtValorFixo->text(), this))
    return;
  const QString identificador = edtIdentificador->text();
  if (identificador != IdentificadorInicial && Parametros && Parametros->Ativa()) {
    const auto marcador = Parametros->MarcadorAtual();
    const bool existe = Parametros->Localizar("IDENTIFICAO", {Valor(identificador.toStdString())}, {.SemCaixa = true});
    Parametros->IrParaMarcador(marcador);
    if (existe) {
      Mensagem("Já existe um cadastro com o \"Identificador\" informado! Por favor use um Identificador diferente.",
               this);
      edtIdentificador->setFocus();
      return;
    }
  }
  done(QDialog::Accepted);
}

}  // namespace cliente
