// The report service's route positions (MontarRelatorioEstatisticoTrajeto) over loopback TCP on a
// database of the local Firebird server (scripts/database.sh start): one vehicle with a whole day
// of one-second positions (86,400). Rows per second to the client are quoted beside the rows per
// second of the raw select of the same rows (the report's own statement on one connection, every
// field read) in the same run; the goal is at least 50%.
//
// A whole day does not fit one answer: the application server refuses answers over 2,097,152
// bytes. The bench reads the answer's size from the server's refusal at two sizes past the limit,
// takes the largest period that fits, checks it at the boundary (it fits, one more position does
// not) and measures there. It also times a quarter and a half of that size, fits time = fixed +
// per-row cost, and states what the 86,400 positions would cost in one call at that cost, beside
// the raw select of all 86,400 measured in the same run. The process's peak resident memory
// (server and client live in it) is reported.
//
//   bench_trajeto [runs=5]
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "bench/comum/ponte_bancada.h"
#include "plataforma/base/datahora.h"
#include "plataforma/remoto/quadro.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "plataforma/tabelas/servidor_motor.h"
#include "tests/suporte/laco_principal.h"

using namespace std::chrono_literals;
namespace bd = plataforma::bd;
namespace sdb = ServidorDataBase_Intf;

namespace {

constexpr int kPosicoesDia = 86400, kVeiculo = 10;
constexpr long long kLimiteResposta = 2097152;  // the application server's largest answer

TDateTime Dia() { return plataforma::CodificarData(2026, 3, 10); }
// The period holding exactly the first n positions of the day.
TDateTime Fim(int n) { return Dia() + (n - 0.5) / 86400.0; }

// The report's statement run raw over the first n positions, every field read: rows read.
size_t Bruto(bd::TBancoDados& banco, int n) {
  const auto& cat = tabelas::Catalogo::EmbutidoRelatorio();
  bd::TTransacao t(banco);
  bd::TComando q(t, tabelas::InserirWhere(cat.Dataset("EstatisticoTrajeto.Historico")->Sql, tabelas::kWhereSempreVerdadeiro));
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

// The answer's size in bytes (frame prefix included) as the server's refusal names it; -1 when
// the answer fitted.
long long TamanhoRecusado(sdb::TServidorRelatorio_Proxy& rel, int n) {
  try {
    rel.MontarRelatorioEstatisticoTrajeto(kVeiculo, Dia(), Fim(n));
    return -1;
  } catch (const std::exception& e) {
    std::smatch m;
    const std::string texto = e.what();
    if (!std::regex_search(texto, m, std::regex("\\((\\d+) bytes\\) exceeds the frame limit"))) throw;
    return std::stoll(m[1]);
  }
}

bool Cabe(sdb::TServidorRelatorio_Proxy& rel, int n) { return TamanhoRecusado(rel, n) < 0; }

struct Medida {
  double chamadaMs, brutoMs;
};

// The call of the first n positions, then the raw select of the same rows: their times in ms.
Medida Medir(sdb::TServidorRelatorio_Proxy& rel, bd::TBancoDados& banco, int n) {
  long long t0 = bench::AgoraNs();
  auto l = rel.MontarRelatorioEstatisticoTrajeto(kVeiculo, Dia(), Fim(n));
  const double ms = (bench::AgoraNs() - t0) / 1e6;
  if (!l || l->GetCount() != n) throw Exception(fmt::format("the call answered {} positions of {}", l ? l->GetCount() : 0, n));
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
  for (size_t i = 0; i < xs.size(); ++i) a.desvio = std::max(a.desvio, std::abs(a.fixo + a.porLinha * xs[i] - ys[i]) / ys[i]);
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
      bd::TComando(t, fmt::format("INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
                                  "VALUES ({0}, 'V', 'AAA0010', 1, '{0}', 'F')",
                                  kVeiculo))
          .Executar();
      // One position a second for the whole day, made inside the server in one statement.
      bd::TComando(t, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {0}) DO BEGIN "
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

      // The answer's size from the server's refusals at two sizes past the limit: fixed bytes plus
      // bytes per position.
      const int n1 = kPosicoesDia, n2 = kPosicoesDia * 3 / 4;
      const long long b1 = TamanhoRecusado(rel, n1), b2 = TamanhoRecusado(rel, n2);
      if (b1 < 0 || b2 < 0) throw Exception("an answer of three quarters of the day fitted: the limit changed");
      const double porLinha = static_cast<double>(b1 - b2) / (n1 - n2);
      const double fixo = b1 - porLinha * n1;
      // The largest n whose frame, prefix left out, stays within the limit; then the boundary checked.
      int n = static_cast<int>((kLimiteResposta + static_cast<long long>(remoto::kTamanhoPrefixo) - fixo) / porLinha);
      while (!Cabe(rel, n)) --n;
      while (Cabe(rel, n + 1)) ++n;
      const auto [picoSondas, rssSondas] = bench::MemoriaMiB();

      Medir(rel, *banco, n);  // warm-up: plans and caches
      // The sizes take turns within each run, so that the machine's load falls on all of them alike.
      std::vector<Medida> maior, metade, quarto;
      std::vector<double> brutoDia;
      for (int i = 0; i < rodadas; ++i) {
        maior.push_back(Medir(rel, *banco, n));
        metade.push_back(Medir(rel, *banco, n / 2));
        quarto.push_back(Medir(rel, *banco, n / 4));
        // The raw select of the whole day: no answer limit on the database side.
        const long long t0 = bench::AgoraNs();
        if (Bruto(*banco, kPosicoesDia) != static_cast<size_t>(kPosicoesDia)) throw Exception("the day's raw select disagrees");
        brutoDia.push_back((bench::AgoraNs() - t0) / 1e6);
      }
      const auto [picoFim, rssFim] = bench::MemoriaMiB();
      // Where the resident memory goes: ten more calls of the largest size, then ten raw selects of
      // the whole day, each group's growth of the resident memory.
      for (int i = 0; i < 10; ++i) rel.MontarRelatorioEstatisticoTrajeto(kVeiculo, Dia(), Fim(n));
      const double rssChamadas = bench::MemoriaMiB().second;
      for (int i = 0; i < 10; ++i) Bruto(*banco, kPosicoesDia);
      const double rssBrutos = bench::MemoriaMiB().second;
      // What of it the allocator only kept: freed memory handed back to the system.
      malloc_trim(0);
      const double rssDevolvida = bench::MemoriaMiB().second;

      // Least squares over the three sizes: time = fixed + per-row cost, for the call and for the raw
      // select. The raw select's line, carried to the whole day, is checked against the day's raw
      // select measured: that says whether the line may be carried that far.
      const std::vector<double> xs = {static_cast<double>(n / 4), static_cast<double>(n / 2), static_cast<double>(n)};
      const auto chamadaAjuste = Ajustar(xs, {MedianaChamada(quarto), MedianaChamada(metade), MedianaChamada(maior)});
      const auto brutoAjuste = Ajustar(xs, {MedianaBruto(quarto), MedianaBruto(metade), MedianaBruto(maior)});
      const double diaMs = chamadaAjuste.fixo + chamadaAjuste.porLinha * kPosicoesDia;
      const double brutoDiaPrevisto = brutoAjuste.fixo + brutoAjuste.porLinha * kPosicoesDia;

      fmt::print("MontarRelatorioEstatisticoTrajeto: one vehicle, {} one-second positions stored, {} runs\n", kPosicoesDia,
                 rodadas);
      fmt::print("  answer size: {} bytes for {} positions, {} for {} (refused): {:.2f} bytes a position + {:.0f}\n", b1, n1, b2,
                 n2, porLinha, fixo);
      fmt::print("  largest answer within {} bytes: {} positions ({} fits, {} is refused)\n", kLimiteResposta, n, n, n + 1);
      auto linha = [&](const char* nome, int linhas, const std::vector<Medida>& v) {
        fmt::print("  {:<8} {:>6} positions: call median {:8.1f} ms ({:>9.0f} rows/s), raw select {:8.1f} ms ({:>9.0f} rows/s), "
                   "call/raw rate {:.0f}%\n",
                   nome, linhas, MedianaChamada(v), linhas / MedianaChamada(v) * 1000, MedianaBruto(v),
                   linhas / MedianaBruto(v) * 1000, MedianaRazao(v) * 100);
      };
      linha("largest", n, maior);
      linha("half", n / 2, metade);
      linha("quarter", n / 4, quarto);
      fmt::print("  goal: call rate >= 50% of the raw rate at the largest size: {:.0f}%\n", MedianaRazao(maior) * 100);
      fmt::print("  call time fitted over the three sizes: {:.1f} ms + {:.2f} us a position (largest deviation {:.1f}%)\n",
                 chamadaAjuste.fixo, chamadaAjuste.porLinha * 1000, chamadaAjuste.desvio * 100);
      fmt::print("  raw select fitted the same way: {:.1f} ms + {:.2f} us a position (largest deviation {:.1f}%); carried to "
                 "the whole day {:.1f} ms, measured {:.1f} ms ({:+.0f}%)\n",
                 brutoAjuste.fixo, brutoAjuste.porLinha * 1000, brutoAjuste.desvio * 100, brutoDiaPrevisto,
                 bench::Mediana(brutoDia), (brutoDiaPrevisto / bench::Mediana(brutoDia) - 1) * 100);
      fmt::print("  a whole day ({} positions, {} bytes) in one call would take about {:.0f} ms ({:.0f} rows/s) beside "
                 "{:.1f} ms of its raw select ({:.0f} rows/s): {:.0f}% (extrapolated; one call cannot carry it)\n",
                 kPosicoesDia, b1, diaMs, kPosicoesDia / diaMs * 1000, bench::Mediana(brutoDia),
                 kPosicoesDia / bench::Mediana(brutoDia) * 1000, bench::Mediana(brutoDia) / diaMs * 100);
      fmt::print("  process memory (server and client): peak {:.1f} MiB at start, {:.1f} MiB after the refused whole-day "
                 "answers, {:.1f} MiB at the end (resident {:.1f} -> {:.1f} -> {:.1f} MiB)\n",
                 picoInicio, picoSondas, picoFim, rssInicio, rssSondas, rssFim);
      fmt::print("  resident memory: +{:.1f} MiB over 10 more calls of the largest size, +{:.1f} MiB over 10 raw selects of "
                 "the whole day; {:.1f} MiB once the allocator handed freed memory back\n",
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
