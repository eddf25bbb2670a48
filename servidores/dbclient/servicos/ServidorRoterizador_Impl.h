#pragma once
// TServidorRoterizador: stores how long a vehicle stayed at customers and reference points.
#include <memory>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"

namespace dbclient {

class TServidorRoterizador : public ServidorDataBase_Intf::TServidorRoterizador_Base, protected TServicoBase {
public:
  TServidorRoterizador(TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado, remoto::Chamada& chamada)
      : TServicoBase(dm, std::move(estado), chamada) {}

  // Each stay once per place and arrival time ("C" a customer, anything else a reference point),
  // all in one transaction; a failure stores none of them and is only logged.
  void InformarTempoPermanencia(const ServidorDataBase_Intf::ListaDadosPermanencia* DadosPermanencia) override;
};

}  // namespace dbclient
