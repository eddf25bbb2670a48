// The macro groups' screens through the process's one PonteCliente (demo seed, loopback,
// offscreen): a new group with its fixed functions and first position, the shortcut check, a
// sub-field's function, deletion marks, the default check, Ctrl-drag, the field dialog's masks,
// links of a new value that wait for the group, the company's table aliases, the send of a group
// (its text against the golden file, two commands per vehicle, the status move), the clone and the
// keypad simulator. Grabs of the editor and the simulator are written for a look (NORVALE_CAPTURAS).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cliente/base/unInformarDescricao.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/macros/grupos/unGruposMacrosDialogos.h"
#include "cliente/macros/grupos/unGruposMacrosEdita.h"
#include "cliente/macros/grupos/unMacrosBrowse.h"
#include "cliente/macros/grupos/unSimuladorMacros.h"
#include "cliente/macros/arvore/unOperacoesStatusSetoresBrowse.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::TfrmGruposMacrosEdita;
using cliente::TfrmMacrosEdita;
using cliente::TfrmParametrosMacros;
using cliente::TfrmValorValidoParametrosMacros;
using cliente::macros::TFolha;
namespace tgr = TipoGeoReferenciamento_Intf;

// Operation 9521 of the demonstration company (technology 1): group 9531 in edition (IN, COLETA
// with field PESO of values 1 and 2, value 1 with sub-field LOCAL of value A with sub-field OBS,
// FN), group 9532 in force, group 9533 of operation 9522 of another company (9502). One vehicle
// with a tracker in the operation's control group; the keypad's commands "272" and "285".
std::vector<std::string> Preparacao() {
  // Each statement can run again on a database that already holds its rows: UPDATE OR INSERT
  // matches on CODIGO, and the INSERT ... SELECT ones check with NOT EXISTS. Order matters, as a
  // row comes after the rows whose codes it names. PERMISSOES and TIPOSUSUARIOS_COMANDOS select
  // from PERFIL and DISPOSITIVOS_COMANDOS, so if they ran first they would find nothing and insert
  // nothing, without an error.
  return {
      "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA) VALUES (9502, 'OUTRA', 'OUTRA9502', 'T') "
      "MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9521, 'GRUPOS', 1, 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9522, 'ALHEIA', 9502, 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
      "(9100, 0, 'Operação', 98, 90, 'T', 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
      "(9510, 9100, 'Macros', 119, 2, 'F', 'F') MATCHING (CODIGO)",
      "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT T.CODIGO, P.CODIGO FROM TIPOS_USUARIOS T "
      "JOIN EMPRESAS E ON E.CODIGO = T.CODIGOEMPRESA CROSS JOIN PERFIL P WHERE E.APELIDO = 'DEMO' AND "
      "T.DESCRICAO = 'ADMINISTRADOR' AND P.CODIGO IN (9100, 9510) AND NOT EXISTS (SELECT 1 FROM PERMISSOES X "
      "WHERE X.CODIGOTIPOUSUARIO = T.CODIGO AND X.CODIGOPERFIL = P.CODIGO)",
      "UPDATE OR INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO) VALUES (9595, 9522, "
      "'ALHEIO') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO) VALUES (9596, 9521, "
      "'CHEGADA') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO OPERACOESMACROS_TECLAS (CODIGO, TECLA) VALUES (9501, 'F1') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO OPERACOESMACROS_TECLAS (CODIGO, TECLA) VALUES (9502, 'F2') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO OPERACOESMACROS_TECLAS (CODIGO, TECLA) VALUES (9503, 'F3') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO MACROS_SCRIPTS (CODIGO, DESCRICAO) VALUES (9505, 'AVISAR BASE') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO EMPRESAS_ALIASTABELAS (CODIGO, CODIGO_EMPRESA, TABELA, DESCRICAO) VALUES (9511, 1, 'VEICULOS', "
      "'Veículos') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO EMPRESAS_ALIASTABELAS (CODIGO, CODIGO_EMPRESA, TABELA, DESCRICAO) VALUES (9512, 9502, "
      "'USUARIOS', 'Usuários') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (9521, 9521, 1) MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) VALUES (9551, "
      "'CAMINHAO GRUPOS', 'GRP9551', 1, '9551', 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (9552, 'GRP9552', 1, "
      "'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO) VALUES (9553, 9551, "
      "9552, 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9554, 'GRUPOS', 1, 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
      "CODIGOOPERACOES, CODIGOOPERACAOPRIMARIA) VALUES (9555, 9554, 9551, 9552, 9521, 9521) MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
      "RESPOSTACOMANDO, TIMEOUT_RECONEXAO, AGUARDAR_RECONEXAO, EXCLUSIVO, POSICAO, INATIVO, APAGADO, "
      "INSTANCIAVISIBILIDADE) VALUES (9561, 2, '272', 'ENVIAR MACROS', 'EMC', '00:10', 'T', 'F', 30, 'F', 'F', 'O') "
      "MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
      "RESPOSTACOMANDO, TIMEOUT_RECONEXAO, AGUARDAR_RECONEXAO, EXCLUSIVO, POSICAO, INATIVO, APAGADO, "
      "INSTANCIAVISIBILIDADE) VALUES (9562, 2, '285', 'FIM MACROS', 'DIN', '00:20', 'T', 'F', 31, 'F', 'F', 'O') "
      "MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO DISPOSITIVOS_COMANDOS_PARAM (CODIGO, CODIGODISPOSITIVOCOMANDO, DESCRICAO, VALORFIXO, "
      "POSICAO, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, INATIVO, APAGADO) VALUES (9563, 9561, 'TAMANHO', "
      "'0', 1, '01:01', 'T', 2, 'N', 'F', 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO DISPOSITIVOS_COMANDOS_PARAM (CODIGO, CODIGODISPOSITIVOCOMANDO, DESCRICAO, VALORFIXO, "
      "POSICAO, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, INATIVO, APAGADO) VALUES (9564, 9562, 'FIM', '1', "
      "1, '01:01', 'F', 1, 'B', 'F', 'F') MATCHING (CODIGO)",
      // ADMIN follows the vehicle, and the demonstration's administrators may send the keypad's
      // two commands in the operation.
      "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) SELECT 9556, U.CODIGO, 9554 "
      "FROM USUARIOS U JOIN EMPRESAS E ON E.CODIGO = U.CODIGOEMPRESA WHERE E.APELIDO = 'DEMO' AND U.NOME = 'ADMIN' "
      "AND NOT EXISTS (SELECT 1 FROM USUARIOS_GRUPOSCONTROLE X WHERE X.CODIGO = 9556)",
      "INSERT INTO TIPOSUSUARIOS_COMANDOS (CODIGO, CODIGOTIPOUSUARIO, CODIGODISPOSITIVOCOMANDO, CODIGOOPERACOES) "
      "SELECT C.CODIGO, T.CODIGO, C.CODIGO, 9521 FROM TIPOS_USUARIOS T JOIN EMPRESAS E ON E.CODIGO = "
      "T.CODIGOEMPRESA CROSS JOIN DISPOSITIVOS_COMANDOS C WHERE E.APELIDO = 'DEMO' AND T.DESCRICAO = 'ADMINISTRADOR' "
      "AND C.CODIGO IN (9561, 9562) AND NOT EXISTS (SELECT 1 FROM TIPOSUSUARIOS_COMANDOS X WHERE X.CODIGO = "
      "C.CODIGO)",
  };
}

