// The database service's remote tables end to end: PonteCliente on a database of the local
// Firebird server, desktop clients over loopback TCP calling the data-access operations.
#include "tests/servidores/dbclient/tabelas_remotas.h"

#include "plataforma/base/senha.h"
#include "servidores/dbclient/servicos/uDadosRemotos.h"

namespace {

using namespace teste_srv;
using namespace tabelas;

class DadosRemotos : public TabelasRemotas {
protected:
  const char* Nome() const override { return "dbc_dados"; }
  void PrepararBanco() override {
    for (
        const char* s :
        {// Menu items "Cadastro de Cliente" (4), "Cadastro de Grupos de Controle" (16), "Lotes" (23):
         // held by company 1's administrator type and by company 2's type; not by the operator type.
         "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (4, 0, 'Clientes', 4, 'T', 'F')",
         "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (17, 0, 'Grupos', 16, 'T', 'F')",
         "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (46, 0, 'Lotes', 23, 'T', 'F')",
         "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT T.CODIGO, P.CODIGO FROM TIPOS_USUARIOS T, "
         "PERFIL P WHERE T.CODIGO IN (1, 3)",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CIDADE, CHAVEESTRANGEIRA, APAGADO) VALUES (1, 2, "
         "'ABC COMERCIO', 'X', 'K1', 'F')",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CIDADE, CHAVEESTRANGEIRA, APAGADO) VALUES (2, 2, "
         "'OUTRO', 'DEFESA', 'K2', 'F')",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CIDADE, CHAVEESTRANGEIRA, UF, APAGADO) VALUES (3, 2, "
         "'NADA', 'Y', 'K3', 'NAD', 'F')",
         "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CIDADE, APAGADO) VALUES (4, 1, 'ABC DA UM', 'Z', "
         "'F')",
         "INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (7, 'LOTE 7', 2, 'F')",
         "UPDATE DISPOSITIVOS SET CODIGOLOTE = 7 WHERE CODIGO IN (100, 101)",
         "INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (8, 'LOTE 8', 1, 'F')",
         "UPDATE DISPOSITIVOS SET CODIGOLOTE = 8 WHERE CODIGO = 200",
         "ALTER SEQUENCE GEN_GRUPOSCONTROLE RESTART WITH 50", "ALTER SEQUENCE GEN_LOTES RESTART WITH 50"})
      Executar(s);
  }
};

TEST_F(DadosRemotos, SessaoEmpresaEDireitosAntesDeQualquerTabela) {
  // No login: refused before any table is read; and the other services sharing the ancestor
  // never serve tables.
  auto& anonimo = NovoCliente();
  EXPECT_ANY_THROW(Abrir(anonimo, {.Tabela = "Clientes.Browse"}));
  auto& outro = NovoCliente();
  ASSERT_TRUE(outro.Entrar("OUTRO%PC1", "EMPRESA2"));
  EXPECT_ANY_THROW(Binario(outro, "GetData", CodificarPedido({.Tabela = "Clientes.Browse"}), "ServiceLogin"));
  EXPECT_ANY_THROW(Binario(outro, "SQLGetData", "SELECT 1 FROM RDB$DATABASE"));

  // Company 2's rows, whatever company the request names.
  auto p = Abrir(outro, {.Tabela = "Clientes.Browse", .Parametros = {{"CODIGOEMPRESA", Valor(1)}}});
  EXPECT_EQ(Coluna(p, "DESCRICAO"), "ABC COMERCIO,NADA,OUTRO");
  EXPECT_EQ(p.Campos[1].Rotulo, "Descrição");
  p = Abrir(outro, {.Tabela = "Clientes.Browse", .Condicoes = {{"CIDADE", OperadorWhere::Igual, Valor("Y")}}});
  EXPECT_EQ(Coluna(p, "DESCRICAO"), "NADA");
  // A table without the company parameter keeps the client's values.
  p = Abrir(outro, {.Tabela = "Lotes.Dispositivos", .Parametros = {{"CODIGOLOTE", Valor(7)}}});
  EXPECT_EQ(Coluna(p, "CODIGO"), "100,101");

  // The schema the user may use; commands by name only those marked for clients.
  auto texto = [&](Cliente& c, const char* op, const std::string& arg) {
    remoto::EscritorValores w;
    w.Texto(arg);
    auto r = c.canal.Chamar(sdb::kBiblioteca, "ServidorDB", op, w);
    return r.Leitor().Texto();
  };
  auto esquema = [&](Cliente& c, const char* op, const std::string& arg) {
    remoto::EscritorValores w;
    w.Texto(arg);
    auto r = c.canal.Chamar(sdb::kBiblioteca, "ServidorDB", op, w);
    return DecodificarPacotes(r.Leitor().Binario().value_or(""));
  };
  EXPECT_NE(texto(outro, "GetSchema", "").find("dataset Clientes.Browse\n"), std::string::npos);
  EXPECT_EQ(texto(outro, "GetSchema", "").find("SQL.Consulta"), std::string::npos);
  auto ts = esquema(outro, "GetTableSchema", "Clientes.Browse, Lotes.Browse");
  ASSERT_EQ(ts.size(), 2u);
  EXPECT_EQ(ts[0].Campos.size(), 13u);
  EXPECT_TRUE(ts[0].Linhas.empty());
  EXPECT_ANY_THROW(esquema(outro, "GetCommandSchema", "bp.Clientes.Delete"));
  EXPECT_ANY_THROW(
      Binario(outro, "ExecuteCommand",
              CodificarPedido({.Tabela = "bp.Clientes.Delete", .Parametros = {{"OLD_CODIGO", Valor(1)}}})));
  EXPECT_EQ(Texto("SELECT APAGADO FROM CLIENTES WHERE CODIGO = 1"), "F");

  // The operator's type holds no right to the customers' screen.
  auto& operador = NovoCliente();
  ASSERT_TRUE(operador.Entrar("OPERADOR1%PC3", "EMPRESA1"));
  EXPECT_ANY_THROW(Abrir(operador, {.Tabela = "Clientes.Browse"}));
  EXPECT_EQ(texto(operador, "GetSchema", "Clientes").find("Clientes.Browse"), std::string::npos);
  EXPECT_ANY_THROW(esquema(operador, "GetTableSchema", "Clientes.Browse"));
}

TEST_F(DadosRemotos, PalavrasDeBuscaDaSessao) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  EXPECT_FALSE(dbclient::ParamConsultas(*dm, nullptr, "Clientes.Browse", "ABC"));
  ASSERT_TRUE(c.db.ParamConsultas("Clientes.Browse", "ABC FES", "", ""));
  EXPECT_EQ(Coluna(Abrir(c, {.Tabela = "Clientes.Browse"}), "DESCRICAO"), "ABC COMERCIO,OUTRO");
  // A word longer than a field is cut to the field's size: "NADXYZ" is in no field, but cut to
  // UF's three characters it finds "NAD".
  ASSERT_TRUE(dbclient::ParamConsultas(*dm, SessaoDe(c).get(), "Clientes.Browse", "NADXYZ"));
  EXPECT_EQ(Coluna(Abrir(c, {.Tabela = "Clientes.Browse"}), "DESCRICAO"), "NADA");
  ASSERT_TRUE(dbclient::ParamConsultas(*dm, SessaoDe(c).get(), "Clientes.Browse", ""));
  EXPECT_EQ(Coluna(Abrir(c, {.Tabela = "Clientes.Browse"}), "DESCRICAO"), "ABC COMERCIO,NADA,OUTRO");
}

