#pragma once
// Binary sorted-order serializer of contract objects (the remote calls' values): fields by
// position only, little-endian numbers, texts as a 32-bit byte length and the bytes, a struct
// as a presence byte, its class name and its fields, an array as a presence byte, its count
// and its elements.
#include <string>
#include <string_view>

#include "plataforma/contrato_base/contrato.h"

namespace contrato {

class EscritorBinario : public Serializador {
public:
  explicit EscritorBinario(std::string& destino) : fSaida(destino) {}
  bool OrdemEstrita() const override { return false; }

  void LerInteiro(std::string_view, int32_t&, int32_t) override { Proibido(); }
  void LerInt64(std::string_view, int64_t&, int32_t) override { Proibido(); }
  void LerDouble(std::string_view, double&, int32_t) override { Proibido(); }
  void LerDataHora(std::string_view, double&, int32_t) override { Proibido(); }
  void LerEnum(std::string_view, const TipoEnum&, uint8_t&, int32_t) override { Proibido(); }
  void LerTexto(std::string_view, Tipo, std::string&, int32_t) override { Proibido(); }
  void LerVariant(std::string_view, Variant&, int32_t) override { Proibido(); }
  void LerObjeto(std::string_view, const ClasseInfo&, std::unique_ptr<TROComplexType>&, int32_t) override {
    Proibido();
  }

  void EscreverInteiro(std::string_view nome, int32_t v, int32_t indice) override;
  void EscreverInt64(std::string_view nome, int64_t v, int32_t indice) override;
  void EscreverDouble(std::string_view nome, double v, int32_t indice) override;
  void EscreverDataHora(std::string_view nome, double v, int32_t indice) override;
  void EscreverEnum(std::string_view nome, const TipoEnum& tipo, uint8_t v, int32_t indice) override;
  void EscreverTexto(std::string_view nome, Tipo tipo, std::string_view v, int32_t indice) override;
  void EscreverVariant(std::string_view nome, const Variant& v, int32_t indice) override;
  void EscreverObjeto(std::string_view nome, const TROComplexType* obj, const ClasseInfo& declarada,
                      int32_t indice) override;

private:
  [[noreturn]] static void Proibido();
  std::string& fSaida;
};

class LeitorBinario : public Serializador {
public:
  explicit LeitorBinario(std::string_view dados) : fDados(dados) {}
  bool OrdemEstrita() const override { return false; }
  bool Fim() const { return fPos == fDados.size(); }
  // The bytes not read yet.
  std::string_view Resto() const { return fDados.substr(fPos); }

  void LerInteiro(std::string_view nome, int32_t& v, int32_t indice) override;
  void LerInt64(std::string_view nome, int64_t& v, int32_t indice) override;
  void LerDouble(std::string_view nome, double& v, int32_t indice) override;
  void LerDataHora(std::string_view nome, double& v, int32_t indice) override;
  void LerEnum(std::string_view nome, const TipoEnum& tipo, uint8_t& v, int32_t indice) override;
  void LerTexto(std::string_view nome, Tipo tipo, std::string& v, int32_t indice) override;
  void LerVariant(std::string_view nome, Variant& v, int32_t indice) override;
  // Structs are created by the class name the data carries (registry lookup), which must be
  // the declared class or a descendant.
  void LerObjeto(std::string_view nome, const ClasseInfo& declarada, std::unique_ptr<TROComplexType>& obj,
                 int32_t indice) override;

  void EscreverInteiro(std::string_view, int32_t, int32_t) override { Proibido(); }
  void EscreverInt64(std::string_view, int64_t, int32_t) override { Proibido(); }
  void EscreverDouble(std::string_view, double, int32_t) override { Proibido(); }
  void EscreverDataHora(std::string_view, double, int32_t) override { Proibido(); }
  void EscreverEnum(std::string_view, const TipoEnum&, uint8_t, int32_t) override { Proibido(); }
  void EscreverTexto(std::string_view, Tipo, std::string_view, int32_t) override { Proibido(); }
  void EscreverVariant(std::string_view, const Variant&, int32_t) override { Proibido(); }
  void EscreverObjeto(std::string_view, const TROComplexType*, const ClasseInfo&, int32_t) override { Proibido(); }

private:
  [[noreturn]] static void Proibido();
  const char* Tomar(size_t n);
  template <class T>
  T LerBruto();
  std::string_view fDados;
  size_t fPos = 0;
  int fProfundidade = 0;
};

// One object (or none) with its presence byte, as a remote call carries a value.
std::string ParaBinario(const TROComplexType* obj, const ClasseInfo& declarada);
// Reads what ParaBinario wrote; none when the data says absent. Trailing bytes are an error.
std::unique_ptr<TROComplexType> DeBinario(std::string_view dados, const ClasseInfo& declarada);

}  // namespace contrato
