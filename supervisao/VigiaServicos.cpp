/*
 * Keeps a set of services in the state the settings ask for, restarts them on a weekly schedule
 * and passes general settings on to the other programs. Iniciar starts one thread that waits,
 * initializes and then runs Ciclo about once a second; service starts and stops happen on that
 * thread, except the memory monitor's stop in Parar. Broker requests do not act on services
 * themselves: they leave a pending record or a flag, which the next cycle picks up, with one
 * semaphore for each kind of record. Broadcasts to the services window work the same way, through
 * flags that stay set until the message is accepted.
 */
#include "supervisao/VigiaServicos.h"

#include <asio/post.hpp>

#include <cmath>
#include <functional>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include "componentes/Utils/uConfiguracoesGerais.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/ServidorNomes_Intf_Remoto.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"

namespace supervisao {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plataforma::config::ArquivoIni;

// The instance that broker requests reach. Iniciar sets it once the logs and semaphores exist;
// Parar and the destructor clear it.
std::atomic<TGrupoTerviaGerenciadorServicos*> TGrupoTerviaGerenciadorServicos::sAtual{nullptr};

namespace {

constexpr const char* kAplicacao = "GerenciadorServicoService";
constexpr const char* kJanela = "GerenciadorServicoApp";
// Also replaces the identifier "PainelServicos" when InicializarGerenciador finds it in the
// settings.
constexpr const char* kTitulo = "Grupo Tervia - Gerenciador de Serviços";

using TRun = TConfigExecuteServers;
using TSwitch = TConfigNorvaleServers;
using TRestart = TConfigRestartServers;

// The execution step's services, in the order they are visited (the socket application after them).
struct TLinhaExecucao {
  const char* Servico;
  // Decides from the execution flags and, in some rows, from the availability flags as well.
  std::function<bool(const TRun&, const TSwitch&)> Ligado;
};
// The first rows look at the execution flag alone; from PalvoxTunelQuorel on, both flags must be
// on. With r.Tunel on and s.Tunel off, the tunnel service is set to off. The array order is the
// order in which the services are switched.
const TLinhaExecucao kExecucao[] = {
    {"PalvoxDBClient", [](const TRun& r, const TSwitch&) { return r.DBClient; }},
    {"PalvoxDBDispositivos", [](const TRun& r, const TSwitch&) { return r.DBDispositivos; }},
    {"PalvoxDBDispositivosHistorico", [](const TRun& r, const TSwitch&) { return r.DBDispositivosHistorico; }},
    {"PalvoxAVLQuorel", [](const TRun& r, const TSwitch&) { return r.ZORO; }},
    {"PalvoxServidorProcessos", [](const TRun& r, const TSwitch&) { return r.ServidorProcessos; }},
    {"frmServicoServidor", [](const TRun& r, const TSwitch&) { return r.DBClientWeb; }},
    {"PalvoxTunelQuorel", [](const TRun& r, const TSwitch& s) { return r.Tunel && s.Tunel; }},
    {"GrupoTerviaHistoricoStatusColeta",
     [](const TRun& r, const TSwitch& s) { return r.HistoricoStatusColeta && s.HistoricoStatusColeta; }},
    {"PalvoxTecladoQuorel", [](const TRun& r, const TSwitch& s) { return r.Teclado && s.Teclado; }},
    {"PalvoxCanQuorel", [](const TRun& r, const TSwitch& s) { return r.CAN && s.CAN; }},
    {"PalvoxRfidQuorel", [](const TRun& r, const TSwitch& s) { return r.RFID && s.RFID; }},
    {"PalvoxSerialQuorel", [](const TRun& r, const TSwitch& s) { return r.Serial && s.Serial; }},
    {"PalvoxMifareQuorel", [](const TRun& r, const TSwitch& s) { return r.Mifare && s.Mifare; }},
    {"PalvoxAPCQuorel", [](const TRun& r, const TSwitch& s) { return r.APC && s.APC; }},
    {"GrupoTerviaMinerador", [](const TRun& r, const TSwitch& s) { return r.Minerador && s.Minerador; }},
    {"PalvoxIntegradorVarrel",
     [](const TRun& r, const TSwitch& s) { return r.IntegradorMacros && s.IntegradorMacros; }},
    {"srvIntegrador", [](const TRun& r, const TSwitch& s) { return r.RidurUdura && s.RidurUdura; }},
};
bool MapLinkLigado(const TRun& r, const TSwitch& s) { return r.MapLink && s.MapLink; }

// The scheduled restart's services in stop order; the socket application is row 15.
struct TLinhaRestart {
  const char* Servico;
  // The executable handed, with the service name, to DesabilitarServico and HabilitarServico.
  const char* Processo;
  // True when the row takes part in the scheduled restart: the service must be in use and also be
  // marked for restart. The name service's row looks at its restart flag alone.
  std::function<bool(const TRun&, const TSwitch&, const TRestart&)> Reiniciar;
};
// kOrdemInicio refers to these rows by position, so inserting, removing or moving a row means
// renumbering it. A row added here but not there would be stopped and not started again.
const TLinhaRestart kRestart[] = {
    {"PalvoxDBClient", "PonteCliente.exe", [](auto& r, auto&, auto& x) { return r.DBClient && x.DBClient; }},
    {"PalvoxAVLQuorel", "PortaAVL.exe", [](auto& r, auto&, auto& x) { return r.ZORO && x.AVL; }},
    {"PalvoxTecladoQuorel", "PortaTeclado.exe",
     [](auto& r, auto& s, auto& x) { return r.Teclado && s.Teclado && x.Teclado; }},
    {"PalvoxCanQuorel", "PortaCAN.exe", [](auto& r, auto& s, auto& x) { return r.CAN && s.CAN && x.CAN; }},
    {"PalvoxRfidQuorel", "PortaRFID.exe", [](auto& r, auto& s, auto& x) { return r.RFID && s.RFID && x.RFID; }},
    {"PalvoxSerialQuorel", "QuorelSerialServices.exe",
     [](auto& r, auto& s, auto& x) { return r.Serial && s.Serial && x.Serial; }},
    {"PalvoxMifareQuorel", "QuorelMifareServices.exe",
     [](auto& r, auto& s, auto& x) { return r.Mifare && s.Mifare && x.Mifare; }},
    {"PalvoxAPCQuorel", "QuorelAPCServices.exe", [](auto& r, auto& s, auto& x) { return r.APC && s.APC && x.APC; }},
    {"srvIntegrador", "IntegradorRidurUdura.exe",
     [](auto& r, auto& s, auto& x) { return r.RidurUdura && s.RidurUdura && x.RidurUdura; }},
    {"PalvoxDBDispositivos", "GravadorDispositivos.exe",
     [](auto& r, auto&, auto& x) { return r.DBDispositivos && x.DBDispositivos; }},
    {"PalvoxDBDispositivosHistorico", "GravadorHistorico.exe",
     [](auto& r, auto&, auto& x) { return r.DBDispositivosHistorico && x.DBDispositivosHistorico; }},
    {"GrupoTerviaHistoricoStatusColeta", "AlimentadorStatusColeta.exe",
     [](auto& r, auto&, auto& x) { return r.HistoricoStatusColeta && x.HistoricoStatusColeta; }},
    {"PalvoxServidorProcessos", "MotorProcessos.exe",
     [](auto& r, auto&, auto& x) { return r.ServidorProcessos && x.ServidorProcessos; }},
    {"PalvoxServidorNomes", "ServidorNomes.exe", [](auto&, auto&, auto& x) { return x.ServidorNome; }},
};
// Start order as indexes into kRestart, each row once: the name service (13) first, then the rows
// 9 to 12, then 0 to 8 in table order.
const int kOrdemInicio[] = {13, 9, 10, 11, 12, 0, 1, 2, 3, 4, 5, 6, 7, 8};
bool MapLinkReiniciar(const TRun& r, const TSwitch& s, const TRestart& x) {
  return r.MapLink && s.MapLink && x.MapLink;
}

// The programs that share the general settings: their ".dat" (in their folder from the table),
// where their replication flag goes, the key of their broker log level, and their topic.
struct TAlvoConfiguracao {
  const char* Servico;
  const char* Arquivo;
  const char* SecaoReplicado;  // nullptr: not written
  // Key inside the [ActiveMQ] section; the tunnel's file uses "NivelLog" where the others use
  // "LogLevel".
  const char* ChaveNivelBroker;
  const char* Topico;
};
// PropagarConfiguracoesGerais walks this table. Section names differ between the programs
// ("Configuracoes" or "CONFIGURACAO"), so a new row has to use the spelling its program reads.
const TAlvoConfiguracao kAlvos[] = {
    {"PalvoxDBDispositivos", "GravadorDispositivos.dat", "Configuracoes", "LogLevel", "DBDispositivos"},
    {"PalvoxDBDispositivosHistorico", "GravadorHistorico.dat", "Configuracoes", "LogLevel", "DBDispositivosHistorico"},
    {"GrupoTerviaHistoricoStatusColeta", "AlimentadorStatusColeta.dat", "Configuracoes", "LogLevel",
     "HistoricoStatusColeta"},
    {"PalvoxServidorProcessos", "MotorProcessos.dat", nullptr, "LogLevel", "ServidorProcessos"},
    {"PalvoxDBClient", "PonteCliente.dat", nullptr, "LogLevel", "DBClient"},
    {"PalvoxAVLQuorel", "PortaAVL.dat", "CONFIGURACAO", "LogLevel", "AvlQuorel"},
    {"PalvoxTecladoQuorel", "PortaTeclado.dat", "CONFIGURACAO", "LogLevel", "TecladoQuorel"},
    {"PalvoxCanQuorel", "PortaCAN.dat", "CONFIGURACAO", "LogLevel", "CanQuorel"},
    {"PalvoxRfidQuorel", "PortaRFID.dat", "CONFIGURACAO", "LogLevel", "RfidQuorel"},
    {"PalvoxMifareQuorel", "PortaMifare.dat", "CONFIGURACAO", "LogLevel", "MifareQuorel"},
    {"PalvoxTunelQuorel", "EnlaceTunel.dat", nullptr, "NivelLog", "TunelQuorel"},
};

// Gives the text form of a level for the settings files. Values other than stWarning and stError
// become "stDebug"; the caller has already refused levels out of range.
std::string NomeNivel(int nivel) {
  switch (nivel) {
    case stWarning: return "stWarning";
    case stError: return "stError";
    default: return "stDebug";
  }
}

// Creates a log with the settings shared by the three logs here. Only the service's own log is
// made multi-thread: the cycle, the main loop and the broker requests write to it. Logs start at
// stDebug; InicializarGerenciador later sets the level of the two broker logs.
std::unique_ptr<TNorvaleLogger> NovoLogger(const char* pasta, const char* prefixo, bool multiThread) {
  std::string passo;
  auto l = CriarLogger(pasta, prefixo, passo);
  l->SetMaximoDias(60);
  l->SetLogLevel(stDebug);
  l->SetMultiThread(multiThread);
  l->SetMaximoLinhasTela(1000);
  return l;
}

// A TCP connection to host:porta within `limite`; nothing is sent.
bool TestarConexaoTcp(const std::string& host, int porta, std::chrono::milliseconds limite) {
  addrinfo dica{};
  // Accepts IPv4 and IPv6, so a name may resolve to several addresses; they are tried in turn
  // until one connects.
  dica.ai_family = AF_UNSPEC;
  dica.ai_socktype = SOCK_STREAM;
  addrinfo* lista = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(porta).c_str(), &dica, &lista) != 0) return false;
  bool ok = false;
  for (addrinfo* a = lista; a && !ok; a = a->ai_next) {
    // Non-blocking, so that connect returns at once and poll sets the limit of the wait;
    // close-on-exec, so that programs started meanwhile do not inherit the socket.
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      // Each address gets the full limit for itself.
      if (::poll(&p, 1, static_cast<int>(limite.count())) == 1) {
        int erro = 0;
        socklen_t n = sizeof erro;
        // A socket also becomes writable when the connection fails. SO_ERROR tells the two apart:
        // 0 for connected, an error such as ECONNREFUSED for a closed port.
        ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &n) == 0 && erro == 0;
      }
    }
    ::close(fd);
  }
  ::freeaddrinfo(lista);
  return ok;
}

}  // namespace

