#pragma once
// The idleness report's rules, without the window: the minimum worked time in seconds (hours of
// 24 or more split into days), the checks of "Visualizar" in their order with the period they
// give, the "TODAS" item of the two check combos, the checked codes as the filters read them and
// the shift's caption.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/base/datahora.h"

namespace cliente::disponibilidade {

// "hhhh:mm" as seconds; "0000:00" is 0. Nothing when the minutes (or the hours' remainder) do not
// read as a time.
std::optional<int64_t> SegundosMinimos(std::string_view texto);

struct TPedido {
  std::string TempoMinimo = "0000:00";
  bool PorOperacao = true;                                     // "Operação", else "Grupo de Controle"
  bool AlgumMarcado = false;                                   // in the combo of the grouping
  bool NoDia = true;                                           // "No dia de", else "No período de"
  std::string Dia, HoraInicio, HoraFim;                        // "No dia de"
  std::string DataInicial, HoraInicial, DataFinal, HoraFinal;  // "No período de"
};

struct TVerificacao {
  std::string Mensagem;  // empty: every check passed
  std::string Campo;     // the field the window focuses
  TDateTime Inicio = 0, Fim = 0;
  int64_t Segundos = 0;
};

// The checks in their order; the first that fails gives its message and field. When all pass,
// the period (the day form's end on the next day when its start hour is later) and the seconds;
// minutes that do not read give their message after the period's checks.
TVerificacao Verificar(const TPedido& p);

// A click in a check combo whose first item is "TODAS": `marcados` as the click left them,
// `todas` the flag of the combo.
void AplicarTodas(std::vector<bool>& marcados, bool& todas);

// ", "-joined codes of the checked items after "TODAS", starting with a blank (" 3, 7"); empty for
// none.
std::string CodigosMarcados(const std::vector<int32_t>& codigos, const std::vector<bool>& marcados);

// The operations of the groups' (operation, group) pairs in the order given, each run of one
// operation once, ", "-joined.
std::string OperacoesDosGrupos(const std::vector<int32_t>& operacoesOrdenadas);

// A shift's caption: the operation's first 14 characters, " - " and the shift's name.
std::string TextoTurno(const std::string& operacao, const std::string& periodo);

// The wait dialog's message for the operation or group being processed (in lower case).
std::string MensagemProgresso(bool porOperacao, const std::string& operacao);

}  // namespace cliente::disponibilidade
