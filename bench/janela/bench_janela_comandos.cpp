// PonteCliente with its window beside the same program as a daemon: "ReceberComandos" messages/s
// to the device server with 200 commands in flight, over the local Firebird server and the
// broker run.sh starts. Each round runs both modes on a fresh folder and a fresh database,
// alternating which goes first. The windowed run is the program's test build (the real main with
// the window's driver) showing its commands page, whose grid the window redraws every 1500 ms
// from the command road's list; the daemon run is the delivered PonteCliente with --daemon.
// The bench plays the client side and the device server: it keeps 200 commands in flight by
// "EnviarComandosDispositivo" (each on its own unit of 10,000), reads every "ReceberComandos" on
// "/topic/norvale.AvlQuorel" and reports each command executed ("X") at once by
// "AtualizarStatusComandoListaDBC", so the next can go.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bench/janela/processo.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;
using Json = nlohmann::json;

namespace {

using bench_janela::Aguardar;
using bench_janela::Lancar;
using bench_janela::Mediana;

struct Opcoes {
  int portaStomp = 61797, segundos = 15, aquecimento = 10, rodadas = 3, emVoo = 200, unidades = 10000;
  std::string credenciais;
};

struct Resultado {
  double mensagens = 0, comandos = 0;
};

Json Comando(long n, int unidades) {
  const long u = n % unidades;
  return {{"Codigo", 0},
          {"CodigoDispositivo", u + 1},
          {"CodigoUsuario", 1},
          {"Descricao", "Bench"},
          {"IdentificadorComando", "12"},
          {"IdentificadorDispositivo", "00"},
          {"IdentificadorTecnologia", "10"},
          {"NumeroSerie", fmt::format("B{:07}", u)},
          {"Parametros",
           "TimeOut=00:05\rTotalParametros=1\rESCALA=1:1\rARREDONDAMENTO=P\rTAMANHOBYTES=1\rTIPO_CAMPO=N\rVALOR=5"},
          {"RespostaComando", "SPV"},
          {"Status", "P"}};
}

Resultado Rodada(const Opcoes& o, bool janela) {
  const fs::path pasta = fs::temp_directory_path() /
                         ("bench-janela-comandos-" + std::to_string(getpid()) + (janela ? "-janela" : "-daemon"));
  fs::remove_all(pasta);
  fs::create_directories(pasta);
  std::ofstream(pasta / "PonteCliente.con")
      << teste::TextoConexaoTcp(teste::NovoBancoServidor(janela ? "bench_janela_cmd_j" : "bench_janela_cmd_d"));
  plataforma::config::ArquivoIni cred(o.credenciais);
  const std::string login = cred.LerTexto("ActiveMQ", "Login"), senha = cred.LerTexto("ActiveMQ", "Senha");
  {
    plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
    dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
    teste::GravarTlsServidor(dat);
    dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
    dat.GravarTexto("ServidorTramix", "Porta", std::to_string(teste::PortaLivre()));
    dat.GravarInteiro("Comandos", "NumeroComandos", o.emVoo);
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("ActiveMQ", "Porta", o.portaStomp);
    dat.GravarTexto("ActiveMQ", "Login", login);
    dat.GravarTexto("ActiveMQ", "Senha", senha);
    dat.Salvar();
  }
  int entrada = -1;
  pid_t programa = -1;
  if (janela)
    programa = Lancar({PONTE_CLIENTE_ROTEIRO, "--janela", "--config-dir", pasta.string()}, &entrada);
  else if (Aguardar(Lancar({PONTE_CLIENTE, "--daemon", "--config-dir", pasta.string()})) != 0)
    throw Exception("PonteCliente --daemon não iniciou");
  if (janela) bench_janela::Roteiro(entrada, "aba pgComandos");

  plataforma::stomp::ClienteStomp cliente, avl;
  cliente.Conectar("127.0.0.1", o.portaStomp, login, senha);
  avl.Conectar("127.0.0.1", o.portaStomp, login, senha);
  avl.Inscrever("/topic/norvale.AvlQuorel", 5s);
  const plataforma::stomp::Cabecalhos cab{{"Sender", "BenchJanela"}, {"TopicoResposta", "BenchJanela"}};
  auto enviar = [&](const std::string& funcao, const Json& corpo) {
    auto c = cab;
    c.emplace_back("Funcao", funcao);
    cliente.Enviar("/topic/norvale.DBClient", c, corpo.dump());
  };

  long enviados = 0, executados = 0, mensagens = 0;
  // The device server: every command of a "ReceberComandos" executed at once. True for one.
  auto responder = [&](std::chrono::milliseconds espera) {
    auto q = avl.Receber(espera);
    if (!q || q->Cabecalho("Funcao") != "ReceberComandos") return false;
    Json status = Json::array();
    const Json corpo = Json::parse(q->Corpo);
    for (auto& k : corpo["Comandos"])
      status.push_back(
          {{"Codigo", k["Codigo"]}, {"Status", "X"}, {"Resultado", "S"}, {"NumeroSerie", k["NumeroSerie"]}});
    executados += static_cast<long>(status.size());
    enviar("AtualizarStatusComandoListaDBC", {{"Lista", status}});
    return true;
  };
  // Until a first command comes back the program is still starting: one command a second.
  const auto limite = Relogio::now() + 60s;
  for (auto ultimo = Relogio::time_point(); executados == 0;) {
    if (Relogio::now() > limite) {
      if (janela)
        kill(programa, SIGTERM);
      else
        Aguardar(Lancar({PONTE_CLIENTE, "--stop", "--config-dir", pasta.string()}));
      throw Exception("PonteCliente não despachou comandos (pasta " + pasta.string() + ")");
    }
    if (Relogio::now() - ultimo >= 1s) {
      enviar("EnviarComandosDispositivo", {{"Lista", Json::array({Comando(++enviados, o.unidades)})}});
      ultimo = Relogio::now();
    }
    responder(100ms);
  }
  enviados = executados;
  const auto inicio = Relogio::now() + std::chrono::seconds(o.aquecimento);
  const auto fim = inicio + std::chrono::seconds(o.segundos);
  long executadosAntes = 0;
  bool medindo = false;
  for (auto agora = Relogio::now(); agora < fim; agora = Relogio::now()) {
    if (!medindo && agora >= inicio) {
      medindo = true;
      executadosAntes = executados;
    }
    if (enviados - executados < o.emVoo) {
      Json lista = Json::array();
      while (enviados - executados < o.emVoo && lista.size() < 50) lista.push_back(Comando(++enviados, o.unidades));
      enviar("EnviarComandosDispositivo", {{"Lista", lista}});
    }
    if (responder(20ms) && medindo) ++mensagens;
  }
  const double s = static_cast<double>(o.segundos);
  Resultado r{mensagens / s, (executados - executadosAntes) / s};
  cliente.Desconectar();
  avl.Desconectar();
  if (janela) {
    close(entrada);
    kill(programa, SIGTERM);
    Aguardar(programa);
  } else {
    Aguardar(Lancar({PONTE_CLIENTE, "--stop", "--config-dir", pasta.string()}));
  }
  fs::remove_all(pasta);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  Opcoes o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--porta-stomp")
      o.portaStomp = std::stoi(v);
    else if (a == "--credenciais")
      o.credenciais = v;
    else if (a == "--segundos")
      o.segundos = std::stoi(v);
    else if (a == "--aquecimento")
      o.aquecimento = std::stoi(v);
    else if (a == "--rodadas")
      o.rodadas = std::stoi(v);
    else if (a == "--em-voo")
      o.emVoo = std::stoi(v);
  }
  std::vector<double> daemon, janela;
  for (int r = 0; r < o.rodadas; ++r) {
    for (bool j : r % 2 ? std::vector<bool>{true, false} : std::vector<bool>{false, true}) {
      const Resultado q = Rodada(o, j);
      (j ? janela : daemon).push_back(q.mensagens);
      std::printf("rodada %d %-7s %8.2f ReceberComandos/s (%6.1f comandos/s)\n", r + 1, j ? "janela" : "daemon",
                  q.mensagens, q.comandos);
      std::fflush(stdout);
    }
  }
  const double md = Mediana(daemon), mj = Mediana(janela);
  std::printf("mediana daemon %.2f ReceberComandos/s, janela %.2f ReceberComandos/s: %.1f%% (meta >= 90%%)\n", md, mj,
              md > 0 ? 100.0 * mj / md : 0.0);
  return 0;
}
