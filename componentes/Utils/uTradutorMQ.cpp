#include "componentes/Utils/uTradutorMQ.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/texto.h"

using contrato::CampoInfo;
using contrato::ClasseInfo;
using contrato::Tipo;
using contrato::TROArray;
using contrato::TROComplexType;
using contrato::Variant;
using plataforma::json::Escritor;
using plataforma::json::Json;

namespace {

bool NomeDeData(std::string_view nome) {
  for (size_t i = 0; i + 4 <= nome.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (up(nome[i]) == 'D' && up(nome[i + 1]) == 'A' && up(nome[i + 2]) == 'T' && up(nome[i + 3]) == 'A') return true;
  }
  return false;
}

void EscreverStruct(std::string_view nome, TROComplexType& obj, Escritor& alvo, bool datas);

// The member named nome in an object, nothing in a list.
inline void NomeSeObjeto(Escritor& alvo, std::string_view nome) {
  if (alvo.EmObjeto()) alvo.Nome(nome);
}

void EscreverCampo(TROComplexType& obj, const CampoInfo& f, Escritor& e, bool datas) {
  void* p = f.Endereco ? f.Endereco(obj) : nullptr;
  switch (f.Tipo.tipo) {
    case Tipo::Array: {
      auto& a = static_cast<TROArray&>(f.Obter(obj));
      e.Nome(f.Nome);
      e.AbrirLista();
      CriarListaJSon(f.Nome, a, e, datas);
      e.FecharLista();
      return;
    }
    case Tipo::Struct: EscreverStruct(f.Nome, f.Obter(obj), e, datas); return;
    case Tipo::Variant:
      e.Nome(f.Nome);
      e.Texto(static_cast<Variant*>(p)->Texto());
      return;
    case Tipo::Enum: {
      char buf[4];
      auto r = std::to_chars(buf, buf + sizeof buf, *static_cast<uint8_t*>(p));
      e.Nome(f.Nome);
      e.Texto(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
      return;
    }
    case Tipo::Boolean:
      e.Nome(f.Nome);
      e.Texto(*static_cast<bool*>(p) ? "True" : "False");
      return;
    case Tipo::String:
    case Tipo::WideString:
    case Tipo::Utf8String:
      e.Nome(f.Nome);
      e.Texto(*static_cast<std::string*>(p));
      return;
    case Tipo::Bytes:
      e.Nome(f.Nome);
      e.TextoCp1252(*static_cast<std::string*>(p));
      return;
    case Tipo::Int64:
      e.Nome(f.Nome);
      e.Numero(static_cast<double>(*static_cast<int64_t*>(p)));
      return;
    case Tipo::Integer:
      e.Nome(f.Nome);
      e.Inteiro(*static_cast<int32_t*>(p));
      return;
    case Tipo::Double:
    case Tipo::DateTime: {
      double v = *static_cast<double*>(p);
      e.Nome(f.Nome);
      if (datas && NomeDeData(f.Nome))
        e.Texto(plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", v));
      else
        e.Numero(v);
      return;
    }
  }
}

void EscreverStruct(std::string_view nome, TROComplexType& obj, Escritor& alvo, bool datas) {
  NomeSeObjeto(alvo, nome);
  alvo.AbrirObjeto();
  for (const CampoInfo* f : obj.ClassInfo().Publicados()) EscreverCampo(obj, *f, alvo, datas);
  alvo.FecharObjeto();
}

// ---- reading ----

[[noreturn]] void ErroRange() { throw ERangeError("Range check error"); }

int32_t ParaInt32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) ErroRange();
  return static_cast<int32_t>(v);
}
int64_t ParaInt64(double v) {
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) ErroRange();
  return static_cast<int64_t>(v);
}

// Boolean and enumeration members travel as text: an integer text is the ordinal, a Boolean
// text ("True"/"False" in any case, or a number, non-zero true) is 1 or 0, anything else 0.
uint8_t LerOrdinal(const Json* v, size_t quantos) {
  if (!v) return 0;
  std::string t = plataforma::json::ComoTexto(*v);
  long long n;
  if (plataforma::LerInteiro(t, n)) {
    if (n < 0 || static_cast<unsigned long long>(n) >= quantos) ErroRange();
    return static_cast<uint8_t>(n);
  }
  if (plataforma::IgualAsciiSemCaixa(t, "true")) return 1;
  if (plataforma::IgualAsciiSemCaixa(t, "false")) return 0;
  if (!t.empty()) {
    char* fim = nullptr;
    double d = std::strtod(t.c_str(), &fim);
    if (fim && *fim == '\0' && fim != t.c_str()) return d != 0 ? 1 : 0;
  }
  return 0;
}

