/*
 * Sets up the shared peripheral worker for RFID readers. A descriptor built at construction
 * carries the vehicle query, the firmware table and the texts of the download command, while two
 * overrides add the columns and the batch check that are special to RFID. Batch numbers leave
 * through EntregarValidacaoLote for the driver-list worker, which gets a weak reference for the
 * way back.
 */
#include "servidores/dbdispositivos/uProcessarRFID.h"

#include "servidores/dbdispositivos/uListaMotoristasDispositivos.h"

namespace dbd {

namespace {
TDescricaoPeriferico Descricao() {
  TDescricaoPeriferico d;
  d.Nome = "RFID";
  // LerVeiculo reads this list by position, so order matters: counting from 0, DIR.LOTE is column
  // 11 and V.CODIGOEMPRESA column 12. A vehicle without a checksum row stays in the result through
  // the LEFT JOIN.
  d.SqlVeiculos =
      "SELECT VD.CODIGOAVLS, D_AVL.NUMERO_SERIE, VD.CODIGOVEICULO, VD.CODIGODISPOSITIVO, "
      "DIR.DATAHORA_ULTIMO_PACOTE_RFID, DIR.ULTIMO_PACOTE_RFID, V.CODIGO_GRUPO_CG, VCC.CRC, TD.IDENTIFICADOR, "
      "TD.CODIGO, V.PLACA, DIR.LOTE, V.CODIGOEMPRESA "
      "FROM VEICULOS_DISPOSITIVOS VD "
      "JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO AND V.APAGADO = 'F' "
      "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
      "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.IDENTIFICADOR = '13' "
      "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA "
      "JOIN DISPOSITIVOS D_AVL ON D_AVL.CODIGO = VD.CODIGOAVLS "
      "JOIN DISPOSITIVOS_INFO_RFID DIR ON DIR.CODIGODISPOSITIVO = D_AVL.CODIGO "
      "LEFT JOIN VEICULOS_CG_CRC VCC ON VCC.CODIGO_VEICULO = V.CODIGO AND VCC.DISPOSITIVO_IDENTIFICADOR = "
      "TD.IDENTIFICADOR "
      "WHERE VD.REMOVIDO = 'F'";
  d.TabelaFirmware = "DISPOSITIVOS_RFID";
  d.FirmwareOrigem = true;
  // Past any packet number: nothing follows it but a forced or replicated batch.
  d.MarcaFalha = 80000;
  d.TipoComandoBaixa = "BRF";
  d.DescricaoBaixa = "Baixa RFID - Falta de Pacote";
  d.SemVeiculo = "Veículo sem dispositivo RFID vinculado. [%s]";
  d.TecnologiaCG = "";
  return d;
}
}  // namespace

TProcessarRFID::TProcessarRFID(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessarPeriferico("TProcessarRFID", Descricao(), std::move(contexto), tempoEspera) {}

// Stops the thread while the overrides of this class still exist; in the base destructor, virtual
// calls would no longer reach them.
TProcessarRFID::~TProcessarRFID() { EncerrarThread(); }

void TProcessarRFID::LerVeiculo(plataforma::bd::TComando& q, TVeiculoPeriferico& v) {
  LerColunasLeitor(q, v);
  v.Lote = q.Campo(11u).IsNull() ? 0 : q.Campo(11u).AsInteger();
  v.CodigoEmpresa = q.Campo(12u).IsNull() ? 0 : q.Campo(12u).AsInteger();
  v.Tipo = "RFID";
}

void TProcessarRFID::ValidarLote(const TVeiculoPeriferico& v, int32_t lote) {
  EntregarValidacaoLote(contexto_, v, lote, weak_from_this());
}

void EntregarValidacaoLote(const TContextoProcessar& contexto, const TVeiculoPeriferico& v, int32_t lote,
                           std::weak_ptr<TProcessarPeriferico> origem) {
  // Without a driver-list worker the report is dropped silently.
  if (auto w = Perifericos().ObterListaMotoristas(contexto)) w->ValidarEnvioLote(v, lote, std::move(origem));
}

}  // namespace dbd
