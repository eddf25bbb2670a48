// ClienteStomp through the real ActiveMQ: one producer and one consumer connection on a topic,
// 1 KB bodies. Two measures per run:
//  - fluxo: the producer sends N messages as fast as it can; messages/s from the first send to
//    the last receive, and the latency of each message (send to receive) under that load;
//  - ida e volta: one message at a time (send, wait for it), the latency without queueing.
// Prints every run and the medians. See README.md.
#include "bench/comum/medidas.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/base/guid.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/ambiente.h"

using namespace plataforma::stomp;
using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

namespace {

using bench::AgoraNs;
using bench::Credenciais;
using bench::Percentil;

Credenciais LerCredenciais(const std::string& usuario) {
  return bench::LerCredenciais(usuario, NORVALE_VAR_DIR_PADRAO);
}

using bench::Mediana;

struct Resultado {
  double msgsPorSeg = 0, p50 = 0, p99 = 0;  // latencies in ms
  int recebidas = 0;
};

bool gFila = false;  // --fila: a queue instead of a topic

std::string Topico() {
  std::string t = gFila ? "/queue/norvale.bench." : "/topic/norvale.bench.";
  for (char c : plataforma::NovoGuid())
    if (std::isxdigit(static_cast<unsigned char>(c))) t.push_back(c);
  return t;
}

Cabecalhos CabecalhosBase() {
  return {{"Sender", "BenchStomp"},         {"Funcao", "InformarDadosPeriodico"},         {"Receiver", ""},
          {"TopicoResposta", "BenchStomp"}, {"DataHoraEnvio", "16.12.2026 21:10:00.123"}, {"T", ""}};
}

// --persistente: the messages go as the position road sends them (persistent, a receipt per
// batch of 256 with at most 8 batches unconfirmed) to a durable subscriber that acknowledges
// each message, the acknowledgements written 256 at a time.
bool gPersistente = false;
constexpr int kLote = 256;
constexpr size_t kLotesEmVoo = 8;
// --transacao N: each run is also measured with the SENDs grouped N to a STOMP transaction, one
// receipt on each COMMIT (the writer's grouped sends), beside the ungrouped form.
int gTransacao = 0;
// --prefetch N: the durable subscriber's prefetch; by default the programs' own ([ActiveMQ]
// PrefetchDuravel, 16,384), so the baseline reads as the road's readers do.
int gPrefetch = 16384;

Resultado Fluxo(const std::string& host, int porta, const Credenciais& c, int n, const std::string& corpo,
                int transacao = 0) {
  const std::string topico = Topico();
  ClienteStomp consumidor, produtor;
  if (gPersistente) {
    const std::string nome = "bench" + topico.substr(topico.rfind('.') + 1);
    consumidor.Conectar(host, porta, c.login, c.senha, 5s, nome);
    consumidor.InscreverDuravel(topico, nome, gPrefetch, 5s);
  } else {
    consumidor.Conectar(host, porta, c.login, c.senha, 5s);
    consumidor.Inscrever(topico, 5s);
  }
  produtor.Conectar(host, porta, c.login, c.senha, 5s);

  std::vector<double> lat;
  lat.reserve(n);
  std::vector<std::string> aConfirmar;
  Relogio::time_point fim;
  std::thread leitor([&] {
    while (static_cast<int>(lat.size()) < n) {
      auto q = consumidor.Receber(10s);
      if (!q) break;  // lost messages: reported as a short count
      const long long t = std::stoll(q->Cabecalho("T"));
      lat.push_back((AgoraNs() - t) / 1e6);
      if (gPersistente) {
        aConfirmar.push_back(q->Cabecalho("message-id"));
        if (lat.size() % kLote == 0 || static_cast<int>(lat.size()) == n) {
          consumidor.Confirmar(aConfirmar);
          aConfirmar.clear();
        }
      }
    }
    fim = Relogio::now();
  });
  Cabecalhos cab = CabecalhosBase();
  if (gPersistente) cab.emplace_back("persistent", "true");
  const size_t posT = gPersistente ? cab.size() - 2 : cab.size() - 1;
  std::deque<std::string> emVoo;
  const auto inicio = Relogio::now();
  const int lote = transacao > 0 ? transacao : kLote;
  for (int i = 0; i < n; ++i) {
    cab[posT].second = std::to_string(AgoraNs());
    std::string recibo;
    const bool ultimo = (i + 1) % lote == 0 || i + 1 == n;
    if (transacao > 0 && i % lote == 0) produtor.IniciarTransacao("t" + std::to_string(i));
    if ((gPersistente || transacao > 0) && ultimo) recibo = produtor.NovoRecibo();
    if (transacao > 0) {
      produtor.Enviar(topico, cab, corpo);
      if (ultimo) produtor.ConfirmarTransacao(recibo);
    } else {
      produtor.Enviar(topico, cab, corpo, recibo);
    }
    if (!recibo.empty()) {
      emVoo.push_back(recibo);
      while (emVoo.size() >= kLotesEmVoo || (i + 1 == n && !emVoo.empty())) {
        if (!produtor.AguardarRecibo(emVoo.front(), 10s)) throw Exception("receipt did not come");
        emVoo.pop_front();
      }
    }
  }
  leitor.join();
  Resultado r;
  r.recebidas = static_cast<int>(lat.size());
  r.msgsPorSeg = r.recebidas / std::chrono::duration<double>(fim - inicio).count();
  r.p50 = Percentil(lat, 0.5);
  r.p99 = Percentil(lat, 0.99);
  return r;
}

Resultado IdaEVolta(const std::string& host, int porta, const Credenciais& c, int n, const std::string& corpo) {
  const std::string topico = Topico();
  ClienteStomp consumidor, produtor;
  consumidor.Conectar(host, porta, c.login, c.senha, 5s);
  consumidor.Inscrever(topico, 5s);
  produtor.Conectar(host, porta, c.login, c.senha, 5s);
  Cabecalhos cab = CabecalhosBase();
  std::vector<double> lat;
  const auto inicio = Relogio::now();
  for (int i = 0; i < n; ++i) {
    const long long t0 = AgoraNs();
    cab.back().second = std::to_string(t0);
    produtor.Enviar(topico, cab, corpo);
    if (!consumidor.Receber(10s)) break;
    lat.push_back((AgoraNs() - t0) / 1e6);
  }
  Resultado r;
  r.recebidas = static_cast<int>(lat.size());
  r.msgsPorSeg = r.recebidas / std::chrono::duration<double>(Relogio::now() - inicio).count();
  r.p50 = Percentil(lat, 0.5);
  r.p99 = Percentil(lat, 0.99);
  return r;
}

void Resumo(const char* nome, const std::vector<Resultado>& rs) {
  std::vector<double> t, a, b;
  for (auto& r : rs) {
    t.push_back(r.msgsPorSeg);
    a.push_back(r.p50);
    b.push_back(r.p99);
  }
  fmt::print("MEDIAN {:<12} {:>9.0f} msg/s  p50 {:>8.3f} ms  p99 {:>8.3f} ms\n", nome, Mediana(t), Mediana(a),
             Mediana(b));
}

}  // namespace

