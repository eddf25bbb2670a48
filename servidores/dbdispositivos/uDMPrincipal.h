#pragma once
// TdmPrincipal: the store's main data module. Reads the settings (".dat", ".con",
// "ConfigNorvaleServers.dat"), runs the start-up pass on the main loop (creates the missing
// workers, starts the broker connection, then every 10 s again as a watchdog), answers the
// lookups the dispatcher serves at once, and tells the workers when vehicle data changed.
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/DBDispositivos_Intf.h"
#include "servidores/dbdispositivos/uProcessadores.h"

namespace plataforma::config {
class ArquivoIni;
}

namespace dbd {

inline constexpr const char* kAplicacao = "DBDispositivos";

struct TOpcoesDM {
  std::filesystem::path Pasta;  // the program folder: ".dat", ".con", Logs/
  std::string Programa = "GravadorDispositivos";
  bool IniciarBroker = true;
  std::chrono::milliseconds IntervaloPasso{10000};
  std::chrono::milliseconds IntervaloPassoFalho{3000};
  std::chrono::milliseconds PrimeiroPasso{500};
  std::chrono::milliseconds PausaEntreCriacoes{100};
  // How often the data set aside for a switched-off worker is reported (one line per function).
  std::chrono::milliseconds IntervaloDescartes{60000};
};

// Switches of section HABILITADO of "ConfigNorvaleServers.dat": on only when exactly "T".
struct THabilitado {
  bool Teclado = false, MACRO_V1 = false, ALARME_V1 = false, Estatistico_TR = false, CAN = false, Mifare = false,
       APC = false, RFID = false, Serial = false, Mobile = false;
};

class TdmPrincipal {
public:
  TdmPrincipal(asio::io_context& io, TOpcoesDM opcoes);
  ~TdmPrincipal();
  TdmPrincipal(const TdmPrincipal&) = delete;
  TdmPrincipal& operator=(const TdmPrincipal&) = delete;

  // DataModuleCreate: settings, database check, timers. Then the first pass after 500 ms.
  void Iniciar();
  // DataModuleDestroy: broker down, every worker asked to end and waited for.
  void Parar();

  // Lookups (any thread).
  std::unique_ptr<DBDispositivos_Intf::ListaAVLBD> ListaNumeroSerieAVL(const std::string& identificador);
  // The time-zone table the device servers ask for ("getListaHorarioGMT"): companies with their
  // zone areas and the vehicles that follow their operation's time. Read once and kept until
  // 03:00 of the next day or the next vehicle reload; a failed read returns what was read and
  // keeps the previous table for the next request.
  std::unique_ptr<DBDispositivos_Intf::TGMT> getListaHorarioGMT();
  int StatusComandoBaixa(int64_t codigo, int codigoDispositivo, const std::string& tipoComando);
  std::unique_ptr<DBDispositivos_Intf::TMacros_Veiculo> BuscaVeiculoMacro(const std::string& numeroSerie);
  void AtualizarListaIgnorados(bool replicado, bool forcar);
  bool VerificarReplicado(const std::string& numeroSerie);
  void NotificarAtualizarVeiculos();
  void AtualizarVeiculos() { NotificarAtualizarVeiculos(); }
  void ProcessarAlarmesNovos();

  // Connection tests: 1 "AVL", 2 "DBC".
  void TestarConexao(int origem);
  void EnviarConfiguracoesGerais();
  void AplicarConfiguracoesGerais();

