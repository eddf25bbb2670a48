// The reconnecting connection against the Firebird server: each test's own database taken
// offline (gfix) or its attachments killed (MON$ATTACHMENTS), never the server itself.
#include "plataforma/bd/reconexao.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "tests/plataforma/bd/queda_banco.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/espera.h"

namespace {
using namespace plataforma::bd;
using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

TEST(EsperaProgressiva, UmDoisCincoDezTrintaEDepoisTrintaDeNovoAposSucesso) {
  TEsperaProgressiva e;
  for (auto s : {1s, 2s, 5s, 10s, 30s, 30s, 30s}) EXPECT_EQ(e.Proxima(), std::chrono::milliseconds(s));
  e.Zerar();
  EXPECT_EQ(e.Proxima(), std::chrono::milliseconds(1s));
}

// One database of the server for the test, lines of the shared state kept.
class Reconexao : public ::testing::Test {
protected:
  void SetUp() override {
    caminho = teste::NovoBancoServidor("reconexao");
    parametros = teste_bd::ParametrosServidor(caminho);
    estado = std::make_shared<TEstadoBanco>(parametros.Banco, [this](const std::string& l) {
      std::lock_guard g(m);
      linhas.push_back(l);
    });
  }
  std::unique_ptr<TConexaoResiliente> Nova(TEsperaProgressiva::Passos passos = TEsperaProgressiva::PassosPadrao()) {
    return std::make_unique<TConexaoResiliente>(TConexaoResiliente::Opcoes{parametros, estado, std::move(passos)});
  }
  std::vector<std::string> Linhas() {
    std::lock_guard g(m);
    return linhas;
  }
  static int64_t Um(TBancoDados& b, const std::string& sql) {
    TTransacao t(b);
    TComando q(t, sql);
    q.Executar();
    q.Proximo();
    const int64_t v = q.Campo(0u).AsInt64();
    q.Fechar();
    t.Commit();
    return v;
  }

  std::filesystem::path caminho;
  ParametrosConexao parametros;
  std::shared_ptr<TEstadoBanco> estado;
  std::mutex m;
  std::vector<std::string> linhas;
};

TEST_F(Reconexao, SoFaltaDeConexaoContaComoConexaoPerdida) {
  TBancoDados admin(parametros);
  TBancoDados vitima(parametros);
  auto erroDe = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const std::exception& e) {
      return ErroDeConexao(e) ? "conexão" : "trabalho";
    }
    return "nenhum";
  };
  struct Caso {
    const char* nome;
    std::function<void()> acao;
    const char* esperado;
  };
  const Caso casos[] = {
      {"tabela que não existe", [&] { Um(vitima, "SELECT COUNT(*) FROM NAO_EXISTE"); }, "trabalho"},
      {"chave repetida",
       [&] {
         TTransacao t(vitima);
         vitima.ExecutarDireto(t, "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APAGADO) VALUES (-7, 'A', 'F')");
         vitima.ExecutarDireto(t, "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APAGADO) VALUES (-7, 'A', 'F')");
       },
       "trabalho"},
      {"erro que não é do banco", [] { throw std::runtime_error("x"); }, "trabalho"},
      {"conexão morta por MON$ATTACHMENTS",
       [&] {
         teste_bd::MatarConexao(admin, teste_bd::IdConexao(vitima));
         Um(vitima, "SELECT COUNT(*) FROM RDB$DATABASE");
       },
       "conexão"},
      {"banco fora do ar ao conectar",
       [&] {
         teste_bd::TBancoFora fora(caminho);
         TBancoDados b(parametros);
       },
       "conexão"},
  };
  for (const auto& c : casos) EXPECT_EQ(erroDe(c.acao), c.esperado) << c.nome;
}

