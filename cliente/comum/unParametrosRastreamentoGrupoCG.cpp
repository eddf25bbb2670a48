#include "cliente/comum/unParametrosRastreamentoGrupoCG.h"

#include "cliente/base/uTiposParametrosComandoDispositivo.h"
#include "plataforma/base/datahora.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace cliente {

namespace cg {

TComandosDispositivos TComandosDispositivos::Create2(int32_t codigoDispositivo, int32_t codigoComando,
                                                     const QString& identificadorComando,
                                                     const QString& identificadorDispositivo,
                                                     const QString& identificadorTecnologia,
                                                     const QString& respostaComando, const QString& aguardarReconexao,
                                                     const QString& timeOutReconexao) {
  TComandosDispositivos c;
  c.CodigoDispositivo = codigoDispositivo;
  c.CodigoComando = codigoComando;
  c.IdentificadorComando = identificadorComando;
  c.IdentificadorDispositivo = identificadorDispositivo;
  c.IdentificadorTecnologia = identificadorTecnologia;
  c.RespostaComando = respostaComando;
  c.AguardarReconexao = aguardarReconexao;
  c.TimeOutReconexao = timeOutReconexao.isEmpty() ? QString("00:00") : timeOutReconexao;
  return c;
}

}  // namespace cg

namespace {

const char* const kEhHora = "EhHora";

// The edit's text as its mask keeps it: literals and blanks included.
QString TextoEdit(const QLineEdit* e) { return e->inputMask().isEmpty() ? e->text() : e->displayText(); }

// A maximum wider than 15 digits would no longer be kept whole by the real-valued spin: it
// counts as no maximum at all.
constexpr int64_t kMaiorMaximo = 999'999'999'999'999;

}  // namespace

TfrmParametrosRastreamentoGrupoCG::TfrmParametrosRastreamentoGrupoCG(QWidget* dono)
    : TfrmFormSkin(dono, "TfrmParametrosRastreamentoGrupoCG") {
  setWindowTitle("Parametros do Comando");
  setModal(true);
  auto* v = new QVBoxLayout(this);
  gbParametros = new QGroupBox("Parâmetros do comando selecionado", this);
  gbParametros->setObjectName("gbParametros");
  auto* vg = new QVBoxLayout(gbParametros);
  sbParametros = new QScrollArea(gbParametros);
  sbParametros->setObjectName("sbParametros");
  sbParametros->setWidgetResizable(true);
  conteudo_ = new QWidget;
  pilha_ = new QVBoxLayout(conteudo_);
  pilha_->addStretch();
  sbParametros->setWidget(conteudo_);
  vg->addWidget(sbParametros);
  v->addWidget(gbParametros);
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
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  resize(400, 300);
}

TfrmParametrosRastreamentoGrupoCG::~TfrmParametrosRastreamentoGrupoCG() = default;

