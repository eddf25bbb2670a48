// Collaborator groups against a real PonteCliente (demo seed, loopback, Qt offscreen): the save's
// checks in order before anything is sent, the areas moved by mode and filtered by macro-sector,
// a collaborator added and then cancelled in the wizard going back to the list, the wizard's
// choices written on the collaborator, and the service limit accepting only whole numbers >= 0.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "cliente/administracao/uListasConsulta.h"
#include "cliente/administracao/unGruposColaboradoresBrowse.h"
#include "cliente/administracao/unGruposColaboradoresConfig.h"
#include "cliente/administracao/unGruposColaboradoresEdita.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::TfrmGruposColaboradoresConfig;
using cliente::TfrmGruposColaboradoresEdita;

// Tests the collaborator group editor, from its text filter to the rows a save leaves in the
// database. AbrirNovo logs in and opens an empty group; a test then positions an available list
// with Localizar and calls the method that moves the current row to the chosen list. Adding a
// collaborator opens a wizard, which the tests drive through the ExecutarAssistente callback while
// AdicionarColaborador is still running. Gravar returns the messages of one save, and Texto reads
// the database directly to compare what was really stored. The last test leaves the forms aside
// and sends rows straight through the list services.
TEST(GruposColaboradoresFiltro, CadaPalavraDoTextoPrecisaEstarNaDescricao) {
  // Spaces and commas both separate words, and the words are joined with AND, so JOSE SILVA and
  // JOSE,SILVA give the same filter. Double quotes keep a phrase as one word, an apostrophe is
  // doubled for the SQL literal, and empty text gives no condition at all.
  const std::vector<std::pair<QString, std::string>> casos = {
      {"", ""},
      {"JOSE", R"(DESCRICAO LIKE '%JOSE%' ESCAPE '\')"},
      {"JOSE SILVA", R"(DESCRICAO LIKE '%JOSE%' ESCAPE '\' AND DESCRICAO LIKE '%SILVA%' ESCAPE '\')"},
      {"JOSE,SILVA", R"(DESCRICAO LIKE '%JOSE%' ESCAPE '\' AND DESCRICAO LIKE '%SILVA%' ESCAPE '\')"},
      {"\"DA SILVA\" O'NEIL", R"(DESCRICAO LIKE '%DA SILVA%' ESCAPE '\' AND DESCRICAO LIKE '%O''NEIL%' ESCAPE '\')"},
      // A user's wildcard is a letter.
      {"50%", R"(DESCRICAO LIKE '%50\%%' ESCAPE '\')"},
  };
  for (const auto& [texto, esperado] : casos)
    EXPECT_EQ(TfrmGruposColaboradoresEdita::FiltroPalavras(texto), esperado) << texto.toStdString();
}

