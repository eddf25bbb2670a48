// The route thread on an embedded database: street names asked one point at a time and matched to
// their request by GUID, routes released only once saved, and route versions activated.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "componentes/Utils/FuncoesComuns.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/processos/uProcessarRotas.h"
#include "tests/servidores/processos/suporte_processos.h"

using namespace processos;
using namespace teste_proc;

namespace {

// One street request as host.Buscar received it. The GUID is the key its answer has to carry back.
struct Pedido {
  double lat, lon;
  std::string guid;
};

// The fixture stands in for the application server. The route thread calls host.Buscar, which
// records the request and starts an answer thread; that thread runs responder, which normally
// hands a street back through Responder to ProcessarRespostaMapLink. Tests change behaviour by
// replacing responder, geocode or a time limit, and judge the result by the database rows.
class Rotas : public ::testing::Test {
protected:
  // Prepares everything but does not start the route thread, so a test can still write its rows
  // and change host or responder before Iniciar.
  void SetUp() override {
    ServidorDataBase_Intf::Registrar();
    pasta = teste::PastaTemporaria("proc_rotas");
    plataforma::config::DefinirPastaPrograma(pasta);
    std::string passo;
    log = CriarLogger("Logs/Teste/", "LogRotas_", passo);
    arquivo = teste::NovoBancoEmbarcado("proc_rotas");
    Preparar(arquivo.string());
    // The workers as the processing server's own user with its role; the test's own rows as SYSDBA.
    ctx.Banco.TextoConexao = teste::TextoConexaoEmbarcadoComo(arquivo, "NORVALE_PROCESSOS");
    ctx.LogPrincipal = log.get();
    banco = std::make_unique<plataforma::bd::TBancoDados>(
        ParametrosConexaoProcessos(TConfigBanco{teste::TextoConexaoEmbarcado(arquivo)}));
    // Sector 1 is the one that CriarRota and the route version rows refer to.
    Executar(*banco, "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'MACRO')");
    Executar(*banco, "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO) VALUES (1, 1, 'SETOR 1')");
    host.Espera = std::chrono::milliseconds(100);
    host.PrazoResposta = std::chrono::milliseconds(2000);
    host.EsperaNovaTentativa = std::chrono::milliseconds(500);
    host.FazerRequisicaoGeoCode = [this] { return geocode.load(); };
    // The application server's part: every request is answered with the street of its point.
    host.Buscar = [this](double lat, double lon, const std::string& guid) {
      // The lock covers both lists, because Pedidos reads from the test's thread. The number n is
      // taken after the push, so the first request is 1. The answer comes from a thread of its
      // own, so ProcessarRespostaMapLink is not entered from inside Buscar.
      std::lock_guard g(m);
      pedidos.push_back({lat, lon, guid});
      respostas.emplace_back([this, lat, guid, n = pedidos.size()] {
        if (responder) responder(n, lat, guid);
      });
    };
    // The name is built from the latitude, so different points get different streets: -23.551
    // gives "rua -23.5510".
    responder = [this](size_t, double lat, const std::string& guid) {
      Responder(guid, fmt::format("rua {:.4f}", lat));
    };
  }
  // The route object goes before the joins because Buscar appends to respostas while routes are
  // being worked. The joins are required: destroying a std::thread that is still joinable ends the
  // program.
  void TearDown() override {
    rotas.reset();
    for (auto& t : respostas) t.join();
    banco.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  void Responder(const std::string& guid, const std::string& rua) {
    ServidorDataBase_Intf::TEndereco e;
    e.Endereco = rua;
    if (auto* r = rotas.get()) r->ProcessarRespostaMapLink(e, guid);
  }
  // A route of three segments over seven points (sequences 0..6: the thread adds one).
  void CriarRota(int codigo) {
    // Scheduled one day in the past, so the route is already due when the thread first looks.
    Executar(*banco,
             fmt::format("INSERT INTO ROTAS_TEMP (CODIGO, DESCRICAO, CODIGOSETOR, AGUARDANDO_PROCESSAMENTO, "
                         "PROCESSANDO_GEOCODE, AGENDAMENTO_GEOCODE, APAGADO) VALUES ({0}, 'ROTA {0}', 1, 'T', 'F', "
                         "CURRENT_TIMESTAMP - 1, 'F')",
                         codigo));
    // Route 7 gets points 700 to 706. The latitude drops by 1000 at each point, from -23550000 to
    // -23556000, so no two points share a street name; the longitude only alternates between two
    // values.
    for (int i = 0; i < 7; ++i)
      Executar(*banco, fmt::format("INSERT INTO ROTAS_PONTOS_TMP (CODIGO, CODIGO_ROTA_TMP, LATITUDE, LONGITUDE, "
                                   "SEQUENCIA) VALUES ({}, {}, {}, {}, {})",
                                   codigo * 100 + i, codigo, -23550000 - i * 1000, -46630000 - (i % 2) * 500, i + 1));
    // Segments run over points 0-2, 2-4 and 4-6, each starting where the previous one ends. These
    // positions count from 0 while the points' SEQUENCIA counts from 1, so PT_INICIO 2 means the
    // point with SEQUENCIA 3.
    for (int s = 0; s < 3; ++s)
      Executar(*banco, fmt::format("INSERT INTO ROTAS_TRECHOS_TMP (CODIGO, CODIGO_ROTA_TMP, PT_INICIO, PT_FIM, "
                                   "SEQUENCIA, POSSUI_GEOCODE) VALUES ({}, {}, {}, {}, {}, 'F')",
                                   codigo * 10 + s, codigo, s * 2, s * 2 + 2, s + 1));
  }
  void Iniciar() { rotas = std::make_unique<TProcessarRotas>(*log, ctx, host); }
  // Released means all three marks are cleared together. A route just written by CriarRota fails
  // the test, and so does a code that does not exist.
  bool Liberada(int codigo) {
    return Contar(*banco, fmt::format("SELECT COUNT(*) FROM ROTAS_TEMP WHERE CODIGO = {} AND "
                                      "AGUARDANDO_PROCESSAMENTO = 'F' AND PROCESSANDO_GEOCODE = 'F' AND "
                                      "AGENDAMENTO_GEOCODE IS NULL",
                                      codigo)) == 1;
  }
  size_t Pedidos() {
    std::lock_guard g(m);
    return pedidos.size();
  }

  std::filesystem::path pasta, arquivo;
  std::unique_ptr<TNorvaleLogger> log;
  TContextoProcessar ctx;
  THostRotas host;
  std::atomic<bool> geocode{true};
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  // Guards pedidos and respostas. responder is called outside it.
  std::mutex m;
  std::vector<Pedido> pedidos;
  std::vector<std::thread> respostas;
  std::function<void(size_t, double, const std::string&)> responder;
  std::unique_ptr<TProcessarRotas> rotas;
};

TEST_F(Rotas, TresTrechosRecebemRuasEARotaELiberada) {
  CriarRota(7);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Liberada(7); }, 30s));
  // At least one request per segment; the cross streets may add more, so the exact number is left
  // open.
  EXPECT_GE(Pedidos(), 3u);
  // The responder answers in small letters, so matching 'RUA' also checks that the name is stored
  // in capitals.
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ROTAS_TRECHOS_TMP WHERE CODIGO_ROTA_TMP = 7 AND "
                   "POSSUI_GEOCODE = 'T' AND RUA STARTING WITH 'RUA -23.'"),
            3);
  // Each segment's end cross street differs from its own street.
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ROTAS_TRECHOS_TMP WHERE CODIGO_ROTA_TMP = 7 AND "
                   "TRANSVERSAL_FIM = RUA"),
            0);
  EXPECT_EQ(rotas->RespostasDescartadas(), 0u);
}

