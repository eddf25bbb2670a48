#include "servidores/avl/ControleTrajeto.h"

#include <cmath>

#include <fmt/format.h>

#include "plataforma/base/cp1252.h"
#include "servidores/avl/GPSUtils.h"

using namespace DBDispositivos_Intf;

TTrajetoGPS::TTrajetoGPS(const TContextoDecodificacao& ctx, std::string numeroSerie)
    : fCtx(ctx), NumeroSerie(std::move(numeroSerie)) {}

void TTrajetoGPS::Decodificar(std::string_view stream) {
  Dados = stream;
  Tamanho = stream.size();
  PosicaoLeitura = 0;
  Parar = false;
  while (!Parar && PosicaoLeitura < Tamanho) ProcessarRegistro();
  Dados = {};
}

namespace {
int Byte(std::string_view d, size_t i) { return static_cast<unsigned char>(d[i]); }
}  // namespace

size_t TTrajetoGPS::PontoLongo(size_t pos) {
  auto b = [&](size_t i) { return Byte(Dados, pos + i); };
  TPontoGPS p;
  int minuto = b(0);
  int segundo = b(1) & 0x3F;
  int hora = ((b(1) >> 6) << 3) | (b(2) >> 5);
  int dia = b(2) & 0x1F;
  int mes = b(3) & 0x0F;
  p.Consumo = b(3) & 0x20;
  p.Ignicao = b(3) & 0x40;
  p.Chuva = b(3) & 0x80;
  int ano = b(4) & 0x7F;
  int32_t lon = ((b(5) & 0x07) << 24) | (b(6) << 16) | (b(7) << 8) | b(8);
  int32_t lat = (((b(5) >> 4) & 0x07) << 24) | (b(9) << 16) | (b(10) << 8) | b(11);
  RelativoSemPontoLongo = b(5) & 0x80;
  if (lon & 0x04000000) lon = -((-lon) & 0x03FFFFFF);
  if (lat & 0x04000000) lat = -((-lat) & 0x03FFFFFF);
  p.Longitude = CoordenadaAVL(lon);
  p.Latitude = CoordenadaAVL(lat);
  p.Velocidade = b(12);
  p.MarcaHodometroRelativo = b(13) >> 5;
  p.TempoMovimento = b(14) / 86400.0;
  size_t extra = 0;
  if (b(13) >= 32) {
    if (pos + 15 >= Tamanho) {  // the odometer byte is missing: the record does not fit
      PosicaoLeitura = Tamanho;
      return 0;
    }
    p.HodometroRelativo = b(15) * 50;
    extra = 1;
  }
  TDateTime gmt;
  if (!DataHoraAVL(hora, minuto, segundo, dia, mes, ano, gmt)) {
    if (fCtx.Logger)
      fCtx.Logger->Adicionar(
          fmt::format("TTrajetoGPS[{}].Erro conversão DataHoraGMT - usada data do servidor - EncodeDate(Ano[{}], "
                      "Mes[{}], Dia[{}]) + EncodeTime(Hora[{}], Minuto[{}], Segundo[{}], 0)",
                      NumeroSerie, ano, mes, dia, hora, minuto, segundo),
          false, {}, stError);
    gmt = fCtx.AgoraServidor() + 3.0 / 24.0;
  }
  p.DataHoraGMT = gmt;
  try {
    int fuso =
        fCtx.RetornaFusoServidor ? fCtx.RetornaFusoServidor(NumeroSerie, p.Latitude, p.Longitude, gmt, tiHistorico) : 0;
    p.DataHora = gmt + fuso / 24.0;
    UltimaConsultaFuso = gmt;
  } catch (const std::exception&) {
    return extra;  // the point is dropped, decoding goes on
  }
  if (const TPontoGPS* ant = UltimoPonto()) {
    p.SinalCelular = ant->SinalCelular;
    p.SinalGPS = ant->SinalGPS;
  }
  Pontos.push_back(std::move(p));
  return extra;
}

