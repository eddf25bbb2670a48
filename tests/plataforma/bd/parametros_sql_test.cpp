#include "plataforma/bd/parametros_sql.h"

#include <gtest/gtest.h>

namespace {
using plataforma::bd::TraduzirParametros;

struct Caso {
  const char* nome;
  const char* sql;
  const char* esperado;
  std::vector<std::string> posicoes;
};

class ParametrosSql : public testing::TestWithParam<Caso> {};

TEST_P(ParametrosSql, Traduz) {
  const auto& c = GetParam();
  const auto r = TraduzirParametros(c.sql);
  EXPECT_EQ(r.Sql, c.esperado);
  EXPECT_EQ(r.Posicoes, c.posicoes);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ParametrosSql,
    testing::Values(
        Caso{"simples", "SELECT * FROM T WHERE A = :A AND B=:b_2", "SELECT * FROM T WHERE A = ? AND B=?", {"A", "B_2"}},
        Caso{"repetido",
             "WHERE (:P IS NULL OR X = :p) AND Y = :Q",
             "WHERE (? IS NULL OR X = ?) AND Y = ?",
             {"P", "P", "Q"}},
        Caso{"literal", "WHERE A = ':NAO' AND B = :SIM", "WHERE A = ':NAO' AND B = ?", {"SIM"}},
        Caso{"aspa_dobrada", "SELECT 'it''s :x' || :Y FROM R", "SELECT 'it''s :x' || ? FROM R", {"Y"}},
        Caso{"hora_em_literal", "WHERE H = '12:30:00' AND D = :D", "WHERE H = '12:30:00' AND D = ?", {"D"}},
        Caso{"comentarios", "SELECT -- :X\n:Y /* :Z */ FROM R", "SELECT -- :X\n? /* :Z */ FROM R", {"Y"}},
        Caso{"identificador_aspas", "SELECT \":X\" FROM R WHERE A = :A", "SELECT \":X\" FROM R WHERE A = ?", {"A"}},
        Caso{"literal_q", "SELECT q'{:X'}' || :Y FROM R", "SELECT q'{:X'}' || ? FROM R", {"Y"}},
        Caso{"interrogacao", "UPDATE T SET A = ? WHERE B = :B", "UPDATE T SET A = ? WHERE B = ?", {"", "B"}},
        Caso{"dois_pontos_sem_nome", "SELECT A[1:2], :1 FROM R", "SELECT A[1:2], :1 FROM R", {}},
        Caso{"literal_sem_fim", "SELECT ':A", "SELECT ':A", {}},
        Caso{"execute_block",
             "EXECUTE BLOCK (X INTEGER = :X, S VARCHAR(10) = :S) RETURNS (Y INTEGER) AS BEGIN Y = :X * 2; SUSPEND; END",
             "EXECUTE BLOCK (X INTEGER = ?, S VARCHAR(10) = ?) RETURNS (Y INTEGER) AS BEGIN Y = :X * 2; SUSPEND; END",
             {"X", "S"}},
        Caso{"ddl_intocado",
             "CREATE PROCEDURE P (A INTEGER) AS BEGIN INSERT INTO T VALUES (:A); END",
             "CREATE PROCEDURE P (A INTEGER) AS BEGIN INSERT INTO T VALUES (:A); END",
             {}},
        Caso{"ddl_com_comentario", "/* x */ recreate table T (A INTEGER)", "/* x */ recreate table T (A INTEGER)", {}}),
    [](const testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

}  // namespace
