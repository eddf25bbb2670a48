// The messaging framework end to end through the real ActiveMQ: senders call
// EnviarMensagemServidores, the writer sends, the broker delivers, the reader hands each frame
// to a handler on the pool, whose completion runs on a main loop. One program sends to its own
// topic. Per case (body size x sending threads): messages/s from the first send to the last
// handler, and p50/p99 of each message's latency (Enviar called -> handler running). Each run
// also measures the raw STOMP client (one producer, one consumer connection, same bodies) so the
// ratio compares like with like on the machine's load of the moment. See README.md.
#include "bench/comum/medidas.h"
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/base/guid.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/ambiente.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

namespace {

using bench::AgoraNs;
using bench::Credenciais;
using bench::Percentil;

Credenciais LerCredenciais(const std::string& usuario) {
  return bench::LerCredenciais(usuario, NORVALE_VAR_DIR_PADRAO);
}

struct Resultado {
  double msgsPorSeg = 0, p50 = 0, p99 = 0;
  long recebidas = 0;
};

// Body: {"T":<send ns>,"I":<index>,"P":"xxx..."} padded to the size asked.
std::string Corpo(long long t, long i, size_t tamanho) {
  std::string c = fmt::format(R"({{"T":{},"I":{},"P":")", t, i);
  if (c.size() + 2 < tamanho) c.append(tamanho - c.size() - 2, 'x');
  c += "\"}";
  return c;
}

bool LerCorpo(const std::string& c, long long& t, long& i) {
  return std::sscanf(c.c_str(), R"({"T":%lld,"I":%ld)", &t, &i) == 2;
}

struct Medicao {
  std::vector<double> latencias;  // ms, by message index
  std::atomic<long> recebidas{0};
  std::atomic<long long> ultimo{0};
};
Medicao* gMedicao = nullptr;

class TTratadorBench : public TProcessarSolicitacoes {
public:
  using TProcessarSolicitacoes::TProcessarSolicitacoes;

protected:
  void ProcessarRespostaComando() override {
    long long t;
    long i;
    if (!FuncaoAtual("Bench") || !LerCorpo(Mensagem(), t, i)) return TProcessarSolicitacoes::ProcessarRespostaComando();
    const long long agora = AgoraNs();
    auto& m = *gMedicao;
    if (i >= 0 && static_cast<size_t>(i) < m.latencias.size()) m.latencias[i] = (agora - t) / 1e6;
    long long u = m.ultimo.load();
    while (agora > u && !m.ultimo.compare_exchange_weak(u, agora)) {
    }
    m.recebidas.fetch_add(1);
  }
};

Resultado RodarFramework(TGerenteComunicacao& g, const std::string& app, long n, size_t tamanho, int threads) {
  Medicao m;
  m.latencias.assign(n, -1);
  gMedicao = &m;
  const long long inicio = AgoraNs();
  std::vector<std::thread> ts;
  std::atomic<long> proximo{0};
  for (int k = 0; k < threads; ++k)
    ts.emplace_back([&] {
      for (long i = proximo.fetch_add(1); i < n; i = proximo.fetch_add(1)) {
        for (;;) {
          try {
            g.EnviarMensagemServidores("", app, "Bench", Corpo(AgoraNs(), i, tamanho));
            break;
          } catch (const std::exception&) {
            std::this_thread::sleep_for(1ms);  // a full queue: wait for the writer
          }
        }
      }
    });
  for (auto& t : ts) t.join();
  const auto limite = Relogio::now() + 120s;
  while (m.recebidas.load() < n && Relogio::now() < limite) std::this_thread::sleep_for(1ms);
  Resultado r;
  r.recebidas = m.recebidas.load();
  r.msgsPorSeg = r.recebidas / ((m.ultimo.load() - inicio) / 1e9);
  std::vector<double> lat;
  for (double v : m.latencias)
    if (v >= 0) lat.push_back(v);
  r.p50 = Percentil(lat, 0.5);
  r.p99 = Percentil(lat, 0.99);
  gMedicao = nullptr;
  return r;
}

// The raw client: one producer connection and one consumer connection.
int gPorta = 61613;  // the broker's STOMP port (--porta: a private instance)

Resultado RodarBruto(const Credenciais& c, long n, size_t tamanho) {
  using namespace plataforma::stomp;
  const std::string destino = "/topic/norvale.BenchBruto_" + plataforma::NovoGuid().substr(1, 8);
  ClienteStomp prod, cons;
  prod.Conectar("127.0.0.1", gPorta, c.login, c.senha);
  cons.Conectar("127.0.0.1", gPorta, c.login, c.senha);
  cons.Inscrever(destino, 5s);
  std::vector<double> lat(n, -1);
  long recebidas = 0;
  long long ultimo = 0;
  std::thread consumidor([&] {
    while (recebidas < n) {
      auto q = cons.Receber(10s);
      if (!q) break;
      long long t;
      long i;
      const long long agora = AgoraNs();
      if (LerCorpo(q->Corpo, t, i) && i < n) lat[i] = (agora - t) / 1e6;
      ultimo = agora;
      ++recebidas;
    }
  });
  const long long inicio = AgoraNs();
  const Cabecalhos cab{{"Sender", "Bench"}, {"Funcao", "Bench"}, {"TopicoResposta", "Bench"}};
  for (long i = 0; i < n; ++i) {
    Cabecalhos h = cab;
    h.emplace_back("DataHoraEnvio", "01.01.2024 00:00:00.000");
    prod.Enviar(destino, h, Corpo(AgoraNs(), i, tamanho));
  }
  consumidor.join();
  Resultado r;
  r.recebidas = recebidas;
  r.msgsPorSeg = recebidas / ((ultimo - inicio) / 1e9);
  std::vector<double> v;
  for (double x : lat)
    if (x >= 0) v.push_back(x);
  r.p50 = Percentil(v, 0.5);
  r.p99 = Percentil(v, 0.99);
  return r;
}

using bench::Mediana;

}  // namespace

