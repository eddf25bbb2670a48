// PortaTeclado end to end on a private ActiveMQ: the test plays the tunnel (keypad frames posted
// to "TecladoQuorel" as the tunnel posts them), the device-data store (the time-zone list, the
// vehicle identification and the macro-tree queries answered under their GUIDs; the store calls
// checked as they reach "DBDispositivos") and the application server ("ReceberComandos", from
// an entitled and from an unentitled broker user).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "contrato/DBDispositivos_Intf/PacoteDados.h"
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

// One frame as the receiver thread kept it. corpo stays an empty object when the body is empty or
// is not JSON, so a lookup by field finds nothing instead of throwing.
struct Msg {
  std::string destino, funcao, sender;
  Json corpo;
};

// The tests share one Ambiente, whose message list and log are never cleared between them. Each
// test therefore uses serials of its own (N0000002 to N0000006), so that a search by serial cannot
// find what another test caused.
class PortaTeclado : public ::testing::Test {
protected:
  static void SetUpTestSuite() { amb = new Ambiente(); }
  static void TearDownTestSuite() {
    delete amb;
    amb = nullptr;
  }

  // Two threads work here once it is built: the test's, and the receiver, which records what
  // arrives and answers as the store. leitor belongs to the receiver alone from then on; escritor
  // and intruso are used by both threads, through Enviar.
  struct Ambiente {
    Ambiente() {
      pasta = teste::PastaTemporaria("porta_teclado");
      broker = std::make_unique<teste::BrokerPrivado>("teclado_amq");
      const auto cred = broker->Credenciais();
      leitor.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
      escritor.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
      const auto sup = broker->Credenciais("supervisao");
      intruso.Conectar("127.0.0.1", broker->Porta(), sup.login, sup.senha);
      // Subscribed before the server is started: a topic does not keep messages for a plain
      // subscriber that comes later, and the server's request for the time-zone list would be
      // lost.
      for (const char* t : {"DBDispositivos", "DBClient", "TunelQuorel"})
        leitor.Inscrever(std::string("/topic/norvale.") + t, 5s);
      // Must run before the wait at the end of this constructor, since it is this thread that
      // answers the list the server needs to become ready.
      receptor = std::thread([this] { Receber(); });
      const auto dir = pasta / "PortaTeclado";
      std::filesystem::create_directories(dir);
      plataforma::config::ArquivoIni dat(dir / "PortaTeclado.dat");
      dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
      dat.GravarInteiro("ActiveMQ", "Porta", broker->Porta());
      dat.GravarTexto("ActiveMQ", "Login", cred.login);
      teste::ObedecerAdministracao(dat);
      dat.GravarTexto("ActiveMQ", "Senha", cred.senha);
      dat.GravarTexto("ActiveMQ", "Identificador", "TecladoTeste");
      // Three seconds keep the silent-store test short and well inside the 30 s that Aguardar
      // allows.
      dat.GravarTexto("Configuracao", "TimeOutDB", "00:00:03");
      dat.GravarTexto("Configuracoes", "FusoHorario", "Etc/UTC");
      dat.Salvar();
      const char* exe = PORTATECLADO_EXE;
      pid = fork();
      if (pid == 0) {
        execl(exe, exe, "--config-dir", dir.c_str(), static_cast<char*>(nullptr));
        // _exit, not exit: the child is a copy of the test process and must not run its exit
        // handlers. If the program cannot be started, the parent sees only that pronto stays
        // false.
        _exit(127);
      }
      // Kept in a flag because a fatal gtest assertion cannot be used in a constructor; SetUp
      // asserts it before each test.
      pronto = teste::Esperar([&] { return Log().find("Lista de horário de GMT OK") != std::string::npos; }, 60s);
    }
    // The server goes first, while its store and broker still answer; then the receiver, which
    // sees parar within about one 200 ms wait; the broker last, when nobody reads from it.
    ~Ambiente() {
      if (pid > 0) {
        kill(pid, SIGTERM);
        int st;
        waitpid(pid, &st, 0);
      }
      parar = true;
      if (receptor.joinable()) receptor.join();
      broker.reset();
    }
    // Reads the log files whole on each call, so it can be polled while the server writes. The
    // text is converted to UTF-8 to match the accented literals in the tests. Files come in
    // directory order, not by time, so search it only for presence.
    std::string Log() {
      std::string tudo;
      std::error_code ec;
      // With ec given, a Logs folder that does not exist yet yields the end iterator and so an
      // empty text, not an exception.
      for (auto it = std::filesystem::recursive_directory_iterator(pasta / "PortaTeclado" / "Logs", ec);
           it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".log") {
          std::ifstream f(it->path(), std::ios::binary);
          tudo.append(std::istreambuf_iterator<char>(f), {});
        }
      return plataforma::Cp1252ParaUtf8(tudo);
    }
    void Enviar(const std::string& funcao, const Json& corpo, bool comoIntruso = false,
                const std::string& sender = "Tunel1") {
      // The test thread and the receiver, through Responder, both send; the lock keeps their
      // frames from mixing on one connection.
      std::lock_guard g(travaEnvio);
      // Only the broker user changes here. The Sender header is whatever the caller says, so the
      // same command can be sent under the same name by both users.
      auto& c = comoIntruso ? intruso : escritor;
      c.Enviar("/topic/norvale.TecladoQuorel", {{"Sender", sender}, {"Funcao", funcao}, {"TopicoResposta", "X"}},
               corpo.dump());
    }
    // The payload is raw bytes, and dump throws on text that is not valid UTF-8. Each byte
    // therefore travels as its CP1252 character: 8A in kStatus goes out as U+0160, the two bytes
    // C5 A0.
    void Processar(const std::string& serie, const std::string& payload) {
      Enviar("Processar", Json{{"IDThread", "7"},
                               {"NumeroSerieAVL", serie},
                               {"NumeroSerieMobile", ""},
                               {"Mensagem", plataforma::Cp1252ParaUtf8(payload)},
                               {"TunelOrigem", "00"}});
    }
    // Returns copies taken under the lock, so the caller can read them while the receiver goes on
    // appending. A message without NumeroSerie at the top level of its body is found under the
    // serial "".
    std::vector<Msg> Mensagens(const std::string& funcao, const std::string& serie) {
      std::lock_guard g(trava);
      std::vector<Msg> r;
      for (auto& m : recebidas)
        if (m.funcao == funcao && m.corpo.value("NumeroSerie", std::string()) == serie) r.push_back(m);
      return r;
    }
    bool Aguardar(const std::string& funcao, const std::string& serie, size_t n = 1) {
      return teste::Esperar([&] { return Mensagens(funcao, serie).size() >= n; }, 30s, 50ms);
    }
    void Receber() {
      while (!parar) {
        std::optional<plataforma::stomp::Quadro> q;
        // An error on the connection ends the thread quietly; the tests then notice it as waits
        // that run out.
        try {
          q = leitor.Receber(200ms);
        } catch (...) {
          return;
        }
        if (!q || q->Comando != "MESSAGE") continue;
        Msg m{q->Cabecalho("destination"), q->Cabecalho("Funcao"), q->Cabecalho("Sender"), Json::object()};
        try {
          if (!q->Corpo.empty()) m.corpo = Json::parse(q->Corpo);
        } catch (...) {
        }
        {
          // Recorded before it is answered, so whatever an answer causes, the call behind it is
          // already in the list. The block frees trava before Responder takes travaEnvio: the two
          // locks are never held together.
          std::lock_guard g(trava);
          recebidas.push_back(m);
        }
        Responder(m);
      }
    }
    // The store's part: the time-zone list, and the answers the keypad server waits for, unless
    // the test keeps the store silent.
    void Responder(const Msg& m) {
      // Comes before the lojaParada check, so the list is answered even while the store is kept
      // silent.
      if (m.funcao == "getListaHorarioGMT") {
        Enviar("getListaHorarioGMT",
               Json{{"Mensagem",
                     {{"ListaVeiculos", Json::array({{{"NumeroSerie", "N0000001"}, {"CodigoEmpresa", 1}}})},
                      {"ListaEmpresas", Json::array({{{"Codigo", 1}, {"FusoDefault", -3}}})}}}},
               false, "DBDispositivos");
        return;
      }
      if (lojaParada) return;
      const std::string guid = m.corpo.value("GUID", std::string());
      if (m.funcao == "IdentificarDispositivoMacro") {
        Enviar("IdentificarDispositivoMacro",
               Json{{"GUID", guid},
                    {"Veiculo",
                     {{"NumeroSerie", m.corpo["NumeroSerie"]},
                      {"CodigoVeiculo", 1},
                      {"CodigoDispositivo", 1},
                      {"IDPacote", 7},
                      {"Versao_FW_KEY", ""}}}},
               false, "DBDispositivos");
      } else if (m.funcao == "BuscaVeiculoMacro") {
        // Device 44 differs from the 1 given by the identification above, so the test can tell
        // which answer the server took the device code from.
        Enviar("BuscaVeiculoMacro", Json{{"GUID", guid}, {"Result", {{"CodigoVeiculo", 1}, {"CodigoDispositivo", 44}}}},
               false, "DBDispositivos");
      } else if (m.funcao == "GerarQrysEnvioMacros") {
        Json r = Json::array();
        // One table for each query asked, returned under the name it was asked by, all with the
        // same single row; its 296 is what the test expects as IdentificadorComando.
        for (auto& q : m.corpo["Parametros"]) {
          DBDispositivos_Intf::TPacoteDados p;
          p.AdicionarColuna("DESCRICAO", DBDispositivos_Intf::TipoColunaPacote::Texto, 250);
          p.AdicionarColuna("IDENTIFICADOR", DBDispositivos_Intf::TipoColunaPacote::Texto, 10);
          p.AdicionarLinha({std::string("Arvore de macros"), std::string("296")});
          r.push_back({{"NomeQuery", q["NomeTabela"]}, {"XML", p.ParaXML()}});
        }
        Enviar("GerarQrysEnvioMacros", Json{{"GUID", guid}, {"Result", r}}, false, "DBDispositivos");
      }
    }

