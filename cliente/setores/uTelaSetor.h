#pragma once
// The single-sector screen as the sector tracking screen reaches it: the vehicle entries it
// forwards to the open screen of the sector a vehicle runs (arrival with the grid row and a copy of
// the marker, departure, position with the status colour, status, ignition and alarm texts). The
// entries take the vehicle code, do nothing for a vehicle the screen does not list and leave its
// grid on its current row.
#include <cstdint>
#include <memory>
#include <string>

#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/datahora.h"

namespace tabelas {
class Tabela;
}

namespace cliente::setores {

class ITelaSetor {
public:
  virtual ~ITelaSetor() = default;
  virtual int32_t CodigoSetorTela() const = 0;
  // linha: the sector tracking screen's grid row of the vehicle (current row).
  virtual void AdicionarVeiculo(const tabelas::Tabela& linha, std::unique_ptr<web::TVeiculoGoogle> marcador) = 0;
  virtual void RemoverVeiculo(int32_t codigo) = 0;
  virtual void AtualizarPosicaoVeiculo(int32_t codigo, const web::GLatLng& posicao, TDateTime dataHora,
                                       web::TColor cor) = 0;
  virtual void AtualizarStatusVeiculo(int32_t codigo, web::TColor cor, const std::string& status) = 0;
  virtual void AtualizarIgnicaoVeiculo(int32_t codigo, const std::string& texto) = 0;
  virtual void AtualizarAlarmesVeiculo(int32_t codigo, int64_t numero, const std::string& texto) = 0;
};

}  // namespace cliente::setores
