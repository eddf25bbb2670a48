// The trees a sector status's flag change revises, without the toolkit: each live tree with a
// node carrying the status gets a revision of its version (one per version), after the user
// agrees once; a tree in edition of the same version is replaced when the user agrees. A revision
// that fails is named in the summary and the status is not stored.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cliente::macros {

// A live tree of the company ("Macros2.Edita" with code 0).
struct TMacroStatus {
  int64_t Codigo = 0;
  std::string Descricao;
  int64_t Versao = 0;
  std::string Status;  // "E" or "V"
};

// A live node and the status it carries ("Macros2.Conf" with code 0).
struct TNoStatus {
  int64_t CodigoMacro = 0;
  int64_t Status = 0;
};

// One pending change of the status's flags: the status and the deletion mark before and after.
struct TMudancaFlagStatus {
  int64_t CodigoStatus = 0;
  std::string ApagadoAntes, ApagadoDepois;
};

inline constexpr const char* kPerguntaClonarMacros =
    "Todas as Macros que utilizam esse Status serão clonadas automaticamente. Deseja Continuar?";
inline constexpr const char* kPerguntaSubstituirEdicao =
    "Exite uma Macro em Edição com a mesma versão. Deseja Substituir?";

struct TRevisoesStatus {
  bool Cancelado = false;    // the first question answered No: nothing stored, the editor stays
  bool GravarStatus = true;  // false after a failed revision
  std::vector<int64_t> Revisadas;
  std::string Resumo;  // "Macros Clonadas :" and one line per tree; empty when none was touched
};

struct TAcoesRevisaoStatus {
  std::function<bool(const char* pergunta)> Perguntar;
  // The tree in edition of the version becomes "F" (applied at once).
  std::function<void(const TMacroStatus& emEdicao)> Substituir;
  // A revision of the tree; its error, or nothing.
  std::function<std::optional<std::string>(const TMacroStatus& macro)> Revisar;
  // The company's live trees read again after each revision (the later searches see the new
  // revisions); none: the first list stands.
  std::function<std::vector<TMacroStatus>()> Reler;
  // The step the wait dialog shows.
  std::function<void(const char* mensagem)> Mensagem;
};

inline constexpr const char* kMensagemBuscandoElementos = "Buscando Elementos que utilizam essa Flag";
inline constexpr const char* kMensagemVerificando = "Verificando alterações";
inline constexpr const char* kMensagemAtualizando = "Atualizando Macros que utilizam essa Flag";
inline constexpr const char* kMensagemAtualizadas = "Macros Atualizadas";

TRevisoesStatus RevisarMacrosDoStatus(const std::vector<TMudancaFlagStatus>& mudancas, std::vector<TNoStatus> nos,
                                      const std::vector<TMacroStatus>& macros, const TAcoesRevisaoStatus& acoes);

}  // namespace cliente::macros
