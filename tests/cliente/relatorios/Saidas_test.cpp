// The reports' outputs are written to a temporary file beside the target and renamed when
// complete: a writer that fails part-way leaves the earlier file of that name as it was and no
// half file or temporary beside it; the failure names the file. The page-image, HTML and direct
// spreadsheet outputs.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "cliente/impressao/uListagem.h"
#include "tests/cliente/relatorios/suporte_relatorios.h"
#include "tests/suporte/ambiente.h"

namespace fs = std::filesystem;

namespace {

using teste_relatorios::Dados;

using cliente::TDadosListagem;
using cliente::TListagem;

std::string Ler(const fs::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void Escrever(const fs::path& arquivo, const std::string& conteudo) {
  std::ofstream(arquivo, std::ios::binary) << conteudo;
}

// The names in a folder other than `esperado` (a temporary left behind shows here).
std::vector<std::string> Sobras(const fs::path& pasta, const std::string& esperado) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(pasta))
    if (e.path().filename() != esperado) r.push_back(e.path().filename().string());
  return r;
}

// A report whose drawing fails on its second page, as a handler that raises would.
class TRelatorioQuebrado : public TListagem {
public:
  using TListagem::TListagem;
  void DesenharPagina(QPainter& p, int pagina) override {
    if (pagina == 2) throw std::runtime_error("falha ao desenhar a página 2");
    TListagem::DesenharPagina(p, pagina);
  }
};

TEST(SaidasRelatorio, FalhaNoMeioPreservaArquivoAnterior) {
  const auto pasta = teste::PastaTemporaria("saidas-falha");
  TRelatorioQuebrado quebrado(Dados(120));
  auto enorme = cliente::GradeListagem(Dados(30));
  enorme.Linhas.push_back({{QString(40000, 'x')}});  // over a spreadsheet cell's limit, after 31 rows
  const struct {
    const char* arquivo;
    std::function<void(const fs::path&)> gravar;
  } casos[] = {
      {"lista.pdf", [&](const fs::path& a) { cliente::GerarPDF(quebrado, a); }},
      {"lista.xlsx", [&](const fs::path& a) { cliente::ExportarXLSX(enorme, a); }},
      {"lista.csv",
       [&](const fs::path& a) {
         cliente::GravarSubstituindo(a, [](const fs::path& t) {
           std::ofstream(t, std::ios::binary) << "Código;Descr";  // half a file, then the disk fails
           throw std::runtime_error("disco cheio");
         });
       }},
      {"lista.png", [&](const fs::path& a) { cliente::ExportarImagens(quebrado, a, "PNG"); }},
  };
  for (const auto& c : casos) {
    const fs::path alvo = pasta / c.arquivo;
    const fs::path anterior = fs::path(c.arquivo).extension() == ".png" ? pasta / "lista_2.png" : alvo;
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    Escrever(anterior, "o arquivo que o usuário escolheu substituir");
    try {
      c.gravar(alvo);
      ADD_FAILURE() << c.arquivo << ": the failure was reported as success";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(pasta.string()), std::string::npos) << c.arquivo << ": " << e.what();
    }
    EXPECT_EQ(Ler(anterior), "o arquivo que o usuário escolheu substituir") << c.arquivo;
    // Only the earlier file (and, for page images, the complete first page) is left.
    auto sobras = Sobras(pasta, anterior.filename().string());
    if (fs::path(c.arquivo).extension() == ".png")
      EXPECT_EQ(sobras, (std::vector<std::string>{"lista_1.png"}));
    else
      EXPECT_TRUE(sobras.empty()) << c.arquivo << ": " << sobras.front();
  }
}

TEST(SaidasRelatorio, SubstituiQuandoCompletoEPastaRuim) {
  const auto pasta = teste::PastaTemporaria("saidas-ok");
  TListagem l(Dados(60));
  l.DefinirNomeDocumento("Listagem - Grupos");
  Escrever(pasta / "lista.csv", "antigo");
  ::chmod((pasta / "lista.csv").c_str(), 0640);
  cliente::ExportarCSV(l.GradeExportacao(), pasta / "lista.csv");
  EXPECT_EQ(Ler(pasta / "lista.csv")
                .rfind("\xEF\xBB\xBF"
                       "Código;Descrição\r\n1;GRUPO 1\r\n",
                       0),
            0u);
  struct stat s {};
  ASSERT_EQ(::stat((pasta / "lista.csv").c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 0777, 0640u);  // the replaced file's permissions stay
  EXPECT_TRUE(Sobras(pasta, "lista.csv").empty());

  // A folder that does not exist: one clear error naming the path, for every output.
  const fs::path ruim = pasta / "nao" / "existe";
  const std::function<void(const fs::path&)> saidas[] = {
      [&](const fs::path& a) { cliente::GerarPDF(l, a); },
      [&](const fs::path& a) { cliente::ExportarXLSX(l.GradeExportacao(), a); },
      [&](const fs::path& a) { cliente::ExportarCSV(l.GradeExportacao(), a); },
      [&](const fs::path& a) { cliente::ExportarHTML(l, a); },
      [&](const fs::path& a) { cliente::ExportarImagens(l, a, "PNG"); },
  };
  for (const auto& gravar : saidas) {
    try {
      gravar(ruim / "x.out");
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find((ruim / "x").string()), std::string::npos) << e.what();
    }
  }
  EXPECT_FALSE(fs::exists(pasta / "nao"));
}

