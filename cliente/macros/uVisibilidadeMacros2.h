// What one node of a macro tree does to the visibility of the others, edited without the
// toolkit: its four flags and its targets (visible, or invisible when its visibility is
// complementary), kept in a TArvoreMacros2, with the journal that puts everything back as it
// was when the edit is abandoned.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cliente/macros/uArvoreMacros2.h"

namespace cliente::macros {

struct TFlagsVisibilidade {
  bool NovaVisibilidade = false;
  bool SalvarVisibilidadeAtual = false;
  bool RestaurarVisibilidadeAnterior = false;
  bool VisibilidadeComplementar = false;
  bool operator==(const TFlagsVisibilidade&) const = default;
};

// One target of the edited node.
struct TVisibilidadeComplementar {
  bool Invisivel = false;
  std::string Posicao;
};

class TEdicaoVisibilidade {
public:
  // novaChave gives the code of each rule added (a temporary key of the caller's table).
  TEdicaoVisibilidade(TArvoreMacros2& arvore, int64_t codigoNo, TFlagsVisibilidade flags,
                      std::function<int64_t()> novaChave);

  bool Visivel(std::string_view posicao) const;
  bool Invisivel(std::string_view posicao) const;
  // The node's targets, by position descending.
  std::vector<TVisibilidadeComplementar> Alvos() const;

  // "Visível": removes the visible target (refused, with its message, while a visible target
  // lies below it on a node that is not complementary) or adds it, with its ancestors on a node
  // that is not complementary.
  std::optional<std::string> AlternarVisivel(std::string_view posicao);
  // "Invisível" (complementary node): adds or removes the invisible target.
  void AlternarInvisivel(std::string_view posicao);

  const TFlagsVisibilidade& Flags() const { return flags_; }
  void DefinirNovaVisibilidade(bool v) { flags_.NovaVisibilidade = v; }
  // Saving the current visibility and restoring the previous one exclude each other.
  void DefinirSalvarVisibilidadeAtual(bool v);
  void DefinirRestaurarVisibilidadeAnterior(bool v);
  // Switched off, every invisible target goes.
  void DefinirVisibilidadeComplementar(bool v);

  bool AlvoAlterado() const { return !diario_.empty(); }
  bool FlagsAlteradas() const { return !(flags_ == flagsIniciais_); }
  // The flags and every touched target's rules exactly as they were.
  void Reverter();

private:
  void Registrar(const std::string& posicao);
  // The position's rule takes the mark, or a new rule is added with it.
  void Marcar(const std::string& posicao, bool invisivel);

  TArvoreMacros2& arvore_;
  int64_t codigo_;
  TFlagsVisibilidade flags_, flagsIniciais_;
  std::function<int64_t()> novaChave_;
  std::map<std::string, std::vector<TRegraVisibilidade>> diario_;  // the rules a position had
};

}  // namespace cliente::macros
