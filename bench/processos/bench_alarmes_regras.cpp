// Rule evaluation benchmark: periodic positions judged by the alarm rule engine with 50 operations x
// 100 configurations (schedule and fence rules, which need no database per position) x 1,000
// vehicles, on an embedded database made from the schema. Reports positions/s, the engine's
// statements per position (expected 0) and the alarms written, beside the rate of the position
// mover (the worker that feeds the rules) moving as many positions of the same vehicles on the same
// database in the same round: the rules must keep up with it (ratio at least 1). --servidor runs
// both through the local Firebird server on 127.0.0.1 (as an installation does) instead of the
// embedded engine; --sem-blocos writes each alarm row with its own insert, for comparison.
// --pid-servidor P also prints the processor time that process (the Firebird server) spent during
// each round's rules, per alarm: on a server of its own, the server's share of an alarm's write.
// The alarm blocks are written by a writer thread beside the rules, as the alarm worker has them;
// --sem-gravador has the rules' thread write them itself, for comparison.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/comum/medidas.h"
#include "componentes/Utils/FuncoesComuns.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/processos/alarmes/uControleRegrasAlarmes.h"
#include "servidores/processos/uProcessarPeriodico.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"

using namespace processos;
using bench::AgoraNs;
using bench::Mediana;

namespace {

// Operations 1..50 (technology links 1..50), vehicles 1..1000 (20 per operation, alarm set = the
// operation's), 100 periodic rules per operation: a schedule rule (08:00-18:00 every day) or,
// every tenth, "inside fence 7" (a square around the positions), all non-persistent.
void Montar(plataforma::bd::TBancoDados& banco, int operacoes, int veiculos, int regras) {
  teste::Executar(
      banco,
      fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 2; BEGIN WHILE (I <= {0}) DO BEGIN "
                  "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (:I, 'Op ' || :I, 1, "
                  "'F'); INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES "
                  "(:I, :I, 1); I = I + 1; END END",
                  operacoes));
  teste::Executar(
      banco, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= {0}) DO BEGIN "
                         "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (:I, "
                         "'N' || LPAD(:I, 7, '0'), 1, 'F'); INSERT INTO VEICULOS (CODIGO, PLACA, CODIGOEMPRESA, "
                         "IDENTIFICADOR, MACRO2, APAGADO) VALUES (:I, 'NVD' || LPAD(:I, 4, '0'), 1, LPAD(:I, 4, '0'), "
                         "'T', 'F'); INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                         "REMOVIDO, CODIGOAVLS) VALUES (:I, :I, :I, 'F', 0); INSERT INTO GRUPOSCONTROLE_VEICULOS "
                         "(CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES "
                         "(:I, 1, :I, :I, 1); I = I + 1; END END",
                         veiculos));
  teste::Executar(banco,
                  fmt::format("UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOOPERACOES = MOD(CODIGOVEICULO - 1, {0}) + "
                              "1, CODIGOALARMES = MOD(CODIGOVEICULO - 1, {0}) + 1",
                              operacoes));
  teste::Executar(banco,
                  "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
                  "INSTANCIAEXECUCAO, APAGADO) VALUES (900, 1, 'PER', 'Periodico', 'S', 'F')");
  teste::Executar(banco,
                  "INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, APAGADO) VALUES (1, 'Comercial', "
                  "TIMESTAMP '1899-12-30 08:00:00', TIME '18:00:00', 'F')");
  teste::Executar(banco,
                  "INSERT INTO CERCASELETRONICAS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (7, 1, 'B', 'F')");
  teste::Executar(banco,
                  "INSERT INTO CERCASELETRONICAS_AREAS (CODIGO, CODIGOCERCA, CODIGOSETOR, CODIGOMACROSETOR) VALUES "
                  "(1, 7, 0, 70)");
  teste::Executar(banco, "INSERT INTO MACROSETORES_COORDENADAS VALUES (1, 70, -23540000, -46640000)");
  teste::Executar(banco, "INSERT INTO MACROSETORES_COORDENADAS VALUES (2, 70, -23540000, -46620000)");
  teste::Executar(banco, "INSERT INTO MACROSETORES_COORDENADAS VALUES (3, 70, -23560000, -46620000)");
  teste::Executar(banco, "INSERT INTO MACROSETORES_COORDENADAS VALUES (4, 70, -23560000, -46640000)");
  teste::Executar(
      banco,
      fmt::format(
          "EXECUTE BLOCK AS DECLARE O INTEGER = 1; DECLARE R INTEGER; DECLARE C INTEGER = 0; BEGIN "
          "WHILE (O <= {0}) DO BEGIN "
          "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (:O, 'P', 1, "
          ":O, 'F'); INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, "
          "CODIGOOPERACOES) VALUES (:O, 900, 1, :O); "
          "INSERT INTO OPERACOES_CERCAS (CODIGO, CODIGOOPERACOES, CODIGOCERCA) VALUES (:O, :O, 7); R = 0; "
          "WHILE (R < {1}) DO BEGIN C = C + 1; "
          "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, "
          "PERSISTENTE, ORIGEM_EVENTO, PERIODO_DENTRO, ENTIDADE_DENTRO) VALUES (:C, :O, 900, 1, 2, 'F', 'PER', "
          "IIF(MOD(:R, 10) = 0, 'F', 'T'), IIF(MOD(:R, 10) = 0, 'T', 'F')); "
          "IF (MOD(R, 10) = 0) THEN INSERT INTO ALARMES_EVENTOS_ENTIDADES (CODIGO, CODIGOALARMESEVENTOS, "
          "CODIGOCATEGORIA, CODIGOSUBCATEGORIA, CODIGOTIPO, CODIGOSUBTIPO, CODIGOVALOR, APAGADO) VALUES (:C, :C, "
          "1, 1, 0, 0, 7, 'F'); ELSE INSERT INTO ALARMES_EVENTOS_PERIODOS (CODIGO, CODIGOALARMEEVENTO, "
          "CODIGOPERIODO, DOMINGO, SEGUNDA, TERCA, QUARTA, QUINTA, SEXTA, SABADO) VALUES (:C, :C, 1, 'T', 'T', "
          "'T', 'T', 'T', 'T', 'T'); R = R + 1; END O = O + 1; END END",
          operacoes, regras));
}

