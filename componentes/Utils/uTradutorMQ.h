#pragma once
// JSON translation of contract objects for broker bodies. Both directions walk the classes'
// published fields, so every generated contract type travels without code of its own.
#include <memory>
#include <string_view>
#include <vector>

#include "plataforma/contrato_base/contrato.h"
#include "plataforma/json/escritor.h"
#include "plataforma/json/leitor.h"

// Adds the JSON form of a struct (an object) or an array (a list) to the writer: as the member
// named nome when the writer is inside an object, appended when it is inside a list.
// Nested objects that were never set are created by their getters and written empty.
// With datasComoTexto, Double/TDateTime fields whose upper-cased name contains "DATA" are
// written as "yyyy-mm-dd hh:nn:ss".
void ObjetoToJSon(std::string_view nome, const contrato::TROComplexType& objeto, plataforma::json::Escritor& alvo,
                  bool datasComoTexto);
// Appends the array's elements to the list the writer has open.
void CriarListaJSon(std::string_view nome, const contrato::TROArray& array, plataforma::json::Escritor& lista,
                    bool datasComoTexto);

// A new object of the class filled from the JSON value (an object for a struct class, a list
// for an array class); none when no value is given. A list element that cannot be read fails
// the whole read with an error naming the element's index and the reason.
std::unique_ptr<contrato::TROComplexType> JsonToObjetoRO(const plataforma::json::Json* valor,
                                                         const contrato::ClasseInfo& classe);
template <class T>
std::unique_ptr<T> JsonToObjetoRO(const plataforma::json::Json* valor) {
  auto obj = JsonToObjetoRO(valor, T::StaticClassInfo());
  return std::unique_ptr<T>(static_cast<T*>(obj.release()));
}
// Sizes the array to the list and fills its elements.
void CriarListaRO(const plataforma::json::Json& lista, contrato::TROArray& array);

// The published fields of the object's class: the ancestors' first, each class's own in
// declared order.
const std::vector<const contrato::CampoInfo*>& RecuperarPropriedadesObjeto(const contrato::TROComplexType& objeto);
