/*
 * Cuts a macro function's script into pieces and turns a sector or option piece into SQL ready to
 * prepare. MontarSetorScript and MontarComandoScript take the same path: strip the marker, swap
 * MACRO(...) and CAMPO_FIXO(...) for named parameters, then check that what is left is one
 * statement of an allowed kind. The values gathered on the way sit in Parametros, and
 * VincularParametros must bind them before the statement runs. After a sector query,
 * IndiceColunaScript finds its two columns by the names MontarSetorScript gave them. A malformed
 * piece raises EConvertError and hands back no SQL.
 */
#include "servidores/dbdispositivos/uScriptsMacro.h"

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"

namespace dbd {

namespace {

bool Branco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string SemBrancos(std::string_view s) {
  std::string r;
  for (char c : s)
    if (!Branco(c)) r += c;
  return r;
}

std::string Aparado(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && Branco(s[a])) ++a;
  while (b > a && Branco(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

// Changes ASCII letters only, so the bytes of accented UTF-8 letters pass through and the length
// stays the same.
std::string Maiusculas(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Position of the ")" that closes the "(" just before `inicio`; npos when none.
size_t FechaParentese(const std::string& s, size_t inicio) {
  // Starts at 1 for the parenthesis the caller has already passed. A doubled quote inside quoted
  // text flips `literal` twice, so the scan is still inside the text after it.
  int nivel = 1;
  bool literal = false;
  for (size_t i = inicio; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'') literal = !literal;
    if (literal) continue;
    if (c == '(') ++nivel;
    if (c == ')' && --nivel == 0) return i;
  }
  return std::string::npos;
}

// The first "," at the top level of `s` (outside parentheses and quoted text); npos when none.
size_t VirgulaExterna(std::string_view s) {
  int nivel = 0;
  bool literal = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'') literal = !literal;
    if (literal) continue;
    if (c == '(') ++nivel;
    if (c == ')') --nivel;
    if (c == ',' && nivel == 0) return i;
  }
  return std::string::npos;
}

// The name a qualified column expression is read back by (the part after the first ".").
std::string NomeColuna(const std::string& expressao) {
  // "S.CODIGO" gives CODIGO; an expression without a dot is returned whole, less its blanks.
  const std::string e = SemBrancos(expressao);
  const size_t p = e.find('.');
  return p == std::string::npos ? e : e.substr(p + 1);
}

// Replaces every MACRO(names) by a named parameter holding the typed values.
void TrocarMacros(std::string& s, std::vector<TParametroScript>& ps, const TValorCampoScript& valorCampo) {
  // "+" joins fields: MACRO(DATA + HORA) with the values 0105 and 0830 binds the single text
  // 01050830. The values go only into the parameter list, so a quote or ";" in one cannot alter
  // the statement.
  for (size_t p = s.find("MACRO("); p != std::string::npos; p = s.find("MACRO(", p)) {
    const size_t fim = s.find(')', p + 6);
    if (fim == std::string::npos) throw EConvertError("MACRO( sem fechamento no script");
    const std::string dentro = s.substr(p + 6, fim - p - 6);
    std::string valor;
    size_t a = 0;
    for (;;) {
      const size_t b = dentro.find('+', a);
      valor += valorCampo(SemBrancos(dentro.substr(a, b == std::string::npos ? std::string::npos : b - a)));
      if (b == std::string::npos) break;
      a = b + 1;
    }
    // The number comes from the size of the list, which macros and fixed fields share, so it does
    // not repeat within one statement.
    TParametroScript par{fmt::format("MACRO_{}", ps.size() + 1), valor, std::nullopt};
    const std::string marca = " :" + par.Nome + " ";
    ps.push_back(std::move(par));
    s.replace(p, fim - p + 1, marca);
    p += marca.size();
  }
}

// Each occurrence of the token gets a parameter of its own. With one MACRO already replaced, the
// first fixed field is CAMPO_FIXO_2. When `numero` is set, VincularParametros binds it and leaves
// `texto` unused.
void TrocarFixo(std::string& s, std::vector<TParametroScript>& ps, const std::string& token, const std::string& texto,
                std::optional<int64_t> numero) {
  for (size_t p = s.find(token); p != std::string::npos; p = s.find(token, p)) {
    TParametroScript par{fmt::format("CAMPO_FIXO_{}", ps.size() + 1), texto, numero};
    const std::string marca = " :" + par.Nome + " ";
    ps.push_back(std::move(par));
    s.replace(p, token.size(), marca);
    p += marca.size();
  }
}

void TrocarFixos(std::string& s, std::vector<TParametroScript>& ps, const TValoresFixosScript& f) {
  TrocarFixo(s, ps, "CAMPO_FIXO(CODIGO_CLIENTE)", f.CodigoCliente, std::nullopt);
  TrocarFixo(s, ps, "CAMPO_FIXO(CODIGO_MACRO)", std::to_string(f.CodigoMacro), f.CodigoMacro);
  TrocarFixo(s, ps, "CAMPO_FIXO(SESSAO)", f.Sessao, std::nullopt);
  TrocarFixo(s, ps, "CAMPO_FIXO(CODIGO_VEICULO)", std::to_string(f.CodigoVeiculo), f.CodigoVeiculo);
  TrocarFixo(s, ps, "CAMPO_FIXO(IDENTIFICADOR_VEICULO)", f.IdentificadorVeiculo, std::nullopt);
}

// One statement whose first word is one of `permitidos`: no ";" and no comment outside quoted
// text, where a second statement could hide.
void VerificarUmComando(const std::string& sql, std::initializer_list<const char*> permitidos, const char* oque) {
  const std::string t = Aparado(sql);
  size_t n = 0;
  while (n < t.size() && ((t[n] >= 'A' && t[n] <= 'Z') || (t[n] >= 'a' && t[n] <= 'z'))) ++n;
  const std::string primeira = Maiusculas(t.substr(0, n));
  // The first word must be followed by a blank, so an empty piece, a lone SELECT and "SELECT(" are
  // refused.
  bool ok = n < t.size() && Branco(t[n]);
  if (ok) {
    ok = false;
    for (const char* p : permitidos) ok = ok || primeira == p;
  }
  if (!ok) throw EConvertError(fmt::format("Script recusado: não é {}", oque));
  bool literal = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '\'') literal = !literal;
    if (literal) continue;
    if (c == ';' || (c == '-' && i + 1 < t.size() && t[i + 1] == '-') ||
        (c == '/' && i + 1 < t.size() && t[i + 1] == '*'))
      throw EConvertError("Script recusado: mais de um comando ou comentário");
  }
  // With an odd number of quotes the scan above cannot tell text from SQL.
  if (literal) throw EConvertError("Script recusado: texto entre aspas sem fechamento");
}

}  // namespace

