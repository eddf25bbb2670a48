#pragma once
// The fleet availability report's step: where a test holds a run to watch a client follow it.
#include <cstdint>
#include <functional>

namespace dbclient {

// Called by every availability run at the start of each item (operation or control group), once
// its progress is published: a test holds a run there while a client polls it. The program sets
// none.
using TEtapaDisponibilidade = std::function<void(int32_t item, int32_t total)>;
void DefinirEtapaDisponibilidade(TEtapaDisponibilidade etapa);

}  // namespace dbclient
