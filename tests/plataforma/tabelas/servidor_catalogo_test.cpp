// The server half of the remote tables on an embedded database made from the schema: the
// catalogue and its check tool, where expressions, search words, opening and applying.
#include <gtest/gtest.h>

#include <cctype>

#include <cstdlib>
#include <fstream>

#include <fmt/format.h>

#include "plataforma/bd/banco.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "plataforma/tabelas/servidor_motor.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"

namespace {

namespace bd = plataforma::bd;
using namespace tabelas;

int RodarCheck(const std::filesystem::path& con, const std::string& catalogo = {}) {
  const std::string cmd = fmt::format("'{}' '{}' {} >/dev/null 2>&1", CATALOGUE_CHECK_EXE, con.string(),
                                      catalogo.empty() ? "" : "'" + catalogo + "'");
  const int r = std::system(cmd.c_str());
  return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

TEST(CatalogoServidor, CheckPreparaTodosOsComandosNumBancoNovoEApontaUmCampoQueFalta) {
  const auto pasta = teste::PastaTemporaria("catalogo_check");
  const auto con = pasta / "banco.con";
  std::ofstream(con) << teste::TextoConexaoEmbarcado(teste::NovoBancoEmbarcado("catalogo_check"));
  EXPECT_EQ(RodarCheck(con), 0);
  // The alarm service's catalogue, built in apart, on the same database.
  EXPECT_EQ(RodarCheck(con, "--alarme"), 0);
  // And the travel-plan service's.
  EXPECT_EQ(RodarCheck(con, "--planoviagem"), 0);

  // The same catalogue with a field the statement does not give, with a parameter the statement
  // does not take, with the session's level as a text, and with a table's NIVELACESSO left
  // unmarked (the client's level would reach it): each is reported; a misspelt mark makes the
  // catalogue unreadable.
  std::string texto(TextoCatalogoEmbutido());
  const std::string nivel = R"({"nome": "NIVELACESSO", "tipo": "integer", "origem": "sessao.nivel"})";
  // A table of some screen's functionalities opened to every session ("*") is reported: only the
  // tables every session needs, listed with the reason, may say so.
  const std::string direitos = R"("funcionalidades": [")";
  size_t p0 = texto.find(direitos);
  while (p0 != std::string::npos && !std::isdigit(static_cast<unsigned char>(texto[p0 + direitos.size()])))
    p0 = texto.find(direitos, p0 + 1);
  ASSERT_NE(p0, std::string::npos);
  const std::string deUmaTela = texto.substr(p0, direitos.size() + 1);
  const std::string paraTodos = direitos + R"(*", ")" + deUmaTela.back();
  struct Caso {
    std::string de, para;
    int saida;
  } casos[] = {
      {"\"nome\": \"UF\"", "\"nome\": \"UF_INEXISTENTE\"", 1},
      {"{\"nome\": \"OLD_CODIGO\", \"tipo\": \"integer\"}], \"sql\": \"UPDATE CLIENTES",
       "{\"nome\": \"OLD_CODIGO\", \"tipo\": \"integer\"}, {\"nome\": \"X\", \"tipo\": "
       "\"integer\"}], \"sql\": \"UPDATE CLIENTES",
       1},
      {nivel, R"({"nome": "NIVELACESSO", "tipo": "string", "origem": "sessao.nivel"})", 1},
      {nivel, R"({"nome": "NIVELACESSO", "tipo": "integer"})", 1},
      {nivel, R"({"nome": "NIVELACESSO", "tipo": "integer", "origem": "sessao.nivl"})", 2},
      {deUmaTela, paraTodos, 1},
  };
  for (const auto& c : casos) {
    std::string t = texto;
    const auto p = t.find(c.de);
    ASSERT_NE(p, std::string::npos) << c.de;
    t.replace(p, c.de.size(), c.para);
    std::ofstream(pasta / "ruim.json") << t;
    EXPECT_EQ(RodarCheck(con, (pasta / "ruim.json").string()), c.saida) << c.para;
  }
}

TEST(CatalogoServidor, LeituraPrimeiraDefinicaoVenceEErrosClaros) {
  const auto c = Catalogo::Ler(R"({"datasets": [
      {"nome": "A.B", "sql": "SELECT 1 AS X FROM RDB$DATABASE", "campos": [{"nome": "X", "tipo": "integer"}]},
      {"nome": "A.B", "sql": "SELECT 2 AS Y FROM RDB$DATABASE", "campos": [{"nome": "Y", "tipo": "integer"}]}],
    "comandos": [{"nome": "C", "sql": "DELETE FROM T"}, {"nome": "C", "sql": "DELETE FROM U"}]})");
  ASSERT_NE(c.Dataset("A.B"), nullptr);
  EXPECT_EQ(c.Dataset("A.B")->Campos[0].Campo.Nome, "X");
  EXPECT_EQ(c.Comando("C")->Sql, "DELETE FROM T");
  EXPECT_EQ(c.Duplicados(), (std::vector<std::string>{"A.B", "C"}));
  EXPECT_EQ(c.Dataset("a.b"), nullptr);

  for (const char* ruim : {R"({"datasets": [{"nome": "X", "campos": [{"nome": "C", "tipo": "autoinc"}]}]})",
                           R"({"datasets": [{"nome": "X", "campos": [{"nome": "C", "tipo": "texto"}]}]})",
                           R"({"datasets": [{"nome": "X", "campos": [{"tipo": "integer"}]}]})", "{"})
    EXPECT_THROW(Catalogo::Ler(ruim), EDatabaseError) << ruim;
  EXPECT_GT(Catalogo::Embutido().Datasets().size(), 3u);
}

