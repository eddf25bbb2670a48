#include "cliente/roteirizacao/uRelatorioInstrucoes.h"

#include <algorithm>

#include <fmt/format.h>

#include "cliente/roteirizacao/unRoteirizadorMapa.h"

namespace cliente::roteirizacao {

void TInstrucoesItinerario::CarregarInstrucoes(const TRota& rota) {
  linhas_.clear();
  for (int i = 0; i < rota.Quantidade(); ++i) {
    const auto& p = rota.Parada(i);
    if (!p.NaRota()) continue;
    linhas_.push_back({p.Codigo, p.Selecionado, 0, p.TipoParada + " : " + p.Descricao, p.CidadeEstado, {}});
    if (!p.Segmento) continue;
    for (int j = 0; j < p.Segmento->Quantidade(); ++j) {
      const auto& pt = p.Segmento->Ponto(j);
      if (pt.Instrucao.empty()) continue;
      TLinhaInstrucao l{
          p.Codigo, pt.Selecionado, 0, fmt::format("{} ( {:.2f} Km )", pt.Instrucao, pt.Distancia), pt.CidadeEstado, {},
          j};
      if (pt.Pedagio) l.Pedagio = fmt::format("{}  - R$ {:.2f}", pt.PedagioDescricao, pt.PedagioCusto);
      linhas_.push_back(std::move(l));
    }
  }
  for (size_t k = 0; k < linhas_.size(); ++k) linhas_[k].Posicao = static_cast<int32_t>(k);
  UltimaPosicao = 0;
}

std::vector<const TLinhaInstrucao*> TInstrucoesItinerario::Visiveis(bool somenteSelecionadas) const {
  std::vector<const TLinhaInstrucao*> r;
  for (const auto& l : linhas_)
    if (!somenteSelecionadas || l.Selecionado) r.push_back(&l);
  std::stable_sort(r.begin(), r.end(), [](auto* a, auto* b) { return a->Posicao < b->Posicao; });
  return r;
}

void TInstrucoesItinerario::InserirReticencias() {
  const auto v = Visiveis(true);
  std::vector<TLinhaInstrucao> novas;
  for (size_t k = 1; k < v.size(); ++k)
    if (v[k]->Posicao != v[k - 1]->Posicao + 1) novas.push_back({0, true, v[k]->Posicao - 1, "...", {}, {}});
  linhas_.insert(linhas_.end(), novas.begin(), novas.end());
}

void TInstrucoesItinerario::RemoverReticencias() {
  std::erase_if(linhas_, [](const TLinhaInstrucao& l) { return l.Reticencias(); });
}

TLinhaInstrucao* TInstrucoesItinerario::Linha(int32_t posicao, bool somenteSelecionadas) {
  TLinhaInstrucao* achada = nullptr;
  for (auto& l : linhas_) {
    if (l.Posicao != posicao || (somenteSelecionadas && !l.Selecionado)) continue;
    // A "..." wins over a hidden line of its position only in the view that hides it.
    if (!achada || (somenteSelecionadas ? l.Reticencias() : !l.Reticencias())) achada = &l;
  }
  return achada;
}

void TInstrucoesItinerario::Clicar(int32_t posicao, bool shift, bool somenteSelecionadas) {
  if (shift) {
    const auto [de, ate] = std::minmax(UltimaPosicao, posicao);
    for (auto& l : linhas_)
      if (!l.Reticencias() && l.Posicao >= de && l.Posicao <= ate) l.Selecionado = true;
  } else if (auto* l = Linha(posicao, somenteSelecionadas); l && !l->Reticencias()) {
    l->Selecionado = !l->Selecionado;
  }
  UltimaPosicao = posicao;
}

void TInstrucoesItinerario::MarcarTodos(bool marcar) {
  RemoverReticencias();
  for (auto& l : linhas_) l.Selecionado = marcar;
}

std::optional<std::vector<std::string>> TInstrucoesItinerario::LinhasImpressao() const {
  std::vector<std::string> r;
  for (const auto* l : Visiveis(true)) {
    std::string t;
    if (!l->CidadeEstado.empty()) {
      std::string c = l->CidadeEstado;
      // The letters a to z only, as the route's upper case (accented ones keep theirs).
      c = MaiusculasAZ(c);
      t = "[" + c + "]  ";
    }
    t += l->Instrucao;
    if (!l->Pedagio.empty()) t += "  -  " + l->Pedagio;
    r.push_back(std::move(t));
  }
  if (r.empty()) return std::nullopt;
  return r;
}

void TInstrucoesItinerario::Aplicar(TRota& rota) const {
  const auto todas = Visiveis(false);
  for (int i = 0; i + 1 < rota.Quantidade(); ++i) {
    auto& p = rota.Parada(i);
    if (!p.NaRota()) continue;
    for (const auto* l : todas) {
      if (l->Reticencias() || l->CodigoCliente != p.Codigo) continue;
      // By the step the line came from: counting lines would hand a choice to a step without an
      // instruction (a rest stop's cut point, a step the routing left unnamed) and shift the rest.
      if (l->Ponto < 0)
        p.Selecionado = l->Selecionado;
      else if (p.Segmento && l->Ponto < p.Segmento->Quantidade())
        p.Segmento->Ponto(l->Ponto).Selecionado = l->Selecionado;
    }
  }
  for (auto it = todas.rbegin(); it != todas.rend(); ++it)
    if (!(*it)->Reticencias()) {
      if (rota.Quantidade() > 0) rota.UltimaParada().Selecionado = (*it)->Selecionado;
      break;
    }
}

}  // namespace cliente::roteirizacao
