// Keypad frames to rows: PortaTeclado and the device-data store (GravadorDispositivos) as their
// own programs on a private ActiveMQ, over the Firebird server, the demo fleet seeded (vehicle 1:
// tracker N0000001 with keypad TEC00001). The test plays the tunnel, posting the keypad's frames
// as the tunnel posts them, and reads the rows the store wrote and the calls that reached it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "plataforma/base/cp1252.h"
#include "plataforma/bd/banco.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/hex.h"
#include "tests/suporte/programa_servidor.h"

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
    teste::GravarArquivo(g / "GravadorDispositivos.con", teste::TextoConexaoTcp(arquivo));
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
