// Through the local Firebird server on 127.0.0.1:3050 (scripts/database.sh start).
#include "plataforma/bd/banco.h"

#include <gtest/gtest.h>
#include <ibase.h>

#include "tests/plataforma/bd/ida_volta.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"

namespace {
using namespace plataforma::bd;

TEST(BancoTcp, IdaEVolta) {
  const auto caminho = teste::NovoBancoServidor("ida_volta");
  teste_bd::IdaEVolta(ParametrosDeTextoConexao(LerTextoConexao(teste::TextoConexaoTcp(caminho))));
}

TEST(BancoTcp, SenhaErrada) {
  const auto caminho = teste::NovoBancoServidor("senha");
  auto p = ParametrosDeTextoConexao(LerTextoConexao(teste::TextoConexaoTcp(caminho)));
  p.Senha = "senha-errada-" + teste::SenhaFirebird();
  try {
    TBancoDados banco(p);
    FAIL() << "connected with a wrong password";
  } catch (const EBancoDados& e) {
    EXPECT_EQ(e.CodigoGds(), isc_login) << e.what();
    EXPECT_EQ(std::string(e.what()).find(p.Senha), std::string::npos);
  }
}

TEST(BancoTcp, ArquivoInexistenteNoServidor) {
  const auto caminho = teste::PastaTemporaria("tcp-inexistente") / "nao_existe.fdb";
  try {
    TBancoDados banco(ParametrosDeTextoConexao(LerTextoConexao(teste::TextoConexaoTcp(caminho))));
    FAIL();
  } catch (const EBancoDados& e) {
    EXPECT_EQ(e.CodigoGds(), isc_io_error) << e.what();
  }
}

TEST(BancoTcp, ConectaComRole) {
  const auto caminho = teste::NovoBancoServidor("role");
  auto p = ParametrosDeTextoConexao(LerTextoConexao(teste::TextoConexaoTcp(caminho) + ";ROLE"));
  EXPECT_EQ(p.Role, "tervia");
  {  // Firebird drops a role the user was not granted, silently
    auto semRole = p;
    semRole.Role.clear();
    TBancoDados dono(semRole);
    TTransacao t(dono);
    dono.ExecutarDireto(t, "GRANT TERVIA TO SYSDBA");
    t.Commit();
  }
  TBancoDados banco(p);
  TTransacao t(banco);
  TComando c(t, "SELECT CURRENT_USER AS U, CURRENT_ROLE AS R FROM RDB$DATABASE");
  c.Executar();
  ASSERT_TRUE(c.Proximo());
  EXPECT_EQ(c.Campo("U").AsString(), "SYSDBA");
  EXPECT_EQ(c.Campo("R").AsString(), "TERVIA");  // the schema's role
}

}  // namespace
