// Alarm worker benchmark: validation and insert of a burst of pending alarms (VEICULOS_ALARMES_TEMP),
// alarms/s beside the database wrapper's raw insert of the same rows into VEICULOS_ALARMES, on an
// embedded database made from the schema. Each round empties the alarm table, writes the burst,
// starts a worker and times it from its start to the last pending row gone.
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "bench/comum/medidas.h"
#include "componentes/Utils/FuncoesComuns.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/processos/alarmes/uProcessarAlarme.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"

using namespace processos;
using bench::AgoraNs;
using bench::Mediana;

namespace {

// The rows the worker needs to accept the burst. They hang together by code: alarm event 101 joins
// alarm 10 to device event 501, whose identifier is 'E13', and Rajada writes the same 101 and
// 'E13', so a change here has to be made there too. The last statement has no WHERE and gives
// alarm 10 to every control group present.
constexpr const char* kRegras[] = {
    "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, APAGADO) "
    "VALUES (501, 1, 'E13', 'Livre', 'F')",
    "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (10, 'Padrao', 1, 1, 'F')",
    "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, PERSISTENTE) "
    "VALUES (101, 10, 501, 1, 2, 'T')",
    "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, CODIGOOPERACOES) "
    "VALUES (1, 501, 1, 1)",
    "UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOALARMES = 10",
};

// The loop runs inside the database as a single statement, so no row makes its own trip. Rows
// cycle over vehicles 1 to 100, one second apart: I = 250 gives vehicle 51 at 10:04:10, 13:04:10
// GMT. A total of 0 writes nothing.
void Rajada(plataforma::bd::TBancoDados& banco, int total) {
  teste::Executar(
      banco, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {}) DO BEGIN "
                         "INSERT INTO VEICULOS_ALARMES_TEMP (CODIGOALARMEEVENTO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                         "CODIGO_OPERACAO, CODIGOEMPRESA, LATITUDE, LONGITUDE, DATAHORA_ALARME, DATAHORA_GMT, "
                         "IDENTIFICADOR_DE, STATUS, ALARME_PANICO, VELOCIDADE) VALUES (101, MOD(:I, 100) + 1, "
                         "MOD(:I, 100) + 1, 1, 1, -23550000, -46630000, DATEADD(:I SECOND TO TIMESTAMP "
                         "'2026-12-14 10:00:00'), DATEADD(:I SECOND TO TIMESTAMP '2026-12-14 13:00:00'), 'E13', "
                         "'P', 'F', 40); I = I + 1; END END",
                         total));
}

// The same rows written straight into VEICULOS_ALARMES with one prepared insert, one transaction.
double InsercaoBruta(plataforma::bd::TBancoDados& banco, int total) {
  // The clock starts before the transaction and the prepare, so the raw rate carries their cost as
  // well as the commit's.
  const long long t0 = AgoraNs();
  plataforma::bd::TTransacao t(banco);
  plataforma::bd::TComando c(
      t,
      "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGODISPOSITIVO, "
      "CODIGOALARMEEVENTO, CODIGO_OPERACAO, IDENTIFICADOR_DE, CODIGOEMPRESA, DATAHORA_ALARME, "
      "DATAHORA_GMT, STATUS, LATITUDE, LONGITUDE, VELOCIDADE, REGRA_ORIGEM, ALARME_PANICO) "
      "VALUES (:C, :V, :D, :D, 101, 1, 'E13', 1, :DH, :GMT, 'P', -23550000, -46630000, 40, 0, 'F')");
  // Reserves all the codes in one call, and base is taken as the last of them. With base 10000 and
  // total 10000 the rows get codes 1 to 10000.
  const int64_t base = banco.ProximoValorGerador(t, "GEN_VEICULOS_ALARMES", total);
  for (int i = 0; i < total; ++i) {
    c.LimparParametros();
    c.SetInt64("C", base - total + 1 + i);
    c.SetInteger("V", i % 100 + 1);
    c.SetInteger("D", i % 100 + 1);
    // Date-times are counted in days: 46370.5 is noon on 2026-12-14 and 1/86400 is one second. The
    // GMT value below stays 0.125 of a day, three hours, ahead, the same gap as in Rajada.
    c.SetDateTime("DH", 46370.5 + i / 86400.0);
    c.SetDateTime("GMT", 46370.625 + i / 86400.0);
    c.Executar();
  }
  t.Commit();
  return total / ((AgoraNs() - t0) / 1e9);
}

}  // namespace

