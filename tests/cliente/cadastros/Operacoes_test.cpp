// The operations list end to end: CentralFrota's program block against the suite's PonteCliente
// on the demonstration database (loopback, Qt offscreen). The delete refuses an operation used by
// a control group (that message first) or holding sectors and marks a free one deleted; "Clonar"
// offers the visible operations only, checks its source, name and duplicates, couples the alarm
// patterns to the technology and lists the new operation after the server's copy.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uOperacaoDona.h"
#include "cliente/cadastros/operacao/unDialogosOperacao.h"
#include "cliente/cadastros/operacao/unOperacaoCalibradores.h"
#include "cliente/cadastros/operacao/unOperacoesBrowse.h"
#include "cliente/cadastros/operacao/unPeriodoBrowse.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/suporte/banco_sql.h"

namespace {

using cliente::TfrmClonagemOperacao;
using cliente::TfrmOperacoesBrowse;
using teste_cadastros::NoEditor;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Fixture operations of the demonstration company: one whose technology row a control group
// uses (and with a sector too), one with a sector only, a free one and a hidden one.
constexpr int kComGrupo = 7301, kComSetor = 7302, kLivre = 7303, kOculta = 7304;
// SetUp marks earlier rows with this exact name as deleted, and the clone test counts its live
// rows. It goes into SQL by plain concatenation, so it must hold no quote, and it must differ from
// the fixture descriptions or the clone would be refused as a duplicate.
constexpr const char* kClone = "COLETA CLONE OP73";

// The operation editor as the period screens see it: operation kLivre, on either period tab.
class OperacaoSubstituta : public QWidget, public cliente::IOperacaoDona {
public:
  OperacaoSubstituta() { setObjectName("frmOperacoesEdit"); }
  int CodigoOperacao() const override { return kLivre; }
  QString ModoVisualizacao() const override { return "R"; }
  bool SemPeriodoVisita() const override { return false; }
  // Chooses the kind of period a new editor saves: true gives TIPOPERIODO 'A', a visit period, and
  // false gives 'P', a service window.
  bool AbaPeriodosVisitas() const override { return visitas; }
  void RepintarAbaAtual() override {}
  void IrParaPeriodosVisitas() override {}
  // Public so that a test can switch tabs halfway. GoogleTest builds a new fixture object for each
  // test, so the change does not carry over to the next one.
  bool visitas = true;
};

class OperacoesTela : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_operacoes"; }
  // UPDATE OR INSERT with MATCHING (CODIGO) lets the batch run again over its own rows. Operations
  // come first because the later rows refer to them by code. 7301 gets both a control group and a
  // sector, which lets the delete test prove which refusal comes first. 'MANHA 73' runs from 06:00
  // to 12:00, hence DURACAO 0.25 of a day. The codes are literals here and must stay in step with
  // the constants above.
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {"UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, VISIVEL) VALUES (7301, "
         "'OP GRUPO 73', 1, 'F', 'T') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, VISIVEL) VALUES (7302, "
         "'OP SETOR 73', 1, 'F', 'T') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, VISIVEL, TEMPOPARADA) VALUES "
         "(7303, 'OP LIVRE 73', 1, 'F', 'T', '00:03:00') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, VISIVEL) VALUES (7304, "
         "'OP OCULTA 73', 1, 'F', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (7301, 7301, "
         "1) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOOPERACOES) VALUES (7301, 7301) MATCHING "
         "(CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO) VALUES (7301, 7301) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO) VALUES (7302, 7302) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, "
         "TIPOPERIODO, APAGADO) VALUES (7301, 'MANHA 73', TIMESTAMP '1899-12-30 06:00:00', TIME '12:00:00', 0.25, 1, "
         "7303, 'A', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
         "EXCLUSIVO, APAGADO) VALUES (7301, 'AGENDA 73', 1, 7303, 'A', 'F', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES_FAIXAVELOCIDADE (CODIGO, CODIGOOPERACAO, DESCRICAO, MINIMO, MAXIMO) VALUES "
         "(7301, 7303, 'LENTA 73', 0, 30) MATCHING (CODIGO)",
         // The server's keys for the copies continue after the fixture's codes.
         "ALTER SEQUENCE GEN_OPERACOES_ID RESTART WITH 7400", "ALTER SEQUENCE GEN_PERIODO RESTART WITH 7400"});
  }
  // Resets rows of OPERACOES only. Periods and calibrations saved by a test stay in the database,
  // so a new test should use descriptions of its own for them.
  void SetUp() override {
    Nucleo::SetUp();
    // A fatal failure inside the base SetUp returns from that function only. Without this check
    // the batch would run on a setup that has already failed.
    if (HasFatalFailure()) return;
    // Every test starts with the four operations live and no clone of them.
    teste_cli::ExecutarLote(texto,
                            {"UPDATE OPERACOES SET APAGADO = 'F' WHERE CODIGO BETWEEN 7301 AND 7304",
                             std::string("UPDATE OPERACOES SET APAGADO = 'T' WHERE DESCRICAO = '") + kClone + "'"});
  }
  // Counts through a connection of its own, so the tests check what really reached the database
  // and not the rows a screen holds in memory.
  int64_t Contar(const std::string& sql) {
    plataforma::bd::TBancoDados b(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
    // The qualification is needed: the member of the same name hides the namespace function.
    return teste::Contar(b, sql);
  }
  std::unique_ptr<TfrmOperacoesBrowse> Abrir() {
    auto l = std::make_unique<TfrmOperacoesBrowse>(nullptr);
    l->show();
    // The list opens asynchronously, so callers may search it only after this wait. EXPECT is used
    // because ASSERT cannot return from a function that yields a value; on a timeout the caller
    // still gets the window.
    EXPECT_TRUE(Aguardar([&] { return l->tblLista().Ativa(); }));
    return l;
  }
  // A new period of the stand-in's current tab, saved; the texts of the boxes it raised.
  QStringList NovoPeriodo(const char* descricao, const char* inicio, const char* fim, bool* salvo = nullptr) {
    // A new editor for each call, so no text or Salvou state is left from the previous period.
    cliente::TfrmPeriodoEdita e(&dono);
    e.show();
    EXPECT_TRUE(Aguardar([&] { return e.qryPeriodos().Ativa(); }));
    e.edtDescricao->setText(descricao);
    // setText is not filtered by a line edit validator, so hours such as "25:00" reach the check
    // made on saving.
    e.edtInicio->setText(inicio);
    e.edtFim->setText(fim);
    // Created just before the save, so the returned texts are those of the save alone. An empty
    // list means that no box was raised.
    TRespondedor respondedor;
    e.actGravarExecute();
    if (salvo) *salvo = e.Salvou;
    return respondedor.Textos();
  }
  // Also moves the list to the row it finds. The delete acts on the selected record, so the tests
  // call this first to choose the operation.
  static bool Em(TfrmOperacoesBrowse& l, int codigo) {
    return l.tblLista().Localizar("CODIGO", {tabelas::Valor(static_cast<long long>(codigo))});
  }

  // Editors and lists take a pointer to this object. As a fixture member it outlives the screens
  // that are local to a test.
  OperacaoSubstituta dono;
};
TESTE_CLI_COMPARTILHADA(OperacoesTela);

