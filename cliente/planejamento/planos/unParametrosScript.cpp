#include "cliente/planejamento/planos/unParametrosScript.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "cliente/base/uTiposParametrosComandoDispositivo.h"

namespace cliente {

using ServidorDataBase_Intf::TComando;
using ServidorDataBase_Intf::TParametro;

TfrmParametrosScript::TfrmParametrosScript(QWidget* dono) : TfrmFormSkin(dono, "TfrmParametrosScript") {
  setWindowTitle("Parâmetros do Comando");
  resize(400, 360);
  auto* raiz = new QVBoxLayout(this);
  gbParametros = new QGroupBox("Parâmetros do comando selecionado", this);
  auto* lg = new QVBoxLayout(gbParametros);
  sbParametros = new QScrollArea(gbParametros);
  sbParametros->setWidgetResizable(true);
  auto* conteudo = new QWidget(sbParametros);
  layoutParametros_ = new QVBoxLayout(conteudo);
  layoutParametros_->addStretch(1);
  sbParametros->setWidget(conteudo);
  lg->addWidget(sbParametros);
  raiz->addWidget(gbParametros, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  btnSalvar = new QPushButton("Salvar", this);
  btnSalvar->setObjectName("btnSalvar");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);
  connect(btnSalvar, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmParametrosScript::AdicionarParametro(TParametro& p) {
  const QString mascara = QString::fromStdString(p.Mascara);
  const QString valor = QString::fromStdString(p.Valor);
  const QString indice = QString::number(p.Indice);
  const int tipo = TipoParametro(mascara);

  auto* grupo = new QGroupBox(QString::fromStdString(p.Descricao), sbParametros->widget());
  grupo->setObjectName("gbParam" + indice);
  grupo->setProperty("tag", p.Indice);
  grupo->setFixedHeight(50);
  // A value the command's definition already sets is not asked.
  const bool visivel = valor.trimmed().isEmpty() && !p.InvisivelPV;
  grupo->setVisible(visivel);
  if (visivel) nadaAPerguntar_ = false;
  // On top of the groups already there.
  layoutParametros_->insertWidget(0, grupo);

  QWidget* controle = nullptr;
  switch (tipo) {
    case 3:
    case 5: {
      auto* cb = new QComboBox(grupo);
      if (tipo == 3)
        cb->addItems(ListaValoresParametro(mascara));
      else
        for (const auto& [nome, codigo] : nomes_) cb->addItem(QString::fromStdString(nome), codigo);
      // The preset value stays chosen (a hidden group is read back too); the first item otherwise.
      int atual = 0;
      for (int i = 0; i < cb->count(); ++i)
        if ((tipo == 3 && cb->itemText(i) == valor.trimmed()) ||
            (tipo == 5 && QString::number(cb->itemData(i).toInt()) == valor.trimmed()))
          atual = i;
      cb->setCurrentIndex(cb->count() ? atual : -1);
      controle = cb;
      break;
    }
    case 6: {
      auto* sp = new QSpinBox(grupo);
      bool ok = false;
      const long long maximo = mascara.trimmed().toLongLong(&ok);
      sp->setRange(std::numeric_limits<int>::min(),
                   ok ? static_cast<int>(std::min<long long>(maximo, std::numeric_limits<int>::max()))
                      : std::numeric_limits<int>::max());
      sp->setValue(valor.trimmed().toInt());
      connect(sp, &QSpinBox::valueChanged, this, [this, sp] { VerificarIntervalo(sp); });
      controle = sp;
      break;
    }
    default: {
      auto* ed = new QLineEdit(grupo);
      ed->setInputMask(MascaraEntrada(MascaraParametro(mascara)));
      ed->setText(valor);
      if (visivel && (tipo == 1 || tipo == 2 || tipo == 4)) {
        verificados_.push_back(ed);
        connect(ed, &QLineEdit::textChanged, this, [this, ed] { VerificarDataHora(ed); });
      }
      controle = ed;
    }
  }
  controle->setObjectName("Param" + indice);
  controle->setProperty("tag", p.Indice);
  controle->setGeometry(5, 25, 345, controle->sizeHint().height());
  controles_.push_back({&p, grupo, controle, tipo, visivel});
}

const TfrmParametrosScript::TControle* TfrmParametrosScript::Controle(int indice) const {
  for (const auto& c : controles_)
    if (c.Parametro->Indice == indice) return &c;
  return nullptr;
}

void TfrmParametrosScript::showEvent(QShowEvent* e) {
  btnSalvar->setEnabled(verificados_.empty());
  TfrmFormSkin::showEvent(e);
}

void TfrmParametrosScript::VerificarDataHora(QWidget* alterado) {
  bool valido = true;
  for (QWidget* w : verificados_)
    if (!EhDataHoraValida({}, {}, static_cast<QLineEdit*>(w)->text(), {})) valido = false;
  const auto* c = Controle(alterado->property("tag").toInt());
  if (valido && c && c->Parametro->IntervaloMaximo != 0)
    valido =
        EhDataHoraValida(QString::number(c->Parametro->IntervaloMinimo), QString::number(c->Parametro->IntervaloMaximo),
                         static_cast<QLineEdit*>(alterado)->text(), QString::fromStdString(c->Parametro->Escala));
  btnSalvar->setEnabled(valido);
}

void TfrmParametrosScript::VerificarIntervalo(QWidget* w) {
  btnSalvar->setEnabled(false);
  auto* sp = static_cast<QSpinBox*>(w);
  const auto* c = Controle(sp->property("tag").toInt());
  if (!c) return;
  const long long minimo = c->Parametro->IntervaloMinimo, maximo = c->Parametro->IntervaloMaximo;
  if (!ValoresIguais(QString::number(minimo), QString::number(maximo), QString::number(sp->value()))) {
    // Out of range: back to the nearest bound, which the check below then accepts.
    const long long limite = sp->value() < minimo ? minimo : maximo;
    QSignalBlocker bloqueio(sp);
    sp->setValue(static_cast<int>(std::clamp<long long>(limite, sp->minimum(), sp->maximum())));
  }
  btnSalvar->setEnabled(ValoresIguais(QString::number(minimo), QString::number(maximo), QString::number(sp->value())));
}

void TfrmParametrosScript::LerValores(TComando& comando) const {
  if (!comando.Parametros) return;
  for (int k = 0; k < comando.Parametros->GetCount(); ++k) {
    TParametro& p = *(*comando.Parametros)[k];
    const auto* c = Controle(p.Indice);
    // A preset or hidden value stays as the definition has it: read back through its mask it would
    // change (an unmasked number under a date's mask, a blank time as ":").
    if (!c || !c->Visivel) continue;
    switch (c->Tipo) {
      case 3: {
        auto* cb = static_cast<QComboBox*>(c->Controle);
        if (cb->currentIndex() >= 0) p.Valor = cb->currentText().toStdString();
        break;
      }
      case 5: {
        auto* cb = static_cast<QComboBox*>(c->Controle);
        if (cb->currentIndex() >= 0) p.Valor = std::to_string(cb->currentData().toInt());
        break;
      }
      case 6: p.Valor = std::to_string(static_cast<QSpinBox*>(c->Controle)->value()); break;
      default: p.Valor = static_cast<QLineEdit*>(c->Controle)->text().toStdString();
    }
  }
}

bool PerguntarParametros(TComando& comando, const TNomesPerifericos& nomes, QWidget* pai) {
  if (!comando.Parametros || comando.Parametros->GetCount() == 0) return true;
  TfrmParametrosScript dlg(pai);
  dlg.SetNomesDispositivos(nomes);
  for (int k = comando.Parametros->GetCount() - 1; k >= 0; --k) dlg.AdicionarParametro(*(*comando.Parametros)[k]);
  if (!dlg.NadaAPerguntar() && dlg.exec() != QDialog::Accepted) return false;
  dlg.LerValores(comando);
  return true;
}

}  // namespace cliente
