#include "plataforma/bd/parametros_sql.h"

#include <array>

namespace plataforma::bd {
namespace {

bool Letra(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool Digito(char c) { return c >= '0' && c <= '9'; }
bool CharNome(char c) { return Letra(c) || Digito(c) || c == '$'; }
char Maiuscula(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Length of a literal, identifier or comment starting at i; 0 when none starts there.
size_t TrechoIntocavel(std::string_view s, size_t i) {
  const size_t n = s.size();
  const char c = s[i];
  if (c == '\'' || c == '"') {
    size_t j = i + 1;
    while (j < n) {
      if (s[j] == c) {
        if (j + 1 < n && s[j + 1] == c) {
          j += 2;
          continue;
        }  // doubled quote
        return j + 1 - i;
      }
      ++j;
    }
    return n - i;
  }
  if ((c == 'q' || c == 'Q') && i + 2 < n && s[i + 1] == '\'' && (i == 0 || !CharNome(s[i - 1]))) {
    char abre = s[i + 2], fecha = abre;
    if (abre == '(')
      fecha = ')';
    else if (abre == '[')
      fecha = ']';
    else if (abre == '{')
      fecha = '}';
    else if (abre == '<')
      fecha = '>';
    for (size_t j = i + 3; j + 1 < n; ++j)
      if (s[j] == fecha && s[j + 1] == '\'') return j + 2 - i;
    return n - i;
  }
  if (c == '-' && i + 1 < n && s[i + 1] == '-') {
    const auto f = s.find('\n', i);
    return (f == std::string_view::npos ? n : f + 1) - i;
  }
  if (c == '/' && i + 1 < n && s[i + 1] == '*') {
    const auto f = s.find("*/", i + 2);
    return (f == std::string_view::npos ? n : f + 2) - i;
  }
  return 0;
}

// The first words of the statement, upper case, skipping blanks and comments.
std::array<std::string, 2> PrimeirasPalavras(std::string_view s) {
  std::array<std::string, 2> r;
  size_t i = 0, k = 0;
  while (i < s.size() && k < r.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if ((c == '-' || c == '/') && TrechoIntocavel(s, i)) {
      i += TrechoIntocavel(s, i);
      continue;
    }
    if (!Letra(c)) break;
    while (i < s.size() && CharNome(s[i])) r[k] += Maiuscula(s[i++]);
    ++k;
  }
  return r;
}

}  // namespace

SqlTraduzido TraduzirParametros(std::string_view sql) {
  SqlTraduzido r;
  const auto [w1, w2] = PrimeirasPalavras(sql);
  if (w1 == "CREATE" || w1 == "ALTER" || w1 == "RECREATE" || w1 == "DROP" || w1 == "DECLARE" || w1 == "COMMENT" ||
      w1 == "GRANT" || w1 == "REVOKE") {
    r.Sql = sql;
    return r;
  }
  const bool bloco = w1 == "EXECUTE" && w2 == "BLOCK";
  r.Sql.reserve(sql.size());
  const size_t n = sql.size();
  int parenteses = 0;
  size_t i = 0;
  while (i < n) {
    const char c = sql[i];
    if (const size_t t = TrechoIntocavel(sql, i)) {
      r.Sql.append(sql.substr(i, t));
      i += t;
      continue;
    }
    if (c == '(') ++parenteses;
    if (c == ')') --parenteses;
    if (Letra(c) && (i == 0 || !CharNome(sql[i - 1]))) {  // a word: maybe the block's AS
      size_t j = i;
      while (j < n && CharNome(sql[j])) ++j;
      const std::string_view palavra = sql.substr(i, j - i);
      r.Sql.append(palavra);
      i = j;
      if (bloco && parenteses == 0 && palavra.size() == 2 && Maiuscula(palavra[0]) == 'A' &&
          Maiuscula(palavra[1]) == 'S') {
        r.Sql.append(sql.substr(i));  // the body stays as written
        return r;
      }
      continue;
    }
    if (c == ':' && i + 1 < n && Letra(sql[i + 1])) {
      size_t j = i + 1;
      std::string nome;
      while (j < n && CharNome(sql[j])) nome += Maiuscula(sql[j++]);
      r.Posicoes.push_back(std::move(nome));
      r.Sql += '?';
      i = j;
      continue;
    }
    if (c == '?') r.Posicoes.emplace_back();
    r.Sql += c;
    ++i;
  }
  return r;
}

}  // namespace plataforma::bd
