#pragma once
// TdmPrincipal: the processing server's host. Reads the settings (".dat" with clamps and
// write-backs, the ".con", the HABILITADO switches of "ConfigNorvaleServers.dat"), keeps the
// loggers, and runs the tick on the main loop: it creates the workers in a fixed order and
// recreates one that has ended, keeps the broker link up, re-reads one switch a minute, and polls
// the processing buffer table and the route tables. The stop sequence asks every worker to end and
// waits for them (bounded) before it frees what they use.
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/bd/reconexao.h"
#include "servidores/processos/FuncoesComunsDB.h"
#include "servidores/processos/uInterfacesProcessos.h"
#include "servidores/processos/uProcessarPeriodico.h"
#include "servidores/processos/uProcessarRotas.h"

namespace plataforma::config {
class ArquivoIni;
}

namespace processos {

class TNotificacaoIntegrador;
inline constexpr const char* kAplicacao = "ServidorProcessos";

// The settings of the program's ".dat", as read (clamped) at start.
struct TConfiguracoesProcessos {
  int DeltaReinicializacao = 0;  // hours
  int DeltaFimColeta = 0;        // seconds, 0..300
  std::string IdentificadorServidor = "PROC01";
  int MaxDiasSetoresAntigos = 5;
  int TempoTimeOutTempoReal = 30;
  bool ReprocessarAlarmesPeriodicos = true;
  int TempoMaximoEsperaAlarme = 1;
  std::string Timer_Proc_Alarmes_Motorista = "00:01:00";
  int Qtde_Dias_Alarmes_Sem_Motorista = 30;   // 7..90
  std::string UrlDistanciaRodoviaria;         // road-directions service; empty: the spatial estimate alone
  int TempoLimiteDistanciaRodoviaria = 2000;  // ms, 100..10000
  int TempoMaximoEsperaPeriodico = 1;         // 0..5
  int TempoMinimoEsperaLimpezaPeriodico = 5;  // 5..40
  int MaxPeriodicosProcessados = 1300;
  bool IntegracaoKRD = false;
  // [Integracao] HorasGMTSemHorario: added to a history row's local time when it has no GMT time.
  double HorasGMTSemHorario = 3;
  int ItinerarioAguardaProcessamento = 100;
  int ItinerarioTempoTimeout = 5;
  bool FazerRequisicaoGeoCode = false;
  // [Log] Level: empty when it names no level (the loggers stay as they are).
  std::optional<TLogLevel> NivelLog;
  std::string IdentificadorAMQ = kAplicacao;
  std::string IpAMQ = "127.0.0.1";
  int PortaAMQ = 61613;
  TLogLevel NivelLogAMQ = stDebug;
  // Database role when the ".con" asks for one ([CONFIGURACAO] RoleBD).
  std::string RoleBD = std::string(kRoleProcessosPadrao);
  // Longest wait of the stop sequence for the workers ([CONFIGURACAO] TempoLimiteParada, s).
  int TempoLimiteParadaSeg = 10;
  // Broker users whose reloads and address answers are obeyed ([ActiveMQ] UsuariosAplicacao):
  // the application server's.
  std::vector<std::string> UsuariosAplicacao = ListaUsuariosBroker(kUsuariosAplicacaoProcessos);
};

// Reads the settings (the file is changed where the rules write back; the caller saves it).
TConfiguracoesProcessos LerConfiguracoes(plataforma::config::ArquivoIni& ini);

struct TConfigDisponibilidadeServers {
  bool Setores = false;
  bool Rotas = false;
};
// Section HABILITADO of "ConfigNorvaleServers.dat": missing switches written as "F"; on only
// when exactly "T".
TConfigDisponibilidadeServers LerDisponibilidade(const std::filesystem::path& arquivo);

struct TOpcoesDM {
  std::filesystem::path Pasta;  // the program folder: ".dat", ".con", Logs/
  std::string Programa = "MotorProcessos";
  bool IniciarBroker = true;
  std::chrono::milliseconds Intervalo{1500};
  std::chrono::milliseconds IntervaloVerificacao{std::chrono::minutes(5)};
  std::chrono::milliseconds PrazoRespostaEndereco{std::chrono::minutes(5)};
  TOpcoesGerente OpcoesGerente{};
};

class TdmPrincipal {
public:
  TdmPrincipal(asio::io_context& io, TOpcoesDM opcoes);
  ~TdmPrincipal();
  TdmPrincipal(const TdmPrincipal&) = delete;
  TdmPrincipal& operator=(const TdmPrincipal&) = delete;

