// Dynamic tables on a seeded embedded database: the records a tree version's table script finds
// become the "TDI" text (CR-only lines, metadata first, the record order of the groups, the edit
// masks' display texts), stored in TABELAS_DINAMICAS / _REGISTROS; itinerary tables resend from
// the record after the one the keypad asks for. A value typed on the terminal reaches the script
// as a bound parameter.
#include <gtest/gtest.h>

#include <mutex>

#include "plataforma/base/datahora.h"
#include "servidores/dbdispositivos/uComandos.h"
#include "servidores/dbdispositivos/uTabelaDinamica.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/mensageria.h"

using namespace dbd;
using namespace teste_dbd;

namespace {

// The text a masked edit shows.
TEST(TabelaDinamica, MascaraDeEdicao) {
  struct Caso {
    const char* mascara;
    const char* valor;
    const char* mostrado;
  };
  const Caso casos[] = {
      {"", "Livre 1", "Livre 1"},
      {"00000\\-000;0;_", "12345678", "12345-678"},   // literals not in the value: inserted
      {"00000\\-000;1;_", "12345-678", "12345-678"},  // literals in the value: taken over
      {"00/00/0000;0;_", "01022026", "01/02/2026"},
      {">LLL", "abc", "ABC"},
      {"<LLL", "ABC", "abc"},
      {"000", "1", "1  "},    // places left empty show blanks
      {"000", "1a2", "1 2"},  // a letter where a digit goes: a blank
      {">cccccc", "maria", "MARIA "},
      // Accented letters change case whole, never left small inside a capital word.
      {">cccccccccccc", "finalização", "FINALIZAÇÃO "},
      {">LLLLL", "Saída", "SAÍDA"},
      {"<LLLLL", "SAÍDA", "saída"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mascara);
    EXPECT_EQ(FormatarMascara(c.mascara, c.valor), c.mostrado);
  }
}

// Records are written from the first row's group, then always from the group of the last row
// left; group 0 ends the table.
TEST(TabelaDinamica, OrdemDosGrupos) {
  auto linhas = [](std::initializer_list<int> grupos) {
    std::vector<TLinhaVertical> l;
    for (int g : grupos) l.push_back({0, g, 1, "v", "d"});
    return l;
  };
  EXPECT_EQ(OrdemGrupos(linhas({5, 5, 6, 6, 7, 7, 8, 8})), (std::vector<int32_t>{5, 8, 7, 6}));
  EXPECT_EQ(OrdemGrupos(linhas({5, 6, 0, 7})), (std::vector<int32_t>{5, 7}));  // 0 read next: the end
  EXPECT_EQ(OrdemGrupos(linhas({0, 5})), (std::vector<int32_t>{}));
  EXPECT_EQ(OrdemGrupos(linhas({})), (std::vector<int32_t>{}));
}

TEST(TabelaDinamica, LayoutDoScript) {
  const auto l = LerLayoutTabelaDinamica(
      "SELECT TABELA_DINAMICA(11, 12, 3, 4, PK(1), 0)[(NOME, 6, >cccccc), (CODIGO, 10, 00\\-00;0;_)] FROM T I "
      "WHERE I.X = 1");
  EXPECT_EQ(l.CodigoPai, "11");
  EXPECT_EQ(l.CodigoFilho, "12");
  EXPECT_EQ(l.Latitude, "3");
  EXPECT_EQ(l.Longitude, "4");
  EXPECT_TRUE(l.RetornoPK);
  EXPECT_EQ(l.Retorno, "1");
  ASSERT_EQ(l.Mascaras.size(), 2u);
  EXPECT_EQ(l.Mascaras[1].Nome, "CODIGO");
  EXPECT_EQ(l.Mascaras[1].TamanhoMaximo, 10);
  EXPECT_EQ(l.Mascaras[1].Mascara, "00\\-00;0;_");
  EXPECT_EQ(l.Sql, "SELECT distinct I.*, TCC.* FROM T I WHERE I.X = 1");
  EXPECT_THROW(LerLayoutTabelaDinamica("SELECT A FROM T"), EConvertError);
  EXPECT_THROW(LerLayoutTabelaDinamica("SELECT TABELA_DINAMICA(1, 2) FROM T"), EConvertError);
}

class TabelasDinamicasBanco : public TrabalhadorComBanco {
protected:
  void SetUp() override {
    PrepararBanco("dbd_tabdin");
    // Tree version 7, CRC 4321: a typed field "CIDADE" (0101) and a dynamic-table column (0102).
    Executar(*banco, "INSERT INTO MACROS (CODIGO, VERSAO, CRC, ALTERADO, APAGADO) VALUES (9001, 7, 4321, 'F', 'F')");
    Executar(*banco,
             "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) VALUES (9101, 9001, "
             "'0101', 'C', 'CIDADE', 'F')");
    Executar(*banco,
             "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) VALUES (9102, 9001, "
             "'0102', 'C', 'CLIENTE DINAMICO', 'F')");
    // Customers in vertical form: column 1 code, 2 name, 3 latitude, 4 longitude, 5 city.
    const char* campos[] = {"CODIGO", "NOME", "LAT", "LON", "CIDADE"};
    for (int c = 1; c <= 5; ++c)
      Executar(*banco, fmt::format("INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, APAGADO) VALUES "
                                   "({}, 1, '{}', 'F')",
                                   c, campos[c - 1]));
    int64_t codigo = 100;
    auto linha = [&](int grupo, int campo, const std::string& valor) {
      Executar(*banco, fmt::format("INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, "
                                   "CODIGO_CAMPO, VALOR_STRING) VALUES ({}, {}, 1, {}, '{}')",
                                   ++codigo, grupo, campo, valor));
    };
    // Groups 5, 6, 7, 8 of the city O'Brien (group 6 without latitude), group 9 of another city.
    for (int g : {5, 6, 7, 8, 9}) {
      linha(g, 1, fmt::format("{}{}", g, "234"));
      linha(g, 2, fmt::format("cliente {}", g));
      if (g != 6) linha(g, 3, fmt::format("-23{}", g));
      linha(g, 4, fmt::format("-46{}", g));
      linha(g, 5, g == 9 ? "Outra" : "O''Brien");
    }
  }
  void DefinirTabela(const std::string& script) {
    Executar(
        *banco,
        "INSERT INTO MACROS_TABELA_DINAMICA (CODIGO, CODIGO_MACRO_ARVORE, SCRIPT_SQL_TECLADO, MODELO, TIPO, NIVEL, "
        "VISUALIZACAO_CIRCULAR, EXECUCAO_IMEDIATA, EXIGE_SEQUENCIA) VALUES (9201, 9102, '" +
            script + "', 2, 1, 3, 'T', 'F', 'T')");
  }
  // The answer: vehicle 4 of the demonstration fleet, the city typed as `cidade`.
  TContextoTabelaDinamica Contexto(const std::string& cidade, int seq = 0) {
    resposta.VersaoArvore = "7";
    resposta.CRC = 4321;
    resposta.NumeroSerieAVL = "N0000004";
    resposta.NumeroSerieMobile = "M1";
    resposta.Sessao = " 55 ";
    resposta.IDFuncao = "01";
    resposta.Hodometro = 1234;
    resposta.SeqTabelaDinamica = seq;
    resposta.GetListaCampos().Clear();
    auto& f = resposta.GetListaCampos().Add();
    f.IdCampo = "0101";
    f.ValorCampo = cidade;
    transacao = dbd::CriarConexao(*banco);
    TContextoTabelaDinamica c;
    c.Banco = banco.get();
    c.Transacao = transacao.get();
    c.Resposta = &resposta;
    c.CodigoVeiculo = 4;
    c.CodigoDispositivo = 4;
    c.IdentificadorVeiculo = "004";
    c.CgVeiculoCrc = 77;
    c.CodigoGrupoCgVeiculo = 3;
    c.Dispositivo = "10";
    c.TunelOrigem = "01";
    c.Log = &logPrincipal;
    c.Agora = plataforma::CodificarDataHora(2026, 3, 2, 8, 0, 0);
    return c;
  }
  // The first column of the first row, as text.
  std::string Texto(const std::string& sql) {
    auto t = dbd::CriarConexao(*banco);
    plataforma::bd::TComando q(*t, sql);
    q.Executar();
    return q.Proximo() ? q.Campo(0u).AsString() : std::string("<nenhuma linha>");
  }
  static std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> r;
    size_t a = 0;
    for (size_t b = texto.find('\r'); b != std::string::npos; a = b + 1, b = texto.find('\r', a))
      r.push_back(texto.substr(a, b - a));
    EXPECT_EQ(a, texto.size()) << "texto sem CR no fim";
    return r;
  }
  static std::string Valor(const std::vector<std::string>& linhas, size_t i, const std::string& chave) {
    EXPECT_LT(i, linhas.size());
    if (i >= linhas.size()) return {};
    EXPECT_EQ(linhas[i].substr(0, chave.size() + 1), chave + "=");
    return linhas[i].substr(chave.size() + 1);
  }

