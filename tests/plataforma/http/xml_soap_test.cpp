// Contract types as SOAP body elements: value texts, element names and orders, and the reading
// rules (names without regard to case and prefix, missing simple elements as zero, missing
// nested ones as none).
#include <gtest/gtest.h>

#include "contrato/Amostras_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/http/xml_soap.h"

namespace {

using namespace Amostras_Intf;
using plataforma::http::EscritorXml;
using plataforma::http::LeitorXml;

std::unique_ptr<TMobileAmostra> Exemplo() {
  auto p = std::make_unique<TMobileAmostra>();
  auto& m = *p;
  m.Codigo_Setor = -7;
  m.CodigoDispositivo_Mobile = 2147483647;
  m.Odometro = 9007199254740993LL;
  m.Latitude = -23.550519999999999;
  m.DataHora = plataforma::CodificarDataHora(1900, 1, 2, 12, 0, 0);
  m.TempoMovimento = 0.5;
  m.Placa = "ÁBC<&>1234";
  m.Ativo = true;
  m.Tipo = TTipoAmostra_Terceiro;
  m.GetPosicao().Latitude = 5;
  m.GetEventos().Add().Nome = "um";
  m.GetEventos().Add().Nome = "dois";
  m.GetNumeros().Add(3);
  return p;
}

TEST(XmlSoap, ValoresNoFormatoDoServico) {
  pugi::xml_document d;
  auto raiz = d.append_child("raiz");
  EscritorXml(raiz, "HNS").Escrever("Mobile", *Exemplo());
  auto m = raiz.child("HNS:Mobile");
  ASSERT_TRUE(m);
  EXPECT_STREQ(m.child_value("HNS:Codigo_Setor"), "-7");
  EXPECT_STREQ(m.child_value("HNS:Odometro"), "9007199254740993");
  EXPECT_STREQ(m.child_value("HNS:Latitude"), "-23.55052");
  EXPECT_STREQ(m.child_value("HNS:DataHora"), "1900-01-02T12:00:00");
  EXPECT_STREQ(m.child_value("HNS:TempoMovimento"), "1899-12-30T12:00:00");
  EXPECT_STREQ(m.child_value("HNS:Placa"), "ÁBC<&>1234");
  EXPECT_STREQ(m.child_value("HNS:Ativo"), "true");
  EXPECT_STREQ(m.child_value("HNS:Tipo"), "Terceiro");
  EXPECT_STREQ(m.child("HNS:Posicao").child_value("HNS:Latitude"), "5");
  // One child per element, named after the element's class; declared (strict) order.
  auto ev = m.child("HNS:Eventos");
  EXPECT_STREQ(ev.first_child().name(), "HNS:TEventoAmostra");
  EXPECT_STREQ(ev.last_child().child_value("HNS:Nome"), "dois");
  EXPECT_STREQ(m.child("HNS:Numeros").first_child().name(), "HNS:int");
  EXPECT_STREQ(m.first_child().name(), "HNS:Codigo_Setor");
  // No type annotations.
  for (auto n : m.children()) EXPECT_TRUE(n.attribute("xsi:type").empty());
}

TEST(XmlSoap, DoubleTemNoMaximo15Digitos) {
  EXPECT_EQ(plataforma::http::TextoDouble(0.1 + 0.2), "0.3");
  EXPECT_EQ(plataforma::http::TextoDouble(1e20), "1e+20");
  EXPECT_EQ(plataforma::http::TextoDouble(-0.0), "0");
}

TEST(XmlSoap, IdaEVoltaIgual) {
  pugi::xml_document d;
  auto raiz = d.append_child("raiz");
  auto pOriginal = Exemplo();
  auto& original = *pOriginal;
  EscritorXml(raiz, "HNS").Escrever("Mobile", original);
  auto lido = LeitorXml::Ler(raiz.first_child(), TMobileAmostra::StaticClassInfo());
  auto& m = dynamic_cast<TMobileAmostra&>(*lido);
  EXPECT_EQ(m.Codigo_Setor, -7);
  EXPECT_EQ(m.CodigoDispositivo_Mobile, 2147483647);
  EXPECT_EQ(m.Odometro, 9007199254740993LL);
  EXPECT_DOUBLE_EQ(m.Latitude, -23.55052);
  EXPECT_DOUBLE_EQ(m.DataHora, original.DataHora);
  EXPECT_EQ(m.Placa, original.Placa);
  EXPECT_TRUE(m.Ativo);
  EXPECT_EQ(m.Tipo, TTipoAmostra_Terceiro);
  ASSERT_TRUE(m.Posicao);
  EXPECT_EQ(m.Posicao->Latitude, 5);
  ASSERT_TRUE(m.Eventos);
  ASSERT_EQ(m.Eventos->GetCount(), 2);
  EXPECT_EQ(m.Eventos->GetItems(1)->Nome, "dois");
  ASSERT_EQ(m.Numeros->GetCount(), 1);
  EXPECT_EQ(m.Numeros->GetItems(0), 3);
}

// The text writer (request bodies) gives the same elements as the element tree, texts escaped.
TEST(XmlSoap, EscritaEmTextoIgualAArvore) {
  auto original = Exemplo();
  std::string texto = "<r xmlns:HNS=\"urn:x\">";
  plataforma::http::EscritorXmlTexto(texto, "HNS").Escrever("Mobile", *original);
  texto += "</r>";
  EXPECT_NE(texto.find("<HNS:Placa>ÁBC&lt;&amp;&gt;1234</HNS:Placa>"), std::string::npos) << texto;
  pugi::xml_document deTexto, deArvore;
  ASSERT_TRUE(deTexto.load_string(texto.c_str())) << texto;
  auto raiz = deArvore.append_child("r");
  raiz.append_attribute("xmlns:HNS") = "urn:x";
  EscritorXml(raiz, "HNS").Escrever("Mobile", *original);
  auto a = deTexto.document_element().first_child(), b = raiz.first_child();
  EXPECT_STREQ(a.child_value("HNS:Placa"), "ÁBC<&>1234");
  std::vector<std::string> na, nb;
  for (auto n : a.children()) na.push_back(std::string(n.name()) + "=" + n.child_value());
  for (auto n : b.children()) nb.push_back(std::string(n.name()) + "=" + n.child_value());
  EXPECT_EQ(na, nb);
  auto lido = LeitorXml::Ler(a, TMobileAmostra::StaticClassInfo());
  auto& m = dynamic_cast<TMobileAmostra&>(*lido);
  EXPECT_EQ(m.Placa, original->Placa);
  ASSERT_TRUE(m.Eventos);
  EXPECT_EQ(m.Eventos->GetItems(1)->Nome, "dois");
  EXPECT_EQ(m.Tipo, TTipoAmostra_Terceiro);
}

TEST(XmlSoap, LeituraPorNomeSemCaixaNemPrefixoEFaltasComoZero) {
  pugi::xml_document d;
  ASSERT_TRUE(
      d.load_string("<r xmlns:a='x'><a:PLACA>XYZ</a:PLACA><odometro>12</odometro><a:tipo>segundo</a:tipo>"
                    "<Ativo>false</Ativo><Eventos><qualquer><Codigo>4</Codigo></qualquer></Eventos></r>"));
  TMobileAmostra m;
  m.Codigo_Setor = 99;
  m.Latitude = 1.5;
  m.GetPosicao().Latitude = 8;
  m.Ativo = true;
  m.Placa = "antes";
  // Reads the element <r> as the struct: present fields set, missing simple ones zero, missing
  // nested ones none.
  auto lido = LeitorXml::Ler(d.document_element(), TMobileAmostra::StaticClassInfo());
  auto& x = dynamic_cast<TMobileAmostra&>(*lido);
  EXPECT_EQ(x.Placa, "XYZ");
  EXPECT_EQ(x.Odometro, 12);
  EXPECT_EQ(x.Tipo, TTipoAmostra_Segundo);
  EXPECT_FALSE(x.Ativo);
  EXPECT_EQ(x.Codigo_Setor, 0);
  EXPECT_FALSE(x.Posicao);
  ASSERT_TRUE(x.Eventos);
  EXPECT_EQ(x.Eventos->GetItems(0)->Codigo, 4);
  // Reading into an object that held values: the missing ones go back to zero and none.
  LeitorXml leitor(d.document_element());
  m.ReadComplex(leitor);
  EXPECT_EQ(m.Codigo_Setor, 0);
  EXPECT_EQ(m.Latitude, 0);
  EXPECT_FALSE(m.Posicao);
  EXPECT_EQ(m.Placa, "XYZ");
}

TEST(XmlSoap, ValoresInvalidosFalhamComClareza) {
  const char* casos[] = {"<r><Odometro>12a</Odometro></r>", "<r><DataHora>ontem</DataHora></r>",
                         "<r><Tipo>Quarto</Tipo></r>", "<r><Ativo>talvez</Ativo></r>",
                         "<r><Codigo_Setor>99999999999</Codigo_Setor></r>"};
  for (const char* c : casos) {
    SCOPED_TRACE(c);
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(c));
    EXPECT_THROW(LeitorXml::Ler(d.document_element(), TMobileAmostra::StaticClassInfo()), Exception);
  }
}

}  // namespace
