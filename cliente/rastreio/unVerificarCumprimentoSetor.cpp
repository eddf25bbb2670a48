#include "cliente/rastreio/unVerificarCumprimentoSetor.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "plataforma/tabelas/tabela.h"

namespace cliente::setores {

TfrmVerificarCumprimentoSetor* frmVerificarCumprimentoSetor = nullptr;

TfrmVerificarCumprimentoSetor::TfrmVerificarCumprimentoSetor(QWidget* dono, std::shared_ptr<tabelas::FonteDados> fonte)
    : TfrmFormSkin(dono, "TfrmVerificarCumprimentoSetor"),
      qryPeriodos(std::make_unique<tabelas::Tabela>("RastreamentoSetores.Periodos", std::move(fonte))) {
  setWindowTitle("Cumprimento do Setor");
  qryPeriodos->DefinirParametro("CODIGOOPERACOES", 0);
  auto* v = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  linha->addWidget(new QLabel("No Dia", this));
  edtDate = new QDateEdit(QDate::currentDate(), this);
  edtDate->setObjectName("edtDate");
  edtDate->setDisplayFormat("dd/MM/yyyy");
  edtDate->setCalendarPopup(true);
  edtDate->calendarWidget()->setFirstDayOfWeek(Qt::Sunday);
  linha->addWidget(edtDate);
  v->addLayout(linha);
  auto* periodo = new QHBoxLayout;
  lblPeriodo = new QLabel("Período", this);
  cbxPeriodo = new QComboBox(this);
  cbxPeriodo->setObjectName("cbxPeriodo");
  lblPeriodo->hide();
  cbxPeriodo->hide();
  periodo->addWidget(lblPeriodo);
  periodo->addWidget(cbxPeriodo);
  v->addLayout(periodo);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  btnCancelar->setAutoDefault(false);
  btnSalvar = new QPushButton("OK", this);
  btnSalvar->setObjectName("btnSalvar");
  btnSalvar->setDefault(true);  // Enter in the date confirms
  botoes->addWidget(btnCancelar);
  botoes->addWidget(btnSalvar);
  v->addLayout(botoes);
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

TfrmVerificarCumprimentoSetor::~TfrmVerificarCumprimentoSetor() {
  if (frmVerificarCumprimentoSetor == this) frmVerificarCumprimentoSetor = nullptr;
}

TDateTime TfrmVerificarCumprimentoSetor::GetData() const {
  const QDate d = edtDate->date();
  return plataforma::CodificarData(d.year(), d.month(), d.day());
}

// Closing keeps the dialog for its caller to read; only the periods go.
void TfrmVerificarCumprimentoSetor::AoFechar() {
  if (qryPeriodos->Ativa()) qryPeriodos->Fechar();
}

}  // namespace cliente::setores
