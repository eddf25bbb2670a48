/*
 * Compiles a filter text such as CODIGO > 5 AND NOME LIKE 'A%' into a flat vector of nodes and
 * tests rows against it. Leitor cuts the whole text into tokens, then reads them by descent (OR,
 * then AND, then single terms), checking fields and converting literals, so a bad filter fails at
 * compile time with its position. Compilar then gives each node its evaluation function and links
 * children by pointer; Avaliar and Selecionar start at the root and follow those. A root of -1
 * means a blank text, which accepts every row. The quoting helpers at the end build text that this
 * same grammar reads back.
 */
#include "plataforma/tabelas/filtro.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "plataforma/base/texto.h"

namespace tabelas {

// E and Ou hold children; every other kind is a leaf that tests one field.
enum class TipoNo : uint8_t {
  E,
  Ou,
  CmpInteiro,
  CmpDecimal,
  CmpDataHora,
  CmpTexto,
  CmpBooleano,
  Like,
  Em,
  Nulo,
  NaoNulo
};
enum class Op : uint8_t { Igual, Diferente, Menor, Maior, MaiorIgual, MenorIgual };
enum class FormaLike : uint8_t { Exato, Prefixo, Sufixo, Contem, Geral };

struct Filtro::No {
  explicit No(TipoNo t) : tipo(t) {}
  TipoNo tipo;
  Op op = Op::Igual;
  // Stays -1 in AND and OR nodes, which is how Compilar tells them from leaves.
  int campo = -1;
  std::vector<int> filhos;  // AND / OR
  // The same children as filhos. Indices serve while the node vector still grows and may move its
  // elements; the pointers are filled in once it is complete.
  std::vector<const No*> ptrFilhos;
  // The evaluation of this node, chosen for its kind, type and operator once compiled.
  bool (*fn)(const No&, const Valor*) = nullptr;
  TipoCampo tipoCampo = TipoCampo::Texto;
  bool semCaixa = false;
  bool textoVazio = false;  // = '' / <> '' on a text field: null counts as empty
  // The integer literal, or for a date the literal in whole milliseconds.
  int64_t i = 0;
  double d = 0;
  bool bo = false;
  std::string s;
  FormaLike forma = FormaLike::Exato;
  // The LIKE pattern split at its wildcards, always one part more than there are wildcards. The
  // simple forms copy the part they need into s.
  std::vector<std::string> partes;
  std::vector<Valor> lista;
};

namespace {

enum class Tk : uint8_t { Nome, Numero, Texto, Operador, AbreP, FechaP, Virgula, Fim };

struct Token {
  Tk tipo;
  // Byte offset in the filter text; Erro turns it into a character position.
  size_t pos;
  std::string texto;  // name, text literal (unquoted), operator, number as written
};

// ASCII letters alone, so an accented letter outside quotes is refused as an unexpected character.
bool LetraNome(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool Digito(char c) { return c >= '0' && c <= '9'; }

class Leitor {
public:
  Leitor(std::string_view texto, const std::vector<DefCampo>& campos, bool semCaixa, std::vector<Filtro::No>& nos)
      : t_(texto), campos_(campos), semCaixa_(semCaixa), nos_(nos) {
    // The whole text is cut before any grammar is checked, so an unclosed quote at the end is
    // reported ahead of a wrong field name at the start.
    Lexar();
  }

  int Ler() {
    if (tk_.size() == 1) return -1;  // only blanks: no filter
    const int r = Expr();
    // Catches what is left after a complete expression: in A = 1 B = 2 the error points at B.
    if (Atual().tipo != Tk::Fim)
      Erro(Atual().pos, fmt::format("AND, OR or end expected, found {}", Descrever(Atual())));
    return r;
  }

private:
  [[noreturn]] void Erro(size_t pos, const std::string& msg) const {
    size_t caracteres = 0;
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so the position is in characters. In
    // NOME = 'é' X the X is at byte offset 12, with 11 characters before it, and is reported at
    // position 12.
    for (size_t k = 0; k < pos && k < t_.size(); ++k)
      if ((static_cast<unsigned char>(t_[k]) & 0xC0) != 0x80) ++caracteres;
    throw EDatabaseError(
        fmt::format("Invalid filter expression at position {}: {} (in \"{}\")", caracteres + 1, msg, t_));
  }

  static std::string Descrever(const Token& t) {
    switch (t.tipo) {
      case Tk::Fim: return "the end";
      case Tk::Texto: return "'" + t.texto + "'";
      default: return "\"" + t.texto + "\"";
    }
  }

  void Lexar() {
    size_t i = 0;
    const size_t n = t_.size();
    while (true) {
      while (i < n && (t_[i] == ' ' || t_[i] == '\t' || t_[i] == '\r' || t_[i] == '\n')) ++i;
      if (i >= n) break;
      const size_t p = i;
      const char c = t_[i];
      if (LetraNome(c)) {
        while (i < n && (LetraNome(t_[i]) || Digito(t_[i]))) ++i;
        tk_.push_back({Tk::Nome, p, std::string(t_.substr(p, i - p))});
      } else if (Digito(c) ||
                 ((c == '-' || c == '+' || c == '.') && i + 1 < n && (Digito(t_[i + 1]) || t_[i + 1] == '.'))) {
        // A sign belongs to the number when a digit or a point follows it directly; there is no
        // arithmetic, so A=-5 can mean nothing else. Extra points are taken in too: 1.2.3 becomes
        // one token, which Literal refuses as a whole.
        ++i;
        while (i < n && (Digito(t_[i]) || t_[i] == '.')) ++i;
        if (i < n && (t_[i] == 'e' || t_[i] == 'E') && i + 1 < n &&
            (Digito(t_[i + 1]) || ((t_[i + 1] == '-' || t_[i + 1] == '+') && i + 2 < n && Digito(t_[i + 2])))) {
          // An exponent is taken when a digit follows the e, with or without a sign between. 1e5
          // is one number, while 12em is the number 12 and the name em.
          i += 2;
          while (i < n && Digito(t_[i])) ++i;
        }
        tk_.push_back({Tk::Numero, p, std::string(t_.substr(p, i - p))});
      } else if (c == '\'') {
        std::string s;
        ++i;
        while (true) {
          // Reports the opening quote, since the end of the text would not show which literal was
          // left open.
          if (i >= n) Erro(p, "text not closed (a quote inside a text is written twice)");
          if (t_[i] == '\'') {
            if (i + 1 < n && t_[i + 1] == '\'') {
              // A doubled quote adds one quote and the text goes on: 'D''Oeste' is read as
              // D'Oeste.
              s += '\'';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          s += t_[i++];
        }
        tk_.push_back({Tk::Texto, p, std::move(s)});
      } else if (c == '(') {
        tk_.push_back({Tk::AbreP, p, "("}), ++i;
      } else if (c == ')') {
        tk_.push_back({Tk::FechaP, p, ")"}), ++i;
      } else if (c == ',') {
        tk_.push_back({Tk::Virgula, p, ","}), ++i;
      } else if (c == '=') {
        tk_.push_back({Tk::Operador, p, "="}), ++i;
      } else if (c == '<' || c == '>') {
        std::string op(1, c);
        ++i;
        // Joins <=, >= and <>. The pair >< stays two tokens, which the parser then refuses for
        // lack of a value after the first.
        if (i < n && (t_[i] == '=' || (c == '<' && t_[i] == '>'))) op += t_[i++];
        tk_.push_back({Tk::Operador, p, op});
      } else {
        Erro(p, fmt::format("unexpected character '{}'", c));
      }
    }
    // The closing token lets Atual() be read at the end of the text without a bounds check. No
    // step of the parser moves past it, because k_ advances after a token of another kind was
    // recognised.
    tk_.push_back({Tk::Fim, n, ""});
  }

  const Token& Atual() const { return tk_[k_]; }
  bool Palavra(std::string_view p) const {
    // Words count as keywords when unquoted, so the text 'AND' stays a value.
    return Atual().tipo == Tk::Nome && plataforma::IgualAsciiSemCaixa(Atual().texto, p);
  }
  int Novo(Filtro::No no) {
    nos_.push_back(std::move(no));
    // An index, not a reference: the next push_back may move all the nodes.
    return static_cast<int>(nos_.size() - 1);
  }

  // AND and OR chains become one node each, its terms evaluated in order until one decides.
  int Expr() { return Cadeia(TipoNo::Ou, "OR", &Leitor::Conj); }
  // AND chains are the terms of an OR chain, so AND binds tighter: A=1 OR B=2 AND C=3 becomes
  // OR(A=1, AND(B=2, C=3)).
  int Conj() { return Cadeia(TipoNo::E, "AND", &Leitor::Termo); }

  int Cadeia(TipoNo tipo, std::string_view palavra, int (Leitor::*termo)()) {
    std::vector<int> filhos{(this->*termo)()};
    while (Palavra(palavra)) {
      ++k_;
      filhos.push_back((this->*termo)());
    }
    // A single term is passed up as it is, so a filter with one condition has one node and no
    // wrapper to go through on each row.
    if (filhos.size() == 1) return filhos[0];
    Filtro::No no{tipo};
    no.filhos = std::move(filhos);
    return Novo(std::move(no));
  }

  int Termo() {
    if (Atual().tipo == Tk::AbreP) {
      const size_t p = Atual().pos;
      ++k_;
      // Parentheses leave no node of their own; the index of the inner expression takes their
      // place.
      const int r = Expr();
      if (Atual().tipo != Tk::FechaP)
        Erro(Atual().pos,
             fmt::format("')' expected to close the '(' at position {}, found {}", p + 1, Descrever(Atual())));
      ++k_;
      return r;
    }
    // Reserved words cannot name a field here. NOT is read after IS alone, so NOT A = 1 also ends
    // in this error.
    if (Atual().tipo != Tk::Nome || Reservada(Atual().texto))
      Erro(Atual().pos, fmt::format("field name or '(' expected, found {}", Descrever(Atual())));
    const Token nome = Atual();
    const int campo = IndiceCampo(campos_, nome.texto);
    if (campo < 0) Erro(nome.pos, fmt::format("unknown field \"{}\"", nome.texto));
    const DefCampo& def = campos_[campo];
    ++k_;

    // The kind is provisional: each branch below sets its own before the node is stored.
    Filtro::No no{TipoNo::Nulo};
    no.campo = campo;
    no.tipoCampo = def.Tipo;
    no.semCaixa = semCaixa_;
    if (Palavra("IS")) {
      ++k_;
      bool nao = false;
      if (Palavra("NOT")) ++k_, nao = true;
      if (!Palavra("NULL")) Erro(Atual().pos, fmt::format("NULL expected after IS, found {}", Descrever(Atual())));
      ++k_;
      no.tipo = nao ? TipoNo::NaoNulo : TipoNo::Nulo;
      return Novo(std::move(no));
    }
    if (Palavra("LIKE")) {
      ++k_;
      if (Atual().tipo != Tk::Texto)
        Erro(Atual().pos, fmt::format("quoted pattern expected after LIKE, found {}", Descrever(Atual())));
      const std::string padrao = Atual().texto;
      // Kept because an escape error is found after the parser has moved on, yet must point at the
      // pattern.
      const size_t posPadrao = Atual().pos;
      ++k_;
      // Zero means that no ESCAPE was given.
      char escape = '\0';
      if (Palavra("ESCAPE")) {
        ++k_;
        if (Atual().tipo != Tk::Texto || Atual().texto.size() != 1)
          Erro(Atual().pos, fmt::format("one quoted character expected after ESCAPE, found {}", Descrever(Atual())));
        escape = Atual().texto[0];
        ++k_;
      }
      PrepararLike(no, padrao, escape, posPadrao);
      return Novo(std::move(no));
    }
    if (Palavra("IN")) {
      ++k_;
      if (Atual().tipo != Tk::AbreP)
        Erro(Atual().pos, fmt::format("'(' expected after IN, found {}", Descrever(Atual())));
      ++k_;
      no.tipo = TipoNo::Em;
      while (true) {
        // Reads a value before looking for the closing parenthesis, so an empty list is an error.
        no.lista.push_back(Literal(def));
        if (Atual().tipo == Tk::Virgula) {
          ++k_;
          continue;
        }
        if (Atual().tipo != Tk::FechaP)
          Erro(Atual().pos, fmt::format("',' or ')' expected in the IN list, found {}", Descrever(Atual())));
        ++k_;
        break;
      }
      if (def.Tipo == TipoCampo::Texto)
        for (const Valor& v : no.lista)
          if (v.T().empty()) no.textoVazio = true;
      return Novo(std::move(no));
    }
    if (Atual().tipo != Tk::Operador)
      Erro(Atual().pos, fmt::format("operator (= <> < > >= <=), LIKE, IN or IS expected after \"{}\", found {}",
                                    nome.texto, Descrever(Atual())));
    const std::string& o = Atual().texto;
    no.op = o == "="    ? Op::Igual
            : o == "<>" ? Op::Diferente
            : o == "<"  ? Op::Menor
            : o == ">"  ? Op::Maior
            : o == ">=" ? Op::MaiorIgual
                        : Op::MenorIgual;
    ++k_;
    const Valor v = Literal(def);
    switch (def.Tipo) {
      case TipoCampo::Inteiro:
        // A literal with a fraction falls through to the decimal comparison: QTD > 1.5 on an
        // integer field accepts 2 and rejects 1, which a literal cut to 1 could not express for
        // every operator.
        if (v.EInteiro()) {
          no.tipo = TipoNo::CmpInteiro, no.i = v.I();
          break;
        }
        [[fallthrough]];
      case TipoCampo::Decimal: no.tipo = TipoNo::CmpDecimal, no.d = v.ComoDecimal(); break;
      case TipoCampo::DataHora:
        // Both sides of a date comparison are rounded to whole milliseconds, here once and in
        // FnGeral for each row, so two doubles that differ in their last bits still compare as the
        // same moment.
        no.tipo = TipoNo::CmpDataHora, no.i = std::llround(v.D() * plataforma::kMsPorDia);
        break;
      case TipoCampo::Booleano: no.tipo = TipoNo::CmpBooleano, no.bo = v.B(); break;
      case TipoCampo::Texto:
      case TipoCampo::Blob:
        no.tipo = TipoNo::CmpTexto;
        no.s = v.T();
        // Blobs are left out both here and in the line below: a null blob never counts as empty,
        // and blobs compare byte by byte even when the filter ignores case.
        no.textoVazio = no.s.empty() && def.Tipo == TipoCampo::Texto;
        if (no.semCaixa && def.Tipo == TipoCampo::Texto) no.s = plataforma::MinusculasPt(no.s);
        break;
    }
    return Novo(std::move(no));
  }

  static bool Reservada(std::string_view p) {
    for (const char* r : {"AND", "OR", "LIKE", "ESCAPE", "IN", "IS", "NOT", "NULL", "TRUE", "FALSE"})
      if (plataforma::IgualAsciiSemCaixa(p, r)) return true;
    return false;
  }

  // A literal read for the field's type, in the form the field keeps.
  Valor Literal(const DefCampo& def) {
    // Copied so that its text and position remain at hand for the errors raised after k_ has
    // advanced.
    const Token t = Atual();
    Valor v;
    if (t.tipo == Tk::Texto) {
      v = Valor(t.texto);
    } else if (t.tipo == Tk::Numero) {
      long long n;
      // std::from_chars takes a leading minus but not a plus, so the plus is skipped.
      const char* b = t.texto.data() + (t.texto[0] == '+' ? 1 : 0);
      auto [p, ec] = std::from_chars(b, t.texto.data() + t.texto.size(), n);
      // The integer must use up the whole token. 1.5 stops at the point and 99999999999999999999
      // is out of range; both go on to be read as decimals.
      if (ec == std::errc() && p == t.texto.data() + t.texto.size()) {
        v = Valor(n);
      } else {
        double d;
        auto [p2, ec2] = std::from_chars(b, t.texto.data() + t.texto.size(), d);
        // 1.2.3 stops at the second point, which leaves text unread and ends here.
        if (ec2 != std::errc() || p2 != t.texto.data() + t.texto.size())
          Erro(t.pos, fmt::format("malformed number {}", t.texto));
        v = Valor(d);
      }
    } else if (Palavra("TRUE") || Palavra("FALSE")) {
      v = Valor(Palavra("TRUE"));
    } else {
      Erro(t.pos, fmt::format("value expected (number, quoted text, TRUE or FALSE), found {}", Descrever(t)));
    }
    ++k_;
    if (v.EBooleano() && def.Tipo != TipoCampo::Booleano)
      Erro(t.pos, fmt::format("{} is not a value of the {} field \"{}\"", t.texto, NomeTipo(def.Tipo), def.Nome));
    try {
      if (def.Tipo == TipoCampo::Inteiro && v.EDecimal())
        return v;  // 1.5 against an integer field compares as a number
      if (def.Tipo == TipoCampo::Inteiro && v.ETexto()) {
        Valor d = Converter(v, TipoCampo::Decimal);
        // A quoted whole number becomes an integer, and one with a fraction stays decimal, as if
        // written unquoted. The 9e18 limit keeps the cast inside the 64-bit range, which ends near
        // 9.22e18; a larger value stays decimal.
        if (d.D() == std::floor(d.D()) && std::fabs(d.D()) < 9e18) return Valor(static_cast<long long>(d.D()));
        return d;
      }
      // Refuses numbers for a Boolean field; quoted text goes on to Converter. The throw is caught
      // just below, which adds the position and the field name.
      if (def.Tipo == TipoCampo::Booleano && !v.EBooleano() && !v.ETexto())
        throw EConvertError("a Boolean field takes TRUE, FALSE, 'True' or 'False'");
      return Converter(v, def.Tipo);
    } catch (const EConvertError& e) {
      Erro(t.pos, fmt::format("{} does not fit the {} field \"{}\": {}", Descrever(t), NomeTipo(def.Tipo), def.Nome,
                              e.what()));
    }
  }

  // The pattern cut at each % that is a wildcard; after the escape character a %, a _ or the
  // escape character itself stands for itself.
  void PrepararLike(Filtro::No& no, std::string padrao, char escape, size_t pos) {
    no.tipo = TipoNo::Like;
    if (no.semCaixa) padrao = plataforma::MinusculasPt(padrao);
    // Starts with one empty part, so front() and back() are valid even for an empty pattern.
    no.partes.assign(1, std::string());
    for (size_t i = 0; i < padrao.size(); ++i) {
      const char c = padrao[i];
      if (escape != '\0' && c == escape) {
        if (i + 1 >= padrao.size() || (padrao[i + 1] != '%' && padrao[i + 1] != '_' && padrao[i + 1] != escape))
          Erro(pos, "the escape character must come before %, _ or itself");
        no.partes.back() += padrao[++i];
      } else if (c == '%') {
        no.partes.emplace_back();
      } else {
        no.partes.back() += c;
      }
    }
    const size_t n = no.partes.size();
    const bool inicio = n > 1 && no.partes.front().empty();
    // The pattern % alone gives two empty parts. Without the last condition it would match none of
    // the simple forms; with it, it becomes a suffix search for "", which accepts every text. A%B
    // has no empty part and goes to Geral.
    const bool fim = n > 1 && no.partes.back().empty() && !(n == 2 && inicio);
    if (n == 1) {
      no.forma = FormaLike::Exato, no.s = no.partes[0];
    } else if (n == 2 && !inicio && fim) {
      no.forma = FormaLike::Prefixo, no.s = no.partes[0];
    } else if (n == 2 && inicio && !fim) {
      no.forma = FormaLike::Sufixo, no.s = no.partes[1];
    } else if (n == 3 && inicio && fim) {
      no.forma = FormaLike::Contem, no.s = no.partes[1];
    } else {
      no.forma = FormaLike::Geral;
    }
  }

  std::string_view t_;
  const std::vector<DefCampo>& campos_;
  bool semCaixa_;
  std::vector<Filtro::No>& nos_;
  std::vector<Token> tk_;
  size_t k_ = 0;
};

template <typename T>
bool Aplicar(Op op, const T& x, const T& y) {
  // Chooses the operator on every call, for FnGeral; the specialised functions fix it at compile
  // time through Cmp.
  switch (op) {
    case Op::Igual: return x == y;
    case Op::Diferente: return x != y;
    case Op::Menor: return x < y;
    case Op::Maior: return x > y;
    case Op::MaiorIgual: return x >= y;
    case Op::MenorIgual: return x <= y;
  }
  return false;
}

bool Semelhante(const Filtro::No& no, std::string_view v) {
  switch (no.forma) {
    case FormaLike::Exato: return v == no.s;
    // substr stops at the end of a shorter value, which then compares as different.
    case FormaLike::Prefixo: return v.substr(0, no.s.size()) == no.s;
    // The size test comes first because the subtraction would wrap around on a shorter value and
    // substr would throw.
    case FormaLike::Sufixo: return v.size() >= no.s.size() && v.substr(v.size() - no.s.size()) == no.s;
    case FormaLike::Contem: return v.find(no.s) != std::string_view::npos;
    case FormaLike::Geral: break;
  }
  // Parts between the %: the first anchored at the start, the last at the end, the others in order.
  const auto& p = no.partes;
  if (v.substr(0, p.front().size()) != p.front()) return false;
  size_t pos = p.front().size();
  // Where the tail begins; the min keeps the subtraction from wrapping when the value is shorter
  // than the last part.
  const size_t fim = v.size() - std::min(v.size(), p.back().size());
  // The sizes are added so that head and tail cannot share characters: ab%ba must not accept aba,
  // which has 3 characters where 4 are needed.
  if (v.size() < p.front().size() + p.back().size() || v.substr(fim) != p.back()) return false;
  for (size_t k = 1; k + 1 < p.size(); ++k) {
    const size_t f = v.find(p[k], pos);
    // Taking the leftmost match of each part leaves the most room for the next ones, so no
    // backtracking is needed. A match that runs into the tail fails: a%b%b on ab finds its middle
    // b at 1, but the tail begins there.
    if (f == std::string_view::npos || f + p[k].size() > fim) return false;
    pos = f + p[k].size();
  }
  return true;
}

// Any leaf, whatever its type: the reference the specialised evaluations below follow.
bool FnGeral(const Filtro::No& no, const Valor* linha) {
  // The null tests come first, since below them a null field fails.
  switch (no.tipo) {
    case TipoNo::Nulo: return linha[no.campo].Nulo();
    case TipoNo::NaoNulo: return !linha[no.campo].Nulo();
    default: break;
  }
  const Valor& v = linha[no.campo];
  // A null field fails its comparison, <> included: NOME <> 'X' rejects a row whose NOME is null.
  // The exception is the empty-text rule, by which NOME = '' accepts it.
  if (v.Nulo())
    return no.textoVazio && no.tipo != TipoNo::Like
               ? (no.tipo == TipoNo::Em || no.op == Op::Igual || no.op == Op::MenorIgual)
               : false;
  switch (no.tipo) {
    case TipoNo::CmpInteiro: return Aplicar(no.op, v.I(), no.i);
    // An integer value is widened to double, for a literal with a fraction on an integer field.
    case TipoNo::CmpDecimal: return Aplicar(no.op, v.EInteiro() ? static_cast<double>(v.I()) : v.D(), no.d);
    case TipoNo::CmpDataHora:
      return Aplicar(no.op, static_cast<int64_t>(std::llround(v.D() * plataforma::kMsPorDia)), no.i);
    case TipoNo::CmpBooleano: return Aplicar(no.op, v.B(), no.bo);
    case TipoNo::CmpTexto:
      if (no.semCaixa && no.tipoCampo == TipoCampo::Texto)
        return Aplicar(no.op, plataforma::CompararSemCaixa(v.T(), no.s), 0);
      return Aplicar(no.op, std::string_view(v.T()), std::string_view(no.s));
    case TipoNo::Like: {
      // Text with case respected is tested in place, without a copy for each row. Other types are
      // first turned into text, and then lowered if needed, because the pattern was lowered when
      // compiled.
      if (no.tipoCampo == TipoCampo::Texto && !no.semCaixa) return Semelhante(no, v.T());
      std::string t = TextoDoCampo(v, no.tipoCampo);
      if (no.semCaixa) t = plataforma::MinusculasPt(t);
      return Semelhante(no, t);
    }
    case TipoNo::Em:
      for (const Valor& x : no.lista)
        if (Comparar(v, x, no.tipoCampo, no.semCaixa) == 0) return true;
      return false;
    default: return false;
  }
}

template <Op op, typename T>
bool Cmp(const T& x, const T& y) {
  // The operator is a template argument, so each instance keeps a single comparison and no switch
  // per row.
  if constexpr (op == Op::Igual) return x == y;
  if constexpr (op == Op::Diferente) return x != y;
  if constexpr (op == Op::Menor) return x < y;
  if constexpr (op == Op::Maior) return x > y;
  if constexpr (op == Op::MaiorIgual) return x >= y;
  if constexpr (op == Op::MenorIgual) return x <= y;
}

template <Op op>
bool FnInteiro(const Filtro::No& no, const Valor* l) {
  const int64_t* p = l[no.campo].PI();
  // A null field gives no pointer and so fails whatever the operator, as in FnGeral.
  return p && Cmp<op>(*p, no.i);
}

template <Op op>
bool FnDecimal(const Filtro::No& no, const Valor* l) {
  const Valor& v = l[no.campo];
  if (const double* p = v.PD()) return Cmp<op>(*p, no.d);
  // The field may hold integers, compared here with a decimal literal.
  if (const int64_t* q = v.PI()) return Cmp<op>(static_cast<double>(*q), no.d);
  return false;
}

template <Op op>
bool FnTexto(const Filtro::No& no, const Valor* l) {
  const std::string* p = l[no.campo].PT();
  if (!p) return FnGeral(no, l);  // null: the empty-text rule
  return Cmp<op>(std::string_view(*p), std::string_view(no.s));
}

template <Op op>
bool FnBooleano(const Filtro::No& no, const Valor* l) {
  const bool* p = l[no.campo].PB();
  return p && Cmp<op>(*p, no.bo);
}

bool FnE(const Filtro::No& no, const Valor* l) {
  for (const Filtro::No* f : no.ptrFilhos)
    if (!f->fn(*f, l)) return false;
  return true;
}

bool FnOu(const Filtro::No& no, const Valor* l) {
  for (const Filtro::No* f : no.ptrFilhos)
    if (f->fn(*f, l)) return true;
  return false;
}

// Returns the instance of F for the node's operator. The closing break leaves the switch in
// Escolher, so a value outside the enum ends at FnGeral.
#define NORVALE_POR_OP(F)                           \
  switch (no.op) {                                  \
    case Op::Igual: return &F<Op::Igual>;           \
    case Op::Diferente: return &F<Op::Diferente>;   \
    case Op::Menor: return &F<Op::Menor>;           \
    case Op::Maior: return &F<Op::Maior>;           \
    case Op::MaiorIgual: return &F<Op::MaiorIgual>; \
    case Op::MenorIgual: return &F<Op::MenorIgual>; \
  }                                                 \
  break

bool (*Escolher(const Filtro::No& no))(const Filtro::No&, const Valor*) {
  switch (no.tipo) {
    case TipoNo::E: return &FnE;
    case TipoNo::Ou: return &FnOu;
    case TipoNo::CmpInteiro: NORVALE_POR_OP(FnInteiro);
    case TipoNo::CmpDecimal: NORVALE_POR_OP(FnDecimal);
    case TipoNo::CmpBooleano: NORVALE_POR_OP(FnBooleano);
    case TipoNo::CmpTexto:
      // Ignoring case needs CompararSemCaixa, which FnGeral calls. A blob goes on to FnTexto even
      // then, in step with the exact comparison FnGeral makes for it.
      if (no.semCaixa && no.tipoCampo == TipoCampo::Texto) break;
      NORVALE_POR_OP(FnTexto);
    default: break;
  }
  return &FnGeral;
}

#undef NORVALE_POR_OP

}  // namespace

// Defined here, where No is a complete type, because the node vector needs its size to be
// destroyed. A move hands over the vector's buffer, so the child pointers stay valid in the new
// owner.
Filtro::Filtro() = default;
Filtro::~Filtro() = default;
Filtro::Filtro(Filtro&&) noexcept = default;
Filtro& Filtro::operator=(Filtro&&) noexcept = default;

Filtro Filtro::Compilar(std::string_view texto, const std::vector<DefCampo>& campos, bool semCaixa) {
  Filtro f;
  Leitor l(texto, campos, semCaixa, f.nos_);
  f.raiz_ = l.Ler();
  // Runs after Ler, when the node vector has stopped growing; addresses taken earlier could dangle
  // after a reallocation.
  for (No& no : f.nos_) {
    no.fn = Escolher(no);
    for (int c : no.filhos) no.ptrFilhos.push_back(&f.nos_[c]);
  }
  // Goes down the first children to the leaf that is tested first. For A = 1 AND (B = 2 OR C = 3)
  // it steps from the AND to A = 1 and keeps A's field, which Selecionar uses to fetch memory
  // ahead.
  for (int n = f.raiz_; n >= 0; n = f.nos_[n].filhos.empty() ? -1 : f.nos_[n].filhos.front())
    if (f.nos_[n].campo >= 0) f.primeiroCampo_ = f.nos_[n].campo;
  return f;
}

void Filtro::Selecionar(const Valor* const* linhas, size_t n, std::vector<uint32_t>& aceitas) const {
  constexpr size_t kAdiante = 8;
  // The max keeps the address below from falling before the start of the row when no field is
  // tested.
  const int campo = std::max(primeiroCampo_, 0);
  const No* raiz = raiz_ < 0 ? nullptr : &nos_[raiz_];
  for (size_t i = 0; i < n; ++i) {
    // Asks the processor for the cell that will be read eight rows later, as the rows lie
    // scattered behind pointers. It is a hint and does not change the result; the bound keeps the
    // read of linhas inside the array.
    if (i + kAdiante < n) __builtin_prefetch(linhas[i + kAdiante] + campo);
    // Appends positions in linhas and leaves earlier content of aceitas in place, so the caller
    // clears it when needed. Positions are 32 bits wide, which limits n.
    if (!raiz || raiz->fn(*raiz, linhas[i])) aceitas.push_back(static_cast<uint32_t>(i));
  }
}

bool Filtro::Vazio() const { return raiz_ < 0; }

bool Filtro::Avaliar(const Valor* linha) const { return raiz_ < 0 || nos_[raiz_].fn(nos_[raiz_], linha); }

std::string Citar(std::string_view texto) {
  std::string r;
  r.reserve(texto.size() + 2);
  r += '\'';
  for (char c : texto) {
    // Doubles each quote, the reverse of what Lexar undoes: D'Oeste becomes 'D''Oeste'.
    if (c == '\'') r += '\'';
    r += c;
  }
  r += '\'';
  return r;
}

namespace {
// The user's % and _ (and the escape character itself) escaped, so they match as typed.
std::string SemCuringas(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (char c : texto) {
    // The backslash must match the ESCAPE clause that the two functions below append.
    if (c == '%' || c == '_' || c == '\\') r += '\\';
    r += c;
  }
  return r;
}
}  // namespace

// Wildcards are escaped before quoting, since Lexar removes the quoting before PrepararLike reads
// the escapes. 50% becomes '%50\%%' ESCAPE '\', which is read back as a search for 50% anywhere in
// the value.
std::string CitarContem(std::string_view texto) { return Citar("%" + SemCuringas(texto) + "%") + " ESCAPE '\\'"; }
// An empty text leaves the pattern % alone, which accepts every field that is not null.
std::string CitarPrefixo(std::string_view texto) { return Citar(SemCuringas(texto) + "%") + " ESCAPE '\\'"; }

// For a name placed unquoted in a filter: what passes has the characters of a single name token,
// so it cannot bring in operators or quotes. The result is a reference to the argument itself and
// lives no longer than it does.
const std::string& NomeCampoFiltro(const std::string& nome) {
  bool ok = !nome.empty() && LetraNome(nome[0]);
  for (char c : nome) ok = ok && (LetraNome(c) || Digito(c));
  if (!ok) throw EDatabaseError(fmt::format("\"{}\" is not a field name", nome));
  return nome;
}

}  // namespace tabelas
