#pragma once
// EnlaceTunel's window (--janela): status panels, the settings and replication pages, "Importar
// Buffer", the stop button, the main log and, behind a password, the per-device log panel. A
// Qt-free header: the program's main file makes the window through it.
#include <memory>

#include "plataforma/servico/servico.h"
#include "servidores/tunel/comandos.h"
#include "servidores/tunel/configuracao.h"
#include "servidores/tunel/conexoes.h"
#include "servidores/tunel/envio.h"
#include "servidores/tunel/replicacao.h"

namespace tunel::janela {

// The running core, owned by the program; the window lives shorter than all of it.
struct TNucleoTunel {
  TConfiguracaoTunel* Cfg = nullptr;  // main thread only (the activation timer reads Replicas)
  TConfigServidoresStomp* Broker = nullptr;
  TServidorTunel* Servidor = nullptr;
  TAVLThreadEnvio* Envio = nullptr;
  TGerenciadorIntegracaoTunelStomp* Gerenciador = nullptr;
  TPublicadorTunel* Publicador = nullptr;
  TNorvaleLogger* Log = nullptr;
  TNorvaleLogger* LogLeitor = nullptr;
  TNorvaleLogger* LogEscritor = nullptr;
};

std::unique_ptr<plataforma::servico::IJanela> CriarJanela(plataforma::servico::Contexto& ctx, TNucleoTunel nucleo);

}  // namespace tunel::janela
