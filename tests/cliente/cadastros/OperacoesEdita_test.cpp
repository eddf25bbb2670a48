// The operation editor end to end: CentralFrota's program block against the suite's PonteCliente
// on the demonstration database (loopback, Qt offscreen). A new operation is saved before a tab
// change or its first technology, with the record's defaults and the company's stop-point scale;
// an existing one is saved with the alarm-pattern check on the server and refused a live
// operation's description; the tabs follow the user type; lists whose class is registered fill
// their tabs; the open alarms' counters go to the alarm service in batches of 100.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "cliente/alarmes/unAlarmesEdit.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/cadastros/operacao/unAreaBrowse.h"
#include "cliente/cadastros/operacao/unAreaEdita.h"
#include "cliente/cadastros/operacao/unDialogosOperacao.h"
#include "cliente/cadastros/operacao/unItinerarioOperacaoBrowse.h"
#include "cliente/cadastros/operacao/unItinerarioOperacaoEdit.h"
#include "cliente/cadastros/operacao/unOperacaoCalibradores.h"
#include "cliente/comum/unMacrosStatusSetores.h"
#include "cliente/cadastros/operacao/unOperacoesEdita.h"
#include "cliente/cadastros/operacao/unTecnologiasEmpresaEdita.h"
#include "cliente/cadastros/operacao/unTurnoCliente.h"
#include "cliente/comum/uCadastrosComum.h"
#include "tests/cliente/cadastros/cliques_grade.h"
#include "cliente/cadastros/operacao/unVisitasBrowse.h"
#include "cliente/macros/arvore/unOperacoesMacros2.h"
#include "cliente/planejamento/planos/unPlanoViagemBrowse.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/suporte/banco_sql.h"

namespace {

using cliente::TfrmOperacoesEdit;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Fixture operations of the demonstration company: one to edit (its stop time empty), another
// whose description is taken, and a technology licensed to the company that neither uses.
constexpr int kEditar = 7351, kOutra = 7352, kTecnologia = 7351, kEvento = 7351;
// 250 is not a multiple of 100, so sending these alarms in batches ends with a partial one. The
// same number bounds the insert loop in AbrirAlarmesDoEvento and goes as TotalAlarmes in the
// counter tests, so the three must agree.
constexpr int kAlarmesAbertos = 250;

// The fixture works in two layers. PrepararBanco writes rows with fixed codes in the 7351 range,
// and SetUp puts back the columns and link rows that tests change, so a test can assume the same
// starting operation whatever ran before it. The static helpers act on an open editor, while
// Contar, Texto and NoLogDoServidor look at the result from outside it, in the database and in the
// server's log.
class OperacoesEditaTela : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_operacoes_edita"; }
  // Statements use UPDATE OR INSERT with MATCHING on the key, so running the batch over a database
  // that already holds the rows refreshes them instead of failing on a duplicate. Rows come after
  // the ones they name: company 7351 before operation 7353, country before state before city. Keep
  // that order when adding a row.
  void PrepararBanco() override {
    // The sequences restart at 7500, above the 73xx codes written here. A code of 7500 or more
    // therefore marks a row made during a test through the server, which is what the tests check
    // with EXPECT_GE and what SetUp uses to retire leftover operations.
    std::vector<std::string> lote = {
        "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, VISIVEL) VALUES (7351, "
        "'OP EDITA 73', 1, 'F', 'T') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, VISIVEL) VALUES (7352, "
        "'OP OUTRA 73', 1, 'F', 'T') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (7351, 'TEC TESTE 73', "
        "'73', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO EMPRESAS_TECNOLOGIAS (CODIGO, CODIGOEMPRESA, CODIGOTECNOLOGIA) VALUES (7351, 1, 7351) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO EMPRESAS_PONTOS_PARADA (CODIGO, CODIGOEMPRESA, DISTANCIA_MINIMA, DISTANCIA_MAXIMA, "
        "INTERVALO) VALUES (7351, 1, 0, 500, '00:05') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO EMPRESAS_PONTOS_PARADA (CODIGO, CODIGOEMPRESA, DISTANCIA_MINIMA, DISTANCIA_MAXIMA, "
        "INTERVALO) VALUES (7352, 1, 500, 2000, '00:10') MATCHING (CODIGO)",
        // The edited operation's technology row, an alarm model on it and one event of the model.
        "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (7351, 7351, "
        "1) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, CODIGOOPERACOES, "
        "APAGADO) VALUES (7351, 'PADRAO 73', 1, 1, 'T', 7351, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, ALARME) VALUES (7351, 7351, 2) MATCHING (CODIGO)",
        // The operation editor's tabs (parent 98) and alarm-model buttons (parent 99): every tag for
        // the administrators' type, only "Tecnologias" for the operators'.
        "UPDATE OR INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO) VALUES (7351, 7351, "
        "'PARADO 73') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO) VALUES (7352, 7352, "
        "'OUTRO 73') MATCHING (CODIGO)",
        // Another company with its own operation, technology and fence; a fence of the demonstration
        // company.
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, ATIVA, APAGADO) VALUES (7351, 'ESTRANHA 73', 'T', 'F') "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, VISIVEL) VALUES (7353, "
        "'OP ESTRANHA 73', 7351, 'F', 'T') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (7352, 'TEC ESTRANHA 73', "
        "'74', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO EMPRESAS_TECNOLOGIAS (CODIGO, CODIGOEMPRESA, CODIGOTECNOLOGIA) VALUES (7352, 7351, 7352) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO CERCASELETRONICAS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (7351, 1, "
        "'CERCA 73', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO CERCASELETRONICAS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (7352, 7351, "
        "'CERCA ESTRANHA 73', 'F') MATCHING (CODIGO)",
        // Macro sectors and sectors of the demonstration company (two types), one of another company,
        // and two visit agendas of the edited operation.
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (7351, 1, "
        "'MS A 73', 'MSA', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (7352, 1, "
        "'MS B 73', 'MSB', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (7353, 7351, "
        "'MS ESTRANHO 73', 'MSE', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (7351, 1, 'TIPO A 73', "
        "'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (7352, 1, 'TIPO B 73', "
        "'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) VALUES "
        "(7351, 7351, 7351, 'SET A1 73', 'A1', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) VALUES "
        "(7352, 7351, 7351, 'SET A2 73', 'A2', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) VALUES "
        "(7353, 7352, 7352, 'SET B1 73', 'B1', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) VALUES "
        "(7354, 7353, NULL, 'SET ESTRANHO 73', 'E1', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
        "APAGADO) VALUES (7351, 'AGENDA 73', 1, 7351, 'A', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
        "APAGADO) VALUES (7352, 'AGENDA B 73', 1, 7351, 'A', 'F') MATCHING (CODIGO)",
        // Customer types: the company's own, one another company shares with it, one it does not.
        "UPDATE OR INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (7351, 'TIPO CLI 73', "
        "1, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (7352, 'TIPO CLI "
        "PARTILHADO 73', 7351, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (7353, 'TIPO CLI "
        "OCULTO 73', 7351, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO CLIENTES_TIPOS_EMPRESAS (CODIGO, CODIGOTIPOSCLIENTES, CODIGOEMPRESAS) VALUES (7351, "
        "7352, 1) MATCHING (CODIGO)",
        // Reference types: the company's own, one another company shares with it, one it does not;
        // two live link tables and a deleted one.
        "UPDATE OR INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (7351, 'TIPO REF "
        "73', 1, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (7352, 'TIPO REF "
        "PARTILHADO 73', 7351, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (7353, 'TIPO REF "
        "OCULTO 73', 7351, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO REFERENCIAS_TIPOS_EMPRESAS (CODIGO, CODIGOTIPOSREFERENCIAS, CODIGOEMPRESAS) VALUES "
        "(7351, 7352, 1) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VINCULACOES_TABELAS (CODIGO, DESCRICAO, APAGADO) VALUES (7351, 'VINC A 73', 'F') "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VINCULACOES_TABELAS (CODIGO, DESCRICAO, APAGADO) VALUES (7352, 'VINC B 73', 'F') "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VINCULACOES_TABELAS (CODIGO, DESCRICAO, APAGADO) VALUES (7353, 'VINC APAGADA 73', 'T') "
        "MATCHING (CODIGO)",
        "ALTER SEQUENCE GEN_OPERACOES_TIPOSREFERNCIAS RESTART WITH 7500",
        "ALTER SEQUENCE GEN_OPERACOES_VINC_TABELAS RESTART WITH 7500",
        // A country with one state and two cities for the address search.
        "UPDATE OR INSERT INTO PAISES (CODIGO, DESCRICAO) VALUES (7351, 'PAIS 73') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ESTADOS (CODIGO, DESCRICAO, UF, CODIGOPAIS) VALUES (7351, 'ESTADO 73', 'E73', 7351) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO CIDADES (CODIGO, CODIGOESTADO, DESCRICAO) VALUES (7351, 7351, 'CIDADE A 73') MATCHING "
        "(CODIGO)",
        "UPDATE OR INSERT INTO CIDADES (CODIGO, CODIGOESTADO, DESCRICAO) VALUES (7352, 7351, 'CIDADE B 73') MATCHING "
        "(CODIGO)",
        "ALTER SEQUENCE GEN_OPERACOES_TIPOSCLIENTES RESTART WITH 7500",
        "ALTER SEQUENCE GEN_OPERACOES_MACROSETORES RESTART WITH 7500",
        "ALTER SEQUENCE GEN_OPERACOES_SETORES RESTART WITH 7500",
        "ALTER SEQUENCE GEN_OPERACOES_ID RESTART WITH 7500",
        "ALTER SEQUENCE GEN_OPERACOES_CERCAS_ID RESTART WITH 7500",
        "ALTER SEQUENCE GEN_OPERACOES_TECNOLOGIA RESTART WITH 7500",
    };
    // One counter runs through both loops, so profile codes do not collide: the twelve tags of
    // parent 98 take 7351 to 7362, and the two tags of parent 99 take 7363 and 7364. A tag added
    // to the first list shifts the codes of the second.
    int codigo = 7351;
    for (int tag : {1, 2, 3, 4, 5, 6, 8, 9, 119, 251, 252, 0}) {
      lote.push_back(
          "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) "
          "VALUES (" +
          std::to_string(codigo) + ", 98, 'ABA 73', " + std::to_string(tag) +
          ", 1, 'F', 'F') MATCHING "
          "(CODIGO)");
      // A permission row has no code of its own here, so the pair of user type and profile is what
      // it is matched by. It must use the same counter value as the profile just queued, which is
      // why the increment waits until the end of the loop body.
      lote.push_back("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, " +
                     std::to_string(codigo) + ") MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)");
      // User type 2 gets the profile with tag 1 and none of the others.
      // AbasSeguemOTipoDeUsuarioEListasEmbutidasNasAbas relies on this: logged in as OPERADOR it
      // expects "tbTecnologia" as the sole visible tab. Granting another tag here would break that
      // expectation.
      if (tag == 1)
        lote.push_back("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (2, " +
                       std::to_string(codigo) + ") MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)");
      ++codigo;
    }
    // These two profiles hang from parent 99, the alarm-model buttons, and are granted to user
    // type 1 alone, so a tag value may repeat one used under parent 98 without the two being
    // confused.
    for (int tag : {1, 2}) {
      lote.push_back(
          "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) "
          "VALUES (" +
          std::to_string(codigo) + ", 99, 'PADRAO 73', " + std::to_string(tag) + ", 1, 'F', 'F') MATCHING (CODIGO)");
      lote.push_back("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, " +
                     std::to_string(codigo) + ") MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)");
      ++codigo;
    }
    teste_cli::ExecutarLote(texto, lote);
  }
  // Runs before each test and restores the edited operation to a known state. Rows a test creates
  // in the link tables of operation 7351 are deleted here, not at the end of that test, so a test
  // that stops halfway does not spoil the next one.
  void SetUp() override {
    Nucleo::SetUp();
    // A fatal assertion inside the base SetUp returns from that function but not from this one.
    // Without this check the lines below would go on to use a server or database that had failed
    // to start.
    if (HasFatalFailure()) return;
    // The server's calls read from its log: the main log at its detailed level.
    teste_cli::PonteCompartilhada::Do().Servidor()->Dm().Log().SetLogLevel(stDebug);
    // TEMPOPARADA is emptied so that a save can be seen filling it with 00:02:00. The
    // daylight-saving columns form a consistent set: with zones 3 and 2, an exit window from 00:00
    // to 00:00 gives an entry window starting at 03:00 and ending at 02:00. Operations left from
    // 7500 up are marked deleted, which frees descriptions such as COLETA CENTRO for reuse.
    teste_cli::ExecutarLote(
        texto, {"UPDATE OPERACOES SET DESCRICAO = 'OP EDITA 73', TEMPOPARADA = NULL, LIGACAOTRAJETO = '01:00:00', "
                "HORA_MACRO = '18:00', HORARIOVERAO_AVL_INICIO = '2026-10-20 00:00', "
                "HORARIOVERAO_AVL_FIM = '2027-02-15 00:00', HORARIOVERAO_SERVIDOR_INICIO = "
                "'2026-10-20 03:00', HORARIOVERAO_SERVIDOR_FIM = '2027-02-15 02:00', "
                "FUSOHORARIO_OFICIAL = 3, FUSOHORARIO_VERAO = 2, IPMACRODESTINO = NULL, "
                "DISTANCIATRAJETO = NULL, CLIENTES_VISUALIZARBAIXA = 'T', ENVIAR_ESTATISTICODATASUL = "
                "'F', CODIGOPAIS = 0, CIDADE_PADRAO = 0 WHERE CODIGO = 7351",
                "UPDATE OPERACOES SET APAGADO = 'T' WHERE CODIGO >= 7500 AND CODIGOEMPRESA = 1",
                "DELETE FROM VEICULOS_ALARMES WHERE CODIGOALARMEEVENTO = 7351",
                "UPDATE ALARMES SET APAGADO = 'F' WHERE CODIGO = 7351",
                "DELETE FROM OPERACOES_CERCAS WHERE CODIGOOPERACOES = 7351",
                "DELETE FROM OPERACOES_SETORES WHERE CODIGOOPERACAO = 7351",
                "DELETE FROM OPERACOES_MACROSETORES WHERE CODIGOOPERACAO = 7351",
                "DELETE FROM OPERACOES_TIPOSCLIENTES WHERE CODIGOOPERACOES = 7351",
                "DELETE FROM OPERACOES_TIPOSREFERNCIAS WHERE CODIGOOPERACOES = 7351",
                "DELETE FROM OPERACOES_VINCULACOES_TABELAS WHERE CODIGO_OPERACOES = 7351"});
  }
  // Opens its own connection for each call, apart from the editor's tables, so it reads what has
  // reached the database and not what the client still holds in memory. It returns the number the
  // query yields, which also lets a test fetch a single code with it.
  int64_t Contar(const std::string& sql) {
    plataforma::bd::TBancoDados b(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
    return teste::Contar(b, sql);
  }
  // The open alarms of the fixture's event, on as many vehicles as the demonstration fleet holds.
  void AbrirAlarmesDoEvento() {
    teste_cli::ExecutarLote(
        texto, {"EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE V INTEGER; BEGIN WHILE (I < " +
                std::to_string(kAlarmesAbertos) +
                ") DO BEGIN SELECT FIRST 1 SKIP (MOD(:I, 50)) CODIGO FROM VEICULOS WHERE CODIGOEMPRESA = 1 ORDER BY "
                "CODIGO INTO :V; INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGOEMPRESA, "
                "CODIGO_OPERACAO, CODIGOALARMEEVENTO, STATUS, DATAHORA_ALARME) VALUES (7351000 + :I, :V, :V, 1, "
                "7351, 7351, 'P', CURRENT_TIMESTAMP); I = I + 1; END END"});
    // Confirms the block inserted the full set before any batching is measured. As this is a
    // helper, a failure here leaves the helper only; the calling test carries on and its own
    // counts then fail as well.
    ASSERT_EQ(Contar("SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE CODIGOALARMEEVENTO = 7351 AND STATUS = 'P'"),
              kAlarmesAbertos);
  }
  // Joins the text of each file in the server's log folder and counts the places where the
  // fragment occurs. The log keeps growing through the run, so a caller takes a count before the
  // action and compares the difference afterwards. Fragments end in a closing bracket or
  // parenthesis so that 7351 does not also match a longer code starting with those digits.
  size_t NoLogDoServidor(const std::string& trecho) {
    std::string t;
    const std::filesystem::path logs = teste_cli::PonteCompartilhada::Do().Servidor()->Dm().Log().Caminho();
    // With no log folder yet the text stays empty and the count is 0, so a first "before" count
    // works without a special case.
    if (std::filesystem::is_directory(logs))
      for (const auto& a : std::filesystem::directory_iterator(logs)) {
        std::ifstream f(a.path(), std::ios::binary);
        t += std::string(std::istreambuf_iterator<char>(f), {});
      }
    size_t n = 0;
    // The search resumes one character after the last hit, not after its end, so overlapping hits
    // would be counted too. The fragments searched for here cannot overlap themselves, so each log
    // entry counts once.
    for (auto p = t.find(trecho); p != std::string::npos; p = t.find(trecho, p + 1)) ++n;
    return n;
  }
  // The editor as the operations list makes it: by class name, code and mode set, shown.
  std::unique_ptr<TfrmOperacoesEdit> Abrir(int codigo, int modo) {
    // The form comes back as its general base type, and the cast yields null if the class
    // registered under that name is not the operation editor. The smart pointer then owns the
    // form, so it is destroyed when the test's scope ends, even after a failed assertion.
    std::unique_ptr<TfrmOperacoesEdit> e(
        dynamic_cast<TfrmOperacoesEdit*>(cliente::TfrmFormSkinMDI::Criar("TfrmOperacoesEdit", nullptr)));
    // ASSERT macros need a function returning void, so the failure is recorded with EXPECT and an
    // empty pointer handed back. That is why each caller follows with ASSERT_TRUE on the result
    // before using it.
    EXPECT_TRUE(e);
    if (!e) return e;
    // Code and mode are set before the form is shown, and the tables are awaited after it. In
    // these tests code 0 with mode 0 starts a new operation, mode 1 edits an existing one, and
    // mode 2 shows it with the save button disabled.
    e->SetCodigo(codigo);
    e->SetModo(modo);
    e->show();
    // Tests read the tables and press buttons straight after this helper returns, so it holds them
    // until both the operation record and the technologies list are open.
    EXPECT_TRUE(Aguardar([&] { return e->qryOperacoes().Ativa() && e->qryTecnologias().Ativa(); }));
    return e;
  }
  // Selecting the whole text first makes the typing replace the old value instead of adding to it.
  // An empty text has no keys to send, so Backspace removes the selection; this is how tests leave
  // a field blank. Sending keys lets the field's own input handling take part, unlike setText.
  static void Digitar(QLineEdit* edit, const QString& texto) {
    edit->selectAll();
    if (texto.isEmpty())
      QTest::keyClick(edit, Qt::Key_Backspace);
    else
      QTest::keyClicks(edit, texto);
  }
  // The settings a save checks, filled as a user would: the sectors' latest hour and the exit
  // messages' daylight-saving window under the official zone GMT-03:00.
  static void PreencherConfiguracoes(TfrmOperacoesEdit& e) {
    // A new operation has none of these values, and a save stops at the first one that is blank or
    // malformed. Tests that save a new operation call this helper so that the save reaches the
    // database without a message box.
    Digitar(e.edtHoraMaxima, "18:00");
    // Index 2 is the entry for GMT-03:00. The index is set from code, so the change handler is
    // called by hand right after; it picks the matching summer zone, which the entry window
    // computed at the end depends on.
    e.CbxFusoOficial->setCurrentIndex(2);
    e.CbxFusoOficialChange();
    Digitar(e.edtDtAvlHorarioVerao_Inicio, "20/10/2026");
    Digitar(e.EdtHrAvlHORARIOVERAO_INICIO, "00:00");
    Digitar(e.edtDtAvlHORARIOVERAO_FIM, "15/02/2027");
    Digitar(e.EdtHrAvlHORARIOVERAO_FIM, "00:00");
    // Called last because it derives the entry window from the zones and the exit dates and hours
    // typed above. Called earlier it would work from fields that are still blank.
    e.CalcularHorarioEntrada();
  }
  static QString AbaAtual(TfrmOperacoesEdit& e) { return e.pgcCentral->currentWidget()->objectName(); }
  // A hidden page still counts in the tab widget, so count() alone would include tabs the user
  // type may not see. The pages are named by object name and listed in tab order.
  static QStringList AbasVisiveis(TfrmOperacoesEdit& e) {
    QStringList r;
    for (int i = 0; i < e.pgcCentral->count(); ++i)
      if (e.pgcCentral->isTabVisible(i)) r << e.pgcCentral->widget(i)->objectName();
    return r;
  }
};
TESTE_CLI_COMPARTILHADA(OperacoesEditaTela);

TEST_F(OperacoesEditaTela, NovaOperacaoSoTrocaDeAbaDepoisDeSalvaComOsPadroes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(0, 0);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->windowTitle(), "Operações");
  // The administrators' type holds each of the tags written in PrepararBanco, so this is the full
  // set of pages. A page added to the editor changes the number.
  EXPECT_EQ(AbasVisiveis(*e).size(), 15);
  EXPECT_EQ(AbaAtual(*e), "tbTecnologia");
  // The code is -1 until the first save reaches the server. The checks below use the same value to
  // prove that a refused save left no record behind.
  EXPECT_EQ(e->CodigoOperacao(), -1);
  // The company's stop-point scale, in its order.
  EXPECT_EQ(e->qryPontosParadas().QuantidadeRegistros(), 2);
  Digitar(e->edtDescricao, "COLETA CENTRO");
  {
    // The responder must exist before the action that raises a box, because the tab change does
    // not return until the box is answered. It gives the listed answers in turn and keeps the text
    // of each box. The labels include the ampersand of the button's shortcut, as the button itself
    // does.
    TRespondedor respondedor({"&Não"});
    e->pgcCentral->setCurrentWidget(e->Aba("tbConfiguracoes"));
    ASSERT_EQ(respondedor.Textos().size(), 1);
    EXPECT_EQ(respondedor.Textos()[0].toStdString(),
              "Para navegar nas abas será necessário salvar a Operação. Deseja Continuar?");
  }
  // After No the editor is back on its first tab, still without a code, and the database has no
  // live row by that name. The three checks together show that the question was asked before
  // anything was sent.
  EXPECT_EQ(AbaAtual(*e), "tbTecnologia");
  EXPECT_EQ(e->CodigoOperacao(), -1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE DESCRICAO = 'COLETA CENTRO' AND APAGADO = 'F'"), 0);
  {
    // The same tab change with Yes. Exactly one box may appear: a second would mean that the save
    // itself complained about something.
    TRespondedor respondedor({"&Sim"});
    e->pgcCentral->setCurrentWidget(e->Aba("tbConfiguracoes"));
    EXPECT_EQ(respondedor.Textos().size(), 1);
  }
  EXPECT_EQ(AbaAtual(*e), "tbConfiguracoes");
  const int codigo = e->CodigoOperacao();
  EXPECT_GE(codigo, 7500);  // the server's generator
  // Checks the record as stored, so these are the defaults written by a save in which the user had
  // typed nothing but the description. TEMPOPARADA of two minutes is the value the existing
  // operation also receives when its own is empty.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = " + std::to_string(codigo) +
                   " AND DESCRICAO = 'COLETA CENTRO' AND MODO_VISUALIZACAO_CLIENTES = 'R' AND NIVELCIRCULOGOOGLE = 4 "
                   "AND CODIGOPAIS = 0 AND CODIGOEMPRESA = 1 AND TEMPOPARADA = '00:02:00' AND VISIVEL = 'T'"),
            1);
  // The company's two scale rows from PrepararBanco, up to 500 with five minutes and up to 2000
  // with ten, must both have been copied to the new operation. Matching distance and interval as
  // pairs catches a copy that mixes them up.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_PONTOS_PARADA WHERE CODIGOOPERACOES = " + std::to_string(codigo) +
                   " AND ((DISTANCIA_MAXIMA = 500 AND INTERVALO = '00:05') OR (DISTANCIA_MAXIMA = 2000 AND INTERVALO = "
                   "'00:10'))"),
            2);
  // Runs when the NORVALE_CAPTURAS environment variable names a folder, and saves a picture of the
  // editor there for a person to look at. No assertion depends on it, but it does move to the
  // technology tab, so the code after it must not rely on the current tab.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    e->pgcCentral->setCurrentWidget(e->Aba("tbTecnologia"));
    e->grab().save(destino + "/operacao_editor.png");
  }
  // Saved as a new operation: the server is never asked to check its alarm patterns.
  Digitar(e->edtDescricao, "COLETA CENTRO NORTE");
  // The first save happened on a tab change and did not need these fields. The final save does
  // check them, so they are filled before it.
  PreencherConfiguracoes(*e);
  {
    // No answers are supplied because no box is expected. If one does appear, its text is printed
    // with the failure, which tells at once which field the save refused.
    TRespondedor respondedor;
    e->actGravarExecute();
    EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("|").toStdString();
  }
  EXPECT_EQ(e->result(), QDialog::Accepted);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = " + std::to_string(codigo) +
                   " AND DESCRICAO = 'COLETA CENTRO NORTE'"),
            1);
  EXPECT_TRUE(e->Aplicou());
  // The fragment carries the code the server has just generated, so the expected number is zero
  // and no earlier count is needed for comparison.
  EXPECT_EQ(NoLogDoServidor("-> VerificarPadraoAlarmes [Operacao : " + std::to_string(codigo) + "]"), 0u);
}

