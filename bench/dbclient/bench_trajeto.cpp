// The report service's route positions (MontarRelatorioEstatisticoTrajeto) over loopback TCP on a
// database of the local Firebird server (scripts/database.sh start): one vehicle with a whole day
// of one-second positions (86,400). Rows per second to the client are quoted beside the rows per
// second of the raw select of the same rows (the report's own statement on one connection, every
// field read) in the same run; the goal is at least 50%.
//
// A whole day comes in one answer (about 7.4 MB, within the application server's 64 MiB answers).
// The bench times the whole day, a half and a quarter of it, taking turns within each run, and
// fits time = fixed + per-row cost over the three sizes for the call and for the raw select. The
// process's peak resident memory (server and client live in it) is reported.
//
//   bench_trajeto [runs=5]
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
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

constexpr int kPosicoesDia = 86400, kVeiculo = 10;

TDateTime Dia() { return plataforma::CodificarData(2026, 3, 10); }
// The period holding exactly the first n positions of the day.
TDateTime Fim(int n) { return Dia() + (n - 0.5) / 86400.0; }

// The report's statement run raw over the first n positions, every field read: rows read.
size_t Bruto(bd::TBancoDados& banco, int n) {
  const auto& cat = tabelas::Catalogo::EmbutidoRelatorio();
  bd::TTransacao t(banco);
  bd::TComando q(
      t, tabelas::InserirWhere(cat.Dataset("EstatisticoTrajeto.Historico")->Sql, tabelas::kWhereSempreVerdadeiro));
  q.SetInteger("CODIGOVEICULO", kVeiculo);
  q.SetDateTime("DATAHORAINICIO", Dia());
  q.SetDateTime("DATAHORAFINAL", Fim(n));
  q.SetInteger("CODIGOEMPRESA", 1);
  q.Executar();
  size_t linhas = 0;
  double soma = 0;
  while (q.Proximo()) {
    soma += static_cast<double>(q.Campo("CODIGO").AsInt64()) + q.Campo("CODIGOVEICULO").AsInteger() +
            q.Campo("DATAHORA").AsDateTime() + q.Campo("LONGITUDE").AsInteger() + q.Campo("LATITUDE").AsInteger() +
            q.Campo("VELOCIDADE").AsDouble() + q.Campo("SINALCELULAR").AsInteger() + q.Campo("SINALGPS").AsInteger() +
            static_cast<double>(q.Campo("PARADO").AsString().size()) + q.Campo("TEMPOMOVIMENTO").AsDouble();
    ++linhas;
  }
  t.Commit();
  return soma != 0 ? linhas : linhas;
}

struct Medida {
  double chamadaMs, brutoMs;
};

// The call of the first n positions, then the raw select of the same rows: their times in ms.
Medida Medir(sdb::TServidorRelatorio_Proxy& rel, bd::TBancoDados& banco, int n) {
  long long t0 = bench::AgoraNs();
  auto l = rel.MontarRelatorioEstatisticoTrajeto(kVeiculo, Dia(), Fim(n));
  const double ms = (bench::AgoraNs() - t0) / 1e6;
  if (!l || l->GetCount() != n)
    throw Exception(fmt::format("the call answered {} positions of {}", l ? l->GetCount() : 0, n));
  if (l->GetItems(n - 1)->DataHora < l->GetItems(0)->DataHora) throw Exception("positions out of time order");
  t0 = bench::AgoraNs();
  if (Bruto(banco, n) != static_cast<size_t>(n)) throw Exception("the raw select read another number of rows");
  return {ms, (bench::AgoraNs() - t0) / 1e6};
}

double MedianaChamada(const std::vector<Medida>& v) {
  std::vector<double> x;
  for (const auto& m : v) x.push_back(m.chamadaMs);
  return bench::Mediana(x);
}
double MedianaBruto(const std::vector<Medida>& v) {
  std::vector<double> x;
  for (const auto& m : v) x.push_back(m.brutoMs);
  return bench::Mediana(x);
}
// Median of the call's rate over the raw rate, run by run.
double MedianaRazao(const std::vector<Medida>& v) {
  std::vector<double> x;
  for (const auto& m : v) x.push_back(m.brutoMs / m.chamadaMs);
  return bench::Mediana(x);
}

