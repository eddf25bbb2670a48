// The permission editor of a user type against a real PonteCliente (demo seed, loopback, Qt
// offscreen): the menu tree read from the server, an inclusion that brings the item's ancestors,
// an exclusion followed by an inclusion sent in that order, the PERMISSOES rows and the one audit
// row; the audit row listing only what the server carried out; a plain user's calls refused and
// told; the operating company's administrator reading and changing another company's type in the
// general type editor, another company's administrator still kept to his own company's types.
#include <gtest/gtest.h>

#include "cliente/administracao/unFrmPermissao.h"
#include "cliente/administracao/unTipoUsuarioEdita.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::TFrmPermissao;

// The suite's menu tree (suporte_nucleo.h): 9000 Menu > 9001 Lista > 9003 Alterar > 9004
// Alterar placa; 9000 > 9007 Sem filhos. A company type of level 5 that holds 9007.
class Permissao : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_permissao"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    // What the tests change on the process's one server, as PrepararBanco left it: the menu
    // tree, the type's permissions and the audit rows.
    auto lote = teste_cli::ComandosBancoComum();
    lote.push_back("DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 9500");
    for (auto& c : Comandos()) lote.push_back(std::move(c));
    teste_cli::ExecutarLote(texto, lote);
  }
  std::vector<std::string> Comandos() const {
    std::vector<std::string> r;
    r.push_back(
        "UPDATE OR INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) "
        "VALUES (9500, 'CONSULTA PERMISSOES', 5, 1, 'F') MATCHING (CODIGO)");
    r.push_back(
        "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (9500, 9007) "
        "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)");
    // The operator may open the company types' screen (tag 13), not change permissions.
    r.push_back(
        "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (2, 13) "
        "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)");
    r.push_back("DELETE FROM LOGS_SISTEMA");
    return r;
  }
  void PrepararBanco() override { teste_cli::ExecutarLote(texto, Comandos()); }
  void TearDown() override {
    editor.reset();
    Nucleo::TearDown();
  }

  void Abrir(int tipo) {
    editor = std::make_unique<TFrmPermissao>(nullptr, *dm);
    editor->DefinirTipoUsuario(tipo);
    editor->AbrirPermissoes();
    editor->FormShow();
    editor->show();
    ASSERT_FALSE(editor->DTClientTree1->Raizes().empty());
  }
  void IrPara(int codigo) {
    ASSERT_TRUE(editor->CDTMenu().Localizar("CODIGO", {codigo}));
    editor->dsTree().Verificar();
    ASSERT_EQ(editor->DTClientTree1->NoFocado()->Item->Chave, std::to_string(codigo));
  }
  std::vector<std::pair<int, bool>> Pendentes() const {
    std::vector<std::pair<int, bool>> r;
    for (const auto& p : editor->Pendentes()) r.emplace_back(p.Codigo, p.Inclusao);
    return r;
  }
  std::string Mantidos(int tipo) {
    return Texto(fmt::format("SELECT CODIGOPERFIL FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = {} ORDER BY 1", tipo));
  }
  std::string Logs() {
    return Texto(
        "SELECT CODIGOUSUARIO || '|' || LOGICALNAME || '|' || TIPO || '|' || ALTERACOES FROM LOGS_SISTEMA "
        "WHERE LOGICALNAME STARTING WITH 'Permissao.' ORDER BY CODIGO");
  }

  std::unique_ptr<TFrmPermissao> editor;
};
TESTE_CLI_COMPARTILHADA(Permissao);

TEST_F(Permissao, InclusaoTrazOsAncestraisEGravaUmaLinhaDeAuditoria) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Abrir(9500));
  EXPECT_TRUE(editor->Mantem(9007));
  EXPECT_FALSE(editor->Mantem(9000));

  // The item first, then its parent, grandparent and the top.
  ASSERT_NO_FATAL_FAILURE(IrPara(9004));
  editor->actIncluirPermissaoExecute();
  EXPECT_EQ(Pendentes(), (std::vector<std::pair<int, bool>>{{9004, true}, {9003, true}, {9001, true}, {9000, true}}));
  // Including it again changes nothing; excluding a middle item leaves its children held.
  editor->actIncluirPermissaoExecute();
  ASSERT_NO_FATAL_FAILURE(IrPara(9001));
  editor->actExcluirPermissaoExecute();
  EXPECT_FALSE(editor->Mantem(9001));
  EXPECT_TRUE(editor->Mantem(9004));
  editor->actIncluirPermissaoExecute();
  EXPECT_EQ(Pendentes().size(), 6u);
  EXPECT_EQ(Pendentes()[4], std::make_pair(9001, false));
  EXPECT_EQ(Pendentes()[5], std::make_pair(9001, true));
  // Held items are painted bold.
  const QModelIndex i = editor->DTClientTree1->IndiceDoNo(editor->DTClientTree1->NoDaChave("9004"));
  EXPECT_TRUE(editor->DTClientTree1->model()->data(i, Qt::FontRole).value<QFont>().bold());

  editor->actGravarExecute();
  EXPECT_EQ(Mantidos(9500), "9000,9001,9003,9004,9007");
  // One row: the last change's kind, one line per change.
  EXPECT_EQ(Logs(),
            "1|Permissao.Insert|I|CODIGOPERFIL ---  --- 9004\nCODIGOPERFIL ---  --- 9003\nCODIGOPERFIL ---  --- 9001\n"
            "CODIGOPERFIL ---  --- 9000\nCODIGOPERFIL --- 9001 --- \nCODIGOPERFIL ---  --- 9001\n");
}