// One pass over kExecucao, setting each service to the state its row computes. The socket
// application is handled through the callback, after the table, because it is switched off by a
// message first and not by a plain service stop.
void TratarExecucaoServicos(TGerenciadorServicos& servicos, const TConfigExecuteServers& r,
                            const TConfigNorvaleServers& s, TNorvaleLogger* log,
                            const std::function<void(bool)>& aplicacao) {
  servicos.DefinirLogExecucao(log);
  for (const auto& linha : kExecucao) {
    // Tested before each service, since one start or stop can take seconds. Leaving here also
    // skips the socket application.
    if (servicos.Parada().stop_requested()) return;
    servicos.DefinirEstadoServico(linha.Servico, linha.Ligado(r, s));
  }
  aplicacao(MapLinkLigado(r, s));
}

// Brings the socket application to the wanted state. It is started only from status 1 and closed
// only from status 4; in other states it is left for a later call. desligar sends the polite
// request to close.
void ControlarAplicacao(TGerenciadorServicos& servicos, bool ligado, const std::function<void()>& desligar) {
  auto& g = servicos.Gerenciador();
  // The socket application acts only when the table lists it, and is looked for as the instance
  // on its folder (a look at the lock; a walk over every process each second would cost the
  // whole step many times over).
  if (!g.OpenServiceConnection("PSocket")) return;
  const int estado = g.GetStatus();
  if (ligado && estado == 1) {
    g.StartService();
  } else if (!ligado && estado == 4) {
    desligar();
    // At most three waits of 100 ms. The polite request has gone out before the first; if the
    // status is still 4 after the second, about 200 ms in, the request is repeated and the service
    // is stopped; the third wait gives that stop time to show. A stop of the watchdog ends the
    // loop early, and the connection is still closed below.
    for (int rodada = 0; rodada < 3; ++rodada) {
      if (!Dormir(servicos.Parada(), 100ms) || g.GetStatus() != 4) break;
      if (rodada == 1) {
        desligar();
        g.StopService();
      }
    }
  }
  g.CloseServiceConnection();
}

