// The technology editor end to end against PonteCliente on the demonstration database (loopback,
// Qt offscreen): a new technology shows "INFORME NOME DA TECNOLOGIA" in its three trees and is
// saved renamed with a device type (whose dialog saves only with a nickname); the header checks;
// device types reordered by Ctrl-drag and deleted after two questions; flag-catalogue changes made
// on the "Flags" tab survive leaving it and go with the save; travel-plan commands under their own
// folder with their kind; the list hides search and print.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "cliente/cadastros/tecnologias/unTecnologiaBrowse.h"
#include "cliente/cadastros/tecnologias/unTecnologiaEdit.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/comum/unFlags.h"
#include "cliente/base/unConfirmarSenhaTecnologia.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"

namespace {

using namespace teste_cli;
using cliente::TfrmTecnologiaEdit;
using teste_cadastros::NoEditor;
using teste_cliente::TRespondedor;

// Fixture that rebuilds technology 9501, "TEC ORDEM", before a test: device types 9501 to 9503,
// events 9511 to 9513 under the first type and travel-plan command 9521. The expected texts,
// positions and codes in the tests are derived from these rows, so a change to the seed has to be
// carried into them. Tests call Iniciar before they create a form.
class Tecnologias : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_tecnologias"; }
  // TravaDasTecnologias types kSenha against this entry, so kHash has to remain the hash of that
  // password.
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    // The technologies lock's password is the known test password, kept as its hash.
    dat.GravarTexto("Seguranca", "SenhaTecnologias", kHash);
  }
  // A fatal failure in the base SetUp returns from that function alone, so it is checked here
  // before any SQL runs.
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    // Children go before parents: events and commands are found through TIPOS_DISPOSITIVOS, and
    // device types through TECNOLOGIAS, so removing a technology first would leave these
    // subqueries with nothing to match. "TEC TESTE" is matched by name because its code is not
    // fixed here, and 9501 by code because CabecalhoObrigatorioEUnico renames that row. The
    // vehicle and device rows 9531 and 9532 come from the CG test and are cleared here as well.
    std::vector<std::string> sql = {
        "DELETE FROM DISPOSITIVOS_EVENTOS WHERE CODIGOTIPODISPOSITIVO IN (SELECT D.CODIGO FROM TIPOS_DISPOSITIVOS D "
        "JOIN TECNOLOGIAS T ON T.CODIGO = D.CODIGOTECNOLOGIA WHERE T.DESCRICAO = 'TEC TESTE' OR T.CODIGO = 9501) OR CODIGO BETWEEN 9511 AND 9513",
        "DELETE FROM DISPOSITIVOS_COMANDOS WHERE CODIGOTIPODISPOSITIVO IN (SELECT D.CODIGO FROM TIPOS_DISPOSITIVOS D "
        "JOIN TECNOLOGIAS T ON T.CODIGO = D.CODIGOTECNOLOGIA WHERE T.DESCRICAO = 'TEC TESTE' OR T.CODIGO = 9501)",
        "DELETE FROM TIPOS_DISPOSITIVOS WHERE CODIGOTECNOLOGIA IN (SELECT CODIGO FROM TECNOLOGIAS WHERE DESCRICAO = "
        "'TEC TESTE' OR CODIGO = 9501)",
        "DELETE FROM FLAGS_TECNOLOGIA WHERE CODIGO_TECNOLOGIA = 9501",
        "DELETE FROM ALARMES_EVENTOS WHERE CODIGO = 9501",
        "DELETE FROM DISPOSITIVOS_TIPOS_COMANDOS WHERE CODIGO IN (9501, 9502)",
        "DELETE FROM VEICULOS_DISPOSITIVOS WHERE CODIGO IN (9531, 9532)",
        "DELETE FROM DISPOSITIVOS WHERE CODIGO IN (9531, 9532)",
        "DELETE FROM VEICULOS WHERE CODIGO = 9531",

        "DELETE FROM TECNOLOGIAS WHERE DESCRICAO = 'TEC TESTE' OR CODIGO = 9501",
        "INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, ENVIAR_PLANOVIAGEM, TEMPOREAL_INTELIGENTE, "
        "APAGADO) VALUES (9501, 'TEC ORDEM', '95', 'F', 'F', 'F')"};
    const char* tipos[] = {"PRIMEIRO", "SEGUNDO", "TERCEIRO"};
    // The index supplies code, nickname, position and identifier together: i = 2 gives type 9503,
    // nickname T2, position 2 and identifier 02, which the tree shows as "TERCEIRO » [02]".
    for (int i = 0; i < 3; ++i)
      sql.push_back(
          fmt::format("INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, APELIDO, "
                      "RASTREADOR, POSICAO, IDENTIFICADOR, INATIVO, APAGADO) VALUES ({}, 9501, '{}', 'T{}', "
                      "'F', {}, '0{}', 'F', 'F')",
                      9501 + i, tipos[i], i, i, i));
    // Three events of the first device type; an alarm configuration uses the first.
    const char* eventos[] = {"IGNICAO LIGADA", "IGNICAO DESLIGADA", "PANICO"};
    // For i = 0 this gives event 9511 with identifier and address 20 at position 0. Positions
    // start in code order, so a changed position after a drag shows up in queries ordered by code.
    for (int i = 0; i < 3; ++i)
      sql.push_back(
          fmt::format("INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, "
                      "DESCRICAO, TIPOEVENTO, ENDERECO, DISPARAR_ALARME, POSICAO, INATIVO, APAGADO) VALUES "
                      "({}, 9501, '{}', '{}', 'DIN', '{}', 'T', {}, 'F', 'F')",
                      9511 + i, 20 + i, eventos[i], 20 + i, i));
    // This row is what makes deleting event 9511 ask a second question; 9512 and 9513 have no such
    // row and ask once.
    sql.push_back("INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOEVENTO) VALUES (9501, 9511)");
    // Two travel-plan command kinds and a travel-plan command of the first device type.
    sql.push_back("INSERT INTO DISPOSITIVOS_TIPOS_COMANDOS (CODIGO, DESCRICAO) VALUES (9501, 'ENVIAR PONTOS')");
    // No seeded command uses this second kind, so finding 9502 in a saved command shows that it
    // was picked in the dialog.
    sql.push_back("INSERT INTO DISPOSITIVOS_TIPOS_COMANDOS (CODIGO, DESCRICAO) VALUES (9502, 'APAGAR PLANO')");
    // The row carries kind 9501 and is expected under the travel-plan folder, while command 9522,
    // inserted by a later test with kind 0, is expected under the ordinary commands folder.
    sql.push_back(
        "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
        "RESPOSTACOMANDO, EXCLUSIVO, INSTANCIAVISIBILIDADE, INSTANCIAEXECUCAO, POSICAO, CODIGOTIPOCOMANDO, "
        "VISIVEL_PLANOVIAGEM_EVENTOS, VISIVEL_PLANOVIAGEM_PC, VISIVEL_PLANOVIAGEM_RTS, VISIVEL_PLANOVIAGEM_CES, "
        "AGUARDAR_RECONEXAO, TIMEOUT_RECONEXAO, INATIVO, APAGADO) VALUES (9521, 9501, '31', 'PLANO PONTOS', 'DIN', "
        "'T', 'I', 'V', 0, 9501, 'F', 'F', 'F', 'F', 'F', '00:00', 'F', 'F')");
    teste_cli::ExecutarLote(texto, sql);
  }
  // Opens the editor on a technology and hands its ownership to the test. Code 0 with mode 0
  // starts a new record; code 9501 with mode 1 edits the seeded one. Both are set before show()
  // because showing the form is what loads the trees. The wait ends at the first top-level node,
  // which a new technology has too, so it does not depend on device types existing.
  std::unique_ptr<TfrmTecnologiaEdit> Abrir(int codigo, int modo) {
    auto e = std::make_unique<TfrmTecnologiaEdit>(nullptr);
    e->SetCodigo(codigo);
    e->SetModo(modo);
    e->show();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return e->trvDispositivos->topLevelItemCount() > 0; }));
    return e;
  }
  // Makes the node both current and selected. Depending on the tree's selection mode,
  // setCurrentItem may leave the item unselected, so the selection is set explicitly.
  static void Selecionar(QTreeWidget* t, QTreeWidgetItem* no) {
    t->setCurrentItem(no);
    no->setSelected(true);
  }
};
TESTE_CLI_COMPARTILHADA(Tecnologias);