TEST_F(DadosRemotos, ProcessadoresCarimbamCascateiamEGuardamSenhaComoHash) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  // A control group of company 9 sent from company 2 is stored as company 2's, and links to itself.
  const auto g = Campos("GruposControle.Browse");
  auto r = Aplicar(
      c, {{.Nome = "GruposControle.Browse",
           .Campos = g,
           .Linhas = {{.Id = 1,
                       .Tipo = TipoAlteracao::Insercao,
                       .Novos = Linha(
                           g, {{"CODIGO", -1}, {"DESCRICAO", "NOVO"}, {"MULTIGRUPO", "F"}, {"CODIGOEMPRESA", 9}})}}}});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(Texto("SELECT CODIGOEMPRESA FROM GRUPOSCONTROLE WHERE CODIGO = 51"), "2");
  EXPECT_EQ(Texto("SELECT CODIGOMULTIGRUPO FROM GRUPOSCONTROLE_GRUPOS WHERE CODIGOGRUPO = 51"), "51");

  // A device of the company's batch changes; one of another company's batch, or moved into it,
  // does not.
  const auto dv = Campos("Lotes.Dispositivos");
  auto dispositivo = [&](int codigo, const char* serie, int lote, const char* nova, int novoLote) {
    return Aplicar(c, {{.Nome = "Lotes.Dispositivos",
                        .Campos = dv,
                        .Linhas = {{.Id = 4,
                                    .Tipo = TipoAlteracao::Alteracao,
                                    .Antigos = Linha(dv, {{"CODIGO", codigo},
                                                          {"NUMERO_SERIE", serie},
                                                          {"CODIGOTIPODISPOSITIVO", 1},
                                                          {"CODIGOLOTE", lote}}),
                                    .Novos = Linha(dv, {{"CODIGO", codigo},
                                                        {"NUMERO_SERIE", nova},
                                                        {"CODIGOTIPODISPOSITIVO", 1},
                                                        {"CODIGOLOTE", novoLote}})}}}});
  };
  dispositivo(100, "N0000100", 7, "N100X", 7);
  EXPECT_ANY_THROW(dispositivo(200, "N0000200", 8, "N200X", 8));
  EXPECT_ANY_THROW(dispositivo(101, "N0000101", 7, "N101X", 8));
  EXPECT_EQ(
      Texto(
          "SELECT NUMERO_SERIE || ':' || CODIGOLOTE FROM DISPOSITIVOS WHERE CODIGO IN (100, 101, 200) ORDER BY CODIGO"),
      "N100X:7,N0000101:7,N0000200:8");
  EXPECT_EQ(
      Texto(
          "SELECT TIPO || ALTERACOES FROM LOGS_SISTEMA WHERE LOGICALNAME = 'Lotes.Dispositivos' ORDER BY CODIGO ROWS 1"),
      "ACODIGO --- 100\nNUMERO_SERIE --- N0000100 --- N100X\n");

  // Deleting a batch marks it and its devices in the update's transaction: a call that fails
  // after the batch's delete leaves both as they were.
  const auto l = Campos("Lotes.Browse");
  EXPECT_ANY_THROW(
      Aplicar(c, {{.Nome = "Lotes.Browse",
                   .Campos = l,
                   .Linhas = {{.Id = 2,
                               .Tipo = TipoAlteracao::Exclusao,
                               .Antigos = Linha(l, {{"CODIGO", 7}, {"CODIGOEMPRESA", 2}})}}},
                  {.Nome = "GruposControle.Browse",
                   .Campos = g,
                   .Linhas = {{.Id = 5,
                               .Tipo = TipoAlteracao::Alteracao,
                               .Antigos = Linha(g, {{"CODIGO", 1}, {"CODIGOEMPRESA", 1}}),
                               .Novos = Linha(g, {{"CODIGO", 1}, {"DESCRICAO", "TOMADO"}, {"MULTIGRUPO", "T"}})}}}}));
  EXPECT_EQ(Texto("SELECT APAGADO FROM LOTES WHERE CODIGO = 7"), "F");
  EXPECT_EQ(Texto("SELECT APAGADO FROM DISPOSITIVOS WHERE CODIGO IN (100, 101) ORDER BY CODIGO"), "F,F");
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM GRUPOSCONTROLE WHERE CODIGO = 1"), "G1");
  Aplicar(
      c,
      {{.Nome = "Lotes.Browse",
        .Campos = l,
        .Linhas = {
            {.Id = 2, .Tipo = TipoAlteracao::Exclusao, .Antigos = Linha(l, {{"CODIGO", 7}, {"CODIGOEMPRESA", 2}})}}}});
  EXPECT_EQ(Texto("SELECT APAGADO FROM LOTES WHERE CODIGO = 7"), "T");
  EXPECT_EQ(Texto("SELECT APAGADO FROM DISPOSITIVOS WHERE CODIGO IN (100, 101) ORDER BY CODIGO"), "T,T");
  EXPECT_EQ(Texto("SELECT APAGADO FROM DISPOSITIVOS WHERE CODIGO = 200"), "F");

  // The password: the table never shows it, a change is stored hashed, the user cache is stale.
  auto senha = Abrir(c, {.Tabela = "TrocarSenha.Usuarios"});
  EXPECT_EQ(Coluna(senha, "CODIGO") + "|" + Coluna(senha, "SENHA"), "3|");
  const auto s = Campos("TrocarSenha.Usuarios");
  auto troca = [&](int usuario, const char* atual = kSenha, const char* nova = "Nova Senha 1") {
    return Aplicar(c,
                   {{.Nome = "TrocarSenha.Usuarios",
                     .Campos = s,
                     .Linhas = {{.Id = 3,
                                 .Tipo = TipoAlteracao::Alteracao,
                                 .Antigos = Linha(s, {{"CODIGO", usuario}}),
                                 .Novos = Linha(s, {{"CODIGO", usuario}, {"SENHA", nova}, {"SENHA_ATUAL", atual}})}}}});
  };
  r = troca(3);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(IndiceCampo(Campos("TrocarSenha.Usuarios"), "SENHA") >= 0, true);
  for (const auto& n : r[0].Campos) EXPECT_NE(n, "SENHA");
  const std::string guardada = Texto("SELECT SENHA FROM USUARIOS WHERE CODIGO = 3");
  EXPECT_EQ(guardada.rfind("pbkdf2_sha256$210000$", 0), 0u) << guardada;
  EXPECT_TRUE(plataforma::VerificarSenha("Nova Senha 1", guardada));

  // Another user's password is not this user's to change.
  EXPECT_ANY_THROW(troca(1));
  EXPECT_EQ(Texto("SELECT SENHA FROM USUARIOS WHERE CODIGO = 1"), kHash);

  // One audit row per table of each accepted call, the password masked; the refused calls (the
  // other company's devices, the batch delete that failed after its first table, the other
  // user's password) left none.
  EXPECT_EQ(Texto("SELECT CODIGOUSUARIO || ':' || LOGICALNAME || ':' || TIPO FROM LOGS_SISTEMA ORDER BY CODIGO"),
            "3:bp.GruposControle.Delete:E,3:Lotes.Dispositivos:A,3:bp.Lotes.Delete:E,3:TrocarSenha.Usuarios:E");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM LOGS_SISTEMA WHERE ALTERACOES CONTAINING 'Nova Senha'"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM LOGS_SISTEMA WHERE ALTERACOES CONTAINING 'Senha Ção'"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM LOGS_SISTEMA WHERE ALTERACOES CONTAINING 'SENHA ---  --- *****'"), "1");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM LOGS_SISTEMA WHERE ALTERACOES CONTAINING 'DESCRICAO ---  --- NOVO'"), "1");

  // The typed current password must be right (exactly, letter case included) and the new one
  // at least five characters long; a refused change keeps the stored hash.
  const struct {
    const char* atual;
    const char* nova;
    const char* erro;
  } recusadas[] = {{"", "Outra Senha", "Senha inválida!"},
                   {"nova senha 1", "Outra Senha", "Senha inválida!"},
                   {kSenha, "Outra Senha", "Senha inválida!"},
                   {guardada.c_str(), "Outra Senha", "Senha inválida!"},
                   {"Nova Senha 1", "abcd", "A senha deve ter no mínimo 5 caracteres!"},
                   {"Nova Senha 1", "  ab  ", "A senha deve ter no mínimo 5 caracteres!"}};
  for (const auto& x : recusadas) {
    try {
      troca(3, x.atual, x.nova);
      ADD_FAILURE() << x.atual << " / " << x.nova << " was accepted";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(x.erro), std::string::npos) << e.what();
    }
    EXPECT_EQ(Texto("SELECT SENHA FROM USUARIOS WHERE CODIGO = 3"), guardada);
  }
  // The refused attempts left no audit row (and so none of the typed passwords).
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM LOGS_SISTEMA"), "4");
  // The logged-user cache was marked stale: the next login reads the new password.
  EXPECT_TRUE(NovoCliente().Entrar("OUTRO%PC9", "EMPRESA2", "Nova Senha 1"));
}

