#pragma once
// The reference history report's rows, without the screen: from one vehicle's entry of the
// service's answer, its alarms (among the visits in chronological mode), the references it visited
// with their passages paired into visits and the ones due that day it did not, each visit's driver
// from the roster (or the period's driver), and in chronological mode the interval and the distance
// driven since the previous visit along the entry's positions.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cliente/relatorios/operacionais/uVisitasClientes.h"
#include "plataforma/base/datahora.h"

namespace cliente::visitas {

struct TPosicaoHistorico {
  TDateTime DataHora = 0;
  int32_t Latitude = 0, Longitude = 0;  // millionths of a degree
};

struct TAlarmeHistorico {
  TDateTime DataHora = 0;
  std::string Descricao;
  int32_t Latitude = 0, Longitude = 0, Velocidade = 0;
};

struct TReferenciaHistorico {
  int32_t Codigo = 0, CodigoTipo = 0;
  std::string Tipo, Referencia, Regiao, Endereco;  // Endereco: the address text as printed
  int32_t Latitude = 0, Longitude = 0;
  std::array<bool, 7> DiasVisitas{};  // Sunday to Saturday
  std::vector<TPassagem> Passagens;
};

struct TVeiculoHistorico {
  int32_t CodigoVeiculo = 0;
  std::string Motorista;
  bool PorPeriodo = false;
  std::vector<TEscala> Escalas;
  std::vector<TPosicaoHistorico> Posicoes;
  std::vector<TAlarmeHistorico> Alarmes;
  std::vector<TReferenciaHistorico> Referencias;
  bool TemPeriodo = false;  // the screen holds the vehicle's period
  TDateTime Inicio = 0;
};

struct TLinhaHistorico {
  int32_t CodigoReferencia = 0, CodigoTipo = 0;
  std::string Tipo, Referencia, Endereco, Motorista;  // no Tipo on alarm rows
  TDateTime Chegada = 0, Saida = 0, Intervalo = 0;
  int32_t Latitude = 0, Longitude = 0;
  bool Cumprida = false;
  double Distancia = 0;
};

struct THistoricoVeiculo {
  std::vector<TLinhaHistorico> Linhas;  // in chronological mode in the printing order
  int Ok = 0, Nc = 0;
  double TotalPercorrido = 0;
  bool FaltaDistancia = false;  // an interval without any distance (history not downloaded)
};

// A reference met twice in the list is one row, counted once: visited when any appearance has
// passages.
THistoricoVeiculo MontarHistoricoVeiculo(const TVeiculoHistorico& v, bool cronologica);

}  // namespace cliente::visitas
