#pragma once
// Benchmarks of the application server start PonteCliente the same way: no broker, the client
// services registered, and the measuring waits until its remote-call server is open and the
// operation loader has read the fleet. `depois`, when given, runs on the remote-call server once
// the client services are registered (a benchmark's own session check, for example).
#include <asio/post.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "plataforma/base/excecoes.h"
#include "servidores/dbclient/host/uCarregadorOperacoes.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"
#include "tests/suporte/laco_principal.h"

namespace bancada {

inline std::unique_ptr<dbclient::TdmPrincipal> IniciarPonteCliente(
    teste::LacoPrincipal& laco, const std::filesystem::path& pasta,
    std::function<void(remoto::Servidor&, dbclient::TdmPrincipal&)> depois = {}) {
  using namespace std::chrono_literals;
  dbclient::TOpcoesDM o;
  o.Pasta = pasta;
  o.IniciarBroker = false;
  o.PrimeiraPassagem = 10ms;
  o.IntervaloEventosClient = 1h;
  auto dm = std::make_unique<dbclient::TdmPrincipal>(laco.Io(), o);
  dm->RegistrarServicos = [depois = std::move(depois)](remoto::Servidor& s, dbclient::TdmPrincipal& d) {
    dbclient::RegistrarServicosCliente(s, d, {});
    if (depois) depois(s, d);
  };
  asio::post(laco.Io(), [p = dm.get()] { p->Iniciar(); });
  for (auto limite = std::chrono::steady_clock::now() + 60s;
       !dm->ServidorAtivo() || !dm->CarregadorOperacoes() || !dm->CarregadorOperacoes()->Carregado();
       std::this_thread::sleep_for(10ms))
    if (std::chrono::steady_clock::now() > limite) throw Exception("the server did not open");
  return dm;
}

}  // namespace bancada