TEST_F(OperacoesEditaTela, DescricaoDeOutraOperacaoVivaRecusadaNaTrocaDeAbaENaGravacao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  const char* duplicado = "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.";
  {
    auto e = Abrir(0, 0);
    ASSERT_TRUE(e);
    Digitar(e->edtDescricao, "OP OUTRA 73");
    // A single answer is enough although two boxes follow. Yes answers the question about saving;
    // the second box is the refusal, which has no choice to make.
    TRespondedor respondedor({"&Sim"});
    e->pgcCentral->setCurrentWidget(e->Aba("tbSetores"));
    // Fatal, because the next line reads the second text by index and would go out of range if the
    // refusal had not appeared.
    ASSERT_EQ(respondedor.Textos().size(), 2);
    EXPECT_EQ(respondedor.Textos()[1].toStdString(), duplicado);
    // A refused save has to look like an unanswered one: same tab, no code. If the code had
    // changed, the editor would from then on treat the operation as existing.
    EXPECT_EQ(AbaAtual(*e), "tbTecnologia");
    EXPECT_EQ(e->CodigoOperacao(), -1);
  }
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->edtDescricao->text(), "OP EDITA 73");
  Digitar(e->edtDescricao, "OP OUTRA 73");
  {
    TRespondedor respondedor;
    // The same rule met through the save button on an existing record. The form must stay open
    // with the typed text so that the user can correct it, and the stored description must remain
    // OP EDITA 73.
    e->actGravarExecute();
    ASSERT_EQ(respondedor.Textos().size(), 1);
    EXPECT_EQ(respondedor.Textos()[0].toStdString(), duplicado);
  }
  EXPECT_TRUE(e->isVisible());
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = 7351 AND DESCRICAO = 'OP EDITA 73'"), 1);
}

TEST_F(OperacoesEditaTela, GravarExistentePedeAVerificacaoDosPadroesUmaVezEPreencheOTempoDeParada) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  const std::string verificacao = "-> VerificarPadraoAlarmes [Operacao : 7351]";
  const std::string recarga = "RecarregarConfigAlarmesOperacao(7351)";
  // Both counts are taken before the editor opens, since earlier tests may have logged the same
  // calls for operation 7351.
  const size_t antes = NoLogDoServidor(verificacao), recargas = NoLogDoServidor(recarga);
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  // Its own description is never a duplicate of itself.
  Digitar(e->edtDescricao, "OP EDITA 73 B");
  TRespondedor respondedor;
  e->actGravarExecute();
  EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("|").toStdString();
  EXPECT_FALSE(e->isVisible());
  EXPECT_EQ(e->result(), QDialog::Accepted);
  EXPECT_TRUE(e->Aplicou());
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = 7351 AND DESCRICAO = 'OP EDITA 73 B' AND "
                   "TEMPOPARADA = '00:02:00'"),
            1);
  // The log line may appear after the save has returned, so the test waits for the count to grow
  // and then compares it exactly. The wait alone would also accept two calls; the comparison that
  // follows rules that out.
  EXPECT_TRUE(Aguardar([&] { return NoLogDoServidor(verificacao) > antes; }));
  EXPECT_EQ(NoLogDoServidor(verificacao), antes + 1);
  // The applied change makes the server reload the operation's alarm settings.
  EXPECT_EQ(NoLogDoServidor(recarga), recargas + 1);
  // Saved again without a change, the check still runs once.
  auto outra = Abrir(kEditar, 1);
  ASSERT_TRUE(outra);
  // Nothing was typed this time, so this separates the check from the saving of changes: it runs
  // on each save of an existing operation. Counting from the same start, the total is now two
  // above it.
  outra->actGravarExecute();
  EXPECT_TRUE(Aguardar([&] { return NoLogDoServidor(verificacao) > antes + 1; }));
  EXPECT_EQ(NoLogDoServidor(verificacao), antes + 2);
}

TEST_F(OperacoesEditaTela, EditorDaTecnologiaFechadoSemMudancasNaoRecarregaAlarmes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  const std::string recarga = "RecarregarConfigAlarmesOperacao(7351)";
  const size_t recargas = NoLogDoServidor(recarga);
  QVariantList valores;
  teste_cadastros::NoEditor<cliente::TfrmTecnologiasEmpresaEdita> editor([&](cliente::TfrmTecnologiasEmpresaEdita& t) {
    // The values are copied out inside the callback, because the dialog belongs to the click being
    // handled and may be gone once the click returns. Closing with reject is what makes this the
    // case without changes.
    valores = t.Valores;
    t.reject();
  });
  e->btnCustomizar->click();
  EXPECT_EQ(editor.vezes, 1);
  // The technology, the operation's technology row and the operation.
  EXPECT_EQ(valores, (QVariantList{1, 7351, 7351}));
  // Compared without waiting, with the count unchanged from before the click: opening and
  // cancelling the technology editor must not make the server reload the alarm settings.
  EXPECT_EQ(NoLogDoServidor(recarga), recargas);
}

