// PortaCAN, PortaRFID and PortaMifare end to end on a private ActiveMQ: the test plays the tunnel
// (frames posted to the servers' topics as the tunnel posts them, answers to the command
// requests, download packets), the device-data store (time-zone list; the store calls are
// checked as they reach "DBDispositivos") and the application server ("ReceberComandos").
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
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

// One message as the receiver thread recorded it. `corpo` stays an empty object when the body is
// empty or does not parse, so such a message can be found by function but not by serial.
struct Msg {
  std::string destino, funcao, sender;
  Json corpo;
};

// `pid` stays -1 until the fork in SetUp, and TearDown signals and reaps only entries with a
// positive pid.
struct Servidor {
  const char* exe;
  const char* nome;    // program and folder
  const char* topico;  // its topic
  const char* ident;   // its broker identifier
  pid_t pid = -1;
};

// One set of servers serves the whole run, and neither `recebidas` nor the log files are cleared
// between tests. A test therefore picks serial numbers of its own, or counts what earlier steps
// left behind.
class Ambiente : public ::testing::Environment {
public:
  // The order matters: the subscriptions and the receiver thread come before the servers, because
  // a topic keeps nothing for a late subscriber and each server's time-zone request must find
  // someone to answer it.
  void SetUp() override {
    pasta = teste::PastaTemporaria("leitores");
    broker = std::make_unique<teste::BrokerPrivado>("leitores_amq");
    const auto cred = broker->Credenciais();
    leitor.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
    escritor.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
    const auto sup = broker->Credenciais("supervisao");
    intruso.Conectar("127.0.0.1", broker->Porta(), sup.login, sup.senha);
    // Only these three topics are heard. What the tests post to CanQuorel, RfidQuorel or
    // MifareQuorel never enters `recebidas`, so a recorded message comes from a server and not
    // from the test itself.
    for (const char* t : {"DBDispositivos", "DBClient", "TunelQuorel"})
      leitor.Inscrever(std::string("/topic/norvale.") + t, 5s);
    // The final wait of SetUp depends on this thread: Responder sends the time-zone list whose
    // arrival the servers log.
    receptor = std::thread([this] { Receber(); });
    for (auto& s : servidores) {
      const auto dir = pasta / s.nome;
      std::filesystem::create_directories(dir);
      // The settings are saved before the fork, so the file is complete when the new process
      // starts with this folder as its --config-dir.
      plataforma::config::ArquivoIni dat(dir / (std::string(s.nome) + ".dat"));
      dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
      dat.GravarInteiro("ActiveMQ", "Porta", broker->Porta());
      dat.GravarTexto("ActiveMQ", "Login", cred.login);
      teste::ObedecerAdministracao(dat);
      dat.GravarTexto("ActiveMQ", "Senha", cred.senha);
      dat.GravarTexto("ActiveMQ", "Identificador", s.ident);
      dat.GravarTexto("Configuracao", "TimeOut", "00:00:20");
      dat.GravarTexto("Configuracoes", "FusoHorario", "Etc/UTC");
      dat.Salvar();
      s.pid = fork();
      // The process already has a second thread here, so the child does nothing but execl: a lock
      // held by the other thread at the fork would stay locked in the child.
      if (s.pid == 0) {
        execl(s.exe, s.exe, "--config-dir", dir.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stream flushing the
        // child inherited from the test, and the missing server shows up as a timeout in the log
        // wait below.
        _exit(127);
      }
    }
    // Waiting in a second loop lets the three servers start side by side, instead of each one
    // waiting for the one before.
    for (auto& s : servidores)
      ASSERT_TRUE(
          teste::Esperar([&] { return Log(s.nome).find("Lista de horário de GMT OK") != std::string::npos; }, 60s))
          << s.nome << " did not take its time-zone list";
  }
  // Servers stop first, while the broker and the receiver still run; then the receiver, which
  // still uses a broker connection; the broker goes last.
  void TearDown() override {
    for (auto& s : servidores)
      if (s.pid > 0) {
        kill(s.pid, SIGTERM);
        int st;
        // Blocks until the server has really exited, and leaves no zombie process.
        waitpid(s.pid, &st, 0);
      }
    // The receiver looks at this flag between receives of 200 ms, so the join returns soon after.
    parar = true;
    if (receptor.joinable()) receptor.join();
    broker.reset();
  }

  // Joins all the program's .log files, in whatever order the directory gives them, so positions
  // from different files say nothing about time. The text becomes UTF-8 to match accented literals
  // such as "Cabeçalho". A folder that does not exist yet gives an empty string, which lets
  // callers poll early.
  std::string Log(const std::string& programa) {
    std::string tudo;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(pasta / programa / "Logs", ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".log") {
        std::ifstream f(it->path(), std::ios::binary);
        tudo.append(std::istreambuf_iterator<char>(f), {});
      }
    return plataforma::Cp1252ParaUtf8(tudo);
  }
  // Reads the logs again every 100 ms for up to 30 seconds, until `parte` has appeared at least
  // `n` times. Lines from earlier tests count too, so a text that must belong to one unit should
  // carry its serial.
  bool AguardarLog(const std::string& programa, const std::string& parte, size_t n = 1) {
    return teste::Esperar(
        [&] {
          const std::string t = Log(programa);
          size_t k = 0;
          for (size_t p = t.find(parte); p != std::string::npos; p = t.find(parte, p + 1)) ++k;
          return k >= n;
        },
        30s, 100ms);
  }

  // The test thread and the receiver thread both send, the latter from Responder, so the lock
  // keeps their frames on the shared connection apart. `comoIntruso` changes only the login behind
  // the connection; the headers, Sender included, stay the same.
  void Enviar(const std::string& topico, const std::string& funcao, const Json& corpo, bool comoIntruso = false) {
    std::lock_guard g(travaEnvio);
    auto& c = comoIntruso ? intruso : escritor;
    c.Enviar("/topic/norvale." + topico, {{"Sender", "Tunel1"}, {"Funcao", funcao}, {"TopicoResposta", "TunelQuorel"}},
             corpo.dump());
  }
  // A reader's frame as the tunnel posts it.
  void Processar(const std::string& topico, const std::string& serie, int periferico, const std::string& payload) {
    // JSON text must be UTF-8, so every raw byte is taken as a CP1252 character first: byte AB
    // travels as C2 AB. Here the serial goes under "NumeroSerieAVL" and the command code is 0, as
    // the frame belongs to no command.
    Enviar(topico, "Processar",
           Json{{"IDThread", 7},
                {"NumeroSerieAVL", serie},
                {"NumeroSerieMobile", ""},
                {"Periferico", periferico},
                {"Mensagem", plataforma::Cp1252ParaUtf8(payload)},
                {"CodigoComando", 0},
                {"TunelOrigem", "00"}});
  }
  // A packet that answers a running command. Unlike Processar it carries the code of that command,
  // the progress text such as "1 de 2", the serial under "NumeroSerie" and the thread id as text.
  void Acumular(const std::string& topico, const std::string& serie, int periferico, int codigo,
                const std::string& info, const std::string& payload) {
    Enviar(topico, "Acumular",
           Json{{"IDThread", "7"},
                {"NumeroSerie", serie},
                {"NumeroSerieMobile", ""},
                {"Periferico", periferico},
                {"Mensagem", plataforma::Cp1252ParaUtf8(payload)},
                {"Informacao", info},
                {"CodigoComando", codigo},
                {"TunelOrigem", "00"}});
  }

  // Returns copies taken under the lock, in order of arrival, so the caller can read them while
  // the receiver goes on adding. An empty `serie` matches every message of the function; with a
  // serial, a body without "NumeroSerie" never matches.
  std::vector<Msg> Mensagens(const std::string& funcao, const std::string& serie = {}) {
    std::lock_guard g(trava);
    std::vector<Msg> r;
    for (auto& m : recebidas)
      if (m.funcao == funcao && (serie.empty() || (m.corpo.contains("NumeroSerie") && m.corpo["NumeroSerie"] == serie)))
        r.push_back(m);
    return r;
  }
  // Counts from the start of the run, so a second message for the same serial needs n = 2. It can
  // only prove that something arrived; a test of absence first waits for a later sign that the
  // work is done.
  bool Aguardar(const std::string& funcao, const std::string& serie, size_t n = 1) {
    return teste::Esperar([&] { return Mensagens(funcao, serie).size() >= n; }, 30s, 50ms);
  }

  // Called on the receiver thread, not on the test's, so whatever it captures by reference must
  // still exist when a write request comes in. When it is empty, a write request gets no answer.
  std::function<void(const Msg&)> aoEscrever;  // the tunnel's part for "Escrever"
  std::mutex travaEscrever;
  std::filesystem::path pasta;
  std::unique_ptr<teste::BrokerPrivado> broker;
  // `ident` is written to the server's settings and comes back as the Sender of its messages;
  // TopicoDe relies on that match to find where to send an answer.
  Servidor servidores[3] = {{PORTACAN_EXE, "PortaCAN", "CanQuorel", "CanTeste"},
                            {PORTARFID_EXE, "PortaRFID", "RfidQuorel", "RfidTeste"},
                            {PORTAMIFARE_EXE, "PortaMifare", "MifareQuorel", "MifareTeste"}};

private:
  // Each message is recorded first and answered after, so once a server reacts to an answer, its
  // request is already visible to Mensagens.
  void Receber() {
    while (!parar) {
      std::optional<plataforma::stomp::Quadro> q;
      try {
        q = leitor.Receber(200ms);
      } catch (...) {
        // A throw from the connection ends the thread. From then on nothing is recorded or
        // answered, and the tests' waits run out their time.
        return;
      }
      // An empty result means that 200 ms passed without a frame; the loop then looks at `parar`
      // again.
      if (!q || q->Comando != "MESSAGE") continue;
      Msg m{q->Cabecalho("destination"), q->Cabecalho("Funcao"), q->Cabecalho("Sender"), Json::object()};
      try {
        if (!q->Corpo.empty()) m.corpo = Json::parse(q->Corpo);
      } catch (...) {
      }
      {
        // The lock ends before Responder runs. std::mutex is not recursive, so a hook that called
        // Mensagens with it still held would block the thread on itself.
        std::lock_guard g(trava);
        recebidas.push_back(m);
      }
      Responder(m);
    }
  }
  // Turns the identifier into the topic, for example "RfidTeste" into "RfidQuorel". A sender
  // outside the table gives an empty string.
  std::string TopicoDe(const std::string& sender) {
    for (auto& s : servidores)
      if (sender == s.ident) return s.topico;
    return {};
  }
  // Plays the other side for three requests and leaves the rest merely recorded. "Solicitar" and
  // "Escrever" are answered only when they were sent to the tunnel's topic, since the function
  // name alone does not say who was asked.
  void Responder(const Msg& m) {
    if (m.funcao == "getListaHorarioGMT") {
      // The list holds a single unit, N0000010 of company 1, whose default zone is -3. The RFID
      // transfer test uses that serial; the other serials are not in the list.
      Enviar(TopicoDe(m.sender), "getListaHorarioGMT",
             Json{{"Mensagem",
                   {{"ListaVeiculos", Json::array({{{"NumeroSerie", "N0000010"}, {"CodigoEmpresa", 1}}})},
                    {"ListaEmpresas", Json::array({{{"Codigo", 1}, {"FusoDefault", -3}}})}}}});
    } else if (m.funcao == "Solicitar" && m.destino.find("TunelQuorel") != std::string::npos) {
      // The serial and the command code are echoed from the request, so that the answer names the
      // command it belongs to.
      Enviar(TopicoDe(m.sender), "Solicitar",
             Json{{"NumeroSerie", m.corpo["NumeroSerie"]},
                  {"CodigoComando", m.corpo["CodigoComando"]},
                  {"Resultado", 0},
                  {"TimeOut", 0},
                  {"WeekNumberRollover", false}});
    } else if (m.funcao == "Escrever" && m.destino.find("TunelQuorel") != std::string::npos) {
      std::function<void(const Msg&)> f;
      {
        // The hook is copied under the lock and called outside it, so a test can replace it while
        // a call is still running, and the hook itself may take as long as it needs.
        std::lock_guard g(travaEscrever);
        f = aoEscrever;
      }
      if (f) f(m);
    }
  }

  // After SetUp `leitor` belongs to the receiver thread alone, while `escritor` and `intruso` are
  // used only under `travaEnvio`.
  plataforma::stomp::ClienteStomp leitor, escritor, intruso;
  // `trava` guards `recebidas` and `travaEnvio` the sending connections. They are apart so that a
  // slow send does not hold up a test reading the messages.
  std::mutex trava, travaEnvio;
  std::vector<Msg> recebidas;
  std::thread receptor;
  std::atomic<bool> parar{false};
};

// A plain pointer for the tests: googletest owns the environment once it is registered and deletes
// it at the end.
Ambiente* gAmb = nullptr;

// One card-event record (103 packets): sync serial, event synchroniser, 10/05/2019 14:30:00,
// longitude 28.8 degrees, latitude 0, the event, a driver badge.
std::string EventoCartao(int evento) {
  // These 18 bytes are two serials of 2 bytes, the time as hour, minute, second, day, month and
  // year (0E 1E 00 0A 05 13), and two coordinates of 4 bytes.
  std::string corpo = Hex("0001 0002 0E1E000A0513 0107AC00 00000000");
  corpo += static_cast<char>(evento);
  // 09 is the number of badge bytes that follow it. With the event byte before and the zero after,
  // the body comes to 30 bytes.
  corpo += Hex("09 2B1A00000000000001 00");
  // Two length bytes go in front, here 00 1E, for 32 in all. The high byte is fixed at zero, so a
  // body must stay below 256 bytes. The zero is built with a count because the literal "\0" would
  // convert to an empty string.
  return std::string(1, '\0') + static_cast<char>(corpo.size()) + corpo;
}
// A download frame: header, packet `atual` of `total`, its data length, the data.
std::string Pacote(int cabecalho, int atual, int total, const std::string& dados) {
  // Ten bytes stand before the data. Two events make 64 data bytes, so packet 1 of 2 with header
  // 67 begins 5B 67 00 01 00 02 00 40 00 00. Packet number and total get one low byte each and
  // must not pass 255.
  std::string r = "[";
  r += static_cast<char>(cabecalho);
  r += Hex("00") + static_cast<char>(atual) + Hex("00") + static_cast<char>(total);
  r += static_cast<char>(dados.size() >> 8);
  r += static_cast<char>(dados.size() & 0xFF);
  r += Hex("0000") + dados;
  return r;
}

// The parameters are one text of name=value pairs, each closed by a carriage return. VALOR=k16 is
// the prefix of the frame sent to the reader: the letter k and the number 16 as one byte, 10 in
// hex.
Json Comando(int codigo, const std::string& serie, const std::string& id, const std::string& disp,
             const std::string& info) {
  return Json{{"Codigo", codigo},
              {"NumeroSerie", serie},
              {"IdentificadorComando", id},
              {"IdentificadorDispositivo", disp},
              {"CodigoUsuario", 5},
              {"Parametros",
               "TimeOut=00:10\rTotalParametros=1\rESCALA=1:1\rARREDONDAMENTO=P\rTAMANHOBYTES=1\r"
               "TIPO_CAMPO=S\rVALOR=k16\r"},
              {"InformacaoAdicional", info}};
}

}  // namespace

