#include "ferramentas/simulador/simulador.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/excecoes_logicas.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include <fmt/format.h>

namespace simulador {

namespace {
void Grande(std::string& s, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Ten-thousandths of a minute of arc; the sign is implied (south and west).
uint32_t Bruto(double graus) { return static_cast<uint32_t>(std::llround(std::fabs(graus) * 600000.0)) & 0x03FFFFFF; }
}  // namespace

std::string Serial(const std::string& prefixo, int numero) {
  // Eight characters, as the units' login record carries them: the prefix, then the number padded
  // with zeros to fill the rest ("N" gives N0000001, "NV" NV000001).
  const int digitos = std::max(1, 8 - static_cast<int>(prefixo.size()));
  return fmt::format("{}{:0{}d}", prefixo, numero, digitos);
}

std::string RegistroLogin(const std::string& serial, int periodoPing, bool rollover) {
  std::string s = "[";
  s.push_back(0x01);
  std::string ns = serial.substr(0, 8);
  ns.resize(8, ' ');
  s += ns;
  s.push_back(static_cast<char>(periodoPing & 0xFF));
  s += std::string(4, '\0');  // firmware version and flags the tunnel does not read
  s.push_back(static_cast<char>(rollover ? 0x80 : 0x00));
  return s;
}

std::string RegistroPosicao(uint8_t codigo, std::chrono::system_clock::time_point quando, double lat, double lon,
                            int velocidade) {
  std::time_t t = std::chrono::system_clock::to_time_t(quando);
  std::tm g{};
  gmtime_r(&t, &g);
  std::string s = "[";
  s.push_back(static_cast<char>(codigo));
  for (int v : {g.tm_hour, g.tm_min, g.tm_sec, g.tm_mday, g.tm_mon + 1, g.tm_year - 100})
    s.push_back(static_cast<char>(v));
  Grande(s, Bruto(lon), 4);
  Grande(s, Bruto(lat), 4);
  s.push_back(static_cast<char>(velocidade & 0xFF));
  s.push_back(static_cast<char>(25));  // GSM signal
  s.push_back(static_cast<char>(9));   // GPS satellites
  return s;
}

std::string RegistroTempoReal(std::chrono::system_clock::time_point quando, double lat, double lon, int velocidade,
                              int direcao) {
  std::time_t t = std::chrono::system_clock::to_time_t(quando);
  std::tm g{};
  gmtime_r(&t, &g);
  std::string s = "[";
  s.push_back(9);
  for (int v : {g.tm_hour, g.tm_min, g.tm_sec}) s.push_back(static_cast<char>(v));
  Grande(s, Bruto(lon), 4);
  Grande(s, Bruto(lat), 4);
  s.push_back(static_cast<char>(velocidade & 0xFF));
  s.push_back(static_cast<char>((direcao / 2) & 0xFF));
  s.push_back(static_cast<char>(9));
  return s;
}

std::string RegistroEvento(std::chrono::system_clock::time_point quando, double lat, double lon, int velocidade,
                           uint8_t evento) {
  std::string s = RegistroPosicao(97, quando, lat, lon, velocidade);
  s.push_back(static_cast<char>(evento));
  s.push_back(0);  // no operator text
  return s;
}

std::string RegistroRespostaMacro(std::chrono::system_clock::time_point quando, double lat, double lon, int pacote,
                                  int versaoArvore, uint32_t crc, const std::string& valor) {
  std::time_t t = std::chrono::system_clock::to_time_t(quando);
  std::tm g{};
  gmtime_r(&t, &g);
  std::string s = "[";
  s.push_back(0x21);
  s += std::string(2, '\0');  // not read
  s.push_back(static_cast<char>(pacote & 0xFF));
  Grande(s, Bruto(lat), 4);
  Grande(s, Bruto(lon), 4);
  Grande(s, 0, 4);  // odometer
  Grande(s, 0, 4);  // hour meter
  for (int v : {g.tm_mday, g.tm_mon + 1, g.tm_year - 100, g.tm_hour, g.tm_min, g.tm_sec})
    s.push_back(static_cast<char>(v));  // the day's bit 7 clear: no consumption field
  s.push_back(0);                       // no mobile terminal serial
  Grande(s, static_cast<uint32_t>(versaoArvore), 4);
  Grande(s, crc, 4);
  s.push_back(0);  // no customer code
  s.push_back(1);
  s.push_back('1');                     // session
  s += std::string("\x01\x01", 2);      // function 01
  Grande(s, 1, 2);                      // one field
  s += std::string("\x02\x01\x01", 3);  // field 0101
  const std::string v = valor.substr(0, 200);
  s.push_back(static_cast<char>(v.size()));
  s += v;
  s.push_back(0);  // no valid value chosen
  s.push_back(0);  // status
  return s;
}

int ProximoPacoteMacro(int pacote) { return pacote >= 255 ? 1 : pacote + 1; }

std::map<std::string, TEstadoUnidade> LerEstado(std::istream& in) {
  std::map<std::string, TEstadoUnidade> estado;
  std::string linha;
  for (int n = 1; std::getline(in, linha); ++n) {
    std::istringstream l(linha);
    std::string serial, resto;
    if (!(l >> serial) || serial[0] == '#') continue;
    TEstadoUnidade e;
    bool valida = static_cast<bool>(l >> e.PacoteHistorico >> e.PacoteMacro) && e.PacoteHistorico >= 1 &&
                  e.PacoteHistorico <= 127 && e.PacoteMacro >= 1 && e.PacoteMacro <= 255;
    // The telemetry fields came later: a line without them starts the unit's telemetry afresh.
    if (valida && (l >> std::ws, !l.eof())) {
      int64_t hodometro = -1;
      valida = static_cast<bool>(l >> e.PacoteTelemetria >> hodometro) && e.PacoteTelemetria >= 1 &&
               e.PacoteTelemetria <= 255 && hodometro >= 0 && hodometro <= UINT32_MAX;
      e.Hodometro = static_cast<uint32_t>(hodometro);
    }
    if (!valida || (l >> resto))
      throw Exception("state, line " + std::to_string(n) +
                      ": not \"<serial> <history packet 1..127> <macro packet 1..255> [<telemetry packet 1..255> "
                      "<odometer metres>]\"");
    estado[serial] = e;
  }
  return estado;
}

void GravarEstado(std::ostream& out, const std::map<std::string, TEstadoUnidade>& estado) {
  for (const auto& [serial, e] : estado)
    out << serial << ' ' << e.PacoteHistorico << ' ' << e.PacoteMacro << ' ' << e.PacoteTelemetria << ' ' << e.Hodometro
        << '\n';
}

int ProximoPacoteTelemetria(int pacote) { return pacote >= 255 ? 1 : pacote + 1; }

std::string RegistroTelemetria(std::chrono::system_clock::time_point quando, double lat, double lon,
                               const TTelemetria& t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(quando);
  std::tm g{};
  gmtime_r(&tt, &g);
  std::string r(96, '\0');
  auto byte = [&](size_t i, int v) { r[i] = static_cast<char>(v & 0xFF); };
  // A 12-bit time in the low bits of the two bytes at i (their high nibble belongs to other fields).
  auto tempo = [&](size_t i, double segundos) {
    const int v = static_cast<int>(std::clamp<long>(std::lround(segundos), 0, 0xFFF));
    r[i] = static_cast<char>((static_cast<uint8_t>(r[i]) & 0xF0) | (v >> 8));
    r[i + 1] = static_cast<char>(v & 0xFF);
  };
  byte(0, 3);          // protocol version 3, no year bit
  byte(1, g.tm_hour);  // bit 7 clear: a final record, not a partial one
  byte(2, g.tm_mday);
  byte(3, g.tm_mon + 1);
  byte(4, g.tm_year - 100);
  byte(5, g.tm_min);
  for (int k = 0; k < 4; ++k) byte(6 + k, static_cast<int>(t.Hodometro >> (8 * (3 - k))));
  tempo(10, t.SegundosMovimento);   // event 46: time analysed for the green band
  tempo(12, t.SegundosFaixaVerde);  // event 48: time inside it
  // The second rides in the high nibbles of the two green-band times.
  r[10] = static_cast<char>((static_cast<uint8_t>(r[10]) & 0x0F) | (g.tm_sec & 0xF0));
  r[12] = static_cast<char>((static_cast<uint8_t>(r[12]) & 0x0F) | ((g.tm_sec & 0x0F) << 4));
  tempo(15, t.SegundosLigado);  // event 16: engine on (no new ignition in the interval)
  tempo(17, t.SegundosMovimento);
  byte(30, std::clamp(t.VelocidadeMaxima, 0, 255));
  for (int k = 0; k < 5; ++k) tempo(31 + 2 * static_cast<size_t>(k), t.FaixaGiro[k]);
  for (int k = 0; k < 6; ++k) tempo(41 + 2 * static_cast<size_t>(k), t.FaixaVelocidade[k]);
  // The packet: its high nibble at 56, its low nibble at 59.
  r[56] = static_cast<char>((static_cast<uint8_t>(r[56]) & 0x0F) | (t.Pacote & 0xF0));
  r[59] = static_cast<char>((static_cast<uint8_t>(r[59]) & 0x0F) | ((t.Pacote & 0x0F) << 4));
  std::fill(r.begin() + 65, r.begin() + 74, ' ');  // no driver's badge
  const uint32_t x = Bruto(lon), y = Bruto(lat);
  for (int k = 0; k < 4; ++k) {
    byte(80 + static_cast<size_t>(k), static_cast<int>(x >> (8 * (3 - k))));
    byte(84 + static_cast<size_t>(k), static_cast<int>(y >> (8 * (3 - k))));
  }
  std::string s = "[";
  s.push_back(100);
  return s + r;
}

std::string RegistroStatusLeitor(const std::string& versao, uint16_t crc, int lote) {
  std::string s = "[";
  s.push_back(10);
  std::string v = versao.substr(0, 8);
  v.resize(8, ' ');
  s += v;
  Grande(s, crc, 2);
  if (lote >= 0)
    Grande(s, static_cast<uint32_t>(lote), 2);
  else
    s.push_back(0);  // CAN: no telemetry download asked
  return s;
}

std::string RegistroLoginTeclado(const std::string& versao, const std::string& serial) {
  std::string s = "[";
  s.push_back(static_cast<char>(0x9A));
  std::string v = versao.substr(0, 7), n = serial.substr(0, 8);
  v.resize(7, ' ');
  n.resize(8, ' ');
  s += v + n;
  s.push_back(static_cast<char>(0xFD));  // zone -3
  Grande(s, 1, 2);                       // macro tree version
  s += "TTTTF";
  s += std::string("\x00\x11\x22\x33\x44\x55", 6);
  return s;
}

std::string RegistroStatusTeclado(std::chrono::system_clock::time_point quando, uint8_t pacote, uint16_t crc) {
  std::time_t t = std::chrono::system_clock::to_time_t(quando);
  std::tm g{};
  gmtime_r(&t, &g);
  std::string s = "[";
  s.push_back(0x0A);
  s.push_back(1);  // the date follows
  s.push_back(static_cast<char>(pacote));
  s += std::string(4, '\0');
  Grande(s, crc, 2);
  for (int v : {g.tm_mday, g.tm_mon + 1, g.tm_year - 100, g.tm_hour, g.tm_min, g.tm_sec})
    s.push_back(static_cast<char>(v));
  return s;
}

std::string RegistroTextoTeclado(const std::string& texto) { return std::string("[\x5C\x01", 3) + texto; }

std::string RegistroCartao(std::chrono::system_clock::time_point quando, double lat, double lon, int evento,
                           uint16_t sequencia, uint64_t cracha) {
  std::time_t t = std::chrono::system_clock::to_time_t(quando);
  std::tm g{};
  gmtime_r(&t, &g);
  std::string r;
  Grande(r, sequencia, 2);
  Grande(r, sequencia, 2);  // event synchroniser
  for (int v : {g.tm_hour, g.tm_min, g.tm_sec, g.tm_mday, g.tm_mon + 1, g.tm_year - 100})
    r.push_back(static_cast<char>(v));
  Grande(r, Bruto(lon), 4);
  Grande(r, Bruto(lat), 4);
  r.push_back(static_cast<char>(evento));
  r.push_back(9);
  for (int i = 0; i < 7; ++i) r.push_back(static_cast<char>((cracha >> (8 * i)) & 0xFF));
  r.push_back(0);
  r.push_back(1);
  r.push_back(0);  // no dynamic information
  std::string registro;
  registro.push_back(0);
  registro.push_back(static_cast<char>(r.size()));
  return registro + r;
}

std::string PacoteBaixaCartoes(uint8_t cabecalho, int atual, int total, const std::string& registros) {
  std::string s = "[";
  s.push_back(static_cast<char>(cabecalho));
  Grande(s, static_cast<uint32_t>(atual), 2);
  Grande(s, static_cast<uint32_t>(total), 2);
  Grande(s, static_cast<uint32_t>(registros.size()), 2);
  Grande(s, 0, 2);
  return s + registros;
}

std::string RegistroEventoCartao(std::chrono::system_clock::time_point quando, double lat, double lon, int evento,
                                 uint16_t sequencia, uint64_t cracha) {
  return PacoteBaixaCartoes(103, 1, 1, RegistroCartao(quando, lat, lon, evento, sequencia, cracha));
}

std::optional<uint16_t> PedidoBaixaCartoes(const std::string& payload) {
  if (payload.size() != 4 || payload[0] != 'k' || static_cast<uint8_t>(payload[1]) != 0xF7) return std::nullopt;
  return static_cast<uint16_t>((static_cast<uint8_t>(payload[2]) << 8) | static_cast<uint8_t>(payload[3]));
}

std::map<std::string, TRotaUnidade> LerRotas(std::istream& in) {
  std::map<std::string, TRotaUnidade> rotas;
  std::string linha;
  for (int n = 1; std::getline(in, linha); ++n) {
    std::istringstream l(linha);
    std::string serial;
    if (!(l >> serial) || serial[0] == '#') continue;
    auto erro = [&](const std::string& o_que) {
      return std::runtime_error("routes, line " + std::to_string(n) + ": " + o_que);
    };
    TRotaUnidade r;
    if (!(l >> r.ProximoPacote)) throw erro("no history packet number after the serial");
    if (r.ProximoPacote < 1 || r.ProximoPacote > 127) throw erro("history packet outside 1..127");
    for (std::string par; l >> par;) {
      const auto virgula = par.find(',');
      size_t usados = 0;
      double lat = 0, lon = 0;
      try {
        if (virgula == std::string::npos) throw EArgumentException(par);
        lat = std::stod(par.substr(0, virgula), &usados);
        if (usados != virgula) throw EArgumentException(par);
        lon = std::stod(par.substr(virgula + 1), &usados);
        if (usados != par.size() - virgula - 1) throw EArgumentException(par);
      } catch (const std::logic_error&) {
        throw erro("\"" + par + "\" is not latitude,longitude");
      }
      if (std::fabs(lat) > 90 || std::fabs(lon) > 180) throw erro("\"" + par + "\" is off the globe");
      r.Pontos.emplace_back(lat, lon);
    }
    if (r.Pontos.empty()) throw erro("a route without points");
    if (!rotas.emplace(serial, std::move(r)).second) throw erro(serial + " given twice");
  }
  return rotas;
}

std::vector<std::vector<std::pair<double, double>>> LerRuas(std::istream& in) {
  std::vector<std::vector<std::pair<double, double>>> ruas;
  std::string linha;
  for (int n = 1; std::getline(in, linha); ++n) {
    if (linha.rfind("R|", 0) != 0) continue;
    const size_t barra = linha.find('|', 2);
    if (barra == std::string::npos) throw Exception("streets, line " + std::to_string(n) + ": no points");
    std::istringstream l(linha.substr(barra + 1));
    std::vector<std::pair<double, double>> pontos;
    for (std::string par; l >> par;) {
      const auto virgula = par.find(',');
      size_t u1 = 0, u2 = 0;
      double lat = 0, lon = 0;
      try {
        if (virgula == std::string::npos) throw EArgumentException(par);
        lat = std::stod(par.substr(0, virgula), &u1);
        lon = std::stod(par.substr(virgula + 1), &u2);
      } catch (const std::logic_error&) {
        u1 = 0;
      }
      if (u1 != virgula || u2 != par.size() - virgula - 1 || std::fabs(lat) > 90 || std::fabs(lon) > 180)
        throw Exception("streets, line " + std::to_string(n) + ": \"" + par + "\" is not latitude,longitude");
      pontos.emplace_back(lat, lon);
    }
    if (pontos.size() >= 2) ruas.push_back(std::move(pontos));
  }
  return ruas;
}

namespace {
// Flat-earth metres between two places in degrees: exact enough between the close points of a route.
double Metros(std::pair<double, double> a, std::pair<double, double> b) {
  constexpr double kMetrosPorGrau = 111194.927;
  const double dy = (a.first - b.first) * kMetrosPorGrau;
  const double dx = (a.second - b.second) * kMetrosPorGrau * std::cos((a.first + b.first) / 2 * M_PI / 180);
  return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

TPercurso::TPercurso(std::vector<std::pair<double, double>> pontos) : fPontos(std::move(pontos)) {
  if (fPontos.empty()) throw EArgumentException("a route without points");
  fAtual = fPontos.front();
}

std::pair<double, double> TPercurso::Avancar(double metros) {
  if (Terminou()) return fAtual;
  const auto alvo = fPontos[fProximo];
  const double falta = Metros(fAtual, alvo);
  if (metros >= falta) {
    fAtual = alvo;
    ++fProximo;
  } else if (metros > 0) {
    const double f = metros / falta;
    fAtual = {fAtual.first + (alvo.first - fAtual.first) * f, fAtual.second + (alvo.second - fAtual.second) * f};
  }
  return fAtual;
}

int ProximoPacote(int pacote) { return pacote >= 127 ? 1 : pacote + 1; }

int PacoteAnterior(int pacote) { return pacote <= 1 ? 127 : pacote - 1; }

std::string PontoHistorico(std::chrono::system_clock::time_point quando, double lat, double lon, int velocidade,
                           int segundosMovimento) {
  std::time_t t = std::chrono::system_clock::to_time_t(quando);
  std::tm g{};
  gmtime_r(&t, &g);
  const uint32_t x = Bruto(lon), y = Bruto(lat);
  std::string p;
  p.push_back(static_cast<char>(g.tm_min));
  p.push_back(static_cast<char>(g.tm_sec | ((g.tm_hour >> 3) << 6)));
  p.push_back(static_cast<char>(g.tm_mday | ((g.tm_hour & 7) << 5)));
  p.push_back(static_cast<char>((g.tm_mon + 1) | 0x40));  // ignition on
  p.push_back(static_cast<char>(g.tm_year - 100));
  p.push_back(static_cast<char>(((x >> 24) & 7) | (((y >> 24) & 7) << 4)));
  Grande(p, x & 0xFFFFFF, 3);
  Grande(p, y & 0xFFFFFF, 3);
  p.push_back(static_cast<char>(std::clamp(velocidade, 0, 255)));
  p.push_back(0);  // no relative odometer byte follows
  p.push_back(static_cast<char>(std::clamp(segundosMovimento, 0, 255)));
  return p;
}

std::string BlocoHistorico(int pacote, std::chrono::system_clock::time_point quando, double lat, double lon,
                           int velocidade, int segundosMovimento) {
  const std::string p = PontoHistorico(quando, lat, lon, velocidade, segundosMovimento);
  std::string b;
  b.push_back(static_cast<char>((pacote & 0x7F) << 1));
  Grande(b, static_cast<uint32_t>(p.size()), 2);
  return b + p;
}

std::optional<std::chrono::system_clock::time_point> PedidoBaixaHistorico(const std::string& payload) {
  if (payload.size() != 9 || payload[0] != 'k' || static_cast<uint8_t>(payload[1]) != 220) return std::nullopt;
  const auto b = [&](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(payload[i])); };
  const std::chrono::year_month_day dia{std::chrono::year{2000 + static_cast<int>(b(6))}, std::chrono::month{b(5)},
                                        std::chrono::day{b(4)}};
  if (!dia.ok() || b(2) > 23 || b(3) > 59) return std::nullopt;
  return std::chrono::sys_days{dia} + std::chrono::hours{b(2)} + std::chrono::minutes{b(3)};
}

std::string PacoteBaixaHistorico(int ultimoPacote, const std::string& fluxo) {
  std::string s = "[";
  s.push_back(24);
  s.push_back(1);  // record version 1: the packet identifier is the one given
  Grande(s, static_cast<uint32_t>(ultimoPacote), 2);
  Grande(s, static_cast<uint32_t>(fluxo.size()), 2);
  return s + fluxo;
}

std::string Quadro(uint8_t rem, uint8_t dest, const std::string& payload) {
  std::string q = "t";
  q.push_back(static_cast<char>(rem));
  q.push_back(static_cast<char>(dest));
  q.push_back(static_cast<char>((payload.size() >> 8) & 0xFF));
  q.push_back(static_cast<char>(payload.size() & 0xFF));
  return q + payload;
}

struct TSimulador::TUnidade : std::enable_shared_from_this<TUnidade> {
  TSimulador& sim;
  std::string serial;
  asio::strand<asio::io_context::executor_type> strand;
  asio::ip::tcp::socket sock;
  asio::steady_timer tPos, tPing, tReconexao, tTempoReal, tLeitores, tTeclados, tStatusRota, tAlarmes, tMacros,
      tMensagens, tTelemetria;
  std::array<char, 1024> buf{};
  std::string entrada;
  // What a queued frame is: the unit-data kinds are counted once the tunnel's socket took them.
  enum class TTipo : uint8_t { Outro, Posicao, PosicaoHistorico, TempoReal, Alarme, Macro, Mensagem, Telemetria };
  struct TSaida {
    std::string Dados;
    TTipo Tipo;
    int Pacote;  // a history or macro packet: the one the frame carries
  };
  std::deque<TSaida> saida;
  bool escrevendo = false, logado = false, viva = false;
  bool encerrando = false;  // stopping: what is queued still goes out, then the link closes
  double lat, lon;
  std::chrono::system_clock::time_point atrasado{};       // the catching-up clock (--lote)
  std::chrono::system_clock::time_point ultimoSegundo{};  // the last position's time
  int geracao = 0;
  uint16_t sequenciaEventos = 0;      // the card readers' last event
  std::optional<TPercurso> percurso;  // the unit's route, when it drives one
  // A unit without a route on a street: its way along it, turned back at each end (none: it stands).
  std::optional<TPercurso> passeio;
  std::vector<std::pair<double, double>> passeioPontos;
  bool naRua = false;
  int pacote = 1;       // its next history packet
  int pacoteMacro = 1;  // its keypad's next macro packet
  // The packets after the last ones written: a frame that never left with a dropped link is
  // sent again with its number, as a unit keeps what it could not hand over.
  int pacoteEscrito = 1, pacoteMacroEscrito = 1;
  // What it measured since its last telemetry record (and its odometer counter, which goes on);
  // the metres below the whole one wait for the next tick.
  TTelemetria tele;
  double metrosSobra = 0;
  int pacoteTelemetriaEscrito = 1;
  uint64_t mensagens = 0;
  // The history points it sent, oldest first (at most kPontosGuardados): what it answers a history
  // download with, as a unit keeps its track in its memory.
  std::deque<std::pair<std::chrono::system_clock::time_point, std::string>> guardados;
  // The last second a record of each kind carried: one per second at most, or two would be taken
  // for one.
  std::chrono::system_clock::time_point ultimoTempoReal{}, ultimoAlarme{}, ultimoMacro{}, ultimaTelemetria{};