TEST_F(OperacoesEditaTela, PrimeiraTecnologiaSalvaAOperacaoAntesSoComSim) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(0, 0);
  ASSERT_TRUE(e);
  // Without a technology row there is nothing for an alarm model to belong to, so its buttons
  // start disabled. The end of the test checks that "Novo" becomes available once the first
  // technology is in.
  EXPECT_FALSE(e->btnNovoTecnologia->isEnabled());
  EXPECT_FALSE(e->btnCriarPadroes->isEnabled());
  Digitar(e->edtDescricao, "COLETA TEC 73");
  auto& disponiveis = e->qryTecnologias();
  // Places the available list on technology 7351, the row the copy button will take. It is
  // licensed to the company in PrepararBanco; if it were missing the test would copy some other
  // technology, hence the fatal check.
  ASSERT_TRUE(disponiveis.Localizar("CODIGO", {tabelas::Valor(static_cast<long long>(kTecnologia))}));
  const int oferecidas = disponiveis.QuantidadeRegistros();
  {
    TRespondedor respondedor({"&Não"});
    // With No, neither list may change. A copy that moved the row first and asked later would show
    // here as one technology fewer on offer or one row already in the operation's list.
    e->btnCopiar->click();
    ASSERT_EQ(respondedor.Textos().size(), 1);
    EXPECT_EQ(respondedor.Textos()[0].toStdString(),
              "Para atribuir uma Tecnologia será necessário salvar a Operação. Deseja Continuar?");
  }
  EXPECT_EQ(e->CodigoOperacao(), -1);
  EXPECT_EQ(e->qryTecnologiasOperacoes().QuantidadeRegistros(), 0);
  EXPECT_EQ(disponiveis.QuantidadeRegistros(), oferecidas);
  {
    TRespondedor respondedor({"&Sim"});
    // With Yes, one click does two things in order: the operation is saved and receives its code,
    // then the technology row is written with that code. The row could not name the operation any
    // earlier.
    e->btnCopiar->click();
    EXPECT_EQ(respondedor.Textos().size(), 1) << respondedor.Textos().join("|").toStdString();
  }
  const int codigo = e->CodigoOperacao();
  // Fatal so that the queries below are not built with -1, which would make them fail for a reason
  // far from the real one.
  ASSERT_GE(codigo, 7500);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_TECNOLOGIA WHERE CODIGOOPERACOES = " + std::to_string(codigo) +
                   " AND CODIGOTECNOLOGIA = 7351"),
            1);
  EXPECT_EQ(e->qryTecnologiasOperacoes().QuantidadeRegistros(), 1);
  EXPECT_GT(e->CodigoOperacaoTecnologia(), 0);
  // One technology has moved from the available list to the operation's, so the number on offer
  // falls by exactly one.
  EXPECT_EQ(disponiveis.QuantidadeRegistros(), oferecidas - 1);
  EXPECT_TRUE(e->btnNovoTecnologia->isEnabled());
  // The alarm list is open but empty: a technology that has just been linked has no models yet,
  // which is different from the list not having been loaded.
  EXPECT_TRUE(e->qryAlarmes().Ativa());
  EXPECT_EQ(e->qryAlarmes().QuantidadeRegistros(), 0);
}

TEST_F(OperacoesEditaTela, AbasSeguemOTipoDeUsuarioEListasEmbutidasNasAbas) {
  {
    // The operators' type holds only "Tecnologias" (and not the operations' tables).
    ASSERT_TRUE(Iniciar("OPERADOR"));
    // Made without Abrir, and not shown. That helper waits for the operations' tables, which this
    // user type has no right to open, while the visible tabs and the disabled button can be
    // checked on the form as created.
    std::unique_ptr<TfrmOperacoesEdit> e(
        dynamic_cast<TfrmOperacoesEdit*>(cliente::TfrmFormSkinMDI::Criar("TfrmOperacoesEdit", nullptr)));
    ASSERT_TRUE(e);
    EXPECT_EQ(AbasVisiveis(*e), QStringList{"tbTecnologia"});
    EXPECT_EQ(AbaAtual(*e), "tbTecnologia");
    EXPECT_FALSE(e->btnNovoTecnologia->isEnabled());
  }
  // The first login's objects are released before the next one, with the data module last. Iniciar
  // then builds a new session for the administrators' user, whose tabs and lists the rest of the
  // test checks.
  programa.DataTables.reset();
  programa.Principal.reset();
  programa.DM.reset();
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The "Macros II" tab's list needs the session's data module, as the program registers it.
  cliente::RegistrarTelaOperacoesMacros2(*programa.DM);
  // Takes the class out of the registry when the test ends, also when an assertion ends it early,
  // because the registration refers to this session's data module. It is declared before the
  // editor, so the editor and its embedded list are destroyed first.
  struct TSemMacros2 {
    ~TSemMacros2() { cliente::TfrmFormSkinMDI::RemoverClasse("TfrmOperacoesMacros2"); }
  } semMacros2;
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  // The alarm models of the operation's technology row, with their counts.
  ASSERT_EQ(e->qryAlarmes().QuantidadeRegistros(), 1);
  EXPECT_EQ(e->qryAlarmes().ValorCampo("DESCRICAO").ComoTexto(), "PADRAO 73");
  EXPECT_EQ(e->qryAlarmes().IndiceCampo("NR_ALARMES_OPERADOR") >= 0, true);
  // Each row gives a tab, the key under which the editor keeps the embedded list, and the class it
  // should be. The key is mostly the tab's own name; "tbRoteirosAreas" holds two lists, so its
  // keys add ".Rotas" and ".Areas". The last field is the expectation for both registration and
  // embedding.
  const struct {
    const char* aba;
    const char* lista;   // the list's place in the editor
    const char* classe;  // registered or not
    bool embutida;
  } casos[] = {{"tbCalibragem", "tbCalibragem", "TfrmOperacaoCalibradoresBrowse", true},
               {"tbTurnosPeriodos", "tbTurnosPeriodos", "TfrmTurnosBrowse", true},
               {"tbPadraoVisita", "tbPadraoVisita", "TfrmPeriodoBrowse", true},
               {"tbRoteirosAreas", "tbRoteirosAreas.Rotas", "TfrmRoteirosBrowse", true},
               {"tbRoteirosAreas", "tbRoteirosAreas.Areas", "TfrmAreaBrowse", true},
               {"tbMacros2", "tbMacros2", "TfrmOperacoesMacros2", true},
               {"tbItinerarios", "tbItinerarios", "TfrmItinerariosOperacaoBrowse", true}};
  for (const auto& c : casos) {
    ASSERT_EQ(cliente::TfrmFormSkinMDI::ClasseRegistrada(c.classe), c.embutida) << c.classe;
    // Lists are looked for after their tab is entered. For the second row of "tbRoteirosAreas" the
    // tab is already current, so this does nothing and both lists must already be there from the
    // first entry.
    e->pgcCentral->setCurrentWidget(e->Aba(c.aba));
    EXPECT_EQ(AbaAtual(*e), c.aba);
    EXPECT_EQ(e->ListaDaAba(c.lista) != nullptr, c.embutida) << c.lista;
    if (auto* l = e->ListaDaAba(c.lista)) {
      // Being known to the editor is not enough: the list must sit inside the page, at whatever
      // depth. The class name is then compared with its namespace, as Qt's meta-object reports it.
      EXPECT_TRUE(e->Aba(c.aba)->isAncestorOf(l));
      EXPECT_EQ(l->metaObject()->className(), QString("cliente::") + c.classe);
    }
  }
  // The visit periods' list is made afresh at each entry; the others are kept.
  QPointer<cliente::TfrmFormSkin> periodos = e->ListaDaAba("tbPadraoVisita");
  // A QPointer turns null when its object is destroyed. That tells a remade list from a kept one
  // reliably, which comparing plain addresses would not, since a new list could be given the old
  // one's address.
  QPointer<cliente::TfrmFormSkin> calibragem = e->ListaDaAba("tbCalibragem");
  // Goes to another tab and returns, because it is entering the page that makes the visit periods'
  // list anew. The same trip re-enters "tbCalibragem", whose list must be the identical object.
  e->pgcCentral->setCurrentWidget(e->Aba("tbCalibragem"));
  e->pgcCentral->setCurrentWidget(e->Aba("tbPadraoVisita"));
  EXPECT_TRUE(periodos.isNull());
  EXPECT_TRUE(e->ListaDaAba("tbPadraoVisita"));
  EXPECT_EQ(e->ListaDaAba("tbCalibragem"), calibragem.data());
  // "&Criar Padrões" of the visit periods: the visit forecasts of this operation.
  int operacaoDasPrevisoes = 0;
  teste_cadastros::NoEditor<cliente::TfrmVisitasBrowse> previsoes([&](cliente::TfrmVisitasBrowse& v) {
    operacaoDasPrevisoes = v.CodigoOperacao;
    v.reject();
  });
  // The button acts for the tab that is current, and the steps above left the visit periods' tab
  // in front. Moving this click after the change to "tbPlanoViagem" would test something else.
  e->btnCriarPadroes->click();
  EXPECT_EQ(previsoes.vezes, 1);
  EXPECT_EQ(operacaoDasPrevisoes, kEditar);
  // The model travel plans of the operation and its technology.
  e->pgcCentral->setCurrentWidget(e->Aba("tbPlanoViagem"));
  auto* planos = qobject_cast<cliente::TfrmPlanoViagemBrowse*>(e->ListaDaAba("tbPlanoViagem"));
  // Fatal because the pointer is used straight away; it is null if the tab has no list or a list
  // of another class. The technology expected below is 1, the one linked to operation 7351 in
  // PrepararBanco.
  ASSERT_TRUE(planos);
  EXPECT_TRUE(planos->EmModelo());
  EXPECT_EQ(planos->Operacao(), kEditar);
  EXPECT_EQ(planos->Tecnologia(), 1);
}

TEST_F(OperacoesEditaTela, NovoDasRotasEAreasSoComPeriodoDeVisitaDaOperacao) {
  // The operation starts without a visit period; one is made while the editor is open.
  Executar("DELETE FROM PERIODOS WHERE CODIGOOPERACOES = 7351");
  // "Novo" of the route list (permission parent 200) and of the area list (205) for the
  // administrators' type.
  for (const auto& [codigo, pai] : {std::pair{7390, 200}, std::pair{7391, 205}}) {
    // Grants the "Novo" action on the two lists: profile 7390 under parent 200 for routes and 7391
    // under 205 for areas, both with tag 1. Both inserts are matched by key, so the test can be
    // repeated on the same database.
    Executar("UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES (" +
             std::to_string(codigo) + ", " + std::to_string(pai) + ", 'NOVO 73', 1, 1, 'F', 'F') MATCHING (CODIGO)");
    Executar("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, " + std::to_string(codigo) +
             ") MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)");
  }
  // Deletes the visit periods when the test leaves, including by a failed ASSERT, which returns at
  // once. Left behind, they would make the lists open their editors without a question.
  struct TDesfazer {
    std::function<void()> f;
    ~TDesfazer() { f(); }
  } desfazer{[this] { Executar("DELETE FROM PERIODOS WHERE CODIGOOPERACOES = 7351"); }};
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  const struct {
    const char* lista;
    bool rota;
  } listas[] = {{"tbRoteirosAreas.Areas", false}, {"tbRoteirosAreas.Rotas", true}};
  // "Novo" on each list, the editor that opens (if any) cancelled: how many opened, and the boxes.
  const auto novo = [&](const char* chave, bool rota, std::deque<QString> respostas) {
    // Both lists share this base class, which is where the "Novo" action is reached. A lambda that
    // returns a value cannot use ASSERT, so a missing list is reported with EXPECT and answered
    // with -1, a count that no comparison below accepts.
    auto* l = qobject_cast<cliente::TfrmOperacaoListaBrowse*>(e->ListaDaAba(chave));
    EXPECT_TRUE(l) << chave;
    if (!l) return std::pair{-1, QStringList{}};
    TRespondedor respondedor(std::move(respostas));
    teste_cadastros::NoEditor<cliente::TfrmAreaEdita> areas([](cliente::TfrmAreaEdita& a) { a.reject(); });
    // Watchers for both editors are in place whichever list is used, so an editor of the wrong
    // kind would be closed too instead of blocking the test. Only the count of the expected kind
    // is returned.
    teste_cadastros::NoEditor<cliente::TfrmRoteirosEdita> rotas([](cliente::TfrmRoteirosEdita& r) { r.reject(); });
    l->actNovo->trigger();
    return std::pair{rota ? rotas.vezes : areas.vezes, respondedor.Textos()};
  };
  const QStringList pergunta{"É necessário ter pelo menos um período de visita. Deseja cadastrá-lo agora?"};
  for (const auto& c : listas) {
    SCOPED_TRACE(c.lista);
    // No: nothing opens, the tab stays.
    e->pgcCentral->setCurrentWidget(e->Aba("tbRoteirosAreas"));
    EXPECT_EQ(novo(c.lista, c.rota, {"&Não"}), std::pair(0, pergunta));
    EXPECT_EQ(AbaAtual(*e), "tbRoteirosAreas");
    // Yes: still no editor, the visit periods' tab instead.
    EXPECT_EQ(novo(c.lista, c.rota, {"&Sim"}), std::pair(0, pergunta));
    EXPECT_EQ(AbaAtual(*e), "tbPadraoVisita");
  }
  // With a visit period of the operation (a delivery window does not count), back on the tab the
  // lists' "Novo" opens their editors.
  Executar(
      "INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
      "APAGADO) VALUES (7351, 'JANELA 73', TIMESTAMP '1899-12-30 08:00:00', TIME '10:00:00', 0.08, 1, 7351, 'P', "
      "'F')");
  e->pgcCentral->setCurrentWidget(e->Aba("tbRoteirosAreas"));
  // The period just inserted has type 'P', a delivery window. The question still comes, which
  // shows that the editor looks at the type and not just at whether the operation has any row in
  // PERIODOS.
  EXPECT_EQ(novo("tbRoteirosAreas.Areas", false, {"&Não"}), std::pair(0, pergunta));
  Executar(
      "INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
      "APAGADO) VALUES (7352, 'MANHA 73', TIMESTAMP '1899-12-30 06:00:00', TIME '12:00:00', 0.25, 1, 7351, 'A', "
      "'F')");
  // The rows are written straight to the database, behind the editor's back. Leaving the tab and
  // entering it again gives the editor the occasion to notice the new period, now one of type 'A'.
  e->pgcCentral->setCurrentWidget(e->Aba("tbPadraoVisita"));
  e->pgcCentral->setCurrentWidget(e->Aba("tbRoteirosAreas"));
  for (const auto& c : listas) {
    SCOPED_TRACE(c.lista);
    // The editor opens at once (its cancel asks its own question).
    const auto [vezes, caixas] = novo(c.lista, c.rota, {"&Sim"});
    // The boxes are not compared as a whole here, since cancelling the opened editor may raise one
    // of its own. It is enough that one editor opened and that the question about the visit period
    // is not among them.
    EXPECT_EQ(vezes, 1);
    EXPECT_FALSE(caixas.contains(pergunta.front()));
  }
}

TEST_F(OperacoesEditaTela, ContadoresDosAlarmesAbertosVaoEmLotesDeCem) {
  AbrirAlarmesDoEvento();
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  const std::string chamada = "AtualizarAlarmesContadores - CodigoAlarmeEvento(7351)";
  // Taken after the editor is open, so calls logged while it was loading are not counted as
  // batches.
  const size_t antes = NoLogDoServidor(chamada);
  ServidorDataBase_Intf::ListaAlarmesEventosAlterados lista;
  // Add returns the new entry by reference and the two assignments fill it in place. The list has
  // the same type the alarm editor hands over when it closes.
  auto& evento = lista.Add();
  evento.CodigoAlarmeEvento = kEvento;
  evento.TotalAlarmes = kAlarmesAbertos;
  // Called directly, without the alarm editor, to measure the batching alone.
  // RegrasAlteradasNoEditorDeAlarmesRecarregamEFinalizamOsContadores goes through the same
  // counters by way of the button.
  EXPECT_TRUE(e->AtualizarContadores(lista));
  // 100, 100 and 50: three calls, every open alarm of the event finished by them.
  EXPECT_EQ(NoLogDoServidor(chamada), antes + 3);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE CODIGOALARMEEVENTO = 7351 AND STATUS IN ('P', 'T')"),
            0);
  // An event without open alarms sends nothing.
  EXPECT_TRUE(e->AtualizarContadores(lista));
  EXPECT_EQ(NoLogDoServidor(chamada), antes + 3);
}

