// Customer export layouts end to end: the program block with the real main window against the
// process's one PonteCliente (demo seed plus this suite's customer, loopback, Qt offscreen): the
// menu item "Exportar Dados de Clientes" opens the list through the factory; the layout editor's
// refusals, a fixed text and two columns saved with ORDEM from 0, a repeated name refused; the
// list's "Exportar" runs the layout to the chosen file (CR LF lines, Windows-1252 bytes), the
// period leaving out a customer without a change time, and a layout naming a missing column.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

#include <fstream>

#include "cliente/gis/unExportaCoordenada.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/gis/suporte_telas_gis.h"

namespace {

namespace fs = std::filesystem;
using cliente::TfrmExportaCoordenadaBrowse;
using cliente::TfrmExportaCoordenadaEdit;
using cliente::TfrmExportaCoordenadaExport;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

std::string Arquivo(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class ExportaCoordenada : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_exporta_coordenada"; }
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {
            "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 1, P.CODIGO FROM PERFIL P WHERE "
            "(P.CODIGO IN (3, 6) OR P.CODIGOPAI = 6) AND NOT EXISTS (SELECT 1 FROM PERMISSOES X WHERE "
            "X.CODIGOTIPOUSUARIO = 1 AND X.CODIGOPERFIL = P.CODIGO)",
            "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, UF, LATITUDE, LONGITUDE, APAGADO) "
            "VALUES (97901, 1, 'São Exportado', 'SP', -10250000, 10250000, 'F') MATCHING (CODIGO)",
        });
  }
  void SetUp() override {
    TelaCadastros::SetUp();
    cliente::RegistrarTelasExportaCoordenada();
  }
  TfrmExportaCoordenadaBrowse* AbrirLista() {
    return teste_gis::AbrirPeloMenu<TfrmExportaCoordenadaBrowse>(
        programa, "expCoordenadas1", "frmExportaCoordenadaBrowse",
        [](TfrmExportaCoordenadaBrowse& l) { return l.tblLista().Ativa(); });
  }
  static void Adicionar(TfrmExportaCoordenadaEdit& e, const char* coluna, int tamanho) {
    e.cbxCamposDisponiveis->setCurrentIndex(e.cbxCamposDisponiveis->findText(coluna));
    e.edtTamanhoCampo->setValue(tamanho);
    e.btnAdicionarCampoClick();
  }
  // A layout of the given items saved through the editor.
  void NovoLayout(TfrmExportaCoordenadaBrowse* lista, const char* nome,
                  const std::function<void(TfrmExportaCoordenadaEdit&)>& itens) {
    teste_cadastros::NoEditor<TfrmExportaCoordenadaEdit> editor([&](TfrmExportaCoordenadaEdit& e) {
      const teste_gis::Fechar<TfrmExportaCoordenadaEdit> fechar{e};
      itens(e);
      QTest::keyClicks(e.edtNomeLayout, nome);
      e.actGravarExecute();
    });
    lista->actNovo->trigger();
    EXPECT_EQ(editor.vezes, 1);
  }
  // The list's "Exportar" on the layout of that name, to `arquivo`, with the period given.
  void Exportar(TfrmExportaCoordenadaBrowse* lista, const char* nome, const fs::path& arquivo, const QString& inicio,
                const QString& fim) {
    lista->AtualizarTela();
    ASSERT_TRUE(lista->tblLista().Localizar("DESCRICAO", {tabelas::Valor(nome)}));
    teste_cadastros::NoEditor<TfrmExportaCoordenadaExport> tela([&](TfrmExportaCoordenadaExport& e) {
      const teste_gis::Fechar<TfrmExportaCoordenadaExport> fechar{e};
      EXPECT_EQ(e.edtNomeLayout->text(), nome);
      e.EscolherArquivo = [&](const QString& proposto) {
        EXPECT_EQ(proposto, TfrmExportaCoordenadaExport::NomeProposto());
        return QString::fromStdString(arquivo.string());
      };
      e.btnProcuraClick();
      e.edtDataInicio->setText(inicio);
      e.edtDataFim->setText(fim);
      e.actExportarExecute();
    });
    lista->actMostra->trigger();
    EXPECT_EQ(tela.vezes, 1);
  }
};
TESTE_CLI_COMPARTILHADA(ExportaCoordenada);

