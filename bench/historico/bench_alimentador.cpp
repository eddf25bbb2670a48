// Points per second through the collection-status feeder: "ReceberHistoricos" bodies (one vehicle,
// 100 points each, as the history store sends them) published on a private ActiveMQ, read by the
// feeder's durable subscription, classified against each vehicle's open keypad sector, sent on
// as "recebeHistoricos" (persistent) and taken by a consumer of the coverage topic, with the
// vehicle's control rows committed. Beside it, in the same run, the raw broker rate of the same
// bodies: published persistent the same way and taken by a consumer of a plain topic.
// 1,000 vehicles with an open sector; a warm-up round (objects made, statements prepared), then
// the timed rounds.
#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <asio/post.hpp>
#include <fmt/format.h>

#include "bench/comum/logs_bancada.h"
#include "componentes/Utils/uConexaoStomp.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/json/leitor.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/historico/uAlimentadorStatusColeta.h"
#include "servidores/historico/uLeitorHistoricos.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/programa_servidor.h"

using namespace plataforma;
using namespace std::chrono;

namespace {

// One round is 1,000 x 100 = 100,000 points. The SQL in main writes the fleet size as a literal
// 1000, so a larger `kVeiculos` needs both statements changed too, or the extra vehicles have no
// open sector.
constexpr int kVeiculos = 1000, kPontos = 100;
constexpr double kSegundo = 1.0 / 86400.0;

// Points are one second apart and go on from round to round: round 2 starts at code 201 and 200
// seconds after `base`. Each vehicle's rounds therefore follow one another in time and in
// sequence, with no repeated point. Codes do repeat between vehicles.
std::string Corpo(int veiculo, int rodada, TDateTime base) {
  ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp a;
  auto& v = a.Add();
  v.Codigo = veiculo;
  v.NumeroSerieAVL = fmt::format("N{:07}", veiculo);
  v.DataUltimoPeriodicoConhecido = base;
  v.DataUltimoPeriodicoConhecidoGMT = base;
  for (int i = 0; i < kPontos; ++i) {
    auto& p = v.GetListaHistoricosBus().Add();
    p.Codigo = rodada * kPontos + i + 1;
    p.DataHoraGMT = base + (rodada * kPontos + i) * kSegundo;
    // 0.125 of a day is three hours, which puts the local time behind GMT.
    p.DataHora = p.DataHoraGMT - 0.125;
    p.Latitude = -23000000 - i * 10;
    p.Longitude = -46000000;
    p.Velocidade = 30;
    p.Ignicao = "T";
    p.Parado = "F";
    p.EmColeta = "F";
    p.SequencialControleVeiculo = rodada * kPontos + i + 1;
  }
  return ArraysToString({}, {}, {"Mensagem"}, {&a}, false);
}

// Counts by text search, without reading the JSON, so that counting costs the consumer little. The
// search resumes one character after each match, so overlapping matches would count too ("aa" is
// found twice in "aaa").
size_t Contar(const std::string& s, const std::string& parte) {
  size_t n = 0;
  for (size_t p = s.find(parte); p != std::string::npos; p = s.find(parte, p + 1)) ++n;
  return n;
}

// Publishes the bodies (persistent) and waits until `consumidor` has taken `pontos` points;
// points per second from the first send to the last point taken.
double Rodada(TGerenteComunicacao& g, const std::string& destino, const std::string& funcao,
              const std::vector<std::string>& corpos, stomp::ClienteStomp& consumidor, const std::string& marca,
              size_t pontos) {
  const auto inicio = steady_clock::now();
  {
    // The scope object has to be alive around the sends, as it is what makes them persistent; it
    // ends with the block.
    TEscopoEnvio persistente(nullptr, true);
    for (auto& c : corpos) g.EnviarMensagemServidores("", destino, funcao, c);
  }
  const auto enviado = steady_clock::now();
  size_t vistos = 0;
  steady_clock::time_point primeiro{};
  // The ten minutes run from the first send, so publishing time is taken out of them as well.
  const auto limite = inicio + minutes(10);
  while (vistos < pontos && steady_clock::now() < limite) {
    // The half-second wait brings the loop back to the time limit even when no message comes.
    auto q = consumidor.Receber(milliseconds(500));
    if (q && q->Comando == "MESSAGE") {
      // All sends are over before the first read, so this marks when the first message was taken
      // here, not when the broker had it ready.
      if (!vistos) primeiro = steady_clock::now();
      // Points are counted, not messages, so the result does not depend on how the feeder groups
      // them on the way.
      vistos += Contar(q->Corpo, marca);
    }
  }
  if (std::getenv("BENCH_TEMPOS"))
    std::printf("  %s: enviado em %.0f ms, primeiro em %.0f ms, ultimo em %.0f ms\n", destino.c_str(),
                duration<double, std::milli>(enviado - inicio).count(),
                duration<double, std::milli>(primeiro - inicio).count(),
                duration<double, std::milli>(steady_clock::now() - inicio).count());
  if (vistos < pontos) {
    std::fprintf(stderr, "só %zu de %zu pontos chegaram\n", vistos, pontos);
    // Zero marks a round that did not complete. A complete one can't give it, since `pontos` is
    // above zero, and main stops on it.
    return 0;
  }
  return static_cast<double>(pontos) / duration<double>(steady_clock::now() - inicio).count();
}

// Sorts its own copy and takes the middle value, or the upper middle one for an even count. `v`
// must not be empty, which main ensures by timing at least one round.
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and is raised to 1, so the medians have at least one
  // value.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  ServidorTramix_Intf::Registrar();
  ServidorDataBase_Intf::Registrar();
  // Times the JSON steps alone, on one 100-point body, and ends before any broker or database is
  // started.
  if (std::getenv("BENCH_MICRO")) {
    const std::string corpo = Corpo(5, 1, AgoraUTC());
    auto t = steady_clock::now();
    std::unique_ptr<ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp> l;
    for (int k = 0; k < 200; ++k) {
      auto j = json::Analisar(corpo);
      l = JsonToObjetoRO<ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp>(json::Membro(j, "Mensagem"));
    }
    {
      auto t2 = steady_clock::now();
      // `j` is destroyed on each pass, so the time includes freeing the tree as well as building
      // it.
      for (int k = 0; k < 200; ++k) auto j = json::Analisar(corpo);
      std::printf("so analisar: %.1f us\n", duration<double, std::micro>(steady_clock::now() - t2).count() / 200);
      t2 = steady_clock::now();
      for (int k = 0; k < 200; ++k) auto j = nlohmann::json::parse(corpo);
      std::printf("nlohmann::json: %.1f us\n", duration<double, std::micro>(steady_clock::now() - t2).count() / 200);
    }
    {
      auto t3 = steady_clock::now();
      for (int k = 0; k < 200; ++k) auto r = alim::LerReceberHistoricos(corpo);
      std::printf("leitor do alimentador: %.1f us\n",
                  duration<double, std::micro>(steady_clock::now() - t3).count() / 200);
    }
    std::printf("ler: %.1f us/mensagem (%zu bytes)\n",
                duration<double, std::micro>(steady_clock::now() - t).count() / 200, corpo.size());
    t = steady_clock::now();
    for (int k = 0; k < 200; ++k) {
      ServidorTramix_Intf::ArrayOfHistoricoTramix_dbDisp c;
      // Uses the list left by the last read of the first loop; each pass copies its points into a
      // new, empty list.
      c.Assign(l->GetItems(0)->GetListaHistoricosBus());
    }
    std::printf("copiar 100 pontos: %.1f us\n", duration<double, std::micro>(steady_clock::now() - t).count() / 200);
    t = steady_clock::now();
    size_t tam = 0;
    for (int k = 0; k < 200; ++k) tam = ArraysToString({}, {}, {"Mensagem"}, {l.get()}, true).size();
    std::printf("escrever (datas texto): %.1f us (%zu bytes)\n",
                duration<double, std::micro>(steady_clock::now() - t).count() / 200, tam);
    return 0;
  }
  const auto pasta = std::filesystem::temp_directory_path() / "bench_alimentador";
  // Starts from an empty folder, so no settings file of an earlier run is picked up.
  std::filesystem::remove_all(pasta);
  std::filesystem::create_directories(pasta);
  config::DefinirPastaPrograma(pasta);
  // Declared ahead of the clients that connect to it, so it is destroyed after them.
  teste::BrokerPrivado broker("bench_alimentador");
  const auto arquivo = teste::NovoBancoEmbarcado("bench_alimentador");
  const std::string seed = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() + "' seed '" +
                           arquivo.string() + "' >/dev/null 2>&1";
  if (std::system(seed.c_str()) != 0) return 1;
  // With asynchronous writes Firebird does not force pages to disk at commit, so figures taken
  // with this switch show the feeder with less disk waiting and don't compare with a default run.
  if (std::getenv("BENCH_ESCRITA_ASSINCRONA"))
    if (std::system(("gfix -write async '" + arquivo.string() + "' >/dev/null 2>&1").c_str()) != 0) return 1;
  dbd::TConfigBanco cb;
  cb.TextoConexao = teste::TextoConexaoEmbarcado(arquivo);
  // One hour back leaves room for 3,600 one-second points: at 100 a round, rounds 0 to 35 stay
  // behind the starting time.
  const TDateTime base = AgoraUTC() - 1.0 / 24;
  {
    // The setup connection lives just in this block and is closed before the feeder opens the same
    // database.
    auto banco = dbd::CriarDatabase(cb, nullptr);
    // The fleet grown to 1,000 vehicles, each with a keypad sector open since before the points.
    teste::Executar(
        *banco,
        "EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= 1000) DO BEGIN "
        "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
        "STATUS_EQUIPAMENTO, APAGADO) VALUES (:I, 'N' || LPAD(:I, 7, '0'), 1, 1, 'F', 'D', 'F'); "
        "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, APAGADO) VALUES "
        "(:I, 'BENCH ' || :I, 'NVB' || LPAD(:I, 4, '0'), 1, 1, 'F'); "
        "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
        "VALUES (:I, :I, :I, 'F', 0); I = I + 1; END END");
    // Starts at vehicle 1, while the block above starts at 101: the first hundred vehicles have to
    // come from the seed. Sector codes are 90000 plus the vehicle (vehicle 5: 90005), and the
    // start, in local time, is 600 seconds before the first point, so that the points fall inside
    // the open sector.
    teste::Executar(*banco, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                                        "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOVEICULO, "
                                        "CODIGODISPOSITIVOAPONTAMENTO, CONTROLE, DATAHORA_INICIO) VALUES (90000 + :I, "
                                        ":I, 1, 10, TIMESTAMP '{}'); INSERT INTO SETORES_REALIZADOS_CONTROLE "
                                        "(CODIGO_SETORES_REALIZADOS, PROCESSADO) VALUES (90000 + :I, 'F'); I = I + 1; "
                                        "END END",
                                        FormatarDataHora("yyyy-mm-dd hh:nn:ss", base - 0.125 - 600 * kSegundo)));
  }
  if (std::getenv("BENCH_OBJETO")) {
    // One vehicle's object alone: a 100-point message added and processed, 200 times.
    auto banco = dbd::CriarDatabase(cb, nullptr);
    // The callback writes the outgoing JSON and drops it, so the figure includes serialising but
    // no broker.
    alim::TSetorRealizadoHistoricos o(1, banco.get(), 7200, "N0000001",
                                      [](const ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp& m, bool) {
                                        (void)alim::EscreverRecebeHistoricos(m);
                                      });
    o.Log().SetLogLevel(stError);
    // A first pass with nothing added keeps the object's initial work out of the timed loop.
    o.Processar(0);
    std::vector<std::unique_ptr<ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp>> ms;
    // All messages are read from JSON beforehand, so parsing stays out of the time.
    for (int r = 0; r < 200; ++r) ms.push_back(alim::LerReceberHistoricos(Corpo(1, r, base)));
    auto t = steady_clock::now();
    for (int r = 0; r < 200; ++r) {
      o.AddHistorico(*ms[static_cast<size_t>(r)]->GetItems(0));
      o.Processar(0);
    }
    std::printf("objeto: %.1f us por mensagem de 100 pontos\n",
                duration<double, std::micro>(steady_clock::now() - t).count() / 200);
    return 0;
  }
  // The feeder, in this process, on its own loop.
  teste::GravarArquivo(pasta / "AlimentadorStatusColeta.con", cb.TextoConexao);
  {
    // The settings must be saved before the feeder is made below, as it gets just the folder and
    // the options.
    config::ArquivoIni dat(pasta / "AlimentadorStatusColeta.dat");
    teste::GravarActiveMQ(dat, broker.ArquivoCredenciais(), broker.Porta());
    dat.GravarTexto("Log", "Level", "stError");
    dat.GravarTexto("ActiveMQ", "LogLevel", "stError");
    if (std::getenv("BENCH_SEM_DURAVEL")) dat.GravarTexto("ActiveMQ", "AssinaturaDuravel", "F");
    if (std::getenv("BENCH_SEM_PERSISTENCIA")) dat.GravarTexto("ActiveMQ", "EnvioPersistente", "F");
    dat.Salvar();
  }
  // Declared before `dm`, which is built on its `Io()`, so the loop outlives the feeder.
  teste::LacoPrincipal laco;
  alim::TOpcoesAlimentador o;
  o.Pasta = pasta;
  o.PrimeiroPasso = milliseconds(10);
  auto dm = std::make_unique<alim::TDMPrincipal>(laco.Io(), o);
  // The start is posted, so it runs on the loop's thread and not on this one; the stop at the end
  // goes through the loop too.
  asio::post(laco.Io(), [&] { dm->Iniciar(); });
  // Goes on when the feeder has made a pass and its communication is up, or gives up after a
  // minute.
  if (!teste::Esperar([&] { return dm->Passos() > 0 && dm->Gerente().GerenciamentoIniciado(); }, seconds(60))) return 1;

  // The sender (as the history store) and the two consumers.
  config::ArquivoIni cred(broker.ArquivoCredenciais());
  TConfigServidoresStomp remetente;
  remetente.Ip = "127.0.0.1";
  remetente.Porta = broker.Porta();
  remetente.Aplicacao = "DBDispositivosHistorico";
  LerConfiguracaoActiveMQ(cred, remetente);
  // `gerente` is given a pointer to this logger, so the logger is declared first and destroyed
  // last.
  TNorvaleLogger logRemetente;
  bancada::LogDeBancada(logRemetente);
  remetente.LogEscritor = &logRemetente;
  TGerenteComunicacao gerente;
  gerente.IniciarGerenciamentoEscrita(remetente);
  const auto c = broker.Credenciais();
  // Both consumers subscribe before anything is published. A topic does not keep messages for a
  // plain subscriber that is not there yet, so a late one would miss points and its round would
  // wait until the limit.
  stomp::ClienteStomp ponte, bruto;
  ponte.Conectar("127.0.0.1", broker.Porta(), c.login, c.senha);
  ponte.Inscrever("/topic/norvale.Bridge.HistoricosRastreamentoSetoresColeta", milliseconds(5000));
  bruto.Conectar("127.0.0.1", broker.Porta(), c.login, c.senha);
  bruto.Inscrever("/topic/norvale.BenchBruto", milliseconds(5000));
  // Without this wait the first bodies could arrive before all ten workers exist.
  if (!teste::Esperar([&] { return dm->Distribuidor() && dm->Distribuidor()->Workers() == 10; }, seconds(60))) return 1;

  // The field name, quotes included, is expected once per point in both the sent and the forwarded
  // bodies, so one count serves both topics.
  const std::string marca = "\"SequencialControleVeiculo\"";
  const size_t pontos = static_cast<size_t>(kVeiculos) * kPontos;
  std::vector<double> ali, bru;
  // Round 0 is the warm-up, so asking for 3 rounds runs 4. The bodies are made before either clock
  // starts.
  for (int r = 0; r <= rodadas; ++r) {
    std::vector<std::string> corpos;
    for (int v = 1; v <= kVeiculos; ++v) corpos.push_back(Corpo(v, r, base));
    std::atomic<bool> fimAmostras{false};
    std::thread amostras;
    if (std::getenv("BENCH_FILAS"))
      amostras = std::thread([&] {
        while (!fimAmostras) {
          int w = 0;
          // Takes the number after the first "; " of each worker's line, so "3; 17" would add 17;
          // `atoi` stops at the first character that is not a digit.
          for (auto& l : dm->Distribuidor()->ResumoThreads()) w += std::atoi(l.substr(l.find("; ") + 2).c_str());
          std::printf("    esperando nos workers: %d, tratadores ativos: %zu\n", w, dm->Gerente().HandlersAtivos());
          std::this_thread::sleep_for(milliseconds(200));
        }
      });
    const double a = Rodada(gerente, "HistoricoStatusColeta", "ReceberHistoricos", corpos, ponte, marca, pontos);
    // The sampler has to end before the raw round, both to keep it out of that measurement and
    // because it uses variables local to this pass of the loop.
    fimAmostras = true;
    if (amostras.joinable()) amostras.join();
    // Runs after the feeder's round, not beside it, with the very same bodies, so the two don't
    // compete and differ just in what lies between sender and consumer.
    const double b = Rodada(gerente, "BenchBruto", "ReceberHistoricos", corpos, bruto, marca, pontos);
    if (a == 0 || b == 0) return 1;
    if (r == 0) {
      std::printf("aquecimento: alimentador %.0f pontos/s, broker bruto %.0f pontos/s\n", a, b);
      continue;
    }
    ali.push_back(a);
    bru.push_back(b);
    std::printf("rodada %d: alimentador %.0f pontos/s, broker bruto %.0f pontos/s\n", r, a, b);
  }
  const double ma = Mediana(ali), mb = Mediana(bru);
  std::printf("mediana: alimentador %.0f pontos/s, broker bruto %.0f pontos/s, razao %.0f%%\n", ma, mb,
              100.0 * ma / mb);
  // The sender closes first, so nothing new comes in; then the feeder stops on its own loop and is
  // destroyed while that loop still exists.
  gerente.Encerrar();
  laco.Executar([&] { dm->Parar(); });
  dm.reset();
  return 0;
}