TEST_F(OperacoesEditaTela, VisualizarTrocaDeAbaSemSalvarECancelarPergunta) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  {
    auto e = Abrir(kEditar, 2);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->btnSalvar->isEnabled());
    // There is no responder here: in mode 2 a tab change raises no question, as there is nothing
    // to save.
    e->pgcCentral->setCurrentWidget(e->Aba("tbCalibragem"));
    EXPECT_EQ(AbaAtual(*e), "tbCalibragem");
    // The visit periods' list is locked; "&Criar Padrões" belongs to the period tabs.
    e->pgcCentral->setCurrentWidget(e->Aba("tbPadraoVisita"));
    ASSERT_TRUE(e->ListaDaAba("tbPadraoVisita"));
    EXPECT_FALSE(e->ListaDaAba("tbPadraoVisita")->isEnabled());
    EXPECT_FALSE(e->btnCriarPadroes->isHidden());
  }
  {
    // A new operation saved at its first tab change has no technology: no travel plans yet.
    auto e = Abrir(0, 0);
    ASSERT_TRUE(e);
    Digitar(e->edtDescricao, "COLETA PLANO 73");
    // Yes is meant for the question about saving. The second box arrives after the tab change has
    // returned, so the test waits for it instead of reading the texts immediately.
    TRespondedor respondedor({"&Sim"});
    e->pgcCentral->setCurrentWidget(e->Aba("tbPlanoViagem"));
    ASSERT_TRUE(Aguardar([&] { return respondedor.Textos().size() == 2; }));
    EXPECT_EQ(respondedor.Textos()[1].toStdString(), "Informe a tecnologia da operação");
    // The save and the tab change have separate outcomes. The operation keeps the code it has just
    // received, while the editor returns to the technology tab, where the missing piece can be
    // added.
    EXPECT_EQ(AbaAtual(*e), "tbTecnologia");
    EXPECT_GE(e->CodigoOperacao(), 7500);
  }
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  Digitar(e->edtDescricao, "OP EDITA 73 CANCELADA");
  {
    // No keeps the form open with the typed text still in it; the second click, answered Yes,
    // closes it as rejected. The last check confirms that the description typed before cancelling
    // did not reach the database.
    TRespondedor respondedor({"&Não"});
    e->btnCancelar->click();
    EXPECT_EQ(respondedor.Textos(), QStringList{"Tem certeza de que deseja abandonar as alterações?"});
  }
  EXPECT_TRUE(e->isVisible());
  {
    TRespondedor respondedor({"&Sim"});
    e->btnCancelar->click();
  }
  EXPECT_FALSE(e->isVisible());
  EXPECT_EQ(e->result(), QDialog::Rejected);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = 7351 AND DESCRICAO = 'OP EDITA 73'"), 1);
}

TEST_F(OperacoesEditaTela, RegrasAlteradasNoEditorDeAlarmesRecarregamEFinalizamOsContadores) {
  AbrirAlarmesDoEvento();
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  const std::string recarga = "RecarregarConfigAlarmesOperacao(7351)";
  const std::string chamada = "AtualizarAlarmesContadores - CodigoAlarmeEvento(7351)";
  const size_t recargas = NoLogDoServidor(recarga), chamadas = NoLogDoServidor(chamada);
  // The alarm editor on the model, closed with OK reporting one changed event with its open alarms.
  QVariantList valores;
  bool listaFechada = false;
  teste_cadastros::NoEditor<cliente::TfrmAlarmeEdita> editor([&](cliente::TfrmAlarmeEdita& a) {
    valores = a.Valores;
    // Read while the alarm editor is open, since the list is active again by the time the click
    // returns. The editor closes its own alarm list before showing the dialog and reopens it
    // afterwards.
    listaFechada = !e->qryAlarmes().Ativa();
    // These fields are what the dialog reports on leaving: that rules changed, and for which
    // events. The test fills them by hand in place of real edits, then accepts, as cancelling
    // would report nothing.
    a.AlteracoesAlarmes = true;
    auto& alterado = a.AlarmesAlteradosConfirmados.Add();
    alterado.CodigoAlarmeEvento = kEvento;
    alterado.TotalAlarmes = kAlarmesAbertos;
    a.accept();
  });
  e->btnAlarmes->click();
  EXPECT_EQ(editor.vezes, 1);
  EXPECT_EQ(valores, (QVariantList{1, 7351, 7351}));
  EXPECT_TRUE(listaFechada);
  EXPECT_TRUE(e->qryAlarmes().Ativa());
  // Both effects are already in the log when the click returns: one reload of the operation's
  // alarm settings, and the 250 open alarms sent as batches of 100, 100 and 50. No save of the
  // operation was needed for either.
  EXPECT_EQ(NoLogDoServidor(recarga), recargas + 1);
  EXPECT_EQ(NoLogDoServidor(chamada), chamadas + 3);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE CODIGOALARMEEVENTO = 7351 AND STATUS IN ('P', 'T')"),
            0);
  // OK put the record into editing, so the save applies and notifies.
  EXPECT_EQ(e->qryOperacoes().Estado(), tabelas::EstadoTabela::Edicao);
}

TEST_F(OperacoesEditaTela, StatusDosSetoresSoDaOperacaoDada) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  std::unique_ptr<cliente::TfrmStatusSetores> d(
      dynamic_cast<cliente::TfrmStatusSetores*>(cliente::TfrmFormSkinMDI::Criar("TfrmStatusSetores", nullptr)));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), "Status");
  // The operation has to be set before showing, because the list of statuses is loaded for it.
  // PrepararBanco also holds OUTRO 73 for operation 7352, so a list that ignored the operation
  // would offer two entries.
  d->CodigoOperacao = kEditar;
  d->show();
  ASSERT_TRUE(Aguardar([&] { return d->qryStatus().Ativa(); }));
  QStringList oferecidos;
  for (int i = 0; i < d->cbStatus->count(); ++i) oferecidos << d->cbStatus->itemText(i);
  EXPECT_EQ(oferecidos, QStringList{"PARADO 73"});
  // -1 means nothing has been chosen, even though the box already holds an entry. After the save
  // action it gives the code of the chosen row, 7351, not its position in the box.
  EXPECT_EQ(d->StatusSelecionado(), -1);
  d->cbStatus->setCurrentIndex(0);
  d->actGravar->trigger();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->StatusSelecionado(), 7351);
}

TEST_F(OperacoesEditaTela, BotoesDosPadroesSemModeloAvisamEApagarMarcaOModelo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  {
    // A new operation has no alarm model: each button says so.
    auto e = Abrir(0, 0);
    ASSERT_TRUE(e);
    // Pairs a handler with its message through pointers to member functions, so one loop calls all
    // three. A responder per call keeps each message separate from the others.
    const struct {
      void (TfrmOperacoesEdit::*acao)();
      const char* mensagem;
    } casos[] = {{&TfrmOperacoesEdit::btnAlarmesClick, "Nenhum registro para Editar."},
                 {&TfrmOperacoesEdit::btnApagaTecnologiaClick, "Nenhum registro para Apagar."},
                 {&TfrmOperacoesEdit::btnCustomizarClick, "Nenhum registro para Editar."}};
    for (const auto& c : casos) {
      // Through the handlers: without a technology the buttons are disabled.
      TRespondedor respondedor;
      ((*e).*c.acao)();
      EXPECT_EQ(respondedor.Textos(), QStringList{c.mensagem}) << c.mensagem;
    }
  }
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->qryAlarmes().QuantidadeRegistros(), 1);
  EXPECT_TRUE(e->btnApagaTecnologia->isEnabled());
  {
    // After No the model is still live in the database. After Yes the row remains there with
    // APAGADO set to 'T' and disappears from the list, so a deletion here is a mark. SetUp clears
    // the mark again for the next test.
    TRespondedor respondedor({"&Não"});
    e->btnApagaTecnologia->click();
    EXPECT_EQ(respondedor.Textos(), QStringList{"Deseja apagar o registro selecionado?"});
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM ALARMES WHERE CODIGO = 7351 AND APAGADO = 'F'"), 1);
  {
    TRespondedor respondedor({"&Sim"});
    e->btnApagaTecnologia->click();
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM ALARMES WHERE CODIGO = 7351 AND APAGADO = 'T'"), 1);
  EXPECT_EQ(e->qryAlarmes().QuantidadeRegistros(), 0);
}

TEST_F(OperacoesEditaTela, OServidorRecusaCodigosDeOutraEmpresaNasLinhasDoEditor) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The rows go straight from a client table to the server, without the editor, whose lists would
  // not offer these codes in the first place. That leaves the server's own check as the one thing
  // under test.
  auto fonte = programa.DM->RemoteAdapterDB();
  using tabelas::Valor;
  // One attempt per row: a table, the field naming the operation, another field and the two codes.
  // The refused ones come in two kinds: the company's operation with a code it may not use, and
  // operation 7353 of another company with a code that would be fine on its own. Types shared by
  // the other company, 7352, are accepted.
  const struct {
    const char* tabela;
    const char* campoOperacao;
    const char* campo;
    long long operacao, codigo;
    bool aceito;
  } casos[] = {
      {"Operacoes.Tecnologia", "CODIGOOPERACOES", "CODIGOTECNOLOGIA", kEditar, 7351, true},
      {"Operacoes.Tecnologia", "CODIGOOPERACOES", "CODIGOTECNOLOGIA", kEditar, 7352, false},  // not licensed
      {"Operacoes.Tecnologia", "CODIGOOPERACOES", "CODIGOTECNOLOGIA", 7353, 7351, false},     // not the company's
      {"Operacoes.CercasEletronicas", "CODIGOOPERACOES", "CODIGOCERCA", kEditar, 7351, true},
      {"Operacoes.CercasEletronicas", "CODIGOOPERACOES", "CODIGOCERCA", kEditar, 7352, false},
      {"Operacoes.CercasEletronicas", "CODIGOOPERACOES", "CODIGOCERCA", 7353, 7351, false},
      {"Operacoes.MacroSetores", "CODIGOOPERACAO", "CODIGOMACROSETOR", kEditar, 7351, true},
      {"Operacoes.MacroSetores", "CODIGOOPERACAO", "CODIGOMACROSETOR", kEditar, 7353, false},
      {"Operacoes.MacroSetores", "CODIGOOPERACAO", "CODIGOMACROSETOR", 7353, 7352, false},
      {"Operacoes.Setores", "CODIGOOPERACAO", "CODIGOSETOR", kEditar, 7351, true},
      {"Operacoes.Setores", "CODIGOOPERACAO", "CODIGOSETOR", kEditar, 7354, false},
      {"Operacoes.Setores", "CODIGOOPERACAO", "CODIGOAGENDA", kEditar, 7351, true},
      {"Operacoes.Setores", "CODIGOOPERACAO", "CODIGOSETOR", 7353, 7351, false},
      {"Operacoes.TiposClientesSelecionados", "CODIGOOPERACOES", "CODIGOTIPOCLIENTES", kEditar, 7351, true},
      {"Operacoes.TiposClientesSelecionados", "CODIGOOPERACOES", "CODIGOTIPOCLIENTES", kEditar, 7352, true},
      {"Operacoes.TiposClientesSelecionados", "CODIGOOPERACOES", "CODIGOTIPOCLIENTES", kEditar, 7353, false},
      {"Operacoes.TiposClientesSelecionados", "CODIGOOPERACOES", "CODIGOTIPOCLIENTES", 7353, 7351, false},
      {"Operacoes.TiposReferencias.Selecionados", "CODIGOOPERACOES", "CODIGOTIPOSREFENCIAS", kEditar, 7351, true},
      {"Operacoes.TiposReferencias.Selecionados", "CODIGOOPERACOES", "CODIGOTIPOSREFENCIAS", kEditar, 7352, true},
      {"Operacoes.TiposReferencias.Selecionados", "CODIGOOPERACOES", "CODIGOTIPOSREFENCIAS", kEditar, 7353, false},
      {"Operacoes.TiposReferencias.Selecionados", "CODIGOOPERACOES", "CODIGOTIPOSREFENCIAS", 7353, 7351, false},
      {"Operacoes.VinculacaoTabelas", "CODIGO_OPERACOES", "CODIGO_VINCULACOES_TABELAS", kEditar, 7351, true},
      {"Operacoes.VinculacaoTabelas", "CODIGO_OPERACOES", "CODIGO_VINCULACOES_TABELAS", kEditar, 7353, false},
      {"Operacoes.VinculacaoTabelas", "CODIGO_OPERACOES", "CODIGO_VINCULACOES_TABELAS", 7353, 7351, false},
  };
  for (const auto& c : casos) {
    tabelas::Tabela t(c.tabela, fonte);
    // The parameter usually has the name of the operation field. "Operacoes.VinculacaoTabelas" is
    // the exception: its field is CODIGO_OPERACOES but its parameter is CODIGO_OPERACAO.
    t.DefinirParametro(std::string_view(c.campoOperacao) == "CODIGO_OPERACOES" ? "CODIGO_OPERACAO" : c.campoOperacao,
                       Valor(c.operacao));
    t.Abrir();
    t.Acrescentar();
    t.DefinirValor("CODIGO", Valor(t.ProximaChaveTemporaria()));
    t.DefinirValor(c.campoOperacao, Valor(c.operacao));
    t.DefinirValor(c.campo, Valor(c.codigo));
    // Storing the row keeps it in the client table; the server sees it when the updates are
    // applied. That is why the try block surrounds the second call alone: an exception from there
    // is the refusal being measured.
    t.Gravar();
    bool aceito = true;
    try {
      t.AplicarAtualizacoes();
    } catch (const std::exception&) {
      aceito = false;
    }
    EXPECT_EQ(aceito, c.aceito) << c.tabela << " " << c.operacao << " " << c.codigo;
  }
  // An exception could still leave a row behind, so the tables are read as well. One fence link
  // remains, from the accepted attempt, and the refused codes must not appear in any of the tables
  // checked.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_CERCAS WHERE CODIGOOPERACOES = 7351"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_MACROSETORES WHERE CODIGOMACROSETOR = 7353 OR CODIGOOPERACAO = "
                   "7353"),
            0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_SETORES WHERE CODIGOSETOR = 7354 OR CODIGOOPERACAO = 7353"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_TIPOSREFERNCIAS WHERE CODIGOTIPOSREFENCIAS = 7353 OR "
                   "CODIGOOPERACOES = 7353"),
            0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_VINCULACOES_TABELAS WHERE CODIGO_VINCULACOES_TABELAS = 7353 OR "
                   "CODIGO_OPERACOES = 7353"),
            0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_TECNOLOGIA WHERE CODIGOTECNOLOGIA = 7352 OR CODIGOOPERACOES = 7353"),
            0);
  // SetUp does not clear OPERACOES_TECNOLOGIA, so the link accepted above is removed here. Left in
  // place, operation 7351 would have two technologies in the tests that expect one.
  teste_cli::ExecutarLote(texto, {"DELETE FROM OPERACOES_TECNOLOGIA WHERE CODIGOOPERACOES = 7351 AND "
                                  "CODIGOTECNOLOGIA = 7351"});
}

}  // namespace

