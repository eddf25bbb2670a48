// Position mover throughput beside the store's: in each round the store's own periodic writer fills
// RASTREAMENTO_PERIODICO_TEMP (its rate: positions/s from the first handed over to the last
// committed), then the mover (TProcessarPeriodico) moves them into the position table in batches,
// each batch's "InformarNovosPeriodicos" body built (JSON) as for the broker. Reports both rates,
// their ratio, the time between batches (p50, p99) and where the mover's time went.
//
//   bench_processos [--posicoes N] [--unidades U] [--rodadas R] [--lote N] [--embarcado] [--sem-vinculos]
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/comum/logs_bancada.h"
#include "bench/comum/medidas.h"
#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/processos/uProcessarPeriodico.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"

using namespace processos;

namespace {

using teste::Contar;
using teste::Executar;

void Script(const std::string& acao, const std::string& alvo) {
  const std::string cmd = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() + "' " + acao + " '" +
                          alvo + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) throw Exception("falhou: " + cmd);
}

// The database's page counters (every attachment to it: here only this process's), the server's
// work in a form that the machine's load does not change.
struct Paginas {
  int64_t leituras = 0, gravacoes = 0, buscas = 0, marcas = 0;
};

Paginas LerPaginas(plataforma::bd::TBancoDados& banco) {
  auto contador = [&](const char* campo) {
    return Contar(banco, fmt::format("SELECT S.{} FROM MON$DATABASE D JOIN MON$IO_STATS S ON S.MON$STAT_ID = "
                                     "D.MON$STAT_ID",
                                     campo));
  };
  return {contador("MON$PAGE_READS"), contador("MON$PAGE_WRITES"), contador("MON$PAGE_FETCHES"),
          contador("MON$PAGE_MARKS")};
}

struct Rodada {
  double posicoesPorSegundo = 0;
  double ateBufferVazio = 0;  // positions/s up to the buffer seen empty (the last commit, within 20 ms)
  double buscasPorPosicao = 0, gravacoesPorPosicao = 0;  // the mover's page fetches and writes
  double lojaPorSegundo = 0;                             // the store's writer into the buffer
  double leituraMs = 0, escritaMs = 0;
  uint64_t leituras = 0, fatias = 0;
  std::vector<double> ciclosMs;
};

// The store's periodic writer (GravadorDispositivos' own worker, in this process) buffers
// `posicoes` reports, unit i % unidades + 1 at second i / unidades; positions/s from the first
// report handed over to the last row committed.
double EncherPeloGravador(const std::string& textoConexao, int posicoes, int unidades) {
  dbd::TContextoProcessar c;
  c.Banco.TextoConexao = textoConexao;
  TNorvaleLogger log;
  bancada::LogDeBancada(log);
  c.LogPrincipal = &log;
  auto gravador = std::make_shared<dbd::TProcessarPeriodico>(c, 100);
  gravador->Iniciar();
  const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (gravador->VeiculosEmCache() < static_cast<size_t>(unidades) && std::chrono::steady_clock::now() < prazo)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (gravador->VeiculosEmCache() < static_cast<size_t>(unidades))
    throw Exception("o gravador não carregou as unidades");
  DBDispositivos_Intf::TLocalizacaoZORO p;
  p.Latitude = -23550000;
  p.Longitude = -46630000;
  p.Velocidade = 30;
  p.Tipo = "P";
  const double base = plataforma::CodificarDataHora(2026, 12, 16, 12, 0, 0);
  const long long inicio = bench::AgoraNs();
  for (int i = 0; i < posicoes; ++i) {
    p.DataHoraGMT = base + (i / unidades) / 86400.0;
    p.DataHora = p.DataHoraGMT - 3.0 / 24.0;
    p.Hodometro = i;
    gravador->AdicionarDadosPeriodico(fmt::format("N{:07}", i % unidades + 1), "10", false, false, false, p);
  }
  while (gravador->LinhasGravadas() < static_cast<uint64_t>(posicoes))
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return posicoes / ((bench::AgoraNs() - inicio) / 1e9);
}

