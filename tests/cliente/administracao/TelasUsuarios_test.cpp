// The users' and user types' screens against a real PonteCliente (demo seed, loopback, Qt
// offscreen): the e-mail rule; a new user made through the editor with the initial password of
// the settings, a control group and a sector group, then logging in with it; a repeated name and
// a malformed e-mail refused; without the setting, no user made and no reset; the list hiding the
// administrator and resetting a password; one's own switches applied at once; the company type
// editor's level checks, a new type with its permissions and audit row, a type in use kept.
#include <gtest/gtest.h>

#include "cliente/administracao/unTipoUsuarioBrowse.h"
#include "cliente/administracao/unTipoUsuarioEdita.h"
#include "cliente/administracao/unUsuariosBrowse.h"
#include "cliente/administracao/unUsuariosEdita.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "plataforma/base/senha.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::TfrmTipoUsuarioEmpresaEdita;
using cliente::TfrmUsuariosEdita;
using teste_cliente::TRespondedor;

TEST(ValidarEmail, RegraDoEditor) {
  const struct {
    const char* email;
    bool valido;
  } casos[] = {
      {"JOANA@DEMO.COM.BR", true}, {"a@b.com", true},     {"A_1@B2.CO", true},    {"X@Y_.COM", true},
      {"A@B.COMM", false},         {"A.-B@C.COM", false}, {"A@B.C.D.COM", false}, {"A@@B.COM", false},
      {"A@B@C.COM", false},        {".A@B.COM", false},   {"-A@B.COM", false},    {"A@B.C", false},
      {"A@B.COM.", false},         {"A@BCOM", false},     {"A@B.COM.BRA", false}, {"A-.B@C.COM", false},
      {"A..B@C.COM", false},       {"A@.B.COM", false},   {"A.@B.COM", false},
  };
  for (const auto& c : casos) EXPECT_EQ(cliente::ValidarEmail(c.email), c.valido) << c.email;
}

class TelasUsuarios : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_telas_usuarios"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    // The rows the tests change on the process's one server, as PrepararBanco left them: the
    // passwords, the menu tree, the supervisor's switches and the audit rows.
    auto lote = teste_cli::ComandosBancoComum();
    for (auto& c : Comandos()) lote.push_back(std::move(c));
    teste_cli::ExecutarLote(texto, lote);
  }
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("Seguranca", "SenhaInicialUsuario", "123");
  }
  std::vector<std::string> Comandos() const {
    std::vector<std::string> r;
    r.push_back(
        "UPDATE OR INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) "
        "VALUES (9300, 'SUPERVISOR', 3, 1, 'F') MATCHING (CODIGO)");
    for (int perfil : {11, 12, 13})
      r.push_back(
          fmt::format("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (9300, {}) "
                      "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
                      perfil));
    r.push_back(
        fmt::format("UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, "
                    "APAGADO, VISUALIZA_MSG_SETORES, VISUALIZA_MSG_CHAT, VISUALIZA_ALARMES_VEICULOS) "
                    "VALUES (9310, 'SUPER', '{}', 1, 9300, 'F', 'T', 'T', 'T') MATCHING (CODIGO)",
                    teste_cli::kHash));
    r.push_back(
        "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) "
        "VALUES (9402, 'GRUPO NOSSO', 1, 'F', 'F') MATCHING (CODIGO)");
    r.push_back(
        "UPDATE OR INSERT INTO SETORES_GRUPOS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
        "VALUES (9600, 1, 'SETORES NORTE', 'F') MATCHING (CODIGO)");
    r.push_back("DELETE FROM LOGS_SISTEMA");
    return r;
  }
  void PrepararBanco() override { teste_cli::ExecutarLote(texto, Comandos()); }
  void TearDown() override {
    cliente::ServicosListas() = {};
    Nucleo::TearDown();
  }

  std::unique_ptr<TfrmUsuariosEdita> Editor(int codigo, int modo) {
    auto e = std::make_unique<TfrmUsuariosEdita>(nullptr, *dm, codigo, modo);
    e->FormShow();
    return e;
  }
  // Types the name, type and e-mail of a new user.
  static void Preencher(TfrmUsuariosEdita& e, const QString& nome, int tipo, const QString& email) {
    e.edtNome->setText(nome);
    e.cbxTiposUsuarios->setCurrentIndex(e.cbxTiposUsuarios->findData(tipo));
    e.edtEmail->setText(email);
  }
  static void Selecionar(tabelas::Tabela& t, const char* campo, int codigo) {
    ASSERT_TRUE(t.Localizar(campo, {tabelas::Valor(codigo)})) << t.Nome() << " " << codigo;
  }
};
TESTE_CLI_COMPARTILHADA(TelasUsuarios);

