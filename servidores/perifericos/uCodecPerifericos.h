#pragma once
// The byte formats of the CAN, RFID and Mifare readers, without any state: the fields of their
// frames, the card-event records, the progress text of a relayed download packet and the bytes
// of the commands written back (statistics request, alarm transfer, configuration group, driver
// lists). Every frame read is bounds-checked: a field that must be there and is not raises
// EConvertError; the callers log it and drop the frame.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "contrato/DBDispositivos_Intf.h"
#include "plataforma/base/datahora.h"
#include "servidores/avl/ProcessarPontoAVL.h"

namespace perifericos {

// A download packet (codes 101, 102, 103, 104): bytes 3-4 current packet, 5-6 total, 7-8 the
// data length, 11 to the end the data. Fewer than 8 bytes raises.
struct TPacoteDownload {
  int32_t Atual = 0, Total = 0, Tamanho = 0;
  std::string Dados;
};
TPacoteDownload LerPacoteDownload(std::string_view payload);

// The progress text of "Acumular" ("3 de 10"): current and total; a part that is no number
// counts 0; without "de" the current number is 0 and the total is read after the first character.
void LerInformacao(const std::string& informacao, int32_t& atual, int32_t& total);
// The data of a relayed packet: the answer header "[" + 0x08 + 2 bytes is dropped, any other kept.
std::string DadosAcumular(const std::string& mensagem);

// Code 10 of a CAN reader: firmware version (bytes 3-10, trimmed; none when the frame ends
// earlier), configuration-group CRC (bytes 11-12, 0 when absent), telemetry flag (byte 13).
struct TStatusCan {
  std::optional<std::string> Versao;
  int32_t CRC = 0;
  std::optional<int> FlagBaixa;
};
TStatusCan LerStatusCan(std::string_view payload);
// Code 10 of an RFID or Mifare reader: CRC (bytes 11-12, 0 when absent); the batch (bytes 13-14)
// raises when it is not whole.
int32_t LerCRCCartao(std::string_view payload);
int32_t LerLoteCartao(std::string_view payload);
// Code 136: firmware version bytes 3-10 and (Mifare) the reader's serial bytes 11-18, trimmed;
// a frame shorter than the field raises.
std::string LerVersaoFirmware(std::string_view payload);
std::string LerSerialLeitor(std::string_view payload);

// A single-packet alarm or card-event frame rebuilt as the packet its decoder reads:
// "[" + 103 + two zero bytes + bytes 11 to the end.
std::string PacoteEventos(std::string_view dadosPacote);

// The card-event packet of RFID and Mifare readers into alarm records. `rotina` is the log
// label ("ProcessarEventoRFID" or "ProcessarEventoMifare"). A record that does not decode ends the
// walk (logged with the packet in hex); the records before it are returned, the broken one not.
std::unique_ptr<DBDispositivos_Intf::Lista_AlarmesV2> ProcessarEventoCartao(const TContextoDecodificacao& ctx,
                                                                            const std::string& numeroSerie,
                                                                            std::string_view pacote,
                                                                            const char* rotina);
inline std::unique_ptr<DBDispositivos_Intf::Lista_AlarmesV2> ProcessarEventoRFID(const TContextoDecodificacao& ctx,
                                                                                 const std::string& numeroSerie,
                                                                                 std::string_view pacote) {
  return ProcessarEventoCartao(ctx, numeroSerie, pacote, "ProcessarEventoRFID");
}
inline std::unique_ptr<DBDispositivos_Intf::Lista_AlarmesV2> ProcessarEventoMifare(const TContextoDecodificacao& ctx,
                                                                                   const std::string& numeroSerie,
                                                                                   std::string_view pacote) {
  return ProcessarEventoCartao(ctx, numeroSerie, pacote, "ProcessarEventoMifare");
}

// --- command bytes ------------------------------------------------------------------------------
// Parameter texts are the pending command's lines "key=value" separated by CR (UTF-8); bytes for
// the reader are their Windows-1252 characters. A text that cannot be converted raises
// EConvertError: the command is then not written.

// The two bit masks of a configuration group, read from the text (which loses what it used):
// twice a count M (-1: all 64 bits) and M bit numbers. 16 bytes, each mask big-endian.
std::string MontarMascaras(std::string& texto);
// "244": the statistics request after the base prefix (first two bytes of `base`).
std::string MontarPedidoEstatistico(const std::string& base, const std::string& informacaoAdicional,
                                    bool weekNumberRollover);
// "245", "246", "247": base prefix + the first value as 2 big-endian bytes; empty without a text.
std::string TransmitirAlarmes(const std::string& base, const std::string& informacaoAdicional);
// "256" of a CAN reader: 00 C8 + the 200-byte image (masks at bytes 80-95), after `base`.
std::string EnviarCGCan(const std::string& base, const std::string& informacaoAdicional);
// "256"/"257" of an RFID or Mifare reader: the CG (00 C8 + 200 bytes, masks at 11-26) or the driver
// list (8 bytes per entry, no prefix), after `base`.
std::string EnviarCGCartao(const std::string& base, const std::string& informacaoAdicional, bool listaMotoristas);
// "258": header values, then blocks of 8-byte entries.
std::string AlterarMotoristas(const std::string& base, const std::string& informacaoAdicional);
// "259": the low 16 bits of each entry's value.
std::string FinalizacaoMotoristas(const std::string& base, const std::string& informacaoAdicional);

}  // namespace perifericos
