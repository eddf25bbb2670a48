// Vehicle types end to end: CentralFrota's program block with the real main window against
// PonteCliente on the demonstration database (loopback, Qt offscreen): the menu item opens the
// list with the buttons the user type holds, the editor adds a type with its category and icon,
// refuses a duplicate description and the empty fields, keeps SVG icons out of the icon files,
// and the list refuses to delete a type that vehicles use.
#include <QFileInfo>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <fstream>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/cadastros/unTipoVeiculosBrowse.h"
#include "cliente/cadastros/unTipoVeiculosEdit.h"
#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "cliente/impressao/uListagem.h"
#include "tests/cliente/relatorios/suporte_relatorios.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;
using cliente::TfrmTipoVeiculosBrowse;
using cliente::TfrmTipoVeiculosEdit;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;
namespace fs = std::filesystem;

// A 1x1 PNG.
std::string Png() {
  QImage imagem(1, 1, QImage::Format_ARGB32);
  imagem.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  imagem.save(&buffer, "PNG");
  return bytes.toStdString();
}
const std::string kPng = Png();
const std::string kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/>";

using NoEditor = teste_cadastros::NoEditor<TfrmTipoVeiculosEdit>;

class TiposVeiculos : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_tipos_veiculos"; }
  // The types the tests make and the list's remembered layout gone before each test.
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    teste_cli::ExecutarLote(texto,
                            {"DELETE FROM TIPOS_VEICULOS WHERE CODIGO IN (900, 901) OR TRIM(DESCRICAO) = "
                             "'BASCULANTE'",
                             "DELETE FROM USUARIOS_FORMULARIOS WHERE NOME_FORMULARIO = 'frmTipoVeiculosBrowse'"});
  }
  void PrepararBanco() override {
    // The demonstration company as a customer company: its screens get the menu item's code.
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    // Functionalities below "Cadastro de Tipos de Veículos" (tag 210, entry 16): ADMIN holds all
    // four, OPERADOR the list and only "edit" (2).
    for (int tag = 1; tag <= 4; ++tag) {
      Executar(fmt::format(
          "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
          "({}, 16, 'F{}', {}, {}, 'F', 'F') MATCHING (CODIGO)",
          9200 + tag, tag, tag, tag));
      Executar(
          fmt::format("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, {}) "
                      "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
                      9200 + tag));
    }
    Executar(
        "DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 2 AND CODIGOPERFIL IN "
        "(SELECT CODIGO FROM PERFIL WHERE CODIGOPAI = 16)");
    for (int perfil : {1, 14, 16, 9202})
      Executar(
          fmt::format("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (2, {}) "
                      "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
                      perfil));
  }
  void TearDown() override {
    cliente::ImpressaoListas() = {};
    TelaCadastros::TearDown();
  }
  // The list opened from its menu item.
  TfrmTipoVeiculosBrowse* AbrirLista() {
    QAction* item = programa.Principal->Item("CadastrodeTiposdeVeiculos1");
    EXPECT_TRUE(item && item->isEnabled());
    if (!item) return nullptr;
    item->trigger();
    TfrmTipoVeiculosBrowse* lista = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      lista = qobject_cast<TfrmTipoVeiculosBrowse*>(programa.Principal->Formulario("frmTipoVeiculosBrowse"));
      return lista && lista->tblLista().Ativa();
    }));
    return lista;
  }
  static bool IrPara(TfrmTipoVeiculosBrowse* l, const char* descricao) {
    return l->tblLista().Localizar("DESCRICAO", {tabelas::Valor(descricao)});
  }
  fs::path Arquivo(const std::string& nome, const std::string& conteudo) {
    const fs::path p = pasta / nome;
    std::ofstream(p, std::ios::binary | std::ios::trunc) << conteudo;
    return p;
  }
};
TESTE_CLI_COMPARTILHADA(TiposVeiculos);