// A dataset answers under its name and under the other spellings its callers still use, always
// as the one definition of its name; another spelling that is already a name stays that name's.
TEST(CatalogoServidor, OutrosNomesDaMesmaDefinicao) {
  const auto c = Catalogo::Ler(R"({"datasets": [
      {"nome": "B.C", "sql": "SELECT 3 AS Z FROM RDB$DATABASE", "campos": [{"nome": "Z", "tipo": "integer"}]},
      {"nome": "A.Nome", "outrosNomes": ["a.Nome", "B.C"], "sql": "SELECT 1 AS X FROM RDB$DATABASE",
       "campos": [{"nome": "X", "tipo": "integer"}]}]})");
  ASSERT_NE(c.Dataset("A.Nome"), nullptr);
  EXPECT_EQ(c.Dataset("a.Nome"), c.Dataset("A.Nome"));
  EXPECT_EQ(c.Dataset("a.Nome")->Nome, "A.Nome");
  EXPECT_EQ(c.Dataset("B.C")->Campos[0].Campo.Nome, "Z");
  EXPECT_EQ(c.Datasets().size(), 2u);
  EXPECT_EQ(c.Duplicados(), (std::vector<std::string>{"B.C"}));
  // The names the application server's schema spells so, beside the spelling the client asks for.
  for (const auto& [nome, outro] : std::vector<std::pair<std::string, std::string>>{
           {"Empresas.VerificaApelidoEmpresa", "Empresas.verificaApelidoEmpresa"},
           {"Importador.MacroSetores", "Importador.Macrosetores"},
           {"Macros2.TabelasVerticais", "macros2.TabelasVerticais"},
           {"Macros2.TabelasVerticaisCampos", "macros2.TabelasVerticaisCampos"}}) {
    const DefDataset* ds = Catalogo::Embutido().Dataset(nome);
    ASSERT_NE(ds, nullptr) << nome;
    EXPECT_EQ(ds->Nome, nome);
    EXPECT_EQ(Catalogo::Embutido().Dataset(outro), ds) << outro;
  }
}

// A name of the schema whose table is another name's answers with that dataset, whichever part
// holds the alias; an alias of nothing makes the catalogue unreadable.
TEST(CatalogoServidor, ApelidosRespondemComOutroDataset) {
  const auto c = Catalogo::Ler(R"([{"apelidos": [{"nome": "G.Estados", "dataset": "E.Estados"},
                                                  {"nome": "E.Outro", "dataset": "E.Estados"}]},
      {"datasets": [
        {"nome": "E.Estados", "sql": "SELECT 1 AS X FROM RDB$DATABASE", "campos": [{"nome": "X", "tipo": "integer"}]},
        {"nome": "E.Outro", "sql": "SELECT 2 AS Y FROM RDB$DATABASE", "campos": [{"nome": "Y", "tipo": "integer"}]}]}])");
  ASSERT_NE(c.Dataset("G.Estados"), nullptr);
  EXPECT_EQ(c.Dataset("G.Estados"), c.Dataset("E.Estados"));
  EXPECT_EQ(c.Dataset("E.Outro")->Campos[0].Campo.Nome, "Y");
  EXPECT_EQ(c.Duplicados(), (std::vector<std::string>{"E.Outro"}));
  EXPECT_THROW(Catalogo::Ler(R"({"apelidos": [{"nome": "G.X", "dataset": "Nada"}]})"), EDatabaseError);
  EXPECT_THROW(Catalogo::Ler(R"({"apelidos": [{"nome": "G.X"}]})"), EDatabaseError);
  // The built-in ones.
  for (const auto& [nome, dataset] : Catalogo::Embutido().Apelidos()) {
    ASSERT_NE(Catalogo::Embutido().Dataset(nome), nullptr) << nome;
    EXPECT_EQ(Catalogo::Embutido().Dataset(nome)->Nome, dataset) << nome;
  }
  EXPECT_EQ(Catalogo::Embutido().Dataset("Roteirizador.Estados")->Nome, "RoteirizadorParadaEdita.Estados");
}

TEST(CatalogoServidor, NomesSemCaixaSoOndeAceitos) {
  auto c = Catalogo::Ler(R"({"datasets": [
      {"nome": "Rel.PontosDeParada", "sql": "SELECT 1 AS X FROM RDB$DATABASE", "campos": [{"nome": "X", "tipo": "integer"}]},
      {"nome": "REL.PONTOSDEPARADA", "sql": "SELECT 2 AS Y FROM RDB$DATABASE", "campos": [{"nome": "Y", "tipo": "integer"}]}],
    "comandos": [{"nome": "Rel.Gravar", "sql": "DELETE FROM T"}]})");
  EXPECT_EQ(c.Dataset("rel.pontosdeparada"), nullptr);
  c.AceitarNomesSemCaixa();
  ASSERT_NE(c.Dataset("rel.PontosdeParada"), nullptr);
  EXPECT_EQ(c.Dataset("rel.PontosdeParada")->Nome, "Rel.PontosDeParada") << "the first, with its own spelling";
  EXPECT_EQ(c.Dataset("REL.PONTOSDEPARADA")->Campos[0].Campo.Nome, "Y") << "an exact name first";
  EXPECT_NE(c.Comando("REL.GRAVAR"), nullptr);
  EXPECT_EQ(c.Dataset("Rel.Pontos"), nullptr);
  EXPECT_NE(Catalogo::EmbutidoRelatorio().Dataset("RelPontosdeparada.Periodos"), nullptr);
  EXPECT_EQ(Catalogo::Embutido().Dataset("clientes.browse"), nullptr);
}

