// Dynamic table definitions against a real PonteCliente (demo seed, loopback, Qt offscreen): a
// table with two fields stored for the session's company, the field checks in order, a repeated
// table name cleared, a field renamed to an existing name accepted, and a field removed with
// "Excluir" staying removed after the editor is cancelled.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>

#include <deque>

#include "cliente/administracao/unTabelas.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;
using cliente::TfrmInsereCampos;
using cliente::TfrmTabelasEdita;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

struct Resposta {
  QString campo, tipo;
  bool ok = true;
};

class Tabelas : public Nucleo {
protected:
  const char* Nome() const override { return "cli_tabelas"; }
  bool PonteCompartilhada() const override { return true; }
  void TearDown() override {
    cliente::ServicosListas() = {};
    Nucleo::TearDown();
  }
  std::unique_ptr<TfrmTabelasEdita> Editor(int codigo, int modo) {
    auto e = std::make_unique<TfrmTabelasEdita>(nullptr, codigo, QVariantList{}, modo);
    EXPECT_TRUE(Aguardar([&] { return e->qryTabelasEdita().Ativa(); }));
    e->PerguntarCampo = [this](TfrmInsereCampos& d) {
      if (respostas.empty()) return false;
      const Resposta r = respostas.front();
      respostas.pop_front();
      vistos.push_back({d.edtCampo->text(), d.cbTipoDados->currentText()});
      d.edtCampo->setText(r.campo);
      d.cbTipoDados->setCurrentIndex(TfrmInsereCampos::TiposDados().indexOf(r.tipo));
      return r.ok;
    };
    return e;
  }
  std::string Campos(const std::string& tabela) {
    return Texto(
        "SELECT C.DESCRICAO || ':' || C.TIPO_DADO || ':' || C.APAGADO FROM TABELAS_CAD_CAMPOS C JOIN "
        "TABELAS_CAD T ON T.CODIGO = C.CODIGO_TABELAS_CAD WHERE T.DESCRICAO = '" +
        tabela + "' ORDER BY C.CODIGO");
  }
  std::deque<Resposta> respostas;
  std::vector<std::pair<QString, QString>> vistos;
};
TESTE_CLI_COMPARTILHADA(Tabelas);

TEST_F(Tabelas, TabelaComDoisCamposVerificacoesECampoExcluidoFicaExcluido) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  cliente::ConectarListas(*dm);
  TRespondedor r;
  {
    auto e = Editor(0, 0);
    EXPECT_EQ(TfrmInsereCampos::TiposDados(), (QStringList{"", "INTEGER", "STRING", "FLOAT"}));
    e->edtDescricao->setText("CLIENTES_EXTRA");
    respostas = {{"COR", "STRING"}, {"PESO", "FLOAT"}, {"COR", "INTEGER"},
                 {"", "STRING"},    {"ALTURA", ""},    {"IGNORADO", "STRING", false}};
    for (int i = 0; i < 6; ++i) e->btInserirClick();
    EXPECT_EQ(r.Textos(), (QStringList{"Já existe um \"Campo\" com o nome informado! Por favor use um nome diferente.",
                                       "O \"Campo da Tabela\" deve ser preenchido",
                                       "Você deve informar o tipo de dados do campo."}));
    EXPECT_EQ(e->qryTabelaCampos().QuantidadeRegistros(), 2);
    // The two columns share the grid's width, less a vertical scroll bar's.
    e->resize(500, 400);
    e->FormResize();
    const int largura = (e->grdCampos->width() - e->style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / 2;
    int visiveis = 0;
    for (int c = 0; c < e->grdCampos->model()->columnCount(); ++c)
      if (!e->grdCampos->isColumnHidden(c)) {
        ++visiveis;
        EXPECT_EQ(e->grdCampos->columnWidth(c), largura);
      }
    EXPECT_EQ(visiveis, 2);
    e->actGravarExecute();
  }
  EXPECT_EQ(Texto("SELECT CODIGO_EMPRESA || ':' || APAGADO FROM TABELAS_CAD WHERE DESCRICAO = 'CLIENTES_EXTRA'"),
            "1:F");
  EXPECT_EQ(Campos("CLIENTES_EXTRA"), "COR:STRING:F,PESO:FLOAT:F");
  const int codigo = std::stoi(Texto("SELECT CODIGO FROM TABELAS_CAD WHERE DESCRICAO = 'CLIENTES_EXTRA'"));

  // A new table under the same name: the name is cleared on leaving the edit.
  {
    auto e = Editor(0, 0);
    e->edtDescricao->setText("CLIENTES_EXTRA");
    e->edtDescricaoExit();
    EXPECT_EQ(r.Textos().last(), "Já existe uma \"Tabela\" com o nome informado! Por favor use um nome diferente.");
    EXPECT_TRUE(e->edtDescricao->text().isEmpty());
  }

  // Edited: a field renamed to an existing name is accepted; "Excluir" removes PESO at once,
  // and cancelling the editor does not bring it back.
  {
    auto e = Editor(codigo, 1);
    EXPECT_EQ(e->edtDescricao->text(), "CLIENTES_EXTRA");
    ASSERT_TRUE(e->qryTabelaCampos().Localizar("DESCRICAO", {tabelas::Valor("COR")}));
    respostas = {{"PESO", "INTEGER"}};
    e->grdCamposDblClick();
    EXPECT_EQ(vistos.back(), std::make_pair(QString("COR"), QString("STRING")));
    EXPECT_EQ(e->qryTabelaCampos().ValorCampo("DESCRICAO").ComoTexto(), "PESO");
    ASSERT_TRUE(e->qryTabelaCampos().Localizar("TIPO_DADO", {tabelas::Valor("FLOAT")}));
    const auto antes = r.Textos().size();
    r.Acrescentar("OK");
    e->btExcluirClick();
    EXPECT_EQ(r.Textos().size(), antes + 1);
    EXPECT_EQ(r.Textos().last(), "Deseja apagar o registro selecionado?");
    e->qryTabelasEdita().CancelarAlteracoes();
    e->actCancelarExecute();
  }
  EXPECT_EQ(Campos("CLIENTES_EXTRA"), "COR:STRING:F,PESO:FLOAT:T");
}

}  // namespace
