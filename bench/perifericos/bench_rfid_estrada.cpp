// The whole RFID road at fleet size, beside the store alone, in the same run:
//  1. road: simulated units (one RFID reader each, a card event per unit every `intervalo` ms) ->
//     EnlaceTunel -> PortaRFID -> the real device-data store -> RFID_EVENTOS rows in a Firebird
//     database served over loopback; events/s = rows / (first frame sent .. last row seen);
//  2. store alone: the very "InserirEventoRFID" messages PortaRFID sent in (1), captured off the
//     broker, posted again straight to "DBDispositivos" after the rows are cleared and the store
//     restarted; events/s = rows / (first post .. last row seen).
// A private ActiveMQ and a database of its own (seeded, then `leitores` RFID readers linked to the
// demonstration trackers 1..leitores, each at packet 0 so the simulator's events 1, 2 ... follow).
// The store writes a few hundred card events per second here, so the readers' interval stays long
// enough that a run drains in seconds; a short interval at 1,000 readers floods the broker.
// usage: bench_rfid_estrada [leitores=1000] [runs=3] [segundos=5] [intervalo_ms=5000]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/dbdispositivos/suporte_bench.h"
#include "ferramentas/simulador/simulador.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"
#include "servidores/dbdispositivos/uProcessarPerifericos.h"
#include "servidores/dbdispositivos/uProcessarRFID.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/espera.h"

using namespace std::chrono;
using namespace std::chrono_literals;
using bench_dbd::Contar;
using bench_dbd::Executar;
using bench_dbd::Mediana;

