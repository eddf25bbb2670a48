#include "servidores/dbdispositivos/uDMPrincipal.h"

#include <asio/post.hpp>

#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uConfiguracoesGerais.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/ini.h"
#include "servidores/dbdispositivos/uNotificacoes.h"
#include "servidores/dbdispositivos/uProcessarAlarmes.h"
#include "servidores/dbdispositivos/uProcessarMensagens.h"
#include "servidores/dbdispositivos/uProcessarMacrosConsulta.h"
#include "servidores/dbdispositivos/uProcessarMacrosInformarDados.h"
#include "servidores/dbdispositivos/uProcessarMacrosInserirBaixa.h"
#include "servidores/dbdispositivos/uProcessarEstatistico.h"
#include "servidores/dbdispositivos/uProcessarSolicitacoesDBD.h"
#include "servidores/dbdispositivos/uListaMotoristasDispositivos.h"
#include "servidores/dbdispositivos/uProcessarAPC.h"
#include "servidores/dbdispositivos/uProcessarCAN.h"
#include "servidores/dbdispositivos/uProcessarIgnicao.h"
#include "servidores/dbdispositivos/uProcessarMifare.h"
#include "servidores/dbdispositivos/uProcessarRFID.h"
#include "servidores/dbdispositivos/uProcessarSerial.h"
#include "servidores/dbdispositivos/uRelatorioFalhas.h"

