#pragma once
// Contract runtime: the base of every generated struct and array class, the field tables that
// the JSON translation, the serializers and the tools walk, the class registry and the
// serializer interface. Generated units include this header only.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/contrato_base/variant.h"
#include "plataforma/base/excecoes.h"

// An ordinal outside its enumeration, an integer that does not fit its field.
NORVALE_EXCECAO(ERangeError, Exception);

namespace contrato {

class TROComplexType;
class TROArray;
class Serializador;
struct ClasseInfo;

// Kind of a field or of an array element.
enum class Tipo : uint8_t {
  Integer,     // int32_t
  Int64,       // int64_t
  Double,      // double
  DateTime,    // TDateTime (double)
  String,      // std::string, UTF-8 text
  WideString,  // std::string, UTF-8 text (a wide string on the original's wire)
  Utf8String,  // std::string, UTF-8 text
  Bytes,       // std::string holding raw bytes (device payloads)
  Boolean,     // bool
  Enum,        // enumeration with underlying uint8_t
  Variant,     // contrato::Variant
  Struct,      // owned nested struct
  Array,       // owned nested array
};
const char* NomeTipo(Tipo t);
inline bool EhTexto(Tipo t) {
  return t == Tipo::String || t == Tipo::WideString || t == Tipo::Utf8String || t == Tipo::Bytes;
}

struct TipoEnum {
  std::string_view Nome;
  std::span<const std::string_view> Valores;  // value names, prefix included, by ordinal
};
// Descriptor of the Boolean type: ordinals 0 and 1.
extern const TipoEnum kTipoBoolean;

// Kind of a value, with its enumeration or its class where the kind needs one.
struct TipoDado {
  Tipo tipo;
  const TipoEnum* Enum = nullptr;           // Enum (and Boolean: kTipoBoolean)
  const ClasseInfo& (*Classe)() = nullptr;  // Struct and Array
  // Registered name: the enumeration's, the class's, or the kind's.
  std::string_view Nome() const;
};

// One published field. Plain fields are reached through Endereco (the member's address, typed
// by the kind: int32_t, int64_t, double, std::string, bool, uint8_t, Variant); nested ones
// through Obter (the creating getter) and Trocar (swaps the held object with the given one,
// either may be empty; fails with EInvalidCast for an object of another class). Existente gives
// the held nested object, or none, without creating one: what only reads an object (a copy from
// a cache that several threads read at once) must not write into it.
struct CampoInfo {
  std::string_view Nome;
  TipoDado Tipo;
  void* (*Endereco)(TROComplexType&) = nullptr;
  TROComplexType& (*Obter)(TROComplexType&) = nullptr;
  void (*Trocar)(TROComplexType&, std::unique_ptr<TROComplexType>&) = nullptr;
  const TROComplexType* (*Existente)(const TROComplexType&) = nullptr;
};

// Class of a struct or an array: its name, its ancestor, its own fields in declared order,
// and for arrays the element kind.
struct ClasseInfo {
  std::string_view Nome;
  std::string_view Unidade;
  bool EhArray = false;
  const ClasseInfo& (*Pai)() = nullptr;  // ancestor struct; none for roots and arrays
  std::unique_ptr<TROComplexType> (*Criar)() = nullptr;
  std::span<const CampoInfo> Campos;  // own fields
  TipoDado Item{Tipo::Integer};       // arrays: element kind

  // This class or one derived from it?
  bool HerdaDe(const ClasseInfo& outra) const;
  // Every field, the ancestors' first, each class's own in declared order; a name redeclared
  // by a descendant appears once, at the ancestor's place, and is the descendant's field.
  const std::vector<const CampoInfo*>& Publicados() const;
  // The same fields, each name once, in the sorted order of the non-strict serializers.
  const std::vector<const CampoInfo*>& Ordenados() const;
  const CampoInfo* ProcurarCampo(std::string_view nome) const;  // case-insensitive

  mutable std::once_flag fOnce{};
  mutable std::vector<const CampoInfo*> fPublicados{};
  mutable std::vector<const CampoInfo*> fOrdenados{};
};

// Sorted order of field names: letters a-z mapped to upper case, then byte by byte, a prefix
// first. Digits sort before letters, "_" after them.
int CompararNomesCampos(std::string_view a, std::string_view b);

// Base of every contract struct and array.
class TROComplexType {
public:
  TROComplexType() = default;
  TROComplexType(const TROComplexType&) = delete;
  TROComplexType& operator=(const TROComplexType&) = delete;
  virtual ~TROComplexType() = default;

  virtual const ClasseInfo& ClassInfo() const = 0;
  std::string_view ClassName() const { return ClassInfo().Nome; }

  // The base check of every copy: the source must be of this object's class or of one derived
  // from it; else EConvertError "Cannot assign a <source> to a <target>".
  virtual void Assign(const TROComplexType& origem);
  virtual void ReadComplex(Serializador& s) = 0;
  virtual void WriteComplex(Serializador& s) const = 0;
};

// Serializer interface. Names are the fields' (or the element name for array elements);
// indice is the element's position in an array, -1 for fields. Reads start from the current
// value and store what they hand back.
class Serializador {
public:
  virtual ~Serializador() = default;
  virtual bool OrdemEstrita() const = 0;
  // In strict order, names the class whose own fields follow. May be ignored.
  virtual void AvisoClasse(const ClasseInfo& classe) {}
  // Name under which an array element travels.
  virtual std::string_view NomeElemento(const TipoDado& tipo, const void* ref) { return "item"; }