// Company 1's macro-sectors with a sector each, two meeting points, three drivers (and a partner
// who is not one), two service types, an alarm pattern of the demonstration operation; a group of
// another company.
class GruposColaboradores : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_grupos_colaboradores"; }
  // Rows stored by one test can still be there for the next, so tests use the codes from 9300 up,
  // descriptions of their own, or counts compared with an earlier reading.
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    // The statements run in this order, with a row placed after the one its code refers to:
    // macro-sector 9300 before its sector 9302, partner type 9320 before partner 9322. Keep that
    // order when adding rows.
    for (
        const char* s : {
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9300, 1, 'MACRO NORTE', 'F')",
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9301, 1, 'MACRO SUL', 'F')",
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APAGADO) VALUES (9302, 9300, 'SETOR N1', 'F')",
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APAGADO) VALUES (9303, 9301, 'SETOR S1', 'F')",
            "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9310, 1, 'GARAGEM CENTRAL', 'F')",
            "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9311, 1, 'PATIO LESTE', 'F')",
            "INSERT INTO TIPOS_PARCEIROS (CODIGO, DESCRICAO, CODIGOEMPRESA, MOTORISTA, APAGADO) VALUES (9320, "
            "'MOTORISTA', 1, 'T', 'F')",
            "INSERT INTO TIPOS_PARCEIROS (CODIGO, DESCRICAO, CODIGOEMPRESA, MOTORISTA, APAGADO) VALUES (9321, "
            "'FORNECEDOR', 1, 'F', 'F')",
            "INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGO_TIPO_PARCEIRO, CODIGOEMPRESA, APELIDO, APAGADO) VALUES "
            "(9322, 'JOSE DA SILVA', 9320, 1, 'M01', 'F')",
            "INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGO_TIPO_PARCEIRO, CODIGOEMPRESA, APELIDO, APAGADO) VALUES "
            "(9323, 'MARIA SOUZA', 9320, 1, 'M02', 'F')",
            "INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGO_TIPO_PARCEIRO, CODIGOEMPRESA, APELIDO, APAGADO) VALUES "
            "(9324, 'JOSE SOUZA', 9320, 1, 'M03', 'F')",
            "INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGO_TIPO_PARCEIRO, CODIGOEMPRESA, APELIDO, APAGADO) VALUES "
            "(9325, 'PECAS LTDA', 9321, 1, 'F01', 'F')",
            "INSERT INTO TIPOS_SERVICO (CODIGO_TIPO_SERVICO, DESCRICAO) VALUES (9330, 'COLETA DOMICILIAR')",
            "INSERT INTO TIPOS_SERVICO (CODIGO_TIPO_SERVICO, DESCRICAO) VALUES (9331, 'VARRICAO')",
            "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, CODIGOOPERACOES, APAGADO) "
            "VALUES (9340, 'PADRAO COLETA', 1, 1, 'T', 1, 'F')",
            "INSERT INTO GRUPOSCOLABORADORES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9350, 'TURNO A', 1, 'F')",
            "INSERT INTO GRUPOSCOLABORADORES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9351, 'OUTRA', 2, 'F')",
        })
      Executar(s);
  }
  // The forms are destroyed while the services and the session they were opened on still exist. A
  // test that opened neither form just resets null pointers.
  void TearDown() override {
    editor.reset();
    lista.reset();
    cliente::ServicosListas() = {};
    Nucleo::TearDown();
  }
  // Code and mode are set before show. The wait names only the drivers' list, yet the tests
  // position the macro-sector and meeting point lists right after this call, so all of them must
  // be ready by then.
  void AbrirNovo() {
    ASSERT_TRUE(EntrarComo("ADMIN"));
    cliente::ConectarListas(*dm);
    editor = std::make_unique<TfrmGruposColaboradoresEdita>(nullptr);
    editor->SetCodigo(0);
    editor->SetModo(0);
    editor->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return editor->qryMotoristasDisponiveis().Ativa(); }));
  }
  // The boxes the save shows.
  QStringList Gravar() {
    // A new collector for each save: the list returned holds only this save's messages, and an
    // empty one means that no box was shown.
    teste_cliente::TRespondedor respondedor;
    editor->actGravarExecute();
    return respondedor.Textos();
  }
  // Reads the database and not the form, without filtering by company or APAGADO, so 0 means that
  // no row at all was stored under this description.
  int Grupos(const std::string& descricao) {
    return std::stoi(Texto("SELECT COUNT(*) FROM GRUPOSCOLABORADORES WHERE DESCRICAO = '" + descricao + "'"));
  }

  // Null until AbrirNovo runs; the tests that only need the list or the services never create it.
  std::unique_ptr<TfrmGruposColaboradoresEdita> editor;
  std::unique_ptr<cliente::TfrmGruposColaboradoresBrowse> lista;
};
TESTE_CLI_COMPARTILHADA(GruposColaboradores);

TEST_F(GruposColaboradores, ListaSoOsGruposDaEmpresaDoUsuario) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  cliente::ConectarListas(*dm);
  lista = std::make_unique<cliente::TfrmGruposColaboradoresBrowse>(nullptr);
  lista->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return lista->tblLista().Ativa(); }));
  EXPECT_EQ(lista->windowTitle(), "Grupos de Colaboradores");
  // Group 9350 belongs to company 1, the one ADMIN enters, and 9351 to company 2.
  EXPECT_TRUE(lista->tblLista().Localizar("CODIGO", {9350}));
  EXPECT_FALSE(lista->tblLista().Localizar("CODIGO", {9351}));
}