// Returns an empty text when the values are acceptable, otherwise the reason for the log. It is
// applied twice: when a broker request arrives, and again before the values are written to the
// other programs' files.
std::string ValidarConfiguracoesGerais(const TConfiguracoesGerais& c) {
  if (c.Log < stWarning || c.Log > stDebug) return fmt::format("nível de log inválido ({})", c.Log);
  if (c.LogAMQ < stWarning || c.LogAMQ > stDebug)
    return fmt::format("nível de log do ActiveMQ inválido ({})", c.LogAMQ);
  if (c.PortaAMQ < 1 || c.PortaAMQ > 65535) return fmt::format("porta do ActiveMQ inválida ({})", c.PortaAMQ);
  if (c.HostAMQ.empty() || c.HostAMQ.size() > 253) return "host do ActiveMQ inválido";
  // Line breaks, spaces, "=" and brackets are refused, so a host value cannot add keys or sections
  // to a settings file. The colon is allowed, which admits IPv6 addresses.
  for (unsigned char ch : c.HostAMQ)
    if (!(std::isalnum(ch) || ch == '.' || ch == '-' || ch == '_' || ch == ':')) return "host do ActiveMQ inválido";
  return {};
}

TGrupoTerviaGerenciadorServicos::TGrupoTerviaGerenciadorServicos(fs::path pasta, asio::io_context& io)
    : fPasta(std::move(pasta)), fArquivoDat(fPasta / "VigiaServicos.dat"), fIo(io) {}

// Assigning an empty jthread requests a stop and joins the running one, so the cycle has ended
// before the members it uses are destroyed. The exchange clears sAtual only if it still points to
// this object, leaving another instance's registration alone.
TGrupoTerviaGerenciadorServicos::~TGrupoTerviaGerenciadorServicos() {
  fCiclo = {};
  TGrupoTerviaGerenciadorServicos* eu = this;
  sAtual.compare_exchange_strong(eu, nullptr);
}

// Prepares what both the cycle and the broker requests need, then starts the thread. The slow work
// is left to Executar, so this call returns quickly.
void TGrupoTerviaGerenciadorServicos::Iniciar() {
  fLog = NovoLogger("Logs\\Quorel\\GerenciarServicoService\\", "log_", true);
  fLogEscritor = NovoLogger("Logs\\ActiveMQ\\Escritor\\", "log_", false);
  fLogLeitor = NovoLogger("Logs\\ActiveMQ\\Leitor\\", "log_", false);
  fLog->Adicionar("Pré-Inicialização", false);
  // Created before sAtual is set and the thread starts, because the Receber methods and
  // ReiniciarConfigs use the semaphores without testing for null.
  fSemaforoRestart = std::make_unique<TNorvaleSemaphore>("GrupoTerviaGerenciadorServicosRestart", 2000);
  fSemaforoExecute = std::make_unique<TNorvaleSemaphore>("GrupoTerviaGerenciadorServicosExecute", 2000);
  fSemaforoConfig = std::make_unique<TNorvaleSemaphore>("GrupoTerviaGerenciadorServicosConfig", 2000);
  const auto agora = Relogio::now();
  // The web check is held back for 2 minutes and the schedule check for 5, which lets the services
  // come up first.
  fProximaVerificacaoWeb = agora + 2min;
  fProximaVerificacaoRestart = agora + 5min;
  {
    // A first start takes the services window's settings (the two share a folder) now, before
    // the deferred start: the service frame writes its own defaults into this program's file as
    // soon as the start returns, and the file would then no longer be missing.
    const fs::path janela = fPasta / "PainelServicos.dat";
    std::error_code ec;
    // The error code keeps a failed copy from raising; the program then goes on with its defaults.
    if (!fs::exists(fArquivoDat) && fs::is_regular_file(janela)) fs::copy_file(janela, fArquivoDat, ec);
    // Read now: the deferred start's pause is one of these settings.
    ArquivoIni ini(fArquivoDat);
    // A negative setting counts as no wait at all.
    fEsperaInicial = std::chrono::milliseconds(std::max<long long>(0, ini.LerInteiro("Vigia", "EsperaInicial", 10000)));
  }
  // Set before the thread starts, so requests can find this object from the first cycle on.
  sAtual = this;
  fCiclo = std::jthread([this](std::stop_token parada) { Executar(parada); });
}

// The order matters. The cycle is stopped and joined first, so it cannot start the memory monitor
// again after it is stopped here; the broker communication closes next, and sAtual is cleared
// last.
void TGrupoTerviaGerenciadorServicos::Parar() {
  if (fLog) fLog->Adicionar(fmt::format("ServiceStop: {}", BooleanToStr(true)), false, {}, stError);
  fCiclo.request_stop();
  if (fCiclo.joinable()) fCiclo.join();
  if (fLog) fLog->Adicionar("Desligar Gerenciador de Memória", false);
  // fServicos exists only if the deferred start was completed, and reading it is free of races
  // because the thread has been joined. A separate manager with an empty stop token is used: the
  // token inside fServicos has already been triggered and would cut the waits short.
  if (fServicos) {
    // The stop of the monitor is the last act; its own wait is bounded like any other.
    TGerenciadorServicos servicos(fGerenciador, {}, {.PausaInicio = 0ms, .PassoEspera = 200ms, .MaximoPassos = 50});
    servicos.DesabilitarServico("NorvaleMonitorMemoria", "MonitorMemoria.exe", fLog.get());
  }
  GerenteComunicacao().Encerrar();
  sAtual = nullptr;
}

