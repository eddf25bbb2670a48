// PonteCliente's command dispatch under load: 200 commands in flight over 10,000 simulated units,
// through the running ActiveMQ (127.0.0.1:61613) and the local Firebird server. The device
// server is played here: it reads every "ReceberComandos" from "/topic/norvale.AvlQuorel" and
// reports each command executed ("X") at once, so the next command of the road can go. Per run:
// the dispatch pass time (median and p99 of the passes that sent or finished something) and the
// "ReceberComandos" messages and commands per second, beside the raw broker rate of the same
// body size in the same run (one producer and one consumer connection of the plain STOMP client).
//
//   bench_rota_comandos [runs=3] [commands per run=4000] [worker interval ms=500]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/base/guid.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbclient/comandos/uProcessarComandos.h"
#include "servidores/dbclient/comandos/uRotaComandos.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
using Json = nlohmann::json;

namespace {

constexpr int kUnidades = 10000;
constexpr int kEmVoo = 200;

double Percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

struct Resultado {
  double passagemMediana = 0, passagemP99 = 0, mensagensPorSeg = 0, comandosPorSeg = 0, corpoMedio = 0;
};

Resultado RodarDespacho(const teste::CredenciaisBroker& cred, const plataforma::bd::ParametrosConexao& params,
                        long total, std::chrono::milliseconds intervalo) {
  using namespace dbclient;
  TPoolConexoes::Opcoes po;
  po.Parametros = params;
  po.Maximo = 4;
  TPoolConexoes pool(po);
  std::string passo;
  auto log = CriarLogger("Logs/DBClient/", "log_", passo);
  auto logComandos = CriarLogger("Logs/DBClient/", "logComandos_", passo);
  auto logConexoes = CriarLogger("Logs/DBClient/", "logConexoesComandos_", passo);

  TConfigServidoresStomp cfg;
  cfg.Ip = "127.0.0.1";
  cfg.Porta = cred.porta;
  cfg.Login = cred.login;
  cfg.Senha = cred.senha;
  cfg.Aplicacao = "DBClient";
  cfg.IdentificadorDestinatario = "BenchComandos";
  cfg.TempoEspera = 60000;
  cfg.LogEscritor = logConexoes.get();
  cfg.LogLeitor = logConexoes.get();
  TGerenteComunicacao gerente;
  gerente.IniciarGerenciamentoEscrita(cfg);

  std::mutex mPassagens;
  std::vector<double> passagens;
  TOpcoesComandos o;
  o.ObterConexao = [&] { return pool.Obter(); };
  o.Canal = [&] { return &gerente.Canal(); };
  o.NumeroComandos = [] { return kEmVoo; };
  o.Log = log.get();
  o.LogComandos = logComandos.get();
  o.logConexoes = logConexoes.get();
  o.ArquivoConfiguracao = plataforma::config::PastaPrograma() / "PonteCliente.dat";
  o.Intervalo = intervalo;
  o.PausaPrimeiroLogin = 0ms;
  o.AoMedirPassagem = [&](const std::string& nome, std::chrono::nanoseconds d) {
    if (nome != "TProcessarComandos") return;
    std::lock_guard g(mPassagens);
    passagens.push_back(d.count() / 1e6);
  };
  TRotaComandos rota(o);

  // The device server: every command it receives is executed at once.
  plataforma::stomp::ClienteStomp avl;
  avl.Conectar("127.0.0.1", cred.porta, cred.login, cred.senha);
  avl.Inscrever("/topic/norvale.AvlQuorel", 5s);
  std::atomic<long> mensagens{0}, executados{0};
  std::atomic<double> bytes{0};
  std::atomic<bool> parar{false};
  std::thread servidor([&] {
    while (!parar) {
      auto q = avl.Receber(100ms);
      if (!q || q->Comando != "MESSAGE" || q->Cabecalho("Funcao") != "ReceberComandos") continue;
      ++mensagens;
      bytes = bytes + static_cast<double>(q->Corpo.size());
      const Json j = Json::parse(q->Corpo, nullptr, false);
      if (!j.is_object()) continue;
      TipoGeoReferenciamento_Intf::ListaStatusComando l;
      for (auto& k : j["Comandos"]) {
        auto& r = l.Add();
        r.Codigo = k["Codigo"].get<int64_t>();
        r.Status = "X";
        r.Resultado = "S";
        r.NumeroSerie = k["NumeroSerie"].get<std::string>();
        ++executados;
      }
      rota.AtualizarStatusCliente(l);
    }
  });

  rota.Iniciar();
  while (rota.ThreadComandos()->LeituraBanco()) std::this_thread::sleep_for(10ms);
  {
    std::lock_guard g(mPassagens);
    passagens.clear();
  }
  const auto inicio = Relogio::now();
  long proximo = 1;
  while (executados < total) {
    // Keep 200 in flight, each on its own unit of the 10,000.
    while (proximo <= total && rota.QuantidadeComandos() < static_cast<size_t>(kEmVoo)) {
      TipoGeoReferenciamento_Intf::TComandoDispositivo k;
      k.Codigo = proximo;
      k.CodigoDispositivo = static_cast<int32_t>(proximo % kUnidades) + 1;
      k.Descricao = "Bench";
      k.IdentificadorComando = "12";
      k.IdentificadorDispositivo = "00";
      k.IdentificadorTecnologia = "10";
      k.NumeroSerie = fmt::format("B{:07}", proximo % kUnidades);
      k.Parametros =
          "TimeOut=00:05\rTotalParametros=1\rESCALA=1:1\rARREDONDAMENTO=P\rTAMANHOBYTES=1\rTIPO_CAMPO=N\rVALOR=5";
      k.RespostaComando = "SPV";
      k.Status = "P";
      rota.AdicionarComando(k, kSessaoNula);
      ++proximo;
    }
    std::this_thread::sleep_for(1ms);
  }
  const double s = std::chrono::duration<double>(Relogio::now() - inicio).count();
  rota.Parar();
  parar = true;
  servidor.join();
  gerente.Encerrar();

  Resultado r;
  std::vector<double> p;
  {
    std::lock_guard g(mPassagens);
    p = passagens;
  }
  // Idle passes (nothing to send or finish) measure nothing: the busy ones are kept.
  std::vector<double> ocupadas;
  for (double x : p)
    if (x > 0.05) ocupadas.push_back(x);
  r.passagemMediana = Percentil(ocupadas, 0.5);
  r.passagemP99 = Percentil(ocupadas, 0.99);
  r.mensagensPorSeg = mensagens / s;
  r.comandosPorSeg = executados / s;
  r.corpoMedio = mensagens ? bytes / mensagens : 0;
  return r;
}

// The plain STOMP client: one producer, one consumer, n bodies of the given size.
double RodarBruto(const teste::CredenciaisBroker& c, long n, size_t tamanho) {
  using namespace plataforma::stomp;
  const std::string destino = "/topic/norvale.BenchComandosBruto_" + plataforma::NovoGuid().substr(1, 8);
  ClienteStomp prod, cons;
  prod.Conectar("127.0.0.1", c.porta, c.login, c.senha);
  cons.Conectar("127.0.0.1", c.porta, c.login, c.senha);
  cons.Inscrever(destino, 5s);
  std::atomic<long> recebidas{0};
  Relogio::time_point ultimo;
  std::thread consumidor([&] {
    while (recebidas < n) {
      auto q = cons.Receber(10s);
      if (!q) break;
      ultimo = Relogio::now();
      ++recebidas;
    }
  });
  const std::string corpo(tamanho, 'x');
  const Cabecalhos cab{{"Sender", "DBClient"}, {"Funcao", "ReceberComandos"}};
  const auto inicio = Relogio::now();
  for (long i = 0; i < n; ++i) prod.Enviar(destino, cab, corpo);
  consumidor.join();
  return recebidas / std::chrono::duration<double>(ultimo - inicio).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 3;
  const long total = argc > 2 ? std::atol(argv[2]) : 4000;
  const auto intervalo = std::chrono::milliseconds(argc > 3 ? std::atoi(argv[3]) : 500);
  const auto pasta = teste::PastaTemporaria("bench_comandos");
  plataforma::config::DefinirPastaPrograma(pasta);
  const auto cred = teste::Broker();
  const auto arquivo = teste::NovoBancoServidor("bench_comandos");
  const auto params =
      plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(teste::TextoConexaoTcp(arquivo)));
  std::vector<double> med, p99, msgs, cmds, bruto;
  double corpo = 0;
  for (int i = 0; i < rodadas; ++i) {
    const Resultado r = RodarDespacho(cred, params, total, intervalo);
    const double b = RodarBruto(cred, 3000, static_cast<size_t>(std::max(1.0, r.corpoMedio)));
    std::printf(
        "run %d: pass median %.2f ms p99 %.2f ms | ReceberComandos %.1f/s (body %.0f B), commands %.0f/s | raw broker "
        "%.0f msgs/s\n",
        i + 1, r.passagemMediana, r.passagemP99, r.mensagensPorSeg, r.corpoMedio, r.comandosPorSeg, b);
    med.push_back(r.passagemMediana);
    p99.push_back(r.passagemP99);
    msgs.push_back(r.mensagensPorSeg);
    cmds.push_back(r.comandosPorSeg);
    bruto.push_back(b);
    corpo = r.corpoMedio;
  }
  std::printf(
      "median of %d runs (%ld commands, %d in flight over %d units, worker interval %lld ms): pass %.2f ms (p99 %.2f), "
      "ReceberComandos %.1f/s, commands %.0f/s, body %.0f B; raw broker same body %.0f msgs/s\n",
      rodadas, total, kEmVoo, kUnidades, static_cast<long long>(intervalo.count()), Percentil(med, 0.5),
      Percentil(p99, 0.5), Percentil(msgs, 0.5), Percentil(cmds, 0.5), corpo, Percentil(bruto, 0.5));
}
