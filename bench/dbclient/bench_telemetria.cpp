// The telemetry report (MontarRelatorioTelemetria, per vehicle) over loopback TCP on a database of
// the local Firebird server (scripts/database.sh start): 100 vehicles x 30 days of hourly records,
// each with its rpm and speed band rows and an event row every third hour. The call's time is
// quoted beside the time of its raw selects in the same run (per vehicle: the listing, the event
// and the two band statements, every row read, on one connection); the goal is at most 3x.
//
//   bench_telemetria [runs=5]
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

// The report's own selects for every vehicle, run raw and read to the end: listing rows read.
size_t Listagens(bd::TBancoDados& banco) {
  const auto& cat = tabelas::Catalogo::EmbutidoRelatorio();
  bd::TTransacao t(banco);
  size_t linhas = 0;
  for (const char* nome :
       {"Relatorios.Telemetria.Listagem.Veiculos", "Relatorios.Telemetria.Eventos.Veiculos",
        "Relatorios.Telemetria.FaixaGiro.Veiculos", "Relatorios.Telemetria.FaixaVelocidade.Veiculos"}) {
    bd::TComando q(t, tabelas::InserirWhere(cat.Dataset(nome)->Sql, tabelas::kWhereSempreVerdadeiro));
    const bool listagem = std::string(nome) == "Relatorios.Telemetria.Listagem.Veiculos";
    for (int v = 1; v <= kVeiculos; ++v) {
      bancada::VincularJanela(q, *cat.Dataset(nome), v, kDias);
      q.Executar();
      while (q.Proximo()) linhas += listagem ? 1 : 0;
    }
  }
  t.Commit();
  return linhas;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  try {
    // At debug level, as its figures were first measured; the logs stay in the temporary folder.
    const auto ponte = bancada::PrepararPonteCliente("bench_telemetria", "stDebug");
    auto banco = bancada::AbrirBanco(ponte);
    {
      bd::TTransacao t(*banco);
      bancada::SemearEmpresaUsuario(t);
      bancada::SemearJanela(t, 256);  // the telemetry report window
      bancada::SemearEstatisticos(t, kVeiculos, kHoras);
      t.Commit();
    }
    teste::LacoPrincipal laco;
    auto dm = bancada::IniciarPonteCliente(laco, ponte.pasta);
    auto canal = bancada::ConectarLogado(*dm, 300s);
    sdb::TServidorRelatorio_Proxy rel(*canal);
    sdb::TTelemetria pedido;
    pedido.TipoRelatorio = sdb::TipoRelatorioTelemetria_Veiculo;
    pedido.DataHoraIni = Inicio();
    pedido.DataHoraFim = Inicio() + kDias;
    pedido.CodigoOperacao = 1;
    pedido.GetTipoProcessamento().analitico = true;
    for (int v = 1; v <= kVeiculos; ++v) pedido.GetItensTelemetria().Add().codigoVeiculo = v;

    std::vector<double> chamada, consultas, razoes;
    size_t registros = 0;
    double km = 0;
    rel.MontarRelatorioTelemetria(&pedido);  // warm-up: connections, plans, caches
    Listagens(*banco);
    for (int i = 0; i < rodadas; ++i) {
      const long long t0 = bench::AgoraNs();
      auto r = rel.MontarRelatorioTelemetria(&pedido);
      const double ms = (bench::AgoraNs() - t0) / 1e6;
      if (r->GetCount() != kVeiculos) throw Exception(fmt::format("the report gave {} rows", r->GetCount()));
      km = r->GetItems(0)->GetEstatisticos().GetItems(0)->KmTotal;
      const long long t1 = bench::AgoraNs();
      registros = Listagens(*banco);
      const double raw = (bench::AgoraNs() - t1) / 1e6;
      chamada.push_back(ms);
      consultas.push_back(raw);
      razoes.push_back(ms / raw);
    }
    if (registros != static_cast<size_t>(kVeiculos) * kHoras)
      throw Exception(fmt::format("raw select read {} rows", registros));
    std::printf("MontarRelatorioTelemetria: %d vehicles x %d days of hourly records (%zu records), first km %.1f\n",
                kVeiculos, kDias, registros, km);
    std::printf(
        "  call over TCP        median %.1f ms\n  raw selects          median %.1f ms\n"
        "  call time / raw time median %.2fx (goal <= 3x), %d runs\n",
        bench::Mediana(chamada), bench::Mediana(consultas), bench::Mediana(razoes), rodadas);
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_telemetria: %s\n", e.what());
    return 1;
  }
}