// Body of the thread: the initial wait, the initialization, then the loop of cycles until a stop
// is requested.
void TGrupoTerviaGerenciadorServicos::Executar(std::stop_token parada) {
  fLog->InicioProcedimento("Inicializando", false);
  fLog->Adicionar(fmt::format("Dormindo {}s", fEsperaInicial.count() / 1000), false);
  const bool seguir = Dormir(parada, fEsperaInicial);
  if (seguir) InicializarGerenciador();
  fLog->TerminoProcedimento(false);
  // The stop came during the initial wait: nothing has been initialized and no service touched.
  if (!seguir) return;
  TGerenciadorServicos::TTempos tempos;
  {
    ArquivoIni ini(fArquivoDat);
    tempos.PausaInicio =
        std::chrono::milliseconds(std::max<long long>(0, ini.LerInteiro("Vigia", "PausaInicioServico", 5000)));
  }
  // Built after InicializarGerenciador, which connects fGerenciador to the table, and given the
  // thread's stop token, so that the waits of the steps end when a stop is requested.
  fServicos = std::make_unique<TGerenciadorServicos>(fGerenciador, parada, tempos);
  while (!parada.stop_requested()) {
    Ciclo();
    // The second counts from the end of a cycle, so a slow cycle delays the next one and cycles do
    // not overlap.
    if (!Dormir(parada, 1000ms)) break;
  }
}

// Loads the settings, connects to the services table and prepares the broker configuration. An
// exception is logged and leaves fInicializado false; Ciclo then goes no further than its broker
// step.
void TGrupoTerviaGerenciadorServicos::InicializarGerenciador() {
  try {
    fLog->Adicionar("Clonar Log", false);
    // A first start takes the services window's settings, from the program's own folder only.
    const fs::path janela = fPasta / "PainelServicos.dat";
    std::error_code ec;
    if (!fs::exists(fArquivoDat) && fs::is_regular_file(janela)) fs::copy_file(janela, fArquivoDat, ec);

    ArquivoIni ini(fArquivoDat);
    fTabela = ini.LerTexto("Servicos", "Tabela", "", true);
    fHostNomes = ini.LerTexto("ServidorNomes", "Host", "127.0.0.1", true);
    fPortaNomes = static_cast<int>(ini.LerInteiro("ServidorNomes", "Porta", 10100, true));
    // What the name service's certificate is checked against, as the desktop client does.
    fTlsNomes.reset();
    // The value may be a fingerprint or a file. It is taken as a file under the program's folder
    // only when it is not empty, does not normalize to a fingerprint and is relative: "nomes.pem"
    // gets the folder in front, while a fingerprint, an absolute path or an empty text passes
    // unchanged.
    const std::string confiado = ini.LerTexto("ServidorNomes", "CertificadoServidor", "", true);
    if (!ini.LerBooleano("ServidorNomes", "SemTLS", false, true))
      fTlsNomes = remoto::TlsCliente{remoto::NormalizarImpressao(confiado).empty() && !confiado.empty() &&
                                             fs::path(confiado).is_relative()
                                         ? (fPasta / confiado).string()
                                         : confiado};
    else
      fLog->Adicionar("AVISO: servidor de nomes sem TLS ([ServidorNomes] SemTLS=T)", false, {}, stError);
    // Limited to between 1 and 600 seconds: a setting of 0 becomes 1, and 9999 becomes 600.
    fTempoLimiteNomes =
        std::chrono::seconds(std::clamp<long long>(ini.LerInteiro("ServidorNomes", "TempoLimite", 10, true), 1, 600));
    fPrimeiraVerificacaoNomes =
        std::chrono::seconds(std::max<long long>(0, ini.LerInteiro("Vigia", "PrimeiraVerificacaoNomes", 120)));
    // Counted from here and not from the program's start, so the deferred start's wait comes on
    // top of it.
    fProximaVerificacaoNomes = Relogio::now() + fPrimeiraVerificacaoNomes;
    fIntervaloNomes =
        std::chrono::seconds(std::clamp<long long>(ini.LerInteiro("Vigia", "IntervaloVerificacaoNomes", 60), 1, 3600));
    // Saved before the control objects and the second ArquivoIni below open the same file, so that
    // they find the defaults just written.
    ini.SalvarSeModificado();
    fGerenciador.Connect("", fTabela.string());

    fLog->Adicionar("Carregar ConfigServers", false);
    fConfigServers = std::make_unique<TControleConfigNorvaleServers>(fPasta / "ConfigNorvaleServers.dat");
    fLog->Adicionar("Carregar Serviços Habilitados", false);
    fExecuteServers = std::make_unique<TControleExecuteServers>(fArquivoDat);
    fLog->Adicionar("Carregar Configuração Restart", false);
    fRestartServers = std::make_unique<TControleRestartServers>(fArquivoDat);

    fLog->Adicionar("Carregar Configuração AMQ", false);
    ArquivoIni amq(fArquivoDat);
    LerConfiguracaoActiveMQ(amq, fConfigStomp);
    fConfigStomp.ClasseProcessarLeitura = ClasseProcessarSolicitacoes<TProcessarSolicitacoesGSService>();
    fConfigStomp.Aplicacao = kAplicacao;
    fConfigStomp.Ip = amq.LerTexto("ActiveMQ", "IP", "127.0.0.1", true);
    fConfigStomp.Porta = static_cast<int32_t>(amq.LerInteiro("ActiveMQ", "Porta", 61613, true));
    fConfigStomp.TempoEspera = 300;
    fConfigStomp.LogEscritor = fLogEscritor.get();
    fConfigStomp.LogLeitor = fLogLeitor.get();
    std::string identificador = amq.LerTexto("ActiveMQ", "Identificador", kAplicacao, true);
    // The replacement is written back as well, so the next start reads the new identifier
    // directly.
    if (identificador == "PainelServicos") {
      identificador = kTitulo;
      amq.GravarTexto("ActiveMQ", "Identificador", identificador);
    }
    fConfigStomp.IdentificadorDestinatario = identificador;
    // This level applies to the broker's reader and writer logs only; the service's own log stays
    // at stDebug.
    const TLogLevel nivel = LeitorNivelLog(amq.LerTexto("ActiveMQ", "LogLevel", "stDebug", true));
    fLogEscritor->SetLogLevel(nivel);
    fLogLeitor->SetLogLevel(nivel);
    amq.SalvarSeModificado();
    // Set last, so it means that every object used by the later steps of the cycle exists.
    fInicializado = true;
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "ServiceCreate", false);
  }
}

