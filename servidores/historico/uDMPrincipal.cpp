/*
 * Runs the history server: it reads the settings, starts the worker threads and the broker link,
 * routes packets and requests to them, and stops them. Iniciar loads the configuration and arms a
 * timer. On each tick LigarServidor creates whatever is absent or has ended, so a failed start is
 * simply tried again at a later step. A packet goes from TdmPrincipal to the distributor, which
 * keeps each serial number on one worker slot; the workers reach back through the callbacks built
 * by Servicos. The shared thread objects are guarded by mRefs_ and handed out as shared_ptr
 * copies, so a replaced one lives until its last user lets go. Parar undoes it all in a fixed
 * order.
 */
#include "servidores/historico/uDMPrincipal.h"

#include <asio/post.hpp>

#include <fstream>
#include <sstream>
#include <thread>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uConfiguracoesGerais.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/ini.h"
#include "servidores/dbdispositivos/uNotificacoes.h"
#include "servidores/historico/uProcessarSolicitacoesHistorico.h"

namespace hist {

using namespace plataforma::bd;
using plataforma::config::ArquivoIni;

namespace {
// Set at the end of Iniciar and cleared as the last act of Parar, so dmPrincipal() returns null
// outside that span and callers must test for it. Atomic because it may be read while another
// thread sets or clears it.
std::atomic<TdmPrincipal*> gDM{nullptr};

std::unique_ptr<TNorvaleLogger> NovoLog(const std::string& pasta, const std::string& prefixo, TLogLevel nivel) {
  std::string passo;
  auto l = CriarLogger(pasta, prefixo, passo);
  l->SetLogLevel(nivel);
  return l;
}
}  // namespace

TdmPrincipal* dmPrincipal() { return gDM.load(); }

// ---------------------------------------------------------------------------------------------
std::shared_ptr<TProcessarHistorico> TDistribuidorHistoricoVeiculos::getThread(const std::string& numeroSerie) {
  std::lock_guard g(m_);
  // A worker that ended (three failed cycles) is replaced in its slot.
  for (size_t i = 0; i < workers_.size(); ++i)
    if (workers_[i]->Encerrado()) workers_[i] = fabrica_(static_cast<int32_t>(i));
  // The map holds slot numbers, not workers, so a serial number whose worker was replaced above
  // stays in its slot and gets the new one.
  if (auto it = porSerie_.find(numeroSerie); it != porSerie_.end()) return workers_[it->second];
  size_t slot;
  // The first maximo_ serial numbers each get a worker of their own; later ones share them in
  // turn. With 10 workers and proximo_ at 12, the next new number goes to slot 2. maximo_ must be
  // at least 1, or the remainder would divide by zero on an empty list.
  if (static_cast<int>(workers_.size()) < maximo_) {
    slot = workers_.size();
    workers_.push_back(fabrica_(static_cast<int32_t>(slot)));
  } else {
    slot = proximo_++ % workers_.size();
  }
  porSerie_[numeroSerie] = slot;
  return workers_[slot];
}

void TDistribuidorHistoricoVeiculos::AtualizarListaVeiculos() {
  std::lock_guard g(m_);
  for (auto& w : workers_) w->AtualizarListaVeiculos();
}

std::vector<std::shared_ptr<TProcessarHistorico>> TDistribuidorHistoricoVeiculos::Workers() {
  std::lock_guard g(m_);
  return workers_;
}

std::string TDistribuidorHistoricoVeiculos::ResumoHistoricos() {
  std::lock_guard g(m_);
  int x = 0, w = 0;
  for (auto& t : workers_) {
    x += t->TotalExecucao();
    w += t->TotalEspera();
  }
  return fmt::sprintf("%s: %.3d [X]; %.3d [W]",
                      CompletarComPontos(fmt::sprintf("Históricos[%.2d]", static_cast<int>(workers_.size()))), x, w);
}

// The list is emptied under the lock but the workers are stopped outside it, so other callers of
// the distributor are not held up by the wait. Finalizar is called on every worker before the
// first AguardarTermino, so that they can wind down side by side instead of one after another.
void TDistribuidorHistoricoVeiculos::Finalizar() {
  std::vector<std::shared_ptr<TProcessarHistorico>> w;
  {
    std::lock_guard g(m_);
    w.swap(workers_);
    porSerie_.clear();
  }
  for (auto& t : w) t->Finalizar();
  for (auto& t : w) t->AguardarTermino();
}

// ---------------------------------------------------------------------------------------------
TdmPrincipal::TdmPrincipal(asio::io_context& io, TOpcoesDM opcoes)
    : io_(io), opcoes_(std::move(opcoes)), tmrLigaServidor_(io), tmrTestConex_(io) {
  log_ = NovoLog("Logs/DBDispositivosHistorico/", "LogServidorDBHistorico_", stError);
  logLeitor_ = NovoLog("Logs/ActiveMQ/Leitor/", "log_", stDebug);
  logEscritor_ = NovoLog("Logs/ActiveMQ/Escritor/", "log_", stDebug);
}

TdmPrincipal::~TdmPrincipal() { Parar(); }

bool TdmPrincipal::ModoDepuracao() const { return AmbienteDesenvolvimentoAtivo(); }

// passo names the step under way, for the log line in the catch. A failure here does not stop the
// program: the code after the catch still publishes this object and schedules LigarServidor.
void TdmPrincipal::Iniciar() {
  std::string passo = "CarregarConfigIni";
  try {
    const auto con = opcoes_.Pasta / (opcoes_.Programa + ".con");
    const auto dat = opcoes_.Pasta / (opcoes_.Programa + ".dat");
    // Happens only while the program has no .con of its own; once copied, later starts skip this
    // block. The .dat is taken only together with the .con, and then replaces one already there.
    if (!std::filesystem::exists(con)) {
      // The store's settings, from the program's own folder only (never the working directory).
      const auto conStore = opcoes_.Pasta / "GravadorDispositivos.con";
      const auto datStore = opcoes_.Pasta / "GravadorDispositivos.dat";
      if (std::filesystem::exists(conStore)) {
        std::filesystem::copy_file(conStore, con, std::filesystem::copy_options::overwrite_existing);
        // The file holds the database connection text, so only its owner may read or write it.
        std::filesystem::permissions(con, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        if (std::filesystem::exists(datStore)) {
          std::filesystem::copy_file(datStore, dat, std::filesystem::copy_options::overwrite_existing);
          // A copy keeps the store's broker identity otherwise: both programs would then take
          // each other's messages.
          ArquivoIni ini(dat);
          if (ini.LerTexto("ActiveMQ", "Identificador", "") == "DBDispositivos") {
            ini.GravarTexto("ActiveMQ", "Identificador", kAplicacao);
            ini.Salvar();
          }
        }
      }
    }
    if (std::filesystem::exists(con)) {
      std::ifstream f(con, std::ios::binary);
      std::stringstream ss;
      ss << f.rdbuf();
      configBanco_.TextoConexao = ss.str();
    }
    CarregarConfigIni();
    passo = "Conectar";
    log_->Adicionar(dbd::DescreverConexao(configBanco_.TextoConexao), false, {}, stError);
    const ParametrosConexao p = dbd::ParametrosConexaoStore(configBanco_);
    estadoBanco_ = std::make_shared<TEstadoBanco>(
        p.Banco, [log = log_.get()](const std::string& linha) { log->Adicionar(linha, false, {}, stError); });
    passo = "LerHabilitadoBus";
    LerHabilitadoBus();
    // Comes down to envioHistoricos_, or bus_ together with tramixLigado_. With ligado off, BUS
    // "T" and ENVIO_HISTORICOS "F" the result is false; switching ligado on makes it true.
    // LigarServidor uses the same condition to create the bus thread.
    servidorTramixLigado_ = tramixLigado_ ? (bus_ || envioHistoricos_) : envioHistoricos_;
    log_->AdicionarFmt(
        "ServidorTramixLigado [%s] => fServidorDisponivel.BUS [%s] or "
        "fServidorDisponivel.EnvioHistoricos [%s]",
        false, stError, servidorTramixLigado_ ? "true" : "false", bus_ ? "true" : "false",
        envioHistoricos_ ? "true" : "false");
  } catch (const std::exception& e) {
    log_->AdicionarErroCritico(&e, "TdmPrincipal.DataModuleCreate." + passo, false);
  }
  dbd::DefinirCanalNotificacoes(&gerente_.Canal());
  gDM = this;
  AgendarPasso(opcoes_.PrimeiroPasso);
}

void TdmPrincipal::CarregarConfigIni() {
  log_->Adicionar("CarregarConfigIni", false, {}, stDebug);
  ArquivoIni ini(opcoes_.Pasta / (opcoes_.Programa + ".dat"));
  replicado_ = ini.LerBooleano("Configuracoes", "Replicado", false, true);
  if (replicado_) {
    std::lock_guard g(mIgnorados_);
    ignorados_.clear();
    const long long total = ini.LerInteiro("IGNORADOS", "TOTAL", 0, true);
    if (!ini.ExisteChave("IGNORADOS", "DISPOSITIVO_0")) ini.GravarTexto("IGNORADOS", "DISPOSITIVO_0", "");
    // Empty entries and repeats are dropped. With TOTAL 3 and the entries A, empty, A, the list
    // ends up as just A. Entries numbered TOTAL or higher are not read.
    for (long long i = 0; i < total; ++i)
      if (auto s = ini.LerTexto("IGNORADOS", "DISPOSITIVO_" + std::to_string(i), ""); !s.empty())
        if (std::find(ignorados_.begin(), ignorados_.end(), s) == ignorados_.end()) ignorados_.push_back(s);
  }
  kmCorte_ = static_cast<int32_t>(ini.LerInteiro("Configuracoes", "KMCorteHistorico", 2000, true));
  long long maximo = ini.LerInteiro("Configuracoes", "MaximoThreadsHistoricoSimultaneas", 0, true);
  // Values outside 2 to 20 are replaced by 10, not moved to the nearest limit: 1 and 21 both give
  // 10, while 20 stays. The replacement is put in the settings too, and saved by
  // SalvarSeModificado at the end.
  if (maximo < 2 || maximo > 20) {
    maximo = 10;
    ini.GravarInteiro("Configuracoes", "MaximoThreadsHistoricoSimultaneas", 10);
  }
  maximoThreads_ = static_cast<int>(maximo);
  tramixLigado_ = ini.LerBooleano("ServidorProcessosTramix", "ligado", false, true);
  url_ = ini.LerTexto("ServidorProcessosTramix", "url", "", true);
  tipoConexao_ = ini.LerTexto("ServidorProcessosTramix", "TipoConexao", "RO", true);
  servicoBus_ = ServidorTramix_Intf::ConfiguracaoServicoBus::Ler(ini);
  // Here the value is moved to the nearest limit: 1 becomes 3 and 200 becomes 90. Unlike the
  // thread count, the corrected value is not put back in the settings.
  configBanco_.TimeOutTransacaoSeg =
      static_cast<int>(std::clamp<long long>(ini.LerInteiro("Configuracoes", "TimeOutTransacao", 10, true), 3, 90));
  configBanco_.Role = ini.LerTexto("Configuracoes", "RoleBD", kRolePadrao, true);
  tamanhoMaximoMensagem_ = static_cast<size_t>(
      std::max<long long>(1024, ini.LerInteiro("Configuracoes", "TamanhoMaximoMensagem", 4 * 1024 * 1024, true)));
  // An unknown level name matches no branch and leaves the logger at the level it already had.
  const std::string nivel = ini.LerTexto("Log", "Level", "");
  if (nivel.empty() || nivel == "stError")
    log_->SetLogLevel(stError);
  else if (nivel == "stDebug")
    log_->SetLogLevel(stDebug);
  else if (nivel == "stWarning")
    log_->SetLogLevel(stWarning);
  configStomp_.Ip = ini.LerTexto("ActiveMQ", "IP", "127.0.0.1", true);
  configStomp_.Porta = static_cast<int32_t>(ini.LerInteiro("ActiveMQ", "Porta", 61613, true));
  configStomp_.IdentificadorDestinatario = ini.LerTexto("ActiveMQ", "Identificador", kAplicacao, true);
  const TLogLevel nivelAmq = LeitorNivelLog(ini.LerTexto("ActiveMQ", "LogLevel", "stDebug", true));
  logLeitor_->SetLogLevel(nivelAmq);
  logEscritor_->SetLogLevel(nivelAmq);
  configStomp_.LoteTransacao = kLoteTransacaoEstrada;  // unit data: grouped sends unless set otherwise
  LerConfiguracaoActiveMQ(ini, configStomp_);
  {
    std::lock_guard g(mUsuarios_);
    usuariosComandos_ = ListaUsuariosBroker(
        ini.LerTexto("ActiveMQ", "UsuariosComandos", std::string(kUsuariosComandosHistorico), true));
  }
  // History is unit data: what is published while the program is down waits for it.
  configStomp_.AssinaturaDuravel = ini.LerTexto("ActiveMQ", "AssinaturaDuravel", "T", true) == "T";
  configStomp_.Aplicacao = kAplicacao;
  configStomp_.TempoEspera = 300;
  // The configuration carries plain pointers to loggers this object owns, so they must stay alive
  // as long as the broker link can write to them.
  configStomp_.LogLeitor = logLeitor_.get();
  configStomp_.LogEscritor = logEscritor_.get();
  configStomp_.ClasseProcessarLeitura = ClasseProcessarSolicitacoes<TProcessarSolicitacoesDBD>();
  ini.SalvarSeModificado();
}

void TdmPrincipal::LerHabilitadoBus() {
  ArquivoIni ini(opcoes_.Pasta / "ConfigNorvaleServers.dat");
  bool gravar = false;
  // A missing switch is added as "F", so both keys appear in the file for whoever wants to turn
  // them on. Only an exact "T" counts as on; "t" or "1" reads as off.
  for (const char* k : {"BUS", "ENVIO_HISTORICOS"})
    if (!ini.ExisteChave("HABILITADO", k)) {
      ini.GravarTexto("HABILITADO", k, "F");
      gravar = true;
    }
  if (gravar) {
    try {
      ini.Salvar();
    } catch (const std::exception& e) {  // read as off all the same
      log_->Adicionar(std::string("ConfigNorvaleServers.dat não gravado: ") + e.what(), false, {}, stError);
    }
  }
  bus_ = ini.LerTexto("HABILITADO", "BUS", "F") == "T";
  envioHistoricos_ = ini.LerTexto("HABILITADO", "ENVIO_HISTORICOS", "F") == "T";
}

// An empty user name is refused before the list is searched, so even an empty entry in the list
// could not let it in.
bool TdmPrincipal::UsuarioComandosAutorizado(const std::string& usuario) {
  std::lock_guard g(mUsuarios_);
  return !usuario.empty() &&
         std::find(usuariosComandos_.begin(), usuariosComandos_.end(), usuario) != usuariosComandos_.end();
}

// The list names the exceptions. With replication on and A listed, A gives false and B gives true;
// with an empty list every serial number is replicated.
bool TdmPrincipal::VerificarReplicado(const std::string& numeroSerie) {
  if (!replicado_) return false;
  std::lock_guard g(mIgnorados_);
  const bool r = ignorados_.empty() || std::find(ignorados_.begin(), ignorados_.end(), numeroSerie) == ignorados_.end();
  if (ModoDepuracao()) log_->AdicionarFmt("%s replicado: %s", false, stDebug, numeroSerie, r ? "True" : "False");
  return r;
}

dbd::TContextoProcessar TdmPrincipal::Contexto() {
  dbd::TContextoProcessar c;
  c.Banco = configBanco_;
  c.LogPrincipal = log_.get();
  // Shared, not copied: every thread given a context works with the same state object. It is empty
  // if Iniciar failed before creating it.
  c.EstadoBanco = estadoBanco_;
  return c;
}

// The callbacks capture this object, so it must outlive every worker; Parar waits for the workers
// for that reason. KMCorteHistorico is copied once, when a worker is made, whereas the callbacks
// read the current state at each call.
TServicosHistorico TdmPrincipal::Servicos() {
  TServicosHistorico s;
  s.KMCorteHistorico = kmCorte_;
  s.ModoDepuracao = [] { return AmbienteDesenvolvimentoAtivo(); };
  s.VerificarReplicado = [this](const std::string& ns) { return VerificarReplicado(ns); };
  s.InserirComandoHistorico = [this] { return InserirComandoHistorico.load(); };
  s.ProcessarComando = [this](const DBDispositivos_Intf::TEnvioComandos& c) {
    auto e = EnvioComandos();
    if (!e) return false;
    e->ProcessarComando(c);
    return true;
  };
  s.NotificarTerminoComandoBaixaHistorico = [this](const TNotificacaoBaixaHistorico& n) {
    // Until broker management has started there is no one to send to, and the notification is
    // dropped, not queued. NotificarTrena does the same.
    if (!gerente_.GerenciamentoIniciado()) return;
    gerente_.Canal().SolicitarInformacao(
        "", "ServidorProcessos", "NotificarTerminoComandoBaixaHistorico",
        {"CodigoVeiculo", "CodigoDispositivo", "DataHora"},
        {contrato::Variant(n.CodigoVeiculo), contrato::Variant(n.CodigoDispositivo), contrato::Variant(n.DataHora)});
  };
  s.NotificarTrena = [this](int32_t cv, int32_t cd, TDateTime local, TDateTime gmt, int32_t valor) {
    if (!gerente_.GerenciamentoIniciado()) return;
    gerente_.Canal().SolicitarInformacao("", "DBClient.Bridge.Setores", "UltimoValorTrena",
                                         {"CodigoVeiculo", "CodigoDispositivo", "DataHora", "DataHoraGMT", "Valor"},
                                         {contrato::Variant(cv), contrato::Variant(cd), contrato::Variant(local),
                                          contrato::Variant(gmt), contrato::Variant(valor)});
  };
  s.ServidorTramixLigado = [this] { return servidorTramixLigado_; };
  s.RecebeHistorico = [this](const TInfoVeiculo& i, const DBDispositivos_Intf::ListaPontosBaixaHistorico& p,
                             const DBDispositivos_Intf::TLocalizacaoZORO& u) {
    // The local shared_ptr keeps the bus thread alive during the call even if AplicarConexaoBus
    // takes it out of bus_thread_ meanwhile. A false result tells the worker that the points were
    // not handed over.
    auto b = Bus();
    if (!b || b->Terminado()) return false;
    b->RecebeHistorico(i, p, u);
    return true;
  };
  return s;
}

std::shared_ptr<TProcessarEnvioComandos> TdmPrincipal::EnvioComandos() {
  std::lock_guard g(mRefs_);
  return envio_;
}
std::shared_ptr<TDistribuidorHistoricoVeiculos> TdmPrincipal::Distribuidor() {
  std::lock_guard g(mRefs_);
  return distribuidor_;
}
std::shared_ptr<ThreadBus> TdmPrincipal::Bus() {
  std::lock_guard g(mRefs_);
  return bus_thread_;
}

// Setting a new expiry cancels a wait still pending, so at most one step is ever scheduled. The
// cancelled wait arrives with an error code and does nothing.
void TdmPrincipal::AgendarPasso(std::chrono::milliseconds atraso) {
  tmrLigaServidor_.expires_after(atraso);
  tmrLigaServidor_.async_wait([this](const std::error_code& ec) {
    if (!ec && !fechando_) LigarServidor();
  });
}

void TdmPrincipal::LigarServidor() {
  bool erro = false;
  std::string passo = "Criar Processadores";
  try {
    // Held for the whole step, broker start included, so that no one sees a half-built set. Other
    // threads calling EnvioComandos, Distribuidor, Bus or CMD wait until the step is over.
    std::lock_guard g(mRefs_);
    // Dropped first so that the test below can create its successor in this same step.
    if (bus_thread_ && bus_thread_->Terminado()) bus_thread_.reset();
    if (!bus_thread_ && ((bus_ && tramixLigado_) || envioHistoricos_)) {
      passo = "Ativar Servidor Tramix";
      TConexaoSrvBus conexao;
      // The direct connection needs BUS switched on. With TipoConexao "RO" but only
      // ENVIO_HISTORICOS on, RO is false and the thread works over ActiveMQ.
      conexao.RO = bus_ && tipoConexao_ == "RO";
      conexao.Url = url_;
      conexao.Servico = servicoBus_;
      log_->Adicionar(!bus_        ? std::string("Ativar Servidor Controle Visitas - ActiveMQ")
                      : conexao.RO ? "Ativar Servidor Tramix - " + url_
                                   : std::string("Ativar Servidor Tramix - ActiveMQ"),
                      false, {}, stDebug);
      bus_thread_ = std::make_shared<ThreadBus>(
          gerente_, *log_, [this] { return servidorTramixLigado_; }, conexao);
    }
    if (!distribuidor_) {
      passo = "Criando thrProcessarHistorico";
      log_->Adicionar(passo, false, {}, stDebug);
      // The distributor calls this later, from getThread, with its own lock held. It must
      // therefore not call back into the distributor; Contexto and Servicos take no lock, so no
      // lock order arises between the two classes.
      distribuidor_ = std::make_shared<TDistribuidorHistoricoVeiculos>(maximoThreads_, [this](int32_t numero) {
        log_->AdicionarFmt(" |-> Criando thread: %.2d", false, stDebug, numero);
        auto w = std::make_shared<TProcessarHistorico>(numero, Contexto(), Servicos(), 333);
        w->Iniciar();
        return w;
      });
    }
    if (!cmd_ || cmd_->Encerrado()) {
      passo = "Criando thrProcessarCMD_DBC";
      cmd_ = std::make_shared<TProcessarCMD_DBC>(Contexto(), 1000);
      cmd_->Iniciar();
    }
    if (!envio_ || envio_->Encerrado()) {
      passo = "Criando thrProcessarEnvioComandos";
      std::weak_ptr<TProcessarCMD_DBC> cmd = cmd_;
      envio_ = std::make_shared<TProcessarEnvioComandos>(
          Contexto(),
          [this](const TipoGeoReferenciamento_Intf::TComandoDispositivo& c) {
            std::shared_ptr<TProcessarCMD_DBC> s;
            {
              // cmd_ is looked up at each command because LigarServidor may have replaced the
              // thread since this callback was made. When there is none, the command is dropped.
              std::lock_guard g2(mRefs_);
              s = cmd_;
            }
            if (s) s->EnviarComandoDBC(c);
          },
          0);
      envio_->Iniciar();
    }
    passo = "Gerenciamento ActiveMQ";
    if (opcoes_.IniciarBroker && !vigiaIniciada_) {
      log_->Adicionar("Iniciando Gerenciamento ActiveMQ", false, {}, stDebug);
      gerente_.DefinirLacoPrincipal(&io_);
      // This failure is caught here so that the watch below is started all the same.
      // vigiaIniciada_ is then set either way, so this block runs once and later steps do not
      // repeat the start.
      try {
        gerente_.IniciarGerenciamentoComunicacao(configStomp_);
      } catch (const std::exception& e) {
        log_->AdicionarErroCritico(&e, "LigarServidor.Iniciar Gerenciamento ActiveMQ", false);
      }
      gerente_.IniciarVigia(io_, configStomp_);
      vigiaIniciada_ = true;
      log_->Adicionar(std::string("Gerenciamento ActiveMQ ") + (gerente_.GerenciamentoIniciado() ? "Ok" : "Falhou"),
                      false, {}, stError);
    }
    passo = "Carregando ListaGMT";
    // Asked once per run. While broker management is not up the flag stays false and the next step
    // tests again.
    if (!gmtPedido_ && vigiaIniciada_ && gerente_.GerenciamentoIniciado()) {
      for (const char* d :
           {"AvlQuorel", "CanQuorel", "MifareQuorel", "APCQuorel", "RfidQuorel", "SerialQuorel", "TecladoQuorel"})
        gerente_.Canal().EnviarMensagemServidores("", d, "PedirListaHorarioGMT", "");
      gmtPedido_ = true;
    }
  } catch (const std::exception& e) {
    erro = true;
    log_->AdicionarErroCritico(&e, "LigarServidor." + passo, false);
  }
  ++passos_;
  // Every step schedules the next, after success or failure, which is what gets ended threads
  // replaced during normal running. Only the interval differs.
  AgendarPasso(erro ? opcoes_.IntervaloPassoFalho : opcoes_.IntervaloPasso);
}

void TdmPrincipal::ProcessarHistorico(TPacoteHistorico pacote) {
  // Runs inside the packets' hand-over order: a failure here is logged, never raised to the
  // handler whose turn happens to run it. The message is then left unacknowledged.
  const std::string ns = pacote.Pacote ? pacote.Pacote->NumeroSerie : std::string();
  try {
    auto d = Distribuidor();
    if (!d) throw EExternalException("Distribuidor de históricos ainda não iniciado");
    d->getThread(ns)->ProcessarHistorico(std::move(pacote));
  } catch (const std::exception& e) {
    // A packet that never reached a worker still carries its Conclusao here. The cast relies on
    // that pointer always being a TConclusaoMensagem.
    if (pacote.Conclusao) static_cast<TConclusaoMensagem*>(pacote.Conclusao.get())->MarcarFalha();
    log_->AdicionarErroCritico(&e, "TDistribuidorHistoricoVeiculos.ProcessarHistorico [" + ns + "]", false);
  }
}

// Returns 0 while there is no distributor, -1 on failure, and otherwise the code drawn from the
// generator. Callers must tell these three apart.
int64_t TdmPrincipal::InserirBaixaHistorico(TSolicitacaoBaixaHist solicitacao) {
  auto d = Distribuidor();
  if (!d) return 0;
  try {
    const std::string ns = solicitacao.NumeroSerie;
    d->getThread(ns)->AdicionarComandoPendente(std::move(solicitacao));
    return getCodigoComandoDispositivo();
  } catch (const std::exception& ex) {
    log_->AdicionarErroCritico(&ex, "InserirBaixaHistorico [" + solicitacao.NumeroSerie + "]", false);
    return -1;
  }
}

// One connection, made on first use, serves every caller; mCodigo_ lets them in one at a time.
// Returns -1 once shutdown has begun or when the database fails.
int64_t TdmPrincipal::getCodigoComandoDispositivo() {
  if (fechando_) return -1;
  std::lock_guard g(mCodigo_);
  std::unique_ptr<TTransacao> tra;
  try {
    if (!bdCodigo_) bdCodigo_ = dbd::CriarDatabase(configBanco_, log_.get());
    tra = dbd::CriarConexao(*bdCodigo_);
    const int64_t codigo = bdCodigo_->ProximoValorGerador(*tra, "GEN_COMANDOS_DISPOSITIVOS", 1);
    tra->Commit();
    return codigo;
  } catch (const std::exception& e) {
    dbd::ReverterTransacao(tra.get());
    // The transaction runs on bdCodigo_, so it has to be destroyed before the connection is.
    tra.reset();
    bdCodigo_.reset();  // made again at the next request
    log_->AdicionarErroCritico(&e, "getCodigoComandoDispositivo.GEN_COMANDOS_DISPOSITIVOS", false);
    return -1;
  }
}

void TdmPrincipal::RegistrarFinalizacaoBHR(const std::string& numeroSerie, int64_t codigo) {
  if (auto e = EnvioComandos()) e->RegistrarFinalizacaoBHR(numeroSerie, codigo);
}

void TdmPrincipal::AtualizarVeiculos() {
  log_->Adicionar("Notificar AtualizarVeiculos", false, {}, stDebug);
  if (auto d = Distribuidor()) d->AtualizarListaVeiculos();
}

// With forcar the replicado argument is ignored: only the exception list is read again, under the
// flag as it stands. Without it, a call that changes nothing returns at once.
void TdmPrincipal::AtualizarReplicacao(bool replicado, bool forcar) {
  if (!forcar && replicado == replicado_.load()) return;
  if (!forcar) replicado_ = replicado;
  ArquivoIni ini(opcoes_.Pasta / (opcoes_.Programa + ".dat"));
  {
    std::lock_guard g(mIgnorados_);
    ignorados_.clear();
    if (replicado_) {
      const long long total = ini.LerInteiro("IGNORADOS", "TOTAL", 0, true);
      if (!ini.ExisteChave("IGNORADOS", "DISPOSITIVO_0")) ini.GravarTexto("IGNORADOS", "DISPOSITIVO_0", "");
      for (long long i = 0; i < total; ++i)
        if (auto s = ini.LerTexto("IGNORADOS", "DISPOSITIVO_" + std::to_string(i), ""); !s.empty())
          if (std::find(ignorados_.begin(), ignorados_.end(), s) == ignorados_.end()) ignorados_.push_back(s);
    }
  }
  ini.SalvarSeModificado();
}

// Only takes the old thread away; the next LigarServidor step creates one with the new settings if
// they call for it. Unchanged settings return early, leaving the thread running and the file
// untouched.
void TdmPrincipal::AplicarConexaoBus(bool ligado, const std::string& tipo, const std::string& url) {
  std::shared_ptr<ThreadBus> antiga;
  {
    std::lock_guard g(mRefs_);
    if (ligado == tramixLigado_ && tipo == tipoConexao_ && url == url_) return;
    tramixLigado_ = ligado;
    tipoConexao_ = tipo;
    url_ = url;
    antiga.swap(bus_thread_);
  }
  if (antiga) log_->Adicionar("Terminar ThreadServidorBus", false, {}, stDebug);
  // Released outside mRefs_, so that if this is the last reference its destruction does not block
  // the others who need the lock.
  antiga.reset();  // a handler still holding it lets it end when done
  ArquivoIni ini(opcoes_.Pasta / (opcoes_.Programa + ".dat"));
  ini.GravarBooleano("ServidorProcessosTramix", "ligado", ligado);
  ini.GravarTexto("ServidorProcessosTramix", "TipoConexao", tipo);
  ini.GravarTexto("ServidorProcessosTramix", "url", url);
  ini.Salvar();
}

std::shared_ptr<TProcessarCMD_DBC> TdmPrincipal::CMD() {
  std::lock_guard g(mRefs_);
  return cmd_;
}

// Origins are bits, gathered until a second passes without a new call. AVL (1) and then DBC (2)
// half a second later give 3 and a single line, "AVL & DBC". The timer is touched only on the
// io_context, since asio timers may not be used from several threads at once.
void TdmPrincipal::TestarConexao(int origem) {
  testePendente_ |= origem;
  asio::post(io_, [this] {
    tmrTestConex_.expires_after(std::chrono::milliseconds(1000));
    tmrTestConex_.async_wait([this](const std::error_code& ec) {
      if (ec) return;
      const int m = testePendente_.exchange(0);
      const char* t = m == 1 ? "AVL" : m == 2 ? "DBC" : m == 3 ? "AVL & DBC" : "Desconhecido";
      log_->AdicionarFmt("Conexão vinda de %s às %s - Ok", false, stError, t, DateTimeToStrSec(plataforma::Agora()));
    });
  });
}

// Posted to the io_context, where LigarServidor also runs, because both work on configStomp_ and
// vigiaIniciada_. The shutdown flag is tested inside, as Parar may have run between the post and
// its turn.
void TdmPrincipal::AplicarConfiguracoesGerais() {
  asio::post(io_, [this] {
    if (fechando_) return;
    try {
      auto v = TomarConfiguracoesGerais({log_.get()}, configStomp_);
      if (!v) return;
      if (v->Replicado != replicado_.load()) {
        replicado_ = v->Replicado;
        ArquivoIni ini(opcoes_.Pasta / (opcoes_.Programa + ".dat"));
        std::lock_guard g(mIgnorados_);
        ignorados_.clear();
        const long long total = ini.LerInteiro("IGNORADOS", "TOTAL", 0);
        for (long long i = 0; i < total; ++i)
          if (auto ns = ini.LerTexto("IGNORADOS", "DISPOSITIVO_" + std::to_string(i), ""); !ns.empty())
            ignorados_.push_back(ns);
      }
      logLeitor_->SetLogLevel(v->LogAMQ);
      logEscritor_->SetLogLevel(v->LogAMQ);
      // Before LigarServidor has started the broker link there is no running manager to change, so
      // only the log levels are set here.
      if (vigiaIniciada_) {
        gerente_.AplicarAlteracaoGerenteComunicacao(configStomp_, v->LogAMQ);
        gerente_.IniciarVigia(io_, configStomp_);
      }
    } catch (const std::exception& e) {
      log_->AdicionarErroCritico(&e, "AplicarConfiguracoesGerais", false);
    }
  });
}

void TdmPrincipal::Parar() {
  // The exchange lets the first call through and makes later ones return, so the destructor may
  // follow an explicit Parar.
  if (fechando_.exchange(true)) return;
  tmrLigaServidor_.cancel();
  tmrTestConex_.cancel();
  if (vigiaIniciada_) gerente_.Encerrar();
  dbd::DefinirCanalNotificacoes(nullptr);
  std::shared_ptr<TDistribuidorHistoricoVeiculos> d;
  std::shared_ptr<ThreadBus> b;
  std::shared_ptr<TProcessarCMD_DBC> c;
  std::shared_ptr<TProcessarEnvioComandos> e;
  {
    // The references are taken out under the lock but the threads are stopped after it is
    // released. Workers that are finishing still call EnvioComandos and Bus, which need mRefs_;
    // waiting for them with it held would deadlock. From here on those calls give them an empty
    // pointer.
    std::lock_guard g(mRefs_);
    d.swap(distribuidor_);
    b.swap(bus_thread_);
    c.swap(cmd_);
    e.swap(envio_);
  }
  // Stopped from the source onwards: the workers feed the command sender, and the sender feeds the
  // DBC thread.
  if (d) d->Finalizar();
  b.reset();
  if (e) e->EncerrarThread();
  if (c) c->EncerrarThread();
  {
    std::lock_guard g(mCodigo_);
    bdCodigo_.reset();
  }
  // Last, so that threads still winding down above can reach this object through dmPrincipal().
  gDM = nullptr;
}

}  // namespace hist
