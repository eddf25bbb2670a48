/*
 * Asks the travel-plan service for the peripherals of a vehicle or of a technology, adding the
 * user's company, and keeps the last answer.
 */
#include "cliente/principal/uDMDataTables.h"

#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

TdmDataTables::TdmDataTables(TdmPrincipal& dm) : dm_(dm) {}

void TdmDataTables::ListaPerifericoVeiculo(int CodigoTecnologia, int CodigoVeiculo, int CodigoOperacao,
                                           const std::string& NumeroSerieAVL) {
  // The assignment frees the previous list, so pointers taken from ListaPerifericos() end here; if
  // the request throws, the old list stays.
  perifericos_ = dm_.ServidorPlanoViagem().ListaPerifericoVeiculo(CodigoTecnologia, CodigoVeiculo, dm_.CodigoEmpresa(),
                                                                  CodigoOperacao, NumeroSerieAVL);
}

void TdmDataTables::ListaPerifericoTecnologia(int CodigoOperacao, int CodigoTecnologia) {
  perifericos_ =
      dm_.ServidorPlanoViagem().ListaPerifericoTecnologia(CodigoOperacao, CodigoTecnologia, dm_.CodigoEmpresa());
}

}  // namespace cliente
