#pragma once
// The messages the processing server's workers send (all one-way, to every subscriber of the
// destination). Nothing is sent while the host has no broker channel; a refused send raises, and
// the callers log it.
#include <cstdint>
#include <memory>
#include <string>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/datahora.h"

class TCanalComunicacao;
class TConclusaoMensagem;

namespace processos {

// The host sets it when its broker manager exists and clears it before the manager goes.
void DefinirCanal(TCanalComunicacao* canal);
bool CanalDefinido();

void InformarNovosAlarmes(const ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista);
// Positions are unit data: sent persistent, `conclusao` held until the broker has confirmed the
// message (marked failed first when it cannot even be queued). False: the host has no broker
// channel (yet), nothing was sent.
bool InformarNovosPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& lista,
                             std::shared_ptr<TConclusaoMensagem> conclusao);
void InformaCumprimentoSetor(double porcentagem, int32_t codigoSetor, TDateTime dataHora, const std::string& descricao);
void InformarReprocessamentoAlarmes(const ServidorDataBase_Intf::ListaInteiro& lista);
void AtualizarParciais(const ServidorDataBase_Intf::TParciais& item);
// Raises when there is no broker channel: the commands cannot go.
void EnviarComandosDispositivo(const TipoGeoReferenciamento_Intf::ListaComandoDispositivo& lista);
// "BuscarEnderecoObjeto" with "Lat", "Lon" (degrees) and "GUID": the application server echoes the
// GUID in its answer, which is how the answer finds its request.
void BuscarEnderecoObjetoDBC(double lat, double lon, const std::string& guid);
void InserirPendenciaBaixaHistorico(const std::string& numeroSerie, const std::string& identificadorDispositivo,
                                    const std::string& identificadorTecnologia, const std::string& descricao,
                                    const DBDispositivos_Intf::TLocalizacaoZORO& ultimaPosicao);
// The form the rule engine uses: an empty last position (DataHora 0).
void InserirPendenciaBaixaHistorico(const std::string& numeroSerie, const std::string& identificadorDispositivo,
                                    const std::string& identificadorTecnologia, const std::string& descricao);

}  // namespace processos