size_t TTrajetoGPS::PontoRelativo(size_t pos) {
  auto b = [&](size_t i) { return Byte(Dados, pos + i); };
  TPontoGPS* ant = UltimoPonto();
  if (!ant) return RelativoSemPontoLongo ? 2 : 0;
  size_t extra = ant->MarcaHodometroRelativo ? 1 : 0;
  if (pos + 7 + extra > Tamanho) {
    PosicaoLeitura = Tamanho;
    return 0;
  }
  auto delta = [](int alto, int baixo) {
    int v = (((alto & 0x1F) << 8) | baixo) << 1;  // 14 bits
    if (v & 0x2000) v -= 0x4000;
    return v;
  };
  int dLon = delta(b(0), b(3));
  int dLat = delta(b(1), b(4));
  TPontoGPS p;
  p.Longitude = ant->Longitude + static_cast<int32_t>(std::nearbyint(dLon / 600000.0 * 1000000.0));
  p.Latitude = ant->Latitude + static_cast<int32_t>(std::nearbyint(dLat / 600000.0 * 1000000.0));
  p.Consumo = b(1) & 0x20;
  p.Ignicao = b(1) & 0x40;
  p.Chuva = b(1) & 0x80;
  double seg = b(2) / 86400.0;
  p.DataHoraGMT = ant->DataHoraGMT + seg;
  p.Velocidade = b(5);
  p.TempoMovimento = b(6) / 86400.0;
  if (extra) p.HodometroRelativo = b(7) * 50;
  if ((p.DataHoraGMT - UltimaConsultaFuso) * 1440.0 < 30.0) {
    p.DataHora = ant->DataHora + seg;
  } else {
    int fuso = fCtx.RetornaFusoServidor ? fCtx.RetornaFusoServidor(NumeroSerie, 0, 0, p.DataHoraGMT, tiHistorico) : 0;
    p.DataHora = p.DataHoraGMT + fuso / 24.0;
    UltimaConsultaFuso = p.DataHoraGMT;
  }
  p.SinalCelular = ant->SinalCelular;
  p.SinalGPS = ant->SinalGPS;
  p.MarcaHodometroRelativo = ant->MarcaHodometroRelativo;
  p.Parado = false;
  Pontos.push_back(std::move(p));
  return extra;
}

void TTrajetoGPS::ProcessarRegistro() {
  const size_t pos = PosicaoLeitura;
  const int t = Byte(Dados, pos);
  const size_t resta = Tamanho - pos;
  auto fim = [&] {
    Parar = true;
    PosicaoLeitura = Tamanho;
  };
  size_t fixo;
  if (t <= 59)
    fixo = 15;
  else if (t >= 128)
    fixo = 7;
  else if (t >= 96)
    fixo = 1;
  else {
    switch (t) {
      case 64: fixo = 2; break;
      case 63:
      case 62:
      case 67:
      case 68: fixo = 1; break;
      case 65: fixo = 2; break;
      case 66: fixo = 10; break;
      case 69: fixo = 4; break;
      case 70: fixo = 5; break;
      case 71: fixo = 4; break;
      case 72: fixo = 2; break;
      case 81: fixo = 2; break;
      case 82: fixo = 5; break;
      case 84: fixo = 2; break;
      default: fim(); return;
    }
  }
  if (resta < fixo) {
    PosicaoLeitura = Tamanho;
    return;
  }
  auto b = [&](size_t i) { return Byte(Dados, pos + i); };
  size_t mais = 0;
  try {
    if (t <= 59) {
      mais = PontoLongo(pos);
    } else if (t >= 128) {
      mais = PontoRelativo(pos);
    } else if (t >= 96) {
      if (TPontoGPS* u = UltimoPonto()) {
        u->SinalCelular = static_cast<uint8_t>(t & 7);
        u->SinalGPS = static_cast<uint8_t>(t & 0x18);
      }
    } else {
      TPontoGPS* u = UltimoPonto();
      switch (t) {
        case 63: break;
        case 62:
          if (u) u->Parado = true;
          break;
        case 64:
          if (u) u->Eventos.push_back(static_cast<uint8_t>(b(1)));
          break;
        case 65: {
          int n = b(1);
          if (!u || resta < 2 + 3 * static_cast<size_t>(n)) {
            mais = 1;  // 3 bytes: the record is skipped
            break;
          }
          u->SensoresTemperatura.clear();
          for (int i = 0; i < n; ++i) {
            // Readings are two's complement tenths of a degree.
            int32_t v = static_cast<int16_t>(static_cast<uint16_t>((b(3 + 3 * i) << 8) | b(4 + 3 * i)));
            u->SensoresTemperatura.emplace_back(b(2 + 3 * i), v);
          }
          mais = 3 * static_cast<size_t>(n);
          break;
        }
        case 66:
          // The tag's bytes are the unit's own: as text each byte is its Windows-1252 character,
          // so a tag byte above 0x7F travels as valid UTF-8 and maps back whole.
          if (u) u->RFIDs.emplace_back(plataforma::Cp1252ParaUtf8(Dados.substr(pos + 1, 9)));
          break;
        case 67:
        case 68:
          if (u) {
            u->AberturaPorta = t == 67;
            u->FechamentoPorta = t == 68;
          }
          break;
        case 69:
          if (u) {
            double v = (b(2) << 8) | b(3);
            if (b(1) & 0x80) v = -v;
            v /= std::pow(10.0, (b(1) >> 5) & 3);
            u->TemPeso = true;
            u->PesoIdentificador = "45";
            u->PesoValor = v;
            u->PesoUnidade = (b(1) >> 3) & 3;
          }
          break;
        case 70:
          if (u) u->Hodometro = BytesParaInt64(Dados.substr(pos + 1, 4));
          break;
        case 71:
          if (u) u->Horimetro = BytesParaInteiro(Dados.substr(pos + 1, 3));
          break;
        case 72:
          if (u) u->EmColeta = b(1);
          break;
        case 81:
          if (u) u->Trena = b(1);
          break;
        case 82:
          if (u) u->ConsumoAbsoluto = BytesParaInteiro(Dados.substr(pos + 1, 4));
          break;
        case 84:
          if (u) u->TrenaDelta = b(1);
          break;
      }
    }
  } catch (const std::exception&) {
    // A record cut short inside a field: what was decoded so far stays, the rest of the packet
    // is unreadable and is skipped.
    fim();
    return;
  }
  if (PosicaoLeitura == Tamanho) return;
  PosicaoLeitura = pos + fixo + mais;
  if (PosicaoLeitura > Tamanho) PosicaoLeitura = Tamanho;
}

