// PonteCliente's broker handler under a flood: status reports ("AtualizarStatusComandoListaDBC",
// one command each) sent to the program's topic on the real ActiveMQ, through the reader, the
// handler pool and the JSON translation, up to the host's hand-over to the dispatch worker
// (counted there, so nothing else of the program's work is measured). Beside it, in the same
// run, the raw broker rate: one ClienteStomp producer and one consumer, same bodies.
//
//   bench_tratador [--rodadas 3] [--mensagens 20000]
//
// The host listens with its own identifier and every message names it as Receiver, so another
// PonteCliente on the same broker ignores them. Credentials from var/activemq/credenciais.
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using bench::AgoraNs;
using bench::Percentil;

namespace {

struct TLaco {
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> trabalho{asio::make_work_guard(io)};
  std::thread thread{[this] { io.run(); }};
  ~TLaco() {
    trabalho.reset();
    io.stop();
    thread.join();
  }
  template <class F>
  void Executar(F f) {
    std::promise<void> p;
    asio::post(io, [&] {
      f();
      p.set_value();
    });
    p.get_future().get();
  }
};

int PortaLivre() {
  asio::io_context io;
  asio::ip::tcp::acceptor a(io, {asio::ip::make_address("127.0.0.1"), 0});
  return a.local_endpoint().port();
}

struct TResultado {
  double msgs = 0, p50 = 0, p99 = 0, bruto = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int rodadas = 3, n = 20000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rodadas")) rodadas = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--mensagens")) n = std::atoi(argv[i + 1]);
  }
  const auto cred = bench::LerCredenciais("norvale", NORVALE_VAR_DIR_PADRAO);
  const std::string id = fmt::format("BenchDBClient{}", getpid());
  const auto pasta = std::filesystem::temp_directory_path() / id;
  std::filesystem::create_directories(pasta);
  {
    std::ofstream dat(pasta / "PonteCliente.dat");
    dat << "[Servidor]\nPortaServer=" << PortaLivre() << "\nEndereco=127.0.0.1\n"
        << teste::LinhasTlsServidor() << "[ActiveMQ]\nIP=127.0.0.1\nPorta=61613\n"
        << "Identificador=" << id << "\nLogin=" << cred.login << "\nSenha=" << cred.senha << "\nLogLevel=stError\n";
  }
  plataforma::config::DefinirPastaPrograma(pasta);
  ServidorDataBase_Intf::Registrar();

  // Arrival time of each command code at the hand-over.
  std::vector<std::atomic<long long>> chegada(static_cast<size_t>(n));
  std::atomic<int> recebidas{0};

  TLaco laco;
  dbclient::TOpcoesDM o;
  o.Pasta = pasta;
  o.PrimeiraPassagem = 10ms;
  o.TrabalhadoresRemoto = 2;
  auto dm = std::make_unique<dbclient::TdmPrincipal>(laco.io, o);
  dbclient::TEntradasComandos e;
  e.AtualizarStatusCliente = [&](const TipoGeoReferenciamento_Intf::ListaStatusComando& l) {
    const long long t = AgoraNs();
    for (int32_t i = 0; i < l.GetCount(); ++i) {
      const int c = l.GetItems(i)->Codigo;
      if (c >= 0 && c < n) chegada[static_cast<size_t>(c)] = t;
    }
    ++recebidas;
    return true;
  };
  dm->DefinirEntradasComandos(e);
  laco.Executar([&] { dm->Iniciar(); });

  plataforma::stomp::ClienteStomp prod;
  prod.Conectar("127.0.0.1", 61613, cred.login, cred.senha);
  const plataforma::stomp::Cabecalhos h = {
      {"Sender", "Bench"}, {"Receiver", id}, {"Funcao", "AtualizarStatusComandoListaDBC"}, {"TopicoResposta", "Bench"}};
  auto corpo = [](int i) { return fmt::format(R"({{"Lista":[{{"Codigo":{},"Status":"E"}}]}})", i); };

  // Up once a probe reaches the hand-over.
  for (int t = 0; recebidas.load() == 0; ++t) {
    if (t > 600) {
      std::fprintf(stderr, "the host did not take messages in 60 s (is the broker up?)\n");
      return 1;
    }
    prod.Enviar("/topic/norvale.DBClient", h, corpo(0));
    std::this_thread::sleep_for(100ms);
  }

  std::vector<TResultado> r;
  for (int rodada = 0; rodada <= rodadas; ++rodada) {  // round 0 warms up
    TResultado x;
    for (auto& c : chegada) c = 0;
    recebidas = 0;
    std::vector<long long> envio(static_cast<size_t>(n));
    const long long inicio = AgoraNs();
    for (int i = 0; i < n; ++i) {
      envio[static_cast<size_t>(i)] = AgoraNs();
      prod.Enviar("/topic/norvale.DBClient", h, corpo(i));
    }
    const auto limite = std::chrono::steady_clock::now() + 120s;
    while (recebidas.load() < n && std::chrono::steady_clock::now() < limite) std::this_thread::sleep_for(1ms);
    long long ultimo = 0;
    std::vector<double> lat;
    for (int i = 0; i < n; ++i)
      if (const long long c = chegada[static_cast<size_t>(i)]; c) {
        ultimo = std::max(ultimo, c);
        lat.push_back((c - envio[static_cast<size_t>(i)]) / 1e6);
      }
    x.msgs = lat.size() / ((ultimo - inicio) / 1e9);
    x.p50 = Percentil(lat, 0.5);
    x.p99 = Percentil(lat, 0.99);
    if (lat.size() < static_cast<size_t>(n)) std::printf("  (round %d: %zu of %d arrived)\n", rodada, lat.size(), n);

    // Raw broker: the same bodies to a topic of this run, one consumer.
    {
      const std::string destino = "/topic/norvale." + id + "Bruto";
      plataforma::stomp::ClienteStomp cons, p2;
      cons.Conectar("127.0.0.1", 61613, cred.login, cred.senha);
      cons.Inscrever(destino, 5s);
      p2.Conectar("127.0.0.1", 61613, cred.login, cred.senha);
      std::atomic<int> lidas{0};
      long long fim = 0;
      std::thread leitor([&] {
        while (lidas < n)
          if (auto q = cons.Receber(10s)) {
            if (++lidas == n) fim = AgoraNs();
          } else {
            break;
          }
      });
      const long long a = AgoraNs();
      for (int i = 0; i < n; ++i) p2.Enviar(destino, h, corpo(i));
      leitor.join();
      x.bruto = fim ? lidas / ((fim - a) / 1e9) : 0;
    }
    if (rodada > 0) {
      r.push_back(x);
      std::printf("round %d: handler %.0f msgs/s, p50 %.1f ms, p99 %.1f ms; raw broker %.0f msgs/s\n", rodada, x.msgs,
                  x.p50, x.p99, x.bruto);
    }
  }
  auto med = [&](double TResultado::*m) {
    std::vector<double> v;
    for (auto& x : r) v.push_back(x.*m);
    return bench::Mediana(v);
  };
  std::printf(
      "median of %d rounds, %d messages: handler %.0f msgs/s (p50 %.1f ms, p99 %.1f ms), raw broker %.0f "
      "msgs/s, handler/raw %.2f\n",
      rodadas, n, med(&TResultado::msgs), med(&TResultado::p50), med(&TResultado::p99), med(&TResultado::bruto),
      med(&TResultado::msgs) / med(&TResultado::bruto));
  laco.Executar([&] { dm->Parar(); });
  dm.reset();
  std::filesystem::remove_all(pasta);
  return 0;
}
