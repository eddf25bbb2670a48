#include "servidores/perifericos/uCodecPerifericos.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/avl/uComandoDispositivo.h"

using namespace DBDispositivos_Intf;

namespace perifericos {

namespace {
int Byte(std::string_view s, size_t i) {
  if (i >= s.size()) throw EConvertError(fmt::format("byte {} beyond the frame ({} bytes)", i + 1, s.size()));
  return static_cast<unsigned char>(s[i]);
}
int32_t Word(std::string_view s, size_t i) { return (Byte(s, i) << 8) | Byte(s, i + 1); }

bool Inteiro(std::string_view t, long long& v) { return plataforma::LerInteiro(plataforma::Aparar(t), v); }

// A decimal number or "$" and hexadecimal digits (the store writes table positions as "$08").
bool InteiroOuHex(std::string_view t, long long& v) {
  const std::string s = plataforma::Aparar(t);
  if (s.size() < 2 || s[0] != '$') return Inteiro(s, v);
  if (s.size() > 16) return false;
  v = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    const int d = (c >= '0' && c <= '9')   ? c - '0'
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                           : -1;
    if (d < 0) return false;
    v = v * 16 + d;
  }
  return true;
}

// `n` big-endian bytes of the value; more than 8 get leading zeros.
std::string BigEndian(uint64_t v, size_t n) {
  std::string r(n, '\0');
  for (size_t k = 0; k < n && k < 8; ++k) r[n - 1 - k] = static_cast<char>(static_cast<uint8_t>(v >> (8 * k)));
  return r;
}

char B(long long v) { return static_cast<char>(static_cast<uint8_t>(v)); }

// Writes `bytes` into the table from `pos`, never past its end.
void Escrever(std::string& tabela, long long pos, std::string_view bytes) {
  if (pos < 0 || pos >= static_cast<long long>(tabela.size())) return;
  for (size_t k = 0; k < bytes.size() && pos + static_cast<long long>(k) < static_cast<long long>(tabela.size()); ++k)
    tabela[static_cast<size_t>(pos) + k] = bytes[k];
}

// One byte from the value's number ("$" hexadecimal allowed); 0xFF for an empty value.
char ByteDoValor(const std::string& valor) {
  std::string v = plataforma::Aparar(valor);
  if (v.size() > 1 && v[0] == '$') {
    long long x = 0;
    for (char c : v.substr(1)) {
      const int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
      if (d < 0 || x > 0xFFFFFFF) throw EConvertError("'" + v + "' is not a valid integer value");
      x = x * 16 + d;
    }
    return B(x);
  }
  std::string b = TextoByteParaBytes(v);
  return b.empty() ? '\xFF' : b.back();
}

// A broken count would size a table of any length: no command text holds that many entries.
constexpr long long kMaximoEntradas = 100000;
long long LerContagem(std::string& texto) {
  long long n = 0;
  if (!Inteiro(ProximoValor(texto), n) || n < 0) n = 0;
  if (n > kMaximoEntradas) throw EConvertError(fmt::format("entry count {} out of range", n));
  return n;
}

struct TEntrada {
  long long Posicao = -1;
  bool PosicaoValida = false;
  std::string Tipo, Fator, Arredondamento, Valor;
  long long Tamanho = 0;
};
// The six lines of an entry, always all six, so that an entry refused by its position does not
// shift the lines of the entries after it.
TEntrada LerEntrada(std::string& texto) {
  TEntrada e;
  e.PosicaoValida = InteiroOuHex(ProximoValor(texto), e.Posicao);
  e.Tipo = plataforma::Aparar(ProximoValor(texto));
  e.Fator = ProximoValor(texto);
  e.Arredondamento = plataforma::Aparar(ProximoValor(texto));
  if (!Inteiro(ProximoValor(texto), e.Tamanho) || e.Tamanho < 0) e.Tamanho = 0;
  e.Valor = ProximoValor(texto);
  return e;
}

// "B"/"W" of the card readers: minutes for "h:mm", then the integer; 255 when unreadable or negative.
long long ValorCartao(const std::string& valor) {
  long long v;
  if (!Inteiro(HoraParaMinutos(plataforma::Aparar(valor)), v) || v < 0) return 255;
  return v;
}

// A "W" field of `tamanho` bytes: 2 big-endian bytes for up to 2, else the value's `tamanho`
// big-endian bytes (4 bytes of value, leading zeros beyond them).
std::string CampoW(uint64_t v, long long tamanho) {
  if (tamanho <= 2) return BigEndian(v & 0xFFFF, 2).substr(0, static_cast<size_t>(tamanho));
  return BigEndian(v & 0xFFFFFFFFULL, static_cast<size_t>(tamanho));
}

std::string Prefixo(const std::string& base) { return base.substr(0, 2); }
}  // namespace