bool TfrmParametrosRastreamentoGrupoCG::MontarParametros(const TComandosDispositivos& comando) {
  timeOut_ = comando.TimeOutReconexao;
  bool resultado = !comando.Parametros.empty();
  for (const auto& p : comando.Parametros) {
    listaParametros_.push_back(p);
    const QString codigo = QString::number(p.Codigo);
    auto* gb = new QGroupBox(p.Descricao, conteudo_);
    gb->setObjectName("gbParam" + codigo);
    gb->setProperty("Tag", p.Codigo);
    gb->setFixedHeight(50);
    gb->setMinimumWidth(360);
    const bool visivel = p.Valor.trimmed().isEmpty() && !p.InvisivelPV;
    gb->setHidden(!visivel);
    if (visivel) resultado = false;
    ultimaMascara_ = p.Mascara;

    auto novoEdit = [&](bool hora) {
      auto* e = new QLineEdit(gb);
      e->setProperty(kEhHora, hora);
      e->clear();
      e->setInputMask(MascaraEntrada(MascaraParametro(p.Mascara)));
      e->setText(p.Valor);
      // Typing starts at the first position, as the mask's blanks are there to be filled.
      e->setCursorPosition(0);
      if (visivel) {
        editsDataHora_ << e;
        connect(e, &QLineEdit::textChanged, this, [this, e] { ValidarDatas(e); });
      }
      return e;
    };

    QWidget* controle = nullptr;
    switch (TipoParametro(p.Mascara)) {
      case 3:
      case 5: {
        auto* cb = new QComboBox(gb);
        if (EhParametroLista(p.Mascara)) cb->addItems(ListaValoresParametro(p.Mascara));
        if (cb->count() > 0) cb->setCurrentIndex(0);
        controle = cb;
        break;
      }
      case 4: controle = novoEdit(true); break;
      case 1:
      case 2: controle = novoEdit(false); break;
      case 7:
      case 8: {
        auto* e = new QLineEdit(gb);
        e->clear();
        e->setInputMask(MascaraEntrada(MascaraParametro(p.Mascara)));
        e->setText(p.Valor);
        e->setCursorPosition(0);
        controle = e;
        break;
      }
      case 6: {
        int64_t maximo = std::llabs(p.IntervaloMaximo) > kMaiorMaximo ? 0 : p.IntervaloMaximo;
        if (maximo == 0) {
          bool ok = false;
          maximo = p.Mascara.trimmed().toLongLong(&ok);
          if (!ok) maximo = 9999;
        }
        const int64_t minimo = p.IntervaloMinimo;
        bool ok = false;
        int64_t valor = p.Valor.trimmed().toLongLong(&ok);
        if (!ok) valor = 0;
        if (minimo <= maximo) valor = std::clamp(valor, minimo, maximo);
        auto* spin = new QLineEdit(gb);
        spin->setValidator(new QRegularExpressionValidator(
            QRegularExpression(minimo < 0 ? QStringLiteral("-?\\d*") : QStringLiteral("\\d*")), spin));
        spin->setMaxLength(static_cast<int>(QString::number(maximo).size()));
        spin->setText(QString::number(valor));
        spin->setToolTip(
            Formatar("Informe um valor entre: %s e %s .", {QString::number(minimo), QString::number(maximo)}));
        // Values come from the keyboard only: a pasted text could carry anything.
        spin->installEventFilter(this);
        spin->setContextMenuPolicy(Qt::NoContextMenu);
        spinMinimo_ = static_cast<double>(minimo);
        spinMaximo_ = static_cast<double>(maximo);
        spinMinimoInteiro_ = minimo;
        spinMaximoInteiro_ = maximo;
        spin_ = spin;
        controle = spin;
        break;
      }
      default: break;
    }
    if (controle) {
      controle->setObjectName("Param" + codigo);
      controle->setProperty("Tag", p.Codigo);
      controle->setGeometry(5, 25, 345, controle->sizeHint().height());
    }
    pilha_->insertWidget(pilha_->count() - 1, gb);
  }
  return resultado;
}

QString TfrmParametrosRastreamentoGrupoCG::GerarParametros(const TComandosDispositivos& comando) const {
  QStringList linhas;
  linhas << "TimeOut=" + timeOut_;
  linhas << "TotalParametros=" + QString::number(listaParametros_.size());
  const auto caixas = conteudo_->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
  for (qsizetype i = 0; i < caixas.size(); ++i) {
    const QGroupBox* gb = caixas[i];
    const QString codigo = gb->objectName().mid(7);
    if (const auto* p = LocalizarParametro(codigo.toInt())) {
      linhas << "ESCALA=" + p->Escala;
      linhas << "ARREDONDAMENTO=" + p->Arredondamento;
      linhas << "TAMANHOBYTES=" + QString::number(p->TamanhoBytes);
      linhas << "TIPO_CAMPO=" + p->TipoCampo;
    }
    if (i >= static_cast<qsizetype>(comando.Parametros.size())) continue;
    const QObject* controle = gb->findChild<QObject*>("Param" + codigo, Qt::FindDirectChildrenOnly);
    switch (TipoParametro(comando.Parametros[static_cast<size_t>(i)].Mascara)) {
      case 3:
      case 5:
        if (auto* cb = qobject_cast<const QComboBox*>(controle)) linhas << "VALOR=" + cb->currentText();
        break;
      case 6:
        if (auto* spin = qobject_cast<const QLineEdit*>(controle)) {
          bool ok = false;
          const int64_t v = spin->text().toLongLong(&ok);
          linhas << "VALOR=" + QString::number(ok ? v : 0);
        }
        break;
      case 1:
      case 2:
      case 4:
      case 7:
      case 8:
        if (auto* e = qobject_cast<const QLineEdit*>(controle)) linhas << "VALOR=" + TextoEdit(e);
        break;
      default: break;
    }
  }
  return linhas.join('\r');
}

