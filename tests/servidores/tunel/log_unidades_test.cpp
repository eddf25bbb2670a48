// The units' day logs: the writer on its own (line form, days, old days, the bounded set of open
// files) and the real tunnel with simulated units writing them over loopback.
#include <gtest/gtest.h>

#include <asio.hpp>

#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include "ferramentas/simulador/simulador.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/tunel/conexoes.h"
#include "servidores/tunel/envio.h"
#include "servidores/tunel/log_unidades.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"

using namespace tunel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Tests the day logs at two levels: TLogDiarioUnidades alone under a clock the test moves, then a
// real TServidorTunel writing through it. The fixture builds logger, writer, sender and server in
// that order, since the later ones use the earlier, and takes them down from the server back.
// Units are either simulated in bulk or played by hand on a socket, where the exact bytes matter.
// The files are then read back with Linhas, and Texto checks and removes the time stamp. The last
// test rebuilds the server without the writer.
std::vector<std::string> Linhas(const fs::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  std::vector<std::string> r;
  std::string l;
  while (std::getline(f, l)) {
    // getline cuts at the line feed and leaves the carriage return of the CRLF ending, which would
    // spoil the comparisons.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.push_back(l);
  }
  return r;
}

// The text after the time stamp, which must have the reader's form.
std::string Texto(const std::string& linha) {
  static const std::regex carimbo(R"(^\d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\d\d\d : )");
  EXPECT_TRUE(std::regex_search(linha, carimbo)) << linha;
  // The stamp takes 24 characters: 8 for the date, a space, 12 for the time and 3 for the
  // separator. The size test keeps substr from throwing on a shorter line.
  return linha.size() > 24 ? linha.substr(24) : std::string();
}

// A clock set by the test. The date is a count of days, so adding 1 to agora gives the same time
// on the next day.
struct Relogio {
  std::mutex m;
  double agora = plataforma::CodificarDataHora(2026, 12, 17, 10, 30, 5);
  double operator()() {
    std::lock_guard g(m);
    return agora;
  }
};

TEST(LogDiarioUnidades, LinhasPorUnidadeEDiaEmArquivosLimitadosELimpezaDeDiasAntigos) {
  const fs::path pasta = teste::PastaTemporaria("log_unidades");
  auto relogio = std::make_shared<Relogio>();
  // An old file of a unit, and one of another kind in its folder that is not the writer's.
  fs::create_directories(pasta / "N0000001");
  std::ofstream(pasta / "N0000001" / "avl_N0000001_261001.log") << "velho\r\n";
  std::ofstream(pasta / "N0000001" / "avl_N0000001_261201.log") << "recente\r\n";
  std::ofstream(pasta / "N0000001" / "avl_N0000001proc_261001.log") << "outro\r\n";
  {
    // The 3 is the limit on open files and the 60 the number of days kept. On 18 December the file
    // of 1 October is 78 days old and goes, while that of 1 December is 17 days old and stays.
    TLogDiarioUnidades log(pasta, 3, 60, [relogio] { return (*relogio)(); });
    // Ten units in turn, twice: at most 3 files open, and a file closed early is appended to.
    for (int volta = 0; volta < 2; ++volta)
      for (int i = 1; i <= 10; ++i) {
        log.Adicionar(simulador::Serial("N", i), "linha " + std::to_string(volta) + " ção");
        EXPECT_LE(log.ArquivosAbertos(), 3u);
      }
    EXPECT_LE(log.MaximoObservado(), 3u);
    // Next day: a new file; the serial never leaves the logs folder.
    relogio->agora += 1;
    log.Adicionar("N0000001", "amanhã");
    log.Adicionar("../../x_fora_dos_logs", "fora");
  }
  // The writer was destroyed at the end of the block above, so the files are read after it has
  // finished with them.
  for (int i = 1; i <= 10; ++i) {
    const std::string s = simulador::Serial("N", i);
    auto l = Linhas(pasta / s / ("avl_" + s + "_261217.log"));
    // One line from each round. Ten units share three open files, so each file was closed between
    // its two lines; a reopening that truncated it would leave only one.
    ASSERT_EQ(l.size(), 2u) << s;
    // Each accented letter must be a single byte in the file, E7 and E3, although the text was
    // passed in as UTF-8.
    EXPECT_EQ(l[0], "17/12/26 10:30:05.000 : linha 0 \xE7\xE3o");  // Windows-1252
    EXPECT_EQ(Texto(l[1]), "linha 1 \xE7\xE3o");
  }
  EXPECT_EQ(Linhas(pasta / "N0000001" / "avl_N0000001_261218.log").size(), 1u);
  EXPECT_FALSE(fs::exists(pasta / "N0000001" / "avl_N0000001_261001.log"));  // 78 days old
  EXPECT_TRUE(fs::exists(pasta / "N0000001" / "avl_N0000001_261201.log"));
  // It is as old as the deleted file, but its name has more after the serial, so the cleaning must
  // match the exact name and not just its beginning.
  EXPECT_TRUE(fs::exists(pasta / "N0000001" / "avl_N0000001proc_261001.log"));
  // The six characters of "../../" each become an underscore, in the folder's name and in the
  // file's.
  EXPECT_TRUE(fs::exists(pasta / "______x_fora_dos_logs" / "avl_______x_fora_dos_logs_261218.log"));
  EXPECT_FALSE(fs::exists(pasta.parent_path().parent_path() / "x_fora_dos_logs"));
}