TEST_F(ExportaCoordenada, LayoutSalvoEExportadoPeloPeriodo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->windowTitle(), "Exportação de Dados de Clientes");
  EXPECT_EQ(lista->TituloRelatorio.toStdString(), "Layouts de Exportação de Coordenadas de Clientes");
  {
    TRespondedor caixas;
    NovoLayout(lista, "LAYOUT TESTE", [&](TfrmExportaCoordenadaEdit& e) {
      e.actGravarExecute();  // no name yet: refused before anything else
      e.btnAdicionarCampoClick();
      Adicionar(e, "UF", 0);
      e.btnAdicionarFixoClick();
      e.edtValorFixo->setText("AB");
      e.edtTamanhoFixo->setValue(4);
      e.btnAdicionarFixoClick();
      Adicionar(e, "UF", 3);
      Adicionar(e, "LATITUDE", 12);
      e.lbCamposSelecionados->setCurrentRow(0);
      e.btnRemoverCampoClick();
      e.lbCamposSelecionados->setCurrentRow(1);
      e.btnRemoverFixoClick();
      EXPECT_EQ(e.lbCamposSelecionados->count(), 3);
      QStringList linhas;
      for (int i = 0; i < e.lbCamposSelecionados->count(); ++i) linhas << e.lbCamposSelecionados->item(i)->text();
      EXPECT_EQ(linhas, (QStringList{"Campo Fixo 'AB' (4)", "UF (3)", "LATITUDE (12)"}));
    });
    EXPECT_EQ(caixas.Textos(),
              (QStringList{"O campo \"Descrição\" deve ser preenchido.", "Informe um campo para ser inserido",
                           "O tamanho informado para o campo é inválido.", "Informe um valor de campo fixo",
                           "O campo selecionado é fixo", "O campo selecionado não é fixo"}));
  }
  const char* itens[] = {"1:0=Campo Fixo 'AB')/4/T", "1:1=UF/3/F", "1:2=LATITUDE/12/F"};
  for (int ordem = 0; ordem < 3; ++ordem)
    EXPECT_EQ(Texto("SELECT E.CODIGOEMPRESA || ':' || I.ORDEM || '=' || I.LABEL || '/' || I.TAMANHO || '/' || I.FIXO "
                    "FROM CLIENTES_EXPORT E JOIN CLIENTES_EXPORT_ITENS I ON I.CODIGO_CLIENTES_EXP = E.CODIGO WHERE "
                    "E.DESCRICAO = 'LAYOUT TESTE' AND I.ORDEM = " +
                    std::to_string(ordem)),
              itens[ordem]);
  {
    TRespondedor caixas;
    NovoLayout(lista, "Layout Teste", [&](TfrmExportaCoordenadaEdit& e) { Adicionar(e, "UF", 2); });
    ASSERT_FALSE(caixas.Textos().isEmpty());
    EXPECT_EQ(caixas.Textos().front(),
              "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma "
              "descrição diferente.");
  }

  // Without a period every customer; with a start date the customer without a change time is left out.
  const fs::path arquivo = pasta / "clientes.txt";
  {
    TRespondedor caixas;
    Exportar(lista, "LAYOUT TESTE", arquivo, "", "");
    EXPECT_EQ(caixas.Textos(), QStringList{"Coordenadas de clientes exportadas com sucesso"});
  }
  const std::string bytes = Arquivo(arquivo);
  EXPECT_NE(bytes.find("AB  SP 10145999S   \r\n"), std::string::npos) << bytes.substr(0, 200);
  {
    TRespondedor caixas({"&Sim"});
    Exportar(lista, "LAYOUT TESTE", arquivo, "01/01/2000", "");
    ASSERT_FALSE(caixas.Textos().isEmpty());
    EXPECT_NE(caixas.Textos().back(), "Houve erro na exportação das coordenadas");
  }
  EXPECT_EQ(Arquivo(arquivo).find("AB  SP 10145999S"), std::string::npos);

  // A layout naming a column the customers lack: the run stops with the error.
  Executar(
      "INSERT INTO CLIENTES_EXPORT_ITENS (CODIGO, CODIGO_CLIENTES_EXP, NOME_COLUNA, LABEL, TAMANHO, ORDEM, "
      "FIXO, APAGADO) SELECT 97901, E.CODIGO, 'NAO_EXISTE', 'NAO_EXISTE', 3, 9, 'F', 'F' FROM CLIENTES_EXPORT E "
      "WHERE E.DESCRICAO = 'LAYOUT TESTE'");
  {
    TRespondedor caixas({"&Sim"});
    Exportar(lista, "LAYOUT TESTE", pasta / "erro.txt", "", "");
    EXPECT_EQ(caixas.Textos().back(), "Houve erro na exportação das coordenadas");
  }
}

}  // namespace
