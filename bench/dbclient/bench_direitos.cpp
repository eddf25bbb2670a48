// The operations' rights check on a Ping-sized call: GetProgressoRelatorioTelemetria of the report
// service (two counters of the session's company, no database), whose map entry is functionality
// 256 ("Telemetria", a menu item the users' type holds), so each call reads the session's user
// type and looks the code up in that type's kept permissions. 16 logged clients (16 users of one
// type) call it without pause over loopback TCP, in rounds that take turns with the check on and
// off in the same run; calls/s, median and p99 latency of each, and the p99 ratio. Goal: at most
// 1.1x.
//
// The check is turned off by the benchmark alone: it replaces the server's session check with one
// that validates the session as PonteCliente does and asks the same rights object only while the
// check is on. The product registers its check as before; nothing in the settings reaches this.
//
// Needs the local Firebird server (scripts/database.sh start); no broker. Makes its own database.
//
// Short rounds, many of them: the shared machine's load moves within seconds, and each round's pair
// runs back to back. Printed too: the check's own time in the server (two clock reads around it).
//
//   bench_direitos [rounds of each=10] [seconds per round=2]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "bench/comum/ponte_bancada.h"
#include "servidores/dbclient/servicos/uDireitos.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
namespace bd = plataforma::bd;
namespace sdb = ServidorDataBase_Intf;

