// Tunnel frames/s with the journal's name of each message in its IdentificadorEnvio header (the
// form the tunnel posts) beside the earlier form, the name as an eighth member of the body and no
// header, on the same broker in the same run. The tunnel runs in this process as installed (its
// sending journal, grouped persistent sends), the units in a SimuladorUnidades process on
// loopback, its posts read by a durable subscriber acknowledging each message, as the AVL server
// reads them. Rounds alternate the two forms, each from an empty queue; the medians and their
// ratio (header / body) are printed last.
//   bench_tunel_cabecalho --porta-stomp 61793 --credenciais <norvale.ini> [--unidades 10000]
//                         [--intervalo 0.25] [--segundos 10] [--rodadas 3] [--porta-tunel 7394]
//                         [--primeiro cabecalho|corpo] [--aquecimento 1]
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "bench/comum/logs_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/tunel/tunel_bancada.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/tunel/conexoes.h"
#include "servidores/tunel/diario.h"
#include "servidores/tunel/envio.h"
#include "servidores/tunel/replicacao.h"

using namespace std::chrono_literals;
using namespace tunel;
using bench::Logados;
using bench::Mediana;
using bench::Simulador;
using Relogio = std::chrono::steady_clock;

namespace {

// The tunnel's publisher, or, in the earlier form, the same posts with the name moved from the
// header into the body's last member, as the tunnel wrote its "Processar" bodies before.
class TFormaEnvio : public IPublicador {
public:
  explicit TFormaEnvio(IPublicador& real) : fReal(real) {}
  std::atomic<bool> NoCorpo{false};

