#pragma once
// What the tracking tools take of the session: the remote tables (database service and reports
// service), the logged user's company, the stored hash of the calibration lock and the client's
// log. A screen fills it from the main data module (SessaoDoModulo); tests from their own client.
#include <functional>
#include <memory>
#include <string>

class TNorvaleLogger;
namespace tabelas {
class FonteDados;
}

namespace cliente {
class TdmPrincipal;
}

namespace cliente::setores {

struct TSessaoRastreamento {
  std::shared_ptr<tabelas::FonteDados> DB;
  std::shared_ptr<tabelas::FonteDados> Relatorios;
  int CodigoEmpresa = 0;
  int CodigoUsuario = 0;
  // [Seguranca] SenhaCalibragem as the settings hold it (a salted hash; "" none).
  std::function<std::string()> SenhaCalibragem;
  TNorvaleLogger* Log = nullptr;
};

TSessaoRastreamento SessaoDoModulo(cliente::TdmPrincipal& dm);

// A screen that owns a history dialog and works on one operation (the single-vehicle screen, the
// alarm report's preview): the visiting periods offered are that operation's.
class IDonoOperacao {
public:
  virtual ~IDonoOperacao() = default;
  virtual int CodigoOperacaoDono() const = 0;
};

}  // namespace cliente::setores
