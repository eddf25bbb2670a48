// PortaTeclado on a private ActiveMQ with its durable subscription: a keypad frame is acknowledged
// only once what it produced is with the broker. A status frame waits for the store's
// identification of the keypad's vehicle; while it waits (the store silent) it stays pending in
// the reader's acknowledgements, a frame that makes nothing is acknowledged at once beside it, and
// the server killed with SIGKILL gets the held frame again from the broker once it is started
// again, so what the frame makes reaches the store's topic.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/hex.h"

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using teste::Hex;

namespace {

const std::string kStatus = "[" + Hex("0A 01 07 00000000 1234 8A 05 13 0E 1E 00");

class PortaTecladoDuravel : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("teclado_duravel");
    broker = std::make_unique<teste::BrokerPrivado>("teclado_duravel_amq");
    const auto cred = broker->Credenciais();
    leitor.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
    leitor.Inscrever("/topic/norvale.DBDispositivos", 5s);
    escritor.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
    receptor = std::thread([this] { Receber(); });
    std::filesystem::create_directories(pasta / "PortaTeclado");
    plataforma::config::ArquivoIni dat(pasta / "PortaTeclado" / "PortaTeclado.dat");
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("ActiveMQ", "Porta", broker->Porta());
    dat.GravarTexto("ActiveMQ", "Login", cred.login);
    dat.GravarTexto("ActiveMQ", "Senha", cred.senha);
    dat.GravarTexto("ActiveMQ", "Identificador", "TecladoDuravel");  // the durable subscription's name
    // Long enough that the kill always finds the frame waiting for the store.
    dat.GravarTexto("Configuracao", "TimeOutDB", "00:10:00");
    dat.GravarTexto("Configuracoes", "FusoHorario", "Etc/UTC");
    dat.GravarTexto("ActiveMQ", "LogLevel", "stDebug");  // the reader's acknowledgements in its log
    dat.Salvar();                                        // AssinaturaDuravel left to the default (on)
  }
  void TearDown() override {
    Parar(SIGTERM);
    parar = true;
    if (receptor.joinable()) receptor.join();
    broker.reset();
  }

  void Iniciar() {
    ASSERT_EQ(pid, -1);
    const std::string dir = (pasta / "PortaTeclado").string();
    const char* exe = PORTATECLADO_EXE;
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int nulo = ::open("/dev/null", O_WRONLY);
      ::dup2(nulo, 1);
      ::dup2(nulo, 2);
      execl(exe, exe, "--config-dir", dir.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  void Parar(int sinal) {
    if (pid <= 0) return;
    kill(pid, sinal);
    if (!teste::Esperar([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 30s, 100ms)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
  // As the tunnel posts a keypad frame: persistent.
  void Processar(const std::string& serie, const std::string& payload) {
    std::lock_guard g(travaEnvio);
    escritor.Enviar("/topic/norvale.TecladoQuorel",
                    {{"persistent", "true"}, {"Sender", "Tunel1"}, {"Funcao", "Processar"}, {"TopicoResposta", "X"}},
                    Json{{"IDThread", "7"},
                         {"NumeroSerieAVL", serie},
                         {"NumeroSerieMobile", ""},
                         {"Mensagem", plataforma::Cp1252ParaUtf8(payload)},
                         {"TunelOrigem", "00"}}
                        .dump());
  }
  // The store's answer to a call; the time-zone list always, the identification unless silent.
  void Responder(const std::string& funcao, const Json& corpo) {
    std::lock_guard g(travaEnvio);
    escritor.Enviar("/topic/norvale.TecladoQuorel",
                    {{"Sender", "DBDispositivos"}, {"Funcao", funcao}, {"TopicoResposta", "X"}}, corpo.dump());
  }
  size_t Chamadas(const std::string& funcao, const std::string& serie) {
    std::lock_guard g(trava);
    size_t n = 0;
    for (const auto& [f, s] : chamadas) n += f == funcao && s == serie;
    return n;
  }
  bool Aguardar(const std::string& funcao, const std::string& serie, std::chrono::milliseconds limite = 60s) {
    return teste::Esperar([&] { return Chamadas(funcao, serie) > 0; }, limite, 50ms);
  }

  // The reader's acknowledgements, as its log says ("ACK n [first .. last] - pendentes: p"): the
  // messages still pending at each.
  std::vector<int> Pendencias() {
    std::vector<int> r;
    std::error_code ec;
    for (const auto& f : std::filesystem::recursive_directory_iterator(pasta / "PortaTeclado" / "Logs", ec)) {
      if (!f.is_regular_file()) continue;
      std::ifstream in(f.path(), std::ios::binary);
      for (std::string linha; std::getline(in, linha);)
        if (const auto p = linha.rfind("pendentes: ");
            linha.find(": ACK ") != std::string::npos && p != std::string::npos)
          r.push_back(std::atoi(linha.c_str() + p + 11));
    }
    return r;
  }

  std::atomic<bool> lojaSilenciosa{false};

private:
  void Receber() {
    while (!parar) {
      std::optional<plataforma::stomp::Quadro> q;
      try {
        q = leitor.Receber(200ms);
      } catch (...) {
        return;
      }
      if (!q || q->Comando != "MESSAGE") continue;
      const Json c = Json::parse(q->Corpo, nullptr, false);
      const std::string funcao = q->Cabecalho("Funcao");
      const std::string serie = c.is_object() ? c.value("NumeroSerie", std::string()) : std::string();
      {
        std::lock_guard g(trava);
        chamadas.emplace_back(funcao, serie);
      }
      if (funcao == "getListaHorarioGMT") {
        Responder(funcao, Json{{"Mensagem",
                                {{"ListaVeiculos", Json::array({{{"NumeroSerie", "N0000001"}, {"CodigoEmpresa", 1}}})},
                                 {"ListaEmpresas", Json::array({{{"Codigo", 1}, {"FusoDefault", -3}}})}}}});
      } else if (funcao == "IdentificarDispositivoMacro" && !lojaSilenciosa) {
        Responder(funcao, Json{{"GUID", c.value("GUID", std::string())},
                               {"Veiculo",
                                {{"NumeroSerie", serie},
                                 {"CodigoVeiculo", 1},
                                 {"CodigoDispositivo", 1},
                                 {"IDPacote", 7},
                                 {"Versao_FW_KEY", ""}}}});
      }
    }
  }

  std::filesystem::path pasta;
  std::unique_ptr<teste::BrokerPrivado> broker;
  pid_t pid = -1;
  plataforma::stomp::ClienteStomp leitor, escritor;
  std::mutex trava, travaEnvio;
  std::vector<std::pair<std::string, std::string>> chamadas;  // (function, serial) seen on the store's topic
  std::thread receptor;
  std::atomic<bool> parar{false};
};

}  // namespace

TEST_F(PortaTecladoDuravel, QuadroEmTrabalhoNaMorteVoltaDepoisDoReinicio) {
  Iniciar();
  // Up, with its durable subscription: a status frame went all the way through.
  ASSERT_TRUE(teste::Esperar(
      [&] {
        Processar("N0000001", kStatus);
        return Aguardar("MacrosVerificarCRCCG", "N0000001", 500ms);
      },
      60s));
  lojaSilenciosa = true;
  Processar("N0000002", kStatus);
  ASSERT_TRUE(Aguardar("IdentificarDispositivoMacro", "N0000002"));  // the frame is in work
  // A frame of a code the server does not handle makes nothing: acknowledged at once, with the
  // status frame still pending beside it.
  const size_t antes = Pendencias().size();
  Processar("N0000003", "[" + Hex("55 01"));
  ASSERT_TRUE(teste::Esperar([&] { return Pendencias().size() > antes; }, 30s, 50ms));
  const auto pendencias = Pendencias();
  for (size_t i = antes; i < pendencias.size(); ++i)
    EXPECT_GE(pendencias[i], 1) << "the frame in work was acknowledged";
  Parar(SIGKILL);
  ASSERT_EQ(Chamadas("MacrosVerificarCRCCG", "N0000002"), 0u);
  lojaSilenciosa = false;
  Iniciar();
  EXPECT_TRUE(Aguardar("MacrosVerificarCRCCG", "N0000002", 120s))
      << "the frame the killed server had in hand never reached the store";
}