  bool Conectado() override { return fReal.Conectado(); }
  void Publicar(const std::string& topico, const std::string& funcao, const std::string& corpo) override {
    if (!NoCorpo) return fReal.Publicar(topico, funcao, corpo);
    const std::string c = Corpo(funcao, corpo);
    TEscopoIdentificador semCabecalho({});
    fReal.Publicar(topico, funcao, c);
  }
  void PublicarComConclusao(const std::string& topico, const std::string& funcao, const std::string& corpo,
                            std::shared_ptr<TConclusaoMensagem> conclusao) override {
    if (!NoCorpo) return fReal.PublicarComConclusao(topico, funcao, corpo, std::move(conclusao));
    const std::string c = Corpo(funcao, corpo);
    TEscopoIdentificador semCabecalho({});
    fReal.PublicarComConclusao(topico, funcao, c, std::move(conclusao));
  }
  bool PublicarConfirmado(const std::string& topico, const std::string& funcao, const std::string& corpo,
                          std::chrono::milliseconds limite) override {
    if (!NoCorpo) return fReal.PublicarConfirmado(topico, funcao, corpo, limite);
    const std::string c = Corpo(funcao, corpo);
    TEscopoIdentificador semCabecalho({});
    return fReal.PublicarConfirmado(topico, funcao, c, limite);
  }

private:
  static std::string Corpo(const std::string& funcao, const std::string& corpo) {
    const std::string& nome = TEscopoIdentificador::Atual();
    if (funcao != "Processar" || nome.empty() || corpo.empty() || corpo.back() != '}') return corpo;
    std::string c = corpo;
    c.pop_back();
    c += R"(,"IdentificadorEnvio":")";
    c += nome;  // the journal's names hold no character JSON escapes
    c += "\"}";
    return c;
  }
  IPublicador& fReal;
};

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string host = "127.0.0.1", credenciais;
  int portaTunel = 7394, portaStomp = 61793, unidades = 10000, rodadas = 3, segundos = 10;
  double intervalo = 0.25;
  bool corpoPrimeiro = false;  // --primeiro corpo: the earlier form takes the odd rounds
  int aquecimento = 1;         // rounds run first and not counted (the broker's and the JIT's warm-up)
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
    else if (a == "--rodadas")
      rodadas = std::stoi(v);
    else if (a == "--segundos")
      segundos = std::stoi(v);
    else if (a == "--intervalo")
      intervalo = std::stod(v);
    else if (a == "--primeiro")
      corpoPrimeiro = v == "corpo";
    else if (a == "--aquecimento")
      aquecimento = std::stoi(v);
  }
  plataforma::config::ArquivoIni cred(credenciais);
  TConfigServidoresStomp cfg;
  cfg.LoteTransacao = kLoteTransacaoEstrada;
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
  TFormaEnvio forma(pub);
  TNorvaleLogger log;
  bancada::LogDeBancada(log);
  TOpcoesEnvio oe;
  oe.PastaBuffer = "bench-buffer";
  TOpcoesDiario od;
  od.Pasta = "bench-diario";
  TDiarioEnvio jornal(od, &log);
  oe.Diario = &jornal;
  TAVLThreadEnvio envio(forma, oe, &log);
  TOpcoesServidor os;
  os.Porta = static_cast<uint16_t>(portaTunel);
  os.Endereco = "127.0.0.1";
  TServidorTunel servidor(os, envio, &log);
  servidor.Iniciar();
  const uint16_t porta = servidor.PortaLocal();
  fmt::print("tunel na porta {}, broker {}:{}, {} unidades a cada {} s\n", porta, host, portaStomp, unidades,
             intervalo);

  plataforma::stomp::ClienteStomp sub;
  sub.Conectar(host, portaStomp, cfg.Login, cfg.Senha, 10s, "BenchTunelCabecalho");
  sub.InscreverDuravel("/topic/norvale.AvlQuorel", "BenchTunelCabecalho", kPrefetchDuravelPadrao, 5s);
  std::atomic<uint64_t> recebidos{0}, comCabecalho{0}, comMembro{0};
  std::atomic<bool> fim{false};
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
      // What the round's form put on the broker: the name in the header or in the body.
      if (!q->Cabecalho(kCabecalhoIdentificadorEnvio).empty()) ++comCabecalho;
      if (q->Corpo.find("\"IdentificadorEnvio\"") != std::string::npos) ++comMembro;
    }
  });

  std::vector<double> taxasCabecalho, taxasCorpo, razoesPares;
  for (int k = -aquecimento; k < 2 * rodadas; ++k) {
    const int r = std::max(k, 0);
    // Pairs in the order A B, B A, A B ...: a broker that slows as its store grows (it does, round
    // after round) weighs on both forms alike instead of on whichever always goes second.
    const bool noCorpo = ((r % 2 == 1) != corpoPrimeiro) != ((r / 2) % 2 == 1);
    forma.NoCorpo = noCorpo;
    const char* nome = k < 0 ? "aquecimento" : noCorpo ? "corpo" : "cabecalho";
    pid_t sim = Simulador({"--porta", std::to_string(porta), "--quantidade", std::to_string(unidades), "--intervalo",
                           fmt::format("{}", intervalo), "--ping", "60", "--duracao", std::to_string(segundos + 10),
                           "--threads", "2", "--inicio", "1"});
    while (Logados(servidor) < static_cast<size_t>(unidades)) std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(intervalo * 2000)));  // steady state
    const uint64_t r0 = recebidos, h0 = comCabecalho, m0 = comMembro;
    const auto t0 = Relogio::now();
    std::this_thread::sleep_for(std::chrono::seconds(segundos));
    const double dt = std::chrono::duration<double>(Relogio::now() - t0).count();
    const uint64_t n = recebidos - r0;
    const double taxa = n / dt;
    fmt::print("rodada {} ({}): {:.0f} quadros/s ao broker ({} no cabecalho, {} no corpo)\n", k + 1, nome, taxa,
               comCabecalho - h0, comMembro - m0);
    if (k >= 0) (noCorpo ? taxasCorpo : taxasCabecalho).push_back(taxa);
    if (k >= 0 && r % 2 == 1)
      razoesPares.push_back(taxasCorpo.back() > 0 ? taxasCabecalho.back() / taxasCorpo.back() : 0.0);
    kill(sim, SIGTERM);
    int st = 0;
    waitpid(sim, &st, 0);
    while (servidor.TotalConexoes() > 0) std::this_thread::sleep_for(100ms);
    // What the round left queued reaches the broker before the next one starts.
    const auto inicioEscoar = Relogio::now();
    for (uint64_t antes = recebidos + 1; antes != recebidos && Relogio::now() < inicioEscoar + 300s;) {
      antes = recebidos;
      std::this_thread::sleep_for(2s);
    }
  }
  const double c = Mediana(taxasCabecalho), b = Mediana(taxasCorpo);
  fmt::print("MEDIANAS: cabecalho {:.0f} quadros/s, corpo {:.0f} quadros/s, cabecalho / corpo = {:.3f}\n", c, b,
             b > 0 ? c / b : 0.0);
  fmt::print("RAZAO POR PAR (mediana de {} pares): cabecalho / corpo = {:.3f}\n", razoesPares.size(),
             Mediana(razoesPares));
  fim = true;
  leitor.join();
  servidor.Parar();
  gerente.Encerrar();
  return 0;
}
