// The ODBC layer through unixODBC with real drivers: SQLite's for statements and values, FreeTDS
// towards loopback ports where no SQL Server answers, for the failures a customer database gives.
#include "plataforma/odbc/odbc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include <fmt/format.h>

#include "tests/suporte/ambiente.h"
#include "tests/suporte/odbc_privado.h"
#include "tests/suporte/ouvinte_mudo.h"

namespace {

using namespace std::chrono_literals;
using plataforma::odbc::DataHoraOdbc;
using plataforma::odbc::DataOdbc;
using plataforma::odbc::FonteOdbc;
using plataforma::odbc::TComandoOdbc;
using plataforma::odbc::TConexaoOdbc;

class Odbc : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    pasta_ = teste::PastaTemporaria("odbc");
    teste::OdbcPrivado(pasta_ / "odbc");
  }
  FonteOdbc Sqlite(const std::string& arquivo) {
    FonteOdbc f;
    f.FonteDados = teste::FonteSqlite(pasta_ / arquivo);
    f.TempoLimite = 5s;
    return f;
  }
  static inline std::filesystem::path pasta_;
};

TEST_F(Odbc, ValoresLigadosVoltamComoForamGravados) {
  TConexaoOdbc c(Sqlite("valores.db"));
  TComandoOdbc(c, "CREATE TABLE T (ID INTEGER, NOME VARCHAR(40), VALOR DOUBLE, DIA DATE, MOMENTO TIMESTAMP)")
      .Executar();
  TComandoOdbc ins(c, "INSERT INTO T (ID, NOME, VALOR, DIA, MOMENTO) VALUES (?, ?, ?, ?, ?)");
  // A text with quotes and a statement in it is one value, never SQL.
  const std::string perigoso = "O'Brien'); DROP TABLE T; --";
  ins.Parametro(1, 1LL);
  ins.Parametro(2, perigoso);
  ins.Parametro(3, 2.5);
  ins.Parametro(4, DataOdbc{plataforma::CodificarData(2026, 3, 2)});
  ins.Parametro(5, DataHoraOdbc{plataforma::CodificarDataHora(2026, 3, 2, 6, 30, 15)});
  ins.Executar();
  // The same prepared statement again, with nulls.
  ins.Parametro(1, 2LL);
  ins.Parametro(2, std::monostate{});
  ins.Parametro(3, std::monostate{});
  ins.Parametro(4, std::monostate{});
  ins.Parametro(5, std::monostate{});
  ins.Executar();

  TComandoOdbc sel(c, "SELECT ID, NOME, VALOR, DIA, MOMENTO FROM T WHERE ID >= ? ORDER BY ID");
  sel.Parametro(1, 1LL);
  sel.Executar();
  ASSERT_TRUE(sel.Proximo());
  EXPECT_EQ(sel.Inteiro("id"), 1);
  EXPECT_EQ(sel.Texto("NOME"), perigoso);
  EXPECT_EQ(sel.Texto("VALOR"), "2.5");
  EXPECT_DOUBLE_EQ(sel.DataHora("DIA"), plataforma::CodificarData(2026, 3, 2));
  EXPECT_NEAR(sel.DataHora("MOMENTO"), plataforma::CodificarDataHora(2026, 3, 2, 6, 30, 15), 1e-8);
  ASSERT_TRUE(sel.Proximo());
  EXPECT_EQ(sel.Inteiro("ID"), 2);
  for (const char* coluna : {"NOME", "VALOR", "DIA", "MOMENTO"}) EXPECT_TRUE(sel.Nulo(coluna)) << coluna;
  EXPECT_FALSE(sel.Proximo());
  EXPECT_THROW(sel.Texto("NAO_EXISTE"), plataforma::odbc::EOdbc);

  // Run again with another value: the cursor of the first run is closed, not continued.
  sel.Parametro(1, 2LL);
  sel.Executar();
  ASSERT_TRUE(sel.Proximo());
  EXPECT_EQ(sel.Inteiro("ID"), 2);
  EXPECT_FALSE(sel.Proximo());
}

// A DSN of the private odbc.ini reaches its database; a DSN name cannot carry attributes.
TEST_F(Odbc, FontePeloNomeDoDsn) {
  std::ofstream(pasta_ / "odbc" / "odbc.ini")
      << "[Clientes]\nDriver=SQLite3\nDatabase=" << (pasta_ / "dsn.db").string() << "\n";
  FonteOdbc f;
  f.FonteDados = "Clientes";
  {
    TConexaoOdbc c(f);
    TComandoOdbc(c, "CREATE TABLE PELO_DSN (X INTEGER)").Executar();
  }
  TConexaoOdbc c(Sqlite("dsn.db"));
  TComandoOdbc sel(c, "SELECT COUNT(*) AS N FROM PELO_DSN");
  sel.Executar();
  ASSERT_TRUE(sel.Proximo());
  EXPECT_EQ(sel.Inteiro("N"), 0);
  f.FonteDados = "Clientes}";
  EXPECT_THROW(TConexaoOdbc{f}, plataforma::odbc::EOdbc);
}

