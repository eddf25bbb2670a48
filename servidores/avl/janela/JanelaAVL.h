#pragma once
// PortaAVL's window (--janela): status bar, the main log, the settings page with its checks and
// the re-enable timer of the history synchronisation, and the developer "Comandos" tab (Ctrl+A).
// A Qt-free header: the program's main file makes the window through it.
#include <memory>
#include <string>

#include "plataforma/servico/servico.h"

class TDMPrincipal;

namespace avl::janela {

std::unique_ptr<plataforma::servico::IJanela> CriarJanela(plataforma::servico::Contexto& ctx, TDMPrincipal& dm);

// Checks of broker settings typed in the window before they are saved. Ok, an error to show (the
// settings are refused) or a warning whose Yes lets them through.
struct TValidacao {
  enum Tipo { Ok, Erro, Aviso } tipo = Ok;
  std::string texto;
};
TValidacao ValidarConfiguracaoServidor(const std::string& identificadorAtual, const std::string& enderecoAtual,
                                       int portaAtual, const std::string& identificador, const std::string& endereco,
                                       int porta);

}  // namespace avl::janela