// Each check stops the save in its order, on its page, before anything reaches the server.
TEST_F(GruposColaboradores, GravarConfereDescricaoAreaEPontoDeEncontroEmOrdem) {
  ASSERT_NO_FATAL_FAILURE(AbrirNovo());
  EXPECT_EQ(editor->windowTitle(), "Cadastro de Grupos de Colaboradores");
  // The area and the meeting point are missing too, yet only one message comes: the first failed
  // check ends the save.
  EXPECT_EQ(Gravar(), QStringList{"O campo \"Descrição\" deve ser preenchido."});
  editor->edtDescricao->setText("TURNO NOVO");
  // Leaves the areas page on purpose, so that finding page 0 after the save proves the failed
  // check brought the user back to it.
  editor->pgcPontos->setCurrentIndex(1);
  EXPECT_EQ(Gravar(), QStringList{"Insira um setor ou macro setor antes de salvar!"});
  EXPECT_EQ(editor->pgcPontos->currentIndex(), 0);
  // A macro-sector chosen, still no meeting point.
  ASSERT_TRUE(editor->qryMacroSetoresDisponiveis().Localizar("CODIGO", {9300}));
  // Adds the row on which the Localizar above left the list, which is why that search is an
  // ASSERT.
  editor->AdicionarArea();
  EXPECT_EQ(Gravar(), QStringList{"Insira um ponto de encontro antes de salvar!"});
  EXPECT_EQ(editor->pgcPontos->currentIndex(), 1);
  EXPECT_NE(editor->result(), QDialog::Accepted);
  EXPECT_EQ(Grupos("TURNO NOVO"), 0);
}

TEST_F(GruposColaboradores, AreasSeguemOModoEOFiltroDeMacroSetor) {
  ASSERT_NO_FATAL_FAILURE(AbrirNovo());
  EXPECT_TRUE(editor->ModoMacroSetor());
  // The button names the mode it switches to, not the current one: it reads Setores while
  // macro-sectors are shown.
  EXPECT_EQ(editor->btnAlternarSetorMacroSetor->text(), "Setores");
  EXPECT_TRUE(editor->cbxMacroSetores->isHidden());
  ASSERT_TRUE(editor->qryMacroSetoresDisponiveis().Localizar("CODIGO", {9300}));
  editor->AdicionarArea();
  // A chosen area leaves the available list, so it cannot be picked twice.
  EXPECT_FALSE(editor->qryMacroSetoresDisponiveis().Localizar("CODIGO", {9300}));
  editor->btnAlternarSetorMacroSetorClick();
  EXPECT_EQ(editor->btnAlternarSetorMacroSetor->text(), "Macro Setores");
  EXPECT_FALSE(editor->cbxMacroSetores->isHidden());
  // Filtering by MACRO SUL leaves only its sector; "Todos" shows every one again.
  editor->cbxMacroSetores->setCurrentIndex(editor->cbxMacroSetores->findText("MACRO SUL"));
  // Setting the index in code does not stand for the user closing the box, so the handler that
  // applies the filter is called by hand.
  editor->cbxMacroSetoresCloseUp();
  EXPECT_TRUE(editor->qrySetoresDisponiveis().Localizar("CODIGO", {9303}));
  EXPECT_FALSE(editor->qrySetoresDisponiveis().Localizar("CODIGO", {9302}));
  ASSERT_TRUE(editor->qrySetoresDisponiveis().Localizar("CODIGO", {9303}));
  editor->AdicionarArea();
  editor->cbxMacroSetores->setCurrentIndex(0);
  editor->cbxMacroSetoresCloseUp();
  EXPECT_TRUE(editor->qrySetoresDisponiveis().Localizar("CODIGO", {9302}));
  auto& areas = editor->qryAreasSelecionadas();
  ASSERT_TRUE(areas.Localizar("CODIGOSETOR", {9303}));
  EXPECT_EQ(areas.ValorCampo("TIPO_AREA").ComoTexto(), "Setor");
  // A sector's row also carries its macro-sector, here 9301 for sector 9303. A search for a
  // macro-sector's own row therefore needs TIPO_AREA as well, as the one below does.
  EXPECT_EQ(areas.ValorCampo("CODIGOMACROSETOR").ComoInteiro(), 9301);
  // Moving the macro-sector back switches to its mode and returns it to its list.
  ASSERT_TRUE(areas.Localizar("CODIGOMACROSETOR;TIPO_AREA", {9300, "MacroSetor"}));
  editor->RemoverArea();
  EXPECT_TRUE(editor->ModoMacroSetor());
  EXPECT_TRUE(editor->qryMacroSetoresDisponiveis().Localizar("CODIGO", {9300}));
  // Two areas were chosen, macro-sector 9300 and sector 9303; only the sector remains.
  EXPECT_EQ(areas.QuantidadeRegistros(), 1);
}