TEST(CatalogoServidor, CatalogoEmVariasPartesLidasEmOrdem) {
  // The built-in catalogue is one file per area, read as an array of parts in file-name order.
  const auto c = Catalogo::Ler(R"([
      {"datasets": [{"nome": "A", "sql": "SELECT 1 AS X FROM RDB$DATABASE", "campos": [{"nome": "X", "tipo": "integer"}]}]},
      {"datasets": [{"nome": "A", "sql": "SELECT 2 AS Y FROM RDB$DATABASE", "campos": [{"nome": "Y", "tipo": "integer"}]},
                    {"nome": "B", "sql": "SELECT 3 AS Z FROM RDB$DATABASE", "campos": [{"nome": "Z", "tipo": "integer"}]}],
       "comandos": [{"nome": "C", "sql": "DELETE FROM T"}]}])");
  ASSERT_NE(c.Dataset("B"), nullptr);
  EXPECT_EQ(c.Dataset("A")->Campos[0].Campo.Nome, "X");
  EXPECT_NE(c.Comando("C"), nullptr);
  EXPECT_EQ(c.Duplicados(), (std::vector<std::string>{"A"}));
  EXPECT_THROW(Catalogo::Ler(R"([{"datasets": []}, 7])"), EDatabaseError);
  ASSERT_NE(Catalogo::Embutido().Dataset("Clientes.Browse"), nullptr);
}

TEST(CatalogoServidor, WhereSoComCamposDoCatalogoEValoresVinculados) {
  const DefDataset& ds = *Catalogo::Embutido().Dataset("Clientes.Browse");
  EXPECT_EQ(MontarWhere(ds, {}, false).Sql, kWhereSempreVerdadeiro);

  auto w = MontarWhere(ds,
                       {{"DESCRICAO", OperadorWhere::Contem, Valor("50%_a")},
                        {"C.CODIGO", OperadorWhere::Igual, Valor("12")},
                        {"uf", OperadorWhere::ComecaCom, Valor("S")},
                        {"CIDADE", OperadorWhere::Diferente, Valor()}},
                       false);
  EXPECT_EQ(w.Sql,
            "(C.DESCRICAO LIKE CAST(:W_1 AS VARCHAR(8191)) ESCAPE '\\' AND C.CODIGO = :W_2 AND C.UF LIKE "
            "CAST(:W_3 AS VARCHAR(8191)) ESCAPE '\\' AND C.CIDADE IS NOT NULL)");
  ASSERT_EQ(w.Valores.size(), 3u);
  EXPECT_EQ(w.Valores[0].second, Valor("%50\\%\\_a%"));
  EXPECT_EQ(w.Valores[1].second, Valor(12));
  EXPECT_EQ(w.Valores[2].second, Valor("S%"));

  for (const char* campo : {"SENHA", "X.DESCRICAO", "DESCRICAO OR 1=1", "C.DESCRICAO;", ""})
    EXPECT_THROW(MontarWhere(ds, {{campo, OperadorWhere::Igual, Valor("A")}}, false), EDatabaseError) << campo;
  EXPECT_THROW(MontarWhere(ds, {{"NUMERO", OperadorWhere::Contem, Valor("1")}}, false), EDatabaseError);
  EXPECT_THROW(MontarWhere(ds, {{"NUMERO", OperadorWhere::Igual, Valor("um")}}, false), EConvertError);
}

TEST(CatalogoServidor, PalavrasDeBuscaViramCondicoesCortadasAoTamanho) {
  EXPECT_EQ(SepararTextoVirgulas(R"( ABC,DEF  "G H,I" ""  x)"), (std::vector<std::string>{"ABC", "DEF", "G H,I", "x"}));
  const auto ds = Catalogo::Ler(R"({"datasets": [{"nome": "T", "sql": "", "campos": [
      {"nome": "K", "tipo": "string", "tamanho": 3, "chave": true, "visivel": false},
      {"nome": "N", "tipo": "integer"},
      {"nome": "OCULTO", "tipo": "string", "tamanho": 10, "visivel": false},
      {"nome": "CALC", "tipo": "string", "calculado": true},
      {"nome": "A.NOME", "tipo": "string", "tamanho": 5}]}]})");
  const auto c = CondicoesBusca(*ds.Dataset("T"), "ABCDEFG, Zé");
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].Campo, "K");
  EXPECT_EQ(c[0].Operador, OperadorWhere::Igual);
  EXPECT_EQ(c[0].Conteudo, Valor("ABC"));
  EXPECT_EQ(c[1].Campo, "A.NOME");
  EXPECT_EQ(c[1].Operador, OperadorWhere::Contem);
  EXPECT_EQ(c[1].Conteudo, Valor("ABCDE"));
  EXPECT_EQ(c[3].Conteudo, Valor("Zé"));
  EXPECT_EQ(MontarWhere(*ds.Dataset("T"), c, true).Sql.find(" OR ") != std::string::npos, true);
}

