/*
 * Turns the texts of an alarm event's weight page into loss, tolerance and points, and back into
 * texts. Digitos, Inteiro and LerNumero read the boxes and throw ETextoInvalido on text they
 * refuse, so a bad box stops the whole computation. Simular does the main arithmetic;
 * CalcularPercentualPermitido and CalcularPeso both run it first and then solve for one input. No
 * state is kept between calls, and times are held as whole seconds except in HoraDoDia and
 * TextoHoraDoDia, which use fractions of a day.
 */
#include "cliente/alarmes/regras/uSimuladorPeso.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace cliente::alarmes {

namespace {

// The digits of texto[inicio, inicio + n) as a whole number; blanks or other characters refuse.
int64_t Digitos(std::string_view texto, size_t inicio, size_t n) {
  if (inicio + n > texto.size()) throw ETextoInvalido("texto curto: \"" + std::string(texto) + "\"");
  int64_t r = 0;
  for (size_t i = inicio; i < inicio + n; ++i) {
    const char c = texto[i];
    if (c < '0' || c > '9') throw ETextoInvalido("não é um tempo: \"" + std::string(texto) + "\"");
    r = r * 10 + (c - '0');
  }
  return r;
}

std::string DoisDigitos(int64_t v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? std::string(2 - s.size(), '0') + s : s;
}

// The width counts the point and two decimals, hence inteiros + 3: 7.5 gives "07.50" for 2 and
// "007.50" for 3.
std::string Formatar(double valor, int inteiros) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%0*.2f", inteiros + 3, valor);
  return buf;
}

// An empty box counts as 0, but only digits are accepted, so a sign, a blank or a comma is
// refused.
int64_t Inteiro(std::string_view texto) {
  if (texto.empty()) return 0;
  int64_t r = 0;
  for (char c : texto) {
    if (c < '0' || c > '9') throw ETextoInvalido("não é um número inteiro: \"" + std::string(texto) + "\"");
    r = r * 10 + (c - '0');
  }
  return r;
}

}  // namespace

std::optional<double> HoraDoDia(std::string_view texto) {
  int v[3] = {0, 0, 0};
  int n = 0;
  size_t inicio = 0;
  // The <= lets an empty last part be seen: "08:30:" reaches a third, empty part and is refused,
  // and an empty text is refused as one empty part. "08:30" gives 30600 / 86400.
  while (inicio <= texto.size()) {
    const size_t fim = std::min(texto.find(':', inicio), texto.size());
    std::string_view parte = texto.substr(inicio, fim - inicio);
    while (!parte.empty() && parte.front() == ' ') parte.remove_prefix(1);
    while (!parte.empty() && parte.back() == ' ') parte.remove_suffix(1);
    if (n == 3 || parte.size() != 2 || parte[0] < '0' || parte[0] > '9' || parte[1] < '0' || parte[1] > '9')
      return std::nullopt;
    v[n++] = (parte[0] - '0') * 10 + (parte[1] - '0');
    inicio = fim + 1;
  }
  if (n < 2 || v[0] > 23 || v[1] > 59 || v[2] > 59) return std::nullopt;
  return (v[0] * 3600 + v[1] * 60 + v[2]) / 86400.0;
}

std::string TextoHoraDoDia(double dia, bool segundos) {
  // Rounding can reach a full day, so the remainder wraps it: 0.999999 rounds to 86400 seconds and
  // shows as 00:00:00.
  const int64_t s = std::llround((dia - std::floor(dia)) * 86400.0) % 86400;
  const std::string t = SegundosParaTexto(s);
  return segundos ? t : t.substr(0, 5);
}

std::string SegundosParaTexto(int64_t segundos) {
  return DoisDigitos(segundos / 3600) + ":" + DoisDigitos((segundos % 3600) / 60) + ":" + DoisDigitos(segundos % 60);
}

int64_t TextoParaSegundos(std::string_view t) {
  // Parts are taken by position and the separators are not looked at. Nine characters mean three
  // hour digits, as SegundosParaTexto writes for 360000 seconds ("100:00:00").
  if (t.size() < 9) return Digitos(t, 0, 2) * 3600 + Digitos(t, 3, 2) * 60 + Digitos(t, 6, 2);
  return Digitos(t, 0, 3) * 3600 + Digitos(t, 4, 2) * 60 + Digitos(t, 7, 2);
}

