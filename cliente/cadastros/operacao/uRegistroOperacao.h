#pragma once
// The operation registry's screens in the main window's factory.
namespace cliente {

void RegistrarOperacaoCadastros();
void RemoverOperacaoCadastros();

}  // namespace cliente