TEST_F(GruposColaboradores, ColaboradorAdicionadoECanceladoNoAssistenteVoltaParaALista) {
  ASSERT_NO_FATAL_FAILURE(AbrirNovo());
  // Taken before anything moves, to show at the end that the cancelled driver came back exactly
  // once.
  const int disponiveis = editor->qryMotoristasDisponiveis().QuantidadeRegistros();
  ASSERT_TRUE(editor->qryPontosDisponiveis().Localizar("CODIGO", {9310}));
  // The meeting point comes first because a collaborator is added under a point.
  editor->AdicionarPonto();
  ASSERT_EQ(editor->qryPontosSelecionados().QuantidadeRegistros(), 1);
  // Only drivers are offered.
  EXPECT_FALSE(editor->qryMotoristasDisponiveis().Localizar("CODIGO", {9325}));
  ASSERT_TRUE(editor->qryMotoristasDisponiveis().Localizar("CODIGO", {9322}));
  int abertos = 0;
  // Takes the place of the user at the wizard. AdicionarColaborador calls it and goes by the
  // dialog result it returns, so the expectations inside run only if the wizard is opened; the
  // counter confirms that it was, once.
  editor->ExecutarAssistente = [&](TfrmGruposColaboradoresConfig& a) {
    ++abertos;
    // While the wizard is open he is the point's collaborator.
    EXPECT_EQ(editor->qryMotoristasSelecionados().QuantidadeRegistros(), 1);
    a.btnCancelar->click();
    return a.result();
  };
  EXPECT_FALSE(editor->AdicionarColaborador());
  EXPECT_EQ(abertos, 1);
  EXPECT_TRUE(editor->qryMotoristasSelecionados().Vazia());
  EXPECT_TRUE(editor->qryMotoristasDisponiveis().Localizar("CODIGO", {9322}));
  EXPECT_EQ(editor->qryMotoristasDisponiveis().QuantidadeRegistros(), disponiveis);
}

