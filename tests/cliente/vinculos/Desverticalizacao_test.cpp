// Linked records of dynamic tables: which links count in a period, and a link view of vertical
// parents (drivers) and physical children (vehicles) read through a real PonteCliente, the
// vehicles' columns coming from one de-verticalisation request that names the read, no SQL.
#include <gtest/gtest.h>

#include "cliente/base/uDesverticalizacao.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::VinculoNoPeriodo;
using tabelas::Tabela;

// CodificarData gets no time of day, so the dates in these tests compare as whole days.
TDateTime Dia(int ano, int mes, int dia) { return plataforma::CodificarData(ano, mes, dia); }

// The period is fixed at 10 to 20 January 2026 and each case moves only the link's own dates
// around it, so a failing row points to one relation between the two intervals.
TEST(VinculoNoPeriodo, CasosDoPeriodo) {
  const TDateTime s = Dia(2026, 1, 10), e = Dia(2026, 1, 20);
  struct Caso {
    const char* nome;
    // v is when the link begins and d when it ends; 0 in d stands for a link still open.
    TDateTime v, d;
    bool conta;
  };
  // The period's last day is inside it: a link opened on the 20th counts, one opened on the 21st
  // does not. A link that covers the period without beginning or ending in it, 1 January to 1
  // February, counts too.
  for (const auto& c : std::vector<Caso>{
           {"open, began after the end", Dia(2026, 1, 21), 0, false},
           {"open, began before the start", Dia(2025, 6, 1), 0, true},
           {"open, began on the end", e, 0, true},
           {"from before, ended inside", Dia(2026, 1, 1), Dia(2026, 1, 15), true},
           {"began and ended before the start", Dia(2026, 1, 1), Dia(2026, 1, 9), false},
           {"inside", Dia(2026, 1, 11), Dia(2026, 1, 12), true},
           {"began inside, ended after", Dia(2026, 1, 15), Dia(2026, 2, 15), true},
           {"spans the period", Dia(2026, 1, 1), Dia(2026, 2, 1), true},
           {"began and ended after the end", Dia(2026, 1, 21), Dia(2026, 1, 25), false},
       })
    EXPECT_EQ(VinculoNoPeriodo(c.v, c.d, s, e), c.conta) << c.nome;
}

