// Keypad frames to rows: PortaTeclado and the device-data store (GravadorDispositivos) as their
// own programs on a private ActiveMQ, over the Firebird server, the demo fleet seeded (vehicle 1:
// tracker N0000001 with keypad TEC00001). The test plays the tunnel, posting the keypad's frames
// as the tunnel posts them, and reads the rows the store wrote and the calls that reached it; or
// runs the real EnlaceTunel with the unit a plain socket, to kill it with a text in its journal.
#include <gtest/gtest.h>

#include <signal.h>

#include <asio.hpp>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "plataforma/base/cp1252.h"
#include "plataforma/bd/banco.h"
#include "plataforma/config/ini.h"
#include "ferramentas/simulador/simulador.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/hex.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/suporte/transito.h"

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using teste::Hex;

namespace {

class TecladoLoja : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("teclado_loja");
    broker = std::make_unique<teste::BrokerPrivado>("teclado_loja_amq");
    arquivo = teste::NovoBancoServidor("teclado_loja");
    teste::Semear("127.0.0.1:" + arquivo.string());
    const auto g = pasta / "GravadorDispositivos", t = pasta / "PortaTeclado";
    std::filesystem::create_directories(g);
    std::filesystem::create_directories(t);
    teste::GravarArquivo(g / "GravadorDispositivos.con",
                         teste::TextoConexaoDoPrograma(teste::TextoConexaoTcp(arquivo), "GravadorDispositivos"));
    teste::GravarArquivo(g / "ConfigNorvaleServers.dat", "[HABILITADO]\nTeclado=T\n");
    for (const auto& [dir, nome] : {std::pair{g, "GravadorDispositivos"}, std::pair{t, "PortaTeclado"}}) {
      plataforma::config::ArquivoIni dat(dir / (std::string(nome) + ".dat"));
      dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
      teste::GravarActiveMQ(dat, broker->ArquivoCredenciais(), broker->Porta());
      dat.GravarTexto("Configuracao", "TimeOutDB", "00:00:20");
      dat.Salvar();
    }
    dbd::TConfigBanco cb;
    cb.TextoConexao = teste::TextoConexaoTcp(arquivo);
    banco = dbd::CriarDatabase(cb, nullptr);
    const auto cred = broker->Credenciais();
    tunel.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
    ouvinte.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
    ouvinte.Inscrever("/topic/norvale.DBDispositivos", 5s);
    gravador.Iniciar(GRAVADOR_EXE, g);
    teclado.Iniciar(PORTATECLADO_EXE, t);
    // Both are up once the keypad server has its time-zone list from the store.
    ASSERT_TRUE(teste::Esperar([&] { return Log(t).find("Lista de horário de GMT OK") != std::string::npos; }, 90s))
        << Log(t);
  }
  void TearDown() override {
    teclado.Parar(SIGTERM);
    gravador.Parar(SIGTERM);
    banco.reset();
    broker.reset();
  }
  static std::string Log(const std::filesystem::path& dir) {
    std::string tudo;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir / "Logs", ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".log") {
        std::ifstream f(it->path(), std::ios::binary);
        tudo.append(std::istreambuf_iterator<char>(f), {});
      }
    return plataforma::Cp1252ParaUtf8(tudo);
  }
  static std::string Linhas(const std::string& log, const std::string& com) {
    std::istringstream in(log);
    std::string r, l;
    while (std::getline(in, l))
      if (l.find(com) != std::string::npos) r += l + "\n";
    return r;
  }
  void Processar(const std::string& serie, const std::string& payload) {
    tunel.Enviar(
        "/topic/norvale.TecladoQuorel",
        {{"persistent", "true"}, {"Sender", "Tunel1"}, {"Funcao", "Processar"}, {"TopicoResposta", "TunelQuorel"}},
        Json{{"IDThread", "7"},
             {"NumeroSerieAVL", serie},
             {"NumeroSerieMobile", ""},
             {"Mensagem", plataforma::Cp1252ParaUtf8(payload)},
             {"TunelOrigem", "00"}}
            .dump());
  }
  // The first call of `funcao` for `serie` that reaches the store.
  std::optional<Json> Chamada(const std::string& funcao, const std::string& serie) {
    const auto fim = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < fim)
      if (auto q = ouvinte.Receber(200ms); q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == funcao) {
        auto c = Json::parse(q->Corpo);
        if (c.value("NumeroSerie", std::string()) == serie) return c;
      }
    return std::nullopt;
  }
  int64_t Contar(const std::string& sql) { return teste::Contar(*banco, sql); }

  std::filesystem::path pasta, arquivo;
  std::unique_ptr<teste::BrokerPrivado> broker;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  plataforma::stomp::ClienteStomp tunel, ouvinte;
  teste::ProgramaFilho gravador, teclado;
};

}  // namespace

