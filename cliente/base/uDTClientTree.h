#pragma once
// The data-aware tree of the client's screens: it reads through its own clone cursor of the
// screen's table, so walking, filtering and searching the tree never move the cursor the screen
// edits.
#include "cliente/base/uDTDBTreeView.h"

namespace cliente {

class TDTClientTree : public TDTDBTreeView {
  Q_OBJECT
public:
  using TDTDBTreeView::TDTDBTreeView;

protected:
  // EDatabaseError "DataSource Dataset is not TCustomClientDataSet" when the source's table
  // cannot be cloned with the same rows (a detail shows only its master row's rows, which a
  // clone would not).
  void OpenWorkDataSet() override;
};

}  // namespace cliente
