#include "contrato/DBDispositivos_Intf/Consultas.h"

#include <string>

namespace DBDispositivos_Intf {

TVeiculoBaixaHistorico* LocalizarVeiculo(ListaVeiculoBaixaHistorico& lista, std::string_view numeroSerie) {
  int32_t i = lista.GetIndex("NumeroSerie", contrato::Variant(std::string(numeroSerie)), 0, true);
  return i < 0 ? nullptr : lista.GetItems(i);
}

bool AdicionarIgnorado(ListaVeiculoCRC& lista, std::string_view numeroSerie) {
  if (lista.GetIndex("NumeroSerie", contrato::Variant(std::string(numeroSerie)), 0, true) >= 0) return false;
  lista.Add().NumeroSerie = std::string(numeroSerie);
  return true;
}

}  // namespace DBDispositivos_Intf
