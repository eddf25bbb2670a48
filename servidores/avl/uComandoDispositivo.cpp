#include "servidores/avl/uComandoDispositivo.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"
#include "servidores/avl/GPSUtils.h"

namespace {
bool Inteiro(std::string_view t, long long& v) {
  std::string s = plataforma::Aparar(t);
  if (s.empty()) return false;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  try {
    v = std::stoll(s);
  } catch (const std::exception&) {
    return false;  // digits only, so the one failure left is a value past 64 bits: not an integer
  }
  return true;
}

TDateTime LerTempo(const std::string& t, TDateTime padrao) {
  auto partes = plataforma::Dividir(plataforma::Aparar(t), ':');
  if (partes.size() < 2 || partes.size() > 3) return padrao;
  long long h, m, s = 0;
  if (!Inteiro(partes[0], h) || !Inteiro(partes[1], m) || (partes.size() == 3 && !Inteiro(partes[2], s))) return padrao;
  if (h < 0 || m < 0 || m > 59 || s < 0 || s > 59) return padrao;
  return (h * 3600 + m * 60 + s) / 86400.0;
}

// "dd/mm/yyyy hh:nn:ss" (or without seconds); 0 when unreadable.
TDateTime LerDataHoraComando(std::string_view t) {
  std::string s = plataforma::Aparar(t);
  if (auto d = plataforma::LerDataHora("dd/mm/yyyy hh:nn:ss", s)) return *d;
  if (auto d = plataforma::LerDataHora("dd/mm/yyyy hh:nn", s)) return *d;
  if (auto d = plataforma::LerDataHora("dd/mm/yyyy", s)) return *d;
  return 0;
}

char B(long long v) { return static_cast<char>(static_cast<uint8_t>(v)); }

std::string BytesData(TDateTime d, bool segundos, int somaHora = 0) {
  auto p = plataforma::Decodificar(d);
  std::string r;
  r += B(p.hora + somaHora);
  r += B(p.minuto);
  if (segundos) r += B(p.segundo);
  r += B(p.dia);
  r += B(p.mes);
  r += B(p.ano - 2000);
  return r;
}

// One "B"/"W" value: minutes for "h:mm", then scaled and rounded; -1 when it is no
// non-negative integer.
long long ValorEscalado(const std::string& valor, double escala, const std::string& arred, long long maximo) {
  long long v;
  if (!Inteiro(HoraParaMinutos(valor), v) || v < 0 || v > maximo) return -1;
  return Arredondar(escala * static_cast<double>(v), arred);
}
}  // namespace

std::string ProximoValor(std::string& texto) {
  size_t cr = texto.find('\r');
  std::string linha = cr == std::string::npos ? texto : texto.substr(0, cr);
  texto = cr == std::string::npos ? std::string() : texto.substr(cr + 1);
  size_t eq = linha.find('=');
  return eq == std::string::npos ? std::string() : linha.substr(eq + 1);
}

std::string RemoverAcentos(std::string_view utf8) {
  static const char32_t de[] = U"àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ";
  static const char* para = "aaeouaoaeioucuAAEOUAOAEIOUCU";
  std::string r;
  size_t pos = 0;
  while (pos < utf8.size()) {
    long c = plataforma::ProximoCodigoUtf8(utf8, pos);
    if (c < 0) continue;
    bool trocado = false;
    for (size_t i = 0; de[i]; ++i)
      if (de[i] == static_cast<char32_t>(c)) {
        r += para[i];
        trocado = true;
        break;
      }
    if (!trocado) plataforma::AcrescentarUtf8(r, static_cast<char32_t>(c));
  }
  return r;
}

double FatorFracao(std::string_view texto) {
  auto p = plataforma::Dividir(texto, ':');
  long long a = 1, b = 1;
  if (p.size() < 1 || !Inteiro(p[0], a)) a = 1;
  if (p.size() < 2 || !Inteiro(p[1], b)) b = 1;
  if (b == 0) b = 1;
  return static_cast<double>(a) / static_cast<double>(b);
}

long long Arredondar(double valor, std::string_view tipo) {
  // A tiny margin keeps exact products such as 0.1 * 30 from landing one step off.
  if (tipo == "P") return static_cast<long long>(std::floor(valor + 1e-9));
  return static_cast<long long>(std::ceil(valor - 1e-9));
}

std::string HoraParaMinutos(const std::string& texto) {
  auto p = texto.find(':');
  if (p == std::string::npos) return texto;
  long long h, m;
  if (!Inteiro(texto.substr(0, p), h) || !Inteiro(texto.substr(p + 1), m)) return texto;
  // An hour too large for minutes stays text, which the callers refuse as a value.
  long long minutos = 0;
  if (__builtin_mul_overflow(h, 60LL, &minutos) || __builtin_add_overflow(minutos, m, &minutos)) return texto;
  return std::to_string(minutos);
}

