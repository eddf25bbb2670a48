// The GIS registry's and the shapefile importer's remote tables through PonteCliente on a database
// of the local Firebird server, over loopback TCP: what they read is the session's company's, and
// a row that reaches its company only through its owners (sector, area, stretch, fence area,
// group row, sector in an operation) is refused when an owner is another company's.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include "tests/servidores/dbclient/linha_remota.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "cliente/gis/uCercaEletronica.h"
#include "cliente/gis/uExportacaoCoordenadas.h"
#include "cliente/gis/uGruposSetores.h"
#include "cliente/gis/uImportacaoPontos.h"
#include "cliente/gis/uImportacaoRotas.h"
#include "cliente/gis/uImportacaoSetores.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using namespace teste_srv;

class TabelasGis : public Servicos {
protected:
  const char* Nome() const override { return "dbc_tabelas_gis"; }
  void PrepararBanco() override {
    for (
        const char* s : {
            // The importer (141), the fences (197), the sector groups (185) for company 1's
            // administrators; the operator's type holds none.
            "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (141, 0, 'Importador', "
            "141, 'T', 'F')",
            "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (197, 0, 'Cercas', 197, "
            "'T', 'F')",
            "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (185, 0, 'Grupos', 185, "
            "'T', 'F')",
            "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (6, 0, 'Exportar', 6, "
            "'T', 'F')",
            "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 1, P.CODIGO FROM PERFIL P",
            // Customers of both companies; company 1's with and without a change time.
            "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, UF, LATITUDE, LONGITUDE, NUMERO, "
            "DATAHORA_ULTIMA_ALTERACAO, APAGADO) VALUES (1, 1, 'São Paulo', 'SP', -10250000, 10250000, 7, "
            "'2026-03-10 08:30:00', 'F')",
            "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, UF, APAGADO) VALUES (2, 1, 'SEM DATA', 'RJ', "
            "'F')",
            "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, UF, APAGADO) VALUES (3, 2, 'DE OUTRA', 'MG', 'F')",
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'NORTE', 'F')",
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (2, 2, 'DE OUTRA', 'F')",
            "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'URBANO', 'F')",
            "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (2, 2, 'RURAL', 'F')",
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (5, 1, 1, "
            "'CENTRO', 'F')",
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (6, 2, 2, 'LONGE', "
            "'F')",
            "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APAGADO) VALUES (50, 5, 'R1', 'F')",
            "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APAGADO) VALUES (60, 6, 'R2', 'F')",
            "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (70, 1, 5)",
            "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (71, 2, 6)",
            "INSERT INTO CERCASELETRONICAS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (80, 1, 'CERCA', 'F')",
            "INSERT INTO SETORES_GRUPOS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (90, 1, 'GRUPO', 'F')",
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (3, 1, 'SUL', 'F')",
            "INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, EXCLUSIVO, "
            "APAGADO) VALUES (30, 'S', 1, 1, 'A', 'F', 'F')",
            "ALTER SEQUENCE GEN_SETORES RESTART WITH 99",
            "ALTER SEQUENCE GEN_MACROSETORES RESTART WITH 10",
            "ALTER SEQUENCE GEN_CLIENTES RESTART WITH 50",
            "ALTER SEQUENCE GEN_FORMAS RESTART WITH 10",
            "ALTER SEQUENCE GEN_CERCASELETRONICAS RESTART WITH 100",
            "INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (40, 'PORTAS', 1, 'F')",
            "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (41, 'LOJAS', 1, 'F')",
        })
      Executar(s);
  }
  std::shared_ptr<tabelas::AdaptadorRemoto> Administrador() {
    auto& c = NovoCliente();
    EXPECT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));
    return std::make_shared<tabelas::AdaptadorRemoto>(c.canal, "ServidorDB", sdb::kBiblioteca);
  }
};

using tabelas::Valor;
Valor I(long long v) { return Valor(v); }

