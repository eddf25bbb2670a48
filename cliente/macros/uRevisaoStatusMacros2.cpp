#include "cliente/macros/uRevisaoStatusMacros2.h"

#include <algorithm>

namespace cliente::macros {

TRevisoesStatus RevisarMacrosDoStatus(const std::vector<TMudancaFlagStatus>& mudancas, std::vector<TNoStatus> nos,
                                      const std::vector<TMacroStatus>& lidas, const TAcoesRevisaoStatus& acoes) {
  TRevisoesStatus r;
  std::vector<TMacroStatus> macros = lidas;
  const auto mensagem = [&](const char* texto) {
    if (acoes.Mensagem) acoes.Mensagem(texto);
  };
  mensagem(kMensagemVerificando);
  std::string linhas;
  std::stable_sort(nos.begin(), nos.end(), [](const auto& a, const auto& b) { return a.CodigoMacro < b.CodigoMacro; });
  bool perguntou = false, emEdicaoVista = false;
  std::optional<int64_t> ultimaVersao;
  const auto macro = [&](int64_t codigo) -> const TMacroStatus* {
    for (const auto& m : macros)
      if (m.Codigo == codigo) return &m;
    return nullptr;
  };
  for (const auto& mudanca : mudancas) {
    if (mudanca.ApagadoAntes == mudanca.ApagadoDepois) continue;
    std::optional<int64_t> anterior;
    for (const auto& no : nos) {
      if (no.Status != mudanca.CodigoStatus) continue;
      if (anterior == no.CodigoMacro) continue;
      anterior = no.CodigoMacro;
      const TMacroStatus* achada = macro(no.CodigoMacro);
      if (!achada || ultimaVersao == achada->Versao) continue;
      // A copy: the list may be read again below.
      const TMacroStatus atual = *achada;
      const TMacroStatus* m = &atual;
      if (!perguntou) {
        perguntou = true;
        if (!acoes.Perguntar(kPerguntaClonarMacros)) {
          r.Cancelado = true;
          r.GravarStatus = false;
          return r;
        }
      }
      ultimaVersao = m->Versao;
      if (!emEdicaoVista) {
        const auto emEdicao = std::find_if(macros.begin(), macros.end(), [&](const TMacroStatus& x) {
          return x.Versao == m->Versao && x.Status == "E";
        });
        if (emEdicao != macros.end()) {
          emEdicaoVista = true;
          if (!acoes.Perguntar(kPerguntaSubstituirEdicao)) continue;
          acoes.Substituir(*emEdicao);
        }
      }
      mensagem(kMensagemAtualizando);
      if (auto erro = acoes.Revisar(*m)) {
        linhas += m->Descricao + " (falhou: " + *erro + ")\r";
        r.GravarStatus = false;
        continue;
      }
      r.Revisadas.push_back(m->Codigo);
      linhas += m->Descricao + "\r";
      if (acoes.Reler) macros = acoes.Reler();
      mensagem(kMensagemAtualizadas);
    }
  }
  if (!linhas.empty()) r.Resumo = "Macros Clonadas :\r" + linhas;
  return r;
}

}  // namespace cliente::macros