int main(int argc, char** argv) {
  int n = 50000, rodadas = 5, tamanho = 1024, nIdaVolta = 5000, aquecimento = 1;
  std::string host = "127.0.0.1", usuario = "norvale";
  int porta = 61613;
  for (int i = 1; i < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--persistente" || a == "--fila") {
      (a == "--fila" ? gFila : gPersistente) = true;
      --i;
      continue;
    }
    if (i + 1 >= argc) a = "--help";
    std::string v = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--mensagens")
      n = std::stoi(v);
    else if (a == "--rodadas")
      rodadas = std::stoi(v);
    else if (a == "--tamanho")
      tamanho = std::stoi(v);
    else if (a == "--ida-volta")
      nIdaVolta = std::stoi(v);
    else if (a == "--aquecimento")
      aquecimento = std::stoi(v);
    else if (a == "--host")
      host = v;
    else if (a == "--porta")
      porta = std::stoi(v);
    else if (a == "--usuario")
      usuario = v;
    else if (a == "--transacao")
      gTransacao = std::stoi(v);
    else if (a == "--prefetch")
      gPrefetch = std::stoi(v);
    else {
      fmt::print(
          stderr,
          "usage: {} [--mensagens N] [--rodadas R] [--tamanho BYTES] [--ida-volta N] "
          "[--aquecimento RUNS] [--host H] [--porta P] [--usuario U] [--persistente] [--transacao N] [--prefetch N]\n",
          argv[0]);
      return 2;
    }
  }
  try {
    const Credenciais c = LerCredenciais(usuario);
    std::string corpo = "{\"Mensagem\":\"";
    while (static_cast<int>(corpo.size()) < tamanho - 2) corpo += "São João ";
    corpo.resize(std::max(0, tamanho - 2));
    // keep the body valid UTF-8 even if the cut fell inside a character
    while (!corpo.empty() && (static_cast<unsigned char>(corpo.back()) & 0xC0) == 0x80) corpo.back() = 'x';
    if (!corpo.empty() && static_cast<unsigned char>(corpo.back()) >= 0xC0) corpo.back() = 'x';
    corpo += "\"}";
    fmt::print("ClienteStomp (C++): {} {}messages of {} bytes per run, {} runs, {} round trips per run\n", n,
               gPersistente ? "persistent " : "", corpo.size(), rodadas, nIdaVolta);
    for (int r = 0; r < aquecimento; ++r) Fluxo(host, porta, c, n, corpo);  // the broker's JIT warms up
    std::vector<Resultado> fluxo, idaVolta, agrupado;
    for (int r = 0; r < rodadas; ++r) {
      if (gTransacao > 0) {
        auto t = Fluxo(host, porta, c, n, corpo, gTransacao);
        fmt::print("run {}: em transacoes de {} {:>9.0f} msg/s p50 {:.3f} ms p99 {:.3f} ms ({} received)\n", r + 1,
                   gTransacao, t.msgsPorSeg, t.p50, t.p99, t.recebidas);
        agrupado.push_back(t);
      }
      auto f = Fluxo(host, porta, c, n, corpo);
      auto iv = IdaEVolta(host, porta, c, nIdaVolta, corpo);
      fmt::print(
          "run {}: fluxo {:>9.0f} msg/s p50 {:.3f} ms p99 {:.3f} ms ({} received) | ida-volta {:>7.0f} msg/s "
          "p50 {:.3f} ms p99 {:.3f} ms\n",
          r + 1, f.msgsPorSeg, f.p50, f.p99, f.recebidas, iv.msgsPorSeg, iv.p50, iv.p99);
      fluxo.push_back(f);
      idaVolta.push_back(iv);
    }
    Resumo("fluxo", fluxo);
    if (!agrupado.empty()) {
      Resumo("em transacoes", agrupado);
      auto mediana = [](const std::vector<Resultado>& rs) {
        std::vector<double> v;
        for (auto& r : rs) v.push_back(r.msgsPorSeg);
        return Mediana(v);
      };
      fmt::print("em transacoes / fluxo: {:.2f}\n", mediana(agrupado) / mediana(fluxo));
    }
    Resumo("ida-volta", idaVolta);
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_stomp: {}\n", e.what());
    return 1;
  }
}
