// The flag screen end to end against PonteCliente on the demonstration database (loopback, Qt
// offscreen): in technology mode the catalogue is built (positions 01, 0101, 010101, niche names
// unique, free vector positions per niche and level) and a flag a company uses is not deleted; in
// company mode flags are enabled in bold and "&Cancelar" undoes only what the screen changed; in
// status mode the level rule holds and equipment flags enter the equipment list. The server gives
// every company's assignments only to administrators of the operating company.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "cliente/comum/uCadastrosComum.h"
#include "cliente/comum/unFlags.h"
#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/suporte/mensageria.h"

namespace {

using namespace teste_cli;
using cliente::TfrmFlags;
using tabelas::Valor;
using teste_cliente::TRespondedor;

// Takes a callback that is handed the open dialog, and counts its runs in `vezes`. The object has
// to be in scope when the code under test opens the dialog, so each test declares it just before
// that call.
template <class E>
using NoDialogo = teste_cadastros::NoEditor<E>;

// Plain widget passed to the screen as its owner; the tests give it a different object name for
// each mode. Declare it before the screen: locals are destroyed in reverse order, so the
// `unique_ptr` releases the screen while its owner still exists.
struct TDono {
  explicit TDono(const char* nome) { w.setObjectName(nome); }
  QWidget w;
};

// Fixture that puts the same small catalogue back before each test, so a test may save, delete or
// enable flags without affecting the next one. Technologies 9101 to 9103 belong to it: 9101 starts
// empty, 9102 holds the tree and 9103 a single outside flag.
class Flags : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_flags"; }
  void SetUp() override {
    Nucleo::SetUp();
    // A fatal assertion inside the base `SetUp` returns only from that function, so it has to be
    // checked here before the database is touched.
    if (HasFatalFailure()) return;
    // The order matters. The link tables are emptied first because their subqueries find the flags
    // through FLAGS_TECNOLOGIA; with that table emptied first they would match nothing and leave
    // the links behind. The flags come next, and the links to them last.
    std::vector<std::string> sql = {
        "DELETE FROM FLAGS_EMPRESAS WHERE CODIGO_FLAG IN (SELECT CODIGO FROM FLAGS_TECNOLOGIA WHERE "
        "CODIGO_TECNOLOGIA IN (9101, 9102, 9103))",
        "DELETE FROM FLAGS_OPERACAO WHERE CODIGO_FLAG IN (SELECT CODIGO FROM FLAGS_TECNOLOGIA WHERE "
        "CODIGO_TECNOLOGIA IN (9101, 9102, 9103))",
        "DELETE FROM FLAGS_STATUS WHERE CODIGO_FLAG IN (SELECT CODIGO FROM FLAGS_TECNOLOGIA WHERE "
        "CODIGO_TECNOLOGIA IN (9101, 9102, 9103))",
        "DELETE FROM FLAGS_TECNOLOGIA WHERE CODIGO_TECNOLOGIA IN (9101, 9102, 9103)",
        "UPDATE OR INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO) VALUES (9101, 1, "
        "'STATUS TESTE') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, ATIVA, APAGADO) VALUES (9001, 'PARCEIRA', 'T', 'F') "
        "MATCHING (CODIGO)",
        // A company DEMO manages.
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, ATIVA, APAGADO, CODIGOINSTANCIA) VALUES (9002, "
        "'GERIDA', 'T', 'F', 1) MATCHING (CODIGO)",
    };
    // Technology 9102: niche 01 with four flags of levels 0, 1, 3 and an equipment flag of level 1;
    // niche 02 with three general flags at vector positions 1, 2 and 5.
    const struct {
      int Codigo;
      // Two digits for each depth of the tree: "010102" is flag 02 of subgroup 01 in niche 01.
      const char* Posicao;
      const char* Descricao;
      // A `Nivel` of -1 means the row has no level, as for niches and subgroups, and is written as
      // NULL.
      int Vetor, Nivel;
      const char* Equipamento;
    } catalogo[] = {{9200, "01", "NICHO UM", 0, -1, "F"},   {9210, "0101", "SUB UM", 0, -1, "F"},
                    {9201, "010101", "F0", 9, 0, "F"},      {9202, "010102", "F1", 10, 1, "F"},
                    {9203, "010103", "F3", 1, 3, "F"},      {9204, "010104", "FEQ", 11, 1, "T"},
                    {9220, "02", "NICHO DOIS", 0, -1, "F"}, {9230, "0201", "SUB DOIS", 0, -1, "F"},
                    {9211, "020101", "G1", 1, 3, "F"},      {9212, "020102", "G2", 2, 3, "F"},
                    {9213, "020103", "G5", 5, 3, "F"}};
    // The level goes into the statement without quotes, so "NULL" arrives as the SQL keyword and
    // not as a text.
    for (const auto& c : catalogo)
      sql.push_back(
          fmt::format("INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, "
                      "POSICAO_VETOR, TIPO, NIVEL, FLAG_EQUIPAMENTO, APAGADO) VALUES ({}, 9102, '{}', '{}', "
                      "{}, 0, {}, '{}', 'F')",
                      c.Codigo, c.Descricao, c.Posicao, c.Vetor,
                      c.Nivel < 0 ? std::string("NULL") : std::to_string(c.Nivel), c.Equipamento));
    // This flag lies outside technology 9102, so the company test can hold a change to it that the
    // screen must leave alone. Its code is also above the 9200 to 9299 range that the reading
    // tests filter on.
    sql.push_back(
        "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, POSICAO_VETOR, TIPO, "
        "NIVEL, FLAG_EQUIPAMENTO, APAGADO) VALUES (9301, 9103, 'OUTRA', '010101', 9, 0, 0, 'F', 'F')");
    // DEMO holds G1, the partner company G2; operation 1 holds the niche-01 flags; the status F1.
    sql.push_back(
        "INSERT INTO FLAGS_EMPRESAS (CODIGO, CODIGO_EMPRESA, CODIGO_FLAG, APAGADO) VALUES (9201, 1, 9211, 'F')");
    // Link codes and flag codes overlap: link 9202 joins company 9001 to flag 9212 (G2), while
    // flag 9202 is F1. Check which of the two a lookup uses.
    sql.push_back(
        "INSERT INTO FLAGS_EMPRESAS (CODIGO, CODIGO_EMPRESA, CODIGO_FLAG, APAGADO) VALUES (9202, 9001, 9212, 'F')");
    // Each link takes the code of its flag, hence `f` twice. Niche 02 gets no link to the
    // operation, which the status test relies on.
    for (int f : {9201, 9202, 9203, 9204})
      sql.push_back(fmt::format(
          "INSERT INTO FLAGS_OPERACAO (CODIGO, CODIGO_OPERACAO, CODIGO_FLAG, APAGADO) VALUES ({}, 1, {}, 'F')", f, f));
    // The status therefore starts with a level 1 flag, against which the level rule is tested.
    sql.push_back(
        "INSERT INTO FLAGS_STATUS (CODIGO, CODIGO_STATUS, CODIGO_FLAG, APAGADO) VALUES (9201, 9101, 9202, 'F')");
    teste_cli::ExecutarLote(texto, sql);
  }
  // Shows the screen for the technology and company modes, with the technology set before
  // `show()`. The wait is an EXPECT because the ASSERT macros cannot be used in a function that
  // returns a value; a timeout is reported and the test goes on.
  std::unique_ptr<TfrmFlags> Mostrar(QWidget* dono, tabelas::Tabela* liberacao, int tecnologia) {
    auto f = std::make_unique<TfrmFlags>(dono, liberacao);
    f->CodigoTecnologia = tecnologia;
    f->DescricaoTecnologia = "TEC TESTE";
    f->show();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return !f->Folhas().empty(); }));
    return f;
  }
  // Keeps the order of the list, so comparisons also check which position is offered first.
  static QStringList Itens(QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    return r;
  }
};
TESTE_CLI_COMPARTILHADA(Flags);

