// A 500-record dynamic table of the store's macro answers: building it (its script's query, the
// records in their display order with their edit-mask texts, the table and its 500 records
// stored, the transaction committed) and sending it (the "TDI" command handed out of the command
// builder), against the time of the same query alone (run, every row read, committed), in the
// same run, on a seeded database behind the Firebird server (TCP, 127.0.0.1:3050). Each round
// builds a new table; one unmeasured round first.
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/dbdispositivos/suporte_bench.h"
#include "contrato/Mobile_Intf.h"
#include "plataforma/bd/banco.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"
#include "servidores/dbdispositivos/uComandos.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uTabelaDinamica.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"

using namespace std::chrono_literals;
using namespace plataforma::bd;
using Relogio = std::chrono::steady_clock;

namespace {

using namespace bench_dbd;

// Records of `n` customers in vertical form (columns 1 code, 2 name, 3 latitude, 4 longitude,
// 5 city), all of the city "CENTRO", plus as many of another city; tree version 7 (checksum 4321)
// with the typed field "CIDADE" (0101) and the dynamic-table column 0102.
void Preparar(TBancoDados& banco, int n) {
  Executar(banco, "INSERT INTO MACROS (CODIGO, VERSAO, CRC, ALTERADO, APAGADO) VALUES (9001, 7, 4321, 'F', 'F')");
  Executar(banco,
           "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) VALUES (9101, 9001, "
           "'0101', 'C', 'CIDADE', 'F')");
  Executar(banco,
           "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) VALUES (9102, 9001, "
           "'0102', 'C', 'CLIENTE DINAMICO', 'F')");
  const char* campos[] = {"CODIGO", "NOME", "LAT", "LON", "CIDADE"};
  for (int c = 1; c <= 5; ++c)
    Executar(banco, fmt::format("INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, APAGADO) VALUES "
                                "({}, 1, '{}', 'F')",
                                c, campos[c - 1]));
  Executar(banco, fmt::format("EXECUTE BLOCK AS DECLARE G INTEGER = 1; DECLARE K INTEGER = 1000; BEGIN "
                              "WHILE (G <= {}) DO BEGIN "
                              "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, "
                              "VALOR_STRING) VALUES (:K + 1, :G, 1, 1, 10000 + :G); "
                              "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, "
                              "VALOR_STRING) VALUES (:K + 2, :G, 1, 2, 'cliente numero ' || :G); "
                              "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, "
                              "VALOR_STRING) VALUES (:K + 3, :G, 1, 3, -23000000 - :G); "
                              "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, "
                              "VALOR_STRING) VALUES (:K + 4, :G, 1, 4, -46000000 - :G); "
                              "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, "
                              "VALOR_STRING) VALUES (:K + 5, :G, 1, 5, IIF(:G <= {}, 'CENTRO', 'OUTRA')); "
                              "G = G + 1; K = K + 5; END END",
                              2 * n, n));
  Executar(banco, "CREATE INDEX IX_BENCH_TVR ON TAB_VERT_REPOSITORIO (CODIGO_CAMPO, VALOR_STRING)");
  Executar(banco, "CREATE INDEX IX_BENCH_TVR_GRUPO ON TAB_VERT_REPOSITORIO (CODIGO_GRUPO)");
}

// The table's script (as the registry would hold it) and the same query with the city as its
// parameter.
std::string Consulta(const std::string& lista, const std::string& cidade) {
  return "SELECT " + lista +
         " FROM (SELECT R.CODIGO, R.CODIGO_GRUPO, R.CODIGO_CAMPO, R.VALOR_STRING AS VALOR FROM TAB_VERT_REPOSITORIO "
         "R2 JOIN TAB_VERT_REPOSITORIO R ON R.CODIGO_GRUPO = R2.CODIGO_GRUPO AND R.CODIGO_TABELA = 1 WHERE "
         "R2.CODIGO_CAMPO = 5 AND R2.VALOR_STRING = " +
         cidade +
         ") I JOIN (SELECT C.CODIGO AS CAMPO, C.DESCRICAO FROM TAB_VERT_CAMPOS C) TCC ON TCC.CAMPO = I.CODIGO_CAMPO "
         "ORDER BY I.CODIGO";
}
std::string Script() {
  return Consulta("TABELA_DINAMICA(11, 12, 3, 4, PK(1), 0)[(NOME, 20, >cccccccccccccccccccc), (CODIGO, 6, 000000;0;_)]",
                  "MACRO(CIDADE)");
}
std::string Consulta() { return Consulta("distinct I.*, TCC.*", ":CIDADE"); }

}  // namespace