TEST_F(TelasUsuarios, NovoUsuarioComGruposESenhaInicial) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  auto e = Editor(0, 0);
  // The administrator type is never offered.
  EXPECT_EQ(e->cbxTiposUsuarios->findText("ADMINISTRADOR"), -1);
  ASSERT_GE(e->cbxTiposUsuarios->findData(2), 0);
  Preencher(*e, "JOANA", 2, "JOANA@DEMO.COM.BR");
  // A control group added before the first save posts the new row locally.
  ASSERT_NO_FATAL_FAILURE(Selecionar(e->qryUsuariosGrupoControleDisponivel(), "CODIGO", 9402));
  e->actInserirGrupoControleExecute();
  EXPECT_EQ(e->qryUsuariosGrupoControlePresente().QuantidadeRegistros(), 1);
  ASSERT_NO_FATAL_FAILURE(Selecionar(e->qryGruposSetoresDisponiveis(), "CODIGOGRUPO", 9600));
  e->btnAdicionarGrupoSetorClick();
  e->chkMensagensChat->setChecked(false);
  {
    TRespondedor r;
    e->actGravarExecute();
    EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  }
  const std::string codigo = Texto("SELECT CODIGO FROM USUARIOS WHERE NOME = 'JOANA'");
  ASSERT_FALSE(codigo.empty());
  EXPECT_EQ(Texto("SELECT CODIGOTIPOUSUARIO || '|' || EMAIL || '|' || CODIGOEMPRESA || '|' || VISUALIZA_MSG_CHAT || "
                  "VISUALIZA_MSG_SETORES FROM USUARIOS WHERE NOME = 'JOANA'"),
            "2|JOANA@DEMO.COM.BR|1|FT");
  const std::string senha = Texto("SELECT SENHA FROM USUARIOS WHERE NOME = 'JOANA'");
  EXPECT_TRUE(plataforma::VerificarSenha("123", senha)) << senha;
  EXPECT_EQ(Texto("SELECT CODIGOGRUPOCONTROLE FROM USUARIOS_GRUPOSCONTROLE WHERE CODIGOUSUARIO = " + codigo), "9402");
  EXPECT_EQ(Texto("SELECT CODIGOGRUPO FROM USUARIOS_GRUPOS_SETOR WHERE CODIGOUSUARIO = " + codigo), "9600");
  e.reset();

  // The same name again, and malformed e-mails: refused before anything is written.
  const struct {
    QString nome, email, mensagem;
  } recusas[] = {{"Joana", "", "Usuário já cadastrado para a empresa!"},
                 {"PEDRO", "A@B.COMM", "O e-mail informado é inválido"},
                 {"PEDRO", "A.-B@C.COM", "O e-mail informado é inválido"},
                 {"", "", "O campo \"Nome\" deve ser preenchido"}};
  for (const auto& c : recusas) {
    auto outro = Editor(0, 0);
    Preencher(*outro, c.nome, 2, c.email);
    TRespondedor r;
    outro->actGravarExecute();
    EXPECT_EQ(r.Textos(), QStringList{c.mensagem}) << c.nome.toStdString() << " " << c.email.toStdString();
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM USUARIOS WHERE NOME IN ('JOANA', 'PEDRO')"), "1");
  // An empty e-mail is accepted.
  {
    auto outro = Editor(0, 0);
    Preencher(*outro, "PEDRO", 2, "");
    TRespondedor r;
    outro->actGravarExecute();
    EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM USUARIOS WHERE NOME = 'PEDRO'"), "1");

  // JOANA's first login with the short initial password must change it.
  std::string trocar;
  respostas.push_back({"DEMO", "JOANA", "123"});
  NovoCliente();
  dm->TrocarSenhaObrigatoria = [&](const std::string& s) { trocar = s; };
  EXPECT_TRUE(dm->VerificarUsuario(1));
  EXPECT_EQ(trocar, "123");
}

TEST_F(TelasUsuarios, ListaEscondeOAdministradorEResetaASenha) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  cliente::ConectarListas(*dm);
  cliente::TfrmUsuariosBrowse lista(nullptr);
  lista.FormShow();
  auto& t = lista.tblLista();
  EXPECT_FALSE(t.Localizar("NOME", {tabelas::Valor("ADMIN")}));
  ASSERT_TRUE(t.Localizar("NOME", {tabelas::Valor("OPERADOR")}));
  {
    TRespondedor r({"OK"});
    lista.actResetSenhaExecute();
    ASSERT_EQ(r.Textos().size(), 2);
    EXPECT_EQ(r.Textos()[0], "Deseja resetar a senha do usuário OPERADOR?\rSenha padrão : 123");
    EXPECT_EQ(r.Textos()[1], "Senha resetada com sucesso!");
  }
  EXPECT_TRUE(plataforma::VerificarSenha("123", Texto("SELECT SENHA FROM USUARIOS WHERE NOME = 'OPERADOR'")));
  // Cancel changes nothing.
  Executar(fmt::format("UPDATE USUARIOS SET SENHA = '{}' WHERE NOME = 'OPERADOR'", teste_cli::kHash));
  {
    TRespondedor r({"Cancelar"});
    lista.actResetSenhaExecute();
  }
  EXPECT_EQ(Texto("SELECT SENHA FROM USUARIOS WHERE NOME = 'OPERADOR'"), teste_cli::kHash);
}