// A publisher that is always connected and discards what it gets, so the sender runs without a
// broker.
class Nulo : public IPublicador {
public:
  bool Conectado() override { return true; }
  void Publicar(const std::string&, const std::string&, const std::string&) override {}
};

class LogUnidadesTunel : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("tunel_log_unidades");
    // This setting is shared by the whole process, which is why TearDown clears it for the tests
    // that follow.
    plataforma::config::DefinirPastaPrograma(pasta);
    log = std::make_unique<TNorvaleLogger>();
    log->SetDiretorio("Logs\\");
    log->SetLogLevel(stError);
    log->SetMultiThread(true);
    logUnidades = std::make_unique<TLogDiarioUnidades>(pasta / "Logs", 64, 60);
    TOpcoesEnvio oe;
    oe.PastaBuffer = pasta / "buffer";
    oe.Ciclo = 10ms;
    oe.DelayBuffer = 0ms;
    envio = std::make_unique<TAVLThreadEnvio>(publicador, oe, log.get());
    TOpcoesServidor os;
    // With port 0 the system picks a free one; the tests ask for it with PortaLocal.
    os.Porta = 0;
    os.Endereco = "127.0.0.1";
    os.Threads = 2;
    for (int i = 0; i < 8; ++i) os.Token[i] = static_cast<uint8_t>(0xA0 + i);
    // Only a pointer is handed over: the fixture keeps ownership, and the writer must outlive the
    // server.
    os.LogUnidades = logUnidades.get();
    servidor = std::make_unique<TServidorTunel>(os, *envio, log.get());
    servidor->Iniciar();
  }
  void TearDown() override {
    // The server goes first because it uses the sender, the writer and the logger; destroying one
    // of those earlier would leave it with a dangling pointer or reference.
    servidor.reset();
    envio.reset();
    logUnidades.reset();
    log.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  fs::path ArquivoHoje(const std::string& serial) { return logUnidades->Arquivo(serial, plataforma::Agora()); }

  fs::path pasta;
  Nulo publicador;
  std::unique_ptr<TNorvaleLogger> log;
  std::unique_ptr<TLogDiarioUnidades> logUnidades;
  std::unique_ptr<TAVLThreadEnvio> envio;
  std::unique_ptr<TServidorTunel> servidor;
};

