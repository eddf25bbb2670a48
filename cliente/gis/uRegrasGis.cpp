/*
 * Text and number helpers that keep no state between calls, so they can be called in any order.
 * The filter path trims and upper-cases the typed text, quotes the pattern once and repeats it for
 * each usable text field. The export path splits a coordinate's absolute value into fixed digits
 * and then appends the hemisphere letter. CortarTexto counts UTF-8 characters while AjustarTamanho
 * counts bytes, so one cannot stand in for the other.
 */
#include "cliente/gis/uRegrasGis.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "cliente/base/uNomesCores.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente::gis {

std::string MaiusculasAZ(std::string_view texto) {
  std::string r(texto);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

namespace {

// The name is judged by whether NomeCampoFiltro throws; its result is not used.
bool IdentificadorSimples(const std::string& nome) {
  try {
    tabelas::NomeCampoFiltro(nome);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string_view Aparado(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// The whole part and the fraction of a non-negative value.
double Inteiro(double a) { return std::trunc(a); }
double Fracao(double a) { return a - std::trunc(a); }

std::string Graus(double a, int digitosGraus) {
  // Written as a negation so that NaN, which fails the comparison, becomes 0 along with the
  // negatives.
  if (!(a >= 0)) a = 0;
  const auto graus = static_cast<long long>(Inteiro(a));
  // Each truncation's remainder feeds the next unit: 10.2578125 leaves 15.46875 minutes, 28.125
  // seconds and 12.5 hundredths, giving "10152812" with two degree digits.
  a = Fracao(a) * 60;
  const auto minutos = static_cast<int>(Inteiro(a));
  a = Fracao(a) * 60;
  const auto segundos = static_cast<int>(Inteiro(a));
  a = Fracao(a) * 100;
  const auto centesimos = static_cast<int>(Inteiro(a));
  return fmt::format("{:0{}}{:02}{:02}{:02}", graus, digitosGraus, minutos, segundos, centesimos);
}

}  // namespace

namespace {

std::string FiltroCitado(const std::vector<CampoAtributo>& campos, const std::string& citado) {
  std::string r;
  for (const auto& c : campos)
    if (c.Texto && IdentificadorSimples(c.Nome)) r += " or (" + c.Nome + " like " + citado + ")";
  // Drops the " or" before the first condition and keeps the blank after it; without a usable
  // field r is empty.
  return r.size() > 3 ? r.substr(3) : std::string();
}

}  // namespace

std::string MontarFiltro(const std::vector<CampoAtributo>& campos, std::string_view padrao) {
  return FiltroCitado(campos, tabelas::Citar(padrao));
}

std::string FiltroDoTexto(const std::vector<CampoAtributo>& campos, std::string_view digitado) {
  const std::string texto = MaiusculasAZ(Aparado(digitado));
  if (texto.empty()) return {};
  return MontarFiltro(campos, "%" + texto + "%");
}

std::optional<int32_t> CorHtml(std::string_view valor) {
  std::string t;
  for (char c : valor)
    if (c != '#') t += c;
  t = MaiusculasAZ(t);
  // Guards substr, which throws past the end, so a short text gives empty pairs. "#FF8000" becomes
  // "$0080FF", which is 33023.
  const auto pedaco = [&](size_t de) { return de < t.size() ? t.substr(de, 2) : std::string(); };
  const auto v = ValorDoTextoCor("$" + pedaco(4) + pedaco(2) + pedaco(0));
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}

std::string CortarTexto(std::string_view t, size_t tamanho) {
  size_t i = 0, caracteres = 0;
  while (i < t.size() && caracteres < tamanho) {
    const auto c = static_cast<unsigned char>(t[i]);
    // The lead byte gives the sequence's length, and a stray continuation byte counts as one
    // character: "São" cut to 2 keeps three bytes. A sequence broken off at the end can carry i
    // past the text, hence the min below.
    i += c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    ++caracteres;
  }
  return std::string(t.substr(0, std::min(i, t.size())));
}

std::string TextoDuracao(int64_t segundos) {
  if (segundos < 0) segundos = 0;
  return fmt::format("{:02}h{:02}m{:02}s", segundos / 3600, segundos / 60 % 60, segundos % 60);
}

std::string TempoDecorrido(std::chrono::steady_clock::time_point inicio) {
  return TextoDuracao(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio).count());
}

std::string AjustarTamanho(std::string_view texto, size_t tamanho) {
  std::string r(texto.substr(0, std::min(texto.size(), tamanho)));
  r.resize(tamanho, ' ');
  return r;
}

std::string FormatarLatitude(double a) { return Graus(a, 2); }
std::string FormatarLongitude(double a) { return Graus(a, 3); }

std::string TextoCoordenadaExportacao(std::optional<double> valor, bool latitude) {
  const double v = valor.value_or(0);
  const std::string numero = latitude ? FormatarLatitude(std::fabs(v)) : FormatarLongitude(std::fabs(v));
  // Zero is not positive, so a missing latitude comes out as "00000000S".
  return numero + (latitude ? (v > 0 ? "N" : "S") : (v > 0 ? "L" : "W"));
}

}  // namespace cliente::gis