TEST_F(TabelasGis, LeituraDaEmpresaDaSessaoEDonosDeOutraEmpresaRecusados) {
  auto db = Administrador();
  // Company 2 asked for: the session's company answers.
  {
    tabelas::Tabela m("Importador.Macrosetores", db);
    m.DefinirParametro("CODIGOEMPRESA", 2);
    m.Abrir();
    ASSERT_EQ(m.QuantidadeRegistros(), 2);
    EXPECT_EQ(m.ValorCampo("DESCRICAO").ComoTexto(), "NORTE");
  }
  struct Caso {
    const char* nome;
    const char* tabela;
    std::vector<std::pair<std::string, Valor>> parametros, valores;
    bool aceita;
  };
  const Caso casos[] = {
      {"sector under the company's macro-sector",
       "Importador.Setores.Edit",
       {},
       {{"CODIGOMACROSETOR", I(1)}, {"CODIGOTIPO", I(1)}, {"DESCRICAO", Valor("SUL")}},
       true},
      {"sector under another company's macro-sector",
       "Importador.Setores.Edit",
       {},
       {{"CODIGOMACROSETOR", I(2)}, {"CODIGOTIPO", I(1)}, {"DESCRICAO", Valor("X")}},
       false},
      {"sector of another company's type",
       "Importador.Setores.Edit",
       {},
       {{"CODIGOMACROSETOR", I(1)}, {"CODIGOTIPO", I(2)}, {"DESCRICAO", Valor("X")}},
       false},
      {"area of the company's sector",
       "Importador.Setores.Areas",
       {{"CODIGOSETOR", I(5)}},
       {{"CODIGOSETOR", I(5)}, {"DESCRICAO", Valor("ÁREA: 1")}},
       true},
      {"area of another company's sector",
       "Importador.Setores.Areas",
       {{"CODIGOSETOR", I(6)}},
       {{"CODIGOSETOR", I(6)}, {"DESCRICAO", Valor("ÁREA: 1")}},
       false},
      {"stretch of another company's route",
       "Importador.Setores.Rotas.Edit.Trechos",
       {{"CODIGOROTA", I(60)}},
       {{"CODIGOROTA", I(60)}, {"SEQUENCIA", I(1)}},
       false},
      {"pacman point of the company's route",
       "Importador.Setores.Rotas.Edit.Pacman",
       {{"CODIGOROTA", I(50)}},
       {{"CODIGOROTA", I(50)}, {"SEQUENCIA", I(1)}, {"RAIO", I(25)}, {"ATIVO", Valor("T")}},
       true},
      {"pacman point of another company's route",
       "Importador.Setores.Rotas.Edit.Pacman",
       {{"CODIGOROTA", I(60)}},
       {{"CODIGOROTA", I(60)}, {"SEQUENCIA", I(1)}, {"ATIVO", Valor("T")}},
       false},
      {"the company's sector in another company's operation",
       "Importador.Setores.Operacao",
       {{"CODIGOOPERACAO", I(2)}},
       {{"CODIGOSETOR", I(5)}, {"CODIGOOPERACAO", I(2)}},
       false},
      {"the company's sector in its operation",
       "Importador.Setores.Operacao",
       {{"CODIGOOPERACAO", I(1)}},
       {{"CODIGOSETOR", I(5)}, {"CODIGOOPERACAO", I(1)}},
       true},
      {"fence area of another company's sector",
       "CercasEletronicas.Areas.Edit",
       {{"CODIGOCERCA", I(80)}},
       {{"CODIGOCERCA", I(80)}, {"CODIGOSETOR", I(6)}, {"CODIGOMACROSETOR", I(2)}},
       false},
      {"fence area of the company's sector",
       "CercasEletronicas.Areas.Edit",
       {{"CODIGOCERCA", I(80)}},
       {{"CODIGOCERCA", I(80)}, {"CODIGOSETOR", I(5)}, {"CODIGOMACROSETOR", I(1)}},
       true},
      {"group row of another company's sector in operation",
       "GruposSetores.SetoresSelecionados",
       {{"CODIGOGRUPO", I(90)}},
       {{"CODIGOGRUPO", I(90)}, {"CODIGOSETOROPERACAO", I(71)}},
       false},
      {"group row of the company's sector in operation",
       "GruposSetores.SetoresSelecionados",
       {{"CODIGOGRUPO", I(90)}},
       {{"CODIGOGRUPO", I(90)}, {"CODIGOSETOROPERACAO", I(70)}},
       true},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    EXPECT_EQ(InserirLinhaRemota(db, k.tabela, k.parametros, k.valores), k.aceita);
  }
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM SETORES ORDER BY DESCRICAO"), "CENTRO,LONGE,SUL");
  EXPECT_EQ(Texto("SELECT CODIGOSETOR FROM SETORES_AREAS"), "5");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_ROTAS_TRECHOS"), "0");
  EXPECT_EQ(Texto("SELECT CODIGOROTA || '/' || RAIO FROM SETORES_ROTAS_PACMAN"), "50/25");
  EXPECT_EQ(Texto("SELECT CODIGOOPERACAO || '/' || CODIGOSETOR FROM OPERACOES_SETORES ORDER BY 1"), "1/5,1/5,2/6");
  EXPECT_EQ(Texto("SELECT CODIGOSETOR FROM CERCASELETRONICAS_AREAS"), "5");
  EXPECT_EQ(Texto("SELECT CODIGOSETOROPERACAO FROM SETORES_GRUPOS_SETORES"), "70");
}

TEST_F(TabelasGis, UsuarioSemAFuncionalidadeNaoAbre) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  auto db = std::make_shared<tabelas::AdaptadorRemoto>(c.canal, "ServidorDB", sdb::kBiblioteca);
  for (const char* nome : {"Importador.Macrosetores", "CercasEletronicas.Browse", "GruposSetores.Browse"}) {
    SCOPED_TRACE(nome);
    tabelas::Tabela t(nome, db);
    EXPECT_THROW(t.Abrir(), std::exception);
  }
}

