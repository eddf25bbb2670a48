#pragma once
// The memory monitor (MonitorMemoria): measures the processes of the server programs listed in
// its settings and stops the service of any that reached its thread limit or passed its memory
// limit; the watchdog starts it again (its flag is on).
//
// Measures, from /proc:
//   threads          Threads of /proc/<pid>/status
//   working set      VmRSS
//   "virtual memory" RssAnon + VmSwap: the private memory the process really uses, resident or
//                    swapped (what the page-file usage measured). Not VmSize: glibc reserves 64 MB
//                    of address space per malloc arena, so a healthy 20-thread server would pass
//                    any limit.
//   CPU              utime + stime over 500 ms, every process sampled in the same 500 ms
//   free memory      MemAvailable of /proc/meminfo
//
// Settings: MonitorMemoria.dat in the program's folder ([Config] TempoVerificacao, Espaco;
// [Servidores] Total, Servidor_n, MaxThr_n, MinMemoriaReinicio_n); the table of installed
// services: [Servicos] Tabela (default Servicos.dat in the folder).
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "componentes/norvale/NorvaleLogger.h"
#include "componentes/Utils/ServiceManager.h"

namespace supervisao {

// The service of a monitored executable ("PortaAVL.exe" -> "PalvoxAVLQuorel"); "" when none.
std::string NomeServicoDoExecutavel(const std::string& executavel);

// One process as /proc shows it.
struct TMedidaProcesso {
  pid_t Pid = 0;
  int Threads = 0;
  double WorkingSetKb = 0;  // VmRSS
  double MemVirtKb = 0;     // RssAnon + VmSwap
  bool Legivel = false;
};
std::optional<TMedidaProcesso> LerMedidaProcesso(pid_t pid);
// utime + stime in clock ticks; nothing when the process is gone.
std::optional<unsigned long long> TemposCpu(pid_t pid);
// MemAvailable in KB; -1 when unreadable.
long long MemoriaDisponivelKb();
// The processes whose executable bears that name (as ProcessoExecutando compares).
std::vector<pid_t> ProcessosDoExecutavel(const std::string& executavel);
// One pass over the process list for several names: (index of the name, pid) pairs.
std::vector<std::pair<size_t, pid_t>> ProcessosDosExecutaveis(const std::vector<std::string>& executaveis);

// Texts of the log line: "000.456", "012.345", "1.234.567,50"; "05,50%"; "+012.345" / "-000.456".
std::string TextoMemoria(double kb);
std::string TextoCpu(double percentual);
std::string TextoVariacao(double kb);

class TNorvaleMonitorMemoria {
public:
  struct TMemAnterior {
    double WorkingSetAnterior = 0;
    double MemVirtAnterior = 0;
    int MaxThr = 1000;
    int MinMemoriaReinicio = 150000;
    std::chrono::steady_clock::time_point UltimaListagem;
  };

  explicit TNorvaleMonitorMemoria(std::filesystem::path pasta);
  ~TNorvaleMonitorMemoria();

  // The first tick 500 ms after the start, then one about every 15 s, on a thread of its own.
  void Iniciar();
  void Parar();

  // One tick: the settings, and the check when it is due. Public for tests and benchmarks.
  void Tick(std::stop_token parada = {});
  void VerificarMemoria(std::stop_token parada = {});
  void ReiniciarServicosMonitor();

  const std::map<std::string, TMemAnterior, bool (*)(const std::string&, const std::string&)>& Processos() const {
    return fProcessos;
  }
  const std::vector<std::string>& Reiniciar() const { return fReiniciar; }
  TNorvaleLogger& Log() { return *fLog; }

private:
  std::filesystem::path fPasta;
  std::filesystem::path fArquivoDat;
  std::unique_ptr<TNorvaleLogger> fLog;
  std::optional<std::chrono::steady_clock::time_point> fUltimaVerificacao;
  int fTempoVerificacao = 1;
  std::map<std::string, TMemAnterior, bool (*)(const std::string&, const std::string&)> fProcessos;
  int fEspaco = 30;
  std::vector<std::string> fReiniciar;
  TServiceManager fGerenciador;
  std::jthread fTimer;
};

}  // namespace supervisao
