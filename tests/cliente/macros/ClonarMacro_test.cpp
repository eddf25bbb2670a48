// Macro revision and clone against a real PonteCliente (demo seed, loopback, Qt offscreen): the
// new macro's version and revision numbers, its tree items with their visibility rows, query
// rules and dynamic tables, the target operation's statuses and flags, the source macro's alarm
// event, and a clone that fails leaving nothing behind for the next one.
#include <gtest/gtest.h>

#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using tabelas::Tabela;
using tabelas::Valor;

// Source macro 9301 of operation 1, version 7 revision 5 (revisions 1 and 2 stored too, the
// highest version 12); target operation 9201 of the same company, 9202 of another company.
// Statuses of operation 1: COLETANDO (9401, flags 77 and a deleted 78), PARADO (9402), and no
// other (the demonstration's are taken away); the target already has PARADO (9403). Flags of operation 1: 5 and 6; of the target: 6.
// Tree: 01 (COLETANDO), 0101 (PARADO), 0102 (status 12345, none of the operation's; three
// visibility rows), 02 (a query rule and a dynamic table). Alarm event 9801 names 01, 0101, 0102.
class ClonarMacro : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_clonar_macro"; }
  bool PonteCompartilhada() const override { return true; }
  // The operations before the server starts (it reads them once); the macros, statuses, flags and
  // the alarm event again before each test, what an earlier clone made gone.
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {"INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA) VALUES (9002, 'OUTRA', 'OUTRA', 'T')",
         "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9201, 'DESTINO', 1, 'F')",
         "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9202, 'ALHEIA', 9002, 'F')"});
    Linhas();
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    const std::string macros = "SELECT CODIGO FROM MACROS WHERE CODIGO < 9000 OR CODIGO BETWEEN 9301 AND 9309";
    const std::string itens = "SELECT CODIGO FROM MACROS_ARVORE WHERE CODIGO_MACRO IN (" + macros + ")";
    teste_cli::ExecutarLote(
        texto, {"DELETE FROM MACROS_VISIBILIDADE WHERE CODIGO_MACRO_ARVORE IN (" + itens + ")",
                "DELETE FROM MACROS_CONSULTA WHERE CODIGO_MACRO_ARVORE IN (" + itens + ")",
                "DELETE FROM MACROS_TABELA_DINAMICA WHERE CODIGO_MACRO_ARVORE IN (" + itens + ")",
                "DELETE FROM MACROS_ARVORE WHERE CODIGO_MACRO IN (" + macros + ")",
                "DELETE FROM MACROS WHERE CODIGO < 9000 OR CODIGO BETWEEN 9301 AND 9309",
                "DELETE FROM FLAGS_STATUS WHERE CODIGO_STATUS IN (SELECT CODIGO FROM OPERACOES_STATUS_SETORES WHERE "
                "CODIGOOPERACAO IN (9201, 9202))",
                "DELETE FROM FLAGS_STATUS WHERE CODIGO IN (9501, 9502)",
                "DELETE FROM FLAGS_OPERACAO WHERE CODIGO_OPERACAO IN (1, 9201, 9202)",
                "DELETE FROM OPERACOES_STATUS_SETORES WHERE CODIGOOPERACAO IN (9201, 9202)",
                "DELETE FROM ALARMES_EVENTOS WHERE CODIGO = 9801"});
    Linhas();
  }
  void Linhas() {
    for (
        const auto& s : std::vector<std::string>{
            "DELETE FROM OPERACOES_STATUS_SETORES WHERE CODIGOOPERACAO = 1",
            "INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, CHAVE_ESTRANGEIRA, APAGADO) "
            "VALUES (9301, 'COLETA', 1, 7, 5, 'V', 'CHV', 'F')",
            "INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO) "
            "VALUES (9302, 'COLETA', 1, 7, 1, 'V', 'T')",
            "INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO) "
            "VALUES (9303, 'COLETA', 1, 7, 2, 'V', 'T')",
            "INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO) "
            "VALUES (9304, 'OUTRA', 1, 12, 1, 'V', 'T')",
            "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, COR, FINALIZA_SETOR, "
            "TEMPO_SOM_FORA) VALUES (9401, 1, 'COLETANDO', 255, 'T', 2.5)",
            "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, COR) VALUES (9402, 1, 'PARADO', 1)",
            "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, COR) "
            "VALUES (9403, 9201, 'PARADO', 2)",
            "INSERT INTO FLAGS_STATUS (CODIGO, CODIGO_STATUS, CODIGO_FLAG, APAGADO) VALUES (9501, 9401, 77, 'F')",
            "INSERT INTO FLAGS_STATUS (CODIGO, CODIGO_STATUS, CODIGO_FLAG, APAGADO) VALUES (9502, 9401, 78, 'T')",
            "INSERT INTO FLAGS_OPERACAO (CODIGO, CODIGO_OPERACAO, CODIGO_FLAG, APAGADO) VALUES (9601, 1, 5, 'F')",
            "INSERT INTO FLAGS_OPERACAO (CODIGO, CODIGO_OPERACAO, CODIGO_FLAG, APAGADO) VALUES (9602, 1, 6, 'F')",
            "INSERT INTO FLAGS_OPERACAO (CODIGO, CODIGO_OPERACAO, CODIGO_FLAG, APAGADO) VALUES (9603, 9201, 6, 'F')",
            "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, VALOR, STATUS, APAGADO) "
            "VALUES (9701, 9301, '01', 'MENU', 'INICIO', 'A', 9401, 'F')",
            "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, VALOR, STATUS, APAGADO) "
            "VALUES (9702, 9301, '0101', 'ITEM', 'PARADA', 'B', 9402, 'F')",
            "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, MASCARA, STATUS, APAGADO) "
            "VALUES (9703, 9301, '0102', 'ITEM', 'PESO', '999', 12345, 'F')",
            "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) "
            "VALUES (9704, 9301, '02', 'MENU', 'FIM', 'F')",
            "INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) "
            "VALUES (9711, 9703, '01', 'T')",
            "INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) "
            "VALUES (9712, 9703, '0101', 'F')",
            "INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) "
            "VALUES (9713, 9703, '02', 'T')",
            "INSERT INTO MACROS_CONSULTA (CODIGO, CODIGO_MACRO_ARVORE, SCRIPT_SQL) VALUES (9721, 9704, 'REGRA')",
            "INSERT INTO MACROS_TABELA_DINAMICA (CODIGO, CODIGO_MACRO_ARVORE, SCRIPT_SQL_TECLADO, MODELO, NIVEL, "
            "EXIGE_SEQUENCIA) VALUES (9731, 9704, 'TECLADO', 3, 2, 'T')",
            "INSERT INTO ALARMES_EVENTOS (CODIGO, ORIGEM_EVENTO, CODIGOMACRO, CODIGOFUNCAO, CODIGOCAMPO, CODIGOVALOR) "
            "VALUES (9801, 'MC2', 9301, 9701, 9702, 9703)",
        })
      Executar(s);
  }
  void TearDown() override {
    detalhes.clear();
    arvore.reset();
    macro.reset();
    Nucleo::TearDown();
  }

  // The caller's tables as the operation editor holds them: the macro row, its tree and the
  // item's detail rows following the tree's cursor.
  void AbrirOrigem() {
    macro = std::make_unique<Tabela>("Macro");
    const auto campo = [](const char* nome, tabelas::TipoCampo tipo) {
      tabelas::DefCampo c;
      c.Nome = nome;
      c.Tipo = tipo;
      return c;
    };
    macro->CriarLocal({campo("CODIGO", tabelas::TipoCampo::Inteiro), campo("VERSAO", tabelas::TipoCampo::Inteiro),
                       campo("DESCRICAO", tabelas::TipoCampo::Texto),
                       campo("CHAVE_ESTRANGEIRA", tabelas::TipoCampo::Texto),
                       campo("CODIGO_OPERACAO", tabelas::TipoCampo::Inteiro)});
    macro->Acrescentar();
    macro->DefinirValor("CODIGO", 9301);
    macro->DefinirValor("VERSAO", 7);
    macro->DefinirValor("DESCRICAO", "COLETA");
    macro->DefinirValor("CHAVE_ESTRANGEIRA", "CHV");
    macro->DefinirValor("CODIGO_OPERACAO", 1);
    macro->Gravar();
    auto db = dm->RemoteAdapterDB();
    arvore = std::make_unique<Tabela>("Macros2.Clonar.ListaConf", db);
    arvore->DefinirParametro("CODIGO_MACRO", 9301);
    for (const char* n :
         {"Macros2.Clonar.Visibilidade", "Macros2.Clonar.RegrasConsulta", "Macros2.Clonar.TabelaDinamica"}) {
      detalhes.push_back(std::make_unique<Tabela>(n, db));
      detalhes.back()->DefinirMestre(*arvore, "CODIGO", "CODIGO_MACRO_ARVORE");
    }
    arvore->Abrir();
    ASSERT_EQ(arvore->QuantidadeRegistros(), 4);
  }
  cliente::TdmPrincipal::TResultadoClonagemMacro2 Clonar(const std::string& descricao, int operacao) {
    return dm->ClonarMacro2(descricao, *macro, *arvore, *detalhes[0], *detalhes[1], *detalhes[2], operacao);
  }
  std::string NovaMacro(const std::string& colunas) {
    return Texto("SELECT " + colunas + " FROM MACROS WHERE CODIGO < 9000 ORDER BY CODIGO");
  }
  // Tree items of the new macro: position|status, in position order.
  std::string Itens() {
    return Texto(
        "SELECT A.POSICAO || '|' || COALESCE(A.STATUS, 0) || '|' || A.DESCRICAO || '|' || COALESCE(A.VALOR, '') || '|' "
        "|| COALESCE(A.MASCARA, '') FROM MACROS_ARVORE A WHERE A.CODIGO_MACRO < 9000 ORDER BY A.POSICAO");
  }
  std::string CodigoItem(const std::string& posicao) {
    return Texto("SELECT CODIGO FROM MACROS_ARVORE WHERE CODIGO_MACRO < 9000 AND POSICAO = '" + posicao + "'");
  }
  std::string Detalhes() {
    return Texto(
        "SELECT A.POSICAO || ':V' || V.POSICAO_MACRO_ARVOREVISIVEL || V.INVISIVEL FROM MACROS_VISIBILIDADE V JOIN "
        "MACROS_ARVORE A ON A.CODIGO = V.CODIGO_MACRO_ARVORE WHERE A.CODIGO_MACRO < 9000 "
        "UNION ALL SELECT A.POSICAO || ':C' || C.SCRIPT_SQL FROM MACROS_CONSULTA C JOIN MACROS_ARVORE A ON A.CODIGO "
        "= C.CODIGO_MACRO_ARVORE WHERE A.CODIGO_MACRO < 9000 UNION ALL SELECT A.POSICAO || ':T' || "
        "T.SCRIPT_SQL_TECLADO || T.MODELO || T.NIVEL || T.EXIGE_SEQUENCIA FROM MACROS_TABELA_DINAMICA T JOIN "
        "MACROS_ARVORE A ON A.CODIGO = T.CODIGO_MACRO_ARVORE WHERE A.CODIGO_MACRO < 9000 ORDER BY 1");
  }
  std::string Alarme() {
    return Texto(
        "SELECT CODIGOFUNCAO || ',' || CODIGOCAMPO || ',' || CODIGOVALOR FROM ALARMES_EVENTOS "
        "WHERE CODIGO = 9801");
  }

  std::unique_ptr<Tabela> macro, arvore;
  std::vector<std::unique_ptr<Tabela>> detalhes;
};
TESTE_CLI_COMPARTILHADA(ClonarMacro);

