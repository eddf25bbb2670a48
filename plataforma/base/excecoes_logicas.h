#pragma once
// Errors of misuse (a bad argument, an index off a list, a case the code never expects). They keep
// the standard library's logic classes as their bases, since callers tell them apart from
// run-time failures by those classes (a parser's catch of std::logic_error also takes std::stod's
// errors; a caller of a list's bounds check catches std::out_of_range).
#include <stdexcept>

#define NORVALE_EXCECAO_LOGICA(Nome, Padrao)                 \
  class Nome : public std::Padrao {                          \
  public:                                                    \
    using std::Padrao::Padrao;                               \
    const char* ClassName() const noexcept { return #Nome; } \
  }

// An argument the callee cannot take (text that is not a number, a null grid, an empty route).
NORVALE_EXCECAO_LOGICA(EArgumentException, invalid_argument);
// An index off a list's bounds, a field that is not in a table.
NORVALE_EXCECAO_LOGICA(EListError, out_of_range);
// A case the code never expects to reach (an unknown page class asked of a factory).
NORVALE_EXCECAO_LOGICA(EAssertionFailed, logic_error);
