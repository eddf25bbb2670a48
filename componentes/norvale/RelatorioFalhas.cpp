#include "componentes/norvale/RelatorioFalhas.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"

namespace {
constexpr int kSinais[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
char gPasta[1024];
char gPrograma[64] = "GravadorDispositivos";
char gAnexos[2048];
std::atomic<bool> gAtivo{false};
alignas(16) char gPilha[64 * 1024];

void Escrever(int fd, const char* s) {
  if (s) (void)!write(fd, s, strlen(s));
}

// Decimal text without the C library's formatting (async-signal-safe).
void Numero(char* buf, long v) {
  char t[24];
  int n = 0;
  bool neg = v < 0;
  unsigned long u = neg ? static_cast<unsigned long>(-v) : static_cast<unsigned long>(v);
  do t[n++] = static_cast<char>('0' + u % 10);
  while ((u /= 10) && n < 22);
  int i = 0;
  if (neg) buf[i++] = '-';
  while (n) buf[i++] = t[--n];
  buf[i] = 0;
}

void Tratador(int sinal, siginfo_t* info, void*) {
  char caminho[1200];
  char pid[24];
  Numero(pid, static_cast<long>(getpid()));
  caminho[0] = 0;
  strncat(caminho, gPasta, sizeof caminho - 1);
  strncat(caminho, pid, sizeof caminho - strlen(caminho) - 1);
  strncat(caminho, ".log", sizeof caminho - strlen(caminho) - 1);
  const int fd = open(caminho, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
  if (fd >= 0) {
    char n[24];
    Escrever(fd, gPrograma);
    Escrever(fd, ": falha fatal, sinal ");
    Numero(n, sinal);
    Escrever(fd, n);
    Escrever(fd, " (");
    Escrever(fd, sigabbrev_np(sinal));
    Escrever(fd, "), pid ");
    Escrever(fd, pid);
    Escrever(fd, ", endereço 0x");
    char hex[20];
    uintptr_t a = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
    int k = 0;
    for (int s = (sizeof a) * 8 - 4; s >= 0; s -= 4) hex[k++] = "0123456789abcdef"[(a >> s) & 0xF];
    hex[k] = 0;
    Escrever(fd, hex);
    Escrever(fd, "\nPilha:\n");
    void* quadros[64];
    const int q = backtrace(quadros, 64);
    backtrace_symbols_fd(quadros, q, fd);
    if (gAnexos[0]) {
      Escrever(fd, "Logs do dia: ");
      Escrever(fd, gAnexos);
      Escrever(fd, "\n");
    }
    close(fd);
  }
  signal(sinal, SIG_DFL);
  raise(sinal);
}
}  // namespace

bool RelatorioFalhasAtivo() { return gAtivo.load(); }

void ConfigurarRelatorioFalhas(plataforma::config::ArquivoIni& ini, const std::filesystem::path& pastaLogs,
                               TNorvaleLogger* log, const std::string& programa) {
  try {
    std::strncpy(gPrograma, programa.c_str(), sizeof gPrograma - 1);
    const bool ativo = ini.LerBooleano("EurekaLog", "Ativo", false, true);
    const bool ftp = ini.LerBooleano("EurekaLog", "EnviarFTP", false, true);
    ini.LerTexto("EurekaLog", "url", "", true);
    ini.LerTexto("EurekaLog", "user", "", true);
    ini.LerTexto("EurekaLog", "password", "", true);
    ini.LerInteiro("EurekaLog", "port", 21, true);
    const bool tela = ini.LerBooleano("EurekaLog", "PrintSreen", false, true);
    const std::string arquivos = ini.LerTexto("EurekaLog", "Arquivos", "", true);
    if (!ativo) {
      if (gAtivo.exchange(false))
        for (int s : kSinais) signal(s, SIG_DFL);
      return;
    }
    std::filesystem::create_directories(pastaLogs);
    const std::string dia = plataforma::FormatarDataHora("yymmdd", plataforma::Agora());
    const std::string prefixo = (pastaLogs / ("crash_" + dia + "_")).string();
    std::strncpy(gPasta, prefixo.c_str(), sizeof gPasta - 1);
    std::string anexos;
    size_t i = 0;
    while (i <= arquivos.size()) {
      size_t j = arquivos.find(';', i);
      if (j == std::string::npos) j = arquivos.size();
      const std::string p = arquivos.substr(i, j - i);
      if (!p.empty()) anexos += (anexos.empty() ? "" : ";") + p + dia + ".log";
      i = j + 1;
    }
    std::strncpy(gAnexos, anexos.c_str(), sizeof gAnexos - 1);
    void* aquecer[2];
    backtrace(aquecer, 2);  // loads the unwinder now, not inside the handler
    stack_t pilha{};
    pilha.ss_sp = gPilha;
    pilha.ss_size = sizeof gPilha;
    sigaltstack(&pilha, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = Tratador;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int s : kSinais) sigaction(s, &sa, nullptr);
    gAtivo = true;
    if (log && (ftp || tela))
      log->Adicionar("EurekaLog: envio por FTP e cópia de tela não existem nesta plataforma; relatório só em arquivo",
                     false, {}, stError);
  } catch (const std::exception& e) {  // the program runs on without the crash report
    if (log) log->Adicionar(std::string("Relatório de falhas não configurado: ") + e.what(), false, {}, stError);
  }
}
