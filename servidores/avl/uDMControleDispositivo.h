#pragma once
// The device-server core that every device server stands on: settings, the broker connection,
// the time-zone table, the replica rule, the connected-device list, the registry of running
// device-command threads (one running command per device) and the command-thread base.
// One TDMControleDispositivo exists per process (DMControleDispositivo()); each device server
// derives its own and names its command-thread class, identifiers, topic and request handler.
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/DBDispositivos_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "contrato/TunelZoro_Intf.h"
#include "servidores/avl/uHorarioGMTArea.h"
#include "servidores/avl/uRegistroComandos.h"
#include "servidores/avl/uThreadListaAVL.h"
#include "servidores/avl/uThreadProcessador.h"

struct TOpcoesDM {
  std::filesystem::path ArquivoDat;  // the program's ".dat"
  asio::io_context* Io = nullptr;    // main loop (timers)
  std::string TituloAplicacao = "PortaAVL";
};

class TDMControleDispositivo : public IRegistroComandos {
public:
  explicit TDMControleDispositivo(TOpcoesDM opcoes);
  virtual ~TDMControleDispositivo();
  TDMControleDispositivo(const TDMControleDispositivo&) = delete;
  TDMControleDispositivo& operator=(const TDMControleDispositivo&) = delete;

  // Start-up (settings, timers, broker) and shut-down; derived modules read their own keys
  // between Criar and Iniciar.
  virtual void DataModuleCreate();
  void IniciarTimers();
  virtual void DataModuleDestroy();

  // Slots of each device server.
  virtual std::unique_ptr<TThreadProcessador> ClasseThreadProcessador();
  virtual std::string GetIdentificadorDispositivo() const { return {}; }
  virtual std::string GetIdentificadorTecnologia() const { return {}; }
  virtual TClasseProcessarSolicitacoes ClasseProcessarSolicitacoes() = 0;
  virtual std::string TopicoLeitura() const = 0;
  virtual void AplicarConfiguracoesGerais();
  virtual void InformarPacotesEnviados(int64_t /*codigoComando*/, const std::string& /*pacotes*/) {}
  virtual void AoRemoverComando220() {}

  // Time zones.
  int RetornaFusoServidor(const std::string& numeroSerie, int32_t lat, int32_t lon, TDateTime dataHora, int tipo);
  TTabelaFusos TabelaFusos() const { return tabelaFusos.load(); }
  void InstalarTabelaFusos(const DBDispositivos_Intf::TGMT& gmt);
  void ForcarPedidoHorarioGMT() { proximoPedidoGMT = 0; }
  void InformarListaHorarioGMT(const DBDispositivos_Intf::TGMT& gmt);
  void PedirHorarioGMT();
  void InformarOffSet(int64_t, const std::string&, const std::string&) {}

  // Replica rule.
  bool VerificarReplicado(const std::string& numeroSerie) override;
  void ReceberListaIgnorados(const DBDispositivos_Intf::ListaVeiculoCRC& lista);

  // Connected devices.
  std::string getTunelDispositivo(const std::string& numeroSerie) override;
  void AdicionarAVL(const std::string& tunel, const std::string& numeroSerie);
  void RemoverAVL(const std::string& tunel, const std::string& numeroSerie);
  TThreadListaAVL* ListaAVL() { return listaAVL.get(); }
  void AtualizarListaAVL();
  void ReceberListaAVLConectado(const TunelZoro_Intf::ListaAVLConectado& lista, const std::string& tunel);
  void ReceberListaAVLBD(const DBDispositivos_Intf::ListaAVLBD& lista);
  void ProcessarListaAVLConectado();
  // Queues a clear of the connected-device list (applied before anything queued after it).
  void LimparListaAVLConectados();
  // The window's "update the list" button: off while a synchronisation runs.
  bool BotaoAtualizarHabilitado() const { return botaoAtualizar; }
  void TestarConexao();

