#pragma once
// The firmware updater window's rules, without the toolkit: device types, serial ranges, row
// filters, the file and tries checks.
#include <cstdint>
#include <string>
#include <vector>

#include "ferramentas/regravadorfirmware/dmprincipal.h"

namespace firmware {

struct TTipoDispositivo {
  const char* Titulo;
  const char* Identificador;
  const char* Prefixo;
  const char* Pasta;
  int Telemetria;  // 0 enabled and cleared, 1 disabled and cleared, 2 unchanged
  bool AVL30;
};
// "&ZORO", "A&VLS 3.0", "&Teclado", "&JIGA", "&CAN", "&RFID", "&Serial", "&Mifare", "Tre&na".
const std::vector<TTipoDispositivo>& TiposDispositivo();

// The longest trailing part of the serial that reads as a whole number; -1 when there is none.
int64_t NumeroDoSerial(const std::string& serial);
// Above 0, above `de` and not above `ate`.
bool PassaFaixa(const std::string& serial, int64_t de, int64_t ate);
// "Todos", "ZORO CONECTADOS", "ZORO DESCONECTADOS", "VEÍCULOS IGNIÇÃO LIGADA",
// "VEÍCULOS IGNIÇÃO DESLIGADA" (index 0..4).
bool PassaFiltroLinha(int filtro, const TLinhaDispositivo& linha);
// Raises Exception with the operator's message: a missing file, or a name that does not start
// with the type's prefix. An empty name is accepted.
void VerificarArquivo(const std::string& caminho, const TTipoDispositivo* tipo);
// Brings the tries text into 1..10; answers the message for the operator (empty: in range).
std::string VerificarTentativas(std::string& texto);

}  // namespace firmware
