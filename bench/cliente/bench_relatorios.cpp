// The banded report engine's speed: a 10,000-row, 8-column report rendered to PDF (laid out and
// drawn), in pages per second, beside QPdfWriter drawing the same text lines at the same places
// directly; and the same report exported to XLSX (its positional grid), in rows per second,
// beside libxlsxwriter writing the same cells directly. Both in the same run, each figure the
// median of 5 passes (Qt offscreen); run the program 3 times and quote the medians.
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/comum/medidas.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "plataforma/tabelas/tabela.h"

namespace {

constexpr int kLinhas = 10000;
constexpr int kColunas = 8;
// Millimetres, shared by the template and the direct drawing so that both break pages alike. Eight
// columns of 34 take 272, which with two margins of 6.35 makes 284.7 of the 297 of a landscape A4.
constexpr double kLargura = 34, kAltura = 4.5, kMargem = 6.35, kCabecalho = 10, kRodape = 8;

tabelas::DefCampo Campo(std::string nome, tabelas::TipoCampo tipo) {
  tabelas::DefCampo c;
  c.Nome = std::move(nome);
  c.Tipo = tipo;
  return c;
}

// Builds the report's JSON template. The pipeline name pplDados and the fields C0 to C7 must match
// what main binds and the columns of its table.
QByteArray Modelo() {
  QString detalhe;
  // Column c starts at c * 34 and is 33 wide, leaving a gap of 1 mm: column 2 covers 68 to 101.
  // The comma goes before every element but the first, as JSON allows none at the end.
  for (int c = 0; c < kColunas; ++c)
    detalhe += QString(R"(%1{"tipo": "texto", "campo": "C%2", "x": %3, "y": 0, "largura": %4, "altura": %5})")
                   .arg(c ? "," : "")
                   .arg(c)
                   .arg(c * kLargura)
                   .arg(kLargura - 1)
                   .arg(kAltura);
  QString campos;
  for (int c = 0; c < kColunas; ++c) campos += QString("%1\"C%2\"").arg(c ? "," : "").arg(c);
  // Each arg fills the lowest numbered marker still left, so the order of the calls below is the
  // order of %1 to %5. Text put in early must hold no such marker itself, or a later arg would
  // fill it.
  return QString(R"({"nome": "ppBench", "papel": "A4", "orientacao": "paisagem", "pipeline": "pplDados",
    "pipelines": {"pplDados": {"campos": [%1]}},
    "cabecalho": {"altura": %2, "elementos": [{"tipo": "rotulo", "x": 0, "y": 1, "largura": 200, "altura": 8,
      "texto": "RELATÓRIO DE DESEMPENHO", "tamanho": 12, "negrito": true}]},
    "detalhe": {"altura": %3, "elementos": [%4]},
    "rodape": {"altura": %5, "elementos": [{"tipo": "pagina", "texto": "Pág. ", "formato": "#00", "x": 230, "y": 2,
      "largura": 50, "altura": 5, "alinhamento": "direita"}]}})")
      .arg(campos)
      .arg(kCabecalho)
      .arg(kAltura)
      .arg(detalhe)
      .arg(kRodape)
      .toUtf8();
}

// The same pages drawn straight on a QPdfWriter: header, the rows' eight texts, the page number.
int PdfDireto(const std::vector<std::vector<QString>>& linhas, const QString& arquivo) {
  QPdfWriter pdf(arquivo);
  pdf.setResolution(300);
  // No page margins: coordinates then start at the paper's edge, and kMargem is added by hand in
  // each rectangle. The layout is set before the painter opens the first page.
  pdf.setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(), QPageLayout::Millimeter));
  QPainter p(&pdf);
  // Dots per millimetre at 300 dpi, about 11.81; the 6.35 mm margin becomes 75 dots.
  const double k = 300 / 25.4;
  QFont titulo("Arial");
  titulo.setPointSizeF(12);
  titulo.setBold(true);
  QFont texto("Arial");
  texto.setPointSizeF(8);
  // Tied to the writer so that point sizes are resolved at its 300 dpi and not at the screen's.
  const QFont t1(titulo, &pdf), t2(texto, &pdf);
  // Lowest edge a row may reach: 210 - 6.35 - 8 = 195.65. Rows start at 16.35, so 39 rows of 4.5
  // fit on a page and 10,000 rows take 257 pages.
  const double fundo = 210 - kMargem - kRodape;
  int pagina = 0;
  // Far below any page, so the first row opens page 1 through the same test as later breaks.
  double y = 1e9;
  // Writes the current value of pagina, padded to two digits: page 3 reads "Pág. 03".
  auto rodape = [&] {
    p.setFont(t2);
    p.drawText(QRectF((kMargem + 230) * k, (fundo + 2) * k, 50 * k, 5 * k), Qt::AlignRight | Qt::AlignVCenter,
               QString("Pág. %1").arg(pagina, 2, 10, QChar('0')));
  };
  for (const auto& l : linhas) {
    if (y + kAltura > fundo) {
      // The painter already starts on a page, so only later breaks close one. The footer has to
      // come before newPage and before the count goes up, or it would land on the next page or
      // carry its number.
      if (pagina) {
        rodape();
        pdf.newPage();
      }
      ++pagina;
      p.setFont(t1);
      p.drawText(QRectF(kMargem * k, (kMargem + 1) * k, 200 * k, 8 * k), Qt::AlignLeft | Qt::AlignVCenter,
                 "RELATÓRIO DE DESEMPENHO");
      // Back to the rows' font after the title; the loop over the columns sets none itself.
      p.setFont(t2);
      y = kMargem + kCabecalho;
    }
    for (int c = 0; c < kColunas; ++c)
      p.drawText(QRectF((kMargem + c * kLargura) * k, y * k, (kLargura - 1) * k, kAltura * k),
                 Qt::AlignLeft | Qt::AlignVCenter, l[static_cast<size_t>(c)]);
    y += kAltura;
  }
  // The loop writes a footer only when another page follows, so the last page gets its own here.
  rodape();
  // Finishes the document inside the function, so the caller's time includes completing the file.
  p.end();
  return pagina;
}

