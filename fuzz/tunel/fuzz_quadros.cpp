// The units' frame reader over arbitrary bytes, fed in arbitrary chunks: every part it hands on
// must lie within the frame announced, and the parts of a frame must add up to its length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "servidores/tunel/protocolo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
  if (n == 0) return 0;
  const size_t pedaco = 1 + dados[0] % 64;
  std::string_view resto(reinterpret_cast<const char*>(dados) + 1, n - 1);
  size_t anunciado = 0, recebido = 0;
  int ultimaParte = 0, totalPartes = 0;
  tunel::TLeitorQuadros::TEventos ev;
  ev.Cabecalho = [&](uint8_t, uint8_t, uint16_t t) {
    if (recebido != anunciado) std::abort();  // previous frame incomplete but a new one started
    anunciado = t;
    recebido = 0;
    ultimaParte = 0;
    totalPartes = static_cast<int>((t + tunel::kTamanhoParte - 1) / tunel::kTamanhoParte);
  };
  ev.Parte = [&](std::string_view p, int numero, int total) {
    if (numero != ultimaParte + 1 || total != totalPartes || p.size() > tunel::kTamanhoParte) std::abort();
    ultimaParte = numero;
    recebido += p.size();
    if (recebido > anunciado) std::abort();
  };
  tunel::TLeitorQuadros l(ev);
  tunel::TMensagemTunel m;
  for (size_t i = 0; i < resto.size(); i += pedaco) {
    auto parte = resto.substr(i, pedaco);
    m.Interpretar(parte);
    (void)tunel::LerLogin(parte);
    if (!l.Alimentar(parte)) break;
  }
  return 0;
}