// The mover's rate: `posicoes` positions of vehicles 1..`veiculos` (round `rodada` gives them
// times of their own) buffered as the store writes them, then moved by the position mover in
// batches of 1,300; positions/s from the mover's start to its last batch.
double TaxaDoMover(const TContextoProcessar& ctx, TNorvaleLogger& log, plataforma::bd::TBancoDados& banco, int posicoes,
                   int veiculos, int rodada) {
  teste::Executar(
      banco, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {0}) DO BEGIN "
                         "INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                         "DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, HODOMETRO, HODOMETRO_SOBRA, PARADO, TIPO) "
                         "VALUES (MOD(:I, {1}) + 1, MOD(:I, {1}) + 1, DATEADD(:I / {1} + {2} SECOND TO TIMESTAMP "
                         "'2026-12-14 09:00:00'), DATEADD(:I / {1} + {2} SECOND TO TIMESTAMP '2026-12-14 12:00:00'), "
                         "-23550000, -46630000, 40, :I, 0, 'F', 'P'); I = I + 1; END END",
                         posicoes, veiculos, rodada * (posicoes / veiculos + 1)));
  std::mutex m;
  long long ultimo = 0;
  THostPeriodico h;
  h.TempoMaximoEsperaPeriodico = [] { return 0; };
  h.Enviar = [&](const TipoGeoReferenciamento_Intf::ListaPontoPeriodico&) {
    std::lock_guard g(m);
    ultimo = AgoraNs();
  };
  const long long inicio = AgoraNs();
  {
    TProcessarPeriodico mover(log, ctx, h);
    while (teste::Contar(banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP") > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last batch's message
  }
  std::lock_guard g(m);
  return posicoes / ((ultimo - inicio) / 1e9);
}

// User and system processor seconds of process `pid` so far (0 when it cannot be read).
double TempoProcessador(int pid) {
  std::ifstream f(fmt::format("/proc/{}/stat", pid));
  std::string linha;
  std::getline(f, linha);
  const auto fim = linha.rfind(')');
  if (fim == std::string::npos) return 0;
  std::istringstream campos(linha.substr(fim + 2));
  std::string c;
  unsigned long long usuario = 0, sistema = 0;
  for (int i = 3; i <= 15 && campos >> c; ++i) {
    if (i == 14) usuario = std::stoull(c);
    if (i == 15) sistema = std::stoull(c);
  }
  return static_cast<double>(usuario + sistema) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Processor seconds of the calling thread so far.
double TempoProcessadorFio() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  int operacoes = 50, veiculos = 1000, regras = 100, posicoes = 20000, rodadas = 3;
  bool servidor = false;  // through the local Firebird server on 127.0.0.1, as an installation runs
  bool blocos = true;     // false: each alarm row with its own insert, for comparison
  int pidServidor = 0;
  bool gravador = true;  // the blocks written beside the rules, as the alarm worker writes them
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--posicoes") && i + 1 < argc) posicoes = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--rodadas") && i + 1 < argc) rodadas = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--servidor")) servidor = true;
    if (!std::strcmp(argv[i], "--sem-blocos")) blocos = false;
    if (!std::strcmp(argv[i], "--pid-servidor") && i + 1 < argc) pidServidor = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--sem-gravador")) gravador = false;
  }
  ServidorDataBase_Intf::Registrar();
  TipoGeoReferenciamento_Intf::Registrar();
  const auto pasta = teste::PastaTemporaria("bench_regras");
  plataforma::config::DefinirPastaPrograma(pasta);
  std::string passo;
  auto log = CriarLogger("Logs/Bench/", "LogAlarmes_", passo);
  log->SetLogLevel(stError);
  const auto arquivo = servidor ? teste::NovoBancoServidor("bench_regras") : teste::NovoBancoEmbarcado("bench_regras");
  teste::ScriptBanco("migrate", arquivo.string());
  teste::ScriptBanco("seed", arquivo.string());
  TConfigBanco cfg;
  cfg.TextoConexao = servidor ? teste::TextoConexaoTcp(arquivo) : teste::TextoConexaoEmbarcado(arquivo);
  std::cout << (servidor ? "banco pelo servidor em 127.0.0.1" : "banco embarcado")
            << (blocos ? ", alarmes em blocos\n" : ", um insert por alarme\n");
  plataforma::bd::TBancoDados banco(ParametrosConexaoProcessos(cfg));
  Montar(banco, operacoes, veiculos, regras);

  auto conexao = CriarConexao("RegrasAlarmes", banco, 600);
  regras::TControleRegrasAlarmes motor(*log, *log, {}, 0);
  motor.DefinirConexao(conexao.get());
  motor.DefinirGravador(blocos && gravador);
  std::cout << (blocos && gravador ? "blocos gravados ao lado das regras\n" : "blocos gravados pelas regras\n");
  const long long c0 = AgoraNs();
  motor.Inicializar();
  std::cout << fmt::format("modelo: {} operações, {} regras, {} veículos carregados em {:.1f} s\n", operacoes,
                           operacoes * regras, veiculos, (AgoraNs() - c0) / 1e9);
  TContextoProcessar ctxMover;
  ctxMover.Banco = cfg;
  ctxMover.LogPrincipal = log.get();
  std::vector<double> taxas, taxasMover, razoes;
  TDateTime t = plataforma::CodificarDataHora(2026, 12, 14, 7, 0, 0);
  for (int r = 0; r < rodadas; ++r) {
    const double mover = TaxaDoMover(ctxMover, *log, banco, posicoes, veiculos, r);
    taxasMover.push_back(mover);
    ServidorDataBase_Intf::ListaAvisoNovosAlarmes lista;
    const uint64_t consultas0 = motor.ConsultasExecutadas();
    long long tempoCommit = 0, tempoConcluir = 0;
    const double fio0 = TempoProcessadorFio();
    const double cpu0 = pidServidor ? TempoProcessador(pidServidor) : 0;
    const long long t0 = AgoraNs();
    for (int i = 0; i < posicoes; ++i) {
      // Batches of 1,000 positions in one transaction, as the alarm worker takes them.
      if (i % 1000 == 0) {
        const long long c0 = AgoraNs();
        motor.ConcluirLote();
        const long long c1 = AgoraNs();
        if (conexao->Ativa()) conexao->Commit();
        tempoConcluir += c1 - c0;
        tempoCommit += AgoraNs() - c1;
        conexao->Iniciar();
        if (blocos) motor.IniciarLote();
      }
      TipoGeoReferenciamento_Intf::TPontoPeriodico p;
      p.CodigoVeiculo = i % veiculos + 1;
      p.CodigoAVL = p.CodigoVeiculo;
      t += 1.0 / 86400 / 10;  // 10 positions a second, crossing 08:00 in the first round
      p.DataHora = t;
      p.Latitude = -23550000 + (i % 7) * 100000;  // in and out of the fence
      p.Longitude = -46630000;
      p.Velocidade = 40;
      p.Tipo = "P";
      motor.GerarAlarmesPeriodico(p, lista);
    }
    {
      const long long c0 = AgoraNs();
      motor.ConcluirLote();
      const long long c1 = AgoraNs();
      if (conexao->Ativa()) conexao->Commit();
      tempoConcluir += c1 - c0;
      tempoCommit += AgoraNs() - c1;
    }
    const double fioRegras = TempoProcessadorFio() - fio0;
    const double taxa = posicoes / ((AgoraNs() - t0) / 1e9);
    const double cpuServidor = pidServidor ? TempoProcessador(pidServidor) - cpu0 : 0;
    taxas.push_back(taxa);
    razoes.push_back(taxa / mover);
    std::cout << fmt::format(
        "rodada {}: {:.0f} posições/s, {} consultas ao banco por posição, {} alarmes (commits {:.2f} s); mover "
        "{:.0f} posições/s; razão {:.2f}\n",
        r + 1, taxa, static_cast<double>(motor.ConsultasExecutadas() - consultas0) / posicoes, lista.GetCount(),
        tempoCommit / 1e9, mover, taxa / mover);
    // Where the round went: the rules' thread's processor time (evaluation, and the rows'
    // parameters when it writes them itself), the wait at the end of each batch for the rows still
    // being written, the commits.
    std::cout << fmt::format("  fio das regras: {:.2f} s de processador; fim dos lotes {:.2f} s; commits {:.2f} s\n",
                             fioRegras, tempoConcluir / 1e9, tempoCommit / 1e9);
    if (pidServidor)
      std::cout << fmt::format("  servidor: {:.2f} s de processador nas regras, {:.1f} µs por alarme\n", cpuServidor,
                               cpuServidor * 1e6 / std::max(1, lista.GetCount()));
  }
  std::cout << fmt::format("mediana: regras {:.0f} posições/s, mover {:.0f} posições/s, razão {:.2f} (meta >= 1,0)\n",
                           Mediana(taxas), Mediana(taxasMover), Mediana(razoes));
  motor.DefinirConexao(nullptr);
  plataforma::config::DefinirPastaPrograma({});
  return 0;
}