// Starts from an empty technology, where the root "00" is the only leaf, and builds one branch: a
// niche under "00" becomes 01, a subgroup under it 0101 and a flag under that 010101.
TEST_F(Flags, TecnologiaCriaPosicoesNuncaReusadasEVetoresLivres) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TDono dono("frmTecnologiaEdit");
  auto tela = Mostrar(&dono.w, nullptr, 9101);
  ASSERT_EQ(tela->Folhas().size(), 1u);
  ASSERT_TRUE(tela->Selecionar("00"));
  // Called directly in place of a right click; it sets which menu items are visible for the
  // selected leaf. The root offers a new niche but neither a subgroup nor a delete.
  ASSERT_TRUE(tela->pmFlagsPopup());
  EXPECT_TRUE(tela->miCadastrarNovoNicho->isVisible());
  EXPECT_FALSE(tela->miCadastrarSubGrupo->isVisible());
  EXPECT_FALSE(tela->miApagar->isVisible());
  TRespondedor respondedor;
  {
    // One callback answers both dialogs, so the niche and its subgroup get the same name. No
    // message follows, which shows that a subgroup may repeat its niche's name. The text is typed
    // in lower case and stored as "NICHO A".
    NoDialogo<cliente::TfrmFlagsDescricao> d([](cliente::TfrmFlagsDescricao& e) {
      QTest::keyClicks(e.edtDescricao, "nicho a");
      e.btnOKClick();
    });
    tela->CadastrarFolha(TfrmFlags::TTipoFolha::Nicho, "00");
    ASSERT_TRUE(tela->Selecionar("01"));
    tela->CadastrarFolha(TfrmFlags::TTipoFolha::SubGrupo, "01");
  }
  ASSERT_TRUE(tela->Selecionar("0101"));
  {
    // Presses OK three times in one dialog: without a description, without a type, and complete. A
    // refused OK keeps the dialog open, so `vezes` is still 1 afterwards.
    NoDialogo<cliente::TfrmFlagsEdit> d([](cliente::TfrmFlagsEdit& e) {
      EXPECT_EQ(e.cbxClassificacao->currentText(), "EQUIPAMENTO");
      EXPECT_EQ(e.cbxNivel->currentText(), "FUNÇÃO");
      EXPECT_EQ(e.cbxPosicao->currentText(), "9");
      e.btnOKClick();  // no description
      QTest::keyClicks(e.edtDescricao, "flag a");
      // No type chosen: refused, the dialog stays.
      const int tipo = e.cbxTipo->currentIndex();
      // Index -1 clears the choice; the earlier index was kept so that the last OK has a valid
      // type again.
      e.cbxTipo->setCurrentIndex(-1);
      e.btnOKClick();
      EXPECT_TRUE(e.isVisible());
      e.cbxTipo->setCurrentIndex(tipo);
      e.btnOKClick();
    });
    tela->CadastrarFolha(TfrmFlags::TTipoFolha::Flag, "0101");
    EXPECT_EQ(d.vezes, 1);
  }
  // A second niche of the same name is refused and the dialog stays until cancelled.
  ASSERT_TRUE(tela->Selecionar("00"));
  {
    // The callback has to cancel after the refusal, since the dialog stays open and
    // `CadastrarFolha` would not return.
    NoDialogo<cliente::TfrmFlagsDescricao> d([](cliente::TfrmFlagsDescricao& e) {
      e.edtDescricao->setText("NICHO A");
      e.btnOKClick();
      EXPECT_TRUE(e.isVisible());
      e.btnCancelar->click();
    });
    tela->CadastrarFolha(TfrmFlags::TTipoFolha::Nicho, "00");
  }
  // The messages gather over the whole test in order of appearance, so this also shows that the
  // accepted entries raised none.
  EXPECT_EQ(
      respondedor.Textos(),
      (QStringList{"O campo \"Descrição\" deve ser preenchido.", "O campo Tipo deve ser informado.",
                   "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente."}));
  ASSERT_TRUE(tela->Folha("010101"));
  // The leaf text is put together from the description, vector position, level and equipment mark.
  EXPECT_EQ(tela->Folha("010101")->No->text(0), "FLAG A » Posição: 9 - Nível: Função - Flag Equipamento: Sim");
  tela->trvFlags->expandAll();
  // A picture of the tree for a person to look at, when asked for.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    tela->grab().save(destino + "/flags_tecnologia.png");
  // Saved: the three rows reach the server.
  tela->actGravarExecute();
  // Reads the tables directly, not the screen's data. The inner query sorts the rows so that LIST
  // joins them in tree order.
  EXPECT_EQ(Texto("SELECT LIST(POSICAO_ARVORE || ':' || DESCRICAO, ',') FROM (SELECT POSICAO_ARVORE, DESCRICAO FROM "
                  "FLAGS_TECNOLOGIA WHERE CODIGO_TECNOLOGIA = 9101 ORDER BY POSICAO_ARVORE)"),
            "01:NICHO A,0101:NICHO A,010101:FLAG A");
}

