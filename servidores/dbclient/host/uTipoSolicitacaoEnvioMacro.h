#pragma once
// The requests the macro sending worker queues: a terminal that reported the tree it holds
// (broker "EnviarMacro") and a vehicle whose macro changed (primary operation or its macro).
#include <cstdint>
#include <string>
#include <variant>

namespace dbclient {

// A terminal's report: the tree is sent when the database holds another one for it.
struct TTipoSolicitacaoEnvioMacro {
  uint8_t Tipo = 0;
  std::string NumeroSerie;
  std::string Versao;
  std::string Origem;  // who asked, for the log
  int32_t CRC = 0;
};

// A vehicle's macro: sent to the vehicle's terminal whatever it holds.
struct TTipoSolicitacaoEnvioMacroClient {
  uint8_t Tipo = 1;
  std::string Origem;
  int32_t CodigoVeiculo = 0;
  int32_t CodigoMacro = 0;
};

using TSolicitacaoEnvioMacro = std::variant<TTipoSolicitacaoEnvioMacro, TTipoSolicitacaoEnvioMacroClient>;

// One line naming the request, for the log.
std::string DescreverSolicitacao(const TSolicitacaoEnvioMacro& s);

}  // namespace dbclient
