#pragma once
// The bridge's view of the session's correction areas: routes asked on the satellite layer go to
// the server in map positions, route answers and reference positions carry both layers'.
#include "cliente/web/UMyExternal.h"

namespace cliente::web {

class TAreasCorrecaoGoogle;

class TCorrecaoPagina : public ICorrecaoPagina {
public:
  explicit TCorrecaoPagina(const TAreasCorrecaoGoogle& areas) : areas_(areas) {}
  void CorrigirSateliteParaMapa(double& x, double& y) override;
  std::string CorrigirRota(const std::string& rota) override;
  std::string PontoCorrigido(double x, double y) override;

private:
  const TAreasCorrecaoGoogle& areas_;
};

}  // namespace cliente::web
