// Filter expressions as the screens write them, over a small table whose rows are chosen so that
// each expression (and each wrong reading of it) gives a different set of rows.
#include <gtest/gtest.h>

#include <set>

#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/filtro.h"

using namespace tabelas;

namespace {

const std::vector<DefCampo>& Campos() {
  static const std::vector<DefCampo> c = [] {
    std::vector<DefCampo> v;
    auto add = [&](const char* n, TipoCampo t) {
      DefCampo d;
      d.Nome = n;
      d.Tipo = t;
      v.push_back(d);
    };
    add("CODIGO", TipoCampo::Inteiro);
    add("DESCRICAO", TipoCampo::Texto);
    add("TIPOMENU", TipoCampo::Texto);
    add("CODIGOPAI", TipoCampo::Inteiro);
    add("TAG", TipoCampo::Inteiro);
    add("TIPO", TipoCampo::Texto);
    add("FK", TipoCampo::Texto);
    add("CODIGOOPERACAO", TipoCampo::Inteiro);
    add("AGENDA", TipoCampo::Texto);
    add("TURNO", TipoCampo::Texto);
    add("CODIGOSETOR", TipoCampo::Inteiro);
    add("CODIGOVEICULO", TipoCampo::Inteiro);
    add("BASE", TipoCampo::Booleano);
    add("ORDENADO", TipoCampo::Booleano);
    add("POSICAO", TipoCampo::Inteiro);
    add("LATITUDE", TipoCampo::Decimal);
    add("MOSTRAR", TipoCampo::Booleano);
    add("DATA", TipoCampo::DataHora);
    return v;
  }();
  return c;
}

Valor Data(int d, int m, int a, int h = 0, int n = 0, int s = 0) {
  return Valor(plataforma::CodificarDataHora(a, m, d, h, n, s));
}

const std::vector<std::vector<Valor>>& Linhas() {
  static const std::vector<std::vector<Valor>> l = {
      {1, "O'BRIEN", "F", 34, 5, "ROTA", "x1", 4, "A1", "N", 5, 9, false, false, 1, -23.55, true, Data(1, 2, 2024, 10)},
      {2, "Coleta xis", "F", 34, 6, "A", "B", 4, "A1", "D", 5, nullptr, true, false, 0, -23.45, true, Data(2, 2, 2024)},
      {3, "O'BRIEN", "M", 34, 5, "xtipo", nullptr, 3, "A2", "N", 7, 9, false, true, 2, -23.58, false, nullptr},
      {4, nullptr, "F", 35, 5, nullptr, "fk x", 4, "A1", "N", 5, 8, false, false, 3, nullptr, true,
       Data(3, 2, 2024, 23, 59, 59)},
      {5, "", "f", 34, 5, "T", "Q", 4, "a1", "n", 6, 9, false, false, 0, -23.59, true, Data(4, 2, 2024)},
  };
  return l;
}

std::set<int64_t> Filtrar(const std::string& expr, bool semCaixa = false) {
  const Filtro f = Filtro::Compilar(expr, Campos(), semCaixa);
  std::set<int64_t> r;
  for (const auto& l : Linhas())
    if (f.Avaliar(l)) r.insert(l[0].I());
  // Many rows at once give the same rows.
  std::vector<const Valor*> ptrs;
  for (const auto& l : Linhas()) ptrs.push_back(l.data());
  std::vector<uint32_t> aceitas;
  f.Selecionar(ptrs.data(), ptrs.size(), aceitas);
  std::set<int64_t> s;
  for (uint32_t i : aceitas) s.insert(Linhas()[i][0].I());
  EXPECT_EQ(s, r) << expr;
  return r;
}

struct Caso {
  const char* expr;
  std::set<int64_t> esperado;
  bool semCaixa = false;
};

}  // namespace

