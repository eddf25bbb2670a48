// Customer, reference and partner types and stored locations end to end: CentralFrota's program
// block with the real main window against PonteCliente on the demonstration database (loopback,
// Qt offscreen). The lists open from their menu items with the buttons the user type holds and
// refuse to delete a type still in use; the editors check their fields and uniqueness, store the
// icon, release a type to an authorised company and take it back (with that company's operation
// links), mark an abandoned new type deleted, and store positions in micro-degrees. The server
// refuses a release to a company outside the authorised list.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <fstream>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/cadastros/unCadastrosTiposBrowse.h"
#include "cliente/cadastros/unClientesTiposEdit.h"
#include "cliente/cadastros/unLocalizacaoEdita.h"
#include "cliente/cadastros/unTiposParceiroEdit.h"
#include "cliente/cadastros/unTiposReferenciaEdit.h"
#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;
using teste_cadastros::NoEditor;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;
namespace fs = std::filesystem;

// A 1x1 PNG, padded after its end to `tamanho` bytes when asked (image readers stop at the end).
std::string Png(size_t tamanho = 0) {
  // The image is encoded in memory through QBuffer, which writes straight into bytes, so the array
  // has to outlive the buffer.
  QImage imagem(1, 1, QImage::Format_ARGB32);
  imagem.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  imagem.save(&buffer, "PNG");
  std::string r = bytes.toStdString();
  // Padding only lengthens the encoding: with the default 0 the PNG comes back as encoded, while
  // 10241 appends zero bytes up to that exact size. The picture stays readable, so a padded file
  // can be refused for its size alone.
  if (tamanho > r.size()) r.resize(tamanho, '\0');
  return r;
}

// Selects the grid's row whose field holds the value (the table's cursor follows at the move).
bool Selecionar(QTableView* grade, tabelas::Tabela& t, const char* campo, const char* valor) {
  // A value that is not in the table returns false and leaves the grid's selection as it was,
  // which is why callers assert the result before releasing or withdrawing a company.
  if (!t.Localizar(campo, {tabelas::Valor(valor)})) return false;
  // NumeroRegistro counts from 1 and model rows from 0, so record 1 is row 0. Setting the current
  // index makes the view itself stand on the row, as a user's click would.
  grade->setCurrentIndex(grade->model()->index(t.NumeroRegistro() - 1, 0));
  return true;
}

