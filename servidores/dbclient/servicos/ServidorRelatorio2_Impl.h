#pragma once
// TServidorRelatorio2: the second report service; its two operations are placeholders (the
// availability report is the main report service's) and answer no object.
#include <memory>

#include "contrato/ServidorDataBase_Intf_Remoto.h"

namespace dbclient {

class TServidorRelatorio2 : public ServidorDataBase_Intf::TServidorRelatorio2_Base {
public:
  std::unique_ptr<ServidorDataBase_Intf::TProgressoDisponibilidade> GetProgressoRelDisponibilidade() override {
    return nullptr;
  }
  std::unique_ptr<ServidorDataBase_Intf::ListaRelDisponibilidade> MontarRelatorioDisponibilidade(
      const ServidorDataBase_Intf::ListadeOperacoesSel*, TDateTime, TDateTime, int32_t, const std::string&, int32_t,
      int32_t, int32_t, int32_t, int32_t, TDateTime, TDateTime, TDateTime, TDateTime) override {
    return nullptr;
  }
};

}  // namespace dbclient
