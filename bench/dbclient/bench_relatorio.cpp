// The report service's sector fulfilment by vehicle (MontarRelatorioPacman) over loopback TCP on a
// database of the local Firebird server (scripts/database.sh start): a sector of 500 collection
// points and a vehicle's three collection periods of 1,400 positions each. The call's time is
// quoted beside the time of its own queries (the same statements and parameters, run raw on one
// connection and read to the end) in the same run; the goal is at most 2×.
//
//   bench_relatorio [runs=7]
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "bench/comum/ponte_bancada.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "plataforma/tabelas/servidor_motor.h"
#include "tests/suporte/laco_principal.h"

using namespace std::chrono_literals;
namespace bd = plataforma::bd;
namespace sdb = ServidorDataBase_Intf;

namespace {

// Seeds one sector, its points and a vehicle's tracks in a single transaction, then starts the
// service and times its report call against Consultas, which runs the report's catalogue
// statements directly. Both use the same vehicle, sector and day, and these must be changed
// together. After one untimed round of each, every run takes the call first and the raw queries
// second, and keeps their ratio. Consultas checks its own row count, so a seed that no longer
// matches the constants ends the bench with an error.
constexpr int kPontos = 500, kTrilhas = 3, kPosicoes = 1400;

// The seed, the raw queries and the call all take their dates from here, which keeps them on one
// day; without arguments it gives midnight.
TDateTime Dia(int h = 0, int n = 0) { return plataforma::CodificarDataHora(2026, 3, 10, h, n); }

// The statements of the call, run raw: the executions, then per period the last position and
// the track, then the sector's points, every row read.
double Consultas(bd::TBancoDados& banco) {
  const auto& cat = tabelas::Catalogo::EmbutidoRelatorio();
  // Takes the statement text from the report catalogue and puts an always-true condition into it,
  // so no extra filter narrows the rows. The name has to be a dataset of that catalogue.
  auto sql = [&](const char* nome) {
    return tabelas::InserirWhere(cat.Dataset(nome)->Sql, tabelas::kWhereSempreVerdadeiro);
  };
  // The time includes building the statement texts, opening the transaction and the commit, but
  // not fetching the catalogue.
  const long long t0 = bench::AgoraNs();
  bd::TTransacao t(banco);
  std::vector<std::pair<TDateTime, TDateTime>> periodos;
  {
    // The rows found here drive the loop below: a period missing from this result means its whole
    // track is never read.
    bd::TComando q(t, sql("RelatorioPacmanVeiculo.VerificarSetorRealizado"));
    q.SetInteger("CODIGOVEICULO", 10);
    q.SetInteger("CODIGOSETOR", 5);
    q.SetDateTime("DATAHORAINI", Dia());
    q.SetDateTime("DATAHORAFIM", Dia(23, 59));
    q.SetDateTime("DATA_EXECUCAO", Dia());
    q.SetInteger("CODIGOEMPRESA", 1);
    q.Executar();
    while (q.Proximo())
      periodos.emplace_back(q.Campo("DATAHORA_INICIO").AsDateTime(), q.Campo("DATAHORA_FIM").AsDateTime());
  }
  // Both commands are built once and executed again for each period with new parameters, so their
  // set-up is paid once, not three times.
  bd::TComando u(t, sql("Pacman.UltimoPontoRastreamento")), r(t, sql("Pacman.Rastreamento"));
  // Counts the rows whose tested field is not 0. Seeded latitudes stay near -23500000 and point
  // codes start at 1000, so every track and point row counts as one.
  size_t linhas = 0;
  for (const auto& [ini, fim] : periodos) {
    u.SetInteger("CODIGOVEICULO", 10);
    u.SetInteger("CODIGOEMPRESA", 1);
    u.Executar();
    while (u.Proximo()) (void)u.Campo("DATAHORA").AsDateTime();
    r.SetInteger("CODIGOVEICULO", 10);
    r.SetDateTime("DATAHORA_INI", ini);
    r.SetDateTime("DATAHORA_FIM", fim);
    r.SetInteger("CODIGOEMPRESA", 1);
    r.Executar();
    while (r.Proximo()) linhas += r.Campo("LATITUDE").AsInteger() != 0;
  }
  bd::TComando p(t, sql("Pacman.Pontos"));
  p.SetInteger("CODIGOSETOR", 5);
  p.SetInteger("CODIGOEMPRESA", 1);
  p.Executar();
  while (p.Proximo()) linhas += p.Campo("CODIGO").AsInteger() != 0;
  t.Commit();
  // The seed gives 3 * 1400 + 500 = 4700. Period and last-position rows are not in the sum, but a
  // lost period shows all the same: two tracks would give 3300 and throw.
  if (linhas != kTrilhas * kPosicoes + kPontos) throw Exception(fmt::format("raw queries read {} rows", linhas));
  return (bench::AgoraNs() - t0) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  try {
    const auto ponte = bancada::PrepararPonteCliente("bench_relatorio");
    auto bancoDono = bancada::AbrirBanco(ponte);
    bd::TBancoDados& banco = *bancoDono;
    {
      // Everything is seeded in this one transaction and committed before the service starts, so
      // its connections find the complete data.
      bd::TTransacao t(banco);
      auto exec = [&](const std::string& s) { bd::TComando(t, s).Executar(); };
      bancada::SemearEmpresaUsuario(t);
      bancada::SemearJanela(t, 46);  // the Pacman report window
      exec(
          "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) VALUES (10, 'V', "
          "'AAA0010', 1, '010', 'F')");
      exec("INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'COLETA')");
      exec("INSERT INTO SETORES (CODIGO, CODIGOTIPO, DESCRICAO) VALUES (5, 1, 'SETOR 5')");
      exec("INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APAGADO) VALUES (50, 5, 'ROTA', 'F')");
      // Points every 0.0002 degree along a street (two blocks apart from the tracks' side street
      // for every fifth point, so that some are left).
      bd::TComando p(t,
                     "INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, SEQUENCIA, RUA, TIPO, LATITUDE, LONGITUDE, "
                     "RAIO, ATIVO) VALUES (:C, 50, :S, 'RUA', 'DS', :LAT, :LON, 20, 'T')");
      for (int i = 0; i < kPontos; ++i) {
        p.SetInteger("C", 1000 + i);
        p.SetInteger("S", i);
        // Points 0, 5, 10 and so on, 100 of the 500, move 2000 units (0.002 degree) away in
        // latitude, while the tracks stray at most 60 units from the street.
        p.SetInteger("LAT", -23500000 + (i % 5 == 0 ? 2000 : 0));
        p.SetInteger("LON", -46600000 + i * 200);
        p.Executar();
      }
      bd::TComando r(t,
                     "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, "
                     "DATAHORA_INICIO, DATAHORA_FIM) VALUES (1, 5, 10, :D, :I, :F)");
      // The execution runs from 6:00 to 20:00 and so encloses the three collection periods
      // inserted below.
      r.SetDateTime("D", Dia());
      r.SetDateTime("I", Dia(6));
      r.SetDateTime("F", Dia(20));
      r.Executar();
      bd::TComando c(t,
                     "INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM) "
                     "VALUES (:C, 1, :I, :F)");
      bd::TComando h(t,
                     "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE) "
                     "VALUES (:C, 10, :D, :LAT, :LON)");
      for (int k = 0; k < kTrilhas; ++k) {
        // For k = 0, 1, 2 this gives 6:00 to 9:00, 10:00 to 13:00 and 14:00 to 17:00. The free
        // hour between periods keeps a position from falling into two of them.
        const TDateTime ini = Dia(6 + 4 * k), fim = Dia(9 + 4 * k);
        c.SetInteger("C", k + 1);
        c.SetDateTime("I", ini);
        c.SetDateTime("F", fim);
        c.Executar();
        for (int i = 0; i < kPosicoes; ++i) {
          // Codes start at 100000, 200000 and 300000; tracks stay apart as long as kPosicoes does
          // not exceed 100000.
          h.SetInt64("C", 100000 * (k + 1) + i);
          // Spreads the positions evenly, about 7.7 s apart over three hours. The last stands at
          // 1399/1400 of the period, so none falls on its end.
          h.SetDateTime("D", ini + (fim - ini) * i / kPosicoes);
          h.SetInteger("LAT", -23500000 + (i % 7) * 10);
          // Steps of 72 reach 1399 * 72 = 100728, just past the last point at 499 * 200 = 99800,
          // so each track passes along the whole street.
          h.SetInteger("LON", -46600000 + i * 72);
          h.Executar();
        }
      }
      t.Commit();
    }

    teste::LacoPrincipal laco;
    auto dm = bancada::IniciarPonteCliente(laco, ponte.pasta);
    auto canal = bancada::ConectarLogado(*dm, 60s);
    sdb::TServidorRelatorio_Proxy rel(*canal);
    sdb::TPacmanVeiculo v;
    // These values repeat the parameters set in Consultas; a change on one side only would compare
    // different rows.
    v.CodigoVeiculo = 10;
    v.CodigoSetor = 5;
    v.DataHoraInicial = Dia();
    v.DataHoraFinal = Dia(23, 59);
    v.DataExecucao = Dia();
    sdb::ListaPacmanAreas areas;
    areas.Add();

    std::vector<double> chamada, consultas, razoes;
    int32_t restantes = 0;
    rel.MontarRelatorioPacman(&v, &areas);  // warm-up: connections, prepared plans, caches
    // Brings the raw side to the same warm state and checks the seeded row count before anything
    // is timed.
    Consultas(banco);
    for (int i = 0; i < rodadas; ++i) {
      const long long t0 = bench::AgoraNs();
      // Only the number of points left is kept, and the value printed at the end is that of the
      // last run.
      restantes = rel.MontarRelatorioPacman(&v, &areas)->GetCount();
      const double ms = (bench::AgoraNs() - t0) / 1e6;
      const double raw = Consultas(banco);
      chamada.push_back(ms);
      consultas.push_back(raw);
      // A call of 30 ms beside 20 ms of raw queries gives 1.5x. Pairing the two times within a run
      // lets slow moments of the machine weigh on both.
      razoes.push_back(ms / raw);
    }
    std::printf("MontarRelatorioPacman: %d points, %d tracks of %d positions, %d points left\n", kPontos, kTrilhas,
                kPosicoes, restantes);
    std::printf(
        "  call over TCP  median %.1f ms\n  its own queries median %.1f ms\n  ratio median %.2fx (goal <= 2x), "
        "%d runs\n",
        bench::Mediana(chamada), bench::Mediana(consultas), bench::Mediana(razoes), rodadas);
    // The service is stopped through laco before dm is destroyed, and laco outlives both steps.
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_relatorio: %s\n", e.what());
    return 1;
  }
}
