#pragma once
// What the device servers send to the device-data store ("DBDispositivos"), the history store
// ("DBDispositivosHistorico") and, for command status, the application server ("DBClient"):
// one routine per broker function, fire-and-forget on the program's channel.
#include <cstdint>
#include <string>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/DBDispositivos_Intf.h"

namespace uFuncoesDBD {
using namespace DBDispositivos_Intf;
inline constexpr const char* kDBDispositivos = "DBDispositivos";
inline constexpr const char* kDBHistorico = "DBDispositivosHistorico";
inline constexpr const char* kDBClient = "DBClient";

void AtualizarFatorCalibragem(TCanalComunicacao& c, const std::string& numeroSerie);
void AtualizarIDPacote(TCanalComunicacao& c, int32_t idPacote, const std::string& numeroSerie,
                       const std::string& dispositivo, const std::string& tecnologia,
                       const TLocalizacaoZORO& ultimaPosicao);
void AtualizarStatusIgnicao(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& tecnologia,
                            int32_t statusIgnicao, TDateTime dataHora, TDateTime dataHoraGMT, const std::string& s1,
                            const std::string& s2, const std::string& s3, const std::string& s4, const std::string& s5,
                            const std::string& s6);
void AtualizarStatusPendencia(TCanalComunicacao& c, int64_t codigoPendencia, const std::string& status,
                              const std::string& identificadorServidor, TDateTime tempoTimeout,
                              const std::string& numeroSerie, const std::string& identificadorDispositivo,
                              const std::string& identificadorTecnologia);
// The store reads the device-type identifier of the units to log off from "Mensagem" ("00" for
// the AVL units); the technology travels beside it.
void DesconectarTodosVeiculos(TCanalComunicacao& c, const std::string& identificadorDispositivo,
                              const std::string& tecnologia);
void getListaHorarioGMT(TCanalComunicacao& c);
void InformarDadosEstatisticos(TCanalComunicacao& c, const ListaEstatisticosZORO& estatistico,
                               const std::string& numeroSerie, const std::string& identificadorDispositivo,
                               const std::string& tecnologia, int32_t tipoBaixa);
void InformarDadosPeriodico(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& tecnologia,
                            const TLocalizacaoZORO& posicao, bool parado, bool status, bool possuiHistorico);
void InformarDadosTempoReal(TCanalComunicacao& c, const std::string& numeroSerie, const TLocalizacaoZORO& posicao);
void InserirBaixaAlarmes(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& tecnologia,
                         const std::string& identificadorDispositivo, const Lista_AlarmesV2& lista,
                         const std::string& informacaoAdicional, bool tipoBaixa);
void InserirBaixaRastreamento(TCanalComunicacao& c, const ListaPontosBaixaHistorico& pontos, int32_t idPacotes,
                              int64_t codPendencia, const std::string& numeroSerie, const std::string& dispositivo,
                              const std::string& tecnologia, bool tipoBaixa, int32_t versao,
                              const TLocalizacaoZORO* ultimaPosicao = nullptr);
void InserirComandoCalibracao(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& dispositivo,
                              const std::string& tecnologia, const std::string& descricao, int32_t hodometro);
void InserirComandoEstatistico(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& dispositivo,
                               const std::string& descricao);
void InserirEvento(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& tecnologia,
                   const std::string& identificadorDispositivo, const std::string& identificadorEvento,
                   const TLocalizacaoZORO& posicao, const std::string& informacaoAdicional);
void InserirPendencia(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& dispositivo,
                      const std::string& tecnologia, const std::string& comando, const std::string& parametros);
void InserirPendenciaBaixaHistorico(TCanalComunicacao& c, const std::string& numeroSerie,
                                    const std::string& dispositivo, const std::string& tecnologia,
                                    const std::string& descricao, const TLocalizacaoZORO& ultimaPosicao);
void NotificarFinalizacaoBHR(TCanalComunicacao& c, const std::string& numeroSerie, int64_t codigoComando);
void ListaNumeroSerieAVL(TCanalComunicacao& c, const std::string& texto);
void SolicitarListaIgnorados(TCanalComunicacao& c);
void SetarVeiculoLogado(TCanalComunicacao& c, const std::string& numeroSerie, const std::string& versaoFW,
                        const std::string& versaoHW, const std::string& serialChipGSM, const std::string& tecnologia,
                        const std::string& imei, bool logado);
void TestarConexao(TCanalComunicacao& c, const std::string& texto);
void getDadosMensagem(TCanalComunicacao& c, int64_t codigoComandoDispositivo);
}  // namespace uFuncoesDBD
