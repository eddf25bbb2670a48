// The database pool: what a released connection left uncommitted is rolled back, connections
// are reused, and a caller waits (bounded) when every connection is in use.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plataforma/bd/texto_conexao.h"
#include "servidores/dbclient/host/uPoolConexoes.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/espera.h"

using namespace dbclient;
using namespace plataforma::bd;
using namespace std::chrono_literals;

namespace {

class Pool : public ::testing::Test {
protected:
  void SetUp() override {
    arquivo = teste::NovoBancoEmbarcado("dbc_pool");
    parametros = ParametrosDeTextoConexao(LerTextoConexao(teste::TextoConexaoEmbarcado(arquivo)));
  }
  std::unique_ptr<TPoolConexoes> Novo(size_t maximo, std::chrono::milliseconds espera) {
    TPoolConexoes::Opcoes o;
    o.Parametros = parametros;
    o.Maximo = maximo;
    o.Espera = espera;
    return std::make_unique<TPoolConexoes>(std::move(o));
  }
  static void Inserir(TPoolConexoes::TConexaoPool& c, int usuario) {
    TComando cmd(c.Transacao(), "INSERT INTO USUARIOS_ACESSO (CODIGO_USUARIO, DATAHORA_LOGIN) VALUES (:U, :L)");
    cmd.SetInteger("U", usuario);
    cmd.SetDateTime("L", 46000.5);
    cmd.Executar();
  }
  int64_t Contar(int usuario) {
    TBancoDados banco(parametros);
    TTransacao t(banco);
    TComando q(t, "SELECT COUNT(*) FROM USUARIOS_ACESSO WHERE CODIGO_USUARIO = :U");
    q.SetInteger("U", usuario);
    q.Executar();
    const int64_t n = q.Proximo() ? q.Campo(0u).AsInt64() : -1;
    q.Fechar();
    t.Commit();
    return n;
  }
  std::filesystem::path arquivo;
  ParametrosConexao parametros;
};

TEST_F(Pool, ConexaoDevolvidaDesfazOQueNaoFoiConfirmado) {
  auto pool = Novo(4, 1s);
  {
    auto c = pool->Obter();
    Inserir(c, 901);
  }  // given back without a commit
  {
    auto c = pool->Obter();  // the same connection, reused
    EXPECT_EQ(pool->Total(), 1u);
    Inserir(c, 902);
    c.Commit();
  }
  EXPECT_EQ(Contar(901), 0);
  EXPECT_EQ(Contar(902), 1);
  EXPECT_EQ(pool->Livres(), 1u);
}

TEST_F(Pool, CheioEsperaUmaDevolucaoEDesisteNoPrazo) {
  auto pool = Novo(2, 300ms);
  auto a = pool->Obter();
  auto b = pool->Obter();
  EXPECT_THROW(pool->Obter(), EBancoDados);  // nothing given back within the wait
  EXPECT_EQ(pool->Total(), 2u);

  std::atomic<bool> obteve{false};
  auto pool2 = Novo(1, 20s);
  auto x = pool2->Obter();
  std::thread outro([&] {
    auto y = pool2->Obter();
    obteve = true;
  });
  EXPECT_FALSE(teste::Esperar([&] { return obteve.load(); }, 100ms));
  x.Devolver();
  EXPECT_TRUE(teste::Esperar([&] { return obteve.load(); }));
  outro.join();
  EXPECT_EQ(pool2->Total(), 1u);
}

TEST_F(Pool, LimparFechaAsLivresEAsEmUsoNaVolta) {
  auto pool = Novo(4, 1s);
  auto a = pool->Obter();
  { auto b = pool->Obter(); }
  EXPECT_EQ(pool->Livres(), 1u);
  EXPECT_EQ(pool->Limpar(), 2u);
  EXPECT_EQ(pool->Livres(), 0u);
  a.Devolver();  // of the generation before the clean-up: closed, not kept
  EXPECT_EQ(pool->Livres(), 0u);
  EXPECT_EQ(pool->Total(), 0u);
}

TEST_F(Pool, BancoInalcancavelDevolveOLugar) {
  TPoolConexoes::Opcoes o;
  o.Parametros = parametros;
  o.Parametros.Banco = (arquivo.parent_path() / "nao_existe.fdb").string();
  o.Maximo = 1;
  o.Espera = 100ms;
  TPoolConexoes pool(std::move(o));
  EXPECT_THROW(pool.Obter(), EBancoDados);
  EXPECT_THROW(pool.Obter(), EBancoDados);  // the failed opening gave its place back
  EXPECT_EQ(pool.Total(), 0u);
}

}  // namespace