// Plain INSERTs with fixed codes, unlike those of Preparacao, so the former rows must be gone
// first; SetUp calls Limpar just before. The three lambdas write the rows of functions, fields and
// valid values, and the codes passed to them build the tree.
std::vector<std::string> Grupos() {
  // pos is text pasted without quotes, so "NULL" stores no position: the IN and FN functions have
  // none, while the FG ones are numbered from 1. tecla is the code of an OPERACOESMACROS_TECLAS
  // row, not the key's name: 9502 stands for F2. The arguments are not in the order of the
  // placeholders; the format call rearranges them.
  auto funcao = [](int c, int g, const char* d, const char* tipo, const char* pos, int tecla) {
    return fmt::format(
        "INSERT INTO OPERACOESMACROS_FUNCOES (CODIGO, CODIGOOPERACOESMACROS, TECLAATALHO, DESCRICAO, NOTIFICAR, "
        "CAMPOLIVRE, TIPOMACRO, POSICAO, APAGADO) VALUES ({}, {}, {}, '{}', 'F', 'F', '{}', {}, 'F')",
        c, g, tecla, d, tipo, pos);
  };
  // vv is the parent value's code, pasted without quotes; "NULL" puts the field directly under the
  // function. A nested field still carries the function at the top of its branch in f: OBS, two
  // values deep, has 9542 as PESO does. The group 9531 is fixed in the text, so this can't fill
  // another group.
  auto campo = [](int c, int f, const char* vv, const char* tipo, const char* mascara, const char* d, int pos) {
    return fmt::format(
        "INSERT INTO OPERACOESMACROS_PARAMETROS (CODIGO, CODIGOMACRO, CODIGOMACROFUNCOES, CODIGOVALORVALIDO, TIPO, "
        "MASCARA, DESCRICAO, CAMPOLIVRE, VALORDEFAULT, POSICAO, CAMPO_CHAVE, CAMPO_AUTOINCREMENTO, "
        "DIGITO_VERIFICADOR, TAMANHO_MINIMO, CAMPO_ATIVIDADE, LEITURA_AD, APONTAMENTO_PARADA, CAMPO_RD, APAGADO) "
        "VALUES ({}, 9531, {}, {}, '{}', '{}', '{}', 'F', '', {}, 'F', 'F', 'F', 1, 'F', 'F', 'F', 'F', 'F')",
        c, f, vv, tipo, mascara, d, pos);
  };
  // p is the field the value belongs to. Sub-fields are not linked here: they name this value's
  // code in their own vv.
  auto valor = [](int c, int p, const char* v, const char* d, int pos) {
    return fmt::format(
        "INSERT INTO OPERACOESMACROS_VLRVALIDO (CODIGO, CODIGOMACROSPARAMETROS, CODIGOMACRO, VALOR, DESCRICAO, "
        "POSICAO, APAGAR_ATIVIDADE_ATUAL, ESTATISTICO_PARCIAL, APAGADO) VALUES ({}, {}, 9531, '{}', '{}', {}, 'F', "
        "'F', 'F')",
        c, p, v, d, pos);
  };
  // The branch the tests walk is function 9542, field 9571 (PESO), value 9581 (CHEIO), field 9572
  // (LOCAL), value 9583 (PATIO), field 9573 (OBS). Value 9582 (VAZIO) has no sub-field, and its
  // visibility row 9592 names function 9542, which is why the simulator's menu holds COLETA alone
  // after the answer 2.
  return {
      "INSERT INTO OPERACOESMACROS (CODIGO, CODIGO_OPERACAO, DESCRICAO, TIPO_MACRO, STATUS, VISIVEL, APAGADO) VALUES "
      "(9531, 9521, 'COLETAS', 'MO', 'E', 'T', 'F')",
      "INSERT INTO OPERACOESMACROS (CODIGO, CODIGO_OPERACAO, DESCRICAO, TIPO_MACRO, STATUS, VISIVEL, APAGADO) VALUES "
      "(9532, 9521, 'ANTIGO', 'MO', 'V', 'T', 'F')",
      "INSERT INTO OPERACOESMACROS (CODIGO, CODIGO_OPERACAO, DESCRICAO, TIPO_MACRO, STATUS, VISIVEL, APAGADO) VALUES "
      "(9533, 9522, 'ALHEIO', 'MO', 'E', 'T', 'F')",
      funcao(9541, 9531, "Principal", "IN", "NULL", 9501),
      funcao(9542, 9531, "COLETA DE RESIDUO", "FG", "1", 9502),
      funcao(9543, 9531, "PAUSA", "FG", "2", 9503),
      funcao(9544, 9531, "Principal", "FN", "NULL", 9501),
      campo(9571, 9542, "NULL", "INTEGER", "999", "PESO", 0),
      valor(9581, 9571, "1", "CHEIO", 0),
      valor(9582, 9571, "2", "VAZIO", 1),
      campo(9572, 9542, "9581", "VARCHAR", "XX", "LOCAL", 0),
      valor(9583, 9572, "A", "PATIO", 0),
      campo(9573, 9542, "9583", "VARCHAR", "", "OBS", 0),
      "INSERT INTO OPERACOESMACROS_VISIBILIDADE (CODIGO, CODIGOMACRO, CODIGOMACROS_FUNCOES, CODIGOFUNCOES_BLOQUEIO) "
      "VALUES (9591, 9531, 9542, 9543)",
      "INSERT INTO OPERACOESMACROS_VISIBILIDADE (CODIGO, CODIGOMACRO, CODIGOMACROS_VLRVALIDO, CODIGOFUNCOES_BLOQUEIO) "
      "VALUES (9592, 9531, 9582, 9542)",
      // After the initial function the keypad offers the two others.
      "INSERT INTO OPERACOESMACROS_VISIBILIDADE (CODIGO, CODIGOMACRO, CODIGOMACROS_FUNCOES, CODIGOFUNCOES_BLOQUEIO) "
      "VALUES (9593, 9531, 9541, 9542)",
      "INSERT INTO OPERACOESMACROS_VISIBILIDADE (CODIGO, CODIGOMACRO, CODIGOMACROS_FUNCOES, CODIGOFUNCOES_BLOQUEIO) "
      "VALUES (9594, 9531, 9541, 9543)",
  };
}

