#pragma once
// TdmPrincipal: the application server's host. Reads the settings (".dat" with clamps and
// write-backs, the ".con"), keeps the loggers, the database pool and the remote-call server, and
// runs the start-up pass on the main loop: one second after creation, then every 10 s as a
// watchdog that re-opens the remote-call server and the broker link when they are down (3 s
// after a failed pass). The stop closes the access rows of the sessions still open.
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/bd/reconexao.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/remoto/servidor.h"
#include "plataforma/base/datahora.h"
#include "servidores/dbclient/host/uGerenciaUsuarioLogado.h"
#include "servidores/dbclient/host/uPoolConexoes.h"
#include "servidores/dbclient/host/uTrabalhadores.h"

namespace plataforma::config {
class ArquivoIni;
}

namespace dbclient {
class TNotificarServidores;
class TOperacaoLoader;
class TRotaComandos;
struct TOpcoesComandos;
}  // namespace dbclient

namespace dbclient {

inline constexpr const char* kAplicacao = "DBClient";
// Largest call a client may send (bytes after the frame's prefix): what the server takes from a
// client stays small whatever its answers carry; a larger call is refused with its connection.
inline constexpr uint32_t kTamanhoMaximoRequisicao = 2097152;

// The settings of the program's ".dat", as read at start.
struct TConfiguracoesDBClient {
  // [Log] Level: empty when it names no level (the loggers keep stError).
  std::optional<TLogLevel> NivelLog = stError;
  TLogLevel NivelLogAMQ = stDebug;
  int NumeroComandos = 15;  // 10..200
  std::string DeltaTimeOutComando = "00:03";
  int TimeOutListaComandoSeg = 55;
  std::string TimeOutListaComando = "00:00:55";  // hh:nn:ss
  std::string IdentificadorAMQ = "PonteCliente";
  std::string IpAMQ = "127.0.0.1";
  int PortaAMQ = 61613;
  int PortaServer = 10103;
  // Address the remote-call server listens on ([Servidor] Endereco): every interface, as the
  // desktop clients come from other machines.
  std::string EnderecoServer = "0.0.0.0";
  // Largest answer of a remote call ([Servidor] TamanhoMaximoResposta, bytes): a report above it
  // fails with the reason instead of being sent. What a client sends stays at 2 MiB.
  uint32_t TamanhoMaximoResposta = remoto::kTamanhoMaximoPadrao;
  // TLS of the remote-call server ([Servidor] Certificado, ChavePrivada: PEM files, a relative
  // path taken from the program folder). SemTLS=T serves plain TCP, for clients set the same way
  // only; every start then logs a warning.
  std::string Certificado, ChavePrivada;
  bool SemTLS = false;
  // Connections before login ([Servidor], seconds and a count): one not logged in after
  // TempoLogin, or silent in the middle of a frame for TempoQuadro, is closed; an address holds at
  // most MaximoSemLogin connections not logged in (a whole office behind one address reconnects
  // at once after a restart of this server: 32 leaves it room, while what one address can hold
  // stays small, each connection keeping only the bytes it sent).
  int TempoLogin = 30;
  int TempoQuadro = 60;
  int MaximoSemLogin = 32;
  // Failed logins ([Servidor]): after FalhasLogin in a row for one user (company nickname and
  // name) or FalhasLoginEndereco for one address, each further try of that user or address
  // waits EsperaLogin ms, doubling with each failure, up to a minute.
  int FalhasLogin = 5;
  int FalhasLoginEndereco = 5;
  int EsperaLogin = 1000;
  bool Integrador = true;
  // The customer integration service on this machine ([AcessoRemoto] PortaIntegrador).
  int PortaIntegrador = 10112;
  int PortaTramix = 11199;
  bool GeoCodeZenthar = true;
  bool GeoCodeAMQ = false;
  // The map gateway ([MapLink] Host, Port, written back when missing) and the time limit of its
  // connect and of each read, in ms ([MapLink] TempoLimite, at least 1).
  std::string MapLinkHost = "127.0.0.1";
  std::string MapLinkPorta = "11115";
  int MapLinkTempoLimite = 6000;
  int DuracaoSessao = 15;  // minutes
  std::string InterfaceUtilizar = "True";
  // Database role when the ".con" asks for one ([BancoDados] Role).
  std::string RoleBD = std::string(plataforma::bd::kRolePadrao);
  // Broker users whose unit commands and data news are obeyed ([ActiveMQ] UsuariosComandos,
  // commas): the broker vouches for the sender's user; the Sender header proves nothing.
  std::vector<std::string> UsuariosComandos = ListaUsuariosBroker(kUsuariosComandosAplicacao);
};

// Reads the settings (the file is changed where the rules write back; the caller saves it).
// `programa`: the application title, default of the broker identifier.
TConfiguracoesDBClient LerConfiguracoes(plataforma::config::ArquivoIni& ini, const std::string& programa);

// 10..200.
int LimitarNumeroComandos(int n);
// The list time-out (seconds) as a time text "hh:nn:ss": 55 -> 00:00:55, 60 -> 00:00:59,
// 61 -> 00:01:01, 120 -> 00:01:59; an hour or more gives 00:59:59.
std::string TextoTimeOutListaComando(int segundos);

struct TOpcoesDM {
  std::filesystem::path Pasta;  // the program folder: ".dat", ".con", Logs/
  std::string Programa = "PonteCliente";
  bool IniciarBroker = true;
  std::chrono::milliseconds PrimeiraPassagem{1000};
  std::chrono::milliseconds IntervaloVigia{10000};
  std::chrono::milliseconds IntervaloFalha{3000};
  // Remote-call server: worker threads and calls waiting for one.
  size_t TrabalhadoresRemoto = 1000;
  size_t FilaRemota = 1500;
  // Database pool.
  size_t MaximoConexoes = 100;
  std::chrono::milliseconds EsperaConexao{5000};
  TOpcoesGerente OpcoesGerente{};
  // Session housekeeping (alarm releases, the session time-out check).
  std::chrono::milliseconds IntervaloEventosClient{2500};
  // The clock of the session rules and the user cache (tests move it); none: plataforma::Agora.
  std::function<TDateTime()> Relogio;
  // Changes the command road's options before it is made (tests shorten its times).
  std::function<void(TOpcoesComandos&)> AjustarComandos;
};

// The command road's entry points, filled by the road when it is plugged into the host
// (DefinirEntradasComandos). Each answers false when its worker is missing (the host then logs the
// worker as not found and asks for a start-up pass); an entry left empty answers the caller's
// log line "não implementado".
struct TEntradasComandos {
  std::function<bool(const TipoGeoReferenciamento_Intf::ListaComandoDispositivo&, std::shared_ptr<remoto::Sessao>)>
      EnviarComandosDispositivos;
  std::function<bool(int32_t codigoVeiculo, bool status)> ComandosTempoReal;
  std::function<bool(const TipoGeoReferenciamento_Intf::TComandoDispositivo&, const std::string& guid)>
      AdicionarComando;
  std::function<bool(const TipoGeoReferenciamento_Intf::ListaStatusComando&)> AtualizarStatusCliente;
  std::function<bool(int64_t codigoPendencia, const std::string& status, const std::string& identificadorTecnologia,
                     const std::string& identificadorDispositivo, const std::string& numeroSerie, TDateTime reconexao)>
      AtualizarStatusPendencia;
  std::function<bool(const ServidorDataBase_Intf::ListaComandosaCancelar&)> CancelarComandos;
  std::function<bool(const ServidorDataBase_Intf::ListaStatusVeiculo&)> AtualizarStatusVeiculos;
  std::function<bool()> RecarregarTabelasComandos;
  // Commands running now; nothing when the dispatch worker is missing.
  std::function<std::optional<int>()> QuantidadeComandos;
};

class TdmPrincipal {
public:
  TdmPrincipal(asio::io_context& io, TOpcoesDM opcoes);
  ~TdmPrincipal();
  TdmPrincipal(const TdmPrincipal&) = delete;
  TdmPrincipal& operator=(const TdmPrincipal&) = delete;

