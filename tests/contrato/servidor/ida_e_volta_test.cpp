// Every registered type of the application-server and geo-reference units, filled, written and
// read back through the JSON bodies of the broker and through the binary message.
#include <gtest/gtest.h>

#include <string>

#include "componentes/Utils/uTradutorMQ.h"
#include "contrato/DBDispositivos_Intf.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/contrato_base/binario.h"

namespace {

using namespace contrato;

void Preencher(TROComplexType& obj, int profundidade, int semente);

void PreencherArray(TROArray& a, int profundidade, int semente) {
  a.Resize(2);
  const TipoDado& t = a.GetItemType();
  for (int32_t i = 0; i < 2; ++i) {
    void* ref = a.GetItemRef(i);
    const int v = semente * 10 + i + 1;
    switch (t.tipo) {
      case Tipo::Struct: Preencher(*static_cast<TROComplexType*>(ref), profundidade + 1, v); break;
      case Tipo::Integer: *static_cast<int32_t*>(ref) = -v; break;
      case Tipo::Int64: *static_cast<int64_t*>(ref) = 5000000000LL + v; break;
      case Tipo::Double:
      case Tipo::DateTime: *static_cast<double*>(ref) = v + 0.5; break;
      case Tipo::String:
      case Tipo::WideString:
      case Tipo::Utf8String:
      case Tipo::Bytes: *static_cast<std::string*>(ref) = "item " + std::to_string(v); break;
      case Tipo::Boolean: *static_cast<bool*>(ref) = i == 0; break;
      case Tipo::Enum: *static_cast<uint8_t*>(ref) = static_cast<uint8_t>(i % t.Enum->Valores.size()); break;
      case Tipo::Variant: *static_cast<Variant*>(ref) = Variant(std::string("v")); break;
      case Tipo::Array: break;
    }
  }
}

// Distinct values per field, so that a swap of two fields shows.
void Preencher(TROComplexType& obj, int profundidade, int semente) {
  int n = semente * 100;
  for (const CampoInfo* f : obj.ClassInfo().Publicados()) {
    ++n;
    switch (f->Tipo.tipo) {
      case Tipo::Integer: *static_cast<int32_t*>(f->Endereco(obj)) = n; break;
      case Tipo::Int64: *static_cast<int64_t*>(f->Endereco(obj)) = -10000000000LL - n; break;
      case Tipo::Double: *static_cast<double*>(f->Endereco(obj)) = n + 0.125; break;
      case Tipo::DateTime: *static_cast<double*>(f->Endereco(obj)) = 45292.5 + n; break;
      case Tipo::String:
      case Tipo::WideString:
      case Tipo::Utf8String:
        *static_cast<std::string*>(f->Endereco(obj)) = std::string(f->Nome) + " ç/" + std::to_string(n);
        break;
      case Tipo::Bytes:
        *static_cast<std::string*>(f->Endereco(obj)) =
            "\x02"
            "AB";
        break;
      case Tipo::Boolean: *static_cast<bool*>(f->Endereco(obj)) = n % 2 == 1; break;
      case Tipo::Enum:
        *static_cast<uint8_t*>(f->Endereco(obj)) = static_cast<uint8_t>(n % f->Tipo.Enum->Valores.size());
        break;
      case Tipo::Variant: *static_cast<Variant*>(f->Endereco(obj)) = Variant(std::string(f->Nome)); break;
      case Tipo::Struct:
        if (profundidade < 3) Preencher(f->Obter(obj), profundidade + 1, n);
        break;
      case Tipo::Array:
        if (profundidade < 3) PreencherArray(static_cast<TROArray&>(f->Obter(obj)), profundidade, n);
        break;
    }
  }
}

std::string ParaJson(const TROComplexType& obj) {
  std::string texto;
  plataforma::json::Escritor w(texto);
  ObjetoToJSon("", obj, w, false);
  return texto;
}

class IdaEVolta : public ::testing::TestWithParam<const ClasseInfo*> {
protected:
  static void SetUpTestSuite() {
    TipoGeoReferenciamento_Intf::Registrar();
    ServidorDataBase_Intf::Registrar();
  }
};

std::vector<const ClasseInfo*> ClassesDasUnidades() {
  TipoGeoReferenciamento_Intf::Registrar();
  ServidorDataBase_Intf::Registrar();
  std::vector<const ClasseInfo*> r;
  for (const ClasseInfo* c : ClassesRegistradas())
    if (c->Unidade == "ServidorDataBase_Intf" || c->Unidade == "TipoGeoReferenciamento_Intf") r.push_back(c);
  return r;
}

// Each path is checked by the other: what came back through JSON must write the same binary
// message as the original, and what came back through the binary message the same JSON body.
TEST_P(IdaEVolta, JsonEBinario) {
  const ClasseInfo& classe = *GetParam();
  auto original = classe.Criar();
  if (classe.EhArray)
    PreencherArray(static_cast<TROArray&>(*original), 0, 1);
  else
    Preencher(*original, 0, 1);
  const std::string json = ParaJson(*original);
  const std::string binario = ParaBinario(original.get(), classe);

  const auto arvore = plataforma::json::Analisar(json);
  auto doJson = JsonToObjetoRO(&arvore, classe);
  ASSERT_NE(doJson, nullptr);
  EXPECT_EQ(&doJson->ClassInfo(), &classe);
  EXPECT_EQ(ParaBinario(doJson.get(), classe), binario) << json;

  auto doBinario = DeBinario(binario, classe);
  ASSERT_NE(doBinario, nullptr);
  EXPECT_EQ(&doBinario->ClassInfo(), &classe);
  EXPECT_EQ(ParaJson(*doBinario), json);

  auto copia = classe.Criar();
  copia->Assign(*original);
  EXPECT_EQ(ParaJson(*copia), json);
}

INSTANTIATE_TEST_SUITE_P(Unidades, IdaEVolta, ::testing::ValuesIn(ClassesDasUnidades()),
                         [](const auto& info) { return std::string(info.param->Nome); });

TEST(Unidades, GeoReferenciaRegistraSeparado) {
  TipoGeoReferenciamento_Intf::Registrar();
  const ClasseInfo* c = ProcurarClasse("TPontoPeriodico");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Unidade, "TipoGeoReferenciamento_Intf");
  int n = 0;
  for (const ClasseInfo* k : ClassesRegistradas()) n += k->Unidade == "TipoGeoReferenciamento_Intf";
  EXPECT_EQ(n, 24);
}

