#pragma once
// What the peripheral servers' window does besides its settings page: the test page's sends.
// Every test command goes to the store as "InserirPendencia" (the store files it as a pending
// command, which comes back through "ReceberComandos"); the keypad's CG buttons and the Mifare
// driver-list button ask the store directly. The settings page's apply and show are the main
// data module's (AplicarConfiguracoes, MostrarConfiguracoes).
#include <filesystem>
#include <string>

#include "componentes/Utils/uGerenteComunicacao.h"

namespace perifericos {

// "Comando sem P": "p" and the bytes of the hexadecimal text, a raw command (no identifier).
// Raises EExternalException "Favor preencher corretamente os campos" when the serial or the
// command is empty, EConvertError when the text is not hexadecimal.
void EnviarComandoSemP(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& dispositivo,
                       const std::string& comandoHex);
// "Enviar Msg": "p00" CR message CR.
void EnviarMensagem(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& mensagem);
// "Enviar Aviso": "p", 0x01, the message's length as one byte, the message.
void EnviarAviso(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& mensagem);
// "Enviar região": when the file exists, a "PRG" command with "p", 0x07, the region, the offset
// (2 bytes, none when not a number), the file length (2 bytes) and the file; then "p", 0x09 and
// the file length. False when the file does not exist.
bool EnviarRegiao(TCanalComunicacao& c, const std::string& numeroSerie, const std::filesystem::path& arquivo,
                  int regiao, const std::string& offset);
// "Enviar Lista CG": the store sends a new configuration group to every connected keypad.
void EnviarListaCG(TCanalComunicacao& c);
// "Enviar CG Dispositivo": CRC -1 and date 0 make the store send a new group to the keypad.
void EnviarCGDispositivo(TCanalComunicacao& c, const std::string& numeroSerie);
// "Lista Motoristas" (PortaMifare): the whole driver list for the reader.
void EnviarListaMotoristas(TCanalComunicacao& c, const std::string& numeroSerie);

}  // namespace perifericos