// The audit of a call: a table sent without changes writes no row; a failed audit is logged,
// leaves no row of the call (not even those of its tables written before the failure) and never
// stops the update.
// A vehicle deleted by either table that deletes it, the list or the editor, leaves every
// control group and its units come off it (links marked removed, with the time) in the delete's
// transaction: a deleted vehicle that kept them would still be tracked and its units could not
// be installed elsewhere.
TEST_F(DadosRemotos, VeiculoApagadoSaiDosGruposESoltaAsUnidades) {
  for (const char* s :
       {// Menu item "Cadastro de Veículos" (15), held by company 2's type.
        "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (15, 0, 'Veiculos', 15, "
        "'T', 'F')",
        "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (3, 15)",
        "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
        "VALUES (21, 'CAMINHAO VINTE E UM', 'BBB0021', 2, '021', 'F')",
        "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CONECTADO, STATUS_IGNICAO, APAGADO) "
        "VALUES (201, 'N0000201', 1, 'T', 'F', 'F')",
        "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
        "VALUES (4, 21, 201, 'F', 0)",
        "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
        "CODIGOOPERACOES) VALUES (4, 2, 21, 201, 12)"})
    Executar(s);
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  const struct {
    const char* tabela;
    int veiculo;
  } casos[] = {{"Veiculos.Browse", 20}, {"Veiculos.Edita", 21}};
  for (const auto& x : casos) {
    SCOPED_TRACE(x.tabela);
    const auto v = Campos(x.tabela);
    Aplicar(c, {{.Nome = x.tabela,
                 .Campos = v,
                 .Linhas = {{.Id = x.veiculo,
                             .Tipo = TipoAlteracao::Exclusao,
                             .Antigos = Linha(v, {{"CODIGO", x.veiculo}, {"CODIGOEMPRESA", 2}})}}}});
    const std::string codigo = std::to_string(x.veiculo);
    EXPECT_EQ(Texto("SELECT APAGADO FROM VEICULOS WHERE CODIGO = " + codigo), "T");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGOVEICULO = " + codigo), "0");
    EXPECT_EQ(Texto("SELECT REMOVIDO || ':' || IIF(DATAHORA_REMOCAO IS NULL, 'sem hora', 'com hora') FROM "
                    "VEICULOS_DISPOSITIVOS WHERE CODIGOVEICULO = " +
                    codigo),
              "T:com hora");
  }
  // Company 1's vehicle was not touched.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGOVEICULO = 10"), "2");

  // A batch deleted by its editor takes its devices with it, as one deleted from the list does.
  const auto l = Campos("Lotes.Edita");
  Aplicar(
      c,
      {{.Nome = "Lotes.Edita",
        .Campos = l,
        .Linhas = {
            {.Id = 7, .Tipo = TipoAlteracao::Exclusao, .Antigos = Linha(l, {{"CODIGO", 7}, {"CODIGOEMPRESA", 2}})}}}});
  EXPECT_EQ(Texto("SELECT APAGADO FROM LOTES WHERE CODIGO = 7"), "T");
  EXPECT_EQ(Texto("SELECT APAGADO FROM DISPOSITIVOS WHERE CODIGO IN (100, 101, 200) ORDER BY CODIGO"), "T,T,F");
}

