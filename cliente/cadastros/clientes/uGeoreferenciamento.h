#pragma once
// The batch georeferencing of customers or references without a position, without the toolkit:
// each row of the window's local table with a house number is geocoded; one single candidate
// with a position is written (rounded micro-degrees), several or none write nothing; a failure
// of the map service stops the whole run.
//
//   TGeoreferenciador g{.Geocodificar = ..., .Gravar = ..., .Progresso = ...};
//   if (g.Processar(local) == TFimGeoreferenciamento::FalhaComunicacao)
//     Mensagem("Falha na comunicação com o servidor MapLink");
#include <cstdint>
#include <functional>
#include <string>

#include "plataforma/tabelas/tabela.h"

namespace cliente {

struct TEnderecoGeocode {
  std::string Estado, Cidade, Endereco, Numero;
};

enum class TFimGeoreferenciamento { Concluido, FalhaComunicacao };

// "Georreferenciando <rows still to come> de <total> registros - Total Georeferenciado <written>".
std::string StatusGeoreferenciamento(int restantes, int total, int georeferenciados);

struct TGeoreferenciador {
  // The map service's answer for the address (BuscarGeocode without highways).
  std::function<std::string(const TEnderecoGeocode&)> Geocodificar;
  // Stores the position of the row's code (longitude, latitude in micro-degrees).
  std::function<void(int64_t codigo, int32_t longitude, int32_t latitude)> Gravar;
  // After each row: its number (1-based) and the status text.
  std::function<void(int linha, const std::string& status)> Progresso;

  // Over the local table's rows (CODIGO, UF, CIDADE, ENDERECO, NUMERO), in order.
  TFimGeoreferenciamento Processar(tabelas::Tabela& local);
  int Georeferenciados = 0;
};

}  // namespace cliente