int main(int argc, char** argv) {
  int registros = 500, rodadas = 7;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--registros") registros = std::atoi(argv[i + 1]);
    if (a == "--rodadas") rodadas = std::atoi(argv[i + 1]);
  }
  DBDispositivos_Intf::Registrar();
  TipoGeoReferenciamento_Intf::Registrar();
  Mobile_Intf::Registrar();
  const auto pasta = teste::PastaTemporaria("bench_tabela_dinamica");
  plataforma::config::DefinirPastaPrograma(pasta);
  const auto arquivo = teste::NovoBancoServidor("bench_tabela_dinamica");
  if (std::system(("'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() +
                   "' seed '127.0.0.1:" + arquivo.string() + "' >/dev/null 2>&1")
                      .c_str()) != 0) {
    std::fprintf(stderr, "seeding %s failed\n", arquivo.c_str());
    return 1;
  }
  dbd::TContextoProcessar ctx;
  ctx.Banco.TextoConexao = teste::TextoConexaoTcp(arquivo);
  TNorvaleLogger logPrincipal;
  logPrincipal.SetDiretorio("Logs/DBDispositivos/");
  logPrincipal.SetLogLevel(stError);  // the step lines would measure the log
  ctx.LogPrincipal = &logPrincipal;
  auto banco = dbd::CriarDatabase(ctx.Banco, nullptr);
  Preparar(*banco, registros);
  {
    TTransacao t(*banco);
    TComando q(t,
               "INSERT INTO MACROS_TABELA_DINAMICA (CODIGO, CODIGO_MACRO_ARVORE, SCRIPT_SQL_TECLADO, MODELO, TIPO, "
               "NIVEL, VISUALIZACAO_CIRCULAR, EXECUCAO_IMEDIATA, EXIGE_SEQUENCIA) VALUES (9201, 9102, :S, 2, 1, 3, "
               "'T', 'F', 'T')");
    q.SetString("S", Script());
    q.Executar();
    t.Commit();
  }

  auto construtor = std::make_shared<dbd::TProcessarEnvioComandos>(ctx, 0);
  construtor->LogProcessador().SetLogLevel(stError);
  std::atomic<uint64_t> enviados{0};
  std::atomic<size_t> tamanho{0};
  construtor->DefinirSaida([&](const TipoGeoReferenciamento_Intf::TComandoDispositivo& c) {
    tamanho = c.InformacaoAdicional.size();
    ++enviados;
  });
  construtor->Iniciar();
  dbd::Registro().Definir(construtor);

  Mobile_Intf::TMobile resposta;
  resposta.VersaoArvore = "7";
  resposta.CRC = 4321;
  resposta.NumeroSerieAVL = "N0000004";
  resposta.Sessao = "1";
  resposta.IDFuncao = "01";
  auto& f = resposta.GetListaCampos().Add();
  f.IdCampo = "0101";
  f.ValorCampo = "CENTRO";
  TNorvaleLogger logWorker;
  logWorker.SetDiretorio("Logs/DBDispositivos/");
  logWorker.SetLogLevel(stError);

  // Build and store, commit, send (ms each), for the breakdown line.
  std::vector<double> partes[3];
  // Build, store, commit and send; seconds.
  auto montar = [&](int& quantidade) {
    const uint64_t alvo = enviados.load() + 1;
    const auto t0 = Relogio::now();
    auto t = dbd::CriarConexao(*banco);
    dbd::TContextoTabelaDinamica c;
    c.Banco = banco.get();
    c.Transacao = t.get();
    c.Resposta = &resposta;
    c.CodigoVeiculo = 4;
    c.CodigoDispositivo = 4;
    c.IdentificadorVeiculo = "004";
    c.Dispositivo = "00";
    c.TunelOrigem = "00";
    c.Log = &logWorker;
    c.Agora = plataforma::Agora();
    const auto m = dbd::MontarTabelasDinamicas("TABELAS_DINAMICAS(", c);
    const auto t1 = Relogio::now();
    t->Commit();
    const auto t2 = Relogio::now();
    dbd::EnviarTabelasDinamicas(m, c);
    while (enviados.load() < alvo) {
      if (Relogio::now() - t0 > 120s) {
        std::fprintf(stderr, "the TDI command did not come out of the builder\n");
        std::exit(1);
      }
      std::this_thread::sleep_for(50us);
    }
    quantidade = m.QuantidadeRegistros;
    const auto t3 = Relogio::now();
    partes[0].push_back(std::chrono::duration<double>(t1 - t0).count() * 1000);
    partes[1].push_back(std::chrono::duration<double>(t2 - t1).count() * 1000);
    partes[2].push_back(std::chrono::duration<double>(t3 - t2).count() * 1000);
    return std::chrono::duration<double>(t3 - t0).count();
  };
  // The query alone: run, every row read, committed; seconds.
  auto consultar = [&](int& linhas) {
    const auto t0 = Relogio::now();
    auto t = dbd::CriarConexao(*banco);
    {
      TComando q(*t, Consulta());
      q.SetString("CIDADE", "CENTRO");
      q.Executar();
      linhas = 0;
      std::string soma;
      while (q.Proximo()) {
        ++linhas;
        soma = q.Campo(3u).AsString();
      }
    }
    t->Commit();
    return std::chrono::duration<double>(Relogio::now() - t0).count();
  };

  int quantidade = 0, linhas = 0;
  montar(quantidade);
  consultar(linhas);
  if (quantidade != registros) {
    std::fprintf(stderr, "built %d records, expected %d\n", quantidade, registros);
    return 1;
  }
  std::vector<double> tMontar, tConsulta;
  for (int r = 0; r < rodadas; ++r) {
    tConsulta.push_back(consultar(linhas) * 1000);
    tMontar.push_back(montar(quantidade) * 1000);
  }
  std::vector<double> razoes;
  for (size_t i = 0; i < tMontar.size(); ++i) razoes.push_back(tMontar[i] / tConsulta[i]);
  auto lista = [](const std::vector<double>& v) {
    std::string s;
    for (double x : v) s += fmt::format("{}{:.1f}", s.empty() ? "" : " ", x);
    return s;
  };
  std::printf("%d records (%d vertical rows), TDI text %zu bytes, %d rounds (after one unmeasured); ms\n", quantidade,
              linhas, tamanho.load(), rodadas);
  std::printf("build+store+send median %.1f [%s]  query alone median %.1f [%s]  ratio median %.2f [%s]\n",
              Mediana(tMontar), lista(tMontar).c_str(), Mediana(tConsulta), lista(tConsulta).c_str(), Mediana(razoes),
              lista(razoes).c_str());
  std::printf("of which: build and store median %.1f, commit %.1f, send through the builder %.1f (all rounds)\n",
              Mediana(partes[0]), Mediana(partes[1]), Mediana(partes[2]));
  std::printf("tables stored %lld, records stored %lld\n",
              static_cast<long long>(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_DINAMICAS")),
              static_cast<long long>(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_DINAMICAS_REGISTROS")));
  dbd::Registro().Limpar();
  construtor.reset();
  banco.reset();
  plataforma::config::DefinirPastaPrograma({});
  return 0;
}
