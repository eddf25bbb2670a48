#pragma once
// Tagged value of the contract's Variant fields and elements: unassigned, null, integer,
// floating point, text, date-time or Boolean.
#include <cstdint>
#include <string>

#include "plataforma/base/datahora.h"

namespace contrato {

class Variant {
public:
  enum class Tipo : uint8_t { Vazio, Nulo, Inteiro, Real, Texto, DataHora, Booleano };

  Variant() = default;
  Variant(int32_t v) : fTipo(Tipo::Inteiro), fInteiro(v) {}
  Variant(int64_t v) : fTipo(Tipo::Inteiro), fInteiro(v) {}
  Variant(double v) : fTipo(Tipo::Real), fReal(v) {}
  Variant(bool v) : fTipo(Tipo::Booleano), fInteiro(v ? 1 : 0) {}
  Variant(std::string v) : fTipo(Tipo::Texto), fTexto(std::move(v)) {}
  Variant(const char* v) : fTipo(Tipo::Texto), fTexto(v) {}
  static Variant Nulo() {
    Variant v;
    v.fTipo = Tipo::Nulo;
    return v;
  }
  static Variant DeDataHora(TDateTime d) {
    Variant v;
    v.fTipo = Tipo::DataHora;
    v.fReal = d;
    return v;
  }

  Tipo tipo() const { return fTipo; }
  bool Vazio() const { return fTipo == Tipo::Vazio; }
  bool EhNulo() const { return fTipo == Tipo::Nulo; }
  // Unassigned or null: both travel as "" in bodies.
  bool SemValor() const { return fTipo == Tipo::Vazio || fTipo == Tipo::Nulo; }

  int64_t Inteiro() const { return fInteiro; }
  double Real() const { return fReal; }
  bool Booleano() const { return fInteiro != 0; }
  const std::string& TextoBruto() const { return fTexto; }

  // Text form: "" for unassigned and null, decimal numbers with at most 15 significant digits,
  // "True"/"False", dates as "dd/mm/yyyy hh:nn:ss" (the time left out at midnight).
  std::string Texto() const;
  // Numeric value of numbers, dates, Booleans and of text that holds a number; false otherwise.
  bool ComoNumero(double& valor) const;

  // Variant comparison: numbers (dates and Booleans included) by value, texts exactly,
  // a text and a number by value when the text holds a number.
  friend bool operator==(const Variant& a, const Variant& b);

private:
  Tipo fTipo = Tipo::Vazio;
  int64_t fInteiro = 0;
  double fReal = 0;
  std::string fTexto;
};

}  // namespace contrato
