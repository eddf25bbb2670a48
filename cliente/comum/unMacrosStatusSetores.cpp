#include "cliente/comum/unMacrosStatusSetores.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

TfrmStatusSetores::TfrmStatusSetores(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmStatusSetores") {
  setWindowTitle("Status");
  qryStatus_ = std::make_unique<tabelas::Tabela>("Macros.ValorValido.StatusSetores", FonteCadastros());
  auto* corpo = new QWidget(this);
  auto* f = new QFormLayout(corpo);
  cbStatus = new QComboBox(corpo);
  cbStatus->setObjectName("cbStatus");
  f->addRow(new QLabel("Status", corpo), cbStatus);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);
}

TfrmStatusSetores::~TfrmStatusSetores() = default;

void TfrmStatusSetores::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (carregado_) return;
  carregado_ = true;
  try {
    // The table holds every operation's statuses; only this operation's are offered.
    auto& t = *qryStatus_;
    t.DefinirFiltro(" CODIGOOPERACAO = " + std::to_string(CodigoOperacao));
    t.DefinirFiltrado(true);
    t.Abrir();
    cbStatus->clear();
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      cbStatus->addItem(QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()),
                        static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro()));
    cbStatus->setCurrentIndex(-1);
  } catch (const std::exception& ex) {
    if (auto& log = ServicosListas().Log) log("Erro em TfrmStatusSetores.FormShow -> " + std::string(ex.what()), &ex);
  }
}

int TfrmStatusSetores::StatusSelecionado() const {
  return cbStatus->currentIndex() < 0 ? -1 : cbStatus->currentData().toInt();
}

void RegistrarStatusSetores() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmStatusSetores",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmStatusSetores(dono); });
}

}  // namespace cliente