// Fixture for the group editor and the dialogs it opens. The company, vehicle and command rows are
// laid once by PrepararBanco, while the groups are deleted and inserted again around each test, so
// a test may change them freely. Abrir shows the editor, and the dialogs it would run go to
// Responder, which hands them to the filler stored in preencher; message boxes are collected by
// caixas_.
class GruposMacros : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_grupos_macros"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override { teste_cli::ExecutarLote(texto, Preparacao()); }
  void SetUp() override {
    Nucleo::SetUp();
    // A fatal assertion inside Nucleo::SetUp returns from that method alone, so without this check
    // the lines below would go on with a database or a dm that may not be ready.
    if (HasFatalFailure()) return;
    // Needed although TearDown cleans too: an aborted run may leave groups behind, and the fixed
    // codes of Grupos would then collide.
    Limpar();
    teste_cli::ExecutarLote(texto, Grupos());
    ASSERT_TRUE(EntrarComo("ADMIN"));
    // Sets the list services from this test's dm; TearDown empties them again, so they don't
    // outlive it.
    cliente::ConectarListas(*dm);
  }
  void TearDown() override {
    // The screen was built on *dm, so it goes before the base class tears down. A test that opened
    // no screen, or whose screen is already destroyed, has a null pointer here, and deleting null
    // does nothing.
    delete tela.data();
    cliente::ServicosListas() = {};
    Limpar();
    Nucleo::TearDown();
  }
  // Groups are found by operation and not by code, so those made through the screens, such as NOVO
  // GRUPO or COPIA, go too. The child tables come first because their subselect reads
  // OPERACOESMACROS: with the groups already deleted it would be empty and the children would
  // stay. For the same reason COMANDOS_PLANOVIAGEM is emptied before the commands it refers to.
  void Limpar() {
    const std::string grupos = "SELECT CODIGO FROM OPERACOESMACROS WHERE CODIGO_OPERACAO IN (9521, 9522)";
    teste_cli::ExecutarLote(texto,
                            {"DELETE FROM OPERACOESMACROS_VISIBILIDADE WHERE CODIGOMACRO IN (" + grupos + ")",
                             "DELETE FROM OPERACOESMACROS_SCRIPS WHERE CODIGOMACRO IN (" + grupos + ")",
                             "DELETE FROM OPERACOESMACROS_VLRVALIDO WHERE CODIGOMACRO IN (" + grupos + ")",
                             "DELETE FROM OPERACOESMACROS_PARAMETROS WHERE CODIGOMACRO IN (" + grupos + ")",
                             "DELETE FROM OPERACOESMACROS_FUNCOES WHERE CODIGOOPERACOESMACROS IN (" + grupos + ")",
                             "DELETE FROM OPERACOESMACROS WHERE CODIGO_OPERACAO IN (9521, 9522)",
                             "DELETE FROM COMANDOS_PLANOVIAGEM WHERE CODIGOCOMANDODISPOSITIVO IN (SELECT CODIGO FROM "
                             "COMANDOS_DISPOSITIVOS WHERE CODIGODISPOSITIVO = 9552)",
                             "DELETE FROM COMANDOS_DISPOSITIVOS WHERE CODIGODISPOSITIVO = 9552"});
  }
  // The tests open a new group with code 0 and mode 0, a stored one with mode 1, and the view with
  // mode 2. Call it inside ASSERT_NO_FATAL_FAILURE, since the assertions here end this method but
  // not the test.
  void Abrir(int codigo, int modo) {
    // The QPointer doesn't own the screen. A test that opens a second one must delete the first
    // itself, or the assignment here loses it and TearDown can't reach it.
    tela = new TfrmGruposMacrosEdita(nullptr, *dm);
    tela->CodigoMacro = codigo;
    tela->CodigoOperacao = 9521;
    tela->SetModo(modo);
    tela->ModoSelecao = tela->ExpandirTudo = selecao;
    // Set before show, so that a dialog opened by a node command is answered by Responder instead
    // of waiting for a user.
    tela->MostrarDialogo = [this](QDialog& d) { return Responder(d); };
    tela->show();
    // Three leaves are the least a group shows: the root, the functions heading and the
    // initialization. A message box ends the wait as well, so a failed opening is reported at
    // once, with the box's text in the next assertion.
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Folhas.size() >= 3 || !caixas_.Textos().isEmpty(); }));
    ASSERT_GE(tela->Folhas.size(), 3u) << caixas_.Textos().join("|").toStdString();
  }
  // The next node dialog is filled by this and confirmed with its own OK.
  bool Responder(QDialog& d) {
    ++dialogos;
    // A dialog that no test prepared for counts as cancelled, so an unexpected one changes nothing
    // in the group.
    if (!preencher) return false;
    // The filler is taken out and the member cleared before the call, because a filler may set
    // preencher again for the next dialog, as the default-value test does. Clearing it afterwards
    // would throw that one away. The explicit nullptr is needed since a moved-from std::function
    // has no guaranteed state.
    auto f = std::move(preencher);
    preencher = nullptr;
    const bool confirmar = f(d);
    if (!confirmar) return false;
    // The dialog's own save runs here, with its checks. If it refuses the input the result isn't
    // Accepted, and the editor sees the dialog as cancelled. A dialog of another type has no such
    // action, so its filler must set the result itself.
    if (auto* e = dynamic_cast<cliente::TfrmFormSkinEdit*>(&d)) e->actGravarExecute();
    return d.result() == QDialog::Accepted;
  }
  // Arms the filler, then triggers the insertion, which uses it up before this returns. The lambda
  // copies the two pointers and not the texts, which is enough for the string literals passed
  // here. An unknown shortcut makes findText give -1 and leaves the combo without a choice.
  void NovaFuncao(const char* descricao, const char* atalho) {
    preencher = [=](QDialog& d) {
      auto& m = dynamic_cast<TfrmMacrosEdita&>(d);
      m.edtDescricao->setText(descricao);
      m.cmbAtalho->setCurrentIndex(m.cmbAtalho->findText(atalho));
      return true;
    };
    tela->Selecionar(cliente::macros::Localizar(tela->Folhas, "T", 5));
    tela->miInserirMacroClick();
  }
  // Returns the first leaf with that description, or nullptr when there is none. The leaf belongs
  // to tela->Folhas, so the pointer must not be used after that leaf or the screen is gone.
  TFolha* Folha(const std::string& descricao) {
    for (auto& f : tela->Folhas)
      if (f->Descricao == descricao) return f.get();
    return nullptr;
  }
  QStringList Rotulos() const {
    QStringList r;
    for (const auto& f : tela->Folhas) r << f->No->text(0);
    return r;
  }
  // Closed means hidden here: the screen object still exists, and tests read its result and
  // selected node afterwards. A refused save leaves it visible, so callers print the collected box
  // texts when this gives false.
  bool Fechou() {
    return teste_cliente::Aguardar([&] { return !tela->isVisible(); });
  }
  QPointer<TfrmGruposMacrosEdita> tela;
  // Serves a single dialog; returning true asks for the save, false cancels.
  std::function<bool(QDialog&)> preencher;
  // Read by Abrir, so a test must set it before opening the screen.
  bool selecao = false;
  int dialogos = 0;
  // A box that needs a certain answer must have its button queued with Acrescentar before the step
  // that raises it. Texts pile up over the whole test, so a check that follows an earlier box
  // compares counts instead of testing for emptiness.
  teste_cliente::TRespondedor caixas_{};
};
TESTE_CLI_COMPARTILHADA(GruposMacros);

TEST_F(GruposMacros, NovoGrupoComFuncoesFixasEAPrimeiraNaPosicaoUm) {
  ASSERT_NO_FATAL_FAILURE(Abrir(0, 0));
  // Three labels, yet four functions' worth of work is not implied: the closing function FN has no
  // leaf here, though the saved rows checked at the end include one.
  EXPECT_EQ(Rotulos(), (QStringList{"Principal [F1]", "Funções", "FUNÇÃO DE INICIALIZAÇÃO"}));
  tela->edtDescricao->setText("NOVO GRUPO");
  NovaFuncao("Coleta/Rápida", "F2");
  // The description is folded when the dialog's input is left.
  EXPECT_EQ(Rotulos().back(), "Função: Coleta_Rapida [F2]");
  tela->resize(520, 420);
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS"))
    tela->grab().save(QString(pasta) + "/grupos_macros_edita.png");
  // Read before the save, as the query below looks the group up by it. Abrir passed 0, so the
  // screen has taken a code of its own by now and the save keeps it.
  const int codigo = tela->CodigoMacro;
  tela->btnSalvar->click();
  ASSERT_TRUE(Fechou()) << caixas_.Textos().join("|").toStdString();
  const std::string c = std::to_string(codigo);
  EXPECT_EQ(Texto("SELECT DESCRICAO || '/' || CODIGO_OPERACAO || '/' || TIPO_MACRO || '/' || STATUS FROM "
                  "OPERACOESMACROS WHERE CODIGO = " +
                  c),
            "NOVO GRUPO/9521/MO/E");
  // COALESCE is needed because joining text with a NULL gives NULL for the whole line; -1
  // therefore means no position. Sorting by TIPOMACRO gives FG, FN, IN: the new function is at 1
  // and the two fixed ones have none.
  EXPECT_EQ(Texto("SELECT TIPOMACRO || ':' || DESCRICAO || ':' || TECLAATALHO || ':' || COALESCE(POSICAO, -1) FROM "
                  "OPERACOESMACROS_FUNCOES WHERE CODIGOOPERACOESMACROS = " +
                  c + " ORDER BY TIPOMACRO"),
            "FG:Coleta_Rapida:9502:1,FN:Principal:9501:-1,IN:Principal:9501:-1");
}

