#include "cliente/rastreio/unFormAlerta.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente::alarmes {

std::chrono::milliseconds& TfrmAlertaAlarme::TempoVisivel() {
  static std::chrono::milliseconds tempo{15000};
  return tempo;
}

TfrmAlertaAlarme::TfrmAlertaAlarme(QWidget* dono, TdmPrincipal& dm) : TfrmFormSkin(dono, "TfrmAlertaAlarme"), dm_(dm) {
  // A frame with its title and no buttons: the window goes by itself or through its button.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle("Alerta do Sistema");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Texto_ = new QLabel(this);
  Texto_->setObjectName("Texto");
  Texto_->setAlignment(Qt::AlignCenter);
  Texto_->setTextFormat(Qt::PlainText);
  Texto_->setFixedHeight(41);
  layout->addWidget(Texto_);
  btnAbrirVeiculo_ = new QPushButton("Abrir Veiculo", this);
  btnAbrirVeiculo_->setObjectName("btnAbrirVeiculo");
  btnAbrirVeiculo_->setToolTip("Abrir Veiculo");
  btnAbrirVeiculo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  layout->addWidget(btnAbrirVeiculo_);
  connect(btnAbrirVeiculo_, &QPushButton::clicked, this, [this] { btnAbrirVeiculoClick(); });
  resize(177, 68);
}

void TfrmAlertaAlarme::AdicionarAlarme(int CodigoVeiculo, const QString& Texto1, const QString& Texto2,
                                       const QString& Titulo) {
  // The second line starts at the 11th character here too: the 10th shows in neither line.
  Adicionar(CodigoVeiculo, Texto1, 9, 10, Texto2, Titulo);
}

void TfrmAlertaAlarme::AdicionarAlarmeGeral(QWidget*, int CodigoVeiculo, const QString& Texto1, const QString& Texto2,
                                            const QString& Titulo) {
  Adicionar(CodigoVeiculo, Texto1, 10, 10, Texto2, Titulo);
}

void TfrmAlertaAlarme::Adicionar(int CodigoVeiculo, const QString& Texto1, int cabeca, int inicioCauda,
                                 const QString& Texto2, const QString& Titulo) {
  FCodigoVeiculo = CodigoVeiculo;
  const QString inicio = Texto1.left(cabeca);
  const QString linha1 = Texto2.isEmpty() ? inicio : inicio + " / " + Texto2;
  Texto_->setText(linha1 + "\n" + Texto1.mid(inicioCauda));
  setWindowTitle(Titulo);
  const auto n = Titulo.size();
  resize(n > 100 ? 466 : (n > 50 ? 366 : 266), height());
  new TAtualizarProgresso(this, dm_);
}

void TfrmAlertaAlarme::btnAbrirVeiculoClick() {
  TTelasRastreamento& telas = dm_.TelasRastreamento;
  if (dm_.TelaRastreamentoGeralAberta && telas.Frota)
    telas.Frota->CriarTelaRastreamentoVeiculo(FCodigoVeiculo, FCodigoOperacao);
  else if (dm_.TelaRastreamentoSetoresAberta && telas.Setores)
    telas.Setores->LocalizarVeiculo(FCodigoVeiculo);
  hide();
}

TAtualizarProgresso::TAtualizarProgresso(TfrmAlertaAlarme* janela, TdmPrincipal& dm) : janela_(janela), dm_(&dm) {
  relogio_.setSingleShot(true);
  connect(&relogio_, &QTimer::timeout, this, [this] {
    Fechar();
    deleteLater();
  });
  // Placed once the caller's turn is over, as the window's own thread did.
  QTimer::singleShot(0, this, [this] {
    Posicionar();
    relogio_.start(TfrmAlertaAlarme::TempoVisivel());
  });
}

TAtualizarProgresso::~TAtualizarProgresso() {
  if (dm_) dm_->AlertasVisiveis = std::max(dm_->AlertasVisiveis - 1, 0);
}

void TAtualizarProgresso::Posicionar() {
  if (!janela_ || !dm_) return;
  QScreen* tela = janela_->screen() ? janela_->screen() : QGuiApplication::primaryScreen();
  if (!tela) return;
  // The available area already leaves the taskbar out; 30 pixels of margin above it.
  const QRect area = tela->availableGeometry();
  const int esquerda = area.right() + 1 - janela_->width() - 15;
  const int base = area.bottom() + 1 - janela_->height() - 30;
  int& n = dm_->AlertasVisiveis;
  int topo = base - 95 * n;
  if (n > 5 || topo - area.top() <= 425) {
    topo = base;
    n = 0;
  }
  janela_->move(esquerda, topo);
  janela_->show();
  ++n;
  janela_->repaint();
}

void TAtualizarProgresso::Fechar() {
  if (janela_) delete janela_.data();
  janela_.clear();
}

}  // namespace cliente::alarmes
