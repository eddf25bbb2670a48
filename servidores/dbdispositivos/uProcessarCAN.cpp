/*
 * Supplies the CAN reader variant of the peripheral worker: a filled-in description goes to the
 * base constructor, and a column reader is plugged in through LerVeiculo.
 */
#include "servidores/dbdispositivos/uProcessarCAN.h"

namespace dbd {

namespace {
TDescricaoPeriferico Descricao() {
  TDescricaoPeriferico d;
  d.Nome = "Can";
  // D is the tracking unit, linked straight to the vehicle (CODIGOAVLS = 0), and DI is the reader
  // linked under it. A row therefore carries the unit's serial number but the reader's
  // CODIGODISPOSITIVO, with the unit's own key in CODIGOAVLS.
  d.SqlVeiculos =
      "SELECT DISTINCT D.NUMERO_SERIE, V.CODIGO AS CODIGOVEICULO, DI.CODIGO AS CODIGODISPOSITIVO, "
      "D.CODIGO AS CODIGOAVLS, D.CODIGOTIPODISPOSITIVO, V.PLACA, V.CODIGO_GRUPO_CG, VCC.CRC, "
      "TD.IDENTIFICADOR AS IDENTIFICADORTIPO_DISPOSITIVO "
      "FROM DISPOSITIVOS D "
      "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGODISPOSITIVO = D.CODIGO AND VD.REMOVIDO = 'F' AND VD.CODIGOAVLS = 0 "
      "JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO "
      "JOIN VEICULOS_DISPOSITIVOS VDI ON VDI.CODIGOAVLS = D.CODIGO AND VDI.REMOVIDO = 'F' "
      "JOIN DISPOSITIVOS DI ON DI.CODIGO = VDI.CODIGODISPOSITIVO AND DI.APAGADO = 'F' "
      "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DI.CODIGOTIPODISPOSITIVO AND TD.IDENTIFICADOR = '12' "
      "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA "
      "JOIN VEICULOS_CG_CRC VCC ON VCC.CODIGO_VEICULO = V.CODIGO AND VCC.DISPOSITIVO_IDENTIFICADOR = TD.IDENTIFICADOR "
      "WHERE D.APAGADO = 'F' ORDER BY 1";
  d.TabelaFirmware = "DISPOSITIVOS_CAN";
  d.SemVeiculo = "Veículo sem dispositivo Can vinculado. [%s]";
  d.TecnologiaCG = "10";
  return d;
}
}  // namespace

TProcessarCAN::TProcessarCAN(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessarPeriferico("TProcessarCAN", Descricao(), std::move(contexto), tempoEspera) {}

// The thread ends here, while LerVeiculo can still be reached through a virtual call; in the base
// destructor this class's part would be gone.
TProcessarCAN::~TProcessarCAN() { EncerrarThread(); }

void TProcessarCAN::LerVeiculo(plataforma::bd::TComando& q, TVeiculoPeriferico& v) { LerColunasPeriferico(q, v); }

}  // namespace dbd
