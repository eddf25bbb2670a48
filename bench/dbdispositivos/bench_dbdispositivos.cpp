// Positions/s of the device-data store: "InformarDadosPeriodico" published on a private ActiveMQ
// until every row is committed in RASTREAMENTO_PERIODICO_TEMP, through the Firebird server (TCP)
// and embedded, for 1,000 and 10,000 units; beside it, in the same run and on the same database,
// the layer's raw insert rate (one prepared INSERT per row, one transaction), as bench/bd measures.
#include "bench/comum/logs_bancada.h"
#include "tests/suporte/laco_principal.h"
#include <asio/post.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/bd/banco.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "tests/plataforma/bd/queda_banco.h"
#include "bench/dbdispositivos/suporte_bench.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"

using namespace std::chrono_literals;
using namespace plataforma::bd;
using Relogio = std::chrono::steady_clock;

namespace {

using namespace bench_dbd;

// Broker passes both ports to the script, and Medir gives this one to the store's folder and to
// the sender. All of them must agree or no message reaches the store.
constexpr int kPortaStomp = 61703;
constexpr int kPortaOpenwire = 61706;
// The publisher stands for the AVL server and sends as it does: this many positions to a STOMP
// transaction (its [ActiveMQ] LoteTransacao default); --lote 0 or 1 sends one at a time.
int gLote = kLoteTransacaoEstrada;

// Runs the script through the shell and returns the raw status of std::system, where 0 means
// success. The single quotes keep paths with spaces whole.
int Broker(const std::filesystem::path& amq, const std::string& acao) {
  const std::string cmd = "AMQ_DIR='" + amq.string() + "' AMQ_STOMP_PORT=" + std::to_string(kPortaStomp) +
                          " AMQ_OPENWIRE_PORT=" + std::to_string(kPortaOpenwire) + " '" +
                          (teste::DiretorioFontes() / "scripts" / "broker.sh").string() + "' " + acao +
                          " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

// The layer's raw rate on the position table: one prepared INSERT, one transaction.
double InsercaoCrua(TBancoDados& banco, int linhas, int unidades) {
  // The table starts empty here, as it does for a store round, so both rates are measured on the
  // same footing.
  Executar(banco, "DELETE FROM RASTREAMENTO_PERIODICO_TEMP");
  TTransacao t(banco);
  TComando c(t,
             "INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, "
             "LONGITUDE, LATITUDE, VELOCIDADE, SINALCELULAR, SINALGPS, PARADO, DIRECAO, HODOMETRO, HODOMETRO_SOBRA, "
             "HORIMETRO, TIPO) VALUES (:V, :D, :DH, :GMT, :LON, :LAT, :VEL, :SC, :SG, :P, :DIR, :H, :HS, :HOR, :T)");
  const auto inicio = Relogio::now();
  for (int i = 0; i < linhas; ++i) {
    const int u = i % unidades + 1;
    // Units take turns and the clock moves one second after each full turn, so no unit gets the
    // same time twice. With 1000 units, i = 2500 gives unit 501 at 45000 plus 2 seconds.
    const double gmt = 45000.0 + (i / unidades) / 86400.0;
    c.SetInteger("V", u);
    c.SetInteger("D", u);
    c.SetDateTime("DH", gmt - 0.125);
    c.SetDateTime("GMT", gmt);
    c.SetInteger("LON", -46630000 + i);
    c.SetInteger("LAT", -23550000 - i);
    c.SetInteger("VEL", i % 120);
    c.SetInteger("SC", 20);
    c.SetInteger("SG", 9);
    c.SetString("P", "F");
    c.SetInteger("DIR", i % 360);
    c.SetInteger("H", i);
    c.SetInteger("HS", i % 1000);
    c.SetInteger("HOR", i);
    c.SetString("T", "P");
    c.Executar();
  }
  // The commit is inside the timed span because the store's rate also runs until rows are
  // committed. The DELETE below comes after the clock is read and is not counted.
  t.Commit();
  const double s = std::chrono::duration<double>(Relogio::now() - inicio).count();
  Executar(banco, "DELETE FROM RASTREAMENTO_PERIODICO_TEMP");
  return linhas / s;
}

using teste::LacoPrincipal;

// Resident memory of this process (the store and the publisher), in MB.
double MemoriaResidenteMB() {
  std::ifstream in("/proc/self/status");
  std::string linha;
  // A line such as "VmRSS:  204800 kB" gives 200.0: substr(6) drops the label, and stod skips the
  // blanks and stops at the unit.
  while (std::getline(in, linha))
    if (linha.rfind("VmRSS:", 0) == 0) return std::stod(linha.substr(6)) / 1024.0;
  // Reached when the status file cannot be opened or has no such line; memory then reads as 0
  // rather than failing the run.
  return 0;
}

struct Resultado {
  // Rates in positions/s, one value per measured round. They are filled only without an outage,
  // and the four vectors below only with one.
  std::vector<double> loja, crua, envio;
  // With the database taken away: rows at the end, memory growth over the round's start (MB),
  // longest periodic queue, seconds from the database's return to the last row.
  std::vector<double> linhas, memoria, fila, escoamento;
};

// `queda` > 0: each measured round, the database (`arquivo`, through the server) is shut down as
// publishing starts and brought back `queda` seconds later.
Resultado Medir(const std::filesystem::path& pasta, const std::filesystem::path& amq, const std::string& texto,
                int unidades, int posicoes, int rodadas, int queda = 0, const std::filesystem::path& arquivo = {}) {
  Resultado r;
  dbd::TConfigBanco cb;
  cb.TextoConexao = texto;
  auto banco = dbd::CriarDatabase(cb, nullptr);
  // The units must be in the database before the store starts, since the start below waits until
  // its cache holds exactly this many vehicles.
  AcrescentarUnidades(*banco, unidades);

  PrepararPasta(pasta, texto, amq / "credenciais" / "norvale.ini", kPortaStomp);
  plataforma::config::ArquivoIni cred(amq / "credenciais" / "norvale.ini");

  LacoPrincipal laco;
  auto dm = IniciarGravador(laco, pasta, [&] {
    auto p = dbd::Registro().Periodico();
    return p && p->VeiculosEmCache() == static_cast<size_t>(unidades);
  });

  // Declared ahead of the manager, which gets a pointer to it through the configuration, so that
  // it is destroyed after the manager.
  TNorvaleLogger logRemetente;
  bancada::LogDeBancada(logRemetente);
  TConfigServidoresStomp remetente;
  remetente.Ip = "127.0.0.1";
  remetente.Porta = kPortaStomp;
  remetente.Aplicacao = "AvlQuorel";
  remetente.LoteTransacao = gLote;
  LerConfiguracaoActiveMQ(cred, remetente);
  remetente.LogEscritor = &logRemetente;
  TOpcoesGerente og;
  // Leaves room for a whole round plus 1000 messages: 30000 positions give a limit of 31000.
  og.LimiteFila = static_cast<size_t>(posicoes) + 1000;
  TGerenteComunicacao gerente(og);
  gerente.IniciarGerenciamentoEscrita(remetente);
  // Nothing here checks that the sender is connected; the pause gives it a second before the
  // warm-up round begins.
  std::this_thread::sleep_for(1s);

  for (int rodada = 0; rodada <= rodadas; ++rodada) {  // round 0 warms up and is not counted
    // The end of a round is found by counting rows, so rows left from the previous one would end
    // the wait too early.
    Executar(*banco, "DELETE FROM RASTREAMENTO_PERIODICO_TEMP");
    // All bodies are built before the clock starts, so formatting them does not weigh on the
    // publishing or store rates.
    std::vector<std::string> corpos;
    corpos.reserve(posicoes);
    for (int i = 0; i < posicoes; ++i) {
      // Each round moves one day on, so its times stay clear of the previous round's while a unit
      // has fewer than 86400 positions in a round. With 1000 units, round 2 and i = 2500 give
      // 46002 plus 2 seconds.
      const double gmt = 46000.0 + rodada + (i / unidades) / 86400.0;
      corpos.push_back(fmt::format(
          R"({{"NumeroSerie":"N{:07}","Tecnologia":"10","Parado":false,"Status":false,"PossuiHistorico":false,)"
          R"("Posicao":{{"DataHora":{},"DataHoraGMT":{},"Latitude":{},"Longitude":{},"Velocidade":{},)"
          R"("Hodometro":{},"Tipo":"P"}}}})",
          i % unidades + 1, gmt - 0.125, gmt, -23550000 - i, -46630000 + i, i % 120, i));
    }
    // The warm-up round never loses the database, so the outage always hits a store that has
    // already worked through one round.
    const bool comQueda = queda > 0 && rodada > 0;
    std::unique_ptr<teste_bd::TBancoFora> fora;
    // The threads below hold references to these variables, which are therefore declared before
    // them and outlive them.
    std::atomic<bool> fimRodada{false};
    std::atomic<double> picoMemoria{0};
    std::atomic<size_t> picoFila{0};
    Relogio::time_point volta{};
    // Taken after the bodies are built, so their memory is part of the baseline and not of the
    // reported growth.
    const double memoriaInicial = MemoriaResidenteMB();
    std::jthread amostras;
    if (comQueda) {
      banco.reset();  // killed with the database anyway
      fora = std::make_unique<teste_bd::TBancoFora>(arquivo);
      amostras = std::jthread([&] {
        while (!fimRodada) {
          // The load, the comparison and the store are separate steps, which is enough because
          // this thread is the only writer of both peaks.
          picoMemoria = std::max(picoMemoria.load(), MemoriaResidenteMB());
          if (auto p = dbd::Registro().Periodico()) picoFila = std::max(picoFila.load(), p->NaFila());
          std::this_thread::sleep_for(100ms);
        }
      });
    }
    // With an outage, the database is already down at this point, so even the first message is
    // published without it.
    const auto inicio = Relogio::now();
    std::jthread religar;
    if (comQueda)
      religar = std::jthread([&] {
        // The wait runs beside the publishing loop, so messages keep coming during the outage.
        // Destroying the TBancoFora object brings the database back, and only then is the return
        // time taken.
        std::this_thread::sleep_for(std::chrono::seconds(queda));
        fora.reset();
        volta = Relogio::now();
      });
    for (auto& c : corpos) {
      // A send that throws is repeated with the same body after 5 ms, with no limit on attempts,
      // so no position is skipped. The waiting counts in the publishing time.
      for (;;) {
        try {
          gerente.EnviarMensagemServidores("", "DBDispositivos", "InformarDadosPeriodico", c);
          break;
        } catch (const std::exception&) {
          std::this_thread::sleep_for(5ms);
        }
      }
    }
    const double enviado = std::chrono::duration<double>(Relogio::now() - inicio).count();
    if (comQueda) {
      // The join comes first for two reasons: the database must be back before the new connection
      // is made, and volta, written by that thread, may be read only after it has ended.
      religar.join();
      banco = dbd::CriarDatabase(cb, nullptr);
    }
    const auto limite = Relogio::now() + 300s;
    int64_t linhas = 0;
    // Firebird shows the rows of other transactions only once committed, so this count follows the
    // store's commits. If 300 s pass first, the loop ends with the smaller count, which an outage
    // round records.
    while ((linhas = Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP")) < posicoes &&
           Relogio::now() < limite)
      std::this_thread::sleep_for(20ms);
    const double total = std::chrono::duration<double>(Relogio::now() - inicio).count();
    if (comQueda) {
      // The sampling thread ends only when it sees this flag, so it must be set before the join,
      // which would otherwise never return.
      fimRodada = true;
      amostras.join();
      r.linhas.push_back(static_cast<double>(linhas));
      r.memoria.push_back(picoMemoria - memoriaInicial);
      r.fila.push_back(static_cast<double>(picoFila));
      r.escoamento.push_back(std::chrono::duration<double>(Relogio::now() - volta).count());
      continue;
    }
    if (rodada > 0) {
      r.loja.push_back(posicoes / total);
      r.envio.push_back(posicoes / enviado);
      // Runs once the round's wait is over, so the raw insert does not compete with the store for
      // the same table.
      r.crua.push_back(InsercaoCrua(*banco, posicoes, unidades));
    }
  }
  gerente.Encerrar();
  std::promise<void> feito;
  // Parar runs on the loop's own thread. The wait below is needed because the posted function
  // refers to dm and feito, which must still exist when it runs.
  asio::post(laco.Io(), [&] {
    dm->Parar();
    feito.set_value();
  });
  feito.get_future().wait();
  dm.reset();
  // The program folder is held outside this function, so it is cleared here before the next case
  // sets up its own.
  plataforma::config::DefinirPastaPrograma({});
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int posicoes = 30000, rodadas = 3, queda = 0;
  std::string alvo = "ambos";
  std::vector<int> frotas = {1000, 10000};
  // Arguments are read as name and value pairs. "--unidades 500" replaces both default fleets with
  // a single one.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--posicoes")
      posicoes = std::stoi(v);
    else if (a == "--rodadas")
      rodadas = std::stoi(v);
    else if (a == "--alvo")
      alvo = v;
    else if (a == "--unidades")
      frotas = {std::stoi(v)};
    else if (a == "--queda")
      queda = std::stoi(v);
    else if (a == "--lote")
      gLote = std::stoi(v);
    else {
      std::fprintf(stderr,
                   "usage: bench_dbdispositivos [--posicoes N] [--rodadas R] [--alvo tcp|embarcado|ambos] "
                   "[--unidades U] [--queda S] [--lote N]\n");
      return 2;
    }
  }
  DBDispositivos_Intf::Registrar();
  ServidorDataBase_Intf::Registrar();
  TipoGeoReferenciamento_Intf::Registrar();
  const auto raiz = teste::PastaTemporaria("bench_dbd");
  const auto amq = raiz / "amq";
  bool ok = false;
  // The ports are fixed, so a start may fail while they are still taken. Ten tries, each failure
  // followed by 2 s, add up to 20 s of waiting at most.
  for (int i = 0; i < 10 && !ok; ++i) {
    ok = Broker(amq, "start") == 0;
    if (!ok) std::this_thread::sleep_for(2s);
  }
  if (!ok) {
    std::fprintf(stderr, "private broker did not start\n");
    return 1;
  }
  std::printf(
      "%d positions per round, %d rounds (after one unmeasured), published in transactions of %d; positions/s\n",
      posicoes, rodadas, gLote);
  int caso = 0;
  for (const std::string nome : {"tcp", "embarcado"}) {
    if (alvo != "ambos" && alvo != nome) continue;
    if (queda > 0 && nome != "tcp") continue;  // only a database behind the server can be taken away
    for (int unidades : frotas) {
      // The case number keeps folders and databases apart: both targets with both default fleets
      // give c1 to c4 and bench_dbd_1 to bench_dbd_4.
      const auto pasta = raiz / fmt::format("c{}", ++caso);
      std::filesystem::create_directories(pasta);
      std::string texto;
      std::filesystem::path arquivo;
      if (nome == "tcp") {
        const auto f = teste::NovoBancoServidor(fmt::format("bench_dbd_{}", caso));
        // Set only for the server target; the outage needs the file's path to take this database
        // away and bring it back.
        arquivo = f;
        if (std::system(("'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() +
                         "' seed '127.0.0.1:" + f.string() + "' >/dev/null 2>&1")
                            .c_str()) != 0) {
          std::fprintf(stderr, "seeding %s failed\n", f.c_str());
          // The broker is started by a script and does not end with this process, so this early
          // exit has to stop it too.
          Broker(amq, "stop");
          return 1;
        }
        texto = teste::TextoConexaoTcp(f);
      } else {
        const auto f = teste::NovoBancoEmbarcado(fmt::format("bench_dbd_{}", caso));
        if (std::system(("'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() + "' seed '" +
                         f.string() + "' >/dev/null 2>&1")
                            .c_str()) != 0) {
          std::fprintf(stderr, "seeding %s failed\n", f.c_str());
          Broker(amq, "stop");
          return 1;
        }
        texto = teste::TextoConexaoEmbarcado(f);
      }
      const Resultado r = Medir(pasta, amq, texto, unidades, posicoes, rodadas, queda, arquivo);
      // An outage round fills no rates, so this mode prints its own four lists and skips the
      // medians below.
      if (queda > 0) {
        std::printf(
            "%-9s %5d units, database away %d s from the first publish: rows %s of %d; memory growth "
            "[%s] MB; longest periodic queue [%s]; last row %s s after the database was back\n",
            nome.c_str(), unidades, queda, Lista(r.linhas).c_str(), posicoes, Lista(r.memoria).c_str(),
            Lista(r.fila).c_str(), Lista(r.escoamento).c_str());
        std::fflush(stdout);
        continue;
      }
      const double ml = Mediana(r.loja), mc = Mediana(r.crua);
      std::printf(
          "%-9s %5d units: store median %7.0f [%s]  raw insert median %7.0f [%s]  store/raw %.2f  "
          "(publishing alone: median %.0f/s)\n",
          nome.c_str(), unidades, ml, Lista(r.loja).c_str(), mc, Lista(r.crua).c_str(), ml / mc, Mediana(r.envio));
      std::fflush(stdout);
    }
  }
  Broker(amq, "stop");
  return 0;
}