// A sector layer in memory: NOME, MACRO, FREQ, COR; one square part per count.
cliente::gis::TShapeImportacao Setores(const std::vector<std::tuple<const char*, const char*, const char*, int>>& v) {
  namespace g = cliente::gis;
  g::TShapeImportacao s;
  s.Tipo = g::TTipoShapeImportacao::Poligono;
  for (const char* n : {"NOME", "MACRO", "FREQ", "COR"}) s.Atributos.push_back({n, g::TTipoAtributo::Texto, 64});
  int64_t numero = 0;
  for (const auto& [nome, macro, cor, partes] : v) {
    g::TFormaShape f;
    f.Numero = ++numero;
    for (int k = 0; k < partes; ++k) {
      const double x = -46.7 + 0.01 * k, y = -23.6 + 0.01 * numero;
      f.Partes.push_back({{x, y}, {x, y + 0.005}, {x + 0.005, y + 0.005}, {x, y}});
    }
    f.Valores = {std::string(nome), std::string(macro), std::string("S"), std::string(cor)};
    s.Formas.push_back(std::move(f));
  }
  return s;
}

TEST_F(TabelasGis, SetoresImportadosComAreasOperacaoESemGravarNoSetorAnterior) {
  namespace g = cliente::gis;
  auto db = Administrador();
  std::vector<int64_t> recarregados;
  g::TImportadorSetores imp(db, [&](int64_t c) { recarregados.push_back(c); });
  g::TOpcoesSetores o{.CampoDescricao = "NOME",
                      .CampoMacro = "MACRO",
                      .CampoFrequencia = "FREQ",
                      .CampoCor = "COR",
                      .CodigoTipo = 1,
                      .CodigoOperacao = 1,
                      .DescricaoOperacao = "UM",
                      .Agendas = {{"S", 30}}};
  // leste of three parts and a further piece of it right after; leste under SUL; abc with a
  // colour that is none.
  const auto shape = Setores({{"leste", "NORTE", "#00FF00", 3},
                              {"leste", "NORTE", "#00FF00", 1},
                              {"leste", "SUL", "#FF0000", 1},
                              {"abc", "norte", "verde", 1}});
  auto r = imp.Processar(shape, {0, 1, 2, 3}, o);
  EXPECT_EQ(r.Interrupcao, "");
  EXPECT_EQ(r.Inseridos, 3);
  EXPECT_EQ(r.Erros, "\rHouve falha ao adicionar a cor do setor \"abc\".");
  EXPECT_EQ(Texto("SELECT CODIGO || ':' || DESCRICAO || ':' || CODIGOMACROSETOR || ':' || COALESCE(COR, -1) || ':' || "
                  "COR_TPO_MIN || ':' || COR_TPO_MAX FROM SETORES WHERE CODIGO >= 100 ORDER BY CODIGO"),
            "100:LESTE:1:65280:65535:255,101:LESTE:3:255:65535:255,102:ABC:1:-1:65535:255");
  const auto areas = [&] {
    return Texto(
        "SELECT A.CODIGOSETOR || '/' || A.DESCRICAO || '/' || (SELECT COUNT(*) FROM "
        "SETORES_AREAS_COORDENADAS C WHERE C.CODIGOAREA = A.CODIGO) FROM SETORES_AREAS A ORDER BY A.CODIGO");
  };
  EXPECT_EQ(areas(), "100/áREA: 1/4,100/áREA: 2/4,100/áREA: 3/4,100/áREA: 4/4,101/áREA: 1/4,102/áREA: 1/4");
  EXPECT_EQ(Texto("SELECT CODIGOSETOR || '/' || CODIGOAGENDA FROM OPERACOES_SETORES WHERE CODIGOSETOR >= 100 "
                  "ORDER BY CODIGOSETOR"),
            "100/30,101/30,102/30");
  EXPECT_EQ(recarregados, (std::vector<int64_t>{100, 101, 102}));

  // Again with "Alterar Setores" and "Inserir Setores" off: an error line per sector, nothing written.
  o.Alterar = o.Inserir = false;
  r = imp.Processar(shape, {0, 2}, o);
  EXPECT_EQ(r.Alterados, 0);
  EXPECT_NE(r.Mensagem.find("Erros Encontrados:"), std::string::npos);
  EXPECT_EQ(r.Erros.find("\rLocalizou o setor na base de dados leste mas a opção"), 0u);

  // A later run altering leste of NORTE replaces its areas (its first shape starts it afresh);
  // the altered sector keeps the alarm colours as names.
  o.Alterar = true;
  r = imp.Processar(shape, {0}, o);
  EXPECT_EQ(r.Alterados, 1);
  EXPECT_EQ(r.Erros, "");
  EXPECT_EQ(areas(), "101/áREA: 1/4,102/áREA: 1/4,100/áREA: 1/4,100/áREA: 2/4,100/áREA: 3/4");
  EXPECT_EQ(Texto("SELECT COR_TPO_MIN || ':' || COR_TPO_MAX FROM SETORES WHERE CODIGO = 100"), "clYellow:clRed");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM OPERACOES_SETORES WHERE CODIGOSETOR = 100"), "1");

  // A frequency without an agenda stops the kind before anything is written.
  o.Agendas = {{"s", 30}};
  r = imp.Processar(shape, {0}, o);
  EXPECT_EQ(r.Interrupcao, "Favor cadastrar padrão de visita S na Operação UM");

  // A sector the run inserted is found again by a later shape of the same run (the run's list of
  // sectors is kept current): oeste, another sector, oeste again give one OESTE of two areas.
  o.Agendas = {{"S", 30}};
  o.Inserir = o.Alterar = true;
  r = imp.Processar(Setores({{"oeste", "NORTE", "", 1}, {"norte um", "SUL", "", 1}, {"oeste", "NORTE", "", 1}}),
                    {0, 1, 2}, o);
  EXPECT_EQ(r.Interrupcao, "");
  EXPECT_EQ(r.Inseridos, 2);
  EXPECT_EQ(r.Alterados, 1);
  EXPECT_EQ(Texto("SELECT COUNT(*) || '/' || (SELECT COUNT(*) FROM SETORES_AREAS A JOIN SETORES S ON S.CODIGO = "
                  "A.CODIGOSETOR WHERE S.DESCRICAO = 'OESTE') FROM SETORES WHERE DESCRICAO = 'OESTE'"),
            "1/2");
}

