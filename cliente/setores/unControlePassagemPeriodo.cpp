#include "cliente/setores/unControlePassagemPeriodo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace cliente {

namespace {

std::optional<TDateTime> LerData(const QString& texto) {
  return plataforma::LerDataHora("dd/mm/yyyy", texto.trimmed().toStdString());
}

std::optional<double> LerHora(const QString& texto) {
  const QStringList p = texto.split(':');
  bool a = false, b = false;
  const int h = p.value(0).trimmed().toInt(&a), m = p.value(1).trimmed().toInt(&b);
  if (p.size() != 2 || !a || !b || h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
  return (h * 60 + m) / 1440.0;
}

std::optional<TDateTime> Juntar(const QLineEdit* data, const QLineEdit* hora) {
  const auto d = LerData(data->text());
  const auto h = LerHora(hora->text());
  if (!d || !h) return std::nullopt;
  return std::floor(*d) + *h;
}

}  // namespace

TfrmControlePassagemPeriodo::TfrmControlePassagemPeriodo(QWidget* dono)
    : TfrmFormSkin(dono, QStringLiteral("TfrmControlePassagemPeriodo")) {
  setWindowTitle(QStringLiteral("Informe o período"));
  setModal(true);
  auto* raiz = new QVBoxLayout(this);
  auto* grade = new QGridLayout();
  raiz->addLayout(grade);
  const auto edit = [this](const char* nome, const QString& mascara, const QString& texto) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setInputMask(mascara);
    e->setText(texto);
    e->installEventFilter(this);
    return e;
  };
  const QString hoje = QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy", plataforma::Agora()));
  edtDataInicio = edit("edtDataInicio", QStringLiteral("99/99/9999"), hoje);
  edtHoraInicio = edit("edtHoraInicio", QStringLiteral("90:00"), QStringLiteral("00:00"));
  edtDataFim = edit("edtDataFim", QStringLiteral("99/99/9999"), hoje);
  edtHoraFim = edit("edtHoraFim", QStringLiteral("90:00"), QStringLiteral("23:59"));
  grade->addWidget(new QLabel(QStringLiteral("Data e Hora Inicial"), this), 0, 0);
  grade->addWidget(edtDataInicio, 0, 1);
  grade->addWidget(edtHoraInicio, 0, 2);
  grade->addWidget(new QLabel(QStringLiteral("Data e Hora Final"), this), 1, 0);
  grade->addWidget(edtDataFim, 1, 1);
  grade->addWidget(edtHoraFim, 1, 2);
  auto* botoes = new QHBoxLayout();
  botoes->addStretch(1);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName("btnOK");
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

std::optional<TDateTime> TfrmControlePassagemPeriodo::Inicio() const { return Juntar(edtDataInicio, edtHoraInicio); }
std::optional<TDateTime> TfrmControlePassagemPeriodo::Fim() const { return Juntar(edtDataFim, edtHoraFim); }

void TfrmControlePassagemPeriodo::SetInicio(TDateTime valor) {
  edtDataInicio->setText(QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy", valor)));
  edtHoraInicio->setText(QString::fromStdString(plataforma::FormatarDataHora("hh:nn", valor)));
}

void TfrmControlePassagemPeriodo::SetFim(TDateTime valor) {
  edtDataFim->setText(QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy", valor)));
  edtHoraFim->setText(QString::fromStdString(plataforma::FormatarDataHora("hh:nn", valor)));
}

void TfrmControlePassagemPeriodo::btnOKClick() {
  if (!LerHora(edtHoraInicio->text())) {
    edtHoraInicio->setFocus();
    Mensagem(QStringLiteral("Horário de Início é inválido"), this);
    return;
  }
  if (!LerHora(edtHoraFim->text())) {
    edtHoraFim->setFocus();
    Mensagem(QStringLiteral("Horário Fim é inválido"), this);
    return;
  }
  const auto inicio = Inicio(), fim = Fim();
  // A date that does not read cannot be ordered: it stands where the order would fail.
  if (!inicio || !fim || *inicio > *fim) {
    edtDataInicio->setFocus();
    Mensagem(QStringLiteral("Data inicial não pode ser maior do que a data final!"), this);
    return;
  }
  if (*inicio == *fim) {
    edtDataInicio->setFocus();
    Mensagem(QStringLiteral("Hora inicial não pode ser igual à hora final."), this);
    return;
  }
  accept();
}

bool TfrmControlePassagemPeriodo::eventFilter(QObject* objeto, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  }
  return TfrmFormSkin::eventFilter(objeto, e);
}

}  // namespace cliente