TEST_F(ClonarMacro, RevisaoDaVersao7ComRevisoes1_2e5TemCRC6EApontaOAlarme) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirOrigem());
  const auto r = Clonar("", 0);
  EXPECT_TRUE(r.Sucesso) << r.Erro;
  EXPECT_EQ(r.Versao, 7);
  EXPECT_EQ(r.Crc, 6);
  EXPECT_EQ(NovaMacro("VERSAO || '|' || CRC || '|' || STATUS || '|' || DESCRICAO || '|' || CODIGO_OPERACAO || '|' || "
                      "CHAVE_ESTRANGEIRA || '|' || APAGADO || ALTERADO"),
            "7|6|E|COLETA|1|CHV|FF");
  // A revision keeps every status code as it was.
  EXPECT_EQ(Itens(), "01|9401|INICIO|A|,0101|9402|PARADA|B|,0102|12345|PESO||999,02|0|FIM||");
  EXPECT_EQ(Detalhes(), "0102:V0101F,0102:V01T,0102:V02T,02:CREGRA,02:TTECLADO32T");
  // The revision takes its macro's place: the alarm event names the new items.
  EXPECT_EQ(Alarme(), CodigoItem("01") + "," + CodigoItem("0101") + "," + CodigoItem("0102"));
  // Nothing of the target operation is touched by a revision.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM OPERACOES_STATUS_SETORES WHERE CODIGOOPERACAO = 9201"), "1");
}

