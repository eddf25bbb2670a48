#pragma once
// The integration routes' rules, without the window: the route list's status and search filters,
// and per ticked route its customers (registers) visited and not visited, the activities the
// driver reported at each with their partial times and kilometres, the customers visited out of
// the planned order and the kilometres of the period; the report's distance and partial-time
// texts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"

namespace cliente::rotastabdinamica {

// "Finalizados" "FIM", "Ativos" "INI", "Pendentes" "NIN", "Todos" (and anything else) none.
std::string StatusDoTipo(const std::string& tipo);

// The route list's filter: the status alone, or with a search text the status (none for
// "Todos") and the text anywhere in the sector or the vehicle's identifier. Empty: no filter.
std::string FiltroRotas(const std::string& status, const std::string& busca);

// A register of the route's dynamic tables, in the server's (the planned) order.
struct TRegistro {
  int64_t Codigo = 0;
  int32_t CodigoItinerario = 0, Latitude = 0, Longitude = 0;
  std::string ValorRetorno, TextoExibicao, TextoRelatorio, TextoDescricaoRelatorio;
  std::optional<TDateTime> DataHora;  // the register's first macro
  int64_t CodigoRegistro = 0;
  int32_t RegistroMacro = 0;
};

// A macro answering a register.
struct TMacro {
  int64_t Codigo = 0;
  int32_t CodigoVeiculo = 0, CodigoDispositivo = 0;
  TDateTime DataHora = 0;
  int32_t Hodometro = 0;
  std::string Descricao, DescricaoAtividade;
  int64_t CodigoRegistro = 0;
  std::optional<double> FatorCalibragem;
  int32_t PulsosAcumulados = 0;
  double HodometroPulsos = 0;
};

struct TAtividade {
  TMacro Macro;
  double DataHoraParcial = 0;  // days
  int32_t HodometroParcial = 0;
  std::optional<double> HodometroCalc, HodometroCalcParcial;  // none without a calibration factor
};

struct TForaDeOrdem {
  int32_t CodigoItinerario = 0;
  std::string Descricao, ValorRetorno;
  TDateTime DataHora = 0;
};

struct TRota {
  int32_t Codigo = 0;
  TDateTime DataAtivacao = 0;
  int32_t Hodometro = 0;  // the route's starting odometer
};

struct TRelatorioRota {
  std::vector<TRegistro> Visitados, NaoVisitados;
  std::vector<TAtividade> Atividades;
  std::vector<TForaDeOrdem> ForaDeOrdem;
  double HodometroRel = 0;  // kilometres of the period
};

// The route's registers as the server gives them; `macros` fetches a visited register's macros.
TRelatorioRota MontarRota(const TRota& rota, const std::vector<TRegistro>& registros,
                          const std::function<std::vector<TMacro>(int64_t codigoRegistro)>& macros);

// Whole kilometres followed by "  Km" ("12  Km"); none reads 0.
std::string FormatarDistancia(std::optional<double> km);
// "1:05 mim".
std::string TextoTempoParcial(double dias);

}  // namespace cliente::rotastabdinamica