TEST_F(GruposMacros, AtalhoRepetidoImpedeAGravacao) {
  ASSERT_NO_FATAL_FAILURE(Abrir(0, 0));
  tela->edtDescricao->setText("REPETIDO");
  // Both additions are accepted although they share F2: the check is made for the group as a
  // whole, at the save.
  NovaFuncao("A", "F2");
  NovaFuncao("B", "F2");
  tela->btnSalvar->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas_.Textos().isEmpty(); }));
  EXPECT_EQ(caixas_.Textos().back().toStdString(),
            "ATENÇÃO: O atalho F2 da função B está associado em outra função, e deve ser substituído por outro.");
  EXPECT_TRUE(tela->isVisible());
  // The later of the two functions is the one reported, and its node is selected so the user lands
  // on what must change. The count below proves that the refusal came before the group was stored.
  EXPECT_EQ(tela->NoSelecionado(), Folha("B"));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM OPERACOESMACROS WHERE DESCRICAO = 'REPETIDO'"), "0");
}

TEST_F(GruposMacros, SubcampoDeSubcampoGuardaAFuncaoDoTopo) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9531, 1));
  // Labels come depth first: everything under value 1 is listed before value 2, and PAUSA follows
  // the complete branch of COLETA.
  EXPECT_EQ(Rotulos(), (QStringList{"Principal [F1]", "Funções", "FUNÇÃO DE INICIALIZAÇÃO",
                                    "Função: COLETA DE RESIDUO [F2]", "CAMPO: PESO [INTEGER - 999]",
                                    "VALOR VÁLIDO: [1] CHEIO", "CAMPO: LOCAL [VARCHAR - XX]", "VALOR VÁLIDO: [A] PATIO",
                                    "CAMPO: OBS [VARCHAR - ]", "VALOR VÁLIDO: [2] VAZIO", "Função: PAUSA [F3]"}));
  // A sub-field under the value of a sub-field, with its default and foreign key.
  preencher = [](QDialog& d) {
    // The cast to a reference throws if another kind of dialog arrives, so a wrong menu action
    // fails the test instead of filling the wrong form.
    auto& p = dynamic_cast<TfrmParametrosMacros&>(d);
    EXPECT_EQ(p.windowTitle(), "Subgrupos");
    p.btnProximoClick();
    p.edtDescricao->setText("NIVEL");
    p.cbTipo->setCurrentIndex(1);
    p.edtMascara->setText("99");
    p.edtValorDefault->setText("7");
    p.edtChaveEstrangeira->setText("NV");
    return true;
  };
  tela->Selecionar(cliente::macros::Localizar(tela->Folhas, "VV", 9583));
  tela->miInserirSubGrupoClick();
  tela->btnSalvar->click();
  ASSERT_TRUE(Fechou()) << caixas_.Textos().join("|").toStdString();
  // The function stored is 9542, at the top of the branch, while the direct parent is value 9583.
  // The position is 1 because OBS already holds 0 under that same value.
  EXPECT_EQ(Texto("SELECT CODIGOMACROFUNCOES || '/' || CODIGOVALORVALIDO || '/' || VALORDEFAULT || '/' || "
                  "CHAVE_ESTRANGEIRA || '/' || POSICAO FROM OPERACOESMACROS_PARAMETROS WHERE CODIGOMACRO = 9531 AND "
                  "DESCRICAO = 'NIVEL'"),
            "9542/9583/7/NV/1");
}

TEST_F(GruposMacros, ExcluirCampoMarcaValoresESubcampos) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9531, 1));
  // Queued beforehand, as the confirmation box appears during miExcluirClick itself.
  caixas_.Acrescentar("&Sim");
  tela->Selecionar(Folha("PESO"));
  tela->miExcluirClick();
  // OBS is two values below PESO, so its absence shows that the leaves go down to the deepest
  // level.
  EXPECT_EQ(Folha("OBS"), nullptr);
  // Without Control nothing moves; the root and the initialization ignore Delete.
  tela->Selecionar(cliente::macros::Localizar(tela->Folhas, "PI", 9541));
  EXPECT_FALSE(tela->pmMacrosPopup() && tela->miExcluir->isVisible());
  tela->btnSalvar->click();
  ASSERT_TRUE(Fechou()) << caixas_.Textos().join("|").toStdString();
  // The deletion marks rows with T and leaves them in the table: three fields and three values,
  // all of PESO's branch. Sorting is done in the inner select because LIST promises no order of
  // its own.
  EXPECT_EQ(Texto("SELECT LIST(CODIGO || APAGADO) FROM (SELECT CODIGO, APAGADO FROM OPERACOESMACROS_PARAMETROS WHERE "
                  "CODIGOMACRO = 9531 UNION ALL SELECT CODIGO, APAGADO FROM OPERACOESMACROS_VLRVALIDO WHERE "
                  "CODIGOMACRO = 9531 ORDER BY 1)"),
            "9571T,9572T,9573T,9581T,9582T,9583T");
}

TEST_F(GruposMacros, PadraoForaDosValoresRecusadoEArrastoComControl) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9531, 1));
  int rodadas = 0;
  // 5 against the values 1 and 2: refused, the edit starts again; then cancelled.
  std::function<bool(QDialog&)> padrao = [&](QDialog& d) {
    auto& p = dynamic_cast<TfrmParametrosMacros&>(d);
    // The second round is the editor opening the dialog again after the refusal. Returning false
    // cancels it; another 5 would be refused again and the loop would not end.
    if (++rodadas > 1) return false;
    p.btnProximoClick();
    p.edtValorDefault->setText("5");
    // Arms the same filler for the next round. This works because Responder has already cleared
    // the member before calling it.
    preencher = padrao;
    return true;
  };
  preencher = padrao;
  tela->Selecionar(Folha("PESO"));
  tela->miEditarClick();
  EXPECT_EQ(rodadas, 2);
  EXPECT_TRUE(caixas_.Textos().contains("Valor Default não condiz com os valores válidos possíveis!"))
      << caixas_.Textos().join("|").toStdString();
  // The refused 5 must not have reached the leaf, which keeps the empty default it was inserted
  // with.
  EXPECT_EQ(Folha("PESO")->ValorDefault, "");
  // Dragging PAUSA onto COLETA: refused without Control, then both positions rewritten.
  TFolha* pausa = Folha("PAUSA");
  TFolha* coleta = Folha("COLETA DE RESIDUO");
  EXPECT_FALSE(tela->MoverNo(pausa, coleta));
  tela->CtrlPressionado = true;
  // Control alone is not enough: a function can't be dropped on a field, so this is refused with
  // the flag set.
  EXPECT_FALSE(tela->MoverNo(pausa, Folha("PESO")));
  EXPECT_TRUE(tela->MoverNo(pausa, coleta));
  tela->CtrlPressionado = false;
  // Index 3 is the first place after the three fixed labels, where COLETA stood before.
  EXPECT_EQ(Rotulos()[3], "Função: PAUSA [F3]");
  tela->btnSalvar->click();
  ASSERT_TRUE(Fechou()) << caixas_.Textos().join("|").toStdString();
  // The move renumbers both functions: PAUSA (9543) goes from 2 to 1 and COLETA (9542) from 1 to
  // 2. Rewriting the dragged one alone would leave two functions at 1.
  EXPECT_EQ(Texto("SELECT LIST(CODIGO || ':' || POSICAO) FROM (SELECT CODIGO, POSICAO FROM OPERACOESMACROS_FUNCOES "
                  "WHERE CODIGO IN (9542, 9543) ORDER BY CODIGO)"),
            "9542:2,9543:1");
}