  Mobile_Intf::TMobile resposta;
  std::unique_ptr<plataforma::bd::TTransacao> transacao;
};

constexpr const char* kScriptClientes =
    "SELECT TABELA_DINAMICA(11, 12, 3, 4, PK(1), 0)[(NOME, 6, >cccccc), (CODIGO, 10, 00\\-00;0;_)] FROM (SELECT "
    "R.CODIGO, R.CODIGO_GRUPO, R.CODIGO_CAMPO, R.VALOR_STRING AS VALOR FROM TAB_VERT_REPOSITORIO R WHERE "
    "R.CODIGO_TABELA = 1) I JOIN (SELECT C.CODIGO AS CAMPO, C.DESCRICAO FROM TAB_VERT_CAMPOS C) TCC ON TCC.CAMPO = "
    "I.CODIGO_CAMPO WHERE I.CODIGO_GRUPO IN (SELECT R2.CODIGO_GRUPO FROM TAB_VERT_REPOSITORIO R2 WHERE "
    "R2.CODIGO_CAMPO = 5 AND R2.VALOR_STRING = MACRO(CIDADE)) ORDER BY I.CODIGO";

// Groups 5, 6, 7, 8 in the query's order are shown as 1, 4, 3, 2; every line ends in a single CR;
// the display text is the masks' texts joined; the device returns the record's new key and the
// table keeps the code column's value; a group without latitude says 0. The city typed with a
// quote finds its customers and changes nothing else.
TEST_F(TabelasDinamicasBanco, GruposNaOrdemDeExibicaoEmLinhasSoComCR) {
  std::string script = kScriptClientes;
  for (size_t p = script.find('\''); p != std::string::npos; p = script.find('\'', p + 2)) script.insert(p, "'");
  DefinirTabela(script);
  auto c = Contexto("O'Brien");
  const auto m = MontarTabelasDinamicas("SELECT 1 FROM RDB$DATABASE; TABELAS_DINAMICAS(", c);
  transacao->Commit();
  ASSERT_EQ(m.QuantidadeRegistros, 4) << teste_msg::LerLogs(pasta / "Logs");
  const std::string texto = m.Texto();
  EXPECT_EQ(texto.find('\n'), std::string::npos);
  const auto l = Linhas(texto);
  ASSERT_EQ(l.size(), 7u + 4u * 10u);
  EXPECT_EQ(Valor(l, 0, "IDENTIFICADORCAMPOMETADADOS"), "0102");
  EXPECT_EQ(Valor(l, 1, "TIPOTABELA"), "1");
  EXPECT_EQ(Valor(l, 2, "MODELO"), "2");
  EXPECT_EQ(Valor(l, 3, "SEQUENCIAL"), "T");
  EXPECT_EQ(Valor(l, 4, "VISUALIZA_CIRCULAR"), "T");
  EXPECT_EQ(Valor(l, 5, "VISIBILIDADE_IMEDIATA"), "F");
  EXPECT_EQ(Valor(l, 6, "NIVEL"), "3");
  const int grupos[] = {5, 8, 7, 6};
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(grupos[r]);
    const size_t b = 7 + static_cast<size_t>(r) * 10;
    const int g = grupos[r];
    EXPECT_EQ(Valor(l, b + 0, "IDENTIFICADORCAMPODINAMICO"), "0102");
    EXPECT_EQ(Valor(l, b + 1, "CODIGOPAI"), "11");
    EXPECT_EQ(Valor(l, b + 2, "CODIGOFILHO"), "12");
    EXPECT_EQ(Valor(l, b + 3, "LATITUDE"), g == 6 ? "0" : fmt::format("-23{}", g));
    EXPECT_EQ(Valor(l, b + 4, "LONGITUDE"), fmt::format("-46{}", g));
    EXPECT_EQ(Valor(l, b + 5, "INDICEVISUALIZACAO"), std::to_string(r + 1));
    EXPECT_EQ(Valor(l, b + 6, "INDICEEXECUCAO"), "0");
    EXPECT_EQ(Valor(l, b + 7, "SELECIONADO"), "0");
    const std::string chave = Valor(l, b + 8, "VALORRETORNO");
    EXPECT_EQ(Valor(l, b + 9, "TEXTOEXIBICAO"), "CLIENT" + fmt::format("{}2-34", g));
    EXPECT_EQ(Texto("SELECT VALOR_RETORNO FROM TABELAS_DINAMICAS_REGISTROS WHERE CODIGO = " + chave),
              fmt::format("{}234", g));
    EXPECT_EQ(Contar(*banco, "SELECT CODIGO_GRUPO FROM TABELAS_DINAMICAS_REGISTROS WHERE CODIGO = " + chave), g);
  }
  ASSERT_EQ(m.Tabelas.size(), 1u);
  EXPECT_EQ(
      Contar(*banco, fmt::format("SELECT COUNT(*) FROM TABELAS_DINAMICAS WHERE CODIGO = {} AND CODIGO_VEICULO = 4 "
                                 "AND POSICAO = 102",
                                 m.Tabelas[0])),
      1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_DINAMICAS_REGISTROS"), 4);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TAB_VERT_REPOSITORIO"), 24);
}