int main(int argc, char** argv) {
  // Qt reads the platform choice when the application object is built, so it must be set before
  // that line. A value already in the environment is respected, which allows a run with visible
  // windows.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Widgets cannot exist without the application object, so it is made before the tests run and
  // outlives them all. Tests defined further down are included too: they register themselves
  // during static initialisation, before main starts.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

TEST_F(OperacoesEditaTela, ConfiguracoesRecusadasNaGravacaoComSuaMensagemENadaGravado) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // "%1" receives the field's label in each case below. The messages are compared in full, so a
  // change to a label or to the wording must be made here as well.
  const QString formato =
      "Formato do campo \"%1\" está incorreto ou fora do intervalo permitido.\rO intervalo de preenchimento vai de "
      "00:00 até 23:59.";
  const QString ip = "O valor do campo IP Macro Destino esta com o formato incorreto.";
  // Edit is a pointer to a member, not to a widget: it names which field of an editor to use, and
  // is applied to the new editor that each turn of the loop opens.
  struct Caso {
    QLineEdit* TfrmOperacoesEdit::*Edit;
    const char* Texto;
    QString Mensagem;
  };
  // Most values sit just outside what is accepted: 10001 against a limit of 10000, 24:00 against
  // 23:59, 61 minutes, 256 in the address. The last case is valid by itself but falls before the
  // start of 20/10/2026 that SetUp stores, so it tests the two dates together.
  const Caso casos[] = {
      {&TfrmOperacoesEdit::EdtLigacaoTrajeto, "25:00", formato.arg("Tempo de Ligação Trajeto")},
      {&TfrmOperacoesEdit::EdtLigacaoTrajeto, "", "Informar valor para o campo: \"Tempo de Ligação Trajeto\""},
      {&TfrmOperacoesEdit::edtPadraoParada, "00:61:00", formato.arg("Tempo para Ponto de Parada")},
      {&TfrmOperacoesEdit::edtDistanciaLigacaoTrajeto, "10001",
       "O valor do campo \"Distância Máxima de Trajeto\" está acima do intervalo permitido (0 - 10000)"},
      {&TfrmOperacoesEdit::edtHoraMaxima, "24:00", formato.arg("Hora máxima para abertura de setores")},
      {&TfrmOperacoesEdit::edtIPMacroDestino, "127.0.0.256", ip},
      {&TfrmOperacoesEdit::edtIPMacroDestino, "1.2.3", ip},
      {&TfrmOperacoesEdit::EdtHrAvlHORARIOVERAO_FIM, "7:5",
       formato.arg("Hora fim de Mensagens de Saída(Servidor -> AVL)")},
      {&TfrmOperacoesEdit::edtDtAvlHorarioVerao_Inicio, "",
       "O campo Data Início de Mensagens de Saída(Servidor -> AVL) não pode ficar em branco, por favor preencha e "
       "tente novamente"},
      {&TfrmOperacoesEdit::edtDtAvlHORARIOVERAO_FIM, "01/01/2026",
       "Data Hora Inicial de Mensagens de Saída(Servidor -> AVL) não pode ser maior que a sua Data Hora Fim"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Mensagem.toStdString() + " <- " + c.Texto);
    // A new editor for each case, so the wrong value of one does not remain for the next. The
    // description is changed too, and finding the old one in the database afterwards proves that
    // the whole save stopped, not just the faulty field.
    auto e = Abrir(kEditar, 1);
    ASSERT_TRUE(e);
    Digitar(e->edtDescricao, "OP EDITA 73 C");
    // The save starts from another tab on purpose of the check below: being on "tbConfiguracoes"
    // afterwards can then only come from the save leading the user to the field it refused.
    e->pgcCentral->setCurrentWidget(e->Aba("tbTecnologia"));
    Digitar((*e).*c.Edit, c.Texto);
    TRespondedor respondedor;
    e->actGravarExecute();
    ASSERT_EQ(respondedor.Textos().size(), 1);
    EXPECT_EQ(respondedor.Textos()[0].toStdString(), c.Mensagem.toStdString());
    EXPECT_EQ(AbaAtual(*e), "tbConfiguracoes");
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = 7351 AND DESCRICAO = 'OP EDITA 73'"), 1);
  }
  // The empty address passes; a well-formed one is stored.
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  Digitar(e->edtIPMacroDestino, "127.0.0.1");
  TRespondedor respondedor;
  e->actGravarExecute();
  EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("|").toStdString();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = 7351 AND IPMACRODESTINO = '127.0.0.1'"), 1);
}

TEST_F(OperacoesEditaTela, FusosEJanelaDeEntradaSeguemASaidaEVisualizacaoAntigaViraItinerario) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // Written before the editor opens, since the record is read at that point. 'R' is a value the
  // editor shows at index 1 and saves back as 'I', even though the user does not touch that box.
  teste_cli::ExecutarLote(texto, {"UPDATE OPERACOES SET CLIENTES_VISUALIZARBAIXA = 'R', FUSOHORARIO_OFICIAL = NULL, "
                                  "FUSOHORARIO_VERAO = NULL, HORARIOVERAO_SERVIDOR_INICIO = NULL WHERE CODIGO = 7351"});
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cbxClientes->currentIndex(), 1);
  EXPECT_EQ(e->CbxFusoOficial->currentIndex(), -1);
  // "(GMT-03:00)" picks the summer zone one hour less west.
  e->CbxFusoOficial->setCurrentIndex(2);
  e->CbxFusoOficialChange();
  EXPECT_EQ(e->CbxFusoVerao->currentText(), "(GMT-02:00)");
  Digitar(e->edtDtAvlHorarioVerao_Inicio, "20/10/2026");
  Digitar(e->EdtHrAvlHORARIOVERAO_INICIO, "00:00");
  e->CalcularHorarioEntrada();
  EXPECT_EQ(e->edtDtServHORARIOVERAO_INICIO->text(), "20/10/2026");
  // The start uses the official zone: 00:00 on exit plus three hours gives 03:00 on the same day.
  // The end falls while the summer zone is still in force, so it is 00:00 plus two hours, 02:00.
  EXPECT_EQ(e->EdtHrServHORARIOVERAO_INICIO->text(), "03:00");
  EXPECT_EQ(e->EdtHrServHORARIOVERAO_FIM->text(), "02:00");
  TRespondedor respondedor;
  e->actGravarExecute();
  EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("|").toStdString();
  // The summer zone was not chosen by the user but set by the change handler, and the entry start
  // was NULL before. Finding 2 and 03:00 stored shows that derived values are saved like typed
  // ones.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = 7351 AND CLIENTES_VISUALIZARBAIXA = 'I' AND "
                   "FUSOHORARIO_OFICIAL = 3 AND FUSOHORARIO_VERAO = 2 AND HORARIOVERAO_SERVIDOR_INICIO = "
                   "'2026-10-20 03:00:00'"),
            1);
}

namespace {
// The grid's current row on the row of `tabela` whose DESCRICAO is `descricao`.
bool Escolher(QTableView* grade, tabelas::Tabela& tabela, const char* descricao) {
  // Moves the table first, then the grid. When the description is absent nothing moves and false
  // is returned, so callers wrap this in ASSERT_TRUE; otherwise the next button would act on
  // whichever row was current.
  if (!tabela.Localizar("DESCRICAO", {tabelas::Valor(descricao)})) return false;
  // The table counts its records from 1 and the grid's model counts rows from 0.
  grade->setCurrentIndex(grade->model()->index(tabela.NumeroRegistro() - 1, 0));
  return true;
}
// Walks the table from first to last and leaves it at the end, so the current record is lost. A
// test that lists the rows and then presses a button has to choose its row again in between.
QStringList Descricoes(tabelas::Tabela& t) {
  QStringList r;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) r << QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto());
  return r;
}
}  // namespace

TEST_F(OperacoesEditaTela, SetoresSeguemOsMacroSetoresComSuaAgendaEAAgendaMudaNoLugar) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  e->pgcCentral->setCurrentWidget(e->Aba("tbSetores"));
  auto& macros = e->qryMacroSetoresDisponiveis();
  auto& disponiveis = e->qrySetoresDisponiveis();
  auto& selecionados = e->qrySetoresSelecionados();
  // Macro sector 7353 belongs to another company, so it must not be on offer for this operation.
  EXPECT_FALSE(Descricoes(macros).contains("MS ESTRANHO 73"));
  // No macro sector chosen: no sector is offered, whatever the type.
  EXPECT_EQ(disponiveis.QuantidadeRegistros(), 0);
  ASSERT_TRUE(Escolher(e->grdMacroSetoresDisponiveis, macros, "MS A 73"));
  e->btnInserirMacroSetor->click();
  ASSERT_TRUE(Escolher(e->grdMacroSetoresDisponiveis, macros, "MS B 73"));
  e->btnInserirMacroSetor->click();
  EXPECT_EQ(Descricoes(e->qryMacroSetoresSelecionados()), (QStringList{"MS A 73", "MS B 73"}));
  // Both macro sectors are chosen, so the sectors of both are offered: two from the first and one
  // from the second. They come in order of description, which the exact comparison depends on.
  EXPECT_EQ(Descricoes(disponiveis), (QStringList{"SET A1 73", "SET A2 73", "SET B1 73"}));
  // A type narrows them; "TODOS" shows every sector of the chosen macro sectors again.
  EXPECT_EQ(e->cbxTipo->itemText(0), "TODOS");
  // Setting the index from code is followed by a direct call to the handler, which applies the
  // filter. The entry is found by its text because the demonstration data may hold other types
  // before it.
  e->cbxTipo->setCurrentIndex(e->cbxTipo->findText("TIPO B 73"));
  e->cbxTipoChange();
  EXPECT_EQ(Descricoes(disponiveis), QStringList{"SET B1 73"});
  e->cbxTipo->setCurrentIndex(0);
  e->cbxTipoChange();
  EXPECT_EQ(disponiveis.QuantidadeRegistros(), 3);
  // Each sector goes with the agenda chosen for it.
  const auto agenda = [](const char* nome) {
    return [nome](cliente::TfrmProgramacaoSetor& d) {
      d.cbxProgramacaoAgenda->setCurrentIndex(d.cbxProgramacaoAgenda->findText(nome));
      d.btnOkClick();
    };
  };
  {
    // One watcher covers both insertions and must see two dialogs, one for each sector, since the
    // agenda is asked per sector and not once for the batch.
    teste_cadastros::NoEditor<cliente::TfrmProgramacaoSetor> dialogo(agenda("AGENDA 73"));
    for (const char* s : {"SET A1 73", "SET A2 73"}) {
      ASSERT_TRUE(Escolher(e->grdSetoresDisponiveis, disponiveis, s));
      e->btnInserirSetor->click();
    }
    EXPECT_EQ(dialogo.vezes, 2);
  }
  EXPECT_EQ(Descricoes(selecionados), (QStringList{"SET A1 73", "SET A2 73"}));
  // Taking out the macro sector of both asks first; No changes nothing, Yes takes them back.
  const QString pergunta =
      "Se você excluir este Macro Setor da operação, 2 setores serão automaticamente excluídos!\rDeseja continuar "
      "assim mesmo?";
  for (const char* resposta : {"&Não", "&Sim"}) {
    // The row is chosen again in each turn because the removal acts on the current one. Seeing the
    // same question with the same number, 2, on the second turn also proves that No had left both
    // sectors in place.
    ASSERT_TRUE(Escolher(e->grdMacroSetoresSelecionados, e->qryMacroSetoresSelecionados(), "MS A 73"));
    TRespondedor respondedor({resposta});
    e->btnRemoverMacroSetor->click();
    EXPECT_EQ(respondedor.Textos(), QStringList{pergunta});
  }
  EXPECT_EQ(selecionados.QuantidadeRegistros(), 0);
  EXPECT_EQ(Descricoes(e->qryMacroSetoresSelecionados()), QStringList{"MS B 73"});
  // With MS A 73 gone its sectors are neither selected nor on offer; what remains is the sector of
  // the macro sector still chosen. Sectors may not outlive the macro sector they depend on.
  EXPECT_EQ(Descricoes(disponiveis), QStringList{"SET B1 73"});
  // Chosen again and saved.
  ASSERT_TRUE(Escolher(e->grdMacroSetoresDisponiveis, macros, "MS A 73"));
  e->btnInserirMacroSetor->click();
  {
    teste_cadastros::NoEditor<cliente::TfrmProgramacaoSetor> dialogo(agenda("AGENDA 73"));
    ASSERT_TRUE(Escolher(e->grdSetoresDisponiveis, disponiveis, "SET A1 73"));
    e->btnInserirSetor->click();
    ASSERT_TRUE(Escolher(e->grdSetoresDisponiveis, disponiveis, "SET A2 73"));
    e->btnInserirSetor->click();
  }
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    e->grab().save(destino + "/operacao_setores.png");
  {
    TRespondedor respondedor;
    e->actGravarExecute();
    EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("|").toStdString();
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_MACROSETORES WHERE CODIGOOPERACAO = 7351"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_SETORES WHERE CODIGOOPERACAO = 7351 AND CODIGOAGENDA = 7351 AND "
                   "CODIGOSETOR IN (7351, 7352)"),
            2);
  // Contar returns the first value of the query, so here it reads the link's code instead of a
  // count. It is compared after the second save.
  const int64_t link =
      Contar("SELECT CODIGO FROM OPERACOES_SETORES WHERE CODIGOOPERACAO = 7351 AND CODIGOSETOR = 7351");
  // Only the agenda changes: its link keeps its code.
  auto outra = Abrir(kEditar, 1);
  ASSERT_TRUE(outra);
  EXPECT_EQ(Descricoes(outra->qrySetoresSelecionados()), (QStringList{"SET A1 73", "SET A2 73"}));
  {
    teste_cadastros::NoEditor<cliente::TfrmProgramacaoSetor> dialogo(agenda("AGENDA B 73"));
    ASSERT_TRUE(Escolher(outra->grdSetoresSelecionados, outra->qrySetoresSelecionados(), "SET A1 73"));
    // Calls the double-click handler for the current row, which opens the agenda dialog for a
    // sector already selected.
    outra->grdSetoresSelecionadosDblClick();
    EXPECT_EQ(dialogo.vezes, 1);
  }
  outra->actGravarExecute();
  // Asking for the old code together with the new agenda shows that the row was updated. Deleting
  // it and inserting another would pass a check on the agenda alone but would bring a new code
  // from the sequence.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_SETORES WHERE CODIGOOPERACAO = 7351 AND CODIGOSETOR = 7351 AND "
                   "CODIGOAGENDA = 7352 AND CODIGO = " +
                   std::to_string(link)),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_SETORES WHERE CODIGOOPERACAO = 7351"), 2);
}

