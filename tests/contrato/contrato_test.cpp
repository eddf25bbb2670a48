// Contract structs, arrays, registry and the binary serializer over the sample unit.
#include <gtest/gtest.h>

#include "contrato/Amostras_Intf.h"
#include "plataforma/contrato_base/binario.h"
#include "gravador.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Bytes held on the heap while a test measures (counted from its start), and their peak: what a
// reader keeps in memory for a message, whatever it frees on the way.
namespace {
std::atomic<bool> gMedindo{false};
std::atomic<long long> gHeap{0}, gPico{0};
}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  if (gMedindo) {
    const long long agora = gHeap += static_cast<long long>(malloc_usable_size(p));
    for (long long pico = gPico; agora > pico && !gPico.compare_exchange_weak(pico, agora);) {
    }
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (p && gMedindo) gHeap -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

using namespace Amostras_Intf;
using contrato::TROComplexType;

namespace {

std::vector<std::string> Nomes(const std::vector<const contrato::CampoInfo*>& campos) {
  std::vector<std::string> v;
  for (auto* f : campos) v.emplace_back(f->Nome);
  return v;
}

template <class F>
void ExpectErro(F&& f, const std::string& texto) {
  try {
    f();
    ADD_FAILURE() << "no error, expected: " << texto;
  } catch (const Exception& e) {
    EXPECT_EQ(e.what(), texto);
  }
}

class Contrato : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Registrar(); }
};

}  // namespace

// ---- structs ----

TEST_F(Contrato, NovoStructTemValoresZeroENulos) {
  for (auto* classe :
       {&TMobileAmostra::StaticClassInfo(), &TMobileDerivada::StaticClassInfo(), &TComListas::StaticClassInfo()}) {
    SCOPED_TRACE(std::string(classe->Nome));
    auto obj = classe->Criar();
    for (auto* f : classe->Publicados()) {
      SCOPED_TRACE(std::string(f->Nome));
      using contrato::Tipo;
      switch (f->Tipo.tipo) {
        case Tipo::Struct:
        case Tipo::Array: {
          std::unique_ptr<TROComplexType> fora;
          f->Trocar(*obj, fora);
          EXPECT_EQ(fora, nullptr);
          break;
        }
        default: {
          contrato::Variant v = contrato::ValorCampo(*obj, *f);
          double d = -1;
          if (v.ComoNumero(d))
            EXPECT_EQ(d, 0);
          else
            EXPECT_EQ(v.Texto(), "");
        }
      }
    }
  }
}

TEST_F(Contrato, GetterCriaUmaVez) {
  TMobileAmostra m;
  EXPECT_EQ(m.Posicao, nullptr);
  TPosicaoAmostra& p = m.GetPosicao();
  EXPECT_EQ(&p, &m.GetPosicao());
  EXPECT_EQ(&m.GetEventos(), &m.GetEventos());
  EXPECT_EQ(m.GetEventos().GetCount(), 0);
}

TEST_F(Contrato, EscritaDeAninhadosNuncaTocadosDaVazios) {
  TMobileAmostra m;
  Gravador g(false);
  m.WriteComplex(g);
  EXPECT_EQ(g.objetos, (std::vector<std::string>{"Eventos[0]", "Numeros[0]", "Posicao{TPosicaoAmostra}"}));
  EXPECT_NE(m.Posicao, nullptr);
}

TEST_F(Contrato, LeituraSemObjetoDeixaNulo) {
  TMobileAmostra m;
  m.GetPosicao().Latitude = 5;
  Gravador g(false);
  g.nenhumObjeto = true;
  m.ReadComplex(g);
  EXPECT_EQ(m.Posicao, nullptr);
  EXPECT_EQ(m.Eventos, nullptr);
  EXPECT_EQ(m.CodigoCliente, 41);  // plain fields store what the serializer handed back
  EXPECT_EQ(m.GetPosicao().Latitude, 0);
}