    std::filesystem::path pasta;
    std::unique_ptr<teste::BrokerPrivado> broker;
    pid_t pid = -1;
    bool pronto = false;
    // Set by the test and read by the receiver thread, hence atomic.
    std::atomic<bool> lojaParada{false};
    plataforma::stomp::ClienteStomp leitor, escritor, intruso;
    // trava guards recebidas; travaEnvio guards the two sending connections.
    std::mutex trava, travaEnvio;
    std::vector<Msg> recebidas;
    std::thread receptor;
    std::atomic<bool> parar{false};
  };
  void SetUp() override { ASSERT_TRUE(amb->pronto) << "PortaTeclado did not take its time-zone list"; }
  static Ambiente* amb;
};
PortaTeclado::Ambiente* PortaTeclado::amb = nullptr;

// The bytes 12 34 are the CG checksum, high byte first: 0x1234 is the 4660 the test expects in
// CodigoCRC.
const std::string kStatus = "[" + Hex("0A 01 07 00000000 1234 8A 05 13 0E 1E 00");
}  // namespace

TEST_F(PortaTeclado, LoginETextoDoMotorista) {
  amb->Processar("N0000002", "[" + Hex("9A") + "FW1.2.3" + "KB000042" + Hex("FD 0102") + "TFNSV" +
                                 Hex("A1B2C3D4E5F6 00000010 00000020 0030"));
  amb->Processar("N0000002", "[" + Hex("5C 01") + "Bom dia");
  ASSERT_TRUE(amb->Aguardar("LoginTeclado", "N0000002"));
  // N0000002 is not among the vehicles of the list the store sent; -3 is the FusoDefault of the
  // only company in it.
  EXPECT_EQ(amb->Mensagens("LoginTeclado", "N0000002")[0].corpo["Info_Login"]["Fuso_Horario"], -3);
  ASSERT_TRUE(amb->Aguardar("AdicionarMensagemHistorico", "N0000002"));
  const auto m = amb->Mensagens("AdicionarMensagemHistorico", "N0000002")[0];
  EXPECT_EQ(m.corpo["Origem"], "M");
  EXPECT_EQ(m.corpo["Mensagem"], "Bom dia");
  EXPECT_EQ(m.destino, "/topic/norvale.DBDispositivos");
}

