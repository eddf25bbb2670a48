#include "plataforma/http/xml_soap.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"

namespace plataforma::http {

using contrato::ClasseInfo;
using contrato::TROComplexType;

namespace {

bool IguaisSemCaixa(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string_view Aparado(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
    t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
    t.remove_suffix(1);
  return t;
}

template <class T>
T LerNumero(std::string_view texto, std::string_view nome) {
  texto = Aparado(texto);
  if (texto.empty()) return T{};
  if (texto.front() == '+') texto.remove_prefix(1);
  T v{};
  auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
  if (erro == std::errc::result_out_of_range) throw ERangeError("Range check error");
  if (erro != std::errc() || fim != texto.data() + texto.size())
    throw EConvertError(fmt::format("'{}' is not a valid value for {}", texto, nome));
  return v;
}

}  // namespace

std::string_view NomeLocal(const char* nome) {
  const char* p = std::strchr(nome, ':');
  return p ? std::string_view(p + 1) : std::string_view(nome);
}

std::string TextoDouble(double v) {
  char b[40];
  int n = std::snprintf(b, sizeof b, "%.15g", v);  // the C locale's point; no grouping
  std::string s(b, static_cast<size_t>(n));
  if (s == "-0") s = "0";
  return s;
}

std::string TextoDataHora(double v) {
  plataforma::PartesDataHora p = plataforma::Decodificar(v);
  char b[32];
  auto r = fmt::format_to_n(b, sizeof b, "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", p.ano, p.mes, p.dia, p.hora, p.minuto,
                            p.segundo);
  return std::string(b, r.size < sizeof b ? r.size : sizeof b);
}

double LerTextoDataHora(std::string_view texto) {
  texto = Aparado(texto);
  if (texto.empty()) return 0;
  // Whatever follows the seconds (a fraction, a zone) is the service's and left unread.
  if (texto.size() >= 19) {
    if (auto v = plataforma::LerDataHora("yyyy-mm-ddThh:nn:ss", texto.substr(0, 19))) return *v;
  } else if (texto.size() == 10) {
    if (auto v = plataforma::LerDataHora("yyyy-mm-dd", texto)) return *v;
  }
  throw EConvertError(fmt::format("'{}' is not a valid date and time", texto));
}

std::string_view NomeValorEnum(const contrato::TipoEnum& tipo, uint8_t v) {
  if (v >= tipo.Valores.size()) throw ERangeError("Range check error");
  std::string_view n = tipo.Valores[v];
  if (n.size() > tipo.Nome.size() && n.substr(0, tipo.Nome.size()) == tipo.Nome && n[tipo.Nome.size()] == '_')
    n.remove_prefix(tipo.Nome.size() + 1);
  return n;
}

// ---- writing ----

EscritorXml::EscritorXml(pugi::xml_node no, std::string_view prefixo, bool ordemEstrita)
    : fNo(no), fEstrita(ordemEstrita) {
  if (!prefixo.empty()) {
    fPrefixo.assign(prefixo);
    fPrefixo += ':';
  }
}

std::string_view EscritorXml::NomeElemento(const contrato::TipoDado& tipo, const void* ref) {
  switch (tipo.tipo) {
    case contrato::Tipo::Struct:
    case contrato::Tipo::Array:
      if (ref) return static_cast<const TROComplexType*>(ref)->ClassName();
      return tipo.Classe().Nome;
    case contrato::Tipo::Integer: return "int";
    case contrato::Tipo::Int64: return "long";
    case contrato::Tipo::Double: return "double";
    case contrato::Tipo::DateTime: return "dateTime";
    case contrato::Tipo::Boolean: return "boolean";
    case contrato::Tipo::Enum: return tipo.Enum->Nome;
    case contrato::Tipo::Variant: return "anyType";
    default: return "string";
  }
}

pugi::xml_node EscritorXml::Filho(std::string_view nome) {
  fNome.assign(fPrefixo);
  fNome.append(nome);
  return fNo.append_child(fNome.c_str());
}

void EscritorXml::Valor(std::string_view nome, std::string_view texto) {
  pugi::xml_node n = Filho(nome);
  if (!texto.empty()) n.append_child(pugi::node_pcdata).set_value(texto.data(), texto.size());
}

void EscritorXml::EscreverInteiro(std::string_view nome, int32_t v, int32_t) {
  char b[16];
  auto r = std::to_chars(b, b + sizeof b, v);
  Valor(nome, std::string_view(b, static_cast<size_t>(r.ptr - b)));
}
void EscritorXml::EscreverInt64(std::string_view nome, int64_t v, int32_t) {
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  Valor(nome, std::string_view(b, static_cast<size_t>(r.ptr - b)));
}
void EscritorXml::EscreverDouble(std::string_view nome, double v, int32_t) { Valor(nome, TextoDouble(v)); }
void EscritorXml::EscreverDataHora(std::string_view nome, double v, int32_t) { Valor(nome, TextoDataHora(v)); }
void EscritorXml::EscreverEnum(std::string_view nome, const contrato::TipoEnum& tipo, uint8_t v, int32_t) {
  if (&tipo == &contrato::kTipoBoolean)
    Valor(nome, v ? "true" : "false");
  else
    Valor(nome, NomeValorEnum(tipo, v));
}
void EscritorXml::EscreverTexto(std::string_view nome, contrato::Tipo, std::string_view v, int32_t) { Valor(nome, v); }
void EscritorXml::EscreverVariant(std::string_view nome, const contrato::Variant& v, int32_t) {
  Valor(nome, v.Texto());
}
void EscritorXml::EscreverObjeto(std::string_view nome, const TROComplexType* obj, const ClasseInfo&, int32_t) {
  pugi::xml_node n = Filho(nome);
  if (!obj) return;  // an empty array slot: an empty element
  EscritorXml filho(n, {}, fEstrita);
  filho.fPrefixo = fPrefixo;
  obj->WriteComplex(filho);
}

void EscritorXml::Escrever(std::string_view nome, const TROComplexType& obj) {
  EscreverObjeto(nome, &obj, obj.ClassInfo(), -1);
}

// A writer reads nothing.
void EscritorXml::LerInteiro(std::string_view, int32_t&, int32_t) {}
void EscritorXml::LerInt64(std::string_view, int64_t&, int32_t) {}
void EscritorXml::LerDouble(std::string_view, double&, int32_t) {}
void EscritorXml::LerDataHora(std::string_view, double&, int32_t) {}
void EscritorXml::LerEnum(std::string_view, const contrato::TipoEnum&, uint8_t&, int32_t) {}
void EscritorXml::LerTexto(std::string_view, contrato::Tipo, std::string&, int32_t) {}
void EscritorXml::LerVariant(std::string_view, contrato::Variant&, int32_t) {}
void EscritorXml::LerObjeto(std::string_view, const ClasseInfo&, std::unique_ptr<TROComplexType>&, int32_t) {}

// ---- writing as text ----

EscritorXmlTexto::EscritorXmlTexto(std::string& saida, std::string_view prefixo, bool ordemEstrita)
    : fSaida(saida), fEstrita(ordemEstrita) {
  if (!prefixo.empty()) {
    fPrefixo.assign(prefixo);
    fPrefixo += ':';
  }
}

std::string_view EscritorXmlTexto::NomeElemento(const contrato::TipoDado& tipo, const void* ref) {
  pugi::xml_node nada;
  return EscritorXml(nada, {}).NomeElemento(tipo, ref);
}

void EscritorXmlTexto::Abrir(std::string_view nome) {
  fSaida += '<';
  fSaida += fPrefixo;
  fSaida += nome;
  fSaida += '>';
}

void EscritorXmlTexto::Fechar(std::string_view nome) {
  fSaida += "</";
  fSaida += fPrefixo;
  fSaida += nome;
  fSaida += '>';
}

void EscritorXmlTexto::Valor(std::string_view nome, std::string_view texto, bool escapar) {
  if (texto.empty()) {
    fSaida += '<';
    fSaida += fPrefixo;
    fSaida += nome;
    fSaida += "/>";
    return;
  }
  Abrir(nome);
  if (!escapar || texto.find_first_of("&<>") == std::string_view::npos) {
    fSaida += texto;
  } else {
    for (char c : texto) switch (c) {
        case '&': fSaida += "&amp;"; break;
        case '<': fSaida += "&lt;"; break;
        case '>': fSaida += "&gt;"; break;
        default: fSaida += c;
      }
  }
  Fechar(nome);
}

void EscritorXmlTexto::EscreverInteiro(std::string_view nome, int32_t v, int32_t) {
  char b[16];
  auto r = std::to_chars(b, b + sizeof b, v);
  Valor(nome, std::string_view(b, static_cast<size_t>(r.ptr - b)), false);
}
void EscritorXmlTexto::EscreverInt64(std::string_view nome, int64_t v, int32_t) {
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  Valor(nome, std::string_view(b, static_cast<size_t>(r.ptr - b)), false);
}
void EscritorXmlTexto::EscreverDouble(std::string_view nome, double v, int32_t) { Valor(nome, TextoDouble(v), false); }
void EscritorXmlTexto::EscreverDataHora(std::string_view nome, double v, int32_t) {
  Valor(nome, TextoDataHora(v), false);
}
void EscritorXmlTexto::EscreverEnum(std::string_view nome, const contrato::TipoEnum& tipo, uint8_t v, int32_t) {
  if (&tipo == &contrato::kTipoBoolean)
    Valor(nome, v ? "true" : "false", false);
  else
    Valor(nome, NomeValorEnum(tipo, v), true);
}
void EscritorXmlTexto::EscreverTexto(std::string_view nome, contrato::Tipo, std::string_view v, int32_t) {
  Valor(nome, v, true);
}
void EscritorXmlTexto::EscreverVariant(std::string_view nome, const contrato::Variant& v, int32_t) {
  Valor(nome, v.Texto(), true);
}
void EscritorXmlTexto::EscreverObjeto(std::string_view nome, const TROComplexType* obj, const ClasseInfo&, int32_t) {
  if (!obj) {
    Valor(nome, {}, false);
    return;
  }
  // The name may point into a caller's scratch; copy it before the nested writes.
  std::string n(nome);
  Abrir(n);
  obj->WriteComplex(*this);
  Fechar(n);
}

void EscritorXmlTexto::Escrever(std::string_view nome, const TROComplexType& obj) {
  EscreverObjeto(nome, &obj, obj.ClassInfo(), -1);
}

// ---- reading ----

LeitorXml::LeitorXml(pugi::xml_node no, bool ordemEstrita) : fNo(no), fEstrita(ordemEstrita) {}

pugi::xml_node LeitorXml::Procurar(pugi::xml_node pai, std::string_view nome) {
  for (pugi::xml_node n = pai.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element && IguaisSemCaixa(NomeLocal(n.name()), nome)) return n;
  return {};
}

pugi::xml_node LeitorXml::Elemento(std::string_view nome, int32_t indice) {
  if (indice >= 0) {
    // Array elements come one per element child, in order, whatever their names.
    pugi::xml_node n = (fIndiceItem >= 0 && indice == fIndiceItem + 1) ? fItem.next_sibling() : fNo.first_child();
    int32_t k = (fIndiceItem >= 0 && indice == fIndiceItem + 1) ? indice : 0;
    for (; n; n = n.next_sibling()) {
      if (n.type() != pugi::node_element) continue;
      if (k == indice) break;
      ++k;
    }
    fItem = n;
    fIndiceItem = n ? indice : -1;
    return n;
  }
  if (!fListados) {
    fListados = true;
    for (pugi::xml_node n = fNo.first_child(); n; n = n.next_sibling())
      if (n.type() == pugi::node_element) fFilhos.push_back({NomeLocal(n.name()), n});
  }
  // Fields usually come in the order they are asked for: search from after the last one found,
  // then from the start.
  const size_t total = fFilhos.size();
  for (size_t k = 0; k < total; ++k) {
    const size_t i = (fCursor + k) % total;
    if (IguaisSemCaixa(fFilhos[i].nome, nome)) {
      fCursor = i + 1;
      return fFilhos[i].no;
    }
  }
  return {};
}

void LeitorXml::LerInteiro(std::string_view nome, int32_t& v, int32_t indice) {
  pugi::xml_node n = Elemento(nome, indice);
  v = n ? LerNumero<int32_t>(n.child_value(), nome) : 0;
}
void LeitorXml::LerInt64(std::string_view nome, int64_t& v, int32_t indice) {
  pugi::xml_node n = Elemento(nome, indice);
  v = n ? LerNumero<int64_t>(n.child_value(), nome) : 0;
}
void LeitorXml::LerDouble(std::string_view nome, double& v, int32_t indice) {
  pugi::xml_node n = Elemento(nome, indice);
  v = n ? LerNumero<double>(n.child_value(), nome) : 0;
}
void LeitorXml::LerDataHora(std::string_view nome, double& v, int32_t indice) {
  pugi::xml_node n = Elemento(nome, indice);
  v = n ? LerTextoDataHora(n.child_value()) : 0;
}
void LeitorXml::LerEnum(std::string_view nome, const contrato::TipoEnum& tipo, uint8_t& v, int32_t indice) {
  pugi::xml_node n = Elemento(nome, indice);
  v = 0;
  if (!n) return;
  std::string_view t = Aparado(n.child_value());
  if (t.empty()) return;
  if (&tipo == &contrato::kTipoBoolean) {
    if (IguaisSemCaixa(t, "true") || t == "1")
      v = 1;
    else if (!(IguaisSemCaixa(t, "false") || t == "0"))
      throw EConvertError(fmt::format("'{}' is not a valid Boolean value", t));
    return;
  }
  for (size_t i = 0; i < tipo.Valores.size(); ++i)
    if (IguaisSemCaixa(t, NomeValorEnum(tipo, static_cast<uint8_t>(i))) || IguaisSemCaixa(t, tipo.Valores[i])) {
      v = static_cast<uint8_t>(i);
      return;
    }
  throw EConvertError(fmt::format("'{}' is not a value of {}", t, tipo.Nome));
}
void LeitorXml::LerTexto(std::string_view nome, contrato::Tipo, std::string& v, int32_t indice) {
  pugi::xml_node n = Elemento(nome, indice);
  if (n)
    v.assign(n.child_value());
  else
    v.clear();
}
void LeitorXml::LerVariant(std::string_view nome, contrato::Variant& v, int32_t indice) {
  pugi::xml_node n = Elemento(nome, indice);
  v = n ? contrato::Variant(std::string(n.child_value())) : contrato::Variant();
}

void LeitorXml::Preencher(pugi::xml_node no, TROComplexType& obj, bool estrita) {
  if (auto* a = dynamic_cast<contrato::TROArray*>(&obj)) {
    int32_t n = 0;
    for (pugi::xml_node c = no.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) ++n;
    a->Clear();
    a->Resize(n);
  }
  LeitorXml filho(no, estrita);
  obj.ReadComplex(filho);
}

void LeitorXml::LerObjeto(std::string_view nome, const ClasseInfo& declarada, std::unique_ptr<TROComplexType>& obj,
                          int32_t indice) {
  pugi::xml_node n = Elemento(nome, indice);
  if (!n) {
    obj.reset();
    return;
  }
  if (!obj) obj = declarada.Criar();
  Preencher(n, *obj, fEstrita);
}

std::unique_ptr<TROComplexType> LeitorXml::Ler(pugi::xml_node no, const ClasseInfo& classe, bool ordemEstrita) {
  auto obj = classe.Criar();
  Preencher(no, *obj, ordemEstrita);
  return obj;
}

// A reader writes nothing.
void LeitorXml::EscreverInteiro(std::string_view, int32_t, int32_t) {}
void LeitorXml::EscreverInt64(std::string_view, int64_t, int32_t) {}
void LeitorXml::EscreverDouble(std::string_view, double, int32_t) {}
void LeitorXml::EscreverDataHora(std::string_view, double, int32_t) {}
void LeitorXml::EscreverEnum(std::string_view, const contrato::TipoEnum&, uint8_t, int32_t) {}
void LeitorXml::EscreverTexto(std::string_view, contrato::Tipo, std::string_view, int32_t) {}
void LeitorXml::EscreverVariant(std::string_view, const contrato::Variant&, int32_t) {}
void LeitorXml::EscreverObjeto(std::string_view, const TROComplexType*, const ClasseInfo&, int32_t) {}

}  // namespace plataforma::http