// A database made from the schema and seeded, with units beyond the demonstration fleet up to
// `unidades`, each on its own vehicle: unit, vehicle and link i all have the code i, and the
// demonstration's card readers and keypads (codes from 1,001) give their codes up to the units.
struct Base {
  TContextoProcessar ctx;
  std::unique_ptr<TNorvaleLogger> log;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
};

Base PrepararBase(const std::string& nome, bool embarcado, int unidades) {
  const auto arquivo = embarcado ? teste::NovoBancoEmbarcado(nome) : teste::NovoBancoServidor(nome);
  const std::string alvo = embarcado ? arquivo.string() : "127.0.0.1:" + arquivo.string();
  Script("migrate", alvo);
  Script("seed", alvo);
  Base b;
  b.ctx.Banco.TextoConexao = embarcado ? teste::TextoConexaoEmbarcado(arquivo) : teste::TextoConexaoTcp(arquivo);
  std::string passo;
  b.log = CriarLogger("Logs/Bench/", "LogPeriodicos_", passo);
  b.log->SetLogLevel(stError);
  b.ctx.LogPrincipal = b.log.get();
  b.banco = std::make_unique<plataforma::bd::TBancoDados>(ParametrosConexaoProcessos(b.ctx.Banco));
  Executar(
      *b.banco,
      fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= {}) DO BEGIN "
                  "UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, "
                  "APAGADO) VALUES (:I, 'N' || LPAD(:I, 7, '0'), 1, 1, 'F') MATCHING (CODIGO); "
                  "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, APAGADO) "
                  "VALUES (:I, 'BENCH', 'B' || :I, 1, 1, 'F') MATCHING (CODIGO); "
                  "UPDATE OR INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, "
                  "CODIGOAVLS) VALUES (:I, :I, :I, 'F', 0) MATCHING (CODIGO); I = I + 1; END END",
                  unidades));
  return b;
}