TEST_F(OperacoesTela, ApagarRecusaGruposDeControleDepoisSetoresEMarcaALivre) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  EXPECT_TRUE(cliente::TfrmFormSkinMDI::ClasseRegistrada("TfrmOperacoesBrowse"));
  auto l = Abrir();
  EXPECT_EQ(l->windowTitle(), "Operações");
  // kComGrupo also has a sector, so getting the control group message for it shows that this check
  // runs before the sector one. kComSetor has only the sector and reaches the second message.
  const struct {
    int codigo;
    const char* mensagem;
  } recusas[] = {{kComGrupo, "A Operação não pode ser excluída, possui grupos de controle associados!"},
                 {kComSetor, "A Operação não pode ser excluída, possui grupos de setores associados!"}};
  for (const auto& r : recusas) {
    ASSERT_TRUE(Em(*l, r.codigo));
    TRespondedor respondedor;
    l->actApagarOperacao();
    // Fatal on purpose: the next line reads element 0, which does not exist if no box was raised.
    ASSERT_EQ(respondedor.Textos().size(), 1) << r.codigo;
    EXPECT_EQ(respondedor.Textos()[0].toStdString(), r.mensagem);
    EXPECT_TRUE(Em(*l, r.codigo));
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO IN (7301, 7302) AND APAGADO = 'F'"), 2);
  ASSERT_TRUE(Em(*l, kLivre));
  {
    // The answer is the button's text including its "&" mnemonic mark. The block ends this
    // responder once the confirmation has been checked.
    TRespondedor respondedor({"&Sim"});
    l->actApagarOperacao();
    ASSERT_EQ(respondedor.Textos().size(), 1);
    EXPECT_EQ(respondedor.Textos()[0].toStdString(), "Deseja apagar o registro selecionado?");
  }
  EXPECT_FALSE(Em(*l, kLivre));
  // The delete is logical: the row leaves the list but stays in the table with APAGADO 'T', which
  // is why SetUp can bring it back.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = 7303 AND APAGADO = 'T'"), 1);
  // Its notifications went out.
  EXPECT_EQ(l->ApagarPendente, -1);
}