// What a printed text is in the spreadsheet: a figure as the reports print one becomes a number
// with its format; codes, dates, times and mixed texts stay text.
TEST(SaidasRelatorio, NumerosImpressosNaPlanilha) {
  struct Caso {
    const char* texto;
    bool numero;
    double valor;
    const char* formato;
  };
  const Caso casos[] = {
      {"48", true, 48, "0"},
      {"100,00 %", true, 1, "0.00%"},
      {"33,33 %", true, 0.3333, "0.00%"},
      {"1.234,5", true, 1234.5, "#,##0.0"},
      {"-7", true, -7, "0"},
      {"0,25", true, 0.25, "0.00"},
      {"4,29 Km", false, 0, ""},
      {"001", false, 0, ""},
      {"12:30", false, 0, ""},
      {"30/12/2026", false, 0, ""},
      {"1,2,3", false, 0, ""},
      {"12.34", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    double v = 0;
    QString f;
    ASSERT_EQ(cliente::LerNumeroImpresso(QString::fromUtf8(c.texto), v, f), c.numero);
    if (!c.numero) continue;
    EXPECT_NEAR(v, c.valor, 1e-12);
    EXPECT_EQ(f.toStdString(), c.formato);
  }
}

TEST(SaidasRelatorio, ImagensHtmlEPlanilhaDireta) {
  const auto pasta = teste::PastaTemporaria("saidas-formatos");
  auto d = Dados(60);
  d.Linhas.push_back({"61", "<script>alert('x')</script> & \"aspas\""});
  d.Logo = QImage(200, 100, QImage::Format_RGB32);
  d.Logo.fill(Qt::red);
  TListagem l(d);
  l.DefinirNomeDocumento("Listagem - Grupos");

  const auto paginas = cliente::ExportarImagens(l, pasta / "lista.png", "PNG");
  EXPECT_EQ(paginas, (std::vector<fs::path>{pasta / "lista_1.png", pasta / "lista_2.png"}));
  for (const auto& p : paginas) {
    QImage img(QString::fromStdString(p.string()));
    EXPECT_EQ(img.size(), QSize(1240, 1754)) << p;  // A4 at 150 dpi
  }
  EXPECT_EQ(
      QImage(QString::fromStdString(cliente::ExportarImagens(l, pasta / "lista.jpg", "JPEG")[0].string())).width(),
      1240);
  EXPECT_TRUE(fs::exists(pasta / "lista_2.bmp") ||
              (cliente::ExportarImagens(l, pasta / "lista.bmp", "BMP"), fs::exists(pasta / "lista_2.bmp")));

  cliente::ExportarHTML(l, pasta / "lista.html");
  const std::string html = Ler(pasta / "lista.html");
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;aspas&quot;"), std::string::npos);
  EXPECT_NE(html.find(">GRUPO 60<"), std::string::npos);
  EXPECT_NE(html.find("src=\"data:image/png;base64,"), std::string::npos);  // the logo inline
  EXPECT_EQ(html.find("http"), std::string::npos);                          // nothing from outside

  std::vector<fs::path> abertos;
  auto abridor = cliente::AbridorArquivos();
  cliente::AbridorArquivos() = [&](const fs::path& a) { abertos.push_back(a); };
  cliente::ExportarPlanilhaDireta(l, pasta / "direta.xlsx");
  cliente::AbridorArquivos() = abridor;
  EXPECT_EQ(abertos, (std::vector<fs::path>{pasta / "direta.xlsx"}));
  int erro = 0;
  zip_t* z = zip_open((pasta / "direta.xlsx").c_str(), ZIP_RDONLY, &erro);
  ASSERT_TRUE(z);
  EXPECT_GE(zip_name_locate(z, "xl/worksheets/sheet1.xml", 0), 0);
  EXPECT_LT(zip_name_locate(z, "xl/worksheets/sheet2.xml", 0), 0);
  zip_close(z);
}

}  // namespace