TEST_F(Flags, TecnologiaOfereceVetoresLivresENaoApagaFlagEmUso) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  TDono dono("frmTecnologiaEdit");
  auto tela = Mostrar(&dono.w, nullptr, 9102);
  ASSERT_TRUE(tela->Selecionar("0201"));
  {
    NoDialogo<cliente::TfrmFlagsEdit> d([](cliente::TfrmFlagsEdit& e) {
      // Level 3 offers positions 1 to 8 less those taken in niche 02: G1, G2 and G5 hold 1, 2 and
      // 5, which leaves 3, 4, 6, 7 and 8.
      e.cbxNivel->setCurrentIndex(3);
      EXPECT_EQ(Itens(e.cbxPosicao), (QStringList{"3", "4", "6", "7", "8"}));
      // Changing the level refills the positions. The niche's flags are all of level 3, so none of
      // them takes one of these 24.
      e.cbxNivel->setCurrentIndex(1);
      EXPECT_EQ(e.cbxPosicao->count(), 24);
      e.btnCancelar->click();
    });
    tela->CadastrarFolha(TfrmFlags::TTipoFolha::Flag, "0201");
    EXPECT_EQ(d.vezes, 1);
  }
  // Editing a flag offers its own position first while its level stays.
  ASSERT_TRUE(tela->Selecionar("020102"));
  {
    NoDialogo<cliente::TfrmFlagsEdit> d([](cliente::TfrmFlagsEdit& e) {
      // G2 holds position 2, which a new flag would not be offered; here it comes first, followed
      // by the free 3.
      EXPECT_EQ(Itens(e.cbxPosicao).mid(0, 2), (QStringList{"2", "3"}));
      e.btnCancelar->click();
    });
    tela->miEditarClick();
  }
  // G1 is enabled for DEMO: confirmed, then refused with where it is used.
  ASSERT_TRUE(tela->Selecionar("020101"));
  ASSERT_TRUE(tela->pmFlagsPopup());
  TRespondedor respondedor;
  tela->miApagarClick();
  // Fatal, because the next lines index the list and an index out of range would stop the program.
  // The later checks use `value()`, which gives an empty string instead.
  ASSERT_EQ(respondedor.Textos().size(), 2);
  EXPECT_EQ(respondedor.Textos()[0], "Deseja apagar o registro: Flag ?\r");
  EXPECT_EQ(respondedor.Textos()[1], "O Flag G1 está sendo utilizada: \rEmpresa(s) : DEMO; \r\rNão é possível apagar!");
  // A refused delete must not leave the row marked in the data set, or the next save would carry
  // it out.
  EXPECT_FALSE(tela->qryFlags().TemAlteracoesPendentes());
  // A new subgroup (segment 02, after 01) with a flag goes with its flag in one step.
  ASSERT_TRUE(tela->Selecionar("02"));
  {
    NoDialogo<cliente::TfrmFlagsDescricao> d([](cliente::TfrmFlagsDescricao& e) {
      e.edtDescricao->setText("SUB NOVO");
      e.btnOKClick();
    });
    tela->CadastrarFolha(TfrmFlags::TTipoFolha::SubGrupo, "02");
  }
  ASSERT_TRUE(tela->Selecionar("0202"));
  {
    NoDialogo<cliente::TfrmFlagsEdit> d([](cliente::TfrmFlagsEdit& e) {
      EXPECT_EQ(e.cbxClassificacao->currentText(), "SERVIDOR");
      e.edtDescricao->setText("NOVA");
      e.btnOKClick();
    });
    tela->CadastrarFolha(TfrmFlags::TTipoFolha::Flag, "0202");
  }
  // Makes sure that the flag existed, so that its absence below is the work of the subgroup's
  // delete.
  ASSERT_TRUE(tela->Folha("020201"));
  ASSERT_TRUE(tela->Selecionar("0202"));
  ASSERT_TRUE(tela->pmFlagsPopup());
  tela->miApagarClick();
  // Entries 0 and 1 belong to G1. Deleting the unused subgroup adds only its question, entry 2;
  // the next delete adds its question as 3 and its refusal as 4.
  EXPECT_EQ(respondedor.Textos().value(2), "Deseja apagar o registro: SubGrupo ?\r");
  EXPECT_EQ(tela->Folha("0202"), nullptr);
  EXPECT_EQ(tela->Folha("020201"), nullptr);
  // A subgroup whose flags operations and statuses use is refused, naming them.
  ASSERT_TRUE(tela->Selecionar("0101"));
  ASSERT_TRUE(tela->pmFlagsPopup());
  tela->miApagarClick();
  EXPECT_TRUE(respondedor.Textos().value(4).contains("Operação(ões) : "))
      << respondedor.Textos().value(4).toStdString();
  EXPECT_TRUE(respondedor.Textos().value(4).contains("Status : STATUS TESTE; "));
  ASSERT_TRUE(tela->Folha("010102"));
  ASSERT_TRUE(tela->Folha("020101"));
}

