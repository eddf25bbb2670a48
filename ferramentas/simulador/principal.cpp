// SimuladorUnidades: simulated tracking units for the tests, the main run and the benchmarks.
//
//   SimuladorUnidades [--host 127.0.0.1] [--porta 739] [--quantidade 100] [--inicio 1]
//                     [--prefixo N] [--intervalo <s>] [--ping <s>] [--tempo-real <s>] [--duracao <s>] [--codigo 98]
//                     [--rem 0] [--threads 2] [--sem-reconexao] [--marcar-tempo] [--espera-reconexao <s>]
//                     [--lote K]   (K positions per interval, a unit catching up: see TOpcoes::Lote)
//                     [--leitores <s>]   (each unit's CAN, RFID and Mifare readers send a frame every s)
//                     [--teclados <s>]   (each unit's keypad logs in, then sends a status and a text every s)
//                     [--alarmes <s>]    (each unit raises an event, code 97, every s)
//                     [--macros <s>]     (each unit's keypad sends a macro answer, 0x21, every s)
//                     [--mensagens <s>]  (each unit's keypad sends a driver text, 0x5C, every s)
//                     [--telemetria <s>] (each unit sends a telemetry record, code 100, every s: what it
//                                         measured since the previous one)
//                     [--historico]      (every position carries its point as history)
//                     [--marca <text>]   (starts every driver text and macro value: "SIM" by default)
//                     [--estado <file>]  (the units' history, macro and telemetry packet sequences and
//                                         odometers: read at the start when the file exists, written
//                                         at the end)
//                     [--rotas <file>] [--velocidade-rota <km/h>]
//                                        (the units the file names drive their routes, 40 km/h by default;
//                                         file: one unit a line, "<serial> <first history packet> <lat>,<lon> ...")
//                     [--ruas <file>]     (the units without a route on a city's streets, the map
//                                         gateway's streets file: two of three drive to and fro, one stands)
//                     [--status-rotas <s>] (the keypad of each unit with a route logs in, then sends its
//                                         status every s, without driver texts)
// Serials: prefix + digits from --inicio, 8 characters in all (N0000001..N0000100 by default, the demo fleet).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "ferramentas/simulador/simulador.h"

namespace {
volatile std::sig_atomic_t gParar = 0;
void Sinal(int) { gParar = 1; }
}  // namespace

