// Partners end to end: CentralFrota's program block with the real main window against the
// process's shared PonteCliente on the demonstration database (loopback, Qt offscreen): the
// legal and natural persons' lists by partner type, the editor's document, name and contact
// checks and what it stores, the guard that sends a company without types to the types' list,
// and the lookup frame choosing a partner by the beginning of its name on a test host.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "cliente/base/unFrameLookUp.h"
#include "cliente/planejamento/parceiros/unParceirosBrowse.h"
#include "cliente/planejamento/parceiros/unParceirosEdita.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"

namespace {

using namespace teste_cli;
using cliente::TfrmBusca;
using cliente::TfrmParceirosBrowse;
using cliente::TfrmParceirosEdita;
using tabelas::Valor;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// While alive, runs `acao` on each partner editor that becomes the active modal window, once
// it has loaded its record.
class NoEditor {
public:
  explicit NoEditor(std::function<void(TfrmParceirosEdita&)> acao) : acao_(std::move(acao)) {
    vigia_.setInterval(5);
    QObject::connect(&vigia_, &QTimer::timeout, [this] {
      auto* e = qobject_cast<TfrmParceirosEdita*>(QApplication::activeModalWidget());
      if (!e || !e->isVisible() || e->property("visto").toBool() || !e->tbl_Parceiros().Ativa()) return;
      e->setProperty("visto", true);
      ++vezes;
      acao_(*e);
    });
    vigia_.start();
  }
  int vezes = 0;

private:
  std::function<void(TfrmParceirosEdita&)> acao_;
  QTimer vigia_;
};

// The 500 natural persons the lookup frame searches: "JO..." among others, one with a quote.
constexpr int kPrimeiroLookup = 9500;
constexpr int kTotalLookup = 500;

class Parceiros : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_parceiros"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    NucleoPrograma::SetUp();
    if (HasFatalFailure()) return;
    teste_cli::ExecutarLote(texto, {"DELETE FROM PARCEIROS WHERE DESCRICAO STARTING WITH 'TESTE '",
                                    "UPDATE TIPOS_PARCEIROS SET APAGADO = 'F' WHERE CODIGO IN (20001, 9001)",
                                    "DELETE FROM USUARIOS_FORMULARIOS WHERE NOME_FORMULARIO LIKE 'frmPessoa%'"});
  }
  void PrepararBanco() override {
    // The demonstration company as a customer company: the lists get their menu item's code, so
    // the buttons follow the functionalities below it.
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    // A natural-person type that is no driver's, and another company's partner.
    Executar(
        "UPDATE OR INSERT INTO TIPOS_PARCEIROS (CODIGO, DESCRICAO, TIPO_PESSOA, CODIGOEMPRESA, MOTORISTA, APAGADO) "
        "VALUES (9001, 'AJUDANTE', 'F', 1, 'F', 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO TIPOS_PARCEIROS (CODIGO, DESCRICAO, TIPO_PESSOA, CODIGOEMPRESA, MOTORISTA, APAGADO) "
        "VALUES (9002, 'OUTRA', 'J', 2, 'F', 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGO_TIPO_PARCEIRO, CNPJ, CODIGOEMPRESA, CONTATO, "
        "APAGADO) VALUES (9499, 'ALHEIO', 9002, '11.222.333/0001-81', 2, 'X', 'F') MATCHING (CODIGO)");
    Executar(fmt::format(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {}) DO BEGIN "
        "UPDATE OR INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGO_TIPO_PARCEIRO, CODIGOEMPRESA, CONTATO, APAGADO) "
        "VALUES ({} + :I, DECODE(MOD(:I, 5), 0, 'JOSE ', 1, 'JOANA ', 2, 'MARIA ', 3, 'AJO ', 'PEDRO ') || "
        "LPAD(:I, 3, '0'), 9001, 1, 'C', 'F') MATCHING (CODIGO); I = I + 1; END END",
        kTotalLookup - 1, kPrimeiroLookup));
    Executar(fmt::format(
        "UPDATE OR INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGO_TIPO_PARCEIRO, CODIGOEMPRESA, CONTATO, APAGADO) "
        "VALUES ({}, 'JO''AO', 9001, 1, 'C', 'F') MATCHING (CODIGO)",
        kPrimeiroLookup + kTotalLookup - 1));
  }
  TfrmParceirosBrowse* AbrirLista(const char* item, const char* formulario) {
    QAction* acao = programa.Principal->Item(item);
    EXPECT_TRUE(acao && acao->isEnabled()) << item;
    if (!acao) return nullptr;
    acao->trigger();
    TfrmParceirosBrowse* lista = nullptr;
    Aguardar([&] {
      lista = qobject_cast<TfrmParceirosBrowse*>(programa.Principal->Formulario(formulario));
      return lista && lista->tblLista().Ativa() && !lista->TipoPessoa().isEmpty();
    });
    return lista;
  }
  TfrmParceirosBrowse* Juridicas() { return AbrirLista("CadastrodePessoasJuridicas1", "frmPessoaJuridicaBrowse"); }
  TfrmParceirosBrowse* Fisicas() { return AbrirLista("CadastrodePessoasFsica1", "frmPessoaFisicaBrowse"); }
  static QStringList Abas(TfrmParceirosBrowse* l) {
    QStringList r;
    for (int i = 0; i < l->tcParceiros->count(); ++i) r << l->tcParceiros->tabText(i);
    return r;
  }
  static QStringList Nomes(TfrmParceirosBrowse* l) {
    QStringList r;
    auto& t = l->tblLista();
    for (int n = 1; n <= t.QuantidadeRegistros(); ++n)
      r << QString::fromStdString(t.ValorNaLinha(n, t.IndiceCampo("DESCRICAO")).ComoTexto());
    return r;
  }
};
TESTE_CLI_COMPARTILHADA(Parceiros);

