#include "servidores/avl/GPSUtils.h"

#include <fmt/format.h>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/excecoes.h"

namespace {
int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool LerInteiroTexto(std::string_view t, long long& v) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  size_t f = t.size();
  while (f > i && (t[f - 1] == ' ' || t[f - 1] == '\t')) --f;
  t = t.substr(i, f - i);
  if (t.empty()) return false;
  bool neg = false;
  size_t p = 0;
  if (t[0] == '-' || t[0] == '+') {
    neg = t[0] == '-';
    p = 1;
  }
  if (p >= t.size()) return false;
  long long r = 0;
  for (; p < t.size(); ++p) {
    if (t[p] < '0' || t[p] > '9') return false;
    if (r > 922337203685477580LL) return false;
    r = r * 10 + (t[p] - '0');
  }
  v = neg ? -r : r;
  return true;
}
}  // namespace

std::string BytesParaHex(std::string_view bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string r;
  r.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    r += d[c >> 4];
    r += d[c & 15];
  }
  return r;
}

int32_t BytesParaInteiro(std::string_view bytes) {
  if (bytes.empty()) throw EConvertError("'' is not a valid integer value");
  if (bytes.size() > 4) throw EConvertError(fmt::format("'${}' is not a valid integer value", BytesParaHex(bytes)));
  uint32_t v = 0;
  for (unsigned char c : bytes) v = (v << 8) | c;
  return static_cast<int32_t>(v);
}

int64_t BytesParaInt64(std::string_view bytes) {
  if (bytes.empty()) throw EConvertError("'' is not a valid integer value");
  if (bytes.size() > 8) throw EConvertError(fmt::format("'${}' is not a valid integer value", BytesParaHex(bytes)));
  uint64_t v = 0;
  for (unsigned char c : bytes) v = (v << 8) | c;
  return static_cast<int64_t>(v);
}

int32_t BytesParaInteiroSinal(std::string_view bytes) {
  int32_t v = BytesParaInteiro(bytes);
  if (static_cast<unsigned char>(bytes[0]) == 0xFF) v -= 65536;
  return v;
}

int32_t BytesParaInteiro16Sinal(std::string_view bytes) {
  if (bytes.size() != 2) throw EConvertError("a 16-bit value needs two bytes");
  return static_cast<int16_t>(
      static_cast<uint16_t>((static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1])));
}

std::string IdentificadorParaTexto(std::string_view b) {
  if (b.size() >= 9 && static_cast<unsigned char>(b[8]) == 1) {
    uint64_t v = 0;
    for (int i = 6; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[i]);
    std::string h = fmt::format("{:07X}", v);
    if (h.size() < 14) h.insert(0, 14 - h.size(), '0');
    return h;
  }
  if (b.size() == 9 && static_cast<unsigned char>(b[8]) == 0xFF) return std::string(14, '0');
  size_t i = 0, f = b.size();
  while (i < f && static_cast<unsigned char>(b[i]) <= ' ') ++i;
  while (f > i && static_cast<unsigned char>(b[f - 1]) <= ' ') --f;
  // A typed identifier is the unit's bytes: each maps to its Windows-1252 character.
  return plataforma::Cp1252ParaUtf8(b.substr(i, f - i));
}

std::string HexParaBytes(std::string_view texto) {
  std::string r;
  r.reserve(texto.size() / 2);
  for (size_t i = 0; i + 1 < texto.size(); i += 2) {
    int a = ValorHex(texto[i]), b = ValorHex(texto[i + 1]);
    if (a < 0 || b < 0)
      throw EConvertError(fmt::format("'${}' is not a valid integer value", std::string(texto.substr(i, 2))));
    r += static_cast<char>((a << 4) | b);
  }
  return r;
}

std::string IntParaBytes(int64_t valor, int n) {
  std::string h;
  if (valor < 0)
    h = fmt::format("{:08X}", static_cast<uint32_t>(valor));
  else
    h = fmt::format("{:0{}X}", static_cast<uint64_t>(valor), std::max(n, 0) * 2);
  // A value with an odd number of digits keeps all of them: its leading byte gets the zero
  // nibble instead of the last digit being lost.
  if (h.size() % 2) h.insert(0, 1, '0');
  return HexParaBytes(h);
}

std::string TextoWordParaBytes(std::string_view texto) {
  long long v;
  if (!LerInteiroTexto(texto, v)) return {};
  return WordParaBytes(v);
}

std::string TextoByteParaBytes(std::string_view texto) {
  // No value is the byte FF, as everywhere else in the units' commands.
  if (texto.empty()) return std::string(1, '\xFF');
  long long v;
  if (!LerInteiroTexto(texto, v))
    throw EConvertError(fmt::format("'{}' is not a valid integer value", std::string(texto)));
  return ByteParaBytes(v);
}

std::string TextoParaBCD(std::string_view texto, int n) {
  if (n <= 0) return {};
  std::string dig;
  for (char c : texto) {
    if (c == '(' || c == ')') continue;
    if (c < '0' || c > '9') throw EConvertError(fmt::format("'{}' is not a valid BCD text", std::string(texto)));
    dig += c;
  }
  std::string r(static_cast<size_t>(n), '\xFF');
  size_t bytesDig = (dig.size() + 1) / 2;
  for (size_t i = 0; i < bytesDig && i < static_cast<size_t>(n); ++i) {
    int alto = dig[2 * i] - '0';
    int baixo = 2 * i + 1 < dig.size() ? dig[2 * i + 1] - '0' : 0xF;
    r[i] = static_cast<char>((alto << 4) | baixo);
  }
  return r;
}

std::string NomeTipoInformacao(int codigo) {
  static const char* nomes[] = {"Desconhecido",
                                "Macro",
                                "Histórico",
                                "Telemetria",
                                "RFID",
                                "Alarme",
                                "Mifare",
                                "APC",
                                "ReceberAlarme",
                                "Periodico",
                                "LocalizacaoStatus",
                                "ProcessarPonto",
                                "ProcessarPontoAtual",
                                "ProcessarPontoTeclado",
                                "ProcessarPontoSeat",
                                "StatusKBD"};
  if (codigo < 0 || codigo > 15) return {};
  return nomes[codigo];
}
