// Calls/s and p99 latency of a small call with 1, 16 and 256 clients; events/s fanned out to 100
// sessions; a raw TCP echo of the same frame size on loopback as the baseline. Medians of 5 runs.
#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "contrato/Teste_Intf_Remoto.h"
#include "contrato/Teste_Invk.h"
#include "contrato/Unidades.h"

using Relogio = std::chrono::steady_clock;

// Every method answers at once from its arguments (Lento returns its number without waiting) and
// no state is held, so calls served at the same time need no lock and the timings show the
// channel's cost.
struct Impl : Teste_Intf::IServicoTeste {
  bool Entrar() override { return true; }
  std::string Eco(const std::string& t) override { return t; }
  int32_t Lento(int32_t ms) override { return ms; }
  std::string Bloco(int32_t bytes) override { return std::string(static_cast<size_t>(bytes), 'x'); }
};

// Takes a copy, so the caller's order survives the sort. The list must not be empty; five runs
// give the third value, while an even count would give the upper of the two middle ones.
static double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Medida {
  double porSegundo, p99us;
};

// Connections and the Entrar calls are finished before the clock starts, so neither figure
// includes them. The channels end with the function, so each run connects anew.
static Medida Chamadas(remoto::Servidor& sv, int clientes, int porCliente) {
  std::vector<std::unique_ptr<remoto::Canal>> canais;
  for (int i = 0; i < clientes; ++i) {
    remoto::ConfigCanal c;
    c.Porta = sv.Porta();
    canais.push_back(std::make_unique<remoto::Canal>(c));
    Teste_Intf::TServicoTeste_Proxy(*canais.back()).Entrar();
  }
  // Sized before the threads start and not resized after: each thread appends only to its own
  // lat[i], which needs no lock.
  std::vector<std::vector<double>> lat(clientes);
  auto t0 = Relogio::now();
  std::vector<std::thread> ts;
  for (int i = 0; i < clientes; ++i)
    ts.emplace_back([&, i] {
      Teste_Intf::TServicoTeste_Proxy p(*canais[i]);
      for (int k = 0; k < porCliente; ++k) {
        auto a = Relogio::now();
        p.Eco("ping-0123456789");
        lat[i].push_back(std::chrono::duration<double, std::micro>(Relogio::now() - a).count());
      }
    });
  // The latencies may be read only after every thread has ended.
  for (auto& t : ts) t.join();
  double s = std::chrono::duration<double>(Relogio::now() - t0).count();
  std::vector<double> todas;
  for (auto& l : lat) todas.insert(todas.end(), l.begin(), l.end());
  std::sort(todas.begin(), todas.end());
  // The index is cut down to a whole number: 10,240 sorted latencies give 10137.6, so element
  // 10137. At least one call is needed.
  return {todas.size() / s, todas[size_t(todas.size() * 0.99)]};
}

// Both sides must loop the same number of times, or one would wait on the other. The acceptor is
// already listening when the thread starts, so the client may connect before accept is reached.
static Medida EcoBruto(size_t tamanho, int vezes) {
  asio::io_context io;
  asio::ip::tcp::acceptor ac(io, {asio::ip::make_address("127.0.0.1"), 0});
  std::thread srv([&] {
    auto s = ac.accept();
    s.set_option(asio::ip::tcp::no_delay(true));
    std::vector<char> b(tamanho);
    for (int i = 0; i < vezes; ++i) {
      // Returns only once the whole frame is in, since TCP may deliver it in pieces.
      asio::read(s, asio::buffer(b));
      asio::write(s, asio::buffer(b));
    }
  });
  asio::ip::tcp::socket c(io);
  c.connect(ac.local_endpoint());
  c.set_option(asio::ip::tcp::no_delay(true));
  std::vector<char> b(tamanho, 'x');
  std::vector<double> lat;
  auto t0 = Relogio::now();
  for (int i = 0; i < vezes; ++i) {
    auto a = Relogio::now();
    asio::write(c, asio::buffer(b));
    asio::read(c, asio::buffer(b));
    lat.push_back(std::chrono::duration<double, std::micro>(Relogio::now() - a).count());
  }
  double s = std::chrono::duration<double>(Relogio::now() - t0).count();
  srv.join();
  std::sort(lat.begin(), lat.end());
  return {vezes / s, lat[size_t(lat.size() * 0.99)]};
}