TEST_F(OperacoesTela, ClonarOfereceVisiveisConfereEListaANova) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto l = Abrir();
  QStringList oferecidas;
  QStringList mensagens;
  // Set to 1 just before the last click in the callback, so the check after the dialog shows that
  // the steps ran that far.
  int passo = 0;
  // Declared outside the callback so that the responder is still there when the callback returns
  // and its texts can be read after the dialog has closed.
  std::unique_ptr<TRespondedor> fim;
  // Must exist before btnClonarClick is called on the list, since that call opens the dialog and
  // these steps run while it is still in progress.
  NoEditor<TfrmClonagemOperacao> dialogo([&](TfrmClonagemOperacao& d) {
    for (int i = 0; i < d.cmbOperacoes->count(); ++i) oferecidas << d.cmbOperacoes->itemText(i);
    for (auto* c : {d.chkAlarmes, d.chkCalibragem, d.chkPeriodos, d.chkTecnologia, d.chkClientes, d.chkReferencias,
                    d.chkRotas, d.chkSetores, d.chkTelemetria})
      EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    // Clearing the technology clears the alarm patterns; they cannot come back without it.
    d.chkTecnologia->click();
    EXPECT_FALSE(d.chkAlarmes->isChecked());
    d.chkAlarmes->click();
    EXPECT_FALSE(d.chkAlarmes->isChecked());
    // The codes follow the checked boxes: with technology and alarm patterns cleared, the first
    // one is the calibration.
    EXPECT_EQ(cliente::operacao::CodigosClonagem(d.Itens()).front(), "CALIBRAGEM");
    d.chkTecnologia->click();
    // This click also shows that checking the technology again does not restore the alarm patterns
    // by itself. Had it done so, the click would clear the box and the next check would fail.
    d.chkAlarmes->click();
    EXPECT_TRUE(d.chkAlarmes->isChecked());
    {
      // The refusals, in order, then a good name.
      TRespondedor respondedor;
      // Nothing is chosen or typed yet, so the missing source is reported ahead of the missing
      // name.
      d.btnClonarClick();
      d.cmbOperacoes->setCurrentIndex(d.cmbOperacoes->findText("OP LIVRE 73"));
      // Blanks alone count as no name.
      d.edtNovaOperacao->setText("   ");
      d.btnClonarClick();
      // The description of live operation 7302, which triggers the duplicate refusal.
      d.edtNovaOperacao->setText("OP SETOR 73");
      d.btnClonarClick();
      mensagens = respondedor.Textos();
    }
    // A refusal leaves the dialog open for another try.
    EXPECT_TRUE(d.isVisible());
    // The responder of the refusals is already gone, so this one collects only the box of the
    // successful clone.
    fim = std::make_unique<TRespondedor>();
    d.edtNovaOperacao->setText(kClone);
    passo = 1;
    d.btnClonarClick();
  });
  l->btnClonarClick();
  EXPECT_EQ(dialogo.vezes, 1);
  EXPECT_EQ(passo, 1);
  EXPECT_EQ(oferecidas.front(), "--Escolha--");
  EXPECT_TRUE(oferecidas.contains("OP LIVRE 73"));
  EXPECT_TRUE(oferecidas.contains("OP GRUPO 73"));
  EXPECT_FALSE(oferecidas.contains("OP OCULTA 73"));
  EXPECT_EQ(mensagens.join("|").toStdString(),
            (QStringList{"Escolha uma operação de origem", "Informe o nome da operação destino",
                         "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma "
                         "descrição diferente."})
                .join("|")
                .toStdString());
  ASSERT_TRUE(fim);
  ASSERT_EQ(fim->Textos().size(), 1);
  EXPECT_EQ(fim->Textos()[0].toStdString(), "Clonagem da operação concluída com sucesso");
  // The copy is the server's: a new live operation of the company, listed at once.
  EXPECT_EQ(Contar(std::string("SELECT COUNT(*) FROM OPERACOES WHERE DESCRICAO = '") + kClone +
                   "' AND CODIGOEMPRESA = 1 AND APAGADO = 'F'"),
            1);
  // The period came along because its box was checked. O.APAGADO = 'F' leaves out clones retired
  // by SetUp, which may have periods of their own.
  EXPECT_EQ(Contar(std::string("SELECT COUNT(*) FROM PERIODOS P JOIN OPERACOES O ON O.CODIGO = P.CODIGOOPERACOES "
                               "WHERE O.DESCRICAO = '") +
                   kClone + "' AND O.APAGADO = 'F' AND P.DESCRICAO = 'MANHA 73'"),
            1);
  EXPECT_TRUE(l->tblLista().Localizar("DESCRICAO", {tabelas::Valor(std::string(kClone))}));
  // The hidden operation stays listed.
  EXPECT_TRUE(Em(*l, kOculta));
}

