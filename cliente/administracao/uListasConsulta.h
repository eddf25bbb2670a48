#pragma once
// Look-up lists of the administration dialogs: a combo over the rows of a remote table, each
// entry showing one field and keeping the row's CODIGO; the source of the registry screens.
#include <QComboBox>

#include <string>

#include "cliente/base/unFormSkinBrowse.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

// The combo's entries become the table's rows in order (none selected).
inline void PreencherListaConsulta(QComboBox* combo, tabelas::Tabela& tabela, const std::string& campoLista) {
  combo->clear();
  tabela.Primeiro();
  while (!tabela.Eof()) {
    combo->addItem(QString::fromStdString(tabela.ValorCampo(campoLista).ComoTexto()),
                   QVariant::fromValue<qlonglong>(tabela.ValorCampo("CODIGO").ComoInteiro()));
    tabela.Proximo();
  }
  combo->setCurrentIndex(-1);
}

// The CODIGO of the chosen entry; 0 when none is chosen.
inline int CodigoSelecionado(const QComboBox* combo) {
  return combo->currentIndex() < 0 ? 0 : static_cast<int>(combo->currentData().toLongLong());
}

// The lists' source, as the browse base takes it.
inline std::shared_ptr<tabelas::FonteDados> FonteListas() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}

}  // namespace cliente