// The server keeps the users it read for the day's logins: a user type's new level is the one
// the next login hands out, and a user deleted from the user list logs in no more from then on,
// though he logged in before, nor does the user of a company deleted from the company list.
TEST_F(DadosRemotos, UsuarioApagadoDaListaNaoEntraMais) {
  for (const char* s :
       {// Menu item "Cadastro de Usuários" (12), held by company 2's type.
        "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (12, 0, 'Usuarios', 12, "
        "'T', 'F')",
        "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (3, 12)",
        // and "Tipos de Usuários da Empresa" (13).
        "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (13, 0, 'Tipos', 13, "
        "'T', 'F')",
        "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (3, 13)",
        "INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) VALUES (4, 'OPER2', 5, "
        "2, 'F')"})
    Executar(s);
  Executar(
      fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                  "VALUES (4, 'SEGUNDO', '{}', 2, 4, 'F')",
                  kHash));
  auto antes = NovoCliente().Entrar("SEGUNDO%PC2", "EMPRESA2");
  ASSERT_TRUE(antes);
  EXPECT_EQ(antes->NivelAcesso, 5);
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  // The user's type gets another level: the next login hands out the new one.
  const auto t = Campos("UsuariosEmpresaTipos.Edita");
  Aplicar(c,
          {{.Nome = "UsuariosEmpresaTipos.Edita",
            .Campos = t,
            .Linhas = {{.Id = 4,
                        .Tipo = TipoAlteracao::Alteracao,
                        .Antigos = Linha(t, {{"CODIGO", 4}, {"CODIGOEMPRESA", 2}, {"NIVEL_ACESSO", 5}}),
                        .Novos = Linha(
                            t, {{"CODIGO", 4}, {"DESCRICAO", "OPER2"}, {"CODIGOEMPRESA", 2}, {"NIVEL_ACESSO", 7}})}}}});
  auto depois = NovoCliente().Entrar("SEGUNDO%PC2", "EMPRESA2");
  ASSERT_TRUE(depois);
  EXPECT_EQ(depois->NivelAcesso, 7);
  const auto u = Campos("Usuarios.Browse");
  Aplicar(c, {{.Nome = "Usuarios.Browse",
               .Campos = u,
               .Linhas = {{.Id = 4, .Tipo = TipoAlteracao::Exclusao, .Antigos = Linha(u, {{"CODIGO", 4}})}}}});
  EXPECT_EQ(Texto("SELECT APAGADO FROM USUARIOS WHERE CODIGO = 4"), "T");
  EXPECT_FALSE(NovoCliente().Entrar("SEGUNDO%PC3", "EMPRESA2"));

  // Nor does the user of a company deleted from the company list.
  for (const char* s :
       {// Menu item "Cadastro de Empresas" (2); company 3 is one company 2 manages.
        "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (2, 0, 'Empresas', 2, 'T', "
        "'F')",
        "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (3, 2)",
        "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, CODIGOINSTANCIA, APAGADO) VALUES (3, 'EMPRESA TRES', "
        "'EMPRESA3', 2, 'F')",
        "INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) VALUES (5, 'OPER3', 5, "
        "3, 'F')"})
    Executar(s);
  Executar(
      fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                  "VALUES (5, 'TERCEIRO', '{}', 3, 5, 'F')",
                  kHash));
  ASSERT_TRUE(NovoCliente().Entrar("TERCEIRO%PC4", "EMPRESA3"));
  const auto e = Campos("Empresas.Browse");
  Aplicar(c, {{.Nome = "Empresas.Browse",
               .Campos = e,
               .Linhas = {{.Id = 3, .Tipo = TipoAlteracao::Exclusao, .Antigos = Linha(e, {{"CODIGO", 3}})}}}});
  EXPECT_EQ(Texto("SELECT APAGADO FROM EMPRESAS WHERE CODIGO = 3"), "T");
  EXPECT_FALSE(NovoCliente().Entrar("TERCEIRO%PC4", "EMPRESA3"));
}

