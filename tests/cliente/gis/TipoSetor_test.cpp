// Sector types end to end: the program block with the real main window against the process's one
// PonteCliente (demo seed plus this suite's types and a sector, loopback, Qt offscreen): the menu
// item "Tipos de Setor" opens the list through the factory, the editor saves a new type for the
// company, refuses an empty and a repeated description, and the list's own delete keeps a type in
// use and marks an unused one deleted.
#include <QAction>
#include <QLineEdit>
#include <QTest>

#include "cliente/gis/unTipoSetor.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/gis/suporte_telas_gis.h"

namespace {

using cliente::TFrmTipoSetorBrowse;
using cliente::TFrmTipoSetorEdit;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;
using NoEditor = teste_cadastros::NoEditor<TFrmTipoSetorEdit>;

class TiposSetor : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_tipos_setor"; }
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {
            // The list's functionalities below "Tipos de Setor" (entry 27): new, edit, delete, print.
            "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
            "(97601, 27, 'Novo', 1, 1, 'F', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
            "(97602, 27, 'Editar', 2, 2, 'F', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
            "(97603, 27, 'Apagar', 3, 3, 'F', 'F') MATCHING (CODIGO)",
            "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 1, P.CODIGO FROM PERFIL P WHERE "
            "(P.CODIGO IN (25, 27) OR P.CODIGOPAI = 27) AND NOT EXISTS (SELECT 1 FROM PERMISSOES X WHERE "
            "X.CODIGOTIPOUSUARIO = 1 AND X.CODIGOPERFIL = P.CODIGO)",
            "UPDATE OR INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
            "VALUES (97601, 1, 'EM USO', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
            "VALUES (97602, 1, 'SEM USO', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
            "VALUES (97601, 1, 'MACRO TIPOS', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) "
            "VALUES (97601, 97601, 97601, 'SETOR DO TIPO', 'F') MATCHING (CODIGO)",
        });
  }
  void SetUp() override {
    TelaCadastros::SetUp();
    // The menu offers what the factory knows when the window is built.
    cliente::RegistrarTelasTipoSetor();
  }
  TFrmTipoSetorBrowse* AbrirLista() {
    return teste_gis::AbrirPeloMenu<TFrmTipoSetorBrowse>(programa, "iposdeSetor1", "FrmTipoSetorBrowse",
                                                         [](TFrmTipoSetorBrowse& l) { return l.tblLista().Ativa(); });
  }
};
TESTE_CLI_COMPARTILHADA(TiposSetor);

TEST_F(TiposSetor, IncluiRecusaVazioERepetidoENaoApagaEmUso) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->windowTitle(), "Tipos de Setor");
  {
    TRespondedor caixas;
    NoEditor editor([&](TFrmTipoSetorEdit& e) {
      const teste_gis::Fechar<TFrmTipoSetorEdit> fechar{e};
      EXPECT_EQ(e.windowTitle(), "Tipo de Setor");
      e.actGravarExecute();
      QTest::keyClicks(e.edtDescricao, "em uso ");
      e.actGravarExecute();
      e.edtDescricao->clear();
      QTest::keyClicks(e.edtDescricao, "rural");
      QTest::keyClicks(e.edtChaveEstrangeira, "r1");
      e.actGravarExecute();
    });
    lista->actNovo->trigger();
    EXPECT_EQ(editor.vezes, 1);
    EXPECT_EQ(caixas.Textos(),
              (QStringList{"O campo \"Descrição\" deve ser preenchido.",
                           "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição "
                           "diferente."}));
  }
  EXPECT_EQ(Texto("SELECT CODIGOEMPRESA || ':' || APAGADO || ':' || CHAVE_ESTRANGEIRA FROM SETORES_TIPO "
                  "WHERE DESCRICAO = 'RURAL'"),
            "1:F:R1");

  // A type in use is kept; an unused one is marked deleted after the question.
  ASSERT_TRUE(lista->tblLista().Localizar("DESCRICAO", {tabelas::Valor("EM USO")}));
  {
    TRespondedor caixas;
    lista->ApagarRegistro();
    EXPECT_EQ(caixas.Textos(),
              QStringList{"Existem setores associados a esse \"Tipo de Setor\", não é possível excluir!"});
  }
  EXPECT_EQ(Texto("SELECT APAGADO FROM SETORES_TIPO WHERE CODIGO = 97601"), "F");
  ASSERT_TRUE(lista->tblLista().Localizar("DESCRICAO", {tabelas::Valor("SEM USO")}));
  {
    TRespondedor caixas({"Cancelar"});
    lista->ApagarRegistro();
    EXPECT_EQ(caixas.Textos(), QStringList{"Deseja apagar o registro selecionado?"});
  }
  EXPECT_EQ(Texto("SELECT APAGADO FROM SETORES_TIPO WHERE CODIGO = 97602"), "F");
  {
    TRespondedor caixas({"OK"});
    lista->ApagarRegistro();
  }
  EXPECT_EQ(Texto("SELECT APAGADO FROM SETORES_TIPO WHERE CODIGO = 97602"), "T");
  EXPECT_FALSE(lista->tblLista().Localizar("DESCRICAO", {tabelas::Valor("SEM USO")}));
}

}  // namespace