int main() {
  contrato::RegistrarUnidade("ServidorDataBase_Intf");
  remoto::ConfigServidor cfg;
  cfg.Trabalhadores = 16;
  cfg.FilaMaxima = 4096;
  remoto::Servidor sv(cfg);
  auto impl = std::make_shared<Impl>();
  // The factory hands out the same Impl each time it is called.
  Teste_Intf::TServicoTeste_Invoker::Registrar(sv, [impl] { return impl; });
  sv.Iniciar();
  // Size of the small call's request frame.
  remoto::Quadro q;
  // Encoded only to learn its length; EcoBruto sends that many 'x' bytes, not this frame.
  q.ClientId = "{00000000-0000-0000-0000-000000000000}";
  q.Biblioteca = "Teste";
  q.Interface = "ServicoTeste";
  q.Nome = "Eco";
  // Eco's text in Chamadas has 15 characters; the other 4 bytes allow for the length before it.
  q.Valores = std::string(19, 'x');
  const size_t tamanho = remoto::Codificar(q).size();

  for (int clientes : {1, 16, 256}) {
    std::vector<double> cps, p99;
    for (int r = 0; r < 5; ++r) {
      // Keeps the total near 10,000 calls: 1 x 10,000, 16 x 625, 256 x 40. For 256 the integer
      // division would give 7 * 5 = 35 each, 8,960 in all.
      auto m = Chamadas(sv, clientes, clientes == 256 ? 40 : 2000 / clientes * 5);
      cps.push_back(m.porSegundo);
      p99.push_back(m.p99us);
    }
    std::printf("calls clients=%d: %.0f calls/s, p99 %.0f us (median of 5)\n", clientes, Mediana(cps), Mediana(p99));
  }
  {
    std::vector<double> cps, p99;
    for (int r = 0; r < 5; ++r) {
      auto m = EcoBruto(tamanho, 10000);
      cps.push_back(m.porSegundo);
      p99.push_back(m.p99us);
    }
    std::printf("baseline raw TCP echo of %zu bytes, 1 client: %.0f round trips/s, p99 %.0f us\n", tamanho,
                Mediana(cps), Mediana(p99));
  }
  {
    // 100 sessions registered for the tracking sink; each event goes to every one of them.
    std::vector<std::unique_ptr<remoto::Canal>> canais;
    std::vector<std::unique_ptr<remoto::ReceptorEventos>> rs;
    std::atomic<long> recebidos{0};
    for (int i = 0; i < 100; ++i) {
      remoto::ConfigCanal c;
      c.Porta = sv.Porta();
      canais.push_back(std::make_unique<remoto::Canal>(c));
      Teste_Intf::TServicoTeste_Proxy(*canais.back()).Entrar();
      rs.push_back(std::make_unique<remoto::ReceptorEventos>(*canais.back()));
      rs.back()->RegistrarManipulador("EventosRastreamento",
                                      [&](const std::string&, remoto::LeitorValores&) { ++recebidos; });
      rs.back()->Ativar();
    }
    std::vector<double> eps;
    for (int r = 0; r < 5; ++r) {
      // The counter is never reset, so each run counts from where the last one ended.
      const long antes = recebidos, n = 2000;
      auto t0 = Relogio::now();
      ServidorDataBase_Intf::TEventosRastreamento_Writer w(sv.Eventos());
      // No session is listed on the writer, so excluding the list leaves nobody out; the wait
      // below ends only when all 100 sessions have received all 2,000 events.
      w.ExcludeSessionList = true;
      for (int k = 0; k < n; ++k) w.AoAtualizarPlanos("");
      while (recebidos - antes < n * 100) std::this_thread::yield();
      // Counts deliveries, not events: 200,000 per run, timed from before the first send until the
      // last arrival.
      eps.push_back(n * 100 / std::chrono::duration<double>(Relogio::now() - t0).count());
    }
    std::printf("events fanned out to 100 sessions: %.0f deliveries/s (median of 5)\n", Mediana(eps));
  }
}