TEST_F(DadosRemotos, AuditoriaSemAlteracoesEFalhaDaAuditoria) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  const auto g = Campos("GruposControle.Browse");
  const auto cl = Campos("Clientes.Browse");
  auto cliente = [&](int codigo, const char* descricao, const char* nova) {
    return tabelas::Delta{
        .Nome = "Clientes.Browse",
        .Campos = cl,
        .Linhas = {{.Id = codigo,
                    .Tipo = TipoAlteracao::Alteracao,
                    .Antigos = Linha(cl, {{"CODIGO", codigo}, {"CODIGOEMPRESA", 2}, {"DESCRICAO", descricao}}),
                    .Novos = Linha(cl, {{"CODIGO", codigo}, {"CODIGOEMPRESA", 2}, {"DESCRICAO", nova}})}}};
  };
  Aplicar(c, {{.Nome = "GruposControle.Browse", .Campos = g}, cliente(1, "ABC COMERCIO", "ABC NOVO")});
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM CLIENTES WHERE CODIGO = 1"), "ABC NOVO");
  EXPECT_EQ(Texto("SELECT LOGICALNAME || ':' || TIPO FROM LOGS_SISTEMA ORDER BY CODIGO"), "bp.Clientes.Delete:E");

  // The audit row of the call's second table fails: the update is applied all the same, the
  // call's first row goes with it, and the log says why.
  Executar("CREATE EXCEPTION E_AUDITORIA_TESTE 'auditoria recusada'");
  Executar(
      "CREATE TRIGGER BI_LOGS_SISTEMA_TESTE FOR LOGS_SISTEMA BEFORE INSERT AS BEGIN IF (NEW.ALTERACOES CONTAINING "
      "'RECUSADA') THEN EXCEPTION E_AUDITORIA_TESTE; END");
  Executar("GRANT USAGE ON EXCEPTION E_AUDITORIA_TESTE TO TRIGGER BI_LOGS_SISTEMA_TESTE");
  Aplicar(c, {cliente(1, "ABC NOVO", "ABC OUTRO"), cliente(2, "OUTRO", "RECUSADA")});
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM CLIENTES WHERE CODIGO IN (1, 2) ORDER BY CODIGO"), "ABC OUTRO,RECUSADA");
  EXPECT_EQ(Texto("SELECT LOGICALNAME || ':' || TIPO FROM LOGS_SISTEMA ORDER BY CODIGO"), "bp.Clientes.Delete:E");
  EXPECT_TRUE(teste::Esperar([&] { return Contar("auditoria recusada") >= 1; })) << Logs();
  EXPECT_GE(Contar("InserirLogsSistema"), 1u);
  Executar("DROP TRIGGER BI_LOGS_SISTEMA_TESTE");
  Executar("DROP EXCEPTION E_AUDITORIA_TESTE");
}

