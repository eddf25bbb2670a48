/*
 * Translates node kinds to and from their stored text and captions, and wraps arvore_ so that
 * nodes can be checked, placed, moved and listed by position. ConferirPosicao belongs before
 * Inserir and Mover, which do not check the parent themselves.
 */
#include "cliente/macros/imagens/uImagensTR.h"

#include <fmt/format.h>

namespace cliente::macros::imagens {

std::optional<TipoNoImagemTR> TipoNoImagemDeTexto(std::string_view tipo) {
  if (tipo == "FN") return TipoNoImagemTR::Funcao;
  if (tipo == "CP") return TipoNoImagemTR::Campo;
  if (tipo == "VV") return TipoNoImagemTR::ValorValido;
  return std::nullopt;
}

std::string TextoTipoNoImagem(TipoNoImagemTR tipo) {
  switch (tipo) {
    case TipoNoImagemTR::Funcao: return "FN";
    case TipoNoImagemTR::Campo: return "CP";
    case TipoNoImagemTR::ValorValido: return "VV";
    case TipoNoImagemTR::Raiz: break;
  }
  return {};
}

std::string PalavraTipoNoImagem(TipoNoImagemTR tipo) {
  switch (tipo) {
    case TipoNoImagemTR::Funcao: return "Função";
    case TipoNoImagemTR::Campo: return "Campo";
    case TipoNoImagemTR::ValorValido: return "Valor Válido";
    case TipoNoImagemTR::Raiz: break;
  }
  return {};
}

std::string LegendaNoImagemTR(TipoNoImagemTR tipo, std::string_view posicao, std::string_view descricao,
                              std::string_view tipoDado) {
  // The kinds' words in upper case, accented letters included.
  switch (tipo) {
    case TipoNoImagemTR::Funcao: return fmt::format("{} - FUNÇÃO: {}", FormatarPosicao(posicao), descricao);
    case TipoNoImagemTR::Campo:
      return fmt::format("{} - CAMPO: {} [{}]", FormatarPosicao(posicao), descricao, tipoDado);
    case TipoNoImagemTR::ValorValido: return fmt::format("{} - VALOR VÁLIDO: {}", FormatarPosicao(posicao), descricao);
    case TipoNoImagemTR::Raiz: break;
  }
  return std::string(descricao);
}

// Text order matches position order because each level has two digits: "01.10" is past "01.02",
// while "01" is not, being a prefix of it. An empty limit refuses nothing.
bool PosicaoAcimaDoLimite(std::string_view digitada, std::string_view limite) {
  return !limite.empty() && digitada > limite;
}

TPosicoesImagemTR::TPosicoesImagemTR(const std::vector<TNoImagemTR>& nos) {
  for (const auto& n : nos) {
    TNoMacro2 no;
    no.Codigo = n.Codigo;
    no.Posicao = n.Posicao;
    arvore_.AdicionarNo(std::move(no));
  }
}

std::optional<std::string> TPosicoesImagemTR::ConferirPosicao(std::string_view posicao, std::string_view pai) {
  if (posicao == kPosicaoRaiz || !PosicaoValida(posicao))
    return fmt::format("Posição inválida: \"{}\"", FormatarPosicao(posicao));
  if (PosicaoPai(posicao) != pai)
    return fmt::format("A posição \"{}\" deve ficar sob \"{}\".", FormatarPosicao(posicao), FormatarPosicao(pai));
  return std::nullopt;
}

// With 0101 and 0102 taken under 01, a node meant for 0101 is first added at the proposed 0103 and
// then moved. The move shifts the old 0101 to 0102 and the old 0102 to 0103, so no two nodes share
// a place.
void TPosicoesImagemTR::Inserir(int64_t codigo, std::string_view pai, std::string_view n) {
  TNoMacro2 no;
  no.Codigo = codigo;
  if (!Ocupada(n)) {
    no.Posicao = std::string(n);
    arvore_.AdicionarNo(std::move(no));
    return;
  }
  const std::string proposta = PosicaoProposta(pai);
  no.Posicao = proposta;
  arvore_.AdicionarNo(std::move(no));
  arvore_.Mover(proposta, n);
}

void TPosicoesImagemTR::Mover(std::string_view o, std::string_view n) { arvore_.Mover(o, n); }

// Collects the codes and leaves arvore_ as it was. Levels of fixed width make the prefix test
// exact: 0102 matches itself and 010201 but not 0103.
std::vector<int64_t> TPosicoesImagemTR::Apagar(std::string_view d) {
  std::vector<int64_t> r;
  for (const auto& no : arvore_.Nos())
    if (no.Posicao.compare(0, d.size(), d) == 0) r.push_back(no.Codigo);
  return r;
}

std::vector<TNoImagemTR> TPosicoesImagemTR::Nos() const {
  std::vector<TNoImagemTR> r;
  for (const auto& no : arvore_.Nos()) r.push_back({no.Codigo, no.Posicao});
  return r;
}

}  // namespace cliente::macros::imagens
