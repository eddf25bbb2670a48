// The terminal images of the remote data terminals without the toolkit: their node kinds ("FN" a
// menu, "CP" a field, "VV" a field's valid value), the tree captions, the position limit of the
// node dialogs and the placing of a node on the position code of the macro trees
// (cliente/macros/uArvoreMacros2.h). An image renumbers only where a node is put: an insert or a
// move into a taken place shifts the later siblings one place, each with its subtree; a delete
// leaves the gap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cliente/macros/uArvoreMacros2.h"

namespace cliente::macros::imagens {

enum class TipoNoImagemTR { Raiz, Funcao, Campo, ValorValido };

// The stored TIPO ("FN", "CP", "VV"); nothing for any other text.
std::optional<TipoNoImagemTR> TipoNoImagemDeTexto(std::string_view tipo);
std::string TextoTipoNoImagem(TipoNoImagemTR tipo);
// "Função", "Campo", "Valor Válido" (the delete question); "" for the root.
std::string PalavraTipoNoImagem(TipoNoImagemTR tipo);
// "01.01 - CAMPO: Nome [Texto]": the dotted position, the kind in upper case, the description
// and, for a field, its registry field's type. The root shows its description alone.
std::string LegendaNoImagemTR(TipoNoImagemTR tipo, std::string_view posicao, std::string_view descricao,
                              std::string_view tipoDado);
// A dialog's typed position (dotted) past its limit (dotted, empty: none), compared as text.
bool PosicaoAcimaDoLimite(std::string_view digitada, std::string_view limite);

struct TNoImagemTR {
  int64_t Codigo = 0;
  std::string Posicao;
};

// The live nodes of one image by position, to place new and moved ones. Every change of a node's
// position is announced to the caller's table (TArvoreMacros2::AoMudarPosicao).
class TPosicoesImagemTR {
public:
  // EPosicaoMacro when two live nodes share a position or one is malformed.
  explicit TPosicoesImagemTR(const std::vector<TNoImagemTR>& nos);
  void DefinirAoMudarPosicao(TArvoreMacros2::AoMudarPosicao f) { arvore_.DefinirAoMudarPosicao(std::move(f)); }

  // The next free child place of pai ("01" for the first function); EPosicaoMacro past "99".
  std::string PosicaoProposta(std::string_view pai) const { return arvore_.PosicaoProposta(pai); }
  std::string UltimaPosicaoFilha(std::string_view pai) const { return arvore_.UltimaPosicaoFilha(pai); }
  bool Ocupada(std::string_view posicao) const { return arvore_.NoEm(posicao) != nullptr; }

  // The typed position of a node under pai, or why it is refused: not pairs of digits "01".."99",
  // or not a child of pai.
  static std::optional<std::string> ConferirPosicao(std::string_view posicao, std::string_view pai);
  // A new node under pai at n: a free place takes it as it is; a taken one is freed by moving the
  // new node there from the proposed place, the siblings from n on shifting one place.
  void Inserir(int64_t codigo, std::string_view pai, std::string_view n);
  // The node at o to n among its siblings, the siblings between shifting one place, every
  // subtree following its node.
  void Mover(std::string_view o, std::string_view n);
  // The node at d and its subtree (codes, in position order); the siblings keep their places.
  std::vector<int64_t> Apagar(std::string_view d);

  std::vector<TNoImagemTR> Nos() const;

private:
  TArvoreMacros2 arvore_;
};

}  // namespace cliente::macros::imagens
