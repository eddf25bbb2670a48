#pragma once
// Joins the main window to the main data module: the window's hooks (permissions, notices,
// ping, logout, settings, the ERP login) and the module's signals (server panel, session end,
// notices saved, screens to close, ERP access), the change-password and client-settings screens
// in the factory and the must-change dialog of the login.
namespace cliente {

class TdmPrincipal;
class TfrmPricipalCentralFrota;

void ConectarPrincipal(TfrmPricipalCentralFrota& principal, TdmPrincipal& dm);

}  // namespace cliente