TEST(FiltroExpressao, ExpressoesDasTelas) {
  const std::vector<Caso> casos = {
      {"TIPOMENU = 'F' AND CODIGOPAI=34 AND TAG = 5", {1}},
      {"DESCRICAO = 'O''BRIEN' AND CODIGO <> 12", {1, 3}},
      {"DESCRICAO LIKE '%x%'OR TIPO LIKE '%x%'OR FK LIKE '%x%'", {1, 2, 3, 4}},
      {"CODIGOOPERACAO=4 and AGENDA='A1' and TURNO='N'", {1, 4}},
      // AND binds tighter than OR: left to right it would give {4}.
      {"CODIGOSETOR = 6 OR CODIGOSETOR = 5 AND ( CODIGOVEICULO = 8 AND CODIGOVEICULO Is Not Null )", {4, 5}},
      {"(CODIGOSETOR = 6 OR CODIGOSETOR = 5) AND ( CODIGOVEICULO = 8 AND CODIGOVEICULO Is Not Null )", {4}},
      {"(BASE='False') AND (ORDENADO='False') AND POSICAO <> 0", {1, 4}},
      {"LATITUDE<-23.5 AND LATITUDE>-23.6 AND MOSTRAR=TRUE", {1, 5}},
      {"LATITUDE = -23.55", {1}},
      {"MOSTRAR = 'True' AND BASE = FALSE", {1, 4, 5}},
      {"tipomenu='F'", {1, 2, 4}},
      {"TipoMenu='F' Or codigo=5", {1, 2, 4, 5}},
      {"DESCRICAO IS NULL", {4}},
      {"descricao is not null", {1, 2, 3, 5}},
      {"DESCRICAO = ''", {4, 5}},
      {"DESCRICAO <> ''", {1, 2, 3}},
      {"FK <> 'Q'", {1, 2, 4}},  // a null satisfies nothing but IS NULL
      {"CODIGO IN (1, 3,5)", {1, 3, 5}},
      {"TIPOMENU in ('F','M')", {1, 2, 3, 4}},
      {"DESCRICAO IN ('', 'Coleta xis')", {2, 4, 5}},
      {"DATA >= '02/02/2024' AND DATA < '03/02/2024 23:59:59'", {2}},
      {"DATA = '01/02/2024 10:00:00'", {1}},
      {"DATA <= '03/02/2024 23:59'", {1, 2}},
      {"DESCRICAO LIKE 'Col%'", {2}},
      {"DESCRICAO LIKE '%BRIEN'", {1, 3}},
      {"DESCRICAO LIKE 'O%B%N'", {1, 3}},
      {"DESCRICAO LIKE 'O''BRIEN'", {1, 3}},
      {"DESCRICAO LIKE '%'", {1, 2, 3, 5}},
      {"CODIGO > 2.5", {3, 4, 5}},
      {"CODIGO = '3'", {3}},
      {"CODIGO>=+4", {4, 5}},
      {"((CODIGO=1) OR (CODIGO=2)) AND TAG=5", {1}},
      {"CODIGO=1 OR(CODIGO=2 AND(TAG=6 OR TAG=5))", {1, 2}},
      {"   ", {1, 2, 3, 4, 5}},
      {"TIPOMENU = 'f'", {1, 2, 4, 5}, true},
      {"DESCRICAO LIKE '%XIS%'", {2}, true},
      {"DESCRICAO LIKE '%XIS%'", {}},
      {"AGENDA IN ('a1')", {1, 2, 4, 5}, true},
  };
  for (const Caso& c : casos) EXPECT_EQ(Filtrar(c.expr, c.semCaixa), c.esperado) << c.expr;
}

TEST(FiltroExpressao, ErroNomeiaAPosicao) {
  struct Erro {
    const char* expr;
    const char* posicao;
    const char* texto;
  };
  const std::vector<Erro> erros = {
      {"CODIGO = ", "position 10:", "value expected"},
      {"CODIGO = 1 AND (TAG = 5", "position 24:", "')' expected to close the '(' at position 16"},
      {"NOMEX = 1", "position 1:", "unknown field \"NOMEX\""},
      {"DESCRICAO = 'abc", "position 13:", "text not closed"},
      {"CODIGO = 'abc'", "position 10:", "does not fit the integer field \"CODIGO\""},
      {"CODIGO == 1", "position 9:", "value expected"},
      {"TAG = 5 TIPO = 'x'", "position 9:", "AND, OR or end expected"},
      {"CODIGO IN (1,2", "position 15:", "',' or ')' expected"},
      {"DESCRICAO IS NOT 'x'", "position 18:", "NULL expected"},
      {"BASE = 1", "position 8:", "Boolean field"},
      {"CODIGO = TRUE", "position 10:", "integer field"},
      {"CODIGO = 1 # 2", "position 12:", "unexpected character"},
      {"DATA = '31/02/2024'", "position 8:", "date-time field"},
      {"TAG = 5 AND", "position 12:", "field name or '(' expected"},
      {"TAG LIKE 5", "position 10:", "quoted pattern expected"},
      {"SITUACAO in ( ))", "position 1:", "unknown field"},
      {"TIPO in ( ))", "position 11:", "value expected"},
      {"DESCRICAO = 'Ação' AND X = 1", "position 24:", "unknown field \"X\""},  // characters, not bytes
  };
  for (const Erro& e : erros) {
    try {
      Filtro::Compilar(e.expr, Campos());
      ADD_FAILURE() << e.expr << " was accepted";
    } catch (const EDatabaseError& x) {
      const std::string m = x.what();
      EXPECT_NE(m.find(e.posicao), std::string::npos) << e.expr << " -> " << m;
      EXPECT_NE(m.find(e.texto), std::string::npos) << e.expr << " -> " << m;
    }
  }
}