TEST_F(TelasUsuarios, SemSenhaInicialNaoCriaNemReseta) {
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("Seguranca", "SenhaInicialUsuario", "");
    dat.Salvar();
  }
  ASSERT_TRUE(EntrarComo("ADMIN"));
  auto e = Editor(0, 0);
  Preencher(*e, "ANA", 2, "");
  {
    TRespondedor r;
    e->actGravarExecute();
    EXPECT_EQ(r.Textos(), QStringList{cliente::kSemSenhaInicial});
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM USUARIOS WHERE NOME = 'ANA'"), "0");
  cliente::ConectarListas(*dm);
  cliente::TfrmUsuariosBrowse lista(nullptr);
  lista.FormShow();
  ASSERT_TRUE(lista.tblLista().Localizar("NOME", {tabelas::Valor("OPERADOR")}));
  {
    TRespondedor r;
    lista.actResetSenhaExecute();
    EXPECT_EQ(r.Textos(), QStringList{cliente::kSemSenhaInicial});
  }
  EXPECT_EQ(Texto("SELECT SENHA FROM USUARIOS WHERE NOME = 'OPERADOR'"), teste_cli::kHash);
}

TEST_F(TelasUsuarios, ProprioUsuarioMudaOsAvisosDaSessao) {
  ASSERT_TRUE(EntrarComo("SUPER"));
  ASSERT_TRUE(dm->EventosSetores());
  {
    auto e = Editor(9310, 1);
    // Only types of the user's level or a less privileged one.
    EXPECT_EQ(e->cbxTiposUsuarios->findData(2), -1);
    EXPECT_EQ(e->cbxTiposUsuarios->currentData().toInt(), 9300);
    e->chkAlarmesSetores->setChecked(false);
    TRespondedor r;
    e->actGravarExecute();
    EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  }
  EXPECT_FALSE(dm->EventosSetores());
  EXPECT_TRUE(dm->EventosChat());
  EXPECT_EQ(Texto("SELECT VISUALIZA_MSG_SETORES FROM USUARIOS WHERE CODIGO = 9310"), "F");
  // The stored password stays as it was.
  EXPECT_EQ(Texto("SELECT SENHA FROM USUARIOS WHERE CODIGO = 9310"), teste_cli::kHash);
}

