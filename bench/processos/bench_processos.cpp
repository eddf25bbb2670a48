// Position mover throughput: positions buffered as the store leaves them, moved into the position
// table in batches by TProcessarPeriodico with each batch's "InformarNovosPeriodicos" body built
// (JSON) as for the broker. Reports positions/s and the time between batches (p50, p99).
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
#include "servidores/processos/uProcessarPeriodico.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"

using namespace processos;

namespace {

int64_t Contar(plataforma::bd::TBancoDados& b, const std::string& sql) {
  plataforma::bd::TTransacao t(b);
  plataforma::bd::TComando q(t, sql);
  q.Executar();
  const int64_t n = q.Proximo() ? q.Campo(0u).AsInt64() : 0;
  q.Fechar();
  t.Commit();
  return n;
}

void Executar(plataforma::bd::TBancoDados& b, const std::string& sql) {
  plataforma::bd::TTransacao t(b);
  b.ExecutarDireto(t, sql);
  t.Commit();
}

void Script(const std::string& acao, const std::string& alvo) {
  const std::string cmd = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() + "' " + acao + " '" +
                          alvo + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("falhou: " + cmd);
}

struct Rodada {
  double posicoesPorSegundo = 0;
  std::vector<double> ciclosMs;
};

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
                  "VALUES (:I, 'NV' || LPAD(:I, 6, '0'), 1, 1, 'F'); "
                  "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, APAGADO) "
                  "VALUES (:I, 'BENCH', 'B' || :I, 1, 1, 'F'); "
                  "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
                  "VALUES (:I, :I, :I, 'F', 0); I = I + 1; END END",
                  unidades));
  if (semVinculos) Executar(banco, "UPDATE VEICULOS_DISPOSITIVOS SET REMOVIDO = 'T'");
  Executar(banco,
           fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {0}) DO BEGIN "
                       "INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                       "DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, HODOMETRO, HODOMETRO_SOBRA, PARADO, TIPO) "
                       "VALUES (MOD(:I, {1}) + 1, MOD(:I, {1}) + 1, TIMESTAMP '2026-12-16 09:00:00', "
                       "DATEADD(:I / {1} SECOND TO TIMESTAMP '2026-12-16 12:00:00'), -23550000, -46630000, 30, :I, 0, "
                       "'F', 'P'); I = I + 1; END END",
                       posicoes, unidades));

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
  }
  Rodada r;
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
  std::vector<double> taxas, p50, p99;
  for (int r = 0; r < rodadas; ++r) {
    const Rodada x = Executar1(posicoes, unidades, lote, embarcado, semVinculos, r);
    taxas.push_back(x.posicoesPorSegundo);
    p50.push_back(bench::Percentil(x.ciclosMs, 0.5));
    p99.push_back(bench::Percentil(x.ciclosMs, 0.99));
    std::cout << fmt::format("rodada {}: {:.0f} posições/s, ciclo p50 {:.1f} ms, p99 {:.1f} ms ({} lotes)\n", r + 1,
                             x.posicoesPorSegundo, p50.back(), p99.back(), x.ciclosMs.size());
  }
  std::cout << fmt::format(
      "{} {} posições, {} unidades, lote {}{}: mediana {:.0f} posições/s, ciclo p50 {:.1f} ms, "
      "p99 {:.1f} ms\n",
      embarcado ? "embarcado" : "TCP", posicoes, unidades, lote, semVinculos ? ", sem vínculos" : "",
      bench::Mediana(taxas), bench::Mediana(p50), bench::Mediana(p99));
  return 0;
}
