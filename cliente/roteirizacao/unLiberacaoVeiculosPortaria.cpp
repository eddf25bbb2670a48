#include "cliente/roteirizacao/unLiberacaoVeiculosPortaria.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

namespace {

// A traffic light's lamp: a disc of the colour on a dark housing.
QPixmap Lampada(const QColor& cor) {
  QPixmap p(96, 96);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setBrush(QColor(40, 40, 40));
  g.setPen(Qt::NoPen);
  g.drawRoundedRect(QRectF(2, 2, 92, 92), 14, 14);
  g.setBrush(cor);
  g.setPen(QPen(cor.darker(160), 3));
  g.drawEllipse(QRectF(14, 14, 68, 68));
  return p;
}

}  // namespace

TfrmLiberacaoVeiculosPortaria::TfrmLiberacaoVeiculosPortaria(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmLiberacaoVeiculosPortaria"),
      qryVeiculos("LiberacaoPortaria.Veiculos", dm.RemoteAdapterDB()),
      qryStatus("LiberacaoPortaria.StatusSensor", dm.RemoteAdapterDB()) {
  setWindowTitle("Liberação de Veículos - Portaria");
  auto* v = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  linha->addWidget(new QLabel("Selecione o Veículo:", this));
  cbxVeiculo = new QComboBox(this);
  cbxVeiculo->setObjectName("cbxVeiculo");
  cbxVeiculo->setMinimumWidth(160);
  linha->addWidget(cbxVeiculo, 1);
  btnCalibrar = new QPushButton("Consultar", this);
  btnCalibrar->setObjectName("btnCalibrar");
  btnCalibrar->setAutoDefault(false);
  linha->addWidget(btnCalibrar);
  v->addLayout(linha);
  // The four pictures share one place; one shows at a time.
  auto* lugar = new QGridLayout;
  auto imagem = [&](const char* nome, const QColor& cor) {
    auto* l = new QLabel(this);
    l->setObjectName(nome);
    l->setPixmap(Lampada(cor));
    l->setAlignment(Qt::AlignCenter);
    lugar->addWidget(l, 0, 0);
    return l;
  };
  Image = imagem("Image", QColor(170, 170, 170));
  ImageVermelho = imagem("ImageVermelho", QColor(220, 30, 30));
  ImageAmarelo = imagem("ImageAmarelo", QColor(240, 200, 20));
  ImageVerde = imagem("ImageVerde", QColor(30, 180, 60));
  v->addLayout(lugar);
  Mostrar(Image);
  connect(btnCalibrar, &QPushButton::clicked, this, [this] { btnCalibrarClick(); });
  AplicarSkin(this);
}

void TfrmLiberacaoVeiculosPortaria::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (fMostrado) return;
  fMostrado = true;
  FormShow();
}

void TfrmLiberacaoVeiculosPortaria::FormShow() {
  qryVeiculos.Abrir();
  const QSignalBlocker b(cbxVeiculo);
  cbxVeiculo->clear();
  for (qryVeiculos.Primeiro(); !qryVeiculos.Eof(); qryVeiculos.Proximo())
    cbxVeiculo->addItem(QString::fromStdString(qryVeiculos.ValorCampo("IDENTIFICADOR").ComoTexto()),
                        static_cast<int>(qryVeiculos.ValorCampo("CODIGOVEICULO").ComoInteiro()));
  if (cbxVeiculo->count() > 0) cbxVeiculo->setCurrentIndex(0);
}

void TfrmLiberacaoVeiculosPortaria::Mostrar(QLabel* imagem) {
  for (QLabel* l : {Image, ImageVermelho, ImageAmarelo, ImageVerde}) l->setVisible(l == imagem);
}

void TfrmLiberacaoVeiculosPortaria::btnCalibrarClick() {
  // The vehicle chosen; the list's first while none has been.
  const int codigo = cbxVeiculo->currentIndex() >= 0 ? cbxVeiculo->currentData().toInt() : 0;
  struct Fechar {
    tabelas::Tabela& t;
    ~Fechar() { t.Fechar(); }
  } fechar{qryStatus};
  qryStatus.Fechar();
  qryStatus.DefinirParametro("CODIGODISPOSITIVO", codigo);
  qryStatus.Abrir();
  if (qryStatus.Vazia()) {
    Mensagem("Veículo não encontrado", this);
    Mostrar(Image);
    return;
  }
  const std::string s = qryStatus.ValorCampo("STATUS_SENSOR2").ComoTexto();
  if (s == "L")
    Mostrar(ImageVermelho);
  else if (s == "D")
    Mostrar(ImageVerde);
  else if (s == "I")
    Mostrar(ImageAmarelo);
  // Any other state: the picture shown stays.
}

void RegistrarTelaLiberacaoVeiculosPortaria(TdmPrincipal& dm) {
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmLiberacaoVeiculosPortaria", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    return new TfrmLiberacaoVeiculosPortaria(dono, *modulo);
  });
}

}  // namespace cliente
