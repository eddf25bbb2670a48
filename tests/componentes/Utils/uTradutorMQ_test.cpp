// JSON translation of contract objects over the sample contract unit.
#include <gtest/gtest.h>

#include "componentes/Utils/uTradutorMQ.h"
#include "contrato/Amostras_Intf.h"
#include "plataforma/base/datahora.h"

using namespace Amostras_Intf;
using plataforma::json::Analisar;
using plataforma::json::Escritor;
using plataforma::json::Json;

namespace {

std::string Corpo(const contrato::TROComplexType& obj, bool datas = false) {
  std::string s;
  Escritor e(s);
  e.AbrirObjeto();
  ObjetoToJSon("Mensagem", obj, e, datas);
  e.FecharObjeto();
  return s;
}

template <class T>
std::unique_ptr<T> Ler(const std::string& json) {
  Json j = Analisar(json);
  return JsonToObjetoRO<T>(&j);
}

class Tradutor : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Registrar(); }
};

}  // namespace

TEST_F(Tradutor, AninhadosNuncaTocadosSaemVaziosECriados) {
  TComListas c;
  std::string s = Corpo(c);
  EXPECT_NE(s.find(R"("Textos":[],"Variants":[],"Reais":[],"Tipos":[],"Mobile":{"Codigo_Setor":0,)"), std::string::npos)
      << s;
  EXPECT_NE(
      s.find(
          R"("Ativo":"False","Tipo":"0","Valor":"","Posicao":{"Latitude":0,"Longitude":0,"DataHora":0},"Eventos":[],"Numeros":[]})"),
      std::string::npos)
      << s;
  EXPECT_NE(c.Mobile, nullptr);
  EXPECT_NE(c.GetMobile().Posicao, nullptr);
}

TEST_F(Tradutor, DatasComoTexto) {
  // Days count from 1899-12-30: 2.5 is 1 January 1900 at noon, 2 January at noon is 3.5.
  struct Caso {
    double valor;
    const char* numero;
    const char* texto;
  };
  const Caso casos[] = {
      {2.5, R"("DataHora":2.5,"TempoMovimento":0.5)", R"("DataHora":"1900-01-01 12:00:00","TempoMovimento":0.5)"},
      {plataforma::CodificarDataHora(1900, 1, 2, 12), R"("DataHora":3.5,"TempoMovimento":0.5)",
       R"("DataHora":"1900-01-02 12:00:00","TempoMovimento":0.5)"}};
  for (const Caso& c : casos) {
    TMobileAmostra m;
    m.DataHora = c.valor;
    m.TempoMovimento = 0.5;  // a TDateTime whose name lacks "DATA" stays a number
    std::string numeros = Corpo(m, false);
    EXPECT_NE(numeros.find(c.numero), std::string::npos) << numeros;
    std::string texto = Corpo(m, true);
    EXPECT_NE(texto.find(c.texto), std::string::npos) << texto;
  }
  // Dates written as text are not read back.
  EXPECT_THROW(Ler<TMobileAmostra>(R"({"DataHora":"1900-01-02 12:00:00"})"), EInvalidCast);
}