TEST_F(OperacoesTela, PeriodosDuracaoDescricaoPorTipoEEntradasRuins) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The second argument is a raw SQL condition and may join several tests with AND. Both arguments
  // are concatenated, so the description must not contain a quote.
  const auto periodo = [&](const char* descricao, const char* coluna) {
    return Contar(std::string("SELECT COUNT(*) FROM PERIODOS WHERE CODIGOOPERACOES = 7303 AND DESCRICAO = '") +
                  descricao + "' AND " + coluna);
  };
  // Across midnight: eight hours; equal times: a whole day.
  bool salvo = false;
  EXPECT_TRUE(NovoPeriodo("NOTURNO 73", "22:00", "06:00", &salvo).isEmpty());
  EXPECT_TRUE(salvo);
  // The end is before the start, so a day is added: 6 - 22 + 24 = 8 hours, or 8/24 of a day, about
  // 0.3333. 8e0 forces floating point, since integer 8 / 24 would give 0 in SQL, and the tolerance
  // absorbs rounding.
  EXPECT_EQ(periodo("NOTURNO 73", "TIPOPERIODO = 'A' AND ABS(DURACAO - 8e0 / 24) < 1e-6 AND CODIGOEMPRESA = 1"), 1);
  EXPECT_TRUE(NovoPeriodo("DIA INTEIRO 73", "08:00", "08:00").isEmpty());
  EXPECT_EQ(periodo("DIA INTEIRO 73", "ABS(DURACAO - 1) < 1e-6"), 1);
  // One description serves a visit period and a service window, not two of one kind.
  dono.visitas = false;
  EXPECT_TRUE(NovoPeriodo("NOTURNO 73", "22:00", "06:00").isEmpty());
  EXPECT_EQ(periodo("NOTURNO 73", "TIPOPERIODO = 'P'"), 1);
  // The hours differ from those of the saved window, so only the description within the same kind
  // can cause the refusal. salvo was true from the first call, so finding it false shows that this
  // call wrote it.
  const QStringList duplicado = NovoPeriodo("NOTURNO 73", "20:00", "21:00", &salvo);
  EXPECT_FALSE(salvo);
  EXPECT_EQ(duplicado.join("|").toStdString(),
            "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.");
  // Bad input: its message, nothing saved.
  const struct {
    // Each row has a single fault, so the message identifies the check that stopped it. "24:10"
    // and "25:00" are refused because the hour ends at 23.
    const char *descricao, *inicio, *fim, *mensagem;
  } ruins[] = {{"   ", "08:00", "09:00", "O campo \"Descrição\" deve ser preenchido."},
               {"RUIM 73", "08:00", "25:00", "Horário Fim é inválido"},
               {"RUIM 73", "24:10", "09:00", "Horário de Início é inválido"}};
  for (const auto& r : ruins) {
    EXPECT_EQ(NovoPeriodo(r.descricao, r.inicio, r.fim, &salvo).join("|").toStdString(), r.mensagem) << r.fim;
    EXPECT_FALSE(salvo);
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM PERIODOS WHERE CODIGOOPERACOES = 7303 AND (DESCRICAO = 'RUIM 73' OR "
                   "TRIM(DESCRICAO) = '')"),
            0);
  // The list of the visit periods: the fixture's and the two new, durations shown "hh:nn".
  cliente::TfrmPeriodoBrowse lista(&dono);
  lista.CodigoOperacao = kLivre;
  // dono.visitas is still false here, yet the list shows visit periods: it goes by the type set on
  // this line and not by the editor's tab. That keeps the 'P' row of 'NOTURNO 73' out of the order
  // checked below.
  lista.SetarTipoPeriodo("A");
  lista.show();
  ASSERT_TRUE(Aguardar([&] { return lista.tblLista().Ativa(); }));
  EXPECT_EQ(lista.windowTitle(), "Listagem de Períodos");
  EXPECT_EQ(lista.TituloRelatorio.toStdString(), "Programação de janelas de Atendimento");
  ASSERT_TRUE(lista.tblLista().Localizar("DESCRICAO", {tabelas::Valor("NOTURNO 73")}));
  EXPECT_EQ(lista.tblLista().ValorCampo("DURACAO_FMT").ComoTexto(), "08:00");
  ASSERT_TRUE(lista.tblLista().Localizar("DESCRICAO", {tabelas::Valor("DIA INTEIRO 73")}));
  // A duration of 1 has no fraction of a day, so as a time of day it reads midnight.
  EXPECT_EQ(lista.tblLista().ValorCampo("DURACAO_FMT").ComoTexto(), "00:00");
  EXPECT_TRUE(lista.tblLista().Localizar("DESCRICAO", {tabelas::Valor("MANHA 73")}));
  // "Duração" reverses the list's ascending order by the stored duration: the whole day (shown
  // "00:00") first.
  emit lista.grdLista->horizontalHeader()->sectionClicked(lista.tblLista().IndiceCampo("DURACAO_FMT"));
  QStringList ordem;
  for (int i = 1; i <= lista.tblLista().QuantidadeRegistros(); ++i)
    ordem << QString::fromStdString(
        lista.tblLista().ValorNaLinha(i, lista.tblLista().IndiceCampo("DESCRICAO")).ComoTexto());
  // By stored value the order is 1, 0.3333, 0.25. Sorting the shown texts in descending order
  // would instead put "08:00" first and "00:00" last.
  EXPECT_EQ(ordem.join("|").toStdString(), "DIA INTEIRO 73|NOTURNO 73|MANHA 73");
}

