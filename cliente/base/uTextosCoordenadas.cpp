#include "cliente/base/uTextosCoordenadas.h"

#include <cmath>
#include <cstdio>

#include "plataforma/base/excecoes.h"

namespace cliente {

namespace {

TSeparadores gSeparadores;

// The integer part of a non-negative value with at least `digitos` digits.
std::string Parte(double a, int digitos) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", digitos, static_cast<long long>(std::floor(a)));
  return buf;
}

int Digito(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int64_t LerInteiro(std::string_view texto) {
  if (texto.empty()) throw EConvertError("'' is not a valid integer value");
  int64_t v = 0;
  for (char c : texto) {
    if (c < '0' || c > '9') throw EConvertError("'" + std::string(texto) + "' is not a valid integer value");
    v = v * 10 + (c - '0');
  }
  return v;
}

void ApagarPrimeiro(std::string& s, std::string_view alvo) {
  if (auto p = s.find(alvo); p != std::string::npos) s.erase(p, alvo.size());
}

void ApagarTodos(std::string& s, std::string_view alvo) {
  for (auto p = s.find(alvo); p != std::string::npos; p = s.find(alvo, p)) s.erase(p, alvo.size());
}

}  // namespace

const TSeparadores& SeparadoresExibicao() { return gSeparadores; }
void DefinirSeparadoresExibicao(TSeparadores separadores) { gSeparadores = separadores; }

std::string FormatarVelocidade(double velocidade) { return FormatarVelocidade(velocidade, gSeparadores); }

std::string FormatarVelocidade(double velocidade, TSeparadores separadores) {
  // Rounded to hundredths, then grouped by thousands.
  const bool negativo = velocidade < 0;
  const auto centesimos = static_cast<long long>(std::llround(std::fabs(velocidade) * 100.0));
  const std::string inteiro = std::to_string(centesimos / 100);
  std::string agrupado;
  for (size_t i = 0; i < inteiro.size(); ++i) {
    if (i > 0 && (inteiro.size() - i) % 3 == 0) agrupado += separadores.Milhar;
    agrupado += inteiro[i];
  }
  char frac[4];
  std::snprintf(frac, sizeof frac, "%02lld", centesimos % 100);
  return std::string(negativo && centesimos > 0 ? "-" : "") + agrupado + separadores.Decimal + frac + " KM/H";
}

std::string FormatarGrausMinutosSegundos(double graus) {
  double a = std::fabs(graus);
  std::string texto = Parte(a, 2) + "\u00B0 ";
  a = (a - std::floor(a)) * 60;
  texto += Parte(a, 2) + "' ";
  a = (a - std::floor(a)) * 60;
  texto += Parte(a, 2);
  a = (a - std::floor(a)) * 1000;
  texto += "." + Parte(a, 3) + "''";
  return texto;
}

std::string FormatarLatitude(double graus) { return FormatarGrausMinutosSegundos(graus) + (graus > 0 ? " N" : " S"); }

std::string FormatarLongitude(double graus) { return FormatarGrausMinutosSegundos(graus) + (graus > 0 ? " L" : " O"); }

double LerGrausMinutosSegundos(std::string_view texto) {
  std::string s(texto);
  for (const char* letra : {"N", "S", "L", "O"}) ApagarPrimeiro(s, letra);
  for (const char* sinal : {"'", " ", "\u00B0", "."}) ApagarTodos(s, sinal);
  // Minutes, seconds and thousandths are always 2, 2 and 3 digits: the degrees are whatever
  // precedes them, so 120° reads as well as 23°.
  if (s.size() < 9) throw EConvertError("'" + std::string(texto) + "' is not a valid coordinate");
  const size_t g = s.size() - 7;
  const auto graus = LerInteiro(std::string_view(s).substr(0, g));
  const auto minutos = LerInteiro(std::string_view(s).substr(g, 2));
  const auto segundos = LerInteiro(std::string_view(s).substr(g + 2, 2));
  const auto milesimos = LerInteiro(std::string_view(s).substr(g + 4, 3));
  return graus + minutos / 60.0 + segundos / 3600.0 + milesimos / 3600000.0;
}

double LerLatitude(std::string_view texto) {
  const double v = LerGrausMinutosSegundos(texto);
  return texto.find('S') != std::string_view::npos ? -v : v;
}

double LerLongitude(std::string_view texto) {
  const double v = LerGrausMinutosSegundos(texto);
  return texto.find('O') != std::string_view::npos ? -v : v;
}

std::string TextoParaHex(std::string_view bytes) {
  static const char* kDigitos = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    hex += kDigitos[c >> 4];
    hex += kDigitos[c & 15];
  }
  return hex;
}

std::string HexParaTexto(std::string_view hex) {
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int alto = Digito(hex[i]), baixo = Digito(hex[i + 1]);
    if (alto < 0 || baixo < 0)
      throw EConvertError("'$" + std::string(hex.substr(i, 2)) + "' is not a valid integer value");
    bytes += static_cast<char>(alto * 16 + baixo);
  }
  return bytes;
}

std::string InteiroParaBytes(int64_t valor, int bytes) {
  char buf[40];
  // A negative value is written as its 32-bit two's complement, as the device frames carry it.
  const auto semSinal = valor < 0 ? static_cast<unsigned long long>(static_cast<uint32_t>(valor))
                                  : static_cast<unsigned long long>(valor);
  std::snprintf(buf, sizeof buf, "%0*llX", bytes * 2, semSinal);
  return HexParaTexto(buf);
}

std::string Inteiro16ParaBytes(int64_t valor) { return InteiroParaBytes(valor, 2); }
std::string Inteiro8ParaBytes(int64_t valor) { return InteiroParaBytes(valor, 1); }

}  // namespace cliente
