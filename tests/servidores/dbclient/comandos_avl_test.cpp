// The command road with the real AVL device server (PortaAVL, its own process) on a private
// ActiveMQ: two commands for one unit from a session become two pending rows and one
// "ReceberComandos" on "/topic/norvale.AvlQuorel"; PortaAVL asks the tunnel for the unit, the
// unit answers, and its "AtualizarStatusPendencia" X finishes the row, after which the second
// command goes out. The test plays the device store's time-zone answer and the application
// server's broker handler (it hands each status report to the road); the tunnel and the unit are
// played too, or are the real tunnel (EnlaceTunel) and a simulated unit on loopback TCP.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/sessao.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "ferramentas/simulador/simulador.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/dbclient/comandos/uProcessarComandos.h"
#include "servidores/dbclient/comandos/uRotaComandos.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/programa_servidor.h"

using namespace dbclient;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// Spaces only group the digits for the reader; they are dropped before the conversion, so "28 00
// 05" and "280005" give the same three bytes.
std::string H(std::string_view hex) {
  std::string s;
  for (char c : hex)
    if (c != ' ') s += c;
  return HexParaBytes(s);
}

// A full track position of yesterday at 10:20:30 GMT.
std::string PontoLongo() {
  // The date is in days, so minus 1 is the same time yesterday. It supplies only day, month and
  // year; the time of day is fixed in the bytes below, which keeps the position in the past
  // whenever the test runs.
  auto p = plataforma::Decodificar(plataforma::AgoraUTC() - 1);
  std::string r;
  r += static_cast<char>(20);
  // The hour is split over two bytes: its upper two bits sit above the seconds here and its lower
  // three above the day in the next byte. For 10 that is 1 and 2, since 1 * 8 + 2 = 10. The low
  // six bits hold the 30 seconds, and the day, at most 31, fits in five bits.
  r += static_cast<char>((1 << 6) | 30);
  r += static_cast<char>((2 << 5) | p.dia);
  r += static_cast<char>(p.mes);
  r += static_cast<char>(p.ano - 2000);
  r += H("00 8CA000 5B8D80");
  r += H("28 00 05");
  return r;
}

// Starts a server program as a child process with its own settings folder and returns at once,
// without knowing whether the program came up. A failed fork gives -1, which Encerrar ignores. A
// failed exec ends the child with 127, and the caller notices only when a later wait times out.
pid_t Executar(const char* exe, const std::filesystem::path& pasta) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(exe, exe, "--config-dir", pasta.c_str(), static_cast<char*>(nullptr));
    // _exit, not exit: the child is still a copy of the test process here and must not run its
    // exit handlers or flush its copied output buffers.
    _exit(127);
  }
  return pid;
}

void Encerrar(pid_t pid) {
  // Covers a program that was not started (-1). Passed on to kill, 0 or -1 would signal a whole
  // group of processes instead of one.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int st;
  // Blocks until the program has ended and collects it, so no zombie stays behind and the next
  // test does not meet a server from this one.
  waitpid(pid, &st, 0);
}