TPacoteDownload LerPacoteDownload(std::string_view p) {
  TPacoteDownload r;
  r.Atual = Word(p, 2);
  r.Total = Word(p, 4);
  r.Tamanho = Word(p, 6);
  if (p.size() > 10) r.Dados = std::string(p.substr(10));
  return r;
}

void LerInformacao(const std::string& info, int32_t& atual, int32_t& total) {
  atual = total = 0;
  long long a = 0, b = 0;
  auto p = info.find("de");
  if (p == std::string::npos) {
    if (info.size() > 1 && plataforma::LerInteiro(plataforma::Aparar(info.substr(1)), b))
      total = static_cast<int32_t>(b);
    return;
  }
  if (plataforma::LerInteiro(plataforma::Aparar(info.substr(0, p)), a)) atual = static_cast<int32_t>(a);
  if (plataforma::LerInteiro(plataforma::Aparar(info.substr(p + 2)), b)) total = static_cast<int32_t>(b);
}

std::string DadosAcumular(const std::string& m) {
  if (m.size() >= 2 && m[0] == '[' && m[1] == '\x08') return m.size() > 4 ? m.substr(4) : std::string();
  return m;
}

TStatusCan LerStatusCan(std::string_view p) {
  TStatusCan r;
  if (p.size() >= 10) r.Versao = plataforma::Aparar(p.substr(2, 8));
  if (p.size() >= 12) r.CRC = Word(p, 10);
  if (p.size() >= 13) r.FlagBaixa = Byte(p, 12);
  return r;
}

int32_t LerCRCCartao(std::string_view p) { return p.size() >= 12 ? Word(p, 10) : 0; }
int32_t LerLoteCartao(std::string_view p) { return Word(p, 12); }

std::string LerVersaoFirmware(std::string_view p) {
  if (p.size() < 10) throw EConvertError("firmware version beyond the frame");
  return plataforma::Aparar(p.substr(2, 8));
}
std::string LerSerialLeitor(std::string_view p) {
  if (p.size() < 18) throw EConvertError("reader serial beyond the frame");
  return plataforma::Aparar(p.substr(10, 8));
}

std::string PacoteEventos(std::string_view dados) {
  std::string r("[\x67\x00\x00", 4);
  r += dados;
  return r;
}

