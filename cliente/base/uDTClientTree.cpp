/*
 * Gives the tree a clone of its source's table to read from, refusing a missing or detail table.
 */
#include "cliente/base/uDTClientTree.h"

namespace cliente {

void TDTClientTree::OpenWorkDataSet() {
  tabelas::Tabela* origem = DataSource() ? DataSource()->DataSet() : nullptr;
  if (!origem || origem->Mestre()) throw EDatabaseError("DataSource Dataset is not TCustomClientDataSet");
  SetWorkDataSet(origem->Clonar());
}

}  // namespace cliente