class MotorServidorTeste : public ::testing::Test {
protected:
  void SetUp() override {
    banco = std::make_unique<bd::TBancoDados>(
        bd::ParametrosConexao{.Banco = teste::NovoBancoEmbarcado("motor_servidor").string()});
    bd::TTransacao t(*banco);
    for (const char* s :
         {"INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO, UF) VALUES (1, 3, 'ABC LTDA', 'F', 'SP')",
          "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO, UF) VALUES (2, 3, 'XYZ SA', 'F', 'RJ')",
          "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO, UF) VALUES (3, 7, 'ABC DA 7', 'F', 'SP')",
          "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO, UF) VALUES (4, 3, 'APAGADO', 'T', 'SP')",
          "ALTER SEQUENCE GEN_CLIENTES RESTART WITH 100"})
      banco->ExecutarDireto(t, s);
    t.Commit();
  }
  std::string Coluna(const std::string& sql) {
    bd::TTransacao t(*banco);
    bd::TComando q(t, sql);
    q.Executar();
    std::string r;
    while (q.Proximo()) r += (r.empty() ? "" : ",") + (q.Campo(0u).IsNull() ? "<null>" : q.Campo(0u).AsString());
    return r;
  }
  std::unique_ptr<bd::TBancoDados> banco;
};

std::string Descricoes(const Pacote& p) {
  std::string r;
  const int i = IndiceCampo(p.Campos, "DESCRICAO");
  for (const auto& l : p.Linhas) r += (r.empty() ? "" : ",") + l[i].ComoTexto();
  return r;
}

TEST_F(MotorServidorTeste, AbrirTomaEmpresaDaSessaoECondicoesVinculadas) {
  bd::TTransacao t(*banco);
  ContextoServidor ctx{.CodigoEmpresa = 3, .CodigoUsuario = 1};
  MotorServidor m(Catalogo::Embutido(), t, ctx);
  PedidoAbertura p{.Tabela = "Clientes.Browse", .Parametros = {{"CODIGOEMPRESA", Valor(7)}}};
  auto r = m.Abrir(p);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(Descricoes(r[0]), "ABC LTDA,XYZ SA");
  EXPECT_EQ(r[0].Campos[0].Rotulo, "Código");
  EXPECT_TRUE(r[0].Campos[0].Chave);

  p.Condicoes = {{"UF", OperadorWhere::Igual, Valor("RJ")}};
  EXPECT_EQ(Descricoes(m.Abrir(p)[0]), "XYZ SA");
  p.Condicoes = {{"DESCRICAO", OperadorWhere::Contem, Valor("' OR 1=1 --")}};
  EXPECT_EQ(Descricoes(m.Abrir(p)[0]), "");

  // The active company of the authorised vehicles' table is the session's too.
  const auto ativa = Catalogo::Ler(R"({"datasets": [{"nome": "GUI_VeiculosAutorizados", "parametros": [
      {"nome": "CODIGOEMPRESAATIVA", "tipo": "integer"}, {"nome": "CODIGOOPERACAO", "tipo": "integer"}],
      "sql": "SELECT CAST(:CODIGOEMPRESAATIVA AS INTEGER) AS E, CAST(:CODIGOOPERACAO AS INTEGER) AS O FROM RDB$DATABASE",
      "campos": [{"nome": "E", "tipo": "integer"}, {"nome": "O", "tipo": "integer"}]}]})");
  MotorServidor ma(ativa, t, ctx);
  auto pa = ma.Abrir({.Tabela = "GUI_VeiculosAutorizados",
                      .Parametros = {{"CODIGOEMPRESAATIVA", Valor(7)}, {"CODIGOOPERACAO", Valor(5)}}});
  EXPECT_EQ(pa[0].Linhas.at(0), (std::vector<Valor>{Valor(3), Valor(5)}));

  EXPECT_THROW(m.Abrir({.Tabela = "Nao.Existe"}), EDatabaseError);
  EXPECT_THROW(m.Abrir({.Tabela = "Clientes.Browse", .Parametros = {{"OUTRO", Valor(1)}}}), EDatabaseError);
  EXPECT_THROW(m.Abrir({.Tabela = "Clientes.Browse", .Condicoes = {{"NADA", OperadorWhere::Igual, Valor(1)}}}),
               EDatabaseError);
}

