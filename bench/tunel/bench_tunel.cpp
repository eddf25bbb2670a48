// Tunnel benchmark: the tunnel in this process, the units in a SimuladorUnidades process on
// loopback, the device messages through a real ActiveMQ (run.sh starts a private one).
//   fluxo:    frames/s from the units to the broker and unit->broker latency (p50, p99), the
//             tunnel as installed: its sending journal, grouped persistent sends, and read by a
//             durable subscriber acknowledging each message, as the AVL server reads
//   conexoes: links held at once, RSS per link, and the time to take every unit back after the
//             tunnel restarts
// Each measure is taken --rodadas times; the medians are printed last.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bench/comum/logs_bancada.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "componentes/Utils/FuncoesComuns.h"
#include "servidores/tunel/conexoes.h"
#include "servidores/tunel/diario.h"
#include "servidores/tunel/envio.h"
#include "servidores/tunel/replicacao.h"
#include "bench/comum/medidas.h"
#include "bench/tunel/tunel_bancada.h"
#include "tests/suporte/ambiente.h"

using namespace std::chrono_literals;
using namespace tunel;
using bench::Logados;
using bench::Mediana;
using bench::Simulador;
using Relogio = std::chrono::steady_clock;

namespace {

long RssKb() {
  std::ifstream f("/proc/self/status");
  for (std::string l; std::getline(f, l);)
    if (l.rfind("VmRSS:", 0) == 0) return std::stol(l.substr(6));
  return 0;
}

void Esperar(pid_t pid) {
  int st;
  waitpid(pid, &st, 0);
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string host = "127.0.0.1", credenciais;
  int portaTunel = 7390, portaStomp = 61793, unidades = 10000, conexoes = 19000, rodadas = 3, segundos = 20;
  double intervalo = 1.0;
  // The tunnel's own defaults: grouped sends and the sending journal on.
  int lote = kLoteTransacaoEstrada, diario = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--porta-stomp")
      portaStomp = std::stoi(v);
    else if (a == "--credenciais")
      credenciais = v;
    else if (a == "--porta-tunel")
      portaTunel = std::stoi(v);
    else if (a == "--unidades")
      unidades = std::stoi(v);
    else if (a == "--conexoes")
      conexoes = std::stoi(v);
    else if (a == "--rodadas")
      rodadas = std::stoi(v);
    else if (a == "--segundos")
      segundos = std::stoi(v);
    else if (a == "--intervalo")
      intervalo = std::stod(v);
    else if (a == "--lote")
      lote = std::stoi(v);
    else if (a == "--diario")
      diario = std::stoi(v);
  }
  plataforma::config::ArquivoIni cred(credenciais);
  TConfigServidoresStomp cfg;
  cfg.LoteTransacao = lote;  // as the tunnel's settings start it; [ActiveMQ] LoteTransacao overrides
  LerConfiguracaoActiveMQ(cred, cfg);
  cfg.Ip = host;
  cfg.Porta = portaStomp;
  cfg.Aplicacao = "TunelQuorel";
  cfg.IdentificadorDestinatario = "TunelBench";
  TNorvaleLogger logEsc;
  bancada::LogDeBancada(logEsc);
  cfg.LogEscritor = &logEsc;
  TGerenteComunicacao gerente;
  gerente.IniciarGerenciamentoEscrita(cfg);
  TPublicadorTunel pub(gerente, "TunelBench", cfg.Login, cfg.Senha, nullptr);
  TNorvaleLogger log;
  bancada::LogDeBancada(log);
  TOpcoesEnvio oe;
  oe.PastaBuffer = "bench-buffer";
  // With the journal every message's completion waits for the broker's receipt, as in the
  // program; without it the sending thread only queues.
  std::unique_ptr<TDiarioEnvio> jornal;
  if (diario) {
    TOpcoesDiario od;
    od.Pasta = "bench-diario";
    jornal = std::make_unique<TDiarioEnvio>(od, &log);
    oe.Diario = jornal.get();
  }
  TAVLThreadEnvio envio(pub, oe, &log);
  TOpcoesServidor os;
  // A port outside the ephemeral range: tens of thousands of loopback clients may otherwise hold
  // it as a source port while the tunnel restarts.
  os.Porta = static_cast<uint16_t>(portaTunel);
  os.Endereco = "127.0.0.1";
  auto servidor = std::make_unique<TServidorTunel>(os, envio, &log);
  servidor->Iniciar();
  const uint16_t porta = servidor->PortaLocal();
  fmt::print("tunel na porta {}, broker {}:{}, envios em grupos de {} (0 e 1: sem grupos), diario {}\n", porta, host,
             portaStomp, cfg.LoteTransacao, diario ? "ligado" : "desligado");