// The first request is answered after its time-out, while the next one waits: the late answer is
// dropped, and the next request gets its own.
TEST_F(Rotas, RespostaAtrasadaNaoCaiNoPedidoSeguinte) {
  // Shortened from 2000 ms so that the unanswered first request expires quickly.
  host.PrazoResposta = std::chrono::milliseconds(300);
  std::string guidAtrasado;
  responder = [&](size_t n, double lat, const std::string& guid) {
    if (n == 1) {
      guidAtrasado = guid;
      return;  // answered below, when request 2 is pending
    }
    // The late answer goes in first, while request 2 is still pending. Matching by arrival order
    // instead of by GUID would give "RUA ATRASADA" to request 2.
    if (n == 2) Responder(guidAtrasado, "RUA ATRASADA");
    Responder(guid, fmt::format("rua {:.4f}", lat));
  };
  CriarRota(8);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Liberada(8); }, 30s));
  EXPECT_EQ(rotas->RespostasDescartadas(), 1u);
  // All three street columns are searched, since a misplaced answer could land in any of them.
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ROTAS_TRECHOS_TMP WHERE RUA = 'RUA ATRASADA' OR "
                   "TRANSVERSAL_INICIO = 'RUA ATRASADA' OR TRANSVERSAL_FIM = 'RUA ATRASADA'"),
            0);
  // The timed-out segment keeps an empty street; the others have theirs.
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM ROTAS_TRECHOS_TMP WHERE CODIGO_ROTA_TMP = 8 AND RUA = ''"), 1);
}

