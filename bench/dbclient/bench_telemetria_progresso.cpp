// The telemetry report (MontarRelatorioTelemetria, per vehicle) over loopback TCP while a second
// client asks the server's progress every 500 ms, as the report window does while it waits,
// beside the same request made with nobody asking, in the same run: 100 vehicles x 30 days of
// hourly records. The poller is a second client on its own connection, as the progress counters
// are the server's, not a session's. The two are made in turn (the order swapped each run) so that caches and the
// database's state favour neither; the goal is at most 1.05x.
//
//   bench_telemetria_progresso [runs=5]
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "bench/comum/ponte_bancada.h"
#include "bench/dbclient/semente_estatisticos.h"
#include "tests/suporte/laco_principal.h"

using namespace std::chrono_literals;
namespace bd = plataforma::bd;
namespace sdb = ServidorDataBase_Intf;

namespace {

constexpr int kVeiculos = 100, kDias = 30, kHoras = kDias * 24;

// Asks the progress on its own connection every 500 ms while a request runs.
class Sondagem {
public:
  explicit Sondagem(remoto::Canal& canal) : proxy_(canal), fio_([this] { Laco(); }) {}
  ~Sondagem() {
    {
      std::lock_guard l(m_);
      fim_ = true;
    }
    cv_.notify_all();
    fio_.join();
  }
  void Ligar(bool ligado) {
    {
      std::lock_guard l(m_);
      ligado_ = ligado;
    }
    cv_.notify_all();
  }
  int Chamadas() const { return chamadas_; }
  int VistasComTotal() const { return comTotal_; }

private:
  void Laco() {
    std::unique_lock l(m_);
    while (!fim_) {
      if (!ligado_) {
        cv_.wait(l, [this] { return fim_ || ligado_; });
        continue;
      }
      l.unlock();
      try {
        const auto p = proxy_.GetProgressoRelatorioTelemetria();
        ++chamadas_;
        if (p && p->TotalProgresso > 0) ++comTotal_;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "progress call: %s\n", e.what());
      }
      l.lock();
      cv_.wait_for(l, 500ms, [this] { return fim_ || !ligado_; });
    }
  }

  sdb::TServidorRelatorio_Proxy proxy_;
  std::mutex m_;
  std::condition_variable cv_;
  bool ligado_ = false, fim_ = false;
  std::atomic<int> chamadas_{0}, comTotal_{0};
  std::thread fio_;
};

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  try {
    const auto ponte = bancada::PrepararPonteCliente("bench_telemetria_progresso", "stDebug");
    auto banco = bancada::AbrirBanco(ponte);
    {
      bd::TTransacao t(*banco);
      bancada::SemearEmpresaUsuario(t);
      bancada::SemearJanela(t, 256);  // the telemetry report window
      // The poller logs in as a second user: a newer login of a user ends its older session.
      bancada::SemearMaisUsuarios(t, 2);
      bancada::SemearEstatisticos(t, kVeiculos, kHoras);
      t.Commit();
    }
    teste::LacoPrincipal laco;
    auto dm = bancada::IniciarPonteCliente(laco, ponte.pasta);
    auto canal = bancada::ConectarLogado(*dm, 300s);
    auto canalProgresso = std::make_unique<remoto::Canal>(remoto::ConfigCanal{
        .Host = "127.0.0.1", .Porta = dm->PortaServidor(), .TempoLimite = 60s, .Tls = teste::TlsTeste()});
    if (!sdb::TServiceLogin_Proxy(*canalProgresso).Login("USUARIO02%BANCADA", bancada::kSenhaBancada, "EMPRESA1"))
      throw Exception("the poller's login was refused");
    sdb::TServidorRelatorio_Proxy rel(*canal);
    sdb::TTelemetria pedido;
    pedido.TipoRelatorio = sdb::TipoRelatorioTelemetria_Veiculo;
    pedido.DataHoraIni = bancada::InicioEstatisticos();
    pedido.DataHoraFim = bancada::InicioEstatisticos() + kDias;
    pedido.CodigoOperacao = 1;
    pedido.GetTipoProcessamento().analitico = true;
    for (int v = 1; v <= kVeiculos; ++v) pedido.GetItensTelemetria().Add().codigoVeiculo = v;

    Sondagem sondagem(*canalProgresso);
    const auto chamar = [&](bool sondando) {
      sondagem.Ligar(sondando);
      const long long t0 = bench::AgoraNs();
      auto r = rel.MontarRelatorioTelemetria(&pedido);
      const double ms = (bench::AgoraNs() - t0) / 1e6;
      sondagem.Ligar(false);
      if (r->GetCount() != kVeiculos) throw Exception(fmt::format("the report gave {} rows", r->GetCount()));
      return ms;
    };
    chamar(false);  // warm-up: connections, plans, caches
    std::vector<double> com, sem, razoes;
    for (int i = 0; i < rodadas; ++i) {
      double a = 0, b = 0;
      if (i % 2 == 0) {
        b = chamar(false);
        a = chamar(true);
      } else {
        a = chamar(true);
        b = chamar(false);
      }
      com.push_back(a);
      sem.push_back(b);
      razoes.push_back(a / b);
    }
    std::printf("MontarRelatorioTelemetria: %d vehicles x %d days of hourly records, %d runs\n", kVeiculos, kDias,
                rodadas);
    std::printf(
        "  polled every 500 ms  median %.1f ms (%d progress calls, %d with a total)\n"
        "  not polled           median %.1f ms\n"
        "  polled / not polled  median %.3fx (goal <= 1.05x)\n",
        bench::Mediana(com), sondagem.Chamadas(), sondagem.VistasComTotal(), bench::Mediana(sem),
        bench::Mediana(razoes));
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_telemetria_progresso: %s\n", e.what());
    return 1;
  }
}