  // Subscriber: every AVL post, durable with the programs' prefetch and acknowledging each message
  // as the AVL server reads (without a durable subscription the broker does not store a topic's
  // persistent messages at all); the simulator put its send time in the last 8 bytes.
  plataforma::stomp::ClienteStomp sub;
  sub.Conectar(host, portaStomp, cfg.Login, cfg.Senha, 10s, "BenchTunelAvl");
  sub.InscreverDuravel("/topic/norvale.AvlQuorel", "BenchTunelAvl", kPrefetchDuravelPadrao, 5s);
  std::mutex ml;
  std::vector<double> latencias;
  std::atomic<uint64_t> recebidos{0}, bytesCorpo{0}, corpos{0};
  std::atomic<bool> medir{false}, fim{false};
  std::thread leitor([&] {
    std::vector<std::string> aConfirmar;
    while (!fim) {
      auto q = sub.Receber(200ms);
      if ((!q || aConfirmar.size() >= 256) && !aConfirmar.empty()) {
        sub.Confirmar(aConfirmar);
        aConfirmar.clear();
      }
      if (!q || q->Comando != "MESSAGE") continue;
      aConfirmar.push_back(q->Cabecalho("message-id"));
      if (q->Cabecalho("Funcao") != "Processar") continue;
      ++recebidos;
      if (!medir) continue;
      bytesCorpo += q->Corpo.size();
      ++corpos;
      try {
        auto m = plataforma::Utf8ParaCp1252(nlohmann::json::parse(q->Corpo)["Mensagem"].get<std::string>());
        if (m.size() < 27 || m[1] != 98) continue;
        uint64_t us = 0;
        for (size_t i = m.size() - 8; i < m.size(); ++i) us = us * 256 + static_cast<uint8_t>(m[i]);
        auto agora =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        std::lock_guard g(ml);
        latencias.push_back((agora - static_cast<int64_t>(us)) / 1000.0);
      } catch (...) {
      }
    }
  });

