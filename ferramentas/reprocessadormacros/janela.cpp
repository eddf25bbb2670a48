#include "ferramentas/reprocessadormacros/janela.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "plataforma/config/pasta_programa.h"

namespace reprocessador {

namespace {
QString PastaLeitor() {
  return QString::fromStdString((plataforma::config::PastaPrograma() / "Logs" / "ActiveMQ" / "Leitor").string());
}
}  // namespace

TfrmPrincipal::TfrmPrincipal(QWidget* pai) : QWidget(pai) {
  setWindowTitle(QString::fromUtf8("Reprocessamento Macros Mobile"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto* linhaCaminho = new QHBoxLayout;
  edtCaminho = new QLineEdit(PastaLeitor() + "/DBDispositivos/logLeitorgravadordispositivos_210524.log", this);
  btnProcurar = new QPushButton("...", this);
  linhaCaminho->addWidget(edtCaminho);
  linhaCaminho->addWidget(btnProcurar);
  form->addRow(QString::fromUtf8("Caminho:"), linhaCaminho);
  edtNumeroSerie = new QLineEdit(this);
  form->addRow(QString::fromUtf8("Número Série Mobile:"), edtNumeroSerie);
  layout->addLayout(form);
  memLog = new QPlainTextEdit(this);
  memLog->setReadOnly(true);
  layout->addWidget(memLog);
  btnProcessar = new QPushButton(QString::fromUtf8("Processar"), this);
  layout->addWidget(btnProcessar);
  connect(btnProcurar, &QPushButton::clicked, this, [this] {
    const QString escolhido =
        QFileDialog::getOpenFileName(this, QString::fromUtf8("Selecione o arquivo de log"), PastaLeitor(), "*.log");
    if (escolhido.isEmpty()) return;
    const QString msg = EscolherArquivo(escolhido);
    if (!msg.isEmpty()) QMessageBox::warning(this, windowTitle(), msg);
  });
  connect(btnProcessar, &QPushButton::clicked, this, [this] {
    const QString msg = Processar();
    if (!msg.isEmpty()) QMessageBox::warning(this, windowTitle(), msg);
  });
  tmrLigaServidor_.setSingleShot(true);
  connect(&tmrLigaServidor_, &QTimer::timeout, this, &TfrmPrincipal::TickLigarServidor);
}

TfrmPrincipal::~TfrmPrincipal() {
  tmrLigaServidor_.stop();
  dm_.reset();
}

void TfrmPrincipal::DefinirDM(std::unique_ptr<TdmPrincipal> dm) {
  dm_ = std::move(dm);
  if (dm_) tmrLigaServidor_.start(500);
}

void TfrmPrincipal::TickLigarServidor() {
  if (!dm_) return;
  const auto proximo = dm_->LigarServidor();
  if (proximo.count() > 0) tmrLigaServidor_.start(static_cast<int>(proximo.count()));
}

QString TfrmPrincipal::EscolherArquivo(const QString& arquivo) {
  const QFileInfo info(arquivo);
  if (!info.exists()) return QString::fromUtf8("O seguinte arquivo não foi encontrado:\r%1").arg(arquivo);
  if (info.suffix().toLower() != "log")
    return QString::fromUtf8("O arquivo não possui extensão *.LOG:\r%1").arg(arquivo);
  edtCaminho->setText(arquivo);
  return {};
}

QString TfrmPrincipal::Processar() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  memLog->clear();
  for (QWidget* w :
       {static_cast<QWidget*>(edtCaminho), static_cast<QWidget*>(edtNumeroSerie), static_cast<QWidget*>(btnProcessar)})
    w->setEnabled(false);
  std::vector<std::string> tela;
  QString mensagem;
  const QString caminho = edtCaminho->text();
  if (!QFileInfo::exists(caminho)) {
    mensagem = QString::fromUtf8("%1 \r\rNão Existe").arg(caminho);
  } else if (dm_) {
    dm_->Log().SetStringsTela(&tela);
    try {
      dm_->ProcessarArquivo(caminho.toStdString(), edtNumeroSerie->text().toStdString());
    } catch (const std::exception& e) {
      mensagem = QString::fromUtf8(e.what());
    }
    dm_->Log().SetStringsTela(nullptr);
    for (const auto& l : tela) memLog->appendPlainText(QString::fromStdString(l));
  }
  for (QWidget* w :
       {static_cast<QWidget*>(edtCaminho), static_cast<QWidget*>(edtNumeroSerie), static_cast<QWidget*>(btnProcessar)})
    w->setEnabled(true);
  QApplication::restoreOverrideCursor();
  return mensagem;
}

}  // namespace reprocessador
