#pragma once
// Values and field definitions of the in-memory tables. A value is null, a Boolean, a 64-bit
// integer, a double or a byte text; the field's type says how it is read: date-times are
// doubles (days since 1899-12-30), blobs are byte texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"

// Misuse of a table or a bad filter expression (the message says which and where).
NORVALE_EXCECAO(EDatabaseError, Exception);

namespace tabelas {

enum class TipoCampo : uint8_t { Inteiro = 1, Decimal = 2, Texto = 3, Booleano = 4, DataHora = 5, Blob = 6 };

const char* NomeTipo(TipoCampo t);

class Valor {
public:
  Valor() = default;
  Valor(std::nullptr_t) {}
  Valor(bool v) : v_(v) {}
  Valor(int v) : v_(static_cast<int64_t>(v)) {}
  Valor(long v) : v_(static_cast<int64_t>(v)) {}
  Valor(long long v) : v_(static_cast<int64_t>(v)) {}
  Valor(double v) : v_(v) {}
  Valor(std::string v) : v_(std::move(v)) {}
  Valor(std::string_view v) : v_(std::string(v)) {}
  Valor(const char* v) : v_(std::string(v)) {}

  bool Nulo() const { return v_.index() == 0; }
  bool EBooleano() const { return v_.index() == 1; }
  bool EInteiro() const { return v_.index() == 2; }
  bool EDecimal() const { return v_.index() == 3; }
  bool ETexto() const { return v_.index() == 4; }

  // Raw reads of a value already in its field's form (no conversion; undefined on another kind).
  bool B() const { return *std::get_if<bool>(&v_); }
  int64_t I() const { return *std::get_if<int64_t>(&v_); }
  double D() const { return *std::get_if<double>(&v_); }
  const std::string& T() const { return *std::get_if<std::string>(&v_); }

  // The value when it is of that kind, else null (one check, for hot loops).
  const bool* PB() const { return std::get_if<bool>(&v_); }
  const int64_t* PI() const { return std::get_if<int64_t>(&v_); }
  const double* PD() const { return std::get_if<double>(&v_); }
  const std::string* PT() const { return std::get_if<std::string>(&v_); }

  // Converting reads; EConvertError when the value cannot be read so. Null reads as 0, false, "".
  int64_t ComoInteiro() const;
  double ComoDecimal() const;
  bool ComoBooleano() const;
  std::string ComoTexto() const;  // numbers as typed back, Booleans "True"/"False"

  // Already in the form a field of that type keeps (null fits every field).
  bool NaFormaDe(TipoCampo t) const {
    switch (v_.index()) {
      case 0: return true;
      case 1: return t == TipoCampo::Booleano;
      case 2: return t == TipoCampo::Inteiro;
      case 3: return t == TipoCampo::Decimal || t == TipoCampo::DataHora;
      default: return t == TipoCampo::Texto || t == TipoCampo::Blob;
    }
  }

  bool operator==(const Valor& o) const = default;

private:
  std::variant<std::monostate, bool, int64_t, double, std::string> v_;
};

// The value in the form a field of that type keeps (numbers from texts, dates from
// "dd/mm/yyyy hh:nn:ss" texts, Booleans from "True"/"False"); EConvertError when it cannot be.
Valor Converter(const Valor& v, TipoCampo tipo);
// A stored value as text for its field type (date-times as "dd/mm/yyyy hh:nn:ss").
std::string TextoDoCampo(const Valor& v, TipoCampo tipo);
// Order of two values already in the form of one field type; null first. semCaixa folds
// the case of texts (accented letters included).
int Comparar(const Valor& a, const Valor& b, TipoCampo tipo, bool semCaixa = false);
// Date-time text as the filters and the screens write it: "dd/mm/yyyy hh:nn:ss",
// "dd/mm/yyyy hh:nn" or "dd/mm/yyyy".
bool LerDataHoraTexto(std::string_view texto, double& dt);

struct DefCampo {
  std::string Nome;
  TipoCampo Tipo = TipoCampo::Texto;
  int32_t Tamanho = 0;  // texts: characters; blobs: largest size in bytes (0: no limit)
  bool Chave = false;
  bool Obrigatorio = false;
  bool SomenteExibicao = false;    // shown, never written back to the server
  bool Calculado = false;          // computed on this side; never in packets or deltas
  bool RegistrarAlteracao = true;  // old and new values go to the change log
  bool SomenteLeitura = false;
  // Display metadata the screens read (the catalogue gives it with the table).
  std::string Rotulo;
  int32_t Largura = -1;  // 0: hidden column; -1: not given
  std::string Formato;
};

// Position of a field by name, letter case ignored; -1 when absent.
int IndiceCampo(const std::vector<DefCampo>& campos, std::string_view nome);

}  // namespace tabelas
