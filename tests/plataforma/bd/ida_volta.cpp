#include "tests/plataforma/bd/ida_volta.h"

#include <gtest/gtest.h>

#include <optional>

namespace teste_bd {
using namespace plataforma::bd;

namespace {
struct Linha {
  std::optional<std::string> nome;
  std::optional<int64_t> grande;
  std::optional<double> valor;
  std::optional<TDateTime> quando;
  std::optional<std::string> ativo;
  std::optional<std::string> obs;
};
}  // namespace

void IdaEVolta(const ParametrosConexao& conexao) {
  TBancoDados banco(conexao);
  {
    TTransacao ddl(banco);
    banco.ExecutarDireto(ddl,
                         "CREATE TABLE VEICULO_TESTE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60), "
                         "GRANDE BIGINT, VALOR NUMERIC(15,2), QUANDO TIMESTAMP, ATIVO CHAR(1), "
                         "OBS BLOB SUB_TYPE TEXT)");
    banco.ExecutarDireto(ddl, "CREATE SEQUENCE GEN_VEICULO_TESTE");
    ddl.Commit();
  }
  // The columns are WIN1252 (the database default); the connection is UTF8 and these are all
  // characters WIN1252 holds.
  const std::string acentos = "Caminhão São João — € “aspas” ção";
  const std::vector<Linha> linhas = {
      {acentos, 3000000000LL, 1234.56, plataforma::CodificarDataHora(2024, 5, 1, 12, 34, 56, 789), "T",
       "Observação longa " + std::string(70000, 'x') + " €"},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"", -9000000000000LL, -0.01, plataforma::CodificarDataHora(1899, 12, 30), "F", ""},
  };

  TTransacao tra(banco);
  std::vector<int64_t> ids;
  {
    TComando ins(tra,
                 "INSERT INTO VEICULO_TESTE (ID, NOME, GRANDE, VALOR, QUANDO, ATIVO, OBS) "
                 "VALUES (:ID, :NOME, :GRANDE, :VALOR, :QUANDO, :ATIVO, :OBS)");
    for (const auto& l : linhas) {
      ids.push_back(banco.ProximoValorGerador(tra, "GEN_VEICULO_TESTE"));
      ins.LimparParametros();
      ins.SetInt64("id", ids.back());
      if (l.nome) ins.SetString("NOME", *l.nome);
      if (l.grande) ins.SetInt64("GRANDE", *l.grande);
      if (l.valor) ins.SetDouble("VALOR", *l.valor);
      if (l.quando) ins.SetDateTime("QUANDO", *l.quando);
      if (l.ativo) ins.SetString("ATIVO", *l.ativo);
      if (l.obs) ins.SetString("OBS", *l.obs);
      ins.Executar();
      EXPECT_EQ(ins.LinhasAfetadas(), 1u);
    }
  }
  tra.CommitRetaining();
  EXPECT_TRUE(tra.Ativa());

  auto conferir = [&](TTransacao& t) {
    TComando sel(t, "SELECT * FROM VEICULO_TESTE ORDER BY ID");
    sel.Executar();
    for (size_t i = 0; i < linhas.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(sel.Proximo());
      const auto& l = linhas[i];
      EXPECT_EQ(sel.Campo("id").AsInt64(), ids[i]);
      EXPECT_EQ(sel.Campo("NOME").IsNull(), !l.nome);
      EXPECT_EQ(sel.Campo("Nome").AsString(), l.nome.value_or(""));
      EXPECT_EQ(sel.Campo("GRANDE").IsNull(), !l.grande);
      EXPECT_EQ(sel.Campo("GRANDE").AsInt64(), l.grande.value_or(0));
      EXPECT_EQ(sel.Campo("VALOR").IsNull(), !l.valor);
      EXPECT_DOUBLE_EQ(sel.Campo("VALOR").AsDouble(), l.valor.value_or(0));
      EXPECT_EQ(sel.Campo("QUANDO").IsNull(), !l.quando);
      EXPECT_EQ(plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss.zzz", sel.Campo("QUANDO").AsDateTime()),
                plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss.zzz", l.quando.value_or(0)));
      EXPECT_EQ(sel.Campo("ATIVO").AsString(), l.ativo.value_or(""));
      EXPECT_EQ(sel.Campo("OBS").IsNull(), !l.obs);
      EXPECT_EQ(sel.Campo("OBS").AsString(), l.obs.value_or(""));
    }
    EXPECT_FALSE(sel.Proximo());
  };
  conferir(tra);  // after commit retaining, same transaction
  tra.Commit();
  TTransacao leitura(banco, OpcoesTransacao{.SomenteLeitura = true});
  conferir(leitura);

  // Scaled and text views of the same values.
  TComando sel(leitura, "SELECT VALOR, GRANDE, QUANDO FROM VEICULO_TESTE WHERE ID = :ID");
  sel.SetInt64("ID", ids[0]);
  sel.Executar();
  ASSERT_TRUE(sel.Proximo());
  EXPECT_EQ(sel.Campo("VALOR").AsString(), "1234.56");
  EXPECT_EQ(sel.Campo("VALOR").AsInteger(), 1235);
  EXPECT_THROW(sel.Campo("GRANDE").AsInteger(), EConvertError);
  EXPECT_EQ(sel.Campo("QUANDO").AsString(), "01/05/2024 12:34:56");
}

}  // namespace teste_bd