TEST_F(OperacoesTela, CalibragemNovaComPadroesFaixasEChecagens) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  const auto abrir = [&] {
    auto e = std::make_unique<cliente::TfrmOperacaoCalibradoresEdit>(&dono);
    e->show();
    EXPECT_TRUE(Aguardar([&] { return e->qryCalibragem().Ativa(); }));
    return e;
  };
  auto e = abrir();
  // The defaults and the five distance bands.
  EXPECT_EQ(e->edtTempoPermanencia->text(), "00:15");
  EXPECT_EQ(e->edtTempoTolerancia->text(), "00:05");
  EXPECT_EQ(e->edtHoraInicioDeslocamento->text(), "07:00");
  EXPECT_EQ(e->edtHoraTerminoDeslocamento->text(), "20:00");
  EXPECT_EQ(e->edtMaxNosPesquisados->text(), "2");
  EXPECT_EQ(e->edtMaxFilhosPesquisados->text(), "3");
  ASSERT_EQ(e->qryVelocidades().QuantidadeRegistros(), 5);
  // ValorCampo reads the current row, so the table is moved to the first band before its
  // description is checked.
  e->qryVelocidades().Primeiro();
  EXPECT_EQ(e->qryVelocidades().ValorCampo("DESCRICAO").ComoTexto(), "0-5 Km");
  // A speed row without description is dropped by "S"; letters never reach a count.
  {
    TRespondedor respondedor;
    e->Acrescentar();
    EXPECT_TRUE(e->btnS->isEnabled());
    // The row just added has no description; saving discards it without raising a box.
    e->GravarVelocidade();
    EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("|").toStdString();
  }
  e->CancelarVelocidade();
  EXPECT_EQ(e->qryVelocidades().QuantidadeRegistros(), 5);
  // The box holds the default "2", which would otherwise stay in front of the typed digits.
  e->edtMaxNosPesquisados->clear();
  // Real key events pass through the box's input filter, which setText would not exercise. From
  // "a1b2" only "12" remains, and that is the value the saved row is checked for below.
  QTest::keyClicks(e->edtMaxNosPesquisados, "a1b2");
  EXPECT_EQ(e->edtMaxNosPesquisados->text(), "12");
  // Bad input: its message, nothing saved.
  e->edtDescricaoConfig->setText("CALIB 73");
  const struct {
    // Unlike a period, this window may not cross midnight: 20:00 to 07:00 is refused. In the
    // second row the hours are good and only the tolerance fails, as 24:00 is past the limit of
    // 23:59.
    const char *inicio, *fim, *tolerancia, *mensagem;
  } ruins[] = {{"20:00", "07:00", "00:05",
                "O Horário de Deslocamento Inicial está maior que Horário de Deslocamento Final. Por favor corrija e "
                "tente novamente"},
               {"07:00", "20:00", "24:00",
                "Formato do campo \"Tempo de Tolerância\" está incorreto ou fora do intervalo permitido.\rO intervalo "
                "de preenchimento vai de 00:00 até 23:59."}};
  for (const auto& r : ruins) {
    // All three boxes are set in each round, so a bad value from the previous row cannot cause the
    // next message.
    e->edtHoraInicioDeslocamento->setText(r.inicio);
    e->edtHoraTerminoDeslocamento->setText(r.fim);
    e->edtTempoTolerancia->setText(r.tolerancia);
    TRespondedor respondedor;
    e->actGravarExecute();
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(), r.mensagem);
    EXPECT_FALSE(e->Salvou);
  }
  e->edtHoraInicioDeslocamento->setText("07:00");
  e->edtHoraTerminoDeslocamento->setText("07:00");
  e->edtTempoTolerancia->setText("00:05");
  // Must come before the good save: it shows that the refused attempts left no row behind.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_ITINERARIOS_CONFIG WHERE CODIGOOPERACAO = 7303"), 0);
  // The good save (a window of no length is one): the calibration of the operation with its counts and five bands.
  {
    TRespondedor respondedor;
    e->actGravarExecute();
    EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("|").toStdString();
  }
  EXPECT_TRUE(e->Salvou);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_ITINERARIOS_CONFIG WHERE CODIGOOPERACAO = 7303 AND DESCRICAO = "
                   "'CALIB 73' AND MAX_NOS_PESQUISADOS = 12 AND HORA_INICIO_DESLOCAMENTO = TIME '07:00:00' "
                   "AND APAGADO = 'F'"),
            1);
  // Bands hang on the calibration through CODIGOITINERARIOCONFIG. The query counts those of every
  // calibration of 7303, so five holds only while there is a single one; it also shows that the
  // blank row was not stored.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_TABELAROTERIZADOR T JOIN OPERACOES_ITINERARIOS_CONFIG C ON "
                   "C.CODIGO = T.CODIGOITINERARIOCONFIG WHERE C.CODIGOOPERACAO = 7303"),
            5);
  // Another with the same description is refused.
  auto outra = abrir();
  // The first calibration is already stored under this name, and the other boxes keep their
  // defaults, so the description is the only cause for refusal.
  outra->edtDescricaoConfig->setText("CALIB 73");
  TRespondedor respondedor;
  outra->actGravarExecute();
  EXPECT_EQ(respondedor.Textos().join("|").toStdString(),
            "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.");
  EXPECT_FALSE(outra->Salvou);
  // The list of the operation's calibrations.
  cliente::TfrmOperacaoCalibradoresBrowse lista(&dono);
  lista.CodigoOperacao = kLivre;
  lista.show();
  ASSERT_TRUE(Aguardar([&] { return lista.tblLista().Ativa(); }));
  EXPECT_EQ(lista.windowTitle(), "Listagem de Calibradores");
  EXPECT_TRUE(lista.tblLista().Localizar("DESCRICAO", {tabelas::Valor("CALIB 73")}));
}