std::unique_ptr<Lista_AlarmesV2> ProcessarEventoCartao(const TContextoDecodificacao& ctx, const std::string& serie,
                                                       std::string_view pacote, const char* rotina) {
  auto lista = std::make_unique<Lista_AlarmesV2>();
  std::string passo = "Cabecalho";
  const bool debug = ctx.Logger && ctx.Logger->LogLevel() >= stDebug;
  auto log = [&](std::string t) {
    passo = std::move(t);
    if (debug) ctx.Logger->Adicionar(fmt::format("{}[{}].{}", rotina, serie, passo), false);
  };
  try {
    const int cabecalho = Byte(pacote, 1);
    std::string_view s = pacote.size() > 4 ? pacote.substr(4) : std::string_view{};
    while (!s.empty()) {
      log("Result.Add");
      auto novo = std::make_unique<TAlarmesV2>();
      TAlarmesV2& a = *novo;
      const int tamanho = Byte(s, 1);
      log("TamanhoMensagem := " + std::to_string(tamanho));
      size_t p = 2;
      a.Serial_Sincronizacao = Word(s, p);
      p += 2;
      if (cabecalho == 103) {
        a.Sincronizador_Evento = Word(s, p);
        p += 2;
      }
      const int h = Byte(s, p), mi = Byte(s, p + 1), se = Byte(s, p + 2), d = Byte(s, p + 3), me = Byte(s, p + 4),
                an = Byte(s, p + 5);
      p += 6;
      log("Longitude");
      if (p + 8 > s.size()) throw EConvertError("coordinates beyond the record");
      a.Longitude = CoordenadaAVL(BytesParaInteiro(s.substr(p, 4)));
      a.Latitude = CoordenadaAVL(BytesParaInteiro(s.substr(p + 4, 4)));
      p += 8;
      a.Evento = p < s.size() ? Byte(s, p) : 0;
      ++p;
      log("Motorista - Tamanho + 1");
      const int n = Byte(s, p++);
      if (n > 0) {
        if (p + n > s.size()) throw EConvertError("driver identifier beyond the record");
        a.Motorista = plataforma::Cp1252ParaUtf8(IdentificadorParaTexto(s.substr(p, n)));
        p += n;
      }
      log("Informacoes Dinamicas");
      const int k = Byte(s, p++);
      for (int i = 0; i < k; ++i) {
        const int l = Byte(s, p++);
        if (p + l > s.size()) throw EConvertError("dynamic information beyond the record");
        std::string t = plataforma::Aparar(s.substr(p, l));
        p += l;
        if (!t.empty()) a.GetInformacoes_Dinamicas().Add(plataforma::Cp1252ParaUtf8(t));
      }
      log("DataHora");
      if (an == 0) {
        log("Alarme.DataHora := Now");
        a.DataHora = ctx.AgoraServidor();
      } else {
        TDateTime gmt;
        if (!DataHoraAVL(h, mi, se, d, me, an, gmt)) {
          if (ctx.Logger)
            ctx.Logger->Adicionar(
                fmt::format("{}[{}].Erro conversão DataHoraGMT - usada data do servidor - {:02}/{:02}/{:02} "
                            "{:02}:{:02}:{:02}",
                            rotina, serie, d, me, an, h, mi, se),
                false, {}, stError);
          gmt = ctx.AgoraServidor() + 3.0 / 24.0;
        }
        a.DataHoraGMT = gmt;
        try {
          const int fuso = ctx.RetornaFusoServidor ? ctx.RetornaFusoServidor(serie, a.Latitude, a.Longitude, gmt,
                                                                             rotina[15] == 'M' ? tiMifare : tiRFID)
                                                   : 0;
          a.DataHora = gmt + fuso / 24.0;
        } catch (const std::exception& e) {
          if (ctx.Logger)
            ctx.Logger->Adicionar(
                fmt::format("{}[{}].Erro conversão DataHora - usada data do servidor - {}", rotina, serie, e.what()),
                false, {}, stError);
          a.DataHora = ctx.AgoraServidor();
        }
      }
      lista->Add(std::move(novo));
      const size_t proximo = static_cast<size_t>(tamanho) + 2;
      s = proximo >= s.size() ? std::string_view{} : s.substr(proximo);
    }
  } catch (const std::exception& e) {
    if (ctx.Logger)
      ctx.Logger->Adicionar(fmt::format("{}[{}].{} [{}] - {}", rotina, serie, passo, BytesParaHex(pacote), e.what()),
                            false, {}, stError);
  }
  return lista;
}

// --- command bytes ------------------------------------------------------------------------------
std::string MontarMascaras(std::string& texto) {
  std::string r;
  for (int grupo = 0; grupo < 2; ++grupo) {
    uint64_t bits = 0;
    long long m = 0;
    if (!Inteiro(ProximoValor(texto), m)) m = 0;
    if (m == -1)
      bits = ~0ULL;
    else
      for (long long k = 0; k < m && !texto.empty(); ++k) {
        long long b;
        if (Inteiro(ProximoValor(texto), b) && b >= 0 && b < 64) bits |= 1ULL << b;
      }
    r += BigEndian(bits, 8);
  }
  return r;
}

