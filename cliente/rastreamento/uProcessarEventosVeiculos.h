#pragma once
// TProcessarEventosVeiculos: the tracking screens' event pump. The data module hands it every
// pushed tracking event on the event receiver's thread; an entry only copies the event's items
// into one of the pump's buffers under that buffer's lock. The pump's own thread wakes every
// cycle (5 s), and for each buffer holding something whose screens are open runs a delivery step
// on the main thread while it waits; the step takes the items out and hands them to the screens
// of the data module's registry. Screens are thus touched only on the main thread, in batches.
//
// Locks: one per buffer, and SecaoSetores for the seven sector-family buffers together. An entry
// holds a lock only while copying; a step copies and empties under the lock and calls the
// screens outside it, except the sector steps, which call the screens holding SecaoSetores. No
// step holds two locks.
//
// Stopping: the destructor (main thread, also from inside a step) asks the thread to stop; its
// wait ends at once, a step it waits for on the main thread is given up (a queued one never runs),
// and no buffer is touched after the thread has been joined.
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>

#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente::rastreamento {

namespace tgr = TipoGeoReferenciamento_Intf;

class TProcessarEventosVeiculos : public IBombaEventosVeiculos {
public:
  // Intervalo: the cycle's wait. Registrar: where the pump's log lines go (default: the data
  // module's log).
  explicit TProcessarEventosVeiculos(TdmPrincipal& dm, std::chrono::milliseconds Intervalo = std::chrono::seconds(5),
                                     std::function<void(const std::string&)> Registrar = {});
  ~TProcessarEventosVeiculos() override;
  TProcessarEventosVeiculos(const TProcessarEventosVeiculos&) = delete;
  TProcessarEventosVeiculos& operator=(const TProcessarEventosVeiculos&) = delete;

  // The factory the program hands the data module (TOpcoesDM::CriarBomba).
  static std::shared_ptr<IBombaEventosVeiculos> Criar(TdmPrincipal& dm);

  // IBombaEventosVeiculos (event receiver's thread)
  void AoAlterarDadosOperacao() override;
  void AoAlterarStatusAlarme(const sdb::ListaAlarmesNovos* ListaAlarmes) override;
  void AoAtualizarComandos(const sdb::ListaNovasPendencias* ListaPendencias) override;
  void AoAtualizarListaStatusVeiculo(const sdb::ListaStatusVeiculo* ListaStatus) override;
  void AoAtualizarPlanos() override;
  void AoAtualizarSetor(const sdb::TListaSetores* Setores) override;
  void AoAtualizarStatusVeiculo(const sdb::TStatusVeiculo* Status) override;
  void AoFinalizarSetor(const sdb::TListaSetores* Setores) override;
  void AoIniciarSetor(const sdb::TListaSetores* Setores) override;
  void AoReceberAlarmes(const sdb::ListaAlarmesPendentes* ListaAlarmes) override;
  void AoReceberListaPeriodicos(const tgr::ListaPontoPeriodico* Lista) override;
  void AoReceberMensagem(const sdb::ListaMensagens* Mensagens) override;
  void AoReceberPeriodicos(const tgr::TPontoPeriodico* Periodico) override;
  void AoTratarMsg(const DataAbstract_Intf::StringArray* ListaMsgTratada) override;
  void AoAbrirSetor(const sdb::TListaSetores* Setores) override;
  void AoReceberNovaExportacao() override;
  void AoAtualizarCumprimentoSetores(const sdb::TListaSetoresCumprimentoPacman* Lista) override;
  void AoAtualizarParciaisSetores(const sdb::TListaParciais* ListaParciais) override;

  // Set by the fleet screen once its markers are drawn: the next cycle delivers the positions
  // whatever the screens' flags say.
  std::atomic<bool> ForcarPeriodicos{false};
  std::atomic<bool> NovaExportacao{false};
  // Ends the current wait: the next cycle starts now (the cycle's order is kept).
  void Acordar();
  // Cycles finished so far.
  int Ciclos() const { return fCiclos.load(); }

  // The real-time points of a command answer drawn on a vehicle screen (main thread).
  static void PlotarTempoReal(IRecebedorVeiculo& Tela, const sdb::ListaPosicoesAVL& Posicoes);

private:
  void Execute(std::stop_token parar);
  void Ciclo(const std::stop_token& parar);
  // Runs the step on the main thread and waits for it; false when the stop came first. An error
  // of the step reaches the caller.
  bool Sincronizar(const std::stop_token& parar, std::function<void()> passo);
  void Log(const std::string& texto);
  bool SetoresAbertos(bool setores, bool painel, bool liberacao, bool garagem) const;
  void MesclarPeriodico(const tgr::TPontoPeriodico& p);

  void AtualizarPeriodicos();
  void TratarAlarmesNovos();
  void TratarAlarmesPendentes();
  void TratarPendencias();
  void TratarStatusVeiculos();
  void TratarMensagens();
  void AtualizarPainelFrotas();
  void AtualizarEntradaGaragem();
  void AtualizarPainelLiberacaoFrotas();
  void AtualizarRastreamentoSetores();
  void AtualizarTelaParciais();
  void AtualizarPrevisaoSetoresFinalizados();

  TdmPrincipal& fDm;
  std::chrono::milliseconds fIntervalo;
  std::function<void(const std::string&)> fRegistrar;
  // Carries the steps to the main thread; a step still queued when the pump goes is dropped with it.
  std::unique_ptr<QObject> fPortador;
  // False once the pump is ending (main thread only): a step still queued then runs nothing.
  std::shared_ptr<bool> fVivo = std::make_shared<bool>(true);

  std::mutex SecaoPendencias, SecaoAlarmesNovos, SecaoAlarmesPendentes, SecaoMensagens, SecaoPeriodicos, SecaoStatus,
      SecaoDadosOperacao, SecaoPlanos, SecaoSetores;
  sdb::ListaNovasPendencias NovasPendencias;
  sdb::ListaAlarmesNovos AlarmesNovos;
  sdb::ListaAlarmesPendentes AlarmesPendentes;
  sdb::ListaMensagens Mensagens;
  // At most one position per "%d_%d" of vehicle and unit, the newest, in the order of last
  // arrival; the index finds a key's place in the list.
  std::list<std::unique_ptr<tgr::TPontoPeriodico>> Periodicos;
  std::unordered_map<std::string, std::list<std::unique_ptr<tgr::TPontoPeriodico>>::iterator> fIndicePeriodicos;
  bool NovosPeriodicos = false;
  sdb::ListaStatusVeiculo StatusVeiculos;
  bool DadosOperacaoAlterados = false, PlanosAlterados = false;
  sdb::TListaSetores SetoresIniciados, SetoresAtualizados, SetoresFinalizados, SetoresAbertosLista;
  DataAbstract_Intf::StringArray MensagensTratadas;
  sdb::TListaSetoresCumprimentoPacman CumprimentoSetores;
  sdb::TListaParciais Parciais;
  int Rodada = 0;  // pump thread only

  std::mutex fMutexEspera;
  std::condition_variable_any fEspera;
  bool fAcordar = false;
  std::atomic<int> fCiclos{0};
  std::jthread fThread;  // last: started when everything above exists, joined before it goes
};

}  // namespace cliente::rastreamento