TEST_F(Contrato, CopiaIndependenteNosDoisSentidos) {
  TMobileAmostra a;
  a.Placa = "ABC1234";
  a.Odometro = 1234567890123LL;
  a.Valor = contrato::Variant("x");
  a.Tipo = TTipoAmostra_Terceiro;
  a.GetEventos().Add().Codigo = 7;
  a.GetPosicao().Latitude = -23000000;
  TMobileAmostra b;
  b.Assign(a);
  EXPECT_EQ(b.Placa, "ABC1234");
  EXPECT_EQ(b.Odometro, 1234567890123LL);
  EXPECT_EQ(b.Tipo, TTipoAmostra_Terceiro);
  EXPECT_EQ(b.Valor.Texto(), "x");
  ASSERT_EQ(b.GetEventos().GetCount(), 1);
  EXPECT_NE(b.GetEventos()[0], a.GetEventos()[0]);
  EXPECT_NE(b.Numeros, nullptr);  // the copy ends with its nested objects
  b.GetEventos()[0]->Codigo = 8;
  b.GetPosicao().Latitude = 1;
  EXPECT_EQ(a.GetEventos()[0]->Codigo, 7);
  EXPECT_EQ(a.GetPosicao().Latitude, -23000000);
  a.GetEventos().Add();
  a.GetPosicao().Longitude = 9;
  EXPECT_EQ(b.GetEventos().GetCount(), 1);
  EXPECT_EQ(b.GetPosicao().Longitude, 0);
}

// Several threads copy one cached object at once under a shared lock: the copy only reads its
// source, so no nested object is created there (two threads creating the same one free each
// other's), and the copy still ends with every nested object, empty where the source had none.
TEST_F(Contrato, CopiaSoLeAOrigem) {
  TComListas a;
  a.GetMobile().Placa = "P";
  a.GetMobile().GetEventos().Add().Codigo = 7;
  TComListas b;
  b.GetTextos().Add("antes");
  b.GetMobile().GetPosicao().Latitude = 5;
  b.Assign(a);
  EXPECT_EQ(a.Textos, nullptr);
  EXPECT_EQ(a.Reais, nullptr);
  EXPECT_EQ(a.Mobile->Posicao, nullptr);
  EXPECT_EQ(a.Mobile->Numeros, nullptr);
  ASSERT_NE(b.Textos, nullptr);
  EXPECT_EQ(b.Textos->GetCount(), 0);
  ASSERT_NE(b.Mobile, nullptr);
  EXPECT_EQ(b.Mobile->Placa, "P");
  ASSERT_NE(b.Mobile->Posicao, nullptr);
  EXPECT_EQ(b.Mobile->Posicao->Latitude, 0);
  ASSERT_NE(b.Mobile->Numeros, nullptr);
  ASSERT_EQ(b.Mobile->GetEventos().GetCount(), 1);
  EXPECT_EQ(b.Mobile->GetEventos()[0]->Codigo, 7);
}

TEST_F(Contrato, AssignEntreClasses) {
  TMobileAmostra pai;
  TMobileDerivada filha;
  ExpectErro([&] { filha.Assign(pai); }, "Cannot assign a TMobileAmostra to a TMobileDerivada");
  TEventoAmostra outro;
  ExpectErro([&] { pai.Assign(outro); }, "Cannot assign a TEventoAmostra to a TMobileAmostra");
  filha.Placa = "P";
  filha.CodigoCliente = 3;
  filha.Extra = "E";
  pai.Assign(filha);  // a descendant is accepted: the target's fields are copied
  EXPECT_EQ(pai.Placa, "P");
  EXPECT_EQ(pai.CodigoCliente, 0);  // the ancestor's field of that name, not the descendant's
}