TEST_F(OperacoesTela, DialogosFaixasAgendaEVinculo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // Bands: Down on the last row adds none; "+" does.
  tabelas::Tabela faixas("Operacoes.FaixaVelocidade", cliente::ServicosListas().ObterFonte());
  // The parameter must be set before Abrir, which loads the bands of this operation. The fixture
  // gives it one, 'LENTA 73'.
  faixas.DefinirParametro("CODIGOOPERACAO", tabelas::Valor(kLivre));
  faixas.Abrir();
  ASSERT_EQ(faixas.QuantidadeRegistros(), 1);
  {
    cliente::TfrmOperacoesFaixa d(&dono);
    // The dialog edits the caller's table directly, so its effects can be counted on faixas, which
    // is declared outside the block and outlives the dialog.
    d.ExibirFaixas(faixas);
    d.show();
    d.grdFaixas->setFocus();
    d.grdFaixas->setCurrentIndex(d.grdFaixas->model()->index(0, 0));
    QTest::keyClick(d.grdFaixas, Qt::Key_Down);
    QTest::keyClick(d.grdFaixas, Qt::Key_Insert);
    EXPECT_EQ(faixas.QuantidadeRegistros(), 1);
    EXPECT_EQ(d.grdFaixas->editTriggers(), QAbstractItemView::NoEditTriggers);
    d.Mais();
    d.Gravar();
    EXPECT_EQ(faixas.QuantidadeRegistros(), 2);
  }
  // Drops the changes still pending in the table, such as the band added through the dialog.
  faixas.CancelarAlteracoes();
  // The agenda: no choice for a sector without one, OK refused until one is picked.
  {
    cliente::TfrmProgramacaoSetor d(&dono);
    d.CodigoOperacao = kLivre;
    d.show();
    // The choices arrive after the dialog is shown, so the absence of a selection means something
    // only once the box has items.
    ASSERT_TRUE(Aguardar([&] { return d.cbxProgramacaoAgenda->count() > 0; }));
    EXPECT_EQ(d.cbxProgramacaoAgenda->currentIndex(), -1);
    TRespondedor respondedor;
    d.btnOkClick();
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(), "Escolha uma programação de agenda.");
    // 0 is QDialog::Rejected, also the initial result, so the refused OK did not accept the
    // dialog.
    EXPECT_EQ(d.result(), 0);
    d.cbxProgramacaoAgenda->setCurrentIndex(d.cbxProgramacaoAgenda->findText("AGENDA 73"));
    d.btnOkClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // This is the code of 'AGENDA 73' in PERIODOS_VISITA. It merely has the same number as
    // kComGrupo, which belongs to another table.
    EXPECT_EQ(d.CodigoSelecionado(), 7301);
    EXPECT_EQ(d.DescricaoSelecionada(), "AGENDA 73");
  }
  // The link kind: "MOTORISTA" is field 2; "Cercas" clears the type and answers -1.
  {
    cliente::TfrmFiltroTelemetria d(&dono);
    d.show();
    TRespondedor respondedor;
    // The first OK fails on the missing type. The second, after a type is chosen, fails on the
    // telemetry type, so the two messages come in that order.
    d.btnOkClick();
    d.cmbTipo->setCurrentIndex(0);
    d.btnOkClick();
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(),
              "O campo \"Tipo\" deve ser preenchido|O campo \"Tipo de Telemetria\" deve ser preenchido.");
    d.cmbTipoTelemetria->setCurrentIndex(d.cmbTipoTelemetria->findText("MOTORISTA"));
    d.btnOkClick();
    EXPECT_EQ(d.TipoVinculacao, 0);
    EXPECT_EQ(d.CampoTelemetria, 2);
  }
  {
    cliente::TfrmFiltroTelemetria d(&dono);
    d.show();
    d.cmbTipo->setCurrentIndex(0);
    // A telemetry type is chosen first so that the switch to "Cercas" has something to clear.
    d.cmbTipoTelemetria->setCurrentIndex(1);
    d.cmbTipo->setCurrentIndex(1);
    EXPECT_EQ(d.cmbTipoTelemetria->currentIndex(), -1);
    EXPECT_FALSE(d.cmbTipoTelemetria->isEnabled());
    d.btnOkClick();
    EXPECT_EQ(d.TipoVinculacao, 1);
    EXPECT_EQ(d.CampoTelemetria, -1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Only a default, so a platform set in the environment wins. It must come before QApplication,
  // which picks the platform plugin when constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
