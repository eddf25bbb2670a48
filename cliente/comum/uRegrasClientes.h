#pragma once
// The customer and reference screens' rules that need neither the toolkit nor the server: the
// document check, the postal code and house number as the screens store them, degrees to the
// stored micro-degrees, one line of the fixed-column customer file, the geocoder's candidate
// list, the macro flags' order checks and the stored-location search's conditions.
//
//   DocumentoValido("111.444.777-35", false)     -> true (CPF)
//   CEPExibicao("01310100")                      -> "01.310-100"
//   MicroGrausArredondados(-46.6333337)          -> -46633334
//   LerRespostaGeocode("Av X,10,-46.6,-23.5,,SP,01310;").Candidatos.size() -> 1
//
// Texts are UTF-8, except the file line, whose bytes are Windows-1252.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/tabelas/fonte.h"

namespace cliente {

// The customer editor's document check: ".", "-", "/" and blanks removed, then trimmed; empty is
// valid. A document holding anything else than digits, those separators and blanks is invalid.
// CPF (natural person): eleven digits, not all equal, with their two check digits. CNPJ (legal
// person): a 15th leading character dropped, then fourteen digits, not all equal, with theirs.
bool ValidarCPFCliente(std::string_view texto);
bool ValidarCNPJCliente(std::string_view texto);
inline bool DocumentoValido(std::string_view texto, bool juridica) {
  return juridica ? ValidarCNPJCliente(texto) : ValidarCPFCliente(texto);
}

// A stored postal code as the editor shows it: eight plain digits become "01.310-100"; a code
// already holding "." and an empty one stay as they are.
std::string CEPExibicao(std::string_view cep);
// The geocoder's postal code ("01310-100") as the customer stores it ("01.310-100"); nullopt
// when the answer carries none (the stored one stays).
std::optional<std::string> CEPGeocoder(std::string_view cep);
// The geocoder's house number as the stored integer: nullopt when the answer carries none (the
// stored one stays); empty (null) when it is a range ("120-130") or holds anything but digits.
struct TNumeroGeocoder {
  bool Presente = false;
  std::optional<int> Valor;
};
TNumeroGeocoder NumeroGeocoder(std::string_view numero);

// Degrees to stored micro-degrees: truncated toward zero, or rounded to the nearest.
int32_t MicroGrausTruncados(double graus);
int32_t MicroGrausArredondados(double graus);

// One line of the customer import file (columns 1-based, both ends included, each trimmed; a
// line shorter than a column leaves that field empty).
struct TLinhaImportacaoCliente {
  std::string TipoCadastro;      // 1
  std::string ChaveEstrangeira;  // 2-9, also the stored location's CODIGOSISTEMA
  std::string Descricao;         // 10-29
  std::string Endereco;          // 30-63
  int Numero = 0;                // 64-84: digits only, else 0
  std::string Bairro;            // 85-113
  std::string Cep;               // 114-121
  std::string Contato;           // 122-146
  std::string Cidade;            // 147-161
  std::string Uf;                // 162-164
};
struct TLeituraLinhaImportacao {
  std::optional<TLinhaImportacaoCliente> Linha;
  std::string Motivo;  // why the line cannot be taken, when Linha is empty
};
// A line without a key is refused (it would be matched against every customer without one),
// and so is a house number beyond the stored integer's range. A trailing carriage return is
// ignored.
TLeituraLinhaImportacao LerLinhaImportacao(std::string_view bytesCp1252);

// The geocoder's answer: its last character dropped, then candidates separated by ";" (a ";"
// as the first character ends the split), fields by ",". A failure is the gateway's " Error "
// or the server's "E:" form.
struct TCandidatoGeocode {
  std::string Texto;
  std::string Descricao;                      // field 0 + ", " + 1 + " " + 5 + "-" + 6
  std::optional<double> Longitude, Latitude;  // fields 2 and 3, "." as decimal separator
};
struct TRespostaGeocode {
  bool Falha = false;
  std::vector<TCandidatoGeocode> Candidatos;
  // The position to store: exactly one candidate, not empty, with both numbers.
  bool Unico() const;
};
TRespostaGeocode LerRespostaGeocode(std::string_view resposta);

// The macro flags dialog's checks over the three entry and three exit slots (0 or less: empty).
struct TProblemaFlags {
  enum class Tipo { Nenhum, Duplicado, Buraco } Problema = Tipo::Nenhum;
  bool Entrada = true;  // the group
  int Primeira = 0;     // slots 1..3: the duplicate pair, or the slot after the gap
  int Segunda = 0;
  std::string Mensagem;  // "Flags de Saida 02ª e 03ª estão duplicados", or the gap question
};
using TSlotsFlags = std::array<int64_t, 3>;
// The first duplicate (entry pairs, then exit pairs); else the first gap, entry first. A gap the
// user lets the dialog close is the last thing examined: an accepted entry gap leaves the exit
// group's gaps alone, since the read back skips empty slots anyway.
TProblemaFlags VerificarFlags(const TSlotsFlags& entrada, const TSlotsFlags& saida);
// The flags in slot order, empty slots skipped.
std::vector<int64_t> FlagsPreenchidas(const TSlotsFlags& slots);

// The stored-location search's conditions from its four filter edits (empty ones add none; the
// phone counts as empty with nothing but its mask's parentheses and blanks). Values are bound.
std::vector<tabelas::CondicaoWhere> CondicoesBuscaLocalizacao(std::string_view codigo, std::string_view descricao,
                                                              std::string_view contato, std::string_view telefone);

// The printed address: ENDERECO, ", " NUMERO, " " BAIRRO, " " CIDADE, " - " UF, each part only
// when present (empty optional: a null field).
std::string EnderecoCompleto(const std::optional<std::string>& endereco, const std::optional<std::string>& numero,
                             const std::optional<std::string>& bairro, const std::optional<std::string>& cidade,
                             const std::optional<std::string>& uf);

}  // namespace cliente