TEST_F(Parceiros, PessoasJuridicasUmaAbaPorTipoComCNPJ) {
  ASSERT_TRUE(Iniciar());
  auto* lista = Juridicas();
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->windowTitle(), "Cadastro de Pessoas Jurídicas");
  EXPECT_EQ(lista->TipoPessoa(), "J");
  // The company's legal-person types only (not another company's), by description.
  EXPECT_EQ(Abas(lista), (QStringList{"FORNECEDOR", "PRESTADOR DE SERVICO"}));
  EXPECT_EQ(lista->tcParceiros->tabData(0).toInt(), 20003);
  EXPECT_EQ(cliente::TipoParceiroSessao(), 20003);
  EXPECT_EQ(Nomes(lista), (QStringList{"PNEUS E PECAS PAULISTA"}));
  const int cnpj = lista->Modelo().Coluna("CNPJ");
  EXPECT_EQ(lista->Modelo().headerData(cnpj, Qt::Horizontal).toString(), "CNPJ");
  // Sorted by name descending, the order stays across a tab change.
  lista->tblLista().OrdenarPor("DESCRICAO", true);
  lista->tcParceiros->setCurrentIndex(1);
  EXPECT_EQ(cliente::TipoParceiroSessao(), 20002);
  EXPECT_EQ(Nomes(lista), (QStringList{"OFICINA DIESEL SUL", "LIMPEZA URBANA NORTE"}));
}

