#pragma once
// What the operation editor reads back from the operation alarms editor it opens by class name
// ("TfrmAlarmeEdita"), without including the alarm screens: whether the alarm rules changed, and
// the changed events whose open alarms the user confirmed finishing (their counters are refreshed).
#include "contrato/ServidorDataBase_Intf.h"

namespace cliente {

class IEditorAlarmes {
public:
  virtual ~IEditorAlarmes() = default;
  virtual bool RegrasAlarmesAlteradas() const = 0;
  virtual const ServidorDataBase_Intf::ListaAlarmesEventosAlterados& AlarmesConfirmados() const = 0;
};

}  // namespace cliente
