#pragma once
// TProcessarMacros: what the store's workers of coded driver messages (keypad and mobile macros)
// share: the vehicles and devices that may send macros, cached and reloaded on demand, a lookup
// by device serial number, and the report of a vehicle's sector status to the application
// server. The worker's own transaction is the one of TProcessar (Transacao()).
//
// Records are shared, never edited by a reload: a reload builds a new list, and a record that a
// handler thread or the worker still holds stays valid until the last holder lets it go. So a
// caller may keep the record it found for as long as it needs it, on any thread.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "contrato/DBDispositivos_Intf.h"
#include "servidores/dbdispositivos/uProcessar.h"

namespace dbd {

class TProcessarMacros : public TProcessar {
public:
  // A subclass stores its own record type derived from TVeiculoBaixaHistorico and casts back
  // (std::static_pointer_cast) what BuscarVeiculo returns.
  using PVeiculo = std::shared_ptr<DBDispositivos_Intf::TVeiculoBaixaHistorico>;

  ~TProcessarMacros() override;

  // The record of a device serial (exact text, letter case counts); none when unknown. When the
  // list holds a serial twice, the first one loaded wins.
  PVeiculo BuscarVeiculo(const std::string& numeroSerie) const;
  size_t QuantidadeVeiculos() const;
  // Asks for a reload at the start of the next cycle and wakes the worker; while one is pending
  // further calls do nothing (one reload, one wake-up).
  void AtualizarVeiculos();
  // Reloads done (tests, status).
  uint64_t Recargas() const { return recargas_.load(); }

  // Reports a vehicle's sector status to the application server through the command-status
  // outlet ("ProcessarSetores" to "DBClient"); nothing is sent while that outlet does not run.
  // `descricao` and `tipo` are set only when not empty. `conclusao`, the token of the macro the
  // status came from, is held until the broker has confirmed the sector messages.
  void InformarStatusSetor(int32_t codigoVeiculo, int32_t codigoDispositivo, int32_t codigoStatus, int32_t latitude,
                           int32_t longitude, TDateTime dataHora, TDateTime dataHoraGMT, const std::string& numeroSerie,
                           const std::string& controle, const std::string& identificadorVeiculo,
                           const std::string& descricao, const std::string& tipo, std::shared_ptr<void> conclusao = {});

protected:
  TProcessarMacros(std::string nomeClasse, TContextoProcessar contexto, uint32_t tempoEspera);

  void InicializarVariaveisBD() override;
  // Reloads the vehicles when asked. Subclasses call it first in their own Processar. A failed
  // reload raises, keeps the old list and the request: the next wake-up tries again.
  void Processar() override;
  // Reads the vehicles from the database (worker's thread, Transacao()) in the order the lookup
  // should prefer. Raise on failure.
  virtual std::vector<PVeiculo> CarregarVeiculos() = 0;
  // Runs after a reload put the new list in place (worker's thread).
  virtual void AoCarregarVeiculos() {}
  bool RecargaPendente() const { return recarregar_.load(); }
  // The current list (a copy of the pointers, taken under the lock).
  std::vector<PVeiculo> Veiculos() const;

private:
  mutable std::mutex mVeiculos_;
  std::vector<PVeiculo> veiculos_;
  std::unordered_map<std::string, PVeiculo> porSerie_;
  std::atomic<bool> recarregar_{true};
  std::atomic<uint64_t> recargas_{0};
};

}  // namespace dbd