TEST_F(GruposMacros, MascarasDecimaisETamanhoMinimo) {
  // The dialog stands alone, without an editor or a group, since the mask checks depend on its own
  // inputs.
  TfrmParametrosMacros d(nullptr, *dm, false);
  d.btnProximoClick();
  d.edtDescricao->setText("PESO");
  d.cbTipo->setCurrentIndex(2);
  struct Caso {
    const char* mascara;
    const char* mensagem;
  };
  // A null message marks the accepted mask. "99," has no digit after the comma and "99,9" has one;
  // both break the rule of two and give the same text. "99,99" meets every rule.
  const Caso casos[] = {
      {"9999", "O campo \"Máscara\" deve ser decimal"},
      {"99,9,9", "O campo \"Máscara\" deve conter apenas uma vírgula"},
      {",99", "O campo Máscara deve conter pelo menos um número antes da vírgula"},
      {"99,", "O campo Máscara deve conter pelo menos dois números depois da vírgula"},
      {"99,9", "O campo Máscara deve conter pelo menos dois números depois da vírgula"},
      {"99,99", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mascara);
    // One dialog serves all the cases, so its result is put back first; an Accepted seen below can
    // then come from this mask alone.
    d.setResult(QDialog::Rejected);
    // The wait is for one box more than before. Checking the last text directly could pass on the
    // previous case's box, as two neighbouring cases expect the same message.
    const int antes = static_cast<int>(caixas_.Textos().size());
    d.edtMascara->setText(c.mascara);
    d.actGravarExecute();
    if (c.mensagem) {
      ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > antes; }));
      EXPECT_EQ(caixas_.Textos().back().toStdString(), c.mensagem);
      EXPECT_EQ(d.result(), QDialog::Rejected);
    } else {
      EXPECT_EQ(d.result(), QDialog::Accepted);
    }
  }
  // A spin box brings a value below its minimum up to it, so 0 becomes 1.
  d.spnTamanhoMinimo->setValue(0);
  EXPECT_EQ(d.spnTamanhoMinimo->value(), 1);
}

TEST_F(GruposMacros, LigacoesDeValorNovoEsperamOGrupo) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9531, 1));
  // A new value of PESO blocking PAUSA and with a script; then the group is cancelled.
  preencher = [](QDialog& d) {
    auto& v = dynamic_cast<TfrmValorValidoParametrosMacros&>(d);
    v.edtIdentificador->setText("1234");  // the field's mask takes three characters
    v.edtDescricao->setText("NOVO");
    // The function is found by name, since its row in the list depends on the order in which the
    // list is filled.
    for (int i = 0; i < v.Bloqueios->grdDisponiveis->count(); ++i)
      if (v.Bloqueios->grdDisponiveis->item(i)->text() == "PAUSA") v.Bloqueios->grdDisponiveis->setCurrentRow(i);
    v.Bloqueios->btnSelecionarClick();
    // Replaces the choice of a status, which AdicionarScript would otherwise ask for; the lambda
    // must be in place before that call.
    v.EscolherStatus = [](int) { return -1; };
    v.AdicionarScript();
    // PESO's mask is 999, so the fourth digit of 1234 is dropped.
    EXPECT_EQ(v.edtIdentificador->text(), "123");
    return true;
  };
  tela->Selecionar(Folha("PESO"));
  tela->miInserirValorValidoClick();
  ASSERT_NE(Folha("NOVO"), nullptr);
  // The node has its code as soon as the dialog is confirmed. It is copied now because the leaf
  // can't be relied on after the cancel, and the three counts below look for rows with this code.
  const std::string valor = std::to_string(Folha("NOVO")->Codigo);
  tela->btnCancelar->click();
  ASSERT_TRUE(Fechou());
  // The value's dialog was confirmed with its link and script, yet cancelling the group leaves no
  // row in any of the three tables. Had the links been written at the dialog's OK, they would
  // remain here naming a value that does not exist.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM OPERACOESMACROS_VISIBILIDADE WHERE CODIGOMACROS_VLRVALIDO = " + valor), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM OPERACOESMACROS_SCRIPS WHERE CODIGOMACROS_VALORVALIDO = " + valor), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM OPERACOESMACROS_VLRVALIDO WHERE CODIGO = " + valor), "0");
  // Saved with the group, the links come along.
  delete tela.data();
  ASSERT_NO_FATAL_FAILURE(Abrir(9531, 1));
  preencher = [](QDialog& d) {
    auto& v = dynamic_cast<TfrmValorValidoParametrosMacros&>(d);
    v.edtIdentificador->setText("3");
    v.edtDescricao->setText("GUARDADO");
    // No row is picked first, unlike above: the list's own current function is taken, and which
    // one it is doesn't matter to the count of 1 below.
    v.Bloqueios->btnSelecionarClick();
    return true;
  };
  tela->Selecionar(Folha("PESO"));
  tela->miInserirValorValidoClick();
  const std::string guardado = std::to_string(Folha("GUARDADO")->Codigo);
  tela->btnSalvar->click();
  ASSERT_TRUE(Fechou()) << caixas_.Textos().join("|").toStdString();
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM OPERACOESMACROS_VISIBILIDADE WHERE CODIGOMACROS_VLRVALIDO = " + guardado), "1");
}

TEST_F(GruposMacros, TabelasSoDaEmpresaDaSessao) {
  // The alias rows decide what can be read: USUARIOS is registered for company 9502 and VEICULOS
  // for company 1, the one ADMIN logs in to. The query is given the table's name and no company,
  // so the company has to come from the session.
  tabelas::Tabela campos("Macros.Parametros.CamposTabela", dm->RemoteAdapterDB());
  campos.DefinirParametro("TABELA", tabelas::Valor("USUARIOS"));
  campos.Abrir();
  EXPECT_TRUE(campos.Vazia());  // another company's alias
  // Closed before the parameter changes, so that the next Abrir runs the query again with the new
  // name.
  campos.Fechar();
  campos.DefinirParametro("TABELA", tabelas::Valor("VEICULOS"));
  campos.Abrir();
  EXPECT_TRUE(campos.Localizar("NOME_COLUNA", {tabelas::Valor("PLACA")}));
  EXPECT_EQ(campos.ValorCampo("FIELD_TYPE").ComoTexto(), "VARCHAR");
  // A field naming the other company's alias is refused by the server; nothing is stored.
  ASSERT_NO_FATAL_FAILURE(Abrir(9531, 1));
  // The row is changed in the screen's table and not through the field dialog, whose choices might
  // not offer this alias. That way the refusal checked here is the server's.
  auto& p = tela->qryMacrosParametros();
  ASSERT_TRUE(p.Localizar("CODIGO", {tabelas::Valor(9571)}));
  p.Editar();
  p.DefinirValor("TABELA", tabelas::Valor(9512));
  p.DefinirValor("CAMPOTABELA", tabelas::Valor("SENHA"));
  // Gravar posts the change on the client; the refusal comes when btnSalvar sends the group.
  p.Gravar();
  tela->btnSalvar->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas_.Textos().isEmpty(); }));
  EXPECT_TRUE(tela->isVisible());
  // The field was inserted without a TABELA, so the untouched column is NULL and COALESCE shows it
  // as 0. Had the row been stored, 9512 would appear.
  EXPECT_EQ(Texto("SELECT COALESCE(TABELA, 0) FROM OPERACOESMACROS_PARAMETROS WHERE CODIGO = 9571"), "0");
}

