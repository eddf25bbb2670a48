#pragma once
// DisparadorComandos without the toolkit: the writer-only broker link read from the AVL server's
// settings ("PortaAVL.dat" in the program's folder), the connection text, and the pending command
// a technician queues for one device ("InserirPendencia" to the device-data store, which sends
// the bytes the ordinary way to the unit). The tool takes no messages.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/norvale/NorvaleLogger.h"

namespace disparador {

// The window's device list, in order: name and identifier.
struct TDispositivo {
  const char* Nome;
  const char* Identificador;
};
const std::vector<TDispositivo>& Dispositivos();

// "Parametros" of the pending command: "k" for the AVL unit (index 0), "p" for a peripheral,
// then the bytes of `hexadecimal`, two digits each (a last unpaired digit is dropped). A text
// that is not hexadecimal raises EConvertError; an index outside the list too.
std::string MontarParametros(int indiceDispositivo, std::string_view hexadecimal);

class TDMPrincipal {
public:
  // Loads the settings (errors logged, never raised).
  TDMPrincipal();
  ~TDMPrincipal();
  TDMPrincipal(const TDMPrincipal&) = delete;
  TDMPrincipal& operator=(const TDMPrincipal&) = delete;

  // Reads "PortaAVL.dat" while the host is empty: host, port, log level, broker user.
  void CarregarConexoesAMQ();
  // "Sem Conexão com AMQ" when the host is empty, else "AMQ Conectado em <host>:<port>".
  std::string InformacaoConexao() const;
  // One tick of the connection timer: starts the writer when it is not running. Answers the
  // time until the next tick (10 s after a tick without error, 3 s after a failed one).
  std::chrono::milliseconds VerificarConexao();
  // Queues "InserirPendencia" for the device; the serial is sent trimmed. An empty serial or
  // command raises EConvertError with "Favor preencher corretamente os campos".
  void EnviarComando(const std::string& numeroSerie, int indiceDispositivo, const std::string& comando);

  TGerenteComunicacao& Gerente() { return gerente_; }
  TNorvaleLogger& Log() { return log_; }

  static constexpr const char* kIdentificador = "QuorelEnviadorComandos";
  static constexpr int kTempoEspera = 60000;

private:
  TNorvaleLogger log_, logLeitor_, logEscritor_;
  TConfigServidoresStomp config_;
  TGerenteComunicacao gerente_;  // after the loggers: stopped before they go
};

}  // namespace disparador
