#include "ferramentas/disparadorcomandos/janela.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QVBoxLayout>

#include "plataforma/base/excecoes.h"

namespace disparador {

namespace {
// Upper-case only, as the field's characters are typed.
class TValidadorMaiusculas : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& texto, int&) const override {
    texto = texto.toUpper();
    return Acceptable;
  }
};
}  // namespace

TfrmPrincipal::TfrmPrincipal(QWidget* pai) : QDialog(pai) {
  setWindowTitle(QString::fromUtf8("Envio de Comandos para dispositivos"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  edtNumeroSerie = new QLineEdit(this);
  cbxDispositivo = new QComboBox(this);
  for (const auto& d : Dispositivos()) cbxDispositivo->addItem(QString::fromUtf8(d.Nome));
  cbxDispositivo->setCurrentIndex(0);
  edtComando = new QLineEdit(QStringLiteral("0A"), this);
  edtComando->setValidator(new TValidadorMaiusculas(edtComando));
  form->addRow(QString::fromUtf8("Nº Série ZORO :"), edtNumeroSerie);
  form->addRow(QString::fromUtf8("Dispositivo :"), cbxDispositivo);
  form->addRow(QString::fromUtf8("Dispositivo :"), edtComando);
  layout->addLayout(form);
  btnEnviar = new QPushButton(QString::fromUtf8("Enviar Comando"), this);
  layout->addWidget(btnEnviar);
  barraStatus = new QStatusBar(this);
  barraStatus->setSizeGripEnabled(false);
  barraStatus->showMessage(QString::fromUtf8("Sem conexão com AMQ"));
  layout->addWidget(barraStatus);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  for (QWidget* w : {static_cast<QWidget*>(edtNumeroSerie), static_cast<QWidget*>(cbxDispositivo),
                     static_cast<QWidget*>(edtComando), static_cast<QWidget*>(btnEnviar)})
    w->setEnabled(false);
  connect(btnEnviar, &QPushButton::clicked, this, [this] {
    try {
      EnviarComando();
    } catch (...) {
      // Already shown to the operator.
    }
  });
  tmrJanela_.setInterval(1000);
  connect(&tmrJanela_, &QTimer::timeout, this, &TfrmPrincipal::AtualizarEstado);
  tmrJanela_.start();
  tmrVerificarConexaoAMQ_.setSingleShot(true);
  connect(&tmrVerificarConexaoAMQ_, &QTimer::timeout, this, &TfrmPrincipal::TickConexao);
}

TfrmPrincipal::~TfrmPrincipal() {
  tmrVerificarConexaoAMQ_.stop();
  dm_.reset();
}

void TfrmPrincipal::DefinirDM(std::unique_ptr<TDMPrincipal> dm) {
  dm_ = std::move(dm);
  if (dm_) tmrVerificarConexaoAMQ_.start(0);
  AtualizarEstado();
}

void TfrmPrincipal::TickConexao() {
  if (!dm_) return;
  const auto proximo = dm_->VerificarConexao();
  tmrVerificarConexaoAMQ_.start(static_cast<int>(proximo.count()));
}

void TfrmPrincipal::AtualizarEstado() {
  const bool com = dm_ != nullptr;
  barraStatus->showMessage(QString::fromStdString(com ? dm_->InformacaoConexao() : "Sem Conexão com AMQ"));
  for (QWidget* w : {static_cast<QWidget*>(edtNumeroSerie), static_cast<QWidget*>(cbxDispositivo),
                     static_cast<QWidget*>(edtComando), static_cast<QWidget*>(btnEnviar)})
    w->setEnabled(com);
}

void TfrmPrincipal::EnviarComando() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Restaurar {
    ~Restaurar() { QApplication::restoreOverrideCursor(); }
  } restaurar;
  if (!dm_) return;
  const std::string serial = edtNumeroSerie->text().toStdString();
  const std::string comando = edtComando->text().toStdString();
  if (serial.empty() || comando.empty()) {
    QMessageBox::information(this, windowTitle(), QString::fromUtf8("Favor preencher corretamente os campos"));
    return;
  }
  try {
    dm_->EnviarComando(serial, cbxDispositivo->currentIndex(), comando);
  } catch (const std::exception& e) {
    QMessageBox::critical(this, windowTitle(),
                          QString::fromUtf8("Erro no envio da mensagem : %1 » %2")
                              .arg(QString::fromUtf8(NomeClasseExcecao(e)), QString::fromUtf8(e.what())));
    throw;
  }
}

}  // namespace disparador
