#pragma once
// TProcessarCAN: the CAN-bus readers ('12') of tracking units ("CanAtualizarVersaoFirmware",
// "CanVerificarCRCCG"): firmware into DISPOSITIVOS_CAN; a configuration-group checksum that differs
// from the vehicle's asks for the group again ("ECG").
#include "servidores/dbdispositivos/uProcessarPerifericos.h"

namespace dbd {

class TProcessarCAN : public TProcessarPeriferico {
public:
  TProcessarCAN(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarCAN() override;

protected:
  void LerVeiculo(plataforma::bd::TComando& q, TVeiculoPeriferico& v) override;
};

}  // namespace dbd
