#pragma once
// TOperacaoLoader: what every client session asks for when it starts, kept in memory. It loads
// the operations (with the commands each access level may use), the technologies (device types,
// commands, parameters), the tracked vehicles with their devices and active travel plans, which
// vehicle belongs to which operation, the map areas and corrections, and the cities and states
// once at start, then reloads pieces when a registry change is reported. getOperacoes answers a
// session's operations from memory and writes into the session the vehicle values that decide
// which status, message and position events it receives ("CODIGOVEICULO_", "PERIODICO_", ...).
//
// Locks: one reader-writer lock over operations, technologies, vehicles and vehicles by operation
// (readers: getOperacoes and the queries below; writers: the loader's thread, the vehicle reload
// request and the status update), one over the map areas. Callers that arrive before the first
// load of a cache has ended wait for it.
//
// Every vehicle keeps one entry per installed device, whether it was loaded at start or reloaded
// after a change, so that each device's positions reach the sessions holding the vehicle.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "servidores/dbclient/host/uTrabalhadores.h"

namespace remoto {
class Sessao;
}

namespace plataforma::bd {
class TTransacao;
}

namespace dbclient {

class TdmPrincipal;

// A reader-writer lock that lets a waiting writer in before the readers that come after it:
// with the platform's reader-preferring lock a steady flow of getOperacoes could hold a status
// update or a reload out for ever. Readers pass a turnstile that a waiting writer holds.
class TTravaEscritaPrimeiro {
public:
  void lock() {
    std::lock_guard g(fCatraca);
    fTrava.lock();
  }
  void unlock() { fTrava.unlock(); }
  void lock_shared() {
    std::lock_guard g(fCatraca);
    fTrava.lock_shared();
  }
  bool try_lock_shared() {
    std::unique_lock g(fCatraca, std::try_to_lock);
    return g.owns_lock() && fTrava.try_lock_shared();
  }
  void unlock_shared() { fTrava.unlock_shared(); }

private:
  std::mutex fCatraca;
  std::shared_mutex fTrava;
};

class TOperacaoLoader : public ITrabalhador, public ICarregadorOperacoes {
public:
  // The thread starts at once with the first load.
  explicit TOperacaoLoader(TdmPrincipal& dm);
  ~TOperacaoLoader() override;
  TOperacaoLoader(const TOperacaoLoader&) = delete;
  TOperacaoLoader& operator=(const TOperacaoLoader&) = delete;

  bool Terminado() const override { return fTerminado.load(); }
  void Finalizar() override;

  // ---- What the clients read ----
  // The session's operations among `codigos` (only those of the session's company), each with
  // the vehicles it holds and its technology filtered by the session's level; writes the
  // vehicle values into the session. An invalid session gets an empty list.
  std::unique_ptr<ServidorDataBase_Intf::ListaOperacoesCliente> getOperacoes(remoto::Sessao& sessao,
                                                                             const std::vector<int32_t>& codigos);
  // A copy of the map areas and corrections.
  std::unique_ptr<ServidorDataBase_Intf::ListaGoogle> GetGoogle();
  std::unique_ptr<ServidorDataBase_Intf::BufferCidades> GetCidades();
  std::unique_ptr<ServidorDataBase_Intf::BufferEstados> GetEstados();

  // ---- Registry changes (any thread) ----
  // Reloads the map areas now, in the caller's thread.
  void AtualizarGoogle();
  // Queues the vehicle for the next pass; with `remover` its entries go at once.
  void AtualizarListaVeiculo(int32_t codigoVeiculo, bool remover);
  void AtualizarOperacoes(int32_t codigoOperacao);
  void AtualizarPlanoViagem(int32_t codigoVeiculo);
  void AtualizarTecnologia(int32_t codigoTecnologia);
  void AtualizarVeiculosOperacao();
  // Connection and ignition of the listed (vehicle, device) entries, under the write lock.
  void AtualizarStatusVeiculos(const ServidorDataBase_Intf::ListaStatusVeiculo& lista) override;

  // ---- Queries for the workers (any thread) ----
  // Live sessions that were given the vehicle by getOperacoes and still hold it.
  std::vector<std::shared_ptr<remoto::Sessao>> SessoesDoVeiculo(int32_t codigoVeiculo) override;
  // Company of the vehicle (of its first operation); none when the vehicle is in no operation.
  std::optional<int32_t> EmpresaDoVeiculo(int32_t codigoVeiculo) override;
  // Device codes (CodigoAVL) of the vehicle's entries, in load order.
  std::vector<int32_t> DispositivosDoVeiculo(int32_t codigoVeiculo) override;
  // Whether a session of access level `nivel` holding the vehicles `detem` accepts may send the
  // command, by the lists the clients get: the device is an entry of such a vehicle with the
  // command's serial number and technology identifier, the command's device-type identifier is
  // the device's own or that of a peripheral type of the operation's technology (a keypad's
  // commands travel filed under its tracking unit), and one of the vehicle's operations lets that
  // level use the command (code and identifier) on that device type. Empty when it may;
  // otherwise why not. Without `conferirSerie` the serial number is not
  // compared (a pendency row that does not carry one).
  std::string RecusaComando(const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando, int nivel,
                            const std::function<bool(int32_t)>& detem, bool conferirSerie = true);

