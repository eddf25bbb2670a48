// The vehicle rosters end to end: CentralFrota's program block against the suite's PonteCliente
// on the demonstration database (loopback, Qt offscreen). A new vehicle roster saved before its
// first month roster, a driver's days past midnight, the driver whose programming is cancelled
// going back to the free ones, the month roster's checks, and the list's delete offering the
// vehicle again.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/cadastros/escalas/unEscalaProgramacao.h"
#include "cliente/cadastros/escalas/unEscalasMotoristasBrowse.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"

namespace {

using cliente::TfrmEscalaProgramacao;
using cliente::TfrmEscalasMotoristaEdita;
using cliente::TfrmEscalasMotoristasBrowse;
using cliente::TfrmEscalasVeiculoEdita;
using teste_cadastros::NoEditor;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// The fixture's vehicle without a roster and two drivers of the seed's driver type.
constexpr long long kVeiculo = 6861, kAna = 6861, kBruno = 6862;

// Fixture of the three tests below. PrepararBanco seeds a vehicle and two drivers with fixed
// codes, and SetUp clears that vehicle's rosters before each test. 6861 is both the vehicle's code
// in VEICULOS and a driver's in PARCEIROS, so the same number appears in queries on either table.
class EscalasTela : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_escalas"; }
  void PrepararBanco() override {
    // UPDATE OR INSERT with MATCHING (CODIGO) rewrites a row that already exists, so seeding again
    // neither fails on the key nor duplicates it.
    teste_cli::ExecutarLote(
        texto, {"UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, IDENTIFICADOR, PLACA, CODIGOEMPRESA, APAGADO) "
                "VALUES (6861, 'CAMINHAO ESCALA', 'ESC01', 'ESC6861', 1, 'F') MATCHING (CODIGO)",
                "UPDATE OR INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGO_TIPO_PARCEIRO, RAZAOSOCIAL, CODIGOEMPRESA, "
                "APAGADO) VALUES (6861, 'ANA ESCALA', 20001, 'ANA ESCALA', 1, 'F') MATCHING (CODIGO)",
                "UPDATE OR INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGO_TIPO_PARCEIRO, RAZAOSOCIAL, CODIGOEMPRESA, "
                "APAGADO) VALUES (6862, 'BRUNO ESCALA', 20001, 'BRUNO ESCALA', 1, 'F') MATCHING (CODIGO)"});
  }
  // The deletes run from child to parent: programmed days, drivers, month rosters, then the
  // vehicle's roster. Each subquery finds its rows through the parents, so removing a parent first
  // would leave its children unreachable by these statements.
  void SetUp() override {
    Nucleo::SetUp();
    // A fatal assertion inside the base SetUp returns only from that function, so it has to be
    // tested here before the database is used.
    if (HasFatalFailure()) return;
    // Each test starts with the fixture's vehicle free.
    teste_cli::ExecutarLote(
        texto, {"DELETE FROM ESCALAS_PROGRAMACAO WHERE CODIGOESCALAMOTORISTA IN (SELECT M.CODIGO FROM "
                "ESCALAS_MOTORISTAS M JOIN ESCALAS S ON S.CODIGO = M.CODIGOESCALA JOIN ESCALAS_VEICULOS V ON V.CODIGO "
                "= S.CODIGOESCALAVEICULO WHERE V.CODIGOVEICULO = 6861)",
                "DELETE FROM ESCALAS_MOTORISTAS WHERE CODIGOESCALA IN (SELECT S.CODIGO FROM ESCALAS S JOIN "
                "ESCALAS_VEICULOS V ON V.CODIGO = S.CODIGOESCALAVEICULO WHERE V.CODIGOVEICULO = 6861)",
                "DELETE FROM ESCALAS WHERE CODIGOESCALAVEICULO IN (SELECT CODIGO FROM ESCALAS_VEICULOS WHERE "
                "CODIGOVEICULO = 6861)",
                "DELETE FROM ESCALAS_VEICULOS WHERE CODIGOVEICULO = 6861"});
  }

  // Localizar also moves the table to the row it finds, so a successful call leaves that record
  // current for what follows.
  static bool Oferecido(tabelas::Tabela& t, long long codigo) {
    return t.Localizar("CODIGO", {tabelas::Valor(codigo)});
  }
  // Parent of the dialogs. They are locals of the test bodies, destroyed before this member, and a
  // QObject leaves its parent when destroyed, so none is deleted twice.
  QWidget dono;
};
TESTE_CLI_COMPARTILHADA(EscalasTela);