// The session's access level reaches NIVEL_ACESSO by its name and any parameter the catalogue
// marks; a level the client sends never does, and an unmarked NIVELACESSO (the alarm level the
// server's own commands write) keeps the value it was given.
TEST_F(MotorServidorTeste, NivelDaSessaoPeloNomeOuPelaMarcaNuncaDoPedido) {
  const auto cat = Catalogo::Ler(R"({"datasets": [{"nome": "N", "parametros": [
      {"nome": "NIVEL_ACESSO", "tipo": "integer"}, {"nome": "NIVELACESSO", "tipo": "integer", "origem": "sessao.nivel"},
      {"nome": "NIVEL", "tipo": "integer"}],
      "sql": "SELECT CAST(:NIVEL_ACESSO AS INTEGER) AS A, CAST(:NIVELACESSO AS INTEGER) AS B, CAST(:NIVEL AS INTEGER) AS C FROM RDB$DATABASE",
      "campos": [{"nome": "A", "tipo": "integer"}, {"nome": "B", "tipo": "integer"}, {"nome": "C", "tipo": "integer"}]}],
    "comandos": [
      {"nome": "Marcado", "parametros": [{"nome": "NIVELACESSO", "tipo": "integer", "origem": "sessao.nivel"}],
       "sql": "UPDATE CLIENTES SET CODIGOCLIENTETIPOS = :NIVELACESSO WHERE CODIGO = 1"},
      {"nome": "Livre", "parametros": [{"nome": "NIVELACESSO", "tipo": "integer"}],
       "sql": "UPDATE CLIENTES SET CODIGOCLIENTETIPOS = :NIVELACESSO WHERE CODIGO = 2"}]})");
  const std::vector<Parametro> forjados = {{"NIVEL_ACESSO", Valor(0)}, {"NIVELACESSO", Valor(0)}, {"NIVEL", Valor(0)}};
  struct Caso {
    const char* nome;
    ContextoServidor ctx;
    std::vector<Valor> linha;  // A, B, C
  } casos[] = {
      {"operator's session",
       {.CodigoEmpresa = 3, .CodigoUsuario = 2, .NivelAcesso = 1},
       {Valor(1), Valor(1), Valor(0)}},
      {"administrator's session",
       {.CodigoEmpresa = 3, .CodigoUsuario = 1, .NivelAcesso = 0},
       {Valor(0), Valor(0), Valor(0)}},
      // A context that was never told its level sees nothing a level filters.
      {"no level", {.CodigoEmpresa = 3}, {Valor(kNivelSemAcesso), Valor(kNivelSemAcesso), Valor(0)}},
  };
  for (const auto& c : casos) {
    bd::TTransacao t(*banco);
    MotorServidor m(cat, t, c.ctx);
    EXPECT_EQ(m.Abrir({.Tabela = "N", .Parametros = forjados})[0].Linhas.at(0), c.linha) << c.nome;
  }

  bd::TTransacao t(*banco);
  MotorServidor m(cat, t, {.CodigoEmpresa = 3, .NivelAcesso = 4});
  m.ExecutarComando("Marcado", {{"NIVELACESSO", Valor(0)}}, false);
  m.ExecutarComando("Livre", {{"NIVELACESSO", Valor(7)}}, false);
  t.Commit();
  EXPECT_EQ(Coluna("SELECT CODIGOCLIENTETIPOS FROM CLIENTES WHERE CODIGO IN (1, 2) ORDER BY CODIGO"), "4,7");

  // A misspelt mark would let the client's value through: the catalogue refuses it.
  EXPECT_THROW(Catalogo::Ler(R"({"datasets": [{"nome": "X", "parametros": [
      {"nome": "NIVELACESSO", "tipo": "integer", "origem": "sessao.nivl"}]}]})"),
               EDatabaseError);
}

TEST_F(MotorServidorTeste, DetalhesPelasRelacoesNaMesmaResposta) {
  {
    bd::TTransacao t(*banco);
    for (const char* s :
         {"INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'L1', 3, 'F')",
          "INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (2, 'L2', 3, 'F')",
          "INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (3, 'L3', 7, 'F')",
          "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOLOTE, APAGADO) VALUES (10, 'A', 1, 'F')",
          "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOLOTE, APAGADO) VALUES (11, 'B', 2, 'F')",
          "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOLOTE, APAGADO) VALUES (12, 'C', 3, 'F')"})
      banco->ExecutarDireto(t, s);
    t.Commit();
  }
  bd::TTransacao t(*banco);
  MotorServidor m(Catalogo::Embutido(), t, {.CodigoEmpresa = 3});
  auto r = m.Abrir(
      {.Tabela = "Lotes.Browse", .Parametros = {}, .Condicoes = {}, .Detalhes = {"Lotes.Dispositivos", "Nao.Existe"}});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].Nome, "Lotes.Dispositivos");
  std::string series;
  for (const auto& l : r[1].Linhas) series += l[1].T();
  EXPECT_EQ(series, "AB");
}

TEST_F(MotorServidorTeste, PalavrasDeBuscaDaSessaoSubstituemAsCondicoes) {
  bd::TTransacao t(*banco);
  std::string palavras = "XYZ \"LTDA\"";
  ContextoServidor ctx{.CodigoEmpresa = 3, .PalavrasBusca = [&](const std::string& n) {
                         return n == "Clientes.Browse" ? palavras : std::string();
                       }};
  MotorServidor m(Catalogo::Embutido(), t, ctx);
  PedidoAbertura p{.Tabela = "Clientes.Browse", .Condicoes = {{"UF", OperadorWhere::Igual, Valor("SP")}}};
  EXPECT_EQ(Descricoes(m.Abrir(p)[0]), "ABC LTDA,XYZ SA");
  palavras.clear();
  EXPECT_EQ(Descricoes(m.Abrir(p)[0]), "ABC LTDA");
}