TEST(PortaCAN, StatusComFirmwareCRCEPedidoDeTelemetria) {
  auto& a = *gAmb;
  const std::string versao = "CAN1.0.0";
  a.Processar("CanQuorel", "C0000001", 12, Hex("5B0A") + versao + Hex("1234 01"));
  // Only the statistics call is waited for; the firmware and CRC calls are read at once
  // afterwards. The test thus also requires that the server posts those two first.
  ASSERT_TRUE(a.Aguardar("InserirComandoEstatistico", "C0000001"));
  auto fw = a.Mensagens("CanAtualizarVersaoFirmware", "C0000001");
  ASSERT_EQ(fw.size(), 1u);
  EXPECT_EQ(fw[0].corpo["Versao"], versao);
  EXPECT_EQ(fw[0].corpo["Serial"], "");
  auto crc = a.Mensagens("CanVerificarCRCCG", "C0000001");
  ASSERT_EQ(crc.size(), 1u);
  // Bytes 12 34 read high byte first: 0x1234 is 4660.
  EXPECT_EQ(crc[0].corpo["CRC_Can"], 4660);
  EXPECT_EQ(crc[0].corpo["Tecnologia"], "10");
  auto est = a.Mensagens("InserirComandoEstatistico", "C0000001")[0].corpo;
  EXPECT_EQ(est["IdentificadorDispositivo"], "12");
  EXPECT_EQ(est["IdentificadorTecnologia"], "10");
  EXPECT_EQ(est["Descricao"], "Baixa Estatistico (Can) - Status");

  // 10 bytes: CRC 0 and no telemetry request.
  a.Processar("CanQuorel", "C0000002", 12, Hex("5B0A") + versao);
  ASSERT_TRUE(a.Aguardar("CanVerificarCRCCG", "C0000002"));
  EXPECT_EQ(a.Mensagens("CanVerificarCRCCG", "C0000002")[0].corpo["CRC_Can"], 0);
  // A single-packet alarm frame goes straight to the store as the reader's alarms.
  std::string alarme = Hex("0001 0002 0E1E000A0513 0107AC00 00000000 00000005 00 00 00 00");
  // The body has 26 bytes, so the prefix is 00 1A. Unlike the card record, the event takes four
  // bytes here (00 00 00 05).
  alarme = std::string(1, '\0') + static_cast<char>(alarme.size()) + alarme;
  a.Processar("CanQuorel", "C0000002", 12, Pacote(0x66, 1, 1, alarme));
  ASSERT_TRUE(a.Aguardar("InserirBaixaAlarmes", "C0000002"));
  auto al = a.Mensagens("InserirBaixaAlarmes", "C0000002")[0].corpo;
  EXPECT_EQ(al["IdentificadorDispositivo"], "12");
  EXPECT_EQ(al["TipoBaixa"], false);
  ASSERT_EQ(al["ListaAlarmes"].size(), 1u);
  EXPECT_EQ(al["ListaAlarmes"][0]["Evento"], 5);
  // The field 0107AC00 is 17280000, in ten-thousandths of a minute: 1728 minutes, or 28.8 degrees.
  // The store gets millionths of a degree with the sign turned, hence -28800000.
  EXPECT_EQ(al["ListaAlarmes"][0]["Longitude"], -28800000);
  EXPECT_EQ(a.Mensagens("CanVerificarCRCCG", "C0000002").size(), 1u);
}

