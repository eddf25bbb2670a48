#pragma once
// The error classes the system's documents name. Every error is an exception with a message
// text; the class tells callers how to react (the broker writer retries only on
// EExternalException, contract arrays report misuse with EROException, ...).
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& mensagem) : std::runtime_error(mensagem) {}
  // Class name as the logs print it.
  virtual const char* ClassName() const noexcept { return "Exception"; }
};

#define NORVALE_EXCECAO(Nome, Base)                                   \
  class Nome : public Base {                                          \
  public:                                                             \
    using Base::Base;                                                 \
    const char* ClassName() const noexcept override { return #Nome; } \
  }

// A lock that timed out, a reply that did not come in time, a name/value count mismatch.
NORVALE_EXCECAO(EExternalException, Exception);
// A value that cannot be converted (text to number or date, one contract class to another).
NORVALE_EXCECAO(EConvertError, Exception);
// A typed read of a member of another kind.
NORVALE_EXCECAO(EInvalidCast, Exception);
// Misuse of a contract array or of the remote-call layer.
NORVALE_EXCECAO(EROException, Exception);
// Floating-point division by zero.
NORVALE_EXCECAO(EZeroDivide, Exception);

// Class name of any exception, for log lines.
inline const char* NomeClasseExcecao(const std::exception& e) noexcept {
  if (auto* x = dynamic_cast<const Exception*>(&e)) return x->ClassName();
  return "std::exception";
}
