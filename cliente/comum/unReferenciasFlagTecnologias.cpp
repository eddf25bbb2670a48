/*
 * Fills two groups of three combo boxes with flags, checks the choice on saving and gives the
 * chosen keys back. Item 0 of a box is a blank without data; the other items carry a flag's key as
 * their data. SetDataSet has to run before SetValorComponente, because refilling a box drops its
 * selection. The save check and the read back both take keys through Chave, so a blank slot
 * reaches them as 0.
 */
#include "cliente/comum/unReferenciasFlagTecnologias.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cliente/comum/uRegrasClientes.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

TfrmReferenciasFlagTecnologias::TfrmReferenciasFlagTecnologias(QWidget* dono)
    : TfrmFormSkin(dono, "TfrmReferenciasFlagTecnologias") {
  setWindowTitle("Vincular flags de Macros");
  auto* v = new QVBoxLayout(this);
  auto grupo = [&](const char* titulo, const char* nome, QComboBox** listas, QCheckBox*& transferir) {
    auto* g = new QGroupBox(titulo, this);
    auto* grade = new QGridLayout(g);
    for (int i = 0; i < 3; ++i) {
      grade->addWidget(new QLabel(QString("%1ª Flag").arg(i + 1), g), i, 0);
      listas[i] = new QComboBox(g);
      // The number is padded to two digits, so i = 0 in the "Entrada" group gives "cbxEntrada01".
      // SetValorComponente finds the box by exactly this text.
      listas[i]->setObjectName(QString("cbx%1%2").arg(nome).arg(i + 1, 2, 10, QChar('0')));
      listas[i]->addItem(QString(), QVariant());
      listas[i]->installEventFilter(this);
      grade->addWidget(listas[i], i, 1);
    }
    transferir = new QCheckBox("Transferir Controle", g);
    grade->addWidget(transferir, 3, 1);
    v->addWidget(g);
  };
  grupo("ENTRADA", "Entrada", cbxEntrada, cbxTransferirControleEntrada);
  grupo("SAÍDA", "Saida", cbxSaida, cbxTransferirControleSaida);
  auto* botoes = new QHBoxLayout;
  btnSalvar = new QPushButton("&Salvar", this);
  btnCancelar = new QPushButton("&Cancelar", this);
  botoes->addStretch();
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  v->addLayout(botoes);
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmReferenciasFlagTecnologias::SetDataSet(tabelas::Tabela& flags) {
  for (auto* lista : {cbxEntrada, cbxSaida})
    for (int i = 0; i < 3; ++i) {
      auto* c = lista[i];
      c->clear();
      c->addItem(QString(), QVariant());
      // Each of the six boxes walks the whole table again, so the caller's cursor ends up past the
      // last row.
      for (flags.Primeiro(); !flags.Eof(); flags.Proximo()) {
        // A flag with a null description still gets an item, with blank text, so its key can be
        // selected.
        const auto& d = flags.ValorCampo("DESCRICAO");
        c->addItem(d.Nulo() ? QString() : QString::fromStdString(d.ComoTexto()),
                   QVariant::fromValue<qlonglong>(flags.ValorCampo("CODIGO").ComoInteiro()));
      }
    }
}

void TfrmReferenciasFlagTecnologias::SetValorComponente(const QString& nome, int64_t codigo) {
  auto* c = findChild<QComboBox*>(nome);
  if (!c) return;
  // A key that is not in the list falls back to the blank item instead of leaving the previous
  // choice in place.
  const int i = c->findData(QVariant::fromValue<qlonglong>(codigo));
  c->setCurrentIndex(i < 0 ? 0 : i);
}

int64_t TfrmReferenciasFlagTecnologias::Chave(const QComboBox* c) {
  const QVariant d = c->currentData();
  return d.isValid() ? d.toLongLong() : 0;
}

std::vector<int64_t> TfrmReferenciasFlagTecnologias::FlagsEntrada() const {
  return FlagsPreenchidas({Chave(cbxEntrada[0]), Chave(cbxEntrada[1]), Chave(cbxEntrada[2])});
}

std::vector<int64_t> TfrmReferenciasFlagTecnologias::FlagsSaida() const {
  return FlagsPreenchidas({Chave(cbxSaida[0]), Chave(cbxSaida[1]), Chave(cbxSaida[2])});
}

void TfrmReferenciasFlagTecnologias::btnSalvarClick() {
  const TSlotsFlags entrada{Chave(cbxEntrada[0]), Chave(cbxEntrada[1]), Chave(cbxEntrada[2])};
  const TSlotsFlags saida{Chave(cbxSaida[0]), Chave(cbxSaida[1]), Chave(cbxSaida[2])};
  // Primeira and Segunda count slots from 1, hence the - 1 on the arrays. Keys 7, blank, 9 are
  // passed as {7, 0, 9}, which keeps the position of the gap.
  const auto p = VerificarFlags(entrada, saida);
  auto* grupo = p.Entrada ? cbxEntrada : cbxSaida;
  const QString texto = QString::fromStdString(p.Mensagem);
  switch (p.Problema) {
    case TProblemaFlags::Tipo::Duplicado:
      Alerta(texto, this);
      grupo[p.Segunda - 1]->setFocus();
      return;
    case TProblemaFlags::Tipo::Buraco:
      // Yes lets the read back close the gap (it skips empty slots).
      if (!PerguntarSimNao(texto, this)) {
        grupo[p.Primeira - 1]->setFocus();
        return;
      }
      break;
    case TProblemaFlags::Tipo::Nenhum: break;
  }
  accept();
}

// Delete on a box empties its slot by choosing item 0. Returning true keeps the key from the box
// itself; other events go on to the base class.
bool TfrmReferenciasFlagTecnologias::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete)
    if (auto* c = qobject_cast<QComboBox*>(alvo)) {
      c->setCurrentIndex(0);
      return true;
    }
  return TfrmFormSkin::eventFilter(alvo, e);
}

}  // namespace cliente
