#pragma once
// The bytes of a device command: the pending-command text (lines "name=value", CR separated:
// TimeOut, TotalParametros, then five lines per parameter) encoded as the unit expects, and the
// AVL unit's additions per command identifier. Failures raise; the command thread decides what
// a failed conversion means for the command.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/base/datahora.h"

// Text after the first "=" up to the next CR; the line (CR included) leaves the text.
std::string ProximoValor(std::string& texto);
std::string RemoverAcentos(std::string_view utf8);
// "a:b" as a / b; a missing or unreadable part counts as 1.
double FatorFracao(std::string_view texto);
// "P" rounds down, anything else up.
long long Arredondar(double valor, std::string_view tipo);
// "h:mm" as minutes; other texts unchanged.
std::string HoraParaMinutos(const std::string& texto);
// Moves a date of a unit with the GPS week-number rollover: back 1024 weeks, forward 100 years.
TDateTime AjustarWeekNumberRollover(TDateTime data);

struct TComandoCodificado {
  std::string Dados;             // bytes for the unit
  TDateTime TempoReconexao = 0;  // the TimeOut line
};
// The TimeOut line of the pending-command text (2 minutes when unreadable).
TDateTime LerTempoReconexao(std::string parametros);
// The generic parameter encoding.
TComandoCodificado CodificarParametros(std::string parametros, bool weekNumberRollover);

// The store's message data of a history download ("getDadosMensagem"): none when it did not come.
struct TDadosMensagemComando {
  std::string Dados;
  int OffSet = 0;
};
using TBuscarDadosMensagem = std::function<std::optional<TDadosMensagemComando>()>;

// The AVL unit's bytes for one command identifier. Parametros and InformacaoAdicional are the
// pending item's texts (UTF-8; bytes for the unit are their Windows-1252 characters).
TComandoCodificado CodificarComandoZORO(const std::string& identificadorComando, const std::string& parametros,
                                        const std::string& informacaoAdicional, bool weekNumberRollover,
                                        const TBuscarDadosMensagem& buscarDadosMensagem);