// The main window's notices: not deleted, not past their end, broadcast or listed for the
// session's company; the ERP login changes only with the user's own password beside it.
TEST_F(DadosRemotos, InformativosDaEmpresaELoginDatasul) {
  for (
      const char* sql :
      {"INSERT INTO INFORMATIVOS (CODIGO, MENSAGEM, BROADCAST, APAGADO) VALUES (1, 'A TODOS', 'T', 'F')",
       "INSERT INTO INFORMATIVOS (CODIGO, MENSAGEM, BROADCAST, FIM_EXIBICAO, APAGADO) VALUES (2, 'SO EMPRESA 2', 'F', "
       "DATEADD(1 DAY TO CURRENT_TIMESTAMP), 'F')",
       "INSERT INTO INFORMATIVOS (CODIGO, MENSAGEM, BROADCAST, APAGADO) VALUES (3, 'SO EMPRESA 1', 'F', 'F')",
       "INSERT INTO INFORMATIVOS (CODIGO, MENSAGEM, BROADCAST, APAGADO) VALUES (4, 'APAGADO', 'T', 'T')",
       "INSERT INTO INFORMATIVOS (CODIGO, MENSAGEM, BROADCAST, FIM_EXIBICAO, APAGADO) VALUES (5, 'VENCIDO', 'T', "
       "DATEADD(-2 DAY TO CURRENT_TIMESTAMP), 'F')",
       "INSERT INTO INFORMATIVOS_EMPRESAS (CODIGO, CODIGOINFORMATIVO, CODIGOEMPRESA) VALUES (1, 2, 2)",
       "INSERT INTO INFORMATIVOS_EMPRESAS (CODIGO, CODIGOINFORMATIVO, CODIGOEMPRESA) VALUES (2, 3, 1)",
       "UPDATE USUARIOS SET USAR_DATASUL = 'T', USUARIO_DATASUL = 'antigo', SENHA_DATASUL = 'erp-antiga' WHERE CODIGO = 3"})
    Executar(sql);
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  EXPECT_EQ(Coluna(Abrir(c, {.Tabela = "Principal.Informativos"}), "MENSAGEM"), "A TODOS,SO EMPRESA 2");
  // The company named by the client does not matter: the session's is used.
  EXPECT_EQ(
      Coluna(Abrir(c, {.Tabela = "Principal.Informativos", .Parametros = {{"CODIGOEMPRESA", Valor(1)}}}), "MENSAGEM"),
      "A TODOS,SO EMPRESA 2");

  const auto usuarios = Abrir(c, {.Tabela = "TrocarSenha.Usuarios"});
  EXPECT_EQ(Coluna(usuarios, "USAR_DATASUL") + "|" + Coluna(usuarios, "SENHA_ATUAL"), "T|");
  const auto erp = Abrir(c, {.Tabela = "TrocarSenha.UsuarioDatasul"});
  EXPECT_EQ(Coluna(erp, "USUARIO_DATASUL") + "|" + Coluna(erp, "SENHA_DATASUL"), "antigo|") << "no password is read";
  const auto d = Campos("TrocarSenha.UsuarioDatasul");
  auto troca = [&](const char* senhaNorvale) {
    return Aplicar(c, {{.Nome = "TrocarSenha.UsuarioDatasul",
                        .Campos = d,
                        .Linhas = {{.Id = 1,
                                    .Tipo = TipoAlteracao::Alteracao,
                                    .Antigos = Linha(d, {{"CODIGO", 3}}),
                                    .Novos = Linha(d, {{"CODIGO", 3},
                                                       {"USUARIO_DATASUL", "joao.erp"},
                                                       {"SENHA_DATASUL", "erp#1"},
                                                       {"SENHA_ATUAL", senhaNorvale}})}}}});
  };
  try {
    troca("errada");
    ADD_FAILURE() << "a wrong password was accepted";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Senha Norvale inválida"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Texto("SELECT USUARIO_DATASUL || '|' || SENHA_DATASUL FROM USUARIOS WHERE CODIGO = 3"),
            "antigo|erp-antiga");
  troca(kSenha);
  EXPECT_EQ(Texto("SELECT USUARIO_DATASUL || '|' || SENHA_DATASUL FROM USUARIOS WHERE CODIGO = 3"), "joao.erp|erp#1");
  EXPECT_EQ(Texto("SELECT SENHA FROM USUARIOS WHERE CODIGO = 3"), kHash) << "the user's own password stays";
  // The next login hands out the new ERP login, not the one the server kept from before.
  const auto outro = NovoCliente().Entrar("OUTRO%PC2", "EMPRESA2");
  ASSERT_TRUE(outro);
  EXPECT_EQ(outro->UsuarioDatasul, "joao.erp");
}

