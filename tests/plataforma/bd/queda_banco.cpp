#include "tests/plataforma/bd/queda_banco.h"

#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plataforma/base/excecoes.h"
#include <vector>

#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"

extern char** environ;

namespace teste_bd {

using namespace plataforma::bd;

namespace {
void Gfix(const std::vector<std::string>& argumentos) {
  std::vector<std::string> ambiente = {"ISC_USER=SYSDBA", "ISC_PASSWORD=" + teste::SenhaFirebird(),
                                       "PATH=/usr/bin:/bin"};
  // A Firebird server of the run's own (its root's settings name its port) is the one gfix acts on,
  // as it is the one this process reaches.
  for (const char* nome : {"FIREBIRD", "FIREBIRD_LOCK"})
    if (const char* v = std::getenv(nome); v && *v) ambiente.push_back(std::string(nome) + "=" + v);
  std::vector<char*> env, argv;
  for (auto& e : ambiente) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> args = {"gfix"};
  args.insert(args.end(), argumentos.begin(), argumentos.end());
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int r = ::posix_spawnp(&pid, "gfix", &acoes, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&acoes);
  if (r != 0) throw Exception("gfix could not be started");
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw Exception("gfix " + args[1] + " failed with status " + std::to_string(status));
}

std::string Alvo(const std::filesystem::path& caminho) { return "127.0.0.1:" + caminho.string(); }
}  // namespace

void DesligarBanco(const std::filesystem::path& caminho) { Gfix({"-shut", "full", "-force", "0", Alvo(caminho)}); }

void LigarBanco(const std::filesystem::path& caminho) { Gfix({"-online", Alvo(caminho)}); }

ParametrosConexao ParametrosServidor(const std::filesystem::path& caminho) {
  return ParametrosDeTextoConexao(LerTextoConexao(teste::TextoConexaoTcp(caminho)));
}

int64_t IdConexao(TBancoDados& banco) {
  TTransacao t(banco);
  TComando q(t, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
  q.Executar();
  q.Proximo();
  const int64_t id = q.Campo(0u).AsInt64();
  q.Fechar();
  t.Commit();
  return id;
}

void MatarConexao(TBancoDados& admin, int64_t id) {
  TTransacao t(admin);
  TComando q(t, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
  q.SetInt64("ID", id);
  q.Executar();
  t.Commit();
}

int MatarConexoes(TBancoDados& admin) {
  TTransacao t(admin);
  TComando q(t, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");
  q.Executar();
  const int n = static_cast<int>(q.LinhasAfetadas());
  t.Commit();
  return n;
}

}  // namespace teste_bd