void LerStruct(const Json& json, TROComplexType& obj);

void LerCampo(const Json* v, TROComplexType& obj, const CampoInfo& f) {
  using plataforma::json::ComoNumero;
  using plataforma::json::ComoTexto;
  switch (f.Tipo.tipo) {
    case Tipo::Integer: *static_cast<int32_t*>(f.Endereco(obj)) = v ? ParaInt32(std::trunc(ComoNumero(*v))) : 0; return;
    case Tipo::Int64: *static_cast<int64_t*>(f.Endereco(obj)) = v ? ParaInt64(std::trunc(ComoNumero(*v))) : 0; return;
    case Tipo::Double:
    case Tipo::DateTime: *static_cast<double*>(f.Endereco(obj)) = v ? ComoNumero(*v) : 0; return;
    case Tipo::String:
    case Tipo::WideString:
    case Tipo::Utf8String: *static_cast<std::string*>(f.Endereco(obj)) = v ? ComoTexto(*v) : std::string(); return;
    case Tipo::Bytes:
      *static_cast<std::string*>(f.Endereco(obj)) = v ? plataforma::Utf8ParaCp1252(ComoTexto(*v)) : std::string();
      return;
    case Tipo::Boolean: *static_cast<bool*>(f.Endereco(obj)) = LerOrdinal(v, 2) != 0; return;
    case Tipo::Enum: *static_cast<uint8_t*>(f.Endereco(obj)) = LerOrdinal(v, f.Tipo.Enum->Valores.size()); return;
    case Tipo::Variant: *static_cast<Variant*>(f.Endereco(obj)) = Variant(v ? ComoTexto(*v) : std::string()); return;
    case Tipo::Array:
      // Bodies made by the framework always carry the list; a missing one leaves the field alone.
      if (!v || v->is_null()) return;
      if (!v->is_array()) plataforma::json::ErroTipo();
      if (!v->empty()) CriarListaRO(*v, static_cast<TROArray&>(f.Obter(obj)));
      return;
    case Tipo::Struct:
      if (!v || v->is_null()) return;
      if (!v->is_object()) plataforma::json::ErroTipo();
      LerStruct(*v, f.Obter(obj));
      return;
  }
}

void LerStruct(const Json& json, TROComplexType& obj) {
  if (!json.is_object()) plataforma::json::ErroTipo();
  const auto& membros = json.get_ref<const Json::object_t&>();
  const size_t n = membros.size();
  size_t cursor = 0;  // bodies usually hold the members in field order: search from the last hit
  for (const CampoInfo* f : obj.ClassInfo().Publicados()) {
    const Json* v = nullptr;
    for (size_t k = 0; k < n; ++k) {
      size_t i = cursor + k < n ? cursor + k : cursor + k - n;
      const auto& m = *(membros.begin() + static_cast<std::ptrdiff_t>(i));
      if (m.first == f->Nome) {
        v = &m.second;
        cursor = i + 1 < n ? i + 1 : 0;
        break;
      }
    }
    LerCampo(v, obj, *f);
  }
}

bool TextoParaNumero(const std::string& s, double& d) {
  if (s.empty()) return false;
  char* fim = nullptr;
  d = std::strtod(s.c_str(), &fim);
  return fim && fim != s.c_str() && *fim == '\0';
}

[[noreturn]] void ErroConversao(const Json& v, const char* para) {
  const char* de = v.is_null() ? "Null" : v.is_string() ? "String" : v.is_boolean() ? "Boolean" : "Object";
  throw EConvertError(fmt::format("Could not convert variant of type ({}) into type ({})", de, para));
}

// A list element as a number: numbers as they are, texts holding a number converted; Booleans
// as the platform's variants convert them (true is -1).
double ElementoNumero(const Json& v, const char* para) {
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? -1 : 0;
  double d;
  if (v.is_string() && TextoParaNumero(v.get_ref<const std::string&>(), d)) return d;
  ErroConversao(v, para);
}

