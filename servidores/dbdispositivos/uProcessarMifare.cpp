/*
 * Adapts the shared peripheral worker to one kind of reader: Descricao supplies the vehicle query
 * and the settings, the base class runs the queues, and the overrides complete each vehicle record
 * and pass batch checks on.
 */
#include "servidores/dbdispositivos/uProcessarMifare.h"

#include "servidores/dbdispositivos/uProcessarRFID.h"

namespace dbd {

namespace {
TDescricaoPeriferico Descricao() {
  TDescricaoPeriferico d;
  d.Nome = "Mifare";
  // Columns are read by position: 0 to 10 by LerColunasLeitor, 11 by LerVeiculo. The serial is
  // that of the tracking unit, not the reader, and a unit without a DISPOSITIVOS_INFO_MIFARE row
  // is not loaded.
  d.SqlVeiculos =
      "SELECT VD.CODIGOAVLS, D_AVL.NUMERO_SERIE, VD.CODIGOVEICULO, VD.CODIGODISPOSITIVO, "
      "DIM.DATAHORA_ULTIMO_PACOTE_MIFARE AS MAIOR_DATA, DIM.ULTIMO_PACOTE_MIFARE, V.CODIGO_GRUPO_CG, VCC.CRC, "
      "TD.IDENTIFICADOR AS IDENTIFICADORTIPO_DISPOSITIVO, TD.CODIGO AS CODIGO_TIPO_DISPOSITIVO, V.PLACA, "
      "V.CODIGOEMPRESA "
      "FROM VEICULOS_DISPOSITIVOS VD "
      "JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO AND V.APAGADO = 'F' "
      "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
      "JOIN DISPOSITIVOS D_AVL ON D_AVL.CODIGO = VD.CODIGOAVLS AND D_AVL.APAGADO = 'F' "
      "JOIN DISPOSITIVOS_INFO_MIFARE DIM ON DIM.CODIGODISPOSITIVO = D_AVL.CODIGO "
      "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.CODIGOTECNOLOGIA = 1 AND "
      "TD.IDENTIFICADOR = '31' "
      "LEFT JOIN VEICULOS_CG_CRC VCC ON VCC.CODIGO_VEICULO = V.CODIGO AND VCC.DISPOSITIVO_IDENTIFICADOR = '31' "
      "WHERE VD.REMOVIDO = 'F'";
  d.TabelaFirmware = "DISPOSITIVOS_MIFARE";
  d.FirmwarePorPar = true;
  d.MarcaFalha = 8000;
  d.TipoComandoBaixa = "BMF";
  d.DescricaoBaixa = "Baixa Mifare - Falta de Pacote";
  d.SemVeiculo = "Veículo sem dispositivo[%s] Mifare vinculado";
  d.TecnologiaCG = "";
  return d;
}
}  // namespace

TProcessarMifare::TProcessarMifare(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessarPeriferico("TProcessarMifare", Descricao(), std::move(contexto), tempoEspera) {}

// Ends the thread while the overrides below can still be called.
TProcessarMifare::~TProcessarMifare() { EncerrarThread(); }

void TProcessarMifare::LerVeiculo(plataforma::bd::TComando& q, TVeiculoPeriferico& v) {
  LerColunasLeitor(q, v);
  v.CodigoEmpresa = q.Campo(11u).IsNull() ? 0 : q.Campo(11u).AsInteger();
  v.Tipo = "Mifare";
}

void TProcessarMifare::ValidarLote(const TVeiculoPeriferico& v, int32_t lote) {
  // Passing a weak reference means a pending check does not keep this worker alive.
  EntregarValidacaoLote(contexto_, v, lote, weak_from_this());
}

}  // namespace dbd