  // Command registry.
  void ProcessarComandoACT_MQ(const TipoGeoReferenciamento_Intf::ListaComandoDispositivo& lista, bool iniciar);
  void ProcessarComando(const DBDispositivos_Intf::ListaNovasPendenciasDispositivos& lista, bool iniciar);
  void RemoverThread(TThreadProcessador* t) override;
  bool AcordarThread(int64_t codigoComando, uint8_t valor);
  bool ReiniciarTimeOutComando(int64_t codigoComando, int32_t codigoDispositivo);
  std::shared_ptr<TThreadProcessador> ExisteComando(int64_t codigoComando, const std::string& numeroSerie);
  std::shared_ptr<TThreadProcessador> ExisteComandoAlarme(const std::string& numeroSerie);
  // The unit's running alarm download, or the one `criar` makes when it has none. Looking and
  // making are one step: packets of one transfer handled side by side must all land in the same
  // command, or the transfer is split over two and neither ever completes.
  std::shared_ptr<TThreadProcessador> ComandoAlarmeOuNovo(
      const std::string& numeroSerie, const std::function<std::shared_ptr<TThreadProcessador>()>& criar);
  bool ExisteThreadExecutando(const std::string& numeroSerie, int64_t& codigoComando);
  bool AcumularBaixaHistorico(int64_t codigoComando, TThreadProcessador& t, const std::string& numeroSerie,
                              const std::string& pacote, int32_t pacoteTotal, int32_t pacoteAtual);
  void CancelaAcumular(int64_t codigoComando);
  void RemoverThreadAlarmes(const std::string& numeroSerie);

  // Peripheral servers. A peripheral that leaves its unit ends every command it had running.
  void DesconectarComando(const std::string& numeroSerie);
  // The keypad's rule: the last running match of code and serial, the scan stopping at a "245"
  // (taken) or at a cancelled accumulation (not taken).
  std::shared_ptr<TThreadProcessador> ExisteComandoTeclado(int64_t codigoComando, const std::string& numeroSerie);
  // The running, uncancelled macro download ("280", "359", "291") of the keypad; the last one.
  std::shared_ptr<TThreadProcessador> ExisteComandoMacros(const std::string& numeroSerie);
  // The running, uncancelled statistics download ("244") of the reader.
  std::shared_ptr<TThreadProcessador> ExisteComando(const std::string& numeroSerie);
  // One packet of a keypad's macro download: sq counts from 0, pcAt is this packet's data length,
  // pcTt the whole download's; slots hold 200 data bytes each. Returns whether it was stored.
  bool AcumularBaixaMacros(TThreadProcessador& t, const std::string& numeroSerie, int32_t sq, int32_t pcAt,
                           int32_t pcTt, const std::string& dados);
  // The thread's packet slots as they are now (taken under the registry's lock).
  std::vector<TPacoteAcumulado> CopiarPacotes(const TThreadProcessador& t) override;
  void ProcessarSolicitar(int64_t codigoComando, const std::string& numeroSerie, bool wnr, int timeOut, int resultado,
                          const std::string& tunel);
  void ProcessarEscrever(int64_t codigoComando, const std::string& numeroSerie, int resultado);
  void ReceberDadosMensagem(const DBDispositivos_Intf::TDadosMensagem& d);
  void VerificarTimeOut();  // the 5 s sweep
  size_t ThreadsRegistradas();
  // Tunnels known to hold units (from their connected-unit lists).
  size_t TuneisConhecidos() override;
  int64_t ProximoCodigoLocal() { return ++ultimoCodigoLocal; }

  // Broker.
  TGerenteComunicacao& Gerente() { return *fGerente; }
  TCanalComunicacao& Canal() override { return fGerente->Canal(); }
  TNorvaleLogger* LoggerRegistro() const override { return Logger.get(); }
  bool SoUnidadesDoTrecho() const override { return soUnidadesDoTrecho; }
  // A copy: the general-settings change rewrites the broker host and port from a handler thread.
  TConfigServidoresStomp ConfiguracaoMQ() const {
    std::lock_guard g(fTravaConfiguracaoMQ);
    return configuracaoMQ;
  }
  // The window's broker settings, once applied to the running link.
  void DefinirConfiguracaoMQ(const TConfigServidoresStomp& c) {
    std::lock_guard g(fTravaConfiguracaoMQ);
    configuracaoMQ = c;
  }

