// What the application server enforces on the users' and user types' remote tables, driven
// through the client's own module and tables (real PonteCliente, demo seed, loopback): the
// password stored only as a hash and never read back, a repeated name refused, the level rules
// (no type more privileged than the caller's, never the administrator type, no change of a more
// privileged user), a type with users kept, groups of the company only.
#include <gtest/gtest.h>

#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using tabelas::Tabela;

class UsuariosServidor : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_usuarios"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    // Only this suite's audit rows of the users' table, on the process's one server.
    Executar("DELETE FROM LOGS_SISTEMA WHERE LOGICALNAME = 'Usuarios.Edita'");
  }
  void TearDown() override {
    // OPERADOR, whom the other suites of the process log in as, without the groups given here.
    if (!texto.empty())
      Executar("DELETE FROM USUARIOS_GRUPOSCONTROLE WHERE CODIGOUSUARIO = 2 AND CODIGOGRUPOCONTROLE > 9400");
    Nucleo::TearDown();
  }
  void PrepararBanco() override {
    // A supervisor type of level 3 that may keep users and types (tags 12 and 13), its user,
    // a type of level 5 and a control group of another company.
    Executar(
        "UPDATE OR INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) "
        "VALUES (9300, 'SUPERVISOR', 3, 1, 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) "
        "VALUES (9301, 'CONSULTA USUARIOS', 5, 1, 'F') MATCHING (CODIGO)");
    for (int perfil : {11, 12, 13})
      Executar(
          fmt::format("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (9300, {}) "
                      "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
                      perfil));
    Executar(
        fmt::format("UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                    "VALUES (9310, 'SUPER', '{}', 1, 9300, 'F') MATCHING (CODIGO)",
                    teste_cli::kHash));
    Executar("UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO) VALUES (9002, 'OUTRA') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) "
        "VALUES (9401, 'GRUPO DA OUTRA', 9002, 'F', 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) "
        "VALUES (9402, 'GRUPO NOSSO', 1, 'F', 'F') MATCHING (CODIGO)");
  }

  // A new row of "Usuarios.Edita" applied; "" when it went through, else the server's message.
  std::string NovoUsuario(const std::string& nome, int tipo, const std::string& senha) {
    Tabela t("Usuarios.Edita", dm->RemoteAdapterDB());
    t.DefinirParametro("CODIGO", -1);
    t.Abrir();
    t.Acrescentar();
    t.DefinirValor("NOME", nome);
    t.DefinirValor("CODIGOTIPOUSUARIO", tipo);
    if (!senha.empty()) t.DefinirValor("SENHA", senha);
    t.DefinirValor("EMAIL", nome + "@DEMO.COM.BR");
    t.Gravar();
    return Aplicar(t);
  }
  static std::string Aplicar(Tabela& t) {
    try {
      t.AplicarAtualizacoes();
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  std::string NovoTipo(const std::string& descricao, int nivel) {
    Tabela t("UsuariosEmpresaTipos.Edita", dm->RemoteAdapterDB());
    t.AdicionarCondicao("CODIGO", tabelas::OperadorWhere::Igual, -1);
    t.Abrir();
    t.Acrescentar();
    t.DefinirValor("DESCRICAO", descricao);
    t.DefinirValor("NIVEL_ACESSO", nivel);
    t.DefinirValor("EXCLUSIVO", "F");
    t.Gravar();
    return Aplicar(t);
  }
  static bool Contem(const std::string& texto, const std::string& parte) {
    return texto.find(parte) != std::string::npos;
  }
};
TESTE_CLI_COMPARTILHADA(UsuariosServidor);

TEST_F(UsuariosServidor, SenhaGuardadaComoHashNuncaLidaENomeRepetidoRecusado) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  EXPECT_EQ(NovoUsuario("MARTA", 2, "123"), "");
  const std::string guardada = Texto("SELECT SENHA FROM USUARIOS WHERE NOME = 'MARTA'");
  EXPECT_TRUE(guardada.starts_with("pbkdf2_sha256$")) << guardada;
  EXPECT_FALSE(Contem(guardada, "123$")) << guardada;
  // The audit row of the update hides it too.
  EXPECT_FALSE(Contem(Texto("SELECT ALTERACOES FROM LOGS_SISTEMA WHERE LOGICALNAME = 'Usuarios.Edita'"), "123"));

  // Read back: no password in the answer.
  Tabela t("Usuarios.Edita", dm->RemoteAdapterDB());
  t.DefinirParametro("CODIGO", std::stoi(Texto("SELECT CODIGO FROM USUARIOS WHERE NOME = 'MARTA'")));
  t.Abrir();
  ASSERT_EQ(t.QuantidadeRegistros(), 1);
  EXPECT_EQ(t.ValorCampo("SENHA").ComoTexto(), "");
  EXPECT_EQ(t.ValorCampo("EMAIL").ComoTexto(), "MARTA@DEMO.COM.BR");

  EXPECT_TRUE(Contem(NovoUsuario("Marta", 2, "123"), "Usuário já cadastrado para a empresa!"));
  EXPECT_TRUE(Contem(NovoUsuario("SEM SENHA", 2, ""), "initial password"));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM USUARIOS WHERE UPPER(NOME) IN ('MARTA', 'SEM SENHA')"), "1");

  // MARTA's first login with the short initial password must change it.
  std::string trocar;
  respostas.push_back({"DEMO", "MARTA", "123"});
  NovoCliente();
  dm->TrocarSenhaObrigatoria = [&](const std::string& senha) { trocar = senha; };
  EXPECT_TRUE(dm->VerificarUsuario(1));
  EXPECT_EQ(trocar, "123");
}