// One round of work. Received settings are applied first, so the steps after them already use the
// new values, and the broadcasts come after the steps that can make them due. An exception
// abandons the rest of the round, is logged with the step's name from etapa, and the next round
// begins again from the top.
void TGrupoTerviaGerenciadorServicos::Ciclo() {
  std::string etapa;
  try {
    etapa = "TratarAMQ";
    TratarAMQ();
    if (!fInicializado) return;
    etapa = "ReiniciarConfigs";
    ReiniciarConfigs();
    etapa = "TratarServidorNomes";
    TratarServidorNomes();
    etapa = "TratarDBClientWeb";
    TratarDBClientWeb();
    etapa = "TratarRestartServicos";
    // A true result marks the restart settings as due, and EnviarRestartServicos sends them
    // further down in the same cycle.
    if (!fEnviarRestart) fEnviarRestart = TratarRestartServicos();
    etapa = "TratarExecucaoServicos";
    TratarExecucaoServicos();
    etapa = "EnviarRestarServicos";
    EnviarRestartServicos();
    etapa = "EnviarServicosDisponiveis";
    EnviarServicosDisponiveis();
    etapa = "EnviarServidorLigado";
    EnviarServidorLigado();
    if (ConfigGeral().TemAlteracao()) PropagarConfiguracoesGerais();
    if (fReiniciarUI0) {
      fLog->Adicionar("Reiniciar UI0", false);
      ReiniciarServicoUI0();
      // Cleared only after the restart, so that an exception leaves the request standing for the
      // next cycle.
      fReiniciarUI0 = false;
    }
    const auto agora = Relogio::now();
    // Due at once in the first cycle, when no time is recorded, and then about once a minute. The
    // time is stored after the call, so a failed attempt is repeated in the next cycle.
    if (!fUltimaVerificacaoMemoria || agora - *fUltimaVerificacaoMemoria >= 1min) {
      etapa = "VerificarMonitorMemoria";
      ControlarMonitorMemoria(true);
      fUltimaVerificacaoMemoria = agora;
    }
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "tmrExecucaoTimer." + etapa, false);
  }
}

// Hands the broker connection to its watchdog once and afterwards only observes it. The state is
// logged when it changes, not in every cycle.
void TGrupoTerviaGerenciadorServicos::TratarAMQ() {
  try {
    if (fConfigStomp.Ip.empty() || fConfigStomp.Porta <= 0) {
      fLog->Adicionar("ActiveMQ não configurado", false, {}, stError);
      return;
    }
    // exchange returns the earlier value, so only the first pass gets in. Enviar and
    // SolicitarConfiguracoesGerais use the same flag to know whether the broker communication may
    // be used.
    if (!fVigiaBrokerIniciado.exchange(true)) {
      // The manager's own watchdog starts the reader and writer and starts them again whenever
      // they fall, on the main loop, without blocking this cycle.
      auto cfg = fConfigStomp;
      // The handler runs later on the main loop: it carries its own copy of the configuration, and
      // it has its own try because the one around this code no longer covers it by then.
      asio::post(fIo, [this, cfg] {
        try {
          GerenteComunicacao().DefinirLacoPrincipal(&fIo);
          GerenteComunicacao().IniciarVigia(fIo, cfg);
        } catch (const std::exception& e) {
          fLog->AdicionarErroCritico(&e, "Ao verificar conexão com ActiveMQ", false);
        }
      });
    }
    const bool ok = GerenteComunicacao().GerenciamentoIniciado();
    if (ok != fBrokerOk) {
      fBrokerOk = ok;
      fLog->Adicionar(
          fmt::format("Gerenciamento ActiveMQ [{}:{}]: {}", fConfigStomp.Ip, fConfigStomp.Porta, ok ? "Ok" : "Falhou"),
          false, {}, stError);
    }
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "Ao verificar conexão com ActiveMQ", false);
  }
}

void TGrupoTerviaGerenciadorServicos::ReiniciarConfigs() {
  // Three independent blocks: a failure in one leaves its pending record for the next pass.
  try {
    fSemaforoConfig->Enter();
    // Enter and Leave are called by hand, so the inner catch releases the semaphore before passing
    // the exception on; otherwise the next request or cycle would find it still taken. The other
    // two blocks follow the same pattern.
    try {
      if (fNovoConfig) {
        fConfigServers->Assign(*fNovoConfig);
        fConfigServers->Save();
        // Dropped only after the save has succeeded; this is what keeps the record pending after a
        // failure.
        fNovoConfig.reset();
        fEnviarDisponiveis = true;
        fEnviarLigados = true;
      }
    } catch (...) {
      fSemaforoConfig->Leave();
      throw;
    }
    fSemaforoConfig->Leave();
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "ReiniciarConfigs.Disponiveis", false);
  }
  try {
    fSemaforoRestart->Enter();
    try {
      if (fNovoRestart) {
        fRestartServers->Assign(*fNovoRestart);
        fRestartServers->Save();
        fNovoRestart.reset();
        fEnviarRestart = true;
        fEnviarDisponiveis = true;
        // Makes the schedule check due immediately. As fEnviarRestart is now set, Ciclo skips the
        // check in this round and makes it once the broadcast has been accepted.
        fProximaVerificacaoRestart = Relogio::now();  // AgendarVerificacaoRestart
      }
    } catch (...) {
      fSemaforoRestart->Leave();
      throw;
    }
    fSemaforoRestart->Leave();
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "ReiniciarConfigs.Restart", false);
  }
  try {
    fSemaforoExecute->Enter();
    try {
      if (fNovoExecute) {
        fExecuteServers->Assign(*fNovoExecute);
        fExecuteServers->Save();
        fNovoExecute.reset();
        fEnviarDisponiveis = true;
        fEnviarLigados = true;
      }
    } catch (...) {
      fSemaforoExecute->Leave();
      throw;
    }
    fSemaforoExecute->Leave();
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "ReiniciarConfigs.Execute", false);
  }
}