// The screen works on a data set that its caller owns and may already have changed, so cancelling
// must undo the screen's own edits and not everything pending.
TEST_F(Flags, EmpresaNegritoECancelarDesfazSoOQueATelaMudou) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  tabelas::Tabela liberacao("Flags.Empresas", cliente::FonteCadastros());
  liberacao.DefinirParametro("CODIGO_EMPRESA", Valor(1));
  liberacao.Abrir();
  // An earlier change of the company editor, for another technology.
  liberacao.Acrescentar();
  liberacao.DefinirValor("CODIGO_EMPRESA", Valor(1));
  liberacao.DefinirValor("CODIGO_FLAG", Valor(9301));
  liberacao.DefinirValor("APAGADO", Valor("F"));
  // `Gravar` only posts the row to the local data set; it would reach the server with
  // `AplicarAtualizacoes`, which this test does not call.
  liberacao.Gravar();
  TDono dono("frmEmpresaEdita");
  auto tela = Mostrar(&dono.w, &liberacao, 9102);
  tela->CodigoEmpresa = 1;
  tela->CodigoVinculo = 1;
  ASSERT_TRUE(tela->Folha("020101"));
  // Company 1 holds G1 through link 9201 and has no link to F1, so just the first of the two
  // starts in bold.
  EXPECT_TRUE(tela->Folha("020101")->No->font(0).bold());
  EXPECT_FALSE(tela->Folha("010102")->No->font(0).bold());
  ASSERT_TRUE(tela->Selecionar("010102"));
  ASSERT_TRUE(tela->pmFlagsPopup());
  EXPECT_TRUE(tela->miHabilitar->isVisible());
  tela->miHabilitarClick();
  EXPECT_TRUE(tela->Folha("010102")->No->font(0).bold());
  ASSERT_TRUE(tela->Selecionar("020101"));
  tela->miDesabilitarClick();
  EXPECT_FALSE(tela->Folha("020101")->No->font(0).bold());
  tela->btnCancelarClick();
  // Returns "-" when there is no row, which tells a row that is gone from one that is merely
  // disabled, with APAGADO "T". The argument is a flag code, not a link code.
  auto apagado = [&](int flag) -> std::string {
    if (!liberacao.Localizar("CODIGO_FLAG", {Valor(flag)})) return "-";
    return liberacao.ValorCampo("APAGADO").ComoTexto();
  };
  EXPECT_EQ(apagado(9301), "F");  // kept
  EXPECT_EQ(apagado(9202), "-");  // the screen's new row is gone
  EXPECT_EQ(apagado(9211), "F");  // back as it was
}

