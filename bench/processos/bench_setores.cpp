// Sector coverage thread throughput beside the position mover's, in the same run and database:
// 1,000 vehicles each in a collecting sector (100 sectors of 10 vehicles, routes of 50 pacman
// points, a history of 20 points per vehicle). Each round the mover moves `posicoes` buffered
// positions of those vehicles into the position table (its rate: positions/s from start to an empty
// buffer); then the sector thread is handed the same number of positions, 1,000 at a time (one per
// vehicle, so none is merged away), and its rate is positions/s from the first hand-over to the
// last position worked. The sector thread reads the history through the integrator notifier, as the
// program does. Ratio sector / mover >= 1.0: the sector thread keeps up. Medians of R rounds.
//
//   bench_setores [--posicoes N] [--rodadas R]
#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "bench/comum/logs_bancada.h"
#include "bench/comum/medidas.h"
#include "componentes/Utils/FuncoesComuns.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/processos/uNotificacaoIntegrador.h"
#include "servidores/processos/uProcessarPeriodico.h"
#include "servidores/processos/uProcessarSetores.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"

using namespace processos;

namespace {

constexpr int kVeiculos = 1000;
constexpr int kSetores = 100;
constexpr int kPontos = 50;

void Script(const std::string& acao, const std::string& alvo) {
  const std::string cmd = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() + "' " + acao + " '" +
                          alvo + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    std::cerr << "falhou: " << cmd << "\n";
    std::exit(1);
  }
}

std::string Ts(TDateTime t) { return "'" + plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", t) + "'"; }

template <class F>
bool Esperar(F cond, std::chrono::seconds limite) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void Preparar(plataforma::bd::TBancoDados& banco, TDateTime inicio) {
  teste::Executar(
      banco, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= {0}) DO BEGIN "
                         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, "
                         "CONECTADO, STATUS_EQUIPAMENTO, APAGADO) VALUES (:I, 'N' || LPAD(:I, 7, '0'), 1, 1, 'F', "
                         "'D', 'F'); INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, "
                         "IDENTIFICADOR, APAGADO) VALUES (:I, 'V ' || :I, 'NVB' || LPAD(:I, 4, '0'), 1, 1, "
                         "LPAD(:I, 4, '0'), 'F'); INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, "
                         "CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES (:I, :I, :I, 'F', 0); I = I + 1; END END",
                         kVeiculos));
  teste::Executar(banco, "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'MACRO')");
  // Sector s runs east along its own latitude; its route's points are 100 m apart.
  teste::Executar(
      banco,
      fmt::format(
          "EXECUTE BLOCK AS DECLARE S INTEGER = 1; DECLARE K INTEGER; BEGIN WHILE (S <= {0}) DO BEGIN "
          "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, VERIFICA_PACMAN, VERIFICA_INCONFORMIDADE) "
          "VALUES (:S, 1, 'SETOR ' || :S, 'T', 'T'); INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, ATIVO, APAGADO) "
          "VALUES (:S, :S, 'T', 'F'); K = 1; WHILE (K <= {1}) DO BEGIN INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, "
          "CODIGOROTA, SEQUENCIA, TIPO, DISTANCIA) VALUES (:S * 1000 + :K, :S, :K, 'DS', 100); INSERT INTO "
          "SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, CODIGOTRECHO, SEQUENCIA, RUA, TIPO, LATITUDE, LONGITUDE, RAIO, "
          "ATIVO) VALUES (:S * 1000 + :K, :S, :S * 1000 + :K, :K, 'RUA', 'DS', -23000000 - :S * 10000, -46000000 + :K * "
          "1000, 20, 'T'); K = K + 1; END S = S + 1; END END",
          kSetores, kPontos));
  // Vehicle v works sector (v - 1) / 10 + 1, collecting since `inicio`; its history runs along the
  // sector's street, one point a minute.
  teste::Executar(
      banco, fmt::format(
                 "EXECUTE BLOCK AS DECLARE INICIO TIMESTAMP = {2}; DECLARE V INTEGER = 1; DECLARE N INTEGER; DECLARE S "
                 "INTEGER; BEGIN WHILE (V <= {0}) DO BEGIN S = (V - 1) / 10 + 1; INSERT INTO SETORES_REALIZADOS "
                 "(CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, DATAHORA_INICIO, PROCESSADO) VALUES "
                 "(:V, :S, :V, :V, CAST(:INICIO AS DATE), :INICIO, 'F'); INSERT INTO SETORES_COLETA "
                 "(CODIGOSETORREALIZADO, DATAHORA_INICIO, PROCESSADO) VALUES (:V, :INICIO, 'F'); N = 1; WHILE (N <= "
                 "{1}) DO BEGIN INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                 "DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE) VALUES (:V * 100 + :N, :V, :V, DATEADD(:N MINUTE TO "
                 ":INICIO), DATEADD(:N MINUTE TO :INICIO), -22999900 - :S * 10000, -46000000 + :N * 500); N = N + 1; "
                 "END V = V + 1; END END",
                 kVeiculos, 20, Ts(inicio)));
  // Each vehicle's last keypad status is its last history point (GMT three hours ahead): the
  // integrator notifier reads the history up to it.
  teste::Executar(
      banco, fmt::format("EXECUTE BLOCK AS DECLARE ULTIMO TIMESTAMP = {1}; DECLARE V INTEGER = 1; BEGIN WHILE (V <= "
                         "{0}) DO BEGIN INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                         "DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE) VALUES (900000 + :V, :V, :V, :ULTIMO, "
                         "DATEADD(3 HOUR TO :ULTIMO), -23000000, -46000000); UPDATE OR INSERT INTO "
                         "DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, DATAHORA_ULTIMO_PACOTE_TR) VALUES (:V, "
                         "DATEADD(3 HOUR TO :ULTIMO)) MATCHING (CODIGODISPOSITIVO); V = V + 1; END END",
                         kVeiculos, Ts(inicio + 20 / 1440.0)));
}