// "A;;B" gives the pieces A and B: the last one needs no ";" after it. Quotes stay in the pieces,
// since they are still SQL.
std::vector<std::string> SepararPecasScript(const std::string& script) {
  std::vector<std::string> r;
  std::string atual;
  bool literal = false;
  for (char c : script) {
    if (c == '\'') literal = !literal;
    if (c == ';' && !literal) {
      if (!Aparado(atual).empty()) r.push_back(Aparado(atual));
      atual.clear();
      continue;
    }
    atual += c;
  }
  if (!Aparado(atual).empty()) r.push_back(Aparado(atual));
  return r;
}

bool PecaIniciaSetor(const std::string& peca) { return peca.find("INICIA_SETOR(") != std::string::npos; }

TSetorScript MontarSetorScript(const std::string& peca, const TValorCampoScript& valorCampo,
                               const TValoresFixosScript& fixos) {
  TSetorScript r;
  std::string s = peca;
  const size_t p = s.find("INICIA_SETOR(");
  if (p == std::string::npos) throw EConvertError("Peça sem INICIA_SETOR(");
  // 13 is the length of "INICIA_SETOR(".
  const size_t fim = FechaParentese(s, p + 13);
  if (fim == std::string::npos) throw EConvertError("INICIA_SETOR( sem fechamento no script");
  const std::string dentro = s.substr(p + 13, fim - p - 13);
  const size_t v = VirgulaExterna(dentro);
  if (v == std::string::npos) throw EConvertError("INICIA_SETOR( sem as duas colunas");
  const std::string a = Aparado(dentro.substr(0, v)), b = Aparado(dentro.substr(v + 1));
  if (a.empty() || b.empty()) throw EConvertError("INICIA_SETOR( com coluna vazia");
  r.ColunaSetor = NomeColuna(a);
  r.ColunaTipo = NomeColuna(b);
  if (r.ColunaTipo == r.ColunaSetor) r.ColunaTipo += "1";
  s.replace(p, fim - p + 1, a + ", " + b);
  TrocarMacros(s, r.Parametros, valorCampo);
  TrocarFixos(s, r.Parametros, fixos);
  // Checked last, on the text that will be prepared. Parameters are only names by now, so a typed
  // value holding ";" does not get the query refused.
  VerificarUmComando(s, {"SELECT"}, "um SELECT");
  r.Sql = std::move(s);
  return r;
}

