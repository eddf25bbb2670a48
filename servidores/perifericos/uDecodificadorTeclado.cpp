#include "servidores/perifericos/uDecodificadorTeclado.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/texto.h"
#include "servidores/avl/GPSUtils.h"

namespace teclado {

using plataforma::Cp1252ParaUtf8;

namespace {
constexpr double kHora = 1.0 / 24.0;

std::string Decimal2(uint8_t v) { return v <= 9 ? "0" + std::to_string(v) : std::to_string(v); }

std::string FormatoPadrao(TDateTime d) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", d); }

// A date of six bytes at pos (day, month, year, hour, minute, second), year 0 giving none.
struct TDataLida {
  bool AnoZero = false;
  std::optional<TDateTime> Valor;
  int d = 0, m = 0, a = 0, h = 0, n = 0, s = 0;
};

TDataLida LerData(int d, int m, int a, int h, int n, int s) {
  TDataLida r{a == 0, std::nullopt, d, m, a, h, n, s};
  if (!r.AnoZero) r.Valor = DataHoraTeclado(d, m, a, h, n, s);
  return r;
}
}  // namespace

uint8_t TLeitorQuadro::Byte(size_t pos) const {
  if (!Alcanca(pos))
    throw EQuadroCurto(fmt::format("Quadro curto: byte {} de um quadro de {} bytes", pos, fDados.size()));
  return static_cast<uint8_t>(fDados[pos - 1]);
}

uint32_t TLeitorQuadro::Sem(size_t pos, size_t n) const {
  if (!Alcanca(pos, n))
    throw EQuadroCurto(
        fmt::format("Quadro curto: bytes {} a {} de um quadro de {} bytes", pos, pos + n - 1, fDados.size()));
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<uint8_t>(fDados[pos - 1 + i]);
  return v;
}

std::string TLeitorQuadro::Texto(size_t pos, size_t n) const {
  if (n == 0) return {};
  if (!Alcanca(pos, n))
    throw EQuadroCurto(
        fmt::format("Quadro curto: bytes {} a {} de um quadro de {} bytes", pos, pos + n - 1, fDados.size()));
  return std::string(fDados.substr(pos - 1, n));
}

int32_t CoordenadaMicrograus(int32_t bruto) {
  // -r / 10000 / 60 * 1e6 = -r * 5 / 3: a third never ties, so rounding to nearest is exact.
  // Beyond about 21 million (no place on Earth) the result would not fit: it is held at the limit.
  const double v = std::nearbyint(-static_cast<double>(bruto) * 5.0 / 3.0);
  return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

std::optional<TDateTime> DataHoraTeclado(int dia, int mes, int anoByte, int hora, int minuto, int segundo) {
  const int ano = anoByte < 100 ? 2000 + anoByte : 1900 + anoByte;
  if (!plataforma::DataValida(ano, mes, dia) || hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 ||
      segundo > 59)
    return std::nullopt;
  TDateTime r = plataforma::CodificarDataHora(ano, mes, dia, hora, minuto, segundo);
  if (anoByte >= 100) r += 7168;
  return r;
}

std::string TextoEncodeDate(int dia, int mes, int ano, int hora, int minuto, int segundo) {
  return fmt::format("EncodeDate(Ano[{}], Mes[{}], Dia[{}]) + EncodeTime(Hora[{}], Minuto[{}], Segundo[{}], 0)", ano,
                     mes, dia, hora, minuto, segundo);
}

std::string ListaIdentificadores(const TLeitorQuadro& l, size_t& pos) {
  const uint8_t n = l.Byte(pos++);
  std::string r;
  for (uint8_t i = 0; i < n; ++i) r += Decimal2(l.Byte(pos++));
  return r;
}

std::string TrocarAsterisco(std::string s) {
  for (char& c : s)
    if (c == '*') c = 'A';
  return s;
}

TStatusTeclado LerStatus(const TLeitorQuadro& l, const TContextoTeclado& ctx) {
  TStatusTeclado r;
  r.TemData = l.Byte(3) != 0;
  r.IDPacote = l.Byte(4);
  r.CRCCG = l.Alcanca(9, 2) ? static_cast<int32_t>(l.Sem(9, 2)) : 0;
  const TDateTime agora = ctx.AgoraServidor();
  if (!r.TemData) {
    r.DataHoraGMT = agora - ctx.FusoDe(-15770000, -47770000, agora, 15) * kHora;
    return r;
  }
  const int d = l.Byte(11) & 0x7F, m = l.Byte(12), a = l.Byte(13), h = l.Byte(14), n = l.Byte(15), s = l.Byte(16);
  if (auto v = DataHoraTeclado(d, m, a, h, n, s))
    r.DataHoraGMT = *v;
  else {
    ctx.Registrar(
        fmt::format("ProcessarPontoEstatisticoParcial[{}].Erro conversão DataHoraGMT - usada data do "
                    "servidor - {}",
                    ctx.NumeroSerie, TextoEncodeDate(d, m, a < 100 ? 2000 + a : 1900 + a, h, n, s)));
    r.DataHoraGMT = agora + 3 * kHora;
  }
  return r;
}

bool LerCabecalhoMacros(const TLeitorQuadro& l, int codigo, const TContextoTeclado& ctx, Mobile_Intf::TMobile& m,
                        size_t& pos, const std::string& rotulo) {
  const bool status = codigo == 0x1A;
  m.CabecalhoPacote = codigo;
  m.IDPacote = l.Byte(5);
  m.Latitude = CoordenadaMicrograus(l.Int32(6));
  m.Longitude = CoordenadaMicrograus(l.Int32(10));
  m.Hodometro = l.Sem(14, 4);
  m.Horimetro = static_cast<int32_t>(static_cast<int64_t>(l.Int32(18)) * 60);
  const uint8_t b22 = l.Byte(22);
  const bool temConsumo = status || (b22 & 0x80) != 0;
  const int dia = b22 & 0x7F, mes = status ? (l.Byte(23) & 0x0F) : l.Byte(23);
  const auto data = LerData(dia, mes, l.Byte(24), l.Byte(25), l.Byte(26), l.Byte(27));
  const TDateTime agora = ctx.AgoraServidor();
  if (data.AnoZero) {
    m.DataHora = agora;
  } else {
    TDateTime gmt;
    if (data.Valor)
      gmt = *data.Valor;
    else {
      ctx.Registrar(fmt::format("{}[{}].Erro conversão DataHoraGMT - usada data do servidor - {}", rotulo,
                                ctx.NumeroSerie, TextoEncodeDate(dia, mes, 2000 + data.a, data.h, data.n, data.s)));
      gmt = agora + 3 * kHora;
    }
    m.DataHoraGMT = gmt;
    m.DataHora = gmt + ctx.FusoDe(m.Latitude, m.Longitude, gmt, status ? 15 : 1) * kHora;
  }
  pos = 28;
  const uint8_t l1 = l.Byte(pos++);
  m.NumeroSerieMobile = Cp1252ParaUtf8(l.Texto(pos, l1));
  pos += l1;
  m.VersaoArvore = std::to_string(l.Int32(pos));
  pos += 4;
  m.CRC = l.Int32(pos);
  pos += 4;
  const uint8_t l2 = l.Byte(pos++);
  m.CodigoCliente = Cp1252ParaUtf8(l.Texto(pos, l2));
  pos += l2;
  const uint8_t l3 = l.Byte(pos++);
  m.Sessao = Cp1252ParaUtf8(plataforma::Aparar(TrocarAsterisco(l.Texto(pos, l3))));
  pos += l3;
  if (temConsumo) {
    m.Consumo_Absoluto = l.Int32(pos);
    pos += 4;
  } else {
    m.Consumo_Absoluto = 0;
  }
  if (!status) {
    const TDateTime limite = agora + (23 * 3600 + 59 * 60 + 59) / 86400.0, antes = agora - 365;
    if (!(m.DataHora < limite && m.DataHora > antes)) {
      ctx.Registrar(fmt::format("Data inválida [{}] para a macro [Agora ({}) - Antes ({})]", FormatoPadrao(m.DataHora),
                                FormatoPadrao(limite), FormatoPadrao(antes)),
                    true);
      return false;
    }
  }
  return true;
}

TStatusNovo LerCamposStatus(const TLeitorQuadro& l, Mobile_Intf::TMobile& m, size_t& pos) {
  TStatusNovo r;
  m.IDFuncao = ListaIdentificadores(l, pos);
  r.CRCCG = static_cast<int32_t>(l.Sem(pos, 2));
  pos += 2;
  r.TipoStatus = l.Byte(pos++);
  m.SeqTabelaDinamica = l.Byte(pos++);
  return r;
}

void LerCamposMacros(const TLeitorQuadro& l, Mobile_Intf::TMobile& m, size_t& pos) {
  m.IDFuncao = ListaIdentificadores(l, pos);
  const uint32_t c = l.Sem(pos, 2);
  pos += 2;
  auto& campos = m.GetListaCampos();
  for (uint32_t i = 0; i < c; ++i) {
    Mobile_Intf::TMobileCampos campo;
    campo.IdCampo = ListaIdentificadores(l, pos);
    const uint8_t n = l.Byte(pos++);
    campo.ValorCampo = Cp1252ParaUtf8(TrocarAsterisco(l.Texto(pos, n)));
    pos += n;
    campo.IdValorValido = ListaIdentificadores(l, pos);
    campo.Status = l.Byte(pos++);
    campos.Add().Assign(campo);
  }
}

void LerCamposConsulta(const TLeitorQuadro& l, Mobile_Intf::TMobile& m, size_t& pos) {
  m.IDFuncao = ListaIdentificadores(l, pos);
  m.IDCampo = ListaIdentificadores(l, pos);
  const uint32_t c = l.Sem(pos, 2);
  pos += 2;
  auto& campos = m.GetListaCampos();
  for (uint32_t i = 0; i < c; ++i) {
    Mobile_Intf::TMobileCampos campo;
    campo.IdCampo = ListaIdentificadores(l, pos);
    const uint8_t n = l.Byte(pos++);
    campo.ValorCampo = Cp1252ParaUtf8(l.Texto(pos, n));
    pos += n;
    campo.IdValorValido = ListaIdentificadores(l, pos);
    campos.Add().Assign(campo);
  }
}

TPacoteMacros LerPacoteMacros(const TLeitorQuadro& l) {
  TPacoteMacros p;
  p.Sq = l.Byte(3);
  p.PcAt = static_cast<int32_t>(l.Sem(4, 2));
  p.PcTt = static_cast<int32_t>(l.Sem(6, 2));
  p.Dados = l.Tamanho() > 7 ? std::string(l.Dados().substr(7)) : std::string();
  return p;
}

namespace {
// A field at p into lista; the position of the next field of the same level. A field without
// sub-fields takes L + 3 bytes; one with sub-fields ends where its last sub-field ends, each
// sub-field stepped over by its whole size (its own sub-fields included). So every byte of the
// frame belongs to one field at most, each field is read once, and a frame of n bytes holds
// fewer than n / 2 fields: a read past the frame refuses it (EQuadroCurto).
size_t LerCampoMacro(const TLeitorQuadro& l, size_t p, DBDispositivos_Intf::ListaCampos& lista, int profundidade) {
  if (profundidade > 32) throw EQuadroCurto("Quadro com subgrupos demais");
  const uint8_t n = l.Byte(p);
  const uint8_t sub = l.Byte(p + n + 1);
  auto& campo = lista.Add();
  campo.Valor = Cp1252ParaUtf8(TrocarAsterisco(l.Texto(p + 1, n)));
  if (sub == 0) return p + n + 3;
  size_t q = p + n + 2;
  for (uint8_t i = 0; i < sub; ++i) q = LerCampoMacro(l, q, campo.GetLista_Campos(), profundidade + 1);
  return q;
}
}  // namespace

TLeitorQuadro LimitarRegistro(const TLeitorQuadro& l, size_t ultimo) {
  return TLeitorQuadro(l.Dados().substr(0, std::min(ultimo, l.Tamanho())));
}

void LerFuncaoMacro(const TLeitorQuadro& l, size_t r, const TContextoTeclado& ctx, int tipoFuso,
                    DBDispositivos_Intf::TMacros_Funcoes& f, const std::string& rotulo) {
  f.Pacote_Inf = l.Byte(r + 2);
  const auto data = LerData(l.Byte(r + 3), l.Byte(r + 4), l.Byte(r + 5), l.Byte(r + 6), l.Byte(r + 7), l.Byte(r + 8));
  f.Hodometro_Acumulado = l.Int32(r + 9);
  f.Longitude = CoordenadaMicrograus(l.Int32(r + 13));
  f.Latitude = CoordenadaMicrograus(l.Int32(r + 17));
  f.Horimetro = std::to_string(static_cast<int64_t>(l.Sem(r + 21, 3)) * 60);
  f.Versao_Arvore = std::to_string(l.Sem(r + 24, 2));
  f.PK = Cp1252ParaUtf8(TrocarAsterisco(l.Texto(r + 26, 9)));
  f.ID_Funcao = static_cast<int32_t>(l.Sem(r + 35, 2));
  const uint8_t campos = l.Byte(r + 37);
  const TDateTime agora = ctx.AgoraServidor();
  TDateTime gmt = agora;
  if (!data.AnoZero) {
    if (data.Valor)
      gmt = *data.Valor;
    else {
      ctx.Registrar(fmt::format("{}[{}].Erro conversão DataHoraGMT - usada data do servidor - {}", rotulo,
                                ctx.NumeroSerie,
                                TextoEncodeDate(data.d, data.m, 2000 + data.a, data.h, data.n, data.s)));
      gmt = agora + 3 * kHora;
    }
  }
  f.Data_Hora = gmt + ctx.FusoDe(f.Latitude, f.Longitude, gmt, tipoFuso) * kHora;
  size_t p = r + 38;
  auto& lista = f.GetLista_Campos();
  for (uint8_t i = 0; i < campos; ++i) p = LerCampoMacro(l, p, lista, 0);
}

void LerMacros71(const TLeitorQuadro& l, const TContextoTeclado& ctx, DBDispositivos_Intf::ListaFuncoes& lista) {
  int64_t restante = static_cast<int64_t>(l.Tamanho()) - 7;
  size_t pos = 6;
  while (restante > 0) {
    const uint32_t tamanho = l.Sem(pos, 2);
    // A record of length 0 would be read forever: the rest of the frame cannot be trusted.
    if (tamanho == 0) throw EQuadroCurto(fmt::format("Registro de macro de tamanho 0 no byte {}", pos));
    DBDispositivos_Intf::TMacros_Funcoes f;
    // The record's fields lie within its length: records never share a byte.
    LerFuncaoMacro(LimitarRegistro(l, pos + tamanho - 1), pos, ctx, 1, f, "TdmTunelMQ.ProcessarMacro");
    lista.Add().Assign(f);
    pos += tamanho;
    restante -= tamanho;
  }
}

void LerLoginTeclado(const TLeitorQuadro& l, DBDispositivos_Intf::TLoginTeclado& login) {
  login.Versao_FW = Cp1252ParaUtf8(l.Texto(3, 7));
  login.Serial_Equipamento = Cp1252ParaUtf8(l.Texto(10, 8));
  const uint8_t fuso = l.Byte(18);
  login.Fuso_Horario = fuso > 12 ? fuso - 256 : fuso;
  login.Versao_Arvore_Macro = static_cast<int32_t>(l.Sem(19, 2));
  login.Macro = Cp1252ParaUtf8(l.Texto(21, 1));
  login.Chat = Cp1252ParaUtf8(l.Texto(22, 1));
  login.Numerico = Cp1252ParaUtf8(l.Texto(23, 1));
  login.Asterisco = Cp1252ParaUtf8(l.Texto(24, 1));
  login.BT_Visivel = Cp1252ParaUtf8(l.Texto(25, 1));
  login.BT_MacAddress = BytesParaHex(l.Texto(26, 6));
  login.KmCal = l.Alcanca(32, 4) ? static_cast<double>(l.Int32(32)) : 0.0;
  login.Pulsos = l.Alcanca(36, 4) ? l.Int32(36) : 0;
  login.Fator = l.Alcanca(40, 2) ? static_cast<int32_t>(l.Sem(40, 2)) : 0;
}

void LerLocalizacao(const TLeitorQuadro& l, const TContextoTeclado& ctx, TLocalizacaoTeclado& r) {
  const int h = l.Byte(3), n = l.Byte(4), d = l.Byte(5), m = l.Byte(6), a = l.Byte(7);
  r.Ponto.Longitude = CoordenadaMicrograus(l.Int32(8));
  r.Ponto.Latitude = CoordenadaMicrograus(l.Int32(12));
  size_t pos = 16;
  const uint8_t l1 = l.Byte(pos++);
  r.Descricao = l.Texto(pos, l1);
  pos += l1;
  const uint8_t l2 = l.Byte(pos++);
  r.CodigoCliente = l.Texto(pos, l2);
  TDateTime dt;
  if (auto v = DataHoraTeclado(d, m, a, h, n, 0))
    dt = *v;
  else {
    ctx.Registrar(
        fmt::format("TdmTunelMQ.CadastrarLocalizacao[{}].Erro conversão DataHoraGMT - usada data do "
                    "servidor - {}",
                    ctx.NumeroSerie, TextoEncodeDate(d, m, a < 100 ? 2000 + a : 1900 + a, h, n, 0)));
    dt = ctx.AgoraServidor() + 3 * kHora;
  }
  r.Ponto.DataHora = dt;
  r.Ponto.DataHoraGMT = dt;
}

TCalibracaoTeclado LerCalibracao(const TLeitorQuadro& l, const TContextoTeclado& ctx) {
  TCalibracaoTeclado r;
  const auto data = LerData(l.Byte(4), l.Byte(5), l.Byte(6), l.Byte(7), l.Byte(8), l.Byte(9));
  r.Longitude = CoordenadaMicrograus(l.Int32(10));
  r.Latitude = CoordenadaMicrograus(l.Int32(14));
  r.Hodometro = l.Int32(18);
  const uint8_t n = l.Byte(22);
  std::string km = l.Texto(23, n);
  for (char& c : km)
    if (c == ',') c = '.';
  long long v = 0;
  if (!plataforma::LerInteiro(plataforma::Aparar(km), v))
    throw EConvertError(fmt::format("'{}' is not a valid integer value", Cp1252ParaUtf8(km)));
  r.KM = v;
  const TDateTime agora = ctx.AgoraServidor();
  TDateTime gmt = agora;
  if (!data.AnoZero) {
    if (data.Valor)
      gmt = *data.Valor;
    else {
      ctx.Registrar(
          fmt::format("ProcessarPontoEstatisticoParcial[{}].Erro conversão DataHoraGMT - usada data do "
                      "servidor - {}",
                      ctx.NumeroSerie, TextoEncodeDate(data.d, data.m, 2000 + data.a, data.h, data.n, data.s)));
      gmt = agora + 3 * kHora;
    }
  }
  r.DataHora = gmt + ctx.FusoDe(r.Latitude, r.Longitude, gmt, 0) * kHora;
  return r;
}

void LerAlarme(const TLeitorQuadro& l, const TContextoTeclado& ctx, TAlarmeTeclado& r) {
  int32_t lon = CoordenadaMicrograus(l.Int32(4)), lat = CoordenadaMicrograus(l.Int32(8));
  if (lon < -180000000 || lon > 180000000 || lat < -90000000 || lat > 90000000) lon = lat = 0;
  r.Posicao.Longitude = lon;
  r.Posicao.Latitude = lat;
  r.Posicao.Velocidade = l.ByteOu0(12);
  r.Posicao.Direcao = l.ByteOu0(13) * 2;
  r.Posicao.SinalGPS = l.ByteOu0(14);
  r.Posicao.Parado = false;
  r.Posicao.DataHora = ctx.AgoraServidor();
  r.Evento = std::to_string(l.Byte(20));
  if (l.Tamanho() >= 21) r.Informacao = std::to_string(l.Byte(21));
}

TCalibracaoHodometroTeclado LerCalibracaoHodometro(const TLeitorQuadro& l) {
  TCalibracaoHodometroTeclado r;
  r.Equipamento = l.Byte(4) == 0 ? "00" : "12";
  r.Horimetro = static_cast<int32_t>(l.Sem(5, 3) * 60);
  r.Hodometro = l.Int32(9);
  return r;
}

TLoginRFIDTeclado LerLoginRFID(const TLeitorQuadro& l) {
  return {plataforma::Aparar(l.Texto(3, 8)), plataforma::Aparar(l.Texto(11, 8))};
}

}  // namespace teclado
