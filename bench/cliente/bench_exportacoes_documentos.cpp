// The preview's document exports of a 50-page banded report (a header, eight text columns per row,
// the page number), each beside the PDF export of the same report in the same run: RTF, GIF, EMF,
// WMF and the archive, in seconds, each figure the median of 5 passes, with its ratio to the
// same pass's PDF (goal <= 3x). Qt offscreen; run the program 3 times and quote the medians.
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/comum/medidas.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "plataforma/tabelas/tabela.h"

namespace {

constexpr int kColunas = 8;
// Eight columns of 34 take up 272, which stays inside the 280 of the line drawn under the header.
constexpr double kLargura = 34, kAltura = 4.5;

// Produces the report's JSON. The pipeline's field list and the detail elements come out of the
// same loop, so they name the same columns, C0 to C7, which the table in main must also have.
QByteArray Modelo() {
  QString detalhe, campos;
  for (int c = 0; c < kColunas; ++c) {
    // Each arg call fills the lowest placeholder still open, so the calls must keep this order.
    // Column 0 gets an empty string instead of a comma; column 1 starts at x = 34 and is 33 wide,
    // leaving a gap of 1.
    detalhe += QString(R"(%1{"tipo": "texto", "campo": "C%2", "x": %3, "y": 0, "largura": %4, "altura": %5})")
                   .arg(c ? "," : "")
                   .arg(c)
                   .arg(c * kLargura)
                   .arg(kLargura - 1)
                   .arg(kAltura);
    campos += QString("%1\"C%2\"").arg(c ? "," : "").arg(c);
  }
  // The inserted pieces hold no percent signs, so a later arg call can't replace anything inside
  // them.
  return QString(R"({"nome": "ppBench", "papel": "A4", "orientacao": "paisagem", "pipeline": "pplDados",
    "pipelines": {"pplDados": {"campos": [%1]}},
    "cabecalho": {"altura": 10, "elementos": [{"tipo": "rotulo", "x": 0, "y": 1, "largura": 200, "altura": 8,
      "texto": "RELATÓRIO DE DESEMPENHO", "tamanho": 12, "negrito": true},
      {"tipo": "linha", "x": 0, "y": 9.5, "largura": 280, "altura": 0}]},
    "detalhe": {"altura": %2, "elementos": [%3]},
    "rodape": {"altura": 8, "elementos": [{"tipo": "pagina", "texto": "Pág. ", "formato": "#00", "x": 230, "y": 2,
      "largura": 50, "altura": 5, "alinhamento": "direita"}]}})")
      .arg(campos)
      .arg(kAltura)
      .arg(detalhe)
      .toUtf8();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const auto pasta = std::filesystem::temp_directory_path() / ("bench-exportacoes-" + std::to_string(::getpid()));
  std::filesystem::create_directories(pasta);

  tabelas::Tabela t("cdsDados");
  std::vector<tabelas::DefCampo> campos;
  for (int c = 0; c < kColunas; ++c) {
    tabelas::DefCampo d;
    d.Nome = "C" + std::to_string(c);
    d.Tipo = tabelas::TipoCampo::Texto;
    campos.push_back(d);
  }
  t.CriarLocal(campos);
  auto r = cliente::TRelatorioBandas::DeTexto(Modelo(), "ppBench");
  // The name must be the one the JSON declares as its pipeline. The table is declared before the
  // report and so outlives it.
  r->VincularPipeline("pplDados", t);
  // Rows until the report has 50 pages.
  for (int i = 0; r->Paginas() < 50; ++i) {
    // Rows go in by batches of 40, so the page count is asked for once per batch rather than once
    // per row.
    for (int k = 0; k < 40; ++k) {
      t.Acrescentar();
      for (int c = 0; c < kColunas; ++c)
        t.DefinirValor("C" + std::to_string(c), "R" + std::to_string(i * 40 + k) + " C" + std::to_string(c));
      t.Gravar();
    }
  }
  // The last batch may run past page 50; rows are then removed from the end, one by one, until the
  // report is back at 50 pages.
  while (r->Paginas() > 50) {
    t.Ultimo();
    t.Excluir();
  }
  const int paginas = r->Paginas();

  // The lambdas hold references to the report and the folder, both of which live until main ends.
  // Each format rewrites its own file in each pass.
  const std::vector<std::pair<const char*, std::function<void()>>> exportacoes = {
      {"RTF", [&] { cliente::ExportarRTF(*r, pasta / "x.rtf"); }},
      {"GIF", [&] { cliente::ExportarGIF(*r, pasta / "x.gif"); }},
      {"EMF", [&] { cliente::ExportarEMF(*r, pasta / "x.emf"); }},
      {"WMF", [&] { cliente::ExportarWMF(*r, pasta / "x.wmf"); }},
      {"archive", [&] { cliente::GravarArquivoRelatorio(*r, pasta / "x.nvr"); }},
  };
  std::vector<double> pdf;
  // Indexed like exportacoes: one list of times and one of ratios per format.
  std::vector<std::vector<double>> tempos(exportacoes.size()), razoes(exportacoes.size());
  for (int passo = 0; passo < 5; ++passo) {
    long long t0 = bench::AgoraNs();
    // The PDF comes first in the pass because its time is the divisor for the formats after it.
    // With 2 s for the PDF, an RTF of 5 s counts as 2.5x, inside the goal of 3x.
    cliente::GerarPDF(*r, pasta / "x.pdf");
    const double sPdf = (bench::AgoraNs() - t0) / 1e9;
    pdf.push_back(sPdf);
    for (size_t e = 0; e < exportacoes.size(); ++e) {
      t0 = bench::AgoraNs();
      exportacoes[e].second();
      const double s = (bench::AgoraNs() - t0) / 1e9;
      tempos[e].push_back(s);
      razoes[e].push_back(s / sPdf);
    }
  }
  std::printf("%d pages: PDF median %.3f s\n", paginas, bench::Mediana(pdf));
  for (size_t e = 0; e < exportacoes.size(); ++e)
    std::printf("%-8s median %.3f s, median ratio to the PDF %.2fx (goal <= 3x)\n", exportacoes[e].first,
                bench::Mediana(tempos[e]), bench::Mediana(razoes[e]));
  std::filesystem::remove_all(pasta);
  return 0;
}
