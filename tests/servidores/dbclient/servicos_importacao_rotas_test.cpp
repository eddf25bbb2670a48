// Clearing a route's imported stretches (with their vertices) and pacman points before the
// importer rebuilds it: only a route of the session's company, and a failure reaches the caller with nothing deleted, since a
// rebuild over the stretches left in place would double them.
#include "tests/servidores/dbclient/servicos_suporte.h"

namespace teste_srv {
namespace {

class ServicoImportacaoRotas : public Servicos {
protected:
  void SetUp() override {
    Servicos::SetUp();
    if (HasFatalFailure()) return;
    for (
        const char* sql : {
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'M1')",
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (2, 2, 'M2')",
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO) VALUES (5, 1, 'S5')",
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO) VALUES (6, 2, 'S6')",
            "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (50, 5, 'R1')",
            "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (60, 6, 'R2')",
            "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA) VALUES (1, 50, 1)",
            "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA) VALUES (2, 50, 2)",
            "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA) VALUES (3, 60, 1)",
            "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, CODIGOROTA, SEQUENCIA) VALUES (1, 1, 50, 1)",
            "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, CODIGOROTA, SEQUENCIA) VALUES (2, 3, 60, 1)",
            "INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, SEQUENCIA) VALUES (1, 50, 1)",
            "INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, SEQUENCIA) VALUES (2, 60, 1)",
        })
      Executar(sql);
  }
  std::string Restantes() {
    return Texto("SELECT 'T' || CODIGOROTA FROM SETORES_ROTAS_TRECHOS ORDER BY CODIGO") + "|" +
           Texto("SELECT 'P' || CODIGOROTA FROM SETORES_ROTAS_PACMAN ORDER BY CODIGO") + "|" +
           Texto("SELECT 'V' || CODIGOROTA FROM SETORES_ROTAS_TRECHOS_PONTOS ORDER BY CODIGO");
  }
};

TEST_F(ServicoImportacaoRotas, ApagaSoDaEmpresaEFalhaChegaAoChamador) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  using Apagar = void (*)(sdb::TServidorDB_Proxy&, int32_t);
  struct Caso {
    const char* nome;
    Apagar apagar;
    const char* tabela;
    const char* log;
  };
  const Caso casos[] = {
      {"trechos", [](sdb::TServidorDB_Proxy& db, int32_t r) { db.DeleteImportacaoTrecho(r); }, "SETORES_ROTAS_TRECHOS",
       "CommandDeleteImportacaoTrecho"},
      {"pacmans", [](sdb::TServidorDB_Proxy& db, int32_t r) { db.DeleteImportacaoPacman(r); }, "SETORES_ROTAS_PACMAN",
       "CommandDeleteImportacaoPacman"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    // Another company's route: refused to the caller, its rows kept.
    const std::string antes = Restantes();
    EXPECT_THROW(k.apagar(c.db, 60), std::exception);
    EXPECT_EQ(Restantes(), antes);
    EXPECT_GE(Contar(fmt::format("{}: rota [60] de outra empresa", k.log)), 1u);

    // A database failure: rolled back, logged and raised; the route keeps every row.
    Executar("CREATE EXCEPTION E_TESTE_APAGAR 'apagar em falha'");
    Executar(
        fmt::format("CREATE TRIGGER T_TESTE_APAGAR FOR {} BEFORE DELETE AS BEGIN IF (OLD.CODIGO = 1) THEN "
                    "EXCEPTION E_TESTE_APAGAR; END",
                    k.tabela));
    Executar("GRANT USAGE ON EXCEPTION E_TESTE_APAGAR TO TRIGGER T_TESTE_APAGAR");
    EXPECT_THROW(k.apagar(c.db, 50), std::exception);
    EXPECT_EQ(Restantes(), antes);
    EXPECT_GE(Contar(fmt::format("Erro em ({})", k.log)), 1u);
    Executar("DROP TRIGGER T_TESTE_APAGAR");
    Executar("DROP EXCEPTION E_TESTE_APAGAR");

    // The company's route: cleared, the other company's rows untouched.
    EXPECT_NO_THROW(k.apagar(c.db, 50));
  }
  // The stretches' vertices went with them.
  EXPECT_EQ(Restantes(), "T60|P60|V60");
}

}  // namespace
}  // namespace teste_srv
