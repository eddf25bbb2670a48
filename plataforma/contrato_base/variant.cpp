#include "plataforma/contrato_base/variant.h"

#include <cmath>
#include <cstdlib>

#include "plataforma/json/escritor.h"

namespace contrato {

namespace {
bool TextoNumerico(const std::string& s, double& v) {
  if (s.empty()) return false;
  const char* p = s.c_str();
  char* fim = nullptr;
  v = std::strtod(p, &fim);
  while (fim && (*fim == ' ' || *fim == '\t')) ++fim;
  return fim != p && *fim == '\0';
}
}  // namespace

std::string Variant::Texto() const {
  switch (fTipo) {
    case Tipo::Vazio:
    case Tipo::Nulo: return {};
    case Tipo::Inteiro: return std::to_string(fInteiro);
    case Tipo::Real: return plataforma::json::TextoNumero(fReal);
    case Tipo::Texto: return fTexto;
    case Tipo::Booleano: return fInteiro ? "True" : "False";
    case Tipo::DataHora: {
      double dias;
      bool semHora = std::modf(fReal, &dias) == 0;
      return plataforma::FormatarDataHora(semHora ? "dd/mm/yyyy" : "dd/mm/yyyy hh:nn:ss", fReal);
    }
  }
  return {};
}

bool Variant::ComoNumero(double& v) const {
  switch (fTipo) {
    case Tipo::Inteiro:
    case Tipo::Booleano: v = static_cast<double>(fInteiro); return true;
    case Tipo::Real:
    case Tipo::DataHora: v = fReal; return true;
    case Tipo::Texto: return TextoNumerico(fTexto, v);
    default: return false;
  }
}

bool operator==(const Variant& a, const Variant& b) {
  using T = Variant::Tipo;
  if (a.SemValor() || b.SemValor()) return a.fTipo == b.fTipo;
  if (a.fTipo == T::Texto && b.fTipo == T::Texto) return a.fTexto == b.fTexto;
  if (a.fTipo == T::Inteiro && b.fTipo == T::Inteiro) return a.fInteiro == b.fInteiro;
  double x, y;
  if (a.ComoNumero(x) && b.ComoNumero(y)) return x == y;
  return a.Texto() == b.Texto();
}

}  // namespace contrato