TEST_F(EscalasTela, EscalaDoVeiculoSalvaAntesDoMesEMotoristaDaNoite) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  EXPECT_TRUE(cliente::TfrmFormSkinMDI::ClasseRegistrada("TfrmEscalasMotoristasBrowse"));
  TfrmEscalasVeiculoEdita e(&dono);
  e.SetModo(0);
  e.show();
  ASSERT_TRUE(Aguardar([&] { return e.qryEscalas().Ativa(); }));
  ASSERT_TRUE(Oferecido(e.qryVeiculosDisponiveis(), kVeiculo));
  // "Novo" on a new roster without a vehicle: the question, then the refusal; nothing saved.
  {
    TRespondedor respondedor;
    // The handler cancels the month editor if it ever opens, so a wrong opening shows up in vezes
    // instead of leaving the dialog waiting.
    NoEditor<TfrmEscalasMotoristaEdita> nenhum([](TfrmEscalasMotoristaEdita& m) { m.actCancelarExecute(); });
    e.Novo();
    EXPECT_EQ(nenhum.vezes, 0);
    ASSERT_EQ(respondedor.Textos().size(), 2);
    EXPECT_EQ(respondedor.Textos()[0],
              "Para customizar a escala, é necessário salvar os dados atuais!\rDeseja continuar assim mesmo?");
    EXPECT_EQ(respondedor.Textos()[1], "É obrigatório selecionar pelo menos um veículo!");
  }
  // The count has no APAGADO filter, so even a roster row marked as deleted would fail it.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM ESCALAS_VEICULOS WHERE CODIGOVEICULO = 6861"), "0");

  e.cbxVeiculo->setCurrentIndex(e.cbxVeiculo->findText("ESC01"));
  // January 2027 starts on a Friday: day 31 on the sixth week row. Ana works days 1 and 3 from
  // 22:00 for eight hours; Bruno's programming is cancelled, so he goes back to the free ones.
  QString dia31;
  // -1 can't be a record count, so a callback that stops before reading the tables is told apart
  // from an empty table.
  int livresDepois = -1, escaladosDepois = -1;
  bool brunoLivre = false;
  TRespondedor respondedor;
  // Registered before Novo, because the month editor is opened and driven while Novo runs. An
  // ASSERT in here leaves only the lambda, so a failure also skips the save at its end.
  NoEditor<TfrmEscalasMotoristaEdita> mes([&](TfrmEscalasMotoristaEdita& m) {
    m.edtAno->setText("2027");
    // Position 0 is January, stored as MES 1 in the row checked further down.
    m.cbxMes->setCurrentIndex(0);
    QTest::keyClicks(m.edtDescricao, "JANEIRO NOITE");
    for (const auto& [motorista, confirmar] : {std::pair{kAna, true}, std::pair{kBruno, false}}) {
      ASSERT_TRUE(Oferecido(m.qryDisponiveis(), motorista));
      // Runs inside Selecionar, once for each driver. Ana's pass fills in the dialog and confirms
      // it, Bruno's presses cancel.
      NoEditor<TfrmEscalaProgramacao> programacao([&, confirmar](TfrmEscalaProgramacao& d) {
        if (!confirmar) {
          d.btnCancelar->click();
          return;
        }
        // item() gives null for an empty cell. dia31 then stays empty and the later comparison
        // fails, instead of the test crashing here.
        if (auto* c = d.grdCalendario->item(5, 0)) dia31 = c->text();
        d.SelecionarCelula(0, 5);  // day 1
        // With five empty cells before the 1st, day n sits at position 5 + n - 1. Day 3 gives 7,
        // which is row 1, column 0; day 31 gives 35, which is row 5, column 0.
        d.SelecionarCelula(1, 0);  // day 3
        d.edtInicioTurno->setText("22:00");
        d.edtDuracao->setText("08:00");
        d.btnOk->click();
      });
      // Selecionar takes no driver: it works on the row that Oferecido has just made current in
      // the free drivers' table.
      m.Selecionar();
      EXPECT_EQ(programacao.vezes, 1);
    }
    // Read before saving, while the editor and its tables are still open; the checks come after
    // Novo returns.
    escaladosDepois = m.qryMotoristas().QuantidadeRegistros();
    livresDepois = m.qryDisponiveis().QuantidadeRegistros();
    brunoLivre = Oferecido(m.qryDisponiveis(), kBruno);
    m.actGravarExecute();
  });
  e.Novo();
  ASSERT_EQ(mes.vezes, 1);
  // The roster was saved once the user agreed.
  ASSERT_EQ(respondedor.Textos().size(), 1);
  EXPECT_EQ(dia31, "31");
  EXPECT_EQ(escaladosDepois, 1);
  EXPECT_TRUE(brunoLivre);
  EXPECT_GE(livresDepois, 1);
  const std::string escala = Texto("SELECT CODIGO FROM ESCALAS_VEICULOS WHERE CODIGOVEICULO = 6861 AND APAGADO = 'F'");
  ASSERT_FALSE(escala.empty());
  // DURACAO is a fraction of a day: eight hours are about 0.3333, and times 24 the cast rounds to
  // 8. LIST joins every driver of the roster, so a row left for Bruno would add a second entry and
  // fail the comparison.
  EXPECT_EQ(Texto("SELECT LIST(M.CODIGOMOTORISTA || ' ' || M.TURNO || ' ' || CAST(M.DURACAO * 24 AS INTEGER)) FROM "
                  "ESCALAS_MOTORISTAS M JOIN ESCALAS S ON S.CODIGO = M.CODIGOESCALA WHERE S.CODIGOESCALAVEICULO = " +
                  escala),
            "6861 22:00 8");
  // The inner query sorts by start so that LIST joins the days in order. 22:00 plus eight hours
  // ends at 06:00 on the following day, hence the 2nd and the 4th as end dates.
  EXPECT_EQ(Texto("SELECT LIST(CAST(P.DATAHORA_INICIO AS VARCHAR(24)) || '>' || CAST(P.DATAHORA_FIM AS VARCHAR(24)), "
                  "'|') FROM (SELECT G.DATAHORA_INICIO, G.DATAHORA_FIM FROM ESCALAS_PROGRAMACAO G JOIN "
                  "ESCALAS_MOTORISTAS M ON M.CODIGO = G.CODIGOESCALAMOTORISTA JOIN ESCALAS S ON S.CODIGO = "
                  "M.CODIGOESCALA WHERE S.CODIGOESCALAVEICULO = " +
                  escala + " ORDER BY G.DATAHORA_INICIO) P"),
            "2027-01-01 22:00:00.0000>2027-01-02 06:00:00.0000|2027-01-03 22:00:00.0000>2027-01-04 06:00:00.0000");
  EXPECT_EQ(Texto("SELECT MES || '/' || ANO || ' ' || DESCRICAO FROM ESCALAS WHERE CODIGOESCALAVEICULO = " + escala),
            "1/2027 JANEIRO NOITE");
  // The month grid shows the month by name with its first and last programmed times.
  ASSERT_EQ(e.qryEscalas().QuantidadeRegistros(), 1);
  EXPECT_EQ(e.qryEscalas().ValorCampo("NOME_MES").ComoTexto(), "Janeiro");
  // Saves a picture of the window only when the variable names a folder; the result of the save
  // isn't checked.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    e.grab().save(destino + "/escalas_veiculo.png");
  e.actGravarExecute();
  EXPECT_EQ(e.result(), QDialog::Accepted);
}

