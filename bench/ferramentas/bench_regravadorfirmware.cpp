// Firmware updater benchmark: one "Solicitar" and one region write ("EscreverRegiaoDispositivo",
// dest 10) of a --kb kilobyte image, sent as the updater sends them, through the broker, the real
// EnlaceTunel (which cuts the region into pieces, each acknowledged by the unit) and a simulated
// unit, timed from the request to the write's answer; beside a raw STOMP request and answer of the
// same size between two clients of the same broker, in the same run. --rodadas rounds of each,
// alternating; medians. Broker: --porta (61613) with the credentials file --credenciais (the
// project's var/activemq/credenciais/norvale.ini); everything on 127.0.0.1.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "ferramentas/simulador/simulador.h"
#include "plataforma/base/guid.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/ambiente.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

namespace {

int PortaLivre() {
  asio::io_context io;
  asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return a.local_endpoint().port();
}

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The next message of `funcao` on the client, up to `limite`.
std::optional<plataforma::stomp::Quadro> Aguardar(plataforma::stomp::ClienteStomp& c, const std::string& funcao,
                                                  std::chrono::milliseconds limite) {
  const auto fim = Relogio::now() + limite;
  while (Relogio::now() < fim) {
    auto q = c.Receber(100ms);
    if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == funcao) return q;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  int kb = 60, rodadas = 5, porta = 61613;
  fs::path credenciais = fs::path(NORVALE_FONTES) / "var/activemq/credenciais/norvale.ini";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--kb")
      kb = std::stoi(argv[i + 1]);
    else if (a == "--rodadas")
      rodadas = std::stoi(argv[i + 1]);
    else if (a == "--porta")
      porta = std::stoi(argv[i + 1]);
    else if (a == "--credenciais")
      credenciais = argv[i + 1];
  }
  plataforma::config::ArquivoIni cred(credenciais);
  const std::string login = cred.LerTexto("ActiveMQ", "Login"), senha = cred.LerTexto("ActiveMQ", "Senha");
  const fs::path pasta = fs::temp_directory_path() / ("norvale-bench-firmware-" + std::to_string(getpid()));
  fs::create_directories(pasta);
  const int portaTunel = PortaLivre();
  {
    plataforma::config::ArquivoIni dat(pasta / "EnlaceTunel.dat");
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("ActiveMQ", "Porta", porta);
    dat.GravarTexto("ActiveMQ", "Login", login);
    dat.GravarTexto("ActiveMQ", "Senha", senha);
    dat.GravarInteiro("Configuracoes", "Port", portaTunel);
    dat.Salvar();
  }
  const char* exe = ENLACETUNEL_EXE;
  const pid_t tunel = fork();
  if (tunel == 0) {
    execl(exe, exe, "--config-dir", pasta.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string prefixo = "B";
  simulador::TOpcoes o;
  o.Porta = static_cast<uint16_t>(portaTunel);
  o.Quantidade = 1;
  o.Prefixo = prefixo;
  o.Inicio = 1000000 + static_cast<int>(getpid() % 999999);
  o.Intervalo = 0ms;
  simulador::TSimulador sim(o);
  std::atomic<uint64_t> pedacos{0};
  sim.AoComando = [&](const std::string&, uint8_t, const std::string&) { ++pedacos; };
  sim.Iniciar();
  const std::string serial = simulador::Serial(prefixo, o.Inicio);

  const std::string meu = "BenchFirmware_" + plataforma::NovoGuid().substr(1, 8);
  plataforma::stomp::ClienteStomp c;
  c.Conectar("127.0.0.1", porta, login, senha);
  c.Inscrever("/topic/norvale." + meu, 5s);
  auto pedir = [&](const std::string& receiver, const std::string& funcao, const std::string& corpo) {
    plataforma::stomp::Cabecalhos h{{"Sender", meu}, {"Funcao", funcao}, {"TopicoResposta", meu}};
    if (!receiver.empty()) h.emplace_back("Receiver", receiver);
    c.Enviar("/topic/norvale.TunelQuorel", h, corpo);
  };
  std::string imagem(static_cast<size_t>(kb) * 1000, '\0');
  for (size_t i = 0; i < imagem.size(); ++i) imagem[i] = static_cast<char>(i * 13 + 1);
  std::string comando = std::string("p\x07\x06\x00\x00", 5);
  comando.push_back(static_cast<char>((imagem.size() >> 8) & 0xFF));
  comando.push_back(static_cast<char>(imagem.size() & 0xFF));
  comando += imagem;
  std::string tunelId;
  int32_t codigo = 0;
  // One round of the updater's exchange; false when the tunnel did not grant or write.
  auto firmware = [&]() -> bool {
    --codigo;
    pedir(tunelId, "Solicitar",
          ArraysToString({"NumeroSerie", "CodigoComando", "TipoComando", "IdentificadorServidor"},
                         {contrato::Variant(serial), contrato::Variant(codigo), contrato::Variant(int32_t{2}),
                          contrato::Variant(meu)},
                         {}, {}, false));
    auto r = Aguardar(c, "Solicitar", 30s);
    if (!r) return false;
    const auto j = nlohmann::json::parse(r->Corpo);
    if (j.value("Resultado", -1) != 0) return false;
    tunelId = r->Cabecalho("Sender");
    pedir(tunelId, "EscreverRegiaoDispositivo",
          ArraysToString({"Destinatario", "NumeroSerie", "Mensagem", "CodigoComando"},
                         {contrato::Variant(int32_t{10}), contrato::Variant(serial), contrato::Variant(comando),
                          contrato::Variant(codigo)},
                         {}, {}, false));
    auto w = Aguardar(c, "EscreverRegiaoDispositivo", 120s);
    return w && nlohmann::json::parse(w->Corpo).value("Resultado", -1) == 0;
  };

  // The raw request and answer: an echo client on its own thread.
  const std::string eco = meu + "_eco";
  std::atomic<bool> parar{false}, ecoPronto{false};
  std::thread tEco([&] {
    plataforma::stomp::ClienteStomp e;
    e.Conectar("127.0.0.1", porta, login, senha);
    e.Inscrever("/topic/norvale." + eco, 5s);  // waits for the broker's receipt
    ecoPronto = true;
    while (!parar) {
      auto q = e.Receber(100ms);
      if (q && q->Comando == "MESSAGE")
        e.Enviar("/topic/norvale." + meu, {{"Sender", eco}, {"Funcao", "Eco"}}, q->Corpo);
    }
  });
  const std::string corpoBruto = ArraysToString({"Mensagem"}, {contrato::Variant(comando)}, {}, {}, false);
  auto bruto = [&]() -> bool {
    c.Enviar("/topic/norvale." + eco, {{"Sender", meu}, {"Funcao", "Pedido"}}, corpoBruto);
    return Aguardar(c, "Eco", 30s).has_value();
  };

  // Wait until the unit is logged in and the tunnel grants (the tunnel's broker link is up).
  bool pronto = false;
  for (const auto fim = Relogio::now() + 60s; !pronto && Relogio::now() < fim;)
    pronto = sim.Contadores().RespostasLogin.load() > 0 && firmware();
  for (const auto fim = Relogio::now() + 10s; !ecoPronto && Relogio::now() < fim;) std::this_thread::yield();
  std::vector<double> tf, tb;
  int falhas = 0;
  for (int r = 0; pronto && r < rodadas; ++r) {
    for (int k = 0; k < 2; ++k) {
      const bool f = (k == 0) == (r % 2 == 0);
      const auto t0 = Relogio::now();
      const bool ok = f ? firmware() : bruto();
      const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
      if (!ok) ++falhas;
      (f ? tf : tb).push_back(ms);
    }
  }
  parar = true;
  tEco.join();
  sim.Parar();
  kill(tunel, SIGTERM);
  int st;
  waitpid(tunel, &st, 0);
  fs::remove_all(pasta);
  if (!pronto) {
    std::cerr << "tunnel or unit not ready\n";
    return 1;
  }
  const double a = Mediana(tf), b = Mediana(tb);
  std::cout << fmt::format("{} KB image, {} rounds, {} failures, {} pieces at the unit\n", kb, rodadas, falhas,
                           pedacos.load());
  std::cout << fmt::format("Solicitar + region write: {:.1f} ms; raw STOMP request and answer: {:.1f} ms; {:.1f}x\n", a,
                           b, a / b);
  return falhas == 0 ? 0 : 1;
}