TEST_F(TabelasGis, MacroSetorDeTresPartesNumContornoSubstituidoAoAlterar) {
  namespace g = cliente::gis;
  auto db = Administrador();
  std::vector<int64_t> recarregados;
  const auto recarregar = [&](int64_t c) { recarregados.push_back(c); };
  const auto contorno = [&] {
    return Texto(
        "SELECT C.LATITUDE || '/' || C.LONGITUDE FROM MACROSETORES_COORDENADAS C WHERE C.CODIGOMACROSETOR = 1 "
        "ORDER BY C.CODIGO");
  };
  // norte (NORTE exists) of three parts and oeste, new, with its colour.
  auto shape = Setores({{"norte", "", "#00FF00", 3}, {"oeste", "", "#0000FF", 1}});
  g::TOpcoesMacroSetores o{.CampoDescricao = "NOME", .CampoCor = "COR", .Inserir = true, .Alterar = true};
  auto r = g::ProcessarMacroSetores(db, 1, shape, {0, 1}, o, recarregar);
  EXPECT_EQ(r.Interrupcao, "");
  EXPECT_EQ(r.Alterados, 1);
  EXPECT_EQ(r.Inseridos, 1);
  std::string esperado;
  for (const auto& parte : shape.Formas[0].Partes)
    for (const auto& p : parte)
      esperado += (esperado.empty() ? "" : ",") + std::to_string(std::llround(p.Y * 1e6)) + "/" +
                  std::to_string(std::llround(p.X * 1e6));
  EXPECT_EQ(contorno(), esperado);  // the three parts' points in order, in one outline
  EXPECT_EQ(Texto("SELECT DESCRICAO || ':' || CODIGOEMPRESA || ':' || COR FROM MACROSETORES WHERE DESCRICAO = 'OESTE'"),
            "OESTE:1:16711680");
  ASSERT_EQ(recarregados.size(), 2u);
  EXPECT_EQ(recarregados[0], 1);

  // Again, norte of one part: its outline is replaced and the reload asked once more.
  shape = Setores({{"norte", "", "#00FF00", 1}});
  r = g::ProcessarMacroSetores(db, 1, shape, {0}, o, recarregar);
  EXPECT_EQ(r.Alterados, 1);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROSETORES_COORDENADAS WHERE CODIGOMACROSETOR = 1"), "4");
  EXPECT_EQ(recarregados.back(), 1);
  // Neither altering nor inserting: nothing written, nothing asked.
  o.Alterar = o.Inserir = false;
  r = g::ProcessarMacroSetores(db, 1, Setores({{"norte", "", "", 2}, {"novo", "", "", 1}}), {0, 1}, o, recarregar);
  EXPECT_EQ(r.Alterados + r.Inseridos, 0);
  EXPECT_EQ(recarregados.size(), 3u);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROSETORES_COORDENADAS WHERE CODIGOMACROSETOR = 1"), "4");
}