TEST_F(OperacoesEditaTela, TiposDeClientesPropriosETerceirosComSeuDisponivel) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  e->pgcCentral->setCurrentWidget(e->Aba("tbClientes"));
  auto& disponiveis = e->qryTipoClientesDisponiveis();
  auto& selecionados = e->qryTipoClientesSelecionados();
  // Type 7352 belongs to another company but is shared through CLIENTES_TIPOS_EMPRESAS, so it is
  // on offer. Type 7353 has the same owner and no such row, so it must stay out.
  EXPECT_TRUE(Descricoes(disponiveis).contains("TIPO CLI 73"));
  EXPECT_TRUE(Descricoes(disponiveis).contains("TIPO CLI PARTILHADO 73"));
  EXPECT_FALSE(Descricoes(disponiveis).contains("TIPO CLI OCULTO 73"));
  // "Terceiros" without a company shows none; with the sharing company, its shared type.
  e->tcTerceirosClientes->setCurrentIndex(1);
  EXPECT_EQ(disponiveis.QuantidadeRegistros(), 0);
  // The company is found by its name and the handler is called by hand, as the index was set from
  // code. The list then holds just what that company shares, which leaves its hidden type out.
  e->cmbEmpresa->setCurrentIndex(e->cmbEmpresa->findText("ESTRANHA 73"));
  e->cmbEmpresaChange();
  EXPECT_EQ(Descricoes(disponiveis), QStringList{"TIPO CLI PARTILHADO 73"});
  ASSERT_TRUE(Escolher(e->grdDisponiveis, disponiveis, "TIPO CLI PARTILHADO 73"));
  e->btnSelecionar->click();
  e->tcTerceirosClientes->setCurrentIndex(0);
  // A type taken on the "Terceiros" page must also be missing from the first page: both pages show
  // the same available list under different filters, and what has been selected leaves it.
  EXPECT_FALSE(Descricoes(disponiveis).contains("TIPO CLI PARTILHADO 73"));
  // Added and taken out again: nothing to apply for it.
  ASSERT_TRUE(Escolher(e->grdDisponiveis, disponiveis, "TIPO CLI 73"));
  e->btnSelecionar->click();
  ASSERT_TRUE(Escolher(e->grdSelecionados, selecionados, "TIPO CLI 73"));
  e->btnRemover->click();
  EXPECT_TRUE(Descricoes(disponiveis).contains("TIPO CLI 73"));
  ASSERT_TRUE(Escolher(e->grdDisponiveis, disponiveis, "TIPO CLI 73"));
  e->btnSelecionar->click();
  // A click on the row's "Disponível" cell turns it off; a click on its description does not.
  ASSERT_TRUE(Escolher(e->grdSelecionados, selecionados, "TIPO CLI 73"));
  // The row is noted before the clicks, so both clicks and both readings of the grid refer to the
  // same line. The record number counts from 1, the grid from 0.
  const int linhaCliente = selecionados.NumeroRegistro() - 1;
  teste_cadastros::ClicarCelula(*e->grdSelecionados, linhaCliente, selecionados.IndiceCampo("DESCRICAO"));
  EXPECT_EQ(selecionados.ValorCampo("REFERENCIAVEL").ComoTexto(), "T");
  EXPECT_EQ(e->grdSelecionados->model()
                ->index(linhaCliente, selecionados.IndiceCampo("REFERENCIAVEL"))
                .data(Qt::CheckStateRole)
                .toInt(),
            Qt::Checked);
  teste_cadastros::ClicarCelula(*e->grdSelecionados, linhaCliente, selecionados.IndiceCampo("REFERENCIAVEL"));
  // A click on the grid may move the current record, so the type is located again before its flag
  // is read. 'T' was checked before the click and 'F' is expected now.
  ASSERT_TRUE(selecionados.Localizar("DESCRICAO", {tabelas::Valor("TIPO CLI 73")}));
  EXPECT_EQ(selecionados.ValorCampo("REFERENCIAVEL").ComoTexto(), "F");
  // The grid shows the flag as a mark, cleared now.
  EXPECT_EQ(e->grdSelecionados->model()
                ->index(linhaCliente, selecionados.IndiceCampo("REFERENCIAVEL"))
                .data(Qt::CheckStateRole)
                .toInt(),
            Qt::Unchecked);
  // The flag is a static member, so it belongs to the class and not to this editor; any editor
  // open in the program shares it.
  EXPECT_TRUE(TfrmOperacoesEdit::TiposClientesAlterados);
  TRespondedor respondedor;
  e->actGravarExecute();
  EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("|").toStdString();
  // Exactly two rows: adding, removing and adding TIPO CLI 73 again must not leave a duplicate.
  // The queries below check that each kept its own flag, 'F' for the one clicked off and 'T' for
  // the shared one left alone.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_TIPOSCLIENTES WHERE CODIGOOPERACOES = 7351"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_TIPOSCLIENTES WHERE CODIGOOPERACOES = 7351 AND CODIGOTIPOCLIENTES "
                   "= 7351 AND REFERENCIAVEL = 'F'"),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_TIPOSCLIENTES WHERE CODIGOOPERACOES = 7351 AND CODIGOTIPOCLIENTES "
                   "= 7352 AND REFERENCIAVEL = 'T'"),
            1);
}

TEST_F(OperacoesEditaTela, CidadePadraoMostradaAoAbrirEGravadaSoComUsarCidadePadrao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  teste_cli::ExecutarLote(texto, {"UPDATE OPERACOES SET CODIGOPAIS = 7351, CIDADE_PADRAO = 7351 WHERE CODIGO = 7351"});
  {
    auto e = Abrir(kEditar, 1);
    ASSERT_TRUE(e);
    // Opening fills country, state and city in a chain from the two stored codes. The state box
    // shows the abbreviation, E73, and the city box the description; the state is not stored in
    // the operation but follows from the city.
    EXPECT_EQ(e->cmbPais->currentText(), "PAIS 73");
    EXPECT_TRUE(e->chkUsarPadrao->isChecked());
    EXPECT_EQ(e->cmbEstados->currentText(), "E73");
    EXPECT_EQ(e->cmbCidades->currentText(), "CIDADE A 73");
    // Changing the city alone must be enough for the save to store 7352 while the country stays as
    // it was.
    e->cmbCidades->setCurrentIndex(e->cmbCidades->findText("CIDADE B 73"));
    TRespondedor respondedor;
    e->actGravarExecute();
    EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("|").toStdString();
    // Closed, the state and city tables are closed too.
    EXPECT_FALSE(e->qryCidades().Ativa());
    EXPECT_FALSE(e->qryEstados().Ativa());
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = 7351 AND CODIGOPAIS = 7351 AND CIDADE_PADRAO = 7352"),
            1);
  // Without "Usar cidade padrão" neither is kept.
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cmbCidades->currentText(), "CIDADE B 73");
  // Clearing the box disables the city, and the save then writes 0 to both columns. The country
  // goes as well, although its own box was not touched.
  e->chkUsarPadrao->click();
  EXPECT_FALSE(e->cmbCidades->isEnabled());
  e->actGravarExecute();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = 7351 AND CODIGOPAIS = 0 AND CIDADE_PADRAO = 0"), 1);
}

TEST_F(OperacoesEditaTela, CercasDaOperacaoGravadasComORegistroERecarregadasNoServidor) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  const std::string recarga = "RecarregarCercasOperacao(7351)";
  const size_t antes = NoLogDoServidor(recarga);
  {
    auto e = Abrir(kEditar, 1);
    ASSERT_TRUE(e);
    auto& disponiveis = e->qryCercasDisponiveis();
    EXPECT_TRUE(Descricoes(disponiveis).contains("CERCA 73"));
    EXPECT_FALSE(Descricoes(disponiveis).contains("CERCA ESTRANHA 73"));
    ASSERT_TRUE(Escolher(e->grdCercasDisponives, disponiveis, "CERCA 73"));
    e->btnInserirCerca->click();
    // The move changes both lists at once while nothing has reached the database yet. The link row
    // is written by the save that follows, together with the operation.
    EXPECT_EQ(Descricoes(e->qryCercasSelecionadasBrowse()), QStringList{"CERCA 73"});
    EXPECT_FALSE(Descricoes(disponiveis).contains("CERCA 73"));
    e->actGravarExecute();
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_CERCAS WHERE CODIGOOPERACOES = 7351 AND CODIGOCERCA = 7351"), 1);
  // The reload is logged by the server and may come after the save returns, so the test waits for
  // the count to pass the earlier one instead of comparing at once.
  EXPECT_TRUE(Aguardar([&] { return NoLogDoServidor(recarga) > antes; }));
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  auto& selecionadas = e->qryCercasSelecionadasBrowse();
  auto& disponiveis = e->qryCercasDisponiveis();
  EXPECT_EQ(Descricoes(selecionadas), QStringList{"CERCA 73"});
  // A fence offered again while linked only leaves the available list.
  disponiveis.DefinirRegistrarAlteracoes(false);
  // Change recording is switched off around these lines, so the row put in by hand counts as
  // loaded data and not as an edit waiting to be applied. It recreates the situation of a fence on
  // offer while already linked.
  disponiveis.Acrescentar();
  disponiveis.DefinirValor("CODIGOCERCA", tabelas::Valor(7351LL));
  disponiveis.DefinirValor("DESCRICAO", tabelas::Valor("CERCA 73"));
  disponiveis.Gravar();
  disponiveis.DefinirRegistrarAlteracoes(true);
  // Brings the grids up to date with the row added behind them, so that it can be chosen like any
  // other.
  e->RecarregarCercas();
  ASSERT_TRUE(Escolher(e->grdCercasDisponives, disponiveis, "CERCA 73"));
  e->btnInserirCerca->click();
  EXPECT_EQ(Descricoes(selecionadas), QStringList{"CERCA 73"});
  EXPECT_FALSE(Descricoes(disponiveis).contains("CERCA 73"));
  // The insert button must not create a second link for a fence that already has one. No pending
  // change means the coming save would send nothing for it.
  EXPECT_FALSE(e->qryCercasSelecionadasEdit().AlteracoesPendentes());
  // Taken out, its link goes at the save and the server reloads again.
  ASSERT_TRUE(Escolher(e->grdCercasSelecionadas, selecionadas, "CERCA 73"));
  e->btnRemoverCerca->click();
  EXPECT_TRUE(Descricoes(disponiveis).contains("CERCA 73"));
  // A new starting count, taken just before the save, because the first save has already logged a
  // reload.
  const size_t depois = NoLogDoServidor(recarga);
  e->actGravarExecute();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_CERCAS WHERE CODIGOOPERACOES = 7351"), 0);
  EXPECT_TRUE(Aguardar([&] { return NoLogDoServidor(recarga) > depois; }));
}

namespace {
// An 8-bit mono PCM WAV file of exactly `tamanho` bytes.
std::filesystem::path GravarWav(const std::filesystem::path& pasta, const std::string& nome, uint32_t tamanho) {
  // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format block and 8 for the start
  // of the data block. The size asked for must be at least that, as the subtraction is unsigned
  // and would wrap round to a huge length.
  const uint32_t dados = tamanho - 44;
  // WAV stores numbers with the lowest byte first, so the bytes are shifted out one by one and do
  // not depend on the machine. For example 30712, which is 0x77F8, is written as F8 77 00 00.
  auto le32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto le16 = [](std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
  };
  std::string w = "RIFF";
  // The RIFF length leaves out the first 8 bytes, the tag and the length itself. A file of 30720
  // bytes therefore declares 30712.
  le32(w, tamanho - 8);
  w += "WAVEfmt ";
  // The format block: 16 bytes long, PCM, one channel, 8000 samples per second, 8000 bytes per
  // second, one byte per sample frame and 8 bits per sample. Rate, channels and bits must agree
  // with the byte rate if one of them is changed.
  le32(w, 16);
  le16(w, 1);
  le16(w, 1);
  le32(w, 8000);
  le32(w, 8000);
  le16(w, 1);
  le16(w, 8);
  w += "data";
  le32(w, dados);
  // In unsigned 8-bit audio 0x80 is the middle level, so the file is plain silence of the
  // requested length.
  w.append(dados, static_cast<char>(0x80));
  const auto caminho = pasta / nome;
  // The stream is a temporary, closed at the end of this statement, so the file is complete on
  // disk when its path is returned.
  std::ofstream(caminho, std::ios::binary) << w;
  return caminho;
}
}  // namespace

TEST_F(OperacoesEditaTela, SonsSoWavEAte30KbNoBancoSemLimiteNoLocal) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  teste_cli::ExecutarLote(texto, {"UPDATE OPERACOES SET SOM_NO_BD = 'F', SOM_ALARME_BAIXO = NULL, "
                                  "SOM_ALARME_MEDIO_CAMINHO = NULL WHERE CODIGO = 7351"});
  // 30 Kb is taken as 30 times 1024, that is 30720 bytes. The two files sit on either side of the
  // limit: the first must be accepted and the second, one byte longer, refused.
  const auto limite = GravarWav(pasta, "limite.wav", 30720);
  const auto grande = GravarWav(pasta, "grande.wav", 30721);
  const auto texto_wav = pasta / "texto.wav";
  // Two ways of not being a WAV: text under a .wav name, and WAV content under an .mp3 name. As
  // both are refused with the same message, neither the name nor the content is enough alone.
  std::ofstream(texto_wav) << "isto nao e um som";
  const auto mp3 = GravarWav(pasta, "som.mp3", 1000);
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->lblSom[0]->text(), "Não Cadastrado");
  // Changing the mode changes what the label says about an empty slot: in database mode it reads
  // as the default sound, in local mode as not registered.
  e->chkSomDB->setChecked(true);
  EXPECT_EQ(e->lblSom[0]->text(), "Som Padrão");
  const struct {
    std::filesystem::path Arquivo;
    const char* Mensagem;
  } recusados[] = {{grande, "O tamanho máximo permitido para o arquivo é de 30Kb"},
                   {texto_wav, "Tipo de arquivo inválido"},
                   {mp3, "Tipo de arquivo inválido"}};
  for (const auto& r : recusados) {
    TRespondedor respondedor;
    EXPECT_FALSE(e->VerificaSom(0, QString::fromStdString(r.Arquivo.string())));
    EXPECT_EQ(respondedor.Textos(), QStringList{r.Mensagem}) << r.Arquivo;
  }
  // The refused files must leave the slot as it was, so the label has not moved from the default
  // after three attempts.
  EXPECT_EQ(e->lblSom[0]->text(), "Som Padrão");
  EXPECT_TRUE(e->VerificaSom(0, QString::fromStdString(limite.string())));
  EXPECT_EQ(e->lblSom[0]->text(), "Personalizado");
  EXPECT_FALSE(e->btnExcluirSom[0]->isHidden());
  // In local mode the size is not checked: the path is kept.
  e->chkSomLocal->setChecked(true);
  EXPECT_TRUE(e->VerificaSom(1, QString::fromStdString(grande.string())));
  EXPECT_EQ(e->lblSom[1]->text(), "Personalizado");
  TRespondedor respondedor;
  e->actGravarExecute();
  EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("|").toStdString();
  // SOM_NO_BD is 'F' because local mode was chosen last, yet the sound loaded earlier in database
  // mode is still stored, with its full 30720 bytes. The other slot holds the absolute path of the
  // large file and not its content.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = 7351 AND SOM_NO_BD = 'F' AND "
                   "OCTET_LENGTH(SOM_ALARME_BAIXO) = 30720 AND SOM_ALARME_MEDIO_CAMINHO = '" +
                   std::filesystem::absolute(grande).string() + "'"),
            1);
}

TEST_F(OperacoesEditaTela, ModoDeVisualizacaoEDistanciasSeguemAsCaixas) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  teste_cli::ExecutarLote(texto, {"UPDATE OPERACOES SET MODO_VISUALIZACAO_CLIENTES = 'C', OPERADOR = 'F', "
                                  "DISTANCIA_REAL_GOOGLE = 'F' WHERE CODIGO = 7351"});
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  // The stored letters map to boxes: 'C' to the foreign-key view, OPERADOR 'F' to "menor ou igual"
  // and DISTANCIA_REAL_GOOGLE 'F' to MapLink. The clicks below choose the opposite side of each,
  // and the save turns them into 'A', 'T' and 'T'.
  EXPECT_TRUE(e->chkVisualizarChaveEstrangeira->isChecked());
  EXPECT_FALSE(e->chkVisualizarRazao->isChecked());
  EXPECT_TRUE(e->cbxMenorIgual->isChecked());
  EXPECT_TRUE(e->cbxUsarMapLink->isChecked());
  // Another box takes the place; the checked one clicked again stays checked.
  for (int vez = 0; vez < 2; ++vez) e->chkVisualizarAmbos->click();
  // The box was clicked twice and is still checked, so the set behaves like radio buttons: one
  // view mode is in force at any time, and the record cannot be saved without one.
  EXPECT_TRUE(e->chkVisualizarAmbos->isChecked());
  EXPECT_FALSE(e->chkVisualizarChaveEstrangeira->isChecked());
  EXPECT_EQ(e->ModoVisualizacao(), "A");
  e->cbxMaiorIgual->click();
  e->cbxUsarGoogle->click();
  TRespondedor respondedor;
  e->actGravarExecute();
  EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("|").toStdString();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = 7351 AND MODO_VISUALIZACAO_CLIENTES = 'A' AND "
                   "OPERADOR = 'T' AND DISTANCIA_REAL_GOOGLE = 'T'"),
            1);
}