  // Services of the remote-call server, registered before it opens. None: the client services
  // answer "not implemented".
  std::function<void(remoto::Servidor&, TdmPrincipal&)> RegistrarServicos;

  // DataModuleCreate: settings, database, remote-call server (not yet open), the first pass.
  void Iniciar();
  // The service stop and DataModuleDestroy (on the main loop): closes the open access rows,
  // then the server, the broker link and the pool.
  void Parar();

  // The access rows of every live session get their logout time (ServiceStop).
  void FecharAcessosAbertos();

  // ---- Sessions (any thread) ----
  // A new session: not logged in, its time-out counted from now. The login service calls it for
  // a session it finds without "LOGIN"; the time-out check does it for any it meets so.
  void SessaoCriada(remoto::Sessao& sessao);
  // Live session whose "LOGIN" holds.
  bool ValidarSessao(const remoto::Sessao* sessao);
  std::string LerSessao(const remoto::Sessao* sessao, const std::string& nome);
  int LerSessaoInteiro(const remoto::Sessao* sessao, const std::string& nome, int padrao);
  // Ends every session of the user (logout row, AoDestruirSessao with the message) and, through
  // AoDesconectarUsuario, takes back his proofs of login, so his clients cannot re-create them.
  void DesconectarUsuario(const std::string& mensagem, int codigoUsuario);
  // Set by the client services: revokes the user's session re-creation proofs.
  std::function<void(int codigoUsuario)> AoDesconectarUsuario;
  // Hands back the user's alarms in treatment, then runs the time-out check.
  void LimpaUsuario(const std::string& codigoUsuario);
  // A new login of the user: every pending release of that user is cancelled (his alarms in
  // treatment stay his).
  void LiberarListaAlarmesPresos(const std::string& codigoUsuario);
  // The session time-out check (at most once a minute; every 15 s while a warning is due).
  void VerificarListaSessoesPresas();
  // Users whose alarms wait to be released, oldest first (tests, window).
  std::vector<std::string> ListaAlarmesPresos() const;
  TGerenciaUsuarioLogado& UsuariosLogados() { return *usuarios_; }
  TDateTime Agora() const { return opcoes_.Relogio ? opcoes_.Relogio() : plataforma::Agora(); }