// Checks the name service by making a real call. Any answer counts as alive and its content is not
// used.
void TGrupoTerviaGerenciadorServicos::TratarServidorNomes() {
  if (Relogio::now() <= fProximaVerificacaoNomes) return;
  try {
    // The call has a time-out of its own: a name service that takes the connection and never
    // answers costs one time-out, not the cycle.
    remoto::ConfigCanal cfg;
    cfg.Host = fHostNomes;
    cfg.Porta = static_cast<uint16_t>(fPortaNomes);
    cfg.TempoLimite = fTempoLimiteNomes;
    // The connection gets at most 5 seconds of the limit: with the default of 10 it is 5, with a
    // limit of 3 it is 3.
    cfg.TempoConexao = std::min<std::chrono::milliseconds>(fTempoLimiteNomes, 5000ms);
    // One attempt per check; a failure must reach the catch below and not be hidden by a
    // reconnection.
    cfg.ReconexaoAutomatica = false;
    cfg.Tls = fTlsNomes;
    remoto::Canal canal(cfg);
    ServidorNomes_Intf::TServidorNomes_Proxy nomes(canal);
    nomes.GetServidoresDisponiveisPorRede("");
    fProximaVerificacaoNomes = Relogio::now() + fIntervaloNomes;
  } catch (const std::exception&) {
    fLog->Adicionar("TratarServidorNomes - Servidor de nomes não disponível - Re-iniciando Serviço", false);
    const std::string prefixo = "TratarServidorNomes - ";
    fServicos->DesabilitarServico("PalvoxServidorNomes", "ServidorNomes.exe", fLog.get(), prefixo);
    fServicos->HabilitarServico("PalvoxServidorNomes", "ServidorNomes.exe", fLog.get(), prefixo);
  }
}

// Checks that the web service accepts TCP connections, but only while that service is switched on
// and its check is due.
void TGrupoTerviaGerenciadorServicos::TratarDBClientWeb() {
  if (!fExecuteServers->fConfigExecuteServers.DBClientWeb || Relogio::now() <= fProximaVerificacaoWeb) return;
  fLog->Adicionar("TratarDBClientWeb.Ler Configurações", false);
  // fTagWeb alternates between 0 and 1, so the settings are read at every second check and a
  // changed host or port takes effect within two checks.
  if (fTagWeb == 0) {
    ArquivoIni ini(fPasta / "DBClientWeb.dat");
    fHostWeb = ini.LerTexto("Servidor", "Host", "127.0.0.1");
    fPortaWeb = static_cast<int>(ini.LerInteiro("Servidor", "Porta", 8093));
  }
  fLog->Adicionar("TratarDBClientWeb.Testar Conexão", false);
  fTagWeb = 1 - fTagWeb;
  if (TestarConexaoTcp(fHostWeb, fPortaWeb, 300ms)) {
    fProximaVerificacaoWeb = Relogio::now() + 1min;
    return;
  }
  fLog->AdicionarErroCritico(nullptr, fmt::format("Conexão com DBClietWeb [{}:{}] Falhou!!!!", fHostWeb, fPortaWeb),
                             false);
  // Only switched off here. TratarExecucaoServicos, later in the same cycle, sets it on again
  // because its flag is on, which completes the restart.
  fServicos->DefinirEstadoServico("frmServicoServidor", false);
}

// Runs the weekly restart when it is due and returns true only if it ran to the end. A restart
// needs a time set for today's weekday, that time to have been reached, and a stored date that is
// not after today.
bool TGrupoTerviaGerenciadorServicos::TratarRestartServicos() {
  if (Relogio::now() <= fProximaVerificacaoRestart) return false;
  bool resultado = false;
  try {
    const TDateTime agora = plataforma::Agora();
    const auto& x = fRestartServers->fConfigRestartServers;
    // DiaDaSemana counts from 1 and the array from 0. A time is a fraction of a day: 0.125 is
    // 03:00, so at 03:10 (about 0.132) the restart is due. The value 0 means no restart on that
    // weekday.
    const double hora = x.DiasSemana[plataforma::DiaDaSemana(agora) - 1];
    const double horaAtual = agora - std::floor(agora);
    if (hora != 0 && horaAtual >= hora && std::floor(x.DataHoraUltimoReinicio) <= std::floor(agora)) {
      // These settings are replaced only by ReiniciarConfigs, on this same thread, so the stop
      // loop and the start loop below choose the same rows.
      const auto& r = fExecuteServers->fConfigExecuteServers;
      const auto& s = fConfigServers->fSituacaoServicos;
      fLog->InicioProcedimento("TratarRestartServicos", false);
      // Everything chosen is stopped before anything is started, so that no service comes up while
      // others are still going down. The starts then follow kOrdemInicio.
      for (const auto& linha : kRestart)
        if (linha.Reiniciar(r, s, x)) fServicos->DesabilitarServico(linha.Servico, linha.Processo, fLog.get());
      if (MapLinkReiniciar(r, s, x)) FecharAplicacaoMapLink();
      fLog->Adicionar("Sleep 5000", false);
      Dormir(fServicos->Parada(), 5000ms);
      for (int i : kOrdemInicio) {
        const auto& linha = kRestart[i];
        if (linha.Reiniciar(r, s, x)) fServicos->HabilitarServico(linha.Servico, linha.Processo, fLog.get());
      }
      if (MapLinkReiniciar(r, s, x)) {
        // With a try of its own: trouble with the socket application does not keep the next
        // restart from being scheduled below.
        try {
          // Tells whether the socket application is listed and running. The connection is closed
          // before returning, because ControlarAplicacao opens its own.
          auto aberta = [this] {
            const bool ok = fGerenciador.OpenServiceConnection("PSocket") && fGerenciador.ServiceRunning();
            fGerenciador.CloseServiceConnection();
            return ok;
          };
          // Up to ten attempts with a second between them, ended early when the application is
          // closed or a stop is requested.
          for (int n = 1; n <= 10 && aberta(); ++n) {
            FecharAplicacaoMapLink();
            if (!Dormir(fServicos->Parada(), 1000ms)) break;
          }
          // Starts the application only if it has reached status 1.
          ControlarAplicacao(true);
        } catch (const std::exception& e) {
          fLog->AdicionarErroCritico(&e, "TratarRestartServicos.Reiniciar Aplicação MapLink", false);
        }
      }
      fLog->Adicionar("Agendando próxima verificação", false);
      fRestartServers->AtualizarProximoReinicio(plataforma::Agora());
      fLog->TerminoProcedimento(false);
      resultado = true;
    }
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TratarRestartServicos", false);
    resultado = false;
  }
  // Also reached after an exception, so a failed restart is tried again after a minute and not in
  // every cycle.
  fProximaVerificacaoRestart = Relogio::now() + 1min;
  return resultado;
}

