#pragma once
// The main data module the CAN, RFID and Mifare servers share on the device-server core: their
// settings page's apply and show (the window's values in, the settings file and the broker
// connection out).
#include <functional>
#include <string>

#include "servidores/avl/uDMControleDispositivo.h"

namespace perifericos {

// What the settings page shows and gives back (time-outs in minutes).
struct TConfiguracoesLeitor {
  std::string Host, Identificador;
  int Porta = 61613;
  int NivelLogMQ = 0;  // the broker log list's item: 0 stError, 1 stWarning, 2 stDebug
  TLogLevel NivelLog = stError;
  double TimeOutTunelMinutos = 5, TimeOutDBMinutos = 1;
  bool Replicado = false;
  int TempoConsulta = 1;  // hours
};

class TDMPrincipalLeitor : public TDMControleDispositivo {
public:
  using TDMControleDispositivo::TDMControleDispositivo;
  // Rejected broker settings (a port below 1024, an empty identifier or host: the reason goes to
  // `aviso`) change nothing and answer false; otherwise the settings are kept, written to the
  // settings file and handed to the broker connection.
  bool AplicarConfiguracoes(const TConfiguracoesLeitor& c, const std::function<void(const std::string&)>& aviso = {});
  TConfiguracoesLeitor MostrarConfiguracoes() const;
};

}  // namespace perifericos