int main(int argc, char** argv) {
  simulador::TOpcoes o;
  double duracao = 60;
  std::string arquivoEstado;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto prox = [&]() -> std::string {
      if (i + 1 >= argc) {
        fmt::print(stderr, "falta o valor de {}\n", a);
        std::exit(2);
      }
      return argv[++i];
    };
    auto ms = [](const std::string& s) { return std::chrono::milliseconds(static_cast<int64_t>(std::stod(s) * 1000)); };
    if (a == "--host")
      o.Host = prox();
    else if (a == "--porta")
      o.Porta = static_cast<uint16_t>(std::stoi(prox()));
    else if (a == "--quantidade")
      o.Quantidade = std::stoi(prox());
    else if (a == "--inicio")
      o.Inicio = std::stoi(prox());
    else if (a == "--prefixo")
      o.Prefixo = prox();
    else if (a == "--intervalo")
      o.Intervalo = ms(prox());
    else if (a == "--ping")
      o.IntervaloPing = ms(prox());
    else if (a == "--tempo-real")
      o.IntervaloTempoReal = ms(prox());
    else if (a == "--leitores")
      o.IntervaloLeitores = ms(prox());
    else if (a == "--teclados")
      o.IntervaloTeclados = ms(prox());
    else if (a == "--status-rotas")
      o.IntervaloStatusRotas = ms(prox());
    else if (a == "--alarmes")
      o.IntervaloAlarmes = ms(prox());
    else if (a == "--macros")
      o.IntervaloMacros = ms(prox());
    else if (a == "--mensagens")
      o.IntervaloMensagens = ms(prox());
    else if (a == "--telemetria")
      o.IntervaloTelemetria = ms(prox());
    else if (a == "--historico")
      o.Historico = true;
    else if (a == "--marca")
      o.Marca = prox();
    else if (a == "--estado") {
      arquivoEstado = prox();
      std::ifstream f(arquivoEstado);
      if (f) {
        try {
          o.Estado = simulador::LerEstado(f);
        } catch (const std::runtime_error& e) {
          fmt::print(stderr, "{}: {}\n", arquivoEstado, e.what());
          return 2;
        }
      }
    } else if (a == "--duracao")
      duracao = std::stod(prox());
    else if (a == "--codigo")
      o.Codigo = static_cast<uint8_t>(std::stoi(prox()));
    else if (a == "--rem")
      o.Rem = static_cast<uint8_t>(std::stoi(prox()));
    else if (a == "--threads")
      o.Threads = std::stoi(prox());
    else if (a == "--espaco-ms")
      o.EspacoConexoes = std::chrono::milliseconds(std::stoi(prox()));
    else if (a == "--sem-reconexao")
      o.Reconectar = false;
    else if (a == "--marcar-tempo")
      o.MarcarTempo = true;
    else if (a == "--espera-reconexao")
      o.EsperaReconexao = ms(prox());
    else if (a == "--lote")
      o.Lote = std::stoi(prox());
    else if (a == "--rotas") {
      const std::string arquivo = prox();
      std::ifstream f(arquivo);
      if (!f) {
        fmt::print(stderr, "não foi possível ler {}\n", arquivo);
        return 2;
      }
      try {
        o.Rotas = simulador::LerRotas(f);
      } catch (const std::runtime_error& e) {
        fmt::print(stderr, "{}: {}\n", arquivo, e.what());
        return 2;
      }
    } else if (a == "--ruas") {
      const std::string arquivo = prox();
      std::ifstream f(arquivo);
      if (!f) {
        fmt::print(stderr, "não foi possível ler {}\n", arquivo);
        return 2;
      }
      try {
        o.Ruas = simulador::LerRuas(f);
      } catch (const std::runtime_error& e) {
        fmt::print(stderr, "{}: {}\n", arquivo, e.what());
        return 2;
      }
    } else if (a == "--velocidade-rota")
      o.VelocidadeRota = std::stod(prox());
    else {
      fmt::print(
          stderr,
          "uso: SimuladorUnidades [--host H] [--porta P] [--quantidade N] [--inicio I] [--prefixo N]\n"
          "       [--intervalo s] [--ping s] [--tempo-real s] [--duracao s] [--codigo 98] [--rem 0] [--threads 2]\n"
          "       [--espaco-ms ms] [--sem-reconexao] [--marcar-tempo] [--espera-reconexao s] [--lote K]\n"
          "       [--leitores s] [--teclados s] [--rotas arquivo] [--velocidade-rota km/h] [--status-rotas s]\n"
          "       [--ruas arquivo]\n"
          "       [--alarmes s] [--macros s] [--mensagens s] [--telemetria s] [--historico] [--marca texto]\n"
          "       [--estado arquivo]\n");
      return 2;
    }
  }
  std::signal(SIGINT, Sinal);
  std::signal(SIGTERM, Sinal);
  simulador::TSimulador sim(o);
  sim.Iniciar();
  const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64_t>(duracao * 1000));
  while (!gParar && std::chrono::steady_clock::now() < fim) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto& c = sim.Contadores();
  const int64_t conectadas = c.Conectadas.load();
  sim.Parar();
  fmt::print(
      "unidades={} conectadas={} conexoes={} logins={} respostas_login={} posicoes={} pings={} comandos={} "
      "quedas={} reconexoes={} erros={} tempo_real={} quadros_leitores={} quadros_teclados={} alarmes={} macros={} "
      "mensagens={} historicos={} telemetrias={} baixas_historico={}\n",
      o.Quantidade, conectadas, c.Conexoes.load(), c.Logins.load(), c.RespostasLogin.load(), c.Posicoes.load(),
      c.Pings.load(), c.Comandos.load(), c.Quedas.load(), c.Reconexoes.load(), c.Erros.load(), c.TempoReal.load(),
      c.QuadrosLeitores.load(), c.QuadrosTeclados.load(), c.Alarmes.load(), c.Macros.load(), c.Mensagens.load(),
      c.Historicos.load(), c.Telemetrias.load(), c.BaixasHistorico.load());
  if (!arquivoEstado.empty()) {
    // Written beside and renamed, so a run cut short leaves the previous state whole.
    const std::string novo = arquivoEstado + ".novo";
    {
      std::ofstream f(novo, std::ios::trunc);
      simulador::GravarEstado(f, sim.Estado());
      if (!f.flush()) {
        fmt::print(stderr, "não foi possível gravar {}\n", novo);
        return 1;
      }
    }
    if (std::rename(novo.c_str(), arquivoEstado.c_str()) != 0) {
      fmt::print(stderr, "não foi possível gravar {}\n", arquivoEstado);
      return 1;
    }
  }
  return 0;
}
