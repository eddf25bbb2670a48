// The customer editor against the suite's PonteCliente on the demonstration database (loopback,
// Qt offscreen): the document checks of the save, a CNPJ another customer holds, the routing
// point taken from the position, and the postal code only shown with its dots in view mode.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>

#include "cliente/comum/unAreasCliRef.h"
#include "cliente/planejamento/clientes/unClienteBusca.h"

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/planejamento/clientes/unClienteEdita.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/cliques_grade.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/web/gateway_falso.h"

namespace {

using cliente::TfrmClientesEdita;

using teste_cadastros::ClicarCelula;
using teste_cadastros::ClicarTitulo;
using teste_cadastros::Marcadas;
using teste_cadastros::PrimeiraVisivel;
// The grid's columns are taken to follow the order of the table's fields. A field beyond the last
// column gives -1, and a negative index passes through unchanged, so a result below zero means
// that there is no column to click.
int ColunaDoCampo(const QTableView& grade, const tabelas::Tabela& t, const char* campo) {
  const int c = t.IndiceCampo(campo);
  return c < grade.model()->columnCount() ? c : -1;
}
using teste_cliente::TRespondedor;

// Created on first use and shared by the whole process, so the port written to the server's
// configuration stays the one the tests' answers are served from.
teste_paginas::GatewayFalso& Gateway() {
  static teste_paginas::GatewayFalso g;
  return g;
}

// The rows are inserted by PrepararBanco and no SetUp here restores them. Tests therefore save
// under descriptions of their own, and one that needs a row untouched by the others resets it
// first.
class ClientesEdita : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_clientes_edita"; }
  void PrepararBanco() override {
    // Points the server's map service at the local gateway, so that addresses come from the answer
    // each test sets.
    plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
    dat.GravarTexto("MapLink", "Host", "127.0.0.1");
    dat.GravarTexto("MapLink", "Port", Gateway().Porta());
    dat.GravarTexto("MapLink", "TempoLimite", "4000");
    dat.Salvar();
    // Each row serves one case: 96731 holds the CNPJ that is refused as taken, 96732 a postal code
    // stored as bare digits, and 96734 and 96735 are customers with an outside key and no
    // position, which the search can offer.
    teste_cli::ExecutarLote(
        texto, {"INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CNPJ, TIPO_PESSOA, APAGADO) VALUES (96731, 1, "
                "'DOCUMENTO TOMADO', '11.444.777/0001-61', 'J', 'F')",
                "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CEP, TIPO_PESSOA, APAGADO) VALUES (96732, 1, "
                "'CEP SEM PONTOS', '01310100', 'J', 'F')",
                "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, CHAVEESTRANGEIRA, "
                "TIPO_PESSOA, APAGADO) VALUES (96734, 1, 20001, 'VINDO DE FORA', 'K96734', 'J', 'F')",
                "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, CHAVEESTRANGEIRA, "
                "TIPO_PESSOA, APAGADO) VALUES (96735, 1, 20001, 'AINDA DE FORA', 'K96735', 'J', 'F')"});
    // A user type holding only the reference list: it reads customers, not the outside-key check.
    auto tipo = teste_cli::ComandosTipoUsuario(96733, "SO REFERENCIAS", 2);
    tipo.push_back(
        "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (96733, 9) MATCHING "
        "(CODIGOTIPOUSUARIO, CODIGOPERFIL)");
    // The user comes last because it refers to user type 96733, which the commands before it
    // create.
    tipo.push_back(teste_cli::ComandoUsuario(96733, "SOREF", 96733));
    teste_cli::ExecutarLote(texto, tipo);
  }
  // The editor as the list opens it, loaded and shown.
  std::unique_ptr<TfrmClientesEdita> Abrir(int codigo, int modo) {
    // The code and the mode are set before the load, which depends on them. Code 0 with mode 0
    // gives a new customer; 96732 with mode 2 opens that one for viewing.
    auto d = std::make_unique<TfrmClientesEdita>(nullptr);
    d->SetCodigo(codigo);
    d->SetModo(modo);
    d->CarregarDados();
    d->show();
    return d;
  }
};
TESTE_CLI_COMPARTILHADA(ClientesEdita);