// Builds a whole technology through the dialogs, with one device type, one event and one command,
// then saves once and compares the stored rows. The steps depend on each other: the event and the
// command are added to folders that appear when the device type is inserted.
TEST_F(Tecnologias, NovaTecnologiaComDispositivoSalvaEAvisaOServidor) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(0, 0);
  for (QTreeWidget* t : {e->trvDispositivos, e->trvCg, e->trvVeiculoOperacao})
    EXPECT_EQ(t->topLevelItem(0)->text(0), "INFORME NOME DA TECNOLOGIA") << t->objectName().toStdString();
  EXPECT_EQ(e->edtTecnologias->text(), "INFORME NOME DA TECNOLOGIA");
  // The field starts with the placeholder name, and typed keys would be added to it, so it is
  // emptied first.
  e->edtTecnologias->clear();
  QTest::keyClicks(e->edtTecnologias, "TEC TESTE");
  QTest::keyClicks(e->edtIdentificador, "99");
  // The menu entries follow the selected node: on the root a device type can be inserted, but
  // there is none to edit.
  Selecionar(e->trvDispositivos, e->trvDispositivos->topLevelItem(0));
  ASSERT_TRUE(e->MostrarMenuDispositivos());
  EXPECT_TRUE(e->actInserirDispositivo->isVisible());
  EXPECT_FALSE(e->actEditarDispositivo->isVisible());
  {
    // The callback works on the dialog while the action below is running. Description alone leaves
    // the save button disabled; the nickname enables it, even before the identifier is typed.
    NoEditor<cliente::TfrmInformarDispositivo> d([](cliente::TfrmInformarDispositivo& d) {
      QTest::keyClicks(d.edtDescricao, "Unidade");
      EXPECT_FALSE(d.btnSalvar->isEnabled());
      QTest::keyClicks(d.edtApelido, "UN");
      EXPECT_TRUE(d.btnSalvar->isEnabled());
      QTest::keyClicks(d.edtIdentificador, "00");
      d.btnSalvar->click();
    });
    e->actInserirDispositivoExecute();
    // The expectations inside the callback run only if the dialog opens, so the count is asserted;
    // without it a dialog that never appeared would go unnoticed.
    ASSERT_EQ(d.vezes, 1);
  }
  QTreeWidgetItem* tipo = e->trvDispositivos->topLevelItem(0)->child(0);
  ASSERT_TRUE(tipo);
  EXPECT_EQ(tipo->text(0), "Unidade » [00]");
  // A device type has three fixed folders, addressed by index from here on: 0 for events, 1 for
  // commands and 2 for travel plans.
  ASSERT_EQ(tipo->childCount(), 3);
  EXPECT_EQ(tipo->child(2)->text(0), "Envio de Plano de Viagem");
  // The new type must also appear in the CG tree, not just in the tree where it was inserted.
  ASSERT_EQ(e->trvCg->topLevelItem(0)->childCount(), 1);
  // An event under the new device type: no type refused, then identifier 0012.
  Selecionar(e->trvDispositivos, tipo->child(0));
  ASSERT_TRUE(e->MostrarMenuDispositivos());
  EXPECT_TRUE(e->actInserirEvento->isVisible());
  {
    TRespondedor respondedor;
    NoEditor<cliente::TfrmInformarEventos> d([](cliente::TfrmInformarEventos& d) {
      QTest::keyClicks(d.edtDescricao, "IGNICAO");
      // The letter is dropped as it is typed, so "00a12" leaves "0012" in the field.
      QTest::keyClicks(d.edtIdentificador, "00a12");
      EXPECT_EQ(d.edtIdentificador->text(), "0012");
      // The first save has no event type chosen and is refused with a message while the dialog
      // stays open; after the choice the second goes through. A count of 1 below confirms that
      // both happened in the same opening.
      d.Salvar();
      d.cbxTipoEvento->setCurrentIndex(0);
      d.Salvar();
    });
    e->actInserirEventoExecute();
    ASSERT_EQ(d.vezes, 1);
    EXPECT_EQ(respondedor.Textos(), QStringList{"Informe o tipo do evento."});
  }
  ASSERT_EQ(tipo->child(0)->childCount(), 1);
  // The expected caption ends with a space after the bracket; the comparison is exact.
  EXPECT_EQ(tipo->child(0)->child(0)->text(0), "IGNICAO » [0012] ");
  // A command whose timeout is left as the empty mask; "Usuário" locks its boxes.
  Selecionar(e->trvDispositivos, tipo->child(1));
  ASSERT_TRUE(e->MostrarMenuDispositivos());
  EXPECT_TRUE(e->actInserirComando->isVisible());
  {
    NoEditor<cliente::TfrmInformarComando> d([](cliente::TfrmInformarComando& d) {
      QTest::keyClicks(d.edtDescricao, "Bloquear");
      QTest::keyClicks(d.edtIdentificador, "07");
      EXPECT_TRUE(d.ckCes->isEnabled());
      // Index 1 is "Usuário": it clears and disables the plan box and ticks exclusive use. Moving
      // to index 2 enables the plan box again but does not restore a tick, and exclusive use is
      // saved as T in the end.
      d.cbxInstanciaVisibilidade->setCurrentIndex(1);
      EXPECT_FALSE(d.ckCes->isEnabled());
      EXPECT_FALSE(d.ckCes->isChecked());
      EXPECT_TRUE(d.cbxExclusivo->isChecked());
      d.cbxInstanciaVisibilidade->setCurrentIndex(2);
      EXPECT_TRUE(d.ckCes->isEnabled());
      EXPECT_FALSE(d.ckCes->isChecked());
      d.cbxTipoComando->setCurrentIndex(4);
      // With nothing typed the mask leaves just its separator, ":", and the save turns that into
      // 00:00.
      EXPECT_EQ(d.edtTimeOut->text(), ":");
      d.Salvar();
    });
    e->actInserirComandoExecute();
    ASSERT_EQ(d.vezes, 1);
  }
  EXPECT_EQ(tipo->child(1)->child(0)->text(0), "Bloquear » [07] Script e Operador - ZORO");
  // Travel-plan commands only for technologies that send plans.
  {
    TRespondedor respondedor;
    Selecionar(e->trvDispositivos, tipo->child(2));
    // The plan box was not ticked for this new technology, so the third folder offers no menu and
    // explains why in a message.
    EXPECT_FALSE(e->MostrarMenuDispositivos());
    EXPECT_EQ(respondedor.Textos(),
              QStringList{"Opção disponível apenas para tecnologias que podem enviar plano de viagem para o ZORO"});
  }
  // A picture of the editor for a person to look at, when asked for.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    // Nested nodes are expanded so that the picture includes the event and the command. An unset
    // or empty variable skips the whole block.
    e->trvDispositivos->expandAll();
    e->grab().save(destino + "/tecnologia_editor.png");
  }
  e->actGravarExecute();
  // The code is given when the technology is saved, so it is read back by name and used to reach
  // the child rows.
  const std::string codigo = Texto("SELECT CODIGO FROM TECNOLOGIAS WHERE DESCRICAO = 'TEC TESTE'");
  ASSERT_FALSE(codigo.empty());
  // The joined value reads as identifier 99, then F for sending travel plans and F for deleted.
  EXPECT_EQ(Texto("SELECT IDENTIFICADOR || ENVIAR_PLANOVIAGEM || APAGADO FROM TECNOLOGIAS WHERE CODIGO = " + codigo),
            "99FF");
  EXPECT_EQ(Texto("SELECT DESCRICAO || ':' || APELIDO || ':' || IDENTIFICADOR || ':' || POSICAO || ':' || INATIVO FROM "
                  "TIPOS_DISPOSITIVOS WHERE CODIGOTECNOLOGIA = " +
                  codigo),
            "Unidade:UN:00:0:F");
  // In SQL a null operand makes the whole concatenation null, so COALESCE gives the empty
  // EVENTO_CONCATENADO a visible word. The result shows identifier 0012 stored with address 12.
  EXPECT_EQ(
      Texto("SELECT E.IDENTIFICADOR || ':' || E.ENDERECO || ':' || COALESCE(E.EVENTO_CONCATENADO, 'null') || ':' "
            "|| E.TIPOEVENTO || ':' || E.INSTANCIAEXECUCAO FROM DISPOSITIVOS_EVENTOS E JOIN TIPOS_DISPOSITIVOS D ON "
            "D.CODIGO = E.CODIGOTIPODISPOSITIVO WHERE D.CODIGOTECNOLOGIA = " +
            codigo),
      "0012:12:null:DIN:V");
  // Reads as timeout 00:00, wait for reconnection T, answer DIN, then visibility A, exclusive T
  // and plan box F. The final -1 is what COALESCE returns for a command without a kind.
  EXPECT_EQ(
      Texto("SELECT C.TIMEOUT_RECONEXAO || ':' || C.AGUARDAR_RECONEXAO || ':' || C.RESPOSTACOMANDO || ':' || "
            "C.INSTANCIAVISIBILIDADE || C.EXCLUSIVO || C.VISIVEL_PLANOVIAGEM_CES || ':' || "
            "COALESCE(C.CODIGOTIPOCOMANDO, -1) FROM DISPOSITIVOS_COMANDOS C JOIN TIPOS_DISPOSITIVOS D ON D.CODIGO = "
            "C.CODIGOTIPODISPOSITIVO WHERE D.CODIGOTECNOLOGIA = " +
            codigo),
      "00:00:T:DIN:ATF:-1");
}

