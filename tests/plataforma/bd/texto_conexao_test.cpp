#include "plataforma/bd/texto_conexao.h"

#include <gtest/gtest.h>

#include "plataforma/bd/banco.h"

namespace {
using namespace plataforma::bd;

struct Caso {
  const char* nome;
  const char* texto;
  const char* servidor;
  const char* caminho;
  const char* usuario;
  const char* senha;
  bool role;
  const char* banco;  // what the connection opens
};

class TextoConexao : public testing::TestWithParam<Caso> {};

TEST_P(TextoConexao, Le) {
  const auto& c = GetParam();
  const auto d = LerTextoConexao(c.texto);
  EXPECT_EQ(d.Servidor, c.servidor);
  EXPECT_EQ(d.Caminho, c.caminho);
  EXPECT_EQ(d.Usuario, c.usuario);
  EXPECT_EQ(d.Senha, c.senha);
  EXPECT_EQ(d.UsaRole, c.role);
  const auto p = ParametrosDeTextoConexao(d);
  EXPECT_EQ(p.Banco, c.banco);
  EXPECT_EQ(p.Role, c.role ? std::string(kRolePadrao) : "");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TextoConexao,
    testing::Values(
        Caso{"tcp", "FIB?Server=127.0.0.1;DATABASE=/dados/frota.fdb;USERID=SYSDBA;PASSWORD=abc;CHARSET=ISO8859_1",
             "127.0.0.1", "/dados/frota.fdb", "SYSDBA", "abc", false, "127.0.0.1:/dados/frota.fdb"},
        Caso{"minusculas_e_role", "fib?server=127.0.0.2/3051;database=/d/f.fdb;userid=u;password=p;charset=x;role=r",
             "127.0.0.2/3051", "/d/f.fdb", "u", "p", true, "127.0.0.2/3051:/d/f.fdb"},
        Caso{"espacos", "FIB?Server=127.0.0.3 ;DATABASE=  /d/f.fdb  ;USERID=u;PASSWORD= p ;CHARSET", "127.0.0.3 ",
             "/d/f.fdb", "u", " p ", false, "127.0.0.3 :/d/f.fdb"},
        Caso{"embarcado", "FIB?Server=;DATABASE=/d/f.fdb;USERID=SYSDBA;PASSWORD=;CHARSET", "", "/d/f.fdb", "SYSDBA", "",
             false, "/d/f.fdb"},
        Caso{"varias_linhas", "FIB?Server=127.0.0.4;DATABASE=/d/f.fdb;USERID=u;PASSWORD=p;CHARSET=UTF8\n;Role=x\n",
             "127.0.0.4", "/d/f.fdb", "u", "p", true, "127.0.0.4:/d/f.fdb"},
        Caso{"role_no_inicio_nao_conta", ";ROLEFIB?Server=127.0.0.4;DATABASE=/f;USERID=u;PASSWORD=p;CHARSET",
             "127.0.0.4", "/f", "u", "p", false, "127.0.0.4:/f"},
        Caso{"sem_usuario", "FIB?Server=127.0.0.4;DATABASE=/f;PASSWORD=p;CHARSET", "127.0.0.4", "", "", "p", false,
             "127.0.0.4:"}),
    [](const testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

TEST(BancoEmbarcado, DecidePeloNome) {
  EXPECT_TRUE(BancoEmbarcado("/var/dados/f.fdb"));
  EXPECT_TRUE(BancoEmbarcado("frota"));
  EXPECT_FALSE(BancoEmbarcado("127.0.0.1:/var/dados/f.fdb"));
  EXPECT_FALSE(BancoEmbarcado("127.0.0.2/3051:/f.fdb"));
}

}  // namespace
