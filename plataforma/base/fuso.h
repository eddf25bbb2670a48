#pragma once
// The zone whose clock is "the server's local time". Units, logs and stored local times must
// read the same whatever zone the host was installed with, so each program sets it from its
// settings at start ([Configuracoes] FusoHorario, an IANA name from tzdata).
#include <string>
#include <string_view>

namespace plataforma {

inline constexpr std::string_view kFusoHorarioPadrao = "America/Sao_Paulo";

// Makes `nome` the process's local zone (Agora(), log stamps, LocalParaUTC...). Call it at
// start, before other threads run. Raises EConvertError for a name that is not a zone of the
// installed tzdata (also for names that would leave the zone folder).
void DefinirFusoHorario(std::string_view nome);
// The zone set (empty: the host's).
std::string FusoHorarioAtual();

}  // namespace plataforma
