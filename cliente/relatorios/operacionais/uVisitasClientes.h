#pragma once
// The customer and reference visits report's rows, without the screen: one vehicle's passages at
// one place paired into visits (an arrival opens a row, a departure closes the last open one or
// stands alone), each with the driver of its moment, and a place's stay total.
#include <cstdint>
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

// The service's answer as the report reads it: per vehicle, every requested place with the
// vehicle's passages there (none for a place it did not visit).
struct TLugarVisitado {
  int32_t Codigo = 0;
  std::string Referencia, CNPJ, Endereco, Bairro, Cidade, UF;
  int32_t Numero = 0;
  std::vector<TPassagem> Passagens;
};
struct TVeiculoVisitas {
  int32_t CodigoVeiculo = 0;
  std::string Placa, Identificador, Veiculo, Motorista;
  std::vector<TEscala> Escalas;
  std::vector<TLugarVisitado> Lugares;
};

struct TLinhaCliente {
  int32_t CodigoCliente = 0;
  std::string Referencia;
};
struct TLinhaVisita {
  int32_t CodigoCliente = 0, CodigoVeiculo = 0;
  std::string Placa, Veiculo, Identificador, Motorista;
  std::string Detalhe;  // "Nenhum registro de passagem" on a place nobody visited
  TDateTime Data = 0, Entrada = 0, Saida = 0;
};
struct TRelatorioVisitas {
  std::vector<TLinhaCliente> Clientes;
  std::vector<TLinhaVisita> Visitas;
};

// "Name  CNPJ : n  Street,  12 District - City - UF", each part only when given.
std::string TextoReferencia(const TLugarVisitado& l);

// One customer row per place (first met), its visits by vehicle, then one "Nenhum registro de
// passagem" row for a place no vehicle visited, dated on the period's start day.
TRelatorioVisitas MontarRelatorioVisitas(const std::vector<TVeiculoVisitas>& veiculos, TDateTime inicio);

// A customer's total stay and visit count over its rows that are visits.
struct TTotalCliente {
  TDateTime Permanencia = 0;
  int Visitas = 0;
};
TTotalCliente TotalCliente(const std::vector<TLinhaVisita>& visitas, int32_t cliente);

}  // namespace cliente::visitas