// Confirmed: the wizard's operation and pattern are written on him; without a pattern clicked
// the wizard stays open.
TEST_F(GruposColaboradores, AssistenteConfirmadoGravaOperacaoEPadraoNoColaborador) {
  ASSERT_NO_FATAL_FAILURE(AbrirNovo());
  ASSERT_TRUE(editor->qryPontosDisponiveis().Localizar("CODIGO", {9311}));
  editor->AdicionarPonto();
  ASSERT_TRUE(editor->qryMotoristasDisponiveis().Localizar("CODIGO", {9323}));
  // The pages come in a fixed order: operation, alarm pattern, services, days off. The button to
  // go back is hidden on the first, and the one to save appears on the last in place of the one to
  // advance.
  editor->ExecutarAssistente = [&](TfrmGruposColaboradoresConfig& a) {
    EXPECT_EQ(a.windowTitle(), "Escolha a Operação");
    EXPECT_TRUE(a.btnVoltar->isHidden());
    EXPECT_TRUE(a.btnSalvar->isHidden());
    EXPECT_TRUE(a.qryListaOperacoes().Localizar("CODIGO", {1}));
    a.EscolherOperacao();
    a.actAvancarExecute();
    EXPECT_EQ(a.windowTitle(), "Escolha o Padrão de Alarmes");
    // Only positions the list on the pattern. Until EscolherAlarme is called nothing is chosen,
    // which is what makes the first save fail.
    EXPECT_TRUE(a.qryAlarmes().Localizar("CODIGO", {9340}));
    // Two steps: from the patterns over the services page to the days off. Advancing does not
    // demand a pattern; the save does.
    a.actAvancarExecute();
    a.actAvancarExecute();
    EXPECT_EQ(a.windowTitle(), "Escolha os Dias de Folga");
    EXPECT_TRUE(a.btnAvancar->isHidden());
    EXPECT_FALSE(a.btnSalvar->isHidden());
    {
      // Its own block, so that this collector is gone before the second save and holds just the
      // one message.
      teste_cliente::TRespondedor respondedor;
      a.btnSalvarClick();
      EXPECT_EQ(respondedor.Textos(), QStringList{"Você deve escolher um padrão de alarmes"});
    }
    EXPECT_NE(a.result(), QDialog::Accepted);
    // The pattern list kept its position on 9340, so the choice can be made from the last page
    // without going back.
    a.EscolherAlarme();
    a.btnSalvarClick();
    return a.result();
  };
  EXPECT_TRUE(editor->AdicionarColaborador());
  auto& m = editor->qryMotoristasSelecionados();
  ASSERT_EQ(m.QuantidadeRegistros(), 1);
  // CODIGOREFERENCIA holds the partner's code, here driver 9323, and not the meeting point's,
  // which is 9311.
  EXPECT_EQ(m.ValorCampo("CODIGOREFERENCIA").ComoInteiro(), 9323);
  EXPECT_EQ(m.ValorCampo("CODIGOOPERACAO").ComoInteiro(), 1);
  EXPECT_EQ(m.ValorCampo("CODIGOALARME").ComoInteiro(), 9340);
  EXPECT_FALSE(editor->qryMotoristasDisponiveis().Localizar("CODIGO", {9323}));
}

TEST_F(GruposColaboradores, LimiteDeAtendimentosSoInteiroMaiorOuIgualAZero) {
  ASSERT_NO_FATAL_FAILURE(AbrirNovo());
  ASSERT_TRUE(editor->qryPontosDisponiveis().Localizar("CODIGO", {9310}));
  editor->AdicionarPonto();
  ASSERT_TRUE(editor->qryMotoristasDisponiveis().Localizar("CODIGO", {9324}));
  editor->ExecutarAssistente = [&](TfrmGruposColaboradoresConfig& a) {
    // Neither an operation nor a pattern is chosen on the way: both pages let the user advance
    // without one.
    a.actAvancarExecute();
    a.actAvancarExecute();
    EXPECT_EQ(a.windowTitle(), "Escolha os Serviços");
    // The service lists belong to the editor, and the wizard moves rows between them, so both can
    // be watched from here.
    auto& disponiveis = editor->qryServicosDisponiveis();
    auto& escolhidos = editor->qryServicosSelecionados();
    // This fixture's two service types and the demonstration's "COLETA DE VOLUMOSOS" and
    // "ATENDIMENTO TECNICO".
    EXPECT_EQ(disponiveis.QuantidadeRegistros(), 4);
    // The accepted value must stay last: once added, type 9330 leaves the available list and the
    // Localizar that starts each round would fail.
    const std::vector<std::pair<QString, bool>> casos = {{"-1", false}, {"x", false}, {"1.5", false}, {"0", true}};
    for (const auto& [texto, aceito] : casos) {
      EXPECT_TRUE(disponiveis.Localizar("CODIGO", {9330})) << texto.toStdString();
      // Answers the wizard's question for the limit with the raw text of the case, which the
      // wizard itself has to check.
      a.PerguntarAtendimentos = [texto] { return texto; };
      teste_cliente::TRespondedor respondedor;
      a.btnAdicionarServicoClick();
      EXPECT_EQ(respondedor.Textos(),
                aceito ? QStringList{} : QStringList{"Informe um número inteiro, maior ou igual a zero!"})
          << texto.toStdString();
      EXPECT_EQ(escolhidos.QuantidadeRegistros(), aceito ? 1 : 0) << texto.toStdString();
    }
    EXPECT_TRUE(escolhidos.Localizar("CODIGOSERVICO", {9330}));
    EXPECT_EQ(escolhidos.ValorCampo("NR_ATENDIMENTOS").ComoInteiro(), 0);
    EXPECT_EQ(escolhidos.ValorCampo("DESCRICAO").ComoTexto(), "COLETA DOMICILIAR");
    // The refused answers moved nothing: of the four types offered at first, only the accepted one
    // is gone.
    EXPECT_EQ(disponiveis.QuantidadeRegistros(), 3);
    a.btnCancelar->click();
    return a.result();
  };
  // The result is of no interest here, since the wizard is cancelled and the checks are made in
  // the callback.
  editor->AdicionarColaborador();
}

}  // namespace