TEST_F(ClientesEdita, DocumentoInvalidoOuTomadoNaoGrava) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // 111.111.111-11 satisfies the check digit arithmetic (54 x 10 and 65 x 10 both leave 1 when
  // divided by 11), so repeated digits need a refusal of their own. The second document differs
  // from a valid CNPJ in its last digit, and the third is valid but held by customer 96731.
  const struct {
    bool juridica;
    const char* documento;
    const char* mensagem;
  } casos[] = {
      {false, "111.111.111-11", "CPF informado não é válido"},
      {true, "11.444.777/0001-62", "CNPJ informado não é valido"},
      {true, "11.444.777/0001-61", "Já existe um cadastro com este CNPJ."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.documento);
    // Each case gets a new editor, so nothing typed or refused in one reaches the next.
    auto d = Abrir(0, 0);
    ASSERT_GT(d->cmbTipoClientes->count(), 0);
    d->edtDescricao->setText("DOCUMENTO NOVO");
    (c.juridica ? d->rbJuridica : d->rbFisica)->setChecked(true);
    d->cmbTipoClientes->setCurrentIndex(0);
    d->edtCNPJ->setText(c.documento);
    TRespondedor r;
    d->actGravarExecute();
    // Comparing the whole list shows that the save stops at the first problem, with a single box.
    EXPECT_EQ(r.Textos(), QStringList{c.mensagem});
    EXPECT_FALSE(d->Salvou);
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CLIENTES WHERE DESCRICAO = 'DOCUMENTO NOVO'"), "0");
}

TEST_F(ClientesEdita, SemPontoDeRoteirizacaoGravaAPosicao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The order of the list's editor: shown first, then the load its constructor queued.
  auto d = std::make_unique<TfrmClientesEdita>(nullptr);
  d->SetModo(0);
  d->show();
  d->CarregarDados();
  d->edtDescricao->setText("ROTEIRO NA POSICAO");
  d->cmbTipoClientes->setCurrentIndex(0);
  // The position is written into the record itself, in micro-degrees, and the routing fields are
  // left alone so that the save has to fill them.
  d->qryClientes().DefinirValor("LATITUDE", tabelas::Valor(-23550520LL));
  d->qryClientes().DefinirValor("LONGITUDE", tabelas::Valor(-46633334LL));
  TRespondedor r;
  d->actGravarExecute();
  EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  EXPECT_TRUE(d->Salvou);
  // The routing point repeats the position. The J was not chosen by the test: it is the kind of
  // person a new customer starts with.
  EXPECT_EQ(Texto("SELECT LATITUDE_ROTERIZACAO || '/' || LONGITUDE_ROTERIZACAO || '/' || TIPO_PESSOA || '/' || "
                  "CODIGOEMPRESA FROM CLIENTES WHERE DESCRICAO = 'ROTEIRO NA POSICAO'"),
            "-23550520/-46633334/J/1");
}

TEST_F(ClientesEdita, FalhaDaVerificacaoDaChaveEstrangeiraParaAGravacao) {
  // SOREF may read customers but lacks the right to the outside key check, so the check itself
  // fails. A failed check must stop the save just as a duplicate key would.
  ASSERT_TRUE(Iniciar("SOREF"));
  auto d = Abrir(0, 0);
  ASSERT_GT(d->cmbTipoClientes->count(), 0);
  d->edtDescricao->setText("CHAVE SEM VERIFICAR");
  d->cmbTipoClientes->setCurrentIndex(0);
  d->EdtChaveEstrangeira->setText("CHV96733");
  TRespondedor r;
  d->actGravarExecute();
  ASSERT_EQ(r.Textos().size(), 1);
  // The wording comes from the failure, so the test asks just that the user is told something.
  EXPECT_FALSE(r.Textos()[0].isEmpty());
  EXPECT_FALSE(d->Salvou);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CLIENTES WHERE DESCRICAO = 'CHAVE SEM VERIFICAR'"), "0");
}