TDateTime AjustarWeekNumberRollover(TDateTime data) {
  if (data <= 0) return data;
  data -= 7168;
  auto p = plataforma::Decodificar(data);
  int ano = p.ano + 100;
  int dia = p.dia;
  if (!plataforma::DataValida(ano, p.mes, dia)) dia = 28;  // 29 February of a year that has none
  return plataforma::CodificarData(ano, p.mes, dia) + (data - std::floor(data));
}

TDateTime LerTempoReconexao(std::string parametros) { return LerTempo(ProximoValor(parametros), 2.0 / 1440.0); }

TComandoCodificado CodificarParametros(std::string t, bool wnr) {
  TComandoCodificado r;
  r.TempoReconexao = LerTempo(ProximoValor(t), 2.0 / 1440.0);
  long long n = 0;
  if (!Inteiro(ProximoValor(t), n)) n = 0;
  for (long long i = 0; i < n && !t.empty(); ++i) {  // a count beyond the lines present ends with them
    std::string escala = ProximoValor(t);
    std::string arred = ProximoValor(t);
    long long tamanho = 0;
    if (!Inteiro(ProximoValor(t), tamanho)) tamanho = 0;
    std::string tipo = plataforma::Aparar(ProximoValor(t));
    std::string valor = ProximoValor(t);
    double fator = FatorFracao(escala);
    if (tipo == "S") {
      std::string bytes = plataforma::Utf8ParaCp1252(valor);
      if (r.Dados.empty()) {
        if (bytes.empty()) throw EConvertError("empty first text parameter");
        r.Dados += bytes[0];
        r.Dados += TextoByteParaBytes(bytes.substr(1));
      } else if (tamanho < 2) {
        if (!bytes.empty()) r.Dados += bytes[0];
      } else {
        std::string s = plataforma::Utf8ParaCp1252(RemoverAcentos(plataforma::Aparar(valor)));
        if (static_cast<long long>(s.size()) > tamanho) s.resize(static_cast<size_t>(tamanho));
        if (s.size() > 255) s.resize(255);
        r.Dados += B(static_cast<long long>(s.size()));
        r.Dados += s;
      }
    } else if (tipo == "B" || tipo == "W") {
      const long long limite = tipo == "B" ? 0xFF : 0xFFFF;
      long long v = ValorEscalado(valor, fator, arred, 108000000);
      // A value that is no number, or does not fit the field, is the field's "no value" 255
      // (the unit's frame has fixed field widths).
      if (v < 0 || v > limite) v = 255;
      if (tipo == "B")
        r.Dados += B(v);
      else {
        r.Dados += B(v >> 8);
        r.Dados += B(v);
      }
    } else if (tipo == "DH") {
      TDateTime d = LerDataHoraComando(valor);
      if (wnr && d > 0) d = AjustarWeekNumberRollover(d);
      r.Dados += BytesData(d, false);
    } else if (tipo == "N") {
      // A field wider than any frame of the unit is a broken command text, not a size to fill.
      if (tamanho < 0 || tamanho > 255) throw EConvertError("packed-decimal size out of range");
      r.Dados += TextoParaBCD(valor, static_cast<int>(tamanho));
    }
  }
  return r;
}

namespace {
std::string Primeiros2(const std::string& d) { return d.substr(0, 2); }

std::string Tabela256(std::string info) {
  std::string tabela(256, '\xFF');
  long long n = 0;
  if (!Inteiro(ProximoValor(info), n)) n = 0;
  for (long long i = 0; i < n && !info.empty(); ++i) {
    long long pos = 0, tamanho = 0;
    bool posOk = Inteiro(ProximoValor(info), pos);
    std::string tipo = plataforma::Aparar(ProximoValor(info));
    std::string escala = ProximoValor(info);
    std::string arred = ProximoValor(info);
    if (!Inteiro(ProximoValor(info), tamanho)) tamanho = 0;
    std::string valor = ProximoValor(info);
    if (!posOk || pos < 0 || pos > 255) continue;  // outside the table: skipped
    std::string bytes;
    if (tipo == "N") {
      if (!valor.empty()) bytes = TextoParaBCD(valor, static_cast<int>(std::clamp(tamanho, 0LL, 256 - pos)));
    } else if (tipo == "S") {
      bytes = plataforma::Utf8ParaCp1252(valor);
      if (static_cast<long long>(bytes.size()) > tamanho) bytes.resize(static_cast<size_t>(std::max(0LL, tamanho)));
    } else if (tipo == "B") {
      long long v = ValorEscalado(valor, FatorFracao(escala), arred, 108000000);
      bytes += B(v < 0 || v > 255 ? 255 : v);
    } else if (tipo == "W") {
      long long v = ValorEscalado(valor, FatorFracao(escala), arred, 108000000);
      if (v >= 0) {
        std::string w;
        int larg = tamanho > 2 ? 4 : 2;
        for (int k = larg - 1; k >= 0; --k) w += B(v >> (8 * k));
        bytes = w.substr(0, static_cast<size_t>(std::clamp(tamanho, 0LL, 4LL)));
      }
    } else {
      std::string b = TextoByteParaBytes(valor);
      bytes = b.substr(b.size() - 1);
    }
    for (size_t k = 0; k < bytes.size() && pos + static_cast<long long>(k) < 256; ++k) tabela[pos + k] = bytes[k];
  }
  for (int conj = 0; conj < 2; ++conj) {
    uint64_t bits = 0;
    long long c = 0;
    if (!Inteiro(ProximoValor(info), c)) c = 0;
    if (c == -1)
      bits = ~0ULL;
    else
      for (long long k = 0; k < c && !info.empty(); ++k) {
        long long b;
        if (Inteiro(ProximoValor(info), b) && b >= 0 && b < 64) bits |= 1ULL << b;
      }
    for (int k = 0; k < 8; ++k) tabela[204 + conj * 8 + k] = B(static_cast<long long>(bits >> (8 * (7 - k))));
  }
  return tabela;
}
}  // namespace