TEST_F(TiposVeiculos, SoEditarMostraEditarFiltrarDetalheELimpar) {
  ASSERT_TRUE(Iniciar("OPERADOR"));
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->windowTitle(), "Cadastro de Tipos de Veiculos");
  EXPECT_TRUE(lista->btnEdita->isVisible());
  EXPECT_TRUE(lista->btnBusca->isVisible());
  EXPECT_TRUE(lista->btnDetalhe->isVisible());
  EXPECT_TRUE(lista->btnLimpar->isVisible());
  EXPECT_FALSE(lista->btnNovo->isVisible());
  EXPECT_FALSE(lista->btnApaga->isVisible());
  EXPECT_FALSE(lista->btnImprimir->isVisible());
  // Ctrl+Insert opens nothing without "new".
  NoEditor editores([](TfrmTipoVeiculosEdit& e) { e.reject(); });
  lista->grdLista->setFocus();
  QTest::keyClick(lista->grdLista, Qt::Key_Insert, Qt::ControlModifier);
  QTest::qWait(0);
  EXPECT_EQ(editores.vezes, 0);
  // The list shows the shared type of the demonstration fleet, its description only.
  EXPECT_TRUE(IrPara(lista, "CAMINHAO"));
  EXPECT_EQ(lista->ColunasVisiveis().size(), 1u);
}

TEST_F(TiposVeiculos, AdministradorIncluiComCategoriaEIconeRecusaDuplicadoENaoApagaEmUso) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  TRespondedor respondedor({"OK", "OK", "OK", "OK"});
  const fs::path png = Arquivo("icone.png", kPng);

  // New: the empty fields first, then "BASCULANTE", category 7, a PNG tracking icon.
  {
    NoEditor editor([&](TfrmTipoVeiculosEdit& e) {
      EXPECT_EQ(e.cbxCategoria->currentIndex(), -1);
      EXPECT_EQ(e.cbxCategoria->placeholderText(), "Selecione a categoria");
      e.actGravarExecute();  // no description
      QTest::keyClicks(e.edtDescricao, "BASCULANTE");
      e.actGravarExecute();  // no category
      e.cbxCategoria->setCurrentIndex(6);
      e.chkIconeCustomizado->click();
      e.EscolherArquivo = [&] { return QString::fromStdString(png.string()); };
      e.imgIconeRastreamentoClick(0);
      EXPECT_FALSE(e.imgIconeRastreamento->pixmap().isNull());
      e.actGravarExecute();
    });
    lista->actNovo->trigger();
    EXPECT_EQ(editor.vezes, 1);
  }
  EXPECT_EQ(respondedor.Textos(),
            (QStringList{"O campo \"Descrição\" deve ser preenchido.", "O campo \"Categoria\" deve ser preenchido."}));
  const std::string codigo = Texto("SELECT CODIGO FROM TIPOS_VEICULOS WHERE DESCRICAO = 'BASCULANTE'");
  ASSERT_FALSE(codigo.empty());
  EXPECT_EQ(
      Texto("SELECT CATEGORIA || ':' || CODIGOEMPRESA || ':' || APAGADO FROM TIPOS_VEICULOS WHERE CODIGO = " + codigo),
      "7:1:F");
  EXPECT_EQ(Texto("SELECT ICONE FROM TIPOS_VEICULOS WHERE CODIGO = " + codigo), kPng);
  ASSERT_TRUE(IrPara(lista, "BASCULANTE"));

  // Reopened: the icon is written beside the program and shown; the category is selected.
  const fs::path iconeR = fs::path(pasta / "cliente" / "imagens") / ("veiculo_" + codigo + "_r.png");
  EXPECT_FALSE(fs::exists(iconeR));
  {
    NoEditor editor([&](TfrmTipoVeiculosEdit& e) {
      EXPECT_EQ(e.cbxCategoria->currentIndex(), 6);
      EXPECT_TRUE(e.chkIconeCustomizado->isChecked());
      EXPECT_FALSE(e.imgIconeRastreamento->pixmap().isNull());
      EXPECT_TRUE(e.lblRast->isHidden());
      e.reject();
    });
    lista->actEdita->trigger();
    EXPECT_EQ(editor.vezes, 1);
  }
  ASSERT_TRUE(fs::exists(iconeR));
  std::ifstream f(iconeR, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), kPng);

  // The same description again: refused, nothing written, the editor stays open.
  {
    NoEditor editor([&](TfrmTipoVeiculosEdit& e) {
      e.edtDescricao->setText("BASCULANTE");
      e.cbxCategoria->setCurrentIndex(13);
      e.actGravarExecute();
      EXPECT_TRUE(e.isVisible());
      // With blanks around it the text is another description.
      e.edtDescricao->setText(" BASCULANTE ");
      e.actGravarExecute();
    });
    lista->actNovo->trigger();
  }
  EXPECT_EQ(respondedor.Textos().value(2),
            "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM TIPOS_VEICULOS WHERE DESCRICAO = 'BASCULANTE'"), "1");
  EXPECT_EQ(Texto("SELECT CATEGORIA FROM TIPOS_VEICULOS WHERE DESCRICAO = ' BASCULANTE '"), "14");

  // "CAMINHAO" carries the 100 demonstration vehicles: not deleted. BASCULANTE is (soft).
  ASSERT_TRUE(IrPara(lista, "CAMINHAO"));
  lista->actApagar->trigger();
  EXPECT_EQ(respondedor.Textos().value(3).toStdString(),
            "Não é possível efetuar a exclusão!\r Existem veículos associados a este \"Tipo de Veículo\"!");
  EXPECT_EQ(Texto("SELECT APAGADO FROM TIPOS_VEICULOS WHERE CODIGO = 1"), "F");
  ASSERT_TRUE(IrPara(lista, "BASCULANTE"));
  lista->actApagar->trigger();
  EXPECT_EQ(respondedor.Textos().value(4), "Deseja apagar o registro selecionado?");
  EXPECT_EQ(Texto("SELECT APAGADO FROM TIPOS_VEICULOS WHERE CODIGO = " + codigo), "T");
}

