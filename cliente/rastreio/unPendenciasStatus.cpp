#include "cliente/rastreio/unPendenciasStatus.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyleOptionProgressBar>
#include <QVBoxLayout>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace cliente::setores {

namespace sdb = ServidorDataBase_Intf;

namespace {
// The status gauge. A new value makes the bar ask the style how much of it changes, which
// measures the text with the font even while the window is not on screen (nothing is painted
// then): that question, not the update, was most of an event's time. While a value is set on a
// window not shown, the style is asked without the text.
class TBarraStatus : public QProgressBar {
public:
  using QProgressBar::QProgressBar;
  void DefinirValor(int v) {
    fDefinindo = true;
    setValue(v);
    fDefinindo = false;
  }

protected:
  void initStyleOption(QStyleOptionProgressBar* opcao) const override {
    QProgressBar::initStyleOption(opcao);
    if (fDefinindo && !isVisible()) opcao->textVisible = false;
  }

private:
  bool fDefinindo = false;
};

void DefinirValor(QProgressBar* barra, int v) {
  if (auto* b = dynamic_cast<TBarraStatus*>(barra))
    b->DefinirValor(v);
  else
    barra->setValue(v);
}

// A number of the text (trimmed); none when it is not one.
std::optional<int> Numero(const QString& t) {
  bool ok = false;
  const int v = t.trimmed().toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}
}  // namespace

TfrmPendenciasStatus::TfrmPendenciasStatus(QWidget* Owner, const QString& Resposta, int64_t Codigo,
                                           const QString& Descricao, TNorvaleLogger* log)
    : TfrmFormSkin(Owner, "TfrmPendenciasStatus"),
      CodigoPendencia(Codigo),
      RespostaComando(Resposta),
      fLog(log),
      fComando(Descricao) {
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(Descricao);
  auto* v = new QVBoxLayout(this);
  lblComando = new QPlainTextEdit(Descricao, this);
  lblComando->setObjectName("lblComando");
  lblComando->setReadOnly(true);
  lblComando->setFocusPolicy(Qt::NoFocus);  // the focus goes on to the next control
  sgProgressoStatus = new TBarraStatus(this);
  sgProgressoStatus->setObjectName("sgProgressoStatus");
  sgProgressoStatus->setRange(0, 3);
  sgProgressoStatus->setValue(1);
  sgProgressoStatus->setTextVisible(true);
  sgProgressoStatus->setFormat("Pendente");
  lblResultado = new QLabel(this);
  lblResultado->setObjectName("lblResultado");
  v->addWidget(lblComando);
  v->addWidget(sgProgressoStatus);
  v->addWidget(lblResultado);
  resize(300, 140);
}

void TfrmPendenciasStatus::MostrarComando(const QString& texto) {
  if (texto == fComando) return;
  fComando = texto;
  lblComando->setPlainText(texto);
}

void TfrmPendenciasStatus::AtualizarPendencia(const sdb::TNovaPendencia& Pendencia) {
  if (!Pendencia.Mensagem.empty()) MostrarComando(QString::fromStdString(Pendencia.Mensagem));
  switch (Pendencia.Status) {
    case sdb::StatusPendencia_spAguardando:
      DefinirValor(sgProgressoStatus, 1);
      sgProgressoStatus->setFormat(QStringLiteral("Aguardando Reconexão"));
      break;
    case sdb::StatusPendencia_spCarregado:
      DefinirValor(sgProgressoStatus, 2);
      sgProgressoStatus->setFormat(QStringLiteral("Processando"));
      break;
    case sdb::StatusPendencia_spExecutando:
      DefinirValor(sgProgressoStatus, 3);
      sgProgressoStatus->setFormat(QStringLiteral("Executando"));
      break;
    default: break;
  }
  const QString pacotes = QString::fromStdString(Pendencia.Pacotes);
  // A line of the debug level only, built only when the log keeps such lines.
  if (fLog && fLog->LogLevel() == stDebug)
    fLog->Adicionar("Pendencia: " + std::to_string(CodigoPendencia) +
                        "Status: " + sgProgressoStatus->format().toStdString() + "Pacotes: " + Pendencia.Pacotes,
                    false, {}, stDebug);
  if (!pacotes.isEmpty()) {
    sgProgressoStatus->setFormat(QStringLiteral("Recebendo"));
    MostrarComando(windowTitle() + "\n" + "Pacotes" + " " + pacotes);
    const int d = pacotes.indexOf('d');
    const int de = pacotes.indexOf("de ");
    const auto valor = d >= 0 ? Numero(pacotes.left(d)) : std::nullopt;
    const auto maximo = de >= 0 ? Numero(pacotes.mid(de + 3, 6)) : std::nullopt;
    if (valor && maximo) {
      sgProgressoStatus->setMaximum(*maximo);
      DefinirValor(sgProgressoStatus, *valor);
    } else {
      sgProgressoStatus->setMaximum(3);
      DefinirValor(sgProgressoStatus, 3);
    }
  }
  if (Pendencia.Status == sdb::StatusPendencia_spExecutado) {
    if (Pendencia.Resultado == sdb::ResultadoPendencia_rpSucesso) {
      if (auto* pai = parentWidget(); pai && pai->property(kPainelPendencia).toBool()) pai->hide();
      close();
    } else {
      sgProgressoStatus->hide();
    }
  }
}

}  // namespace cliente::setores
