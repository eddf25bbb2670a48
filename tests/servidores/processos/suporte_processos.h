#pragma once
// What the processing server's tests share: a seeded database (trackers NV000001 .. NV000100 on
// vehicles 1 .. 100), buffered positions as the store writes them, row counts and waiting.
#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "plataforma/bd/banco.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/espera.h"

namespace teste_proc {

using namespace std::chrono_literals;

// Seeded. A new database is already the latest schema (MigracaoBd checks that migrating it
// applies nothing), and the seeded template is copied only over a file still as the bare
// template left it: running migrate on it first would open it, change its header and leave
// the seed to the script, some thirty seconds a test.
inline void Preparar(const std::string& alvo) { teste::Semear(alvo); }

inline bool Aguardar(const std::function<bool()>& cond, std::chrono::milliseconds limite = 20s) {
  return teste::Esperar(cond, limite);
}

using teste::Contar;
using teste::Executar;

// `total` positions into the buffer, unit (and vehicle) i % unidades + 1, one second apart per
// unit from `inicio` (GMT), the odometer holding the position's number.
inline void Bufferizar(plataforma::bd::TBancoDados& banco, int total, int unidades = 100, double inicio = 46372.5,
                       int deslocamento = 0) {
  plataforma::bd::TTransacao t(banco);
  plataforma::bd::TComando c(t,
                             "INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                             "DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, HODOMETRO, HODOMETRO_SOBRA, PARADO, TIPO) "
                             "VALUES (:V, :D, :DH, :GMT, -23550000, -46630000, 30, :H, 0, 'F', 'P')");
  for (int k = 0; k < total; ++k) {
    const int i = k + deslocamento;
    const int u = i % unidades + 1;
    const double gmt = inicio + (i / unidades) / 86400.0;
    c.LimparParametros();
    c.SetInteger("V", u);
    c.SetInteger("D", u);
    c.SetDateTime("DH", gmt - 3.0 / 24.0);
    c.SetDateTime("GMT", gmt);
    c.SetInteger("H", i);
    c.Executar();
  }
  t.Commit();
}

}  // namespace teste_proc