  TUnidade(TSimulador& s, std::string ns, double la, double lo)
      : sim(s),
        serial(std::move(ns)),
        strand(asio::make_strand(s.fIo)),
        sock(strand),
        tPos(strand),
        tPing(strand),
        tReconexao(strand),
        tTempoReal(strand),
        tLeitores(strand),
        tTeclados(strand),
        tStatusRota(strand),
        tAlarmes(strand),
        tMacros(strand),
        tMensagens(strand),
        tTelemetria(strand),
        lat(la),
        lon(lo),
        sequenciaEventos(static_cast<uint16_t>(s.fOpcoes.PrimeiroEventoCartao - 1)) {}

  void Conectar() {
    if (sim.fParando) return;
    ++sim.fCont.Conexoes;
    auto self = shared_from_this();
    asio::ip::tcp::endpoint ep(asio::ip::make_address(sim.fOpcoes.Host), sim.fOpcoes.Porta);
    sock = asio::ip::tcp::socket(strand);
    sock.async_connect(
        ep, asio::bind_executor(strand, [self](asio::error_code ec) {
          if (ec) {
            ++self->sim.fCont.Erros;
            self->Reconectar();
            return;
          }
          asio::error_code e2;
          self->sock.set_option(asio::ip::tcp::no_delay(true), e2);
          self->viva = true;
          ++self->sim.fCont.Conectadas;
          self->logado = false;
          self->entrada.clear();
          ++self->geracao;
          self->Enviar(Quadro(self->sim.fOpcoes.Rem, 1, RegistroLogin(self->serial, self->sim.fOpcoes.PeriodoPing)));
          ++self->sim.fCont.Logins;
          self->Ler();
        }));
  }

