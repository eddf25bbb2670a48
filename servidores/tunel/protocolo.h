#pragma once
// The units' link protocol: frames "t" (type, sending component, destination, 2-byte big-endian
// length, payload) and "P" (ping, one byte), the payload kinds the tunnel tells apart, the login
// record and the 19-byte login answer. Pure code without I/O: the connection layer feeds bytes
// to TLeitorQuadros and gets frames back, and the parser is fuzzed on its own.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "plataforma/base/excecoes.h"

namespace tunel {

// A payload too long for the frame's 16-bit length field.
NORVALE_EXCECAO(ETamanhoQuadro, Exception);

inline constexpr char kQuadroDados = 't';
inline constexpr char kQuadroPing = 'P';
inline constexpr size_t kCabecalho = 5;
// Long payloads are handed on in parts of this size as soon as each part is read.
inline constexpr size_t kTamanhoParte = 545;
inline constexpr uint8_t kRemTunel = 0x01;

enum TTipoMensagem : uint8_t {
  tmVazia = 0,
  tmRespostaOK = 1,
  tmBaixaLog = 3,
  tmRespostaErro = 4,
  tmRespostaDesconexao = 5,
  tmRespostaInvalida = 6,
  tmDados = 7,
  tmDadosLongos = 8,
  tmPacotesEnviados = 9,
  tmLogin = 10,
  tmRespostaCRCERR = 11,
};

// One parsed device message (or one part of a long one).
struct TMensagemTunel {
  int32_t Rem = 0;
  int32_t Dest = 0;
  std::string Mensagem;  // payload bytes
  int64_t IDThread = 0;
  std::string NumeroSerie;
  uint8_t Tipo = tmVazia;
  int64_t CodigoComando = 0;  // the application server's BIGINT key
  std::string Informacao;

  // Stores the payload and sets Tipo (and, for a login record, NumeroSerie) from its first bytes.
  void Interpretar(std::string_view payload);
};

// Kind of a payload by its first two bytes.
uint8_t TipoPayload(std::string_view payload);

// What the login record tells the tunnel. A record shorter than 16 bytes has no ping period or
// rollover flag where the unit would put them: they read as 0.
struct TDadosLogin {
  std::string NumeroSerie;          // empty unless the payload is a login record
  int PeriodoPing = 0;              // minutes, byte 10
  bool WeekNumberRollover = false;  // bit 7 of byte 15
};
TDadosLogin LerLogin(std::string_view payload);

// Frame bytes: type "t", rem, dest, length (high byte first), payload. The payload must fit the
// 16-bit length; a longer one raises ETamanhoQuadro (never cut).
std::string MontarQuadro(uint8_t rem, uint8_t dest, std::string_view payload);

// Login answer: "t", 0x01, dest, length 8, the 8-byte token, then year-2000, month, day, hour,
// minute, second of the device time (19 bytes).
struct THoraDispositivo {
  int ano, mes, dia, hora, minuto, segundo;
};
std::string RespostaLogin(uint8_t dest, const std::array<uint8_t, 8>& token, const THoraDispositivo& hora);

// Device time: local time + 3 h (+2 h inside the daylight-saving window), and with the rollover
// flag 7168 days back and 100 years forward. Arguments and result in TDateTime days.
double HoraDispositivo(double agoraLocal, bool horarioVerao, bool rollover);
THoraDispositivo DecomporHora(double dataHora);

// "KBD", "MOB", "CAN", ... of a component code.
const char* RotuloComponente(int rem);
// Device server topic of a component code; "ServidorGenerico" when none.
const char* TopicoServidor(int rem);

// A serial taken from a frame as a single file or folder name: characters other than letters,
// digits, '-' and '_' become '_' (so no separator, no "..", no control byte); empty gives "_".
std::string SerialParaCaminho(std::string_view serial);

// "0A1B..." (upper-case hexadecimal of each byte).
std::string Hex(std::string_view bytes);
// The bytes of a hexadecimal text; false when it has an odd length or a non-hex digit.
bool DeHex(std::string_view hex, std::string& saida);

// Incremental frame reader. Bytes arrive in any chunking; events come out in order.
class TLeitorQuadros {
public:
  enum class TErro { CabecalhoInvalido };
  struct TEventos {
    // A ping byte.
    std::function<void()> Ping;
    // The header of a data frame was read (tamanho may be 0: then no part follows).
    std::function<void(uint8_t rem, uint8_t dest, uint16_t tamanho)> Cabecalho;
    // One part of the payload, numbered 1..total (total = ceil(tamanho / parte)).
    std::function<void(std::string_view parte, int numero, int total)> Parte;
    // A first byte other than "t" or "P"; the reader then takes no more bytes.
    std::function<void(TErro, uint8_t byte)> Erro;
  };

  explicit TLeitorQuadros(TEventos eventos, size_t tamanhoParte = kTamanhoParte);
  // Feeds bytes. Returns false once an error was reported (the rest is ignored).
  bool Alimentar(std::string_view bytes);
  // In the middle of a frame (a header or payload byte is still missing).
  bool NoMeioDeQuadro() const { return fEstado != Estado::Tipo; }
  bool ComErro() const { return fEstado == Estado::Erro; }

private:
  enum class Estado { Tipo, Rem, Dest, TamAlto, TamBaixo, Payload, Erro };
  TEventos fEv;
  size_t fTamanhoParte;
  Estado fEstado = Estado::Tipo;
  uint8_t fRem = 0, fDest = 0;
  uint16_t fTamanho = 0;
  size_t fRestante = 0;
  int fNumero = 0, fTotal = 0;
  std::string fParte;
};

}  // namespace tunel