TEST_F(TabelasGis, RotaReconstruidaSoSobreTrechosApagados) {
  namespace g = cliente::gis;
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));
  auto db = std::make_shared<tabelas::AdaptadorRemoto>(c.canal, "ServidorDB", sdb::kBiblioteca);
  const g::TLimpezaRota limpeza{[&](int64_t r) { c.db.DeleteImportacaoPacman(static_cast<int32_t>(r)); },
                                [&](int64_t r) { c.db.DeleteImportacaoTrecho(static_cast<int32_t>(r)); }};
  // R1 of CENTRO: stretches DS (3 vertices), DN (2) and DS (4), the second without a street name.
  g::TShapeImportacao shape;
  shape.Tipo = g::TTipoShapeImportacao::Linha;
  for (const char* n : {"ROTA", "SETOR", "TIPO", "RUA"}) shape.Atributos.push_back({n, g::TTipoAtributo::Texto, 64});
  const std::tuple<const char*, const char*, int> trechos[] = {{"ds", "RUA A", 3}, {"DN", "  ", 2}, {"DS", "RUA C", 4}};
  int64_t n = 0;
  for (const auto& [tipo, rua, vertices] : trechos) {
    g::TFormaShape f;
    f.Numero = ++n;
    std::vector<g::TPontoShape> parte;
    for (int k = 0; k < vertices; ++k) parte.push_back({-46.7 + 0.001 * k, -23.6 + 0.001 * static_cast<double>(n)});
    f.Partes.push_back(parte);
    f.Valores = {std::string("R1"), std::string("centro"), std::string(tipo), std::string(rua)};
    shape.Formas.push_back(std::move(f));
  }
  g::TOpcoesRotas o{
      .CampoSetor = "SETOR", .CampoRota = "ROTA", .CampoTipo = "TIPO", .CampoRua = "RUA", .CodigoTipo = 1, .Raio = 100};
  const auto estado = [&] {
    return Texto(
               "SELECT SEQUENCIA || TIPO || ':' || PT_INICIO || '-' || PT_FIM || ':' || RUA FROM "
               "SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = 50 ORDER BY SEQUENCIA") +
           "|" +
           Texto(
               "SELECT LIST(SEQUENCIA, ' ') FROM (SELECT SEQUENCIA FROM SETORES_ROTAS_TRECHOS_PONTOS WHERE "
               "CODIGOROTA = 50 ORDER BY SEQUENCIA)") +
           "|" +
           Texto(
               "SELECT P.SEQUENCIA || '@' || T.SEQUENCIA || ':' || P.RAIO FROM SETORES_ROTAS_PACMAN P JOIN "
               "SETORES_ROTAS_TRECHOS T ON T.CODIGO = P.CODIGOTRECHO WHERE P.CODIGOROTA = 50 ORDER BY P.SEQUENCIA");
  };
  const std::string reconstruida =
      "1DS:1-3:RUA A,2DN:4-5:SEM DENOMINAçãO,3DS:6-9:RUA C|1 2 3 4 5 6 7 8 9|1@1:99,2@3:99";
  auto r = g::ProcessarRotas(db, shape, {0, 1, 2}, o, limpeza);
  EXPECT_EQ(r.Interrupcao, "");
  EXPECT_EQ(r.Alterados, 1);
  EXPECT_EQ(r.Erros, "");
  EXPECT_EQ(estado(), reconstruida);

  // The server cannot clear the stretches: R1 is listed and its stretches stay as they were.
  Executar("CREATE EXCEPTION E_TESTE_TRECHOS 'trechos em falha'");
  Executar(
      "CREATE TRIGGER T_TESTE_TRECHOS FOR SETORES_ROTAS_TRECHOS BEFORE DELETE AS BEGIN EXCEPTION "
      "E_TESTE_TRECHOS; END");
  Executar("GRANT USAGE ON EXCEPTION E_TESTE_TRECHOS TO TRIGGER T_TESTE_TRECHOS");
  r = g::ProcessarRotas(db, shape, {0, 1, 2}, o, limpeza);
  EXPECT_NE(r.Erros.find("\"R1\""), std::string::npos);
  EXPECT_NE(r.Mensagem.find("Erros Encontrados:"), std::string::npos);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = 50"), "3");
  Executar("DROP TRIGGER T_TESTE_TRECHOS");

  // Cleared again: rebuilt once, nothing doubled.
  r = g::ProcessarRotas(db, shape, {0, 1, 2}, o, limpeza);
  EXPECT_EQ(r.Erros, "");
  EXPECT_EQ(estado(), reconstruida);
  EXPECT_EQ(g::RaioPacman(100), 99);
  EXPECT_EQ(g::RaioPacman(-3), 0);
}

