#pragma once
// Filter expressions of the in-memory tables, the grammar the screens write:
//   expr  := conj { OR conj }          conj := term { AND term }   (AND binds tighter)
//   term  := '(' expr ')' | field op literal | field LIKE 'pattern' | field IN ( literal {, literal} )
//          | field LIKE 'pattern' ESCAPE 'c' | field IS [NOT] NULL
//   op    := = <> < > >= <=
//   literal := integer | decimal with '.' | 'text' ('' inside is one quote) | TRUE | FALSE
// Keywords and field names in any letter case, blanks optional around operators and quotes.
// Texts are read for the field's type: 'False' for a Boolean field, 'dd/mm/yyyy hh:nn:ss' for a
// date-time one, '12' for a number. LIKE takes % for any run of characters; with ESCAPE, the
// character given makes the %, _ or escape character after it stand for itself. A null field
// satisfies only IS NULL; for a text field, = '' also takes a null and <> '' refuses it.
//
// User text never joins an expression as it was typed: Citar / CitarContem / CitarPrefixo
// quote it, NomeCampoFiltro checks a field name taken from outside.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/tabelas/valor.h"

namespace tabelas {

class Filtro {
public:
  Filtro();
  ~Filtro();
  Filtro(Filtro&&) noexcept;
  Filtro& operator=(Filtro&&) noexcept;

  // Reads the expression against these fields. EDatabaseError naming the position (1-based
  // character) for a malformed expression, an unknown field or a literal the field cannot take.
  // semCaixa: = <> < > IN and LIKE ignore the letter case of texts.
  static Filtro Compilar(std::string_view texto, const std::vector<DefCampo>& campos, bool semCaixa = false);

  bool Vazio() const;
  // One row's values, in the fields' order.
  bool Avaliar(const Valor* linha) const;
  bool Avaliar(const std::vector<Valor>& linha) const { return Avaliar(linha.data()); }
  // Many rows (each a pointer to its first value): the positions of those that pass, in order.
  // Looks a few rows ahead so their memory is on its way while one is evaluated.
  void Selecionar(const Valor* const* linhas, size_t n, std::vector<uint32_t>& aceitas) const;
  // The field the expression reads first (-1 without an expression): where to look ahead.
  int PrimeiroCampo() const { return primeiroCampo_; }

  struct No;

private:
  std::vector<No> nos_;
  int raiz_ = -1;
  int primeiroCampo_ = -1;
};

// 'text' with every quote doubled: O'BRIEN gives 'O''BRIEN'.
std::string Citar(std::string_view texto);
// '%text%' and 'text%' for LIKE with ESCAPE '\', quotes doubled and the user's %, _ and the
// backslash escaped, so "50%" finds only texts holding "50%": "X LIKE " + CitarContem(t).
std::string CitarContem(std::string_view texto);
std::string CitarPrefixo(std::string_view texto);
// A field name that may join an expression (letters, digits, '_', not starting with a digit);
// EDatabaseError otherwise.
const std::string& NomeCampoFiltro(const std::string& nome);

}  // namespace tabelas
