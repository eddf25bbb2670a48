#pragma once
// TProcessarAPC: the passenger counters ('28') hung on tracking units ("APCInserirEventos",
// "APCAtualizarVersaoFirmware", "APCVerificarCRCCG"). Counter events go into APC_EVENTOS with
// their door counts (APC_EVENTOS_INF_DIN) in packet sequence, kept in DISPOSITIVOS_INFO_APC, the
// odometer converted with the vehicle's calibration (a vehicle without a factor gets a
// HODOMETROFALHAS row per event); a missing packet asks for a download ("BCP"); firmware into
// DISPOSITIVOS_APC; a checksum that differs asks for the configuration group ("ECG").
#include "servidores/dbdispositivos/uProcessarPerifericos.h"

namespace dbd {

class TProcessarAPC : public TProcessarPeriferico {
public:
  TProcessarAPC(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarAPC() override;

protected:
  void LerVeiculo(plataforma::bd::TComando& q, TVeiculoPeriferico& v) override;
  void GravarEventos(TLotePeriferico& lote, const TVeiculoPeriferico& v, int32_t& ultimoSerial,
                     TDateTime& ultimaData) override;
};

}  // namespace dbd
