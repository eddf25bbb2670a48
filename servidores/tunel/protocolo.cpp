#include "servidores/tunel/protocolo.h"

#include <cmath>

#include "plataforma/base/datahora.h"

namespace tunel {

uint8_t TipoPayload(std::string_view p) {
  if (p.empty()) return tmVazia;
  if (p.size() >= 2 && p[0] == '[') {
    switch (static_cast<uint8_t>(p[1])) {
      case '[': return tmRespostaOK;
      case 0x04: return tmBaixaLog;
      case 'Z': return tmRespostaErro;
      case 'c': return tmRespostaDesconexao;
      case ']': return tmRespostaInvalida;
      case 0x01: return tmLogin;
      default: break;
    }
  }
  return tmDados;
}

void TMensagemTunel::Interpretar(std::string_view payload) {
  Mensagem.assign(payload);
  Tipo = TipoPayload(payload);
  if (Tipo == tmLogin) NumeroSerie = std::string(payload.substr(2, 8));
}

TDadosLogin LerLogin(std::string_view p) {
  TDadosLogin d;
  if (TipoPayload(p) != tmLogin) return d;
  d.NumeroSerie = std::string(p.substr(2, 8));
  if (p.size() > 10) d.PeriodoPing = static_cast<uint8_t>(p[10]);
  if (p.size() > 15) d.WeekNumberRollover = (static_cast<uint8_t>(p[15]) & 0x80) != 0;
  return d;
}

std::string MontarQuadro(uint8_t rem, uint8_t dest, std::string_view payload) {
  if (payload.size() > 0xFFFF)
    throw ETamanhoQuadro("quadro de " + std::to_string(payload.size()) + " bytes não cabe no campo de tamanho");
  std::string q;
  q.reserve(kCabecalho + payload.size());
  q.push_back(kQuadroDados);
  q.push_back(static_cast<char>(rem));
  q.push_back(static_cast<char>(dest));
  q.push_back(static_cast<char>((payload.size() >> 8) & 0xFF));
  q.push_back(static_cast<char>(payload.size() & 0xFF));
  q.append(payload);
  return q;
}

std::string RespostaLogin(uint8_t dest, const std::array<uint8_t, 8>& token, const THoraDispositivo& h) {
  std::string q;
  q.push_back(kQuadroDados);
  q.push_back(static_cast<char>(kRemTunel));
  q.push_back(static_cast<char>(dest));
  q.push_back(0);
  q.push_back(8);  // counts the token only; the six time bytes follow in the same frame
  for (uint8_t b : token) q.push_back(static_cast<char>(b));
  for (int v : {h.ano - 2000, h.mes, h.dia, h.hora, h.minuto, h.segundo}) q.push_back(static_cast<char>(v & 0xFF));
  return q;
}

double HoraDispositivo(double agoraLocal, bool horarioVerao, bool rollover) {
  double t = agoraLocal + (horarioVerao ? 2.0 : 3.0) / 24.0;
  if (rollover) {
    t -= 7168.0;
    auto p = plataforma::Decodificar(t);
    int dia = p.dia;
    if (p.mes == 2 && dia == 29 && !plataforma::DataValida(p.ano + 100, 2, 29)) dia = 28;
    double frac = t - std::floor(t);
    t = plataforma::CodificarData(p.ano + 100, p.mes, dia) + frac;
  }
  return t;
}

THoraDispositivo DecomporHora(double dataHora) {
  // Round to the whole second first, so 12:59:59.9996 does not show as 12:59:59 of a later day.
  double ms = std::round(dataHora * plataforma::kMsPorDia / 1000.0) * 1000.0 / plataforma::kMsPorDia;
  auto p = plataforma::Decodificar(ms);
  return {p.ano, p.mes, p.dia, p.hora, p.minuto, p.segundo};
}

const char* RotuloComponente(int rem) {
  switch (rem) {
    case 10: return "KBD";
    case 11: return "MOB";
    case 12: return "CAN";
    case 13: return "RFID";
    case 14: return "SER";
    case 15:
    case 20:
    case 25: return "SEA";
    case 28: return "APC";
    case 31: return "MFR";
    default: return "AVL";
  }
}

const char* TopicoServidor(int rem) {
  switch (rem) {
    case 0: return "AvlQuorel";
    case 3:
    case 10: return "TecladoQuorel";
    case 11:
    case 27: return "MobileQuorel";
    case 12: return "CanQuorel";
    case 13: return "RfidQuorel";
    case 14: return "SerialQuorel";
    case 28: return "APCQuorel";
    case 31: return "MifareQuorel";
    default: return "ServidorGenerico";
  }
}

std::string SerialParaCaminho(std::string_view serial) {
  std::string s;
  for (char c : serial) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    s.push_back(ok ? c : '_');
  }
  if (s.empty()) s = "_";
  return s;
}

std::string Hex(std::string_view bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    s.push_back(d[c >> 4]);
    s.push_back(d[c & 15]);
  }
  return s;
}

bool DeHex(std::string_view hex, std::string& saida) {
  saida.clear();
  if (hex.size() % 2) return false;
  auto v = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < hex.size(); i += 2) {
    int a = v(hex[i]), b = v(hex[i + 1]);
    if (a < 0 || b < 0) return false;
    saida.push_back(static_cast<char>(a * 16 + b));
  }
  return true;
}

TLeitorQuadros::TLeitorQuadros(TEventos eventos, size_t tamanhoParte)
    : fEv(std::move(eventos)), fTamanhoParte(tamanhoParte ? tamanhoParte : kTamanhoParte) {}

bool TLeitorQuadros::Alimentar(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    switch (fEstado) {
      case Estado::Erro: return false;
      case Estado::Tipo:
        ++i;
        if (b == static_cast<uint8_t>(kQuadroDados)) {
          fEstado = Estado::Rem;
        } else if (b == static_cast<uint8_t>(kQuadroPing)) {
          if (fEv.Ping) fEv.Ping();
        } else {
          fEstado = Estado::Erro;
          if (fEv.Erro) fEv.Erro(TErro::CabecalhoInvalido, b);
          return false;
        }
        break;
      case Estado::Rem:
        fRem = b;
        ++i;
        fEstado = Estado::Dest;
        break;
      case Estado::Dest:
        fDest = b;
        ++i;
        fEstado = Estado::TamAlto;
        break;
      case Estado::TamAlto:
        fTamanho = static_cast<uint16_t>(b << 8);
        ++i;
        fEstado = Estado::TamBaixo;
        break;
      case Estado::TamBaixo:
        fTamanho = static_cast<uint16_t>(fTamanho | b);
        ++i;
        fRestante = fTamanho;
        fTotal = static_cast<int>((fTamanho + fTamanhoParte - 1) / fTamanhoParte);
        fNumero = 0;
        fParte.clear();
        fEstado = fTamanho ? Estado::Payload : Estado::Tipo;
        if (fEv.Cabecalho) fEv.Cabecalho(fRem, fDest, fTamanho);
        break;
      case Estado::Payload: {
        size_t querParte = std::min(fRestante, fTamanhoParte) - fParte.size();
        size_t n = std::min(querParte, bytes.size() - i);
        fParte.append(bytes.substr(i, n));
        i += n;
        if (fParte.size() == std::min(fRestante, fTamanhoParte)) {
          fRestante -= fParte.size();
          ++fNumero;
          if (fRestante == 0) fEstado = Estado::Tipo;
          std::string parte;
          parte.swap(fParte);
          if (fEv.Parte) fEv.Parte(parte, fNumero, fTotal);
        }
        break;
      }
    }
  }
  return fEstado != Estado::Erro;
}

}  // namespace tunel