  void Reconectar() {
    if (sim.fParando || !sim.fOpcoes.Reconectar) return;
    ++sim.fCont.Reconexoes;
    tReconexao.expires_after(sim.fOpcoes.EsperaReconexao);
    tReconexao.async_wait(asio::bind_executor(strand, [self = shared_from_this()](asio::error_code ec) {
      if (!ec) self->Conectar();
    }));
  }

  void Queda() {
    if (!viva) return;
    viva = false;
    --sim.fCont.Conectadas;
    ++sim.fCont.Quedas;
    asio::error_code ec;
    sock.close(ec);
    tPos.cancel();
    tPing.cancel();
    tTempoReal.cancel();
    tLeitores.cancel();
    tTeclados.cancel();
    tStatusRota.cancel();
    tAlarmes.cancel();
    tMacros.cancel();
    tMensagens.cancel();
    tTelemetria.cancel();
    saida.clear();
    pacote = pacoteEscrito;
    pacoteMacro = pacoteMacroEscrito;
    tele.Pacote = pacoteTelemetriaEscrito;
    escrevendo = false;
    tReconexao.cancel();  // a stop's guard, when the link fell while stopping
    Reconectar();
  }

  void Enviar(std::string q, TTipo tipo = TTipo::Outro, int pacoteDoQuadro = 0) {
    saida.push_back(TSaida{std::move(q), tipo, pacoteDoQuadro});
    if (!escrevendo) Escrever();
  }
  // A frame the tunnel's socket took: counted by kind; its packet is now the unit's last one sent.
  void Escrito(const TSaida& q) {
    auto& c = sim.fCont;
    switch (q.Tipo) {
      case TTipo::PosicaoHistorico:
        ++c.Historicos;
        pacoteEscrito = ProximoPacote(q.Pacote);
        [[fallthrough]];
      case TTipo::Posicao: ++c.Posicoes; break;
      case TTipo::TempoReal: ++c.TempoReal; break;
      case TTipo::Alarme: ++c.Alarmes; break;
      case TTipo::Macro:
        ++c.Macros;
        pacoteMacroEscrito = ProximoPacoteMacro(q.Pacote);
        break;
      case TTipo::Mensagem: ++c.Mensagens; break;
      case TTipo::Telemetria:
        ++c.Telemetrias;
        pacoteTelemetriaEscrito = ProximoPacoteTelemetria(q.Pacote);
        break;
      case TTipo::Outro: break;
    }
  }
  void Escrever() {
    if (saida.empty() || !viva) {
      escrevendo = false;
      if (encerrando) Fechar();
      return;
    }
    escrevendo = true;
    asio::async_write(
        sock, asio::buffer(saida.front().Dados),
        asio::bind_executor(strand, [self = shared_from_this(), g = geracao](asio::error_code ec, size_t) {
          // A write that completed while the link was falling: the fall emptied the queue (and
          // the frame never reached a live tunnel), so there is nothing left to take off it.
          if (g != self->geracao || !self->viva) return;
          if (ec) {
            self->Queda();
            return;
          }
          self->Escrito(self->saida.front());
          self->saida.pop_front();
          self->Escrever();
        }));
  }

