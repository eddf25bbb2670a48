// PortaTeclado and PortaMifare on a private ActiveMQ with their durable subscriptions: a unit's
// frame is acknowledged only once what it produced is with the broker, and a frame that makes
// nothing is acknowledged at once beside one that is held.
//
//  - a keypad status frame waits for the store's identification of the keypad's vehicle (the
//    store silent): it stays pending, and after a SIGKILL and a restart what it makes reaches
//    the store's topic;
//  - two packets of a three-packet card-event transfer kept in a command thread stay pending
//    with it; after a SIGKILL, the third packet posted while the server is down and a restart,
//    the whole transfer's events reach the store's topic.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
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
#include "tests/suporte/programa_servidor.h"

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using teste::Hex;

namespace {

// One server program, its settings and the store's side of the talk, on a broker of its own.
class ServidorDuravel : public ::testing::Test {
protected:
  ServidorDuravel(std::string programa, std::string exe, std::string topico)
      : fPrograma(std::move(programa)), fExe(std::move(exe)), fTopico("/topic/norvale." + std::move(topico)) {}

  void SetUp() override {
    pasta = teste::PastaTemporaria(fPrograma + "_duravel");
    broker = std::make_unique<teste::BrokerPrivado>(fPrograma + "_duravel_amq");
    const auto cred = broker->Credenciais();
    leitor.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
    leitor.Inscrever("/topic/norvale.DBDispositivos", 5s);
    escritor.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
    receptor = std::thread([this] { Receber(); });
    std::filesystem::create_directories(Pasta());
    plataforma::config::ArquivoIni dat(Pasta() / (fPrograma + ".dat"));
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("ActiveMQ", "Porta", broker->Porta());
    dat.GravarTexto("ActiveMQ", "Login", cred.login);
    teste::ObedecerAdministracao(dat);
    dat.GravarTexto("ActiveMQ", "Senha", cred.senha);
    dat.GravarTexto("ActiveMQ", "Identificador", fPrograma + "Duravel");  // the durable subscription's name
    dat.GravarTexto("ActiveMQ", "LogLevel", "stDebug");                   // the reader's acknowledgements in its log
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.GravarTexto("Configuracoes", "FusoHorario", "Etc/UTC");
    Configurar(dat);
    dat.Salvar();  // AssinaturaDuravel left to the default (on)
  }
  void TearDown() override {
    Parar(SIGTERM);
    parar = true;
    if (receptor.joinable()) receptor.join();
    broker.reset();
  }
  virtual void Configurar(plataforma::config::ArquivoIni& dat) = 0;
  // A message that reached the store's topic (on the receiving thread).
  virtual void Recebido(const std::string& funcao, const Json& corpo) = 0;