TEST_F(ClientesEdita, NoPontoDoMapaComOEnderecoDoServicoEORaioEscolhido) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The second answer has a range, 120-130, for the house number and no postal code. Both columns
  // stay null, shown as a dash by COALESCE, without which one null would make the whole joined
  // text null.
  const struct {
    const char* descricao;
    const char* resposta;
    const char* gravado;
  } casos[] = {
      {"NO MAPA", "e:AV PAULISTA,n:1578,c:01310-100,ci:SAO PAULO,es:SP,b:BELA VISTA",
       "AV PAULISTA/1578/01.310-100/SAO PAULO/SP/-23550520/-46633334/-23550520/-46633334/100"},
      {"NO MAPA FAIXA", "e:AV PAULISTA,n:120-130,c:,ci:SAO PAULO,es:SP,b:BELA VISTA",
       "AV PAULISTA/-/-/SAO PAULO/SP/-23550520/-46633334/-23550520/-46633334/100"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.descricao);
    Gateway().Responder(c.resposta);
    TfrmClientesEdita d(nullptr);
    // The degrees are rounded to micro-degrees: -23.5505196 is -23550519.6 and becomes -23550520,
    // and -46.63333375 becomes -46633334. Cutting the fraction would give one unit less in each.
    d.MapaInserirCliente(-23.5505196, -46.63333375);
    d.show();
    ASSERT_GT(d.cmbTipoClientes->count(), 0);
    EXPECT_TRUE(d.cbxRaio->isEnabled());
    d.edtDescricao->setText(c.descricao);
    d.cmbTipoClientes->setCurrentIndex(0);
    d.cbxRaio->setCurrentText("100");
    TRespondedor r;
    d.actGravarExecute();
    EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
    EXPECT_EQ(
        Texto(std::string("SELECT ENDERECO || '/' || COALESCE(NUMERO, '-') || '/' || COALESCE(CEP, '-') || '/' || "
                          "CIDADE || '/' || UF || '/' || LATITUDE || '/' || LONGITUDE || '/' || "
                          "LATITUDE_ROTERIZACAO || '/' || LONGITUDE_ROTERIZACAO || '/' || RAIO FROM CLIENTES "
                          "WHERE DESCRICAO = '") +
              c.descricao + "'"),
        c.gravado);
  }
}

TEST_F(ClientesEdita, RegistradoNaFabrica) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The factory finds the class by its name in text, so a form left unregistered would show up at
  // run time and not in compilation. The form is created without a parent, so the pointer here
  // owns it.
  std::unique_ptr<cliente::TfrmFormSkin> f(cliente::TfrmFormSkinMDI::Criar("TfrmClientesEdita", nullptr));
  EXPECT_NE(qobject_cast<TfrmClientesEdita*>(f.get()), nullptr);
}

TEST_F(ClientesEdita, CepMostradoComPontosEVisualizacaoNaoGrava) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  {
    auto d = Abrir(96732, 2);
    EXPECT_EQ(d->edtCEP->text(), "01.310-100");
    EXPECT_FALSE(d->edtCEP->isEnabled());
    d->close();
  }
  // The dots belong to the display: after the view closes, the column still holds the eight bare
  // digits.
  EXPECT_EQ(Texto("SELECT CEP FROM CLIENTES WHERE CODIGO = 96732"), "01310100");
}

TEST_F(ClientesEdita, AreaEscolhidaGravadaComOCodigoDoNovoCliente) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto d = Abrir(0, 0);
  d->edtDescricao->setText("COM AREA");
  d->cmbTipoClientes->setCurrentIndex(0);
  teste_cadastros::NoEditor<cliente::TfrmClienteAreas> areas([](cliente::TfrmClienteAreas& a) {
    a.AlternarSelecao(0);
    a.btnSalvarClick();
  });
  // The area is chosen while the customer is still new, so the editor has to keep the choice until
  // the save gives the customer a code. The query below uses that code, which is why the save is
  // asserted first.
  d->btnSelecionarArea->click();
  ASSERT_EQ(areas.vezes, 1);
  const int setor = d->CodigoSetor(), macro = d->CodigoMacroSetor();
  EXPECT_TRUE(setor != 0 || macro != 0);
  TRespondedor r;
  d->actGravarExecute();
  ASSERT_TRUE(d->Salvou) << r.Textos().join("|").toStdString();
  EXPECT_EQ(Texto("SELECT CODIGOSETOR || '/' || CODIGOMACROSETOR FROM CLIENTES_AREAS WHERE APAGADO = 'F' AND "
                  "CODIGOCLIENTE = " +
                  std::to_string(d->Codigo)),
            std::to_string(setor) + "/" + std::to_string(macro));
}

