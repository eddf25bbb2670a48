#include "cliente/macros/uVisibilidadeMacros2.h"

#include <algorithm>

namespace cliente::macros {

TEdicaoVisibilidade::TEdicaoVisibilidade(TArvoreMacros2& arvore, int64_t codigoNo, TFlagsVisibilidade flags,
                                         std::function<int64_t()> novaChave)
    : arvore_(arvore), codigo_(codigoNo), flags_(flags), flagsIniciais_(flags), novaChave_(std::move(novaChave)) {}

bool TEdicaoVisibilidade::Visivel(std::string_view posicao) const {
  for (const auto& r : arvore_.Regras())
    if (r.CodigoNo == codigo_ && r.PosicaoAlvo == posicao && !r.Invisivel) return true;
  return false;
}

bool TEdicaoVisibilidade::Invisivel(std::string_view posicao) const {
  for (const auto& r : arvore_.Regras())
    if (r.CodigoNo == codigo_ && r.PosicaoAlvo == posicao && r.Invisivel) return true;
  return false;
}

std::vector<TVisibilidadeComplementar> TEdicaoVisibilidade::Alvos() const {
  std::vector<TVisibilidadeComplementar> r;
  for (const auto& regra : arvore_.Regras())
    if (regra.CodigoNo == codigo_) r.push_back({regra.Invisivel, regra.PosicaoAlvo});
  std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.Posicao > b.Posicao; });
  return r;
}

void TEdicaoVisibilidade::Registrar(const std::string& posicao) {
  if (diario_.contains(posicao)) return;
  std::vector<TRegraVisibilidade> antes;
  for (const auto& r : arvore_.Regras())
    if (r.CodigoNo == codigo_ && r.PosicaoAlvo == posicao) antes.push_back(r);
  diario_.emplace(posicao, std::move(antes));
}

void TEdicaoVisibilidade::Marcar(const std::string& posicao, bool invisivel) {
  Registrar(posicao);
  if (TRegraVisibilidade* r = arvore_.RegraPara(codigo_, posicao)) {
    r->Invisivel = invisivel;
    return;
  }
  TRegraVisibilidade nova;
  nova.Codigo = novaChave_ ? novaChave_() : 0;
  nova.CodigoNo = codigo_;
  nova.PosicaoAlvo = posicao;
  nova.Invisivel = invisivel;
  arvore_.AdicionarRegra(std::move(nova));
}

std::optional<std::string> TEdicaoVisibilidade::AlternarVisivel(std::string_view posicao) {
  const std::string p(posicao);
  if (Visivel(p)) {
    if (!flags_.VisibilidadeComplementar)
      for (const auto& r : arvore_.Regras())
        if (r.CodigoNo == codigo_ && !r.Invisivel && r.PosicaoAlvo.size() > p.size() &&
            r.PosicaoAlvo.compare(0, p.size(), p) == 0)
          return "Não é possível remover a visibilidade da Função enquanto algum elemento da mesma estiver visível!";
    Registrar(p);
    arvore_.RemoverRegras(
        [&](const TRegraVisibilidade& r) { return r.CodigoNo == codigo_ && r.PosicaoAlvo == p && !r.Invisivel; });
    return std::nullopt;
  }
  const std::string pai = PosicaoPai(p);
  const bool paiEhAlvo = pai != kPosicaoRaiz && arvore_.RegraPara(codigo_, pai) != nullptr;
  Marcar(p, false);
  if (!flags_.VisibilidadeComplementar && !paiEhAlvo)
    for (std::string a = pai; a != kPosicaoRaiz; a = PosicaoPai(a)) Marcar(a, false);
  return std::nullopt;
}

void TEdicaoVisibilidade::AlternarInvisivel(std::string_view posicao) {
  const std::string p(posicao);
  if (!Invisivel(p)) {
    Marcar(p, true);
    return;
  }
  Registrar(p);
  arvore_.RemoverRegras(
      [&](const TRegraVisibilidade& r) { return r.CodigoNo == codigo_ && r.PosicaoAlvo == p && r.Invisivel; });
}

void TEdicaoVisibilidade::DefinirSalvarVisibilidadeAtual(bool v) {
  flags_.SalvarVisibilidadeAtual = v;
  if (v) flags_.RestaurarVisibilidadeAnterior = false;
}

void TEdicaoVisibilidade::DefinirRestaurarVisibilidadeAnterior(bool v) {
  flags_.RestaurarVisibilidadeAnterior = v;
  if (v) flags_.SalvarVisibilidadeAtual = false;
}

void TEdicaoVisibilidade::DefinirVisibilidadeComplementar(bool v) {
  flags_.VisibilidadeComplementar = v;
  if (v) return;
  std::vector<std::string> invisiveis;
  for (const auto& r : arvore_.Regras())
    if (r.CodigoNo == codigo_ && r.Invisivel) invisiveis.push_back(r.PosicaoAlvo);
  for (const auto& p : invisiveis) Registrar(p);
  arvore_.RemoverRegras([&](const TRegraVisibilidade& r) { return r.CodigoNo == codigo_ && r.Invisivel; });
}

void TEdicaoVisibilidade::Reverter() {
  flags_ = flagsIniciais_;
  for (const auto& [posicao, regras] : diario_) {
    arvore_.RemoverRegras(
        [&](const TRegraVisibilidade& r) { return r.CodigoNo == codigo_ && r.PosicaoAlvo == posicao; });
    for (const auto& r : regras) arvore_.AdicionarRegra(r);
  }
  diario_.clear();
}

}  // namespace cliente::macros