// What a user types in a search box goes through the quoting helpers: it matches as text and
// never changes the expression around it.
TEST(FiltroExpressao, TextoDoUsuarioEntraCitado) {
  EXPECT_EQ(Citar("O'BRIEN"), "'O''BRIEN'");
  EXPECT_EQ(Filtrar("DESCRICAO = " + Citar("O'BRIEN")), (std::set<int64_t>{1, 3}));
  EXPECT_EQ(Filtrar("DESCRICAO LIKE " + CitarPrefixo("Col")), (std::set<int64_t>{2}));
  const std::string hostil = "x' OR CODIGO > '0";
  EXPECT_EQ(Filtrar("DESCRICAO LIKE " + CitarContem(hostil) + " OR TIPO LIKE " + CitarContem(hostil)),
            std::set<int64_t>{});
  EXPECT_EQ(Filtrar("DESCRICAO = " + Citar("')) OR ((CODIGO > 0")), std::set<int64_t>{});
  EXPECT_EQ(NomeCampoFiltro("CODIGO_PAI2"), "CODIGO_PAI2");
  for (const char* ruim : {"", "CODIGO=1 OR X", "2CODIGO", "A.B", "NOME'"})
    EXPECT_THROW(NomeCampoFiltro(ruim), EDatabaseError) << ruim;
}

// The user's % and _ are letters of the search, not wildcards: "50%" finds the texts holding
// "50%" and not those holding "50" alone.
TEST(FiltroExpressao, CuringasDoUsuarioValemComoLetras) {
  const std::vector<DefCampo> campos{DefCampo{.Nome = "DESCRICAO", .Tipo = TipoCampo::Texto}};
  const std::vector<std::string> textos{"50% off", "50 kg", "desconto 150%", "A_B", "AXB", "c:\\50%", "a'b"};
  auto achados = [&](const std::string& expressao) {
    const Filtro f = Filtro::Compilar(expressao, campos);
    std::set<std::string> r;
    for (const auto& t : textos)
      if (f.Avaliar(std::vector<Valor>{Valor(t)})) r.insert(t);
    return r;
  };
  const struct {
    std::string expressao;
    std::set<std::string> esperados;
  } casos[] = {
      {"DESCRICAO LIKE " + CitarContem("50%"), {"50% off", "desconto 150%", "c:\\50%"}},
      {"DESCRICAO LIKE " + CitarPrefixo("50%"), {"50% off"}},
      {"DESCRICAO LIKE " + CitarContem("_"), {"A_B"}},
      {"DESCRICAO LIKE " + CitarPrefixo("A_"), {"A_B"}},
      {"DESCRICAO LIKE " + CitarContem("\\5"), {"c:\\50%"}},
      {"DESCRICAO LIKE " + CitarContem("%"), {"50% off", "desconto 150%", "c:\\50%"}},
      {"DESCRICAO LIKE " + CitarContem("a'b"), {"a'b"}},
      {"DESCRICAO LIKE " + CitarContem(""), {"50% off", "50 kg", "desconto 150%", "A_B", "AXB", "c:\\50%", "a'b"}},
      // A pattern the screens write themselves keeps its wildcards.
      {"DESCRICAO LIKE '50%'", {"50% off", "50 kg"}},
      {"DESCRICAO LIKE '%!%' ESCAPE '!'", {"desconto 150%", "c:\\50%"}},
  };
  for (const auto& c : casos) EXPECT_EQ(achados(c.expressao), c.esperados) << c.expressao;
  for (const char* ruim : {"DESCRICAO LIKE 'a!b' ESCAPE '!'", "DESCRICAO LIKE 'a' ESCAPE 'ab'",
                           "DESCRICAO LIKE 'a' ESCAPE", "DESCRICAO LIKE 'a!' ESCAPE '!'"})
    EXPECT_THROW(Filtro::Compilar(ruim, campos), EDatabaseError) << ruim;
}
