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

// The process's one service with its stand-in: started on first use, kept as long as the process,
// as the shared server is.
template <class Falso>
struct ServicoIntegrador {
  std::shared_ptr<Falso> falso = std::make_shared<Falso>();
  std::unique_ptr<remoto::Servidor> servidor;
  static ServicoIntegrador& Do() {
    static ServicoIntegrador i;
    if (!i.servidor) i.servidor = IniciarIntegrador(i.falso);
    return i;
  }
};

}  // namespace teste_cliente