TEST(PortaCAN, QuadrosRuinsSoDeixamLinhaNoLog) {
  auto& a = *gAmb;
  // Unknown header, a frame without "[", a one-byte frame, a download frame cut short: one log
  // line each; then a good frame shows that the queue went on and that none of them was sent.
  a.Processar("CanQuorel", "C0000003", 12, Hex("5B67 0102"));
  a.Processar("CanQuorel", "C0000003", 12, Hex("0A0B0C"));
  a.Processar("CanQuorel", "C0000003", 12, Hex("5B"));
  // Five bytes, half of the ten that come before the data in a download frame.
  a.Processar("CanQuorel", "C0000003", 12, Hex("5B66 0001 00"));
  a.Processar("CanQuorel", "C0000003", 12, Hex("5B0A") + "CAN1.0.0" + Hex("0007"));
  // This frame was posted last, so its CRC call means the four bad ones have already been through
  // the queue. Without this wait the check for missing alarms below would prove nothing.
  ASSERT_TRUE(a.Aguardar("CanVerificarCRCCG", "C0000003"));
  // 103 is 0x67, the header PortaRFID takes for its downloads; the CAN server has no use for it.
  ASSERT_TRUE(a.AguardarLog("PortaCAN", "Cabeçalho [103] Desconhecido. ZORO (C0000003)"));
  EXPECT_NE(a.Log("PortaCAN").find("Mensagem descartada: 0A0B0C"), std::string::npos);
  EXPECT_NE(a.Log("PortaCAN").find("Mensagem descartada: 5B"), std::string::npos);
  EXPECT_NE(a.Log("PortaCAN").find("ReceberDadosCan"), std::string::npos);
  EXPECT_TRUE(a.Mensagens("InserirBaixaAlarmes", "C0000003").empty());
  EXPECT_EQ(a.Mensagens("CanVerificarCRCCG", "C0000003").size(), 1u);
}