  void Ler() {
    sock.async_read_some(asio::buffer(buf), asio::bind_executor(strand, [self = shared_from_this(), g = geracao](
                                                                            asio::error_code ec, size_t n) {
                           // Bytes read just before the link fell are the dead link's: nothing
                           // is answered on it.
                           if (g != self->geracao || !self->viva) return;
                           if (ec) {
                             self->Queda();
                             return;
                           }
                           self->entrada.append(self->buf.data(), n);
                           self->Consumir();
                           if (self->viva) self->Ler();
                         }));
  }

  void Consumir() {
    for (;;) {
      if (!logado) {
        if (entrada.size() < 19) return;
        if (entrada[0] != 't' || entrada[4] != 8) {
          ++sim.fCont.Erros;
          Queda();
          return;
        }
        entrada.erase(0, 19);
        ++sim.fCont.RespostasLogin;
        logado = true;
        Enviar(Quadro(sim.fOpcoes.Rem, 1, "[["));
        AgendarPosicao(true);
        AgendarPing();
        AgendarTempoReal();
        AgendarLeitores();
        if (sim.fOpcoes.IntervaloTeclados.count() > 0 || StatusRota().count() > 0) {
          Enviar(Quadro(10, 1, RegistroLoginTeclado("KB1.0.0", "K" + serial.substr(1))));
          ++sim.fCont.QuadrosTeclados;
        }
        AgendarTeclados();
        AgendarStatusRota();
        AgendarAlarmes();
        AgendarMacros();
        AgendarMensagens();
        AgendarTelemetria();
        continue;
      }
      if (entrada.size() < 5) return;
      if (entrada[0] != 't') {
        ++sim.fCont.Erros;
        Queda();
        return;
      }
      size_t tam = (static_cast<uint8_t>(entrada[3]) << 8) | static_cast<uint8_t>(entrada[4]);
      if (entrada.size() < 5 + tam) return;
      std::string payload = entrada.substr(5, tam);
      uint8_t dest = static_cast<uint8_t>(entrada[2]);
      entrada.erase(0, 5 + tam);
      ++sim.fCont.Comandos;
      if (sim.AoComando) sim.AoComando(serial, dest, payload);
      if (dest == sim.fOpcoes.Rem)
        if (auto desde = PedidoBaixaHistorico(payload)) ResponderBaixaHistorico(dest, *desde);
      Enviar(Quadro(dest, 1, "[["));  // the unit accepts every command
      if (dest == 13 || dest == 31)
        if (auto desde = PedidoBaixaCartoes(payload)) ResponderBaixaCartoes(dest, *desde);
    }
  }

