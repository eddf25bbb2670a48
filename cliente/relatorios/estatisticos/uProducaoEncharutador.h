#pragma once
// The compactor production report's days: the report service answers one vehicle's counters for
// the whole period; each day the period touches that has packets, ignition or engine counters
// becomes a printed section with its partials and its two hourly charts.
#include <cstdint>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"

namespace ServidorDataBase_Intf {
class TRelatorioEstatisticoProducaoEncharutador;
}

namespace cliente::producao {

struct TBarra {
  TDateTime Hora = 0;
  int32_t Valor = 0;
};

struct TDiaProducao {
  TDateTime Data = 0;  // the day at 00:00
  int64_t ParcialPacotes = 0;
  int64_t ParcialIgnicao = 0, ParcialMotor = 0, ParcialAltaRotacao = 0, ParcialMovimentacao = 0;  // seconds
  std::vector<TBarra> Pacotes;  // by hour, with a zero bar at each hour that has only hour-meter rows
  // By hour: ignition and engine minutes (0 where a kind has no counter at that hour).
  struct THorimetro {
    TDateTime Hora = 0;
    int32_t IgnicaoMinutos = 0, MotorMinutos = 0;
  };
  std::vector<THorimetro> Horimetros;
};

// Every day from the start's day while the day begins before the end (at least one): a period
// ending at 00:00 does not touch that day.
std::vector<TDiaProducao> Dias(const ServidorDataBase_Intf::TRelatorioEstatisticoProducaoEncharutador& r,
                               TDateTime inicio, TDateTime fim);

// Seconds as "hh:nn:ss" below a day; from 24 hours on, as hours, minutes and seconds without
// leading zeros ("25:1:1").
std::string TextoTempo(int64_t segundos);

}  // namespace cliente::producao
