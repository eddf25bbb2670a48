#pragma once
// The macro-tree refresh command of a keypad, built from the rows of the store's four macro
// queries: the command-parameter rows give its description, identifier, retry time and
// parameter text; this build sends a fixed tree.
#include <cstdint>
#include <memory>
#include <string>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/DBDispositivos_Intf/PacoteDados.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"

// The names of the four queries, as the store knows them.
inline constexpr const char* kQryArvore = "ConQryMacros2_EnviarArvore";
inline constexpr const char* kQryVisibilidade = "ConQryMacros2_EnviarVisibilidade";
inline constexpr const char* kQryVisibilidadeRegras = "ConQryMacros2_EnviarVisibilidadeRegras";
inline constexpr const char* kQryComando = "ConQryMacros2_EnviarComando";

class TProcessarMacrosDataSet {
public:
  using TPacote = DBDispositivos_Intf::TPacoteDados;
  // The tables are borrowed (none: no rows).
  TProcessarMacrosDataSet(const TPacote* arvore, const TPacote* visibilidade, const TPacote* regras,
                          const TPacote* comando, int32_t versao, int32_t crc, int32_t codigoVeiculo,
                          int32_t codigoDispositivo, std::string numeroSerie, std::string identificadorDispositivo,
                          std::string identificadorTecnologia, uint8_t byteInformacao, TNorvaleLogger* logger);

  std::unique_ptr<TipoGeoReferenciamento_Intf::TComandoDispositivo> MontarComandos();
  // The tree bytes (this build: 0x12); counts one entry.
  std::string MontarArvore();
  std::string ParametrosEnvioComandoMacro();
  int Contador = 0;

private:
  std::string Celula(size_t linha, const char* coluna) const;
  void Log(const std::string& t) const;

  const TPacote* fArvore;
  const TPacote* fVisibilidade;
  const TPacote* fRegras;
  const TPacote* fComando;
  int32_t fVersao, fCRC, fCodigoVeiculo, fCodigoDispositivo;
  std::string fNumeroSerie, fIdentificadorDispositivo, fIdentificadorTecnologia;
  uint8_t fByteInformacao;
  TNorvaleLogger* fLogger;
};