  // The history block of the position at `quando` (the unit's next packet); the point is kept for a
  // download.
  std::string Historico(std::chrono::system_clock::time_point quando, int velocidade, int segundos) {
    std::string b = BlocoHistorico(pacote, quando, lat, lon, velocidade, segundos);
    guardados.emplace_back(quando, b.substr(3));
    if (guardados.size() > kPontosGuardados) guardados.pop_front();
    return b;
  }

  // The server asked for the unit's history since `desde`: the points it kept from then on, in one
  // frame that names the last history packet queued before it, so that the store takes the packets
  // after it as the sequence going on. It goes out before the command's acknowledgement, while the
  // tunnel still holds the command the answer belongs to.
  void ResponderBaixaHistorico(uint8_t rem, std::chrono::system_clock::time_point desde) {
    std::string fluxo;
    for (const auto& [quando, ponto] : guardados)
      if (quando >= desde) fluxo += ponto;
    Enviar(Quadro(rem, 1, PacoteBaixaHistorico(PacoteAnterior(pacote), fluxo)));
    ++sim.fCont.BaixasHistorico;
  }

  // A card reader asked for its events after `desde`: the ones it holds, two to a packet (at
  // least one packet, empty when it holds none after that number).
  void ResponderBaixaCartoes(uint8_t leitor, uint16_t desde) {
    std::vector<std::string> registros;
    const auto agora = std::chrono::system_clock::now();
    for (uint32_t k = desde + 1u; k <= sequenciaEventos; ++k)
      registros.push_back(RegistroCartao(agora, lat, lon, 11, static_cast<uint16_t>(k), 0x1A2B));
    const int total = std::max<int>(1, static_cast<int>((registros.size() + 1) / 2));
    for (int p = 0; p < total; ++p) {
      std::string dados;
      for (size_t k = 2 * p; k < registros.size() && k < 2 * static_cast<size_t>(p) + 2; ++k) dados += registros[k];
      Enviar(Quadro(leitor, 1, PacoteBaixaCartoes(leitor == 13 ? 103 : 102, p + 1, total, dados)));
    }
    ++sim.fCont.BaixasLeitores;
  }