TEST_F(Parceiros, EditorDePessoaJuridicaConfereDocumentoNomeEContato) {
  ASSERT_TRUE(Iniciar());
  auto* lista = Juridicas();
  ASSERT_TRUE(lista);
  TRespondedor respondedor;
  {
    NoEditor editor([&](TfrmParceirosEdita& e) {
      EXPECT_EQ(e.TipoPessoa(), "J");
      EXPECT_EQ(e.TipoParceiro(), 20003);
      EXPECT_EQ(e.PrimeiroCampo(), e.edtRazaoSocial);
      EXPECT_FALSE(e.edtRazaoSocial->isHidden());
      EXPECT_TRUE(e.edtApelido->isHidden());
      // Letters never reach the document edit.
      e.edtCNPJ->setFocus();
      e.edtCNPJ->setCursorPosition(0);
      QTest::keyClicks(e.edtCNPJ, "ab1122233300018");  // 13 digits
      EXPECT_EQ(e.edtCNPJ->text(), "11.222.333/0001-8");
      QTest::keyClicks(e.edtNome, "TESTE ALFA");
      e.actGravarExecute();
      EXPECT_TRUE(Aguardar([&] { return e.focusWidget() == e.edtCNPJ; }));
      // The right digits pass; the blank contact does not.
      e.edtCNPJ->setText("11.222.333/0001-81");
      e.actGravarExecute();
      EXPECT_TRUE(Aguardar([&] { return e.focusWidget() == e.edtContato; }));
      QTest::keyClicks(e.edtContato, "ANA");
      e.edtCEP->setFocus();
      e.edtCEP->setCursorPosition(0);
      QTest::keyClicks(e.edtCEP, "01310100");
      e.actGravarExecute();
    });
    lista->actNovo->trigger();
    EXPECT_EQ(editor.vezes, 1);
  }
  EXPECT_EQ(respondedor.Textos(),
            (QStringList{"CNPJ informado não é valido", "É necessário preencher o campo \"Contato\""}));
  EXPECT_EQ(
      Texto(
          "SELECT CNPJ || ':' || CODIGOEMPRESA || ':' || CODIGO_TIPO_PARCEIRO || ':' || CONTATO || ':' || ENDERECO_CEP FROM "
          "PARCEIROS WHERE DESCRICAO = 'TESTE ALFA'"),
      "11.222.333/0001-81:1:20003:ANA:01.310-100");
  // The reopened list shows it under its tab.
  EXPECT_TRUE(Nomes(lista).contains("TESTE ALFA"));

  // An empty document and one in other punctuation pass; the blank name is refused first.
  for (const char* documento : {"", "11222333/000181"}) {
    NoEditor outro([&](TfrmParceirosEdita& e) {
      e.edtCNPJ->setText(documento);
      QTest::keyClicks(e.edtContato, "BIA");
      e.actGravarExecute();
      EXPECT_TRUE(Aguardar([&] { return e.focusWidget() == e.edtNome; }));
      QTest::keyClicks(e.edtNome, QString("TESTE DOC %1").arg(std::strlen(documento)));
      e.actGravarExecute();
    });
    lista->actNovo->trigger();
    EXPECT_EQ(outro.vezes, 1);
  }
  EXPECT_EQ(respondedor.Textos().mid(2),
            (QStringList{"O campo \"Nome\" deve ser preenchido", "O campo \"Nome\" deve ser preenchido"}));
  EXPECT_EQ(Texto("SELECT COALESCE(CNPJ, '<vazio>') FROM PARCEIROS WHERE DESCRICAO STARTING WITH 'TESTE DOC' "
                  "ORDER BY DESCRICAO"),
            "<vazio>,11.222.333/0001-81");
}