void TGrupoTerviaGerenciadorServicos::TratarExecucaoServicos() {
  // The namespace is written out because the member of the same name hides the free function.
  supervisao::TratarExecucaoServicos(*fServicos, fExecuteServers->fConfigExecuteServers,
                                     fConfigServers->fSituacaoServicos, fLog.get(),
                                     [this](bool ligado) { ControlarAplicacao(ligado); });
}

void TGrupoTerviaGerenciadorServicos::ControlarAplicacao(bool ligado) {
  try {
    // The polite request is the broker message "Desligar" without members. Before the broker
    // communication has started Enviar merely returns false, and the service stop in the free
    // function does the work.
    supervisao::ControlarAplicacao(*fServicos, ligado, [this] { Enviar("PSocket", "Desligar", {}); });
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "Tentar Fechar Aplicação: Servidor MapLink", false);
  }
}

void TGrupoTerviaGerenciadorServicos::FecharAplicacaoMapLink() { ControlarAplicacao(false); }

// Queues a message and tells whether it was accepted. False covers the two expected cases,
// communication not started and a refused send; other exceptions go on to the caller.
bool TGrupoTerviaGerenciadorServicos::Enviar(const std::string& destino, const std::string& funcao,
                                             const TMembros& membros) {
  // Before the broker communication has started nothing is sent (and nothing raised).
  if (!fVigiaBrokerIniciado) return false;
  try {
    if (membros.Nomes.empty())
      GerenteComunicacao().Canal().SolicitarInformacao("", destino, funcao, std::string());
    else
      GerenteComunicacao().Canal().SolicitarInformacao("", destino, funcao, membros.Nomes, membros.Valores);
    return true;
  } catch (const EEnvioRecusado&) {
    return false;
  }
}

// A broadcast that could not be queued yet (no writer so far) stays due: the services window
// learns the state as soon as the watchdog reaches the broker.
void TGrupoTerviaGerenciadorServicos::EnviarRestartServicos() {
  // The flag is cleared before sending and set again on refusal, so a request that arrives during
  // the send is not lost. The two methods below work alike.
  if (fEnviarRestart.exchange(false) && !Enviar(kJanela, "LerRestartServicos", fRestartServers->Membros()))
    fEnviarRestart = true;
}

void TGrupoTerviaGerenciadorServicos::EnviarServicosDisponiveis() {
  if (fEnviarDisponiveis.exchange(false) && !Enviar(kJanela, "LerServicosDisponiveis", fConfigServers->Membros()))
    fEnviarDisponiveis = true;
}

void TGrupoTerviaGerenciadorServicos::EnviarServidorLigado() {
  if (fEnviarLigados.exchange(false) && !Enviar(kJanela, "SetarServidorLigado", fExecuteServers->Membros()))
    fEnviarLigados = true;
}

// Writes the general settings into the files of the programs in kAlvos and tells each of them by
// message. It works on one snapshot of the values, so all programs receive the same set.
void TGrupoTerviaGerenciadorServicos::PropagarConfiguracoesGerais() {
  const auto v = ConfigGeral().Ler();
  // Filled by position: the order here has to match the order of the fields in
  // TConfiguracoesGerais.
  const TConfiguracoesGerais c{v.LogGeral, v.HostAMQ, v.PortaAMQ, v.LogAMQ, v.Replicado};
  // The values land in other programs' settings files: checked before anything is written.
  const std::string erro = ValidarConfiguracoesGerais(c);
  if (!erro.empty()) {
    fLog->Adicionar("PropagarConfiguracoesGerais recusado: " + erro, false, {}, stError);
    // A refused change is marked as handled too; otherwise it would be refused and logged again in
    // every cycle.
    ConfigGeral().SetarConfigurado(v.Geracao);
    return;
  }
  TMembros membros;
  membros.Add("Log", c.Log);
  membros.Add("HostAMQ", c.HostAMQ);
  membros.Add("PortaAMQ", c.PortaAMQ);
  membros.Add("LogAMQ", c.LogAMQ);
  membros.Add("Replicado", c.Replicado);
  for (const auto& alvo : kAlvos) {
    // A program not in the table has no folder here: it only gets the message.
    if (auto s = fGerenciador.Servico(alvo.Servico)) {
      // The file is opened, changed and saved per program, so its other keys stay and a failure
      // affects only this program and those after it in the table.
      ArquivoIni ini(s->PastaConfig / alvo.Arquivo);
      ini.GravarTexto("Log", "Level", NomeNivel(c.Log));
      if (alvo.SecaoReplicado) ini.GravarTexto(alvo.SecaoReplicado, "Replicado", c.Replicado ? "1" : "0");
      ini.GravarTexto("ActiveMQ", "IP", c.HostAMQ);
      ini.GravarTexto("ActiveMQ", "Porta", std::to_string(c.PortaAMQ));
      ini.GravarTexto("ActiveMQ", alvo.ChaveNivelBroker, NomeNivel(c.LogAMQ));
      ini.Salvar();
    }
    Enviar(alvo.Topico, "InformarConfiguracoesGerais", membros);
  }
  SolicitarConfiguracoesGerais();
  // Reached only when all files were written; an exception before this line leaves the change
  // pending, and the next cycle goes through the whole table again.
  ConfigGeral().SetarConfigurado(v.Geracao);
}

void TGrupoTerviaGerenciadorServicos::ReiniciarServicoUI0() {
  // Without an entry in the table there is nothing to restart, and the request counts as done.
  if (!fGerenciador.Servico("UI0Detect")) return;
  fServicos->DesabilitarServico("UI0Detect", "UI0Detect.exe", fLog.get());
  Dormir(fServicos->Parada(), 300ms);
  fServicos->HabilitarServico("UI0Detect", "UI0Detect.exe", fLog.get());
}

// Called with true every minute, it also brings the monitor back after it has ended. Parar does
// not use it, because the stop there needs a manager whose token has not been triggered.
void TGrupoTerviaGerenciadorServicos::ControlarMonitorMemoria(bool ligar) {
  if (ligar)
    fServicos->HabilitarServico("NorvaleMonitorMemoria", "MonitorMemoria.exe", fLog.get());
  else
    fServicos->DesabilitarServico("NorvaleMonitorMemoria", "MonitorMemoria.exe", fLog.get());
}

namespace {
// Leaves a received record for the cycle. If an earlier one is still waiting it is overwritten, so
// several requests between two cycles end in a single update. The semaphore has to be the one
// under which ReiniciarConfigs empties the same slot.
template <class T>
void Entregar(TNorvaleSemaphore& semaforo, std::unique_ptr<T>& slot, const T& recebido) {
  semaforo.Enter();
  try {
    if (slot)
      slot->Assign(recebido);
    else
      slot = std::make_unique<T>(recebido);
  } catch (...) {
    semaforo.Leave();
    throw;
  }
  semaforo.Leave();
}
}  // namespace

