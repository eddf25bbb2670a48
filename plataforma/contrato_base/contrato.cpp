#include "plataforma/contrato_base/contrato.h"

#include <algorithm>
#include <shared_mutex>
#include <unordered_map>

#include <fmt/format.h>

namespace contrato {

namespace {
constexpr std::string_view kNomesBoolean[] = {"False", "True"};

std::string ChaveRegistro(std::string_view nome) {
  std::string k(nome);
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return k;
}
}  // namespace

const TipoEnum kTipoBoolean{"Boolean", kNomesBoolean};

const char* NomeTipo(Tipo t) {
  switch (t) {
    case Tipo::Integer: return "Integer";
    case Tipo::Int64: return "Int64";
    case Tipo::Double: return "Double";
    case Tipo::DateTime: return "TDateTime";
    case Tipo::String: return "string";
    case Tipo::WideString: return "WideString";
    case Tipo::Utf8String: return "Utf8String";
    case Tipo::Bytes: return "bytes";
    case Tipo::Boolean: return "Boolean";
    case Tipo::Enum: return "enum";
    case Tipo::Variant: return "Variant";
    case Tipo::Struct: return "struct";
    case Tipo::Array: return "array";
  }
  return "?";
}

std::string_view TipoDado::Nome() const {
  if ((tipo == Tipo::Enum || tipo == Tipo::Boolean) && Enum) return Enum->Nome;
  if ((tipo == Tipo::Struct || tipo == Tipo::Array) && Classe) return Classe().Nome;
  return NomeTipo(tipo);
}

int CompararNomesCampos(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool ClasseInfo::HerdaDe(const ClasseInfo& outra) const {
  for (const ClasseInfo* c = this; c; c = c->Pai ? &c->Pai() : nullptr)
    if (c == &outra) return true;
  return false;
}

const std::vector<const CampoInfo*>& ClasseInfo::Publicados() const {
  std::call_once(fOnce, [this] {
    std::vector<const ClasseInfo*> cadeia;
    for (const ClasseInfo* c = this; c; c = c->Pai ? &c->Pai() : nullptr) cadeia.push_back(c);
    for (auto it = cadeia.rbegin(); it != cadeia.rend(); ++it)
      for (const CampoInfo& f : (*it)->Campos) {
        auto mesmo = std::find_if(fPublicados.begin(), fPublicados.end(),
                                  [&](const CampoInfo* g) { return CompararNomesCampos(g->Nome, f.Nome) == 0; });
        if (mesmo != fPublicados.end())
          *mesmo = &f;  // the descendant's field is carried
        else
          fPublicados.push_back(&f);
      }
    fOrdenados = fPublicados;
    std::stable_sort(fOrdenados.begin(), fOrdenados.end(),
                     [](const CampoInfo* a, const CampoInfo* b) { return CompararNomesCampos(a->Nome, b->Nome) < 0; });
  });
  return fPublicados;
}

const std::vector<const CampoInfo*>& ClasseInfo::Ordenados() const {
  Publicados();
  return fOrdenados;
}

const CampoInfo* ClasseInfo::ProcurarCampo(std::string_view nome) const {
  for (const CampoInfo* f : Publicados())
    if (CompararNomesCampos(f->Nome, nome) == 0) return f;
  return nullptr;
}

void VerificarAtribuicao(const TROComplexType& destino, const TROComplexType& origem) {
  if (!origem.ClassInfo().HerdaDe(destino.ClassInfo()))
    throw EConvertError(fmt::format("Cannot assign a {} to a {}", origem.ClassName(), destino.ClassName()));
}

void TROComplexType::Assign(const TROComplexType& origem) { VerificarAtribuicao(*this, origem); }

// ---- generic walks over the field tables ----

void CopiarCampos(TROComplexType& destino, const TROComplexType& origem, const ClasseInfo& nivel) {
  if (&destino == &origem) return;
  // The source is only read: several threads copy from one cached object under a shared lock,
  // and a nested object created there by its getter would be created by two of them at once.
  auto& src = const_cast<TROComplexType&>(origem);
  for (const CampoInfo& f : nivel.Campos) {
    switch (f.Tipo.tipo) {
      case Tipo::Integer: *static_cast<int32_t*>(f.Endereco(destino)) = *static_cast<int32_t*>(f.Endereco(src)); break;
      case Tipo::Int64: *static_cast<int64_t*>(f.Endereco(destino)) = *static_cast<int64_t*>(f.Endereco(src)); break;
      case Tipo::Double:
      case Tipo::DateTime: *static_cast<double*>(f.Endereco(destino)) = *static_cast<double*>(f.Endereco(src)); break;
      case Tipo::String:
      case Tipo::WideString:
      case Tipo::Utf8String:
      case Tipo::Bytes:
        *static_cast<std::string*>(f.Endereco(destino)) = *static_cast<std::string*>(f.Endereco(src));
        break;
      case Tipo::Boolean: *static_cast<bool*>(f.Endereco(destino)) = *static_cast<bool*>(f.Endereco(src)); break;
      case Tipo::Enum: *static_cast<uint8_t*>(f.Endereco(destino)) = *static_cast<uint8_t*>(f.Endereco(src)); break;
      case Tipo::Variant: *static_cast<Variant*>(f.Endereco(destino)) = *static_cast<Variant*>(f.Endereco(src)); break;
      case Tipo::Struct:
      case Tipo::Array: {
        // The copy ends with its nested objects; where the source holds none, with what the
        // source's getter would have made: an empty one.
        if (const TROComplexType* o = f.Existente ? f.Existente(origem) : &f.Obter(src)) {
          f.Obter(destino).Assign(*o);
        } else {
          const bool tinha = f.Existente(destino) != nullptr;
          TROComplexType& alvo = f.Obter(destino);
          if (tinha) alvo.Assign(*f.Tipo.Classe().Criar());
        }
        break;
      }
    }
  }
}

void LerCampo(TROComplexType& obj, const CampoInfo& f, Serializador& s) {
  switch (f.Tipo.tipo) {
    case Tipo::Integer: s.LerInteiro(f.Nome, *static_cast<int32_t*>(f.Endereco(obj)), -1); break;
    case Tipo::Int64: s.LerInt64(f.Nome, *static_cast<int64_t*>(f.Endereco(obj)), -1); break;
    case Tipo::Double: s.LerDouble(f.Nome, *static_cast<double*>(f.Endereco(obj)), -1); break;
    case Tipo::DateTime: s.LerDataHora(f.Nome, *static_cast<double*>(f.Endereco(obj)), -1); break;
    case Tipo::String:
    case Tipo::WideString:
    case Tipo::Utf8String:
    case Tipo::Bytes: s.LerTexto(f.Nome, f.Tipo.tipo, *static_cast<std::string*>(f.Endereco(obj)), -1); break;
    case Tipo::Boolean: {
      bool& b = *static_cast<bool*>(f.Endereco(obj));
      uint8_t o = b ? 1 : 0;
      s.LerEnum(f.Nome, kTipoBoolean, o, -1);
      if (o > 1) throw ERangeError("Range check error");
      b = o != 0;
      break;
    }
    case Tipo::Enum: {
      uint8_t o = *static_cast<uint8_t*>(f.Endereco(obj));
      s.LerEnum(f.Nome, *f.Tipo.Enum, o, -1);
      if (o >= f.Tipo.Enum->Valores.size()) throw ERangeError("Range check error");
      *static_cast<uint8_t*>(f.Endereco(obj)) = o;
      break;
    }
    case Tipo::Variant: s.LerVariant(f.Nome, *static_cast<Variant*>(f.Endereco(obj)), -1); break;
    case Tipo::Struct:
    case Tipo::Array: {
      f.Obter(obj);
      std::unique_ptr<TROComplexType> atual;
      f.Trocar(obj, atual);  // atual takes the held object, the field is empty meanwhile
      try {
        s.LerObjeto(f.Nome, f.Tipo.Classe(), atual, -1);
      } catch (...) {
        f.Trocar(obj, atual);
        throw;
      }
      f.Trocar(obj, atual);  // keeps what the serializer handed back (possibly none)
      break;
    }
  }
}

void EscreverCampo(const TROComplexType& objc, const CampoInfo& f, Serializador& s) {
  auto& obj = const_cast<TROComplexType&>(objc);  // nested objects are created by their getters
  switch (f.Tipo.tipo) {
    case Tipo::Integer: s.EscreverInteiro(f.Nome, *static_cast<int32_t*>(f.Endereco(obj)), -1); break;
    case Tipo::Int64: s.EscreverInt64(f.Nome, *static_cast<int64_t*>(f.Endereco(obj)), -1); break;
    case Tipo::Double: s.EscreverDouble(f.Nome, *static_cast<double*>(f.Endereco(obj)), -1); break;
    case Tipo::DateTime: s.EscreverDataHora(f.Nome, *static_cast<double*>(f.Endereco(obj)), -1); break;
    case Tipo::String:
    case Tipo::WideString:
    case Tipo::Utf8String:
    case Tipo::Bytes: s.EscreverTexto(f.Nome, f.Tipo.tipo, *static_cast<std::string*>(f.Endereco(obj)), -1); break;
    case Tipo::Boolean: s.EscreverEnum(f.Nome, kTipoBoolean, *static_cast<bool*>(f.Endereco(obj)) ? 1 : 0, -1); break;
    case Tipo::Enum: s.EscreverEnum(f.Nome, *f.Tipo.Enum, *static_cast<uint8_t*>(f.Endereco(obj)), -1); break;
    case Tipo::Variant: s.EscreverVariant(f.Nome, *static_cast<Variant*>(f.Endereco(obj)), -1); break;
    case Tipo::Struct:
    case Tipo::Array: s.EscreverObjeto(f.Nome, &f.Obter(obj), f.Tipo.Classe(), -1); break;
  }
}

namespace {
void LerEstrito(TROComplexType& obj, const ClasseInfo& c, Serializador& s) {
  if (c.Pai) LerEstrito(obj, c.Pai(), s);
  for (const CampoInfo& f : c.Campos) LerCampo(obj, f, s);
}
void EscreverEstrito(const TROComplexType& obj, const ClasseInfo& c, Serializador& s) {
  if (c.Pai) EscreverEstrito(obj, c.Pai(), s);
  s.AvisoClasse(c);
  for (const CampoInfo& f : c.Campos) EscreverCampo(obj, f, s);
}
}  // namespace

void LerCampos(TROComplexType& obj, const ClasseInfo& classe, Serializador& s) {
  if (s.OrdemEstrita()) {
    LerEstrito(obj, classe, s);
  } else {
    for (const CampoInfo* f : classe.Ordenados()) LerCampo(obj, *f, s);
  }
}

void EscreverCampos(const TROComplexType& obj, const ClasseInfo& classe, Serializador& s) {
  if (s.OrdemEstrita()) {
    EscreverEstrito(obj, classe, s);
  } else {
    for (const CampoInfo* f : classe.Ordenados()) EscreverCampo(obj, *f, s);
  }
}

Variant ValorCampo(const TROComplexType& objc, const CampoInfo& f) {
  auto& obj = const_cast<TROComplexType&>(objc);
  switch (f.Tipo.tipo) {
    case Tipo::Integer: return Variant(*static_cast<int32_t*>(f.Endereco(obj)));
    case Tipo::Int64: return Variant(*static_cast<int64_t*>(f.Endereco(obj)));
    case Tipo::Double: return Variant(*static_cast<double*>(f.Endereco(obj)));
    case Tipo::DateTime: return Variant::DeDataHora(*static_cast<double*>(f.Endereco(obj)));
    case Tipo::String:
    case Tipo::WideString:
    case Tipo::Utf8String:
    case Tipo::Bytes: return Variant(*static_cast<std::string*>(f.Endereco(obj)));
    case Tipo::Boolean: return Variant(*static_cast<bool*>(f.Endereco(obj)));
    case Tipo::Enum: return Variant(static_cast<int32_t>(*static_cast<uint8_t*>(f.Endereco(obj))));
    case Tipo::Variant: return *static_cast<Variant*>(f.Endereco(obj));
    case Tipo::Struct:
    case Tipo::Array: break;
  }
  return Variant();
}

// ---- class registry ----

namespace {
struct Registro {
  std::shared_mutex trava;
  std::unordered_map<std::string, const ClasseInfo*> classes;
};
Registro& registro() {
  static Registro r;
  return r;
}
}  // namespace

namespace {
std::string ChaveQualificada(const ClasseInfo& c) {
  return ChaveRegistro(std::string(c.Unidade) + "." + std::string(c.Nome));
}
}  // namespace

// Two contract units may declare a class of the same name (the device-message contract and the
// application-server contract both have a TUsuarioLogado). Each class is always found under
// "Unit.Class"; the bare name belongs to the first unit that registered it, so a program that
// registers both units still starts and keeps the bare name it registered first.
void RegistrarClasse(const ClasseInfo& classe) {
  auto& r = registro();
  std::unique_lock lk(r.trava);
  auto [it, novo] = r.classes.emplace(ChaveQualificada(classe), &classe);
  if (!novo && it->second != &classe)
    throw EROException(fmt::format("Class \"{}\" is already registered", classe.Nome));
  r.classes.emplace(ChaveRegistro(classe.Nome), &classe);
}

void DesregistrarClasse(const ClasseInfo& classe) {
  auto& r = registro();
  std::unique_lock lk(r.trava);
  for (const std::string& chave : {ChaveQualificada(classe), ChaveRegistro(classe.Nome)}) {
    auto it = r.classes.find(chave);
    if (it != r.classes.end() && it->second == &classe) r.classes.erase(it);
  }
  // A bare name freed here goes to another unit's class of that name, if one is registered.
  const std::string nu = ChaveRegistro(classe.Nome);
  if (r.classes.count(nu)) return;
  for (auto& [k, c] : r.classes)
    if (c != &classe && ChaveRegistro(c->Nome) == nu) {
      r.classes.emplace(nu, c);
      break;
    }
}

const ClasseInfo* ProcurarClasse(std::string_view nome) {
  auto& r = registro();
  std::shared_lock lk(r.trava);
  auto it = r.classes.find(ChaveRegistro(nome));
  return it == r.classes.end() ? nullptr : it->second;
}

std::vector<const ClasseInfo*> ClassesRegistradas() {
  auto& r = registro();
  std::shared_lock lk(r.trava);
  std::vector<const ClasseInfo*> v;
  for (auto& [k, c] : r.classes) v.push_back(c);
  std::sort(v.begin(), v.end(),
            [](auto* a, auto* b) { return a->Nome != b->Nome ? a->Nome < b->Nome : a->Unidade < b->Unidade; });
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

std::unique_ptr<TROComplexType> CriarPorNome(std::string_view nome) {
  const ClasseInfo* c = ProcurarClasse(nome);
  if (!c) throw EROException(fmt::format("Class \"{}\" is not registered", nome));
  return c->Criar();
}

namespace {
std::shared_mutex gMutexExcecoes;
std::unordered_map<std::string, LancadorExcecao>& Excecoes() {
  static std::unordered_map<std::string, LancadorExcecao> m;
  return m;
}
}  // namespace

void RegistrarExcecao(const std::string& classe, LancadorExcecao lancar) {
  std::unique_lock l(gMutexExcecoes);
  Excecoes()[classe] = lancar;
}

void DesregistrarExcecao(const std::string& classe) {
  std::unique_lock l(gMutexExcecoes);
  Excecoes().erase(classe);
}

LancadorExcecao ProcurarExcecao(const std::string& classe) {
  std::shared_lock l(gMutexExcecoes);
  auto it = Excecoes().find(classe);
  return it != Excecoes().end() ? it->second : nullptr;
}

}  // namespace contrato
