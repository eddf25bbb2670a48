#pragma once
// The tracking grids' column chooser (the sector screen's grid over an in-memory table, the fleet
// screen's over a remote one): the browse lists' dialog under the tracking grids' rules. A grid
// over a remote table offers every field at least one unit wide, one over an in-memory table those
// at least two wide, so the sector grid's fields hidden by design (one unit wide) are never
// offered; a field whose width is not given counts as wide. The hidden names are compared exactly;
// the column captioned "M" is listed as "MANUTENÇÃO"; a column shown again keeps its own width.
// The caller reads the grid's columns after OK and keeps its settings; the key is kept, never read.
#include <QString>
#include <QStringList>

#include "cliente/base/unColunasSelecao.h"

namespace cliente {

class TfrmColunasSelecaoRastreamento : public TfrmColunasSelecao {
  Q_OBJECT

public:
  TfrmColunasSelecaoRastreamento(QWidget* dono, ModeloTabela& dados, QTableView* grade, const QStringList& ocultos,
                                 const QString& chave, bool tabelaRemota);

  const QString& Chave() const { return chave_; }

private:
  QString chave_;
};

}  // namespace cliente