TEST_F(DadosRemotos, ConsultaSqlSoUmSelectDoAdministradorDaOperadora) {
  auto& adm = NovoCliente();
  ASSERT_TRUE(adm.Entrar("ADMIN1%PC2", "EMPRESA1"));
  auto& outro = NovoCliente();
  ASSERT_TRUE(outro.Entrar("OUTRO%PC1", "EMPRESA2"));
  auto consulta = [&](Cliente& c, const std::string& sql) {
    SessaoDe(c)->DefinirValor("Consulta_SQL", contrato::Variant(sql));
    return Abrir(c, {.Tabela = "SQL.Consulta"});
  };
  EXPECT_EQ(Coluna(consulta(adm, "  select DESCRICAO from CLIENTES where CODIGO < 3 order by CODIGO"), "DESCRICAO"),
            "ABC COMERCIO,OUTRO");
  for (const char* ruim :
       {"DELETE FROM CLIENTES", "SELECT 1 FROM RDB$DATABASE; DELETE FROM CLIENTES", "SELECT NOME, SENHA FROM USUARIOS",
        "EXECUTE BLOCK AS BEGIN DELETE FROM CLIENTES; END", "SELECT * FROM USUARIOS"})
    EXPECT_ANY_THROW(consulta(adm, ruim)) << ruim;
  EXPECT_ANY_THROW(consulta(outro, "SELECT DESCRICAO FROM CLIENTES"));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CLIENTES"), "4");
  EXPECT_TRUE(dbclient::ConsultaUnicoSelect("/* a */ SELECT ';' FROM RDB$DATABASE -- ;"));
  EXPECT_FALSE(dbclient::ConsultaUnicoSelect("SELECTX FROM T"));
}

