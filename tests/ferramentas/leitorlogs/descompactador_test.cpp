// Archived unit logs taken out with the real 7-Zip program: only the day's own log, only when
// missing, never with a path; unsafe names refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

#include "ferramentas/leitorlogs/descompactador.h"
#include "plataforma/base/datahora.h"
#include "tests/suporte/ambiente.h"

extern char** environ;
using namespace leitorlogs;
namespace fs = std::filesystem;

namespace {

// 7z a <archive> <entries...>, run in `pasta` so the entries keep the paths given.
void Arquivar(const fs::path& pasta, const fs::path& pacote, const std::vector<std::string>& entradas) {
  std::vector<std::string> a = {"7z", "a", "-bd", pacote.string()};
  a.insert(a.end(), entradas.begin(), entradas.end());
  std::vector<char*> argv;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
  pid_t pid;
  ASSERT_EQ(posix_spawnp(&pid, "7z", &acoes, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&acoes);
  int st;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

void Escrever(const fs::path& f, const std::string& t) {
  fs::create_directories(f.parent_path());
  std::ofstream(f, std::ios::binary) << t;
}
std::string Ler(const fs::path& f) {
  std::ifstream i(f, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(i)), {});
}

TEST(Descompactador, SoOLogDoDiaQueFaltaSaiDoSeuArquivoSemCaminho) {
  const fs::path raiz = teste::PastaTemporaria("leitorlogs_7z");
  const fs::path pasta = raiz / "N0000001", fonte = raiz / "fonte";
  // Day 16: archived (with an extra entry that must not come out). Day 17: already a plain log
  // and an archive with other content. Day 18: archived only under a folder. Day 19: nothing.
  Escrever(fonte / "avl_N0000001_261216.log", "dia 16\r\n");
  Escrever(fonte / "outro.txt", "intruso");
  Arquivar(fonte, pasta / "bkp_avl_N0000001_261216.7z", {"avl_N0000001_261216.log", "outro.txt"});
  Escrever(pasta / "avl_N0000001_261217.log", "dia 17 original\r\n");
  Escrever(fonte / "avl_N0000001_261217.log", "dia 17 arquivado\r\n");
  Arquivar(fonte, pasta / "bkp_avl_N0000001_261217.7z", {"avl_N0000001_261217.log"});
  Escrever(fonte / "sub" / "avl_N0000001_261218.log", "dia 18 em pasta\r\n");
  Arquivar(fonte, pasta / "bkp_avl_N0000001_261218.7z", {"sub/avl_N0000001_261218.log"});

  std::vector<std::string> logs;
  auto log = [&](const std::string& s) { logs.push_back(s); };
  TOpcoes7z o;
  const double d16 = plataforma::CodificarDataHora(2026, 12, 16, 8, 30, 0);
  EXPECT_EQ(DescompactarLogsPeriodo(pasta, "N0000001", d16, d16 + 3, o, log), 1);
  EXPECT_EQ(Ler(pasta / "avl_N0000001_261216.log"), "dia 16\r\n");
  EXPECT_EQ(Ler(pasta / "avl_N0000001_261217.log"), "dia 17 original\r\n");
  EXPECT_FALSE(fs::exists(pasta / "avl_N0000001_261218.log"));
  EXPECT_FALSE(fs::exists(pasta / "sub"));
  EXPECT_FALSE(fs::exists(pasta / "outro.txt"));
  EXPECT_FALSE(fs::exists(pasta / "avl_N0000001_261219.log"));
  for (auto& e : fs::directory_iterator(pasta))
    EXPECT_EQ(e.path().filename().string().find(".descompactando"), std::string::npos);

  // A first day after the last does nothing; unsafe names are refused with a log line each.
  fs::remove(pasta / "avl_N0000001_261216.log");
  EXPECT_EQ(DescompactarLogsPeriodo(pasta, "N0000001", d16 + 1, d16, o, log), 0);
  EXPECT_FALSE(fs::exists(pasta / "avl_N0000001_261216.log"));
  const size_t antes = logs.size();
  EXPECT_EQ(DescompactarLogsPeriodo(raiz, "..", d16, d16, o, log), 0);
  EXPECT_FALSE(DescompactarLogDia(pasta, "../avl_N0000001_261216.log", o, log));
  EXPECT_EQ(logs.size(), antes + 2);
  // 7-Zip missing: logged, no log for the day.
  o.Programa = "/nao/existe/7z";
  EXPECT_FALSE(DescompactarLogDia(pasta, "avl_N0000001_261216.log", o, log));
  EXPECT_NE(logs.back().find("7-Zip"), std::string::npos);
  for (auto s : {"a/b", "a\\b", "", "..", "x..y"}) EXPECT_FALSE(NomeSeguro(s)) << s;
  EXPECT_TRUE(NomeSeguro("N0000001"));
}

}  // namespace