std::string MontarPedidoEstatistico(const std::string& base, const std::string& info, bool wnr) {
  auto pv = info.find("Versao");
  std::string versao = pv == std::string::npos ? std::string() : info.substr(std::min(info.size(), pv + 7), 3);
  auto pd = info.find("DataInicial");
  std::string texto = pd == std::string::npos ? std::string() : info.substr(std::min(info.size(), pd + 12), 19);
  auto d = plataforma::LerDataHora("dd/mm/yyyy hh:nn:ss", plataforma::Aparar(texto));
  if (!d) throw EConvertError("statistics start date unreadable: " + texto);
  TDateTime data = *d;
  if (wnr && data > 0) data = AjustarWeekNumberRollover(data);
  auto p = plataforma::Decodificar(data);
  std::string r = Prefixo(base);
  if (versao > "h77") {
    r += B(p.hora);
    r += B(p.minuto);
    r += B(p.segundo);
  } else
    r += B(p.hora + 1);
  r += B(p.dia);
  r += B(p.mes);
  r += B(p.ano - 2000);
  return r;
}

std::string TransmitirAlarmes(const std::string& base, const std::string& info) {
  if (plataforma::Aparar(info).empty()) return {};
  std::string t = info;
  long long v = 0;
  if (!Inteiro(ProximoValor(t), v)) throw EConvertError("alarm transfer parameter is not a number");
  return Prefixo(base) + B(v >> 8) + B(v);
}

std::string EnviarCGCan(const std::string& base, const std::string& info) {
  std::string t = info;
  std::string cg(200, '\xFF');
  const long long n = LerContagem(t);
  for (long long i = 0; i < n && !t.empty(); ++i) {
    TEntrada e = LerEntrada(t);
    if (!e.PosicaoValida || e.Posicao < 0 || e.Posicao >= 200) continue;  // outside the image: nothing written
    const long long k = e.Posicao;
    const long long espaco = 200 - k;
    if (e.Tipo == "N") {
      if (!e.Valor.empty()) Escrever(cg, k, TextoParaBCD(e.Valor, static_cast<int>(std::min(e.Tamanho, espaco))));
    } else if (e.Tipo == "S") {
      std::string s = plataforma::Utf8ParaCp1252(e.Valor);
      if (static_cast<long long>(s.size()) > e.Tamanho) s.resize(static_cast<size_t>(e.Tamanho));
      Escrever(cg, k, s);
    } else if (e.Tipo == "B") {
      long long v;
      char b = '\xFF';
      if (Inteiro(HoraParaMinutos(plataforma::Aparar(e.Valor)), v) && v >= 0) {
        long long r = Arredondar(FatorFracao(e.Fator) * static_cast<double>(v), e.Arredondamento);
        if (r >= 0 && r <= 255) b = B(r);
      }
      Escrever(cg, k, std::string_view(&b, 1));
    } else if (e.Tipo == "W") {
      long long v;
      if (Inteiro(HoraParaMinutos(plataforma::Aparar(e.Valor)), v) && v >= 0 && v <= 4294967294LL)
        Escrever(cg, k, CampoW(static_cast<uint64_t>(v), std::min(e.Tamanho, espaco)));
    } else {
      char b = ByteDoValor(e.Valor);
      Escrever(cg, k, std::string_view(&b, 1));
    }
  }
  std::string m = MontarMascaras(t);
  cg.replace(80, 16, m);
  return base + std::string("\x00\xC8", 2) + cg;
}