  // One frame of the reader `leitor` now.
  void EnviarLeitor(uint8_t leitor) {
    if (!viva || !logado) return;
    if (leitor == 12) {
      std::string status = RegistroStatusLeitor("CAN1.0.0", sim.fOpcoes.CrcLeitores, -1);
      if (sim.fOpcoes.TelemetriaCAN) status.back() = 1;
      Enviar(Quadro(12, 1, status));
    } else if (leitor == 13) {
      ++sequenciaEventos;
      Enviar(Quadro(13, 1,
                    RegistroEventoCartao(std::chrono::system_clock::now(), lat, lon, 11, sequenciaEventos, 0x1A2B)));
    } else if (leitor == 31) {
      Enviar(Quadro(31, 1, RegistroStatusLeitor("MF1.0.0", sim.fOpcoes.CrcLeitores, 0)));
    } else {
      return;
    }
    ++sim.fCont.QuadrosLeitores;
  }

  // One position at a chosen place, stamped as a timer's position is (never two in one second).
  void EnviarPosicao(double latitude, double longitude) {
    if (!viva || !logado) return;
    lat = latitude;
    lon = longitude;
    const auto segundo = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const auto quando = segundo > ultimoSegundo ? segundo : ultimoSegundo + std::chrono::seconds(1);
    ultimoSegundo = quando;
    Enviar(Quadro(sim.fOpcoes.Rem, 1, RegistroPosicao(sim.fOpcoes.Codigo, quando, lat, lon, 60)), TTipo::Posicao);
  }

  // Real-time records on demand, each in its own frame and its own second.
  void EnviarTempoReal(int quantidade, double latitude, double longitude, double passo) {
    if (!viva || !logado) return;
    for (int i = 0; i < quantidade; ++i) {
      lat = latitude + i * passo;
      lon = longitude;
      const auto quando = ProximoSegundo(ultimoTempoReal);
      Enviar(Quadro(sim.fOpcoes.Rem, 1, RegistroTempoReal(quando, lat, lon, 60, 90)), TTipo::TempoReal);
    }
  }

  void EnviarTextoTeclado(const std::string& texto) {
    if (!viva || !logado) return;
    Enviar(Quadro(10, 1, RegistroTextoTeclado(texto)), TTipo::Mensagem);
  }

  void AgendarPosicao(bool primeira) {
    if (sim.fOpcoes.Intervalo.count() <= 0) return;
    auto espera = sim.fOpcoes.Intervalo;
    if (primeira) {
      // spread the units over one interval so they do not all report at once
      static thread_local std::mt19937 r{std::random_device{}()};
      espera = std::chrono::milliseconds(std::uniform_int_distribution<int64_t>(0, espera.count())(r));
    }
    tPos.expires_after(espera);
    tPos.async_wait(asio::bind_executor(strand, [self = shared_from_this(), g = geracao](asio::error_code ec) {
      if (ec || g != self->geracao || !self->viva) return;
      const auto agora = std::chrono::system_clock::now();
      const int lote = std::max(1, self->sim.fOpcoes.Lote);
      for (int k = 0; k < lote; ++k) {
        auto quando = agora;
        if (lote > 1) {
          if (self->atrasado.time_since_epoch().count() == 0)
            self->atrasado = std::chrono::floor<std::chrono::seconds>(agora) - std::chrono::hours(24);
          self->atrasado += std::chrono::seconds(1);
          quando = self->atrasado;
        } else {
          // The record carries whole seconds and a unit reports at most once a second: a timer that
          // fires a hair under a second after the previous one (the wall clock being slewed) must
          // not give two positions the same time, which the store rightly takes as one.
          const auto segundo = std::chrono::floor<std::chrono::seconds>(agora);
          quando = segundo > self->ultimoSegundo ? segundo : self->ultimoSegundo + std::chrono::seconds(1);
          self->ultimoSegundo = std::chrono::floor<std::chrono::seconds>(quando);
        }
        std::string p;
        auto tipo = TTipo::Posicao;
        const int pacoteDoQuadro = self->pacote;
        const std::pair<double, double> antes{self->lat, self->lon};
        int velocidadeTick = 0;
        if (self->percurso) {
          // Along the route at its speed, the point also going as history.
          const double segundos = std::chrono::duration<double>(self->sim.fOpcoes.Intervalo).count();
          const int velocidade = static_cast<int>(std::lround(self->sim.fOpcoes.VelocidadeRota));
          const double metros = self->sim.fOpcoes.VelocidadeRota / 3.6 * segundos;
          std::tie(self->lat, self->lon) = self->percurso->Avancar(metros);
          velocidadeTick = velocidade;
          p = RegistroPosicao(self->sim.fOpcoes.Codigo, quando, self->lat, self->lon, velocidade) +
              self->Historico(quando, velocidade, static_cast<int>(std::lround(segundos)));
          self->pacote = ProximoPacote(self->pacote);
          tipo = TTipo::PosicaoHistorico;
        } else {
          int velocidade = 60;
          if (self->passeio) {
            const double segundos = std::chrono::duration<double>(self->sim.fOpcoes.Intervalo).count();
            if (self->passeio->Terminou()) {
              std::reverse(self->passeioPontos.begin(), self->passeioPontos.end());
              self->passeio.emplace(self->passeioPontos);
            }
            std::tie(self->lat, self->lon) = self->passeio->Avancar(self->sim.fOpcoes.VelocidadeRota / 3.6 * segundos);
            velocidade = static_cast<int>(std::lround(self->sim.fOpcoes.VelocidadeRota));
          } else if (self->naRua) {
            velocidade = 0;  // parked on its street
          } else {
            self->lat += 0.0001;
            self->lon += 0.0001;
          }
          velocidadeTick = velocidade;
          p = RegistroPosicao(self->sim.fOpcoes.Codigo, quando, self->lat, self->lon, velocidade);
          if (self->sim.fOpcoes.Historico && lote == 1) {
            const int segundos =
                static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(self->sim.fOpcoes.Intervalo).count());
            p += self->Historico(quando, velocidade, segundos);
            self->pacote = ProximoPacote(self->pacote);
            tipo = TTipo::PosicaoHistorico;
          }
        }
        if (self->sim.fOpcoes.MarcarTempo) {
          uint64_t us = std::chrono::duration_cast<std::chrono::microseconds>(agora.time_since_epoch()).count();
          for (int i = 7; i >= 0; --i) p.push_back(static_cast<char>((us >> (8 * i)) & 0xFF));
        }
        self->Enviar(Quadro(self->sim.fOpcoes.Rem, 1, p), tipo, pacoteDoQuadro);
        if (lote == 1)
          self->Medir(velocidadeTick, std::chrono::duration<double>(self->sim.fOpcoes.Intervalo).count(),
                      Metros(antes, {self->lat, self->lon}));
      }
      self->AgendarPosicao(false);
    }));
  }