// The private broker, PortaAVL, the road with its database and broker link, and the peers the
// test plays: the store's time-zone answer, the application server's broker handler (status
// reports to the road) and, unless the real tunnel runs, the tunnel and the unit.
class RotaComandosAVL : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorDataBase_Intf::Registrar();
    broker = std::make_unique<teste::BrokerPrivado>("dbc_comandos_avl");
    cred = broker->Credenciais();
    pasta = teste::PastaTemporaria("dbc_comandos_avl");
    plataforma::config::DefinirPastaPrograma(pasta);
    // One port for both sides: it goes into the settings files below, and the simulated unit of
    // the second test connects to it.
    portaTunel = teste::PortaLivre();
    for (const char* nome : {"avl", "tunel"}) {
      std::filesystem::create_directories(pasta / nome);
      plataforma::config::ArquivoIni dat(pasta / nome /
                                         (std::string(nome) == "avl" ? "PortaAVL.dat" : "EnlaceTunel.dat"));
      dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
      dat.GravarInteiro("ActiveMQ", "Porta", broker->Porta());
      dat.GravarTexto("ActiveMQ", "Login", cred.login);
      teste::ObedecerAdministracao(dat);
      dat.GravarTexto("ActiveMQ", "Senha", cred.senha);
      dat.GravarTexto("ActiveMQ", "Identificador", std::string("Rota_") + nome);
      dat.GravarTexto("Configuracao", "TimeOut", "00:00:08");
      dat.GravarInteiro("Configuracao", "FusoHorarioPadrao", -3);
      dat.GravarTexto("Configuracoes", "FusoHorario", "Etc/UTC");
      dat.GravarInteiro("Configuracoes", "Port", portaTunel);
      dat.Salvar();
    }

    const auto arquivo = teste::NovoBancoEmbarcado("dbc_comandos_avl");
    // Kept in the fixture because Linhas opens its own connections with it, apart from the road's
    // pool.
    params = plataforma::bd::ParametrosDeTextoConexao(
        plataforma::bd::LerTextoConexao(teste::TextoConexaoEmbarcado(arquivo)));
    TPoolConexoes::Opcoes po;
    po.Parametros = params;
    pool = std::make_unique<TPoolConexoes>(po);
    std::string passo;
    log = CriarLogger("Logs/DBClient/", "log_", passo);
    logComandos = CriarLogger("Logs/DBClient/", "logComandos_", passo);
    TConfigServidoresStomp cfg;
    cfg.Ip = "127.0.0.1";
    cfg.Porta = broker->Porta();
    cfg.Login = cred.login;
    cfg.Senha = cred.senha;
    cfg.Aplicacao = "DBClient";
    cfg.IdentificadorDestinatario = "DBClientRota";
    cfg.TempoEspera = 60000;
    cfg.LogEscritor = log.get();
    cfg.LogLeitor = log.get();
    // Only the writing side is started. Status reports come back to the road through Pares, which
    // reads the broker with a client of its own.
    gerente.IniciarGerenciamentoEscrita(cfg);
    TOpcoesComandos o;
    o.ObterConexao = [this] { return pool->Obter(); };
    o.Canal = [this] { return &gerente.Canal(); };
    o.Log = log.get();
    o.LogComandos = logComandos.get();
    o.logConexoes = log.get();
    o.ArquivoConfiguracao = pasta / "PonteCliente.dat";
    o.Intervalo = 50ms;
    // Built but not started: IniciarAVL starts it once PortaAVL is listening, so the first command
    // is not published to a topic nobody reads.
    rota = std::make_unique<TRotaComandos>(o);

    leitor.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
    escritor.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
    // A topic does not keep messages for those who subscribe later, so these subscriptions must
    // stand before any program starts; otherwise PortaAVL's first request could be missed.
    for (const char* t : {"DBDispositivos", "DBDispositivosHistorico", "DBClient", "TunelQuorel", "AvlQuorel"})
      leitor.Inscrever(std::string("/topic/norvale.") + t, 5s);
    pares = std::thread([this] { Pares(); });
  }
  // The order matters. The road stops first, so nothing new is sent, then the programs end, then
  // the reader thread. Pares may still call into the road until it is joined, so the road is
  // stopped here but not destroyed. The broker link closes last because the road sends through it.
  void TearDown() override {
    if (rota) rota->Parar();
    Encerrar(tunel);
    Encerrar(avl);
    parar = true;
    if (pares.joinable()) pares.join();
    gerente.Encerrar();
  }

  void IniciarAVL() {
    avl = Executar(PORTAAVL_EXE, pasta / "avl");
    // The time-zone request is the sign that PortaAVL is up and connected to the broker. On a
    // time-out the assertion leaves this helper before the road is started.
    ASSERT_TRUE(teste::Esperar([&] { return !Vistas("getListaHorarioGMT").empty(); }, 30s)) << "PortaAVL did not start";
    rota->Iniciar();
  }

  // Two commands for one unit, from a session of user 5 whose client named user 57.
  void EnviarDois(const std::string& serie, const std::string& identificador, const std::string& parametros) {
    auto sessao = std::make_shared<remoto::Sessao>("sessao-avl");
    sessao->DefinirValor("CODIGOUSUARIO", contrato::Variant(int32_t{5}));
    TipoGeoReferenciamento_Intf::ListaComandoDispositivo lista;
    // The response types must differ: the road treats a command with the same serial, device
    // identifier and response type as a duplicate and drops it, which would leave one row instead
    // of two.
    for (const char* resposta : {"HST", "HSU"}) {
      auto& k = lista.Add();
      k.CodigoDispositivo = 8;
      k.CodigoUsuario = 57;
      k.Descricao = "Comando";
      k.IdentificadorComando = identificador;
      k.IdentificadorDispositivo = "00";
      k.IdentificadorTecnologia = "10";
      k.NumeroSerie = serie;
      k.Parametros = parametros;
      k.RespostaComando = resposta;
      if (identificador == "220") k.InformacaoAdicional = "DataInicial=01/12/2026 00:00\r";
    }
    rota->EnviarComandosDispositivos(sessao.get(), lista);
  }

  // The acceptance: two rows, one "ReceberComandos", X finishes the first, the second goes out.
  void DoisPendentesUmEnvioOXTerminaEOSegundoSegue() {
    ASSERT_TRUE(teste::Esperar([&] { return Linhas().size() == 2; }));
    const int64_t primeiro = std::get<0>(Linhas()[0]), segundo = std::get<0>(Linhas()[1]);
    for (auto& l : Linhas()) EXPECT_EQ(std::get<2>(l), 5);  // the session's user, not the client's 57
    ASSERT_TRUE(teste::Esperar([&] { return !Vistas("ReceberComandos").empty(); }));
    {
      auto r = Vistas("ReceberComandos");
      // Both commands are pending, yet the message carries one: a unit gets its next command only
      // after the previous one has finished.
      ASSERT_EQ(r[0]["Comandos"].size(), 1u);
      EXPECT_EQ(r[0]["Comandos"][0]["Codigo"], primeiro);
    }
    ASSERT_TRUE(teste::Esperar([&] { return StatusLinha(primeiro) == "F"; }, 60s));
    ASSERT_TRUE(teste::Esperar([&] { return Vistas("ReceberComandos").size() >= 2; }, 30s));
    // Vistas keeps arrival order, so index 1 is the second message sent. Had the first command
    // gone out again before finishing, its code would be here and the check would fail.
    EXPECT_EQ(Vistas("ReceberComandos")[1]["Comandos"][0]["Codigo"], segundo);
    ASSERT_TRUE(teste::Esperar([&] { return StatusLinha(segundo) == "F"; }, 60s));
    EXPECT_TRUE(teste::Esperar([&] { return rota->QuantidadeComandos() == 0; }));
    // Status "F" alone does not prove execution, since a command that times out is also finished
    // with "F". The test therefore looks for the "X" report on the first command as well.
    bool executado = false;  // PortaAVL's own report, which the handler handed on
    for (auto& j : Vistas("AtualizarStatusPendencia"))
      if (j.value("CodigoPendencia", int64_t{0}) == primeiro && j.value("StatusPendencia", "") == "X") executado = true;
    EXPECT_TRUE(executado);
  }

  // Reads the table over a new connection and transaction on each call, so a polling test sees
  // what the road has committed since the last one. Rows come in code order, which makes index 0
  // the first command stored.
  std::vector<std::tuple<int64_t, std::string, int>> Linhas() {
    plataforma::bd::TBancoDados b(params);
    plataforma::bd::TTransacao t(b);
    plataforma::bd::TComando q(t, "SELECT CODIGO, STATUS, CODIGOUSUARIO FROM COMANDOS_DISPOSITIVOS ORDER BY CODIGO");
    q.Executar();
    std::vector<std::tuple<int64_t, std::string, int>> r;
    while (q.Proximo())
      r.emplace_back(q.Campo("CODIGO").AsInt64(), q.Campo("STATUS").AsString(), q.Campo("CODIGOUSUARIO").AsInteger());
    t.Commit();
    return r;
  }
  std::string StatusLinha(int64_t codigo) {
    for (auto& l : Linhas())
      if (std::get<0>(l) == codigo) return std::get<1>(l);
    // A missing row gives an empty status, so a wait for "F" simply goes on polling.
    return {};
  }
  // Returns a copy taken under the lock, so the test can walk it while Pares goes on adding. It
  // covers all the subscribed topics, whoever sent the message.
  std::vector<Json> Vistas(const std::string& funcao) {
    std::lock_guard g(m);
    std::vector<Json> r;
    for (auto& [f, j] : vistas)
      if (f == funcao) r.push_back(j);
    return r;
  }

  // Members are destroyed in reverse order, so the declaration order counts: the road goes before
  // the broker link, the loggers and the pool that its options point to.
  std::unique_ptr<teste::BrokerPrivado> broker;
  teste::CredenciaisBroker cred;
  std::filesystem::path pasta;
  int portaTunel = 0;
  plataforma::bd::ParametrosConexao params;
  std::unique_ptr<TPoolConexoes> pool;
  std::unique_ptr<TNorvaleLogger> log, logComandos;
  TGerenteComunicacao gerente;
  std::unique_ptr<TRotaComandos> rota;
  std::atomic<bool> tunelSimulado{true};
  pid_t avl = -1, tunel = -1;