// A script that is not one SELECT is refused and logged; nothing is built or stored.
TEST_F(TabelasDinamicasBanco, ScriptQueNaoESelectRecusado) {
  DefinirTabela(
      "SELECT TABELA_DINAMICA(1, 2, 3, 4, 1, 0)[(NOME, 6, cccccc)] FROM TAB_VERT_REPOSITORIO I, TAB_VERT_CAMPOS TCC; "
      "DELETE FROM TAB_VERT_REPOSITORIO");
  auto c = Contexto("x");
  const auto m = MontarTabelasDinamicas("TABELAS_DINAMICAS(", c);
  transacao->Commit();
  EXPECT_EQ(m.QuantidadeRegistros, 0);
  EXPECT_TRUE(m.MetaDados.empty());
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_DINAMICAS"), 0);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TAB_VERT_REPOSITORIO"), 24);
  EXPECT_EQ(LinhasDoLog(pasta, "", "mais de um comando"), 1);
}

// An itinerary: the stops not yet done, numbered from 1 and the itinerary activated; a request
// with SeqTabelaDinamica 3 resends from the fourth stop on, numbered from 4, without activating.
TEST_F(TabelasDinamicasBanco, ItinerarioReenviaAPartirDoRegistroPedido) {
  Executar(*banco,
           "INSERT INTO TABELAS_DINAMICAS (CODIGO, CODIGO_VEICULO, CODIGO_DISPOSITIVO, POSICAO) VALUES (600, 4, 4, "
           "102)");
  for (int i = 1; i <= 7; ++i)
    Executar(*banco, fmt::format("INSERT INTO TABELAS_DINAMICAS_REGISTROS (CODIGO, CODIGO_TABELAS_DINAMICAS, "
                                 "CODIGO_PAI, CODIGO_FILHO, LATITUDE, LONGITUDE, TEXTO_EXIBICAO) VALUES ({}, 600, 1, "
                                 "{}, -23{}, -46{}, 'PARADA {}')",
                                 6000 + i, i, i, i, i));
  Executar(*banco, "INSERT INTO TABELAS_DINAMICAS_ITINERARIO (CODIGO_ITINERARIO, STATUS) VALUES (70, 'PEN')");
  Executar(*banco, "INSERT INTO TABELAS_DINAMICAS_VEICULOS (CODIGO_DIN_VEICULO, ATIVO) VALUES (80, 'F')");
  DefinirTabela(
      "SELECT R.CODIGO_TABELAS_DINAMICAS, 70 AS CODIGO_ITINERARIO, 80 AS CODIGO_DIN_VEICULO, R.CODIGO_PAI, "
      "R.CODIGO_FILHO, R.LATITUDE, R.LONGITUDE, R.CODIGO, R.TEXTO_EXIBICAO, CASE WHEN R.CODIGO = 6002 THEN ''T'' ELSE "
      "''F'' END AS EXECUTADO FROM TABELAS_DINAMICAS_REGISTROS R JOIN TABELAS_DINAMICAS T ON T.CODIGO = "
      "R.CODIGO_TABELAS_DINAMICAS JOIN VEICULOS V ON V.CODIGO = T.CODIGO_VEICULO WHERE T.CODIGO_VEICULO = "
      "CAMPO_FIXO(CODIGO_VEICULO) AND V.IDENTIFICADOR = CAMPO_FIXO(IDENTIFICADOR_VEICULO) AND "
      "CAST(CAMPO_FIXO(DATA_EXECUCAO) AS DATE) = DATE ''2026-03-02'' ORDER BY R.CODIGO");
  struct Caso {
    int seq;
    std::vector<int> paradas;  // TEXTO_EXIBICAO numbers sent, in order
    int primeiroIndice;
  };
  const Caso casos[] = {{0, {1, 3, 4, 5, 6, 7}, 1}, {3, {5, 6, 7}, 4}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.seq);
    auto c = Contexto("", caso.seq);
    const auto m = MontarTabelasDinamicas("TABELAS_DINAMICAS_ITINERARIOS(", c);
    transacao->Commit();
    const auto l = Linhas(m.Texto());
    ASSERT_EQ(l.size(), 7u + caso.paradas.size() * 10u) << m.Texto();
    for (size_t r = 0; r < caso.paradas.size(); ++r) {
      const size_t b = 7 + r * 10;
      const int p = caso.paradas[r];
      EXPECT_EQ(Valor(l, b + 5, "INDICEVISUALIZACAO"), std::to_string(caso.primeiroIndice + static_cast<int>(r)));
      EXPECT_EQ(Valor(l, b + 8, "VALORRETORNO"), std::to_string(6000 + p));
      EXPECT_EQ(Valor(l, b + 9, "TEXTOEXIBICAO"), fmt::format("PARADA {}", p));
      EXPECT_EQ(Valor(l, b + 3, "LATITUDE"), fmt::format("-23{}", p));
    }
    if (caso.seq == 0) {
      EXPECT_EQ(Texto("SELECT STATUS || SITUACAO_ATUAL || SESSAO || HODOMETRO FROM "
                      "TABELAS_DINAMICAS_ITINERARIO WHERE CODIGO_ITINERARIO = 70"),
                "INIATI551234");
      EXPECT_EQ(Texto("SELECT ATIVO || CODIGO_VEICULO FROM TABELAS_DINAMICAS_VEICULOS"), "T4");
      Executar(*banco, "UPDATE TABELAS_DINAMICAS_ITINERARIO SET STATUS = 'PEN'");
    } else {
      EXPECT_EQ(Texto("SELECT STATUS FROM TABELAS_DINAMICAS_ITINERARIO"), "PEN");
    }
  }
}

