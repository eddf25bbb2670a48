#include "cliente/cadastros/clientes/unImportaClientesEdit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/cadastros/clientes/uImportacaoClientes.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

namespace {

// A refused line is an error of the file: it is logged whatever the log's level.
void LogImportacao(const std::string& texto) {
  if (auto* dm = ServicosListas().Modulo) dm->Log().Adicionar(texto, false, {}, stError);
}

}  // namespace

TfrmImportaClientesEdit::TfrmImportaClientesEdit(QWidget* dono) : TfrmFormSkin(dono, "TfrmImportaClientesEdit") {
  setWindowTitle("Importação de Clientes");
  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel("Caminho do Arquivo", this), 0, 0);
  edtCaminho = new QLineEdit(this);
  edtCaminho->setObjectName("edtCaminho");
  g->addWidget(edtCaminho, 0, 1);
  btnProcurar = new QPushButton("...", this);
  g->addWidget(btnProcurar, 0, 2);
  btnImportar = new QPushButton("&Importar", this);
  g->addWidget(btnImportar, 1, 2);
  pbProgresso = new QProgressBar(this);
  pbProgresso->setTextVisible(false);
  g->addWidget(pbProgresso, 2, 0, 1, 3);
  lblStatus = new QLabel(this);
  lblStatus->setObjectName("lblStatus");
  g->addWidget(lblStatus, 3, 0, 1, 3);
  connect(btnProcurar, &QPushButton::clicked, this, [this] {
    const QString nome = QFileDialog::getOpenFileName(this, "Open file", {}, "All files (*.*)");
    if (!nome.isEmpty()) edtCaminho->setText(nome);
  });
  connect(btnImportar, &QPushButton::clicked, this, [this] { Importar(); });
  qryClientes_ = std::make_unique<tabelas::Tabela>("ImportaClientes.Edita", FonteCadastros());
  qryLocalizacao_ = std::make_unique<tabelas::Tabela>("ImportaClientes.Localizacao", FonteCadastros());
}

TfrmImportaClientesEdit::~TfrmImportaClientesEdit() = default;

void TfrmImportaClientesEdit::Status(const QString& texto) {
  lblStatus->setText(texto);
  lblStatus->repaint();
}

bool TfrmImportaClientesEdit::Importar() {
  const QString caminho = edtCaminho->text().trimmed();
  if (caminho.isEmpty()) {
    Mensagem("Caminho Inválido", this);
    return false;
  }
  const QFileInfo info(caminho);
  if (!info.exists() || !info.isFile()) {
    Mensagem("Arquivo inexistente", this);
    return false;
  }
  std::ifstream arquivo(info.absoluteFilePath().toStdString(), std::ios::binary);
  if (!arquivo) {
    Mensagem("Arquivo inexistente", this);
    return false;
  }
  Status("Preparando");
  auto* dm = ServicosListas().Modulo;
  const int64_t empresa = dm ? dm->CodigoEmpresa() : 0;
  qryClientes_->DefinirParametro("CODIGOEMPRESA", static_cast<long long>(empresa));
  qryLocalizacao_->DefinirParametro("CODIGOEMPRESA", static_cast<long long>(empresa));
  if (qryClientes_->Ativa()) qryClientes_->Fechar();
  if (qryLocalizacao_->Ativa()) qryLocalizacao_->Fechar();
  qryClientes_->Abrir();
  qryLocalizacao_->Abrir();

  const qint64 tamanho = info.size();
  pbProgresso->setMinimum(0);
  pbProgresso->setValue(0);
  // The bar counts bytes, up to what its integer holds.
  const int maximo = static_cast<int>(std::min<qint64>(tamanho, std::numeric_limits<int>::max()));
  pbProgresso->setMaximum(maximo);

  TImportadorClientes imp(*qryClientes_, *qryLocalizacao_, empresa);
  QElapsedTimer desdeMensagens;
  desdeMensagens.start();
  qint64 lidos = 0;
  int numero = 0;
  for (std::string linha; std::getline(arquivo, linha);) {
    ++numero;
    imp.Importar(linha, numero);
    lidos += static_cast<qint64>(linha.size()) + 1;
    if (maximo > 0) pbProgresso->setValue(static_cast<int>(std::min<qint64>(lidos, maximo)));
    Status(QString("%1 %2").arg("Importando registro").arg(numero));
    if (desdeMensagens.elapsed() >= 3000) {
      QCoreApplication::processEvents();
      desdeMensagens.restart();
    }
  }
  recusadas_ = static_cast<int>(imp.Recusadas().size());
  for (const auto& r : imp.Recusadas())
    LogImportacao(fmt::format("TfrmImportaClientesEdit.Importar -> linha {} não importada: {}", r.Numero, r.Motivo));
  Status("Concluindo atualização");
  imp.Aplicar();
  pbProgresso->setValue(pbProgresso->maximum());
  if (recusadas_ == 0)
    Status("Importação concluída com sucesso");
  else
    Status(QString("Importação concluída: %1 linha(s) não importada(s), veja o log").arg(recusadas_));
  return true;
}

void TfrmImportaClientesEdit::closeEvent(QCloseEvent* e) {
  if (qryClientes_->Ativa()) qryClientes_->Fechar();
  if (qryLocalizacao_->Ativa()) qryLocalizacao_->Fechar();
  TfrmFormSkin::closeEvent(e);
}

void RegistrarClientes() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmImportaClientesEdit",
                                   [](QWidget* d) -> TfrmFormSkin* { return new TfrmImportaClientesEdit(d); });
}

void RemoverClientes() { TfrmFormSkinMDI::RemoverClasse("TfrmImportaClientesEdit"); }

}  // namespace cliente