TEST_F(Flags, StatusUmNivelPorStatusEListaDeEquipamentos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  tabelas::Tabela liberacao("Flags.Status", cliente::FonteCadastros());
  liberacao.DefinirParametro("CODIGO_STATUS", Valor(9101));
  liberacao.DefinirParametro("CODIGOOPERACAO", Valor(1));
  liberacao.Abrir();
  TDono dono("frmOperacoesStatusSetoresEdita");
  // Built here and not by `Mostrar`, because the operation, link and status codes are set before
  // the screen is shown.
  auto tela = std::make_unique<TfrmFlags>(&dono.w, &liberacao);
  tela->CodigoTecnologia = 9102;
  tela->DescricaoTecnologia = "STATUS TESTE";
  tela->CodigoOperacao = 1;
  tela->CodigoVinculo = 1;
  tela->CodigoStatus = 9101;
  tela->show();
  // Waits for one particular leaf, since the checks below need the operation's flags and not just
  // a tree with something in it.
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Folha("010104") != nullptr; }));
  // Only the operation's flags, each with its level.
  EXPECT_EQ(tela->Folha("020101"), nullptr);
  EXPECT_EQ(tela->Folha("010102")->No->text(0), "F1 » Campo");
  TRespondedor respondedor;
  // F0 has level 0 and the status already holds F1 of level 1, so enabling it is refused and no
  // row is added.
  ASSERT_TRUE(tela->Selecionar("010101"));
  tela->miHabilitarClick();
  EXPECT_EQ(respondedor.Textos(), QStringList{"Não é possível habilitar flags de diferentes níveis"});
  EXPECT_FALSE(liberacao.Localizar("CODIGO_FLAG", {Valor(9201)}));
  // F3 has level 3 and is accepted beside F1 of level 1: the refusal of mixed levels does not
  // extend to it.
  ASSERT_TRUE(tela->Selecionar("010103"));
  tela->miHabilitarClick();
  ASSERT_TRUE(liberacao.Localizar("CODIGO_FLAG", {Valor(9203)}));
  EXPECT_EQ(liberacao.ValorCampo("APAGADO").ComoTexto(), "F");
  // The equipment flag enters the list and leaves it when disabled again.
  ASSERT_TRUE(tela->Selecionar("010104"));
  tela->miHabilitarClick();
  // FEQ shares level 1 with F1, so the level rule lets it in, and its equipment mark adds it to
  // the list.
  ASSERT_EQ(tela->cdsFlagEquipamento().QuantidadeRegistros(), 1);
  EXPECT_EQ(tela->cdsFlagEquipamento().ValorCampo("CODIGOFLAG").ComoInteiro(), 9204);
  ASSERT_TRUE(tela->Selecionar("010104"));
  ASSERT_TRUE(tela->pmFlagsPopup());
  EXPECT_TRUE(tela->miDesabilitar->isVisible());
  tela->miDesabilitarClick();
  EXPECT_EQ(tela->cdsFlagEquipamento().QuantidadeRegistros(), 0);
  // Still only the refusal of F0; enabling F3 and FEQ and disabling FEQ raised no message.
  EXPECT_EQ(respondedor.Textos().size(), 1);
}