  // Real-time records (code 9) at the unit's current place, between its positions.
  void AgendarTempoReal() {
    if (sim.fOpcoes.IntervaloTempoReal.count() <= 0) return;
    tTempoReal.expires_after(sim.fOpcoes.IntervaloTempoReal);
    tTempoReal.async_wait(asio::bind_executor(strand, [self = shared_from_this(), g = geracao](asio::error_code ec) {
      if (ec || g != self->geracao || !self->viva) return;
      const auto quando = self->ProximoSegundo(self->ultimoTempoReal);
      self->Enviar(Quadro(self->sim.fOpcoes.Rem, 1, RegistroTempoReal(quando, self->lat, self->lon, 60, 90)),
                   TTipo::TempoReal);
      self->AgendarTempoReal();
    }));
  }

  // One position tick of `segundos` at `velocidade` over `metros`, into the telemetry's sums: the
  // engine runs all along (the history block says ignition on); a stopped truck idles.
  void Medir(int velocidade, double s, double metros) {
    metrosSobra += metros;
    const double inteiros = std::floor(metrosSobra);
    tele.Hodometro += static_cast<uint32_t>(inteiros);
    metrosSobra -= inteiros;
    tele.SegundosLigado += s;
    if (velocidade <= 0) {
      tele.FaixaGiro[0] += s;
      return;
    }
    tele.SegundosMovimento += s;
    tele.VelocidadeMaxima = std::max(tele.VelocidadeMaxima, velocidade);
    tele.FaixaVelocidade[std::min(5, velocidade / 20)] += s;
    tele.FaixaGiro[velocidade <= 60 ? 1 : 2] += s;
    if (velocidade <= 60) tele.SegundosFaixaVerde += s;
  }

  // The telemetry records: each one the sums since the previous, which then start again.
  void AgendarTelemetria() {
    Periodico(tTelemetria, sim.fOpcoes.IntervaloTelemetria, [](TUnidade& u) {
      const auto quando = ProximoSegundo(u.ultimaTelemetria);
      const int p = u.tele.Pacote;
      u.Enviar(Quadro(u.sim.fOpcoes.Rem, 1, RegistroTelemetria(quando, u.lat, u.lon, u.tele)), TTipo::Telemetria, p);
      TTelemetria proxima;
      proxima.Pacote = ProximoPacoteTelemetria(p);
      proxima.Hodometro = u.tele.Hodometro;
      u.tele = proxima;
    });
  }

  // Now in whole seconds, but after `ultimo` (which it becomes).
  static std::chrono::system_clock::time_point ProximoSegundo(std::chrono::system_clock::time_point& ultimo) {
    const auto segundo = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    ultimo = segundo > ultimo ? segundo : ultimo + std::chrono::seconds(1);
    return ultimo;
  }

  // Runs `enviar` every `intervalo` on `timer` while the link lasts (0: never).
  template <class F>
  void Periodico(asio::steady_timer& timer, std::chrono::milliseconds intervalo, F enviar) {
    if (intervalo.count() <= 0) return;
    timer.expires_after(intervalo);
    timer.async_wait(asio::bind_executor(
        strand, [self = shared_from_this(), g = geracao, &timer, intervalo, enviar](asio::error_code ec) {
          if (ec || g != self->geracao || !self->viva) return;
          enviar(*self);
          self->Periodico(timer, intervalo, enviar);
        }));
  }

  // Events at the unit's place.
  void AgendarAlarmes() {
    Periodico(tAlarmes, sim.fOpcoes.IntervaloAlarmes, [](TUnidade& u) {
      const auto quando = ProximoSegundo(u.ultimoAlarme);
      u.Enviar(Quadro(u.sim.fOpcoes.Rem, 1, RegistroEvento(quando, u.lat, u.lon, 60, u.sim.fOpcoes.EventoAlarme)),
               TTipo::Alarme);
    });
  }

  // The keypad's macro answers, in its packet sequence.
  void AgendarMacros() {
    Periodico(tMacros, sim.fOpcoes.IntervaloMacros, [](TUnidade& u) {
      const auto quando = ProximoSegundo(u.ultimoMacro);
      const int p = u.pacoteMacro;
      u.pacoteMacro = ProximoPacoteMacro(p);
      u.Enviar(Quadro(10, 1,
                      RegistroRespostaMacro(quando, u.lat, u.lon, p, u.sim.fOpcoes.VersaoArvore,
                                            u.sim.fOpcoes.CrcArvore, u.sim.fOpcoes.Marca + " " + std::to_string(p))),
               TTipo::Macro, p);
    });
  }

  // The driver's texts, each one unique.
  void AgendarMensagens() {
    Periodico(tMensagens, sim.fOpcoes.IntervaloMensagens, [](TUnidade& u) {
      u.Enviar(
          Quadro(10, 1, RegistroTextoTeclado(fmt::format("{} {} {}", u.sim.fOpcoes.Marca, u.serial, ++u.mensagens))),
          TTipo::Mensagem);
    });
  }

  // The readers behind the unit: each tick a CAN status, an RFID card event and a Mifare status.
  void AgendarLeitores() {
    if (sim.fOpcoes.IntervaloLeitores.count() <= 0) return;
    tLeitores.expires_after(sim.fOpcoes.IntervaloLeitores);
    tLeitores.async_wait(asio::bind_executor(strand, [self = shared_from_this(), g = geracao](asio::error_code ec) {
      if (ec || g != self->geracao || !self->viva) return;
      for (int leitor : {12, 13, 31}) self->EnviarLeitor(static_cast<uint8_t>(leitor));
      self->AgendarLeitores();
    }));
  }

  // The keypad behind the unit: each tick its status and a driver's text.
  void AgendarTeclados() {
    if (sim.fOpcoes.IntervaloTeclados.count() <= 0) return;
    tTeclados.expires_after(sim.fOpcoes.IntervaloTeclados);
    tTeclados.async_wait(asio::bind_executor(strand, [self = shared_from_this(), g = geracao](asio::error_code ec) {
      if (ec || g != self->geracao || !self->viva) return;
      self->Enviar(Quadro(10, 1, RegistroStatusTeclado(std::chrono::system_clock::now(), 7, 0x1234)));
      self->Enviar(Quadro(10, 1, RegistroTextoTeclado("Bom dia")));
      self->sim.fCont.QuadrosTeclados += 2;
      self->AgendarTeclados();
    }));
  }

  // A route unit's keypad statuses (IntervaloStatusRotas); none for a unit without a route.
  std::chrono::milliseconds StatusRota() const {
    return percurso ? sim.fOpcoes.IntervaloStatusRotas : std::chrono::milliseconds(0);
  }