TEST(PortaRFID, EventosDeUmPacoteETransferenciaPedida) {
  auto& a = *gAmb;
  const std::string serie = "N0000010";
  // Two records of 32 bytes in packet 1 of 1: the transfer is complete at once and reaches the
  // store without any command.
  a.Processar("RfidQuorel", serie, 13, Pacote(0x67, 1, 1, EventoCartao(11) + EventoCartao(12)));
  ASSERT_TRUE(a.Aguardar("InserirEventoRFID", serie));
  auto ev = a.Mensagens("InserirEventoRFID", serie)[0].corpo;
  EXPECT_EQ(ev["Tecnologia"], "10");
  EXPECT_EQ(ev["IdentificadorDispositivo"], "13");
  EXPECT_EQ(ev["TipoBaixa"], false);
  ASSERT_EQ(ev["ListaAlarmes"].size(), 2u);
  EXPECT_EQ(ev["ListaAlarmes"][0]["Evento"], 11);
  EXPECT_EQ(ev["ListaAlarmes"][1]["Evento"], 12);
  // The badge goes out with its bytes reversed: the first seven, 2B 1A 00 00 00 00 00, become
  // 00000000001A2B.
  EXPECT_EQ(ev["ListaAlarmes"][0]["Motorista"], "00000000001A2B");
  EXPECT_EQ(ev["ListaAlarmes"][0]["Longitude"], -28800000);

  // The store asks for the events from 12 on ("247"): the reader gets 00 0C after the prefix
  // and answers with events 13-15 in two packets, stored once as a download.
  const std::string p1 = Pacote(0x67, 1, 2, EventoCartao(13) + EventoCartao(14));
  const std::string p2 = Pacote(0x67, 2, 2, EventoCartao(15));
  std::string escrito;
  {
    std::lock_guard g(a.travaEscrever);
    // The hook has to be in place before the command is posted, or the write request would find
    // nobody to answer it. It copies the packets and the serial, but writes to the test's own
    // `escrito`.
    a.aoEscrever = [&a, &escrito, p1, p2, serie](const Msg& m) {
      if (m.corpo["NumeroSerie"] != serie) return;
      escrito = plataforma::Utf8ParaCp1252(m.corpo["Mensagem"].get<std::string>());
      // This code comes from the server's request, and both packets and the final answer must
      // repeat it to reach the same command.
      const int cod = m.corpo["CodigoComando"];
      a.Acumular("RfidQuorel", serie, 13, cod, "1 de 2", p1);
      a.Acumular("RfidQuorel", serie, 13, cod, "2 de 2", p2);
      a.Enviar("RfidQuorel", "Escrever", Json{{"NumeroSerie", serie}, {"CodigoComando", cod}, {"Resultado", 0}});
    };
  }
  a.Enviar("RfidQuorel", "ReceberComandos",
           Json{{"Comandos", Json::array({Comando(701, serie, "247", "13", "Serial=12")})}});
  // Two, because the spontaneous events above already left one message for this serial.
  ASSERT_TRUE(a.Aguardar("InserirEventoRFID", serie, 2));
  // The explicit length 4 keeps the zero byte, where a plain literal would end. 00 0C is the 12
  // from "Serial=12". `escrito` is read only now, after the download that followed the write was
  // stored.
  EXPECT_EQ(teste::ParaHex(escrito), teste::ParaHex(std::string("k\x10\x00\x0C", 4)));
  auto baixa = a.Mensagens("InserirEventoRFID", serie)[1].corpo;
  EXPECT_EQ(baixa["TipoBaixa"], true);
  ASSERT_EQ(baixa["ListaAlarmes"].size(), 3u);
  EXPECT_EQ(baixa["ListaAlarmes"][2]["Evento"], 15);
  // The status is polled apart from the events, as the arrival of the store call does not show
  // that pending item 701 has been closed as well.
  auto fim = [&] {
    for (auto& m : a.Mensagens("AtualizarStatusPendencia", serie))
      if (m.corpo["CodigoPendencia"] == 701 && m.corpo["StatusPendencia"] == "X") return true;
    return false;
  };
  ASSERT_TRUE(teste::Esperar(fim, 30s));
  // Checked after the status arrived: one spontaneous message and one download, so the two packets
  // were not stored one by one.
  EXPECT_EQ(a.Mensagens("InserirEventoRFID", serie).size(), 2u);
  // The user's command reported its progress to the application server.
  EXPECT_GE(a.Mensagens("Acumular").size(), 2u);
  std::lock_guard g(a.travaEscrever);
  a.aoEscrever = nullptr;
}

