// A 50 MB answer read by the client through the remote-call channel (the proxy's call, from
// sending it to holding the text), beside the same frame's bytes read over a plain loopback
// socket by a reader that takes the length and reads the body into a buffer of that size.
// Runs alternate so both see the same machine; medians of each and the ratio of throughputs.
#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "contrato/Teste_Intf_Remoto.h"
#include "contrato/Teste_Invk.h"
#include "contrato/Unidades.h"

using Relogio = std::chrono::steady_clock;

namespace {

constexpr size_t kTamanho = 50'000'000;

std::string Conteudo() {
  std::string s(kTamanho, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = char('!' + (i * 7) % 90);
  return s;
}

// The answers are made before the runs and handed over whole, so what is timed is the channel
// and not the making of a report.
struct Impl : Teste_Intf::IServicoTeste {
  bool Entrar() override { return true; }
  std::string Eco(const std::string& t) override { return t; }
  int32_t Lento(int32_t ms) override { return ms; }
  std::string Bloco(int32_t) override {
    std::lock_guard l(m);
    std::string s = std::move(prontas.front());
    prontas.pop_front();
    return s;
  }
  std::mutex m;
  std::deque<std::string> prontas;
};

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Segundos(Relogio::time_point desde) { return std::chrono::duration<double>(Relogio::now() - desde).count(); }

// The plain reader: one byte asks, the server writes the prepared frame, the client reads the
// 4-byte length and then the body into a buffer of that size.
struct Bruto {
  explicit Bruto(const std::string& quadro)
      : fQuadro(quadro), fAceitador(fIo, {asio::ip::make_address("127.0.0.1"), 0}) {
    fServidor = std::thread([this] {
      auto s = fAceitador.accept();
      char pedido;
      asio::error_code ec;
      while (asio::read(s, asio::buffer(&pedido, 1), ec) == 1) asio::write(s, asio::buffer(fQuadro));
    });
    fCliente.connect(fAceitador.local_endpoint());
  }
  ~Bruto() {
    asio::error_code ec;
    fCliente.close(ec);
    fServidor.join();
  }
  size_t Ler() {
    const char pedido = 1;
    asio::write(fCliente, asio::buffer(&pedido, 1));
    unsigned char prefixo[4];
    asio::read(fCliente, asio::buffer(prefixo));
    const uint32_t n =
        uint32_t(prefixo[0]) | uint32_t(prefixo[1]) << 8 | uint32_t(prefixo[2]) << 16 | uint32_t(prefixo[3]) << 24;
    std::string corpo(n, '\0');
    asio::read(fCliente, asio::buffer(corpo));
    return corpo.size();
  }

  const std::string& fQuadro;
  asio::io_context fIo;
  asio::ip::tcp::acceptor fAceitador;
  asio::ip::tcp::socket fCliente{fIo};
  std::thread fServidor;
};

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  contrato::RegistrarUnidades();
  const std::string conteudo = Conteudo();

  auto impl = std::make_shared<Impl>();
  remoto::ConfigServidor cs;
  cs.TamanhoMaximoQuadro = 2097152;
  remoto::Servidor sv(cs);
  Teste_Intf::TServicoTeste_Invoker::Registrar(sv, [impl] { return impl; });
  sv.Iniciar();
  remoto::ConfigCanal cc;
  cc.Porta = sv.Porta();
  cc.TamanhoMaximoQuadro = remoto::kTamanhoMaximoPadrao;
  remoto::Canal canal(cc);
  Teste_Intf::TServicoTeste_Proxy p(canal);
  p.Entrar();

  // The very frame the channel's answer is: its header and the text's length before the text.
  remoto::Quadro r;
  r.Tipo = remoto::TipoQuadro::Resposta;
  r.Biblioteca = "Teste";
  r.Interface = "ServicoTeste";
  r.Nome = "BlocoResponse";
  remoto::EscritorValores valores;
  valores.Texto(conteudo);
  r.Valores = std::move(valores.Dados());
  const std::string quadro = remoto::Codificar(r);
  Bruto bruto(quadro);

  auto preparar = [&] {
    std::lock_guard l(impl->m);
    impl->prontas.push_back(conteudo);
  };
  // One of each first, untimed: connections up, code and buffers of the first call paid.
  preparar();
  if (p.Bloco(0).size() != kTamanho || bruto.Ler() != quadro.size() - 4) {
    std::fprintf(stderr, "the warm-up answers have the wrong size\n");
    return 1;
  }
  std::vector<double> tCanal, tBruto;
  for (int i = 0; i < rodadas; ++i) {
    preparar();
    auto t0 = Relogio::now();
    std::string resposta = p.Bloco(0);
    tCanal.push_back(Segundos(t0));
    if (resposta != conteudo) {
      std::fprintf(stderr, "the answer arrived changed\n");
      return 1;
    }
    resposta = std::string();
    t0 = Relogio::now();
    const size_t lidos = bruto.Ler();
    tBruto.push_back(Segundos(t0));
    if (lidos != quadro.size() - 4) return 1;
  }
  const double mb = quadro.size() / 1e6;
  const double canalS = Mediana(tCanal), brutoS = Mediana(tBruto);
  std::printf("answer frame of %zu bytes, %d runs each, medians:\n", quadro.size(), rodadas);
  std::printf("  remote channel (proxy call): %.1f ms, %.0f MB/s\n", canalS * 1e3, mb / canalS);
  std::printf("  plain loopback socket:       %.1f ms, %.0f MB/s\n", brutoS * 1e3, mb / brutoS);
  std::vector<double> razoes;
  for (size_t i = 0; i < tCanal.size(); ++i) razoes.push_back(tBruto[i] / tCanal[i]);
  std::printf("  channel / plain socket: %.0f%% (ratio of the medians), %.0f%% (median of each run's ratio)\n",
              100.0 * brutoS / canalS, 100.0 * Mediana(razoes));
}
