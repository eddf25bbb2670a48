#pragma once
// The program block of CentralFrota: the main window first (shown at once), then the main data
// module, the login, and after it the user's menu, the notices, the status panels and the
// second data module. A failed or cancelled login frees the module, then the window.
#include <functional>
#include <memory>

#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

class TfrmPricipalCentralFrota;
class TdmDataTables;

struct TProgramaCentralFrota {
  TProgramaCentralFrota();
  ~TProgramaCentralFrota();

  // True: logged in, the window is ready for the event loop. `antesDoLogin` sees the module
  // after its start (a test scripts the login there).
  bool Iniciar(const TOpcoesDM& opcoes, const std::function<void(TdmPrincipal&)>& antesDoLogin = {});

  std::unique_ptr<TfrmPricipalCentralFrota> Principal;
  std::unique_ptr<TdmPrincipal> DM;
  std::unique_ptr<TdmDataTables> DataTables;
};

}  // namespace cliente
