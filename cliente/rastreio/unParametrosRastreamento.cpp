/*
 * Builds one editor for each parameter of a device command, validates what is typed and writes
 * everything out as a text of NAME=value lines. MontarParametros must run first: it fills fLista
 * and adds one group box per parameter, in order. The validators then switch btnSalvar as the user
 * edits, with AplicarRecusa having the last word. GerarParametros finally pairs the boxes by
 * position with the parameters of the command it is given, so it needs the same command that was
 * mounted.
 */
#include "cliente/rastreio/unParametrosRastreamento.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "cliente/base/uTiposParametrosComandoDispositivo.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"

namespace cliente::setores {

namespace {

// Names of dynamic properties: the first holds the parameter's code on its box and editor, the
// second marks the edits that take hours and minutes.
const char* const kTag = "Tag";
const char* const kEhHora = "EhHora";

// The edit's text as its mask keeps it: literals and blanks included.
QString TextoEdit(const QLineEdit* e) { return e->inputMask().isEmpty() ? e->text() : e->displayText(); }

// The text an editor holds, as the parameter text would carry it.
QString TextoEditor(const QWidget* w) {
  if (auto* cb = qobject_cast<const QComboBox*>(w)) return cb->currentText();
  if (auto* sp = qobject_cast<const QSpinBox*>(w)) return QString::number(sp->value());
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return TextoEdit(e);
  return {};
}

// The parameter text is split into lines by '\r', so a break inside a value would begin a line of
// its own and could pass for another parameter's entry. The null character is refused as well.
bool QuebraLinha(const QString& texto) {
  return texto.contains('\r') || texto.contains('\n') || texto.contains(QChar(0));
}

}  // namespace

TComandosDispositivos::TComandosDispositivos(int32_t CodigoDispositivo_, int32_t CodigoComando_,
                                             const QString& IdentificadorComando_,
                                             const QString& IdentificadorDispositivo_,
                                             const QString& IdentificadorTecnologia_, const QString& RespostaComando_,
                                             const QString& AguardarReconexao_, const QString& TimeOutReconexao_)
    : CodigoDispositivo(CodigoDispositivo_),
      CodigoComando(CodigoComando_),
      IdentificadorComando(IdentificadorComando_),
      IdentificadorDispositivo(IdentificadorDispositivo_),
      IdentificadorTecnologia(IdentificadorTecnologia_),
      RespostaComando(RespostaComando_),
      AguardarReconexao(AguardarReconexao_),
      TimeOutReconexao(TimeOutReconexao_.isEmpty() ? QString("00:00") : TimeOutReconexao_) {}

TfrmParametrosRastreamento::TfrmParametrosRastreamento(QWidget* dono)
    : TfrmFormSkin(dono, "TfrmParametrosRastreamento") {
  setWindowTitle("Parametros do Comando");
  auto* v = new QVBoxLayout(this);
  gbParametros = new QGroupBox("Parâmetros do comando selecionado", this);
  gbParametros->setObjectName("gbParametros");
  auto* vg = new QVBoxLayout(gbParametros);
  sbParametros = new QScrollArea(gbParametros);
  sbParametros->setObjectName("sbParametros");
  sbParametros->setWidgetResizable(true);
  // Created without a parent; setWidget below hands it over to the scroll area.
  fConteudo = new QWidget;
  fPilha = new QVBoxLayout(fConteudo);
  // The stretch stays last and pushes the boxes to the top, which is why MontarParametros inserts
  // at count() - 1.
  fPilha->addStretch();
  sbParametros->setWidget(fConteudo);
  vg->addWidget(sbParametros);
  v->addWidget(gbParametros);
  lblMotivo = new QLabel(this);
  lblMotivo->setObjectName("lblMotivo");
  lblMotivo->setWordWrap(true);
  lblMotivo->hide();
  v->addWidget(lblMotivo);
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
  // Checked again on the click, because combo boxes are not connected to any validator.
  connect(btnSalvar, &QPushButton::clicked, this, [this] {
    if (MotivoRecusa().isEmpty()) done(QDialog::Accepted);
  });
  resize(400, 320);
}

TfrmParametrosRastreamento::~TfrmParametrosRastreamento() = default;

void TfrmParametrosRastreamento::SetDescricaoComando(const QString& Texto) {
  fDescricaoComando = Texto;
  gbParametros->setTitle(Texto);
}

// Answers true when the command has parameters and none of them has to be typed, so it can go
// without showing the dialog. A command with no parameters answers false.
bool TfrmParametrosRastreamento::MontarParametros(const TComandosDispositivos& Comando) {
  // Later calls would add to the same list and boxes, while GerarParametros matches box i with
  // parameter i: one call per dialog keeps them aligned.
  if (!fLista) fLista = std::make_unique<ServidorDataBase_Intf::ListaParametros>();
  fTimeOut = Comando.TimeOutReconexao;
  bool resultado = !Comando.Parametros.empty();
  for (const auto& p : Comando.Parametros) {
    auto& t = fLista->Add();
    t.Codigo = p.Codigo;
    t.Descricao = p.Descricao.toStdString();
    t.Indice = p.Indice;
    t.Valor = p.Valor.toStdString();
    t.Mascara = p.Mascara.toStdString();
    t.InvisivelPV = p.InvisivelPV;
    t.Escala = p.Escala.toStdString();
    t.Arredondamento = p.Arredondamento.toStdString();
    t.TamanhoBytes = p.TamanhoBytes;
    t.IntervaloMinimo = p.IntervaloMinimo;
    t.IntervaloMaximo = p.IntervaloMaximo;
    t.TipoCampo = p.TipoCampo.toStdString();

    const QString codigo = QString::number(p.Codigo);
    auto* gb = new QGroupBox(p.Descricao, fConteudo);
    // GerarParametros reads the code back from this name by skipping the seven characters of
    // "gbParam".
    gb->setObjectName("gbParam" + codigo);
    gb->setProperty(kTag, p.Codigo);
    gb->setFixedHeight(50);
    gb->setMinimumWidth(360);
    // Only a blank value that may be shown is asked of the user. A hidden parameter still gets its
    // box, since the position of the boxes is what ties them to the parameters.
    const bool visivel = p.Valor.trimmed().isEmpty() && !p.InvisivelPV;
    gb->setHidden(!visivel);
    if (visivel) resultado = false;

    const auto mascarado = [&](bool hora, bool dataHora) {
      auto* e = new QLineEdit(gb);
      e->setProperty(kEhHora, hora);
      e->clear();
      // The mask goes in before the text so that the value is fitted to it. The signals are
      // connected after both, so filling the editor starts no validation.
      e->setInputMask(MascaraEntrada(MascaraParametro(p.Mascara)));
      e->setText(p.Valor);
      e->setCursorPosition(0);
      // Only visible date and time edits join fEditsDataHora: a hidden one that failed would keep
      // the button disabled with nothing for the user to correct.
      if (visivel && dataHora) {
        fEditsDataHora << e;
        connect(e, &QLineEdit::textChanged, this, [this, e] { ValidarEdicaoDataHora(e); });
      } else {
        connect(e, &QLineEdit::textChanged, this, [this] { AplicarRecusa(); });
      }
      return e;
    };
    QWidget* editor = nullptr;
    // The type read from the mask picks the editor, and GerarParametros must cast to the same kind
    // for each type. A type outside these cases leaves its box without an editor.
    switch (TipoParametro(p.Mascara)) {
      case 3:
      case 5: {
        auto* cb = new QComboBox(gb);
        if (EhParametroLista(p.Mascara)) cb->addItems(ListaValoresParametro(p.Mascara));
        if (cb->count() > 0) cb->setCurrentIndex(0);
        editor = cb;
        break;
      }
      case 4: editor = mascarado(true, true); break;
      case 6: {
        auto* sp = new QSpinBox(gb);
        bool ok = false;
        // For this type the mask carries the highest value: "9 999" gives 9999 once the blanks are
        // removed. A mask that is no number leaves only 0, and the bound is capped because
        // QSpinBox holds an int.
        const qlonglong maximo = MascaraParametro(p.Mascara).remove(' ').toLongLong(&ok);
        sp->setRange(0, ok ? static_cast<int>(std::min<qlonglong>(maximo, INT_MAX)) : 0);
        // Text that is no number starts at 0, and setValue keeps any other value inside the range
        // just set.
        const int valor = p.Valor.trimmed().toInt(&ok);
        sp->setValue(ok ? valor : 0);
        connect(sp, qOverload<int>(&QSpinBox::valueChanged), this, [this, sp] { ValidarEdicaoNumerica(sp); });
        editor = sp;
        break;
      }
      case 1:
      case 2: editor = mascarado(false, true); break;
      case 7:
      case 8: editor = mascarado(false, false); break;
      default: break;
    }
    if (editor) {
      editor->setObjectName("Param" + codigo);
      editor->setProperty(kTag, p.Codigo);
      // The box has no layout of its own, so the editor is placed by hand within its fixed height
      // of 50.
      editor->setGeometry(5, 25, 345, editor->sizeHint().height());
    }
    fPilha->insertWidget(fPilha->count() - 1, gb);
  }
  return resultado;
}

// The first entry with the code wins; null when there is none or when nothing has been mounted
// yet.
const ServidorDataBase_Intf::TParametro* TfrmParametrosRastreamento::PorCodigo(int32_t codigo) const {
  if (!fLista) return nullptr;
  for (int32_t i = 0; i < fLista->GetCount(); ++i)
    if (fLista->GetItems(i)->Codigo == codigo) return fLista->GetItems(i);
  return nullptr;
}

const ServidorDataBase_Intf::TParametro* TfrmParametrosRastreamento::PorIndice(int32_t indice) const {
  if (!fLista) return nullptr;
  for (int32_t i = 0; i < fLista->GetCount(); ++i)
    if (fLista->GetItems(i)->Indice == indice) return fLista->GetItems(i);
  return nullptr;
}

// Writes the timeout and the count first, then for each box its ESCALA, ARREDONDAMENTO,
// TAMANHOBYTES and TIPO_CAMPO, followed by VALOR. It changes nothing in the dialog and throws
// EConvertError rather than return a text with a broken line.
QString TfrmParametrosRastreamento::GerarParametros(const TComandosDispositivos& Comando) const {
  const QString motivo = MotivoRecusa();
  if (!motivo.isEmpty()) throw EConvertError(motivo.toStdString());
  QStringList linhas;
  linhas << "TimeOut=" + fTimeOut;
  linhas << "TotalParametros=" + QString::number(fLista ? fLista->GetCount() : 0);
  // Direct children come in the order they were created, which is the order of the parameters.
  const auto caixas = fConteudo->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
  for (qsizetype i = 0; i < caixas.size(); ++i) {
    const QGroupBox* gb = caixas[i];
    const QString codigo = gb->objectName().mid(7);
    if (const auto* p = PorCodigo(codigo.toInt())) {
      linhas << "ESCALA=" + QString::fromStdString(p->Escala);
      linhas << "ARREDONDAMENTO=" + QString::fromStdString(p->Arredondamento);
      linhas << "TAMANHOBYTES=" + QString::number(p->TamanhoBytes);
      linhas << "TIPO_CAMPO=" + QString::fromStdString(p->TipoCampo);
    }
    // Checked before the command's list is indexed: a box beyond its end contributes no value.
    if (i >= static_cast<qsizetype>(Comando.Parametros.size())) continue;
    // A fixed value is neither shown nor typed: it goes as the registry keeps it, not as an editor
    // of its mask would hold it. An empty mask reads as a date, whose edit would turn a command
    // header such as "k10" into "10/  /    ", which no device server can convert.
    const QString& fixo = Comando.Parametros[static_cast<size_t>(i)].Valor;
    if (!fixo.trimmed().isEmpty()) {
      // MotivoRecusa looks at the editors, while this value comes straight from the command, so it
      // needs its own check.
      if (QuebraLinha(fixo))
        throw EConvertError("O valor do parâmetro \"" + gb->title().toStdString() +
                            "\" não pode conter quebras de linha");
      linhas << "VALOR=" + fixo;
      continue;
    }
    const auto filhos = gb->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The editor is the only child a box is given, so the first child is the editor or there is
    // none.
    const QWidget* primeiro = filhos.isEmpty() ? nullptr : filhos.front();
    // Each cast is tested, so a box without the expected editor simply writes no VALOR line.
    switch (TipoParametro(Comando.Parametros[static_cast<size_t>(i)].Mascara)) {
      case 3:
      case 5:
        if (auto* cb = qobject_cast<const QComboBox*>(primeiro)) linhas << "VALOR=" + cb->currentText();
        break;
      case 4:
      case 1:
      case 2:
      case 7:
      case 8:
        if (auto* e = qobject_cast<const QLineEdit*>(primeiro)) linhas << "VALOR=" + TextoEdit(e);
        break;
      case 6:
        if (auto* sp = qobject_cast<const QSpinBox*>(primeiro)) linhas << "VALOR=" + QString::number(sp->value());
        break;
      default: break;
    }
  }
  // The separator stands only between lines: two entries give "TimeOut=00:00\rTotalParametros=0"
  // with nothing after the last.
  return linhas.join('\r');
}

// An empty answer means that no editor holds a break; otherwise the first box at fault gives the
// message. Hidden boxes are read too.
QString TfrmParametrosRastreamento::MotivoRecusa() const {
  const auto caixas = fConteudo->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
  for (const QGroupBox* gb : caixas) {
    const auto filhos = gb->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (!filhos.isEmpty() && QuebraLinha(TextoEditor(filhos.front())))
      return "O valor do parâmetro \"" + gb->title() + "\" não pode conter quebras de linha";
  }
  return {};
}

void TfrmParametrosRastreamento::AplicarRecusa() {
  const QString motivo = MotivoRecusa();
  lblMotivo->setText(motivo);
  lblMotivo->setVisible(!motivo.isEmpty());
  // Only disables, never enables: a value without breaks says nothing about dates or ranges. The
  // validators therefore call this after their own setEnabled, or they would undo it.
  if (!motivo.isEmpty()) btnSalvar->setEnabled(false);
}

void TfrmParametrosRastreamento::ValidarEdicaoDataHora(QWidget* Sender) {
  btnSalvar->setEnabled(false);
  bool validos = true;
  // Goes through all the visible date and time edits, not just the one changed, because one valid
  // field does not make up for another that is still incomplete.
  for (const QWidget* w : fEditsDataHora) {
    const auto* e = qobject_cast<const QLineEdit*>(w);
    const QString texto = e ? TextoEdit(e) : QString();
    // The text is read as minutes and seconds after a "00:" prefix, which gives both parts the
    // same limit: "45:30" passes and "60:10" does not.
    if (w->property(kEhHora).toBool()) {
      // The unit takes hours and minutes as two parts below 60 each.
      if (texto.size() == 5 && !plataforma::LerDataHora("hh:nn:ss", ("00:" + texto).toStdString())) validos = false;
    } else if (!EhDataHoraValida({}, {}, texto, {})) {
      validos = false;
    }
    if (!validos) break;
  }
  btnSalvar->setEnabled(validos);
  if (Sender) {
    const auto* p = PorIndice(Sender->property(kTag).toInt());
    const auto* e = qobject_cast<const QLineEdit*>(Sender);
    if (p && p->IntervaloMaximo != 0 && e) btnSalvar->setEnabled(EhDataHoraValida({}, {}, TextoEdit(e), {}));
  }
  AplicarRecusa();
}

void TfrmParametrosRastreamento::ValidarEdicaoNumerica(QWidget* Sender) {
  btnSalvar->setEnabled(false);
  // A sender that is no spin box leaves the button disabled.
  auto* sp = qobject_cast<QSpinBox*>(Sender);
  if (!sp) return;
  const auto* p = PorCodigo(sp->property(kTag).toInt());
  // Without a registered parameter there is no interval to check, and the value counts as valid.
  bool dentro = true;
  if (p) {
    const QString minimo = QString::number(p->IntervaloMinimo), maximo = QString::number(p->IntervaloMaximo);
    const int valor = sp->value();
    dentro = ValoresIguais(minimo, maximo, QString::number(valor));
    if (!dentro) {
      // The nearest bound, so the box always holds a value the unit accepts; the write-back is
      // no new edit, and "Enviar" follows the value typed.
      const int64_t volta = valor < p->IntervaloMinimo ? p->IntervaloMinimo : p->IntervaloMaximo;
      // Without the blocker setValue would emit valueChanged and enter this method again, and that
      // inner call would judge the corrected value instead of the typed one.
      const QSignalBlocker bloqueio(sp);
      // With an interval of 10 to 50, a 5 becomes 10 and a 70 becomes 50. The clamp keeps a 64-bit
      // bound within the box's own range before the cast to int.
      sp->setValue(static_cast<int>(std::clamp<int64_t>(volta, sp->minimum(), sp->maximum())));
    }
  }
  btnSalvar->setEnabled(dentro);
  AplicarRecusa();
}

void TfrmParametrosRastreamento::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  // Visible date and time edits start unvalidated, so the button waits for the first edit to pass;
  // with none of them there is nothing to wait for.
  btnSalvar->setEnabled(fEditsDataHora.isEmpty());
  AplicarRecusa();
}

}  // namespace cliente::setores