TComandoCodificado CodificarComandoZORO(const std::string& id, const std::string& parametros, const std::string& info,
                                        bool wnr, const TBuscarDadosMensagem& buscar) {
  if (id.empty() || id == "PRG") return {plataforma::Utf8ParaCp1252(parametros), 2.0 / 1440.0};
  TComandoCodificado r = CodificarParametros(parametros, wnr);
  if (id == "220") {
    std::string fonte;
    int offset = 0;
    if (!info.empty()) {
      fonte = info;
    } else if (auto dm = buscar ? buscar() : std::nullopt) {
      fonte = dm->Dados;
      offset = dm->OffSet;
    } else {
      fonte = "DataInicial=01/01/2010 00:00";
    }
    TDateTime d = LerDataHoraComando(ProximoValor(fonte));
    if (wnr) d = AjustarWeekNumberRollover(d);
    r.Dados = Primeiros2(r.Dados) + BytesData(d, false) + B(offset >> 8) + B(offset);
  } else if (id == "244") {
    auto pv = info.find("Versao=");
    std::string versao = pv == std::string::npos ? std::string() : info.substr(pv + 7, 3);
    auto pd = info.find("DataInicial=");
    std::string data = pd == std::string::npos ? std::string() : info.substr(pd + 12, 19);
    TDateTime d = LerDataHoraComando(data);
    if (wnr) d = AjustarWeekNumberRollover(d);
    r.Dados = Primeiros2(r.Dados) + (versao > "h77" ? BytesData(d, true) : [&] {
                auto p = plataforma::Decodificar(d);
                std::string s;
                s += B(p.hora + 1);
                s += B(p.dia);
                s += B(p.mes);
                s += B(p.ano - 2000);
                return s;
              }());
  } else if (id == "245" || id == "246") {
    if (plataforma::Aparar(info).empty()) {
      r.Dados.clear();
    } else {
      std::string t = info;
      long long v = 0;
      if (!Inteiro(ProximoValor(t), v)) throw EConvertError("alarm download parameter is not a number");
      r.Dados = Primeiros2(r.Dados) + B(v >> 8) + B(v);
    }
  } else if (id == "256") {
    r.Dados += std::string("\x01\x00", 2) + Tabela256(info);
  } else if (id == "257") {
    std::string t = info;
    long long n = 0;
    if (!Inteiro(ProximoValor(t), n)) n = 0;
    if (n >= 1) {
      for (int k = 0; k < 5; ++k) ProximoValor(t);
      long long v = 0;
      if (!Inteiro(ProximoValor(t), v)) throw EConvertError("odometer value is not a number");
      r.Dados += HexParaBytes(fmt::format("{:08X}", static_cast<uint64_t>(v)));
    }
  } else if (id == "258" || id == "259") {
    auto pd = info.find("Delta="), pc = info.find("CRC=");
    if (pd == std::string::npos || pc == std::string::npos || pc < pd) throw EConvertError("Delta/CRC missing");
    long long delta = 0, crc = 0;
    if (!Inteiro(info.substr(pd + 6, pc - pd - 6), delta) || !Inteiro(info.substr(pc + 4, 99), crc))
      throw EConvertError("Delta/CRC not numbers");
    for (int k = 3; k >= 0; --k) r.Dados += B(delta >> (8 * k));
    r.Dados += B(crc >> 8);
    r.Dados += B(crc);
  }
  return r;
}
