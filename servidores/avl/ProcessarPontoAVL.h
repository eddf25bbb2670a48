#pragma once
// Decoders of the AVL unit's byte records: position (header codes 10, 97, 98), real-time
// (code 9), statistics (code 100 and the "244" download) and version-2 alarms (codes 102, 103).
// Stateless: each call makes a new object that the caller owns. Local times come from the
// context's time-zone lookup (the device-server core's RetornaFusoServidor).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/DBDispositivos_Intf.h"
#include "plataforma/base/datahora.h"

struct TContextoDecodificacao {
  // Offset in hours of the unit's local time (serial, latitude, longitude, GMT time, info code).
  std::function<int(const std::string&, int32_t, int32_t, TDateTime, int)> RetornaFusoServidor;
  // The data module's Logger (date and time fallbacks, alarm steps); may be null.
  TNorvaleLogger* Logger = nullptr;
  // Where the lines go besides the Logger (the log reprocessor's own log); may be empty.
  std::function<void(const std::string&)> Registrar;
  // The routine that names the alarm decoder's year-0 and failure lines ("CreatePacoteEventoAlarme"
  // in the log reprocessor); empty: the device server's own lines.
  std::string RotinaAlarme;
  // Server clock; tests fix it.
  std::function<TDateTime()> Agora;
  TDateTime AgoraServidor() const { return Agora ? Agora() : plataforma::Agora(); }
};

// Coordinate rule: raw ten-thousandths of a minute to microdegrees, forced negative.
int32_t CoordenadaAVL(int64_t bruto);
// Year byte rule: <100 -> 2000+Y; >=100 -> 1900+Y plus 1024 weeks. Returns false when the six
// fields do not form a valid date-time.
bool DataHoraAVL(int hora, int minuto, int segundo, int dia, int mes, int ano, TDateTime& resultado);

std::unique_ptr<DBDispositivos_Intf::TLocalizacaoZORO> ProcessarPonto(const TContextoDecodificacao& ctx,
                                                                      const std::string& numeroSerie,
                                                                      std::string_view registro, int tipoInformacao,
                                                                      bool estendido);
std::unique_ptr<DBDispositivos_Intf::TLocalizacaoZORO> ProcessarPontoAtual(const TContextoDecodificacao& ctx,
                                                                           const std::string& numeroSerie,
                                                                           std::string_view registro);
std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO> ProcessarPontoEstatistico(const TContextoDecodificacao& ctx,
                                                                                 const std::string& numeroSerie,
                                                                                 std::string_view registro);
std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO> ProcessarPontoEstatisticoParcial(
    const TContextoDecodificacao& ctx, const std::string& numeroSerie, std::string_view registro, int versao);
std::unique_ptr<DBDispositivos_Intf::Lista_AlarmesV2> ProcessarAlarmeV2(const TContextoDecodificacao& ctx,
                                                                        const std::string& numeroSerie,
                                                                        std::string_view payload);

// The records of a statistics download ("244") to send to the store, and the download kind (1
// whole, 2 partial). Empty when the packet is discarded; each reason goes to log.
struct TBaixaEstatistico {
  std::unique_ptr<DBDispositivos_Intf::ListaEstatisticosZORO> Lista;
  int TipoBaixa = 1;
};
TBaixaEstatistico DecodificarBaixaEstatistico(const TContextoDecodificacao& ctx, const std::string& serie,
                                              const std::string& buffer,
                                              const std::function<void(const std::string&)>& log);
