#include "conformidade.h"

namespace conf {

void Preencher(contrato::TROComplexType& o, int k) {
  const contrato::ClasseInfo& c = o.ClassInfo();
  if (c.EhArray) {
    auto& a = static_cast<contrato::TROArray&>(o);
    // Simple elements only: struct slots would travel as empty slots, which says nothing more.
    if (c.Item.tipo != contrato::Tipo::Struct) a.Resize(1 + k % 3);
    return;
  }
  int i = 0;
  for (const contrato::CampoInfo* f : c.Publicados()) {
    ++i;
    if (!f->Endereco) continue;
    void* p = f->Endereco(o);
    switch (f->Tipo.tipo) {
      case contrato::Tipo::Integer: *static_cast<int32_t*>(p) = 100 * k + i; break;
      case contrato::Tipo::Int64: *static_cast<int64_t*>(p) = (int64_t(1) << 35) + 100 * k + i; break;
      case contrato::Tipo::Double:
      case contrato::Tipo::DateTime: *static_cast<double*>(p) = 45000.5 + k + i / 1000.0; break;
      case contrato::Tipo::Boolean: *static_cast<bool*>(p) = (k + i) % 2; break;
      case contrato::Tipo::String:
      case contrato::Tipo::WideString:
      case contrato::Tipo::Utf8String:
      case contrato::Tipo::Bytes:
        *static_cast<std::string*>(p) = "c" + std::to_string(k) + "_" + std::to_string(i);
        break;
      default: break;
    }
  }
}

}  // namespace conf
