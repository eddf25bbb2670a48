#pragma once
// Conversions between the units' byte strings (one char per byte), hexadecimal text, integers
// and packed decimal, shared by every device server; and the names of the information-type
// codes that label time-zone lookups in the logs.
#include <cstdint>
#include <string>
#include <string_view>

// Upper-case hexadecimal, two digits per byte.
std::string BytesParaHex(std::string_view bytes);
// Big-endian bytes (1..4) into a signed 32-bit integer (0x80000000 and above come out
// negative). No bytes raises EConvertError.
int32_t BytesParaInteiro(std::string_view bytes);
// Big-endian bytes (1..8) into a signed 64-bit integer.
int64_t BytesParaInt64(std::string_view bytes);
// BytesParaInteiro minus 65536 when the first byte is exactly 0xFF (0x80..0xFE stay positive).
int32_t BytesParaInteiroSinal(std::string_view bytes);
// Two bytes as a two's complement 16-bit number: how the units send temperatures.
int32_t BytesParaInteiro16Sinal(std::string_view bytes);
// Tag identifier text of nine bytes.
std::string IdentificadorParaTexto(std::string_view bytes);

// One byte per pair of hexadecimal digits; a trailing odd digit is ignored; a pair that is not
// hexadecimal raises EConvertError.
std::string HexParaBytes(std::string_view texto);
// Big-endian bytes of the value: at least n bytes, more when the value needs them; a negative
// value gives four bytes.
std::string IntParaBytes(int64_t valor, int n);
inline std::string ByteParaBytes(int64_t v) { return IntParaBytes(v, 1); }
inline std::string WordParaBytes(int64_t v) { return IntParaBytes(v, 2); }
inline std::string LongParaBytes(int64_t v) { return IntParaBytes(v, 4); }
// WordParaBytes of the number in the text; empty when it is not an integer.
std::string TextoWordParaBytes(std::string_view texto);
// ByteParaBytes of the number in the text (not a number raises EConvertError); an empty text
// gives the byte FF.
std::string TextoByteParaBytes(std::string_view texto);
// n bytes of packed decimal; "(" and ")" are dropped; an odd digit count ends with nibble F;
// when the digits fill fewer than n bytes the last byte is FF. A non-digit raises.
std::string TextoParaBCD(std::string_view texto, int n);

// Information-type codes (labels of time-zone lookups).
enum TTipoInformacao : int {
  tiDesconhecido = 0,
  tiMacro = 1,
  tiHistorico = 2,
  tiTelemetria = 3,
  tiRFID = 4,
  tiAlarme = 5,
  tiMifare = 6,
  tiAPC = 7,
  tiReceberAlarme = 8,
  tiPeriodico = 9,
  tiLocalizacaoStatus = 10,
  tiProcessarPonto = 11,
  tiProcessarPontoAtual = 12,
  tiProcessarPontoTeclado = 13,
  tiProcessarPontoSeat = 14,
  tiStatusKBD = 15
};
std::string NomeTipoInformacao(int codigo);
