#include "plataforma/tabelas/valor.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "plataforma/base/texto.h"

namespace tabelas {
namespace {

bool LerDecimal(std::string_view s, double& d) {
  std::string t = plataforma::Aparar(s);
  if (t.empty()) return false;
  const char* b = t.data();
  if (*b == '+') ++b;
  auto [p, ec] = std::from_chars(b, t.data() + t.size(), d);
  return ec == std::errc() && p == t.data() + t.size();
}

int64_t MsDe(double dt) { return std::llround(dt * plataforma::kMsPorDia); }

}  // namespace

const char* NomeTipo(TipoCampo t) {
  switch (t) {
    case TipoCampo::Inteiro: return "integer";
    case TipoCampo::Decimal: return "decimal";
    case TipoCampo::Texto: return "text";
    case TipoCampo::Booleano: return "Boolean";
    case TipoCampo::DataHora: return "date-time";
    case TipoCampo::Blob: return "blob";
  }
  return "?";
}

int64_t Valor::ComoInteiro() const {
  switch (v_.index()) {
    case 0: return 0;
    case 1: return B() ? 1 : 0;
    case 2: return I();
    case 3: {
      const double d = D();
      if (!(d >= -9.2e18 && d <= 9.2e18)) throw EConvertError(fmt::format("'{}' is not a valid integer", d));
      return static_cast<int64_t>(std::llround(d));
    }
    default: {
      long long v;
      if (!plataforma::LerInteiro(T(), v)) throw EConvertError(fmt::format("'{}' is not a valid integer", T()));
      return v;
    }
  }
}

double Valor::ComoDecimal() const {
  switch (v_.index()) {
    case 0: return 0;
    case 1: return B() ? 1 : 0;
    case 2: return static_cast<double>(I());
    case 3: return D();
    default: {
      double d;
      if (!LerDecimal(T(), d)) throw EConvertError(fmt::format("'{}' is not a valid number", T()));
      return d;
    }
  }
}

bool Valor::ComoBooleano() const {
  switch (v_.index()) {
    case 0: return false;
    case 1: return B();
    case 2: return I() != 0;
    case 3: return D() != 0;
    default: {
      const std::string& t = T();
      if (plataforma::IgualAsciiSemCaixa(t, "True") || plataforma::IgualAsciiSemCaixa(t, "T")) return true;
      if (plataforma::IgualAsciiSemCaixa(t, "False") || plataforma::IgualAsciiSemCaixa(t, "F")) return false;
      throw EConvertError(fmt::format("'{}' is not a valid Boolean value", t));
    }
  }
}

std::string Valor::ComoTexto() const {
  switch (v_.index()) {
    case 0: return {};
    case 1: return B() ? "True" : "False";
    case 2: return std::to_string(I());
    case 3: return fmt::format("{}", D());
    default: return T();
  }
}

bool LerDataHoraTexto(std::string_view texto, double& dt) {
  const std::string t = plataforma::Aparar(texto);
  for (const char* f : {"dd/mm/yyyy hh:nn:ss", "dd/mm/yyyy hh:nn", "dd/mm/yyyy"}) {
    if (auto d = plataforma::LerDataHora(f, t)) {
      dt = *d;
      return true;
    }
  }
  return false;
}

Valor Converter(const Valor& v, TipoCampo tipo) {
  if (v.Nulo()) return {};
  switch (tipo) {
    case TipoCampo::Inteiro:
      if (v.EInteiro()) return v;
      return Valor(static_cast<long long>(v.ComoInteiro()));
    case TipoCampo::Decimal:
      if (v.EDecimal()) return v;
      return Valor(v.ComoDecimal());
    case TipoCampo::Booleano:
      if (v.EBooleano()) return v;
      return Valor(v.ComoBooleano());
    case TipoCampo::DataHora:
      if (v.ETexto()) {
        double dt;
        if (!LerDataHoraTexto(v.T(), dt)) throw EConvertError(fmt::format("'{}' is not a valid date and time", v.T()));
        return Valor(dt);
      }
      return Valor(v.ComoDecimal());
    case TipoCampo::Texto:
    case TipoCampo::Blob:
      if (v.ETexto()) return v;
      return Valor(v.ComoTexto());
  }
  return v;
}

std::string TextoDoCampo(const Valor& v, TipoCampo tipo) {
  if (v.Nulo()) return {};
  if (tipo == TipoCampo::DataHora && (v.EDecimal() || v.EInteiro()))
    return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", v.ComoDecimal());
  return v.ComoTexto();
}

int Comparar(const Valor& a, const Valor& b, TipoCampo tipo, bool semCaixa) {
  if (a.Nulo() || b.Nulo()) return (a.Nulo() ? 0 : 1) - (b.Nulo() ? 0 : 1);
  switch (tipo) {
    case TipoCampo::Inteiro:
      if (a.EInteiro() && b.EInteiro()) return a.I() < b.I() ? -1 : a.I() > b.I() ? 1 : 0;
      [[fallthrough]];
    case TipoCampo::Decimal: {
      const double x = a.ComoDecimal(), y = b.ComoDecimal();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case TipoCampo::DataHora: {
      const int64_t x = MsDe(a.ComoDecimal()), y = MsDe(b.ComoDecimal());
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case TipoCampo::Booleano: return static_cast<int>(a.ComoBooleano()) - static_cast<int>(b.ComoBooleano());
    case TipoCampo::Texto:
    case TipoCampo::Blob: {
      const std::string& x = a.ETexto() ? a.T() : a.ComoTexto();
      const std::string& y = b.ETexto() ? b.T() : b.ComoTexto();
      if (semCaixa && tipo == TipoCampo::Texto) return plataforma::CompararSemCaixa(x, y);
      const int c = x.compare(y);
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
  }
  return 0;
}

int IndiceCampo(const std::vector<DefCampo>& campos, std::string_view nome) {
  // Called per value set by name: the sizes first, the letters folded in place (A-Z only, as
  // IgualAsciiSemCaixa folds them).
  const auto dobrar = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  const size_t n = nome.size();
  for (size_t i = 0; i < campos.size(); ++i) {
    const std::string& c = campos[i].Nome;
    if (c.size() != n) continue;
    size_t k = 0;
    while (k < n && dobrar(c[k]) == dobrar(nome[k])) ++k;
    if (k == n) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace tabelas