  const TConfiguracoesDBClient& Configuracoes() const { return config_; }
  int NumeroComandos() const { return fNumeroComandos.load(); }
  void DefinirNumeroComandos(int n) { fNumeroComandos = LimitarNumeroComandos(n); }

  TNorvaleLogger& Log() { return *Log_; }
  TNorvaleLogger& LogComandos() { return *LogComandos_; }
  TNorvaleLogger& LogLogin() { return *LogLogin_; }
  TNorvaleLogger& LogSetores() { return *LogSetores_; }
  TNorvaleLogger& logConexoes() { return *logConexoes_; }
  TNorvaleLogger& LogStatus() { return *LogStatus_; }
  TNorvaleLogger& LogPeriodico() { return *LogPeriodico_; }
  TNorvaleLogger& LogAlarmes() { return *LogAlarmes_; }
  TNorvaleLogger& logRoterizacao() { return *logRoterizacao_; }
  TNorvaleLogger& logEnvioMacro() { return *logEnvioMacro_; }
  TNorvaleLogger& logMapLink() { return *logMapLink_; }

  // None until the ".con" was read.
  TPoolConexoes* Pool() { return pool_.get(); }
  remoto::Servidor* ServidorRemoto() { return servidor_.get(); }
  bool ServidorAtivo() const { return servidorAtivo_.load(); }
  uint16_t PortaServidor() const;
  TGerenteComunicacao& Gerente() { return *gerente_; }
  bool ServidoresAtivos() const { return fServidoresAtivos.load(); }
  // Start-up passes run so far (tests wait on it).
  uint64_t Passagens() const { return passagens_.load(); }
  // General settings from supervision (handler thread): applied on the main loop.
  void AplicarConfiguracoesGerais();

