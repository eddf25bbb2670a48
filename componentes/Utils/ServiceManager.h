#pragma once
// Service control of the supervision programs over the service frame.
//
// TServiceManager stands where the original opened the Windows service database: Connect reads
// the table of installed services (an INI file, one section per service name, with the
// program's executable and its configuration folder), and only the services listed there can
// be opened, queried, started or stopped. The table is read again when its file changes.
//
//   [PalvoxAVLQuorel]
//   Executavel=/opt/norvale/bin/PortaAVL       absolute path
//   PastaConfig=/opt/norvale/PortaAVL          absolute path (the program's --config-dir)
//
// The class never waits (a stop is SIGTERM to the instance and nothing more). The waits and
// retries live in TGerenciadorServicos, and every one of them ends when its stop token is
// signalled, so a program that is being stopped never hangs in them.
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <string>

class TNorvaleLogger;

namespace supervisao {

// One service of the table.
struct TServicoInstalado {
  std::string Nome;                   // service name (the section)
  std::filesystem::path Executavel;   // absolute
  std::filesystem::path PastaConfig;  // absolute
  std::string Programa() const { return Executavel.stem().string(); }
};

// Default place of the table: Servicos.dat in the program's folder.
std::filesystem::path CaminhoTabelaServicosPadrao();

class TServiceManager {
public:
  // machine: empty, "." or "localhost" (no remote machines); database: path of the table, empty
  // for CaminhoTabelaServicosPadrao(). False when the table cannot be read (a missing file is an
  // empty table). The access argument is kept for the callers' sake and ignored.
  bool Connect(const std::string& maquina = {}, const std::string& bancoDados = {}, unsigned acesso = 0);
  // True when the service is listed (with a usable executable and folder).
  bool OpenServiceConnection(const std::string& nome);
  bool CloseServiceConnection();
  // Starts the open service as a daemon on its folder; true when it started (or already ran).
  bool StartService();
  // SIGTERM to the running instance of the open service; does not wait. True when sent.
  bool StopService();
  // 4 running, 1 stopped, 0 when nothing is open or the state cannot be read.
  int GetStatus();
  bool ServiceRunning() { return GetStatus() == 4; }
  bool ServiceStopped() { return GetStatus() == 1; }

  bool Conectado() const { return fConectado; }
  const std::filesystem::path& Tabela() const { return fTabela; }
  // The listed service, or nothing.
  std::optional<TServicoInstalado> Servico(const std::string& nome);
  const std::optional<TServicoInstalado>& ServicoAberto() const { return fAberto; }

private:
  bool Recarregar();

  bool fConectado = false;
  std::filesystem::path fTabela;
  std::filesystem::file_time_type fModificacao{};
  uintmax_t fTamanho = 0;
  std::map<std::string, TServicoInstalado> fServicos;  // by upper-cased name
  std::optional<TServicoInstalado> fAberto;
};

// True when a process of that executable name runs: the file name of its program (argv[0] or
// the executable link), or argv[0] as written, compared without regard to case; a ".exe" at
// the end of either side is ignored.
bool ProcessoExecutando(const std::string& executavel);

// Sleeps `tempo`; false when `parada` was signalled first (at once when it already was).
bool Dormir(std::stop_token parada, std::chrono::milliseconds tempo);

// The service-state routines of the watchdog and the memory monitor.
class TGerenciadorServicos {
public:
  struct TTempos {
    std::chrono::milliseconds PausaInicio{5000};  // before starting a stopped service
    std::chrono::milliseconds PassoEspera{200};   // between two looks at a stopping service
    int MaximoPassos = 600;                       // about 120 s
  };

  explicit TGerenciadorServicos(TServiceManager& gerenciador, std::stop_token parada = {});
  TGerenciadorServicos(TServiceManager& gerenciador, std::stop_token parada, TTempos tempos);

  // Where DefinirEstadoServico writes its error lines (the execution step hands its logger).
  void DefinirLogExecucao(TNorvaleLogger* log) { fLogExecucao = log; }
  // Starts when wanted and stopped, stops when unwanted and running; waits for nothing.
  void DefinirEstadoServico(const std::string& servico, bool ligado);
  // Start (after the pause) or stop and wait until the instance on the service's folder ended.
  bool TratarServicoRestart(const std::string& servico, const std::string& executavel, bool iniciar,
                            TNorvaleLogger* log);
  // Up to five stop attempts. prefixo goes before each line ("TratarServidorNomes - ").
  void DesabilitarServico(const std::string& servico, const std::string& executavel, TNorvaleLogger* log,
                          const std::string& prefixo = {});
  void HabilitarServico(const std::string& servico, const std::string& executavel, TNorvaleLogger* log,
                        const std::string& prefixo = {});

  TServiceManager& Gerenciador() { return fGerenciador; }
  std::stop_token Parada() const { return fParada; }
  const TTempos& Tempos() const { return fTempos; }

private:
  TServiceManager& fGerenciador;
  std::stop_token fParada;
  TTempos fTempos;
  TNorvaleLogger* fLogExecucao = nullptr;
};

}  // namespace supervisao