TEST_F(ClientesEdita, PesquisarLevaOPontoAoClienteEscolhido) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  Gateway().Responder("e:AV PAULISTA,n:1578,c:01310-100,ci:SAO PAULO,es:SP,b:BELA VISTA");
  TfrmClientesEdita d(nullptr);
  d.MapaInserirCliente(-23.5505196, -46.63333375);
  d.btnPesquisar->setVisible(true);
  d.show();
  teste_cadastros::NoEditor<cliente::TfrmClienteBusca> busca([](cliente::TfrmClienteBusca& b) {
    // The filter is the outside key of customer 96734, which leaves that customer as the one to
    // confirm.
    b.edtFiltro->setText("K96734");
    b.FiltrarClientes();
    b.btnOkClick();
  });
  d.btnPesquisar->click();
  ASSERT_EQ(busca.vezes, 1);
  EXPECT_EQ(d.Codigo, 96734);
  EXPECT_EQ(d.edtDescricao->text(), "VINDO DE FORA");
  // Counted after the search and compared after the save: an equal number shows that the chosen
  // customer was updated and no new one was inserted.
  const std::string antes = Texto("SELECT COUNT(*) FROM CLIENTES");
  TRespondedor r;
  d.actGravarExecute();
  EXPECT_TRUE(d.Salvou) << r.Textos().join("|").toStdString();
  EXPECT_EQ(Texto("SELECT LATITUDE || '/' || LONGITUDE || '/' || LATITUDE_ROTERIZACAO || '/' || LONGITUDE_ROTERIZACAO "
                  "FROM CLIENTES WHERE CODIGO = 96734"),
            "-23550520/-46633334/-23550520/-46633334");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CLIENTES"), antes);
}

// The search through its grid: a click on a column title sorts the list by it, ascending; a
// click on the first column shown of a row selects that customer, marked there, and OK takes it.
TEST_F(ClientesEdita, PesquisarPelaGradeComCliqueNaMarcaETituloOrdenando) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The search lists customers without a position: another test may have placed this one.
  Executar("UPDATE CLIENTES SET LATITUDE = 0, LONGITUDE = 0 WHERE CODIGO = 96734");
  Gateway().Responder("e:AV PAULISTA,n:1578,c:01310-100,ci:SAO PAULO,es:SP,b:BELA VISTA");
  TfrmClientesEdita d(nullptr);
  d.MapaInserirCliente(-23.5505196, -46.63333375);
  d.btnPesquisar->setVisible(true);
  d.show();
  teste_cadastros::NoEditor<cliente::TfrmClienteBusca> busca([](cliente::TfrmClienteBusca& b) {
    QTableView& g = *b.grdClientes;
    auto& t = b.qryClientes();
    // Two rows at least, since a row other than the chosen one is clicked further down.
    ASSERT_GE(g.model()->rowCount(), 2);
    const int descricao = ColunaDoCampo(g, t, "DESCRICAO"), chave = ColunaDoCampo(g, t, "CHAVEESTRANGEIRA");
    ASSERT_GE(descricao, 0);
    ASSERT_GE(chave, 0);
    ClicarTitulo(g, chave);
    // Fatal because front() on an empty order is undefined.
    ASSERT_FALSE(t.Ordenacao().empty());
    EXPECT_EQ(t.Ordenacao().front().Campo, "CHAVEESTRANGEIRA");
    EXPECT_FALSE(t.Ordenacao().front().Descendente);
    QStringList chaves;
    // The keys are read from the grid as displayed, so the comparison with a sorted copy checks
    // what the user sees and not just the order the table reports.
    for (int l = 0; l < g.model()->rowCount(); ++l) chaves << g.model()->index(l, chave).data().toString();
    QStringList ordenadas = chaves;
    ordenadas.sort();
    EXPECT_EQ(chaves, ordenadas);
    // The row is looked up after the sorting, because the title click has moved it.
    const int linha = static_cast<int>(chaves.indexOf("K96734"));
    ASSERT_GE(linha, 0);
    EXPECT_TRUE(Marcadas(g).empty());
    ClicarCelula(g, linha, PrimeiraVisivel(g));
    ASSERT_TRUE(b.Selecionado());
    EXPECT_EQ(b.Selecionado()->Codigo, 96734);
    EXPECT_EQ(Marcadas(g), std::vector<int>{linha});
    // A click elsewhere in the row does not select.
    ClicarCelula(g, linha == 0 ? 1 : 0, descricao);
    EXPECT_EQ(b.Selecionado()->Codigo, 96734);
    b.btnOk->click();
  });
  d.btnPesquisar->click();
  ASSERT_EQ(busca.vezes, 1);
  EXPECT_EQ(d.Codigo, 96734);
  EXPECT_EQ(d.edtDescricao->text(), "VINDO DE FORA");
}