TEST_F(GruposMacros, SelecaoSoDeFuncaoCampoOuValor) {
  selecao = true;
  ASSERT_NO_FATAL_FAILURE(Abrir(9531, 2));
  EXPECT_TRUE(tela->btnSelecionar->isVisible());
  EXPECT_FALSE(tela->btnSalvar->isVisible());
  EXPECT_FALSE(tela->pmMacrosPopup());  // no menu in view mode
  // The root, the functions heading and the initialization: the three leaves that are no function,
  // field or value of the user's.
  for (TFolha* f : {tela->Folhas[0].get(), tela->Folhas[1].get(), tela->Folhas[2].get()}) {
    SCOPED_TRACE(f->Tipo);
    // The same message comes three times, so the count shows that this click raised its own box.
    const int antes = static_cast<int>(caixas_.Textos().size());
    tela->Selecionar(f);
    tela->btnSelecionar->click();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > antes; }));
    EXPECT_EQ(caixas_.Textos().back().toStdString(), "Evento selecionado não é valido. Selecione outro evento");
    EXPECT_TRUE(tela->isVisible());
  }
  tela->Selecionar(cliente::macros::Localizar(tela->Folhas, "VV", 9582));
  tela->btnSelecionar->click();
  ASSERT_TRUE(Fechou());
  // The screen is hidden but not destroyed, so its caller can still read the result and the chosen
  // node, as done here.
  EXPECT_EQ(tela->result(), QDialog::Accepted);
  ASSERT_NE(tela->NoSelecionado(), nullptr);
  EXPECT_EQ(tela->NoSelecionado()->Tipo, "VV");
  EXPECT_EQ(tela->NoSelecionado()->Valor, "2");
  EXPECT_EQ(tela->NoSelecionado()->Descricao, "VAZIO");
}

TEST_F(GruposMacros, ScriptDeValorGuardadoComStatusSoDaEmpresa) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9531, 1));
  // A stored value: its script goes to the server at the dialog's OK, with the status chosen.
  for (int status : {9595, 9596}) {
    SCOPED_TRACE(status);
    preencher = [status](QDialog& d) {
      auto& v = dynamic_cast<TfrmValorValidoParametrosMacros&>(d);
      // The chooser receives the operation of the group being edited, and returns the status code
      // to store with the script.
      v.EscolherStatus = [status](int operacao) {
        EXPECT_EQ(operacao, 9521);
        return status;
      };
      // With no script left to offer there is nothing to add; the query at the end would then show
      // the missing row.
      if (v.grdScriptsDisponiveis->count() > 0) v.AdicionarScript();
      return true;
    };
    tela->Selecionar(cliente::macros::Localizar(tela->Folhas, "VV", 9581));
    tela->miEditarClick();
  }
  // Another company's status is refused by the server (the box says so); the own one is stored.
  EXPECT_FALSE(caixas_.Textos().isEmpty());
  EXPECT_EQ(Texto("SELECT LIST(CODIGOMACROS_SCRIPTS || ':' || CODIGO_STATUS) FROM OPERACOESMACROS_SCRIPS WHERE "
                  "CODIGOMACROS_VALORVALIDO = 9581"),
            "9505:9596");
}

// Adds the tab that lists an operation's groups to the rows, login and cleaning of GruposMacros.
// These tests don't open the editor through Abrir, so the inherited tela stays null; the tab has
// its own MostrarDialogo and does not pass through Responder.
class GruposMacrosAba : public GruposMacros {
protected:
  void AbrirAba() {
    aba = new cliente::TfrmMacrosBrowse(nullptr, *dm);
    aba->AbrirOperacao(9521);
    aba->show();
  }
  // The tab goes first, while the dm it was built on is still there.
  void TearDown() override {
    delete aba.data();
    GruposMacros::TearDown();
  }
  QPointer<cliente::TfrmMacrosBrowse> aba;
};
TESTE_CLI_COMPARTILHADA(GruposMacrosAba);

TEST_F(GruposMacrosAba, EnviarDuasOrdensPorVeiculoEVigencia) {
  // The operations read as the main window reads them at start: the session holds its vehicles.
  ASSERT_TRUE(dm->ServidorDB().GetOperacoes(0));
  AbrirAba();
  ASSERT_TRUE(aba->SelecionarMacro(9531));
  // The order of the tuple is the one std::get uses below: 0 the command's identifier, 1 the
  // expected response, 2 the group's text, 3 the parameters.
  std::vector<std::tuple<std::string, std::string, std::string, std::string>> enviados;
  aba->AoEnviarComando = [&](const tgr::TComandoDispositivo& k) {
    enviados.emplace_back(k.IdentificadorComando, k.RespostaComando, k.InformacaoAdicional, k.Parametros);
    EXPECT_EQ(k.CodigoDispositivo, 9552);
    EXPECT_EQ(k.CodigoVeiculo, 9551);
    EXPECT_EQ(k.NumeroSerie, "GRP9552");
    EXPECT_EQ(k.IdentificadorDispositivo, "10");
  };
  // Confirms the vehicle question with its text untouched and cancels any other dialog. The last
  // part of the test types a serial into this same dialog.
  aba->MostrarDialogo = [](QDialog& d) { return dynamic_cast<cliente::TfrmInformarDescricao*>(&d) != nullptr; };
  aba->btnEnviarClick();
  // Must be fatal, as the lines below index both entries.
  ASSERT_EQ(enviados.size(), 2u) << caixas_.Textos().join("|").toStdString();
  const auto dourado = std::filesystem::path(NORVALE_DADOS_GRUPOS_MACROS) / "grupo_macros_enviado.txt";
  // Binary mode on both sides keeps the line ends as they were sent; text mode could change them
  // on some platforms and the comparison would fail.
  std::ifstream arquivo(dourado, std::ios::binary);
  std::stringstream esperado;
  esperado << arquivo.rdbuf();
  // The expected text was read before this, so the run that rewrites the golden file still
  // compares with the old one. If the text has changed, that run fails and the next one passes.
  if (std::getenv("NORVALE_GRAVAR_DOURADOS")) std::ofstream(dourado, std::ios::binary) << std::get<2>(enviados[0]);
  EXPECT_EQ(std::get<2>(enviados[0]), esperado.str());
  EXPECT_EQ(std::get<0>(enviados[0]), "272");
  EXPECT_EQ(std::get<1>(enviados[0]), "EMC");
  // Built from the one parameter row of command 9561: scale 01:01, rounding T, two bytes, type N,
  // fixed value 0.
  EXPECT_EQ(std::get<3>(enviados[0]),
            "TempoTimeout=00:00\rTotalParametros=1\rESCALA=01:01\rARREDONDAMENTO=T\rTAMANHOBYTES=2\rTIPO_CAMPO=N\r"
            "VALOR=0\r");
  EXPECT_EQ(std::get<0>(enviados[1]), "285");
  EXPECT_EQ(std::get<1>(enviados[1]), "DIN");
  EXPECT_EQ(std::get<2>(enviados[1]), "");
  // The server took both, filed under the tracking unit for the keypad, the group text kept.
  EXPECT_EQ(Texto("SELECT LIST(IDENTIFICADOR_COMANDO || IDENTIFICADOR_DISPOSITIVO || RESPOSTACOMANDO) FROM (SELECT "
                  "IDENTIFICADOR_COMANDO, IDENTIFICADOR_DISPOSITIVO, RESPOSTACOMANDO FROM COMANDOS_DISPOSITIVOS WHERE "
                  "CODIGODISPOSITIVO = 9552 ORDER BY CODIGO)"),
            "27210EMC,28510DIN");
  // The query returns the group's text alone, so the second command, whose additional text is
  // empty, has added no text to the result.
  EXPECT_EQ(Texto("SELECT P.PARAMETROS FROM COMANDOS_PLANOVIAGEM P JOIN COMANDOS_DISPOSITIVOS C ON C.CODIGO = "
                  "P.CODIGOCOMANDODISPOSITIVO WHERE C.CODIGODISPOSITIVO = 9552"),
            esperado.str());
  // Sending puts 9531 in force (E to V) and takes 9532, in force until then, out of it (V to F).
  // Both rows are read, because changing one without the other would leave the operation with two
  // groups in force or none.
  EXPECT_EQ(Texto("SELECT LIST(CODIGO || STATUS) FROM (SELECT CODIGO, STATUS FROM OPERACOESMACROS WHERE CODIGO IN "
                  "(9531, 9532) ORDER BY CODIGO)"),
            "9531V,9532F");
  // A serial of no vehicle sends nothing.
  enviados.clear();
  // 9531 has just moved to V and is now on the second page, so SelecionarMacro would not find it
  // on the page of groups in edition.
  aba->tcStatus->setCurrentIndex(1);
  ASSERT_TRUE(aba->SelecionarMacro(9531));
  aba->MostrarDialogo = [](QDialog& d) {
    auto* s = dynamic_cast<cliente::TfrmInformarDescricao*>(&d);
    if (s) s->edtDescricao->setText("nenhum");
    return s != nullptr;
  };
  aba->btnEnviarClick();
  EXPECT_TRUE(enviados.empty());
}

