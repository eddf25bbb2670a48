// The registry screens' printed list: pages and their texts (title, column titles, rows, print
// date, "Pág. : 01"), a blank page without data, the logo centred on the paper, the PDF file, and
// the spreadsheet and CSV exports read back.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cliente/impressao/uListagem.h"
#include "tests/suporte/ambiente.h"

namespace {

using cliente::TDadosListagem;
using cliente::TListagem;

TDadosListagem Dados(int linhas) {
  TDadosListagem d;
  d.Titulo = "Grupos de Controle";
  d.Colunas = {"Código", "Descrição"};
  d.Larguras = {60, 250};
  d.Numericas = {true, false};
  for (int i = 1; i <= linhas; ++i) d.Linhas.push_back({QString::number(i), QString("GRUPO %1").arg(i)});
  d.DataImpressao = QDateTime(QDate(2026, 12, 17), QTime(8, 5, 9));
  return d;
}

std::string Ler(const std::filesystem::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// One member of a zip archive (an XLSX) as text.
std::string LerDoZip(const std::filesystem::path& arquivo, const char* membro) {
  int erro = 0;
  zip_t* z = zip_open(arquivo.string().c_str(), ZIP_RDONLY, &erro);
  if (!z) return "<no zip>";
  std::string r = "<no member>";
  if (zip_file_t* f = zip_fopen(z, membro, 0)) {
    r.clear();
    char buf[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) r.append(buf, static_cast<size_t>(n));
    zip_fclose(f);
  }
  zip_close(z);
  return r;
}

size_t Contar(const std::string& texto, const std::string& parte) {
  size_t n = 0;
  for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

TEST(Listagem, PaginasETextos) {
  const struct { int linhas, paginas; } casos[] = {{0, 1}, {1, 1}, {54, 1}, {55, 2}, {120, 3}};
  for (const auto& c : casos) {
    TListagem l(Dados(c.linhas));
    EXPECT_EQ(l.Paginas(), c.paginas) << c.linhas;
  }
  TListagem l(Dados(60));
  ASSERT_EQ(l.Paginas(), 2);
  const QStringList p1 = l.TextosPagina(1);
  EXPECT_EQ(p1.front(), "Grupos de Controle");
  EXPECT_EQ(p1.mid(1, 2), (QStringList{"Código", "Descrição"}));
  EXPECT_TRUE(p1.contains("GRUPO 1"));
  EXPECT_TRUE(p1.contains("GRUPO 54"));
  EXPECT_FALSE(p1.contains("GRUPO 55"));
  EXPECT_EQ(p1.mid(p1.size() - 2), (QStringList{"17/12/2026 08:05:09", "Pág. : 01"}));
  const QStringList p2 = l.TextosPagina(2);
  EXPECT_EQ(p2.front(), "Grupos de Controle");  // every page carries the header band
  EXPECT_TRUE(p2.contains("GRUPO 60"));
  EXPECT_EQ(p2.back(), "Pág. : 02");
  // Without data: one page with the bands and no rows.
  TListagem vazia(Dados(0));
  EXPECT_EQ(vazia.TextosPagina(1),
            (QStringList{"Grupos de Controle", "Código", "Descrição", "17/12/2026 08:05:09", "Pág. : 01"}));
  EXPECT_EQ(TListagem::TextoPagina(7), "07");
  EXPECT_EQ(TListagem::TextoPagina(123), "123");
  EXPECT_EQ(l.Layout().pageSize().id(), QPageSize::A4);
  EXPECT_EQ(l.Layout().orientation(), QPageLayout::Portrait);
  EXPECT_DOUBLE_EQ(l.Layout().margins(QPageLayout::Millimeter).left(), 6.35);
}

TEST(Listagem, LogoCentradoNoPapel) {
  auto d = Dados(1);
  EXPECT_EQ(TListagem(d).EsquerdaLogo(), 105);      // no logo: width 0
  d.Logo = QImage(300, 100, QImage::Format_RGB32);  // 30 mm wide at the footer's 10 mm height
  EXPECT_EQ(TListagem(d).EsquerdaLogo(), 90);
  d.Logo = QImage(250, 100, QImage::Format_RGB32);  // 25 mm: Trunc(105 - 12.5)
  EXPECT_EQ(TListagem(d).EsquerdaLogo(), 92);
}

TEST(Listagem, PdfXlsxECsv) {
  const auto pasta = teste::PastaTemporaria("listagem");
  auto d = Dados(60);
  d.Linhas.push_back({"1,234.50", "DIZ \"OI\"; TCHAU"});
  d.Logo = QImage(200, 100, QImage::Format_RGB32);
  d.Logo.fill(Qt::red);
  TListagem l(d);
  l.DefinirNomeDocumento("Listagem - Grupos de Controle");

  cliente::GerarPDF(l, pasta / "lista.pdf");
  const std::string pdf = Ler(pasta / "lista.pdf");
  EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
  EXPECT_EQ(Contar(pdf, "/Type /Page\n") + Contar(pdf, "/Type /Page ") + Contar(pdf, "/Type /Page/"), 2u);
  EXPECT_NE(pdf.find("/MediaBox [0 0 595"), std::string::npos);  // A4 in points

  cliente::ExportarXLSX(d, pasta / "lista.xlsx");
  const std::string textos = LerDoZip(pasta / "lista.xlsx", "xl/sharedStrings.xml");
  for (const char* t : {"Código", "Descrição", "GRUPO 1<", "GRUPO 60<", "DIZ \"OI\"; TCHAU"})
    EXPECT_NE(textos.find(t), std::string::npos) << t << " in " << textos;
  const std::string folha = LerDoZip(pasta / "lista.xlsx", "xl/worksheets/sheet1.xml");
  EXPECT_NE(folha.find("<v>1234.5</v>"), std::string::npos);  // a number column stays a number
  EXPECT_NE(LerDoZip(pasta / "lista.xlsx", "xl/workbook.xml").find("name=\"Grupos de Controle\""), std::string::npos);

  cliente::ExportarCSV(d, pasta / "lista.csv");
  const std::string csv = Ler(pasta / "lista.csv");
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBF"
                      "Código;Descrição\r\n1;GRUPO 1\r\n",
                      0),
            0u)
      << csv.substr(0, 60);
  EXPECT_NE(csv.find("\r\n1,234.50;\"DIZ \"\"OI\"\"; TCHAU\"\r\n"), std::string::npos);

  // A folder that does not exist: the failure is reported, nothing claims success.
  EXPECT_THROW(cliente::ExportarCSV(d, pasta / "nao" / "existe.csv"), std::runtime_error);
  EXPECT_THROW(cliente::ExportarXLSX(d, pasta / "nao" / "existe.xlsx"), std::runtime_error);
}

}  // namespace
