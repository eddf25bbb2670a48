#pragma once
// The customer and reference visits report's rows, without the screen: one vehicle's passages at
// one place paired into visits (an arrival opens a row, a departure closes the last open one or
// stands alone), each with the driver of its moment, and a place's stay total.
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"

namespace cliente::visitas {

enum class TTipoPassagem { Entrada, Saida, CheckPoint };

struct TPassagem {
  TDateTime DataHora = 0;
  TTipoPassagem Tipo = TTipoPassagem::Entrada;
};

struct TEscala {
  std::string Motorista;
  TDateTime Inicio = 0, Fim = 0;
};

struct TVisitaCliente {
  std::string Motorista;
  TDateTime Entrada = 0, Saida = 0;  // 0: none
};

// The vehicle's own driver when it has one; else the last roster entry covering the moment (both
// ends included); else nobody.
std::string MotoristaNoMomento(const std::string& motoristaVeiculo, const std::vector<TEscala>& escalas, TDateTime t);

// In list order: an arrival appends a row; a departure sets the departure of the last row when that
// row has an arrival (a later departure overwrites an earlier one), else it is a row of its own;
// checkpoints are left out.
std::vector<TVisitaCliente> MontarVisitas(const std::vector<TPassagem>& passagens, const std::string& motoristaVeiculo,
                                          const std::vector<TEscala>& escalas);

// A visit's stay: departure minus arrival when both are there, else 0.
TDateTime Permanencia(const TVisitaCliente& v);

}  // namespace cliente::visitas
