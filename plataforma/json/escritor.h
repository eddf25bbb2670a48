#pragma once
// Compact JSON writer of broker bodies: no blanks, members in the order written, "/" escaped,
// \b \t \n \f \r, other bytes below 32 as \u00XX, numbers in general form with at most 15
// significant digits. Writes straight into one string.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plataforma::json {

// Appends a number as the body rules write it (%.15g; a non-finite value as 0).
void AcrescentarNumero(std::string& destino, double valor);
std::string TextoNumero(double valor);
// Appends a quoted, escaped string; texto is UTF-8. A byte that is not part of a well-formed
// UTF-8 sequence (a caller's mistake: device bytes belong in TextoCp1252) is written as its
// Windows-1252 character, so the body stays readable; answers how many bytes were so mapped.
size_t AcrescentarTexto(std::string& destino, std::string_view texto);
// Appends a quoted string whose bytes are Windows-1252 characters (device payloads).
void AcrescentarTextoCp1252(std::string& destino, std::string_view bytes);

class Escritor {
public:
  // Appends to destino, which must outlive the writer.
  explicit Escritor(std::string& destino) : fSaida(destino) {}

  void AbrirObjeto();
  void FecharObjeto();
  void AbrirLista();
  void FecharLista();
  // Member name; the next value belongs to it.
  void Nome(std::string_view nome);

  void Texto(std::string_view utf8);
  void TextoCp1252(std::string_view bytes);
  void Numero(double valor);
  void Inteiro(int64_t valor);
  void Booleano(bool valor);
  void Nulo();
  // Already-formed JSON text as one value.
  void Bruto(std::string_view json);

  // Innermost open container is an object (a value there needs a name first).
  bool EmObjeto() const { return fProfundidade > 0 && fObjeto[fProfundidade - 1]; }
  int Profundidade() const { return fProfundidade; }
  std::string& Saida() { return fSaida; }
  // Bytes of ill-formed UTF-8 met in names and texts so far, written as Windows-1252 characters
  // (see AcrescentarTexto): the caller logs them, as they show a text that skipped conversion.
  size_t BytesInvalidos() const { return fBytesInvalidos; }

private:
  void AntesValor();
  void Abrir(bool objeto, char c);
  void Fechar(char c);

  static constexpr int kMaxProfundidade = 256;
  std::string& fSaida;
  int fProfundidade = 0;
  bool fAposNome = false;
  size_t fBytesInvalidos = 0;
  bool fObjeto[kMaxProfundidade] = {};
  bool fTemItem[kMaxProfundidade] = {};
};

}  // namespace plataforma::json