TEST_F(TabelasGis, ReferenciasEClientesPorPontoComIdentificador) {
  namespace g = cliente::gis;
  auto db = Administrador();
  const auto pontos = [](const std::vector<std::tuple<const char*, const char*, const char*, const char*>>& v) {
    g::TShapeImportacao s;
    s.Tipo = g::TTipoShapeImportacao::Ponto;
    for (const char* n : {"ID", "NOME", "NUMERO", "UF"}) s.Atributos.push_back({n, g::TTipoAtributo::Texto, 64});
    int64_t n = 0;
    for (const auto& [id, nome, numero, uf] : v) {
      g::TFormaShape f;
      f.Numero = ++n;
      f.Partes.push_back({{-46.5 - 0.001 * static_cast<double>(n), -23.5}});
      f.Valores = {std::string(id), std::string(nome), std::string(numero), std::string(uf)};
      s.Formas.push_back(std::move(f));
    }
    return s;
  };
  std::vector<std::string> logs;
  const auto log = [&](const std::string& t) { logs.push_back(t); };
  g::TOpcoesPontos o{.CampoDescricao = "NOME",
                     .CampoIdentificador = "ID",
                     .CampoNumero = "NUMERO",
                     .CampoEstado = "UF",
                     .CodigoTipo = 40,
                     .Raio = 100};
  // A blank identifier is logged and skipped; a state longer than its column is cut.
  auto r =
      g::ProcessarPontos(db, 1, pontos({{"R-1", "PORTARIA", "12", "SPX"}, {"  ", "SEM ID", "1", ""}}), {0, 1}, o, log);
  EXPECT_EQ(r.Inseridos, 1);
  EXPECT_NE(std::find(logs.begin(), logs.end(), "Referência com Identificador em branco -> SEM ID"), logs.end());
  const auto referencias = [&] {
    return Texto(
        "SELECT CHAVEESTRANGEIRA || ':' || DESCRICAO || ':' || NUMERO || ':' || UF || ':' || RAIO || ':' || "
        "LATITUDE || ':' || CODIGOEMPRESA || ':' || CODIGOTIPOREFERNCIA FROM REFERENCIAS ORDER BY CODIGO");
  };
  EXPECT_EQ(referencias(), "R-1:PORTARIA:12:SP:99:-23500000:1:40");
  // Again with both options: the row at the same point is altered and a second one inserted;
  // then a number that is no integer ends the run with the counts so far.
  r = g::ProcessarPontos(db, 1, pontos({{"R-1", "PORTARIA NOVA", "13", "RJ"}, {"R-2", "OUTRA", "abc", ""}}), {0, 1}, o,
                         log);
  EXPECT_EQ(r.Alterados, 1);
  EXPECT_EQ(r.Inseridos, 1);
  EXPECT_EQ(r.Mensagem,
            "Houve uma falha ao executar a importação!\rReferências inseridas em 1 rotas.\rReferências alteradas em 1 "
            "rotas.");
  EXPECT_EQ(referencias(), "R-1:PORTARIA NOVA:13:RJ:99:-23500000:1:40,R-1:PORTARIA NOVA:13:RJ:99:-23500000:1:40");

  // Customers: TIPO_PESSOA "J" without its field.
  o.Clientes = true;
  o.CodigoTipo = 41;
  r = g::ProcessarPontos(db, 1, pontos({{"C-1", "LOJA", "", ""}}), {0}, o, log);
  EXPECT_EQ(r.Inseridos, 1);
  EXPECT_EQ(Texto("SELECT DESCRICAO || ':' || TIPO_PESSOA || ':' || CODIGOCLIENTETIPOS FROM CLIENTES WHERE "
                  "CHAVEESTRANGEIRA = 'C-1'"),
            "LOJA:J:41");
}

TEST_F(TabelasGis, FormaDeDoisShapesSeguidosComAgrupamentoContinuo) {
  namespace g = cliente::gis;
  auto db = Administrador();
  // Lago on two consecutive shapes (two parts, then one), then Ilha.
  auto shape = Setores({{"Lago", "", "", 2}, {"lago", "", "", 1}, {"Ilha", "", "", 1}});
  shape.Formas[1].Valores[0] = "Lago";
  const g::TOpcoesFormas o{.CampoDescricao = "NOME", .Tipo = "1"};
  auto r = g::ProcessarFormas(db, 1, shape, {0, 1, 2}, o);
  EXPECT_EQ(r.Interrupcao, "");
  EXPECT_EQ(r.Inseridos, 2);
  EXPECT_EQ(r.Erros, "");
  const auto formas = [&] {
    return Texto(
        "SELECT F.DESCRICAO || ':' || F.CODIGOEMPRESA || ':' || (SELECT LIST(A, ' ') FROM (SELECT "
        "C.AGRUPAMENTO || '.' || C.SEQUENCIA AS A FROM FORMAS_COORDENADAS C WHERE C.CODIGOFORMA = F.CODIGO "
        "ORDER BY C.CODIGO)) FROM FORMAS F ORDER BY F.CODIGO");
  };
  EXPECT_EQ(formas(), "LAGO:1:0.0 0.1 0.2 0.3 1.0 1.1 1.2 1.3 2.0 2.1 2.2 2.3,ILHA:1:0.0 0.1 0.2 0.3");
  // A later run altering LAGO replaces its vertices; the grouping goes on from the run's start.
  r = g::ProcessarFormas(db, 1, shape, {2, 0}, o);
  EXPECT_EQ(r.Alterados, 2);
  EXPECT_EQ(formas(), "LAGO:1:1.0 1.1 1.2 1.3 2.0 2.1 2.2 2.3,ILHA:1:0.0 0.1 0.2 0.3");
}

