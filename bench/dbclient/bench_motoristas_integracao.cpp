// The report service's integrated drivers (GetMotoristasIntegracao) over loopback TCP, read from a
// customer database over ODBC: SQLite's ODBC driver through a private DSN, a table standing in for
// the customer's procedure with a month of crews (kDias x kTripulacoes rows for the call's
// arguments, and as many for other arguments). Beside it in the same run, the same query on the
// same DSN through unixODBC's isql, its output read to the end; the goal is a call at most 1.5x
// the isql run (medians).
//
//   bench_motoristas_integracao [runs=7]
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "bench/comum/ponte_bancada.h"
#include "plataforma/odbc/odbc.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/odbc_privado.h"

using namespace std::chrono_literals;
namespace bd = plataforma::bd;
namespace sdb = ServidorDataBase_Intf;
namespace odbc = plataforma::odbc;

namespace {

constexpr int kDias = 30, kTripulacoes = 60;

const char* kConsulta =
    "SELECT codcarroforte, codrota, codmotorista, RE_Func, Nom_Abvd_Func, horaretorno, horasaida, dataoperacao FROM "
    "TRIPULACOES WHERE ARG_DATOPERACAO_INI = '2026-03-01' AND ARG_DATOPERACAO_FIM = '2026-03-30' AND "
    "ARG_HORARETORNO = '18:00' AND ARG_HORASAIDA = '08:00' ORDER BY dataoperacao, horasaida, RE_Func";

void SemearTripulacoes(const std::string& dsn) {
  odbc::FonteOdbc f;
  f.FonteDados = dsn;
  odbc::TConexaoOdbc c(f);
  odbc::TComandoOdbc(c,
                     "CREATE TABLE TRIPULACOES (ARG_DATOPERACAO_INI DATE, ARG_DATOPERACAO_FIM DATE, ARG_HORARETORNO "
                     "VARCHAR(5), ARG_HORASAIDA VARCHAR(5), codcarroforte INTEGER, codrota INTEGER, codmotorista "
                     "INTEGER, RE_Func INTEGER, Nom_Abvd_Func VARCHAR(15), horaretorno VARCHAR(5), horasaida "
                     "VARCHAR(5), dataoperacao TIMESTAMP)")
      .Executar();
  // One statement for all rows: each would be a commit of its own otherwise.
  odbc::TComandoOdbc(
      c,
      fmt::format(
          "WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < {}), k(n) AS (SELECT 0 UNION ALL "
          "SELECT n + 1 FROM k WHERE n < {}), r(h) AS (VALUES ('18:00'), ('17:00')) INSERT INTO TRIPULACOES SELECT "
          "'2026-03-01', '2026-03-30', r.h, '08:00', 700 + k.n, 10 + k.n, 1 + k.n, 40000 + k.n, "
          "printf('MOTORISTA %03d', k.n), printf('%02d:%02d', 17 + k.n % 3, k.n), printf('%02d:%02d', 5 + k.n % 3, "
          "k.n), printf('2026-03-%02d 00:00:00', d.n) FROM r, d, k",
          kDias, kTripulacoes - 1))
      .Executar();
}

// isql on the same DSN with the same query, its output read to the end: lines read.
size_t PeloIsql(const std::filesystem::path& arquivoConsulta) {
  FILE* p = ::popen(fmt::format("isql -b -d'|' -x0x09 Forteza < '{}'", arquivoConsulta.string()).c_str(), "r");
  if (!p) throw Exception("isql did not start");
  char buf[65536];
  size_t linhas = 0, n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) linhas += std::count(buf, buf + n, '\n');
  if (::pclose(p) != 0) throw Exception("isql failed");
  return linhas;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  try {
    const auto ponte = bancada::PrepararPonteCliente("bench_motoristas_integracao");
    const auto& pasta = ponte.pasta;
    teste::OdbcPrivado(pasta / "odbc");
    std::ofstream(pasta / "odbc" / "odbc.ini")
        << "[Forteza]\nDriver=SQLite3\nDatabase=" << (pasta / "forteza.db").string() << "\n";
    SemearTripulacoes("Forteza");
    std::ofstream(pasta / "consulta.sql") << kConsulta << "\n";
    {
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("SQLSERVER_FORTEZA", "Ativo", "1");
      dat.GravarTexto("SQLSERVER_FORTEZA", "Tabela", "TRIPULACOES");
      dat.GravarTexto("SQLSERVER_FORTEZA", "FonteDados", "Forteza");
      dat.Salvar();
    }
    auto banco = bancada::AbrirBanco(ponte);
    {
      bd::TTransacao t(*banco);
      bancada::SemearEmpresaUsuario(t);
      bancada::SemearJanela(t, 227);  // the integrated-driver statistics window
      t.Commit();
    }
    teste::LacoPrincipal laco;
    auto dm = bancada::IniciarPonteCliente(laco, pasta);
    auto canal = bancada::ConectarLogado(*dm, 60s);
    sdb::TServidorRelatorio_Proxy rel(*canal);
    const TDateTime ini = plataforma::CodificarDataHora(2026, 3, 1, 8, 15),
                    fim = plataforma::CodificarDataHora(2026, 3, 30, 18, 40);

    std::vector<double> chamada, isql, razoes;
    std::string erro;
    size_t linhasIsql = 0;
    int32_t motoristas = rel.GetMotoristasIntegracao(ini, fim, erro)->GetCount();  // warm-up
    PeloIsql(pasta / "consulta.sql");
    for (int i = 0; i < rodadas; ++i) {
      const long long t0 = bench::AgoraNs();
      auto r = rel.GetMotoristasIntegracao(ini, fim, erro);
      const double ms = (bench::AgoraNs() - t0) / 1e6;
      motoristas = r->GetCount();
      if (!erro.empty()) throw Exception("GetMotoristasIntegracao: " + erro);
      const long long t1 = bench::AgoraNs();
      linhasIsql = PeloIsql(pasta / "consulta.sql");
      const double raw = (bench::AgoraNs() - t1) / 1e6;
      chamada.push_back(ms);
      isql.push_back(raw);
      razoes.push_back(ms / raw);
    }
    if (motoristas != kDias * kTripulacoes) throw Exception(fmt::format("the call gave {} drivers", motoristas));
    std::printf("GetMotoristasIntegracao: %d rows of %d over ODBC (SQLite driver), isql printed %zu lines\n",
                motoristas, 2 * kDias * kTripulacoes, linhasIsql);
    std::printf(
        "  call over TCP   median %.1f ms\n  isql            median %.1f ms\n"
        "  call / isql     median %.2fx (goal <= 1.5x), %d runs\n",
        bench::Mediana(chamada), bench::Mediana(isql), bench::Mediana(razoes), rodadas);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_motoristas_integracao: %s\n", e.what());
    return 1;
  }
  return 0;
}