class CadastrosTipos : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_cadastros_tipos"; }
  // Puts back the rows the tests change, so that each starts from the same state whatever ran
  // before it and the tests do not depend on their order.
  void SetUp() override {
    Nucleo::SetUp();
    // A fatal assertion in the base's SetUp returns from that function alone, so the failure is
    // tested here before any command is sent to the database.
    if (HasFatalFailure()) return;
    // AND binds tighter than OR, so the first command removes the COLETA names and, whatever their
    // names, the codes 9100 to 9199. Reference type 9101 is then rebuilt in category 4, owned by
    // company 1, released to company 9001 and linked to operation 9001: the state the withdrawal
    // test takes apart. Location EXT9 belongs to company 9001, so that the identifier check meets
    // one from another company.
    teste_cli::ExecutarLote(
        texto, {"DELETE FROM CLIENTES_TIPOS WHERE DESCRICAO LIKE 'COLETA%' OR CODIGO >= 9100 AND CODIGO < 9200",
                "DELETE FROM REFERENCIAS_TIPO WHERE DESCRICAO LIKE 'PONTO TESTE%' OR CODIGO = 9101",
                "DELETE FROM REFERENCIAS_TIPOS_EMPRESAS WHERE CODIGOTIPOSREFERENCIAS = 9101",
                "UPDATE OR INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, CATEGORIA, APAGADO) "
                "VALUES (9101, 'GARAGEM NORTE', 1, 4, 'F') MATCHING (CODIGO)",
                "INSERT INTO REFERENCIAS_TIPOS_EMPRESAS (CODIGO, CODIGOTIPOSREFERENCIAS, CODIGOEMPRESAS) "
                "VALUES (9101, 9101, 9001)",
                "UPDATE OR INSERT INTO OPERACOES_TIPOSREFERNCIAS (CODIGO, CODIGOTIPOSREFENCIAS, CODIGOOPERACOES, "
                "REFERENCIAVEL) VALUES (9101, 9101, 9001, 'T') MATCHING (CODIGO)",
                "DELETE FROM TIPOS_PARCEIROS WHERE DESCRICAO IN ('MOTORISTA TESTE', 'COLETOR TESTE')",
                "DELETE FROM LOCALIZACAO WHERE CODIGOSISTEMA IN ('PATIO1', 'EXT9') OR DESCRICAO = 'PATIO CENTRAL'",
                "INSERT INTO LOCALIZACAO (CODIGO, CODIGOSISTEMA, DESCRICAO, CODIGOEMPRESA, LATITUDE, LONGITUDE, "
                "APAGADO) VALUES (9101, 'EXT9', 'DEPOSITO PARCEIRO', 9001, -23000000, -46000000, 'F')"});
  }
  // Most of these commands match on a key, so running them again rewrites the rows instead of
  // duplicating them. The last is a plain INSERT, so the permissions under profile 5 are deleted
  // before it. User type 2 then holds profiles 3 and 5 and the children of 5 with tags 1 and 2.
  // Company 9002 gets no row in EMPRESAS_AUTORIZADAS, which makes it the company a release must be
  // refused for.
  void PrepararBanco() override {
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    // A company the demonstration company is authorised for (with an operation), and one it is not.
    for (const char* sql :
         {"UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, ATIVA, APAGADO) VALUES (9001, 'PARCEIRA', 'T', 'F') "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, ATIVA, APAGADO) VALUES (9002, 'ESTRANHA', 'T', 'F') "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO EMPRESAS_AUTORIZADAS (CODIGO, CODIGOEMPRESA, CODIGOAUTORIZADA) VALUES (9001, 1, 9001) "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9001, 'OPERACAO "
          "PARCEIRA', 9001, 'F') MATCHING (CODIGO)",
          // OPERADOR: the customer type list with "new" and "edit" but not "delete".
          "DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 2 AND CODIGOPERFIL IN (SELECT CODIGO FROM PERFIL WHERE "
          "CODIGOPAI = 5)",
          "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (2, 3) MATCHING "
          "(CODIGOTIPOUSUARIO, CODIGOPERFIL)",
          "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (2, 5) MATCHING "
          "(CODIGOTIPOUSUARIO, CODIGOPERFIL)",
          "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 2, CODIGO FROM PERFIL WHERE CODIGOPAI = 5 "
          "AND TAG IN (1, 2)"})
      Executar(sql);
  }
  // The list opened from its menu item.
  template <class L>
  L* AbrirLista(const char* item, const char* nome) {
    // The item is looked up by its object name, and the form by a second name once the item has
    // been triggered. The caller gives the expected class, so a form of another class under that
    // name counts as not opened.
    QAction* acao = programa.Principal->Item(item);
    EXPECT_TRUE(acao && acao->isEnabled()) << item;
    if (!acao) return nullptr;
    acao->trigger();
    L* lista = nullptr;
    // The event loop runs until the form exists and its table is active, since a form that is
    // merely present may not have its rows yet. Each try looks the form up again, so no pointer
    // from an earlier try is kept.
    EXPECT_TRUE(Aguardar([&] {
      lista = qobject_cast<L*>(programa.Principal->Formulario(nome));
      return lista && lista->tblLista().Ativa();
    }));
    return lista;
  }
  // The stream is a temporary, closed at the end of its statement, so the file is complete before
  // its path is returned. Binary mode keeps the size equal to the content's, which the 10,240 and
  // 10,241 byte cases depend on.
  fs::path Arquivo(const std::string& nome, const std::string& conteudo) {
    const fs::path p = pasta / nome;
    std::ofstream(p, std::ios::binary | std::ios::trunc) << conteudo;
    return p;
  }
};
TESTE_CLI_COMPARTILHADA(CadastrosTipos);

