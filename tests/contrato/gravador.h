#pragma once
// Serializer for the tests: records every call as "op:name" and hands back what it is told.
#include <string>
#include <vector>

#include "plataforma/contrato_base/contrato.h"

class Gravador : public contrato::Serializador {
public:
  explicit Gravador(bool estrita) : fEstrita(estrita) {}
  bool OrdemEstrita() const override { return fEstrita; }
  void AvisoClasse(const contrato::ClasseInfo& c) override { Log("class", c.Nome); }

  void LerInteiro(std::string_view n, int32_t& v, int32_t) override {
    Log("r", n);
    v = 41;
  }
  void LerInt64(std::string_view n, int64_t& v, int32_t) override { Log("r", n); }
  void LerDouble(std::string_view n, double& v, int32_t) override { Log("r", n); }
  void LerDataHora(std::string_view n, double& v, int32_t) override { Log("r", n); }
  void LerEnum(std::string_view n, const contrato::TipoEnum&, uint8_t&, int32_t) override { Log("r", n); }
  void LerTexto(std::string_view n, contrato::Tipo, std::string&, int32_t) override { Log("r", n); }
  void LerVariant(std::string_view n, contrato::Variant&, int32_t) override { Log("r", n); }
  void LerObjeto(std::string_view n, const contrato::ClasseInfo&, std::unique_ptr<contrato::TROComplexType>& obj,
                 int32_t) override {
    Log("r", n);
    if (nenhumObjeto) obj.reset();
  }

  void EscreverInteiro(std::string_view n, int32_t, int32_t) override { Log("w", n); }
  void EscreverInt64(std::string_view n, int64_t, int32_t) override { Log("w", n); }
  void EscreverDouble(std::string_view n, double, int32_t) override { Log("w", n); }
  void EscreverDataHora(std::string_view n, double, int32_t) override { Log("w", n); }
  void EscreverEnum(std::string_view n, const contrato::TipoEnum&, uint8_t, int32_t) override { Log("w", n); }
  void EscreverTexto(std::string_view n, contrato::Tipo, std::string_view, int32_t) override { Log("w", n); }
  void EscreverVariant(std::string_view n, const contrato::Variant&, int32_t) override { Log("w", n); }
  void EscreverObjeto(std::string_view n, const contrato::TROComplexType* obj, const contrato::ClasseInfo&,
                      int32_t) override {
    Log(obj ? "w" : "w-none", n);
    if (obj && obj->ClassInfo().EhArray)
      objetos.push_back(std::string(n) + "[" + std::to_string(static_cast<const contrato::TROArray*>(obj)->GetCount()) +
                        "]");
    else if (obj)
      objetos.push_back(std::string(n) + "{" + std::string(obj->ClassName()) + "}");
  }

  bool nenhumObjeto = false;  // reads of nested objects hand back none
  std::vector<std::string> log;
  std::vector<std::string> objetos;

private:
  void Log(const char* op, std::string_view n) { log.push_back(std::string(op) + ":" + std::string(n)); }
  bool fEstrita;
};