// Takes the grid the engine has already built, so both sides write the same texts. Empty cells are
// skipped, and the positions in the grid become the sheet's row and column.
void XlsxDireto(const cliente::TGradeExportacao& grade, const std::string& arquivo) {
  lxw_workbook* livro = workbook_new(arquivo.c_str());
  lxw_worksheet* folha = workbook_add_worksheet(livro, nullptr);
  for (size_t l = 0; l < grade.Linhas.size(); ++l)
    for (size_t c = 0; c < grade.Linhas[l].size(); ++c)
      if (!grade.Linhas[l][c].Texto.isEmpty())
        worksheet_write_string(folha, static_cast<lxw_row_t>(l), static_cast<lxw_col_t>(c),
                               grade.Linhas[l][c].Texto.toStdString().c_str(), nullptr);
  // libxlsxwriter assembles the file and frees the workbook here; without this call there would be
  // no output, and the main cost of writing would go untimed.
  workbook_close(livro);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The process number keeps two runs at the same time from writing over each other's files.
  const auto pasta = std::filesystem::temp_directory_path() / ("bench-relatorios-" + std::to_string(::getpid()));
  std::filesystem::create_directories(pasta);

  tabelas::Tabela t("cdsDados");
  std::vector<tabelas::DefCampo> campos;
  for (int c = 0; c < kColunas; ++c) campos.push_back(Campo("C" + std::to_string(c), tabelas::TipoCampo::Texto));
  t.CriarLocal(campos);
  // The same texts as the table's, already as QString, so the direct drawing spends no time on
  // field access or conversion.
  std::vector<std::vector<QString>> linhas;
  for (int i = 0; i < kLinhas; ++i) {
    t.Acrescentar();
    std::vector<QString> l;
    for (int c = 0; c < kColunas; ++c) {
      // Odd columns get the longer text: row 3 has "R3 C0" and then "R3 C1 texto".
      const std::string v = "R" + std::to_string(i) + " C" + std::to_string(c) + (c % 2 ? " texto" : "");
      t.DefinirValor("C" + std::to_string(c), v);
      l.push_back(QString::fromStdString(v));
    }
    t.Gravar();
    linhas.push_back(std::move(l));
  }
  auto r = cliente::TRelatorioBandas::DeTexto(Modelo(), "ppBench");
  r->VincularPipeline("pplDados", t);

  std::vector<double> motorPdf, diretoPdf, razaoPdf, motorXlsx, diretoXlsx, razaoXlsx;
  int paginas = 0;
  size_t linhasGrade = 0;
  for (int passo = 0; passo < 5; ++passo) {
    long long t0 = bench::AgoraNs();
    cliente::GerarPDF(*r, pasta / "motor.pdf");
    const double sMotor = (bench::AgoraNs() - t0) / 1e9;
    // Read after GerarPDF, from the report that has just been rendered.
    paginas = r->Paginas();
    t0 = bench::AgoraNs();
    const int paginasDireto = PdfDireto(linhas, QString::fromStdString((pasta / "direto.pdf").string()));
    const double sDireto = (bench::AgoraNs() - t0) / 1e9;
    // A difference is only reported, not fatal: each side's speed is worked out from its own page
    // count.
    if (paginasDireto != paginas) std::fprintf(stderr, "pages differ: %d vs %d\n", paginas, paginasDireto);
    motorPdf.push_back(paginas / sMotor);
    diretoPdf.push_back(paginasDireto / sDireto);
    razaoPdf.push_back(motorPdf.back() / diretoPdf.back());

    t0 = bench::AgoraNs();
    // Building the grid is part of the engine's time, while the direct writer receives it
    // ready-made.
    const auto grade = r->GradeExportacao();
    cliente::ExportarXLSX(grade, pasta / "motor.xlsx");
    const double sGrade = (bench::AgoraNs() - t0) / 1e9;
    linhasGrade = grade.Linhas.size();
    t0 = bench::AgoraNs();
    XlsxDireto(grade, (pasta / "direto.xlsx").string());
    const double sXlsx = (bench::AgoraNs() - t0) / 1e9;
    // Both speeds count the 10,000 data rows rather than the grid's rows, so their ratio is simply
    // the direct time over the engine's: 0.2 s against 0.4 s gives 50%.
    motorXlsx.push_back(kLinhas / sGrade);
    diretoXlsx.push_back(kLinhas / sXlsx);
    razaoXlsx.push_back(motorXlsx.back() / diretoXlsx.back());
  }
  std::printf(
      "PDF, %d rows x %d columns, %d pages: median %.1f pages/s through the engine, %.1f drawn directly; median ratio %.0f%% (goal >= 40%%)\n",
      kLinhas, kColunas, paginas, bench::Mediana(motorPdf), bench::Mediana(diretoPdf), 100 * bench::Mediana(razaoPdf));
  std::printf(
      "XLSX, %d rows (%zu grid rows): median %.0f rows/s through the engine, %.0f written directly; median ratio %.0f%% (goal >= 50%%)\n",
      kLinhas, linhasGrade, bench::Mediana(motorXlsx), bench::Mediana(diretoXlsx), 100 * bench::Mediana(razaoXlsx));
  // Removes the four output files together with their folder, after the last measure.
  std::filesystem::remove_all(pasta);
  return 0;
}
