#pragma once
// What a device-command thread asks of the registry that made it (TDMControleDispositivo): the
// channel to the broker, the logger, the units' tunnels and the packets it gathered. The thread
// base reaches its registry only through this, so that the two units do not include each other.
#include <cstddef>
#include <string>
#include <vector>

class TCanalComunicacao;
class TNorvaleLogger;
class TThreadProcessador;
struct TPacoteAcumulado;

class IRegistroComandos {
public:
  virtual ~IRegistroComandos() = default;
  virtual TCanalComunicacao& Canal() = 0;
  virtual TNorvaleLogger* LoggerRegistro() const = 0;
  virtual bool VerificarReplicado(const std::string& numeroSerie) = 0;
  virtual std::string getTunelDispositivo(const std::string& numeroSerie) = 0;
  // Tunnels known to hold units (a request to every tunnel waits for their answers).
  virtual size_t TuneisConhecidos() = 0;
  virtual void RemoverThread(TThreadProcessador* t) = 0;
  virtual std::vector<TPacoteAcumulado> CopiarPacotes(const TThreadProcessador& t) = 0;
  // The server serves only the units of its own stretch.
  virtual bool SoUnidadesDoTrecho() const = 0;
};