// Two connections lose the database together: one "gone" line; the first to re-open writes
// the "back" line and cuts short the other's wait (its next step would be 30 s away).
TEST_F(Reconexao, QuedaERetornoDaoUmaLinhaCadaEQuemVoltaAcordaOsOutros) {
  auto a = Nova();
  auto b = Nova({30s});
  ASSERT_TRUE(a->AbrirAguardando({}));
  ASSERT_TRUE(b->AbrirAguardando({}));
  {
    teste_bd::TBancoFora fora(caminho);
    for (auto* c : {a.get(), b.get()}) {
      try {
        Um(c->Banco(), "SELECT COUNT(*) FROM RDB$DATABASE");
        FAIL() << "worked on a database that is shut down";
      } catch (const std::exception& e) {
        ASSERT_TRUE(ErroDeConexao(e)) << e.what();
        c->Perdida(e);
      }
    }
    std::jthread ta([&](std::stop_token s) { a->AbrirAguardando(s); });
    std::jthread tb([&](std::stop_token s) { b->AbrirAguardando(s); });
    // a keeps trying at 1, 2, ... s while the database is away; b waits its 30 s.
    ASSERT_TRUE(teste::Esperar([&] { return a->TentativasFalhas() >= 2; }, 20s));
    EXPECT_EQ(b->TentativasFalhas(), 0u);
    fora.Ligar();
    ASSERT_TRUE(teste::Esperar([&] { return a->Conectada(); }, 15s));
    EXPECT_TRUE(teste::Esperar([&] { return b->Conectada(); }, 5s)) << "b waited out its back-off";
  }
  EXPECT_EQ(Um(a->Banco(), "SELECT COUNT(*) FROM RDB$DATABASE"), 1);
  EXPECT_EQ(Um(b->Banco(), "SELECT COUNT(*) FROM RDB$DATABASE"), 1);
  const auto l = Linhas();
  ASSERT_EQ(l.size(), 2u) << ::testing::PrintToString(l);
  EXPECT_EQ(l[0].rfind(kLinhaBancoFora, 0), 0u) << l[0];
  EXPECT_EQ(l[1].rfind(kLinhaBancoVoltou, 0), 0u) << l[1];
  EXPECT_EQ(l[0].find(parametros.Senha), std::string::npos);
}

// A transaction whose attachment is killed before its commit runs again whole on a new one.
TEST_F(Reconexao, ExecutarRefazOTrabalhoInteiroNumaConexaoNova) {
  {
    TBancoDados ddl(parametros);
    TTransacao t(ddl);
    ddl.ExecutarDireto(t, "CREATE TABLE T_RECONEXAO (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER)");
    t.Commit();
  }
  TBancoDados admin(parametros);
  auto c = Nova();
  int execucoes = 0;
  const int64_t linhas = c->Executar([&](TBancoDados& banco) {
    ++execucoes;
    TTransacao t(banco);
    for (int i = 1; i <= 10; ++i)
      banco.ExecutarDireto(
          t, "INSERT INTO T_RECONEXAO (ID, N) VALUES (" + std::to_string(i) + ", " + std::to_string(execucoes) + ")");
    if (execucoes == 1) teste_bd::MatarConexao(admin, teste_bd::IdConexao(banco));
    t.Commit();
    return Um(banco, "SELECT COUNT(*) FROM T_RECONEXAO");
  });
  EXPECT_EQ(execucoes, 2);
  EXPECT_EQ(linhas, 10);
  EXPECT_EQ(Um(admin, "SELECT COUNT(*) FROM T_RECONEXAO WHERE N = 2"), 10);
  // The database never went away: a single killed attachment is news to the state all the same.
  EXPECT_EQ(estado->Quedas(), 1u);
  EXPECT_EQ(estado->Retornos(), 1u);
}

TEST_F(Reconexao, ExecutarDesisteNoPrazoOuAoPararSemPerderOErroDeConexao) {
  auto c = Nova();
  teste_bd::TBancoFora fora(caminho);
  int execucoes = 0;
  auto trabalho = [&](TBancoDados&) { return ++execucoes; };
  try {
    c->Executar(trabalho, {}, Relogio::now() + 2500ms);
    FAIL() << "worked on a database that is shut down";
  } catch (const std::exception& e) {
    EXPECT_TRUE(ErroDeConexao(e)) << e.what();
  }
  EXPECT_EQ(execucoes, 0);
  EXPECT_GE(c->TentativasFalhas(), 2u);  // at once, then 1 s later
  // The stop comes once the wait has tried again at least once: it ends a wait in progress.
  std::stop_source parar;
  const auto antes = c->TentativasFalhas();
  std::jthread t([&] {
    teste::Esperar([&] { return c->TentativasFalhas() > antes; });
    parar.request_stop();
  });
  EXPECT_FALSE(c->AbrirAguardando(parar.get_token()));
  EXPECT_EQ(estado->Quedas(), 1u);
  EXPECT_EQ(estado->Retornos(), 0u);
}

}  // namespace