// Three saves are refused with one message apiece, then a fourth is accepted in the same editor.
// The cases differ in one respect at a time, so a message can be tied to its cause.
TEST_F(Tecnologias, CabecalhoObrigatorioEUnico) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(9501, 1);
  TRespondedor respondedor;
  struct TCaso {
    const char *Descricao, *Identificador, *Mensagem;
  } casos[] = {{"  ", "95", "O campo Tecnologias deve ser informado."},
               {"NORVALE AVL", "95", "Já existe uma Tecnologia com esta descrição."},
               {"TEC ORDEM", "10", "Já existe uma Tecnologia com este identificador."}};
  for (const auto& c : casos) {
    e->edtTecnologias->clear();
    QTest::keyClicks(e->edtTecnologias, c.Descricao);
    e->edtIdentificador->clear();
    QTest::keyClicks(e->edtIdentificador, c.Identificador);
    e->actGravarExecute();
    // A refused save must leave the editor open for correction; the next case continues in it.
    EXPECT_TRUE(e->isVisible());
  }
  // The size is asserted first because the loop below indexes the list up to 2.
  ASSERT_EQ(respondedor.Textos().size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(respondedor.Textos()[i].toStdString(), casos[i].Mensagem);
  // Another letter case is another technology.
  e->edtTecnologias->clear();
  QTest::keyClicks(e->edtTecnologias, "norvale avl");
  e->edtIdentificador->clear();
  // Identifier 95 already belongs to this same record, so it is accepted here.
  QTest::keyClicks(e->edtIdentificador, "95");
  e->actGravarExecute();
  EXPECT_EQ(Texto("SELECT DESCRICAO FROM TECNOLOGIAS WHERE CODIGO = 9501"), "norvale avl");
}