// Drivers (vertical, groups 1 and 2: ANA 501, BETO 502) linked to vehicles 1, 2, 3 of the demo
// seed (physical table VEICULOS) through link 9931; two more link rows fall outside January.
class Desverticalizacao : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_desverticalizacao"; }
  bool PonteCompartilhada() const override { return true; }
  // The physical table's name a test changes, back before each test.
  void SetUp() override {
    // The base set-up comes first because the UPDATE below needs its database. A fatal assertion
    // only leaves the function it is in, so the failure has to be checked here before going on.
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    Executar("UPDATE TAB_VERT SET DESCRICAO = 'VEICULOS' WHERE CODIGO = 9902");
  }
  // Table 9901 is vertical (FISICA 'F') and 9902 physical ('T'). Link 9931 joins the parent's
  // MATRICULA (9912) to the child's CODIGO (9922) and returns DESCRICAO (9923). CODIGO_PAI in the
  // link rows therefore holds 501 or 502, the key's value, not group 1 or 2. For January 2026,
  // rows 9951, 9952 and 9953 count, while 9954 ended in November and 9955 begins in March. BETO is
  // inserted before ANA, so a result ordered by name can't come from insertion order.
  void PrepararBanco() override {
    for (const auto& s : std::vector<std::string>{
             "INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, FISICA) VALUES (9901, 1, 'MOTORISTAS', 'F')",
             "INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, FISICA) VALUES (9902, 1, 'VEICULOS', 'T')",
             "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, TAMANHO, NOME_AMIGAVEL) "
             "VALUES (9911, 9901, 'NOME', 'STRING', 40, 'Nome')",
             "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, TAMANHO, NOME_AMIGAVEL) "
             "VALUES (9912, 9901, 'MATRICULA', 'INTEGER', 0, 'Matrícula')",
             "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, TAMANHO, NOME_AMIGAVEL) "
             "VALUES (9921, 9902, 'PLACA', 'STRING', 10, 'Placa')",
             "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, TAMANHO, NOME_AMIGAVEL) "
             "VALUES (9922, 9902, 'CODIGO', 'INTEGER', 0, 'Código')",
             "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, TIPO_CAMPO, TAMANHO, NOME_AMIGAVEL) "
             "VALUES (9923, 9902, 'DESCRICAO', 'STRING', 250, 'Descrição')",
             "INSERT INTO VINCULACOES_TABELAS (CODIGO, CODIGO_TABELA_PAI, CODIGO_TABELA_FILHO, COD_CAMPO_CODIGO_PAI, "
             "COD_CAMPO_CODIGO_FILHO, CODIGO_CAMPO_RETORNO) VALUES (9931, 9901, 9902, 9912, 9922, 9923)",
             "INSERT INTO VINCULOS_AGRUPAMENTOS (CODIGO, CODIGO_VINCULACAO) VALUES (9941, 9931)",
             "INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO, CODIGO_PAI, "
             "DATA_VINCULACAO, DATA_DESVINCULACAO) VALUES (9951, 9941, 1, 501, '2026-01-01', NULL)",
             "INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO, CODIGO_PAI, "
             "DATA_VINCULACAO, DATA_DESVINCULACAO) VALUES (9952, 9941, 2, 502, '2026-01-05', '2026-01-20')",
             "INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO, CODIGO_PAI, "
             "DATA_VINCULACAO, DATA_DESVINCULACAO) VALUES (9953, 9941, 3, 501, '2025-12-01', '2026-01-10')",
             "INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO, CODIGO_PAI, "
             "DATA_VINCULACAO, DATA_DESVINCULACAO) VALUES (9954, 9941, 4, 502, '2025-11-01', '2025-11-30')",
             "INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO, CODIGO_PAI, "
             "DATA_VINCULACAO, DATA_DESVINCULACAO) VALUES (9955, 9941, 5, 502, '2026-03-01', NULL)",
             "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, VALOR_STRING) "
             "VALUES (99001, 2, 9901, 9911, 'BETO')",
             "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, VALOR_INTEIRO) "
             "VALUES (99002, 2, 9901, 9912, 502)",
             "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, VALOR_STRING) "
             "VALUES (99003, 1, 9901, 9911, 'ANA')",
             "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, VALOR_INTEIRO) "
             "VALUES (99004, 1, 9901, 9912, 501)",
         })
      Executar(s);
  }

  // dm is dereferenced here, so a test logs in before calling this.
  cliente::TServicosDesverticalizacao Servicos() {
    cliente::TServicosDesverticalizacao s;
    s.Db = dm->RemoteAdapterDB();
    s.Log = &dm->Log();
    // Each request is noted before it goes on to the real server, so a test can count and read
    // what was sent and still get real vehicles back. The lambda holds the fixture's this, so the
    // services must not outlive the test.
    s.SqlDinamico = [this](const std::string& pedido) {
      pedidos.push_back(pedido);
      return dm->ServidorDB().DesverticalizacaoSqlDinamico(pedido);
    };
    return s;
  }
  // Turns the records into one string, fields parted by "|" and records by ";", so that values and
  // order are checked together. It moves the table's cursor to the end, and a null field leaves an
  // empty place, as in "501|".
  static std::string Linhas(Tabela& t, const std::vector<std::string>& campos) {
    std::string r;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      if (!r.empty()) r += ";";
      for (size_t i = 0; i < campos.size(); ++i) r += (i ? "|" : "") + t.ValorCampo(campos[i]).ComoTexto();
    }
    return r;
  }
  // Requests in the order they were sent. GoogleTest builds a new fixture object for each test, so
  // the list starts empty.
  std::vector<std::string> pedidos;
};
TESTE_CLI_COMPARTILHADA(Desverticalizacao);