TEST_F(TabelasGis, CercaComMacroSetorESetorDeOutroMacroSetor) {
  namespace g = cliente::gis;
  Executar(
      "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (8, 3, 1, 'CENTRO', "
      "'F')");
  auto db = Administrador();
  std::vector<int64_t> recarregadas;
  const auto recarregar = [&](int64_t c) { recarregadas.push_back(c); };
  g::TCercaEdicao cerca(db, 1, 0);
  cerca.Abrir();
  ASSERT_GE(cerca.Filtro.size(), 3u);
  EXPECT_EQ(cerca.Filtro[0].Descricao, "Todos");
  EXPECT_EQ(cerca.Filtro[1].Codigo, 1);  // macro-sectors in code order
  EXPECT_EQ(g::TCercaEdicao::DescricaoPreenchida("  "), "O campo \"Descrição\" deve ser preenchido.");
  cerca.SelecionarArea(1);  // NORTE
  cerca.ExibirSetores();
  cerca.FiltrarSetores(1);
  ASSERT_EQ(cerca.Disponiveis().size(), 1u);
  cerca.SelecionarArea(5);  // CENTRO of NORTE: refused, no message
  EXPECT_EQ(cerca.Selecionadas.size(), 1u);
  cerca.FiltrarSetores(3);
  cerca.SelecionarArea(8);  // CENTRO of SUL
  ASSERT_EQ(cerca.Selecionadas.size(), 2u);
  EXPECT_EQ(cerca.Salvar("CERCA NORTE", recarregar), "");
  const int64_t codigo = cerca.Codigo();
  EXPECT_GT(codigo, 0);
  EXPECT_EQ(Texto(fmt::format("SELECT DESCRICAO || ':' || CODIGOEMPRESA || ':' || APAGADO FROM CERCASELETRONICAS WHERE "
                              "CODIGO = {}",
                              codigo)),
            "CERCA NORTE:1:F");
  EXPECT_EQ(Texto(fmt::format("SELECT CODIGOMACROSETOR || '/' || COALESCE(CODIGOSETOR, 0) FROM CERCASELETRONICAS_AREAS "
                              "WHERE CODIGOCERCA = {} ORDER BY CODIGO",
                              codigo)),
            "1/0,3/8");
  EXPECT_EQ(recarregadas, (std::vector<int64_t>{codigo}));

  // Another new fence of the same description in other letters is refused.
  g::TCercaEdicao outra(db, 1, 0);
  outra.Abrir();
  EXPECT_EQ(outra.Salvar("cerca norte", recarregar), "Já existe uma Cerca com esta descrição.");
  // Reopened: NORTE is off the available macro-sectors, removing the sector gives it back.
  g::TCercaEdicao aberta(db, 1, codigo);
  aberta.Abrir();
  EXPECT_TRUE(std::none_of(aberta.MacroSetores.begin(), aberta.MacroSetores.end(),
                           [](const g::TAreaCerca& a) { return a.Codigo == 1; }));
  const auto setor = std::find_if(aberta.Selecionadas.begin(), aberta.Selecionadas.end(),
                                  [](const g::TAreaCerca& a) { return a.CodigoSetor == 8; });
  ASSERT_NE(setor, aberta.Selecionadas.end());
  aberta.RemoverArea(static_cast<size_t>(setor - aberta.Selecionadas.begin()));
  EXPECT_EQ(aberta.Salvar("CERCA NORTE", recarregar), "");
  EXPECT_EQ(Texto(fmt::format("SELECT COUNT(*) FROM CERCASELETRONICAS_AREAS WHERE CODIGOCERCA = {}", codigo)), "1");
  EXPECT_EQ(recarregadas.size(), 2u);
}

TEST_F(TabelasGis, GrupoDeSetoresUmaVezPorSetorEFiltroGravaOsOcultos) {
  namespace g = cliente::gis;
  for (
      const char* sql : {
          "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (9, 3, 1, 'PRAIA', 'F')",
          "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (72, 3, 5)",
          "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (73, 1, 9)",
          "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (142, 0, 'Tipos', 142, "
          "'T', 'F')",
          "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 142)",
          "ALTER SEQUENCE GEN_SETORES_GRUPOS RESTART WITH 200",
      })
    Executar(sql);
  auto db = Administrador();
  g::TGrupoSetoresEdicao vazio(db, 1, 0);
  vazio.Abrir();
  EXPECT_EQ(vazio.Salvar("SEM SETORES"), "É necessário associar ao menos um setor para este grupo de setor!");

  g::TGrupoSetoresEdicao grupo(db, 1, 0);
  grupo.Abrir();
  auto& disponiveis = grupo.Disponiveis();
  ASSERT_TRUE(disponiveis.Localizar("CODIGOSETOROPERACAO", {I(70)}));
  EXPECT_EQ(grupo.MoverParaGrupo(), "");
  // The same sector through another operation.
  ASSERT_TRUE(disponiveis.Localizar("CODIGOSETOROPERACAO", {I(72)}));
  EXPECT_EQ(grupo.MoverParaGrupo(), "Este setor já faz parte deste grupo!");
  // Under SUL's filter "<<" moves only PRAIA; the save writes CENTRO too, hidden by the filter.
  grupo.AplicarFiltros(3, 0, "--- TODOS ---");
  EXPECT_EQ(grupo.Selecionados().QuantidadeRegistros(), 0);
  grupo.MoverTodosParaGrupo();
  EXPECT_EQ(grupo.Selecionados().QuantidadeRegistros(), 1);
  EXPECT_EQ(grupo.Salvar("GRUPO A"), "");
  EXPECT_EQ(Texto(fmt::format("SELECT CODIGOSETOROPERACAO FROM SETORES_GRUPOS_SETORES WHERE CODIGOGRUPO = {} ORDER BY "
                              "CODIGOSETOROPERACAO",
                              grupo.Codigo())),
            "70,73");
  EXPECT_EQ(Texto(fmt::format("SELECT DESCRICAO || ':' || CODIGOEMPRESA FROM SETORES_GRUPOS WHERE CODIGO = {}",
                              grupo.Codigo())),
            "GRUPO A:1");
  // Reopened, the group's sectors-in-operation are off the available list.
  g::TGrupoSetoresEdicao aberto(db, 1, grupo.Codigo());
  aberto.Abrir();
  EXPECT_FALSE(aberto.Disponiveis().Localizar("CODIGOSETOROPERACAO", {I(73)}));
  EXPECT_TRUE(aberto.Disponiveis().Localizar("CODIGOSETOROPERACAO", {I(72)}));

  // A sector type in use is not deleted.
  tabelas::Tabela tipos("TipoSetor.Browse", db);
  tipos.Abrir();
  ASSERT_TRUE(tipos.Localizar("DESCRICAO", {Valor("URBANO")}));
  EXPECT_EQ(g::ApagarTipoSetor(db, tipos),
            "Existem setores associados a esse \"Tipo de Setor\", não é possível excluir!");
  EXPECT_EQ(Texto("SELECT APAGADO FROM SETORES_TIPO WHERE CODIGO = 1"), "F");
}

