// The garage screen's print: the grid's rows (as its filter leaves them) in the list's seven
// columns on A4 landscape, with the title, the footer's page number and the logo centred on the
// landscape paper; a blank page without rows; the PDF's page is landscape.
#include <gtest/gtest.h>

#include <QPainter>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cliente/rastreamento/uEntradaSaidaGaragemImpressao.h"
#include "cliente/impressao/uRelatorio.h"

namespace {

using namespace cliente::rastreamento;

// Fills the table with two rows, vehicle 7 inside a garage and vehicle 8 outside with no garage
// name. INCOFORMIDADE is declared but left unset in both.
void Grade(tabelas::Tabela& t) {
  std::vector<tabelas::DefCampo> campos;
  for (const char* n : {"CODIGO", "IDENTIFICADOR", "DESCRICAO", "PLACA", "OPERACAO", "TURNO", "NOMEGARAGEM",
                        "EMGARAGEM", "INCOFORMIDADE"}) {
    tabelas::DefCampo c;
    c.Nome = n;
    // CODIGO is the one integer field, so the tests' filters (<> 7, < 0) compare it as a number.
    c.Tipo = std::string(n) == "CODIGO" ? tabelas::TipoCampo::Inteiro : tabelas::TipoCampo::Texto;
    campos.push_back(c);
  }
  t.CriarLocal(campos);
  // Row 8's description is markup on purpose: the print must show it literally, as plain cell
  // text.
  const struct {
    int Codigo;
    const char *Id, *Descricao, *Garagem, *Em;
  } linhas[] = {{7, "007", "DEMONSTRACAO 7", "GARAGEM CENTRAL", "S"}, {8, "008", "<script>x</script>", "", "N"}};
  for (const auto& l : linhas) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", l.Codigo);
    t.DefinirValor("IDENTIFICADOR", l.Id);
    t.DefinirValor("DESCRICAO", l.Descricao);
    t.DefinirValor("PLACA", "NVD0007");
    t.DefinirValor("OPERACAO", "OPERACAO COLETA");
    t.DefinirValor("TURNO", "MANHÃ");
    t.DefinirValor("NOMEGARAGEM", l.Garagem);
    t.DefinirValor("EMGARAGEM", l.Em);
    t.Gravar();
  }
}

TEST(EntradaSaidaGaragemImpressao, SeteColunasEmPaisagemEEmBrancoSemLinhas) {
  tabelas::Tabela grade;
  Grade(grade);
  // The filter leaves vehicle 7 out.
  grade.DefinirFiltro("CODIGO <> 7");
  grade.DefinirFiltrado(true);
  QImage logo(200, 100, QImage::Format_RGB32);
  logo.fill(Qt::darkGreen);
  // Built once the filter is on, so only vehicle 8's row is expected in the print.
  cliente::TListagem lista(DadosImpressaoGaragem(grade, logo));
  EXPECT_EQ(lista.Layout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(lista.Layout().pageSize().id(), QPageSize::A4);
  EXPECT_NEAR(lista.Layout().margins(QPageLayout::Millimeter).left(), 6.35, 1e-9);
  ASSERT_EQ(lista.Paginas(), 1);
  // The logo (20 mm wide at 10 mm high) centred on the 297 mm paper.
  EXPECT_EQ(lista.EsquerdaLogo(), 138);
  const QStringList textos = lista.TextosPagina(1);
  for (const char* t : {"Entrada e Saída de Garagem", "Identificador", "Descrição", "Placa", "Operação", "Turno",
                        "Garagem", "Em garagem", "<script>x</script>", "008", "N", "MANHÃ", "Pág. : 01"})
    EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
  // QStringList::contains compares whole entries, so the plate NVD0007 on the remaining row does
  // not count as "007".
  EXPECT_FALSE(textos.contains("007"));

  const auto pasta = std::filesystem::temp_directory_path() / "garagem_impressao";
  std::filesystem::create_directories(pasta);
  cliente::GerarPDF(lista, pasta / "garagem.pdf");
  std::ifstream f(pasta / "garagem.pdf", std::ios::binary);
  std::stringstream pdf;
  pdf << f.rdbuf();
  std::smatch m;
  // Kept in a named string because the smatch holds iterators into it, read again after the
  // search.
  const std::string texto = pdf.str();
  // The two captures are the page's width and height in the PDF; landscape means the first is the
  // larger.
  ASSERT_TRUE(std::regex_search(texto, m, std::regex(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])")));
  EXPECT_GT(std::stod(m[1]), std::stod(m[2]));
  // Images are written only when the environment variable names a destination; a normal run skips
  // this.
  if (const char* grab = std::getenv("NORVALE_GRAVAR_IMAGEM")) cliente::ExportarImagens(lista, grab, "PNG");

  tabelas::Tabela vazia;
  Grade(vazia);
  // Both codes, 7 and 8, are positive, so no row passes; the null logo is covered by the same
  // case.
  vazia.DefinirFiltro("CODIGO < 0");
  vazia.DefinirFiltrado(true);
  cliente::TListagem branca(DadosImpressaoGaragem(vazia, QImage()));
  ASSERT_EQ(branca.Paginas(), 1);
  EXPECT_FALSE(branca.TextosPagina(1).contains("008"));
  EXPECT_TRUE(branca.TextosPagina(1).contains("Entrada e Saída de Garagem"));
  std::filesystem::remove_all(pasta);
}

}  // namespace
