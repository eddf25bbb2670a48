// The remote calls over TLS beside plain TCP, in the same run: PonteCliente is started in turns
// with its certificate and with [Servidor] SemTLS=T (the clients set to match), and each turn
// measures
//   - Ping calls/s from 16 logged clients calling without pause over loopback (goal: TLS at 80% of
//     plain TCP or more), and
//   - the login a dispatcher waits for: a new connection (its handshake over TLS) and the login
//     call with the production password hash (PBKDF2-SHA256, 210,000 rounds), one at a time
//     (goal: TLS's p50 at most 1.2x plain TCP's).
// Each round runs both turns back to back, in alternating order, so the shared machine's drift
// favours neither; printed per round and as the medians of the rounds and of their ratios.
//
// Makes its own embedded database; needs no database server and no broker.
//
//   bench_tls [rounds=5] [seconds of Ping per turn=3] [logins per turn=9]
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
#include "servidores/dbclient/servicos/uDadosRemotos.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
namespace bd = plataforma::bd;
namespace sdb = ServidorDataBase_Intf;

namespace {

constexpr int kClientes = 16;
constexpr const char* kSenhaLogin = "Senha de Producao 1";

struct Turno {
  double pingPorSegundo = 0;
  double loginP50 = 0;  // ms
};

remoto::ConfigCanal Config(uint16_t porta, bool tls) {
  remoto::ConfigCanal c{.Host = "127.0.0.1", .Porta = porta, .TempoLimite = 60s};
  if (tls) c.Tls = teste::TlsTeste();
  return c;
}

double PingPorSegundo(const std::vector<std::unique_ptr<remoto::Canal>>& canais, std::chrono::milliseconds duracao) {
  std::atomic<long> total{0};
  const auto inicio = Relogio::now();
  const auto fim = inicio + duracao;
  std::vector<std::thread> ts;
  for (auto& c : canais)
    ts.emplace_back([&, canal = c.get()] {
      sdb::TServiceLogin_Proxy login(*canal);
      while (Relogio::now() < fim) {
        login.Ping();
        ++total;
      }
    });
  for (auto& t : ts) t.join();
  return total / std::chrono::duration<double>(Relogio::now() - inicio).count();
}

Turno Medir(const bancada::PastaPonte& ponte, bool tls, std::chrono::seconds segundos, int logins) {
  {
    plataforma::config::ArquivoIni dat(ponte.pasta / "PonteCliente.dat");
    dat.GravarTexto("Servidor", "SemTLS", tls ? "F" : "T");
    dat.Salvar();
  }
  teste::LacoPrincipal laco;
  auto dm = bancada::IniciarPonteCliente(laco, ponte.pasta);
  const uint16_t porta = dm->PortaServidor();
  Turno r;
  {
    std::vector<std::unique_ptr<remoto::Canal>> canais;
    for (int i = 1; i <= kClientes; ++i) {
      canais.push_back(std::make_unique<remoto::Canal>(Config(porta, tls)));
      const std::string nome = i == 1 ? "USUARIO" : fmt::format("USUARIO{:02}", i);
      if (!sdb::TServiceLogin_Proxy(*canais.back()).Login(nome + "%BANCADA", bancada::kSenhaBancada, "EMPRESA1"))
        throw Exception("login refused");
    }
    PingPorSegundo(canais, 500ms);  // warm
    r.pingPorSegundo = PingPorSegundo(canais, segundos);
  }
  std::vector<double> ms;
  for (int i = 0; i <= logins; ++i) {
    const auto t0 = bench::AgoraNs();
    remoto::Canal canal(Config(porta, tls));
    if (!sdb::TServiceLogin_Proxy(canal).Login("PRODUCAO%BANCADA", kSenhaLogin, "EMPRESA1"))
      throw Exception("login refused");
    if (i > 0) ms.push_back((bench::AgoraNs() - t0) / 1e6);  // the first one reads the user into the cache
  }
  r.loginP50 = bench::Mediana(ms);
  laco.Executar([&] { dm->Parar(); });
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int rodadas = argc > 1 ? std::atoi(argv[1]) : 5;
    const auto segundos = std::chrono::seconds(argc > 2 ? std::atoi(argv[2]) : 3);
    const int logins = argc > 3 ? std::atoi(argv[3]) : 9;
    // The database is the process's own: what is compared is the channel, not the database's road.
    auto ponte = bancada::PrepararPonteCliente("bench_tls", "Error", true);
    {
      auto banco = bancada::AbrirBanco(ponte);
      bd::TTransacao t(*banco);
      bancada::SemearEmpresaUsuario(t);
      auto exec = [&](const std::string& s) { bd::TComando(t, s).Executar(); };
      bancada::SemearMaisUsuarios(t, kClientes);
      exec(
          fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                      "VALUES (100, 'PRODUCAO', '{}', 1, 1, 'F')",
                      dbclient::HashSenha(kSenhaLogin)));
      t.Commit();
    }
    std::vector<double> pingTls, pingTcp, loginTls, loginTcp, razaoPing, razaoLogin;
    for (int r = 0; r < rodadas; ++r) {
      Turno comTls, semTls;
      for (int k = 0; k < 2; ++k) {
        const bool tls = (r + k) % 2 == 0;
        (tls ? comTls : semTls) = Medir(ponte, tls, segundos, logins);
      }
      pingTls.push_back(comTls.pingPorSegundo);
      pingTcp.push_back(semTls.pingPorSegundo);
      loginTls.push_back(comTls.loginP50);
      loginTcp.push_back(semTls.loginP50);
      razaoPing.push_back(comTls.pingPorSegundo / semTls.pingPorSegundo);
      razaoLogin.push_back(comTls.loginP50 / semTls.loginP50);
      fmt::print(
          "round {}: TLS {:.0f} Ping/s, login p50 {:.1f} ms | plain TCP {:.0f} Ping/s, login p50 {:.1f} ms | "
          "Ping {:.1f}%, login {:.3f}x\n",
          r + 1, comTls.pingPorSegundo, comTls.loginP50, semTls.pingPorSegundo, semTls.loginP50, 100 * razaoPing.back(),
          razaoLogin.back());
    }
    fmt::print(
        "{} clients calling Ping for {} s, {} logins one at a time, per turn; {} rounds (medians):\n"
        "  TLS:       {:.0f} Ping/s, login p50 {:.1f} ms\n"
        "  plain TCP: {:.0f} Ping/s, login p50 {:.1f} ms\n"
        "  Ping over TLS at {:.1f}% of plain TCP (median of the rounds' ratios; goal >= 80%)\n"
        "  login p50 over TLS {:.3f}x plain TCP's (median of the rounds' ratios; goal <= 1.2x)\n",
        kClientes, segundos.count(), logins, rodadas, bench::Mediana(pingTls), bench::Mediana(loginTls),
        bench::Mediana(pingTcp), bench::Mediana(loginTcp), 100 * bench::Mediana(razaoPing), bench::Mediana(razaoLogin));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_tls: %s\n", e.what());
    return 1;
  }
}
