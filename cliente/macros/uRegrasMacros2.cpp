/*
 * Checks what was typed or built before it is saved, answering the message to show, or nothing
 * when all is well. ConferirArvoreAntesDeGravar goes through a whole tree and stops at the first
 * broken rule, while the other Conferir functions test the values of one dialog in a fixed order.
 * ConferirCampo answers a struct because it may also correct the minimum size. The remaining
 * functions fold descriptions, shape positions, compare them with a limit and decide whether a set
 * of edits matters.
 */
#include "cliente/macros/uRegrasMacros2.h"

#include <fmt/format.h>

#include <map>

#include "plataforma/base/texto.h"

namespace cliente::macros {

namespace {

// The text must be longer than the prefix, so a node is not part of its own subtree: "0301" begins
// with "03", but "03" does not.
bool ComecaCom(std::string_view texto, std::string_view prefixo) {
  return texto.size() > prefixo.size() && texto.compare(0, prefixo.size(), prefixo) == 0;
}

constexpr const char* kDescricaoVazia = "O campo \"Descrição\" deve ser preenchido.";
constexpr const char* kPosicaoVazia = "O campo \"Posição\" deve ser preenchido!";

std::string Limite(std::string_view limite) { return fmt::format("Posição superior ao limite de: {}", limite); }

// The function dialog shows its limit as the number of its level ("05" -> "5").
std::string LimiteFuncao(std::string_view limite) {
  // A limit that can't be read as a number is shown as it is.
  long long n = 0;
  return Limite(plataforma::LerInteiro(limite, n) ? std::to_string(n) : std::string(limite));
}

}  // namespace

// The order of the checks decides which message appears when several rules are broken. The
// pointers collected here go into the local copy of the nodes and into the tree's rules, so the
// tree must not change during the call.
std::optional<std::string> ConferirArvoreAntesDeGravar(const TArvoreMacros2& arvore, const TemFlagStatus& temFlag) {
  const auto nos = arvore.Nos();
  std::map<int64_t, std::vector<const TRegraVisibilidade*>> regras;
  // Groups the rules by owner. Looking up a node without rules later adds an empty list, which
  // reads correctly as no rules.
  for (const auto& r : arvore.Regras()) regras[r.CodigoNo].push_back(&r);
  // True when the rule aims at an existing first-level node of type function. With semInicial, a
  // target of "01" doesn't count.
  const auto alvoFuncao = [&](const TRegraVisibilidade& r, bool semInicial) {
    if (r.PosicaoAlvo.size() != 2 || (semInicial && r.PosicaoAlvo == kPosicaoVisibilidadeInicial)) return false;
    const TNoMacro2* alvo = arvore.NoEm(r.PosicaoAlvo);
    return alvo && alvo->Tipo == TipoNoMacro2::Funcao;
  };
  // A node with status 0, or a call without a temFlag function, simply has no flags.
  const auto flag = [&](const TNoMacro2& no, std::string_view tipo) {
    return no.Status > 0 && temFlag && temFlag(no.Status, tipo);
  };
  std::vector<const TNoMacro2*> funcoes;
  for (const auto& no : nos)
    if (no.Tipo == TipoNoMacro2::Funcao && no.Posicao.size() == 2) funcoes.push_back(&no);
  // The subtree of a function: the nodes after it that begin with its position.
  const auto subarvore = [&](const TNoMacro2& f) {
    std::vector<const TNoMacro2*> r;
    for (const auto& no : nos)
      if (ComecaCom(no.Posicao, f.Posicao)) r.push_back(&no);
    return r;
  };

  if (const TNoMacro2* inicial = arvore.NoEm(kPosicaoVisibilidadeInicial)) {
    bool ok = false;
    for (const auto* r : regras[inicial->Codigo]) ok = ok || alvoFuncao(*r, false);
    if (!ok) return "Visibilidade Inicial tem que ter visibilidade para outra Função.";
  }
  for (const auto* f : funcoes) {
    if (f->Posicao == kPosicaoVisibilidadeInicial) continue;
    bool ok = false;
    // Only the descendants are examined, so a flag or rule on the function node itself does not
    // satisfy this check.
    for (const auto* no : subarvore(*f)) {
      if (no->RestaurarVisibilidadeAnterior || flag(*no, "OUT")) ok = true;
      for (const auto* r : regras[no->Codigo]) ok = ok || alvoFuncao(*r, true);
      if (ok) break;
    }
    if (!ok)
      return fmt::format(
          "A Função {} deve ter um elemento associado a uma flag de logout ou algum elemento com Visibilidade para "
          "outra Função.",
          f->Descricao);
  }
  for (const auto& no : nos)
    if (regras[no.Codigo].size() > kMaximoRegrasPorNo)
      return fmt::format("{} : O número máximo de elementos afetados por uma visibilidade não pode passar de 520.",
                         no.Descricao);
  // Only direct children count, hence the length test: for a field at "0302", "030201" is a
  // candidate and "03020101" is not.
  for (const auto& campo : nos) {
    if (campo.Tipo != TipoNoMacro2::Campo) continue;
    size_t valores = 0;
    for (const auto& no : nos)
      if (no.Tipo == TipoNoMacro2::ValorValido && no.Posicao.size() == campo.Posicao.size() + 2 &&
          ComecaCom(no.Posicao, campo.Posicao))
        ++valores;
    if (valores > kMaximoValoresPorCampo)
      return fmt::format("{} : O número máximo de elementos do tipo valor válido não pode passar de 80 por campo.",
                         campo.Descricao);
  }
  if (funcoes.size() > kMaximoFuncoes) return "O número máximo de funções dentro de uma Macro não pode passar de 30.";
  for (const auto* f : funcoes) {
    if (f->Posicao == kPosicaoVisibilidadeInicial) continue;
    // Starts from the function's own flags because subarvore leaves the function out. Either flag
    // without the other is refused, wherever in the function it stands.
    bool con = flag(*f, "CON"), ret = flag(*f, "RET");
    for (const auto* no : subarvore(*f)) {
      con = con || flag(*no, "CON");
      ret = ret || flag(*no, "RET");
    }
    if (con != ret)
      return fmt::format(
          "A Função {} possui uma flag de Consulta e deve-se obrigatoriamente existir dentro da mesma Função uma flag "
          "de Retorno da Consulta.",
          f->Descricao);
  }
  // Here the function's own rules are meant, not those of its elements, and "01" is included.
  for (const auto* f : funcoes)
    if (regras[f->Codigo].empty()) return fmt::format("A Função {} deve ter uma visibilidade.", f->Descricao);
  return std::nullopt;
}

// Changed rules, or a node added or removed, are significant at once. For edited nodes it depends
// on which fields really changed.
bool AlteracaoSignificativa(const std::vector<tabelas::Alteracao>& alteracoesNos, bool regrasAlteradas,
                            const std::function<bool(int64_t status)>& statusComFlagEquipamento) {
  if (regrasAlteradas) return true;
  const auto equipamento = [&](const tabelas::Valor& v) {
    return !v.Nulo() && statusComFlagEquipamento && statusComFlagEquipamento(v.ComoInteiro());
  };
  for (const auto& a : alteracoesNos) {
    if (a.Tipo != tabelas::TipoAlteracao::Alteracao) return true;
    for (const auto& c : a.Campos) {
      // Changes in these fields alone never make an edit significant.
      if (c.Campo == "CODIGO" || c.Campo == "TIPO_DADO" || c.Campo == "EXPANDIDO" || c.Campo == "CHAVE_ESTRANGEIRA" ||
          c.Campo == "STATUS_MACRO")
        continue;
      // Null and empty text are treated as equal, so going from one to the other is no change.
      const std::string antes = c.Antigo.Nulo() ? std::string() : c.Antigo.ComoTexto();
      const std::string depois = c.Novo.Nulo() ? std::string() : c.Novo.ComoTexto();
      if (antes == depois) continue;
      // A status change matters only if the old or the new status has the equipment flag; a null
      // status has none.
      if (c.Campo == "STATUS" && !equipamento(c.Antigo) && !equipamento(c.Novo)) continue;
      return true;
    }
  }
  return false;
}

// Folds "São-1" to "Sao_1". Characters outside the table and the signs are copied byte by byte.
std::string DobrarDescricaoNo(std::string_view texto) {
  // Two-byte UTF-8 letters of the accent folding and their plain letters, then the six signs.
  static const std::map<std::string, char, std::less<>> kLetras = [] {
    const std::string_view acentuadas = "àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ";
    const std::string_view simples = "aaeouaoaeioucuAAEOUAOAEIOUCU";
    std::map<std::string, char, std::less<>> m;
    // The accented string advances two bytes for each plain letter, so both strings must list the
    // letters in the same order, and a letter of another byte length would break the pairing.
    for (size_t i = 0, j = 0; i + 1 < acentuadas.size() && j < simples.size(); i += 2, ++j)
      m.emplace(std::string(acentuadas.substr(i, 2)), simples[j]);
    return m;
  }();
  std::string r;
  r.reserve(texto.size());
  for (size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c == '+' || c == '-' || c == '/' || c == '*' || c == '.' || c == '\\') {
      r += '_';
      continue;
    }
    if (i + 1 < texto.size()) {
      if (auto it = kLetras.find(texto.substr(i, 2)); it != kLetras.end()) {
        r += it->second;
        // Skips the second byte of the letter just replaced, which would otherwise be copied as a
        // stray byte.
        ++i;
        continue;
      }
    }
    r += c;
  }
  return r;
}