// The area dialog through its grid: a click on a row's mark selects it and shows the mark there
// (a second click clears it); the description title switches the order both ways.
TEST_F(ClientesEdita, AreaPelaGradeComMarcaEOrdemPeloTitulo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto d = Abrir(0, 0);
  int64_t escolhido = 0;
  teste_cadastros::NoEditor<cliente::TfrmClienteAreas> areas([&](cliente::TfrmClienteAreas& a) {
    QTableView& g = *a.grdAreas;
    ASSERT_GE(g.model()->rowCount(), 2);
    const int marca = PrimeiraVisivel(g);
    // Inside this lambda the name texto hides the fixture's member of the same name.
    auto texto = [&](int l) {
      return g.model()->index(l, ColunaDoCampo(g, a.cdsInterface(), "DESCRICAO")).data().toString();
    };
    EXPECT_EQ(g.model()->index(0, marca).data().toString(), "");  // a mark, not "F"
    // The list opens already ordered by description, so the first click on the title turns it
    // round and brings the last row to the top; the second click restores it.
    const QString primeira = texto(0), ultima = texto(g.model()->rowCount() - 1);
    ClicarTitulo(g, ColunaDoCampo(g, a.cdsInterface(), "DESCRICAO"));
    EXPECT_EQ(texto(0), ultima);
    ClicarTitulo(g, ColunaDoCampo(g, a.cdsInterface(), "DESCRICAO"));
    EXPECT_EQ(texto(0), primeira);
    ClicarCelula(g, 1, marca);
    EXPECT_EQ(Marcadas(g), std::vector<int>{1});
    ClicarCelula(g, 1, marca);
    EXPECT_TRUE(Marcadas(g).empty());
    // Clearing the mark has to clear the choice as well, so the selection is compared with a
    // freshly constructed one.
    EXPECT_EQ(a.Selecao(), cliente::TSelecaoArea{});
    ClicarCelula(g, 1, marca);
    // Taken before the dialog is saved and closed, to be compared with what the editor holds
    // afterwards.
    escolhido = a.Selecao().MacroSetor;
    a.btnSalvarClick();
  });
  d->btnSelecionarArea->click();
  ASSERT_EQ(areas.vezes, 1);
  EXPECT_NE(escolhido, 0);
  EXPECT_EQ(d->CodigoMacroSetor(), escolhido);
}

// The screens that create a customer at a map point may show "Pesquisar": its list opens under
// their rights too (this user holds only the reference list's).
TEST_F(ClientesEdita, BuscaDoPesquisarAbreComODireitoDasReferencias) {
  ASSERT_TRUE(Iniciar("SOREF"));
  tabelas::Tabela busca("ClienteBusca.Clientes", cliente::FonteCadastros());
  ASSERT_NO_THROW(busca.Abrir());
  // Customer 96735 is used because no test here gives it a position, while 96734 may have received
  // one and so left the search's list.
  EXPECT_TRUE(busca.Localizar("CODIGO", {tabelas::Valor(96735LL)}));
}

}  // namespace

int main(int argc, char** argv) {
  // Set before the application object exists, since the platform is chosen in its constructor; a
  // value already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