private:
  void Enviar(const std::string& funcao, const std::string& sender, const Json& j) {
    escritor.Enviar("/topic/norvale.AvlQuorel",
                    {{"Sender", sender}, {"Funcao", funcao}, {"TopicoResposta", "TunelQuorel"}}, j.dump());
  }
  // Runs on its own thread: records each message, then plays the peer it is meant for. The 100 ms
  // limit on each read lets it notice the stop flag soon after TearDown sets it.
  void Pares() {
    while (!parar) {
      std::optional<plataforma::stomp::Quadro> q;
      try {
        q = leitor.Receber(100ms);
      } catch (...) {
        // A failed read ends the thread; the test then fails at its next wait for a message or a
        // status.
        return;
      }
      if (!q || q->Comando != "MESSAGE") continue;
      const std::string funcao = q->Cabecalho("Funcao"), destino = q->Cabecalho("destination");
      // A body that is not JSON gives a discarded value instead of an exception, which would end
      // the whole test program from this thread.
      const Json j = Json::parse(q->Corpo, nullptr, false);
      {
        // The lock covers only the recording, not the answers below, so Vistas does not wait for a
        // send or for the road.
        std::lock_guard g(m);
        vistas.emplace_back(funcao, j);
      }
      // The played tunnel answers on AvlQuorel under the same function names, and this reader
      // hears that topic too. Checking the destination keeps it from taking its own answer for a
      // new request.
      const bool paraTunel = destino.find("TunelQuorel") != std::string::npos;
      if (funcao == "getListaHorarioGMT") {
        Enviar("getListaHorarioGMT", "DBDispositivos",
               Json{{"Mensagem",
                     {{"ListaVeiculos", Json::array({{{"NumeroSerie", "A0000010"}, {"CodigoEmpresa", 1}}})},
                      {"ListaEmpresas", Json::array({{{"Codigo", 1}, {"FusoDefault", -2}}})}}}});
      } else if (funcao == "Solicitar" && paraTunel && tunelSimulado) {
        Enviar("Solicitar", "Tunel1",
               Json{{"NumeroSerie", j["NumeroSerie"]},
                    {"CodigoComando", j["CodigoComando"]},
                    {"Resultado", 0},
                    {"TimeOut", 0},
                    {"WeekNumberRollover", false}});
      } else if (funcao == "Escrever" && paraTunel && tunelSimulado) {
        // the unit answers the download: header, packet 5, one position, end
        Enviar("Escrever", "Tunel1",
               Json{{"NumeroSerie", j["NumeroSerie"]}, {"CodigoComando", j["CodigoComando"]}, {"Resultado", 0}});
        // The frame is binary, but JSON text must be UTF-8: a raw byte such as 8C would make
        // dump() throw. Each byte is therefore taken as a CP1252 character and encoded.
        Enviar("Acumular", "Tunel1",
               Json{{"IDThread", 7},
                    {"NumeroSerie", j["NumeroSerie"]},
                    {"NumeroSerieMobile", ""},
                    {"Periferico", 0},
                    {"Mensagem", plataforma::Cp1252ParaUtf8(H("5B 18 01 0005 00 00") + PontoLongo() + H("3C"))},
                    {"Informacao", "1 de 1"},
                    {"CodigoComando", j["CodigoComando"]},
                    {"TunelOrigem", "00"}});
      } else if (funcao == "AtualizarStatusPendencia" && destino.find("DBClient") != std::string::npos) {
        // what the application server's broker handler does with it
        rota->AtualizarStatusCliente(j.value("CodigoPendencia", int64_t{0}), j.value("StatusPendencia", ""),
                                     j.value("IdentificadorTecnologia", "10"),
                                     j.value("IdentificadorDispositivo", "00"), j.value("NumeroSerie", ""));
      }
    }
  }

  plataforma::stomp::ClienteStomp leitor, escritor;
  std::mutex m;
  std::vector<std::pair<std::string, Json>> vistas;  // function, body
  std::atomic<bool> parar{false};
  std::thread pares;
};

