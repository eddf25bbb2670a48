#pragma once
// TdmDataTables: the second data module, made once after a successful login: the two
// peripheral-list requests of the travel-plan editor, the last list kept. The shared remote tables
// it once carried were opened by no screen and held by no catalogue: they are gone, and a screen
// that needs one of those tables opens its own, with its catalogue entry.
#include <memory>
#include <string>

#include "contrato/ServidorDataBase_Intf.h"

namespace cliente {

class TdmPrincipal;

class TdmDataTables {
public:
  // On the main data module: its travel-plan service and the user's company.
  explicit TdmDataTables(TdmPrincipal& dm);

  // The peripherals of a vehicle or a technology, kept (replacing the previous list).
  void ListaPerifericoVeiculo(int CodigoTecnologia, int CodigoVeiculo, int CodigoOperacao,
                              const std::string& NumeroSerieAVL);
  void ListaPerifericoTecnologia(int CodigoOperacao, int CodigoTecnologia);
  const ServidorDataBase_Intf::ListaPerifericos* ListaPerifericos() const { return perifericos_.get(); }

private:
  TdmPrincipal& dm_;
  std::unique_ptr<ServidorDataBase_Intf::ListaPerifericos> perifericos_;
};

}  // namespace cliente
