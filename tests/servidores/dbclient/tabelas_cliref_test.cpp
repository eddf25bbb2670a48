// The customer and reference editors' remote tables through PonteCliente on a database of the
// local Firebird server, over loopback TCP: reads answer the session's company whatever the
// client asks, the record is stamped with the session's company, a code a written row names
// (type, operation, owner, sector, macro-sector, macro flag) is refused when it is another
// company's, and a reference's password is never read back and kept when an edit leaves it empty.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include "tests/servidores/dbclient/linha_remota.h"

#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using namespace teste_srv;
using tabelas::Valor;

class TabelasCliRef : public Servicos {
protected:
  const char* Nome() const override { return "dbc_tabelas_cliref"; }
  void PrepararBanco() override {
    for (const char* s : {
             // The customer (4) and reference (10) lists for company 1's administrators only.
             "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (8004, 0, 'Clientes', "
             "4, 'T', 'F')",
             "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (8010, 0, "
             "'Referências', 10, 'T', 'F')",
             "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 1, P.CODIGO FROM PERFIL P WHERE "
             "P.CODIGO IN (8004, 8010)",
             "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (41, 'LOJAS', 1, 'F')",
             "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (42, 'ALHEIO', 2, 'F')",
             "INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, CATEGORIA, APAGADO) VALUES (43, "
             "'PORTAS', 1, 2, 'F')",
             "INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (44, 'ALHEIO', 2, 'F')",
             "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CODIGOCLIENTETIPOS, APAGADO) VALUES (1, 1, "
             "'PADARIA', 41, 'F')",
             "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (3, 2, 'DE OUTRA', 'F')",
             "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, CODIGOTIPOREFERNCIA, SENHA, APAGADO) "
             "VALUES (5, 1, 'CENTRO', 43, 'guardada', 'F')",
             "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (6, 2, 'LONGE', 'F')",
             "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'NORTE', 'F')",
             "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (2, 2, 'DE OUTRA', 'F')",
             "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'URBANO', 'F')",
             "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (5, 1, 1, "
             "'CENTRO', 'F')",
             "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (6, 2, 1, "
             "'LONGE', 'F')",
             "INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (70, 'MACROS', '10', 'F')",
             "INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (71, 'OUTRA', '11', 'F')",
             "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, APAGADO) VALUES "
             "(700, 70, 'ENTRADA', '001', 'F')",
             "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, APAGADO) VALUES "
             "(710, 71, 'OUTRA', '001', 'F')",
             "ALTER SEQUENCE GEN_CLIENTES RESTART WITH 50",
             "ALTER SEQUENCE GEN_REFERENCIAS RESTART WITH 50",
         })
      Executar(s);
  }
  std::shared_ptr<tabelas::AdaptadorRemoto> Entrar(const char* usuario) {
    auto& c = NovoCliente();
    EXPECT_TRUE(c.Entrar(usuario, "EMPRESA1"));
    return std::make_shared<tabelas::AdaptadorRemoto>(c.canal, "ServidorDB", sdb::kBiblioteca);
  }
};

Valor I(long long v) { return Valor(v); }
Valor T(const char* v) { return Valor(v); }