  // DataModuleCreate: settings, database, the first tick after the interval.
  void Iniciar();
  // DataModuleDestroy (on the main loop).
  void Parar();

  // Workers that plug in later: made by these factories when set (none: the worker is absent).
  std::function<std::shared_ptr<IEnviadorEmail>(TdmPrincipal&)> FabricaEmail;
  std::function<std::shared_ptr<void>(TdmPrincipal&)> FabricaRegrasAlarmes;
  std::function<std::shared_ptr<IProcessarAlarme>(TdmPrincipal&)> FabricaAlarme;
  std::function<std::shared_ptr<IProcessarSetores>(TdmPrincipal&)> FabricaSetores;

  // Workers (any thread; empty while absent).
  std::shared_ptr<IProcessarAlarme> ThrAlarmes();
  std::shared_ptr<IProcessarSetores> ThrSetores();
  std::shared_ptr<IEnviadorEmail> ThrEmail();
  std::shared_ptr<TProcessarPeriodico> ThrPeriodicos();
  std::shared_ptr<TProcessarRotas> ThrRotas();
  // The integrator notifier (the sector thread's history source); empty while the sector switch is off.
  std::shared_ptr<TNotificacaoIntegrador> NotificacaoIntegrador();

  // Read by the workers at any time.
  int DeltaFimColeta() const { return fDeltaFimColeta.load(); }
  int TempoMaximoEsperaAlarme() const { return fTempoMaximoEsperaAlarme.load(); }
  int TempoMaximoEsperaPeriodico() const { return fTempoMaximoEsperaPeriodico.load(); }
  int TempoMinimoEsperaLimpezaPeriodico() const { return fTempoMinimoEsperaLimpezaPeriodico.load(); }
  int MaxPeriodicosProcessados() const { return fMaxPeriodicosProcessados.load(); }
  bool FazerRequisicaoGeoCode() const { return fFazerRequisicaoGeoCode.load(); }
  bool ReprocessarAlarmesPeriodicos() const { return fReprocessarAlarmesPeriodicos.load(); }
  bool TerminarExecucao() const { return fTerminarExecucao.load(); }
  const TConfigDisponibilidadeServers& ServidorDisponivel() const { return fServidorDisponivel; }
  const TConfiguracoesProcessos& Configuracoes() const { return config_; }
  // 5..30 (the stored value is corrected).
  int ItinerarioTimeOut();
  int ItinerarioTempoAguardo();
  bool UsuarioAplicacao(const std::string& usuarioBroker) const;

  // Next poll of the buffer table / count of route work in 5 minutes (any thread).
  void SetarProximaVerificacaoEventos();
  void SetarProximaVerificacaoRotas();
  TDateTime ProximaVerificacaoEventos() const { return proximaEventos_.load(); }
  // General settings from the watchdog service (handler thread): applied on the main loop.
  void InformarConfiguracoesGerais();

  // The operator window's fields as typed (" &Aplicar"). AtualizarVariaveis bounds and applies
  // them, writes the settings file and gives back in the fields what it took.
  struct TCamposJanela {
    std::string Identificador, TempoAlarme, TempoPeriodico, TempoLimpeza, DeltaFimColeta, Simultaneos,
        AguardaProcessamento, TimeOut, Ip, Porta, NivelLogAMQ;
    int IndiceLog = 0;  // 0 stError, 1 stDebug, 2 stWarning
  };
  void AtualizarVariaveis(TCamposJanela& campos);

