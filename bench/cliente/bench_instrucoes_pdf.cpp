// The itinerary instructions printout of 2,000 lines rendered to PDF through the banded template
// (the dialog's printout: its lines table bound, laid out, every page drawn into the PDF), beside
// the same lines drawn with a plain QPainter into a QPdfWriter (same paper, margins, font and line
// height, a new page when the next line would not fit) in the same run (goal: at most 3x).
//
//   bench_instrucoes_pdf [runs=5]
#include <QApplication>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/impressao/uRelatorio.h"
#include "cliente/roteirizacao/unRelatorioInstrucoesItinerario.h"

using namespace cliente::roteirizacao;

namespace {

constexpr int kLinhas = 2000;

double Direto(const std::vector<std::string>& linhas, const QString& arquivo) {
  const auto inicio = bench::AgoraNs();
  QPdfWriter pdf(arquivo);
  pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(6.35, 6.35, 6.35, 6.35),
                                QPageLayout::Millimeter));
  pdf.setResolution(300);
  QPainter p(&pdf);
  QFont f("Arial");
  f.setPointSizeF(9);
  p.setFont(f);
  const double mm = 300 / 25.4;
  const double altura = 6.5 * mm, topo = 26 * mm, base = (297 - 12.7 - 16) * mm, largura = 197 * mm;
  double y = topo;
  for (const auto& l : linhas) {
    if (y + altura > base) {
      pdf.newPage();
      y = topo;
    }
    p.drawLine(QPointF(0, y + 0.5 * mm), QPointF(largura, y + 0.5 * mm));
    p.drawText(QRectF(0, y + 1.2 * mm, largura, 4.5 * mm), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(l));
    y += altura;
  }
  p.end();
  return (bench::AgoraNs() - inicio) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QTemporaryDir pasta;
  TfrmRelatorioInstrucoesItinerario dialogo(nullptr);
  auto& linhas = dialogo.Instrucoes.Linhas();
  for (int i = 0; i < kLinhas; ++i)
    linhas.push_back({i / 20 + 1,
                      true,
                      i,
                      i % 20 == 0 ? fmt::format("Parada {} : CLIENTE {}", i / 20, i / 20)
                                  : fmt::format("Siga pela Rua {} por {} metros ( {:.2f} Km )", i, 37 * i, i * 0.037),
                      i % 20 == 0 ? std::string() : "São Paulo - SP",
                      {}});
  const auto impressas = *dialogo.Instrucoes.LinhasImpressao();
  std::vector<double> tempos, bases, razoes;
  int paginas = 0;
  for (int r = 0; r < rodadas; ++r) {
    double ms = 0;
    dialogo.Exibir = [&](cliente::IRelatorio& rel) {
      cliente::GerarPDF(rel, std::filesystem::path(pasta.filePath("modelo.pdf").toStdString()));
    };
    const auto inicio = bench::AgoraNs();
    dialogo.btnImprimirClick();
    ms = (bench::AgoraNs() - inicio) / 1e6;
    if (r == 0) {
      auto rel = dialogo.CriarImpressao();
      paginas = rel->Paginas();
    }
    const double base = Direto(impressas, pasta.filePath("direto.pdf"));
    tempos.push_back(ms);
    bases.push_back(base);
    razoes.push_back(ms / base);
  }
  fmt::print(
      "instructions printout of {} lines ({} pages): template to PDF median {:.1f} ms, plain QPainter into QPdfWriter "
      "median {:.1f} ms, ratio median {:.2f} (goal <= 3)\n",
      kLinhas, paginas, bench::Mediana(tempos), bench::Mediana(bases), bench::Mediana(razoes));
  return 0;
}