namespace {

// The whole group travels in one save: its row with the session's company, the area, the point,
// the collaborator with his operation and pattern, his service limit and his day off.
TEST_F(GruposColaboradores, GrupoCompletoGravadoNumaSoVez) {
  ASSERT_NO_FATAL_FAILURE(AbrirNovo());
  editor->edtDescricao->setText("TURNO COMPLETO");
  ASSERT_TRUE(editor->qryMacroSetoresDisponiveis().Localizar("CODIGO", {9301}));
  editor->AdicionarArea();
  ASSERT_TRUE(editor->qryPontosDisponiveis().Localizar("CODIGO", {9311}));
  editor->AdicionarPonto();
  ASSERT_TRUE(editor->qryMotoristasDisponiveis().Localizar("CODIGO", {9322}));
  // Fills each page before leaving it: operation 1, pattern 9340, a limit of 3 for service 9331,
  // and 25 December as the day off.
  editor->ExecutarAssistente = [&](TfrmGruposColaboradoresConfig& a) {
    EXPECT_TRUE(a.qryListaOperacoes().Localizar("CODIGO", {1}));
    a.EscolherOperacao();
    a.actAvancarExecute();
    EXPECT_TRUE(a.qryAlarmes().Localizar("CODIGO", {9340}));
    a.EscolherAlarme();
    a.actAvancarExecute();
    EXPECT_TRUE(editor->qryServicosDisponiveis().Localizar("CODIGO", {9331}));
    a.PerguntarAtendimentos = [] { return QString("3"); };
    a.btnAdicionarServicoClick();
    a.actAvancarExecute();
    a.edtData->setDate(QDate(2026, 12, 25));
    a.btnAdicionarFolgaClick();
    a.btnSalvarClick();
    return a.result();
  };
  ASSERT_TRUE(editor->AdicionarColaborador());
  EXPECT_EQ(Gravar(), QStringList{});
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  // The code is not known to the test beforehand, so it is found by the description, which no
  // other test may save.
  const std::string grupo = Texto("SELECT CODIGO FROM GRUPOSCOLABORADORES WHERE DESCRICAO = 'TURNO COMPLETO'");
  // The test never set a company: the 1 is that of the session.
  EXPECT_EQ(Texto("SELECT CODIGOEMPRESA || '|' || APAGADO FROM GRUPOSCOLABORADORES WHERE CODIGO = " + grupo), "1|F");
  EXPECT_EQ(Texto("SELECT CODIGOMACROSETOR || '|' || TIPO_AREA || '|' || DESCRICAO FROM GRUPOSCOLABORADORES_AREAS "
                  "WHERE CODIGOGRUPO = " +
                  grupo),
            "9301|MacroSetor|MACRO SUL");
  // Inner joins go from the meeting point to the collaborator and on to his service and day off,
  // so one missing row at any level would leave no result. M01 is the partner's APELIDO, stored as
  // MATRICULA.
  EXPECT_EQ(Texto("SELECT M.CODIGOREFERENCIA || '|' || M.MATRICULA || '|' || M.CODIGOOPERACAO || '|' || "
                  "M.CODIGOALARME || '|' || S.CODIGOSERVICO || '|' || S.NR_ATENDIMENTOS || '|' || "
                  "EXTRACT(DAY FROM F.DATA) || '/' || EXTRACT(MONTH FROM F.DATA) FROM GRUPOSCOLABORADORES_ENCONTRO E "
                  "JOIN GRUPOSCOLABORADORES_MOTORISTA M ON M.CODIGOENCONTRO = E.CODIGO "
                  "JOIN GRUPOSCOLABORADORES_MOT_SERV S ON S.CODIGOMOTORISTA = M.CODIGO "
                  "JOIN GRUPOSCOLABORADORES_MOT_FOLGA F ON F.CODIGOMOTORISTA = M.CODIGO WHERE E.CODIGOREFERENCIA = "
                  "9311 AND E.CODIGOGRUPO = " +
                  grupo),
            "9322|M01|1|9340|9331|3|25/12");
}

}  // namespace

