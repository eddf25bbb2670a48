#pragma once
// Contract types as the elements of a document/literal SOAP body: a serializer that writes a
// struct's or an array's fields as child elements of a pugixml node, and one that reads them
// back. Values: integers in decimal, doubles with at most 15 significant digits and a point,
// date-times as yyyy-mm-ddThh:nn:ss (no fraction, no zone), Booleans "true"/"false",
// enumerations by their value name without the type prefix, texts as element text. An array
// holds one child per element, named after the element's class ("string" for texts).
//
// Reading finds an element by its local name without regard to case or prefix; a missing simple
// element reads as zero (empty text, false, the first enumeration value) and a missing nested
// one as none.
#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "plataforma/contrato_base/contrato.h"

namespace plataforma::http {

// Value texts shared by the writer, the reader and the tests.
std::string TextoDouble(double v);
std::string TextoDataHora(double v);
double LerTextoDataHora(std::string_view texto);  // EConvertError when it is not a date-time
// Enumeration value name without "<Type>_".
std::string_view NomeValorEnum(const contrato::TipoEnum& tipo, uint8_t v);

class EscritorXml : public contrato::Serializador {
public:
  // prefixo qualifies every element written ("HNS" gives "HNS:Name"; empty: unqualified).
  EscritorXml(pugi::xml_node no, std::string_view prefixo, bool ordemEstrita = true);

  bool OrdemEstrita() const override { return fEstrita; }
  std::string_view NomeElemento(const contrato::TipoDado& tipo, const void* ref) override;

  void LerInteiro(std::string_view, int32_t&, int32_t) override;
  void LerInt64(std::string_view, int64_t&, int32_t) override;
  void LerDouble(std::string_view, double&, int32_t) override;
  void LerDataHora(std::string_view, double&, int32_t) override;
  void LerEnum(std::string_view, const contrato::TipoEnum&, uint8_t&, int32_t) override;
  void LerTexto(std::string_view, contrato::Tipo, std::string&, int32_t) override;
  void LerVariant(std::string_view, contrato::Variant&, int32_t) override;
  void LerObjeto(std::string_view, const contrato::ClasseInfo&, std::unique_ptr<contrato::TROComplexType>&,
                 int32_t) override;

  void EscreverInteiro(std::string_view nome, int32_t v, int32_t indice) override;
  void EscreverInt64(std::string_view nome, int64_t v, int32_t indice) override;
  void EscreverDouble(std::string_view nome, double v, int32_t indice) override;
  void EscreverDataHora(std::string_view nome, double v, int32_t indice) override;
  void EscreverEnum(std::string_view nome, const contrato::TipoEnum& tipo, uint8_t v, int32_t indice) override;
  void EscreverTexto(std::string_view nome, contrato::Tipo tipo, std::string_view v, int32_t indice) override;
  void EscreverVariant(std::string_view nome, const contrato::Variant& v, int32_t indice) override;
  void EscreverObjeto(std::string_view nome, const contrato::TROComplexType* obj, const contrato::ClasseInfo& declarada,
                      int32_t indice) override;

  // The element <prefix:nome> with the object's fields (an array: its elements).
  void Escrever(std::string_view nome, const contrato::TROComplexType& obj);

private:
  pugi::xml_node Filho(std::string_view nome);
  void Valor(std::string_view nome, std::string_view texto);

  pugi::xml_node fNo;
  std::string fPrefixo;  // "HNS:" or empty
  std::string fNome;     // scratch for element names
  bool fEstrita;
};

// The same elements written straight as text (no element tree): the request bodies that only
// go out. Texts are escaped (&, <, >).
class EscritorXmlTexto : public contrato::Serializador {
public:
  EscritorXmlTexto(std::string& saida, std::string_view prefixo, bool ordemEstrita = true);

  bool OrdemEstrita() const override { return fEstrita; }
  std::string_view NomeElemento(const contrato::TipoDado& tipo, const void* ref) override;

  void LerInteiro(std::string_view, int32_t&, int32_t) override {}
  void LerInt64(std::string_view, int64_t&, int32_t) override {}
  void LerDouble(std::string_view, double&, int32_t) override {}
  void LerDataHora(std::string_view, double&, int32_t) override {}
  void LerEnum(std::string_view, const contrato::TipoEnum&, uint8_t&, int32_t) override {}
  void LerTexto(std::string_view, contrato::Tipo, std::string&, int32_t) override {}
  void LerVariant(std::string_view, contrato::Variant&, int32_t) override {}
  void LerObjeto(std::string_view, const contrato::ClasseInfo&, std::unique_ptr<contrato::TROComplexType>&,
                 int32_t) override {}