TEST_F(TiposVeiculos, IconeSvgEIconesDesmarcados) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  Executar(
      "INSERT INTO TIPOS_VEICULOS (CODIGO, CODIGOEMPRESA, DESCRICAO, CATEGORIA, ICONE, ICONE_PARADO, "
      "ICONE_DESLOCAMENTO, APAGADO) VALUES (900, 1, 'VARREDEIRA', 1, '" +
      kSvg + "', '0', NULL, 'F')");
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  ASSERT_TRUE(IrPara(lista, "VARREDEIRA"));
  const fs::path png = Arquivo("parado.png", kPng);
  NoEditor editor([&](TfrmTipoVeiculosEdit& e) {
    // The SVG shows ".SVG" in place of its image; category 1 selects the first entry.
    EXPECT_EQ(e.cbxCategoria->currentIndex(), 0);
    EXPECT_TRUE(e.chkIconeCustomizado->isChecked());
    EXPECT_FALSE(e.lblRast->isHidden());
    EXPECT_TRUE(e.imgIconeRastreamento->isHidden());
    EXPECT_TRUE(e.lblPar->isHidden());
    EXPECT_FALSE(e.imgIconeParado->isHidden());
    // A PNG for the stopped icon shows at once.
    e.EscolherArquivo = [&] { return QString::fromStdString(png.string()); };
    e.imgIconeRastreamentoClick(1);
    EXPECT_FALSE(e.imgIconeParado->pixmap().isNull());
    // Unticked: the three icons become "0" and the images are cleared.
    e.chkIconeCustomizado->click();
    EXPECT_TRUE(e.imgIconeParado->pixmap().isNull());
    EXPECT_TRUE(e.lblRast->isHidden());
    e.actGravarExecute();
  });
  lista->actEdita->trigger();
  EXPECT_EQ(editor.vezes, 1);
  EXPECT_EQ(Texto("SELECT ICONE || ICONE_PARADO || ICONE_DESLOCAMENTO FROM TIPOS_VEICULOS WHERE CODIGO = 900"), "000");
  // The SVG was never written as an icon file.
  EXPECT_FALSE(fs::exists(pasta / "cliente" / "imagens" / "veiculo_900_r.png"));
}

