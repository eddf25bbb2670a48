// The sector status editor's rules without the toolkit: the description's check, the colours
// refused and the values each reaction stores.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cliente::macros {

inline constexpr const char* kMensagemCorPreta =
    "A cor preta não está disponível já que torna ilegível a leitura do campo, por favor altere a cor selecionada";

// An empty description, or one of blanks alone, is refused.
std::optional<std::string> ConferirDescricaoStatus(std::string_view descricao);
// Black (0) makes the sector's text unreadable.
inline bool CorDisponivel(int32_t cor) { return cor != 0; }

// One of the three reactions as its controls hold it.
struct TReacaoStatus {
  bool CorVisivel = true;  // the colour panel (hidden while the status finishes the sector)
  int32_t Cor = 0;
  bool TempoIndeterminado = true;
  double Segundos = 1;
};
inline int32_t CorGravada(const TReacaoStatus& r) { return r.CorVisivel ? r.Cor : 0; }
int32_t TempoGravado(const TReacaoStatus& r);

}  // namespace cliente::macros