  void AgendarStatusRota() {
    if (StatusRota().count() <= 0) return;
    tStatusRota.expires_after(StatusRota());
    tStatusRota.async_wait(asio::bind_executor(strand, [self = shared_from_this(), g = geracao](asio::error_code ec) {
      if (ec || g != self->geracao || !self->viva) return;
      self->Enviar(Quadro(10, 1, RegistroStatusTeclado(std::chrono::system_clock::now(), 7, 0x1234)));
      ++self->sim.fCont.QuadrosTeclados;
      self->AgendarStatusRota();
    }));
  }

  void AgendarPing() {
    if (sim.fOpcoes.IntervaloPing.count() <= 0) return;
    tPing.expires_after(sim.fOpcoes.IntervaloPing);
    tPing.async_wait(asio::bind_executor(strand, [self = shared_from_this(), g = geracao](asio::error_code ec) {
      if (ec || g != self->geracao || !self->viva) return;
      self->Enviar("P");
      ++self->sim.fCont.Pings;
      self->AgendarPing();
    }));
  }

  // Stops making frames. A write already handed to the socket is let finish (closing under it
  // would leave the tunnel with a position the count does not have), bounded by a guard.
  void Encerrar() {
    tPos.cancel();
    tPing.cancel();
    tTempoReal.cancel();
    tLeitores.cancel();
    tTeclados.cancel();
    tStatusRota.cancel();
    tAlarmes.cancel();
    tMacros.cancel();
    tMensagens.cancel();
    tTelemetria.cancel();
    tReconexao.cancel();
    encerrando = true;
    if (!viva || !escrevendo) return Fechar();
    tReconexao.expires_after(std::chrono::seconds(5));
    tReconexao.async_wait(asio::bind_executor(strand, [self = shared_from_this()](asio::error_code ec) {
      if (!ec) self->Fechar();
    }));
  }
  void Fechar() {
    asio::error_code ec;
    tReconexao.cancel();
    if (viva) --sim.fCont.Conectadas;
    viva = false;
    ++geracao;
    sock.close(ec);
  }
};

TSimulador::TSimulador(TOpcoes opcoes) : fOpcoes(std::move(opcoes)) {}

TSimulador::~TSimulador() { Parar(); }

void TSimulador::Iniciar() {
  fTrabalho.emplace(fIo.get_executor());
  for (int i = 0; i < fOpcoes.Quantidade; ++i) {
    // the demonstration fleet around São Paulo
    auto u = std::make_shared<TUnidade>(*this, Serial(fOpcoes.Prefixo, fOpcoes.Inicio + i), -23.55 - (i % 100) * 0.001,
                                        -46.63 - (i / 100) * 0.001);
    // A unit with a route starts at its first point.
    if (auto r = fOpcoes.Rotas.find(u->serial); r != fOpcoes.Rotas.end()) {
      u->percurso.emplace(r->second.Pontos);
      u->pacote = r->second.ProximoPacote;
      std::tie(u->lat, u->lon) = u->percurso->Posicao();
    } else if (!fOpcoes.Ruas.empty()) {
      // On street i mod N, from one of its points on (the next lap of streets a point further).
      const auto& rua = fOpcoes.Ruas[static_cast<size_t>(i) % fOpcoes.Ruas.size()];
      const size_t inicio = (static_cast<size_t>(i) / fOpcoes.Ruas.size()) % rua.size();
      u->naRua = true;
      std::tie(u->lat, u->lon) = rua[inicio];
      if (i % 3 != 2) {
        u->passeioPontos.assign(rua.begin() + static_cast<std::ptrdiff_t>(inicio), rua.end());
        if (u->passeioPontos.size() < 2) u->passeioPontos.assign(rua.rbegin(), rua.rend());
        u->passeio.emplace(u->passeioPontos);
      }
    }
    if (auto e = fOpcoes.Estado.find(u->serial); e != fOpcoes.Estado.end()) {
      u->pacote = e->second.PacoteHistorico;
      u->pacoteMacro = e->second.PacoteMacro;
      u->tele.Pacote = e->second.PacoteTelemetria;
      u->tele.Hodometro = e->second.Hodometro;
    }
    u->pacoteTelemetriaEscrito = u->tele.Pacote;
    u->pacoteEscrito = u->pacote;
    u->pacoteMacroEscrito = u->pacoteMacro;
    fUnidades.push_back(u);
  }
  for (int i = 0; i < std::max(1, fOpcoes.Threads); ++i) fThreads.emplace_back([this] { fIo.run(); });
  for (auto& u : fUnidades) {
    asio::post(u->strand, [u] { u->Conectar(); });
    if (fOpcoes.EspacoConexoes.count() > 0) std::this_thread::sleep_for(fOpcoes.EspacoConexoes);
  }
}

void TSimulador::EnviarLeitor(int indice, uint8_t leitor) {
  if (indice < 0 || indice >= static_cast<int>(fUnidades.size())) return;
  auto u = fUnidades[static_cast<size_t>(indice)];
  asio::post(u->strand, [u, leitor] { u->EnviarLeitor(leitor); });
}

void TSimulador::EnviarPosicao(int indice, double latitude, double longitude) {
  if (indice < 0 || indice >= static_cast<int>(fUnidades.size())) return;
  auto u = fUnidades[static_cast<size_t>(indice)];
  asio::post(u->strand, [u, latitude, longitude] { u->EnviarPosicao(latitude, longitude); });
}

void TSimulador::EnviarTempoReal(int indice, int quantidade, double latitude, double longitude, double passo) {
  if (indice < 0 || indice >= static_cast<int>(fUnidades.size())) return;
  auto u = fUnidades[static_cast<size_t>(indice)];
  asio::post(u->strand, [u, quantidade, latitude, longitude, passo] {
    u->EnviarTempoReal(quantidade, latitude, longitude, passo);
  });
}

void TSimulador::EnviarTextoTeclado(int indice, const std::string& texto) {
  if (indice < 0 || indice >= static_cast<int>(fUnidades.size())) return;
  auto u = fUnidades[static_cast<size_t>(indice)];
  asio::post(u->strand, [u, texto] { u->EnviarTextoTeclado(texto); });
}

void TSimulador::Parar() {
  if (fParando.exchange(true)) return;
  for (auto& u : fUnidades) asio::post(u->strand, [u] { u->Encerrar(); });
  fTrabalho.reset();
  for (auto& t : fThreads) t.join();
  fThreads.clear();
  for (const auto& u : fUnidades)
    fEstadoFinal[u->serial] =
        TEstadoUnidade{u->pacoteEscrito, u->pacoteMacroEscrito, u->pacoteTelemetriaEscrito, u->tele.Hodometro};
  fUnidades.clear();
}

std::map<std::string, TEstadoUnidade> TSimulador::Estado() const { return fParando ? fEstadoFinal : fOpcoes.Estado; }

}  // namespace simulador