// The loading passes show a wait dialog over the editor that names each device type as it loads
// and steps its gauge through the types, and closes it once the trees are filled.
TEST_F(Tecnologias, CarregamentoMostraOsTiposNaEspera) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  // Filter installed on the application, so it receives events of all widgets and narrows them to
  // wait dialogs whose parent is the observed editor. It returns false in all cases, so events
  // continue to their targets.
  struct TObservador : QObject {
    QWidget* Dono = nullptr;
    int Mostrado = 0;
    QString Texto;
    int Valor = -1, Maximo = -1;
    bool eventFilter(QObject* o, QEvent* ev) override {
      auto* a = qobject_cast<cliente::TfrmAguarde*>(o);
      if (!a || a->parentWidget() != Dono) return false;
      if (ev->type() == QEvent::Show) ++Mostrado;
      // The text and gauge are read at the moment of hiding, when they hold the last step. A hide
      // before the first show is ignored, and a non-empty text prevents a second recording.
      if (ev->type() == QEvent::Hide && Mostrado > 0 && Texto.isEmpty()) {
        Texto = a->lblMensagem->text();
        Valor = a->Progresso->value();
        Maximo = a->Progresso->maximum();
      }
      return false;
    }
  } observador;
  // Abrir cannot be used: loading happens inside show(), so the filter must already be installed
  // and know its owner, which needs the editor's address beforehand.
  auto e = std::make_unique<TfrmTecnologiaEdit>(nullptr);
  observador.Dono = e.get();
  qApp->installEventFilter(&observador);
  e->SetCodigo(9501);
  e->SetModo(1);
  e->show();
  // Loading has ended by the time show() returns, as the immediate check for three types confirms,
  // so later events are not recorded.
  qApp->removeEventFilter(&observador);
  EXPECT_EQ(e->trvDispositivos->topLevelItem(0)->childCount(), 3);
  EXPECT_EQ(observador.Mostrado, 1);
  EXPECT_EQ(observador.Texto, "Carregando Dispositivos Cadastrados: TERCEIRO");
  // Three types give a gauge maximum of 3, and it stands at 3 when the dialog closes on the last
  // one, TERCEIRO.
  EXPECT_EQ(observador.Valor, 3);
  EXPECT_EQ(observador.Maximo, 3);
  // The dialog may still exist as a child of the editor; what matters is that it is hidden.
  for (auto* a : e->findChildren<cliente::TfrmAguarde*>()) EXPECT_FALSE(a->isVisible());
}

