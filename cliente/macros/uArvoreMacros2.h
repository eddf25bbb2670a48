// The macro tree of the keypad terminals without the toolkit: node types, the position code
// (two-digit levels, "00" the root), the renumbering of insert, move and delete with the
// re-pointing of the visibility rules' targets, and the numbering of versions and revisions.
// The tree editor keeps its node table in step with a TArvoreMacros2; the terminal images use
// the same position code.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cliente/nucleo/uVersaoMacroRepetida.h"

namespace tabelas {
class FonteDados;
}

namespace cliente::macros {

inline constexpr std::string_view kPosicaoRaiz = "00";
// The function every tree has from its creation: its own visibility rules only.
inline constexpr std::string_view kPosicaoVisibilidadeInicial = "01";
inline constexpr std::string_view kDescricaoVisibilidadeInicial = "VISIBILIDADE INICIAL";
// Two decimal digits per level.
inline constexpr int kMaximoFilhos = 99;

// Status letters of a tree's header.
inline constexpr std::string_view kStatusEdicao = "E";
inline constexpr std::string_view kStatusVigente = "V";
inline constexpr std::string_view kStatusFinalizado = "F";

enum class TipoNoMacro2 : char { Macro = 'D', Funcao = 'F', Campo = 'C', ValorValido = 'V' };

// The stored TIPO ("D", "F", "C", "V"); nothing for any other text.
std::optional<TipoNoMacro2> TipoNoDeTexto(std::string_view tipo);
std::string TextoTipoNo(TipoNoMacro2 tipo);
// The type word of captions and hints: "FUNÇÃO", "CAMPO", "VALOR VÁLIDO" ("" for the root).
std::string PalavraTipoNo(TipoNoMacro2 tipo);

// A position refused: a level beyond "99" or below "01", a malformed code, a taken place.
class EPosicaoMacro : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// "030204" -> "03.02.04"; an odd last character is dropped.
std::string FormatarPosicao(std::string_view posicao);
// A typed position: every "." removed.
std::string LerPosicaoDigitada(std::string_view texto);
// Pairs of digits "01".."99", or the root "00".
bool PosicaoValida(std::string_view posicao);
// The position without its last level; "00" for a function.
std::string PosicaoPai(std::string_view posicao);
// The last level moved by k; EPosicaoMacro when it leaves 1..99 (a hundredth child).
std::string DeslocarPosicao(std::string_view posicao, int k);

// One position change of the running operation: the node's final position and the one it had
// when the operation began.
struct TAjustaPosicaoVisibilidade {
  std::string NovaPosicao;
  std::string PosicaoAntiga;
};

struct TNoMacro2 {
  int64_t Codigo = 0;
  std::string Posicao;
  TipoNoMacro2 Tipo = TipoNoMacro2::Funcao;
  // What the checks before saving read.
  std::string Descricao;
  int64_t Status = 0;  // a sector status of the operation, 0 none
  bool RestaurarVisibilidadeAnterior = false;
};

// A rule is tied to its owner by code and to its target by position.
struct TRegraVisibilidade {
  int64_t Codigo = 0;
  int64_t CodigoNo = 0;
  std::string PosicaoAlvo;
  bool Invisivel = false;
};

struct TExclusaoMacro2 {
  std::vector<TNoMacro2> NosApagados;   // the node and its subtree, in position order
  std::vector<int64_t> RegrasApagadas;  // rules of other nodes that aimed into the subtree
  std::string PosicaoSelecionar;        // the parent
};

// The nodes (the root excepted, never stored) and the visibility rules of one tree.
class TArvoreMacros2 {
public:
  // Called with a node's code and new position at each change, so a caller's table follows.
  using AoMudarPosicao = std::function<void(int64_t codigo, const std::string& posicao)>;