TEST_F(Parceiros, MotoristaMostraApelidoECPFErradoSoTomaOFoco) {
  ASSERT_TRUE(Iniciar());
  auto* lista = Fisicas();
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->windowTitle(), "Cadastro de Pessoas Físicas");
  EXPECT_EQ(Abas(lista), (QStringList{"AJUDANTE", "MOTORISTA"}));
  EXPECT_EQ(lista->Modelo().headerData(lista->Modelo().Coluna("CNPJ"), Qt::Horizontal).toString(), "CPF");
  lista->tcParceiros->setCurrentIndex(1);
  EXPECT_EQ(lista->tblLista().QuantidadeRegistros(), 20);  // the demonstration drivers
  TRespondedor respondedor;
  NoEditor editor([&](TfrmParceirosEdita& e) {
    EXPECT_EQ(e.lblCNPJ->text(), "CPF:");
    EXPECT_TRUE(e.edtRazaoSocial->isHidden());
    EXPECT_FALSE(e.edtApelido->isHidden());
    EXPECT_FALSE(e.edtRG->isHidden());
    EXPECT_EQ(e.PrimeiroCampo(), e.edtApelido);
    EXPECT_TRUE(Aguardar([&] { return e.focusWidget() == e.edtApelido; }));
    QTest::keyClicks(e.edtApelido, "TST");
    QTest::keyClicks(e.edtNome, "TESTE MOTORISTA");
    QTest::keyClicks(e.edtContato, "ELE");
    e.edtCNPJ->setText("529.982.247-24");  // second check digit wrong
    e.actGravarExecute();
    EXPECT_TRUE(e.isVisible());
    EXPECT_TRUE(Aguardar([&] { return e.focusWidget() == e.edtCNPJ; }));
    e.edtCNPJ->setText("529.982.247-25");
    // A picture of the editor for a person to look at, when asked for.
    if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
      e.grab().save(destino + "/parceiro_editor.png");
    e.actGravarExecute();
  });
  lista->actNovo->trigger();
  EXPECT_EQ(editor.vezes, 1);
  EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("|").toStdString();
  EXPECT_EQ(Texto("SELECT CNPJ || ':' || APELIDO || ':' || CODIGO_TIPO_PARCEIRO FROM PARCEIROS WHERE DESCRICAO = "
                  "'TESTE MOTORISTA'"),
            "529.982.247-25:TST:20001");
}

TEST_F(Parceiros, EditorComTipoSemTipoPessoaLeOTipoEOutraEmpresaNaoAbre) {
  ASSERT_TRUE(Iniciar());
  TRespondedor respondedor;  // "abandon the changes?" of an editor left in edit
  // The travel-plan editor's driver lookup gives only the partner type.
  {
    TfrmParceirosEdita e(programa.Principal.get(), 20005, {QVariant(), 20001}, 1);
    e.setModal(false);
    e.show();
    ASSERT_TRUE(Aguardar([&] { return e.tbl_Parceiros().Ativa(); }));
    EXPECT_EQ(e.TipoPessoa(), "F");
    EXPECT_EQ(e.edtNome->text(), "PEDRO OLIVEIRA");
    EXPECT_FALSE(e.edtApelido->isHidden());
    e.reject();
  }
  // Another company's partner, named by its code: nothing to edit, nothing saved.
  {
    TfrmParceirosEdita e(programa.Principal.get(), 9499, {"J", 9002}, 1);
    e.setModal(false);
    e.show();
    ASSERT_TRUE(Aguardar([&] { return e.tbl_Parceiros().Ativa(); }));
    EXPECT_TRUE(e.tbl_Parceiros().Vazia());
    EXPECT_TRUE(e.edtNome->text().isEmpty());
    e.reject();
  }
  EXPECT_EQ(Texto("SELECT DESCRICAO || ':' || CODIGOEMPRESA FROM PARCEIROS WHERE CODIGO = 9499"), "ALHEIO:2");
}

TEST_F(Parceiros, SemTiposDePessoaFisicaAbreATelaDeTipos) {
  ASSERT_TRUE(Iniciar());
  teste_cli::ExecutarLote(texto, {"UPDATE TIPOS_PARCEIROS SET APAGADO = 'T' WHERE CODIGO IN (20001, 9001)"});
  TRespondedor respondedor;
  QAction* acao = programa.Principal->Item("CadastrodePessoasFsica1");
  ASSERT_TRUE(acao && acao->isEnabled());
  acao->trigger();
  EXPECT_TRUE(Aguardar([&] { return !respondedor.Textos().isEmpty(); }));
  EXPECT_EQ(respondedor.Textos().value(0), "É necessário cadastrar \"Tipos de Parceiros\" - Pessoa Física");
  EXPECT_EQ(programa.Principal->Formulario("frmPessoaFisicaBrowse"), nullptr);
}