namespace {

TEST_F(OperacoesEditaTela, TiposDeReferenciasPropriosETerceirosComSeuDisponivel) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  {
    auto e = Abrir(kEditar, 1);
    ASSERT_TRUE(e);
    e->pgcCentral->setCurrentWidget(e->Aba("tbReferencias"));
    auto& disponiveis = e->qryTipoReferenciasDisponiveis();
    auto& selecionados = e->qryTipoReferenciasSelecionados();
    EXPECT_TRUE(Descricoes(disponiveis).contains("TIPO REF 73"));
    EXPECT_TRUE(Descricoes(disponiveis).contains("TIPO REF PARTILHADO 73"));
    EXPECT_FALSE(Descricoes(disponiveis).contains("TIPO REF OCULTO 73"));
    // "Terceiros" without a company shows none; with the sharing company, its shared type.
    e->tcTerceirosReferencias->setCurrentIndex(1);
    EXPECT_EQ(disponiveis.QuantidadeRegistros(), 0);
    e->cmbTerceiro->setCurrentIndex(e->cmbTerceiro->findText("ESTRANHA 73"));
    e->cmbTerceiroChange();
    EXPECT_EQ(Descricoes(disponiveis), QStringList{"TIPO REF PARTILHADO 73"});
    ASSERT_TRUE(Escolher(e->grdReferenciasDisponiveis, disponiveis, "TIPO REF PARTILHADO 73"));
    e->btnInserir->click();
    // The selected row remembers the company that owns the type, 7351, and not the one the user is
    // logged in to. The following steps go back to the first page with this row already selected.
    EXPECT_EQ(selecionados.ValorCampo("PROPRIETARIO").ComoInteiro(), 7351);
    e->tcTerceirosReferencias->setCurrentIndex(0);
    // Added and taken out again: nothing to apply for it.
    ASSERT_TRUE(Escolher(e->grdReferenciasDisponiveis, disponiveis, "TIPO REF 73"));
    e->btnInserir->click();
    ASSERT_TRUE(Escolher(e->grdReferencias, selecionados, "TIPO REF 73"));
    // This button takes the current row out of the selected list; the same one is used again after
    // reopening, where the row is already stored and has to be deleted by the save.
    e->bsSkinButton3->click();
    EXPECT_TRUE(Descricoes(disponiveis).contains("TIPO REF 73"));
    ASSERT_TRUE(Escolher(e->grdReferenciasDisponiveis, disponiveis, "TIPO REF 73"));
    e->btnInserir->click();
    // A click on the row's "Disponível" cell turns it off; a click on its description does not.
    ASSERT_TRUE(Escolher(e->grdReferencias, selecionados, "TIPO REF 73"));
    const int linhaReferencia = selecionados.NumeroRegistro() - 1;
    teste_cadastros::ClicarCelula(*e->grdReferencias, linhaReferencia, selecionados.IndiceCampo("DESCRICAO"));
    EXPECT_EQ(selecionados.ValorCampo("REFERENCIAVEL").ComoTexto(), "T");
    EXPECT_EQ(e->grdReferencias->model()
                  ->index(linhaReferencia, selecionados.IndiceCampo("REFERENCIAVEL"))
                  .data(Qt::CheckStateRole)
                  .toInt(),
              Qt::Checked);
    // The grid and the table are both read after the click: the table gives the value the save
    // will send, the grid what the user sees. A mark that changed in one place alone would be
    // caught.
    teste_cadastros::ClicarCelula(*e->grdReferencias, linhaReferencia, selecionados.IndiceCampo("REFERENCIAVEL"));
    ASSERT_TRUE(selecionados.Localizar("DESCRICAO", {tabelas::Valor("TIPO REF 73")}));
    EXPECT_EQ(selecionados.ValorCampo("REFERENCIAVEL").ComoTexto(), "F");
    // The grid shows the flag as a mark, cleared now.
    EXPECT_EQ(e->grdReferencias->model()
                  ->index(linhaReferencia, selecionados.IndiceCampo("REFERENCIAVEL"))
                  .data(Qt::CheckStateRole)
                  .toInt(),
              Qt::Unchecked);
    EXPECT_TRUE(TfrmOperacoesEdit::TiposReferenciasAlterados);
    TRespondedor respondedor;
    e->actGravarExecute();
    EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("|").toStdString();
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_TIPOSREFERNCIAS WHERE CODIGOOPERACOES = 7351"), 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_TIPOSREFERNCIAS WHERE CODIGOOPERACOES = 7351 AND "
                   "CODIGOTIPOSREFENCIAS = 7351 AND REFERENCIAVEL = 'F'"),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_TIPOSREFERNCIAS WHERE CODIGOOPERACOES = 7351 AND "
                   "CODIGOTIPOSREFENCIAS = 7352 AND REFERENCIAVEL = 'T'"),
            1);
  // Reopened: both selected; one taken out goes at the save.
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  auto& selecionados = e->qryTipoReferenciasSelecionados();
  // Reopening reads the links back from the database. Both types are selected, and the own one is
  // no longer on offer, so the available list is filtered by what is stored and not just by what
  // was moved in this session.
  EXPECT_EQ(Descricoes(selecionados), (QStringList{"TIPO REF 73", "TIPO REF PARTILHADO 73"}));
  EXPECT_FALSE(Descricoes(e->qryTipoReferenciasDisponiveis()).contains("TIPO REF 73"));
  ASSERT_TRUE(Escolher(e->grdReferencias, selecionados, "TIPO REF PARTILHADO 73"));
  e->bsSkinButton3->click();
  e->actGravarExecute();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_TIPOSREFERNCIAS WHERE CODIGOOPERACOES = 7351"), 1);
}

TEST_F(OperacoesEditaTela, VinculacoesGravamTipoECampoDaTelemetriaEOCancelarNadaMuda) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  {
    auto e = Abrir(kEditar, 1);
    ASSERT_TRUE(e);
    auto& disponiveis = e->qryVinculacaoTabelasDisponiveis();
    auto& selecionadas = e->qryVinculacaoTabelasSelecionadas();
    // The filter keeps the fixture's rows, as the demonstration data may have link tables of its
    // own. VINC APAGADA 73 also matches the filter, so its absence shows that deleted tables are
    // not offered.
    EXPECT_EQ(Descricoes(disponiveis).filter(" 73"), (QStringList{"VINC A 73", "VINC B 73"}));
    EXPECT_EQ(selecionadas.QuantidadeRegistros(), 0);
    // The link-kind dialog cancelled: both lists as they were.
    {
      teste_cadastros::NoEditor<cliente::TfrmFiltroTelemetria> dialogo(
          [](cliente::TfrmFiltroTelemetria& d) { d.btnCancelar->click(); });
      ASSERT_TRUE(Escolher(e->grdVinculacoesDisponiveis, disponiveis, "VINC A 73"));
      e->btnAdcionarVinc->click();
      EXPECT_EQ(dialogo.vezes, 1);
    }
    EXPECT_TRUE(Descricoes(disponiveis).contains("VINC A 73"));
    EXPECT_EQ(selecionadas.QuantidadeRegistros(), 0);
    // Cancelling the dialog must leave no half-made link: besides the two visible lists, the table
    // behind them has nothing waiting to be applied.
    EXPECT_FALSE(e->qryVinculacaoTabelas().AlteracoesPendentes());
    // "Alarme/Telemetria" with "MOTORISTA" and "Cercas".
    const struct {
      const char* tabela;
      int tipo, campo;
    } escolhas[] = {{"VINC A 73", 0, 1}, {"VINC B 73", 1, -1}};
    for (const auto& c : escolhas) {
      teste_cadastros::NoEditor<cliente::TfrmFiltroTelemetria> dialogo([&c](cliente::TfrmFiltroTelemetria& d) {
        d.cmbTipo->setCurrentIndex(c.tipo);
        if (c.campo >= 0) d.cmbTipoTelemetria->setCurrentIndex(c.campo);
        d.btnOk->click();
      });
      ASSERT_TRUE(Escolher(e->grdVinculacoesDisponiveis, disponiveis, c.tabela));
      e->btnAdcionarVinc->click();
      EXPECT_EQ(dialogo.vezes, 1);
      EXPECT_TRUE(Descricoes(selecionadas).contains(c.tabela));
      EXPECT_FALSE(Descricoes(disponiveis).contains(c.tabela));
    }
    e->actGravarExecute();
  }
  // The type is stored as its position, '0', while the telemetry field chosen at position 1 is
  // stored as '2'; position and stored value are not the same thing there. For the other kind the
  // field stays NULL instead of keeping a leftover choice.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_VINCULACOES_TABELAS WHERE CODIGO_OPERACOES = 7351 AND "
                   "CODIGO_VINCULACOES_TABELAS = 7351 AND TIPO = '0' AND CAMPO_TELEMETRIA = '2'"),
            1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_VINCULACOES_TABELAS WHERE CODIGO_OPERACOES = 7351 AND "
                   "CODIGO_VINCULACOES_TABELAS = 7352 AND TIPO = '1' AND CAMPO_TELEMETRIA IS NULL"),
            1);
  // Reopened: taken out, the link row goes at the save.
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  auto& selecionadas = e->qryVinculacaoTabelasSelecionadas();
  EXPECT_EQ(Descricoes(selecionadas), (QStringList{"VINC A 73", "VINC B 73"}));
  ASSERT_TRUE(Escolher(e->grdVinculacoesSelecionadas, selecionadas, "VINC A 73"));
  // The table goes back to the available list at once, and its link row is deleted by the save.
  // The other link must survive with its own code, which the last query checks.
  e->btnRemoverVinc->click();
  EXPECT_TRUE(Descricoes(e->qryVinculacaoTabelasDisponiveis()).contains("VINC A 73"));
  e->actGravarExecute();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_VINCULACOES_TABELAS WHERE CODIGO_OPERACOES = 7351"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES_VINCULACOES_TABELAS WHERE CODIGO_OPERACOES = 7351 AND "
                   "CODIGO_VINCULACOES_TABELAS = 7352"),
            1);
}

TEST_F(OperacoesEditaTela, VisualizarDaCercaPedeAVisaoDeAreasDaquelaCercaComSeuTitulo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // The area view itself (its map page) has its own suite; here, what the editor asks of it.
  std::vector<std::pair<int, QString>> pedidos;
  // The function returns a reference to a replaceable function object, through which the editor
  // asks for the area view. Putting a recorder there captures the fence code and title of each
  // request without opening a map.
  cliente::VisualizarCercaOperacao() = [&pedidos](QWidget*, int cerca, const QString& titulo) {
    pedidos.emplace_back(cerca, titulo);
  };
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  // From the available list, and once linked from the selected one.
  ASSERT_TRUE(Escolher(e->grdCercasDisponives, e->qryCercasDisponiveis(), "CERCA 73"));
  // The handler receives the grid it was called from and takes the fence from that grid's list, so
  // one handler serves both the available and the selected side.
  e->miVisualizarClick(e->grdCercasDisponives);
  e->btnInserirCerca->click();
  ASSERT_TRUE(Escolher(e->grdCercasSelecionadas, e->qryCercasSelecionadasBrowse(), "CERCA 73"));
  e->miVisualizarClick(e->grdCercasSelecionadas);
  // An empty list asks nothing.
  e->btnRemoverCercasTodas->click();
  e->miVisualizarClick(e->grdCercasSelecionadas);
  // The recorder holds a reference to a local variable of this test, so the hook is emptied before
  // the test ends. Otherwise a later request would write to memory that no longer exists.
  cliente::VisualizarCercaOperacao() = {};
  using Pedido = std::pair<int, QString>;
  EXPECT_EQ(pedidos, (std::vector<Pedido>{{7351, "Cerca CERCA 73"}, {7351, "Cerca CERCA 73"}}));
}

}  // namespace

namespace {

TEST_F(OperacoesEditaTela, CoresTemposZoomEMotoristaDasConfiguracoesGravados) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  teste_cli::ExecutarLote(
      texto, {"UPDATE OPERACOES SET TEMPO_MIN_ALARMEPERIODICO = NULL, TEMPO_MAX_ALARMEPERIODICO = NULL, "
              "COR_MIN_ALARMEPERIODICO = NULL, COR_MAX_ALARMEPERIODICO = NULL, COR_MIN_ALARMEMACROS = NULL, "
              "COR_MAX_ALARMEMACROS = NULL, TEMPO_MIN_ALARMEMACROS = NULL, TEMPO_MAX_ALARMEMACROS = NULL, "
              "NIVELREFGOOGLE = NULL, NIVELCIRCULOGOOGLE = NULL, TIPO_TELEMETRIA_MOTORISTA = 0, REL_TELE_MOTO_RFID = "
              "'T', REL_TELE_MOTO_CHAVE_ESTRANGEIRA = 'F', VISITAS_DISTINTAS = NULL, ENVIAR_TELEMETRIA_COMPLETA = "
              "'F' WHERE CODIGO = 7351"});
  {
    auto e = Abrir(kEditar, 1);
    ASSERT_TRUE(e);
    // The defaults of an empty record, shown.
    EXPECT_EQ(e->edtTempAlmPerMin->text(), "06:00");
    EXPECT_EQ(e->edtTempAlmPerMax->text(), "24:00");
    EXPECT_EQ(e->edtAlmMacroMin->value(), 6);
    EXPECT_EQ(e->edtAlmMacroMax->value(), 24);
    // The two zoom levels are linked: the level for references may not pass the one for circles.
    // With the circle level at its default of 4, the maximum offered for the reference level is 4
    // as well.
    EXPECT_EQ(e->seNivelCirculoGoogle->value(), 4);
    EXPECT_EQ(e->seNivelRefGoogle->value(), 2);
    EXPECT_EQ(e->seNivelRefGoogle->maximum(), 4);
    EXPECT_EQ(e->pnlAlarmesMin->property("cor").value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(e->pnlMacroMax->property("cor").value<QColor>(), QColor(Qt::red));
    if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
      e->resize(1400, 900);
      e->pgcCentral->setCurrentWidget(e->Aba("tbConfiguracoes"));
      e->grab().save(destino + "/operacao_configuracoes.png");
    }
    EXPECT_TRUE(e->cbxCodigoPorAVL->isChecked());
    EXPECT_TRUE(e->cbxCodigoPorAVLRFID->isChecked());
    EXPECT_FALSE(e->cbxCodigoPorAVLChaveEstrangeira->isChecked());
    // "Chave Estrangeira" clears "R.F.I.D.".
    e->cbxCodigoPorAVLChaveEstrangeira->click();
    EXPECT_FALSE(e->cbxCodigoPorAVLRFID->isChecked());
    e->edtTempAlmPerMin->setText("01:30");
    // Setting the text from code does not raise the signal that leaving the field would raise, so
    // it is emitted by hand; the editor takes the new time over when it arrives.
    emit e->edtTempAlmPerMin->editingFinished();
    e->edtAlmMacroMin->setValue(3);
    e->seNivelCirculoGoogle->setValue(10);
    // The limit is raised by hand to 21 so that 8 can be entered, and the change of value is
    // expected to bring the maximum back to the circle level, now 10.
    e->seNivelRefGoogle->setMaximum(21);
    e->seNivelRefGoogle->setValue(8);
    EXPECT_EQ(e->seNivelRefGoogle->maximum(), 10);
    {
      // The colour dialog is Qt's own and blocks the click until it closes, so the watcher picks
      // blue and accepts from inside it. The panel's "cor" property is then compared, as that is
      // where the editor keeps the chosen colour.
      teste_cadastros::NoEditor<QColorDialog> cor([](QColorDialog& d) {
        d.setCurrentColor(QColor(0, 0, 255));
        d.accept();
      });
      e->btSelecionarCorMaxMacro->click();
      EXPECT_EQ(cor.vezes, 1);
    }
    EXPECT_EQ(e->pnlMacroMax->property("cor").value<QColor>(), QColor(Qt::blue));
    e->chkEnviarTelemetriaCompleta->click();
    e->chkVisitasDistintas->click();
    // "Calibragem": the operation's calibrations list.
    {
      int codigo = 0;
      teste_cadastros::NoEditor<cliente::TfrmOperacaoCalibradoresBrowse> lista(
          [&codigo](cliente::TfrmOperacaoCalibradoresBrowse& l) {
            codigo = l.CodigoOperacao;
            l.reject();
          });
      e->btnCalibragemRoteirizador->click();
      EXPECT_EQ(lista.vezes, 1);
      EXPECT_EQ(codigo, kEditar);
    }
    TRespondedor respondedor;
    e->actGravarExecute();
    EXPECT_TRUE(respondedor.Textos().isEmpty()) << respondedor.Textos().join("|").toStdString();
  }
  // The periodic times are stored in seconds, 01:30 as 5400 and 24:00 as 86400, while the macro
  // times keep the numbers as shown, 3 and 24. Colours are stored by name. Defaults that were
  // shown but not touched, such as the yellow minimum, are written by this save too.
  EXPECT_EQ(
      Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = 7351 AND TEMPO_MIN_ALARMEPERIODICO = 5400 AND "
             "TEMPO_MAX_ALARMEPERIODICO = 86400 AND TEMPO_MIN_ALARMEMACROS = 3 AND TEMPO_MAX_ALARMEMACROS = 24 "
             "AND COR_MIN_ALARMEPERIODICO = 'clYellow' AND COR_MAX_ALARMEMACROS = 'clBlue' AND NIVELREFGOOGLE = 8 "
             "AND NIVELCIRCULOGOOGLE = 10 AND TIPO_TELEMETRIA_MOTORISTA = 0 AND REL_TELE_MOTO_RFID = 'F' AND "
             "REL_TELE_MOTO_CHAVE_ESTRANGEIRA = 'T' AND ENVIAR_TELEMETRIA_COMPLETA = 'T' AND VISITAS_DISTINTAS = "
             "'T'"),
      1);
  // By integration: the unit's two choices off.
  auto e = Abrir(kEditar, 1);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->cbxCodigoPorAVLChaveEstrangeira->isChecked());
  // Choosing integration disables both options of the other mode, since they have no meaning
  // there. The save stores 1 as the type, where the earlier choice was stored as 0.
  e->cbxCodigoPorIntegracao->click();
  EXPECT_FALSE(e->cbxCodigoPorAVLRFID->isEnabled());
  EXPECT_FALSE(e->cbxCodigoPorAVLChaveEstrangeira->isEnabled());
  e->actGravarExecute();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM OPERACOES WHERE CODIGO = 7351 AND TIPO_TELEMETRIA_MOTORISTA = 1"), 1);
}