TEST(PortaRFID, ComandosSoDeUsuarioAutorizado) {
  auto& a = *gAmb;
  a.Enviar("RfidQuorel", "ReceberComandos",
           Json{{"Comandos", Json::array({Comando(702, "N0000011", "247", "13", "Serial=1")})}}, true);
  // The refusal in the log comes first; only then does the absence of any request or status for
  // this serial mean that the command was dropped.
  ASSERT_TRUE(a.AguardarLog("PortaRFID", "ReceberComandos recusado"));
  EXPECT_TRUE(a.Mensagens("Solicitar", "N0000011").empty());
  EXPECT_TRUE(a.Mensagens("AtualizarStatusPendencia", "N0000011").empty());
}

TEST(PortaRFID, CRCLoteEFirmware) {
  auto& a = *gAmb;
  const std::string base = Hex("5B0A") + "RF000001";
  a.Processar("RfidQuorel", "R0000001", 13, base + Hex("ABCD"));  // 12 bytes: no batch
  // Fourteen bytes: header, eight characters, CRC ABCD and batch 0009.
  a.Processar("RfidQuorel", "R0000002", 13, base + Hex("ABCD 0009"));
  // The version field has a fixed width of eight, filled up with a space, which the stored
  // "RF1.2.3" no longer has.
  a.Processar("RfidQuorel", "R0000002", 13, Hex("5B88") + "RF1.2.3 ");
  ASSERT_TRUE(a.Aguardar("RFIDVerificarLote", "R0000002"));
  ASSERT_TRUE(a.Aguardar("RFIDAtualizarVersaoFirmware", "R0000002"));
  ASSERT_TRUE(a.Aguardar("RFIDVerificarCRCCG", "R0000001"));
  EXPECT_EQ(a.Mensagens("RFIDVerificarCRCCG", "R0000001")[0].corpo["CRC_RFID"], 0xABCD);
  EXPECT_EQ(a.Mensagens("RFIDVerificarLote", "R0000002")[0].corpo["LOTE_RFID"], 9);
  auto fw = a.Mensagens("RFIDAtualizarVersaoFirmware", "R0000002")[0].corpo;
  EXPECT_EQ(fw["Versao"], "RF1.2.3");
  EXPECT_EQ(fw["OrigemRFID"], true);
  EXPECT_TRUE(a.Mensagens("RFIDVerificarLote", "R0000001").empty());
}

