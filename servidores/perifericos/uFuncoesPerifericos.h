#pragma once
// What the CAN, RFID and Mifare servers tell the device-data store ("DBDispositivos") about their
// readers: one fire-and-forget routine per broker function, on the program's channel. The calls
// they share with the AVL server are in servidores/avl/uFuncoesDBD.h.
#include <cstdint>
#include <string>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/DBDispositivos_Intf.h"

namespace uFuncoesPerifericos {
using DBDispositivos_Intf::Lista_AlarmesV2;

void CanVerificarCRCCG(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& tecnologia,
                       int32_t crc);
void CanAtualizarVersaoFirmware(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& versao,
                                const std::string& serial);
void RFIDVerificarCRCCG(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& tecnologia,
                        int32_t crc);
void RFIDVerificarLote(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& tecnologia,
                       int32_t lote);
void RFIDAtualizarVersaoFirmware(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& versao,
                                 const std::string& serial, bool origemRFID);
void InserirEventoRFID(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& tecnologia,
                       const std::string& identificadorDispositivo, const std::string& informacaoAdicional,
                       bool tipoBaixa, const Lista_AlarmesV2& lista);
void MifareVerificarCRCCG(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& tecnologia,
                          int32_t crc);
void MifareVerificarListaMotoristas(TCanalComunicacao& c, const std::string& numeroSerie, int32_t lote);
void MifareAtualizarVersaoFirmware(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& versao,
                                   const std::string& serial);
void MifareInserirAlarme(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& tecnologia,
                         const std::string& identificadorDispositivo, const std::string& informacaoAdicional,
                         bool tipoBaixa, const Lista_AlarmesV2& lista);
// Progress of a user's download command, for the application server ("Acumular" to "DBClient").
void AcumularRemoto(TCanalComunicacao& c, int64_t codigoComando, const std::string& informacao);
}  // namespace uFuncoesPerifericos