// Typed separators are ignored, and the digits fill the mask from the left: "3.4" in "00.00" gives
// "34.00", not "03.04". Missing digits become "0" and extra ones are dropped.
std::string AplicarMascaraPosicao(std::string_view texto, std::string_view mascara) {
  std::string digitos;
  for (char c : plataforma::Aparar(texto))
    if (c >= '0' && c <= '9') digitos += c;
  std::string r;
  size_t i = 0;
  for (char m : mascara) {
    if (m != '0') {
      r += m;
      continue;
    }
    r += i < digitos.size() ? digitos[i++] : '0';
  }
  return r;
}

// The first differing level decides: "03.05" is above "03.04", and "04" is above "03.09". If one
// position is the beginning of the other, as with "03.05" and "03", it is not above the limit.
bool PosicaoAcimaDoLimite(std::string_view posicao, std::string_view limite) {
  const std::string p = LerPosicaoDigitada(posicao), l = LerPosicaoDigitada(limite);
  for (size_t i = 0; i + 1 < p.size() && i + 1 < l.size(); i += 2) {
    const int a = (p[i] - '0') * 10 + (p[i + 1] - '0');
    const int b = (l[i] - '0') * 10 + (l[i + 1] - '0');
    if (a != b) return a > b;
  }
  return false;
}