namespace {

// Another company's group is neither read nor given rows, whatever the client sends.
TEST_F(GruposColaboradores, GrupoDeOutraEmpresaNaoELidoNemRecebeAreas) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  cliente::ConectarListas(*dm);
  // Opens the tables directly, without the editor, so that only the server's own checks stand
  // between the client and the other company's group.
  tabelas::Tabela grupo("GruposColaboradores.Edita", cliente::FonteListas());
  grupo.DefinirParametro("CODIGO", 9351);
  grupo.Abrir();
  EXPECT_TRUE(grupo.Vazia());
  tabelas::Tabela areas("GruposColaboradores.AreasSelecionadas", cliente::FonteListas());
  areas.DefinirParametro("CODIGOGRUPO", 9351);
  areas.Abrir();
  EXPECT_TRUE(areas.Vazia());
  areas.Acrescentar();
  // A provisional negative code for a row not yet stored; the second attempt uses -2.
  areas.DefinirValor("CODIGO", -1);
  areas.DefinirValor("CODIGOGRUPO", 9351);
  areas.DefinirValor("CODIGOMACROSETOR", 9300);
  areas.DefinirValor("TIPO_AREA", "MacroSetor");
  areas.DefinirValor("DESCRICAO", "MACRO NORTE");
  // Posts the row only in the local table. Nothing is sent until AplicarAtualizacoes, so that is
  // where the refusal must appear.
  areas.Gravar();
  // The server is shared with the suite's other tests: only the two groups' rows are counted.
  const std::string nossas = "SELECT COUNT(*) FROM GRUPOSCOLABORADORES_AREAS WHERE CODIGOGRUPO = 9350";
  // Read before the refused attempt, so a row wrongly stored under 9350 by that attempt would also
  // upset the final count.
  const std::string antes = Texto(nossas);
  EXPECT_ANY_THROW(areas.AplicarAtualizacoes());
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GRUPOSCOLABORADORES_AREAS WHERE CODIGOGRUPO = 9351"), "0");
  // The same row under the company's own group is stored.
  areas.CancelarAlteracoes();
  // The refused row had to be cancelled first, or it would still be pending and go along with this
  // one.
  areas.Acrescentar();
  areas.DefinirValor("CODIGO", -2);
  // The table was opened for 9351 and still is; the group written in the row is what differs from
  // the refused attempt.
  areas.DefinirValor("CODIGOGRUPO", 9350);
  areas.DefinirValor("CODIGOMACROSETOR", 9300);
  areas.DefinirValor("TIPO_AREA", "MacroSetor");
  areas.DefinirValor("DESCRICAO", "MACRO NORTE");
  areas.Gravar();
  EXPECT_NO_THROW(areas.AplicarAtualizacoes());
  EXPECT_EQ(std::stoi(Texto(nossas)), std::stoi(antes) + 1);
}

}  // namespace