namespace dbd {

using namespace plataforma::bd;
using plataforma::config::ArquivoIni;

namespace {
std::atomic<TdmPrincipal*> gDM{nullptr};

std::unique_ptr<TNorvaleLogger> NovoLog(const std::string& pasta, const std::string& prefixo, TLogLevel nivel,
                                        int dias) {
  std::string passo;
  auto l = CriarLogger(pasta, prefixo, passo);
  l->SetLogLevel(nivel);
  l->SetMaximoDias(dias);
  return l;
}
}  // namespace

TdmPrincipal* dmPrincipal() { return gDM.load(); }

TdmPrincipal::TdmPrincipal(asio::io_context& io, TOpcoesDM opcoes)
    : io_(io), opcoes_(std::move(opcoes)), tmrLigaServidor_(io), tmrAlarmes_(io), tmrTestConex_(io) {
  log_ = NovoLog("Logs/DBDispositivos/", "LogServidorDB_", stError, 60);
  logCalibracao_ = NovoLog("Logs/DBDispositivos/", "logCalibracaoMobile_", stError, 60);
  logLeitor_ = NovoLog("Logs/ActiveMQ/Leitor/", "log_", stDebug, 15);
  logEscritor_ = NovoLog("Logs/ActiveMQ/Escritor/", "log_", stDebug, 15);
}

TdmPrincipal::~TdmPrincipal() { Parar(); }

void TdmPrincipal::Iniciar() {
  try {
    const auto con = opcoes_.Pasta / (opcoes_.Programa + ".con");
    if (std::filesystem::exists(con)) {
      std::ifstream f(con, std::ios::binary);
      std::stringstream ss;
      ss << f.rdbuf();
      configBanco_.TextoConexao = ss.str();
    }
    std::filesystem::create_directories(opcoes_.Pasta / "Buffer");
    CarregarConfigIni();
    log_->Adicionar(DescreverConexao(configBanco_.TextoConexao), false, {}, stError);
    const ParametrosConexao p = ParametrosConexaoStore(configBanco_);
    estadoBanco_ = std::make_shared<TEstadoBanco>(
        p.Banco, [log = log_.get()](const std::string& linha) { log->Adicionar(linha, false, {}, stError); });
    // A database that is away now is logged once by the state; the workers wait for it.
    TConexaoResiliente teste({p, estadoBanco_});
    if (teste.TentarAbrir())
      log_->Adicionar(fmt::format("Conexão FIB em {} - Usuário [{}] Role [{}]....... Ok", p.Banco, p.Usuario, p.Role),
                      false, {}, stError);
    LerHabilitado();
  } catch (const std::exception& e) {
    log_->AdicionarErroCritico(&e, "TdmPrincipal.DataModuleCreate", false);
  }
  DefinirCanalNotificacoes(&gerente_.Canal());
  gDM = this;
  AgendarPasso(opcoes_.PrimeiroPasso);
}

void TdmPrincipal::CarregarConfigIni() {
  ArquivoIni ini(opcoes_.Pasta / (opcoes_.Programa + ".dat"));
  replicado_ = ini.LerBooleano("Configuracoes", "Replicado", false, true);
  // A replicated store answers VerificarReplicado from its [IGNORADOS] list from the start, not
  // only after a device server asked for the list.
  if (replicado_) CarregarIgnorados(ini);
  long long to = ini.LerInteiro("Configuracoes", "TimeOutTransacao", 10, true);
  configBanco_.TimeOutTransacaoSeg = static_cast<int>(std::clamp<long long>(to, 3, 90));
  configBanco_.Role = ini.LerTexto("Configuracoes", "RoleBD", std::string(kRoleStorePadrao), true);
  // Positions a worker holds before the handlers that bring more wait for it (a database that is
  // away does not make memory grow; with the durable subscription the broker's prefetch of
  // 65,536 unacknowledged messages holds the flow back before this).
  limiteFila_ =
      static_cast<size_t>(std::max<long long>(1024, ini.LerInteiro("Configuracoes", "LimiteFila", 65536, true)));
  tamanhoMaximoMensagem_ = static_cast<size_t>(
      std::max<long long>(1024, ini.LerInteiro("Configuracoes", "TamanhoMaximoMensagem", 1024 * 1024, true)));
  ConfigurarRelatorioFalhas(ini, opcoes_.Pasta / "Logs" / "DBDispositivos", log_.get());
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
  // The decimal separator of the numbers in the units' alarm texts (never the process locale).
  if (const std::string sep = ini.LerTexto("Configuracoes", "SeparadorDecimal", ",", true); sep.size() == 1)
    separadorDecimal_ = sep[0];
  {
    std::lock_guard g(mConfigStomp_);
    usuariosComandos_ =
        ListaUsuariosBroker(ini.LerTexto("ActiveMQ", "UsuariosComandos", std::string(kUsuariosComandosGravador), true));
  }
  tempoOpTempoReal_ = static_cast<uint32_t>(
      std::clamp<long long>(ini.LerInteiro("OpTempoReal", "TempoProcessamentoOpTempoReal", 6000, true), 100, 86400000));
  // On for the store unless its settings say otherwise: positions published while it is down,
  // and those taken but not committed when it dies, come again.
  {
    auto& cp = ConfigPerifericos();
    const long long espera = ini.LerInteiro("Configuracoes", "TempoMaximoEsperaRFID", -1, true);
    cp.TempoMaximoEsperaRFID = espera < 1 || espera > 30 ? 1 : static_cast<int>(espera);
    cp.EnvioListaMotoristasMifareRFID = ini.LerBooleano("Configuracoes", "EnvioListaMotoristasMifareRFID", true, true);
    cp.DiasHistoricoSensores = static_cast<int>(
        std::clamp<long long>(ini.LerInteiro("Configuracoes", "DiasHistoricoSensores", 90, true), 1, 36500));
  }
  configStomp_.AssinaturaDuravel = ini.LerTexto("ActiveMQ", "AssinaturaDuravel", "T", true) == "T";
  configStomp_.Aplicacao = kAplicacao;
  configStomp_.TempoEspera = 300;
  configStomp_.LogLeitor = logLeitor_.get();
  configStomp_.LogEscritor = logEscritor_.get();
  configStomp_.ClasseProcessarLeitura = ClasseProcessarSolicitacoes<TProcessarSolicitacoesDBD>();
  ini.SalvarSeModificado();
  log_->Adicionar("CarregarConfigIni", false, {}, stDebug);
  logCalibracao_->SetLogLevel(log_->LogLevel());
}

void TdmPrincipal::LerHabilitado() {
  ArquivoIni ini(opcoes_.Pasta / "ConfigNorvaleServers.dat");
  auto sw = [&](const char* k) { return ini.LerTexto("HABILITADO", k, "F") == "T"; };
  habilitado_.Teclado = sw("Teclado");
  habilitado_.MACRO_V1 = sw("MACRO_V1");
  habilitado_.ALARME_V1 = sw("ALARME_V1");
  habilitado_.Estatistico_TR = sw("Estatistico_TR");
  habilitado_.CAN = sw("CAN");
  habilitado_.Mifare = sw("Mifare");
  habilitado_.APC = sw("APC");
  habilitado_.RFID = sw("RFID");
  habilitado_.Serial = sw("Serial");
  habilitado_.Mobile = sw("Mobile");
  if (!ini.ExisteChave("HABILITADO", "BUS")) {
    ini.GravarTexto("HABILITADO", "BUS", "F");
    try {
      ini.Salvar();
    } catch (const std::exception& e) {  // the switch is read as off all the same
      log_->Adicionar(std::string("ConfigNorvaleServers.dat não gravado: ") + e.what(), false, {}, stError);
    }
  }
}

TContextoProcessar TdmPrincipal::Contexto() {
  TContextoProcessar c;
  c.Banco = configBanco_;
  c.LogPrincipal = log_.get();
  c.AoTerminar = [this](TProcessar* p) { AoTerminarProcessar(p); };
  c.EstadoBanco = estadoBanco_;
  c.LimiteFila = limiteFila_;
  return c;
}

void TdmPrincipal::AoTerminarProcessar(TProcessar* p) {
  // Runs on the ending worker's thread: the reference is cleared on the main loop, so that the
  // worker is never destroyed by its own thread.
  asio::post(io_, [this, p] {
    if (!fechando_) Registro().Remover(p);
    if (!fechando_) Registro().RemoverAlarmesEMensagens(p);
    if (!fechando_) Perifericos().Remover(p);
    if (auto m = Registro().MacrosConsulta(); !fechando_ && m && m.get() == p)
      Registro().Definir(std::shared_ptr<TProcessarMacrosConsulta>());
    if (auto m = Registro().MacrosInformarDados(); !fechando_ && m && m.get() == p)
      Registro().Definir(std::shared_ptr<TProcessarMacrosInformarDados>());
    if (auto m = Registro().MacrosInserirBaixa(); !fechando_ && m && m.get() == p)
      Registro().Definir(std::shared_ptr<TProcessarMacrosInserirBaixa>());
  });
}

template <class T, class R>
bool TdmPrincipal::CriarSeFaltar(const char* nome, std::shared_ptr<R> atual, uint32_t espera) {
  if (atual && !atual->Encerrado()) return false;
  if (atual) Registro().Remover(atual.get());
  std::this_thread::sleep_for(opcoes_.PausaEntreCriacoes);
  log_->Adicionar(std::string("Criando ") + nome, false, {}, stDebug);
  auto p = std::make_shared<T>(Contexto(), espera);
  Registro().Definir(std::shared_ptr<R>(p));
  p->Iniciar();
  return true;
}

void TdmPrincipal::AgendarPasso(std::chrono::milliseconds atraso) {
  tmrLigaServidor_.expires_after(atraso);
  tmrLigaServidor_.async_wait([this](const std::error_code& ec) {
    if (!ec && !fechando_) LigarServidor();
  });
}

void TdmPrincipal::LigarServidor() {
  bool erro = false;
  std::string etapa = "Criar Processadores";
  try {
    auto& r = Registro();
    DeclararDesligados();
    CriarSeFaltar<TProcessarPeriodico>("thrProcessarPeriodico", r.Periodico(), 1000);
    if (habilitado_.Teclado)
      CriarSeFaltar<TProcessarCalibrarHodometro>("thrProcessarCalibrarHodometro", r.CalibrarHodometro(), 0);
    CriarSeFaltar<TProcessarDadosTempoReal>("thrProcessarDadosTempoReal", r.TempoReal(), 0);
    if (habilitado_.Teclado) CriarSeFaltar<TProcessarLocalizacao>("thrProcessarLocalizacao", r.Localizacao(), 0);
    CriarSeFaltar<TProcessarCMD_DBC>("thrProcessarCMD_DBC", r.CMD(), 1000);
    CriarSeFaltar<TProcessarEnvioComandos>("thrProcessarEnvioComandos", r.EnvioComandos(), 0);
    CriarSeFaltar<TProcessarAlarmes_V2>("thrProcessarAlarmes_V2", r.AlarmesV2(), 1000);
    if (habilitado_.ALARME_V1) CriarSeFaltar<TProcessarAlarmes>("thrProcessarAlarmes", r.Alarmes(), 0);
    if (habilitado_.Teclado) CriarSeFaltar<TProcessarMensagens>("thrProcessarMensagens", r.Mensagens(), 0);
    if (habilitado_.Teclado || habilitado_.Mobile)
      CriarSeFaltar<TProcessarMacrosConsulta>("thrProcessarMacrosConsulta", r.MacrosConsulta(), 0);
    if (habilitado_.Teclado || habilitado_.Mobile)
      CriarSeFaltar<TProcessarMacrosInformarDados>("thrProcessarMacros2", r.MacrosInformarDados(), 0);
    if (habilitado_.Teclado && habilitado_.MACRO_V1)
      CriarSeFaltar<TProcessarMacrosInserirBaixa>("thrProcessarMacros1", r.MacrosInserirBaixa(), 0);
    CriarSeFaltar<TProcessarEstatistico>("thrProcessarEstatistico", r.Estatistico(), 1000);
    if (habilitado_.Estatistico_TR)
      CriarSeFaltar<TProcessarEstatisticoOpTempoReal>("thrProcessarEstatisticoOpTempoReal", r.EstatisticoOpTempoReal(),
                                                      tempoOpTempoReal_);
    CriarPerifericos();
    etapa = "Gerenciamento ActiveMQ";
    if (opcoes_.IniciarBroker) VerificarBroker();
    if (primeiroPasso_) {
      primeiroPasso_ = false;
      AgendarAlarmes();
    }
  } catch (const std::exception& e) {
    erro = true;
    log_->AdicionarErroCritico(&e, "LigarServidor." + etapa, false);
  }
  ++passos_;
  AgendarPasso(erro ? opcoes_.IntervaloPassoFalho : opcoes_.IntervaloPasso);
}

void TdmPrincipal::DeclararDesligados() {
  // The same switches as the making of the workers below: what they switch off is a decision,
  // and its data is acknowledged and counted; every other worker's data waits for it.
  auto& r = Registro();
  const auto& h = habilitado_;
  auto motivo = [](bool ligado, const char* nome, const char* regra) {
    return ligado ? std::string() : fmt::format("processador {} desligado ({})", nome, regra);
  };
  r.DefinirDesligado<TProcessarCalibrarHodometro>(
      motivo(h.Teclado, "thrProcessarCalibrarHodometro", "[HABILITADO] Teclado = F"));
  r.DefinirDesligado<TProcessarLocalizacao>(motivo(h.Teclado, "thrProcessarLocalizacao", "[HABILITADO] Teclado = F"));
  r.DefinirDesligado<TProcessarAlarmes>(motivo(h.ALARME_V1, "thrProcessarAlarmes", "[HABILITADO] ALARME_V1 = F"));
  r.DefinirDesligado<TProcessarMensagens>(motivo(h.Teclado, "thrProcessarMensagens", "[HABILITADO] Teclado = F"));
  r.DefinirDesligado<TProcessarMacrosConsulta>(
      motivo(h.Teclado || h.Mobile, "thrProcessarMacrosConsulta", "[HABILITADO] Teclado = F e Mobile = F"));
  r.DefinirDesligado<TProcessarMacrosInformarDados>(
      motivo(h.Teclado || h.Mobile, "thrProcessarMacros2", "[HABILITADO] Teclado = F e Mobile = F"));
  r.DefinirDesligado<TProcessarMacrosInserirBaixa>(
      motivo(h.Teclado && h.MACRO_V1, "thrProcessarMacros1", "[HABILITADO] Teclado = F ou MACRO_V1 = F"));
  r.DefinirDesligado<TProcessarEstatisticoOpTempoReal>(
      motivo(h.Estatistico_TR, "thrProcessarEstatisticoOpTempoReal", "[HABILITADO] Estatistico_TR = F"));
}

void TdmPrincipal::VerificarBroker() {
  // The first pass starts the broker connection here and now, so that its result is known in
  // this pass; from then on the manager's watchdog keeps it up (it starts again what stopped),
  // and each pass reports a change of state. The settings are announced each time the
  // connection is (back) up.
  if (!vigiaIniciada_) {
    log_->Adicionar("Iniciando Gerenciamento ActiveMQ", false, {}, stDebug);
    TConfigServidoresStomp config;
    {
      std::lock_guard g(mConfigStomp_);
      config = configStomp_;
    }
    gerente_.DefinirLacoPrincipal(&io_);
    try {
      gerente_.IniciarGerenciamentoComunicacao(config);
    } catch (const std::exception& e) {
      log_->AdicionarErroCritico(&e, "LigarServidor.Iniciar Gerenciamento ActiveMQ", false);
    }
    gerente_.IniciarVigia(io_, config);
    vigiaIniciada_ = true;
  } else if (!gerente_.GerenciamentoIniciado() && brokerOk_) {
    log_->Adicionar("Iniciando Gerenciamento ActiveMQ", false, {}, stDebug);
  }
  const bool ok = gerente_.GerenciamentoIniciado();
  if (ok == brokerOk_ && brokerRelatado_) return;
  brokerRelatado_ = true;
  brokerOk_ = ok;
  if (ok) EnviarConfiguracoesGerais();
  log_->Adicionar(std::string("Gerenciamento ActiveMQ ") + (ok ? "Ok" : "Falhou"), false, {}, stError);
}

void TdmPrincipal::AgendarAlarmes() {
  tmrAlarmes_.expires_after(std::chrono::milliseconds(1000));
  tmrAlarmes_.async_wait([this](const std::error_code& ec) {
    if (ec || fechando_) return;
    if (AlarmesNovos.exchange(false)) ProcessarAlarmesNovos();
    Registro().RelatarDescartados(*log_, opcoes_.IntervaloDescartes);
    AgendarAlarmes();
  });
}

void TdmPrincipal::Parar() {
  if (fechando_.exchange(true)) return;
  tmrLigaServidor_.cancel();
  tmrAlarmes_.cancel();
  tmrTestConex_.cancel();
  // A handler waiting for room in the periodic queue (the database away) must not hold up the
  // broker's stop: the queue closes, and what it holds is left unacknowledged for the next start.
  if (auto p = Registro().Periodico()) Registro().Remover(p.get());
  if (vigiaIniciada_) gerente_.Encerrar();
  DefinirCanalNotificacoes(nullptr);
  // The statistics workers are not in the registry's list: stopped and dropped here.
  for (std::shared_ptr<TProcessar> p : {std::shared_ptr<TProcessar>(Registro().Estatistico()),
                                        std::shared_ptr<TProcessar>(Registro().EstatisticoOpTempoReal())})
    if (p) p->Finalizar();
  for (auto& p : Registro().AlarmesEMensagens()) p->Finalizar();
  if (auto m = Registro().MacrosConsulta()) m->Finalizar();
  if (auto m = Registro().MacrosInformarDados()) m->Finalizar();
  if (auto m = Registro().MacrosInserirBaixa()) m->Finalizar();
  for (auto& p : Perifericos().Todos()) p->Finalizar();
  for (auto& p : Registro().Todos()) p->Finalizar();
  for (auto& p : Registro().Todos()) p->AguardarTermino();
  for (auto& p : Registro().AlarmesEMensagens()) p->AguardarTermino();
  Registro().LimparAlarmesEMensagens();
  for (std::shared_ptr<TProcessar> p : {std::shared_ptr<TProcessar>(Registro().Estatistico()),
                                        std::shared_ptr<TProcessar>(Registro().EstatisticoOpTempoReal())})
    if (p) p->AguardarTermino();
  Registro().Definir(std::shared_ptr<TProcessarEstatistico>());
  Registro().Definir(std::shared_ptr<TProcessarEstatisticoOpTempoReal>());
  if (auto m = Registro().MacrosConsulta()) m->AguardarTermino();
  Registro().Definir(std::shared_ptr<TProcessarMacrosConsulta>());
  if (auto m = Registro().MacrosInformarDados()) m->AguardarTermino();
  Registro().Definir(std::shared_ptr<TProcessarMacrosInformarDados>());
  if (auto m = Registro().MacrosInserirBaixa()) m->AguardarTermino();
  Registro().Definir(std::shared_ptr<TProcessarMacrosInserirBaixa>());
  for (auto& p : Perifericos().Todos()) p->AguardarTermino();
  Perifericos().Limpar();
  Registro().RelatarDescartados(*log_, opcoes_.IntervaloDescartes, true);
  Registro().Limpar();
  gDM = nullptr;
}

void TdmPrincipal::ProcessarAlarmesNovos() {
  try {
    uFuncoesServProcessos::NovosAlarmes();
  } catch (const std::exception& e) {
    log_->AdicionarErroCritico(&e, "ProcessarAlarmesNovos.Notificar novos Alarmes", false);
  }
}

void TdmPrincipal::TestarConexao(int origem) {
  testePendente_ |= origem;
  asio::post(io_, [this] {
    tmrTestConex_.expires_after(std::chrono::milliseconds(1000));
    tmrTestConex_.async_wait([this](const std::error_code& ec) {
      if (ec) return;
      const int t = testePendente_.exchange(0);
      const char* texto = t == 1 ? "AVL" : t == 2 ? "DBC" : t == 3 ? "AVL & DBC" : "Desconhecido";
      log_->AdicionarFmt("Conexão vinda de %s às %s - Ok", false, stError, texto,
                         DateTimeToStrSec(plataforma::Agora()));
    });
  });
}

void TdmPrincipal::EnviarConfiguracoesGerais() {
  std::string ip;
  int32_t porta;
  {
    std::lock_guard g(mConfigStomp_);
    ip = configStomp_.Ip;
    porta = configStomp_.Porta;
  }
  try {
    gerente_.Canal().SolicitarInformacao(
        "", "GerenciadorServicoApp", "InformarConfiguracoesGerais",
        {"Log", "HostAMQ", "PortaAMQ", "LogAMQ", "Replicado"},
        {contrato::Variant(static_cast<int32_t>(log_->LogLevel())), contrato::Variant(ip), contrato::Variant(porta),
         contrato::Variant(static_cast<int32_t>(logEscritor_->LogLevel())), contrato::Variant(replicado_.load())});
  } catch (const std::exception& e) {
    log_->AdicionarErroCritico(&e, "EnviarConfiguracoesGerais", false);
  }
}

void TdmPrincipal::AplicarConfiguracoesGerais() {
  // The framework stored the new general settings; the store applies them: its log levels, the
  // replication flag, and the broker host, port and log level, which go on to the running
  // reader and writer (they reconnect when host or port changed) and to the next start.
  try {
    TConfigServidoresStomp config;
    std::optional<TConfigGeral::TValores> v;
    {
      std::lock_guard g(mConfigStomp_);
      v = TomarConfiguracoesGerais({log_.get(), logCalibracao_.get()}, configStomp_);
      config = configStomp_;
    }
    if (!v) return;
    AtualizarListaIgnorados(v->Replicado, false);
    logLeitor_->SetLogLevel(v->LogAMQ);
    logEscritor_->SetLogLevel(v->LogAMQ);
    gerente_.AplicarAlteracaoGerenteComunicacao(config, v->LogAMQ);
    // The watchdog starts again from the new address too.
    asio::post(io_, [this, config] {
      if (!fechando_ && vigiaIniciada_) gerente_.IniciarVigia(io_, config);
    });
  } catch (const std::exception& e) {
    log_->AdicionarErroCritico(&e, "AplicarConfiguracoesGerais", false);
  }
}

// ------------------------------------------------------------------------------------------------
// Lookups

namespace {
constexpr std::chrono::seconds kPrazoConsulta{5};
}

std::unique_ptr<TConexaoResiliente> TdmPrincipal::NovaConexaoConsulta() {
  return std::make_unique<TConexaoResiliente>(
      TConexaoResiliente::Opcoes{ParametrosConexaoStore(configBanco_), estadoBanco_});
}

template <class F>
void TdmPrincipal::ExecutarConsulta(std::unique_ptr<TConexaoResiliente>& conexao, F&& trabalho) {
  if (!conexao) conexao = NovaConexaoConsulta();
  conexao->Executar(
      [&](TBancoDados& banco) {
        trabalho(banco);
        return 0;
      },
      {}, std::chrono::steady_clock::now() + kPrazoConsulta);
}

std::unique_ptr<DBDispositivos_Intf::ListaAVLBD> TdmPrincipal::ListaNumeroSerieAVL(const std::string& identificador) {
  auto lista = std::make_unique<DBDispositivos_Intf::ListaAVLBD>();
  std::lock_guard g(mListaStatus_);
  std::string passo = "Criar nova conexão";
  try {
    ExecutarConsulta(bdListaStatus_, [&](TBancoDados& banco) {
      lista = std::make_unique<DBDispositivos_Intf::ListaAVLBD>();  // a try again starts over
      passo = "Iniciar Transação";
      auto tra = CriarConexao(banco);
      passo = "Parametrizar e Abrir";
      TComando q(*tra,
                 "SELECT DISTINCT D.NUMERO_SERIE FROM DISPOSITIVOS D JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = "
                 "D.CODIGOTIPODISPOSITIVO WHERE D.APAGADO = 'F' AND TD.IDENTIFICADOR = :IDENTIFICADOR AND "
                 "D.NUMERO_SERIE STARTING WITH 'A00'");
      q.SetString("IDENTIFICADOR", identificador);
      q.Executar();
      passo = "Montar Lista";
      while (q.Proximo()) lista->Add(q.Campo(0u).AsString());
      passo = "Commit";
      tra->Commit();
    });
  } catch (const std::exception& e) {
    if (!ErroDeConexao(e)) log_->AdicionarErroCritico(&e, "ListaNumeroSerieAVL." + passo, false);
  }
  return lista;
}

int TdmPrincipal::StatusComandoBaixa(int64_t codigo, int codigoDispositivo, const std::string& tipoComando) {
  int resultado = 2;
  std::lock_guard g(mListaStatus_);
  std::string passo = "Criar nova conexão";
  try {
    ExecutarConsulta(bdListaStatus_, [&](TBancoDados& banco) {
      resultado = 2;
      auto tra = CriarConexao(banco);
      passo = "Abrir";
      TComando q(*tra,
                 "SELECT STATUS, RESULTADO FROM COMANDOS_DISPOSITIVOS WHERE CODIGO >= :CODIGO AND CODIGODISPOSITIVO = "
                 ":CODIGODISPOSITIVO AND RESPOSTACOMANDO = :RESPOSTACOMANDO");
      q.SetInt64("CODIGO", codigo);
      q.SetInteger("CODIGODISPOSITIVO", codigoDispositivo);
      q.SetString("RESPOSTACOMANDO", tipoComando);
      q.Executar();
      passo = "Ler";
      while (q.Proximo()) {
        const std::string st = q.Campo(0u).AsString();
        if (st != "X" && st != "F") {
          resultado = 0;
          q.Fechar();
          break;
        }
        resultado = q.Campo(1u).AsString().empty() ? 1 : 2;
      }
      passo = "Commit";
      tra->Commit();
    });
  } catch (const std::exception& e) {
    if (!ErroDeConexao(e)) log_->AdicionarErroCritico(&e, "StatusComandoBaixa." + passo, false);
  }
  return resultado;
}

std::unique_ptr<DBDispositivos_Intf::TMacros_Veiculo> TdmPrincipal::BuscaVeiculoMacro(const std::string& numeroSerie) {
  auto r = std::make_unique<DBDispositivos_Intf::TMacros_Veiculo>();
  std::lock_guard g(mMacro_);
  log_->AdicionarFmt("TdmPrincipal.BuscaVeiculoMacro = %s", false, stDebug, numeroSerie);
  for (auto& c : cacheMacro_)
    if (c->NumeroSerie == numeroSerie) {
      r->Assign(*c);
      return r;
    }
  try {
    ExecutarConsulta(bdMacro_, [&](TBancoDados& banco) {
      auto tra = CriarConexao(banco);
      // The operation is reached through the control group's operation-technology link:
      // GRUPOSCONTROLE_VEICULOS.CODIGOOPERACOES holds OPERACOES_TECNOLOGIA.CODIGO.
      TComando q(*tra,
                 "SELECT AVL.NUMERO_SERIE, D.CODIGO, VD.CODIGOVEICULO, OT.CODIGOOPERACOES, TD.IDENTIFICADOR "
                 "FROM VEICULOS_DISPOSITIVOS VD "
                 "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
                 "JOIN DISPOSITIVOS AVL ON AVL.CODIGO = VD.CODIGOAVLS AND AVL.APAGADO = 'F' "
                 "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO "
                 "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA "
                 "LEFT JOIN GRUPOSCONTROLE_VEICULOS GCV ON GCV.CODIGOVEICULO = VD.CODIGOVEICULO "
                 "LEFT JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = GCV.CODIGOOPERACOES "
                 "WHERE VD.REMOVIDO = 'F' AND AVL.NUMERO_SERIE = :NUMERO_SERIE");
      q.SetString("NUMERO_SERIE", numeroSerie);
      q.Executar();
      std::unique_ptr<DBDispositivos_Intf::TMacros_Veiculo> item;
      if (q.Proximo()) {
        item = std::make_unique<DBDispositivos_Intf::TMacros_Veiculo>();
        item->NumeroSerie = q.Campo(0u).AsString();
        item->CodigoDispositivo = q.Campo(1u).AsInteger();
        item->CodigoVeiculo = q.Campo(2u).AsInteger();
        item->CodigoOperacao = q.Campo(3u).AsInteger();
        item->IdentificadorDispositivo = q.Campo(4u).AsString();
        q.Fechar();
      }
      tra->Commit();
      if (item) {
        r->Assign(*item);
        cacheMacro_.push_back(std::move(item));
      }
    });
  } catch (const std::exception& e) {
    if (!ErroDeConexao(e)) log_->AdicionarErroCritico(&e, "TdmPrincipal.BuscaVeiculoMacro", false);
  }
  return r;
}

void TdmPrincipal::AtualizarListaIgnorados(bool replicado, bool forcar) {
  if (!forcar && replicado == replicado_) return;
  if (!forcar) replicado_ = replicado;
  DBDispositivos_Intf::ListaVeiculoCRC lista;
  if (replicado_) {
    ArquivoIni ini(opcoes_.Pasta / (opcoes_.Programa + ".dat"));
    CarregarIgnorados(ini);
    try {
      ini.SalvarSeModificado();
    } catch (const std::exception& e) {  // the list read is used all the same
      log_->Adicionar(std::string("Configurações não gravadas: ") + e.what(), false, {}, stError);
    }
  } else {
    std::lock_guard g(mIgnorados_);
    ignorados_.clear();
  }
  {
    std::lock_guard g(mIgnorados_);
    for (auto& ns : ignorados_) lista.Add().NumeroSerie = ns;
  }
  for (const char* destino :
       {"AvlQuorel", "CanQuorel", "MifareQuorel", "APCQuorel", "RfidQuorel", "SerialQuorel", "TecladoQuorel"}) {
    try {
      gerente_.Canal().SolicitarInformacao("", destino, "ListaIgnorados", lista);
    } catch (const std::exception& e) {
      log_->AdicionarErroCritico(&e, std::string("AtualizarListaIgnorados.") + destino, false);
    }
  }
}

void TdmPrincipal::CarregarIgnorados(ArquivoIni& ini) {
  std::lock_guard g(mIgnorados_);
  ignorados_.clear();
  const long long total = ini.LerInteiro("IGNORADOS", "TOTAL", 0, !ini.ExisteSecao("IGNORADOS"));
  if (!ini.ExisteChave("IGNORADOS", "DISPOSITIVO_0")) ini.GravarTexto("IGNORADOS", "DISPOSITIVO_0", "");
  for (long long i = 0; i < total; ++i) {
    const std::string ns = ini.LerTexto("IGNORADOS", "DISPOSITIVO_" + std::to_string(i), "");
    if (!ns.empty() && std::find(ignorados_.begin(), ignorados_.end(), ns) == ignorados_.end())
      ignorados_.push_back(ns);
  }
}

bool TdmPrincipal::UsuarioComandosAutorizado(const std::string& usuarioBroker) {
  std::lock_guard g(mConfigStomp_);
  return !usuarioBroker.empty() &&
         std::find(usuariosComandos_.begin(), usuariosComandos_.end(), usuarioBroker) != usuariosComandos_.end();
}

bool TdmPrincipal::VerificarReplicado(const std::string& numeroSerie) {
  if (!replicado_) return false;
  std::lock_guard g(mIgnorados_);
  if (ignorados_.empty()) return true;
  return std::find(ignorados_.begin(), ignorados_.end(), numeroSerie) == ignorados_.end();
}

void TdmPrincipal::NotificarAtualizarVeiculos() {
  log_->Adicionar("Notificar AtualizarVeiculos", false, {}, stDebug);
  auto& r = Registro();
  if (auto p = r.Periodico()) p->AtualizarVeiculos();
  if (auto p = r.TempoReal()) p->AtualizarVeiculos();
  if (auto p = r.AlarmesV2()) p->AtualizarVeiculos();
  if (auto p = r.Estatistico()) p->AtualizarVeiculos();
  if (auto p = r.MacrosInformarDados()) p->AtualizarVeiculos();
  if (auto p = r.MacrosInserirBaixa()) p->AtualizarVeiculos();
  Perifericos().AtualizarVeiculos();
  {
    std::lock_guard g(mMacro_);
    cacheMacro_.clear();
  }
  std::lock_guard g(mGMT_);
  marcaGMT_ = 0;
}

std::unique_ptr<DBDispositivos_Intf::TGMT> TdmPrincipal::getListaHorarioGMT() {
  using namespace DBDispositivos_Intf;
  auto gmt = std::make_unique<TGMT>();
  if (fechando_) return gmt;
  std::lock_guard g(mGMT_);
  const TDateTime agora = plataforma::Agora();
  if (cacheGMT_ && std::abs(agora - marcaGMT_) * 24.0 < 25.0) {
    gmt->Assign(*cacheGMT_);
    return gmt;
  }
  std::string passo = "Carregar Empresas";
  try {
    ExecutarConsulta(bdGMT_, [&](TBancoDados& banco) {
      gmt = std::make_unique<TGMT>();  // a try again starts over
      passo = "Carregar Empresas";
      auto tra = CriarConexao(banco);
      TComando empresas(*tra,
                        "SELECT CODIGO, GMT_DEFAULT FROM EMPRESAS WHERE APAGADO = 'F' AND USAR_GMT_OPERACAO = 'F' "
                        "ORDER BY CODIGO");
      TComando fusos(*tra,
                     "SELECT DATAHORA_INI, DATAHORA_FIM, VALOR, CODIGOFORMA FROM FUSOS_HORARIOS WHERE CODIGOEMPRESA = "
                     ":CODIGOEMPRESA AND APAGADO = 'F' ORDER BY DATAHORA_INI NULLS LAST");
      TComando pontos(*tra,
                      "SELECT LATITUDE, LONGITUDE FROM FORMAS_COORDENADAS WHERE CODIGOFORMA = :CODIGOFORMA ORDER BY "
                      "SEQUENCIA");
      empresas.Executar();
      while (empresas.Proximo()) {
        auto& e = gmt->GetListaEmpresas().Add();
        e.Codigo = empresas.Campo(0u).AsInteger();
        e.FusoDefault = static_cast<int32_t>(std::lround(empresas.Campo(1u).AsDouble()));
        passo = "Carregar Fusos";
        fusos.SetInteger("CODIGOEMPRESA", e.Codigo);
        fusos.Executar();
        while (fusos.Proximo()) {
          auto& f = e.GetFusos().Add();
          if (!fusos.Campo(0u).IsNull()) {
            f.DataHoraInicio = fusos.Campo(0u).AsDateTime();
            f.DataHoraFim = fusos.Campo(1u).IsNull() ? 0 : fusos.Campo(1u).AsDateTime();
          }
          f.Fuso = std::atoi(fusos.Campo(2u).AsString().c_str());
          passo = "Carregar Fusos Pontos";
          pontos.SetInteger("CODIGOFORMA", fusos.Campo(3u).AsInteger());
          pontos.Executar();
          while (pontos.Proximo()) {
            auto& ponto = f.GetListaPontos().Add();
            ponto.Latitude = pontos.Campo(0u).AsInteger();
            ponto.Longitude = pontos.Campo(1u).AsInteger();
          }
          pontos.Fechar();
          passo = "Carregar Fusos";
        }
        fusos.Fechar();
        passo = "Carregar Empresas";
      }
      empresas.Fechar();
      passo = "Abrir DataSet - Operacao";
      TComando veiculos(
          *tra,
          "SELECT DISTINCT D.NUMERO_SERIE, E.CODIGO, E.USAR_GMT_OPERACAO, O.HORARIOVERAO_SERVIDOR_INICIO, "
          "O.HORARIOVERAO_SERVIDOR_FIM, O.FUSOHORARIO_OFICIAL, O.FUSOHORARIO_VERAO "
          "FROM DISPOSITIVOS D "
          "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' "
          "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGODISPOSITIVO = D.CODIGO AND VD.REMOVIDO = 'F' "
          "JOIN GRUPOSCONTROLE_VEICULOS GCV ON GCV.CODIGODISPOSITIVO = D.CODIGO AND GCV.CODIGOVEICULO = "
          "VD.CODIGOVEICULO "
          "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = GCV.CODIGOOPERACOES "
          "JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES AND O.APAGADO = 'F' "
          "JOIN EMPRESAS E ON E.CODIGO = O.CODIGOEMPRESA "
          "WHERE D.APAGADO = 'F' ORDER BY D.NUMERO_SERIE");
      veiculos.Executar();
      passo = "Correr DataSet - Operacao";
      while (veiculos.Proximo()) {
        auto& v = gmt->GetListaVeiculos().Add();
        v.NumeroSerie = veiculos.Campo(0u).AsString();
        v.CodigoEmpresa = veiculos.Campo(1u).AsInteger();
        v.UsarGMTOperacao = veiculos.Campo(2u).AsString() == "T";
        if (v.UsarGMTOperacao) {
          v.HorarioVeraoInicioAVL = veiculos.Campo(3u).IsNull() ? 0 : veiculos.Campo(3u).AsDateTime();
          v.HorarioVeraoFimAVL = veiculos.Campo(4u).IsNull() ? 0 : veiculos.Campo(4u).AsDateTime();
          v.FusoHorarioOficial = -veiculos.Campo(5u).AsInteger();
          v.FusoHorarioVerao = -veiculos.Campo(6u).AsInteger();
        }
      }
      veiculos.Fechar();
      passo = "Commitar transação";
      tra->Commit();
    });
    log_->AdicionarFmt("%.2d Horários baseados em Mapas e %.2d veículos carregados", false, stError,
                       static_cast<int>(gmt->GetListaEmpresas().GetCount()),
                       static_cast<int>(gmt->GetListaVeiculos().GetCount()));
    cacheGMT_ = std::make_unique<TGMT>();
    cacheGMT_->Assign(*gmt);
    marcaGMT_ = std::floor(agora) + 1 + 3.0 / 24;
  } catch (const std::exception& e) {
    // A failed read returns what it read, as before; the previous table is kept for the next.
    if (!ErroDeConexao(e)) log_->AdicionarErroCritico(&e, "TdmPrincipal.getListaHorarioGMT." + passo, false);
  }
  return gmt;
}

// The ignition worker always; the peripheral workers by their switches of [HABILITADO].
void TdmPrincipal::CriarPerifericos() {
  auto& r = Perifericos();
  auto criar = [&](const char* nome, auto atual, auto fabricar) {
    if (atual && !atual->Encerrado()) return;
    if (atual) r.Remover(atual.get());
    std::this_thread::sleep_for(opcoes_.PausaEntreCriacoes);
    log_->Adicionar(std::string("Criando ") + nome, false, {}, stDebug);
    auto p = fabricar();
    r.Definir(p);
    p->Iniciar();
  };
  criar("thrProcessarIgnicao", r.Ignicao(), [&] { return std::make_shared<TProcessarIgnicao>(Contexto(), 1000); });
  if (habilitado_.CAN)
    criar("thrProcessarCAN", r.CAN(), [&] { return std::make_shared<TProcessarCAN>(Contexto(), 0); });
  if (habilitado_.RFID)
    criar("thrProcessarRFID", r.RFID(), [&] { return std::make_shared<TProcessarRFID>(Contexto(), 0); });
  if (habilitado_.APC)
    criar("thrProcessarAPC", r.APC(), [&] { return std::make_shared<TProcessarAPC>(Contexto(), 0); });
  if (habilitado_.Serial)
    criar("thrProcessarSerial", r.Serial(), [&] { return std::make_shared<TProcessarSerial>(Contexto(), 0); });
  if (habilitado_.Mifare)
    criar("thrProcessarMifare", r.Mifare(), [&] { return std::make_shared<TProcessarMifare>(Contexto(), 0); });
}

}  // namespace dbd
