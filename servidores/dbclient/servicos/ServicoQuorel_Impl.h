#pragma once
// TServicoQuorel: the health picture of the AVL units (firmware and hardware versions, SIM serial,
// the failure flags the units report, and the vehicle, company and operation they serve), from the
// catalogue's "RegistrosOlhoVivo": only the units whose batch company is the session's or one it
// manages.
#include <memory>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"

namespace dbclient {

class TServicoQuorel : public ServidorDataBase_Intf::TServicoQuorel_Base, protected TServicoBase {
public:
  TServicoQuorel(TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado, remoto::Chamada& chamada)
      : TServicoBase(dm, std::move(estado), chamada) {}
  // No list when the query failed (never a partial one).
  std::unique_ptr<ServidorDataBase_Intf::ArrayOlhoVivo> getOlhoVivo() override;
};

}  // namespace dbclient
