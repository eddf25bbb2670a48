#pragma once
// The write-and-read-back case that runs against every target (embedded file and server).
#include "plataforma/bd/banco.h"

namespace teste_bd {
void IdaEVolta(const plataforma::bd::ParametrosConexao& conexao);
}
