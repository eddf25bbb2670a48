#include "cliente/setores/unPendenciasStatus.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace cliente::setores {

namespace sdb = ServidorDataBase_Intf;

namespace {
// A number of the text (trimmed); none when it is not one.
std::optional<int> Numero(const QString& t) {
  bool ok = false;
  const int v = t.trimmed().toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}
}  // namespace

TfrmPendenciasStatus::TfrmPendenciasStatus(QWidget* Owner, const QString& Resposta, int64_t Codigo,
                                           const QString& Descricao, TNorvaleLogger* log)
    : TfrmFormSkin(Owner, "TfrmPendenciasStatus"), CodigoPendencia(Codigo), RespostaComando(Resposta), fLog(log) {
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(Descricao);
  auto* v = new QVBoxLayout(this);
  lblComando = new QPlainTextEdit(Descricao, this);
  lblComando->setObjectName("lblComando");
  lblComando->setReadOnly(true);
  lblComando->setFocusPolicy(Qt::NoFocus);  // the focus goes on to the next control
  sgProgressoStatus = new QProgressBar(this);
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

void TfrmPendenciasStatus::AtualizarPendencia(const sdb::TNovaPendencia& Pendencia) {
  if (!Pendencia.Mensagem.empty()) lblComando->setPlainText(QString::fromStdString(Pendencia.Mensagem));
  switch (Pendencia.Status) {
    case sdb::StatusPendencia_spAguardando:
      sgProgressoStatus->setValue(1);
      sgProgressoStatus->setFormat("Aguardando Reconexão");
      break;
    case sdb::StatusPendencia_spCarregado:
      sgProgressoStatus->setValue(2);
      sgProgressoStatus->setFormat("Processando");
      break;
    case sdb::StatusPendencia_spExecutando:
      sgProgressoStatus->setValue(3);
      sgProgressoStatus->setFormat("Executando");
      break;
    default: break;
  }
  const QString pacotes = QString::fromStdString(Pendencia.Pacotes);
  if (fLog)
    fLog->Adicionar("Pendencia: " + std::to_string(CodigoPendencia) +
                        "Status: " + sgProgressoStatus->format().toStdString() + "Pacotes: " + Pendencia.Pacotes,
                    false);
  if (!pacotes.isEmpty()) {
    sgProgressoStatus->setFormat("Recebendo");
    lblComando->setPlainText(windowTitle() + "\n" + "Pacotes" + " " + pacotes);
    const int d = pacotes.indexOf('d');
    const int de = pacotes.indexOf("de ");
    const auto valor = d >= 0 ? Numero(pacotes.left(d)) : std::nullopt;
    const auto maximo = de >= 0 ? Numero(pacotes.mid(de + 3, 6)) : std::nullopt;
    if (valor && maximo) {
      sgProgressoStatus->setMaximum(*maximo);
      sgProgressoStatus->setValue(*valor);
    } else {
      sgProgressoStatus->setMaximum(3);
      sgProgressoStatus->setValue(3);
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