// Checks the permissions PrepararBanco gives user type 2: the children of profile 5 with tags 1
// and 2 bring the new and edit buttons, while delete and print stay hidden for want of a
// permission.
TEST_F(CadastrosTipos, OperadorSemApagarNaListaDeTiposDeClientes) {
  ASSERT_TRUE(Iniciar("OPERADOR"));
  auto* lista = AbrirLista<cliente::TfrmClientesTiposBrowse>("CadastrodeTiposdeClientes1", "frmClientesTiposBrowse");
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->windowTitle(), "Listagem de Tipos de Clientes");
  EXPECT_TRUE(lista->btnNovo->isVisible());
  EXPECT_TRUE(lista->btnEdita->isVisible());
  EXPECT_FALSE(lista->btnApaga->isVisible());
  EXPECT_FALSE(lista->btnImprimir->isVisible());
  // Finding a known type shows that the list came with its rows and not just with its window and
  // buttons.
  EXPECT_TRUE(lista->tblLista().Localizar("DESCRICAO", {tabelas::Valor("RESIDENCIAL")}));
}

TEST_F(CadastrosTipos, TipoDeClienteIconeDuplicidadeEntradasRuinsEExclusao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista<cliente::TfrmClientesTiposBrowse>("CadastrodeTiposdeClientes1", "frmClientesTiposBrowse");
  ASSERT_TRUE(lista);
  // One responder serves the whole test, so its texts pile up and are read by position: 0 to 2
  // from the first editor, 3 from the repeated name, 4 from the type in use, 5 from the delete
  // question. A box added in between shifts the later positions. With no captions queued, it
  // clicks the first button of each box.
  TRespondedor respondedor;
  // The three files part the two checks. The first is a readable PNG of 10,241 bytes, so its size
  // alone can refuse it; the second sits exactly on the accepted 10,240; the third has 200 bytes,
  // well under the limit, so its content must be what refuses it.
  const fs::path grande = Arquivo("grande.png", Png(10241));
  const fs::path exato = Arquivo("exato.png", Png(10240));
  const fs::path falso = Arquivo("falso.png", std::string(200, 'x'));

  // Blanks, an icon one byte too large, a file that is no PNG: each refused with its message.
  // Then "coleta seletiva" typed in lower case with a 10,240-byte icon is stored upper-cased.
  {
    // The lambda has to be in place before the action is triggered, because it works on the editor
    // while the trigger is still running. The enclosing block ends it before the next editor gets
    // a lambda of its own.
    NoEditor<cliente::TfrmClientesTiposEdit> editor([&](cliente::TfrmClientesTiposEdit& e) {
      // Spaces rather than no text: the field is not empty, yet the save must treat it as not
      // filled in.
      QTest::keyClicks(e.edtDescricao, "   ");
      e.actGravarExecute();
      e.EscolherArquivo = [&] { return QString::fromStdString(grande.string()); };
      e.imgIconeClick();
      e.EscolherArquivo = [&] { return QString::fromStdString(falso.string()); };
      e.imgIconeClick();
      // Read after both refusals, so neither the oversized file nor the false PNG has left
      // anything in the record.
      EXPECT_TRUE(e.qryTipo().ValorCampo("ICONE").Nulo());
      e.EscolherArquivo = [&] { return QString::fromStdString(exato.string()); };
      e.imgIconeClick();
      // The spaces of the first attempt are still in the field and would otherwise stand before
      // the name.
      e.edtDescricao->clear();
      QTest::keyClicks(e.edtDescricao, "coleta seletiva");
      EXPECT_EQ(e.edtDescricao->text(), "COLETA SELETIVA");
      // The colour choice is replaced by a fixed pure red, so no colour dialog opens. The column
      // receives 255, with red in the lowest byte: 255 + 0 x 256 + 0 x 65536. With red in the
      // highest byte it would be 16711680.
      e.EscolherCor = [](const QColor&) { return QColor(255, 0, 0); };
      e.CorClick(e.pnlCorPonto, "CORPONTO");
      e.actGravarExecute();
    });
    lista->actNovo->trigger();
    ASSERT_EQ(editor.vezes, 1);
  }
  // Exactly three boxes also means that the accepted icon and the final save raised none. The
  // assertion is fatal because the texts are indexed directly below.
  ASSERT_EQ(respondedor.Textos().size(), 3) << respondedor.Textos().join("|").toStdString();
  EXPECT_EQ(respondedor.Textos()[0], "O campo \"Descrição\" deve ser preenchido.");
  EXPECT_TRUE(respondedor.Textos()[1].startsWith("Tamanho do arquivo selecionado"))
      << respondedor.Textos()[1].toStdString();
  EXPECT_EQ(respondedor.Textos()[2], "O arquivo selecionado não é uma imagem PNG.");
  const std::string codigo = Texto("SELECT CODIGO FROM CLIENTES_TIPOS WHERE DESCRICAO = 'COLETA SELETIVA'");
  // The code is joined into later queries and into a file name, so the test cannot go on without
  // it.
  ASSERT_FALSE(codigo.empty());
  // OCTET_LENGTH counts the padding too, so 10240 shows that the icon is stored byte for byte and
  // not encoded again. A null in any joined column would make the whole text null, so the
  // comparison also shows that all four were written.
  EXPECT_EQ(Texto("SELECT OCTET_LENGTH(ICONE) || ':' || CORPONTO || ':' || CODIGOEMPRESA || ':' || APAGADO FROM "
                  "CLIENTES_TIPOS WHERE CODIGO = " +
                  codigo),
            "10240:255:1:F");

  // The same name again is refused; a type saved without an icon takes the default one.
  {
    NoEditor<cliente::TfrmClientesTiposEdit> editor([&](cliente::TfrmClientesTiposEdit& e) {
      QTest::keyClicks(e.edtDescricao, "coleta seletiva");
      e.actGravarExecute();
      // A refused save leaves the editor open, so the same window can take another name and be
      // saved again.
      EXPECT_TRUE(e.isVisible());
      e.edtDescricao->clear();
      QTest::keyClicks(e.edtDescricao, "coleta organica");
      e.actGravarExecute();
    });
    lista->actNovo->trigger();
  }
  // value(3) gives an empty text when there is no fourth box, so a missing message fails the
  // comparison instead of stopping the program.
  EXPECT_EQ(respondedor.Textos().value(3),
            "Já existe um cadastro com o \"Nome\" informado! Por favor use um nome diferente.");
  // The refusal came before anything was written: the one row with this name is still the first
  // editor's.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CLIENTES_TIPOS WHERE DESCRICAO = 'COLETA SELETIVA'"), "1");
  EXPECT_EQ(Texto("SELECT ICONE FROM CLIENTES_TIPOS WHERE DESCRICAO = 'COLETA ORGANICA'"),
            cliente::TfrmTipoIconeEdit::IconePadrao().toStdString());

  // Reopened, the stored icon shows and no file is left in the working folder.
  ASSERT_TRUE(lista->tblLista().Localizar("DESCRICAO", {tabelas::Valor("COLETA SELETIVA")}));
  {
    NoEditor<cliente::TfrmClientesTiposEdit> editor([&](cliente::TfrmClientesTiposEdit& e) {
      // The stored 255 is turned back into red, which closes the round trip of the colour.
      EXPECT_EQ(e.pnlCorPonto->Cor(), QColor(255, 0, 0));
      // One pixel by one pixel is the size of the test's own PNG, so the picture shown is the
      // stored icon, decoded in spite of its padding.
      EXPECT_EQ(e.imgIcone->pixmap().size(), QSize(1, 1));
      e.reject();
    });
    lista->actEdita->trigger();
    EXPECT_EQ(editor.vezes, 1);
  }
  // The name is built from the type's code, the one part that differs between types, so the check
  // looks for this type's file and no other.
  EXPECT_FALSE(fs::exists(fs::current_path() / ("tipo_cliente_" + codigo + ".png")));
  // Closed with nothing changed, the editor asks nothing.
  EXPECT_EQ(respondedor.Textos().size(), 4);

  // A type a demonstration customer uses stays; the unused one is marked deleted.
  const std::string usado = Texto(
      "SELECT FIRST 1 C.CODIGOCLIENTETIPOS FROM CLIENTES C JOIN CLIENTES_TIPOS T ON T.CODIGO = C.CODIGOCLIENTETIPOS "
      "WHERE C.APAGADO = 'F' AND T.CODIGOEMPRESA = 1");
  // The query picks a type that a live customer uses and company 1 owns. std::stoll throws on text
  // with no number, hence the fatal check before it.
  ASSERT_FALSE(usado.empty());
  ASSERT_TRUE(lista->tblLista().Localizar("CODIGO", {tabelas::Valor(std::stoll(usado))}));
  // The delete works on the row the table's cursor stands on, so each attempt is preceded by a
  // Localizar.
  lista->actApagar->trigger();
  // The refusal comes in place of the confirmation: it is the next text after the four earlier
  // ones, and the delete question appears only for the second type.
  EXPECT_EQ(respondedor.Textos().value(4).toStdString(),
            "Não é possível efetuar a exclusão!\rExistem clientes associados a este \"Tipo de Cliente\"!");
  EXPECT_EQ(Texto("SELECT APAGADO FROM CLIENTES_TIPOS WHERE CODIGO = " + usado), "F");
  ASSERT_TRUE(lista->tblLista().Localizar("DESCRICAO", {tabelas::Valor("COLETA SELETIVA")}));
  lista->actApagar->trigger();
  EXPECT_EQ(respondedor.Textos().value(5), "Deseja apagar o registro selecionado?");
  // Deleting is logical: the row stays in the database with APAGADO set to 'T', and the list's
  // table no longer finds it.
  EXPECT_EQ(Texto("SELECT APAGADO FROM CLIENTES_TIPOS WHERE CODIGO = " + codigo), "T");
  EXPECT_FALSE(lista->tblLista().Localizar("DESCRICAO", {tabelas::Valor("COLETA SELETIVA")}));
}