TEST_F(MotorServidorTeste, AplicarInsereAlteraEExcluiPeloProcessadorNumaTransacao) {
  std::map<std::string, Processador, std::less<>> procs;
  int antes = 0;
  procs["Clientes.Browse"] = {
      .Nome = "bp_Clientes", .ComandoExclusao = "bp.Clientes.Delete", .Antes = [&](MotorServidor&, Alteracao& a) {
        ++antes;
        if (a.Tipo == TipoAlteracao::Insercao) a.DefinirNovo("CIDADE", "STAMP");
      }};
  const auto campos = Catalogo::Embutido().Dataset("Clientes.Browse")->CamposPacote();
  auto linha = [&](std::initializer_list<std::pair<const char*, Valor>> vs) {
    std::vector<Valor> l(campos.size());
    for (auto& [n, v] : vs) l[IndiceCampo(campos, n)] = v;
    return l;
  };
  Delta d{.Nome = "Clientes.Browse", .Campos = campos};
  d.Linhas.push_back({.Id = 1,
                      .Tipo = TipoAlteracao::Insercao,
                      .Novos = linha({{"CODIGO", -1}, {"DESCRICAO", "NOVO"}, {"CODIGOEMPRESA", 7}})});
  d.Linhas.push_back({.Id = 2,
                      .Tipo = TipoAlteracao::Alteracao,
                      .Antigos = linha({{"CODIGO", 2}, {"DESCRICAO", "XYZ SA"}, {"CODIGOEMPRESA", 3}}),
                      .Novos = linha({{"CODIGO", 2}, {"DESCRICAO", "XYZ NOVO"}, {"CODIGOEMPRESA", 3}})});
  d.Linhas.push_back(
      {.Id = 3, .Tipo = TipoAlteracao::Exclusao, .Antigos = linha({{"CODIGO", 1}, {"CODIGOEMPRESA", 3}})});
  {
    bd::TTransacao t(*banco);
    MotorServidor m(Catalogo::Embutido(), t, {.CodigoEmpresa = 3});
    auto r = m.Aplicar({d}, procs);
    t.Commit();
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].Linhas.size(), 2u);
    EXPECT_EQ(r[0].Linhas[0].first, 1);
    EXPECT_EQ(r[0].Linhas[0].second[IndiceCampo(campos, "CODIGO")], Valor(101));
  }
  EXPECT_EQ(antes, 3);
  EXPECT_EQ(Coluna("SELECT CODIGOEMPRESA || ' ' || CIDADE FROM CLIENTES WHERE CODIGO = 101"), "3 STAMP");
  EXPECT_EQ(Coluna("SELECT DESCRICAO FROM CLIENTES WHERE CODIGO = 2"), "XYZ NOVO");
  EXPECT_EQ(Coluna("SELECT APAGADO FROM CLIENTES WHERE CODIGO = 1"), "T");

  // Another company's row, an unknown table, a table without a delete command: refused, and the
  // insert before them in the same call is not kept.
  procs["Lotes.Browse"] = {.Nome = "bp_Lotes"};
  const auto lotes = Catalogo::Embutido().Dataset("Lotes.Browse")->CamposPacote();
  std::vector<Valor> loteAntigo(lotes.size());
  loteAntigo[IndiceCampo(lotes, "CODIGO")] = Valor(1);
  Delta outra = d;
  outra.Linhas = {d.Linhas[0], {.Id = 9, .Tipo = TipoAlteracao::Exclusao, .Antigos = linha({{"CODIGO", 3}})}};
  Delta semExclusao{.Nome = "Lotes.Browse",
                    .Campos = lotes,
                    .Linhas = {{.Id = 5, .Tipo = TipoAlteracao::Exclusao, .Antigos = loteAntigo}}};
  Delta desconhecida{.Nome = "Nao.Existe"};
  Delta alteraOutra = d;
  alteraOutra.Linhas = {d.Linhas[0],
                        {.Id = 8,
                         .Tipo = TipoAlteracao::Alteracao,
                         .Antigos = linha({{"CODIGO", 3}}),
                         .Novos = linha({{"CODIGO", 3}, {"DESCRICAO", "TOMADA"}})}};
  for (const auto& deltas : {std::vector<Delta>{outra}, std::vector<Delta>{alteraOutra},
                             std::vector<Delta>{d, semExclusao}, std::vector<Delta>{d, desconhecida}}) {
    bd::TTransacao t(*banco);
    MotorServidor m(Catalogo::Embutido(), t, {.CodigoEmpresa = 3});
    EXPECT_THROW(m.Aplicar(deltas, procs), EDatabaseError);
    t.Rollback();
  }
  EXPECT_EQ(Coluna("SELECT COUNT(*) FROM CLIENTES"), "5");
  EXPECT_EQ(Coluna("SELECT APAGADO || DESCRICAO || CODIGOEMPRESA FROM CLIENTES WHERE CODIGO = 3"), "FABC DA 77");
}

