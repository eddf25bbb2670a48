#pragma once
// The customer integration service of a client test's process: the test's own stand-in served on
// loopback, for a shared PonteCliente that asks it (its port goes in the server's
// [AcessoRemoto] PortaIntegrador).
#include <memory>

#include "contrato/IntegradorVarrel_Intf_Remoto.h"
#include "contrato/IntegradorVarrel_Invk.h"
#include "plataforma/remoto/servidor.h"

namespace teste_cliente {

inline std::unique_ptr<remoto::Servidor> IniciarIntegrador(
    std::shared_ptr<IntegradorVarrel_Intf::IServicoIntegrador> falso) {
  auto servidor = std::make_unique<remoto::Servidor>(remoto::ConfigServidor{});
  auto svc = IntegradorVarrel_Intf::TServicoIntegrador_Invoker::Servico([falso](remoto::Chamada&) { return falso; });
  svc.Padrao = remoto::PoliticaSessao::Abre;
  servidor->RegistrarServico(std::move(svc));
  servidor->Iniciar();
  return servidor;
}

}  // namespace teste_cliente
