#pragma once
// Fills the browse lists' session hooks (ServicosListas(), unFormSkinBrowse.h) from the main data
// module: its ServidorDB adapter, the logged user, the permissions, the search word, the layout
// sent without waiting (an asynchronous proxy on the module's channel), the company logo and the
// client log. The module outlives every list.
namespace cliente {

class TdmPrincipal;

void ConectarListas(TdmPrincipal& dm);

}  // namespace cliente
