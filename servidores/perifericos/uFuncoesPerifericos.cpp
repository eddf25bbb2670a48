/*
 * Sends the requests of the CAN, RFID and Mifare servers through the caller's channel, without
 * keeping state or returning a result. Two private helpers hold the shapes that repeat, one for a
 * serial, technology and number, the other for a list of alarms, and the public routines add the
 * broker function's name. Requests with another shape build their lists in place. Texts are sent
 * as received, so callers must already hold them in the channel's encoding.
 */
#include "servidores/perifericos/uFuncoesPerifericos.h"

namespace uFuncoesPerifericos {
namespace {
using V = contrato::Variant;
using S = std::string;
constexpr const char* kDB = "DBDispositivos";

// The name of the third member is a parameter because the store expects a different one per
// reader: "CRC_Can", "CRC_RFID" or "CRC_Mifare". The number itself is passed on unchecked.
void CRC(TCanalComunicacao& c, const char* funcao, const char* membro, const S& ns, const S& tec, int32_t crc) {
  c.SolicitarInformacao("", kDB, funcao, {"NumeroSerie", "Tecnologia", membro}, {V(ns), V(tec), V(crc)});
}
// The alarm list goes by address as the object member "ListaAlarmes"; the five scalars are paired
// with their names by position.
void Eventos(TCanalComunicacao& c, const char* funcao, const S& ns, const S& tec, const S& disp, const S& info,
             bool tipo, const Lista_AlarmesV2& l) {
  c.SolicitarInformacao("", kDB, funcao,
                        {"NumeroSerie", "Tecnologia", "IdentificadorDispositivo", "InformacaoAdicional", "TipoBaixa"},
                        {V(ns), V(tec), V(disp), V(info), V(tipo)}, {"ListaAlarmes"}, {&l});
}
}  // namespace

void CanVerificarCRCCG(TCanalComunicacao& c, const S& ns, const S& tec, int32_t crc) {
  CRC(c, "CanVerificarCRCCG", "CRC_Can", ns, tec, crc);
}
void CanAtualizarVersaoFirmware(TCanalComunicacao& c, const S& ns, const S& versao, const S& serial) {
  c.SolicitarInformacao("", kDB, "CanAtualizarVersaoFirmware", {"NumeroSerie", "Versao", "Serial"},
                        {V(ns), V(versao), V(serial)});
}
void RFIDVerificarCRCCG(TCanalComunicacao& c, const S& ns, const S& tec, int32_t crc) {
  CRC(c, "RFIDVerificarCRCCG", "CRC_RFID", ns, tec, crc);
}
void RFIDVerificarLote(TCanalComunicacao& c, const S& ns, const S& tec, int32_t lote) {
  // A lot number has the same shape as a CRC request, so it goes through the same helper under the
  // member "LOTE_RFID".
  CRC(c, "RFIDVerificarLote", "LOTE_RFID", ns, tec, lote);
}
void RFIDAtualizarVersaoFirmware(TCanalComunicacao& c, const S& ns, const S& versao, const S& serial, bool origem) {
  c.SolicitarInformacao("", kDB, "RFIDAtualizarVersaoFirmware", {"NumeroSerie", "Versao", "Serial", "OrigemRFID"},
                        {V(ns), V(versao), V(serial), V(origem)});
}
void InserirEventoRFID(TCanalComunicacao& c, const S& ns, const S& tec, const S& disp, const S& info, bool tipo,
                       const Lista_AlarmesV2& l) {
  Eventos(c, "InserirEventoRFID", ns, tec, disp, info, tipo, l);
}
void MifareVerificarCRCCG(TCanalComunicacao& c, const S& ns, const S& tec, int32_t crc) {
  CRC(c, "MifareVerificarCRCCG", "CRC_Mifare", ns, tec, crc);
}
void MifareVerificarListaMotoristas(TCanalComunicacao& c, const S& ns, int32_t lote) {
  // Built in place because this request has no technology member, which the CRC helper would add.
  c.SolicitarInformacao("", kDB, "MifareVerificarListaMotoristas", {"NumeroSerie", "Lote"}, {V(ns), V(lote)});
}
void MifareAtualizarVersaoFirmware(TCanalComunicacao& c, const S& ns, const S& versao, const S& serial) {
  c.SolicitarInformacao("", kDB, "MifareAtualizarVersaoFirmware", {"NumeroSerie", "Versao", "Serial"},
                        {V(ns), V(versao), V(serial)});
}
void MifareInserirAlarme(TCanalComunicacao& c, const S& ns, const S& tec, const S& disp, const S& info, bool tipo,
                         const Lista_AlarmesV2& l) {
  Eventos(c, "MifareInserirAlarme", ns, tec, disp, info, tipo, l);
}
void AcumularRemoto(TCanalComunicacao& c, int64_t codigo, const S& informacao) {
  c.SolicitarInformacao("", "DBClient", "Acumular", {"CodigoComandosDispositivos", "Informacao"},
                        {V(codigo), V(informacao)});
}
}  // namespace uFuncoesPerifericos