  // Loggers and settings.
  std::unique_ptr<TNorvaleLogger> Logger, LogProcessar, logActiveMQLeitor, logActiveMQEscritor;
  std::atomic<bool> naoRepassar{false};
  std::atomic<bool> replicado{false};
  std::atomic<bool> finalizando{false};
  int16_t fusoHorarioPadrao = -3;
  double timeOutDB = 1.0 / 1440;  // days
  double timeOut = 5.0 / 1440;    // days
  int tempoConsulta = 1;          // hours
  // One of several road shards ([Configuracao] SoUnidadesDoTrecho): every shard's server gets
  // every command, and a command for a unit none of this shard's tunnels holds is left to the
  // shard that holds it, with no status of this one (see TThreadProcessador::Execute).
  bool soUnidadesDoTrecho = false;
  // Broker users whose "ReceberComandos" is obeyed ([ActiveMQ] UsuariosComandos, commas), as the
  // broker names the sender: commands reach the units, so the Sender header is not enough.
  std::vector<std::string> UsuariosComandos = ListaUsuariosBroker(kUsuariosComandosPortas);

protected:
  TOpcoesDM fOpcoes;
  std::unique_ptr<plataforma::config::ArquivoIni> fIni;
  mutable std::mutex fTravaConfiguracaoMQ;  // guards configuracaoMQ once the broker runs
  TConfigServidoresStomp configuracaoMQ;
  std::shared_ptr<TThreadProcessador> CriarThread();
  // The core's shut-down (command threads, broker); DataModuleDestroy runs it once finalizando
  // is set, and a derived module that stops its own workers first calls it after them.
  void EncerrarNucleo();
  void Agendar(asio::steady_timer& t, std::chrono::milliseconds ms, std::function<void()> f);

private:
  void TickRegistrar();
  void TickSincronizar();
  void TickAtualizarInfo();
  void LigarAtualizarInfo();
  void Reconciliar();  // ProcessarListaAVLConectado's steps; raises on a failure
  void PreencherThread(TThreadProcessador& t, int64_t codigo, int32_t codigoZORO, int32_t codigoDispositivo,
                       int32_t codigoUsuario, const std::string& idCmd, const std::string& idDisp,
                       const std::string& info, const std::string& serie, const std::string& parametros,
                       const std::string& tunelOrigem, TDateTime prazo);
  void RecolherFinalizadas();

  std::unique_ptr<TGerenteComunicacao> fGerente;
  std::atomic<TTabelaFusos> tabelaFusos;
  std::atomic<bool> pedidoGMTPendente{false};
  std::atomic<double> prazoRespostaGMT{0};
  std::atomic<double> proximoPedidoGMT{0};
  std::atomic<bool> listaIgnoradosRecebida{false};
  std::mutex semaforoReplica;
  std::unique_ptr<DBDispositivos_Intf::ListaVeiculoCRC> listaReplica;
  std::mutex semaforoListaAVL;
  std::unique_ptr<TThreadListaAVL> listaAVL;
  std::mutex csColeta;
  std::unique_ptr<TunelZoro_Intf::ListaTunelZoroConectados> coletaConectados;
  std::unique_ptr<DBDispositivos_Intf::ListaAVLBD> listaAVLBD;
  // Under csColeta: the deadlines of the running synchronisation (0: none).
  double prazoColeta = 0, prazoListaConectados = 0, prazoListaBD = 0;
  std::atomic<bool> botaoAtualizar{true};
  bool atualizarInfoAtivo = false;  // tmrAtualizarInfo armed (main loop only)
  std::recursive_mutex fTravaRegistro;
  std::vector<std::shared_ptr<TThreadProcessador>> threadsEmExecucao;
  std::atomic<size_t> fQtdeRegistradas{0};  // threadsEmExecucao.size(), read without the lock
  std::vector<std::shared_ptr<TThreadProcessador>> fFinalizadas;
  std::atomic<int64_t> ultimoCodigoLocal{0};
  std::unique_ptr<asio::steady_timer> tmrRegistrarServidorMQ, tmrVerificarTimeOut, tmrSincronizarAVL, tmrAtualizarInfo;
};

// The process's core data module (set by its constructor).
TDMControleDispositivo* DMControleDispositivo();