TEST_F(Contrato, OrdemDosCampos) {
  struct Caso {
    const contrato::ClasseInfo& classe;
    bool estrita;
    std::vector<std::string> esperado;
  };
  const std::vector<std::string> pai = {"w:Codigo_Setor",
                                        "w:CodigoDispositivo_Mobile",
                                        "w:Codigo_Repositorio",
                                        "w:CodigoCliente",
                                        "w:Odometro",
                                        "w:Latitude",
                                        "w:DataHora",
                                        "w:TempoMovimento",
                                        "w:Placa",
                                        "w:Pacote",
                                        "w:Ativo",
                                        "w:Tipo",
                                        "w:Valor",
                                        "w:Posicao",
                                        "w:Eventos",
                                        "w:Numeros"};
  std::vector<std::string> estritaPai = {"class:TMobileAmostra"};
  estritaPai.insert(estritaPai.end(), pai.begin(), pai.end());
  std::vector<std::string> estritaFilha = estritaPai;
  estritaFilha.insert(estritaFilha.end(), {"class:TMobileDerivada", "w:Extra", "w:CodigoCliente"});
  const std::vector<std::string> ordenadaPai = {"w:Ativo",
                                                "w:CodigoCliente",
                                                "w:CodigoDispositivo_Mobile",
                                                "w:Codigo_Repositorio",
                                                "w:Codigo_Setor",
                                                "w:DataHora",
                                                "w:Eventos",
                                                "w:Latitude",
                                                "w:Numeros",
                                                "w:Odometro",
                                                "w:Pacote",
                                                "w:Placa",
                                                "w:Posicao",
                                                "w:TempoMovimento",
                                                "w:Tipo",
                                                "w:Valor"};
  std::vector<std::string> ordenadaFilha = ordenadaPai;
  ordenadaFilha.insert(ordenadaFilha.begin() + 7, "w:Extra");
  const Caso casos[] = {
      {TMobileAmostra::StaticClassInfo(), true, estritaPai},
      {TMobileAmostra::StaticClassInfo(), false, ordenadaPai},
      {TMobileDerivada::StaticClassInfo(), true, estritaFilha},
      {TMobileDerivada::StaticClassInfo(), false, ordenadaFilha},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.classe.Nome) + (c.estrita ? " strict" : " sorted"));
    auto obj = c.classe.Criar();
    Gravador g(c.estrita);
    obj->WriteComplex(g);
    EXPECT_EQ(g.log, c.esperado);
    Gravador r(c.estrita);
    obj->ReadComplex(r);
    std::vector<std::string> lidos;
    for (auto& s : c.esperado)
      if (s.rfind("w:", 0) == 0) lidos.push_back("r:" + s.substr(2));
    EXPECT_EQ(r.log, lidos);  // reads follow the same order, without class notices
  }
}

TEST(OrdemNomes, Comparacao) {
  const std::pair<const char*, const char*> antes[] = {{"CodigoCliente", "CodigoDispositivo_Mobile"},
                                                       {"CodigoDispositivo_Mobile", "Codigo_Repositorio"},
                                                       {"Codigo_Repositorio", "Codigo_Setor"},
                                                       {"CodigoVeiculo", "Codigo_Pai"},
                                                       {"codigoVeiculo", "Codigo_Pai"},
                                                       {"DataHora", "DataHoraGMT"},
                                                       {"DataHoraGMT", "DataHora_Original"},
                                                       {"DataHoraUltimaInformacao", "DataHora_UltimaInconformidade"},
                                                       {"Campo1", "CampoA"},
                                                       {"Cor", "Cor_Borda"}};
  for (auto [a, b] : antes) {
    EXPECT_LT(contrato::CompararNomesCampos(a, b), 0) << a << " < " << b;
    EXPECT_GT(contrato::CompararNomesCampos(b, a), 0) << b << " > " << a;
  }
  EXPECT_EQ(contrato::CompararNomesCampos("codigo", "CODIGO"), 0);
}

TEST_F(Contrato, PublicadosComCampoRedeclarado) {
  auto nomes = Nomes(TMobileDerivada::StaticClassInfo().Publicados());
  EXPECT_EQ(std::count(nomes.begin(), nomes.end(), "CodigoCliente"), 1);
  EXPECT_EQ(nomes.back(), "Extra");
  EXPECT_EQ(nomes[3], "CodigoCliente");
  TMobileDerivada d;
  d.CodigoCliente = 9;
  auto* f = TMobileDerivada::StaticClassInfo().ProcurarCampo("codigocliente");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(contrato::ValorCampo(d, *f).Inteiro(), 9);  // the descendant's field
}