TEST(Unidades, SubclasseViajaOndeOPaiEDeclarado) {
  ServidorDataBase_Intf::Registrar();
  ServidorDataBase_Intf::TRastreamentoCompleto completo;
  completo.CodigoVeiculo = 9;
  completo.GetAtividades().Add().Descricao = "Coleta";
  const auto& pai = ServidorDataBase_Intf::TRastreamentoVeiculo::StaticClassInfo();
  auto lido = DeBinario(ParaBinario(&completo, pai), pai);
  auto* r = dynamic_cast<ServidorDataBase_Intf::TRastreamentoCompleto*>(lido.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->CodigoVeiculo, 9);
  EXPECT_EQ(r->GetAtividades().GetCount(), 1);
}

TEST(Unidades, CampoRedeclaradoViajaUmaVezNaOrdemOrdenada) {
  ServidorDataBase_Intf::Registrar();
  ServidorDataBase_Intf::TVeiculosEstatistico v;
  v.CodigoOperacao = 7;  // the descendant's field
  static_cast<ServidorDataBase_Intf::TVeiculos&>(v).CodigoOperacao = 3;
  const auto& classe = ServidorDataBase_Intf::TVeiculosEstatistico::StaticClassInfo();
  int vezes = 0;
  for (const CampoInfo* f : classe.Ordenados()) vezes += f->Nome == "CodigoOperacao";
  EXPECT_EQ(vezes, 1);
  auto lido = DeBinario(ParaBinario(&v, classe), classe);
  auto& r = static_cast<ServidorDataBase_Intf::TVeiculosEstatistico&>(*lido);
  EXPECT_EQ(r.CodigoOperacao, 7);
  EXPECT_EQ(static_cast<ServidorDataBase_Intf::TVeiculos&>(r).CodigoOperacao, 0);
}

}  // namespace

// The device contract also declares a TUsuarioLogado. When it registered first, the bare name is
// its class; a binary message must still be read into the application server's own class.
TEST(Unidades, NomeRepetidoEmOutraUnidadeNaoTrocaAClasseNoBinario) {
  DBDispositivos_Intf::Registrar();
  ServidorDataBase_Intf::Registrar();
  ServidorDataBase_Intf::TUsuarioLogado u;
  u.CodigoEmpresa = 77;
  u.NomeUsuario = "ANA";
  const auto& declarada = ServidorDataBase_Intf::TUsuarioLogado::StaticClassInfo();
  auto lido = contrato::DeBinario(contrato::ParaBinario(&u, declarada), declarada);
  auto* volta = dynamic_cast<ServidorDataBase_Intf::TUsuarioLogado*>(lido.get());
  ASSERT_NE(volta, nullptr);
  EXPECT_EQ(volta->CodigoEmpresa, 77);
  EXPECT_EQ(volta->NomeUsuario, "ANA");
}