TEST_F(DadosRemotos, EntradaRuimDaUmErroClaroESemEfeitoNoResto) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OUTRO%PC1", "EMPRESA2"));
  auto& vizinho = NovoCliente();
  ASSERT_TRUE(vizinho.Entrar("ADMIN1%PC2", "EMPRESA1"));
  EXPECT_ANY_THROW(
      Abrir(c, {.Tabela = "Clientes.Browse", .Condicoes = {{"NAO_EXISTE", OperadorWhere::Igual, Valor(1)}}}));
  EXPECT_ANY_THROW(Aplicar(c, {{.Nome = "Nao.Existe"}}));
  EXPECT_ANY_THROW(Abrir(c, {.Tabela = "Nao.Existe"}));
  // A text of 4 GB announced in a few bytes.
  std::string ruim = CodificarPedido({.Tabela = "Clientes.Browse"});
  ruim.resize(5);
  ruim += std::string("\xff\xff\xff\xff", 4);
  EXPECT_ANY_THROW(Binario(c, "GetData", ruim));
  // A delete on a table without a delete command fails and changes nothing.
  const auto s = Campos("TrocarSenha.Usuarios");
  EXPECT_ANY_THROW(
      Aplicar(c, {{.Nome = "TrocarSenha.Usuarios",
                   .Campos = s,
                   .Linhas = {{.Id = 1, .Tipo = TipoAlteracao::Exclusao, .Antigos = Linha(s, {{"CODIGO", 3}})}}}}));
  EXPECT_EQ(Texto("SELECT APAGADO FROM USUARIOS WHERE CODIGO = 3"), "F");
  // The same connection and the other session go on.
  EXPECT_EQ(Coluna(Abrir(c, {.Tabela = "Clientes.Browse"}), "CODIGO"), "1,3,2");
  EXPECT_EQ(Coluna(Abrir(vizinho, {.Tabela = "Clientes.Browse"}), "CODIGO"), "4");
}

}  // namespace

// The console's own connection runs under its role: even a text the guards let through cannot
// read a password table, draw a generator or run a procedure; the views without the password
// columns and the other tables read as usual. The pool's user is the application server's, not
// SYSDBA (who is above roles); embedded access takes the user's name as given.
TEST(ConsultaSqlPapel, NaoLeTabelasDeSenhaNemGeradoresENaoMudaOPool) {
  namespace bd = plataforma::bd;
  const auto caminho = teste::NovoBancoEmbarcado("consulta_papel").string();
  {
    bd::TBancoDados sysdba(bd::ParametrosConexao{.Banco = caminho});
    bd::TTransacao t(sysdba);
    for (const char* s :
         {"INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'ABC', 'F')",
          "INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, APAGADO) VALUES (1, 'ANA', 'x1', 1, 'F')",
          "INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, APAGADO) VALUES (2, 'BIA', 'x2', 1, 'F')",
          "ALTER SEQUENCE GEN_CLIENTES RESTART WITH 100",
          // as scripts/database.sh usuarios does on the server
          "GRANT TERVIA TO USER NORVALE_CLIENTE"})
      sysdba.ExecutarDireto(t, s);
    t.Commit();
  }
  dbclient::TPoolConexoes::Opcoes o;
  o.Parametros = {.Banco = caminho, .Usuario = "NORVALE_CLIENTE", .Role = "TERVIA"};
  dbclient::TPoolConexoes pool(o);
  auto coluna = [&](const std::string& sql, size_t limite = 100) {
    const Pacote p = dbclient::ExecutarConsultaSql(pool, sql, limite);
    std::string r;
    for (const auto& l : p.Linhas) r += (r.empty() ? "" : ",") + (l.at(0).Nulo() ? "<null>" : l.at(0).ComoTexto());
    return r;
  };
  EXPECT_EQ(coluna("SELECT DESCRICAO FROM CLIENTES"), "ABC");
  EXPECT_EQ(coluna("SELECT NOME FROM CONSULTA_USUARIOS ORDER BY CODIGO"), "ANA,BIA");
  EXPECT_EQ(coluna("SELECT NOME FROM CONSULTA_USUARIOS ORDER BY CODIGO", 1), "ANA");
  const Pacote vista = dbclient::ExecutarConsultaSql(pool, "SELECT * FROM CONSULTA_USUARIOS", 10);
  for (const auto& c : vista.Campos) EXPECT_EQ(c.Nome.find("SENHA"), std::string::npos) << c.Nome;
  for (const char* ruim :
       {"SELECT NOME FROM USUARIOS", "SELECT CODIGO FROM EMPRESAS", "SELECT NUMERO_SERIE FROM DISPOSITIVOS",
        "SELECT GEN_ID(GEN_CLIENTES, 1000) FROM RDB$DATABASE", "SELECT * FROM DISTANCIA_MICROGRAUS(0, 0, 1, 1)"})
    EXPECT_ANY_THROW(coluna(ruim)) << ruim;
  EXPECT_ANY_THROW(coluna("SELECT SENHA FROM CONSULTA_USUARIOS"));

  // The pool's own connections keep the pool's role.
  auto c = pool.Obter();
  bd::TComando q(c.Transacao(), "SELECT COUNT(*) || '/' || GEN_ID(GEN_CLIENTES, 0) FROM USUARIOS");
  q.Executar();
  ASSERT_TRUE(q.Proximo());
  EXPECT_EQ(q.Campo(0u).AsString(), "2/100");
}
