// Position mover throughput beside the store's: in each round the store's own periodic writer fills
// RASTREAMENTO_PERIODICO_TEMP (its rate: positions/s from the first handed over to the last
// committed), then the mover (TProcessarPeriodico) moves them into the position table in batches,
// each batch's "InformarNovosPeriodicos" body built (JSON) as for the broker. Reports both rates,
// their ratio, the time between batches (p50, p99) and where the mover's time went.
//
//   bench_processos [--posicoes N] [--unidades U] [--rodadas R] [--lote N] [--embarcado] [--sem-vinculos]
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/comum/medidas.h"
#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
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
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("falhou: " + cmd);
}

struct Rodada {
  double posicoesPorSegundo = 0;
  double lojaPorSegundo = 0;  // the store's writer into the buffer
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
  log.SetLogLevel(stError);
  c.LogPrincipal = &log;
  auto gravador = std::make_shared<dbd::TProcessarPeriodico>(c, 100);
  gravador->Iniciar();
  const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (gravador->VeiculosEmCache() < static_cast<size_t>(unidades) && std::chrono::steady_clock::now() < prazo)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (gravador->VeiculosEmCache() < static_cast<size_t>(unidades))
    throw std::runtime_error("o gravador não carregou as unidades");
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

Rodada Executar1(int posicoes, int unidades, int lote, bool embarcado, bool semVinculos, int n) {
  const std::string nome = fmt::format("bench_proc_{}", n);
  const auto arquivo = embarcado ? teste::NovoBancoEmbarcado(nome) : teste::NovoBancoServidor(nome);
  const std::string alvo = embarcado ? arquivo.string() : "127.0.0.1:" + arquivo.string();
  Script("migrate", alvo);
  Script("seed", alvo);
  TContextoProcessar ctx;
  ctx.Banco.TextoConexao = embarcado ? teste::TextoConexaoEmbarcado(arquivo) : teste::TextoConexaoTcp(arquivo);
  std::string passo;
  auto log = CriarLogger("Logs/Bench/", "LogPeriodicos_", passo);
  log->SetLogLevel(stError);
  ctx.LogPrincipal = log.get();
  plataforma::bd::TBancoDados banco(ParametrosConexaoProcessos(ctx.Banco));
  // Units beyond the demonstration fleet, each on its own vehicle.
  Executar(
      banco,
      fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= {}) DO BEGIN "
                  "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) "
                  "VALUES (:I, 'N' || LPAD(:I, 7, '0'), 1, 1, 'F'); "
                  "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, APAGADO) "
                  "VALUES (:I, 'BENCH', 'B' || :I, 1, 1, 'F'); "
                  "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
                  "VALUES (:I, :I, :I, 'F', 0); I = I + 1; END END",
                  unidades));
  Rodada r;
  r.lojaPorSegundo = EncherPeloGravador(ctx.Banco.TextoConexao, posicoes, unidades);
  if (Contar(banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP") != posicoes)
    throw std::runtime_error("o gravador não bufferizou todas as posições");
  if (semVinculos) Executar(banco, "UPDATE VEICULOS_DISPOSITIVOS SET REMOVIDO = 'T'");

  std::mutex m;
  std::vector<double> ciclos;
  long long inicio = 0, anterior = 0, ultimo = 0;
  THostPeriodico h;
  h.MaxPeriodicosProcessados = [lote] { return lote; };
  h.TempoMaximoEsperaPeriodico = [] { return 0; };
  h.Enviar = [&](const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& l) {
    const std::string corpo = ArraysToString({}, {}, {"Lista"}, {&l}, false);  // the body the broker would carry
    std::lock_guard g(m);
    const long long agora = bench::AgoraNs();
    ciclos.push_back((agora - anterior) / 1e6);
    anterior = ultimo = agora;
    (void)corpo;
  };
  inicio = anterior = bench::AgoraNs();
  {
    TProcessarPeriodico mover(*log, ctx, h);
    while (Contar(banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP") > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last batch's message
    r.leituraMs = mover.TempoLeituraMs();
    r.escritaMs = mover.TempoEscritaMs();
    r.leituras = mover.Leituras();
    r.fatias = mover.FatiasLidas();
  }
  std::lock_guard g(m);
  r.posicoesPorSegundo = posicoes / ((ultimo - inicio) / 1e9);
  r.ciclosMs = ciclos;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int posicoes = 100000, unidades = 1000, rodadas = 3, lote = 1300;
  bool embarcado = false, semVinculos = false;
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
    else {
      std::cerr << "uso: bench_processos [--posicoes N] [--unidades U] [--rodadas R] [--lote N] [--embarcado] "
                   "[--sem-vinculos]\n";
      return 2;
    }
  }
  TipoGeoReferenciamento_Intf::Registrar();
  plataforma::config::DefinirPastaPrograma(teste::PastaTemporaria("bench_processos"));
  DBDispositivos_Intf::Registrar();
  std::vector<double> taxas, lojas, razoes, p50, p99, leitura, escrita;
  for (int r = 0; r < rodadas; ++r) {
    const Rodada x = Executar1(posicoes, unidades, lote, embarcado, semVinculos, r);
    taxas.push_back(x.posicoesPorSegundo);
    lojas.push_back(x.lojaPorSegundo);
    razoes.push_back(x.posicoesPorSegundo / x.lojaPorSegundo);
    p50.push_back(bench::Percentil(x.ciclosMs, 0.5));
    p99.push_back(bench::Percentil(x.ciclosMs, 0.99));
    leitura.push_back(x.leituraMs);
    escrita.push_back(x.escritaMs);
    std::cout << fmt::format(
        "rodada {}: gravador {:.0f} posições/s, motor {:.0f} posições/s (razão {:.2f}), ciclo p50 {:.1f} ms, "
        "p99 {:.1f} ms ({} lotes); leitura {:.0f} ms em {} leituras / {} fatias, escrita {:.0f} ms\n",
        r + 1, x.lojaPorSegundo, x.posicoesPorSegundo, razoes.back(), p50.back(), p99.back(), x.ciclosMs.size(),
        x.leituraMs, x.leituras, x.fatias, x.escritaMs);
  }
  std::cout << fmt::format(
      "{} {} posições, {} unidades, lote {}{}: medianas: motor {:.0f} posições/s, gravador {:.0f} posições/s, "
      "razão {:.2f}, ciclo p50 {:.1f} ms, p99 {:.1f} ms, leitura {:.0f} ms, escrita {:.0f} ms\n",
      embarcado ? "embarcado" : "TCP", posicoes, unidades, lote, semVinculos ? ", sem vínculos" : "",
      bench::Mediana(taxas), bench::Mediana(lojas), bench::Mediana(razoes), bench::Mediana(p50), bench::Mediana(p99),
      bench::Mediana(leitura), bench::Mediana(escrita));
  return 0;
}