TEST_F(TabelasCliRef, LeituraDaEmpresaDaSessaoECodigosDeOutraEmpresaRecusados) {
  auto db = Entrar("ADMIN1%PC1");
  struct Leitura {
    const char* tabela;
    std::vector<std::pair<std::string, Valor>> parametros;
    int linhas;
  };
  const Leitura leituras[] = {
      {"Clientes.Edita", {{"CODIGOEMPRESA", I(2)}, {"CODIGO", I(3)}}, 0},
      {"Clientes.Edita", {{"CODIGOEMPRESA", I(2)}, {"CODIGO", I(1)}}, 1},
      {"Referencias.Edita", {{"CODIGO", I(6)}}, 0},
      {"Referencias.Browse", {{"CODIGOEMPRESA", I(2)}}, 1},
      {"Clientes.ClientesTipos", {{"CODIGOEMPRESA", I(2)}}, 1},
      {"Referencias.TiposReferencias", {}, 1},
      {"Referencias.FlagsTecnologia.Listagem", {}, 1},
  };
  for (const auto& l : leituras) {
    SCOPED_TRACE(l.tabela);
    tabelas::Tabela t(l.tabela, db);
    for (const auto& [n, v] : l.parametros) t.DefinirParametro(n, v);
    t.Abrir();
    EXPECT_EQ(t.QuantidadeRegistros(), l.linhas);
  }

  struct Caso {
    const char* nome;
    const char* tabela;
    std::vector<std::pair<std::string, Valor>> parametros, valores;
    bool aceita;
  };
  const Caso casos[] = {
      {"customer of the company's type, another company asked for",
       "Clientes.Edita",
       {},
       {{"DESCRICAO", T("NOVO")}, {"CODIGOCLIENTETIPOS", I(41)}, {"CODIGOEMPRESA", I(2)}},
       true},
      {"customer of another company's type",
       "Clientes.Edita",
       {},
       {{"DESCRICAO", T("X")}, {"CODIGOCLIENTETIPOS", I(42)}},
       false},
      {"schedule of another company's customer",
       "Clientes.ProgramacaoHorario",
       {{"CODIGOCLIENTES", I(3)}},
       {{"CODIGOCLIENTES", I(3)}},
       false},
      {"schedule of the company's customer",
       "Clientes.ProgramacaoHorario",
       {{"CODIGOCLIENTES", I(1)}},
       {{"CODIGOCLIENTES", I(1)}},
       true},
      {"reference of another company's type",
       "Referencias.Edita",
       {},
       {{"DESCRICAO", T("X")}, {"CODIGOTIPOREFERNCIA", I(44)}},
       false},
      {"reference in another company's operation",
       "Referencias.Edita",
       {},
       {{"DESCRICAO", T("X")}, {"CODIGOTIPOREFERNCIA", I(43)}, {"CODIGOOPERACAO", I(2)}},
       false},
      {"reference of the company's type in its operation",
       "Referencias.Edita",
       {},
       {{"DESCRICAO", T("PORTA")}, {"CODIGOTIPOREFERNCIA", I(43)}, {"CODIGOOPERACAO", I(1)}},
       true},
      {"macro flag of another company's reference",
       "Referencias.ReferenciasFlagsTecnologias",
       {{"CODIGOREFERENCIA", I(6)}},
       {{"CODIGOREFERENCIA", I(6)}, {"CODIGOFLAGS_TECNOLOGIA", I(700)}, {"TIPO", T("E")}, {"POSICAO", I(1)}},
       false},
      {"flag of another technology",
       "Referencias.ReferenciasFlagsTecnologias",
       {{"CODIGOREFERENCIA", I(5)}},
       {{"CODIGOREFERENCIA", I(5)}, {"CODIGOFLAGS_TECNOLOGIA", I(710)}, {"TIPO", T("E")}, {"POSICAO", I(1)}},
       false},
      {"macro flag of the company's reference",
       "Referencias.ReferenciasFlagsTecnologias",
       {{"CODIGOREFERENCIA", I(5)}},
       {{"CODIGOREFERENCIA", I(5)}, {"CODIGOFLAGS_TECNOLOGIA", I(700)}, {"TIPO", T("E")}, {"POSICAO", I(1)}},
       true},
      {"area of another company's sector",
       "Clientes.BuscarArea",
       {{"CODIGOCLIENTE", I(1)}},
       {{"CODIGOCLIENTE", I(1)}, {"CODIGOSETOR", I(6)}, {"CODIGOMACROSETOR", I(1)}, {"APAGADO", T("F")}},
       false},
      {"area of another company's customer",
       "Clientes.BuscarArea",
       {{"CODIGOCLIENTE", I(3)}},
       {{"CODIGOCLIENTE", I(3)}, {"CODIGOSETOR", I(5)}, {"CODIGOMACROSETOR", I(1)}, {"APAGADO", T("F")}},
       false},
      {"customer area of the company's sector",
       "Clientes.BuscarArea",
       {{"CODIGOCLIENTE", I(1)}},
       {{"CODIGOCLIENTE", I(1)}, {"CODIGOSETOR", I(5)}, {"CODIGOMACROSETOR", I(1)}, {"APAGADO", T("F")}},
       true},
      {"reference area of another company's macro-sector",
       "Referencias.BuscarArea",
       {{"CODIGOREFERENCIA", I(5)}},
       {{"CODIGOREFERENCIA", I(5)}, {"CODIGOSETOR", I(0)}, {"CODIGOMACROSETOR", I(2)}, {"APAGADO", T("F")}},
       false},
      {"reference area of the company's macro-sector, sector 0",
       "Referencias.BuscarArea",
       {{"CODIGOREFERENCIA", I(5)}},
       {{"CODIGOREFERENCIA", I(5)}, {"CODIGOSETOR", I(0)}, {"CODIGOMACROSETOR", I(1)}, {"APAGADO", T("F")}},
       true},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    EXPECT_EQ(InserirLinhaRemota(db, k.tabela, k.parametros, k.valores), k.aceita);
  }
  EXPECT_EQ(Texto("SELECT DESCRICAO || '/' || CODIGOEMPRESA FROM CLIENTES WHERE CODIGO >= 50"), "NOVO/1");
  EXPECT_EQ(Texto("SELECT CODIGOCLIENTES FROM CLIENTES_PROGRAMACAOHORARIO"), "1");
  EXPECT_EQ(Texto("SELECT DESCRICAO || '/' || CODIGOEMPRESA || '/' || CODIGOOPERACAO FROM REFERENCIAS WHERE CODIGO "
                  ">= 50"),
            "PORTA/1/1");
  EXPECT_EQ(Texto("SELECT CODIGOREFERENCIA || '/' || CODIGOFLAG FROM REFERENCIAS_FLAG_TECNOLOGIA"), "5/700");
  EXPECT_EQ(Texto("SELECT CODIGOCLIENTE || '/' || CODIGOSETOR FROM CLIENTES_AREAS"), "1/5");
  EXPECT_EQ(Texto("SELECT CODIGOREFERENCIA || '/' || CODIGOSETOR || '/' || CODIGOMACROSETOR FROM REFERENCIAS_AREAS"),
            "5/0/1");
}