// "Cadastrar Status" makes the operation's status list once and shows it again (without the
// technology, which only the Macros II tab hands on).
TEST_F(GruposMacrosAba, CadastrarStatusUmaListaDaOperacao) {
  // The first click makes the list and the second must bring back the same object, so the pointer
  // is kept and compared. The window is hidden in between, not deleted.
  AbrirAba();
  aba->btnCadastrarStatus->click();
  auto* lista = aba->StatusSetores();
  ASSERT_TRUE(lista);
  EXPECT_TRUE(lista->isVisible());
  EXPECT_EQ(lista->CodigoOperacao, 9521);
  EXPECT_EQ(lista->CodigoTecnologia, 0);
  QStringList nomes;
  auto& t = lista->tblLista();
  for (t.Primeiro(); !t.Eof(); t.Proximo()) nomes << QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto());
  // ALHEIO is a status of operation 9522, so its absence shows that the list follows
  // CodigoOperacao.
  EXPECT_EQ(nomes, QStringList{"CHEGADA"});
  lista->hide();
  aba->btnCadastrarStatus->click();
  EXPECT_EQ(aba->StatusSetores(), lista);
  EXPECT_TRUE(lista->isVisible());
}

TEST_F(GruposMacrosAba, PaginasDeStatusBuscaNoServidorEApagar) {
  AbrirAba();
  // Walks the tab's table from the first row at every call, so each check sees what the last
  // filter left. The cursor ends past the last row; select a group again before acting on one.
  auto linhas = [&] {
    std::vector<std::string> r;
    auto& t = aba->qryOperacoesMacros();
    for (t.Primeiro(); !t.Eof(); t.Proximo()) r.push_back(t.ValorCampo("DESCRICAO").ComoTexto());
    return r;
  };
  EXPECT_EQ(linhas(), std::vector<std::string>{"COLETAS"});
  aba->tcStatus->setCurrentIndex(1);
  EXPECT_EQ(linhas(), std::vector<std::string>{"ANTIGO"});
  // A group in force can't be edited, so the button is off on this page.
  EXPECT_FALSE(aba->btnEditar->isEnabled());
  aba->tcStatus->setCurrentIndex(2);
  // No group is inserted with status F, so the third page starts empty.
  EXPECT_TRUE(linhas().empty());
  aba->tcStatus->setCurrentIndex(0);
  // The search word goes to the server as a value; a quote in it is only text.
  aba->actBuscaMacroExecute();
  EXPECT_TRUE(aba->pnBusca->isVisible());
  aba->edtProcurarMacro->setText("ANT' OR ''='");
  aba->btProcurarMacroClick();
  EXPECT_TRUE(linhas().empty());
  // Part of the name is enough: COLE finds COLETAS.
  aba->edtProcurarMacro->setText("COLE");
  aba->btProcurarMacroClick();
  EXPECT_EQ(linhas(), std::vector<std::string>{"COLETAS"});
  // Hiding the search drops every filter, the status's too.
  aba->actBuscaMacroExecute();
  EXPECT_FALSE(aba->pnBusca->isVisible());
  // Both groups of operation 9521 appear whatever their status, while ALHEIO, of operation 9522,
  // stays out: the operation is no search filter and remains.
  EXPECT_EQ(linhas(), (std::vector<std::string>{"ANTIGO", "COLETAS"}));
  ASSERT_TRUE(aba->SelecionarMacro(9532));
  caixas_.Acrescentar("&Sim");
  aba->actApagarMacroExecute();
  EXPECT_TRUE(caixas_.Textos().contains("Deseja excluir o registro?"));
  // The row stays in the table with APAGADO set to T, and the list below leaves it out.
  EXPECT_EQ(Texto("SELECT APAGADO FROM OPERACOESMACROS WHERE CODIGO = 9532"), "T");
  EXPECT_EQ(linhas(), std::vector<std::string>{"COLETAS"});
}

