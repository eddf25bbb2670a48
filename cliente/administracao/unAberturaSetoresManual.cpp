#include "cliente/administracao/unAberturaSetoresManual.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "cliente/administracao/uListasConsulta.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"

namespace cliente {

QString ControlePadrao(const QDate& dia) {
  return QString::number(dia.year()) + QString::number(dia.month()) + QString::number(dia.day()) + "01";
}

TDateTime DataHoraDigitada(const QString& data, const QString& hora) {
  const QDate d = QDate::fromString(data.trimmed(), "dd/MM/yyyy");
  if (!d.isValid()) throw EConvertError(fmt::format("'{}' is not a valid date", data.toStdString()));
  const QTime h = QTime::fromString(hora.trimmed(), "HH:mm");
  if (!h.isValid()) throw EConvertError(fmt::format("'{}' is not a valid time", hora.toStdString()));
  return plataforma::CodificarDataHora(d.year(), d.month(), d.day(), h.hour(), h.minute());
}

std::function<QDate()>& TfrmAberturaSetor::Hoje() {
  static std::function<QDate()> hoje = [] { return QDate::currentDate(); };
  return hoje;
}

TfrmAberturaSetor::TfrmAberturaSetor(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkinEdit(dono, "TfrmAberturaSetor"), dm_(dm) {
  setWindowTitle("Abertura Setor");
  qrySetor_ = std::make_unique<tabelas::Tabela>("AberturaManual.Setor", dm_.RemoteAdapterDB());
  qryVeiculo_ = std::make_unique<tabelas::Tabela>("AberturaManual.Veiculos", dm_.RemoteAdapterDB());
  qryStatus_ = std::make_unique<tabelas::Tabela>("AberturaManual.Status", dm_.RemoteAdapterDB());

  auto* painel = new QWidget(this);
  auto* form = new QFormLayout(painel);
  auto combo = [this](const char* nome) {
    auto* c = new QComboBox(this);
    c->setObjectName(nome);
    return c;
  };
  auto edit = [this](const char* nome, const QString& mascara) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    if (!mascara.isEmpty()) e->setInputMask(mascara);
    return e;
  };
  cbSetor = combo("cbSetor");
  cbVeiculo = combo("cbVeiculo");
  cbStatus = combo("cbStatus");
  edtControle = edit("edtControle", {});
  // "!99/99/0000;1; " and "!90:00;1; ": the separators kept, blanks where nothing was typed.
  edtDataInicial = edit("edtDataInicial", "99/99/9999; ");
  edtHoraInicial = edit("edtHoraInicial", "99:99; ");
  edtDataFinal = edit("edtDataFinal", "99/99/9999; ");
  edtHoraFinal = edit("edtHoraFinal", "99:99; ");
  form->addRow("Setor", cbSetor);
  form->addRow("Veículo", cbVeiculo);
  form->addRow("Controle", edtControle);
  auto* inicio = new QHBoxLayout;
  inicio->addWidget(edtDataInicial);
  inicio->addWidget(edtHoraInicial);
  form->addRow("Data Hora Inicio", inicio);
  auto* fim = new QHBoxLayout;
  fim->addWidget(edtDataFinal);
  fim->addWidget(edtHoraFinal);
  form->addRow("Data Hora Fim", fim);
  form->addRow("Status", cbStatus);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, painel);
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  FormCreate();
}

TfrmAberturaSetor::~TfrmAberturaSetor() = default;

void TfrmAberturaSetor::FormCreate() {
  // The server takes the company from the session whatever is sent; the lists are the company's.
  for (auto* t : {qrySetor_.get(), qryVeiculo_.get(), qryStatus_.get()}) {
    t->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t->Abrir();
  }
  PreencherListaConsulta(cbSetor, *qrySetor_, "DESCRICAO");
  PreencherListaConsulta(cbVeiculo, *qryVeiculo_, "IDENTIFICADOR");
  PreencherListaConsulta(cbStatus, *qryStatus_, "DESCRICAO");
  const QDate hoje = Hoje()();
  edtControle->setText(ControlePadrao(hoje));
  edtDataInicial->setText(hoje.toString("dd/MM/yyyy"));
  edtDataFinal->setText(hoje.toString("dd/MM/yyyy"));
}

void TfrmAberturaSetor::actGravarExecute() {
  // Both conversions come before anything is sent: a bad text stops the save here.
  const TDateTime inicial = DataHoraDigitada(edtDataInicial->text(), edtHoraInicial->text());
  const TDateTime final_ = DataHoraDigitada(edtDataFinal->text(), edtHoraFinal->text());
  dm_.ServidorDB().AbrirSetorManual(dm_.CodigoEmpresa(), CodigoSelecionado(cbSetor), CodigoSelecionado(cbVeiculo),
                                    edtControle->text().toStdString(), inicial, final_, CodigoSelecionado(cbStatus));
  Salvou = true;
  done(QDialog::Accepted);
}

}  // namespace cliente