TEST_F(UsuariosServidor, RegrasDeNivelNosUsuariosENosTipos) {
  ASSERT_TRUE(EntrarComo("SUPER"));
  const std::string nivel = "Só é possível criar usuários com nível igual ou superior à 3";
  // Users: a type of level 1 (OPERADOR) or the administrator type cannot be given.
  EXPECT_TRUE(Contem(NovoUsuario("BEATRIZ", 2, "123"), nivel));
  EXPECT_TRUE(Contem(NovoUsuario("BEATRIZ", 1, "123"), "administrator type"));
  EXPECT_EQ(NovoUsuario("BEATRIZ", 9301, "123"), "");
  // The administrator user cannot be changed (a password reset, say) by a less privileged one.
  {
    Tabela t("Usuarios.Edita", dm->RemoteAdapterDB());
    t.DefinirParametro("CODIGO", 1);
    t.Abrir();
    ASSERT_EQ(t.QuantidadeRegistros(), 1);
    t.Editar();
    t.DefinirValor("SENHA", "123");
    t.Gravar();
    EXPECT_TRUE(Contem(Aplicar(t), "more privileged"));
    EXPECT_EQ(Texto("SELECT SENHA FROM USUARIOS WHERE CODIGO = 1"), teste_cli::kHash);
  }
  // Types: level 2 and the administrator type refused, level 5 accepted.
  EXPECT_TRUE(Contem(NovoTipo("CHEFIA", 2), nivel));
  EXPECT_TRUE(Contem(NovoTipo("administrador ", 5), "administrator type"));
  EXPECT_EQ(NovoTipo("CONSULTA 2", 5), "");
  EXPECT_EQ(Texto("SELECT CODIGOEMPRESA || '/' || CODIGOUSUARIO FROM TIPOS_USUARIOS WHERE DESCRICAO = 'CONSULTA 2'"),
            "1/9310");
  // A type with users is not deleted; the OPERADOR type (level 1) cannot be touched at all.
  {
    Tabela t("UsuariosEmpresaTipos.Browse", dm->RemoteAdapterDB());
    t.Abrir();
    ASSERT_TRUE(t.Localizar("CODIGO", {9301}));
    t.Excluir();
    EXPECT_TRUE(Contem(Aplicar(t), "Existem usuários associados"));
    t.CancelarAlteracoes();
    ASSERT_TRUE(t.Localizar("CODIGO", {2}));
    t.Excluir();
    EXPECT_TRUE(Contem(Aplicar(t), nivel));
    EXPECT_EQ(Texto("SELECT APAGADO FROM TIPOS_USUARIOS WHERE CODIGO IN (2, 9301) ORDER BY CODIGO"), "F,F");
  }
}

TEST_F(UsuariosServidor, GruposDeControleSoDaEmpresa) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  const struct {
    int grupo;
    bool aceito;
  } casos[] = {{9401, false}, {9402, true}};
  for (const auto& c : casos) {
    Tabela t("Usuarios.GruposControle", dm->RemoteAdapterDB());
    t.DefinirParametro("USUARIO", 2);
    t.Abrir();
    t.Acrescentar();
    t.DefinirValor("CODIGOUSUARIO", 2);
    t.DefinirValor("CODIGOGRUPOCONTROLE", c.grupo);
    t.Gravar();
    EXPECT_EQ(Aplicar(t).empty(), c.aceito) << c.grupo;
  }
  EXPECT_EQ(Texto("SELECT CODIGOGRUPOCONTROLE FROM USUARIOS_GRUPOSCONTROLE WHERE CODIGOUSUARIO = 2 AND "
                  "CODIGOGRUPOCONTROLE > 9400"),
            "9402");
}

}  // namespace