Rodada Executar1(int posicoes, int unidades, int lote, bool embarcado, bool semVinculos, int n) {
  Base base = PrepararBase(fmt::format("bench_proc_{}", n), embarcado, unidades);
  TContextoProcessar& ctx = base.ctx;
  auto& log = base.log;
  plataforma::bd::TBancoDados& banco = *base.banco;
  Rodada r;
  r.lojaPorSegundo = EncherPeloGravador(ctx.Banco.TextoConexao, posicoes, unidades);
  if (Contar(banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP") != posicoes)
    throw Exception("o gravador não bufferizou todas as posições");
  if (semVinculos) Executar(banco, "UPDATE VEICULOS_DISPOSITIVOS SET REMOVIDO = 'T'");

  std::mutex m;
  std::vector<double> ciclos;
  long long inicio = 0, anterior = 0, ultimo = 0;
  std::atomic<int64_t> anunciadas{0};
  THostPeriodico h;
  h.MaxPeriodicosProcessados = [lote] { return lote; };
  h.TempoMaximoEsperaPeriodico = [] { return 0; };
  h.Enviar = [&](const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& l) {
    const std::string corpo = ArraysToString({}, {}, {"Lista"}, {&l}, false);  // the body the broker would carry
    std::lock_guard g(m);
    const long long agora = bench::AgoraNs();
    ciclos.push_back((agora - anterior) / 1e6);
    anterior = ultimo = agora;
    anunciadas += l.GetCount();
    (void)corpo;
  };
  const Paginas antes = LerPaginas(banco);
  inicio = anterior = bench::AgoraNs();
  {
    TProcessarPeriodico mover(*log, ctx, h);
    // The end is watched in memory: counting the buffer while the mover works would scan it (and
    // collect its moved rows) on the server's cores, beside the mover.
    while (anunciadas.load() < posicoes) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    while (Contar(banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP") > 0)  // the last commit
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    r.ateBufferVazio = posicoes / ((bench::AgoraNs() - inicio) / 1e9);
    r.leituraMs = mover.TempoLeituraMs();
    r.escritaMs = mover.TempoEscritaMs();
    r.leituras = mover.Leituras();
    r.fatias = mover.FatiasLidas();
  }
  const Paginas depois = LerPaginas(banco);
  r.buscasPorPosicao = static_cast<double>(depois.buscas - antes.buscas) / posicoes;
  r.gravacoesPorPosicao = static_cast<double>(depois.gravacoes - antes.gravacoes) / posicoes;
  std::lock_guard g(m);
  r.posicoesPorSegundo = posicoes / ((ultimo - inicio) / 1e9);
  r.ciclosMs = ciclos;
  return r;
}

// The batch cadence while a clean-up pass goes over every vehicle of the agenda. Each unit buffers
// one position and the mover takes it (the agenda then holds every vehicle, due 5 to 9 minutes
// later); a stream of `porSegundo` positions then flows into the buffer, and after `base` seconds
// the mover's clock is moved 10 minutes ahead, so the whole agenda is due at once. The time between
// batches is measured before the jump and from the jump until every vehicle was cleaned.
struct RodadaLimpeza {
  std::vector<double> antesMs, durante;
  double passagemS = 0, maiorPassoMs = 0;
  int64_t maiorBuffer = 0;
};

RodadaLimpeza ExecutarLimpeza(int unidades, int lote, int porSegundo, bool embarcado, bool semVinculos, int n) {
  Base base = PrepararBase(fmt::format("bench_limpeza_{}", n), embarcado, unidades);
  plataforma::bd::TBancoDados& banco = *base.banco;
  EncherPeloGravador(base.ctx.Banco.TextoConexao, unidades, unidades);
  if (semVinculos) Executar(banco, "UPDATE VEICULOS_DISPOSITIVOS SET REMOVIDO = 'T'");

  std::mutex m;
  std::vector<std::pair<long long, double>> ciclos;  // (when, ms since the previous batch)
  long long anterior = bench::AgoraNs();
  std::atomic<double> adiante{0};
  THostPeriodico h;
  h.MaxPeriodicosProcessados = [lote] { return lote; };
  h.TempoMaximoEsperaPeriodico = [] { return 0; };
  h.Agora = [&] { return plataforma::Agora() + adiante.load(); };
  h.Enviar = [&](const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& l) {
    const std::string corpo = ArraysToString({}, {}, {"Lista"}, {&l}, false);
    std::lock_guard g(m);
    const long long agora = bench::AgoraNs();
    ciclos.emplace_back(agora, (agora - anterior) / 1e6);
    anterior = agora;
    (void)corpo;
  };
  RodadaLimpeza r;
  TProcessarPeriodico mover(*base.log, base.ctx, h);
  auto buffer = [&] { return Contar(banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP"); };
  const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  while ((mover.VeiculosAgendados() < static_cast<size_t>(unidades) || buffer() > 0) &&
         std::chrono::steady_clock::now() < prazo)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (mover.VeiculosAgendados() < static_cast<size_t>(unidades))
    throw Exception("a agenda não recebeu todos os veículos");

  // The stream: every 100 ms, porSegundo / 10 positions of the next units, one second later per lap.
  std::atomic<bool> fim{false};
  std::jthread fluxo([&] {
    plataforma::bd::TBancoDados b(ParametrosConexaoProcessos(base.ctx.Banco));
    const int porVez = std::max(1, porSegundo / 10);
    long long k = unidades;  // the first lap was the fill
    auto proximo = std::chrono::steady_clock::now();
    while (!fim) {
      Executar(b, fmt::format("EXECUTE BLOCK AS DECLARE I BIGINT = {0}; BEGIN WHILE (I < {1}) DO BEGIN "
                              "INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                              "DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, HODOMETRO, HODOMETRO_SOBRA, PARADO, "
                              "TIPO) VALUES (MOD(:I, {2}) + 1, MOD(:I, {2}) + 1, TIMESTAMP '2026-12-16 09:00:00', "
                              "DATEADD(:I / {2} SECOND TO TIMESTAMP '2026-12-16 12:00:00'), -23550000, -46630000, "
                              "30, 0, 0, 'F', 'P'); I = I + 1; END END",
                              k, k + porVez, unidades));
      k += porVez;
      proximo += std::chrono::milliseconds(100);
      std::this_thread::sleep_until(proximo);
    }
  });
  std::this_thread::sleep_for(std::chrono::seconds(20));  // the cadence without clean-up
  long long salto;
  {
    std::lock_guard g(m);
    salto = bench::AgoraNs();
  }
  const uint64_t limposAntes = mover.VeiculosLimpos();
  adiante = 10.0 / 1440.0;
  const auto prazoPassagem = std::chrono::steady_clock::now() + std::chrono::seconds(600);
  while (mover.VeiculosLimpos() - limposAntes < static_cast<uint64_t>(unidades) &&
         std::chrono::steady_clock::now() < prazoPassagem) {
    r.maiorBuffer = std::max(r.maiorBuffer, buffer());
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  const long long fimPassagem = bench::AgoraNs();
  r.passagemS = (fimPassagem - salto) / 1e9;
  std::this_thread::sleep_for(std::chrono::seconds(5));  // the batch that follows the pass
  fim = true;
  fluxo.join();
  r.maiorPassoMs = mover.MaiorPassoLimpezaMs();
  std::lock_guard g(m);
  for (const auto& [quando, ms] : ciclos) {
    if (quando < salto) {
      r.antesMs.push_back(ms);
    } else {
      r.durante.push_back(ms);
      if (quando > fimPassagem) break;  // the first batch after the pass closes the window
    }
  }
  if (mover.VeiculosLimpos() - limposAntes < static_cast<uint64_t>(unidades))
    throw Exception("a passagem de limpeza não terminou em 10 minutos");
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int posicoes = 100000, unidades = 1000, rodadas = 3, lote = 1300;
  bool embarcado = false, semVinculos = false, limpeza = false;
  int porSegundo = 1000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto valor = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
    if (a == "--posicoes")
      posicoes = valor();
    else if (a == "--unidades")
      unidades = valor();
    else if (a == "--rodadas")
      rodadas = valor();
    else if (a == "--lote")
      lote = valor();
    else if (a == "--embarcado")
      embarcado = true;
    else if (a == "--sem-vinculos")
      semVinculos = true;
    else if (a == "--limpeza")
      limpeza = true;
    else if (a == "--por-segundo")
      porSegundo = valor();
    else {
      std::cerr << "uso: bench_processos [--posicoes N] [--unidades U] [--rodadas R] [--lote N] [--embarcado] "
                   "[--sem-vinculos] [--limpeza [--por-segundo N]]\n";
      return 2;
    }
  }
  TipoGeoReferenciamento_Intf::Registrar();
  plataforma::config::DefinirPastaPrograma(teste::PastaTemporaria("bench_processos"));
  DBDispositivos_Intf::Registrar();
  if (limpeza) {
    if (unidades == 1000) unidades = 10000;
    std::vector<double> antes, p99, maximo, passagem, passo;
    for (int r = 0; r < rodadas; ++r) {
      const RodadaLimpeza x = ExecutarLimpeza(unidades, lote, porSegundo, embarcado, semVinculos, r);
      antes.push_back(bench::Percentil(x.antesMs, 0.99));
      p99.push_back(bench::Percentil(x.durante, 0.99));
      maximo.push_back(bench::Percentil(x.durante, 1.0));
      passagem.push_back(x.passagemS);
      passo.push_back(x.maiorPassoMs);
      std::cout << fmt::format(
          "rodada {}: ciclo p99 {:.0f} ms sem limpeza ({} lotes); durante a passagem ({:.1f} s, {} veículos, maior "
          "passo {:.0f} ms): ciclo p50 {:.0f} ms, p99 {:.0f} ms, máx {:.0f} ms ({} lotes); buffer até {}\n",
          r + 1, antes.back(), x.antesMs.size(), x.passagemS, unidades, x.maiorPassoMs,
          bench::Percentil(x.durante, 0.5), p99.back(), maximo.back(), x.durante.size(), x.maiorBuffer);
    }
    std::cout << fmt::format(
        "{} limpeza de {} veículos, {} posições/s, lote {}{}: medianas: ciclo p99 sem limpeza {:.0f} ms, durante "
        "{:.0f} ms (máx {:.0f} ms), passagem {:.1f} s, maior passo {:.0f} ms\n",
        embarcado ? "embarcado" : "TCP", unidades, porSegundo, lote, semVinculos ? ", sem vínculos" : "",
        bench::Mediana(antes), bench::Mediana(p99), bench::Mediana(maximo), bench::Mediana(passagem),
        bench::Mediana(passo));
    return 0;
  }
  std::vector<double> taxas, lojas, razoes, p50, p99, leitura, escrita, buscas, gravacoes, vazio;
  for (int r = 0; r < rodadas; ++r) {
    const Rodada x = Executar1(posicoes, unidades, lote, embarcado, semVinculos, r);
    taxas.push_back(x.posicoesPorSegundo);
    vazio.push_back(x.ateBufferVazio);
    lojas.push_back(x.lojaPorSegundo);
    razoes.push_back(x.posicoesPorSegundo / x.lojaPorSegundo);
    p50.push_back(bench::Percentil(x.ciclosMs, 0.5));
    p99.push_back(bench::Percentil(x.ciclosMs, 0.99));
    leitura.push_back(x.leituraMs);
    escrita.push_back(x.escritaMs);
    buscas.push_back(x.buscasPorPosicao);
    gravacoes.push_back(x.gravacoesPorPosicao);
    std::cout << fmt::format(
        "rodada {}: gravador {:.0f} posições/s, motor {:.0f} posições/s (razão {:.2f}; {:.0f} posições/s até o "
        "buffer vazio), ciclo p50 {:.1f} ms, "
        "p99 {:.1f} ms ({} lotes); leitura {:.0f} ms em {} leituras / {} fatias, escrita {:.0f} ms; por posição "
        "{:.1f} páginas buscadas, {:.2f} gravadas\n",
        r + 1, x.lojaPorSegundo, x.posicoesPorSegundo, razoes.back(), x.ateBufferVazio, p50.back(), p99.back(),
        x.ciclosMs.size(), x.leituraMs, x.leituras, x.fatias, x.escritaMs, x.buscasPorPosicao, x.gravacoesPorPosicao);
  }
  std::cout << fmt::format(
      "{} {} posições, {} unidades, lote {}{}: medianas: motor {:.0f} posições/s ({:.0f} até o buffer vazio), "
      "gravador {:.0f} posições/s, razão {:.2f}, ciclo p50 {:.1f} ms, p99 {:.1f} ms, leitura {:.0f} ms, escrita {:.0f} ms, páginas por "
      "posição: {:.1f} buscadas, {:.2f} gravadas\n",
      embarcado ? "embarcado" : "TCP", posicoes, unidades, lote, semVinculos ? ", sem vínculos" : "",
      bench::Mediana(taxas), bench::Mediana(vazio), bench::Mediana(lojas), bench::Mediana(razoes), bench::Mediana(p50),
      bench::Mediana(p99), bench::Mediana(leitura), bench::Mediana(escrita), bench::Mediana(buscas),
      bench::Mediana(gravacoes));
  return 0;
}