TEST_F(Tradutor, IdaEVoltaDeStructComArrays) {
  TComListas c;
  TMobileAmostra& m = c.GetMobile();
  m.CodigoCliente = -7;
  m.Odometro = 123456789012345;
  m.Latitude = -23.123456;
  m.Placa = "São Paulo/\"1\"";
  m.Pacote = std::string("\x02\xe7\x80", 3);
  m.Ativo = true;
  m.Tipo = TTipoAmostra_Terceiro;
  m.Valor = contrato::Variant(int32_t(12));
  m.GetPosicao().Latitude = 5;
  m.GetEventos().Add().Codigo = 1;
  m.GetEventos().Add().Nome = "dois";
  m.GetNumeros().Add(3);
  c.GetTextos().Add("t");
  c.GetReais().Add(0.25);
  c.GetVariants().Add(contrato::Variant(true));

  std::string s = Corpo(c);
  EXPECT_NE(s.find(R"("Pacote":"\u0002ç€")"), std::string::npos) << s;
  Json j = Analisar(s);
  auto r = JsonToObjetoRO<TComListas>(plataforma::json::Membro(j, "Mensagem"));
  TMobileAmostra& n = r->GetMobile();
  EXPECT_EQ(n.CodigoCliente, -7);
  EXPECT_EQ(n.Odometro, 123456789012345);
  EXPECT_EQ(n.Latitude, -23.123456);
  EXPECT_EQ(n.Placa, m.Placa);
  EXPECT_EQ(n.Pacote, m.Pacote);
  EXPECT_TRUE(n.Ativo);
  EXPECT_EQ(n.Tipo, TTipoAmostra_Terceiro);
  EXPECT_EQ(n.Valor.Texto(), "12");
  EXPECT_EQ(n.GetPosicao().Latitude, 5);
  ASSERT_EQ(n.GetEventos().GetCount(), 2);
  EXPECT_EQ(n.GetEventos()[1]->Nome, "dois");
  EXPECT_EQ(n.GetNumeros()[0], 3);
  EXPECT_EQ(r->GetTextos()[0], "t");
  EXPECT_EQ(r->GetReais()[0], 0.25);
  EXPECT_EQ(r->GetVariants()[0].Texto(), "True");
  EXPECT_EQ(Corpo(*r), s);
}

TEST_F(Tradutor, BooleanoEEnumeracao) {
  struct Caso {
    const char* json;
    bool ativo;
  };
  const Caso casos[] = {{R"({"Ativo":"True"})", true}, {R"({"Ativo":"true"})", true}, {R"({"Ativo":"False"})", false},
                        {R"({"Ativo":"0"})", false},   {R"({"Ativo":"1"})", true},    {R"({})", false},
                        {R"({"Ativo":"sim"})", false}};
  for (const Caso& c : casos) EXPECT_EQ(Ler<TMobileAmostra>(c.json)->Ativo, c.ativo) << c.json;
  try {
    Ler<TMobileAmostra>(R"({"Ativo":"2"})");
    ADD_FAILURE();
  } catch (const ERangeError& e) {
    EXPECT_STREQ(e.what(), "Range check error");
  }
  EXPECT_THROW(Ler<TMobileAmostra>(R"({"Ativo":true})"), EInvalidCast);

  TMobileAmostra m;
  m.Tipo = TTipoAmostra_Terceiro;
  m.Ativo = true;
  std::string s = Corpo(m);
  EXPECT_NE(s.find(R"("Ativo":"True","Tipo":"2")"), std::string::npos);
  EXPECT_EQ(Ler<TMobileAmostra>(R"({"Tipo":"2"})")->Tipo, TTipoAmostra_Terceiro);
  EXPECT_EQ(Ler<TMobileAmostra>(R"({"Tipo":"TTipoAmostra_Terceiro"})")->Tipo, TTipoAmostra_Primeiro);
  EXPECT_EQ(Ler<TMobileAmostra>(R"({"Tipo":"True"})")->Tipo, TTipoAmostra_Segundo);
  EXPECT_THROW(Ler<TMobileAmostra>(R"({"Tipo":"3"})"), ERangeError);
}

TEST_F(Tradutor, Numeros) {
  auto m = Ler<TMobileAmostra>(R"({"CodigoCliente":2.9,"Codigo_Setor":-2.9,"Odometro":1e3})");
  EXPECT_EQ(m->CodigoCliente, 2);
  EXPECT_EQ(m->Codigo_Setor, -2);
  EXPECT_EQ(m->Odometro, 1000);
  EXPECT_THROW(Ler<TMobileAmostra>(R"({"CodigoCliente":"5"})"), EInvalidCast);
  // null is a JSON kind of its own, not a missing member.
  for (const char* corpo :
       {R"({"CodigoCliente":null})", R"({"Odometro":null})", R"({"DataHora":null})", R"({"Ativo":null})"})
    EXPECT_THROW(Ler<TMobileAmostra>(corpo), EInvalidCast) << corpo;
  EXPECT_THROW(Ler<TMobileAmostra>(R"({"CodigoCliente":3e10})"), ERangeError);

  auto n = Ler<TArrayInteiroAmostra>(R"([2.5,3.5,-2.5,"12",true])");
  EXPECT_EQ(n->GetItems(0), 2);
  EXPECT_EQ(n->GetItems(1), 4);
  EXPECT_EQ(n->GetItems(2), -2);
  EXPECT_EQ(n->GetItems(3), 12);
  EXPECT_EQ(n->GetItems(4), -1);

  TMobileAmostra grande;
  grande.Odometro = 1234567890123456789LL;
  EXPECT_NE(Corpo(grande).find(R"("Odometro":1.23456789012346e+18)"), std::string::npos);
}