// The itineraries of the demonstration's operation 1 in its tab; a new one with two customers and
// the weekly visit times of one saved, read back and removed; the operators' type is refused by
// the server.
TEST_F(OperacoesEditaTela, ItinerariosDaOperacaoListadosGravadosRelidosEApagados) {
  // Removes what an earlier run may have left, the rows that name the itinerary before the
  // itinerary itself, since the first two statements find it by its description.
  teste_cli::ExecutarLote(
      texto, {"DELETE FROM CLIENTES_PROGRAMACAOHORARIO WHERE CODIGOITINERARIO IN (SELECT CODIGO FROM ITINERARIOS WHERE "
              "DESCRICAO = 'ITINERARIO 73')",
              "DELETE FROM ITINERARIOS_CLIENTES WHERE CODIGOITINERARIO IN (SELECT CODIGO FROM ITINERARIOS WHERE "
              "DESCRICAO = 'ITINERARIO 73')",
              "DELETE FROM ITINERARIOS WHERE DESCRICAO = 'ITINERARIO 73' OR CODIGOOPERACOES = 7353",
              // A shared visit set of the operation: the programming dialog would offer it to a
              // customer without one, were its visit box ticked.
              "UPDATE OR INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, "
              "TIPOPERIODO, EXCLUSIVO, APAGADO) VALUES (7353, 'VISITA OP1 73', 1, 1, 'A', 'F', 'F') MATCHING "
              "(CODIGO)"});
  // The shared visit set belongs to operation 1 of the demonstration data, outside the rows SetUp
  // restores, so it is removed on leaving the test, also after a failed assertion.
  struct TDesfazer {
    std::function<void()> f;
    ~TDesfazer() { f(); }
  } desfazer{[this] { Executar("DELETE FROM PERIODOS_VISITA WHERE CODIGO = 7353"); }};
  {
    // The operators' type holds no right of the operations' tables: the server refuses the list.
    ASSERT_TRUE(Iniciar("OPERADOR"));
    // Opens the list's table directly, because this is about the server's refusal and not about
    // hidden tabs. The error text must speak of a missing right, so another failure such as a lost
    // connection does not pass for it.
    tabelas::Tabela t("OperacoesItinerarios.Browse", cliente::FonteCadastros());
    t.DefinirParametro("CODIGOOPERACOES", tabelas::Valor(1LL));
    std::string erro;
    try {
      t.Abrir();
    } catch (const std::exception& e) {
      erro = e.what();
    }
    EXPECT_NE(erro.find("no right"), std::string::npos) << erro;
    EXPECT_FALSE(t.Ativa());
  }
  programa.DataTables.reset();
  programa.Principal.reset();
  programa.DM.reset();
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(1, 1);
  ASSERT_TRUE(e);
  e->pgcCentral->setCurrentWidget(e->Aba("tbItinerarios"));
  auto* lista = qobject_cast<cliente::TfrmItinerariosOperacaoBrowse*>(e->ListaDaAba("tbItinerarios"));
  ASSERT_TRUE(lista);
  ASSERT_TRUE(Aguardar([&] { return lista->tblLista().Ativa(); }));
  EXPECT_EQ(lista->windowTitle(), "Listagem de Itinerários");
  // Reads the descriptions from the list in the tab and is called after each step. It fetches the
  // table anew every time, but leaves it at the end, so a row must be located again before it is
  // edited or removed.
  auto descricoes = [&] {
    QStringList d;
    auto& t = lista->tblLista();
    for (t.Primeiro(); !t.Eof(); t.Proximo()) d << QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto());
    return d;
  };
  EXPECT_EQ(descricoes(), (QStringList{"COMERCIO DO CENTRO", "GRANDES GERADORES"}));

  // A new itinerary: the name asked before "<", two customers confirmed in the programming dialog,
  // the first with visits on Mondays, Wednesdays and Fridays.
  const long long daDemonstracao = std::stoll(Texto(
      "SELECT FIRST 1 L.CODIGOCLIENTE FROM ITINERARIOS_CLIENTES L WHERE L.CODIGOITINERARIO = 20001 AND L.APAGADO = 'F'"));
  std::vector<long long> escolhidos;
  std::vector<bool> comVisitas;  // the programming dialog's visit box, per customer chosen
  QStringList mensagens;
  // Starts at a value that is neither Accepted nor Rejected, so a dialog callback that returned
  // early is not taken for a result.
  int resultado = -1;
  {
    teste_cadastros::NoEditor<cliente::TfrmItinerariosOperacaoEdit> editor(
        [&](cliente::TfrmItinerariosOperacaoEdit& it) {
          // The steps are put off until the dialog's own event loop is running, since they open
          // further dialogs and wait for tables. The pointer p is copied for that reason: the
          // outer callback has already returned by then. Naming the dialog as context drops the
          // call if it is destroyed first.
          QTimer::singleShot(0, &it, [&, p = &it] {
            auto& disp = p->qryDisponiveis();
            if (!Aguardar([&] { return disp.Ativa(); })) return;
            // A customer of the demonstration's itineraries is never offered.
            EXPECT_FALSE(disp.Localizar("CODIGO", {tabelas::Valor(daDemonstracao)}));
            {
              TRespondedor respondedor;
              disp.Primeiro();
              // A first attempt with the name still blank. It has to be refused with a message,
              // and the customer has to stay in the available list, where the loop below takes it
              // up again.
              p->Selecionar();
              mensagens = respondedor.Textos();
            }
            QTest::keyClicks(p->edtDescricao, "itinerario 73");
            TRespondedor outras;
            teste_cadastros::NoEditor<cliente::TfrmTurnoCliente> turno([&](cliente::TfrmTurnoCliente& t) {
              comVisitas.push_back(t.ckPrevisao->isChecked());
              t.btnConfirmar->click();
            });
            // A chosen customer leaves the available list, so going to the first row each time
            // yields a different one. The check for an empty list ends the loop when there are
            // fewer than two customers.
            for (int i = 0; i < 2 && !disp.Vazia(); ++i) {
              disp.Primeiro();
              escolhidos.push_back(disp.ValorCampo("CODIGO").ComoInteiro());
              p->Selecionar();
            }
            auto& sel = p->qrySelecionados();
            // The schedule belongs to the selected customer that is current, so the first one
            // chosen is located before a row is added. Its customer and itinerary codes are then
            // copied into the schedule row.
            if (!sel.Localizar("CODIGOCLIENTE", {tabelas::Valor(escolhidos.front())})) return;
            auto& h = p->qryProgramacaoHorario();
            h.Acrescentar();
            h.DefinirValor("CODIGO", tabelas::Valor(static_cast<long long>(h.ProximaChaveTemporaria())));
            h.DefinirValor("CODIGOCLIENTES", sel.ValorCampo("CODIGOCLIENTE"));
            h.DefinirValor("CODIGOITINERARIO", sel.ValorCampo("CODIGOITINERARIO"));
            h.DefinirValor("PERMANENCIA", tabelas::Valor(0.0104));
            for (const char* dia : {"DOMINGO", "SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO"})
              h.DefinirValor(dia, tabelas::Valor(std::string(dia) == "SEGUNDA" || std::string(dia) == "QUARTA" ||
                                                         std::string(dia) == "SEXTA"
                                                     ? "T"
                                                     : "F"));
            h.Gravar();
            // A picture of the itinerary editor for a person to look at, when asked for.
            if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
              p->grab().save(destino + "/itinerario_editor.png");
            p->actGravarExecute();
            resultado = p->result();
            mensagens << outras.Textos();
            // If the save was refused the dialog is still open, and the call to Novo would not
            // return. Cancelling here lets the test go on and report the failure.
            if (p->isVisible()) p->actCancelarExecute();
          });
        });
    lista->Novo();
    ASSERT_EQ(editor.vezes, 1) << ::testing::PrintToString(caixas);
  }
  EXPECT_EQ(mensagens, QStringList{"Você deve preencher o campo \"Nome\", antes de inserir um veículo!"});
  ASSERT_EQ(escolhidos.size(), 2u);
  EXPECT_EQ(resultado, QDialog::Accepted);
  const std::string codigo = Texto(
      "SELECT CODIGO FROM ITINERARIOS WHERE DESCRICAO = 'ITINERARIO 73' AND CODIGOOPERACOES = 1 AND CODIGOEMPRESA = 1 "
      "AND APAGADO = 'F'");
  ASSERT_FALSE(codigo.empty());
  EXPECT_EQ(
      Contar("SELECT COUNT(*) FROM ITINERARIOS_CLIENTES WHERE APAGADO = 'F' AND CODIGOITINERARIO = " + codigo +
             " AND CODIGOCLIENTE IN (" + std::to_string(escolhidos[0]) + ", " + std::to_string(escolhidos[1]) + ")"),
      2);
  // Customers without a visit period keep none: the dialog's visit box stays clear for them.
  EXPECT_EQ(comVisitas, (std::vector<bool>{false, false}));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM ITINERARIOS_CLIENTES WHERE CODIGOITINERARIO = " + codigo +
                   " AND CODIGOPERIODOVISITA IS NULL AND VISITACUSTOMIZADA = 'F'"),
            2);
  // The days are joined in order from Sunday to Saturday, so visits on Monday, Wednesday and
  // Friday read as FTFTFTF. The customer's code in front shows that the schedule went to the first
  // of the two.
  EXPECT_EQ(Texto("SELECT CODIGOCLIENTES || ':' || DOMINGO || SEGUNDA || TERCA || QUARTA || QUINTA || SEXTA || SABADO "
                  "FROM CLIENTES_PROGRAMACAOHORARIO WHERE CODIGOITINERARIO = " +
                  codigo),
            std::to_string(escolhidos[0]) + ":FTFTFTF");
  EXPECT_EQ(descricoes(), (QStringList{"COMERCIO DO CENTRO", "GRANDES GERADORES", "ITINERARIO 73"}));
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
    e->grab().save(destino + "/itinerarios_aba.png");

  // Reopened: its customers and the visit times read back; neither customer offered again.
  ASSERT_TRUE(lista->tblLista().Localizar("CODIGO", {tabelas::Valor(std::stoll(codigo))}));
  // The starting values are chosen to fail the checks below: if the callback does not get as far
  // as reading the lists, -1 and true do not match what is expected.
  int selecionados = -1, horarios = -1;
  bool ofereceEscolhido = true;
  {
    teste_cadastros::NoEditor<cliente::TfrmItinerariosOperacaoEdit> editor(
        [&](cliente::TfrmItinerariosOperacaoEdit& it) {
          QTimer::singleShot(0, &it, [&, p = &it] {
            if (Aguardar([&] { return p->qryDisponiveis().Ativa(); })) {
              selecionados = p->qrySelecionados().QuantidadeRegistros();
              ofereceEscolhido = p->qryDisponiveis().Localizar("CODIGO", {tabelas::Valor(escolhidos[1])});
              // The schedule is counted after the customer it belongs to has been located, as the
              // table follows the current customer. One row is expected, the one saved above.
              if (p->qrySelecionados().Localizar("CODIGOCLIENTE", {tabelas::Valor(escolhidos[0])}))
                horarios = p->qryProgramacaoHorario().QuantidadeRegistros();
            }
            // Leaving by cancel may ask for confirmation, so an answer is ready. The reopened
            // itinerary is only read here and nothing is saved.
            TRespondedor sair({"&Sim"});
            p->actCancelarExecute();
          });
        });
    lista->actEdita->trigger();
    ASSERT_EQ(editor.vezes, 1);
  }
  EXPECT_EQ(selecionados, 2);
  EXPECT_EQ(horarios, 1);
  EXPECT_FALSE(ofereceEscolhido);

  // An itinerary naming another company's operation is refused by the server, nothing written.
  {
    // Goes past the editor once more to reach the server's own check. Code 0 opens the table
    // without an existing itinerary, and the row appended names operation 7353, which belongs to
    // another company.
    tabelas::Tabela t("OperacoesItinerarios.Edita", cliente::FonteCadastros());
    t.DefinirParametro("CODIGO", tabelas::Valor(0LL));
    t.Abrir();
    t.Acrescentar();
    t.DefinirValor("CODIGO", tabelas::Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
    t.DefinirValor("DESCRICAO", tabelas::Valor("ITINERARIO 73"));
    t.DefinirValor("CODIGOOPERACOES", tabelas::Valor(static_cast<long long>(7353)));
    t.DefinirValor("APAGADO", tabelas::Valor("F"));
    t.Gravar();
    EXPECT_THROW(t.AplicarAtualizacoes(), std::exception);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM ITINERARIOS WHERE CODIGOOPERACOES = 7353"), 0);
  }

  // Removed from the list: marked deleted, gone from the tab.
  ASSERT_TRUE(lista->tblLista().Localizar("CODIGO", {tabelas::Valor(std::stoll(codigo))}));
  {
    TRespondedor respondedor;
    // The row was located just before, as the action works on the current one. Removal sets
    // APAGADO to 'T' and keeps the record, which is why the next check can still read it by its
    // code.
    lista->actApagar->trigger();
  }
  EXPECT_EQ(Texto("SELECT APAGADO FROM ITINERARIOS WHERE CODIGO = " + codigo), "T");
  EXPECT_EQ(descricoes(), (QStringList{"COMERCIO DO CENTRO", "GRANDES GERADORES"}));
}

}  // namespace