TEST_F(Flags, TodasAsEmpresasSoParaAdministradorDaOperadora) {
  ASSERT_TRUE(Iniciar("OPERADOR"));
  // `Empresa` 0 asks for all companies. `Aceito` tells whether opening the table should succeed,
  // and `Empresas` lists the company codes expected in the rows, joined by commas.
  struct TCaso {
    int Empresa, Todas;
    bool Aceito;
    const char* Empresas;
  };
  // All (even asking for TODAS): the session's company only; another company: refused.
  for (const TCaso c : {TCaso{0, 0, true, "1"}, TCaso{0, 1, true, "1"}, TCaso{9001, 0, false, ""}}) {
    SCOPED_TRACE(c.Empresa);
    tabelas::Tabela t("Flags.Empresas", cliente::FonteCadastros());
    t.DefinirParametro("CODIGO_EMPRESA", Valor(c.Empresa));
    t.DefinirParametro("TODAS", Valor(c.Todas));
    bool aceito = true;
    // The server's refusal reaches the client as an exception from `Abrir`, turned into a flag
    // here so that one loop can check both outcomes.
    try {
      t.Abrir();
    } catch (const std::exception&) {
      aceito = false;
    }
    ASSERT_EQ(aceito, c.Aceito);
    if (!aceito) continue;
    QStringList empresas;
    // Keeps only flags 9200 to 9299, so assignments from the demonstration data do not count. Of
    // the two seeded, G1 of company 1 must come back and G2 of company 9001 must not.
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      if (t.ValorCampo("CODIGO_FLAG").ComoInteiro() >= 9200 && t.ValorCampo("CODIGO_FLAG").ComoInteiro() < 9300)
        empresas << QString::number(t.ValorCampo("CODIGO_EMPRESA").ComoInteiro());
    EXPECT_EQ(empresas.join(",").toStdString(), c.Empresas);
  }
}