// A new type can be left in two ways, by the cancel button and by the Esc key, and each is tried
// in a different editor. Both leave a row in the database marked deleted, so what is checked is
// the mark and not the row's absence.
TEST_F(CadastrosTipos, TiposNovosLiberadosEAbandonadosFicamApagados) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TRespondedor respondedor;
  // A reference type released to the authorised company and closed with "Cancelar"; a customer
  // type released likewise and closed with Esc.
  auto* referencias = AbrirLista<cliente::TfrmTiposReferenciaBrowse>("CadastrodeTipos2", "frmTiposReferenciaBrowse");
  ASSERT_TRUE(referencias);
  {
    NoEditor<cliente::TfrmTiposReferenciaEdit> editor([&](cliente::TfrmTiposReferenciaEdit& e) {
      QTest::keyClicks(e.edtDescricao, "PONTO TESTE");
      e.pgcTipos->setCurrentWidget(e.tsEmpresas);
      // A fatal assertion in here leaves the lambda, not the test. The checks on the count and on
      // the database therefore stand after the trigger, in the test's own body.
      ASSERT_TRUE(Selecionar(e.grdDisponiveis, e.cdsDisponiveis(), "DESCRICAO", "PARCEIRA"));
      e.btnLiberarClick();
      // A release moves the company from one list to the other, so it is looked for in both; a
      // copy would leave it available for a second release.
      EXPECT_TRUE(e.cdsLiberadas().Localizar("DESCRICAO", {tabelas::Valor("PARCEIRA")}));
      EXPECT_FALSE(e.cdsDisponiveis().Localizar("DESCRICAO", {tabelas::Valor("PARCEIRA")}));
      e.btnCancelar->click();
    });
    referencias->actNovo->trigger();
    ASSERT_EQ(editor.vezes, 1);
  }
  // SetUp removed the names beginning with PONTO TESTE, so the row found can only come from the
  // editor just cancelled.
  EXPECT_EQ(Texto("SELECT APAGADO FROM REFERENCIAS_TIPO WHERE DESCRICAO = 'PONTO TESTE'"), "T");
  auto* clientes = AbrirLista<cliente::TfrmClientesTiposBrowse>("CadastrodeTiposdeClientes1", "frmClientesTiposBrowse");
  ASSERT_TRUE(clientes);
  {
    NoEditor<cliente::TfrmClientesTiposEdit> editor([&](cliente::TfrmClientesTiposEdit& e) {
      QTest::keyClicks(e.edtDescricao, "COLETA ABANDONADA");
      ASSERT_TRUE(Selecionar(e.grdDisponiveis, e.cdsDisponiveis(), "DESCRICAO", "PARCEIRA"));
      e.btnLiberarClick();
      // The key goes to the description field, not to the window, so it has to pass up from the
      // field as it does when a user is typing there.
      QTest::keyClick(e.edtDescricao, Qt::Key_Escape);
    });
    clientes->actNovo->trigger();
    ASSERT_EQ(editor.vezes, 1);
  }
  EXPECT_EQ(Texto("SELECT APAGADO FROM CLIENTES_TIPOS WHERE DESCRICAO = 'COLETA ABANDONADA'"), "T");
  // Neither release was stored.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CLIENTES_TIPOS_EMPRESAS E JOIN CLIENTES_TIPOS T ON T.CODIGO = "
                  "E.CODIGOTIPOSCLIENTES WHERE T.DESCRICAO = 'COLETA ABANDONADA'"),
            "0");
}