namespace {
pid_t Lancar(const char* exe, const std::filesystem::path& pasta) {
  pid_t pid = fork();
  if (pid == 0) {
    execl(exe, exe, "--config-dir", pasta.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void Encerrar(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int st;
  waitpid(pid, &st, 0);
}

// RFID readers B0000001.. on vehicles 1..n behind trackers 1..n (the demonstration fleet's own
// readers on vehicles 1..10 are kept), every tracker's reader bookkeeping at packet 0.
void AcrescentarLeitores(plataforma::bd::TBancoDados& banco, int n) {
  Executar(banco, fmt::format(
                      "EXECUTE BLOCK AS DECLARE I INTEGER = 11; BEGIN WHILE (I <= {}) DO BEGIN "
                      "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
                      "STATUS_EQUIPAMENTO, APAGADO) VALUES (30000 + :I, 'B' || LPAD(:I, 7, '0'), 5, 1, 'F', 'D', 'F'); "
                      "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, "
                      "DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS) VALUES (30000 + :I, :I, 30000 + :I, 'LEITOR RFID', "
                      "TIMESTAMP '2024-01-01 00:00:00', 'F', :I); "
                      "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) "
                      "VALUES (30000 + :I, :I, '13', 4660); "
                      "INSERT INTO DISPOSITIVOS_INFO_RFID (CODIGODISPOSITIVO, ULTIMO_PACOTE_RFID, LOTE) "
                      "VALUES (:I, 0, 0); I = I + 1; END END",
                      n));
}

void Zerar(plataforma::bd::TBancoDados& banco) {
  Executar(banco, "DELETE FROM RFID_EVENTOS_INF_DIN");
  Executar(banco, "DELETE FROM RFID_EVENTOS");
  Executar(banco, "UPDATE DISPOSITIVOS_INFO_RFID SET ULTIMO_PACOTE_RFID = 0");
}

// Polls the row count until it has not moved for `quieto`; the time of its last change.
steady_clock::time_point UltimaLinha(plataforma::bd::TBancoDados& banco, int64_t& linhas, int64_t esperadas,
                                     milliseconds quieto = 3000ms) {
  auto ultimo = steady_clock::now();
  linhas = -1;
  for (;;) {
    const int64_t n = Contar(banco, "SELECT COUNT(*) FROM RFID_EVENTOS");
    if (n != linhas) {
      linhas = n;
      ultimo = steady_clock::now();
    }
    if (linhas >= esperadas && esperadas > 0) return ultimo;
    if (steady_clock::now() - ultimo > quieto) return ultimo;
    std::this_thread::sleep_for(50ms);
  }
}

struct Capturado {
  plataforma::stomp::Cabecalhos cab;
  std::string corpo;
};
}  // namespace

int main(int argc, char** argv) {
  const int leitores = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int rodadas = argc > 2 ? std::atoi(argv[2]) : 3;
  const int segundos = argc > 3 ? std::atoi(argv[3]) : 5;
  const int intervalo = argc > 4 ? std::atoi(argv[4]) : 5000;
  DBDispositivos_Intf::Registrar();
  ServidorDataBase_Intf::Registrar();
  TipoGeoReferenciamento_Intf::Registrar();

  const auto pasta = teste::PastaTemporaria("bench_rfid_estrada");
  const auto amq = pasta / "amq";
  const int porta = teste::PortaLivre(), portaOw = teste::PortaLivre(), portaTunel = teste::PortaLivre();
  if (teste::ComandoBrokerPrivado(amq, porta, portaOw, "start") != 0) {
    std::printf("private broker did not start\n");
    return 1;
  }
  const auto credenciais = amq / "credenciais" / "norvale.ini";
  plataforma::config::ArquivoIni cred(credenciais);
  const auto login = cred.LerTexto("ActiveMQ", "Login"), senha = cred.LerTexto("ActiveMQ", "Senha");

  // the database: seed, then the readers
  const auto arquivo = teste::NovoBancoServidor("bench_rfid_estrada");
  const std::string semear = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() +
                             "' seed '127.0.0.1:" + arquivo.string() + "' >/dev/null 2>&1";
  if (std::system(semear.c_str()) != 0) {
    std::printf("seeding failed\n");
    return 1;
  }
  dbd::TConfigBanco cb;
  cb.TextoConexao = teste::TextoConexaoTcp(arquivo);
  auto banco = dbd::CriarDatabase(cb, nullptr);
  bench_dbd::AcrescentarUnidades(*banco, leitores);
  AcrescentarLeitores(*banco, leitores);
  Executar(*banco, "UPDATE DISPOSITIVOS_INFO_RFID SET ULTIMO_PACOTE_RFID = 0");

  const auto pastaLoja = pasta / "loja";
  std::filesystem::create_directories(pastaLoja);
  bench_dbd::PrepararPasta(pastaLoja, teste::TextoConexaoTcp(arquivo), credenciais, porta);
  {
    plataforma::config::ArquivoIni hab(pastaLoja / "ConfigNorvaleServers.dat");
    hab.GravarTexto("HABILITADO", "RFID", "T");
    hab.Salvar();
  }
  teste::LacoPrincipal laco;
  auto pronto = [&] {
    auto r = dbd::Perifericos().RFID();
    return r && r->VeiculosEmCache() >= static_cast<size_t>(leitores);
  };
  auto iniciarLoja = [&] { return bench_dbd::IniciarGravador(laco, pastaLoja, pronto); };
  auto pararLoja = [&](std::unique_ptr<dbd::TdmPrincipal>& dm) {
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
    dbd::Registro().Limpar();
  };

  const std::pair<const char*, const char*> programas[] = {{"EnlaceTunel", ENLACETUNEL_EXE},
                                                           {"PortaRFID", PORTARFID_EXE}};
  std::vector<pid_t> pids;
  for (const auto& [nome, exe] : programas) {
    const auto dir = pasta / nome;
    std::filesystem::create_directories(dir);
    plataforma::config::ArquivoIni dat(dir / (std::string(nome) + ".dat"));
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("ActiveMQ", "Porta", porta);
    dat.GravarTexto("ActiveMQ", "Login", login);
    dat.GravarTexto("ActiveMQ", "Senha", senha);
    dat.GravarTexto("ActiveMQ", "LogLevel", "stError");
    dat.GravarTexto("Log", "Level", "stError");
    dat.GravarTexto("ActiveMQ", "Identificador", std::string(nome) + "Bench");
    dat.GravarInteiro("Configuracoes", "Port", portaTunel);
    dat.Salvar();
  }

  // the store's calls PortaRFID makes, kept with their headers for the second road
  std::mutex mx;
  std::vector<Capturado> capturados;
  std::atomic<bool> capturar{false}, fim{false}, pediuFusos{false};
  plataforma::stomp::ClienteStomp espiao;
  espiao.Conectar("127.0.0.1", porta, login, senha);
  espiao.Inscrever("/topic/norvale.DBDispositivos", 5s);
  std::thread tEspiao([&] {
    while (!fim) {
      std::optional<plataforma::stomp::Quadro> q;
      try {
        q = espiao.Receber(200ms);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "capture stopped: %s\n", e.what());
        return;
      }
      if (!q || q->Comando != "MESSAGE") continue;
      if (q->Cabecalho("Funcao") == "getListaHorarioGMT") pediuFusos = true;
      if (q->Cabecalho("Funcao") != "InserirEventoRFID" || !capturar) continue;
      Capturado c;
      for (const char* h : {"Sender", "Funcao", "TopicoResposta"})
        if (q->TemCabecalho(h)) c.cab.emplace_back(h, q->Cabecalho(h));
      c.cab.emplace_back("persistent", "true");
      c.corpo = q->Corpo;
      std::lock_guard<std::mutex> g(mx);
      capturados.push_back(std::move(c));
    }
  });

  std::fprintf(stderr, "database ready, starting the store\n");
  auto dm = iniciarLoja();
  if (!pronto()) std::printf("the store did not load the %d readers\n", leitores);
  for (const auto& [nome, exe] : programas) pids.push_back(Lancar(exe, pasta / nome));
  // PortaRFID listens once it asks the store for its time-zone list
  if (!teste::Esperar([&] { return pediuFusos.load(); }, 60s)) std::printf("PortaRFID did not come up\n");

  plataforma::stomp::ClienteStomp pub;
  pub.Conectar("127.0.0.1", porta, login, senha);
  std::vector<double> estrada, loja;
  for (int r = 0; r < rodadas; ++r) {
    if (r > 0) {
      pararLoja(dm);
      Zerar(*banco);
      dm = iniciarLoja();
    }
    {
      std::lock_guard<std::mutex> g(mx);
      capturados.clear();
    }
    capturar = true;
    simulador::TOpcoes o;
    o.Porta = static_cast<uint16_t>(portaTunel);
    o.Quantidade = leitores;
    o.Intervalo = 0ms;
    o.IntervaloLeitores = milliseconds(intervalo);
    o.EspacoConexoes = 0ms;
    auto sim = std::make_unique<simulador::TSimulador>(o);
    sim->Iniciar();
    // counted from the first reader frame sent
    while (sim->Contadores().QuadrosLeitores == 0) std::this_thread::sleep_for(1ms);
    const auto t0 = steady_clock::now();
    while (steady_clock::now() - t0 < seconds(segundos)) std::this_thread::sleep_for(100ms);
    sim->Parar();
    std::fprintf(stderr, "run %d: simulator stopped, waiting for the last rows\n", r + 1);
    const uint64_t enviados = sim->Contadores().QuadrosLeitores / 3;
    int64_t linhas = 0;
    const auto t1 = UltimaLinha(*banco, linhas, -1, 5000ms);
    capturar = false;
    estrada.push_back(linhas / duration<double>(t1 - t0).count());
    std::vector<Capturado> lote;
    {
      std::lock_guard<std::mutex> g(mx);
      lote = capturados;
    }

    // the store alone on the same store calls
    pararLoja(dm);
    Zerar(*banco);
    dm = iniciarLoja();
    std::fprintf(stderr, "run %d: posting %zu store calls\n", r + 1, lote.size());
    const auto t2 = steady_clock::now();
    for (const auto& c : lote) pub.Enviar("/topic/norvale.DBDispositivos", c.cab, c.corpo);
    int64_t linhas2 = 0;
    const auto t3 = UltimaLinha(*banco, linhas2, linhas, 10000ms);
    loja.push_back(linhas2 / duration<double>(t3 - t2).count());
    std::printf(
        "  run %d: %d readers, %llu card events sent, road %lld rows %.0f events/s; store alone %zu calls "
        "%lld rows %.0f events/s\n",
        r + 1, leitores, static_cast<unsigned long long>(enviados), static_cast<long long>(linhas), estrada.back(),
        lote.size(), static_cast<long long>(linhas2), loja.back());
    std::fflush(stdout);
  }
  std::printf(
      "RFID road at %d readers (%d s of card events every %d ms per reader): road median %.0f events/s; "
      "store alone median %.0f events/s; ratio %.2f (goal >= 0.70)\n",
      leitores, segundos, intervalo, Mediana(estrada), Mediana(loja), Mediana(estrada) / Mediana(loja));
  fim = true;
  tEspiao.join();
  for (auto it = pids.rbegin(); it != pids.rend(); ++it) Encerrar(*it);
  pararLoja(dm);
  banco.reset();
  teste::ComandoBrokerPrivado(amq, porta, portaOw, "stop");
  return 0;
}