// A host record (a plan's driver) over the live natural persons of the company.
class TfrmHospedeBusca : public QWidget {
public:
  TfrmHospedeBusca() : plano("Plano"), motoristas("Parceiros.Browse", cliente::ServicosListas().ObterFonte()) {
    auto* v = new QVBoxLayout(this);
    outro = new QLineEdit(this);
    bscMotorista = new TfrmBusca(this);
    v->addWidget(bscMotorista);
    v->addWidget(outro);
    tabelas::DefCampo codigo;
    codigo.Nome = "CODIGO";
    codigo.Tipo = tabelas::TipoCampo::Inteiro;
    tabelas::DefCampo motorista = codigo;
    motorista.Nome = "CODIGOMOTORISTA";
    plano.CriarLocal({codigo, motorista});
    plano.Acrescentar();
    plano.DefinirValor("CODIGO", 1);
    plano.DefinirValor("CODIGOMOTORISTA", kPrimeiroLookup);
    plano.Gravar();
    motoristas.DefinirParametro("TIPO_PESSOA", "F");
    bscMotorista->DataSource = &plano;
    bscMotorista->ListSource = &motoristas;
    bscMotorista->SetDataField("CODIGOMOTORISTA");
    bscMotorista->SetKeyField("CODIGO");
    bscMotorista->SetListField("DESCRICAO");
    QObject::connect(bscMotorista->actInserir, &QAction::triggered, [this] { ++insercoes; });
  }
  tabelas::Tabela plano, motoristas;
  TfrmBusca* bscMotorista;
  QLineEdit* outro;
  int insercoes = 0;
};

QStringList Resultado(TfrmBusca& b) {
  QStringList r;
  for (int i = 0; i < b.lbxResultado->count(); ++i) r << b.lbxResultado->item(i)->text();
  return r;
}