// COMANDO( must open the piece, while INICIA_SETOR( may stand anywhere in its own.
bool PecaComando(const std::string& peca) { return Aparado(peca).rfind("COMANDO(", 0) == 0; }

TComandoScript MontarComandoScript(const std::string& peca, const TValorCampoScript& valorCampo,
                                   const TValoresFixosScript& fixos) {
  TComandoScript r;
  const std::string t = Aparado(peca);
  if (t.rfind("COMANDO(", 0) != 0) throw EConvertError("Peça não começa com COMANDO(");
  const size_t fim = FechaParentese(t, 8);
  if (fim == std::string::npos) throw EConvertError("COMANDO( sem fechamento no script");
  if (!Aparado(t.substr(fim + 1)).empty()) throw EConvertError("Script recusado: texto depois de COMANDO(...)");
  const std::string dentro = t.substr(8, fim - 8);
  // Only the first outer comma splits: COMANDO(SIM, UPDATE T SET A = 1, B = 2) gives the option
  // SIM and keeps the statement's own comma.
  const size_t v = VirgulaExterna(dentro);
  if (v == std::string::npos) throw EConvertError("COMANDO( sem opção e comando");
  r.Opcao = Aparado(dentro.substr(0, v));
  std::string s = Aparado(dentro.substr(v + 1));
  TrocarMacros(s, r.Parametros, valorCampo);
  TrocarFixos(s, r.Parametros, fixos);
  VerificarUmComando(s, {"INSERT", "UPDATE", "DELETE"}, "um INSERT, UPDATE ou DELETE");
  r.Sql = std::move(s);
  return r;
}

// Two searches are needed: the "(" right after DINAMICAS keeps the first from matching the
// itinerary marker.
bool ScriptTabelasDinamicas(const std::string& script) {
  return script.find("TABELAS_DINAMICAS(") != std::string::npos ||
         script.find("TABELAS_DINAMICAS_ITINERARIOS(") != std::string::npos;
}

void VincularParametros(plataforma::bd::TComando& q, const std::vector<TParametroScript>& parametros) {
  for (const auto& p : parametros) {
    if (p.Numero)
      q.SetInt64(p.Nome, *p.Numero);
    else
      q.SetString(p.Nome, p.Texto);
  }
}

int IndiceColunaScript(const plataforma::bd::TComando& q, const std::string& nome) {
  std::vector<int> iguais;
  for (unsigned i = 0; i < q.QuantidadeCampos(); ++i)
    if (Maiusculas(q.Campo(i).Nome()) == Maiusculas(nome)) iguais.push_back(static_cast<int>(i));
  // A field really named X1 wins over the reading as a second X. Past this point the list is
  // empty, so the loop below collects only fields named X.
  if (!iguais.empty()) return iguais[0];
  // "X1": the second field named X.
  if (nome.size() > 1 && nome.back() == '1') {
    const std::string base = nome.substr(0, nome.size() - 1);
    for (unsigned i = 0; i < q.QuantidadeCampos(); ++i)
      if (Maiusculas(q.Campo(i).Nome()) == Maiusculas(base)) iguais.push_back(static_cast<int>(i));
    if (iguais.size() >= 2) return iguais[1];
  }
  return -1;
}

}  // namespace dbd
