#pragma once
// What the keypad server sends to the device-data store ("DBDispositivos") and to the
// application server ("DBClient"): one routine per broker function, fire-and-forget on the
// program's channel. Texts that carry keypad bytes (messages, descriptions) are Windows-1252
// bytes here and travel as their characters.
#include <cstdint>
#include <string>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/DBDispositivos_Intf.h"
#include "contrato/Mobile_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"

namespace uFuncoesDBD_Macro {
inline constexpr const char* kDBDispositivos = "DBDispositivos";
inline constexpr const char* kDBClient = "DBClient";
using TCanal = TCanalComunicacao;

// identificadorEnvio names one send of the text (the same on every delivery of the message that
// brought it), so that the store keeps one row however often it comes; empty: the store goes by
// its own message.
void AdicionarMensagemHistorico(TCanal& c, const std::string& numeroSerie, const std::string& tecnologia,
                                int32_t codigoUsuario, const std::string& origem, const std::string& mensagem,
                                const std::string& resultadoComando, const std::string& identificadorEnvio = {});
void BuscaVeiculoMacro(TCanal& c, const std::string& guid, const std::string& numeroSerie);
void CalibrarHodometro(TCanal& c, const std::string& numeroSerie, TDateTime dataHora, int32_t latitude,
                       int32_t longitude, int64_t hodometroAcumulado, int64_t km,
                       const std::string& identificadorDispositivo, const std::string& tecnologia);
void CadastrarLocalizacao(TCanal& c, const std::string& numeroSerie, const std::string& tecnologia,
                          const std::string& codigoCliente, const std::string& descricao,
                          const DBDispositivos_Intf::TLocalizacaoZORO& ponto);
void ConsultaMacros(TCanal& c, const Mobile_Intf::TMobile& dados, const std::string& dispositivo,
                    const std::string& tecnologia);
void EnviarComandoAtualizarArvoreMacro(TCanal& c, const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando);
void EnviarListaCGTeclado(TCanal& c);
void GerarQrysEnvioMacros(TCanal& c, const std::string& guid, const DBDispositivos_Intf::ListaParametrosQuery& q);
void IdentificarDispositivoMacro(TCanal& c, const std::string& numeroSerie, const std::string& identificadorDispositivo,
                                 const std::string& guid, const std::string& identificadorTecnologia);
void InformarDadosMacro(TCanal& c, const Mobile_Intf::TMobile& dados, const std::string& dispositivo,
                        const std::string& tecnologia, bool tipoBaixa, const std::string& tunelOrigem);
void InformarListaDadosMacro(TCanal& c, const Mobile_Intf::ListaMobile& dados, const std::string& dispositivo,
                             const std::string& tecnologia, bool tipoBaixa, const std::string& tunelOrigem);
void InformarBaixaZerada(TCanal& c, const std::string& numeroSerie);
void InserirBaixaMacros(TCanal& c, const DBDispositivos_Intf::ListaFuncoes& macros, const std::string& numeroSerie,
                        const std::string& identificadorDispositivo, const std::string& tecnologia, bool tipoBaixa);
void MacrosVerificarCRCCG(TCanal& c, const std::string& numeroSerie, const std::string& identificadorDispositivo,
                          const std::string& tecnologia, int32_t codigoCRC, TDateTime dataHoraGMT);
void InserirComandoMacros2(TCanal& c, const std::string& numeroSerie, const std::string& numeroSerieMobile,
                           const std::string& identificadorDispositivo, const std::string& identificadorTecnologia,
                           const std::string& descricao, const std::string& tunelOrigem, int32_t idPacote);
void LoginTeclado(TCanal& c, const DBDispositivos_Intf::TLoginTeclado& info, const std::string& numeroSerie,
                  const std::string& tecnologia);
void RFIDAtualizarVersaoFirmware(TCanal& c, const std::string& numeroSerie, const std::string& versao,
                                 const std::string& serial, bool origemRFID);
void CalibracaoHodometro(TCanal& c, const std::string& numeroSerie, const std::string& equipamento, int32_t horimetro,
                         int64_t hodometro);
void EnviarMacro(TCanal& c, const std::string& origem, const std::string& dispositivo, const std::string& versao,
                 int32_t crc);
// "Acumular" to the application server: a user's download packet arrived.
void AcumularRemoto(TCanal& c, int64_t codigoComandosDispositivos, const std::string& informacao);
}  // namespace uFuncoesDBD_Macro