// The period touches three link rows of two parents, which shows that the vehicles are fetched
// together and not once per link or per parent.
TEST_F(Desverticalizacao, VinculoFisicoDeTresRegistrosNumSoPedidoSemSql) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  auto s = Servicos();
  Tabela pai("cdsPai"), filho("cdsFilho");
  // Set before the call on purpose: the table has to be filled with the rows of both parents even
  // though the caller's filter would hide those of 502.
  filho.DefinirFiltro("CODIGO_PAI = 501");
  ASSERT_TRUE(cliente::Desverticalizar(s, true, pai, filho, 9931, Dia(2026, 1, 1), Dia(2026, 1, 31), 1200, 600));

  // Parents: one row per group, by name, with the key field's value as COD.
  EXPECT_EQ(Linhas(pai, {"SELECIONADO", "NOME", "MATRICULA", "COD", "CODIGO_GRUPO_PAI"}),
            "F|ANA|501|501|1;F|BETO|502|502|2");
  // The child's filter came back on.
  EXPECT_TRUE(filho.Filtrado());
  // Only 9951 and 9953 belong to 501. With the filter off, the row of 502 appears as well.
  EXPECT_EQ(filho.QuantidadeRegistros(), 2);
  filho.DefinirFiltrado(false);
  // Rows come grouped by parent: 9953 stands before 9952, unlike the order in which the links were
  // inserted.
  EXPECT_EQ(Linhas(filho, {"CODIGO_PAI", "CODIGO_FILHO", "PLACA", "CAMPO_RETORNO", "CODIGO_VINCULACOES_REGISTROS"}),
            "501|1|NVD0001|DEMONSTRACAO 1|9951;501|3|NVD0003|DEMONSTRACAO 3|9953;502|2|NVD0002|DEMONSTRACAO 2|9952");
  ASSERT_TRUE(filho.Localizar("CODIGO_VINCULACOES_REGISTROS", {9952}));
  EXPECT_DOUBLE_EQ(filho.ValorCampo("DATA_DESVINCULACAO").ComoDecimal(), Dia(2026, 1, 20));
  ASSERT_TRUE(filho.Localizar("CODIGO_VINCULACOES_REGISTROS", {9951}));
  // An open link keeps a null end date; it does not turn into a zero date.
  EXPECT_TRUE(filho.ValorCampo("DATA_DESVINCULACAO").Nulo());

  // One request for the three records: the read named, no statement.
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].find("SELECT"), std::string::npos);
  EXPECT_NE(pedidos[0].find(R"("codigos":[1,2,3])"), std::string::npos) << pedidos[0];
  EXPECT_NE(pedidos[0].find(R"("tabela":"VEICULOS")"), std::string::npos) << pedidos[0];

  // Display: friendly names, hidden codes, the link dates' titles, the selection column.
  const auto campo = [](Tabela& t, const char* n) { return t.Campos()[static_cast<size_t>(t.IndiceCampo(n))]; };
  // The campo helper casts IndiceCampo's result to an unsigned index, so use it only with columns
  // that exist: -1 for an absent one would read far outside the list.
  EXPECT_EQ(campo(filho, "PLACA").Rotulo, "Placa");
  // Width 0 is what hides a column while its value stays readable.
  EXPECT_EQ(campo(filho, "CODIGO_PAI").Largura, 0);
  EXPECT_EQ(campo(filho, "DATA_VINCULACAO").Rotulo, "Vinculação");
  EXPECT_EQ(campo(filho, "SELECIONADO").Rotulo, " ");
  EXPECT_EQ(campo(filho, "SELECIONADO").Largura, 3);
  // 600 / (6 x 3 fields) + 12 on the child side; 1200 / (6 x 2) on the parent's.
  EXPECT_EQ(campo(filho, "PLACA").Largura, 600 / 18 + 12);
  // 1200 / 12 gives 100 with nothing added; on the child side the integer division 600 / 18 gives
  // 33, and 12 more makes 45.
  EXPECT_EQ(campo(pai, "NOME").Largura, 100);
}

// The oldest link begins in November 2025, so January 2024 finds none. That is still a success,
// and with no codes to ask for, no request is sent.
TEST_F(Desverticalizacao, SemVinculoNoPeriodoNenhumPedidoEFilhosVazios) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  auto s = Servicos();
  Tabela pai("cdsPai"), filho("cdsFilho");
  ASSERT_TRUE(cliente::Desverticalizar(s, false, pai, filho, 9931, Dia(2024, 1, 1), Dia(2024, 1, 31), 600, 600));
  EXPECT_TRUE(pedidos.empty());
  EXPECT_EQ(filho.QuantidadeRegistros(), 0);
  // The second argument was false, so the selection column is not created at all; IndiceCampo
  // answers -1 for it.
  EXPECT_EQ(filho.IndiceCampo("SELECIONADO"), -1);
  // The period limits links, not parents: both drivers are listed without any vehicle.
  EXPECT_EQ(pai.QuantidadeRegistros(), 2);
}

TEST_F(Desverticalizacao, NomeDeTabelaFisicaInvalidoNaoEEnviado) {
  // The name now holds a space, a comma and a second table, so it is no longer a single
  // identifier. The bridge is shared, so this row stays changed until the next SetUp puts it back.
  Executar("UPDATE TAB_VERT SET DESCRICAO = 'VEICULOS V, USUARIOS' WHERE CODIGO = 9902");
  ASSERT_TRUE(EntrarComo("ADMIN"));
  auto s = Servicos();
  Tabela pai("cdsPai"), filho("cdsFilho");
  // The result is not checked here; the test looks at what was sent and at what is left in the
  // child table.
  cliente::Desverticalizar(s, false, pai, filho, 9931, Dia(2026, 1, 1), Dia(2026, 1, 31), 600, 600);
  EXPECT_TRUE(pedidos.empty());
  // The link rows read so far stay, without the vehicles' columns.
  filho.DefinirFiltrado(false);
  // The three links of January were already read when the name was refused, and they are kept.
  EXPECT_EQ(filho.QuantidadeRegistros(), 3);
  // The rows stand in the order of the link records, 501, 502, 501, and PLACA reads as empty text
  // in each.
  EXPECT_EQ(Linhas(filho, {"CODIGO_PAI", "PLACA"}), "501|;502|;501|");
}

}  // namespace