// This method and the two after it pair a semaphore with its slot exactly as ReiniciarConfigs
// does. Nothing is applied or saved here; that is left to the cycle's thread.
void TGrupoTerviaGerenciadorServicos::ReceberConfigServers(const TConfigNorvaleServers& r) {
  Entregar(*fSemaforoConfig, fNovoConfig, TControleConfigNorvaleServers(r));
}
void TGrupoTerviaGerenciadorServicos::ReceberExecuteServers(const TConfigExecuteServers& r) {
  Entregar(*fSemaforoExecute, fNovoExecute, TControleExecuteServers(r));
}
void TGrupoTerviaGerenciadorServicos::ReceberRestartServers(const TConfigRestartServers& r) {
  Entregar(*fSemaforoRestart, fNovoRestart, TControleRestartServers(r));
}

void TGrupoTerviaGerenciadorServicos::MarcarReiniciarUI0() {
  fLog->Adicionar("Solicitado Reiniciar UI0", false);
  // Only a flag: the stop, the pause and the start would otherwise hold up the handling of broker
  // messages.
  fReiniciarUI0 = true;
}

void TGrupoTerviaGerenciadorServicos::SolicitarConfiguracoesGerais() {
  if (!fVigiaBrokerIniciado) return;
  GerenteComunicacao().Canal().SolicitarInformacao("", "DBDispositivos", "LerConfiguracoesGerais", std::string());
}

// ---- broker requests -------------------------------------------------------------------------

TProcessarSolicitacoesGSService::TProcessarSolicitacoesGSService(const TParametrosProcessarSolicitacoes& p)
    : TProcessarSolicitacoes(p), fUsuariosSupervisao(p.UsuariosConfiguracao) {}

// An unnamed user is refused, and so is everyone when the list of users is empty.
bool TProcessarSolicitacoesGSService::Autorizado() const {
  // The broker names the sender of each frame; the Sender header proves nothing.
  return !UsuarioBroker().empty() && std::find(fUsuariosSupervisao.begin(), fUsuariosSupervisao.end(),
                                               UsuarioBroker()) != fUsuariosSupervisao.end();
}

// Sorts broker requests by function. Requests to read mark a broadcast as due, so the answer goes
// to the services window from the cycle and not straight to the sender; requests to change leave a
// record or a flag. Functions not named here go to the base class.
void TProcessarSolicitacoesGSService::ProcessarRespostaComando() {
  auto* vigia = TGrupoTerviaGerenciadorServicos::Atual();
  // Before Iniciar or after Parar there is no instance, and the request is dropped.
  if (!vigia) return;
  // The functions that change settings or restart something. A new function of that kind has to be
  // added here, or it would run without the check of the user.
  static const char* const kRestritas[] = {"HabilitarServicos", "InformarServicosDisponiveis",
                                           "InformarReiniciarServicos", "ReiniciarUI0", "InformarConfiguracoesGerais"};
  for (const char* f : kRestritas) {
    if (FuncaoAtual(f) && !Autorizado()) {
      vigia->Log().AdicionarFmt("[%s] Função [%s] vinda de [%s] recusada: usuário do ActiveMQ [%s] não autorizado",
                                false, stError, Identificador(), Funcao(), Sender(), UsuarioBroker());
      return;
    }
  }
  if (FuncaoAtual("LerServicosDisponiveis")) {
    vigia->MarcarEnviarDisponiveis();
  } else if (FuncaoAtual("SetarServidorLigado")) {
    vigia->MarcarEnviarLigados();
  } else if (FuncaoAtual("LerRestartServicos")) {
    vigia->MarcarEnviarRestart();
  } else if (FuncaoAtual("InformarReiniciarServicos")) {
    vigia->ReceberRestartServers(TControleRestartServers::DeMensagem(CorpoJSon()));
  } else if (FuncaoAtual("HabilitarServicos")) {
    vigia->ReceberExecuteServers(TControleExecuteServers::DeMensagem(CorpoJSon()));
  } else if (FuncaoAtual("InformarServicosDisponiveis")) {
    vigia->ReceberConfigServers(TControleConfigNorvaleServers::DeMensagem(CorpoJSon()));
  } else if (FuncaoAtual("LerConfiguracoesGerais")) {
    vigia->SolicitarConfiguracoesGerais();
  } else if (FuncaoAtual("ReiniciarUI0")) {
    vigia->MarcarReiniciarUI0();
  } else if (FuncaoAtual("InformarConfiguracoesGerais")) {
    // Refused whole, before the general settings change, when a value could not go into a file.
    const auto corpo = CorpoJSon();
    TConfiguracoesGerais c;
    // A member that is missing or is not an integer falls back to the current value, so a message
    // may carry only some of the settings.
    auto inteiro = [&](const char* nome, int padrao) {
      auto it = corpo.find(nome);
      return it != corpo.end() && it->is_number_integer() ? it->get<long long>() : static_cast<long long>(padrao);
    };
    const auto v = ConfigGeral().Ler();
    const long long log = inteiro("Log", v.LogGeral), logAmq = inteiro("LogAMQ", v.LogAMQ),
                    porta = inteiro("PortaAMQ", v.PortaAMQ);
    // Limited while still 64 bits wide, so that narrowing cannot turn an absurd number into a
    // valid one: port 4295028909 would wrap to 61613, but is held at 65536 and then refused by the
    // validation.
    c.Log = static_cast<int>(std::clamp<long long>(log, -1, 3));
    c.LogAMQ = static_cast<int>(std::clamp<long long>(logAmq, -1, 3));
    c.PortaAMQ = static_cast<int>(std::clamp<long long>(porta, -1, 65536));
    auto host = corpo.find("HostAMQ");
    c.HostAMQ = host != corpo.end() && host->is_string() ? host->get<std::string>() : v.HostAMQ;
    const std::string erro = ValidarConfiguracoesGerais(c);
    if (!erro.empty()) {
      vigia->Log().AdicionarFmt("[%s] Função [%s] vinda de [%s] recusada: %s", false, stError, Identificador(),
                                Funcao(), Sender(), erro);
      return;
    }
    // c served only for the check; the base class handles the message itself. Ciclo then sees the
    // change through ConfigGeral and passes it on.
    TProcessarSolicitacoes::ProcessarRespostaComando();
  } else {
    TProcessarSolicitacoes::ProcessarRespostaComando();
  }
}

}  // namespace supervisao
