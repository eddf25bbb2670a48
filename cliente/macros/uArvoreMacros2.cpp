/*
 * Keeps a macro tree as a map from position code to node, so that renumbering means re-keying map
 * entries. Insert, move and delete shift nodes through MoverComSubarvore and Reinserir, which
 * record each change and tell the callback. AjustarPosicoesVisibilidade then re-points the rules
 * from that record and empties it; after a direct MoverPosicao or RenomearDescendentes that call
 * is left to the caller. The functions at the end read version numbers from the server tables and
 * repeat a save once when its numbers clash.
 */
#include "cliente/macros/uArvoreMacros2.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "plataforma/tabelas/tabela.h"

namespace cliente::macros {

namespace {

// A text counts as beginning with itself, which Apagar relies on to take the node along with its
// descendants.
bool ComecaCom(std::string_view texto, std::string_view prefixo) {
  return texto.size() >= prefixo.size() && texto.compare(0, prefixo.size(), prefixo) == 0;
}

// Reads the last level as a number: "0312" gives 12. A parking place ending in "~~" is refused
// here, so it can't be shifted by DeslocarPosicao.
int NivelFinal(std::string_view posicao) {
  if (posicao.size() < 2 || !std::isdigit(static_cast<unsigned char>(posicao[posicao.size() - 2])) ||
      !std::isdigit(static_cast<unsigned char>(posicao.back())))
    throw EPosicaoMacro(fmt::format("Posição inválida: \"{}\"", posicao));
  return (posicao[posicao.size() - 2] - '0') * 10 + (posicao.back() - '0');
}

}  // namespace

std::optional<TipoNoMacro2> TipoNoDeTexto(std::string_view tipo) {
  if (tipo == "D") return TipoNoMacro2::Macro;
  if (tipo == "F") return TipoNoMacro2::Funcao;
  if (tipo == "C") return TipoNoMacro2::Campo;
  if (tipo == "V") return TipoNoMacro2::ValorValido;
  return std::nullopt;
}

// Each enumerator's value is its stored letter, so Campo gives "C" without a table. A new type
// needs its letter there and a line in TipoNoDeTexto.
std::string TextoTipoNo(TipoNoMacro2 tipo) { return std::string(1, static_cast<char>(tipo)); }

std::string PalavraTipoNo(TipoNoMacro2 tipo) {
  switch (tipo) {
    case TipoNoMacro2::Funcao: return "FUNÇÃO";
    case TipoNoMacro2::Campo: return "CAMPO";
    case TipoNoMacro2::ValorValido: return "VALOR VÁLIDO";
    case TipoNoMacro2::Macro: break;
  }
  return {};
}

std::string FormatarPosicao(std::string_view posicao) {
  std::string r;
  for (size_t i = 0; i + 1 < posicao.size(); i += 2) {
    if (!r.empty()) r += '.';
    r.append(posicao.substr(i, 2));
  }
  return r;
}

std::string LerPosicaoDigitada(std::string_view texto) {
  std::string r;
  for (char c : texto)
    if (c != '.') r += c;
  return r;
}

// The root is accepted before the loop because a "00" level is refused anywhere else: "0300" is
// invalid, since that is what UltimaPosicaoFilha answers for a parent without children.
bool PosicaoValida(std::string_view posicao) {
  if (posicao == kPosicaoRaiz) return true;
  if (posicao.empty() || posicao.size() % 2 != 0) return false;
  for (size_t i = 0; i < posicao.size(); i += 2) {
    if (!std::isdigit(static_cast<unsigned char>(posicao[i])) ||
        !std::isdigit(static_cast<unsigned char>(posicao[i + 1])))
      return false;
    if (posicao[i] == '0' && posicao[i + 1] == '0') return false;
  }
  return true;
}

std::string PosicaoPai(std::string_view posicao) {
  if (posicao.size() <= 2) return std::string(kPosicaoRaiz);
  return std::string(posicao.substr(0, posicao.size() - 2));
}

// "0309" moved by 1 gives "0310", and "0300" gives "0301", the first child. The two-digit padding
// matters: it makes the order of the strings the order of the numbers, on which the map and the
// comparisons in MoverPosicao depend.
std::string DeslocarPosicao(std::string_view posicao, int k) {
  const int v = NivelFinal(posicao) + k;
  if (v > kMaximoFilhos)
    throw EPosicaoMacro(fmt::format("Limite de {} itens por nível atingido em \"{}\"!", kMaximoFilhos,
                                    FormatarPosicao(PosicaoPai(posicao) == kPosicaoRaiz ? "00" : PosicaoPai(posicao))));
  if (v < 1) throw EPosicaoMacro(fmt::format("Posição inválida: \"{}\"", FormatarPosicao(posicao)));
  return fmt::format("{}{:02d}", posicao.substr(0, posicao.size() - 2), v);
}

// ---- the tree

void TArvoreMacros2::Limpar() {
  // The callback stays set and is not told about the nodes dropped.
  nos_.clear();
  regras_.clear();
  ajustes_.clear();
  ajustePorNova_.clear();
}

// Neither records nor announces the position, so loading a tree leaves no adjustments behind;
// Inserir makes the announcement itself.
void TArvoreMacros2::AdicionarNo(TNoMacro2 no) {
  if (no.Posicao == kPosicaoRaiz || !PosicaoValida(no.Posicao))
    throw EPosicaoMacro(fmt::format("Posição inválida: \"{}\"", no.Posicao));
  std::string chave = no.Posicao;
  if (!nos_.emplace(std::move(chave), std::move(no)).second)
    throw EPosicaoMacro(fmt::format("Posição repetida: \"{}\"", FormatarPosicao(chave)));
}

void TArvoreMacros2::AdicionarRegra(TRegraVisibilidade regra) { regras_.push_back(std::move(regra)); }

std::vector<TRegraVisibilidade> TArvoreMacros2::RemoverRegras(
    const std::function<bool(const TRegraVisibilidade&)>& remover) {
  std::vector<TRegraVisibilidade> r;
  std::erase_if(regras_, [&](const TRegraVisibilidade& regra) {
    if (!remover(regra)) return false;
    r.push_back(regra);
    return true;
  });
  return r;
}

// The pointer goes into the rules vector, so adding or removing rules may invalidate it.
TRegraVisibilidade* TArvoreMacros2::RegraPara(int64_t codigoNo, std::string_view alvo) {
  for (auto& r : regras_)
    if (r.CodigoNo == codigoNo && r.PosicaoAlvo == alvo) return &r;
  return nullptr;
}

// The pointer survives a renumbering, because re-keying moves the map node without copying it, but
// not the deletion of its node.
const TNoMacro2* TArvoreMacros2::NoEm(std::string_view posicao) const {
  auto it = nos_.find(posicao);
  return it == nos_.end() ? nullptr : &it->second;
}

// These are copies. A prefix sorts before longer strings, so a parent comes right before its
// subtree: "03", "0301", "04".
std::vector<TNoMacro2> TArvoreMacros2::Nos() const {
  std::vector<TNoMacro2> r;
  r.reserve(nos_.size());
  for (const auto& [p, no] : nos_) r.push_back(no);
  return r;
}

std::string TArvoreMacros2::UltimaPosicaoFilha(std::string_view pai) const {
  const bool raiz = pai == kPosicaoRaiz;
  const std::string_view prefixo = raiz ? std::string_view() : pai;
  const size_t tamanho = prefixo.size() + 2;
  // The greatest child is the last key of length+2 under the prefix: walk back from the end of
  // the prefix's range past the deeper descendants.
  std::string fim = std::string(prefixo) + "\x7f";
  // "\x7f" sorts after the digits and after "~", so this is the end of the parent's range. With
  // "0301", "0302" and "030201" under "03", the step back meets "030201", which is cut to "0302".
  auto it = nos_.lower_bound(fim);
  std::string ultima;
  while (it != nos_.begin()) {
    --it;
    if (!ComecaCom(it->first, prefixo)) break;
    if (it->first.size() == tamanho) {
      ultima = it->first;
      break;
    }
    // A descendant: its child-level ancestor is the greatest child.
    if (it->first.size() > tamanho) {
      ultima = it->first.substr(0, tamanho);
      break;
    }
  }
  // With no child found, the made-up level "00" lets PosicaoProposta add 1 and get "01" without a
  // special case.
  if (!ultima.empty()) return ultima;
  return raiz ? std::string(kPosicaoRaiz) : std::string(pai) + "00";
}

std::string TArvoreMacros2::PosicaoProposta(std::string_view pai) const {
  return DeslocarPosicao(UltimaPosicaoFilha(pai), 1);
}

// Looks the node up by its current position, so several steps of one node collapse into one entry:
// "02" to "06" and then "06" to "04" leaves "02" to "04". The old side is never rewritten.
void TArvoreMacros2::Registrar(const std::string& antiga, const std::string& nova) {
  if (auto it = ajustePorNova_.find(antiga); it != ajustePorNova_.end()) {
    const size_t i = it->second;
    ajustes_[i].NovaPosicao = nova;
    // The entry is re-keyed in place: a move touches every node of the subtrees it shifts.
    auto h = ajustePorNova_.extract(it);
    h.key() = nova;
    ajustePorNova_.insert(std::move(h));
    return;
  }
  if (ajustes_.empty()) {
    ajustes_.reserve(nos_.size());
    ajustePorNova_.reserve(nos_.size());
  }
  // The index stays right because entries are only appended until both containers are cleared
  // together.
  ajustes_.push_back({nova, antiga});
  ajustePorNova_.emplace(nova, ajustes_.size() - 1);
}

// Takes the whole subtree out of the map before putting anything back, so the walk can't meet keys
// it has just renamed. The node at a itself is skipped by upper_bound.
void TArvoreMacros2::RenomearDescendentes(std::string_view a, std::string_view b) {
  // The scratch vector is a member to reuse its memory. The callback runs while it is in use, so a
  // callback must not start another move on this tree.
  auto& subarvore = rascunho_;
  subarvore.clear();
  for (auto it = nos_.upper_bound(a); it != nos_.end() && ComecaCom(it->first, a);)
    subarvore.push_back(nos_.extract(it++));
  for (size_t i = 0; i < subarvore.size(); ++i) {
    auto& h = subarvore[i];
    const std::string antiga = h.key();
    std::string nova;
    nova.reserve(antiga.size() - a.size() + b.size());
    // With a "03" and b "05", "030201" becomes "050201".
    nova.append(b).append(antiga, a.size());
    if (nos_.contains(nova)) {
      // Those not moved yet go back where they were.
      for (size_t j = i; j < subarvore.size(); ++j) nos_.insert(std::move(subarvore[j]));
      throw EPosicaoMacro(fmt::format("Posição repetida: \"{}\"", FormatarPosicao(nova)));
    }
    Reinserir(std::move(h), antiga, nova);
  }
}

// Keeps the map key and the node's Posicao equal. The caller must have made sure that nova is
// free, since inserting a handle under a taken key would not store the node.
void TArvoreMacros2::Reinserir(Mapa::node_type h, const std::string& antiga, const std::string& nova) {
  Registrar(antiga, nova);
  h.key() = nova;
  h.mapped().Posicao = nova;
  // Read before the handle is moved away. The callback comes after the insertion, so NoEm already
  // finds the node at its new place.
  const int64_t codigo = h.mapped().Codigo;
  nos_.insert(std::move(h));
  if (aoMudar_) aoMudar_(codigo, nova);
}

void TArvoreMacros2::MoverComSubarvore(std::string_view de, std::string_view para) {
  auto it = nos_.find(de);
  if (it == nos_.end()) throw EPosicaoMacro(fmt::format("Posição inexistente: \"{}\"", FormatarPosicao(de)));
  if (nos_.contains(para)) throw EPosicaoMacro(fmt::format("Posição repetida: \"{}\"", FormatarPosicao(para)));
  // Copied first, as de could be a view of the very key that is about to be rewritten.
  const std::string antiga(de);
  const std::string nova(para);
  Reinserir(nos_.extract(it), antiga, nova);
  RenomearDescendentes(antiga, nova);
}

// Returns copies in ascending order, so callers can move nodes while going through the list. The
// length test leaves out the parent and deeper descendants.
std::vector<std::string> TArvoreMacros2::Irmaos(std::string_view pai, size_t tamanho) const {
  const std::string_view prefixo = pai == kPosicaoRaiz ? std::string_view() : pai;
  std::vector<std::string> r;
  for (auto it = nos_.lower_bound(prefixo); it != nos_.end() && ComecaCom(it->first, prefixo); ++it)
    if (it->first.size() == tamanho) r.push_back(it->first);
  return r;
}

void TArvoreMacros2::MoverPosicao(std::string_view o, std::string_view n, std::string_view pai) {
  if (o == n) return;
  // A typed place under another parent would take the node out of its siblings (leaving a gap
  // there) and could meet a taken place halfway through the shifts.
  if (o.size() != n.size() || !PosicaoValida(n) || PosicaoPai(n) != PosicaoPai(o) || PosicaoPai(o) != pai)
    throw EPosicaoMacro(fmt::format("Posição inválida: \"{}\"", FormatarPosicao(n)));
  const std::string origem(o), destino(n);
  const auto irmaos = Irmaos(pai, origem.size());
  // The node waits one place after the last child while its siblings shift, so that no two nodes
  // ever share a place (a sibling moving down takes o itself); beside a 99th child that place
  // has no two-digit name, so the node waits under one no position code can begin with.
  const std::string ultima = UltimaPosicaoFilha(pai);
  const std::string estacionamento =
      NivelFinal(ultima) < kMaximoFilhos ? DeslocarPosicao(ultima, 1) : ultima.substr(0, ultima.size() - 2) + "~~";
  // With children "01" to "05", moving "04" to "02" parks it at "06", then shifts "03" to "04" and
  // "02" to "03", and ends with "06" to "02". The callback is told of the parking place too.
  MoverComSubarvore(origem, estacionamento);
  if (destino < origem) {
    // Downwards from the one just before o.
    for (auto it = irmaos.rbegin(); it != irmaos.rend(); ++it)
      if (*it >= destino && *it < origem) MoverComSubarvore(*it, DeslocarPosicao(*it, 1));
  } else {
    // Ascending order, so each sibling lands on the place just vacated: for "02" to "04", first
    // "03" goes to "02", then "04" to "03".
    for (const auto& s : irmaos)
      if (s > origem && s <= destino) MoverComSubarvore(s, DeslocarPosicao(s, -1));
  }
  MoverComSubarvore(estacionamento, destino);
}

// PosicaoProposta throws for a full parent before anything is added. When n is empty the
// destination equals the proposal and MoverPosicao returns at once.
std::string TArvoreMacros2::Inserir(TNoMacro2 no, std::string_view pai, std::string_view n) {
  const std::string proposta = PosicaoProposta(pai);
  const int64_t codigo = no.Codigo;
  no.Posicao = proposta;
  AdicionarNo(std::move(no));
  if (aoMudar_) aoMudar_(codigo, proposta);
  const std::string destino = n.empty() ? proposta : std::string(n);
  MoverPosicao(proposta, destino, pai);
  AjustarPosicoesVisibilidade();
  return destino;
}

void TArvoreMacros2::Mover(std::string_view o, std::string_view n) {
  MoverPosicao(o, n, PosicaoPai(o));
  AjustarPosicoesVisibilidade();
}

TExclusaoMacro2 TArvoreMacros2::Apagar(std::string_view d) {
  TExclusaoMacro2 r;
  const std::string alvo(d);
  const std::string pai = PosicaoPai(alvo);
  for (auto it = nos_.lower_bound(alvo); it != nos_.end() && ComecaCom(it->first, alvo);) {
    r.NosApagados.push_back(it->second);
    it = nos_.erase(it);
  }
  if (r.NosApagados.empty()) throw EPosicaoMacro(fmt::format("Posição inexistente: \"{}\"", FormatarPosicao(d)));
  std::vector<int64_t> codigos;
  for (const auto& no : r.NosApagados) codigos.push_back(no.Codigo);
  // Sorted for the binary searches below.
  std::sort(codigos.begin(), codigos.end());
  // The deleted nodes' own rules go with them; the others' rules aiming into the subtree go too.
  std::erase_if(regras_, [&](const TRegraVisibilidade& regra) {
    // These rules go unreported; RegrasApagadas lists only the rules of surviving nodes.
    if (std::binary_search(codigos.begin(), codigos.end(), regra.CodigoNo)) return true;
    if (ComecaCom(regra.PosicaoAlvo, alvo)) {
      r.RegrasApagadas.push_back(regra.Codigo);
      return true;
    }
    return false;
  });
  // The rules aiming at the deleted places had to go first, because the places are reused: after
  // "02" is deleted, "03" becomes "02" and "0301" becomes "0201".
  for (const auto& s : Irmaos(pai, alvo.size()))
    if (s > alvo) MoverComSubarvore(s, DeslocarPosicao(s, -1));
  AjustarPosicoesVisibilidade();
  r.PosicaoSelecionar = pai;
  return r;
}

std::vector<int64_t> TArvoreMacros2::AjustarPosicoesVisibilidade() {
  std::vector<int64_t> alteradas;
  if (!ajustes_.empty()) {
    // The first recorded change of each old position wins.
    std::unordered_map<std::string_view, const std::string*> porAntiga;
    // The keys are views into ajustes_, which must stay untouched until the loop ends. Each rule
    // is looked up once by its old target, so with "02" to "03" and "03" to "02" recorded, no rule
    // is sent there and back.
    for (const auto& a : ajustes_) porAntiga.try_emplace(a.PosicaoAntiga, &a.NovaPosicao);
    for (auto& regra : regras_) {
      auto it = porAntiga.find(regra.PosicaoAlvo);
      if (it == porAntiga.end() || *it->second == regra.PosicaoAlvo) continue;
      regra.PosicaoAlvo = *it->second;
      alteradas.push_back(regra.Codigo);
    }
  }
  ajustes_.clear();
  ajustePorNova_.clear();
  return alteradas;
}

// ---- numbering

namespace {

// The version parameter has to be set before the table is opened. An empty table gives 0, so
// callers that add 1 start at 1.
int64_t LerUm(const std::shared_ptr<tabelas::FonteDados>& fonte, const char* tabela, const char* campo,
              std::optional<int64_t> versao = std::nullopt) {
  tabelas::Tabela t(tabela, fonte);
  if (versao) t.DefinirParametro("VERSAO", tabelas::Valor(static_cast<long long>(*versao)));
  t.Abrir();
  t.Primeiro();
  return t.Vazia() ? 0 : t.ValorCampo(campo).ComoInteiro();
}

}  // namespace

// The numbers are read, not reserved, so another client may take them before the save;
// GravarComNumeracao covers that case.
TNumeracaoMacro2 NumeracaoNovaMacro(const std::shared_ptr<tabelas::FonteDados>& fonte) {
  TNumeracaoMacro2 n;
  n.Codigo = LerUm(fonte, "Macros2.Edita.GerarChave", "CODIGO");
  n.Versao = LerUm(fonte, "Macros2.Versao", "VERSAO") + 1;
  n.Crc = 1;
  return n;
}

TNumeracaoMacro2 NumeracaoRevisao(const std::shared_ptr<tabelas::FonteDados>& fonte, int64_t versao) {
  TNumeracaoMacro2 n;
  n.Versao = versao;
  n.Crc = LerUm(fonte, "Macros2.CRC", "CRC", versao) + 1;
  return n;
}

// gravar may run twice, so it must cope with a first attempt that failed. The second call is
// outside the try block, and its exception reaches the caller.
void GravarComNumeracao(const std::function<TNumeracaoMacro2()>& numerar,
                        const std::function<void(const TNumeracaoMacro2&)>& gravar) {
  try {
    gravar(numerar());
  } catch (const std::exception& e) {
    if (!ErroVersaoRepetida(e)) throw;
    gravar(numerar());
  }
}

}  // namespace cliente::macros
