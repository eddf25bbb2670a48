#include "ferramentas/regravadorfirmware/regras.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "plataforma/base/excecoes.h"

namespace firmware {

const std::vector<TTipoDispositivo>& TiposDispositivo() {
  static const std::vector<TTipoDispositivo> t{
      {"&ZORO", "00", "AVL", "FW/AVL", 0, false},   {"A&VLS 3.0", "00", "AVL", "FW/AVL", 0, true},
      {"&Teclado", "10", "KBD", "FW/TR", 1, false}, {"&JIGA", "03", "JIGA", "FW/Jiga", 1, false},
      {"&CAN", "12", "CAN", "FW/CAN", 2, false},    {"&RFID", "13", "RFID", "FW/RFID", 2, false},
      {"&Serial", "14", "SER", "FW/SER", 2, false}, {"&Mifare", "31", "MFR", "FW/MFR", 2, false},
      {"Tre&na", "44", "TRN", "FW/TRN", 2, false}};
  return t;
}

int64_t NumeroDoSerial(const std::string& serial) {
  size_t i = serial.size();
  while (i > 0 && std::isdigit(static_cast<unsigned char>(serial[i - 1]))) --i;
  std::string d = serial.substr(i);
  if (d.empty()) return -1;
  // A part too long for a number: its last 18 digits.
  if (d.size() > 18) d = d.substr(d.size() - 18);
  return std::stoll(d);
}

bool PassaFaixa(const std::string& serial, int64_t de, int64_t ate) {
  const int64_t n = NumeroDoSerial(serial);
  return n > 0 && n > de && n <= ate;
}

bool PassaFiltroLinha(int filtro, const TLinhaDispositivo& l) {
  switch (filtro) {
    case 1: return l.Conectado == "T";
    case 2: return l.Conectado == "F";
    case 3: return l.StatusIgnicao == "L";
    case 4: return l.StatusIgnicao == "D";
    default: return true;
  }
}

void VerificarArquivo(const std::string& caminho, const TTipoDispositivo* tipo) {
  if (caminho.empty()) return;
  if (!std::filesystem::exists(caminho)) throw Exception("O arquivo informado não existe");
  std::string nome = std::filesystem::path(caminho).filename().string();
  std::transform(nome.begin(), nome.end(), nome.begin(), [](unsigned char c) { return std::toupper(c); });
  if (!tipo || nome.rfind(tipo->Prefixo, 0) != 0)
    throw Exception("O nome do arquivo não inicia com a nomenclatura esperada para o tipo selecionado");
}

std::string VerificarTentativas(std::string& texto) {
  int v = 0;
  try {
    v = std::stoi(texto);
  } catch (...) {
    v = 0;
  }
  if (v > 10) {
    texto = "10";
    return "São permitidas no máximo 10 tentativas";
  }
  if (v < 1) {
    texto = "01";
    return "Deve ter no mínimo 1 tentativa";
  }
  return {};
}

}  // namespace firmware