TEST_F(Tecnologias, ControlArrastaTiposEApagarPerguntaDuasVezes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(9501, 1);
  QTreeWidgetItem* raiz = e->trvDispositivos->topLevelItem(0);
  ASSERT_EQ(raiz->childCount(), 3);
  QTreeWidgetItem* primeiro = raiz->child(0);
  QTreeWidgetItem* terceiro = raiz->child(2);
  Selecionar(e->trvDispositivos, primeiro);
  // Without Ctrl, or onto a folder, nothing moves.
  EXPECT_FALSE(e->MoverNo(e->trvDispositivos, primeiro, terceiro));
  // The key stays down for two attempts: a drop on a folder inside the third type is refused, and
  // a drop on the type itself is accepted. It must be released afterwards, which also has to leave
  // Reordenando false.
  QTest::keyPress(e->trvDispositivos, Qt::Key_Control);
  EXPECT_FALSE(e->MoverNo(e->trvDispositivos, primeiro, terceiro->child(0)));
  ASSERT_TRUE(e->MoverNo(e->trvDispositivos, primeiro, terceiro));
  QTest::keyRelease(e->trvDispositivos, Qt::Key_Control);
  EXPECT_FALSE(e->Reordenando);
  QStringList ordem;
  for (int i = 0; i < 3; ++i) ordem << raiz->child(i)->text(0);
  // Dropping the first on the third puts it after that one, and identifiers travel with their
  // types: 00, 01, 02 becomes 01, 02, 00.
  EXPECT_EQ(ordem, (QStringList{"SEGUNDO » [01]", "TERCEIRO » [02]", "PRIMEIRO » [00]"}));
  // The second type deleted after both questions; Cancel to the second keeps the third.
  TRespondedor respondedor({"OK", "OK", "OK", "Cancelar"});
  Selecionar(e->trvDispositivos, raiz->child(0));
  e->actApagarDispositivo->trigger();
  // The child is fetched again because the deletion shifted the list: index 0 was SEGUNDO and is
  // now TERCEIRO. The answers are used in order, so Cancelar falls on the second question about
  // TERCEIRO.
  Selecionar(e->trvDispositivos, raiz->child(0));
  e->actApagarDispositivo->trigger();
  EXPECT_EQ(respondedor.Textos(), (QStringList{"Deseja apagar o registro selecionado?",
                                               "Existem lotes cadastrados com este dispositivo! Deseja apagar?",
                                               "Deseja apagar o registro selecionado?",
                                               "Existem lotes cadastrados com este dispositivo! Deseja apagar?"}));
  EXPECT_EQ(raiz->childCount(), 2);
  e->actGravarExecute();
  // Positions follow the dragged order, SEGUNDO 0, TERCEIRO 1, PRIMEIRO 2. The deleted type stays
  // in the table marked T and keeps position 0, so the remaining ones are not renumbered from 0.
  EXPECT_EQ(Texto("SELECT LIST(DESCRICAO || ':' || POSICAO || ':' || APAGADO, ',') FROM (SELECT DESCRICAO, POSICAO, "
                  "APAGADO FROM TIPOS_DISPOSITIVOS WHERE CODIGOTECNOLOGIA = 9501 ORDER BY CODIGO)"),
            "PRIMEIRO:2:F,SEGUNDO:0:T,TERCEIRO:1:F");
}

