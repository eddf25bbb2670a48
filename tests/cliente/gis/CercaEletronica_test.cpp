// Electronic fences end to end: the program block with the real main window against the process's
// one PonteCliente (demo seed plus this suite's macro-sectors and sectors, loopback, Qt offscreen):
// the menu item "Cercas Eletrônicas" opens the list through the factory; the editor refuses a move
// without a description, takes a whole macro-sector and a sector of another one, refuses a sector
// of the selected macro-sector without a message, saves the fence with its area rows and refuses a
// second fence of the same description in another case.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "cliente/gis/unCercaEletronica.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/gis/suporte_telas_gis.h"

namespace {

using cliente::TfrmCercaEletronicaBrowse;
using cliente::TfrmCercaEletronicaEdit;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;
using NoEditor = teste_cadastros::NoEditor<TfrmCercaEletronicaEdit>;

class CercasEletronicas : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_cercas"; }
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {
            "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
            "(97701, 28, 'Novo', 1, 1, 'F', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
            "(97702, 28, 'Editar', 2, 2, 'F', 'F') MATCHING (CODIGO)",
            "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 1, P.CODIGO FROM PERFIL P WHERE "
            "(P.CODIGO IN (25, 28) OR P.CODIGOPAI = 28) AND NOT EXISTS (SELECT 1 FROM PERMISSOES X WHERE "
            "X.CODIGOTIPOUSUARIO = 1 AND X.CODIGOPERFIL = P.CODIGO)",
            "UPDATE OR INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
            "VALUES (97701, 1, 'TIPO CERCA', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
            "VALUES (97701, 1, 'NORTE CERCA', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
            "VALUES (97702, 1, 'SUL CERCA', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) "
            "VALUES (97701, 97702, 97701, 'CENTRO CERCA', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) "
            "VALUES (97702, 97701, 97701, 'BAIRRO DO NORTE', 'F') MATCHING (CODIGO)",
        });
  }
  void SetUp() override {
    TelaCadastros::SetUp();
    cliente::RegistrarTelasCercaEletronica();
  }
  TfrmCercaEletronicaBrowse* AbrirLista() {
    return teste_gis::AbrirPeloMenu<TfrmCercaEletronicaBrowse>(
        programa, "miCercasEletronicas", "frmCercaEletronicaBrowse",
        [](TfrmCercaEletronicaBrowse& l) { return l.tblLista().Ativa(); });
  }
  // Makes the available row of that text current; false when it is not listed.
  static bool Escolher(QTableWidget* g, const QString& texto) {
    for (int i = 0; i < g->rowCount(); ++i)
      if (g->item(i, g->columnCount() - 1)->text() == texto) {
        g->setCurrentCell(i, 0);
        return true;
      }
    return false;
  }
};
TESTE_CLI_COMPARTILHADA(CercasEletronicas);

TEST_F(CercasEletronicas, MacroSetorESetorDeOutroGravadosERepeticaoRecusada) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->windowTitle(), "Listagem de Cercas eletrônicas");
  std::vector<std::pair<QString, std::vector<std::pair<int, int>>>> vistas;
  cliente::VisualizarAreasCerca() = [&](QWidget*, const QString& t, const std::vector<std::pair<int, int>>& a) {
    vistas.emplace_back(t, a);
  };
  {
    TRespondedor caixas;
    NoEditor editor([&](TfrmCercaEletronicaEdit& e) {
      const teste_gis::Fechar<TfrmCercaEletronicaEdit> fechar{e};
      EXPECT_EQ(e.windowTitle(), "Cadastro de Cerca Eletrônica");
      e.btnVisualizarAreasSelecionadasClick();
      ASSERT_TRUE(Escolher(e.grdDisponiveis, "NORTE CERCA"));
      e.btnAreaSelecionarClick();  // no description yet
      EXPECT_EQ(e.grdSelecionadas->rowCount(), 0);
      QTest::keyClicks(e.edtDescricao, "cerca norte");
      ASSERT_TRUE(Escolher(e.grdDisponiveis, "NORTE CERCA"));
      e.btnAreaSelecionarClick();
      EXPECT_EQ(e.grdSelecionadas->rowCount(), 1);
      EXPECT_FALSE(Escolher(e.grdDisponiveis, "NORTE CERCA"));
      e.btnAlternarSetorMacroSetorClick();
      EXPECT_EQ(e.btnAlternarSetorMacroSetor->text(), "Macro Setores");
      EXPECT_EQ(e.cbxFiltro->itemText(0), "Todos");
      // A sector of the selected macro-sector: refused, no message.
      ASSERT_TRUE(Escolher(e.grdDisponiveis, "BAIRRO DO NORTE"));
      e.btnAreaSelecionarClick();
      EXPECT_EQ(e.grdSelecionadas->rowCount(), 1);
      ASSERT_TRUE(Escolher(e.grdDisponiveis, "CENTRO CERCA"));
      e.btnAreaSelecionarClick();
      ASSERT_EQ(e.grdSelecionadas->rowCount(), 2);
      EXPECT_EQ(e.grdSelecionadas->item(1, 0)->text(), "Setor");
      e.btnVisualizarAreasSelecionadasClick();
      e.resize(820, 480);
      if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty())
        e.grab().save(destino + "/cerca_eletronica_editor.png");
      e.actGravarExecute();
    });
    lista->actNovo->trigger();
    EXPECT_EQ(editor.vezes, 1);
    EXPECT_EQ(caixas.Textos(),
              (QStringList{"Não há dados para visualizar.", "O campo \"Descrição\" deve ser preenchido."}));
  }
  ASSERT_EQ(vistas.size(), 1u);
  EXPECT_EQ(vistas[0].first, "Cerca CERCA NORTE");
  EXPECT_EQ(vistas[0].second, (std::vector<std::pair<int, int>>{{97701, 0}, {97702, 97701}}));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CERCASELETRONICAS WHERE DESCRICAO = 'CERCA NORTE' AND CODIGOEMPRESA = 1 "
                  "AND APAGADO = 'F'"),
            "1");
  EXPECT_EQ(Texto("SELECT LIST(A.CODIGOMACROSETOR || ':' || COALESCE(A.CODIGOSETOR, 0), ' ') FROM "
                  "(SELECT A.* FROM CERCASELETRONICAS_AREAS A JOIN CERCASELETRONICAS C ON C.CODIGO = A.CODIGOCERCA "
                  "WHERE C.DESCRICAO = 'CERCA NORTE' ORDER BY A.CODIGOMACROSETOR) A"),
            "97701:0 97702:97701");

  // The same description in another case for a new fence: refused, the editor stays open.
  {
    TRespondedor caixas;
    NoEditor editor([&](TfrmCercaEletronicaEdit& e) {
      const teste_gis::Fechar<TfrmCercaEletronicaEdit> fechar{e};
      QTest::keyClicks(e.edtDescricao, "Cerca Norte");
      e.actGravarExecute();
      EXPECT_TRUE(e.isVisible());
      e.reject();
    });
    lista->actNovo->trigger();
    EXPECT_EQ(editor.vezes, 1);
    EXPECT_EQ(caixas.Textos(), QStringList{"Já existe uma Cerca com esta descrição."});
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CERCASELETRONICAS WHERE UPPER(DESCRICAO) = 'CERCA NORTE'"), "1");
  cliente::VisualizarAreasCerca() = {};
}

}  // namespace
