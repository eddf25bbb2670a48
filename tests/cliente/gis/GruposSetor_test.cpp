// Sector groups end to end: the program block with the real main window against the process's one
// PonteCliente (demo seed plus this suite's sectors in operations, loopback, Qt offscreen): the
// menu item "Grupos de Setores" opens the list through the factory; the editor refuses a group
// without sectors and a sector a second time through another operation, "<<" under a filter moves
// only the rows shown, and the save writes the rows the filter hides too.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "cliente/base/ModeloTabela.h"
#include "cliente/gis/unGruposSetor.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/gis/suporte_telas_gis.h"

namespace {

using cliente::TfrmGruposSetorBrowse;
using cliente::TfrmGruposSetorEdita;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;
using NoEditor = teste_cadastros::NoEditor<TfrmGruposSetorEdita>;

class GruposSetor : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_grupos_setor"; }
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {
            "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
            "(97801, 30, 'Novo', 1, 1, 'F', 'F') MATCHING (CODIGO)",
            "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 1, P.CODIGO FROM PERFIL P WHERE "
            "(P.CODIGO IN (25, 30) OR P.CODIGOPAI = 30) AND NOT EXISTS (SELECT 1 FROM PERMISSOES X WHERE "
            "X.CODIGOTIPOUSUARIO = 1 AND X.CODIGOPERFIL = P.CODIGO)",
            "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) "
            "VALUES (97801, 'OPERACAO GRUPOS', 1, 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
            "VALUES (97801, 1, 'TIPO GRUPOS', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
            "VALUES (97801, 1, 'NORTE GRUPOS', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
            "VALUES (97802, 1, 'SUL GRUPOS', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) "
            "VALUES (97801, 97802, 97801, 'CENTRO GRUPOS', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) "
            "VALUES (97802, 97802, 97801, 'PRAIA GRUPOS', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) "
            "VALUES (97803, 97801, 97801, 'LESTE GRUPOS', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (97801, 1, 97801) "
            "MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (97802, 97801, "
            "97801) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (97803, 1, 97802) "
            "MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (97804, 1, 97803) "
            "MATCHING (CODIGO)",
        });
  }
  void SetUp() override {
    TelaCadastros::SetUp();
    cliente::RegistrarTelasGruposSetor();
  }
  TfrmGruposSetorBrowse* AbrirLista() {
    return teste_gis::AbrirPeloMenu<TfrmGruposSetorBrowse>(
        programa, "miGruposSetor", "frmGruposSetorBrowse",
        [](TfrmGruposSetorBrowse& l) { return l.tblLista().Ativa(); });
  }
  // The available row of that sector-in-operation made the grid's current one.
  static bool Escolher(TfrmGruposSetorEdita& e, int setorOperacao) {
    if (!e.Grupo().Disponiveis().Localizar("CODIGOSETOROPERACAO", {tabelas::Valor(setorOperacao)})) return false;
    auto* m = static_cast<cliente::ModeloTabela*>(e.grdDisponiveis->model());
    e.grdDisponiveis->setCurrentIndex(m->index(m->LinhaAtual(), m->Coluna("DESCRICAO")));
    return true;
  }
  static void Filtrar(QComboBox* c, const QString& texto) {
    const int i = c->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    c->setCurrentIndex(i);
  }
};
TESTE_CLI_COMPARTILHADA(GruposSetor);

TEST_F(GruposSetor, SetorUmaVezPorGrupoFiltroESalvarComOsOcultos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->windowTitle(), "Grupos de Setores");
  TRespondedor caixas;
  NoEditor editor([&](TfrmGruposSetorEdita& e) {
    const teste_gis::Fechar<TfrmGruposSetorEdita> fechar{e};
    EXPECT_EQ(e.windowTitle(), "Cadastro de Grupo de Setor");
    for (QComboBox* c : {e.cbxMacroSetor, e.cbxTipo, e.cbxAgenda}) EXPECT_EQ(c->currentText(), "--- TODOS ---");
    QTest::keyClicks(e.edtDescricao, "grupo teste");
    e.actGravarExecute();  // no sector yet
    ASSERT_TRUE(Escolher(e, 97801));
    e.MoverSetor(true);
    ASSERT_TRUE(Escolher(e, 97802));
    e.MoverSetor(true);  // the same sector through another operation
    EXPECT_EQ(e.gbPresentes->title(), "1 Setores Presentes");
    // Under SUL's filter "<<" takes PRAIA, skips CENTRO's other operation, leaves LESTE of NORTE.
    Filtrar(e.cbxMacroSetor, "SUL GRUPOS");
    e.MoverTodos(true);
    EXPECT_EQ(e.gbPresentes->title(), "2 Setores Presentes");
    EXPECT_TRUE(Escolher(e, 97802));
    EXPECT_FALSE(Escolher(e, 97803));
    // Under NORTE's filter the group's rows are hidden; the save writes them all the same.
    Filtrar(e.cbxMacroSetor, "NORTE GRUPOS");
    EXPECT_EQ(e.Grupo().Selecionados().QuantidadeRegistros(), 0);
    EXPECT_TRUE(Escolher(e, 97804));
    e.actGravarExecute();
  });
  lista->actNovo->trigger();
  EXPECT_EQ(editor.vezes, 1);
  EXPECT_EQ(caixas.Textos(), (QStringList{"É necessário associar ao menos um setor para este grupo de setor!",
                                          "Este setor já faz parte deste grupo!"}));
  EXPECT_EQ(Texto("SELECT LIST(GS.CODIGOSETOROPERACAO, ' ') FROM (SELECT GS.CODIGOSETOROPERACAO FROM "
                  "SETORES_GRUPOS_SETORES GS JOIN SETORES_GRUPOS G ON G.CODIGO = GS.CODIGOGRUPO WHERE G.DESCRICAO = "
                  "'GRUPO TESTE' AND G.CODIGOEMPRESA = 1 ORDER BY GS.CODIGOSETOROPERACAO) GS"),
            "97801 97803");
}

}  // namespace
