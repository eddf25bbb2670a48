#pragma once
// The screens of the program's session, registered on its data module before the login (the
// tracking screens, the maps, the GIS, the routing and the rest the libraries built here hold),
// and the options the program starts its module with (the tracking events' pump).
namespace cliente {

class TdmPrincipal;
struct TOpcoesDM;

void PrepararOpcoesPrograma(TOpcoesDM& opcoes);
void RegistrarTelasPrograma(TdmPrincipal& dm);

}  // namespace cliente