  std::filesystem::path Pasta() const { return pasta / fPrograma; }
  void Iniciar() {
    ASSERT_EQ(pid, -1);
    const std::string dir = Pasta().string();
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int nulo = ::open("/dev/null", O_WRONLY);
      ::dup2(nulo, 1);
      ::dup2(nulo, 2);
      execl(fExe.c_str(), fExe.c_str(), "--config-dir", dir.c_str(), static_cast<char*>(nullptr));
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
  // As the tunnel posts a unit's frame: persistent.
  void Processar(const std::string& serie, const std::string& payload, Json corpo) {
    corpo["NumeroSerieAVL"] = serie;
    corpo["NumeroSerieMobile"] = "";
    corpo["Mensagem"] = plataforma::Cp1252ParaUtf8(payload);
    corpo["TunelOrigem"] = "00";
    std::lock_guard g(travaEnvio);
    escritor.Enviar(fTopico,
                    {{"persistent", "true"}, {"Sender", "Tunel1"}, {"Funcao", "Processar"}, {"TopicoResposta", "X"}},
                    corpo.dump());
  }
  // The store's answer to a call.
  void Responder(const std::string& funcao, const Json& corpo) {
    std::lock_guard g(travaEnvio);
    escritor.Enviar(fTopico, {{"Sender", "DBDispositivos"}, {"Funcao", funcao}, {"TopicoResposta", "X"}}, corpo.dump());
  }
  // Lines of the program's logs that hold `parte`.
  std::vector<std::string> Linhas(const std::string& parte) {
    std::vector<std::string> r;
    std::error_code ec;
    for (const auto& f : std::filesystem::recursive_directory_iterator(Pasta() / "Logs", ec)) {
      if (!f.is_regular_file()) continue;
      std::ifstream in(f.path(), std::ios::binary);
      for (std::string linha; std::getline(in, linha);)
        if (linha.find(parte) != std::string::npos) r.push_back(linha);
    }
    return r;
  }
  // The reader's acknowledgements, as its log says ("ACK n [first .. last] - pendentes: p"): the
  // messages still pending at each.
  std::vector<int> Pendencias() {
    std::vector<int> r;
    for (const auto& l : Linhas(": ACK "))
      if (const auto p = l.rfind("pendentes: "); p != std::string::npos) r.push_back(std::atoi(l.c_str() + p + 11));
    return r;
  }
  // `nada` (a frame that makes nothing) posted: it is acknowledged, and at every acknowledgement
  // from then on at least `retidas` messages stay pending.
  void ConferirRetidas(const std::function<void()>& nada, int retidas) {
    const size_t antes = Pendencias().size();
    nada();
    ASSERT_TRUE(teste::Esperar([&] { return Pendencias().size() > antes; }, 30s, 50ms));
    const auto p = Pendencias();
    for (size_t i = antes; i < p.size(); ++i) EXPECT_GE(p[i], retidas) << "a held frame was acknowledged";
  }
  // The time-zone list the servers ask for at start.
  void ResponderHorarios() {
    Responder("getListaHorarioGMT",
              Json{{"Mensagem",
                    {{"ListaVeiculos", Json::array({{{"NumeroSerie", "X0000001"}, {"CodigoEmpresa", 1}}})},
                     {"ListaEmpresas", Json::array({{{"Codigo", 1}, {"FusoDefault", -3}}})}}}});
  }

  std::filesystem::path pasta;
  std::unique_ptr<teste::BrokerPrivado> broker;
  pid_t pid = -1;
  std::mutex trava;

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
      if (c.is_object()) Recebido(q->Cabecalho("Funcao"), c);
    }
  }

  std::string fPrograma, fExe, fTopico;
  plataforma::stomp::ClienteStomp leitor, escritor;
  std::mutex travaEnvio;
  std::thread receptor;
  std::atomic<bool> parar{false};
};

// --- PortaTeclado ----------------------------------------------------------------------------------
const std::string kStatus = "[" + Hex("0A 01 07 00000000 1234 8A 05 13 0E 1E 00");

