#pragma once
// The hook that serves the main thread's pending window messages during a wait: the window layer
// installs one (plataforma/janela, the supervision panel), daemons have none. The waits that call
// it (Aguarde, PosicionarTela) call it only on the main thread.
#include <functional>

void DefinirTratadorMensagensPendentes(std::function<void()> tratador);
// Runs the installed hook, if any (on the caller's thread: the caller checks it is the main one).
void ServirMensagensPendentes();