TEST_F(Contrato, Registro) {
  Registrar();  // a second time changes nothing
  EXPECT_EQ(contrato::ProcurarClasse("tmobileamostra"), &TMobileAmostra::StaticClassInfo());
  EXPECT_EQ(contrato::ProcurarClasse("TArrayEventoAmostra"), &TArrayEventoAmostra::StaticClassInfo());
  EXPECT_EQ(contrato::ProcurarClasse("Inexistente"), nullptr);
  static const contrato::ClasseInfo impostor{
      "TMobileAmostra", "Amostras_Intf", false, nullptr, &contrato::CriarInstancia<TMobileAmostra>, {}};
  ExpectErro([] { contrato::RegistrarClasse(impostor); }, "Class \"TMobileAmostra\" is already registered");
  // Another unit may declare a class of the same name: both are found qualified, and the bare
  // name stays with the unit that registered it first, also after the other unit leaves.
  static const contrato::ClasseInfo xara{
      "TMobileAmostra", "Outra_Intf", false, nullptr, &contrato::CriarInstancia<TMobileAmostra>, {}};
  contrato::RegistrarClasse(xara);
  EXPECT_EQ(contrato::ProcurarClasse("TMobileAmostra"), &TMobileAmostra::StaticClassInfo());
  EXPECT_EQ(contrato::ProcurarClasse("outra_intf.tmobileamostra"), &xara);
  EXPECT_EQ(contrato::ProcurarClasse("Amostras_Intf.TMobileAmostra"), &TMobileAmostra::StaticClassInfo());
  contrato::DesregistrarClasse(xara);
  EXPECT_EQ(contrato::ProcurarClasse("Outra_Intf.TMobileAmostra"), nullptr);
  EXPECT_EQ(contrato::ProcurarClasse("TMobileAmostra"), &TMobileAmostra::StaticClassInfo());
  auto obj = contrato::CriarPorNome("TMobileDerivada");
  EXPECT_EQ(obj->ClassName(), "TMobileDerivada");
}

// ---- arrays ----

TEST_F(Contrato, ErrosDeIndice) {
  TArrayEventoAmostra a;
  TArrayInteiroAmostra n;
  n.Add(1);
  n.Add(2);
  const std::pair<std::function<void()>, std::string> casos[] = {
      {[&] { a.GetItems(0); }, "Array index out of bounds (0)."},
      {[&] { a.Delete(0); }, "Invalid index 0"},
      {[&] { n.GetItems(-1); }, "Array index out of bounds (-1)."},
      {[&] { n.GetItems(2); }, "Array index out of bounds (2)."},
      {[&] { n.SetItems(2, 5); }, "Array index out of bounds (2)."},
      {[&] { n.GetItemRef(3); }, "Array index out of bounds (3)."},
      {[&] { a.SetItemRef(0, nullptr); }, "Array index out of bounds (0)."},
      {[&] { n.Delete(2); }, "Invalid index 2"},
      {[&] { n.Delete(-1); }, "Invalid index -1"},
      {[&] { n.Resize(-1); }, "Invalid index -1"},
  };
  for (auto& [f, texto] : casos) {
    try {
      f();
      ADD_FAILURE() << texto;
    } catch (const EROException& e) {
      EXPECT_EQ(e.what(), texto);
    }
  }
  EXPECT_EQ(n.GetCount(), 2);
  EXPECT_EQ(n[1], 2);
}

TEST_F(Contrato, CrescimentoECapacidade) {
  TArrayInteiroAmostra a;
  std::vector<int> capacidades;
  for (int i = 0; i < 13; ++i) {
    a.Add(i);
    capacidades.push_back(a.GetCapacity());
  }
  EXPECT_EQ(capacidades[0], 4);
  EXPECT_EQ(capacidades[4], 8);
  EXPECT_EQ(capacidades[8], 12);
  EXPECT_EQ(capacidades[12], 28);
  a.Resize(9);
  EXPECT_EQ(a.GetCapacity(), 9);
  a.Add(1);
  EXPECT_EQ(a.GetCapacity(), 25);
  a.Resize(10);  // same count: nothing changes, not even the capacity
  EXPECT_EQ(a.GetCapacity(), 25);
  a.Resize(64);
  a.Add(0);
  EXPECT_EQ(a.GetCapacity(), 80);
  a.Clear();
  a.Resize(65);
  a.Add(0);
  EXPECT_EQ(a.GetCapacity(), 81);
}