TEST(PortaMifare, TransferenciaEspontaneaEmTresPacotes) {
  auto& a = *gAmb;
  const std::string serie = "M0000001";
  const std::string dados = EventoCartao(21) + EventoCartao(22);
  // 64 bytes divided by 3 gives 21, so the packets hold 21, 21 and 22 bytes. The cuts fall inside
  // the records, and no event can be read correctly before the pieces are joined in order.
  const size_t t = dados.size() / 3;
  a.Processar("MifareQuorel", serie, 31, Pacote(0x66, 1, 3, dados.substr(0, t)));
  // packets of one transfer are handled in turn by the reader's unit; the test keeps that order
  ASSERT_TRUE(a.AguardarLog("PortaMifare", "ExisteThread=True"));
  a.Processar("MifareQuorel", serie, 31, Pacote(0x66, 2, 3, dados.substr(t, t)));
  a.Processar("MifareQuorel", serie, 31, Pacote(0x66, 3, 3, dados.substr(2 * t)));
  ASSERT_TRUE(a.Aguardar("MifareInserirAlarme", serie));
  auto ev = a.Mensagens("MifareInserirAlarme", serie)[0].corpo;
  EXPECT_EQ(ev["IdentificadorDispositivo"], "31");
  ASSERT_EQ(ev["ListaAlarmes"].size(), 2u);
  EXPECT_EQ(ev["ListaAlarmes"][1]["Evento"], 22);
  // one internal "247" command collected all three
  EXPECT_EQ(a.Log("PortaMifare").find("ExisteThread=True"), a.Log("PortaMifare").rfind("ExisteThread=True"));
}

