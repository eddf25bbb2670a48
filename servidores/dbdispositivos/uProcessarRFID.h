#pragma once
// TProcessarRFID: the RFID card readers hung on tracking units ("InserirEventoRFID",
// "RFIDAtualizarVersaoFirmware", "RFIDVerificarCRCCG", "RFIDVerificarLote"). Badge readings go
// into RFID_EVENTOS (origin 13) in packet sequence, kept in DISPOSITIVOS_INFO_RFID; a missing
// packet asks the unit for a download ("BRF"); firmware into DISPOSITIVOS_RFID; a checksum that
// differs asks for the configuration group ("ECG"); a batch report goes to the driver lists.
#include "servidores/dbdispositivos/uProcessarPerifericos.h"

namespace dbd {

class TProcessarRFID : public TProcessarPeriferico {
public:
  TProcessarRFID(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarRFID() override;

protected:
  void LerVeiculo(plataforma::bd::TComando& q, TVeiculoPeriferico& v) override;
  void ValidarLote(const TVeiculoPeriferico& v, int32_t lote) override;
};

// A reader's batch report handed to the driver-list worker (made at the first report): it gets a
// copy of the record and hands the reader's new batch back to `origem` by codes.
void EntregarValidacaoLote(const TContextoProcessar& contexto, const TVeiculoPeriferico& v, int32_t lote,
                           std::weak_ptr<TProcessarPeriferico> origem);

}  // namespace dbd