TEST_F(TecladoLoja, QuadrosDoTecladoViramLinhas) {
  // Login: the keypad's settings row, zone -3.
  Processar("N0000001", "[" + Hex("9A") + "FW1.2.3" + "KB000042" + Hex("FD 0102") + "TFNSV" +
                            Hex("A1B2C3D4E5F6 00000010 00000020 0030"));
  ASSERT_TRUE(teste::Esperar(
      [&] { return Contar("SELECT COUNT(*) FROM DISPOSITIVOS_INCONFORMIDADES WHERE FUSO_HORARIO = -3") == 1; }, 30s))
      << Log(pasta / "GravadorDispositivos");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM DISPOSITIVOS_INCONFORMIDADES WHERE SERIAL_EQUIPAMENTO = 'KB000042'"), 1);
  // The row is the keypad's (TEC00001, code 1031), not another device behind the same tracker.
  EXPECT_EQ(Contar("SELECT CODIGODISPOSITIVO FROM DISPOSITIVOS_INCONFORMIDADES WHERE FUSO_HORARIO = -3"), 1031);
  // A driver's text: a message row from the keypad ("M").
  Processar("N0000001", "[" + Hex("5C 01") + "Bom dia");
  ASSERT_TRUE(teste::Esperar(
      [&] { return Contar("SELECT COUNT(*) FROM MENSAGENS WHERE ORIGEM = 'M' AND MENSAGEM = 'Bom dia'") == 1; }, 30s))
      << Log(pasta / "GravadorDispositivos");
  // A status with CG checksum 0x1234: the store identifies the vehicle and the CG is checked.
  Processar("N0000001", "[" + Hex("0A 01 07 00000000 1234 8A 05 13 0E 1E 00"));
  auto c = Chamada("MacrosVerificarCRCCG", "N0000001");
  ASSERT_TRUE(c) << Log(pasta / "PortaTeclado");
  EXPECT_EQ((*c)["CodigoCRC"], 4660);
  EXPECT_EQ(Log(pasta / "PortaTeclado").find("não identificado"), std::string::npos);
}

