#pragma once
// "Acumular" of the CAN, RFID and Mifare servers: a relayed download packet finds the command
// thread waiting for it; the first packet of a spontaneous alarm download makes an internal
// command for it; the progress of a user's command goes to the application server.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "servidores/avl/uDMControleDispositivo.h"

// What differs between the kinds: the header codes that start an alarm download and the alarm
// command the server makes for it.
struct TTipoAcumulo {
  std::vector<int> CodigosAlarme;  // CAN 102, 104; RFID and Mifare 102, 103
  std::string ComandoAlarme;       // CAN "246"; RFID and Mifare "247"
};

// An internal download command of the server for one of its devices (user 0, technology "10"),
// handed to the core; answers the thread when one runs for it afterwards.
std::shared_ptr<TThreadProcessador> CriarComandoInterno(TDMControleDispositivo& dm, int64_t codigo,
                                                        const std::string& numeroSerie,
                                                        const std::string& identificadorComando, int32_t periferico,
                                                        bool iniciar);

class TdmTunelMQ {
public:
  TdmTunelMQ(TDMControleDispositivo& dm, TTipoAcumulo tipo) : fDM(dm), fTipo(std::move(tipo)) {}
  void Acumular(const std::string& numeroSerie, const std::string& numeroSerieMobile, const std::string& tunelOrigem,
                const std::string& informacao, int64_t codigoComando, const std::string& mensagem, int32_t periferico,
                const std::string& idThread);

private:
  bool CodigoAlarme(int codigo) const;
  TDMControleDispositivo& fDM;
  TTipoAcumulo fTipo;
};