std::string ElementoTexto(const Json& v) {
  if (v.is_string()) return v.get_ref<const std::string&>();
  if (v.is_number()) return plataforma::json::TextoNumero(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
  if (v.is_null()) return {};
  plataforma::json::ErroTipo();
}

void LerElemento(const Json& v, TROArray& a, int32_t i) {
  const contrato::TipoDado& t = a.GetItemType();
  void* ref = a.GetItemRef(i);
  switch (t.tipo) {
    case Tipo::Struct: LerStruct(v, *static_cast<TROComplexType*>(ref)); return;
    case Tipo::Integer: {
      // Rounded to the nearest integer, halves to even.
      double d = std::nearbyint(ElementoNumero(v, "Integer"));
      *static_cast<int32_t*>(ref) = ParaInt32(d);
      return;
    }
    case Tipo::Int64: *static_cast<int64_t*>(ref) = ParaInt64(std::nearbyint(ElementoNumero(v, "Int64"))); return;
    case Tipo::Double:
    case Tipo::DateTime: *static_cast<double*>(ref) = ElementoNumero(v, "Double"); return;
    case Tipo::String:
    case Tipo::WideString:
    case Tipo::Utf8String: *static_cast<std::string*>(ref) = ElementoTexto(v); return;
    case Tipo::Variant: {
      Variant& x = *static_cast<Variant*>(ref);
      if (v.is_string())
        x = Variant(v.get_ref<const std::string&>());
      else if (v.is_number())
        x = Variant(v.get<double>());
      else if (v.is_boolean())
        x = Variant(v.get<bool>());
      else if (v.is_null())
        x = Variant::Nulo();
      else
        plataforma::json::ErroTipo();
      return;
    }
    default: return;  // other element kinds do not travel in bodies: left at their empty value
  }
}

}  // namespace

void ObjetoToJSon(std::string_view nome, const TROComplexType& objeto, Escritor& alvo, bool datasComoTexto) {
  auto& obj = const_cast<TROComplexType&>(objeto);  // getters create nested objects
  if (obj.ClassInfo().EhArray) {
    NomeSeObjeto(alvo, nome);
    alvo.AbrirLista();
    CriarListaJSon({}, static_cast<TROArray&>(obj), alvo, datasComoTexto);
    alvo.FecharLista();
    return;
  }
  EscreverStruct(nome, obj, alvo, datasComoTexto);
}

void CriarListaJSon(std::string_view nome, const TROArray& arrayc, Escritor& e, bool datas) {
  auto& a = const_cast<TROArray&>(arrayc);
  const contrato::TipoDado& t = a.GetItemType();
  const int32_t n = a.GetCount();
  for (int32_t i = 0; i < n; ++i) {
    void* ref = a.GetItemRef(i);
    switch (t.tipo) {
      case Tipo::Integer: e.Inteiro(*static_cast<int32_t*>(ref)); break;
      case Tipo::Int64: e.Numero(static_cast<double>(*static_cast<int64_t*>(ref))); break;
      case Tipo::Double:
      case Tipo::DateTime: e.Numero(*static_cast<double*>(ref)); break;
      case Tipo::String:
      case Tipo::WideString:
      case Tipo::Utf8String: e.Texto(*static_cast<std::string*>(ref)); break;
      case Tipo::Variant: e.Texto(static_cast<Variant*>(ref)->Texto()); break;
      case Tipo::Struct: {
        auto* el = static_cast<TROComplexType*>(ref);
        // An empty slot travels as an empty element, as the receiving side would create it.
        if (el)
          EscreverStruct(nome, *el, e, datas);
        else {
          auto vazio = t.Classe().Criar();
          EscreverStruct(nome, *vazio, e, datas);
        }
        break;
      }
      default: return;  // a kind that does not travel in bodies ends the walk
    }
  }
}

std::unique_ptr<TROComplexType> JsonToObjetoRO(const Json* valor, const ClasseInfo& classe) {
  if (!valor) return nullptr;
  auto obj = classe.Criar();
  if (classe.EhArray) {
    if (!valor->is_array()) plataforma::json::ErroTipo();
    CriarListaRO(*valor, static_cast<TROArray&>(*obj));
  } else {
    LerStruct(*valor, *obj);
  }
  return obj;
}

void CriarListaRO(const Json& lista, TROArray& array) {
  if (!lista.is_array()) plataforma::json::ErroTipo();
  const auto& itens = lista.get_ref<const Json::array_t&>();
  array.Resize(static_cast<int32_t>(itens.size()));
  for (size_t i = 0; i < itens.size(); ++i) {
    try {
      LerElemento(itens[i], array, static_cast<int32_t>(i));
    } catch (const Exception& e) {
      // A list must not come back half filled as if it were whole: name the element.
      throw EConvertError(fmt::format("{}: elemento {}: {}", array.ClassName(), i, e.what()));
    }
  }
}

const std::vector<const CampoInfo*>& RecuperarPropriedadesObjeto(const TROComplexType& objeto) {
  return objeto.ClassInfo().Publicados();
}
