#pragma once
// The base of every device-command thread: one pending command carried to the unit through its
// tunnel and followed to its end; each device server derives it to encode and answer its own.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/DBDispositivos_Intf.h"
#include "servidores/avl/uRegistroComandos.h"

class TDMControleDispositivo;
class TConclusaoMensagem;

// A copy of one packet slot of a command thread.
struct TPacoteAcumulado {
  int32_t Sequencial = 0, PacoteAtual = 0, PacoteTotal = 0;
  std::string Buffer;
};

// Per-command log module.
class TDMDispositivo {
public:
  explicit TDMDispositivo(TLogLevel nivel);
  virtual ~TDMDispositivo() = default;
  std::unique_ptr<TNorvaleLogger> Logger;
};

// One pending device command carried to the unit and followed to its end.
class TThreadProcessador {
public:
  // Made by its registry (a device server's derives TDMControleDispositivo), which the base reaches
  // through IRegistroComandos alone; the derived threads keep the whole registry in fDM.
  template <class Registro>
  explicit TThreadProcessador(Registro& dm) : TThreadProcessador(dm, static_cast<IRegistroComandos&>(dm)) {}
  virtual ~TThreadProcessador();

  // Fields filled by the registry (see TDMControleDispositivo::CriarThread).
  int64_t CodigoComando = 0;  // the application server's BIGINT key (or a local one)
  int32_t CodigoZORO = 0, CodigoDispositivo = 0, CodigoUsuario = 0;
  std::string IdentificadorComando, IdentificadorDispositivo, InformacaoAdicional, NumeroSerie, Parametros;
  std::string TunelOrigem = "00", IdentificadorServidor, TunelDestino;
  std::string DadosComando;  // bytes for the unit
  int32_t Destinatario = 0;
  double TimeOutComando = 0;  // days
  double TempoReconexao = 0;  // days
  bool TipoBaixa = false;

  // State shared with handler threads and the sweep (registry lock or atomics).
  std::atomic<bool> CancelarAcumular{false}, TimeOutExpirado{false}, WeekNumberRollover{false};
  std::atomic<int32_t> PacoteAtual{0}, PacoteTotal{0}, PacotesRecebidos{0};
  std::atomic<int> EstadoSolicitar{3}, EstadoEscrever{5};
  std::atomic<uint8_t> Status{0}, ValorAcordar{0};
  std::atomic<double> PrazoTimeOut{0}, UltimoPacote{0};
  // A request to every tunnel (the unit's tunnel not known): a "not here" stands once every tunnel
  // known to hold units has said it, or when no tunnel said "here" within kEsperaOutrosTuneisMs of
  // the first.
  static constexpr int kEsperaOutrosTuneisMs = 2000;
  std::atomic<bool> PerguntaATodos{false};
  std::atomic<size_t> TuneisEsperados{0};
  std::atomic<double> PrazoRecusa{0};  // when a "not here" stands (0: none came)
  std::mutex TravaRecusas;
  std::vector<std::string> TuneisQueRecusaram;          // under TravaRecusas
  DBDispositivos_Intf::AcumularBaixaHistorico Pacotes;  // under the registry lock
  std::mutex TravaDadosMensagem;
  std::optional<DBDispositivos_Intf::TDadosMensagem> DadosMensagem;  // answer of getDadosMensagem

  void ReiniciarTimeOut();
  void InformarSolicitar(const std::string& tunel, int resultado, bool wnr, int timeOutMinutos);
  void InformarEscrever(int resultado) { EstadoEscrever = resultado; }
  std::string CopiarBuffer() const;  // under the registry lock or after collection
  bool TodosPacotesRecebidos() const;
  // Macro downloads of the keypads (after the exchange or the resume): the slots joined in order
  // while each holds packet i with its announced length; complete when the joined length is the
  // announced total.
  bool JuntarPacotes(std::string& dados) const;
  // The slots joined in Sequencial order; accepted when the length is the last slot's total or
  // that total is 0.
  bool ProcessarPacoteBaixaMacros(std::string& dados) const;
  void AtualizarStatus(int tipo);
  // The message that brought a packet this thread keeps: it is done only once what the thread
  // makes of its packets is forwarded (the broker has confirmed it), or when the thread ends
  // without forwarding anything; a packet that comes after the forward is let go at once.
  void ReterConclusao(std::shared_ptr<TConclusaoMensagem> conclusao);

  // Thread control.
  void Iniciar(bool suspenso);  // starts the thread, suspended or running
  void Resume();
  void Terminate() {
    fTerminado = true;
    Resume();
  }
  bool Terminated() const { return fTerminado.load(); }
  bool Suspended() const { return fSuspenso.load(); }
  bool Finalizada() const { return fFinalizada.load(); }
  void Join();
  TDMDispositivo& DM();

protected:
  // Builds DadosComando from Parametros (the generic encoding) and reads TempoReconexao; a
  // conversion failure leaves DadosComando empty and sets fConversaoFalhou (nothing is written).
  virtual void ProcessarComando();
  virtual void ProcessarResposta();  // processes the outcome
  virtual std::unique_ptr<TDMDispositivo> CriarDMDispositivo();
  // Whether DadosComando goes to the tunnel as a region write ("EscreverRegiaoDispositivo"): the
  // unit's rule here; the peripheral servers write regions to the devices behind the unit.
  virtual bool EscritaRegiao() const;
  // "PRG", "272", "296", "298" and "257": the commands that may be region writes.
  static bool ComandoDeRegiao(const std::string& identificadorComando);
  void Log(const std::string& texto, TLogLevel nivel = stDebug) const;
  void Dormir(int ms);
  TDMControleDispositivo& fDM;
  bool fConversaoFalhou = false;

private:
  TThreadProcessador(TDMControleDispositivo& dm, IRegistroComandos& registro);
  IRegistroComandos& fRegistro;
  void Execute();
  void AguardarSuspensao();
  void AguardarResposta();
  std::atomic<bool> fTerminado{false}, fSuspenso{false}, fFinalizada{false};
  std::mutex fTravaSusp;
  std::condition_variable fCvSusp;
  std::thread fThread;
  std::unique_ptr<TDMDispositivo> fDMDispositivo;
  std::mutex fTravaPacotes;
  // The packets' messages (a joint token) until the answer is forwarded; fTravaPacotes.
  std::shared_ptr<TConclusaoMensagem> fPacotes;
};