TEST(PortaMifare, PacotesDeUmaTransferenciaChegandoJuntosFazemUmComando) {
  auto& a = *gAmb;
  // Many units' transfers at once, every packet on a handler thread of its own: each unit's
  // packets must still meet in one internal command, or a transfer split over two never completes.
  std::vector<std::string> series;
  // Gives M0000910 to M0000925; starting at 10 keeps every serial at eight characters.
  for (int u = 0; u < 16; ++u) series.push_back("M00009" + std::to_string(10 + u));
  const std::string dados = EventoCartao(31) + EventoCartao(32) + EventoCartao(33);
  const size_t t = dados.size() / 3;
  // No wait between packets here, unlike the test before, so the three of one unit can be handled
  // at the same moment. Each holds exactly one 32-byte record.
  for (const auto& serie : series) {
    a.Processar("MifareQuorel", serie, 31, Pacote(0x66, 1, 3, dados.substr(0, t)));
    a.Processar("MifareQuorel", serie, 31, Pacote(0x66, 2, 3, dados.substr(t, t)));
    a.Processar("MifareQuorel", serie, 31, Pacote(0x66, 3, 3, dados.substr(2 * t)));
  }
  for (const auto& serie : series) {
    ASSERT_TRUE(a.Aguardar("MifareInserirAlarme", serie)) << serie;
    EXPECT_EQ(a.Mensagens("MifareInserirAlarme", serie)[0].corpo["ListaAlarmes"].size(), 3u) << serie;
  }
  // Taken once, after every transfer has reached the store, so all the lines about creating
  // commands should be in it.
  const std::string log = a.Log("PortaMifare");
  for (const auto& serie : series) {
    // The serial in the text keeps the units apart, for example "Acumular[M0000910, 0, 31]". A
    // count of 2 would mean that two packets each started a command.
    const std::string criado = "Acumular[" + serie + ", 0, 31].Criando Thread Alarmes";
    size_t criados = 0;
    for (size_t p = log.find(criado); p != std::string::npos; p = log.find(criado, p + 1)) ++criados;
    EXPECT_EQ(criados, 1u) << serie;
  }
}