std::optional<std::string> ConferirFuncao(std::string_view descricao, std::string_view posicao,
                                          std::string_view limite) {
  if (plataforma::Aparar(descricao).empty()) return kDescricaoVazia;
  std::string p = plataforma::Aparar(posicao);
  if (p.empty()) return kPosicaoVazia;
  // A single digit is padded, so "5" is checked as "05".
  if (p.size() == 1) p = "0" + p;
  long long n = 0;
  if (!plataforma::LerInteiro(p, n) || p.size() != 2 || n < 0) return LimiteFuncao(limite);
  // Position 1 belongs to the initial visibility function, so typed functions start at 2.
  if (n < 2) return "Posição inferior a Função de Visibilidade Inicial!";
  if (PosicaoAcimaDoLimite(p, limite)) return LimiteFuncao(limite);
  return std::nullopt;
}

// The first failed test gives the message. A negative minimum size is taken as 0, which then
// counts as not filled in.
TConferenciaCampo ConferirCampo(bool temTabela, bool temCampo, std::string_view descricao, std::string_view mascara,
                                int tamanhoMinimo, std::string_view posicao, std::string_view limite) {
  TConferenciaCampo r;
  r.TamanhoMinimo = tamanhoMinimo < 0 ? 0 : tamanhoMinimo;
  if (!temTabela)
    r.Mensagem = "O campo \"Tabela\" deve ser preenchido!";
  else if (!temCampo)
    r.Mensagem = "O \"Campo da Tabela\" deve ser preenchido";
  else if (plataforma::Aparar(descricao).empty())
    r.Mensagem = kDescricaoVazia;
  else if (mascara.empty())
    r.Mensagem = "O campo \"Máscara\" deve ser preenchido";
  else if (r.TamanhoMinimo <= 0)
    r.Mensagem = "O campo \"Tamanho Mínimo\" deve ser preenchido!";
  else if (PosicaoAcimaDoLimite(posicao, limite))
    r.Mensagem = Limite(limite);
  else if (mascara.size() < static_cast<size_t>(r.TamanhoMinimo)) {
    r.Mensagem = "O tamanho mínimo do campo não pode ser maior que o tamanho da máscara.";
    // The size is lowered along with the message: a mask of 5 with a minimum of 8 comes back as 5.
    r.TamanhoMinimo = static_cast<int>(mascara.size());
  }
  return r;
}

std::optional<std::string> ConferirValorValido(std::string_view posicao, std::string_view valor,
                                               std::string_view descricao, std::string_view limite) {
  // Dots are removed before the test, so a position holding nothing but separators counts as
  // empty.
  if (LerPosicaoDigitada(plataforma::Aparar(posicao)).empty()) return kPosicaoVazia;
  if (plataforma::Aparar(valor).empty()) return "O campo \"Valor\" deve ser preenchido!";
  if (plataforma::Aparar(descricao).empty()) return kDescricaoVazia;
  if (PosicaoAcimaDoLimite(posicao, limite)) return Limite(limite);
  return std::nullopt;
}

std::optional<std::string> ConferirNomeMacro(std::string_view nome, std::string_view nomeAtual,
                                             const std::vector<std::string>& nomes) {
  if (plataforma::Aparar(nome).empty()) return kDescricaoVazia;
  // An unchanged name skips the search, so a macro does not clash with its own entry if the list
  // contains it.
  if (nome != nomeAtual)
    for (const auto& n : nomes)
      if (plataforma::IgualSemCaixa(n, nome)) return "Já existe uma macro com este nome.";
  return std::nullopt;
}

std::optional<std::string> ConferirClonagem(bool origemEscolhida, std::string_view nome,
                                            const std::vector<std::string>& nomes) {
  if (!origemEscolhida) return "Escolha a macro de origem.";
  // The trimmed name is the one compared, ignoring case, so surrounding spaces can't hide a
  // duplicate.
  const std::string n = plataforma::Aparar(nome);
  if (n.empty()) return "Informe o nome da macro destino";
  for (const auto& x : nomes)
    if (plataforma::IgualSemCaixa(x, n)) return "Já existe uma macro com este nome.";
  return std::nullopt;
}

}  // namespace cliente::macros