std::unique_ptr<ListaPontosBaixaHistorico> TTrajetoGPS::getListaBaixaRastreamento() const {
  auto l = std::make_unique<ListaPontosBaixaHistorico>();
  const TDateTime agora = fCtx.AgoraServidor();
  const TDateTime max = agora + (86399.0 / 86400.0), min = agora - 365;
  auto tf = [](bool v) { return std::string(v ? "T" : "F"); };
  for (const TPontoGPS& p : Pontos) {
    if (!(p.DataHora < max && p.DataHora > min)) continue;
    auto& x = l->Add();
    x.DataHora = p.DataHora;
    x.DataHoraGMT = p.DataHoraGMT;
    x.Latitude = p.Latitude;
    x.Longitude = p.Longitude;
    x.Velocidade = p.Velocidade;
    x.SinalCelular = p.SinalCelular;
    x.SinalGPS = p.SinalGPS;
    x.TempoMovimento = p.TempoMovimento;
    x.Frenagem = p.Frenagem;
    x.GiroMotor = p.GiroMotor;
    x.Temperatura = p.Temperatura;
    x.Hodometro = p.Hodometro;
    x.Horimetro = p.Horimetro;
    x.Trena = p.Trena;
    x.TrenaDelta = p.TrenaDelta;
    x.HodometroRelativo = p.HodometroRelativo;
    x.ConsumoAbsoluto = p.ConsumoAbsoluto;
    x.EmColeta = static_cast<TInfoStatusColeta>(p.EmColeta);
    if (p.TemPeso) {
      auto& w = x.GetPeso();
      w.Identificador = p.PesoIdentificador;
      w.Valor = p.PesoValor;
      w.Unidade_Medida = p.PesoUnidade;
    }
    x.Consumo = tf(p.Consumo);
    x.Ignicao = tf(p.Ignicao);
    x.Parado = tf(p.Parado);
    x.Chuva = tf(p.Chuva);
    x.AberturaPorta = tf(p.AberturaPorta);
    x.FechamentoPorta = tf(p.FechamentoPorta);
    auto& ev = x.GetEventos();
    for (uint8_t e : p.Eventos) ev.Add(e);
    auto& st = x.GetSensoresTemperatura();
    for (auto& [n, v] : p.SensoresTemperatura) {
      auto& s = st.Add();
      s.NumeroSensor = n;
      s.TemperaturaSensor = v;
    }
    if (!p.RFIDs.empty()) {
      auto& r = x.GetRFIDs();
      for (auto& t : p.RFIDs) r.Add(t);
    }
  }
  return l;
}