  TNorvaleLogger& Logger() { return *Logger_; }
  TNorvaleLogger& LogPeriodicos() { return *LogPeriodicos_; }
  TNorvaleLogger& LogAlarmes() { return *LogAlarmes_; }
  TNorvaleLogger& LogSetores() { return *LogSetores_; }
  TNorvaleLogger& LogRotas() { return *LogRotas_; }
  TNorvaleLogger& LogEmails() { return *LogEmails_; }
  TNorvaleLogger& LogAlarmesPeriodico() { return *LogAlarmesPeriodico_; }
  TGerenteComunicacao& Gerente() { return *gerente_; }
  plataforma::bd::TEstadoBanco* EstadoBanco() { return estadoBanco_.get(); }
  // Ticks run so far (tests wait on it).
  uint64_t Passos() const { return passos_.load(); }
  TContextoProcessar Contexto();

private:
  void LerArquivoConexao();
  void AgendarTick(std::chrono::milliseconds atraso);
  void Tick();
  void CriarTrabalhadores();
  void verificarEventosColetor();
  void verificarRotas();
  void AplicarNivelLog(TLogLevel nivel);

  asio::io_context& io_;
  TOpcoesDM opcoes_;
  std::unique_ptr<TNorvaleLogger> Logger_, LogPeriodicos_, LogAlarmes_, LogSetores_, LogRotas_, LogEmails_,
      LogAlarmesPeriodico_, logActiveMQEscritor_, logActiveMQLeitor_;
  TConfiguracoesProcessos config_;
  TConfigServidoresStomp fConfigServidorStomp;
  TConfigDisponibilidadeServers fServidorDisponivel;
  TConfigBanco configBanco_;
  bool conAusenteLogado_ = false;

  std::atomic<int> fDeltaFimColeta{0}, fTempoMaximoEsperaAlarme{1}, fTempoMaximoEsperaPeriodico{1},
      fTempoMinimoEsperaLimpezaPeriodico{5}, fMaxPeriodicosProcessados{1300};
  std::atomic<bool> fFazerRequisicaoGeoCode{false}, fReprocessarAlarmesPeriodicos{true}, fTerminarExecucao{false};
  std::mutex FscCritica;
  int fItinerarioTempoTimeout = 5;
  int fItinerarioAguardaProcessamento = 100;

  std::atomic<TDateTime> proximaEventos_{0}, proximaRotas_{0};
  TDateTime fUltimaVerificacaoConfig = 0;
  TDateTime UltimaVerificacaoApontamento = 0;
  std::atomic<uint64_t> passos_{0};
  std::atomic<bool> brokerIniciado_{false};
  int estadoBrokerLogado_ = -1;

  std::shared_ptr<plataforma::bd::TEstadoBanco> estadoBanco_;
  std::unique_ptr<plataforma::bd::TConexaoResiliente> conexaoTick_;
  std::unique_ptr<TConexao> FConexao;
  std::unique_ptr<plataforma::bd::TComando> qryEventosColetorNaoProcessados, qryRotasAtivacaoNaoProcessadas,
      qryRotasGeocodeNaoProcessados;

  mutable std::mutex mTrabalhadores_;
  std::shared_ptr<IEnviadorEmail> thrEmail_;
  std::shared_ptr<void> regrasAlarmes_;
  std::shared_ptr<TProcessarPeriodico> thrPeriodicos_;
  std::shared_ptr<IProcessarAlarme> thrAlarmes_;
  std::shared_ptr<IProcessarSetores> thrSetores_;
  std::shared_ptr<TProcessarRotas> thrRotas_;
  std::shared_ptr<TNotificacaoIntegrador> thrNotificacao_;

  asio::steady_timer tmrProcuraPendencias;
  std::unique_ptr<TGerenteComunicacao> gerente_;  // last: goes first, before the loggers
};

// The running host (set by Iniciar, cleared by Parar); the dispatcher reaches it here.
TdmPrincipal* dmPrincipal();

}  // namespace processos