  // The first load of every cache has ended (tests, benchmarks).
  bool Carregado() const { return fCarregado.load(); }
  // Change passes run so far (tests wait on it).
  uint64_t Passagens() const { return fPassagens.load(); }
  // Counts of the caches (tests, benchmarks).
  size_t QuantidadeVeiculos() const;
  size_t QuantidadeVeiculosPorOperacao() const;

private:
  using TVeiculo = ServidorDataBase_Intf::TVeiculosOperacao;
  using TPorOperacao = ServidorDataBase_Intf::TVeiculosPorOperacao;
  using TChave = std::pair<int32_t, int32_t>;  // (vehicle, device)

  void Execute(std::stop_token parar);
  void EsperarCarga();
  void PrimeiraCarga(std::stop_token parar);
  void ProcessarAlteracoes();

  // Each load takes a connection of its own, commits at its end and on an error logs it
  // ("ProcessarOperacaoLoader." + name), rolls back and leaves its cache as far as it got.
  template <class F>
  bool Carga(const char* nome, F&& f);  // false: failed (and logged)
  bool CarregarCorrecaoGoogle();
  bool InicializarComandos();
  bool InicializarOperacoes();
  // Vehicles and their operations; with `apenas`, only those vehicles are read.
  bool InicializarVeiculos(const std::set<int32_t>* apenas = nullptr);
  bool InicializarPlanos();
  bool InicilaizarBufferCidadesEstados();
  static constexpr int kTentativasPrimeiraCarga = 5;
  static constexpr std::chrono::seconds kPausaPrimeiraCarga{1};

  void TratarAlteracaoOperacao();
  void TratarAlteracaoPlanos();
  void TratarAlteracaoVeiculo();
  void TratarAlteracaoVeiculosOperacao();
  void TratarAlteracaoTecnologia();

  // Under the write lock: drops every entry and every vehicle-by-operation entry of the vehicles.
  void RemoverVeiculos(const std::set<int32_t>& veiculos);
  // Under the write lock: rebuilds the look-up maps after a change of the caches.
  void Reindexar();
  void Acordar();
  void Log(const std::string& texto);

  TdmPrincipal& fDM;

  // Caches, under fTrava.
  mutable TTravaEscritaPrimeiro fTrava;
  std::vector<std::unique_ptr<ServidorDataBase_Intf::TOperacoes>> fOperacoes;
  std::vector<std::unique_ptr<ServidorDataBase_Intf::TTecnologiaOperacao>> fTecnologias;
  std::vector<std::unique_ptr<TVeiculo>> fVeiculos;
  std::vector<std::unique_ptr<TPorOperacao>> fVeiculosPorOperacao;
  std::set<int32_t> fVeiculosAlterados;
  // Look-ups rebuilt by Reindexar.
  std::map<TChave, TVeiculo*> fVeiculoPorChave;
  std::unordered_map<int32_t, std::vector<const TPorOperacao*>> fPorOperacao;
  std::unordered_map<int32_t, std::vector<int32_t>> fDispositivosVeiculo;
  std::unordered_map<int32_t, int32_t> fEmpresaVeiculo;

  mutable std::shared_mutex fTravaGoogle;
  std::unique_ptr<ServidorDataBase_Intf::TGoogle> fGoogle;
  std::mutex fTravaBuffers;
  std::unique_ptr<ServidorDataBase_Intf::BufferCidades> fCidades;
  std::unique_ptr<ServidorDataBase_Intf::BufferEstados> fEstados;

  // Change queues, each under its own lock.
  std::mutex fTravaFilaOperacoes, fTravaFilaPlanos, fTravaFilaTecnologias;
  std::set<int32_t> fFilaOperacoes, fFilaPlanos, fFilaTecnologias;
  std::atomic<bool> fVeiculosOperacaoAlterados{false};

  // Sessions given each vehicle by getOperacoes.
  std::mutex fTravaSessoes;
  std::unordered_map<int32_t, std::set<std::string>> fSessoesVeiculo;

  // The first load: readers wait for it.
  mutable std::mutex fTravaCarga;
  std::condition_variable fCargaFeita;
  std::atomic<bool> fCarregado{false};

  std::mutex fTravaSinal;
  std::condition_variable_any fSinal;
  bool fSinalizado = false;
  std::atomic<bool> fTerminado{false};
  std::atomic<uint64_t> fPassagens{0};
  std::jthread fThread;
};

}  // namespace dbclient