class PortaTecladoDuravel : public ServidorDuravel {
protected:
  PortaTecladoDuravel() : ServidorDuravel("PortaTeclado", PORTATECLADO_EXE, "TecladoQuorel") {}
  void Configurar(plataforma::config::ArquivoIni& dat) override {
    // Long enough that the kill always finds the frame waiting for the store.
    dat.GravarTexto("Configuracao", "TimeOutDB", "00:10:00");
  }
  void Recebido(const std::string& funcao, const Json& c) override {
    const std::string serie = c.value("NumeroSerie", std::string());
    {
      std::lock_guard g(trava);
      chamadas.emplace_back(funcao, serie);
    }
    if (funcao == "getListaHorarioGMT") {
      ResponderHorarios();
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
  void Quadro(const std::string& serie, const std::string& payload) {
    Processar(serie, payload, Json{{"IDThread", "7"}});
  }
  bool Aguardar(const std::string& funcao, const std::string& serie, std::chrono::milliseconds limite = 60s) {
    return teste::Esperar(
        [&] {
          std::lock_guard g(trava);
          return std::find(chamadas.begin(), chamadas.end(), std::pair(funcao, serie)) != chamadas.end();
        },
        limite, 50ms);
  }

  std::atomic<bool> lojaSilenciosa{false};
  std::vector<std::pair<std::string, std::string>> chamadas;  // (function, serial) seen on the store's topic
};

TEST_F(PortaTecladoDuravel, QuadroEmTrabalhoNaMorteVoltaDepoisDoReinicio) {
  Iniciar();
  // Up, with its durable subscription: a status frame went all the way through.
  ASSERT_TRUE(teste::Esperar(
      [&] {
        Quadro("N0000001", kStatus);
        return Aguardar("MacrosVerificarCRCCG", "N0000001", 500ms);
      },
      60s));
  lojaSilenciosa = true;
  Quadro("N0000002", kStatus);
  ASSERT_TRUE(Aguardar("IdentificarDispositivoMacro", "N0000002"));  // the frame is in work
  // A code the server does not handle.
  ConferirRetidas([&] { Quadro("N0000003", "[" + Hex("55 01")); }, 1);
  Parar(SIGKILL);
  ASSERT_FALSE(Aguardar("MacrosVerificarCRCCG", "N0000002", 0ms));
  lojaSilenciosa = false;
  Iniciar();
  EXPECT_TRUE(Aguardar("MacrosVerificarCRCCG", "N0000002", 120s))
      << "the frame the killed server had in hand never reached the store";
}

// --- PortaMifare -----------------------------------------------------------------------------------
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

class PortaMifareDuravel : public ServidorDuravel {
protected:
  PortaMifareDuravel() : ServidorDuravel("PortaMifare", PORTAMIFARE_EXE, "MifareQuorel") {}
  void Configurar(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("Configuracao", "TimeOut", "00:10:00");  // the transfer waits for its packets
  }
  void Recebido(const std::string& funcao, const Json& c) override {
    if (funcao == "getListaHorarioGMT") {
      ResponderHorarios();
    } else if (funcao == "MifareInserirAlarme") {
      std::lock_guard g(trava);
      alarmes.push_back(c);
    }
  }
  void Quadro(const std::string& serie, const std::string& payload) {
    Processar(serie, payload, Json{{"IDThread", 7}, {"Periferico", 31}, {"CodigoComando", 0}});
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
  size_t Guardados() { return Linhas("INSERIR Identificador Comando = 247").size(); }

  std::vector<Json> alarmes;  // the card-event lists seen on the store's topic
};

TEST_F(PortaMifareDuravel, PacotesGuardadosDeUmaTransferenciaVoltamDepoisDeUmSIGKILL) {
  Iniciar();
  // Up, with its durable subscription: a one-packet transfer went all the way through.
  ASSERT_TRUE(teste::Esperar(
      [&] {
        Quadro("M0000001", Pacote(1, 1, EventoCartao(11)));
        return teste::Esperar([&] { return !Eventos("M0000001").empty(); }, 500ms, 50ms);
      },
      60s));
  const std::string dados = EventoCartao(21) + EventoCartao(22);
  const size_t t = dados.size() / 3;
  Quadro("M0000002", Pacote(1, 3, dados.substr(0, t)));
  ASSERT_TRUE(teste::Esperar([&] { return Guardados() == 1; }, 30s, 50ms));
  Quadro("M0000002", Pacote(2, 3, dados.substr(t, t)));
  ASSERT_TRUE(teste::Esperar([&] { return Guardados() == 2; }, 30s, 50ms));
  // A header the Mifare reader does not send.
  ConferirRetidas([&] { Quadro("M0000003", "[" + Hex("01")); }, 2);
  Parar(SIGKILL);
  ASSERT_TRUE(Eventos("M0000002").empty());
  Quadro("M0000002", Pacote(3, 3, dados.substr(2 * t)));
  Iniciar();
  EXPECT_TRUE(teste::Esperar(
      [&] {
        return Eventos("M0000002") == std::vector<int>{21, 22};
      },
      120s, 100ms))
      << "the kept packets of the killed server never reached the store";
}

}  // namespace