  virtual void LerInteiro(std::string_view nome, int32_t& v, int32_t indice) = 0;
  virtual void LerInt64(std::string_view nome, int64_t& v, int32_t indice) = 0;
  virtual void LerDouble(std::string_view nome, double& v, int32_t indice) = 0;
  virtual void LerDataHora(std::string_view nome, double& v, int32_t indice) = 0;
  virtual void LerEnum(std::string_view nome, const TipoEnum& tipo, uint8_t& v, int32_t indice) = 0;
  virtual void LerTexto(std::string_view nome, Tipo tipo, std::string& v, int32_t indice) = 0;
  virtual void LerVariant(std::string_view nome, Variant& v, int32_t indice) = 0;
  // Struct or array: obj holds the current object (or none); the serializer may replace it
  // with another object of the declared class or a descendant, or with none.
  virtual void LerObjeto(std::string_view nome, const ClasseInfo& declarada, std::unique_ptr<TROComplexType>& obj,
                         int32_t indice) = 0;

  virtual void EscreverInteiro(std::string_view nome, int32_t v, int32_t indice) = 0;
  virtual void EscreverInt64(std::string_view nome, int64_t v, int32_t indice) = 0;
  virtual void EscreverDouble(std::string_view nome, double v, int32_t indice) = 0;
  virtual void EscreverDataHora(std::string_view nome, double v, int32_t indice) = 0;
  virtual void EscreverEnum(std::string_view nome, const TipoEnum& tipo, uint8_t v, int32_t indice) = 0;
  virtual void EscreverTexto(std::string_view nome, Tipo tipo, std::string_view v, int32_t indice) = 0;
  virtual void EscreverVariant(std::string_view nome, const Variant& v, int32_t indice) = 0;
  // obj may be none (an empty array slot).
  virtual void EscreverObjeto(std::string_view nome, const TROComplexType* obj, const ClasseInfo& declarada,
                              int32_t indice) = 0;
};

// The base check of Assign (see TROComplexType::Assign).
void VerificarAtribuicao(const TROComplexType& destino, const TROComplexType& origem);

// Generic members that the generated structs delegate to (walks of the field tables).
void CopiarCampos(TROComplexType& destino, const TROComplexType& origem, const ClasseInfo& nivel);
void LerCampos(TROComplexType& obj, const ClasseInfo& classe, Serializador& s);
void EscreverCampos(const TROComplexType& obj, const ClasseInfo& classe, Serializador& s);
void LerCampo(TROComplexType& obj, const CampoInfo& campo, Serializador& s);
void EscreverCampo(const TROComplexType& obj, const CampoInfo& campo, Serializador& s);
// A published field's value as a variant (Booleans as Booleans, enumerations as numbers).
Variant ValorCampo(const TROComplexType& obj, const CampoInfo& campo);

// Swap of a nested field's object with a generic owner (see CampoInfo::Trocar).
template <class T>
void TrocarAninhado(std::unique_ptr<T>& campo, std::unique_ptr<TROComplexType>& outro) {
  T* novo = nullptr;
  if (outro) {
    novo = dynamic_cast<T*>(outro.get());
    if (!novo) throw EInvalidCast("Invalid class typecast");
    outro.release();
  }
  outro.reset(campo.release());
  campo.reset(novo);
}

template <class T>
std::unique_ptr<TROComplexType> CriarInstancia() {
  return std::make_unique<T>();
}

// Class registry: filled once at start (each unit's Registrar), read from any thread.
// Every class is found as "Unit.Class"; the bare class name finds the first registered class of
// that name (units may share names). A second class under a qualified name already taken fails
// with EROException "Class \"<name>\" is already registered"; registering the same class again
// does nothing.
void RegistrarClasse(const ClasseInfo& classe);
void DesregistrarClasse(const ClasseInfo& classe);
// Lookup of "Class" or "Unit.Class" without regard to case; nullptr when unknown.
const ClasseInfo* ProcurarClasse(std::string_view nome);
std::vector<const ClasseInfo*> ClassesRegistradas();
// New empty instance of a registered class; EROException when the name is unknown.
std::unique_ptr<TROComplexType> CriarPorNome(std::string_view nome);

// Exception registry: a server error carried back under a registered class name (a remote
// call's error class, a SOAP fault code) is raised as that class, not as the generic error.
using LancadorExcecao = void (*)(const std::string& mensagem);
void RegistrarExcecao(const std::string& classe, LancadorExcecao lancar);
void DesregistrarExcecao(const std::string& classe);
// The registered raiser of the class; nullptr when none.
LancadorExcecao ProcurarExcecao(const std::string& classe);

}  // namespace contrato

#include "plataforma/contrato_base/array.h"