int64_t Arredondar(double x) {
  // Absorbs floating-point residue before the truncation: 2.9999999999 becomes 3, not 2.
  const double arredondado = std::floor(x / 1e-9 + 0.5) * 1e-9;
  return static_cast<int64_t>(std::trunc(arredondado));
}

double LerNumero(std::string_view texto) {
  std::string s(texto);
  if (const auto virgula = s.find(','); virgula != std::string::npos) s[virgula] = '.';
  if (s.empty()) return 0;
  size_t lidos = 0;
  double v = 0;
  try {
    v = std::stod(s, &lidos);
  } catch (const std::exception&) {
    lidos = 0;
  }
  // Rejects what std::stod would stop at or accept too freely: "1,2,3" is read only up to the
  // second comma, and "1e5" or a leading blank fails the character test.
  if (lidos != s.size() || s.find_first_not_of("0123456789.-") != std::string::npos)
    throw ETextoInvalido("não é um número: \"" + std::string(texto) + "\"");
  return v;
}

std::string FormatarPontos(double valor) { return Formatar(valor, 2); }
std::string FormatarPercentual(double valor) { return Formatar(valor, 3); }

// With period "10:00", green band "50", duration "00:10:00", 6 occurrences, 1 day, permitted "10"
// and weight "0,5": the band is 18000 s, the loss 3600 s, the tolerance 1800 s, the excess 1800 s,
// and the points 0.1 * 50 = "05.00".
TResultadoSimulacao Simular(const TEntradaSimulacao& e) {
  TResultadoSimulacao r;
  const double peso = LerNumero(e.Peso);
  const int64_t periodo = TextoParaSegundos(e.Periodo + ":00");
  r.TempoFaixaVerde = static_cast<double>(Inteiro(e.FaixaVerde)) * static_cast<double>(periodo) / 100.0;
  r.TextoFaixaVerde = SegundosParaTexto(Arredondar(r.TempoFaixaVerde));
  r.DuracaoSegundos = TextoParaSegundos(e.Duracao);
  const int64_t perda = r.DuracaoSegundos * e.Ocorrencias;
  r.TextoPerda = SegundosParaTexto(Arredondar(static_cast<double>(perda)));
  const double tolerancia = LerNumero(e.Permitido) / 100.0 * r.TempoFaixaVerde * e.Dias;
  r.TextoTolerancia = SegundosParaTexto(Arredondar(tolerancia));
  r.PerdaExcedente = static_cast<double>(perda) >= tolerancia ? static_cast<double>(perda) - tolerancia : 0;
  r.Pontos = r.TempoFaixaVerde > 0 ? r.PerdaExcedente / r.TempoFaixaVerde * (peso * 100.0) : 0;
  if (r.Pontos >= 0) r.TextoPontos = FormatarPontos(r.Pontos);
  return r;
}

std::string CalcularPercentualPermitido(const TEntradaSimulacao& e) {
  const TResultadoSimulacao r = Simular(e);
  // A loss of 3600 s over one day with a band of 18000 s gives "020.00". An empty band gives 0
  // instead of a division by zero.
  const double a = static_cast<double>(TextoParaSegundos(r.TextoPerda));
  const double b = e.Dias * r.TempoFaixaVerde;
  return FormatarPercentual(b > 0 ? a / b * 100.0 : 0);
}

int64_t CalcularPeso(const TEntradaSimulacao& e, std::string_view perdaDesejada, int ocorrenciasPeso) {
  const TResultadoSimulacao r = Simular(e);
  const double desejada = LerNumero(perdaDesejada);
  const double b = ocorrenciasPeso;
  const double c = static_cast<double>(r.DuracaoSegundos);
  // Zero duration or zero occurrences gives 0. For 5 points, a band of 18000 s, 600 s and 1
  // occurrence the result is 1.5, returned as 1.
  const double peso = b * c * b > 0 ? desejada * r.TempoFaixaVerde / (b * c * 100.0) * b : 0;
  return Arredondar(peso);
}

}  // namespace cliente::alarmes