TEST_F(LogUnidadesTunel, MilUnidadesSimuladasCadaUmaComSeuArquivoDoDiaSobOLimiteDeArquivos) {
  simulador::TOpcoes so;
  so.Porta = servidor->PortaLocal();
  so.Quantidade = 1000;
  so.Intervalo = 300ms;
  so.IntervaloPing = 60s;
  so.PeriodoPing = 5;
  so.Threads = 2;
  simulador::TSimulador sim(so);
  sim.Iniciar();
  // Every unit's file holds its login and at least two positions.
  auto completo = [&](const std::string& serial) {
    int posicoes = 0;
    for (auto& l : Linhas(ArquivoHoje(serial)))
      if (l.find(" 1/1 (5B62") != std::string::npos) ++posicoes;
    return posicoes >= 2;
  };
  ASSERT_TRUE(teste::Esperar(
      [&] {
        for (int i = 1; i <= 1000; ++i)
          if (!completo(simulador::Serial("N", i))) return false;
        return true;
      },
      120s, 200ms));
  sim.Parar();
  EXPECT_LE(logUnidades->MaximoObservado(), 64u);
  // The groups capture the six-digit id, the payload size in hexadecimal and the payload itself.
  static const std::regex in(R"(^IN \(([0-9A-F]{6}) 00 01 ([0-9A-F]{4})\) 1/1 \(([0-9A-F]*)\)$)");
  // Steps of 37 sample 28 units, from 1 to exactly 1000.
  for (int i = 1; i <= 1000; i += 37) {
    const std::string serial = simulador::Serial("N", i);
    auto l = Linhas(ArquivoHoje(serial));
    ASSERT_GE(l.size(), 3u);
    std::smatch m;
    const std::string login = Texto(l[0]);
    ASSERT_TRUE(std::regex_match(login, m, in)) << login;
    EXPECT_EQ(m[3].str(), Hex(simulador::RegistroLogin(serial, 5)));
    EXPECT_EQ(std::stoul(m[2].str(), nullptr, 16), simulador::RegistroLogin(serial, 5).size());
    EXPECT_EQ(Texto(l[1]), "IP = 127.0.0.1");
    // The login answer: the token never shows.
    EXPECT_TRUE(
        std::regex_match(Texto(l[2]), std::regex(R"(^OUT\([0-9A-F]{6} 01 00 0008\) 1/1>\(\*{16}[0-9A-F]{12}\)$)")))
        << l[2];
    for (size_t k = 3; k < l.size(); ++k) {
      const std::string t = Texto(l[k]);
      // Other kinds of line may be mixed in after the login; only received records carry the size
      // checked here.
      if (t.rfind("IN ", 0) != 0) continue;
      ASSERT_TRUE(std::regex_match(t, m, in)) << t;
      // Two digits per byte: a size of 0002 goes with four digits, such as 5B5B.
      EXPECT_EQ(m[3].str().size(), 2 * std::stoul(m[2].str(), nullptr, 16));
    }
  }
}

