#pragma once
// Test driver of the server windows (linked only into the test builds of the programs, never into
// the delivered ones): reads one command per line from standard input and answers each on standard
// output with one line "@@ OK <result>" or "@@ ERRO <reason>" (line breaks of a result as "\n").
// Widgets are found by object name among every top-level window.
//   texto N | itens N | visivel N | habilitado N | marcado N | clicar N | marcar N 0|1
//   digitar N <texto> | escolher N <texto> | aba N | tecla <sequence> | pressionar <key> | soltar <key>
//   dialogo | responder Yes|No|Cancel|Ok | responder_texto <texto> | png <file> | marcar_linha N <i> 0|1
#include <QWidget>

namespace plataforma::janela {

void InstalarRoteiro(QWidget* janela);

}  // namespace plataforma::janela
