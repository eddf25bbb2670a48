// Frame decoder of the remote channel over arbitrary bytes: prefix, body and the values of a
// call read as a struct, an array and the scalar kinds; then the body read as an answer is read
// on the client, where a large last text or binary takes over the answer's buffer.
#include <cstddef>
#include <cstdint>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/remoto/quadro.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
  static bool registrado = (ServidorDataBase_Intf::Registrar(), true);
  (void)registrado;
  if (n < 4) return 0;
  try {
    uint32_t tam = remoto::LerPrefixo(d, 1u << 20);
    std::string_view corpo(reinterpret_cast<const char*>(d) + 4, std::min<size_t>(tam, n - 4));
    remoto::Quadro q = remoto::DecodificarCorpo(corpo);
    remoto::LeitorValores l(q.Valores);
    l.Inteiro();
    l.Texto();
    l.DataHora();
    l.Objeto<ServidorDataBase_Intf::TUsuarioLogado>();
    l.Objeto<ServidorDataBase_Intf::TListaSetores>();
    l.Binario();
    l.Variant();
    l.Fim();
  } catch (const std::exception&) {
  }
  try {
    uint32_t tam = remoto::LerPrefixo(d, UINT32_MAX);
    std::string corpo(reinterpret_cast<const char*>(d) + 4, std::min<size_t>(tam, n - 4));
    size_t inicio = 0;
    remoto::DecodificarCabecalho(corpo, inicio);
    remoto::Resposta r(std::move(corpo), inicio);
    auto& l = r.Leitor();
    l.Inteiro();
    l.Texto();
    l.Binario();
    l.Texto();
    l.Fim();
  } catch (const std::exception&) {
  }
  return 0;
}
