// PortaAVL on a private ActiveMQ: a unit's message is acknowledged only once PortaAVL's forward of
// it was confirmed by the broker, so a core that dies with messages it received and has not
// forwarded, and the messages posted while it is down, reach the store's topic once PortaAVL is
// started again (duplicates allowed, losses not).
//
//  - the real program killed with SIGKILL in the middle of a burst;
//  - a core that holds every message it receives in its processing lane (this test program run
//    as "--nucleo-travado <folder>": the device-server core with a processing thread that never
//    finishes its first message), killed with thousands received and none forwarded;
//  - the program killed with two packets of a three-packet download kept in a command thread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "contrato/TunelZoro_Intf.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/avl/DataModulePrincipal.h"
#include "servidores/avl/GPSUtils.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/programa_servidor.h"

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kUnidades = 100;
constexpr int kPosicoes = 6000;

bool Aguardar(const std::function<bool()>& cond, std::chrono::milliseconds limite) {
  return teste::Esperar(cond, limite);
}

std::string Serie(int i) { return "A" + std::to_string(1000000 + i % kUnidades); }

// Position i: unit i % 100 at minute i / 100 of 01/05/2024 10:00, so (serial, time) tells it.
std::string Periodico(int i) {
  std::string p = HexParaBytes("5B62");
  p += static_cast<char>(10);
  p += static_cast<char>(i / kUnidades);
  p += static_cast<char>(0);
  p += HexParaBytes("010518");
  p += IntParaBytes(27600000 + i, 4) + IntParaBytes(14100000, 4) + HexParaBytes("320307");
  return p;
}

// --- the stuck core (child process) ----------------------------------------------------------------
std::atomic<long> gEmMaos{0};  // messages a processing thread has taken up

class TProcessarTravado : public TProcessar {
public:
  using TProcessar::TProcessar;
  ~TProcessarTravado() override { Parar(); }
  void ProcessarItem(const TItemProcessar&) override {
    ++gEmMaos;
    for (;;) std::this_thread::sleep_for(1s);  // the process is killed meanwhile
  }
};

class TDMTravado : public TDMPrincipal {
public:
  using TDMPrincipal::TDMPrincipal;

protected:
  std::unique_ptr<TProcessar> CriarThreadProcessar(std::shared_ptr<TFilaProcessar> fila) override {
    return std::make_unique<TProcessarTravado>(*this, std::move(fila));
  }
};

// Runs the core on the settings of `pasta` and writes to <pasta>/recebidas, every 50 ms, how many
// unit messages it holds (received, not forwarded). Never returns.
[[noreturn]] void NucleoTravado(const std::filesystem::path& pasta) {
  DBDispositivos_Intf::Registrar();
  TipoGeoReferenciamento_Intf::Registrar();
  TunelZoro_Intf::Registrar();
  plataforma::config::DefinirPastaPrograma(pasta);
  teste::LacoPrincipal laco;
  TOpcoesDM o;
  o.ArquivoDat = pasta / "PortaAVL.dat";
  o.Io = &laco.Io();
  o.TituloAplicacao = "AvlQuorel";
  auto dm = std::make_unique<TDMTravado>(o);
  dm->DataModuleCreate();
  dm->IniciarTimers();
  dm->VerificarThreadProcessar();
  for (;;) {
    size_t n = gEmMaos;
    for (size_t r = 0; r < dm->ThreadsProcessar(); ++r)
      if (auto* t = dm->ThreadProcessar(r)) n += t->Fila()->Tamanho();
    { std::ofstream(pasta / "recebidas.tmp") << n; }
    std::filesystem::rename(pasta / "recebidas.tmp", pasta / "recebidas");
    std::this_thread::sleep_for(50ms);
  }
}