TEST_F(EscalasTela, EscalaMensalRecusaAnoMesEDescricaoSemSalvar) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The roster is inserted directly, giving the month editor a parent without going through the
  // vehicle screen. Its key comes from the generator, so it is read back afterwards.
  Executar(
      "INSERT INTO ESCALAS_VEICULOS (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, APAGADO) VALUES (GEN_ID("
      "GEN_ESCALAS_VEICULOS, 1), 6861, 1, 'F')");
  const std::string escala = Texto("SELECT CODIGO FROM ESCALAS_VEICULOS WHERE CODIGOVEICULO = 6861");
  struct Caso {
    const char* ano;
    int mes;  // drop-down position, -1 none
    const char* descricao;
    const char* mensagem;
  };
  // Each case spoils a single field, so the message can be tied to it. Texts are compared exactly,
  // including the full stop that only the description's message has. Three spaces count as an
  // empty description.
  const Caso casos[] = {
      {"abc", 0, "JANEIRO", "O campo \"Ano\" deve ser preenchido"},
      {"", 0, "JANEIRO", "O campo \"Ano\" deve ser preenchido"},
      {"2027", -1, "JANEIRO", "O campo \"Mês\" deve ser preenchido"},
      {"2027", 0, "   ", "O campo \"Descrição\" deve ser preenchido."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.ano) + "/" + std::to_string(c.mes) + "/" + c.descricao);
    // A new editor for each case, so no field or result carries over from the one before.
    TfrmEscalasMotoristaEdita m(&dono);
    m.CodigoEscalaVeiculo = std::stoi(escala);
    m.SetModo(0);
    m.show();
    ASSERT_TRUE(Aguardar([&] { return m.qryDisponiveis().Ativa(); }));
    m.edtAno->setText(c.ano);
    m.cbxMes->setCurrentIndex(c.mes);
    m.edtDescricao->setText(c.descricao);
    TRespondedor respondedor;
    m.actGravarExecute();
    ASSERT_EQ(respondedor.Textos().size(), 1);
    EXPECT_EQ(respondedor.Textos()[0], c.mensagem);
    EXPECT_NE(m.result(), QDialog::Accepted);
    // Checked after each case, so a month roster saved by mistake is reported under the case that
    // caused it.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM ESCALAS WHERE CODIGOESCALAVEICULO = " + escala), "0");
  }
}