namespace {
// One entry of a card reader's table (CG, driver list or a block of a change).
void EscreverEntradaCartao(std::string& tabela, const TEntrada& e) {
  const long long k = e.Posicao;
  const long long espaco = static_cast<long long>(tabela.size()) - k;
  if (e.Tipo == "N") {
    if (!e.Valor.empty()) Escrever(tabela, k, TextoParaBCD(e.Valor, static_cast<int>(std::min(e.Tamanho, espaco))));
  } else if (e.Tipo == "S") {
    std::string s = plataforma::Utf8ParaCp1252(e.Valor);
    if (static_cast<long long>(s.size()) > e.Tamanho) s.resize(static_cast<size_t>(e.Tamanho));
    Escrever(tabela, k, s);
  } else if (e.Tipo == "B") {
    char b = B(ValorCartao(e.Valor));
    Escrever(tabela, k, std::string_view(&b, 1));
  } else if (e.Tipo == "W") {
    const uint64_t v = static_cast<uint64_t>(ValorCartao(e.Valor));
    const long long n = std::min(e.Tamanho, espaco);
    if (n > 2)
      Escrever(tabela, k, BigEndian(v, static_cast<size_t>(n)));
    else
      Escrever(tabela, k, BigEndian(v & 0xFFFF, 2).substr(0, static_cast<size_t>(n)));
  } else {
    char b = ByteDoValor(e.Valor);
    Escrever(tabela, k, std::string_view(&b, 1));
  }
}

bool DentroDaTabela(const TEntrada& e, const std::string& tabela) {
  return e.PosicaoValida && e.Posicao >= 0 && e.Posicao < static_cast<long long>(tabela.size());
}
}  // namespace

std::string EnviarCGCartao(const std::string& base, const std::string& info, bool listaMotoristas) {
  std::string t = info;
  const long long n = LerContagem(t);
  std::string tabela(listaMotoristas ? static_cast<size_t>(8 * n) : 200, '\xFF');
  for (long long i = 0; i < n && !t.empty(); ++i) {
    TEntrada e = LerEntrada(t);
    if (!DentroDaTabela(e, tabela)) continue;  // outside the table: nothing written
    EscreverEntradaCartao(tabela, e);
  }
  if (listaMotoristas) return base + tabela;
  std::string m = MontarMascaras(t);
  tabela.replace(11, 16, m);
  return base + std::string("\x00\xC8", 2) + tabela;
}

std::string AlterarMotoristas(const std::string& base, const std::string& info) {
  std::string t = info + "\r";
  std::string cabecalho;
  const long long n = LerContagem(t);
  for (long long i = 0; i < n && !t.empty(); ++i) {
    TEntrada e = LerEntrada(t);
    if (e.Tipo == "B" || e.Tipo == "W") {
      long long v;
      long long r = 255;
      if (Inteiro(HoraParaMinutos(plataforma::Aparar(e.Valor)), v) && v >= 0)
        r = Arredondar(FatorFracao(e.Fator) * static_cast<double>(v), e.Arredondamento);
      if (r < 0) r = 255;
      if (e.Tipo == "B")
        cabecalho += B(r);
      else
        cabecalho += CampoW(static_cast<uint64_t>(r), e.Tamanho);
    } else {
      cabecalho += ByteDoValor(e.Valor);
    }
  }
  std::string r = base + cabecalho;
  while (!t.empty()) {
    const long long m = LerContagem(t);
    std::string tabela(static_cast<size_t>(8 * m), '\xFF');
    for (long long i = 0; i < m && !t.empty(); ++i) {
      TEntrada e = LerEntrada(t);
      if (!DentroDaTabela(e, tabela)) continue;
      if (e.Tipo == "N") e.Tipo = "?";  // a block knows no packed decimal: its byte is the number's
      EscreverEntradaCartao(tabela, e);
    }
    r += tabela;
  }
  return r;
}

std::string FinalizacaoMotoristas(const std::string& base, const std::string& info) {
  std::string t = info;
  std::string dados;
  const long long n = LerContagem(t);
  for (long long i = 0; i < n && !t.empty(); ++i) {
    TEntrada e = LerEntrada(t);
    long long v;
    if (!Inteiro(e.Valor, v)) throw EConvertError("driver-list end value is not a number: " + e.Valor);
    dados += BigEndian(static_cast<uint64_t>(v) & 0xFFFF, 2);
  }
  return base + dados;
}

}  // namespace perifericos
