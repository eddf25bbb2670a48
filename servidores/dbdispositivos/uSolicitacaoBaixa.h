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
  TSolicitacaoBaixa() = default;
  TSolicitacaoBaixa(std::string ns, std::string disp, std::string tec, std::string cmd, std::string compl_ = {},
                    const DBDispositivos_Intf::TLocalizacaoZORO* p = nullptr)
      : NumeroSerie(std::move(ns)), IdentificadorDispositivo(std::move(disp)), IdentificadorTecnologia(std::move(tec)),
        Comando(std::move(cmd)), Complemento(std::move(compl_)) {
    if (p && p->DataHora > 0) Posicao = CopiarPosicao(*p);
  }
};

// Real-time position: always its own copy of the position.
struct TBaixaTempoReal {
  std::string NumeroSerie, IdentificadorComando;
  std::unique_ptr<DBDispositivos_Intf::TLocalizacaoZORO> PosicaoTempoReal;
  TBaixaTempoReal(std::string ns, std::string idComando, const DBDispositivos_Intf::TLocalizacaoZORO& p)
      : NumeroSerie(std::move(ns)), IdentificadorComando(std::move(idComando)), PosicaoTempoReal(CopiarPosicao(p)) {}
};

// A location to register.
struct TTipoLocalizacao {
  std::string NumeroSerie, Descricao, CodigoCliente;
  std::unique_ptr<DBDispositivos_Intf::TLocalizacaoZORO> PosicaoTempoReal;
};

struct TInfoHodometro {
  std::string NumeroSerie, IdentificadorDispositivo, IdentificadorTecnologia;
  TDateTime DataHora = 0;
  int32_t Latitude = 0, Longitude = 0, HodometroAcumulado = 0, KM = 0;
};

struct TInfoCalibracaoHodometro {
  std::string NumeroSerie, Equipamento;
  int32_t Horimetro = 0, Hodometro = 0;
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
  // The broker message's completion token: it goes with the row, so the message is acknowledged
  // only after the row is committed (or refused for good).
  std::shared_ptr<void> Conclusao;
};

}  // namespace dbd