TEST_F(Permissao, AuditoriaListaSoOQueOServidorFez) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Abrir(9500));
  // Behind the screen's back: 9001 granted, 9007 taken away.
  Executar("INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (9500, 9001)");
  Executar("DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 9500 AND CODIGOPERFIL = 9007");
  ASSERT_NO_FATAL_FAILURE(IrPara(9003));
  editor->actIncluirPermissaoExecute();  // 9003, 9001 (the server already holds it), 9000
  ASSERT_NO_FATAL_FAILURE(IrPara(9007));
  editor->actExcluirPermissaoExecute();  // nothing left to take away on the server
  EXPECT_EQ(Pendentes().size(), 4u);

  editor->actGravarExecute();
  EXPECT_EQ(Mantidos(9500), "9000,9001,9003");
  EXPECT_EQ(Logs(), "1|Permissao.Insert|I|CODIGOPERFIL ---  --- 9003\nCODIGOPERFIL ---  --- 9000\n");
  ASSERT_EQ(editor->Aceitas().size(), 2u);
  // The screen shows what the server holds.
  EXPECT_TRUE(editor->Mantem(9001));
  EXPECT_FALSE(editor->Mantem(9007));
}

TEST_F(Permissao, ChamadasDoOperadorRecusadasSemAuditoria) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  ASSERT_NO_FATAL_FAILURE(Abrir(2));
  const std::string antes = Mantidos(2);
  ASSERT_NO_FATAL_FAILURE(IrPara(9006));
  editor->actIncluirPermissaoExecute();
  EXPECT_EQ(Pendentes(), (std::vector<std::pair<int, bool>>{{9006, true}}));
  {
    // The type's editor closes after the save: a change refused must not pass for saved.
    teste_cliente::TRespondedor r;
    editor->actGravarExecute();
    EXPECT_EQ(r.Textos(), QStringList{"Não foi possível efetuar 1 de 1 alterações de permissão."});
  }
  EXPECT_EQ(Mantidos(2), antes);
  EXPECT_EQ(Logs(), "");
  EXPECT_TRUE(editor->Aceitas().empty());
  EXPECT_FALSE(editor->Mantem(9006));
}

// The demonstration as a run sets it up: NORVALE (4000) is the operating company. Its server of
// its own, since the shared one's operating company is the demonstration company and the rights
// read that setting when the server starts.
class PermissaoEmpresaOperadora : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_permissao_operadora"; }
  void PrepararBanco() override {
    NomearEmpresaOperadora(4000);
    // A NORVALE type of level 5 holding 9007.
    Executar(
        "UPDATE OR INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) "
        "VALUES (9520, 'CONSULTA NORVALE', 5, 4000, 'F') MATCHING (CODIGO)");
    Executar("INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (9520, 9007)");
    Executar("DELETE FROM LOGS_SISTEMA");
  }
  void TearDown() override {
    Nucleo::TearDown();
    // The program folder is the process's: back to the shared server's, for the suites after.
    if (teste_cli::PonteCompartilhada::Do().Servidor())
      plataforma::config::DefinirPastaPrograma(teste_cli::PonteCompartilhada::Do().PastaServidor());
  }
  std::string Mantidos(int tipo) {
    return Texto(fmt::format(
        "SELECT CODIGOPERFIL FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = {} AND CODIGOPERFIL >= 9000 ORDER BY 1", tipo));
  }
  std::string Logs() {
    return Texto(
        "SELECT CODIGOUSUARIO || '|' || LOGICALNAME || '|' || TIPO || '|' || ALTERACOES FROM LOGS_SISTEMA "
        "WHERE LOGICALNAME STARTING WITH 'Permissao.' ORDER BY CODIGO");
  }
  static void IrPara(TFrmPermissao& p, int codigo) {
    ASSERT_TRUE(p.CDTMenu().Localizar("CODIGO", {codigo}));
    p.dsTree().Verificar();
    ASSERT_EQ(p.DTClientTree1->NoFocado()->Item->Chave, std::to_string(codigo));
  }
  // The node's check mark as the tree shows it (-1: none shown), the node opened first (the tree
  // makes a node's children when it opens).
  static int Marca(TFrmPermissao& p, int codigo) {
    IrPara(p, codigo);
    const QModelIndex i = p.DTClientTree1->IndiceDoNo(p.DTClientTree1->NoDaChave(std::to_string(codigo)));
    const QVariant v = p.DTClientTree1->model()->data(i, Qt::CheckStateRole);
    return i.isValid() && v.isValid() ? v.toInt() : -1;
  }
};

