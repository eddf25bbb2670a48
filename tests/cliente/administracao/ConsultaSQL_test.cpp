// The query console against a real PonteCliente (demo seed, loopback, Qt offscreen): the
// client's clause hint, a SELECT shown whole, a DELETE stopped by the hint, an UPDATE and an
// operator refused by the server with nothing changed, the table search and double click, typing
// in upper case, and the export writing every column of every row.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "cliente/administracao/unConsultaSQL.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;
using cliente::ClausulaPermitida;
using cliente::TfrmConsultaSQL;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Tests the SQL console from its text rule up to the exported script. The first two tests call
// free functions with no server: the rule that stops a statement in the client, and the writer
// that turns a table's rows into INSERT lines. The others use the Console fixture, where Abrir
// logs in, connects the list services and only then creates the form, and Rodar puts a statement
// in the memo and runs it. A TRespondedor stays alive while statements run, because the texts it
// collects tell a refusal by the client from one by the server.
TEST(ClausulaPermitida, SoInsertEDeleteComoEscritos) {
  struct Caso {
    const char* sql;
    bool permitida;
  };
  // The rule looks for INSERT or DELETE in capitals anywhere in the text: lower case insert
  // passes, while the column DELETED is stopped because it contains DELETE. UPDATE passes, so
  // refusing it is left to the server.
  for (const auto& c : std::vector<Caso>{{"SELECT * FROM VEICULOS", true},
                                         {"DELETE FROM VEICULOS", false},
                                         {"SELECT 1 FROM X; INSERT INTO X VALUES (1)", false},
                                         {"UPDATE VEICULOS SET PLACA = 'A'", true},
                                         {"insert into x values (1)", true},
                                         {"SELECT DELETED FROM X", false}})
    EXPECT_EQ(ClausulaPermitida(c.sql), c.permitida) << c.sql;
}

TEST(ScriptInsercao, CadaLinhaTemUmValorPorColuna) {
  using tabelas::TipoCampo;
  auto campo = [](const char* nome, TipoCampo tipo) {
    tabelas::DefCampo c;
    c.Nome = nome;
    c.Tipo = tipo;
    return c;
  };
  tabelas::Tabela t;
  t.CriarLocal({campo("N", TipoCampo::Inteiro), campo("F", TipoCampo::Decimal), campo("B", TipoCampo::Blob),
                campo("L", TipoCampo::Booleano), campo("D", TipoCampo::DataHora), campo("T", TipoCampo::Texto)});
  t.Acrescentar();
  t.DefinirValor("N", tabelas::Valor(7));
  t.DefinirValor("F", tabelas::Valor(1.5));
  // The apostrophe has to come out doubled, or the quoted value would end after the o.
  t.DefinirValor("B", tabelas::Valor(std::string("o'lá")));
  t.DefinirValor("L", tabelas::Valor(true));
  // Days counted from 30/12/1899 with the time as the fraction: 46338 is 12 November 2026 and .5
  // is noon, written day first.
  t.DefinirValor("D", tabelas::Valor(46338.5));
  t.DefinirValor("T", tabelas::Valor("fim"));
  t.Gravar();
  // A row posted with no value set is null in all six columns and must still give its own line.
  t.Acrescentar();
  t.Gravar();
  const auto linhas = cliente::ScriptInsercao(t);
  ASSERT_EQ(linhas.size(), 2);
  EXPECT_EQ(linhas[0].toStdString(),
            "INSERT INTO -- (N,F,B,L,D,T) VALUES (7,1.5,'o''lá','True','12/11/2026 12:00:00','fim');");
  EXPECT_EQ(linhas[1].toStdString(), "INSERT INTO -- (N,F,B,L,D,T) VALUES (Null,Null,Null,Null,Null,Null);");
}

class Console : public Nucleo {
protected:
  const char* Nome() const override { return "cli_consulta_sql"; }
  bool PonteCompartilhada() const override { return true; }
  // Undoes Abrir in reverse: the form goes before the services it was created on, and those before
  // the session that the base class ends.
  void TearDown() override {
    tela.reset();
    cliente::ServicosListas() = {};
    Nucleo::TearDown();
  }
  // A failed ASSERT only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // before using a null tela.
  void Abrir(const std::string& usuario) {
    ASSERT_TRUE(EntrarComo(usuario));
    cliente::ConectarListas(*dm);
    tela = std::make_unique<TfrmConsultaSQL>(nullptr);
  }
  void Rodar(const QString& sql) {
    tela->mmSQL->setPlainText(sql);
    tela->btnConsultaClick();
  }
  std::unique_ptr<TfrmConsultaSQL> tela;
};
TESTE_CLI_COMPARTILHADA(Console);