void TfrmParametrosRastreamentoGrupoCG::ValidarDatas(QLineEdit* alterado) {
  btnSalvar->setEnabled(false);
  bool validos = true;
  for (const QLineEdit* e : editsDataHora_) {
    const QString texto = TextoEdit(e);
    if (e->property(kEhHora).toBool()) {
      if (texto.size() == 5 && !plataforma::LerDataHora("hh:nn:ss", ("00:" + texto).toStdString())) validos = false;
    } else if (!EhDataHoraValida({}, {}, texto, {})) {
      validos = false;
    }
    if (!validos) break;
  }
  btnSalvar->setEnabled(validos);
  if (!alterado) return;
  const int tag = alterado->property("Tag").toInt();
  const auto p = std::find_if(listaParametros_.begin(), listaParametros_.end(),
                              [tag](const TParametrosComando& x) { return x.Indice == tag; });
  if (p != listaParametros_.end() && p->IntervaloMaximo != 0)
    btnSalvar->setEnabled(EhDataHoraValida({}, {}, TextoEdit(alterado), {}));
}

bool TfrmParametrosRastreamentoGrupoCG::ValorInteiroValido() const {
  if (!spin_) return false;
  bool ok = false;
  const int64_t v = spin_->text().trimmed().toLongLong(&ok);
  return ok && spinMinimoInteiro_ <= v && v <= spinMaximoInteiro_;
}

const TParametrosComando* TfrmParametrosRastreamentoGrupoCG::LocalizarParametro(int32_t codigo) const {
  const auto p = std::find_if(listaParametros_.begin(), listaParametros_.end(),
                              [codigo](const TParametrosComando& x) { return x.Codigo == codigo; });
  return p == listaParametros_.end() ? nullptr : &*p;
}

void TfrmParametrosRastreamentoGrupoCG::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  btnSalvar->setEnabled(editsDataHora_.isEmpty());
}

bool TfrmParametrosRastreamentoGrupoCG::eventFilter(QObject* objeto, QEvent* e) {
  if (objeto == spin_ && (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)) {
    if (static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste)) {
      e->accept();
      return e->type() == QEvent::KeyPress;
    }
  }
  return TfrmFormSkin::eventFilter(objeto, e);
}

void TfrmParametrosRastreamentoGrupoCG::btnSalvarClick() {
  if (TipoParametro(ultimaMascara_) == 6 && !ValorInteiroValido()) {
    MensagemFmt("Valor inválido (min.: %s e máx.: %s)!",
                {QString::number(spinMinimoInteiro_).trimmed(), QString::number(spinMaximoInteiro_).trimmed()}, this);
    if (spin_) spin_->setFocus();
    return;
  }
  done(QDialog::Accepted);
}

std::optional<QString> PedirParametroCG(QWidget* pai, const TParametrosComando& parametro) {
  // The configuration editor's command: time-out "0", the rest only for the record.
  auto comando = TComandosDispositivos::Create2(0, parametro.Codigo, "ITR", "00", "10", "F", "F", "0");
  TParametrosComando p = parametro;
  p.Indice = parametro.Codigo;
  p.Valor.clear();
  p.InvisivelPV = false;
  comando.AdicionarParametro2(p);
  TfrmParametrosRastreamentoGrupoCG dialogo(pai);
  if (dialogo.MontarParametros(comando)) return dialogo.GerarParametros(comando);
  if (dialogo.exec() != QDialog::Accepted) return std::nullopt;
  return dialogo.GerarParametros(comando);
}

}  // namespace cliente