TEST_F(Contrato, ResizeDeleteSetItems) {
  TArrayEventoAmostra a;
  a.Resize(5);
  for (int i = 0; i < 5; ++i) a[i]->Codigo = i;
  a.Resize(3);
  EXPECT_EQ(a.GetCount(), 3);
  a.Resize(5);
  ASSERT_NE(a[4], nullptr);
  EXPECT_EQ(a[4]->Codigo, 0);
  a.Resize(4);
  a.Delete(3);
  EXPECT_EQ(a.GetCount(), 3);
  EXPECT_EQ(a.GetCapacity(), 3);
  a.Delete(0);
  EXPECT_EQ(a[0]->Codigo, 1);
  TEventoAmostra* e = a[0];
  a.SetItems(0, std::unique_ptr<TEventoAmostra>(e));  // the object already held: nothing is freed
  EXPECT_EQ(a[0], e);
  EXPECT_EQ(a[0]->Codigo, 1);
  a.SetItems(0, nullptr);
  EXPECT_EQ(a[0], nullptr);

  TArrayInteiroAmostra n;
  n.Add(3);
  n.Resize(3);
  EXPECT_EQ(n[1], 0);
  TArrayTextoAmostra t;
  t.Resize(2);
  EXPECT_EQ(t[1], "");
  TArrayVariantAmostra v;
  v.Resize(2);
  EXPECT_TRUE(v[1].Vazio());
  EXPECT_EQ(v.GetItemSize(), 16);
}

TEST_F(Contrato, AssignDeArrays) {
  TArrayEventoAmostra a;
  a.Add().Codigo = 1;
  a.Add(nullptr);
  a.Add().Codigo = 3;
  TArrayEventoAmostra b;
  b.Assign(a);
  ASSERT_EQ(b.GetCount(), 3);
  ASSERT_NE(b[1], nullptr);  // an empty source slot becomes an empty element
  EXPECT_EQ(b[2]->Codigo, 3);
  EXPECT_NE(b[0], a[0]);

  TArrayOutroEvento outro;
  outro.Add();
  ExpectErro([&] { b.Assign(outro); }, "Cannot assign a TArrayOutroEvento to a TArrayEventoAmostra");
  EXPECT_EQ(b.GetCount(), 3);
  TArrayInteiroAmostra n;
  ExpectErro([&] { n.Assign(a); }, "Cannot assign a TArrayEventoAmostra to a TArrayInteiroAmostra");
}

TEST_F(Contrato, GetIndex) {
  TArrayEventoAmostra a;
  a.Add().Codigo = 5;
  a.Add(nullptr);
  a.Add().Codigo = 7;
  EXPECT_EQ(a.GetIndex("CODIGO", contrato::Variant(7)), 2);
  EXPECT_EQ(a.GetIndex("Codigo", contrato::Variant("7"), 0, true), 2);
  EXPECT_EQ(a.GetIndex("Codigo", contrato::Variant(5), 1), -1);
  EXPECT_EQ(a.GetIndex("Codigo", contrato::Variant(5), 3), -1);
  ExpectErro([&] { a.GetIndex("Codigo", contrato::Variant(5), -1); }, "Array index out of bounds (-1).");
  ExpectErro([&] { a.GetIndex("Nada", contrato::Variant(5)); }, "Property Nada does not exist");
  TArrayTextoAmostra t;
  t.Add("x");
  EXPECT_EQ(t.GetIndex("x", contrato::Variant("x")), -1);
}

TEST_F(Contrato, ArrayComSerializador) {
  TArrayEventoAmostra a;
  Gravador vazio(false);
  a.WriteComplex(vazio);
  a.ReadComplex(vazio);
  EXPECT_TRUE(vazio.log.empty());
  a.Add();
  a.Add(nullptr);
  Gravador g(false);
  a.WriteComplex(g);
  EXPECT_EQ(g.log, (std::vector<std::string>{"w:item", "w-none:item"}));
}

// ---- binary serializer ----

