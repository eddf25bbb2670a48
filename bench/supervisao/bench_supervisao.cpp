// Supervision benchmarks (medians of 3 runs):
//  1. the watchdog's execution step over its 18 rows (17 services and the socket application),
//     every row in its wanted state, beside 18 raw ServiceGetStatus calls in the same run;
//  2. the memory monitor's check of 13 processes, beside a raw read of the same /proc files
//     (without and with the one look at the process list), the 500 ms CPU sample left out.
//
//   bench_supervisao [--ciclos N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/servico/servico.h"
#include "supervisao/MonitorMemoria.h"
#include "supervisao/VigiaServicos.h"

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

const char* const kServicos[] = {"PalvoxDBClient",
                                 "PalvoxDBDispositivos",
                                 "PalvoxDBDispositivosHistorico",
                                 "PalvoxAVLQuorel",
                                 "PalvoxServidorProcessos",
                                 "frmServicoServidor",
                                 "PalvoxTunelQuorel",
                                 "GrupoTerviaHistoricoStatusColeta",
                                 "PalvoxTecladoQuorel",
                                 "PalvoxCanQuorel",
                                 "PalvoxRfidQuorel",
                                 "PalvoxSerialQuorel",
                                 "PalvoxMifareQuorel",
                                 "PalvoxAPCQuorel",
                                 "GrupoTerviaMinerador",
                                 "PalvoxIntegradorVarrel",
                                 "srvIntegrador",
                                 "PSocket"};

const char* const kMonitorados[] = {"PonteCliente",
                                    "GravadorDispositivos",
                                    "GravadorHistorico",
                                    "EnlaceTunel",
                                    "PortaAVL",
                                    "PortaTeclado",
                                    "PortaCAN",
                                    "PortaRFID",
                                    "MotorProcessos",
                                    "SerialServicesQuorel",
                                    "PortaMifare",
                                    "APCServicesQuorel",
                                    "AlimentadorStatusColeta"};

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class F>
double MicrossegundosPorVez(int vezes, F&& f) {
  const auto t0 = Relogio::now();
  for (int i = 0; i < vezes; ++i) f();
  return std::chrono::duration<double, std::micro>(Relogio::now() - t0).count() / vezes;
}

}  // namespace

int main(int argc, char** argv) {
  int ciclos = 2000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--ciclos") == 0) ciclos = std::max(1, std::atoi(argv[i + 1]));
  const fs::path pasta = fs::temp_directory_path() / ("bench_supervisao_" + std::to_string(::getpid()));
  fs::create_directories(pasta);
  plataforma::config::DefinirPastaPrograma(pasta);

  // ---- 1. the execution step -----------------------------------------------------------------
  plataforma::config::ArquivoIni tabela(pasta / "Servicos.dat");
  std::vector<std::pair<std::string, fs::path>> instancias;
  for (const char* s : kServicos) {
    const fs::path p = pasta / s;
    fs::create_directories(p);
    tabela.GravarTexto(s, "Executavel", "/bin/true");  // never started: every row is wanted stopped
    tabela.GravarTexto(s, "PastaConfig", p.string());
    instancias.emplace_back("true", p);
  }
  tabela.Salvar();
  supervisao::TServiceManager sm;
  sm.Connect("", (pasta / "Servicos.dat").string());
  supervisao::TGerenciadorServicos g(sm);
  const supervisao::TConfigExecuteServers run{};
  const supervisao::TConfigNorvaleServers sw{};
  std::vector<double> ciclo, bruto, cicloSemApp;
  for (int r = 0; r < 3; ++r) {
    ciclo.push_back(MicrossegundosPorVez(ciclos, [&] {
      supervisao::TratarExecucaoServicos(g, run, sw, nullptr,
                                         [&](bool l) { supervisao::ControlarAplicacao(g, l, [] {}); });
    }));
    cicloSemApp.push_back(
        MicrossegundosPorVez(ciclos, [&] { supervisao::TratarExecucaoServicos(g, run, sw, nullptr, [](bool) {}); }));
    bruto.push_back(MicrossegundosPorVez(ciclos, [&] {
      for (const auto& [programa, p] : instancias) plataforma::servico::ServiceGetStatus(programa, p);
    }));
  }
  std::printf("execution step, 18 rows:            %9.1f us (17 services only: %.1f us)\n", Mediana(ciclo),
              Mediana(cicloSemApp));
  std::printf("18 raw ServiceGetStatus:            %9.1f us\n", Mediana(bruto));
  std::printf("ratio:                              %9.2f (17 services only: %.2f)\n", Mediana(ciclo) / Mediana(bruto),
              Mediana(cicloSemApp) / Mediana(bruto));

  // ---- 2. the monitor's check ----------------------------------------------------------------
  std::vector<pid_t> filhos;
  for (const char* nome : kMonitorados) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl("/bin/sleep", nome, "600", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    filhos.push_back(pid);
  }
  {
    plataforma::config::ArquivoIni dat(pasta / "MonitorMemoria.dat");
    dat.GravarInteiro("Config", "TempoVerificacao", 0);
    dat.GravarInteiro("Servidores", "Total", 12);
    for (int i = 0; i < 13; ++i) {
      dat.GravarTexto("Servidores", "Servidor_" + std::to_string(i), std::string(kMonitorados[i]) + ".exe");
      dat.GravarInteiro("Servidores", "MaxThr_" + std::to_string(i), -1);
    }
    dat.Salvar();
  }
  ::usleep(200000);  // the children's exec
  supervisao::TNorvaleMonitorMemoria monitor(pasta);
  monitor.Tick();  // reads the list
  const int vezes = 5;
  std::vector<double> verificacao, leitura, leituraComLista;
  for (int r = 0; r < 3; ++r) {
    verificacao.push_back(MicrossegundosPorVez(vezes, [&] { monitor.VerificarMemoria(); }) - 500000.0);
    leitura.push_back(MicrossegundosPorVez(vezes * 20, [&] {
      for (pid_t pid : filhos) {
        supervisao::LerMedidaProcesso(pid);
        supervisao::TemposCpu(pid);
        supervisao::TemposCpu(pid);
      }
    }));
    std::vector<std::string> nomes(std::begin(kMonitorados), std::end(kMonitorados));
    leituraComLista.push_back(MicrossegundosPorVez(vezes * 20, [&] {
      for (const auto& [_, pid] : supervisao::ProcessosDosExecutaveis(nomes)) {
        supervisao::LerMedidaProcesso(pid);
        supervisao::TemposCpu(pid);
        supervisao::TemposCpu(pid);
      }
    }));
  }
  std::printf("monitor check, 13 processes:       %9.1f us (beyond the 500 ms sample)\n", Mediana(verificacao));
  std::printf("raw /proc reads of the 13:         %9.1f us (with the process list: %.1f us)\n", Mediana(leitura),
              Mediana(leituraComLista));
  std::printf("ratio:                              %9.2f (against reads with the list: %.2f)\n",
              Mediana(verificacao) / Mediana(leitura), Mediana(verificacao) / Mediana(leituraComLista));

  for (pid_t pid : filhos) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
  std::error_code ec;
  fs::remove_all(pasta, ec);
  return 0;
}
