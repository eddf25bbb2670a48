// contrato-dump: what the contract library knows of a class.
//   contrato-dump                 units and registered classes
//   contrato-dump --count        per unit: how many structs, arrays and enumerations it declares
//   contrato-dump <Class> [...]   published fields in declared and in sorted order, and the JSON
//                                 body of a sample instance (every field set, one element per array)
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "componentes/Utils/uTradutorMQ.h"
#include "contrato/Unidades.h"

namespace {

using namespace contrato;

void Preencher(TROComplexType& obj, int profundidade);

void PreencherElemento(TROArray& a, int profundidade) {
  a.Resize(1);
  void* ref = a.GetItemRef(0);
  const TipoDado& t = a.GetItemType();
  switch (t.tipo) {
    case Tipo::Struct: Preencher(*static_cast<TROComplexType*>(ref), profundidade + 1); break;
    case Tipo::Integer: *static_cast<int32_t*>(ref) = 7; break;
    case Tipo::Int64: *static_cast<int64_t*>(ref) = 7; break;
    case Tipo::Double:
    case Tipo::DateTime: *static_cast<double*>(ref) = 7.5; break;
    case Tipo::String:
    case Tipo::WideString:
    case Tipo::Utf8String:
    case Tipo::Bytes: *static_cast<std::string*>(ref) = "item"; break;
    case Tipo::Boolean: *static_cast<bool*>(ref) = true; break;
    case Tipo::Enum: *static_cast<uint8_t*>(ref) = t.Enum->Valores.size() > 1 ? 1 : 0; break;
    case Tipo::Variant: *static_cast<Variant*>(ref) = Variant("v"); break;
    case Tipo::Array: break;  // arrays of arrays are not declared by any unit
  }
}

void Preencher(TROComplexType& obj, int profundidade) {
  int n = 0;
  for (const CampoInfo* f : obj.ClassInfo().Publicados()) {
    ++n;
    switch (f->Tipo.tipo) {
      case Tipo::Integer: *static_cast<int32_t*>(f->Endereco(obj)) = n; break;
      case Tipo::Int64: *static_cast<int64_t*>(f->Endereco(obj)) = 10000000000LL + n; break;
      case Tipo::Double: *static_cast<double*>(f->Endereco(obj)) = n + 0.25; break;
      case Tipo::DateTime: *static_cast<double*>(f->Endereco(obj)) = 45292.5; break;
      case Tipo::String:
      case Tipo::WideString:
      case Tipo::Utf8String: *static_cast<std::string*>(f->Endereco(obj)) = std::string(f->Nome); break;
      case Tipo::Bytes:
        *static_cast<std::string*>(f->Endereco(obj)) =
            "\x02"
            "AB\xE7";
        break;
      case Tipo::Boolean: *static_cast<bool*>(f->Endereco(obj)) = true; break;
      case Tipo::Enum: *static_cast<uint8_t*>(f->Endereco(obj)) = f->Tipo.Enum->Valores.size() > 1 ? 1 : 0; break;
      case Tipo::Variant: *static_cast<Variant*>(f->Endereco(obj)) = Variant(std::string(f->Nome)); break;
      case Tipo::Struct:
        if (profundidade < 3) Preencher(f->Obter(obj), profundidade + 1);
        break;
      case Tipo::Array:
        if (profundidade < 3) PreencherElemento(static_cast<TROArray&>(f->Obter(obj)), profundidade);
        break;
    }
  }
}

void Campos(const char* titulo, const std::vector<const CampoInfo*>& campos) {
  fmt::print("{}:\n", titulo);
  for (const CampoInfo* f : campos) fmt::print("  {:<40} {}\n", f->Nome, f->Tipo.Nome());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--count") {
    fmt::print("{:<32} {:>8} {:>8} {:>8}\n", "unit", "structs", "arrays", "enums");
    for (const ContagemUnidade& c : ContagensUnidades())
      fmt::print("{:<32} {:>8} {:>8} {:>8}\n", c.Nome, c.Structs, c.Arrays, c.Enumeracoes);
    return 0;
  }
  // Units may declare classes of the same name: each is found as "Unit.Class", the bare
  // name shows the first unit's.
  for (auto u : NomesUnidades()) {
    try {
      RegistrarUnidade(u);
    } catch (const std::exception& e) {
      fmt::print(stderr, "contrato-dump: unit {} only partly registered: {}\n", u, e.what());
    }
  }
  if (argc < 2) {
    fmt::print("units:");
    for (auto u : NomesUnidades()) fmt::print(" {}", u);
    fmt::print("\nclasses:\n");
    for (const ClasseInfo* c : ClassesRegistradas())
      fmt::print("  {:<48} {} {}\n", c->Nome, c->Unidade, c->EhArray ? "array" : "struct");
    return 0;
  }
  int rc = 0;
  for (int i = 1; i < argc; ++i) {
    const ClasseInfo* c = ProcurarClasse(argv[i]);
    if (!c) {
      fmt::print(stderr, "contrato-dump: unknown class {}\n", argv[i]);
      rc = 1;
      continue;
    }
    fmt::print("class {} (unit {}){}\n", c->Nome, c->Unidade,
               c->Pai ? fmt::format(", ancestor {}", c->Pai().Nome) : std::string());
    auto obj = c->Criar();
    if (c->EhArray) {
      fmt::print("array of {}\n", c->Item.Nome());
      PreencherElemento(static_cast<TROArray&>(*obj), 0);
    } else {
      Campos("declared order", c->Publicados());
      Campos("sorted order", c->Ordenados());
      Preencher(*obj, 0);
    }
    std::string json;
    plataforma::json::Escritor e(json);
    e.AbrirObjeto();
    ObjetoToJSon("Mensagem", *obj, e, false);
    e.FecharObjeto();
    fmt::print("json:\n{}\n", json);
  }
  return rc;
}
