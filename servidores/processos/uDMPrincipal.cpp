/*
 * Runs the processing server from a single asio loop: settings are loaded once, then a repeating
 * timer keeps the workers alive, the broker link watched and the database polled for pending
 * events and routes. Iniciar must come first, because it fills the settings and arms the first
 * tick; worker creation happens in Tick, not at startup. Workers reach each other and the live
 * settings through callbacks into this object, which hand out shared pointers under a mutex.
 * Collector events flow from a buffer table to the alarm worker, while pending routes only wake
 * the route worker. Parar reverses all this in a fixed order, with a bounded wait.
 */
#include "servidores/processos/uDMPrincipal.h"

#include <asio/post.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <sstream>
#include <thread>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uConfiguracoesGerais.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/ini.h"
#include "servidores/processos/uFuncoesServProcessos.h"
#include "servidores/processos/uProcessarSolicitacoesServProcessos.h"
#include "servidores/processos/uNotificacaoIntegrador.h"
#include "servidores/processos/uProcessarSetores.h"
#include "servidores/processos/alarmes/uDistanciaRodoviaria.h"
#include "servidores/processos/alarmes/uEnviadorEmail.h"
#include "servidores/processos/alarmes/uProcessarAlarme.h"

namespace processos {

using namespace plataforma::bd;
using plataforma::config::ArquivoIni;
using TipoGeoReferenciamento_Intf::ListaNotificacaoColetor;
using TipoGeoReferenciamento_Intf::TNotificacaoColetor;

namespace {
// Set at the end of Iniciar and cleared at the end of Parar, so dmPrincipal() returns null outside
// that span and callers must test it.
std::atomic<TdmPrincipal*> gDM{nullptr};
constexpr double kMinuto = 1.0 / 1440.0;

// A new log starts at debug level, so the lines written before Iniciar has read the configured
// level are kept. At most 1000 lines are held for the screen.
std::unique_ptr<TNorvaleLogger> NovoLog(const std::string& pasta, const std::string& prefixo, int dias) {
  std::string passo;
  auto l = CriarLogger(pasta, prefixo, passo);
  l->SetLogLevel(stDebug);
  l->SetMaximoDias(dias);
  l->SetMaximoLinhasTela(1000);
  return l;
}

// The value is read as 64 bits and clamped before narrowing, so an oversized entry saturates
// instead of wrapping: 3000000000 becomes 2147483647.
int Inteiro(ArquivoIni& ini, const char* secao, const char* chave, long long padrao) {
  return static_cast<int>(std::clamp<long long>(ini.LerInteiro(secao, chave, padrao, true), INT32_MIN, INT32_MAX));
}
}  // namespace

TdmPrincipal* dmPrincipal() { return gDM.load(); }

// Turns the ini file into a settings struct, forcing many numbers into their allowed range. Some
// corrections are also put back into the ini object, but saving it is left to the caller; Iniciar
// does that with SalvarSeModificado.
TConfiguracoesProcessos LerConfiguracoes(ArquivoIni& ini) {
  TConfiguracoesProcessos c;
  c.DeltaReinicializacao = std::max(0, Inteiro(ini, "CONFIGURACAO", "DeltaOperacao", 0));
  c.DeltaFimColeta = Inteiro(ini, "CONFIGURACAO", "DeltaFimColeta", 0);
  if (c.DeltaFimColeta > 300) {
    c.DeltaFimColeta = 300;  // used, not written back
  } else if (c.DeltaFimColeta < 0) {
    // Unlike a value above the limit, a negative one is also corrected in the file: 400 is used as
    // 300 and stays 400 on disk, while -5 is used as 0 and stored as 0.
    c.DeltaFimColeta = 0;
    ini.GravarInteiro("CONFIGURACAO", "DeltaFimColeta", 0);
  }
  c.IdentificadorServidor = ini.LerTexto("CONFIGURACAO", "Identificador", "PROC01", true);
  c.MaxDiasSetoresAntigos = Inteiro(ini, "CONFIGURACAO", "MaxDiasSetoresAntigos", 5);
  c.TempoTimeOutTempoReal = Inteiro(ini, "CONFIGURACAO", "TempoTimeOutTempoReal", 30);
  c.ReprocessarAlarmesPeriodicos = ini.LerBooleano("CONFIGURACAO", "ReprocessarAlarmesPeriodicos", true, true);
  c.RoleBD = ini.LerTexto("CONFIGURACAO", "RoleBD", std::string(kRoleProcessosPadrao), true);
  // This is the total number of seconds Parar waits for all workers together, not for each one.
  // The lower bound of 1 leaves them some time to end.
  c.TempoLimiteParadaSeg = std::clamp(Inteiro(ini, "CONFIGURACAO", "TempoLimiteParada", 10), 1, 600);

  c.TempoMaximoEsperaAlarme = Inteiro(ini, "Alarmes", "MinutosEntreVerificacao", 1);
  c.Timer_Proc_Alarmes_Motorista = ini.LerTexto("Alarmes", "TimeOutAlarmes_Sem_Motorista", "00:01:00", true);
  const int dias = Inteiro(ini, "Alarmes", "Qtde_Dias_Alarmes_Sem_Motorista", 30);
  // Kept between 7 and 90 days, and written back only when the clamp changed it: 120 is used and
  // stored as 90, while 30 leaves the file alone.
  c.Qtde_Dias_Alarmes_Sem_Motorista = std::clamp(dias, 7, 90);
  if (c.Qtde_Dias_Alarmes_Sem_Motorista != dias)
    ini.GravarInteiro("Alarmes", "Qtde_Dias_Alarmes_Sem_Motorista", c.Qtde_Dias_Alarmes_Sem_Motorista);
  // FabricaAlarme tests this text: when it is empty, no road distance callback is given to the
  // rules.
  c.UrlDistanciaRodoviaria = ini.LerTexto("Alarmes", "UrlDistanciaRodoviaria", "", true);
  c.TempoLimiteDistanciaRodoviaria =
      std::clamp(Inteiro(ini, "Alarmes", "TempoLimiteDistanciaRodoviaria", 2000), 100, 10000);

  // The old section PERIODICO gives way to PERIODICOS: its batch size moves over.
  if (ini.ExisteSecao("PERIODICO")) {
    // This must run before SIMULTANEOS is read from PERIODICOS further down, so that the moved
    // value is the one used. Deleting the old section makes the move happen once; if it stayed,
    // every start would overwrite a newer batch size with the old one.
    const long long antigo = ini.LerInteiro("PERIODICO", "SIMULTANEOS", 1300);
    ini.GravarInteiro("PERIODICOS", "SIMULTANEOS", antigo);
    ini.ApagarSecao("PERIODICO");
  }
  c.TempoMaximoEsperaPeriodico = std::clamp(Inteiro(ini, "PERIODICOS", "MinutosEntreVerificacao", 1), 0, 5);
  // Presence is tested before the value is read, so a missing key and a value below 5 take the
  // same path: 5 is used and stored. Above the limit only the used value changes: 60 works as 40
  // and the file keeps 60.
  const bool temLimpeza = ini.ExisteChave("PERIODICOS", "MinutosEntreLimpeza");
  const int limpeza = temLimpeza ? Inteiro(ini, "PERIODICOS", "MinutosEntreLimpeza", 5) : 5;
  if (!temLimpeza || limpeza < 5) {
    c.TempoMinimoEsperaLimpezaPeriodico = 5;
    ini.GravarInteiro("PERIODICOS", "MinutosEntreLimpeza", 5);
  } else {
    c.TempoMinimoEsperaLimpezaPeriodico = std::min(limpeza, 40);
  }
  // A batch of zero or less would leave nothing to process, so the smallest accepted size is 1.
  c.MaxPeriodicosProcessados = std::max(1, Inteiro(ini, "PERIODICOS", "SIMULTANEOS", 1300));

  if (!ini.ExisteSecao("Integracao")) ini.GravarBooleano("Integracao", "KRD", false);
  c.IntegracaoKRD = ini.LerBooleano("Integracao", "KRD", false, true);
  c.HorasGMTSemHorario = ini.LerReal("Integracao", "HorasGMTSemHorario", 3.0, true);
  c.ItinerarioAguardaProcessamento = Inteiro(ini, "ITINERARIO", "TempoAguardaProcessamento", 100);
  // Only the lower bound is applied here; the upper one, 30, is applied by ItinerarioTimeOut when
  // the value is read.
  c.ItinerarioTempoTimeout = std::max(5, Inteiro(ini, "ITINERARIO", "TimeOut", 5));

  const std::string nivel = ini.LerTexto("Log", "Level", "stError", true);
  // The names are compared exactly. One that matches none of the three assigns nothing here, and
  // Iniciar changes the loggers' level only when NivelLog holds a value.
  if (nivel.empty() || nivel == "stError")
    c.NivelLog = stError;
  else if (nivel == "stDebug")
    c.NivelLog = stDebug;
  else if (nivel == "stWarning")
    c.NivelLog = stWarning;

  c.IdentificadorAMQ = ini.LerTexto("ActiveMQ", "Identificador", kAplicacao, true);
  c.IpAMQ = ini.LerTexto("ActiveMQ", "IP", "127.0.0.1", true);
  c.PortaAMQ = Inteiro(ini, "ActiveMQ", "Porta", 61613);
  c.NivelLogAMQ = LeitorNivelLog(ini.LerTexto("ActiveMQ", "LogLevel", "stDebug", true));
  c.UsuariosAplicacao = ListaUsuariosBroker(
      ini.LerTexto("ActiveMQ", "UsuariosAplicacao", std::string(kUsuariosAplicacaoProcessos), true));
  c.FazerRequisicaoGeoCode = ini.LerBooleano("GeoCode", "Habilitado", false, true);
  return c;
}

// Reads the two switches from their own file. Only the exact text "T" turns a feature on; any
// other text counts as off. CriarTrabalhadores makes the sector and route workers only when their
// switch is on.
TConfigDisponibilidadeServers LerDisponibilidade(const std::filesystem::path& arquivo) {
  ArquivoIni ini(arquivo);
  TConfigDisponibilidadeServers d;
  d.Setores = ini.LerTexto("HABILITADO", "Setores", "F", true) == "T";
  d.Rotas = ini.LerTexto("HABILITADO", "Rotas", "F", true) == "T";
  ini.SalvarSeModificado();
  return d;
}

// ------------------------------------------------------------------------------------------------

TdmPrincipal::TdmPrincipal(asio::io_context& io, TOpcoesDM opcoes)
    : io_(io),
      opcoes_(std::move(opcoes)),
      tmrProcuraPendencias(io),
      gerente_(std::make_unique<TGerenteComunicacao>(opcoes_.OpcoesGerente)) {
  // The loggers are made first because the factories below hand references to them to the workers.
  // The factories themselves only run later, from CriarTrabalhadores, so they see the settings
  // that Iniciar has loaded by then.
  const std::string pasta = "Logs/ServidorProcessos/";
  Logger_ = NovoLog(pasta, "LogServidorProcessos_", 60);
  LogPeriodicos_ = NovoLog(pasta, "LogPeriodicos_", 60);
  LogAlarmes_ = NovoLog(pasta, "LogAlarmes_", 60);
  LogSetores_ = NovoLog(pasta, "LogSetores_", 60);
  LogRotas_ = NovoLog(pasta, "LogRotas_", 60);
  LogEmails_ = NovoLog(pasta, "LogEmails_", 60);
  LogAlarmesPeriodico_ = NovoLog(pasta, "LogAlarmesPeriodico_", 60);
  // The sector coverage thread, made when the sector switch is on (a program may plug in another).
  FabricaSetores = [this](TdmPrincipal&) -> std::shared_ptr<IProcessarSetores> {
    THostSetores h;
    // This one is a callback, so the running thread sees a value changed in the window at its next
    // call. The number of days below is captured when the factory runs and stays the same until
    // the worker is made again.
    h.DeltaFimColeta = [this] { return DeltaFimColeta(); };
    h.MaxDiasSetoresAntigos = [dias = config_.MaxDiasSetoresAntigos] { return dias; };
    h.ArquivoConfiguracao = opcoes_.Pasta / (opcoes_.Programa + ".dat");
    // The vehicles' history comes from the integrator notifier's buffers (made just before this
    // thread); both live until the sector thread has ended.
    h.Historico = [this]() -> IHistoricoSetores* { return NotificacaoIntegrador().get(); };
    // Non-conformity and delay alarms go to the alarm processor when it takes them; otherwise the
    // row is stored and a warning logged.
    h.Alarmes = [this]() -> IAlarmesSetores* { return dynamic_cast<IAlarmesSetores*>(ThrAlarmes().get()); };
    return std::make_shared<TProcessarSetores>(*LogSetores_, Contexto(), std::move(h));
  };
  // The alarm e-mail sender.
  FabricaEmail = [this](TdmPrincipal&) -> std::shared_ptr<IEnviadorEmail> {
    return std::make_shared<TEnviadorEmail>(*LogEmails_, Contexto(), THostEmail{});
  };
  // The alarm worker and its rule engine.
  FabricaAlarme = [this](TdmPrincipal&) -> std::shared_ptr<IProcessarAlarme> {
    THostAlarme h;
    // The plain fields of this host are filled when the factory runs, so a worker keeps them for
    // its whole life. Those set to lambdas ask this object on each call and follow later changes.
    h.DeltaReinicializacao = config_.DeltaReinicializacao;
    h.TempoMaximoEsperaAlarme = [this] { return TempoMaximoEsperaAlarme(); };
    h.Timer_Proc_Alarmes_Motorista = config_.Timer_Proc_Alarmes_Motorista;
    h.Qtde_Dias_Alarmes_Sem_Motorista = config_.Qtde_Dias_Alarmes_Sem_Motorista;
    h.ReprocessarAlarmesPeriodicos = config_.ReprocessarAlarmesPeriodicos;
    h.LogPeriodico = LogAlarmesPeriodico_.get();
    h.ItinerarioTempoAguardo = [this] { return ItinerarioTempoAguardo(); };
    h.Regras.ItinerarioTimeOut = [this] { return ItinerarioTimeOut(); };
    h.Regras.PedirBaixaHistorico = [](const std::string& numeroSerie) {
      InserirPendenciaBaixaHistorico(numeroSerie, "00", "10", "Baixa Historico - Servidor Processos [Regras Alarmes]");
    };
    h.Regras.AdicionarPeriodicoSetores = [this](const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& l) {
      // The worker is looked up on every call, so a replaced sector thread is picked up by itself.
      // With the switch off or no worker present, the points are not passed on.
      if (auto setores = ThrSetores(); setores && ServidorDisponivel().Setores) setores->AdicionarPeriodico(l);
    };
    // New alarms to the e-mail sender, while it exists.
    h.Regras.InformarNovoAlarme = [this](const ServidorDataBase_Intf::TAvisoNovosAlarmes& a) {
      // The cast is needed because the held pointer is only the general interface. If FabricaEmail
      // was replaced by one that makes another type of sender, the cast gives null and the alarm
      // is not forwarded here.
      if (auto email = std::dynamic_pointer_cast<TEnviadorEmail>(ThrEmail())) {
        TNovoAlarmeEmail e;
        e.CodigoEmpresa = a.CodigoEmpresa;
        e.CodigoAlarmeEvento = a.CodigoAlarmeEvento;
        e.Identificador = a.Identificador;
        e.Placa = a.Placa;
        e.Operacao = a.Operacao;
        e.DescricaoAlarme = a.DescricaoAlarme;
        e.DataHora = a.DataHora;
        e.Lat = a.Latitude;
        e.Lng = a.Longitude;
        email->InformarNovoAlarme(e);
      }
    };
    // The road distance of calculated-distance rules, when a directions service is configured.
    if (!config_.UrlDistanciaRodoviaria.empty()) {
      regras::TOpcoesDistanciaRodoviaria o;
      o.Url = config_.UrlDistanciaRodoviaria;
      o.TempoLimite = std::chrono::milliseconds(config_.TempoLimiteDistanciaRodoviaria);
      // One calculator is made per alarm worker and shared into the lambda, so it lives exactly as
      // long as some copy of that callback does.
      auto distancia = std::make_shared<regras::TDistanciaRodoviaria>(*LogAlarmes_, std::move(o));
      h.Regras.DistanciaRodoviaria = [distancia](const GLatLng& a, const GLatLng& b) {
        return distancia->Calcular(a, b);
      };
    }
    // A sender that keeps refusing alarms is ended; the next tick makes a new one.
    h.DescartarEnviadorEmail = [this] {
      // This only asks the sender to finish. Its pointer stays in place until Encerrado() is true,
      // which is when CriarTrabalhadores replaces it.
      if (auto email = ThrEmail()) email->Finalizar();
    };
    // Driver alerts go out through the sector thread, only while it runs.
    h.Regras.EnviarAlertaMotorista = [this](const TipoGeoReferenciamento_Intf::TComandoDispositivo& c) {
      if (auto setores = ThrSetores(); setores && ServidorDisponivel().Setores) setores->EnviarAlertaMotorista(c);
    };
    return std::make_shared<TProcessarAlarme>(*LogAlarmes_, Contexto(), std::move(h));
  };
  logActiveMQEscritor_ = NovoLog("Logs/ActiveMQ/Escritor/", "log_", 15);
  logActiveMQLeitor_ = NovoLog("Logs/ActiveMQ/Leitor/", "log_", 15);
}

// Parar does its work only once, so destruction after an explicit stop adds nothing, and
// destruction without one still ends the workers.
TdmPrincipal::~TdmPrincipal() { Parar(); }

// Loads the connection text and prepares the shared database state and the tick's own connection.
// Tick calls this again while the text is empty, so a file that appears after startup is picked up
// without a restart. The missing file is logged just the first time, otherwise every tick would
// repeat the line.
void TdmPrincipal::LerArquivoConexao() {
  const auto con = opcoes_.Pasta / (opcoes_.Programa + ".con");
  std::ifstream f(con, std::ios::binary);
  if (!f) {
    if (!conAusenteLogado_)
      Logger_->Adicionar(fmt::format("Não encontrou arquivo de configuração : {}", con.string()), false, {}, stError);
    conAusenteLogado_ = true;
    return;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  configBanco_.TextoConexao = ss.str();
  const ParametrosConexao p = ParametrosConexaoProcessos(configBanco_);
  Logger_->Adicionar(DescreverConexao(configBanco_.TextoConexao), false, {}, stError);
  // Contexto() hands this same state to the workers, so they and the tick share one view of
  // whether the database is up. Its callback keeps a raw pointer to the main log, which therefore
  // has to outlive it.
  estadoBanco_ = std::make_shared<TEstadoBanco>(
      p.Banco, [log = Logger_.get()](const std::string& linha) { log->Adicionar(linha, false, {}, stError); });
  conexaoTick_ = std::make_unique<TConexaoResiliente>(TConexaoResiliente::Opcoes{p, estadoBanco_});
  // A database that is away now is logged once by the state; the tick tries again.
  if (conexaoTick_->TentarAbrir())
    Logger_->Adicionar(fmt::format("Conexão FIB em {} - Usuário [{}] Role [{}]....... Ok", p.Banco, p.Usuario, p.Role),
                       false, {}, stError);
}

// Sets one level on five loggers. The periodic alarm log then copies the level of the periodic
// log, so that line has to stay after the loop. The e-mail log is not changed here.
void TdmPrincipal::AplicarNivelLog(TLogLevel nivel) {
  for (auto* l : {Logger_.get(), LogAlarmes_.get(), LogSetores_.get(), LogPeriodicos_.get(), LogRotas_.get()})
    l->SetLogLevel(nivel);
  LogAlarmesPeriodico_->SetLogLevel(LogPeriodicos_->LogLevel());
}

// Loads everything the first tick needs. A failure is logged with the step it happened in and does
// not leave this method: the module is still published and the timer still armed, and the steps
// after the failed one are skipped.
void TdmPrincipal::Iniciar() {
  std::string passo = "Lendo arquivo de configurações";
  try {
    // This has to be false before the timer is armed, because the timer callback refuses to tick
    // while it is true. The two zeros below make both database checks due on the first tick that
    // has a connection.
    fTerminarExecucao = false;
    proximaEventos_ = 0;
    proximaRotas_ = 0;
    Logger_->Adicionar(passo, false, {}, stDebug);
    passo = "Ler configurações";
    ArquivoIni ini(opcoes_.Pasta / (opcoes_.Programa + ".dat"));
    config_ = LerConfiguracoes(ini);
    Logger_->Adicionar(
        fmt::format("Recarregar configuração de operações a cada {} hora(s)", config_.DeltaReinicializacao), false, {},
        stDebug);
    // These members are the live values that the workers read through callbacks.
    // AtualizarVariaveis changes them directly, while the matching fields of config_ keep what the
    // file held at startup.
    fDeltaFimColeta = config_.DeltaFimColeta;
    fTempoMaximoEsperaAlarme = config_.TempoMaximoEsperaAlarme;
    fTempoMaximoEsperaPeriodico = config_.TempoMaximoEsperaPeriodico;
    fTempoMinimoEsperaLimpezaPeriodico = config_.TempoMinimoEsperaLimpezaPeriodico;
    fMaxPeriodicosProcessados = config_.MaxPeriodicosProcessados;
    fReprocessarAlarmesPeriodicos = config_.ReprocessarAlarmesPeriodicos;
    fItinerarioTempoTimeout = config_.ItinerarioTempoTimeout;
    fItinerarioAguardaProcessamento = config_.ItinerarioAguardaProcessamento;
    fFazerRequisicaoGeoCode = config_.FazerRequisicaoGeoCode;
    if (config_.NivelLog) AplicarNivelLog(*config_.NivelLog);
    logActiveMQEscritor_->SetLogLevel(config_.NivelLogAMQ);
    logActiveMQLeitor_->SetLogLevel(config_.NivelLogAMQ);
    // The role must be in place before LerArquivoConexao, which builds the connection parameters
    // from configBanco_.
    configBanco_.Role = config_.RoleBD;
    fConfigServidorStomp.IdentificadorDestinatario = config_.IdentificadorAMQ;
    fConfigServidorStomp.Ip = config_.IpAMQ;
    fConfigServidorStomp.Porta = config_.PortaAMQ;
    LerConfiguracaoActiveMQ(ini, fConfigServidorStomp);
    // The drivers' sector macros come on this topic: what is published while the server is down
    // waits for it, and a macro is acknowledged once the sector thread has worked it.
    fConfigServidorStomp.AssinaturaDuravel =
        !plataforma::IgualSemCaixa(plataforma::Aparar(ini.LerTexto("ActiveMQ", "AssinaturaDuravel", "T", true)), "F");
    fConfigServidorStomp.Aplicacao = kAplicacao;
    fConfigServidorStomp.TempoEspera = 60000;
    fConfigServidorStomp.LogEscritor = logActiveMQEscritor_.get();
    fConfigServidorStomp.LogLeitor = logActiveMQLeitor_.get();
    fConfigServidorStomp.ClasseProcessarLeitura = ClasseProcessarSolicitacoes<TProcessarSolicitacoesServProcessos>();
    // Saved before the database is touched, so the corrected settings reach the disk even if the
    // connection step fails.
    ini.SalvarSeModificado();
    passo = "Abrir banco de dados";
    LerArquivoConexao();
    passo = "Ler HABILITADO";
    fServidorDisponivel = LerDisponibilidade(opcoes_.Pasta / "ConfigNorvaleServers.dat");
  } catch (const std::exception& e) {
    Logger_->AdicionarErroCritico(&e, "Erro em dmPrincipal.DataModuleCreate -> " + passo, false);
  }
  // Published only after the settings are loaded, so code that finds the module through
  // dmPrincipal() does not meet it half configured by this method.
  gDM = this;
  Logger_->Adicionar(fmt::format("Aguardar {} ms para Iniciar Servidor", opcoes_.Intervalo.count()), false, {},
                     stDebug);
  AgendarTick(opcoes_.Intervalo);
}

// Arms a one-shot timer. Each tick arms the next when it is done, so ticks never overlap and a
// slow one merely delays its successor. Any path out of Tick that should keep the server going
// must therefore call this.
void TdmPrincipal::AgendarTick(std::chrono::milliseconds atraso) {
  tmrProcuraPendencias.expires_after(atraso);
  tmrProcuraPendencias.async_wait([this](const std::error_code& ec) {
    // A cancelled wait arrives with an error code. The flag covers the other case, where the timer
    // had already expired and its callback was queued when Parar cancelled it.
    if (!ec && !fTerminarExecucao) Tick();
  });
}

TContextoProcessar TdmPrincipal::Contexto() {
  TContextoProcessar c;
  c.Banco = configBanco_;
  c.LogPrincipal = Logger_.get();
  c.EstadoBanco = estadoBanco_;
  return c;
}

// Returns a shared copy taken under the lock, as the getters below do. The caller's copy keeps the
// worker object alive even if CriarTrabalhadores replaces it meanwhile. The result is null until
// the worker is first made and after a complete stop.
std::shared_ptr<IProcessarAlarme> TdmPrincipal::ThrAlarmes() {
  std::lock_guard g(mTrabalhadores_);
  return thrAlarmes_;
}
std::shared_ptr<IProcessarSetores> TdmPrincipal::ThrSetores() {
  std::lock_guard g(mTrabalhadores_);
  return thrSetores_;
}
std::shared_ptr<IEnviadorEmail> TdmPrincipal::ThrEmail() {
  std::lock_guard g(mTrabalhadores_);
  return thrEmail_;
}
std::shared_ptr<TProcessarPeriodico> TdmPrincipal::ThrPeriodicos() {
  std::lock_guard g(mTrabalhadores_);
  return thrPeriodicos_;
}
std::shared_ptr<TNotificacaoIntegrador> TdmPrincipal::NotificacaoIntegrador() {
  std::lock_guard g(mTrabalhadores_);
  return thrNotificacao_;
}

std::shared_ptr<TProcessarRotas> TdmPrincipal::ThrRotas() {
  std::lock_guard g(mTrabalhadores_);
  return thrRotas_;
}

// Clamps on read and stores the result, because AtualizarVariaveis accepts any number here: with
// 50 typed in the window, the file keeps 50 while the first call brings the working value down to
// 30. FscCritica keeps this from crossing with that update.
int TdmPrincipal::ItinerarioTimeOut() {
  std::lock_guard g(FscCritica);
  fItinerarioTempoTimeout = std::clamp(fItinerarioTempoTimeout, 5, 30);
  return fItinerarioTempoTimeout;
}

int TdmPrincipal::ItinerarioTempoAguardo() {
  std::lock_guard g(FscCritica);
  return fItinerarioAguardaProcessamento;
}

// Exact match, including letter case. The test for an empty name comes first, so an unnamed user
// is refused even if the list held an empty entry.
bool TdmPrincipal::UsuarioAplicacao(const std::string& usuarioBroker) const {
  const auto& u = config_.UsuariosAplicacao;
  return !usuarioBroker.empty() && std::find(u.begin(), u.end(), usuarioBroker) != u.end();
}

// Applies the window's fields to the live values and the ini file under one lock. The parameter
// works both ways: batch size, processing wait and timeout are written back as the numbers really
// used, so the caller can show them. Errors are logged and not passed to the caller.
void TdmPrincipal::AtualizarVariaveis(TCamposJanela& c) {
  // Accepts the text only when the number reaches its end: "12" gives 12, while "12x" stops at
  // position 2 of 3 and gives the fallback. An empty or overflowing text makes stoi throw and also
  // ends in the fallback, which may itself be absent.
  auto numero = [](const std::string& t, std::optional<int> padrao) -> std::optional<int> {
    try {
      size_t fim = 0;
      const int n = std::stoi(t, &fim);
      if (fim == t.size()) return n;
    } catch (...) {
    }
    return padrao;
  };
  std::lock_guard g(FscCritica);
  try {
    ArquivoIni ini(opcoes_.Pasta / (opcoes_.Programa + ".dat"));
    config_.IdentificadorServidor = c.Identificador;
    ini.GravarTexto("CONFIGURACAO", "Identificador", c.Identificador);
    ini.GravarInteiro("CONFIGURACAO", "DeltaOperacao", config_.DeltaReinicializacao);
    // Text that is no number falls back to 1 and the result is capped at 5, so "abc" becomes 1 and
    // "9" becomes 5. The next fields follow the same pattern with their own fallback and cap, and
    // the file receives the capped number.
    fTempoMaximoEsperaAlarme = std::min(*numero(c.TempoAlarme, 1), 5);
    ini.GravarInteiro("Alarmes", "MinutosEntreVerificacao", fTempoMaximoEsperaAlarme);
    fTempoMaximoEsperaPeriodico = std::min(*numero(c.TempoPeriodico, 1), 5);
    ini.GravarInteiro("PERIODICOS", "MinutosEntreVerificacao", fTempoMaximoEsperaPeriodico);
    fTempoMinimoEsperaLimpezaPeriodico = std::min(*numero(c.TempoLimpeza, 15), 40);
    ini.GravarInteiro("PERIODICOS", "MinutosEntreLimpeza", fTempoMinimoEsperaLimpezaPeriodico);
    fDeltaFimColeta = std::min(*numero(c.DeltaFimColeta, 0), 300);
    ini.GravarInteiro("CONFIGURACAO", "DeltaFimColeta", fDeltaFimColeta);
    // Here the fallback is the value in use, so a typing error changes nothing, and the field is
    // then rewritten with the number that stands.
    fMaxPeriodicosProcessados = *numero(c.Simultaneos, fMaxPeriodicosProcessados.load());
    c.Simultaneos = std::to_string(fMaxPeriodicosProcessados.load());
    ini.GravarInteiro("PERIODICOS", "SIMULTANEOS", fMaxPeriodicosProcessados);
    fItinerarioAguardaProcessamento = *numero(c.AguardaProcessamento, fItinerarioAguardaProcessamento);
    c.AguardaProcessamento = std::to_string(fItinerarioAguardaProcessamento);
    ini.GravarInteiro("ITINERARIO", "TempoAguardaProcessamento", fItinerarioAguardaProcessamento);
    fItinerarioTempoTimeout = *numero(c.TimeOut, fItinerarioTempoTimeout);
    c.TimeOut = std::to_string(fItinerarioTempoTimeout);
    ini.GravarInteiro("ITINERARIO", "TimeOut", fItinerarioTempoTimeout);
    // Index 1 is debug and 2 is warning; everything else, including no selection, means error. The
    // text stored on the next line repeats the same choice and must be kept in step with it.
    const TLogLevel nivel = c.IndiceLog == 1 ? stDebug : c.IndiceLog == 2 ? stWarning : stError;
    ini.GravarTexto("Log", "Level", c.IndiceLog == 1 ? "stDebug" : c.IndiceLog == 2 ? "stWarning" : "stError");
    AplicarNivelLog(nivel);
    // This first save makes the general settings permanent before the port is examined, so a
    // rejected port does not undo them.
    ini.Salvar();
    // A port that is not a number ends here: nothing of [ActiveMQ] is written or changed.
    const auto porta = numero(c.Porta, std::nullopt);
    if (!porta) throw EConvertError("'" + c.Porta + "' is not a valid integer value");
    // From here on the broker identifier follows the server identifier. At startup it came from
    // its own key, which is rewritten below with the same text, so the next start agrees with the
    // running state.
    fConfigServidorStomp.IdentificadorDestinatario = config_.IdentificadorServidor;
    fConfigServidorStomp.Ip = c.Ip;
    fConfigServidorStomp.Porta = *porta;
    ini.GravarInteiro("ActiveMQ", "Porta", *porta);
    ini.GravarTexto("ActiveMQ", "IP", c.Ip);
    ini.GravarTexto("ActiveMQ", "Identificador", config_.IdentificadorServidor);
    ini.GravarTexto("ActiveMQ", "LogLevel", c.NivelLogAMQ);
    ini.Salvar();
    gerente_->AplicarAlteracaoGerenteComunicacao(fConfigServidorStomp, LeitorNivelLog(c.NivelLogAMQ));
  } catch (const std::exception& e) {
    Logger_->AdicionarErroCritico(&e, "Erro em DMPrincipal.AtualizarVariaveis");
  }
}

// Date values count in days, hence the division by the 86400000 milliseconds of a day: an interval
// of 60000 ms adds about 0.000694. Tick runs the check once the clock has passed this moment.
void TdmPrincipal::SetarProximaVerificacaoEventos() {
  try {
    proximaEventos_ = plataforma::Agora() + opcoes_.IntervaloVerificacao.count() / 86400000.0;
  } catch (const std::exception& e) {
    Logger_->AdicionarErroCritico(&e, "Erro em dmPrincipal.SetarProximaVerificacaoEventos", false);
  }
}

void TdmPrincipal::SetarProximaVerificacaoRotas() {
  try {
    proximaRotas_ = plataforma::Agora() + opcoes_.IntervaloVerificacao.count() / 86400000.0;
  } catch (const std::exception& e) {
    Logger_->AdicionarErroCritico(&e, "Erro em dmPrincipal.SetarProximaVerificacaoRotas", false);
  }
}

// The work is posted to the main loop, so the broker settings are handled there, in turn with
// Tick, whichever thread makes the call.
void TdmPrincipal::InformarConfiguracoesGerais() {
  asio::post(io_, [this] {
    // The posted task can run after the stop, so it checks again that this module is still the
    // published, running one.
    if (fTerminarExecucao || gDM.load() != this) return;
    try {
      const auto v =
          TomarConfiguracoesGerais({Logger_.get(), LogAlarmes_.get(), LogSetores_.get(), LogPeriodicos_.get(),
                                    LogRotas_.get(), LogEmails_.get(), LogAlarmesPeriodico_.get()},
                                   fConfigServidorStomp);
      // The manager is told only after Tick has started it. Before that there is no link to
      // change, and Tick passes fConfigServidorStomp itself when it starts the watchdog.
      if (v && brokerIniciado_) gerente_->AplicarAlteracaoGerenteComunicacao(fConfigServidorStomp, v->LogAMQ);
    } catch (const std::exception& e) {
      Logger_->AdicionarErroCritico(&e, "dmPrincipal.InformarConfiguracoesGerais", false);
    }
  });
}

// Runs on every tick and makes whatever is missing, so a worker that ended on its own comes back
// on the next one. Workers whose needs are not met yet, such as a connection text or a switch, are
// passed over and tried again later.
void TdmPrincipal::CriarTrabalhadores() {
  auto criar = [&](auto& ref, const char* texto, auto&& fabrica) {
    using Ptr = std::decay_t<decltype(ref)>;
    // This copy has a second purpose: it holds the old worker past the assignment below, so the
    // old object is released when this lambda returns, outside the lock. Joining a thread while
    // holding mTrabalhadores_ could block for ever if that thread were waiting in one of the
    // getters.
    Ptr atual;
    {
      std::lock_guard g(mTrabalhadores_);
      atual = ref;
    }
    if (atual && !atual->Encerrado()) return;
    if (fTerminarExecucao) return;
    Logger_->Adicionar(texto, false, {}, stError);
    // Construction runs without the lock, so other threads can still fetch their workers while a
    // new one starts.
    Ptr novo = fabrica();
    {
      std::lock_guard g(mTrabalhadores_);
      ref = novo;
    }
    // The old one (ended) is joined and freed here, on the main loop, never by its own thread.
  };
  if (FabricaEmail) criar(thrEmail_, "Criando Controle de Emails", [&] { return FabricaEmail(*this); });
  // Made once and kept until Parar; unlike the workers, it is not checked for having ended.
  if (FabricaRegrasAlarmes && !regrasAlarmes_) {
    Logger_->Adicionar("Criando Controle de Regras Alarmes", false, {}, stError);
    regrasAlarmes_ = FabricaRegrasAlarmes(*this);
  }
  if (!configBanco_.TextoConexao.empty())
    criar(thrPeriodicos_, "Criando thread de Periódicos", [&] {
      THostPeriodico h;
      // The limits are passed as callbacks so that changes in the window reach the running thread.
      // The worker lookups below are callbacks too, because storing the pointer would tie this
      // thread to a sector or alarm worker that may since have been replaced.
      h.MaxPeriodicosProcessados = [this] { return MaxPeriodicosProcessados(); };
      h.TempoMaximoEsperaPeriodico = [this] { return TempoMaximoEsperaPeriodico(); };
      h.TempoMinimoEsperaLimpezaPeriodico = [this] { return TempoMinimoEsperaLimpezaPeriodico(); };
      h.Setores = [this]() -> std::shared_ptr<IProcessarSetores> {
        // With the sector switch off this gives null even if a worker exists, so the periodic
        // thread must be ready for an absent sector worker.
        return fServidorDisponivel.Setores ? ThrSetores() : nullptr;
      };
      h.Alarme = [this] { return ThrAlarmes(); };
      h.ComBroker = [this] { return opcoes_.IniciarBroker; };
      return std::make_shared<TProcessarPeriodico>(*LogPeriodicos_, Contexto(), std::move(h));
    });
  if (FabricaAlarme) criar(thrAlarmes_, "Criando thread de Alarmes", [&] { return FabricaAlarme(*this); });
  // The integrator notifier comes before the sector thread, which reads the histories through it.
  if (fServidorDisponivel.Setores && !configBanco_.TextoConexao.empty() && !NotificacaoIntegrador()) {
    TOpcoesNotificacao o;
    o.Integracao = config_.IntegracaoKRD;
    o.HorasGMTSemHorario = config_.HorasGMTSemHorario;
    // The list is sent only if the link is up at that moment; otherwise this callback drops it
    // without queueing or reporting.
    o.Enviar = [this](const ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp& lista) {
      if (brokerIniciado_ && gerente_->GerenciamentoIniciado())
        gerente_->Canal().SolicitarInformacao("", kDestinoIntegrador, kFuncaoIntegrador, lista);
    };
    auto notificacao = std::make_shared<TNotificacaoIntegrador>(*LogSetores_, Contexto(), std::move(o));
    std::lock_guard g(mTrabalhadores_);
    thrNotificacao_ = std::move(notificacao);
  }
  if (fServidorDisponivel.Setores && FabricaSetores)
    criar(thrSetores_, "Criando thread de Setores", [&] { return FabricaSetores(*this); });
  if (fServidorDisponivel.Rotas && !configBanco_.TextoConexao.empty())
    criar(thrRotas_, "Criando thread de Rotas", [&] {
      THostRotas h;
      h.FazerRequisicaoGeoCode = [this] { return FazerRequisicaoGeoCode(); };
      // Asked anew on each call, since the link can go down and come back while the route thread
      // runs.
      h.ComunicacaoPronta = [this] { return brokerIniciado_ && gerente_->GerenciamentoIniciado(); };
      h.PrazoResposta = opcoes_.PrazoRespostaEndereco;
      return std::make_shared<TProcessarRotas>(*LogRotas_, Contexto(), std::move(h));
    });
}

// One round of upkeep: connection file, workers, broker, settings refresh, then the two database
// checks. The current step name is kept in passo so that an error log tells where the round
// stopped. An error ends only this round, as the timer is armed again afterwards.
void TdmPrincipal::Tick() {
  if (fTerminarExecucao) return;
  std::string passo = "Verificando Conexao existente";
  try {
    if (configBanco_.TextoConexao.empty()) LerArquivoConexao();
    passo = "Criando Threads";
    CriarTrabalhadores();
    passo = "Gerenciamento ActiveMQ";
    if (opcoes_.IniciarBroker) {
      if (!brokerIniciado_) {
        Logger_->Adicionar("Tentando conectar no Active MQ", false, {}, stDebug);
        // The channel and the main loop are set before the watchdog starts, so both are in place
        // when the link comes up. The flag makes this block run once, and reconnecting is then the
        // watchdog's task.
        DefinirCanal(&gerente_->Canal());
        gerente_->DefinirLacoPrincipal(&io_);
        // The watchdog starts the link now and again whenever it is lost, without holding the loop.
        gerente_->IniciarVigia(io_, fConfigServidorStomp);
        brokerIniciado_ = true;
      }
      const int ok = gerente_->GerenciamentoIniciado() ? 1 : 0;
      if (ok != estadoBrokerLogado_) {  // one line per change of state
        Logger_->Adicionar(std::string("Gerenciamento ActiveMQ ") + (ok ? "Ok" : "Falhou"), false, {}, stError);
        estadoBrokerLogado_ = ok;
      }
    }
    passo = "Verificar ReprocessarAlarmesPeriodicos";
    const TDateTime agora = plataforma::Agora();
    // The difference is in days, so multiplying by 86400 gives seconds; the file is opened again
    // only when at least 60 have passed.
    if ((agora - fUltimaVerificacaoConfig) * 86400.0 >= 60.0) {
      ArquivoIni ini(opcoes_.Pasta / (opcoes_.Programa + ".dat"));
      fReprocessarAlarmesPeriodicos = ini.LerBooleano("CONFIGURACAO", "ReprocessarAlarmesPeriodicos", true);
      fUltimaVerificacaoConfig = agora;
    }
    if (conexaoTick_ && !fTerminarExecucao) {
      passo = "Conectar";
      if (!FConexao) {
        // An attempt is made only when the connection is down and its next attempt time has
        // arrived. Before that time the short circuit skips TentarAbrir, so short ticks do not
        // hammer a database that is away.
        if (!conexaoTick_->Conectada() &&
            (std::chrono::steady_clock::now() < conexaoTick_->ProximaTentativa() || !conexaoTick_->TentarAbrir())) {
          ++passos_;
          // This early return skips the end of the method, so it has to count the round and arm
          // the timer itself; without that the server would stop ticking.
          AgendarTick(opcoes_.Intervalo);
          return;
        }
        FConexao = CriarConexao(fmt::format("ServidorProcessos_{}", std::rand() % 5000), conexaoTick_->Banco(),
                                configBanco_.TimeOutTransacaoSeg);
      }
      if (plataforma::Agora() > proximaEventos_.load() && !fTerminarExecucao) {
        passo = "Procurando Eventos de Coletor no Banco";
        Logger_->Adicionar(passo, false, {}, stDebug);
        verificarEventosColetor();
      }
      if (plataforma::Agora() > proximaRotas_.load() && fServidorDisponivel.Rotas && !fTerminarExecucao) {
        passo = "Procurando Rotas no Banco";
        Logger_->Adicionar(passo, false, {}, stDebug);
        verificarRotas();
      }
      passo = "Commit";
      // verificarRotas opens a transaction and does not end it, even when it returns early, so it
      // is closed here.
      FConexao->Commit();
    }
  } catch (const std::exception& e) {
    ReverterTransacao(FConexao.get());
    if (ErroDeConexao(e)) {
      // Logged once for the program by its database state; the next tick tries again.
      qryEventosColetorNaoProcessados.reset();
      qryRotasAtivacaoNaoProcessadas.reset();
      qryRotasGeocodeNaoProcessados.reset();
      // The commands were built on this connection's transaction, so they are dropped before it.
      // With FConexao null the next tick goes through the connect branch, and the checks prepare
      // their commands again.
      FConexao.reset();
      if (conexaoTick_) conexaoTick_->Perdida(e);
    } else {
      // Other errors keep the connection and the prepared commands; only the open transaction was
      // rolled back.
      Logger_->AdicionarErroCritico(&e, "tmrProcuraPendenciasTimer." + passo, false);
    }
  }
  ++passos_;
  if (!fTerminarExecucao) AgendarTick(opcoes_.Intervalo);
}

// Reads the events inserted since the last successful delivery and passes them to the alarm
// worker. Without that worker nothing is read and the marker stays put, so the events wait in the
// table for a later check.
void TdmPrincipal::verificarEventosColetor() {
  auto alarmes = ThrAlarmes();
  if (alarmes) {
    ListaNotificacaoColetor lista;
    FConexao->Iniciar();
    // Prepared once per connection and reused. Tick discards it when the connection is lost,
    // because it belongs to that connection's transaction.
    if (!qryEventosColetorNaoProcessados)
      qryEventosColetorNaoProcessados = std::make_unique<TComando>(
          FConexao->Transacao(),
          "SELECT TBP.CODIGO, TBP.CODIGOVEICULO, TBP.CODIGODISPOSITIVO, TBP.LATITUDE, TBP.LONGITUDE, TBP.DATAHORA, "
          "TBP.CODIGOFUNCAO, TBP.CODIGOCAMPO, TBP.CODIGOVALORVALIDO, TBP.CODIGOTR, TBP.VALOR, TBP.MATRICULA, "
          "TBP.TEMPOSLA, TBP.SETOR, TBP.TIPO_FUNCAO, TBP.CODIGO_OS, TBP.CODIGO_DISPOSITIVO_MOBILE, "
          "D.NUMERO_SERIE AS SERIE_MOBILE, TBP.DATAHORA_INSERCAO FROM TABELAS_BUFFER_PROCESSOS TBP "
          "LEFT JOIN DISPOSITIVOS D ON D.CODIGO = TBP.CODIGO_DISPOSITIVO_MOBILE "
          "WHERE TBP.DATAHORA_INSERCAO > :DATAHORA_ULTIMAINSERCAO ORDER BY 1");
    auto& q = *qryEventosColetorNaoProcessados;
    q.LimparParametros();
    q.SetDateTime("DATAHORA_ULTIMAINSERCAO", UltimaVerificacaoApontamento);
    q.Executar();
    TDateTime maior = UltimaVerificacaoApontamento;
    while (q.Proximo()) {
      // On a stop request the reading ends with a partial list. That list is not delivered,
      // because the test after the loop looks at the same flag, and the marker does not move.
      if (fTerminarExecucao) {
        q.Fechar();
        break;
      }
      // The rows come ordered by code, not by insertion time, so the last one need not be the
      // newest. With insertions at 10:05 and then 10:03 the marker must become 10:05, or the first
      // row would be read again.
      maior = std::max(maior, q.Campo("DATAHORA_INSERCAO").AsDateTime());
      TNotificacaoColetor& n = lista.Add();
      n.Codigo = q.Campo("CODIGO").AsInt64();
      n.CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
      n.CodigoDispositivo = q.Campo("CODIGODISPOSITIVO").AsInteger();
      n.Latitude = q.Campo("LATITUDE").AsInteger();
      n.Longitude = q.Campo("LONGITUDE").AsInteger();
      n.DataHora = q.Campo("DATAHORA").AsDateTime();
      n.CodigoFuncao = q.Campo("CODIGOFUNCAO").AsInteger();
      n.CodigoCampo = q.Campo("CODIGOCAMPO").AsInteger();
      n.CodigoValorValido = q.Campo("CODIGOVALORVALIDO").AsInteger();
      n.CodigoTR = q.Campo("CODIGOTR").AsInteger();
      n.Valor = q.Campo("VALOR").AsString();
      n.Matricula = q.Campo("MATRICULA").AsString();
      n.TempoSLA = q.Campo("TEMPOSLA").AsDouble();
      n.Setor = q.Campo("SETOR").AsString();
      // The column is read as text; atoi turns a text that does not start with a number into 0
      // instead of failing.
      n.TipoFuncao = std::atoi(q.Campo("TIPO_FUNCAO").AsString().c_str());
      n.CodigoOS = q.Campo("CODIGO_OS").AsString();
      n.CodigoMobile = q.Campo("CODIGO_DISPOSITIVO_MOBILE").AsInteger();
      // The LEFT JOIN keeps events that have no matching mobile device, and for those this column
      // is null.
      n.SerieMobile = q.Campo("SERIE_MOBILE").AsString();
    }
    FConexao->CommitRetaining();
    Logger_->Adicionar(fmt::format("Encontrado {} Eventos de Terminal Remoto", lista.GetCount()), false, {}, stDebug);
    if (!fTerminarExecucao && lista.GetCount() > 0) {
      LogAlarmes_->Adicionar(fmt::format("Notificado {} Eventos Encontrados no BD", lista.GetCount()), false, {},
                             stWarning);
      // Delivery comes before the marker moves. If the call throws, the marker keeps its old value
      // and the same rows are selected again at the next check.
      alarmes->AdicionarEventosColetor(lista);
      UltimaVerificacaoApontamento = maior;
    }
  }
  // Also reached when there was no worker or no event, so the table is not queried on every tick.
  // An exception skips it, which leaves the check due on the next tick.
  if (!fTerminarExecucao) SetarProximaVerificacaoEventos();
}

// Only counts pending work and wakes the route worker, which does the processing in its own
// thread. One pending item is enough, so the second count runs only when the first finds nothing.
void TdmPrincipal::verificarRotas() {
  auto rotas = ThrRotas();
  if (rotas) {
    FConexao->Iniciar();
    if (!qryRotasGeocodeNaoProcessados)
      qryRotasGeocodeNaoProcessados = std::make_unique<TComando>(
          FConexao->Transacao(), "SELECT COUNT(CODIGO) AS TOTAL FROM ROTAS_TEMP WHERE AGUARDANDO_PROCESSAMENTO = 'T'");
    if (!qryRotasAtivacaoNaoProcessadas)
      qryRotasAtivacaoNaoProcessadas = std::make_unique<TComando>(
          FConexao->Transacao(),
          "SELECT COUNT(CODIGO) AS TOTAL FROM SETORES_ROTAS WHERE PROCESSADO = 'F' AND APAGADO = 'F' AND "
          "DATA_ATIVACAO <= :DATA");
    // Closes the cursor after reading the single row, so the stored command can be executed again
    // at the next check. No row counts as zero.
    auto contar = [](TComando& q) {
      q.Executar();
      const int64_t n = q.Proximo() ? q.Campo("TOTAL").AsInt64() : 0;
      q.Fechar();
      return n;
    };
    int64_t total = contar(*qryRotasGeocodeNaoProcessados);
    if (fTerminarExecucao) return;
    if (total == 0) {
      // The command is kept between checks, so the moment must be bound anew each time; routes
      // whose activation date has arrived by then are counted.
      qryRotasAtivacaoNaoProcessadas->LimparParametros();
      qryRotasAtivacaoNaoProcessadas->SetDateTime("DATA", plataforma::Agora());
      total = contar(*qryRotasAtivacaoNaoProcessadas);
    }
    if (total > 0 && !fTerminarExecucao && fServidorDisponivel.Rotas) rotas->AcordarThread();
  }
  if (!fTerminarExecucao) SetarProximaVerificacaoRotas();
}

// Stops the server in dependency order: timer, workers, broker, queries, connection. The exchange
// lets only the first call through, and it also raises the flag that Tick, the checks and
// CriarTrabalhadores look at.
void TdmPrincipal::Parar() {
  if (fTerminarExecucao.exchange(true)) return;
  auto passo = [this](const std::string& t) { Logger_->Adicionar("[DESTROY] " + t, false, {}, stDebug); };
  std::string etapa = "Desativar Servidor";
  try {
    passo(etapa);
    etapa = "Desligar Timers";
    passo(etapa);
    tmrProcuraPendencias.cancel();
    // The pointers are copied under the lock and used without it. The waits below could not
    // succeed if a worker needed ThrAlarmes or ThrSetores to finish its work while this method
    // held mTrabalhadores_.
    std::shared_ptr<IProcessarAlarme> alarmes;
    std::shared_ptr<TProcessarPeriodico> periodicos;
    std::shared_ptr<IProcessarSetores> setores;
    std::shared_ptr<TProcessarRotas> rotas;
    std::shared_ptr<IEnviadorEmail> email;
    {
      std::lock_guard g(mTrabalhadores_);
      alarmes = thrAlarmes_;
      periodicos = thrPeriodicos_;
      setores = thrSetores_;
      rotas = thrRotas_;
      email = thrEmail_;
    }
    etapa = "Terminar Thread Alarmes";
    passo(etapa);
    // Every worker is asked to finish before any is waited for, so they wind down side by side
    // instead of one after the other.
    if (alarmes) alarmes->Finalizar();
    etapa = "Terminar Thread Periodicos";
    passo(etapa);
    if (periodicos) periodicos->Finalizar();
    etapa = "Terminar Thread Pacman";
    passo(etapa);
    if (setores) setores->Finalizar();
    etapa = "Terminar Thread Rotas";
    passo(etapa);
    if (rotas) rotas->Finalizar();
    etapa = "Terminar Thread Email";
    passo(etapa);
    if (email) email->Finalizar();
    // The workers use the loggers, the broker channel and the database state: they are waited
    // for (bounded) before any of these goes.
    etapa = "Aguardar Threads";
    passo(etapa);
    // One deadline serves all the waits. With a limit of 10 s, a periodic thread that takes 9 s
    // leaves about 1 s for the rest.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(config_.TempoLimiteParadaSeg);
    bool todos = true;
    auto aguardar = [&](const char* nome, auto&& terminou) {
      // The end is tested before the clock, so a worker that has already finished is accepted even
      // when an earlier one used up the time.
      while (!terminou()) {
        if (std::chrono::steady_clock::now() >= limite) {
          Logger_->Adicionar(fmt::format("[DESTROY] {} não terminou em {} s", nome, config_.TempoLimiteParadaSeg),
                             false, {}, stError);
          todos = false;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    };
    if (periodicos) aguardar("Thread Periodicos", [&] { return periodicos->Encerrado(); });
    if (rotas) aguardar("Thread Rotas", [&] { return rotas->Encerrado(); });
    if (alarmes) aguardar("Thread Alarmes", [&] { return alarmes->Encerrado(); });
    if (setores) aguardar("Thread Setores", [&] { return setores->Encerrado(); });
    if (email) aguardar("Thread Email", [&] { return email->Encerrado(); });
    etapa = "Liberar RegrasAlarmes";
    passo(etapa);
    regrasAlarmes_.reset();
    etapa = "Terminar Comunicação AMQ";
    passo(etapa);
    // The channel is withdrawn before the manager is shut down, so it can no longer be fetched
    // while the manager closes.
    DefinirCanal(nullptr);
    if (todos) {
      gerente_->Encerrar();
      std::lock_guard g(mTrabalhadores_);
      thrAlarmes_.reset();
      thrPeriodicos_.reset();
      thrSetores_.reset();
      thrRotas_.reset();
      thrEmail_.reset();
      thrNotificacao_.reset();  // after the sector thread, which reads through it
      // The local copies must go as well; otherwise these two workers would live on until the end
      // of the try block, past the release of the queries and the connection.
      periodicos.reset();
      rotas.reset();
    } else {
      // A worker still running keeps what it uses: the process ends with it.
      gerente_->Encerrar();
      // The heap copy is never deleted, so the reference count cannot reach zero and the worker's
      // destructor does not run while its thread may still be busy. The next line does the same
      // for the route worker.
      for (auto* p : {new std::shared_ptr<TProcessarPeriodico>(periodicos)}) (void)p;
      for (auto* p : {new std::shared_ptr<TProcessarRotas>(rotas)}) (void)p;
      (void)Logger_.release();
      (void)LogPeriodicos_.release();
      (void)LogRotas_.release();
      // The sector thread may still read through the notifier: it stays with the process.
      for (auto* p : {new std::shared_ptr<TNotificacaoIntegrador>(thrNotificacao_)}) (void)p;
    }
    etapa = "Liberar Qrys";
    // The main log pointer is null here when a worker missed the deadline, because release() gave
    // it up; hence the test before each later use.
    if (Logger_) passo(etapa);
    // The commands are freed before FConexao, on whose transaction they were built.
    qryEventosColetorNaoProcessados.reset();
    qryRotasAtivacaoNaoProcessadas.reset();
    qryRotasGeocodeNaoProcessados.reset();
    etapa = "Verificar Conexão";
    if (FConexao) {
      FConexao->Commit();
      FConexao.reset();
    }
    // Released after FConexao, which was created from the database handle this object provides.
    conexaoTick_.reset();
    if (Logger_) Logger_->Adicionar("THE END", false, {}, stDebug);
  } catch (const std::exception& e) {
    if (Logger_) Logger_->AdicionarErroCritico(&e, "dmPrincipal." + etapa, false);
  }
  // Reached even after an error above, so dmPrincipal() returns null from here on and settings
  // tasks still queued on the loop do nothing.
  gDM = nullptr;
}

}  // namespace processos