  // ---- Worker threads ----
  // A worker the start-up pass creates when its slot is empty or its thread has ended (the
  // watchdog's check every pass), in the order registered; `rotulo` is the log line written
  // before it is made. Register before Iniciar.
  void RegistrarTrabalhador(std::string nome, std::string rotulo, std::function<std::shared_ptr<ITrabalhador>()> criar);
  // The live worker of the slot in its role I; none when the slot is empty, its thread has
  // ended, or the worker has not that role.
  template <class I>
  std::shared_ptr<I> Trabalhador(const std::string& nome) const {
    std::shared_lock g(mTrabalhadores_);
    for (const auto& s : trabalhadores_)
      if (s.Nome == nome) {
        if (!s.Objeto || s.Objeto->Terminado()) return nullptr;
        return std::dynamic_pointer_cast<I>(s.Objeto);
      }
    return nullptr;
  }
  // Empties a worker's slot after asking it to end (RecriarThreadComandos); the next pass makes a
  // new one.
  std::shared_ptr<ITrabalhador> RetirarTrabalhador(const std::string& nome);
  // Asks for a start-up pass soon ("Ligando timer para ativar serviços"); any thread.
  void AtivarServidores();
  // Replaces the entries that lead to the host's command road (tests).
  void DefinirEntradasComandos(TEntradasComandos rota);
  // The command road (preparation, dispatch, status), made by the start-up pass; none before.
  // Shared: a broker handler still holding the road when the stop takes it keeps it alive (stopped)
  // until its call returns.
  std::shared_ptr<TRotaComandos> RotaComandos() const;
  // A new dispatch worker with an empty list of commands in flight (the window's command).
  void RecriarThreadComandos();

  // The sessions and the event repository "EventosClient" for the workers (any thread): the
  // repository stays valid until Parar; none before the remote-call server exists.
  std::vector<std::shared_ptr<remoto::Sessao>> ListaSessoes() const;
  std::shared_ptr<remoto::Sessao> ProcurarSessao(const std::string& id) const;
  remoto::RepositorioEventos* EventosClient() const;
  TNotificarServidores& Notificacoes() { return *notificacoes_; }
  // Broker users entitled to the functions that command units or touch data.
  bool UsuarioComandos(const std::string& usuarioBroker) const;