TEST_F(CadastrosTipos, TipoDeReferenciaCategoriaERetiradaDeEmpresaComSuasOperacoes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista<cliente::TfrmTiposReferenciaBrowse>("CadastrodeTipos2", "frmTiposReferenciaBrowse");
  ASSERT_TRUE(lista);
  // Type 9101 is the one SetUp rebuilds, with its category, its release to company 9001 and its
  // operation link.
  ASSERT_TRUE(lista->tblLista().Localizar("CODIGO", {tabelas::Valor(9101)}));
  NoEditor<cliente::TfrmTiposReferenciaEdit> editor([&](cliente::TfrmTiposReferenciaEdit& e) {
    // Category 4 is shown as ckGaragem. Clicking ckAterro clears it, since a type has a single
    // category, and the save then stores 5.
    EXPECT_TRUE(e.ckGaragem->isChecked());
    e.ckAterro->click();
    EXPECT_FALSE(e.ckGaragem->isChecked());
    ASSERT_TRUE(Selecionar(e.grdLiberadas, e.cdsLiberadas(), "DESCRICAO", "PARCEIRA"));
    e.btnRetirarClick();
    EXPECT_TRUE(e.cdsDisponiveis().Localizar("DESCRICAO", {tabelas::Valor("PARCEIRA")}));
    e.actGravarExecute();
  });
  lista->actEdita->trigger();
  ASSERT_EQ(editor.vezes, 1);
  EXPECT_EQ(Texto("SELECT CATEGORIA FROM REFERENCIAS_TIPO WHERE CODIGO = 9101"), "5");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM REFERENCIAS_TIPOS_EMPRESAS WHERE CODIGOTIPOSREFERENCIAS = 9101"), "0");
  // Link 9101 joins the type to operation 9001, which belongs to company 9001. Withdrawing that
  // company must take the link along, or the operation would keep a type its company no longer
  // has.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM OPERACOES_TIPOSREFERNCIAS WHERE CODIGO = 9101"), "0");
}

