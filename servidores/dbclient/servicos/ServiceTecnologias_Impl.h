#pragma once
// TServiceTecnologias: a technology with the device tables that belong to it, as one packet of
// the remote tables' format.
#include <memory>
#include <optional>
#include <string>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"

namespace dbclient {

class TServiceTecnologias : public ServidorDataBase_Intf::TServiceTecnologias_Base, protected TServicoBase {
public:
  TServiceTecnologias(TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado, remoto::Chamada& chamada)
      : TServicoBase(dm, std::move(estado), chamada) {}

  // The eight tables, rows only, in the order the client reads them: TipoDispositivoConfiguracoesGerais,
  // TiposDispositivosTiposComandos, TiposDispositivosComandosParam, TiposDispositivosComandos,
  // TiposDispositivosEventos_Param, TiposDispositivosEventos, Tecnologia_TiposDispositivos,
  // Tecnologias (only the asked technology; empty for an unknown code).
  std::optional<std::string> getTecnologias(int32_t Codigo) override;
};

}  // namespace dbclient