std::string LerArquivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST_F(TabelasGis, LayoutGravadoEExportacaoDosClientesDaEmpresa) {
  namespace g = cliente::gis;
  auto db = Administrador();
  // The layout and its items saved in one apply, ORDEM from 0.
  tabelas::Tabela layout("ExportaClientes.Edita", db), itens("ExportaClientes.Itens", db);
  itens.DefinirMestre(layout, "CODIGO", "CODIGO_CLIENTES_EXP");
  layout.Abrir();
  layout.Acrescentar();
  layout.DefinirValor("CODIGO", I(layout.ProximaChaveTemporaria()));
  layout.DefinirValor("DESCRICAO", Valor("LAYOUT"));
  layout.DefinirValor("APAGADO", Valor("F"));
  layout.Gravar();
  struct Item {
    const char *coluna, *label, *valor;
    bool fixo;
    int tamanho;
  };
  int ordem = 0;
  for (const Item k :
       {Item{"", "FIXO", "AB", true, 4}, Item{"UF", "UF", "", false, 3}, Item{"LATITUDE", "LATITUDE", "", false, 12},
        Item{"descricao", "NOME", "", false, 4}, Item{"NUMERO", "NUMERO", "", false, 3}}) {
    itens.Acrescentar();
    itens.DefinirValor("NOME_COLUNA", Valor(k.coluna));
    itens.DefinirValor("LABEL", Valor(k.label));
    itens.DefinirValor("VALOR", Valor(k.valor));
    itens.DefinirValor("FIXO", Valor(k.fixo ? "T" : "F"));
    itens.DefinirValor("TAMANHO", I(k.tamanho));
    itens.DefinirValor("ORDEM", I(ordem++));
    itens.DefinirValor("APAGADO", Valor("F"));
    itens.Gravar();
  }
  ASSERT_NO_THROW(layout.AplicarAtualizacoes());
  EXPECT_EQ(Texto("SELECT E.CODIGOEMPRESA || ':' || LIST(I.ORDEM || I.NOME_COLUNA, ',') FROM CLIENTES_EXPORT E "
                  "JOIN CLIENTES_EXPORT_ITENS I ON I.CODIGO_CLIENTES_EXP = E.CODIGO GROUP BY E.CODIGOEMPRESA"),
            "1:0,1UF,2LATITUDE,3descricao,4NUMERO");
  const auto campos = g::CamposLayout(itens);
  ASSERT_EQ(campos.size(), 5u);

  tabelas::Tabela clientes("ExportaClientes.Campos", db);
  clientes.DefinirParametro("CODIGOEMPRESA", 2);  // the session's company answers
  clientes.Abrir();
  const auto arquivo = pasta / "Clientes.txt";
  struct Caso {
    const char* nome;
    g::PeriodoExportacao periodo;
    std::optional<g::ResultadoExportacao> resultado;
    std::string conteudo;
  };
  const double dia = plataforma::CodificarData(2026, 3, 10);
  const Caso casos[] = {
      {"no period: every customer, with or without a change time",
       {},
       g::ResultadoExportacao::Exportado,
       "AB  SP 10145999S   S\xE3o 7  \r\nAB  RJ 00000000S   SEM    \r\n"},
      {"the change's day as the end",
       {.Fim = dia},
       g::ResultadoExportacao::Exportado,
       "AB  SP 10145999S   S\xE3o 7  \r\n"},
      {"a start after the change", {.Inicio = dia + 1}, g::ResultadoExportacao::SemRegistros, ""},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    std::filesystem::remove(arquivo);
    EXPECT_EQ(g::ExportarClientes(campos, clientes, k.periodo, arquivo), *k.resultado);
    EXPECT_EQ(std::filesystem::exists(arquivo), !k.conteudo.empty());
    EXPECT_EQ(LerArquivo(arquivo), k.conteudo);
  }

  // A layout naming a column the customers lack stops at the first customer.
  auto falta = campos;
  falta.insert(falta.begin() + 1, g::TCampoExportacao{.NomeColuna = "INEXISTENTE", .Tamanho = 2});
  EXPECT_THROW(g::ExportarClientes(falta, clientes, {}, arquivo), std::runtime_error);
}

}  // namespace