TEST(PortaMifare, CRCLoteFirmwareECabecalhosDesconhecidos) {
  auto& a = *gAmb;
  const std::string base = Hex("5B0A") + "MF000001";
  a.Processar("MifareQuorel", "M0000002", 31, base + Hex("0102"));  // no batch: CRC, then an error line
  // A batch of zero is still a batch: this unit must get its driver-list check with Lote 0,
  // whereas the frame two bytes shorter must get none.
  a.Processar("MifareQuorel", "M0000003", 31, base + Hex("0102 0000"));
  // Eight characters of version, padded with spaces, and then eight of serial.
  a.Processar("MifareQuorel", "M0000003", 31, Hex("5B88") + "MF1.0   " + "0000A1B2");
  a.Processar("MifareQuorel", "M0000003", 31, Hex("5B64 01"));  // statistics: not a Mifare frame
  ASSERT_TRUE(a.Aguardar("MifareVerificarListaMotoristas", "M0000003"));
  ASSERT_TRUE(a.Aguardar("MifareAtualizarVersaoFirmware", "M0000003"));
  ASSERT_TRUE(a.Aguardar("MifareVerificarCRCCG", "M0000002"));
  EXPECT_EQ(a.Mensagens("MifareVerificarCRCCG", "M0000002")[0].corpo["CRC_Mifare"], 0x0102);
  EXPECT_EQ(a.Mensagens("MifareVerificarListaMotoristas", "M0000003")[0].corpo["Lote"], 0);
  auto fw = a.Mensagens("MifareAtualizarVersaoFirmware", "M0000003")[0].corpo;
  EXPECT_EQ(fw["Versao"], "MF1.0");
  EXPECT_EQ(fw["Serial"], "0000A1B2");
  // This line belongs to the frame without a batch. Waiting for it lets the last check of the test
  // say that no driver-list call was made for that unit.
  ASSERT_TRUE(a.AguardarLog("PortaMifare", "Quebrando Lote motoristas"));
  ASSERT_TRUE(a.AguardarLog("PortaMifare", "Cabeçalho [100] Desconhecido. ZORO (M0000003)"));
  EXPECT_TRUE(a.Mensagens("MifareVerificarListaMotoristas", "M0000002").empty());
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Must be registered before RUN_ALL_TESTS, which runs SetUp ahead of the first test and TearDown
  // after the last.
  gAmb = new Ambiente;
  ::testing::AddGlobalTestEnvironment(gAmb);
  return RUN_ALL_TESTS();
}