void Bufferizar(plataforma::bd::TBancoDados& banco, int total, TDateTime inicio) {
  plataforma::bd::TTransacao t(banco);
  plataforma::bd::TComando c(t,
                             "INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                             "DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, HODOMETRO, HODOMETRO_SOBRA, PARADO, TIPO) "
                             "VALUES (:V, :V, :DH, :GMT, -23000000, -46000000, 30, :H, 0, 'F', 'P')");
  for (int i = 0; i < total; ++i) {
    const int v = i % kVeiculos + 1;
    const TDateTime dh = inicio + (i / kVeiculos + 21) / 1440.0;
    c.LimparParametros();
    c.SetInteger("V", v);
    c.SetDateTime("DH", dh);
    c.SetDateTime("GMT", dh + 3.0 / 24);
    c.SetInteger("H", i);
    c.Executar();
  }
  t.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  int posicoes = 20000, rodadas = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--posicoes")) posicoes = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--rodadas")) rodadas = std::atoi(argv[i + 1]);
  }
  ServidorDataBase_Intf::Registrar();
  TipoGeoReferenciamento_Intf::Registrar();
  const auto pasta = teste::PastaTemporaria("bench_setores");
  plataforma::config::DefinirPastaPrograma(pasta);
  const auto arquivo = teste::NovoBancoServidor("bench_setores");
  Script("migrate", "127.0.0.1:" + arquivo.string());
  Script("seed", "127.0.0.1:" + arquivo.string());
  TContextoProcessar ctx;
  ctx.Banco.TextoConexao = teste::TextoConexaoTcp(arquivo);
  TNorvaleLogger log;
  bancada::LogDeBancada(log);
  ctx.LogPrincipal = &log;
  plataforma::bd::TBancoDados banco(ParametrosConexaoProcessos(ctx.Banco));
  const TDateTime inicio = std::floor(plataforma::Agora()) + 6.0 / 24;
  Preparar(banco, inicio);

  // The history comes through the integrator notifier's buffers, as in the program.
  auto notificacao = std::make_unique<TNotificacaoIntegrador>(log, ctx, TOpcoesNotificacao{});
  THostSetores hs;
  hs.Historico = [&]() -> IHistoricoSetores* { return notificacao.get(); };
  hs.Espera = std::chrono::milliseconds(50);
  hs.InformaCumprimentoSetor = [](double, int32_t, TDateTime, const std::string&) {};
  hs.AtualizarParciais = [](const ServidorDataBase_Intf::TParciais&) {};
  auto t0 = bench::AgoraNs();
  auto setores = std::make_unique<TProcessarSetores>(log, ctx, hs);
  if (!Esperar([&] { return setores->Inicializado(); }, std::chrono::seconds(1800))) {
    std::cerr << "carga inicial não terminou\n";
    return 1;
  }
  std::cout << fmt::format("carga inicial: {} setores realizados em {:.1f} s\n", setores->SetoresEmMemoria(),
                           (bench::AgoraNs() - t0) / 1e9);

  std::vector<double> taxasMotor, taxasSetores, razoes;
  for (int r = 1; r <= rodadas; ++r) {
    Bufferizar(banco, posicoes, inicio + (r - 1) * (posicoes / kVeiculos + 1) / 1440.0);
    THostPeriodico hp;
    hp.TempoMaximoEsperaPeriodico = [] { return 0; };
    hp.Enviar = [](const TipoGeoReferenciamento_Intf::ListaPontoPeriodico&) {};
    t0 = bench::AgoraNs();
    auto motor = std::make_shared<TProcessarPeriodico>(log, ctx, hp);
    Esperar([&] { return teste::Contar(banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP") == 0; },
            std::chrono::seconds(1800));
    const double taxaMotor = posicoes / ((bench::AgoraNs() - t0) / 1e9);
    motor.reset();

    const uint64_t antes = setores->PeriodicosProcessados();
    const uint64_t individuais0 = notificacao->LeiturasStatusIndividuais(),
                   antecipadas0 = notificacao->LeiturasStatusAntecipadas();
    t0 = bench::AgoraNs();
    for (int enviados = 0; enviados < posicoes; enviados += kVeiculos) {
      TipoGeoReferenciamento_Intf::ListaPontoPeriodico lista;
      for (int v = 1; v <= kVeiculos; ++v) {
        auto& p = lista.Add();
        p.CodigoVeiculo = v;
        p.NumeroSerie = fmt::format("N{:07}", v);
        p.DataHora = inicio + (enviados / kVeiculos + 21) / 1440.0;
      }
      // One position per vehicle waits at a time, as the mover hands them over batch by batch.
      Esperar([&] { return setores->PeriodicosEmEspera() == 0; }, std::chrono::seconds(1800));
      setores->AdicionarPeriodico(lista);
    }
    Esperar([&] { return setores->PeriodicosProcessados() - antes >= static_cast<uint64_t>(posicoes); },
            std::chrono::seconds(1800));
    const double taxaSetores = posicoes / ((bench::AgoraNs() - t0) / 1e9);
    taxasMotor.push_back(taxaMotor);
    taxasSetores.push_back(taxaSetores);
    razoes.push_back(taxaSetores / taxaMotor);
    std::cout << fmt::format(
        "rodada {}: motor {:.0f} posições/s, setores {:.0f} posições/s (razão {:.2f}); leituras de status: {} uma a "
        "uma, {} antecipadas\n",
        r, taxaMotor, taxaSetores, taxaSetores / taxaMotor, notificacao->LeiturasStatusIndividuais() - individuais0,
        notificacao->LeiturasStatusAntecipadas() - antecipadas0);
  }
  const double razao = bench::Mediana(razoes);
  std::cout << fmt::format(
      "{} veículos em setores, {} posições, medianas: motor {:.0f} posições/s, setores {:.0f} "
      "posições/s, razão {:.2f} (meta >= 1.0: {})\n",
      kVeiculos, posicoes, bench::Mediana(taxasMotor), bench::Mediana(taxasSetores), razao,
      razao >= 1.0 ? "atingida" : "não atingida");
  setores.reset();
  notificacao.reset();
  return 0;
}