TEST_F(MotorServidorTeste, ComandosPorNomeSoOsDoClienteEComEmpresaDaSessao) {
  bd::TTransacao t(*banco);
  MotorServidor m(Catalogo::Embutido(), t, {.CodigoEmpresa = 3});
  EXPECT_THROW(m.ExecutarComando("bp.Clientes.Delete", {{"OLD_CODIGO", Valor(1)}}, true), EDatabaseError);
  EXPECT_THROW(m.ExecutarComando("Nao.Existe", {}, false), EDatabaseError);
  EXPECT_EQ(m.ExecutarComando("bp.Clientes.Delete", {{"OLD_CODIGO", Valor(1)}}, false), 1u);

  // A statement of another connection is not run on this database.
  const auto outra =
      Catalogo::Ler(R"({"datasets": [{"nome": "L", "conexao": "CON_BDLOGS", "sql": "SELECT 1 AS X FROM RDB$DATABASE",
      "campos": [{"nome": "X", "tipo": "integer"}]}],
      "comandos": [{"nome": "C", "conexao": "CON_BDLOGS", "sql": "DELETE FROM CLIENTES"}]})");
  MotorServidor m2(outra, t, {.CodigoEmpresa = 3});
  EXPECT_THROW(m2.Abrir({.Tabela = "L"}), EDatabaseError);
  EXPECT_THROW(m2.ExecutarComando("C", {}, false), EDatabaseError);
  EXPECT_EQ(Coluna("SELECT COUNT(*) FROM CLIENTES"), "4");
  const auto sqlServer = Catalogo::Ler(R"({"datasets": [{"nome": "F", "conexao": "SQLSERVER_FORTEZA",
      "sql": "SELECT 1 AS X FROM RDB$DATABASE", "campos": [{"nome": "X", "tipo": "integer"}]}]})");
  MotorServidor m3(sqlServer, t, {.CodigoEmpresa = 3});
  try {
    m3.Abrir({.Tabela = "F"});
    ADD_FAILURE() << "a table of the customer's SQL Server was opened";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("only by the report service"), std::string::npos) << e.what();
  }
}

// A key table answers one row with the next value of its generator: every open a new key.
TEST_F(MotorServidorTeste, TabelasDeChaveDaoUmaChaveNovaACadaAbertura) {
  bd::TTransacao t(*banco);
  MotorServidor m(Catalogo::Embutido(), t, {.CodigoEmpresa = 3});
  for (const char* nome :
       {"Macros.Edita.GerarChave", "Macros.Funcoes.GerarChave", "Macros.Parametros.GerarChave",
        "Macros.ValorValido.GerarChave", "Macros2.Edita.GerarChave", "Google.GerarChaveArea",
        "Google.GerarChaveCorrecao", "Google.GerarChaveAreaCorrecao", "AberturaManual.GerarChaveSetoresRealizados"}) {
    const auto a = m.Abrir({.Tabela = nome}).at(0), b = m.Abrir({.Tabela = nome}).at(0);
    ASSERT_EQ(a.Linhas.size(), 1u) << nome;
    ASSERT_EQ(b.Linhas.size(), 1u) << nome;
    EXPECT_GT(b.Linhas[0].at(IndiceCampo(b.Campos, "CODIGO")).ComoInteiro(),
              a.Linhas[0].at(IndiceCampo(a.Campos, "CODIGO")).ComoInteiro())
        << nome;
  }
}

TEST_F(MotorServidorTeste, JustificativaApagadaSoFicaMarcada) {
  {
    bd::TTransacao t(*banco);
    banco->ExecutarDireto(
        t, "INSERT INTO SETORES_JUSTIFICATIVAS (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (5, 3, 'CHUVA')");
    banco->ExecutarDireto(
        t, "INSERT INTO SETORES_JUSTIFICATIVAS (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (6, 3, 'OBRA')");
    t.Commit();
  }
  EXPECT_EQ(Coluna("SELECT APAGADO FROM SETORES_JUSTIFICATIVAS ORDER BY CODIGO"), "F,F");
  bd::TTransacao t(*banco);
  MotorServidor m(Catalogo::Embutido(), t, {.CodigoEmpresa = 3});
  EXPECT_EQ(m.ExecutarComando("bp.Justificativas.Delete", {{"OLD_CODIGO", Valor(5)}}, false), 1u);
  t.Commit();
  EXPECT_EQ(Coluna("SELECT CODIGO || APAGADO FROM SETORES_JUSTIFICATIVAS ORDER BY CODIGO"), "5T,6F");
}

// Another company's row is refused before the processor's handler sees it: a before-handler
// (a cascade, a cache invalidation) never runs for a delete or a change the caller may not make.
TEST_F(MotorServidorTeste, EmpresaConferidaAntesDoProcessador) {
  std::vector<std::string> vistos;
  std::map<std::string, Processador, std::less<>> procs;
  procs["Clientes.Browse"] = {
      .Nome = "bp_Clientes", .ComandoExclusao = "bp.Clientes.Delete", .Antes = [&](MotorServidor&, Alteracao& a) {
        vistos.push_back(a.Antigo("CODIGO").ComoTexto());
      }};
  const auto campos = Catalogo::Embutido().Dataset("Clientes.Browse")->CamposPacote();
  auto linha = [&](int codigo, const char* descricao) {
    std::vector<Valor> l(campos.size());
    l[IndiceCampo(campos, "CODIGO")] = Valor(codigo);
    l[IndiceCampo(campos, "DESCRICAO")] = Valor(descricao);
    return l;
  };
  struct Caso {
    const char* Nome;
    LinhaDelta Linha;
  } casos[] = {
      {"delete", {.Id = 1, .Tipo = TipoAlteracao::Exclusao, .Antigos = linha(3, "ABC DA 7")}},
      {"change", {.Id = 2, .Tipo = TipoAlteracao::Alteracao, .Antigos = linha(3, "ABC DA 7"), .Novos = linha(3, "X")}},
  };
  for (const auto& c : casos) {
    vistos.clear();
    bd::TTransacao t(*banco);
    MotorServidor m(Catalogo::Embutido(), t, {.CodigoEmpresa = 3});
    EXPECT_THROW(m.Aplicar({Delta{.Nome = "Clientes.Browse", .Campos = campos, .Linhas = {c.Linha}}}, procs),
                 EDatabaseError)
        << c.Nome;
    EXPECT_TRUE(vistos.empty()) << c.Nome << ": the handler saw row " << (vistos.empty() ? "" : vistos[0]);
    t.Rollback();
  }
  // The caller's own row still reaches the handler.
  vistos.clear();
  bd::TTransacao t(*banco);
  MotorServidor m(Catalogo::Embutido(), t, {.CodigoEmpresa = 3});
  m.Aplicar({Delta{.Nome = "Clientes.Browse",
                   .Campos = campos,
                   .Linhas = {{.Id = 3, .Tipo = TipoAlteracao::Exclusao, .Antigos = linha(2, "XYZ SA")}}}},
            procs);
  EXPECT_EQ(vistos, std::vector<std::string>{"2"});
}

