/*
 * Adds the operation screens to the main window's form factory and takes them out again.
 * Registering is handed to a function of each screen's own module, while removal goes by class
 * name directly to TfrmFormSkinMDI. The two lists are kept by hand, so a screen added to one needs
 * its counterpart in the other.
 */
#include "cliente/cadastros/operacao/uRegistroOperacao.h"

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/cadastros/operacao/unAreaBrowse.h"
#include "cliente/cadastros/operacao/unItinerarioOperacaoBrowse.h"
#include "cliente/cadastros/operacao/unOperacaoCalibradores.h"
#include "cliente/cadastros/operacao/unOperacoesBrowse.h"
#include "cliente/comum/unMacrosStatusSetores.h"
#include "cliente/cadastros/operacao/unOperacoesEdita.h"
#include "cliente/cadastros/operacao/unPeriodoBrowse.h"
#include "cliente/cadastros/operacao/unTecnologiasEmpresaEdita.h"
#include "cliente/cadastros/operacao/unTurnoCliente.h"
#include "cliente/cadastros/operacao/unVisitaEdita.h"
#include "cliente/cadastros/operacao/unVisitasBrowse.h"

namespace cliente {

void RegistrarOperacaoCadastros() {
  RegistrarTecnologiasEmpresaEdita();
  RegistrarTurnoCliente();
  RegistrarPeriodosConjuntos();
  RegistrarPeriodosConjuntosBrowse();
  // One call here can stand for several names in the removal list: this one registers
  // TfrmAreaBrowse, TfrmRoteirosBrowse, TfrmTurnosBrowse, TfrmAreaEdita and TfrmRoteirosEdita.
  RegistrarListasOperacao();
  RegistrarItinerariosOperacao();
  RegistrarOperacoes();
  RegistrarPeriodos();
  RegistrarCalibradores();
  RegistrarOperacoesEdita();
  RegistrarStatusSetores();
}

void RemoverOperacaoCadastros() {
  TfrmFormSkinMDI::RemoverClasse("TfrmTecnologiasEmpresaEdita");
  // The names are plain strings, so the compiler does not notice when one differs from the name
  // its class was registered under.
  for (const char* c :
       {"TfrmTurnoCliente", "TfrmVisitaEdita", "TfrmProgramacaoEntregaEdita", "TfrmVisitasBrowse",
        "TfrmProgramacaoEntregaBrowse", "TfrmAreaBrowse", "TfrmRoteirosBrowse", "TfrmTurnosBrowse", "TfrmAreaEdita",
        "TfrmRoteirosEdita", "TfrmOperacoesBrowse", "TfrmPeriodoBrowse", "TfrmPeriodoEdita",
        "TfrmOperacaoCalibradoresBrowse", "TfrmOperacaoCalibradoresEdit", "TfrmOperacoesEdit", "TfrmStatusSetores",
        "TfrmItinerariosOperacaoBrowse", "TfrmItinerariosOperacaoEdit"})
    TfrmFormSkinMDI::RemoverClasse(c);
}

}  // namespace cliente
