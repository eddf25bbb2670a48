#include "plataforma/contrato_base/binario.h"

#include "plataforma/base/texto.h"

#include <cstring>

#include <fmt/format.h>

namespace contrato {

namespace {
enum TagVariant : uint8_t { kVazio, kNulo, kInteiro, kReal, kTexto, kDataHora, kBooleano };

template <class T>
void Acrescentar(std::string& d, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));  // the build targets little-endian machines only
  d.append(b, sizeof(T));
}
void AcrescentarTexto(std::string& d, std::string_view s) {
  Acrescentar<int32_t>(d, static_cast<int32_t>(s.size()));
  d.append(s);
}
[[noreturn]] void Malformado(const char* o_que) {
  throw EROException(fmt::format("Malformed binary message: {}", o_que));
}
}  // namespace

void EscritorBinario::Proibido() { throw EROException("Binary writer cannot read"); }
void LeitorBinario::Proibido() { throw EROException("Binary reader cannot write"); }

void EscritorBinario::EscreverInteiro(std::string_view, int32_t v, int32_t) { Acrescentar(fSaida, v); }
void EscritorBinario::EscreverInt64(std::string_view, int64_t v, int32_t) { Acrescentar(fSaida, v); }
void EscritorBinario::EscreverDouble(std::string_view, double v, int32_t) { Acrescentar(fSaida, v); }
void EscritorBinario::EscreverDataHora(std::string_view, double v, int32_t) { Acrescentar(fSaida, v); }
void EscritorBinario::EscreverEnum(std::string_view, const TipoEnum&, uint8_t v, int32_t) {
  fSaida.push_back(static_cast<char>(v));
}
void EscritorBinario::EscreverTexto(std::string_view, Tipo, std::string_view v, int32_t) {
  AcrescentarTexto(fSaida, v);
}

void EscritorBinario::EscreverVariant(std::string_view, const Variant& v, int32_t) {
  switch (v.tipo()) {
    case Variant::Tipo::Vazio: fSaida.push_back(kVazio); break;
    case Variant::Tipo::Nulo: fSaida.push_back(kNulo); break;
    case Variant::Tipo::Inteiro:
      fSaida.push_back(kInteiro);
      Acrescentar(fSaida, v.Inteiro());
      break;
    case Variant::Tipo::Real:
      fSaida.push_back(kReal);
      Acrescentar(fSaida, v.Real());
      break;
    case Variant::Tipo::DataHora:
      fSaida.push_back(kDataHora);
      Acrescentar(fSaida, v.Real());
      break;
    case Variant::Tipo::Texto:
      fSaida.push_back(kTexto);
      AcrescentarTexto(fSaida, v.TextoBruto());
      break;
    case Variant::Tipo::Booleano:
      fSaida.push_back(kBooleano);
      fSaida.push_back(v.Booleano() ? 1 : 0);
      break;
  }
}

void EscritorBinario::EscreverObjeto(std::string_view, const TROComplexType* obj, const ClasseInfo& declarada,
                                     int32_t) {
  if (!obj) {
    fSaida.push_back(0);
    return;
  }
  fSaida.push_back(1);
  if (declarada.EhArray) {
    auto& a = static_cast<const TROArray&>(*obj);
    Acrescentar<int32_t>(fSaida, a.GetCount());
  } else {
    AcrescentarTexto(fSaida, obj->ClassName());  // a descendant may travel where its ancestor is declared
  }
  obj->WriteComplex(*this);
}

const char* LeitorBinario::Tomar(size_t n) {
  if (fDados.size() - fPos < n) Malformado("truncated");
  const char* p = fDados.data() + fPos;
  fPos += n;
  return p;
}

template <class T>
T LeitorBinario::LerBruto() {
  T v;
  std::memcpy(&v, Tomar(sizeof(T)), sizeof(T));
  return v;
}

void LeitorBinario::LerInteiro(std::string_view, int32_t& v, int32_t) { v = LerBruto<int32_t>(); }
void LeitorBinario::LerInt64(std::string_view, int64_t& v, int32_t) { v = LerBruto<int64_t>(); }
void LeitorBinario::LerDouble(std::string_view, double& v, int32_t) { v = LerBruto<double>(); }
void LeitorBinario::LerDataHora(std::string_view, double& v, int32_t) { v = LerBruto<double>(); }
void LeitorBinario::LerEnum(std::string_view, const TipoEnum& tipo, uint8_t& v, int32_t) {
  uint8_t o = LerBruto<uint8_t>();
  if (o >= tipo.Valores.size()) Malformado("enumeration ordinal out of range");
  v = o;
}
void LeitorBinario::LerTexto(std::string_view, Tipo, std::string& v, int32_t) {
  int32_t n = LerBruto<int32_t>();
  if (n < 0) Malformado("negative length");
  v.assign(Tomar(static_cast<size_t>(n)), static_cast<size_t>(n));
}