// The text goes out as one "TDI" command of the keypad's template, with the vehicle's data.
TEST_F(TabelasDinamicasBanco, EnviadaComoUmComandoTDI) {
  std::mutex m;
  std::vector<std::unique_ptr<TipoGeoReferenciamento_Intf::TComandoDispositivo>> saida;
  auto construtor = std::make_shared<TProcessarEnvioComandos>(ctx, 0);
  construtor->DefinirSaida([&](const TipoGeoReferenciamento_Intf::TComandoDispositivo& c) {
    std::lock_guard g(m);
    saida.push_back(std::make_unique<TipoGeoReferenciamento_Intf::TComandoDispositivo>());
    saida.back()->Assign(c);
  });
  construtor->Iniciar();
  auto c = Contexto("");
  c.Dispositivo = "00";  // the reference rows hold the template of the tracker type
  TTabelasDinamicasMontadas t;
  t.MetaDados = LinhaTabelaDinamica("NIVEL", "1");
  t.Registros = LinhaTabelaDinamica("CODIGOPAI", "2");
  EXPECT_FALSE(EnviarTabelasDinamicas(t, c));  // no builder registered: nothing sent
  Registro().Definir(construtor);
  EXPECT_TRUE(EnviarTabelasDinamicas(t, c));
  ASSERT_TRUE(Aguardar([&] {
    std::lock_guard g(m);
    return !saida.empty();
  }));
  construtor->EncerrarThread();
  std::lock_guard g(m);
  ASSERT_EQ(saida.size(), 1u);
  EXPECT_EQ(saida[0]->InformacaoAdicional, "NIVEL=1\rCODIGOPAI=2\r");
  EXPECT_EQ(saida[0]->IdentificadorComando, "298");
  EXPECT_EQ(saida[0]->CodigoDispositivo, 4);
  EXPECT_EQ(saida[0]->NumeroSerie, "N0000004");
  EXPECT_EQ(saida[0]->TunelOrigem, "01");
}

}  // namespace