TEST_F(EscalasTela, ApagarNaListaMarcaAEscalaEOfereceOVeiculoDeNovo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  Executar(
      "INSERT INTO ESCALAS_VEICULOS (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, APAGADO) VALUES (GEN_ID("
      "GEN_ESCALAS_VEICULOS, 1), 6861, 1, 'F')");
  const std::string escala = Texto("SELECT CODIGO FROM ESCALAS_VEICULOS WHERE CODIGOVEICULO = 6861");
  {
    // The block destroys this editor before the list opens. It proves the starting point: a
    // vehicle with a live roster isn't offered, so its return at the end is due to the delete.
    TfrmEscalasVeiculoEdita e(&dono);
    e.SetModo(0);
    e.show();
    ASSERT_TRUE(Aguardar([&] { return e.qryVeiculosDisponiveis().Ativa(); }));
    EXPECT_FALSE(Oferecido(e.qryVeiculosDisponiveis(), kVeiculo));
    TRespondedor abandono;  // the new row left behind
    e.actCancelarExecute();
  }
  TfrmEscalasMotoristasBrowse lista(&dono);
  lista.show();
  ASSERT_TRUE(Aguardar([&] { return lista.tblLista().Ativa(); }));
  EXPECT_EQ(lista.windowTitle(), "Listagem de Escalas");
  // Makes the roster current, which both the field read below and the delete action depend on.
  ASSERT_TRUE(lista.tblLista().Localizar("CODIGO", {tabelas::Valor(std::stoll(escala))}));
  EXPECT_EQ(lista.tblLista().ValorCampo("IDENTIFICADOR").ComoTexto(), "ESC01");
  {
    TRespondedor respondedor;
    lista.actApagar->trigger();
    // Deleting keeps the row and turns APAGADO to 'T', so the test waits for the flag rather than
    // for the row to vanish.
    ASSERT_TRUE(
        Aguardar([&] { return Texto("SELECT APAGADO FROM ESCALAS_VEICULOS WHERE CODIGO = " + escala) == "T"; }));
  }
  // A second editor is opened after the delete, so its vehicle list is loaded with the roster
  // already marked.
  TfrmEscalasVeiculoEdita e(&dono);
  e.SetModo(0);
  e.show();
  ASSERT_TRUE(Aguardar([&] { return e.qryVeiculosDisponiveis().Ativa(); }));
  EXPECT_TRUE(Oferecido(e.qryVeiculosDisponiveis(), kVeiculo));
  // findText gives -1 when the text is absent, so this checks the drop-down itself besides the
  // table behind it.
  EXPECT_GE(e.cbxVeiculo->findText("ESC01"), 0);
  TRespondedor abandono;
  e.actCancelarExecute();
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin when QApplication is constructed, so the variable must be set
  // before that. A value already present is kept, which lets the tests run on a real screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
