#pragma once
// EnlaceTunel's settings (its ".dat"), with the defaults written back when missing.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/base/datahora.h"
#include "servidores/tunel/replicacao.h"

namespace plataforma::config {
class ArquivoIni;
}

namespace tunel {

struct TConfiguracaoTunel {
  int Port = 739;
  int DeltaTimeOutPing = 10;
  int TimeOutResposta = 2;
  bool DesconectAoReceberMsgmZerada = false;
  std::string StringComandosBuffer = "5B61; 5B5C; 5B40";
  int DelayBuffer = 500;
  // The sending journal: fdatasync every so many ms (0: never), and its size in MB past which
  // the links stop reading from the units until the broker has confirmed enough.
  int SincronizarDiario = 0;
  int TamanhoMaximoDiario = 256;
  std::string LogLevel = "stError";
  std::string Identificador;
  std::string IP = "127.0.0.1";
  int Porta = 61613;
  std::string NivelLogActiveMQ = "stDebug";
  std::string NivelLogEnvio = "stError";
  TDateTime VeraoInicio = 0, VeraoFim = 0;
  int SegundosMaximoEspera = 2400;
  std::string SenhaLog = "RatOnPemu";
  std::array<uint8_t, 8> TokenLogin{};
  std::vector<TConfigReplica> Replicas;
  TConfigServidoresStomp Broker;  // Login, Senha, UsuariosConfiguracao
  std::vector<std::string> UsuariosComandos = ListaUsuariosBroker(kUsuariosComandosTunel);
};

// Reads the settings (identificador padrão: the program's name) and writes back what was missing.
TConfiguracaoTunel LerConfiguracoes(plataforma::config::ArquivoIni& ini, const std::string& programa);

}  // namespace tunel
