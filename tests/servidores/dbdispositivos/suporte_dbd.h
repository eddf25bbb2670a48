#pragma once
// What the store's tests share: a seeded database (the demonstration fleet: trackers N0000001 ..
// N0000100 on vehicles 1 .. 100), row counts, and waiting.
#include <chrono>
#include <functional>
#include <string>

#include "plataforma/bd/banco.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/espera.h"

namespace teste_dbd {

using namespace std::chrono_literals;

inline void Semear(const std::string& alvo) { teste::ScriptBanco("seed", alvo); }

inline bool Aguardar(const std::function<bool()>& cond, std::chrono::milliseconds limite = 20s) {
  return teste::Esperar(cond, limite);
}

using teste::Contar;
using teste::Executar;

}  // namespace teste_dbd
