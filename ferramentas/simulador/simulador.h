#pragma once
// Simulated tracking units: each one connects to the tunnel, logs in ("[" 0x01 record),
// acknowledges the login answer with "[[", then sends periodic positions (code-98 records) and
// pings, acknowledges every command the tunnel writes with "[[", and reconnects when its link
// drops. Besides positions a unit can raise events (code 97), send real-time records (code 9) and
// telemetry records (code 100, the statistics of its driving since the previous one),
// carry its point as history in each position, and have its keypad send macro answers (0x21) and
// driver texts (0x5C), each kind at its own interval and counted once the tunnel's socket took
// it. Its RFID and Mifare readers answer a card-event download request with the events they hold,
// and the unit answers a history download request with the points it kept since the asked moment.
// All units share one Asio loop on a few threads.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <deque>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>

namespace simulador {

// A unit's route (the route option): the places it drives through, in order, in degrees, and the
// number of the first history packet it sends, so that its packet sequence goes on from the last
// packet the history store holds for it.
struct TRotaUnidade {
  std::vector<std::pair<double, double>> Pontos;  // latitude, longitude
  int ProximoPacote = 1;
};

// The sequences a unit keeps across its links and across runs of the simulator: its next history
// packet (1..127) and its keypad's next macro packet (1..255). A store that has seen packet n
// waits for n + 1, so a later run has to go on from where this one stopped.
struct TEstadoUnidade {
  int PacoteHistorico = 1;
  int PacoteMacro = 1;
  // Its telemetry: the next record's packet (1..255) and its odometer counter (metres driven, the
  // counter a unit never sets back).
  int PacoteTelemetria = 1;
  uint32_t Hodometro = 0;
};

// What a unit measured since its last telemetry record (code 100): the record carries these sums
// of the interval, the odometer counter as it stands and the record's packet.
struct TTelemetria {
  int Pacote = 1;          // 1..255, 255 followed by 1
  uint32_t Hodometro = 0;  // the unit's odometer pulses: 1,000 to the kilometre (a metre each)
  int VelocidadeMaxima = 0;
  // Seconds (the record carries them whole): engine on, moving, the engine-speed bands (500-1000 rpm
  // idling ... 2500-3000) and the speed bands (0-20 km/h ... 100-120); the green band is the moving
  // time at 60 km/h or below.
  double SegundosLigado = 0, SegundosMovimento = 0, SegundosFaixaVerde = 0;
  double FaixaGiro[5] = {}, FaixaVelocidade[6] = {};
};

struct TOpcoes {
  std::string Host = "127.0.0.1";
  uint16_t Porta = 739;
  int Quantidade = 100;
  int Inicio = 1;                              // first serial number: Prefixo + digits, 8 characters in all
  std::string Prefixo = "N";                   // N0000001 .. N0000100: the demo fleet
  std::chrono::milliseconds Intervalo{30000};  // between positions of one unit (0: none)
  std::chrono::milliseconds IntervaloPing{60000};
  std::chrono::milliseconds IntervaloTempoReal{0};  // between real-time records of one unit (0: none)
  // Between the peripheral readers' frames of one unit (0: none): a CAN reader's status (component
  // 12), an RFID reader's card event (13) and a Mifare reader's status with its driver-list batch (31).
  std::chrono::milliseconds IntervaloLeitores{0};
  // Between the keypad's frames of one unit (0: none): the keypad (component 10) logs in once per
  // link, then each tick reports its status (packet and configuration-group checksum 0x1234) and a
  // driver's text.
  std::chrono::milliseconds IntervaloTeclados{0};
  // Between the keypad statuses of the units that drive a route (0: none): the keypad logs in once
  // per link, then reports its status each tick, without the driver's text of IntervaloTeclados.
  // A driving truck's status is what lets the processing server read its history up to now.
  std::chrono::milliseconds IntervaloStatusRotas{0};
  // Between a unit's events (code 97, event EventoAlarme, at its current place; 0: none).
  std::chrono::milliseconds IntervaloAlarmes{0};
  uint8_t EventoAlarme = 30;
  // Between a unit's telemetry records (code 100, protocol version 3: what it measured since the
  // previous one, at its current place; 0: none).
  std::chrono::milliseconds IntervaloTelemetria{0};
  // Between its keypad's macro answers (0x21: function 01, one text field 0101, packets in the
  // keypad's sequence 1..255, tree VersaoArvore with checksum CrcArvore; 0: none).
  std::chrono::milliseconds IntervaloMacros{0};
  int VersaoArvore = 1;
  uint32_t CrcArvore = 0x1234;
  // Between its keypad's driver texts (0x5C, "<Marca> <serial> <n>": every text of a run is
  // unique, and so across runs with different marks; 0: none).
  std::chrono::milliseconds IntervaloMensagens{0};
  std::string Marca = "SIM";
  // Every position (when not catching up, Lote 1) carries its point as history, as route units do.
  bool Historico = false;
  // The number of the RFID and Mifare readers' next card event. The events before it sit in the
  // reader's memory as if sent before this link, so a download from an earlier event returns them.
  uint16_t PrimeiroEventoCartao = 1;
  // The readers' configuration-group checksum in their statuses, and whether the CAN reader's status
  // asks for its telemetry download.
  uint16_t CrcLeitores = 0x1234;
  bool TelemetriaCAN = false;
  int PeriodoPing = 1;  // minutes, told to the tunnel in the login record
  uint8_t Codigo = 98;  // header code of the positions (97 and 98: short layout)
  uint8_t Rem = 0;      // component code the units put in their frames
  bool Reconectar = true;
  std::chrono::milliseconds EsperaReconexao{1000};
  bool MarcarTempo = false;  // append the send time (8 bytes, microseconds) to each position
  // Positions per interval. Above 1 the unit is catching up on positions it kept while out of
  // reach: each one a second after the unit's previous one, starting a day back, so every
  // position stays distinct (a unit reports at most one position per second).
  int Lote = 1;
  int Threads = 2;
  std::chrono::milliseconds EspacoConexoes{0};  // pause between the first connects
  // Units that drive a route, by serial: each position tick moves the unit VelocidadeRota km/h
  // along it and the position carries the point as history too (the block real units append to a
  // position), which is what the history store keeps and the processing server burns a sector's
  // pacman points with. Other units move as without routes.
  std::map<std::string, TRotaUnidade> Rotas;
  double VelocidadeRota = 40;
  // A city's streets (lines of points): the units without a route are spread over them, unit i
  // on street i mod N; two of every three drive to and fro along their street at VelocidadeRota,
  // the third stands. Empty: they start in a column and drift north-east.
  std::vector<std::vector<std::pair<double, double>>> Ruas;
  // What each unit's memory holds from an earlier run, by serial (see TEstadoUnidade).
  std::map<std::string, TEstadoUnidade> Estado;
};

// One unit a line: "<serial> <history packet> <macro packet> [<telemetry packet> <odometer metres>]"
// (files of before telemetry have three fields); malformed lines throw std::runtime_error naming
// the line.
std::map<std::string, TEstadoUnidade> LerEstado(std::istream& in);
void GravarEstado(std::ostream& out, const std::map<std::string, TEstadoUnidade>& estado);

struct TContadores {
  std::atomic<uint64_t> Conexoes{0}, Logins{0}, RespostasLogin{0}, Posicoes{0}, Pings{0}, Comandos{0}, Reconexoes{0},
      Quedas{0}, Erros{0}, TempoReal{0}, QuadrosLeitores{0}, QuadrosTeclados{0}, BaixasLeitores{0}, Alarmes{0},
      Macros{0}, Mensagens{0}, Historicos{0}, Telemetrias{0}, BaixasHistorico{0};
  std::atomic<int64_t> Conectadas{0};
};

// A telemetry record (code 100, "[" 100 then the 96-byte statistics record of protocol version 3):
// GMT time, the interval's sums of `t` as the statistics events 16 (engine on), 46 and 48 (time
// analysed for and spent in the green band), the bands, and the place.
std::string RegistroTelemetria(std::chrono::system_clock::time_point quando, double latitude, double longitude,
                               const TTelemetria& t);
// The telemetry packet after `pacote`: 255 is followed by 1.
int ProximoPacoteTelemetria(int pacote);

// The 16-byte login record of a serial.
std::string RegistroLogin(const std::string& serial, int periodoPing, bool rollover = false);
// A short-layout position record ("[", code, GMT time, longitude, latitude, speed, GSM, GPS).
std::string RegistroPosicao(uint8_t codigo, std::chrono::system_clock::time_point quando, double latitude,
                            double longitude, int velocidade);
// A real-time record (code 9 payload: "[" 9 then 14 bytes: time of day, longitude, latitude,
// speed, heading/2, GPS signal).
std::string RegistroTempoReal(std::chrono::system_clock::time_point quando, double latitude, double longitude,
                              int velocidade, int direcao);
// An event record (code 97): the short position layout, the event byte and an empty operator text.
std::string RegistroEvento(std::chrono::system_clock::time_point quando, double latitude, double longitude,
                           int velocidade, uint8_t evento);
// A keypad's macro answer (0x21) at a GMT time and place: packet `pacote`, tree `versaoArvore`
// with checksum `crc`, function 01 with the one text field 0101 holding `valor`.
std::string RegistroRespostaMacro(std::chrono::system_clock::time_point quando, double latitude, double longitude,
                                  int pacote, int versaoArvore, uint32_t crc, const std::string& valor);
// The keypad's macro packet after `pacote`: 255 is followed by 1.
int ProximoPacoteMacro(int pacote);
// A CAN, RFID or Mifare reader's status (code 10): firmware version (8 characters), configuration-
// group CRC and, for RFID and Mifare, the driver-list batch (lote >= 0); CAN's telemetry flag 0.
std::string RegistroStatusLeitor(const std::string& versao, uint16_t crc, int lote);
// One card event in a single-packet frame (code 103, packet 1 of 1): the event at the place and
// time, with the driver's badge (9-byte identifier, little-endian number and 01).
std::string RegistroEventoCartao(std::chrono::system_clock::time_point quando, double latitude, double longitude,
                                 int evento, uint16_t sequencia, uint64_t cracha);
// The keypad's login (code 0x9A): firmware (7 characters), keypad serial (8), time zone -3, tree
// version, its five switches and its Bluetooth address.
std::string RegistroLoginTeclado(const std::string& versao, const std::string& serial);
// The keypad's status (code 0x0A) at a GMT time: packet number and configuration-group checksum.
std::string RegistroStatusTeclado(std::chrono::system_clock::time_point quando, uint8_t pacote, uint16_t crc);
// A driver's text (code 0x5C).
std::string RegistroTextoTeclado(const std::string& texto);
// A card-event download request the reader understands ("247": 'k' 0xF7, then the last event the
// server holds, 16-bit): that number, or nothing when `payload` is no such request.
std::optional<uint16_t> PedidoBaixaCartoes(const std::string& payload);
// A card reader's answer to a download: packet `atual` of `total` (header `cabecalho`, 102 or 103)
// carrying the whole event records `registros`.
std::string PacoteBaixaCartoes(uint8_t cabecalho, int atual, int total, const std::string& registros);
// One card-event record (the 103 layout, without packet header).
std::string RegistroCartao(std::chrono::system_clock::time_point quando, double latitude, double longitude, int evento,
                           uint16_t sequencia, uint64_t cracha);
std::string Quadro(uint8_t rem, uint8_t dest, const std::string& payload);

// Routes by serial, one unit a line: "<serial> <first history packet> <lat>,<lon> <lat>,<lon> ...";
// blank lines and lines starting with '#' are skipped. A malformed line, a packet outside 1..127
// or a serial given twice throws std::runtime_error naming the line.
std::map<std::string, TRotaUnidade> LerRotas(std::istream& in);

// The street lines of a streets file (the map gateway's, "R|<street>|<lat>,<lon> <lat>,<lon> ..."):
// its other records are skipped; a street line of fewer than two points too. A point that is not
// latitude,longitude on the globe throws Exception naming the line.
std::vector<std::vector<std::pair<double, double>>> LerRuas(std::istream& in);

// A walk along a route: each step moves the given distance but stops at the next route point, so
// every route point is reported (a pacman point is burnt only by a position close to it); at the
// end the walk stays at the last point.
class TPercurso {
public:
  explicit TPercurso(std::vector<std::pair<double, double>> pontos);
  // The place after moving `metros` (no further than the next route point).
  std::pair<double, double> Avancar(double metros);
  std::pair<double, double> Posicao() const { return fAtual; }
  bool Terminou() const { return fProximo >= fPontos.size(); }

private:
  std::vector<std::pair<double, double>> fPontos;
  std::pair<double, double> fAtual;
  size_t fProximo = 1;
};

// The history block a position record carries (version 0): packet `pacote` (1..127, not a batch
// to assemble), its byte count, then one full point of the history stream at the time and place
// (GMT, ignition on, `segundosMovimento` in motion since the previous point).
std::string BlocoHistorico(int pacote, std::chrono::system_clock::time_point quando, double latitude, double longitude,
                           int velocidade, int segundosMovimento);
// The packet after `pacote` in a unit's 7-bit history sequence: 127 is followed by 1.
int ProximoPacote(int pacote);
// One full point of the history stream (15 bytes): the layout BlocoHistorico carries and a
// history download answers with.
std::string PontoHistorico(std::chrono::system_clock::time_point quando, double latitude, double longitude,
                           int velocidade, int segundosMovimento);
// A history download request the unit understands ("220": 'k' 0xDC, then the GMT moment from which
// the server wants the unit's track as hour, minute, day, month, year - 2000, and a 2-byte offset):
// that moment, or nothing when `payload` is no such request.
std::optional<std::chrono::system_clock::time_point> PedidoBaixaHistorico(const std::string& payload);
// The unit's answer to a history download (header 24, record version 1): the last history packet it
// sent (2 bytes; the store takes the unit's next periodic packet as the one after it), the stream's
// length (2 bytes), then the stream of the points it kept (empty when it kept none).
std::string PacoteBaixaHistorico(int ultimoPacote, const std::string& fluxo);
// The packet before `pacote` in the 7-bit history sequence: 1 follows 127.
int PacoteAnterior(int pacote);
// How many history points a unit keeps for a download (its oldest go first): a few hours of
// positions at the demo's interval, in one frame.
inline constexpr size_t kPontosGuardados = 1000;
std::string Serial(const std::string& prefixo, int numero);

class TSimulador {
public:
  explicit TSimulador(TOpcoes opcoes);
  ~TSimulador();
  void Iniciar();
  void Parar();
  const TContadores& Contadores() const { return fCont; }
  const TOpcoes& Opcoes() const { return fOpcoes; }
  // Unit `indice` (0-based) has its reader `leitor` send one frame now: 12 the CAN status, 13 the
  // RFID reader's next card event, 31 the Mifare status with its driver-list batch 0.
  void EnviarLeitor(int indice, uint8_t leitor);
  // Unit `indice` (0-based), once logged in, moves to (latitude, longitude) and reports that
  // position now; its later positions go on from there.
  void EnviarPosicao(int indice, double latitude, double longitude);
  // Unit `indice` (0-based), once logged in, sends `quantidade` real-time records now, one a second
  // apart, walking north from (latitude, longitude) by `passo` degrees per record.
  void EnviarTempoReal(int indice, int quantidade, double latitude, double longitude, double passo);
  // Unit `indice` (0-based), once logged in, has its keypad send a driver's text (0x5C) now.
  void EnviarTextoTeclado(int indice, const std::string& texto);
  // Each unit's sequences when it stopped (after Parar; before it, what the options gave).
  std::map<std::string, TEstadoUnidade> Estado() const;
  // Called with every command payload a unit receives (serial, dest byte, payload).
  std::function<void(const std::string&, uint8_t, const std::string&)> AoComando;

private:
  struct TUnidade;
  TOpcoes fOpcoes;
  TContadores fCont;
  asio::io_context fIo;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> fTrabalho;
  std::vector<std::shared_ptr<TUnidade>> fUnidades;
  std::vector<std::thread> fThreads;
  std::atomic<bool> fParando{false};
  std::map<std::string, TEstadoUnidade> fEstadoFinal;
  friend struct TUnidade;
};

}  // namespace simulador
