/*
 * Supplies what the peripheral worker needs to handle APC devices: the vehicle query with its
 * table names and texts, the reading of a query row, and the writing of a batch of events.
 * LerVeiculo depends on the column order of the query in Descricao, and the calibration it reads
 * is what GravarEventos later hands to ConverterHodometro. The events, their door counts and the
 * odometer notes are written in the worker's current transaction, which is not committed here. The
 * caller gets back the serial and time of the last event.
 */
#include "servidores/dbdispositivos/uProcessarAPC.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace dbd {

using namespace plataforma::bd;

namespace {
// LerVeiculo reads this query by position, counted from 0: ULTIMO_PACOTE_APC is 9 and
// PULSOS_ACUMULADOS is 14, so a column added in the middle shifts them. The inner join on
// DISPOSITIVOS_INFO_APC leaves out a unit without a row there. The calibration join is a left
// join: a vehicle without an active value is still listed, with a null factor. A stored VALOR of
// 2560 gives a factor of 10.
TDescricaoPeriferico Descricao() {
  TDescricaoPeriferico d;
  d.Nome = "APC";
  d.SqlVeiculos =
      "SELECT DISTINCT D.NUMERO_SERIE, V.CODIGO AS CODIGOVEICULO, DI.CODIGO AS CODIGODISPOSITIVO, "
      "D.CODIGO AS CODIGOAVLS, D.CODIGOTIPODISPOSITIVO, V.PLACA, V.CODIGO_GRUPO_CG, VCC.CRC, "
      "TD.IDENTIFICADOR AS IDENTIFICADORTIPO_DISPOSITIVO, DIA.ULTIMO_PACOTE_APC, "
      "DIA.DATAHORA_ULTIMO_PACOTE_APC AS MAIOR_DATA, D.HODOMETROCALIBRADO, "
      "CAST(VCG.VALOR AS NUMERIC(15, 3)) / 256 AS FATORCALIBRAGEM, "
      "(SELECT FIRST 1 VH.HODOMETRO FROM VEICULOS_HODOMETRO VH WHERE VH.CODIGOVEICULO = V.CODIGO "
      "ORDER BY VH.DATAHORA DESC) AS HODOMETRO, "
      "(SELECT FIRST 1 VH.PULSOS_ACUMULADOS FROM VEICULOS_HODOMETRO VH WHERE VH.CODIGOVEICULO = V.CODIGO "
      "ORDER BY VH.DATAHORA DESC) AS PULSOS_ACUMULADOS "
      "FROM DISPOSITIVOS D "
      "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGODISPOSITIVO = D.CODIGO AND VD.REMOVIDO = 'F' AND VD.CODIGOAVLS = 0 "
      "JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO "
      "JOIN VEICULOS_DISPOSITIVOS VDI ON VDI.CODIGOAVLS = D.CODIGO AND VDI.REMOVIDO = 'F' "
      "JOIN DISPOSITIVOS DI ON DI.CODIGO = VDI.CODIGODISPOSITIVO AND DI.APAGADO = 'F' "
      "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DI.CODIGOTIPODISPOSITIVO AND TD.IDENTIFICADOR = '28' "
      "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA "
      "JOIN VEICULOS_CG_CRC VCC ON VCC.CODIGO_VEICULO = V.CODIGO AND VCC.DISPOSITIVO_IDENTIFICADOR = TD.IDENTIFICADOR "
      "JOIN TIPOS_DISPOSITIVOS_CG TDCG ON TDCG.CODIGOTIPO_DISPOSITIVO = D.CODIGOTIPODISPOSITIVO AND "
      "TDCG.IDENTIFICAO = '$51' "
      "JOIN CG_GERAL CG ON CG.CODIGO = V.CODIGO_GRUPO_CG AND CG.APAGADO = 'F' "
      "LEFT JOIN VEICULOS_CG VCG ON VCG.CODIGO_VEICULO = V.CODIGO AND VCG.CODIGO_CG_DISPOSITIVO = TDCG.CODIGO AND "
      "VCG.ATIVO = 'T' "
      "JOIN DISPOSITIVOS_INFO_APC DIA ON DIA.CODIGODISPOSITIVO = D.CODIGO "
      "WHERE D.APAGADO = 'F' ORDER BY 1";
  d.TabelaFirmware = "DISPOSITIVOS_APC";
  d.MarcaFalha = 8000;
  d.TipoComandoBaixa = "BCP";
  d.DescricaoBaixa = "Baixa eventos APC - Falta de Pacote";
  d.SemVeiculo = "Veículo sem dispositivo APC vinculado. [%s]";
  d.TecnologiaCG = "";
  return d;
}
}  // namespace