namespace {

constexpr int kClientes = 16;
// "Telemetria" of the menu (under "Relatórios"): tag 256, a menu item.
constexpr int kPerfilTelemetria = 77;

struct Medida {
  double porSegundo, mediana, p99;
};

Medida Medir(const std::vector<std::unique_ptr<remoto::Canal>>& canais, std::chrono::seconds duracao) {
  std::atomic<long> total{0};
  std::vector<std::vector<double>> latencias(canais.size());
  const auto inicio = Relogio::now();
  const auto fim = inicio + duracao;
  std::vector<std::thread> ts;
  for (size_t i = 0; i < canais.size(); ++i)
    ts.emplace_back([&, i] {
      sdb::TServidorRelatorio_Proxy rel(*canais[i]);
      latencias[i].reserve(200000);
      while (Relogio::now() < fim) {
        const auto t0 = bench::AgoraNs();
        rel.GetProgressoRelatorioTelemetria();
        latencias[i].push_back((bench::AgoraNs() - t0) / 1e6);
        ++total;
      }
    });
  for (auto& t : ts) t.join();
  const double s = std::chrono::duration<double>(Relogio::now() - inicio).count();
  std::vector<double> todas;
  for (auto& l : latencias) todas.insert(todas.end(), l.begin(), l.end());
  return {total / s, bench::Mediana(todas), bench::Percentil(todas, 0.99)};
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int rodadas = argc > 1 ? std::atoi(argv[1]) : 10;
    const auto segundos = std::chrono::seconds(argc > 2 ? std::atoi(argv[2]) : 2);
    auto ponte = bancada::PrepararPonteCliente("bench_direitos", "Error");
    {
      auto banco = bancada::AbrirBanco(ponte);
      bd::TTransacao t(*banco);
      bancada::SemearEmpresaUsuario(t);
      auto exec = [&](const std::string& s) { bd::TComando(t, s).Executar(); };
      bancada::SemearMaisUsuarios(t, kClientes);
      exec(
          "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
          "(69, 0, 'Relatórios', 35, 5, 'T', 'F') MATCHING (CODIGO)");
      exec(
          fmt::format("UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) "
                      "VALUES ({}, 69, 'Telemetria', 256, 8, 'T', 'F') MATCHING (CODIGO)",
                      kPerfilTelemetria));
      exec(
          fmt::format("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, {}) "
                      "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
                      kPerfilTelemetria));
      t.Commit();
    }

    std::atomic<bool> comDireitos{true};
    // The check's own time inside the server, apart from the loopback and the machine's load.
    std::atomic<long long> nsVerificar{0}, verificados{0};
    teste::LacoPrincipal laco;
    auto dm = bancada::IniciarPonteCliente(laco, ponte.pasta, [&](remoto::Servidor& s, dbclient::TdmPrincipal& d) {
      auto direitos = dbclient::TDireitos::DoServidor(s);
      if (!direitos) throw Exception("no rights object registered");
      s.DefinirVerificacaoSessao([&, direitos](remoto::Sessao& se, const remoto::Chamada& c) {
        if (d.ValidarSessao(&se)) {
          if (!comDireitos.load(std::memory_order_relaxed)) return;
          const long long t0 = bench::AgoraNs();
          direitos->Verificar(se, c);
          nsVerificar.fetch_add(bench::AgoraNs() - t0, std::memory_order_relaxed);
          verificados.fetch_add(1, std::memory_order_relaxed);
          return;
        }
        if (c.Interface() == "ServiceLogin") return;
        throw sdb::ExceptionSession(dbclient::kSessaoReiniciada);
      });
    });

    std::vector<std::unique_ptr<remoto::Canal>> canais;
    for (int i = 1; i <= kClientes; ++i) {
      auto canal = std::make_unique<remoto::Canal>(remoto::ConfigCanal{
          .Host = "127.0.0.1", .Porta = dm->PortaServidor(), .TempoLimite = 30s, .Tls = teste::TlsTeste()});
      sdb::TServiceLogin_Proxy login(*canal);
      const std::string nome = i == 1 ? "USUARIO" : fmt::format("USUARIO{:02}", i);
      if (!login.Login(nome + "%BANCADA", bancada::kSenhaBancada, "EMPRESA1")) throw Exception("login refused");
      canais.push_back(std::move(canal));
    }
    // Each client's call is let through with the check on; then both ways are warmed.
    for (auto& c : canais) sdb::TServidorRelatorio_Proxy(*c).GetProgressoRelatorioTelemetria();
    Medir(canais, 1s);
    comDireitos = false;
    Medir(canais, 1s);
    nsVerificar = 0;
    verificados = 0;

    std::vector<double> taxaCom, taxaSem, p50Com, p50Sem, p99Com, p99Sem, razoes;
    for (int r = 0; r < rodadas; ++r) {
      // Alternate which goes first so a drift of the machine does not favour one side.
      Medida com{}, sem{};
      for (int k = 0; k < 2; ++k) {
        const bool ligado = (r + k) % 2 == 0;
        comDireitos = ligado;
        (ligado ? com : sem) = Medir(canais, segundos);
      }
      taxaCom.push_back(com.porSegundo);
      taxaSem.push_back(sem.porSegundo);
      p50Com.push_back(com.mediana);
      p50Sem.push_back(sem.mediana);
      p99Com.push_back(com.p99);
      p99Sem.push_back(sem.p99);
      razoes.push_back(com.p99 / sem.p99);
      fmt::print(
          "round {}: check on {:.0f} calls/s p50 {:.3f} ms p99 {:.3f} ms | off {:.0f} calls/s p50 {:.3f} ms "
          "p99 {:.3f} ms | p99 ratio {:.3f}x\n",
          r + 1, com.porSegundo, com.mediana, com.p99, sem.porSegundo, sem.mediana, sem.p99, com.p99 / sem.p99);
    }
    fmt::print(
        "GetProgressoRelatorioTelemetria, {} clients, {} rounds of {} s each way (medians):\n"
        "  check on:  {:.0f} calls/s, p50 {:.3f} ms, p99 {:.3f} ms\n"
        "  check off: {:.0f} calls/s, p50 {:.3f} ms, p99 {:.3f} ms\n"
        "  p99 ratio (median of the rounds' ratios) {:.3f}x (goal <= 1.1x)\n"
        "  the check itself in the server: {:.2f} us per call (mean of {} calls, 16 at once)\n",
        kClientes, rodadas, segundos.count(), bench::Mediana(taxaCom), bench::Mediana(p50Com), bench::Mediana(p99Com),
        bench::Mediana(taxaSem), bench::Mediana(p50Sem), bench::Mediana(p99Sem), bench::Mediana(razoes),
        verificados ? nsVerificar / 1e3 / verificados : 0.0, verificados.load());
    canais.clear();
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_direitos: %s\n", e.what());
    return 1;
  }
}
