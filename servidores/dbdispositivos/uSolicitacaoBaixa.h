#pragma once
// Queue items of the store's processors: plain copies of what a broker message carried, made by
// the processor entry before the handler frees the message's objects.
#include <cstdint>
#include <memory>
#include <string>

#include "contrato/DBDispositivos_Intf.h"

namespace dbd {

inline std::unique_ptr<DBDispositivos_Intf::TLocalizacaoZORO> CopiarPosicao(
    const DBDispositivos_Intf::TLocalizacaoZORO& p) {
  auto c = std::make_unique<DBDispositivos_Intf::TLocalizacaoZORO>();
  c->Assign(p);
  return c;
}

// Base of the download and command requests. The position is kept only when its DataHora > 0.
struct TSolicitacaoBaixa {
  std::string NumeroSerie, IdentificadorDispositivo, IdentificadorTecnologia, Comando, Complemento;
  std::unique_ptr<DBDispositivos_Intf::TLocalizacaoZORO> Posicao;
  // The request's message, acknowledged once what it produced is done (may be empty).
  std::shared_ptr<void> Conclusao;
  TSolicitacaoBaixa() = default;
  TSolicitacaoBaixa(std::string ns, std::string disp, std::string tec, std::string cmd, std::string compl_ = {},
                    const DBDispositivos_Intf::TLocalizacaoZORO* p = nullptr, std::shared_ptr<void> conclusao = {})
      : NumeroSerie(std::move(ns)),
        IdentificadorDispositivo(std::move(disp)),
        IdentificadorTecnologia(std::move(tec)),
        Comando(std::move(cmd)),
        Complemento(std::move(compl_)),
        Conclusao(std::move(conclusao)) {
    if (p && p->DataHora > 0) Posicao = CopiarPosicao(*p);
  }
};

// Real-time position: always its own copy of the position.
// The items below carry the broker message's completion token like the positions do: the
// message is acknowledged when the item's work is done, not when it was queued.
struct TBaixaTempoReal {
  std::string NumeroSerie, IdentificadorComando;
  std::unique_ptr<DBDispositivos_Intf::TLocalizacaoZORO> PosicaoTempoReal;
  std::shared_ptr<void> Conclusao;
  TBaixaTempoReal(std::string ns, std::string idComando, const DBDispositivos_Intf::TLocalizacaoZORO& p,
                  std::shared_ptr<void> conclusao = {})
      : NumeroSerie(std::move(ns)),
        IdentificadorComando(std::move(idComando)),
        PosicaoTempoReal(CopiarPosicao(p)),
        Conclusao(std::move(conclusao)) {}
};

// A location to register.
struct TTipoLocalizacao {
  std::string NumeroSerie, Descricao, CodigoCliente;
  std::unique_ptr<DBDispositivos_Intf::TLocalizacaoZORO> PosicaoTempoReal;
  std::shared_ptr<void> Conclusao;
};

struct TInfoHodometro {
  std::string NumeroSerie, IdentificadorDispositivo, IdentificadorTecnologia;
  TDateTime DataHora = 0;
  int32_t Latitude = 0, Longitude = 0, HodometroAcumulado = 0, KM = 0;
  std::shared_ptr<void> Conclusao;
};

struct TInfoCalibracaoHodometro {
  std::string NumeroSerie, Equipamento;
  int32_t Horimetro = 0, Hodometro = 0;
  TDateTime DataHora = 0;  // when it came: the row's time, the same on a try again
  std::shared_ptr<void> Conclusao;
};

// A periodic position as the periodic processor keeps it: the fields it writes and checks.
struct TPeriodicoRecebido {
  std::string NumeroSerie;
  bool Parado = false, Status = false;
  TDateTime DataHora = 0, DataHoraGMT = 0;
  int32_t Direcao = 0, Latitude = 0, Longitude = 0, Velocidade = 0, SinalCelular = 0, SinalGPS = 0, Horimetro = 0;
  int64_t Hodometro = 0;
  std::string Tipo;
  int32_t CRC_Veiculo = 0, CRC_Hodometro = 0, CRC_Horimetro = 0;
  // The status checks (configuration and calibration commands) ran already: a position kept
  // for another try does not queue its commands twice.
  bool VerificacoesFeitas = false;
  // The broker message's completion token: it goes with the row, so the message is acknowledged
  // only after the row is committed (or refused for good).
  std::shared_ptr<void> Conclusao;
};

// A position as the dispatcher received it, ready for the periodic processor's queue.
TPeriodicoRecebido MontarPeriodico(const std::string& numeroSerie, bool status, bool parado,
                                   const DBDispositivos_Intf::TLocalizacaoZORO& p, std::shared_ptr<void> conclusao);

}  // namespace dbd