TEST_F(LogUnidadesTunel, PayloadDoQuadroEmHexaComSuasPartesEComandoEscritoComoOUT) {
  asio::io_context io;
  asio::ip::tcp::socket s(io);
  s.connect({asio::ip::make_address("127.0.0.1"), servidor->PortaLocal()});
  asio::write(s, asio::buffer(simulador::Quadro(0, 1, simulador::RegistroLogin("T0000001", 0))));
  // The answer has 5 bytes of header, the 8 of the token and 6 more. The log shows the token as 16
  // asterisks and the last six, from r + 13, in hexadecimal.
  char r[19];
  asio::read(s, asio::buffer(r));
  asio::write(s, asio::buffer(simulador::Quadro(0, 1, "[[")));
  std::string longo = "[b";
  // With the two bytes of "[b" this makes 1500 bytes, 05DC in the log. The cycle of 251 values
  // does not line up with the cuts, so parts out of order would be noticed.
  for (int i = 0; i < 1498; ++i) longo.push_back(static_cast<char>(i % 251));
  // A record, a ping and another record go out in one write, so the tunnel has to separate them
  // itself. The explicit length 4 keeps the zero byte, which would otherwise end the string.
  asio::write(
      s, asio::buffer(simulador::Quadro(12, 1, std::string("[a\x00\xFF", 4)) + "P" + simulador::Quadro(0, 1, longo)));
  // Nine lines are the login's three, the two short records, the ping and the three parts. Waiting
  // for them fixes the place of the command's line after them.
  ASSERT_TRUE(teste::Esperar([&] { return Linhas(ArquivoHoje("T0000001")).size() >= 9; }, 10s));
  // A command written to the unit.
  std::thread comando([&] { servidor->getConexao("T0000001")->Escrever(std::string("kB\x01\x02", 4), 0, 77); });
  // The 4 bytes of the command come with a 5-byte header. Escrever runs on its own thread, so the
  // test can read the command and answer it meanwhile.
  char q[9];
  asio::read(s, asio::buffer(q));
  asio::write(s, asio::buffer(simulador::Quadro(0, 1, "[[")));
  comando.join();
  s.close();
  // The disconnection is the last line written for this connection, so once it is there the file
  // can be compared.
  ASSERT_TRUE(teste::Esperar(
      [&] {
        auto l = Linhas(ArquivoHoje("T0000001"));
        return !l.empty() && l.back().find("Equipamento desconectado") != std::string::npos;
      },
      10s));
  std::vector<std::string> t;
  for (auto& l : Linhas(ArquivoHoje("T0000001"))) t.push_back(Texto(l));
  ASSERT_GE(t.size(), 11u);
  // The tunnel chooses the id, so it is taken from the first line, right after "IN (".
  const std::string id = t[0].substr(4, 6);
  // The 3000 digits of the long record are split at 1090, giving parts of 1090, 1090 and 820
  // digits.
  const std::string h = Hex(longo);
  const std::vector<std::string> esperado = {
      "IN (" + id + " 00 01 0010) 1/1 (" + Hex(simulador::RegistroLogin("T0000001", 0)) + ")",
      "IP = 127.0.0.1",
      "OUT(" + id + " 01 00 0008) 1/1>(" + std::string(16, '*') + Hex(std::string(r + 13, 6)) + ")",
      "IN (" + id + " 00 01 0002) 1/1 (5B5B)",
      "IN (" + id + " 0C 01 0004) 1/1 (5B6100FF)",
      "(" + id + " ) PING",
      "IN (" + id + " 00 01 05DC) 1/3 (" + h.substr(0, 1090) + ")",
      "IN (" + id + " 00 01 05DC) 2/3 (" + h.substr(1090, 1090) + ")",
      "IN (" + id + " 00 01 05DC) 3/3 (" + h.substr(2180) + ")",
      "OUT(" + id + " 01 00 0004) 1/1>(6B420102)",
      "IN (" + id + " 00 01 0002) 1/1 (5B5B)",
  };
  for (size_t i = 0; i < esperado.size(); ++i) EXPECT_EQ(t[i], esperado[i]) << i;
}

TEST_F(LogUnidadesTunel, SemOEscritorNenhumArquivoDeUnidade) {
  // The fixture's server, which has the writer, is stopped before another is built with
  // LogUnidades left unset.
  servidor.reset();
  TOpcoesServidor os;
  os.Porta = 0;
  os.Endereco = "127.0.0.1";
  os.Threads = 1;
  servidor = std::make_unique<TServidorTunel>(os, *envio, log.get());
  servidor->Iniciar();
  simulador::TOpcoes so;
  so.Porta = servidor->PortaLocal();
  so.Quantidade = 3;
  so.Intervalo = 50ms;
  simulador::TSimulador sim(so);
  sim.Iniciar();
  // Positions must really have arrived first; without them the missing folder would prove nothing.
  ASSERT_TRUE(teste::Esperar([&] { return sim.Contadores().Posicoes.load() >= 6; }, 10s));
  sim.Parar();
  EXPECT_FALSE(fs::exists(pasta / "Logs" / "N0000001"));
}

}  // namespace