void LeitorBinario::LerVariant(std::string_view, Variant& v, int32_t) {
  switch (LerBruto<uint8_t>()) {
    case kVazio: v = Variant(); break;
    case kNulo: v = Variant::Nulo(); break;
    case kInteiro: v = Variant(LerBruto<int64_t>()); break;
    case kReal: v = Variant(LerBruto<double>()); break;
    case kDataHora: v = Variant::DeDataHora(LerBruto<double>()); break;
    case kTexto: {
      std::string s;
      LerTexto({}, Tipo::String, s, -1);
      v = Variant(std::move(s));
      break;
    }
    case kBooleano: v = Variant(LerBruto<uint8_t>() != 0); break;
    default: Malformado("unknown variant tag");
  }
}

void LeitorBinario::LerObjeto(std::string_view, const ClasseInfo& declarada, std::unique_ptr<TROComplexType>& obj,
                              int32_t) {
  uint8_t presente = LerBruto<uint8_t>();
  if (presente == 0) {
    obj.reset();
    return;
  }
  if (presente != 1) Malformado("bad presence flag");
  // Recursive types (trees) could otherwise nest as deep as a hostile message likes.
  if (fProfundidade >= 256) Malformado("nesting too deep");
  struct Nivel {
    int& p;
    explicit Nivel(int& x) : p(x) { ++p; }
    ~Nivel() { --p; }
  } nivel(fProfundidade);
  std::unique_ptr<TROComplexType> novo;
  if (declarada.EhArray) {
    int32_t n = LerBruto<int32_t>();
    // Every element takes at least one byte: a count beyond the data left is malformed.
    if (n < 0 || static_cast<size_t>(n) > fDados.size() - fPos) Malformado("bad element count");
    novo = declarada.Criar();
    auto& a = static_cast<TROArray&>(*novo);
    if (const ClasseInfo* elemento = a.GetItemClass()) {
      // Struct elements: sizing the whole array first would make one empty element per byte of
      // the count's promise (an absent element is one byte), a hundredfold the message in memory
      // before a single element is read. The array grows by batches instead, each batch's empty
      // elements replaced by what is read, so what is held stays in step with what has come.
      constexpr int32_t kLote = 1024;
      for (int32_t i = 0; i < n;) {
        const int32_t ate = n - i > kLote ? i + kLote : n;
        a.Resize(ate);
        for (; i < ate; ++i) {
          std::unique_ptr<TROComplexType> item;
          LerObjeto({}, *elemento, item, i);
          a.SetItemRef(i, std::move(item));
        }
      }
      obj = std::move(novo);
      return;
    }
    a.Resize(n);
  } else {
    std::string nomeClasse;
    LerTexto({}, Tipo::String, nomeClasse, -1);
    // The wire carries the bare class name; units may share names, so the declared class's own
    // unit is asked first (a descendant is declared beside its ancestor or in a unit that imports it).
    const ClasseInfo* c = nullptr;
    if (plataforma::IgualSemCaixa(nomeClasse, declarada.Nome)) c = &declarada;
    if (!c) c = ProcurarClasse(std::string(declarada.Unidade) + "." + nomeClasse);
    if (!c) c = ProcurarClasse(nomeClasse);
    if (!c) throw EROException(fmt::format("Unknown class \"{}\" in binary message", nomeClasse));
    if (c->EhArray || !c->HerdaDe(declarada))
      throw EROException(fmt::format("Class \"{}\" where {} is expected", nomeClasse, declarada.Nome));
    novo = c->Criar();
  }
  novo->ReadComplex(*this);
  obj = std::move(novo);
}

std::string ParaBinario(const TROComplexType* obj, const ClasseInfo& declarada) {
  std::string s;
  EscritorBinario e(s);
  e.EscreverObjeto({}, obj, declarada, -1);
  return s;
}

std::unique_ptr<TROComplexType> DeBinario(std::string_view dados, const ClasseInfo& declarada) {
  LeitorBinario l(dados);
  std::unique_ptr<TROComplexType> obj;
  l.LerObjeto({}, declarada, obj, -1);
  if (!l.Fim()) Malformado("trailing bytes");
  return obj;
}

}  // namespace contrato