TEST_F(TelasUsuarios, TipoDaEmpresaNivelPermissoesEExclusao) {
  ASSERT_TRUE(EntrarComo("SUPER"));
  {
    TfrmTipoUsuarioEmpresaEdita e(nullptr, *dm, 0, 0);
    e.FormShow();
    EXPECT_EQ(e.edtNivelAcesso->text(), "3");
    const struct {
      QString nivel, mensagem;
    } casos[] = {{"2", "Só é possível criar usuários com nível igual ou superior à 3"},
                 {"X", "Campo \"Nível de Acesso\" deve conter um valor numérico"}};
    e.edtTipoUsuario->setText("CHEFIA");
    for (const auto& c : casos) {
      e.edtNivelAcesso->setText(c.nivel);
      TRespondedor r;
      e.btnSalvarClick();
      EXPECT_EQ(r.Textos(), QStringList{c.mensagem});
    }
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM TIPOS_USUARIOS WHERE DESCRICAO = 'CHEFIA'"), "0");

  // ADMIN makes CONSULTA (level 5) holding "Rastreamento Geral": the item, then its parent.
  ASSERT_TRUE(EntrarComo("ADMIN"));
  {
    TfrmTipoUsuarioEmpresaEdita e(nullptr, *dm, 0, 0);
    e.FormShow();
    e.edtTipoUsuario->setText("CONSULTA");
    e.edtNivelAcesso->setText("5");
    cliente::TFrmPermissao& p = *e.FrmPermissao();
    ASSERT_TRUE(p.CDTMenu().Localizar("CODIGO", {tabelas::Valor(48)}));
    p.dsTree().Verificar();
    p.actIncluirPermissaoExecute();
    ASSERT_EQ(p.Pendentes().size(), 2u);
    EXPECT_EQ(p.Pendentes()[0].Codigo, 48);
    EXPECT_EQ(p.Pendentes()[1].Codigo, 47);
    TRespondedor r;
    e.btnSalvarClick();
    EXPECT_TRUE(r.Textos().isEmpty()) << r.Textos().join("|").toStdString();
  }
  const std::string tipo = Texto("SELECT CODIGO FROM TIPOS_USUARIOS WHERE DESCRICAO = 'CONSULTA'");
  ASSERT_FALSE(tipo.empty());
  EXPECT_EQ(Texto("SELECT NIVEL_ACESSO || EXCLUSIVO || CODIGOEMPRESA FROM TIPOS_USUARIOS WHERE CODIGO = " + tipo),
            "5F1");
  EXPECT_EQ(Texto("SELECT CODIGOPERFIL FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = " + tipo + " ORDER BY 1"), "47,48");
  EXPECT_EQ(Texto("SELECT ALTERACOES FROM LOGS_SISTEMA WHERE LOGICALNAME STARTING WITH 'Permissao.'"),
            "CODIGOPERFIL ---  --- 48\nCODIGOPERFIL ---  --- 47\n");

  // A type that a user has is not deleted; a type without users is, after the question.
  cliente::ConectarListas(*dm);
  cliente::TfrmTipoUsuarioEmpresaBrowse lista(nullptr);
  lista.FormShow();
  ASSERT_TRUE(lista.tblLista().Localizar("CODIGO", {tabelas::Valor(9300)}));
  {
    TRespondedor r;
    lista.actApagarExecute();
    EXPECT_EQ(r.Textos(), QStringList{"Não é possível efetuar a exclusão! Existem usuários associados a este "
                                      "\"Tipo de Usuário\"!"});
  }
  EXPECT_EQ(Texto("SELECT APAGADO FROM TIPOS_USUARIOS WHERE CODIGO = 9300"), "F");
  // The administrator type is not listed.
  EXPECT_FALSE(lista.tblLista().Localizar("CODIGO", {tabelas::Valor(1)}));
}

}  // namespace
