#include "cliente/planejamento/planos/unProgramarTurnos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace cliente {

namespace {

QString TextoHora(double dia) {
  const int minutos = static_cast<int>(std::lround((dia - std::floor(dia)) * 24 * 60)) % (24 * 60);
  return QString("%1:%2").arg(minutos / 60, 2, 10, QChar('0')).arg(minutos % 60, 2, 10, QChar('0'));
}

// "hh:nn" as a fraction of a day; none when it is not a time.
std::optional<double> LerHora(const QString& texto) {
  const QStringList partes = texto.trimmed().split(':');
  if (partes.size() != 2) return std::nullopt;
  bool okH = false, okM = false;
  const int h = partes[0].trimmed().toInt(&okH), m = partes[1].trimmed().toInt(&okM);
  if (!okH || !okM || h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
  return (h * 60 + m) / (24.0 * 60.0);
}

}  // namespace

TfrmProgramarTurnos::TfrmProgramarTurnos(QWidget* dono, int duracao, int frequencia, double permanencia, double inicio,
                                         bool editavel)
    : TfrmFormSkin(dono, "TfrmProgramarTurnos") {
  setObjectName("frmProgramarTurnos");
  setWindowTitle("Programação de Turnos");
  auto* raiz = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  const auto campo = [&](const char* nome, const char* rotulo, int linha, const char* depois) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    g->addWidget(new QLabel(rotulo, this), linha, 0);
    g->addWidget(e, linha, 1);
    if (depois) g->addWidget(new QLabel(depois, this), linha, 2);
    return e;
  };
  edtDuracao = campo("edtDuracao", "Duração", 0, "Horas");
  edtFrequencia = campo("edtFrequencia", "Frequência", 1, nullptr);
  edtPermanenciaMinima = campo("edtPermanenciaMinima", "Permanência Mínima", 2, nullptr);
  edtInicio = campo("edtInicio", "Início", 3, nullptr);
  // Digits only in the numbers; the times as "hh:nn".
  for (auto* e : {edtDuracao, edtFrequencia})
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  for (auto* e : {edtPermanenciaMinima, edtInicio}) e->setInputMask("90:00;_");
  raiz->addLayout(g);
  auto* botoes = new QHBoxLayout;
  btnApagar = new QPushButton("Apagar", this);
  btnApagar->setObjectName("btnApagar");
  btnOk = new QPushButton("Confirmar", this);
  btnOk->setObjectName("btnOk");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnApagar);
  botoes->addStretch();
  for (auto* b : {btnOk, btnCancelar}) botoes->addWidget(b);
  for (auto* b : {btnApagar, btnOk, btnCancelar}) b->setAutoDefault(false);
  raiz->addLayout(botoes);

  if (duracao > 0) edtDuracao->setText(QString::number(duracao));
  if (frequencia > 0) edtFrequencia->setText(QString::number(frequencia));
  if (permanencia > 0) edtPermanenciaMinima->setText(TextoHora(permanencia));
  if (inicio > 0) edtInicio->setText(TextoHora(inicio));
  for (QWidget* w :
       std::initializer_list<QWidget*>{edtDuracao, edtFrequencia, edtPermanenciaMinima, edtInicio, btnApagar, btnOk})
    w->setEnabled(editavel);
  if (!editavel) btnCancelar->setText("Fechar");

  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnApagar, &QPushButton::clicked, this, [this] { btnApagarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(kAbortar); });
}

void TfrmProgramarTurnos::btnOkClick() {
  if (!btnOk->isEnabled()) return;
  const auto falha = [this](QLineEdit* e, const char* texto) {
    Mensagem(texto, this);
    e->setFocus();
  };
  const int duracao = edtDuracao->text().toInt();
  if (duracao <= 0) return falha(edtDuracao, "Informe um tempo de duração maior do que 0 (zero)");
  const int frequencia = edtFrequencia->text().toInt();
  if (frequencia <= 0) return falha(edtFrequencia, "Informe uma frequência de passagem maior do que 0 (zero)!");
  const auto permanencia = LerHora(edtPermanenciaMinima->text());
  if (!permanencia || *permanencia <= 0)
    return falha(edtPermanenciaMinima, "Informe uma permanência mínima igual ou superior a 1 minuto!");
  const auto inicio = LerHora(edtInicio->text());
  if (!inicio || *inicio <= 0) return falha(edtInicio, "Informe um horário para o início do turno!");
  Duracao = duracao;
  Frequencia = frequencia;
  PermanenciaMinima = *permanencia;
  Inicio = *inicio;
  done(QDialog::Accepted);
}

void TfrmProgramarTurnos::btnApagarClick() {
  if (!btnApagar->isEnabled()) return;
  if (PerguntarSimNao("Deseja apagar o turno?", this)) done(QDialog::Rejected);
}

}  // namespace cliente
