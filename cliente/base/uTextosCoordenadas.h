#pragma once
// Positions, speeds and device bytes as the client shows and sends them. Degrees are doubles,
// north and east positive; a byte string holds one byte per character. Nothing here keeps state
// or touches the server: any thread may call it.
//
//   FormatarLatitude(-23.5)               -> 23° 30' 00.000'' S
//   LerLongitude("46° 30' 00.000'' O")    -> -46.5
//   TextoParaHex(Inteiro16ParaBytes(258)) -> "0102"
//
// Texts are UTF-8 (the degree sign is two bytes).
#include <cstdint>
#include <string>
#include <string_view>

namespace cliente {

// The separators the screens show numbers with (the client's format settings, never the
// process's locale). The default is the Brazilian notation.
struct TSeparadores {
  char Milhar = '.';
  char Decimal = ',';
};
const TSeparadores& SeparadoresExibicao();
void DefinirSeparadoresExibicao(TSeparadores separadores);

// "###,###,##0.00" of the speed followed by " KM/H".
std::string FormatarVelocidade(double velocidade);
std::string FormatarVelocidade(double velocidade, TSeparadores separadores);

// |graus| as 23° 30' 00.000'': every part truncated, never rounded.
std::string FormatarGrausMinutosSegundos(double graus);
std::string FormatarLatitude(double graus);   // ... " N" above 0, else " S"
std::string FormatarLongitude(double graus);  // ... " L" above 0, else " O"

// A text made by the routines above read back into degrees (unsigned; Latitude negative with
// "S", Longitude negative with "O"). Degrees may have two or three digits. EConvertError when
// digits are missing where they are expected.
double LerGrausMinutosSegundos(std::string_view texto);
double LerLatitude(std::string_view texto);
double LerLongitude(std::string_view texto);

// Bytes as upper-case hexadecimal digit pairs and back (an odd last digit is ignored;
// EConvertError on a character that is not a hexadecimal digit).
std::string TextoParaHex(std::string_view bytes);
std::string HexParaTexto(std::string_view hex);
// The value as big-endian bytes: 2n hexadecimal digits (more when the value needs them, paired
// from the left, an odd last digit dropped).
std::string InteiroParaBytes(int64_t valor, int bytes);
std::string Inteiro16ParaBytes(int64_t valor);
std::string Inteiro8ParaBytes(int64_t valor);

}  // namespace cliente
