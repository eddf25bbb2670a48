/*
 * Builds JSON text by appending straight to one string that the caller owns, with no tree in
 * between. For each open container the writer remembers whether it is an object and whether it
 * already holds an item; from these two flags it places commas and rejects a value without a name
 * or a close that does not match. Value methods settle the separator first and then append their
 * text. What was appended before an exception stays in the string.
 */
#include "plataforma/json/escritor.h"

#include <charconv>
#include <cmath>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/excecoes.h"

namespace plataforma::json {

void AcrescentarNumero(std::string& destino, double valor) {
  char buf[40];
  if (!std::isfinite(valor)) {
    // JSON has no form for these; the body keeps its shape.
    destino.push_back('0');
    return;
  }
  // Whole numbers below 10^15 print as integers under %.15g too; this path is just faster.
  if (valor == std::trunc(valor) && std::fabs(valor) < 1e15 && !(valor == 0 && std::signbit(valor))) {
    // Negative zero is kept off this path because the cast would lose its sign; it comes out below
    // as "-0".
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(valor));
    destino.append(buf, r.ptr);
    return;
  }
  // Fifteen digits hide binary noise: 0.1 + 0.2 is written as 0.3, and 1e15 as 1e+15. The longest
  // result takes 22 characters, so buf always suffices.
  auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::general, 15);
  destino.append(buf, r.ptr);
}

std::string TextoNumero(double valor) {
  std::string s;
  AcrescentarNumero(s, valor);
  return s;
}

namespace {
const char kHex[] = "0123456789abcdef";

inline bool Especial(unsigned char c) { return c < 32 || c == '"' || c == '\\' || c == '/'; }

inline void Escapar(std::string& d, unsigned char c) {
  switch (c) {
    case '"': d.append("\\\""); break;
    case '\\': d.append("\\\\"); break;
    case '/': d.append("\\/"); break;
    case '\b': d.append("\\b"); break;
    case '\t': d.append("\\t"); break;
    case '\n': d.append("\\n"); break;
    case '\f': d.append("\\f"); break;
    case '\r': d.append("\\r"); break;
    default: {
      char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      d.append(u, 6);
    }
  }
}
}  // namespace

// Copies in runs: inicio marks the first byte not yet written, and a run is flushed only when a
// byte must be replaced. For a/b it appends a, then the escaped slash, then b.
size_t AcrescentarTexto(std::string& d, std::string_view s) {
  d.push_back('"');
  size_t inicio = 0;
  size_t invalidos = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (Especial(c)) {
        d.append(s.data() + inicio, i - inicio);
        Escapar(d, c);
        inicio = i + 1;
      }
      ++i;
      continue;
    }
    // A receiver's parser refuses the whole body for one ill-formed sequence, so such bytes
    // never go out as they are: each is taken as the Windows-1252 character it would be.
    size_t fim = i;
    if (ProximoCodigoUtf8(s, fim) >= 0) {
      i = fim;
      continue;
    }
    d.append(s.data() + inicio, i - inicio);
    // Just this byte is consumed, so the next one is judged afresh: 0xE9 followed by y gives
    // U+00E9, then a plain y, and counts one.
    AcrescentarUtf8(d, CodigoCp1252(c));
    ++invalidos;
    inicio = ++i;
  }
  d.append(s.data() + inicio, s.size() - inicio);
  d.push_back('"');
  return invalidos;
}

// UTF-8 is not looked for: the bytes C3 A9 become two characters here, while AcrescentarTexto
// keeps them as one.
void AcrescentarTextoCp1252(std::string& d, std::string_view bytes) {
  d.push_back('"');
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      if (Especial(c))
        Escapar(d, c);
      else
        d.push_back(static_cast<char>(c));
    } else {
      AcrescentarUtf8(d, CodigoCp1252(c));
    }
  }
  d.push_back('"');
}

// Must run before a value is appended. After a name, Nome has already placed the comma, so only
// the flag is cleared.
void Escritor::AntesValor() {
  if (fAposNome) {
    fAposNome = false;
    return;
  }
  if (fProfundidade > 0) {
    if (fObjeto[fProfundidade - 1]) throw EConvertError("JSON: value without a member name");
    if (fTemItem[fProfundidade - 1]) fSaida.push_back(',');
    fTemItem[fProfundidade - 1] = true;
  }
}

void Escritor::Abrir(bool objeto, char c) {
  // Tested before AntesValor, so a refused opening leaves no stray comma behind.
  if (fProfundidade >= kMaxProfundidade) throw EConvertError("JSON: nesting too deep");
  AntesValor();
  fSaida.push_back(c);
  fObjeto[fProfundidade] = objeto;
  fTemItem[fProfundidade] = false;
  ++fProfundidade;
}

void Escritor::Fechar(char c) {
  if (fProfundidade == 0 || fAposNome || fObjeto[fProfundidade - 1] != (c == '}'))
    throw EConvertError("JSON: unbalanced close");
  --fProfundidade;
  fSaida.push_back(c);
}

void Escritor::AbrirObjeto() { Abrir(true, '{'); }
void Escritor::FecharObjeto() { Fechar('}'); }
void Escritor::AbrirLista() { Abrir(false, '['); }
void Escritor::FecharLista() { Fechar(']'); }

void Escritor::Nome(std::string_view nome) {
  if (!EmObjeto() || fAposNome) throw EConvertError("JSON: member name outside an object");
  if (fTemItem[fProfundidade - 1]) fSaida.push_back(',');
  fTemItem[fProfundidade - 1] = true;
  fBytesInvalidos += AcrescentarTexto(fSaida, nome);
  fSaida.push_back(':');
  fAposNome = true;
}

void Escritor::Texto(std::string_view utf8) {
  AntesValor();
  fBytesInvalidos += AcrescentarTexto(fSaida, utf8);
}
void Escritor::TextoCp1252(std::string_view bytes) {
  AntesValor();
  AcrescentarTextoCp1252(fSaida, bytes);
}
void Escritor::Numero(double valor) {
  AntesValor();
  AcrescentarNumero(fSaida, valor);
}
void Escritor::Inteiro(int64_t valor) {
  AntesValor();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, valor);
  fSaida.append(buf, r.ptr);
}
void Escritor::Booleano(bool valor) {
  AntesValor();
  fSaida.append(valor ? "true" : "false");
}
void Escritor::Nulo() {
  AntesValor();
  fSaida.append("null");
}
void Escritor::Bruto(std::string_view json) {
  AntesValor();
  fSaida.append(json);
}

}  // namespace plataforma::json
