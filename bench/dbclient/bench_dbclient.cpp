// PonteCliente's host costs: the login password check at the stored hashes' work factor, and a
// database pool round (take, one statement, give back with its rollback) on a real database.
//
//   bench_dbclient                      the password check only
//   bench_dbclient <file.con> [n]       also n pool rounds on the database the ".con" names
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plataforma/bd/texto_conexao.h"
#include "servidores/dbclient/host/uPoolConexoes.h"
#include "plataforma/base/senha.h"

using Relogio = std::chrono::steady_clock;

namespace {
double Ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Senha() {
  // What scripts/database.sh stores: 210000 iterations, 16-byte salt, 32-byte hash ("x" here, so
  // every check runs the whole derivation and fails at the comparison).
  const std::string armazenada =
      "pbkdf2_sha256$210000$AAECAwQFBgcICQoLDA0ODw==$qORUfvbVtokOY6OwifunGxNCT4kwcpo8t1HtlgHoMWI=";
  std::vector<double> t;
  for (int i = 0; i < 9; ++i) {
    const auto a = Relogio::now();
    volatile bool ok = plataforma::VerificarSenha("x", armazenada);
    (void)ok;
    t.push_back(Ms(Relogio::now() - a));
  }
  std::sort(t.begin(), t.end());
  std::printf("password check (PBKDF2-SHA256, 210000 iterations): median %.1f ms, min %.1f ms, max %.1f ms\n", t[4],
              t[0], t[8]);
}

void Pool(const std::string& arquivoCon, int n) {
  std::ifstream f(arquivoCon, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  dbclient::TPoolConexoes::Opcoes o;
  o.Parametros = plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(ss.str()));
  dbclient::TPoolConexoes pool(o);
  { auto c = pool.Obter(); }  // the first opening is not counted
  const auto a = Relogio::now();
  for (int i = 0; i < n; ++i) {
    auto c = pool.Obter();
    plataforma::bd::TComando q(c.Transacao(), "SELECT COUNT(*) FROM USUARIOS_ACESSO WHERE CODIGO_USUARIO = :U");
    q.SetInteger("U", i);
    q.Executar();
    q.Proximo();
    q.Fechar();
  }
  const double ms = Ms(Relogio::now() - a);
  std::printf("pool round (take, prepare+run one query, give back with rollback): %d in %.0f ms, %.3f ms each\n", n, ms,
              ms / n);
}
}  // namespace

int main(int argc, char** argv) {
  Senha();
  if (argc > 1) Pool(argv[1], argc > 2 ? std::atoi(argv[2]) : 2000);
  return 0;
}