TEST_F(TiposVeiculos, BuscaLarguraGuardadaEListaImpressa) {
  Executar(
      "INSERT INTO TIPOS_VEICULOS (CODIGO, CODIGOEMPRESA, DESCRICAO, CATEGORIA, APAGADO) VALUES "
      "(901, 1, 'BASCULANTE', 7, 'F')");
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  const int todas = lista->tblLista().QuantidadeRegistros();
  ASSERT_GT(todas, 1);

  // Searched on the server; closed with the panel open, the list comes back whole.
  lista->actBusca->trigger();
  lista->edtProcurar->setText("BASC");
  QTest::keyClick(lista->edtProcurar, Qt::Key_Return);
  EXPECT_EQ(lista->tblLista().QuantidadeRegistros(), 1);
  EXPECT_EQ(lista->pnlMensagem->text(), "1 registro encontrado");

  // Printed as the grid shows it, the column titled with its accent.
  QStringList textos;
  const fs::path pdf = pasta / "tipos.pdf";
  cliente::ImpressaoListas() = [&](cliente::TListagem& l) {
    textos = l.TextosPagina(1);
    cliente::GerarPDF(l, pdf);
  };
  lista->actImprimir->trigger();
  EXPECT_EQ(textos.mid(0, 3), (QStringList{"Cadastro de Tipos de Veiculos", "Tipos de Veículos", "BASCULANTE"}));
  ASSERT_FALSE(textos.isEmpty());
  EXPECT_EQ(textos.back(), "Pág. : 01");
  std::ifstream f(pdf, std::ios::binary);
  std::string inicio(4, '\0');
  f.read(inicio.data(), 4);
  EXPECT_EQ(inicio, "%PDF");

  lista->grdLista->setColumnWidth(lista->Modelo().Coluna("DESCRICAO"), 300);
  QPointer<TfrmTipoVeiculosBrowse> aberta(lista);
  lista->close();
  ASSERT_TRUE(Aguardar([&] { return aberta.isNull(); }));
  const std::string layout =
      "SELECT TAMANHO_CAMPOS FROM USUARIOS_FORMULARIOS WHERE CODIGO_USUARIO = 1 AND "
      "NOME_FORMULARIO = 'frmTipoVeiculosBrowse'";
  ASSERT_TRUE(Aguardar([&] { return Texto(layout) == "300 "; })) << Texto(layout);

  lista = AbrirLista();
  ASSERT_TRUE(lista);
  EXPECT_EQ(lista->tblLista().QuantidadeRegistros(), todas);
  EXPECT_FALSE(lista->pnBusca->isVisible());
  EXPECT_EQ(lista->grdLista->columnWidth(lista->Modelo().Coluna("DESCRICAO")), 300);
}

// The list's preview, opened from its screen: it finds a row's text and exports the pages as
// pictures and as HTML (the HTML opened afterwards).
TEST_F(TiposVeiculos, VisualizacaoDaListaProcuraEExportaImagemEHtml) {
  Executar(
      "INSERT INTO TIPOS_VEICULOS (CODIGO, CODIGOEMPRESA, DESCRICAO, CATEGORIA, APAGADO) VALUES "
      "(901, 1, 'BASCULANTE', 7, 'F')");
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* lista = AbrirLista();
  ASSERT_TRUE(lista);
  std::vector<fs::path> abertos;
  teste_relatorios::TRestaurarSaidas restaurar;
  cliente::AbridorArquivos() = [&](const fs::path& a) { abertos.push_back(a); };
  cliente::EscolhaArquivoExportacao() = [this](QWidget*, const QString&, const QString& sugestao, const QString&) {
    return QString::fromStdString((pasta / QFileInfo(sugestao).fileName().toStdString()).string());
  };
  QString busca, pagina, titulo;
  teste_relatorios::NaVisualizacao([&] { lista->actImprimir->trigger(); },
                                   [&](QWidget& w) {
                                     titulo = w.windowTitle();
                                     w.findChild<QLineEdit*>("edtProcurar")->setText("BASCULANTE");
                                     w.findChild<QPushButton*>("btnProcurar")->click();
                                     busca = w.findChild<QLabel*>("lblBusca")->text();
                                     pagina = w.findChild<QLabel*>("lblPagina")->text();
                                     w.findChild<QPushButton*>("btnPNG")->click();
                                     w.findChild<QPushButton*>("btnHTML")->click();
                                   });
  EXPECT_EQ(titulo, "Listagem - Cadastro de Tipos de Veiculos");
  EXPECT_EQ(busca, "1 de 1");
  EXPECT_EQ(pagina, "1 de 1");
  EXPECT_TRUE(fs::exists(pasta / (titulo.toStdString() + "_1.png")));
  // Each export opens what it wrote: the picture's first page, then the page.
  ASSERT_EQ(abertos, (std::vector<fs::path>{pasta / (titulo.toStdString() + "_1.png"),
                                            pasta / (titulo.toStdString() + ".html")}));
  std::ifstream f(abertos.back(), std::ios::binary);
  const std::string html((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(html.find(">BASCULANTE<"), std::string::npos);
  EXPECT_NE(html.find(">Pág. : 01<"), std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