TEST_F(Flags, AdministradorDaOperadoraLeTodasAsEmpresas) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  tabelas::Tabela t("Flags.Empresas", cliente::FonteCadastros());
  t.DefinirParametro("CODIGO_EMPRESA", Valor(0));
  t.Abrir();
  QStringList empresas;
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    if (t.ValorCampo("CODIGO_FLAG").ComoInteiro() >= 9200 && t.ValorCampo("CODIGO_FLAG").ComoInteiro() < 9300)
      empresas << QString::number(t.ValorCampo("CODIGO_EMPRESA").ComoInteiro());
  // The same request that gives an operator "1" also brings G2's company 9001 here, without TODAS
  // being set.
  EXPECT_EQ(empresas.join(",").toStdString(), "1,9001");
}

// A company's flags are written for the session's company and the companies it manages; a row of
// another company is neither added nor changed (and the refusal logged).
TEST_F(Flags, FlagsGravadosSoParaEmpresasGeridas) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  struct TCaso {
    int Empresa;
    bool Aceito;
  };
  // Company 1 is the session's own, 9002 is managed through its CODIGOINSTANCIA of 1, and 9001 is
  // neither.
  for (const TCaso c : {TCaso{1, true}, TCaso{9002, true}, TCaso{9001, false}}) {
    SCOPED_TRACE(c.Empresa);
    // A new table for each case, so a refused row still pending does not go along with the next
    // one.
    tabelas::Tabela t("Flags.Empresas", cliente::FonteCadastros());
    t.DefinirParametro("CODIGO_EMPRESA", Valor(c.Empresa));
    t.Abrir();
    t.Acrescentar();
    t.DefinirValor("CODIGO_EMPRESA", Valor(c.Empresa));
    // The fixture gives G5 to no company, so the count below can come only from this insert.
    t.DefinirValor("CODIGO_FLAG", Valor(9213));
    t.DefinirValor("APAGADO", Valor("F"));
    // Outside the `try` on purpose: posting locally has to work even for company 9001, and the
    // refusal is expected from `AplicarAtualizacoes`.
    t.Gravar();
    bool aceito = true;
    try {
      t.AplicarAtualizacoes();
    } catch (const std::exception&) {
      aceito = false;
    }
    EXPECT_EQ(aceito, c.Aceito);
    EXPECT_EQ(Texto(fmt::format("SELECT COUNT(*) FROM FLAGS_EMPRESAS WHERE CODIGO_EMPRESA = {} AND CODIGO_FLAG = 9213",
                                c.Empresa)),
              c.Aceito ? "1" : "0");
  }
  EXPECT_TRUE(teste_msg::AguardarLog(pastaServidor / "Logs", "bp_FlagsEmpresas: empresa 9001 recusada"));
  // The row of the unmanaged company, made there, is not changed from here.
  tabelas::Tabela t("Flags.Empresas", cliente::FonteCadastros());
  // Code 0 lets the administrator read company 9001's row, so what is tested is the refusal to
  // write a row the session can see.
  t.DefinirParametro("CODIGO_EMPRESA", Valor(0));
  t.Abrir();
  ASSERT_TRUE(t.Localizar("CODIGO", {Valor(9202)}));
  t.Editar();
  t.DefinirValor("APAGADO", Valor("T"));
  t.Gravar();
  EXPECT_ANY_THROW(t.AplicarAtualizacoes());
  // Confirms in the database that the refused change left the row enabled.
  EXPECT_EQ(Texto("SELECT APAGADO FROM FLAGS_EMPRESAS WHERE CODIGO = 9202"), "F");
}

}  // namespace

// Has its own main because the widgets need a `QApplication` that outlives the whole test run.
int main(int argc, char** argv) {
  // Must come before the `QApplication`, which picks its platform plugin when it is built. A value
  // already in the environment is kept, so the tests can also be run on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
