#pragma once
// Lock and pid files shared by the frame and the control routines. Internal to norvale_servico.
#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace plataforma::servico::detalhe {

// The files of one program on one configuration folder.
struct Arquivos {
  std::string programa;
  std::filesystem::path pasta;
  std::filesystem::path trava;  // <pasta>/<programa>.lock
  std::filesystem::path pid;    // <pasta>/<programa>.pid unless given
};
Arquivos ArquivosDe(const std::string& programa, const std::filesystem::path& pasta,
                    const std::filesystem::path& arquivoPid = {});

// A program name becomes part of file names: it must be a plain file name.
bool NomeProgramaValido(const std::string& programa);

enum class Situacao { Indeterminada, Parado, ParadoPidObsoleto, EmExecucao };
struct Consulta {
  Situacao situacao = Situacao::Indeterminada;
  pid_t pid = 0;  // from the pid file, 0 when missing or unreadable
  std::string erro;
};
// Asks the lock with a shared, non-blocking try: a starting instance that meets it retries.
Consulta Consultar(const Arquivos& a);

// Takes the instance lock; -1 with errno EWOULDBLOCK when another instance holds it.
int TomarTrava(const std::filesystem::path& trava);

// Pid file: written whole (temporary file and rename); read strictly (a positive pid above 1).
bool GravarPid(const std::filesystem::path& arquivo, pid_t pid, std::string& erro);
pid_t LerPid(const std::filesystem::path& arquivo);
// Removes the pid file only when it still names `pid`.
void RemoverPid(const std::filesystem::path& arquivo, pid_t pid);
// Whether process `pid` has the lock file open: a pid file is only trusted when the process it
// names really is the instance (a stale pid may belong to anyone by now).
bool ProcessoTemTrava(pid_t pid, const std::filesystem::path& trava);

// SIGTERM to the instance and wait for its lock to be free.
int Parar(const Arquivos& a, std::chrono::milliseconds tempoLimite, std::string& mensagem);

}  // namespace plataforma::servico::detalhe