TEST_F(CadastrosTipos, ServidorSoLiberaParaEmpresasAutorizadas) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // Type 9101 belongs to company 1 and type 9102 to company 9001. Both codes lie in the range
  // SetUp deletes, so plain inserts do not collide when the test is repeated.
  Executar(
      "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9101, 'COLETA PROPRIA', 1, "
      "'F')");
  Executar(
      "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9102, 'COLETA ALHEIA', "
      "9001, 'F')");
  struct TCaso {
    int Tipo, Empresa;
    bool Aceito;
  };
  // Own type to the authorised company; to a company outside the list; another company's type.
  for (const TCaso c : {TCaso{9101, 9001, true}, TCaso{9101, 9002, false}, TCaso{9102, 9001, false}}) {
    SCOPED_TRACE(std::to_string(c.Tipo) + " -> " + std::to_string(c.Empresa));
    // The dataset is written to directly, without the editor, whose list of available companies
    // would not offer these choices. What refuses here is therefore the server's own check.
    tabelas::Tabela t("ClientesTipos.EmpresasSelecionadasTiposClientes", cliente::FonteCadastros());
    t.DefinirParametro("CODIGO", tabelas::Valor(c.Tipo));
    t.Abrir();
    t.Acrescentar();
    t.DefinirValor("CODIGOTIPOSCLIENTES", tabelas::Valor(c.Tipo));
    t.DefinirValor("CODIGOEMPRESAS", tabelas::Valor(c.Empresa));
    // Gravar ends the edit of the new row, and AplicarAtualizacoes is the call whose exception
    // counts as the refusal. An exception earlier in the loop is not caught and fails the test.
    t.Gravar();
    bool aceito = true;
    try {
      t.AplicarAtualizacoes();
    } catch (const std::exception&) {
      aceito = false;
    }
    EXPECT_EQ(aceito, c.Aceito);
    // The exception alone would not show what was stored, so the row is counted too: 1 for the
    // accepted release, 0 for each refused one.
    EXPECT_EQ(Texto(fmt::format("SELECT COUNT(*) FROM CLIENTES_TIPOS_EMPRESAS WHERE CODIGOTIPOSCLIENTES = {} AND "
                                "CODIGOEMPRESAS = {}",
                                c.Tipo, c.Empresa)),
              c.Aceito ? "1" : "0");
  }
  // SetUp does not clear this table, so the release accepted above is removed here.
  Executar("DELETE FROM CLIENTES_TIPOS_EMPRESAS WHERE CODIGOTIPOSCLIENTES IN (9101, 9102)");
}

