/*
 * Builds the bytes of keypad commands and decodes what the keypad's downloads bring back.
 * ProcessarComando lets the base class start DadosComando and then adds the output of the encoder
 * chosen by the command identifier. The encoders take their values in sequence from one text
 * through TListaValores, so a read too many or too few shifts everything after it. On the answer,
 * ProcessarResposta joins the packets, runs the decoder for the identifier and reports the "280"
 * and "359" results to the store. Encoders and decoders keep no state between calls.
 */
#include "servidores/perifericos/uThreadKEYB.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <fmt/format.h>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/ini.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/avl/uComandoDispositivo.h"
#include "servidores/avl/uDMControleDispositivo.h"
#include "servidores/avl/uFuncoesDBD.h"
#include "servidores/perifericos/uDMPrincipalTeclado.h"
#include "servidores/perifericos/uFuncoesDBD_Macro.h"

using namespace DBDispositivos_Intf;
using plataforma::Agora;

namespace teclado {

namespace {
constexpr double kHora = 1.0 / 24.0;

// These three write 1, 2 and 4 bytes, high byte first, and silently drop higher bits: W(300) is
// 0x01 0x2C. Negative values come out in two's complement, which Coordenada needs.
std::string B(long long v) { return std::string(1, static_cast<char>(v & 0xFF)); }
std::string W(long long v) { return B(v >> 8) + B(v); }
std::string L(long long v) { return W(v >> 16) + W(v); }

// A text that is not an integer yields no bytes at all, not a zero word, so the field disappears
// from the frame.
std::string WordTexto(const std::string& t) {
  long long v = 0;
  return plataforma::LerInteiro(plataforma::Aparar(t), v) ? W(v) : std::string();
}

// A list of character pairs, each pair a decimal number in one byte, after a count byte.
std::string ParesDigitos(const std::string& t) {
  std::string r;
  // Rounds up, so an odd last digit forms a pair of its own: "123" gives 2 pairs, "12" and "3",
  // written 0x02 0x0C 0x03. An empty text gives the single byte 0.
  const size_t pares = (t.size() + 1) / 2;
  r += B(static_cast<long long>(pares));
  for (size_t i = 0; i < pares; ++i) {
    long long v = 0;
    const std::string par = t.substr(2 * i, 2);
    if (!plataforma::LerInteiro(par, v)) throw EConvertError(fmt::format("'{}' is not a valid integer value", par));
    r += B(v);
  }
  return r;
}

// Micro-degrees as the keypad's ten-thousandths of a minute, south and west positive.
std::string Coordenada(long long micrograus) {
  if (micrograus == 0) return L(0);
  // One micro-degree is 0.6 ten-thousandths of a minute, and the sign flips: -15780000 (15.78
  // degrees south) becomes 9468000.
  const double v = std::nearbyint(-static_cast<double>(micrograus) * 0.6);
  // Clamped before the cast because L keeps only 32 bits: a value beyond them would wrap to a
  // coordinate elsewhere.
  return L(static_cast<long long>(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// Sets the top bit of the word and leaves 15 for the number: 5 is written as 0x8005.
std::string NumeroBits15(long long v) { return W(v | 0x8000); }
}  // namespace

TDMTeclado::TDMTeclado(const std::filesystem::path& dat, TLogLevel padrao) : TDMDispositivo(padrao) {
  Logger->SetDiretorio("Logs/Quorel/Teclado");
  std::string nivel;
  // A settings file that cannot be read must not stop the logger from being built: the failure
  // leaves the level empty, which the test below treats as stError.
  try {
    plataforma::config::ArquivoIni ini(dat);
    nivel = plataforma::Aparar(ini.LerTexto("Log", "Level", ""));
  } catch (const std::exception&) {
  }
  // A level other than these three names changes nothing, so the one given to the base class
  // stays.
  if (nivel.empty() || nivel == "stError")
    Logger->SetLogLevel(stError);
  else if (nivel == "stDebug")
    Logger->SetLogLevel(stDebug);
  else if (nivel == "stWarning")
    Logger->SetLogLevel(stWarning);
}

// Every other read of the list comes down to this call, which works on fTexto itself; that is what
// moves the reading position forward.
std::string TListaValores::Valor() { return ProximoValor(fTexto); }
std::string TListaValores::Bytes() { return plataforma::Utf8ParaCp1252(Valor()); }
long long TListaValores::Numero() {
  const std::string v = Valor();
  long long n = 0;
  // Raising here stops the whole encoding. Taking a bad number as 0 would send a frame whose
  // counts no longer match its contents.
  if (!plataforma::LerInteiro(plataforma::Aparar(v), n))
    throw EConvertError(fmt::format("'{}' is not a valid integer value", v));
  return n;
}

// Writes a length byte and the text; an empty text becomes the single byte 0. The log function may
// be unset, so it is tested before use.
std::string CodificarTexto(const std::string& bytes, const TLogTeclado& log) {
  if (bytes.size() <= 255) return B(static_cast<long long>(bytes.size())) + bytes;
  // The length byte cannot say more: the text is cut, not wrapped.
  if (log) log(fmt::format("Texto de {} bytes cortado em 255: {}", bytes.size(), plataforma::Cp1252ParaUtf8(bytes)));
  return B(255) + bytes.substr(0, 255);
}

std::string CodificarMensagem10(const std::string& textoUtf8, std::string& enviado, const TLogTeclado& log) {
  const std::string r = CodificarTexto(plataforma::Utf8ParaCp1252(RemoverAcentos(textoUtf8)), log);
  // Hands back the text without its length byte and after any cut, so that the history entry made
  // in ProcessarResposta shows what was really sent.
  enviado = r.substr(1);
  return r;
}

std::string CodificarDataBaixa(const std::string& informacao, bool wnr) {
  TListaValores v(informacao);
  const std::string texto = plataforma::Aparar(v.Valor());
  auto d = plataforma::LerDataHora("dd/mm/yyyy hh:nn:ss", texto);
  // A date that cannot be read raises instead of falling back to another one, since the command
  // would then ask for a different period.
  if (!d) throw EConvertError(fmt::format("'{}' is not a valid date and time", texto));
  TDateTime dt = *d;
  if (wnr) dt = AjustarWeekNumberRollover(dt);
  const auto p = plataforma::Decodificar(dt);
  // The year travels as its distance from 2000: 2024 is written as 24.
  return B(p.dia) + B(p.mes) + B(p.ano - 2000) + B(p.hora) + B(p.minuto) + B(p.segundo);
}

std::string CodificarRegiao296(const std::string& informacao) {
  const std::string b = plataforma::Utf8ParaCp1252(informacao);
  // The length is a word here, so unlike CodificarTexto nothing is cut at 255 bytes.
  return W(static_cast<long long>(b.size())) + b;
}

// --- Macro tree ("272") --------------------------------------------------------------------------
namespace {
// Declared ahead because items and sub-items contain each other and the two functions call each
// other.
std::string ItemArvore(TListaValores& v, const TLogTeclado& log, int profundidade);

std::string SubItemArvore(TListaValores& v, int largura, const TLogTeclado& log, int profundidade) {
  // Both functions count the depth, so items sit at even depths from 0 and sub-items at odd ones.
  // The limit keeps a malformed text from recursing until the stack runs out.
  if (profundidade > 16) throw EConvertError("Árvore de macros com níveis demais");
  std::string valor = v.Bytes();
  // Pads on the left with the character '0' up to the width the parent item gave: "7" with width 3
  // becomes "007". A longer value is kept whole.
  if (static_cast<int>(valor.size()) < largura) valor.insert(0, static_cast<size_t>(largura) - valor.size(), '0');
  std::string t = v.Bytes();
  // The text's length shares its byte with a flag and has 7 bits: 5 bytes with f2 set give 0x85. A
  // longer text would spill into the flag.
  if (t.size() > 127) {
    if (log) log(fmt::format("Texto de {} bytes cortado em 127", t.size()));
    t.resize(127);
  }
  const bool f1 = v.Flag(), f2 = v.Flag();
  std::string s = valor + B(static_cast<long long>(t.size()) | (f2 ? 0x80 : 0)) + t;
  const long long n = v.Numero();
  // The number block is optional and left out when the list is empty; the zero byte after it is
  // written in either case.
  if (n > 0) {
    s += "\x02\x03" + B(n);
    for (long long i = 0; i < n; ++i) s += NumeroBits15(v.Numero());
  }
  s += B(0);
  const long long m = v.Numero() & 0xFF;
  for (long long i = 0; i < m; ++i) s += ItemArvore(v, log, profundidade + 1);
  // The length word counts what follows it, and f1 takes its top bit: 40 bytes with f1 set give
  // 0x8028.
  return W(static_cast<long long>(s.size()) | (f1 ? 0x8000 : 0)) + s;
}

std::string ItemArvore(TListaValores& v, const TLogTeclado& log, int profundidade) {
  if (profundidade > 16) throw EConvertError("Árvore de macros com níveis demais");
  const std::string valor = v.Bytes();
  const std::string t = v.Bytes();
  int flags = 0;
  // Five flags are read one after the other, the first into the lowest bit: 1, 0, 1, 0, 0 gives
  // 0x05. The list's order is therefore part of the format.
  for (int bit : {0x01, 0x02, 0x04, 0x08, 0x10})
    if (v.Flag()) flags |= bit;
  const long long a = v.Numero(), b = v.Numero();
  const std::string u = v.Bytes();
  const bool ultima = v.Flag();
  const long long k = v.Numero();
  // The value goes out without a length of its own, while a is written as a byte and also serves
  // below as the width of the sub-items' values. The last byte shares the count with a flag: 3
  // sub-items with ultima set give 0x83.
  std::string s = valor + B(flags) + CodificarTexto(t, log) + B(a) + B(b) + CodificarTexto(u, log) +
                  B((k & 0x7F) | (ultima ? 0x80 : 0));
  for (long long i = 0; i < k; ++i) s += SubItemArvore(v, static_cast<int>(a), log, profundidade + 1);
  return W(static_cast<long long>(s.size())) + s;
}
}  // namespace

std::string CodificarArvore272(const std::string& informacao, const TLogTeclado& log) {
  TListaValores v(informacao);
  // After the version word comes a number block of the same form the groups use, with one number,
  // 0, written as 0x8000, and the closing zero byte.
  std::string corpo = WordTexto(v.Valor()) + "\x02\x03\x01" + W(0x8000) + B(0);
  const long long g = v.Numero();
  for (long long i = 0; i < g; ++i) {
    std::string grupo = CodificarTexto(v.Bytes(), log);
    const long long n = v.Numero();
    if (n > 0) {
      grupo += "\x02\x03" + B(n);
      for (long long j = 0; j < n; ++j) grupo += NumeroBits15(v.Numero());
    }
    grupo += B(0);
    // Masked before it is used, so the count byte written and the number of items read agree.
    const long long m = v.Numero() & 0xFF;
    grupo += B(m);
    for (long long j = 0; j < m; ++j) grupo += ItemArvore(v, log, 0);
    // The letter is put in front before the length word is computed, so that word counts it too.
    grupo.insert(0, "F");
    corpo += W(static_cast<long long>(grupo.size())) + grupo;
  }
  const std::string buffer = B(0) + W(static_cast<long long>(corpo.size())) + corpo;
  // The outer length also covers the zero byte and the inner length: a body of 100 bytes has 100
  // in the inner word and 103 in the outer one.
  return W(static_cast<long long>(buffer.size())) + buffer;
}

// --- Dynamic table ("298") -----------------------------------------------------------------------
std::string CodificarTabelaDinamica298(const std::string& informacao, const TLogTeclado& log) {
  // The marker splits the text: columns before it, rows from it on, with the marker left at the
  // start of the rows. Without it the whole text is columns.
  const auto p = informacao.find("IDENTIFICADORCAMPODINAMICO");
  TListaValores colunas(p == std::string::npos ? informacao : informacao.substr(0, p));
  TListaValores linhas(p == std::string::npos ? std::string() : informacao.substr(p));
  std::string blocoColunas;
  long long nColunas = 0;
  std::string lista;
  // The text carries no count, so columns are read until it runs out and counted on the way; the
  // rows below work alike.
  while (!colunas.Vazia()) {
    std::string c = ParesDigitos(colunas.Bytes());
    c += B(colunas.Numero());
    c += B(colunas.Numero());
    // Three flags become the bits 1, 2 and 4 of a four-byte value: the first and third set give
    // 0x00000005.
    long long f = 0;
    if (colunas.Flag()) f |= 1;
    if (colunas.Flag()) f |= 2;
    if (colunas.Flag()) f |= 4;
    c += L(f);
    c += B(colunas.Numero());
    lista += W(static_cast<long long>(c.size())) + c;
    ++nColunas;
  }
  // Without columns the whole block is left out, header included. The row block has no such test
  // and is written even when empty.
  if (nColunas > 0) {
    const std::string l = W(nColunas) + lista + B(0);
    blocoColunas = "\xA4" + W(static_cast<long long>(l.size())) + l;
  }
  const auto texto = [&](TListaValores& v) {
    std::string s = v.Bytes();
    // The text "0" stands for no text here and is sent with length 0.
    if (s == "0") s.clear();
    return CodificarTexto(s, log);
  };
  std::string rows;
  long long nLinhas = 0;
  while (!linhas.Vazia()) {
    std::string r = ParesDigitos(linhas.Bytes());
    r += texto(linhas);
    r += texto(linhas);
    r += Coordenada(linhas.Numero());
    r += Coordenada(linhas.Numero());
    r += WordTexto(linhas.Valor());
    r += WordTexto(linhas.Valor());
    const std::string b = plataforma::Aparar(linhas.Valor());
    r += b.empty() ? std::string("FF") : TextoByteParaBytes(b);
    r += CodificarTexto(linhas.Bytes(), log);
    r += CodificarTexto(linhas.Bytes(), log);
    rows += W(static_cast<long long>(r.size())) + r;
    ++nLinhas;
  }
  const std::string l = W(nLinhas) + rows + B(0);
  // With no rows l is three zero bytes, so the block is 0xA5 0x00 0x03 0x00 0x00 0x00, and with no
  // columns either the buffer length is 6.
  const std::string blocoLinhas = "\xA5" + W(static_cast<long long>(l.size())) + l;
  std::string buffer = (nColunas > 0 ? std::string(2, '\0') + W(2) + blocoColunas : std::string()) + blocoLinhas;
  return W(0) + W(static_cast<long long>(buffer.size())) + buffer;
}

// --- Configuration items ("290") -----------------------------------------------------------------
std::string CodificarConfiguracao290(const std::string& informacao, const TLogTeclado& log) {
  TListaValores v(informacao);
  // n, the number of items, only drives the loop and is not written; a and b go into the header of
  // the result.
  const long long n = v.Numero(), a = v.Numero(), b = v.Numero();
  const auto texto = [&] { return CodificarTexto(v.Bytes(), log); };
  std::string itens;
  for (long long i = 0; i < n; ++i) {
    const long long tag = v.Numero();
    std::string c;
    switch (tag) {
      case 148:
      case 149: {
        const long long q = v.Numero();
        c += B(q);
        for (long long j = 0; j < q; ++j) c += B(v.Numero()) + texto();
        break;
      }
      case 151:
      case 152:
      case 154:
      case 155:
      case 156:
      case 157: {
        const long long q = v.Numero();
        c += B(q);
        for (long long j = 0; j < q; ++j) c += W(v.Numero()) + texto();
        break;
      }
      // Holds two lists, each with its own length word in front. They are built apart because
      // those lengths are known only once the lists are complete.
      case 145: {
        long long q = v.Numero();
        std::string l1 = B(q);
        for (long long j = 0; j < q; ++j) l1 += W(v.Numero()) + texto();
        q = v.Numero();
        std::string l2 = B(q);
        for (long long j = 0; j < q; ++j) {
          l2 += W(v.Numero()) + texto() + W(v.Numero());
          const long long k = v.Numero();
          l2 += B(k);
          for (long long x = 0; x < k; ++x) l2 += W(v.Numero());
        }
        c += W(static_cast<long long>(l1.size())) + l1 + W(static_cast<long long>(l2.size())) + l2;
        break;
      }
      case 147: {
        const std::string primeiro = v.Bytes();
        // An empty first text means an item without contents. Its other two values are still read,
        // to keep the next tag aligned, and the item goes out as its tag with length 0.
        if (primeiro.empty()) {
          v.Valor();
          v.Valor();
          break;
        }
        c += CodificarTexto(primeiro, log) + B(v.Numero());
        const std::string dig = plataforma::Aparar(v.Valor());
        c += B(static_cast<long long>(dig.size()));
        // Each digit becomes one byte with its numeric value, after a count: "1234" gives 0x04
        // 0x01 0x02 0x03 0x04. Other characters raise.
        for (char d : dig) {
          if (d < '0' || d > '9') throw EConvertError(fmt::format("'{}' is not a valid integer value", dig));
          c += B(d - '0');
        }
        break;
      }
      case 146: {
        const long long q = v.Numero();
        c += B(q);
        for (long long j = 0; j < q; ++j) {
          std::string r;
          for (int x = 0; x < 21; ++x) r += texto();
          // The numbers of texts and words are fixed by the record's layout, 21 and 7, and are not
          // sent; only the record's total length is.
          for (int x = 0; x < 7; ++x) r += W(v.Numero());
          r += Coordenada(v.Numero());
          r += Coordenada(v.Numero());
          r += B(v.Numero());
          c += W(static_cast<long long>(r.size())) + r;
        }
        break;
      }
      case 144: {
        const long long q = v.Numero();
        c += B(q);
        for (long long j = 0; j < q; ++j) {
          std::string r = texto() + texto() + W(v.Numero());
          // Only the value 1 sets the bit; any other number counts as off.
          r += B(v.Numero() == 1 ? 0x80 : 0x00);
          c += B(static_cast<long long>(r.size())) + r;
        }
        break;
      }
      case 177: {
        const long long q = v.Numero();
        c += B(q);
        for (long long j = 0; j < q; ++j) {
          const long long primeiro = v.Numero(), segundo = v.Numero();
          // Written in the opposite order to the reading: the second value first, as a byte, then
          // the first as a word. The named variables keep the reads in the text's order.
          c += B(segundo) + W(primeiro);
        }
        break;
      }
      case 178: c += B(v.Numero()) + W(v.Numero()) + texto(); break;
      case 128: {
        const long long q = v.Numero();
        c += B(q);
        for (long long j = 0; j < q; ++j) {
          std::string r = texto() + texto();
          v.Valor();  // read and dropped
          // Numbers the entries downwards, not from the text: three entries get 3, 2 and 1.
          r += W(q - j);
          r += B(v.Numero() | 0x80);
          c += B(static_cast<long long>(r.size())) + r;
        }
        break;
      }
      case 129: {
        const long long q = v.Numero();
        c += B(q);
        for (long long j = 0; j < q; ++j) {
          std::string r;
          for (int x = 0; x < 4; ++x) r += texto();
          r += W(v.Numero());
          r += B(v.Numero());
          r += Coordenada(v.Numero());
          r += Coordenada(v.Numero());
          r += B(v.Numero());
          c += W(static_cast<long long>(r.size())) + r;
        }
        break;
      }
      case 130: {
        const long long q = v.Numero();
        c += B(q);
        for (long long j = 0; j < q; ++j) c += texto() + B(v.Numero());
        break;
      }
      case 90: {
        // One value is read and dropped before the text.
        v.Valor();
        const std::string t = texto();
        // This tag has a one-byte length where the others have a word, so it adds itself and skips
        // the common line after the switch. The text brings its own length byte: "ABC" gives 0x5A
        // 0x04 0x03 and the three letters.
        itens += B(90) + B(static_cast<long long>(t.size())) + t;
        continue;
      }
      default:
        if (log) log(fmt::format("Configuração de tag desconhecida [{}] ignorada", tag));
        continue;
    }
    itens += B(tag) + W(static_cast<long long>(c.size())) + c;
  }
  // The fixed part takes 7 bytes, so with no items the outer length is 7.
  const std::string buffer = W(0) + W(a) + B(b) + W(static_cast<long long>(itens.size())) + itens;
  return W(static_cast<long long>(buffer.size())) + buffer;
}

// --- Configuration-group memory ("256") ----------------------------------------------------------
std::string CodificarCG256(const std::string& informacao, const std::string& ns, const TLogTeclado& log) {
  constexpr int kPosicoes = 96;
  // Positions that no entry fills keep 0xFF.
  std::string mem(kPosicoes, '\xFF');
  TListaValores v(informacao);
  const auto escrever = [&](long long p, const std::string& bytes) {
    // Bytes beyond the end are dropped: two bytes at position 95 write only the first. The
    // position must already be known not to be negative, which the test in the loop ensures.
    for (size_t i = 0; i < bytes.size(); ++i)
      if (p + static_cast<long long>(i) < kPosicoes) mem[static_cast<size_t>(p) + i] = bytes[i];
  };
  const long long n = v.Numero();
  for (long long i = 0; i < n; ++i) {
    // The six values of an entry are always read, so the entries after a refused one stay aligned.
    const std::string posTexto = v.Valor(), tipo = plataforma::Aparar(v.Valor()), fator = v.Valor(),
                      arred = plataforma::Aparar(v.Valor()), tamTexto = v.Valor(), valor = v.Valor();
    long long p = 0, s = 0;
    // A position or size that is not a number abandons the whole group, while a position out of
    // range only skips its entry.
    if (!plataforma::LerInteiro(plataforma::Aparar(posTexto), p))
      throw EConvertError(fmt::format("'{}' is not a valid integer value", posTexto));
    if (!plataforma::LerInteiro(plataforma::Aparar(tamTexto), s))
      throw EConvertError(fmt::format("'{}' is not a valid integer value", tamTexto));
    if (p >= kPosicoes || p < 0) {
      if (log)
        log(fmt::format("TThreadKEYB.EnviarCG[{}].{}", ns,
                        "Parâmetros maior que a memória disponível: Posição " + std::to_string(p)));
      continue;
    }
    if (tipo == "N") {
      if (!valor.empty()) escrever(p, TextoParaBCD(valor, static_cast<int>(std::clamp<long long>(s, 0, kPosicoes))));
    } else if (tipo == "S") {
      std::string b = plataforma::Utf8ParaCp1252(valor);
      // Cut to the size of the field. A shorter text is not padded, so the rest of the field keeps
      // what the memory held.
      if (static_cast<long long>(b.size()) > s) b.resize(static_cast<size_t>(std::max<long long>(s, 0)));
      escrever(p, b);
    } else if (tipo == "B" || tipo == "W") {
      const std::string m = HoraParaMinutos(plataforma::Aparar(valor));
      // 255 remains when the value gives no minute count of zero or more.
      long long x = 0, num = 255;
      if (plataforma::LerInteiro(m, x) && x >= 0) {
        // Far beyond what any field holds: kept finite so the rounding below stays defined.
        const double f = std::clamp(static_cast<double>(x) * FatorFracao(fator), -1e15, 1e15);
        // "P" rounds up, anything else down.
        num = arred == "P" ? static_cast<long long>(std::ceil(f - 1e-9)) : static_cast<long long>(std::floor(f + 1e-9));
      }
      if (tipo == "B")
        escrever(p, B(num));
      else {
        const std::string enc = s > 2 ? L(num) : W(num);
        escrever(p,
                 enc.substr(0, static_cast<size_t>(std::clamp<long long>(s, 0, static_cast<long long>(enc.size())))));
      }
    } else {
      escrever(p, TextoByteParaBytes(plataforma::Aparar(valor)).substr(0, 1));
    }
  }
  // The result has 98 bytes, the size word and the 96 positions, whatever the number of entries.
  return W(kPosicoes) + mem;
}

// --- Download decoders ---------------------------------------------------------------------------
void LerBaixaMacros280(const std::string& dados, const TContextoTeclado& ctx, ListaFuncoes& lista) {
  const TLeitorQuadro l(dados);
  size_t r = 1;
  while (r <= dados.size()) {
    const uint32_t n = l.Sem(r + 1, 2);
    TMacros_Funcoes f;
    // The record is its type byte, the length word and n bytes: its fields stay within them.
    LerFuncaoMacro(LimitarRegistro(l, r + n + 2), r + 1, ctx, 0, f, "TThreadKEYB.ProcessarMacros");
    // Records are added as they are decoded, so when a later one raises, the caller still has
    // those before it in lista.
    lista.Add().Assign(f);
    // The 3 covers the type byte and the length word: a record at 1 with n = 20 ends at 23 and the
    // next starts at 24.
    r += n + 3;
  }
}

void LerBaixaRota291(const std::string& dados, const TContextoTeclado& ctx, Mobile_Intf::ListaMobile& lista) {
  const TLeitorQuadro l(dados);
  size_t r = 1;
  while (r <= dados.size()) {
    const uint8_t tipo = l.Byte(r);
    const uint32_t n = l.Sem(r + 1, 2);
    // Worked out from the length word alone, so the loop moves on correctly past types that are
    // not decoded and past fields that are not read.
    const size_t proximo = r + n + 3;
    if (tipo >= 0xA3 && tipo <= 0xAF) {
      Mobile_Intf::TMobile m;
      m.CabecalhoPacote = tipo;
      // Records with data after them get 999, the one that ends the data gets 0.
      m.IDPacote = proximo > dados.size() ? 0 : 999;
      m.NumeroSerieAVL = ctx.NumeroSerie;
      const int d = l.Byte(r + 4), me = l.Byte(r + 5), a = l.Byte(r + 6), h = l.Byte(r + 7), mi = l.Byte(r + 8),
                s = l.Byte(r + 9);
      TDateTime gmt;
      if (auto v = DataHoraTeclado(d, me, a, h, mi, s))
        gmt = *v;
      else {
        ctx.Registrar(
            fmt::format("TThreadKEYB.ProcessarCB[{}].Erro conversão DataHoraGMT - usada data do servidor - {}",
                        ctx.NumeroSerie, TextoEncodeDate(d, me, 2000 + a, h, mi, s)));
        // The fallback has to be GMT as well, so it takes the server's clock to be three hours
        // behind it, in line with the -3 that FusoDe uses by default.
        gmt = ctx.AgoraServidor() + 3 * kHora;
      }
      size_t p = r + 10;
      const uint8_t lv = l.Byte(p++);
      m.VersaoArvore = plataforma::Cp1252ParaUtf8(l.Texto(p, lv));
      p += lv;
      const uint8_t lf = l.Byte(p++);
      m.IDFuncao = plataforma::Cp1252ParaUtf8(l.Texto(p, lf));
      p += lf;
      // Longitude comes first in the record. Both coordinates must be set before the local time
      // below, since the zone offset depends on them.
      m.Longitude = CoordenadaMicrograus(l.Int32(p));
      m.Latitude = CoordenadaMicrograus(l.Int32(p + 4));
      m.TempoSLA = static_cast<int32_t>(l.Sem(p + 8, 2));
      p += 10;
      m.DataHoraGMT = gmt;
      m.DataHora = gmt + ctx.FusoDe(m.Latitude, m.Longitude, gmt, 0) * kHora;
      const uint8_t ls = l.Byte(p++);
      m.Codigo_Setor = plataforma::Cp1252ParaUtf8(l.Texto(p, ls));
      p += ls;
      const uint8_t lm = l.Byte(p++);
      m.Matricula = plataforma::Cp1252ParaUtf8(l.Texto(p, lm));
      p += lm;
      const uint8_t c = l.Byte(p++);
      for (uint8_t i = 0; i < c; ++i) {
        auto& campo = m.GetListaCampos().Add();
        const uint8_t li = l.Byte(p++);
        campo.IdCampo = plataforma::Cp1252ParaUtf8(l.Texto(p, li));
        p += li;
        const uint8_t lc = l.Byte(p++);
        campo.ValorCampo = plataforma::Cp1252ParaUtf8(l.Texto(p, lc));
        p += lc;
      }
      lista.Add().Assign(m);
    }
    r = proximo;
  }
}

void LerBaixaRespostas359(const std::string& dados, const TContextoTeclado& ctx, Mobile_Intf::ListaMobile& lista) {
  const TLeitorQuadro todo(dados);
  std::vector<std::pair<size_t, size_t>> registros;  // start (0-based), size with type and length
  for (size_t r = 1; r <= dados.size();) {
    const uint32_t n = todo.Sem(r + 1, 2);
    // A last record cut short is clipped to the bytes there are. This pass only finds the
    // boundaries; it runs first because the decoding loop has to know which record is the last.
    registros.emplace_back(r - 1, std::min<size_t>(n + 3, dados.size() - (r - 1)));
    r += n + 3;
  }
  for (size_t i = 0; i < registros.size(); ++i) {
    // The space in front moves the type byte to position 2 of the reader, which is rec[1] here.
    const std::string rec = " " + dados.substr(registros[i].first, registros[i].second);
    const TLeitorQuadro l(rec);
    Mobile_Intf::TMobile m;
    size_t pos = 0;
    const int tipo = static_cast<uint8_t>(rec[1]);
    // A record of type 0x1A is read with the header layout of 0x21; its real type is put into
    // CabecalhoPacote afterwards. A refused header drops only that record.
    if (!LerCabecalhoMacros(l, tipo == 0x1A ? 0x21 : tipo, ctx, m, pos, "TThreadKEYB.ProcessarCabecalhoMacros")) {
      ctx.Registrar("ProcessarCabecalhoMacros: Mensagem[" + BytesParaHex(rec) + "]");
      continue;
    }
    m.CabecalhoPacote = tipo;
    LerCamposMacros(l, m, pos);
    m.IDPacote = 0;
    // Of three records the first two get 800 and the last 0.
    m.IDBaixa = i + 1 == registros.size() ? 0 : 800;
    m.NumeroSerieAVL = ctx.NumeroSerie;
    ctx.Registrar("Adicionando Mensagem para Envio");
    lista.Add().Assign(m);
  }
}

// --- The thread ----------------------------------------------------------------------------------
std::unique_ptr<TDMDispositivo> TThreadKEYB::CriarDMDispositivo() {
  // When the host module is of another type there is no settings path to pass, and the cast gives
  // null instead of raising.
  auto* dm = dynamic_cast<TDMPrincipal*>(&fDM);
  return std::make_unique<TDMTeclado>(dm ? dm->ArquivoDat() : std::filesystem::path(), stError);
}

TContextoTeclado TThreadKEYB::Contexto() const {
  TContextoTeclado c;
  c.NumeroSerie = NumeroSerie;
  TDMControleDispositivo* dm = &fDM;
  const std::string ns = NumeroSerie;
  // The serial is copied, but the module is held by pointer and the log function holds this, so a
  // context must not outlive the thread object.
  c.Fuso = [dm, ns](int32_t lat, int32_t lon, TDateTime gmt, int tipo) {
    return dm->RetornaFusoServidor(ns, lat, lon, gmt, tipo);
  };
  c.Agora = [] { return Agora(); };
  c.Log = [this](const std::string& t, bool erro) { Log(t, erro ? stError : stWarning); };
  return c;
}

std::string TThreadKEYB::TextoMensagem() {
  if (!InformacaoAdicional.empty()) return InformacaoAdicional;
  {
    std::lock_guard g(TravaDadosMensagem);
    // Cleared before the request, so that an answer to an earlier command cannot be taken for this
    // one.
    DadosMensagem.reset();
  }
  uFuncoesDBD::getDadosMensagem(fDM.Canal(), CodigoComando);
  const auto limite =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(fDM.timeOutDB * 86400000.0));
  while (std::chrono::steady_clock::now() < limite && !Terminated() && !fDM.finalizando) {
    {
      std::lock_guard g(TravaDadosMensagem);
      // An empty text counts as an answer once its offset is zero or more. The lock is released
      // before each pause, so the answer can be stored meanwhile.
      if (DadosMensagem && (!DadosMensagem->Dados.empty() || DadosMensagem->OffSet >= 0)) return DadosMensagem->Dados;
    }
    Dormir(100);
  }
  std::lock_guard g(TravaDadosMensagem);
  // After the deadline or on shutdown the message may be empty, and the command is then built with
  // an empty text.
  return DadosMensagem ? DadosMensagem->Dados : std::string();
}

void TThreadKEYB::ProcessarComando() {
  const std::string& id = IdentificadorComando;
  // Raw commands, such as those of the test page, already hold their complete bytes: they skip the
  // base class and the encoders.
  if (id.empty() || id == "PRG") {
    DadosComando = Parametros;
    return;
  }
  TThreadProcessador::ProcessarComando();
  if (fConversaoFalhou) return;
  const TLogTeclado log = [this](const std::string& t) { Log(t, stWarning); };
  if (id == "10") {
    DadosComando += CodificarMensagem10(TextoMensagem(), Buffer, log);
  } else if (id == "272") {
    DadosComando += CodificarArvore272(InformacaoAdicional, log);
  } else if (id == "280" || id == "359" || id == "291") {
    // Keeps only the first two bytes the base class built and puts the six date bytes in place of
    // the rest, where the other branches append.
    DadosComando = DadosComando.substr(0, 2) + CodificarDataBaixa(InformacaoAdicional, WeekNumberRollover);
  } else if (id == "290") {
    DadosComando += CodificarConfiguracao290(InformacaoAdicional, log);
  } else if (id == "298") {
    DadosComando += CodificarTabelaDinamica298(InformacaoAdicional, log);
  } else if (id == "296" || id == "297") {
    DadosComando += CodificarRegiao296(InformacaoAdicional);
  } else if (id == "285") {
    // Sent without a length, unlike the other texts here.
    DadosComando += plataforma::Utf8ParaCp1252(InformacaoAdicional);
  } else if (id == "256") {
    try {
      Log(fmt::format("TThreadKEYB.EnviarCG - Montando CG [{}]", NumeroSerie));
      DadosComando += CodificarCG256(InformacaoAdicional, NumeroSerie, log);
    } catch (const std::exception& e) {
      // Clears what the base class had built, so no command goes on without its memory block. Only
      // this branch catches; an error in another encoder leaves the method.
      DadosComando.clear();
      Log(fmt::format("TThreadKEYB.EnviarCG[{}] - {}", NumeroSerie, e.what()), stError);
    }
  }
}

void TThreadKEYB::ProcessarResposta() {
  const uint8_t st = Status;
  if (IdentificadorComando == "10") {
    // Turns the status into the history's letter: 0 is "S", 2 "E", 3 "Q", 4 "D", and the rest, 1
    // included, "F". A failed message is therefore recorded too.
    const char* r = st == 0 ? "S" : st == 2 ? "E" : st == 3 ? "Q" : st == 4 ? "D" : "F";
    uFuncoesDBD_Macro::AdicionarMensagemHistorico(fDM.Canal(), NumeroSerie, "10", CodigoUsuario, "O", Buffer, r);
  }
  if (st == 0) {
    const auto ctx = Contexto();
    try {
      std::string dados;
      if (IdentificadorComando == "280") {
        // Until the packets are joined there is nothing to decode, and the answer goes straight to
        // the base class.
        if (JuntarPacotes(dados)) {
          ListaFuncoes lista;
          // The inner catch keeps the records decoded before the error, so a damaged end does not
          // lose the beginning: they are still sent below.
          try {
            LerBaixaMacros280(dados, ctx, lista);
          } catch (const std::exception& e) {
            Log(fmt::format("TThreadKEYB.ProcessarMacros[{}] - {}", NumeroSerie, e.what()), stError);
          }
          if (lista.GetCount() > 0)
            uFuncoesDBD_Macro::InserirBaixaMacros(fDM.Canal(), lista, NumeroSerie, "10", "10", true);
        }
      } else if (IdentificadorComando == "291") {
        if (JuntarPacotes(dados)) {
          Mobile_Intf::ListaMobile lista;
          LerBaixaRota291(dados, ctx, lista);  // read, passed on to nobody
        }
      } else if (IdentificadorComando == "359") {
        if (ProcessarPacoteBaixaMacros(dados)) {
          // A complete download without bytes is reported by a request of its own rather than as
          // an empty list.
          if (dados.empty()) {
            Log(fmt::format("ProcessarBaixaMacros [{}] -> InformarBaixasZeradas", NumeroSerie));
            uFuncoesDBD_Macro::InformarBaixaZerada(fDM.Canal(), NumeroSerie);
          } else {
            Mobile_Intf::ListaMobile lista;
            try {
              LerBaixaRespostas359(dados, ctx, lista);
            } catch (const std::exception& e) {
              Log(fmt::format("ProcessarBaixaMacros [{}] - {}", NumeroSerie, e.what()), stError);
            }
            Log(fmt::format("ProcessarBaixaMacros [{}] -> InformarListaDadosMacro ({:02} apontamentos)", NumeroSerie,
                            lista.GetCount()));
            uFuncoesDBD_Macro::InformarListaDadosMacro(fDM.Canal(), lista, "10", "10", true, TunelOrigem);
          }
        }
      }
    } catch (const std::exception& e) {
      Log(fmt::format("ProcessarBaixaMacros [{}] - {}", NumeroSerie, e.what()), stError);
    }
  }
  // Runs for every status and also after a decoding error, since the exceptions derived from
  // std::exception are caught above; the base class still has to finish the command.
  TThreadProcessador::ProcessarResposta();
}

}  // namespace teclado
