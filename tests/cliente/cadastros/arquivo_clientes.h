#pragma once
// A line of the customer import's fixed-column file for the tests: the key, name and house number
// given, the other columns a fixed address in São Paulo; bytes in Windows-1252.
#include <string>

namespace teste_clientes {

inline std::string LinhaArquivoClientes(std::string chave, std::string descricao, std::string numero) {
  auto campo = [](std::string v, size_t n) {
    v.resize(n, ' ');
    return v;
  };
  return "C" + campo(std::move(chave), 8) + campo(std::move(descricao), 20) + campo("RUA AUGUSTA", 34) +
         campo(std::move(numero), 21) + campo("CONSOLA\xC7\xC3O", 29) + campo("01310100", 8) + campo("MARIA", 25) +
         campo("S\xC3O PAULO", 15) + "SP";
}

}  // namespace teste_clientes