int main(int argc, char** argv) {
  int rodadas = 3;
  long n1k = 50000, n200k = 1000;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--rodadas"))
      rodadas = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--mensagens"))
      n1k = std::atol(argv[++i]);
    else if (!std::strcmp(argv[i], "--mensagens-grandes"))
      n200k = std::atol(argv[++i]);
    else if (!std::strcmp(argv[i], "--porta"))
      gPorta = std::atoi(argv[++i]);
  }
  const auto pasta = std::filesystem::temp_directory_path() / ("norvale-bench-mensageria-" + std::to_string(getpid()));
  std::filesystem::create_directories(pasta);
  plataforma::config::DefinirPastaPrograma(pasta);
  const Credenciais cred = LerCredenciais("norvale");

  asio::io_context io;
  auto trabalho = asio::make_work_guard(io);
  std::thread laco([&] { io.run(); });

  std::string passo;
  auto logE = CriarLogger("ActiveMQ\\Escritor", "e_", passo);
  auto logL = CriarLogger("ActiveMQ\\Leitor", "l_", passo);
  logE->SetLogLevel(stError);  // the broker loggers' level in production
  logL->SetLogLevel(stError);
  const std::string app = "Bench_" + plataforma::NovoGuid().substr(1, 8);
  int codigo = 0;
  {
    TGerenteComunicacao g;
    g.DefinirLacoPrincipal(&io);
    TConfigServidoresStomp cfg;
    cfg.ClasseProcessarLeitura = ClasseProcessarSolicitacoes<TTratadorBench>();
    cfg.Aplicacao = app;
    cfg.IdentificadorDestinatario = app;
    cfg.Ip = "127.0.0.1";
    cfg.Porta = gPorta;
    cfg.TempoEspera = 1200;
    cfg.Login = cred.login;
    cfg.Senha = cred.senha;
    cfg.LogEscritor = logE.get();
    cfg.LogLeitor = logL.get();
    g.IniciarGerenciamentoComunicacao(cfg);

    RodarFramework(g, app, std::min(n1k, 20000L), 1024, 8);  // warm-up (the broker's JIT)
    fmt::print("{:<14} {:>8} | {:>10} {:>8} {:>8} | {:>10} {:>8} {:>8} | {:>6}\n", "caso", "rodada", "msgs/s", "p50 ms",
               "p99 ms", "bruto/s", "p50 ms", "p99 ms", "razao");
    struct Caso {
      size_t tamanho;
      int threads;
      long n;
    };
    for (const Caso c :
         {Caso{1024, 1, n1k}, Caso{1024, 8, n1k}, Caso{200 * 1024, 1, n200k}, Caso{200 * 1024, 8, n200k}}) {
      std::vector<double> taxa, p50, p99, taxaB, p50B, p99B, razao;
      const std::string nome = fmt::format("{}KB x{}", c.tamanho / 1024, c.threads);
      for (int r = 0; r < rodadas; ++r) {
        const Resultado f = RodarFramework(g, app, c.n, c.tamanho, c.threads);
        const Resultado b = RodarBruto(cred, c.n, c.tamanho);
        if (f.recebidas < c.n || b.recebidas < c.n) {
          fmt::print("{}: lost messages (framework {} / raw {} of {})\n", nome, f.recebidas, b.recebidas, c.n);
          codigo = 1;
        }
        taxa.push_back(f.msgsPorSeg), p50.push_back(f.p50), p99.push_back(f.p99);
        taxaB.push_back(b.msgsPorSeg), p50B.push_back(b.p50), p99B.push_back(b.p99);
        razao.push_back(f.msgsPorSeg / b.msgsPorSeg);
        fmt::print("{:<14} {:>8} | {:>10.0f} {:>8.1f} {:>8.1f} | {:>10.0f} {:>8.1f} {:>8.1f} | {:>6.2f}\n", nome, r + 1,
                   f.msgsPorSeg, f.p50, f.p99, b.msgsPorSeg, b.p50, b.p99, f.msgsPorSeg / b.msgsPorSeg);
        std::fflush(stdout);
      }
      fmt::print("{:<14} {:>8} | {:>10.0f} {:>8.1f} {:>8.1f} | {:>10.0f} {:>8.1f} {:>8.1f} | {:>6.2f}\n", nome,
                 "mediana", Mediana(taxa), Mediana(p50), Mediana(p99), Mediana(taxaB), Mediana(p50B), Mediana(p99B),
                 Mediana(razao));
    }
    g.Encerrar();
  }
  trabalho.reset();
  io.stop();
  laco.join();
  std::error_code ec;
  std::filesystem::remove_all(pasta, ec);
  return codigo;
}