TEST_F(PortaTeclado, StatusIdentificadoPelaLojaOuDesistindoNoTempoLimite) {
  amb->Processar("N0000003", kStatus);
  ASSERT_TRUE(amb->Aguardar("MacrosVerificarCRCCG", "N0000003"));
  EXPECT_EQ(amb->Mensagens("MacrosVerificarCRCCG", "N0000003")[0].corpo["CodigoCRC"], 4660);
  EXPECT_EQ(amb->Log().find("Veículo [N0000003] não identificado"), std::string::npos);
  // The store stopped: the server gives up at TimeOutDB with its warning, and still checks the CG.
  amb->lojaParada = true;
  amb->Processar("N0000004", kStatus);
  ASSERT_TRUE(amb->Aguardar("MacrosVerificarCRCCG", "N0000004"));
  // Put back only after the CG check arrived, when the server has already given up waiting; the
  // other tests need a store that answers.
  amb->lojaParada = false;
  EXPECT_NE(amb->Log().find("<TdmTunelMQ.InformarStatus.BaixaMacros> Veículo [N0000004] não identificado por TimeOut"),
            std::string::npos);
}

TEST_F(PortaTeclado, ArvoreDeMacrosPelasConsultasDaLoja) {
  amb->Processar("N0000005", "[" + Hex("03 00"));
  ASSERT_TRUE(amb->Aguardar("BuscaVeiculoMacro", "N0000005"));
  // The serial is "" because this message carries its NumeroSerie inside Mensagem, not at the top
  // level where Mensagens looks.
  ASSERT_TRUE(teste::Esperar([&] { return !amb->Mensagens("EnviarComandoAtualizarArvoreMacro", "").empty(); }, 30s));
  Msg q;
  {
    std::lock_guard g(amb->trava);
    for (auto& m : amb->recebidas)
      if (m.funcao == "GerarQrysEnvioMacros") q = m;
  }
  // Had no query call been recorded, q.corpo would be null and the size 0, so the test stops here
  // before indexing the list.
  ASSERT_EQ(q.corpo["Parametros"].size(), 4u);
  for (auto& c : q.corpo["Parametros"]) EXPECT_EQ(c["SQL"], "");  // names and bound values only
  EXPECT_EQ(q.corpo["Parametros"][3]["NomeTabela"], "CONQRYMACROS2_ENVIARCOMANDO");
  const auto c = amb->Mensagens("EnviarComandoAtualizarArvoreMacro", "")[0].corpo["Mensagem"];
  EXPECT_EQ(c["NumeroSerie"], "N0000005");
  EXPECT_EQ(c["CodigoDispositivo"], 44);
  EXPECT_EQ(c["IdentificadorComando"], "296");
  // The field holds raw bytes carried as text, so it is turned back to CP1252 before its seven
  // bytes are compared.
  EXPECT_EQ(teste::ParaHex(plataforma::Utf8ParaCp1252(c["InformacaoAdicional"].get<std::string>())),
            "00 00 00 01 12 00 00");
}