TEST_F(ClonarMacro, CloneTemVersao13ReusaStatusECopiaFlagsSemMudarOAlarme) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirOrigem());
  Clonar("COPIA", 9201);
  EXPECT_EQ(NovaMacro("VERSAO || '|' || CRC || '|' || STATUS || '|' || DESCRICAO || '|' || CODIGO_OPERACAO"),
            "13|1|E|COPIA|9201");
  // COLETANDO copied to the target with its columns; PARADO already there and reused.
  EXPECT_EQ(Texto("SELECT DESCRICAO || '|' || COR || '|' || COALESCE(FINALIZA_SETOR, '') || '|' || "
                  "COALESCE(TEMPO_SOM_FORA, 0) FROM OPERACOES_STATUS_SETORES WHERE CODIGOOPERACAO = 9201 ORDER BY "
                  "DESCRICAO"),
            "COLETANDO|255|T|2.500000000000000,PARADO|2| |0.000000000000000");
  const std::string coletando =
      Texto("SELECT CODIGO FROM OPERACOES_STATUS_SETORES WHERE CODIGOOPERACAO = 9201 AND DESCRICAO = 'COLETANDO'");
  EXPECT_EQ(Itens(), "01|" + coletando + "|INICIO|A|,0101|9403|PARADA|B|,0102|12345|PESO||999,02|0|FIM||");
  EXPECT_EQ(Detalhes(), "0102:V0101F,0102:V01T,0102:V02T,02:CREGRA,02:TTECLADO32T");
  // The new status's live flag (not the deleted one); the operation's flag 5 added, 6 not twice.
  EXPECT_EQ(Texto("SELECT CODIGO_FLAG || APAGADO FROM FLAGS_STATUS WHERE CODIGO_STATUS = " + coletando), "77F");
  EXPECT_EQ(Texto("SELECT CODIGO_FLAG FROM FLAGS_OPERACAO WHERE CODIGO_OPERACAO = 9201 ORDER BY 1"), "5,6");
  // The copy is a macro of its own: the source's alarm event stays on the source's items.
  EXPECT_EQ(Alarme(), "9701,9702,9703");
}