  TNorvaleLogger& Log() { return *log_; }
  plataforma::bd::TEstadoBanco& EstadoBanco() { return *estadoBanco_; }
  TNorvaleLogger* LogCalibracaoMobile() { return logCalibracao_.get(); }
  TGerenteComunicacao& Gerente() { return gerente_; }
  const THabilitado& Habilitado() const { return habilitado_; }
  const TConfigBanco& ConfigBanco() const { return configBanco_; }
  size_t TamanhoMaximoMensagem() const { return tamanhoMaximoMensagem_; }
  // Broker users whose download requests and registry reloads are obeyed ([ActiveMQ]
  // UsuariosComandos, separated by commas; default kUsuariosComandosGravador).
  bool UsuarioComandosAutorizado(const std::string& usuarioBroker);
  int TimeOutTransacao() const { return configBanco_.TimeOutTransacaoSeg; }
  bool Replicado() const { return replicado_.load(); }
  // Number of passes run (tests wait on it).
  uint64_t Passos() const { return passos_.load(); }
  std::atomic<bool> AlarmesNovos{true};
  // [Configuracoes] SeparadorDecimal: the decimal separator of the units' alarm texts (default ',').
  char SeparadorDecimal() const { return separadorDecimal_.load(); }

private:
  void CarregarConfigIni();
  // The [IGNORADOS] list of the settings into ignorados_.
  void CarregarIgnorados(plataforma::config::ArquivoIni& ini);
  void LerHabilitado();
  void AgendarPasso(std::chrono::milliseconds atraso);
  void AgendarAlarmes();
  void LigarServidor();
  void VerificarBroker();
  template <class T, class R>
  bool CriarSeFaltar(const char* nome, std::shared_ptr<R> atual, uint32_t espera);
  void AoTerminarProcessar(TProcessar* p);
  void CriarPerifericos();
  // Tells the registry which workers the settings switch off, and why.
  void DeclararDesligados();
  TContextoProcessar Contexto();

  asio::io_context& io_;
  TOpcoesDM opcoes_;
  std::unique_ptr<TNorvaleLogger> log_, logCalibracao_, logLeitor_, logEscritor_;
  TGerenteComunicacao gerente_;
  TConfigServidoresStomp configStomp_;
  TConfigBanco configBanco_;
  THabilitado habilitado_;
  size_t tamanhoMaximoMensagem_ = 1024 * 1024;
  std::vector<std::string> usuariosComandos_ = ListaUsuariosBroker(kUsuariosComandosGravador);  // mConfigStomp_
  uint32_t tempoOpTempoReal_ = 6000;  // [OpTempoReal] TempoProcessamentoOpTempoReal, ms
  std::atomic<bool> fechando_{false};
  std::atomic<bool> replicado_{false};
  std::atomic<char> separadorDecimal_{','};
  std::atomic<uint64_t> passos_{0};
  bool primeiroPasso_ = true;
  bool vigiaIniciada_ = false;   // the broker connection was started and is watched
  bool brokerOk_ = false;        // its state at the last pass
  bool brokerRelatado_ = false;  // that state was logged
  std::mutex mConfigStomp_;      // configStomp_: the main loop and a settings change
  asio::steady_timer tmrLigaServidor_, tmrAlarmes_, tmrTestConex_;
  std::atomic<int> testePendente_{0};

  // A lookup's connection, made at its first use; a lost one is opened again with back-off.
  std::unique_ptr<plataforma::bd::TConexaoResiliente> NovaConexaoConsulta();
  // Runs a lookup's work on its connection: when the database is away it waits up to
  // kPrazoConsulta (a handler is asked to stop at 7 s) and then gives up; a work that met a lost
  // attachment runs again whole on the next one. A lost database is logged once by the
  // program's database state; other errors go up.
  template <class F>
  void ExecutarConsulta(std::unique_ptr<plataforma::bd::TConexaoResiliente>& conexao, F&& trabalho);

  // The program's view of its database: one line in the main log when it goes, one when it is
  // back, for all the workers' and lookups' connections together.
  std::shared_ptr<plataforma::bd::TEstadoBanco> estadoBanco_;
  size_t limiteFila_ = 65536;

  // Lookups: each has its own connection and lock, so no transaction is ever used by two
  // threads at once.
  std::mutex mListaStatus_;  // serial-number list and download status share one connection
  std::unique_ptr<plataforma::bd::TConexaoResiliente> bdListaStatus_;
  std::mutex mMacro_;
  std::unique_ptr<plataforma::bd::TConexaoResiliente> bdMacro_;
  std::vector<std::unique_ptr<DBDispositivos_Intf::TMacros_Veiculo>> cacheMacro_;
  std::mutex mGMT_;
  std::unique_ptr<plataforma::bd::TConexaoResiliente> bdGMT_;
  std::unique_ptr<DBDispositivos_Intf::TGMT> cacheGMT_;
  TDateTime marcaGMT_ = 0;  // 03:00 of the day after the last load; 0: load at the next request
  std::mutex mIgnorados_;
  std::vector<std::string> ignorados_;
};

// The running data module (set by Iniciar, cleared by Parar); the dispatcher reaches it here.
TdmPrincipal* dmPrincipal();

}  // namespace dbd