int main(int argc, char** argv) {
  int total = 10000, rodadas = 3;
  for (int i = 1; i < argc; ++i) {
    // A flag given last, without a value, is ignored and the default stays.
    if (!std::strcmp(argv[i], "--alarmes") && i + 1 < argc) total = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--rodadas") && i + 1 < argc) rodadas = std::atoi(argv[++i]);
  }
  ServidorDataBase_Intf::Registrar();
  TipoGeoReferenciamento_Intf::Registrar();
  const auto pasta = teste::PastaTemporaria("bench_alarmes");
  plataforma::config::DefinirPastaPrograma(pasta);
  std::string passo;
  auto log = CriarLogger("Logs/Bench/", "LogAlarmes_", passo);
  log->SetLogLevel(stError);
  const auto arquivo = teste::NovoBancoEmbarcado("bench_alarmes");
  teste::ScriptBanco("migrate", arquivo.string());
  teste::ScriptBanco("seed", arquivo.string());
  TContextoProcessar ctx;
  ctx.Banco.TextoConexao = teste::TextoConexaoEmbarcado(arquivo);
  ctx.LogPrincipal = log.get();
  plataforma::bd::TBancoDados banco(ParametrosConexaoProcessos(ctx.Banco));
  // Runs after the seed because the closing UPDATE reaches only groups that already exist.
  for (const char* sql : kRegras) teste::Executar(banco, sql);

  std::vector<double> brutas, trabalhador, razoes;
  for (int r = 0; r < rodadas; ++r) {
    teste::Executar(banco, "DELETE FROM VEICULOS_ALARMES");
    brutas.push_back(InsercaoBruta(banco, total));
    // Emptied again so that the worker, like the raw insert, starts on an empty table.
    teste::Executar(banco, "DELETE FROM VEICULOS_ALARMES");
    Rajada(banco, total);
    THostAlarme host;
    // Notices of new alarms are dropped, so the measured time holds no sending.
    host.Enviar = [](const ServidorDataBase_Intf::ListaAvisoNovosAlarmes&) {};
    host.TempoMaximoEsperaAlarme = [] { return 60; };
    host.Espera = std::chrono::milliseconds(1);
    const long long t0 = AgoraNs();
    TProcessarAlarme alarme(*log, ctx, host);
    // The in-memory counter is tested first, so the COUNT query runs only once it reaches total.
    // There is no time limit: every row of the burst must pass validation for the round to end.
    // Polling can add about 20 ms to the measured time.
    while (alarme.AlarmesInseridos() < static_cast<uint64_t>(total) ||
           teste::Contar(banco, "SELECT COUNT(*) FROM VEICULOS_ALARMES_TEMP") > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double taxa = total / ((AgoraNs() - t0) / 1e9);
    trabalhador.push_back(taxa);
    // Each ratio pairs the two rates of one round, and the summary prints the median of these
    // ratios, which can differ from the ratio of the two medians beside it.
    razoes.push_back(taxa / brutas.back());
    std::cout << fmt::format("rodada {}: bruta {:.0f} alarmes/s, validação e inserção {:.0f} alarmes/s ({:.0f}%)\n",
                             r + 1, brutas.back(), taxa, 100 * taxa / brutas.back());
  }
  std::cout << fmt::format(
      "mediana: bruta {:.0f} alarmes/s, validação e inserção {:.0f} alarmes/s, razão {:.0f}% "
      "(meta >= 30%)\n",
      Mediana(brutas), Mediana(trabalhador), 100 * Mediana(razoes));
  plataforma::config::DefinirPastaPrograma({});
  return 0;
}