struct Ajuste {
  double fixo, porLinha, desvio;  // ms, ms a row, largest relative deviation of a point
};
Ajuste Ajustar(const std::vector<double>& xs, const std::vector<double>& ys) {
  const double k = static_cast<double>(xs.size());
  double mx = 0, my = 0;
  for (size_t i = 0; i < xs.size(); ++i) mx += xs[i] / k, my += ys[i] / k;
  double sxy = 0, sxx = 0;
  for (size_t i = 0; i < xs.size(); ++i) sxy += (xs[i] - mx) * (ys[i] - my), sxx += (xs[i] - mx) * (xs[i] - mx);
  Ajuste a{0, sxy / sxx, 0};
  a.fixo = my - a.porLinha * mx;
  for (size_t i = 0; i < xs.size(); ++i)
    a.desvio = std::max(a.desvio, std::abs(a.fixo + a.porLinha * xs[i] - ys[i]) / ys[i]);
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  try {
    const auto ponte = bancada::PrepararPonteCliente("bench_trajeto");
    auto banco = bancada::AbrirBanco(ponte);
    {
      bd::TTransacao t(*banco);
      bancada::SemearEmpresaUsuario(t);
      bd::TComando(t,
                   fmt::format("INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
                               "VALUES ({0}, 'V', 'AAA0010', 1, '{0}', 'F')",
                               kVeiculo))
          .Executar();
      // One position a second for the whole day, made inside the server in one statement.
      bd::TComando(
          t, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {0}) DO BEGIN "
                         "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, "
                         "VELOCIDADE, SINALCELULAR, SINALGPS, PARADO, TEMPOMOVIMENTO) VALUES (:I + 1, {1}, "
                         "DATEADD(:I SECOND TO TIMESTAMP '2026-03-10 00:00:00'), -23500000 + MOD(:I, 1000), "
                         "-46600000 + MOD(:I, 777), MOD(:I, 90), MOD(:I, 32), MOD(:I, 13), "
                         "IIF(MOD(:I, 10) = 0, 'T', 'F'), MOD(:I, 60) / 86400.0); I = I + 1; END END",
                         kPosicoesDia, kVeiculo))
          .Executar();
      t.Commit();
    }
    teste::LacoPrincipal laco;
    auto dm = bancada::IniciarPonteCliente(laco, ponte.pasta);
    const auto [picoInicio, rssInicio] = bench::MemoriaMiB();
    {
      auto canal = bancada::ConectarLogado(*dm, 300s);
      sdb::TServidorRelatorio_Proxy rel(*canal);

      const int n = kPosicoesDia;
      Medir(rel, *banco, n);  // warm-up: plans and caches; a refused answer ends the bench here
      const auto [picoDia, rssDia] = bench::MemoriaMiB();

      // The sizes take turns within each run, so that the machine's load falls on all of them alike.
      std::vector<Medida> maior, metade, quarto;
      for (int i = 0; i < rodadas; ++i) {
        maior.push_back(Medir(rel, *banco, n));
        metade.push_back(Medir(rel, *banco, n / 2));
        quarto.push_back(Medir(rel, *banco, n / 4));
      }
      const auto [picoFim, rssFim] = bench::MemoriaMiB();
      // Where the resident memory goes: ten more calls of the whole day, then ten raw selects of it,
      // each group's growth of the resident memory.
      for (int i = 0; i < 10; ++i) rel.MontarRelatorioEstatisticoTrajeto(kVeiculo, Dia(), Fim(n));
      const double rssChamadas = bench::MemoriaMiB().second;
      for (int i = 0; i < 10; ++i) Bruto(*banco, kPosicoesDia);
      const double rssBrutos = bench::MemoriaMiB().second;
      // What of it the allocator only kept: freed memory handed back to the system.
      malloc_trim(0);
      const double rssDevolvida = bench::MemoriaMiB().second;

      // Least squares over the three sizes: time = fixed + per-row cost, for the call and for the raw
      // select.
      const std::vector<double> xs = {static_cast<double>(n / 4), static_cast<double>(n / 2), static_cast<double>(n)};
      const auto chamadaAjuste = Ajustar(xs, {MedianaChamada(quarto), MedianaChamada(metade), MedianaChamada(maior)});
      const auto brutoAjuste = Ajustar(xs, {MedianaBruto(quarto), MedianaBruto(metade), MedianaBruto(maior)});

      fmt::print("MontarRelatorioEstatisticoTrajeto: one vehicle, {} one-second positions stored, {} runs\n",
                 kPosicoesDia, rodadas);
      auto linha = [&](const char* nome, int linhas, const std::vector<Medida>& v) {
        fmt::print(
            "  {:<8} {:>6} positions: call median {:8.1f} ms ({:>9.0f} rows/s), raw select {:8.1f} ms ({:>9.0f} rows/s), "
            "call/raw rate {:.0f}%\n",
            nome, linhas, MedianaChamada(v), linhas / MedianaChamada(v) * 1000, MedianaBruto(v),
            linhas / MedianaBruto(v) * 1000, MedianaRazao(v) * 100);
      };
      linha("day", n, maior);
      linha("half", n / 2, metade);
      linha("quarter", n / 4, quarto);
      fmt::print("  goal: call rate >= 50% of the raw rate for the whole day: {:.0f}%\n", MedianaRazao(maior) * 100);
      fmt::print(
          "  call time fitted over the three sizes: {:.1f} ms + {:.2f} us a position (largest deviation {:.1f}%)\n",
          chamadaAjuste.fixo, chamadaAjuste.porLinha * 1000, chamadaAjuste.desvio * 100);
      fmt::print("  raw select fitted the same way: {:.1f} ms + {:.2f} us a position (largest deviation {:.1f}%)\n",
                 brutoAjuste.fixo, brutoAjuste.porLinha * 1000, brutoAjuste.desvio * 100);
      fmt::print(
          "  process memory (server and client): peak {:.1f} MiB at start, {:.1f} MiB after the first whole-day "
          "call, {:.1f} MiB at the end (resident {:.1f} -> {:.1f} -> {:.1f} MiB)\n",
          picoInicio, picoDia, picoFim, rssInicio, rssDia, rssFim);
      fmt::print(
          "  resident memory: +{:.1f} MiB over 10 more calls of the whole day, +{:.1f} MiB over 10 raw selects of "
          "it; {:.1f} MiB once the allocator handed freed memory back\n",
          rssChamadas - rssFim, rssBrutos - rssChamadas, rssDevolvida);
    }
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_trajeto: %s\n", e.what());
    return 1;
  }
}