// Sistema > Tipos Usuários as ADMNORVALE: DEMO's OPERADOR (type 2) shows the items it holds
// marked, and an inclusion and an exclusion reach the server.
TEST_F(PermissaoEmpresaOperadora, AdministradorDaOperadoraLeEAlteraTipoDeOutraEmpresa) {
  ASSERT_TRUE(EntrarComo("ADMNORVALE", teste_cli::kSenha, "NORVALE"));
  ASSERT_EQ(Mantidos(2), "9000,9001,9002,9003,9004,9005,9007");
  cliente::TfrmTipoUsuarioEdita e(nullptr, *dm, 2, 1);
  e.FormShow();
  EXPECT_EQ(e.edtTipoUsuario->text(), "OPERADOR");
  TFrmPermissao& p = *e.FrmPermissao();
  for (int c : teste_cli::kPerfisComuns) {
    EXPECT_TRUE(p.Mantem(c)) << c;
    EXPECT_EQ(Marca(p, c), Qt::Checked) << c;
  }
  EXPECT_FALSE(p.Mantem(9006));
  EXPECT_EQ(Marca(p, 9006), Qt::Unchecked);

  ASSERT_NO_FATAL_FAILURE(IrPara(p, 9006));
  p.actIncluirPermissaoExecute();
  ASSERT_NO_FATAL_FAILURE(IrPara(p, 9005));
  p.actExcluirPermissaoExecute();
  {
    teste_cliente::TRespondedor r;
    e.btnSalvarClick();
    EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  }
  EXPECT_EQ(Mantidos(2), "9000,9001,9002,9003,9004,9006,9007");
  EXPECT_EQ(Logs(), "4000|Permissao.Delete|E|CODIGOPERFIL ---  --- 9006\nCODIGOPERFIL --- 9005 --- \n");
}

// A type made in the general editor belongs to no company: its items are kept all the same.
TEST_F(PermissaoEmpresaOperadora, TipoGeralNovoGuardaSuasPermissoes) {
  ASSERT_TRUE(EntrarComo("ADMNORVALE", teste_cli::kSenha, "NORVALE"));
  cliente::TfrmTipoUsuarioEdita e(nullptr, *dm, 0, 0);
  e.FormShow();
  e.edtTipoUsuario->setText("CONSULTA GERAL");
  e.edtNivelAcesso->setText("5");
  TFrmPermissao& p = *e.FrmPermissao();
  ASSERT_NO_FATAL_FAILURE(IrPara(p, 9007));
  p.actIncluirPermissaoExecute();
  {
    teste_cliente::TRespondedor r;
    e.btnSalvarClick();
    EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  }
  const std::string tipo = Texto("SELECT CODIGO FROM TIPOS_USUARIOS WHERE DESCRICAO = 'CONSULTA GERAL'");
  ASSERT_FALSE(tipo.empty());
  EXPECT_EQ(Texto("SELECT EXCLUSIVO FROM TIPOS_USUARIOS WHERE CODIGO = " + tipo), "T");
  EXPECT_EQ(Mantidos(std::stoi(tipo)), "9000,9007");
}

// DEMO's administrator is no administrator of the operating company: a NORVALE type is neither
// read nor changed, and the save says so.
TEST_F(PermissaoEmpresaOperadora, AdministradorDeOutraEmpresaNaoTocaTipoDaOperadora) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  TFrmPermissao p(nullptr, *dm);
  p.DefinirTipoUsuario(9520);
  p.AbrirPermissoes();
  p.FormShow();
  p.show();
  EXPECT_FALSE(p.Mantem(9007));
  ASSERT_NO_FATAL_FAILURE(IrPara(p, 9006));
  p.actIncluirPermissaoExecute();  // with its parent: the screen shows the type holding nothing
  ASSERT_NO_FATAL_FAILURE(IrPara(p, 9007));
  p.actExcluirPermissaoExecute();  // not held on screen: nothing recorded
  ASSERT_EQ(p.Pendentes().size(), 2u);
  {
    teste_cliente::TRespondedor r;
    p.actGravarExecute();
    EXPECT_EQ(r.Textos(), QStringList{"Não foi possível efetuar 2 de 2 alterações de permissão."});
  }
  EXPECT_TRUE(p.Aceitas().empty());
  // Nor straight through the service.
  dm->ServiceLogin().ExcluirPermissao(9007, 9520);
  EXPECT_EQ(Mantidos(9520), "9007");
  EXPECT_EQ(Logs(), "");
  // His own company's types still are his.
  p.DefinirTipoUsuario(2);
  p.AbrirPermissoes();
  EXPECT_TRUE(p.Mantem(9007));
}

}  // namespace