TEST_F(Parceiros, BuscaPorPrefixoEscolheEEscreveAChave) {
  ASSERT_TRUE(Iniciar());
  TfrmHospedeBusca host;
  host.show();
  host.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
  auto& b = *host.bscMotorista;
  b.Carregar(kPrimeiroLookup, true);
  EXPECT_EQ(b.edtDescricao->text(), "JOSE 000");
  EXPECT_EQ(b.height(), TfrmBusca::kAlturaRecolhido);
  EXPECT_FALSE(host.motoristas.Ativa());
  EXPECT_TRUE(b.actEditar->isEnabled());

  // Host in edit: typing clears the key; "JO" and Enter list the names starting with JO, sorted.
  host.plano.Editar();
  b.edtDescricao->setFocus();
  b.edtDescricao->clear();
  QTest::keyClicks(b.edtDescricao, "JO");
  EXPECT_TRUE(b.Digitado());
  EXPECT_TRUE(host.plano.ValorCampo("CODIGOMOTORISTA").Nulo());
  QTest::keyClick(b.edtDescricao, Qt::Key_Return);
  const QStringList achados = Resultado(b);
  // Every natural person of the company whose name starts with JO (the demonstration drivers'
  // JOAO and JOSE too, and JO'AO), never AJO.
  EXPECT_EQ(std::to_string(achados.size()),
            Texto("SELECT COUNT(*) FROM PARCEIROS P JOIN TIPOS_PARCEIROS T ON T.CODIGO = P.CODIGO_TIPO_PARCEIRO "
                  "WHERE P.APAGADO = 'F' AND P.CODIGOEMPRESA = 1 AND T.TIPO_PESSOA = 'F' AND P.DESCRICAO "
                  "STARTING WITH 'JO'"));
  EXPECT_GT(achados.size(), 200);
  for (const auto& n : achados) EXPECT_TRUE(n.startsWith("JO")) << n.toStdString();
  QStringList ordenados = achados;
  std::sort(ordenados.begin(), ordenados.end());
  EXPECT_EQ(achados, ordenados);
  EXPECT_EQ(b.lbxResultado->currentRow(), 0);
  EXPECT_EQ(b.height(), TfrmBusca::kAlturaExpandido);
  EXPECT_TRUE(b.lbxResultado->hasFocus());

  // Enter chooses: the key goes into the host, the frame collapses.
  b.lbxResultado->setCurrentRow(1);
  const QString escolhido = b.lbxResultado->currentItem()->text();
  QTest::keyClick(b.lbxResultado, Qt::Key_Return);
  EXPECT_EQ(b.edtDescricao->text(), escolhido);
  EXPECT_FALSE(host.plano.ValorCampo("CODIGOMOTORISTA").Nulo());
  EXPECT_EQ(QString::fromStdString(Texto("SELECT DESCRICAO FROM PARCEIROS WHERE CODIGO = " +
                                         std::to_string(host.plano.ValorCampo("CODIGOMOTORISTA").ComoInteiro()))),
            escolhido);
  EXPECT_FALSE(b.Digitado());
  EXPECT_EQ(b.height(), TfrmBusca::kAlturaRecolhido);

  // A quote is a letter of the name: only JO'AO.
  b.edtDescricao->selectAll();
  QTest::keyClicks(b.edtDescricao, "JO'");
  QTest::keyClick(b.edtDescricao, Qt::Key_Return);
  EXPECT_EQ(Resultado(b), (QStringList{"JO'AO"}));
  QTest::keyClick(b.lbxResultado, Qt::Key_Escape);
  EXPECT_EQ(b.height(), TfrmBusca::kAlturaRecolhido);

  // Typed and left without choosing: the key is null and the list is back.
  b.edtDescricao->setFocus();
  b.Carregar(kPrimeiroLookup, true);  // a load clears the typed flag, so typing counts again
  b.edtDescricao->selectAll();
  QTest::keyClicks(b.edtDescricao, "MAR");
  ASSERT_TRUE(b.Digitado());
  host.outro->setFocus();
  EXPECT_TRUE(Aguardar([&] { return b.Expandido(); }));
  EXPECT_TRUE(host.plano.ValorCampo("CODIGOMOTORISTA").Nulo());
  EXPECT_FALSE(Resultado(b).isEmpty());

  // An empty text lists every row of the table.
  b.edtDescricao->clear();
  b.actFiltrarExecute();
  EXPECT_EQ(b.lbxResultado->count(), host.motoristas.QuantidadeRegistros());
  EXPECT_GE(b.lbxResultado->count(), kTotalLookup);
}

TEST_F(Parceiros, BuscaDesabilitadaNaoPesquisaNemInsere) {
  ASSERT_TRUE(Iniciar());
  TfrmHospedeBusca host;
  host.show();
  auto& b = *host.bscMotorista;
  b.Carregar(kPrimeiroLookup, false);
  EXPECT_FALSE(b.edtDescricao->isEnabled());
  EXPECT_FALSE(b.actEditar->isEnabled());
  EXPECT_FALSE(b.actInserir->isEnabled());
  EXPECT_FALSE(b.actFiltrar->isEnabled());
  b.actInserir->trigger();
  b.actFiltrarExecute();
  EXPECT_EQ(host.insercoes, 0);
  EXPECT_EQ(b.lbxResultado->count(), 0);
  EXPECT_FALSE(b.Expandido());
  // Choosing without having typed changes only the text shown.
  b.Carregar(kPrimeiroLookup + 1, true);
  EXPECT_EQ(b.edtDescricao->text(), "JOANA 001");
  EXPECT_EQ(host.plano.ValorCampo("CODIGOMOTORISTA").ComoInteiro(), kPrimeiroLookup);
  // Key 0 finds no row and leaves the edit as it was.
  b.Carregar(0, true);
  EXPECT_EQ(b.edtDescricao->text(), "JOANA 001");
  EXPECT_FALSE(b.actEditar->isEnabled());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