TEST_F(Contrato, BinarioIdaEVolta) {
  TComListas c;
  TMobileAmostra& m = c.GetMobile();
  m.Codigo_Setor = -3;
  m.Odometro = 9007199254740993LL;  // beyond a double's precision: binary keeps it exact
  m.Latitude = -23.5;
  m.DataHora = 45292.75;
  m.Placa = "ÇÃO/1";
  m.Pacote = std::string("\x00\xff\x81", 3);
  m.Ativo = true;
  m.Tipo = TTipoAmostra_Segundo;
  m.Valor = contrato::Variant::DeDataHora(2.5);
  m.GetPosicao().Latitude = 10;
  m.GetEventos().Add().Nome = "e1";
  m.GetEventos().Add(nullptr);
  m.GetNumeros().Add(-1);
  c.GetTextos().Add("a");
  c.GetVariants().Add(contrato::Variant::Nulo());
  c.GetVariants().Add(contrato::Variant(true));
  c.GetReais().Add(0.1);
  c.GetTipos().Add(TTipoAmostra_Terceiro);

  std::string dados = contrato::ParaBinario(&c, TComListas::StaticClassInfo());
  auto lido = contrato::DeBinario(dados, TComListas::StaticClassInfo());
  auto& r = static_cast<TComListas&>(*lido);
  TMobileAmostra& n = r.GetMobile();
  EXPECT_EQ(n.Codigo_Setor, -3);
  EXPECT_EQ(n.Odometro, 9007199254740993LL);
  EXPECT_EQ(n.Latitude, -23.5);
  EXPECT_EQ(n.Placa, "ÇÃO/1");
  EXPECT_EQ(n.Pacote, std::string("\x00\xff\x81", 3));
  EXPECT_TRUE(n.Ativo);
  EXPECT_EQ(n.Tipo, TTipoAmostra_Segundo);
  EXPECT_EQ(n.Valor.tipo(), contrato::Variant::Tipo::DataHora);
  EXPECT_EQ(n.GetPosicao().Latitude, 10);
  ASSERT_EQ(n.GetEventos().GetCount(), 2);
  EXPECT_EQ(n.GetEventos()[0]->Nome, "e1");
  EXPECT_EQ(n.GetEventos()[1], nullptr);  // an empty slot travels as absent
  EXPECT_EQ(r.GetVariants()[0].tipo(), contrato::Variant::Tipo::Nulo);
  EXPECT_TRUE(r.GetVariants()[1].Booleano());
  EXPECT_EQ(r.GetReais()[0], 0.1);
  EXPECT_EQ(r.GetTipos()[0], TTipoAmostra_Terceiro);
  EXPECT_EQ(contrato::ParaBinario(lido.get(), TComListas::StaticClassInfo()), dados);
}

TEST_F(Contrato, BinarioDescendenteEErros) {
  TMobileDerivada d;
  d.Extra = "x";
  d.CodigoCliente = 4;
  std::string dados = contrato::ParaBinario(&d, TMobileAmostra::StaticClassInfo());
  auto lido = contrato::DeBinario(dados, TMobileAmostra::StaticClassInfo());
  ASSERT_EQ(lido->ClassName(), "TMobileDerivada");
  EXPECT_EQ(static_cast<TMobileDerivada&>(*lido).CodigoCliente, 4);
  EXPECT_EQ(contrato::DeBinario(contrato::ParaBinario(nullptr, TMobileAmostra::StaticClassInfo()),
                                TMobileAmostra::StaticClassInfo()),
            nullptr);
  EXPECT_THROW(contrato::DeBinario(dados.substr(0, dados.size() - 1), TMobileAmostra::StaticClassInfo()), EROException);
  EXPECT_THROW(contrato::DeBinario(dados, TEventoAmostra::StaticClassInfo()), EROException);
  std::string enorme = std::string("\x01", 1) + std::string("\xff\xff\xff\x7f", 4);
  EXPECT_THROW(contrato::DeBinario(enorme, TArrayInteiroAmostra::StaticClassInfo()), EROException);
}