TEST_F(Console, AdministradorConsultaEOServidorRecusaOQueNaoEhUmSelect) {
  ASSERT_NO_FATAL_FAILURE(Abrir("ADMIN"));
  tela->show();
  ASSERT_TRUE(Aguardar([&] { return tela->qryTabelas().Ativa(); }));
  TRespondedor r;
  Rodar("SELECT * FROM VEICULOS");
  EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  ASSERT_TRUE(tela->qryConsulta().Ativa());
  EXPECT_EQ(std::to_string(tela->qryConsulta().QuantidadeRegistros()), Texto("SELECT COUNT(*) FROM VEICULOS"));
  // Without this, two counts of zero would also satisfy the comparison above.
  EXPECT_GE(tela->qryConsulta().QuantidadeRegistros(), 1);

  const std::string placas = Texto("SELECT PLACA FROM VEICULOS ORDER BY CODIGO");
  Rodar("DELETE FROM VEICULOS");
  // The client's rule lets UPDATE through, so the second message can only come after the server
  // was asked.
  Rodar("UPDATE VEICULOS SET PLACA = 'XXX0000'");
  ASSERT_EQ(r.Textos().size(), 2);
  EXPECT_EQ(r.Textos()[0], "Foram utilizadas cláusulas que não são permitidas");
  EXPECT_TRUE(r.Textos()[1].startsWith("O servidor recusou a consulta")) << r.Textos()[1].toStdString();
  EXPECT_EQ(Texto("SELECT PLACA FROM VEICULOS ORDER BY CODIGO"), placas);
  // The refused statement leaves no result behind, not even the last one.
  EXPECT_FALSE(tela->qryConsulta().Ativa());

  // The table search follows the text; a double click runs the table's SELECT.
  tela->edtBuscaTabela->setText("INFORMATIVOS_EMP");
  // One row left means the double click below acts on a known table.
  ASSERT_EQ(tela->qryTabelas().QuantidadeRegistros(), 1);
  tela->bsSkinDBGrid2DblClick();
  ASSERT_TRUE(tela->qryConsulta().Ativa());
  EXPECT_GE(tela->qryConsulta().IndiceCampo("CODIGOINFORMATIVO"), 0);

  // Typed letters go in upper case.
  tela->mmSQL->clear();
  // Rodar sets the text without any key press, so the upper case conversion needs a real key event
  // to show.
  QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QCoreApplication::sendEvent(tela->mmSQL, &tecla);
  EXPECT_EQ(tela->mmSQL->toPlainText(), "A");
}

TEST_F(Console, ExportaCadaColunaInclusiveBlob) {
  ASSERT_NO_FATAL_FAILURE(Abrir("ADMIN"));
  TRespondedor r;
  Rodar(
      "SELECT 1 AS N, CAST('a''b' AS BLOB SUB_TYPE 0) AS B, CAST(NULL AS INTEGER) AS Z, 'fim' AS T "
      "FROM RDB$DATABASE");
  ASSERT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  tela->btnExportarClick();
  // A line break after the last statement would make this two pieces.
  const QStringList linhas = tela->Memo1->toPlainText().split('\n');
  ASSERT_EQ(linhas.size(), 1);
  EXPECT_TRUE(linhas[0].startsWith("INSERT INTO -- (N,B,Z,T) VALUES (")) << linhas[0].toStdString();
  EXPECT_TRUE(linhas[0].endsWith(",'a''b',Null,'fim');")) << linhas[0].toStdString();
}

TEST_F(Console, OperadorRecusado) {
  ASSERT_NO_FATAL_FAILURE(Abrir("OPERADOR"));
  TRespondedor r;
  Rodar("SELECT * FROM VEICULOS");
  ASSERT_EQ(r.Textos().size(), 1);
  EXPECT_FALSE(tela->qryConsulta().Ativa());
}

}  // namespace
