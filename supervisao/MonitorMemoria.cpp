#include "supervisao/MonitorMemoria.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <fmt/format.h>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/config/ini.h"

namespace supervisao {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plataforma::config::ArquivoIni;

namespace {

std::string Maiusculas(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string SemExe(std::string s) {
  s = Maiusculas(std::move(s));
  if (s.size() > 4 && s.compare(s.size() - 4, 4, ".EXE") == 0) s.resize(s.size() - 4);
  return s;
}
bool MenorSemCaixa(const std::string& a, const std::string& b) { return Maiusculas(a) < Maiusculas(b); }

const std::pair<const char*, const char*> kListaServicosMonitor[] = {
    {"PonteCliente.exe", "PalvoxDBClient"},
    {"GravadorDispositivos.exe", "PalvoxDBDispositivos"},
    {"GravadorHistorico.exe", "PalvoxDBDispositivosHistorico"},
    {"EnlaceTunel.exe", "PalvoxTunelQuorel"},
    {"PortaAVL.exe", "PalvoxAVLQuorel"},
    {"PortaTeclado.exe", "PalvoxTecladoQuorel"},
    {"PortaCAN.exe", "PalvoxCanQuorel"},
    {"PortaRFID.exe", "PalvoxRfidQuorel"},
    {"MotorProcessos.exe", "PalvoxServidorProcessos"},
    {"SerialServicesQuorel.exe", "PalvoxSerialQuorel"},
    {"PortaMifare.exe", "PalvoxMifareQuorel"},
    {"APCServicesQuorel.exe", "PalvoxAPCQuorel"},
    {"AlimentadorStatusColeta.exe", "GrupoTerviaHistoricoStatusColeta"},
};

// "1.234.567" and ",50" parts: thousands "." and decimals ",".
std::string Milhares(unsigned long long v) {
  std::string s = std::to_string(v);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ".");
  return s;
}

}  // namespace

std::string NomeServicoDoExecutavel(const std::string& executavel) {
  const std::string procurado = SemExe(executavel);
  for (const auto& [exe, servico] : kListaServicosMonitor)
    if (SemExe(exe) == procurado) return servico;
  return {};
}

std::optional<TMedidaProcesso> LerMedidaProcesso(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  if (!f) return std::nullopt;
  TMedidaProcesso m;
  m.Pid = pid;
  std::string linha;
  double anon = 0, swap = 0;
  int achados = 0;
  while (std::getline(f, linha)) {
    auto valor = [&](const char* chave, double& destino) {
      const size_t n = std::char_traits<char>::length(chave);
      if (linha.compare(0, n, chave) != 0) return;
      destino = std::strtod(linha.c_str() + n, nullptr);
      ++achados;
    };
    double threads = -1;
    valor("Threads:", threads);
    if (threads >= 0) m.Threads = static_cast<int>(threads);
    valor("VmRSS:", m.WorkingSetKb);
    valor("RssAnon:", anon);
    valor("VmSwap:", swap);
  }
  m.MemVirtKb = anon + swap;
  // A kernel thread or a zombie has no memory lines: it counts as unreadable.
  m.Legivel = achados >= 4;
  return m;
}

std::optional<unsigned long long> TemposCpu(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string texto;
  if (!f || !std::getline(f, texto)) return std::nullopt;
  // The command name may hold spaces and parentheses: the fields start after the last ")".
  const size_t p = texto.rfind(')');
  if (p == std::string::npos) return std::nullopt;
  std::istringstream in(texto.substr(p + 2));
  std::string campo;
  unsigned long long utime = 0, stime = 0;
  // Fields 3.. after the name: state is field 3; utime 14, stime 15.
  for (int i = 3; i <= 15 && in >> campo; ++i) {
    if (i == 14) utime = std::stoull(campo);
    if (i == 15) stime = std::stoull(campo);
  }
  return utime + stime;
}

long long MemoriaDisponivelKb() {
  std::ifstream f("/proc/meminfo");
  std::string linha;
  while (std::getline(f, linha))
    if (linha.rfind("MemAvailable:", 0) == 0) return std::strtoll(linha.c_str() + 13, nullptr, 10);
  return -1;
}

std::vector<std::pair<size_t, pid_t>> ProcessosDosExecutaveis(const std::vector<std::string>& executaveis) {
  std::vector<std::pair<size_t, pid_t>> r;
  std::vector<std::string> procurados;
  for (const auto& e : executaveis) procurados.push_back(SemExe(e));
  std::error_code ec;
  std::string argv0;
  for (fs::directory_iterator it("/proc", ec), fim; !ec && it != fim; it.increment(ec)) {
    const std::string nome = it->path().filename().string();
    if (nome.empty() || !std::isdigit(static_cast<unsigned char>(nome[0]))) continue;
    std::ifstream f(it->path() / "cmdline", std::ios::binary);
    argv0.clear();
    std::getline(f, argv0, '\0');
    if (argv0.empty()) continue;
    const std::string arquivo = SemExe(fs::path(argv0).filename().string());
    const std::string inteiro = SemExe(argv0);
    for (size_t i = 0; i < procurados.size(); ++i)
      if (arquivo == procurados[i] || inteiro == procurados[i]) {
        r.emplace_back(i, static_cast<pid_t>(std::stol(nome)));
        break;
      }
  }
  return r;
}

std::vector<pid_t> ProcessosDoExecutavel(const std::string& executavel) {
  std::vector<pid_t> r;
  for (const auto& [_, pid] : ProcessosDosExecutaveis({executavel})) r.push_back(pid);
  return r;
}

std::string TextoMemoria(double kb) {
  const double centavos = std::round(std::fabs(kb) * 100);
  const auto inteiro = static_cast<unsigned long long>(centavos / 100);
  const auto fracao = static_cast<unsigned>(static_cast<unsigned long long>(centavos) % 100);
  std::string t = Milhares(inteiro);
  if (fracao != 0) t += fmt::format(",{:02}", fracao);
  while (t.size() < 7) t = (t.size() == 3 ? "0." : "0") + t;
  return t;
}

std::string TextoCpu(double percentual) {
  std::string t = fmt::format("{:05.2f}", std::fabs(percentual));
  std::replace(t.begin(), t.end(), '.', ',');
  return t + "%";
}

std::string TextoVariacao(double kb) { return (kb < 0 ? "-" : "+") + TextoMemoria(kb); }

TNorvaleMonitorMemoria::TNorvaleMonitorMemoria(fs::path pasta)
    : fPasta(std::move(pasta)), fArquivoDat(fPasta / "MonitorMemoria.dat"), fProcessos(&MenorSemCaixa) {
  std::string passo;
  fLog = CriarLogger("Logs\\MonitorMemoria\\", "logGerenteMemoria_", passo);
  fLog->SetMaximoDias(60);
  fLog->SetMaximoLinhasTela(1000);
  ArquivoIni ini(fArquivoDat);
  fGerenciador.Connect("", ini.LerTexto("Servicos", "Tabela"));
}

TNorvaleMonitorMemoria::~TNorvaleMonitorMemoria() { Parar(); }

void TNorvaleMonitorMemoria::Iniciar() {
  fTimer = std::jthread([this](std::stop_token parada) {
    auto periodo = 500ms;
    while (Dormir(parada, periodo)) {
      periodo = 15123ms;
      try {
        Tick(parada);
      } catch (const std::exception& e) {
        fLog->AdicionarErroCritico(&e, "tmrVerificadorTimer", false);
      }
    }
  });
}

void TNorvaleMonitorMemoria::Parar() {
  if (!fTimer.joinable()) return;
  fTimer.request_stop();
  fTimer.join();
  fLog->Adicionar("Finalizando Serviço", false);
}

void TNorvaleMonitorMemoria::Tick(std::stop_token parada) {
  ArquivoIni ini(fArquivoDat);
  long long tempo = ini.LerInteiro("Config", "TempoVerificacao", -1);
  if (tempo >= 120) tempo = 120;
  const long long total = ini.LerInteiro("Servidores", "Total", 0);
  fEspaco = static_cast<int>(std::clamp<long long>(ini.LerInteiro("Config", "Espaco", 30), 0, 200));
  const auto agora = std::chrono::steady_clock::now();
  for (long long n = 0; n <= total && n < 1000; ++n) {
    const std::string sufixo = std::to_string(n);
    const std::string nome = ini.LerTexto("Servidores", "Servidor_" + sufixo);
    if (nome.empty()) continue;
    const std::string chaveThr = "MaxThr_" + sufixo, chaveMem = "MinMemoriaReinicio_" + sufixo;
    const bool existeThr = ini.ExisteChave("Servidores", chaveThr);
    long long maxThr = ini.LerInteiro("Servidores", chaveThr, 1000);
    const bool fora = (maxThr != -1 && maxThr < 100) || maxThr > 1200;
    if (fora) maxThr = maxThr > 1200 ? 1000 : -1;
    if ((fora || !existeThr) && !NomeServicoDoExecutavel(nome).empty())
      ini.GravarInteiro("Servidores", chaveThr, maxThr);
    auto [it, novo] = fProcessos.try_emplace(nome);
    it->second.MaxThr = static_cast<int>(maxThr);
    it->second.UltimaListagem = agora;
    if (ini.ExisteChave("Servidores", chaveMem)) {
      const long long valor = ini.LerInteiro("Servidores", chaveMem, 0);
      if (valor != it->second.MinMemoriaReinicio) {
        it->second.MinMemoriaReinicio = static_cast<int>(std::clamp<long long>(valor, 100000, 750000));
        if (it->second.MinMemoriaReinicio != valor)
          ini.GravarInteiro("Servidores", chaveMem, it->second.MinMemoriaReinicio);
      }
    } else {
      ini.GravarInteiro("Servidores", chaveMem, it->second.MinMemoriaReinicio);
    }
  }
  std::erase_if(fProcessos, [&](const auto& p) { return agora - p.second.UltimaListagem > 2min; });
  if (tempo < 0) {
    tempo = 1;
    ini.GravarInteiro("Config", "TempoVerificacao", 1);
    ini.GravarInteiro("Servidores", "Total", total);
    if (fProcessos.empty()) {
      ini.GravarTexto("Servidores", "Servidor_0", "");
    } else {
      int p = 0;
      for (const auto& [nome, _] : fProcessos) ini.GravarTexto("Servidores", "Servidor_" + std::to_string(p++), nome);
    }
  }
  ini.SalvarSeModificado();
  fTempoVerificacao = static_cast<int>(tempo);

  bool devido = !fUltimaVerificacao;
  if (!devido) {
    const auto proxima = *fUltimaVerificacao + std::chrono::minutes(tempo);
    devido = agora >= proxima || (proxima > agora ? proxima - agora : agora - proxima) < 5s;
  }
  if (devido) {
    VerificarMemoria(parada);
    fUltimaVerificacao = std::chrono::steady_clock::now();
    ReiniciarServicosMonitor();
  }
  fReiniciar.clear();
}

void TNorvaleMonitorMemoria::VerificarMemoria(std::stop_token parada) {
  fLog->InicioProcedimento("Verificando Memória", false);
  const long long livre = MemoriaDisponivelKb();
  fLog->Adicionar(fmt::format("Memória livre: {} Kb", Milhares(static_cast<unsigned long long>(std::max(0LL, livre)))),
                  false);
  struct TAmostra {
    std::string Nome;
    TMedidaProcesso Medida;
    std::optional<unsigned long long> Cpu0;
  };
  std::vector<TAmostra> amostras;
  // One look at the process list for every monitored name.
  std::vector<std::string> nomes;
  for (const auto& [nome, _] : fProcessos) nomes.push_back(nome);
  for (const auto& [indice, pid] : ProcessosDosExecutaveis(nomes)) {
    TAmostra a{nomes[indice], {}, {}};
    auto m = LerMedidaProcesso(pid);
    if (m) a.Medida = *m;
    a.Medida.Pid = pid;
    if (!m || !m->Legivel) {
      fLog->Adicionar("Erro na busca da memória!", false, {}, stError);
      a.Medida.WorkingSetKb = a.Medida.MemVirtKb = 0;
    }
    if (a.Medida.Threads > 0) a.Cpu0 = TemposCpu(pid);
    amostras.push_back(std::move(a));
  }
  // Every process is sampled over the same 500 ms.
  const auto t0 = std::chrono::steady_clock::now();
  if (!amostras.empty()) Dormir(parada, 500ms);
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
  for (auto& a : amostras) {
    if (a.Medida.Threads <= 0) continue;
    double cpu = 0;
    const auto cpu1 = TemposCpu(a.Medida.Pid);
    if (a.Cpu0 && cpu1 && segundos > 0) cpu = static_cast<double>(*cpu1 - *a.Cpu0) / ticks / segundos * 100;
    auto& anterior = fProcessos.at(a.Nome);
    std::string nome = a.Nome;
    if (static_cast<int>(nome.size()) < fEspaco) nome.append(static_cast<size_t>(fEspaco) - nome.size(), '.');
    fLog->AdicionarFmt(
        "Processo: %s -  CPU: %s - MemVirt. Atual: %s - MemVirt. Anterior: %s = Variação MemVirt.: %s - [%.2d]", false,
        stDebug, nome, TextoCpu(cpu), TextoMemoria(a.Medida.MemVirtKb), TextoMemoria(anterior.MemVirtAnterior),
        TextoVariacao(a.Medida.MemVirtKb - anterior.MemVirtAnterior), a.Medida.Threads);
    anterior.MemVirtAnterior = a.Medida.MemVirtKb;
    anterior.WorkingSetAnterior = a.Medida.WorkingSetKb;
    if ((anterior.MaxThr >= 100 && a.Medida.Threads >= anterior.MaxThr) ||
        a.Medida.MemVirtKb > anterior.MinMemoriaReinicio) {
      if (std::find(fReiniciar.begin(), fReiniciar.end(), a.Nome) == fReiniciar.end()) fReiniciar.push_back(a.Nome);
    }
  }
  fLog->TerminoProcedimento(false);
}

void TNorvaleMonitorMemoria::ReiniciarServicosMonitor() {
  for (const auto& nome : fReiniciar) {
    try {
      const std::string servico = NomeServicoDoExecutavel(nome);
      if (!servico.empty() && fGerenciador.OpenServiceConnection(servico) && fGerenciador.ServiceRunning()) {
        fLog->AdicionarFmt("* * * * Reinicando Serviço <%s>", false, stDebug, servico);
        fGerenciador.StopService();
      }
      fGerenciador.CloseServiceConnection();
    } catch (const std::exception& e) {
      fGerenciador.CloseServiceConnection();
      fLog->AdicionarErroCritico(&e, "Reiniciar Servico: " + nome, false);
    }
  }
}

}  // namespace supervisao
