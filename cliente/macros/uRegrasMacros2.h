// The macro tree's rules without the toolkit: the checks a tree passes before it is saved, and
// those of the node, name and clone dialogs (positions typed, limits, the field's description
// and mask). Each check answers the message that refuses, or nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cliente/macros/uArvoreMacros2.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::macros {

inline constexpr size_t kMaximoFuncoes = 30;
inline constexpr size_t kMaximoRegrasPorNo = 520;
inline constexpr size_t kMaximoValoresPorCampo = 80;
inline constexpr size_t kMaximoMascara = 20;

// Whether a sector status releases a flag of that type ("OUT" logout, "CON" query, "RET" the
// query's answer).
using TemFlagStatus = std::function<bool(int64_t status, std::string_view tipo)>;

// The checks before a save, in their order; the first that fails answers its message.
std::optional<std::string> ConferirArvoreAntesDeGravar(const TArvoreMacros2& arvore, const TemFlagStatus& temFlag);

// Whether a tree in force must be saved as a revision: a node added or removed, or a field of a
// node changed other than its code, its type's description, its expanded mark, its foreign key
// and the header's status; a node's status counts only when the old or the new one releases an
// equipment flag; any change of the visibility rules counts. Query rules and dynamic tables
// alone do not: they are saved in place.
bool AlteracaoSignificativa(const std::vector<tabelas::Alteracao>& alteracoesNos, bool regrasAlteradas,
                            const std::function<bool(int64_t status)>& statusComFlagEquipamento);

// The node dialogs' description: accented letters folded, "+-/*.\" to "_".
std::string DobrarDescricaoNo(std::string_view texto);
// A typed position on the dialog's mask ("00.00", "00.00.00"): its digits from the left into the
// mask's places, the missing ones "0".
std::string AplicarMascaraPosicao(std::string_view texto, std::string_view mascara);
// Level by level, whether the typed position passes the limit.
bool PosicaoAcimaDoLimite(std::string_view posicao, std::string_view limite);

struct TConferenciaCampo {
  std::optional<std::string> Mensagem;
  int TamanhoMinimo = 0;  // corrected to the mask's length when the mask is shorter
};

// Function dialog: the typed position (one digit gets a leading "0") against the limit.
std::optional<std::string> ConferirFuncao(std::string_view descricao, std::string_view posicao,
                                          std::string_view limite);
// Field dialog (position already on its mask, dotted limit).
TConferenciaCampo ConferirCampo(bool temTabela, bool temCampo, std::string_view descricao, std::string_view mascara,
                                int tamanhoMinimo, std::string_view posicao, std::string_view limite);
std::optional<std::string> ConferirValorValido(std::string_view posicao, std::string_view valor,
                                               std::string_view descricao, std::string_view limite);
// Macro name: not empty, no other tree of the list with it ignoring case (its own name kept).
std::optional<std::string> ConferirNomeMacro(std::string_view nome, std::string_view nomeAtual,
                                             const std::vector<std::string>& nomes);
// Clone dialog: a source chosen, a new name, not one of the list's.
std::optional<std::string> ConferirClonagem(bool origemEscolhida, std::string_view nome,
                                            const std::vector<std::string>& nomes);

}  // namespace cliente::macros
