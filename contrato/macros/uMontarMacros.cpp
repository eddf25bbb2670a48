#include "contrato/macros/uMontarMacros.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/cp1252.h"

namespace dbclient {

using TipoGeoReferenciamento_Intf::TComandoDispositivo;

std::optional<TDateTime> LerHora(const std::string& texto) {
  int h = 0, m = 0, s = 0;
  char resto = 0;
  const int n = std::sscanf(texto.c_str(), "%d:%d:%d%c", &h, &m, &s, &resto);
  if (n == 2) {
    int m2 = 0;
    if (std::sscanf(texto.c_str(), "%d:%d%c", &h, &m2, &resto) != 2) return std::nullopt;
    s = 0;
  } else if (n != 3) {
    return std::nullopt;
  }
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
  return plataforma::CodificarHora(h, m, s);
}

// ------------------------------------------------------------------------------------------------
// Builder

namespace {
constexpr size_t kMaximoByte = 255;
constexpr size_t kMaximoWord = 65535;

void U8(std::string& d, uint8_t v) { d.push_back(static_cast<char>(v)); }
void U16(std::string& d, uint32_t v) {
  d.push_back(static_cast<char>((v >> 8) & 0xFF));
  d.push_back(static_cast<char>(v & 0xFF));
}
void U32(std::string& d, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) d.push_back(static_cast<char>((v >> s) & 0xFF));
}

// A count or length that must fit two bytes.
uint32_t Word(size_t n, const std::string& oque) {
  if (n > kMaximoWord) throw EMacroInvalida(fmt::format("{} com {} (máximo {})", oque, n, kMaximoWord));
  return static_cast<uint32_t>(n);
}

// A text behind its length byte: the terminal's single-byte characters.
void TextoComTamanho(std::string& d, const std::string& bytes, const std::string& campo, const std::string& posicao) {
  if (bytes.size() > kMaximoByte)
    throw EMacroInvalida(
        fmt::format("Item [{}]: {} com {} bytes (máximo {})", posicao, campo, bytes.size(), kMaximoByte));
  U8(d, static_cast<uint8_t>(bytes.size()));
  d += bytes;
}

std::string Bytes(const std::string& utf8) { return plataforma::Utf8ParaCp1252(utf8); }
}  // namespace

TProcessarMacros::TProcessarMacros(TEntrada entrada, const TDadosMacro& dados, TNorvaleLogger* log)
    : fEntrada(std::move(entrada)), fDados(dados), fLog(log) {}

void TProcessarMacros::Log(const std::string& texto) {
  if (fLog) fLog->Adicionar(texto, false, {}, stDebug);
}