TEST_F(ClonarMacro, FalhaNoMeioNaoDeixaLinhasParaOProximoClone) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirOrigem());
  // Another company's operation: the server refuses the first status written there, after the
  // new macro row was posted on the client.
  const auto gerador = [&] {
    return std::stoll(Texto("SELECT GEN_ID(GEN_OPERACOES_STATUS_SETORES, 0) FROM RDB$DATABASE"));
  };
  const auto chaves = gerador();
  const auto falha = Clonar("ALHEIA", 9202);
  // The failure reaches the caller with the server's reason.
  EXPECT_FALSE(falha.Sucesso);
  EXPECT_FALSE(falha.Erro.empty());
  EXPECT_EQ(NovaMacro("CODIGO"), "");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROS_ARVORE WHERE CODIGO_MACRO < 9000"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM OPERACOES_STATUS_SETORES WHERE CODIGOOPERACAO = 9202"), "0");
  EXPECT_EQ(Alarme(), "9701,9702,9703");
  // It got as far as the status: the server drew a key for it before refusing the row.
  EXPECT_EQ(gerador(), chaves + 1);

  // The next clone writes its own macro only.
  EXPECT_TRUE(Clonar("COPIA", 9201).Sucesso);
  EXPECT_EQ(NovaMacro("DESCRICAO || '|' || VERSAO"), "COPIA|13");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROS_ARVORE WHERE CODIGO_MACRO < 9000"), "4");
}

// Another client stores the revision 7.6 between this client's read of the highest revision
// and its apply (a trigger of the test's own, in a transaction of its own, plays that client
// once): the live pair is refused by the database and the clone reads the numbers again.
TEST_F(ClonarMacro, OutroClienteTomaARevisaoEOCloneLeDeNovo) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(AbrirOrigem());
  Executar(
      "CREATE OR ALTER TRIGGER TESTE_MACROS_CONCORRENTE FOR MACROS BEFORE INSERT AS BEGIN "
      "IF (NEW.CODIGO <> 9305 AND NOT EXISTS(SELECT 1 FROM MACROS WHERE CODIGO = 9305)) THEN "
      "IN AUTONOMOUS TRANSACTION DO INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, "
      "APAGADO) VALUES (9305, 'CONCORRENTE', 1, NEW.VERSAO, NEW.CRC, 'E', 'F'); END");
  const auto r = Clonar("", 0);
  Executar("DROP TRIGGER TESTE_MACROS_CONCORRENTE");
  Executar("DELETE FROM MACROS WHERE CODIGO = 9305");
  EXPECT_TRUE(r.Sucesso) << r.Erro;
  EXPECT_EQ(r.Crc, 7);
  EXPECT_EQ(NovaMacro("VERSAO || '|' || CRC || '|' || STATUS"), "7|7|E");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROS_ARVORE WHERE CODIGO_MACRO < 9000"), "4");
}

// A deleted tree leaves its pair free; a live one keeps it.
TEST_F(ClonarMacro, ParVivoUnicoNoBanco) {
  EXPECT_THROW(Executar("INSERT INTO MACROS (CODIGO, VERSAO, CRC, APAGADO) VALUES (9306, 7, 5, 'F')"), std::exception);
  EXPECT_NO_THROW(Executar("INSERT INTO MACROS (CODIGO, VERSAO, CRC, APAGADO) VALUES (9306, 7, 5, 'T')"));
  EXPECT_NO_THROW(Executar("INSERT INTO MACROS (CODIGO, VERSAO, CRC, APAGADO) VALUES (9307, 7, 1, 'T')"));
  Executar("DELETE FROM MACROS WHERE CODIGO IN (9306, 9307)");
}

}  // namespace
