#pragma once
// TProcessarSerial: the serial peripherals ('14') connected to tracking units
// ("SerialAtualizarVersaoFirmware", "SerialVerificarCRCCG"): firmware into DISPOSITIVOS_SERIAL; a
// configuration-group checksum that differs from the vehicle's asks for the group again ("ECG").
#include "servidores/dbdispositivos/uProcessarPerifericos.h"

namespace dbd {

class TProcessarSerial : public TProcessarPeriferico {
public:
  TProcessarSerial(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarSerial() override;

protected:
  void LerVeiculo(plataforma::bd::TComando& q, TVeiculoPeriferico& v) override;
};

}  // namespace dbd