TProcessarAPC::TProcessarAPC(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessarPeriferico("TProcessarAPC", Descricao(), std::move(contexto), tempoEspera) {}

TProcessarAPC::~TProcessarAPC() { EncerrarThread(); }

void TProcessarAPC::LerVeiculo(TComando& q, TVeiculoPeriferico& v) {
  LerColunasPeriferico(q, v);
  v.IDPacote = q.Campo(9u).IsNull() ? 0 : q.Campo(9u).AsInteger();
  v.DataHoraBaixaHistorico = q.Campo(10u).IsNull() ? 0 : q.Campo(10u).AsDateTime();
  // ConverterHodometro compares text, so the numeric column is turned into "T" or "F" here. Null
  // or a number other than 1 gives "F", and the reading then goes through the factor.
  v.Calibracao_HodometroCalibrado = !q.Campo(11u).IsNull() && q.Campo(11u).AsInteger() == 1 ? "T" : "F";
  v.Calibracao_FatorCalibragem = q.Campo(12u).IsNull() ? 0 : q.Campo(12u).AsDouble();
  v.Calibracao_Hodometro = q.Campo(13u).IsNull() ? 0 : q.Campo(13u).AsInt64();
  v.Calibracao_PulsosAcumulados = q.Campo(14u).IsNull() ? 0 : q.Campo(14u).AsInt64();
}

void TProcessarAPC::GravarEventos(TLotePeriferico& lote, const TVeiculoPeriferico& v, int32_t& ultimoSerial,
                                  TDateTime& ultimaData) {
  const auto n = static_cast<int64_t>(lote.Eventos.size());
  // One generator call reserves the codes of the whole batch, and the value returned is taken as
  // the last of them: with 3 events and a result of 120 the codes are 118, 119 and 120. An event
  // found already stored still uses up its code, so gaps are normal.
  int64_t codigo = Transacao().Banco().ProximoValorGerador(Transacao(), "GEN_APC_EVENTOS", n) - n + 1;
  // A batch delivered again (a download is stored whatever its packets) finds its events stored:
  // same counter, time and packet; their doors and odometer notes go only with a row written now
  // (the note is written first, so it looks for the event itself).
  auto& ins = Comando("apc_ins",
                      "INSERT INTO APC_EVENTOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, ID_PACOTE, DATAHORA, "
                      "DATAHORA_GMT, LATITUDE, LONGITUDE, MOTORISTA, HODOMETRO, HODOMETRO_BK, HORIMETRO, TOTALPESSOAS, "
                      "HODOMETRO_SOBRA) SELECT CAST(:CODIGO AS BIGINT), CAST(:CODIGOVEICULO AS INTEGER), "
                      "CAST(:CODIGODISPOSITIVO AS INTEGER), CAST(:ID_PACOTE AS INTEGER), CAST(:DATAHORA AS TIMESTAMP), "
                      "CAST(:DATAHORA_GMT AS TIMESTAMP), CAST(:LATITUDE AS INTEGER), CAST(:LONGITUDE AS INTEGER), "
                      "CAST(:MOTORISTA AS VARCHAR(64)), CAST(:HODOMETRO AS INTEGER), CAST(:HODOMETRO_BK AS INTEGER), "
                      "CAST(:HORIMETRO AS INTEGER), CAST(:TOTALPESSOAS AS INTEGER), CAST(:HODOMETRO_SOBRA AS INTEGER) "
                      "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM APC_EVENTOS E WHERE E.CODIGOVEICULO = "
                      ":CODIGOVEICULO AND E.DATAHORA_GMT = :DATAHORA_GMT AND E.CODIGODISPOSITIVO = :CODIGODISPOSITIVO "
                      "AND E.ID_PACOTE = :ID_PACOTE)");
  // The EXISTS test looks for the code given to this event. When the insert above found a
  // duplicate and wrote nothing, that code has no row and the doors are skipped too, so they are
  // not counted twice.
  auto& porta =
      Comando("apc_porta",
              "INSERT INTO APC_EVENTOS_INF_DIN (CODIGO_APC_EVENTOS, PORTA, QTDEENTRADA, QTDESAIDA) SELECT "
              "CAST(:C AS BIGINT), CAST(:PORTA AS INTEGER), CAST(:QTDEENTRADA AS INTEGER), CAST(:QTDESAIDA AS "
              "INTEGER) FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM APC_EVENTOS E WHERE E.CODIGO = :C)");
  auto& falha =
      Comando("apc_falha",
              "INSERT INTO HODOMETROFALHAS (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, APC) "
              "SELECT CAST(:CODIGOVEICULO AS INTEGER), CAST(:CODIGODISPOSITIVO AS INTEGER), CAST(:DATAHORA AS "
              "TIMESTAMP), CAST(:DATAHORA_GMT AS TIMESTAMP), 'T' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 "
              "FROM APC_EVENTOS E WHERE E.CODIGOVEICULO = :CODIGOVEICULO AND E.DATAHORA_GMT = :DATAHORA_GMT "
              "AND E.CODIGODISPOSITIVO = :CODIGODISPOSITIVO)");
  // ConverterHodometro takes the alarm worker's vehicle type, so the four calibration fields it
  // reads are copied over once for the batch.
  TVeiculoAlarme cal;
  cal.Calibracao_HodometroCalibrado = v.Calibracao_HodometroCalibrado;
  cal.Calibracao_FatorCalibragem = v.Calibracao_FatorCalibragem;
  cal.Calibracao_Hodometro = v.Calibracao_Hodometro;
  cal.Calibracao_PulsosAcumulados = v.Calibracao_PulsosAcumulados;
  for (const auto& e : lote.Eventos) {
    const THodometroConvertido h = ConverterHodometro(cal, e.Hodometro);
    // A missing factor does not refuse the event: the row is still written below, with the raw
    // reading kept in HODOMETRO_BK.
    if (h.SemFator) {
      LogProcessador().Adicionar("FatorK não definido!", false, {}, stDebug);
      falha.LimparParametros();
      falha.SetInteger("CODIGOVEICULO", v.CodigoVeiculo);
      falha.SetInteger("CODIGODISPOSITIVO", v.CodigoDispositivo);
      falha.SetDateTime("DATAHORA", e.DataHora);
      falha.SetDateTime("DATAHORA_GMT", e.DataHoraGMT);
      falha.Executar();
    }
    ins.LimparParametros();
    ins.SetInt64("CODIGO", codigo);
    ins.SetInteger("CODIGOVEICULO", v.CodigoVeiculo);
    ins.SetInteger("CODIGODISPOSITIVO", v.CodigoDispositivo);
    ins.SetInteger("ID_PACOTE", e.Serial_Sincronizacao);
    ins.SetDateTime("DATAHORA", e.DataHora);
    ins.SetDateTime("DATAHORA_GMT", e.DataHoraGMT);
    ins.SetInteger("LATITUDE", e.Latitude);
    ins.SetInteger("LONGITUDE", e.Longitude);
    if (e.Motorista.empty())
      ins.SetNull("MOTORISTA");
    else
      ins.SetString("MOTORISTA", ProcuraMotorista(e.Motorista));
    // The columns are 32-bit: a reading beyond them is a fault of the unit, refused by the table.
    ins.SetInt64("HODOMETRO", h.Hodometro);
    ins.SetInt64("HODOMETRO_SOBRA", h.Sobra);
    // The casts keep the low 32 bits and reuse them as a signed value, so a counter above
    // 2147483647 still fits the column: 3000000000 is stored as -1294967296.
    if (h.TemBK)  // the raw reading as the unit's 32-bit counter
      ins.SetInteger("HODOMETRO_BK", static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(h.BK))));
    else
      ins.SetNull("HODOMETRO_BK");
    ins.SetInteger("HORIMETRO", e.Horimetro);
    ins.SetInteger("TOTALPESSOAS", e.QtdePessoas);
    ins.Executar();
    for (const auto& p : e.Portas) {
      porta.LimparParametros();
      porta.SetInt64("C", codigo);
      // At most nine digits are accepted, so std::stoi cannot overflow. "12" gives door 12, while
      // an empty text or "A1" is stored as null and its counts are kept.
      if (int32_t n32 = 0;
          !p.Porta.empty() && std::all_of(p.Porta.begin(), p.Porta.end(), ::isdigit) && p.Porta.size() < 10) {
        n32 = std::stoi(p.Porta);
        porta.SetInteger("PORTA", n32);
      } else {
        porta.SetNull("PORTA");
      }
      porta.SetInteger("QTDEENTRADA", p.QtdeEntrada);
      porta.SetInteger("QTDESAIDA", p.QtdeSaida);
      porta.Executar();
    }
    // The serial and time follow each event in list order, duplicates included, so a batch
    // delivered again still moves the caller's values to its end. An empty batch leaves both
    // untouched.
    ++codigo;
    ultimoSerial = e.Serial_Sincronizacao;
    ultimaData = e.DataHora;
  }
}

}  // namespace dbd