TEST_F(Odbc, TextoLongoEInteiroInvalido) {
  TConexaoOdbc c(Sqlite("longo.db"));
  TComandoOdbc(c, "CREATE TABLE L (TEXTO VARCHAR(5000))").Executar();
  const std::string longo(3000, 'x');
  TComandoOdbc ins(c, "INSERT INTO L VALUES (?)");
  for (const std::string& v : {longo + "fim", std::string("12a")}) {
    ins.Parametro(1, v);
    ins.Executar();
  }
  TComandoOdbc sel(c, "SELECT TEXTO FROM L ORDER BY LENGTH(TEXTO) DESC");
  sel.Executar();
  ASSERT_TRUE(sel.Proximo());
  EXPECT_EQ(sel.Texto("TEXTO"), longo + "fim");
  ASSERT_TRUE(sel.Proximo());
  EXPECT_THROW(sel.Inteiro("TEXTO"), EConvertError);
}

// The user and password go in braces: neither can add an attribute of its own, here one that
// would send the login to another port (FreeTDS, towards a closed port and a silent one).
TEST_F(Odbc, UsuarioESenhaNaoAcrescentamAtributos) {
  teste::OuvinteMudo mudo;
  const std::string desvio = fmt::format(";PORT={};SERVER=127.0.0.1", mudo.Porta());
  const struct {
    std::string usuario, senha;
  } casos[] = {{"u" + desvio, "p"}, {"u", "p" + desvio}, {"u", "p}}" + desvio}};
  for (const auto& k : casos) {
    FonteOdbc f;
    f.FonteDados = fmt::format("DRIVER=FreeTDS;SERVER=127.0.0.1;PORT={};TDS_Version=7.4", teste::PortaLivre());
    f.Usuario = k.usuario;
    f.Senha = k.senha;
    f.TempoLimite = 2s;
    EXPECT_THROW(TConexaoOdbc{f}, plataforma::odbc::EOdbc);
    EXPECT_FALSE(mudo.AlguemConectou()) << k.usuario << " / " << k.senha;
  }
}

TEST_F(Odbc, DescricaoDaFonteSemSenha) {
  const struct {
    const char* fonte;
    const char* descricao;
  } casos[] = {
      {"  Clientes ", "Clientes"},
      {"DRIVER=FreeTDS;SERVER=127.0.0.1;PWD=segredo;PORT=1433", "DRIVER=FreeTDS;SERVER=127.0.0.1;PORT=1433"},
      {"DRIVER=FreeTDS;Password={a;b}};c};SERVER=h", "DRIVER=FreeTDS;SERVER=h"},
  };
  for (const auto& k : casos) EXPECT_EQ(plataforma::odbc::DescricaoFonte(k.fonte), k.descricao) << k.fonte;
}

// A data source that cannot be reached fails within its time-out with a message naming it and
// without the password: nothing listening, a server that never answers, a DSN nobody defined.
TEST_F(Odbc, FonteInalcancavelFalhaNoTempoLimite) {
  teste::OuvinteMudo mudo;
  const int fechada = teste::PortaLivre();
  const struct {
    std::string fonte, nome;
  } casos[] = {
      {fmt::format("DRIVER=FreeTDS;SERVER=127.0.0.1;PORT={};TDS_Version=7.4", fechada),
       fmt::format("PORT={}", fechada)},
      {fmt::format("DRIVER=FreeTDS;SERVER=127.0.0.1;PORT={};TDS_Version=7.4", mudo.Porta()),
       fmt::format("PORT={}", mudo.Porta())},
      {"FonteQueNinguemDefiniu", "FonteQueNinguemDefiniu"},
  };
  for (const auto& k : casos) {
    FonteOdbc f;
    f.FonteDados = k.fonte;
    f.Usuario = "norvale";
    f.Senha = "SegredoDoCliente";
    f.TempoLimite = 2s;
    const auto inicio = std::chrono::steady_clock::now();
    try {
      TConexaoOdbc c(f);
      ADD_FAILURE() << "connected to " << k.fonte;
    } catch (const plataforma::odbc::EOdbc& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("não pôde ser alcançada"), std::string::npos) << m;
      EXPECT_NE(m.find(k.nome), std::string::npos) << m;
      EXPECT_EQ(m.find("SegredoDoCliente"), std::string::npos) << m;
    }
    // Bounded by the time-out (with room for a loaded machine), not by the driver's own default.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2s + 10s) << k.fonte;
  }
}

}  // namespace