TEST_F(Tecnologias, EventosReordenadosEApagarEventoDeAlarmePerguntaDuasVezes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(9501, 1);
  QTreeWidgetItem* pasta = e->trvDispositivos->topLevelItem(0)->child(0)->child(0);
  ASSERT_EQ(e->Pasta(pasta), "Eventos");
  ASSERT_EQ(pasta->childCount(), 3);
  Selecionar(e->trvDispositivos, pasta->child(0));
  QTest::keyPress(e->trvDispositivos, Qt::Key_Control);
  ASSERT_TRUE(e->MoverNo(e->trvDispositivos, pasta->child(0), pasta->child(2)));
  QTest::keyRelease(e->trvDispositivos, Qt::Key_Control);
  // The alarm's event asks again after the first question; the others once.
  TRespondedor respondedor({"OK", "Cancelar", "OK"});
  // The drag moved event 9511, the one used by an alarm, from index 0 to index 2, so it is picked
  // up there.
  QTreeWidgetItem* alarme = pasta->child(2);
  Selecionar(e->trvDispositivos, alarme);
  ASSERT_TRUE(e->MostrarMenuDispositivos());
  EXPECT_TRUE(e->actApagarEvento->isVisible());
  e->actApagarEvento->trigger();
  // Cancelling the second question keeps the event, although the first was answered OK.
  EXPECT_EQ(pasta->childCount(), 3);
  // Index 0 is now IGNICAO DESLIGADA, which no alarm uses; the third answer, OK, is enough to
  // delete it.
  Selecionar(e->trvDispositivos, pasta->child(0));
  e->actApagarEvento->trigger();
  EXPECT_EQ(respondedor.Textos(), (QStringList{"Deseja apagar o registro selecionado?",
                                               "Existem Alarmes cadastrados com este evento! Deseja apagar?",
                                               "Deseja apagar o registro selecionado?"}));
  EXPECT_EQ(pasta->childCount(), 2);
  e->actGravarExecute();
  // As with device types, the deleted event remains stored with T at position 0, while PANICO has
  // 1 and the dragged IGNICAO LIGADA has 2.
  EXPECT_EQ(Texto("SELECT LIST(DESCRICAO || ':' || POSICAO || ':' || APAGADO, ',') FROM (SELECT DESCRICAO, POSICAO, "
                  "APAGADO FROM DISPOSITIVOS_EVENTOS WHERE CODIGOTIPODISPOSITIVO = 9501 ORDER BY CODIGO)"),
            "IGNICAO LIGADA:2:F,IGNICAO DESLIGADA:0:T,PANICO:1:F");
}

TEST_F(Tecnologias, ComandosDePlanoDeViagemNaSuaPastaComOTipoDoSistema) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(9501, 1);
  QTreeWidgetItem* tipo = e->trvDispositivos->topLevelItem(0)->child(0);
  ASSERT_EQ(tipo->childCount(), 3);
  QTreeWidgetItem* plano = tipo->child(2);
  // The seeded command must appear in the travel-plan folder and not also among the ordinary
  // commands.
  EXPECT_EQ(tipo->child(1)->childCount(), 0);
  ASSERT_EQ(plano->childCount(), 1);
  EXPECT_EQ(plano->child(0)->text(0), "PLANO PONTOS » [31]");
  // The folder's entry follows the header box as it stands on the screen.
  Selecionar(e->trvDispositivos, plano);
  {
    TRespondedor respondedor;
    EXPECT_FALSE(e->MostrarMenuDispositivos());
    EXPECT_EQ(respondedor.Textos().size(), 1);
  }
  // The stored technology still says F; ticking the box without saving is enough to open the menu.
  e->cbxEnviarPlano->setChecked(true);
  ASSERT_TRUE(e->MostrarMenuDispositivos());
  EXPECT_TRUE(e->actInserirComandoSistema->isVisible());
  EXPECT_FALSE(e->actInserirComando->isVisible());
  {
    NoEditor<cliente::TfrmInformarComandoSistema> d([](cliente::TfrmInformarComandoSistema& d) {
      QTest::keyClicks(d.edtDescricao, "Apagar plano");
      QTest::keyClicks(d.edtIdentificador, "32");
      // Description and identifier do not enable saving by themselves; a kind must be chosen.
      EXPECT_FALSE(d.btnSalvar->isEnabled());
      // findText returns -1 when the text is absent, so the entry is asserted before its index is
      // used.
      ASSERT_GE(d.cbxTipoComandos->findText("APAGAR PLANO"), 0);
      d.cbxTipoComandos->setCurrentIndex(d.cbxTipoComandos->findText("APAGAR PLANO"));
      EXPECT_TRUE(d.btnSalvar->isEnabled());
      d.btnSalvar->click();
    });
    e->actInserirComandoSistemaExecute();
    ASSERT_EQ(d.vezes, 1);
  }
  ASSERT_EQ(plano->childCount(), 2);
  EXPECT_EQ(plano->child(1)->text(0), "Apagar plano » [32]");
  // The stored one opens on its kind, in the commands' menu group with its own toggle caption.
  Selecionar(e->trvDispositivos, plano->child(0));
  ASSERT_TRUE(e->MostrarMenuDispositivos());
  EXPECT_TRUE(e->actEditarComando->isVisible());
  EXPECT_EQ(e->actAtivarComando->text(), "Desativar Comando");
  {
    NoEditor<cliente::TfrmInformarComandoSistema> d([](cliente::TfrmInformarComandoSistema& d) {
      EXPECT_EQ(d.cbxTipoComandos->currentText(), "ENVIAR PONTOS");
      EXPECT_TRUE(d.btnSalvar->isEnabled());
      // setText replaces the stored 31, where typed keys would be added to it.
      d.edtIdentificador->setText("33");
      d.btnSalvar->click();
    });
    e->actEditarComando->trigger();
    ASSERT_EQ(d.vezes, 1);
  }
  EXPECT_EQ(plano->child(0)->text(0), "PLANO PONTOS » [33]");
  e->actGravarExecute();
  // For identifier 32 the value reads as visibility I, execution V, exclusive T, four plan boxes
  // F, answer DIN, no wait, timeout 00:00 and kind 9502. None of those settings were entered in
  // the dialog apart from the kind. The edited command follows as 33 and keeps kind 9501.
  EXPECT_EQ(Texto("SELECT LIST(R, ',') FROM (SELECT C.IDENTIFICADOR || ':' || C.INSTANCIAVISIBILIDADE || "
                  "C.INSTANCIAEXECUCAO || C.EXCLUSIVO || ':' || C.VISIVEL_PLANOVIAGEM_EVENTOS || "
                  "C.VISIVEL_PLANOVIAGEM_PC || C.VISIVEL_PLANOVIAGEM_RTS || C.VISIVEL_PLANOVIAGEM_CES || ':' || "
                  "C.RESPOSTACOMANDO || ':' || C.AGUARDAR_RECONEXAO || ':' || C.TIMEOUT_RECONEXAO || ':' || "
                  "C.CODIGOTIPOCOMANDO AS R FROM DISPOSITIVOS_COMANDOS C WHERE C.CODIGOTIPODISPOSITIVO = 9501 ORDER "
                  "BY C.IDENTIFICADOR)"),
            "32:IVT:FFFF:DIN:F:00:00:9502,33:IVT:FFFF:DIN:F:00:00:9501");
}