TEST_F(PortaTeclado, EntradasRuinsUmaLinhaCadaENadaEnviado) {
  // Sent twice unchanged, first by the unentitled user and at the end by the entitled one, so the
  // different outcome can come only from the broker user.
  const Json cmd = {{"Comandos", Json::array({{{"Codigo", 501},
                                               {"NumeroSerie", "N0000006"},
                                               {"IdentificadorComando", "297"},
                                               {"IdentificadorDispositivo", "10"},
                                               {"CodigoUsuario", 5},
                                               {"Parametros", "TimeOut=00:02\rTotalParametros=0\r"},
                                               {"InformacaoAdicional", "abc"}}})}};
  amb->Enviar("ReceberComandos", cmd, true, "DBClient");
  amb->Processar("N0000006", "[" + Hex("55 01"));
  amb->Processar("N0000006", "[");
  amb->Processar("N0000006", "[" + Hex("9A") + "FW1");
  // The log gives the frame's code in decimal: 0x55 is 85.
  ASSERT_TRUE(
      teste::Esperar([&] { return amb->Log().find("Mensagem não processada [N0000006] [85]") != std::string::npos; }));
  ASSERT_TRUE(teste::Esperar([&] { return amb->Log().find("ReceberComandos recusado") != std::string::npos; }));
  ASSERT_TRUE(teste::Esperar([&] { return amb->Log().find("LoginTeclado[N0000006].Ler") != std::string::npos; }));
  // The entitled user's command is carried out: the tunnel is asked for the keypad.
  amb->Enviar("ReceberComandos", cmd, false, "DBClient");
  ASSERT_TRUE(amb->Aguardar("Solicitar", "N0000006"));
  // Checked last, after the log has shown the cut-off login being read and a later command has
  // gone through, so a LoginTeclado call would have had time to arrive.
  EXPECT_TRUE(amb->Mensagens("LoginTeclado", "N0000006").empty());
}