TEST_F(RotaComandosAVL, DoisDownloadsUmaUnidadeOXTerminaEOSegundoSegue) {
  IniciarAVL();
  EnviarDois(
      "A0000010", "220",
      "TimeOut=00:10\rTotalParametros=1\rESCALA=1:1\rARREDONDAMENTO=P\rTAMANHOBYTES=1\rTIPO_CAMPO=S\rVALOR=k16\r");
  DoisPendentesUmEnvioOXTerminaEOSegundoSegue();
}

// The whole way to a unit: the real tunnel and a simulated unit connected to it over loopback.
TEST_F(RotaComandosAVL, PeloTunelAteAUnidadeSimulada) {
  // Set before any program starts; otherwise Pares would answer PortaAVL alongside the real
  // tunnel.
  tunelSimulado = false;
  std::mutex mu;
  std::vector<std::string> recebidos;  // serials of the units that got a command
  simulador::TOpcoes so;
  so.Porta = static_cast<uint16_t>(portaTunel);
  so.Quantidade = 1;
  so.Intervalo = 1000ms;
  simulador::TSimulador sim(so);
  // Called from the simulator while it runs, hence the lock. The mutex and the list are declared
  // before the simulator so that they outlive it.
  sim.AoComando = [&](const std::string& serie, uint8_t, const std::string&) {
    std::lock_guard g(mu);
    recebidos.push_back(serie);
  };
  tunel = Executar(ENLACETUNEL_EXE, pasta / "tunel");
  IniciarAVL();
  sim.Iniciar();
  // The unit must be logged in before the commands go out, or the tunnel would have no connection
  // to deliver them on.
  ASSERT_TRUE(teste::Esperar([&] { return sim.Contadores().Logins.load() > 0; }, 30s)) << "the unit did not log in";
  EnviarDois("N0000001", "12",
             "TimeOut=00:10\rTotalParametros=1\rESCALA=1:1\rARREDONDAMENTO=P\rTAMANHOBYTES=1\rTIPO_CAMPO=N\rVALOR=5");
  DoisPendentesUmEnvioOXTerminaEOSegundoSegue();
  // Stopped before the lock is taken, because a callback still running needs the same mutex to
  // finish.
  sim.Parar();
  std::lock_guard g(mu);
  // At least two, not exactly two: the count is of deliveries to the unit, and one command may
  // cause more than one.
  ASSERT_GE(recebidos.size(), 2u) << "the commands did not reach the unit";
  EXPECT_EQ(recebidos[0], "N0000001");
}

}  // namespace
