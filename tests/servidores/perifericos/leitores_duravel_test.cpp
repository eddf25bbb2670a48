// PortaMifare on a private ActiveMQ with its durable subscription: the packets of a card-event
// transfer that a command thread keeps until the transfer is whole stay unacknowledged with it.
// The server killed with SIGKILL holding two packets of three, the third posted while it is down:
// once it is started again the broker delivers the first two again and the whole transfer's
// events reach the store's topic.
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

// One card-event record: sync serial, event synchroniser, 10/05/2019 14:30:00, longitude 28.8
// degrees, latitude 0, the event, a driver badge.
std::string EventoCartao(int evento) {
  std::string corpo = Hex("0001 0002 0E1E000A0513 0107AC00 00000000");
  corpo += static_cast<char>(evento);
  corpo += Hex("09 2B1A00000000000001 00");
  return std::string(1, '\0') + static_cast<char>(corpo.size()) + corpo;
}
// A transfer frame (header 102): packet `atual` of `total`, its data length, the data.
std::string Pacote(int atual, int total, const std::string& dados) {
  std::string r = "[";
  r += static_cast<char>(0x66);
  r += Hex("00") + static_cast<char>(atual) + Hex("00") + static_cast<char>(total);
  r += static_cast<char>(dados.size() >> 8);
  r += static_cast<char>(dados.size() & 0xFF);
  r += Hex("0000") + dados;
  return r;
}

class PortaMifareDuravel : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("mifare_duravel");
    broker = std::make_unique<teste::BrokerPrivado>("mifare_duravel_amq");
    const auto cred = broker->Credenciais();
    leitor.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
    leitor.Inscrever("/topic/norvale.DBDispositivos", 5s);
    escritor.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
    receptor = std::thread([this] { Receber(); });
    std::filesystem::create_directories(pasta / "PortaMifare");
    plataforma::config::ArquivoIni dat(pasta / "PortaMifare" / "PortaMifare.dat");
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("ActiveMQ", "Porta", broker->Porta());
    dat.GravarTexto("ActiveMQ", "Login", cred.login);
    dat.GravarTexto("ActiveMQ", "Senha", cred.senha);
    dat.GravarTexto("ActiveMQ", "Identificador", "MifareDuravel");  // the durable subscription's name
    dat.GravarTexto("Configuracao", "TimeOut", "00:10:00");         // the transfer waits for its packets
    dat.GravarTexto("Configuracoes", "FusoHorario", "Etc/UTC");
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.Salvar();  // AssinaturaDuravel left to the default (on)
  }
  void TearDown() override {
    Parar(SIGTERM);
    parar = true;
    if (receptor.joinable()) receptor.join();
    broker.reset();
  }

  void Iniciar() {
    ASSERT_EQ(pid, -1);
    const std::string dir = (pasta / "PortaMifare").string();
    const char* exe = PORTAMIFARE_EXE;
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
  // As the tunnel posts a reader frame: persistent.
  void Processar(const std::string& serie, const std::string& payload) {
    std::lock_guard g(travaEnvio);
    escritor.Enviar("/topic/norvale.MifareQuorel",
                    {{"persistent", "true"}, {"Sender", "Tunel1"}, {"Funcao", "Processar"}, {"TopicoResposta", "X"}},
                    Json{{"IDThread", 7},
                         {"NumeroSerieAVL", serie},
                         {"NumeroSerieMobile", ""},
                         {"Periferico", 31},
                         {"Mensagem", plataforma::Cp1252ParaUtf8(payload)},
                         {"CodigoComando", 0},
                         {"TunelOrigem", "00"}}
                        .dump());
  }
  // The events of the card-event lists that reached the store for `serie`.
  std::vector<int> Eventos(const std::string& serie) {
    std::lock_guard g(trava);
    std::vector<int> r;
    for (const auto& c : alarmes)
      if (c.value("NumeroSerie", std::string()) == serie)
        for (const auto& a : c["ListaAlarmes"]) r.push_back(a["Evento"].get<int>());
    return r;
  }
  // Lines of the program's logs that hold `parte`.
  int Linhas(const std::string& parte) {
    int n = 0;
    std::error_code ec;
    for (const auto& f : std::filesystem::recursive_directory_iterator(pasta / "PortaMifare" / "Logs", ec)) {
      if (!f.is_regular_file()) continue;
      std::ifstream in(f.path(), std::ios::binary);
      for (std::string linha; std::getline(in, linha);) n += linha.find(parte) != std::string::npos;
    }
    return n;
  }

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
      if (!c.is_object()) continue;
      const std::string funcao = q->Cabecalho("Funcao");
      if (funcao == "getListaHorarioGMT") {
        std::lock_guard g(travaEnvio);
        escritor.Enviar("/topic/norvale.MifareQuorel",
                        {{"Sender", "DBDispositivos"}, {"Funcao", funcao}, {"TopicoResposta", "X"}},
                        Json{{"Mensagem",
                              {{"ListaVeiculos", Json::array({{{"NumeroSerie", "M0000001"}, {"CodigoEmpresa", 1}}})},
                               {"ListaEmpresas", Json::array({{{"Codigo", 1}, {"FusoDefault", -3}}})}}}}
                            .dump());
      } else if (funcao == "MifareInserirAlarme") {
        std::lock_guard g(trava);
        alarmes.push_back(c);
      }
    }
  }

  std::filesystem::path pasta;
  std::unique_ptr<teste::BrokerPrivado> broker;
  pid_t pid = -1;
  plataforma::stomp::ClienteStomp leitor, escritor;
  std::mutex trava, travaEnvio;
  std::vector<Json> alarmes;  // the card-event lists seen on the store's topic
  std::thread receptor;
  std::atomic<bool> parar{false};
};

}  // namespace

TEST_F(PortaMifareDuravel, PacotesGuardadosDeUmaTransferenciaVoltamDepoisDeUmSIGKILL) {
  Iniciar();
  // Up, with its durable subscription: a one-packet transfer went all the way through.
  ASSERT_TRUE(teste::Esperar(
      [&] {
        Processar("M0000001", Pacote(1, 1, EventoCartao(11)));
        return teste::Esperar([&] { return !Eventos("M0000001").empty(); }, 500ms, 50ms);
      },
      60s));
  const std::string dados = EventoCartao(21) + EventoCartao(22);
  const size_t t = dados.size() / 3;
  Processar("M0000002", Pacote(1, 3, dados.substr(0, t)));
  ASSERT_TRUE(teste::Esperar([&] { return Linhas("INSERIR Identificador Comando = 247") == 1; }, 30s, 50ms));
  Processar("M0000002", Pacote(2, 3, dados.substr(t, t)));
  ASSERT_TRUE(teste::Esperar([&] { return Linhas("INSERIR Identificador Comando = 247") == 2; }, 30s, 50ms));
  Parar(SIGKILL);
  ASSERT_TRUE(Eventos("M0000002").empty());
  Processar("M0000002", Pacote(3, 3, dados.substr(2 * t)));
  Iniciar();
  EXPECT_TRUE(teste::Esperar(
      [&] {
        return Eventos("M0000002") == std::vector<int>{21, 22};
      },
      120s, 100ms))
      << "the kept packets of the killed server never reached the store";
}
