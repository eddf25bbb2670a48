/*
 * Runs the life cycle of the DBClient host: settings, database pool, remote server, workers and
 * broker link. Iniciar reads the settings, prepares the pool and the server without opening it,
 * publishes the object through dmPrincipal() and schedules the first activation pass.
 * AtivarServidoresPassagem then opens what is not yet open and schedules itself again, so one
 * timer serves for start, retry and watch. Parar undoes this in an order that keeps the sessions
 * and the pool alive until the last logouts are written. fTerminarExecucao and the shared flag
 * vivo_ tell pending callbacks that the stop has begun.
 */
#include "servidores/dbclient/host/unDMPrincipal.h"

#include <asio/post.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uConfiguracoesGerais.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "contrato/ServidorDataBase_Invk.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/ini.h"
#include "servidores/dbclient/comandos/uRotaComandos.h"
#include "servidores/dbclient/host/NotificarServidores.h"
#include "servidores/dbclient/host/uCarregadorOperacoes.h"
#include "servidores/dbclient/host/uComandosBD.h"
#include "servidores/dbclient/host/uNotificadores.h"
#include "servidores/dbclient/host/uProcessarEnvioMacros.h"
#include "servidores/dbclient/host/uProcessarSetores.h"
#include "servidores/dbclient/host/uProcessarSolicitacoesDBClient.h"

