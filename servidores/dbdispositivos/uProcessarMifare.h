#pragma once
// TProcessarMifare: the Mifare card readers ('31') hung on tracking units ("MifareInserirAlarme",
// "MifareAtualizarVersaoFirmware", "MifareVerificarCRCCG", "MifareVerificarListaMotoristas").
// Card alarms go into RFID_EVENTOS (origin 31) in packet sequence, kept in
// DISPOSITIVOS_INFO_MIFARE; a missing packet asks for a download ("BMF"); firmware into
// DISPOSITIVOS_MIFARE, one row per unit and reader serial; a checksum that differs asks for the
// configuration group ("ECG"); a batch report goes to the driver lists.
#include "servidores/dbdispositivos/uProcessarPerifericos.h"

namespace dbd {

class TProcessarMifare : public TProcessarPeriferico {
public:
  TProcessarMifare(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarMifare() override;

protected:
  void LerVeiculo(plataforma::bd::TComando& q, TVeiculoPeriferico& v) override;
  void ValidarLote(const TVeiculoPeriferico& v, int32_t lote) override;
};

}  // namespace dbd