  std::vector<double> taxas, p50s, p99s, kbPorLink, religar, mantidas;
  for (int r = 0; r < rodadas; ++r) {
    // fluxo
    pid_t sim = Simulador({"--porta", std::to_string(porta), "--quantidade", std::to_string(unidades), "--intervalo",
                           fmt::format("{}", intervalo), "--ping", "60", "--duracao", std::to_string(segundos + 10),
                           "--marcar-tempo", "--threads", "2", "--inicio", "1"});
    while (Logados(*servidor) < static_cast<size_t>(unidades)) std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(intervalo * 2000)));  // steady state
    {
      std::lock_guard g(ml);
      latencias.clear();
    }
    const uint64_t r0 = recebidos;
    medir = true;
    const auto t0 = Relogio::now();
    std::this_thread::sleep_for(std::chrono::seconds(segundos));
    const double dt = std::chrono::duration<double>(Relogio::now() - t0).count();
    medir = false;
    const double taxa = (recebidos - r0) / dt;
    std::vector<double> l;
    {
      std::lock_guard g(ml);
      l = latencias;
    }
    std::sort(l.begin(), l.end());
    const double p50 = l.empty() ? 0 : l[l.size() / 2], p99 = l.empty() ? 0 : l[l.size() * 99 / 100];
    fmt::print(
        "fluxo  rodada {}: {} unidades, {:.0f} quadros/s ao broker, latencia p50 {:.1f} ms p99 {:.1f} ms ({} amostras)\n",
        r + 1, unidades, taxa, p50, p99, l.size());
    taxas.push_back(taxa);
    p50s.push_back(p50);
    p99s.push_back(p99);
    kill(sim, SIGTERM);
    Esperar(sim);
    while (servidor->TotalConexoes() > 0) std::this_thread::sleep_for(100ms);
    // A saturated round leaves messages queued in the tunnel: they reach the broker before the
    // next measure, so that every round starts from an empty queue.
    const auto inicioEscoar = Relogio::now();
    for (uint64_t antes = recebidos + 1; antes != recebidos && Relogio::now() < inicioEscoar + 300s;) {
      antes = recebidos;
      std::this_thread::sleep_for(2s);
    }
    fmt::print("fluxo  rodada {}: fila escoada em {:.0f} s\n", r + 1,
               std::chrono::duration<double>(Relogio::now() - inicioEscoar).count());

    // conexoes
    const long rss0 = RssKb();
    pid_t sim2 =
        Simulador({"--porta", std::to_string(porta), "--quantidade", std::to_string(conexoes), "--intervalo", "0",
                   "--ping", "60", "--duracao", "600", "--threads", "2", "--inicio", "1", "--espera-reconexao", "0.5"});
    const auto limiteLogin = Relogio::now() + 120s;
    while (Logados(*servidor) < static_cast<size_t>(conexoes) && Relogio::now() < limiteLogin)
      std::this_thread::sleep_for(100ms);
    const size_t n = Logados(*servidor);
    std::this_thread::sleep_for(2s);
    const long rss1 = RssKb();
    const double kb = n ? double(rss1 - rss0) / n : 0;
    // restart: every link dropped, a new server on the same port; the units reconnect by themselves
    servidor->Parar();
    servidor.reset();
    TOpcoesServidor os2 = os;
    os2.Porta = porta;
    servidor = std::make_unique<TServidorTunel>(os2, envio, &log);
    const auto t1 = Relogio::now();
    for (int k = 0;; ++k) {
      try {
        servidor->Iniciar();
        break;
      } catch (const std::exception& e) {
        if (k == 0) {
          fmt::print("reinicio: {} (tentando de novo)\n", e.what());
          std::system("ss -tanp | grep ':7390 ' | awk '{print $1, $6}' | sort | uniq -c | sort -rn | head -5");
        }
        if (k > 200) throw;
        std::this_thread::sleep_for(50ms);
      }
    }
    const auto limite = Relogio::now() + 120s;
    while (Logados(*servidor) < n && Relogio::now() < limite) std::this_thread::sleep_for(50ms);
    const double seg = std::chrono::duration<double>(Relogio::now() - t1).count();
    fmt::print(
        "conexoes rodada {}: {} enlaces mantidos, {:.2f} KB por enlace, todos de volta {:.2f} s depois do reinicio ({} de volta)\n",
        r + 1, n, kb, seg, Logados(*servidor));
    kbPorLink.push_back(kb);
    religar.push_back(seg);
    mantidas.push_back(static_cast<double>(n));
    kill(sim2, SIGTERM);
    Esperar(sim2);
    while (servidor->TotalConexoes() > 0) std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(2s);
  }
  fmt::print(
      "MEDIANAS: {:.0f} quadros/s, p50 {:.1f} ms, p99 {:.1f} ms com {} unidades; {:.0f} enlaces mantidos, "
      "{:.2f} KB/enlace, reaceitacao {:.2f} s\n",
      Mediana(taxas), Mediana(p50s), Mediana(p99s), unidades, Mediana(mantidas), Mediana(kbPorLink), Mediana(religar));
  // The baseline (run.sh) sends bodies of this size.
  fmt::print("corpo medio: {} bytes\n", corpos ? bytesCorpo / corpos : 0);
  fim = true;
  leitor.join();
  servidor.reset();
  gerente.Encerrar();  // what the writer holds settles before the journal goes
  return 0;
}