// --- the test --------------------------------------------------------------------------------------
class PortaAVLDuravel : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("portaavl_duravel");
    broker = std::make_unique<teste::BrokerPrivado>("portaavl_duravel_amq");
    porta = broker->Porta();
    const auto cred = broker->Credenciais();
    login = cred.login;
    senha = cred.senha;
    std::filesystem::create_directories(pasta / "avl");
    {
      plataforma::config::ArquivoIni dat(pasta / "avl" / "PortaAVL.dat");
      dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
      dat.GravarInteiro("ActiveMQ", "Porta", porta);
      dat.GravarTexto("ActiveMQ", "Login", login);
      teste::ObedecerAdministracao(dat);
      dat.GravarTexto("ActiveMQ", "Senha", senha);
      dat.GravarTexto("ActiveMQ", "Identificador", "AvlDuravel");  // the durable subscription's name
      dat.GravarTexto("ActiveMQ", "LogLevel", "stError");
      dat.GravarTexto("Log", "Level", "stError");
      dat.GravarInteiro("Configuracao", "ThreadsProcessar", 2);
      dat.Salvar();  // AssinaturaDuravel left to the default (on)
    }
    leitor.Conectar("127.0.0.1", porta, login, senha);
    leitor.Inscrever("/topic/norvale.DBDispositivos", 5s);
    escritor.Conectar("127.0.0.1", porta, login, senha);
    receptor = std::thread([this] { Receber(); });
  }
  void TearDown() override {
    Parar(SIGTERM);
    parar = true;
    if (receptor.joinable()) receptor.join();
    broker.reset();
  }

  // The program, or this test program as the stuck core.
  void Iniciar(bool travado = false) {
    ASSERT_EQ(pid, -1);
    const std::string exe = travado ? std::filesystem::read_symlink("/proc/self/exe").string() : PORTAAVL_EXE;
    const std::string dir = (pasta / "avl").string();
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int nulo = ::open("/dev/null", O_WRONLY);
      ::dup2(nulo, 1);
      ::dup2(nulo, 2);
      if (travado)
        execl(exe.c_str(), exe.c_str(), "--nucleo-travado", dir.c_str(), static_cast<char*>(nullptr));
      else
        execl(exe.c_str(), exe.c_str(), "--foreground", "--config-dir", dir.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  void Parar(int sinal) {
    if (pid <= 0) return;
    kill(pid, sinal);
    if (teste::Esperar([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 30s, 100ms)) {
      pid = -1;
      return;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  // As the tunnel posts a unit's message: persistent.
  void Publicar(int i) {
    const Json corpo{{"IDThread", 7},      {"NumeroSerieAVL", Serie(i)},
                     {"Periferico", 0},    {"Mensagem", plataforma::Cp1252ParaUtf8(Periodico(i))},
                     {"CodigoComando", 0}, {"TunelOrigem", "00"}};
    escritor.Enviar(
        "/topic/norvale.AvlQuorel",
        {{"persistent", "true"}, {"Sender", "Tunel1"}, {"Funcao", "Processar"}, {"TopicoResposta", "TunelQuorel"}},
        corpo.dump());
  }
  // As the tunnel posts packet `atual` of a three-packet download of unit 1.
  void PublicarPacote(int atual, const std::string& dados) {
    const Json corpo{{"IDThread", 7},
                     {"NumeroSerie", Serie(1)},
                     {"NumeroSerieMobile", ""},
                     {"Periferico", 0},
                     {"Mensagem", plataforma::Cp1252ParaUtf8(dados)},
                     {"Informacao", std::to_string(atual) + " de 3"},
                     {"CodigoComando", 0},
                     {"TunelOrigem", "00"}};
    escritor.Enviar(
        "/topic/norvale.AvlQuorel",
        {{"persistent", "true"}, {"Sender", "Tunel1"}, {"Funcao", "Acumular"}, {"TopicoResposta", "TunelQuorel"}},
        corpo.dump());
  }
  // PortaAVL up with its durable subscription registered: a position went through.
  void AguardarPrimeiraPosicao() {
    ASSERT_TRUE(Aguardar(
        [&] {
          Publicar(0);
          return Aguardar([&] { return Distintas() > 0; }, 500ms);
        },
        60s));
  }
  size_t Distintas() {
    std::lock_guard g(trava);
    return vistas.size();
  }
  // What the stuck core holds.
  long Retidas() {
    std::ifstream in(pasta / "avl" / "recebidas");
    long n = 0;
    in >> n;
    return n;
  }
  void ConferirTodas() {
    EXPECT_TRUE(Aguardar([&] { return Distintas() >= static_cast<size_t>(kPosicoes); }, 120s))
        << Distintas() << " of " << kPosicoes << " positions reached the store's topic";
    std::printf("distinct positions %zu of %d, forwards received %ld\n", Distintas(), kPosicoes, recebidas.load());
  }

  std::filesystem::path pasta;
  std::unique_ptr<teste::BrokerPrivado> broker;
  int porta = 0;
  std::string login, senha;
  pid_t pid = -1;
  std::mutex trava;
  std::set<std::pair<std::string, long long>> vistas;  // (serial, GMT second) of each position
  std::atomic<long> recebidas{0};
  std::vector<int> alarmes;  // the serials of the alarm downloads forwarded, in order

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
      if (c.is_discarded()) continue;
      if (q->Cabecalho("Funcao") == "InserirBaixaAlarmes") {
        std::lock_guard g(trava);
        for (const auto& a : c["ListaAlarmes"]) alarmes.push_back(a["Serial_Sincronizacao"].get<int>());
        continue;
      }
      if (q->Cabecalho("Funcao") != "InformarDadosPeriodico") continue;
      const long long segundo = std::llround(c["Posicao"]["DataHoraGMT"].get<double>() * 86400.0);
      std::lock_guard g(trava);
      vistas.emplace(c["NumeroSerie"].get<std::string>(), segundo);
      ++recebidas;
    }
  }

  plataforma::stomp::ClienteStomp leitor, escritor;
  std::thread receptor;
  std::atomic<bool> parar{false};
};

}  // namespace

TEST_F(PortaAVLDuravel, MortoNoMeioDeUmaRajadaEReiniciadoNenhumaPosicaoSePerde) {
  Iniciar();
  AguardarPrimeiraPosicao();
  // The first half as a burst, killed while it goes through; the second half posted while down.
  std::atomic<int> publicadas{1};
  std::thread rajada([&] {
    for (int i = 1; i < kPosicoes / 2; ++i) {
      Publicar(i);
      publicadas = i + 1;
    }
  });
  ASSERT_TRUE(Aguardar([&] { return recebidas >= 1000; }, 60s));
  Parar(SIGKILL);
  const long naMorte = recebidas;
  rajada.join();
  std::printf("at the kill: %d posted, %ld forwarded\n", publicadas.load(), naMorte);
  for (int i = kPosicoes / 2; i < kPosicoes; ++i) Publicar(i);
  Iniciar();
  ConferirTodas();
}

TEST_F(PortaAVLDuravel, NucleoMortoComMensagensRecebidasENaoEncaminhadas) {
  Iniciar();  // the program registers the durable subscription, then stops
  AguardarPrimeiraPosicao();
  Parar(SIGTERM);
  Iniciar(true);
  for (int i = 1; i < kPosicoes / 2; ++i) Publicar(i);
  ASSERT_TRUE(Aguardar([&] { return Retidas() >= kPosicoes / 2 - 100; }, 60s)) << Retidas();
  Parar(SIGKILL);
  std::printf("the stuck core held %ld messages, %ld forwards seen\n", Retidas(), recebidas.load());
  EXPECT_EQ(Distintas(), 1u);  // nothing but the first position went through
  for (int i = kPosicoes / 2; i < kPosicoes; ++i) Publicar(i);
  Iniciar();
  ConferirTodas();
}

namespace {
// One alarm record of an alarm download (code 102), its synchronization serial first.
std::string RegistroAlarme(int serial) {
  std::string corpo = IntParaBytes(serial, 2);
  corpo += HexParaBytes("0C223801051800000001000000023C040511");
  corpo += HexParaBytes(
      "0002010200"
      "00");
  return std::string(1, '\0') + static_cast<char>(corpo.size()) + corpo;
}
}  // namespace

// A unit's spontaneous alarm download comes in three packets that the server keeps in a command
// thread until the last one is there (here a replica's, which waits for them however long they
// take). The server killed with two of them kept, the third posted while it is down: once it is
// started again the broker delivers the first two again, since nothing was made of them yet,
// and the whole download reaches the store.
TEST_F(PortaAVLDuravel, PacotesGuardadosDeUmaBaixaVoltamDepoisDeUmSIGKILL) {
  {
    plataforma::config::ArquivoIni dat(pasta / "avl" / "PortaAVL.dat");
    dat.GravarTexto("Configuracao", "Replicado", "True");
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.GravarTexto("ActiveMQ", "LogLevel", "stDebug");
    dat.Salvar();
  }
  // The reader's acknowledgements, as its log says ("ACK n [first .. last] - pendentes: p").
  auto Confirmacoes = [&] {
    std::vector<std::string> r;
    std::error_code ec;
    for (const auto& f : std::filesystem::recursive_directory_iterator(pasta / "avl" / "Logs" / "ActiveMQ", ec)) {
      if (!f.is_regular_file()) continue;
      std::ifstream in(f.path(), std::ios::binary);
      for (std::string linha; std::getline(in, linha);)
        if (linha.find(": ACK ") != std::string::npos && linha.find("pendentes:") != std::string::npos)
          r.push_back(linha);
    }
    return r;
  };
  // The packets a command thread took in, as its log says.
  auto guardados = [&] {
    int n = 0;
    std::error_code ec;
    for (const auto& f : std::filesystem::recursive_directory_iterator(pasta / "avl" / "Logs", ec)) {
      if (!f.is_regular_file()) continue;
      std::ifstream in(f.path(), std::ios::binary);
      for (std::string linha; std::getline(in, linha);)
        n += linha.find("INSERIR Identificador Comando = 246") != std::string::npos;
    }
    return n;
  };
  Iniciar();
  AguardarPrimeiraPosicao();
  PublicarPacote(1, HexParaBytes("5B660000") + RegistroAlarme(7));
  PublicarPacote(2, RegistroAlarme(8));
  ASSERT_TRUE(Aguardar([&] { return guardados() == 2; }, 30s));
  // A position after them comes through and is acknowledged; the packets stay pending with the
  // thread (the reader's log: at least two pending in every acknowledgement from then on).
  const size_t antes = Confirmacoes().size();
  Publicar(1);
  auto pendentes = [&] {
    std::vector<int> r;
    const auto linhas = Confirmacoes();
    for (size_t i = antes; i < linhas.size(); ++i)
      r.push_back(std::atoi(linhas[i].c_str() + linhas[i].rfind("pendentes:") + 10));
    return r;
  };
  ASSERT_TRUE(Aguardar(
      [&] {
        const auto p = pendentes();
        return Distintas() >= 2 && std::any_of(p.begin(), p.end(), [](int n) { return n <= 2; });
      },
      30s));
  for (int n : pendentes()) EXPECT_GE(n, 2) << "a kept packet was acknowledged";
  Parar(SIGKILL);
  {
    std::lock_guard g(trava);
    ASSERT_TRUE(alarmes.empty());
  }
  PublicarPacote(3, RegistroAlarme(9));
  Iniciar();
  ASSERT_TRUE(Aguardar(
      [&] {
        std::lock_guard g(trava);
        return !alarmes.empty();
      },
      60s));
  std::lock_guard g(trava);
  EXPECT_EQ(alarmes, (std::vector<int>{7, 8, 9}));
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--nucleo-travado") NucleoTravado(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