  void DefinirAoMudarPosicao(AoMudarPosicao f) { aoMudar_ = std::move(f); }
  void Limpar();
  // EPosicaoMacro on a malformed or taken position.
  void AdicionarNo(TNoMacro2 no);
  void AdicionarRegra(TRegraVisibilidade regra);
  // The rules that match leave the tree; they are answered.
  std::vector<TRegraVisibilidade> RemoverRegras(const std::function<bool(const TRegraVisibilidade&)>& remover);
  // The first rule of a node aimed at a position, to change its mark.
  TRegraVisibilidade* RegraPara(int64_t codigoNo, std::string_view alvo);

  const TNoMacro2* NoEm(std::string_view posicao) const;
  // Pre-order: by position as strings.
  std::vector<TNoMacro2> Nos() const;
  const std::vector<TRegraVisibilidade>& Regras() const { return regras_; }
  size_t QuantidadeNos() const { return nos_.size(); }

  // The parent's last child, or "00" (root) / parent + "00" when it has none.
  std::string UltimaPosicaoFilha(std::string_view pai) const;
  // The place of a new last child; EPosicaoMacro for a hundredth.
  std::string PosicaoProposta(std::string_view pai) const;

  // The subtree below prefix a (not a itself) moves below b.
  void RenomearDescendentes(std::string_view a, std::string_view b);
  // The node at o moves to n among the children of pai, the siblings between shifting one place.
  void MoverPosicao(std::string_view o, std::string_view n, std::string_view pai);
  // A new node under pai (its Posicao is not read), written as its last child and then moved to
  // n (empty: stays last); the visibility targets are re-pointed. Returns its final position.
  std::string Inserir(TNoMacro2 no, std::string_view pai, std::string_view n);
  // Moves a node (edit with a new position) and re-points the targets.
  void Mover(std::string_view o, std::string_view n);
  // Deletes d with its subtree and its rules, the rules aiming into it, closes the gap and
  // re-points the targets.
  TExclusaoMacro2 Apagar(std::string_view d);

  // The position changes recorded since the last AjustarPosicoesVisibilidade.
  const std::vector<TAjustaPosicaoVisibilidade>& Ajustes() const { return ajustes_; }
  // Each rule whose target is the old side of a recorded change takes its new side; the codes
  // of the rules rewritten are returned and the record is emptied.
  std::vector<int64_t> AjustarPosicoesVisibilidade();

private:
  using Mapa = std::map<std::string, TNoMacro2, std::less<>>;
  void Registrar(const std::string& antiga, const std::string& nova);
  // The node at de and its subtree move to para.
  void MoverComSubarvore(std::string_view de, std::string_view para);
  // One node under its new position, the change recorded and announced.
  void Reinserir(Mapa::node_type h, const std::string& antiga, const std::string& nova);
  std::vector<std::string> Irmaos(std::string_view pai, size_t tamanho) const;

  Mapa nos_;
  std::vector<TRegraVisibilidade> regras_;
  std::vector<TAjustaPosicaoVisibilidade> ajustes_;
  std::unordered_map<std::string, size_t> ajustePorNova_;
  AoMudarPosicao aoMudar_;
  std::vector<Mapa::node_type> rascunho_;  // a subtree being re-keyed
};

// Version and revision numbers of a tree over the application server's tables:
// "Macros2.Versao" (highest version of every tree, deleted ones included), "Macros2.CRC" (highest
// revision of a version) and "Macros2.Edita.GerarChave" (the next header code).
struct TNumeracaoMacro2 {
  int64_t Codigo = 0;
  int64_t Versao = 0;
  int64_t Crc = 0;
};
// A new tree: the next version, revision 1, a fresh code.
TNumeracaoMacro2 NumeracaoNovaMacro(const std::shared_ptr<tabelas::FonteDados>& fonte);
// A revision of versao: the same version, the next revision (code left 0: the clone's server key).
TNumeracaoMacro2 NumeracaoRevisao(const std::shared_ptr<tabelas::FonteDados>& fonte, int64_t versao);
// Runs gravar with fresh numbers, and once more with numbers read again when another client
// stored the same pair in between; any other failure, or a second clash, is raised.
void GravarComNumeracao(const std::function<TNumeracaoMacro2()>& numerar,
                        const std::function<void(const TNumeracaoMacro2&)>& gravar);

}  // namespace cliente::macros