TEST_F(Rotas, GeocodeDesligadoMarcaComRuasVazias) {
  geocode = false;
  CriarRota(9);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Liberada(9); }, 30s));
  EXPECT_EQ(Pedidos(), 0u);
  // The segments are still marked 'T' with empty names, so a route without geocoding is released
  // instead of waiting for streets.
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ROTAS_TRECHOS_TMP WHERE CODIGO_ROTA_TMP = 9 AND "
                   "POSSUI_GEOCODE = 'T' AND RUA = '' AND TRANSVERSAL_INICIO = '' AND TRANSVERSAL_FIM = ''"),
            3);
}

// The names could not be saved (another transaction holds the segments): the route stays waiting,
// scheduled again, and is saved and released on a later try once the segments are free.
TEST_F(Rotas, RotaQueNaoSalvouETentadaDeNovo) {
  CriarRota(10);
  // Opened after the route's rows exist and before Iniciar, so the segments are already held when
  // the thread first tries to save.
  auto outra = std::make_unique<plataforma::bd::TTransacao>(*banco);
  banco->ExecutarDireto(*outra, "UPDATE ROTAS_TRECHOS_TMP SET RUA = 'EM EDICAO' WHERE CODIGO_ROTA_TMP = 10");
  Iniciar();
  ASSERT_TRUE(Aguardar(
      [&] {
        // The row conditions alone already hold for the route as CriarRota writes it. Requiring
        // three requests shows that the thread has worked on it and put it back to waiting.
        return Pedidos() >= 3 &&
               Contar(*banco,
                      "SELECT COUNT(*) FROM ROTAS_TEMP WHERE CODIGO = 10 AND PROCESSANDO_GEOCODE = 'F' AND "
                      "AGUARDANDO_PROCESSAMENTO = 'T' AND AGENDAMENTO_GEOCODE IS NOT NULL") == 1;
      },
      30s));
  EXPECT_FALSE(Liberada(10));
  // Frees the segments and discards 'EM EDICAO', so the names checked below can only come from the
  // thread's later save.
  outra->Rollback();
  ASSERT_TRUE(Aguardar([&] { return Liberada(10); }, 30s));
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ROTAS_TRECHOS_TMP WHERE CODIGO_ROTA_TMP = 10 AND POSSUI_GEOCODE = 'T' "
                   "AND RUA STARTING WITH 'RUA -23.'"),
            3);
}

// Three versions of one sector: yesterday's is active, today's is due and tomorrow's must be left
// alone.
TEST_F(Rotas, VersaoDeHojeSubstituiADeOntem) {
  Executar(*banco,
           "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, ATIVO, DATA_ATIVACAO, PROCESSADO, "
           "APAGADO) VALUES (1, 1, 'ONTEM', 'T', CURRENT_DATE - 1, 'T', 'F')");
  Executar(*banco,
           "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, ATIVO, DATA_ATIVACAO, PROCESSADO, "
           "APAGADO) VALUES (2, 1, 'HOJE', 'F', CURRENT_DATE, 'F', 'F')");
  Executar(*banco,
           "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, ATIVO, DATA_ATIVACAO, PROCESSADO, "
           "APAGADO) VALUES (3, 1, 'AMANHA', 'F', CURRENT_DATE + 1, 'F', 'F')");
  Iniciar();
  ASSERT_TRUE(Aguardar(
      [&] {
        return Contar(*banco,
                      "SELECT COUNT(*) FROM SETORES_ROTAS WHERE CODIGO = 2 AND "
                      "ATIVO = 'T' AND PROCESSADO = 'T'") == 1;
      },
      30s));
  // Checked once, without waiting: yesterday's version must already be inactive by the time
  // today's is seen as active.
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM SETORES_ROTAS WHERE CODIGO = 1 AND ATIVO = 'F'"), 1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM SETORES_ROTAS WHERE CODIGO = 3 AND PROCESSADO = 'F'"), 1);
}

}  // namespace
