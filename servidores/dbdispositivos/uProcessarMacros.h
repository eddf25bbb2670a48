#pragma once
// TProcessarMacros: what the store's workers of coded driver messages (keypad and mobile macros)
// share: the vehicles and devices that may send macros, cached and reloaded on demand, a lookup
// by device serial number, and the report of a vehicle's sector status to the application
// server. The worker's own transaction is the one of TProcessar (Transacao()).
//
// Records are shared, never edited by a reload: a reload builds a new list, and a record that a
// handler thread or the worker still holds stays valid until the last holder lets it go. So a
// caller may keep the record it found for as long as it needs it, on any thread.
//
// Sector news of a stored macro are not sent from inside its transaction: they are written
// beside it (MACROS_SETORES_PENDENTES, in its commit), sent after the commit with a token that
// holds the macro's message, and their rows deleted once the broker has confirmed every send. A
// store stopped between the commit and that confirmation leaves the rows behind, and the macro's
// message, which the broker brings again, finds them and sends them then.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
  // A sector notice of a stored macro (its status, control, sector key and kind, and the vehicle
  // identifier it names: none for the vehicle's own).
  struct TAvisoSetor {
    int32_t Status = 0;
    std::string Controle, Setor, Tipo;
    bool Inicio = false;  // the sector start the macro opened (log only)
    std::optional<std::string> Identificador;
  };
  // Where the notices' rows come from: 'R' an answer in TABELAS_REPOSITORIO, 'M' a
  // first-generation macro in MCR_FUNCOES. The rows are found again by vehicle, time and packet.
  struct TOrigemAvisos {
    char Origem = 'R';
    int32_t CodigoVeiculo = 0, CodigoDispositivo = 0, IDPacote = 0;
    TDateTime DataHora = 0;
    int64_t CodigoRepositorio = 0;
  };
  // The notices still waiting for the broker's confirmation of one stored macro.
  struct TAvisosPendentes {
    std::vector<TAvisoSetor> Avisos;
    std::vector<int64_t> Codigos;
    int32_t CodigoDispositivo = 0;
  };

  TProcessarMacros(std::string nomeClasse, TContextoProcessar contexto, uint32_t tempoEspera);

  // Writes `avisos` on `t` (the macro's own transaction, before its commit); the rows' codes.
  std::vector<int64_t> GuardarAvisosSetor(plataforma::bd::TTransacao& t, const TOrigemAvisos& o,
                                          const std::vector<TAvisoSetor>& avisos);
  // The rows `GuardarAvisosSetor` wrote for a macro of `o`'s origin, vehicle, time and packet
  // that are still there (worker's transaction).
  TAvisosPendentes AvisosSetorPendentes(const TOrigemAvisos& o);
  // Sends `avisos` after their macro's commit, every send holding one token that holds
  // `conclusao` and, once the broker has confirmed them all, hands `codigos` to
  // `ExcluirAvisosSetorConfirmados`. `identificador` stands for a notice that names none.
  void EnviarAvisosSetor(int32_t codigoVeiculo, int32_t codigoDispositivo, int32_t latitude, int32_t longitude,
                         TDateTime dataHora, TDateTime dataHoraGMT, const std::string& numeroSerie,
                         const std::string& identificador, const std::vector<TAvisoSetor>& avisos,
                         std::vector<int64_t> codigos, std::shared_ptr<void> conclusao);
  // Deletes the confirmed notices' rows (own commit; worker's thread, at the start of a cycle).
  // `antes` runs first with the transaction still the caller's (to commit what it holds). A
  // failure keeps the codes for the next cycle; a lost attachment raises.
  void ExcluirAvisosSetorConfirmados(const std::function<void()>& antes = {});
  // Stops handing confirmed codes to this worker (its destructor calls it before the thread ends).
  void SoltarAvisosSetor();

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
  // The codes of the notices whose sends the broker has confirmed, deleted by the worker at its
  // next cycle. Shared with the tokens the sends hold, which may outlive the worker.
  struct TExclusoesSetores {
    std::mutex Trava;
    std::vector<int64_t> Codigos;
    TProcessar* Dono = nullptr;  // cleared when the worker goes
  };
  std::shared_ptr<TExclusoesSetores> exclusoes_ = std::make_shared<TExclusoesSetores>();
  mutable std::mutex mVeiculos_;
  std::vector<PVeiculo> veiculos_;
  std::unordered_map<std::string, PVeiculo> porSerie_;
  std::atomic<bool> recarregar_{true};
  std::atomic<uint64_t> recargas_{0};
};

}  // namespace dbd