// A driver's text that the tunnel had journalled and the broker had taken in, but not confirmed,
// when the tunnel was killed: the broker delivers it once it answers again, and the journal sends it
// again at the tunnel's next start, in a new broker message. The keypad server hands the store the
// journal's name of the frame both times, and the store keeps the one row.
TEST_F(TecladoLoja, TextoQueODiarioDoTunelRepeteFicaNumaLinha) {
  const auto dir = pasta / "EnlaceTunel";
  std::filesystem::create_directories(dir);
  const auto portaUnidades = static_cast<uint16_t>(teste::PortaLivre());
  {
    plataforma::config::ArquivoIni dat(dir / "EnlaceTunel.dat");
    teste::GravarActiveMQ(dat, broker->ArquivoCredenciais(), broker->Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarTexto("ActiveMQ", "Identificador", "TunelLoja");
    dat.GravarInteiro("Configuracoes", "Port", portaUnidades);
    dat.Salvar();
  }
  teste::ProgramaFilho enlace;
  enlace.Iniciar(ENLACETUNEL_EXE, dir);
  asio::io_context io;
  // The unit N0000001 on a new link to the tunnel, logged in.
  auto logar = [&](asio::ip::tcp::socket& s) {
    ASSERT_TRUE(teste::Esperar(
        [&] {
          asio::error_code ec, fechar;
          s.connect({asio::ip::make_address("127.0.0.1"), portaUnidades}, ec);
          if (ec) s.close(fechar);
          return !ec;
        },
        60s, 100ms))
        << "the tunnel does not listen";
    asio::write(s, asio::buffer(simulador::Quadro(0, 1, simulador::RegistroLogin("N0000001", 0))));
    char resposta[19];
    asio::read(s, asio::buffer(resposta, sizeof resposta));
    asio::write(s, asio::buffer(simulador::Quadro(0, 1, "[[")));
  };
  asio::ip::tcp::socket unidade(io);
  logar(unidade);
  auto linhas = [&](const std::string& texto) {
    return Contar("SELECT COUNT(*) FROM MENSAGENS WHERE ORIGEM = 'M' AND MENSAGEM = '" + texto + "'");
  };
  auto texto = [&](const std::string& t) {
    asio::write(unidade, asio::buffer(simulador::Quadro(10, 1, simulador::RegistroTextoTeclado(t))));
  };
  // The road runs: a first text is a row.
  texto("Antes da queda");
  ASSERT_TRUE(teste::Esperar([&] { return linhas("Antes da queda") == 1; }, 60s))
      << Log(pasta / "GravadorDispositivos");

  // The broker stops answering; the text is read by the tunnel, kept in its journal and posted.
  pid_t pidBroker = -1;
  {
    std::ifstream f(broker->Pasta() / "activemq.pid");
    f >> pidBroker;
  }
  ASSERT_GT(pidBroker, 0);
  const uint64_t paraOBroker = teste::BytesEmTransito(static_cast<uint16_t>(broker->Porta()));
  ASSERT_EQ(kill(pidBroker, SIGSTOP), 0);
  struct Descongelar {
    pid_t pid;
    ~Descongelar() { kill(pid, SIGCONT); }
  } descongelar{pidBroker};
  texto("Repetido pelo diario");
  EXPECT_TRUE(teste::Esperar([&] { return teste::BytesEmTransito(portaUnidades) == 0; }, 30s, 1ms))
      << "the tunnel did not read the text";
  // Its post waits in the broker's socket, unread and so unconfirmed.
  EXPECT_TRUE(teste::Esperar(
      [&] { return teste::BytesEmTransito(static_cast<uint16_t>(broker->Porta())) > paraOBroker + 100; }, 30s, 1ms))
      << "the tunnel did not post the text";
  enlace.Parar(SIGKILL);
  kill(pidBroker, SIGCONT);
  unidade.close();
  enlace.Iniciar(ENLACETUNEL_EXE, dir);
  // The text reaches the store twice, the broker's copy and the journal's, under one name.
  auto entregas = [&] {
    const std::string l = Log(pasta / "GravadorDispositivos");
    size_t n = 0;
    for (size_t p = l.find("\"Repetido pelo diario\""); p != std::string::npos;
         p = l.find("\"Repetido pelo diario\"", p + 1)) {
      const size_t f = l.rfind("Funcao[AdicionarMensagemHistorico]", p), inicio = l.rfind('\n', p);
      n += f != std::string::npos && (inicio == std::string::npos || f > inicio);
    }
    return n;
  };
  ASSERT_TRUE(teste::Esperar([&] { return entregas() >= 2; }, 90s))
      << entregas() << " deliveries of the text to the store\n"
      << Linhas(Log(pasta / "PortaTeclado"), "Repetido");
  // A later text through the restarted tunnel: once it is a row, the store has dealt with the copy
  // before it (its texts are stored in the order they came).
  asio::ip::tcp::socket outra(io);
  logar(outra);
  asio::write(outra, asio::buffer(simulador::Quadro(10, 1, simulador::RegistroTextoTeclado("Depois da queda"))));
  ASSERT_TRUE(teste::Esperar([&] { return linhas("Depois da queda") == 1; }, 60s));
  EXPECT_EQ(linhas("Repetido pelo diario"), 1);
  enlace.Parar(SIGTERM);
}
