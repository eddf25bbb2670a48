// The alarm road end to end: the store (GravadorDispositivos) and the processing server
// (MotorProcessos) run as their own programs on a private ActiveMQ, over one database of the
// Firebird server. A unit's alarm download reaches the store, the store writes the raw events and
// tells the processing server, which judges them by the operation's rules, writes the valid ones
// into VEICULOS_ALARMES and announces them to the application server's topic. The broker has the
// destination rights and each program (the AVL server's stand-in too) logs in as its own user:
// the broker refuses none of them anything.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <thread>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/processos/FuncoesComunsDB.h"
#include "tests/suporte/log_teste.h"
#include "tests/servidores/processos/suporte_processos.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/suporte/ambiente.h"

using namespace processos;
using namespace teste_proc;

namespace {

// Alarm set 10 on vehicles 1..5; unit event "05" (what the store writes for event 5) alarms when
// the vehicle is inside fence 7, a square of about 2 km around (-23.55, -46.63). Persistent, so
// every event inside is judged on its own.
constexpr const char* kRegras[] = {
    "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, APAGADO) "
    "VALUES (500, 1, '05', 'Porta', 'F')",
    "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (10, 'Padrao', 1, 1, 'F')",
    "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, PERSISTENTE, "
    "ENTIDADE_DENTRO) VALUES (100, 10, 500, 1, 2, 'T', 'T')",
    "INSERT INTO ALARMES_EVENTOS_ENTIDADES (CODIGO, CODIGOALARMESEVENTOS, CODIGOCATEGORIA, CODIGOSUBCATEGORIA, "
    "CODIGOTIPO, CODIGOSUBTIPO, CODIGOVALOR, APAGADO) VALUES (1, 100, 1, 1, 0, 0, 7, 'F')",
    "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, CODIGOOPERACOES) "
    "VALUES (1000, 500, 1, 1)",
    "INSERT INTO OPERACOES_CERCAS (CODIGO, CODIGOOPERACOES, CODIGOCERCA) VALUES (1, 1, 7)",
    "UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOALARMES = 10 WHERE CODIGOVEICULO <= 5",
    // The store's alarm bookkeeping: every unit's last stored packet is 41.
    "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'CG', 1, 'F')",
    "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1",
    "INSERT INTO TIPOS_DISPOSITIVOS_CG (CODIGO, CODIGOTIPO_DISPOSITIVO, DESCRICAO, IDENTIFICAO) VALUES (51, 1, "
    "'FATOR K', '$51')",
    "INSERT INTO DISPOSITIVOS_INFO_ALARMES (CODIGODISPOSITIVO, ULTIMO_PACOTE_ALARME, DATAHORA_ULTIMO_PACOTE_ALARME) "
    "SELECT CODIGO, 41, TIMESTAMP '2026-12-16 12:00:00' FROM DISPOSITIVOS",
};

constexpr double kGmtBase = 46372.5;  // 2026-12-16 12:00:00 GMT, the stored packet's time
constexpr int32_t kDentroLat = -23550000, kForaLat = -23650000;

class AlarmesPontaAPonta : public ::testing::Test {
protected:
  void SetUp() override {
    broker = std::make_unique<teste::BrokerPrivado>("alarmes_e2e_amq", true);
    arquivo = teste::NovoBancoServidor("alarmes_e2e");
    Preparar("127.0.0.1:" + arquivo.string());
    TConfigBanco cb;
    cb.TextoConexao = teste::TextoConexaoTcp(arquivo);
    banco = std::make_unique<plataforma::bd::TBancoDados>(ParametrosConexaoProcessos(cb));
    for (const auto& sql : teste::CercaDeTeste()) Executar(*banco, sql);
    for (const char* sql : kRegras) Executar(*banco, sql);

    pastaGravador = teste::PastaTemporaria("alarmes_e2e_gravador");
    teste::GravarArquivo(pastaGravador / "GravadorDispositivos.con",
                         teste::TextoConexaoDoPrograma(cb.TextoConexao, "GravadorDispositivos"));
    plataforma::config::ArquivoIni datGravador(pastaGravador / "GravadorDispositivos.dat");
    teste::GravarActiveMQ(datGravador, broker->ArquivoCredenciais(teste::UsuarioBrokerDe("GravadorDispositivos")),
                          broker->Porta());
    datGravador.Salvar();

    pastaMotor = teste::PastaTemporaria("alarmes_e2e_motor");
    teste::GravarArquivo(pastaMotor / "MotorProcessos.con",
                         teste::TextoConexaoDoPrograma(cb.TextoConexao, "MotorProcessos"));
    plataforma::config::ArquivoIni datMotor(pastaMotor / "MotorProcessos.dat");
    teste::GravarActiveMQ(datMotor, broker->ArquivoCredenciais(teste::UsuarioBrokerDe("MotorProcessos")),
                          broker->Porta());
    datMotor.Salvar();

    // The application server's topic, read before anything is sent there.
    const auto cred = broker->Credenciais();
    dbclient.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
    dbclient.Inscrever("/topic/norvale.DBClient", std::chrono::milliseconds(5000));

    remetente.Ip = "127.0.0.1";
    remetente.Porta = broker->Porta();
    remetente.Aplicacao = "AvlQuorel";
    const auto portas = broker->Credenciais(teste::UsuarioBrokerDe("PortaAVL"));
    remetente.Login = portas.login;
    remetente.Senha = portas.senha;
    remetente.LogEscritor = &teste::LogNaPasta(logRemetente, pastaGravador / "LogsDoTeste");
    gerenteRemetente.IniciarGerenciamentoEscrita(remetente);
  }
  void TearDown() override {
    gerenteRemetente.Encerrar();
    gravador.Parar(SIGTERM);
    motor.Parar(SIGTERM);
    banco.reset();
    EXPECT_EQ(broker->Recusas(), std::vector<std::string>{});
    broker.reset();
  }
  void Enviar(const std::string& funcao, const std::string& corpo) {
    for (int i = 0; i < 100; ++i) {
      try {
        gerenteRemetente.EnviarMensagemServidores("", "DBDispositivos", funcao, corpo);
        return;
      } catch (const std::exception&) {
        std::this_thread::sleep_for(50ms);  // the writer is still connecting
      }
    }
    FAIL() << "could not send " << funcao;
  }
  // The store reads its topic through a durable subscription and loads its units' alarm state at
  // start: once a probe download of another unit (vehicle 50, on no alarm set) is stored, nothing
  // sent later is lost or refused as unknown.
  void AguardarGravador() {
    const auto prazo = std::chrono::steady_clock::now() + 60s;
    auto linhas = [&] {
      return Contar(*banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL WHERE NUMERO_SERIE = 'N0000050'");
    };
    while (linhas() == 0 && std::chrono::steady_clock::now() < prazo) {
      Enviar("InserirBaixaAlarmes", Baixa("N0000050", {Alarme(42, 1, kDentroLat)}));
      Aguardar([&] { return linhas() > 0; }, 1s);
    }
    ASSERT_GT(linhas(), 0) << "the store never stored the probe";
  }
  // A download as the AVL server sends it: alarms of event 5, the given packet, second and latitude.
  static std::string Baixa(const std::string& serie, const std::vector<std::string>& alarmes) {
    std::string lista;
    for (const auto& a : alarmes) lista += (lista.empty() ? "" : ",") + a;
    return fmt::format(R"({{"NumeroSerie":"{}","Tecnologia":"10","IdentificadorDispositivo":"00",)"
                       R"("TipoBaixa":false,"InformacaoAdicional":"","ListaAlarmes":[{}]}})",
                       serie, lista);
  }
  static std::string Alarme(int pacote, int segundo, int32_t latitude, const std::string& textos = "") {
    const double gmt = kGmtBase + segundo / 86400.0;
    return fmt::format(R"({{"DataHora":{},"DataHoraGMT":{},"Evento":5,"Hodometro":"","Horimetro":"",)"
                       R"("Informacoes_Dinamicas":[{}],"Latitude":{},"Longitude":-46630000,"Motorista":"",)"
                       R"("Nivel_Celular":0,"Precisao_GPS":8,"Serial_Sincronizacao":{},"Sincronizador_Evento":0,)"
                       R"("Velocidade":50}})",
                       gmt - 3.0 / 24, gmt, textos, latitude, pacote);
  }
  int64_t Alarmes(const std::string& onde = "1 = 1") {
    return Contar(*banco, "SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE " + onde);
  }
  // Codes announced in "InformarNovosAlarmes" so far.
  std::set<int64_t> Anunciados() {
    while (auto q = dbclient.Receber(100ms)) {
      if (q->Cabecalho("Funcao") != "InformarNovosAlarmes") continue;
      const auto corpo = nlohmann::json::parse(q->Corpo);
      for (const auto& a : corpo.at("Lista")) anunciados.insert(a.value("CodigoAlarmeVeiculo", int64_t{0}));
    }
    return anunciados;
  }

  std::unique_ptr<teste::BrokerPrivado> broker;
  std::filesystem::path arquivo, pastaGravador, pastaMotor;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  plataforma::stomp::ClienteStomp dbclient;
  std::set<int64_t> anunciados;
  TConfigServidoresStomp remetente;
  TNorvaleLogger logRemetente;
  TGerenteComunicacao gerenteRemetente;
  teste::ProgramaFilho gravador, motor;
};

TEST_F(AlarmesPontaAPonta, BaixaDentroDaCercaViraUmAlarmeAnunciadoEForaDelaNada) {
  motor.Iniciar(MOTOR_EXE, pastaMotor);
  gravador.Iniciar(GRAVADOR_EXE, pastaGravador);
  AguardarGravador();
  // Packet 42 inside the fence with two texts, 43 outside.
  Enviar("InserirBaixaAlarmes",
         Baixa("N0000001", {Alarme(42, 1, kDentroLat, R"("tensao 12,5","porta aberta")"), Alarme(43, 2, kForaLat)}));
  ASSERT_TRUE(Aguardar([&] { return Alarmes() == 1; }, 60s));
  ASSERT_TRUE(Aguardar(
      [&] {
        return Contar(*banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL WHERE PROCESSADO IS NULL") == 0 &&
               Contar(*banco, "SELECT COUNT(*) FROM VEICULOS_ALARMES_TEMP") == 0;
      },
      30s));
  EXPECT_EQ(Alarmes("STATUS = 'P' AND REGRA_ORIGEM = 1 AND CODIGOALARMEEVENTO = 100 AND CODIGOVEICULO = 1 AND "
                    "LATITUDE = -23550000 AND DATAHORA_GMT = TIMESTAMP '2026-12-16 12:00:01'"),
            1);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM VEICULOS_ALARMES_INF_DIN WHERE INFORMACAO IN ('tensao 12,5', 'porta aberta')"),
            2);
  const int64_t codigo = Contar(*banco, "SELECT CODIGO FROM VEICULOS_ALARMES");
  ASSERT_TRUE(Aguardar([&] { return Anunciados().count(codigo) == 1; }, 30s));

  // The same event again inside a later download, beside a new one: only the new one is written.
  Enviar("InserirBaixaAlarmes", Baixa("N0000001", {Alarme(44, 1, kDentroLat), Alarme(45, 5, kDentroLat)}));
  ASSERT_TRUE(Aguardar([&] { return Alarmes("DATAHORA_GMT = TIMESTAMP '2026-12-16 12:00:05'") == 1; }, 60s));
  ASSERT_TRUE(Aguardar([&] { return Contar(*banco, "SELECT COUNT(*) FROM VEICULOS_ALARMES_TEMP") == 0; }, 30s));
  EXPECT_EQ(Alarmes(), 2);
  EXPECT_EQ(Alarmes("DATAHORA_GMT = TIMESTAMP '2026-12-16 12:00:01'"), 1);
  EXPECT_TRUE(Aguardar([&] { return Anunciados().size() == 2; }, 30s));
}

}  // namespace