TEST_F(Tradutor, ListasDeVariantETexto) {
  TArrayVariantAmostra v;
  v.Add(contrato::Variant::Nulo());
  v.Add(contrato::Variant(1.5));
  std::string s = Corpo(v);
  EXPECT_EQ(s, R"({"Mensagem":["","1.5"]})");
  auto r = Ler<TArrayVariantAmostra>(R"(["",null,7,false])");
  EXPECT_EQ(r->GetItems(0).tipo(), contrato::Variant::Tipo::Texto);
  EXPECT_EQ(r->GetItems(1).tipo(), contrato::Variant::Tipo::Nulo);
  EXPECT_EQ(r->GetItems(2).Real(), 7);
  EXPECT_FALSE(r->GetItems(3).Booleano());
  auto t = Ler<TArrayTextoAmostra>(R"(["a",2.5,true,null])");
  EXPECT_EQ(t->GetItems(1), "2.5");
  EXPECT_EQ(t->GetItems(2), "True");
  EXPECT_EQ(t->GetItems(3), "");
}

TEST_F(Tradutor, ListasVaziasEAusentes) {
  auto m = Ler<TMobileAmostra>(R"({"Eventos":[],"Numeros":[1,2,3]})");
  EXPECT_EQ(m->Eventos, nullptr);  // an empty list leaves the array as it was
  EXPECT_EQ(m->GetNumeros().GetCount(), 3);
  EXPECT_EQ(Ler<TArrayEventoAmostra>("[]")->GetCount(), 0);
  EXPECT_EQ(JsonToObjetoRO<TMobileAmostra>(nullptr), nullptr);
  EXPECT_THROW(Ler<TMobileAmostra>(R"({"Eventos":{}})"), EInvalidCast);
  EXPECT_THROW(Ler<TMobileAmostra>(R"({"Posicao":[]})"), EInvalidCast);
  EXPECT_THROW(Ler<TArrayEventoAmostra>(R"({})"), EInvalidCast);
}

TEST_F(Tradutor, ElementoRuimFalhaNomeandoOElemento) {
  // Top level: the whole read fails (never a half-filled list taken for a whole one).
  try {
    Ler<TArrayInteiroAmostra>(R"([1,2,"x",4])");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(),
                 "TArrayInteiroAmostra: elemento 2: Could not convert variant of type (String) into type (Integer)");
  }
  try {
    Ler<TArrayEventoAmostra>(R"([{"Codigo":1},{"Codigo":"x"}])");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "TArrayEventoAmostra: elemento 1: Invalid class typecast");
  }
  // Nested: the enclosing read fails too.
  EXPECT_THROW(Ler<TMobileAmostra>(R"({"Numeros":[1,null]})"), EConvertError);
}

TEST_F(Tradutor, PropriedadesPublicadas) {
  TMobileDerivada d;
  const auto& campos = RecuperarPropriedadesObjeto(d);
  ASSERT_EQ(campos.size(), 17u);
  EXPECT_EQ(campos.front()->Nome, "Codigo_Setor");
  EXPECT_EQ(campos.back()->Nome, "Extra");
  d.CodigoCliente = 5;
  EXPECT_NE(Corpo(d).find(R"("CodigoCliente":5)"), std::string::npos);
  EXPECT_EQ(Ler<TMobileDerivada>(R"({"CodigoCliente":6})")->CodigoCliente, 6);
}
