// The report service's unit statistics (MontarRelatorioEstatisticoSintetico) over loopback TCP on
// a database of the local Firebird server (scripts/database.sh start): 100 vehicles x 30 days of
// hourly records, each with its rpm and speed band rows and an event row every third hour. The
// call's record rate is quoted beside the rate of the raw select of the same records (the listing
// statement, every row read, on one connection) in the same run; the goal is at least 30% of it.
// The statements the call opened are read from its debug line: a fixed number per vehicle.
//
//   bench_estatisticas [runs=5]
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "bench/comum/ponte_bancada.h"
#include "bench/dbclient/semente_estatisticos.h"
#include "plataforma/tabelas/servidor_motor.h"
#include "tests/suporte/laco_principal.h"

using namespace std::chrono_literals;
namespace bd = plataforma::bd;
namespace sdb = ServidorDataBase_Intf;

namespace {

constexpr int kVeiculos = 100, kDias = 30, kHoras = kDias * 24;

TDateTime Inicio() { return bancada::InicioEstatisticos(); }

// The listing of every vehicle's window, run raw and read to the end: rows read.
size_t Listagens(bd::TBancoDados& banco) {
  const auto& cat = tabelas::Catalogo::EmbutidoRelatorio();
  bd::TTransacao t(banco);
  bd::TComando q(
      t, tabelas::InserirWhere(cat.Dataset("Estatisticos_ZORO.Listagem")->Sql, tabelas::kWhereSempreVerdadeiro));
  size_t linhas = 0;
  for (int v = 1; v <= kVeiculos; ++v) {
    q.SetInteger("CODIGOVEICULO", v);
    q.SetInteger("CODIGODISPOSITIVO", 1000 + v);
    q.SetDateTime("DATAINICIO", Inicio());
    q.SetDateTime("DATAFIM", Inicio() + kDias);
    q.SetInteger("CODIGOEMPRESA", 1);
    q.Executar();
    while (q.Proximo()) linhas += q.Campo("HODOMETRO").AsInt64() >= 0;
  }
  t.Commit();
  return linhas;
}

// Every statement of the call, prepared once and run raw for each vehicle, rows read: the time
// of each, to see where a call spends it.
void TodasAsConsultas(bd::TBancoDados& banco) {
  const auto& cat = tabelas::Catalogo::EmbutidoRelatorio();
  bd::TTransacao t(banco);
  for (const char* nome :
       {"Estatisticos_ZORO.Listagem", "Estatisticos_ZORO.Eventos.Janela", "Estatisticos_ZORO.FaixaGiro.Janela",
        "Estatisticos_ZORO.FaixaVelocidade.Janela", "Estatisticos_ZORO.EventosNomes",
        "Estatisticos_ZORO.DescricaoFaixaHorarios", "Estatisticos_ZORO_CG.DescricaoFaixaHorarios",
        "Estatisticos_ZORO.DescricaoFaixaGiro", "Estatisticos_ZORO_CG.DescricaoFaixaGiro"}) {
    const long long t0 = bench::AgoraNs();
    bd::TComando q(t, tabelas::InserirWhere(cat.Dataset(nome)->Sql, tabelas::kWhereSempreVerdadeiro));
    const long long t1 = bench::AgoraNs();
    size_t linhas = 0;
    for (int v = 1; v <= kVeiculos; ++v) {
      bancada::VincularJanela(q, *cat.Dataset(nome), v, kDias);
      q.Executar();
      while (q.Proximo()) ++linhas;
    }
    std::printf("    %-45s prepare %.2f ms, %d runs %.1f ms, %zu rows\n", nome, (t1 - t0) / 1e6, kVeiculos,
                (bench::AgoraNs() - t1) / 1e6, linhas);
  }
  t.Commit();
}

std::string LerLogs(const std::filesystem::path& pasta) {
  std::string r;
  for (const auto& e : std::filesystem::recursive_directory_iterator(pasta / "Logs")) {
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path());
    std::stringstream s;
    s << f.rdbuf();
    r += s.str();
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  try {
    // The debug lines carry the statement count of each call.
    const auto ponte = bancada::PrepararPonteCliente("bench_estatisticas", "stDebug");
    const auto& pasta = ponte.pasta;
    auto banco = bancada::AbrirBanco(ponte);
    {
      bd::TTransacao t(*banco);
      bancada::SemearEmpresaUsuario(t);
      bancada::SemearEstatisticos(t, kVeiculos, kHoras);
      t.Commit();
    }
    teste::LacoPrincipal laco;
    auto dm = bancada::IniciarPonteCliente(laco, pasta);
    auto canal = bancada::ConectarLogado(*dm, 300s);
    sdb::TServidorRelatorio_Proxy rel(*canal);
    sdb::ListaVeiculosEstatistico entradas;
    for (int v = 1; v <= kVeiculos; ++v) {
      auto& e = entradas.Add();
      e.CodigoVeiculo = v;
      e.CodigoDispositivo = 1000 + v;
      e.TVeiculosEstatistico::CodigoOperacao = 1;
      e.DataHoraInicio = Inicio();
      e.DataHoraFim = Inicio() + kDias;
    }

    std::vector<double> chamada, consultas, razoes;
    size_t registros = 0;
    double km = 0;
    rel.MontarRelatorioEstatisticoSintetico(&entradas, false);  // warm-up: connections, plans, caches
    Listagens(*banco);
    for (int i = 0; i < rodadas; ++i) {
      const long long t0 = bench::AgoraNs();
      auto r = rel.MontarRelatorioEstatisticoSintetico(&entradas, false);
      const double ms = (bench::AgoraNs() - t0) / 1e6;
      km = r->GetItems(0)->GetEstatisticos().GetItems(0)->KmTotal;
      const long long t1 = bench::AgoraNs();
      registros = Listagens(*banco);
      const double raw = (bench::AgoraNs() - t1) / 1e6;
      chamada.push_back(ms);
      consultas.push_back(raw);
      razoes.push_back(raw / ms);
    }
    if (registros != static_cast<size_t>(kVeiculos) * kHoras)
      throw Exception(fmt::format("raw select read {} rows", registros));
    // The statements of the last run, from its debug line.
    std::string consultasCall = "not in the log";
    {
      const std::string logs = LerLogs(pasta);
      std::regex re("MontarRelatorioEstatisticoSintetico Consultas\\((\\d+)\\)");
      for (std::sregex_iterator it(logs.begin(), logs.end(), re), fim; it != fim; ++it) consultasCall = (*it)[1];
    }
    const double linhas = static_cast<double>(registros);
    std::printf(
        "MontarRelatorioEstatisticoSintetico: %d vehicles x %d days of hourly records (%zu records), first km %.1f\n",
        kVeiculos, kDias, registros, km);
    std::printf(
        "  call over TCP   median %.1f ms (%.0f records/s)\n  raw select      median %.1f ms (%.0f records/s)\n"
        "  call rate / raw rate median %.0f%% (goal >= 30%%), %d runs\n  statements of one call: %s (%d vehicles)\n",
        bench::Mediana(chamada), linhas / bench::Mediana(chamada) * 1000, bench::Mediana(consultas),
        linhas / bench::Mediana(consultas) * 1000, bench::Mediana(razoes) * 100, rodadas, consultasCall.c_str(),
        kVeiculos);
    std::printf("  the call's statements, run raw once:\n");
    TodasAsConsultas(*banco);
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_estatisticas: %s\n", e.what());
    return 1;
  }
}