TEST_F(TabelasCliRef, SenhaDaReferenciaNuncaLidaEMantidaQuandoVazia) {
  auto db = Entrar("ADMIN1%PC1");
  tabelas::Tabela r("Referencias.Edita", db);
  r.DefinirParametro("CODIGO", 5);
  r.Abrir();
  ASSERT_EQ(r.QuantidadeRegistros(), 1);
  EXPECT_EQ(r.ValorCampo("SENHA").ComoTexto(), "");
  r.Editar();
  r.DefinirValor("DESCRICAO", T("CENTRO NOVO"));
  r.Gravar();
  r.AplicarAtualizacoes();
  EXPECT_EQ(Texto("SELECT DESCRICAO || '/' || SENHA FROM REFERENCIAS WHERE CODIGO = 5"), "CENTRO NOVO/guardada");
  EXPECT_EQ(r.ValorCampo("SENHA").ComoTexto(), "");
  r.Editar();
  r.DefinirValor("SENHA", T("nova"));
  r.Gravar();
  r.AplicarAtualizacoes();
  EXPECT_EQ(Texto("SELECT SENHA FROM REFERENCIAS WHERE CODIGO = 5"), "nova");
  tabelas::Tabela outra("Referencias.Edita", db);
  outra.DefinirParametro("CODIGO", 5);
  outra.Abrir();
  EXPECT_EQ(outra.ValorCampo("SENHA").ComoTexto(), "");
}

TEST_F(TabelasCliRef, UsuarioSemAFuncionalidadeNaoAbre) {
  auto db = Entrar("OPERADOR1%PC1");
  for (const char* nome : {"Clientes.Edita", "Referencias.Edita", "Referencias.Browse"}) {
    SCOPED_TRACE(nome);
    tabelas::Tabela t(nome, db);
    EXPECT_THROW(t.Abrir(), std::exception);
  }
}

}  // namespace