// The reads that answer a stop check's plans and a work order's details give only the session's
// company's rows, whatever company the request names.
TEST_F(MotorServidorTeste, PlanosEDetalhesDaOrdemSoDaEmpresa) {
  {
    bd::TTransacao t(*banco);
    for (
        const char* s : {
            "INSERT INTO AREAS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (1, 'A3', 3, 5, 'F')",
            "INSERT INTO AREAS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (2, 'A7', 7, 5, 'F')",
            "INSERT INTO AREAS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (3, 'AX', 3, 5, 'T')",
            "INSERT INTO ROTEIROS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (1, 'R3', 3, 5, 'F')",
            "INSERT INTO ROTEIROS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (2, 'R7', 7, 5, 'F')",
            "INSERT INTO ROTEIRIZADOR_LOTES (CODIGO, CODIGOEMPRESA) VALUES (1, 3)",
            "INSERT INTO ROTEIRIZADOR_LOTES (CODIGO, CODIGOEMPRESA) VALUES (2, 7)",
            "INSERT INTO TAB_REP_RESUMO (CODIGO, CODIGO_LOTE) VALUES (1, 1)",
            "INSERT INTO TAB_REP_RESUMO (CODIGO, CODIGO_LOTE) VALUES (2, 2)",
            "INSERT INTO TAB_REP_OS (CODIGO, CODIGO_TAB_REP_RESUMO, CODIGO_OS) VALUES (10, 1, 'OS10')",
            "INSERT INTO TAB_REP_OS (CODIGO, CODIGO_TAB_REP_RESUMO, CODIGO_OS) VALUES (20, 2, 'OS20')",
            "INSERT INTO TAB_REP_OS_DEFEITO (CODIGO, CODIGO_TAB_REP_OS, DESCRICAO) VALUES (1, 10, 'SEM SINAL')",
            "INSERT INTO TAB_REP_OS_DEFEITO (CODIGO, CODIGO_TAB_REP_OS, DESCRICAO) VALUES (2, 20, 'DA OUTRA')",
            "INSERT INTO TAB_REP_OS_DADOS_TEC (CODIGO_TAB_REP_OS, CABO_DE) VALUES (20, 'CABO DA OUTRA')",
        })
      banco->ExecutarDireto(t, s);
    t.Commit();
  }
  bd::TTransacao t(*banco);
  MotorServidor m(Catalogo::Embutido(), t, {.CodigoEmpresa = 3, .CodigoUsuario = 1});
  const Parametro outra{"CODIGOEMPRESA", Valor(7)};
  struct Caso {
    const char* Tabela;
    std::vector<Parametro> Parametros;
    const char* Descricoes;
  } casos[] = {
      {"RastreamentoVeiculo.AreasOperacao", {{"CODIGOOPERACAO", Valor(5)}, outra}, "A3"},
      {"RastreamentoVeiculo.Areas", {outra}, "A3"},
      {"RastreamentoVeiculo.RotasOperacao", {{"CODIGOOPERACAO", Valor(5)}, outra}, "R3"},
      {"RoteirizadorLote.Resumo.OS.TipoDefeito", {{"CODIGO_TAB_REP_OS", Valor(10)}, outra}, "SEM SINAL"},
      {"RoteirizadorLote.Resumo.OS.TipoDefeito", {{"CODIGO_TAB_REP_OS", Valor(20)}, outra}, ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(Descricoes(m.Abrir({.Tabela = c.Tabela, .Parametros = c.Parametros}).at(0)), c.Descricoes) << c.Tabela;
  EXPECT_TRUE(m.Abrir({.Tabela = "RoteirizadorLote.Resumo.OS.DadosTecnicos",
                       .Parametros = {{"CODIGO_TAB_REP_OS", Valor(20)}, outra}})
                  .at(0)
                  .Linhas.empty());
  // Each list's next key moves its own generator on.
  const auto a = m.Abrir({.Tabela = "RoteirizadorLote.Resumo.OS.TipoDefeito.ProximoCodigo"}).at(0);
  const auto b = m.Abrir({.Tabela = "RoteirizadorLote.Resumo.OS.TipoDefeito.ProximoCodigo"}).at(0);
  EXPECT_GT(b.Linhas.at(0).at(0).ComoInteiro(), a.Linhas.at(0).at(0).ComoInteiro());
}

}  // namespace