std::string TProcessarMacros::MontarPosicao(std::string_view posicao) {
  const size_t niveis = posicao.size() / 2;
  if (niveis > kMaximoByte) throw EMacroInvalida(fmt::format("Posição [{}] com {} níveis", posicao, niveis));
  std::string r;
  U8(r, static_cast<uint8_t>(niveis));
  for (size_t i = 0; i < niveis; ++i) {
    const char a = posicao[2 * i], b = posicao[2 * i + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
      throw EMacroInvalida(fmt::format("Posição [{}]: '{}{}' não é um número", posicao, a, b));
    U8(r, static_cast<uint8_t>((a - '0') * 10 + (b - '0')));
  }
  return r;
}

std::string TProcessarMacros::DobrarAcentos(std::string_view bytes) {
  static const std::array<unsigned char, 256> tabela = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    const std::string de = plataforma::Utf8ParaCp1252("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
    const std::string para = "aaeouaoaeioucuAAEOUAOAEIOUCU";
    for (size_t i = 0; i < de.size() && i < para.size(); ++i)
      t[static_cast<unsigned char>(de[i])] = static_cast<unsigned char>(para[i]);
    return t;
  }();
  std::string r(bytes);
  for (auto& c : r) c = static_cast<char>(tabela[static_cast<unsigned char>(c)]);
  return r;
}

std::string TProcessarMacros::InformacaoFinalizacao(std::string_view payload) {
  uint8_t x = 0x35;
  for (unsigned char c : payload) x ^= c;
  std::string r;
  U16(r, Word(payload.size(), "Payload da macro"));
  U8(r, x);
  return r;
}

std::string TProcessarMacros::TextoParametros(const TModeloComandoMacro& m) {
  std::string r = "TempoTimeout=00:00\r";
  r += fmt::format("TotalParametros={}\r", m.Parametros.size());
  for (const auto& p : m.Parametros) {
    r += "ESCALA=" + p.Escala + "\r";
    r += "ARREDONDAMENTO=" + p.Arredondamento + "\r";
    r += "TAMANHOBYTES=" + p.TamanhoBytes + "\r";
    r += "TIPO_CAMPO=" + p.TipoCampo + "\r";
    r += "VALOR=" + p.ValorFixo + "\r";
  }
  return r;
}

std::string TProcessarMacros::MontarPayload(uint8_t byteExtra, int registros, const std::string& arvore,
                                            const std::string& visibilidade) {
  std::string r;
  U8(r, 0);
  U8(r, byteExtra);
  U16(r, static_cast<uint32_t>(registros));
  r += arvore;
  r += visibilidade;
  Word(r.size(), "Payload da macro");
  return r;
}

std::string TProcessarMacros::MontarMacro() {
  Log(fmt::format("-> Montar Macro - Total qryDadosMacro = {}", fDados.Itens.size()));
  if (fDados.Itens.empty()) return {};
  std::string corpo;
  U32(corpo, static_cast<uint32_t>(fEntrada.Versao));
  U32(corpo, static_cast<uint32_t>(fEntrada.CRC));
  U16(corpo, Word(fDados.Itens.size(), "Itens da macro"));
  for (const auto& it : fDados.Itens) {
    Log(fmt::format("- Montar Macro - Descricao = {} - Valor = {}", it.Descricao, it.Valor));
    std::string item = MontarPosicao(it.Posicao);
    item += Bytes(it.Tipo);
    TextoComTamanho(item, DobrarAcentos(Bytes(it.Descricao)), "DESCRICAO", it.Posicao);
    TextoComTamanho(item, DobrarAcentos(Bytes(it.DescricaoAtividade)), "DESCRICAO_ATIVIDADE", it.Posicao);
    const std::string tipoDado = Bytes(it.TipoDado);
    U8(item, tipoDado.empty() ? 0 : static_cast<uint8_t>(tipoDado[0]));
    TextoComTamanho(item, Bytes(it.Mascara), "MASCARA", it.Posicao);
    TextoComTamanho(item, Bytes(it.ValorDefault), "VALOR_DEFAULT", it.Posicao);
    if (it.TamanhoMinimo < 0 || it.TamanhoMinimo > static_cast<int32_t>(kMaximoByte))
      throw EMacroInvalida(
          fmt::format("Item [{}]: TAMANHO_MINIMO {} (de 0 a {})", it.Posicao, it.TamanhoMinimo, kMaximoByte));
    U8(item, static_cast<uint8_t>(it.TamanhoMinimo));
    TextoComTamanho(item, Bytes(it.Valor), "VALOR", it.Posicao);
    uint32_t mascara = 0;
    if (it.Status && fDados.FlagsStatus)
      for (int32_t p : fDados.FlagsStatus(*it.Status)) {
        // 2^(p-1) truncated to 64 bits; only the lowest 32 go to the terminal.
        if (p >= 1 && p <= 32) mascara |= static_cast<uint32_t>(static_cast<int64_t>(std::pow(2.0, p - 1)));
      }
    Log(fmt::format("  ->  Aux [{:X}]", mascara));
    U32(item, mascara);
    U16(corpo, Word(item.size(), "Item [" + it.Posicao + "]"));
    corpo += item;
  }
  U8(corpo, 0);
  ++fRegistros;
  std::string r;
  U8(r, 0xA0);
  U16(r, Word(corpo.size(), "Registro da árvore"));
  return r + corpo;
}

std::string TProcessarMacros::MontarVisibilidade() {
  Log(fmt::format("-> Montar Visibilidade Inicio - qryDadosVisibilidade.Dataset.RecordCount = {}",
                  fDados.Regras.size()));
  if (fDados.Regras.empty()) return {};
  std::string corpo;
  U32(corpo, static_cast<uint32_t>(fEntrada.Versao));
  U32(corpo, static_cast<uint32_t>(fEntrada.CRC));
  U16(corpo, Word(fDados.Regras.size(), "Regras de visibilidade"));
  for (const auto& regra : fDados.Regras) {
    const bool nova = regra.NovaVisibilidade == "T";
    std::string r = MontarPosicao(regra.Posicao);
    U8(r, static_cast<uint8_t>((nova ? 1 : 0) + (regra.SalvarVisibilidadeAtual == "T" ? 2 : 0) +
                               (regra.RestaurarVisibilidadeAnterior == "T" ? 4 : 0)));
    std::string alvos;
    size_t n = 0;
    auto it = std::find_if(fDados.Alvos.begin(), fDados.Alvos.end(),
                           [&](const TAlvoVisibilidadeMacro& a) { return a.Posicao == regra.Posicao; });
    for (; it != fDados.Alvos.end() && it->Posicao == regra.Posicao; ++it, ++n) {
      std::string p = MontarPosicao(it->PosicaoAlvo);
      if (nova || it->Invisivel != "T") p[0] = static_cast<char>(static_cast<unsigned char>(p[0]) + 0x80);
      alvos += p;
    }
    U16(r, Word(n, "Alvos da regra [" + regra.Posicao + "]"));
    r += alvos;
    U16(corpo, Word(r.size(), "Regra [" + regra.Posicao + "]"));
    corpo += r;
  }
  U8(corpo, 0);
  ++fRegistros;
  std::string r;
  U8(r, 0xA1);
  U16(r, Word(corpo.size(), "Registro de visibilidade"));
  return r + corpo;
}

std::unique_ptr<TComandoDispositivo> TProcessarMacros::Comando(const TModeloComandoMacro& m, const std::string& info,
                                                               const std::string& resposta) {
  const auto timeOut = LerHora(m.TimeOut);
  if (!timeOut) throw EMacroInvalida(fmt::format("TIMEOUT_RECONEXAO [{}] não é uma hora", m.TimeOut));
  auto p = std::make_unique<TComandoDispositivo>();
  auto& c = *p;
  c.CodigoDispositivo = fEntrada.CodigoDispositivo;
  c.CodigoAVL = fEntrada.CodigoDispositivo;
  c.Descricao = m.Descricao;
  c.Parametros = TextoParametros(m);
  c.IdentificadorDispositivo = fEntrada.IdentificadorDispositivo;
  c.IdentificadorTecnologia = fEntrada.IdentificadorTecnologia;
  c.IdentificadorComando = m.Identificador;
  c.InformacaoAdicional = info;
  c.DataHoraTimeOut = *timeOut;
  c.NumeroSerie = fEntrada.NumeroSerie;
  c.Status = "P";
  c.RespostaComando = resposta;
  return p;
}

std::unique_ptr<TComandoDispositivo> TProcessarMacros::MontarComandos() {
  Log(fmt::format("-> Montar Comandos - qryMacroComando.Dataset.RecordCount = {}", fDados.Transferencia ? 1 : 0));
  if (!fDados.Transferencia) throw EMacroInvalida("Comando de transferência (296/EMC) não cadastrado");
  std::string info;
  U8(info, 0);
  U8(info, fEntrada.ByteExtra);
  auto c = Comando(*fDados.Transferencia, info, "EMC");
  c->TunelOrigem = fEntrada.IdentificadorDispositivo;
  return c;
}

std::unique_ptr<TComandoDispositivo> TProcessarMacros::MontarComandoFinalizacao() {
  if (!fDados.Finalizacao) throw EMacroInvalida("Comando de finalização (285) não cadastrado");
  auto c = Comando(*fDados.Finalizacao, InformacaoFinalizacao(fPayload), "DIN");
  Log(fmt::format("<- MontarComandoFinalizacao Fim - qryMacroComandoFim.Dataset.RecordCount = {}", 1));
  return c;
}

}  // namespace dbclient