// A stored "Usuário" command opens with its plan boxes cleared and locked and exclusive use on,
// whatever its row kept, and is stored so.
TEST_F(Tecnologias, ComandoDeUsuarioEditadoAbreComAsCaixasTravadas) {
  // The row holds the opposite of what the dialog must show, with exclusive use F and the four
  // plan boxes T, so values merely copied from the row would fail the checks.
  teste_cli::ExecutarLote(
      texto, {"INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
              "RESPOSTACOMANDO, EXCLUSIVO, INSTANCIAVISIBILIDADE, INSTANCIAEXECUCAO, POSICAO, CODIGOTIPOCOMANDO, "
              "VISIVEL_PLANOVIAGEM_EVENTOS, VISIVEL_PLANOVIAGEM_PC, VISIVEL_PLANOVIAGEM_RTS, VISIVEL_PLANOVIAGEM_CES, "
              "AGUARDAR_RECONEXAO, TIMEOUT_RECONEXAO, INATIVO, APAGADO) VALUES (9522, 9501, '41', 'BLOQUEIO', 'DIN', "
              "'F', 'O', 'V', 0, 0, 'T', 'T', 'T', 'T', 'T', '00:00', 'F', 'F')"});
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(9501, 1);
  QTreeWidgetItem* comandos = e->trvDispositivos->topLevelItem(0)->child(0)->child(1);
  ASSERT_TRUE(comandos);
  ASSERT_EQ(comandos->childCount(), 1);
  Selecionar(e->trvDispositivos, comandos->child(0));
  ASSERT_TRUE(e->MostrarMenuDispositivos());
  {
    NoEditor<cliente::TfrmInformarComando> d([](cliente::TfrmInformarComando& d) {
      EXPECT_EQ(d.cbxInstanciaVisibilidade->currentText(), "Usuário");
      EXPECT_TRUE(d.cbxExclusivo->isChecked());
      EXPECT_FALSE(d.cbxExclusivo->isEnabled());
      for (QCheckBox* c : {d.ckCes, d.ckRotas, d.ckPcs, d.ckInvisivel}) {
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
      }
      // Saved without touching a field: the corrected values must be written even though the user
      // changed nothing.
      d.Salvar();
    });
    e->actEditarComando->trigger();
    ASSERT_EQ(d.vezes, 1);
  }
  e->actGravarExecute();
  // The stored O, F and TTTT become O, T and FFFF.
  EXPECT_EQ(Texto("SELECT C.INSTANCIAVISIBILIDADE || C.EXCLUSIVO || ':' || C.VISIVEL_PLANOVIAGEM_EVENTOS || "
                  "C.VISIVEL_PLANOVIAGEM_PC || C.VISIVEL_PLANOVIAGEM_RTS || C.VISIVEL_PLANOVIAGEM_CES FROM "
                  "DISPOSITIVOS_COMANDOS C WHERE C.CODIGO = 9522"),
            "OT:FFFF");
}