  void EscreverInteiro(std::string_view nome, int32_t v, int32_t indice) override;
  void EscreverInt64(std::string_view nome, int64_t v, int32_t indice) override;
  void EscreverDouble(std::string_view nome, double v, int32_t indice) override;
  void EscreverDataHora(std::string_view nome, double v, int32_t indice) override;
  void EscreverEnum(std::string_view nome, const contrato::TipoEnum& tipo, uint8_t v, int32_t indice) override;
  void EscreverTexto(std::string_view nome, contrato::Tipo tipo, std::string_view v, int32_t indice) override;
  void EscreverVariant(std::string_view nome, const contrato::Variant& v, int32_t indice) override;
  void EscreverObjeto(std::string_view nome, const contrato::TROComplexType* obj, const contrato::ClasseInfo& declarada,
                      int32_t indice) override;

  void Escrever(std::string_view nome, const contrato::TROComplexType& obj);

private:
  void Abrir(std::string_view nome);
  void Fechar(std::string_view nome);
  void Valor(std::string_view nome, std::string_view texto, bool escapar);

  std::string& fSaida;
  std::string fPrefixo;
  bool fEstrita;
};

class LeitorXml : public contrato::Serializador {
public:
  explicit LeitorXml(pugi::xml_node no, bool ordemEstrita = true);

  bool OrdemEstrita() const override { return fEstrita; }

  void LerInteiro(std::string_view nome, int32_t& v, int32_t indice) override;
  void LerInt64(std::string_view nome, int64_t& v, int32_t indice) override;
  void LerDouble(std::string_view nome, double& v, int32_t indice) override;
  void LerDataHora(std::string_view nome, double& v, int32_t indice) override;
  void LerEnum(std::string_view nome, const contrato::TipoEnum& tipo, uint8_t& v, int32_t indice) override;
  void LerTexto(std::string_view nome, contrato::Tipo tipo, std::string& v, int32_t indice) override;
  void LerVariant(std::string_view nome, contrato::Variant& v, int32_t indice) override;
  void LerObjeto(std::string_view nome, const contrato::ClasseInfo& declarada,
                 std::unique_ptr<contrato::TROComplexType>& obj, int32_t indice) override;

  void EscreverInteiro(std::string_view, int32_t, int32_t) override;
  void EscreverInt64(std::string_view, int64_t, int32_t) override;
  void EscreverDouble(std::string_view, double, int32_t) override;
  void EscreverDataHora(std::string_view, double, int32_t) override;
  void EscreverEnum(std::string_view, const contrato::TipoEnum&, uint8_t, int32_t) override;
  void EscreverTexto(std::string_view, contrato::Tipo, std::string_view, int32_t) override;
  void EscreverVariant(std::string_view, const contrato::Variant&, int32_t) override;
  void EscreverObjeto(std::string_view, const contrato::TROComplexType*, const contrato::ClasseInfo&, int32_t) override;

  // A new object of the class from the node's children (an array: one element per child).
  static std::unique_ptr<contrato::TROComplexType> Ler(pugi::xml_node no, const contrato::ClasseInfo& classe,
                                                       bool ordemEstrita = true);

  // Child element by local name, without regard to case or prefix; empty node when none.
  static pugi::xml_node Procurar(pugi::xml_node pai, std::string_view nome);

private:
  // The field's element (by name) or, inside an array, the indice-th element child.
  pugi::xml_node Elemento(std::string_view nome, int32_t indice);
  static void Preencher(pugi::xml_node no, contrato::TROComplexType& obj, bool estrita);

  struct Filho {
    std::string_view nome;  // local name
    pugi::xml_node no;
  };

  pugi::xml_node fNo;
  // The element children with their local names, listed on the first search by name: a
  // struct's fields are searched many times, so each name is split off its prefix once.
  std::vector<Filho> fFilhos;
  bool fListados = false;
  size_t fCursor = 0;    // where the next search starts: fields usually come in order
  pugi::xml_node fItem;  // array reading: the element child of the last index
  int32_t fIndiceItem = -1;
  bool fEstrita;
};

// Local part of an element name ("HNS:Codigo" -> "Codigo").
std::string_view NomeLocal(const char* nome);

}  // namespace plataforma::http