namespace dbclient {

using namespace plataforma::bd;
using plataforma::config::ArquivoIni;

namespace {
// Set at the end of Iniciar and cleared at the end of Parar, so dmPrincipal() gives null outside
// that span and its callers have to test for it.
std::atomic<TdmPrincipal*> gDM{nullptr};

std::unique_ptr<TNorvaleLogger> NovoLog(const std::string& pasta, const std::string& prefixo, TLogLevel nivel,
                                        int dias) {
  std::string passo;
  auto l = CriarLogger(pasta, prefixo, passo);
  l->SetLogLevel(nivel);
  l->SetMaximoDias(dias);
  l->SetMaximoLinhasTela(1000);
  return l;
}

// Clamps before narrowing, so an oversized setting saturates instead of wrapping: 5000000000
// becomes 2147483647, not 705032704.
int Inteiro(ArquivoIni& ini, const char* secao, const char* chave, long long padrao) {
  return static_cast<int>(std::clamp<long long>(ini.LerInteiro(secao, chave, padrao, true), INT32_MIN, INT32_MAX));
}

// A service that answers every operation "not implemented" until its implementation plugs in.
struct TServiceLoginPendente : ServidorDataBase_Intf::TServiceLogin_Base {};
}  // namespace

TdmPrincipal* dmPrincipal() { return gDM.load(); }

// Out-of-range settings are pulled to the nearest limit: 5 gives 10 and 500 gives 200.
int LimitarNumeroComandos(int n) { return std::clamp(n, 10, 200); }

// Turns seconds into "00:MM:SS" text, from "00:00:00" for zero or a negative up to "00:59:59". 55
// gives "00:00:55" and 61 gives "00:01:01".
std::string TextoTimeOutListaComando(int segundos) {
  int n = std::max(0, segundos);
  int m = 0;
  while (n > 60) {
    n -= 60;
    ++m;
  }
  // The loop stops at 60, not 0, for an exact multiple of a minute, and two digits of seconds end
  // at 59. So 60 gives "00:00:59" and 120 gives "00:01:59", one second short.
  if (n == 60) n = 59;
  if (m > 59) {  // an hour or more does not fit the minutes of the text
    m = 59;
    n = 59;
  }
  return fmt::format("00:{:02}:{:02}", m, n);
}

// Builds the whole settings record, forcing several numbers into range on the way. It can also
// write defaults into ini, but does not save them: the caller has to call SalvarSeModificado
// afterwards, as Iniciar does.
TConfiguracoesDBClient LerConfiguracoes(ArquivoIni& ini, const std::string& programa) {
  TConfiguracoesDBClient c;
  const std::string nivel = ini.LerTexto("Log", "Level", "", true);
  // An empty level counts as stError. A text that is none of the three known names leaves NivelLog
  // without a value, and Iniciar then keeps the level the loggers were created with.
  if (nivel.empty() || nivel == "stError")
    c.NivelLog = stError;
  else if (nivel == "stDebug")
    c.NivelLog = stDebug;
  else if (nivel == "stWarning")
    c.NivelLog = stWarning;
  else
    c.NivelLog.reset();
  c.NivelLogAMQ = LeitorNivelLog(ini.LerTexto("ActiveMQ", "LogLevel", "stDebug", true));
  c.NumeroComandos = LimitarNumeroComandos(Inteiro(ini, "Comandos", "NumeroComandos", 15));
  c.DeltaTimeOutComando = ini.LerTexto("DeltaTimeOutComando", "TimeOut", "00:03", true);
  c.TimeOutListaComandoSeg = Inteiro(ini, "TimeOutListaComando", "TimeOut", 55);
  c.TimeOutListaComando = TextoTimeOutListaComando(c.TimeOutListaComandoSeg);
  c.IdentificadorAMQ = ini.LerTexto("ActiveMQ", "Identificador", programa, true);
  c.IpAMQ = ini.LerTexto("ActiveMQ", "IP", "127.0.0.1", true);
  c.PortaAMQ = Inteiro(ini, "ActiveMQ", "Porta", 61613);
  // A missing key or the mark -1 gets the default written back.
  c.PortaServer = Inteiro(ini, "Servidor", "PortaServer", -1);
  if (c.PortaServer == -1) {
    c.PortaServer = 10103;
    ini.GravarInteiro("Servidor", "PortaServer", c.PortaServer);
  }
  c.EnderecoServer = ini.LerTexto("Servidor", "Endereco", "0.0.0.0", true);
  c.TamanhoMaximoResposta = remoto::LimiteDeConfiguracao(
      ini.LerInteiro("Servidor", "TamanhoMaximoResposta", remoto::kTamanhoMaximoPadrao, true));
  c.Certificado = ini.LerTexto("Servidor", "Certificado", "", true);
  c.ChavePrivada = ini.LerTexto("Servidor", "ChavePrivada", "", true);
  c.SemTLS = ini.LerBooleano("Servidor", "SemTLS", false, true);
  c.TempoLogin = std::max(0, Inteiro(ini, "Servidor", "TempoLogin", 30));
  c.TempoQuadro = std::max(0, Inteiro(ini, "Servidor", "TempoQuadro", 60));
  // The floor of 0 matters because CriarServidor casts this to size_t: a -1 left as it is would
  // become an enormous limit.
  c.MaximoSemLogin = std::max(0, Inteiro(ini, "Servidor", "MaximoSemLogin", 32));
  c.FalhasLogin = std::max(1, Inteiro(ini, "Servidor", "FalhasLogin", 5));
  c.FalhasLoginEndereco = std::max(1, Inteiro(ini, "Servidor", "FalhasLoginEndereco", 5));
  // The wait is kept between 1 and 60000: a setting of 0 becomes 1 and 90000 becomes 60000.
  c.EsperaLogin = std::clamp(Inteiro(ini, "Servidor", "EsperaLogin", 1000), 1, 60000);
  c.Integrador = ini.LerBooleano("AcessoRemoto", "Integrador", true, true);
  c.PortaIntegrador = Inteiro(ini, "AcessoRemoto", "PortaIntegrador", 10112);
  c.PortaTramix = Inteiro(ini, "ServidorTramix", "Porta", 11199);
  // Asked before the writes below, which would create the section. Defaults are written here only
  // when the whole section is absent; if it exists with one key missing, that key just takes its
  // default in memory.
  const bool temGeoCode = ini.ExisteSecao("GeoCode");
  c.GeoCodeZenthar = ini.LerBooleano("GeoCode", "Zenthar", true);
  c.GeoCodeAMQ = ini.LerBooleano("GeoCode", "AMQ", false);
  if (!temGeoCode) {
    ini.GravarBooleano("GeoCode", "Zenthar", c.GeoCodeZenthar);
    ini.GravarBooleano("GeoCode", "AMQ", c.GeoCodeAMQ);
  }
  c.MapLinkHost = ini.LerTexto("MapLink", "Host", "127.0.0.1", true);
  c.MapLinkPorta = ini.LerTexto("MapLink", "Port", "11115", true);
  c.MapLinkTempoLimite = std::max(1, Inteiro(ini, "MapLink", "TempoLimite", 6000));
  c.DuracaoSessao = Inteiro(ini, "Sessao", "Duracao", 15);
  c.InterfaceUtilizar = ini.LerTexto("Interface", "Utilizar", "True", true);
  c.RoleBD = ini.LerTexto("BancoDados", "RoleBD", std::string(kRolePadrao), true);
  c.UsuariosComandos =
      ListaUsuariosBroker(ini.LerTexto("ActiveMQ", "UsuariosComandos", std::string(kUsuariosComandosAplicacao), true));
  return c;
}

// ------------------------------------------------------------------------------------------------

TdmPrincipal::TdmPrincipal(asio::io_context& io, TOpcoesDM opcoes)
    : io_(io),
      opcoes_(std::move(opcoes)),
      tmrEventosClient(io),
      tmrAtivarServidores(io),
      tmrTestConexao(io),
      tmrReiniciarServicos(io),
      gerente_(std::make_unique<TGerenteComunicacao>(opcoes_.OpcoesGerente)) {
  // The loggers come first because the objects built further down keep references to them. They
  // start at stError, since the configured level is not known until Iniciar reads the settings.
  const std::string pasta = "Logs/DBClient/";
  Log_ = NovoLog(pasta, "log_", stError, 60);
  LogComandos_ = NovoLog(pasta, "logComandos_", stError, 60);
  LogLogin_ = NovoLog(pasta, "logLogin_", stError, 60);
  LogSetores_ = NovoLog(pasta, "logSetores_", stError, 60);
  logConexoes_ = NovoLog(pasta, "logConexoesComandos_", stError, 60);
  LogStatus_ = NovoLog(pasta, "logStatus_", stError, 60);
  LogPeriodico_ = NovoLog(pasta, "logPeriodico_", stError, 60);
  LogAlarmes_ = NovoLog(pasta, "LogAlarmes_", stError, 60);
  logRoterizacao_ = NovoLog(pasta, "logRoterizacao_", stError, 60);
  logEnvioMacro_ = NovoLog(pasta, "logEnvioMacro_", stError, 60);
  logMapLink_ = NovoLog(pasta, "logMapLink_", stError, 60);
  // The two broker logs have a level setting of their own, NivelLogAMQ, applied in Iniciar;
  // AplicarNivelLog leaves them alone.
  logActiveMQEscritor_ = NovoLog("Logs/ActiveMQ/Escritor/", "log_", stDebug, 15);
  logActiveMQLeitor_ = NovoLog("Logs/ActiveMQ/Leitor/", "log_", stDebug, 15);
  // The pool is passed as a function, not a pointer, because pool_ does not exist yet:
  // LerArquivoConexao creates it later and Parar destroys it. The function gives null whenever
  // there is no pool.
  usuarios_ =
      std::make_unique<TGerenciaUsuarioLogado>([this] { return pool_.get(); }, *LogLogin_, [this] { return Agora(); });
  notificacoes_ = std::make_unique<TNotificarServidores>(
      [this]() -> TCanalComunicacao* { return gerente_ ? &gerente_->Canal() : nullptr; }, *LogComandos_);
  entradas_ = EntradasDaRota();
  // Only the recipes for the workers are given here. The activation pass asks for the workers
  // through CriarTrabalhadores, by which time Iniciar has filled config_.
  RegistrarTrabalhador(trabalhador::NotificarServidores, "Criar Thread de Notificar Servidores",
                       [this] { return std::make_shared<TProcessarNotificacoes>(*this, *notificacoes_); });
  RegistrarTrabalhador(trabalhador::ThreadSetores, "Criando Thread de Processar Setores", [this] {
    TProcessarSetores::TOpcoes o;
    // config_ is read when this function runs, not when it is registered, so the port from the
    // settings file is seen. With Integrador off, PortaIntegrador keeps the default of TOpcoes.
    if (config_.Integrador) o.PortaIntegrador = static_cast<uint16_t>(config_.PortaIntegrador);
    return std::make_shared<TProcessarSetores>(*this, o);
  });
  RegistrarTrabalhador(trabalhador::EnvioMacro, "Criar Thread de Envio de Macros",
                       [this] { return std::make_shared<TProcessarEnvioMacros>(*this); });
  RegistrarTrabalhador(trabalhador::CarregadorOperacoes, "Criar Carregador de Operações",
                       [this] { return std::make_shared<TOperacaoLoader>(*this); });
  RegistrarTrabalhador(trabalhador::ProcessarNovosAlarmes, "Criando Thread de Preparar Alarmes",
                       [this] { return std::make_shared<TProcessarAlarmes>(*this); });
  RegistrarTrabalhador(trabalhador::ProcessarNovosPeriodicos, "Criar Thread de Processar Novos Periodicos",
                       [this] { return std::make_shared<TProcessarPeriodico>(*this); });
  RegistrarTrabalhador(trabalhador::ProcessarNovasMensagens, "Criar Thread de Processar Novas Mensagens",
                       [this] { return std::make_shared<TProcessarMensagens>(*this); });
  RegistrarTrabalhador(trabalhador::ProcessarNovosStatus, "Criando Thread de Processar Novos Status",
                       [this] { return std::make_shared<TProcessarStatus>(*this); });
}

// Parar returns at once when the stop has already been made, so an explicit call before
// destruction does no harm.
TdmPrincipal::~TdmPrincipal() { Parar(); }

// Leaves out logConexoes_ and the two broker logs, so a new general level does not reach them.
void TdmPrincipal::AplicarNivelLog(TLogLevel nivel) {
  for (auto* l :
       {Log_.get(), LogLogin_.get(), LogComandos_.get(), LogSetores_.get(), LogStatus_.get(), LogPeriodico_.get(),
        LogAlarmes_.get(), logRoterizacao_.get(), logEnvioMacro_.get(), logMapLink_.get()})
    l->SetLogLevel(nivel);
}

// Creates pool_ from the connection file. It needs config_.RoleBD, so the settings must be read
// first. If the file cannot be opened or names no database path, pool_ stays null and the host
// still goes on, which is why other methods test pool_ before using it.
void TdmPrincipal::LerArquivoConexao() {
  const auto con = opcoes_.Pasta / (opcoes_.Programa + ".con");
  std::ifstream f(con, std::ios::binary);
  std::stringstream ss;
  if (f) ss << f.rdbuf();
  const std::string texto = ss.str();
  const DadosTextoConexao d = LerTextoConexao(texto);
  if (!f || d.Caminho.empty()) {
    Log_->Adicionar(fmt::format("Nenhum banco de dados foi configurado ({})", con.string()), false, {}, stError);
    return;
  }
  // What may be logged of the text: never the password.
  Log_->Adicionar(fmt::format("Conectado em {}{}", d.Servidor.empty() ? "" : d.Servidor + ":", d.Caminho), false, {},
                  stError);
  const ParametrosConexao p = ParametrosDeTextoConexao(d, config_.RoleBD);
  // The callback holds a bare pointer to the logger, so Log_ has to outlive estadoBanco_, which
  // the pool shares through its options.
  estadoBanco_ = std::make_shared<TEstadoBanco>(
      p.Banco, [log = Log_.get()](const std::string& linha) { log->Adicionar(linha, false, {}, stError); });
  TPoolConexoes::Opcoes o;
  o.Parametros = p;
  o.Nome = "GPS";
  o.Maximo = opcoes_.MaximoConexoes;
  o.Espera = opcoes_.EsperaConexao;
  o.Estado = estadoBanco_;
  pool_ = std::make_unique<TPoolConexoes>(std::move(o));
  try {
    auto c = pool_->Obter();  // the first connection stays in the pool
    Log_->Adicionar(fmt::format("Conexão FIB em {} - Usuário [{}] Role [{}]....... Ok", p.Banco, p.Usuario, p.Role),
                    false, {}, stError);
  } catch (const std::exception& e) {
    // The pool opens connections on demand: the database may come later.
    Log_->AdicionarErroCritico(
        &e, fmt::format("Conexão FIB com problemas em {} - Usuário [{}] Role [{}]", p.Banco, p.Usuario, p.Role), false);
  }
}

// Prepares everything but opens no listener. An exception in the try is logged with the step named
// in passo and skips the steps after it, yet the object is still published and the first pass
// still scheduled.
void TdmPrincipal::Iniciar() {
  std::string passo = "Ler configurações";
  // Parar leaves this flag and vivo_ in the stopped state. Both are reset before anything is
  // scheduled, or the pass and the delayed callbacks would return without working.
  fTerminarExecucao = false;
  *vivo_ = true;
  fServidoresAtivos = false;
  fReferenciaVerificacao = std::floor(Agora());
  try {
    ArquivoIni ini(opcoes_.Pasta / (opcoes_.Programa + ".dat"));
    config_ = LerConfiguracoes(ini, opcoes_.Programa);
    // Saving now keeps defaults written during the read, such as the server port, even if a later
    // step throws. The second save covers what the broker settings add.
    ini.SalvarSeModificado();
    if (config_.NivelLog) AplicarNivelLog(*config_.NivelLog);
    logActiveMQEscritor_->SetLogLevel(config_.NivelLogAMQ);
    logActiveMQLeitor_->SetLogLevel(config_.NivelLogAMQ);
    fNumeroComandos = config_.NumeroComandos;

    passo = "IdentificarBD";
    LerArquivoConexao();

    passo = "Configurar ActiveMQ";
    fConfigServidorStomp.IdentificadorDestinatario = config_.IdentificadorAMQ;
    fConfigServidorStomp.Ip = config_.IpAMQ;
    fConfigServidorStomp.Porta = config_.PortaAMQ;
    LerConfiguracaoActiveMQ(ini, fConfigServidorStomp);
    ini.SalvarSeModificado();
    // Assigned after LerConfiguracaoActiveMQ, so these values win over anything that call put in
    // the same fields.
    fConfigServidorStomp.Aplicacao = kAplicacao;
    fConfigServidorStomp.TempoEspera = 60000;
    // The broker settings carry bare pointers to the two loggers, which therefore must live as
    // long as the manager uses them.
    fConfigServidorStomp.LogEscritor = logActiveMQEscritor_.get();
    fConfigServidorStomp.LogLeitor = logActiveMQLeitor_.get();
    fConfigServidorStomp.ClasseProcessarLeitura = ClasseProcessarSolicitacoes<TProcessarSolicitacoesDBClient>();

    passo = "ROServer";
    CriarServidor();
  } catch (const std::exception& e) {
    Log_->AdicionarErroCritico(&e, "I. dmPrincipal.Create." + passo, false);
  }
  gDM = this;
  Log_->Adicionar("Ligando timer para ativar serviços", false, {}, stDebug);
  Agendar(opcoes_.PrimeiraPassagem);
}

// Builds a server from config_ and registers its services, but does not open it; the activation
// pass does that. It may be called again to replace an instance that failed to open.
void TdmPrincipal::CriarServidor() {
  remoto::ConfigServidor cs;
  cs.Endereco = config_.EnderecoServer;
  cs.Porta = static_cast<uint16_t>(config_.PortaServer);
  cs.Trabalhadores = opcoes_.TrabalhadoresRemoto;
  cs.FilaMaxima = opcoes_.FilaRemota;
  cs.TamanhoMaximoQuadro = kTamanhoMaximoRequisicao;
  cs.TamanhoMaximoResposta = config_.TamanhoMaximoResposta;
  cs.TempoSessao = std::chrono::milliseconds(0);  // sessions end by this server's own rule
  cs.SessaoAutenticada = [this](const remoto::Sessao& s) { return ValidarSessao(&s); };
  cs.TempoLogin = std::chrono::seconds(config_.TempoLogin);
  cs.TempoQuadro = std::chrono::seconds(config_.TempoQuadro);
  cs.MaximoSemLoginPorEndereco = static_cast<size_t>(config_.MaximoSemLogin);
  cs.AoRemoverSessao = [this](remoto::Sessao& s, remoto::MotivoRemocao m) {
    bool expirada = m == remoto::MotivoRemocao::Expirada;
    {
      // An id listed in expirando_ marks the removal as an expiry even when the reason given by
      // the server is another one. The entry is used once and erased. The lock ends with this
      // block, so the session handler below runs without holding the mutex.
      std::lock_guard g(mExpirando_);
      if (auto it = std::find(expirando_.begin(), expirando_.end(), s.Id()); it != expirando_.end()) {
        expirada = true;
        expirando_.erase(it);
      }
    }
    SessionManagerBeforeDeleteSession(s, expirada);
    LogLogin_->Adicionar(fmt::format("SessãoDeletada [{}] : {}", s.Id(), expirada ? "Expirada" : "Deletada"), false, {},
                         stDebug);
  };
  cs.Log = [log = Log_.get()](std::string_view linha) { log->Adicionar(std::string(linha), false, {}, stError); };
  cs.AoErroEscritaMensagem = [this](std::string_view componente, const std::exception& e) {
    ErroEscritaMensagem(componente, e);
  };
  if (config_.SemTLS) {
    // At the level the default writes: whoever reads the log must see it.
    Log_->Adicionar("AVISO: servidor remoto sem TLS ([Servidor] SemTLS=T): senhas e sessões cruzam a rede em claro",
                    false, {}, stError);
  } else {
    // A relative path is the program folder's, as the other files beside the settings.
    auto arquivo = [this](const std::string& a) {
      // An empty setting stays empty; joined to the folder, it would turn into the path of the
      // folder itself.
      std::filesystem::path p(a);
      return (a.empty() || p.is_absolute() ? p : opcoes_.Pasta / p).string();
    };
    cs.Tls = remoto::TlsServidor{arquivo(config_.Certificado), arquivo(config_.ChavePrivada)};
  }
  // Built before the lock and before the current server is moved away, so an exception in the
  // constructor leaves servidor_ as it was.
  auto novo = std::make_unique<remoto::Servidor>(std::move(cs));
  {
    std::lock_guard g(mServidor_);
    // The replaced server is kept until Parar rather than destroyed, so a reference taken to it
    // earlier still points to a live object.
    if (servidor_) servidoresAntigos_.push_back(std::move(servidor_));
    servidor_ = std::move(novo);
  }
  // Registration belongs to one server instance, so it is repeated for each new one. Without a
  // supplied function only the login service is registered, in its unimplemented form.
  if (RegistrarServicos)
    RegistrarServicos(*servidor_, *this);
  else
    ServidorDataBase_Intf::TServiceLogin_Invoker::Registrar(*servidor_,
                                                            [] { return std::make_shared<TServiceLoginPendente>(); });
}

// Logs a line one second after the call. A further call during the wait cancels it and starts
// again: two calls 300 ms apart normally give one line, a second after the later call. The timer
// is handled inside the posted function so that it is touched from the loop.
void TdmPrincipal::TestarConexao() {
  asio::post(io_, [this, vivo = vivo_] {
    // The lambda holds its own copy of the shared flag, so it can be read even after the object is
    // gone. Members may be used only once this test has passed.
    if (!*vivo) return;
    tmrTestConexao.expires_after(std::chrono::milliseconds(1000));
    tmrTestConexao.async_wait([this, vivo](const std::error_code& ec) {
      if (ec || !*vivo) return;
      Log_->Adicionar(
          fmt::format("Conexão vinda de DBD às {} - Ok", plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", Agora())),
          false, {}, stError);
    });
  });
}

// Reacts to a failed message write by scheduling a pool cleanup. The exchange lets one request
// through; errors arriving while it is pending are logged and dropped. The log shows the earlier
// value of the flag, so the line saying "false" is the one that starts the cleanup.
void TdmPrincipal::ErroEscritaMensagem(std::string_view componente, const std::exception& erro) {
  const bool pendente = reiniciandoServicos_.exchange(true);
  Log_->AdicionarErroCritico(
      &erro,
      fmt::format("ROMessageWriteException.{} | ReiniciarServicos = {}", componente, pendente ? "true" : "false"),
      false);
  if (pendente) return;
  Log_->Adicionar("Reiniciando Serviços", false, {}, stError);
  if (!fServidoresAtivos) {
    // Nothing runs that would clean up: the next request finds the pool as it is.
    reiniciandoServicos_ = false;
    return;
  }
  asio::post(io_, [this, vivo = vivo_] {
    if (!*vivo) return;
    tmrReiniciarServicos.expires_after(std::chrono::milliseconds(1000));
    tmrReiniciarServicos.async_wait([this, vivo](const std::error_code& ec) {
      if (!*vivo) return;
      // A cancelled wait must also release the flag, otherwise later write errors would find it
      // set and never schedule a cleanup.
      if (ec) {
        reiniciandoServicos_ = false;
        return;
      }
      tmrReiniciarServicosTimer();
    });
  });
}

// Despite its name, it restarts no server or worker: it empties the connection pool and logs the
// totals before and after.
void TdmPrincipal::tmrReiniciarServicosTimer() {
  try {
    Log_->Adicionar(fmt::format("Total de Conexões do Pool ANTES LIMPEZA: {}", pool_ ? pool_->Total() : 0), false, {},
                    stError);
    if (pool_) pool_->Limpar();
    Log_->Adicionar(fmt::format("Total de Conexões do Pool APÓS LIMPEZA: {}", pool_ ? pool_->Total() : 0), false, {},
                    stError);
  } catch (const std::exception& e) {
    Log_->AdicionarErroCritico(&e, "tmrReiniciarServicosTimer.ReiniciarServiços após falha", false);
  }
  // Outside the try, so a failed cleanup also lets the next write error ask for a new one.
  reiniciandoServicos_ = false;
}

// Setting a new expiry cancels the wait already pending, whose handler then gets an error and does
// nothing. This keeps a single chain of passes.
void TdmPrincipal::Agendar(std::chrono::milliseconds atraso) {
  tmrAtivarServidores.expires_after(atraso);
  tmrAtivarServidores.async_wait([this](const std::error_code& ec) {
    if (!ec && !fTerminarExecucao) AtivarServidoresPassagem();
  });
}

// Gives 0 until the listener has opened and again after Parar.
uint16_t TdmPrincipal::PortaServidor() const { return servidor_ && servidorAtivo_ ? servidor_->Porta() : 0; }

// One activation pass, run at start and then repeatedly. Flags make the one-time steps happen
// once, while a step that failed is tried again in the next pass. The next pass comes after
// IntervaloFalha if this one threw, or after IntervaloVigia if it did not.
void TdmPrincipal::AtivarServidoresPassagem() {
  if (fTerminarExecucao) return;
  std::string passo = "Iniciar";
  bool falhou = false;
  // Cleared before the work starts, so a request made during the pass is not lost.
  ativacaoPedida_ = false;
  try {
    passo = "Criar Threads";
    CriarTrabalhadores();
    passo = "ROServer";
    if (servidor_ && !servidorAtivo_) {
      Log_->Adicionar("Abrindo ROServer", false, {}, stError);
      try {
        servidor_->Iniciar();
      } catch (...) {
        // A listener that failed to open (the port taken) is not opened again: a new one is
        // made for the next pass. No session exists before the first opening.
        CriarServidor();
        // Passed on to the outer catch, which logs it and selects the retry delay. It also skips
        // the steps below, so the events timer and the broker wait for a pass in which the server
        // opens.
        throw;
      }
      servidorAtivo_ = true;
      Log_->Adicionar(fmt::format("* * * Servidor está Ativo [{}]", servidor_->Porta()), false, {}, stError);
    }
    if (!primeiraAtivacao_) {
      primeiraAtivacao_ = true;
      // From here on ErroEscritaMensagem really schedules its cleanup; before this it only logs
      // and releases its flag.
      fServidoresAtivos = true;
      Log_->Adicionar("Habilitar tmrEventosClient", false, {}, stDebug);
      AgendarEventosClient();
    }
    passo = "Gerenciamento ActiveMQ";
    if (opcoes_.IniciarBroker) {
      if (!brokerIniciado_) {
        Log_->Adicionar("Iniciando Gerenciamento ActiveMQ", false, {}, stError);
        gerente_->DefinirLacoPrincipal(&io_);
        // Started now and again by the manager's own watchdog whenever the link is lost.
        gerente_->IniciarVigia(io_, fConfigServidorStomp);
        // Set last, so that an exception while starting the watchdog leaves the start to be tried
        // again in the next pass.
        brokerIniciado_ = true;
      } else {
        // Not in the pass that starts the watchdog: its first attempt runs on the loop after this
        // pass, so the link cannot be up yet and a "Falhou" there would report a failure that
        // never happened (and asking would push that first attempt back by the failure delay).
        const int ok = gerente_->GerenciamentoIniciado() ? 1 : 0;
        // Compares with the last state logged. After an "Ok", the answers 1, 0, 0, 1 write just
        // two lines: "Falhou" and then "Ok".
        if (ok != estadoBrokerLogado_) {  // one line per change of state
          Log_->Adicionar(std::string("Gerenciamento ActiveMQ ") + (ok ? "Ok" : "Falhou"), false, {}, stError);
          estadoBrokerLogado_ = ok;
        }
      }
    }
  } catch (const std::exception& e) {
    falhou = true;
    Log_->AdicionarErroCritico(&e, "dmPrincipal.Create." + passo, false);
  }
  ++passagens_;
  // A failed first pass is tried again too, so a port taken at start does not leave the server shut.
  if (!fTerminarExecucao) Agendar(falhou ? opcoes_.IntervaloFalha : opcoes_.IntervaloVigia);
}

// Takes over changed general settings on the loop, the same place where the activation passes run.
// The state is tested when the posted function runs, not when it is queued, because a stop may
// come in between.
void TdmPrincipal::AplicarConfiguracoesGerais() {
  asio::post(io_, [this] {
    if (fTerminarExecucao || gDM.load() != this) return;
    try {
      const auto v = TomarConfiguracoesGerais(
          {Log_.get(), LogLogin_.get(), LogComandos_.get(), LogSetores_.get(), LogAlarmes_.get(), LogStatus_.get(),
           LogPeriodico_.get(), logRoterizacao_.get(), logEnvioMacro_.get()},
          fConfigServidorStomp);
      // With the broker not started yet there is nothing to tell the manager: the first start
      // receives fConfigServidorStomp as it stands by then.
      if (v && brokerIniciado_) gerente_->AplicarAlteracaoGerenteComunicacao(fConfigServidorStomp, v->LogAMQ);
    } catch (const std::exception& e) {
      Log_->AdicionarErroCritico(&e, "dmPrincipal.AplicarConfiguracoesGerais", false);
    }
  });
}

// Writes a logout record for the sessions still open at the stop. It reads them from servidor_ and
// writes through pool_, so Parar calls it before ending either. The records share one transaction
// with a single commit at the end, so an error on the way leaves the batch uncommitted.
void TdmPrincipal::FecharAcessosAbertos() {
  if (!servidor_) return;
  const auto sessoes = servidor_->Sessoes().Lista();  // a snapshot: later ones are not seen
  if (sessoes.empty()) return;
  // Declared outside the try so that the catch can still reach the connection and report it as
  // lost.
  TPoolConexoes::TConexaoPool c;
  try {
    if (!pool_) throw EBancoDados("Nenhum banco de dados foi configurado");
    c = pool_->Obter();
    TComando cmd(c.Transacao(), sql::Inserir_Logout_Usuarios);
    for (const auto& s : sessoes) {
      const auto usuario = s->Valor("CODIGOUSUARIO");
      const auto login = s->Valor("DATAHORA_LOGIN");
      double codigo = 0, dataLogin = 0;
      // The order counts: missing values are ruled out first, then the conversions fill codigo and
      // dataLogin. A session that fails here is logged and skipped without stopping the others.
      if (usuario.SemValor() || login.SemValor() || !usuario.ComoNumero(codigo) || !login.ComoNumero(dataLogin)) {
        LogComandos_->Adicionar(fmt::format("ServiceStop.Desconectar [{} - {}]",
                                            usuario.SemValor() ? "<CODIGO USUÁRIO NULO>" : usuario.Texto(),
                                            login.SemValor() ? "<DATAHORA LOGIN NULO>" : login.Texto()),
                                false, {}, stError);
        continue;
      }
      // The same command serves for the whole list, so the values of the previous session are
      // cleared first.
      cmd.LimparParametros();
      cmd.SetInteger("CODIGO_USUARIO", static_cast<int32_t>(codigo));
      cmd.SetDateTime("DATAHORA_LOGIN", dataLogin);
      cmd.SetDateTime("DATAHORA_LOGOUT", plataforma::Agora());
      cmd.Executar();
    }
    c.Commit();
  } catch (const std::exception& e) {
    // c is empty when Obter itself failed, and then there is nothing to report. Errors that do not
    // concern the connection leave it usable by the pool.
    if (c && ErroDeConexao(e)) c.Perdida(e);
    LogLogin_->AdicionarErroCritico(&e, "ServiceStop", false);
  }
}

// Stops everything once; the exchange turns a repeated call into a plain return. etapa names the
// current step for the log if one throws.
void TdmPrincipal::Parar() {
  if (fTerminarExecucao.exchange(true)) return;
  *vivo_ = false;
  std::string etapa = "Desligar Timers";
  try {
    // Lowered first, so a write error during the stop no longer schedules a pool cleanup.
    fServidoresAtivos = false;
    tmrAtivarServidores.cancel();
    tmrEventosClient.cancel();
    tmrTestConexao.cancel();
    tmrReiniciarServicos.cancel();
    etapa = "Finalizar Threads";
    // The workers go first because they hold references to this object and may still need the pool
    // and the broker link.
    PararTrabalhadores();
    etapa = "ServiceStop";
    FecharAcessosAbertos();
    etapa = "Desativar ROServer";
    if (servidor_) {
      servidor_->Parar();

      // The exchange limits this line to a server that had really opened, and makes PortaServidor
      // give 0 from now on.
      if (servidorAtivo_.exchange(false))
        Log_->Adicionar(fmt::format("* * * Servidor está Desativado [{}]", config_.PortaServer), false, {}, stError);
    }
    etapa = "Terminar Comunicação AMQ";
    gerente_->Encerrar();
    etapa = "Liberar Conexões";
    {
      std::lock_guard g(mServidor_);
      // The server goes before the pool because its callbacks call into this object, whose session
      // handling relies on the database.
      servidor_.reset();
      servidoresAntigos_.clear();
    }
    pool_.reset();
  } catch (const std::exception& e) {
    Log_->AdicionarErroCritico(&e, "dmPrincipal." + etapa, false);
  }
  // Outside the try, so dmPrincipal() stops giving this object even when a step above failed.
  gDM = nullptr;
}

}  // namespace dbclient