TEST_F(CadastrosTipos, TipoDeParceiroMotoristaSoPessoaFisica) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista<cliente::TfrmTiposParceirosBrowse>("TiposDeParceiros1", "frmTiposParceirosBrowse");
  ASSERT_TRUE(lista);
  TRespondedor respondedor;
  NoEditor<cliente::TfrmTiposParceiroEdit> editor([&](cliente::TfrmTiposParceiroEdit& e) {
    QTest::keyClicks(e.edtDescricao, "MOTORISTA TESTE");
    e.actGravarExecute();  // no kind
    e.ckMotorista->click();
    e.ckPessoaJuridica->click();
    e.actGravarExecute();  // a driver of legal persons
    // The two kinds exclude each other: choosing the natural person clears the legal one, which
    // removes the cause of the second refusal.
    e.ckPessoaFisica->click();
    EXPECT_FALSE(e.ckPessoaJuridica->isChecked());
    e.actGravarExecute();
  });
  lista->actNovo->trigger();
  ASSERT_EQ(editor.vezes, 1);
  // The whole list is compared, so the third save is also shown to have raised no box.
  EXPECT_EQ(respondedor.Textos(),
            (QStringList{"O tipo de Parceiro é obrigatório", "O tipo Motorista deve ser do tipo Pessoa Física"}));
  // Read letter by letter, FTF1 is a natural person, a driver, not deleted, of company 1.
  EXPECT_EQ(Texto("SELECT TIPO_PESSOA || MOTORISTA || APAGADO || CODIGOEMPRESA FROM TIPOS_PARCEIROS WHERE DESCRICAO = "
                  "'MOTORISTA TESTE'"),
            "FTF1");
  // The list shows it with its kind; a type partners use is not deleted.
  lista->tblLista().Fechar();
  // Closing and opening fetches the rows again, so the check sees what was stored and not what the
  // editor left in memory.
  lista->tblLista().Abrir();
  ASSERT_TRUE(lista->tblLista().Localizar("DESCRICAO", {tabelas::Valor("MOTORISTA TESTE")}));
  EXPECT_EQ(lista->tblLista().ValorCampo("TIPO_PESSOA").ComoTexto(), "F");
  // In words on the grid, not the stored letter.
  {
    // The delegate belongs to a column, so the field's position in the grid is asked first; a
    // negative one means that the grid does not show the field.
    const int c = lista->Modelo().Coluna("TIPO_PESSOA");
    ASSERT_GE(c, 0);
    auto* d = qobject_cast<QStyledItemDelegate*>(lista->grdLista->itemDelegateForColumn(c));
    ASSERT_NE(d, nullptr);
    // The delegate is asked directly for its text, because the table goes on holding the letter,
    // as the check above shows.
    EXPECT_EQ(d->displayText("F", QLocale()), "Pessoa Física");
    EXPECT_EQ(d->displayText("J", QLocale()), "Pessoa Jurídica");
  }
  const std::string usado = Texto(
      "SELECT FIRST 1 P.CODIGO_TIPO_PARCEIRO FROM PARCEIROS P JOIN TIPOS_PARCEIROS T ON T.CODIGO = "
      "P.CODIGO_TIPO_PARCEIRO WHERE P.APAGADO = 'F' AND T.CODIGOEMPRESA = 1");
  ASSERT_FALSE(usado.empty());
  ASSERT_TRUE(lista->tblLista().Localizar("CODIGO", {tabelas::Valor(std::stoll(usado))}));
  lista->actApagar->trigger();
  // Position 2 follows the two messages of the editor, as the same responder is still collecting.
  EXPECT_EQ(respondedor.Textos().value(2).toStdString(),
            "Não é possível efetuar a exclusão!\rExistem parceiros associados a este \"Tipo de Parceiro\"!");
  EXPECT_EQ(Texto("SELECT APAGADO FROM TIPOS_PARCEIROS WHERE CODIGO = " + usado), "F");
}

