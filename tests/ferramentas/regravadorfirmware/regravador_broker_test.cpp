// The firmware updater on the real road: a private broker, the real EnlaceTunel and PortaAVL, a
// simulated unit and an embedded seeded database. A keypad behind the connected unit receives
// the PLV, region, end-of-region and PLV commands in order; answers from a broker user that is
// not entitled change nothing; the settings are kept in range and the send password is hashed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>

#include "ferramentas/regravadorfirmware/dmprincipal.h"
#include "ferramentas/simulador/simulador.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "plataforma/base/senha.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"
#include "plataforma/bd/texto_conexao.h"

using namespace firmware;
using namespace std::chrono_literals;

namespace {

pid_t Executar(const char* exe, const std::filesystem::path& pasta) {
  pid_t pid = fork();
  if (pid == 0) {
    execl(exe, exe, "--config-dir", pasta.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void Parar(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int st;
  waitpid(pid, &st, 0);
}

// The broker has the destination rights, and the firmware updater and the programs of the road
// each log in as their own broker user: the broker refuses none of them anything.
class Regravador : public teste::SuiteComBroker<Regravador> {
public:
  static constexpr bool kDireitosBroker = true;

protected:
  void SetUp() override {
    recusasAntes = Broker().Recusas().size();
    pasta = teste::PastaTemporaria("regravador");
    plataforma::config::DefinirPastaPrograma(pasta);
    banco = teste::NovoBancoEmbarcado("regravador");
    teste::Semear(banco.string());
    teste::GravarArquivo(pasta / "RegravadorFirmware.con",
                         teste::TextoConexaoDoPrograma(teste::TextoConexaoEmbarcado(banco), "RegravadorFirmware"));
    plataforma::config::ArquivoIni dat(pasta / "RegravadorFirmware.dat");
    teste::GravarActiveMQ(dat, CredenciaisDe("RegravadorFirmware"), Broker().Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarTexto("Configuracao", "TimeOut", "00:00:30");
    dat.GravarTexto("Configuracao", "TimeOutTunel", "02:00:00");
    dat.GravarTexto("Configuracao", "SenhaEnvio", "segredo");
    dat.Salvar();
  }
  void TearDown() override {
    plataforma::config::DefinirPastaPrograma({});
    EXPECT_EQ(Broker().Recusas(recusasAntes), std::vector<std::string>{});
  }
  std::string Logs() { return teste_msg::LerLogs(pasta / "Logs" / "Quorel" / "Firmware"); }

  std::filesystem::path pasta, banco;
  int32_t codigoAVL = 0;
  size_t recusasAntes = 0;
};

// Settings: both time-outs brought into range and written back, the identifier filled in, the
// plain password replaced by its salted hash; a wrong password is refused, none set refuses all.
TEST_F(Regravador, ConfiguracoesESenha) {
  TdmPrincipal dm;
  EXPECT_EQ(dm.TimeOut(), 60s);
  EXPECT_EQ(dm.TimeOutTunel(), 3600s);
  plataforma::config::ArquivoIni dat(pasta / "RegravadorFirmware.dat");
  EXPECT_EQ(dat.LerTexto("Configuracao", "TimeOut"), "00:01:00");
  EXPECT_EQ(dat.LerTexto("Configuracao", "TimeOutTunel"), "01:00:00");
  EXPECT_EQ(dat.LerTexto("ActiveMQ", "Identificador"), "AtualizadorFirmware");
  const std::string hash = dat.LerTexto("Configuracao", "SenhaEnvio");
  EXPECT_TRUE(SenhaEmHash(hash)) << hash;
  EXPECT_TRUE(plataforma::VerificarSenha("segredo", hash));
  EXPECT_EQ(dm.ConfirmarSenha("segredo"), TConfirmacaoSenha::Ok);
  EXPECT_EQ(dm.ConfirmarSenha("errada"), TConfirmacaoSenha::Invalida);
  TdmPrincipal outra;  // reads the hash back as it is
  EXPECT_EQ(outra.ConfirmarSenha("segredo"), TConfirmacaoSenha::Ok);
  dat.GravarTexto("Configuracao", "SenhaEnvio", "");
  dat.Salvar();
  TdmPrincipal sem;
  EXPECT_EQ(sem.ConfirmarSenha(""), TConfirmacaoSenha::NaoConfigurada);
}

// Answers from a broker user that is not entitled are logged and dropped; a download status for
// a device without a transfer, sent as the history store, is logged.
TEST_F(Regravador, RespostasSoDeUsuariosAutorizados) {
  TdmPrincipal dm;
  ASSERT_TRUE(dm.RegistrarServidorMQ());
  for (const auto& [usuario, funcao, corpo] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"supervisao", "Escrever", R"({"NumeroSerie":"N0000001","CodigoComando":-1,"Resultado":0})"},
           {"historico", "StatusBaixaEnvioFirmware", R"({"CodigoAVL":4242,"Status":1})"}}) {
    const auto cred = Broker().Credenciais(usuario);
    plataforma::stomp::ClienteStomp par;
    par.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
    par.Enviar("/topic/norvale.AtualizadorFirmware", {{"Sender", "Tunel01"}, {"Funcao", funcao}}, corpo);
  }
  EXPECT_TRUE(teste::Esperar([&] {
    const auto l = Logs();
    return l.find("Escrever recusado: usuário do broker [supervisao]") != std::string::npos &&
           l.find("InformarChegadaStatusBaixaHistorico - Não encontrou FThreadAtualizador") != std::string::npos;
  })) << Logs();
}

// A keypad behind a connected unit with its ignition off, image of 40,000 bytes: the unit
// receives "k" 06 00 (dest 0), the region for dest 10 with its 2-byte length, "p" 05 with the
// length (dest 10) and "k" 06 01 (dest 0); the entry ends "OK".
TEST_F(Regravador, TecladoAtualizadoPeloTunel) {
  const int portaTunel = teste::PortaLivre();
  const auto cred = Broker().Credenciais();
  for (const char* nome : {"tunel", "avl"}) {
    std::filesystem::create_directories(pasta / nome);
    const std::string programa = std::string(nome) == "tunel" ? "EnlaceTunel" : "PortaAVL";
    plataforma::config::ArquivoIni dat(pasta / nome / (programa + ".dat"));
    teste::GravarActiveMQ(dat, CredenciaisDe(programa), Broker().Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("Configuracoes", "Port", portaTunel);
    dat.GravarInteiro("Configuracao", "FusoHorarioPadrao", -3);
    dat.Salvar();
  }
  {
    plataforma::bd::ParametrosConexao p;
    p.Banco = banco.string();
    plataforma::bd::TBancoDados b(p);
    teste::Executar(b, "UPDATE DISPOSITIVOS SET CONECTADO = 'T', STATUS_IGNICAO = 'D' WHERE NUMERO_SERIE = 'N0000001'");
    codigoAVL =
        static_cast<int32_t>(teste::Contar(b, "SELECT CODIGO FROM DISPOSITIVOS WHERE NUMERO_SERIE = 'N0000001'"));
  }
  plataforma::stomp::ClienteStomp leitor;
  leitor.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
  leitor.Inscrever("/topic/norvale.DBDispositivos", 5s);
  const pid_t avl = Executar(PORTAAVL_EXE, pasta / "avl");
  const pid_t tunel = Executar(ENLACETUNEL_EXE, pasta / "tunel");
  struct Fim {
    pid_t a, t;
    ~Fim() {
      Parar(t);
      Parar(a);
    }
  } fim{avl, tunel};

  simulador::TOpcoes o;
  o.Porta = static_cast<uint16_t>(portaTunel);
  o.Quantidade = 1;
  o.Intervalo = 500ms;
  simulador::TSimulador sim(o);
  std::mutex m;
  std::vector<std::pair<uint8_t, std::string>> recebidos;
  sim.AoComando = [&](const std::string&, uint8_t dest, const std::string& payload) {
    std::lock_guard g(m);
    recebidos.emplace_back(dest, payload);
  };
  sim.Iniciar();
  // The AVL server knows the unit's tunnel once it has handled one of its positions.
  bool posicao = false;
  for (const auto limite = std::chrono::steady_clock::now() + 60s;
       !posicao && std::chrono::steady_clock::now() < limite;) {
    auto q = leitor.Receber(200ms);
    posicao = q && q->Cabecalho("Funcao") == "InformarDadosPeriodico" && q->Corpo.find("N0000001") != std::string::npos;
  }
  ASSERT_TRUE(posicao) << "no position of the simulated unit through PortaAVL";

  TdmPrincipal dm;
  ASSERT_TRUE(dm.RegistrarServidorMQ());
  auto e = std::make_shared<TDispositivo>(990001, "N0000001", "10", "Teclado", codigoAVL);
  TAtualizadorFirmware::TParametros p;
  p.TipoDispositivo = "10";
  p.Entradas = {e};
  std::string imagem(40000, '\0');
  for (size_t i = 0; i < imagem.size(); ++i) imagem[i] = static_cast<char>(i * 7 + 3);
  p.Firmware = imagem;
  p.DataInicio = plataforma::Agora();
  p.DataFim = plataforma::Agora() + 1;
  auto ag = std::make_shared<TAtualizadorFirmware>(dm, p);
  dm.DefinirAtualizador(ag);
  ASSERT_TRUE(teste::Esperar([&] { return !ag->Ativo(); }, 240s, 50ms)) << e->DescricaoStatus() << "\n" << Logs();
  EXPECT_EQ(e->Status(), stOk) << Logs();
  sim.Parar();

  std::lock_guard g(m);
  ASSERT_GE(recebidos.size(), 4u);
  EXPECT_EQ(recebidos.front(), std::make_pair(uint8_t{0}, std::string("k\x06\x00", 3)));
  std::string regiao;
  size_t i = 1;
  for (; i < recebidos.size() && recebidos[i].first == 10 && recebidos[i].second.substr(0, 2) == "p\x07"; ++i) {
    const auto& c = recebidos[i].second;
    ASSERT_GE(c.size(), 7u);
    EXPECT_EQ(c.substr(0, 3), std::string("p\x07\x06", 3));
    EXPECT_EQ(c.substr(5, 2), std::string("\x9C\x40", 2));  // the image's length, 2 bytes
    regiao += c.substr(7);
  }
  EXPECT_EQ(regiao, imagem);
  ASSERT_EQ(recebidos.size(), i + 2);
  EXPECT_EQ(recebidos[i], std::make_pair(uint8_t{10}, std::string("p\x05\x9C\x40", 4)));
  EXPECT_EQ(recebidos[i + 1], std::make_pair(uint8_t{0}, std::string("k\x06\x01", 3)));
  dm.DefinirAtualizador(nullptr);
}

// An AVL unit with the whole road of real programs (store, history store, AVL server, tunnel) and
// a simulated unit: the history store answers the download code (status 4), the download is
// awaited until its command row is finished as the AVL server marks it; then the store gives the
// telemetry download its code (status 5) and that one is awaited too; "k" 1B clears the
// telemetry memory, the region with its 4-byte length reaches the unit and the entry ends "OK".
TEST_F(Regravador, AVLAguardaBaixaDoHistoricoEAtualiza) {
  const auto arquivo = teste::NovoBancoServidor("regravador_avl");
  teste::Semear("127.0.0.1:" + arquivo.string());
  const std::string con = teste::TextoConexaoTcp(arquivo);
  plataforma::bd::ParametrosConexao pc = plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(con));
  plataforma::bd::TBancoDados b(pc);
  teste::Executar(b,
                  "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, RESPOSTACOMANDO, "
                  "TIMEOUT_RECONEXAO, APAGADO, INATIVO) SELECT FIRST 1 9801, TD.CODIGO, 'BH', 'BHR', '00:05', 'F', "
                  "'F' FROM TIPOS_DISPOSITIVOS TD JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA WHERE "
                  "T.IDENTIFICADOR = '10' AND TD.RASTREADOR = 'T'");
  const int portaTunel = teste::PortaLivre();
  const auto cred = Broker().Credenciais();
  struct Prog {
    const char* pasta;
    const char* dat;
    const char* con;
    const char* exe;
  };
  const std::vector<Prog> progs{{"armazem", "GravadorDispositivos.dat", "GravadorDispositivos.con", GRAVADOR_EXE},
                                {"historico", "GravadorHistorico.dat", "GravadorHistorico.con", GRAVADOR_HISTORICO_EXE},
                                {"avl", "PortaAVL.dat", nullptr, PORTAAVL_EXE},
                                {"tunel", "EnlaceTunel.dat", nullptr, ENLACETUNEL_EXE}};
  std::vector<pid_t> pids;
  struct Fim {
    std::vector<pid_t>& p;
    ~Fim() {
      for (auto it = p.rbegin(); it != p.rend(); ++it) Parar(*it);
    }
  } fim{pids};
  plataforma::stomp::ClienteStomp leitor;
  leitor.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
  leitor.Inscrever("/topic/norvale.DBDispositivos", 5s);
  for (const auto& p : progs) {
    std::filesystem::create_directories(pasta / p.pasta);
    plataforma::config::ArquivoIni dat(pasta / p.pasta / p.dat);
    const std::string programa = std::filesystem::path(p.dat).stem().string();
    teste::GravarActiveMQ(dat, CredenciaisDe(programa), Broker().Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("Configuracoes", "Port", portaTunel);
    dat.GravarInteiro("Configuracao", "FusoHorarioPadrao", -3);
    dat.Salvar();
    if (p.con) teste::GravarArquivo(pasta / p.pasta / p.con, con);
    pids.push_back(Executar(p.exe, pasta / p.pasta));
  }
  simulador::TOpcoes o;
  o.Porta = static_cast<uint16_t>(portaTunel);
  o.Quantidade = 1;
  o.Intervalo = 500ms;
  simulador::TSimulador sim(o);
  std::mutex m;
  std::vector<std::pair<uint8_t, std::string>> recebidos;
  sim.AoComando = [&](const std::string&, uint8_t dest, const std::string& payload) {
    std::lock_guard g(m);
    recebidos.emplace_back(dest, payload);
  };
  sim.Iniciar();
  bool posicao = false;
  for (const auto limite = std::chrono::steady_clock::now() + 60s;
       !posicao && std::chrono::steady_clock::now() < limite;) {
    auto q = leitor.Receber(200ms);
    posicao = q && q->Cabecalho("Funcao") == "InformarDadosPeriodico" && q->Corpo.find("N0000001") != std::string::npos;
  }
  ASSERT_TRUE(posicao) << "no position of the simulated unit through PortaAVL";
  // The unit is connected (its state row as the store keeps it), and the download command the
  // history store asks for is pending, as the application server's command road leaves it. The
  // command keys are past 2^32, as in a command table that has grown that far: the download code
  // the history store hands out, and the rows whose status the store reads from it.
  teste::Executar(b, "UPDATE DISPOSITIVOS SET CONECTADO = 'T' WHERE CODIGO = 1");
  teste::Executar(b, "ALTER SEQUENCE GEN_COMANDOS_DISPOSITIVOS RESTART WITH 4294967296");
  teste::Executar(b,
                  "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGODISPOSITIVO, RESPOSTACOMANDO, STATUS) VALUES "
                  "(4295954950, 1, 'BHR', 'P')");
  teste::Executar(b,
                  "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGODISPOSITIVO, RESPOSTACOMANDO, STATUS) VALUES "
                  "(4295954951, 1, 'EST', 'P')");

  teste::GravarArquivo(pasta / "RegravadorFirmware.con", teste::TextoConexaoDoPrograma(con, "RegravadorFirmware"));
  TdmPrincipal dm;
  ASSERT_TRUE(dm.RegistrarServidorMQ());
  auto e = std::make_shared<TAVL>(1, "N0000001", "00", "AVL");
  TAtualizadorFirmware::TParametros p;
  p.Entradas = {e};
  p.AVL30 = true;
  p.BaixarTelemetria = true;
  p.ChecarIgnicao = false;
  std::string imagem(40000, '\0');
  for (size_t i = 0; i < imagem.size(); ++i) imagem[i] = static_cast<char>(i * 5 + 1);
  p.Firmware = imagem;
  p.DataInicio = plataforma::Agora();
  p.DataFim = plataforma::Agora() + 1;
  TTempos t;
  t.PausaPassoAVL = 10ms;
  t.IntervaloBaixa = 200ms;
  t.EsperaStatusBaixa = 200ms;
  auto ag = std::make_shared<TAtualizadorFirmware>(dm, p, t);
  dm.DefinirAtualizador(ag);
  ASSERT_TRUE(teste::Esperar([&] { return e->Status() == stAguardandoHistorico; }, 90s, 20ms))
      << e->DescricaoStatus() << "\n"
      << Logs();
  // The AVL server finishes the downloads' command rows as the unit answers: the history first,
  // then, once the store gave the telemetry download its code, the telemetry.
  teste::Executar(b,
                  "UPDATE COMANDOS_DISPOSITIVOS SET STATUS = 'F', RESULTADO = NULL WHERE CODIGODISPOSITIVO = 1 AND "
                  "RESPOSTACOMANDO = 'BHR'");
  ASSERT_TRUE(teste::Esperar([&] { return e->Status() == stAguardandoTelemetria; }, 90s, 20ms))
      << e->DescricaoStatus() << "\n"
      << Logs();
  teste::Executar(b,
                  "UPDATE COMANDOS_DISPOSITIVOS SET STATUS = 'F', RESULTADO = NULL WHERE CODIGODISPOSITIVO = 1 AND "
                  "RESPOSTACOMANDO = 'EST'");
  ASSERT_TRUE(teste::Esperar([&] { return !ag->Ativo(); }, 180s, 50ms)) << e->DescricaoStatus() << "\n" << Logs();
  EXPECT_EQ(e->Status(), stOk) << Logs();
  sim.Parar();
  std::lock_guard g(m);
  std::string regiao;
  bool limpou = false, limpouAntes = false;
  for (const auto& [dest, payload] : recebidos) {
    if (dest == 0 && payload == std::string("k\x1B", 2)) limpou = true;
    if (dest == 0 && payload.substr(0, 2) == "k\x07") {
      regiao = payload;
      limpouAntes = limpou;
    }
  }
  ASSERT_FALSE(regiao.empty());
  EXPECT_TRUE(limpouAntes);  // the telemetry memory is cleared before the region
  EXPECT_EQ(regiao.substr(0, 9), std::string("k\x07\x06\x00\x00\x00\x00\x9C\x40", 9));
  EXPECT_EQ(regiao.substr(9), imagem);
  dm.DefinirAtualizador(nullptr);
}

}  // namespace