TEST_F(GruposMacrosAba, ClonarSoDaEmpresaComAsDuasMensagens) {
  AbrirAba();
  int vezes = 0;
  // One filler goes through the two refusals and the success in the same dialog. A refusal leaves
  // the dialog's result at Rejected and lets the input be corrected, so the checks can follow one
  // another.
  aba->MostrarDialogo = [&](QDialog& d) {
    auto& c = dynamic_cast<cliente::TfrmClonagemMacros&>(d);
    // The other company's group is not offered.
    EXPECT_EQ(c.cmbMacros->findText("ALHEIO"), -1);
    EXPECT_EQ(c.cmbMacros->itemText(0), "--Escolha--");
    if (++vezes == 1) {
      c.btnClonarClick();
      EXPECT_EQ(c.result(), QDialog::Rejected);
    }
    c.cmbMacros->setCurrentIndex(c.cmbMacros->findText("COLETAS"));
    // A name made of blanks counts as missing.
    c.edtNovaMacro->setText("   ");
    c.btnClonarClick();
    EXPECT_EQ(c.result(), QDialog::Rejected);
    c.edtNovaMacro->setText("COPIA");
    c.btnClonarClick();
    return c.result() == QDialog::Accepted;
  };
  aba->btnClonarClick();
  // The two lines in one box (the box shows the CR as a line break).
  ASSERT_TRUE(teste_cliente::Aguardar([&] {
    // The box's start and end are compared and not the whole text, since the line break between
    // the two sentences is shown differently from how it was sent.
    for (const QString& t : caixas_.Textos())
      if (t.startsWith("Clonagem da macro concluída com sucesso.") &&
          t.endsWith("ATENÇÃO, OS SCRIPTS DEVEM SER ASSOCIADOS MANUALMENTE."))
        return true;
    return false;
  })) << caixas_.Textos().join("|").toStdString();
  EXPECT_TRUE(caixas_.Textos().contains("Escolha a macro de origem."));
  EXPECT_TRUE(caixas_.Textos().contains("Informe o nome da macro destino"));
  // The four functions of COLETAS: IN, the two FG and FN.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM OPERACOESMACROS_FUNCOES F JOIN OPERACOESMACROS M ON M.CODIGO = "
                  "F.CODIGOOPERACOESMACROS WHERE M.DESCRICAO = 'COPIA' AND M.CODIGO_OPERACAO = 9521"),
            "4");
}

TEST_F(GruposMacros, SimuladorMenuCampoInvalidoEMemo) {
  // Both changes to the group come before the simulator is shown, so that they are in what it
  // loads. The added field belongs to the initial function and has no valid values, which lets the
  // test cover free typing before it reaches PESO.
  Executar("UPDATE OPERACOESMACROS_FUNCOES SET DESCRICAO = 'INICIO DA JORNADA 01' WHERE CODIGO = 9541");
  Executar(
      "INSERT INTO OPERACOESMACROS_PARAMETROS (CODIGO, CODIGOMACRO, CODIGOMACROFUNCOES, TIPO, MASCARA, DESCRICAO, "
      "POSICAO, APAGADO) VALUES (9574, 9531, 9541, 'INTEGER', '9999', 'KM', 0, 'F')");
  // Lives on the stack, so it is destroyed at the end of the test, before TearDown clears the rows
  // and the session.
  cliente::TfrmSimuladorMacros s(nullptr, *dm);
  s.CodigoMacro = "9531";
  s.show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !s.Caminho().empty(); }));
  // 20 characters: the first 15 and "…" (with the menu mark, 16 of the text).
  EXPECT_EQ(s.lbCima->text(), ">INICIO DA JORN…");
  s.actEnterExecute();  // the initial function's field KM, with no valid values: any text
  EXPECT_EQ(s.lbCima->text(), "KM");
  // The mask 9999 accepts four digits, so 56 is dropped.
  QTest::keyClicks(s.edtValor, "123456");
  EXPECT_EQ(s.edtValor->text(), "1234");
  s.actEnterExecute();
  EXPECT_EQ(s.Memo->toPlainText(), " - KM: 1234 ");
  // The initial function's blocks make the menu: COLETA, then PAUSA below it.
  EXPECT_EQ(s.lbCima->text(), ">COLETA DE RESI…");
  EXPECT_EQ(s.lbBaixo->text(), " PAUSA");
  // Down to the last function: the one above on top, the current one marked below; Up again.
  s.actBaixoExecute();
  EXPECT_EQ(s.lbCima->text(), " COLETA DE RESI…");
  EXPECT_EQ(s.lbBaixo->text(), ">PAUSA");
  s.actCimaExecute();
  EXPECT_EQ(s.lbCima->text(), ">COLETA DE RESI…");
  EXPECT_EQ(s.lbBaixo->text(), " PAUSA");
  s.actEnterExecute();
  EXPECT_EQ(s.lbCima->text(), "PESO");
  // The lower line shows what is typed between brackets, and after them the description of the
  // matching valid value. Nothing is typed yet, so the brackets are empty.
  EXPECT_EQ(s.lbBaixo->text(), "[]");
  QTest::keyClicks(s.edtValor, "7");
  EXPECT_EQ(s.lbBaixo->text(), "[7]");
  s.actEnterExecute();
  // 7 is neither 1 nor 2. While typing, no description simply follows the brackets; Enter then
  // marks the answer and stays on the field. The second Enter clears the input without moving on,
  // so a new answer can be typed.
  EXPECT_EQ(s.lbBaixo->text(), "[7]INVÁLIDO");
  s.actEnterExecute();
  EXPECT_EQ(s.lbBaixo->text(), "[]");
  EXPECT_EQ(s.edtValor->text(), "");
  QTest::keyClicks(s.edtValor, "2");
  // The description shows as soon as the text matches a value, before Enter.
  EXPECT_EQ(s.lbBaixo->text(), "[2]VAZIO");
  s.actEnterExecute();
  // PESO has valid values, so its line ends with the description, VAZIO; KM had none and ends with
  // a blank. The refused 7 left no line.
  EXPECT_EQ(s.Memo->toPlainText(), " - KM: 1234 \n - PESO: 2 VAZIO");
  // The value 2 blocks COLETA: the menu holds it alone.
  EXPECT_EQ(s.lbCima->text(), ">COLETA DE RESI…");
  EXPECT_EQ(s.grdFuncoes->count(), 1);
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) s.grab().save(QString(pasta) + "/simulador_macros.png");
}

// Escape typed on the keypad goes back to the menu of the path's first function and leaves the
// simulator open (the form's own cancel has no key here); the answers already given stay.
TEST_F(GruposMacros, EscapeVoltaAoMenuDaPrimeiraFuncao) {
  cliente::TfrmSimuladorMacros s(nullptr, *dm);
  s.CodigoMacro = "9531";
  s.show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !s.Caminho().empty(); }));
  s.actEnterExecute();  // past the initial function: the menu of COLETA and PAUSA
  ASSERT_EQ(s.lbCima->text(), ">COLETA DE RESI…");
  s.actEnterExecute();  // COLETA's field PESO
  ASSERT_EQ(s.lbCima->text(), "PESO");
  QTest::keyClicks(s.edtValor, "1");
  s.actEnterExecute();  // value 1 (CHEIO): its sub-field LOCAL next
  ASSERT_EQ(s.lbCima->text(), "LOCAL");
  // Copies taken before Escape, to compare with the state after it.
  const auto pendente = s.LinhaPendente();
  const auto caminho = s.Caminho();
  // Looks for the first step of the path with Tipo 1, the one Escape should return to. The
  // assertion below guards the indexing in case the path has none.
  size_t primeira = 0;
  while (primeira < caminho.size() && caminho[primeira].Tipo != 1) ++primeira;
  ASSERT_LT(primeira, caminho.size());
  // Typed but not confirmed, so Escape must discard it; the empty input checked below shows that.
  QTest::keyClicks(s.edtValor, "X");
  QTest::keyClick(s.edtValor, Qt::Key_Escape);
  EXPECT_TRUE(s.isVisible());
  // The path is cut just after that step: its steps up to there stay and the ones for PESO and
  // LOCAL go.
  ASSERT_EQ(s.Caminho().size(), primeira + 1);
  EXPECT_EQ(s.Caminho().back().Codigo, caminho[primeira].Codigo);
  EXPECT_EQ(s.edtValor->text(), "");
  EXPECT_TRUE(s.lbCima->text().startsWith(">")) << s.lbCima->text().toStdString();
  // The answer already given to PESO is kept in the pending line; going back to the menu does not
  // undo it.
  EXPECT_EQ(s.LinhaPendente(), pendente);
}

}  // namespace
