// Against embedded database files made from the schema, one per test.
#include "plataforma/bd/banco.h"

#include <gtest/gtest.h>
#include <ibase.h>

#include <thread>

#include "tests/plataforma/bd/ida_volta.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/espera.h"

namespace {
using namespace plataforma::bd;

ParametrosConexao Embarcado(const std::string& nome) {
  return ParametrosDeTextoConexao(LerTextoConexao(teste::TextoConexaoEmbarcado(teste::NovoBancoEmbarcado(nome))));
}

TEST(BancoEmbarcado, IdaEVolta) { teste_bd::IdaEVolta(Embarcado("ida_volta")); }

TEST(BancoEmbarcado, EsquemaDoProjetoPresente) {
  TBancoDados banco(Embarcado("esquema"));
  TTransacao tra(banco, OpcoesTransacao{.SomenteLeitura = true});
  TComando c(tra, "SELECT VERSAO FROM VERSAO_BANCO");
  c.Executar();
  ASSERT_TRUE(c.Proximo());
  EXPECT_GE(c.Campo("VERSAO").AsInteger(), 1);
}

// Selectable procedures, EXECUTE BLOCK, a parameter used twice (once as "? IS NULL"), singleton
// outputs and RETURNING.
class Recursos : public testing::Test {
protected:
  void SetUp() override {
    banco.emplace(Embarcado("recursos"));
    TTransacao ddl(*banco);
    banco->ExecutarDireto(ddl, "CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))");
    banco->ExecutarDireto(ddl,
                          "CREATE PROCEDURE LISTA (MINIMO INTEGER) RETURNS (ID INTEGER, NOME VARCHAR(20)) AS "
                          "BEGIN FOR SELECT ID, NOME FROM P WHERE ID >= :MINIMO ORDER BY ID INTO :ID, :NOME "
                          "DO SUSPEND; END");
    ddl.Commit();
    TTransacao t(*banco);
    TComando ins(t, "INSERT INTO P VALUES (:ID, :NOME)");
    const TParametro id = ins.Parametro("ID"), nome = ins.Parametro("NOME");
    for (int i = 1; i <= 5; ++i) {
      ins.SetInteger(id, i);
      ins.SetString(nome, "n" + std::to_string(i));
      ins.Executar();
    }
    t.Commit();
  }
  std::optional<TBancoDados> banco;
};

TEST_F(Recursos, ProcedimentoSelecionavel) {
  TTransacao t(*banco);
  TComando c(t, "SELECT ID, NOME FROM LISTA(:MINIMO)");
  c.SetInteger("minimo", 4);
  c.Executar();
  std::vector<std::string> nomes;
  while (c.Proximo()) nomes.push_back(c.Campo("NOME").AsString());
  EXPECT_EQ(nomes, (std::vector<std::string>{"n4", "n5"}));
}

// Values from outside (a unit's text, a client's filter) are bound, never pasted into the SQL: a
// quote, a statement or a parameter name inside a value is stored and matched as plain text.
TEST_F(Recursos, ValoresComAspasEComandosSaoSoTexto) {
  const char* valores[] = {
      "O'Brien",               // one quote
      "x'); DROP TABLE P;--",  // a statement after a closed literal
      "' OR '1'='1",           // a condition that is true for every row
      ":NOME ?",               // parameter markers
      "\"P\"; DELETE FROM P",  // a quoted identifier and a statement
  };
  {
    TTransacao t(*banco);
    TComando ins(t, "INSERT INTO P (ID, NOME) VALUES (:ID, :NOME)");
    int id = 100;
    for (const char* v : valores) {
      ins.SetInteger("ID", id++);
      ins.SetString("NOME", v);
      ins.Executar();
    }
    t.Commit();
  }
  TTransacao t(*banco, OpcoesTransacao{.SomenteLeitura = true});
  for (const char* v : valores) {
    SCOPED_TRACE(v);
    TComando sel(t, "SELECT COUNT(*) AS N, MIN(NOME) AS NOME FROM P WHERE NOME = :NOME");
    sel.SetString("NOME", v);
    sel.Executar();
    ASSERT_TRUE(sel.Proximo());
    EXPECT_EQ(sel.Campo("N").AsInteger(), 1);  // the row with that text, and no other
    EXPECT_EQ(sel.Campo("NOME").AsString(), v);
  }
  // Nothing was dropped or deleted: the five rows of the fixture and the five above.
  TComando todos(t, "SELECT COUNT(*) AS N FROM P");
  todos.Executar();
  ASSERT_TRUE(todos.Proximo());
  EXPECT_EQ(todos.Campo("N").AsInteger(), 10);
}

TEST_F(Recursos, ExecuteBlock) {
  TTransacao t(*banco);
  TComando c(t,
             "EXECUTE BLOCK (X INTEGER = :X) RETURNS (Y INTEGER) AS "
             "BEGIN Y = :X * 2; SUSPEND; Y = :X * 3; SUSPEND; END");
  EXPECT_EQ(c.QuantidadeParametros(), 1u);
  c.SetInteger("X", 7);
  c.Executar();
  ASSERT_TRUE(c.Proximo());
  EXPECT_EQ(c.Campo("Y").AsInteger(), 14);
  ASSERT_TRUE(c.Proximo());
  EXPECT_EQ(c.Campo("Y").AsInteger(), 21);
  EXPECT_FALSE(c.Proximo());
}

TEST_F(Recursos, ParametroRepetidoEOpcional) {
  TTransacao t(*banco);
  TComando c(t, "SELECT COUNT(*) AS N FROM P WHERE (:NOME IS NULL OR NOME = :NOME)");
  c.SetNull("NOME");
  c.Executar();
  ASSERT_TRUE(c.Proximo());
  EXPECT_EQ(c.Campo("N").AsInteger(), 5);
  c.SetString("NOME", "n3");
  c.Executar();
  ASSERT_TRUE(c.Proximo());
  EXPECT_EQ(c.Campo("N").AsInteger(), 1);
}

TEST_F(Recursos, RetornoDeLinhaUnicaELinhasAfetadas) {
  TTransacao t(*banco);
  TComando up(t, "UPDATE P SET NOME = :NOME WHERE ID > :ID");
  up.SetString("NOME", "x");
  up.SetInteger("ID", 2);
  up.Executar();
  EXPECT_EQ(up.LinhasAfetadas(), 3u);
  TComando ret(t, "INSERT INTO P (ID, NOME) VALUES (:ID, 'r') RETURNING ID * 10 AS DEZ");
  ret.SetInteger("ID", 9);
  ret.Executar();
  EXPECT_EQ(ret.Campo("DEZ").AsInteger(), 90);
  EXPECT_TRUE(ret.Proximo());
  EXPECT_FALSE(ret.Proximo());
}

// A statement of one row taken with its execution: a singleton select, and a block that writes and
// suspends once (what it wrote and what it gave are both there); a second row is an error.
TEST_F(Recursos, ExecutarLinhaUnica) {
  TTransacao t(*banco);
  TComando maior(t, "SELECT MAX(ID) AS M FROM P WHERE ID < :LIMITE");
  for (const auto& [limite, esperado] : {std::pair{4, 3}, std::pair{100, 5}}) {
    maior.SetInteger("LIMITE", limite);
    maior.ExecutarLinhaUnica();
    ASSERT_TRUE(maior.Proximo());
    EXPECT_EQ(maior.Campo("M").AsInteger(), esperado);
    EXPECT_FALSE(maior.Proximo());
  }
  TComando bloco(t,
                 "EXECUTE BLOCK (ID INTEGER = :ID) RETURNS (N BIGINT) AS BEGIN "
                 "INSERT INTO P (ID, NOME) VALUES (:ID, 'b'); UPDATE P SET NOME = 'c' WHERE ID >= 4; "
                 "N = ROW_COUNT; SUSPEND; END");
  bloco.SetInteger("ID", 8);
  bloco.ExecutarLinhaUnica();
  ASSERT_TRUE(bloco.Proximo());
  EXPECT_EQ(bloco.Campo("N").AsInt64(), 3);
  TComando c(t, "SELECT COUNT(*) AS N FROM P WHERE NOME = 'c'");
  c.Executar();
  ASSERT_TRUE(c.Proximo());
  EXPECT_EQ(c.Campo("N").AsInteger(), 3);
  TComando varias(t, "SELECT ID FROM P");
  EXPECT_THROW(varias.ExecutarLinhaUnica(), EBancoDados);
}

TEST_F(Recursos, UsoErrado) {
  TTransacao t(*banco);
  TComando c(t, "SELECT NOME FROM P WHERE ID = :ID");
  EXPECT_THROW(c.Parametro("NAO_EXISTE"), EBancoDados);
  EXPECT_THROW(c.Campo("NAO_EXISTE"), EBancoDados);
  EXPECT_EQ(c.IndiceCampo("nome"), 0);
  EXPECT_THROW(c.Campo(0u).AsString(), EBancoDados);  // no current row
  EXPECT_THROW(c.SetString("ID", "não é número"), EConvertError);
  TComando ins(t, "INSERT INTO P VALUES (:ID, :NOME)");
  ins.SetInteger("ID", 100);
  EXPECT_THROW(ins.SetString("NOME", std::string(100, 'x')), EBancoDados);  // larger than the buffer
  ins.SetString("NOME", std::string(21, 'x'));                              // fits the buffer, not the column
  try {
    ins.Executar();
    FAIL() << "string truncation expected";
  } catch (const EBancoDados& e) {
    EXPECT_NE(std::string(e.what()).find("truncation"), std::string::npos) << e.what();
  }
  try {
    TComando ruim(t, "SELECT FROM ONDE");
    FAIL();
  } catch (const EBancoDados& e) {
    EXPECT_EQ(e.CodigoSql(), -104) << e.what();
    EXPECT_NE(std::string(e.what()).find("SELECT FROM ONDE"), std::string::npos);
  }
}

// The generator name goes into SQL text, so only plain identifiers pass.
TEST_F(Recursos, GeradorSoComNomeValido) {
  TTransacao t(*banco);
  banco->ExecutarDireto(t, "CREATE SEQUENCE GEN_P");
  t.CommitRetaining();
  EXPECT_EQ(banco->ProximoValorGerador(t, "gen_p"), 1);
  EXPECT_EQ(banco->ProximoValorGerador(t, "GEN_P", 10), 11);
  for (const char* ruim : {"", "GEN_P, 1) FROM RDB$DATABASE; --", "\"GEN_P\"", "1GEN", "GEN P", "GEN_P--"}) {
    SCOPED_TRACE(ruim);
    EXPECT_THROW(banco->ProximoValorGerador(t, ruim), EBancoDados);
  }
  EXPECT_EQ(banco->ProximoValorGerador(t, "GEN_P", 0), 11);
}

TEST(BancoEmbarcado, ArquivoInexistente) {
  const auto pasta = teste::PastaTemporaria("inexistente");
  const auto texto = teste::TextoConexaoEmbarcado(pasta / "nao_existe.fdb");
  try {
    TBancoDados banco(ParametrosDeTextoConexao(LerTextoConexao(texto)));
    FAIL() << "connected to a missing file";
  } catch (const EBancoDados& e) {
    EXPECT_EQ(e.CodigoGds(), isc_io_error) << e.what();
    EXPECT_NE(std::string(e.what()).find("nao_existe.fdb"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(pasta / "nao_existe.fdb"));
}

// A port where nothing listens: one clear network error, no wait.
TEST(BancoEmbarcado, ServidorInalcancavel) {
  ParametrosConexao p;
  p.Banco = "127.0.0.1/1:/tmp/qualquer.fdb";
  p.Senha = "segredo-que-nao-aparece";
  p.TempoLimiteConexaoSeg = 3;
  try {
    TBancoDados banco(p);
    FAIL();
  } catch (const EBancoDados& e) {
    EXPECT_EQ(e.CodigoGds(), isc_network_error) << e.what();
    EXPECT_EQ(std::string(e.what()).find("segredo"), std::string::npos) << e.what();
  }
}

class Bloqueio : public testing::Test {
protected:
  void SetUp() override {
    p = Embarcado("bloqueio");
    TBancoDados banco(p);
    TTransacao t(banco);
    banco.ExecutarDireto(t, "CREATE TABLE CONTA (ID INTEGER NOT NULL PRIMARY KEY, SALDO INTEGER)");
    t.CommitRetaining();
    banco.ExecutarDireto(t, "INSERT INTO CONTA VALUES (1, 100)");
    t.Commit();
  }
  static int Saldo(TTransacao& t) {
    TComando c(t, "SELECT SALDO FROM CONTA WHERE ID = 1");
    c.Executar();
    EXPECT_TRUE(c.Proximo());
    return c.Campo("SALDO").AsInteger();
  }
  ParametrosConexao p;
};

TEST_F(Bloqueio, SemEsperaDaConflitoERollbackRestaura) {
  TBancoDados a(p), b(p);
  TTransacao ta(a), tb(b);
  TComando upA(ta, "UPDATE CONTA SET SALDO = :S WHERE ID = 1");
  upA.SetInteger("S", 50);
  upA.Executar();
  TComando upB(tb, "UPDATE CONTA SET SALDO = :S WHERE ID = 1");
  upB.SetInteger("S", 70);
  try {
    upB.Executar();
    FAIL() << "no lock conflict";
  } catch (const EBancoDados& e) {
    EXPECT_TRUE(e.ConflitoBloqueio()) << e.CodigoGds() << " " << e.what();
    EXPECT_NE(std::string(e.what()).find("concurrent"), std::string::npos) << e.what();
  }
  ta.Rollback();
  upB.Executar();  // the row is free again
  EXPECT_EQ(Saldo(tb), 70);
  tb.Rollback();
  TTransacao tc(a);
  EXPECT_EQ(Saldo(tc), 100);
}

TEST_F(Bloqueio, EsperaComTempoLimite) {
  TBancoDados a(p), b(p);
  TTransacao ta(a);
  TTransacao tb(b, OpcoesTransacao{.Esperar = true, .TempoLimiteBloqueioSeg = 1});
  TComando(ta, "UPDATE CONTA SET SALDO = 1 WHERE ID = 1").Executar();
  TComando upB(tb, "UPDATE CONTA SET SALDO = 2 WHERE ID = 1");
  try {
    upB.Executar();
    FAIL() << "lock wait did not end";
  } catch (const EBancoDados& e) {
    EXPECT_TRUE(e.ConflitoBloqueio()) << e.what();
  }
}

// A transaction that waits really waits for the lock (a no-wait one would fail at once): the
// holder lets go while the update is seen waiting, and the update then goes through.
TEST_F(Bloqueio, EsperaAteOutraTransacaoLiberar) {
  TBancoDados a(p), b(p), monitor(p);
  TTransacao ta(a);
  TTransacao tb(b, OpcoesTransacao{.Esperar = true, .TempoLimiteBloqueioSeg = 60});
  TComando(ta, "UPDATE CONTA SET SALDO = 1 WHERE ID = 1").Executar();
  std::jthread libera([&] {
    const bool esperando = teste::Esperar([&] {
      TTransacao tm(monitor, OpcoesTransacao{.SomenteLeitura = true});
      TComando c(tm,
                 "SELECT COUNT(*) AS N FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                 "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING 'SALDO = 2'");
      c.Executar();
      return c.Proximo() && c.Campo("N").AsInteger() > 0;
    });
    EXPECT_TRUE(esperando) << "the update was never seen waiting";
    ta.Rollback();
  });
  TComando upB(tb, "UPDATE CONTA SET SALDO = 2 WHERE ID = 1");
  EXPECT_NO_THROW(upB.Executar());
  libera.join();
  EXPECT_EQ(Saldo(tb), 2);
}

TEST_F(Bloqueio, DestruirTransacaoAtivaDesfaz) {
  TBancoDados a(p);
  {
    TTransacao t(a);
    TComando(t, "UPDATE CONTA SET SALDO = 0 WHERE ID = 1").Executar();
  }
  TTransacao t(a);
  EXPECT_EQ(Saldo(t), 100);
}

}  // namespace