// The unit a device hangs on names the entry sent for its CG: an accessory goes by its tracker's
// serial, the tracker by its own.
TEST_F(Tecnologias, DispositivosDoVeiculoParaACGLevamOSerialDoZORO) {
  // The tracker's link has CODIGOAVLS 0, meaning it hangs on no other unit here, while the
  // accessory's link holds 9531 and so leads to AVL9531.
  teste_cli::ExecutarLote(
      texto,
      {"INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, CODIGO_GRUPO_CG, APAGADO) "
       "VALUES (9531, 'VEICULO ZORO', 'ZOR9531', 1, 1, 1, 'F')",
       "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (9531, 'AVL9531', "
       "9501, 'F')",
       "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (9532, 'ACC9532', "
       "9502, 'F')",
       "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES "
       "(9531, 9531, 9531, 'F', 0)",
       "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES "
       "(9532, 9531, 9532, 'F', 9531)"});
  ASSERT_TRUE(Iniciar("ADMIN"));
  tabelas::Tabela t("CG_Geral.AtualizarVeiculosCG", cliente::FonteCadastros());
  t.Abrir();
  QStringList linhas;
  // The dataset is not limited to the vehicle under test, so rows of other vehicles are passed
  // over.
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    if (t.ValorCampo("CODIGOVEICULO").ComoInteiro() == 9531)
      linhas << QString::fromStdString(t.ValorCampo("IDENTIFICADOR").ComoTexto() + ":" +
                                       t.ValorCampo("NUMERO_SERIE").ComoTexto() + ":" +
                                       t.ValorCampo("ZORO").ComoTexto());
  // Each entry joins the type's identifier, the device's own serial and the tracker's serial. For
  // the accessory that is 01, ACC9532 and AVL9531; the tracker repeats its own serial.
  EXPECT_EQ(linhas, (QStringList{"00:AVL9531:AVL9531", "01:ACC9532:AVL9531"}));
}

TEST_F(Tecnologias, FlagsPendentesSobrevivemATrocaDeAbaEVaoComOSalvar) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto e = Abrir(9501, 1);
  e->pgDispositivos->setCurrentWidget(e->pgFlags);
  ASSERT_TRUE(e->Flags());
  // The tree is read only after its leaves have arrived, since front() on an empty list is
  // undefined.
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !e->Flags()->Folhas().empty(); }));
  EXPECT_EQ(e->Flags()->Folhas().front()->No->text(0), "TEC ORDEM");
  ASSERT_TRUE(e->Flags()->Selecionar("00"));
  {
    NoEditor<cliente::TfrmFlagsDescricao> d([](cliente::TfrmFlagsDescricao& d) {
      d.edtDescricao->setText("NICHO SALVO");
      d.btnOKClick();
    });
    // Adds a niche under the leaf at position "00", which becomes "01" in the table after the
    // save.
    e->Flags()->CadastrarFolha(cliente::TfrmFlags::TTipoFolha::Nicho, "00");
  }
  e->pgDispositivos->setCurrentWidget(e->trvCg);
  // Leaving the tab discards the flags form, so the pending niche must be held outside it for the
  // save below to write it.
  EXPECT_EQ(e->Flags(), nullptr);
  e->actGravarExecute();
  EXPECT_EQ(Texto("SELECT POSICAO_ARVORE || ':' || DESCRICAO FROM FLAGS_TECNOLOGIA WHERE CODIGO_TECNOLOGIA = 9501"),
            "01:NICHO SALVO");
}

// "Tecnologias/Dispositivos" behind its lock: a wrong password is refused and opens nothing, the
// right one opens the list.
TEST_F(Tecnologias, TravaDasTecnologias) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  QAction* item = programa.Principal->Item("Dispositivos1");
  ASSERT_TRUE(item && item->isEnabled());
  // The wrong password comes first, while no list form exists yet, so its check that nothing
  // opened is meaningful.
  for (const auto& [senha, mensagens] :
       {std::pair{QString("errada"), QStringList{"Acesso Negado!"}}, std::pair{QString(kSenha), QStringList{}}}) {
    TRespondedor respondedor;
    // Queued before the trigger because the password dialog is modal: the trigger would block, and
    // the timer runs inside the dialog's own event loop. The password is copied by an init
    // capture, as structured bindings cannot be captured directly before C++20.
    QTimer::singleShot(0, [senha = senha] {
      teste_cliente::Aguardar(
          [] { return qobject_cast<cliente::TfrmConfirmarSenhaTecnologia*>(QApplication::activeModalWidget()); });
      auto* d = qobject_cast<cliente::TfrmConfirmarSenhaTecnologia*>(QApplication::activeModalWidget());
      ASSERT_TRUE(d);
      d->EdtSenha->setText(senha);
      d->btnSalvar->click();
    });
    item->trigger();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return respondedor.Textos() == mensagens; }))
        << respondedor.Textos().join("|").toStdString();
    // The list form must exist exactly when no refusal was expected.
    EXPECT_EQ(programa.Principal->Formulario("frmTecnologiaBrowse") != nullptr, mensagens.isEmpty());
  }
}

TEST_F(Tecnologias, ListaSemBuscaNemImpressao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  cliente::TfrmTecnologiaBrowse lista(nullptr);
  // The form has to be shown first: children of a hidden window report isVisible() as false
  // anyway, which would make the two button checks below pass without proving anything.
  lista.show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return lista.tblLista().Ativa(); }));
  EXPECT_EQ(lista.windowTitle(), "Tecnologias");
  EXPECT_FALSE(lista.btnBusca->isVisible());
  EXPECT_FALSE(lista.btnImprimir->isVisible());
  // Finding the seeded technology shows that the list is filled from the prepared database.
  EXPECT_TRUE(lista.tblLista().Localizar("DESCRICAO", {tabelas::Valor("TEC ORDEM")}));
}

}  // namespace