  // ---- Hand-over operations (any thread; each copies what it keeps) ----
  void AvisarNovoAlarme(const ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista);
  void AvisarNovoAlarme(const ServidorDataBase_Intf::TAvisoNovosAlarmes& alarme);
  void AvisarAlarmeFinalizado(const ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista);
  void AvisarAlarmeFinalizado(const ServidorDataBase_Intf::TAvisoNovosAlarmes& alarme);
  void InformarNovosPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& lista);
  void InformarNovasMensagens(const ServidorDataBase_Intf::ListaMensagens& lista);
  void InformarNovoStatusVeiculo(const ServidorDataBase_Intf::ListaStatusVeiculo& lista);
  void AdicionarComando(const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando, const std::string& guid);
  void AtualizarStatusCliente(const TipoGeoReferenciamento_Intf::ListaStatusComando& lista);
  // `reconexao`: the device server's "TempoTimeout" (TProcessarComandos::AtualizarStatusCliente).
  void AtualizarStatusPendencia(int64_t codigoPendencia, const std::string& status,
                                const std::string& identificadorTecnologia, const std::string& identificadorDispositivo,
                                const std::string& numeroSerie, TDateTime reconexao = 0);
  void CancelarComandos(const ServidorDataBase_Intf::ListaComandosaCancelar& lista);
  void EnviarComandosDispositivos(const TipoGeoReferenciamento_Intf::ListaComandoDispositivo& lista,
                                  std::shared_ptr<remoto::Sessao> sessao);
  void ComandosTempoReal(int32_t codigoVeiculo, bool status);
  // Notifications to the other servers (sent at the next pass of the sending worker).
  void AtualizarEmails();
  void AtualizarListaCRC();
  void AtualizarVeiculoDBD();
  void AtualizarTecnologia();
  void TestarConexaoDBC();
  // A store's connection test reached this server: the connection-test timer logs it at its
  // next tick ("Conexão vinda de DBD às <date and time> - Ok").
  void TestarConexao();
  // A message that could not be written (component "ROMessage", "BinClientIntegrador"): logged;
  // the first one while no clean-up is pending asks for one ("Reiniciando Serviços"), which a
  // second later closes every idle pooled connection (those in use close when their call gives
  // them back, so the calls in flight finish and are answered) with its two count lines.
  void ErroEscritaMensagem(std::string_view componente, const std::exception& erro);
  // A call of the integration service's client: a request that could not be written as a
  // message is reported as the client's ("BinClientIntegrador", as above) and raised on, so the
  // caller still handles it as the failed call it is.
  template <class F>
  decltype(auto) ChamarIntegrador(F&& chamada) {
    try {
      return std::forward<F>(chamada)();
    } catch (const EROMessageWriteException& e) {
      ErroEscritaMensagem("BinClientIntegrador", e);
      throw;
    }
  }
  bool LimpezaPoolPendente() const { return reiniciandoServicos_; }
  void PingDBClient();
  bool RecarregarConfigAlarmesOperacao(int32_t codigoOperacao);
  void RecarregarCercasOperacao(int32_t codigoOperacao);
  void RecarregarCerca(int32_t codigoCerca);
  void RecarregarSetor(int32_t codigoSetor);
  void RecarregarMacroSetor(int32_t codigoMacroSetor);
  void NotificarMacros(const ServidorDataBase_Intf::TListaSetores& lista);
  bool AtualizarVeiculosCG(const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& lista);
  // Registry changes the stores keep in memory: vehicles (of an operation) and technologies.
  void RecarregarVeiculos();
  void AlterouVeiculosOperacao();
  void AlterouTecnologia();
  // Sector worker.
  void ProcessarSetores(const ServidorDataBase_Intf::TListaSetores& lista);
  void TratarMsgSetores(const std::string& texto);
  void InformaCumprimentoSetor(const ServidorDataBase_Intf::TSetorCumprimentoPacman& item);
  void AtualizarParciais(const ServidorDataBase_Intf::TParciais& item);
  void UpdateInconformidadeApoio(const ServidorDataBase_Intf::TSetor& setor);
  void UpdateInconformidadeSetor(const ServidorDataBase_Intf::TSetor& setor, int32_t valor);
  std::unique_ptr<ServidorDataBase_Intf::TListaSetores> RetornarListaSetores(int32_t codigoEmpresa);
  // Operation loader: the session's operations from memory (none without the loader), the map
  // areas, and the registry changes it reloads.
  std::unique_ptr<ServidorDataBase_Intf::ListaOperacoesCliente> RetornarListaOperacoesDoCliente(
      remoto::Sessao& sessao, const std::vector<int32_t>& codigos);
  std::unique_ptr<ServidorDataBase_Intf::ListaGoogle> RetornarListaGoogle();
  // Copies of the cities and states loaded at start (empty without the loader).
  std::unique_ptr<ServidorDataBase_Intf::BufferCidades> RetornarCidades();
  std::unique_ptr<ServidorDataBase_Intf::BufferEstados> RetornarEstados();
  void RecarregarAreasGoogle();
  void AlterouOperacao(int32_t codigoOperacao);
  void AlterouPlanoViagem(int32_t codigoVeiculo);
  void AlterouTecnologia(int32_t codigoTecnologia);
  void RecarregarVeiculos(int32_t codigoVeiculo);
  // The live loader; none before the first start-up pass made it.
  std::shared_ptr<TOperacaoLoader> CarregadorOperacoes() const;
  // Macro sending.
  void EnviarMacro(const std::string& origem, const std::string& dispositivo, int32_t crc, const std::string& versao);

  // ---- Command counts ----
  bool TamanhoListaComandosOk();
  bool ListaComandosExcedeu75();
  int QuantidadeComandos();
  // The executing keys of the commands in flight (the window's list).
  void ListaComandosExecutando(std::vector<std::string>& lista);
  static std::string MontarChaveAlarme(const std::string& a, const std::string& b, const std::string& c);