// A hostile message may nest a recursive type as deep as it likes; the reader stops at its depth
// limit instead of running out of stack. A tree of ordinary depth reads back whole.
TEST_F(Contrato, BinarioLimitaAProfundidade) {
  auto cadeia = [](int nos) {
    auto raiz = std::make_unique<TNoAmostra>();
    TNoAmostra* p = raiz.get();
    for (int i = 1; i < nos; ++i) {
      p->Valor = i;
      p = &p->GetFilhos().Add();
    }
    p->Valor = -1;
    return contrato::ParaBinario(raiz.get(), TNoAmostra::StaticClassInfo());
  };
  // Each node is two levels (the node and its children's array).
  auto lido = contrato::DeBinario(cadeia(100), TNoAmostra::StaticClassInfo());
  const TNoAmostra* p = static_cast<const TNoAmostra*>(lido.get());
  int nos = 1;
  while (p->GetFilhos().GetCount() > 0) {
    p = p->GetFilhos()[0];
    ++nos;
  }
  EXPECT_EQ(nos, 100);
  EXPECT_EQ(p->Valor, -1);
  ExpectErro([&] { contrato::DeBinario(cadeia(200), TNoAmostra::StaticClassInfo()); },
             "Malformed binary message: nesting too deep");
}

// An enumeration travels as its ordinal byte: one past the last value is refused, not cast.
TEST_F(Contrato, BinarioRecusaEnumForaDaFaixa) {
  struct Caso {
    uint8_t ordinal;
    bool aceito;
  };
  for (auto [ordinal, aceito] : {Caso{0, true}, Caso{2, true}, Caso{3, false}, Caso{255, false}}) {
    SCOPED_TRACE(int(ordinal));
    const std::string dados(1, char(ordinal));
    contrato::LeitorBinario l(dados);
    uint8_t v = 99;
    if (aceito) {
      l.LerEnum({}, TipoEnum_TTipoAmostra, v, -1);
      EXPECT_EQ(v, ordinal);
    } else {
      ExpectErro([&] { l.LerEnum({}, TipoEnum_TTipoAmostra, v, -1); },
                 "Malformed binary message: enumeration ordinal out of range");
    }
  }
}

// A struct array's count promises one byte per element at the least (an absent one): the reader
// must not hold a new element for every byte of that promise before any has come, or a message
// of a few megabytes of absent elements holds hundreds of megabytes.
TEST_F(Contrato, BinarioNaoCriaElementosAntesDeLerOsDados) {
  constexpr int32_t kAusentes = 100000;
  std::string dados(1, char(1));  // present array
  dados.append(reinterpret_cast<const char*>(&kAusentes), sizeof kAusentes);
  dados.append(static_cast<size_t>(kAusentes), char(0));  // every element absent
  TArrayMobileAmostra um;
  um.Add().Placa = "ABC1234";
  um.Add(nullptr);
  um.Add().GetEventos().Add().Nome = "dentro";
  const std::string tres = contrato::ParaBinario(&um, TArrayMobileAmostra::StaticClassInfo());

  gHeap = 0;
  gPico = 0;
  gMedindo = true;
  auto lido = contrato::DeBinario(dados, TArrayMobileAmostra::StaticClassInfo());
  gMedindo = false;
  const long long pico = gPico;

  auto& a = static_cast<TArrayMobileAmostra&>(*lido);
  ASSERT_EQ(a.GetCount(), kAusentes);
  EXPECT_EQ(a.GetCapacity(), kAusentes);
  EXPECT_EQ(a[0], nullptr);
  EXPECT_EQ(a[kAusentes - 1], nullptr);
  // The slots themselves (a pointer each, the storage growing by doubling) and one batch of
  // elements: far below one element per slot.
  EXPECT_LT(pico, kAusentes * static_cast<long long>(sizeof(void*)) * 4 + 1024 * 1024)
      << "one element held per slot: " << kAusentes * static_cast<long long>(sizeof(TMobileAmostra));

  // Present elements keep their places, fields and nested lists, absent ones stay absent.
  auto copia = contrato::DeBinario(tres, TArrayMobileAmostra::StaticClassInfo());
  auto& c = static_cast<TArrayMobileAmostra&>(*copia);
  ASSERT_EQ(c.GetCount(), 3);
  EXPECT_EQ(c[0]->Placa, "ABC1234");
  EXPECT_EQ(c[1], nullptr);
  EXPECT_EQ(c[2]->GetEventos()[0]->Nome, "dentro");
  EXPECT_EQ(contrato::ParaBinario(copia.get(), TArrayMobileAmostra::StaticClassInfo()), tres);
}