TEST_F(CadastrosTipos, LocalizacaoEmMicroGrausComIdentificadorUnico) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista<cliente::TfrmLocalizacaoBrowse>("Coordenadas1", "frmLocalizacaoBrowse");
  ASSERT_TRUE(lista);
  TRespondedor respondedor;
  {
    NoEditor<cliente::TfrmLocalizacaoEdita> editor([&](cliente::TfrmLocalizacaoEdita& e) {
      // Another company's identifier; then a blank description.
      QTest::keyClicks(e.edtCodigoSistema, "ext9");
      // EXT9 belongs to company 9001 while the user works for company 1, so the refusal that
      // follows shows that identifiers are unique across companies.
      EXPECT_EQ(e.edtCodigoSistema->text(), "EXT9");
      e.actGravarExecute();
      e.edtCodigoSistema->clear();
      QTest::keyClicks(e.edtCodigoSistema, "patio1");
      e.actGravarExecute();
      QTest::keyClicks(e.edtDescricao, "PATIO CENTRAL");
      // A new record shows zero; a position erased, then zero, then typed digit by digit.
      EXPECT_EQ(e.edtLatitude->text(), "00° 00' 00.000'' S");
      // An erased latitude and a zero one get different messages. The longitude is filled in
      // before the zero is tried, so that the latitude is the one thing left to refuse.
      e.edtLatitude->clear();
      e.actGravarExecute();
      e.edtLatitude->setText("00° 00' 00.000'' S");
      e.edtLongitude->setText("46° 37' 59.000'' O");
      e.actGravarExecute();
      e.edtLatitude->setFocus();
      // The mask keeps its separators in place, so the typing starts at position 0 and the nine
      // digits fill 23, 33, 01 and 234 in turn.
      e.edtLatitude->setCursorPosition(0);
      QTest::keyClicks(e.edtLatitude, "233301234");
      EXPECT_EQ(e.edtLatitude->text(), "23° 33' 01.234'' S");
      e.actGravarExecute();
    });
    lista->actNovo->trigger();
    ASSERT_EQ(editor.vezes, 1);
  }
  EXPECT_EQ(
      respondedor.Textos(),
      (QStringList{"Já existe um cadastro com o \"Identificador\" informado! Por favor use um Identificador diferente.",
                   "O campo \"Descrição\" deve ser preenchido.", "O campo \"Latitude\" deve ser preenchido!",
                   "O campo \"Latitude\" deve ser preenchido corretamente!"}))
      << respondedor.Textos().join("|").toStdString();
  // 23 + 33/60 + 1.234/3600 is 23.5503428 degrees, or 23550342.8 micro-degrees, stored as
  // 23550342: the fraction is cut, not rounded. The longitude goes the same way, from 46633055.6
  // to 46633055. South and west are negative, and the final S says that DATAHORA was filled in.
  EXPECT_EQ(Texto("SELECT LATITUDE || ':' || LONGITUDE || ':' || CODIGOEMPRESA || ':' || IIF(DATAHORA IS NULL, 'N', "
                  "'S') FROM LOCALIZACAO WHERE CODIGOSISTEMA = 'PATIO1'"),
            "-23550342:-46633055:1:S");
  // Reopened, the stored position shows in the masks.
  lista->tblLista().Fechar();
  lista->tblLista().Abrir();
  ASSERT_TRUE(lista->tblLista().Localizar("CODIGOSISTEMA", {tabelas::Valor("PATIO1")}));
  NoEditor<cliente::TfrmLocalizacaoEdita> mostra([&](cliente::TfrmLocalizacaoEdita& e) {
    // Micro-degrees keep the position to about a tenth of a metre.
    EXPECT_EQ(e.edtLatitude->text(), "23° 33' 01.231'' S");
    EXPECT_FALSE(e.edtLatitude->isEnabled());
    e.reject();
  });
  lista->actMostra->trigger();
  EXPECT_EQ(mostra.vezes, 1);
}

}  // namespace

int main(int argc, char** argv) {
  // Offscreen is the default only when the environment names no platform, so a developer can still
  // watch the windows. It has to be set before QApplication is constructed, as that is when Qt
  // loads its platform plugin.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