  // ---- Database operations (each on a connection of its own) ----
  // Raise their errors to the caller.
  void AtualizarMacroOperacaoPrimaria(int32_t codigoVeiculo, int32_t codigoMacro, const std::string& origem);
  void AtualizarOperacaoPrimaria(int32_t codigoVeiculo, int32_t codigoOperacaoNova, const std::string& origem,
                                 int32_t codigoMacroNova, TDateTime inicioOperacaoAntiga, TDateTime inicioOperacaoNova,
                                 int32_t codigoOperacaoAntiga);
  // Log their errors.
  void SolicitarStatusTodosVeiculos(int32_t codigoGrupoControle, int32_t codigoVeiculo);
  void AlteraCRCVeiculoCG(int32_t codigoVeiculo, int32_t crc, const std::string& identificadorDispositivo);

private:
  struct TSlotTrabalhador {
    std::string Nome, Rotulo;
    std::function<std::shared_ptr<ITrabalhador>()> Criar;
    std::shared_ptr<ITrabalhador> Objeto;
  };
  void CriarTrabalhadores();
  void CriarRotaComandos();
  TEntradasComandos EntradasDaRota();
  void PararTrabalhadores();
  // The "ERRO ::: Thread X não encontrada" line, then a start-up pass.
  void TrabalhadorAusente(const std::string& nome, bool ativar = true);
  void LerArquivoConexao();
  void CriarServidor();
  void Agendar(std::chrono::milliseconds atraso);
  void AtivarServidoresPassagem();
  void AplicarNivelLog(TLogLevel nivel);
  void SessionManagerBeforeDeleteSession(remoto::Sessao& sessao, bool expirada);
  void RemoverSessao(const std::string& id, bool expirada);
  void tmrEventosClientTimer();
  void AgendarEventosClient();
  void InserirLogout(TPoolConexoes::TConexaoPool& c, int codigo, TDateTime login);

  asio::io_context& io_;
  TOpcoesDM opcoes_;
  std::unique_ptr<TNorvaleLogger> Log_, LogComandos_, LogLogin_, LogSetores_, logConexoes_, LogStatus_, LogPeriodico_,
      LogAlarmes_, logRoterizacao_, logEnvioMacro_, logMapLink_, logActiveMQEscritor_, logActiveMQLeitor_;
  TConfiguracoesDBClient config_;
  std::atomic<int> fNumeroComandos{15};
  TConfigServidoresStomp fConfigServidorStomp;

  std::shared_ptr<plataforma::bd::TEstadoBanco> estadoBanco_;
  std::unique_ptr<TPoolConexoes> pool_;
  std::unique_ptr<remoto::Servidor> servidor_;
  std::atomic<bool> servidorAtivo_{false};

  std::unique_ptr<TGerenciaUsuarioLogado> usuarios_;
  mutable std::mutex mAlarmesPresos_;  // SCAlarmesPresos
  std::vector<std::string> fListaAlarmesPresos;
  std::mutex mRemovendoUsuario_, mLimpaUsuario_, mVerificacao_;
  std::mutex mExpirando_;
  std::vector<std::string> expirando_;  // ids being deleted as expired
  TDateTime fReferenciaVerificacao = 0;
  asio::steady_timer tmrEventosClient;

  std::atomic<bool> fServidoresAtivos{false}, fTerminarExecucao{false};
  // Cleared by the stop: a pass asked for from another thread just before it finds it cleared
  // instead of reaching into a host that is gone.
  std::shared_ptr<std::atomic<bool>> vivo_ = std::make_shared<std::atomic<bool>>(true);
  bool primeiraAtivacao_ = false;
  std::atomic<uint64_t> passagens_{0};
  bool brokerIniciado_ = false;
  int estadoBrokerLogado_ = -1;
  asio::steady_timer tmrAtivarServidores;
  asio::steady_timer tmrTestConexao, tmrReiniciarServicos;
  std::atomic<bool> reiniciandoServicos_{false};
  void tmrReiniciarServicosTimer();
  mutable std::shared_mutex mTrabalhadores_;
  std::vector<TSlotTrabalhador> trabalhadores_;
  std::atomic<bool> ativacaoPedida_{false};
  mutable std::mutex mEntradas_;
  TEntradasComandos entradas_;
  // Servers replaced before they ever opened stay until the stop: workers may still hold their
  // event repository.
  mutable std::mutex mServidor_;
  std::vector<std::unique_ptr<remoto::Servidor>> servidoresAntigos_;
  std::unique_ptr<TNotificarServidores> notificacoes_;
  mutable std::mutex mRotaComandos_;
  std::shared_ptr<TRotaComandos> rotaComandos_;
  std::unique_ptr<TGerenteComunicacao> gerente_;  // last: goes first, before the loggers
};

// The running host (set by Iniciar, cleared by Parar); the broker handler reaches it here.
TdmPrincipal* dmPrincipal();

}  // namespace dbclient
